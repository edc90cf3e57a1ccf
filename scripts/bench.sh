#!/usr/bin/env bash
# Builds and runs the benchmark programs; each prints its own figures.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEXA_BUILD:-$root/build}
"$root/scripts/setup.sh"
. "$root/scripts/session.sh"
vexa_start_xvfb
vexa_start_wine
vexa_hold_desktop
for b in "$build"/bench/*.exe; do
    [ -e "$b" ] || continue
    [ -z "${1:-}" ] || [[ "$(basename "$b")" == *"$1"* ]] || continue
    echo "== $(basename "$b")"
    (cd "$(mktemp -d)" && wine "$b")
done
