#!/bin/sh
# Checks that every C++ file of the project (.h and .cpp under engine/ game/ app/ tools/
# tests/ bench/) is formatted as .clang-format says; prints the first difference in each
# file that is not. scripts/format.sh rewrites them in place.
set -e
cd "$(dirname "$0")/.."
. ./scripts/clang_format.sh
jobs=${TAILWAG_JOBS:-$(nproc 2>/dev/null || echo 2)}
report=$(mktemp -d)
trap 'rm -rf "$report"' EXIT
# Each batch writes its own report file, so parallel batches do not interleave lines.
export CLANG_FORMAT
if tw_cpp_files | xargs -0 -P "$jobs" -n 16 sh -c \
  '"$CLANG_FORMAT" --dry-run -Werror --ferror-limit=1 "$@" >"$(mktemp "$0/batch.XXXXXX")" 2>&1' "$report"; then
  exit 0
fi
cat "$report"/batch.* | head -300
files=$(cat "$report"/batch.* | grep -c ': error: code should be clang-formatted' || true)
echo "check_format: $files files differ from .clang-format; scripts/format.sh reformats them" >&2
exit 1
