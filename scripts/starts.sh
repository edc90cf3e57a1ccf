#!/usr/bin/env bash
# Starts VEXA+.exe N times (default 20) under an Xvfb and a Wine prefix of its own, as a new
# player would: each start in a fresh program folder with a game folder and a vexa.ini naming
# only the game's language (see player.sh), closed with Alt+F4 a few seconds after it
# started. Prints a line per start and the counts of the starts that ran past 2 s, ended on
# the request (within 10 s), and ended cleanly (exit code 0, the log's end-of-run lines, no
# crash report). Exits 1 unless every start did all three.
#
#   scripts/starts.sh [N]
#   VEXA_STARTS_CLOSE_AFTER  seconds from the start to Alt+F4 (2 or more, default 4)
#   VEXA_STARTS_SOUND        none (default: no sound device), alsa-null or pulse (a null sink)
#   VEXA_PREFIX=build        the build's Wine prefix, shared, in place of a copy (player.sh)
#   VEXA_PLAYER_INI          more settings lines for vexa.ini (player.sh)
#   VEXA_KEEP=1              keeps the script's folder (every start's logs) and prints where
# Uses the build (VEXA_BUILD, default build/) as it is: run setup.sh first.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEXA_BUILD:-$root/build}
count=${1:-20}
close_after=${VEXA_STARTS_CLOSE_AFTER:-4}
[ -x "$build/bin/VEXA+.exe" ] || { echo "starts: no $build/bin/VEXA+.exe (run scripts/setup.sh)" >&2; exit 2; }
[ "$close_after" -ge 2 ] 2>/dev/null || { echo "starts: VEXA_STARTS_CLOSE_AFTER is 2 or more" >&2; exit 2; }

work=$(mktemp -d)
. "$root/scripts/session.sh"
. "$root/scripts/player.sh"
trap vexa_player_end EXIT
vexa_player_sound "${VEXA_STARTS_SOUND:-none}" || exit 2
vexa_player_prefix || exit 2
vexa_start_xvfb || exit 2
vexa_start_wine
vexa_hold_desktop || exit 2

seconds_since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }

ran=0 closed=0 clean=0
for ((i = 1; i <= count; i++)); do
    dir=$work/start$i
    log=$dir/prog/logs/port.log
    vexa_player_folder "$dir"
    began=$(date +%s.%N)
    vexa_player_start "$dir"
    past_2s=no on_request=no
    if vexa_player_wait 2; then
        how="ended by itself after $(seconds_since "$began") s"
    else
        past_2s=yes
        if vexa_player_wait $((close_after - 2)); then
            how="ended by itself after $(seconds_since "$began") s"
        elif ! vexa_player_close; then
            how="no window to send Alt+F4 to"
            vexa_player_wait 10 || { vexa_player_kill; how="$how, killed"; }
        else
            asked=$(date +%s.%N)
            if vexa_player_wait 10; then
                on_request=yes
                how="ended $(seconds_since "$asked") s after Alt+F4"
            else
                vexa_player_kill
                how="still running 10 s after Alt+F4, killed"
            fi
        fi
    fi
    clean_end=no
    if [ "$vexa_player_status" = 0 ] && grep -q "^the session ended at frame" "$log" 2>/dev/null &&
        [ ! -s "$dir/prog/logs/crash.log" ]; then
        clean_end=yes
    fi
    [ $past_2s = yes ] && ran=$((ran + 1))
    [ $on_request = yes ] && closed=$((closed + 1))
    [ $clean_end = yes ] && clean=$((clean + 1))
    why=$(grep -m1 ": the run ends" "$log" 2>/dev/null)
    ended=$(grep -m1 "^the session ended at frame" "$log" 2>/dev/null)
    [ -n "$ended" ] || ended="the log's last line: $(tail -n 1 "$log" 2>/dev/null | cut -c1-100)"
    echo "start $i: ran past 2 s: $past_2s; $how; exit $vexa_player_status; ${why:+$why; }$ended"
    if [ $clean_end = yes ] && [ $on_request = yes ] && [ -z "${VEXA_KEEP:-}" ]; then rm -rf "$dir"; fi
done
echo "starts: $count; ran past 2 s: $ran; ended on request: $closed; ended cleanly: $clean"
[ $ran -eq "$count" ] && [ $closed -eq "$count" ] && [ $clean -eq "$count" ]
