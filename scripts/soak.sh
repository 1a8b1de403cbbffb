#!/usr/bin/env bash
# The concurrent-writer soak: a second process writes the library the way the agent server does while
# this one runs the application's changes, imports, backups and emptying of the trash against it; then
# every reported change is checked against the file. Built with AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero on any loss.
#
#   SOAK_SECONDS  how long both processes write (default 60)
#   SOAK_SEED     seed of the random choices (default: the clock; printed)
#   SOAK_BUILD_DIR build folder (default build-soak); JOBS build jobs (default nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${SOAK_BUILD_DIR:-build-soak}
jobs=${JOBS:-$(nproc)}
seconds=${SOAK_SECONDS:-60}

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOLY_SANITIZE=ON \
    -DVARNOLY_BUILD_SOAK=ON -DVARNOLY_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$jobs" --target varnoly_soak

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
unset VARNOLY_DATABASE
exec "$build/soak/varnoly_soak" "$seconds"
