#!/usr/bin/env bash
# Rewrites the fighter module tests' committed state hashes
# (game/fighters/modules/tests/data/state_hashes.tsv) from this tree's build: every scenario of
# state_hash_tests.cpp run once, its marks written in place of the file's. The hashes are a
# tripwire, not a target: a commit that changes the file says which behaviour changed and why.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEXA_BUILD:-$root/build}
data="$root/game/fighters/modules/tests/data/state_hashes.tsv"
"$root/scripts/setup.sh"
. "$root/scripts/session.sh"
vexa_start_wine
written=$(mktemp)
(cd "$(mktemp -d)" && VEXA_STATE_HASHES_OUT="$written" \
    wine "$build/game/fighters/modules/tests/fighter_modules_tests.exe" --gtest_filter='StateHashesWriteChild.*')
[ -s "$written" ] || { echo "state-hashes: nothing was written" >&2; exit 1; }
mv "$written" "$data"
# The next build embeds the new file.
cmake --build "$build" --target fighter_modules_tests >/dev/null
echo "state-hashes: $(grep -vc '^#' "$data") marks written to ${data#"$root"/}"
git -C "$root" --no-pager diff --stat -- "$data" || true
