// The round call (object kind 32 on list 6): a call keeps a clock and makes the pieces that fly
// in at a round's start (the round word and its number, or the final and special calls), the
// fight call and the calls of a round's end. Every piece is a flat model of the round-call
// picture table placed in front of the camera, moving, growing, flashing and fading on its
// call's clock. Pieces are linked in front of their call, so they run before it each frame.
#include "game/effects/effect_common.h"
#include "game/effects/effects.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// A piece reads its clock from the call and frees itself once the call is gone, so both lifetimes
// have to outlast the last fade. The latest fade frame below is 120 and the fight call's is 25,
// far inside 900 and 300.
enum : uint32_t {
    CALL_KIND = 32,
    CALL_LIST = 6,
    CALL_LIFE = 900,
    FIGHT_CALL_LIFE = 300,
    SHADOW = 0x401,
    MIDDLE_PAN = 8,
};

// How a piece is tinted and how it fades: white fading by alpha, a shadow (tinted black, fading
// by alpha), or white fading by darkening. The draw flags do not tell them apart: a growing
// shadow and the fight call's last piece carry the same flags.
enum Look : uint8_t { WHITE, BLACK, WHITE_DARKENING };

// A piece as the call makes it: picture, number, place, end (place or scale), scale, window
// on the call's clock, fade frame, draw flags, and its look.
struct CallPiece {
    uint16_t picture;
    // Chooses the motion: 5 to 7 move the place and 8 to 10 the scale, in even steps (5, 8),
    // speeding up (6, 9) or slowing down (7, 10). From 11 on the piece is a flash.
    uint8_t number;
    // The end is read as a place for numbers up to 7 and as a scale above that, so a number
    // changed across that border needs a new end too.
    float place[3], end[3], scale[3];
    int16_t start, stop;
    // First clock value at which the fade may begin. Flashes carry one as well but do not read it,
    // because flash_after starts their fade when the window closes.
    uint8_t fade;
    uint32_t flags;
    Look look;
};

// The link is borrowed, not owned. A null parent gives null, and piece_step also checks the
// routine, so a piece does not follow a clock in an object of another kind.
ObjectView* call_of(const ObjectView* piece) {
    return piece->parent ? view(reinterpret_cast<Object*>(piece->parent)) : nullptr;
}

// The piece's fields are packed into general object fields: timer and second_timer hold the
// window, strength the fade frame, curve_first the kind of fade and change the end value. When no
// object is free the piece is skipped and the call goes on without it.
ObjectView* make_piece(ObjectView* call, const CallPiece& p) {
    Object* made = obj_alloc(nullptr, CALL_LIST, LINK_FRONT);
    if (!made) return nullptr;
    ObjectView* o = view(made);
    o->routine = CALL_KIND;
    o->parent = reinterpret_cast<uint8_t*>(call);
    o->number = p.number;
    // Kept beside picture because start_fade reads it to give picture 14 its longer fade.
    o->effect_x = p.picture;
    o->picture = p.picture;
    o->model = effect_model_of(gmem_effect_picture_refs(), p.picture);
    // Holds the start frame only while the piece waits; start_move or flash_start then overwrites
    // it with the clock.
    o->timer = p.start;
    o->second_timer = p.stop;
    o->strength = p.fade;
    o->curve_first = p.look == WHITE_DARKENING ? 1 : 0;
    o->draw_flags = DRAW_PLACE | p.flags;
    memcpy(&o->x, p.place, sizeof p.place);
    memcpy(o->change, p.end, sizeof p.end);
    memcpy(o->scale, p.scale, sizeof p.scale);
    o->colour[0] = 1.0f;
    if (p.look == BLACK)
        effect_set_brightness(o, 0.0f);
    else
        effect_set_white(o);
    return o;
}

// A piece that could not be made does not stop the loop; the following ones are still tried.
void make_pieces(ObjectView* call, const CallPiece* pieces, int n) {
    for (int i = 0; i < n; ++i)
        make_piece(call, pieces[i]);
}

// Macros rather than named arrays, because an array member of an aggregate cannot be initialised
// from another array. They are undefined again after the last table.
#define ONE                                                                                                  \
    { 1, 1, 1 }
#define NONE                                                                                                 \
    { 0, 0, 0 }

