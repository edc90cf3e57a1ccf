// The versus screen (battle mode 1): 54 parts of pictures moving along keyed tracks, each human
// side's choice of the member that fights first, the stage's voice cues, and the match started
// from the match-entry record. Also the keyed tracks that the win screen's parts share.
//
// Every number here comes from the game's data or from GameMemory (part numbers, rows, steps,
// key lists, pads): each is checked before use; what falls outside its table does nothing,
// with one log line for each kind a run.
#include "game/flow/screens.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "draw/draw2d.h"
#include "draw/front_end.h"
#include "draw/layers.h"
#include "draw/lights.h"
#include "game/effects/matchobj.h"
#include "game/fighters/fighter.h"
#include "runtime/files.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/match.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

enum : int32_t {
    // Indices count 16-bit words of the screen's bytes. step_set_up clears bytes 6 to 15, which
    // covers this word and the two after it, so a new word outside that range would need its own
    // reset.
    CLOCK_WORD = 3, // screen bytes 6-7
    WAIT_WORD = 5,  // screen bytes 10-11
    PICKS_WORD = 7, // screen bytes 14-15: the sides that picked or closed this frame
    INTRO_END = 173,
    // The clock stands at this value for the whole team order, since step_order does not advance
    // it. Parts timed by it wait there with it.
    ORDER_CLOCK = 175,
    ORDER_WAIT = 60,
    STAGE_CUES = 3,
    LEAVE_CLOCK = 730,
    LEAVE_FRAMES = 32,
    MUSIC_FADE_FRAMES = 60,
    OPEN_FRAMES = 16,
    SET_UP_SOUND = 123,
    ORDER_SOUND = 120, // + side
    FLIPBOOK_SOUND = 81,
    SPOT_SOUND = 3,
    PAN_MIDDLE = 8,
    MUSIC_VERSUS = 17,
    MUSIC_BOSS = 31,
    BOSS_STAGES = 5,
    ORDER_FRAMES = 180,
    ORDER_PAUSE = 16,
    // Marks a slot of order_left as used. Slots are 0 to 2, so it cannot be mistaken for one.
    TAKEN = 255,
    NO_TURN_ROW = 255,
    PAD_START = 0x8000,
    // Each pick mask has two bits, and order_choose wants both of them held together.
    PICK_SLOT_0 = 0x110,
    PICK_SLOT_1 = 0x220,
    PICK_SLOT_2 = 0x440,
    PICTURE_NUDGED = 7,
    PICTURE_ORDER_PROMPT = 5,
    PART_ORDER_MARK = 16,
    PART_RING = 15,
    PART_INLINE = 19,
    // One above ORDER_CLOCK, so the parts of the choice disappear on the first frame of
    // step_stage.
    CHOICE_END_CLOCK = 176,
    STAGE_MARK_END = 330,
    SPOT_END = 480,
    SPOT_PHASE = 24,
    RING_DEPTH_X1000 = -13,
    FLASH_SPARK_FRAMES = 9,
    FLASH_FADE_FIRST = 10,
    FLASH_FADE_FRAMES = 10,
    FLIPBOOK_PICTURES = 19,
    SCROLL_ROW_BLINK = 4,
    SCROLL_ROW_BLINK_FRAMES = 21,
    MEMBER_PICTURES_FROM = 71,
    MEMBER_FIRST_NUMBER = 15,
    SIZE_MARK_PICTURE = 23,
    STAGE_NAME_TURN_ROW = 11,
    TURNING_SCALE_ROW = 7,
    MEMBER_SCALE_ROW = 2,
    STAGE_PICTURE_BASE = 78,
    STAGE_NAME_PICTURE = 98,
    STAGE_NAME_PICTURES = 95,
    ORDER_MARK_PICTURE = 99,
    PAD_RECORDS = 8,
};
// make_parts sets these four bits. start_part then clears the upper three and leaves the lowest
// one on.
const uint32_t DRAW_FLAGS_SET_UP = 0xF;
const uint32_t DRAW_FLAGS_CLEARED = 0xE;
const float NUDGE = 0.73f;
const float STAGE_PICTURE_DEPTH = -15.001f;

// The tables' sizes (rows).
enum : uint32_t {
    KEY_LISTS = 18,
    PLACE_TRACKS = 26,
    // The same rows serve for turns and for scales; a part's item says which one it uses.
    TURN_TRACKS = 12,
    ALPHA_TRACKS = 2,
    STILL_PLACES = 6,
    STAGES = 11,
    STAGE_PICTURE_ROWS = 2,
    NAME_SCROLLS = 4,
    SCROLL_ROWS = 4,
};


ObjectView* as_view(Object* o) {
    return view(o);
}
FighterView* side_fighter(int32_t side) {
    return flow_fighter(side);
}

// Play mode 3, or 0 or 2 with team mode 1: no team order is chosen.
int special_mode(void) {
    const GameStateView* g = flow_game();
    return g->play_mode == PLAY_TRAINING ||
           ((g->play_mode == PLAY_ARCADE || g->play_mode == PLAY_VERSUS) && g->team_mode == 1);
}

uint8_t stage_number(void) {
    return gmem_stage_number()[0];
}

// A row of a table of n-byte rows, or null (logged once a table) past the table's rows or size.
const uint8_t* table_row(const uint8_t* table, uint32_t rows, uint32_t row, uint32_t size, int* logged,
                         const char* text) {
    // The row is tested against the declared count and against the table's real size, the latter
    // in 64 bits. With 2-byte rows, row 15 needs 32 bytes. Callers may pass the row count itself
    // to ask for a refusal.
    if (row >= rows || game_table_size(table) < uint64_t(row + 1) * size) {
        scene_log_once(logged, text);
        return nullptr;
    }
    return table + size_t(row) * size;
}

// The place of a table of places (3 floats a row), or 0.
int place_row(const uint8_t* table, uint32_t rows, uint32_t row, float out[3], int* logged,
              const char* text) {
    const uint8_t* p = table_row(table, rows, row, 12, logged, text);
    if (!p) return 0;
    memcpy(out, p, 12);
    return 1;
}

void put_place(ObjectView* o, const float place[3]) {
    o->x = place[0];
    o->y = place[1];
    o->z = place[2];
}

void nudge(ObjectView* o) {
    // Called after a fresh x has been written. Calling it without that would push the picture 0.73
    // further each frame.
    if (o->picture == PICTURE_NUDGED && (port_switches & SWITCH_VERSUS_PICTURE_NUDGE)) o->x -= NUDGE;
}

void set_picture(ObjectView* o, uint32_t picture) {
    // The model is looked up from the number, so both have to change together; writing picture
    // alone would leave the old model showing.
    o->picture = uint16_t(picture);
    o->model = scene_picture_model(gmem_system_picture_refs(), int32_t(o->picture));
}

void set_tint(ObjectView* o, float v) {
    // Element 0 is left alone because the alpha track writes it.
    o->colour[1] = o->colour[2] = o->colour[3] = v;
}

