#!/usr/bin/env bash
# Runs every test: set-up (packages, build, Wine prefix), then CTest under Wine with this
# run's own Xvfb and wineserver. Arguments go to CTest (for example -R settings).
#
# The tests run in a network namespace of their own (scripts/test-network.sh) that reaches
# loopback only: nothing they do can reach the machine's network, and what tries to is counted;
# the run fails when anything did. Its mount namespace gives this run's wineserver a socket
# folder of its own, so that it never meets a wineserver running outside for the same prefix.
#
# The run's processes start with address-space randomisation off. This Wine maps each
# process's fixed Windows areas (the shared user data at 0x7ffe0000) only after the C
# library's heap has begun, and the kernel starts that heap anywhere up to 1 GB above Wine's
# loader at 0x7d000000: about one start in a few thousand found its heap there and ended at
# once ("failed to map the shared user data: c0000018", exit code 1, no output under
# WINEDEBUG=-all). Without randomisation the heap starts right above the loader. Every
# process of the run inherits it.
#
# A failed test fails the run. The one exception is a test program that died before its
# first test started (no "[ RUN      ]" line in its output: where randomisation cannot be
# turned off, Wine's start as above): such a test runs once more, alone, and decides the run
# by that second result. Every such rerun is named at the end with the first line of its
# output and written to build/Testing/reruns.txt (empty when nothing ran again).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -z "${VEXA_TEST_FIXED_LAYOUT:-}" ]; then
    if setarch "$(uname -m)" -R true 2>/dev/null; then
        exec setarch "$(uname -m)" -R env VEXA_TEST_FIXED_LAYOUT=1 "$0" "$@"
    fi
    echo "test.sh: address-space randomisation cannot be turned off here: a Wine program may now and then end at its start" >&2
fi
build=${VEXA_BUILD:-$root/build}
# The inner run is the one whose network namespace differs from the machine's (that of process
# 1, or where a sandbox hides it, the one this script started in), whatever the environment
# says: VEXA_TEST_NETWORK only marks the run that unshare started (that process's id and the
# namespace it left), so that one which found no private namespace stops instead of starting
# itself again. A caller who sets it changes nothing of the machine's network.
marker=${VEXA_TEST_NETWORK:-}
started_in=""
case "$marker" in
"$$ net:["*"]") started_in=${marker#* } ;;
esac
private_network=""
if "$root/scripts/test-network.sh" own "$started_in"; then
    private_network=1
elif [ -n "$started_in" ]; then
    echo "test.sh: unshare gave no network namespace of its own: stopping" >&2
    exit 1
else
    "$root/scripts/setup.sh"
    if unshare --net --mount true 2>/dev/null; then
        exec unshare --net --mount -- env VEXA_TEST_NETWORK="$$ $(readlink /proc/self/ns/net)" "$0" "$@"
    fi
    echo "test.sh: no private network namespace can be made here: the tests run on the machine's own network" >&2
fi
if [ -n "$private_network" ]; then
    "$root/scripts/test-network.sh" up "$started_in"
    # Wine finds its server's socket folder under /tmp/.wine-<uid> or, for this prefix, in a
    # folder whose name the prefix keeps in its "wineserver" file (Wine 8): both get an empty
    # folder of this run's own.
    servers=("/tmp/.wine-$(id -u)")
    prefix_servers="$build/wine/wineserver"
    if [ -s "$prefix_servers" ]; then
        name=$(head -c 64 "$prefix_servers")
        case "$name" in
        wine-[A-Za-z0-9]*) servers+=("${TMPDIR:-/tmp}/$name") ;;
        esac
    fi
    for folder in "${servers[@]}"; do
        mkdir -p -m 0700 "$folder"
        mount -t tmpfs -o mode=0700 tmpfs "$folder"
    done
fi

