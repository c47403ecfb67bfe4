#!/usr/bin/env bash
# Engine-specific code lives in the two dialects (database/dialetti/): no other source file may
# hold an engine's SQL or catalog names, call an engine's own API, or ask which engine it runs on.
# Left out are the places that pick an engine rather than run on one: the tests and the benchmarks
# (each run on both engines) and the server login window (the user picks the engine of the server
# name). Prints every line that breaks the rule and fails when there is one.
# Use: dialetti-isolati.sh [source folder].
set -euo pipefail
radice="${1:-$(dirname "$0")/..}"
parole='IsPostgreSQL|mdPostgreSQL|mdSQLite|TMotoreDB|Motore\(\)|\bpg_[a-z]|sqlite3|sqlite_|\bpragma\b|PRAGMA'
parole+='|citext|nocase|QPSQL|QSQLITE|\browid\b|\bctid\b|libpq|\bPQ[a-z]+\('
trovate=$(cd "$radice" &&
    grep -rnE "$parole" --include='*.cpp' --include='*.h' --exclude-dir=dialetti --exclude-dir=tests \
        --exclude-dir=bench --exclude-dir='build*' --exclude-dir=.git --exclude=LibLoginSQLForm.cpp . |
    grep -vE '^[^:]+:[0-9]+:[[:space:]]*#[[:space:]]*pragma ' || true)
if [ -n "$trovate" ]; then
    echo "Codice di un motore fuori dai dialetti (database/dialetti/):"
    echo "$trovate"
    exit 1
fi
echo "Nessun codice di un motore fuori dai dialetti."
