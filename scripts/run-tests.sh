#!/usr/bin/env bash
# Runs every test of a build through CTest, offscreen, with a private runtime folder.
# Usage: scripts/run-tests.sh BUILD_DIR [JOBS] [ctest arguments ...]
set -uo pipefail
build_dir=${1:?build folder}
jobs=${2:-$(nproc)}
shift $(( $# >= 2 ? 2 : $# ))

runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$runtime"
unset VARNOLY_DATABASE
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" "$@"
