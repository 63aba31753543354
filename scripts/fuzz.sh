#!/usr/bin/env bash
# make fuzz: builds the libFuzzer programs (fuzz/, clang with -fsanitize=fuzzer,address,undefined) and runs
# each for FUZZ_SECONDS seconds (60 by default), seeded with its stored corpus (fuzz/corpus/<target>) and
# every input that once broke it (tests/fuzz/regressions/<target>), with its dictionary where the format
# has keywords (fuzz/dict/<target>.dict). What a run finds is kept in <build>/crashes/<target>/; a crash,
# a leak, an input taking more than 1 s or one allocation above 64 MB counts. Prints one table.
#
#   FUZZ_SECONDS=N     seconds per target
#   FUZZ_TARGETS="a b" only these targets
#   FUZZ_BUILD=DIR     the build folder (build/fuzz)
set -uo pipefail
cd "$(dirname "$0")/.."

build=${FUZZ_BUILD:-build/fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-$(nproc)}
# Debug keeps the assertions (ours, nlohmann's, Box2D's inline ones) as faults to find; -O1 for speed.
flags="-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# The bakers run during the build with the same instrumentation; their leaks are not the readers' faults.
export ASAN_OPTIONS=detect_leaks=0
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-16 \
  -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DMURKHOLD_FUZZ=ON \
  -DMURKHOLD_TESTS=OFF -DMURKHOLD_BENCH=OFF -DMURKHOLD_WERROR=OFF >/dev/null || exit 1

targets=${FUZZ_TARGETS:-$(sed -n 's/^set(MH_FUZZ_TARGETS \(.*\)/\1/p;s/^ *\([a-z_ ]*\))$/\1/p' fuzz/CMakeLists.txt |
  tr '\n' ' ')}
programs=()
for t in $targets; do programs+=("fuzz_$t"); done
cmake --build "$build" -j "$jobs" --target "${programs[@]}" || exit 1

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0:handle_abort=1
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
rows=()
failed=0
for t in $targets; do
  work="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$work" "$crashes"
  seeds=()
  for d in "fuzz/corpus/$t" "tests/fuzz/regressions/$t"; do [ -d "$d" ] && seeds+=("$d"); done
  dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  log="$build/fuzz-$t.log"
  before=$(find "$crashes" -type f | wc -l)
  echo "fuzz: $t for ${seconds}s"
  "./$build/fuzz/fuzz_$t" "$work" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" -timeout=1 \
    -malloc_limit_mb=64 -rss_limit_mb=2048 -artifact_prefix="$crashes/" -print_final_stats=1 \
    >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(($(find "$crashes" -type f | wc -l) - before))
  corpus=$(find "$work" -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    echo "fuzz: $t found a fault (exit $status); see $log and $crashes" >&2
    grep -m3 -E 'ERROR|SUMMARY|fuzz:' "$log" >&2
  fi
  rows+=("$(printf '%-14s %12s %8s %8s' "$t" "${runs:-0}" "$corpus" "$found")")
done

printf '\n%-14s %12s %8s %8s\n' target inputs corpus faults
for r in "${rows[@]}"; do echo "$r"; done
exit $failed
