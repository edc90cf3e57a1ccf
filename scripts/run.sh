#!/usr/bin/env bash
# Starts VEXA+.exe under Wine (set-up first). Arguments go to the program, for example the
# game folder. Uses the desktop's display when there is one, else an Xvfb of its own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEXA_BUILD:-$root/build}
"$root/scripts/setup.sh"
. "$root/scripts/session.sh"
[ -n "${DISPLAY:-}" ] || vexa_start_xvfb
vexa_start_wine
cd "$build/bin"
wine "$build/bin/VEXA+.exe" "$@"
