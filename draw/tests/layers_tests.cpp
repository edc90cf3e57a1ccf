// The draw-layer queue and its passes, and the sprite drawer's quads.
#include "game/fighters/fighter_sprite.h"
#include "draw/tests/layers_fixture.h"
#include "draw/tests/text_fixture.h"
#include "draw/draw_hooks.h"
#include "game/effects/effects_hooks.h"
#include "game/flow/flow.h"
#include "game/fighters/fighter.h"
#include "shell/tests/host_fixtures.h"
#include <algorithm>
#include <bit>
#include <string>

namespace {

using Calls = std::vector<std::string>;

int count(const Calls& calls, const char* call) {
    return int(std::count(calls.begin(), calls.end(), call));
}

// The stand-ins' calls, each with the vertices captured by then (scene marks add strips but no
// vertices) and the print colour then, so the real text drawing's place among them shows.
struct Noted {
    std::string call;
    uint32_t vertices;
    uint32_t print_colour;
};
std::vector<Noted> noted;
void note_with_state(const char* call) {
    noted.push_back({call, paint_capture_counts().vertices, text_print_context()->colour});
}

// The queue's passes over the real text drawing: text entries drawn from the font sheet (slot 5),
// the print context reset after each pass.
class LayerQueue : public TextTest {
  protected:
    static constexpr uint32_t PRINT_COLOUR_BEFORE = 0x80402010u;

