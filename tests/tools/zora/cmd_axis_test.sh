#!/usr/bin/env bash
# Runs the built zora tool's axis command: usage: cmd_axis_test.sh ZORA WORKDIR
set -uo pipefail
zora=$1
work=$2
source "${BASH_SOURCE[0]%/*}/check_lib.sh"
enter_fresh_folder "$work"
is_gif() { [ "$(head -c 6 "$1")" = "GIF89a" ] || [ "$(head -c 6 "$1")" = "GIF87a" ]; }

# The forecast horizon's axis with a curve: level 51, the year as title, a GIF file.
"$zora" axis -o week.gif --from 2026-12-12T12:00 --days 15 --values 1,3,-2,5,0,-4 >out.txt
check "a 15-day axis exits 0" test $? -eq 0
check "level 51 with the year as title" grep -q 'level 51, .*title "2026", 6 values' out.txt
check "the file is a GIF" is_gif week.gif

# Values from a file; another extension is replaced by .gif; the day's hours in 24-hour form.
printf '1\n-2\n3.5\n' >values.txt
"$zora" axis -o day.png --from 2026-03-02T00:30 --to 2026-03-02T23:30 --values-file values.txt --24-hour --day-first >out.txt
check "a one-day axis exits 0" test $? -eq 0
check "level 72 with the full date as title" grep -q 'level 72, .*title "2 Mar. 2026", 3 values' out.txt
check "written under the .gif name" is_gif day.gif
check "nothing under the asked name" test ! -e day.png

# Bad input: a usage error (exit 2) or a write error (exit 1), and no file.
fails() {  # fails CODE DESCRIPTION ARGS...
  local code=$1 what=$2; shift 2
  "$zora" axis "$@" >/dev/null 2>err.txt
  local rc=$?
  check "$what exits $code (got $rc)" test $rc -eq "$code"
  check "$what explains itself" test -s err.txt
}
fails 2 "no output file" --days 3
fails 2 "a malformed date" -o bad.gif --from 2026-13-01
fails 2 "a malformed value" -o bad.gif --values 1,x,3
fails 2 "a zero-day interval" -o bad.gif --days 0
fails 2 "both --to and --days" -o bad.gif --to 2026-01-02 --days 3
fails 2 "a tiny picture" -o bad.gif --width 3
fails 1 "a missing values file" -o bad.gif --values-file missing.txt
fails 1 "a missing folder" -o missing/bad.gif --days 3
check "no file from bad input" bash -c '! ls bad.* missing 2>/dev/null | grep -q .'

echo "axis tool: $failures failures"
exit $((failures > 0))