// A side's console pad, when it is one of the pad records.
const Pad* console_pad(const FighterView* f) {
    const uint8_t* first = gmem_pad(0);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(f->console_pad);
    // The pointer must hit the start of one of the eight records. The remainder test refuses an
    // address inside the range that points into the middle of a pad.
    if (p < first || p >= first + PAD_RECORDS * sizeof(Pad) || (p - first) % sizeof(Pad)) return nullptr;
    return reinterpret_cast<const Pad*>(p);
}

// ---- Keyed tracks.

// The n bytes at p lie inside one static table of the image, or inside the block.
int data_readable(const void* p, uint64_t n) {
    return p && (gmem_holds(p, n) || game_table_room(p) >= n);
}

const int16_t* key_list_of(const ObjectView* o) {
    return o->key_list;
}

int key_at(const int16_t* keys, int32_t i, int16_t* out) {
    // The whole list up to key i must be readable, not just that key, so walking past the end of
    // the data stops cleanly.
    if (!keys || i < 0 || !data_readable(keys, 2 * (uint64_t(i) + 1))) return 0;
    memcpy(out, keys + i, 2);
    return 1;
}

void find_segment(ObjectView* o, const int16_t* keys) {
    // Turns the clock into a segment number and a fraction. Take keys 20, 40, 60 and a start at
    // 10. Clock 15 gives key 0 and 5/10, clock 50 gives key 2 and 10/20, and from 60 on key stays
    // 2 with a fraction of 1. A track therefore has one element more than its list has keys:
    // element 0 is the start value.
    static int logged;
    const int16_t t = scene_clock();
    const int32_t last = o->versus_keys; // keys - 1
    int16_t first;
    // A part without usable keys gets key 0 and both timers 0. scene_key_track reads that as
    // fraction 0, so the part stays at its first value.
    if (last < 0 || last >= KEY_LIST_MOST || !key_at(keys, 0, &first)) {
        if (last >= KEY_LIST_MOST)
            scene_log_once(&logged, "versus: a part's key count is past its list; its first place held");
        o->key = 0;
        o->timer = 0;
        o->second_timer = 0;
        return;
    }
    if (t < first) {
        // Before the first key the segment runs from the part's start frame, which is why
        // versus_timer keeps that frame after timer has been reused.
        o->second_timer = int16_t(first - o->versus_timer);
        o->timer = int16_t(t - o->versus_timer);
        o->key = 0;
        return;
    }
    int16_t here = first;
    for (int32_t i = 0; i < last; ++i) {
        int16_t next;
        if (!key_at(keys, i + 1, &next)) break;
        if (here <= t && t < next) {
            o->timer = int16_t(t - here);
            o->second_timer = int16_t(next - here);
            o->key = uint8_t(i + 1);
            return;
        }
        here = next;
    }
    // Past the last key the two timers are made equal. That gives the fraction 1, and end_of_keys
    // recognises the finished list by it.
    o->key = uint8_t(last);
    o->timer = o->second_timer = t;
}

// The part's start frame has come: its keys counted, its step advanced, shown, its segment
// found. 0 when it waits, or was removed for having no key list.
int start_part(ObjectView* o, Object* object) {
    static int logged;
    // Until the part starts, timer holds its start frame. The search at the end of this function
    // overwrites it with the time inside the segment, so this test is valid in a start step only.
    if (scene_clock() < o->timer) return 0;
    int16_t closer;
    const int32_t keys = scene_key_count(key_list_of(o), &closer);
    // A list that can be read but closes at once is kept, with versus_keys at -1. Just a list that
    // cannot be read at all removes the part.
    if (keys == 0 && !data_readable(key_list_of(o), 2)) {
        scene_log_once(&logged, "screens: a part without a key list removed");
        obj_free(object);
        return 0;
    }
    o->versus_keys = int16_t(keys - 1);
    // Raising the substate makes scene_versus_part call the run step from the next frame on.
    o->substate = uint8_t(o->substate + 1);
    o->active = 1;
    o->draw_flags &= ~DRAW_FLAGS_CLEARED;
    // Must come after versus_keys is set, because the search takes the number of segments from it.
    scene_key_find(object, key_list_of(o));
    return 1;
}

// The run step's ending: freed once the last segment is done when its list closes by -1.
// 1 when it was freed.
int end_of_keys(ObjectView* o, Object* object) {
    // Inside a segment timer is below second_timer, so equality means the last key has been
    // reached. With 20, 40, -1 that happens at clock 40: key is 1, the entry after it is -1, and
    // the part is freed. A list closed by 0 leaves the part standing at its last value.
    if (o->second_timer != o->timer) return 0;
    int16_t after;
    if (!key_at(key_list_of(o), int32_t(o->key) + 1, &after) || after >= 0) return 0;
    obj_free(object);
    return 1;
}

void with_scale_row(Object* object, uint8_t row) {
    ObjectView* o = as_view(object);
    // item is the row for turns and scales alike. Parts that turn by their own row and scale by a
    // fixed one borrow the field for the call, and it must be put back or the next turn would read
    // the wrong track.
    const uint8_t kept = o->item;
    o->item = row;
    scene_key_scale(object);
    o->item = kept;
}

// ---- The parts' steps. A start step runs until the part's start frame has come; the run step
// runs every frame after.

typedef void (*PartStep)(Object* object);
typedef void (*PartTracks)(Object* object);

// The common shapes: a start step that adds the part's draw flags and takes its tracks, and a
// run step that follows its keys, takes its tracks and ends with a list closed by -1.
void keyed_start(Object* object, uint32_t draw_flags, PartTracks tracks) {
    ObjectView* o = as_view(object);
    // A result of 0 can also mean that the object has just been freed, so nothing may touch it
    // after this return.
    if (!start_part(o, object)) return;
    o->draw_flags |= draw_flags;
    tracks(object);
}
void keyed_run(Object* object, PartTracks tracks) {
    ObjectView* o = as_view(object);
    scene_key_find(object, key_list_of(o));
    tracks(object);
    // Stays last, since it may free the object.
    end_of_keys(o, object);
}

void moving_start(Object* object) {
    ObjectView* o = as_view(object);
    // This test does not wait for the start frame: when no order is chosen, the prompt is gone on
    // its first step.
    if (o->picture == PICTURE_ORDER_PROMPT && special_mode()) {
        obj_free(object);
        return;
    }
    if (!start_part(o, object)) return;
    scene_key_place(object);
    scene_key_turn(object);
}
void moving_run(Object* object) {
    ObjectView* o = as_view(object);
    if (o->picture == PICTURE_ORDER_PROMPT && scene_clock() >= CHOICE_END_CLOCK) {
        obj_free(object);
        return;
    }
    scene_key_find(object, key_list_of(o));
    scene_key_place(object);
    scene_key_turn(object);
    end_of_keys(o, object);
}

// Parts whose tracks the table names none of take their place along their keys.
void placed_run(Object* object) {
    keyed_run(object, scene_key_place);
}

