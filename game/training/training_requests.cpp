// The training's requests (posted by the menus and the controls, carried out between frames),
// the questions about the game's state, the instant restart and the fighters' placements.
#include <stdlib.h>
#include <string.h>

#include "game/training/training_game.h"
#include "game/training/training.h"
#include "game/training/training_internal.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/gsnd.h"

// Requests are gathered as bits in one word, with a single value beside them, and wait until a
// poll finds the game in a state that admits them. The poll empties the word and passes the
// accepted bits on to be executed, which edits the game's state directly or calls hooks that may
// be null. A restart also leaves a placement kind behind, and this is used later, once both
// fighters have a nonzero state. The questions read the same game state, answer 0 while there is
// no game memory, and decide which requests the poll lets through.
int32_t training_versus_human_side;

namespace {

uint32_t g_word;
// One value serves all the pending bits, so a later request that carries a value replaces the
// earlier one.
int32_t g_value;
int g_pending_placement; // 0 none

// Null until the game memory exists, which is why each question tests the pointer before reading
// through it.
const GameStateView* state(void) {
    return gmem_base() ? view(game_state()) : nullptr;
}

bool mode_is(const GameStateView* g, int b0, int b1, int b2, int b3) {
    return g->mode[0] == b0 && g->mode[1] == b1 && g->mode[2] == b2 && g->mode[3] == b3;
}

// Leaves mode[0] and the phase to the caller, so it also holds in phases other than 4.
bool fight_mode(const GameStateView* g) {
    return g->mode[1] == 1 && g->mode[2] == 2 && g->mode[3] == 2;
}

bool in_fight_at_phase_4(const GameStateView* g) {
    return mode_is(g, 2, 1, 2, 2) && g->phase[0] == 4;
}

bool replay_playing(void) {
    const int32_t* playback = training_game_hooks.replay_watch_playback;
    return playback && *playback == 1;
}

// Does not test for game memory as state() does, so callers must already know it is there.
GameStateView* game(void) {
    return view(game_state());
}

// The pending end mark written at the tape position, when the position is on the tape.
void write_pending_end_mark(void) {
    uint8_t* live = gmem_training();
    if (!live[TRAINING_END_MARK_PENDING]) return;
    // The flag is cleared before the range check, so a mark whose position is off the tape is
    // dropped and not tried again.
    live[TRAINING_END_MARK_PENDING] = 0;
    const int16_t at = training_record_s16(TRAINING_TAPE_POSITION);
    if (at < 0 || at >= TRAINING_TAPE_WORDS) return;
    const uint16_t mark = 0x8000;
    // The position counts 16-bit words: position 10 writes bytes 20 and 21.
    memcpy(gmem_training_display() + 2 * at, &mark, 2);
}

// The width of a fighter's body: the 16-bit field at byte 4 of its current body-box entry
// (entry number = byte 3 of its current hurt-box record), 28 when it has none or the entry
// is not inside the game's memory.
int body_width(Fighter* fighter) {
    const FighterView* f = view(fighter);
    const uint8_t* hurt = static_cast<const uint8_t*>(f->hurt_boxes);
    const uint8_t* body = static_cast<const uint8_t*>(f->body_boxes);
    if (!hurt || !body || !gmem_holds_data(hurt, 4)) return 28;
    // Entries are 8 bytes long, so entry number 5 starts at byte 40 and its width is read from
    // byte 44.
    const uint8_t* entry = body + 8 * hurt[3];
    if (!gmem_holds_data(entry, 8)) return 28;
    int16_t width;
    memcpy(&width, entry + 4, 2);
    return width;
}

// Returns a reference so that placement can swap or zero the fraction in place, together with x.
uint16_t& x_fraction(Fighter* fighter) {
    return *reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(fighter) + 84);
}

} // namespace

// ---- Questions.

int training_fight_running(void) {
    const GameStateView* g = state();
    return g && fight_mode(g);
}

