#!/bin/sh
# Runs the renderer's drawing and layer tests under the validation layer: they must pass and
# the layer must report no error.
run=$1
program=$2
out=$(mktemp)
VK_LOADER_LAYERS_ENABLE='*validation' "$run" "$program" --gtest_filter='VkrGpu.DrawsKnownFrame*:VkrLayers.*' >"$out" 2>&1
status=$?
errors=$(grep -c -i 'validation error' "$out")
if [ "$status" -ne 0 ] || [ "$errors" -ne 0 ]; then
    cat "$out"
    echo "validation: exit $status, $errors validation errors"
    rm -f "$out"
    exit 1
fi
grep -E '^\[ *(PASSED|FAILED) *\]' "$out"
rm -f "$out"
echo "validation: no errors"