void blink_start(Object* object) {
    ObjectView* o = as_view(object);
    // Waits for the start frame before removing the part, unlike moving_start.
    if (scene_clock() >= o->timer && special_mode()) {
        obj_free(object);
        return;
    }
    if (!start_part(o, object)) return;
    o->draw_flags |= 0x4000;
    scene_key_place(object);
    o->second_timer = 11;
    o->stage = 0;
}
void blink_run(Object* object) {
    ObjectView* o = as_view(object);
    const int16_t t = scene_clock();
    if (t > 54) {
        obj_free(object);
        return;
    }
    if (o->stage == 0) {
        if (t < 39) {
            // Slides from 0 at clock 28 to 0.5 at clock 39; clock 33 gives about 0.227.
            o->scroll_v = float(t - 28) / 11.0f * 0.5f;
        } else {
            o->scroll_v = 0.5f;
            o->stage = 1;
        }
    } else {
        // Shown for four frames and hidden for four: visible at clock 40 to 43, hidden at 44 to
        // 47, and so on until the part is freed at 55.
        o->active = (t & 4) == 0;
    }
}

// These four pictures go with the choice of the order: they are removed in the modes without one,
// and when the clock passes it.
int still_picture(const ObjectView* o) {
    return o->picture == 7 || o->picture == 8 || o->picture == 103 || o->picture == 104;
}
// Element 0 of a track (the part's first value), or 0.
int first_element(const uint8_t* table, uint32_t rows, uint32_t row, int n, float* out) {
    static int logged;
    // The table's rows are 8-byte pointers to tracks, so both the row and the track behind it have
    // to be checked.
    const uint8_t* entry = table_row(table, rows, row, 8, &logged, "versus: a track row past its table");
    if (!entry) return 0;
    const uint8_t* track;
    memcpy(&track, entry, sizeof track);
    if (!data_readable(track, 4 * uint64_t(n))) return 0;
    memcpy(out, track, 4 * size_t(n));
    return 1;
}
void still_start(Object* object) {
    ObjectView* o = as_view(object);
    if (scene_clock() >= o->timer && still_picture(o) && special_mode()) {
        obj_free(object);
        return;
    }
    if (!start_part(o, object)) return;
    // Place and turn are taken once, here. still_run follows the keys just to know when the part
    // ends, and never moves it.
    float v[3];
    if (first_element(game_table_versus_places(), PLACE_TRACKS, o->number, 3, v)) {
        put_place(o, v);
        nudge(o);
    }
    if (o->item == NO_TURN_ROW) {
        o->rotation[0] = o->rotation[1] = o->rotation[2] = 0.0f;
    } else if (first_element(game_table_versus_turns(), TURN_TRACKS, o->item, 3, v)) {
        memcpy(o->rotation, v, sizeof v);
    }
}
void still_run(Object* object) {
    ObjectView* o = as_view(object);
    if (still_picture(o) && scene_clock() >= CHOICE_END_CLOCK) {
        obj_free(object);
        return;
    }
    scene_key_find(object, key_list_of(o));
    end_of_keys(o, object);
}

void scaled_tracks(Object* object) {
    // Both tracks are read at the same key and fraction, so find_segment must have run first;
    // keyed_start and keyed_run see to that.
    scene_key_place(object);
    scene_key_scale(object);
}
void scaled_start(Object* object) {
    keyed_start(object, 0x10, scaled_tracks);
}
void scaled_run(Object* object) {
    keyed_run(object, scaled_tracks);
}

void faded_tracks(Object* object) {
    scene_key_place(object);
    scene_key_scale(object);
    scene_key_alpha(object);
}
void faded_start(Object* object) {
    keyed_start(object, 0x30, faded_tracks);
}
void faded_run(Object* object) {
    keyed_run(object, faded_tracks);
}

void alpha_run(Object* object) {
    keyed_run(object, scene_key_alpha);
}
void stage_picture_start(Object* object) {
    static int logged;
    ObjectView* o = as_view(object);
    if (!start_part(o, object)) return;
    o->draw_flags |= 0x20;
    // For this part item is the row of the alpha track and not a turn.
    o->versus_alpha = o->item;
    o->z = STAGE_PICTURE_DEPTH;
    // The table is two runs of 11 stages, chosen by picture 78 or 79. Picture 79 on stage 4 reads
    // row 15. A wrong picture or stage is turned into row 22, one past the end, which table_row
    // refuses, and the picture then stays as it was.
    const uint32_t row = uint32_t(o->figure_picture) - STAGE_PICTURE_BASE; // wraps below 78
    const uint8_t* p =
        table_row(game_table_versus_stage_pictures(), STAGE_PICTURE_ROWS * STAGES,
                  row < STAGE_PICTURE_ROWS && stage_number() < STAGES ? row * STAGES + stage_number()
                                                                      : STAGE_PICTURE_ROWS * STAGES,
                  2, &logged, "versus: a stage picture past its table");
    if (p) {
        int16_t picture;
        memcpy(&picture, p, 2);
        set_picture(o, uint16_t(picture));
    }
    scene_key_alpha(object);
}

void stage_name_tracks(Object* object, int run) {
    ObjectView* o = as_view(object);
    scene_key_place(object);
    scene_key_alpha(object);
    // The start step takes place and alpha alone; the scale and the picture wait for the first run
    // step.
    if (!run) return;
    with_scale_row(object, STAGE_NAME_TURN_ROW);
    static int logged;
    // Before the first key the part shows picture 98 and sways: value grows by 512 a step, and the
    // sine keeps scroll_u within 0.0625 of 0. From the first key on it shows the name itself.
    if (o->key == 0) {
        o->value += 512;
        o->scroll_v = 0.6640625f;
        set_picture(o, STAGE_NAME_PICTURE);
        const BinaryAngle angle = BinaryAngle(draw_float_to_int(float(o->value) * 65536.0f / 360.0f + 0.5f));
        o->scroll_u = 0.0625f * gmath_sin(angle);
    } else {
        const uint8_t* p = table_row(game_table_stage_name_scrolls(), NAME_SCROLLS, o->key, 4, &logged,
                                     "versus: a stage name scroll past its table");
        if (p) memcpy(&o->scroll_u, p, 4);
        // Three names share a picture, one below the other. Stage 7 is picture 95 + 2 = 97 at the
        // second row, 0.33203125 down.
        o->scroll_v = float(stage_number() % 3) * 0.33203125f;
        set_picture(o, uint32_t(stage_number() / 3 + STAGE_NAME_PICTURES));
    }
}
void stage_name_start(Object* object) {
    ObjectView* o = as_view(object);
    if (!start_part(o, object)) return;
    o->draw_flags |= 0x4030;
    // The alpha row is fixed here; item stays free for the scale row that is swapped in later.
    o->versus_alpha = 1;
    o->value = 0;
    stage_name_tracks(object, 0);
}
void stage_name_run(Object* object) {
    ObjectView* o = as_view(object);
    scene_key_find(object, key_list_of(o));
    stage_name_tracks(object, 1);
    end_of_keys(o, object);
}

void flat_tracks(Object* object) {
    scene_key_place(object);
    scene_key_alpha(object);
}
void flat_start(Object* object) {
    ObjectView* o = as_view(object);
    o->versus_alpha = o->item; // before its start: the alpha track is its turn row
    keyed_start(object, 0x20, flat_tracks);
}
void flat_run(Object* object) {
    keyed_run(object, flat_tracks);
}

