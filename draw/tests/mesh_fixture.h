#pragma once
// The 3D drawing tests' common ground: an independent float32 reference of the matrices (row
// vectors, row 3 the translation; every product sums its four terms in order), a builder of
// synthetic models in the game's layout, a scene set up through the camera services with the
// reference of every matrix it made, and readers of what the capture holds.
#include "draw/clipper.h"
#include "draw/draw2d.h"
#include "draw/lights.h"
#include "draw/matrix.h"
#include "draw/model.h"
#include "draw/tex_slot_manager.h"
#include "draw/tests/draw_fixture.h"
#include "game/effects/matchobj.h"
#include "runtime/game_tables.h"
#include <math.h>
#include <string.h>
#include <vector>

// ---------------------------------------------------------------- the matrix reference

struct Mat {
    float m[16];
    float& at(int r, int c) { return m[4 * r + c]; }
    float at(int r, int c) const { return m[4 * r + c]; }
};

inline Mat mat_identity() {
    Mat a = {};
    for (int i = 0; i < 4; ++i)
        a.at(i, i) = 1.0f;
    return a;
}

inline Mat mat_of(const float* p) {
    Mat a;
    memcpy(a.m, p, sizeof a.m);
    return a;
}

// a x b.
inline Mat mat_mul(const Mat& a, const Mat& b) {
    Mat r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = a.at(i, 0) * b.at(0, j);
            for (int k = 1; k < 4; ++k)
                sum = sum + a.at(i, k) * b.at(k, j);
            r.at(i, j) = sum;
        }
    return r;
}

inline Mat mat_rx(float s, float c) {
    Mat r = mat_identity();
    r.at(1, 1) = c, r.at(1, 2) = s, r.at(2, 1) = -s, r.at(2, 2) = c;
    return r;
}
inline Mat mat_ry(float s, float c) {
    Mat r = mat_identity();
    r.at(0, 0) = c, r.at(0, 2) = -s, r.at(2, 0) = s, r.at(2, 2) = c;
    return r;
}
inline Mat mat_rz(float s, float c) {
    Mat r = mat_identity();
    r.at(0, 0) = c, r.at(0, 1) = s, r.at(1, 0) = -s, r.at(1, 1) = c;
    return r;
}
inline float angle_radians(int32_t angle) {
    return float(angle) * 9.58738e-5f;
}

// m with row 3 replaced by (x, y, z, 1) x m.
inline Mat mat_translated(const Mat& m, float x, float y, float z) {
    Mat r = m;
    for (int c = 0; c < 4; ++c)
        r.at(3, c) = x * m.at(0, c) + y * m.at(1, c) + z * m.at(2, c) + m.at(3, c);
    return r;
}

// (v0, v1, v2, v3) x m.
inline void vec_mul(const float v[4], const Mat& m, float out[4]) {
    for (int c = 0; c < 4; ++c)
        out[c] = v[0] * m.at(0, c) + v[1] * m.at(1, c) + v[2] * m.at(2, c) + v[3] * m.at(3, c);
}

// (x, y, z, 1) x m: the translation added last, as a point transform does.
inline void point_mul(const float p[3], const Mat& m, float out[4]) {
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m.at(0, c) + p[1] * m.at(1, c) + p[2] * m.at(2, c) + m.at(3, c);
}

// The inverse of a matrix whose upper rows are orthogonal: rows divided by their lengths,
// transposed; the translation by the dot products with the rows.
inline Mat mat_rigid_inverse(const Mat& m) {
    Mat r = {};
    for (int i = 0; i < 3; ++i) {
        const float len = sqrtf(m.at(i, 0) * m.at(i, 0) + m.at(i, 1) * m.at(i, 1) + m.at(i, 2) * m.at(i, 2));
        for (int j = 0; j < 3; ++j)
            r.at(j, i) = m.at(i, j) / len;
        float d = m.at(i, 0) * m.at(3, 0) + m.at(i, 1) * m.at(3, 1) + m.at(i, 2) * m.at(3, 2) +
                  m.at(i, 3) * m.at(3, 3);
        r.at(3, i) = -d / len;
    }
    r.at(3, 3) = m.at(3, 3);
    return r;
}

