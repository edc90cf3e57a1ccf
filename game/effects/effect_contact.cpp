// The effects of contact: impact stars (kind 46), spark pieces (47), sprays (48), guard pieces
// (49), the just-defend (52), parry (53) and deflect (54) flashes, the burst (58), the
// throw-escape (59) and max-mode (60) flashes.
#include "game/effects/effect_common.h"
#include "game/effects/effects.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "base/log.h"
#include "sound/gsnd_fighter.h"
#include <stdint.h>
#include <string.h>

namespace {

// The kind numbers are indexes into ObjectKindTable, filled in at the end of the file.
// HIT_STRENGTH and HIT_EFFECT are both below HIT_ROW, so the one size check in hit_row covers
// every read of those bytes.
enum : uint32_t {
    IMPACT_KIND = 46,
    SPARK_KIND = 47,
    SPRAY_KIND = 48,
    GUARD_KIND = 49,
    JUST_DEFEND_KIND = 52,
    PARRY_KIND = 53,
    DEFLECT_KIND = 54,
    BURST_KIND = 58,
    ESCAPE_KIND = 59,
    MAX_MODE_KIND = 60,
    HIT_SPARK_ROW = 20,
    SPARK_ROW = 12,
    SPARK_ROWS = 17,
    SCREEN_EDGE = 192,
    HIT_STRENGTH = 19, // bytes of a HitData row
    HIT_EFFECT = 15,
    HIT_ROW = 32,
    SLASHING_FIGHTER = 8,
};

// The counter belongs to the caller, a static in each function that logs, so one message silences
// only its own function's later ones.
void log_once(int* logged, const char* what) {
    if (!(*logged)++) log_line("effects: %s", what);
}

// A float truncated to 32 bits, saturating (a steep turn's tangent can be huge; NaN gives 0).
int32_t trunc_i32(float v) {
    // Casting a float outside the int32 range is undefined in C++, so the ends are caught first.
    // 2147483520 is the largest float below 2^31; NaN is the one value that differs from itself.
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return int32_t(v);
}

Object* object_of(ObjectView* o) {
    return reinterpret_cast<Object*>(o);
}

// Only casts: the caller must know that the work is a fighter record, since nothing here checks
// it.
FighterView* fighter_view(const void* work) {
    return view(static_cast<Fighter*>(const_cast<void*>(work)));
}

// The HitData row in a fighter's Fighter.hit, null when it lies outside the data.
const uint8_t* hit_row(const void* work) {
    const uint8_t* h = static_cast<const uint8_t*>(fighter_view(work)->hit);
    return h && gmem_holds_data(h, HIT_ROW) ? h : nullptr;
}

// The pointer is followed only when a whole FighterView at it lies inside game memory; otherwise
// the fighter counts as having no opponent.
const Fighter* opponent_of(const void* work) {
    const Fighter* a = fighter_view(work)->opponent;
    return a && gmem_holds(a, sizeof(FighterView)) ? a : nullptr;
}

// The x of the screen's right edge for a piece facing right, else of the left one: with the scroll
// at 500 that is 692 or 308.
int16_t screen_edge_x(uint8_t faces_right) {
    const int16_t scroll = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll;
    return int16_t(faces_right ? scroll + SCREEN_EDGE : scroll - SCREEN_EDGE);
}

// The common tail of the curve-family pieces: the parent's facing, turn 0, scale 1, blend 4, 1.
void flash_defaults(ObjectView* o, const void* parent) {
    o->faces_right = work_byte(parent, WORK_FACES_RIGHT);
    o->effect_turn = 0;
    o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
    o->blend_source = BLEND_SOURCE_ALPHA;
    o->blend_destination = BLEND_ONE;
}

// ---- Impact stars.

void impact_routine(Object* object, uint32_t) {
    // The star is a run of count pictures starting at o->kind, each held for frames calls. With 3
    // frames and 4 pictures it lives 12 calls, and at timer 7 it shows picture kind + 2.
    ObjectView* o = view(object);
    const int32_t frames = o->second_timer, count = o->curve_first;
    // The test for frames also keeps the division below from dividing by zero.
    if (o->timer >= frames * count || frames <= 0) {
        o->active = 0;
        obj_free(object);
        return;
    }
    o->active = 1;
    effect_set_picture(o, uint32_t(o->kind + o->timer / frames));
    // The wall star is set to the screen's edge again on each call, so it stays there while the
    // stage scrolls.
    if (o->number == 3) o->whole_x = screen_edge_x(o->faces_right);
    ++o->timer;
}

// ---- Spark pieces.

void spark_style_0(ObjectView* o) {
    // Shows 15 consecutive pictures, one a call, counted up in second_timer, and frees the piece
    // on the 16th call.
    if (o->substate == 0) {
        o->substate = 1;
        o->timer = 15;
        o->active = 1;
        o->effect_turn = effect_random_turn();
    }
    if (--o->timer < 0) {
        obj_free(object_of(o));
        return;
    }
    effect_set_picture(o, uint32_t(o->second_timer));
    ++o->second_timer;
}

void spark_style_1(ObjectView* o) {
    // Two stretches, both growing in x and shrinking in y. The first runs 7 calls (timer 6 down to
    // -1) and adds about 2.33 to x and -0.23 to y; the second runs 4 calls and adds about 2.67 and
    // -1. The piece is freed at the end of the second.
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 1;
        o->timer = 6;
        o->speed[0] = 0.33333334f;
        o->speed[1] = -0.03333333f;
        o->effect_turn = effect_random_turn();
    }
    --o->timer;
    o->scale[0] += o->speed[0];
    o->scale[1] += o->speed[1];
    if (o->timer >= 0) return;
    if (o->substate == 1) {
        o->substate = 2;
        o->timer = 3;
        o->speed[0] = 0.6666667f;
        o->speed[1] = -0.25f;
    } else {
        obj_free(object_of(o));
    }
}

