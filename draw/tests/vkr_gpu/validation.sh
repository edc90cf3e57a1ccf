#!/bin/sh
# Runs the renderer's device tests under the host's validation layer, each in a process of its
# own as CTest runs them: they must pass, the layer must report no error, and every run must
# show the loader's own lines that it put the layer into the instance and the device (the
# loader's layer log), so that a layer that is missing or not loaded fails instead of passing
# with no errors found.
run=$1
program=$2
out=$(mktemp)
one=$(mktemp)
status=0
unloaded=""
for test in $("$run" "$program" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}' | tr -d '\r'); do
    VK_LOADER_LAYERS_ENABLE='*validation' VK_LOADER_DEBUG=layer "$run" "$program" --gtest_filter="$test" >"$one" 2>&1 || status=1
    if ! grep -q 'Insert instance layer "VK_LAYER_KHRONOS_validation"' "$one" ||
        ! grep -q 'Inserted device layer "VK_LAYER_KHRONOS_validation"' "$one"; then
        unloaded="$unloaded $test"
    fi
    cat "$one" >>"$out"
done
errors=$(grep -c -i 'validation error' "$out")
grep -E '^\[ *(OK|FAILED) *\]' "$out"
if [ "$status" -ne 0 ] || [ "$errors" -ne 0 ] || [ -n "$unloaded" ]; then
    grep -i -A3 'validation error' "$out" | head -60
    [ -z "$unloaded" ] || echo "validation: the layer was not loaded for:$unloaded"
    echo "validation: tests failing: $status; validation errors: $errors"
    rm -f "$out" "$one"
    exit 1
fi
rm -f "$out" "$one"
echo "validation: no errors, the layer loaded in every run"
