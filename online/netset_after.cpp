// The set's bookkeeping after each frame: the session's advance, the KO hold of a round decided
// on a guess, following the game's matches, the wins, and what the lobby is told ("match_done",
// "decided", "ending", "result"); the winner's kept team at the start of the next set.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "online/lobby.h"
#include "online/netset_hooks.h"
#include "online/netset_internal.h"
#include "online/netset_test_settings.h"
#include "online/online_words.h"
#include "online/roll.h"
#include "rollnet/rollnet.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"

// Does the set's work after each frame has run. netset_after_frame advances the session, holds a
// KO that rests on guessed buttons, tells the lobby about a closing round, then compares the
// game's mode bytes with the last frame's to find where matches begin and end. Wins and matches
// are kept in netset.counters, and what has to last from frame to frame in follow, which
// netset_after_reset clears. Lobby messages are left out while watching. At the set's end
// team_text writes the winner's team as text, and netset_apply_kept_team reads the same form back
// into a fighter record.
int32_t netset_ko_frame(void);
void netset_ko_hold_begin(int32_t frame);
void netset_refresh_noted(int* round_over, int* health_out);
void netset_refresh_stats(uint32_t holds[5], uint32_t* ko_holds, uint32_t* held_frames, double* stretch_total,
                          double* stretch_largest);
void netset_roll_stats(int32_t* rollbacks, int32_t* deepest, int32_t* last, int32_t* again);
int netset_round_over(void);
int netset_health_out(void);
void netset_trace_fighters(uint32_t frame, int again);

static struct {
    // The mode[2] of the last frame handled. A match's start and end are found by comparing it
    // with the present value, so it is stored as the last step of netset_after_frame.
    uint8_t last_mode2;
    // Once set, the next match to reach the winner's quote closes the set, even with neither side
    // at first_to.
    int32_t end_after_match;
    int32_t over_since; // the first frame seen with the round over, -1 none
} follow;

void netset_after_reset(void) {
    memset(&follow, 0, sizeof follow);
    // Zero is a real set frame, so "none" has to be -1 and the memset alone is not enough.
    follow.over_since = -1;
}

static const Fighter* fighter(int i) {
    return reinterpret_cast<const Fighter*>(gmem_fighter(i));
}

// The cast gives a signed reading: a stored 0xFFFF is logged as -1.
static int16_t health(int i) {
    return int16_t(fighter(i)->health);
}

void netset_end_after_match(void) {
    follow.end_after_match = 1;
}

static int watching(void) {
    return netset.counters[C_WATCHING] != 0;
}

// Goes out once a match: the flag set here is cleared when the next match begins. A
// last_round_side of 0 means no result yet; 1 and 2 name a side, and other values are sent as 0,
// nobody's.
void netset_check_decided(void) {
    NetSet& n = netset;
    const GameState* g = game_state();
    if (n.counters[C_DECIDED_SENT] || watching() || !netset_round_over() || !g || g->last_round_side == 0)
        return;
    n.counters[C_DECIDED_SENT] = 1;
    const int who = g->last_round_side == 1 ? 1 : g->last_round_side == 2 ? 2 : 0;
    // C_MATCHES counts finished matches and rises only at the quote or a draw, so this match is
    // one more: after two matches, a round won by side 1 sends match 3 and side 1.
    lobby_send("decided\t%u\t%d", n.counters[C_MATCHES] + 1, who);
    log_line("online: set frame %u decides the match (%s): the lobby told", n.set_frame,
             who == 0   ? "nobody's"
             : who == 1 ? "side 1's"
                        : "side 2's");
}

