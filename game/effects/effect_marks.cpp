// The marks that follow a fighter while a condition lasts: stun marks (kind 62), dizzy birds
// (kind 63, list 4) and charge marks (kind 61).
#include "game/effects/effect_common.h"
#include "game/effects/effects.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Creates small groups of objects tied to a fighter and runs each until the fighter's own fields
// say the condition is over. The effect_show_stun, effect_dizzy_birds and effect_charge_marks
// functions make the objects and number them in kind; the routines installed at the end then place
// them afresh from the fighter's position as they run. Ending takes more than one run: a routine
// first sets active to 0 and moves substate on, and a later run frees the object. Stun marks also
// share stun_effect_shown and the tint with the fighter, and write both back when they end.
enum : uint32_t {
    CHARGE_KIND = 61,
    STUN_KIND = 62,
    BIRD_KIND = 63,
    BIRD_LIST = 4,
    STUN_KINDS = 5,
    STUN_ROW = 16,
    CHARACTERS = 48,
    CHARGE_SOUND = 67,
    FRAME_MARK_ROW = 17,   // the byte of an animation frame that chooses the mark-point row
    GRAPHICS_BLOCK = 0x30, // the graphics record's pointer to the loaded graphics block
    MARK_POINT_TABLE = 24, // the block's i32 offset of the mark-point table
};

// Accepts an address only if n bytes from it lie in game memory or inside a game table; null is
// refused.
int readable(const void* p, uint64_t n) {
    return p && (gmem_holds(p, n) || game_table_room(p) >= n);
}

// Copies the pointer bytewise, so p needs no alignment, and gives null when the eight bytes can't
// be read.
const uint8_t* pointer_at(const uint8_t* p) {
    const uint8_t* q = nullptr;
    if (readable(p, 8)) memcpy(&q, p, 8);
    return q;
}

FighterView* parent_fighter(const ObjectView* o) {
    return view(reinterpret_cast<Fighter*>(o->parent));
}

// Effect_new copied the character when the object was made, so this turns false once the fighter's
// record holds another character.
int parent_matches(const ObjectView* o) {
    return o->parent && work_byte(o->parent, WORK_CHARACTER) == o->character;
}

void white_tint(FighterView* f) {
    f->tint[0] = f->tint[1] = f->tint[2] = 1.0f;
}

int in_state(const FighterView* f, uint8_t r0, uint8_t r1, uint8_t r2) {
    return f->state[0] == r0 && f->state[1] == r1 && f->state[2] == r2;
}

// A row {i16 dx, i16 dy} by character of a 48-row table; (0, 0) past it.
void character_offset(const uint8_t* table, uint8_t character, const char* name, int32_t* dx, int32_t* dy) {
    const uint8_t* row = character < CHARACTERS ? effect_row(table, character, 4, name) : nullptr;
    *dx = row ? effect_i16(row) : 0;
    *dy = row ? effect_i16(row + 2) : 0;
}

// ---- Stun marks.

// Point k of the mark-point row of the fighter's current frame; (0, 0) when any step of the way
// lies outside the data.
void mark_point(const FighterView* f, int32_t k, int32_t* dx, int32_t* dy) {
    *dx = *dy = 0;
    const uint8_t* frame = static_cast<const uint8_t*>(f->frame);
    const uint8_t* block = pointer_at(static_cast<const uint8_t*>(f->graphics) + GRAPHICS_BLOCK);
    if (!readable(frame, FRAME_MARK_ROW + 1) || !f->graphics || !readable(block, MARK_POINT_TABLE + 4))
        return;
    const int32_t table = effect_i32(block + MARK_POINT_TABLE);
    // A row is 16 bytes, four points of two i16 each: row 2, point 3 lies 2 * 16 + 3 * 4 = 44
    // bytes into the table.
    const uint8_t* point = block + int64_t(table) + 16 * int64_t(frame[FRAME_MARK_ROW]) + 4 * k;
    // The offset is signed in the data; a negative one would point before the table's block, so it
    // gives (0, 0).
    if (table < 0 || !readable(point, 4)) return;
    *dx = effect_i16(point);
    *dy = effect_i16(point + 2);
}

