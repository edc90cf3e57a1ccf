#!/usr/bin/env bash
# Builds and runs the benchmark programs; each prints its own figures. Every benchmark runs,
# whatever the ones before it did: one that failed (a non-zero exit code, a crash) is named
# with its exit code at the end, and the script then exits 1.
#
#   scripts/bench.sh [name]          the benchmarks whose file name holds name (all without it)
#   scripts/bench.sh --smoke [name]  each for a few frames or rounds only (VEXA_BENCH_SMOKE=1):
#                                    every one starts, runs its code and ends; its figures mean
#                                    nothing
#   VEXA_BENCH_IN_SESSION=1          no build and no Xvfb or wineserver of its own: the caller's
#                                    (the test run's, when CTest runs the smoke mode)
# Each benchmark runs in a fresh folder of its own, removed after it.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEXA_BUILD:-$root/build}
if [ "${1:-}" = --smoke ]; then
    export VEXA_BENCH_SMOKE=1
    shift
fi
name=${1:-}
if [ -n "${VEXA_BENCH_IN_SESSION:-}" ]; then
    . "$root/scripts/wine-env.sh" "$build"
else
    set -e
    "$root/scripts/setup.sh"
    . "$root/scripts/session.sh"
    vexa_start_xvfb
    vexa_start_wine
    vexa_hold_desktop
    set +e
fi
ran=0
failed=()
for b in "$build"/bench/*.exe; do
    [ -e "$b" ] || continue
    [ -z "$name" ] || [[ "$(basename "$b")" == *"$name"* ]] || continue
    echo "== $(basename "$b")"
    folder=$(mktemp -d)
    (cd "$folder" && wine "$b")
    status=$?
    rm -rf "$folder"
    ran=$((ran + 1))
    if [ "$status" -ne 0 ]; then
        echo "== $(basename "$b") failed: exit code $status"
        failed+=("$(basename "$b") (exit code $status)")
    fi
done
if [ "$ran" -eq 0 ]; then
    echo "bench: no benchmark program${name:+ named like $name} in $build/bench"
    exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "bench: ${#failed[@]} of $ran benchmarks failed:"
    printf '    %s\n' "${failed[@]}"
    exit 1
fi
echo "bench: all $ran benchmarks ended with 0"