// The call-word records: A (number 10, growing), B (the shadow), C (the flash, 11 or 12).
void call_word(ObjectView* call, uint16_t picture, int end_word) {
    // The word opens from zero width and five times its height over frames 35 to 60. Its shadow
    // appears at 60, when the word has its full size, and the flash shares the word's first frame.
    // Depths of -5, -5.01 and -5.04 keep the three from lying in one plane.
    const CallPiece start[3] = {
        {picture, 10, {0, 0, -5}, ONE, {0, 5, 1}, 35, 60, 95, DRAW_SCALE, WHITE},
        {picture, 5, {0.075f, -0.1f, -5.04f}, {0.075f, -0.1f, -5.04f}, ONE, 60, 61, 95, SHADOW, BLACK},
        {picture, 11, {0, 0, -5.01f}, ONE, {0, 5.75f, 1}, 35, 55, 90, 0x31, WHITE},
    };
    // The same idea run earlier, with the flash starting 5 frames before the word. Here the shadow
    // starts centred behind the word and slides out to its offset over frames 30 to 35.
    const CallPiece end[3] = {
        {picture, 10, {0, 0, -5}, ONE, {0, 5, 1}, 20, 35, 90, DRAW_SCALE, WHITE},
        {picture, 7, {0, 0, -5.04f}, {0.075f, -0.1f, -5.04f}, ONE, 30, 35, 90, SHADOW, BLACK},
        {picture, 12, {0, 0, -5.01f}, ONE, {0, 5.75f, 1}, 15, 35, 90, 0x31, WHITE},
    };
    make_pieces(call, end_word ? end : start, 3);
}

// Resting places of the seven stripes, about 0.955 apart and alternating between two heights.
// start_stripes repeats the same places in its TO table, so a change here belongs there too.
const float STRIPE_X[7] = {-2.864f, -1.909f, -0.955f, 0, 0.955f, 1.909f, 2.864f};
const float STRIPE_Y[7] = {0.415f, -0.54f, 0.415f, -0.54f, 0.415f, -0.54f, 0.415f};

// Each stripe travels 7.5 on both axes in even steps: even indices come down from the upper right,
// odd ones up from the lower left. Stripe 0 goes from (4.636, 7.915) to (-2.864, 0.415) in 9 steps
// of about -0.833.
void start_stripes(ObjectView* call) {
    static const float FROM[7][2] = {{4.636f, 7.915f}, {-9.409f, -8.04f}, {6.545f, 7.915f}, {-7.5f, -8.04f},
                                     {8.455f, 7.915f}, {-5.591f, -8.04f}, {10.364f, 7.915f}};
    static const float TO[7][2] = {{-2.864f, 0.415f}, {-1.909f, -0.54f}, {-0.955f, 0.415f}, {0, -0.54f},
                                   {0.955f, 0.415f},  {1.909f, -0.54f},  {2.864f, 0.415f}};
    static const int16_t WINDOWS[7][2] = {{1, 10}, {10, 27}, {5, 18}, {5, 18}, {10, 27}, {1, 10}, {15, 32}};
    for (int i = 0; i < 7; ++i)
        make_piece(call, {20,
                          5,
                          {FROM[i][0], FROM[i][1], -7.5f},
                          {TO[i][0], TO[i][1], -7.5f},
                          ONE,
                          WINDOWS[i][0],
                          WINDOWS[i][1],
                          120,
                          0,
                          WHITE});
}

// Stripes recede from depth 0 to -7.5, slowing as they arrive, the outer pair first and the middle
// one last. The caller passes the fade frame so that they leave together with the pictures of
// end_pictures.
void depth_stripes(ObjectView* call, uint8_t fade) {
    static const int16_t WINDOWS[7][2] = {{1, 10}, {5, 15}, {10, 20}, {15, 25}, {10, 20}, {5, 15}, {1, 10}};
    for (int i = 0; i < 7; ++i)
        make_piece(call, {20,
                          7,
                          {STRIPE_X[i], STRIPE_Y[i], 0},
                          {STRIPE_X[i], STRIPE_Y[i], -7.5f},
                          ONE,
                          WINDOWS[i][0],
                          WINDOWS[i][1],
                          fade,
                          0,
                          WHITE});
}

