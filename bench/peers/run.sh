#!/usr/bin/env bash
# Runs the peer-engine scenes next to this script (Godot 3, headless server build from the
# Debian package godot3-server) and prints one figure line per scene and round:
#   peer dispatch objects=N us_per_frame=X
#   peer physics bodies=N areas=M us_per_step=X entries=E floor_entries=F
# --fixed-fps makes frames follow each other unsynchronised, so each figure is the CPU
# cost of a frame or a physics step. Exit status 3 when godot3-server is not installed.
# Usage: bench/peers/run.sh [ROUNDS] [dispatch|physics|all]   (defaults: 3, all)
set -u
here="$(cd "$(dirname "$0")" && pwd)"
rounds="${1:-3}"
which="${2:-all}"
godot="${GODOT3_SERVER:-godot3-server}"
if ! command -v "$godot" >/dev/null 2>&1; then
    echo "peer: godot3-server is not installed (apt-get install godot3-server); no peer figures"
    exit 3
fi
# Godot writes its editor cache and user data next to the project or under HOME; keep both
# out of the source tree.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$here/dispatch" "$here/physics" "$work/"
export HOME="$work/user" XDG_DATA_HOME="$work/user/data" XDG_CONFIG_HOME="$work/user/config"
mkdir -p "$HOME"
run_scene() {  # scene dir, fixed fps, extra args...
    local dir="$1" fps="$2"
    shift 2
    "$godot" --path "$work/$dir" --fixed-fps "$fps" "$@" 2>&1 | grep '^peer ' || echo "peer $dir: no figure (godot3-server failed)"
}
for _ in $(seq "$rounds"); do
    case "$which" in all | dispatch) run_scene dispatch 60 --n=10000 ;; esac
    case "$which" in all | physics) run_scene physics 50 --n=1000 --m=500 ;; esac
done
