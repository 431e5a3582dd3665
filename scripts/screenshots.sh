#!/bin/sh
# Regenerates the README's screenshots in docs/: each play script of scripts/screenshots/
# runs headless and offscreen on a fresh data folder at 1280x720 and at 2400x1080 (a long
# phone held sideways), and its capture NAME.png becomes docs/NAME-WxH.png.
# Uses build/release/app/tailwag, else build/debug/app/tailwag (build one first), or the
# executable given as the first argument.
set -e
cd "$(dirname "$0")/.."
exe="$1"
if [ -z "$exe" ]; then
  for candidate in build/release/app/tailwag build/debug/app/tailwag; do
    if [ -x "$candidate" ]; then exe="$candidate"; break; fi
  done
fi
if [ -z "$exe" ] || [ ! -x "$exe" ]; then
  echo "screenshots.sh: no tailwag executable; build one (cmake --preset release && cmake --build --preset release)" >&2
  exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p docs
for script in scripts/screenshots/*.play; do
  name="$(basename "$script" .play)"
  for size in 1280x720 2400x1080; do
    data="$work/$name-$size"
    "$exe" --script "$script" --data "$data" --size "$size" >"$work/log" 2>&1 || {
      cat "$work/log" >&2
      echo "screenshots.sh: $script at $size failed" >&2
      exit 1
    }
    cp "$data/$name.png" "docs/$name-$size.png"
    echo "docs/$name-$size.png"
  done
done
