#!/usr/bin/env bash
# The main job: the host application with the module's libraries loaded, running the example session.
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")/.." && pwd)
"$build/bin/korva" --list-registrations
"$build/bin/korva" run --journal "$here/examples/demo.lua"
