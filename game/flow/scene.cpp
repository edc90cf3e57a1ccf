// The scene helpers: graphics and palette resets, file loads, background colours, fades and the
// white cover, the nine-panel transition and the back pictures.
#include "game/flow/opening.h"
#include "game/flow/scene.h"
#include "game/flow/select.h"
#include "game/flow/story.h"
#include "game/flow/screens.h"
#include "game/flow/flow_views.h"
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "draw/lights.h"
#include "draw/matrix.h"
#include "draw/tex_slot_manager.h"
#include "game/effects/matchobj.h"
#include "game/effects/effects.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/modules/module_list.h"
#include "game/flow/flow.h"
#include "game/flow/flow_hooks.h"
#include "runtime/files.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "runtime/state.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// The white cover that outlasts a fade: the port's part of the transition, outside GameMemory
// (states carry it through scene_state_fade_hold).
int32_t g_covered;     // a frame of a fade out showed opaque white
// Raised by scene_run_transition and lowered by scene_draw_fade when it draws, so one raise gives
// one white frame.
int32_t g_cover_now;   // draw the white cover on this frame
int32_t g_hold_frames; // frames of cover the port asked for

// Panel rows (x, y, z) and the tables of the panels' moves.
const float PANEL_ROWS[PANELS][3] = {{-0.852f, 0, -0.8f}, {-0.568f, 0, -0.8f}, {-0.284f, 0, -0.8f},
                                     {0, 0, -0.8f},       {0.284f, 0, -0.8f},  {0.568f, 0, -0.8f},
                                     {0.852f, 0, -0.8f},  {-1.15f, 0, -0.8f},  {1.15f, 0, -0.8f}};
// Delays for opening, doubled in use: the middle panel waits 24 and the outer ones leave first.
const int32_t OPEN_DELAY[7] = {0, 4, 8, 12, 10, 6, 2};
// Taken from OPEN_STEPS to get a panel's moves: panel 3 makes 12 - 0 = 12, panel 6 makes 12 - 10 =
// 2, and panel 0 comes out at 0.
const int32_t OPEN_COUNT[7] = {12, 8, 4, 0, 2, 6, 10};
// The rightmost panel has the longest way and starts first; the leftmost starts last.
const int32_t CLOSE_DELAY[7] = {30, 25, 20, 15, 10, 5, 0};
const float PANEL_EDGE = 1.15f;
const int32_t MOVING_PANELS = 7;
const int32_t CLOSE_STEPS = 5;
const int32_t OPEN_STEPS = 12;
const int32_t CLOSING_FRAMES = 40;
// Must cover the slowest closing panel. Panel 0 needs 1 run to set up, 31 to wait out its delay of
// 30 and 5 to move, 37 in all.
const int32_t CLOSED_AT_ONCE_RUNS = 40;

// The back pictures' pulse: the sum grows by these until 90, then the next one is taken.
const int32_t PULSE_SPEEDS[15] = {2, 5, 4, 2, 3, 5, 4, 3, 2, 5, 4, 3, 3, 5, 2};
const int32_t PULSE_TOP = 90;

// A row of background_colours: the plane's three corner colours.
const uint32_t BACKGROUND_ROW_BYTES = 12;
const float BACKGROUND_DEPTH = 1.0f / 10000000.0f;

enum : int32_t {
    START_UP_PICTURE = -0x75E80,      // texture slot 0
    START_UP_TEXTURE_LIST = -0x77800, // texture slot 1
    SCREEN_CORNERS = 4,
    SET_MESSAGES = 9,
    SET_ROUND_END = 21,
    GAME_RUNS = 96,
    DRAW_FLAG_TRANSLATE = 1,
    DRAW_FLAG_FADE = 32,
    DRAW_FLAG_TINT = 0x400,
    DRAW_FLAG_SCREEN_PICTURE = 0x8000,
    FADE_COMMON_SOUND = 158,
    PAN_MIDDLE = 8,
};

ObjectView* as_view(Object* o) {
    return view(o);
}

// The transition picture: the first reference of the panels' picture table (loaded-set slot 6).
const uint8_t* transition_picture(void) {
    return scene_picture_model(gmem_file_refs_6(), 0);
}

