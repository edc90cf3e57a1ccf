# Sourced by test.sh and run.sh: starts this run's own Xvfb (when asked) and wineserver, and
# stops exactly those two, by their pids, when the calling script ends.
# Needs: $build. Sets DISPLAY when an Xvfb is started.
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh" "$build"
vexa_xvfb_pid=""
vexa_ws_pid=""
# Keeps the script's own exit status: a killed process's wait status must not replace it.
vexa_session_end() {
    local status=$?
    set +e
    if [ -n "$vexa_ws_pid" ]; then kill "$vexa_ws_pid" 2>/dev/null; wait "$vexa_ws_pid" 2>/dev/null; fi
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
