#include "runtime/game.h"
#include "runtime/files.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/match.h"
#include "runtime/records.h"
#include "runtime/runtime_hooks.h"
#include "runtime/state.h"
#include "base/log.h"
#include "base/run_words.h"
#include <windows.h>
#include <stddef.h>
#include <string.h>

// The frame words at gmem_frame_words: the logic hold count (while not 0 the game's tasks do
// not run), a word cleared at the top of each pass, the word that is 1 between the scene and
// the overlay draw layers, and the word the game flow's frame-end work sets.
struct FrameWords {
    uint32_t logic_hold;
    uint32_t pass_word;
    uint32_t layer_pass;
    uint32_t frame_end;
};
static_assert(sizeof(FrameWords) == 16, "FrameWords");

static_assert(offsetof(PaletteBlock, pending) == 8 && offsetof(PaletteBlock, colours) == 16, "PaletteBlock");

enum : uint32_t {
    PALETTE_SLOT = 32, // a block's colours at gmem_palette_colours_sent
    // The drawing library's per-frame words, re-armed at every frame's end, and the two other
    // places its pointer record (gmem_polygon_batch) is pointed at. No accessor names them.
    DRAW_WORDS = 0x613FC,
    DRAW_PLACE_B = 0x613A8,
    DRAW_PLACE_C = 0x61380,
};

static FrameWords* frame_words(void) {
    return reinterpret_cast<FrameWords*>(gmem_frame_words());
}

GameState* game_state(void) {
    uint8_t* record = gmem_game_state();
    return reinterpret_cast<GameState*>(record ? record : gmem_game_state_home());
}

// The game code's tasks, reached through the runtime's hooks.
static void boot_task(void) {
    runtime_hooks.flow_boot_task();
}
static void attract_task(void) {
    runtime_hooks.flow_attract();
}
static void game_task(void) {
    runtime_hooks.flow_game_task();
}
static void menu_task(void) {
    runtime_hooks.flow_menu_task();
}
const TopModeRoutine TopModeTable[TOP_MODES] = {boot_task, attract_task, game_task, menu_task};

static MainLoopPlace g_place;
static uint64_t g_game_frames;
static int g_started;
static void* g_game_fiber;
static MainLoopPlace g_fiber_place; // where the fiber stands, switched out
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

int game_on_fiber(void) {
    return g_game_fiber && IsThreadAFiber() && current_fiber() == g_game_fiber;
}

void game_yield(uint32_t place) {
    ++g_game_frames;
    g_started = 1;
    runtime_hooks.scene_frame_pictures();
    runtime_hooks.paint_sort_frame_lists();
    if (!*runtime_hooks.roll_resimulating) runtime_hooks.paint_run();
    runtime_hooks.paint_swap_frame_lists();

    uint8_t** pointers = reinterpret_cast<uint8_t**>(gmem_polygon_batch());
    pointers[0] = gmem_at<uint8_t>(DRAW_WORDS);
    pointers[1] = gmem_at<uint8_t>(DRAW_PLACE_B);
    pointers[2] = gmem_at<uint8_t>(DRAW_PLACE_C);
    static const uint32_t draw_words[5] = {0x10000000, 0xACF00040, 0xACF10040, 0xACFA0040, 0xACFB0040};
    memcpy(gmem_at<uint32_t>(DRAW_WORDS), draw_words, sizeof draw_words);

    g_place = place;
    if (game_on_fiber()) {
        g_fiber_place = place;
        SwitchToFiber(g_main_fiber);
    }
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
PaletteBlock* game_palette_blocks(void) {
    return reinterpret_cast<PaletteBlock*>(gmem_palette_table());
}

static void send_palette_blocks(void) {
    PaletteBlock* blocks = game_palette_blocks();
    for (uint32_t i = 0; i < PALETTE_BLOCKS; ++i) {
        PaletteBlock* block = &blocks[i];
        if (!block->pending) continue;
        block->pending = 0;
        uint32_t number = block->number;
        int32_t entries = block->entries;
        uint8_t* sent = gmem_palette_colours_sent() + PALETTE_SLOT * i;
        memcpy(sent, block->colours, PALETTE_SLOT);
        // The slot holds 16 colours; a larger count would send the next slots' colours.
        if (entries > 16) entries = 16;
        if (entries <= 0) continue;
        runtime_hooks.draw_palette_write(int32_t((number * 16) & 0x7FFFFFFF), sent, entries);
    }
}

static void run_top_mode(void) {
    uint8_t mode = game_state()->mode[0];
    if (mode < TOP_MODES) {
        TopModeTable[mode]();
    } else if (g_bad_mode_count++ == 0) {
        log_line("the main loop: no top-level task for mode %u (frame %llu)", mode,
                 (unsigned long long)app_loop_frames());
    }
}

void game_main_loop(int start_up) {
    if (start_up) {
        runtime_hooks.flow_boot_init();
        game_end_frame();
    }
    for (;;) {
        runtime_hooks.pad_key_repeat(reinterpret_cast<Pad*>(gmem_pad(0)));
        runtime_hooks.pad_key_repeat(reinterpret_cast<Pad*>(gmem_pad(1)));
        runtime_hooks.draw_queue_clear_overlay();
        runtime_hooks.gsnd_music_fade_step();
        FrameWords* words = frame_words();
        words->layer_pass = 0;
        words->frame_end = 0;
        words->pass_word = 0;
        if (!game_state()->logic_skip) {
            runtime_hooks.draw_queue_clear_scene();
            if (frame_words()->logic_hold == 0) {
                run_top_mode();
                game_apply_pending();
                runtime_hooks.scene_run_transition();
            }
        }
        game_state()->logic_skip = 0;
        send_palette_blocks();
        if (*gmem_glyphs_changed()) runtime_hooks.text_glyph_refresh();
        runtime_hooks.draw_run_scene_pass();
        frame_words()->layer_pass = 1;
        runtime_hooks.draw_run_overlay_pass();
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
    gmem_set_game_state_ref();
    runtime_hooks.flow_display_sound_setup();
    runtime_hooks.flow_clear_load_word();
    game_load_startup_files();
    game_yield(MAIN_LOOP_START_UP);
}

void game_run_frame(void) {
    if (game_on_fiber()) {
        log_line("the game's frame: asked for from inside the game's own frame; not run");
        return;
    }
    if (g_place == MAIN_LOOP_NOT_STARTED) {
        run_start_up_frame();
        return;
    }
    runtime_hooks.host_pads_to_game();
    runtime_hooks.game_pad_frame();
    runtime_hooks.host_run_pending_callback();
    if (!g_game_fiber) {
        if (!main_fiber()) return;
        g_fiber_place = MAIN_LOOP_NOT_STARTED;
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
    if (game_on_fiber()) {
        log_line("the game's frame: its fiber cannot be deleted from inside itself; kept");
        return;
    }
    DeleteFiber(g_game_fiber);
    g_game_fiber = nullptr;
}

void game_start_afresh(void) {
    if (g_game_fiber && !game_on_fiber() && g_fiber_place == MAIN_LOOP_FRAME_END &&
        g_place == MAIN_LOOP_FRAME_END)
        return;
    game_delete_fiber();
}

void game_reset_for_tests(void) {
    game_delete_fiber();
    g_place = MAIN_LOOP_NOT_STARTED;
    g_game_frames = 0;
    g_started = 0;
    g_fiber_starts = 0;
}
