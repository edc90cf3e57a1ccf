// Game mode 5: the end of a one-player run. The run's groove-point total as a result board, the
// naming side's letters as turning wheels while the name entry runs, the rankings written, then
// back to attract. Every piece is an object on list 5: the closing sign (kind 277), the result
// pieces (278) and the name display (279).
#include "draw/layers.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "runtime/files.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Ends a run in steps held in mode[3]: one of two entries, the timed screen, the rankings' write
// and the return to attract. flow_game_over runs the current step, then display list 5, so the
// pieces a step creates animate themselves from their own substate and timer. choose_side stores
// the shown side and its total early, and make_board reads the total back later. The name pieces
// instead read the naming fighter's record as they run, and leave once its cursor reports the
// entry ended. The screen's phases and the pieces share the frame counts below, so a change to one
// count shifts both.
enum : int32_t {
    DISPLAY_LIST = 5,
    DISPLAY_LAYER = 1,
    ATTRACT_MODE = 6,
    RESULT_MUSIC = 23,
    SIGN_MUSIC = 24,
    SIGN_PICTURE = 65,
    TITLE_PICTURE = 248,
    MINUS_PICTURE = 157,
    POINT_PICTURE = 158,
    DIGIT_PICTURE = 110,
    FLASH_GLYPH_PICTURE = 179,
    CURSOR_GLYPH = 60,
    NO_GLYPH = 255,
    NAME_CODES = 50,
    NAME_SLOTS = 4,
    LETTER_SLOTS = 3,
    WHEEL_ITEMS = 8,
    GROOVE_MARKS = 6,
    ENTRY_ENDED = 5,
    ARRIVE_FRAMES = 120,
    LEAVE_WAIT = 20,
    LEAVE_FRAMES = 100,
    FLASH_FRAMES = 10,
    BOARD_AT = 60,
};

// The result pieces' styles (Object.kind of kind 278) and the name display's (kind 279).
enum : uint8_t { TITLE_HALF = 0, POINTS_PIECE = 1 };
enum : uint8_t { NAME_MARK = 0, NAME_PLACE = 1, NAME_WHEEL = 2, NAME_FLASH = 3 };

const uint32_t POINTS_FLAGS = 0x411, TITLE_FLAGS = 21, MARK_FLAGS = 0x2D, WHEEL_FLAGS = 0x43D,
               FLASH_FLAGS = 0x409, SIGN_FLAGS = 0x4001;
const float PIECE_DEPTH = -9.9f, HEADING_Y = -3.66f, DIGITS_Y = -5.0f, MINUS_X = -3.024f, POINT_X = 3.496f;
const float HEADING_SCALE = 0.63f, FADE_STEP = 0.01f, FLASH_STEP = 0.1f, FLASH_TURN = -20.0f;
const float SIGN_DEPTH = -10.0f, SIGN_SPEED = 1.0f / 256.0f;

// FAULTS stays last because it sizes g_logged.
enum Fault { FAULT_STEP, FAULT_PHASE, FAULT_PIECE_STEP, FAULT_STYLE, FAULT_SIDE, FAULTS };
int g_logged[FAULTS];

void fault(Fault f, const char* text, int value) {
    // Logs once per kind of fault, not per value, since a stuck step would otherwise write a line
    // on each run. The text needs exactly one %d.
    if (g_logged[f]++) return;
    log_line(text, value);
}

// GameOverScreen (8 bytes at gmem_mode_screen_state): the shown side (u8 at 0) and its total
// (i32 at 4).
struct GameOverScreen {
    uint8_t side;
    uint8_t unused[3];
    int32_t points;
};
static_assert(sizeof(GameOverScreen) == 8, "GameOverScreen is 8 bytes");

GameOverScreen screen_record(void) {
    GameOverScreen s;
    // Returns a copy, so a change must be written back to the block as choose_side does.
    memcpy(&s, gmem_mode_screen_state(), sizeof s);
    return s;
}

GameStateView* game(void) {
    return flow_game();
}