// Substate 0 sets the panel up, 1 waits, 2 moves and 3 rests. Setup takes a run of its own, so a
// new panel has no model or position until its list has been run once.
void panel_routine(Object* object, uint32_t) {
    ObjectView* o = as_view(object);
    // A number past the last panel uses the last row, which keeps the table reads in range.
    const int32_t n = o->number < PANELS ? o->number : PANELS - 1;
    switch (o->substate) {
    case 0: {
        o->draw_flags |= DRAW_FLAG_TRANSLATE;
        o->timer = 0;
        o->second_timer = 0;
        o->substate = 1;
        o->picture = 0;
        o->active = 1;
        o->model = transition_picture();
        o->y = PANEL_ROWS[n][1];
        o->z = PANEL_ROWS[n][2];
        if (o->kind == 1) {
            // Closing panels all start at the left edge and slide right. Panel 6 covers 0.852 +
            // 1.15 = 2.002 in five moves, about 0.4 each.
            o->x = -PANEL_EDGE;
            if (n < MOVING_PANELS) {
                o->timer = int16_t(CLOSE_DELAY[n]);
                o->second_timer = int16_t(CLOSE_STEPS);
                o->speed[0] = (PANEL_ROWS[n][0] + PANEL_EDGE) / float(CLOSE_STEPS);
            }
        } else {
            o->x = PANEL_ROWS[n][0];
            if (n < MOVING_PANELS) {
                const int32_t steps = OPEN_STEPS - OPEN_COUNT[n];
                // Panels 0 to 3 leave to the left, 4 to 6 to the right.
                const float target = n <= 3 ? -PANEL_EDGE : PANEL_EDGE;
                o->timer = int16_t(2 * OPEN_DELAY[n]);
                o->second_timer = int16_t(steps);
                // A panel of no steps reaches its target in its first move.
                o->speed[0] = (target - o->x) / float(steps > 0 ? steps : 1);
            }
        }
        // Panels 7 and 8 have no entries in the move tables, so they go straight to rest.
        if (n >= MOVING_PANELS) o->substate = 3;
        break;
    }
    case 1:
        // The timer must fall below zero, so a delay of d takes d + 1 runs: a delay of 0 still
        // costs one.
        if (--o->timer < 0) o->substate = 2;
        break;
    case 2:
        o->x += o->speed[0];
        if (--o->second_timer < 1) o->substate = 3;
        break;
    default:
        break;
    }
}

// Nine panels on the panel list: 1 when all were made, else 0 (the list freed again).
int make_panels(int32_t closing) {
    // Frees leftovers first, so that repeated calls never stack two sets. The objects are only
    // numbered here; the caller has to run the list to set them up.
    obj_free_list(PANEL_LIST);
    for (int32_t i = 0; i < PANELS; ++i) {
        Object* o = obj_alloc(nullptr, PANEL_LIST, LINK_END);
        if (!o) {
            // A partial set is given back, so a failed call leaves the list empty and can be
            // repeated.
            obj_free_list(PANEL_LIST);
            return 0;
        }
        o->routine = PANEL_KIND;
        o->number = uint8_t(i);
        // This is what panel_routine reads in its setup run: 1 for closing, anything else for
        // opening.
        as_view(o)->kind = uint8_t(closing);
    }
    return 1;
}

// The closing panels' first step (the transition's own scene_make_panels with closing 1): the
// panels, silence, the closing sound. 0 while no nine objects are free.
int scene_make_panels(ScreenFade* fade) {
    // Tested before anything else changes. On failure the fade stays at step 0, and run_panels
    // comes here again on the next frame.
    if (!make_panels(1)) return 0;
    gsnd_stop_all_kind3();
    gsnd_common_sound(FADE_COMMON_SOUND, PAN_MIDDLE);
    // Lowered again by run_panels when the closing reaches step 2. A transition cleared before
    // then does not pass that line.
    reinterpret_cast<SoundState*>(gmem_sound_state())->silent = 1;
    fade->frames_left = CLOSING_FRAMES;
    fade->step = 1;
    obj_run_list(PANEL_LIST);
    return 1;
}

