// The title screen (attract step 5): eight title pieces (objects of kind 33 on lists 0 and 1)
// under a swaying camera, the prompt, the version and the copyright lines; Start leads to the
// menu task, 1,800 frames without it back to the attract loop. Also the version and copyright
// lines other screens print, and the hooks through which the model drawer shows the port's
// "splashscreen" picture in place of the logo pieces. The game's fiber, once a frame.
#include "draw/clipper.h"
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "sound/gsnd.h"
#include "textures/tex_named.h"
#include "version.h"
#include <stdlib.h>
#include <string.h>

namespace {

enum : int32_t {
    TITLE_STEPS = 3,
    PIECES = 8,
    PAD_START = 0x8000,
    TITLE_FRAMES = 1800,
    LEAVE_FRAMES = 10,
    FADE_IN_FRAMES = 40,
    TITLE_SET = 17,
    TITLE_LAYER = 2,
    TEXT_COLOUR = 9,
    VERSION_X = 490,
    VERSION_Y_ATTRACT = 60,
    VERSION_Y_OTHER = 110,
    SOUND_DECIDE = 146,
    SOUND_VOICES = 125,
    PAN_MIDDLE = 8,
    KEY_END = 9999,
    PULSE_FRAMES = 48,
};

// The port's picture shown in place of the logo pieces, when it has one.
const char* const SPLASH_PICTURE = "splashscreen";
const float SWAY_STEP = 0.6f, TURN_STEP = 0.6f, SCROLL_STEP = 1.0f / 512.0f;

// A row of the title's pieces: picture, Object.number, Object.item, Object.kind,
// Object.character and the three values (title_unread's two words, title_turns). A piece whose
// turns value is 0 goes on list 1, the others on list 0.
struct TitlePiece {
    uint8_t picture, number, item, kind, character, unread[2], turns;
};
// The rows with turns 1, pieces 1, 0 and 2, go to list 0 and the other five to list 1.
// flow_title_setup appends in row order, so the order here is also the order within each list.
const TitlePiece title_pieces[PIECES] = {
    {1, 1, 0, 0, 0, {0, 0}, 1}, {0, 0, 0, 0, 0, {0, 0}, 1},  {2, 2, 1, 0, 0, {0, 0}, 1},
    {5, 3, 1, 0, 0, {0, 0}, 0}, {6, 4, 0, 0, 0, {0, 0}, 0},  {22, 5, 0, 0, 0, {0, 0}, 0},
    {4, 6, 0, 0, 0, {0, 0}, 0}, {23, 7, 0, 0, 0, {0, 0}, 0},
};

// The pieces' places by piece number (x, y, z).
const float title_piece_places[PIECES][3] = {
    {0, 0, 0},
    {0, -55, 0},
    {0, 1, 0},
    {0, 46, -280},
    {38.5f, -74, -279.95f},
    {79.32f, -31.7f, -279.95f},
    {-25.7f, 24, -279},
    {-158, 92.5f, -279.95f},
};

// The pulse of pieces 1 and 2: the frame of each key, the tint (r, g, b) of piece 1 and the
// alpha of piece 2; frame 9999 closes the lists.
struct TintKey {
    uint32_t frame;
    float r, g, b;
};
struct AlphaKey {
    uint32_t frame;
    float alpha;
};
// The keys at frames 1 and 360 hold the same tint, so the jump from 360 back to 1 in key_step
// cannot be seen.
const TintKey title_tint_keys[] = {{1, 1, 1, 1},   {60, 1, 0.7f, 0.3f},  {120, 1, 1, 1}, {180, 1, 0.7f, 0.3f},
                                   {240, 1, 1, 1}, {300, 1, 0.7f, 0.3f}, {360, 1, 1, 1}, {KEY_END, 0, 0, 0}};
// Piece 2 is timed by the frames in title_tint_keys, because key_step reads only that table. These
// rows must therefore match it one for one, in count and in frames.
const AlphaKey title_alpha_keys[] = {{1, 1},   {60, 0},  {120, 1}, {180, 0},
                                     {240, 1}, {300, 0}, {360, 1}, {KEY_END, 9999}};
const uint32_t TINT_KEYS = sizeof title_tint_keys / sizeof title_tint_keys[0];

enum : uint32_t {
    FLAG_PLACE = 0x1,
    FLAG_TURN = 0x4,
    FLAG_SCALE = 0x10,
    FLAG_ALPHA = 0x20,
    FLAG_BLEND = 0x40,
    FLAG_TINT = 0x400,
    FLAG_SCROLL = 0x4000,
};

GameStateView* game(void) {
    return flow_game();
}

const Pad* pad(int32_t i) {
    return reinterpret_cast<const Pad*>(gmem_pad(i));
}

int start_pressed(void) {
    return (pad(0)->pressed & PAD_START) || (pad(1)->pressed & PAD_START);
}

// Both the waiting and the leaving step end with this, so the title keeps moving and stays on
// screen while the fade out runs. List 0 goes before list 1, and the layer is queued after both
// have run.
void run_pieces(void) {
    obj_run_list(0);
    obj_run_list(1);
    draw_queue_layer(TITLE_LAYER);
    flow_print_copyright();
}

void set_picture(ObjectView* o, int32_t picture) {
    o->picture = uint16_t(picture);
    o->model = scene_picture_model(gmem_system_picture_refs(), picture);
}

void place(ObjectView* o, float x, float y, float z) {
    o->x = x;
    o->y = y;
    o->z = z;
}

// A scaled piece stands at ten times its place, scaled by 10.
void place_scaled(ObjectView* o, const float p[3]) {
    // Piece 1, for example, has the place (0, -55, 0) and ends up at (0, -550, 0).
    place(o, p[0] * 10, p[1] * 10, p[2] * 10);
    o->scale[0] = o->scale[1] = o->scale[2] = 10;
    o->draw_flags |= FLAG_SCALE;
}

// The turns value picks the scale as well as the list: turning pieces are enlarged, the others
// stand at their table place. The caller must OR its own flags in afterwards, or assign draw_flags
// itself as piece 1 does.
void place_default(ObjectView* o, const float p[3]) {
    if (o->title_turns)
        place_scaled(o, p);
    else
        place(o, p[0], p[1], p[2]);
    o->draw_flags |= FLAG_PLACE;
}

void tint(ObjectView* o, float r, float g, float b) {
    // colour[0] is left alone because it holds the alpha, which piece 2 animates; red, green and
    // blue follow it.
    o->colour[1] = r;
    o->colour[2] = g;
    o->colour[3] = b;
}

// The key advance shared by pieces 1 and 2: the fraction of the way from key k - 1 to key k.
float key_step(ObjectView* o) {
    ++o->timer;
    uint32_t k = o->title_key;
    // Key 0 has no key before it, so anything out of range starts at 1 and the k - 1 lookups stay
    // inside the tables.
    if (k == 0 || k >= TINT_KEYS) k = 1;
    if (uint32_t(o->timer) >= title_tint_keys[k].frame) {
        ++k;
        // At frame 360 key 6 would step to the closing row; instead both key and timer return to
        // 1, giving a loop of 359 frames.
        if (k >= TINT_KEYS || title_tint_keys[k].frame == KEY_END) {
            k = 1;
            o->timer = 1;
        }
    }
    o->title_key = uint8_t(k);
    const float from = float(title_tint_keys[k - 1].frame), to = float(title_tint_keys[k].frame);
    return to > from ? (float(o->timer) - from) / (to - from) : 1.0f;
}

// Runs once per piece, on its first call, and ends by setting substate to 1 so that later calls go
// to title_piece_update. It works on a local picture number and never changes title_model, which
// title_splash_kind still tests.
void title_piece_setup(ObjectView* o) {
    const int overseas = game()->overseas_version == 1;
    // Guards only the lookup of the place; an unknown number takes the place of piece 0 and the
    // default case below.
    const uint32_t n = o->number < PIECES ? o->number : 0;
    const float* p = title_piece_places[n];
    int32_t picture = o->title_model;
    switch (o->number) {
    case 1:
        place_scaled(o, p);
        tint(o, 1, 1, 1);
        // This is FLAG_PLACE, FLAG_SCALE, FLAG_TINT and FLAG_SCROLL together. It is assigned, not
        // ORed, so it replaces what place_scaled set; FLAG_TURN is added after the switch.
        o->draw_flags = 0x4411;
        o->timer = 0;
        o->scroll_u = o->scroll_v = 0;
        gsnd_scene_sound(4, PAN_MIDDLE);
        gsnd_scene_sound(1, PAN_MIDDLE);
        break;
    case 2:
        place_scaled(o, p);
        o->colour[0] = 1;
        o->draw_flags |= FLAG_ALPHA | FLAG_PLACE | FLAG_SCALE;
        o->timer = 0;
        break;
    case 4:
        if (overseas) {
            const float moved[3] = {34, -74.25f, p[2]};
            place_default(o, moved);
            if (picture == 6) picture = 7;
        } else {
            place_default(o, p);
        }
        break;
    case 5:
        if (overseas) {
            // The overseas version has no piece 5. The return is needed because the code after the
            // switch would otherwise write to an object that has already been freed.
            o->active = 0;
            obj_free(reinterpret_cast<Object*>(o));
            return;
        }
        place_default(o, p);
        break;
    case 6:
        place_default(o, p);
        if (overseas && picture == 4) picture = 3;
        tint(o, 0.99f, 0.99f, 0.99f);
        // The update counts this down to time the first half of the pulse, so it must equal the
        // PULSE_FRAMES used for the step size.
        o->timer = PULSE_FRAMES;
        o->blend_source = 1;
        o->blend_destination = 1;
        o->draw_flags |= FLAG_BLEND | FLAG_TINT;
        break;
    case 7:
        place_default(o, p);
        o->blend_source = 1;
        o->blend_destination = 1;
        tint(o, 0.99f, 0.99f, 0.99f);
        o->draw_flags |= FLAG_BLEND | FLAG_TINT;
        break;
    default:
        place_default(o, p);
        break;
    }
    set_picture(o, picture);
    if (o->title_turns) {
        o->draw_flags |= FLAG_TURN;
        o->rotation[1] = 360;
    }
    o->substate = 1;
    o->active = 1;
}

void title_piece_update(ObjectView* o) {
    switch (o->number) {
    case 1: {
        // key_step comes first because it may change title_key, which picks the two rows to blend.
        // At timer 30 green is 1 - 0.3 * 0.49, about 0.85.
        const float f = key_step(o);
        const TintKey& a = title_tint_keys[o->title_key - 1];
        const TintKey& b = title_tint_keys[o->title_key];
        tint(o, a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f);
        o->scroll_u += SCROLL_STEP;
        // The scroll stays below 1; at 1/512 a frame it wraps after 512 frames.
        if (!(o->scroll_u < 1)) o->scroll_u -= 1;
        break;
    }
    case 2: {
        const float f = key_step(o);
        const AlphaKey& a = title_alpha_keys[o->title_key - 1];
        const AlphaKey& b = title_alpha_keys[o->title_key];
        o->colour[0] = a.alpha + (b.alpha - a.alpha) * f;
        break;
    }
    // Red, green and blue are equal here, so colour[1] alone carries the brightness. Stage 0
    // darkens and any other stage brightens, 48 frames each, 96 for a whole pulse.
    case 6: {
        float r = o->colour[1];
        --o->timer;
        if (o->stage == 0) {
            r -= 1.0f / float(PULSE_FRAMES);
            if (o->timer <= 0) {
                o->timer = PULSE_FRAMES;
                o->stage = 1;
                // After 48 steps from 0.99 the value would be about -0.01; setting the end value
                // exactly avoids a negative tint and stops rounding errors from building up.
                r = 0;
            }
        } else {
            r += 1.0f / float(PULSE_FRAMES);
            if (o->timer <= 0) {
                o->timer = PULSE_FRAMES;
                o->stage = 0;
                r = 0.99f;
            }
        }
        tint(o, r, r, r);
        break;
    }
    default:
        break;
    }
    if (o->title_turns) {
        o->rotation[1] -= TURN_STEP;
        // Keeps the angle above 360 and at most 720: the first step goes from 360 to 359.4 and
        // then to 719.4. A full turn takes 600 frames.
        while (!(o->rotation[1] > 360))
            o->rotation[1] += 360;
    }
}

// Indexed by mode[2], so the order matters: setup and a Start press each move on by adding 1 to
// it.
const FlowRoutine TITLE_STEP_TABLE[TITLE_STEPS] = {flow_title_setup, flow_title_wait, flow_title_leave};

// The copyright lines are the program's own: its name, and the year of its build (the version
// text begins with the year).
void copyright_lines(int32_t x, const int32_t* y, int32_t lines) {
    const int year = atoi(VEXA_VERSION_TEXT);
    text_queue(x, y[0], TEXT_COLOUR, "VEXA+");
    text_queue(x, y[1], TEXT_COLOUR, "(C) %d VEXA+", year);
    if (lines > 2) text_queue(x, y[2], TEXT_COLOUR, "ALL RIGHTS RESERVED");
}

} // namespace

