// The opening's scene steps (attract step 2, by mode[2]), its clock and its camera driver. The
// clock is the console timer counted from the scenes' start: read once at the start and once a
// frame from scene 1 on, and never anywhere else, since every read moves the timer by one and
// with it every threshold below. Main thread (the game's fiber), once a frame.
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "game/flow/flow_hooks.h"
#include "game/flow/flow_views.h"
#include "game/flow/opening.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "runtime/files.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Byte offsets into the clock record and into Camera, plus the camera table's length in words:
// 8388 bytes make 2097 words, the bound word_ok holds every path index to.
enum : uint32_t {
    CLOCK_START = 8,    // bytes of the clock record: the start count,
    CLOCK_ELAPSED = 28, // the elapsed count
    CAMERA_WORDS = 8388 / 4,
    CAMERA_SPEED = 28, // camera 1's vertical speed in the title scene: Camera bytes 28-31,
                       // which the reset clears and nothing else reads
};

// LEAD_IN_FRAMES is counted down in screen word 2, while TITLE_TEXT_AFTER is compared with the
// same word counting up in the title scene.
enum : int32_t {
    PAN = 8,
    LEAD_IN_FRAMES = 240,
    LEAD_IN_SET = 12,
    OPENING_TRACK = 12,
    TITLE_TEXT_AFTER = 60,
};

// Rows {kind - 25, object count, list, link mode} of the entry sets.
const uint8_t opening_entry_counts[OPENING_ENTRY_SETS][4] = {
    {1, 2, 0, 1},  {1, 43, 4, 1}, {1, 27, 3, 1}, {1, 27, 1, 1}, {2, 150, 0, 1},
    {2, 35, 1, 1}, {3, 15, 0, 1}, {3, 78, 4, 1}, {4, 18, 0, 1}, {4, 35, 1, 1},
    {4, 2, 3, 1},  {5, 3, 0, 1},  {5, 34, 1, 1}, {6, 3, 0, 1},  {6, 16, 1, 0},
};

// Word indices into opening_camera_words of each path's times, eyes, targets and turns.
const int16_t opening_camera_paths[OPENING_CAMERA_PATHS][4] = {
    {0, 10, 40, -1},          {70, 79, 106, -1},      {133, 142, 166, -1},      {524, 190, 337, 484},
    {564, 310, 457, -1},      {969, 573, 771, 1035},  {1101, 1110, 1137, 1164}, {1449, 1173, 1311, -1},
    {1507, 1510, 1519, 1528}, {1663, 1531, 1597, -1}, {1877, 1685, 1781, 1909}, {-1, 1941, 2019, -1},
};

// The clock times at which scene 3 switches between its two flash layers.
const uint32_t opening_flash_times[OPENING_FLASH_TIMES] = {
    27692572, 28130360, 29005938, 29443726, 29881514, 30319302,
    31218826, 31668587, 32118348, 32568109, 33467633,
};

GameStateView* game(void) {
    return flow_game();
}

uint32_t clock_word(uint32_t at) {
    uint32_t v;
    memcpy(&v, gmem_opening_clock() + at, 4);
    return v;
}
void set_clock_word(uint32_t at, uint32_t v) {
    memcpy(gmem_opening_clock() + at, &v, 4);
}

// The elapsed count, once a frame from scene 1 on: a timer that runs backwards still grows.
void clock_update(void) {
    // The one timer read of a frame; everything else this frame uses the stored result through
    // opening_clock, so the thresholds all see the same time.
    const uint32_t now = flow_hooks.host_timer_read(), start = opening_clock_start();
    set_clock_word(CLOCK_ELAPSED, now >= start ? now - start : start - now);
}

// Steps mode[2] on and clears the stage in phase[2], which the next scene's switch or scene_end
// expects to find at 0. The rest of the calling scene still runs this frame, as flow_run_table has
// already picked its routine.
void next_step(void) {
    GameStateView* g = game();
    ++g->mode[2];
    g->phase[2] = 0;
}

void add_word(int32_t n, int32_t d) {
    flow_set_screen_word(n, flow_screen_word(n) + d);
}

