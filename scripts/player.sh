# Sourced by starts.sh and frame-pacing.sh (after session.sh): the program started as a new
# player starts it. Needs $build (the build folder) and $work (the script's own temporary
# folder, removed by vexa_player_end unless VEXA_KEEP is set).
#
# vexa_player_prefix: a Wine prefix of the script's own (a copy of the build's), exported as
#   WINEPREFIX; VEXA_PREFIX=build keeps the build's. Wine gives the keyboard to the foreground
#   window of the whole prefix (its desktop): another program's window in a shared prefix (a
#   test's, another start's) takes the Alt+F4 meant for this one, and its wineserver serves
#   both.
# vexa_player_sound OUTPUT: the sound device the next start finds: none, alsa-null (ALSA's
#   null device, faster than real time) or pulse (a PulseAudio null sink, started once).
# vexa_player_folder DIR: a fresh program folder in DIR/prog: the program, a game folder
#   (data\ORIG_GAME) holding a small 1ST_READ.BIN and an import's source note (KSTR\SOURCE.TXT,
#   with which the start takes the folder for the game's files), and a vexa.ini that names only
#   the game's language and that the desktop shortcut was offered (the offer is a window of its
#   own, titled as the game's, that waits for an answer: the script would take it for the
#   game's window) (VEXA_PLAYER_INI adds lines, with \n between them, for other settings).
# vexa_player_start DIR [COMMAND...]: starts it there in the background (under COMMAND, such
#   as taskset, when given), with "--no-finish": the port's own files are not all in the
#   folder, and the start check would otherwise hand over to an updater; sets vexa_player_pid.
# vexa_player_window: the X window of the running start's main window (empty when none).
# vexa_player_close: Alt+F4 to that window; 0 when it was sent.
# vexa_player_wait SECONDS: 0 when the start ended within SECONDS; sets vexa_player_status.
# vexa_player_kill: ends the start (its own pid only) when it still runs.
# vexa_player_end: the trap's part: the start, the sound server and the own prefix's
#   processes ended, $work removed (or kept and named), then session.sh's end.

vexa_player_pid=""
vexa_player_status=""
vexa_pulse_pid=""

vexa_player_prefix() {
    [ "${VEXA_PREFIX:-own}" = build ] && return 0
    # The build's prefix may be in use by tests that make and remove folders in its Temp
    # folders while it is copied: those are left out (and made again empty), and a file
    # rewritten while it is read (the registry) is taken as it is.
    local status=0
    tar -C "$build" --exclude='wine/drive_c/users/*/Temp/*' --exclude='wine/drive_c/windows/temp/*' \
        --warning=no-file-changed -cf - wine | tar -C "$work" -xf - || status=$?
    [ "$status" -le 1 ] || return 1
    [ -d "$work/wine/drive_c" ] || return 1
    export WINEPREFIX=$work/wine
}

# A PulseAudio server of the script's own (runtime and home folders in $work/pulse) with a
# null sink as the default. 1 when it did not answer.
vexa_pulse_start() {
    local dir=$work/pulse i
    mkdir -p "$dir/run" "$dir/home"
    chmod 700 "$dir/run"
    vexa_pulse_server=unix:$dir/pulse.socket
    XDG_RUNTIME_DIR=$dir/run HOME=$dir/home pulseaudio -n --daemonize=no --exit-idle-time=-1 \
        --use-pid-file=no --disallow-module-loading=no \
        --load="module-null-sink sink_name=vexa_null rate=44100 channels=2 format=s16le" \
        --load="module-native-protocol-unix socket=$dir/pulse.socket auth-anonymous=1" \
        >"$dir/pulse.log" 2>&1 </dev/null &
    vexa_pulse_pid=$!
    for i in $(seq 1 100); do
        PULSE_SERVER=$vexa_pulse_server pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    PULSE_SERVER=$vexa_pulse_server pactl set-default-sink vexa_null >/dev/null 2>&1 ||
        { echo "player: PulseAudio's null sink did not answer" >&2; return 1; }
}

