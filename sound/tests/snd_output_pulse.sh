#!/usr/bin/env bash
# End to end through the real output path: a PulseAudio null sink of this test's own (private
# runtime and home folders), its monitor recorded with parec while the probe plays a sequence
# through WASAPI, winepulse and the sink; then the recording is checked for the tones' pitch,
# lengths and spacing, and the probe's log for the output line. Arguments: wine-run, probe.
set -uo pipefail
wine_run=$1
probe=$2
dir=$(mktemp -d)
pa_pid=""
rec_pid=""
finish() {
    [ -n "$rec_pid" ] && { kill "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; }
    [ -n "$pa_pid" ] && { kill "$pa_pid" 2>/dev/null; wait "$pa_pid" 2>/dev/null; }
    [ -n "${KEEP:-}" ] && echo "kept $dir" || rm -rf "$dir"
}
trap finish EXIT
fail() { echo "pulse test: $*" >&2; [ -f "$dir/pulse.log" ] && tail -20 "$dir/pulse.log" >&2; exit 1; }

export XDG_RUNTIME_DIR=$dir/run HOME=$dir/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
socket=$dir/pulse.socket
export PULSE_SERVER=unix:$socket
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-module-loading=no \
    --load="module-null-sink sink_name=vexa_null rate=44100 channels=2 format=s16le" \
    --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
    >"$dir/pulse.log" 2>&1 </dev/null &
pa_pid=$!
for _ in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
pactl info >/dev/null 2>&1 || fail "PulseAudio did not answer"
pactl set-default-sink vexa_null || fail "no null sink"

parec -d vexa_null.monitor --format=s16le --rate=44100 --channels=2 --raw --latency-msec=20 \
    >"$dir/recorded.raw" 2>/dev/null &
rec_pid=$!
# The recording's first moments are not delivered: give it time to run before anything plays.
sleep 1.5

cd "$dir" || fail "no folder"
"$wine_run" "$probe" tone port.log >"$dir/probe.txt" 2>&1
played=$?
cat "$dir/probe.txt"
[ $played -eq 0 ] || fail "the probe did not play"
sleep 0.5
kill "$rec_pid" 2>/dev/null
wait "$rec_pid" 2>/dev/null
rec_pid=""

grep -q "sound: WASAPI output, [0-9]* frames of buffer (" port.log || fail "no output line in the log"
"$wine_run" "$probe" analyze recorded.raw || fail "the recording is not what was played"
