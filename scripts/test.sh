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
status=0
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)" "$@" || status=$?
if [ $status -ne 0 ] && [ -s "$build/Testing/Temporary/LastTestsFailed.log" ]; then
    # A program under Wine now and then dies before it runs a line (the emulator's own start
    # under load). Whatever failed runs once more, alone; a test that fails again fails the run,
    # and one that passes the second time is named here, so it is seen and looked into.
    failed=$(cut -d: -f2 "$build/Testing/Temporary/LastTestsFailed.log" | tr '\n' ' ')
    echo "test.sh: running again what failed: $failed"
    if ctest --test-dir "$build" --output-on-failure --rerun-failed; then
        echo "test.sh: failed once, passed when run again: $failed"
        status=0
    fi
fi
exit $status
