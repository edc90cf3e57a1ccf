// The stage parts: their creation from the stage tables, object kind 7 (which hands each part to
// its stage's routine), the stage clock the battle step advances, and the helpers every stage
// uses (pictures, timed frame steps, the parent's turn, tint fades, the sound pan cell).
#include "game/effects/effect_common.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include <math.h>
#include <string.h>

// Builds the current stage's background parts from table rows and runs them. stage_spawn_effects
// turns the rows into objects and zeroes the shared stage clock; stage_task then shows a part and
// calls its stage's routine, while stage_clock_step separately advances the counters that routines
// read through stage_clock and stage_flashing. The other helpers mostly work on the object passed
// in, whose timer, count, value and change fields carry state between calls. Reads of the stage
// data are bounds-checked and fall back to zero or null.
int32_t stage_objects_running;

namespace {

// Bytes of a stage row table: a part row {picture, place index, turn index, type, byte 54,
// byte 56, i16 timer}, a place or turn row of three floats.
enum : uint32_t {
    PART_ROW = 8,
    FLOAT_ROW = 12,
    POINTER = 8,
};

void log_once(const char* what) {
    // One line per fault: the texts are this file's own, so a small list is enough.
    static const char* seen[32];
    static int count;
    for (int i = 0; i < count; ++i)
        if (seen[i] == what) return;
    if (count < 32) seen[count++] = what;
    log_line("stage: %s", what);
}

// Row r of stage s of a table of 11 host pointers: null (logged once) when the stage's pointer
// is not set or the row is not readable game data.
const uint8_t* stage_row(const uint8_t* table, int32_t s, uint32_t r, uint32_t row_size, const char* what) {
    // The whole entry must lie in the table before it is read: stage 9's is bytes 72 to 79, so the
    // table needs at least 80.
    if (!table || game_table_size(table) < uint64_t(s + 1) * POINTER) {
        log_once(what);
        return nullptr;
    }
    const uint8_t* rows;
    memcpy(&rows, table + POINTER * uint32_t(s), sizeof rows);
    const uint8_t* row = rows ? rows + uint64_t(r) * row_size : nullptr;
    if (!row || !gmem_holds_data(row, row_size)) {
        log_once(what);
        return nullptr;
    }
    return row;
}

void read_floats(const uint8_t* p, float* out, int n) {
    memcpy(out, p, sizeof(float) * size_t(n));
}

// Clears the clock's events, its byte 3, counters and distance (the clock step stays).
void clear_clock(StageClock* c) {
    const uint8_t step = c->step;
    memset(c, 0, sizeof *c);
    c->step = step;
}

// Stage 7's lights in rounds 0 and 1: the counter runs down from 0 and the light steps follow.
void stage_7_lights(StageClock* c) {
    // Compared as limits, not marks, so that a counter a loaded state carries past a mark
    // still takes its step.
    if (c->event_a >= 3) return;
    --c->counter;
    if (c->counter <= -1800) {
        c->event_a = 3;
    } else if (c->counter <= -800) {
        if (c->event_a < 2) c->event_a = 2;
    } else if (c->counter <= -600 && c->event_a < 1) {
        c->event_a = 1;
        // This extra count brings the later steps one call forward: step 2 comes on the 799th call
        // and step 3, which stops the counter, on the 1799th.
        --c->counter;
    }
}

// Stage 7's show in the final rounds.
void stage_7_show(StageClock* c) {
    // event_b is the phase: one call of setting up, waits of 49 and 39 calls, then 48 calls in
    // which second climbs from 0 to 12, sounding at 4, 8 and 12. stage_frame_step subtracts second
    // from its wait, so parts using it speed up meanwhile.
    switch (c->event_b) {
    case 0:
        c->event_a = 3;
        c->event_b = 1;
        c->counter = 1;
        return;
    case 1:
        if (++c->counter >= 50) {
            c->event_b = 2;
            ++c->counter;
        }
        return;
    case 2:
        if (++c->counter >= 90) {
            c->event_b = 3;
            c->counter = 0;
            c->second = 0;
        }
        return;
    case 3:
        if (++c->counter % 4 != 0) return;
        ++c->second;
        if (c->second >= 12) c->event_b = 4;
        if (c->second % 4 == 0) gsnd_stage_sound(10);
        return;
    default:
        return;
    }
}

// Stages 8 and 9: a flash of 16 frames every 360 (stage 9's with its thunder).
void stage_flash_clock(StageClock* c, int thunder) {
    // Counting down before a new flash is set keeps its full 16, so stage_flashing holds for 16
    // calls.
    if (c->event_a > 0) --c->event_a;
    if (++c->counter < 360) return;
    c->counter = 0;
    c->event_a = 16;
    if (!thunder) return;
    gsnd_stage_sound(10 + (matchobj_random_side() & 1));
    gsnd_stage_sound_level(10, stage_level_of(stage_screen_view()->scroll + 192));
}

// A fade's length as its frame count (Object.count, a byte) can hold it.
int32_t fade_frames(int32_t frames) {
    return frames < 1 ? 1 : frames > 255 ? 255 : frames;
}

float clock_distance_wrapped(float d, float whole) {
    // One subtraction is enough because the callers add far less than whole: at most 255 against
    // 21600, or about 0.13 against 360.
    return d >= whole ? d - whole : d;
}

} // namespace