void flow_title(void) {
    static FlowTable steps = {"title", TITLE_STEP_TABLE, TITLE_STEPS, 0};
    // mode[2] is read before the step runs, so a step that changes it takes effect on the next
    // frame. The prompt and version below are still called on that frame.
    flow_run_table(&steps, game()->mode[2]);
    flow_attract_prompt();
    flow_print_version();
}

// Stops the sound, resets the scene and frees the old objects before it builds the pieces and
// cameras; obj_free_all has to precede the allocations or it would free the new pieces too. The
// pieces get their places and final pictures later, when title_piece first runs.
void flow_title_setup(void) {
    GameStateView* g = game();
    ++g->mode[2];
    flow_set_screen_word(0, TITLE_FRAMES);
    g->play_mode = 0;
    memset(gmem_title_reset(), 0, 4);
    scene_cancel_file_load();
    gsnd_music_stop();
    gsnd_stop_all_kind3();
    gsnd_load_opening_bank();
    scene_clear_transition();
    scene_set_background_colour(1);
    scene_reset_palette_requests();
    scene_reset_graphics();
    obj_free_all();
    draw_set_scene_fog(0);
    scene_place_set(TITLE_SET);
    for (const TitlePiece& row : title_pieces) {
        Object* object = obj_alloc(nullptr, row.turns ? 0 : 1, LINK_END);
        // When no object is to be had the piece is left out and the rest are still made.
        if (!object) continue;
        ObjectView* o = view(object);
        o->routine = TITLE_PIECE_KIND;
        o->title_model = row.picture;
        o->picture = row.picture;
        o->number = row.number;
        o->item = row.item;
        o->kind = row.kind;
        o->character = row.character;
        o->title_unread[0] = row.unread[0];
        o->title_unread[1] = row.unread[1];
        o->title_turns = row.turns;
    }
    Camera* eye = matchobj_camera(0);
    // The height 11100 is what title_camera_sway gives at angle 0, (250 + 860) * 10.
    const float eye_place[3] = {0, 11100, 10000};
    memcpy(eye->position, eye_place, sizeof eye_place);
    memset(eye->target, 0, sizeof eye->target);
    eye->fov_degrees = 55;
    eye->vertical_shift = 0;
    eye->roll = 0;
    Camera* flat = matchobj_camera(1);
    const float flat_place[3] = {0, 0, 1};
    memcpy(flat->position, flat_place, sizeof flat_place);
    memset(flat->target, 0, sizeof flat->target);
    flat->fov_degrees = 90;
    flat->vertical_shift = 0;
    flat->roll = 0;
    flat->frames = 0;
    g->mode[3] = 0;
    g->phase[0] = 0;
    scene_start_fade(FADE_WHITE, FADE_IN_FRAMES, FADE_IN);
}

