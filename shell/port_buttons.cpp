// The port's buttons in the input words, the blind test, the replay takeover, the report
// card's opening and the loop's queries.
#include "shell/port_buttons.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "draw/paint.h"
#include "lobby_pages/lobby_pages.h"
#include "menus/menu.h"
#include "online/lobby.h"
#include "lobby_pages/lobby_page.h"
#include "online/netset.h"
#include "online/roll.h"
#include "replays/replay.h"
#include "replays/replay_page.h"
#include "game/training/training.h"
#include "runtime/game.h"
#include "runtime/records.h"
#include "base/cfg.h"
#include "shell/clock.h"
#include "base/log.h"
#include "shell/loop.h"
#include "shell/loop_internal.h"
#include "base/run_words.h"
#include "sound/snd.h"
#include "hud/hud.h"

// Turns the two players' input words into the words the game gets and a set of action bits for the
// loop. New presses are found by comparing each raw word with the one kept from the last pass, so
// that copy is replaced only after both players' steps have run. The rest of the code runs the
// blind test, whose state goes from 0 (none) through 1 (running) and 2 (speed shown) to 3 (shown
// already), starts and restarts a takeover from what replay_watch keeps, and answers the loop's
// questions about where the game is.
BlindTest app_blind_test;

enum {
    VERSUS_PAUSE_PASSES = 60,
    BLIND_SHOWN_MS = 2999,
    TRAINING_REQUEST_LK = 8,
    TRAINING_REQUEST_LP = 16,
};

// What the port buttons remember of each player.
struct PortPlayer {
    uint32_t last;          // the word of the last pass, as read
    int32_t shortcut_alone; // the shortcut pressed and no other button since
    // Passes in a row with Pause held; the first pass without it sets this back to 0.
    int32_t pause_passes;
    uint32_t mask; // buttons used with the shortcut, out of the game until released
};
static PortPlayer g_players[2];

void app_port_buttons_reset(void) {
    // The last words become 0 too, so a button held across the reset counts as newly pressed on
    // the next pass.
    memset(g_players, 0, sizeof g_players);
}

static unsigned long long loop_frame(void) {
    return (unsigned long long)app_loop_frames();
}

// 0 none, 1 left, 2 right, 3 down and left, 4 down and right, 5 down alone; left is looked
// at before right.
static int restart_position(uint32_t word) {
    const int down = (word & 0x20) != 0, left = (word & 0x40) != 0, right = (word & 0x80) != 0;
    // The diagonals come first, as the plain sides would otherwise hide them: 0x60 gives 3, while
    // left and right together, 0xC0, give 1.
    if (down && left) return 3;
    if (down && right) return 4;
    if (left) return 1;
    if (right) return 2;
    return down ? 5 : 0;
}

// The shortcut pressed and released alone shows the blind test's speed.
static void shortcut_alone_step(PortPlayer& player, uint32_t word) {
    const uint32_t pressed = word & ~player.last;
    if (pressed & PORT_SHORTCUT) player.shortcut_alone = 1;
    // After the line above, so another button pressed in the same pass spoils the shortcut as
    // well. A button held since before does not, as only new presses count.
    if (pressed & ~PORT_SHORTCUT) player.shortcut_alone = 0;
    const bool released = (player.last & PORT_SHORTCUT) && !(word & PORT_SHORTCUT);
    if (!released) return;
    // Only state 1 qualifies, so a test shows its speed once.
    if (player.shortcut_alone && app_blind_test.state == 1 && training_mode_active()) {
        app_blind_test.state = 2;
        app_blind_test.shown_ms = GetTickCount64();
        log_line("frame %llu: BlindTest's speed shown", loop_frame());
    }
    player.shortcut_alone = 0;
}

