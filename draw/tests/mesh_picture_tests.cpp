// A picture: a lit, fogged floor that runs from far in front of the camera to behind it, drawn
// through the mesh drawer, paint and the recording renderer, then laid into pixels by a small
// software rasteriser of the recorded triangles (Gouraud colours and the chip's table fog) and
// compared at probe points with the colours the scene's geometry gives.
#include "draw/tests/mesh_fixture.h"
#include <math.h>

namespace {

using Rgb = floor_scene::Colour;

class MeshPicture : public MeshScene {
  protected:
    static constexpr int W = floor_scene::W, H = floor_scene::H;

    void SetUp() override {
        MeshScene::SetUp();
        floor_scene::set_up();
    }

    // The chip's table fog of a pixel at inverse depth q.
    static double fog_amount(const FrameConstants& c, double q) {
        double z = c.fog_density * q;
        z = z < 1.0 ? 1.0 : z > 255.9999 ? 255.9999 : z;
        const double e = floor(log2(z));
        const double m = z * 16.0 / exp2(e) - 16.0;
        int i = int(floor(m) + 16.0 * e);
        i = i < 0 ? 0 : i > 127 ? 127 : i;
        const double f = m - floor(m);
        return c.fog_table[i][0] + (c.fog_table[i][1] - c.fog_table[i][0]) * f;
    }

    static Rgb unpack(uint32_t argb) {
        return Rgb{double((argb >> 16) & 0xFF) / 255.0, double((argb >> 8) & 0xFF) / 255.0,
                   double(argb & 0xFF) / 255.0};
    }

    // Every recorded triangle laid into a picture over the frame's clear colour.
    std::vector<Rgb> rasterise(const RecordedFrame& frame) {
        std::vector<Rgb> pixels(W * H, unpack(frame.head.clear_colour));
        std::vector<double> depth(W * H, 0.0);
        for (size_t t = 0; t + 2 < frame.indices.size(); t += 3) {
            const DrawVertex* v[3] = {&frame.vertices[frame.indices[t]],
                                      &frame.vertices[frame.indices[t + 1]],
                                      &frame.vertices[frame.indices[t + 2]]};
            const double x0 = v[0]->x, y0 = v[0]->y, x1 = v[1]->x, y1 = v[1]->y, x2 = v[2]->x, y2 = v[2]->y;
            const double area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
            if (fabs(area) < 1e-9) continue;
            const int left = int(fmax(0.0, floor(fmin(x0, fmin(x1, x2))))),
                      right = int(fmin(W - 1.0, ceil(fmax(x0, fmax(x1, x2)))));
            const int top = int(fmax(0.0, floor(fmin(y0, fmin(y1, y2))))),
                      bottom = int(fmin(H - 1.0, ceil(fmax(y0, fmax(y1, y2)))));
            for (int py = top; py <= bottom; ++py)
                for (int px = left; px <= right; ++px) {
                    const double x = px + 0.5, y = py + 0.5;
                    const double b0 = ((x1 - x) * (y2 - y) - (x2 - x) * (y1 - y)) / area;
                    const double b1 = ((x2 - x) * (y0 - y) - (x0 - x) * (y2 - y)) / area;
                    const double b2 = 1.0 - b0 - b1;
                    if (b0 < 0 || b1 < 0 || b2 < 0) continue;
                    const double q =
                        b0 * v[0]->inverse_depth + b1 * v[1]->inverse_depth + b2 * v[2]->inverse_depth;
                    if (q <= depth[py * W + px]) continue;
                    depth[py * W + px] = q;
                    // Colours interpolated perspective-correctly (they are equal here anyway).
                    Rgb c = {0, 0, 0};
                    for (int k = 0; k < 3; ++k) {
                        const double weight = (k == 0 ? b0 : k == 1 ? b1 : b2) * v[k]->inverse_depth / q;
                        const Rgb vc = unpack(v[k]->base_colour);
                        c.r += weight * vc.r, c.g += weight * vc.g, c.b += weight * vc.b;
                    }
                    EXPECT_EQ((v[0]->flags >> DRAW_VERTEX_FOG_SHIFT) & 3, 0u) << "table fog";
                    const double f = fog_amount(frame.constants, q);
                    c.r += (frame.constants.fog_colour[0] - c.r) * f;
                    c.g += (frame.constants.fog_colour[1] - c.g) * f;
                    c.b += (frame.constants.fog_colour[2] - c.b) * f;
                    pixels[py * W + px] = c;
                }
        }
        return pixels;
    }
};

TEST_F(MeshPicture, ALitFoggedNearClippedFloorIsDrawnRightAtItsProbePoints) {
    EXPECT_EQ(draw_model(place_model(build({floor_scene::record()}))), 1);
    EXPECT_EQ(draw_model_tally()->models_drawn, 1u);
    paint_sort_frame_lists();
    paint_frame();
    ASSERT_FALSE(recorder.frames.empty());
    const RecordedFrame& frame = recorder.frames.back();
    ASSERT_TRUE(frame.has_constants);
    ASSERT_GE(frame.indices.size(), 6u);
    // The cut floor: every vertex the renderer gets lies in front of the near plane.
    int cut = 0;
    for (const DrawVertex& v : frame.vertices) {
        EXPECT_GT(v.inverse_depth, 0.0f);
        cut += v.inverse_depth == 1.0f / floor_scene::NEAR_PLANE;
    }
    EXPECT_GE(cut, 2) << "the floor is cut at the near plane";
    const std::vector<Rgb> picture = rasterise(frame);
    for (const floor_scene::Probe& p : floor_scene::FLOOR_PROBES) {
        const Rgb expect = floor_scene::expected(p.y), got = picture[p.y * W + p.x];
        EXPECT_NEAR(got.r, expect.r, 3.0 / 255.0) << p.x << "," << p.y;
        EXPECT_NEAR(got.g, expect.g, 3.0 / 255.0) << p.x << "," << p.y;
        EXPECT_NEAR(got.b, expect.b, 3.0 / 255.0) << p.x << "," << p.y;
    }
    const Rgb background = unpack(floor_scene::BACKGROUND);
    for (const floor_scene::Probe& p : floor_scene::SKY_PROBES) {
        const Rgb got = picture[p.y * W + p.x];
        EXPECT_NEAR(got.r, background.r, 1e-9) << p.x << "," << p.y;
        EXPECT_NEAR(got.b, background.b, 1e-9) << p.x << "," << p.y;
    }
}

} // namespace
