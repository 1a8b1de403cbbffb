#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer (clang 14, AddressSanitizer and
# UndefinedBehaviorSanitizer), each for a bounded time, and prints the inputs tried per target.
#
#   FUZZ_SECONDS   seconds per target (default 60)
#   FUZZ_TARGETS   names to run, without the "fuzz_" prefix (default: all)
#   FUZZ_BUILD_DIR build folder (default build-fuzz); JOBS build jobs (default 3)
#
# The corpus grows in $FUZZ_BUILD_DIR/corpus/<target>; findings are kept in
# $FUZZ_BUILD_DIR/artifacts and make the script exit non-zero. Not run in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh clang-14 libclang-rt-14-dev jq

build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-3}
targets=${FUZZ_TARGETS:-"note_json note_markdown archive_read archive_preview entry_json entry_draft_json collection_json"}

if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVARNOLY_SANITIZE=ON -DVARNOLY_BUILD_FUZZ=ON -DVARNOLY_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$jobs" --target fuzz_targets

# Seeds: the test fixtures, the records inside them, and the small committed seeds.
seeds=$build/seeds
rm -rf "$seeds"
for name in $targets; do mkdir -p "$seeds/$name" "$build/corpus/$name"; done
mkdir -p "$build/artifacts" "$build/logs"
fixtures=$root/tests/data/archives
seed_file=$root/src/core/resources/seed.json

add() { # target file [prefix-byte]
  [[ -d "$seeds/$1" ]] || return 0
  local out="$seeds/$1/$(basename "$2")${3:+-chunk$3}"
  if [[ -n "${3:-}" ]]; then { printf "\\x0$3"; cat "$2"; } >"$out"; else cp "$2" "$out"; fi
}
split_json() { # target filter file...
  local target=$1 filter=$2; shift 2
  [[ -d "$seeds/$target" ]] || return 0
  local n=0
  for file in "$@"; do
    jq -c "$filter" "$file" 2>/dev/null | while IFS= read -r line; do
      n=$((n + 1)); printf '%s' "$line" >"$seeds/$target/$(basename "$file" .json)-$n.json"
    done || true
  done
}

for file in "$fixtures"/*; do
  add archive_preview "$file"
  for chunk in 0 1 2 3; do add archive_read "$file" "$chunk"; done
done
for file in "$fixtures"/notes*.json "$seed_file"; do add note_json "$file"; done
add note_markdown "$fixtures/notes.md"
for file in "$root"/tests/data/notes/*.md; do add note_markdown "$file"; done
split_json entry_json '.entries[]' "$fixtures"/backup.json "$fixtures"/tricky-strings.json "$fixtures"/reordered.json
split_json entry_draft_json '.entries[].content' "$fixtures"/backup.json "$fixtures"/tricky-strings.json
split_json entry_draft_json '.[]' "$fixtures"/notes-array.json
split_json entry_draft_json '.entries[]' "$seed_file"
split_json collection_json '.collections[]' "$fixtures"/backup.json
split_json collection_json '.collection' "$seed_file"
for name in $targets; do
  if [[ -d "$root/tests/fuzz/seeds/$name" ]]; then cp "$root/tests/fuzz/seeds/$name"/* "$seeds/$name/"; fi
done

status=0
summary=()
for name in $targets; do
  binary=$build/fuzz/fuzz_$name
  log=$build/logs/$name.log
  dict=$root/tests/fuzz/json.dict
  [[ $name == note_markdown ]] && dict=$root/tests/fuzz/markdown.dict
  echo "== fuzz_$name for ${seconds} s"
  set +e
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -print_final_stats=1 -dict="$dict" -artifact_prefix="$build/artifacts/$name-" \
    "$build/corpus/$name" "$seeds/$name" >"$log" 2>&1
  code=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  corpus=$(find "$build/corpus/$name" -type f | wc -l)
  result=ok
  if ((code != 0)); then
    result="FOUND (exit $code, see $log)"
    status=1
    grep -E "^(==[0-9]+==ERROR|SUMMARY|invariant broken|.*runtime error)|Test unit written" "$log" | head -5 || true
  fi
  summary+=("$(printf '%-18s %10s inputs in %4s s, corpus %5s  %s' "$name" "${runs:-?}" "${took:-$seconds}" "$corpus" "$result")")
done

echo
echo "Fuzzing summary (libFuzzer, ASan + UBSan, ${seconds} s per target):"
printf '  %s\n' "${summary[@]}"
exit $status
