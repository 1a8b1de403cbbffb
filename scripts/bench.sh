#!/usr/bin/env bash
# Benchmarks: a Release build of bench/ in build/bench-build. The library core's groups run against
# generated libraries kept in build/bench/data (made once, reused by later runs); the ui group runs the
# index list offscreen on generated rows. Prints the tables and writes build/bench/results.tsv.
# See bench/README.md.
#   BENCH_ENTRIES  library sizes of the core groups, comma-separated (default 10000,100000)
#   BENCH_UI_ROWS  list sizes of the ui group, comma-separated; the first is the baseline (default 1000,100000)
#   BENCH_ONLY     groups to run: reads,writes,backups,notes,ui (default all)
set -euo pipefail
cd "$(dirname "$0")/.."

groups=${BENCH_ONLY:-reads,writes,backups,notes,ui}
core_groups=$(tr ',' '\n' <<<"$groups" | grep -v -x 'ui' | paste -sd, - || true)
run_ui=false
if tr ',' '\n' <<<"$groups" | grep -q -x 'ui'; then
  run_ui=true
fi

build_dir=build/bench-build
scripts/install-deps.sh
if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLY_BUILD_BENCH=ON -DVARNOLY_BUILD_TESTS=OFF
fi
targets=()
[[ -n "$core_groups" ]] && targets+=(varnoly_bench)
$run_ui && targets+=(varnoly_ui_bench)
if ((${#targets[@]} == 0)); then
  echo "BENCH_ONLY names no group: reads, writes, backups, notes, ui" >&2
  exit 2
fi
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}"

export BENCH_DIR="$PWD/build/bench"
mkdir -p "$BENCH_DIR"
if [[ -n "$core_groups" ]]; then
  BENCH_ONLY="$core_groups" "$build_dir/bin/varnoly_bench"
fi
if $run_ui; then
  # Offscreen, with a private runtime folder, as the tests run.
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  trap 'rm -rf "$runtime"' EXIT
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" "$build_dir/bin/varnoly_ui_bench"
fi