void spark_style_2(ObjectView* o) {
    static int logged;
    // The curve index comes from the spark row: row 6 reads curve 0 and row 7 curve 1. Another row
    // has no curve or length here, so the piece is freed before the tables are read.
    const int32_t i = o->number - 6;
    if (o->substate == 2 || i < 0 || i > 1) {
        if (i < 0 || i > 1) log_once(&logged, "a curved spark piece of another row; freed");
        obj_free(object_of(o));
        return;
    }
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 1;
        o->timer = 0;
    }
    const float s = effect_curve_value(game_table_spark_size_curves(), game_table_spark_size_counts(), i,
                                       o->timer, "spark_size_curves");
    o->scale[0] = o->scale[1] = s;
    effect_set_brightness(o, effect_curve_value(game_table_spark_brightness_curves(),
                                                game_table_spark_brightness_counts(), i, o->timer,
                                                "spark_brightness_curves"));
    ++o->timer;
    // The length is inclusive: a length of 10 shows times 0 to 10, which is 11 calls. Substate 2
    // then leaves the piece up after its last frame and the next call frees it.
    if (o->timer > game_table_spark_curved_lengths()[i]) o->substate = 2;
}

void spark_style_3(ObjectView* o) {
    static const int16_t LIVES[3] = {8, 19, 11};
    // Rows below 8 are refused because the remainder below would be negative and index LIVES
    // before its start.
    if (o->substate == 2 || o->number < 8) {
        obj_free(object_of(o));
        return;
    }
    // Rows 8 to 16 are three sets of three pieces, and the place in the set chooses the life and
    // the curves. Row 13 gives m = 2: life 11, scale curves 4 and 5, and curve 6 for alpha.
    const int32_t m = (o->number - 8) % 3;
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 1;
        o->effect_turn = effect_random_turn();
        // Only the third piece of a set fades, so only it needs the alpha flag for the colour[0]
        // written below.
        if (m == 2) o->draw_flags |= DRAW_ALPHA;
    }
    // The piece is hidden on this call and freed on the next one, through substate 2.
    if (o->timer >= LIVES[m]) {
        o->active = 0;
        o->substate = 2;
        return;
    }
    const uint8_t* curves = game_table_slash_piece_curves();
    const uint8_t* counts = game_table_slash_piece_curve_counts();
    o->scale[0] = effect_curve_value(curves, counts, 2 * m, o->timer, "slash_piece_curves");
    o->scale[1] = effect_curve_value(curves, counts, 2 * m + 1, o->timer, "slash_piece_curves");
    if (m == 2) o->colour[0] = effect_curve_value(curves, counts, 6, o->timer, "slash_piece_curves");
    ++o->timer;
}

void spark_routine(Object* object, uint32_t) {
    static int logged;
    ObjectView* o = view(object);
    switch (o->kind) {
    case 0:
        spark_style_0(o);
        break;
    case 1:
        spark_style_1(o);
        break;
    case 2:
        spark_style_2(o);
        break;
    case 3:
        spark_style_3(o);
        break;
    default:
        log_once(&logged, "a spark piece of no style; nothing run");
        break;
    }
}

// ---- Sprays.

void spray_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (o->substate == 2) {
        obj_free(object);
        return;
    }
    const uint8_t* motion = effect_row(game_table_spray_motions(), o->number, 12, "spray_motions");
    // The parent is needed as well as the motion row, since the first run reads the fighter's
    // fields through it.
    if (!motion || !o->parent) {
        obj_free(object);
        return;
    }
    // First run: the speed and its loss are drawn at random around the motion row. A loss of 2 in
    // the row becomes 2 to 3, as the largest draw adds 5 * 0.2. Each random call moves the
    // generator on, so their order decides which value gets which number.
    if (o->substate == 0) {
        const FighterView* w = fighter_view(o->parent);
        o->substate = 1;
        o->active = 1;
        o->speed[0] = float(matchobj_random() % 3) + effect_f32(motion);
        const float slow = effect_f32(motion + 4);
        o->speed[1] = float(matchobj_random() % 6) * (slow / 10.0f) + slow;
        o->effect_turn =
            uint32_t(matchobj_random() % 6144 - int32_t(uint16_t((16 - w->air_hit_animation) * 256)));
        // The direction is fixed here from the side the opponent stands on: the piece moves left
        // when the opponent is on the right, and right otherwise.
        o->faces_right = w->opponent_on_right;
    }
    ++o->timer;
    // Full speed is kept until the time in the motion row has passed; after that the loss is taken
    // off on each call.
    if (float(o->timer) > effect_f32(motion + 8)) o->speed[0] -= o->speed[1];
    // Below 1 the piece would move no whole pixel and the brightness below would turn negative, so
    // it ends first: hidden now, freed on the next call.
    if (o->speed[0] < 1.0f) {
        o->timer = 0;
        o->active = 0;
        o->substate = 2;
        return;
    }
    // Fades with the speed: 4 gives 0.75, 2 gives 0.5 and 1 gives 0.
    effect_set_brightness(o, 1.0f - 1.0f / o->speed[0]);
    // Only whole pixels are moved, so a speed of 3.9 steps by 3.
    const int32_t step = int32_t(o->speed[0]);
    o->whole_x = int16_t(o->whole_x + (o->faces_right ? -step : step));
    const float degrees = float(int32_t(o->effect_turn));
    const float tangent = gmath_tan(BinaryAngle(int32_t(degrees * 65536.0f / 360.0f + 0.5f)));
    // The height is worked out anew from the distance to the starting point (effect_x, effect_y)
    // and not added up call by call. The distance is taken without its sign, so a piece climbs or
    // falls alike whether it flies left or right.
    const int32_t run = o->effect_x - o->whole_x;
    // The sum is made in 64 bits because trunc_i32 may return the largest int32, and adding to
    // that would overflow.
    o->whole_y = int16_t(int64_t(o->effect_y) + trunc_i32(float(run < 0 ? -run : run) * tangent));
    // A piece out of the stage's view is hidden at once and freed on the next call, whatever speed
    // it has left.
    if (!effects_hooks.stage_box_in_view(object)) {
        o->active = 0;
        o->substate = 2;
    }
}

