#!/usr/bin/env bash
# Benchmarks: a Release build of bench/ in build/bench-build. The library core's groups run against
# generated libraries kept in build/bench/data (made once, reused by later runs) and write
# build/bench/results.tsv; the view groups run offscreen on small libraries of their own and write
# build/bench/results-<group>.tsv. Prints the tables. See bench/README.md.
#   BENCH_ENTRIES  library sizes of the core groups, comma-separated (default 10000,100000)
#   BENCH_ONLY     groups to run: reads,writes,backups,notes (the core) and reading (the reading pane);
#                  default all
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build/bench-build
scripts/install-deps.sh
if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLY_BUILD_BENCH=ON -DVARNOLY_BUILD_TESTS=OFF
fi

export BENCH_DIR="$PWD/build/bench"
mkdir -p "$BENCH_DIR"

core_groups=()
view_groups=()
IFS=',' read -r -a wanted <<< "${BENCH_ONLY:-reads,writes,backups,notes,reading}"
for group in "${wanted[@]}"; do
  case "$group" in
    reading) view_groups+=("$group") ;;
    *) core_groups+=("$group") ;;
  esac
done

if (( ${#core_groups[@]} )); then
  cmake --build "$build_dir" -j "$(nproc)" --target varnoly_bench
  BENCH_ONLY="$(IFS=','; echo "${core_groups[*]}")" "$build_dir/bin/varnoly_bench"
fi
for group in "${view_groups[@]}"; do
  cmake --build "$build_dir" -j "$(nproc)" --target "varnoly_${group}_bench"
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build_dir/bin/varnoly_${group}_bench"
done