void turning_tracks(Object* object) {
    static int logged;
    ObjectView* o = as_view(object);
    float place[3];
    // The place comes from a fixed table by part number and is written again each frame, so the
    // nudge after it does not add up.
    if (place_row(game_table_versus_still_places(), STILL_PLACES, o->number, place, &logged,
                  "versus: a still place past its table")) {
        put_place(o, place);
        nudge(o);
    }
    scene_key_turn(object);
    with_scale_row(object, TURNING_SCALE_ROW);
}
void turning_start(Object* object) {
    keyed_start(object, 0x10, turning_tracks);
}
void turning_run(Object* object) {
    keyed_run(object, turning_tracks);
}

void stage_mark_start(Object* object) {
    static int logged;
    ObjectView* o = as_view(object);
    if (!start_part(o, object)) return;
    // One byte a stage gives the picture. If the stage is past the table, the picture from the
    // part's entry stays.
    const uint8_t* p = table_row(game_table_versus_stage_marks(), STAGES, stage_number(), 1, &logged,
                                 "versus: a stage mark past its table");
    if (p) set_picture(o, *p);
    scene_key_place(object);
}
void stage_mark_run(Object* object) {
    // Ends by the clock even when its key list has not closed yet.
    if (scene_clock() >= STAGE_MARK_END) {
        obj_free(object);
        return;
    }
    placed_run(object);
}

void flash_start(Object* object) {
    ObjectView* o = as_view(object);
    if (!start_part(o, object)) return;
    o->draw_flags |= 0x4400;
    set_tint(o, 1.0f);
    const float n = 10.0f;
    // Chosen so that ten falling steps of 10e, 9e and so on down to e add up to 55e = 0.5, which
    // makes e about 0.0091. flash_run takes nine of them, 10e to 2e, and so moves the scroll by
    // about 0.491.
    const float e = 0.5f / (n + n * (n - 1.0f) / 2.0f);
    o->change[0] = -e;
    o->speed[0] = n * e;
    o->stage = 0;
    scene_key_place(object);
}
void flash_run(Object* object) {
    ObjectView* o = as_view(object);
    scene_key_find(object, key_list_of(o));
    scene_key_place(object);
    const int32_t frame = o->stage;
    // Frames 0 to 8 throw sparks and scroll, and frame 9 does nothing. Frames 10 to 19 fade the
    // tint from 0.9 to 0, and frame 20 frees the part.
    if (frame < FLASH_SPARK_FRAMES) {
        effect_mark_sparks(object);
        o->scroll_v -= o->speed[0];
        o->speed[0] += o->change[0];
    } else if (frame >= FLASH_FADE_FIRST && frame < FLASH_FADE_FIRST + FLASH_FADE_FRAMES) {
        set_tint(o, float(FLASH_FADE_FIRST + FLASH_FADE_FRAMES - 1 - frame) / 10.0f);
    } else if (frame >= FLASH_FADE_FIRST + FLASH_FADE_FRAMES) {
        obj_free(object);
        return;
    }
    o->stage = uint8_t(frame + 1);
}

void flipbook_start(Object* object) {
    ObjectView* o = as_view(object);
    if (!start_part(o, object)) return;
    gsnd_common_sound(FLIPBOOK_SOUND, PAN_MIDDLE);
    // The start step shows the first page itself, so the run step goes on from the second.
    o->stage = 1;
    set_picture(o, uint32_t(o->figure_picture) + 1);
    scene_key_place(object);
}
void flipbook_run(Object* object) {
    ObjectView* o = as_view(object);
    if (scene_clock() > 174) {
        obj_free(object);
        return;
    }
    // Pages are numbered from figure_picture + 1 to + 19. After the last one the part rests on
    // figure_picture itself until clock 175 frees it.
    if (o->stage < FLIPBOOK_PICTURES) {
        o->stage = uint8_t(o->stage + 1);
        set_picture(o, uint32_t(o->figure_picture) + o->stage);
    } else {
        set_picture(o, o->figure_picture);
    }
    placed_run(object);
}

void member_tracks(Object* object, int first_frame) {
    ObjectView* o = as_view(object);
    scene_key_place(object);
    if (o->picture < MEMBER_PICTURES_FROM) {
        // Numbers 15 to 20 are three places for each side: 19 is side 1, place 1.
        if (o->number >= MEMBER_FIRST_NUMBER && o->number < MEMBER_FIRST_NUMBER + 6) {
            const int32_t c = (o->number - MEMBER_FIRST_NUMBER) % 3;
            const int32_t members = side_fighter((o->number - MEMBER_FIRST_NUMBER) / 3)->team_size;
            // Place 0 or 2 of a lone member and place 1 of a pair change to picture number + 74,
            // that is 89 to 94. These lie above MEMBER_PICTURES_FROM, so from the next frame on
            // the part takes the branch below.
            if ((c == 0 && members == 1) || (c == 1 && members == 2) || (c == 2 && members == 1))
                set_picture(o, uint32_t(o->number) + 74);
        }
    } else {
        // scene_key_place has just written z, so the offset is applied to a fresh value and does
        // not pile up.
        o->z -= first_frame ? 0.001f : 0.1f;
    }
    scene_key_turn(object);
    with_scale_row(object, MEMBER_SCALE_ROW);
}
void member_start(Object* object) {
    ObjectView* o = as_view(object);
    if (!start_part(o, object)) return;
    member_tracks(object, 1);
}
void member_run(Object* object) {
    ObjectView* o = as_view(object);
    scene_key_find(object, key_list_of(o));
    member_tracks(object, 0);
    end_of_keys(o, object);
}

void size_mark_start(Object* object) {
    static int logged;
    ObjectView* o = as_view(object);
    if (!start_part(o, object)) return;
    const int32_t side = o->item;
    const int32_t slot = o->number;
    // Both come from the part's entry as plain bytes, so they are checked before they choose a
    // fighter and a picture.
    if (side > 1 || slot > 2) {
        obj_free(object);
        return;
    }
    const int32_t s = side_fighter(side)->team_size;
    // Three pictures a side: 23 to 25 for side 0 and 26 to 28 for side 1.
    set_picture(o, uint32_t(SIZE_MARK_PICTURE + 3 * side + slot));
    o->x = o->y = o->z = 0.0f;
    float place[3];
    int placed = 0;
    // A mark is shown when the team has a member for its slot. The lone mark and the second mark
    // of a pair have places of their own; the others stay at the origin.
    if (slot == 0) {
        o->active = 1;
        if (s == 1)
            placed = place_row(game_table_versus_lone_mark_place(), 1, 0, place, &logged,
                               "versus: no size mark place");
    } else if (slot == 1) {
        o->active = s == 2 || s == 3;
        if (s == 2)
            placed = place_row(game_table_versus_pair_mark_place(), 1, 0, place, &logged,
                               "versus: no size mark place");
    } else {
        o->active = s == 3;
    }
    if (placed) {
        // The table holds side 0's place, and side 1 mirrors it across the middle.
        if (side == 1) place[0] = -place[0];
        put_place(o, place);
    }
}
void size_mark_run(Object* object) {
    ObjectView* o = as_view(object);
    if (scene_clock() >= CHOICE_END_CLOCK) {
        obj_free(object);
        return;
    }
    scene_key_find(object, key_list_of(o));
    end_of_keys(o, object);
}