void flow_title_wait(void) {
    GameStateView* g = game();
    flow_set_screen_word(0, flow_screen_word(0) - 1);
    // The count is tested before Start, so a press on the frame it runs out is ignored. Everything
    // but mode[0] is cleared in mode, and the return skips run_pieces because the objects are
    // gone.
    if (flow_screen_word(0) < 0) {
        memset(g->mode + 1, 0, 3);
        memset(g->phase, 0, 4);
        g->ranking_table = 0;
        g->ranking_kind = 0;
        g->ranking_kind_index = 0;
        obj_free_all();
        return;
    }
    if (start_pressed()) {
        ++g->mode[2];
        // The same screen word now counts the leaving frames, matching the length of the fade
        // started below.
        flow_set_screen_word(0, LEAVE_FRAMES);
        gsnd_music_stop();
        gsnd_stop_all_kind3();
        if (flow_settings()->sound_effects != 0) {
            gsnd_common_sound(SOUND_DECIDE, PAN_MIDDLE);
            // Picks sound 125, 126 or 127. The unsigned cast keeps the remainder from being
            // negative: -1 gives 0, where a signed remainder would give -1 and sound 124.
            gsnd_common_sound(SOUND_VOICES + int(uint32_t(matchobj_random()) % 3), PAN_MIDDLE);
        }
        scene_start_fade(FADE_WHITE, LEAVE_FRAMES, FADE_OUT);
    }
    title_camera_sway(matchobj_camera(0));
    run_pieces();
}

