// The game's frame and its fiber, over a synthetic game: the later subsystems' stand-ins
// tell every call to one list, so the order of a frame shows.
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/state.h"
#include "runtime/tests/state_test_game.h"
#include "draw/capture.h"
#include "draw/layers.h"
#include "draw/paint.h"
#include "draw/text.h"
#include "draw/draw_hooks.h"
#include "game/flow/flow.h"
#include "online/roll.h"
#include "shell/host.h"
#include "shell/tests/host_fixtures.h"
#include <gtest/gtest.h>
#include <string.h>
#include <algorithm>

namespace {

using Calls = std::vector<std::string>;

uint8_t* at(uint32_t offset) {
    return gmem_base() + offset;
}
uint32_t word_at(uint32_t offset) {
    uint32_t word;
    memcpy(&word, at(offset), 4);
    return word;
}
void set_word(uint32_t offset, uint32_t word) {
    memcpy(at(offset), &word, 4);
}

constexpr uint32_t GAME_STATE = 0xE0320, LOGIC_SKIP = GAME_STATE + 36, LOGIC_HOLD = 0xE0268;
constexpr uint32_t GLYPHS_CHANGED = 0xE08FB, PALETTE_BLOCKS = 0xE1104, SENT_COLOURS = 0xE1404;

// What a frame's end tells the stand-ins: nothing (the game flow's frame-end work is real). Paint's
// sort, run and swap follow untraced: a frame's paint shows in paint_run_totals, its swap in the
// capture's counts.
const Calls FRAME_END = {};
// What the power-on frame tells: nothing (the rankings' set-up is real).
const Calls POWER_ON = {};

Calls joined(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The game screens' layers the tests queue: their stand-in tells "flow_screen_layers", noted
// with the layer's number, so each draw pass shows where it runs.
constexpr int32_t SCENE_LAYER = 10, OVERLAY_LAYER = 13;
const Calls DRAW_PASSES = {"flow_screen_layers 10", "flow_screen_layers 13"};

// What the running mode's task does here as a frame's screens would: one layer a pass.
void queue_screen_layers(void) {
    draw_queue_layer(SCENE_LAYER);
    draw_queue_overlay_layer(OVERLAY_LAYER);
}

// The calls of one pass of the main loop with the game logic running mode's task (which queues
// the two screen layers): the scene pass, then the overlay pass. (The pads' frame before the
// fiber and the key repeat at the loop's top are real and tell nothing: loop_tops shows them.)
Calls pass(const char* task) {
    Calls calls;
    if (task) {
        calls.insert(calls.end(), {task});
        calls.insert(calls.end(), DRAW_PASSES.begin(), DRAW_PASSES.end());
    }
    return calls;
}

// Fills the draw-layer queue as the last frame's screens left it: one scene text and the scene
// layer, one overlay layer. A pass that finds the scene draws it again: its text prints from
// cell (1, 2) and leaves the print position 10 cells on.
void fill_draw_queue(void) {
    DrawLayerQueue* q = draw_layer_queue();
    q->scene_text_count = 1;
    q->scene_texts[0] = TextEntry{8, 16, 0, "last scene"}; // style 0: the cell printer
    q->scene_layer_count = 1;
    q->scene_layers[0] = SCENE_LAYER;
    q->overlay_layer_count = 1;
    q->overlay_layers[0] = OVERLAY_LAYER;
}

// The stand-ins' calls, a screen layer with its number.
void note_call(const char* call) {
    if (strcmp(call, "flow_screen_layers") == 0)
        test_game_note(("flow_screen_layers " + std::to_string(test_game_last_layer)).c_str());
    else
        test_game_note(call);
}

void set_place_by_state(MainLoopPlace place) {
    std::vector<uint8_t> bytes(4);
    memcpy(bytes.data(), &place, 4);
    ASSERT_EQ(load_part(state_stream_place, bytes), 1);
}

// Each test starts from power-on: no fiber, place 0, a cleared game memory.
class GameFrame : public TestGame {
  protected:
    void SetUp() override {
        TestGame::SetUp();
        test_game_trace = note_call;
        // The game's screen layers recorded (their number and the call) in place of the pause
        // pages the game draws there.
        draw_hooks.flow_screen_layers = [](int32_t layer) {
            test_game_last_layer = layer;
            if (test_game_trace) test_game_trace("flow_screen_layers");
        };
        test_game_attract = [] { queue_screen_layers(); };
        frames_before = game_frame_count();
    }
    void TearDown() override {
        draw_hooks.flow_screen_layers = flow_screen_layers;
        TestGame::TearDown();
    }
    uint64_t frames_before = 0;
};

TEST_F(GameFrame, StartsOnTheMainStackThenMakesTheFiberThenRunsPasses) {
    LogReader log;
    const uint64_t paints = paint_run_totals.runs;
    EXPECT_EQ(frame(), Calls{}) << "the start-up frame's set-up is the game flow's own";
    ASSERT_NE(text_glyph_cache(), nullptr) << "the start-up files end with the glyph cache";
    EXPECT_EQ(text_glyph_cache()->rows[1], 20);
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_START_UP);
    EXPECT_EQ(game_frame_count(), frames_before + 1);
    EXPECT_EQ(game_started(), 1);
    EXPECT_EQ(word_at(0xE031C), 0x7E0E0320u) << "the GameState's reference";
    EXPECT_FALSE(log.has("the main loop: the C's")) << "no fiber yet";

    EXPECT_EQ(frame(), joined({POWER_ON, FRAME_END}));
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_FRAME_END);
    EXPECT_EQ(game_frame_count(), frames_before + 2);

