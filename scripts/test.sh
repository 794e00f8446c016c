#!/usr/bin/env bash
# Sets everything up and runs every test: the unit tests and the browser tests, all through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh --test
# The browser tests (tests/e2e) run as one of the CTest tests. A test that hangs fails after 10 minutes
# instead of holding the run.
ctest --test-dir build --output-on-failure --timeout 600 -j"$(nproc)"
# The fuzz targets, a few seconds each, from their seed corpora and kept regression cases.
cmake -S . -B build-fuzz -DZORA_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DZORA_BUILD_TESTS=OFF -DZORA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target $(basename -s .cpp fuzz/*_fuzz.cpp)
ctest --test-dir build-fuzz --output-on-failure --timeout 600 -j3
