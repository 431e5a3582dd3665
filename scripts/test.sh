#!/bin/sh
# Builds and runs every test: the debug build's unit tests, the scene checker and the
# scenario play scripts (all through CTest), the same again under the address and
# undefined-behaviour sanitizers, and each fuzz target for a few seconds when clang
# is installed. Installs missing Debian packages first (as root).
#   TAILWAG_FUZZ_SECONDS   seconds per fuzz target (default 5; 0 skips fuzzing)
#   TAILWAG_SKIP_ASAN=1    skip the sanitizer build (quicker local runs)
set -e
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

echo "== debug build and tests"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

if [ "${TAILWAG_SKIP_ASAN:-0}" != 1 ]; then
  echo "== sanitizer build (address, undefined) and tests"
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --preset asan -j "$jobs"
fi

seconds=${TAILWAG_FUZZ_SECONDS:-5}
if [ "$seconds" != 0 ] && command -v clang++-14 >/dev/null 2>&1; then
  echo "== fuzz targets, ${seconds} s each"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  for f in build/fuzz/tests/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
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
