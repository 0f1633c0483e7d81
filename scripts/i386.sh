# Sourced by the scripts that need to know how 32-bit programs run here: RASQET_I386 holds
# scripts/i386-probe.sh's answer, probed once per run and passed on to the scripts it starts.
# Expects $root, the repository.
if [[ -z ${RASQET_I386:-} ]]; then
  RASQET_I386=$(bash "$root/scripts/i386-probe.sh")
  export RASQET_I386
fi

# Ends the calling script where the kernel runs no 32-bit programs itself (wine's loader is
# one): there it must run inside scripts/windows/run-in-vm.sh's virtual machine.
require_native_i386() {
  if [[ $RASQET_I386 != native ]]; then
    echo "$1: this kernel runs no 32-bit programs; use scripts/windows/run-in-vm.sh" >&2
    exit 1
  fi
}
