// The name entry of a ranking place: three letters chosen with the pad, one step a frame for
// each naming player, the entry line printed, and at the end the name written into the
// player's row of the ranking table.
#include "draw/text.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/matchobj.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

enum : int32_t {
    CODES = 50, // the codes a slot can hold
    CODE_TEXTS = 54,
    BLANK = 42,
    CURSOR_MARK = 43,
    BACK = 48,
    END = 49,
    DIGIT_CODES = 28,
    SLOTS = 4,
    LETTERS = 3,
    NAME_WORDS = 21,
    // Words 0 to 16 lead to a default name, and words 17 to 20 to staff names 0 to 3. The three
    // counts must agree, as matchobj_name_filter subtracts DEFAULT_WORDS to find the staff name.
    DEFAULT_WORDS = 17, // words below this give a default name, the rest a staff name
    STAFF_NAMES = 4,
    // These steps live in name_cursor together with the letter positions 0 to 2, so moving the
    // cursor past the last letter lands on CHOICE by itself.
    CHOICE = 3,
    FINISH = 4,
    DONE = 5,
    LETTER_FRAMES = 300,
    BLINK_HELD = 40,
    BLINK_ON_FRAMES = 20,
    BLINK_OFF_FRAMES = 40,
    CLOSE_FRAMES = 120,
    NOTICE_FRAMES = 60,
    COLOUR = 9,
    COLOUR_DIM = 10,
    PAN = 8,
    SOUND_MOVE = 154,
    SOUND_LETTER = 155,
    SOUND_BACK = 156,
    SOUND_END = 146,
    NOT_PLACED = 10,
    GAME_OVER_NOTICE = 4,
};

// PAD_ATTACKS is the sum of the six attack bits, so any attack button confirms.
enum : uint16_t { PAD_START = 0x8000, PAD_ATTACKS = 0x770, PAD_UP_DOWN = 3, PAD_UP = 1, PAD_DOWN = 2 };

// A side's columns in order: tens of the place, its units, its suffix, then the four name slots.
const int32_t LINE_X[2][7] = {{71, 87, 103, 135, 151, 167, 183}, {429, 445, 461, 493, 509, 525, 541}};

FighterView* as_view(Fighter* f) {
    return view(f);
}

GameStateView* game(void) {
    return view(game_state());
}

uint8_t* slots(FighterView* f) {
    return f->name_letters;
}

const Pad* pad_of(const FighterView* f) {
    return reinterpret_cast<const Pad*>(gmem_pad(f->side & 1));
}

void sound(int n) {
    gsnd_common_sound(n, PAN);
}

void print(int32_t x, int32_t colour, const char* text) {
    // A missing text prints nothing, and the text goes through "%s" so that a percent sign in it
    // is not read as a format.
    if (text) text_queue(x, game()->text_row, colour, "%s", text);
}

// One of the two default names (one draw).
void default_name(FighterView* f) {
    const uint8_t* defaults = game_table_name_entry_defaults();
    memcpy(slots(f), defaults + LETTERS * (matchobj_random() & 1), LETTERS);
    // The three low bits of name_letter mark slots holding an accepted letter. Without them
    // matchobj_name_close would blank the default name.
    f->name_letter = 7;
    slots(f)[3] = BLANK;
}

void blink_run(FighterView* f) {
    // The phase flips when the timer runs out: 20 frames on and 40 off while entering, and a flip
    // each frame once the name is done.
    if (--f->name_blink_timer > 0) return;
    f->name_blink ^= 1;
    f->name_blink_timer = int16_t(f->name_cursor == DONE ? 1
                                  : f->name_blink        ? BLINK_ON_FRAMES
                                                         : BLINK_OFF_FRAMES);
}

void blink_hold(FighterView* f) {
    f->name_blink_timer = BLINK_HELD;
    f->name_blink = 1;
}

// Up and down pressed or repeating (the word of both bits); they hold the blink on, else it
// runs. The code moves by +1 for down alone and -1 for up alone (0 for neither or both, with
// the move's sound).
int code_step(FighterView* f, const Pad* p) {
    const uint16_t ud = uint16_t((p->pressed | p->repeat) & PAD_UP_DOWN);
    if (ud)
        blink_hold(f);
    else
        blink_run(f);
    if (ud != PAD_DOWN && ud != PAD_UP) return 0;
    sound(SOUND_MOVE);
    return ud == PAD_DOWN ? 1 : -1;
}

