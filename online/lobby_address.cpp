/*
 * Adds the log line to lobby_read_address for callers that connect, and a silent yes or no for
 * those that just check.
 */
#include "online/lobby_address.h"

#include <string.h>

#include "base/log.h"

int lobby_parse_address(const char* text, LobbyAddress* out) {
    const char* why = lobby_read_address(text, 0, out);
    if (!why) return 1;
    // Shows at most 127 characters; a null text is shown as empty.
    char shown[LOBBY_ADDRESS_MAX + 1] = "";
    if (text) {
        size_t i = 0;
        for (; i < LOBBY_ADDRESS_MAX && text[i]; i++) {
            unsigned char c = (unsigned char)text[i];
            shown[i] = c < 0x20 || c == 0x7F ? '?' : (char)c;
        }
        shown[i] = 0;
    }
    memset(out, 0, sizeof *out);
    log_line("online: the lobby address \"%s\" is refused: %s", shown, why);
    return 0;
}

int lobby_address_is_valid(const char* text) {
    LobbyAddress address;
    return lobby_read_address(text, 0, &address) == nullptr;
}