int spot_place(float place[3]) {
    static int logged;
    // This table has one row more than there are stages, so stage number 11 is accepted here as
    // well.
    return place_row(game_table_versus_spot_places(), STAGES + 1, stage_number(), place, &logged,
                     "versus: a spot place past its table");
}
void spot_start(Object* object) {
    ObjectView* o = as_view(object);
    if (!start_part(o, object)) return;
    float place[3];
    if (spot_place(place)) put_place(o, place);
    o->active = 0;
    // With the count at 0, the first run step takes it below 0 and shows the spot at once, with
    // its sound and its first rings.
    o->value = 0;
}
void make_ring(ObjectView* spot, int16_t timer) {
    Object* object = obj_alloc(nullptr, SCREEN_PART_LIST, LINK_END);
    if (!object) return;
    ObjectView* o = as_view(object);
    o->routine = VERSUS_PART_KIND;
    o->kind = PART_RING;
    o->timer = timer;
    o->draw_flags |= 0x411;
    set_picture(o, uint32_t(spot->figure_picture) + 1);
    o->figure_picture = uint8_t(o->picture);
    // The ring takes the spot's parent, not the spot itself, so it does not depend on the spot
    // object staying alive.
    o->parent = spot->parent;
    o->active = 0;
}
void spot_run(Object* object) {
    ObjectView* o = as_view(object);
    if (scene_clock() >= SPOT_END) {
        obj_free(object);
        return;
    }
    scene_key_find(object, key_list_of(o));
    // Set to 24, the count passes 0 on the 25th step, so the spot is on for 25 frames and off for
    // 25.
    if (--o->value < 0) {
        o->active = !o->active;
        o->value = SPOT_PHASE;
        if (o->active) {
            gsnd_stage_sound(SPOT_SOUND);
            make_ring(o, 0);
            // The second ring waits twelve frames longer than the first; ring_start counts this
            // timer down before showing anything.
            make_ring(o, 12);
        }
    }
    end_of_keys(o, object);
}

void ring_start(Object* object) {
    ObjectView* o = as_view(object);
    if (--o->timer >= 0) return;
    o->active = 1;
    float place[3];
    if (spot_place(place)) put_place(o, place);
    o->z = float(RING_DEPTH_X1000);
    o->scale[0] = o->scale[1] = o->scale[2] = 0.0f;
    set_tint(o, 1.0f);
    // The same timer, used as the delay until now, becomes the ring's life.
    o->timer = SPOT_PHASE;
    // make_ring gives no key list, so this step does not go through start_part and moves on to the
    // run step by itself.
    o->substate = uint8_t(o->substate + 1);
}
void ring_run(Object* object) {
    ObjectView* o = as_view(object);
    // After 24 steps the tint has gone from 1 to 0 and the scale from 0 to 2; the 25th step frees
    // the ring.
    set_tint(o, o->colour[1] - 1.0f / 24.0f);
    for (int i = 0; i < 3; ++i)
        o->scale[i] += 1.0f / 12.0f;
    if (--o->timer < 0 || scene_clock() >= SPOT_END) obj_free(object);
}

void order_mark_start(Object* object) {
    static int logged;
    ObjectView* o = as_view(object);
    float place[3];
    if (place_row(game_table_versus_flash_place(), 1, 0, place, &logged, "versus: no order mark place")) {
        if (o->item == 1) place[0] = -place[0];
        put_place(o, place);
    }
    o->active = 1;
    // The count passes 0 on the 17th run step, which frees the mark.
    o->timer = ORDER_PAUSE;
    // Mark 1 starts dark because its run step brightens it and then fades it.
    if (o->number == 1) set_tint(o, 0.0f);
    o->substate = uint8_t(o->substate + 1);
}
void order_mark_run(Object* object) {
    ObjectView* o = as_view(object);
    if (--o->timer < 0) {
        obj_free(object);
        return;
    }
    if (o->number == 1) {
        // For seven frames the tint rises by 1/8 to 0.875, then it falls and is held at 0. Without
        // the hold the nine falling frames would carry it below 0.
        float tint = o->colour[1] + (o->timer < 9 ? -1.0f : 1.0f) / 8.0f;
        set_tint(o, tint < 0.0f ? 0.0f : tint);
    }
}

void prompt_run(Object* object) {
    ObjectView* o = as_view(object);
    if (o->blink_frames) {
        o->blink_frames = uint8_t(o->blink_frames - 1);
        o->active = 0;
    } else {
        o->active = 1;
    }
    // Pictures 15 and 16 are the prompts of sides 0 and 1. Any other picture gives 2 or more,
    // those below 15 by unsigned wrapping, and the shift is then skipped.
    const uint32_t side = uint32_t(o->picture) - MEMBER_FIRST_NUMBER;
    // step_order has set the bit earlier in the same frame and clears it on the next, so one pick
    // starts one blink of 15 frames.
    if (side < 2 && (uint16_t(flow_screen_word(PICKS_WORD)) >> side) & 1) o->blink_frames = 15;
    // Last, because it can free the object.
    moving_run(object);
}

void scroll_row_show(ObjectView* o, const uint8_t* table, uint32_t rows) {
    static int logged;
    if (o->number == SCROLL_ROW_BLINK) {
        // Row number 4 is no table row but a blink: 21 frames shown and 21 hidden, with stage
        // running from 0 to 41.
        o->active = o->stage < SCROLL_ROW_BLINK_FRAMES;
        o->stage = uint8_t(o->stage + 1 >= 2 * SCROLL_ROW_BLINK_FRAMES ? 0 : o->stage + 1);
        return;
    }
    const uint8_t* p = table_row(table, rows, o->number, 1, &logged, "screens: a scroll row past its table");
    // The table holds sixteenths of the picture's height: 5 gives 0.3125.
    if (p) o->scroll_v = float(*p) * 0.0625f;
}
void scroll_row_start(Object* object) {
    ObjectView* o = as_view(object);
    if (!start_part(o, object)) return;
    o->draw_flags |= 0x4000;
    // Reset before the first show, which may already count it up.
    o->stage = 0;
    scroll_row_show(o, game_table_versus_scroll_rows(), SCROLL_ROWS);
    scene_key_place(object);
}
void scroll_row_run(Object* object) {
    ObjectView* o = as_view(object);
    scroll_row_show(o, game_table_versus_scroll_rows(), SCROLL_ROWS);
    placed_run(object);
}

// The seven step lists end to end; each part's row is a suffix of one.
const PartStep PART_STEPS[] = {
    // A: 0-11
    moving_start, moving_run, blink_start, blink_run, still_start, still_run, scaled_start, scaled_run,
    faded_start, faded_run, stage_picture_start, alpha_run,
    // B: 12-13
    stage_name_start, stage_name_run,
    // C: 14-17
    flat_start, flat_run, turning_start, turning_run,
    // D: 18-19
    stage_mark_start, stage_mark_run,
    // E: 20-27
    flash_start, flash_run, flipbook_start, flipbook_run, member_start, member_run, size_mark_start,
    size_mark_run,
    // F: 28-33
    spot_start, spot_run, ring_start, ring_run, order_mark_start, order_mark_run,
    // G: 34-37
    moving_start, prompt_run, scroll_row_start, scroll_row_run};