// The fade out at the end of a scene and its wait: stage 0 waits for the clock to pass the
// scene's end, stage 1 counts screen word 0 below 0 and steps on.
void scene_end(uint32_t end, int32_t frames) {
    // The test is for below 0, so the wait is one frame longer than the fade: with frames = 8 the
    // word goes 7, 6 ... 0, -1 and the step changes on the ninth frame after the fade began. The
    // scene goes on moving and drawing meanwhile.
    GameStateView* g = game();
    if (g->phase[2] == 0) {
        if (opening_clock() > end) {
            scene_start_fade(FADE_WHITE, frames, FADE_OUT);
            flow_set_screen_word(0, frames);
            g->phase[2] = 1;
        }
        return;
    }
    add_word(0, -1);
    if (flow_screen_word(0) < 0) next_step();
}

// Filled by position in the opening_setup_N routines, so the field order matters. The entry sets
// made are first_entry up to first_entry + entries - 1, and countdown goes into screen word 0.
struct SceneSetup {
    int32_t camera_case, fog, set, first_entry, entries, countdown, fade_frames;
};

// The set-ups of scenes 2 to 6 (mode[2] 4, 6, 8, 10 and 12).
void scene_setup(const SceneSetup& s) {
    // Screen word 2 restarts at 0 because the scenes that use it count their frames up in it.
    flow_set_screen_word(2, 0);
    scene_reset_palette_requests();
    scene_reset_graphics();
    // The old scene's objects go before the new entry sets are made, or the two scenes' objects
    // would share the lists.
    obj_free_all();
    // The reset must come before opening_cameras, which then writes the starting positions, angles
    // and, for the title scene, camera 1's speed; the other way round they would be lost.
    stage_reset_cameras(CAMERAS_ONLY);
    opening_cameras(s.camera_case);
    scene_set_background_colour(0);
    draw_set_scene_fog(s.fog);
    scene_place_set(s.set);
    for (int32_t i = 0; i < s.entries; ++i)
        opening_spawn_entries(s.first_entry + i);
    flow_set_screen_word(0, s.countdown);
    scene_start_fade(FADE_WHITE, s.fade_frames, FADE_IN);
    next_step();
}

void run_lists(const int32_t* lists, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        obj_run_list(lists[i]);
}

// Indexed by mode[2], so the order is the running order. From index 3 on the scenes sit at odd
// indices and the set-ups at even ones, up to the title scene at 13 and opening_end at 14.
const FlowRoutine SCENE_STEPS[OPENING_SCENE_STEPS] = {
    opening_setup,   opening_lead_in, opening_start,   opening_scene_1,     opening_setup_2,
    opening_scene_2, opening_setup_3, opening_scene_3, opening_setup_4,     opening_scene_4,
    opening_setup_5, opening_scene_5, opening_setup_6, opening_title_scene, opening_end,
};

// ---------------------------------------------------------------- the camera paths

int word_ok(int32_t index, int32_t count) {
    // The whole run of count words must fit: an eye at index 2094 takes words 2094 to 2096 and
    // passes, one at 2095 fails. A negative index, the tables' sign for an absent part, fails too.
    return index >= 0 && index + count <= int32_t(CAMERA_WORDS);
}

uint32_t camera_word(int32_t index) {
    uint32_t v;
    memcpy(&v, game_table_opening_camera_words() + 4 * index, 4);
    return v;
}
float camera_float(int32_t index) {
    float v;
    memcpy(&v, game_table_opening_camera_words() + 4 * index, 4);
    return v;
}

// A key is readable when its time (for paths with times), eye, target and turn all lie inside
// the table; key indices stay inside the byte that keeps them.
int key_readable(const OpeningPath& p, int32_t k) {
    // Stopping at 254 lets a follower store k + 1 = 255 in its byte without wrapping to 0; key 255
    // itself is then unreadable and counts as the end.
    if (k < 0 || k > 254) return 0;
    if (p.times >= 0 && !word_ok(p.times + k, 1)) return 0;
    if (!word_ok(p.eyes + 3 * k, 3) || !word_ok(p.targets + 3 * k, 3)) return 0;
    return p.turns < 0 || word_ok(p.turns + k, 1);
}

// An unreadable key counts as the end as well as a marked one, and the check comes first so that
// the time is never loaded from outside the table. Only for paths with times.
int key_is_end(const OpeningPath& p, int32_t k) {
    if (!key_readable(p, k)) {
        static int logged;
        scene_log_once(&logged, "opening: a camera path runs to its table's end; its last key held");
        return 1;
    }
    return camera_word(p.times + k) == OPENING_CLOCK_END;
}

