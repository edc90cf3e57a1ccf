// The game's pause: the pause record's reset, and the per-frame check that pauses the fight for
// a side's Start or a missing pad and resumes it when the pausing side's request is cleared or
// every pad is back. The game's fiber, once a fight frame while the round clock runs.
#include "game/flow/pause.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Decides once a frame whether the fight is paused. Each side's pad, port and training action
// become a request in the pause record, side 0 first, and pause_check turns both requests and the
// current state into the next state. The menu ends a pause by clearing the pausing side's request,
// which the next check reads as the wish to resume. The port states are kept at the end of a full
// check so that the next one can tell a pad that has just come back.
enum : int32_t {
    CHARACTERS = 48,
    ACTION_HUMAN_DUMMY = 4,
    ACTION_OTHER_PAD = 5,
    SOUND_DECIDE = 146,
    PAN_MIDDLE = 8,
    REQUEST_MISSING = 1,
    REQUEST_PAUSE = 2,
    STATE_MISSING = 4,
};
enum : uint16_t { PAD_START = 0x8000, PAD_HELD_BLOCKS = 0x10, RESET_CHORD = 0x8330 };

GameStateView* game(void) {
    return flow_game();
}
const Pad* pad(int32_t i) {
    return pause_pad(i);
}
const PadPort* port(int32_t i) {
    return pause_port(i);
}
FighterView* fighter(int32_t side) {
    return flow_fighter(side);
}
uint8_t training_action(int32_t side) {
    return pause_training_action(side);
}

void release_music(void) {
    if (!game()->music_paused) return;
    game()->music_paused = 0;
    gsnd_music_mute();
}

void open_pause(PauseMenu* p) {
    p->window_hidden = 0;
    p->item = p->item_step = 0;
    p->idle_timer = PAUSE_IDLE_FRAMES;
    p->delay = PAUSE_INPUT_DELAY;
    // A pad can go missing while a side already holds the pause, so this also runs with the music
    // paused; the flag keeps the silencing to once.
    if (!game()->music_paused) {
        game()->music_paused = 1;
        gsnd_silence();
    }
    gsnd_common_sound(SOUND_DECIDE, PAN_MIDDLE);
}

// The fighter's place in character_order, 0 when it is not there.
uint8_t order_place(int32_t character) {
    const uint8_t* order = game_table_character_order();
    for (int32_t i = 0; i < CHARACTERS; ++i)
        if (order[i] == character) return uint8_t(i);
    return 0;
}

void side_request(PauseMenu* p, int32_t s) {
    GameStateView* g = game();
    // The pause menu sets start_marker for its exit and restart fades, and until it is cleared no
    // request changes.
    if (g->start_marker) return;
    if (g->play_mode == PLAY_TRAINING) {
        // The mask is renewed before this side's own bit is tested. With side 0 chosen and side 1
        // a human dummy, the first call gives 1 and the second 3, so both may pause.
        if ((g->chosen_by >> s) & 1 || training_action(s) != ACTION_HUMAN_DUMMY)
            p->sides = g->chosen_by;
        else
            p->sides |= uint8_t(1 << s);
    }
    if (!((p->sides >> s) & 1)) return;
    const int32_t other = 1 - s;
    if (!port(s)->connected) {
        if (!g->card_busy) p->requests[s] = REQUEST_MISSING;
        return;
    }
    if (p->state & STATE_MISSING) {
        // A pad that is back since the last check drops its missing request, but the side that
        // holds the pause gets its pause request again; with 0 there the fight would resume as
        // soon as the notice ends.
        if (!p->pads_present[s]) p->requests[s] = (p->state >> s) & 1 ? REQUEST_PAUSE : 0;
        return;
    }
    const Pad* own = pad(s);
    if (!(own->pressed & PAD_START) || (p->state >> s) & 1 || (own->held & RESET_CHORD) == RESET_CHORD)
        return;
    // Side 0 is asked first, so it wins when both press Start in one frame.
    if (p->requests[other] == REQUEST_PAUSE) return;
    const int32_t holder =
        g->play_mode == PLAY_TRAINING && training_action(other) == ACTION_OTHER_PAD ? other : s;
    const Pad* fighter_pad = fighter(holder)->pad;
    if ((fighter_pad && (fighter_pad->held & PAD_HELD_BLOCKS)) || flow_pad_confirm(s)) return;
    p->requests[s] = REQUEST_PAUSE;
}

} // namespace

