#!/usr/bin/env bash
# The sanitizer builds (after scripts/test.sh has set everything up):
#   build-asan  the whole unit-test suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   build-tsan  the tests that run threads at once, under ThreadSanitizer
# Usage: scripts/sanitize.sh [asan|tsan]   (default: both)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc)}  # JOBS=6 scripts/sanitize.sh on a shared machine
what=${1:-both}

if [[ $what == asan || $what == both ]]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORA_SANITIZE=address,undefined \
        -DZORA_BUILD_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
  # The browser test drives the normal build; it is left to scripts/test.sh.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure --timeout 600 -j"$jobs" -E '^e2e_browser$'
fi

if [[ $what == tsan || $what == both ]]; then
  programs=(zora_tests_astro zora_tests_model zora_tests_plot zora_tests_forecast zora_tests_web)
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORA_SANITIZE=thread \
        -DZORA_BUILD_BENCH=OFF >/dev/null
  cmake --build build-tsan -j"$jobs" --target "${programs[@]}"
  # Every test that runs work on several threads at once, and the server's tests (requests on
  # its I/O threads and its worker pool, the hostile traffic among them, and the server under a
  # low open-file limit in a process of its own), less one that counts requests per minute of wall time
  # (the instrumented build is too slow for its rate).
  filter='*Concurrent*:*OneAtATime*:*AtOnce*:*AtTheSameTime*:*BuiltOnceOnFirstUse*:*EveryThread*:*AnyNumberOfThreads*:HttpFixture.*:*AtTheOpenFileLimit*-*AFloodOfNewSessions*'
  for p in "${programs[@]}"; do
    echo "tsan: $p"
    (cd build-tsan/tests && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 timeout 1200 "./$p" --gtest_filter="$filter" --gtest_brief=1)
  done
fi