// Copies key k as it stands in the table. A path without turns leaves turn_degrees untouched, even
// when with_turn is set.
void take_key(Camera* c, const OpeningPath& p, int32_t k, int with_turn) {
    for (int i = 0; i < 3; ++i) {
        c->position[i] = camera_float(p.eyes + 3 * k + i);
        c->target[i] = camera_float(p.targets + 3 * k + i);
    }
    if (with_turn && p.turns >= 0) c->turn_degrees = camera_float(p.turns + k);
}

// Places the camera between keys k - 1 and k, so k must be at least 1 and both keys readable. The
// caller has already passed key k - 1's time and not yet reached key k's.
void interpolate(Camera* c, const OpeningPath& p, int32_t k, int with_turn, uint32_t clock) {
    const uint32_t from = camera_word(p.times + k - 1), to = camera_word(p.times + k);
    // The differences are taken as integers before the conversion to float: clock values here go
    // beyond 16777216, above which a float can no longer hold every whole number.
    const uint32_t span = to - from;
    // With keys at 1000 and 3000 and the clock at 1500, f is 500 / 2000 = 0.25. Two keys with
    // equal times would divide by zero, so the later key is taken whole.
    const float f = span ? float(clock - from) / float(span) : 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float e0 = camera_float(p.eyes + 3 * (k - 1) + i), e1 = camera_float(p.eyes + 3 * k + i);
        const float t0 = camera_float(p.targets + 3 * (k - 1) + i), t1 = camera_float(p.targets + 3 * k + i);
        c->position[i] = e0 + (e1 - e0) * f;
        c->target[i] = t0 + (t1 - t0) * f;
    }
    if (with_turn && p.turns >= 0) {
        const float r0 = camera_float(p.turns + k - 1), r1 = camera_float(p.turns + k);
        c->turn_degrees = r0 + (r1 - r0) * f;
    }
}

// Scales in place, so it may run only on values freshly taken from the table; a second call on the
// same values would give a hundredfold. That is why the per-frame cases call it only when
// opening_camera_follow returned 1.
void times_ten(Camera* c) {
    for (int i = 0; i < 3; ++i) {
        c->position[i] *= 10;
        c->target[i] *= 10;
    }
}

void set_fov(Camera* c, float degrees) {
    c->fov_degrees = degrees;
}

// ---------------------------------------------------------------- the title scene's cameras

uint32_t table_u32(const uint8_t* table, uint32_t i, uint32_t end, int* logged, const char* what) {
    // Entry i must fit whole; past the table the caller's end mark is returned, so a table without
    // its own mark still ends for the title routines.
    if (uint64_t(i + 1) * 4 > game_table_size(table)) {
        scene_log_once(logged, what);
        return end;
    }
    uint32_t v;
    memcpy(&v, table + 4 * i, 4);
    return v;
}

// The middle value (the vertical speed) of row i of opening_title_heights; 0 past the table.
float height_speed(uint32_t i) {
    const uint8_t* table = game_table_opening_title_heights();
    // Rows are 12 bytes, three 4-byte values, so the middle one starts 4 bytes in; the whole row
    // must lie inside the table.
    if (uint64_t(i + 1) * 12 > game_table_size(table)) return 0.0f;
    float v;
    memcpy(&v, table + 12 * i + 4, 4);
    return v;
}

float camera_speed(const Camera* c) {
    float v;
    memcpy(&v, reinterpret_cast<const uint8_t*>(c) + CAMERA_SPEED, 4);
    return v;
}
void set_camera_speed(Camera* c, float v) {
    memcpy(reinterpret_cast<uint8_t*>(c) + CAMERA_SPEED, &v, 4);
}

// Camera 0's frames through opening_title_frames (key in mode[3]), back to frame 1 and key 1 at
// the end mark.
void title_frames(Camera* eye) {
    static int logged;
    GameStateView* g = game();
    // Counted before the compare, and before title_bounce reads the same counter later in the
    // frame.
    ++eye->frames;
    uint32_t k = g->mode[3];
    const uint8_t* table = game_table_opening_title_frames();
    const char* what = "opening: the title frames run to their table's end";
    if (uint32_t(int32_t(eye->frames)) >= table_u32(table, k, OPENING_FRAME_END, &logged, what)) {
        ++k;
        // The k > 255 test comes first because the key must go back into the byte mode[3], where
        // 256 would turn into 0.
        if (k > 255 || table_u32(table, k, OPENING_FRAME_END, &logged, what) == OPENING_FRAME_END) {
            eye->frames = 1;
            k = 1;
        }
    }
    g->mode[3] = uint8_t(k);
}

