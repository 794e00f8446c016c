#!/usr/bin/env bash
# The shipped service unit and an installed server run as that unit runs it (by hand: the test
# machines have no systemd as PID 1): the unit passes systemd-analyze verify and lets the server
# write where the shipped example configuration puts its files; the server tells the service
# manager when it is ready and when it stops, answers /healthz and /metrics (checked with
# promtool), rotates its log on SIGHUP, takes a new API key on SIGHUP without a restart, lives
# through SIGUSR1, and logs an induced handler error with its request id.
#   service_unit_test.sh BUILD_DIR WORKDIR      (exit 77: systemd-analyze cannot run here)
set -uo pipefail
build=$1
work=$2
source "${BASH_SOURCE[0]%/*}/tools/zora/check_lib.sh"
enter_fresh_folder "$work"

cmake --install "$build" --prefix "$work/prefix" >install.txt 2>&1 || { cat install.txt; exit 1; }
unit=prefix/lib/systemd/system/zora_first_trade.service
example=prefix/share/zora_first_trade/zora_first_trade.ini.example
check "the unit is installed" test -f "$unit"
check "the example configuration is installed" test -f "$example"
check "the logrotate file is installed" test -f prefix/share/zora_first_trade/logrotate.zora_first_trade

# systemd-analyze verify: first on a unit that cannot be wrong, to tell "cannot run here" from
# "the unit is wrong".
command -v systemd-analyze >/dev/null || { echo "SKIPPED: systemd-analyze is not installed (Debian package systemd)"; exit 77; }
mkdir -p probe
printf '[Unit]\nDescription=probe\n[Service]\nType=oneshot\nExecStart=/bin/true\n' >probe/probe.service
if ! systemd-analyze verify probe/probe.service >probe/out.txt 2>&1; then
  echo "SKIPPED: systemd-analyze cannot run in this container:"; cat probe/out.txt; exit 77
fi
systemd-analyze verify "$unit" >verify.txt 2>&1
check "systemd-analyze verify accepts the unit" test $? -eq 0
check "... without a complaint" test ! -s verify.txt