// ---- Guard pieces.

void guard_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    const int32_t n = o->number;
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 1;
        o->timer = 0;
        // Numbers 3 to 5 take flipbooks 0 to 2.
        effect_flipbook_start(o, effect_table_pointer(game_table_guard_flash_flipbooks(), n - 3));
    }
    const uint8_t* curves = game_table_guard_piece_curves();
    const uint8_t* counts = game_table_guard_piece_curve_counts();
    // The number picks the scale curve, and the brightness curve lies 6 further on: number 5 reads
    // curves 5 and 11.
    o->scale[0] = o->scale[1] = effect_curve_value(curves, counts, n, o->timer, "guard_piece_curves");
    effect_set_brightness(o, effect_curve_value(curves, counts, n + 6, o->timer, "guard_piece_curves"));
    const uint8_t* lengths = game_table_guard_piece_lengths();
    // The time stops at the piece's length, so the curves hold their value there while the
    // flipbook runs on. The flipbook alone decides when the piece ends. The test of n comes first
    // to keep the index in the table.
    if (n < 6 && o->timer < lengths[n]) ++o->timer;
    // Kept last because the step may free the object; nothing may touch o after it.
    effect_flipbook_step(o);
}

// ---- The curve family.

struct FlashRows {
    const uint8_t* curves;
    const uint8_t* counts;
    const char* name;
};

// Curves are numbered from the piece's own curve_first, so the pieces of one flash share a routine
// and differ in the block of curves they read.
float flash_curve(const FlashRows& rows, const ObjectView* o, int32_t i) {
    return effect_curve_value(rows.curves, rows.counts, o->curve_first + i, o->timer, rows.name);
}
// The same curve in sixteenths, as effect_turn_28 takes it.
int32_t flash_curve_raw(const FlashRows& rows, const ObjectView* o, int32_t i) {
    return effect_curve(rows.curves, rows.counts, o->curve_first + i, o->timer, rows.name);
}

// The curve family's common head: shown, and freed once the end test holds (1 when freed).
int flash_ended(Object* object, ObjectView* o, int ended) {
    o->active = 1;
    if (!ended) return 0;
    obj_free(object);
    return 1;
}

void deflect_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // The life is the second_timer given by deflect_pieces, 11 calls.
    if (flash_ended(object, o, o->timer >= o->second_timer)) return;
    const FlashRows rows{game_table_deflect_curves(), game_table_deflect_curve_lengths(), "deflect_curves"};
    o->scale[0] = o->scale[1] = flash_curve(rows, o, 0);
    effect_set_brightness(o, flash_curve(rows, o, 1));
    ++o->timer;
}

void just_defend_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // Shows times 0 to 12, 13 calls.
    if (flash_ended(object, o, o->timer > 12)) return;
    const FlashRows rows{game_table_just_defend_curves(), game_table_just_defend_curve_lengths(),
                         "just_defend_curves"};
    o->scale[0] = flash_curve(rows, o, 0);
    o->scale[1] = flash_curve(rows, o, 1);
    // Piece 0 owns only two curves (0 and 1), while the others start at 2 and 5 and own three.
    // Reading a brightness for piece 0 would take the first curve of piece 1, so it gets neither
    // tint nor brightness.
    if (o->number != 0) {
        o->draw_flags |= DRAW_TINT;
        effect_set_brightness(o, flash_curve(rows, o, 2));
    }
    ++o->timer;
}

void parry_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (flash_ended(object, o, o->timer > 21)) return;
    const FlashRows rows{game_table_parry_curves(), game_table_parry_curve_lengths(), "parry_curves"};
    o->scale[0] = o->scale[1] = flash_curve(rows, o, 0);
    // Only piece 1 turns, so it has a third curve between scale and brightness. With starts 0, 2
    // and 5, piece 0 reads curves 0 and 1, piece 1 reads 2, 3 and 4, and piece 2 reads 5 and 6.
    if (o->number == 1) {
        o->effect_turn = effect_turn_28(flash_curve_raw(rows, o, 1));
        effect_set_brightness(o, flash_curve(rows, o, 2));
    } else {
        effect_set_brightness(o, flash_curve(rows, o, 1));
    }
    ++o->timer;
}