// The pass matrix of a projection p: p x the screen mapping s with its columns reordered (w,
// screen x, screen y, view depth).
inline Mat mat_pass_of(const Mat& p, const Mat& s) {
    Mat reordered;
    for (int r = 0; r < 4; ++r) {
        reordered.at(r, 0) = s.at(r, 3);
        reordered.at(r, 1) = s.at(r, 0);
        reordered.at(r, 2) = s.at(r, 1);
        reordered.at(r, 3) = -s.at(r, 3);
    }
    return mat_mul(p, reordered);
}

// v x the transposed upper 3 x 3 of m (a direction back through a rotation).
inline void dir_mul_transposed(const float v[3], const Mat& m, float out[3]) {
    for (int j = 0; j < 3; ++j)
        out[j] = v[0] * m.at(j, 0) + v[1] * m.at(j, 1) + v[2] * m.at(j, 2);
}
inline void dir_mul(const float v[3], const Mat& m, float out[3]) {
    for (int c = 0; c < 3; ++c)
        out[c] = v[0] * m.at(0, c) + v[1] * m.at(1, c) + v[2] * m.at(2, c);
}

inline ::testing::AssertionResult same_bits(const float* a, const float* b, int n) {
    if (memcmp(a, b, size_t(n) * 4) == 0) return ::testing::AssertionSuccess();
    for (int i = 0; i < n; ++i)
        if (memcmp(a + i, b + i, 4) != 0)
            return ::testing::AssertionFailure() << "float " << i << ": " << a[i] << " against " << b[i];
    return ::testing::AssertionFailure();
}
inline ::testing::AssertionResult same_matrix(const float* a, const Mat& b) {
    return same_bits(a, b.m, 16);
}

inline uint32_t ref_pack(float a, float r, float g, float b) {
    auto channel = [](float c) -> uint32_t {
        const float v = c * 255.0f;
        if (!(v > 0.0f)) return 0;
        return v >= 255.0f ? 255u : uint32_t(v);
    };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

inline uint32_t bits(float f) {
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}
inline float from_bits(uint32_t b) {
    float f;
    memcpy(&f, &b, 4);
    return f;
}

// ---------------------------------------------------------------- the model builder

// A vertex of a lit mesh, or (coloured) of a coloured mesh. Inline vertices need bit 0 of their
// first byte set, so the builder sets the lowest bit of x: read positions back from the model.
struct MeshVertex {
    float p[3];
    float n[3];
    float u, v;
};

struct ColouredVertex {
    float p[3];
    int8_t n[3];
    int8_t lit;
    uint8_t bgra[4];
    float u, v;
};

struct RecordShape {
    uint32_t pcw = 0x80000000u | 2u << 4 | 1u << 3 | 1u << 2; // opaque, intensity, textured, offset
    uint32_t isp = 0;
    uint32_t tsp = 0;
    uint32_t tcw = 0x12345;
    float centre[3] = {0, 0, 0};
    float radius = 1.0f;
    int8_t lighting = 1;
    float ambient_scale = 1.0f;
    float face[4] = {1.0f, 0.5f, 0.75f, 1.0f};
    float offset_alpha = 1.0f;
    float offset[3] = {1.0f, 1.0f, 1.0f};
};

class ModelBuilder {
  public:
    explicit ModelBuilder(uint32_t state = 0, uint32_t flags = 0) {
        word(state);
        word(flags);
        word(0), word(0);
        fword(0.0f);
        word(0);
    }
    void record(const RecordShape& s) {
        close_record();
        record_at_ = bytes_.size();
        word(s.pcw), word(s.isp), word(s.tsp), word(s.tcw);
        for (float c : s.centre)
            fword(c);
        fword(s.radius);
        word(0);
        bytes_.push_back(uint8_t(s.lighting));
        bytes_.insert(bytes_.end(), 3, 0);
        fword(s.ambient_scale);
        for (float f : s.face)
            fword(f);
        fword(s.offset_alpha);
        for (float o : s.offset)
            fword(o);
        word(0); // the strip list's length, set when the record closes
    }
    // A strip word and count; then vertices (inline or shared) follow.
    void strip(uint32_t strip_word, uint32_t count) {
        word(strip_word);
        word(count);
    }
    void vertex(const MeshVertex& v) {
        uint32_t x = bits(v.p[0]) | 1;
        word(x), fword(v.p[1]), fword(v.p[2]);
        for (float n : v.n)
            fword(n);
        fword(v.u), fword(v.v);
    }
    void vertex(const ColouredVertex& v) {
        uint32_t x = bits(v.p[0]) | 1;
        word(x), fword(v.p[1]), fword(v.p[2]);
        for (int8_t n : v.n)
            bytes_.push_back(uint8_t(n));
        bytes_.push_back(uint8_t(v.lit));
        bytes_.insert(bytes_.end(), v.bgra, v.bgra + 4);
        word(0);
        fword(v.u), fword(v.v);
    }
    // An 8-byte entry naming shared vertex i (kept after the model's end).
    void shared(uint32_t i) {
        shared_refs_.push_back({bytes_.size(), i});
        word(2), word(0);
    }
    void add_shared(const MeshVertex& v) { shared_.push_back(v); }
    void raw(uint32_t w) { word(w); }
    // The model's bytes: records closed, the end word, the shared vertices, entries resolved.
    std::vector<uint8_t> bytes() {
        close_record();
        std::vector<uint8_t> out = bytes_;
        const uint32_t end = uint32_t(out.size());
        out.resize(end + 4, 0);
        ModelBuilder pool;
        pool.bytes_.clear();
        for (const MeshVertex& v : shared_)
            pool.vertex(v);
        const size_t pool_at = out.size();
        out.insert(out.end(), pool.bytes_.begin(), pool.bytes_.end());
        for (const SharedRef& r : shared_refs_) {
            const int32_t offset = int32_t(pool_at + 32 * r.vertex) - int32_t(r.entry + 8);
            memcpy(out.data() + r.entry + 4, &offset, 4);
        }
        return out;
    }
    size_t size() const { return bytes_.size(); }

  private:
    struct SharedRef {
        size_t entry;
        uint32_t vertex;
    };
    void word(uint32_t w) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&w);
        bytes_.insert(bytes_.end(), p, p + 4);
    }
    void fword(float f) { word(bits(f)); }
    void close_record() {
        if (record_at_ == SIZE_MAX) return;
        const uint32_t length = uint32_t(bytes_.size() - record_at_ - 80);
        memcpy(bytes_.data() + record_at_ + 76, &length, 4);
        record_at_ = SIZE_MAX;
    }
    std::vector<uint8_t> bytes_;
    size_t record_at_ = SIZE_MAX;
    std::vector<MeshVertex> shared_;
    std::vector<SharedRef> shared_refs_;
};

