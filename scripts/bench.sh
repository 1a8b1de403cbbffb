#!/usr/bin/env bash
# Benchmarks of the library core: a Release build of bench/ in build/bench-build, run against generated
# libraries kept in build/bench/data (made once, reused by later runs). Prints the table and writes
# build/bench/results.tsv. See bench/README.md.
#   BENCH_ENTRIES  library sizes, comma-separated (default 10000,100000)
#   BENCH_ONLY     groups to run: reads,writes,backups,notes,editor (default all)
# The editor group (the entry editor sheet, offscreen) is a program of its own, varnoly_bench_editor,
# which needs no generated library and writes build/bench/results-editor.tsv.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build/bench-build
scripts/install-deps.sh
if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLY_BUILD_BENCH=ON -DVARNOLY_BUILD_TESTS=OFF
fi

only=",${BENCH_ONLY:-reads,writes,backups,notes,editor},"
core=false
[[ $only =~ ,(reads|writes|backups|notes), ]] && core=true
editor=false
[[ $only == *,editor,* ]] && editor=true

export BENCH_DIR="$PWD/build/bench"
mkdir -p "$BENCH_DIR"
if $core; then
  cmake --build "$build_dir" -j "$(nproc)" --target varnoly_bench
  "$build_dir/bin/varnoly_bench"
fi
if $editor; then
  cmake --build "$build_dir" -j "$(nproc)" --target varnoly_bench_editor
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  trap 'rm -rf "$runtime"' EXIT
  XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$build_dir/bin/varnoly_bench_editor"
fi
