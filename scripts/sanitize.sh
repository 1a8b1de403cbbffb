#!/usr/bin/env bash
# Builds everything with AddressSanitizer (leak detection on) and UndefinedBehaviorSanitizer in a
# build folder of its own and runs the whole test suite there. The first report ends the test that
# made it, and the script fails. No leak suppressions are needed: Qt's offscreen platform leaks
# nothing that LeakSanitizer reports.
#
#   SANITIZE_BUILD_DIR build folder (default build-sanitize); JOBS build and test jobs (default nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${SANITIZE_BUILD_DIR:-build-sanitize}
jobs=${JOBS:-$(nproc)}

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOLY_SANITIZE=ON
fi
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
scripts/run-tests.sh "$build" "$jobs"
