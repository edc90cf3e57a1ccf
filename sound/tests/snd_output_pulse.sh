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
# The recording's first moments are not delivered: nothing plays until it has delivered a fifth
# of a second of the sink's silence.
recorded() { stat -c %s "$dir/recorded.raw" 2>/dev/null || echo 0; }
for _ in $(seq 1 200); do
    [ "$(recorded)" -ge 35280 ] && break
    sleep 0.1
done
[ "$(recorded)" -ge 35280 ] || fail "the recorder delivered nothing"

cd "$dir" || fail "no folder"
# The probe's stream asks the server to hold a fifth of a second of what it was given: on a
# machine busy on every processor, Wine's pulse thread, left without its turn for tens of
# milliseconds, had the sink play silence within a tone or skip a piece of it while the probe's
# own buffer never ran dry (the server held only what the device's 40 ms let it). The device's
# buffer follows (60 ms); what is heard and checked is the same.
PULSE_LATENCY_MSEC=200 "$wine_run" "$probe" tone port.log >"$dir/probe.txt" 2>&1
played=$?
cat "$dir/probe.txt"
[ $played -eq 0 ] || fail "the probe did not play"
sleep 0.5
kill "$rec_pid" 2>/dev/null
wait "$rec_pid" 2>/dev/null
rec_pid=""

grep -q "sound: WASAPI output, [0-9]* frames of buffer (" port.log || fail "no output line in the log"
"$wine_run" "$probe" analyze recorded.raw || fail "the recording is not what was played"