// Entry i of a table of 4-byte values, or 0 past the table's end.
float table_float(const uint8_t* table, uint32_t i) {
    float v = 0.0f;
    // Entry i ends at byte 4(i + 1), so entry 2 is read only from a table of at least 12 bytes.
    if (uint64_t(i + 1) * 4 <= game_table_size(table)) memcpy(&v, table + 4 * size_t(i), 4);
    return v;
}
int32_t table_int(const uint8_t* table, uint32_t i) {
    int32_t v = 0;
    if (uint64_t(i + 1) * 4 <= game_table_size(table)) memcpy(&v, table + 4 * size_t(i), 4);
    return v;
}
// Point p (three floats) of a table.
void table_point(const uint8_t* table, uint32_t p, float out[3]) {
    for (uint32_t k = 0; k < 3; ++k)
        out[k] = table_float(table, 3 * p + k);
}

void set_picture(ObjectView* o, int32_t picture) {
    o->picture = uint16_t(picture);
    // The model belongs to the picture number, so the two are set together. The sign does not use
    // this helper, because its picture comes from the system references.
    o->model = scene_picture_model(gmem_screen_picture_refs(), picture);
}

void set_place(ObjectView* o, const float p[3]) {
    o->x = p[0];
    o->y = p[1];
    o->z = p[2];
}

// The speed that brings the piece to point p in `frames` frames.
void aim(ObjectView* o, const float p[3], float frames) {
    // Sets the speed only. The caller must then call step_place exactly `frames` times: going from
    // 0 to 6 in 60 frames moves 0.1 a call.
    o->speed[0] = (p[0] - o->x) / frames;
    o->speed[1] = (p[1] - o->y) / frames;
    o->speed[2] = (p[2] - o->z) / frames;
}

void step_place(ObjectView* o) {
    o->x += o->speed[0];
    o->y += o->speed[1];
    o->z += o->speed[2];
}

Object* new_piece(int32_t kind, uint8_t style) {
    Object* object = obj_alloc(nullptr, DISPLAY_LIST, LINK_END);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    // The routine field holds the object kind (277 to 279), while the field named kind holds the
    // style that the object functions branch on.
    o->routine = uint32_t(kind);
    o->kind = style;
    return object;
}

void free_piece(Object* object) {
    // The object must not be touched after this call, so callers return at once or do nothing more
    // with it.
    view(object)->active = 0;
    obj_free(object);
}

// ---- Choosing the shown side and the board.

void choose_side(void) {
    const GameStateView* g = game();
    GameOverScreen s = screen_record();
    // A won run shows its winner. Otherwise side 0 is shown if its entered bit is set, and side 1
    // in the remaining cases, even when neither bit is set.
    if (g->run_won && g->last_winner <= 1) {
        s.side = g->last_winner;
    } else {
        if (g->run_won)
            fault(FAULT_SIDE, "flow: game over's winner %d is not a side; the entered side shown",
                  g->last_winner);
        s.side = (g->players_entered & 1) ? 0 : 1;
    }
    // The total is copied now, so the board shows the value held at this moment even though it is
    // built later.
    s.points = flow_fighter(s.side)->record_gp;
    memcpy(gmem_mode_screen_state(), &s, sizeof s);
}

// The two title halves, the heading and the total; stops at the first object not had.
void make_board(void) {
    const GameStateView* g = game();
    for (uint8_t n = 0; n < 2; ++n) {
        Object* object = new_piece(GAME_OVER_PIECE_KIND, TITLE_HALF);
        if (!object) return;
        ObjectView* o = view(object);
        o->number = n;
        set_picture(o, TITLE_PICTURE + n);
        o->draw_flags = TITLE_FLAGS;
        o->timer = 0;
        float p[3];
        // Each half owns three points in the place and size tables, its start, rest and end, so
        // half 1 starts at point 3. The turn table has two points per half, which makes its start
        // point 2.
        table_point(game_table_game_over_piece_places(), 3 * n, p);
        set_place(o, p);
        table_point(game_table_game_over_piece_sizes(), 3 * n, o->scale);
        table_point(game_table_game_over_piece_turns(), 2 * n, o->rotation);
    }
    // A versus game or the rank switch shows the title alone.
    if (g->versus_game || g->rank_switch) return;
    {
        const float heading[3] = {HEADING_SCALE, HEADING_SCALE, HEADING_SCALE};
        for (uint32_t j = 0; j < 8; ++j) {
            Object* piece = flow_points_piece(table_float(game_table_gp_title_x(), j), HEADING_Y, heading,
                                              table_int(game_table_gp_title_models(), j));
            if (!piece) return;
            // The heading differs in colour from the digits in this last component alone.
            // colour[0] is the one the fades move, so it keeps its starting 0.
            view(piece)->colour[3] = 0.0f;
        }
    }
    const uint8_t* sizes = game_table_gp_digit_sizes();
    const float first = table_float(sizes, 0), first_scale[3] = {first, first, first};
    // 64 bits: the negation of the lowest i32 a state can hold stays exact.
    int64_t v = screen_record().points;
    if (v < 0) {
        if (!flow_points_piece(MINUS_X, DIGITS_Y, first_scale, MINUS_PICTURE)) return;
        v = -v;
    }
    // Seven digits are drawn from the millions down, leading zeros included: 12345 shows as
    // 0012345. The remainder by 10 drops higher digits, so 12345678 shows as 2345678 and the
    // picture number stays within the ten digits.
    int64_t d = 1000000;
    for (uint32_t j = 0; j < 7; ++j, d /= 10) {
        const int64_t digit = (v / d) % 10;
        const float s = table_float(sizes, j), scale[3] = {s, s, s};
        if (!flow_points_piece(table_float(game_table_gp_digit_x(), j), DIGITS_Y, scale,
                               DIGIT_PICTURE + int32_t(digit)))
            return;
        v -= d * digit;
    }
    flow_points_piece(POINT_X, DIGITS_Y, first_scale, POINT_PICTURE);
}