// Step 0 makes the panels, step 1 counts the frames while they move, and step 2 finishes. An
// opening then ends itself, while a closing stays active at step 2 and keeps its panels on the
// screen until something else clears or replaces it.
void run_panels(ScreenFade* fade) {
    GameStateView* game = flow_game();
    game->draw_flag = 1;
    switch (fade->step) {
    case 0:
        if (fade->kind == FADE_PANELS_OPEN) {
            if (!make_panels(0)) break; // tried again next frame
            fade->step = 1;
            fade->frames_left = PANEL_FRAMES;
            obj_run_list(PANEL_LIST);
        } else {
            scene_make_panels(fade);
        }
        break;
    case 1:
        // A closing that begins at 40 counts down to 1 in 39 frames and changes step in the 40th,
        // which gives the panels more than the 37 runs the slowest needs.
        if (fade->frames_left <= 1)
            fade->step = 2;
        else
            --fade->frames_left;
        obj_run_list(PANEL_LIST);
        break;
    default:
        if (fade->kind == FADE_PANELS_OPEN) {
            fade->step = 0;
            fade->frames_left = 0;
            fade->active = 0;
            // The flag was raised at the top of this function for every frame of the transition;
            // with no players in, it is left at 1.
            if (game->players_in != 0) game->draw_flag = 0;
            memset(fade, 0, sizeof *fade);
            obj_free_list(PANEL_LIST);
        } else {
            reinterpret_cast<SoundState*>(gmem_sound_state())->silent = 0;
            fade->frames_left = 0;
            obj_run_list(PANEL_LIST);
        }
        break;
    }
}

void back_picture_routine(Object* object, uint32_t) {
    ObjectView* o = as_view(object);
    const uint8_t* refs = gmem_effect_picture_refs();
    // The first run only sets the picture up and returns; stepping and pulsing begin with the
    // second.
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 1;
        o->timer = 0;
        o->second_timer = 0;
        o->kind = 0;  // the pulse's index
        o->value = 0; // the pulse's sum
        o->picture = 0;
        if (o->number == 1) {
            o->draw_flags = DRAW_FLAG_FADE;
            o->colour[0] = 1.0f;
            o->second_timer = 1;
        } else if (o->number == 2) {
            // Pictures 1 and 2 run the same cycle out of step. Number 2 starts with its timer at 4
            // and changes after three more runs, while number 1 needs seven.
            o->draw_flags = DRAW_FLAG_FADE;
            o->colour[0] = 0.5f;
            o->timer = 4;
        }
        o->draw_flags |= DRAW_FLAG_TINT;
        o->colour[1] = o->colour[2] = o->colour[3] = 1.0f;
        o->x = -4.963f;
        o->y = o->number == 0 ? -14.49f : -446.16f;
        o->z = o->number == 0 ? -1000.0f : -999.0f;
        o->draw_flags |= DRAW_FLAG_TRANSLATE;
        o->model = scene_picture_model(refs, 0);
        return;
    }
    // Runs per picture change. Zero, for number 0, means its counter never moves and it keeps
    // picture 0.
    const int32_t count_to = o->number == 1 || o->number == 2 ? 7 : o->number == 3 ? 8 : 0;
    if (count_to && ++o->timer >= count_to) {
        o->timer = 0;
        // Counts 0 to 59. As 60 is a multiple of 6, the wrap does not break the cycle of six
        // pictures below.
        o->second_timer = int16_t(o->second_timer >= 59 ? 0 : o->second_timer + 1);
    }
    const int32_t base = o->number >= 1 && o->number <= 3 ? 1 : 0;
    // Numbers 1 to 3 use pictures 1 to 6: a counter of 59 gives 5 + 1 = 6, and the following 0
    // gives 1.
    o->picture = uint16_t(o->second_timer % 6 + base);
    o->model = scene_picture_model(refs, o->picture);
    const uint32_t index = o->kind < 15 ? o->kind : 14;
    o->value += PULSE_SPEEDS[index];
    // A speed of 5 reaches 90 in 18 runs, a speed of 2 in 45, so the pulses differ in length.
    // After the last speed the first comes round again.
    if (o->value >= PULSE_TOP) {
        o->kind = uint8_t(index >= 14 ? 0 : index + 1);
        o->value = 0;
    }
    // Each unit of the sum is 4 degrees, so 90 is one full turn of 65536. A sum of 45 gives 32768,
    // half a turn. Restarting at 0 therefore joins up, and the brightness moves between 0.8 and
    // 1.0.
    const BinaryAngle angle =
        BinaryAngle(draw_float_to_int(float(o->value) * 4.0f * 65536.0f / 360.0f + 0.5f));
    const float brightness = 0.9f + 0.1f * gmath_sin(angle);
    o->colour[1] = o->colour[2] = o->colour[3] = brightness;
}

} // namespace