# The unit's settings that the server's behaviour relies on.
setting() { sed -n "s/^$1=//p" "$unit"; }
check "Type=notify" test "$(setting Type)" = notify
check "Restart=on-failure" test "$(setting Restart)" = on-failure
check "ExecReload sends SIGHUP" grep -q '^ExecReload=/bin/kill -HUP \$MAINPID$' "$unit"
check "NoNewPrivileges" test "$(setting NoNewPrivileges)" = yes
check "ProtectSystem=strict" test "$(setting ProtectSystem)" = strict
check "a dedicated user" test "$(setting User)" = zora_first_trade
exec_start=$(setting ExecStart)
check "ExecStart runs the installed server" test "${exec_start%% *}" = "$work/prefix/bin/zora_first_trade"
nofile=$(setting LimitNOFILE)
check "LimitNOFILE is set" test -n "$nofile"
# Every folder the example configuration writes in lies under ReadWritePaths.
read -r -a writable <<<"$(setting ReadWritePaths)"
under_writable() {
  local p
  for p in "${writable[@]}"; do [[ $1 == "$p" || $1 == "$p"/* ]] && return 0; done
  echo "not writable under the unit: $1"; return 1
}
ini_value() { sed -n "s/^$1 *= *//p" "$example"; }
for key in start_folder log_file access_log_file base_directory email_list_file; do
  check "[$key] lies under ReadWritePaths" under_writable "$(ini_value "$key")"
done

# The example configuration, its folders moved into this test's folder, on a free port, with a
# password and an API key; run as ExecStart says, with the unit's descriptor limit and umask.
root=$work/root
sed -e "s|/var/lib/zora_first_trade|$root/var/lib/zora_first_trade|g" \
    -e "s|/var/log/zora_first_trade|$root/var/log/zora_first_trade|g" \
    -e "s|^port = .*|port = 0|" \
    -e "s|^access_password_hash =.*|access_password_hash = $(printf 'service test' | prefix/bin/zora hash-password)|" \
    "$example" >server.ini
mkdir -p "$root/var/lib/zora_first_trade/base/Temp" "$root/var/log/zora_first_trade"
cp prefix/share/zora_first_trade/*.MIL prefix/share/zora_first_trade/*.HYP "$root/var/lib/zora_first_trade/base/"
prefix/bin/zora api-key new >keys.txt 2>/dev/null
key_b=$(sed -n 's/^key: *//p' keys.txt)
hash_b=$(sed -n 's/^key_hash = *//p' keys.txt)
check "zora api-key new gives a key and its hash" test -n "$key_b" -a -n "$hash_b"
log=$root/var/log/zora_first_trade/zora_first_trade.log
access=$root/var/log/zora_first_trade/access.log

# The service manager's socket: every datagram the server sends, one per line.
python3 - "$work/notify.sock" >notify.txt <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
while True:
    print(s.recv(4096).decode().replace("\n", " "), flush=True)
PY
listener=$!
for _ in $(seq 50); do [ -S notify.sock ] && break; sleep 0.1; done

command=${exec_start/\/etc\/zora_first_trade.ini/$work/server.ini}
(ulimit -n "$nofile"; umask 0027; NOTIFY_SOCKET=$work/notify.sock ZORA_TEST_INDUCED_ERROR=1 exec $command) \
  >run.out 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q '^READY=1' notify.txt && break; sleep 0.1; done
check "the server tells the manager READY=1 once it listens" grep -q "^READY=1 MAINPID=$pid" notify.txt
port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' run.out)
check "the server listens" test -n "$port"
url=http://127.0.0.1:$port

# /healthz: ok, and no access line for it.
code=$(curl -s -o health.json -w '%{http_code}' "$url/healthz")
check "/healthz answers 200" test "$code" = 200
check "... with status ok" grep -q '"status":"ok"' health.json
# /metrics in the text format, as promtool reads it.
curl -s -o /dev/null "$url/"
code=$(curl -s -o metrics.txt -w '%{http_code}' "$url/metrics")
check "/metrics answers 200 to loopback" test "$code" = 200
if command -v promtool >/dev/null; then
  promtool check metrics <metrics.txt >promtool.txt 2>&1
  check "promtool check metrics accepts the figures" test $? -eq 0
else
  echo "FAILED: promtool is not installed (Debian package prometheus, in scripts/debian-test-packages.txt)"
  failures=$((failures + 1))
fi
check "... with the requests by route and status" grep -q '^zora_http_requests_total{route="new_session",status="303"} 1$' metrics.txt
check "... and the process start time" grep -q '^process_start_time_seconds [0-9]' metrics.txt
check "... and the password checks waiting" grep -q '^zora_password_checks_queued 0$' metrics.txt
check "the access log has the new session" grep -q '"method":"GET","path":"/","status":303' "$access"
check "... and no line for /healthz" bash -c "! grep -q healthz '$access'"
check "the whole log goes to log_file" grep -q 'zora_first_trade: INFO serving at http://127.0.0.1' "$log"
check "... with the ephemeris in use" grep -q 'zora_first_trade: INFO ephemeris: ' "$log"
check "... and the open-file limits" grep -q 'zora_first_trade: INFO open files: soft limit [0-9]' "$log"
# (The descriptor limit is the machine's business: a hard limit below LimitNOFILE is warned about.)
check "the example configuration has no unknown keys and nothing amiss at start" \
  bash -c "! grep WARN '$log' | grep -v 'max_connections .* lowered'"

# An API key added to the configuration is taken on SIGHUP, without a restart.
code=$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer $key_b" "$url/api/v1/catalogues")
check "an unknown API key is refused" test "$code" = 401
printf 'key_hash = %s\n' "$hash_b" >>server.ini
# The log rotated by logrotate with the shipped file, its folder, owner and signal made this
# test's (without logrotate: moved by hand, then SIGHUP, as it does).
if command -v logrotate >/dev/null; then
  sed -e "s|/var/log/zora_first_trade|$root/var/log/zora_first_trade|g" \
      -e "s|create 0640 zora_first_trade zora_first_trade|create 0640 $(id -un) $(id -gn)|" \
      -e "s|systemctl kill .*|kill -HUP $pid|" -e 's|^\( *\)compress$|\1nocompress|' \
      prefix/share/zora_first_trade/logrotate.zora_first_trade >logrotate.conf
  chmod 0644 logrotate.conf
  logrotate -f -s logrotate.state logrotate.conf >logrotate.out 2>&1
  check "logrotate rotates with the shipped file" test $? -eq 0
else
  echo "note: logrotate is not installed; the logs are moved by hand"
  mv "$log" "$log.1"
  mv "$access" "$access.1"
  kill -HUP "$pid"
fi
for _ in $(seq 50); do grep -q 'configuration reloaded' "$log" 2>/dev/null && break; sleep 0.1; done
check "SIGHUP reopens the log under its name" test -f "$log"
check "... and reports what it reloaded" grep -q 'INFO SIGHUP: configuration reloaded; changed and taken: api.key_hash' "$log"
check "the manager heard RELOADING=1 and READY=1 again" test "$(grep -c '^READY=1' notify.txt)" -ge 2
check "... RELOADING=1" grep -q '^RELOADING=1' notify.txt
code=$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer $key_b" "$url/api/v1/catalogues")
check "the new API key is taken without a restart" test "$code" = 200
check "the access log is reopened too" grep -q '"path":"/api/v1/catalogues","status":200' "$access"
check "the old log keeps what came before" grep -q 'serving at' "$log.1"

# SIGUSR1 is no reason to stop.
kill -USR1 "$pid"
sleep 0.3
check "SIGUSR1 leaves the server running" kill -0 "$pid"
check "... and is logged" grep -q 'INFO SIGUSR1 ignored' "$log"
code=$(curl -s -o /dev/null -w '%{http_code}' "$url/healthz")
check "... serving" test "$code" = 200

# An induced handler error: 500, and the log names the route and the request id.
curl -s -D induced.headers -o /dev/null "$url/test/induced-error"
id=$(sed -n 's/^X-Request-Id: *\([0-9a-f]*\).*/\1/ip' induced.headers)
check "the induced error is answered 500" grep -q '^HTTP/1.1 500' induced.headers
check "... with a request id" test -n "$id"
check "... which the log names with the route" \
  grep -q "ERROR handler error in the induced-error task (route induced_error, request $id): exception: an error induced for the tests" "$log"

kill -TERM "$pid"
wait "$pid"
check "SIGTERM stops the server cleanly" test $? -eq 0
sleep 0.2
check "the manager heard STOPPING=1" grep -q '^STOPPING=1' notify.txt
kill "$listener" 2>/dev/null
wait "$listener" 2>/dev/null

# Without the test's environment variable the induced error is not routed; a missing ephemeris
# folder is warned about at start and named by /healthz.
sed "s|^ephemeris_folder = .*|ephemeris_folder = $work/no-ephe|" server.ini >no-ephe.ini
prefix/bin/zora_first_trade --config no-ephe.ini >plain.out 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q 'listening on' plain.out && break; sleep 0.1; done
port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' plain.out)
code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/test/induced-error")
check "a normal run does not route the induced error" test "$code" = 404
check "a missing ephemeris folder is warned about at start" \
  grep -q "WARN at start: ephemeris folder $work/no-ephe is missing or unreadable" "$log"
code=$(curl -s -o health.json -w '%{http_code}' "http://127.0.0.1:$port/healthz")
check "... and /healthz answers 503" test "$code" = 503
check "... naming it" grep -q "ephemeris folder $work/no-ephe is missing" health.json
kill -TERM "$pid"
wait "$pid"

[ "$failures" -eq 0 ] || {
  echo "$failures check(s) failed"
  for f in install.txt verify.txt run.out notify.txt promtool.txt logrotate.out "$log.1" "$log"; do
    echo "== $f"; cat "$f"
  done
  exit 1
}
echo "service unit: all checks passed"