// ---------------------------------------------------------------- shared helpers

StageClock* stage_clock(void) {
    return reinterpret_cast<StageClock*>(view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->effects);
}

StageScreenView* stage_screen_view(void) {
    return view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
}

int32_t stage_current(void) {
    return gmem_stage_number()[0];
}

const uint8_t* stage_data_bytes(int32_t byte, int32_t n) {
    const uint8_t* data = game_table_stage_data();
    // The sum is made in 64 bits so that a large offset cannot wrap round and pass the test.
    if (byte < 0 || n < 0 || uint64_t(byte) + uint64_t(n) > game_table_size(data)) {
        log_once("stage_data is read past its end; 0 taken");
        return nullptr;
    }
    return data + byte;
}

uint8_t stage_data_u8(int32_t i) {
    const uint8_t* p = stage_data_bytes(i, 1);
    return p ? *p : 0;
}

int16_t stage_data_i16(int32_t i) {
    const uint8_t* p = i < 0 ? nullptr : stage_data_bytes(2 * i, 2);
    return p ? effect_i16(p) : 0;
}

int32_t stage_data_i32(int32_t i) {
    const uint8_t* p = i < 0 ? nullptr : stage_data_bytes(4 * i, 4);
    return p ? effect_i32(p) : 0;
}

float stage_data_f32(int32_t i) {
    const uint8_t* p = i < 0 ? nullptr : stage_data_bytes(4 * i, 4);
    return p ? effect_f32(p) : 0.0f;
}

const float* stage_data_floats(int32_t first, int32_t n) {
    if (first < 0 || n <= 0) return nullptr;
    return reinterpret_cast<const float*>(stage_data_bytes(4 * first, 4 * n));
}

void stage_data_row(int32_t byte, float out[3]) {
    const uint8_t* p = stage_data_bytes(byte, FLOAT_ROW);
    if (p)
        read_floats(p, out, 3);
    else
        out[0] = out[1] = out[2] = 0.0f;
}

// Each key lasts "every" frames and the last blends back into the first: n = 4 and every = 4 make
// a loop of 16 frames.
float stage_data_keys(int32_t first, int32_t n, int32_t every, int32_t t) {
    const float* keys = stage_data_floats(first, n);
    return keys ? stage_keys_loop(keys, n * every, t, n) : 0.0f;
}

// Returns the frame before advancing it: at 359 in a loop of 360 it returns 359 and stores 0. A
// timer of -1 is read as 359, and a loop of 0 or less leaves the timer alone.
int32_t stage_timer_loop(ObjectView* o, int32_t loop) {
    if (loop <= 0) return 0;
    int32_t t = o->timer % loop;
    if (t < 0) t += loop;
    o->timer = int16_t((t + 1) % loop);
    return t;
}

