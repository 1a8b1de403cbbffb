#!/usr/bin/env bash
# Benchmarks: a Release build of bench/ in build/bench-build. The library core's groups run against
# generated libraries kept in build/bench/data (made once, reused by later runs), print their table and
# write build/bench/results.tsv; the import sheet's group (offscreen) writes build/bench/sheets.tsv.
# See bench/README.md.
#   BENCH_ENTRIES  library sizes, comma-separated (default 10000,100000)
#   BENCH_ONLY     groups to run: reads,writes,backups,notes,sheets (default all)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build/bench-build
groups=",${BENCH_ONLY:-reads,writes,backups,notes,sheets},"
core_groups=()
for group in reads writes backups notes; do
  [[ "$groups" == *",$group,"* ]] && core_groups+=("$group")
done
run_sheets=false
[[ "$groups" == *",sheets,"* ]] && run_sheets=true

scripts/install-deps.sh
if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLY_BUILD_BENCH=ON -DVARNOLY_BUILD_TESTS=OFF
fi
targets=()
((${#core_groups[@]} > 0)) && targets+=(varnoly_bench)
$run_sheets && targets+=(varnoly_bench_sheets)
((${#targets[@]} > 0)) || { echo "BENCH_ONLY names no group: $BENCH_ONLY" >&2; exit 1; }
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}"

export BENCH_DIR="$PWD/build/bench"
mkdir -p "$BENCH_DIR"
if ((${#core_groups[@]} > 0)); then
  BENCH_ONLY=$(IFS=,; echo "${core_groups[*]}") "$build_dir/bin/varnoly_bench"
fi
if $run_sheets; then
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  trap 'rm -rf "$runtime"' EXIT
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" "$build_dir/bin/varnoly_bench_sheets" "$BENCH_DIR"
fi
