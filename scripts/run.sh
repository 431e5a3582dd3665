#!/bin/sh
# Builds the game (release) and runs it: a window when a display is there, else the
# headless demo. Arguments go to tailwag (see `scripts/run.sh --help`).
# Installs missing Debian packages first (as root).
set -e
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release -DTAILWAG_TESTS=OFF -DTAILWAG_BENCH=OFF >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target tailwag
exec build/release/app/tailwag "$@"
