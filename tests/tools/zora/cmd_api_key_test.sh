#!/usr/bin/env bash
# Runs the built zora tool's api-key command: usage: cmd_api_key_test.sh ZORA WORKDIR
set -uo pipefail
zora=$1
work=$2
source "${BASH_SOURCE[0]%/*}/check_lib.sh"
enter_fresh_folder "$work"

"$zora" api-key new >one.txt 2>note.txt
check "a new key exits 0" test $? -eq 0
check "the key on a line of its own" grep -Eq '^key: zk_[0-9a-f]{64}$' one.txt
check "the configuration line" grep -Eq '^key_hash = sha256:[0-9a-f]{64}$' one.txt
key=$(sed -n 's/^key: //p' one.txt)
hash=$(sed -n 's/^key_hash = sha256://p' one.txt)
check "the line holds the key's SHA-256, not the key" test "$(printf '%s' "$key" | sha256sum | cut -d' ' -f1)" = "$hash"
check "where the line goes is said" grep -q '\[api\]' note.txt
"$zora" api-key new >two.txt 2>/dev/null
check "every key is new" bash -c '! cmp -s one.txt two.txt'
"$zora" api-key >/dev/null 2>&1
check "without 'new' a usage error" test $? -eq 2

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
