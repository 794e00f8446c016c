#!/usr/bin/env bash
# Runs the built zora tool on small catalogue sources: usage: cmd_catalogue_test.sh ZORA WORKDIR
set -uo pipefail
zora=$1
work=$2
source "${BASH_SOURCE[0]%/*}/check_lib.sh"
enter_fresh_folder "$work"

cat >good.csv <<'CSV'
# instruments for the test
year,month,day,time,zone,latitude,longitude,name,display_name,qualifier,notes
1896,5,26,10:00,America/New_York,40:42:23N,74:00:34W,Dow Jones,Dow Jones Industrial Average,,opening time assumed
1950,9,7,09:00,Asia/Tokyo,35.6825,139.7786,Nikkei 225,"Nikkei 225, Tokyo",JP,Japan kept daylight saving time
1792,5,17,12:00,America/New_York,40:42:23N,74:00:34W,NYSE,New York Stock Exchange,,local mean time
2009,1,3,18:15:05,+0:00,51:28:40N,0:00:05W,Bitcoin,Bitcoin genesis block,,UTC
CSV
printf '0\tDow Jones Industrial Average\t1896\t5\t26\t10.0000\t-5.0000\t40.4223\t-74.0034\tDow Jones
1\tNikkei 225, Tokyo@JP\t1950\t9\t7\t9.0000\t10.0000\t35.4057\t139.4643\tNikkei 225
2\tNew York Stock Exchange\t1792\t5\t17\t12.0000\t-4.5602\t40.4223\t-74.0034\tNYSE
3\tBitcoin genesis block\t2009\t1\t3\t18.1505\t0.0000\t51.2840\t-0.0005\tBitcoin
' >expected.txt

check "build a good source" "$zora" catalogue build good.csv -o good.MIL --scramble-rows 1
check "369 bytes a record" test "$(stat -c %s good.MIL)" -eq $((4 * 369))
"$zora" catalogue list good.MIL >listed.txt
check "list exits 0" test $? -eq 0
check "list shows the records as read" diff expected.txt listed.txt
check "the scrambled record is not stored in the clear" bash -c '! grep -q "Nikkei 225, Tokyo" good.MIL'

# A bad row: an error naming the line, exit 1, and no file written (not even a partial one).
bad_row() {  # bad_row LINE_CONTENT EXPECTED_TEXT
  { head -n 4 good.csv; echo "$1"; tail -n 1 good.csv; } >bad.csv
  rm -f bad.MIL
  "$zora" catalogue build bad.csv -o bad.MIL 2>err.txt
  local rc=$?
  check "bad row '$1' fails" test $rc -eq 1
  check "bad row '$1' names line 5" grep -q 'bad.csv:5: line 5: .*'"$2" err.txt
  check "bad row '$1' writes nothing" bash -c '! ls bad.MIL* 2>/dev/null | grep -q .'
}
bad_row '2000,2,30,12:00,+1:00,0,0,n,d' 'day 30'
bad_row '2020,3,8,02:30,America/New_York,40N,74W,n,d' 'does not exist'
bad_row '2020,11,1,01:30,America/New_York,40N,74W,n,d' 'ambiguous'
bad_row '2000,1,1,12:00,Atlantis/Capital,0,0,n,d' 'unknown time zone'
bad_row '2000,1,1,25:00,+1:00,0,0,n,d' 'time'

# A failed rebuild leaves the existing catalogue as it was.
cp good.MIL keep.MIL
"$zora" catalogue build bad.csv -o keep.MIL 2>/dev/null
check "a failed build keeps the old file" cmp good.MIL keep.MIL
"$zora" catalogue build good.csv -o x.MIL --scramble-rows 4 2>err.txt
check "scrambling a record that is not there fails" grep -q 'no record 4' err.txt
check "... and writes nothing" test ! -e x.MIL

# Files that are empty, truncated or not catalogues.
: >empty.MIL
check "an empty catalogue lists nothing" bash -c "\"$zora\" catalogue list empty.MIL | cmp - /dev/null"
head -c $((2 * 369 + 100)) good.MIL >cut.MIL
"$zora" catalogue list cut.MIL >cut.txt 2>err.txt
check "a truncated catalogue fails" test $? -eq 1
check "... after listing its whole records" test "$(wc -l <cut.txt)" -eq 2
check "... and says so" grep -q 'last 100 bytes are not a whole 369-byte record' err.txt
head -c 1000 /dev/urandom | tr -c 'a' 'b' >junk.MIL
"$zora" catalogue list junk.MIL >/dev/null 2>err.txt
check "a file that is not a catalogue fails" test $? -eq 1
check "... and says so" grep -q 'does not look like a catalogue record' err.txt
"$zora" catalogue list missing.MIL 2>err.txt
check "a missing catalogue fails" test $? -eq 1
check "... and says so" grep -q 'cannot open missing.MIL' err.txt
"$zora" catalogue list . 2>/dev/null
check "a folder is not a catalogue" test $? -eq 1

if ((failures)); then echo "$failures checks failed"; exit 1; fi
echo "all catalogue tool checks passed"
