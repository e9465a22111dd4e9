#!/usr/bin/env bash
# The corpora that `make fuzz` mutates hold no input longer than the target's
# -max_len (fuzz/max_len.txt), yet every shorter seed and regression input is
# in them; the longer ones stay in fuzz/regressions/, which the
# fuzz_regressions_<target> tests replay.
#   corpora_check.sh SOURCE-DIR BUILD-DIR TARGET...
set -u
src=$1
build=$2
shift 2
out=$(mktemp -d "${TMPDIR:-/tmp}/korvanta-corpora.XXXXXX")
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$src/fuzz/run-fuzz.sh" --corpora "$build" "$out" "$@" || fail "the corpora were not assembled"
left_out=0
for t in "$@"; do
  max=$(awk -v t="$t" '$1 == t { print $2; exit }' "$src/fuzz/max_len.txt")
  [ -n "$max" ] || fail "$t has no -max_len"
  [ -n "$(ls -A "$out/$t" 2>/dev/null)" ] || fail "$t: empty corpus"
  long=$(find "$out/$t" -type f -size +"${max}"c)
  [ -z "$long" ] || fail "$t: corpus inputs longer than $max bytes: $long"
  for f in "$build/fuzz-seeds/$t"/* "$src/fuzz/seeds/$t"/* "$src/fuzz/regressions/$t"/*; do
    [ -f "$f" ] || continue
    in_corpus=0
    [ -f "$out/$t/$(sha1sum < "$f" | cut -c1-40)" ] && in_corpus=1
    if [ "$(stat -c %s "$f")" -gt "$max" ]; then
      [ $in_corpus -eq 0 ] || fail "$t: $f is in the corpus"
      case "$f" in
        "$src/fuzz/regressions/$t"/*) left_out=$((left_out + 1)) ;;
        *) fail "$t: the seed $f is longer than the target's -max_len of $max bytes" ;;
      esac
    else
      [ $in_corpus -eq 1 ] || fail "$t: $f is missing from the corpus"
    fi
  done
done
# The inputs of megabytes that once made access_map and interpretation_text
# crawl are among those left to the replay.
for kept in access_map/distinct-keys-2mb.ini interpretation_text/comments-4mb.txt; do
  t=${kept%%/*}
  case " $* " in *" $t "*) ;; *) continue ;; esac
  [ -f "$src/fuzz/regressions/$kept" ] || fail "fuzz/regressions/$kept is gone"
  [ ! -f "$out/$t/$(sha1sum < "$src/fuzz/regressions/$kept" | cut -c1-40)" ] || fail "$kept is in the corpus"
done
echo "every corpus within its -max_len; $left_out longer regression inputs left to the replay"
