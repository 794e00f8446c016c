#!/usr/bin/env bash
# Runs every zora command that README.md shows, as written, so that each works on a fresh clone:
#   readme_commands_test.sh SOURCE_DIR BUILD_DIR WORK_DIR
# The commands are the README's indented code lines that start with "build/tools/zora" (with
# their continuation lines) and its "mkdir -p run..." lines, in order. They run in WORK_DIR, a
# fresh folder where "build" is the build folder and "data" the source's data folder, as in a
# clone; the commands that need a running server (curl) are not among them.
set -uo pipefail
src=$(realpath "$1")
bin=$(realpath "$2")
work=$3
source "${BASH_SOURCE[0]%/*}/zora/check_lib.sh"
enter_fresh_folder "$work"
ln -s "$bin" build
ln -s "$src/data" data

mapfile -t commands < <(awk '
  function flush() { if (cmd != "") print cmd; cmd = "" }
  /^    +(build\/tools\/zora |mkdir -p run)/ || go {
    line = $0; sub(/^ +/, "", line)
    cont = line ~ /\\$/
    sub(/ *\\$/, "", line)
    cmd = cmd == "" ? line : cmd " " line
    go = cont
    if (!cont) flush()
    next
  }
  END { flush() }' "$src/README.md")

check "the README shows zora commands" test "${#commands[@]}" -ge 10
for c in "${commands[@]}"; do
  bash -c "$c" >out.txt 2>err.txt
  rc=$?
  check "'$c' exits 0 (got $rc: $(head -c 300 err.txt))" test $rc -eq 0
done

[ "$failures" -eq 0 ] && echo "readme commands: ${#commands[@]} ran as written"
exit $((failures > 0))
