#!/usr/bin/env bash
# run-in-vm.sh COMMAND [ARGS...]: runs a command in a virtual x86-64 machine that qemu
# emulates in software, for a kernel that runs no 32-bit programs itself (wine's loader is
# one). The virtual machine boots Debian's kernel with a small initramfs of ours, takes this
# machine's root folder read-only as its own (over 9p) and this repository read-write at the
# same path, runs the command there as root in the current folder, and powers off. Prints the
# command's output as it comes and exits with its status.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
vm=$root/build/vm
if [[ $root == *[[:space:]]* ]]; then
  echo "run-in-vm: the repository's path must have no spaces: $root" >&2
  exit 2
fi
kernel=$(ls -v /boot/vmlinuz-* 2>/dev/null | tail -n1)
[[ -n $kernel ]] || { echo "run-in-vm: no kernel in /boot (package linux-image-amd64)" >&2; exit 2; }
version=${kernel#/boot/vmlinuz-}
mkdir -p "$vm"

# The initramfs: busybox, our init, and the modules that mount the shares, in load order.
initrd=$vm/initrd-$version.gz
if [[ ! -f $initrd || $root/scripts/windows/vm-init.sh -nt $initrd ]]; then
  tree=$(mktemp -d)
  mkdir -p "$tree/bin" "$tree/modules"
  cp /bin/busybox "$tree/bin/busybox"
  install -m 755 "$root/scripts/windows/vm-init.sh" "$tree/init"
  : > "$tree/modules/order"
  for file in $(for module in virtio_pci 9pnet_virtio 9p; do
      modprobe -S "$version" --show-depends "$module"; done |
      awk '$1 == "insmod" && !seen[$2]++ { print $2 }'); do
    name=$(basename "$file")
    case "$name" in
      *.xz) xz -dc "$file" > "$tree/modules/${name%.xz}"; name=${name%.xz} ;;
      *.zst) zstd -qdc "$file" > "$tree/modules/${name%.zst}"; name=${name%.zst} ;;
      *) cp "$file" "$tree/modules/$name" ;;
    esac
    echo "$name" >> "$tree/modules/order"
  done
  (cd "$tree" && find . | cpio -o -H newc --quiet | gzip -1) > "$initrd"
  rm -rf "$tree"
fi

# The job: the command in this folder, with a plain environment, its status kept for us.
{
  echo 'export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin'
  echo 'export HOME=/tmp/home LANG=C.UTF-8'
  printf 'mkdir -p "$HOME"; cd %q\n' "$PWD"
  printf '%q ' "$@"
  printf '> %q 2>&1 < /dev/null\n' "$vm/job.log"
  printf 'echo $? > %q\n' "$vm/job.status"
  echo 'sync; echo o > /proc/sysrq-trigger; sleep 60'
} > "$vm/job.sh"
rm -f "$vm/job.status"
: > "$vm/job.log"

# -cpu max without SMAP: qemu's emulated return to 32-bit user code reads the user stack with
# the kernel's rights, which SMAP forbids (wine's processes then die in the kernel).
qemu-system-x86_64 -machine q35 -accel tcg,thread=multi -cpu max,-smap \
  -smp "$(nproc)" -m 4096 -nic none -display none -no-reboot -monitor none \
  -serial file:"$vm/console.log" \
  -kernel "$kernel" -initrd "$initrd" \
  -append "console=ttyS0 quiet loglevel=3 panic=-1 rasqet.repo=$root" \
  -fsdev local,id=root,path=/,security_model=none,readonly=on,multidevs=remap \
  -device virtio-9p-pci,fsdev=root,mount_tag=root \
  -fsdev local,id=repo,path="$root",security_model=none,multidevs=remap \
  -device virtio-9p-pci,fsdev=repo,mount_tag=repo < /dev/null &
qemu=$!
tail --pid=$qemu -n +1 -f "$vm/job.log"
wait $qemu || true
if [[ ! -f $vm/job.status ]]; then
  echo "run-in-vm: the virtual machine stopped before the command ended; its console:" >&2
  tail -n 30 "$vm/console.log" >&2
  exit 1
fi
exit "$(cat "$vm/job.status")"