void place_mark(ObjectView* o) {
    const FighterView* f = parent_fighter(o);
    // The mark's picture keeps one facing for both sides; only the offset is mirrored, by the sign
    // of dx below.
    o->faces_right = 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(f);
    memcpy(&o->place_x, bytes + WORK_WHOLE_X - 2, 4); // the 16.16 x and y, whole parts at 86, 90
    memcpy(&o->place_y, bytes + WORK_WHOLE_Y - 2, 4);
    o->depth_fixed = f->depth_fixed;
    int32_t dx, dy;
    // The mask keeps the index within the four points of a row.
    mark_point(f, o->kind & 3, &dx, &dy);
    effect_place(o, f->x + (f->faces_right ? -dx : dx), f->y + dy);
}

void end_mark(ObjectView* o) {
    o->active = 0;
    o->substate = 2;
}

// The first pictures of mark k's loop and closing run from its kind's piece row.
void mark_pictures(ObjectView* o, const uint8_t* kind_row) {
    // The kind's row begins with a pointer to four 16-byte piece rows, each holding a pointer to
    // the loop's picture and one to the closing run's.
    const uint8_t* rows = pointer_at(kind_row);
    const uint8_t* piece = rows ? rows + 16 * (o->kind & 3) : nullptr;
    const uint8_t* loop = piece && readable(piece, 16) ? pointer_at(piece) : nullptr;
    const uint8_t* closing = piece && readable(piece, 16) ? pointer_at(piece + 8) : nullptr;
    // Effect_y and effect_accel_x hold picture numbers here, not motion. Stun_routine adds its
    // counters to them, so nothing else may write them while the mark lives.
    o->effect_y = readable(loop, 1) ? *loop : 0;
    o->effect_accel_x = readable(closing, 1) ? *closing : 0;
}

void stun_routine(Object* object, uint32_t) {
    static int logged;
    ObjectView* o = view(object);
    // Must come first: everything below reads the parent, and end_mark relies on this test to free
    // the mark on its next run.
    if (o->substate == 2 || !o->parent) {
        obj_free(object);
        return;
    }
    FighterView* f = parent_fighter(o);
    if (o->substate == 0) {
        const uint8_t* row =
            effect_row(game_table_stun_kinds(), uint32_t(o->stun_kind), STUN_ROW, "stun_kinds");
        // The sign test is needed beside effect_row's own check: a stun_kind of -1 becomes the
        // largest uint32_t, whose row + 1 wraps to 0 and passes the size comparison.
        if (!row || o->stun_kind < 0 || o->stun_kind >= int32_t(STUN_KINDS)) {
            if (!logged++) log_line("effects: a stun mark of no kind; ended");
            end_mark(o);
            return;
        }
        o->draw_flags |= 0x410;
        // The bytes are stored in reverse, as a little-endian 0xRRGGBB word at offset 8 would be.
        o->colour[1] = float(row[10]) / 255.0f;
        o->colour[2] = float(row[9]) / 255.0f;
        o->colour[3] = float(row[8]) / 255.0f;
        o->scale[0] = o->scale[1] = o->scale[2] = 4.0f;
        mark_pictures(o, row);
        place_mark(o);
        effect_set_picture(o, uint32_t(o->effect_y));
        o->draw_group = f->draw_group;
        o->active = 1;
        o->substate = 1;
        return;
    }
    const uint8_t r1 = f->state[1];
    // Tested before the stun fields, so these states cut the marks off at once with no closing
    // run.
    if (r1 == 4 || r1 == 5 || r1 == 6) { // pose, loser, knocked out
        f->stun_effect_shown = 0;
        white_tint(f);
        end_mark(o);
    } else if (f->stun_effect == 0) { // the stun is over: the closing run
        // Setting stun_kind to 0 makes this happen once per mark, so later closing runs don't
        // clear a stun_effect_shown or a tint set in the meantime.
        if (o->stun_kind != 0) {
            f->stun_effect_shown = 0;
            o->stun_kind = 0;
            white_tint(f);
        }
        // The closing run has eight pictures, for second_timer 0 to 7; the run that finds 8 ends
        // the mark.
        if (o->second_timer >= 8) {
            end_mark(o);
            return;
        }
        place_mark(o);
        effect_set_picture(o, uint32_t(o->effect_accel_x + o->second_timer));
        ++o->second_timer;
    } else if (o->stun_kind == f->stun_effect_shown) {
        // Loops through eight pictures, effect_y to effect_y + 7.
        o->timer = int16_t((o->timer + 1) % 8);
        o->draw_group = f->draw_group;
        place_mark(o);
        effect_set_picture(o, uint32_t(o->effect_y + o->timer));
    } else { // another stun kind is shown now
        // Old marks retire themselves: effect_show_stun changes stun_effect_shown before making
        // the new four, and the earlier ones then no longer match. The tint is left alone, as the
        // fighter is still stunned.
        end_mark(o);
    }
}