void escape_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (flash_ended(object, o, o->timer >= 16)) return;
    const FlashRows rows{game_table_throw_escape_curves(), game_table_throw_escape_curve_lengths(),
                         "throw_escape_curves"};
    o->scale[0] = flash_curve(rows, o, 0);
    o->scale[1] = flash_curve(rows, o, 1);
    // Piece 1 reads curves 2 to 5: two for scale, one for the colours and one for the turn.
    // colour[3] is left out, so it keeps the 0 set when the piece was made and the tint stays
    // yellow as it changes.
    if (o->number == 1) {
        o->colour[0] = o->colour[1] = o->colour[2] = flash_curve(rows, o, 2);
        o->effect_turn = effect_turn_28(flash_curve_raw(rows, o, 3));
    }
    ++o->timer;
}

void max_mode_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (flash_ended(object, o, o->timer >= 11)) return;
    const FlashRows rows{game_table_max_mode_curves(), game_table_max_mode_curve_lengths(),
                         "max_mode_curves"};
    o->scale[0] = flash_curve(rows, o, 0);
    o->scale[1] = flash_curve(rows, o, 1);
    // The third curve means something else for piece 2: its alpha, where the other two pieces read
    // a turn.
    if (o->number == 2)
        o->colour[0] = flash_curve(rows, o, 2);
    else
        o->effect_turn = effect_turn_28(flash_curve_raw(rows, o, 2));
    ++o->timer;
}

// burst_data: six curve pointers (x 0, x 1, y 0, y 1, brightness 0, brightness 1), then the
// key counts, pictures, lives, delays by piece group and six turns.
enum : uint32_t {
    // Six 8-byte pointers fill the first 48 bytes. Then come four counts, two pictures, two lives,
    // two i16 delays and six i32 turns, and 60 + 6 * 4 gives the 84 bytes that burst_data checks
    // as one row.
    BURST_COUNTS = 48,
    BURST_PICTURES = 52,
    BURST_LIVES = 54,
    BURST_DELAYS = 56,
    BURST_TURNS = 60,
    BURST_BYTES = 84,
};

const uint8_t* burst_data(void) {
    return effect_row(game_table_burst_data(), 0, BURST_BYTES, "burst_data");
}

// Reads one key track at time t and turns sixteenths into a factor, 16 giving 1.0. A track with no
// keys, or whose 4 bytes a key do not all lie in readable data, gives the neutral 1.0.
float burst_curve(const uint8_t* data, int32_t curve, int32_t count, int32_t t) {
    const uint8_t* keys = effect_table_pointer(data, curve);
    const int32_t n = data[BURST_COUNTS + count];
    if (n <= 0 || !keys || !(gmem_holds(keys, 4 * uint64_t(n)) || game_table_room(keys) >= 4 * uint64_t(n)))
        return 1.0f;
    return float(stage_key_track(reinterpret_cast<const int16_t*>(keys), t, n)) * 0.0625f;
}

void burst_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    const uint8_t* data = burst_data();
    // Substate 3 is the piece's last: it is set once the life has run out, and the call after that
    // frees the object here.
    if (!data || o->number > 1 || o->substate >= 3) {
        obj_free(object);
        return;
    }
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 0;
        // The six pieces of number 0 come in two groups of three with a delay each: pieces 0 to 2
        // read the first delay, 3 to 5 the second. Each also has a turn of its own.
        if (o->number == 0 && o->piece_index < 6) {
            o->second_timer = effect_i16(data + BURST_DELAYS + 2 * (o->piece_index / 3));
            o->effect_turn = uint32_t(effect_i32(data + BURST_TURNS + 4 * o->piece_index));
        }
    }
    // Waits as many calls as the delay says: with 2 the piece stays hidden for two calls and shows
    // on the third. A first run comes straight on to here, and the call that ends the wait goes on
    // to draw, so no call is lost between the steps.
    if (o->substate == 1) {
        o->timer = 0;
        if (--o->second_timer >= 0) return;
        o->active = 1;
        o->substate = 2;
    }
    const int32_t n = o->number;
    // The life is inclusive: 10 shows times 0 to 10.
    if (o->timer > data[BURST_LIVES + n]) {
        o->substate = 3;
        return;
    }
    o->active = 1;
    // x and y have separate curves but share one key count (the second number passed), while
    // brightness has its own. Number 1 reads curves 1, 3 and 5 with counts 1, 1 and 3.
    o->scale[0] = burst_curve(data, n, n, o->timer);
    o->scale[1] = burst_curve(data, n + 2, n, o->timer);
    effect_set_brightness(o, burst_curve(data, n + 4, 2 + n, o->timer));
    ++o->timer;
}

// ---- Spawner helpers.

void contact_point(const void* work, int32_t* x, int32_t* y) {
    // The fighter's stored contact point, with both words read as signed.
    const FighterView* f = fighter_view(work);
    *x = int16_t(f->contact_point_x);
    *y = int16_t(f->contact_point_y);
}

// Turns an offset written for a fighter facing left into a stage place. At x 100 an offset of 30
// gives 130, or 70 when the parent faces right; dy is not mirrored.
void mirrored_point(const void* parent, int32_t dx, int32_t dy, int32_t* x, int32_t* y) {
    *x = work_word(parent, WORK_WHOLE_X) + (work_byte(parent, WORK_FACES_RIGHT) ? -dx : dx);
    *y = work_word(parent, WORK_WHOLE_Y) + dy;
}

