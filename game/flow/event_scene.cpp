// The event scene: about ten seconds on stage 7's background before a special fight, with the
// stage camera gliding in, nine flat pictures popping in and out and one spoken line of each
// side's first fighter; Start skips it. Also the skip test and the interpolations the story
// scenes and the ending share.
//
// Every row is read inside its table: a key or line list without its end row ends at its
// table's end (logged once a run), an index past a table reads nothing.
#include "game/flow/story.h"
#include "game/flow/story_rows.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "draw/front_end.h"
#include "draw/layers.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "runtime/files.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Runs as a small state machine: event_scene does one frame a call and returns 1 on the frame the
// scene ends, else 0. set_up waits for pending files, builds the stage and spawns the pictures in
// the same frame; from then on play counts down the camera keys and the lines, while event_actor
// counts down each picture's own key list. Progress is kept in game state: the step in phase[3],
// the counters in screen words 2 to 5, a picture's timer and key number in its object. Camera and
// pictures share one scheme, in which key_value blends from the previous key's table entry to the
// current one's. The end row or Start leads to STEP_CLOSE, which waits for the fade before
// clean_up.
enum : int32_t {
    STEP_SETUP = 0,
    STEP_SPAWN = 1,
    STEP_PLAY = 2,
    STEP_CLOSE = 3,
    STEP_CLEAN = 4,
    STEP_DONE = 0xFF,
    LINE_COUNT_WORD = 2,
    LINE_INDEX_WORD = 3,
    KEY_COUNT_WORD = 4,
    KEY_INDEX_WORD = 5,
    EVENT_STAGE = 7,
    EVENT_SET = 33,
    PANEL_FRAMES_EVENT = 40,
    KEY_ROW = 8,
    LINE_ROW = 4,
    ACTOR_ROW = 4,
    ACTOR_KEY_ROW = 8,
    PLACE_ROW = 12,
    VIEW_ROW = 4,
    ACTOR_LAYERS = 4,
    ACTOR_KEY_LISTS = 9,
    LINE_LISTS = 2,
    FIGHTERS = 48,
    SPEAKER_MESSAGE_BASE = 192,
    SKIP_FADE_FRAMES = 20,
    SKIP_MUSIC_FRAMES = 40,
};

// One mark for each kind of table, except g_logged_rows, which place_of and the layer check in
// event_scene_spawn share.
int g_logged_keys, g_logged_lines, g_logged_actors, g_logged_actor_keys, g_logged_rows;

// Returns a reference, so assigning to step() writes the game state's byte directly.
uint8_t& step(void) {
    return flow_game()->phase[3];
}

// Copies the bytes because a row in a byte table need not be aligned for a 16-bit read.
int16_t s16_at(const uint8_t* p) {
    int16_t v;
    memcpy(&v, p, 2);
    return v;
}

// Row i of the camera keys; a row past the table reads as the end row.
const uint8_t* camera_key(int32_t i) {
    const SceneRows rows = scene_rows(game_table_event_keys(), KEY_ROW);
    const uint8_t* row = scene_row(rows, i);
    if (!row)
        scene_log_once(&g_logged_keys, "event scene: the camera keys run to their table's end; ended there");
    return row;
}
// A missing row and an end row both give -1, so callers have one value to test.
int16_t key_frames(const uint8_t* row) {
    return row ? s16_at(row) : int16_t(-1);
}

// Entry i (3 floats) of a table of places; false (out untouched) past the table.
bool place_of(const uint8_t* table, int32_t i, float* out) {
    // The index arrives as a signed byte widened by the caller, so values above 127 in a key row
    // come in negative.
    const uint8_t* row = scene_row(scene_rows(table, PLACE_ROW), i);
    if (!row) {
        scene_log_once(&g_logged_rows, "event scene: a place row lies past its table; left unchanged");
        return false;
    }
    memcpy(out, row, PLACE_ROW);
    return true;
}

// The list is chosen again on each call, so players_in has to stay the same through the scene for
// the line index to keep its meaning.
SceneRows line_list(void) {
    const uint32_t which = flow_game()->players_in == 1 ? 0 : 1;
    return scene_rows_by_ref(game_table_event_lines(), which, LINE_ROW);
}

const uint8_t* line_row(int32_t i) {
    const uint8_t* row = scene_row(line_list(), i);
    if (!row)
        scene_log_once(&g_logged_lines, "event scene: a line list runs to its table's end; ended there");
    return row;
}

