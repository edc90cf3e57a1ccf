# Sourced by test.sh and run.sh: starts this run's own Xvfb (when asked) and wineserver, and
# stops exactly those two, by their pids, when the calling script ends.
# Needs: $build. Sets DISPLAY when an Xvfb is started.
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh" "$build"
vexa_xvfb_pid=""
vexa_ws_pid=""
vexa_holder_pid=""
# Keeps the script's own exit status: a killed process's wait status must not replace it.
vexa_session_end() {
    local status=$?
    set +e
    if [ -n "$vexa_holder_pid" ]; then
        kill "$vexa_holder_pid" 2>/dev/null
        wait "$vexa_holder_pid" 2>/dev/null
        vexa_desktop_gone
    fi
    # A wineserver killed alone leaves the prefix's services running on without it, one set a
    # session: when this session's server is the one running, it ends them with it.
    if [ -n "$vexa_ws_pid" ]; then
        if kill -0 "$vexa_ws_pid" 2>/dev/null; then wineserver -k 2>/dev/null; fi
        kill "$vexa_ws_pid" 2>/dev/null
        wait "$vexa_ws_pid" 2>/dev/null
    fi
    if [ -n "$vexa_xvfb_pid" ]; then kill "$vexa_xvfb_pid" 2>/dev/null; wait "$vexa_xvfb_pid" 2>/dev/null; fi
    exit "$status"
}
trap vexa_session_end EXIT
vexa_start_xvfb() {
    # Xvfb picks the free display itself and names it once it answers: scripts that start
    # at the same moment never share one (one's end would take the other's windows away).
    local named
    named=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$named" >/dev/null 2>&1 </dev/null &
    vexa_xvfb_pid=$!
    for _ in $(seq 1 100); do
        if [ -s "$named" ]; then
            export DISPLAY=":$(head -n 1 "$named")"
            rm -f "$named"
            xdpyinfo >/dev/null 2>&1 && return 0
            break
        fi
        sleep 0.1
    done
    rm -f "$named"
    echo "session: Xvfb did not answer" >&2
    return 1
}
vexa_start_wine() {
    # When a wineserver already runs for this prefix (another run's), this one exits at once
    # and the running one is used.
    wineserver -f -p >/dev/null 2>&1 </dev/null &
    vexa_ws_pid=$!
    # Wine's services start here, with their output away from CTest's.
    wine wineboot >/dev/null 2>&1 </dev/null || true
}
# Waits (3 s at most) until the desktop process of this prefix has ended: it ends a moment after
# its last program, and would outlive a wineserver killed before that.
vexa_desktop_gone() {
    local p found
    for _ in $(seq 1 30); do
        found=""
        for p in $(pgrep -f 'explorer.exe /desktop' || true); do
            if { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then found=1; fi
        done
        [ -n "$found" ] || return 0
        sleep 0.1
    done
}
vexa_hold_desktop() {
    # Wine's desktop process inherits the output of the program that starts it and ends a moment
    # after the last program with windows: left to the tests, it starts again and again with
    # one test's output, which CTest then waits on, and on a busy machine a start can take
    # longer than the program that asked for it waits ("The explorer process failed to start":
    # that program has no windows). The holder starts it here, with its output away, keeps it
    # until the session ends, and says when the desktop draws windows; a holder that found
    # none is started once more, after that desktop has gone.
    local holder="$build/shell/tests/desktop_holder.exe" ready try
    [ -e "$holder" ] || return 0
    ready=$(mktemp -u)
    for try in 1 2 3; do
        wine "$holder" "$(winepath -w "$ready")" >/dev/null 2>&1 </dev/null &
        vexa_holder_pid=$!
        for _ in $(seq 1 600); do
            if [ -e "$ready" ]; then
                rm -f "$ready"
                return 0
            fi
            kill -0 "$vexa_holder_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$vexa_holder_pid" 2>/dev/null
        wait "$vexa_holder_pid" 2>/dev/null
        vexa_holder_pid=""
        echo "session: the desktop did not start (try $try)" >&2
        vexa_desktop_gone
    done
    return 1
}
