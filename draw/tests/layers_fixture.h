#pragma once
// The draw layers' and items' tests' common ground: a cleared GameMemory with the matrix stacks,
// the GameState reference, a small sprite picture table and the 640 x 480 viewport; the later
// subsystems' stand-ins tell their calls to one list; readers of the captured quads.
#include "draw/items.h"
#include "draw/layers.h"
#include "draw/tex_slot_manager.h"
#include "draw/tests/mesh_fixture.h"
#include "game/effects/matchobj.h"
#include "draw/draw_hooks.h"
#include "runtime/game.h"
#include "runtime/records.h"
#include <string>
#include <vector>

// Every stand-in's calls, in order.
inline std::vector<std::string> layer_calls;
inline void note_layer_call(const char* call) {
    layer_calls.push_back(call);
}

// The trace the tests' stand-ins tell (null: none), and the screen layer the game last asked
// for.
inline void (*layers_trace)(const char* call) = nullptr;
inline int32_t layers_last_screen_layer = 0;

// The later subsystems' stand-ins afresh, each telling its calls to trace (null: none).
inline void stand_ins_tell(void (*trace)(const char* call)) {
    layers_last_screen_layer = 0;
    layers_trace = trace;
    // The training's input history (the routine of layer 12) told like a stand-in's call.
    static void (*layer_trace)(const char* call);
    layer_trace = trace;
    draw_hooks.training_draw_input_history = [] {
        if (layer_trace) layer_trace("training_draw_input_history");
    };
}

// A captured quad: its list and state and its four vertices, as paint will read them.
struct CapturedQuad {
    FrameStrip strip;
    CaptureVertex v[4];
};

class LayersTest : public GameMemoryTest {
  protected:
    static constexpr int32_t PICTURES = 8, RECORDS = 4;

    void SetUp() override {
        GameMemoryTest::SetUp();
        draw_slot_manager_reset_for_tests();
        gmem_set_game_state_ref();
        ASSERT_EQ(draw_picture_init(gmem_texture_set_area(), RECORDS, PICTURES), 1);
        matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
        draw_set_blend_mode(4, 5);
        layer_calls.clear();
        stand_ins_tell(note_layer_call);
    }
    void TearDown() override {
        stand_ins_tell(nullptr);
        GameMemoryTest::TearDown();
    }

    // Picture n in record r: a textured sprite header (or another kind) of width x height.
    static SpritePicture* picture(int32_t n, int32_t r, float width, float height,
                                  uint32_t pcw = 0xA0000008u) {
        SpritePictureTable* table = draw_picture_table();
        table->index[n] = int16_t(r);
        SpritePicture* p = &table->records[r];
        *p = SpritePicture{};
        p->words[0] = pcw;
        p->words[3] = 0x12345678u;
        p->width = width;
        p->height = height;
        return p;
    }

    // The quads of the frame list, the held lists sorted in after the opaque ones.
    static std::vector<CapturedQuad> quads(void) {
        paint_sort_frame_lists();
        const CaptureVertex* vertices;
        const FrameStrip* records;
        uint32_t vertex_count, record_count;
        paint_frame_lists(&vertices, &vertex_count, &records, &record_count);
        std::vector<CapturedQuad> out;
        for (uint32_t i = 0; i < record_count; ++i) {
            if (records[i].vertex_count != 4) continue;
            CapturedQuad q = {records[i], {}};
            memcpy(q.v, vertices + records[i].first_vertex, sizeof q.v);
            out.push_back(q);
        }
        return out;
    }
};
