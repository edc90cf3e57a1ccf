// The full selection's character page, one side's member steps: the pointer and the pick, its
// confirm (with the colour-edit window), the settle between picks, the end, and the picks the
// page clock makes when it runs out.
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/screens.h"
#include "game/flow/select.h"
#include "runtime/files.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include "sound/gsnd.h"

namespace {

// Runs one small state machine per side, its step number kept in side_steps and one routine called
// per frame. Pick, confirm and settle appear three times in the step table, and a side enters at
// the first, second or third set according to how many members it needs. The routines share the
// picks count, the status byte and the record's action timer: a pick starts the timer, confirming
// counts the member in, and settling reopens the pointer. When the page clock runs out, the end
// and time-out steps fill the remaining members by themselves before the side is marked done.
enum : int32_t {
    PAN = 8,
    PICK_BUTTONS = 0x8770, // the attack buttons and Start
    CONFIRM_FRAMES = 32,
    PAGE_CLOCK = 3, // screen word 3
    STEP_END = 10,
    STEP_IDLE = 11,
    STEP_TIME_OUT = 12,
    MEMBER_STEPS = 13,
};

int g_logged_step;

SelectFullWork* work(void) {
    return select_full_work();
}

int32_t side_of(const FighterView* f) {
    return f->side & 1;
}

// Returns a reference so that callers can both set the step and move it on by one.
uint8_t& step_of(int32_t side) {
    return work()->side_steps[2 + side];
}

// The member being picked now (members picked so far, within the three).
int32_t member_of(int32_t side) {
    // Picks 0, 1, 2 and 3 give members 0, 1, 2 and 2, so the result can always index the team,
    // even once it is full.
    const int32_t n = work()->picks[side];
    return n < 2 ? n : 2;
}

void scene_sound(int32_t side, int32_t n) {
    gsnd_scene_sound(side * 4 + n, PAN);
}

void request_side(const FighterView* f) {
    *gmem_screen_request() |= f->player_bit;
}

// Tells member_confirm that no further pick follows, so the cursor need not move on.
void set_last_pick(int32_t side) {
    work()->last_pick_mask |= uint8_t(1 << side);
}

int joining(int32_t side) {
    return (flow_game()->players_joining >> side) & 1;
}

int is_end_cell(int32_t v) {
    return v == SELECT_END_A || v == SELECT_END_B;
}

// The board place of value v (select_full_places); 0 when it has none.
int place_of(int32_t v, int32_t* column, int32_t* row) {
    if (v < 0 || v >= SELECT_VALUES) return 0;
    const uint8_t* places = game_table_select_full_places();
    // Each value has two bytes, column then row: value 10 reads bytes 20 and 21. The outputs are
    // written before the board's range is checked, so use them only when the result is 1.
    if (uint64_t(2 * v + 1) >= game_table_size(places)) return 0;
    *column = places[2 * v];
    *row = places[2 * v + 1];
    return *column < SELECT_BOARD_COLUMNS && *row < SELECT_BOARD_ROWS;
}

// Attack buttons or Start pressed now or on the previous frame.
uint32_t pick_buttons(int32_t side) {
    const Pad* pad = scene_side_console_pad(side);
    const uint8_t* copy = select_pointers()->pad_copy[side];
    const uint32_t before = uint32_t(copy[4] | copy[5] << 8); // Pad.pressed of the copy
    // Adding the previous frame's presses means a button pushed just before member_pick began to
    // listen still counts. A missing pad adds nothing.
    return ((pad ? pad->pressed : 0u) | before) & PICK_BUTTONS;
}

// The wanted colour is only a request; what is stored is the answer of select_full_free_colour.
void colour_member(Fighter* fighter, int32_t member, int32_t wanted) {
    view(fighter)->colour[member] = uint8_t(select_full_free_colour(side_of(view(fighter)), member, wanted));
}

void done(FighterView* f, int32_t side) {
    work()->done_mask |= uint8_t(1 << side);
    step_of(side) = STEP_IDLE;
    // Only now does team_size take the number of confirmed picks, and never less than 1. A member
    // merely pointed at is not counted.
    if (joining(side)) f->team_size = uint8_t(work()->picks[side] ? work()->picks[side] : 1);
}

void member_enter(Fighter* fighter) {
    const int32_t side = side_of(view(fighter));
    const GameStateView* g = flow_game();
    if (!joining(side)) {
        step_of(side) = STEP_END;
        return;
    }
    // The entry step leaves exactly as many pick sets as there are members: 7 leaves one, 4 leaves
    // two, 1 leaves three. A free team size also starts at 1 and can stop early on an end cell.
    if (g->team_mode == 1 || g->team_members == 1)
        step_of(side) = 7;
    else if (g->team_members == 2)
        step_of(side) = 4;
    else if (g->team_members == 0 || g->team_members == 3)
        step_of(side) = 1;
}

void member_pick(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(f);
    SelectFullWork* w = work();
    // The pointer stays locked until member_settle puts the status back to 0.
    if (w->status[side] != 0) return;
    const GameStateView* g = flow_game();
    const int32_t was_column = w->cursor[side][0], was_row = w->cursor[side][1];
    const int32_t v = select_pointer_move(fighter);
    const int32_t picks = w->picks[side];
    int32_t column, row;
    // The pointer's target is taken only if it has a place on the board and that place is not
    // empty. The end cells are refused until one member has been picked.
    if (!(is_end_cell(v) && picks == 0) && place_of(v, &column, &row) &&
        select_board_value(column, row) != SELECT_EMPTY) {
        // A fighter must be selectable and, without repeats, not yet picked. Special cells skip
        // this test, and a refused target leaves the cursor where it was.
        const int fighter_ok = v < SELECT_FIGHTERS && flow_character_selectable(v) &&
                               (g->same_character_setting || !select_among_picks(fighter, v));
        if (fighter_ok || v >= SELECT_FIGHTERS) {
            w->cursor[side][0] = uint8_t(column);
            w->cursor[side][1] = uint8_t(row);
        }
    }
    if (picks == 0 && is_end_cell(select_board_value(w->cursor[side][0], w->cursor[side][1]))) {
        w->cursor[side][0] = uint8_t(was_column);
        w->cursor[side][1] = uint8_t(was_row);
    }
    const int32_t cell = select_board_value(w->cursor[side][0], w->cursor[side][1]);
    f->character = uint8_t(cell);
    const uint32_t buttons = pick_buttons(side);
    if (cell == SELECT_RANDOM_A || cell == SELECT_RANDOM_B) {
        // The roll holds still on the frame of a press, so the fighter on show is the one that
        // gets picked.
        if (!buttons && --w->roll_timer[side] == 0) {
            w->roll_timer[side] = 3;
            select_next_random(fighter);
        }
        if (w->random_index[side] < SELECT_FIGHTERS)
            f->character = select_random_order[w->random_index[side]];
    }
    const int32_t member = member_of(side);
    // The team slot follows the pointer before anything is confirmed, so it may even hold a
    // special cell's value. That does no harm to the team's length, as picks has not counted it.
    if (f->character != f->team[member]) {
        if (f->character < SELECT_FIGHTERS) request_side(f);
        scene_sound(side, 2);
        f->team[member] = f->character;
    }
    if (buttons) {
        if (is_end_cell(cell)) {
            step_of(side) = STEP_END;
            set_last_pick(side);
            scene_sound(side, 3);
            return;
        }
        request_side(f);
        const uint32_t b = select_buttons_filter(buttons);
        colour_member(fighter, member, select_full_button_colour(b));
        select_colour_edit_clear(side);
        select_colour_edit_open(side, member, b);
        // With a free team size only the third member is known to be the last; an earlier finish
        // is marked through the end cell instead.
        if (member >= 2 || g->team_mode == 1 || g->team_members == 1 || (g->team_members == 2 && member >= 1))
            set_last_pick(side);
        f->action_timer = CONFIRM_FRAMES;
        ++step_of(side);
        scene_sound(side, 3);
        w->status[side] = 1;
        return;
    }
    // Reached only without a press, so a button on the clock's last frame still wins. The pick is
    // not counted here; the end step decides whether the time-out must complete it.
    if (flow_screen_word(PAGE_CLOCK) == 0) {
        colour_member(fighter, member, 0);
        scene_sound(side, 3);
        step_of(side) = STEP_END;
    }
}

void member_confirm(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(f);
    SelectFullWork* w = work();
    if (port_rules & RULE_COLOUR_EDIT) {
        const Pad* pad = scene_side_console_pad(side);
        // The member comes from the edit window and not from member_of, because picks goes up
        // during this countdown and member_of would then name the next member.
        const int32_t member = select_colour_edit(side)->member;
        const uint32_t group = select_colour_edit_step(side, pad ? pad->pressed : 0u);
        if (group && member < 3) colour_member(fighter, member, select_full_button_colour(group));
    }
    // The timer starts at 32, so this is the fifth call. The face is queued before picks is
    // raised, while member_of still names the member just chosen.
    if (f->action_timer == 28) {
        if (flow_game()->parts_kept) game_queue_face(fighter, member_of(side));
        if (w->picks[side] < 3) ++w->picks[side];
        w->status[side] = 3;
    }
    // Confirming lasts 33 calls, from 32 down past 0. A third pick goes straight to the end;
    // otherwise the settle step follows, and the cursor moves on unless this was the last pick.
    if (--f->action_timer < 0) {
        if (w->picks[side] >= 3) {
            step_of(side) = STEP_END;
        } else {
            ++step_of(side);
            if (!((w->last_pick_mask >> side) & 1)) select_cursor_after_pick(fighter);
        }
        w->status[side] = 2;
        f->action_timer = 4;
    }
}

void member_settle(Fighter* fighter) {
    FighterView* f = view(fighter);
    // From 4 this takes five calls. The next step is another pick or, after the third set, the
    // end; status 0 is what unlocks member_pick.
    if (--f->action_timer < 0) {
        ++step_of(side_of(f));
        work()->status[side_of(f)] = 0;
    }
}

void member_end(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(f);
    const int clock_out = flow_screen_word(PAGE_CLOCK) == 0;
    if (flow_game()->team_members) {
        if (clock_out) {
            step_of(side) = STEP_TIME_OUT;
            // A zero timer lets the time-out step pick on its first call instead of counting down
            // first.
            f->action_timer_2 = 0;
            return;
        }
    } else if (clock_out && work()->picks[side] == 0) {
        step_of(side) = STEP_TIME_OUT;
        f->team[0] = f->character;
        colour_member(fighter, 0, 0);
        work()->status[side] = 1;
        request_side(f);
        set_last_pick(side);
        f->action_timer_2 = CONFIRM_FRAMES;
        return;
    }
    done(f, side);
}

void member_time_out(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(f);
    SelectFullWork* w = work();
    const int32_t n = flow_game()->team_members;
    if (f->action_timer_2 > 0) {
        --f->action_timer_2;
        const int32_t k = w->picks[side];
        // Third call of the countdown from 32. The second half of the test covers a free team
        // size, where n is 0 and k < n could never hold.
        if (f->action_timer_2 == 29 && (k < n || (n == 0 && k == 0))) {
            if (flow_game()->parts_kept) game_queue_face(fighter, member_of(side));
            if (k < 3) ++w->picks[side];
            w->status[side] = 3;
        } else if (f->action_timer_2 == 9 && k < n) {
            w->status[side] = 2;
            select_cursor_after_pick(fighter);
        } else if (f->action_timer_2 == 2) {
            w->status[side] = 0;
        }
        return;
    }
    if (!joining(side)) return;
    const int32_t k = w->picks[side];
    // One member is filled per countdown: with n 3 and one pick made, member 1 is taken now and
    // member 2 after the next 32 calls. The test against 3 keeps k inside the team.
    if (k < n && k < 3) {
        // The fighter under the cursor (it may have moved on since the pick step last looked).
        const int32_t cell = select_board_value(w->cursor[side][0], w->cursor[side][1]);
        // On a random or end cell character keeps its current value, since the cell's number is
        // not a fighter.
        if (cell < SELECT_FIGHTERS) f->character = uint8_t(cell);
        f->team[k] = f->character;
        colour_member(fighter, k, 0);
        request_side(f);
        w->status[side] = 1;
        if (k >= n - 1) set_last_pick(side);
        f->action_timer_2 = CONFIRM_FRAMES;
        return;
    }
    done(f, side);
}

void member_nothing(Fighter*) {}

} // namespace

void select_full_member_step(Fighter* fighter) {
    typedef void (*Step)(Fighter*);
    // The order matters, because the routines advance by adding 1 to the step. Entries 10, 11 and
    // 12 must match STEP_END, STEP_IDLE and STEP_TIME_OUT, which are set by number.
    static const Step STEPS[MEMBER_STEPS] = {member_enter,   member_pick,    member_confirm, member_settle,
                                             member_pick,    member_confirm, member_settle,  member_pick,
                                             member_confirm, member_settle,  member_end,     member_nothing,
                                             member_time_out};
    const int32_t step = step_of(side_of(view(fighter)));
    if (step >= MEMBER_STEPS) {
        scene_log_once(&g_logged_step, "select: a side's member step outside its table does nothing");
        return;
    }
    STEPS[step](fighter);
}