// The fade record lives in GameMemory, so every function here works on the same one. All zeros
// means that no transition is running.
ScreenFade* scene_fade(void) {
    return reinterpret_cast<ScreenFade*>(gmem_port_request());
}

const uint8_t* scene_picture_model(const uint8_t* refs, int32_t n) {
    // The range is tested before the reference is read, because n may come from an object's
    // picture number and the table carries no length.
    if (!refs || n < 0 || !gmem_holds_data(refs + 4 * size_t(n), 4)) return nullptr;
    GameRef ref;
    memcpy(&ref, refs + 4 * size_t(n), 4);
    return deref(ref);
}

// The caller vouches that the table really holds the stated number of four-byte references; only n
// is tested against it.
const char* scene_text_reference(const uint8_t* table, uint32_t entries, uint32_t n) {
    if (n >= entries) return nullptr;
    GameRef ref;
    memcpy(&ref, table + 4 * size_t(n), 4);
    // A reference has its kind in the top byte and its offset in the low 24 bits. Any kind but the
    // constant image is refused.
    if ((ref & 0xFF000000u) != GREF_CONST) return nullptr;
    const uint32_t at = ref & 0x00FFFFFFu;
    if (at >= GREF_CONST_IMAGE_SIZE) return nullptr;
    const char* text = reinterpret_cast<const char*>(gmem_const_image() + at);
    // The text must end inside the image. Without a zero byte before the end, a caller printing it
    // would read past the image.
    return memchr(text, 0, GREF_CONST_IMAGE_SIZE - at) ? text : nullptr;
}

// Objects carry a kind number in their routine field and are run through this table, so it must be
// filled before the first list holding one of these kinds is run.
void flow_install_object_kinds(void) {
    ObjectKindTable[STILL_OBJECT_KIND] = [](Object*, uint32_t) {};
    ObjectKindTable[BACK_PICTURE_KIND] = back_picture_routine;
    ObjectKindTable[PANEL_KIND] = panel_routine;
    scene_install_screen_kinds();
    ObjectKindTable[CHALLENGER_KIND] = flow_challenger_object;
    ObjectKindTable[CONTINUE_PIECE_KIND] = flow_continue_piece_object;
    // Copies the entry set at the top of this function, so it has to come after it.
    ObjectKindTable[CONTINUE_BACKDROP_KIND] = ObjectKindTable[STILL_OBJECT_KIND];
    ObjectKindTable[GAME_OVER_SIGN_KIND] = flow_sign_object;
    ObjectKindTable[GAME_OVER_PIECE_KIND] = flow_points_object;
    ObjectKindTable[GAME_OVER_NAME_KIND] = flow_name_object;
    ObjectKindTable[SELECT_PIECE_KIND] = select_piece;
    ObjectKindTable[TITLE_PIECE_KIND] = title_piece;
    options_install_kinds();
    opening_install_kinds();
    event_install_kinds();
    story_install_kinds();
    ending_install_kinds();
    matchobj_install_ranking_kind();
    effect_install_kinds();
    fighter_install_part_kinds();
    fighter_install_modules();
}