void netset_check_ending(void) {
    NetSet& n = netset;
    const GameState* g = game_state();
    if (n.counters[C_ENDING_SENT] || watching() || !netset_round_over() || !g || g->last_round_side == 0)
        return;
    // With end_after_match set the win count does not matter: whichever way this match goes, it is
    // the last.
    if (!follow.end_after_match) {
        if (g->last_round_side == 3 || n.first_to == 0) return;
        // This match's win is not in the counter yet, hence the + 1 below. With first_to 3, a side
        // on 2 wins gets past the test (3 < 3 is false), while a side on 1 returns.
        const uint32_t wins = n.counters[g->last_round_side == 1 ? C_WINS_1 : C_WINS_2];
        if (wins + 1 < n.first_to) return;
    }
    n.counters[C_ENDING_SENT] = 1;
    lobby_send("ending");
    log_line("online: set frame %u ends the set's last round: the lobby told (Watch offered no more)",
             n.set_frame);
}

// The kept-team form: 19 numbers separated by commas: the character, then for each of the four
// slots its team, order, ratio and colour, then the team size and the groove.
static void team_text(int side, char* out, size_t size) {
    // snprintf returns the length it wanted to write, so k can pass size when the text is cut. The
    // tests on k stop further writing before size - k could wrap. The int8_t casts print a stored
    // 255 as -1, the form read_team takes.
    const Fighter* f = fighter(side);
    int k = snprintf(out, size, "%d", int(f->character));
    for (int s = 0; s < 4 && k > 0 && size_t(k) < size; ++s)
        k += snprintf(out + k, size - size_t(k), ",%d,%d,%d,%d", int(int8_t(f->team[s])),
                      int(int8_t(f->team_order[s])), int(int8_t(f->ratio_extra[s])),
                      int(int8_t(f->colour[s])));
    if (k > 0 && size_t(k) < size)
        snprintf(out + k, size - size_t(k), ",%d,%d", int(f->team_size), int(f->team_groove));
}

static void match_summary(int winner_side) {
    NetSet& n = netset;
    uint32_t holds[5];
    uint32_t ko_holds, held_frames;
    double total, largest;
    netset_refresh_stats(holds, &ko_holds, &held_frames, &total, &largest);
    int32_t rollbacks, deepest, last, again;
    netset_roll_stats(&rollbacks, &deepest, &last, &again);
    // The stretch total is in frames, and total * 1000 / 60 turns it into milliseconds: 1.5 frames
    // print as 25.0 ms.
    log_line(
        "online: a match ended (winner side %d) at set frame %u, health %d and %d (the same in the players' "
        "and "
        "the watchers' games): the set %d - %d; so far %d rollbacks (at most %d frames back), %d frames run "
        "again; refreshes with no frame: %u meeting, %u at the guesses' limit, %u otherwise (%u frames held "
        "for "
        "the other's buttons caught up after); frames made longer to keep level: %.1f ms in all (at most "
        "%.4f%% of one; Rollnet's time sync had said to wait %d frames); %d states that could not be kept%s",
        winner_side, n.set_frame, int(health(0)), int(health(1)), n.shown_wins_1 + int(n.counters[C_WINS_1]),
        n.shown_wins_2 + int(n.counters[C_WINS_2]), rollbacks, deepest, again, holds[0], holds[1], holds[3],
        held_frames, total * 1000.0 / 60.0, largest * 100.0, n.time_sync_frames, netset_states_not_kept(),
        netset_test_players_ending());
    if (n.counters[C_TEST_FAILURES]) // counted only while the test players press
        log_line("online: TEST FAILED: %d frames' own buttons had the other side's in them",
                 int(n.counters[C_TEST_FAILURES]));
    log_line("online: so far %u refreshes held for a KO on a guess, %u sounds cut (no frame run again asked "
             "for them)",
             ko_holds, roll_sound_cuts());
    roll_log_stats();
}