// ---------------------------------------------------------------- models by records

inline const uint32_t GOURAUD_STRIP = 0x10 | 0x40; // one strip, Gouraud
inline const float HALF_LENGTH = 436.5f;

struct Strip {
    uint32_t word;
    std::vector<MeshVertex> vertices;
    bool shared = false; // the vertices through 8-byte entries
};

struct Rec {
    RecordShape shape;
    std::vector<Strip> strips;
};

// The positions as the model holds them (bit 0 of x set).
inline MeshVertex stored(MeshVertex v) {
    v.p[0] = from_bits(bits(v.p[0]) | 1);
    return v;
}

inline std::vector<uint8_t> build(const std::vector<Rec>& recs, uint32_t state = 0, uint32_t flags = 0) {
    ModelBuilder b(state, flags);
    uint32_t next_shared = 0;
    for (const Rec& r : recs) {
        b.record(r.shape);
        for (const Strip& s : r.strips) {
            const bool triangles = s.word & 0x8;
            b.strip(s.word, uint32_t(triangles ? s.vertices.size() / 3 : s.vertices.size()));
            for (const MeshVertex& v : s.vertices) {
                if (s.shared) {
                    b.add_shared(v);
                    b.shared(next_shared++);
                } else {
                    b.vertex(v);
                }
            }
        }
    }
    return b.bytes();
}

// A unit-ish normal facing the viewer a little turned.
inline MeshVertex mv(float x, float y, float z, float u = 0.25f, float v = 0.75f) {
    float n[3] = {0.2f + 0.01f * x, 0.3f - 0.02f * y, 0.9f};
    const float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return MeshVertex{{x, y, z}, {n[0] / len, n[1] / len, n[2] / len}, u, v};
}

// Where the tests put models: a load spot's place, far from the drawing library's records.
inline uint8_t* model_place(void) {
    return gmem_base() + 0x1000000;
}

inline uint8_t* place_model(const std::vector<uint8_t>& bytes, uint8_t* at = nullptr) {
    if (!at) at = model_place();
    memcpy(at, bytes.data(), bytes.size());
    return at;
}

// ---------------------------------------------------------------- what the capture holds

