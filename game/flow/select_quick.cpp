// The quick selection screen (game mode 1 with the quick selection setting on): one screen step
// machine, and for each side its own row of pick steps on its Fighter record (groove, fighters
// with their colours, ratio; the stage and the handicap in versus; the training ratio and the
// side switch in training), so that both sides choose at once and wait for each other only
// where a row says so.
#include "draw/layers.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "game/flow/select.h"
#include "online/online_words.h"
#include "runtime/files.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// NONE marks an empty byte slot in the team, order, colour and ratio arrays. RANDOM_STAGE is the
// last of the 12 cursor values and stands for a draw among 0 to 10, so it must stay equal to
// STAGES - 1.
enum : int32_t {
    SCREEN_LIST = 5,
    SCREEN_LAYER = 1,
    SELECTION_SET = 48,
    PICTURE_SET = 7,
    SET_UP_SOUND = 123,
    PAN_MIDDLE = 8,
    OPEN_FRAMES = 30,
    LEAVE_FRAMES = 40,
    TIMER_WORD = 4,
    SHORT_WAIT = 9,
    LONG_WAIT = 32,
    KINDS = 4,
    STEPS = 5,
    PICKS = 16,
    RANDOM_STAGE = 11,
    TRAINING_STAGE = 10,
    STAGES = 12,
    HANDICAP_TOP = 8,
    NONE = 0xFF,
};
// PICK_BUTTONS is ATTACKS plus PAD_START. The groove pick tests ATTACKS alone, because there start
// toggles the roll instead of confirming.
enum : uint32_t {
    PAD_UP = 0x1,
    PAD_DOWN = 0x2,
    PAD_LEFT = 0x4,
    PAD_RIGHT = 0x8,
    ATTACKS = 0x770,
    PICK_BUTTONS = 0x8770,
    PAD_START = 0x8000,
};

// select_kinds by play mode, and each kind's first entry of SidePickSteps.
const uint8_t select_kinds[8] = {0, 2, 1, 3, 0, 0, 0, 0};
// Kinds 0 and 2 share the row at entry 0. A row's start, its length in ROW_LENGTHS, PICKS and the
// order in SidePickSteps must change together.
const uint8_t select_rows[KINDS] = {0, 4, 0, 10};
const uint8_t ROW_LENGTHS[KINDS] = {4, 6, 4, 6};

int g_logged_kind, g_logged_step, g_logged_side_step, g_logged_ratio;

SelectWork* work(void) {
    return select_work();
}
GameStateView* game(void) {
    return flow_game();
}

// The mask keeps the result at 0 or 1, so it can index the two-entry arrays of the work record
// whatever the side byte holds.
int32_t side_of(const FighterView* f) {
    return f->side & 1;
}

FighterView* other_of(const FighterView* f) {
    return flow_fighter(side_of(f) ^ 1);
}

// The kept side of an online set.
int kept(int32_t side) {
    return online_match && online_kept_side == side;
}

// A side without a pad reads as nothing pressed, so its routine keeps running but makes no choice.
uint32_t pressed_of(const Fighter* fighter) {
    const Pad* pad = select_side_pad(fighter);
    return pad ? pad->pressed : 0;
}
// Adds the repeat bits, so a held direction keeps stepping, while confirms go through pressed_of
// and need a fresh press.
uint32_t moved_of(const Fighter* fighter) {
    const Pad* pad = select_side_pad(fighter);
    return pad ? uint32_t(pad->pressed | pad->repeat) : 0;
}

// Returns a reference into the record, so assigning to it changes the stage within the current
// pick routine. Each routine expects to start at stage 0.
uint8_t& stage_of(FighterView* f) {
    return f->state[0];
}

// Clears the stage before moving on, because the next routine in the row does its set-up in its
// own case 0.
void done(FighterView* f) {
    stage_of(f) = 0;
    ++work()->side_step[side_of(f)];
}

// The confirm wait's countdown: 1 once it has run out.
int waited(FighterView* f) {
    // Counts before testing, so a timer of 9 makes this return 1 on the ninth call. It stops at 0
    // and never goes negative here.
    if (f->action_timer > 0) --f->action_timer;
    return f->action_timer <= 0;
}

void screen_end(void) {
    obj_run_list(SCREEN_LIST);
    draw_queue_layer(SCREEN_LAYER);
}

// ---- The pick routines.

