// The fighters' motion helpers (speed and acceleration in 16.16, the floor test, facing) and
// the screen's bounds, and the pads' key repeat the main loop runs.
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "runtime/shims.h"
#include "base/log.h"
#include <string.h>

namespace {

enum : int32_t {
    SCREEN_BOUND = 160, // the fighters stay this far either side of the scroll
    FRAME_FOOT = 11,    // the animation frame's signed foot offset
    FRAME_BYTES = 20,
    REPEAT_AFTER = 35, // frames of one word before the key repeat
    REPEAT_AGAIN = 30, // the count the repeat goes back to: one every 6 frames
    LEVEL_HIT = 1,     // levels (1, 1, ...): a hit reaction
    LEVEL_ATTACK = 5,  // levels (1, 0, 5): the ground attack
    LEVEL_JUST_DEFEND = 18,
};

// The places of the motion fields, which a fighter, a shot and an Object share.
struct Motion {
    uint8_t head[84];
    Fixed16 x_fixed;
    Fixed16 y_fixed;
    uint8_t gap[76];
    Fixed16 speed_x;
    Fixed16 speed_y;
    Fixed16 accel_x;
    Fixed16 accel_y;
};
// Motion is laid over other records by a cast, so its padding must keep these fields in place. A
// change to the fighter's layout stops the build here and does not silently move the wrong bytes.
static_assert(offsetof(Motion, x_fixed) == offsetof(Fighter, x_fixed) &&
                  offsetof(Motion, y_fixed) == offsetof(Fighter, y_fixed) &&
                  offsetof(Motion, speed_x) == offsetof(FighterView, speed_x) &&
                  offsetof(Motion, accel_y) == offsetof(FighterView, accel_y),
              "Motion");

int32_t add(int32_t a, int32_t b) {
    // Going through unsigned makes an overflow wrap; signed overflow would be undefined in C++.
    return int32_t(uint32_t(a) + uint32_t(b));
}
int32_t sub(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) - uint32_t(b));
}
int32_t whole(int32_t pixels) {
    // Shifted as unsigned so that negative pixels work too: -3 becomes 0xFFFD0000, which is -3.0
    // in 16.16.
    return int32_t(uint32_t(pixels) << 16);
}

// The fighter's opponent, when its pointer names the other fighter record; else null (logged
// once).
FighterView* opponent_of(const Fighter* fighter) {
    const Fighter* other = view(fighter)->opponent;
    for (int side = 0; side < 2; ++side)
        if (other == reinterpret_cast<const Fighter*>(gmem_fighter(side)) && other != fighter)
            return view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
    static int logged;
    if (!logged++) log_line("fighters: a fighter's opponent is no fighter; its part left out");
    return nullptr;
}

// The foot offset of the landing test: the current frame's byte 11, but none in the ground
// attack (and none for a frame outside the game's data, logged once).
int32_t foot_offset(const FighterView* f) {
    if (f->state[0] == 1 && f->state[1] == 0 && f->state[2] == LEVEL_ATTACK) return 0;
    const uint8_t* frame = static_cast<const uint8_t*>(f->frame);
    if (!frame) return 0;
    if (!gmem_holds_data(frame, FRAME_BYTES)) {
        static int logged;
        if (!logged++) log_line("fighters: an animation frame outside the game's data; no foot offset");
        return 0;
    }
    return int8_t(frame[FRAME_FOOT]);
}

} // namespace

void pad_key_repeat(Pad* pad) {
    // Cleared on every call, so a repeat is seen for one frame only.
    pad->repeat = 0;
    if (pad->held != pad->held_before) {
        pad->repeat_timer = 0;
        return;
    }
    // The 36th unchanged frame in a row gives the first repeat. The count then goes back to 30 and
    // needs six more frames to reach 36 again.
    if (++pad->repeat_timer > REPEAT_AFTER) {
        pad->repeat_timer = REPEAT_AGAIN;
        pad->repeat = pad->held;
    }
}

void fighter_update_object_move(void* work) {
    Motion* m = static_cast<Motion*>(work);
    // The position takes the old speed and only then does the speed take the acceleration. A speed
    // of 1.5 with an acceleration of -0.5 moves 1.5 this frame and 1.0 the next. Facing plays no
    // part, so a positive speed_x always raises x.
    m->x_fixed = add(m->x_fixed, m->speed_x);
    m->speed_x = add(m->speed_x, m->accel_x);
    m->y_fixed = add(m->y_fixed, m->speed_y);
    m->speed_y = add(m->speed_y, m->accel_y);
}

int fighter_move_and_land_test(Fighter* fighter) {
    fighter_update_object_move(fighter);
    return fighter_landed(fighter);
}

int32_t fighter_move_x_facing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Here speed_x means forward: facing left it is subtracted, and the acceleration changes the
    // forward speed whichever way the fighter faces. A speed already turned by
    // fighter_mirror_speed_x would be turned twice.
    f->x_fixed = f->faces_right ? add(f->x_fixed, f->speed_x) : sub(f->x_fixed, f->speed_x);
    f->speed_x = add(f->speed_x, f->accel_x);
    return f->x_fixed;
}