struct CapturedStrip {
    uint32_t list;
    StripState state;
    std::vector<CaptureVertex> vertices;
    uint32_t sprite_quad = 0; // a sprite's quad (draw_capture_sprite)
};

// Bumped by fresh_capture: what captured() kept before belongs to an earlier capture.
inline int& captured_generation(void) {
    static int generation;
    return generation;
}

// An empty capture and frame list.
inline void fresh_capture(void) {
    paint_capture_reset_for_tests();
    paint_swap_frame_lists();
    ++captured_generation();
}

// The frame list after the frame end's sort. Sorting puts the held strips into the frame list
// again, so a second call with nothing captured since gives the first call's answer.
inline std::vector<CapturedStrip> captured(void) {
    static std::vector<CapturedStrip> last;
    static CaptureCounts last_counts;
    static int last_generation = -1;
    const CaptureCounts now = paint_capture_counts();
    // Field by field: the record's tail padding holds whatever the stack held.
    const auto same = [](const CaptureCounts& a, const CaptureCounts& b) {
        return a.strips == b.strips && a.vertices == b.vertices && a.mark == b.mark &&
               a.frame_records == b.frame_records && a.frame_vertices == b.frame_vertices &&
               a.previous_records == b.previous_records;
    };
    if (last_generation == captured_generation() && same(now, last_counts)) return last;
    paint_sort_frame_lists();
    const CaptureVertex* vertices;
    const FrameStrip* records;
    uint32_t vertex_count, record_count;
    paint_frame_lists(&vertices, &vertex_count, &records, &record_count);
    std::vector<CapturedStrip> out;
    for (uint32_t i = 0; i < record_count; ++i)
        out.push_back(
            {records[i].list_type, records[i].state,
             std::vector<CaptureVertex>(vertices + records[i].first_vertex,
                                        vertices + records[i].first_vertex + records[i].vertex_count),
             records[i].sprite_quad});
    last = out;
    last_counts = paint_capture_counts();
    last_generation = captured_generation();
    return out;
}

inline bool same_vertex(const CaptureVertex& a, const CaptureVertex& b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

// The capture holds exactly these strips, vertex for vertex and bit for bit.
inline ::testing::AssertionResult capture_holds(const std::vector<std::vector<CaptureVertex>>& expect) {
    const std::vector<CapturedStrip> got = captured();
    if (got.size() != expect.size())
        return ::testing::AssertionFailure() << got.size() << " strips, not " << expect.size();
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i].vertices.size() != expect[i].size())
            return ::testing::AssertionFailure() << "strip " << i << " has " << got[i].vertices.size()
                                                 << " vertices, not " << expect[i].size();
        for (size_t j = 0; j < expect[i].size(); ++j) {
            const CaptureVertex &a = got[i].vertices[j], &b = expect[i][j];
            if (!same_vertex(a, b))
                return ::testing::AssertionFailure()
                       << "strip " << i << " vertex " << j << ": (" << a.x << ", " << a.y << ", "
                       << a.inverse_depth << ", " << std::hex << a.base_colour << ", " << a.offset_colour
                       << ") against (" << std::dec << b.x << ", " << b.y << ", " << b.inverse_depth << ", "
                       << std::hex << b.base_colour << ", " << b.offset_colour << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The reference of the vertex where the edge from a to b crosses the near plane: every colour,
// u and v (as floats) and the screen x and y at t = (near - c_a) / (c_b - c_a).
inline ShadedVertex ref_near(const ShadedVertex& a, const ShadedVertex& b, float near_value,
                             float inverse_near) {
    const float t = (near_value - a.c) / (b.c - a.c);
    ShadedVertex n = a;
    for (int i = 0; i < 8; ++i)
        n.colours[i] = a.colours[i] + (b.colours[i] - a.colours[i]) * t;
    n.u = bits(from_bits(a.u) + (from_bits(b.u) - from_bits(a.u)) * t);
    n.v = bits(from_bits(a.v) + (from_bits(b.v) - from_bits(a.v)) * t);
    n.x = a.x + (b.x - a.x) * t;
    n.y = a.y + (b.y - a.y) * t;
    n.c = near_value;
    n.inverse_w = inverse_near;
    return n;
}

// A drawing test over a cleared GameMemory with the matrix stacks laid out.
class GameMemoryTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        fresh_capture();
        memset(gmem_base(), 0, GMEM_COMMITTED);
        ASSERT_EQ(draw_matrix_stacks_init(gmem_matrix_buffer(), 64), 1);
    }
    // The texture slot manager fresh, the polygon batch as the frame's end arms it (writing
    // headers into slot) and the strips' context in place.
    void arm_strips(DrawHeaderSlot* slot) {
        draw_slot_manager_reset_for_tests();
        DrawPolygonBatch batch = {nullptr, slot, nullptr};
        memcpy(gmem_polygon_batch(), &batch, sizeof batch);
        PolygonContext* context = reinterpret_cast<PolygonContext*>(gmem_flat_strip_context());
        memcpy(gmem_strip_context_place(), &context, sizeof context);
    }
};