// ---- The result pieces (kind 278).

void points_piece_step(Object* object, ObjectView* o) {
    // Setup, 60 calls of fading in, a hold, 90 calls of fading out, then the release. The hold
    // tests for below zero, so its timer of 60 lasts 61 calls, and the piece is freed on its 213th
    // call.
    switch (o->substate) {
    case 0:
        o->change[0] = 1.0f / 60.0f;
        o->draw_flags |= 0x20;
        o->substate = 1;
        o->colour[0] = 0.0f;
        o->active = 1;
        o->timer = 60;
        break;
    case 1:
        if (--o->timer > 0) {
            o->colour[0] += o->change[0];
        } else {
            // The 59 additions before this reach about 59/60; setting 1 outright completes the
            // fade and drops the rounding error.
            o->colour[0] = 1.0f;
            o->timer = 60;
            o->substate = 2;
        }
        break;
    case 2:
        if (--o->timer < 0) {
            o->timer = 90;
            o->substate = 3;
            o->change[0] = 1.0f / 90.0f;
        }
        break;
    case 3:
        o->colour[0] -= o->change[0];
        if (--o->timer == 0) {
            o->active = 0;
            o->substate = 4;
        }
        break;
    case 4:
        free_piece(object);
        break;
    default:
        fault(FAULT_PIECE_STEP, "flow: game over piece step %d is not a step; nothing done", o->substate);
        break;
    }
}

void title_half_step(Object* object, ObjectView* o) {
    // Keeps the row at 0 or 1, the two halves the tables describe.
    const uint32_t row = o->number & 1;
    float p[3];
    switch (o->substate) {
    case 0:
        o->substate = 1;
        o->active = 1;
        o->timer = 60;
        table_point(game_table_game_over_piece_places(), 3 * row + 1, p);
        aim(o, p, 60.0f);
        o->change[1] = (0.0f - o->rotation[1]) / 60.0f;
        break;
    case 1:
        // Testing for below zero lets the timer pass through 59 to 0, which gives the 60 moves
        // that aim divided by; the 61st call only changes the step.
        if (--o->timer < 0) {
            o->timer = 60;
            o->substate = 2;
        } else {
            step_place(o);
            o->rotation[1] += o->change[1];
        }
        break;
    case 2:
        if (--o->timer == 0) {
            o->substate = 3;
            o->timer = 60;
            float end[3];
            table_point(game_table_game_over_piece_places(), 3 * row + 2, p);
            table_point(game_table_game_over_piece_sizes(), 3 * row + 2, end);
            aim(o, p, 60.0f);
            // The half has kept its first size until now, so the change is measured from the
            // current scale to the table's end size.
            for (int k = 0; k < 3; ++k)
                o->change[k] = (end[k] - o->scale[k]) / 60.0f;
        }
        break;
    case 3:
        if (--o->timer < 0) {
            o->active = 0;
            o->substate = 4;
        } else {
            step_place(o);
            for (int k = 0; k < 3; ++k)
                o->scale[k] += o->change[k];
        }
        break;
    case 4:
        free_piece(object);
        break;
    default:
        fault(FAULT_PIECE_STEP, "flow: game over piece step %d is not a step; nothing done", o->substate);
        break;
    }
}