    void SetUp() override {
        TextTest::SetUp();
        prepare_entries();
        gmem_set_game_state_ref();
        noted.clear();
        stand_ins_tell(note_with_state);
        static const FighterSpriteWatch watch = {nullptr,
                                                 [](uint8_t*) { note_with_state("fighter_sprite_tick"); }};
        fighter_sprite_set_watch(&watch);
        text_print_context()->colour = PRINT_COLOUR_BEFORE;
        // The game's screen layers recorded (their number and the call) in place of the pause
        // pages the game draws there.
        draw_hooks.flow_screen_layers = [](int32_t layer) {
            layers_last_screen_layer = layer;
            if (layers_trace) layers_trace("flow_screen_layers");
        };
    }
    void TearDown() override {
        draw_hooks.flow_screen_layers = flow_screen_layers;
        stand_ins_tell(nullptr);
        fighter_sprite_set_watch(nullptr);
        TextTest::TearDown();
    }
    static void add_text(const char* text) {
        DrawLayerQueue* q = draw_layer_queue();
        TextEntry& e = q->scene_texts[q->scene_text_count++];
        e = TextEntry{10, 20, 1, {}};
        strcpy(e.text, text);
    }
    static Calls calls(void) {
        Calls out;
        for (const Noted& n : noted)
            out.push_back(n.call);
        return out;
    }
    // The font sheet's u and v of character c's cell in a kind-0 style.
    static std::pair<float, float> cell_uv(char c) {
        return {float(c % 16) / 16.0f, 1.0f - float(c / 16 - 2) / 16.0f};
    }
};

TEST_F(LayerQueue, QueuedLayersRunInOrderAndUnknownNumbersAreSkipped) {
    // The two sides' fighters and their names (code c is the character c + 32).
    const uint8_t zor[8] = {'Z' - 32, 'O' - 32, 'R' - 32}, vel[8] = {'V' - 32, 'E' - 32, 'L' - 32};
    memcpy(gmem_name_table() + 8 * 7, zor, 8);
    memcpy(gmem_name_table() + 8 * 3, vel, 8);
    reinterpret_cast<Fighter*>(gmem_fighter(0))->character = 7;
    reinterpret_cast<Fighter*>(gmem_fighter(1))->character = 3;
    gmem_message_state()[3] = 1; // a message pending (of an empty message file)
    for (int32_t n : {12, 0, 30, 10, 21, -1, 23})
        draw_queue_layer(n);
    EXPECT_EQ(draw_layer_queue()->scene_layer_count, 7) << "numbers are kept as given";
    draw_run_scene_pass();
    // 12 the replays' layer; 0 the battle scene (without a renderer the names are texts; the
    // sprite slots aged at its end); 10 a screen's; 21 the panels (no objects); 23 the pending
    // message; 30 and -1 skipped; then the print context reset.
    const Calls expected = {"training_draw_input_history", "fighter_sprite_tick", "fighter_sprite_tick",
                            "flow_screen_layers"};
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(layers_last_screen_layer, 10);
    ASSERT_EQ(noted.size(), expected.size());
    EXPECT_EQ(noted[0].vertices, 0u) << "the replays' layer ran first";
    EXPECT_EQ(noted[1].vertices, 16u * 4) << "the names, 8 cells each, within the battle scene";
    EXPECT_EQ(noted[3].print_colour, PRINT_COLOUR_BEFORE) << "the print context not yet reset";
    EXPECT_EQ(text_print_context()->colour, 0xFFFFFFFFu) << "reset after the layers";
    EXPECT_EQ(text_print_context()->cell_width, 8);
    EXPECT_EQ(text_print_context()->line_height, 8);
    EXPECT_EQ(gmem_message_state()[3], 0) << "layer 23 took the pending message";

    // The names as text entries of style 16 (16-pixel cells 14 apart, the sheet's rows shifted by
    // 7/16) at depth 100: side 0 at x 32, side 1 right-aligned at 608 - 14 x its length, at
    // GameState.text_row + 60.
    const std::vector<CapturedStrip> cells = text_cells();
    ASSERT_EQ(cells.size(), 16u);
    const struct {
        size_t cell;
        float x;
        char c;
    } firsts[] = {
        {0, 32.0f, 'Z'}, {2, 32.0f + 28.0f, 'R'}, {8, 608.0f - 42.0f, 'V'}, {3, 32.0f + 42.0f, ' '}};
    for (const auto& f : firsts) {
        SCOPED_TRACE(f.cell);
        const CaptureVertex& v = cells[f.cell].vertices[0];
        EXPECT_EQ(v.x, f.x);
        EXPECT_EQ(v.y, 60.0f);
        EXPECT_EQ(v.inverse_depth, 1.0f / 100.0f);
        EXPECT_EQ(v.u, cell_uv(f.c).first);
        EXPECT_EQ(v.v, cell_uv(f.c).second - 7.0f / 16.0f);
        EXPECT_EQ(cells[f.cell].vertices[3].x, f.x + 16.0f);
    }
}

TEST_F(LayerQueue, APassHoldsSixteenLayersAndTheOverlayIsItsOwn) {
    for (int i = 0; i < 17; ++i)
        draw_queue_layer(10);
    draw_queue_overlay_layer(12);
    EXPECT_EQ(draw_layer_queue()->scene_layer_count, 16) << "a 17th layer is ignored";
    draw_run_scene_pass();
    EXPECT_EQ(count(calls(), "flow_screen_layers"), 16);
    EXPECT_EQ(count(calls(), "training_draw_input_history"), 0);
    noted.clear();
    text_print_context()->colour = PRINT_COLOUR_BEFORE;
    draw_run_overlay_pass();
    EXPECT_EQ(calls(), (Calls{"training_draw_input_history"}));
    EXPECT_EQ(noted[0].print_colour, PRINT_COLOUR_BEFORE);
    EXPECT_EQ(text_print_context()->colour, 0xFFFFFFFFu) << "the overlay pass resets the print context too";

    draw_queue_clear_overlay();
    EXPECT_EQ(draw_layer_queue()->overlay_layer_count, 0);
    EXPECT_EQ(draw_layer_queue()->scene_layer_count, 16) << "the overlay's clearing keeps the scene";
    draw_queue_clear_scene();
    EXPECT_EQ(draw_layer_queue()->scene_layer_count, 0);
}

TEST_F(LayerQueue, APausedGameDrawsItsLastSceneTextsAgain) {
    add_text("ROUND 1");
    add_text("FIGHT");
    // A frame whose logic does not run clears only the overlay: the scene pass finds its texts.
    for (int frame = 0; frame < 2; ++frame) {
        draw_queue_clear_overlay();
        draw_run_scene_pass();
        draw_run_overlay_pass();
    }
    // Each text a cell a character (style 1: 16 wide, 12 apart) from (10, 20), at depth 0.9.
    const std::vector<CapturedStrip> cells = text_cells();
    ASSERT_EQ(cells.size(), 2u * (7 + 5));
    const struct {
        size_t cell;
        char c;
    } starts[] = {{0, 'R'}, {7, 'F'}, {12, 'R'}, {19, 'F'}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.cell);
        EXPECT_EQ(cells[s.cell].vertices[0].x, 10.0f);
        EXPECT_EQ(cells[s.cell].vertices[0].y, 20.0f);
        EXPECT_EQ(cells[s.cell].vertices[0].u, cell_uv(s.c).first);
        EXPECT_EQ(cells[s.cell].vertices[0].v, cell_uv(s.c).second);
    }
    for (const CapturedStrip& cell : cells)
        for (const CaptureVertex& v : cell.vertices)
            EXPECT_EQ(v.inverse_depth, 1.0f / 0.9f);
    const uint32_t vertices = paint_capture_counts().vertices;
    draw_queue_clear_scene();
    draw_run_scene_pass();
    EXPECT_EQ(paint_capture_counts().vertices, vertices)
        << "a frame whose logic runs starts the scene afresh";
}