// ---------------------------------------------------------------- the scene

// GameMemory cleared, the matrix stacks laid out, the viewport (0, 0, 640, 480), a perspective
// camera (stack 3), a view (stack 2) and a model matrix (stack 1), one light direction; with
// the reference of every matrix.
class MeshScene : public RendererTest {
  protected:
    static constexpr float SCENE_NEAR = 0.3f, SCENE_FAR = 12000.0f, SCENE_ASPECT = 1.3333334f;
    static constexpr BinaryAngle SCENE_FIELD = 0x3000;

    void SetUp() override {
        RendererTest::SetUp();
        fresh_capture();
        memset(gmem_base(), 0, GMEM_COMMITTED);
        draw_clipper_reset_for_tests();
        draw_model_tally_reset();
        draw_slot_manager_reset_for_tests();
        ASSERT_EQ(draw_matrix_stacks_init(gmem_matrix_buffer(), 64), 1);
        display()->width = 640;
        display()->height = 480;
        matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
        screen = mat_of(reinterpret_cast<const float*>(gmem_screen_map_matrix()));

        draw_matrix_select_stack(MATRIX_STACK_PROJECTION);
        draw_matrix_identity();
        matchobj_set_perspective(SCENE_FIELD, SCENE_ASPECT, SCENE_NEAR, SCENE_FAR);
        projection = mat_of(draw_matrix_current());
        pass = mat_of(reinterpret_cast<const float*>(gmem_model_pass_matrix(0)));

        draw_matrix_select_stack(MATRIX_STACK_VIEW);
        draw_matrix_identity();
        draw_matrix_rotate_y(0x300);
        draw_matrix_translate(0.5f, -0.25f, -2.0f);
        view = mat_of(draw_matrix_current());
        draw_matrix_select_stack(MATRIX_STACK_OBJECTS);
        set_model(0x200, 0.0f, 0.0f, -10.0f);

        const float direction[3] = {0.3f, 0.8f, 0.52f};
        draw_set_light_direction(direction);
        draw_set_ambient(0.25f);
        draw_set_model_tint(1.0f, 0.9f, 0.8f);
        draw_set_model_scale(1.0f);
        draw_highlight_tables_init();
        draw_set_blend_mode(4, 5);
    }

    static DrawDisplayState* display() { return draw_display_state(); }

    // The object's model matrix: a turn about x, then a place.
    void set_model(int32_t turn, float x, float y, float z) {
        draw_matrix_identity();
        draw_matrix_translate(x, y, z);
        draw_matrix_rotate_x(turn);
        model = mat_of(draw_matrix_current());
    }

    // model x (view x pass 0): what the plain and lit entries draw with.
    Mat drawing_matrix() const { return mat_mul(model, mat_mul(view, pass)); }
    // model x pass 0: the camera entries'.
    Mat camera_matrix() const { return mat_mul(model, pass); }

    float near_value() const { return -SCENE_NEAR; }

    Mat screen, projection, pass, view, model;
};

// ---------------------------------------------------------------- the picture's scene