void points_object(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (o->kind == POINTS_PIECE)
        points_piece_step(object, o);
    else if (o->kind == TITLE_HALF)
        title_half_step(object, o);
    else
        fault(FAULT_STYLE, "flow: game over piece style %d is not a style; nothing done", o->kind);
}

// ---- The name display (kind 279).

const FighterView* namer_of(const ObjectView* o) {
    const uint8_t* namer = static_cast<const uint8_t*>(o->namer);
    // Compares the stored pointer with the two fighter records instead of casting it, so a foreign
    // pointer gives nullptr. The users of the result test for that.
    if (namer == gmem_fighter(0)) return flow_fighter(0);
    if (namer == gmem_fighter(1)) return flow_fighter(1);
    return nullptr;
}

// Name slot s's code, or -1 when the slot or its code lies outside the codes.
int32_t slot_code(const FighterView* f, uint32_t s) {
    if (!f || s >= NAME_SLOTS || f->name_letters[s] >= NAME_CODES) return -1;
    return f->name_letters[s];
}

int32_t glyph_of(int32_t code) {
    // The table is indexed without a check here, so a code of zero or more must be below
    // NAME_CODES. slot_code and the wrap in wheel_glyph both keep to that.
    return code < 0 ? int32_t(NO_GLYPH) : int32_t(game_table_letter_models()[code]);
}

// Sets the moving piece's speed and turn change from point `from` to point `to` of its place
// and turn tables over `frames`; the place starts at `from`.
void path_leg(ObjectView* o, const uint8_t* places, uint32_t row, const uint8_t* turns, uint32_t from,
              uint32_t to, float frames) {
    float a[3], b[3], ta[3], tb[3];
    table_point(places, 3 * row + from, a);
    table_point(places, 3 * row + to, b);
    table_point(turns, from, ta);
    table_point(turns, to, tb);
    // Snapping to the leg's first point discards rounding from the previous leg. It also discards
    // a wheel's offsets, so the wheel code calls wheel_offsets again after each leg.
    set_place(o, a);
    for (int k = 0; k < 3; ++k)
        o->speed[k] = (b[k] - a[k]) / frames;
    o->change[1] = (tb[1] - ta[1]) / frames;
    o->change[2] = (tb[2] - ta[2]) / frames;
    // Only the arriving leg starts at point 0 and sets the rotation; the leaving leg turns on from
    // the angle already reached.
    if (from == 0) {
        o->rotation[0] = 0.0f;
        o->rotation[1] = ta[1];
        o->rotation[2] = ta[2];
    }
}

void move_and_turn(ObjectView* o) {
    step_place(o);
    o->rotation[1] += o->change[1];
    o->rotation[2] += o->change[2];
}

int32_t mark_picture(const ObjectView* o) {
    if (o->kind == NAME_MARK) {
        // Mark 0 has item 0 and takes entry 0. Mark 1 carries the groove as its item and takes
        // entry groove + 1, so grooves 0 to 5 have a picture and higher ones give -1.
        const uint32_t at = uint32_t(o->item) + o->number;
        return at <= GROOVE_MARKS ? table_int(game_table_name_mark_models(), at) : -1;
    }
    const FighterView* f = namer_of(o);
    // ranking_place counts from 0. A place of 11 is shown as 12: pictures 91 for the tens and 102
    // for the units. The third piece has its own picture for each of the first three places and a
    // common one after that.
    const int32_t shown = (f ? f->ranking_place : 0) + 1;
    if (o->number == 0) return 90 + shown / 10;
    if (o->number == 1) return 100 + shown % 10;
    return f && f->ranking_place <= 2 ? 250 + f->ranking_place : 253;
}

// 1 while the piece stays hidden: the tens of a place below 10, a groove past the marks.
int mark_hidden(const ObjectView* o) {
    if (mark_picture(o) < 0) return 1;
    const FighterView* f = namer_of(o);
    // A ranking_place of 8 is shown as 9 and hides the tens; 9 is shown as 10 and needs them.
    // Without a valid namer the tens are hidden too.
    return o->kind == NAME_PLACE && o->number == 0 && (!f || f->ranking_place < 9);
}