void netset_after_frame(void) {
    NetSet& n = netset;
    if (netset_state() != NETSET_RUNNING || n.set_frame == 0) return;
    // set_frame already counts the frame that has just run, so that frame's number is one less.
    // The test for 0 above keeps this from wrapping.
    const uint32_t f = n.set_frame - 1;
    const GameState* g = game_state();
    if (!g) return;
    if (!watching()) {
        netset_trace_fighters(f, 0);
        if (netset_hooks.replay_set_note_frame) netset_hooks.replay_set_note_frame(f);
    }
    if (n.session) {
        LARGE_INTEGER t0, t1, fr;
        QueryPerformanceCounter(&t0);
        rollnet_advance_frame(n.session);
        QueryPerformanceCounter(&t1);
        QueryPerformanceFrequency(&fr);
        int was_round_over = 0, was_out = 0;
        // The earlier noted state is set against the present one, so that a KO or a round's end is
        // acted on when it appears and not again on each frame it lasts.
        netset_refresh_noted(&was_round_over, &was_out);
        const int over_now = netset_round_over(), out_now = netset_health_out();
        int hold = 0;
        if (!was_out && g->mode[2] == 2 && ((over_now && !was_round_over) || out_now) &&
            netset_ko_frame() < 0) {
            int32_t c = -1;
            // A confirmed frame below f means that f ran on guessed buttons. With f at 120 and 117
            // confirmed the KO is held; with 120 confirmed it is real and no hold begins. If the
            // call leaves c alone, -1 counts as nothing confirmed.
            rollnet_get_confirmed_frame(n.session, &c);
            if (c < int32_t(f)) {
                netset_ko_hold_begin(int32_t(f));
                hold = 1;
                log_line("online: set frame %d %s on a guess of the other's buttons (sure to frame %d): held",
                         int(f), out_now ? "knocks a fighter out" : "ends the round", c);
            }
        }
        roll_sound_frame_end(hold);
        // A round can also become over while frames run again (a guess corrected); it is told
        // once the frame it was first seen over is confirmed.
        if (!over_now)
            follow.over_since = -1;
        else if (follow.over_since < 0)
            follow.over_since = int32_t(f);
        int32_t sure = -1;
        rollnet_get_confirmed_frame(n.session, &sure);
        // A round that was already over waits until the frame it was first seen over is confirmed:
        // seen at 200, it is told once sure reaches 200. The test can pass on many later frames;
        // the sent flags inside both calls keep the messages single.
        if (!hold && netset_ko_frame() < 0 && over_now && (!was_round_over || sure >= follow.over_since)) {
            netset_check_ending();
            netset_check_decided();
        }
        int32_t last;
        netset_roll_stats(nullptr, nullptr, &last, nullptr);
        netset_trace("T %u %d %d %d", f, 0, int((t1.QuadPart - t0.QuadPart) * 1000000 / fr.QuadPart), last);
        if (netset_hooks.replay_set_confirmed) netset_hooks.replay_set_confirmed(f);
    } else if (watching()) {
        if (netset_hooks.replay_set_confirmed) netset_hooks.replay_set_confirmed(f);
    }

    const uint8_t mode2 = g->mode[2], mode3 = g->mode[3];
    // These two values together mark the winner's quote, the point where a won match is counted.
    const int quote = mode2 == 2 && mode3 == 3;
    // A match begins.
    if (mode2 == 2 && follow.last_mode2 != 2) {
        // Cleared here so that the next match's deciding round can be told. C_ENDING_SENT is left
        // as it is, since the set's ending is not a matter of one match.
        n.counters[C_DECIDED_SENT] = 0;
        log_line("online: a match begins on stage %d", int(*gmem_stage_number()));
        for (int s = 0; s < 2; ++s) {
            const Fighter* p = fighter(s);
            log_line("online: a match begins: side %d groove %d, team %d %d %d, colours %d %d %d, ratios %d "
                     "%d %d%s",
                     s + 1, int(p->team_groove), int(int8_t(p->team[0])), int(int8_t(p->team[1])),
                     int(int8_t(p->team[2])), int(p->colour[0]), int(p->colour[1]), int(p->colour[2]),
                     int(p->ratio_extra[0]), int(p->ratio_extra[1]), int(p->ratio_extra[2]),
                     n.kept_applied_side == s ? " (kept)" : "");
        }
    }
    // A match left without a winner.
    if (follow.last_mode2 == 2 && mode2 != 2 && !n.counters[C_END_SCREEN] && g->winner_side == 255) {
        // A draw raises the match count but no side's wins: a set at 1 - 1 after two matches stays
        // 1 - 1, and its next match is number 4.
        n.counters[C_MATCHES]++;
        if (!watching()) lobby_send("match_done\t%u", n.counters[C_MATCHES]);
        log_line("online: a match ended in a draw at set frame %u (nobody's win): the set %d - %d",
                 n.set_frame, n.shown_wins_1 + int(n.counters[C_WINS_1]),
                 n.shown_wins_2 + int(n.counters[C_WINS_2]));
    }
    if (!quote) {
        if (n.set_over) {
            // The set closes only once the quote has been left, so the winner's screen is seen to
            // its end. The state and its report change under one lock, so a reader holding the
            // lock sees both or neither.
            netset_lock();
            n.state = NETSET_ENDED;
            n.end_report = 2;
            netset_unlock();
        } else if (n.counters[C_END_SCREEN]) {
            log_line("online: the winner's quote's screen left after %u frames",
                     n.set_frame - n.counters[C_LAST_END_FRAME]);
            n.counters[C_END_SCREEN] = 0;
        }
    } else if (!n.counters[C_END_SCREEN]) {
        // The quote lasts many frames. This flag makes the win count on its first frame only, and
        // is cleared when the screen is left.
        n.counters[C_END_SCREEN] = 1;
        n.counters[C_LAST_END_FRAME] = n.set_frame;
        // Only a winner_side of 1 gives the win to side 2; other values give it to side 1.
        const int winner = g->winner_side == 1 ? 1 : 0;
        n.counters[winner ? C_WINS_2 : C_WINS_1]++;
        n.counters[C_MATCHES]++;
        if (!watching()) lobby_send("match_done\t%u", n.counters[C_MATCHES]);
        match_summary(winner + 1);
        if (n.first_to && (n.counters[C_WINS_1] >= n.first_to || n.counters[C_WINS_2] >= n.first_to)) {
            // Side 1 is tested first. With first_to 3 and wins 1 - 3 this gives 2, so names[1] and
            // fighter 1 are the ones reported.
            const int won = n.counters[C_WINS_1] < n.first_to ? 2 : 1;
            // Nineteen values in the range read_team accepts take at most 3 characters each; with
            // 18 commas and the ending zero that is 76 bytes.
            char team[96];
            team_text(won - 1, team, sizeof team);
            if (!watching()) lobby_send("result\t%s\t%s", n.names[won - 1], team);
            log_line("online: the set is over, %s won", n.names[won - 1]);
            n.set_over = 1;
            n.panels_flag = 1;
            online_set_over = 1;
        } else if (follow.end_after_match) {
            log_line("online: the set ends after this match: the lobby restarts for a new version");
            // Nobody has reached first_to on this path, so no "result" goes to the lobby; the set
            // still closes when the quote is left.
            n.set_over = 1;
            n.panels_flag = 1;
            online_set_over = 1;
        }
    }
    follow.last_mode2 = mode2;
}