int training_mode_active(void) {
    const GameStateView* g = state();
    return g && in_fight_at_phase_4(g) && g->play_mode == 3;
}

int training_versus_fight_running(void) {
    const GameStateView* g = state();
    return g && g->play_mode == 2 && g->mode[0] == 2 && g->versus_game && fight_mode(g);
}

int training_replay_fight_playing(void) {
    const GameStateView* g = state();
    return g && replay_playing() && in_fight_at_phase_4(g);
}

int training_arcade_fight_running(void) {
    const GameStateView* g = state();
    return g && g->play_mode == 0 && g->mode[0] == 2 && !g->versus_game && fight_mode(g);
}

int training_arcade_game(void) {
    const GameStateView* g = state();
    return g && g->play_mode == 0 && g->mode[0] == 2 && !g->versus_game;
}

int training_at_select(void) {
    const GameStateView* g = state();
    return g && g->play_mode == 3 && g->mode[0] == 2 && g->mode[1] == 1 && g->mode[2] == 1;
}

int training_versus_game(void) {
    const GameStateView* g = state();
    return g && g->play_mode == 2 && g->mode[0] == 2 && g->versus_game;
}

int training_overlay_data_on(void) {
    const GameStateView* g = state();
    return g && in_fight_at_phase_4(g) && (g->play_mode == 3 || replay_playing());
}

int training_dummy_side(void) {
    const GameStateView* g = state();
    return g ? g->chosen_by & 1 : 0;
}

// Outside a versus game, a lone player in the game decides the side. With players_in at any other
// value the answer is the side opposite the dummy: chosen_by 1 gives dummy side 1 and player side
// 0.
int training_player_side(void) {
    const GameStateView* g = state();
    if (!g) return 0;
    if (training_versus_game()) return training_versus_human_side & 1;
    if (g->players_in == 1) return 0;
    if (g->players_in == 2) return 1;
    return ~g->chosen_by & 1;
}

// ---- Requests.

void training_request(uint32_t bits) {
    g_word |= bits;
}

void training_request_value(uint32_t bits, int value) {
    g_word |= bits;
    g_value = value;
}

void training_request_restart(int kind) {
    training_request_value(TRAINING_RESTART, kind);
}

// Also drops a placement still waiting from an earlier restart, which emptying the word alone
// would leave behind.
void training_requests_forget(void) {
    g_word = 0;
    g_value = 0;
    g_pending_placement = 0;
}

// Only looks: the word and the value stay as they are for the next poll.
uint32_t training_requests_pending(int32_t* value) {
    if (value) *value = g_value;
    return g_word;
}

// The first branch that matches wins and empties the whole word, so bits it does not execute are
// lost. Returns the bits executed, or 0 when nothing was carried out.
uint32_t training_poll_requests(int32_t* value) {
    const uint32_t w = g_word;
    int32_t out = 0;
    uint32_t done = 0;
    if ((w & (TRAINING_OPTIONS_BACK | TRAINING_OPTIONS_SUB)) && training_game_hooks.scene_options_state &&
        training_game_hooks.scene_options_state()) {
        out = g_value;
        // Emptied before executing, so a request posted while this one is carried out is kept for
        // the next poll.
        g_word = 0;
        g_value = 0;
        done = w & (TRAINING_OPTIONS_BACK | TRAINING_OPTIONS_SUB);
        training_execute_request(done, out);
    } else if ((w & TRAINING_START_ARCADE) && training_arcade_game()) {
        g_word = 0;
        done = w & (TRAINING_START_ARCADE | TRAINING_START_VERSUS);
        training_execute_request(done, 0);
    } else if ((w & TRAINING_START_VERSUS) && training_versus_game()) {
        g_word = 0;
        done = w & (TRAINING_START_ARCADE | TRAINING_START_VERSUS);
        training_execute_request(done, 0);
    } else if ((w & TRAINING_LEAVE) && training_at_select()) {
        g_word = 0;
        done = TRAINING_LEAVE;
        training_execute_request(done, 0);
    } else if (!training_mode_active()) {
        // Outside an active training fight, requests that no earlier branch took are discarded, so
        // they cannot fire later in a different state.
        g_word = 0;
        g_value = 0;
    } else if (w && !gmem_match_hold()[0]) {
        out = g_value;
        g_word = 0;
        g_value = 0;
        done = w;
        training_execute_request(done, out);
    }
    if (value) *value = out;
    return done;
}