// ---- Dizzy birds.

void orbit_step(ObjectView* o) {
    const FighterView* f = parent_fighter(o);
    // Adding 512 of 65536 takes a bird round in 128 runs.
    const BinaryAngle turn = BinaryAngle(o->effect_turn + 512);
    o->effect_turn = turn;
    int32_t dx, dy;
    character_offset(game_table_dizzy_heads(), f->character, "dizzy_heads", &dx, &dy);
    const int32_t cx = f->x + (f->faces_right ? -dx : dx), cy = f->y + dy;
    const float sine = gmath_sin(turn);
    // Radii of 32 across and 6.4 down flatten the circle into an ellipse round the head point.
    effect_place(o, cx + int32_t(gmath_cos(turn) * 32.0f), cy + int32_t(sine * 6.4f));
    o->draw_group = f->draw_group;
    // The sign of the sine puts half the circle in front of the fighter's order and half behind.
    o->draw_order = sine > 0.0f ? 1 : -1;
    const uint16_t from_quarter = uint16_t(turn - 0x4000);
    // The distance from a quarter turn, measured the shorter way round, is 0 to 0x8000. Scale is
    // therefore 1.0 at turn 0x4000, 1.5 at turn 0 and 2.0 at turn 0xC000.
    const int32_t d = from_quarter < 0x8000 ? from_quarter : 0x10000 - from_quarter;
    o->scale[0] = o->scale[1] = 2.0f * (0.5f + 0.5f * float(d) / 32768.0f);
}

void bird_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (!o->parent || o->substate >= 3) {
        obj_free(object);
        return;
    }
    if (o->substate == 2) { // freed two runs after it ends
        o->substate = 3;
        return;
    }
    if (o->substate == 0) {
        const uint8_t* row = effect_row(game_table_dizzy_birds(), o->kind & 3, 8, "dizzy_birds");
        effect_set_picture(o, row ? row[0] : 0);
        // The starting angle comes from the bird's own table row, which is what sets the birds
        // apart on the circle.
        o->effect_turn = row ? uint32_t(effect_i32(row + 4)) : 0;
        orbit_step(o);
        o->active = 1;
        o->substate = 1;
        return;
    }
    const FighterView* f = parent_fighter(o);
    // Either sign of dizziness is enough, the dizzied flag or state 1, 1, 1 with reaction type 6,
    // but a changed character ends the bird in both cases.
    if (parent_matches(o) && (f->dizzied || (in_state(f, 1, 1, 1) && f->reaction_type == 6))) {
        orbit_step(o);
    } else {
        o->active = 0;
        o->substate = 2;
    }
}

// ---- Charge marks.

void place_charge(ObjectView* o) {
    const FighterView* f = parent_fighter(o);
    int32_t dx, dy;
    character_offset(game_table_charge_places(), f->character, "charge_places", &dx, &dy);
    effect_place(o, f->x + (f->faces_right ? -dx : dx), f->y + dy);
}

// Steps, not a proportion: a meter of 45 gives 2.0, and below 10 the height is 0, which flattens
// the mark away.
float meter_height(int16_t meter) {
    if (meter >= 80) return 4.0f;
    if (meter >= 40) return 2.0f;
    if (meter >= 20) return 1.0f;
    if (meter >= 10) return 0.5f;
    return 0.0f;
}

