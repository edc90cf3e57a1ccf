// The dummy in a training fight: its pad word by its action, the tape it records and plays
// back, the damage readouts and the input history drawn for the human. All of it lives in
// the game's memory (the live record and the tape area), so states and replays carry it.
#include <string.h>

#include "draw/layers.h"
#include "game/training/training_game.h"
#include "game/training/training.h"
#include "game/training/training_internal.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"

namespace {

// Drives the training dummy's pad and keeps what is shown about the fight. training_pad_step
// refreshes the readouts, then by the action byte writes a fixed word, hands the fighter to the
// computer, or runs recording or playback. Those two share one state byte, timer, position and
// tape, so a change of action must put the state back to 0, as training_switch_dummy and
// training_return_to_action do. training_draw_readouts then queues the texts and advances the
// input history, whose entries training_draw_input_history turns into rows of picture cells.
enum : uint16_t {
    END_MARK = 0x8000,
    DIRECTION_BITS = 0xF,
};
// Bit 22 of a host port word, beyond the 16 bits of a fighter's pad word. It makes
// training_pad_step keep the directions already in the dummy's pad.
enum : uint32_t { PORT_DUMMY_DRIVEN = 0x400000 };

// The pad words of the stand, crouch and jump actions, and of the player's action.
const uint16_t ACTION_WORDS[3] = {0, 2, 1};

GameStateView* game(void) {
    return view(game_state());
}

uint8_t* live(void) {
    return gmem_training();
}

uint16_t* tape(void) {
    return reinterpret_cast<uint16_t*>(gmem_training_display());
}

uint8_t* history(void) {
    return gmem_training_display() + TRAINING_HISTORY_OFFSET;
}

uint16_t u16_at(const uint8_t* p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

void set_u16_at(uint8_t* p, uint16_t v) {
    memcpy(p, &v, 2);
}

// The Pad record a fighter reads (Fighter.pad): held (the word), then held_before.
uint16_t* pad_words(Fighter* fighter) {
    Pad* pad = view(fighter)->pad;
    // Four bytes cover both words, so callers may use [0] and [1] once the result is not null.
    if (!pad || !gmem_holds_data(pad, 4)) return nullptr;
    return reinterpret_cast<uint16_t*>(pad);
}

void set_pad(Fighter* fighter, uint16_t word) {
    // Changes the held word alone; held_before keeps its value.
    if (uint16_t* p = pad_words(fighter)) p[0] = word;
}

uint16_t pad_of(Fighter* fighter) {
    const uint16_t* p = pad_words(fighter);
    return p ? p[0] : 0;
}

// Left and right exchanged when the fighter's side and facing agree.
int facing_swap(Fighter* fighter) {
    const FighterView* f = view(fighter);
    return (f->side != 0) == (f->faces_right != 0);
}

bool human(int side) {
    return (game()->chosen_by >> side) & 1;
}

void end_recording(void) {
    uint8_t* r = live();
    // Every caller leaves the tape closed or its position unusable, so the pending end mark is
    // dropped and playback will not write one. State 2 then counts the 60 down.
    r[TRAINING_TAPE_STATE] = 2;
    r[TRAINING_END_MARK_PENDING] = 0;
    r[TRAINING_TAPE_COUNTDOWN] = 60;
}

void record_step(Fighter* d) {
    uint8_t* r = live();
    Fighter* p = view(d)->opponent;
    // Falls back to the fighter of the other side when the opponent pointer is null or does not
    // lead to 2048 readable bytes.
    if (!p || !gmem_holds_data(p, 2048)) p = training_fighter(training_side_of(d) ^ 1);
    uint16_t* dw = pad_words(d);
    uint16_t* pw = pad_words(p);
    switch (r[TRAINING_TAPE_STATE]) {
    case 0:
        // Clears both words while waiting for the fight, so the player's fighter gets no input
        // before recording begins.
        if (pw) pw[0] = pw[1] = 0;
        if (!game()->not_fighting) {
            training_record_set_s16(TRAINING_TAPE_TIMER, TRAINING_TAPE_LONGEST);
            training_record_set_s16(TRAINING_TAPE_POSITION, 0);
            // Stays set while recording runs. If the action changes before the timer ends it,
            // playback's state 0 finds the mark still owed and writes it at the position reached.
            r[TRAINING_END_MARK_PENDING] = 1;
            r[TRAINING_TAPE_STATE] = 1;
            r[TRAINING_TAPE_PRESENT] = 1;
        }
        break;
    case 1: {
        // The human's input moves to the dummy before the player's own pad is overwritten below;
        // in the other order the tape would hold the player's fixed action instead.
        if (dw && pw) {
            dw[0] = pw[0];
            dw[1] = pw[1];
        }
        const uint8_t action = r[TRAINING_PLAYER_ACTION];
        if (pw) pw[0] = action < 3 ? ACTION_WORDS[action] : 0;
        const int16_t at = training_record_s16(TRAINING_TAPE_POSITION);
        // A spoilt state can leave any position: off the tape the recording ends.
        if (at < 0 || at >= TRAINING_TAPE_WORDS - 1) {
            end_recording();
            break;
        }
        tape()[at] = training_tape_word(dw ? dw[0] : 0, facing_swap(d));
        training_record_set_s16(TRAINING_TAPE_POSITION, int16_t(at + 1));
        const int16_t timer = int16_t(training_record_s16(TRAINING_TAPE_TIMER) - 1);
        training_record_set_s16(TRAINING_TAPE_TIMER, timer);
        // The timer starts at TRAINING_TAPE_LONGEST and drops by one a recorded word, so that many
        // words fit before the mark.
        if (timer < 1) {
            tape()[at + 1] = END_MARK;
            end_recording();
        }
        break;
    }
    case 2: {
        set_pad(d, 0);
        set_pad(p, 0);
        // Read as signed so that 0 steps to -1 and ends the wait: from 60, state 3 comes on the
        // 61st step. Both pads are held neutral throughout.
        const int8_t countdown = int8_t(int8_t(r[TRAINING_TAPE_COUNTDOWN]) - 1);
        r[TRAINING_TAPE_COUNTDOWN] = uint8_t(countdown);
        if (countdown < 0) {
            r[TRAINING_TAPE_COUNTDOWN] = 0;
            r[TRAINING_TAPE_STATE] = 3;
            r[TRAINING_TAPE_PRESENT] = 1;
        }
        break;
    }
    default:
        set_pad(d, 0);
        set_pad(p, 0);
        break;
    }
}

void playback_step(Fighter* d) {
    uint8_t* r = live();
    if (!r[TRAINING_TAPE_PRESENT]) {
        set_pad(d, 0);
        return;
    }
    switch (r[TRAINING_TAPE_STATE]) {
    case 0: {
        r[TRAINING_TAPE_STATE] = 1;
        // A recording cut short has no end mark yet. The position is still the one after its last
        // word, so the mark must be written before the position is reset below.
        if (r[TRAINING_END_MARK_PENDING]) {
            r[TRAINING_END_MARK_PENDING] = 0;
            const int16_t at = training_record_s16(TRAINING_TAPE_POSITION);
            if (at >= 0 && at < TRAINING_TAPE_WORDS) tape()[at] = END_MARK;
        }
        training_record_set_s16(TRAINING_TAPE_TIMER, 0);
        training_record_set_s16(TRAINING_TAPE_POSITION, 0);
        break;
    }
    case 1: {
        // Neutral comes first, so a bad position or the end mark leaves the dummy without input on
        // this step.
        set_pad(d, 0);
        const int16_t at = training_record_s16(TRAINING_TAPE_POSITION);
        if (at < 0 || at >= TRAINING_TAPE_WORDS) {
            r[TRAINING_TAPE_STATE] = 0; // off the tape: from its start again
            break;
        }
        const uint16_t word = tape()[at];
        if (word & END_MARK) {
            // The tape loops after a pause. Timer 30 passes below 0 on the 31st step of state 2,
            // so with this step the dummy is neutral for 32 steps before word 0 plays again.
            training_record_set_s16(TRAINING_TAPE_TIMER, 30);
            training_record_set_s16(TRAINING_TAPE_POSITION, 0);
            r[TRAINING_TAPE_STATE] = 2;
        } else {
            training_record_set_s16(TRAINING_TAPE_POSITION, int16_t(at + 1));
            // The swap is worked out afresh for each word, so a dummy that has changed sides plays
            // the tape mirrored.
            set_pad(d, training_pad_word(word, facing_swap(d)));
        }
        break;
    }
    case 2: {
        const int16_t timer = int16_t(training_record_s16(TRAINING_TAPE_TIMER) - 1);
        training_record_set_s16(TRAINING_TAPE_TIMER, timer);
        set_pad(d, 0);
        if (timer < 0) {
            training_record_set_s16(TRAINING_TAPE_TIMER, 0);
            r[TRAINING_TAPE_STATE] = 1;
        }
        break;
    }
    default:
        set_pad(d, 0);
        break;
    }
}

void readouts_step(int side) {
    uint8_t* r = live();
    const BattleView* b = view(reinterpret_cast<Battle*>(gmem_battle()));
    const FighterView* f = view(training_fighter(side));
    // Zero is not copied, so the last damage and combo stay readable after the battle record
    // clears them. `side` is the one that was hit, and the four pairs of 16-bit fields start at
    // 32, 36, 40 and 44.
    if (b->last_damage[side]) set_u16_at(r + 32 + 2 * side, b->last_damage[side]);
    if (b->combo_damage[side]) set_u16_at(r + 36 + 2 * side, b->combo_damage[side]);
    const int16_t most = int16_t(u16_at(r + 40 + 2 * side));
    if (int(b->combo_damage[side]) > most) set_u16_at(r + 40 + 2 * side, b->combo_damage[side]);
    const int16_t combo = int16_t(u16_at(r + 44 + 2 * side));
    if (f->combo_hits > combo) set_u16_at(r + 44 + 2 * side, f->combo_hits);
    r[49 + side] = f->stun_points;
    r[51 + side] = f->stun_limit;
}

void history_step(Fighter* fighter) {
    const Pad* pad = view(fighter)->pad;
    if (!pad || !gmem_holds_data(pad, 6)) return;
    const uint8_t* words = reinterpret_cast<const uint8_t*>(pad);
    const uint16_t held = u16_at(words), held_before = u16_at(words + 2), pressed = u16_at(words + 4);
    // Directions count while held, buttons only on the frame they are pressed. Holding direction 8
    // and pressing 0x100 gives 0x108 for one frame and then 8 again, which makes two entries.
    const uint16_t a = uint16_t((pressed & 0x8770) | (held & DIRECTION_BITS));
    uint8_t* h = history();
    // Extends the newest entry only if a direction was already held; the same direction pressed
    // again after neutral starts a new one. The count stops at 999.
    if ((held_before & DIRECTION_BITS) && a == u16_at(h + 2)) {
        const uint16_t count = u16_at(h);
        if (count < 999) set_u16_at(h, uint16_t(count + 1));
    } else if (a) {
        // An entry is a count and a word, newest first. Moving them down one place drops the
        // oldest; memmove is needed because the ranges overlap.
        memmove(h + 4, h, 4 * (TRAINING_HISTORY_ENTRIES - 1));
        set_u16_at(h, 1);
        set_u16_at(h + 2, a);
    }
}

bool in_training_fight(void) {
    const GameStateView* g = game();
    // Stricter than training_fight_questions_on, which looks at mode bytes 0 and 2 alone.
    return g->play_mode == 3 && g->mode[0] == 2 && g->mode[1] == 1 && g->mode[2] == 2 && g->mode[3] == 2;
}

// The direction cell of an input word, -1 none (the diagonals first).
int direction_cell(uint16_t word) {
    const struct {
        uint16_t bits;
        int cell;
    } cells[] = {{5, 13}, {9, 15}, {6, 11}, {10, 9}, {1, 14}, {2, 10}, {4, 12}, {8, 8}};
    // Word 5 contains bits 1 and 4, so a single direction tested earlier would take it: {1, 14}
    // would win over {5, 13}.
    for (const auto& c : cells)
        if ((word & c.bits) == c.bits) return c.cell;
    return -1;
}

} // namespace

// Packs a pad word so that bit 15 is free for END_MARK: bits 8-10 go to 4-6, bits 4-6 to 7-9 and
// bit 15 to 12, while 0-3 and 14 stay. Without a swap 0x8102 becomes 0x1012. The swap exchanges
// bits 4 and 8, storing directions relative to facing.
uint16_t training_tape_word(uint16_t w, int swap) {
    uint16_t t = uint16_t(w & 0xF);
    t |= uint16_t(((w >> 8) & 7) << 4);
    t |= uint16_t(((w >> 4) & 7) << 7);
    t |= uint16_t(((w >> 15) & 1) << 12);
    t |= uint16_t(w & 0x4000);
    if (swap) t = uint16_t((t & ~0xC) | ((t & 4) << 1) | ((t & 8) >> 1));
    return t;
}

// The inverse of training_tape_word for the same swap; bits 10, 11, 13 and 15 of the tape word are
// ignored.
uint16_t training_pad_word(uint16_t t, int swap) {
    if (swap) t = uint16_t((t & ~0xC) | ((t & 4) << 1) | ((t & 8) >> 1));
    uint16_t w = uint16_t(t & 0xF);
    w |= uint16_t(((t >> 4) & 7) << 8);
    w |= uint16_t(((t >> 7) & 7) << 4);
    w |= uint16_t(((t >> 12) & 1) << 15);
    w |= uint16_t(t & 0x4000);
    return w;
}

void training_return_to_action(void) {
    const uint8_t action = training_return_action < 0 ? 0 : uint8_t(training_return_action);
    live()[TRAINING_DUMMY_ACTION] = action;
    // The action is kept twice, in the live record and in the game state, and both must agree.
    // With one human, chosen_by & 1 is the dummy's side: 1 gives 1, 2 gives 0.
    reinterpret_cast<uint8_t*>(&game()->training_action)[game()->chosen_by & 1] = action;
    live()[TRAINING_TAPE_STATE] = 0;
    training_return_action = -1;
}

void training_switch_dummy(int new_action, int other_tape_action) {
    uint8_t* r = live();
    // Going straight from one tape action to the other keeps the action remembered first. From
    // stand (0) to record (5) to playback (6), the return is still to 0, not to 5.
    if (r[TRAINING_DUMMY_ACTION] != other_tape_action || training_return_action < 0)
        training_return_action = int8_t(r[TRAINING_DUMMY_ACTION]);
    r[TRAINING_DUMMY_ACTION] = uint8_t(new_action);
    r[TRAINING_TAPE_STATE] = 0;
    reinterpret_cast<uint8_t*>(&game()->training_action)[game()->chosen_by & 1] = uint8_t(new_action);
}

void training_pad_step(void) {
    uint8_t* r = live();
    // Comes before the fight test, so the crossing also holds outside a training fight.
    if (r[TRAINING_CROSSED_PADS]) {
        view(training_fighter(0))->console_pad = reinterpret_cast<Pad*>(gmem_pad(1));
        view(training_fighter(1))->console_pad = reinterpret_cast<Pad*>(gmem_pad(0));
    }
    if (!in_training_fight() || gmem_match_hold()[0]) return;
    for (int side = 0; side < 2; side++) {
        Fighter* fighter = training_fighter(side);
        // Cleared on both sides every step and set again by action 3, so leaving that action takes
        // the dummy back from the computer.
        view(fighter)->computer = 0;
        readouts_step(side);
        if (human(side)) continue;
        const uint32_t* pad_words = training_game_hooks.host_pad_words_current;
        // Must be read before the action overwrites the pad.
        const uint16_t kept = (pad_words && (pad_words[side] & PORT_DUMMY_DRIVEN))
                                  ? uint16_t(pad_of(fighter) & DIRECTION_BITS)
                                  : 0;
        const uint8_t action = r[TRAINING_DUMMY_ACTION];
        if (action > 2) training_reversal_clear(side);
        switch (action) {
        case 0:
        case 1:
        case 2:
            set_pad(fighter, ACTION_WORDS[action]);
            training_reversal_step(fighter);
            // Comes after the reversal step, so driven directions win over both it and the action
            // while buttons are kept: crouch (2) with a kept 8 ends as 8.
            if (kept) set_pad(fighter, uint16_t((pad_of(fighter) & ~DIRECTION_BITS) | kept));
            break;
        case 3:
            view(fighter)->computer = 1;
            break;
        case 5:
            record_step(fighter);
            break;
        case 6:
            playback_step(fighter);
            break;
        default:
            break;
        }
    }
    training_draw_readouts();
}

void training_draw_readouts(void) {
    if (gmem_match_hold()[0]) return;
    uint8_t* r = live();
    if (!r[TRAINING_READOUT_OFF] && training_game_hooks.text_queue) {
        // Shows the figures of the side opposite a lone human, since damage is stored under the
        // side that took it: chosen_by 1 shows side 1, at the right.
        const int n = game()->chosen_by == 1 ? 1 : 0;
        const int x = n ? 366 : 22;
        training_game_hooks.text_queue(x, 96, 8, "DAMAGE       %5d", u16_at(r + 32 + 2 * n));
        training_game_hooks.text_queue(x, 112, 8, "COMBO DAMAGE %5d", u16_at(r + 36 + 2 * n));
        training_game_hooks.text_queue(x, 128, 8, "MAX DAMAGE   %5d", int16_t(u16_at(r + 40 + 2 * n)));
        training_game_hooks.text_queue(x, 144, 8, "MAX COMBO     %4d", int16_t(u16_at(r + 44 + 2 * n)));
        training_game_hooks.text_queue(x, 160, 8, "STUN       %3d/%3d", r[49 + n], r[51 + n]);
    }
    if (r[TRAINING_DUMMY_ACTION] != TRAINING_ACTION_RECORD && !r[TRAINING_INPUT_OFF]) {
        // The history advances here, not in the drawing, so a second call in one frame would count
        // the input twice.
        for (int side = 0; side < 2; side++)
            if (human(side)) history_step(training_fighter(side));
        draw_queue_overlay_layer(12);
    }
}

void training_draw_input_history(void) {
    if (!training_game_hooks.draw_sprite_rect) return;
    const uint8_t* h = history();
    for (int side = 0; side < 2; side++) {
        if (!human(side)) continue;
        int row = 0;
        for (int e = 0; e < TRAINING_HISTORY_ENTRIES; e++) {
            const uint16_t word = u16_at(h + 4 * e + 2);
            // Empty entries take no row, so the rows drawn stay together.
            if (!word) continue;
            // Eight is the most a word can give: one direction and seven buttons.
            int cells[8], n = 0;
            const int direction = direction_cell(word);
            if (direction >= 0) cells[n++] = direction;
            const struct {
                uint16_t bit;
                int cell;
            } buttons[] = {{0x100, 0}, {0x200, 1}, {0x400, 2}, {0x10, 4}, {0x20, 5}, {0x40, 6}, {0x8000, 3}};
            for (const auto& b : buttons)
                if (word & b.bit) cells[n++] = b.cell;
            const float y = float(96 + 32 * row);
            for (int i = 0; i < n; i++) {
                const int c = cells[i];
                DrawSpriteRect rect;
                // Side 0's cells run rightwards from 16, side 1's leftwards from 592.
                rect.x = side == 0 ? float(16 + 32 * i) : float(592 - 32 * i);
                rect.y = y;
                rect.depth = 10.0f;
                // The picture is a grid of 4 by 4 cells: cell 13 is column 1, row 3, so u0 is 0.25
                // and v0 is 0.75.
                rect.u0 = float(c % 4) / 4.0f;
                rect.v0 = float(c / 4) / 4.0f;
                rect.u1 = rect.u0 + 0.25f;
                rect.v1 = rect.v0 + 0.25f;
                rect.colour = 0xFFFFFF;
                training_game_hooks.draw_sprite_rect(2160, &rect);
            }
            row++;
        }
    }
}