// The step called is first + substate. Kind 1 has {2, 10}: substate 0 calls blink_start and
// substate 1 blink_run. The start steps raise the substate once, so a part uses the first two
// steps of its row.
struct PartRow {
    uint8_t first, count;
};
// VersusPartSteps: by part number, the first step of its row and the row's steps.
const PartRow VERSUS_PART_STEPS[VERSUS_PARTS - 1] = {{0, 12}, {2, 10}, {4, 8},  {6, 6},  {8, 4}, {10, 2}, // A
                                                     {12, 2},                                             // B
                                                     {14, 4}, {16, 2},                                    // C
                                                     {18, 2},                                             // D
                                                     {20, 8}, {22, 6}, {24, 4}, {26, 2},                  // E
                                                     {28, 6}, {30, 4}, {32, 2},                           // F
                                                     {34, 4}, {36, 2}};                                   // G
// The rows above hold plain indices into PART_STEPS, so a step added or moved there means
// renumbering them.
static_assert(sizeof PART_STEPS / sizeof PART_STEPS[0] == 38, "the seven step lists");

void inline_part(Object* object) {
    ObjectView* o = as_view(object);
    // Start and run share this function, so the part is already placed on its starting frame. It
    // never calls end_of_keys: a list closed by -1 does not free it.
    if (o->substate == 0) {
        if (scene_clock() < o->timer) return;
        if (o->picture == PICTURE_ORDER_PROMPT && special_mode()) {
            obj_free(object);
            return;
        }
        if (!start_part(o, object)) return;
    } else {
        scene_key_find(object, key_list_of(o));
    }
    scene_key_place(object);
    scene_key_turn(object);
}

// ---- The team order.

void set_pick_bit(int32_t side) {
    flow_set_screen_word(PICKS_WORD, flow_screen_word(PICKS_WORD) | (1 << side));
}

void order_marks(int32_t side) {
    for (int32_t i = 0; i < 2; ++i) {
        Object* object = obj_alloc(nullptr, SCREEN_PART_LIST, LINK_END);
        if (!object) return;
        ObjectView* o = as_view(object);
        o->routine = VERSUS_PART_KIND;
        o->kind = PART_ORDER_MARK;
        o->number = uint8_t(i);
        // Pictures 99 and 100 are the plain marks of sides 0 and 1, and 101 and 102 the ones laid
        // over them that brighten and fade.
        set_picture(o, uint32_t(ORDER_MARK_PICTURE + 2 * i + side));
        o->figure_picture = uint8_t(o->picture);
        o->item = uint8_t(side);
        o->draw_flags |= 0x401;
        set_tint(o, 1.0f);
        o->active = 0;
    }
}

// The side's choice closed (Start, or a pick) with its marks and its sound.
void order_announced(int32_t side) {
    set_pick_bit(side);
    order_marks(side);
    gsnd_common_sound(ORDER_SOUND + side, PAN_MIDDLE);
}

int32_t members_of(const FighterView* f) {
    // Held to 0 to 3, because the result is a copy length for arrays of three slots.
    return f->order_members < 0 ? 0 : f->order_members > 3 ? 3 : f->order_members;
}

void order_finish(FighterView* f, int32_t side) {
    int32_t n = f->order_count < 3 ? f->order_count : 3;
    // Slots not picked follow in rising order. A first pick of 2 with nothing more gives 2, 0, 1.
    // The full three are built whatever the team's size, and just the team's own number is copied
    // out.
    for (int32_t slot = 0; slot < 3 && n < 3; ++slot)
        if (f->order_left[slot] != TAKEN) f->order_picked[n++] = uint8_t(slot);
    memcpy(f->team_order, f->order_picked, size_t(members_of(f)));
    // step_order waits until both side bits are set. Substate 3 has no case in
    // scene_versus_order_step, so the side does nothing more.
    flow_game()->phase[2] |= uint8_t(1 << side);
    f->order_substate = 3;
}

void order_end(FighterView* f, int32_t side) {
    // Nobody has picked, so the first member will fight first and its files are asked for now.
    // After a pick this would be the wrong character, which is why order_close comes here only
    // with a count of 0.
    if (flow_game()->parts_kept)
        fighter_queue_character_files(reinterpret_cast<Fighter*>(gmem_fighter(side)), f->team[0], 0);
    order_finish(f, side);
}

void order_close(FighterView* f, int32_t side) {
    if (f->order_count > 0)
        order_finish(f, side);
    else
        order_end(f, side);
}

void order_pick(FighterView* f, int32_t side, int32_t slot) {
    gsnd_common_sound(ORDER_SOUND + side, PAN_MIDDLE);
    order_marks(side);
    f->order_substate = 2;
    f->order_pause = ORDER_PAUSE;
    set_pick_bit(side);
    // The files of the first pick alone are queued. The test must stand before order_count is
    // raised.
    if (f->order_count == 0 && flow_game()->parts_kept)
        fighter_queue_character_files(reinterpret_cast<Fighter*>(gmem_fighter(side)), f->team[slot], 0);
    f->order_picked[f->order_count] = uint8_t(slot);
    f->order_left[slot] = TAKEN;
    f->order_count = uint8_t(f->order_count + 1);
    // With one slot left there is nothing to choose: a team of three is done after two picks and a
    // team of two after one. order_finish then replaces the pause set above with substate 3.
    if (members_of(f) - f->order_count <= 1) order_finish(f, side);
}

void order_choose(FighterView* f, int32_t side) {
    const Pad* pad = console_pad(f);
    // Start comes before the timer and the computer test, so it closes the choice in any frame of
    // this substate, keeping the picks made so far.
    if (pad && (pad->pressed & PAD_START)) {
        order_announced(side);
        order_close(f, side);
        return;
    }
    // The time runs down in this substate only, so the pause after a pick costs none of it. When
    // it runs out the choice closes without marks or sound.
    if (--f->order_time < 0) {
        order_close(f, side);
        return;
    }
    if (f->order_count >= members_of(f)) {
        order_finish(f, side);
        return;
    }
    // A computer side gets no further than this: its choice ends by the timer.
    if (f->computer) return;
    const uint16_t held = pad ? pad->held : 0;
    const int32_t members = members_of(f);
    int32_t slot = -1;
    // When several pairs are held at once, the lowest free slot wins.
    if ((held & PICK_SLOT_0) == PICK_SLOT_0 && f->order_left[0] != TAKEN)
        slot = 0;
    else if ((held & PICK_SLOT_1) == PICK_SLOT_1 && f->order_left[1] != TAKEN)
        slot = 1;
    else if ((held & PICK_SLOT_2) == PICK_SLOT_2 && members == 3 && f->order_left[2] != TAKEN)
        slot = 2;
    // order_left always starts with three free slots, so this bound keeps a smaller team from
    // picking a member it lacks.
    if (slot >= 0 && slot < members) order_pick(f, side, slot);
}

// ---- The screen's steps.

MatchEntryRecord entry_record; // filled and applied within one call; holds nothing between frames