vexa_player_sound() {
    printf '# no devices\n' >"$work/alsa-none.conf"
    printf '</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n' >"$work/alsa-null.conf"
    export PULSE_SERVER=unix:$work/no-server ALSA_CONFIG_PATH=$work/alsa-none.conf
    case "$1" in
    none) ;;
    alsa-null) export ALSA_CONFIG_PATH=$work/alsa-null.conf ;;
    pulse)
        [ -n "$vexa_pulse_pid" ] || vexa_pulse_start || return 1
        export PULSE_SERVER=$vexa_pulse_server
        ;;
    *)
        echo "player: the sound outputs are none, alsa-null and pulse" >&2
        return 1
        ;;
    esac
}

vexa_player_folder() {
    local prog="$1/prog"
    mkdir -p "$prog/data/ORIG_GAME"
    cp "$build/bin/VEXA+.exe" "$prog/"
    # Not a real game's file: the game code that reads it is still a stand-in.
    head -c 4096 /dev/zero | tr '\0' 'Z' >"$prog/data/ORIG_GAME/1ST_READ.BIN"
    mkdir -p "$prog/data/ORIG_GAME/KSTR"
    printf 'made for the start tests\r\n' >"$prog/data/ORIG_GAME/KSTR/SOURCE.TXT"
    printf '[game]\nversion = english\nshortcut_asked = 1\n%b' "${VEXA_PLAYER_INI:-}" >"$prog/vexa.ini"
}

vexa_player_start() {
    local dir=$1
    shift
    vexa_player_status=""
    (cd "$dir/prog" && exec "$@" wine ./VEXA+.exe --no-finish >"$dir/wine.txt" 2>&1 </dev/null) &
    vexa_player_pid=$!
}

vexa_player_window() {
    local w
    for w in $(xdotool search --all --pid "$vexa_player_pid" --name '^Vexalon$' 2>/dev/null); do
        echo "$w"
        return 0
    done
}

vexa_player_close() {
    local w
    w=$(vexa_player_window)
    [ -n "$w" ] || return 1
    timeout 5 xdotool windowfocus --sync "$w" >/dev/null 2>&1 || true
    timeout 5 xdotool key --window 0 alt+F4 >/dev/null 2>&1
}

vexa_player_wait() {
    local tenths=$(($1 * 10)) i
    for ((i = 0; i < tenths; i++)); do
        if ! kill -0 "$vexa_player_pid" 2>/dev/null; then
            wait "$vexa_player_pid"
            vexa_player_status=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}

vexa_player_kill() {
    [ -n "$vexa_player_pid" ] && kill -0 "$vexa_player_pid" 2>/dev/null || return 0
    kill "$vexa_player_pid" 2>/dev/null
    wait "$vexa_player_pid" 2>/dev/null
    vexa_player_status=killed
}

# Removes $work only when it is a folder that mktemp -d made (a tmp.* folder right in the
# temporary folder, no link, no ".."): an empty, unset or mistaken $work removes nothing.
vexa_player_remove_work() {
    local folder=${work:-} temporary=${TMPDIR:-/tmp}
    case "$folder" in
    *..* | *//* | "${temporary%/}"/tmp.*/*) ;;
    "${temporary%/}"/tmp.?*)
        if [ -d "$folder" ] && [ ! -L "$folder" ]; then
            rm -rf -- "$folder"
            return 0
        fi
        ;;
    esac
    echo "player.sh: \"$folder\" is not a temporary folder of this script: left as it is" >&2
    return 1
}

vexa_player_end() {
    local status=$?
    set +e
    vexa_player_kill
    if [ -n "$vexa_pulse_pid" ]; then kill "$vexa_pulse_pid" 2>/dev/null; wait "$vexa_pulse_pid" 2>/dev/null; fi
    # Only the script's own prefix: its processes are this script's starts and Wine's services.
    [ -d "$work/wine" ] && WINEPREFIX=$work/wine wineserver -k 2>/dev/null
    if [ -n "${VEXA_KEEP:-}" ]; then echo "kept $work"; else vexa_player_remove_work; fi
    (exit $status)
    vexa_session_end
}
