// The scene helpers: fades, the white cover and its hold, the panel transition, palettes and
// background colours.
#include "draw/layers.h"
#include "game/flow/tests/flow_fixture.h"
#include "runtime/objects.h"
#include "runtime/state.h"
#include "base/run_words.h"

namespace {

// The tests drive the scene helpers through the game's own frame loop and read back what came of
// it: the fade record from scene_fade, the overlay layers in the draw queue, the four-vertex
// strips that reached paint and the object lists that hold the panels. SetUp first brings the game
// to the running attract task, so a test starts a fade, a hold or a panel transition on top of a
// live screen and then steps it with frame(). The record says how far an effect has come and the
// strips say what was drawn, and the tests compare both because the two can end on different
// frames.
class FlowScene : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        // The screen's four corners in the initial image: a full-screen strip.
        const float corners[16] = {0, 0, 1, 0, 640, 0, 1, 0, 0, 480, 1, 0, 640, 480, 1, 0};
        // Four vertices of x, y, 1, 0 in the order top left, top right, bottom left, bottom right,
        // as a triangle strip needs them. They go into the initial image before idle_attract, so
        // they are in place by the time the game runs.
        ASSERT_EQ(kit_fill_initial(0xE7000, corners, sizeof corners), 1);
        idle_attract();
        kit_run_frames(7);
        ASSERT_EQ(game()->mode[0], 1) << "the attract task runs";
    }
    // The overlay layers the last frame queued.
    static std::vector<int32_t> overlay_layers() {
        // The result is a copy, so a list taken before a frame keeps its contents when the next
        // frame fills the queue again.
        const DrawLayerQueue* q = draw_layer_queue();
        return std::vector<int32_t>(q->overlay_layers, q->overlay_layers + q->overlay_layer_count);
    }
    static int queued(int32_t layer) {
        std::vector<int32_t> layers = overlay_layers();
        return int(std::count(layers.begin(), layers.end(), layer));
    }
    // The colours of the full-screen strips paint got from the last frame.
    static std::vector<uint32_t> screen_strips() {
        std::vector<uint32_t> colours;
        // A full-screen quad is known by its four vertices alone, not by its corners. Another
        // four-vertex strip in the same frame would be counted too, so the exact comparisons below
        // hold only while the screen under the fade paints none.
        for (const KitStrip& s : kit_last_strips())
            if (s.vertex_count == 4) colours.push_back(s.first_colour);
        return colours;
    }
    static LayerObjects* lists() { return reinterpret_cast<LayerObjects*>(gmem_layer_objects()); }
};

// The alpha at frame f is f * 255 / 30 in whole numbers: 8 at frame 1 (8.5 cut), 17 at frame 2,
// 246 at frame 29 and 255 at frame 30. A rounded or accumulated fraction would miss some of these.
TEST_F(FlowScene, AThirtyFrameWhiteFadeOutRisesByWholeStepsAndStaysUntilCleared) {
    scene_start_fade(FADE_WHITE, 30, FADE_OUT);
    frame();
    EXPECT_EQ(scene_fade()->colour, 0x08FFFFFFu) << "alpha 1 x 255 / 30";
    EXPECT_EQ(screen_strips(), (std::vector<uint32_t>{0x08FFFFFFu})) << "its quad, in that colour";
    EXPECT_EQ(queued(FADE_LAYER), 1);
    for (int f = 2; f <= 29; ++f) {
        frame();
        const uint32_t alpha = uint32_t(f * 255 / 30);
        ASSERT_EQ(scene_fade()->colour, alpha << 24 | 0xFFFFFF) << "frame " << f;
    }
    EXPECT_LT(scene_fade()->colour >> 24, 255u);
    frame();
    EXPECT_EQ(scene_fade()->colour, FADE_WHITE) << "255 from frame 30";
    // The full colour has to hold with no frames left to count, so that a screen change can happen
    // behind it for as long as it takes.
    for (int f = 0; f < 5; ++f)
        frame();
    EXPECT_EQ(scene_fade()->active, 1) << "a fade out never ends by itself";
    EXPECT_EQ(screen_strips(), (std::vector<uint32_t>{FADE_WHITE}));

    // Cleared: one more frame of white cover, then nothing.
    scene_clear_transition();
    frame();
    EXPECT_EQ(screen_strips(), (std::vector<uint32_t>{FADE_WHITE}));
    frame();
    EXPECT_TRUE(screen_strips().empty());
    EXPECT_EQ(queued(FADE_LAYER), 0);
}

