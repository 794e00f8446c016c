#!/usr/bin/env bash
# Runs the built zora tool's backtest command on the demo prices and on bad input:
# usage: cmd_backtest_test.sh ZORA SOURCE_DIR BINARY_DIR WORKDIR
set -uo pipefail
zora=$1
src=$2
bin=$3
work=$4
source "${BASH_SOURCE[0]%/*}/check_lib.sh"
enter_fresh_folder "$work"
is_gif() { [ "$(head -c 6 "$1")" = "GIF89a" ] || [ "$(head -c 6 "$1")" = "GIF87a" ]; }

msft=(--catalogue "$bin/data/First_Trade.MIL" --index 11 --model "$src/data/ZR_TN05varByAsp_nohs.HYP"
      --prices "$src/data/prices/MSFT.csv" --swiss none)

# The table: the instrument, the period, the three scores for each side of the split, the seed.
"$zora" backtest "${msft[@]}" --split 2001-04-01 --shuffles 200 --gif msft.gif >table.txt 2>err.txt
check "a backtest exits 0" test $? -eq 0
check "the instrument is named" grep -q '^Microsoft (record 11' table.txt
check "the period and its trading days" grep -q 'column Close: 2000-09-27 .. 2001-09-27, 249 trading days' table.txt
check "the seed is printed" grep -q '200 circular shifts of at least 30 trading days, seed 1$' table.txt
check "three periods" test "$(grep -cE '^(all|before split|after split) ' table.txt)" -eq 3
check "three scores each" test "$(grep -c 'direction agreement' table.txt)" -eq 3
check "the out-of-sample side starts at the split" grep -q '^after split 2001-04-02..2001-09-27' table.txt
check "values, baselines and p-values are numbers" \
  test "$(grep -cE ' -?[01]\.[0-9]{3} +[0-9]+ +-?[01]\.[0-9]{3} +[01]\.[0-9]{3}$' table.txt)" -eq 9
check "no business-time note for dated prices" bash -c '! grep -q "^note:" table.txt'
# Progress appears only after a second, which a slow (e.g. sanitized) build may pass: standard
# error may hold progress lines, nothing else.
check "standard error holds progress lines only" \
  bash -c '! tr "\r" "\n" <err.txt | grep -v -e "^zora backtest: [a-z ]* [0-9]*/[0-9]* *$" -e "^$" | grep -q .'
check "the picture is a GIF" is_gif msft.gif

# The curve that was scored, day by day: the prices as the file gives them, the detrended log
# price (log P minus its centred 21-day mean) where the window fits, the forecast for every day.
"$zora" backtest "${msft[@]}" --shuffles 10 --csv curve.csv >/dev/null
check "--csv exits 0" test $? -eq 0
check "the CSV header" test "$(head -1 curve.csv)" = "date,forecast,price,detrended_log_price"
check "one row per trading day" test "$(wc -l <curve.csv)" -eq 250
check "dates and prices as in the price file" \
  diff <(tail -n +2 curve.csv | cut -d, -f1,3) <(tail -n +2 "$src/data/prices/MSFT.csv" | awk -F, '{print $1 "," $5 + 0}')
check "a forecast value every day" test "$(tail -n +2 curve.csv | cut -d, -f2 | grep -cE '^-?[0-9.e+-]+$')" -eq 249
check "no detrended value within 10 days of either end" \
  test "$(tail -n +2 curve.csv | cut -d, -f4 | grep -c '^$')" -eq 20
check "the detrended log price is log P minus its centred mean" awk -F, '
  NR > 1 { d[NR - 1] = $1; p[NR - 1] = $3; t[NR - 1] = $4 }
  END {
    bad = 0
    for (i = 11; i <= 239; ++i) {
      s = 0; for (j = i - 10; j <= i + 10; ++j) s += log(p[j])
      x = log(p[i]) - s / 21
      if (t[i] == "" || (x - t[i]) > 1e-12 || (t[i] - x) > 1e-12) { print "row " i ": " t[i] " vs " x; bad = 1 }
    }
    exit bad
  }' curve.csv
