#!/usr/bin/env bash
# Our benchmarks side by side with the peer engine's scenes (bench/peers/), measured in
# turn within each round so that every ratio comes from the same minute: absolute times on
# a shared machine drift by tens of percent between runs, ratios much less.
#
#   bench/compare.sh [ROUNDS]      (default 3)
#
# Builds the release preset with the benchmarks on, then per round: our frame dispatch, the
# peer's dispatch scene, our run of the peer's physics scene, the peer's physics scene, and
# our falling boxes. Prints each round, then the medians and the median ratios with their
# targets. Without the peer (Debian package godot3-server) it prints our figures, says so
# and exits 0. Exit status 1 when the build or one of our benchmarks fails.
# GODOT3_SERVER names another peer executable (bench/peers/run.sh reads it too).
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root" || exit 1
rounds="${1:-3}"
case "$rounds" in '' | *[!0-9]* | 0) echo "usage: bench/compare.sh [ROUNDS]" >&2; exit 2 ;; esac
bin="$root/build/release/bench"

echo "compare: building the release preset (benchmarks on)"
if ! { cmake --preset release -DTAILWAG_BENCH=ON >/dev/null &&
       cmake --build --preset release -j6 --target bench_frame_dispatch bench_physics >/dev/null; }; then
    echo "compare: the release build failed" >&2
    exit 1
fi

peer=yes
command -v "${GODOT3_SERVER:-godot3-server}" >/dev/null 2>&1 || peer=no

# One of our benchmarks as JSON; prints "<real_time in ms> [<counter value>]".
ours() {  # executable, filter, [counter]
    local json
    json="$("$bin/$1" --benchmark_filter="$2" --benchmark_format=json 2>/dev/null)" || return 1
    local t unit c=""
    t="$(printf '%s\n' "$json" | grep -m1 -oE '"real_time": [0-9.e+-]+' | awk '{print $2}')"
    unit="$(printf '%s\n' "$json" | grep -m1 -oE '"time_unit": "[a-z]+"' | awk -F'"' '{print $4}')"
    [ -n "$t" ] || return 1
    [ -n "${3:-}" ] && c="$(printf '%s\n' "$json" | grep -m1 -oE "\"$3\": [0-9.e+-]+" | awk '{print $2}')"
    awk -v t="$t" -v u="$unit" -v c="$c" 'BEGIN {
        f = (u == "ns") ? 1e-6 : (u == "us") ? 1e-3 : (u == "s") ? 1e3 : 1
        if (c == "") printf "%.4f\n", t * f; else printf "%.4f %d\n", t * f, c + 0.5 }'
}

# A peer figure line's field, e.g. field "us_per_step" "$line".
field() { printf '%s\n' "$2" | grep -oE "$1=[0-9.]+" | head -1 | cut -d= -f2; }

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

declare -a d_ours d_peer p_ours p_peer e_ours e_peer fall r_disp r_phys
for r in $(seq "$rounds"); do
    read -r dms _ < <(ours bench_frame_dispatch 'BM_MoveTransforms10k') || { echo "compare: bench_frame_dispatch failed" >&2; exit 1; }
    dline=""
    [ "$peer" = yes ] && dline="$("$root/bench/peers/run.sh" 1 dispatch)"
    read -r pms pent < <(ours bench_physics 'BM_PeerTriggerField' entries) || { echo "compare: bench_physics failed" >&2; exit 1; }
    pline=""
    [ "$peer" = yes ] && pline="$("$root/bench/peers/run.sh" 1 physics)"
    read -r fms _ < <(ours bench_physics 'BM_FallingBoxes') || { echo "compare: bench_physics failed" >&2; exit 1; }
    d_ours+=("$dms"); p_ours+=("$pms"); e_ours+=("$pent"); fall+=("$fms")
    line="round $r: dispatch ours $dms ms"
    if [ "$peer" = yes ]; then
        dus="$(field us_per_frame "$dline")"
        pus="$(field us_per_step "$pline")"
        pent2="$(field entries "$pline")"
        if [ -z "$dus" ] || [ -z "$pus" ] || [ -z "$pent2" ]; then
            echo "compare: no figure from the peer (dispatch: '$dline', physics: '$pline')" >&2
            exit 1
        fi
        d_peer+=("$dus"); p_peer+=("$pus"); e_peer+=("$pent2")
        r_disp+=("$(awk -v p="$dus" -v o="$dms" 'BEGIN {printf "%.1f", p / 1000 / o}')")
        r_phys+=("$(awk -v p="$pus" -v o="$pms" 'BEGIN {printf "%.3f", o * 1000 / p}')")
        line="$line, peer $(awk -v p="$dus" 'BEGIN {printf "%.3f", p / 1000}') ms"
    fi
    line="$line | physics ours $pms ms/step ($pent entries)"
    [ "$peer" = yes ] && line="$line, peer $(awk -v p="$pus" 'BEGIN {printf "%.3f", p / 1000}') ms/step ($pent2 entries)"
    echo "$line | falling boxes $fms ms/step"
done

md="$(median "${d_ours[@]}")"; mp="$(median "${p_ours[@]}")"; me="$(median "${e_ours[@]}")"; mf="$(median "${fall[@]}")"
echo
echo "medians of $rounds rounds:"
if [ "$peer" = no ]; then
    printf '  frame dispatch, 10,000 behaviours   ours %s ms/frame\n' "$md"
    printf '  physics, the peer scene             ours %s ms/step, %s entries\n' "$mp" "$me"
    printf '  falling boxes (ours only)           %s ms/step (target <= 1.5)\n' "$mf"
    echo
    echo "compare: the peer engine is not installed (apt-get install godot3-server); no peer figures, no ratios"
    exit 0
fi
mdp="$(median "${d_peer[@]}")"; mpp="$(median "${p_peer[@]}")"; mep="$(median "${e_peer[@]}")"
rd="$(median "${r_disp[@]}")"; rp="$(median "${r_phys[@]}")"
de="$(awk -v o="$me" -v p="$mep" 'BEGIN {printf "%+.1f", (o - p) * 100 / p}')"
printf '  frame dispatch, 10,000 behaviours   ours %s ms/frame, peer %s ms/frame: peer/ours %sx (target >= 40x)\n' \
    "$md" "$(awk -v p="$mdp" 'BEGIN {printf "%.3f", p / 1000}')" "$rd"
printf '  physics, the peer scene             ours %s ms/step, peer %s ms/step: ours/peer %s (target <= 0.5)\n' \
    "$mp" "$(awk -v p="$mpp" 'BEGIN {printf "%.3f", p / 1000}')" "$rp"
printf '  trigger entries                     ours %s, peer %s: %s%% (target within 2%%)\n' "$me" "$mep" "$de"
printf '  falling boxes (ours only)           %s ms/step (target <= 1.5)\n' "$mf"
echo "(ratios: the median of each round's ratio, both sides measured in the same round)"
