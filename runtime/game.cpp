#include "runtime/game.h"
#include "runtime/files.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/match.h"
#include "runtime/state.h"
#include "draw/draw.h"
#include "draw/paint.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "game/fighters/fighter.h"
#include "game/flow/flow.h"
#include "online/roll.h"
#include "shell/app.h"
#include "shell/host.h"
#include "shell/log.h"
#include "sound/gsnd.h"
#include <windows.h>
#include <string.h>

// The game's memory words this module reads and writes, by block offset. Every access goes
// through the accessors just below, so that they can move to the records of the game's
// memory in one place.
enum : uint32_t {
    GM_LOADED_FILE_RECORD = 0xE0200, // its first word is cleared by the start-up frame
    GM_LOGIC_HOLD = 0xE0268,         // while not 0 the game's tasks do not run
    GM_FRAME_WORD_A = 0xE026C,       // cleared at the top of each pass
    GM_LAYER_PASS_WORD = 0xE0270,    // 1 between the scene and the overlay draw layers
    GM_FRAME_END_WORD = 0xE0274,     // set by the game flow's frame-end work
    GM_PADS = 0xE027C,               // Pad records, 20 bytes each
    GM_PAD_SIZE = 20,
    GM_GAME_STATE_REF = 0xE031C,
    GM_GAME_STATE = 0xE0320,
    GM_GAME_STATE_MODE = 0, // GameState.mode, first byte
    GM_LOGIC_SKIP = 36,     // GameState.logic_skip
    GM_GLYPHS_CHANGED = 0xE08FB,
    GM_PALETTE_BLOCKS = 0xE1104, // 16 blocks of 48 bytes
    GM_PALETTE_BLOCK_SIZE = 48,
    GM_PALETTE_BLOCKS_N = 16,
    GM_SENT_COLOURS = 0xE1404, // 16 slots of 32 bytes
    GM_DRAW_WORDS = 0x613FC,   // five words re-armed at every frame's end
    GM_DRAW_PLACE_B = 0x613A8,
    GM_DRAW_PLACE_C = 0x61380,
    GM_DRAW_POINTERS = 0x137748, // three host pointers
};
static uint32_t* gm_word(uint32_t offset) {
    return gmem_at<uint32_t>(offset);
}
static uint8_t* gm_byte(uint32_t offset) {
    return gmem_at<uint8_t>(offset);
}
static uint8_t* game_state_byte(uint32_t field) {
    return gm_byte(GM_GAME_STATE + field);
}
static Pad* game_pad(int i) {
    return reinterpret_cast<Pad*>(gm_byte(GM_PADS + GM_PAD_SIZE * i));
}

const TopModeRoutine TopModeTable[TOP_MODES] = {flow_boot_task, flow_attract_task, flow_game_task,
                                                flow_menu_task};

static MainLoopPlace g_place;
static uint64_t g_game_frames;
static int g_started;
static void* g_game_fiber;
static void* g_main_fiber;
static uint32_t g_fiber_starts;
static uint32_t g_bad_mode_count;

MainLoopPlace game_main_loop_place(void) {
    return g_place;
}
void game_set_main_loop_place(MainLoopPlace place) {
    g_place = place;
}
uint64_t game_frame_count(void) {
    return g_game_frames;
}
int game_started(void) {
    return g_started;
}

void game_state_frames(StateStream* stream) {
    state_stream_bytes(stream, &g_game_frames, sizeof g_game_frames);
}

// The main thread's fiber, obtained once: the thread converted to a fiber unless it already
// is one. Null (logged) when the conversion fails.
static void* current_fiber(void) {
    // GCC takes the inline read of the thread's block for an access to a zero-sized array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    return GetCurrentFiber();
#pragma GCC diagnostic pop
}

static void* main_fiber(void) {
    if (g_main_fiber) return g_main_fiber;
    g_main_fiber = IsThreadAFiber() ? current_fiber() : ConvertThreadToFiber(nullptr);
    if (!g_main_fiber)
        log_line("the game's frame: the main thread cannot become a fiber (error %lu)", GetLastError());
    return g_main_fiber;
}

static int on_game_fiber(void) {
    return g_game_fiber && IsThreadAFiber() && current_fiber() == g_game_fiber;
}

void game_yield(uint32_t place) {
    ++g_game_frames;
    g_started = 1;
    flow_frame_end();
    paint_sort_frame_lists();
    if (!roll_resimulating) paint_run();
    paint_swap_frame_lists();

    uint8_t** pointers = gmem_at<uint8_t*>(GM_DRAW_POINTERS);
    pointers[0] = gm_byte(GM_DRAW_WORDS);
    pointers[1] = gm_byte(GM_DRAW_PLACE_B);
    pointers[2] = gm_byte(GM_DRAW_PLACE_C);
    static const uint32_t draw_words[5] = {0x10000000, 0xACF00040, 0xACF10040, 0xACFA0040, 0xACFB0040};
    memcpy(gm_word(GM_DRAW_WORDS), draw_words, sizeof draw_words);

    g_place = place;
    if (on_game_fiber()) SwitchToFiber(g_main_fiber);
}