// A fade in counts down: on frame f of n the alpha is (n - f) * 255 / n. With n = 1 the first
// frame is already at 0, so the record ends there and neither the layer nor a quad is asked for.
TEST_F(FlowScene, AFadeInOfOneFrameEndsOnItsFirstFrameUndrawn) {
    scene_start_fade(FADE_BLACK, 1, FADE_IN);
    frame();
    EXPECT_EQ(scene_fade()->active, 0);
    EXPECT_TRUE(screen_strips().empty());
    EXPECT_EQ(queued(FADE_LAYER), 0);

    scene_start_fade(FADE_BLACK, 4, FADE_IN);
    frame();
    // One frame of four leaves 3 * 255 / 4 = 191. FADE_BLACK adds no colour bits, so the whole
    // word is the alpha, 0xBF000000.
    EXPECT_EQ(scene_fade()->colour, uint32_t(3 * 255 / 4) << 24);
    EXPECT_EQ(screen_strips(), (std::vector<uint32_t>{uint32_t(3 * 255 / 4) << 24}));
}

// Starting this kind queues the layer at once, which is why queued() sees it before a frame has
// run. The frames after that count the colour up without queueing it again. With a length of 2 the
// second frame reaches full red and also ends the record, where a plain FADE_OUT would stay
// active.
TEST_F(FlowScene, TheScreensOwnFadesQueueTheirLayerOnceAndKindThreeEnds) {
    scene_start_fade(FADE_RED, 2, FADE_OUT_DRAWN_BY_SCREEN);
    EXPECT_EQ(queued(FADE_LAYER), 1) << "queued when started";
    frame();
    EXPECT_EQ(queued(FADE_LAYER), 0) << "its screen draws layer 8 itself";
    EXPECT_EQ(scene_fade()->active, 1);
    frame();
    EXPECT_EQ(scene_fade()->colour, FADE_RED);
    EXPECT_EQ(scene_fade()->active, 0) << "kind 3 ends when no frames are left";
}

TEST_F(FlowScene, TheFadeHoldCoversFramesUntilAnyFadeStarts) {
    // The port's hold asks for nothing while the run flag 0x100 is clear (the ordinary rules).
    scene_set_fade_hold(3);
    frame();
    EXPECT_TRUE(screen_strips().empty());

    port_rules |= RULE_FADE_HOLD;
    // The hold is asked for again now that the rule is set: frames 0 to 2 are covered and the
    // fourth is clear.
    scene_set_fade_hold(3);
    for (int f = 0; f < 3; ++f) {
        frame();
        EXPECT_EQ(screen_strips(), (std::vector<uint32_t>{FADE_WHITE})) << "frame " << f;
    }
    frame();
    EXPECT_TRUE(screen_strips().empty()) << "n frames, no more";

    scene_set_fade_hold(10);
    frame();
    EXPECT_EQ(screen_strips(), (std::vector<uint32_t>{FADE_WHITE}));
    // One frame of the ten has been used. Even if the hold went on counting under the two frames
    // of this fade, seven would still be due when it ends, so the empty frame at the end shows
    // that the start of the fade threw them away.
    scene_start_fade(FADE_BLACK, 2, FADE_IN);
    frame();
    frame();
    EXPECT_EQ(scene_fade()->active, 0);
    frame();
    EXPECT_TRUE(screen_strips().empty()) << "the fade cancelled the rest of the hold";
}