// Each pair in the set is {style, row} for effect_spark_piece, and the first n of them are made at
// one common place.
void sparks_at(Fighter* parent, int32_t dx, int32_t dy, const int32_t (*set)[2], int n) {
    int32_t x, y;
    mirrored_point(parent, dx, dy, &x, &y);
    for (int i = 0; i < n; ++i)
        effect_spark_piece(parent, x, y, set[i][0], set[i][1]);
}

void deflect_pieces(Fighter* parent, int32_t x, int32_t y) {
    static const uint16_t PICTURES[3] = {138, 213, 213};
    // The sound is asked for once and before the pieces, so it does not depend on an object being
    // free.
    gsnd_common71(parent);
    for (int32_t i = 0; i < 3; ++i) {
        ObjectView* o = effect_new(parent, DEFLECT_KIND, EFFECT_LIST);
        if (!o) return;
        o->number = uint8_t(i);
        // Two curves a piece, scale then brightness: the pieces start at curves 0, 2 and 4.
        o->curve_first = uint8_t(2 * i);
        effect_set_picture(o, PICTURES[i]);
        o->second_timer = 11;
        flash_defaults(o, parent);
        // Set after flash_defaults, which puts the turn at 0. The last two pieces share a picture
        // and differ by this turn and their curves.
        if (i == 2) o->effect_turn = 0x2000;
        // 0x450 is DRAW_TINT, DRAW_BLEND and DRAW_SCALE together.
        o->draw_flags = 0x450;
        effect_set_white(o);
        effect_place(o, x, y);
    }
}

} // namespace

// ---- Impact stars.

void effect_impact(Fighter* parent, int32_t dx, int32_t dy, int32_t style) {
    // A negative style is turned away before the cast, where it would become a huge row number.
    // Styles above 3 make nothing even if the table has a row for them.
    const uint8_t* row =
        style >= 0 ? effect_row(game_table_hit_sparks(), uint32_t(style), HIT_SPARK_ROW, "hit_sparks")
                   : nullptr;
    if (!row || style > 3) return;
    ObjectView* o = effect_new(parent, IMPACT_KIND, EFFECT_LIST);
    if (!o) return;
    o->number = uint8_t(style);
    o->timer = 0;
    // impact_routine reads these three as frames a picture, number of pictures and first picture,
    // so they must be set before its first run.
    o->second_timer = row[5];
    o->curve_first = row[4];
    o->kind = row[0];
    effect_set_picture(o, row[0]);
    o->draw_group = row[2];
    // The wall star takes its x from the screen and keeps only dy of the offset. The others are
    // placed from the parent and mirrored by its facing.
    if (style == 3) {
        o->faces_right = work_byte(parent, WORK_FACES_RIGHT);
        effect_place(o, screen_edge_x(o->faces_right), work_word(parent, WORK_WHOLE_Y) + dy);
    } else {
        o->faces_right = 0;
        effect_place_mirrored(o, parent, dx, dy);
    }
    o->scale[0] = effect_f32(row + 12);
    o->scale[1] = effect_f32(row + 16);
    o->scale[2] = 1.0f;
    o->effect_turn = uint32_t(effect_i32(row + 8));
    o->blend_source = BLEND_SOURCE_ALPHA;
    o->blend_destination = row[3];
    // The blend flag is left off when the row asks for the inverse-alpha destination.
    if (row[3] != BLEND_INVERSE_ALPHA) o->draw_flags |= DRAW_BLEND;
    o->draw_order = 0;
}

void effect_impact_small(Fighter* parent, int32_t dx, int32_t dy) {
    effect_impact(parent, dx, dy, 2);
}
void effect_impact_large(Fighter* parent, int32_t dx, int32_t dy) {
    effect_impact(parent, dx, dy, 0);
}
void effect_impact_pair(Fighter* parent, int32_t dx, int32_t dy) {
    // effect_new puts a new object on the front of its list, so the order of these two calls
    // decides how the two stars stand in it.
    effect_impact(parent, dx, dy, 1);
    effect_impact(parent, dx, dy, 0);
}
void effect_impact_wall(Fighter* parent, int32_t dx, int32_t dy) {
    effect_impact(parent, dx, dy, 3);
}

// ---- Spark pieces and sprays.

void effect_spark_piece(Fighter* owner, int32_t x, int32_t y, int32_t style, int32_t row) {
    // The row is checked twice: against the 17 rows the styles are written for, and by effect_row
    // against the table's size.
    const uint8_t* r = row >= 0 && row < int32_t(SPARK_ROWS)
                           ? effect_row(game_table_spark_pieces(), uint32_t(row), SPARK_ROW, "spark_pieces")
                           : nullptr;
    if (!r || style < 0 || style > 3) {
        static int logged;
        log_once(&logged, "a spark piece of no row or style; none made");
        return;
    }
    ObjectView* o = effect_new(owner, SPARK_KIND, EFFECT_LIST);
    if (!o) return;
    // The row is kept as the number because styles 2 and 3 choose their curves from it: style 2
    // runs only with rows 6 and 7, style 3 only from row 8 up. A call with another pairing makes a
    // piece that frees itself on its first run.
    o->number = uint8_t(row);
    o->kind = uint8_t(style);
    effect_set_picture(o, uint16_t(effect_i16(r)));
    o->draw_group = r[2];
    o->draw_order = int8_t(r[3]);
    effect_place(o, x, y);
    o->scale[0] = effect_f32(r + 4);
    o->scale[1] = effect_f32(r + 8);
    o->scale[2] = 1.0f;
    o->effect_turn = 0;
    o->draw_flags = 0x440;
    // Starts at full brightness; styles 2 and 3 differ in that only style 2 then changes it by a
    // curve.
    effect_set_white(o);
    o->blend_source = BLEND_SOURCE_ALPHA;
    o->blend_destination = BLEND_ONE;
}

