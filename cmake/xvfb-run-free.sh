#!/usr/bin/env bash
# xvfb-run-free.sh [--server-option OPTION]... COMMAND [ARG...]
# Runs a command under a virtual X server of its own (1280x1024, 24 bits) and
# stops the server afterwards, with the command's exit code. The server picks
# a free display number itself (-displayfd), so that tests started in
# parallel never race for one, as `xvfb-run -a` can. It does not reset when
# its last client leaves (-noreset): a server starting beside it, looking for
# a free number, may remove its socket's name, and a server that then resets
# remakes its listening sockets and drops a connection under way. Each
# --server-option is passed on to the server after those (a later option
# overrides an earlier one: -terminate ends the server with its last client).
set -uo pipefail

extra=()
while [ "${1:-}" = "--server-option" ]; do
  extra+=("$2")
  shift 2
done

fifo=$(mktemp -u "${TMPDIR:-/tmp}/korvanta-xvfb.XXXXXX")
mkfifo "$fifo" || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset "${extra[@]}" 3>"$fifo" >/dev/null 2>&1 &
server=$!
display=""
read -r -t 60 display < "$fifo"
rm -f "$fifo"
if [ -z "$display" ]; then
  echo "xvfb-run-free.sh: the virtual X server did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
