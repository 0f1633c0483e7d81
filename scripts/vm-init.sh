#!/bin/busybox sh
# The init of scripts/run-in-vm.sh's virtual machine (busybox, in its initramfs). Loads the
# modules that mount 9p shares, mounts this machine's root folder read-only and the repository
# read-write at its own path over it, and hands over to the job, which powers the machine off.
/bin/busybox --install -s /bin
mkdir -p /proc /sys /dev /newroot
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
while read -r module; do insmod "/modules/$module" || echo "vm-init: cannot load $module"; done \
  < /modules/order

for word in $(cat /proc/cmdline); do
  case "$word" in rasqet.repo=*) repo=${word#rasqet.repo=} ;; esac
done
# Both shares are cached: without a cache, 9p maps files into memory wrongly, and wine runs
# the programs it starts from such mappings. While the machine runs, only it writes to them.
share="trans=virtio,version=9p2000.L,msize=512000"
if ! mount -t 9p -o "$share,ro,cache=loose" root /newroot ||
    ! mount -t 9p -o "$share,cache=loose" repo "/newroot$repo"; then
  echo "vm-init: cannot mount the shares"
  echo o > /proc/sysrq-trigger
  sleep 60
fi
mount -t proc proc /newroot/proc
mount -t sysfs sys /newroot/sys
mount -t devtmpfs dev /newroot/dev
mkdir -p /newroot/dev/shm /newroot/dev/pts
mount -t tmpfs shm /newroot/dev/shm
mount -t devpts pts /newroot/dev/pts
ln -s /proc/self/fd /newroot/dev/fd
mount -t tmpfs tmp /newroot/tmp
mount -t tmpfs run /newroot/run
exec switch_root /newroot /bin/bash "$repo/build/vm/job.sh"
