#!/usr/bin/env bash
# The DOS program's start in DOSBox (tools/dosbox-run): arguments from the command tail, quotes
# and all; standard input and output redirected; the C++ library's strings, vectors and
# exceptions (its unwinder, its instructions a 386 lacks); 4 MiB of heap, past conventional
# memory; constructors before main; main's value as ERRORLEVEL; and a processor exception, which
# ends the run with status 4 and a message (kept through BRAXO_STDERR).
#   tests/io/dos_start_test.sh BUILD_DIR      (a build with cmake/dos-toolchain.cmake)
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build/START.EXE" "$dir/"
printf 'abc def\r\nxyz\r\n' > "$dir/IN.TXT"
"$root/tools/dosbox-run" "$dir" 'START.EXE one "two three" four < IN.TXT > OUT.TXT' 'START.EXE < IN.TXT > OUT2.TXT' \
  'SET BRAXO_STDERR=C:\FAULT.TXT' 'START.EXE /FAULT'

printf '[one]\r\n[two three]\r\n[four]\r\nABC DEF\r\nXYZ\r\n4 MiB: 3444\r\ncaught 14\r\n' > "$dir/want1"
printf 'ABC DEF\r\nXYZ\r\n4 MiB: 3444\r\ncaught 14\r\n' > "$dir/want2"
failed=0
check() {  # check N STATUS
  if ! cmp -s "$dir/want$1" "$dir/OUT$([ "$1" = 1 ] || echo "$1").TXT"; then
    echo "run $1: the output differs:"
    od -c "$dir/OUT$([ "$1" = 1 ] || echo "$1").TXT" 2>&1 | head -20
    failed=1
  fi
  local status
  status=$(tr -d '\r\n ' < "$dir/RC$1.TXT" 2>/dev/null || echo none)
  if [ "$status" != "$2" ]; then
    echo "run $1: ERRORLEVEL $status, not $2"
    failed=1
  fi
}
check 1 4
check 2 1
if [ "$(tr -d '\r\n ' < "$dir/RC4.TXT" 2>/dev/null)" != 4 ] ||
  ! grep -q "BRAXO: processor exception 06 at [0-9A-F]\{8\}; nothing was written" "$dir/FAULT.TXT" 2>/dev/null; then
  echo "an invalid instruction: ERRORLEVEL $(cat "$dir/RC4.TXT" 2>/dev/null), message $(cat "$dir/FAULT.TXT" 2>/dev/null)"
  failed=1
fi
if [ $failed -ne 0 ]; then
  echo "DOSBox's log:"
  tail -20 "$dir/DOSBOX.LOG"
  exit 1
fi
echo "the start-up runs in DOSBox: arguments, redirections, exceptions and ERRORLEVEL"