    // The top-level tasks by mode[0] (the power-on's logic hold let go): attract's stand-in (1)
    // tells its call, the menu (3) runs its first step; boot (0) moves its own step on; the
    // game task (2) begins with the player sides.
    set_word(LOGIC_HOLD, 0);
    at(GAME_STATE)[0] = 1;
    const Calls attract = frame();
    EXPECT_NE(std::find(attract.begin(), attract.end(), "flow_attract"), attract.end());
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_FRAME_END);
    at(GAME_STATE)[0] = 3;
    at(GAME_STATE)[1] = 0;
    frame();
    EXPECT_EQ(at(GAME_STATE)[1], 1) << "the menu's entry step ran";
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_FRAME_END);
    at(GAME_STATE)[0] = 0;
    at(GAME_STATE)[1] = 0;
    frame();
    EXPECT_EQ(at(GAME_STATE)[1], 1) << "boot step 0 ran";
    at(GAME_STATE)[0] = 2;
    at(GAME_STATE)[1] = 1;
    at(GAME_STATE)[2] = 6;   // the way back to attract
    at(GAME_STATE)[267] = 3; // players_counting_down, which the side flow clears first
    frame();
    EXPECT_EQ(at(GAME_STATE)[267], 0) << "the game task's first duty";
    EXPECT_EQ(at(GAME_STATE)[0], 1) << "game mode 6 went back to attract";
    EXPECT_EQ(game_frame_count(), frames_before + 6);
    EXPECT_EQ(paint_run_totals.runs, paints + 6) << "every frame's end paints";
    EXPECT_EQ(log.count("the main loop: the C's, from the start-up's frame (frame "), 1);
}

TEST_F(GameFrame, APassClearsAndSetsItsFrameWordsAndReArmsTheDrawingWords) {
    start_game();
    set_word(0xE026C, 7);
    set_word(0xE0270, 7);
    set_word(0xE0274, 7);
    uint32_t seen_during_task[3] = {};
    static uint32_t* seen;
    seen = seen_during_task;
    test_game_attract = [] {
        memcpy(&seen[0], at(0xE026C), 4);
        memcpy(&seen[1], at(0xE0270), 4);
        memcpy(&seen[2], at(0xE0274), 4);
    };
    frame();
    EXPECT_EQ(seen_during_task[0] | seen_during_task[1] | seen_during_task[2], 0u);
    EXPECT_EQ(word_at(0xE0270), 1u) << "set between the two draw passes";
    uint64_t pointers[3];
    memcpy(pointers, at(0x137748), sizeof pointers);
    EXPECT_EQ(pointers[0], uint64_t(uintptr_t(at(0x613FC))));
    EXPECT_EQ(pointers[1], uint64_t(uintptr_t(at(0x613A8))));
    EXPECT_EQ(pointers[2], uint64_t(uintptr_t(at(0x61380))));
    const uint32_t words[5] = {0x10000000, 0xACF00040, 0xACF10040, 0xACFA0040, 0xACFB0040};
    EXPECT_EQ(memcmp(at(0x613FC), words, sizeof words), 0);
}

