#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests: "start DIR [PWFILE]" creates and starts it with its
# socket in DIR (no TCP listener) and prints the environment the tests read; with PWFILE (a file
# holding the password of the user "postgres") the cluster asks for passwords (scram-sha-256),
# otherwise it trusts its local connections. On a DIR that holds a stopped cluster already, start
# starts that one; on a DIR whose cluster is already running, start says so and prints the same
# environment. "stop DIR" stops it.
set -euo pipefail
cmd="$1"; dir="$2"; pwfile="${3:-}"
bindir="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
case "$cmd" in
  start)
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    # A cluster made before (and stopped) is started as it is, with the access it was made with.
    if [ ! -f "$dir/data/PG_VERSION" ]; then
      auth=(--auth=trust)
      if [ -n "$pwfile" ]; then
        # A copy the cluster's owner can read, gone once the cluster is made.
        install -m 600 "$pwfile" "$dir/pwfile"
        [ "$(id -u)" -eq 0 ] && chown postgres "$dir/pwfile"
        auth=(--auth=scram-sha-256 "--pwfile=$dir/pwfile")
      fi
      as_pg "$bindir/initdb" -D "$dir/data" -U postgres "${auth[@]}" -E UTF8 --locale=C.UTF-8 >/dev/null
      rm -f "$dir/pwfile"
    fi
    # pg_ctl status: 0 running, 3 stopped; anything else is left to start to report.
    if as_pg "$bindir/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
      echo "Il cluster in $dir è già avviato." >&2
    else
      as_pg "$bindir/pg_ctl" -D "$dir/data" -l "$dir/log" -w \
        -o "-k $dir -c listen_addresses='' -c max_connections=200 -c fsync=off" start >/dev/null
    fi
    echo "export ZOV_PG_HOST=$dir ZOV_PG_PORT=5432 ZOV_PG_USER=postgres"
    ;;
  stop)
    as_pg "$bindir/pg_ctl" -D "$dir/data" -m fast stop >/dev/null || true
    ;;
esac
