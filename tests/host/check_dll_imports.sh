#!/usr/bin/env bash
# check_dll_imports.sh OBJDUMP rasqet.dll cadhost.def
# The module's import table: from cadhost.exe exactly the host's 38 operations by their
# exported names (the right-hand names of cadhost.def), and besides only system DLLs.
set -euo pipefail
objdump=$1 dll=$2 def=$3
table=$(mktemp)
trap 'rm -f "$table"' EXIT
"$objdump" -p "$dll" | awk '
  /DLL Name:/ { dll = $3; next }
  /^$/ { if (dll != "" && seen) dll = ""; next }
  dll != "" && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print dll, $3; seen = 1 }
' > "$table"

status=0
expected=$(awk '$2 == "==" { print $3 }' "$def" | sort)
imported=$(awk '$1 == "cadhost.exe" { print $2 }' "$table" | sort)
if [[ $(wc -l <<< "$expected") -ne 38 ]]; then
  echo "cadhost.def lists $(wc -l <<< "$expected") host operations, not 38" >&2
  status=1
fi
if [[ "$imported" != "$expected" ]]; then
  echo "imports from cadhost.exe differ from cadhost.def (< imported, > expected):" >&2
  diff <(echo "$imported") <(echo "$expected") >&2 || true
  status=1
fi
others=$(awk '$1 != "cadhost.exe" { print toupper($1) }' "$table" | sort -u)
for name in $others; do
  case "$name" in
    KERNEL32.DLL | USER32.DLL | GDI32.DLL | MSVCRT.DLL) ;;
    *) echo "unexpected DLL import: $name" >&2; status=1 ;;
  esac
done
echo "imports: $(wc -l <<< "$imported") from cadhost.exe; others: $(echo $others)"
exit $status
