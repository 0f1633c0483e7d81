#!/bin/busybox sh
# The init of run-in-vm.sh's virtual machine (busybox, in its initramfs). Loads the
# modules that mount 9p shares, mounts this machine's root folder read-only and the repository
# read-write at its own path over it, and hands over to the job, which powers the machine off.
/bin/busybox --install -s /bin
mkdir -p /proc /sys /dev /newroot
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
while read -r module; do insmod "/modules/$module" || echo "vm-init: cannot load $module"; done \
  < /modules/order

fail() {
  echo "vm-init: $1"
  echo o > /proc/sysrq-trigger
  sleep 60
}

for word in $(cat /proc/cmdline); do
  case "$word" in rasqet.repo=*) repo=${word#rasqet.repo=} ;; esac
done
# Both shares are cached: without a cache, 9p maps files into memory wrongly, and wine runs
# the programs it starts from such mappings. While the machine runs, only it writes to them.
share="trans=virtio,version=9p2000.L,msize=512000"
mount -t 9p -o "$share,ro,cache=loose" root /newroot || fail "cannot mount the root folder"
mount -t proc proc /newroot/proc
mount -t sysfs sys /newroot/sys
mount -t devtmpfs dev /newroot/dev
mkdir -p /newroot/dev/shm /newroot/dev/pts
mount -t tmpfs shm /newroot/dev/shm
mount -t devpts pts /newroot/dev/pts
ln -s /proc/self/fd /newroot/dev/fd
mount -t tmpfs tmp /newroot/tmp
mount -t tmpfs run /newroot/run
# Last, as the repository may lie in one of the folders above (a clone in /tmp).
[ -d "/newroot$repo" ] || mkdir -p "/newroot$repo"
mount -t 9p -o "$share,cache=loose" repo "/newroot$repo" || fail "cannot mount the repository"
exec switch_root /newroot /bin/bash "$repo/build/vm/job.sh"
