// Stage 0's background: bobbing and drifting pieces, flipbooks, a loose floor piece that a
// landing fighter can break, and a swinging sign with a small tree of hanging parts.
#include "game/effects/effect_common.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "sound/gsnd.h"

namespace {

// SIGN_WAIT is the length in frames of the sign's waits and rests, SIGN_MOVE that of each sway or
// slide. A full round of wait, sway, wait, slide lasts 2 x (300 + 340 + 300 + 340) = 2560 frames.
enum : int32_t {
    SIGN_WAIT = 300,
    SIGN_MOVE = 340,
    SIGN_ROWS = 9,
};

// The loose floor piece's steps (Object.substate).
enum : uint8_t { FLOOR_WAITING, FLOOR_WATCHING, FLOOR_BOUNCING, FLOOR_SHAKING, FLOOR_HIDDEN };

// The swinging sign's steps.
enum : uint8_t {
    // The order matters: swinging_sign leaves the moves and rests by adding 1 to the step, so each
    // move, its rest and its way back must stay neighbours.
    SIGN_START,
    SIGN_FIRST_WAIT,
    SIGN_SWAY,
    SIGN_SWAY_REST,
    SIGN_SWAY_BACK,
    SIGN_AFTER,
    SIGN_SLIDE,
    SIGN_SLIDE_REST,
    SIGN_SLIDE_BACK,
};

// Moves the piece 0.4 left a frame; at or past end it jumps to exactly restart, dropping any
// overshoot. Type 2's run from 154 to -2600 takes about 6885 frames.
void drift(ObjectView* o, float end, float restart) {
    o->draw_flags = DRAW_PLACE;
    o->x -= 0.4f;
    if (o->x <= end) o->x = restart;
}

// Types 3 and 5: y and x turn by keys, y turned -90.
void swing(ObjectView* o, int32_t loop, int32_t n, int32_t every, int32_t y_keys, int32_t turn_keys,
           float y_base) {
    // The callers pass loop = n x every (25 x 6 = 150, 22 x 8 = 176), so the keys span the whole
    // loop.
    o->draw_flags = 7;
    o->rotation[1] = -90.0f;
    const int32_t t = stage_timer_loop(o, loop);
    o->y = y_base + stage_data_keys(y_keys, n, every, t);
    o->rotation[0] = stage_data_keys(turn_keys, n, every, t);
}

void flipbook(Object* part, int32_t loop, int32_t every, int32_t first, int32_t n) {
    ObjectView* o = view(part);
    const int32_t t = stage_timer_loop(o, loop);
    // The table holds offsets from first_picture, not picture numbers. For type 4 at t = 30, 30 /
    // 12 = 2 picks entry 274.
    stage_set_picture(part, uint32_t(o->first_picture + stage_data_i16(first + (t / every) % n)));
}

// The fighter a loose piece watches: one with both the special move flag and airborne set,
// side 1 when both have.
Fighter* jumping_fighter(void) {
    for (int side = 1; side >= 0; --side) {
        const FighterView* f = stage_fighter(side);
        if (f->special_move_flag && f->airborne) return reinterpret_cast<Fighter*>(gmem_fighter(side));
    }
    return nullptr;
}

void loose_floor(Object* part) {
    ObjectView* o = view(part);
    switch (o->substate) {
    case FLOOR_WAITING: {
        Fighter* f = jumping_fighter();
        if (!f) return;
        // The fighter is kept until the landing, so the other side's jump in the meantime changes
        // nothing.
        o->parent = reinterpret_cast<uint8_t*>(f);
        o->alternate = 0; // not yet seen above its floor
        o->substate = FLOOR_WATCHING;
        return;
    }
    case FLOOR_WATCHING: {
        if (!stage_work_readable(o->parent)) {
            o->substate = FLOOR_WAITING;
            return;
        }
        const FighterView* f = view(reinterpret_cast<Fighter*>(o->parent));
        // The flags can be set before the fighter has left the ground, so a landing counts only
        // once he has been seen above floor_y.
        if (f->floor_y < f->y) {
            o->alternate = 1;
            return;
        }
        if (!o->alternate) return;
        o->second_timer = 0;
        // All three conditions are needed for the break; any other landing, a scroll of exactly
        // -129 included, only bounces the piece.
        if (f->at_wall == 1 && stage_screen_view()->scroll < -129 && o->first_picture == 31) {
            for (uint8_t k = 0; k < 3; ++k) {
                ObjectView* piece = stage_new_part(part, 8, 36u + k);
                if (!piece) break;
                piece->key = k;
                // The pieces' speed holds their starting place, from which falling_piece works out
                // every later position.
                piece->x = piece->speed[0] = o->x;
                piece->y = piece->speed[1] = o->y;
                piece->z = piece->speed[2] = o->z;
                piece->draw_flags = o->draw_flags;
            }
            gsnd_stage_sound(8);
            gsnd_stage_sound_pan(8, 2);
            o->substate = FLOOR_SHAKING;
        } else {
            o->substate = FLOOR_BOUNCING;
        }
        loose_floor(part); // the bounce or the shake begins on the landing frame
        return;
    }
    case FLOOR_BOUNCING:
        // Counts 0-13 read the offsets at 191-204; the run after them puts back the exact resting
        // height before waiting again.
        if (o->second_timer >= 14) {
            o->y = o->speed[1];
            o->substate = FLOOR_WAITING;
            return;
        }
        o->y = o->speed[1] + stage_data_f32(191 + o->second_timer);
        ++o->second_timer;
        return;
    case FLOOR_SHAKING: {
        const int32_t t = o->second_timer;
        // Four pictures of 8 frames each: t = 0-7 gives first_picture + 1 and t = 24-31 gives
        // first_picture + 4.
        stage_set_picture(part, uint32_t(o->first_picture + t / 8 + 1));
        o->y = o->speed[1] + 4.0f * stage_sin(float(t) * 1024.0f);
        if (++o->second_timer >= 32) {
            o->active = 0;
            o->substate = FLOOR_HIDDEN;
        }
        return;
    }
    case FLOOR_HIDDEN:
        // The piece is restored only once the scroll is back at -99 or more, well clear of the
        // -129 below which it breaks.
        if (stage_screen_view()->scroll < -99) {
            o->active = 0;
            return;
        }
        stage_set_picture(part, o->first_picture);
        o->y = o->speed[1];
        o->substate = FLOOR_WAITING;
        return;
    default:
        o->substate = FLOOR_WAITING;
        return;
    }
}

// Works from the starting place and the frame count, so nothing accumulates. The key spreads the
// pieces: key 0 moves only in y, while key 2 at t = 31 is 18.6 along x and -24.8 along z.
void falling_piece(Object* part) {
    ObjectView* o = view(part);
    const float k = float(o->key), t = float(o->second_timer);
    o->x = o->speed[0] + 0.3f * t * k;
    o->z = o->speed[2] - 0.4f * t * k;
    o->y = o->speed[1] + (3.0f * k + 10.0f) * stage_sin(t * 1194.67f);
    if (++o->second_timer >= 32) obj_free(part);
}

// The sign's tree: row a's parent row (-1: the sign itself), by variant.
void make_sign_children(Object* sign) {
    static const int8_t parent_rows[SIGN_ROWS] = {-1, 0, 1, 0, 3, -1, 5, 6, 5};
    // The sign's key picks its tree: rows 0-4 for key 0, rows 5-8 otherwise. Parents stand before
    // their children in the table, so made[] is filled in time.
    const int32_t first = view(sign)->key ? 5 : 0, last = view(sign)->key ? 8 : 4;
    Object* made[SIGN_ROWS] = {};
    for (int32_t a = first; a <= last; ++a) {
        Object* parent = parent_rows[a] < 0 ? sign : made[parent_rows[a]];
        if (!parent) return; // no object was had for the parent: its children are not made
        float place[3];
        stage_data_row(1088 + 12 * a, place);
        // The byte packs two values: the low 6 bits are the type and bit 6 the child's key, so
        // 0x4B gives type 11 with key 1.
        const uint8_t type = stage_data_u8(1069 + 2 * a);
        ObjectView* child = stage_new_child(parent, uint8_t(type & 0x3F), stage_data_u8(1068 + 2 * a), place);
        // A failed creation ends the whole build; the rows already made stay.
        if (!child) return;
        child->key = uint8_t(type >> 6 & 1);
        child->item = uint8_t(a);
        made[a] = reinterpret_cast<Object*>(child);
    }
}

// The sign's x and y turns along the 18-key sway tables, forwards or backwards.
void sway_turns(ObjectView* o, int32_t t, int back) {
    const float* x_keys = stage_data_floats(231, 18);
    const float* y_keys = stage_data_floats(249, 18);
    const float sign = (o->key & 1) ? -1.0f : 1.0f;
    if (x_keys)
        o->rotation[0] =
            sign * (back ? stage_keys_back(x_keys, 360, t, 18) : stage_keys_loop(x_keys, 360, t, 18));
    if (y_keys)
        o->rotation[1] =
            sign * (back ? stage_keys_back(y_keys, 360, t, 18) : stage_keys_loop(y_keys, 360, t, 18));
}

// Two clocks run side by side: timer loops over 160 frames for the bobbing and is never reset by a
// step change, while second_timer counts the frames of the current step.
void swinging_sign(Object* part) {
    ObjectView* o = view(part);
    if (o->substate == SIGN_START) {
        make_sign_children(part);
        o->substate = SIGN_FIRST_WAIT;
        o->second_timer = 0;
        // Signs of odd and even key begin with different moves, the odd one swaying first and the
        // even one sliding.
        o->alternate = (o->key & 1) ? 1 : 0; // 1: the sway comes next
    }
    o->draw_flags = 7;
    const int32_t t = stage_timer_loop(o, 160);
    o->y = o->speed[1] + stage_data_keys(199, 16, 10, t);
    const float follow = stage_data_keys(215, 16, 10, t);
    const int32_t s = o->second_timer;
    const float step = (o->key & 1) ? 0.1f : -0.1f;
    int32_t length = SIGN_MOVE;
    switch (o->substate) {
    case SIGN_FIRST_WAIT:
    case SIGN_AFTER:
        o->rotation[0] = follow;
        length = SIGN_WAIT;
        break;
    case SIGN_SWAY:
    case SIGN_SWAY_BACK:
        sway_turns(o, s, o->substate == SIGN_SWAY_BACK);
        break;
    case SIGN_SWAY_REST:
    case SIGN_SLIDE_REST:
        o->rotation[0] = 0.0f;
        length = SIGN_WAIT;
        break;
    case SIGN_SLIDE:
        o->rotation[0] = follow;
        o->x += step;
        break;
    case SIGN_SLIDE_BACK:
        o->rotation[0] = follow;
        o->x -= step;
        // 340 additions of 0.1 leave a rounding error, so the last frame takes the home x exactly
        // and the sign can't creep over many rounds.
        if (s + 1 >= SIGN_MOVE) o->x = o->speed[0];
        break;
    default:
        o->substate = SIGN_FIRST_WAIT;
        o->second_timer = 0;
        return;
    }
    if (++o->second_timer < length) return;
    o->second_timer = 0;
    switch (o->substate) {
    case SIGN_FIRST_WAIT:
    case SIGN_AFTER:
        o->substate = o->alternate ? SIGN_SWAY : SIGN_SLIDE;
        // Flipping the flag at the end of each wait makes sway and slide take turns.
        o->alternate ^= 1;
        return;
    case SIGN_SWAY_BACK:
    case SIGN_SLIDE_BACK:
        o->substate = SIGN_AFTER;
        return;
    default:
        ++o->substate;
        return;
    }
}

// Shows and hides the piece for 61 frames each; key holds the current state, so its starting value
// decides which comes first.
void blinking(ObjectView* o) {
    o->active = o->key ? 1 : 0;
    if (++o->second_timer >= 61) {
        o->second_timer = 0;
        o->key = o->key ? 0 : 1;
    }
}

} // namespace