// Moves only the height of the camera, between 6100 and 11100 around 8600, one full sway in 600
// frames.
void title_camera_sway(Camera* eye) {
    if (!eye) return;
    eye->sway += SWAY_STEP;
    if (!(eye->sway < 360)) eye->sway -= 360;
    // Turns degrees into 65,536ths of a circle, rounded to the nearest; 90 degrees becomes 16384.
    const BinaryAngle a = BinaryAngle(int32_t(eye->sway * 65536.0f / 360.0f + 0.5f));
    eye->position[1] = (gmath_cos(a) * 250 + 860) * 10;
}

void flow_title_leave(void) {
    GameStateView* g = game();
    flow_set_screen_word(0, flow_screen_word(0) - 1);
    // Ten calls bring the count from 10 to 0 and the eleventh switches to the menu. The pieces run
    // on that frame too, as they are not freed here.
    if (flow_screen_word(0) < 0) {
        g->mode_flags = MODE_FLAGS_MENU;
        memset(g->screen, 0, 8);
        const uint8_t menu[4] = {3, 0, 0, 0};
        memcpy(g->mode, menu, 4);
        memset(g->phase, 0, 4);
    }
    run_pieces();
}

// The first call only sets the piece up, so its animation starts on the next one. Any substate
// other than 0 or 1 does nothing.
void title_piece(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (o->substate == 0)
        title_piece_setup(o);
    else if (o->substate == 1)
        title_piece_update(o);
}

