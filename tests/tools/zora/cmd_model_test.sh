#!/usr/bin/env bash
# Runs the built zora tool's model commands: usage: cmd_model_test.sh ZORA SOURCE_DIR WORKDIR
set -uo pipefail
zora=$1
source_dir=$2
work=$3
source "${BASH_SOURCE[0]%/*}/check_lib.sh"
enter_fresh_folder "$work"

plain=$source_dir/data/ZR_TN05varByAsp_nohs.HYP
"$zora" model dump "$plain" >plain.txt
check "dump exits 0" test $? -eq 0
check "dump names the header" grep -qx "header: Short term swing: fast transits to the first-trade chart" plain.txt
check "dump lists the objects with their parameters" grep -qx "  A4 = {0,1,2,3,4,5,6,7,8,9,30}" plain.txt

# Protect, then dump the protected file: the same model, marked protected, never in the clear.
"$zora" model protect "$plain" model.HPP
check "protect exits 0" test $? -eq 0
check "same size as the plain file" test "$(stat -c %s model.HPP)" -eq "$(stat -c %s "$plain")"
check "the protected file holds no clear text" bash -c '! grep -q "OPTIONS" model.HPP'
"$zora" model dump model.HPP >protected.txt
check "dump of the protected file exits 0" test $? -eq 0
check "the protected file is marked" grep -qx "protected: yes" protected.txt
check "the protected file loads the same model" \
  diff <(grep -v -e '^file:' -e '^protected:' plain.txt) <(grep -v -e '^file:' -e '^protected:' protected.txt)
"$zora" model protect model.HPP copy.hpp
check "protecting a protected file copies it" cmp model.HPP copy.hpp
rm -f copy.hpp
check "no clear copy left beside it" test "$(ls | sort | tr '\n' ' ')" = "model.HPP plain.txt protected.txt "

# Refusals: an output name that is not a protected name, a missing input, a missing model.
"$zora" model protect "$plain" model.HYP 2>err.txt
check "a plain output name is refused" test $? -eq 2
check "and nothing is written" test ! -e model.HYP
"$zora" model protect missing.HYP other.HPP 2>err.txt
check "a missing input fails" test $? -eq 1
check "and writes nothing" test ! -e other.HPP
"$zora" model dump missing.HYP 2>err.txt
check "dump of a missing file fails" test $? -eq 1
check "naming the file" grep -q "missing.HYP" err.txt

exit $((failures > 0))
