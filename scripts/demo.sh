#!/usr/bin/env bash
# The main job: the host application with the module's libraries loaded, running the example session, then
# connecting to a fresh PDM installation made as an administrator makes one, seeing the PDM state of the
# session's documents, and disconnecting again; last, saving a new product with its parts and its drawing
# into another fresh installation, twice, and showing what the PDM holds after each save; last, a product's
# whole life in a third fresh installation: saved, checked in, released, given a new release, checked in,
# checked out, changed, saved and checked in again, with the tree's state masks and what the PDM holds after
# each step.
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")/.." && pwd)
# Every file of the job goes under one temporary folder, removed when the job ends.
root=$(mktemp -d "${TMPDIR:-/tmp}/korva-job-XXXXXX")
trap 'rm -rf "$root"' EXIT
echo "The job works in $root (removed at its end)."
"$build/bin/korva" --list-registrations
mkdir -p "$root/demo"
"$build/bin/korva" run --journal "$here/examples/demo.lua" "$root/demo"

pdm="$root/pdm"
mkdir -p "$pdm"
password=secret
"$build/bin/vantorel-admin" init "$pdm/installation" --password "$password"
mkdir -p "$pdm/work"
export VANTOREL_INSTALL="$pdm/installation" VANTOREL_DB_PASSWORD="$password"
# The product's files first; its plate is then in the PDM, checked in, as an earlier user left it.
"$build/bin/korva" run "$here/examples/connect.lua" "$pdm/work" "$password" --build-only
"$build/bin/vantorel-admin" document add "$pdm/installation" "$pdm/work/Plate.KORPart" --check-in
"$build/bin/korva" run "$here/examples/connect.lua" "$pdm/work" "$password"

save="$root/save"
mkdir -p "$save"
"$build/bin/vantorel-admin" init "$save/installation" --password "$password"
export VANTOREL_INSTALL="$save/installation"
echo "Saving a new product with its parts and its drawing into the PDM:"
"$build/bin/korva" run "$here/examples/save.lua"
echo "What the PDM holds after the save:"
"$build/bin/vantorel-admin" show "$save/installation"
echo "Saving the unchanged documents again:"
"$build/bin/korva" run "$here/examples/save.lua"
echo "What the PDM holds after the second save:"
"$build/bin/vantorel-admin" show "$save/installation"

life="$root/lifecycle"
mkdir -p "$life"
"$build/bin/vantorel-admin" init "$life/installation" --password "$password"
export VANTOREL_INSTALL="$life/installation"
echo "A product's whole life in the PDM:"
# What the PDM holds of the documents after each step: their objects, revisions, states and vault files.
KORVA_PDM_SHOW="'$build/bin/vantorel-admin' show '$life/installation' | grep -e ' file ' -e ' link '" \
  "$build/bin/korva" run "$here/examples/lifecycle.lua"
