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
# At every start the program looks for its seven own files in data\ASSETS and, when one is
# missing, hands over to the updater to finish an update. This build stages only some of them
# (README.md says which and why), so while any is missing the check is skipped.
extra=()
for f in SDL3.dll icons.pak gamecontrollerdb.txt fighter14_PL0EPAK.BIN kstr_sounds.bin fonts.pak sounds.pak; do
    if [ ! -e "$build/bin/data/ASSETS/$f" ]; then extra=(--no-finish); break; fi
done
wine "$build/bin/VEXA+.exe" "$@" "${extra[@]}"
