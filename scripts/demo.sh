#!/usr/bin/env bash
# The main job: the host application with the module's libraries loaded.
set -euo pipefail
build=${1:-build/release}
"$build/bin/korva" --list-registrations
