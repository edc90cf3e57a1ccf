#pragma once
// The online set's test settings: all off (0, the stop -1) unless the environment names them
// (netset_test_settings_read, at each set's beginning). Nothing in the program sets them.
//   VEXA_ONLINE_TEST_LOSS            percentage of the set's datagrams dropped on arrival
//   VEXA_ONLINE_TEST_DELAY           fixed delay (ms) of each arriving datagram
//   VEXA_ONLINE_TEST_JITTER          extra delay of 0 to this many ms
//   VEXA_ONLINE_TEST_SPIKES          the largest latency spike (ms)
//   VEXA_ONLINE_TEST_STOP_FRAMES     frames into the first round after which all packets stop
//   VEXA_ONLINE_TEST_STOP_MS         the stop's length (0: until the set ends)
//   VEXA_ONLINE_TEST_EXTRA_RTT       ms added to measured round trips from ..._EXTRA_RTT_FROM
//   VEXA_ONLINE_TEST_FEED_DROP       the feed's message number not sent
//   VEXA_ONLINE_TEST_FEED_DROP_FROM  the feed's messages from this number on never sent
//   VEXA_ONLINE_TEST_FEED_DROP_TAKEN the feed's message number a watcher ignores
//   VEXA_ONLINE_TEST_MARKS           a forced HUD marks word
//   VEXA_ONLINE_TEST_PLAYERS         1 random presses, 2 a fixed script per side
//   VEXA_ONLINE_TEST_CHECKS          state checks: each kept state's checksum
//   VEXA_ONLINE_TEST_LOSS_ONCE_RUNNING "1": the loss begins once Rollnet runs the set's frames
//                                    (the meeting and Rollnet's handshake lose nothing)
#include <stdint.h>

struct NetsetTestSettings {
    int32_t loss, delay_ms, jitter_ms, spike_ms;
    int32_t stop_frames, stop_ms;
    int32_t extra_rtt_ms, extra_rtt_from;
    int32_t feed_drop, feed_drop_from, feed_drop_taken;
    int32_t marks, players, checks;
    int32_t loss_once_running;
};
#define NETSET_TEST_OFF                                                                                      \
    NetsetTestSettings {                                                                                     \
        0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0                                                         \
    }
extern NetsetTestSettings netset_test_settings;

void netset_test_settings_read(void);
int netset_state_checks(void);
// Counts a frame run while a round runs toward the packet stop.
void netset_test_count_frame(int round_runs);

// The test players (players 1: random presses, 2: a fixed script per side). A side's test mask
// (side 1 0x790, side 2 0x67: the two share no button); the own word a side's test player
// presses at a set frame, within its mask.
uint32_t netset_test_side_mask(int side);
uint32_t netset_test_player_word(int side, uint32_t set_frame);
// With test players on: counts a set frame whose own word holds buttons outside the own side's
// mask (once a frame), logging the first one of the set.
void netset_test_players_check(uint32_t set_frame, uint32_t word);
// The match summary's ending: "" without test players, else whether a frame's own word held the
// other side's buttons.
const char* netset_test_players_ending(void);
