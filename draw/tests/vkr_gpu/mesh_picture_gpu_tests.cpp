// The picture of the mesh drawer's scene on the device: the lit, fogged floor that the near
// plane cuts, drawn through the mesh drawer, paint and the Vulkan renderer, read back and
// compared at probe points with the colours the scene's geometry gives.
#include "draw/tests/mesh_fixture.h"
#include "draw/tests/vkr_gpu/vkr_gpu_fixture.h"
#include <stdlib.h>

namespace {

TEST(MeshPictureGpu, ALitFoggedNearClippedFloorIsDrawnRightAtItsProbePoints) {
    using namespace floor_scene;
    ASSERT_EQ(vkr_test_open(W, H, H), 1);
    memset(gmem_base(), 0, GMEM_COMMITTED);
    paint_swap_frame_lists(); // the first call makes the frame lists
    ASSERT_EQ(draw_matrix_stacks_init(gmem_matrix_buffer(), 64), 1);
    set_up();
    ASSERT_EQ(draw_model(place_model(build({record()}))), 1);
    ASSERT_EQ(draw_model_tally()->models_drawn, 1u);
    paint_sort_frame_lists();
    ASSERT_EQ(paint_frame(), 1);

    int32_t w = 0, h = 0;
    uint32_t* picture = vkr_renderer.read_game_picture(&w, &h);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    auto bytes = [](const Colour& c) {
        return ::Rgb{int(lround(c.r * 255.0)), int(lround(c.g * 255.0)), int(lround(c.b * 255.0))};
    };
    for (const Probe& p : FLOOR_PROBES)
        EXPECT_TRUE(close_to(rgb_of_rgba(picture[p.y * w + p.x]), bytes(expected(p.y)), 3))
            << p.x << "," << p.y;
    for (const Probe& p : SKY_PROBES)
        EXPECT_TRUE(close_to(rgb_of_rgba(picture[p.y * w + p.x]), bytes(of_word(BACKGROUND)), 0))
            << p.x << "," << p.y;
    free(picture);
}

} // namespace
