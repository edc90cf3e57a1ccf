// The full selection's character page in 3D (object kind 44, one routine by Object.number):
// the fighter frames, caption bands and plates, each side's member slots and member caption,
// the cursors, the name plates, the marks over picked members, the groove models, the flash and
// words of a random pick and each side's free pointer; and the page's maker.
//
// The pieces' bytes are the groove page's (see select_groove.cpp); beyond them effect_accel_x
// is 1 for a frame shown only with a fixed team size, stage a blink's count, select_seen /
// select_seen_2 what the piece last saw (a cursor cell, a fighter, a member step), select_value
// an angle, select_count a hold or a tint stretch's frame.
//
// A random cell is a Fighter.character of 49 or 51, the values these pieces take for the two
// random cells.
#include "game/effects/effects_hooks.h"
#include "game/effects/matchobj.h"
#include "game/effects/select_objects.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <string.h>

namespace {

// FRAME_ROWS bounds Object.kind, so rows 0 to 30 are valid in the place tables; the step routine
// checks it before any piece reads them. SCREEN_ROWS of ROW_BYTES each means the maker needs a
// table of at least 47 * 8 = 376 bytes.
enum : int32_t {
    SCREEN_ROWS = 47,
    ROW_BYTES = 8,
    FRAME_ROWS = 31,
    MEMBERS = 3,
    FIGHTERS = 48, // the name scrolls' rows
    BLINK = 32,
    POINTERS_AT = 168, // the pointers' place in the pointer area
};

// Bits of draw_flags. A piece writes its fields whether or not the bit is set: the cursor fills
// both alpha and tint, and these bits tell its two pieces apart.
enum : uint32_t {
    PLACE = 0x01,
    TURN_X = 0x02,
    TURN_Y = 0x04,
    SCALE = 0x10,
    ALPHA = 0x20,
    TINT = 0x400,
    SCROLL = 0x4000,
};

// Word states.
enum : uint8_t { WORDS_NONE = 0, WORDS_MAY_SHOW = 1, WORDS_DONE = 2 };

// By side. The cursor multiplies these by a sine each frame, so they are the colours at full
// strength.
const float CURSOR_COLOURS[2][3] = {{1.0f, 0.168f, 0.0f}, {0.0f, 0.0f, 0.862f}};
const float BAND_TINTS[4][3] = {
    {1.0f, 0.168f, 0.0f}, {0.078f, 0.294f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
// Pointer positions map linearly to the page: 100 across gives 100 * 0.03696875 - 11.197, about
// -7.5, and 200 down gives about -4.293.
const float POINTER_SCALE = 0.03696875f, POINTER_X = -11.197f, POINTER_Y = -11.687f;
const float POINTER_DEPTHS[2] = {-13.15f, -13.18f};
const float MARK_DEPTHS[2] = {-13.199f, -13.2f};
const float SIDE_1_CURSOR_DEPTH = -13.185f;

SelectPageWork* work(void) {
    return select_page_work();
}
int32_t frames(void) {
    return work()->frames;
}
int32_t side_of(const ObjectView* o) {
    return o->character & 1;
}
// One bit for each side: a mask of 2 means side 1 is done and side 0 is not.
int done(int32_t side) {
    return (work()->done_mask >> side) & 1;
}
int last_pick(int32_t side) {
    return (work()->last_pick_mask >> side) & 1;
}
int on_random_cell(int32_t side) {
    const int32_t c = select_side_fighter(side)->character;
    return c == 49 || c == 51;
}
// Shared by a side's flash and words, which run as separate objects. The flash sets NONE and
// MAY_SHOW, the words answer with DONE, and the flash returns it to NONE after shrinking. Changing
// one routine's writes can leave the other waiting.
uint8_t& word_state(int32_t side) {
    return gmem_select_word_state()[side & 1];
}

void set_tint(ObjectView* o, const float c[3]) {
    // Twelve bytes are three floats, going to colour[1] to colour[3]; colour[0] is left for the
    // caller to set.
    memcpy(o->colour + 1, c, 12);
}
void show(ObjectView* o, int32_t picture) {
    // Setting a picture is skipped when it is already the current one and a model is present, so
    // callers may ask for the same picture on each frame.
    if (o->picture != picture || !o->model) select_set_picture(o, picture);
}

// A row of the frames' place tables by the piece's kind.
int frame_place(int to, uint32_t row, float out[3]) {
    return to ? select_point(game_table_character_frame_places_to(), row, out, "character_frame_places_to")
              : select_point(game_table_character_frame_places_from(), row, out,
                             "character_frame_places_from");
}

// The flight between rows `from_row` and `to_row` of the two place tables over n frames.
void fly_rows(ObjectView* o, uint32_t from_row, uint32_t to_row, int32_t n) {
    // No flight is begun unless both rows are found, so a bad row leaves the piece where it is.
    float from[3], to[3];
    if (frame_place(0, from_row, from) && frame_place(1, to_row, to)) select_fly(o, from, to, n);
}

// 1 once the piece's start has come (the first time: shown, phase 1).
int started(ObjectView* o, int32_t start) {
    if (o->substate) return 1;
    // The test is "at least", not "equal", so a piece first stepped after its start frame still
    // starts. Callers do their setup right after this returns 1, and the substate set below keeps
    // that setup from running again.
    if (frames() < start) return 0;
    o->substate = 1;
    o->active = 1;
    return 1;
}

// Shown while bit 2 of a count from 32 down is set; 1 while the blink runs.
int blink_step(ObjectView* o) {
    // From 32 the piece is hidden for one frame, shown for counts 31 to 28, hidden for 27 to 24,
    // and so on by fours. The last count leaves it shown and still returns 1, so a caller's own
    // rule for active takes over one frame later.
    if (!o->stage) return 0;
    o->active = (o->stage & 4) != 0;
    --o->stage;
    if (!o->stage) o->active = 1;
    return 1;
}

int32_t member_model(int32_t index) {
    // Four entries to a side: members 0 to 2, then entry 3, which member_slot gives to a slot with
    // no member to show. Side 1, member 2 is index 6.
    return select_byte(game_table_character_member_models(), uint32_t(index), "character_member_models");
}

// ---- The numbers.

void fighter_frame(Object* object, ObjectView* o) {
    // The object is gone after the free, so the caller must not touch it again on this step.
    if (o->effect_accel_x && view(game_state())->team_members == 0) {
        obj_free(object);
        return;
    }
    if (o->substate == 0) {
        if (!started(o, 70)) return;
        fly_rows(o, o->kind, o->kind, 30);
        float turn_from[3], turn_to[3];
        if (select_point(game_table_character_frame_turns_from(), o->kind, turn_from,
                         "character_frame_turns_from") &&
            select_point(game_table_character_frame_turns_to(), o->kind, turn_to, "character_frame_turns_to"))
            select_fly_turn(o, turn_from, turn_to, 30);
        // 0x1F joins place, both turns and scale with bit 0x08, which has no name in the enum
        // above.
        o->draw_flags = 0x1F;
        o->scale[0] = o->scale[1] = o->scale[2] = 0.0f;
    }
    // This runs on the same call that started the piece, so the first step of flight, turn and
    // growth falls on the start frame. The scale gains 1/30 a frame to match the 30 frame flight.
    if (o->substate == 1) {
        for (int k = 0; k < 3; ++k)
            o->scale[k] += 1.0f / 30.0f;
        if (!select_fly_step(o, 1)) {
            o->substate = 2;
            // Thirty additions of 1/30 need not sum to exactly 1, so the scale is set outright
            // before its flag is dropped.
            o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
            o->draw_flags &= ~uint32_t(SCALE);
        }
    }
    if (o->effect_accel_x) return;
    // The choice begins again from the table's picture on each frame, so a swapped frame reverts
    // if its fighter stops being selectable. With no hook installed nothing counts as selectable
    // and the table's picture stays.
    int32_t picture = o->scene_model;
    const EffectsHooks& h = effects_hooks;
    const auto selectable = [&h](int32_t n) {
        return h.flow_character_selectable && h.flow_character_selectable(n);
    };
    if (o->piece_index == 1 && selectable(15)) picture = 42;
    // This frame changes only when both fighters are selectable; one of the two is not enough.
    if (o->piece_index == 2 && selectable(45) && selectable(46)) picture = 46;
    if (o->piece_index == 3 && selectable(31)) picture = 43;
    show(o, picture);
}

void caption_band(ObjectView* o) {
    if (o->substate == 0) {
        if (!started(o, 75)) return;
        fly_rows(o, o->kind, o->kind, 25);
        o->draw_flags = PLACE | TINT;
        if (o->piece_index == 1 || o->piece_index == 3) {
            float turn[3];
            // Kinds 29 and 30 borrow the turns of rows 5 and 6; lower kinds use their own row.
            const uint32_t row = o->kind >= 29 ? o->kind - 24u : o->kind;
            if (select_point(game_table_character_frame_turns_from(), row, turn,
                             "character_frame_turns_from")) {
                o->rotation[0] = turn[0];
                o->rotation[1] = turn[1];
            }
            o->draw_flags |= TURN_X | TURN_Y;
        }
        o->colour[0] = 1.0f;
        // The mask keeps the index within the four tints, so piece 5 would take tint 1.
        set_tint(o, BAND_TINTS[o->piece_index & 3]);
    }
    select_fly_step(o, 0);
}

void plate(Object* object, ObjectView* o) {
    if (select_freed_at_start(object, o, 75)) return;
    if (o->substate == 0) {
        if (!started(o, 75)) return;
        fly_rows(o, o->kind, o->kind, 25);
        o->draw_flags = PLACE;
    }
    select_fly_step(o, 0);
}

// A slot's candidate: a random cell's picture at its own place, else the member model at 0, 0.
void show_candidate(ObjectView* o, int32_t side, int32_t member) {
    // The picture and the place must change together: coming back from a random cell without the
    // reset to 0, 0 would leave the member model at the random picture's place.
    if (on_random_cell(side)) {
        show(o, 27 + side);
        float p[3];
        if (frame_place(1, o->kind, p)) {
            o->x = p[0];
            o->y = p[1];
        }
    } else {
        show(o, member_model(side * 4 + member));
        o->x = o->y = 0.0f;
    }
}

void member_slot(ObjectView* o) {
    // Piece numbers wrap by three, so pieces 1 and 4 both stand for member 1; the side comes from
    // Object.character instead.
    const int32_t side = side_of(o), member = o->piece_index % MEMBERS;
    const FighterView* f = select_side_fighter(side);
    const int in_game = select_side_in(side), joins = select_side_joins(side);
    const int follows = joins && !in_game && member >= 1; // members 1 and 2 of a newcomer
    if (o->substate == 0) {
        if (!started(o, 75)) return;
        const int kept = in_game && member < f->team_size;
        // Members kept from a side already in the game fly by one shared row, 9 for side 0 and 12
        // for side 1. Other slots fly by their own kind.
        const uint32_t row = kept ? (side ? 12u : 9u) : o->kind;
        fly_rows(o, row, row, 25);
        o->draw_flags = PLACE;
        // A kept member or a newcomer's first member gets its model, and other slots that do not
        // follow the pick get entry 3. A newcomer's members 1 and 2 match neither case and keep
        // the table's picture until their turn.
        if ((in_game && member < f->team_size) || (joins && member == 0))
            show(o, member_model(side * 4 + member));
        else if (!follows)
            show(o, member_model(side * 4 + 3));
        o->select_seen = 255;
    }
    if (o->substate == 1) {
        // Picks are not followed during the flight, because show_candidate writes x and y itself.
        if (select_fly_step(o, 0)) return;
        o->substate = 2;
    }
    if (!follows) return;
    const SelectPageWork* w = work();
    if (w->member_step[side] != member) return; // once the step moves on, the slot keeps its look
    // select_seen_2 becomes 1 once this slot has begun to follow, so the opening case runs once.
    // After that the picture is refreshed only when team[member] changes.
    if (w->status[side] == 2 && !last_pick(side) && o->select_seen_2 != 1) {
        o->select_seen_2 = 1; // following the pick
        o->select_seen = f->team[member];
        show_candidate(o, side, member);
        return;
    }
    if (o->select_seen_2 == 1 && f->team[member] != o->select_seen) {
        o->select_seen = f->team[member];
        show_candidate(o, side, member);
    }
}

void member_caption(Object* object, ObjectView* o) {
    if (select_freed_at_start(object, o, 80)) return;
    const int32_t side = side_of(o);
    const SelectPageWork* w = work();
    if (o->substate == 0) {
        if (!started(o, 80)) return;
        fly_rows(o, o->kind, o->kind, 20);
        o->draw_flags = PLACE;
        // Recording the present step and status keeps them from being taken as changes later.
        // Changes made during the flight are noticed on the first frame after it, since both tests
        // lie beyond the early return.
        o->select_seen = w->member_step[side];
        o->select_seen_2 = w->status[side];
    }
    if (o->substate == 1) {
        if (select_fly_step(o, 0)) return;
        o->substate = 2;
    }
    if (w->member_step[side] != o->select_seen) {
        // The step is marked as seen before the status is tested, so one that changes outside
        // status 2 does not get its caption later. For side 1 at step 2 the table index is 1 * 3 +
        // 2 = 5.
        o->select_seen = w->member_step[side];
        if (w->status[side] == 2 && !last_pick(side) && o->select_seen < MEMBERS)
            show(o, select_byte(game_table_character_caption_models(), uint32_t(side * 3 + o->select_seen),
                                "character_caption_models"));
    }
    // Only the change to status 1 starts the blink; testing the status alone would restart it on
    // each frame and it would not end.
    if (w->status[side] == 1 && o->select_seen_2 != 1) o->stage = BLINK;
    o->select_seen_2 = w->status[side];
    if (blink_step(o)) return;
    o->active = !on_random_cell(side);
}

// The cursor's place for a cell (column, row); 0 when the cell or its place is not known.
int cursor_target(int32_t side, int32_t column, int32_t row, float out[3]) {
    // The bounds keep row * 16 + column within 128 cells. Without the column test, column 16 of
    // row 0 would quietly read as column 0 of row 1.
    if (column < 0 || column > 15 || row < 0 || row > 7) {
        select_fault("cursor_places_by_cell", "has no such cell; the cursor stays");
        return 0;
    }
    const int32_t place =
        select_byte(game_table_cursor_places_by_cell(), uint32_t(row * 16 + column), "cursor_places_by_cell");
    if (!select_point(game_table_cursor_places(), uint32_t(place), out, "cursor_places")) return 0;
    // Side 0 keeps the depth from the table, while side 1 has a fixed depth of its own.
    if (side == 1) out[2] = SIDE_1_CURSOR_DEPTH;
    return 1;
}

void cursor(ObjectView* o) {
    const int32_t side = side_of(o);
    const SelectPageWork* w = work();
    if (o->substate == 0) {
        if (!started(o, 110)) return;
        o->draw_flags = o->piece_index == 1 ? PLACE | TINT : PLACE | ALPHA;
        // select_seen and select_seen_2 hold the cell's column and row here, and count holds the
        // last status.
        o->select_seen = w->cursor[side][0];
        o->select_seen_2 = w->cursor[side][1];
        // Side 1's piece 1 starts at full strength with five held frames, so its pulse is out of
        // step with side 0's, which starts at 0.
        o->select_value = (side == 1 && o->piece_index == 1) ? 90.0f : 0.0f;
        o->select_count = (side == 1 && o->piece_index == 1) ? 5 : 10;
        o->stage = 0;
        o->count = w->status[side];
    }
    const int jumped = w->status[side] == 1 && o->count != 1;
    float p[3];
    // A change of cell moves the cursor on the next frame; a confirmed pick at once.
    const int32_t column = jumped ? w->cursor[side][0] : o->select_seen,
                  row = jumped ? w->cursor[side][1] : o->select_seen_2;
    if (cursor_target(side, column, row, p)) {
        if (o->piece_index == 1) p[2] -= 0.001f;
        select_place(o, p);
    }
    // These must follow the placement above. Updating them first would remove the one frame delay
    // that an ordinary move has.
    o->select_seen = w->cursor[side][0];
    o->select_seen_2 = w->cursor[side][1];
    if (jumped) o->stage = BLINK;
    o->count = w->status[side];
    // The angle: 0 to 90 by 18, 90 held for 10 frames, on to 180 by 18, again from 0.
    if (o->select_value == 90.0f && o->select_count > 0) {
        --o->select_count;
    } else {
        o->select_value += 18.0f;
        if (o->select_value > 180.0f) o->select_value = 0.0f;
        if (o->select_value == 90.0f) o->select_count = 10;
    }
    const float s = select_sin(o->select_value);
    o->colour[0] = s;
    for (int k = 0; k < 3; ++k)
        o->colour[1 + k] = s * CURSOR_COLOURS[side][k];
    // The blink owns active while it runs. Afterwards status 255 hides the cursor and 0 shows it;
    // other statuses leave it as it was.
    if (blink_step(o)) return;
    if (w->status[side] == 255)
        o->active = 0;
    else if (w->status[side] == 0)
        o->active = 1;
}

void name_plate(Object* object, ObjectView* o) {
    if (select_freed_at_start(object, o, 110)) return;
    const int32_t side = side_of(o);
    const FighterView* f = select_side_fighter(side);
    const SelectPageWork* w = work();
    const auto name_scroll = [o, f]() {
        // Numbers 6 and 7 share this routine, but only 7 scrolls its texture to pick out a name.
        if (o->number != 7) return;
        float uv[2] = {0.0f, 0.0f};
        const uint8_t* scrolls = game_table_character_name_scrolls();
        if (f->character < FIGHTERS && game_table_size(scrolls) >= (uint64_t(f->character) + 1) * 8)
            memcpy(uv, scrolls + 8 * size_t(f->character), 8);
        else
            select_fault("character_name_scrolls", "has no row for the fighter; the name stays");
        o->scroll_u = uv[0];
        o->scroll_v = uv[1];
    };
    if (o->substate == 0) {
        if (!started(o, 110)) return;
        fly_rows(o, o->kind, o->kind, 15);
        o->draw_flags = PLACE | (o->number == 7 ? SCROLL : 0u);
        o->select_seen = f->character;
        name_scroll();
    }
    // A new fighter under the cursor replays the plate's flight from its first place, in 8 frames
    // instead of 15. Once the side is done or its status leaves 0, the plate no longer follows.
    if (w->status[side] == 0 && !done(side) && f->character != o->select_seen) {
        o->select_seen = f->character;
        fly_rows(o, o->kind, o->kind, 8);
        name_scroll();
    }
    select_fly_step(o, 0);
    // Fighters run from 0 to 47, so the random cells' 49 and 51 hide the plate.
    o->active = f->character < 48;
}

void picked_mark(Object* object, ObjectView* o) {
    const int32_t side = side_of(o), member = o->piece_index;
    const SelectPageWork* w = work();
    if (o->substate == 0) {
        if (frames() < 110) return;
        // The mark waits until the step has passed its member and the side is either done or back
        // at status 0. That is why it sets substate and active itself instead of calling started.
        if (w->member_step[side] <= member || !(done(side) || w->status[side] == 0)) return;
        if (!select_side_in(side) && !select_side_joins(side)) {
            obj_free(object);
            return;
        }
        o->substate = 1;
        o->active = 1;
        o->draw_flags = PLACE | ALPHA;
        o->select_value = 0.0f;
        const uint8_t fighter = member < MEMBERS ? select_side_fighter(side)->team[member] : 255;
        float p[3];
        // The fighter's number is the row of its cell's place. Only x and y are taken, since the
        // depth below differs by side to keep the two marks apart on one cell.
        if (select_point(game_table_cursor_places(), fighter, p, "cursor_places")) {
            o->x = p[0];
            o->y = p[1];
        }
        o->z = MARK_DEPTHS[side];
    }
    // Sine and cosine put the two sides' marks a quarter cycle apart. At 4 a frame the angle comes
    // round in 90 frames.
    o->colour[0] = side ? select_cos(o->select_value) : select_sin(o->select_value);
    o->select_value += 4.0f;
    if (o->select_value >= 360.0f) o->select_value -= 360.0f;
}

void groove_model(Object* object, ObjectView* o) {
    if (select_freed_at_start(object, o, 110)) return;
    const int32_t side = side_of(o), m = o->piece_index;
    const SelectPageWork* w = work();
    if (o->substate == 0) {
        if (!started(o, 110)) return;
        float p[3];
        if (frame_place(0, o->kind, p)) select_place(o, p);
        o->draw_flags = PLACE;
        const uint8_t* models =
            side ? game_table_character_groove_models_1() : game_table_character_groove_models_0();
        show(o, select_byte(models, select_side_fighter(side)->team_groove,
                            side ? "character_groove_models_1" : "character_groove_models_0"));
    }
    // Here e is the member step, b the side's status and m this model's member. Members still to
    // come are shown; the current and earlier ones depend on the status.
    const int32_t e = w->member_step[side], b = w->status[side];
    const int lp = last_pick(side);
    int shown;
    if (m == e) {
        // While a pick is open the current member's model shows only on a random cell. Otherwise
        // it shows unless the status is 1, the step is past the last member, or the status is 2
        // before the last pick.
        if (b == 0 && !lp)
            shown = on_random_cell(side);
        else if ((b != 2 || lp) && e < 3)
            shown = b != 1;
        else
            shown = 0;
    } else if (m < e) {
        // Statuses 0 to 3 all hide an earlier member: status 0 fails either through the missing
        // last pick or through the last pick itself. Only another status, such as 255, can show
        // it, and then only with the step at most 2 and the side neither done nor at its last
        // pick.
        shown = !(b == 2 || (b == 0 && !lp) || e > 2 || lp || done(side) || b == 3) && b != 1;
    } else {
        shown = 1;
    }
    o->active = uint8_t(shown);
}

void random_flash(Object* object, ObjectView* o) {
    const int32_t side = side_of(o);
    if (select_freed_at_start(object, o, 0)) return;
    if (o->substate == 0) {
        o->substate = 1; // waiting for a random cell
        word_state(side) = WORDS_NONE;
        o->active = 0;
    }
    uint8_t& words = word_state(side);
    switch (o->substate) {
    case 1:
        // A side that is done cannot start another flash, even while its fighter still holds a
        // random value.
        if (!on_random_cell(side) || done(side)) return;
        {
            float p[3];
            if (frame_place(0, o->kind, p)) select_place(o, p);
        }
        o->draw_flags = PLACE | SCALE;
        o->scale[0] = o->scale[2] = 1.0f;
        o->scale[1] = 0.0f;
        o->active = 1;
        o->substate = 2;
        o->select_count = 0;
        // Falling through makes the first tenth of growth appear on the frame the cell is noticed.
        [[fallthrough]];
    case 2: // growing for 10 frames
        o->scale[1] += 0.1f;
        if (++o->select_count >= 10) {
            // Ten additions of 0.1 are not exactly 1 in floats, so the height is set outright; the
            // words are released only at full height.
            o->scale[1] = 1.0f;
            words = WORDS_MAY_SHOW;
            o->substate = 3;
        }
        return;
    case 3: // grown, until the words are done
        if (words != WORDS_DONE) return;
        o->substate = 4;
        o->select_count = 0;
        [[fallthrough]];
    case 4:
        o->scale[1] -= 0.1f;
        if (++o->select_count >= 10) {
            o->scale[1] = 0.0f;
            o->active = 0;
            // Clearing the state before waiting again matters: a leftover DONE would make the next
            // flash shrink as soon as it had grown, if it were not overwritten first.
            words = WORDS_NONE;
            o->substate = 1;
        }
        return;
    default:
        return;
    }
}

void random_words(Object* object, ObjectView* o) {
    const int32_t side = side_of(o);
    if (select_freed_at_start(object, o, 0)) return;
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 0;
    }
    uint8_t& words = word_state(side);
    // Tested before the wait below, so the words go as soon as the cell is left. If the cursor
    // left while the flash was growing, the words still appear for one frame and are then
    // withdrawn here, which lets the flash shrink.
    if (o->substate == 2 && !on_random_cell(side)) { // the cursor left: at once
        o->active = 0;
        words = WORDS_DONE;
        o->substate = 1;
        return;
    }
    if (o->substate == 1) {
        if (words != WORDS_MAY_SHOW) return;
        float p[3];
        if (frame_place(0, o->kind, p)) select_place(o, p);
        // Two entries for each step from step 1 on: step 2, piece 1 gives 2 * 2 + 1 - 2 = 3. A
        // negative index, as at step 0 with piece 0 or 1, keeps the picture the piece has.
        const int32_t i = work()->member_step[side] * 2 + o->piece_index - 2;
        if (i >= 0) show(o, select_byte(game_table_end_word_models(), uint32_t(i), "end_word_models"));
        o->active = 1;
        o->substate = 2;
        o->stage = 0;
        return;
    }
    if (o->substate == 2 && done(side)) {
        // Every 4 frames the other way, 8 times; then hidden, the words done.
        ++o->stage;
        if (o->stage % 4 == 0) o->active ^= 1;
        // Eight switches leave the words as they began, so they are hidden outright. Substate 3
        // has no branch here, so after a finished pick this piece stays hidden.
        if (o->stage >= 32) {
            o->active = 0;
            words = WORDS_DONE;
            o->substate = 3;
        }
    }
}

void pointer(Object* object, ObjectView* o) {
    if (select_freed_at_start(object, o, 110)) return;
    const int32_t side = side_of(o);
    if (o->substate == 0) {
        if (!started(o, 110)) return;
        o->draw_flags = PLACE | TINT;
        o->z = POINTER_DEPTHS[side];
        o->colour[0] = 1.0f;
        o->stage = 0;        // the stretch
        o->select_count = 0; // its frame
    }
    int32_t at[2];
    // Each side has two 32 bit integers, across then down: side 0 at byte 168, side 1 at 176.
    memcpy(at, gmem_test_select_state() + POINTERS_AT + 8 * side, 8);
    o->x = float(at[0]) * POINTER_SCALE + POINTER_X;
    o->y = float(at[1]) * POINTER_SCALE + POINTER_Y;
    // The tint: colour 0 to 1 over 8 frames, to 2 over 12, held 24, to 3 over 10, again.
    static const struct {
        int from, to, frames;
    } STRETCHES[4] = {{0, 1, 8}, {1, 2, 12}, {2, 2, 24}, {2, 3, 10}};
    // A stretch names its two colours within the side's four rows: side 1 going from 1 to 2 blends
    // rows 5 and 6. The four stretches last 8 + 12 + 24 + 10 = 54 frames.
    const auto& s = STRETCHES[o->stage & 3];
    float a[3] = {1, 1, 1}, b[3] = {1, 1, 1};
    select_point(game_table_pointer_tints(), uint32_t(side * 4 + s.from), a, "pointer_tints");
    select_point(game_table_pointer_tints(), uint32_t(side * 4 + s.to), b, "pointer_tints");
    // Counting before blending means the first frame is already 1/8 of the way along the first
    // stretch, and its eighth lands exactly on the end colour.
    const int32_t k = ++o->select_count;
    for (int c = 0; c < 3; ++c)
        o->colour[1 + c] = k >= s.frames ? b[c] : a[c] + (b[c] - a[c]) * float(k) / float(s.frames);
    if (k >= s.frames) {
        o->select_count = 0;
        o->stage = uint8_t((o->stage + 1) & 3);
    }
}

} // namespace

void select_make_character_screen(void) {
    for (int32_t i = 0; i < SCREEN_ROWS; ++i) {
        const uint8_t* table = game_table_character_screen_entries();
        // The whole row must fit before it is read: row 46 needs 376 bytes. Stopping at a short
        // table or a failed allocation leaves the pieces already made in place.
        if (game_table_size(table) < (uint64_t(i) + 1) * ROW_BYTES) {
            select_fault("character_screen_entries", "has no such row; the rest are not made");
            return;
        }
        const uint8_t* row = table + ROW_BYTES * size_t(i);
        Object* object = obj_alloc(nullptr, SELECT_LIST, LINK_END);
        if (!object) return;
        ObjectView* o = view(object);
        o->routine = CHARACTER_PIECE_KIND;
        // The table's picture is kept here as well, since fighter_frame returns to it after
        // showing another.
        o->scene_model = row[0];
        select_set_picture(o, row[0]);
        o->number = row[1];
        o->piece_index = row[2];
        o->kind = row[3];
        o->character = row[4];
        o->effect_x = row[5];
        o->effect_y = row[6];
        o->effect_accel_x = row[7];
        // Pieces start hidden and show themselves when their own start or condition comes, which
        // is how the page builds up in stages.
        o->active = 0;
    }
}

void select_character_piece_step(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // Kinds index the place tables, so a kind past 30 stops the piece here. Numbers 5, 8 and 12
    // are exempt because they take their places from the cursor tables or the pointer area; a new
    // routine that does not use the frame tables would need the same exemption.
    if (o->kind >= FRAME_ROWS && o->number != 5 && o->number != 8 && o->number != 12) {
        select_fault("character_frame_places_from",
                     "has no row for the piece; it keeps its place and picture");
        return;
    }
    switch (o->number) {
    case 0:
        fighter_frame(object, o);
        break;
    case 1:
        caption_band(o);
        break;
    case 2:
        plate(object, o);
        break;
    case 3:
        member_slot(o);
        break;
    case 4:
        member_caption(object, o);
        break;
    case 5:
        cursor(o);
        break;
    case 6:
    case 7:
        name_plate(object, o);
        break;
    case 8:
        picked_mark(object, o);
        break;
    case 9:
        groove_model(object, o);
        break;
    case 10:
        random_flash(object, o);
        break;
    case 11:
        random_words(object, o);
        break;
    case 12:
        pointer(object, o);
        break;
    default:
        select_fault("the character page's pieces", "have a number without a routine; nothing runs");
        break;
    }
}