void charge_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (!o->parent) {
        obj_free(object);
        return;
    }
    if (o->substate == 0) {
        o->active = 1;
        o->substate = 1;
    }
    if (o->substate == 2) {
        // Played on the run after the charge state is left. Each mark that ends this way makes the
        // call, while one without a parent is freed silently.
        gsnd_fighter_common_sound(reinterpret_cast<Fighter*>(o->parent), CHARGE_SOUND);
        obj_free(object);
        return;
    }
    const FighterView* f = parent_fighter(o);
    if (!parent_matches(o) || !in_state(f, 1, 0, 11)) {
        o->active = 0;
        o->substate = 2;
        return;
    }
    o->draw_group = f->draw_group;
    o->timer = int16_t((o->timer + 1) % 8);
    o->draw_order = o->kind == 0 ? -1 : 1;
    place_charge(o);
    // Only mark 0 follows the meter; mark 1 keeps the height of 6.0 it was made with.
    if (o->kind == 0) o->scale[1] = meter_height(f->meter);
    // Piece_index holds the first picture, so mark 0 shows 178 to 185 and mark 1 shows 186 to 193.
    effect_set_picture(o, uint32_t(o->piece_index + o->timer));
}

} // namespace

void effect_show_stun(Fighter* fighter) {
    FighterView* f = view(fighter);
    // Repeated calls for the same stun add no second set of marks. A zero is not caught here.
    if (f->stun_effect_shown != 0 && f->stun_effect_shown == f->stun_effect) return;
    f->stun_effect_shown = f->stun_effect;
    for (int32_t k = 0; k < 4; ++k) {
        ObjectView* o = effect_new(fighter, STUN_KIND, EFFECT_LIST);
        if (!o) {
            // With no object to be had, the tint goes back to white and the marks already made
            // stay.
            white_tint(f);
            return;
        }
        o->kind = uint8_t(k);
        o->draw_flags = DRAW_PLACE;
        o->stun_kind = f->stun_effect_shown;
        o->timer = 0;
        o->blend_source = BLEND_SOURCE_ALPHA;
        o->blend_destination = BLEND_ONE;
        o->draw_group = f->draw_group;
        o->draw_order = -1;
    }
}

void effect_dizzy_birds(Fighter* fighter) {
    const FighterView* f = view(fighter);
    for (int32_t b = 0; b < 4; ++b) {
        // The last argument makes effect_new take the side from the raw WORK_SIDE byte rather than
        // the fighter's side field.
        ObjectView* o = effect_new(fighter, BIRD_KIND, BIRD_LIST, 1);
        if (!o) return;
        o->kind = uint8_t(b);
        o->draw_flags = DRAW_PLACE | DRAW_SCALE;
        o->faces_right = f->faces_right;
        o->effect_turn = 0;
        o->draw_group = f->draw_group;
        o->scale[0] = o->scale[1] = o->scale[2] = 2.0f;
    }
}

void effect_charge_marks(Fighter* fighter) {
    const FighterView* f = view(fighter);
    for (int32_t m = 0; m < 2; ++m) {
        ObjectView* o = effect_new(fighter, CHARGE_KIND, EFFECT_LIST);
        if (!o) return;
        o->kind = o->number = uint8_t(m);
        o->draw_flags = 0x50;
        o->timer = 0;
        o->second_timer = 8;
        o->scale[0] = o->scale[1] = o->scale[2] = 6.0f;
        o->draw_group = f->draw_group;
        o->draw_order = m == 0 ? -1 : 1;
        o->piece_index = uint8_t(m == 0 ? 178 : 186);
        effect_set_picture(o, o->piece_index);
        o->faces_right = 0;
        o->effect_turn = 0;
        o->colour[0] = 1.0f;
        o->blend_source = BLEND_SOURCE_ALPHA;
        o->blend_destination = BLEND_ONE;
        // Placed at once, so the mark has a position before its routine first runs.
        place_charge(o);
    }
}

void effect_install_mark_kinds(void) {
    ObjectKindTable[CHARGE_KIND] = charge_routine;
    ObjectKindTable[STUN_KIND] = stun_routine;
    ObjectKindTable[BIRD_KIND] = bird_routine;
}
