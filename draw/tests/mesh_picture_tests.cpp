// A picture: a lit, fogged floor that runs from far in front of the camera to behind it, drawn
// through the mesh drawer, paint and the recording renderer, then laid into pixels by a small
// software rasteriser of the recorded triangles (Gouraud colours and the chip's table fog) and
// compared at probe points with the colours the scene's geometry gives.
#include "draw/tests/mesh_fixture.h"
#include <math.h>

namespace {

struct Rgb {
    double r, g, b;
};

class MeshPicture : public MeshScene {
  protected:
    static constexpr int W = 640, H = 480;

    void SetUp() override {
        MeshScene::SetUp();
        draw_matrix_select_stack(MATRIX_STACK_VIEW);
        draw_matrix_identity();
        draw_matrix_select_stack(MATRIX_STACK_OBJECTS);
        draw_matrix_identity();
        const float up[3] = {0.0f, 1.0f, 0.0f};
        draw_set_light_direction(up);
        draw_set_ambient(0.25f);
        draw_set_model_tint(1.0f, 1.0f, 1.0f);
        display()->width = W;
        display()->height = H;
        draw_set_background_plane(0xFF102030u, 0xFF102030u, 0xFF102030u);
        draw_set_fog_colour(0x8040C0);
        draw_set_fog_density(draw_fog_density_word(64.0f));
        float table[128];
        for (int i = 0; i < 128; ++i)
            table[i] = 1.0f - float(i) / 127.0f; // far (small 1/w): all fog; near: none
        draw_write_fog_table(table);
    }

    // The floor y = -1 from z = +5 (behind the camera) to z = -50, as one Gouraud strip.
    static Rec floor_record() {
        Rec r;
        r.spec.pcw = 0x80000000u | 2u << 4 | 1u << 2; // opaque, intensity, offset, untextured, table fog
        r.spec.lighting = 0;
        r.spec.face[0] = 1.0f, r.spec.face[1] = 0.8f, r.spec.face[2] = 0.6f, r.spec.face[3] = 0.4f;
        r.spec.centre[1] = -1.0f;
        r.spec.centre[2] = -22.5f;
        r.spec.radius = 32.0f;
        auto v = [](float x, float z) { return MeshVertex{{x, -1.0f, z}, {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f}; };
        r.strips.push_back({GOURAUD_STRIP, {v(-20, 5), v(20, 5), v(-20, -50), v(20, -50)}});
        return r;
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
    EXPECT_EQ(draw_model(place_model(build({floor_record()}))), 1);
    EXPECT_EQ(draw_model_tally()->models_drawn, 1u);
    paint_sort_frame_lists();
    paint_frame();
    ASSERT_FALSE(recorder.frames.empty());
    const RecordedFrame& frame = recorder.frames.back();
    ASSERT_TRUE(frame.has_constants);
    ASSERT_GE(frame.indices.size(), 6u);
    // The clipped floor: every vertex the renderer gets lies in front of the near plane.
    int cut = 0;
    for (const DrawVertex& v : frame.vertices) {
        EXPECT_GT(v.inverse_depth, 0.0f);
        cut += v.inverse_depth == 1.0f / SCENE_NEAR;
    }
    EXPECT_GE(cut, 2) << "the floor is cut at the near plane";
    const std::vector<Rgb> picture = rasterise(frame);

    // What the scene gives: the floor's light (ambient + n.L with the light straight above),
    // its distance at a pixel's row, and the fog there.
    const float intensity = 0.25f + 1.0f;
    const Rgb lit = unpack(ref_pack(1.0f, intensity * 0.8f, intensity * 0.6f, intensity * 0.4f));
    const double f_y = 1.0 / tan(double(SCENE_FIELD >> 1) * 2.0 * 3.14159265358979 / 65536.0) * SCENE_ASPECT;
    const Rgb fog_rgb = {128.0 / 255.0, 64.0 / 255.0, 192.0 / 255.0};
    struct Probe {
        int x, y;
    };
    const Probe floor_probes[] = {{320, 470}, {320, 400}, {100, 330}, {540, 300}, {320, 262}};
    for (const Probe& p : floor_probes) {
        // Row y: screen y = 240 + 240 f_y / w for the floor one unit below the eye.
        const double w = 240.0 * f_y / (p.y + 0.5 - 240.0);
        double z = 64.0 / w;
        z = z < 1.0 ? 1.0 : z > 255.9999 ? 255.9999 : z;
        const double e = floor(log2(z));
        const double m = z * 16.0 / exp2(e) - 16.0;
        const int i = int(floor(m) + 16.0 * e);
        const double fog = (1.0 - double(i) / 127.0) +
                           ((1.0 - double(i + 1) / 127.0) - (1.0 - double(i) / 127.0)) * (m - floor(m));
        const Rgb expect = {lit.r + (fog_rgb.r - lit.r) * fog, lit.g + (fog_rgb.g - lit.g) * fog,
                            lit.b + (fog_rgb.b - lit.b) * fog};
        const Rgb got = picture[p.y * W + p.x];
        EXPECT_NEAR(got.r, expect.r, 3.0 / 255.0) << p.x << "," << p.y;
        EXPECT_NEAR(got.g, expect.g, 3.0 / 255.0) << p.x << "," << p.y;
        EXPECT_NEAR(got.b, expect.b, 3.0 / 255.0) << p.x << "," << p.y;
    }
    // Above the horizon (w = 50 at the floor's far end) only the background plane.
    const Rgb background = {0x10 / 255.0, 0x20 / 255.0, 0x30 / 255.0};
    for (const Probe& p : {Probe{320, 100}, Probe{20, 240}, Probe{620, 200}}) {
        const Rgb got = picture[p.y * W + p.x];
        EXPECT_NEAR(got.r, background.r, 1e-9) << p.x << "," << p.y;
        EXPECT_NEAR(got.b, background.b, 1e-9) << p.x << "," << p.y;
    }
}

} // namespace
