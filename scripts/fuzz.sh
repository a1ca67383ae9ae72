#!/usr/bin/env bash
# Builds the fuzz harnesses with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 30), FUZZ_JOBS at a time (default 2). Seeds come from
# content/, the scenario scripts and tests/fuzz/seeds/; what the fuzzer learns is kept in
# build/fuzz/corpus/ for the next run. A crash stops with its input in build/fuzz/crashes/NAME/:
# fix it and keep the input under tests/fuzz/regressions/<harness>/, which the normal suite replays.
# Also runs the clang-built option, script number and brush tests (the brush's run every stamp kernel
# the processor has).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
jobs=${FUZZ_JOBS:-2}
build=${FUZZ_BUILD:-build/fuzz}

# Warnings stop the build when VELMORA_WERROR=ON (scripts/test.sh sets it).
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON \
  -DVELMORA_WERROR="${VELMORA_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
echo "fuzz: clang-checked option, script number and brush tests"
"$build/clang_tests" --gtest_brief=1

seed() { # harness, then files to copy into its seed corpus
  local dir="$build/seeds/$1"
  shift
  rm -rf "$dir" && mkdir -p "$dir"
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$dir/$(echo "$f" | tr '/' '_')"; done
}
shopt -s globstar nullglob
seed content content/**/*.json tests/fuzz/regressions/content/*
seed scene content/scenes/*.json content/templates/**/*.json tests/fuzz/regressions/scene/*
seed script tests/e2e/scripts/*.script tests/fuzz/seeds/script/* tests/fuzz/regressions/script/*
seed settings tests/fuzz/seeds/settings/* tests/fuzz/regressions/settings/*
seed png content/**/*.png tests/fuzz/regressions/png/*
seed obj tests/fuzz/seeds/obj/* tests/fuzz/regressions/obj/*
# Real recordings (made with --record from the end-to-end scripts, an autoplay cut short and a
# window's), for the replay reader and the round trip.
seed replay tests/fuzz/seeds/replay/* tests/fuzz/regressions/replay/* tests/fuzz/regressions/roundtrip/*
seed scriptrun tests/e2e/scripts/*.script tests/fuzz/seeds/script/* tests/fuzz/regressions/script/* \
  tests/fuzz/regressions/scriptrun/*
seed recorder tests/fuzz/seeds/recorder/* tests/fuzz/seeds/replay/* tests/fuzz/regressions/recorder/*

# harness name, seed folder, dictionary, longest input. HARNESSES (names separated by spaces)
# runs only those.
harnesses=(
  "ContentFuzz content json 65536"
  "SceneRunFuzz scene json 65536"
  "ScriptFuzz script script 4096"
  "SettingsFuzz settings json 4096"
  "PngFuzz png png 65536"
  "ObjFuzz obj obj 16384"
  "ReplayFuzz replay recording 65536"
  "RoundTripFuzz replay recording 65536"
  "ScriptRunFuzz scriptrun script 4096"
  "RecorderFuzz recorder recording 16384"
)

run() {
  local name=$1 seeds=$2 dict=$3 maxlen=$4
  local corpus="$build/corpus/$name" crashes="$build/crashes/$name" log="$build/logs/$name.log"
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  if "$build/$name" "$corpus" "$build/seeds/$seeds" -dict="tests/fuzz/dicts/$dict.dict" \
      -max_total_time="$seconds" -max_len="$maxlen" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$crashes/" -print_final_stats=1 >"$log" 2>&1; then
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz: $name: $runs runs in ${seconds} s, nothing found"
  else
    echo "fuzz: $name FOUND A PROBLEM (input in $crashes/):"
    grep -E 'ERROR|runtime error|fuzz property broken|SUMMARY|Test unit written' "$log" | head -20
    return 1
  fi
}

failed=0
pids=()
for entry in "${harnesses[@]}"; do
  if [ -n "${HARNESSES:-}" ] && [[ " $HARNESSES " != *" ${entry%% *} "* ]]; then continue; fi
  # shellcheck disable=SC2086
  run $entry &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