void game_end_frame(void) {
    game_yield(MAIN_LOOP_FRAME_END);
}
void game_yield_inside_routine(void) {
    game_yield(MAIN_LOOP_INSIDE_ROUTINE);
}

void game_stop(const char* file_name) {
    log_line("the game stopped: %s", file_name);
}

// The queued palette blocks: each pending block's 16 colours go to its slot of the sent
// colours and from there to the palette writer.
static void send_palette_blocks(void) {
    for (uint32_t i = 0; i < GM_PALETTE_BLOCKS_N; ++i) {
        uint8_t* block = gm_byte(GM_PALETTE_BLOCKS + GM_PALETTE_BLOCK_SIZE * i);
        if (!block[8]) continue;
        block[8] = 0;
        uint32_t number;
        int32_t entries;
        memcpy(&number, block, 4);
        memcpy(&entries, block + 4, 4);
        uint8_t* sent = gm_byte(GM_SENT_COLOURS + 32 * i);
        memcpy(sent, block + 16, 32);
        // The slot holds 16 colours; a larger count would send the next slots' colours.
        if (entries > 16) entries = 16;
        if (entries <= 0) continue;
        draw_palette_write(int32_t((number * 16) & 0x7FFFFFFF), sent, entries);
    }
}

static void run_top_mode(void) {
    uint8_t mode = *game_state_byte(GM_GAME_STATE_MODE);
    if (mode < TOP_MODES) {
        TopModeTable[mode](mode);
    } else if (g_bad_mode_count++ == 0) {
        log_line("the main loop: no top-level task for mode %u (frame %llu)", mode,
                 (unsigned long long)app_loop_frames());
    }
}

void game_main_loop(int start_up) {
    if (start_up) {
        flow_power_on();
        game_end_frame();
    }
    for (;;) {
        fighter_pad_repeat(game_pad(0));
        fighter_pad_repeat(game_pad(1));
        draw_queue_clear_overlay();
        gsnd_music_fade_step();
        *gm_word(GM_LAYER_PASS_WORD) = 0;
        *gm_word(GM_FRAME_END_WORD) = 0;
        *gm_word(GM_FRAME_WORD_A) = 0;
        if (!*game_state_byte(GM_LOGIC_SKIP)) {
            draw_queue_clear_scene();
            if (*gm_word(GM_LOGIC_HOLD) == 0) {
                run_top_mode();
                game_apply_pending();
                flow_screen_transition();
            }
        }
        *game_state_byte(GM_LOGIC_SKIP) = 0;
        send_palette_blocks();
        if (*gm_byte(GM_GLYPHS_CHANGED)) text_glyph_refresh();
        draw_run_scene_pass();
        *gm_word(GM_LAYER_PASS_WORD) = 1;
        draw_run_overlay_pass();
        game_file_queue_step();
        game_end_frame();
    }
}

// The fiber's entry. A fresh fiber can only start the main loop at its start-up step or at
// its top; any other place stands still, switching back at once every time it is entered.
static void __stdcall game_fiber_main(void*) {
    MainLoopPlace place = g_place;
    if (place == MAIN_LOOP_START_UP || place == MAIN_LOOP_FRAME_END) {
        if (g_fiber_starts++ == 0)
            log_line("the main loop: the C's, from %s (frame %llu)",
                     place == MAIN_LOOP_START_UP ? "the start-up's frame" : "a frame's end",
                     (unsigned long long)app_loop_frames());
        game_main_loop(place == MAIN_LOOP_START_UP);
    }
    ++g_fiber_starts;
    log_line("the game's thread has nothing to run (the main loop's place: %d)", (int)place);
    for (;;)
        SwitchToFiber(g_main_fiber);
}

static void run_start_up_frame(void) {
    gmem_load_initial_image();
    *gm_word(GM_GAME_STATE_REF) = gmem_ref_of_plain(gm_byte(GM_GAME_STATE));
    flow_display_setup();
    *gm_word(GM_LOADED_FILE_RECORD) = 0;
    game_load_startup_files();
    game_yield(MAIN_LOOP_START_UP);
}

void game_run_frame(void) {
    if (on_game_fiber()) {
        log_line("the game's frame: asked for from inside the game's own frame; not run");
        return;
    }
    if (g_place == MAIN_LOOP_NOT_STARTED) {
        run_start_up_frame();
        return;
    }
    host_pads_to_game();
    matchobj_frame_counters();
    host_run_pending_callback();
    if (!g_game_fiber) {
        if (!main_fiber()) return;
        g_game_fiber = CreateFiberEx(0, GAME_FIBER_STACK, 0, game_fiber_main, nullptr);
        if (!g_game_fiber) {
            log_line("the game's frame: its fiber cannot be made (error %lu)", GetLastError());
            return;
        }
    }
    SwitchToFiber(g_game_fiber);
}

void game_delete_fiber(void) {
    if (!g_game_fiber) return;
    if (on_game_fiber()) {
        log_line("the game's frame: its fiber cannot be deleted from inside itself; kept");
        return;
    }
    DeleteFiber(g_game_fiber);
    g_game_fiber = nullptr;
}