const uint8_t* stage_picture_model(uint32_t n) {
    const uint8_t* file;
    memcpy(&file, gmem_effect_file_refs(), sizeof file);
    if (!file || !gmem_holds_data(file, 4)) return nullptr;
    GameRef table;
    memcpy(&table, file, 4);
    return effect_model_of(table ? deref(table) : nullptr, n);
}

ObjectView* stage_new_part(Object* parent, uint8_t type, uint32_t picture) {
    Object* part = obj_alloc(nullptr, int(STAGE_PART_LIST), LINK_END);
    if (!part) return nullptr;
    ObjectView* o = view(part);
    o->routine = STAGE_PART_KIND;
    o->number = type;
    o->first_picture = uint8_t(picture);
    stage_set_picture(part, picture);
    o->parent = reinterpret_cast<uint8_t*>(parent);
    // The new part takes its parent's row number, so stage_part_place_index looks up the parent's
    // table row for it.
    if (parent) o->item = view(parent)->item;
    return o;
}

// The parent must not be null here, though stage_new_part accepts that. stage_draw_model stores
// drawn_matrix before applying the scale, so the matrix taken here carries the parent's place and
// turn but not its size.
ObjectView* stage_new_child(Object* parent, uint8_t type, uint32_t picture, const float place[3]) {
    ObjectView* o = stage_new_part(parent, type, picture);
    if (!o) return nullptr;
    o->draw_flags = uint32_t(STAGE_DRAW_RELATIVE) | DRAW_PLACE;
    o->parent_matrix = view(parent)->drawn_matrix;
    o->x = o->speed[0] = place[0];
    o->y = o->speed[1] = place[1];
    o->z = o->speed[2] = place[2];
    return o;
}

FighterView* stage_fighter(int32_t side) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(side & 1)));
}

float stage_sin(float angle) {
    // Whole turns are removed first, since converting a negative double to unsigned is undefined:
    // an angle of -16384 becomes 49152.
    const double whole = floor(double(angle) / 65536.0) * 65536.0;
    return gmath_sin(BinaryAngle(uint32_t(double(angle) - whole)));
}

// Takes two calls: the first hides the part, the second frees it and returns 1, after which the
// caller must not touch the object. stage_task sets active before it calls a routine, so the
// hiding must happen inside the routine.
int stage_hide_then_free(Object* part) {
    ObjectView* o = view(part);
    if (o->substate == STAGE_FREE_NEXT) {
        obj_free(part);
        return 1;
    }
    o->active = 0;
    o->substate = STAGE_FREE_NEXT;
    return 0;
}

int32_t stage_round(void) {
    return view(game_state())->round;
}

int stage_new_round(ObjectView* o) {
    // Adding one makes round 0 count as 1, so a value of 0 means no round seen yet.
    // stage_set_model writes the same field, so a part should not rely on both.
    const int32_t watched = stage_round() + 1;
    if (o->value == watched) return 0;
    o->value = watched;
    return 1;
}

int stage_flashing(void) {
    // Tells of a flash on stages 8 and 9 only; stages 5 and 7 keep other steps in event_a.
    return stage_clock()->event_a > 0;
}

void stage_tint(ObjectView* o, float v) {
    o->draw_flags |= DRAW_TINT;
    o->colour[1] = o->colour[2] = o->colour[3] = v;
}

void stage_untint(ObjectView* o) {
    o->draw_flags &= ~uint32_t(DRAW_TINT);
    o->colour[1] = o->colour[2] = o->colour[3] = 1.0f;
}

uint8_t stage_part_place_index(const ObjectView* o) {
    const uint8_t* row = stage_row(game_table_stage_effect_tables(), stage_current(), o->item, PART_ROW,
                                   "a stage part's own row is not readable; place 0 taken");
    return row ? row[1] : 0;
}

