#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer (warnings as errors), runs
# every test, checks that the content generators reproduce content/, counts instructions against
# their budgets (scripts/perf-count.sh), then runs the fuzz harnesses for a short while; then builds the browser version and plays it in headless
# Chromium (tests/web/browser_test.py). VELMORA_SKIP_WEB=1 leaves the browser part out.
set -euo pipefail
cd "$(dirname "$0")/.."
web=1
[ "${VELMORA_SKIP_WEB:-0}" = "1" ] && web=0
if [ "$web" -eq 1 ]; then ./scripts/setup.sh --web --browser; else ./scripts/setup.sh; fi

build=build/sanitize
jobs=$(nproc)
# Warnings stop CI's builds (a developer's build keeps them as warnings).
export VELMORA_WERROR=ON
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=ON -DVELMORA_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300

# Generated content is what its generators write.
./scripts/check-generators.sh

# Instruction and cache-miss counts against their budgets (a release build of its own, then about
# half a minute under callgrind).
./scripts/perf-count.sh

# The fuzz harnesses (clang, libFuzzer), 30 seconds each, two at a time, and the clang-checked
# option and script number tests: about five minutes on two cores.
FUZZ_JOBS=2 ./scripts/fuzz.sh "${VELMORA_FUZZ_SECONDS:-30}"

if [ "$web" -eq 1 ]; then
  ./scripts/web.sh --build-only
  python3 tests/web/browser_test.py --build build/web --velmora "$build/velmora"
fi
