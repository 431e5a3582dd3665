#!/bin/sh
# Builds and runs every test: the format check, then (through CTest) the unit tests, the
# scene checker, the layer check and the scenario play scripts in a debug build with the
# address and undefined-behaviour sanitizers; then the release game as it ships, which
# must play its headless demo; then each fuzz target for a few seconds when clang is
# installed. Warnings are errors in all three builds (TAILWAG_WERROR in their presets).
# Installs missing Debian packages first (as root).
#   TAILWAG_FUZZ_SECONDS   seconds per fuzz target (default 5; 0 skips fuzzing)
#   TAILWAG_JOBS           parallel build and test jobs (default: the number of cores)
set -e
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=${TAILWAG_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The format check takes seconds; its verdict comes at the end so one run also shows
# whether everything else passes.
echo "== format check"
format_ok=1
./scripts/check_format.sh || format_ok=0

# One build runs every test: debug with the address and undefined-behaviour sanitizers.
echo "== sanitizer build (address, undefined) and every test"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --preset asan -j "$jobs"

# What ships: the optimised game (as scripts/run.sh builds it) plays its headless demo
# on an empty data folder.
echo "== release build of the game and its headless demo"
cmake --preset release -DTAILWAG_TESTS=OFF -DTAILWAG_BENCH=OFF >/dev/null
cmake --build --preset release -j "$jobs" --target tailwag
demo_data=$(mktemp -d)
trap 'rm -rf "$demo_data"' EXIT
build/release/app/tailwag --headless --data "$demo_data" >build/release/demo.log 2>&1 ||
  { tail -40 build/release/demo.log; echo "the release game's headless demo failed"; exit 1; }
echo "release demo: ok"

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
if [ "$format_ok" = 0 ]; then
  echo "== the format check failed (see above); scripts/format.sh reformats the tree"
  exit 1
fi
echo "== all tests passed"