// Stripes stay in place and open sideways, x scale 0 to 1, from the outer pair inwards. Their fade
// frame 90 is the one used by the end records of call_word.
void growing_stripes(ObjectView* call) {
    static const int16_t WINDOWS[7][2] = {{1, 6}, {3, 9}, {6, 12}, {9, 15}, {6, 12}, {3, 9}, {1, 6}};
    for (int i = 0; i < 7; ++i)
        make_piece(call, {20,
                          10,
                          {STRIPE_X[i], STRIPE_Y[i], -7.5f},
                          ONE,
                          {0, 1, 1},
                          WINDOWS[i][0],
                          WINDOWS[i][1],
                          90,
                          DRAW_SCALE,
                          WHITE});
}

// Variant 0 holds its pictures until frame 110, variant 1 until 70. The three-quarter pieces of
// variant 1 have number 7, for which start_move does not add DRAW_SCALE, so the scale bit has to
// be in their record or they would be drawn at full size.
void end_pictures(ObjectView* call, int variant) {
    if (variant == 0) {
        const CallPiece pieces[3] = {
            {15, 7, {0, 0, -10}, {0, 0, -15}, ONE, 20, 30, 110, 0, WHITE},
            {15, 7, {0, 0, -15.04f}, {0.075f, -0.1f, -15.04f}, ONE, 30, 35, 110, SHADOW, BLACK},
            {16, 8, {0, 0, -5}, {1, 1, 0}, NONE, 30, 55, 110, DRAW_SCALE, WHITE},
        };
        make_pieces(call, pieces, 3);
        return;
    }
    const CallPiece pieces[4] = {
        {17, 9, {0, 1.35f, -5}, ONE, {0, 1, 1}, 20, 30, 70, DRAW_SCALE, WHITE},
        {17, 9, {0.075f, 1.25f, -5.04f}, ONE, {0, 1, 1}, 20, 30, 70, 0x411, BLACK},
        {15, 7, {0, 0, -10}, {0, 0, -15}, {0.75f, 0.75f, 1}, 20, 30, 70, DRAW_SCALE, WHITE},
        {15, 7, {0, 0, -15.04f}, {0.075f, -0.1f, -15.04f}, {0.75f, 0.75f, 1}, 30, 35, 70, 0x411, BLACK},
    };
    make_pieces(call, pieces, 4);
}

void fight_pieces(ObjectView* call) {
    // The shadow's window 10 to 10 is empty on purpose of its data: start_move finds no frames
    // left and puts it straight at its end. Picture 14 changes its z scale alone and starts to
    // darken at 25, the frame its window closes.
    const CallPiece pieces[3] = {
        {13, 6, {0, 0, 0}, {0, 0, -5}, ONE, 0, 10, 20, 0, WHITE},
        {13, 5, {0.075f, -0.1f, -5.04f}, {0.075f, -0.1f, -5.04f}, ONE, 10, 10, 15, SHADOW, BLACK},
        {14, 9, {0, 0, -5}, ONE, {1, 1, 0}, 13, 25, 25, 0x411, WHITE_DARKENING},
    };
    make_pieces(call, pieces, 3);
}

#undef ONE
#undef NONE

void sound(int n) {
    gsnd_common_sound(n, MIDDLE_PAN);
}

// ---- Calls.

void round_start(ObjectView* call) {
    const GameStateView* game = view(game_state());
    start_stripes(call);
    // Play mode 3 is tested first, so it wins over a final round.
    if (game->play_mode == 3) {
        sound(137);
        call_word(call, 12, 0);
    } else if (game->final_round) {
        sound(131);
        call_word(call, 11, 0);
    } else {
        // The sum picks one of sounds 128 to 130 without a random draw, so the same pairing, stage
        // and round repeat the same sound. Characters 5 and 12 on stage 3 in round 1 give 21,
        // remainder 0, sound 128.
        const int32_t sum = view(reinterpret_cast<Fighter*>(gmem_fighter(1)))->character +
                            view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->character + game->round +
                            (gmem_stage_number()[0] & 0xFF);
        sound(128 + sum % 3);
        // The round counts from 0, so round 0 shows picture 10 with picture 1. Both go through the
        // same records and therefore open, flash and fade together; from round 10 on a single
        // picture 12 replaces the pair.
        if (game->round < 10) {
            call_word(call, 10, 0);
            call_word(call, uint16_t(game->round + 1), 0);
        } else {
            call_word(call, 12, 0);
        }
    }
}

