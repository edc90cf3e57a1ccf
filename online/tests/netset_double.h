#pragma once
// The online set's test double: every call of online/netset.h answered from netset_interim
// (online/online_interim.h) and the calls of the lobby's dispatcher and the UDP thread
// recorded. Test programs that script a set around the frame loop, the menus or the lobby
// client link it (the object library netset_double) in place of the real set.
#include "online/netset.h"
#include "online/online_interim.h"
#include "online/tests/netset_double.h"

// What the lobby's dispatcher and the UDP thread handed to the online set (the calls come from
// the connection's threads: read them with netset_interim_calls).
struct NetsetCalls {
    int begins, watches, watchers, feed_froms, feeds, feed_entries, watch_ends, watch_restarts;
    int ends_after_match;
    int filtered;           // datagrams through netset_test_filter
    int filtered_length;    // the last one's length
    int under_lobby_lock;   // calls made while the lobby lock was held: must stay 0
    NetSetStart last_start; // of the last begin or watch
    int last_count;         // netset_watchers' count
    int last_side;
    uint32_t last_frames[2];
    int last_numbers[4];
    char last_text[2][128]; // the last feed's numbers and presses, or the entry's set-up
};
void netset_interim_calls(NetsetCalls* out);
void netset_interim_reset_calls(void);
