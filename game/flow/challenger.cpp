// The challenger: when a second player joins a one-player game, the game freezes, the screen
// darkens, a word of seven letters flies in, flashes and leaves, and the game starts again with
// both sides. A small state machine in GameState (joining_substate, joining_timer) and the
// objects of kind 274 on list 8, which battle mode runs and draws while a player is joining.
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

enum : int32_t {
    CHALLENGER_LIST = 8,
    LETTERS = 7,
    GLOW_PICTURE = 7,
    KEYS = 10,
    FREEZE_FRAMES = 60,
    WAIT_FRAMES = 62,
    FLASH_FRAMES = 10,
    LEAVE_FRAMES = 180,
    BATTLE_MUSIC = 26,
    WIN_SCREEN_MUSIC = 27,
    WIN_SCREEN_RETURN_PHASE = 4,
    // Object.kind of the objects of kind 274.
    PLANE = 0,
    LETTER = 1,
    GLOW = 2,
    // A letter's frames: the keys turn it until TURN_END, then move it in depth; it hides at
    // HIDE_FRAME. Its colour moves at COLOUR_FRAME and the next one.
    TURN_END = 180,
    HIDE_FRAME = 239,
    COLOUR_FRAME = 60,
    // The objects' own steps (Object.substate).
    WAITING = 0,
    RUNNING = 1,
    DONE = 2,
};

enum : uint32_t {
    PLANE_FLAGS = 0x10420,
    PLANE_FULL_FLAGS = 0x10400,
    LETTER_FLAGS = 0x405,
    GLOW_FLAGS = 0x401,
};

const float PLANE_DEPTH = 2.0f;
const float PLANE_ALPHA_STEP = 0.0165f;
const float GLOW_ALPHA_STEP = 0.5f;

// Faults, each logged once a run.
enum Fault { FAULT_SUBSTATE, FAULT_KIND, FAULT_LETTER, FAULTS };
int g_logged[FAULTS];

void fault(Fault f, const char* text, int value) {
    if (g_logged[f]++) return;
    log_line(text, value);
}

const float* floats(const uint8_t* table) {
    return reinterpret_cast<const float*>(table);
}

// Colour n (0-2) of joining_colours: alpha, red, green, blue.
const float* joining_colour(int n) {
    return floats(game_table_joining_colours()) + 4 * n;
}

Object* make(int32_t kind) {
    Object* o = obj_alloc(nullptr, CHALLENGER_LIST, LINK_END);
    if (!o) return nullptr;
    ObjectView* v = view(o);
    v->routine = CHALLENGER_KIND;
    v->kind = uint8_t(kind);
    return o;
}

void make_objects(void) {
    Object* plane = make(PLANE);
    if (plane) {
        ObjectView* v = view(plane);
        v->active = 0;
        v->z = PLANE_DEPTH;
        v->draw_flags = PLANE_FLAGS;
    }
    const uint8_t* refs = gmem_round_end_picture_refs();
    const float* turns = floats(game_table_joining_letter_turns());
    for (int n = 0; n < LETTERS; ++n) {
        Object* letter = make(LETTER);
        if (!letter) return; // a full pool shows fewer letters; the sequence runs on
        ObjectView* v = view(letter);
        v->active = 0;
        v->draw_flags = LETTER_FLAGS;
        v->number = uint8_t(n);
        v->picture = uint16_t(n);
        v->model = scene_picture_model(refs, n);
        v->rotation[1] = turns[n];
        memcpy(v->colour, joining_colour(0), sizeof v->colour);
        v->parent = reinterpret_cast<uint8_t*>(plane);
    }
}

// One step of the joining timer: 1 when it has run out (a timer a state left at 0 or below
// runs out at once).
int timer_out(GameStateView* game) {
    game->joining_timer = int16_t(game->joining_timer - 1);
    return game->joining_timer <= 0;
}

void next_substate(GameStateView* game, int16_t frames) {
    ++game->joining_substate;
    game->joining_timer = frames;
}

// The sequence's frame; 1 on the frame it ends.
int sequence(int32_t track, int32_t cancel_load) {
    GameStateView* game = flow_game();
    switch (game->joining_substate) {
    case 0:
        flow_challenger_begin(track, cancel_load);
        return 0;
    case 1:
        flow_challenger_freeze();
        return 0;
    case 2:
        if (timer_out(game)) next_substate(game, FLASH_FRAMES);
        return 0;
    case 3:
        if (timer_out(game)) next_substate(game, LEAVE_FRAMES);
        return 0;
    case 4:
        return timer_out(game);
    default:
        fault(FAULT_SUBSTATE, "challenger: joining substate %d is past the sequence; nothing done",
              game->joining_substate);
        return 0;
    }
}

void end_common(GameStateView* game) {
    game->logic_paused = 0;
    game->joining_substate = 0;
    game->frozen = 0;
    game->draw_flag = 1;
}

// The plane: shown at once, its alpha rising for the freeze's 60 frames, then opaque; white and
// black by turns while the letters flash, black after.
void plane_step(ObjectView* o) {
    const uint8_t substate = flow_game()->joining_substate;
    if (o->substate == WAITING) {
        o->substate = RUNNING;
        o->active = 1;
        o->timer = FREEZE_FRAMES;
        o->fade_step = PLANE_ALPHA_STEP;
    } else if (o->substate == RUNNING) {
        if (o->timer > 0) {
            o->colour[0] += o->fade_step;
            --o->timer;
        } else {
            o->colour[0] = 1.0f;
            o->draw_flags = PLANE_FULL_FLAGS;
            o->substate = DONE;
        }
    }
    if (substate == 3) {
        if (++o->count % 2 == 0)
            for (int c = 1; c < 4; ++c) {
                o->colour[c] -= 1.0f;
                if (o->colour[c] < 0.0f) o->colour[c] = 1.0f;
            }
    } else if (substate > 3) {
        o->colour[1] = o->colour[2] = o->colour[3] = 0.0f;
    }
}

