#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the database tests.
#   pgcluster.sh start DIR [ADDRESS [PORT]]
#                            initdb in a new temporary folder, start it on a free
#                            port of 127.0.0.1 (or of ADDRESS, another loopback
#                            address; on PORT when given) with a password, write
#                            DIR/connection
#   pgcluster.sh stop DIR    stop the cluster and remove its folder
# When the tests run as root, the cluster runs as the unprivileged user nobody.
# Without a server the tests are skipped, except under CI (CI set), where
# that is a failure.
set -u
# The server's words are those of its lc_messages (C.UTF-8: English) or of a
# session's: a LANGUAGE of the caller's environment would take gettext's
# choice over from both.
unset LANGUAGE
cmd=${1:-}
dir=${2:-}
address=${3:-127.0.0.1}
wanted_port=${4:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR [ADDRESS [PORT]]" >&2; exit 2; }
case "$address" in
  127.*) ;;
  *) echo "pgcluster: $address is no loopback address" >&2; exit 2 ;;
esac
mkdir -p "$dir"
info="$dir/connection"

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    # runuser, an administrator's tool, lies in /usr/sbin, whatever root's PATH.
    PATH="$PATH:/usr/sbin:/sbin" runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

stop_cluster() {
  [ -f "$info" ] || return 0
  local root
  root=$(sed -n 's/^root=//p' "$info")
  local bin
  bin=$(sed -n 's/^bin=//p' "$info")
  if [ -n "$root" ] && [ -d "$root/data" ]; then
    as_owner "$bin/pg_ctl" -D "$root/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  case "$root" in
    /tmp/korvanta-pg.*) rm -rf "$root" ;;
  esac
  rm -f "$info"
}

unavailable() {
  echo "pgcluster: $1" >&2
  if [ -n "${CI:-}" ]; then exit 1; fi
  printf 'unavailable=%s\n' "$1" > "$info"
  exit 0
}

case "$cmd" in
  stop)
    stop_cluster
    exit 0
    ;;
  start)
    stop_cluster
    bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    [ -n "$bin" ] && [ -x "$bin/initdb" ] || unavailable "no PostgreSQL server installed"
    root=$(mktemp -d /tmp/korvanta-pg.XXXXXX) || unavailable "no temporary folder"
    chmod 700 "$root"
    if [ "$(id -u)" -eq 0 ]; then chown nobody "$root"; fi
    password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    printf '%s\n' "$password" > "$root/pw"
    if [ "$(id -u)" -eq 0 ]; then chown nobody "$root/pw"; fi
    chmod 600 "$root/pw"
    if ! as_owner "$bin/initdb" -D "$root/data" -U korvanta --pwfile="$root/pw" -A scram-sha-256 \
         -E UTF8 --locale=C.UTF-8 >"$root/initdb.log" 2>&1; then
      cat "$root/initdb.log" >&2
      rm -rf "$root"
      unavailable "initdb failed"
    fi
    rm -f "$root/pw"
    started=0
    for attempt in 1 2 3 4 5 6 7 8; do
      port=${wanted_port:-$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))}
      if (exec 3<>"/dev/tcp/$address/$port") 2>/dev/null; then
        [ -n "$wanted_port" ] && break
        continue
      fi
      if as_owner "$bin/pg_ctl" -D "$root/data" -l "$root/server.log" -w -t 60 \
           -o "-p $port -c listen_addresses=$address -c unix_socket_directories=$root -c fsync=off -c max_connections=60" \
           start >/dev/null 2>&1; then
        started=1
        break
      fi
      [ -n "$wanted_port" ] && break
    done
    if [ "$started" -ne 1 ]; then
      tail -n 20 "$root/server.log" >&2 2>/dev/null
      rm -rf "$root"
      unavailable "the server did not start"
    fi
    umask 077
    printf 'root=%s\nbin=%s\nhost=%s\nport=%s\nuser=korvanta\npassword=%s\n' \
      "$root" "$bin" "$address" "$port" "$password" > "$info"
    echo "pgcluster: started on $address:$port"
    exit 0
    ;;
  *)
    echo "usage: $0 start|stop DIR [ADDRESS [PORT]]" >&2
    exit 2
    ;;
esac
