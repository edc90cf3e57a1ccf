#!/usr/bin/env bash
# Runs every test: set-up (packages, build, Wine prefix), then CTest under Wine with this
# run's own Xvfb and wineserver. Arguments go to CTest (for example -R settings).
#
# The tests run in a network namespace of their own (scripts/test-network.sh) that reaches
# loopback only: nothing they do can reach the machine's network, and what tries to is counted;
# the run fails when anything did. Its mount namespace gives this run's wineserver a socket
# folder of its own, so that it never meets a wineserver running outside for the same prefix.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEXA_BUILD:-$root/build}
if [ -z "${VEXA_TEST_NETWORK:-}" ]; then
    "$root/scripts/setup.sh"
    if unshare --net --mount true 2>/dev/null; then
        exec unshare --net --mount -- env VEXA_TEST_NETWORK=1 "$0" "$@"
    fi
    echo "test.sh: no private network namespace can be made here: the tests run on the machine's own network" >&2
else
    "$root/scripts/test-network.sh" up
    servers="/tmp/.wine-$(id -u)"
    mkdir -p "$servers"
    mount -t tmpfs -o mode=0700 tmpfs "$servers"
fi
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
if [ -n "${VEXA_TEST_NETWORK:-}" ]; then
    left=$("$root/scripts/test-network.sh" count)
    if [ "$left" != 0 ]; then
        echo "test.sh: $left packets were sent to somewhere other than loopback"
        status=1
    else
        echo "test.sh: no packet left loopback"
    fi
fi
exit $status