void round_end(ObjectView* call) {
    // The variant picks sounds, stripes and pictures together. In variant 0 finish_effect changes
    // the sounds alone; the pieces are the same for all its values.
    switch (call->piece_index) {
    case 0:
        switch (view(game_state())->finish_effect) {
        case 0:
            sound(133);
            sound(104);
            break;
        case 2:
            break; // 133 after 15 frames
        case 4:
        case 5:
            break;
        default:
            sound(133);
            break;
        }
        depth_stripes(call, 110);
        end_pictures(call, 0);
        break;
    case 1:
        sound(135);
        sound(104);
        depth_stripes(call, 70);
        end_pictures(call, 1);
        break;
    case 2:
        growing_stripes(call);
        call_word(call, 19, 1);
        break;
    case 3:
        sound(136);
        growing_stripes(call);
        call_word(call, 18, 1);
        break;
    default: {
        static int logged;
        if (!logged++) log_line("effects: a round-end call of variant %u; nothing shown", call->piece_index);
        break;
    }
    }
}

// Substate 0 makes the pieces and returns before counting, so the clock still reads 0 when they
// first look at it. Substate 1 counts, and 2 frees the object one frame after its life ran out.
void call_step(Object* object, ObjectView* o) {
    if (o->substate == 2) {
        obj_free(object);
        return;
    }
    if (o->substate == 0) {
        o->substate = 1;
        o->timer = 0;
        if (o->number == 0) {
            o->second_timer = CALL_LIFE;
            round_start(o);
        } else if (o->number == 2) {
            o->second_timer = FIGHT_CALL_LIFE;
            fight_pieces(o);
            sound(132);
        } else {
            o->second_timer = CALL_LIFE;
            round_end(o);
        }
        return;
    }
    ++o->timer;
    // An equality test is enough for a single sound, since the timer rises by exactly one per run.
    if (o->number == 4 && o->piece_index == 0 && o->timer == 15 && view(game_state())->finish_effect == 2)
        sound(133);
    if (o->timer >= o->second_timer) o->substate = 2;
}

// ---- Pieces. substate: 0 waiting, 1 moving, 2 fading, 3 flashing, 4 gone.

float* moved_value(ObjectView* o) {
    // Relies on x, y and z lying next to each other as three floats, as make_piece does when it
    // copies the place.
    return o->number <= 7 ? &o->x : o->scale;
}

// The frames left are counted from the present clock, not from the recorded start, so a piece that
// begins late still arrives by its stop frame.
void start_move(ObjectView* o, int16_t clock) {
    o->active = 1;
    o->timer = clock;
    if (o->number >= 8) o->draw_flags |= DRAW_SCALE;
    float* value = moved_value(o);
    const int32_t n = o->second_timer - clock;
    float d[3];
    // Has to come before the planning: change holds the end value up to here and is overwritten
    // with the acceleration below.
    effect_vec3_sub(d, o->change, value);
    if (n <= 0) { // the window has passed: the piece stands at its end
        memcpy(value, o->change, sizeof d);
        memset(o->speed, 0, sizeof o->speed);
        memset(o->change, 0, sizeof o->change);
        return;
    }
    switch (o->number) {
    case 6:
    case 9:
        effect_vec3_plan_speeding(o->speed, o->change, n, d);
        break;
    case 7:
    case 10:
        // A shadow moving 0.075 over 5 frames has divisor 5 x 4 / 2 + 5 = 15 and q = 0.005. Its
        // steps are 0.025, 0.02, 0.015, 0.01 and 0.005, which add up to 0.075.
        effect_vec3_plan_slowing(o->speed, o->change, n, d);
        break;
    default:
        effect_vec3_split_steps(o->speed, d, n);
        memset(o->change, 0, sizeof o->change);
        break;
    }
}

// Motion is over, so speed is reused for the fade's step. A darkening piece divides its own three
// colours, which makes them reach zero together, and gets no new draw flag, so its record must
// already carry the tint bit. The others go from alpha 1 to 0, in 5 steps of 0.2 as a rule.
void start_fade(ObjectView* o) {
    o->substate = 2;
    o->count = uint8_t(o->number >= 8 && o->number <= 10 && o->effect_x == 14 ? 20 : 5);
    const float k = float(o->count);
    if (o->curve_first == 1) {
        for (int i = 0; i < 3; ++i)
            o->speed[i] = o->colour[1 + i] / k;
    } else {
        o->draw_flags |= DRAW_ALPHA;
        o->colour[0] = 1.0f;
        o->speed[0] = 1.0f / k;
    }
}

