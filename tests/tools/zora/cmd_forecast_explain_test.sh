#!/usr/bin/env bash
# A user's own model from the template alone, as a new user makes it: "Moon conjunct natal Sun,
# weight 2, orb 5" written from `zora model template 2`, checked with `zora model check`, run with
# `zora forecast --explain` (and --json, --csv), and asked of the server's JSON API with
# explain=1: the samples it lights up say which object and why, and the API says the same.
# usage: cmd_forecast_explain_test.sh ZORA SERVER WORKDIR
set -uo pipefail
zora=$1
server=$2
work=$3
source "${BASH_SOURCE[0]%/*}/check_lib.sh"
enter_fresh_folder "$work"

cat >one.csv <<'CSV'
year,month,day,time,zone,latitude,longitude,name,display_name,qualifier,notes
2009,1,3,18:15:05,+0:00,51:28:40N,0:00:05W,Bitcoin,Bitcoin genesis block,,UTC
CSV
check "build the catalogue" "$zora" catalogue build one.csv -o one.MIL 2>/dev/null

# The template, filled in where its comments say: the caption, weight 2, body A the transit Moon
# (point 1), aspect type 1 (conjunction), body B the natal Sun (point 0), orb 5.
"$zora" model template 2 >template.txt
check "the template exits 0" test $? -eq 0
check "the template says which key is what" grep -q '^; bodies A (body set, point numbers 0..39' template.txt
sed -e 's/^_H=.*/_H=Moon conjunct natal Sun/' -e 's/^WEIGHT=.*/WEIGHT=2/' -e 's/^A0=.*/A0=1/' \
    -e 's/^A1=.*/A1=1/' -e 's/^A2=.*/A2=1/' -e 's/^A4=.*/A4=0/' -e 's/^A6=.*/A6=5/' template.txt >moon.HYP
"$zora" model check moon.HYP >check.txt
check "the model checks clean" test $? -eq 0
check "one object, no finding" grep -qx 'moon.HYP: 1 objects in 1 sections, 0 errors, 0 warnings' check.txt

run=(forecast --catalogue one.MIL --index 0 --model moon.HYP --today 2026-12-24)
"$zora" "${run[@]}" >values.txt
check "the forecast exits 0" test $? -eq 0
"$zora" "${run[@]}" --explain >explain.txt
check "--explain exits 0" test $? -eq 0
# The explanation: the 50 sample lines as without it, each lit one followed by the object with its
# contribution (weight 2 x its value) and the event: transit Moon, conjunction, natal Sun, the orb.
check "the sample lines are the values" diff values.txt <(grep -v '^ ' explain.txt)
lit=$(grep -v ' 0$' values.txt | wc -l)
check "the Moon lights some sample" test "$lit" -ge 1
check "every lit sample is explained, the others not" awk -v lit="$lit" '
  /^[^ ]/ { value = $2; objects[NR] = 0; last = NR; samples++; if (value != 0) explained++; next }
  /^  [+-]/ {
    if (value == 0) { print "an object under a zero sample: " $0; bad = 1 }
    if ($1 + 0 != value + 0) { print "contribution " $1 " is not the value " value; bad = 1 }
    if ($0 !~ /  Moon conjunct natal Sun \(object 1, weight 2 x value [0-9.e-]+\)$/) { print "object line: " $0; bad = 1 }
    next
  }
  /^      / {
    if ($0 !~ /^      transit Moon conjunction 0° natal Sun, orb -?[0-9.]+°$/) { print "event line: " $0; bad = 1 }
    orb = $0; sub(/.*orb /, "", orb); sub(/°/, "", orb)
    if (orb > 5 || orb < -5) { print "orb beyond 5: " orb; bad = 1 }
    events++
    next
  }
  END { if (samples != 50 || events != lit || explained != lit) { print samples, events, explained, lit; bad = 1 }; exit bad }
' explain.txt

