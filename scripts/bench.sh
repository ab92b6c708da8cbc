#!/usr/bin/env bash
# Runs every benchmark that the release build made.
set -euo pipefail
build=${1:-build/release}
shopt -s nullglob
for b in "$build"/bin/bench_*; do "$b"; done
