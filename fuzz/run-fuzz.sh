#!/usr/bin/env bash
# Runs every fuzz target (or those named) of a fuzz build for a set time.
#
#   fuzz/run-fuzz.sh BUILD-FOLDER SECONDS [TARGET...]
#   fuzz/run-fuzz.sh --corpora BUILD-FOLDER OUT-FOLDER TARGET...
#
# Each target runs with the -max_len of fuzz/max_len.txt on its own corpus,
# BUILD/fuzz-corpus/<target>, assembled afresh at every run from what the
# last run left there, the seeds that fuzz_seedwriter makes and those of
# fuzz/seeds/ and fuzz/regressions/: only the inputs no longer than the
# target's -max_len go in, so that a kept input of megabytes (replayed by
# `make test`) never slows the mutations down; then cut (-set_cover_merge=1)
# to a small set of inputs that together reach all they reached, before the
# timed run. --corpora only assembles the corpora, into OUT-FOLDER/<target>,
# and fuzzes nothing (BUILD-FOLDER needs only the seeds of fuzz_seedwriter,
# which any build has).
#
# A crash, a sanitizer report, an input that runs past 10 s (-timeout) or
# takes the process past 2 GB (-rss_limit_mb) is a finding: its input is left
# in BUILD/fuzz-findings/<target>/; keep it in fuzz/regressions/<target>/ so
# that `make test` replays it. FUZZ_JOBS (default 1) targets run side by
# side. Prints the executions per target; exits 1 when some target found
# something.
set -uo pipefail

corpora_only=0
if [ "${1:-}" = --corpora ]; then
  corpora_only=1
  shift
fi
build=${1:?build folder}
if [ $corpora_only -eq 1 ]; then
  corpus_root=${2:?output folder}
else
  seconds=${2:-60}
  corpus_root=$build/fuzz-corpus
fi
shift 2 || true
source_dir=$(cd "$(dirname "$0")/.." && pwd)
table=$source_dir/fuzz/max_len.txt
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  [ $corpora_only -eq 0 ] || { echo "run-fuzz.sh --corpora: name the targets" >&2; exit 2; }
  for program in "$build"/bin/fuzz_*; do
    name=$(basename "$program")
    [ "$name" = fuzz_seedwriter ] && continue
    targets+=("${name#fuzz_}")
  done
fi

max_len_of() {
  awk -v t="$1" '$1 == t { print $2; exit }' "$table"
}

# assemble TARGET MAX_LEN: the target's corpus folder made afresh from the
# inputs of its sources no longer than MAX_LEN, each named by its SHA-1 as
# libFuzzer names what it adds (so a repeated input is kept once).
assemble() {
  local t=$1 max=$2 corpus=$corpus_root/$1
  local fresh=$corpus.assembling
  rm -rf "$fresh"
  mkdir -p "$fresh"
  local left_out=0 d f size
  for d in "$corpus" "$build/fuzz-seeds/$t" "$source_dir/fuzz/seeds/$t" "$source_dir/fuzz/regressions/$t"; do
    [ -d "$d" ] || continue
    for f in "$d"/*; do
      [ -f "$f" ] || continue
      size=$(stat -c %s "$f")
      if [ "$size" -gt "$max" ]; then
        left_out=$((left_out + 1))
        continue
      fi
      cp "$f" "$fresh/$(sha1sum < "$f" | cut -c1-40)"
    done
  done
  rm -rf "$corpus"
  mv "$fresh" "$corpus"
  echo "fuzz_$t: corpus of $(find "$corpus" -type f | wc -l) inputs of at most $max bytes" \
       "(left to the replay: $left_out longer)"
}

# minimize TARGET MAX_LEN: the corpus cut to a small set of inputs that
# together reach all that the whole reached (libFuzzer's -set_cover_merge=1,
# a greedy set cover), so that a run does not spend its first seconds
# replaying the many inputs that earlier runs kept along the way. Left whole
# when the merge fails.
minimize() {
  local t=$1 max=$2 corpus=$corpus_root/$1
  local kept=$corpus.minimized before after
  rm -rf "$kept"
  mkdir -p "$kept"
  before=$(find "$corpus" -type f | wc -l)
  if "$build/bin/fuzz_$t" -set_cover_merge=1 -max_len="$max" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
       -close_fd_mask=1 "$kept" "$corpus" >"$build/fuzz-logs/$t.merge.log" 2>&1; then
    after=$(find "$kept" -type f | wc -l)
    rm -rf "$corpus"
    mv "$kept" "$corpus"
    echo "fuzz_$t: corpus cut to $after of its $before inputs (the others add no coverage)"
  else
    rm -rf "$kept"
    echo "fuzz_$t: the corpus could not be cut (see $build/fuzz-logs/$t.merge.log); all $before inputs are fuzzed"
  fi
}

# --corpora takes the seeds already written (as by the fuzz_seedwriter test,
# while other tests read them).
if [ $corpora_only -eq 0 ] || [ ! -d "$build/fuzz-seeds" ]; then
  "$build/bin/fuzz_seedwriter" "$build/fuzz-seeds" >/dev/null || exit 1
fi
for t in "${targets[@]}"; do
  max=$(max_len_of "$t")
  [ -n "$max" ] || { echo "run-fuzz.sh: no -max_len for $t in $table" >&2; exit 2; }
done
if [ $corpora_only -eq 1 ]; then
  for t in "${targets[@]}"; do assemble "$t" "$(max_len_of "$t")" || exit 1; done
  exit 0
fi

# Freed memory waits in a quarantine of 32 MB, not ASan's 256 MB: still the
# memory of some twenty inputs of the text import (1.7 MB an input), so a
# use after free within an input is seen, while memory comes back warm
# instead of as fresh pages (a tenth to a quarter of the heavy targets' time).
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:quarantine_size_mb=32}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$source_dir/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/fuzz-logs"

# fuzz TARGET: one run; its result line goes to BUILD/fuzz-logs/<target>.result.
fuzz() {
  local t=$1 max
  max=$(max_len_of "$t")
  local findings="$build/fuzz-findings/$t" log="$build/fuzz-logs/$t.log"
  mkdir -p "$findings"
  assemble "$t" "$max" || return 1
  minimize "$t" "$max"
  echo "== fuzz_$t for $seconds s, -max_len=$max"
  "$build/bin/fuzz_$t" "$corpus_root/$t" -max_len="$max" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -malloc_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 \
      -artifact_prefix="$findings/" >"$log" 2>&1
  local rc=$? runs result
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  if [ $rc -eq 0 ]; then
    result="no finding"
  else
    result="FINDING (see $log and $findings)"
    grep -E "ERROR:|runtime error|korvanta fuzz finding|Test unit written" "$log" | head -5
  fi
  printf '%-22s %12s executions  -max_len=%-6s %s\n' "$t" "${runs:-?}" "$max" "$result" \
    > "$build/fuzz-logs/$t.result"
  [ $rc -eq 0 ]
}

jobs_allowed=${FUZZ_JOBS:-1}
status=0
running=0
for t in "${targets[@]}"; do
  rm -f "$build/fuzz-logs/$t.result"
  fuzz "$t" &
  running=$((running + 1))
  if [ $running -ge "$jobs_allowed" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ $running -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done

echo
echo "Fuzz summary ($seconds s per target, $jobs_allowed at a time):"
for t in "${targets[@]}"; do
  cat "$build/fuzz-logs/$t.result" 2>/dev/null || printf '%-22s %12s executions  did not run\n' "$t" "?"
done
exit $status