// The bounce: key k = phase[0] through opening_title_lifts by camera 0's frames; camera 1's
// speed the middle value of the heights rows k - 1 and k interpolated (row k - 1's at the end
// mark), added to its eye's and target's height each frame.
void title_bounce(const Camera* eye, Camera* flat) {
    static int logged;
    GameStateView* g = game();
    const uint8_t* lifts = game_table_opening_title_lifts();
    const char* what = "opening: the title lifts run to their table's end";
    uint32_t k = g->phase[0];
    const uint32_t frames = uint32_t(int32_t(eye->frames));
    // Once the key rests on the end mark this block is skipped, and the speed last stored in the
    // camera goes on being added below.
    if (table_u32(lifts, k, OPENING_FRAME_END, &logged, what) != OPENING_FRAME_END) {
        // At most one key is passed per frame, and the limit at 255 keeps the byte phase[0] from
        // wrapping back to the first key.
        if (frames >= table_u32(lifts, k, OPENING_FRAME_END, &logged, what) && k < 255) ++k;
        const uint32_t to = table_u32(lifts, k, OPENING_FRAME_END, &logged, what);
        if (k == 0) {
            set_camera_speed(flat, height_speed(0));
        } else if (to == OPENING_FRAME_END) {
            set_camera_speed(flat, height_speed(k - 1));
        } else {
            const uint32_t from = table_u32(lifts, k - 1, OPENING_FRAME_END, &logged, what);
            // With lifts at frames 10 and 30 and the counter at 15, f is 5 / 20 = 0.25, a quarter
            // of the way from row k - 1's speed to row k's.
            const float f = to != from ? float(frames - from) / float(to - from) : 1.0f;
            const float a = height_speed(k - 1), b = height_speed(k);
            set_camera_speed(flat, a + (b - a) * f);
        }
        g->phase[0] = uint8_t(k);
    }
    const float speed = camera_speed(flat);
    // Eye and target move by the same amount, so the camera slides up or down without tilting.
    flat->position[1] += speed;
    flat->target[1] += speed;
}

Camera* cam(int32_t n) {
    return matchobj_camera(n);
}

// The three bytes are the path keys of up to three cameras. phase[2], the scene's stage, and
// phase[3], the flash count, are left alone on purpose of their own users.
void keys_cleared(void) {
    GameStateView* g = game();
    g->mode[3] = 0;
    g->phase[0] = 0;
    g->phase[1] = 0;
}

} // namespace

// ---------------------------------------------------------------- the clock

uint32_t opening_clock(void) {
    // Gives the count stored by clock_update and does not touch the timer, so it can be called as
    // often as needed in a frame.
    return clock_word(CLOCK_ELAPSED);
}
uint32_t opening_clock_start(void) {
    return clock_word(CLOCK_START);
}
// Clears bytes 0-7, 12-19 and 24-31. The elapsed count at 28 is among them; the start count at 8
// is not, and keeps its old value until opening_start writes it.
void opening_clock_clear(void) {
    uint8_t* c = gmem_opening_clock();
    memset(c, 0, 8);
    memset(c + 12, 0, 8);
    memset(c + 24, 0, 8);
}

// ---------------------------------------------------------------- the scene steps

void flow_opening(void) {
    static FlowTable steps = {"opening", SCENE_STEPS, OPENING_SCENE_STEPS, 0};
    // Steps 0 to 2 are left out: the start count is only taken in step 2, by opening_start's own
    // read. The update comes before the step so that the scene tests this frame's time.
    if (game()->mode[2] > 2) clock_update();
    flow_run_table(&steps, game()->mode[2]);
}

void opening_setup(void) {
    // While files are still loading nothing is changed, so the step simply runs again next frame.
    if (game_files_pending()) return;
    GameStateView* g = game();
    g->mode[3] = 0;
    memset(g->phase, 0, 4);
    flow_set_screen_word(2, 0);
    scene_clear_transition();
    scene_reset_palette_requests();
    scene_reset_graphics();
    obj_free_all();
    opening_clock_clear();
    stage_reset_cameras(CAMERAS_ONLY);
    opening_cameras(0);
    scene_set_background_colour(0);
    draw_set_scene_fog(0);
    gsnd_load_opening_bank();
    ++g->mode[2];
    // Set to exactly LEAD_IN_FRAMES, because opening_lead_in recognises its first frame by that
    // value.
    flow_set_screen_word(2, LEAD_IN_FRAMES);
}