int32_t stage_track_value(const uint8_t* table, int32_t i, int32_t n, int32_t t) {
    if (!table || i < 0 || n <= 0 || game_table_size(table) < uint64_t(i + 1) * POINTER) {
        log_once("a stage's key track is past its table; 0 taken");
        return 0;
    }
    const int16_t* keys;
    memcpy(&keys, table + POINTER * uint32_t(i), sizeof keys);
    if (!keys || !gmem_holds_data(keys, 4 * uint64_t(n))) {
        log_once("a stage's key track is not readable; 0 taken");
        return 0;
    }
    return stage_key_track(keys, t, n);
}

ObjectView* stage_linked_part(uint8_t type) {
    Object* part;
    memcpy(&part, gmem_object_link(), sizeof part);
    // The link is one shared cell that any stage_link_part call overwrites, so the object found
    // there must still prove to be a stage part of the wanted type.
    if (!stage_work_readable(part)) return nullptr;
    ObjectView* o = view(part);
    return o->routine == STAGE_PART_KIND && o->number == type ? o : nullptr;
}

void stage_link_part(Object* part) {
    memcpy(gmem_object_link(), &part, sizeof part);
}

ObjectView* stage_parent(const ObjectView* o) {
    return stage_work_readable(o->parent) ? view(reinterpret_cast<Object*>(o->parent)) : nullptr;
}

int stage_work_readable(const void* work) {
    return work && gmem_holds(work, sizeof(Object));
}

void stage_no_type(int32_t stage, uint32_t type) {
    static uint16_t logged; // one bit a stage
    if (stage < 0 || stage >= int32_t(STAGES) || (logged >> stage & 1)) return;
    logged = uint16_t(logged | 1u << stage);
    log_line("stage: stage %d has no part of type %u; it runs nothing", int(stage), unsigned(type));
}

int stage_level_of(int32_t v) {
    // Rounds down on both sides of zero: 0 is in cell 0 (level 64) and -1 in cell -1 (level 56).
    // Cell 8 gives 128, which turns negative as int8_t and so becomes 127.
    const int32_t cells = v >= 0 ? v / 48 : -((-v + 47) / 48);
    const int8_t level = int8_t(cells * 8 + 64);
    return level < 0 ? 127 : level;
}

// ---------------------------------------------------------------- the stage parts' interfaces

void stage_set_picture(Object* part, uint32_t n) {
    ObjectView* o = view(part);
    o->picture = uint16_t(n);
    o->model = stage_picture_model(n);
}

void stage_set_model(Object* part, uint32_t n) {
    stage_set_picture(part, n);
    view(part)->value = int32_t(n);
}

