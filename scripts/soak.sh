#!/usr/bin/env bash
# make soak: the whole game for a long time, and the player's files under SIGKILL. Prints one table: each
# part, its runs and its failures; exits non-zero if any part failed.
#
#   scripts/soak.sh [DEBUG_BUILD [LONG_BUILD]]
#
# DEBUG_BUILD (build/debug) is the AddressSanitizer build: the bot over many seeds, the save loops.
# LONG_BUILD (the same by default; make soak passes build/release) runs the long parts, where the
# sanitizers' own bookkeeping would hide the game's memory use:
#   - scripts/soak-bot.sh and scripts/soak-kill.sh (the bot over seeds 1-100 and every level, a SIGKILL
#     loop during run saves) when they are there, given DEBUG_BUILD;
#   - a SIGKILL loop during settings saves and during high-score saves, each file checked after each kill;
#   - a headless run of SOAK_FRAMES frames (1000000) of a scripted walk with the program's memory sampled:
#     the second half may not grow past the first half's peak;
#   - the window under Xvfb for SOAK_WINDOW_SECONDS seconds (600) of play: the bot where the window has
#     one, else a bot run recorded headless and replayed in the window, with its memory sampled the same way.
#
#   SOAK_KILLS=N (200)  SOAK_FRAMES=N  SOAK_WINDOW_SECONDS=N  SOAK_PARTS="bot kill settings highscores
#   frames window" (all)
set -uo pipefail
cd "$(dirname "$0")/.."

debug=${1:-build/debug}
long=${2:-$debug}
kills=${SOAK_KILLS:-200}
frames=${SOAK_FRAMES:-1000000}
window_seconds=${SOAK_WINDOW_SECONDS:-600}
parts=${SOAK_PARTS:-bot kill settings highscores frames window}
work=$(mktemp -d "${TMPDIR:-/tmp}/murkhold-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ALSOFT_DRIVERS=null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}

rows=()
failed=0
row() {  # part runs failures note
  rows+=("$(printf '%-40s %9s %9s  %s' "$1" "$2" "$3" "$4")")
  [ "$3" = 0 ] || failed=1
}
wanted() { [[ " $parts " == *" $1 "* ]]; }

# The resident memory of a process in kB (0 once it is gone).
rss() { awk '/^VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

# Samples pid's memory every 2 s until it exits; leaves the samples in $work/$2.rss and the verdict in
# growth_note and growth_ok: the peak of the second half at most 10 % + 16 MB above the first half's.
watch_memory() {
  local pid=$1 name=$2 samples="$work/$2.rss"
  : >"$samples"
  while kill -0 "$pid" 2>/dev/null; do
    r=$(rss "$pid")
    [ "${r:-0}" -gt 0 ] && echo "$r" >>"$samples"
    sleep 2
  done
  read -r growth_ok growth_note < <(awk '{ v[NR] = $1 } END {
      if (NR < 4) { print 1, "too few samples (" NR ")"; exit }
      h = int(NR / 2); a = 0; b = 0
      for (i = 1; i <= h; i++) if (v[i] > a) a = v[i]
      for (i = h + 1; i <= NR; i++) if (v[i] > b) b = v[i]
      printf "%d first-half peak %.0f MB, second-half peak %.0f MB, %d samples\n",
             (b <= a * 1.10 + 16384) ? 1 : 0, a / 1024, b / 1024, NR }' "$samples")
}

# A walk round the entrance and through its doors, firing, for n frames: every 240 frames the move stick
# turns a quarter, and the fire button is held every other 120 frames.
walk() {  # frames file
  awk -v n="$1" 'BEGIN {
      printf "{ \"events\": [\n"; sep = ""
      split("1 0,0 1,-1 0,0 -1", dirs, ",")
      for (f = 1; f <= n; f += 120) {
        split(dirs[int(f / 240) % 4 + 1], xy, " ")
        printf "%s{ \"frame\": %d, \"stick\": \"move\", \"value\": [%s, %s] },\n", sep, f, xy[1], xy[2]
        printf "{ \"frame\": %d, \"button\": \"fire\", \"down\": %s }", f, (int(f / 120) % 2 ? "true" : "false")
        sep = ",\n"
      }
      printf "\n] }\n" }' >"$2"
}

# --- The bot and the run saves: other scripts, when they are there ----------------------------------------
for part in bot kill; do
  script="scripts/soak-$part.sh"
  wanted "$part" || continue
  if [ ! -f "$script" ]; then
    row "$part ($script)" - - "not there; skipped"
    continue
  fi
  echo "soak: $script"
  bash "$script" "$debug" >"$work/$part.log" 2>&1
  status=$?
  cp "$work/$part.log" "$debug/soak-$part.log" 2>/dev/null
  last=$(grep -v '^$' "$work/$part.log" | tail -1)
  # Their summary lines: "seeds A-B: won W, lost L, stuck S; ..." and "soak-kill: kills K, ..., torn
  # files T, wrong continues W".
  runs=1 fails=$([ $status = 0 ] && echo 0 || echo 1)
  if [[ $last =~ ^seeds\ ([0-9]+)-([0-9]+):.*stuck\ ([0-9]+) ]]; then
    runs=$((BASH_REMATCH[2] - BASH_REMATCH[1] + 1)) fails=${BASH_REMATCH[3]}
  elif [[ $last =~ kills\ ([0-9]+).*torn\ files\ ([0-9]+),\ wrong\ continues\ ([0-9]+) ]]; then
    runs=${BASH_REMATCH[1]} fails=$((BASH_REMATCH[2] + BASH_REMATCH[3]))
  fi
  [ "$status" = 0 ] || [ "$fails" != 0 ] || fails=1
  row "$part ($script)" "$runs" "$fails" "${last:0:90}"
done

# --- SIGKILL during settings and high-score saves ----------------------------------------------------------
loop="$debug/tests/murkhold-save-loop"
for kind in settings highscores; do
  wanted "$kind" || continue
  if [ ! -x "$loop" ]; then
    row "SIGKILL during $kind saves" 0 1 "$loop is missing"
    continue
  fi
  echo "soak: SIGKILL during $kind saves, $kills times"
  dir="$work/$kind"
  mkdir -p "$dir"
  runs=0 fails=0 seen=0
  for ((i = 1; i <= kills; i++)); do
    "$loop" "$kind" "$dir" 2>>"$work/$kind.log" &
    pid=$!
    # Somewhere between its start-up and many saves in.
    sleep "0.$(printf '%03d' $((RANDOM % 400 + 20)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    runs=$((runs + 1))
    "$loop" "check-$kind" "$dir" 2>>"$work/$kind.log"
    case $? in
      0) seen=1 ;;
      3) [ $seen = 0 ] || { fails=$((fails + 1)); echo "kill $i: the file is gone" >>"$work/$kind.log"; } ;;
      *) fails=$((fails + 1)); echo "kill $i: the file is damaged" >>"$work/$kind.log" ;;
    esac
  done
  [ $seen = 1 ] || fails=$((fails + 1))
  row "SIGKILL during $kind saves" "$runs" "$fails" "file checked after every kill"
  [ $fails = 0 ] || cp "$work/$kind.log" "$debug/soak-$kind.log"
