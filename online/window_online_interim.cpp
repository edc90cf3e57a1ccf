// Interim: replaced by the online set and the lobby page.
#include "online/lobby_page.h"
#include "online/netset.h"
#include "online/window_online_interim.h"

WindowOnlineInterim window_online_interim;

void netset_set_frame_moment(int64_t moment) {
    window_online_interim.frame_moment = moment;
    window_online_interim.frame_moment_calls++;
}
int lobby_page_type_char(int) {
    window_online_interim.type_char_calls++;
    return window_online_interim.type_char_takes;
}