void flow_print_version(void) {
    const GameStateView* g = game();
    const int attract = g->mode_flags == MODE_FLAGS_ATTRACT;
    const uint16_t version = attract ? g->version_number : g->version_number_2;
    // The low byte is the major number and the high byte the minor: 0x0201 prints as VER.1.02. A
    // major of 0 prints nothing.
    const int major = version & 0xFF, minor = version >> 8;
    if (major == 0) return;
    text_queue(VERSION_X, attract ? VERSION_Y_ATTRACT : VERSION_Y_OTHER, TEXT_COLOUR, "VER.%d.%02d", major,
               minor);
}

void flow_print_copyright(void) {
    // Both layouts end at y 416; the overseas one starts a line higher to fit its third line, so
    // the array length must match the count passed.
    if (game()->overseas_version == 1) {
        const int32_t y[3] = {384, 400, 416};
        copyright_lines(8, y, 3);
    } else {
        const int32_t y[2] = {400, 416};
        copyright_lines(24, y, 2);
    }
}

// Returns 1 for picture 5, 2 for pictures 6 and 22, and 0 for any other object or when the port
// has no splash picture. Pictures are matched by title_model, so piece 4 still counts in the
// overseas version, where it shows picture 7.
int title_splash_kind(const Object* object) {
    if (!object || object->routine != TITLE_PIECE_KIND) return 0;
    const uint8_t model = view(const_cast<Object*>(object))->title_model;
    if (model != 5 && model != 6 && model != 22) return 0;
    if (tex_port_picture(SPLASH_PICTURE) == 0) return 0;
    return model == 5 ? 1 : 2;
}

// Does not check the lookup itself; a non-zero result from title_splash_kind means the picture was
// found.
void title_draw_splash(void) {
    draw_splash_quad(tex_port_picture(SPLASH_PICTURE), 34.5f, 7.0f, 607.94f, 400.96f, 0.05f);
}