done

# --- A million frames headless, memory sampled ---------------------------------------------------------------
if wanted frames; then
  echo "soak: $frames frames headless"
  # The bot ends with the game; a million frames are a scripted walk, through the game over screen too.
  walk "$frames" "$work/walk-frames.json"
  "$long/murkhold" --headless --scene MainGameScene --seed 1 --frames "$frames" --script "$work/walk-frames.json" \
    --data-dir "$work/frames" >"$work/frames.log" 2>&1 &
  pid=$!
  watch_memory "$pid" frames
  wait "$pid"
  status=$?
  fails=0
  [ "$status" = 0 ] || fails=1
  [ "$growth_ok" = 1 ] || fails=$((fails + 1))
  row "headless, $frames frames (scripted walk)" 1 "$fails" "exit $status; $growth_note"
  [ $fails = 0 ] || cp "$work/frames.log" "$long/soak-frames.log"
fi

# --- The window under Xvfb -----------------------------------------------------------------------------------
if wanted window; then
  echo "soak: the window under Xvfb for ${window_seconds}s"
  how=(--autoplay)
  note="bot"
  if ! "$long/murkhold" --help 2>&1 | grep -q -- 'in the window:.*--autoplay'; then
    # The bot plays headless; its recording is then played in the window, frame for frame (seed 1 lasts
    # about 700 s of game time, longer than the soak).
    if "$long/murkhold" --headless --autoplay --seed 1 --record "$work/bot.rep" --data-dir "$work/botrec" \
      >"$work/botrec.log" 2>&1; then
      how=(--replay "$work/bot.rep")
      note="the bot's run replayed"
    else
      walk $((window_seconds * 60 + 600)) "$work/walk.json"
      how=(--scene MainGameScene --seed 1 --script "$work/walk.json")
      note="scripted walk"
    fi
  fi
  # The GL and D-Bus libraries under Xvfb leave a few allocations of their own at exit (as in
  # scripts/window-smoke.sh); the game's leaks are checked by the parts above.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    xvfb-run -a -s "-screen 0 1280x720x24" "$long/murkhold" "${how[@]}" --data-dir "$work/window" \
    >"$work/window.log" 2>&1 &
  runner=$!
  # xvfb-run's child is the game: its memory is what is sampled.
  game=""
  for ((t = 0; t < 30; t++)); do
    sleep 1
    game=$(pgrep -P "$runner" -f murkhold | head -1)
    [ -n "$game" ] && [ -r "/proc/$game/status" ] && break
    game=""
  done
  # Closed as a person would (SDL takes the interrupt as a quit), then harder if it does not go.
  (
    sleep "$window_seconds"
    [ -n "$game" ] || exit 0
    kill -INT "$game" 2>/dev/null
    sleep 10
    kill -TERM "$game" 2>/dev/null
    sleep 20
    kill -KILL "$game" 2>/dev/null
  ) &
  stopper=$!
  [ -n "$game" ] && watch_memory "$game" window
  wait "$runner"
  status=$?
  kill "$stopper" 2>/dev/null
  fails=0
  if [ -z "$game" ] || grep -q -E 'AddressSanitizer|runtime error|Aborted' "$work/window.log"; then fails=1; fi
  # Quit on its own (0) or closed after the time (the signals' 130 and 143; a replay closed before its
  # last frame says so and exits 1).
  case $status in
    0 | 130 | 143) ;;
    1) grep -q '^replay: the game stopped at frame' "$work/window.log" || fails=$((fails + 1)) ;;
    *) fails=$((fails + 1)) ;;
  esac
  [ "${growth_ok:-0}" = 1 ] || fails=$((fails + 1))
  row "window under Xvfb, ${window_seconds}s ($note)" 1 "$fails" "exit $status; ${growth_note:-no samples}"
  [ $fails = 0 ] || cp "$work/window.log" "$long/soak-window.log"
fi

printf '\n%-40s %9s %9s  %s\n' part runs failures notes
for r in "${rows[@]}"; do echo "$r"; done
exit $failed