static int player_step(int index, uint32_t* word_io, int training) {
    PortPlayer& player = g_players[index];
    uint32_t word = *word_io;
    const uint32_t pressed = word & ~player.last;
    int actions = 0;
    player.pause_passes = (word & PORT_PAUSE) ? player.pause_passes + 1 : 0;
    // In a versus fight that is not a replay, a tap of Pause does nothing: it has to be held for
    // 60 passes. The test is for equality, so one long hold opens the menu once; elsewhere the
    // press itself opens it.
    const int opens = !training_versus_fight_running() || replay_watch.watching
                          ? (pressed & PORT_PAUSE) != 0
                          : player.pause_passes == VERSUS_PAUSE_PASSES;
    if (opens) {
        actions |= PORT_ACT_MENU;
        menu_player = index;
        // In a versus fight the player who held Pause is the human side the training asks for.
        if (player.pause_passes == VERSUS_PAUSE_PASSES && training_versus_fight_running())
            training_versus_human_side = index;
    }
    // Taken out whether or not the menu opens, so the game does not see Pause here.
    word &= ~PORT_PAUSE;
    if (replay_watch.takeover && (pressed & PORT_RESTART)) actions |= PORT_ACT_TAKEOVER_AGAIN;
    if (training) {
        if (pressed & PORT_RESTART) training_request_restart(restart_position(word));
        // Drops the buttons released by now, before new ones are added. LK pressed with the
        // shortcut stays hidden when the shortcut is let go first, and reaches the game again only
        // after LK itself was released.
        player.mask &= word;
        if (word & PORT_SHORTCUT) {
            if (pressed & PORT_LK) training_request(TRAINING_REQUEST_LK);
            if (pressed & PORT_LP) training_request(TRAINING_REQUEST_LP);
            if (pressed & PORT_MK) actions |= PORT_ACT_FREEZE;
            // Takes in buttons that were held before the shortcut too, not just the new presses
            // that made a request.
            player.mask |= word & (PORT_LP | PORT_LK | PORT_MK);
        }
        word &= ~player.mask;
    } else {
        // Outside training no button is held back, so a mask left from training must not last.
        player.mask = 0;
    }
    *word_io = word & PORT_BITS_OUT;
    return actions;
}

int app_port_buttons(uint32_t words[2]) {
    // The words as read are kept apart because player_step changes them. If the changed words were
    // remembered, a button taken out would look newly pressed on every pass.
    const uint32_t read[2] = {words[0], words[1]};
    for (int i = 0; i < 2; i++)
        shortcut_alone_step(g_players[i], read[i]);
    const int training = training_mode_active();
    int actions = 0;
    for (int i = 0; i < 2; i++)
        actions |= player_step(i, &words[i], training);
    for (int i = 0; i < 2; i++)
        g_players[i].last = read[i];
    // Either player's stick drives the dummy, and the two are joined.
    const uint32_t stick = (read[0] | read[1]) & PORT_DUMMY_DIRECTIONS;
    if (training && stick) {
        // The stick's directions become the dummy's own: the game takes no other direction bits.
        static const struct {
            uint32_t stick, direction;
        } ways[] = {{PORT_DUMMY_UP, PORT_UP},
                    {PORT_DUMMY_DOWN, PORT_DOWN},
                    {PORT_DUMMY_LEFT, PORT_LEFT},
                    {PORT_DUMMY_RIGHT, PORT_RIGHT}};
        uint32_t directions = 0;
        for (const auto& way : ways)
            if (stick & way.stick) directions |= way.direction;
        const int dummy = training_dummy_side() ? 1 : 0;
        // Only the direction bits are replaced: the buttons in the dummy's word stay.
        words[dummy] = (words[dummy] & ~PORT_DIRECTIONS) | directions | PORT_DUMMY_DRIVEN;
    }
    return actions;
}

// ---- the blind test ----

