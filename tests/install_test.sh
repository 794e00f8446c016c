#!/usr/bin/env bash
# The install rules: the programs and the demo data land under a prefix, and an installed server
# set up as the README says writes only into its start folder and its log, never beside itself.
#   install_test.sh BUILD_DIR WORKDIR
set -uo pipefail
build=$1
work=$2
source "${BASH_SOURCE[0]%/*}/tools/zora/check_lib.sh"
enter_fresh_folder "$work"

cmake --install "$build" --prefix "$work/prefix" >install.txt 2>&1
check "cmake --install exits 0" test $? -eq 0
for f in bin/zora bin/zora_first_trade share/zora_first_trade/First_Trade.MIL \
         share/zora_first_trade/Stock_Index.MIL share/zora_first_trade/ZR_TN05varByAsp_nohs.HYP \
         share/zora_first_trade/ZR_TN10varByAsp_nohs.HYP share/zora_first_trade/help.html; do
  check "installed: $f" test -f "prefix/$f"
done

# The server's own folder: a start folder with the base directory, a log elsewhere.
mkdir -p state/base/Temp logs
cp prefix/share/zora_first_trade/*.MIL prefix/share/zora_first_trade/*.HYP state/base/
hash=$(printf '%s' 'install test' | prefix/bin/zora hash-password)
cat >server.ini <<INI
[server]
listen = 127.0.0.1
port = 0
start_folder = state
log_file = logs/zora_first_trade.err
ephemeris_library = none-installed.so
[page]
base_directory = state/base
email_list_file = state/e_mails.lst
access_password_hash = $hash
INI

# A start that fails is logged in the configured log.
sed 's/^port = 0$/port = 99999/' server.ini >bad.ini
prefix/bin/zora_first_trade --config bad.ini >bad.out 2>&1
check "a bad port does not start" test $? -eq 1
check "... and is logged in log_file" grep -q '^Error: .*port' logs/zora_first_trade.err

# A run: start, serve, stop on SIGTERM.
prefix/bin/zora_first_trade --config server.ini >run.out 2>&1 &
pid=$!
for _ in $(seq 50); do grep -q 'listening on' run.out && break; sleep 0.1; done
check "the installed server starts" grep -q 'listening on' run.out
kill -TERM "$pid"
wait "$pid"
check "... and stops cleanly" test $? -eq 0
check "the picture name is kept in the start folder" test -f state/PictureName.ini
check "the portfolio is kept in the start folder" test -f state/Portfolio.pdl
check "nothing is written beside the programs" test "$(ls prefix/bin)" = "$(printf 'zora\nzora_first_trade')"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; cat install.txt bad.out run.out; exit 1; }
echo "install: all checks passed"