TEST_F(GameFrame, LogicSkipAndTheHoldCountKeepTheTasksFromRunning) {
    start_game();
    struct Case {
        uint8_t logic_skip;
        uint32_t hold;
        Calls calls;
    };
    // Skipped logic keeps the scene queue: its layer and text are drawn again in the scene pass;
    // the overlay is emptied all the same.
    Calls scene_kept = pass(nullptr);
    scene_kept.push_back(DRAW_PASSES[0]);
    const Case cases[] = {
        {0, 0, pass("flow_attract")},
        {0, 3, pass(nullptr)}, // held: the scene pass is emptied, no task runs
        {1, 0, scene_kept},    // skipped: the scene stays as it was drawn
        {1, 3, scene_kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.logic_skip) << " " << c.hold);
        fill_draw_queue();
        PrintContext* print = text_print_context();
        print->x = 0;
        print->colour = 0x80402010u;
        at(LOGIC_SKIP)[0] = c.logic_skip;
        set_word(LOGIC_HOLD, c.hold);
        EXPECT_EQ(frame(), joined({c.calls, FRAME_END}));
        EXPECT_EQ(print->x, c.logic_skip ? 8 + 10 * 8 : 0) << "the kept scene text printed again";
        EXPECT_EQ(print->colour, 0xFFFFFFFFu) << "each pass resets the print context";
        EXPECT_EQ(at(LOGIC_SKIP)[0], 0) << "logic_skip holds for one pass";
        EXPECT_EQ(draw_layer_queue()->overlay_layer_count, c.logic_skip || c.hold ? 0 : 1)
            << "the overlay is emptied every pass: only the task's own layer is left";
        EXPECT_EQ(draw_layer_queue()->scene_text_count, c.logic_skip ? 1 : 0);
    }
}

TEST_F(GameFrame, TheGlyphRefreshRunsWhileGlyphsChanged) {
    start_game();
    // The refresh flips the glyph cache's bank: the bank the task and the scene pass's layer see
    // tell that it ran between them.
    static int32_t bank_at_task, bank_at_scene;
    bank_at_task = bank_at_scene = -1;
    test_game_attract = [] {
        bank_at_task = text_glyph_cache()->bank;
        queue_screen_layers();
    };
    test_game_trace = [](const char* call) {
        note_call(call);
        if (strcmp(call, "flow_screen_layers") == 0 && test_game_last_layer == SCENE_LAYER)
            bank_at_scene = text_glyph_cache()->bank;
    };
    ASSERT_EQ(text_glyph_cache()->bank, 0);
    at(GLYPHS_CHANGED)[0] = 1;
    EXPECT_EQ(frame(), joined({pass("flow_attract"), FRAME_END}));
    EXPECT_EQ(bank_at_task, 0) << "not refreshed before the task";
    EXPECT_EQ(bank_at_scene, 1) << "refreshed before the scene pass";
    at(GLYPHS_CHANGED)[0] = 0;
    frame();
    EXPECT_EQ(bank_at_scene, 1);
    EXPECT_EQ(text_glyph_cache()->bank, 1) << "no refresh while no glyph changed";
}

// A queued palette block: {i32 palette number, i32 entry count, pending byte at +8, 16
// colours from +16}.
void queue_palette(uint32_t block, uint32_t number, int32_t count, uint8_t pending) {
    uint8_t* b = at(PALETTE_BLOCKS + 48 * block);
    memcpy(b, &number, 4);
    memcpy(b + 4, &count, 4);
    b[8] = pending;
    for (uint16_t i = 0; i < 16; ++i) {
        uint16_t colour = uint16_t(0x100 * block + i + 1);
        memcpy(b + 16 + 2 * i, &colour, 2);
    }
}

// The 16-bit colour the palette writer staged for palette entry n.
uint16_t staged_colour(uint32_t n) {
    uint16_t colour;
    memcpy(&colour, gmem_palette_entries() + 4 * n, 2);
    return colour;
}