// Steps 2-4 of the marks and wheels: wait for the entry's end, wait 20, leave over 100 frames.
// Answers 1 when the piece was freed.
int leave_steps(Object* object, ObjectView* o, void (*leave_start)(ObjectView*)) {
    const FighterView* f = namer_of(o);
    switch (o->substate) {
    case 2:
        // A piece with no valid namer stays in this step until the screen frees the objects.
        if (f && f->name_cursor == ENTRY_ENDED) {
            o->timer = LEAVE_WAIT;
            o->substate = 3;
        }
        break;
    case 3:
        if (--o->timer == 0) {
            o->timer = LEAVE_FRAMES;
            o->substate = 4;
            // The new leg must be set before step 4 begins, because move_and_turn would otherwise
            // go on with the arrival speeds.
            leave_start(o);
        }
        break;
    case 4:
        move_and_turn(o);
        // 100 calls of 0.01 bring colour[0] from 1 to 0, so FADE_STEP and LEAVE_FRAMES must change
        // together.
        o->colour[0] -= FADE_STEP;
        if (--o->timer == 0) {
            free_piece(object);
            // Tells wheel_step not to choose a glyph for an object that has just been freed.
            // mark_step can ignore the answer, as it does nothing afterwards.
            return 1;
        }
        break;
    default:
        fault(FAULT_PIECE_STEP, "flow: name piece step %d is not a step; nothing done", o->substate);
        break;
    }
    return 0;
}

void mark_leave(ObjectView* o) {
    path_leg(o, game_table_name_marks_path(), 0, game_table_name_marks_turns(), 1, 2, float(LEAVE_FRAMES));
}

void mark_step(Object* object, ObjectView* o) {
    if (o->substate == 0) {
        o->draw_flags |= MARK_FLAGS;
        o->substate = 1;
        o->active = uint8_t(!mark_hidden(o));
        o->colour[0] = 1.0f;
        o->timer = ARRIVE_FRAMES;
        path_leg(o, game_table_name_marks_path(), 0, game_table_name_marks_turns(), 0, 1,
                 float(ARRIVE_FRAMES));
        const int32_t picture = mark_picture(o);
        if (picture >= 0) set_picture(o, picture);
    } else if (o->substate == 1) {
        move_and_turn(o);
        if (--o->timer == 0) {
            o->substate = 2;
            // Each of the five mark and place pieces clears this on arrival, and so does phase 3
            // of flow_game_over_points, which counts the same 120 frames. The repeats change
            // nothing.
            game()->name_entry_held = 0;
        }
    } else {
        leave_steps(object, o, mark_leave);
    }
}

void wheel_offsets(ObjectView* o) {
    // An item outside the wheel is placed like item 0, the current letter. The offsets are added
    // to the place, so this must run once after each path_leg and not again.
    const uint32_t i = o->item < WHEEL_ITEMS ? o->item : 0;
    o->y += table_float(game_table_wheel_y(), i);
    if (i == 0) return;
    o->x += table_float(game_table_wheel_x(), i);
    o->z -= 0.1f;
}

void wheel_leave(ObjectView* o) {
    // The mask keeps the row within the four name slots' paths.
    path_leg(o, game_table_name_letter_paths(), o->number & 3, game_table_name_letter_turns(), 1, 2,
             float(LEAVE_FRAMES));
    wheel_offsets(o);
}

void wheel_glyph(ObjectView* o) {
    const FighterView* f = namer_of(o);
    const uint32_t i = o->item;
    int32_t code = slot_code(f, o->number);
    if (i >= WHEEL_ITEMS) code = -1;
    // Item 0 shows the slot's own letter; the others show the letters around it, at the distances
    // the step table gives.
    if (code >= 0 && i > 0) {
        const int32_t step = table_int(game_table_wheel_steps(), i);
        // The step is a small table value; the wrap holds any i32 without overflow.
        code = int32_t((int64_t(code) + step) % NAME_CODES);
        // The remainder keeps the sign in C++: code 1 with a step of -3 gives -2, which becomes
        // 48, so the wheel runs round from the first code to the last.
        if (code < 0) code += NAME_CODES;
    }
    int32_t glyph = glyph_of(code);
    o->active = 1;
    // In the slot being edited the cursor glyph replaces the middle letter and is visible only
    // while name_blink is 0. It also replaces NO_GLYPH, so the cursor appears even where the slot
    // has no valid code.
    if (i == 0 && f && f->name_cursor == o->number && f->name_cursor != ENTRY_ENDED) {
        glyph = CURSOR_GLYPH;
        o->active = uint8_t(f->name_blink == 0);
    }
    if (glyph == NO_GLYPH) {
        o->active = 0;
        return;
    }
    set_picture(o, DIGIT_PICTURE + glyph);
}