# Ends the run with its status, failing it when any packet left loopback. The figures that tests
# print for a reader of the run ("figures: " lines: frames compared, bytes imported and the like)
# are shown first, passed tests' among them (CTest shows only a failed test's output).
finish() {
    local status=$1
    local last="$build/Testing/Temporary/LastTest.log"
    if [ -f "$last" ] && grep -q '^figures: ' "$last"; then
        echo "test.sh: the figures the tests printed:"
        grep '^figures: ' "$last" | sed 's/^figures: /    /'
    fi
    if [ -n "$private_network" ]; then
        local left
        left=$("$root/scripts/test-network.sh" count)
        if [ "$left" != 0 ]; then
            echo "test.sh: $left packets were sent to somewhere other than loopback"
            status=1
        else
            echo "test.sh: no packet left loopback"
        fi
    fi
    exit "$status"
}
. "$root/scripts/session.sh"
vexa_start_xvfb
vexa_start_wine
vexa_hold_desktop
# Test programs leave folders in the prefix's temporary folder (a log still open when a test
# removes its folder keeps it); over many runs they pile up into thousands, and a folder picker
# that walks them slows to minutes. Leftovers older than an hour are cleared: no run still uses
# them.
find "$build"/wine/drive_c/users/*/Temp -mindepth 1 -maxdepth 1 -mmin +60 -exec rm -rf {} + 2>/dev/null || true
testing="$build/Testing"
reruns="$testing/reruns.txt"
mkdir -p "$testing"
: >"$reruns"
rm -f "$testing/Temporary/LastTestsFailed.log" "$testing/Temporary/LastTest.log"
status=0
# CTest lists each program's tests by running it first. A listing whose program died before it
# printed anything (Wine's start, as above) is made once more; a listing that fails again, or
# prints something, fails the run as the tests would.
listing="$testing/listing.txt"
if ! ctest --test-dir "$build" -N >"$listing" 2>&1; then
    # (the lines between each "Output:" and the next "Call Stack" are the program's output)
    if grep -q "Error running test executable" "$listing" &&
        ! awk '/^ *Output:/ {out = 1; next} /^Call Stack/ {out = 0} out && /[^ ]/ {found = 1} END {exit !found}' \
            "$listing"; then
        grep "Path:" "$listing" | sed 's/^ */listing died before main, made again: /' >>"$reruns"
        ctest --test-dir "$build" -N >"$listing" 2>&1 || { cat "$listing"; finish 1; }
    else
        cat "$listing"
        finish 1
    fi
fi
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)" "$@" || status=$?
failed_log="$testing/Temporary/LastTestsFailed.log"
if [ $status -eq 0 ] || [ ! -s "$failed_log" ]; then finish $status; fi

# Each test CTest ran, from its log: name, whether it is a GoogleTest case (its command
# names a --gtest_filter), whether its program reached main, whether a test started, and
# the first line of its output (Wine's own message when Wine could not start it).
starts=$(awk '
    function put() { if (name != "") printf "%s\t%d\t%d\t%d\t%s\n", name, gtest, main_seen, run_seen, first }
    /^[0-9]+\/[0-9]+ Testing: / { put(); name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name);
                                  gtest = 0; main_seen = 0; run_seen = 0; output = 0; first = ""; next }
    /^Command: / && / "--gtest_filter=/ { gtest = 1; next }
    /^Output:$/ { output = 1; getline; next } # the line of dashes under it
    /^<end of output>$/ { output = 0; next }
    output && first == "" { first = $0; gsub(/\t/, " ", first) }
    output && /^Running main\(\)/ { main_seen = 1 }
    output && /^\[ RUN      \] / { run_seen = 1 }
    END { put() }' "$testing/Temporary/LastTest.log")

again=()
real=()
while IFS=: read -r _ name; do
    [ -n "$name" ] || continue
    line=$(awk -F'\t' -v n="$name" '$1 == n { line = $0 } END { print line }' <<<"$starts") # its last run
    IFS=$'\t' read -r _ gtest main_seen run_seen first <<<"$line"
    if [ "${gtest:-0}" = 1 ] && [ "${run_seen:-1}" = 0 ]; then
        again+=("$name")
        if [ "$main_seen" = 1 ]; then
            echo "$name: its program reached main but no test started" >>"$reruns"
        else
            echo "$name: its program died before main (its output: ${first:-nothing})" >>"$reruns"
        fi
    else
        real+=("$name")
    fi
done <"$failed_log"

if [ ${#real[@]} -gt 0 ]; then
    echo "test.sh: ${#real[@]} tests ran and failed: ${real[*]}"
    status=1
fi
if [ ${#again[@]} -gt 0 ]; then
    echo "test.sh: ${#again[@]} test programs died before their first test started; running them once more:"
    printf '    %s\n' "${again[@]}"
    pattern=$(printf '%s\n' "${again[@]}" | sed 's/[^A-Za-z0-9_]/[&]/g' | paste -sd'|')
    if ctest --test-dir "$build" --output-on-failure --no-tests=error -R "^($pattern)\$"; then
        echo "test.sh: passed when run again (listed in $reruns):"
        grep -v '^(' "$reruns" | sed 's/^/    /'
        echo "(all passed when run again)" >>"$reruns"
        [ ${#real[@]} -gt 0 ] || status=0
    else
        echo "test.sh: failed again when run again: see above"
        echo "(failed again when run again)" >>"$reruns"
        status=1
    fi
fi
finish $status
