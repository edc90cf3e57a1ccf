#!/usr/bin/env bash
# Runs every test: set-up (packages, build, Wine prefix), then CTest under Wine with this
# run's own Xvfb and wineserver. Arguments go to CTest (for example -R settings).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEXA_BUILD:-$root/build}
"$root/scripts/setup.sh"
. "$root/scripts/session.sh"
vexa_start_xvfb
vexa_start_wine
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)" "$@"