void wheel_step(Object* object, ObjectView* o) {
    if (o->substate == 0) {
        o->draw_flags |= WHEEL_FLAGS;
        o->substate = 1;
        o->colour[0] = 1.0f;
        o->timer = ARRIVE_FRAMES;
        path_leg(o, game_table_name_letter_paths(), o->number & 3, game_table_name_letter_turns(), 0, 1,
                 float(ARRIVE_FRAMES));
        wheel_offsets(o);
        // The current letter is drawn at full size and its neighbours at 0.7, with their colour
        // halved just below.
        const float scale = o->item == 0 ? 1.0f : 0.7f;
        for (float& s : o->scale)
            s = scale;
        if (o->item == 0) {
            o->colour[1] = o->colour[2] = 1.0f;
            o->colour[3] = 0.0f;
        } else {
            o->colour[1] = o->colour[2] = o->colour[3] = 0.5f;
        }
    } else if (o->substate == 1) {
        move_and_turn(o);
        if (--o->timer == 0) o->substate = 2;
    } else if (leave_steps(object, o, wheel_leave)) {
        return;
    }
    // Chosen again on each call, moving or at rest, so a change of letter or cursor appears on all
    // the wheel's items at once.
    wheel_glyph(o);
}

void flash_step(Object* object, ObjectView* o) {
    if (o->substate == 0) {
        // The flash waits in step 0 until its side's naming bit is cleared. The letter is read
        // after that, so it is the one finally entered.
        if (game()->players_naming & o->naming_bit) return;
        o->substate = 1;
        o->active = 1;
        o->draw_flags = FLASH_FLAGS;
        o->rotation[2] = FLASH_TURN;
        float p[3];
        table_point(game_table_name_flash_places(), o->number < LETTER_SLOTS ? o->number : 0, p);
        set_place(o, p);
        o->colour[1] = o->colour[2] = o->colour[3] = 0.0f;
        o->timer = FLASH_FRAMES;
        o->speed[0] = FLASH_STEP;
        const int32_t glyph = glyph_of(o->number < LETTER_SLOTS ? slot_code(namer_of(o), o->number) : -1);
        if (glyph == NO_GLYPH)
            o->active = 0;
        else
            set_picture(o, FLASH_GLYPH_PICTURE + glyph);
    }
    // Step 0 runs on into this block in the same call. Ten additions of 0.1 take the three colours
    // from 0 to 1, and the tenth call also runs on into step 2, so the piece is freed on its 19th
    // call after starting.
    if (o->substate == 1) {
        for (int k = 1; k < 4; ++k)
            o->colour[k] += o->speed[0];
        if (--o->timer != 0) return;
        o->substate = 2;
        o->timer = FLASH_FRAMES;
    }
    if (o->substate == 2) {
        if (--o->timer == 0) free_piece(object);
        return;
    }
    fault(FAULT_PIECE_STEP, "flow: name piece step %d is not a step; nothing done", o->substate);
}

void name_object(Object* object, uint32_t) {
    ObjectView* o = view(object);
    switch (o->kind) {
    case NAME_MARK:
    case NAME_PLACE:
        mark_step(object, o);
        break;
    case NAME_WHEEL:
        wheel_step(object, o);
        break;
    case NAME_FLASH:
        flash_step(object, o);
        break;
    default:
        fault(FAULT_STYLE, "flow: name piece style %d is not a style; nothing done", o->kind);
        break;
    }
}

// ---- The closing sign (kind 277): its texture circles with a radius of 1/16.
void sign_object(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (o->substate == 0) {
        o->draw_flags |= SIGN_FLAGS;
        o->substate = 1;
        o->second_timer = 0;
        o->active = 1;
        o->speed[0] = o->speed[1] = SIGN_SPEED;
        o->z = SIGN_DEPTH;
        o->picture = SIGN_PICTURE;
        o->model = scene_picture_model(gmem_system_picture_refs(), SIGN_PICTURE);
        return;
    }
    const BinaryAngle a = matchobj_degree_angle(o->second_timer);
    o->scroll_u = gmath_sin(a) * o->speed[0] * 16.0f;
    o->scroll_v = gmath_cos(a) * o->speed[1] * 16.0f;
    // The angle counter wraps at 16 bits: from 0, the 64th step turns 32256 + 512 into -32768, and
    // 128 steps bring it back to 0.
    o->second_timer = int16_t(o->second_timer + 512);
}

