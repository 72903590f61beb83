#!/usr/bin/env bash
# Runs the fuzz targets built in a TINTORA_FUZZ build folder, each for a
# bounded time, and prints one line per target: executions, coverage (cov:
# edges, ft: features), corpus size, and what it found.
#
#   fuzz/run_campaign.sh BUILD_DIR SECONDS [PARALLEL] [TARGET...]
#
# Each target starts from its committed corpus (fuzz/corpus/<target>, read
# only) and a working corpus of its own in BUILD_DIR/campaign/<target>/corpus,
# which keeps what earlier runs found. Crashes, leaks, timeouts and inputs
# that run out of memory go to BUILD_DIR/campaign/<target>/findings/; the log
# of the last run is BUILD_DIR/campaign/<target>/log, every run's line is in
# BUILD_DIR/campaign/<target>/history. PARALLEL targets run at
# once, each on one core. Extra libFuzzer flags may be given in FUZZ_FLAGS.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
seconds=${2:-180}
parallel=${3:-1}
shift 3 2>/dev/null || shift $#
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/*_fuzzer; do [ -x "$f" ] && targets+=("$(basename "${f%_fuzzer}")"); done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "run_campaign: no fuzz targets in $build/fuzz" >&2
  exit 2
fi
symbolizer=$(command -v llvm-symbolizer || ls /usr/bin/llvm-symbolizer-* 2>/dev/null | head -n 1 || true)

run_one() {
  local t=$1 work="$build/campaign/$1"
  mkdir -p "$work/corpus" "$work/findings"
  ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1${symbolizer:+:external_symbolizer_path=$symbolizer}" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$build/fuzz/${t}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$work/findings/" ${FUZZ_FLAGS:-} \
      "$work/corpus" "$here/corpus/$t" >"$work/log" 2>&1
  local rc=$?
  local last execs
  last=$(grep -E '^#[0-9]+' "$work/log" | tail -n 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  local found=$(ls "$work/findings" | wc -l)
  # A run that stopped at a finding prints no "Done" line: its time comes
  # from the executions and their rate.
  local secs rate
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$work/log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")
  if [ -z "$secs" ] && [ -n "$execs" ] && [ "${rate:-0}" -gt 0 ]; then secs=$((execs / rate)); fi
  # With -fork=N the status lines carry the executions and seconds of all jobs.
  if [ -z "$execs" ]; then execs=$(echo "$last" | sed -n 's/^#\([0-9]*\):.*/\1/p'); fi
  if [ -z "$secs" ]; then secs=$(echo "$last" | sed -n 's/.* time: \([0-9]*\)s.*/\1/p'); fi
  local line
  line=$(printf '%-18s rc=%d time=%ss execs=%s %s findings=%s' "$t" "$rc" "${secs:-?}" "${execs:-?}" \
    "$(echo "$last" | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+')" "$found")
  echo "$line"
  # Every run's line stays in the history; the log is the last run's only.
  echo "$(date -u +%FT%TZ) $line" >>"$work/history"
}

status=0
running=0
for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/${t}_fuzzer" ]; then echo "run_campaign: no target $t" >&2; status=2; continue; fi
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then wait -n; running=$((running - 1)); fi
done
wait
# Any finding is a failure of the campaign.
for t in "${targets[@]}"; do
  if [ -n "$(ls "$build/campaign/$t/findings" 2>/dev/null)" ]; then status=1; fi
done
exit $status