TEST_F(LayerQueue, AnObjectListSpoiltIntoARingEndsAfterAPoolsWorth) {
    // A state can hold any words: two objects pointing at each other make a list a ring.
    // Each is an active model object (the model an empty record), so each visit asks the
    // title's splash hook, which tells it here. Every walk of a list ends after the pool's
    // records, the panels layer's too, and says so once a run.
    int (*const splash_kind)(const Object*) = effects_hooks.title_splash_kind;
    effects_hooks.title_splash_kind = [](const Object*) {
        note_with_state("title_splash_kind");
        return 0;
    };
    struct Walk {
        const char* name;
        int32_t list;
        void (*walk)(int32_t list);
    };
    const Walk walks[] = {
        {"a layer's list", 5, [](int32_t list) { draw_list_objects(list); }},
        {"the panels layer", 9, [](int32_t) { draw_layer_panels(); }},
    };
    LogReader log;
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.name);
        Object* a = reinterpret_cast<Object*>(gmem_object(0));
        Object* b = reinterpret_cast<Object*>(gmem_object(1));
        const uint8_t* empty_model = gmem_object(10);
        for (Object* o : {a, b}) {
            o->active = 1;
            memcpy(o->gap_after_draw_flags, &empty_model, sizeof empty_model);
        }
        a->next = b;
        b->next = a;
        LayerObjects* lists = reinterpret_cast<LayerObjects*>(gmem_layer_objects());
        lists->first[w.list] = a;
        const std::string line = "drawing: object list " + std::to_string(w.list) +
                                 " holds more than the pool's " + std::to_string(OBJECT_COUNT) +
                                 " objects: its walk stopped there";
        for (int pass = 0; pass < 2; ++pass) {
            noted.clear();
            w.walk(w.list);
            EXPECT_EQ(count(calls(), "title_splash_kind"), int(OBJECT_COUNT))
                << "the walk stops after the pool's records";
        }
        EXPECT_EQ(log.count(line), 1) << "logged once";
        lists->first[w.list] = nullptr;
    }
    effects_hooks.title_splash_kind = splash_kind;
}

TEST_F(LayerQueue, CountsFromGameMemoryNeverWalkPastTheQueue) {
    DrawLayerQueue* q = draw_layer_queue();
    // Every scene and overlay text a one-cell entry: a pass that read past the 128 scene texts
    // would draw the overlay's too.
    for (TextEntry& e : q->scene_texts)
        e = TextEntry{0, 0, 1, "A"};
    for (TextEntry& e : q->overlay_texts)
        e = TextEntry{0, 0, 1, "B"};
    q->scene_text_count = 100000;
    q->scene_layer_count = 100000;
    for (int32_t& n : q->scene_layers)
        n = 7; // the empty layer
    draw_run_scene_pass();
    EXPECT_EQ(text_cells().size(), size_t(DRAW_QUEUE_TEXTS));
    draw_queue_layer(8);
    EXPECT_EQ(q->scene_layer_count, 100000) << "a full (or broken) queue takes nothing";
}

// ---------------------------------------------------------------- sprites

