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
check "dump lists the objects with their parameters" grep -q "^  A4 = {0,1,2,3,4,5,6,7,8,9,30} (" plain.txt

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

# The numbers of a dump carry their names.
check "dump names sources" grep -qE "^  A0 = 1 \(transit\)$" plain.txt
check "dump names bodies" grep -qE "^  A4 = \{0,1,2,3,4,5,6,7,8,9,30\} \(Sun, Moon, Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune, Pluto, north node\)$" plain.txt

# The language from its reference: the kinds, one kind's keys, a template to paste.
"$zora" model kinds >kinds.txt
check "kinds exits 0" test $? -eq 0
check "kinds lists 51 kinds" test "$(wc -l <kinds.txt)" -eq 51
check "kind 2 is the aspect" grep -qE "^ 2  aspect +aspect +two bodies form an aspect" kinds.txt
"$zora" model kind 2 >kind2.txt
check "kind 2 names the orb" grep -qE "^  A6 +double +default 1 +orb in degrees" kind2.txt
"$zora" model kind 51 2>err.txt
check "kind 51 is a usage error" test $? -eq 2
"$zora" model kind x 2>err.txt
check "kind x is a usage error" test $? -eq 2

# "Moon conjunct natal Sun, weight 2, orb 5" written from the template alone, then checked.
"$zora" model template 2 >template.txt
check "template exits 0" test $? -eq 0
sed -e 's/^_H=.*/_H=Moon conjunct natal Sun/' -e 's/^WEIGHT=.*/WEIGHT=2/' -e 's/^A0=.*/A0=1/' \
    -e 's/^A1=.*/A1=1/' -e 's/^A2=.*/A2=1/' -e 's/^A4=.*/A4=0/' -e 's/^A6=.*/A6=5/' template.txt >moon.HYP
"$zora" model check moon.HYP >check.txt
check "the model from the template checks clean" test $? -eq 0
check "with one object and nothing to say" grep -qx "moon.HYP: 1 objects in 1 sections, 0 errors, 0 warnings" check.txt
"$zora" model dump moon.HYP >moon.txt
check "and loads as written" grep -qx "  A2 = {1} (conjunction 0°)" moon.txt

# A model with mistakes: errors exit 1, with file, line, section and key; --json the same.
printf '[OPTIONS]\r\nHEADER=bad\r\n[X]\r\n_H=x\r\n_T=2\r\nWIEGHT=2\r\nA1=77\r\nA4=0\r\nA2=1\r\nA6=five\r\n' >bad.HYP
"$zora" model check bad.HYP moon.HYP >bad.txt
check "errors exit 1" test $? -eq 1
check "the misspelt key" grep -qF "bad.HYP:6: [X] error: WIEGHT: kind 2 has no key WIEGHT: it is ignored; did you mean WEIGHT?" bad.txt
check "the body out of range" grep -qF "bad.HYP:7: [X] error: A1: 77 is out of range (point numbers 0..39)" bad.txt
check "the unreadable orb" grep -qF "bad.HYP:10: [X] error: A6: A6=five is not a number: A6 takes the default 1" bad.txt
check "each file summed up" grep -qx "moon.HYP: 1 objects in 1 sections, 0 errors, 0 warnings" bad.txt
"$zora" model check --json bad.HYP >bad.json
check "--json exits 1 too" test $? -eq 1
check "--json is JSON" python3 -c 'import json,sys; d=json.load(open("bad.json")); sys.exit(0 if d["files"][0]["errors"]==3 else 1)'
"$zora" model check missing.HYP >missing.txt
check "a missing model is an error" test $? -eq 1
check "saying so" grep -qF "missing.HYP: error: no such file" missing.txt
"$zora" model check 2>err.txt
check "no file is a usage error" test $? -eq 2
"$zora" model check --bogus moon.HYP 2>err.txt
check "an unknown option is a usage error" test $? -eq 2
"$zora" model check --start-folder 2>err.txt
check "--start-folder without folder is a usage error" test $? -eq 2
"$zora" model check "$plain" "$source_dir/data/ZR_TN10varByAsp_nohs.HYP" >demo.txt
check "the demo models check clean" test $? -eq 0

exit $((failures > 0))
