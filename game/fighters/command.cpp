// Command input records: the matchers that advance a record one step a frame from the
// fighter's button words, the two-button and taunt tests, and the resets and start routines.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter_views.h"
#include "base/run_words.h"
#include <string.h>

namespace {

// Two kinds of word share these bits. In a button word 0x4000 and 0x8000 are TAUNT and START; in a
// step word they are NEVER and ALL_THREE, with ANY_OF and LAST beside them. Mask with DIRECTIONS,
// ATTACKS or WORD_BITS before comparing one kind with the other.
enum : uint16_t {
    DIRECTIONS = 0x000F,
    ATTACKS = 0x0770,
    WORD_BITS = 0x077F, // directions and attack buttons
    LIGHT_KICK = 0x10,
    MEDIUM_KICK = 0x20,
    HEAVY_KICK = 0x40,
    LIGHT_PUNCH = 0x100,
    MEDIUM_PUNCH = 0x200,
    HEAVY_PUNCH = 0x400,
    KICKS = 0x70,
    PUNCHES = 0x700,
    TAUNT = 0x4000,
    START = 0x8000,
    ANY_OF = 0x1000,
    LAST = 0x2000,
    NEVER = 0x4000,
    ALL_THREE = 0x8000,
};

// Counts of later frames on which a step may still be met. BUTTON_WINDOW is one less than WINDOW
// because the ending button is already tested on the frame of the last direction: that frame and
// 11 more make 12.
enum : uint8_t {
    WINDOW = 12,
    BUTTON_WINDOW = 11,
    DASH_WINDOW = 10,
    PARRY_STATE = 13,
    JUST_DEFEND_STATE = 18,
};

typedef FighterButtonWords Words;

Words words_of(const uint32_t* record) {
    return fighter_button_words(record);
}
Words by_position(Fighter* fighter) {
    return words_of(fv(fighter)->buttons_by_position);
}
Words by_facing(Fighter* fighter) {
    return words_of(fv(fighter)->buttons);
}
Words raw(Fighter* fighter) {
    return words_of(fv(fighter)->pad_buttons);
}
CommandInput* record_at(uint32_t* field) {
    return reinterpret_cast<CommandInput*>(field);
}

// A custom combo changes the matchers' terms: only presses complete a command, a charge needs one
// frame, and the button hold's times are halved.
int in_custom_combo(Fighter* fighter) {
    return fv(fighter)->custom_combo_time != 0;
}
// During the parry state a record's hold neither answers nor counts down, so a match that is still
// held then answers once the state is left.
int in_parry(Fighter* fighter) {
    return fv(fighter)->state[2] == PARRY_STATE;
}

// The attack buttons that can complete a command this frame: the changed ones of the record by
// position (a press or a release), only the pressed ones while a custom combo runs.
uint16_t completing(Fighter* fighter) {
    const Words w = by_position(fighter);
    return uint16_t((in_custom_combo(fighter) ? w.pressed : w.changed) & ATTACKS);
}

// The common entry: a parry's start clears the record (for the matchers that say so); a held
// match answers again on the next frame, outside the parry state. 1: answer 1 at once.
int common_entry(Fighter* fighter, CommandInput* r, int clears_on_parry) {
    // The clear comes before the hold test, so that a match held from before the parry cannot
    // answer on its first frame.
    if (clears_on_parry && fv(fighter)->parry_started) cmd_clear_input(r);
    // A match sets hold to 2: the next call finds 2, leaves 1 and answers; the call after finds 1,
    // leaves 0 and goes on to the matcher's own steps. A match thus answers on two frames in a
    // row.
    if (r->hold && !in_parry(fighter)) return r->hold-- != 1;
    return 0;
}

// Keeps the buttons for the strength and level routines, which read them later. The step stays as
// it is; starting over is left to the window or to a reset of the records.
int matched(CommandInput* r, uint16_t buttons) {
    r->matched = buttons;
    r->hold = 2;
    return 1;
}

// A window that has run out returns the record to its start; else it counts down. 1 while open.
int window_open(CommandInput* r) {
    // The callers stop for this frame when the window is closed, so a first step made on this very
    // frame is not seen; the record looks for it from the next call.
    if (r->frames_left == 0) {
        r->step = 0;
        return 0;
    }
    --r->frames_left;
    return 1;
}

// The standard matcher's button test on a button word.
int button_test(Fighter* fighter, CommandInput* r, uint16_t word) {
    if (word & NEVER) return 0;
    const uint16_t buttons = completing(fighter);
    if (!(buttons & word & ATTACKS)) return 0;
    // All the punches the word names, or all the kicks it names, must be in the completing word of
    // one frame. With 0x8700, a frame that brings 0x300 fails and one that brings 0x700 matches.
    if (word & ALL_THREE) {
        const uint16_t punches = word & PUNCHES, kicks = word & KICKS;
        const int all = (punches && (buttons & punches) == punches) || (kicks && (buttons & kicks) == kicks);
        if (!all) return 0;
    }
    return matched(r, buttons);
}

// The taunt ending's button test: the taunt rule on the changed (custom combo: pressed) word of
// the record by facing.
int taunt_test(Fighter* fighter, CommandInput* r) {
    const Words w = by_facing(fighter);
    const uint16_t word = in_custom_combo(fighter) ? w.pressed : w.changed;
    return cmd_taunt_button(word, w.held) ? matched(r, word) : 0;
}

// The standard matcher's directions: by position, or by facing for a module's follow-up.
uint16_t standard_direction(Fighter* fighter, const CommandInput* r) {
    const FighterView* f = fv(fighter);
    // The flag alone is not enough: the record by facing is read only while state[2] is 7 or 8 or
    // state[0] is not 1. Otherwise the record by position is used even with the flag set.
    const int facing = r->by_facing && ((f->state[2] == 7 || f->state[2] == 8) || f->state[0] != 1);
    return uint16_t((facing ? by_facing(fighter).held : by_position(fighter).held) & DIRECTIONS);
}

// The standard and the taunt-ending matchers (taunt: the ending button is the taunt).
int standard(Fighter* fighter, CommandInput* r, const uint16_t* steps, int taunt) {
    if (common_entry(fighter, r, 1)) return 1;
    const uint16_t held = standard_direction(fighter, r);
    auto ending = [&](uint16_t word) {
        return taunt ? taunt_test(fighter, r) : button_test(fighter, r, word);
    };
    int advanced = 0, answer = 0;
    switch (r->step) {
    case 0:
        r->word_index = 0;
        if (held != (steps[0] & DIRECTIONS)) break;
        advanced = 1;
        if (steps[0] & LAST) {
            r->step = 2;
            r->word_index = 1;
            r->frames_left = BUTTON_WINDOW;
            answer = button_test(fighter, r, steps[1]); // the first step's ending is the plain test
        } else {
            r->step = 1;
            r->word_index = 1;
            r->frames_left = WINDOW;
        }
        break;
    case 1:
        if (!window_open(r)) break;
        // A wrong direction does not reset the record; it only lets the window run, so passing
        // over other directions between two steps is allowed.
        if (held != (steps[r->word_index] & DIRECTIONS)) break;
        advanced = 1;
        if (steps[r->word_index] & LAST) {
            r->step = 2;
            ++r->word_index;
            r->frames_left = BUTTON_WINDOW;
            answer = ending(steps[r->word_index]);
        } else {
            ++r->word_index;
            r->frames_left = WINDOW;
        }
        break;
    case 2:
        if (!window_open(r)) break;
        answer = ending(steps[r->word_index]);
        break;
    default:
        cmd_clear_input(r);
        break;
    }
    // The follow-up's reading by facing lasts only while the record moves on or answers: the first
    // frame that does neither drops it back to the record by position.
    if (!advanced && !answer) r->by_facing = 0;
    return answer;
}

// A held direction against a charge word: any of its bits, or exactly.
int direction_matches(uint16_t held, uint16_t word) {
    return (word & ANY_OF) ? (held & word & DIRECTIONS) != 0 : held == (word & DIRECTIONS);
}

// The circle of the rotation matcher: up, left, down, right; -1 for another direction.
int circle_place(uint16_t direction) {
    switch (direction) {
    case 1:
        return 0;
    case 4:
        return 1;
    case 2:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

int two_of(uint16_t buttons, uint16_t group) {
    const uint16_t b = buttons & group;
    // Subtracting 1 and masking removes the lowest set bit: 0x30 leaves 0x20, so two buttons; 0x20
    // leaves 0, so one.
    return b && (b & (b - 1)); // two bits or more
}

// The pair and taunt tests' window (byte 5): 2 on a frame the condition holds; then counted
// down outside the parry state, answering while it was not 1.
int window_test(Fighter* fighter, uint32_t* field, int holds) {
    CommandInput* r = record_at(field);
    if (holds) r->hold = 2;
    if (r->hold && !in_parry(fighter)) return r->hold-- != 1;
    return 0;
}

int pair(Fighter* fighter, uint32_t* field, uint16_t buttons) {
    const Words w = by_facing(fighter);
    // The two words are joined, so the pair need not arrive in one of them: LIGHT_PUNCH in one and
    // LIGHT_KICK in the other also count. Further buttons do no harm.
    return window_test(fighter, field, (uint16_t(w.pressed | w.pressed_before) & buttons) == buttons);
}

// Neutral, direction, neutral, direction again. The direction has to be equal, so a diagonal does
// not count as a tap. Starting from neutral keeps a direction that was already held from passing
// as the first tap.
int dash(Fighter* fighter, CommandInput* r, uint16_t direction) {
    if (common_entry(fighter, r, 0)) return 1;
    const uint16_t held = by_position(fighter).held & DIRECTIONS;
    switch (r->step) {
    case 0:
        if (held) break;
        r->step = 1;
        r->frames_left = DASH_WINDOW;
        break;
    // No window is tested here: neutral may last as long as it likes before the first tap. Only
    // the release and the second tap are timed.
    case 1:
        if (!held) break;
        if (held == direction) {
            r->step = 2;
            r->frames_left = DASH_WINDOW;
        } else {
            r->step = 0;
        }
        break;
    case 2:
        if (!window_open(r)) break;
        // Only neutral moves this step on; sliding to another direction just uses up the window.
        if (!held) {
            r->step = 3;
            r->frames_left = DASH_WINDOW;
        }
        break;
    case 3:
        if (!window_open(r)) break;
        if (held == direction) return matched(r, direction);
        if (held) r->step = 0;
        break;
    default:
        cmd_clear_input(r);
        break;
    }
    return 0;
}

void take_strength(Fighter* fighter, const CommandInput* r, uint16_t heavy, uint16_t medium) {
    // The heavy button is asked first, so a match that holds several strengths takes the highest.
    fv(fighter)->attack_strength = (r->matched & heavy) ? 2 : (r->matched & medium) ? 1 : 0;
}

} // namespace

void cmd_clear_input(CommandInput* record) {
    memset(record, 0, sizeof *record);
}

// The first clear covers CMD_RECORDS_RESET records of 8 bytes from dash_forward_input on, so the
// order of the fields after it in the view decides what is cleared. For fighters 24 and 32 the
// move records are left to fighter_call_reset_inputs.
void cmd_reset_inputs(Fighter* fighter) {
    FighterView* f = fv(fighter);
    memset(f->dash_forward_input, 0, 8 * CMD_RECORDS_RESET);
    if (f->character == 24 || f->character == 32)
        fighter_call_reset_inputs(fighter);
    else
        memset(f->move_inputs, 0, 8 * CMD_MOVE_INPUTS);
}

// The steps array is the caller's; the record keeps only an index into it, so a record must be
// given the same array until it matches or is cleared.
int cmd_match(Fighter* fighter, CommandInput* record, const uint16_t* steps) {
    return standard(fighter, record, steps, 0);
}

// Makes a record answer as if its command had just been matched, on the next timer calls outside
// the parry state: a timer of 5 sets hold to 6, which answers five times and then ends. An unknown
// kind, a move record out of range or a timer outside 1 to 15 changes nothing.
void fighter_prime_command(Fighter* fighter, int kind, int value, uint16_t buttons, int timer) {
    FighterView* f = fv(fighter);
    CommandInput* r = nullptr;
    switch (kind) {
    case 1:
        if (value >= 0 && value < int(CMD_MOVE_INPUTS)) r = record_at(f->move_inputs) + value;
        break;
    case 2:
        r = record_at(f->super_jump_input);
        break;
    case 3:
        r = record_at(f->dash_forward_input);
        break;
    case 4:
        r = record_at(f->dash_back_input);
        break;
    }
    if (!r || timer < 1 || timer > 15) return;
    cmd_clear_input(r);
    r->matched = buttons;
    // A held match answers on each call while hold is above 1 (a found match sets 2).
    r->hold = uint8_t(timer + 1);
}

int cmd_match_taunt_ending(Fighter* fighter, CommandInput* record, const uint16_t* steps) {
    return standard(fighter, record, steps, 1);
}

// Reads presses, directions and buttons alike. The first word is met by any one of its bits; a
// later word needs the frame's presses to equal it. A wrong press does not reset the sequence, it
// only costs time from the 12 frames each later word has.
int cmd_match_sequence(Fighter* fighter, CommandInput* r, const uint16_t* steps) {
    if (common_entry(fighter, r, 1)) return 1;
    const uint16_t pressed = by_position(fighter).pressed & WORD_BITS;
    switch (r->step) {
    case 0:
        if (!(pressed & steps[0] & WORD_BITS)) break;
        if (steps[0] & LAST) return matched(r, pressed);
        r->step = 1;
        r->word_index = 1;
        r->frames_left = WINDOW;
        break;
    case 1:
        if (!window_open(r)) break;
        if (pressed != (steps[r->word_index] & WORD_BITS)) break;
        if (steps[r->word_index] & LAST) return matched(r, pressed);
        ++r->word_index;
        r->frames_left = WINDOW;
        break;
    default:
        cmd_clear_input(r);
        break;
    }
    return 0;
}

// The words are the charge time (low byte), the charging direction, the directions after it up to
// LAST, and the ending buttons. Unlike the standard matcher, a parry's start does not clear the
// record, so a charge survives it.
int cmd_match_charge(Fighter* fighter, CommandInput* r, const uint16_t* steps) {
    if (common_entry(fighter, r, 0)) return 1;
    const FighterView* f = fv(fighter);
    // Adding one frame cancels the one taken below, so a charge or an open window stands still
    // during these two states.
    if (f->state[0] == 1 && f->state[1] == 0 &&
        (f->state[2] == PARRY_STATE || f->state[2] == JUST_DEFEND_STATE))
        ++r->frames_left;
    const uint16_t held = by_position(fighter).held & DIRECTIONS;
    const int charging = direction_matches(held, steps[1]);
    switch (r->step) {
    case 0: // the start: the charge time, then the charging step's count at once
        r->word_index = 0;
        r->step = 1;
        // The fall through counts this frame too: a time of 60 becomes 59 here and the charge is
        // complete on the 60th charging frame in a row. Letting go earlier returns to step 0 and
        // loses all of it.
        r->frames_left = in_custom_combo(fighter) ? 1 : uint8_t(steps[0] & 0xFF);
        [[fallthrough]];
    case 1:
        if (!charging) {
            r->step = 0;
            break;
        }
        if (r->frames_left) --r->frames_left;
        if (r->frames_left == 0) {
            r->step = 2;
            r->word_index = 1;
        }
        break;
    case 2:
        // A full charge can be held without limit. On the frame it is let go, the fall through
        // already tests the next direction, so going straight from the charge to that direction
        // works.
        if (charging) break;
        r->step = 3;
        r->word_index = 2;
        r->frames_left = WINDOW;
        [[fallthrough]];
    case 3:
        if (!window_open(r)) break;
        if (!direction_matches(held, steps[r->word_index])) break;
        r->frames_left = WINDOW;
        if (steps[r->word_index] & LAST) {
            r->step = 4;
            ++r->word_index;
            r->frames_left = BUTTON_WINDOW;
            if (completing(fighter) & steps[r->word_index] & ATTACKS) return matched(r, completing(fighter));
        } else {
            ++r->word_index;
        }
        break;
    case 4:
        if (!window_open(r)) break;
        if (completing(fighter) & steps[r->word_index] & ATTACKS) return matched(r, completing(fighter));
        break;
    default:
        cmd_clear_input(r);
        break;
    }
    return 0;
}

// steps[0] counts quarters and steps[1] names the buttons. The pad's own directions are read and
// either sense is accepted, so the side the fighter stands on does not matter.
int cmd_match_rotation(Fighter* fighter, CommandInput* r, const uint16_t* steps) {
    if (common_entry(fighter, r, 1)) return 1;
    const int place = circle_place(raw(fighter).held & DIRECTIONS);
    // Adding 3 modulo 4 is one place back: from place 0 the next is 3 in the negative sense and 1
    // in the positive.
    const int next = (r->word_index + (r->sense < 0 ? 3 : 1)) & 3;
    auto test = [&] {
        return (completing(fighter) & steps[1] & ATTACKS) ? matched(r, completing(fighter)) : 0;
    };
    switch (r->step) {
    case 0:
        if (place < 0) break;
        r->step = 1;
        r->matched = steps[0]; // the quarters left
        r->word_index = uint8_t(place);
        r->frames_left = WINDOW;
        break;
    case 1:
        if (!window_open(r)) break;
        if (place == ((r->word_index + 1) & 3) || place == ((r->word_index + 3) & 3)) {
            r->sense = int8_t(place == ((r->word_index + 1) & 3) ? 1 : -1);
            r->word_index = uint8_t(place);
            --r->matched; // not tested for 0: one quarter never completes
            r->frames_left = WINDOW;
            r->step = 2;
        }
        break;
    case 2:
        if (!window_open(r)) break;
        if (place == next) {
            r->word_index = uint8_t(place);
            r->frames_left = WINDOW;
            // Step 3 asks for one more quarter after the count reaches 0. With steps[0] at 3 the
            // first quarter leaves 2, the next two leave 1 and 0, and the fourth opens the button
            // window, a whole circle. steps[0] has to be 2 or more.
            if (--r->matched == 0) r->step = 3;
        }
        break;
    case 3:
        if (!window_open(r)) break;
        if (place == next) {
            r->word_index = uint8_t(place);
            r->step = 4;
            r->frames_left = BUTTON_WINDOW;
            return test();
        }
        break;
    case 4:
        if (!window_open(r)) break;
        return test();
    default:
        cmd_clear_input(r);
        break;
    }
    return 0;
}

// Answers on release, with a level from 1 to 10 by the time held. The level is returned only on
// that frame: the held match answers plain 1 on the next, so a caller has to take the level from
// the first answer.
int cmd_match_button_hold(Fighter* fighter, CommandInput* r, const uint16_t* steps) {
    if (common_entry(fighter, r, 0)) return 1;
    const int custom = in_custom_combo(fighter);
    const int all = (by_position(fighter).held & steps[0]) == steps[0];
    switch (r->step) {
    case 0:
        if (!all) break;
        r->step = 1;
        r->frames_left = custom ? 30 : 60;
        r->matched = 0;
        break;
    case 1:
        // Letting go of one of the buttons before the 60 frames (30 in a custom combo) are over
        // gives no answer at all.
        if (!all) {
            r->step = 0;
            break;
        }
        ++r->matched;
        if (--r->frames_left == 0) r->step = 2;
        break;
    case 2: {
        if (all) {
            // The cap lies far above the last threshold, 3360, so stopping there does not change
            // the level.
            if (!((port_rules & RULE_HOLD_COUNT_CAP) && r->matched >= 32767)) ++r->matched;
            break;
        }
        static const uint16_t thresholds[9] = {120, 240, 480, 960, 1440, 1920, 2400, 2880, 3360};
        int level = 1;
        for (uint16_t t : thresholds) {
            // A count of 300 passes 120 and 240 but not 480, which is level 3; in a custom combo
            // it also passes 480 / 2 and is level 4.
            if (r->matched <= (custom ? t / 2 : t)) break;
            ++level;
        }
        r->hold = 2;
        r->step = 0;
        r->matched = 0;
        return level;
    }
    default:
        cmd_clear_input(r);
        break;
    }
    return 0;
}

// steps[0] is the button mask, then come window and limit for the light group and for the heavy
// group. The record's bytes are used differently here than in the other matchers, so a record must
// be cleared before it changes between them.
int cmd_match_mash(Fighter* fighter, CommandInput* r, const uint16_t* steps) {
    if (common_entry(fighter, r, 1)) return 1;
    // Bytes 1 and 2: the light group's window and count; 3 and 4: the heavy group's.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(r);
    if (r->step == 0) {
        r->step = 1;
        bytes[1] = bytes[3] = 1;
        bytes[2] = bytes[4] = 0;
    }
    const uint16_t mask = steps[0];
    const uint16_t pressed = by_facing(fighter).pressed & mask;
    const struct {
        int enabled;
        uint16_t window, limit;
        uint8_t *left, *count;
    } groups[2] = {
        {(mask & (LIGHT_PUNCH | LIGHT_KICK)) != 0, steps[1], steps[2], &bytes[1], &bytes[2]},
        {(mask & (HEAVY_PUNCH | HEAVY_KICK)) != 0, steps[3], steps[4], &bytes[3], &bytes[4]},
    };
    int answer = 0;
    // The groups differ in window and limit, not in the presses they count: a press of any button
    // in the mask counts for both when both are enabled. A mask with medium buttons only enables
    // neither and does not answer.
    for (const auto& g : groups) {
        if (!g.enabled) continue;
        if (pressed) {
            *g.left = uint8_t(g.window);
            // With a limit of 4 the fifth press answers. The count is then set back to the limit,
            // so one more press inside the window is enough to answer again. Several buttons on
            // one frame count once.
            if (++*g.count > g.limit) {
                *g.count = uint8_t(g.limit);
                r->hold = 2;
                r->matched = by_facing(fighter).changed;
                answer = 1;
            }
        } else if (*g.left && --*g.left == 0) {
            *g.left = uint8_t(g.window);
            *g.count = 0;
        }
    }
    return answer;
}

int cmd_dash_forward_matched(Fighter* fighter) {
    return dash(fighter, record_at(fv(fighter)->dash_forward_input), 4);
}

int cmd_dash_back_matched(Fighter* fighter) {
    return dash(fighter, record_at(fv(fighter)->dash_back_input), 8);
}

// The first word needs a press of one of its bits and, without ANY_OF, the held word equal to it.
// Later words are tested only on frames where something changed, and a release is a change too.
int cmd_match_directions(Fighter* fighter, CommandInput* r, const uint16_t* steps) {
    if (common_entry(fighter, r, 0)) return 1;
    const Words w = by_position(fighter);
    const uint16_t held = w.held & WORD_BITS, pressed = w.pressed & WORD_BITS,
                   changed = w.changed & WORD_BITS;
    if (r->step == 0) {
        if (!(pressed & steps[0] & WORD_BITS)) return 0;
        if (!(steps[0] & ANY_OF) && held != (steps[0] & WORD_BITS)) return 0;
        r->step = 1;
        if (steps[0] & LAST) return matched(r, pressed);
        r->word_index = 1;
        r->frames_left = WINDOW;
        return 0;
    }
    if (r->frames_left == 0) {
        cmd_clear_input(r);
        return 0;
    }
    --r->frames_left;
    if (!changed) return 0;
    const uint16_t word = steps[r->word_index];
    const int advances = (word & ANY_OF) ? (changed & word & WORD_BITS) != 0 : held == (word & WORD_BITS);
    if (!advances) {
        // A wrong change ends the attempt when the word asks for an exact state; an ANY_OF word
        // keeps waiting within its window.
        if (!(word & ANY_OF)) cmd_clear_input(r);
        return 0;
    }
    if (word & LAST) return matched(r, changed);
    ++r->word_index;
    r->frames_left = WINDOW;
    return 0;
}

int cmd_super_jump_matched(Fighter* fighter) {
    // A press that includes direction 2, then within 12 frames a change that includes direction 1.
    // Both words have ANY_OF, so diagonals serve as well.
    static const uint16_t words[2] = {0x1002, 0x3001};
    return cmd_match_directions(fighter, record_at(fv(fighter)->super_jump_input), words);
}

int cmd_taunt_button(uint16_t word, uint16_t held) {
    if (port_rules & RULE_TAUNT_BUTTON) return (word & TAUNT) != 0;
    return (word & START) && (held & LIGHT_KICK);
}

int cmd_pair_lp_lk(Fighter* fighter) {
    return pair(fighter, fv(fighter)->pair_lp_lk, LIGHT_PUNCH | LIGHT_KICK);
}
int cmd_pair_mp_mk(Fighter* fighter) {
    return pair(fighter, fv(fighter)->pair_mp_mk, MEDIUM_PUNCH | MEDIUM_KICK);
}
int cmd_pair_hp_hk(Fighter* fighter) {
    return pair(fighter, fv(fighter)->pair_hp_hk, HEAVY_PUNCH | HEAVY_KICK);
}
// Takes the changed word, so two kicks released on one frame count like two pressed on one frame.
int cmd_two_kicks_pressed(Fighter* fighter) {
    return window_test(fighter, fv(fighter)->two_kicks, two_of(by_facing(fighter).changed, KICKS));
}
// The same condition on a record of its own: each call counts hold down, so two askers sharing one
// record would use up each other's answer.
int cmd_two_kicks_again_pressed(Fighter* fighter) {
    return window_test(fighter, fv(fighter)->two_kicks_again, two_of(by_facing(fighter).changed, KICKS));
}
int cmd_two_punches_pressed(Fighter* fighter) {
    return window_test(fighter, fv(fighter)->two_punches, two_of(by_facing(fighter).changed, PUNCHES));
}
int cmd_two_punches_again_pressed(Fighter* fighter) {
    return window_test(fighter, fv(fighter)->two_punches_again, two_of(by_facing(fighter).changed, PUNCHES));
}
// Only a press counts here, while the taunt that ends a motion also accepts a release outside a
// custom combo.
int cmd_taunt_pressed(Fighter* fighter) {
    const Words w = by_position(fighter);
    const int holds = (port_rules & RULE_TAUNT_BUTTON) ? (w.pressed & TAUNT) != 0
                                                       : (w.pressed & START) && (w.held & LIGHT_KICK);
    return window_test(fighter, fv(fighter)->taunt_input, holds);
}

// The strength is read before the reset, which can clear the very record it comes from. The three
// routines below keep the same order.
void cmd_take_kick_strength(Fighter* fighter, CommandInput* record) {
    take_strength(fighter, record, HEAVY_KICK, MEDIUM_KICK);
    cmd_reset_inputs(fighter);
}
void cmd_take_punch_strength(Fighter* fighter, CommandInput* record) {
    take_strength(fighter, record, HEAVY_PUNCH, MEDIUM_PUNCH);
    cmd_reset_inputs(fighter);
}
void cmd_take_kick_level(Fighter* fighter, CommandInput* record) {
    fighter_take_super_level(fighter, (record->matched & HEAVY_KICK)    ? 2
                                      : (record->matched & MEDIUM_KICK) ? 1
                                                                        : 0);
    cmd_reset_inputs(fighter);
}
void cmd_take_punch_level(Fighter* fighter, CommandInput* record) {
    fighter_take_super_level(fighter, (record->matched & HEAVY_PUNCH)    ? 2
                                      : (record->matched & MEDIUM_PUNCH) ? 1
                                                                         : 0);
    cmd_reset_inputs(fighter);
}