void scene_reset_graphics(void) {
    draw_texture_reset();
    draw_select_texture_slot(0);
    draw_texture_slot_use(0, reinterpret_cast<const TextureDescriptor*>(load_spot(START_UP_PICTURE)));
    draw_select_texture_slot(1);
    draw_picture_set(reinterpret_cast<const TextureDescriptor*>(load_spot(START_UP_TEXTURE_LIST)), 0);
    // Slots 0 and 1 were selected in turn to be filled; slot 0 is left selected for whatever draws
    // or loads next.
    draw_select_texture_slot(0);
    memset(gmem_effect_file_refs(), 0, 96);
    *gmem_glyphs_changed() = 0;
    // An exact comparison with 96, not a test of single bits. These sets are only placed again;
    // unlike scene_load_set, nothing here asks for their load.
    if (flow_game()->mode_flags == GAME_RUNS) {
        scene_place_set(SET_MESSAGES);
        scene_place_set(SET_ROUND_END);
    }
}

// Drops waiting requests and restores each slot's number and entry count. scene_queue_palettes
// sets neither, so it depends on this having run. The colours themselves are left as they were.
void scene_reset_palette_requests(void) {
    draw_palette_list_reset();
    PaletteBlock* slots = game_palette_blocks();
    for (uint32_t i = 0; i < PALETTE_BLOCKS; ++i) {
        slots[i].number = i;
        slots[i].entries = 16;
        slots[i].pending = 0;
    }
}

// Each palette is 16 colours, 32 bytes, and goes to the next slot: first 5 with n 3 fills slots 5,
// 6 and 7. A slot already waiting is overwritten.
void scene_queue_palettes(const uint16_t* data, int32_t first, int32_t n) {
    PaletteBlock* slots = game_palette_blocks();
    for (int32_t i = 0; i < n; ++i, data += 16) {
        const int32_t s = first + i;
        // Ends the whole call, not just this palette. Those queued before it stay queued, while a
        // negative first slot queues nothing.
        if (s < 0 || s >= int32_t(PALETTE_BLOCKS)) {
            static int logged;
            if (!logged++)
                log_line("scenes: no palette request slot %d; the rest of the palettes left out", int(s));
            return;
        }
        // Source data running out of the game's memory ends the call without a log line.
        if (!gmem_holds_data(data, 32)) return;
        slots[s].pending = 1;
        // Colour 0 is forced to zero and the other fifteen get their top bit set: 0x1234 is stored
        // as 0x9234.
        slots[s].colours[0] = 0;
        for (int c = 1; c < 16; ++c) {
            uint16_t colour;
            memcpy(&colour, data + c, 2);
            slots[s].colours[c] = uint16_t(colour | 0x8000);
        }
    }
}

// Returns the shared drawing state, objects, file queue and cameras to a plain start. It does not
// itself clear the fade record; scene_clear_transition does that.
void scene_reset_for_screen(void) {
    scene_reset_palette_requests();
    scene_reset_graphics();
    obj_free_all();
    scene_cancel_file_load();
    stage_reset_cameras(CAMERAS_ONLY);
    scene_set_background_colour(0);
    draw_set_scene_fog(0);
    draw_set_scene_lights(0);
}

void scene_cancel_file_load(void) {
    FileQueue* queue = reinterpret_cast<FileQueue*>(gmem_file_queue());
    int32_t handle;
    memcpy(&handle, gmem_loader_handle(), 4);
    // Needs the queue as it was, so it comes before the clear. Handles 0 and -1 both stand for no
    // open file.
    if (queue->busy && handle != 0 && handle != -1) flow_hooks.host_file_close(uint32_t(handle));
    memset(queue, 0, 16);
}

void scene_load_set(int32_t n) {
    game_load_group(n);
    scene_place_set(n);
}

// The row drawn and the index stored can differ. With four rows, n = 7 draws row 3, but 7 itself
// is written to the display mode index.
void scene_set_background_colour(int32_t n) {
    const uint8_t* colours = game_table_background_colours();
    const int32_t rows = int32_t(game_table_size(colours) / BACKGROUND_ROW_BYTES);
    int32_t row = n;
    if (row < 0 || row >= rows) {
        static int logged;
        if (!logged++) log_line("scenes: no background colour %d; the table's last row taken", int(n));
        row = rows - 1;
    }
    uint32_t corners[3] = {};
    // An empty table leaves row at -1; the corners then stay zero instead of being read from
    // before the table.
    if (row >= 0) memcpy(corners, colours + BACKGROUND_ROW_BYTES * uint32_t(row), sizeof corners);
    draw_set_background_plane_depth(corners[0], corners[1], corners[2], BACKGROUND_DEPTH);
    memcpy(gmem_display_mode_index(), &n, 4);
}

