#!/usr/bin/env bash
# Rewrites the fighter module tests' committed state hashes
# (game/fighters/modules/tests/data/state_hashes.tsv) from this tree's build: every scenario of
# state_hash_tests.cpp run once (several at a time, each in a program of its own: the
# StateHashesWriteChild cases), their lines put together in the scenarios' order in place of the
# file's. The hashes are a tripwire, not a target: a commit that changes the file says which
# behaviour changed and why.
#
# VEXA_STATE_HASHES_JOBS sets how many scenarios run at once (4 when unset).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Address-space randomisation off, as scripts/test.sh runs the tests: with it on, now and then a
# Wine program ends at its start (test.sh tells why), and here one such start would spoil the file.
if [ -z "${VEXA_TEST_FIXED_LAYOUT:-}" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
    exec setarch "$(uname -m)" -R env VEXA_TEST_FIXED_LAYOUT=1 "$0" "$@"
fi
build=${VEXA_BUILD:-$root/build}
jobs=${VEXA_STATE_HASHES_JOBS:-4}
case "$jobs" in
'' | *[!0-9]* | 0) echo "state-hashes: VEXA_STATE_HASHES_JOBS must be a count of 1 or more" >&2; exit 1 ;;
esac
data="$root/game/fighters/modules/tests/data/state_hashes.tsv"
program="$build/game/fighters/modules/tests/fighter_modules_tests.exe"
"$root/scripts/setup.sh"
. "$root/scripts/session.sh"
vexa_start_wine
work=$(mktemp -d)
trap 'status=$?; rm -rf "$work"; (exit "$status"); vexa_session_end' EXIT
# The cases in the program's order, which is the scenarios' order.
(cd "$work" && wine "$program" --gtest_list_tests --gtest_filter='Each/StateHashesWriteChild.*') |
    tr -d '\r' | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' >"$work/cases"
[ -s "$work/cases" ] || { echo "state-hashes: the program lists no scenario" >&2; exit 1; }
mkdir "$work/lines"
run_case() {
    local dir
    dir=$(mktemp -d "$work/run.XXXXXX")
    (cd "$dir" && VEXA_STATE_HASHES_OUT="$work/lines" wine "$program" --gtest_filter="$1" >"$dir/output" 2>&1) || {
        echo "state-hashes: $1 failed:" >&2
        cat "$dir/output" >&2
        return 1
    }
}
export -f run_case
export work program
xargs -P "$jobs" -I{} bash -c 'run_case "$1"' _ {} <"$work/cases"
written="$work/state_hashes.tsv"
cat >"$written" <<'EOF'
# The fighter module tests' committed state hashes (state_hash_tests.cpp), written by
# scripts/state-hashes.sh: scenario, frame, hash of the game memory and the host part of the
# state, the digest that names the first differing field (whole at a scenario's first mark,
# after it "=" and its changes from the mark before), and the hashes of the frames since the
# mark before (six hex digits each; - for none). A commit that changes this file says which
# behaviour changed and why.
EOF
while read -r case; do
    scenario=${case##*/}
    [ -s "$work/lines/$scenario.tsv" ] || { echo "state-hashes: $scenario wrote nothing" >&2; exit 1; }
    cat "$work/lines/$scenario.tsv" >>"$written"
done <"$work/cases"
mv "$written" "$data"
# The next build embeds the new file.
cmake --build "$build" --target fighter_modules_tests >/dev/null
echo "state-hashes: $(grep -vc '^#' "$data") marks of $(wc -l <"$work/cases") scenarios written to ${data#"$root"/}"
git -C "$root" --no-pager diff --stat -- "$data" || true