void pick_groove(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(f);
    SelectWork* w = work();
    // Stage 0 sets up, 1 chooses, 2 waits out the confirm and 3 finishes. The other pick routines
    // follow the same pattern, some with extra waits.
    switch (stage_of(f)) {
    case 0:
        select_set_cursor_kind(fighter, CURSOR_GROOVE);
        w->groove_cursor[side] = 0;
        w->confirmed[side] = 0;
        w->roll_timer[side] = 4;
        f->team_groove = 0;
        w->roll[side] = 0;
        stage_of(f) = 1;
        return;
    case 1: {
        const uint32_t pressed = pressed_of(fighter);
        // The confirm comes before any movement, so the groove taken is the one stored in
        // team_groove on the frame before.
        if (pressed & ATTACKS) {
            pick_confirm(fighter);
            return;
        }
        const uint8_t before = uint8_t(w->groove_cursor[side] % 6);
        uint8_t g = before;
        if (pressed & PAD_START) w->roll[side] = !w->roll[side];
        // While rolling, directions are ignored and the groove steps back once every four calls.
        // Adding 5 modulo 6 is a step of -1 that stays non-negative: 0 becomes 5 and 3 becomes 2.
        if (w->roll[side]) {
            if (w->roll_timer[side] > 0) --w->roll_timer[side];
            if (w->roll_timer[side] == 0) {
                w->roll_timer[side] = 4;
                g = uint8_t((g + 5) % 6);
            }
        } else if (moved_of(fighter) & PAD_UP) {
            g = uint8_t((g + 5) % 6);
        } else if (moved_of(fighter) & PAD_DOWN) {
            g = uint8_t((g + 1) % 6);
        }
        w->groove_cursor[side] = g;
        f->team_groove = g;
        if (g != before) flow_side_sound_move(side);
        return;
    }
    case 2:
        if (waited(f)) stage_of(f) = 3;
        return;
    default:
        // The meter style depends on the final groove, so it is worked out here, after the choice
        // can no longer change.
        f->tavrik_style_meter = uint8_t(flow_groove_has_tavrik_meter(f->team_groove));
        w->groove_cursor[side] = 0;
        done(f);
        return;
    }
}

// The team is complete after member n's pick (or the finish cell).
int team_complete(const FighterView* f, int32_t side) {
    // fighters_pick calls this after raising team_size, so n already counts the new member. A
    // fixed members_to_pick decides alone; otherwise three members fill the team, and the finish
    // cell can end it at one or two.
    const SelectWork* w = work();
    const int32_t n = f->team_size;
    if (w->members_to_pick) return n >= w->members_to_pick;
    if (n >= 3) return 1;
    if (n == 2 && (w->choice[side] == QUICK_FINISH || f->character == QUICK_FINISH)) return 1;
    if (n == 1 && f->character == QUICK_FINISH) return 1;
    return 0;
}

// Stores the pick in slot n, the team size on entry, then either ends the team (stage 3) or pauses
// for the next member (stage 2). The finish cell fills no slot and leaves team_size as it was.
void fighters_pick(Fighter* fighter, uint32_t buttons) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(f);
    SelectWork* w = work();
    const GameStateView* g = game();
    const int32_t n = f->team_size;
    flow_side_sound_decide(side);
    if (n < 3) {
        if (f->character == QUICK_FINISH) {
            // With n below 3, slot n + 1 is at most 3, the last of the four entries, so the NONE
            // end mark always fits.
            f->team[n] = NONE;
            f->team[n + 1] = NONE;
            f->team_order[n] = uint8_t(n);
            f->team_order[n + 1] = NONE;
        } else {
            // A nonzero random word means the cursor is on a random cell, so the member comes from
            // the current roll and not from the cell itself.
            f->team[n] = select_random_word(fighter) ? w->roll[side] : f->character;
            f->team[n + 1] = NONE;
            f->team_order[n] = uint8_t(n);
            f->team_order[n + 1] = NONE;
            if (w->choice[side] == QUICK_FINISH && g->team_members == 0 && n > 0) {
                f->team[n] = NONE;
                f->character = NONE;
            } else {
                const uint32_t b = select_buttons_filter(buttons);
                f->colour[n] = uint8_t(select_free_colour(fighter, n, select_full_button_colour(b)));
                select_colour_edit_open(side, n, buttons);
                w->roll_timer[side] = 1;
                select_random_roll(fighter);
                // The size rises only after the member and its colour are written. The code below
                // keeps using the old n as the index of the new member.
                ++f->team_size;
                if (g->parts_kept) game_queue_face(fighter, n);
            }
        }
    }
    if (team_complete(f, side)) {
        stage_of(f) = 3;
        // The last member gets the full confirm wait; between members the pause set below is just
        // 8 frames.
        f->action_timer = int16_t(select_confirm_wait());
        w->confirmed[side] = 1;
        f->character = NONE;
        return;
    }
    select_cursor_next(fighter);
    stage_of(f) = 2;
    w->confirmed[side] = 1;
    f->action_timer = 8;
}

