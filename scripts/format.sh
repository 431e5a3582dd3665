#!/bin/sh
# Reformats every C++ file of the project in place (the files scripts/check_format.sh
# checks), as .clang-format says.
set -e
cd "$(dirname "$0")/.."
. ./scripts/clang_format.sh
jobs=${TAILWAG_JOBS:-$(nproc 2>/dev/null || echo 2)}
tw_cpp_files | xargs -0 -P "$jobs" -n 16 "$CLANG_FORMAT" -i