class Sprites : public LayersTest {
  protected:
    static SpriteRequest request(float x, float y, uint32_t flags = 0) {
        SpriteRequest r = {};
        r.picture = 3;
        r.x = x;
        r.y = y;
        r.depth = 4.0f;
        r.scale_x = 1.0f;
        r.scale_y = 1.0f;
        r.u1 = 1.0f;
        r.v1 = 1.0f;
        r.alpha = 1.0f;
        r.list_type = -1;
        r.flags = flags;
        r.colour = 0x123456;
        return r;
    }
};

// Corner i of the quad as drawn: the strip holds corners 0, 1, 3, 2.
const CaptureVertex& corner(const CapturedQuad& q, int i) {
    static const int strip_index[4] = {0, 1, 3, 2};
    return q.v[strip_index[i]];
}

TEST_F(Sprites, AnchorsTurnAndTheViewportPlaceTheCorners) {
    picture(3, 1, 40.0f, 20.0f);
    struct Case {
        uint32_t flags;
        int32_t turn;
        float viewport_width, viewport_height;
        float x[4], y[4];
    };
    const Case cases[] = {
        // Flags 0: anchored at the top-left corner.
        {0, 0, 640, 480, {100, 140, 140, 100}, {50, 50, 70, 70}},
        // Anchors 2 and 2: centred.
        {0xA, 0, 640, 480, {80, 120, 120, 80}, {40, 40, 60, 60}},
        // A quarter turn of the top-left anchored quad: X = x + dy, Y = y - dx.
        {0, 0x4000, 640, 480, {100, 100, 120, 120}, {50, 10, 10, 50}},
        // A viewport twice the screen's size doubles every x and y.
        {0, 0, 1280, 960, {200, 280, 280, 200}, {100, 100, 140, 140}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "flags " << c.flags << " turn " << c.turn << " width " << c.viewport_width);
        fresh_capture();
        matchobj_set_viewport(0.0f, 0.0f, c.viewport_width, c.viewport_height);
        SpriteRequest r = request(100.0f, 50.0f, c.flags);
        r.turn = c.turn;
        ASSERT_EQ(draw_sprite(&r), 0);
        const std::vector<CapturedQuad> q = quads();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].strip.sprite_quad, 1u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(corner(q[0], i).x, c.x[i], 1e-4f) << "corner " << i;
            EXPECT_NEAR(corner(q[0], i).y, c.y[i], 1e-4f) << "corner " << i;
            EXPECT_EQ(corner(q[0], i).inverse_depth, 0.25f);
        }
    }
}

TEST_F(Sprites, UVsAreFlippedAsAskedAndCutToTheirTopSixteenBits) {
    picture(3, 1, 16.0f, 16.0f);
    const float u0 = 0.1f, v0 = 0.3f, u1 = 0.7f, v1 = 0.9f;
    auto cut = [](float f) { return std::bit_cast<float>(std::bit_cast<uint32_t>(f) & 0xFFFF0000u); };
    struct Case {
        uint32_t flags;
        float u0, v0, u1, v1;
    };
    const Case cases[] = {
        {0, u0, 1.0f - v0, u1, 1.0f - v1},    // v is flipped unless kept
        {0x20, u0, v0, u1, v1},               // keep V
        {0x30, 1.0f - u0, v0, 1.0f - u1, v1}, // flip U, keep V
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        fresh_capture();
        SpriteRequest r = request(0, 0, c.flags);
        r.u0 = u0;
        r.v0 = v0;
        r.u1 = u1;
        r.v1 = v1;
        draw_sprite(&r);
        const std::vector<CapturedQuad> q = quads();
        ASSERT_EQ(q.size(), 1u);
        const float want_u[4] = {c.u0, c.u1, c.u1, c.u0}, want_v[4] = {c.v0, c.v0, c.v1, c.v1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(std::bit_cast<uint32_t>(corner(q[0], i).u), std::bit_cast<uint32_t>(cut(want_u[i])))
                << i;
            EXPECT_EQ(std::bit_cast<uint32_t>(corner(q[0], i).v), std::bit_cast<uint32_t>(cut(want_v[i])))
                << i;
            EXPECT_EQ(std::bit_cast<uint32_t>(corner(q[0], i).u) & 0xFFFFu, 0u);
        }
    }
}