void app_blind_test_pass(int menu_open, int offline_training) {
    BlindTest& t = app_blind_test;
    // A request made under the menu waits here until the menu has closed.
    if (t.request && !menu_open) {
        t.request = 0;
        t.state = 1;
        t.shown_ms = 0;
        // The multiplication by a large odd number carries the counter's quickly changing low bits
        // up into the top bit. That bit, read as the sign below, picks the player's own clock rate
        // or the default one.
        const uint64_t draw = (uint64_t)app_counter() * 0x9E3779B97F4A7C15ull;
        t.rate_mhz = (int64_t)draw < 0 ? cfg_read_int(&port_settings.clock_rate_mhz) : CLOCK_RATE_DEFAULT;
        log_line("frame %llu: BlindTest begun (%d.%03d frames a second)", loop_frame(), t.rate_mhz / 1000,
                 t.rate_mhz % 1000);
    }
    // Comes after the start, so a test begun outside offline training ends in the same pass.
    if (t.state != 0 && (menu_open || !offline_training)) {
        t.state = 0;
        log_line("frame %llu: BlindTest ended", loop_frame());
    }
    // The speed is shown for 3000 ms. State 3 still keeps the test's rate in force, as
    // app_blind_test_rate gives it for any state but 0.
    if (t.state == 2 && GetTickCount64() - t.shown_ms > BLIND_SHOWN_MS) t.state = 3;
}

int32_t app_blind_test_rate(void) {
    return app_blind_test.state != 0 ? app_blind_test.rate_mhz : 0;
}

// ---- the takeover ----

int app_fight_in_phase_4(void) {
    return training_fight_running() && game_state()->phase[0] == 4;
}

// A takeover could start now (none runs).
static int takeover_possible(void) {
    const ReplayWatch& w = replay_watch;
    return w.watching && w.playback == 1 && !w.leaving && w.panels == 0 && w.seek_target == 0 &&
           w.round_seek == 0 && !w.running_unseen && game_started() && app_fight_in_phase_4();
}

void app_takeover_begin(int player) {
    ReplayWatch& w = replay_watch;
    if (w.takeover || !takeover_possible()) return;
    // Taken before anything is changed: if it fails, the replay and what an earlier takeover kept
    // are left as they were.
    ReplaySnapshot* snapshot = roll_take_snapshot();
    if (!snapshot) {
        log_line("replays: no takeover: the game could not be kept");
        return;
    }
    roll_free_snapshot(w.snapshot);
    w.snapshot = snapshot;
    free(w.training_saved);
    // The takeover goes on without this memory; a restart then resets the training data instead of
    // restoring it.
    w.training_saved = static_cast<uint8_t*>(malloc(size_t(training_snapshot_size())));
    if (w.training_saved) training_snapshot_save(w.training_saved);
    replay_save_position(w.recorder_position);
    w.language_saved = language_english;
    // Has to be read before the step is set to 2 below, or the watcher's own speed would be lost.
    w.speed_step_saved = w.speed_step;
    w.takeover_frame = replay_playback_frame();
    app_clock_restart();
    w.paused = 0;
    w.takeover_countdown = 0;
    w.speed_step = 2;
    app_clock_set_rate(CLOCK_RATE_DEFAULT);
    // Holds the player's index plus 1, as 0 means no takeover: index 1 gives 2, any other value 1.
    w.takeover = player == 1 ? 2 : 1;
    w.takeover_started = 1;
    log_line("replays: takeover: player %d played from the replay's frame %u", w.takeover, w.takeover_frame);
}

void app_takeover_restart(void) {
    ReplayWatch& w = replay_watch;
    if (!w.takeover) return;
    // The snapshot is not freed here, so the same takeover can be restarted again and again from
    // its first frame.
    roll_restore_snapshot(w.snapshot);
    if (w.training_saved)
        training_snapshot_restore(w.training_saved);
    else
        training_data_reset();
    replay_restore_position(w.recorder_position);
    if (language_english != w.language_saved) app_set_game_language(w.language_saved);
    snd_stop_game_sounds();
    w.takeover_started = 1;
    w.takeover_countdown = 0;
}

// ---- the loop's queries ----

