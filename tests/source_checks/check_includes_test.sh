#!/usr/bin/env bash
# Plants a unity batch whose second source uses std::vector that only the first includes, in a
# scratch tree with a build folder of its own, and runs scripts/check-includes on it: the source
# fails alone when it is chosen, passes once its target precompiles the header, and is chosen by
# default only when it or a header it includes differs from main.
# Usage: check_includes_test.sh <scripts/check-includes> <C++ compiler>
set -uo pipefail
check="$1"
cxx="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
tree="$scratch/tree"
build="$tree/build"

mkdir -p "$tree/scripts" "$tree/lib" "$build/CMakeFiles/lib.dir/Unity"
cp "$check" "$tree/scripts/check-includes"
printf '%s\n' '#include <vector>' 'int first() { return int(std::vector<int>{1}.size()); }' \
  > "$tree/lib/first.cpp"
printf '%s\n' '#pragma once' 'inline int seven() { return 7; }' > "$tree/lib/seven.h"
printf '%s\n' '#include "lib/seven.h"' 'int second() { return int(std::vector<int>{seven()}.size()); }' \
  > "$tree/lib/second.cpp"
printf '%s\n' '#include <vector>' 'int third() { return int(std::vector<int>{}.size()); }' \
  > "$tree/lib/third.cpp"
unity="$build/CMakeFiles/lib.dir/Unity/unity_0_cxx.cxx"
printf '#include "%s"\n' "$tree/lib/first.cpp" "$tree/lib/second.cpp" > "$unity"
cat > "$build/compile_commands.json" <<EOF
[
{"directory": "$build", "file": "$unity",
 "command": "$cxx -std=c++20 -I$tree -o CMakeFiles/lib.dir/Unity/unity_0_cxx.cxx.o -c $unity"},
{"directory": "$build", "file": "$tree/lib/third.cpp",
 "command": "$cxx -std=c++20 -I$tree -o CMakeFiles/lib.dir/third.cpp.o -c $tree/lib/third.cpp"}
]
EOF
printf '%s\n' build/ > "$tree/.gitignore"
git -C "$tree" init -q -b main
git -C "$tree" add -A
git -C "$tree" -c user.name=t -c user.email=t@t commit -qm start
printf '%s\n' '// touched' >> "$tree/lib/third.cpp"
git -C "$tree" -c user.name=t -c user.email=t@t commit -qam third

# expect <what> <0 when it passes, 1 when it must fail naming lib/second.cpp> <args...>
expect() {
  local what="$1" fails="$2" out rc
  shift 2
  out="$(cd "$tree" && env -u TESSALY_INCLUDES_BASE scripts/check-includes build "$@" 2>&1)"
  rc=$?
  if [ "$fails" -eq 0 ] && [ "$rc" -ne 0 ]; then
    echo "FAIL: $what: rejected"; echo "$out"; failures=$((failures + 1))
  elif [ "$fails" -ne 0 ] && { [ "$rc" -eq 0 ] || ! grep -q '^  lib/second.cpp$' <<<"$out" ||
    grep -q '^  lib/first.cpp$' <<<"$out"; }; then
    echo "FAIL: $what: not rejected as it should be"; echo "$out"; failures=$((failures + 1))
  fi
}

expect "every source, the batch's second alone" 1 --all
expect "the source named" 1 lib/second.cpp
expect "a source outside any batch and the batch's first" 0 lib/third.cpp lib/first.cpp
expect "main whose last commit changed a source outside the batch" 0

git -C "$tree" checkout -q -b work
printf '%s\n' '// touched' >> "$tree/lib/first.cpp"
expect "a branch that changed only the first source" 0
printf '%s\n' '// touched' >> "$tree/lib/seven.h"
expect "a branch that changed a header the second includes" 1
git -C "$tree" checkout -q lib/seven.h
git -C "$tree" -c user.name=t -c user.email=t@t commit -qam first
printf '%s\n' '// touched' >> "$tree/lib/second.cpp"
git -C "$tree" -c user.name=t -c user.email=t@t commit -qam second
expect "a branch whose earlier commit changed the second source" 1
git -C "$tree" checkout -q main
git -C "$tree" -c user.name=t -c user.email=t@t merge -q --no-ff -m merged work
expect "main whose last commit merged the change" 1

mkdir -p "$build/pch-headers"
printf '%s\n' '<vector>' > "$build/pch-headers/lib.txt"
expect "a target that precompiles the header" 0 --all

[ "$failures" -eq 0 ] && echo "a source that does not compile alone is found, and only when chosen"
exit "$failures"
