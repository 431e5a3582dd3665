#!/bin/sh
# Builds and runs every test: the unit tests, the scene checker and the scenario play
# scripts (all through CTest) in a debug build with the address and undefined-behaviour
# sanitizers, then each fuzz target for a few seconds when clang is installed.
# Installs missing Debian packages first (as root).
#   TAILWAG_FUZZ_SECONDS   seconds per fuzz target (default 5; 0 skips fuzzing)
set -e
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

# One build runs every test: debug with the address and undefined-behaviour sanitizers.
echo "== sanitizer build (address, undefined) and every test"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --preset asan -j "$jobs"

seconds=${TAILWAG_FUZZ_SECONDS:-5}
if [ "$seconds" != 0 ] && command -v clang++-14 >/dev/null 2>&1; then
  echo "== fuzz targets, ${seconds} s each"
  cmake --preset fuzz >/dev/null
  targets=$(ls tests/fuzz/fuzz_*.cpp | sed 's|.*/||; s|\.cpp$||')
  # shellcheck disable=SC2086
  cmake --build --preset fuzz -j "$jobs" --target $targets
  for f in build/fuzz/tests/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    name=$(basename "$f" | sed 's/^fuzz_//')
    work="build/fuzz/corpus-$name"
    rm -rf "$work" && mkdir -p "$work"
    [ -d "tests/fuzz/corpus/$name" ] && cp -r "tests/fuzz/corpus/$name/." "$work/"
    "$f" -max_total_time="$seconds" -print_final_stats=0 "$work" >"build/fuzz/$name.log" 2>&1 ||
      { tail -40 "build/fuzz/$name.log"; echo "fuzz target $name failed"; exit 1; }
    echo "fuzz $name: ok"
  done
fi
echo "== all tests passed"