void play_music(void) {
    // Asked before final_boss_tier is cleared, because the answer depends on it. A track of -1
    // leaves the music that is playing alone.
    const int32_t track = scene_versus_music();
    if (flow_game()->players_in != 3 && flow_game()->play_mode != PLAY_VERSUS)
        flow_game()->final_boss_tier = 0;
    if (track >= 0) gsnd_music_play(track);
}

void make_parts(void) {
    const uint8_t* entries = game_table_versus_entries();
    const uint8_t* lists = game_table_versus_object_data();
    for (int32_t row = 0; row < VERSUS_ENTRIES; ++row) {
        // Entries are 8 bytes: picture (2), number, item, key list, kind and start frame (2). A
        // table shorter than expected ends the loop at its last whole row.
        if (game_table_size(entries) < uint64_t(row + 1) * 8) break;
        const uint8_t* e = entries + 8 * row;
        Object* object = obj_alloc(nullptr, SCREEN_PART_LIST, LINK_END);
        if (!object) break;
        ObjectView* o = as_view(object);
        uint16_t picture;
        int16_t start;
        memcpy(&picture, e, 2);
        memcpy(&start, e + 6, 2);
        o->routine = VERSUS_PART_KIND;
        o->figure_picture = uint8_t(picture);
        set_picture(o, picture);
        o->number = e[2];
        o->item = e[3];
        // A bad list number leaves null, and start_part then removes the part when its start frame
        // comes.
        const int16_t* keys = nullptr;
        if (e[4] < KEY_LISTS && game_table_size(lists) >= uint64_t(e[4] + 1) * 8)
            memcpy(&keys, lists + 8 * e[4], 8);
        o->key_list = keys;
        o->kind = e[5];
        // The start frame is kept twice, since timer is reused once the part runs.
        o->timer = o->versus_timer = start;
        o->draw_flags |= DRAW_FLAGS_SET_UP;
        o->key = 0;
        o->active = 0;
    }
}

void step_set_up(void) {
    // Nothing is touched until the files are in; phase[0] stays 0, so the step is simply tried
    // again next frame.
    if (game_files_pending()) return;
    GameStateView* g = flow_game();
    scene_reset_palette_requests();
    scene_reset_graphics();
    if (g->players_in != 3 && g->final_boss_tier)
        scene_start_fade(g->final_boss < 2 ? FADE_RED : FADE_BLACK, OPEN_FRAMES, FADE_IN);
    else
        scene_start_fade(FADE_WHITE, OPEN_FRAMES, FADE_PANELS_OPEN);
    // All objects go before any are made. Later in this function it would take the new parts with
    // it.
    obj_free_all();
    stage_reset_cameras(CAMERAS_ONLY);
    scene_set_background_colour(0);
    draw_set_scene_lights(0);
    draw_set_scene_fog(0);
    gsnd_load_stage_bank();
    if (g->parts_kept)
        scene_place_set(6);
    else
        scene_load_set(6);
    scene_place_set(7);
    g->phase[0] = 1;
    scene_spawn_back_pictures();
    make_parts();
    // Starts at phase[1], so the step number just written is kept while the order's state and its
    // side bits are cleared.
    memset(g->phase + 1, 0, 3);
    memset(g->screen + 6, 0, 10);
    g->draw_flag = 0;
    gsnd_common_sound(SET_UP_SOUND, PAN_MIDDLE);
    play_music();
}

void step_intro(void) {
    if (flow_any_attack_pressed()) {
        // A press jumps to the last intro frame, and the next frame without one moves on to the
        // order. The parts see the jumped clock at once.
        flow_set_screen_word(CLOCK_WORD, INTRO_END);
        return;
    }
    flow_set_screen_word(CLOCK_WORD, scene_clock() + 1);
    if (scene_clock() > INTRO_END) {
        flow_game()->phase[0] = 2;
        flow_set_screen_word(CLOCK_WORD, ORDER_CLOCK);
    }
}

void step_order(void) {
    GameStateView* g = flow_game();
    // Cleared before the sides are stepped, so the word holds the picks of this frame alone.
    flow_set_screen_word(PICKS_WORD, 0);
    if (g->phase[1] == 0) {
        scene_versus_order_step(0);
        scene_versus_order_step(1);
        // Both sides are done. The wait of 60 starts on the next frame and passes 0 on its 61st
        // step.
        if (g->phase[2] == 3) {
            flow_set_screen_word(WAIT_WORD, ORDER_WAIT);
            g->phase[1] = 1;
        }
        return;
    }
    flow_set_screen_word(WAIT_WORD, flow_screen_word(WAIT_WORD) - 1);
    if (flow_screen_word(WAIT_WORD) < 0) g->phase[0] = 3;
}

void step_stage(void) {
    static const int16_t CUES[STAGE_CUES] = {240, 336, 650};
    flow_set_screen_word(CLOCK_WORD, scene_clock() + 1);
    for (int32_t i = 0; i < STAGE_CUES; ++i)
        if (scene_clock() == CUES[i]) gsnd_stage_sound(i);
    if (scene_clock() >= LEAVE_CLOCK || flow_any_attack_pressed()) flow_game()->phase[0] = 4;
}

void step_leave(void) {
    scene_start_fade(0, LEAVE_FRAMES, FADE_PANELS_CLOSE);
    gsnd_music_fade_out(MUSIC_FADE_FRAMES);
    flow_game()->phase[0] = 5;
}

void step_start_match(void) {
    // Waits for the closing panels, so the change to the match is not seen.
    if (scene_fade_frames_left() != 0) return;
    game_make_entry(&entry_record);
    game_apply_entry(&entry_record);
}

// Indexed by phase[0]. The steps write the next number as a plain figure, so the order here has to
// match them.
const FlowRoutine VERSUS_STEPS[] = {step_set_up, step_intro, step_order,
                                    step_stage,  step_leave, step_start_match};
enum : uint32_t { VERSUS_STEP_COUNT = sizeof VERSUS_STEPS / sizeof VERSUS_STEPS[0] };

} // namespace

void scene_log_once(int* logged, const char* text) {
    if (!(*logged)++) log_line("%s", text);
}

int16_t scene_clock(void) {
    return flow_screen_word(CLOCK_WORD);
}

// ---- Keyed tracks.

int32_t scene_key_count(const int16_t* keys, int16_t* closer) {
    *closer = 0;
    int32_t n = 0;
    int16_t key;
    // The walk stops at the longest list allowed, at the end of the readable data or at a closing
    // key. closer is left at 0 unless a closing key was really found.
    while (n < KEY_LIST_MOST && key_at(keys, n, &key)) {
        // Real keys are above 0, so 0 as well as any negative value closes a list.
        if (key <= 0) {
            *closer = key;
            return n;
        }
        ++n;
    }
    return n;
}

void scene_key_find(Object* object, const int16_t* keys) {
    find_segment(as_view(object), keys);
}