TEST_F(Sprites, TheListAndTheBlendingFollowTheListTypeTheAlphaAndThePicture) {
    struct Case {
        int32_t list_type;
        float alpha;
        uint16_t has_alpha;
        uint32_t list;      // the quad's list
        uint32_t tsp_blend; // the rewritten TSP's bits 31-19
        uint32_t colour;    // the quad's colour (white with the alpha)
    };
    const uint32_t mode_bits = draw_poly_header_word(); // blend mode 4/5
    const Case cases[] = {
        {-1, 1.0f, 0, 0, 0x20080000, 0xFFFFFFFF},           // opaque: source 1, texture alpha ignored
        {-1, 1.0f, 1, 2, mode_bits | 0x100000, 0xFFFFFFFF}, // the picture's alpha
        {-1, 0.5f, 0, 2, mode_bits | 0x100000, 0x7FFFFFFF}, // a faded one
        {0, 0.5f, 1, 0, 0x20080000, 0xFFFFFFFF},            // opaque whatever the alpha
        {4, 0.25f, 0, 4, 0x94100000, 0x3FFFFFFF},           // punch-through
        {2, 1.0f, 0, 2, mode_bits | 0x100000, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list_type << " " << c.alpha << " " << c.has_alpha);
        fresh_capture();
        SpritePicture* p = picture(3, 1, 8.0f, 8.0f, 0xA7030008u);
        p->has_alpha = c.has_alpha;
        SpriteRequest r = request(0, 0);
        r.list_type = c.list_type;
        r.alpha = c.alpha;
        ASSERT_EQ(draw_sprite(&r), 0);
        const std::vector<CapturedQuad> q = quads();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].strip.list_type, c.list);
        EXPECT_EQ(p->words[0], 0xA0000008u | c.list << 24) << "the list field rewritten, the clip cleared";
        EXPECT_EQ(p->words[2] & 0xFFF80000u, c.tsp_blend | 0x800000u) << "blend bits and fog off";
        EXPECT_EQ(p->colour, c.colour);
        EXPECT_EQ(q[0].v[0].base_colour, c.colour);
    }
    // A list type other than 0, 2, 4 (and -1) draws nothing and leaves the picture alone.
    fresh_capture();
    SpritePicture* p = picture(3, 1, 8.0f, 8.0f, 0xA7030008u);
    SpriteRequest r = request(0, 0);
    r.list_type = 3;
    EXPECT_EQ(draw_sprite(&r), 0);
    EXPECT_TRUE(quads().empty());
    EXPECT_EQ(p->words[0], 0xA7030008u);
}

TEST_F(Sprites, FlagsSetTheHeaderFieldsAndTheColour) {
    struct Case {
        uint32_t flags;
        uint32_t isp_top;   // ISP/TSP bits 31-29
        uint32_t tsp_bits;  // fog 23, filter 13, super-sample 12
        uint32_t pcw_extra; // the user clip
        uint32_t colour;
    };
    const Case cases[] = {
        {0, 4, 0x800000, 0, 0x7FFFFFFF},      // white with the alpha
        {0x300 | 0x800, 3, 0, 0, 0x7FFFFFFF}, // depth compare 3, fog on
        {0x1000 | 0x10000, 4, 0x800000 | 0x2000 | 0x1000, 0, 0x7FFFFFFF},
        {0x8000, 4, 0x800000, 2 << 16, 0x7FFFFFFF}, // clip inside
        {0xC000, 4, 0x800000, 3 << 16, 0x7FFFFFFF}, // clip outside
        {0x20000, 4, 0x800000, 0, 0x7F123456},      // the request's RGB, alpha 0.5
        {0x2000, 4, 0x800000, 0, 0x7F336699},       // the model tint
    };
    draw_set_model_tint(0.2f, 0.4f, 0.6f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        fresh_capture();
        SpritePicture* p = picture(3, 1, 8.0f, 8.0f);
        p->words[1] = 0xFFFFFFFFu;
        p->words[2] = 0xFFFFFFFFu;
        SpriteRequest r = request(0, 0, c.flags);
        r.alpha = 0.5f;
        ASSERT_EQ(draw_sprite(&r), 0);
        EXPECT_EQ(p->words[1], c.isp_top << 29 | 0x1FFFFFFFu);
        EXPECT_EQ(p->words[2] & 0x00803000u, c.tsp_bits);
        EXPECT_EQ(p->words[2] & 0x00078FFFu, 0x00078FFFu) << "bits 18-15 and 11-0 kept";
        EXPECT_EQ(p->words[2] & 0x00004000u, 0u) << "bit 14 cleared";
        EXPECT_EQ(p->words[0] & 0x30000u, c.pcw_extra);
        EXPECT_EQ(p->colour, c.colour);
        const std::vector<CapturedQuad> q = quads();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].strip.state.offset, (c.flags & 0x20000) ? 1 : 0)
            << "the request's colour marks an offset";
        EXPECT_EQ(q[0].strip.state.texture_word, 0x12345678u);
    }
}