void opening_lead_in(void) {
    // The value before the decrement picks the work: 240 on the first frame places the set, 239 on
    // the second starts the music. The 240th frame finds 1, clears the word and steps on.
    const int16_t w = flow_screen_word(2);
    if (w == LEAD_IN_FRAMES) scene_place_set(LEAD_IN_SET);
    if (w == LEAD_IN_FRAMES - 1) {
        gsnd_music_play(OPENING_TRACK);
        gsnd_silence();
    }
    flow_set_screen_word(2, w - 1);
    if (w - 1 < 1) {
        ++game()->mode[2];
        flow_set_screen_word(2, 0);
    }
}

void opening_start(void) {
    for (int32_t n = 0; n < 4; ++n)
        opening_spawn_entries(n);
    // Scene 1 sets this word again to 6 when its fade begins.
    flow_set_screen_word(0, 1400);
    gsnd_music_mute();
    // The start count is stored and the elapsed count zeroed in the same frame; clock_update first
    // runs on the next one, when mode[2] is 3.
    set_clock_word(CLOCK_START, flow_hooks.host_timer_read());
    set_clock_word(CLOCK_ELAPSED, 0);
    // phase[2] is still 0 from opening_setup, so scene 1 starts in its first stage without
    // next_step.
    ++game()->mode[2];
}

void opening_scene_1(void) {
    GameStateView* g = game();
    add_word(2, 1);
    const uint32_t clock = opening_clock();
    // Stages in phase[2]: wait for the sound's time, wait for the scene's end, then count the fade
    // out. One stage at most is passed per frame, and the cameras, lists and layer below run in
    // all of them.
    switch (g->phase[2]) {
    case 0:
        if (clock > 3083577) {
            gsnd_scene_sound(0, PAN);
            g->phase[2] = 1;
        }
        break;
    case 1:
        if (clock > 19499527) {
            scene_start_fade(FADE_WHITE, 6, FADE_OUT);
            flow_set_screen_word(0, 6);
            g->phase[2] = 2;
        }
        break;
    default:
        add_word(0, -1);
        if (flow_screen_word(0) < 0) next_step();
        break;
    }
    opening_cameras(1);
    // The lists are those that entry sets 0 to 3, made by opening_start, put their objects on; a
    // list missing here would leave its objects standing still.
    const int32_t lists[] = {0, 1, 3, 4};
    run_lists(lists, 4);
    draw_queue_layer(2);
}

void opening_setup_2(void) {
    // Read by position: camera case 2, fog 2, set 13, entry sets 4 and 5, 750 into screen word 0
    // and a fade in of 4 frames.
    scene_setup({2, 2, 13, 4, 2, 750, 4});
}

void opening_scene_2(void) {
    add_word(2, 1);
    scene_end(26650326, 8);
    // Camera cases go in pairs: the set-up called the even case 2, and the scene calls the odd
    // case 3 each frame.
    opening_cameras(3);
    const int32_t lists[] = {0, 1};
    run_lists(lists, 2);
    draw_queue_layer(2);
}

void opening_setup_3(void) {
    scene_setup({4, 2, 14, 6, 2, 490, 4});
    // The count of flash times passed starts again here, since neither next_step nor keys_cleared
    // touches phase[3].
    game()->phase[3] = 0;
}

void opening_scene_3(void) {
    GameStateView* g = game();
    add_word(2, 1);
    scene_end(34650254, 6);
    opening_cameras(5);
    const int32_t lists[] = {0, 1, 4};
    run_lists(lists, 3);
    uint32_t n = g->phase[3];
    // A loop, so a slow frame that passes several times still ends on the right count. At 28200000
    // two times have passed, n is 2 and layer 3 is queued; at 27700000 n is 1 and it is layer 4.
    // After all 11 times it stays on layer 4.
    while (n < OPENING_FLASH_TIMES && opening_clock() >= opening_flash_times[n])
        ++n;
    g->phase[3] = uint8_t(n);
    draw_queue_layer(n % 2 == 0 ? 3 : 4);
}

