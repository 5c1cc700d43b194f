# Sourced by the tests that record to a line's PostgreSQL server. start_line_server <folder>
# makes one in <folder>/pg with initdb, as the README's "Setting up a line" does on a server
# (TLS left out: no certificate here): TCP on the loopback at a free port, the role `flasher`
# with the password `line-secret-7`, which gets in by its password only, and its database
# `zorvaflash`. It sets $pgdir, $port and $store (the address a bench records to) and exits 1
# when the server cannot be made. Then: pg_ctl, psql_admin <sql> (the administrator; $db names
# the database, postgres when unset), freeze_line_server (every process of the server stopped
# with SIGSTOP, their ids in $frozen), thaw_line_server and, for the test's exit,
# stop_line_server.
line_server_bin=/usr/lib/postgresql/15/bin
frozen=
as_server() { "$@"; }
pg_ctl() { as_server "$line_server_bin/pg_ctl" -D "$pgdir/data" -w -t 60 -l "$pgdir/log" "$@" >/dev/null; }
psql_admin() { as_server /usr/bin/psql -h "$pgdir" -p "$port" -U postgres -d "${db:-postgres}" -Atc "$1"; }

start_line_server() {
  local folder="$1"
  [ -x "$line_server_bin/initdb" ] || { echo "FAIL: the PostgreSQL server is not installed"; exit 1; }
  pgdir="$folder/pg"
  mkdir -p "$pgdir"
  # The server refuses to run as root: then it runs as nobody, in a folder nobody can enter.
  if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$folder" && chown nobody: "$pgdir"
    as_server() { runuser -u nobody -- "$@"; }
  fi
  as_server "$line_server_bin/initdb" -D "$pgdir/data" -U postgres -A trust >"$pgdir/initdb.log" 2>&1 ||
    { echo "FAIL: initdb: $(cat "$pgdir/initdb.log")"; exit 1; }
  port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  cat >>"$pgdir/data/postgresql.conf" <<EOF
unix_socket_directories = '$pgdir'
port = $port
fsync = off
listen_addresses = '127.0.0.1'
EOF
  # Only the administrator's socket and the README's line: a bench gets in with its password only.
  # ("all" databases where the README names one: a test may ask for a missing one.)
  printf '%s\n' 'local all postgres trust' \
    'host all flasher 127.0.0.1/32 scram-sha-256' >"$pgdir/data/pg_hba.conf"
  pg_ctl start || { echo "FAIL: the server did not start: $(cat "$pgdir/log")"; exit 1; }
  psql_admin "CREATE ROLE flasher LOGIN PASSWORD 'line-secret-7'" >/dev/null
  psql_admin "CREATE DATABASE zorvaflash OWNER flasher" >/dev/null
  pg_ctl reload
  store="postgresql://flasher@127.0.0.1:$port/zorvaflash?sslmode=disable"
}

# The server's processes stop answering, as a hung host's would; connections to it are still
# taken by the kernel, and nothing comes back on them.
freeze_line_server() {
  local postmaster
  postmaster="$(head -1 "$pgdir/data/postmaster.pid")"
  frozen="$postmaster $(pgrep -P "$postmaster" | xargs)"
  # shellcheck disable=SC2086 # a list of ids
  kill -STOP $frozen
}
thaw_line_server() {
  # shellcheck disable=SC2086 # a list of ids
  [ -n "$frozen" ] && kill -CONT $frozen 2>/dev/null
  frozen=
}
# Whatever state a failed test left it in: thawed, then stopped without waiting on its clients.
stop_line_server() {
  [ -n "${pgdir:-}" ] && [ -f "$pgdir/data/postmaster.pid" ] || return 0
  thaw_line_server
  pg_ctl stop -m immediate 2>/dev/null
}
