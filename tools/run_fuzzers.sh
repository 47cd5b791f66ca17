#!/usr/bin/env bash
# Runs every fuzz target of a build (executables named fuzz_*) for a bounded time, one per core at
# a time: all at once, their memory (up to 2 GB each) and their shared cores made slow inputs look
# like hangs. Inputs reach 64 KB so the formats' size fields are exercised.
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
jobs=${FUZZ_JOBS:-$(nproc)}
# The stage as a whole keeps to MVU_FUZZ_STAGE_SECONDS (default 6 minutes): on a machine with fewer
# cores each target gets less time, never under 20 s.
stage=${MVU_FUZZ_STAGE_SECONDS:-360}
rounds=$(((${#targets[@]} + jobs - 1) / jobs))
share=$((stage / rounds))
((share < 20)) && share=20
((share < seconds)) && seconds=$share
echo "fuzz: ${#targets[@]} targets, $jobs at a time, ${seconds} s each"
# Targets that draw use Mesa's software renderer: its worker threads, one set per context, cost
# them a gigabyte and a tenth of their speed.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
# The leak check after each input scans dynamic TLS blocks as the heap blocks they are, as the tests do:
# this toolchain's own record of them can hold a bogus range that crashes the check's tracer.
export ASAN_OPTIONS=${ASAN_OPTIONS:-intercept_tls_get_addr=0}
run_one() {
  local exe=$1 name
  name=$(basename "$exe")
  mkdir -p "$build/fuzz-corpus/$name" "$build/fuzz-crashes/$name"
  if ( cd "$build/fuzz-crashes/$name" && "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=0 "$build/fuzz-corpus/$name" >"../$name.log" 2>&1 ); then
    echo "fuzz $name: ok"
  else
    echo "fuzz $name: FAILED"; tail -n 40 "$build/fuzz-crashes/$name.log"
    return 1
  fi
}
failed=0
running=0
for exe in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n || failed=$((failed + 1))
    running=$((running - 1))
  fi
  run_one "$exe" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || failed=$((failed + 1))
  running=$((running - 1))
done
echo "fuzz targets run: ${#targets[@]}, with findings: $failed"
[[ $failed -eq 0 ]]