// The hold counts down once a frame, so 5 is 4 after one frame. The record is taken out, the live
// hold is emptied, and putting the record back must bring exactly those four covered frames.
TEST_F(FlowScene, TheFadeHoldIsSavedAndRestored) {
    port_rules |= RULE_FADE_HOLD;
    scene_set_fade_hold(5);
    frame();
    FadeHold kept;
    scene_fade_hold_save(&kept);
    EXPECT_EQ(kept.hold_frames, 4);
    EXPECT_EQ(kept.covered, 0);
    // A null record stands for an empty hold, so this call stops the cover at once.
    scene_fade_hold_restore(nullptr);
    frame();
    EXPECT_TRUE(screen_strips().empty()) << "the empty record";
    scene_fade_hold_restore(&kept);
    FadeHold again;
    scene_fade_hold_save(&again);
    EXPECT_EQ(again.hold_frames, 4);
    for (int f = 0; f < 4; ++f) {
        frame();
        EXPECT_EQ(screen_strips(), (std::vector<uint32_t>{FADE_WHITE})) << "frame " << f;
    }
    frame();
    EXPECT_TRUE(screen_strips().empty());

    // The save-state's part: 8 bytes, read back into the hold.
    scene_set_fade_hold(7);
    StateBuffer buffer = {};
    // The second argument gives the direction: 1 writes into the buffer and 0 reads from it. The
    // same scene_state_fade_hold call serves both ways, so the written and the read layout can't
    // drift apart.
    StateStream out = state_stream_for_buffer(&buffer, 1);
    scene_state_fade_hold(&out);
    EXPECT_EQ(buffer.length, 8u);
    // The live hold is wiped between writing and reading, so the 7 found afterwards can only have
    // come out of the buffer.
    scene_fade_hold_restore(nullptr);
    StateStream in = state_stream_for_buffer(&buffer, 0);
    scene_state_fade_hold(&in);
    scene_fade_hold_save(&again);
    EXPECT_EQ(again.hold_frames, 7);
    state_buffer_free(&buffer);
    // The seven frames just read back are dropped here, so that what the last check finds comes
    // from the fade.
    scene_set_fade_hold(0);

    // A white fade out's last frame leaves covered set; it too goes into the record.
    scene_start_fade(FADE_WHITE, 1, FADE_OUT);
    frame();
    scene_fade_hold_save(&kept);
    EXPECT_EQ(kept.covered, 1);
}

// The transition takes nine objects from the shared pool and makes either all the panels or none.
// Its first frame frees list 9 and then counts what is free; with fewer than nine it leaves step
// at 0, and the next frame tries again.
TEST_F(FlowScene, APanelTransitionFreesListNineAndRetriesWhileFewerThanNineObjectsAreFree) {
    // A stray object on list 9, then the pool taken down to eight free objects.
    ASSERT_NE(obj_alloc(nullptr, PANEL_LIST, LINK_END), nullptr);
    std::vector<Object*> taken;
    while (lists()->free_count > 8)
        taken.push_back(obj_alloc(nullptr, 0, LINK_END));
    // Nine free with the stray freed: take one more so that only eight are.
    taken.push_back(obj_alloc(nullptr, 0, LINK_END));
    // Seven are free now. The frame gives the stray one back, which makes eight, one short of the
    // nine panels.
    ASSERT_EQ(lists()->free_count, 7);
    scene_start_fade(0, PANEL_FRAMES, FADE_PANELS_OPEN);
    frame();
    EXPECT_EQ(scene_fade()->step, 0) << "tried again next frame";
    EXPECT_EQ(lists()->count[PANEL_LIST], 0) << "list 9 freed first";
    EXPECT_EQ(overlay_layers(), (std::vector<int32_t>{PANEL_LAYER})) << "nothing but the panel layer";
    frame();
    EXPECT_EQ(scene_fade()->step, 0);

    // Eight and this one make nine, just enough, so the next frame makes the panels and moves on
    // to step 1.
    obj_free(taken.back());
    taken.pop_back();
    frame();
    EXPECT_EQ(scene_fade()->step, 1);
    EXPECT_EQ(lists()->count[PANEL_LIST], 9);
    EXPECT_EQ(scene_fade()->frames_left, PANEL_FRAMES);
    int kind = -1, steps = -1;
    // The flow's own query gives the same kind and step as the record while the transition runs,
    // and returns 0 once it is over.
    EXPECT_EQ(flow_panel_transition(&kind, &steps), 1);
    EXPECT_EQ(kind, FADE_PANELS_OPEN);
    EXPECT_EQ(steps, 1);

    // List 9 survives obj_free_all; the panels open in 32 frames and the record clears.
    obj_free_all();
    EXPECT_EQ(lists()->count[PANEL_LIST], 9);
    for (int f = 0; f < PANEL_FRAMES; ++f)
        frame();
    EXPECT_EQ(scene_fade()->step, 2) << "31 frames down to 1, then step 2";
    EXPECT_EQ(scene_fade()->active, 1);
    // Step 2 takes a frame of its own, and this is the one that clears the record and frees the
    // panels. From the frame that makes the panels to this one an opening takes 1 + 32 + 1 = 34
    // frames.
    frame();
    EXPECT_EQ(scene_fade()->active, 0);
    EXPECT_EQ(lists()->count[PANEL_LIST], 0);
    EXPECT_EQ(flow_panel_transition(&kind, &steps), 0);
}