// Gives a zero-based side, 0 or 1, and -1 outside the two mode[3] stages that hold a round's
// result or when neither side took the round.
int netset_round_winner(void) {
    const GameState* g = game_state();
    if (!g || g->mode[0] != 2 || g->mode[2] != 2 || (g->mode[3] != 2 && g->mode[3] != 3)) return -1;
    return g->last_round_side == 1 ? 0 : g->last_round_side == 2 ? 1 : -1;
}

// ---- The winner's kept team.

static int read_team(const char* text, int values[19]) {
    const char* p = text;
    for (int i = 0; i < 19; ++i) {
        char* end = nullptr;
        // strtol alone would skip leading spaces and take a plus sign; this test refuses both. A
        // lone minus gets past it and is caught below, where end equals p.
        if (!((*p >= '0' && *p <= '9') || *p == '-')) return 0;
        const long v = strtol(p, &end, 10);
        // The limits keep a value within a signed byte. A number too long for a long comes back as
        // LONG_MAX or LONG_MIN and is refused here too.
        if (end == p || v < -1 || v > 127) return 0;
        values[i] = int(v);
        p = end;
        if (i < 18) {
            if (*p != ',') return 0;
            p++;
        }
    }
    return *p == 0;
}

static int is_team(const int v[19]) {
    if (v[0] < 0 || v[0] > 47 || v[17] < 1 || v[17] > 3 || v[18] < 0 || v[18] > 5) return 0;
    for (int s = 0; s < 4; ++s) {
        // Slot s starts at v[1 + 4 * s], so slot 2 is v[9] to v[12]: team, order, ratio, colour.
        // Only ranges are checked, not whether the slots agree with the team size in v[17].
        const int* slot = v + 1 + 4 * s;
        if (slot[0] < -1 || slot[0] > 47 || slot[1] < -1 || slot[1] > 3 || slot[2] < -1 || slot[2] > 3 ||
            slot[3] < -1 || slot[3] > 7)
            return 0;
    }
    return 1;
}