TEST_F(GameFrame, PendingPaletteBlocksAreSentOnceThroughTheSentColours) {
    start_game();
    queue_palette(0, 2, 16, 1);
    queue_palette(3, 9, 16, 0);          // not pending
    queue_palette(5, 0x08000001, 20, 1); // the top bit goes; no more than the slot's 16 colours
    queue_palette(15, 1, 0, 1);          // nothing to send
    frame();
    EXPECT_EQ(memcmp(at(SENT_COLOURS), at(PALETTE_BLOCKS + 16), 32), 0);
    EXPECT_EQ(memcmp(at(SENT_COLOURS + 5 * 32), at(PALETTE_BLOCKS + 5 * 48 + 16), 32), 0);
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(staged_colour(32 + i), 0x001 + i) << "block 0 to palette 2, entry " << i;
        EXPECT_EQ(staged_colour(16 + i), 0x501 + i) << "block 5 to palette 1, entry " << i;
        EXPECT_EQ(staged_colour(9 * 16 + i), 0) << "block 3 was not pending";
    }
    EXPECT_EQ(staged_colour(48), 0) << "no more than the slot's 16 colours";
    for (uint32_t block : {0u, 5u, 15u})
        EXPECT_EQ(at(PALETTE_BLOCKS + 48 * block + 8)[0], 0) << block;

    // Sent once: the block is no longer pending, so new colours in it are not staged.
    uint16_t changed = 0x7777;
    memcpy(at(PALETTE_BLOCKS + 16), &changed, 2);
    frame();
    EXPECT_EQ(staged_colour(32), 0x001) << "sent once";
}

TEST_F(GameFrame, ARoutineThatEndsFramesInsideItselfStandsAtPlaceThree) {
    start_game();
    static int waits;
    waits = 2;
    test_game_attract = [] {
        while (waits > 0) {
            --waits;
            game_yield_inside_routine();
        }
        queue_screen_layers();
    };
    Calls first = frame();
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_INSIDE_ROUTINE);
    EXPECT_EQ(first, joined({{"flow_attract"}, FRAME_END}));
    EXPECT_EQ(frame(), joined({FRAME_END})) << "the routine's second wait";
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_INSIDE_ROUTINE);
    Calls rest = frame();
    EXPECT_EQ(rest, joined({{DRAW_PASSES[0], DRAW_PASSES[1]}, FRAME_END}))
        << "the pass goes on after the routine";
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_FRAME_END);
}

TEST_F(GameFrame, AFrameRunAgainEndsWithoutPaintButSwapsAndCounts) {
    start_game();
    paint_capture_reset_for_tests();
    // The game's task draws one strip each frame; the frame's swap keeps it as the last frame.
    test_game_attract = [] {
        const CaptureVertex strip[3] = {};
        const StripState state = {};
        paint_capture_strip(LIST_OPAQUE, &state, strip, 3, 0);
        queue_screen_layers();
    };
    uint64_t frames = game_frame_count();
    const uint64_t paints = paint_run_totals.runs;
    roll_resimulating = 1;
    EXPECT_EQ(frame(), joined({pass("flow_attract"), FRAME_END}));
    EXPECT_EQ(game_frame_count(), frames + 1);
    EXPECT_EQ(paint_run_totals.runs, paints) << "a frame run again is not painted";
    EXPECT_EQ(paint_capture_counts().frame_records, 0u) << "swapped";
    EXPECT_EQ(paint_capture_counts().previous_records, 1u);
    roll_resimulating = 0;
    EXPECT_EQ(frame(), joined({pass("flow_attract"), FRAME_END}));
    EXPECT_EQ(paint_run_totals.runs, paints + 1);
}

TEST_F(GameFrame, AfterTheFiberIsDeletedTheMainLoopStartsAtItsTop) {
    LogReader log;
    start_game();
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        game_delete_fiber();
        restart_pad_repeat();
        Calls calls = frame();
        EXPECT_EQ(calls, joined({pass("flow_attract"), FRAME_END}));
        EXPECT_EQ(loop_tops(), 1) << "the key repeat at the loop's top ran once";
    }
    EXPECT_LE(log.count("the main loop: the C's, from "), 1) << "once a process, however many fibers";

    // A state taken after the start-up frame: the new fiber begins with the power-on.
    game_delete_fiber();
    set_place_by_state(MAIN_LOOP_START_UP);
    EXPECT_EQ(frame(), joined({POWER_ON, FRAME_END}));
}