void stage_spawn_effects(void) {
    const int32_t s = stage_current();
    if (s >= int32_t(STAGES)) {
        log_once("a stage number outside 0-10 has no parts");
        return;
    }
    SidePool* pool = reinterpret_cast<SidePool*>(gmem_match_entry_word());
    if (obj_side_pool_active()) obj_free_list(int(STAGE_PART_LIST));
    pool->in_use = 1;
    // The count byte is read as signed, so 0x80 and above make no parts.
    const int8_t count = int8_t(game_table_stage_effect_counts()[s]);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* row = stage_row(game_table_stage_effect_tables(), s, uint32_t(i), PART_ROW,
                                       "a stage's part rows are not readable; the rest not made");
        if (!row) break;
        const uint8_t place = row[1], turn = row[2];
        const uint8_t* place_row = stage_row(game_table_stage_effect_places(), s, place, FLOAT_ROW,
                                             "a stage part's place row is not readable; the rest not made");
        const uint8_t* turn_row = stage_row(game_table_stage_effect_turns(), s, turn, FLOAT_ROW,
                                            "a stage part's turn row is not readable; the rest not made");
        // The three rows are checked before the object is made, so a bad row leaves no half-filled
        // part on the list; parts already made stay.
        if (!place_row || !turn_row) break;
        Object* part = obj_alloc(nullptr, int(STAGE_PART_LIST), LINK_END);
        if (!part) break;
        ObjectView* o = view(part);
        o->routine = STAGE_PART_KIND;
        o->first_picture = row[0];
        stage_set_picture(part, row[0]);
        o->number = row[3];
        o->item = uint8_t(i);
        o->key = row[4];
        o->draw_group = row[5];
        o->timer = effect_i16(row + 6);
        float place_values[3], turn_values[3];
        read_floats(place_row, place_values, 3);
        read_floats(turn_row, turn_values, 3);
        o->x = place_values[0];
        o->y = place_values[1];
        o->z = place_values[2];
        // speed and change keep the home place and turn while routines move the working values, as
        // stage 9's bob does around speed[1]. stage_tint_up overwrites change, so the stored turn
        // is lost there.
        memcpy(o->speed, place_values, sizeof place_values);
        memcpy(o->change, turn_values, sizeof turn_values);
        memcpy(o->rotation, turn_values, sizeof turn_values);
        // Index 0 means no placing: the coordinates are still stored, but without the flag
        // stage_draw_model does not apply them.
        if (place) o->draw_flags |= DRAW_PLACE;
        if (turn) o->draw_flags |= STAGE_DRAW_TURNS;
    }
    // This also puts step back to 0, so stage_clock_step goes through its two starting calls
    // again.
    memset(stage_clock(), 0, sizeof(StageClock));
}

void stage_task(Object* part, uint32_t) {
    typedef void (*StageRoutine)(Object*);
    static const StageRoutine routines[] = {stage_back_0, stage_back_1, stage_back_2, stage_back_3,
                                            stage_back_4, stage_back_5, stage_back_6, stage_back_7,
                                            stage_back_8, stage_back_9};
    // The part types each stage's routine runs (bit t for type t); another type runs nothing.
    static const uint32_t types[STAGES] = {0x7FFF, 0x3F,   0xFFF, 0x7F, 0x3FF, 0x77FFF,
                                           0x3FF,  0xDFFF, 0x1FF, 0x3F, 0x1};
    const int32_t s = stage_current();
    if (s >= int32_t(STAGES)) {
        log_once("a stage number outside 0-10 runs no part");
        return;
    }
    const uint32_t type = view(part)->number;
    // The test against 32 comes first because shifting a 32-bit word that far is undefined. In the
    // masks, stage 5's 0x77FFF leaves out type 15.
    if (type >= 32 || !(types[s] >> type & 1)) {
        stage_no_type(s, type);
        return;
    }
    // Every part is shown unless its behaviour hides it; type 0 parts are static everywhere
    // (stage 4's are drawn with the model drawer's second variant, which its routine sets).
    view(part)->active = 1;
    // stage_back_9, for one, has no case for type 0 and would log it as a missing type if called.
    if ((type != 0 || s == 4) && s < int32_t(sizeof routines / sizeof routines[0])) routines[s](part);
}

void stage_clock_step(void) {
    StageClock* c = stage_clock();
    if (c->step == 0) {
        clear_clock(c);
        c->step = 1;
        return;
    }
    if (c->step == 1) {
        c->step = 2;
        return;
    }
    if (c->step != 2) return;
    switch (stage_current()) {
    case 1:
        c->distance = clock_distance_wrapped(c->distance + 0.1318359375f, 360.0f);
        return;
    case 3:
        // Every 90 calls the next of 32 speeds is taken, a cycle of 2880 calls. The speed is added
        // to distance and also shortens the wait in stage_frame_step.
        if (++c->long_counter >= 90) {
            c->long_counter = 0;
            c->counter = int16_t(c->counter + 1 >= 32 || c->counter < 0 ? 0 : c->counter + 1);
        }
        c->second = stage_data_u8(176 + (c->counter & 31));
        c->distance = clock_distance_wrapped(c->distance + float(c->second), 21600.0f);
        return;
    case 5:
        // The first call only loads the counter; it passes below 0 on the 1201st call after that,
        // and event_a = 2 then keeps the shake from repeating.
        if (c->event_a == 0) {
            c->counter = 1200;
            c->event_a = 1;
        } else if (c->event_a == 1 && --c->counter < 0) {
            c->event_a = 2;
            stage_shake_scenery(4);
        }
        return;
    case 7:
        if (view(game_state())->round < 2)
            stage_7_lights(c);
        else
            stage_7_show(c);
        return;
    case 8:
        stage_flash_clock(c, 0);
        return;
    case 9:
        stage_flash_clock(c, 1);
        return;
    default:
        return; // stages 0, 2, 4, 6 and 10 have no clock
    }
}