// -1 for text that cannot be read, 0 for numbers outside a team's ranges, 1 for a usable team.
// After -1 values may be only partly filled.
int netset_kept_team_check(const char* text, int values[19]) {
    if (!read_team(text, values)) return -1;
    return is_team(values) ? 1 : 0;
}

int netset_apply_kept_team(void) {
    NetSet& n = netset;
    if (n.kept_side != 1 && n.kept_side != 2) return 0;
    int v[19];
    const int check = netset_kept_team_check(n.kept_team, v);
    if (check < 0) {
        log_line("online: the winner's kept team from the lobby could not be read: both choose");
        return 0;
    }
    if (check == 0) {
        log_line("online: the winner's kept team from the lobby is not a team: both choose");
        return 0;
    }
    // Has to come before the writes below, as it sets up a new match and the kept team is laid
    // over that.
    if (netset_hooks.flow_new_match_setup) netset_hooks.flow_new_match_setup();
    const int side = n.kept_side - 1;
    Fighter* f = reinterpret_cast<Fighter*>(gmem_fighter(side));
    f->character = uint8_t(v[0]);
    for (int s = 0; s < 4; ++s) {
        // A -1 becomes the byte 255 here, which team_text turns back into -1.
        f->team[s] = uint8_t(v[1 + 4 * s]);
        f->team_order[s] = uint8_t(v[2 + 4 * s]);
        f->ratio_extra[s] = uint8_t(v[3 + 4 * s]);
        f->colour[s] = uint8_t(v[4 + 4 * s]);
    }
    f->team_size = uint8_t(v[17]);
    f->team_groove = uint8_t(v[18]);
    f->tavrik_style_meter = v[18] >= 3 ? 1 : 0;
    // Slots 0 to 2 get the order 0, 1, 2 in place of the text's; slot 3 keeps the order it was
    // given above.
    for (int s = 0; s < 3; ++s)
        f->team_order[s] = uint8_t(s);
    if (netset_hooks.flow_keep_side) netset_hooks.flow_keep_side(side);
    netset_lock();
    // Zero-based, unlike kept_side. The log of the match's beginning compares it with its own side
    // index to add "(kept)".
    n.kept_applied_side = side;
    netset_unlock();
    const GameState* g = game_state();
    log_line("online: the winner's team kept from the set's last match (side %d: team %d %d %d, groove %d; "
             "players in "
             "%d, joining %d)",
             side + 1, v[1], v[5], v[9], v[18], g ? int(g->players_in) : 0, g ? int(g->players_joining) : 0);
    return 1;
}