// The options, start and leave requests each return at once and exclude whatever follows. The last
// four can combine in one call, in the order apply, record, playback, restart, so settings are
// applied before a restart posted with them.
void training_execute_request(uint32_t bits, int32_t value) {
    GameStateView* g = game();
    uint8_t* live = gmem_training();
    if (bits & (TRAINING_OPTIONS_BACK | TRAINING_OPTIONS_SUB)) {
        if (training_game_hooks.scene_leave_options)
            training_game_hooks.scene_leave_options((bits & TRAINING_OPTIONS_SUB) ? value : -1);
        return;
    }
    if (bits & TRAINING_START_ARCADE) {
        if (training_game_hooks.flow_clear_match_state) training_game_hooks.flow_clear_match_state();
        if (training_game_hooks.flow_start_game) training_game_hooks.flow_start_game(g->chosen_by);
        return;
    }
    if (bits & TRAINING_START_VERSUS) {
        if (training_game_hooks.flow_clear_match_state) training_game_hooks.flow_clear_match_state();
        g->continues_allowed = 0;
        g->join_blocked = 1;
        g->versus_game = 1;
        gsnd_music_stop();
        if (training_game_hooks.flow_start_game) training_game_hooks.flow_start_game(3);
        return;
    }
    if (bits & TRAINING_LEAVE) {
        // A running recording or playback is ended first, while training_return_action still holds
        // the action to go back to.
        if (live[TRAINING_DUMMY_ACTION] >= TRAINING_ACTION_RECORD) training_return_to_action();
        training_return_action = -1;
        live[TRAINING_TAPE_PRESENT] = 0;
        gsnd_stop_all_kind1();
        gsnd_music_stop();
        g->mode[2] = g->mode[3] = 0;
        g->phase[0] = g->phase[1] = g->phase[2] = 0;
        g->players_entered = 3;
        g->players_in = 0;
        g->players_joining = 3;
        return;
    }
    if (bits & TRAINING_APPLY) {
        // Treats training_action as the first of two adjacent bytes, one per side, and picks the
        // dummy's.
        const uint8_t d = reinterpret_cast<const uint8_t*>(&g->training_action)[g->chosen_by & 1];
        // The return action matters only while recording or playing back. Then an ordinary choice
        // becomes the action to go back to; if the choice is itself record or playback, the
        // remembered action stays, or becomes 0 when there was none.
        if (live[TRAINING_DUMMY_ACTION] < TRAINING_ACTION_RECORD)
            training_return_action = -1;
        else if (d < TRAINING_ACTION_RECORD)
            training_return_action = int8_t(d);
        else if (training_return_action < 0)
            training_return_action = 0;
        // Settings are applied in the running fight, except when the dummy leaves CPU control,
        // which takes a restart.
        if (d == TRAINING_ACTION_CPU || live[TRAINING_DUMMY_ACTION] != TRAINING_ACTION_CPU)
            training_apply_settings();
        else
            training_instant_restart();
    }
    if (bits & TRAINING_RECORD) {
        // A second record request ends the recording, after its end mark has been written at the
        // tape position.
        if (live[TRAINING_DUMMY_ACTION] == TRAINING_ACTION_RECORD) {
            write_pending_end_mark();
            training_return_to_action();
        } else {
            training_switch_dummy(TRAINING_ACTION_RECORD, TRAINING_ACTION_PLAYBACK);
        }
    }
    if (bits & TRAINING_PLAYBACK) {
        if (live[TRAINING_DUMMY_ACTION] == TRAINING_ACTION_PLAYBACK) {
            training_return_to_action();
        } else if (live[TRAINING_TAPE_PRESENT]) {
            // A recording may still owe its end mark, so it is written before playback takes over.
            // Without a tape the request does nothing.
            write_pending_end_mark();
            training_switch_dummy(TRAINING_ACTION_PLAYBACK, TRAINING_ACTION_RECORD);
        }
    }
    if (bits & TRAINING_RESTART) {
        training_instant_restart();
        // Kept for training_place_pending; a value of 0 means no placement and cancels one still
        // waiting.
        g_pending_placement = value;
    }
}

