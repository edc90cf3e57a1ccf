// The title screen: its set-up, the wait with Start and the timeout, the leave to the menu, the
// camera's sway, the pieces' pulses and turns, and the version text.
#include "flow_fixture.h"
#include "draw/capture.h"
#include "draw/clipper.h"
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "draw/matrix.h"
#include "draw/paint.h"
#include "draw/tests/recording_renderer.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "runtime/gmath.h"
#include "base/tests/test_files.h"
#include "shell/tests/test_png.h"
#include "textures/tex_named.h"
#include "textures/tex_replace.h"
#include <math.h>

namespace {

// Runs the title screen by calling flow_title directly, one call standing for one frame. boot puts
// the mode at {1, 5, 0, 0}; the first call then makes the pieces, cameras and fade and moves
// mode[2] to 1, and the second is the first frame of the wait, where the pieces set themselves up.
// That is why many tests call it twice before they look at a piece. The wait ends either with
// Start, which fades to the menu, or with the timeout, which goes back to the head of the attract
// loop. Results are read from the object lists, the cameras, the fade, the random state and the
// draw queues, which all calls share.
class FlowTitle : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        boot(1);
    }
    // A fresh program booted into the attract task (its object pool and random state made),
    // at the title's set-up.
    static void boot(uint8_t sound_effects) {
        kit_reset();
        trace_calls();
        kit_run_frames(7);
        // Drops the objects that the seven frames made, so the lists hold just the title's pieces
        // when a test compares them whole.
        obj_free_all();
        game()->mode_flags = MODE_FLAGS_ATTRACT;
        const uint8_t title[4] = {1, 5, 0, 0};
        memcpy(game()->mode, title, 4);
        // Written after the reset and the seven frames, so neither can replace the value the test
        // asked for.
        flow_settings()->sound_effects = sound_effects;
    }
    static Pad* pad(int i) { return reinterpret_cast<Pad*>(gmem_pad(i)); }
    // Looks through both lists, as pieces 0 to 2 are on the first and the rest on the second. It
    // matches the routine as well as the number, and gives null when the piece is gone.
    static ObjectView* piece(int number) {
        for (int l = 0; l < 2; ++l)
            for (ObjectView* o : list(l))
                if (o->routine == TITLE_PIECE_KIND && o->number == number) return o;
        return nullptr;
    }
    // Gives each queued text as "x,y text", for example "490,60 VER.1.07", so position and wording
    // are compared together. Only the first scene_text_count entries are read; what lies past them
    // is not part of the queue.
    static std::vector<std::string> queued_texts(void) {
        std::vector<std::string> out;
        const DrawLayerQueue* q = draw_layer_queue();
        for (int i = 0; i < q->scene_text_count; ++i)
            out.push_back(std::to_string(q->scene_texts[i].x) + "," + std::to_string(q->scene_texts[i].y) +
                          " " + q->scene_texts[i].text);
        return out;
    }
};