// The seven panels stand 0.284 apart around 0. Their delays are 4 apart in the order 0, 6, 1, 5,
// 2, 4, 3, so the outer panels are due first, from both sides in turn, and the middle one last.
// Each step value is half its delay, and the middle panel goes with the left group to -1.15.
TEST_F(FlowScene, TheOpeningPanelsMoveByTheirTables) {
    const float xs[7] = {-0.852f, -0.568f, -0.284f, 0.0f, 0.284f, 0.568f, 0.852f};
    const int32_t delays[7] = {0, 8, 16, 24, 20, 12, 4};
    const int32_t steps[7] = {0, 4, 8, 12, 10, 6, 2};
    for (int32_t i = 0; i < 7; ++i) {
        float x, target;
        int32_t delay, n;
        scene_panel_geometry(i, &x, &delay, &n, &target);
        EXPECT_EQ(x, xs[i]) << i;
        EXPECT_EQ(delay, delays[i]) << i;
        EXPECT_EQ(n, steps[i]) << i;
        EXPECT_EQ(target, i <= 3 ? -1.15f : 1.15f) << i;
    }
    EXPECT_EQ(scene_panel_frames(), 32);

    // The panels the transition makes use the same values.
    scene_start_fade(0, PANEL_FRAMES, FADE_PANELS_OPEN);
    frame();
    // The panels are read straight after the frame that makes them, while position and timers
    // still hold the table values. That is why exact comparison works here.
    for (Object* o = lists()->first[PANEL_LIST]; o; o = reinterpret_cast<Object*>(o->next)) {
        const ObjectView* v = view(o);
        // Objects numbered from 7 up complete the nine. They have no row in the tables and stand
        // at the two targets from the start.
        if (v->number >= 7) {
            EXPECT_EQ(v->x, v->number == 7 ? -1.15f : 1.15f);
            continue;
        }
        EXPECT_EQ(v->x, xs[v->number]) << int(v->number);
        EXPECT_EQ(v->timer, delays[v->number]) << int(v->number);
        EXPECT_EQ(v->second_timer, steps[v->number]) << int(v->number);
    }
}