Camera* camera0(void) {
    return matchobj_camera(0);
}

void set_up(void) {
    GameStateView* g = flow_game();
    // Nothing is touched while files are pending; the step stays at STEP_SETUP and the next frame
    // tries again.
    if (game_files_pending()) return;
    step() = STEP_SPAWN;
    // Clears screen words 4 to 6 (6 bytes from offset 8). The line's words 2 and 3 are set by
    // event_scene_spawn.
    memset(g->screen + 2 * KEY_COUNT_WORD, 0, 6);
    g->event_skipped = 0;
    scene_reset_palette_requests();
    scene_reset_graphics();
    // Has to come before event_scene_spawn below, which allocates the scene's own objects.
    obj_free_all();
    scene_cancel_file_load();
    gmem_stage_number()[0] = EVENT_STAGE;
    stage_reset_cameras(CAMERAS_FIGHT);
    scene_set_background_colour(0);
    flow_stage_fog();
    flow_stage_lights();
    const uint8_t* key = camera_key(0);
    Camera* c = camera0();
    if (key) {
        place_of(game_table_event_eyes(), int8_t(key[2]), c->position);
        place_of(game_table_event_targets(), int8_t(key[3]), c->target);
        // The field of view is read from key 0 alone; event_camera_step moves only the eye and the
        // target.
        const uint8_t* view_row = scene_row(scene_rows(game_table_event_views(), VIEW_ROW), int8_t(key[4]));
        if (view_row) memcpy(&c->fov_degrees, view_row, 4);
    }
    c->vertical_shift = 0;
    // Without a key 0 the count is -1, so the first frame of play moves to key 1, finds no row
    // either and closes the scene.
    flow_set_screen_word(KEY_COUNT_WORD, key_frames(key));
    scene_load_set(EVENT_SET);
    scene_load_set(0);
    game_load_demo_messages();
    // Spawning in the same frame leaves the step at STEP_PLAY, so the next frame goes straight to
    // play.
    event_scene_spawn();
}

void play(void) {
    // The count drops before it is tested: a key entered with 30 frames is shown at counts 30 down
    // to 1, and the next key starts on the frame that would reach 0.
    flow_set_screen_word(KEY_COUNT_WORD, flow_screen_word(KEY_COUNT_WORD) - 1);
    if (flow_screen_word(KEY_COUNT_WORD) <= 0) {
        const int32_t index = flow_screen_word(KEY_INDEX_WORD) + 1;
        flow_set_screen_word(KEY_INDEX_WORD, index);
        const uint8_t* row = camera_key(index);
        flow_set_screen_word(KEY_COUNT_WORD, key_frames(row));
        // Byte 6 starts the closing panels as the key is entered; later keys go on playing beneath
        // them, and Start is ignored while the fade runs.
        if (row && row[6] == 1) scene_start_fade(FADE_WHITE, PANEL_FRAMES_EVENT, FADE_PANELS_CLOSE);
        // Returning here leaves the camera where the last key put it, since the end row holds no
        // move to make.
        if (flow_screen_word(KEY_COUNT_WORD) == -1) {
            step() = STEP_CLOSE;
            return;
        }
    }
    event_camera_step();
    // The line: a countdown through the chosen line table, a request made anew every frame.
    int16_t count = flow_screen_word(LINE_COUNT_WORD);
    if (count < 0) return;
    count = int16_t(count - 1);
    flow_set_screen_word(LINE_COUNT_WORD, count);
    // A row entered with 60 frames speaks for 60 (counts 60 to 1), but the first row for 59,
    // because its count was set at spawn and drops before its first use. A row entered with 0
    // drops to -1 on the next frame, which stops the lines as an end row does.
    if (count == 0) {
        const int32_t index = flow_screen_word(LINE_INDEX_WORD) + 1;
        flow_set_screen_word(LINE_INDEX_WORD, index);
        const uint8_t* next = line_row(index);
        count = next ? s16_at(next) : int16_t(-1);
        flow_set_screen_word(LINE_COUNT_WORD, count);
        if (count < 0) return; // the end row stops the lines
    }
    const uint8_t* row = line_row(flow_screen_word(LINE_INDEX_WORD));
    // The byte is unsigned, so -1 reads as 255 and fails the same test. No message layer is queued
    // for that frame.
    if (!row || row[3] > 1) return; // -1 nobody; only sides 0 and 1 speak
    const int32_t side = row[3];
    const uint8_t first = flow_fighter(side)->team[0];
    const uint8_t* marks = game_table_character_marks();
    const uint8_t* styles = game_table_speech_styles();
    // An unknown fighter, or one past the table, falls back to mark 0.
    const uint32_t mark = first < FIGHTERS && game_table_size(marks) > first ? marks[first] : 0;
    uint8_t* request = gmem_message_state();
    // Fighter 5 asks for message 197. The sum is cut to a byte, so it stays distinct only for
    // fighters below 64.
    request[0] = uint8_t(first + SPEAKER_MESSAGE_BASE);
    request[1] = row[2];
    // Styles are two bytes a mark and the first is used: mark 3 reads byte 6, so the table must
    // hold at least 7 bytes.
    request[2] = game_table_size(styles) > 2 * uint64_t(mark) ? styles[2 * mark] : 0;
    request[3] = 1;
    draw_queue_layer(MESSAGE_LAYER);
}