// Reads a track at the key and fraction that scene_key_find left in the object, n floats an
// element. On a result of 0 out is not written, and callers keep the old value.
int scene_key_track(const Object* object, const uint8_t* table, uint32_t rows, uint32_t row, int n,
                    float* out) {
    static int logged_row, logged_track;
    const ObjectView* o = view(object);
    if (row >= rows || game_table_size(table) < uint64_t(row + 1) * 8) {
        scene_log_once(&logged_row, "screens: a track row past its table");
        return 0;
    }
    const uint8_t* track;
    memcpy(&track, table + 8 * size_t(row), sizeof track);
    const int32_t k = o->key;
    const size_t element = 4 * size_t(n);
    if (!data_readable(track, element * size_t(k + 1))) {
        // A null track is an ordinary empty row and is not logged.
        if (track) scene_log_once(&logged_track, "screens: a track outside the game's data");
        return 0;
    }
    // A second_timer of 0 would divide by 0; it stands for a part without usable keys, which holds
    // element k.
    const float f = o->second_timer ? float(o->timer) / float(o->second_timer) : 0.0f;
    const int has_next = data_readable(track, element * size_t(k + 2)) && f != 0.0f;
    for (int i = 0; i < n; ++i) {
        float a, b;
        memcpy(&a, track + element * size_t(k) + 4 * size_t(i), 4);
        if (has_next) {
            memcpy(&b, track + element * size_t(k + 1) + 4 * size_t(i), 4);
            // A quarter of the way from 10 to 20 gives 12.5. If the next element cannot be read,
            // the value stays at the present one.
            out[i] = a + f * (b - a);
        } else {
            out[i] = a;
        }
    }
    return 1;
}

void scene_key_place(Object* object) {
    ObjectView* o = as_view(object);
    float v[3];
    if (!scene_key_track(object, game_table_versus_places(), PLACE_TRACKS, o->number, 3, v)) return;
    put_place(o, v);
    nudge(o);
}

void scene_key_turn_in(Object* object, const uint8_t* table, uint32_t rows) {
    ObjectView* o = as_view(object);
    // Item 255 asks for no turn and sets the angles to 0. The scale below has no such case: there
    // 255 is a row past the table and leaves the scale as it was.
    if (o->item == NO_TURN_ROW) {
        o->rotation[0] = o->rotation[1] = o->rotation[2] = 0.0f;
        return;
    }
    float v[3];
    if (scene_key_track(object, table, rows, o->item, 3, v)) memcpy(o->rotation, v, sizeof v);
}

void scene_key_scale_in(Object* object, const uint8_t* table, uint32_t rows) {
    ObjectView* o = as_view(object);
    float v[3];
    if (scene_key_track(object, table, rows, o->item, 3, v)) memcpy(o->scale, v, sizeof v);
}

void scene_key_turn(Object* object) {
    scene_key_turn_in(object, game_table_versus_turns(), TURN_TRACKS);
}

void scene_key_scale(Object* object) {
    scene_key_scale_in(object, game_table_versus_turns(), TURN_TRACKS);
}

void scene_scroll_row_show(Object* object, const uint8_t* table, uint32_t rows) {
    scroll_row_show(as_view(object), table, rows);
}

const Pad* scene_side_console_pad(int32_t side) {
    return console_pad(side_fighter(side));
}

int scene_key_readable(const void* p, uint64_t n) {
    return data_readable(p, n);
}

int scene_key_at(const int16_t* keys, int32_t i, int16_t* out) {
    return key_at(keys, i, out);
}

int scene_key_part_start(Object* object) {
    return start_part(as_view(object), object);
}

void scene_key_alpha(Object* object) {
    ObjectView* o = as_view(object);
    float v;
    // A negative row means the part has no alpha track, and colour[0] is left alone.
    if (o->versus_alpha >= 0 && scene_key_track(object, game_table_versus_alpha_track(), ALPHA_TRACKS,
                                                uint32_t(o->versus_alpha), 1, &v))
        o->colour[0] = v;
}

// ---- The versus screen.

void scene_versus_part(Object* object, uint32_t) {
    static int logged;
    ObjectView* o = as_view(object);
    // Kind 19 has no row in the table, so it must be caught before the lookup.
    if (o->kind == PART_INLINE) {
        inline_part(object);
        return;
    }
    if (o->kind >= PART_INLINE) {
        scene_log_once(&logged, "versus: a part number past the part table; it does nothing");
        return;
    }
    const PartRow row = VERSUS_PART_STEPS[o->kind];
    // A substate past its row calls nothing, so the index cannot run beyond PART_STEPS.
    if (o->substate < row.count) PART_STEPS[row.first + o->substate](object);
}

int32_t scene_versus_music(void) {
    const GameStateView* g = flow_game();
    if (g->players_in == 3 || g->play_mode == PLAY_VERSUS) return MUSIC_VERSUS;
    // The mark keeps the boss track from being started here, and -1 tells play_music to start
    // nothing.
    if (g->final_boss_tier) return g->boss_music_mark ? -1 : MUSIC_BOSS;
    const int32_t human = g->players_in == 1 ? 0 : 1;
    // With fewer than five stages cleared the versus track plays, from the fifth on the boss
    // track.
    return side_fighter(human)->stages_cleared < BOSS_STAGES ? MUSIC_VERSUS : MUSIC_BOSS;
}

void scene_versus_order_step(int32_t side) {
    GameStateView* g = flow_game();
    FighterView* f = side_fighter(side);
    switch (f->order_substate) {
    case 0:
        f->order_time = ORDER_FRAMES;
        f->order_substate = 1;
        // The plain order 0, 1, 2 is written first, so team_order is valid even if the choice
        // never gets as far as a pick.
        for (int i = 0; i < 3; ++i)
            f->team_order[i] = f->order_left[i] = uint8_t(i);
        f->order_members = int8_t(f->team_size);
        f->order_count = 0;
        // These modes end the choice silently. The sides below, with no human or no choice to
        // make, end it with marks and sound.
        if (special_mode()) {
            order_end(f, side);
        } else if (!((g->players_in >> side) & 1) || f->team_size <= 1 ||
                   (g->play_mode == PLAY_VERSUS && f->computer)) {
            order_announced(side);
            order_end(f, side);
        }
        break;
    case 1:
        order_choose(f, side);
        break;
    case 2:
        // A pause of 16 ends on the 17th step and returns to the choice with the time it had left.
        if (--f->order_pause < 0) f->order_substate = 1;
        break;
    default:
        break;
    }
}

void scene_versus_screen(void) {
    static int logged;
    GameStateView* g = flow_game();
    const uint8_t step = g->phase[0];
    // A pause stops everything but the set-up, which still runs so that the screen's objects exist
    // while paused.
    if (g->logic_paused && step != 0) return;
    if (step < VERSUS_STEP_COUNT)
        VERSUS_STEPS[step]();
    else
        scene_log_once(&logged, "versus: a screen step past the step table; it does nothing");
    // The parts run after the step, so they see this frame's clock and pick bits. The step that
    // builds them also runs them once.
    obj_run_list(SCREEN_PART_LIST);
    draw_queue_layer(1);
}

void scene_install_screen_kinds(void) {
    // Must be installed before any screen makes its parts, because those name their routine by
    // these numbers and not by pointer.
    ObjectKindTable[VERSUS_PART_KIND] = scene_versus_part;
    ObjectKindTable[RESULT_PART_KIND] = scene_result_part;
    ObjectKindTable[WIN_PART_KIND] = scene_win_part;
}