// The colour edit runs before the switch and so in every stage. That lets the buttons still
// recolour a member already picked while the cursor has moved on or a wait is running.
void pick_fighters(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(f);
    SelectWork* w = work();
    const uint32_t pressed = pressed_of(fighter) & PICK_BUTTONS;
    const uint32_t group = select_colour_edit_step(side, pressed);
    if (group) {
        const int32_t m = select_colour_edit(side)->member;
        // The new colour goes through select_free_colour like the first one did. The member index
        // is checked because colour is used for three members only.
        if (m < 3) f->colour[m] = uint8_t(select_free_colour(fighter, m, select_full_button_colour(group)));
    }
    switch (stage_of(f)) {
    case 0:
        select_set_cursor_kind(fighter, CURSOR_FIGHTERS);
        select_colour_edit_clear(side);
        w->confirmed[side] = 0;
        w->roll[side] = 0;
        w->roll_timer[side] = 1;
        select_random_roll(fighter);
        stage_of(f) = 1;
        return;
    case 1:
        // The cursor moves before the press is handled, so a direction and a button in the same
        // frame are taken in that order.
        select_move_cursor(fighter);
        select_random_roll(fighter);
        if (pressed) fighters_pick(fighter, pressed);
        return;
    // The pause between members: picks are ignored until it runs out, then the side returns to
    // stage 1 for the next one.
    case 2:
        if (waited(f)) {
            stage_of(f) = 1;
            w->confirmed[side] = 0;
        }
        return;
    case 3:
        if (waited(f)) stage_of(f) = 4;
        return;
    default:
        done(f);
        return;
    }
}

// With a fixed team size nothing is asked and the step ends in one call. Otherwise the player
// picks one of three splits, and the bytes for the team come from the ratio table.
void pick_ratio(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(f);
    SelectWork* w = work();
    const GameStateView* g = game();
    if (g->team_members) {
        // A nonzero team_flag gives one less than itself, and zero gives 1. With team_flag 3 and
        // two members the bytes become 2, 2, 255.
        const uint8_t extra = g->team_flag ? uint8_t(g->team_flag - 1) : 1;
        const int32_t n = f->team_size < 3 ? f->team_size : 3;
        for (int32_t i = 0; i < 3; ++i)
            f->ratio_extra[i] = i < n ? extra : uint8_t(NONE);
        done(f);
        return;
    }
    switch (stage_of(f)) {
    case 0:
        select_set_cursor_kind(fighter, CURSOR_RATIO);
        w->confirmed[side] = 0;
        stage_of(f) = 1;
        return;
    case 1: {
        // A team of one has no split to choose, so it confirms by itself on the first frame of
        // this stage.
        if (f->team_size == 1 || (pressed_of(fighter) & PICK_BUTTONS)) {
            pick_confirm(fighter);
            return;
        }
        const uint32_t moved = moved_of(fighter);
        const uint8_t c = uint8_t(w->ratio_choice[side] % 3);
        if (moved & PAD_LEFT) {
            w->ratio_choice[side] = uint8_t((c + 2) % 3);
            flow_side_sound_move(side);
        } else if (moved & PAD_RIGHT) {
            w->ratio_choice[side] = uint8_t((c + 1) % 3);
            flow_side_sound_move(side);
        }
        return;
    }
    case 2:
        if (waited(f)) stage_of(f) = 3;
        return;
    default: {
        const uint8_t* ratios = game_table_quick_ratios();
        // A size outside 1 to 3 would index outside the table's rows, so it is treated as 1.
        const int32_t size = f->team_size >= 1 && f->team_size <= 3 ? f->team_size : 1;
        if (f->team_size < 1 || f->team_size > 3)
            scene_log_once(&g_logged_ratio, "select: a team size outside 1-3 takes the one-member ratio");
        // The table holds three choices of three bytes for each team size. Size 2 with choice 1
        // gives ((2 - 1) * 3 + 1) * 3 = 12, so bytes 12 to 14 are copied.
        const uint32_t at = uint32_t(((size - 1) * 3 + w->ratio_choice[side] % 3) * 3);
        // If the table is too short, ratio_extra keeps its earlier values and the step still ends.
        if (at + 3 <= game_table_size(ratios)) memcpy(f->ratio_extra, ratios + at, 3);
        done(f);
        return;
    }
    }
}

// Unlike pick_ratio this stores the choice directly, for one fighter, in ratio_extra[0]. The value
// runs from 0 to 3, starts at 1 and stops at the ends without wrapping.
void pick_training_ratio(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(f);
    SelectWork* w = work();
    switch (stage_of(f)) {
    case 0:
        select_set_cursor_kind(fighter, CURSOR_TRAINING_RATIO);
        w->ratio_choice[side] = 1;
        w->confirmed[side] = 0;
        stage_of(f) = 1;
        return;
    case 1: {
        const uint32_t moved = moved_of(fighter);
        if (moved & PAD_RIGHT) {
            if (w->ratio_choice[side] <= 2) {
                ++w->ratio_choice[side];
                flow_side_sound_move(side);
            }
        } else if (moved & PAD_LEFT) {
            if (w->ratio_choice[side] > 0) {
                --w->ratio_choice[side];
                flow_side_sound_move(side);
            }
        }
        // Tested after the move, so a direction and a button pressed together confirm the value
        // already moved to.
        if (pressed_of(fighter) & PICK_BUTTONS) pick_confirm(fighter);
        return;
    }
    case 2:
        if (waited(f)) stage_of(f) = 3;
        return;
    default:
        f->ratio_extra[0] = w->ratio_choice[side];
        done(f);
        return;
    }
}

