#!/usr/bin/env bash
# check_dll_debuglink.sh OBJDUMP OBJCOPY rasqet.dll
# The module as it ships: no debug sections and no symbol table, and a .gnu_debuglink section
# that names the file beside it holding them, with that file's CRC-32 (as debuggers check it).
set -euo pipefail
objdump=$1 objcopy=$2 dll=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$*" >&2; status=1; }

sections=$("$objdump" -h "$dll")
debug=$(awk '$2 ~ /^\.debug/ { print $2 }' <<< "$sections")
[[ -z $debug ]] || fail "debug sections in $(basename "$dll"): ${debug//$'\n'/ }"
symbols=$("$objdump" -t "$dll" | grep -c '^\[' || true)
[[ $symbols -eq 0 ]] || fail "$(basename "$dll") has a symbol table of $symbols entries"

if ! grep -q ' \.gnu_debuglink ' <<< "$sections"; then
  fail "$(basename "$dll") has no .gnu_debuglink section"
  exit $status
fi
"$objcopy" --dump-section .gnu_debuglink="$work/link" "$dll" "$work/copy"
# The file name, NUL-padded to 4 bytes, then the CRC-32 of the file, little-endian.
read -r name crc < <(/usr/bin/python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
print(data.split(b"\0")[0].decode(), "%08x" % struct.unpack("<I", data[-4:])[0])' "$work/link")
debugfile=$(dirname "$dll")/$name
if [[ ! -f $debugfile ]]; then
  fail "the debug link names $name, which is not beside $(basename "$dll")"
  exit $status
fi
actual=$(/usr/bin/python3 -c '
import sys, zlib
print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$debugfile")
[[ $actual == "$crc" ]] || fail "$name has CRC-32 $actual, the debug link says $crc"
"$objdump" -h "$debugfile" | grep -q ' \.debug_info ' || fail "$name holds no .debug_info"
debugsymbols=$("$objdump" -t "$debugfile" | grep -c '^\[' || true)
[[ $debugsymbols -gt 0 ]] || fail "$name holds no symbols"
echo "$(basename "$dll"): $(stat -c %s "$dll") bytes; $name: $(stat -c %s "$debugfile") bytes," \
  "$debugsymbols symbols"
exit $status
