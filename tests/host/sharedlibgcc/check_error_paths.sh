#!/usr/bin/env bash
# check_error_paths.sh CADHOST_EXE RASQET_DLL PROXY_DLL
# Every way a save fails, each of them thrown and caught inside the module, run by cadhost.exe
# under wine twice: with rasqet.dll as the module, and with the proxy module, a plug-in that
# loads MinGW's shared libgcc_s_dw2-1.dll into the process before rasqet.dll. Each run must
# end normally (status 0 under --strict) showing the failure's message, and both transcripts
# must agree.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
cadhost=$(realpath "$1") dll=$(realpath "$2") proxy=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Stored export options of 800 x 600 pixels (no clipboard size) at JPEG quality 0, which the
# encoder refuses.
quality0='[HKEY_CURRENT_USER\Software\CadHost\XP\Morvel\RASQET (CadHost)]
"Options"=hex:20,03,00,00,58,02,00,00,00,00,00,00,00,00,00,00,02,00,00,00,00,00,00,00,09,00,00,00,00,00,00,00'

# name | host options | stored registry | session | what the transcript shows
cases=(
  "missing folder, JPEG|||export \"JPEG File\" nodir/sub/x.jpg|status: Saving JPG file...
error box: Error: Cannot Open Input File No such file or directory
           DIR/nodir/sub/x.jpg: No such file or directory
status: (cleared)
end of export \"JPEG File\""
  "missing folder, BMP|||SAVEBMP
nodir/sub/x.bmp|status: Saving BMP file...
error box: Error: Cannot Open Input File DIR/nodir/sub/x.bmp
           DIR/nodir/sub/x.bmp: No such file or directory
status: (cleared)
end of SAVEBMP"
  "missing folder, PNG|||export \"PNG File\" nodir/sub/x.png|error box: Error saving PNG file!
           DIR/nodir/sub/x.png: No such file or directory
end of export \"PNG File\""
  "Esc during a JPEG save|||esc
export \"JPEG File\" esc.jpg|status: Saving JPG file... 0%
status: Saving cancelled
end of export \"JPEG File\""
  "Esc during a BMP save|||esc
SAVEBMP
esc.bmp|status: Saving BMP file... 100%
status: Saving cancelled
end of SAVEBMP"
  "encoder error|-|$quality0|export \"JPEG File\" q0.jpg|error box: Error: Value Out of Range
end of export \"JPEG File\""
  "out of memory|--clipboard 20000x20000||export \"PNG File\" huge.png|status: Error: Out of memory!
error box: Error: Couldn't create bitmap
end of export \"PNG File\""
)

status=0
for entry in "${cases[@]}"; do
  IFS='|' read -r -d '' name options registry session expected < <(printf '%s\0' "$entry")
  [[ $options == - ]] && options=
  case=$work/$(tr -c 'a-zA-Z0-9\n' - <<< "$name")
  mkdir -p "$case"
  printf '%s\nquit\n' "$session" > "$case/session.txt"
  # Both runs in one folder (the messages name it), one after the other.
  winedir='Z:'$(sed 's|/|\\\\|g' <<< "$case")
  for module in "$dll" "$proxy"; do
    rm -f "$case/registry.reg"
    [[ -n $registry ]] && printf '%s\n' "$registry" > "$case/registry.reg"
    # shellcheck disable=SC2086 # the options are words
    (cd "$case" && bash "$root/scripts/windows/wine-run.sh" "$cadhost" --strict --module "$module" \
      $options --registry registry.reg --script session.txt < /dev/null 2>&1 | tr -d '\r' |
      sed -e '/^loaded module /d' -e "s|$winedir|DIR|g" -e 's|\\|/|g' \
        > "$(basename "$module" .dll).txt"; exit "${PIPESTATUS[0]}") ||
      echo "exit status $?" >> "$case/$(basename "$module" .dll).txt"
  done
  direct=$case/$(basename "$dll" .dll).txt shared=$case/$(basename "$proxy" .dll).txt
  if ! grep -qzF -- "$expected" "$shared" || ! cmp -s "$direct" "$shared"; then
    echo "FAILED: $name"
    echo "expected, with the shared libgcc loaded:"
    printf '%s\n' "$expected" | sed 's/^/  /'
    echo "transcript with the shared libgcc loaded (diff against rasqet.dll alone):"
    diff "$direct" "$shared" | sed 's/^/  /' || true
    sed 's/^/  /' "$shared"
    status=1
  else
    echo "ok: $name"
  fi
done
exit $status