void letter_step(Fighter* record, FighterView* f) {
    // The tick may end the entry on this very frame; the slots are then final and the pad must not
    // change them.
    if (matchobj_name_tick(record)) return;
    const Pad* p = pad_of(f);
    const int c = f->name_cursor;
    uint8_t* s = slots(f);
    if (p->pressed & PAD_ATTACKS) {
        blink_hold(f);
        // Each press buys 300 more frames on this timer, but entry_count is not extended, so it
        // still bounds the whole entry.
        f->entry_timer = int16_t(f->entry_timer + LETTER_FRAMES);
        // In the letter steps name_timer holds the code shown under the cursor, not a time.
        if (f->name_timer == BACK) {
            s[c] = CURSOR_MARK;
            if (c > 0)
                f->name_cursor = int8_t(c - 1);
            else
                s[0] = 0;
            f->name_letter ^= uint8_t(1 << f->name_cursor);
            f->name_timer = s[f->name_cursor];
            sound(SOUND_BACK);
        } else if (f->name_timer == END) {
            sound(SOUND_END);
            matchobj_name_finish(record);
        } else {
            sound(SOUND_LETTER);
            // The letter itself is already in its slot, written as the code moved; a press just
            // marks it accepted. name_timer is kept, so the next slot starts from the same code.
            f->name_letter |= uint8_t(1 << c);
            f->name_cursor = int8_t(c + 1);
            if (f->name_cursor == CHOICE) {
                // The fourth slot offers END first, matching the even value that choice_step reads
                // as END.
                s[3] = END;
                f->name_timer = 0;
            }
        }
        return;
    }
    // CODES is added before the second remainder because stepping up from 0 gives -1: -1 + 50 =
    // 49, the END code.
    f->name_timer = int16_t(((f->name_timer + code_step(f, p)) % CODES + CODES) % CODES);
    s[c] = uint8_t(f->name_timer);
}

void choice_step(Fighter* record, FighterView* f) {
    if (matchobj_name_tick(record)) return;
    const Pad* p = pad_of(f);
    uint8_t* s = slots(f);
    if (p->pressed & PAD_ATTACKS) {
        blink_hold(f);
        // Odd means BACK: slot 2 is reopened with its old code, and its accepted bit, which is set
        // by now, is toggled off.
        if (f->name_timer & 1) {
            f->entry_timer = int16_t(f->entry_timer + LETTER_FRAMES);
            s[3] = BLANK;
            f->name_cursor = 2;
            f->name_timer = s[2];
            f->name_letter ^= 4;
            sound(SOUND_BACK);
        } else {
            // The filter goes first, since it may replace the name and set all three accepted
            // bits, which the close then reads.
            matchobj_name_filter(record);
            matchobj_name_close(record);
            sound(SOUND_END);
        }
        return;
    }
    // With two choices up and down do the same: 0 - 1 masked with 1 is 1, as is 0 + 1.
    if (const int step = code_step(f, p)) f->name_timer = int16_t((f->name_timer + step) & 1);
    s[3] = (f->name_timer & 1) ? BACK : END;
}

void done_step(FighterView* f) {
    // The finished name blinks until the close time is used up; the rest of this step then runs
    // once and hands the record to the next entry state.
    if (--f->entry_count > 0) {
        if (f->entry_timer > 0) --f->entry_timer;
        blink_run(f);
        return;
    }
    blink_hold(f);
    f->entry_state = GAME_OVER_NOTICE;
    f->entry_step = 0;
    f->name_cursor = 0;
    f->name_blink = 0;
    f->entry_count = NOTICE_FRAMES;
    f->entry_timer = 0;
    f->name_timer = 0;
    uint8_t* s = slots(f);
    // Leftover command codes are blanked before the copy, so BACK and END do not reach the ranking
    // table.
    for (int i = 0; i < SLOTS; ++i)
        if (s[i] == BACK || s[i] == END) s[i] = BLANK;
    // A place of 10 or more has no row in the table, and writing one would run past its end.
    if (f->ranking_place_a >= NOT_PLACED) return;
    uint8_t* row = effects_hooks.rankings_table(effects_hooks.rankings_played_table(game()->team_mode)) +
                   RANKING_RECORD_BYTES * f->ranking_place_a;
    memcpy(row + 8, s, LETTERS);
    row[4] = 1;
}

