#!/usr/bin/env bash
# "zora forecast --all" as a screening: the same bytes on one thread as on several, and several
# models in one run giving each model's lines and pictures exactly as a run of that model alone.
# usage: cmd_forecast_screening_test.sh ZORA SOURCE_DIR BINARY_DIR WORKDIR
set -uo pipefail
zora=$1
src=$2
bin=$3
work=$4
source "${BASH_SOURCE[0]%/*}/check_lib.sh"
enter_fresh_folder "$work"

cat=$bin/data/Stock_Index.MIL
short=$src/data/ZR_TN05varByAsp_nohs.HYP
long=$src/data/ZR_TN10varByAsp_nohs.HYP
run() { "$zora" forecast --catalogue "$cat" --today 2026-12-24 "$@"; }

check "one thread" run --all --model "$short" --threads 1 --gif one >one.txt
check "five threads" run --all --model "$short" --threads 5 --gif five >five.txt
check "the same lines on one thread and on five" cmp one.txt five.txt
check "the same pictures on one thread and on five" diff -r one five
records=$(grep -c '^# ' one.txt)
check "every record" test "$records" -gt 10 -a "$(wc -l <one.txt)" -eq $((records * 51))

check "the long-term model alone" run --all --model "$long" --gif long >long.txt
check "both models in one run" run --all --model "$short" --model "$long" --gif both >both.txt
# Each record's "# N name" line, then "## FILE" and that model's 50 lines, in the order given.
check "a block per model under each record" \
  test "$(grep -c "^## $short\$" both.txt)" -eq "$records" -a "$(grep -c "^## $long\$" both.txt)" -eq "$records"
model_lines() { awk -v want="## $1" '/^## /{keep = ($0 == want); next} /^# /{print; next} keep' both.txt; }
check "the short-term lines as its run alone" cmp <(model_lines "$short") one.txt
check "the long-term lines as its run alone" cmp <(model_lines "$long") long.txt
check "the order: record line, first model, second model" \
  test "$(sed -n 1p both.txt | cut -c1-4)|$(sed -n 2p both.txt)|$(sed -n 53p both.txt)" = "# 0 |## $short|## $long"
for n in 0 7; do
  check "picture $n of the first model" cmp both/$n.0.gif one/$n.gif
  check "picture $n of the second model" cmp both/$n.1.gif long/$n.gif
done
check "one record, both models" run --index 7 --model "$short" --model "$long" --gif seven.gif >seven.txt
check "its pictures named by the model's place" cmp seven.1.gif long/7.gif
check "its lines as in the screening" cmp seven.txt <(awk '/^# 7 /{on=1; next} /^# /{on=0} on' both.txt)

exit $((failures > 0))
