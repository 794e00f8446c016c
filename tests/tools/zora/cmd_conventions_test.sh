#!/usr/bin/env bash
# The conventions every zora command follows: help on standard output with exit 0, --version,
# --name=value like --name value, and usage errors that name the option, print the command's
# usage on standard error and exit 2. usage: cmd_conventions_test.sh ZORA WORKDIR
set -uo pipefail
zora=$1
work=$2
source "${BASH_SOURCE[0]%/*}/check_lib.sh"
enter_fresh_folder "$work"

commands=(catalogue chart model forecast backtest axis series fundamentals api-key hash-password)

# Help: the overview and each command's usage, on standard output, exit 0, nothing on stderr.
for form in "--help" "-h" "help"; do
  "$zora" $form >out.txt 2>err.txt
  check "zora $form exits 0" test $? -eq 0
  check "zora $form lists the commands" grep -q "^  hash-password " out.txt
  check "zora $form writes nothing on stderr" test ! -s err.txt
done
for c in "${commands[@]}"; do
  for form in "help $c" "$c --help" "$c -h"; do
    # shellcheck disable=SC2086
    "$zora" $form >out.txt 2>err.txt </dev/null
    check "zora $form exits 0" test $? -eq 0
    check "zora $form prints the usage of $c" grep -q "^usage: zora $c" out.txt
    check "zora $form writes nothing on stderr" test ! -s err.txt
  done
done
"$zora" --version >out.txt
check "zora --version exits 0" test $? -eq 0
check "zora --version names the version" grep -Eq '^zora [0-9]+\.[0-9]+\.[0-9]+$' out.txt

# Usage errors: exit 2, the message names what is wrong, the usage follows on stderr.
usage_error() {  # usage_error COMMAND PATTERN ARGS...
  local c=$1 pattern=$2; shift 2
  "$zora" "$c" "$@" >out.txt 2>err.txt </dev/null
  local rc=$?
  check "zora $c $* exits 2 (got $rc)" test $rc -eq 2
  check "zora $c $* says '$pattern'" grep -q -- "$pattern" err.txt
  check "zora $c $* prints the usage" grep -q "^usage: zora $c" err.txt
  check "zora $c $* prints nothing on stdout" test ! -s out.txt
}
usage_error catalogue "no action given" 
usage_error catalogue "unknown option --out-file" build x.csv --out-file y.MIL
usage_error catalogue "-o is required" build x.csv
usage_error model "unknown action 'frobnicate'" frobnicate
usage_error model "'51' is not a kind number" kind 51
usage_error model "--json belongs to 'check' only" dump x.HYP --json
usage_error model "--start-folder needs a value" check --start-folder
usage_error forecast "--catalogue and --model are required" --index 0
usage_error forecast "--horizon is 0 or 1" --catalogue c --model m --index 0 --horizon=2
usage_error forecast "give --index N or --all" --catalogue c --model m --index 0 --all
usage_error forecast "unknown option --modle" --catalogue c --modle m --index 0
usage_error backtest "required" --catalogue c --model m
usage_error backtest "--from needs a date" --catalogue c --index 0 --model m --prices p --from=1999-02-30
usage_error axis "-o FILE.gif is required" --days 3
usage_error axis "--width needs a whole number" -o x.gif --width=5
usage_error axis "--24-hour takes no value" -o x.gif --24-hour=1
usage_error series "no action given"
usage_error series "unknown option --cosine" write out.dat --record 0,1,2 --cosine 1,2,3
usage_error fundamentals "convert takes IN.csv and OUT.fnd" convert in.csv
usage_error api-key "unknown action 'old'" old
usage_error hash-password "unexpected argument 'secret'" secret
usage_error chart "--date is required" --time 1:00 --zone 0 --lat 0 --lon 0

"$zora" nosuchcommand >out.txt 2>err.txt
check "an unknown command exits 2" test $? -eq 2
check "an unknown command is named" grep -q "unknown command 'nosuchcommand'" err.txt
"$zora" >out.txt 2>err.txt
check "no command exits 2" test $? -eq 2
check "no command prints the overview on stderr" grep -q "^usage: zora COMMAND" err.txt

# --name=value is --name value.
"$zora" chart --date=1990-06-15 --time=14:30 --zone=2 --lat=52:31 --lon=13:24 --swiss=none >eq.json
"$zora" chart --date 1990-06-15 --time 14:30 --zone 2 --lat 52:31 --lon 13:24 --swiss none >sp.json
check "--name=value reads as --name value" cmp -s eq.json sp.json

# hash-password reads standard input when it is not a terminal, as before.
printf 'secret\n' | "$zora" hash-password >hash.txt
check "hash-password from a pipe" grep -q '^\$argon2id\$' hash.txt

# On a terminal it asks twice without echo, and refuses two different answers.
tty_run() {  # tty_run FIRST SECOND: the terminal's transcript of hash-password
  python3 - "$zora" "$1" "$2" <<'PY'
import os, pty, signal, sys
signal.alarm(30)  # a prompt that never comes fails the check instead of hanging the suite
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], [sys.argv[1], "hash-password"])
out = b""
def read_until(token):
    global out
    while token not in out:
        chunk = os.read(fd, 1024)
        if not chunk:
            break
        out += chunk
read_until(b"password: ")
os.write(fd, sys.argv[2].encode() + b"\n")
read_until(b"again: ")
os.write(fd, sys.argv[3].encode() + b"\n")
try:
    while True:
        chunk = os.read(fd, 1024)
        if not chunk:
            break
        out += chunk
except OSError:
    pass
_, status = os.waitpid(pid, 0)
sys.stdout.write(out.decode(errors="replace"))
sys.stdout.write("\nexit %d\n" % os.waitstatus_to_exitcode(status))
PY
}
if command -v python3 >/dev/null; then
  tty_run s3cret s3cret >tty.txt
  check "a terminal is asked twice" grep -q "the same again: " tty.txt
  check "the typed password is not echoed" test "$(grep -c s3cret tty.txt)" -eq 0
  check "the hash is printed" grep -q '^\$argon2id\$' tty.txt
  check "the same answers exit 0" grep -q "^exit 0" tty.txt
  tty_run s3cret other >tty2.txt
  check "different answers are refused" grep -q "the two passwords differ" tty2.txt
  check "different answers exit 1" grep -q "^exit 1" tty2.txt
fi

[ "$failures" -eq 0 ] && echo "conventions: all checks passed"
exit $((failures > 0))