int stage_frame_step(Object* part, int32_t n) {
    ObjectView* o = view(part);
    ++o->timer;
    // With second at 0 the picture steps on every 14th call, and with second at 12 on every other
    // call.
    if (o->timer < 14 - stage_clock()->second) return 0;
    o->timer = 0;
    o->second_timer = int16_t(o->second_timer + 1 >= n || o->second_timer < 0 ? 0 : o->second_timer + 1);
    return 1;
}

void stage_follow_parent_turn(Object* part, const float* values) {
    ObjectView* o = view(part);
    if (!stage_work_readable(o->parent)) return;
    // Copying the parent's timer keeps both in phase. With 160 frames over 32 keys, timer 12 is
    // two fifths of the way from key 2 to key 3.
    o->timer = view(reinterpret_cast<Object*>(o->parent))->timer;
    o->draw_flags = 0x1003;
    const float turn = values ? stage_keys_loop(values, 160, o->timer, 32) : 0.0f;
    o->rotation[0] = o->key ? -turn : turn;
}

int stage_tint_down(Object* part, int32_t frames, int32_t a, int32_t b) {
    ObjectView* o = view(part);
    if (a < b) return 0;
    frames = fade_frames(frames);
    if (o->count >= frames) return 1;
    // change holds the target colour, and the steps reach it evenly only from 1.0: a target of 0.4
    // over 30 frames takes off 0.02 a call. The copy at the end removes the rounding error.
    for (int k = 0; k < 3; ++k)
        o->colour[1 + k] -= (1.0f - o->change[k]) / float(frames);
    if (++o->count < frames) return 0;
    memcpy(o->colour + 1, o->change, sizeof o->change);
    return 1;
}

int stage_tint_up(Object* part, int32_t frames, int32_t a, int32_t b) {
    ObjectView* o = view(part);
    if (a < b) return 0;
    frames = fade_frames(frames);
    if (o->count >= frames) return 1;
    // The step is worked out once, from the colour at the start, and replaces what change held.
    // count must be back at 0 after a stage_tint_down of the same length, or this reports done at
    // once.
    if (o->count == 0)
        for (int k = 0; k < 3; ++k)
            o->change[k] = (1.0f - o->colour[1 + k]) / float(frames);
    for (int k = 0; k < 3; ++k)
        o->colour[1 + k] += o->change[k];
    if (++o->count < frames) return 0;
    o->colour[1] = o->colour[2] = o->colour[3] = 1.0f;
    return 1;
}

int stage_sound_pan_cell(Object* part) {
    ObjectView* o = view(part);
    const float x = matchobj_camera(0)->position[0];
    // Cells are 40 units wide: x = -320 is cell 0 and x = 0 is cell 8. With key 2 the latter reads
    // byte 2752 + 34 + 8 = 2794.
    int32_t c = int32_t(floorf((x + 320.0f) / 40.0f));
    if (!(c <= 15)) c = 15; // also a camera place that is not a number
    if (c < 0) c = 0;
    o->base_model = uint8_t(c);
    return stage_data_u8(2752 + int32_t(o->key) * 17 + c);
}

void stage_install_kind(void) {
    // The index must equal the routine number that stage_new_part and stage_spawn_effects give
    // their objects.
    ObjectKindTable[STAGE_PART_KIND] = stage_task;
}