// ---- The screen's steps.

void enter_after_ending(void) {
    GameStateView* g = game();
    // The step byte is unchanged while files are pending, so this entry is tried again on the next
    // run and nothing below happens twice.
    if (game_files_pending()) return;
    // Skips step 1, which is the other way in, from the countdown.
    g->mode[3] = 2;
    g->draw_flag = 1;
    g->name_entry_held = 1;
    scene_reset_for_screen();
    scene_clear_transition();
    // With the parts kept, sets 8 and 22 are only placed again, after the load area is moved;
    // otherwise they are loaded. Set 7 is placed in both cases.
    if (g->parts_kept) {
        game_move_load_area_high();
        scene_place_set(7);
        scene_place_set(8);
        scene_place_set(22);
    } else {
        scene_place_set(7);
        scene_load_set(8);
        scene_load_set(22);
    }
    gsnd_load_continue_bank();
    choose_side();
}

void enter_from_countdown(void) {
    GameStateView* g = game();
    ++g->mode[3];
    g->draw_flag = 1;
    g->name_entry_held = 1;
    choose_side();
    if (!g->continues_allowed) flow_continue_backdrop();
}

void back_to_attract(void) {
    GameStateView* g = game();
    gsnd_music_stop();
    // Mode 6 is flow_back_to_attract in GameModeTable, so the rest of the return happens on the
    // next run of the game modes.
    g->mode[2] = ATTRACT_MODE;
    g->mode[3] = 0;
    memset(g->phase, 0, 4);
    for (int32_t n = 0; n < 4; ++n)
        flow_set_screen_word(n, 0);
    g->attract_next = g->ranking_table ? 3 : 1;
}

} // namespace

void flow_game_over(void) {
    GameStateView* g = game();
    switch (g->mode[3]) {
    case 0:
        enter_after_ending();
        break;
    case 1:
        enter_from_countdown();
        break;
    case 2:
        flow_game_over_points();
        break;
    case 3:
        rankings_write();
        ++g->mode[3];
        break;
    case 4:
        back_to_attract();
        break;
    default:
        fault(FAULT_STEP, "flow: game over step %d is not a step; nothing runs", g->mode[3]);
        break;
    }
    // Comes after the step, so pieces it has just made get their first call in the same frame.
    obj_run_list(DISPLAY_LIST);
    draw_queue_layer(DISPLAY_LAYER);
}

void flow_game_over_points(void) {
    GameStateView* g = game();
    // Read once before the switch. The phases below write timer - 1 back and test that same value,
    // so a phase that sets 30 lasts 30 further calls.
    const int32_t timer = flow_screen_word(0);
    switch (g->phase[0]) {
    case 0:
        flow_set_screen_word(0, 30);
        g->phase[0] = 1;
        break;
    case 1:
        flow_set_screen_word(0, timer - 1);
        if (timer - 1 != 0) break;
        flow_set_screen_word(0, ARRIVE_FRAMES);
        g->phase[0] = 2;
        // A versus game, or a run with nobody entered or naming, goes straight to the sign.
        // Entered players with no name to give also release the hold first. Otherwise phase 3
        // overrides the 2 set above and the sign waits until the names are done.
        if (g->versus_game || (!g->players_entered && !g->players_naming)) {
            flow_game_over_sign();
        } else if (!g->players_naming) {
            g->name_entry_held = 0;
            flow_game_over_sign();
        } else {
            g->phase[0] = 3;
            flow_make_name_pieces();
            gsnd_music_play(RESULT_MUSIC);
        }
        break;
    case 2:
    case 5:
        flow_set_screen_word(0, timer - 1);
        // Phases 2 and 5 share this countdown, reached without and with a name entry. The board is
        // made halfway through the 120 frames and so has 300 left, 60 here and 240 in phase 6; its
        // points pieces need 213 calls and the title halves 184.
        if (timer - 1 == BOARD_AT) make_board();
        if (timer - 1 == 0) {
            g->phase[0] = 6;
            flow_set_screen_word(0, 240);
        }
        break;
    case 3:
        flow_set_screen_word(0, timer - 1);
        if (timer - 1 != 0) break;
        g->name_entry_held = 0;
        g->phase[0] = 4;
        break;
    case 4:
        // There is no timer here: the phase lasts until the naming bits are cleared elsewhere.
        if (g->players_naming) break;
        flow_set_screen_word(0, ARRIVE_FRAMES);
        g->phase[0] = 5;
        flow_game_over_sign();
        break;
    case 6:
        flow_set_screen_word(0, timer - 1);
        if (timer - 1 != 0) break;
        // Needed for the sign, which has no step that frees itself, and for name pieces that did
        // not finish leaving.
        obj_free_all();
        ++g->mode[3];
        g->phase[0] = 0;
        g->phase[2] = 0;
        g->phase[3] = 0;
        flow_clear_screen_timer();
        break;
    default:
        fault(FAULT_PHASE, "flow: game over phase %d is not a phase; nothing done", g->phase[0]);
        break;
    }
}

