#!/usr/bin/env bash
# Two servers behind nginx on loopback, with the shipped nginx configuration: sessions through
# nginx stay on the server that made them, and every picture a visitor is shown is served, from
# the server that wrote it; with one server stopped, new sessions keep working on the other.
# "run.sh separate" (the default) gives each server its own base folder and Temp, "run.sh shared"
# one for both. Runs unprivileged: nginx with its own prefix, configuration, pid and logs in a
# temporary folder. Skipped (77) without nginx or curl.
set -euo pipefail
build=${ZORA_BUILD_DIR:?}
layout=${1:-separate}
[[ $layout == separate || $layout == shared ]] || { echo "usage: run.sh [separate|shared]" >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
nginx=$(command -v nginx || true)
[[ -x /usr/sbin/nginx ]] && nginx=/usr/sbin/nginx
if [[ -z $nginx ]] || ! command -v curl >/dev/null; then
  echo "scale-out test skipped: nginx or curl missing"
  exit 77
fi

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$tmp"/a.log "$tmp"/b.log "$tmp"/nginx/logs/error.log; do [[ -f $f ]] && { echo "--- $f"; tail -20 "$f"; } >&2; done
  exit 1
}

# Base folders (catalogues, models, Temp): one for each server, or one shared by both.
mkdir -p "$tmp/nginx/logs" "$tmp/nginx/tmp"
for base in base-a base-b base; do
  mkdir -p "$tmp/$base/Temp"
  cp "$build"/data/*.MIL "$source_dir"/data/*.HYP "$tmp/$base/"
done
base_of() { if [[ $layout == shared ]]; then echo base; else echo "base-$1"; fi; }
hash=$(printf '%s' 'scale out' | "$build/tools/zora" hash-password)

start_server() {  # name prefix
  cat > "$tmp/$1.ini" <<INI
[server]
listen = 127.0.0.1
port = 0
start_folder = $tmp/$1-start
session_id_prefix = $2
trusted_proxies = 127.0.0.1
[page]
base_directory = $(base_of "$1")
email_list_file = e_mails.lst
access_password_hash = $hash
INI
  mkdir -p "$tmp/$1-start"
  # The log exists before the server starts: the background job opens it in its own time.
  : >"$tmp/$1.log"
  "$build/tools/zora_first_trade" --config "$tmp/$1.ini" --today 2026-12-19 >"$tmp/$1.log" 2>&1 &
  pids+=($!)
  eval "pid_$1=$!"
  for _ in $(seq 100); do
    port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$tmp/$1.log")
    [[ -n $port ]] && break
    sleep 0.1
  done
  [[ -n $port ]] || fail "server $1 did not start"
  eval "port_$1=$port"
}
start_server a a1
start_server b b2

# The shipped configuration with this run's ports.
front=0
for try in $(seq 20); do
  candidate=$((20000 + RANDOM % 40000))
  sed -e "s/127.0.0.1:8081/127.0.0.1:$port_a/g" -e "s/127.0.0.1:8082/127.0.0.1:$port_b/g" \
      -e "s/listen 127.0.0.1:8080;/listen 127.0.0.1:$candidate;/" \
      "$source_dir/scripts/nginx/zora_first_trade.conf" > "$tmp/nginx/zora.conf"
  "$nginx" -p "$tmp/nginx/" -c "$tmp/nginx/zora.conf" -g "daemon off; user $(id -un) $(id -gn);" \
      2>>"$tmp/nginx/logs/start.log" &
  nginx_pid=$!
  for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$candidate/help" && { front=$candidate; break; }
    kill -0 $nginx_pid 2>/dev/null || break
    sleep 0.1
  done
  if [[ $front != 0 ]]; then pids+=($nginx_pid); break; fi
  kill $nginx_pid 2>/dev/null || true
  wait $nginx_pid 2>/dev/null || true
done
[[ $front != 0 ]] || { cat "$tmp/nginx/logs/start.log"; fail "nginx did not start"; }
url="http://127.0.0.1:$front"

# A visitor through nginx: new session, login, Calculate, both pictures, each named after the
# session's server and in its Temp. Prints the session path; the pictures go to $tmp/shown.
# The posts are answered with 303 to the page, which curl -L fetches (as a browser does).
visit() {  # number
  local location page pics
  location=$(curl -s -o /dev/null -w '%{redirect_url}' "$url/")
  [[ $location =~ /EXEC/([0-9a-f]{32})$ ]] || fail "GET / gave no session: '$location'"
  local path=/EXEC/${BASH_REMATCH[1]}
  curl -s -f -o /dev/null "$url$path" || fail "the first page of $path"
  page=$(curl -s -f -L --data "IWEdit2=visitor$1%40example.com&IWEdit3=scale+out&IWEvent=IWButton10" "$url$path") \
    || fail "login on $path"
  [[ $page == *"<option value=\"0\">"* ]] || fail "login on $path did not show the catalogue"
  page=$(curl -s -f -L --data "IWListbox1=$(($1 % 5))&IWCheckBox1=on&IWCheckBox2=on&IWComboBox2=1&IWEvent=IWButton2" \
    "$url$path") || fail "Calculate on $path"
  pics=$(grep -o 'src="/Temp/[^"]*"' <<<"$page" | sed 's/src="//; s/"$//')
  [[ $(wc -l <<<"$pics") == 2 ]] || fail "Calculate on $path showed no two pictures"
  local prefix=${path:6:2} server
  server=$([[ $prefix == a1 ]] && echo a || echo b)
  for p in $pics; do
    [[ $p =~ ^/Temp/$prefix-[0-9]+_[0-9]+_trade_1_[0-9]+-[0-9a-f]{32}\.gif$ ]] || fail "picture $p of $path"
    [[ -f $tmp/$(base_of $server)/Temp/${p#/Temp/} ]] || fail "picture $p is not in server $server's Temp"
    echo "$p" >>"$tmp/shown"
    curl -s -f -o "$tmp/picture.gif" "$url$p" || fail "picture $p"
    [[ $(head -c 6 "$tmp/picture.gif") == GIF87a ]] || fail "picture $p is no GIF"
  done
  echo "$path"
}

declare -A by_prefix=()
first=()
for n in $(seq 1 8); do
  path=$(visit "$n") || exit 1
  first+=("$path")
  by_prefix[${path:6:2}]=1
done
[[ -n ${by_prefix[a1]:-} && -n ${by_prefix[b2]:-} ]] || fail "new sessions all went to one server: ${!by_prefix[*]}"
# nginx passes its request id and the server answers under it (its own ids are 16 digits).
request_id=$(curl -s -o /dev/null -D - "$url/healthz" | sed -n 's/^X-Request-Id: *\([0-9a-f]*\).*/\1/ip')
[[ ${#request_id} == 32 ]] || fail "the server did not take nginx's request id: '$request_id'"
# Every session stays on its server: its page is there, with its login.
for path in "${first[@]}"; do
  page=$(curl -s -f "$url$path") || fail "page of $path"
  [[ $page == *"<option value=\"0\">"* ]] || fail "$path lost its session"
done

# Every picture shown so far is still served.
while read -r p; do
  curl -s -f -o /dev/null "$url$p" || fail "picture $p, shown earlier"
done <"$tmp/shown"
shown_before=$(cat "$tmp/shown")

# Server a stops: new visitors keep working, all on b; a's sessions start afresh on b.
kill "$pid_a"
wait "$pid_a" 2>/dev/null || true
# b's pictures are still served; a's too when the Temp is shared (b serves them).
while read -r p; do
  if [[ $p == /Temp/b2-* || $layout == shared ]]; then
    curl -s -f -o /dev/null "$url$p" || fail "picture $p after a stopped"
  fi
done <<<"$shown_before"
for n in $(seq 9 14); do
  path=$(visit "$n") || exit 1
  [[ ${path:6:2} == b2 ]] || fail "a new session $path on the stopped server"
done
for path in "${first[@]}"; do
  if [[ ${path:6:2} == a1 ]]; then
    code=$(curl -s -o /dev/null -w '%{http_code} %{redirect_url}' "$url$path")
    [[ $code =~ ^303\ .*/EXEC/b2 ]] || fail "a session of the stopped server: '$code'"
  else
    page=$(curl -s -f "$url$path") || fail "page of $path after a stopped"
    [[ $page == *"<option value=\"0\">"* ]] || fail "$path lost its session when a stopped"
  fi
done
echo "scale-out ($layout Temp): 8 sessions over two servers, 6 more on the one left after the other stopped," \
  "$(wc -l <"$tmp/shown") pictures shown and served: passed"
