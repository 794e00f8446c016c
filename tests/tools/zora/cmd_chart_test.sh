#!/usr/bin/env bash
# Runs the built zora tool's chart command: usage: cmd_chart_test.sh ZORA WORKDIR
set -uo pipefail
zora=$1
work=$2
source "${BASH_SOURCE[0]%/*}/check_lib.sh"
enter_fresh_folder "$work"
# field FILE NAME INDEX: entry INDEX of the array NAME in the JSON output.
field() {
  awk -v key="\"$2\":" -v n="$3" '$1 == key {
    line = $0; sub(/^[^[]*\[/, "", line); sub(/\],?$/, "", line); split(line, a, ", "); print a[n + 1] }' "$1"
}
starts() { case "$1" in "$2"*) return 0 ;; *) return 1 ;; esac; }

berlin=(--date 1990-06-15 --time 14:30 --zone 2 --lat 52:31 --lon 13:24 --swiss none)

# The natal chart's points by default: the Sun, Placidus Ascendant, no Chiron, no Fortune.
"$zora" chart "${berlin[@]}" >natal.json
check "a chart exits 0" test $? -eq 0
check "the Sun at 84.15" starts "$(field natal.json Lon 0)" 84.149
check "the Placidus Ascendant" starts "$(field natal.json Lon 18)" 190.04
check "every cusp comes with the Ascendant (Placidus)" starts "$(field natal.json Lon 19)" 214.88
check "Chiron is null" test "$(field natal.json Lon 10)" = null
check "the node is asked for" test "$(field natal.json PointOn 30)" = 1
check "the points are named" test "$(field natal.json PointNames 0) $(field natal.json PointNames 27) $(field natal.json PointNames 39)" = '"Sun" "cusp 10 (Midheaven)" "Vertex"'
check "the Moon's phase is a number" starts "$(field natal.json Phase 1)" 2
check "no eclipse asked: null moments" grep -q '"PrevEclipseTime": null' natal.json
# Numbers read back exactly: the moment carries all its digits, not 12.
check "the moment to full precision" grep -Eq '"ChartTime": 0\.[0-9]{15,}' natal.json
check "the series named as the Sun's source" test "$(field natal.json Source 0)" = '"series"'
check "no library in use" grep -q '"Ephemeris": {"Library": null' natal.json

# A point list with ranges and another house system for this run.
"$zora" chart "${berlin[@]}" --points 0,18-29,35 --house-system 2 >regio.json
check "a point list exits 0" test $? -eq 0
check "Regiomontanus second cusp" starts "$(field regio.json Lon 19)" 212.36
check "Fortune computed" test "$(field regio.json Lon 35)" != null
check "the Moon computed for Fortune but not asked" test "$(field regio.json PointOn 1)" = 0
check "the Moon's longitude kept" test "$(field regio.json Lon 1)" != null

# The Swiss Ephemeris by its absolute path gives Pluto in 1850; a name that is not there
# leaves the series alone with a note on stderr.
lib=
for d in /usr/lib/x86_64-linux-gnu /usr/lib/aarch64-linux-gnu /usr/lib; do
  [ -e "$d/libswe.so.2.0" ] && lib=$d/libswe.so.2.0 && break
done
old=(--date 1850-01-01 --time 00:00 --zone 0 --lat 48N51 --lon 2E21 --points 9)
"$zora" chart "${old[@]}" --swiss none >series.json
"$zora" chart "${old[@]}" --swiss zora_no_such_library.so >missing.json 2>missing.err
check "a missing library still exits 0" test $? -eq 0
check "a missing library is reported" grep -q "not loaded" missing.err
check "a missing library gives the series" cmp -s series.json missing.json
if [ -n "$lib" ]; then
  "$zora" chart "${old[@]}" --swiss "$lib" >swiss.json
  check "Pluto from the library in 1850" starts "$(field swiss.json Lon 9)" 26.91
  check "Pluto from the series differs" test "$(field series.json Lon 9)" != "$(field swiss.json Lon 9)"
  check "Pluto's source is the library" test "$(field swiss.json Source 9)" = '"external library"'
  check "the library named" grep -q "\"Library\": \"$lib\"" swiss.json
  # By default Debian's library is found on the system's library path. In 1792 Chiron lies
  # before the library's asteroid file: the built-in layer gives it.
  ny=(--date 1792-05-17 --time 12:00 --zone -4:56:02 --lat 40:42:23 --lon -74:00:34 --points 0-10,30)
  "$zora" chart "${ny[@]}" >default.json
  check "the library found by default" grep -q '"Library": "/' default.json
  check "Pluto of 1792 from the library" test "$(field default.json Source 9)" = '"external library"'
  check "Chiron of 1792 from the built-in layer" test "$(field default.json Source 10)" = '"minor-planet layer"'
  check "the Sun from the series in mode 1" test "$(field default.json Source 0)" = '"series"'
  "$zora" chart "${ny[@]}" --ephemeris-mode 2 >mode2.json
  check "the Sun from the library in mode 2" test "$(field mode2.json Source 0)" = '"external library"'
  check "mode 2 named" grep -q '"Mode": 2' mode2.json
  check "mode 2 moves the Sun" test "$(field mode2.json Lon 0)" != "$(field default.json Lon 0)"
fi

# The place as people type it: each form of Berlin gives the same chart as D:MM above.
for place in "--lat 52.516667 --lon 13.4" "--lat=52N31 --lon=13E24" "--lat 52:31:00N --lon 13:24:00E" \
             "--packed --lat 52.31 --lon 13.24"; do
  # shellcheck disable=SC2086
  "$zora" chart --date 1990-06-15 --time 14:30 --zone 2 $place --swiss none >place.json
  check "'$place' is Berlin" test "$(field place.json Lon 18)" = "$(field natal.json Lon 18)"
