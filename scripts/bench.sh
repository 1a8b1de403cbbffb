#!/usr/bin/env bash
# Benchmarks: a Release build of bench/ in build/bench-build. The library core's groups run against
# generated libraries kept in build/bench/data (made once, reused by later runs) and write
# build/bench/results.tsv; the view groups run offscreen, one program each, on data of their own.
# Prints the tables. See bench/README.md.
#   BENCH_ENTRIES  library sizes of the core groups, comma-separated (default 10000,100000)
#   BENCH_UI_ROWS  list sizes of the list group, comma-separated; the first is the baseline (default 1000,100000)
#   BENCH_SIDEBAR_COLLECTIONS  sizes of the collection list in the sidebar group (default 300,3000,20000)
#   BENCH_ONLY     groups to run, comma-separated: reads, writes, backups, notes (the core); list, sidebar,
#                  reading, sheets, editor, window (the views); `ui` stands for every view group. Default: all.
#   BENCH_WINDOW_ENTRIES  size of the generated library the window group starts on (default 100000)
set -euo pipefail
cd "$(dirname "$0")/.."

all_view_groups=(list sidebar reading sheets editor window)

build_dir=build/bench-build
scripts/install-deps.sh
if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLY_BUILD_BENCH=ON -DVARNOLY_BUILD_TESTS=OFF
fi

core_groups=()
view_groups=()
IFS=',' read -r -a wanted <<< "${BENCH_ONLY:-reads,writes,backups,notes,ui}"
for group in "${wanted[@]}"; do
  case "$group" in
    ui) view_groups+=("${all_view_groups[@]}") ;;
    list|sidebar|reading|sheets|editor|window) view_groups+=("$group") ;;
    reads|writes|backups|notes) core_groups+=("$group") ;;
    *) echo "BENCH_ONLY names an unknown group: $group" >&2; exit 2 ;;
  esac
done

window_entries="${BENCH_WINDOW_ENTRIES:-100000}"
wants_window=0
for group in "${view_groups[@]}"; do [[ "$group" == window ]] && wants_window=1; done

targets=()
# The window group starts on a generated library, which the core's program makes.
if (( ${#core_groups[@]} || wants_window )); then targets+=(varnoly_bench); fi
for group in "${view_groups[@]}"; do targets+=("varnoly_${group}_bench"); done
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}"

export BENCH_DIR="$PWD/build/bench"
mkdir -p "$BENCH_DIR"
if (( ${#core_groups[@]} )); then
  BENCH_ONLY="$(IFS=','; echo "${core_groups[*]}")" "$build_dir/bin/varnoly_bench"
fi
if (( ${#view_groups[@]} )); then
  # Offscreen, with a private runtime folder, as the tests run.
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  trap 'rm -rf "$runtime"' EXIT
  for group in "${view_groups[@]}"; do
    arguments=()
    if [[ "$group" == window ]]; then
      "$build_dir/bin/varnoly_bench" generate "$BENCH_DIR/data" "$window_entries"
      arguments=("$BENCH_DIR/data/library-$window_entries.sqlite" "$window_entries")
    fi
    QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" XDG_RUNTIME_DIR="$runtime" "$build_dir/bin/varnoly_${group}_bench" "${arguments[@]}"
  done
fi