// Overwrites any transition in progress. The record's step goes back to 0, from which run_panels
// makes its panels.
void scene_start_fade(uint32_t colour, int32_t frames, int32_t kind) {
    ScreenFade* fade = scene_fade();
    fade->active = 1;
    fade->colour = colour;
    fade->frames_left = frames;
    fade->frames_total = frames;
    fade->kind = kind;
    fade->step = 0;
    if (kind >= FADE_IN_DRAWN_BY_SCREEN) draw_queue_overlay_layer(FADE_LAYER);
}

uint32_t scene_fade_frames_left(void) {
    return uint32_t(scene_fade()->frames_left);
}

// Advances the transition by one frame, so it is to be called once a frame. It only queues the
// layer; scene_draw_fade draws the quad later.
void scene_run_transition(void) {
    ScreenFade* fade = scene_fade();
    if (!fade->active) {
        // The fade is over, but its last frame was opaque white or cover was asked for, so one
        // more white frame is queued. This avoids a flash of the scene between a fade out and what
        // follows it.
        if (g_covered == 1 || g_hold_frames > 0) {
            g_cover_now = 1;
            draw_queue_overlay_layer(FADE_LAYER);
        }
        if (g_hold_frames > 0) --g_hold_frames;
        g_covered = 0;
        return;
    }
    // An active transition takes over from the cover: frames still held are dropped, not resumed
    // afterwards.
    g_hold_frames = 0;
    g_covered = 0;
    const int32_t kind = fade->kind;
    // A range test, which needs the four plain fade kinds to stay numbered in a row.
    if (kind >= FADE_IN && kind <= FADE_OUT_DRAWN_BY_SCREEN) {
        if (fade->frames_left != 0) --fade->frames_left;
        const int32_t total = fade->frames_total;
        int32_t alpha = 0;
        if (kind == FADE_IN || kind == FADE_IN_DRAWN_BY_SCREEN) {
            // The last frame of a fade in queues no layer, so the picture is clear as soon as the
            // count reaches zero.
            if (fade->frames_left == 0) {
                fade->active = 0;
                return;
            }
            if (total != 0) alpha = fade->frames_left * 255 / total;
        } else {
            // With a total of 30 the first frame gives 1 * 255 / 30 = 8 and the last 255. A total
            // of 0 leaves alpha at 0 and avoids the division.
            if (total != 0) alpha = (total - fade->frames_left) * 255 / total;
            // The kind drawn by the screen switches itself off here. A plain FADE_OUT stays active
            // at full alpha and covers every frame until it is replaced or cleared.
            if (kind == FADE_OUT_DRAWN_BY_SCREEN && fade->frames_left == 0) fade->active = 0;
        }
        fade->colour = (fade->colour & 0xFFFFFF) | uint32_t(alpha & 0xFF) << 24;
        if (kind == FADE_IN || kind == FADE_OUT) draw_queue_overlay_layer(FADE_LAYER);
        // Compares the whole colour, alpha included, so a fade to another colour, or one not yet
        // at full strength, does not set off the cover.
        if ((kind == FADE_OUT || kind == FADE_OUT_DRAWN_BY_SCREEN) && fade->colour == FADE_WHITE)
            g_covered = 1;
        return;
    }
    if (kind == FADE_PANELS_OPEN || kind == FADE_PANELS_CLOSE) run_panels(fade);
    draw_queue_overlay_layer(PANEL_LAYER);
}

// Does not touch g_covered, so clearing a finished white fade still gets its one cover frame from
// the next scene_run_transition.
void scene_clear_transition(void) {
    memset(scene_fade(), 0, sizeof(ScreenFade));
    obj_free_list(PANEL_LIST);
}