PauseMenu* pause_menu(void) {
    return reinterpret_cast<PauseMenu*>(gmem_match_hold());
}

const Pad* pause_pad(int32_t side) {
    return reinterpret_cast<const Pad*>(gmem_pad(side));
}

const PadPort* pause_port(int32_t side) {
    return reinterpret_cast<const PadPort*>(gmem_pad_ports() + sizeof(PadPort) * uint32_t(side));
}

uint8_t pause_training_action(int32_t side) {
    return reinterpret_cast<const uint8_t*>(&flow_game()->training_action)[side & 1];
}

void pause_reset(void) {
    PauseMenu* p = pause_menu();
    GameStateView* g = game();
    p->state = p->sides = p->window_hidden = 0;
    p->requests[0] = p->requests[1] = 0;
    p->item = 0;
    p->idle_timer = PAUSE_IDLE_FRAMES;
    p->delay = PAUSE_INPUT_DELAY;
    release_music();
    if (g->mode_flags == MODE_FLAGS_GAME) {
        const uint8_t mask = g->play_mode == PLAY_TRAINING ? g->chosen_by : g->players_in;
        p->sides = mask;
        p->pads_present[0] = mask & 1;
        p->pads_present[1] = (mask >> 1) & 1;
    }
    for (int32_t s = 0; s < 2; ++s) {
        gmem_pause_fighter_choice()[s] = order_place(fighter(s)->character);
        gmem_pause_row_values()[s] = 0;
        gmem_pause_side_choice()[s] = 0;
    }
}

void pause_check(void) {
    PauseMenu* p = pause_menu();
    // delay blocks input only while idle_timer runs; at 0 the same field is the dim level and must
    // not be counted down here. pads_present stays untouched in these frames, so a pad that comes
    // back during them is still seen as a change afterwards.
    if (p->idle_timer > 0 && p->delay > 0) {
        --p->delay;
        return;
    }
    side_request(p, 0);
    side_request(p, 1);
    const int missing = p->requests[0] == REQUEST_MISSING || p->requests[1] == REQUEST_MISSING;
    if (p->state == 0) {
        if (missing) {
            p->state = STATE_MISSING;
            open_pause(p);
        } else if (p->requests[0] == REQUEST_PAUSE) {
            p->state = 1;
            p->requests[1] = 0;
            open_pause(p);
        } else if (p->requests[1] == REQUEST_PAUSE) {
            p->state = 2;
            p->requests[0] = 0;
            open_pause(p);
        }
    } else if ((p->state & STATE_MISSING) && !missing) {
        // Only the missing bit goes. State 5, side 0 paused with a pad lost, becomes 1 and returns
        // to the menu; state 4 becomes 0 and the fight goes on.
        p->state &= uint8_t(~STATE_MISSING);
        p->window_hidden = 0;
        p->delay = PAUSE_INPUT_DELAY;
        p->item = p->item_step = 0;
        p->idle_timer = PAUSE_IDLE_FRAMES;
        if (p->state == 0) release_music();
    } else if (missing) {
        // Opened once: a pad that stays missing keeps the notice without sounding again.
        if (!(p->state & STATE_MISSING)) {
            p->state |= STATE_MISSING;
            open_pause(p);
        }
    } else if (((p->state & 1) && p->requests[0] == 0) || ((p->state & 2) && p->requests[1] == 0)) {
        p->state = 0;
        p->requests[0] = p->requests[1] = 0;
        p->idle_timer = PAUSE_IDLE_FRAMES;
        p->delay = PAUSE_INPUT_DELAY;
        release_music();
    }
    p->pads_present[0] = port(0)->connected ? 1 : 0;
    p->pads_present[1] = port(1)->connected ? 1 : 0;
}