void fade_step(Object* object, ObjectView* o) {
    // Reached one run after the last step. The piece is hidden now and freed by piece_step on its
    // next run.
    if (o->count == 0) {
        o->active = 0;
        o->substate = 4;
        return;
    }
    if (o->curve_first == 1) {
        for (int i = 0; i < 3; ++i)
            o->colour[1 + i] -= o->speed[i];
    } else {
        o->colour[0] -= o->speed[0];
    }
    --o->count;
    (void)object;
}

void flash_start(ObjectView* o, int16_t clock) {
    o->active = 1;
    o->draw_flags |= DRAW_SCALE;
    o->colour[0] = 0.8f;
    o->timer = clock;
    const int32_t n = o->second_timer - clock;
    float d[3];
    effect_vec3_sub(d, o->change, o->scale);
    effect_vec3_split_steps(o->speed, d, n);
    if (n <= 0) memcpy(o->scale, o->change, sizeof d);
}

// After the window: the flash's last growth and fade, counted in Object.count.
void flash_after(ObjectView* o) {
    o->substate = 3;
    memset(o->speed, 0, sizeof o->speed);
    // Number 13 stretches in height towards 3 over 20 frames; the rest widen towards 2.5 over 10,
    // from x scale 1 by 0.15 a frame. From alpha 0.8 a count of 8 gives a fade step of 0.1, a
    // count of 4 one of 0.2.
    if (o->number == 13) {
        o->speed[1] = (3.0f - o->scale[1]) / 20.0f;
        o->count = 20;
    } else {
        o->speed[0] = (2.5f - o->scale[0]) / 10.0f;
        o->count = uint8_t(o->number == 11 && !view(game_state())->final_round ? 8 : 4);
    }
    o->fade_step = o->colour[0] / float(o->count);
}

// The blocks are in the order of a piece's life and fall through, so a piece that starts takes its
// first step in the same frame and one whose window closes can begin to fade at once. Substate 5
// lies between moving and fading.
void piece_step(Object* object, ObjectView* o) {
    const ObjectView* call = call_of(o);
    // Comes before the clock is read, since without a living call there is none.
    if (o->substate == 4 || !call || call->routine != CALL_KIND) {
        obj_free(object);
        return;
    }
    const int16_t clock = call->timer;
    const int flash = o->number >= 11;
    if (o->substate == 0) {
        if (clock < o->timer) return;
        o->substate = 1;
        if (flash)
            flash_start(o, clock);
        else
            start_move(o, clock);
    }
    if (o->substate == 1) {
        if (clock < o->second_timer) {
            if (flash) {
                for (int i = 0; i < 3; ++i)
                    o->scale[i] += o->speed[i];
            } else {
                effect_vec3_step(moved_value(o), o->speed, o->change);
            }
            return;
        }
        if (flash)
            flash_after(o);
        else
            o->substate = 5; // waiting for the fade frame
    }
    if (o->substate == 5) {
        if (clock < o->strength) return;
        start_fade(o);
    }
    if (o->substate == 2) {
        fade_step(object, o);
        return;
    }
    if (o->substate == 3) {
        static const int16_t LAST[3] = {65, 45, 40};
        const int32_t i = o->number - 11;
        // The first test keeps the index inside LAST. The second ends the flash at a fixed clock
        // value, by which time its alpha has already run down to 0.
        if (i > 2 || clock > LAST[i]) {
            o->active = 0;
            o->substate = 4;
            return;
        }
        for (int a = 0; a < 3; ++a)
            o->scale[a] += o->speed[a];
        if (o->count) {
            o->colour[0] -= o->fade_step;
            // Set outright so that rounding in the repeated subtraction leaves no faint remainder.
            if (--o->count == 0) o->colour[0] = 0.0f;
        }
    }
}

// Calls and pieces share one kind, and number alone separates them: 0, 2 and 4 are calls, 5 to 13
// pieces. An object with another number is logged once and stays allocated, doing nothing.
void call_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    switch (o->number) {
    case 0:
    case 2:
    case 4:
        call_step(object, o);
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        piece_step(object, o);
        break;
    default: {
        static int logged;
        if (!logged++) log_line("effects: a round call of number %u; nothing run", o->number);
        break;
    }
    }
}

} // namespace

// Has to run before the first object of this kind is stepped, as the object's routine field is
// only an index into this table.
void effect_install_call_kind(void) {
    ObjectKindTable[CALL_KIND] = call_routine;
}
