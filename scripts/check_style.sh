#!/usr/bin/env bash
# Checks the C++ style: the formatting against .clang-format and the checks of .clang-tidy.
#   scripts/check_style.sh [BUILD_DIR]    BUILD_DIR (default build) holds compile_commands.json,
#                                         which the top CMakeLists.txt always writes
#   scripts/check_style.sh --list-format-files    the files the formatting applies to
# Fails on any file not formatted so, or on any clang-tidy finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# src, tests, bench, fuzz and tools, less the generated series tables.
format_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
                    'fuzz/*.cpp' 'fuzz/*.h' 'tools/*.cpp' 'tools/*.h'
  else
    find src tests bench fuzz tools -path tests/e2e/node_modules -prune -o \
         -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort
  fi | grep -v -x -e 'src/astro/series_tables.h'
}
if [[ "${1:-}" == "--list-format-files" ]]; then format_files; exit 0; fi

build=${1:-build}
jobs=$(nproc)
[[ -f "$build/compile_commands.json" ]] || {
  echo "check_style: no $build/compile_commands.json; configure first (scripts/setup.sh)" >&2
  exit 2
}

echo "check_style: clang-format"
format_files | xargs -r -P"$jobs" -n 20 clang-format-14 --dry-run -Werror

echo "check_style: clang-tidy"
# Every project translation unit in the build (the generated files under the build dir are not
# ours), the largest first so that no long one starts last.
mapfile -t units < <(python3 -c '
import json, sys
root = sys.argv[1] + "/"
for e in json.load(open(sys.argv[2])):
    f = e["file"]
    if f.startswith(root) and f[len(root):].split("/")[0] in ("src", "tests", "bench", "fuzz", "tools"):
        print(f)' "$root" "$build/compile_commands.json" | sort -u | xargs -r ls -S)
log=$(mktemp); trap 'rm -f "$log"' EXIT
if ! printf '%s\n' "${units[@]}" |
     xargs -r -P"$jobs" -n 1 clang-tidy-14 -p "$build" --quiet --use-color=false >"$log" 2>&1; then
  grep -E ': (error|warning):' "$log" | sort -u >&2 || cat "$log" >&2
  echo "check_style: clang-tidy found the above in ${#units[@]} files" >&2
  exit 1
fi
echo "check_style: ${#units[@]} files clean"
