#!/bin/sh
# Runs the renderer's device tests under the host's validation layer, each in a process of its
# own as CTest runs them: they must pass and the layer must report no error.
run=$1
program=$2
out=$(mktemp)
status=0
for test in $("$run" "$program" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}' | tr -d '\r'); do
    VK_LOADER_LAYERS_ENABLE='*validation' "$run" "$program" --gtest_filter="$test" >>"$out" 2>&1 || status=1
done
errors=$(grep -c -i 'validation error' "$out")
grep -E '^\[ *(OK|FAILED) *\]' "$out"
if [ "$status" -ne 0 ] || [ "$errors" -ne 0 ]; then
    grep -i -A3 'validation error' "$out" | head -60
    echo "validation: tests failing: $status; validation errors: $errors"
    rm -f "$out"
    exit 1
fi
rm -f "$out"
echo "validation: no errors"
