#!/usr/bin/env bash
# The first and second start of a copy of the built program folder, as a new
# user meets them: a fresh home and fresh XDG folders, a real (virtual) X
# display. The program reports what it shows (KORVANTA_REPORT_WINDOWS, see
# shell/startreport.h): after the first start only the main window may be
# up, maximized, and the only dialogs allowed are the one-time "File creation"
# notices; the second start shows no dialog at all. The user's folders must
# then exist under ~/.local/share/korvanta. A screenshot of the display after
# the first start goes to SHOTS/first_start.png. XVFB_RUN is the project's
# cmake/xvfb-run-free.sh, named by the build so that the test runs from any
# build folder.
#   first_start.sh BIN SHOTS XVFB_RUN [LSAN_SUPPRESSIONS]
set -u
bin=$1
shots=$2
xvfb_run=$3
supp=${4:-}
[ -x "$xvfb_run" ] || { echo "FAIL: no virtual X server wrapper at $xvfb_run" >&2; exit 1; }
work=$(mktemp -d /tmp/korvanta-first-start.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The program folder: the programs, the ephemeris libraries and every data
# folder, not the test programs.
mkdir -p "$work/program"
cp -a "$bin"/korvanta "$bin"/lib*.so "$work/program/" || fail "no program in $bin"
for d in "$bin"/*/; do cp -a "$d" "$work/program/"; done

export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export KORVANTA_REPORT_WINDOWS=1
unset QT_QPA_PLATFORM
[ -n "$supp" ] && export LSAN_OPTIONS="suppressions=$supp"

# One start under its own display; `shot` names a screenshot to take once the
# program says it has started; what follows are options of the display's
# server.
start() {
  local out=$1 shot=${2:-}
  shift 2
  local options=()
  for option in "$@"; do options+=(--server-option "$option"); done
  "$xvfb_run" "${options[@]}" bash -c '
    "$0" > "$1" 2> "$1.err" &
    pid=$!
    for i in $(seq 1 600); do
      grep -q "^started" "$1" 2>/dev/null && break
      kill -0 $pid 2>/dev/null || break
      sleep 0.1
    done
    if [ -n "$2" ] && grep -q "^started" "$1"; then import -window root "$2" 2>/dev/null; fi
    wait $pid' "$work/program/korvanta" "$out" "$shot"
}

mkdir -p "$shots"
export xvfb_run work
export -f start
timeout 180 bash -c 'start "$@"' start "$work/first.txt" "$shots/first_start.png" \
  || { cat "$work/first.txt.err" >&2; fail "the first start did not end well"; }
# The second start's display ends with its last client, as a virtual
# server run with -terminate does: the program's check for a display must
# hold its connection until Qt has its own.
timeout 180 bash -c 'start "$@"' start "$work/second.txt" "" -terminate \
  || { cat "$work/second.txt.err" >&2; fail "the second start did not end well"; }

for run in first second; do
  echo "== $run start"
  cat "$work/$run.txt"
  grep -q '^started$' "$work/$run.txt" || fail "$run start: the program never came up"
  windows=$(grep '^window: ' "$work/$run.txt")
  [ "$windows" = "window: shell::MDIFPCadre | Korvanta | maximized" ] \
    || fail "$run start: top-level windows other than the maximized main frame: $windows"
done
# The first start: only "File creation" notices; the second: no dialog.
others=$(grep '^dialog: ' "$work/first.txt" | grep -v '^dialog: QMessageBox | File creation | ')
[ -z "$others" ] || fail "first start showed: $others"
grep -q '^dialog: ' "$work/first.txt" || fail "the first start announced no new options file"
! grep -q '^dialog: ' "$work/second.txt" || fail "the second start showed a dialog"

data="$HOME/.local/share/korvanta"
for f in private/optionsk244.kvt private/menu_tcl_tkk244.ini horoscopes/save.txt; do
  [ -e "$data/$f" ] || fail "no $data/$f after the first start"
done
[ ! -e "$work/program/private" ] || fail "the program wrote a private folder beside itself"
echo "first start and second start as expected"