void clean_up(void) {
    step() = STEP_DONE;
    // Clears screen words 2 to 6 (10 bytes from offset 4), so no counter of this scene is left for
    // the next user of those words.
    memset(flow_game()->screen + 2 * LINE_COUNT_WORD, 0, 10);
    flow_game()->event_skipped = 0;
    gsnd_music_stop();
}

// Sets three floats from row `index` of a table when the key's index differs from the previous
// key's (interpolated), or always on a snap key.
void key_value(const uint8_t* table, int32_t from_index, int32_t to_index, bool snap, int32_t frames,
               int32_t elapsed, float* value) {
    if (snap) {
        place_of(table, to_index, value);
        return;
    }
    // An unchanged index leaves the value as it stands, without reading the table.
    if (from_index == to_index) return;
    float from[3], to[3];
    // Both ends are read before anything is written, so a bad index leaves the value whole.
    // Reading them anew each frame also keeps rounding errors from adding up.
    if (!place_of(table, from_index, from) || !place_of(table, to_index, to)) return;
    scene_lerp_point(from, to, frames, elapsed, value);
}

// Object.kind holds the actor's row number here, and byte 1 of that row names its key list. A
// negative byte becomes a huge unsigned index, which lies past the table and gives no rows.
SceneRows actor_key_list(const Object* object) {
    const SceneRows actors = scene_rows(game_table_event_actors(), ACTOR_ROW);
    const uint8_t* actor = scene_row(actors, view(object)->kind);
    if (!actor) return SceneRows{};
    return scene_rows_by_ref(game_table_actor_keys(), uint32_t(int8_t(actor[1])), ACTOR_KEY_ROW);
}

const uint8_t* actor_key_at(const Object* object, int32_t i) {
    const uint8_t* row = scene_row(actor_key_list(object), i);
    if (!row)
        scene_log_once(&g_logged_actor_keys,
                       "event scene: an actor's key list runs to its table's end; ended there");
    return row;
}

void actor_from_key(ObjectView* o, const uint8_t* key) {
    // Writes 12 bytes from x on, so x and the two floats after it must stay next to each other in
    // ObjectView.
    place_of(game_table_actor_places(), int8_t(key[2]), &o->x);
    place_of(game_table_actor_sizes(), int8_t(key[3]), o->scale);
    place_of(game_table_actor_turns(), int8_t(key[4]), o->rotation);
}

} // namespace