void effect_hit_sparks_light(Fighter* parent, int32_t dx, int32_t dy) {
    static const int32_t SET[3][2] = {{0, 0}, {1, 3}, {2, 6}};
    // The third piece, style 2 with row 6, is added only on a counter hit.
    sparks_at(parent, dx, dy, SET, fighter_view(parent)->counter_hit ? 3 : 2);
}
void effect_hit_sparks_medium(Fighter* parent, int32_t dx, int32_t dy) {
    static const int32_t SET[3][2] = {{0, 1}, {1, 4}, {2, 7}};
    sparks_at(parent, dx, dy, SET, 3);
}
void effect_hit_sparks_medium_counter(Fighter* parent, int32_t dx, int32_t dy) {
    static const int32_t SET[4][2] = {{0, 1}, {1, 4}, {2, 7}, {2, 6}};
    sparks_at(parent, dx, dy, SET, 4);
}
void effect_hit_sparks_heavy(Fighter* parent, int32_t dx, int32_t dy) {
    static const int32_t SET[3][2] = {{0, 2}, {1, 5}, {2, 7}};
    sparks_at(parent, dx, dy, SET, 3);
}

void effect_hit_sparks(Fighter* struck) {
    static int logged;
    const uint8_t* h = hit_row(struck);
    if (!h) {
        log_once(&logged, "a hit's sparks without its hit data; none made");
        return;
    }
    const int32_t strength = h[HIT_STRENGTH], effect = h[HIT_EFFECT];
    const Fighter* a = opponent_of(struck);
    // True for an opponent of character 8 whose armed field is 0. Such an opponent gets the
    // ordinary sparks even for the four effect numbers that otherwise give the style 3 pieces.
    const int plain_fighter = a && view(a)->character == SLASHING_FIGHTER && view(a)->armed == 0;
    const int counter = fighter_view(struck)->counter_hit != 0;
    int32_t x, y;
    contact_point(struck, &x, &y);
    if (plain_fighter || (effect != 6 && effect != 7 && effect != 8 && effect != 21)) {
        // Ordinary sparks: the strength picks the row, so strength 1 gives rows 1 and 4, plus row
        // 7 because it is above 0. A counter hit adds row 6.
        effect_spark_piece(struck, x, y, 0, strength);
        effect_spark_piece(struck, x, y, 1, strength + 3);
        if (strength > 0) effect_spark_piece(struck, x, y, 2, 7);
        if (counter) effect_spark_piece(struck, x, y, 2, 6);
    } else if (counter) {
        effect_spark_piece(struck, x, y, 2, 6);
        for (int32_t row = 14; row <= 16; ++row)
            effect_spark_piece(struck, x, y, 3, row);
    } else if (strength == 0) {
        for (int32_t row = 8; row <= 10; ++row)
            effect_spark_piece(struck, x, y, 3, row);
    } else {
        effect_spark_piece(struck, x, y, 2, 7);
        // Strength 2 takes rows 14 to 16, and 1 or 3 rows 11 to 13. Any other strength gives -1,
        // which the loop's test turns into no pieces at all.
        const int32_t first = strength == 2 ? 14 : (strength == 1 || strength == 3) ? 11 : -1;
        for (int32_t row = first; first >= 0 && row < first + 3; ++row)
            effect_spark_piece(struck, x, y, 3, row);
    }
    // Every hit with readable hit data ends in a spray, whichever sparks were chosen above.
    effect_spray(struck, x, y);
}

// The place is measured from the opponent and mirrored by the opponent's facing, but the pieces
// belong to work, and the spray takes its strength from work's own hit data. Without an opponent
// nothing is made.
void effect_spray_at_opponent(Fighter* work, int32_t dx, int32_t dy) {
    const Fighter* a = opponent_of(work);
    if (!a) return;
    int32_t x, y;
    mirrored_point(a, dx, dy, &x, &y);
    for (int32_t row = 8; row <= 10; ++row)
        effect_spark_piece(work, x, y, 3, row);
    effect_spray(work, x, y);
}

