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
# At every start the program looks for its seven own files in data\ASSETS (the list it is built
# with, setup/port_files.txt) and, when one is missing, hands over to the updater to finish an
# update. This build stages only some of them (README.md says which and why), so while any is
# missing the check is skipped.
extra=()
while read -r f; do
    case "$f" in '' | '#'*) continue ;; esac
    if [ ! -e "$build/bin/data/ASSETS/$f" ]; then extra=(--no-finish); break; fi
done <"$root/setup/port_files.txt"
wine "$build/bin/VEXA+.exe" "$@" "${extra[@]}"