"$zora" backtest "${msft[@]}" --shuffles 10 --csv no/such/folder/curve.csv >/dev/null 2>err.txt
check "an unwritable CSV exits 1" test $? -eq 1
check "naming it" grep -q "zora backtest: cannot write no/such/folder/curve.csv" err.txt

# The same as JSON, and the same figures for the same seed.
"$zora" backtest "${msft[@]}" --split 2001-04-01 --shuffles 200 --json >run1.json
check "JSON exits 0" test $? -eq 0
check "JSON names the split" grep -q '"split": "2001-04-01"' run1.json
check "JSON has three periods" test "$(grep -c '"name": ' run1.json)" -eq 3
check "JSON p-values" grep -q '"direction": {"value": [0-9.]*, "count": 243, "baseline_median": [0-9.]*, "p_value": [0-9.]*}' run1.json
"$zora" backtest "${msft[@]}" --split 2001-04-01 --shuffles 200 --json >run2.json
check "the same seed gives the same result" cmp -s run1.json run2.json
"$zora" backtest "${msft[@]}" --split 2001-04-01 --shuffles 200 --seed 9 --json >run3.json
check "another seed another baseline" bash -c '! cmp -s run1.json run3.json'

# Business-day prices: the dates are counted from --start, and the output says so.
eu=(--catalogue "$bin/data/Stock_Index.MIL" --index 4 --model "$src/data/ZR_TN05varByAsp_nohs.HYP"
    --prices "$src/data/prices/EuStockMarkets.csv" --swiss none)
"$zora" backtest "${eu[@]}" --column DAX --start 1991-07-01 --from 1994-01-01 --to 1994-12-31 --shuffles 100 >dax.txt
check "a business-day backtest exits 0" test $? -eq 0
check "the period as asked" grep -q 'column DAX: 1994-01-03 .. 1994-12-30, 260 trading days' dax.txt
check "the approximate dates are noted" grep -q '^note: .*business day 0 is taken as 1991-07-01 .* off by a few days' dax.txt

# Bad input: a message on standard error, nothing on standard output.
fails() {  # fails CODE DESCRIPTION PATTERN ARGS...
  local code=$1 what=$2 pattern=$3; shift 3
  "$zora" backtest "$@" >out.txt 2>err.txt
  local rc=$?
  check "$what exits $code (got $rc)" test $rc -eq "$code"
  check "$what explains itself" grep -q -- "$pattern" err.txt
  check "$what prints no result" test ! -s out.txt
}
printf 'date,Close\n2001-01-02,10\n2001-01-03,x\n' >bad.csv
fails 1 "a bad price" "bad.csv:3: 'x' in column 'Close' is not a number" "${msft[@]}" --prices bad.csv
fails 1 "several columns" "several price columns (DAX, SMI, CAC, FTSE): name one with --column" "${eu[@]}" --start 1991-07-01
fails 1 "business days without a start" "need the date of business day 0" "${eu[@]}" --column DAX
fails 1 "a split outside the period" "leaves no trading day on one side" "${msft[@]}" --split 2002-01-01
fails 1 "a period too short for the baseline" "the baseline needs at least 61 trading days" "${msft[@]}" --to 2000-11-30
fails 1 "a lead too long" "is too long for 249 trading days" "${msft[@]}" --lead 100
fails 1 "a record that is not there" "has 12 records" "${msft[@]}" --index 12
fails 1 "a missing price file" "cannot open" "${msft[@]}" --prices missing.csv
fails 2 "a bad date" "--from needs a date" "${msft[@]}" --from 2001-02-30
fails 2 "no prices" "usage" --catalogue "$bin/data/First_Trade.MIL" --index 11 --model x.HYP

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