// Both sides move one shared stage number, and the first to confirm settles it for both. In
// training one side picks alone, as the other joins the row after this step.
void pick_stage(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(f);
    SelectWork* w = work();
    FighterView* o = other_of(f);
    uint8_t* stage = gmem_stage_number();
    switch (stage_of(f)) {
    case 0:
        // Holds the side here until both are at the same step, so in versus they open the stage
        // choice together.
        if (w->side_step[side ^ 1] == w->side_step[side]) stage_of(f) = 1;
        return;
    case 1:
        select_set_cursor_kind(fighter, CURSOR_STAGE);
        f->action_timer = (w->kind == 1 || w->kind == 3) && (port_switches & SWITCH_SHORT_CONFIRM) ? 9 : 16;
        // In versus both sides run this line, and both write the same value.
        stage[0] = game()->play_mode == PLAY_TRAINING ? TRAINING_STAGE : RANDOM_STAGE;
        stage_of(f) = 2;
        return;
    case 2:
        if (waited(f)) {
            w->confirmed[side] = 0;
            stage_of(f) = 3;
        }
        return;
    case 3: {
        // A higher stage on the other side means it has confirmed, so this side follows without a
        // press. Side 0 runs first in select_run, so if both press in the same frame, side 0
        // confirms and side 1 only follows.
        if (stage_of(o) > stage_of(f)) {
            stage_of(f) = 4;
            f->action_timer = int16_t(select_confirm_wait());
            w->confirmed[side] = 1;
            return;
        }
        if (pressed_of(fighter) & PICK_BUTTONS) {
            // The random entry must become a real stage before confirming. The remainder by 11
            // cannot give 11 again.
            if (stage[0] == RANDOM_STAGE) stage[0] = uint8_t(matchobj_random() % RANDOM_STAGE);
            if (game()->parts_kept) game_queue_group(0);
            pick_confirm(fighter);
            return;
        }
        const uint32_t moved = moved_of(fighter);
        // Wraps over all 12 values: up from 0 gives (0 + 11) % 12 = 11, and down from 11 gives 0.
        const uint8_t s = uint8_t(stage[0] % STAGES);
        if (moved & PAD_UP) {
            stage[0] = uint8_t((s + STAGES - 1) % STAGES);
            flow_side_sound_move(side);
        } else if (moved & PAD_DOWN) {
            stage[0] = uint8_t((s + 1) % STAGES);
            flow_side_sound_move(side);
        }
        return;
    }
    case 4:
        if (waited(f)) stage_of(f) = 5;
        return;
    default:
        done(f);
        return;
    }
}

// Shows the directions that can still change the level: 1 for left, 2 for right, 3 for both. At
// level 8 side 0 can only lower with right, so it gets 2; side 1 is mirrored and gets 1.
void handicap_arrows(Fighter* fighter, int32_t side, int32_t level) {
    int32_t arrows = 3;
    if (level >= HANDICAP_TOP) arrows = side == 0 ? 2 : 1;
    if (level <= 0) arrows = side == 0 ? 1 : 2;
    select_set_arrow_word(fighter, arrows);
}

void pick_handicap(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(f);
    SelectWork* w = work();
    switch (stage_of(f)) {
    case 0:
        // choice held the cell of the fighter cursor until now. From here it holds the handicap
        // level, so it must be overwritten before stage 1 reads it.
        w->choice[side] = HANDICAP_TOP;
        select_set_cursor_kind(fighter, CURSOR_HANDICAP);
        select_set_arrow_word(fighter, side == 0 ? 2 : 1);
        w->confirmed[side] = 0;
        stage_of(f) = 1;
        return;
    case 1: {
        if (pressed_of(fighter) & PICK_BUTTONS) {
            game()->versus_life[side] =
                w->choice[side] <= HANDICAP_TOP ? w->choice[side] : uint8_t(HANDICAP_TOP);
            pick_confirm(fighter);
            return;
        }
        const uint32_t moved = moved_of(fighter);
        // The controls are mirrored: left raises the level for side 0 and right raises it for side
        // 1.
        const uint32_t inner = side == 0 ? PAD_LEFT : PAD_RIGHT, outer = side == 0 ? PAD_RIGHT : PAD_LEFT;
        int32_t level = w->choice[side] <= HANDICAP_TOP ? int32_t(w->choice[side]) : int32_t(HANDICAP_TOP);
        if ((moved & inner) && level < HANDICAP_TOP) {
            ++level;
            flow_side_sound_other(side);
        } else if ((moved & outer) && level > 0) {
            --level;
            flow_side_sound_other(side);
        }
        w->choice[side] = uint8_t(level);
        handicap_arrows(fighter, side, level);
        return;
    }
    case 2:
        if (waited(f)) stage_of(f) = 3;
        return;
    default:
        // The arrow word outlives this routine, so it is cleared before the side moves on.
        select_set_arrow_word(fighter, 0);
        done(f);
        return;
    }
}

