#!/usr/bin/env bash
# The main job: the host application with the module's libraries loaded, running the example session, then
# connecting to a fresh PDM installation made as an administrator makes one, seeing the PDM state of the
# session's documents, and disconnecting again.
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")/.." && pwd)
"$build/bin/korva" --list-registrations
"$build/bin/korva" run --journal "$here/examples/demo.lua"

pdm=$(mktemp -d "${TMPDIR:-/tmp}/korva-pdm-XXXXXX")
trap 'rm -rf "$pdm"' EXIT
password=secret
"$build/bin/vantorel-admin" init "$pdm/installation" --password "$password"
mkdir -p "$pdm/work"
export VANTOREL_INSTALL="$pdm/installation" VANTOREL_DB_PASSWORD="$password"
# The product's files first; its plate is then in the PDM, checked in, as an earlier user left it.
"$build/bin/korva" run "$here/examples/connect.lua" "$pdm/work" "$password" --build-only
"$build/bin/vantorel-admin" document add "$pdm/installation" "$pdm/work/Plate.KORPart" --check-in
"$build/bin/korva" run "$here/examples/connect.lua" "$pdm/work" "$password"
