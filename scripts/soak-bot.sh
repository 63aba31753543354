#!/usr/bin/env bash
# The bot over many seeds: every seed from FIRST to LAST (1 to 100 unless given) played through all levels
# by `murkhold --headless --autoplay` on a Release build, a few at a time, then one table row per seed
# (result, levels reached, game time, score, chests, wall time) and a summary line.
#
#   scripts/soak-bot.sh [BUILD_DIR] [FIRST] [LAST]      BUILD_DIR defaults to build/release
#   JOBS=N scripts/soak-bot.sh                          runs at once (default: 4)
#
# The release build is made first when it holds no murkhold; another BUILD_DIR must hold one already. Each run keeps its settings and high scores in
# a folder of its own that is removed afterwards. Exit status 1 when any seed got stuck, crashed or ended
# with a failing exit status.

set -u
cd "$(dirname "$0")/.."

build=${1:-build/release}
first=${2:-1}
last=${3:-100}
jobs=${JOBS:-4}

if [ ! -x "$build/murkhold" ]; then
    if [ "$build" != build/release ]; then
        echo "soak-bot: no murkhold in $build; build it first" >&2
        exit 1
    fi
    cmake --preset release >/dev/null && cmake --build --preset release -j "$jobs" || exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

play() {
    local seed=$1 data="$work/data-$1"
    mkdir -p "$data"
    ALSOFT_DRIVERS=null "$build/murkhold" --headless --autoplay --seed "$seed" --data-dir "$data" \
        >"$work/out-$seed" 2>"$work/err-$seed"
    echo $? >"$work/status-$seed"
    rm -rf "$data"
}
export -f play
export build work

seq "$first" "$last" | xargs -P "$jobs" -I{} bash -c 'play {}'

won=0 lost=0 stuck=0 total_game=0 total_wall=0
printf '%-5s %-8s %-7s %10s %10s %7s %7s\n' seed result levels "game s" score chests "wall s"
for seed in $(seq "$first" "$last"); do
    out="$work/out-$seed"
    status=$(cat "$work/status-$seed" 2>/dev/null || echo 1)
    line=$(grep '^result: ' "$out" | tail -n 1)
    cleared=$(grep -c '^level [0-9]* ".*": cleared' "$out")
    case "$line" in
        "result: won"*) result=won; won=$((won + 1)); reached=$cleared ;;
        "result: lost on level "*)
            result=lost; lost=$((lost + 1))
            reached=$(sed -E 's/^result: lost on level ([0-9]+).*/\1/' <<<"$line") ;;
        "result: stuck on level "*)
            result=stuck; stuck=$((stuck + 1))
            reached=$(sed -E 's/^result: stuck on level ([0-9]+).*/\1/' <<<"$line") ;;
        *) result="crash($status)"; stuck=$((stuck + 1)); reached=-; line="" ;;
    esac
    # A result said and then a failing exit (a sanitizer's report at the end, say) is a fault all the same.
    if [ -n "$line" ] && [ "$result" != stuck ] && [ "$status" != 0 ]; then
        [ "$result" = won ] && won=$((won - 1)) || lost=$((lost - 1))
        result="fault($status)"; stuck=$((stuck + 1))
    fi
    game=$(sed -nE 's/.* game time ([0-9.]+) s.*/\1/p' <<<"$line")
    score=$(sed -nE 's/.* score ([0-9,]+) game time.*/\1/p' <<<"$line")
    chests=$(sed -nE 's/.* chests ([0-9]+)$/\1/p' <<<"$line")
    wall=$(sed -nE 's/.* wall ([0-9.]+) s.*/\1/p' <<<"$line")
    printf '%-5s %-8s %-7s %10s %10s %7s %7s\n' "$seed" "$result" "$reached" "${game:--}" "${score:--}" \
        "${chests:--}" "${wall:--}"
    if [ "$result" = stuck ]; then
        echo "      $line"
    elif [ -z "$line" ] || [ "$status" != 0 ]; then
        tail -n 3 "$work/err-$seed" | sed 's/^/      /'
    fi
    if [ -n "$game" ]; then
        total_game=$(awk -v a="$total_game" -v b="$game" 'BEGIN { print a + b }')
        total_wall=$(awk -v a="$total_wall" -v b="$wall" 'BEGIN { print a + b }')
    fi
done
speed=$(awk -v g="$total_game" -v w="$total_wall" 'BEGIN { if (w > 0) printf "%.0f", g / w; else print "-" }')
echo "seeds $first-$last: won $won, lost $lost, stuck $stuck; game time ${total_game} s in ${total_wall} s of wall time (${speed}x real time)"
[ "$stuck" -eq 0 ]