int app_states_allowed(void) {
    const GameState* state = game_state();
    const int lobby = lobby_connection_state();
    // Play mode 0 is the one app_report_place calls arcade. A players_in other than 1 or 2 refuses
    // states, as does a set, its fade, an open lobby page or a lobby connection in state 1 or 2.
    return game_started() && state->mode[0] == 2 && state->play_mode == 0 &&
                   (state->players_in == 1 || state->players_in == 2) && netset_state() == 0 &&
                   !netset_fade_active() && !lobby_page_is_open() && lobby != 1 && lobby != 2
               ? 1
               : 0;
}

// Gives 2 while a takeover runs, 1 when one could start now and 0 otherwise.
int app_takeover_state(void) {
    if (replay_watch.takeover) return 2;
    return takeover_possible() ? 1 : 0;
}

int app_replay_panel_info(NetScoreInfo* record) {
    const ReplayWatch& w = replay_watch;
    const ReplayHead& head = w.head;
    // One name is enough for the panel; with both empty there is none.
    const int has_players = head.players[0][0] || head.players[1][0];
    if (!w.watching || w.playback != 1 || w.takeover || !has_players) return 0;
    memset(record, 0, sizeof *record);
    for (int side = 0; side < 2; side++) {
        snprintf(record->names[side], sizeof record->names[side], "%.15s", head.players[side]);
        record->wins[side] = head.set_wins[side];
        // Stays -1 when no delay entry applies yet at the frame played.
        record->delays[side] = -1;
    }
    const int winner = netset_round_winner();
    // Adds the round's winner to the wins kept in the head: 2 to 1 with winner 0 shows as 3 to 1.
    // Any other value adds nothing.
    if (winner == 0 || winner == 1) record->wins[winner]++;
    const uint32_t frame = replay_playback_frame();
    // Held between 0 and the array's size, so a count out of range in the head cannot take the
    // loop outside the array.
    const int delays = head.delay_count < 0                    ? 0
                       : head.delay_count > int(REPLAY_DELAYS) ? int(REPLAY_DELAYS)
                                                               : head.delay_count;
    for (int i = 0; i < delays; i++) {
        // The last entry not past the current frame stays. With entries at frames 0, 300 and 900,
        // frame 500 shows those of 300, which relies on the entries being in frame order.
        if (head.delays[i].frame > frame) continue;
        record->delays[0] = head.delays[i].delays[0];
        record->delays[1] = head.delays[i].delays[1];
    }
    record->first_to = head.set ? head.set_ft : -1;
    record->ping = -1;
    record->rollback_depth = -1;
    return 1;
}

const char* app_report_place(void) {
    // The first test that holds names the place, so the order matters: a set is reported as such
    // even with the menu open over it.
    if (netset_state() != 0) return "online set";
    if (lobby_page_is_open()) return "online lobby";
    if (replay_page_active()) return "replays page";
    if (replay_watch.watching) return "watching a replay";
    if (menu_is_open()) return "menu";
    if (!game_started()) return "starting";
    const GameState* state = game_state();
    if (state->mode[0] == 1) return "title";
    if (state->mode[0] == 3) return "main menu";
    static const char* const play_modes[] = {"arcade", "survival",   "versus", "training", "groove edit",
                                             "online", "color edit", "replay", "options"};
    // The limit is the number of names in the table; a larger play mode falls through to the plain
    // word.
    if (state->mode[0] == 2 && state->play_mode < 9) return play_modes[state->play_mode];
    return "game";
}

void app_open_report_card(void) {
    if (report_card_is_open()) return;
    const int64_t f = app_counter_frequency();
    int64_t start = app_counter();
    int32_t width = 0, height = 0;
    // Read before the card opens, so that the picture shows the game without the card.
    uint32_t* picture = paint_read_window(&width, &height);
    log_line("report: the window read (%dx%d) in %.1f ms", width, height, app_ms(app_counter() - start, f));
    start = app_counter();
    report_card_open(picture, width, height, app_report_place());
    log_line("report: the card opened in %.1f ms", app_ms(app_counter() - start, f));
}