// The speed of key segment k: to key k + 1 in its frames.
void segment(ObjectView* o, const float* keys, const int32_t* frames, int k) {
    o->count = uint8_t(k + 1);
    if (k + 1 >= KEYS || frames[k + 1] <= frames[k]) {
        o->speed[0] = 0.0f;
        return;
    }
    o->speed[0] = (keys[k + 1] - keys[k]) / float(frames[k + 1] - frames[k]);
}

void move_colour(ObjectView* o, const float* to, int steps) {
    for (int c = 0; c < 4; ++c)
        o->colour[c] += (to[c] - o->colour[c]) / float(steps);
}

void make_glow(Object* letter) {
    Object* glow = make(GLOW);
    if (!glow) return;
    ObjectView* g = view(glow);
    g->active = 1;
    g->draw_flags = GLOW_FLAGS;
    g->picture = GLOW_PICTURE;
    g->model = scene_picture_model(gmem_round_end_picture_refs(), GLOW_PICTURE);
    memcpy(g->colour, joining_colour(0), sizeof g->colour);
    g->colour[0] = 0.0f;
    g->parent = reinterpret_cast<uint8_t*>(letter);
}

// A letter: waits for the flight (substate 2), then follows its keys: the turn until frame
// 180, the depth after it, hidden at 239.
void letter_step(Object* object, ObjectView* o) {
    if (o->substate == DONE) return;
    if (o->number >= LETTERS) {
        fault(FAULT_LETTER, "challenger: letter %d is past the word; hidden", o->number);
        o->active = 0;
        o->substate = DONE;
        return;
    }
    const float* keys =
        floats(o->number < 3 ? game_table_joining_left_keys() : game_table_joining_right_keys());
    const int32_t* frames = reinterpret_cast<const int32_t*>(game_table_joining_key_frames());
    if (o->substate == WAITING) {
        if (flow_game()->joining_substate < 2) return;
        o->substate = RUNNING;
        o->active = 1;
        o->timer = 0;
        segment(o, keys, frames, 0);
        return;
    }
    const int32_t frame = ++o->timer;
    if (frame < TURN_END)
        o->rotation[1] += o->speed[0];
    else
        o->z += o->speed[0];
    if (o->count < KEYS && frame == frames[o->count]) segment(o, keys, frames, o->count);
    if (frame == COLOUR_FRAME) {
        move_colour(o, joining_colour(1), 61 - frame);
        if (o->number == 0) make_glow(object);
    } else if (frame > COLOUR_FRAME && frame < 62) {
        move_colour(o, joining_colour(2), 62 - frame);
    }
    if (frame >= HIDE_FRAME) {
        o->active = 0;
        o->substate = DONE;
    }
}

// The glow: its alpha rises over two frames; then it follows letter 0's depth and visibility.
void glow_step(ObjectView* o) {
    if (o->timer < 2) {
        ++o->timer;
        o->colour[0] += GLOW_ALPHA_STEP;
        return;
    }
    const uint8_t* parent = o->parent;
    if (!parent || !gmem_holds_data(parent, sizeof(Object))) return;
    const ObjectView* letter = view(reinterpret_cast<const Object*>(parent));
    o->z = letter->z;
    o->active = letter->active;
}

} // namespace

void flow_challenger_begin(int32_t track, int32_t cancel_load) {
    GameStateView* game = flow_game();
    ++game->joining_substate;
    game->frozen = 1;
    game->joining_timer = FREEZE_FRAMES;
    gsnd_stop_all_kind1();
    if (cancel_load) scene_cancel_file_load();
    gsnd_music_play(track);
    make_objects();
}

void flow_challenger_freeze(void) {
    GameStateView* game = flow_game();
    if (!timer_out(game)) return;
    next_substate(game, WAIT_FRAMES);
    scene_set_background_colour(0);
    for (int list = 0; list < CHALLENGER_LIST; ++list)
        obj_free_list(list);
    obj_shot_pool_init();
    obj_fighter_clear(0);
    obj_fighter_clear(1);
    obj_draw_table_clear();
}

void flow_challenger_battle(void) {
    *gmem_screen_request() = 0;
    if (!sequence(BATTLE_MUSIC, 1)) return;
    GameStateView* game = flow_game();
    // The game task starts again at game start: mode[2..3] and phase[0..3].
    memset(&game->mode[2], 0, 2);
    memset(game->phase, 0, 4);
    end_common(game);
    scene_clear_transition();
}

void flow_challenger_win_screen(void) {
    if (!sequence(WIN_SCREEN_MUSIC, 0)) return;
    GameStateView* game = flow_game();
    game->phase[0] = WIN_SCREEN_RETURN_PHASE;
    end_common(game);
    obj_free_all();
    scene_clear_transition();
}

void flow_challenger_object(Object* object, uint32_t) {
    ObjectView* o = view(object);
    switch (o->kind) {
    case PLANE:
        plane_step(o);
        break;
    case LETTER:
        letter_step(object, o);
        break;
    case GLOW:
        glow_step(o);
        break;
    default:
        fault(FAULT_KIND, "challenger: object kind %d is not the plane, a letter or the glow; nothing done",
              o->kind);
        break;
    }
}