# The same as data: JSON (the values exact, the object and its event named) and CSV.
"$zora" "${run[@]}" --explain --json >explain.json
check "--explain --json exits 0" test $? -eq 0
check "the JSON explains the lit samples" python3 - explain.json values.txt <<'PY'
import json, sys
samples = json.load(open(sys.argv[1]))["samples"]
lines = [l.split() for l in open(sys.argv[2])]
assert len(samples) == 50, len(samples)
for s, (when, value) in zip(samples, lines):
    assert s["time"] == when and abs(s["value"] - float(value)) <= 1e-8 * max(1, abs(s["value"])), (s, when, value)
    if s["value"] == 0:
        assert s["objects"] == [], s
        continue
    [o] = s["objects"]
    assert (o["index"], o["caption"], o["kind"], o["weight"], o["hits"]) == (0, "Moon conjunct natal Sun", 2, 2, 1), o
    assert o["contribution"] == s["value"] == 2 * o["object_value"], o
    [e] = o["events"]
    assert [(b["point"], b["name"], b["source"]) for b in e["bodies"]] == [(1, "Moon", "transit"), (0, "Sun", "natal")], e
    assert (e["aspect"], e["aspect_name"]) == (1, "conjunction 0°") and abs(e["orb"]) <= 5, e
    assert e["strength"] == o["object_value"], e
PY
"$zora" "${run[@]}" --csv >values.csv
check "--csv exits 0" test $? -eq 0
check "--csv: a header and the 50 time,value rows" \
  bash -c 'test "$(head -1 values.csv)" = time,value && test "$(tail -n +2 values.csv | wc -l)" -eq 50'
check "--csv rows are the samples" \
  diff <(cut -d' ' -f1 values.txt) <(tail -n +2 values.csv | cut -d, -f1)
"$zora" "${run[@]}" --explain --csv >explain.csv
check "--explain --csv: one row per event, one per quiet sample" \
  test "$(tail -n +2 explain.csv | grep -c ',Moon conjunct natal Sun,2,2,.*,transit Moon;natal Sun,1,')" -eq "$lit"
check "--explain --csv: every sample" test "$(tail -n +2 explain.csv | cut -d, -f1 | sort -u | wc -l)" -eq 50

# Bad combinations name themselves.
"$zora" "${run[@]}" --json --csv >out.txt 2>err.txt
check "--json with --csv is a usage error" test $? -eq 2
check "saying so" grep -qx 'zora forecast: --json and --csv exclude each other' err.txt
"$zora" forecast --catalogue one.MIL --all --model moon.HYP --json >out.txt 2>err.txt
check "--json with --all is a usage error" test $? -eq 2
check "saying which" grep -qx 'zora forecast: --json and --csv take one record (--index N)' err.txt

# The server's API with explain=1 on the same model (as the page's short-term model) and
# instrument (as record 0 of the first catalogue): the same objects as the tool's JSON.
if ! command -v curl >/dev/null; then
  echo "API part skipped: curl missing"
  exit $((failures > 0))
fi
mkdir -p base/Temp start
cp one.MIL base/First_Trade.MIL
cp one.MIL base/Stock_Index.MIL
cp moon.HYP base/ZR_TN05varByAsp_nohs.HYP
cp moon.HYP base/ZR_TN10varByAsp_nohs.HYP
key=$("$zora" api-key new 2>/dev/null | sed -n 's/^key: //p')
cat >server.ini <<INI
[server]
listen = 127.0.0.1
port = 0
start_folder = $work/start
[page]
base_directory = base
email_list_file = e_mails.lst
access_password_hash = $(printf '%s' 'explain' | "$zora" hash-password)
[api]
key_hash = sha256:$(printf '%s' "$key" | sha256sum | cut -d' ' -f1)
INI
"$server" --config server.ini --today 2026-12-24 >server.log 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null; wait $server_pid 2>/dev/null' EXIT
port=
for _ in $(seq 100); do
  port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' server.log)
  [[ -n $port ]] && break
  sleep 0.1
done
check "the server starts" test -n "$port"
if [[ -n $port ]]; then
  curl -s -H "Authorization: Bearer $key" -o api.json -w '%{http_code}' \
    "http://127.0.0.1:$port/api/v1/forecast?catalogue=0&index=0&horizon=1&model=short&explain=1" >status.txt
  check "explain=1 answers 200" test "$(cat status.txt)" = 200
  check "the API explains as the tool" python3 - api.json explain.json <<'PY'
import json, sys
api = json.load(open(sys.argv[1]))["models"][0]["samples"]
tool = json.load(open(sys.argv[2]))["samples"]
assert len(api) == 50
assert api == tool, next((a, t) for a, t in zip(api, tool) if a != t)
assert any(s["objects"] for s in api)
PY
fi

exit $((failures > 0))
