#!/usr/bin/env bash
# SIGKILL at random moments of a run, many times over: each round starts the game with --continue while
# the bot plays it (headless), and kills it somewhere between its start-up and a few seconds of play, where
# it may be writing its run save at that very moment. Each next start must either continue from the run
# save the last round left (the level and run code it holds) or, when none was left, begin a new run; a
# save that does not read back whole (torn) counts against the game. The run saves go to a data folder of
# the script's own.
#
#   scripts/soak-kill.sh [BUILD_DIR]        (default build/debug; SOAK_KILLS=N rounds, 50 by default)
#
# Last line: "soak-kill: kills K, continues C, fresh starts F, torn files T, wrong continues W, failed
# starts E" (a start that ended by itself without finishing its run); the exit status is 1 when T, W or E
# is not 0.
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/debug}"
game="$build/murkhold"
kills="${SOAK_KILLS:-50}"
if [ ! -x "$game" ]; then
  echo "soak-kill: $game is missing (build it first)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
save="$data/run-save.txt"
RANDOM=${SOAK_SEED:-1}

killed=0 continues=0 fresh=0 torn=0 wrong=0 ended=0
for ((i = 1; i <= kills; i++)); do
  expected_level="" expected_code=""
  if [ -f "$save" ]; then
    expected_level=$(awk '$1 == "level" { print $2 + 1 }' "$save")
    expected_code=$(awk '$1 == "code" { print $2 }' "$save")
  fi
  log="$work/round.log"
  ALSOFT_DRIVERS=null "$game" --headless --autoplay --continue --data-dir "$data" >"$log" 2>&1 &
  pid=$!
  # 0.2 … 4 s: before the first save, during the first levels' saves, or after several rooms.
  sleep "$((RANDOM % 4)).$((RANDOM % 10))$((RANDOM % 10))"
  sleep 0.2
  if kill -9 "$pid" 2>/dev/null; then
    killed=$((killed + 1))
    wait "$pid" 2>/dev/null
  else
    wait "$pid" 2>/dev/null
    status=$?
    # Ended before the kill: a finished run (its save removed) is fine, anything else is reported.
    if ! grep -q "^result: " "$log"; then
      ended=$((ended + 1))
      echo "round $i: the game ended by itself with status $status: $(tail -1 "$log")"
    fi
  fi
  if grep -q "saved run .* is damaged" "$log"; then
    torn=$((torn + 1))
    echo "round $i: the run save was torn: $(grep 'is damaged' "$log" | head -1)"
  elif level=$(sed -n 's/^info: continuing the saved run on level \([0-9]*\)$/\1/p' "$log") && [ -n "$level" ]; then
    continues=$((continues + 1))
    code=$(sed -n 's/^info: run \(MURK-[0-9A-Z-]*\)$/\1/p' "$log" | head -1)
    if [ "$level" != "$expected_level" ] || [ "$code" != "$expected_code" ]; then
      wrong=$((wrong + 1))
      echo "round $i: continued level $level of $code, but the save held level $expected_level of $expected_code"
    fi
  elif grep -q "no saved run to continue" "$log"; then
    fresh=$((fresh + 1))
    if [ -n "$expected_code" ]; then
      wrong=$((wrong + 1))
      echo "round $i: began a new run although the save held level $expected_level of $expected_code"
    fi
  fi
done
# The last round's save too: it reads back whole.
ALSOFT_DRIVERS=null "$game" --headless --continue --frames 1 --data-dir "$data" >"$work/last.log" 2>&1
if grep -q "is damaged" "$work/last.log"; then torn=$((torn + 1)); fi

echo "soak-kill: kills $killed, continues $continues, fresh starts $fresh, torn files $torn, wrong continues $wrong, failed starts $ended"
[ "$torn" = 0 ] && [ "$wrong" = 0 ] && [ "$ended" = 0 ]
