#!/usr/bin/env bash
# Runs every fuzz harness of a -DORVX_FUZZ=ON build for a fixed budget, in
# parallel, from the seed corpus in fuzz/corpus/ (never written to: new inputs
# go to a scratch folder). A crash, a sanitizer report, an input that takes
# longer than 10 s or an allocation above 2 GB fails the run; the harness's
# log and the reproducing input (base64) are printed.
#   bash fuzz/run_all.sh BUILD_DIR [SECONDS] [JOBS]
set -uo pipefail
build=${1:?build folder of a -DORVX_FUZZ=ON build}
seconds=${2:-30}
jobs=${3:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/orvx_fuzz_run_XXXXXX)
trap 'rm -rf "$work"' EXIT

run_one() {
  local harness=$1 seconds=$2 here=$3 build=$4 work=$5
  local name=${harness%_fuzz}
  local out="$work/$harness"
  mkdir -p "$out/corpus" "$out/artifacts"
  local dict=()
  [ -f "$here/dict/$name.dict" ] && dict=(-dict="$here/dict/$name.dict")
  local seeds=()
  [ -d "$here/corpus/$name" ] && seeds=("$here/corpus/$name")
  # A fixed mutation seed (ORVX_FUZZ_SEED, default 1) makes a run repeat the
  # one before it on the same code, so a finding is reproducible and a change
  # that adds none passes as it did for its author; set another seed (or 0 for
  # a random one) to explore further.
  "$build/fuzz/$harness" -seed="${ORVX_FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/" "${dict[@]}" "$out/corpus" "${seeds[@]}" \
    >"$out/log" 2>&1
  local rc=$?
  local execs cov
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/log" | grep -o '[0-9]*$')
  cov=$(grep -o 'cov: [0-9]*' "$out/log" | tail -1 | grep -o '[0-9]*$')
  if [ "$rc" -ne 0 ] || ls "$out/artifacts/"* >/dev/null 2>&1; then
    echo "FAIL $harness (exit $rc)"
    # The report from its first line (deep recursions cut to 40 frames), and
    # the statistics.
    local first
    first=$(grep -n -m1 -E 'ERROR: |ALARM: |deadly signal|out-of-memory|runtime error' "$out/log" | cut -d: -f1)
    sed -n "${first:-1},\$p" "$out/log" | grep -v '^stat::' | head -n 60
    grep -E '^(SUMMARY|stat::number_of_executed_units)' "$out/log"
    for input in "$out/artifacts/"*; do
      [ -f "$input" ] || continue
      echo "---- reproducing input $(basename "$input") ($(stat -c %s "$input") bytes, base64):"
      base64 "$input"
    done
    return 1
  fi
  echo "ok   $harness: ${execs:-?} executions, coverage ${cov:-?} edges"
}
export -f run_one

harnesses=$(cd "$build/fuzz" && ls *_fuzz 2>/dev/null)
[ -n "$harnesses" ] || { echo "no harnesses in $build/fuzz"; exit 1; }
printf '%s\n' $harnesses |
  xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$here" "$build" "$work"