done
# A decimal latitude is decimal degrees now, not packed minutes and seconds.
"$zora" chart --date 1990-06-15 --time 14:30 --zone 2 --lat 40.7143 --lon -74.006 --swiss none >ny.json
check "40.7143 is decimal degrees" grep -q '"Latitude": 40.4251' ny.json
# A zone by its tz name, taken at the date: summer time in Berlin in June, not in January.
"$zora" chart --date 1990-06-15 --time 14:30 --zone Europe/Berlin --lat 52:31 --lon 13:24 --swiss none >tz.json
check "Europe/Berlin in June is +2" cmp -s <(grep -v Zone tz.json) <(grep -v Zone natal.json)
check "Europe/Berlin in June is +2 (zone)" grep -q '"Zone": 2,' tz.json
"$zora" chart --date 1990-01-15 --time 14:30 --zone Europe/Berlin --lat 52:31 --lon 13:24 --swiss none >tzw.json
check "Europe/Berlin in January is +1" grep -q '"Zone": 1,' tzw.json
check "the ephemeris time and delta T" grep -Eq '"DeltaTSeconds": 85\.[0-9]+,' natal.json
check "no warnings" grep -q '"Warnings": \[\]' natal.json

# The table a person reads.
"$zora" chart "${berlin[@]}" --format text >natal.txt
check "a table exits 0" test $? -eq 0
"$zora" chart "${berlin[@]}" --format text --points 0-39 >all.txt
check "Fortune's backward motion is not marked retrograde" grep -Eq "^Part of Fortune .*-10°21'$" all.txt
check "the Sun in Gemini, house 9, direct" grep -Eq '^Sun +Gemini +24°09. +9 +\+0°57.$' natal.txt
check "Pluto retrograde" grep -Eq '^Pluto +Scorpio +15°24. +2 +-0°01. R$' natal.txt
check "the cusps listed" grep -Eq '^cusp 1 \(Ascendant\) +Libra +10°02.$' natal.txt
check "delta T in the heading" grep -q 'delta T 85.5 s' natal.txt
check "the house system named" grep -qi 'houses Placidus' natal.txt

# A date outside the years of the ephemeris files is warned of.
if [ -n "$lib" ] && [ -e /usr/share/libswe/ephe/sepl_18.se1 ]; then
  "$zora" chart --date 1750-01-01 --time 12:00 --zone 0 --lat 0 --lon 0 >early.json 2>early.err
  check "an early date still exits 0" test $? -eq 0
  check "an early date is warned of" grep -q "warning: the year 1750 is outside 1800..2399" early.err
  check "... in the JSON too" grep -q '"Warnings": \["the year 1750' early.json
fi

# Bad input: exit 2 with a message.
fails() {  # fails DESCRIPTION ARGS...
  local what=$1; shift
  "$zora" chart "$@" >/dev/null 2>err.txt
  local rc=$?
  check "$what exits 2 (got $rc)" test $rc -eq 2
  check "$what explains itself" test -s err.txt
}
fails "a malformed date" --date 1990-13-01 --time 1:00 --zone 0 --lat 0 --lon 0
fails "a point past 39" "${berlin[@]}" --points 0-40
fails "a backward range" "${berlin[@]}" --points 5-3
fails "house system 13" "${berlin[@]}" --house-system 13
fails "ephemeris mode 3" "${berlin[@]}" --ephemeris-mode 3
fails "a latitude past 90" --date 1990-01-01 --time 1:00 --zone 0 --lat 91 --lon 0
fails "no place" --date 1990-01-01 --time 1:00 --zone 0
# fails_saying PATTERN ARGS...: exit 2, the pattern and the usage on standard error.
fails_saying() {
  local pattern=$1; shift
  "$zora" chart "$@" >out.txt 2>err.txt
  local rc=$?
  check "'$*' exits 2 (got $rc)" test $rc -eq 2
  check "'$*' says '$pattern'" grep -q -- "$pattern" err.txt
  check "'$*' prints the usage" grep -q "^usage: zora chart" err.txt
  check "'$*' prints nothing on stdout" test ! -s out.txt
}
d=(--date 1990-01-01 --time 1:00)
fails_saying "latitude '40:71:43': minutes and seconds run to 59" "${d[@]}" --zone 0 --lat 40:71:43 --lon 0
fails_saying "packed latitude '40.7143'" "${d[@]}" --packed --zone 0 --lat 40.7143 --lon 0
fails_saying "--lon: bad longitude 'x'" "${d[@]}" --zone 0 --lat 0 --lon x
fails_saying "other axis" "${d[@]}" --zone 0 --lat 40E43 --lon 0
fails_saying "zone '5.30': decimal hours go in quarter hours" "${d[@]}" --zone 5.30 --lat 0 --lon 0
fails_saying "unknown time zone 'Mars/Base'" "${d[@]}" --zone Mars/Base --lat 0 --lon 0
fails_saying "--lat is required" "${d[@]}" --zone 0 --lon 0
fails_saying "unknown option --latitude" "${d[@]}" --zone 0 --latitude 0 --lon 0
fails_saying "--lon needs a value" "${d[@]}" --zone 0 --lat 0 --lon
fails_saying "--format 'xml': expected json or text" "${d[@]}" --zone 0 --lat 0 --lon 0 --format xml
fails_saying "--packed takes no value" "${d[@]}" --zone 0 --lat 0 --lon 0 --packed=1

[ "$failures" -eq 0 ] && echo "chart tool: all checks passed"
exit $((failures > 0))