TEST_F(FlowScene, ClosingPanelsSilenceTheGameAndStayClosed) {
    scene_start_fade(0, PANEL_FRAMES, FADE_PANELS_CLOSE);
    frame();
    EXPECT_EQ(scene_fade()->step, 1);
    // Closing uses 40 frames of its own, whatever length the start was given.
    EXPECT_EQ(scene_fade()->frames_left, 40);
    EXPECT_EQ(reinterpret_cast<SoundState*>(gmem_sound_state())->silent, 1);
    // 45 frames run past the 40, so the record is at rest in step 2. The sound is silenced only
    // while the panels move and is back once they are shut.
    for (int f = 0; f < 45; ++f)
        frame();
    EXPECT_EQ(scene_fade()->active, 1) << "closed until another fade starts";
    EXPECT_EQ(scene_fade()->step, 2);
    EXPECT_EQ(reinterpret_cast<SoundState*>(gmem_sound_state())->silent, 0);
    // Every moving panel has reached its row.
    for (Object* o = lists()->first[PANEL_LIST]; o; o = reinterpret_cast<Object*>(o->next)) {
        const ObjectView* v = view(o);
        if (v->number >= 7) continue;
        // Panel n rests at -0.852 + 0.284 * n, so panel 3 is at 0 and panel 6 at 0.852. The
        // tolerance takes up the rounding of many small moves.
        EXPECT_NEAR(v->x, -0.852f + 0.284f * v->number, 1e-5f) << int(v->number);
    }

    // Closed at once: a kind-6 record at step 2 and the panels where 40 runs take them.
    scene_clear_transition();
    scene_close_panels_now();
    // No frame runs between the call and these checks, so the record and all nine panels must be
    // complete when it returns. The total reads 32 here, although a closing that plays out runs
    // for 40.
    EXPECT_EQ(scene_fade()->kind, FADE_PANELS_CLOSE);
    EXPECT_EQ(scene_fade()->step, 2);
    EXPECT_EQ(scene_fade()->frames_total, 32);
    EXPECT_EQ(lists()->count[PANEL_LIST], 9);
    for (Object* o = lists()->first[PANEL_LIST]; o; o = reinterpret_cast<Object*>(o->next)) {
        const ObjectView* v = view(o);
        if (v->number >= 7) continue;
        EXPECT_NEAR(v->x, -0.852f + 0.284f * v->number, 1e-5f) << int(v->number);
    }
}

TEST_F(FlowScene, PaletteRequestsAndBackgroundColours) {
    scene_reset_palette_requests();
    // The colours come from the game's memory (here its mode work area).
    uint16_t* colours = reinterpret_cast<uint16_t*>(gmem_mode_work());
    for (int i = 0; i < 32; ++i)
        colours[i] = uint16_t(i);
    // A slot is 48 bytes: the pending mark is at byte 8 and the sixteen 16-bit colours start at
    // byte 16. The 32 colours prepared above fill two palettes of sixteen.
    scene_queue_palettes(colours, 15, 2);
    const uint8_t* slots = gmem_palette_table();
    EXPECT_EQ(slots[48 * 15 + 8], 1) << "slot 15 pending";
    uint16_t c1;
    // Colour 1 went in as 0x0001 and comes out with its top bit set.
    memcpy(&c1, slots + 48 * 15 + 16 + 2, 2);
    EXPECT_EQ(c1, 0x8001);
    EXPECT_EQ(slots[48 * 15 + 16], 0) << "colour 0 is 0";

    std::vector<uint8_t> rows = kit_table_bytes("background_colours");
    // A row is 12 bytes, so 24 make sure that row 1 exists and that last is at least 1.
    ASSERT_GE(rows.size(), 24u);
    const size_t last = rows.size() / 12 - 1;
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    memcpy(rows.data() + 12, &red, 4);
    memcpy(rows.data() + 12 * last, &blue, 4);
    ASSERT_EQ(kit_fill_table("background_colours", rows.data(), rows.size()), 1);
    scene_set_background_colour(1);
    int32_t index;
    memcpy(&index, gmem_display_mode_index(), 4);
    EXPECT_EQ(index, 1);
    // An index past the table is stored unchanged, so code that reads it back and looks up a row
    // has to limit it first.
    scene_set_background_colour(int32_t(last) + 5);
    memcpy(&index, gmem_display_mode_index(), 4);
    EXPECT_EQ(index, int32_t(last) + 5) << "the index as given; the colours of the last row";
}

} // namespace