void training_instant_restart(void) {
    training_reversals_clear();
    gsnd_stop_all_kind3();
    if (app_test_mode_on) {
        log_line("restart asked at frame %llu", static_cast<unsigned long long>(app_loop_frames()));
        // In test mode the restart goes through the phase fields instead of the hook, unless the
        // environment variable is set.
        if (!getenv("VEXA_INSTANT_RESTART")) {
            GameStateView* g = game();
            g->phase[0] = 1;
            g->phase[1] = 0;
            return;
        }
    }
    if (training_game_hooks.flow_training_restart) training_game_hooks.flow_training_restart();
}

void training_place_pending(void) {
    if (!g_pending_placement) return;
    // Until both fighters have a nonzero state the kind stays pending, so this can be called
    // repeatedly.
    if (!view(training_fighter(0))->state[0] || !view(training_fighter(1))->state[0]) return;
    const int kind = g_pending_placement;
    g_pending_placement = 0;
    training_place_fighters(kind);
}

// Kinds 1 and 3 use the left end of the scroll range, 2 and 4 the right. The dummy is cornered in
// 2 and 3, the other fighter in 1 and 4. Kind 5 swaps the two fighters' places.
void training_place_fighters(int kind) {
    training_reversals_clear();
    Fighter* a = training_fighter(0);
    Fighter* b = training_fighter(1);
    if (kind == 5) {
        FighterView* fa = view(a);
        FighterView* fb = view(b);
        const int16_t x = fa->x;
        fa->x = fb->x;
        fb->x = x;
        const uint16_t fraction = x_fraction(a);
        x_fraction(a) = x_fraction(b);
        x_fraction(b) = fraction;
        // Facing is swapped along with position, so each fighter takes over the direction held at
        // its new spot.
        const uint8_t faces = fa->faces_right;
        fa->faces_right = fb->faces_right;
        fb->faces_right = faces;
        return;
    }
    if (kind < 1 || kind > 4) return;
    const int dummy = training_dummy_side();
    const int cornered_side = (kind == 1 || kind == 4) ? dummy ^ 1 : dummy;
    Fighter* c = training_fighter(cornered_side);
    Fighter* o = training_fighter(cornered_side ^ 1);
    const int widths = body_width(c) + body_width(o);
    StageScreenView* screen = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
    const bool left = kind == 1 || kind == 3;
    const int16_t s = left ? screen->scroll_left : screen->scroll_right;
    // The cornered fighter stands 160 from the scroll position and the other is one sum of body
    // widths further in. With scroll_left 200 and both widths 28, they stand at 40 and 96; with
    // scroll_right 800, at 960 and 904.
    view(c)->x = int16_t(left ? s - 160 : s + 160);
    view(o)->x = int16_t(left ? view(c)->x + widths : view(c)->x - widths);
    // The screen moves to the same limit the positions were derived from, and the fractions are
    // zeroed so that no part of the old position remains.
    screen->scroll = s;
    screen->scroll_fraction = 0;
    x_fraction(a) = 0;
    x_fraction(b) = 0;
}