void stage_back_0(Object* part) {
    ObjectView* o = view(part);
    switch (o->number) {
    case 1:
        o->y = o->speed[1] + stage_data_keys(78, 8, 8, stage_timer_loop(o, 64));
        return;
    case 2:
        drift(o, -2600.0f, 154.0f);
        return;
    case 13:
        // Unlike type 2, this one restarts at its own home x.
        drift(o, -3832.0f, o->speed[0]);
        return;
    case 3:
        swing(o, 150, 25, 6, 111, 86, 0.0f);
        return;
    case 5:
        swing(o, 176, 22, 8, 162, 140, o->speed[1] + 54.0f);
        return;
    case 4:
        flipbook(part, 96, 12, 272, 8);
        return;
    case 6:
        flipbook(part, 56, 4, 368, 14);
        return;
    case 7:
        loose_floor(part);
        return;
    case 8:
        falling_piece(part);
        return;
    case 9:
        swinging_sign(part);
        return;
    case 10:
        // Sharing the parent's timer keeps this link in step, since its own children read their
        // turn from its timer in the same way.
        if (const ObjectView* p = stage_parent(o)) o->timer = p->timer;
        return;
    case 11:
        stage_follow_parent_turn(part, stage_data_floats(299, 32));
        return;
    case 12:
        stage_follow_parent_turn(part, stage_data_floats(331, 32));
        return;
    case 14:
        blinking(o);
        return;
    default:
        stage_no_type(0, o->number);
        return;
    }
}