void print_line(FighterView* f) {
    const int side = f->side & 1;
    const uint8_t* codes = game_table_name_code_texts();
    const uint32_t place = f->ranking_place + 1u;
    // The tens digit is left out for places 1 to 9. Place 7 prints code 28 + 7 = 35 alone, and
    // place 10 prints codes 29 and 28.
    if (place / 10 % 10)
        print(LINE_X[side][0], COLOUR,
              effects_hooks.scene_text_reference(codes, CODE_TEXTS, DIGIT_CODES + place / 10 % 10));
    print(LINE_X[side][1], COLOUR,
          effects_hooks.scene_text_reference(codes, CODE_TEXTS, DIGIT_CODES + place % 10));
    // The first three places have their own suffix and the rest share the fourth.
    const uint32_t suffix = f->ranking_place < 3 ? f->ranking_place : 3;
    print(LINE_X[side][2], COLOUR,
          effects_hooks.scene_text_reference(game_table_place_suffixes(), 4, suffix));
    const uint8_t* s = slots(f);
    for (int i = 0; i < SLOTS; ++i) {
        uint32_t code = s[i];
        int32_t colour = COLOUR;
        // A finished name blinks as a whole between two colours. During entry just the slot under
        // the cursor alternates with the cursor mark, or with a blank if it holds the mark itself,
        // so that the blink stays visible.
        if (f->name_cursor == DONE)
            colour = f->name_blink ? COLOUR : COLOUR_DIM;
        else if (i == f->name_cursor && !f->name_blink)
            code = code == CURSOR_MARK ? BLANK : CURSOR_MARK;
        print(LINE_X[side][3 + i], colour, effects_hooks.scene_text_reference(codes, CODE_TEXTS, code));
    }
}

} // namespace

int matchobj_name_tick(Fighter* record) {
    FighterView* f = as_view(record);
    // Start sets both counters to 1, which makes the test below end the entry on this same frame.
    if (pad_of(f)->pressed & PAD_START) {
        f->entry_count = 1;
        f->entry_timer = 1;
        sound(SOUND_END);
    }
    // The timer is tested by its value before the decrement, so the entry ends when it was 1 or
    // less, or when entry_count reaches 0. The result is 1 if the name has been closed.
    const int16_t timer = f->entry_timer;
    --f->entry_count;
    --f->entry_timer;
    if (f->entry_count > 0 && timer >= 2) return 0;
    uint8_t* s = slots(f);
    // The letter under the cursor was not confirmed and is dropped with those after it. At the
    // choice step the cursor is 3, so nothing is dropped.
    for (int i = f->name_cursor; i < LETTERS; ++i)
        if (i >= 0) s[i] = BLANK;
    if (f->name_letter)
        matchobj_name_filter(record);
    else
        default_name(f);
    matchobj_name_close(record);
    return 1;
}

void matchobj_name_finish(Fighter* record) {
    FighterView* f = as_view(record);
    // With no accepted letter there is nothing to filter, and a default name is drawn instead.
    if (f->name_letter)
        matchobj_name_filter(record);
    else
        default_name(f);
    matchobj_name_close(record);
}

void matchobj_name_close(Fighter* record) {
    FighterView* f = as_view(record);
    f->name_cursor = DONE;
    f->entry_count = CLOSE_FRAMES;
    f->entry_timer = BLINK_OFF_FRAMES;
    f->name_blink_timer = 1;
    // Takes the player out of the set still naming; other players' bits are kept.
    game()->players_naming &= uint8_t(~f->player_bit);
    uint8_t* s = slots(f);
    // Slots without their accepted bit, or holding END, become blanks, so a name ended early keeps
    // just its confirmed letters.
    for (int i = 0; i < 2; ++i)
        if (s[i] == END || !(f->name_letter & (1 << i))) s[i] = BLANK;
    if (!((f->name_letter & 4) && s[2] != END)) s[2] = BLANK;
    s[3] = BLANK;
}

void matchobj_name_filter(Fighter* record) {
    FighterView* f = as_view(record);
    const uint8_t* words = game_table_name_words();
    for (int w = 0; w < NAME_WORDS; ++w) {
        // All three codes must match a word exactly, and the first match decides. Word 18 gives
        // staff name 1. The replacement is not filtered again.
        if (memcmp(slots(f), words + LETTERS * w, LETTERS)) continue;
        if (w < DEFAULT_WORDS) {
            default_name(f);
        } else {
            memcpy(slots(f), game_table_staff_names() + LETTERS * (w - DEFAULT_WORDS), LETTERS);
            f->name_letter = 7;
            slots(f)[3] = BLANK;
        }
        return;
    }
}

void matchobj_name_frame(Fighter* record) {
    // While the entry is held back neither the counters nor the printing run.
    if (game()->name_entry_held) return;
    FighterView* f = as_view(record);
    switch (f->name_cursor) {
    case 0:
    case 1:
    case 2:
        letter_step(record, f);
        break;
    case CHOICE:
        choice_step(record, f);
        break;
    case FINISH:
        matchobj_name_finish(record);
        break;
    case DONE:
        done_step(f);
        break;
    default: {
        static int logged;
        if (!logged++) log_line("names: name step %d is not a step; nothing done", f->name_cursor);
        return;
    }
    }
    // Printed after the step, so the line shows this frame's change.
    print_line(f);
}