void event_scene_spawn(void) {
    step() = STEP_PLAY;
    scene_clear_transition();
    stage_spawn_effects();
    flow_set_screen_word(LINE_INDEX_WORD, 0);
    const uint8_t* first_line = line_row(0);
    flow_set_screen_word(LINE_COUNT_WORD, first_line ? s16_at(first_line) : -1);
    text_glyph_cache_reset(0);
    memset(gmem_message_state(), 0, 4);
    const SceneRows actors = scene_rows(game_table_event_actors(), ACTOR_ROW);
    const uint8_t* layers = game_table_event_actor_layers();
    for (uint32_t n = 0;; ++n) {
        const uint8_t* row = scene_row(actors, n);
        if (!row) {
            scene_log_once(&g_logged_actors,
                           "event scene: the actor rows run to their table's end; ended there");
            break;
        }
        // A negative picture number is the end row, so the casts of row[0] below never see a
        // negative value.
        if (int8_t(row[0]) < 0) break;
        const uint32_t layer = uint32_t(int8_t(row[3]));
        // A negative layer byte turns into a huge unsigned number and fails the same test. Only
        // this actor is left out; running out of objects ends the loop instead.
        if (layer >= ACTOR_LAYERS || game_table_size(layers) < ACTOR_LAYERS) {
            scene_log_once(&g_logged_rows, "event scene: an actor's layer lies past its table; not made");
            continue;
        }
        Object* object = obj_alloc(nullptr, layers[layer], LINK_FRONT);
        if (!object) break;
        ObjectView* o = view(object);
        o->routine = EVENT_ACTOR_KIND;
        // Must be set before actor_key_at, which finds the key list through it.
        o->kind = uint8_t(n);
        o->active = 0;
        o->actor_key = 0;
        const uint8_t* key = actor_key_at(object, 0);
        if (key) actor_from_key(o, key);
        o->draw_flags = 0x1F;
        o->picture = uint16_t(int8_t(row[0]));
        o->model = scene_picture_model(gmem_system_picture_refs(), int8_t(row[0]));
        // An actor without a first key gets -1 and stays hidden; its first run finds no next key
        // and retires it.
        o->timer = key ? s16_at(key) : int16_t(-1);
        o->active = key ? key[7] : 0;
    }
    scene_start_fade(FADE_WHITE, PANEL_FRAMES_EVENT, FADE_PANELS_OPEN);
    gsnd_music_stop();
    gsnd_music_play(EVENT_MUSIC);
}

void event_camera_step(void) {
    const int32_t index = flow_screen_word(KEY_INDEX_WORD);
    const uint8_t* row = camera_key(index);
    if (!row) return;
    Camera* c = camera0();
    const bool snap = row[5] != 0;
    const uint8_t* previous = index > 0 ? camera_key(index - 1) : nullptr;
    // The first key has no previous one to blend from, so it is treated as a snap; the index 0
    // passed below in its place is then not used.
    const bool jump = snap || !previous;
    const int32_t frames = s16_at(row);
    // Frames already spent in this key: with 30 frames and a count of 20, elapsed is 10, a third
    // of the way.
    const int32_t elapsed = frames - flow_screen_word(KEY_COUNT_WORD);
    key_value(game_table_event_eyes(), previous ? int8_t(previous[2]) : 0, int8_t(row[2]), jump, frames,
              elapsed, c->position);
    key_value(game_table_event_targets(), previous ? int8_t(previous[3]) : 0, int8_t(row[3]), jump, frames,
              elapsed, c->target);
}

const uint8_t* event_actor_key(const Object* object) {
    return actor_key_at(object, view(object)->actor_key);
}

// Works as event_camera_step does, but on the object's own timer and key number. The snap mark is
// byte 6 in an actor key and byte 5 in a camera key.
void event_actor_step(Object* object) {
    ObjectView* o = view(object);
    const uint8_t* key = event_actor_key(object);
    if (!key) return;
    const uint8_t* previous = o->actor_key > 0 ? actor_key_at(object, o->actor_key - 1) : nullptr;
    const bool jump = key[6] != 0 || !previous;
    const int32_t frames = s16_at(key);
    const int32_t elapsed = frames - o->timer;
    key_value(game_table_actor_places(), previous ? int8_t(previous[2]) : 0, int8_t(key[2]), jump, frames,
              elapsed, &o->x);
    key_value(game_table_actor_sizes(), previous ? int8_t(previous[3]) : 0, int8_t(key[3]), jump, frames,
              elapsed, o->scale);
    key_value(game_table_actor_turns(), previous ? int8_t(previous[4]) : 0, int8_t(key[4]), jump, frames,
              elapsed, o->rotation);
}

void event_actor(Object* object, uint32_t) {
    ObjectView* o = view(object);
    switch (o->substate) {
    case 0: {
        // Once the scene leaves STEP_PLAY the picture retires, whatever is left of its key list.
        bool ended = step() != STEP_PLAY;
        if (!ended) {
            o->timer = int16_t(o->timer - 1);
            if (o->timer <= 0) {
                o->actor_key += 1;
                const uint8_t* key = event_actor_key(object);
                o->timer = key ? s16_at(key) : int16_t(-1);
                // Only a negative count ends the list. A key of 0 frames is still shown for one
                // frame, at its end place, because scene_lerp returns the target when frames is 0.
                ended = o->timer < 0;
            }
        }
        if (!ended) {
            event_actor_step(object);
            const uint8_t* key = event_actor_key(object);
            // Byte 7 of the current key shows or hides the picture, which is how it pops in and
            // out without being made again.
            o->active = key ? key[7] : 0;
            return;
        }
        // Retiring takes two runs: this one hides the picture, the next one frees the object.
        o->substate = 1;
        o->active = 0;
        return;
    }
    case 1:
        obj_free(object);
        return;
    default:
        return;
    }
}