void opening_setup_4(void) {
    // Entry sets 8, 9 and 10, which go on lists 0, 3 and 1 between them, the lists opening_scene_4
    // runs.
    scene_setup({6, 2, 15, 8, 3, 190, 4});
}

void opening_scene_4(void) {
    scene_end(39175928, 6);
    opening_cameras(7);
    const int32_t lists[] = {0, 1, 3};
    run_lists(lists, 3);
    draw_queue_layer(5);
}

void opening_setup_5(void) {
    scene_setup({8, 1, 16, 11, 2, 220, 4});
}

void opening_scene_5(void) {
    scene_end(41842928, 6);
    opening_cameras(9);
    const int32_t lists[] = {0, 1};
    run_lists(lists, 2);
    draw_queue_layer(6);
}

void opening_setup_6(void) {
    // The 590 is the title's holding time in frames, which opening_title_scene starts counting
    // only after its last sound.
    scene_setup({10, 1, 17, 13, 2, 590, 8});
}

void opening_title_scene(void) {
    GameStateView* g = game();
    add_word(2, 1);
    // Word 2 starts at 0 and is raised first, so the text appears from the scene's 61st frame on.
    if (flow_screen_word(2) > TITLE_TEXT_AFTER) {
        flow_print_copyright();
        draw_queue_layer(7);
        flow_attract_prompt();
    }
    const uint32_t clock = opening_clock();
    switch (g->phase[2]) {
    case 0:
        if (clock > 42499999) {
            gsnd_scene_sound(4, PAN);
            g->phase[2] = 1;
        }
        break;
    case 1:
        if (clock > 46016922) {
            gsnd_scene_sound(1, PAN);
            g->phase[2] = 2;
        }
        break;
    case 2:
        if (clock > 49499999) {
            gsnd_scene_sound(g->overseas_version ? 3 : 2, PAN);
            g->phase[2] = 3;
        }
        break;
    case 3:
        // From here on the scene runs by frames and not by the clock: the 590 from opening_setup_6
        // lasts 591 frames to fall below 0, then the word is reused for the 8-frame fade.
        add_word(0, -1);
        if (flow_screen_word(0) < 0) {
            scene_start_fade(FADE_WHITE, 8, FADE_OUT);
            flow_set_screen_word(0, 8);
            g->phase[2] = 4;
        }
        break;
    default:
        add_word(0, -1);
        if (flow_screen_word(0) < 0) next_step();
        break;
    }
    opening_cameras(11);
    const int32_t lists[] = {0, 1, 5};
    run_lists(lists, 3);
    draw_queue_layer(2);
}

void opening_end(void) {
    GameStateView* g = game();
    // Leaves the scene steps through mode[1], with mode[2] and the stage bytes back at 0 so that a
    // later run begins at opening_setup.
    ++g->mode[1];
    g->mode[2] = 0;
    g->mode[3] = 0;
    memset(g->phase, 0, 4);
    scene_clear_transition();
}

// ---------------------------------------------------------------- the entry sets

void opening_spawn_entries(int32_t n) {
    static int logged_set, logged_rows;
    if (n < 0 || n >= OPENING_ENTRY_SETS) {
        scene_log_once(&logged_set, "opening: no such entry set; nothing made");
        return;
    }
    const uint8_t* counts = opening_entry_counts[n];
    const uint8_t* table = game_table_opening_entries();
    // The table holds one 8-byte pointer per set; set n's pointer must lie wholly inside it before
    // it is copied out.
    if (game_table_size(table) < uint64_t(n + 1) * 8) return;
    const uint8_t* rows;
    memcpy(&rows, table + 8 * n, sizeof rows);
    if (!rows) return; // the game's data holds no set here
    uint32_t count = counts[1];
    const uint64_t room = gmem_holds(rows, uint64_t(count) * 8) ? uint64_t(count) * 8 : game_table_room(rows);
    if (room < uint64_t(count) * 8) {
        scene_log_once(&logged_rows, "opening: an entry set runs past its table; its rows there made");
        // Only whole rows are made: 100 bytes of room give 12 rows of 8.
        count = uint32_t(room / 8);
    }
    const uint8_t* refs = gmem_system_picture_refs();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* row = rows + 8 * i;
        Object* object = obj_alloc(nullptr, counts[2], counts[3] ? LINK_END : LINK_FRONT);
        // When no object can be had the rest of the set is dropped, and those already made stay.
        if (!object) return;
        ObjectView* o = view(object);
        // The table stores the kind less 25, so its values 1 to 6 become routines 26 to 31.
        o->routine = 25 + counts[0];
        o->opening_model = row[0];
        o->picture = row[0];
        o->model = scene_picture_model(refs, row[0]);
        o->number = row[1];
        o->item = row[2];
        o->kind = row[3];
        o->character = row[4];
        for (int v = 0; v < 3; ++v)
            o->opening_values[v] = row[5 + v];
    }
}

