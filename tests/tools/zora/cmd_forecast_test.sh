#!/usr/bin/env bash
# The whole road of a model through the built tool: a model file with calendar objects, loaded and
# evaluated at the 50 sample moments by "zora forecast", checked against the calendar.
# usage: cmd_forecast_test.sh ZORA WORKDIR
set -uo pipefail
zora=$1
work=$2
source "${BASH_SOURCE[0]%/*}/check_lib.sh"
enter_fresh_folder "$work"

cat >one.csv <<'CSV'
year,month,day,time,zone,latitude,longitude,name,display_name,qualifier,notes
2009,1,3,18:15:05,+0:00,51:28:40N,0:00:05W,Bitcoin,Bitcoin genesis block,,UTC
CSV
check "build the catalogue" "$zora" catalogue build one.csv -o one.MIL

# Weekday objects in state mode: 1 on Thursdays, 2.5 on Saturdays (weekdays 1 Monday .. 7 Sunday,
# of the universal-time date: the run's zone is 0).
cat >weekdays.HYP <<'HYP'
[OPTIONS]
HEADER=Weekdays
NObjMod=0

[Thursday]
_H=Thursday
_T=14
_CM=0
WEIGHT=1.0
DAY1=0
DAY2=4

[Saturday]
_H=Saturday
_T=14
_CM=0
WEIGHT=2.5
DAY1=0
DAY2=6
HYP
"$zora" forecast --catalogue one.MIL --index 0 --model weekdays.HYP --today 2026-12-24 >values.txt
check "forecast exits 0" test $? -eq 0
check "50 values" test "$(wc -l <values.txt)" -eq 50
expected() {
  while read -r when value; do
    case $(date -u -d "$when" +%u) in
      4) echo "$when 1" ;;
      6) echo "$when 2.5" ;;
      *) echo "$when 0" ;;
    esac
  done <values.txt
}
check "each value is the weekday's weight" diff <(expected) values.txt
check "the horizon spans both weekdays" bash -c 'grep -q " 2.5$" values.txt && grep -q " 1$" values.txt'

# A model that cannot be had fails with the file named, no values; one that holds no object too.
"$zora" forecast --catalogue one.MIL --index 0 --model absent.HYP --today 2026-12-24 >values.txt 2>err.txt
check "a missing model exits 1" test $? -eq 1
check "naming it" grep -qx "zora forecast: cannot read model file absent.HYP: no such file" err.txt
check "without values" test ! -s values.txt
printf '[OPTIONS]\r\nHEADER=none\r\n' >none.HYP
"$zora" forecast --catalogue one.MIL --index 0 --model none.HYP --today 2026-12-24 >values.txt 2>err.txt
check "a model without objects exits 1" test $? -eq 1
check "saying so" grep -qx "zora forecast: model file none.HYP has no object" err.txt

exit $((failures > 0))