void effect_spray(Fighter* struck, int32_t x, int32_t y) {
    static int logged;
    const uint8_t* h = hit_row(struck);
    // Missing hit data gives -1, which finds no row and ends at the log line below. Strength 3
    // shares the row and picture of strength 1.
    int32_t s = h ? h[HIT_STRENGTH] : -1;
    if (s == 3) s = 1;
    const uint8_t* counts =
        s >= 0 ? effect_row(game_table_spray_counts(), uint32_t(s), 6, "spray_counts") : nullptr;
    // Tested before the pictures are read, so s is 0, 1 or 2 when it indexes them.
    if (!counts || s > 2) {
        log_once(&logged, "a spray of no strength; none made");
        return;
    }
    const uint8_t picture = game_table_spray_pictures()[s];
    const int32_t combo = fighter_view(struck)->combo_hits;
    // One pass for each motion row: i picks the count, the scale and, through the number, how
    // spray_routine moves the piece.
    for (int32_t i = 0; i < 3; ++i) {
        int32_t n = uint16_t(effect_i16(counts + 2 * i));
        // From the third hit of a combo on, the spray thins out: a count of 8 gives 5 pieces at 3
        // hits, and it never drops below 1. This also limits how many objects a long combo takes.
        if (combo > 2) {
            n -= combo;
            if (n < 1) n = 1;
        }
        const float scale = effect_f32(game_table_spray_scales() + 4 * i);
        for (int32_t k = 0; k < n; ++k) {
            ObjectView* o = effect_new(struck, SPRAY_KIND, EFFECT_LIST);
            // With no object free the whole spray stops, since the remaining pieces would need one
            // too.
            if (!o) return;
            o->number = uint8_t(i);
            o->piece_index = uint8_t(k);
            effect_set_picture(o, picture);
            effect_place(o, x, y);
            // The starting point stays here while whole_x moves; spray_routine measures the
            // piece's height from it.
            o->effect_x = x;
            o->effect_y = y;
            o->draw_group = 5;
            o->scale[0] = o->scale[1] = scale;
            o->scale[2] = 1.0f;
            memset(o->view_reach, 16, sizeof o->view_reach);
            o->draw_flags = 0x440;
            effect_set_white(o);
            o->blend_source = BLEND_SOURCE_ALPHA;
            o->blend_destination = BLEND_ONE;
        }
    }
}

// ---- Guard pieces and the flashes.

void effect_guard_piece(Fighter* parent, int32_t x, int32_t y, int32_t number, int32_t piece_index) {
    // The range keeps the number inside the six pieces whose pictures are read below and whose
    // curves and lengths guard_routine reads.
    if (number < 0 || number > 5) return;
    ObjectView* o = effect_new(parent, GUARD_KIND, EFFECT_LIST);
    if (!o) return;
    o->number = uint8_t(number);
    o->piece_index = uint8_t(piece_index);
    effect_set_picture(o, game_table_guard_piece_pictures()[number]);
    o->draw_group = 0;
    flash_defaults(o, parent);
    o->draw_flags = 0x440;
    effect_set_white(o);
    effect_place(o, x, y);
}

void effect_guard_pieces(Fighter* parent, int32_t dx, int32_t dy) {
    int32_t x, y;
    mirrored_point(parent, dx, dy, &x, &y);
    effect_guard_piece(parent, x, y, 3, 0);
    effect_guard_piece(parent, x, y, 5, 0);
}

void effect_guard_hit_pieces(Fighter* defender) {
    int32_t x, y;
    contact_point(defender, &x, &y);
    const uint8_t* h = hit_row(defender);
    // Piece 3 comes only with a strength above 0. Without readable hit data the guard still shows
    // piece 5.
    if (h && h[HIT_STRENGTH] > 0) effect_guard_piece(defender, x, y, 3, 0);
    effect_guard_piece(defender, x, y, 5, 0);
}

void effect_guard_crush_pieces(Fighter* defender) {
    int32_t x, y;
    contact_point(defender, &x, &y);
    effect_guard_piece(defender, x, y, 4, 0);
    gsnd_common68_own5(defender);
}

void effect_deflect_at_contact(Fighter* parent) {
    int32_t x, y;
    contact_point(parent, &x, &y);
    deflect_pieces(parent, x, y);
}

void effect_deflect_at(Fighter* parent, int32_t dx, int32_t dy) {
    int32_t x, y;
    mirrored_point(parent, dx, dy, &x, &y);
    deflect_pieces(parent, x, y);
}

void effect_just_defend_flash(Fighter* defender) {
    static const uint8_t PIECES[3][3] = {{0, 123, 1}, {2, 124, 1}, {5, 127, 2}};
    const FighterView* f = fighter_view(defender);
    // 40 to the side the defender faces, at 64 up when standing and 48 when crouching: facing
    // right at x 100 gives 140. The sign is the opposite of mirrored_point's.
    const int32_t x = f->x + (f->faces_right ? 40 : -40), y = f->y + (f->crouching ? 48 : 64);
    for (int32_t i = 0; i < 3; ++i) {
        ObjectView* o = effect_new(defender, JUST_DEFEND_KIND, EFFECT_LIST);
        if (!o) return;
        o->number = uint8_t(i);
        // Each row of PIECES is {first curve, picture, draw group}. The starts 0, 2 and 5 must
        // agree with the number of curves just_defend_routine reads for each piece.
        o->curve_first = PIECES[i][0];
        effect_set_picture(o, PIECES[i][1]);
        o->draw_group = PIECES[i][2];
        flash_defaults(o, defender);
        // The tint flag is not set here; just_defend_routine adds it for the pieces that have a
        // brightness curve.
        o->draw_flags = DRAW_BLEND;
        effect_place(o, x, y);
    }
}