void scene_draw_fade(void) {
    const ScreenFade* fade = scene_fade();
    uint32_t colour = fade->colour;
    // Tested before the kind, so that the cover is drawn whatever the record holds, even after it
    // was cleared. Panel kinds otherwise draw no quad; their objects are the picture.
    if (g_cover_now == 1) {
        g_cover_now = 0;
        colour = FADE_WHITE;
    } else if (fade->kind > FADE_OUT_DRAWN_BY_SCREEN) {
        return;
    }
    matchobj_use_flat_camera();
    draw_set_transform_points(0);
    draw_set_blend_mode(4, 5); // the drawer's ordinary mode, 104
    float* corners = reinterpret_cast<float*>(gmem_screen_corners());
    // Each corner is four floats, and the fourth holds the colour's bits, not a number. They are
    // copied as bytes because a conversion to float would change them.
    for (int i = 0; i < SCREEN_CORNERS; ++i)
        memcpy(&corners[4 * i + 3], &colour, 4);
    draw_quad(SCREEN_CORNERS, corners);
}

// Jumps to the state a closing reaches at step 2, with neither the sound nor the silence of
// scene_make_panels.
void scene_close_panels_now(void) {
    ScreenFade* fade = scene_fade();
    memset(fade, 0, sizeof *fade);
    fade->active = 1;
    fade->kind = FADE_PANELS_CLOSE;
    fade->frames_total = PANEL_FRAMES;
    fade->step = 2;
    // Without free objects the fade is still active at step 2, but there are no panels to show.
    if (!make_panels(1)) return;
    for (int i = 0; i < CLOSED_AT_ONCE_RUNS; ++i)
        obj_run_list(PANEL_LIST);
}

int32_t scene_panel_frames(void) {
    return PANEL_FRAMES;
}

// Reports the opening's values as panel_routine uses them: panel 5 gives x 0.568, delay 12, 6
// steps and target 1.15. Panel 0 gives 0 steps, so a caller must not divide by them. Null outputs
// are skipped, and numbers outside 0 to 6 give zeros.
void scene_panel_geometry(int32_t i, float* x, int32_t* delay, int32_t* steps, float* target_x) {
    const int in_range = i >= 0 && i < MOVING_PANELS;
    if (x) *x = in_range ? PANEL_ROWS[i][0] : 0.0f;
    if (delay) *delay = in_range ? 2 * OPEN_DELAY[i] : 0;
    if (steps) *steps = in_range ? OPEN_STEPS - OPEN_COUNT[i] : 0;
    if (target_x) *target_x = !in_range ? 0.0f : i <= 3 ? -PANEL_EDGE : PANEL_EDGE;
}

void scene_spawn_back_pictures(void) {
    // Made from 2 down to 0 and each linked at the end, so number 0 comes last on the list. If
    // objects run out, those already made stay.
    for (int32_t number = 2; number >= 0; --number) {
        Object* o = obj_alloc(nullptr, 5, LINK_END);
        if (!o) return;
        o->routine = BACK_PICTURE_KIND;
        o->number = uint8_t(number);
    }
}

void scene_set_fade_hold(int32_t n) {
    // Without the rule the count is set to 0, which also drops a hold asked for earlier.
    g_hold_frames = (port_rules & RULE_FADE_HOLD) ? n : 0;
}

void scene_fade_hold_save(FadeHold* record) {
    record->covered = g_covered;
    record->hold_frames = g_hold_frames;
}

// A null record means no cover at all. g_cover_now is not part of the record and is cleared, so a
// white frame pending from before the restore is not drawn.
void scene_fade_hold_restore(const FadeHold* record) {
    g_covered = record ? record->covered : 0;
    g_hold_frames = record ? record->hold_frames : 0;
    g_cover_now = 0;
}

void scene_state_fade_hold(StateStream* stream) {
    FadeHold hold;
    // Fills the record for writing; when the stream reads, the same call below overwrites it. A
    // failed read restores nothing and leaves the current cover as it is.
    scene_fade_hold_save(&hold);
    state_stream_bytes(stream, &hold, sizeof hold);
    if (!state_stream_writing(stream) && stream->ok) {
        scene_fade_hold_restore(&hold);
        scene_quote_state_loaded(); // the quote's switched lines belong to the state's own quote
    }
}