// ---------------------------------------------------------------- the cameras

OpeningPath opening_camera_path(int32_t n) {
    // A number outside the table gives a path whose eyes index is -1, which key_readable rejects
    // for key 0; the callers rely on that and need no range check of their own.
    if (n < 0 || n >= OPENING_CAMERA_PATHS) return OpeningPath{-1, -1, -1, -1};
    const int16_t* r = opening_camera_paths[n];
    return OpeningPath{r[0], r[1], r[2], r[3]};
}

// Puts the camera on the path's first key, unscaled and with no roll set. The follow key is not
// touched, so the caller must clear it as well.
void opening_camera_start(Camera* camera, int32_t n, int with_turn) {
    const OpeningPath p = opening_camera_path(n);
    if (!camera || !key_readable(p, 0)) return;
    take_key(camera, p, 0, with_turn);
}

// Returns 1 when the camera was written this call and 0 when it was left alone, so the caller
// knows whether to turn and scale it. The caller owns the key byte, which names the next key to
// reach.
int opening_camera_follow(Camera* camera, int32_t n, uint8_t* key, int with_turn, int catch_up) {
    const OpeningPath p = opening_camera_path(n);
    if (!camera || !key_readable(p, 0)) return 0;
    // A path without times has nothing to follow, so the camera is held on its first key.
    if (p.times < 0) {
        take_key(camera, p, 0, with_turn);
        return 1;
    }
    const uint32_t clock = opening_clock();
    // The key is a byte and grows by one each round, so 256 rounds are enough for any path.
    for (int round = 0; round < 256; ++round) {
        const int32_t k = *key;
        if (key_is_end(p, k)) {
            // Hold the last key: never past the end mark, never outside the table.
            take_key(camera, p, k > 0 && key_readable(p, k - 1) ? k - 1 : 0, with_turn);
            return 1;
        }
        if (clock < camera_word(p.times + k)) {
            if (k == 0)
                take_key(camera, p, 0, with_turn);
            else
                interpolate(camera, p, k, with_turn, clock);
            return 1;
        }
        // The clock has reached key k. With times 100, 200 and 300, key 0 and the clock at 250,
        // catch_up goes on to halfway between the second and third keys in one call; without it
        // the camera takes the first key now, the second on the next call, and interpolates only
        // after that.
        take_key(camera, p, k, with_turn);
        *key = uint8_t(k + 1);
        if (!catch_up) return 1;
    }
    return 1;
}

void opening_camera_turn(Camera* camera) {
    // Turns degrees into units of 65536 to the circle, with a half added for rounding: 90 gives
    // 16384 and 10 gives 1820.
    const double v = double(camera->turn_degrees) * 65536.0 / 360.0 + 0.5;
    // A conversion to int32_t is undefined for NaN or a value out of range, so NaN becomes 0 and
    // the rest is held to the type's limits first.
    int32_t r;
    if (!(v == v))
        r = 0;
    else if (v >= 2147483647.0)
        r = 2147483647;
    else if (v <= -2147483648.0)
        r = -2147483647 - 1;
    else
        r = int32_t(v);
    camera->roll = uint32_t(r);
}