void fighter_move_facing(Fighter* fighter) {
    fighter_move_x_facing(fighter);
    fighter_move_y(fighter);
}

void fighter_move_x(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->x_fixed = add(f->x_fixed, f->speed_x);
    f->speed_x = add(f->speed_x, f->accel_x);
}

void fighter_move_y(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->y_fixed = add(f->y_fixed, f->speed_y);
    f->speed_y = add(f->speed_y, f->accel_y);
}

int fighter_below_floor_by(Fighter* fighter, int32_t h) {
    const FighterView* f = fv(fighter);
    // Height grows upwards, and standing exactly on the floor does not count as below it. With the
    // floor at 0, y at 2 and a foot offset of -3 the sum is -1, so the test holds. A positive h
    // makes it hold later, a negative one earlier.
    return int32_t(f->y) + foot_offset(f) + h < int32_t(int16_t(gmem_floor_height(fighter)));
}

int fighter_landed(Fighter* fighter) {
    return fighter_below_floor_by(fighter, 0);
}

void fighter_snap_to_floor(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Writes the whole 16.16 value, so a fraction left from the fall is dropped as well.
    f->y_fixed = whole(f->floor_y);
}

void fighter_mirror_speed_x(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Turns a forward speed into a screen speed for the movers that ignore facing. Call it once
    // after setting the speeds, since a second call facing left turns them back.
    if (f->faces_right) return;
    f->speed_x = sub(0, f->speed_x);
    f->accel_x = sub(0, f->accel_x);
}

void fighter_stop(Fighter* fighter) {
    fighter_stop_x(fighter);
    fighter_stop_y(fighter);
}
void fighter_stop_x(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->speed_x = 0;
    f->accel_x = 0;
}
void fighter_stop_y(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->speed_y = 0;
    f->accel_y = 0;
}

int32_t fighter_apply_frame_nudge(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int32_t mark = f->frame_mark;
    if (mark == 0) return 0;
    // The mark counts pixels forward: 4 moves a fighter facing left by -4. It is cleared
    // afterwards so that one mark moves the fighter once, and the value returned keeps its sign
    // without regard to facing.
    f->x_fixed = add(f->x_fixed, whole(f->faces_right ? mark : -mark));
    f->frame_mark = 0;
    return mark;
}

void fighter_face_opponent(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const FighterView* other = opponent_of(fighter);
    // An opponent that asks to keep its victim's facing stops the turn. With no valid opponent the
    // fighter still turns.
    if (other && other->keeps_victim_facing) return;
    f->faces_right = f->opponent_on_right;
}

int fighter_facing_away(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return f->faces_right != f->opponent_on_right;
}

int fighter_pushes_back(const Fighter* fighter) {
    const FighterView* f = view(fighter);
    const int hit = f->state[0] == 1 && f->state[1] == LEVEL_HIT;
    const int just_defend = f->state[0] == 1 && f->state[1] == 0 && f->state[2] == LEVEL_JUST_DEFEND;
    if (!(hit || just_defend) || f->contact) return 0;
    if (f->airborne && !f->air_edge_push) return 0;
    const FighterView* other = opponent_of(fighter);
    if (!other || (f->edge_push_mark && other->edge_push_mark)) return 0;
    // The opponent may take the push when it is at no edge or at the same one. At the opposite
    // edge the push would carry it off the screen.
    return other->at_wall == 0 || other->at_wall == f->at_wall;
}

void fighter_keep_on_screen(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // at_wall keeps its last value for a fighter that is free of the edges.
    if (f->edge_free) return;
    f->at_wall = 0;
    const int32_t c = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll, x = f->x;
    int32_t d;
    if (x <= c - SCREEN_BOUND) {
        // d is how far past the edge the fighter is, negative on the left. With the scroll at 400
        // and x at 235 the edge is 240, d is -5, and subtracting it puts x at 240. Exactly on the
        // edge d is 0, but at_wall is still set.
        d = x - c + SCREEN_BOUND;
        f->at_wall = 1;
    } else if (x >= c + SCREEN_BOUND) {
        d = x - c - SCREEN_BOUND;
        f->at_wall = 2;
    } else {
        return;
    }
    FighterView* other = opponent_of(fighter);
    // The other fighter is shifted by the same amount during a throw, so the distance between the
    // two does not change.
    if (f->throw_role > 0 && other) other->x_fixed = sub(other->x_fixed, whole(d));
    f->x_fixed = sub(f->x_fixed, whole(d));
    // at_wall has to be set by now, because fighter_pushes_back compares it with the opponent's.
    // Only whole pixels are taken off, so each position keeps its fraction.
    if (other && fighter_pushes_back(fighter)) other->x_fixed = sub(other->x_fixed, whole(d));
}