// A narrow floor just below the eye (y = -0.1, x from -0.1 to 0.1) that runs from z = +5 (behind
// the camera) to z = -50, lit from straight above, in table fog, over a background plane: drawn
// through the mesh drawer it is cut at the near plane, and the cut shows in the picture as the
// floor's lower edge (row 399.6), below which only the background lies. The scene needs
// GameMemory cleared, the stacks laid out and the display 640 x 480.
namespace floor_scene {

constexpr int W = 640, H = 480;
constexpr BinaryAngle FIELD = 0x3000;
constexpr float NEAR_PLANE = 0.3f, ASPECT = 1.3333334f, DENSITY = 16.0f, DROP = 0.1f;
constexpr uint32_t BACKGROUND = 0xFF102030u, FOG = 0x8040C0u;

struct Colour {
    double r, g, b;
};

inline void set_up(void) {
    draw_display_state()->width = W;
    draw_display_state()->height = H;
    matchobj_set_viewport(0.0f, 0.0f, float(W), float(H));
    draw_matrix_select_stack(MATRIX_STACK_PROJECTION);
    draw_matrix_identity();
    matchobj_set_perspective(FIELD, ASPECT, NEAR_PLANE, 12000.0f);
    draw_matrix_select_stack(MATRIX_STACK_VIEW);
    draw_matrix_identity();
    draw_matrix_select_stack(MATRIX_STACK_OBJECTS);
    draw_matrix_identity();
    const float up[3] = {0.0f, 1.0f, 0.0f};
    draw_set_light_direction(up);
    draw_set_ambient(0.25f);
    draw_set_model_tint(1.0f, 1.0f, 1.0f);
    draw_set_model_scale(1.0f);
    draw_set_blend_mode(4, 5);
    draw_set_background_plane(BACKGROUND, BACKGROUND, BACKGROUND);
    draw_set_fog_colour(FOG);
    draw_set_fog_density(draw_fog_density_word(DENSITY));
    float table[128];
    for (int i = 0; i < 128; ++i)
        table[i] = 1.0f - float(i) / 127.0f; // far (small 1/w): all fog; near: none
    draw_write_fog_table(table);
}

inline Rec record(void) {
    Rec r;
    r.shape.pcw = 0x80000000u | 2u << 4 | 1u << 2; // opaque, intensity, offset, untextured, table fog
    r.shape.isp = 6u << 29;                        // depth compare: greater or equal (1/w, nearer wins)
    r.shape.lighting = 0;
    r.shape.face[0] = 1.0f, r.shape.face[1] = 0.8f, r.shape.face[2] = 0.6f, r.shape.face[3] = 0.4f;
    r.shape.centre[1] = -DROP;
    r.shape.centre[2] = -22.5f;
    r.shape.radius = 28.0f;
    auto v = [](float x, float z) { return MeshVertex{{x, -DROP, z}, {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f}; };
    r.strips.push_back({GOURAUD_STRIP, {v(-0.1f, 5), v(0.1f, 5), v(-0.1f, -50), v(0.1f, -50)}});
    return r;
}

inline Colour of_word(uint32_t argb) {
    return Colour{double((argb >> 16) & 0xFF) / 255.0, double((argb >> 8) & 0xFF) / 255.0,
                  double(argb & 0xFF) / 255.0};
}

// The floor's colour in the picture's row y: its light (ambient + n.L = 1.25 of the face
// colour), the distance of the floor seen through that row, and the chip's table fog there.
inline Colour expected(int y) {
    const float intensity = 0.25f + 1.0f;
    const Colour lit = of_word(ref_pack(1.0f, intensity * 0.8f, intensity * 0.6f, intensity * 0.4f));
    const double f_y = 1.0 / tan(double(FIELD >> 1) * 2.0 * 3.14159265358979 / 65536.0) * ASPECT;
    const double w = 240.0 * f_y * DROP / (y + 0.5 - 240.0); // screen y = 240 + 240 f_y DROP / w
    double z = DENSITY / w;
    z = z < 1.0 ? 1.0 : z > 255.9999 ? 255.9999 : z;
    const double e = floor(log2(z));
    const double m = z * 16.0 / exp2(e) - 16.0;
    const int i = int(floor(m) + 16.0 * e);
    const double a = 1.0 - double(i) / 127.0, b = 1.0 - double(i + 1) / 127.0;
    const double fog = a + (b - a) * (m - floor(m));
    const Colour f = of_word(FOG);
    return Colour{lit.r + (f.r - lit.r) * fog, lit.g + (f.g - lit.g) * fog, lit.b + (f.b - lit.b) * fog};
}

struct Probe {
    int x, y;
};
// Points on the floor, from just above its cut edge to far away; and points where only the
// background shows: below the cut (the part of the floor behind the near plane), above the
// horizon and beside the floor.
inline const Probe FLOOR_PROBES[] = {{320, 397}, {200, 390}, {320, 350}, {300, 300}, {330, 270}};
inline const Probe SKY_PROBES[] = {{320, 405}, {320, 460}, {320, 100}, {20, 240}, {600, 300}};

} // namespace floor_scene