// Runs once per side, with no stages. The first side brings the other into play at step 1, past
// the shared stage pick. When that side arrives here in turn, the toggle flips back to 0 and the
// first side's step, already 5, is left alone.
void pick_switch_side(Fighter* fighter) {
    FighterView* f = view(fighter);
    SelectWork* w = work();
    FighterView* o = other_of(f);
    ++w->side_step[side_of(f)];
    gmem_select_toggle()[0] ^= 1;
    w->sides = uint8_t(w->sides | o->player_bit);
    if (w->side_step[side_of(o)] < 1) w->side_step[side_of(o)] = 1;
}

// The last entry of each row, which never advances side_step. With one side active the end of the
// wait moves the screen on; with two, both must stand at the same step, and until then the wait
// starts again.
void pick_done(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(f);
    SelectWork* w = work();
    // state[3] marks that the wait has begun. It is separate from the stage in state[0], which
    // this routine does not use.
    if (f->state[3] == 0) {
        f->state[3] = 1;
        f->action_timer = int16_t(select_confirm_wait());
        if (kept(side)) select_set_cursor_kind(fighter, CURSOR_DONE);
    }
    if (f->action_timer > 0) --f->action_timer;
    // Raised on the last two frames of the wait, when the timer stands at 1 and then 0.
    if (f->action_timer < 2) game()->draw_flag = 1;
    if (f->action_timer > 0) return;
    if (w->sides == 3) {
        // The test for step 2 matters because both sides can finish in one frame. Side 0 raises
        // the step to 3, and side 1 must not raise it again and skip select_finish.
        if (w->side_step[0] == w->side_step[1] && w->step == 2) ++w->step;
    } else {
        ++w->step;
    }
    f->state[3] = 0;
}

typedef void (*PickRoutine)(Fighter*);
// Each row ends in pick_done. Some indices are also written as plain numbers: select_setup uses 3
// for pick_done in kind 0, and pick_switch_side uses 1 for the groove step in kind 3.
const PickRoutine SidePickSteps[PICKS] = {
    pick_groove, pick_fighters, pick_ratio,    pick_done,                                        // kinds 0, 2
    pick_stage,  pick_groove,   pick_fighters, pick_ratio,          pick_handicap,    pick_done, // 1
    pick_stage,  pick_groove,   pick_fighters, pick_training_ratio, pick_switch_side, pick_done, // 3
};

// The side's routine now, or null when its kind or index is past its row (logged once).
PickRoutine routine_of(int32_t side) {
    // The kind is checked before it is used as an index. Kind 3 at step 4 reads entry 10 + 4 = 14,
    // pick_switch_side.
    const SelectWork* w = work();
    if (w->kind >= KINDS) {
        scene_log_once(&g_logged_kind, "select: a selection kind past the four; no side steps");
        return nullptr;
    }
    if (w->side_step[side] >= ROW_LENGTHS[w->kind]) {
        scene_log_once(&g_logged_side_step, "select: a side's step past its row; nothing runs");
        return nullptr;
    }
    return SidePickSteps[select_rows[w->kind] + w->side_step[side]];
}

// ---- The screen's steps.