TEST_F(Sprites, APictureWithoutASpriteHeaderIsRewrittenButNotDrawn) {
    SpritePicture* p = picture(3, 1, 8.0f, 8.0f, 0x80000008u | 0x07000000u); // a polygon header
    SpriteRequest r = request(0, 0, 0x20000);
    EXPECT_EQ(draw_sprite(&r), 0);
    EXPECT_TRUE(quads().empty());
    EXPECT_EQ(p->words[0], 0x80000008u) << "its list field rewritten";
    EXPECT_EQ(p->colour, 0xFF123456u);
}

TEST_F(Sprites, MissingPicturesAreRefused) {
    SpriteRequest r = request(0, 0);
    r.picture = PICTURES;
    EXPECT_EQ(draw_sprite(&r), -1) << "past the picture count";
    r.picture = -1;
    EXPECT_EQ(draw_sprite(&r), -1);
    r.picture = 2; // no record
    EXPECT_EQ(draw_sprite(&r), 0);
    draw_picture_table()->index[2] = RECORDS; // a record past the table
    EXPECT_EQ(draw_sprite(&r), 0);
    EXPECT_TRUE(quads().empty());
}

TEST_F(Sprites, TheTablesIndexAndRecordsAreReadOnlyInsideGameMemory) {
    // A state brings the table's counts and pointers: an index entry or a record that would lie
    // past the block's end is no picture, and nothing is read or rewritten there.
    SpritePictureTable* table = draw_picture_table();
    uint8_t* end = gmem_base() + GMEM_COMMITTED;
    table->picture_count = 1 << 20;
    table->index = reinterpret_cast<int16_t*>(end - 2 * PICTURES);
    SpriteRequest r = request(0, 0);
    r.picture = 1 << 19;
    EXPECT_EQ(draw_sprite(&r), 0) << "an index entry past the block";
    EXPECT_EQ(draw_sprite_picture(r.picture), nullptr);

    table->index[0] = 0x7000;
    table->record_count = 0x8000;
    table->records = reinterpret_cast<SpritePicture*>(end - 2 * sizeof(SpritePicture));
    r.picture = 0;
    EXPECT_EQ(draw_sprite(&r), 0) << "a record past the block";
    EXPECT_EQ(draw_sprite_picture(0), nullptr);
    table->index[1] = 1; // the last record inside
    EXPECT_EQ(draw_sprite_picture(1), table->records + 1);
    EXPECT_TRUE(quads().empty());
}

TEST_F(Sprites, ARectangleIsDrawnAtItsPlacePlusTheScreenShift) {
    picture(3, 1, 200.0f, 100.0f);
    const float shift[2] = {4.0f, -2.0f};
    memcpy(gmem_screen_shift(), shift, sizeof shift);
    const DrawSpriteRect rect = {10.0f, 20.0f, 2.0f, 0.5f, 0.25f, 0.25f, 0.75f, 0xFFFFFF};
    EXPECT_EQ(draw_sprite_rect(3, &rect), 0);
    const std::vector<CapturedQuad> q = quads();
    ASSERT_EQ(q.size(), 1u);
    // Scale |u1 - u0| = 0.25 and |v1 - v0| = 0.5 of the picture; anchored at its top-left corner.
    EXPECT_EQ(corner(q[0], 0).x, 14.0f);
    EXPECT_EQ(corner(q[0], 0).y, 18.0f);
    EXPECT_EQ(corner(q[0], 2).x, 64.0f);
    EXPECT_EQ(corner(q[0], 2).y, 68.0f);
    EXPECT_EQ(q[0].strip.list_type, 0u);
}

} // namespace
