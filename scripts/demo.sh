#!/usr/bin/env bash
# The main job, told as a story in four parts: the host application (korva) with the module's libraries
# loaded, first without the PDM (a product built and reopened), then on fresh PDM installations made as an
# administrator makes one: connecting and disconnecting, saving a new product into the PDM twice, and a
# product's whole life (saved, checked in, released, given a new release, checked in, checked out, changed,
# saved and checked in again). Each step says what the user did, what the user saw and what changed in the
# session, the work folder, the PDM and its vault. What the module's libraries registered in the host's
# dictionary is printed by `korva --list-registrations`, not here.
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")/.." && pwd)
korva="$build/bin/korva"
admin="$build/bin/vantorel-admin"
# Every file of the job goes under one temporary folder, removed when the job ends.
root=$(mktemp -d "${TMPDIR:-/tmp}/korva-job-XXXXXX")
trap 'rm -rf "$root"' EXIT
part() { printf '\n== %s ==\n' "$*"; }
echo "The job works in $root (removed at its end)."
echo "(What the module's libraries registered in the host: $korva --list-registrations)"

part "1. A product built on disk and reopened, without the PDM (examples/demo.lua)"
mkdir -p "$root/demo"
"$korva" run "$here/examples/demo.lua" "$root/demo"

part "2. Connecting to the PDM and disconnecting again (examples/connect.lua)"
pdm="$root/pdm"
mkdir -p "$pdm"
password=secret
echo "An administrator makes a fresh PDM installation:"
echo "$password" | "$admin" init "$pdm/installation"
mkdir -p "$pdm/work"
# No database secret: the administrator's password is his login's alone.
export VANTOREL_INSTALL="$pdm/installation"
echo "A designer builds a hinge of two parts on disk:"
"$korva" run "$here/examples/connect.lua" "$pdm/work" "$password" --build-only
echo "An earlier user of the PDM left its plate there, checked in:"
"$admin" document add "$pdm/installation" "$pdm/work/Plate.KORPart" --check-in
echo "The designer opens the hinge, connects (the PDM asks for the login), sees the plate's PDM state on its"
echo "node, and disconnects:"
"$korva" run "$here/examples/connect.lua" "$pdm/work" "$password"

part "3. Saving a new product into the PDM, twice (examples/save.lua)"
save="$root/save"
mkdir -p "$save"
echo "An administrator makes another fresh PDM installation:"
echo "$password" | "$admin" init "$save/installation"
export VANTOREL_INSTALL="$save/installation"
# What the PDM holds, read after each step, for the story of what changed there.
export KORVA_PDM_SHOW="'$admin' show '$save/installation'"
echo "A designer builds a bracket of two parts and its drawing in the PDM's work folder, opens the drawing,"
echo "connects and saves it into the PDM:"
"$korva" run "$here/examples/save.lua"
echo "The designer opens the same, unchanged, documents again and saves them again:"
"$korva" run "$here/examples/save.lua"

part "4. A product's whole life in the PDM (examples/lifecycle.lua)"
life="$root/lifecycle"
mkdir -p "$life"
echo "An administrator makes a third fresh PDM installation:"
echo "$password" | "$admin" init "$life/installation"
export VANTOREL_INSTALL="$life/installation"
export KORVA_PDM_SHOW="'$admin' show '$life/installation'"
echo "A designer builds the bracket again, opens its drawing, connects, and takes it through its life:"
"$korva" run "$here/examples/lifecycle.lua"
