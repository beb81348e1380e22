#!/usr/bin/env bash
# Runs a command beside a throw-away PostgreSQL cluster, so that the database,
# import and statistics tests also run against a real server:
#
#     tools/with_postgres.sh ctest --test-dir build
#
# The cluster lives in a temporary folder, listens on a Unix socket in that
# folder only (no TCP port, no system service) and runs as an unprivileged user
# (initdb refuses root; as root the cluster runs as `postgres`, else `nobody`).
# The role `admin` (the program's default user) reaches it without a password
# through the socket, whose folder only the cluster's owner and root can enter;
# every other role must give its password. The command sees:
#
#   FRAGORA_TEST_PG_SOCKET   the socket's folder (psqlODBC's Servername)
#   FRAGORA_TEST_PG_DRIVER   the psqlODBC ANSI driver library
#   ODBCINI, ODBCSYSINI      a private configuration with the data source
#                            FragoraPostgres (database `fragora`) for tools
#
# Cluster and folder are removed at the end, also when the command fails or is
# interrupted. Without the server or driver packages the command runs without
# the cluster and the PostgreSQL half of the tests reports itself skipped;
# FRAGORA_REQUIRE_POSTGRES=1 (CI, the README's test command) makes that an error.
set -euo pipefail

if (($# == 0)); then
    echo "usage: $0 command [arguments...]" >&2
    exit 2
fi
if [[ "$1" == --help || "$1" == -h ]]; then
    echo "usage: $0 command [arguments...]"
    exit 0
fi
if [[ "$1" == -* ]]; then
    echo "usage: $0 command [arguments...]" >&2
    exit 2
fi

skip_or_fail() {
    if [[ "${FRAGORA_REQUIRE_POSTGRES:-0}" == 1 ]]; then
        echo "with_postgres: $1; the PostgreSQL tests cannot run." >&2
        exit 1
    fi
    {
        echo "###################################################################"
        echo "#  PostgreSQL tests SKIPPED: $1"
        echo "#  Install postgresql and odbc-postgresql to run them."
        echo "###################################################################"
    } >&2
    unset FRAGORA_TEST_PG_SOCKET FRAGORA_TEST_PG_DRIVER
    exec "$@"
}

bindir=""
for candidate in /usr/lib/postgresql/*/bin; do
    [[ -x "$candidate/initdb" && -x "$candidate/pg_ctl" ]] && bindir="$candidate"
done
driver=""
for candidate in /usr/lib/*/odbc/psqlodbca.so /usr/lib/odbc/psqlodbca.so \
                 /usr/local/lib/psqlodbca.so; do
    [[ -f "$candidate" ]] && driver="$candidate" && break
done
[[ -n "$bindir" ]] || skip_or_fail "no PostgreSQL server found (package postgresql)"
[[ -n "$driver" ]] || skip_or_fail "no psqlODBC driver found (package odbc-postgresql)"

run_as_owner=()
owner="$(id -un)"
if ((EUID == 0)); then
    owner=postgres
    id -u "$owner" > /dev/null 2>&1 || owner=nobody
    run_as_owner=(runuser -u "$owner" --)
fi

folder="$(mktemp -d "${TMPDIR:-/tmp}/fragora-pg.XXXXXX")"
data="$folder/data"
socket="$folder/socket"
started=0

cleanup() {
    local status=$?
    if ((started)); then
        "${run_as_owner[@]}" "$bindir/pg_ctl" -D "$data" -m immediate -w stop > /dev/null 2>&1 || true
    fi
    rm -rf "$folder"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$socket" "$folder/odbc"
chmod 700 "$folder"
((EUID == 0)) && chown -R "$owner" "$folder"

# SQL_ASCII and the C locale: the server stores and returns a nickname's bytes
# as they are, whatever the client's encoding, and sorts by byte as SQLite does.
"${run_as_owner[@]}" "$bindir/initdb" -D "$data" -U admin --auth=trust --encoding=SQL_ASCII \
    --locale=C --no-sync > "$folder/initdb.log" 2>&1 ||
    { cat "$folder/initdb.log" >&2; exit 1; }
cat > "$data/pg_hba.conf" << 'EOF'
local all admin trust
local all all scram-sha-256
EOF
# A throw-away cluster needs no durability; fsync off keeps the many small
# test databases quick to make and drop.
cat >> "$data/postgresql.conf" << EOF
listen_addresses = ''
unix_socket_directories = '$socket'
unix_socket_permissions = 0700
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 60
EOF
((EUID == 0)) && chown "$owner" "$data/pg_hba.conf" "$data/postgresql.conf"

"${run_as_owner[@]}" "$bindir/pg_ctl" -D "$data" -l "$folder/server.log" -w -t 60 start > /dev/null ||
    { cat "$folder/server.log" >&2; exit 1; }
started=1
"$bindir/psql" -h "$socket" -U admin -d postgres -q -v ON_ERROR_STOP=1 \
    -c "CREATE DATABASE fragora" > /dev/null

cat > "$folder/odbc/odbcinst.ini" << EOF
[PostgreSQL ANSI]
Description=PostgreSQL ODBC driver (ANSI)
Driver=$driver
EOF
cat > "$folder/odbc/odbc.ini" << EOF
[FragoraPostgres]
Driver=PostgreSQL ANSI
Servername=$socket
Database=fragora
EOF

export FRAGORA_TEST_PG_SOCKET="$socket" FRAGORA_TEST_PG_DRIVER="$driver"
export ODBCSYSINI="$folder/odbc" ODBCINI="$folder/odbc/odbc.ini"
echo "with_postgres: PostgreSQL $("$bindir/postgres" --version | awk '{print $3}') on $socket" >&2

# Not exec: the trap must stop the cluster when the command ends.
status=0
"$@" || status=$?
exit "$status"