void select_setup(void) {
    SelectWork* w = work();
    GameStateView* g = game();
    // Raised first, so the set-up runs for a single frame.
    ++w->step;
    g->draw_flag = 1;
    scene_reset_for_screen();
    scene_load_set(SELECTION_SET);
    scene_place_set(PICTURE_SET);
    gsnd_music_stop();
    gsnd_load_select_bank();
    gsnd_common_sound(SET_UP_SOUND, PAN_MIDDLE);
    w->members_to_pick = g->team_members;
    w->sides = 0;
    gmem_select_toggle()[0] = 0;
    if (w->kind == 1) g->players_joining = 3;
    // Training overrides the copied team size with one fighter and starts with just the choosing
    // side; pick_switch_side adds the other later.
    if (w->kind == 3) {
        g->players_joining = g->chosen_by;
        w->members_to_pick = 1;
    }
    w->sides = uint8_t(w->sides | g->players_joining);
    gmem_stage_number()[0] = 0;
    FighterView* f[2] = {flow_fighter(0), flow_fighter(1)};
    f[0]->opponent = reinterpret_cast<Fighter*>(gmem_fighter(1));
    f[1]->opponent = reinterpret_cast<Fighter*>(gmem_fighter(0));
    for (int32_t side = 0; side < 2; ++side) {
        f[side]->player_bit = uint8_t(1 << side);
        f[side]->side = uint8_t(side);
    }
    for (int32_t side = 0; side < 2; ++side) {
        if (!(g->players_joining & (1 << side)) && w->kind != 3) continue;
        FighterView* s = f[side];
        uint8_t team[4], colour[4], extra[4];
        // select_reset_side wipes the groove, size, meter, team, colours and ratios. They are
        // copied out first so a kept side can get them back below.
        const uint8_t groove = s->team_groove, size = s->team_size, meter = s->tavrik_style_meter;
        memcpy(team, s->team, 4);
        memcpy(colour, s->colour, 4);
        memcpy(extra, s->ratio_extra, 4);
        select_reset_side(reinterpret_cast<Fighter*>(gmem_fighter(side)), side);
        if (kept(side)) {
            memcpy(s->team, team, 4);
            memcpy(s->colour, colour, 4);
            memcpy(s->ratio_extra, extra, 4);
            s->team_groove = groove;
            s->team_size = size;
            s->tavrik_style_meter = meter;
        }
        // Reached only when a single side is taken outside training, so there is no second player
        // to face.
        if ((g->players_in | w->sides) != 3 && w->kind != 3) flow_next_opponent(side);
    }
    // A player already in the game does not pick again. Step 3 puts that side straight at
    // pick_done, and the stage is drawn here because this row has no stage pick.
    if (w->kind == 0 && g->players_in) {
        const int32_t side = (g->players_in & 1) ? 0 : 1;
        select_set_cursor_kind(reinterpret_cast<Fighter*>(gmem_fighter(side)), CURSOR_DONE);
        f[side]->state[0] = 0;
        w->side_step[side] = 3;
        gmem_stage_number()[0] = uint8_t(matchobj_random() % 7);
    }
}

// While files are still pending it returns without raising the step, so the screen stays here and
// tries again next frame.
void select_open(void) {
    if (game_files_pending()) return;
    SelectWork* w = work();
    GameStateView* g = game();
    ++w->step;
    if (w->kind == 0) g->draw_flag = 0;
    scene_spawn_back_pictures();
    select_spawn_pieces();
    flow_set_screen_word(TIMER_WORD, OPEN_FRAMES);
    scene_start_fade(FADE_WHITE, OPEN_FRAMES, FADE_IN);
    // The parity of the frame counter chooses between the two tracks: even plays 15 and odd plays
    // 14.
    gsnd_music_play(g->match_frames % 2 == 0 ? 15 : 14);
    if (g->parts_kept) {
        scene_cancel_file_load();
        game_queue_group(6);
        game_queue_group(2);
        game_queue_group(1);
        game_queue_group(11);
        game_queue_team_faces(3);
        // The versus and training rows queue group 0 when the stage is confirmed in pick_stage.
        // Arcade has no such step, so it is queued here.
        if (g->play_mode == PLAY_ARCADE) game_queue_group(0);
    }
}

// Versus against the computer: the human's pad drives side 0 until it is done, then side 1.
void hand_pads(void) {
    const GameStateView* g = game();
    const SettingsView* s = flow_settings();
    if (!(port_rules & RULE_VERSUS_PAD_TURNS) || work()->kind != 1 || online_match || !s->versus_computer)
        return;
    memset(gmem_pad(2), 0, sizeof(Pad));
    // Picks the pad of the choosing player: chosen_by 1 gives pad 0, and chosen_by 2 gives pad 1.
    Pad* human = reinterpret_cast<Pad*>(gmem_pad(1 - (g->chosen_by & 1)));
    Pad* idle = reinterpret_cast<Pad*>(gmem_pad(2));
    // Side 1 needs no input for the stage, since pick_stage follows side 0's confirm. It then
    // waits at its groove until side 0 reaches pick_done and the pads swap.
    const int side_0_done = select_side_is_done(0);
    flow_fighter(0)->console_pad = side_0_done ? idle : human;
    flow_fighter(1)->console_pad = side_0_done ? human : idle;
}

