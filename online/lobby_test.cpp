// The online test settings, read from the environment at every lobby connection and router
// start, and the reading of one variable that the online test mode's switches use. No normal
// run sets them.
#include "online/lobby_test.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "base/cfg.h"

LobbyTestSettings lobby_test;

int lobby_test_variable(const char* name, char* out, size_t size) {
    out[0] = 0;
    // An empty value answers 0 as a missing one does, without touching the last error: cleared
    // first, so that an earlier lookup's error does not count as this one's.
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableA(name, out, DWORD(size));
    if (n == 0) return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    if (n >= size) {
        out[0] = 0; // too long for its field: not taken
        return 0;
    }
    return 1;
}

void lobby_test_settings_read(void) {
    char value[256];
    if (lobby_test_variable("VEXA_ONLINE_TEST_STUN_HOST", value, sizeof port_settings.stun_host))
        snprintf(port_settings.stun_host, sizeof port_settings.stun_host, "%s", value);
    if (lobby_test_variable("VEXA_ONLINE_TEST_TARGET", value, sizeof port_settings.route_target))
        snprintf(port_settings.route_target, sizeof port_settings.route_target, "%s", value);
    if (lobby_test_variable("VEXA_ONLINE_TEST_GATEWAY", value, sizeof value)) {
        lobby_test.gateway_set = 1;
        lobby_test.no_adapter = strcmp(value, "none") == 0;
        lobby_test.gateway[0] = lobby_test.local_address[0] = 0;
        char* comma = strchr(value, ',');
        if (!lobby_test.no_adapter && comma) {
            *comma = 0;
            snprintf(lobby_test.gateway, sizeof lobby_test.gateway, "%s", value);
            snprintf(lobby_test.local_address, sizeof lobby_test.local_address, "%s", comma + 1);
        } else {
            lobby_test.no_adapter = 1;
        }
    }
    if (lobby_test_variable("VEXA_ONLINE_TEST_NO_MULTICAST", value, sizeof value))
        lobby_test.no_multicast = strcmp(value, "1") == 0;
    if (lobby_test_variable("VEXA_ONLINE_TEST_ECHO", value, sizeof lobby_test.echo)) {
        lobby_test.echo_set = 1;
        snprintf(lobby_test.echo, sizeof lobby_test.echo, "%s", value);
    }
}