// A rollback's load starts the main loop afresh too, keeping the fiber where it stands at the
// loop's own end of a frame (resuming it there is starting at the top); a fiber inside a routine,
// or a load of another place, gets a new fiber.
TEST_F(GameFrame, AStartAfreshKeepsTheFiberOnlyWhereResumingItStartsTheLoopAtItsTop) {
    // A mark in the fiber's own storage tells a kept fiber from a new one.
    static const DWORD mark = FlsAlloc(nullptr);
    static int marked;
    struct Case {
        const char* name;
        int inside_routine; // the fiber stands inside a routine that ends frames
        MainLoopPlace loaded;
        bool kept;
    };
    const Case cases[] = {
        {"at the frame's end, a frame's end loaded", 0, MAIN_LOOP_FRAME_END, true},
        {"at the frame's end, the start-up loaded", 0, MAIN_LOOP_START_UP, false},
        {"inside a routine, a frame's end loaded", 1, MAIN_LOOP_FRAME_END, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_game();
        static int waits;
        waits = c.inside_routine;
        test_game_attract = [] {
            marked = FlsGetValue(mark) != nullptr;
            FlsSetValue(mark, &marked);
            while (waits > 0) {
                --waits;
                game_yield_inside_routine();
            }
            queue_screen_layers();
        };
        frame();
        set_place_by_state(c.loaded);
        game_start_afresh();
        restart_pad_repeat();
        marked = -1;
        const Calls calls = frame();
        if (c.loaded == MAIN_LOOP_START_UP) {
            EXPECT_EQ(calls, joined({POWER_ON, FRAME_END}));
            game_state()->mode[0] = 1; // the next frame's pass looks at the fiber
            memset(gmem_frame_words(), 0, 4);
            frame();
        } else {
            EXPECT_EQ(calls, joined({pass("flow_attract"), FRAME_END}));
            EXPECT_EQ(loop_tops(), 1) << "the key repeat at the loop's top ran once";
        }
        EXPECT_EQ(marked, c.kept ? 1 : 0);
        game_reset_for_tests();
    }
}

TEST_F(GameFrame, AFiberEnteredAtAnotherPlaceStandsStill) {
    LogReader log;
    start_game();
    game_delete_fiber();
    set_place_by_state(MAIN_LOOP_INSIDE_ROUTINE);
    uint64_t frames = game_frame_count();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame(), Calls{}) << i;
    EXPECT_EQ(game_frame_count(), frames);
    EXPECT_EQ(log.count("the game's thread has nothing to run (the main loop's place: 3)"), 1);

    // A good state brings the game back.
    game_delete_fiber();
    set_place_by_state(MAIN_LOOP_FRAME_END);
    EXPECT_EQ(frame(), joined({pass("flow_attract"), FRAME_END}));
}

TEST_F(GameFrame, AModeWithNoTaskIsLoggedOnceAndRunsNothing) {
    LogReader log;
    start_game();
    at(GAME_STATE)[0] = 7;
    Calls no_task = pass("flow_attract");
    no_task.erase(std::find(no_task.begin(), no_task.end(), "flow_attract"));
    no_task.resize(no_task.size() - DRAW_PASSES.size()); // nothing queues a layer
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(frame(), joined({no_task, FRAME_END})) << i;
    EXPECT_EQ(log.count("the main loop: no top-level task for mode 7"), 1);
}

TEST_F(GameFrame, TheFiberIsNeitherDeletedNorReenteredFromInsideItself) {
    LogReader log;
    start_game();
    test_game_attract = [] {
        game_delete_fiber();
        game_run_frame();
        queue_screen_layers();
    };
    EXPECT_EQ(frame(), joined({pass("flow_attract"), FRAME_END}));
    EXPECT_TRUE(log.has("cannot be deleted from inside itself"));
    EXPECT_TRUE(log.has("asked for from inside the game's own frame"));
    test_game_attract = [] { queue_screen_layers(); };
    EXPECT_EQ(frame(), joined({pass("flow_attract"), FRAME_END})) << "the same fiber goes on";
}

TEST(GameStop, IsOnlyALogLine) {
    LogReader log;
    game_stop("STG03.BIN");
    EXPECT_TRUE(log.has("the game stopped: STG03.BIN"));
}

TEST(GameFrames, TheCountTravelsWithStates) {
    StateBuffer buffer = {};
    StateStream out = state_stream_for_buffer(&buffer, 1);
    uint64_t frames = 123456789;
    state_stream_bytes(&out, &frames, 8);
    StateStream in = state_stream_for_buffer(&buffer, 0);
    game_state_frames(&in);
    EXPECT_EQ(game_frame_count(), frames);
    buffer.length = 0;
    StateStream again = state_stream_for_buffer(&buffer, 1);
    game_state_frames(&again);
    EXPECT_EQ(buffer.length, 8u);
    EXPECT_EQ(memcmp(buffer.data, &frames, 8), 0);
    state_buffer_free(&buffer);
}

} // namespace