// Even cases put the cameras at the start of a scene and clear their keys, the odd case after each
// moves them once a frame. mode[3] is camera 0's key, phase[0] and phase[1] those of the second
// and third path in use.
void opening_cameras(int32_t n) {
    GameStateView* g = game();
    Camera *c0 = cam(0), *c1 = cam(1), *c2 = cam(2), *c3 = cam(3);
    switch (n) {
    case 0:
        opening_camera_start(c0, 0, 0);
        opening_camera_start(c1, 0, 0);
        set_fov(c0, 60);
        set_fov(c1, 60);
        opening_camera_start(c2, 2, 0);
        set_fov(c2, 60);
        opening_camera_start(c3, 1, 0);
        set_fov(c3, 55);
        keys_cleared();
        break;
    case 1:
        if (opening_camera_follow(c0, 0, &g->mode[3], 0, 0)) times_ten(c0);
        // Camera 1 copies camera 0 after the scaling, so both share one path and one key.
        memcpy(c1->position, c0->position, sizeof c0->position);
        memcpy(c1->target, c0->target, sizeof c0->target);
        opening_camera_follow(c3, 1, &g->phase[0], 0, 0);
        if (opening_camera_follow(c2, 2, &g->phase[1], 0, 0)) times_ten(c2);
        break;
    case 2:
        opening_camera_start(c0, 3, 1);
        set_fov(c0, 55);
        opening_camera_start(c1, 4, 0);
        set_fov(c1, 140);
        // About 10 degrees. Case 3 follows path 4 without turns, so this roll stays for the whole
        // scene.
        c1->roll = 1820;
        g->mode[3] = 0;
        g->phase[0] = 0;
        break;
    case 3:
        if (opening_camera_follow(c0, 3, &g->mode[3], 1, 0)) {
            opening_camera_turn(c0);
            times_ten(c0);
        }
        opening_camera_follow(c1, 4, &g->phase[0], 0, 0);
        break;
    case 4:
        opening_camera_start(c0, 5, 1);
        set_fov(c0, 55);
        opening_camera_start(c1, 6, 1);
        set_fov(c1, 55);
        keys_cleared();
        break;
    case 5:
        if (opening_camera_follow(c0, 5, &g->mode[3], 1, 0)) {
            opening_camera_turn(c0);
            times_ten(c0);
        }
        if (opening_camera_follow(c1, 6, &g->phase[0], 1, 0)) opening_camera_turn(c1);
        break;
    case 6:
        opening_camera_start(c0, 7, 0);
        times_ten(c0);
        set_fov(c0, 55);
        opening_camera_start(c1, 8, 1);
        set_fov(c1, 55);
        opening_camera_start(c2, 9, 0);
        set_fov(c2, 55);
        keys_cleared();
        break;
    case 7:
        // The only case that follows with catch_up, so these three cameras can pass several keys
        // in one frame.
        if (opening_camera_follow(c0, 7, &g->mode[3], 0, 1)) times_ten(c0);
        if (opening_camera_follow(c1, 8, &g->phase[0], 1, 1)) opening_camera_turn(c1);
        opening_camera_follow(c2, 9, &g->phase[1], 0, 1);
        break;
    case 8: {
        opening_camera_start(c0, 10, 0);
        opening_camera_start(c1, 10, 0);
        const OpeningPath p5 = opening_camera_path(5);
        if (key_readable(p5, 0)) c0->turn_degrees = c1->turn_degrees = camera_float(p5.turns);
        set_fov(c0, 55);
        set_fov(c1, 55);
        keys_cleared();
        break;
    }
    case 9:
        if (opening_camera_follow(c0, 10, &g->mode[3], 1, 0)) {
            opening_camera_turn(c0);
            times_ten(c0);
        }
        memcpy(c1->position, c0->position, sizeof c0->position);
        memcpy(c1->target, c0->target, sizeof c0->target);
        // The roll is copied too, so this must stay after opening_camera_turn has worked it out
        // for camera 0.
        c1->roll = c0->roll;
        break;
    case 10: {
        opening_camera_start(c0, 11, 0);
        set_fov(c0, 55);
        // Camera 1 follows no path here: it looks at the origin from one unit away, and
        // title_bounce then moves it only up and down.
        const float eye[3] = {0, 0, 1};
        memcpy(c1->position, eye, sizeof eye);
        memset(c1->target, 0, sizeof c1->target);
        set_fov(c1, 90);
        set_camera_speed(c1, height_speed(0));
        g->mode[3] = 0;
        g->phase[0] = 0;
        // title_frames raises the counter before using it, so the first title frame is 1, the same
        // number it goes back to when it loops.
        c0->frames = 0;
        times_ten(c0);
        break;
    }
    case 11:
        title_camera_sway(c0);
        // title_frames must come before title_bounce, which reads the frame counter raised here.
        title_frames(c0);
        title_bounce(c0, c1);
        break;
    default: {
        static int logged;
        // An unknown case leaves cameras and keys as they were and is logged only once, though it
        // may come up every frame.
        scene_log_once(&logged, "opening: no such camera case; nothing moved");
        break;
    }
    }
}