// The pads are handed out before the sides step, so a swap counts in the same frame. Only sides
// marked in sides are stepped.
void select_run(void) {
    SelectWork* w = work();
    GameStateView* g = game();
    ++g->match_frames;
    hand_pads();
    if (w->sides & 1) select_side_step(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    if (w->sides & 2) select_side_step(reinterpret_cast<Fighter*>(gmem_fighter(1)));
    // A player joining during an arcade selection: the missing side is reset and added now, and
    // begins its picks on the next frame.
    if (w->kind == 0 && w->sides != g->players_joining) {
        const int32_t side = (w->sides & 1) ? 1 : 0;
        select_reset_side(reinterpret_cast<Fighter*>(gmem_fighter(side)), side);
        flow_side_sound_decide(side);
        w->sides = uint8_t(w->sides | g->players_joining);
    }
}

// Turns the picks into the first fighter and colour to load, for the active sides only, then
// starts the closing fade.
void select_finish(void) {
    SelectWork* w = work();
    const GameStateView* g = game();
    ++w->step;
    gmem_select_toggle()[0] = 0;
    for (int32_t side = 0; side < 2; ++side) {
        if (!(w->sides & (1 << side))) continue;
        FighterView* f = flow_fighter(side);
        f->character = f->next_character = f->team[0];
        f->colour_in_use = f->next_colour = f->colour[0];
        // One fighter playing several rounds fills a slot for each round, at most three. With
        // single_rounds 3, slots 1 and 2 copy slot 0 and slot 3 gets the end mark.
        if (g->team_members == 1 && g->single_rounds > 1) {
            const int32_t n = g->single_rounds < 3 ? g->single_rounds : 3;
            for (int32_t i = 1; i < n; ++i) {
                f->team[i] = f->team[0];
                f->ratio_extra[i] = f->ratio_extra[0];
                f->colour[i] = f->colour[0];
            }
            if (n < 4) {
                f->team[n] = NONE;
                f->team_order[n] = NONE;
            }
        }
    }
    flow_set_screen_word(TIMER_WORD, LEAVE_FRAMES);
    scene_start_fade(0, LEAVE_FRAMES, FADE_PANELS_CLOSE);
}

// Counts down and stops the music when the count reaches 0, and returns until the fade has
// finished. The rest then runs once, because mode[3] moves flow_select_screen on to its closing
// case.
void select_leave(void) {
    SelectWork* w = work();
    GameStateView* g = game();
    const int16_t t = flow_screen_word(TIMER_WORD);
    if (t > 0) {
        flow_set_screen_word(TIMER_WORD, t - 1);
        if (t - 1 == 0) gsnd_music_stop();
    }
    if (scene_fade_frames_left() != 0) return;
    ++g->mode[3];
    w->step = 0;
    w->sides = 0;
    g->players_in = uint8_t(g->players_in | g->players_joining);
    g->players_joining = 0;
    // Tested after the joining players are merged in, so two humans skip it. With one, players_in
    // & 1 names the empty side: 1 gives side 1, and 2 gives side 0.
    if (g->players_in != 3 && g->play_mode != PLAY_TRAINING) {
        const int32_t side = g->players_in & 1;
        FighterView* f = flow_fighter(side);
        for (int32_t i = 0; i < 3; ++i)
            f->colour[i] = uint8_t(flow_pick_colour(side, i));
    }
    static const uint8_t ORDER[4] = {0, 1, 2, NONE};
    for (int32_t side = 0; side < 2; ++side) {
        Fighter* fighter = reinterpret_cast<Fighter*>(gmem_fighter(side));
        FighterView* f = view(fighter);
        memset(f->state, 0, 4);
        select_set_cursor_kind(fighter, 0);
        select_set_random_word(fighter, 0);
        select_set_arrow_word(fighter, 0);
        // Both sides get the plain order here, replacing whatever order the picks had written.
        memcpy(f->team_order, ORDER, 4);
        f->team_current = 0;
        w->ratio_choice[side] = 0;
    }
    obj_free_list(SCREEN_LIST);
}

typedef void (*StepRoutine)(void);
// Indexed by w->step. Each routine raises the step itself, except select_run, which stays until
// pick_done raises it, and select_leave, which sets it back to 0.
const StepRoutine SelectSteps[STEPS] = {select_setup, select_open, select_run, select_finish, select_leave};

// Copies the bytes because the word is reached by raw offset, not through a typed field; memcpy
// avoids alignment and aliasing trouble.
int32_t word_at(const Fighter* fighter, uint32_t offset) {
    int32_t v;
    memcpy(&v, reinterpret_cast<const uint8_t*>(fighter) + offset, 4);
    return v;
}
void put_word(Fighter* fighter, uint32_t offset, int32_t v) {
    memcpy(reinterpret_cast<uint8_t*>(fighter) + offset, &v, 4);
}

// Byte offsets of three adjacent 32-bit words inside the Fighter record. A change to that record's
// layout must keep these twelve bytes free for them.
enum : uint32_t { KIND_WORD = 172, RANDOM_WORD = 176, ARROW_WORD = 180 };

} // namespace

int32_t select_cursor_kind(const Fighter* fighter) {
    return word_at(fighter, KIND_WORD);
}
void select_set_cursor_kind(Fighter* fighter, int32_t kind) {
    put_word(fighter, KIND_WORD, kind);
}
int32_t select_random_word(const Fighter* fighter) {
    return word_at(fighter, RANDOM_WORD);
}
void select_set_random_word(Fighter* fighter, int32_t cell) {
    put_word(fighter, RANDOM_WORD, cell);
}
int32_t select_arrow_word(const Fighter* fighter) {
    return word_at(fighter, ARROW_WORD);
}
void select_set_arrow_word(Fighter* fighter, int32_t arrows) {
    put_word(fighter, ARROW_WORD, arrows);
}

