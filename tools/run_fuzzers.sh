#!/usr/bin/env bash
# Runs every fuzz target of a build (executables named fuzz_*) for a bounded time, all at once.
# Inputs reach 64 KB so the formats' size fields are exercised.
# A target's starting corpus is <build>/fuzz-corpus/<target>, written by the tests' writers.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd) # absolute: each target runs from its own crash folder
seconds=${2:-60}
shopt -s nullglob
targets=()
while IFS= read -r -d '' exe; do targets+=("$exe"); done < <(find "$build" -type f -name 'fuzz_*' -perm -u+x -print0)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz: no targets"
  exit 0
fi
pids=()
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  corpus=$build/fuzz-corpus/$name
  mkdir -p "$corpus" "$build/fuzz-crashes/$name"
  ( cd "$build/fuzz-crashes/$name" && "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=0 "$corpus" >"../$name.log" 2>&1 ) &
  pids+=("$!:$name")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid"; then
    echo "fuzz $name: ok"
  else
    echo "fuzz $name: FAILED"; tail -n 40 "$build/fuzz-crashes/$name.log"; failed=$((failed + 1))
  fi
done
echo "fuzz targets run: ${#pids[@]}, with findings: $failed"
[[ $failed -eq 0 ]]