void flow_make_name_pieces(void) {
    const GameStateView* g = game();
    // If both naming bits are set, side 0 is the one shown.
    const int side = (g->players_naming & 1) ? 0 : 1;
    const FighterView* f = flow_fighter(side);
    struct Row {
        uint8_t style, number, item;
    };
    // The count must match the rows exactly, because the loop at the end reads the whole array: 2
    // marks, 3 place pieces, 4 current letters, 3 times 7 neighbours and 3 flashes make 33.
    Row rows[33];
    int n = 0;
    rows[n++] = {NAME_MARK, 0, 0};
    rows[n++] = {NAME_MARK, 1, f->record_groove};
    for (uint8_t k = 0; k < 3; ++k)
        rows[n++] = {NAME_PLACE, k, 0};
    for (uint8_t s = 0; s < NAME_SLOTS; ++s)
        rows[n++] = {NAME_WHEEL, s, 0};
    for (uint8_t s = 0; s < LETTER_SLOTS; ++s)
        for (uint8_t i = 1; i < WHEEL_ITEMS; ++i)
            rows[n++] = {NAME_WHEEL, s, i};
    for (uint8_t s = 0; s < LETTER_SLOTS; ++s)
        rows[n++] = {NAME_FLASH, s, 0};
    for (const Row& row : rows) {
        Object* object = new_piece(GAME_OVER_NAME_KIND, row.style);
        // When no object can be had, the pieces made so far stay and the rest are left out.
        if (!object) return;
        ObjectView* o = view(object);
        o->number = row.number;
        o->item = row.item;
        o->namer = gmem_fighter(side);
        if (row.style == NAME_FLASH) o->naming_bit = uint8_t(1 << side);
    }
}

void flow_game_over_sign(void) {
    // The sign starts hidden and sign_object's first call shows it. The music below plays even if
    // no object could be had.
    if (Object* object = new_piece(GAME_OVER_SIGN_KIND, 0)) view(object)->active = 0;
    flow_set_screen_word(3, -1);
    gsnd_music_play(SIGN_MUSIC);
}

Object* flow_points_piece(float x, float y, const float scale[3], int32_t picture) {
    Object* object = new_piece(GAME_OVER_PIECE_KIND, POINTS_PIECE);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    o->x = x;
    o->y = y;
    o->z = PIECE_DEPTH;
    table_point(game_table_gp_piece_turn(), 0, o->rotation);
    // Copies three floats, so the caller must pass a full array. The piece starts with colour[0]
    // at 0 and fades in through points_piece_step.
    memcpy(o->scale, scale, sizeof o->scale);
    o->colour[0] = 0.0f;
    o->colour[1] = o->colour[2] = o->colour[3] = 1.0f;
    o->draw_flags = POINTS_FLAGS;
    set_picture(o, picture);
    return object;
}

void flow_clear_screen_timer(void) {
    game()->phase[2] = 0;
    flow_set_screen_word(0, 0);
}

// sign_object and the other two are local to this file, so these wrappers are what gives them
// names that can be linked from outside.
void flow_sign_object(Object* object, uint32_t kind) {
    sign_object(object, kind);
}
void flow_points_object(Object* object, uint32_t kind) {
    points_object(object, kind);
}
void flow_name_object(Object* object, uint32_t kind) {
    name_object(object, kind);
}
