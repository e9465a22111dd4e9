#!/usr/bin/env bash
# Runs every fuzz target (or those named) of a fuzz build for a set time.
#
#   fuzz/run-fuzz.sh BUILD-FOLDER SECONDS [TARGET...]
#
# The corpus of each target grows in BUILD/fuzz-corpus/<target>, from the
# seeds that fuzz_seedwriter makes and those of fuzz/seeds/ and
# fuzz/regressions/. A crash, a sanitizer report, an input that runs past 10 s
# (-timeout) or takes the process past 2 GB (-rss_limit_mb) is a finding: its
# input is left in BUILD/fuzz-findings/<target>/; keep it in
# fuzz/regressions/<target>/ so that `make test` replays it. Prints the
# executions per target; exits 1 when some target found something.
set -uo pipefail

build=${1:?build folder}
seconds=${2:-60}
shift 2 || true
source_dir=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/bin/fuzz_*; do
    name=$(basename "$program")
    [ "$name" = fuzz_seedwriter ] && continue
    targets+=("${name#fuzz_}")
  done
fi

"$build/bin/fuzz_seedwriter" "$build/fuzz-seeds" >/dev/null || exit 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$source_dir/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
summary=()
status=0
for t in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$t"
  findings="$build/fuzz-findings/$t"
  log="$build/fuzz-logs/$t.log"
  mkdir -p "$corpus" "$findings" "$build/fuzz-logs"
  extra=()
  for d in "$build/fuzz-seeds/$t" "$source_dir/fuzz/seeds/$t" "$source_dir/fuzz/regressions/$t"; do
    [ -d "$d" ] && extra+=("$d")
  done
  echo "== fuzz_$t for $seconds s"
  "$build/bin/fuzz_$t" "$corpus" "${extra[@]}" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -malloc_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 \
      -artifact_prefix="$findings/" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  if [ $rc -eq 0 ]; then
    result="no finding"
  else
    result="FINDING (see $log and $findings)"
    status=1
    grep -E "ERROR:|runtime error|korvanta fuzz finding|Test unit written" "$log" | head -5
  fi
  summary+=("$(printf '%-22s %12s executions  %s' "$t" "${runs:-?}" "$result")")
done
echo
echo "Fuzz summary ($seconds s per target):"
printf '%s\n' "${summary[@]}"
exit $status
