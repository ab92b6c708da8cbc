#!/usr/bin/env bash
# The main job: the host application with the module's libraries loaded, running the example session, then
# connecting to a fresh PDM installation made as an administrator makes one and disconnecting again.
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
VANTOREL_INSTALL="$pdm/installation" VANTOREL_DB_PASSWORD="$password" "$build/bin/korva" run "$here/examples/connect.lua" "$pdm/work" "$password"