void event_install_kinds(void) {
    // Must have run before the scene plays, since each actor's routine number is looked up in this
    // table.
    ObjectKindTable[EVENT_ACTOR_KIND] = event_actor;
}

int event_scene(void) {
    GameStateView* g = flow_game();
    // A pause holds every step but the set-up; the layer below is still queued, so the picture
    // stays up.
    if (!(g->logic_paused && step() != STEP_SETUP)) {
        switch (step()) {
        case STEP_SETUP:
            set_up();
            break;
        case STEP_SPAWN:
            event_scene_spawn();
            break;
        case STEP_PLAY:
            play();
            break;
        case STEP_CLOSE:
            if (scene_fade_frames_left() == 0) step() = STEP_CLEAN;
            break;
        case STEP_CLEAN:
            clean_up();
            break;
        default:
            break;
        }
        // Tested in the same frame as clean_up, so the step is back at STEP_SETUP for the next
        // showing when the caller sees 1.
        if (step() == STEP_DONE) {
            step() = STEP_SETUP;
            return 1;
        }
        // Start counts only when no fade is running, so it is ignored during the 40 frames of the
        // opening panels.
        if (!g->event_skipped && scene_fade_frames_left() == 0 && flow_start_pressed()) {
            g->event_skipped = 1;
            scene_start_fade(FADE_WHITE, PANEL_FRAMES_EVENT, FADE_PANELS_CLOSE);
            step() = STEP_CLOSE;
        }
        // After a skip the lists stop, so the pictures stay frozen behind the closing panels. At a
        // normal end they keep running, which lets the actors hide and free themselves.
        if (!g->event_skipped) {
            obj_run_list(5);
            obj_run_list(7);
            obj_run_list(6);
        }
    }
    draw_queue_layer(EVENT_LAYER);
    return 0;
}

// Answers 1 once: event_skipped then blocks further presses until it is cleared. Mode 0 leaves the
// fade to the caller; any other mode fades out and stops the kind 1 sounds, and bit 2 also fades
// the music, so mode 1 keeps the music and mode 3 does both.
int scene_skip_pressed(int32_t mode) {
    GameStateView* g = flow_game();
    if (g->event_skipped || scene_fade_frames_left() != 0 || !flow_start_pressed()) return 0;
    g->event_skipped = 1;
    if (mode == 0) return 1;
    // A won run takes precedence over the boss tier: white if won, else red for final_boss 0 or 1,
    // else dark grey.
    const uint32_t colour = g->run_won ? FADE_WHITE : g->final_boss < 2 ? FADE_RED : FADE_DARK_GREY;
    scene_start_fade(colour, SKIP_FADE_FRAMES, FADE_OUT);
    if (mode & 2) {
        gsnd_music_fade_out(SKIP_MUSIC_FRAMES);
        g->boss_music_mark = 0;
    }
    gsnd_stop_all_kind1();
    return 1;
}

// From 10 to 40 over 30 frames, elapsed 15 gives 25. Elapsed is not clamped, so a value past
// frames runs beyond the target; the zero test avoids a division by zero.
float scene_lerp(float from, float to, int32_t frames, int32_t elapsed) {
    if (frames == 0) return to;
    return (to - from) / float(frames) * float(elapsed) + from;
}

// Turns degrees into units of 65536 to a full turn: 90 degrees becomes 16384, with the added half
// for rounding.
float scene_sine_degrees(float degrees) {
    return gmath_sin(BinaryAngle(draw_float_to_int(degrees * 65536.0f / 360.0f + 0.5f)));
}

// Each component is read before it is written, so out may be the same array as from or to. The
// return value is the first component.
float scene_lerp_point(const float* from, const float* to, int32_t frames, int32_t elapsed, float* out) {
    for (int i = 0; i < 3; ++i)
        out[i] = scene_lerp(from[i], to[i], frames, elapsed);
    return out[0];
}

// Takes four floats from each array and follows scene_lerp's rules, so 0 frames copies the target.
void scene_lerp_four(const float* from, const float* to, int32_t frames, int32_t elapsed, float* out) {
    for (int i = 0; i < 4; ++i)
        out[i] = scene_lerp(from[i], to[i], frames, elapsed);
}
