// Interim: replaced by the lobby page.
#include "online/lobby_page.h"
#include "online/window_online_interim.h"

WindowOnlineInterim window_online_interim;

int lobby_page_type_char(int) {
    window_online_interim.type_char_calls++;
    return window_online_interim.type_char_takes;
}
