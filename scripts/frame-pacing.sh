#!/usr/bin/env bash
# The program's frame pacing with each sound output, side by side: VEXA+.exe started as a new
# player starts it (see player.sh) under an Xvfb and a Wine prefix of its own, run for a while
# and closed with Alt+F4; its end-of-run statistics line ("window: N frames; time between
# frames: mean ..., deviation ...") and how late the starts of its late frames woke are read
# from its log, the processors' time it took from /proc. Each output is run R times in turn
# (ALSA's null device, a PulseAudio null sink, no device at all).
#
#   scripts/frame-pacing.sh [R]          R runs of each output (default 3)
#   VEXA_PACING_SECONDS   how long each run lasts before Alt+F4 (default 10)
#   VEXA_PACING_CPUS      a taskset list the program runs on (e.g. 0-1: two processors)
#   VEXA_PACING_OUTPUTS   the outputs to run, in order (default "alsa-null pulse none")
#   VEXA_PACING_RECORD=1  the null sink's monitor is recorded (parec) all along, as the sound
#                         output's own test does
#   VEXA_PREFIX=build     the build's Wine prefix, shared, in place of a copy (player.sh)
#   VEXA_PLAYER_INI       more settings lines for vexa.ini (player.sh)
# Uses the build (VEXA_BUILD, default build/) as it is: run setup.sh first. Prints its
# figures; it asserts nothing about them.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEXA_BUILD:-$root/build}
runs=${1:-3}
seconds=${VEXA_PACING_SECONDS:-10}
outputs=${VEXA_PACING_OUTPUTS:-alsa-null pulse none}
[ -x "$build/bin/VEXA+.exe" ] || { echo "pacing: no $build/bin/VEXA+.exe (run scripts/setup.sh)" >&2; exit 2; }

work=$(mktemp -d)
rec_pid=""
. "$root/scripts/session.sh"
. "$root/scripts/player.sh"
pacing_end() {
    local status=$?
    if [ -n "$rec_pid" ]; then kill "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; fi
    (exit $status)
    vexa_player_end
}
trap pacing_end EXIT
vexa_pulse_start || exit 2
if [ -n "${VEXA_PACING_RECORD:-}" ]; then
    PULSE_SERVER=$vexa_pulse_server parec -d vexa_null.monitor --format=s16le --rate=44100 --channels=2 --raw \
        --latency-msec=20 >/dev/null 2>&1 &
    rec_pid=$!
fi
vexa_player_prefix || exit 2
vexa_start_xvfb || exit 2
vexa_start_wine
vexa_hold_desktop || exit 2

# One run with the output named: prints "mean deviation longest over-17.5 frames woke-late
# processors exit sound-line" or "failed: <why>".
one_run() {
    local output=$1 dir=$2 ticks cpu log line woke sound
    vexa_player_sound "$output" || return
    vexa_player_folder "$dir"
    if [ -n "${VEXA_PACING_CPUS:-}" ]; then
        vexa_player_start "$dir" taskset -c "$VEXA_PACING_CPUS"
    else
        vexa_player_start "$dir"
    fi
    if vexa_player_wait "$seconds"; then
        echo "failed: ended by itself (exit $vexa_player_status)"
        return
    fi
    # The processors' time the program took while it ran (all its threads), in processors.
    ticks=$(awk '{print $14 + $15}' "/proc/$vexa_player_pid/stat" 2>/dev/null)
    cpu=$(awk -v t="${ticks:-0}" -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.2f", t / hz / s }')
    vexa_player_close
    vexa_player_wait 10 || vexa_player_kill
    log=$dir/prog/logs/port.log
    line=$(grep -m1 "frames; time between frames: mean" "$log" 2>/dev/null)
    if [ -z "$line" ]; then
        echo "failed: no statistics line (exit $vexa_player_status; the log's last line: $(tail -n 1 "$log" 2>/dev/null | cut -c1-100))"
        return
    fi
    woke=$(grep -o "its start woke [0-9.]* ms" "$log" | awk '{s += $4; n++} END {printf "%.2f", n ? s / n : 0}')
    sound=$(grep -m1 -o "sound: WASAPI output\|sound: no output device" "$log")
    echo "$line" | sed -E 's/.*window: ([0-9]+) frames; time between frames: mean ([0-9.]+) ms, deviation ([0-9.]+) ms, longest ([0-9.]+) ms, ([0-9]+) over 17.5 ms.*/\2 \3 \4 \5 \1/' |
        tr '\n' ' '
    echo "$woke $cpu $vexa_player_status ${sound:-sound: not logged}"
}

results=$work/results.txt
: >"$results"
format='%-10s %-4s %9s %9s %9s %10s %7s %10s %6s %5s  %s\n'
# shellcheck disable=SC2059
printf "$format" output run "mean ms" "dev ms" "longest" "over 17.5" frames "late wake" cpus exit sound
for ((r = 1; r <= runs; r++)); do
    for output in $outputs; do
        result=$(one_run "$output" "$work/$output-$r")
        rm -rf "${work:?}/$output-$r"
        if [[ $result != [0-9]* ]]; then
            printf '%-10s %-4s %s\n' "$output" "$r" "${result:-failed}"
            continue
        fi
        read -r mean dev longest over frames woke cpu status sound <<<"$result"
        # shellcheck disable=SC2059
        printf "$format" "$output" "$r" "$mean" "$dev" "$longest" "$over" "$frames" "$woke" "$cpu" "$status" "$sound"
        echo "$output $mean $dev" >>"$results"
    done
done
echo "side by side (the mean over the runs):"
for output in $outputs; do
    awk -v o="$output" '$1 == o { m += $2; d += $3; n++ }
        END { if (n) printf "  %-10s time between frames: mean %.3f ms, deviation %.3f ms (%d runs)\n", o, m / n, d / n, n
              else printf "  %-10s no run gave its statistics line\n", o }' "$results"
done