TEST_F(FlowTitle, SetUpMakesTheEightPiecesAndTheCamerasAndFadesInFromWhite) {
    pad(0)->pressed = 0x8000;
    flow_title();
    EXPECT_EQ(game()->mode[2], 1) << "Start on the set-up frame is not taken";
    EXPECT_EQ(flow_screen_word(0), 1800);
    std::vector<int> on0, on1;
    for (ObjectView* o : list(0))
        on0.push_back(o->number);
    for (ObjectView* o : list(1))
        on1.push_back(o->number);
    // The lists are compared in order, so this checks the sequence as well as which pieces exist:
    // piece 1 comes before piece 0.
    EXPECT_EQ(on0, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(on1, (std::vector<int>{3, 4, 5, 6, 7}));
    const Camera* eye = matchobj_camera(0);
    EXPECT_EQ(eye->position[1], 11100);
    EXPECT_EQ(eye->position[2], 10000);
    EXPECT_EQ(eye->fov_degrees, 55);
    const Camera* flat = matchobj_camera(1);
    EXPECT_EQ(flat->position[2], 1);
    EXPECT_EQ(flat->fov_degrees, 90);
    const ScreenFade* fade = scene_fade();
    EXPECT_EQ(fade->active, 1);
    EXPECT_EQ(fade->colour, FADE_WHITE);
    EXPECT_EQ(fade->frames_total, 40);
    EXPECT_EQ(fade->kind, FADE_IN);
    // The pieces set themselves up on their first run (the wait's first frame).
    pad(0)->pressed = 0;
    flow_title();
    struct Want {
        int number, picture;
        uint32_t flags;
        float x, y, z;
    };
    // A piece's number is not its picture: piece 3 shows picture 5 and piece 6 shows picture 4.
    // Pieces 5 and 7 are not in this table.
    const Want wants[] = {
        {0, 0, 0x15, 0, 0, 0},    {1, 1, 0x4415, 0, -550, 0},        {2, 2, 0x35, 0, 10, 0},
        {3, 5, 0x1, 0, 46, -280}, {4, 6, 0x1, 38.5f, -74, -279.95f}, {6, 4, 0x441, -25.7f, 24, -279},
    };
    for (const Want& w : wants) {
        const ObjectView* o = piece(w.number);
        ASSERT_NE(o, nullptr) << w.number;
        EXPECT_EQ(o->picture, w.picture) << w.number;
        EXPECT_EQ(o->draw_flags, w.flags) << w.number;
        EXPECT_FLOAT_EQ(o->x, w.x) << w.number;
        EXPECT_FLOAT_EQ(o->y, w.y) << w.number;
        EXPECT_FLOAT_EQ(o->z, w.z) << w.number;
        EXPECT_EQ(o->substate, 1);
    }
}

TEST_F(FlowTitle, OverseasPiecesChangeTheirPicturesAndPieceFiveGoes) {
    // Set before the first call, because the pieces choose their picture and place when they set
    // themselves up in the second one.
    game()->overseas_version = 1;
    flow_title();
    flow_title();
    EXPECT_EQ(piece(5), nullptr);
    EXPECT_EQ(piece(4)->picture, 7);
    EXPECT_FLOAT_EQ(piece(4)->x, 34);
    EXPECT_EQ(piece(6)->picture, 3);
}

TEST_F(FlowTitle, StartPlaysItsSoundsOnlyWithSoundEffectsAndAlwaysFadesToTheMenu) {
    for (int effects = 0; effects < 2; ++effects) {
        // Boots again for each pass, since the pass before ended in the menu's mode.
        boot(uint8_t(effects));
        kit_name_sound_requests();
        flow_title();
        // The second pad is used here, so Start is shown to count from a pad other than the first.
        pad(1)->pressed = 0x8000;
        // The voice is random, so the test works it out by replay: keep the state before and after
        // the frame, go back to the first, make the same draw itself, and check that it ends in
        // the state the title left. The later state is then put back so the run goes on
        // undisturbed.
        const RandomState before = *random_state();
        flow_title();
        pad(1)->pressed = 0;
        const RandomState after = *random_state();
        *random_state() = before;
        // Gives 125, 126 or 127: a draw of 7 leaves 7 % 3 = 1, so 126. The unsigned cast keeps the
        // remainder from being negative. Without sound effects no draw is made, and the state must
        // equal the one before.
        const int voice = effects ? 125 + int(uint32_t(matchobj_random()) % 3) : -1;
        EXPECT_EQ(random_state()->high, after.high) << "one draw with sound effects, none without";
        EXPECT_EQ(random_state()->low, after.low);
        *random_state() = after;
        // The set-up stops the music; Start stops it again and asks for 146 and a voice (the draw),
        // then piece 1's set-up on the same frame starts the title's own sounds 4 and 1.
        const std::vector<std::string> with_effects = {"music stop", "music stop",
                                                       "common 146", "common " + std::to_string(voice),
                                                       "scene 4",    "scene 1"};
        EXPECT_EQ(kit_sound_requests(),
                  effects ? with_effects : (std::vector<std::string>{"music stop", "music stop"}));
        EXPECT_EQ(game()->mode[2], 2);
        EXPECT_EQ(scene_fade()->frames_total, 10);
        EXPECT_EQ(scene_fade()->kind, FADE_OUT);
        // The fade was started for ten frames, so ten calls leave the mode alone and the eleventh
        // changes it.
        for (int n = 0; n < 10; ++n)
            flow_title();
        EXPECT_EQ(game()->mode[0], 1) << "ten frames of the fade";
        flow_title();
        EXPECT_EQ((std::vector<uint8_t>(game()->mode, game()->mode + 4)), (std::vector<uint8_t>{3, 0, 0, 0}));
        EXPECT_EQ(game()->mode_flags, MODE_FLAGS_MENU);
    }
}

TEST_F(FlowTitle, EighteenHundredFramesWithoutStartRestartTheLoopWithTheRankingCountersCleared) {
    // Non-zero values, so that the zeros at the end show the counters were cleared on the way out.
    game()->ranking_table = 3;
    game()->ranking_kind = 1;
    game()->ranking_kind_index = 2;
    flow_title();
    // One call for the set-up and 1800 for the wait still leave the title in place; the call after
    // them restarts the loop.
    for (int n = 0; n < 1800; ++n)
        flow_title();
    EXPECT_EQ(game()->mode[1], 5);
    flow_title();
    EXPECT_EQ((std::vector<uint8_t>(game()->mode, game()->mode + 4)), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(game()->ranking_table, 0) << "no demo next";
    EXPECT_EQ(game()->ranking_kind, 0);
    EXPECT_EQ(game()->ranking_kind_index, 0);
    EXPECT_TRUE(list(0).empty());
}

TEST_F(FlowTitle, TheEyeSwingsBetweenItsHeightsEverySixHundredFrames) {
    flow_title();
    float low = 1e9f, high = -1e9f;
    std::vector<float> heights;
    // Two whole swings of 600 frames, so the sway angle has to wrap below 360 along the way.
    for (int n = 0; n < 1200; ++n) {
        flow_title();
        const float y = matchobj_camera(0)->position[1];
        heights.push_back(y);
        low = std::min(low, y);
        high = std::max(high, y);
        const float sway = matchobj_camera(0)->sway;
        EXPECT_GE(sway, 0);
        EXPECT_LT(sway, 360);
    }
    EXPECT_NEAR(low, 6100, 1);
    EXPECT_NEAR(high, 11100, 1);
    // The height is (cos(angle) * 250 + 860) * 10, so it runs from 11100 at cos 1 down to 6100 at
    // cos -1. The angle grows by 0.6 degrees a frame, and a full turn is 65536 units: 0.6 * 65536
    // / 360 + 0.5 = 109.7, cut to 109 for the first frame.
    EXPECT_NEAR(heights[0], (gmath_cos(BinaryAngle(int32_t(0.6f * 65536 / 360 + 0.5f))) * 250 + 860) * 10,
                0.01);
    // heights[n] is taken after n + 1 steps: 300 * 0.6 = 180 degrees here, and 900 * 0.6 = 540,
    // again half a turn, for the check below.
    EXPECT_NEAR(heights[299], 6100, 1) << "half a swing";
    EXPECT_NEAR(heights[899], 6100, 1) << "the next swing";
}

TEST_F(FlowTitle, PiecesPulseAndTurnOnTheirKeys) {
    flow_title();
    flow_title(); // set-up of the pieces
    // Piece 1's tint and piece 2's alpha run together from key 1: 1 at frame 1, at frame 60
    // (0.7, 0.3) and alpha 0, at 120 white and alpha 1 again.
    struct Look {
        int frame;
        float g, alpha;
    };
    // Frames 30 and 90 lie halfway between keys: (1 + 0.7) / 2 = 0.85 for the tint and 0.5 for the
    // alpha. The 0.02 tolerance takes up the small shift from counting at frame 1.
    const Look looks[] = {
        {30, 0.85f, 0.5f}, {60, 0.7f, 0.0f}, {90, 0.85f, 0.5f}, {120, 1.0f, 1.0f}, {360, 1.0f, 1.0f}};
    int frame = 0;
    float low_r6 = 1, high_r6 = 0;
    for (const Look& l : looks) {
        // The frame count carries on from one look to the next, so the looks must stay in rising
        // order.
        while (frame < l.frame) {
            flow_title();
            ++frame;
            const ObjectView* six = piece(6);
            // Sampled on every frame, because the lowest and highest values of piece 6 need not
            // fall on one of the looks.
            low_r6 = std::min(low_r6, six->colour[1]);
            high_r6 = std::max(high_r6, six->colour[1]);
            for (int n : {0, 1, 2}) {
                // The turn is kept above one whole turn and no higher than two, so 360 itself is
                // out of range and 720 is in.
                EXPECT_GT(piece(n)->rotation[1], 360.0f);
                EXPECT_LE(piece(n)->rotation[1], 720.0f);
            }
        }
        EXPECT_NEAR(piece(1)->colour[2], l.g, 0.02) << l.frame;
        // Alpha is the first entry of the colour, which is why piece 2 is read at index 0 and the
        // tint of piece 1 at index 2.
        EXPECT_NEAR(piece(2)->colour[0], l.alpha, 0.02) << l.frame;
    }
    EXPECT_NEAR(low_r6, 0, 0.03);
    EXPECT_NEAR(high_r6, 0.99, 0.03);
    // The pulse loops: after key 7 it starts again at key 1 and frame 1.
    EXPECT_LE(piece(1)->timer, 360);
}

TEST_F(FlowTitle, WithoutThePortsSplashPictureEveryPieceDrawsAsItIs) {
    flow_title();
    flow_title();
    for (int n = 0; n < 8; ++n) {
        const ObjectView* o = piece(n);
        ASSERT_NE(o, nullptr);
        // ObjectView and Object are two views of the same memory, hence the cast.
        EXPECT_EQ(title_splash_kind(reinterpret_cast<const Object*>(o)), 0) << n;
    }
    EXPECT_EQ(title_splash_kind(nullptr), 0);
    // A title step past the three runs nothing (the prompt and the version still run).
    game()->mode[2] = 3;
    // Counted before the call, so an equal count afterwards shows that the unknown step neither
    // made nor freed a piece.
    const size_t objects = list(0).size() + list(1).size();
    flow_title();
    EXPECT_EQ(game()->mode[2], 3);
    EXPECT_EQ(list(0).size() + list(1).size(), objects);
}

TEST_F(FlowTitle, WithThePortsSplashPictureItsQuadTakesTheLogosPlace) {
    // A replacement set holding the port's picture, and a renderer to make it a texture.
    test_files::TempFolder folder("title-splash");
    const std::string set = folder / "textures";
    ASSERT_TRUE(CreateDirectoryA(set.c_str(), nullptr));
    // 16 by 8 pixels of four bytes, all 0x80; the test needs the picture to exist and load, not to
    // look like anything.
    const std::vector<uint8_t> pixels(16 * 8 * 4, 0x80);
    ASSERT_EQ(test_png::write(set + "\\splashscreen.png", pixels.data(), 16, 8, 4), 1);
    recorder_reset();
    // The renderer has to be open before the set is loaded and the picture asked for, since it
    // makes the texture.
    ASSERT_EQ(recorder_open(), 1);
    tex_load_replacements(set.c_str(), (folder / "texture_names.tsv").c_str());
    const uint32_t word = tex_port_picture("splashscreen");
    // Zero would mean no picture, and the splash checks below would then have nothing to draw.
    ASSERT_NE(word, 0u);
    flow_title();
    flow_title();
    // Picture 5 draws black with the picture over it; pictures 6 and 22 are not drawn.
    const int kinds[8] = {0, 0, 0, 1, 2, 2, 0, 0}; // by piece number (pictures 0, 1, 2, 5, 6, 22, 4, 23)
    for (int n = 0; n < 8; ++n) {
        const ObjectView* o = piece(n);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(title_splash_kind(reinterpret_cast<const Object*>(o)), kinds[n]) << n;
    }
    // The quad on the plane of the piece just drawn (its records' largest centre z -2), under a
    // plain perspective with nothing moved: its corners land where the screen rectangle says,
    // and it is the drawing's splash quad for that rectangle 0.05 nearer the viewer, to the bit.
    draw_display_state()->width = 640;
    draw_display_state()->height = 480;
    matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
    // Selecting a stack decides which matrix the next calls change, so the perspective has to be
    // set while the projection stack is still selected.
    draw_matrix_select_stack(MATRIX_STACK_PROJECTION);
    draw_matrix_identity();
    matchobj_set_perspective(0x3000, 640.0f / 480.0f, 0.3f, 12000.0f);
    draw_matrix_select_stack(MATRIX_STACK_VIEW);
    draw_matrix_identity();
    draw_matrix_select_stack(MATRIX_STACK_OBJECTS);
    draw_matrix_identity();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    memcpy(gmem_model_pass_matrix(0), identity, sizeof identity);
    struct Quad {
        uint32_t texture_word = 0;
        std::vector<CaptureVertex> corners;
    };
    // Runs one draw into empty frame lists and returns the quad it left. The splash record is
    // filled in anew each time, so all the draws start from the same plane at z -2. It takes a
    // plain function pointer, so a lambda passed to it cannot capture anything.
    auto drawn = [](void (*draw)(void)) {
        paint_capture_reset_for_tests();
        paint_swap_frame_lists();
        draw_splash_record.records = 1;
        draw_splash_record.largest_z = -2.0f;
        draw();
        paint_sort_frame_lists();
        const CaptureVertex* vertices;
        const FrameStrip* records;
        uint32_t vertex_count, record_count;
        paint_frame_lists(&vertices, &vertex_count, &records, &record_count);
        Quad q;
        // Anything but exactly one record gives back an empty quad, which the size checks below
        // turn into a failure instead of a read past the list.
        if (record_count != 1) return q;
        q.texture_word = records[0].state.texture_word;
        // The corners are copied out because the next call resets and swaps the lists these
        // pointers lead into.
        q.corners.assign(vertices + records[0].first_vertex,
                         vertices + records[0].first_vertex + records[0].vertex_count);
        return q;
    };
    // Static, so the lambdas below can use it without a capture. It is assigned on its own line
    // because a static's initialiser runs just once, and a repeated test may get another word.
    static uint32_t splash_word;
    splash_word = word;
    const Quad title = drawn(title_draw_splash);
    const Quad nearer = drawn([] { draw_splash_quad(splash_word, 34.5f, 7.0f, 607.94f, 400.96f, 0.05f); });
    const Quad on_the_plane =
        drawn([] { draw_splash_quad(splash_word, 34.5f, 7.0f, 607.94f, 400.96f, 0.0f); });
    EXPECT_EQ(title.texture_word, word);
    ASSERT_EQ(title.corners.size(), 4u);
    ASSERT_EQ(nearer.corners.size(), 4u);
    ASSERT_EQ(on_the_plane.corners.size(), 4u);
    // Strip order: the two corners on the left edge, then the two on the right.
    const float corners[4][2] = {{34.5f, 7.0f}, {34.5f, 400.96f}, {607.94f, 7.0f}, {607.94f, 400.96f}};
    for (int i = 0; i < 4; ++i) {
        const CaptureVertex& v = title.corners[size_t(i)];
        EXPECT_NEAR(v.x, corners[i][0], 1e-3f) << i;
        EXPECT_NEAR(v.y, corners[i][1], 1e-3f) << i;
        // Compares the whole vertex byte for byte, so depth, colour and texture position must
        // match as well as the place on screen.
        EXPECT_EQ(memcmp(&v, &nearer.corners[size_t(i)], sizeof v), 0) << i;
        // Shows that the 0.05 really moves the quad; without this, a draw that ignored the offset
        // would pass the comparison above.
        EXPECT_NE(v.inverse_depth, on_the_plane.corners[size_t(i)].inverse_depth) << i;
    }
    // The picture and the renderer are global. Left in place, they would change the splash kinds
    // that the test without the picture expects to be 0.
    tex_named_reset_for_tests();
    tex_replacements_reset_for_tests();
    paint_reset_renderer_for_tests();
}

TEST_F(FlowTitle, TheVersionTextFollowsTheModeAndIsNotShownForMajorZero) {
    struct Case {
        uint8_t flags;
        uint16_t version, version_2;
        std::vector<std::string> texts;
    };
    // The low byte is the major number and the high byte the minor, printed with two digits:
    // 0x0701 is 1.07. Flags 64 print version_number at height 60, and 96 print version_number_2 at
    // 110. In the last case 0x0700 has major 0, so nothing is queued although the second number is
    // set.
    const Case cases[] = {
        {64, 0x0701, 0x0902, {"490,60 VER.1.07"}},
        {96, 0x0701, 0x0902, {"490,110 VER.2.09"}},
        {64, 0x0700, 0x0902, {}},
    };
    for (const Case& c : cases) {
        game()->mode_flags = c.flags;
        game()->version_number = c.version;
        game()->version_number_2 = c.version_2;
        // Empties the queue so each case sees only the text it queued itself.
        draw_layer_queue()->scene_text_count = 0;
        flow_print_version();
        EXPECT_EQ(queued_texts(), c.texts);
    }
}

} // namespace