// Kinds 0 and 2 always wait 32 frames. Versus and training wait 9 when the short confirm switch is
// on.
int32_t select_confirm_wait(void) {
    const uint8_t kind = work()->kind;
    return (kind == 1 || kind == 3) && (port_switches & SWITCH_SHORT_CONFIRM) ? SHORT_WAIT : LONG_WAIT;
}

// Adds one to the stage instead of setting it, so it serves every routine whose wait stage follows
// its choosing stage: 1 to 2 in most, 3 to 4 in pick_stage. The timer must be set here, as the
// wait stage only counts down.
void pick_confirm(Fighter* fighter) {
    FighterView* f = view(fighter);
    flow_side_sound_decide(side_of(f));
    ++stage_of(f);
    f->action_timer = int16_t(select_confirm_wait());
    work()->confirmed[side_of(f)] = 1;
}

// A side with no routine, past its row or with a bad kind, counts as not done.
int select_side_is_done(int32_t side) {
    return routine_of(side & 1) == pick_done;
}

void select_side_step(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(f);
    const PickRoutine routine = routine_of(side);
    if (!routine) return;
    // A kept side passes one skipped step per call with its old picks left in place. It still runs
    // pick_stage and pick_done, so it stays in step with the other side.
    if (kept(side)) {
        if (routine == pick_groove || routine == pick_fighters || routine == pick_ratio) {
            ++work()->side_step[side];
            select_set_cursor_kind(fighter, CURSOR_DONE);
            return;
        }
        if (routine == pick_handicap) {
            game()->versus_life[side] = HANDICAP_TOP;
            ++work()->side_step[side];
            return;
        }
    }
    routine(fighter);
}

// Returns a side to its starting state, with the cursor's start cell as its first team entry. It
// leaves side_step alone, so the caller decides where in the row the side begins.
void select_reset_side(Fighter* fighter, int32_t side) {
    side &= 1;
    FighterView* f = view(fighter);
    SelectWork* w = work();
    GameStateView* g = game();
    f->side = uint8_t(side);
    select_cursor_start(side);
    // Read after select_cursor_start, so that this cell and the cursor agree.
    const uint8_t cell = w->choice[side];
    w->roll[side] = 0;
    w->ratio_choice[side] = 0;
    w->confirmed[side] = 0;
    w->roll_timer[side] = 4;
    g->versus_life[side] = HANDICAP_TOP;
    int32_t* position = select_cursor_position(side);
    position[0] = position[1] = 24;
    f->player_bit = uint8_t(1 << side);
    select_set_random_word(fighter, 0);
    select_set_arrow_word(fighter, 0);
    memset(f->state, 0, 4);
    f->team_groove = 0;
    f->team_size = 0;
    f->tavrik_style_meter = 0;
    f->unread_random = 0;
    select_set_cursor_kind(fighter, CURSOR_RESET);
    static const uint8_t ORDER[4] = {0, 1, 2, NONE};
    memcpy(f->team_order, ORDER, 4);
    const uint8_t team[4] = {cell, NONE, NONE, NONE};
    memcpy(f->team, team, 4);
    memset(f->ratio_extra, 1, 3);
    memset(f->colour, NONE, 3);
    f->character = cell;
    g->logic_paused = 0;
    g->frozen = 0;
}

// mode[3] moves from 0 (clear the record and choose the kind) to 1 (run the screen steps) to 2
// (close). It returns 1 only from the closing case, which tells the caller the selection is over.
int flow_select_screen(void) {
    GameStateView* g = game();
    SelectWork* w = work();
    switch (g->mode[3]) {
    case 0:
        g->attract_files_loaded = 0;
        g->mode[3] = 1;
        // Both screens share the record with meanings of their own: the whole of it starts clear.
        memset(w, 0, sizeof *w);
        w->kind = select_kinds[g->play_mode < 8 ? g->play_mode : 0];
        if (g->play_mode >= 8)
            scene_log_once(&g_logged_kind, "select: a play mode past the kinds; the arcade kind");
        return 0;
    case 1:
        if (w->step >= STEPS) {
            scene_log_once(&g_logged_step, "select: a screen step past the five; nothing runs");
            return 0;
        }
        {
            // Every step but the set-up ends with the screen's list and layer.
            const uint8_t step = w->step;
            SelectSteps[step]();
            // Tests the step saved before the call, because select_setup has already raised
            // w->step to 1 by now.
            if (step > 0) screen_end();
            return 0;
        }
    case 2:
        if (g->mode[2] == 1) g->mode[2] = 2;
        g->mode[3] = 0;
        // With parts_kept the faces were queued during the selection, so they are loaded here only
        // without it.
        if (!g->parts_kept) game_load_team_faces(3);
        return 1;
    default:
        return 0;
    }
}
