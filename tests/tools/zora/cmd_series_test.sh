#!/usr/bin/env bash
# The data-file commands of the built tool: a planetary time series file and a fundamentals series
# made by "zora series write" and "zora fundamentals convert", read by a model through
# "zora forecast"; bad inputs refused without a file left behind.
# usage: cmd_series_test.sh ZORA WORKDIR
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

mkdir start start/Fundamentals
"$zora" series write start/Metrics_ts_v7.dat --record 0,2,5 --constant 390 --record 1,3,4 --line 0,1 \
  --record 0,5,2 --constant 30 >/dev/null
check "series write exits 0" test $? -eq 0
check "three whole records" test "$(stat -c %s start/Metrics_ts_v7.dat)" -eq $((3 * 864045))
"$zora" series list start/Metrics_ts_v7.dat >list.txt
check "list names the records" grep -qx "1 family 1 indices 3 4" list.txt
check "and the one a later record replaced" grep -q "^0 family 0 indices 2 5 (not used" list.txt

printf '# consumer prices\n2026-01-01,100\n2027-12-31T12:00,300\n' >cpi.csv
"$zora" fundamentals convert cpi.csv start/Fundamentals/CPI.fnd >/dev/null
check "fundamentals convert exits 0" test $? -eq 0
check "two 16-byte records" test "$(stat -c %s start/Fundamentals/CPI.fnd)" -eq 32

# sin(30 degrees) from the series, plus 0.01 times the consumer prices.
cat >data.HYP <<'HYP'
[OPTIONS]
HEADER=Data
NObjMod=0

[Angle]
_H=Angle
_T=33
WEIGHT=1.0
METR1=0
METR11=0
METR2=2
METR3=5
METR4=1
METR5=1

[Prices]
_H=Prices
_T=48
WEIGHT=0.01
F_1=cpi
F_6=0
HYP
"$zora" forecast --catalogue one.MIL --index 0 --model data.HYP --today 2026-12-24 --start-folder start \
  >values.txt 2>err.txt
check "forecast exits 0" test $? -eq 0
check "nothing reported" test ! -s err.txt
# The prices rise by 200 over 729.5 days from 2026-01-01: 0.5 + (100 + 200 * days / 729.5) / 100.
check "each value is the series' sum" awk '
  { cmd = "date -u -d " $1 " +%s"; cmd | getline s; close(cmd)
    days = (s - 1767225600) / 86400; want = 0.5 + (100 + 200 * days / 729.5) / 100
    if ((want - $2) > 1e-6 || ($2 - want) > 1e-6) { print "at " $1 ": " $2 " not " want; bad = 1 } }
  END { exit bad }' values.txt

# Without the files: no values, the missing series file reported once.
mkdir empty
"$zora" forecast --catalogue one.MIL --index 0 --model data.HYP --today 2026-12-24 --start-folder empty \
  >values.txt 2>err.txt
check "forecast without the files exits 0" test $? -eq 0
check "every value 0" test "$(grep -c ' 0$' values.txt)" -eq 50
check "the missing file reported once" test "$(grep -c 'Metrics_ts_v7.dat not found' err.txt)" -eq 1

# A series file whose last record is cut short: an input/output error, not a crash.
cp start/Metrics_ts_v7.dat short.dat && printf 'xyz' >>short.dat
"$zora" series list short.dat >/dev/null 2>err.txt
check "a short last record fails" test $? -eq 1
check "saying so" grep -q "cut short" err.txt

# Refusals leave no file.
"$zora" series write bad.dat --record 3,0,0 --constant 1 2>err.txt
check "family 3 is refused" test $? -eq 1
"$zora" series write bad.dat --record 0,0,0 2>err.txt
check "a record without values is refused" test $? -eq 1
"$zora" series write bad.dat --record 0,0,0 --csv cpi.csv --constant 2 2>err.txt
check "two value options for one record are refused" test $? -eq 1
check "and no file is written" test ! -e bad.dat
printf '2026-01-02,1\n2026-01-01,2\n' >down.csv
"$zora" fundamentals convert down.csv bad.fnd 2>err.txt
check "decreasing times are refused" test $? -eq 1
check "naming the line" grep -q "down.csv:2" err.txt
printf '2026-01-01,1\nnot a line\n' >junk.csv
"$zora" fundamentals convert junk.csv bad.fnd 2>err.txt
check "a line that is not WHEN,VALUE is refused" grep -q "junk.csv:2" err.txt
check "and no file is written" test ! -e bad.fnd

exit $((failures > 0))