void effect_parry_flash(Fighter* defender) {
    static const uint8_t PIECES[3][3] = {{0, 125, 0}, {2, 126, 1}, {5, 138, 1}};
    const FighterView* f = fighter_view(defender);
    // The places table holds 48 characters for each posture, in the order air, standing,
    // crouching; a fighter in the air counts as airborne even if crouching is set. Character 5
    // crouching reads row 2 * 48 + 5 = 101.
    const uint32_t posture = f->airborne ? 0 : f->crouching ? 2 : 1;
    const uint8_t* row =
        effect_row(game_table_parry_places(), posture * 48 + f->character, 4, "parry_places");
    // A character of 48 or more would land in the next posture's rows, so its row is dropped and
    // the flash is placed with no offset.
    if (f->character >= 48) row = nullptr;
    const int32_t dx = row ? effect_i16(row) : 0, dy = row ? effect_i16(row + 2) : 0;
    for (int32_t i = 0; i < 3; ++i) {
        ObjectView* o = effect_new(defender, PARRY_KIND, EFFECT_LIST);
        if (!o) return;
        o->number = uint8_t(i);
        o->curve_first = PIECES[i][0];
        effect_set_picture(o, PIECES[i][1]);
        o->draw_group = PIECES[i][2];
        flash_defaults(o, defender);
        o->draw_flags = 0x450;
        effect_set_white(o);
        effect_place_mirrored(o, defender, dx, dy);
    }
}

void effect_escape_flash(Fighter* parent, int32_t dx, int32_t dy) {
    static const struct {
        uint16_t picture;
        uint8_t curve, group;
        uint32_t flags;
    } PIECES[2] = {{136, 0, 0, 0x50}, {135, 2, 1, 0x450}};
    for (int32_t i = 0; i < 2; ++i) {
        ObjectView* o = effect_new(parent, ESCAPE_KIND, EFFECT_LIST);
        // A piece that finds no free object is passed over and the other is still tried.
        if (!o) continue;
        o->number = uint8_t(i);
        o->curve_first = PIECES[i].curve;
        effect_set_picture(o, PIECES[i].picture);
        o->draw_group = PIECES[i].group;
        flash_defaults(o, parent);
        // Written after flash_defaults, which sets 1. escape_routine then sets the first two from
        // its curves on each call, so the 2.0 lasts only in the third.
        o->scale[0] = o->scale[1] = o->scale[2] = 2.0f;
        o->draw_flags = PIECES[i].flags;
        if (i == 1) {
            o->colour[0] = o->colour[1] = o->colour[2] = 1.0f;
            o->colour[3] = 0.0f; // blue 0: a yellow tint
        }
        effect_place_mirrored(o, parent, dx, dy);
    }
}

void effect_max_mode_flash(Fighter* parent, int32_t dx, int32_t dy) {
    for (int32_t i = 0; i < 3; ++i) {
        // A row is three bytes: picture, first curve and draw group.
        const uint8_t* row = effect_row(game_table_max_mode_pieces(), uint32_t(i), 3, "max_mode_pieces");
        if (!row) return;
        ObjectView* o = effect_new(parent, MAX_MODE_KIND, EFFECT_LIST);
        if (!o) return;
        o->number = uint8_t(i);
        effect_set_picture(o, row[0]);
        o->curve_first = row[1];
        o->draw_group = row[2];
        o->second_timer = 11;
        flash_defaults(o, parent);
        o->draw_flags = DRAW_BLEND;
        if (i == 2) {
            // Only piece 2 has an alpha curve in max_mode_routine, so only it needs the flag and a
            // starting alpha.
            o->draw_flags |= DRAW_ALPHA;
            o->colour[0] = 1.0f;
        }
        effect_place_mirrored(o, parent, dx, dy);
    }
}

void effect_burst(Fighter* parent, int32_t dx, int32_t dy) {
    const uint8_t* data = burst_data();
    const int32_t x = work_word(parent, WORK_WHOLE_X) + dx;
    const uint32_t turn = fighter_view(parent)->effect_turn;
    // dx is added without regard to facing, while dy is turned upside down when bit 0x8000 of the
    // parent's own turn is set.
    const int32_t y = work_word(parent, WORK_WHOLE_Y) + ((turn & 0x8000u) ? -dy : dy);
    for (int32_t i = 0; i < 7; ++i) {
        ObjectView* o = effect_new(parent, BURST_KIND, EFFECT_LIST);
        if (!o) continue;
        // Seven objects: i 0 to 5 become number 0 with pieces 0 to 5, which burst_routine delays
        // and turns one by one, and i 6 becomes the single piece of number 1.
        const int32_t number = i < 6 ? 0 : 1;
        o->number = uint8_t(number);
        o->piece_index = uint8_t(i < 6 ? i : 0);
        // Without its data the burst is still made, with picture 0, and burst_routine frees each
        // piece on its first run.
        effect_set_picture(o, data ? data[BURST_PICTURES + number] : 0);
        o->draw_flags = 0x440;
        o->draw_group = 0;
        flash_defaults(o, parent);
        effect_set_white(o);
        effect_place(o, x, y);
    }
}

// Must run before any of these effects is made, since an object's kind finds its routine through
// this table.
void effect_install_contact_kinds(void) {
    ObjectKindTable[IMPACT_KIND] = impact_routine;
    ObjectKindTable[SPARK_KIND] = spark_routine;
    ObjectKindTable[SPRAY_KIND] = spray_routine;
    ObjectKindTable[GUARD_KIND] = guard_routine;
    ObjectKindTable[JUST_DEFEND_KIND] = just_defend_routine;
    ObjectKindTable[PARRY_KIND] = parry_routine;
    ObjectKindTable[DEFLECT_KIND] = deflect_routine;
    ObjectKindTable[BURST_KIND] = burst_routine;
    ObjectKindTable[ESCAPE_KIND] = escape_routine;
    ObjectKindTable[MAX_MODE_KIND] = max_mode_routine;
}
