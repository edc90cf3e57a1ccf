#pragma once
// The scene helpers every screen of the game uses: graphics and palette resets, file loads,
// background colours, fades, the white cover that outlasts a fade, the nine-panel transition,
// the back pictures, and the graphics sets with their word-LZ unpacker and the picture
// requests served at each frame's end. Main thread (the game's fiber) unless said otherwise.
#include <stddef.h>
#include <stdint.h>

#include "runtime/screen_fade.h"

struct Object;
struct StateStream;

// ---- The transition panels, the scenes' object kinds and layers (the screen-transition record
// ScreenFade and its FADE_* kinds: runtime/screen_fade.h).
enum : int32_t {
    PANEL_FRAMES = 32,
    PANELS = 9,
    PANEL_LIST = 9,  // the list obj_free_all leaves alone
    PANEL_KIND = 45, // object kind of the transition panels
    BACK_PICTURE_KIND = 2,
    STILL_OBJECT_KIND = 1,        // an object kind that does nothing
    CHALLENGER_KIND = 274,        // the challenger's plane, letters and glow (list 8)
    TITLE_PIECE_KIND = 33,        // the title screen's pieces (lists 0 and 1)
    OPTIONS_FRAME_KIND = 35,      // the option screen's arrows, bars, frame and plates (list 3)
    OPTIONS_PAGE_KIND = 36,       // the ranking page's marks and signs (list 3)
    CONTINUE_PIECE_KIND = 272,    // the continue display's pieces (list 5)
    CONTINUE_BACKDROP_KIND = 273, // its dark backdrop (also game over's)
    GAME_OVER_SIGN_KIND = 277,    // game over's closing sign (list 5)
    GAME_OVER_PIECE_KIND = 278,   // the groove-point board's pieces (list 5)
    GAME_OVER_NAME_KIND = 279,    // the name display's marks, wheels and flashes (list 5)
    FADE_LAYER = 8,               // draw layer of the fade quad
    PANEL_LAYER = 21,             // draw layer of the panels
};
enum : uint32_t {
    FADE_WHITE = 0xFFFFFFFF,
    FADE_BLACK = 0xFF000000,
    FADE_RED = 0xFFFF0000,
    FADE_DARK_GREY = 0xFF101010,
};

ScreenFade* scene_fade(void);

// Every texture slot freed, the two start-up textures bound again (slot 0 the picture at load
// distance -0x75E80, slot 1 the texture list at -0x77800), slot 0 selected, the loaded-set
// record and the glyph-cache flag cleared; while a game runs (mode_flags 96) sets 9 and 21
// placed again.
void scene_reset_graphics(void);
// The palette base reset; the 16 request slots = (i, 16, not pending).
void scene_reset_palette_requests(void);
// n blocks of 16 colours (16-bit) queued into palette request slots from first: colour 0 = 0,
// colours 1-15 from data with bit 15 set; a slot past the sixteenth is left out (logged once).
void scene_queue_palettes(const uint16_t* data, int32_t first, int32_t n);
// A file load in progress dropped: the loader's open file closed (when the queue is busy and
// the handle valid), the file queue's first 16 bytes cleared.
void scene_cancel_file_load(void);
// A screen's fresh scene: palette requests, graphics, objects and the file load reset, cameras
// alone reset, background colour, fog and lights 0.
void scene_reset_for_screen(void);
// File group n loaded now and graphics set n placed.
void scene_load_set(int32_t n);
// The background plane's three corners = row n of background_colours (a row past the table:
// its last row, logged once); the display-mode index = n.
void scene_set_background_colour(int32_t n);

// Fades and transitions. scene_start_fade: active, colour, frames left = total = frames,
// kind, step 0; kinds 2 and above also queue overlay layer 8 once.
void scene_start_fade(uint32_t colour, int32_t frames, int32_t kind);
uint32_t scene_fade_frames_left(void);
// Once a frame from the main loop: the fade, the cover, the panels (see scene.cpp).
void scene_run_transition(void);
// ScreenFade cleared and the panel list freed.
void scene_clear_transition(void);
// The model of picture n of a table of picture references (GameRefs), or null when the
// reference lies outside the game's data.
const uint8_t* scene_picture_model(const uint8_t* refs, int32_t n);
// Entry n of a text table (entries references to strings of the constant image), or null for an
// entry past the table, no reference, or a string that runs out of the image.
const char* scene_text_reference(const uint8_t* table, uint32_t entries, uint32_t n);
// Draw layer 8: the full-screen fade quad (or the white cover).
void scene_draw_fade(void);
// Panels closed at once (a match-entry replay's start): a kind-6 record at step 2 and nine
// closing panels run 40 times. Nothing when no nine objects are free.
void scene_close_panels_now(void);
int32_t scene_panel_frames(void);
// Panel i's (0-6) opening geometry: its x, the frames it waits, its steps and where it goes.
void scene_panel_geometry(int32_t i, float* x, int32_t* delay, int32_t* steps, float* target_x);
// The three back-picture objects (kind 2 on list 5).
void scene_spawn_back_pictures(void);

// The white cover that outlasts a fade, kept outside GameMemory: the port asks for n more
// frames of it, and saves and restores it with every state (the record holds covered and the
// frames asked for). A null record restores the empty cover. Main thread, between frames or
// inside the game's frame.
struct FadeHold {
    int32_t covered;
    int32_t hold_frames;
};
void scene_set_fade_hold(int32_t n);
void scene_fade_hold_save(FadeHold* record);
void scene_fade_hold_restore(const FadeHold* record);
// The cover's part of a save-state file (8 bytes).
void scene_state_fade_hold(StateStream* stream);

// ---- The frame loop's other asks of the scenes (main thread, between frames).
// The game's option screen: 0 when it is not waiting for the port's options page, else 2 when
// a sub-screen was asked, else 1.
int scene_options_state(void);
// The port's options page closes: choice >= 0 asks a sub-screen (a ranking page); -1 leaves,
// at once when no setting changed since the option screen opened, else asking first. Nothing
// while the option screen is not waiting.
void scene_leave_options(int32_t choice);
// The option screen's scene reset (palettes, graphics, objects, the file load, cameras 3,
// background, fog, lights, the glyph cache).
void scene_reset_for_options(void);

// ---- Graphics sets, the word LZ and the picture requests.
enum : int32_t {
    GRAPHICS_SETS = 68,
    LOADED_SET_SLOTS = 7,
    MEMBER_FILE_BYTES = 0x1C000,
};
// Places graphics set n (0-67; 53-55 and numbers past 67 are no sets: nothing, logged once).
void scene_place_set(int32_t n);
void scene_place_standard(int32_t slot_base, int32_t row, int32_t loaded_slot);
void scene_rebase_picture_set(uint8_t* header, uint8_t* data);
void scene_bind_picture_set(int32_t slot_base, uint8_t* header, int32_t loaded_slot);
void scene_place_texture_list(int32_t slot_base, int32_t row);
void scene_place_members(int32_t side, uint32_t place, uint32_t step, int32_t entry);
// The word LZ from source into destination, bounded: reads stay inside the source's load
// spot (or the block), writes inside destination .. destination + room. The words written,
// or -1 when the data ran past either bound (nothing more written; logged once a run).
int64_t scene_unpack_words(const uint8_t* source, uint8_t* destination, size_t room);
// At every frame's end (game_yield): the frame-end word, the palette flush, the picture
// request served.
void scene_frame_pictures(void);
void scene_request_groove(int32_t side);
void scene_request_face(int32_t side);
