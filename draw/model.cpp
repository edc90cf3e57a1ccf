/*
 * Draws mesh models by walking the chain of 80-byte records that follows a model's 24-byte head.
 * The public entry points check the head, bring the light into model space, push the object
 * matrix, make the combined drawing matrix current, run the body and pop. For each record the walk
 * settles the header words, tests the bounding sphere, picks a shading callback and hands the
 * strips to the clipper, which gets the Drawer as the callback's context. A refused record
 * abandons the whole model: capture and collection go back to their marks and the reason is
 * tallied. Light, tint, ambient and scale live in shared game memory and must be set before the
 * draw.
 */
#include "draw/model.h"
#include "draw/clipper.h"
#include "draw/front_end.h"
#include "draw/lights.h"
#include "draw/matrix.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include <bit>
#include <math.h>
#include <string.h>

namespace {

enum : uint32_t {
    MODEL_FIRST_RECORD = 24,
    RECORD_BYTES = 80,
    VERTEX_BYTES = 32,
    FLAG_NO_LIGHT_VECTORS = 1u << 1,
    FLAG_LIT_LIGHT_VECTORS = 1u << 4,
    PCW_UV16 = 1u << 0,
    PCW_GOURAUD = 1u << 1,
    PCW_OFFSET = 1u << 2,
    PCW_TEXTURED = 1u << 3,
    PCW_VOLUME = 1u << 6,
    // The STRIP_ values are bits of the word in front of each strip, not of the record's header;
    // that word's low two bits are the strip's culling mode.
    STRIP_TRIANGLES = 1u << 3,
    STRIP_ONE = 1u << 4,
    STRIP_GOURAUD = 1u << 6,
    ISP_CULLING_SHIFT = 27,
};

// With a unit normal the dot product with the half vector stays within 436.5 either way, and that
// product, as an integer, is the highlight argument.
const float HALF_VECTOR_LENGTH = 436.5f;

// The head of a mesh record (80 bytes), as the game's data hold it.
struct MeshRecord {
    uint32_t pcw, isp, tsp, tcw;
    float centre[3];
    float radius;
    uint32_t reserved_20;
    // Signed selector: 0 and up is lit, and from 1 it also names the highlight row; -1 is unlit,
    // -2 is refused and -3 means vertex colours. Below -3 the plain drawer refuses even numbers
    // and draws odd ones unlit.
    int8_t lighting;
    uint8_t reserved_25[3];
    float ambient_scale;
    float face[4]; // alpha, red, green, blue
    uint32_t offset_alpha;
    float offset[3];
    // In bytes, counted from the end of this head; it lets a record outside the view be passed
    // without reading its strips.
    uint32_t length; // of the strip list that follows
};
static_assert(sizeof(MeshRecord) == RECORD_BYTES, "MeshRecord");

const char* const REASON_OUTSIDE = "a record outside the game's memory";
const char* const REASON_VOLUME = "a shadow volume's list";
const char* const REASON_COLOURS = "colours where the chip does not take them";
const char* const REASON_MAPPED = "a mapped mesh";
const char* const REASON_EFFECT = "a coloured mesh's effect routine";
const char* const REASON_EVEN = "an even lighting number below -3 (no highlight table)";
const char* const REASON_UNTEXTURED = "a coloured mesh without a texture";
const char* const REASON_NO_INTENSITY = "a lit mesh without intensity shading";
const char* const REASON_COLOURED_KIND = "a coloured record that is neither a strip nor triangles";
const char* const REASON_KIND = "a record that is neither a strip nor triangles";
const char* const REASON_CLIPPER = "a record the clipper cannot take (too long, or under three vertices)";
const char* const REASON_LIT_COLOURED = "a lit vertex of a coloured mesh in the lit drawer";

DrawModelTally g_tally;

// The mesh drawing context: one per model, zeroed at the start.
struct Drawer {
    const uint8_t* low; // the block or image the model lies in
    const uint8_t* high;
    int lit_drawer;
    int with_offset;
    const float* matrix;
    float fade;
    float light[3]; // the model-space light direction over the model scale
    float half[3];  // the model-space half vector
    float base_tint[3];
    float offset_tint[3];
    float ambient;
    int highlight_row; // -1 none
    int coloured;
    int lit;
    uint32_t light_mask;
    // Light table ambient times the record's ambient scale, or 1 in each channel for an unlit
    // record.
    float factor[3];            // the lit drawer's material factor
    // Carries over from record to record: colour types 0 and 2 replace it, types 1 and 3 draw with
    // what an earlier record left.
    float material[4];          // the running material colour (alpha, red, green, blue)
    float material_offset[4];   // and its offset colour
    int lit_vertex_in_coloured; // the lit drawer met a lit vertex of a coloured mesh
    const char* reason;
};

int find_region(const uint8_t* p, uint32_t n, const uint8_t** low, const uint8_t** high) {
    const uint8_t* base = gmem_base();
    const uint8_t* image = gmem_const_image();
    // Taking n off the end, not adding it to p, keeps the test from overflowing. The bounds handed
    // back are those of the whole region, since the model's full length is not known yet.
    if (base && p >= base && p <= base + GMEM_COMMITTED - n) {
        *low = base;
        *high = base + GMEM_COMMITTED;
        return 1;
    }
    if (p >= image && p <= image + GREF_CONST_IMAGE_SIZE - n) {
        *low = image;
        *high = image + GREF_CONST_IMAGE_SIZE;
        return 1;
    }
    return 0;
}

int readable(const Drawer& d, const uint8_t* p, uint32_t n) {
    // The distance is signed, so a p beyond high gives a negative number and fails. With 4 bytes
    // left, a 4-byte read passes and an 80-byte one does not.
    return p >= d.low && d.high - p >= ptrdiff_t(n);
}

uint32_t word_at(const uint8_t* p) {
    uint32_t w;
    memcpy(&w, p, 4);
    return w;
}

// Returns 0 so that a caller can record the reason and leave in one statement.
int refuse(Drawer& d, const char* reason) {
    d.reason = reason;
    return 0;
}

void tally_refusal(const char* reason) {
    g_tally.last_reason = reason;
    for (uint32_t i = 0; i < DRAW_MODEL_TALLY_ROWS; ++i) {
        DrawModelTallyRow& row = g_tally.rows[i];
        // A reason takes the row with the same text, else the first empty one. The last row
        // accepts whatever reaches it, so once the table is full it counts mixed reasons under the
        // text that claimed it first.
        if (!row.reason || strcmp(row.reason, reason) == 0 || i == DRAW_MODEL_TALLY_ROWS - 1) {
            if (!row.reason) row.reason = reason;
            ++row.count;
            return;
        }
    }
}

// out = v x the transposed upper 3 x 3 of m.
void transposed_direction(const float* m, const float v[3], float out[3]) {
    // The result is built aside so that out may be the same array as v. For a pure rotation the
    // transpose is the inverse, which is what carries a direction back into model space.
    float r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = v[0] * m[4 * j] + v[1] * m[4 * j + 1] + v[2] * m[4 * j + 2];
    memcpy(out, r, sizeof r);
}

float dot(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// (x, y, z, 1) of the vertex through the drawing matrix.
void transform(const Drawer& d, const uint8_t* vertex, ShadedVertex* out) {
    float p[3], t[4];
    memcpy(p, vertex, sizeof p);
    const float* m = d.matrix;
    for (int c = 0; c < 4; ++c)
        t[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
    // The pass matrix has its columns in the order w, screen x, screen y, view depth, so w comes
    // first here and not last.
    out->w = t[0];
    out->x = t[1];
    out->y = t[2];
    out->c = t[3];
    out->inverse_w = 1.0f / t[0];
    out->u = word_at(vertex + 24);
    out->v = word_at(vertex + 28);
}

// The plain drawer's lit mesh: intensity and highlight.
void shade_plain(void* shader, const uint8_t* vertex, ShadedVertex* out) {
    const Drawer& d = *static_cast<const Drawer*>(shader);
    transform(d, vertex, out);
    // An unlit mesh gets full intensity and no highlight, which leaves the face colour as it is.
    if (!d.lit) {
        out->colours[0] = 1.0f;
        out->colours[1] = 0.0f;
        return;
    }
    float n[3];
    memcpy(n, vertex + 12, sizeof n);
    const float nl = dot(n, d.light);
    // Ambient 0.3 with a product of 0.5 gives 0.8; a normal turned away from the light gives 0.3.
    // The sum is not limited to 1 here.
    out->colours[0] = nl > 0.0f ? d.ambient + nl : d.ambient;
    out->colours[1] = 0.0f;
    // Row 0 is lit without a highlight, and a vertex facing away from the light gets none whatever
    // its row.
    if (nl > 0.0f && d.highlight_row >= 1)
        out->colours[1] = draw_highlight(d.highlight_row, draw_float_to_int(dot(n, d.half)));
}

// A coloured mesh: its vertex colours, lit by the one direction when the vertex asks.
void shade_coloured(void* shader, const uint8_t* vertex, ShadedVertex* out) {
    Drawer& d = *static_cast<Drawer*>(shader);
    transform(d, vertex, out);
    const int8_t* normal = reinterpret_cast<const int8_t*>(vertex + 12);
    const uint8_t* colour = vertex + 16; // blue, green, red, alpha
    float factor = 1.0f;
    // The normal is packed in signed bytes, 127 standing for 1.0; the fourth byte is a flag that
    // asks for lighting when it is 1 or more.
    if (normal[3] >= 1) {
        const float n[3] = {float(normal[0]) / 127.0f, float(normal[1]) / 127.0f, float(normal[2]) / 127.0f};
        const float nl = dot(n, d.light);
        factor = d.ambient + (nl > 0.0f ? nl : 0.0f);
        // The callback cannot stop the strip itself, so it leaves a mark that the walk checks
        // after the record's strips.
        if (d.lit_drawer) d.lit_vertex_in_coloured = 1;
    }
    // Fade acts on alpha alone: alpha 255 at fade 0.5 gives 0.5. The tint and the light factor act
    // on the colours and leave alpha as it is.
    out->colours[0] = d.fade * float(colour[3]) / 255.0f;
    out->colours[1] = float(colour[2]) / 255.0f * d.base_tint[0] * factor;
    out->colours[2] = float(colour[1]) / 255.0f * d.base_tint[1] * factor;
    out->colours[3] = float(colour[0]) / 255.0f * d.base_tint[2] * factor;
}

// The lit drawer's per-vertex path: the light set's sum on the material colour.
void shade_lit(void* shader, const uint8_t* vertex, ShadedVertex* out) {
    const Drawer& d = *static_cast<const Drawer*>(shader);
    transform(d, vertex, out);
    float sum[3] = {1.0f, 1.0f, 1.0f};
    if (d.lit) {
        float p[3], n[3];
        memcpy(p, vertex, sizeof p);
        memcpy(n, vertex + 12, sizeof n);
        // The sum starts from the ambient factor, and the lights picked by the mask are then
        // worked into it for this position and normal.
        memcpy(sum, d.factor, sizeof sum);
        draw_vertex_light_sum(p, n, d.light_mask, sum);
    }
    out->colours[0] = d.material[0];
    for (int i = 0; i < 3; ++i)
        out->colours[1 + i] = sum[i] * d.material[1 + i];
    if (d.with_offset)
        for (int i = 0; i < 3; ++i)
            out->colours[5 + i] = (sum[i] - 1.0f) * d.material_offset[1 + i];
}

// The lit drawer's flat path: every vertex at intensity 1 of the face colour.
void shade_flat(void* shader, const uint8_t* vertex, ShadedVertex* out) {
    transform(*static_cast<const Drawer*>(shader), vertex, out);
    // The light factor is already multiplied into the face colour that the walk sets for the first
    // strip, so it must not be applied again here.
    out->colours[0] = 1.0f;
    out->colours[1] = 1.0f;
}

// The record's colour: fade x face alpha, face colour x base tint; offset alpha as stored, offset
// colour x offset tint.
void record_colour(const Drawer& d, const MeshRecord& r, float face[4], float offset[4]) {
    face[0] = d.fade * r.face[0];
    offset[0] = std::bit_cast<float>(r.offset_alpha);
    for (int i = 0; i < 3; ++i) {
        face[1 + i] = r.face[1 + i] * d.base_tint[i];
        offset[1 + i] = r.offset[i] * d.offset_tint[i];
    }
}

// What a record of colour type 2 leaves for the later records that use the previous face colour.
void keep_record_colour(Drawer& d, const MeshRecord& r, uint32_t list) {
    float face[4], offset[4];
    record_colour(d, r, face, offset);
    // The lit drawer works out its own face colours from the Drawer's material, while the plain
    // one relies on the face colour held for the list.
    if (d.lit_drawer) {
        memcpy(d.material, face, sizeof face);
        memcpy(d.material_offset, offset, sizeof offset);
    } else {
        draw_set_face_colours(list, face, offset);
    }
}

// 1 when the record's sphere is to be skipped; *clip set when it reaches behind the near plane.
int sphere_skipped(const Drawer& d, const MeshRecord& r, int* clip) {
    // The radius is in model units and needs the model's scale; a mirrored model has a negative
    // scale, hence the absolute value.
    const float scale = fabsf(*reinterpret_cast<const float*>(gmem_model_scale()));
    const float s = scale * r.radius;
    const float* m = d.matrix;
    float t[4];
    for (int c = 0; c < 4; ++c)
        t[c] = r.centre[0] * m[c] + r.centre[1] * m[4 + c] + r.centre[2] * m[8 + c] + m[12 + c];
    const float w = t[0], x = t[1], y = t[2], c = t[3];
    const float near_value = draw_model_vectors()->near_value;
    *clip = 0;
    // Larger depth is nearer the eye or behind it. With the near value at -1 and s = 1, a centre
    // at 0.5 is wholly behind (-0.5 > -1) and is skipped, while one at -1.5 only reaches across
    // (-0.5 > -1 but not -2.5) and is clipped.
    if (c + s > near_value) {
        if (c - s > near_value) return 1;
        *clip = 1;
    }
    const float* viewport = reinterpret_cast<const float*>(gmem_viewport_rect()); // width, height, left, top
    const float* scales = reinterpret_cast<const float*>(gmem_projection_scales());
    // The viewport edges are multiplied by w so that no division is needed. With w = 10, left 0
    // and width 640, the right edge is 6400 plus the scaled radius: dx = 6500 is kept with a
    // scaled radius of 200 and skipped with 50.
    const float dx = x - w * viewport[2], dy = y - w * viewport[3];
    return !(dx > -s * scales[0] && dy > -s * scales[1] && dx <= w * viewport[0] + s * scales[0] &&
             dy <= w * viewport[1] + s * scales[1]);
}

// Draws the model's records in turn: 1 when all were drawn or skipped, else 0 with the reason.
int walk(Drawer& d, const uint8_t* model) {
    int32_t override_words[2];
    memcpy(override_words, gmem_poly_override(), sizeof override_words);
    const uint8_t* p = model + MODEL_FIRST_RECORD;
    uint32_t mode_word;
    memcpy(&mode_word, gmem_poly_header_mode(), 4);
    const uint32_t low_mode = mode_word & 0xFFFF;
    // Swaps the mode's two low bytes and moves them to the top half: 0x1234 becomes 0x34120000.
    const uint32_t fade_blend = ((low_mode & 0xFF) << 8 | low_mode >> 8) << 16;
    for (int first = 1;; first = 0) {
        // Just the first word is checked before the end test, because the closing zero may lie
        // less than a whole record from the end of the region.
        if (!readable(d, p, 4)) return refuse(d, REASON_OUTSIDE);
        if (word_at(p) == 0) return 1;
        if (!readable(d, p, RECORD_BYTES)) return refuse(d, REASON_OUTSIDE);
        MeshRecord r;
        memcpy(&r, p, sizeof r);

        // 1. Header words.
        uint32_t pcw = r.pcw, tsp = r.tsp, tcw = r.tcw;
        // The lit drawer takes the first record's words as stored and applies the override from
        // the second on; the plain drawer applies it to each record.
        if (!d.lit_drawer || !first) {
            pcw |= uint32_t(override_words[0]);
            tsp |= uint32_t(override_words[1]);
        }
        // Comes before the sphere test, so textured records that are then skipped still count in
        // the splash record and in its largest z.
        if (!d.lit_drawer && draw_mesh_modes.shadow_receiver && (pcw & PCW_TEXTURED)) {
            tcw = draw_mesh_modes.shadow_receiver;
            DrawSplashRecord& splash = draw_splash_record;
            if (splash.records == 0 || r.centre[2] > splash.largest_z) splash.largest_z = r.centre[2];
            ++splash.records;
        }
        // 2. Fade: the translucent list, blended by the polygon-header mode.
        if (d.fade < 1.0f) {
            // Sets bit 25 and clears bit 26 but keeps bit 24: lists 0 and 4 become 2, and list 1
            // becomes 3, so a modifier volume stays one and is still refused below.
            pcw = (pcw & ~(1u << 26)) | 1u << 25;
            // The OR must come first: the bits it forces to one are then flipped wherever the
            // swapped mode has a one, so mode 0 leaves them all set.
            tsp = (tsp | 0xFC1000C0u) ^ fade_blend;
        }
        // Read after the fade step, so that a faded record goes to the list it was moved to.
        const uint32_t list = (pcw >> 24) & 7;
        const uint32_t colour_type = (pcw >> 4) & 3;
        // 3. Modifier volumes.
        if (list == LIST_OPAQUE_MODIFIER || list == LIST_TRANSLUCENT_MODIFIER)
            return refuse(d, REASON_VOLUME);
        // 4. The sphere.
        int clip;
        if (sphere_skipped(d, r, &clip)) {
            const uint8_t* next = p + RECORD_BYTES;
            // The 4 extra bytes are the word after the strips, which is read here and again at the
            // top of the loop.
            if (d.high - next < ptrdiff_t(r.length) + 4) return refuse(d, REASON_OUTSIDE);
            next += r.length;
            // The skipped record's face colour may still be wanted by a later record; with a zero
            // word next there is none.
            if (colour_type == 2 && word_at(next) != 0) keep_record_colour(d, r, list);
            p = next;
            continue;
        }
        const int textured = (pcw & PCW_TEXTURED) != 0, offset = (pcw & PCW_OFFSET) != 0;
        const int volume = (pcw & PCW_VOLUME) != 0;
        // True when the record has neither texture, offset colour nor volume bit, the case in
        // which face colours are refused.
        auto colours_refused = [&] { return !textured && !offset && !volume; };
        DrawShadeVertex shade;
        int colour_count;
        int per_vertex = 0;
        // The Drawer is shared by all the model's records, so the per-record fields are set back
        // before the lighting number is looked at.
        d.coloured = 0;
        d.lit = 0;
        d.highlight_row = -1;
        d.ambient = r.ambient_scale * draw_model_light()->ambient;
        if (r.lighting == -2) return refuse(d, REASON_MAPPED);
        if (r.lighting == -3) {
            if (draw_model_light()->effect_routine) return refuse(d, REASON_EFFECT);
            if (!textured) return refuse(d, REASON_UNTEXTURED);
            d.coloured = 1;
        }
        if (!d.lit_drawer) {
            // 5, 6. The plain drawer's checks and lighting.
            if (colour_type == 2 && colours_refused()) return refuse(d, REASON_COLOURS);
            if (d.coloured) {
                shade = shade_coloured;
                colour_count = 4;
            } else {
                if (r.lighting < -3 && r.lighting % 2 == 0) return refuse(d, REASON_EVEN);
                if (colour_type < 2) return refuse(d, REASON_NO_INTENSITY);
                d.lit = r.lighting >= 0;
                d.highlight_row = r.lighting >= 0 ? r.lighting : -1;
                shade = shade_plain;
                colour_count = 2;
            }
        } else {
            // 7. The lit drawer's lighting and its path.
            d.factor[0] = d.factor[1] = d.factor[2] = 1.0f;
            d.light_mask = 0;
            if (!d.coloured && r.lighting >= 0) {
                d.lit = 1;
                const float* ambient = draw_light_table()->ambient;
                for (int i = 0; i < 3; ++i)
                    d.factor[i] = ambient[i] * r.ambient_scale;
                d.light_mask = draw_record_light_mask(p, d.with_offset);
            }
            // Clipped, coloured or light-reached records need a colour at each vertex. Otherwise
            // the light is the same over the whole record and one face colour will do.
            per_vertex = clip || (d.lit && d.light_mask != 0) || d.coloured;
            if (d.coloured) {
                shade = shade_coloured;
                colour_count = 4;
            } else if (per_vertex) {
                shade = shade_lit;
                colour_count = d.with_offset ? 8 : 4;
            } else {
                if (colours_refused()) return refuse(d, REASON_COLOURS);
                shade = shade_flat;
                colour_count = 2;
            }
        }
        // 8. The record's colour.
        float face[4], face_offset[4];
        record_colour(d, r, face, face_offset);
        if (d.lit_drawer && (colour_type == 0 || colour_type == 2)) {
            memcpy(d.material, face, sizeof face);
            memcpy(d.material_offset, face_offset, sizeof face_offset);
        }

        // 9. The strips.
        DrawStripContext ctx;
        memset(&ctx, 0, sizeof ctx);
        ctx.shade = shade;
        ctx.shader = &d;
        ctx.matrix = d.matrix;
        ctx.near_value = draw_model_vectors()->near_value;
        ctx.inverse_near = draw_model_vectors()->inverse_near;
        ctx.colour_count = colour_count;
        ctx.low = d.low;
        ctx.high = d.high;
        const uint8_t* q = p + RECORD_BYTES;
        d.lit_vertex_in_coloured = 0;
        for (int strip = 0;; ++strip) {
            if (!readable(d, q, 4)) return refuse(d, REASON_OUTSIDE);
            const uint32_t strip_word = word_at(q);
            // The list ends at a zero, which also ends the model, or at a word with the top bit
            // set, which is the next record's header. The word is not consumed; the outer loop
            // reads it again.
            if (int32_t(strip_word) <= 0) break;
            // Each strip chooses its own shading: bit 6 of its word replaces bit 1 of the header.
            uint32_t strip_pcw = (pcw & ~PCW_GOURAUD) | ((strip_word >> 6) & 1) << 1;
            uint32_t strip_type = colour_type;
            if (!d.lit_drawer) {
                if (d.coloured)
                    strip_type = 1;
                else if (colour_type == 2 && strip > 0)
                    strip_type = 3;
            } else {
                strip_type = per_vertex ? 1 : strip == 0 ? 2 : 3;
            }
            strip_pcw = (strip_pcw & ~0x30u) | strip_type << 4;
            uint32_t isp = (r.isp & ~(3u << ISP_CULLING_SHIFT)) | (strip_word & 3) << ISP_CULLING_SHIFT;
            // A negative override word reverses the winding by flipping the low culling bit, so
            // modes 2 and 3 change places, as do 0 and 1.
            if (override_words[0] < 0) isp ^= 1u << ISP_CULLING_SHIFT;
            const uint32_t words[4] = {strip_pcw, isp, tsp, tcw};
            draw_decode_header(&ctx.state, int32_t(list), words);
            if (strip == 0) {
                if (!d.lit_drawer && colour_type == 2) {
                    draw_set_face_colours(list, face, face_offset);
                } else if (d.lit_drawer && !per_vertex) {
                    // The factor is applied to the colours and not to alpha: red 0.8 with a factor
                    // of 0.5 gives 0.4.
                    float lit_face[4] = {d.material[0], d.material[1] * d.factor[0],
                                         d.material[2] * d.factor[1], d.material[3] * d.factor[2]};
                    if (d.with_offset && d.lit) {
                        float lit_offset[4] = {d.material_offset[0],
                                               (d.factor[0] - 1.0f) * d.material_offset[1],
                                               (d.factor[1] - 1.0f) * d.material_offset[2],
                                               (d.factor[2] - 1.0f) * d.material_offset[3]};
                        draw_set_face_colours(list, lit_face, lit_offset);
                    } else {
                        draw_set_face_colours(list, lit_face, nullptr);
                    }
                }
            }
            // Overwritten strip by strip, so the state of the last one drawn is what stays.
            if (!d.lit_drawer && draw_mesh_modes.shadow_receiver) draw_splash_record.state = ctx.state;
            ctx.flat = !(strip_word & STRIP_GOURAUD);
            const uint8_t* after;
            if (clip) {
                // The clipper has one routine for a single strip and one for triangles. The plain
                // drawer takes whatever is not a single strip as triangles, unless the mesh is
                // coloured; the other cases need the triangle bit.
                if (strip_word & STRIP_ONE)
                    after = draw_strip_clipped(&ctx, q + 4);
                else if ((d.lit_drawer || d.coloured) && !(strip_word & STRIP_TRIANGLES))
                    return refuse(d, d.lit_drawer ? REASON_KIND : REASON_COLOURED_KIND);
                else
                    after = draw_triangles_clipped(&ctx, q + 4);
            } else {
                after = draw_strip_unclipped(&ctx, strip_word, q + 4);
            }
            // A null return means the strip was not taken; the context tells a read outside the
            // region from a strip the clipper cannot handle.
            if (!after) return refuse(d, ctx.out_of_bounds ? REASON_OUTSIDE : REASON_CLIPPER);
            q = after;
        }
        if (d.lit_vertex_in_coloured) return refuse(d, REASON_LIT_COLOURED);
        // The strips are followed to their end here, so the record's length field plays no part
        // when it is drawn.
        p = q;
    }
}

int draw_body(const uint8_t* model, float fade, int lit_drawer, int with_offset) {
    Drawer d;
    memset(&d, 0, sizeof d);
    if (!find_region(model, MODEL_FIRST_RECORD, &d.low, &d.high)) {
        tally_refusal(REASON_OUTSIDE);
        return 0;
    }
    d.lit_drawer = lit_drawer;
    d.with_offset = with_offset;
    d.matrix = draw_matrix_current();
    d.fade = fade;
    const DrawModelLight* light = draw_model_light();
    const DrawModelVectors* vectors = draw_model_vectors();
    const float scale = *reinterpret_cast<const float*>(gmem_model_scale());
    for (int i = 0; i < 3; ++i) {
        // The light was turned through a matrix that contains the model's scale: at scale 2 it
        // comes out twice as long, and the division restores it. The half vector was given a fixed
        // length and needs none.
        d.light[i] = vectors->light[i] / scale;
        d.half[i] = vectors->half_vector[i];
        d.base_tint[i] = light->base_tint[i];
        d.offset_tint[i] = light->offset_tint[i];
    }
    // Both marks must be set before the first strip goes out, since a record late in the model can
    // still be refused.
    draw_capture_mark();
    draw_collect_mark();
    if (walk(d, model)) {
        draw_capture_commit();
        ++g_tally.models_drawn;
        const float one = 1.0f;
        // The scale holds for one drawn model and then returns to 1; a refused model leaves it as
        // set.
        memcpy(gmem_model_scale(), &one, 4);
        return 1;
    }
    draw_capture_rewind();
    draw_collect_rewind();
    tally_refusal(d.reason);
    return 0;
}

// The model's state and flags words, or 0 (the refusal counted) when the model's head does not
// lie in the block or the image.
int model_head(const uint8_t* model, uint32_t* state, uint32_t* flags) {
    const uint8_t *low, *high;
    if (!model || !find_region(model, MODEL_FIRST_RECORD, &low, &high)) {
        tally_refusal(REASON_OUTSIDE);
        return 0;
    }
    *state = word_at(model);
    *flags = word_at(model + 4);
    return 1;
}

// Pushes the object's model matrix and makes the current matrix model x view x pass 0. The view
// is null when stack 2 is not laid out; nothing is pushed then.
int push_with_view(void) {
    const float* view = draw_matrix_stack_top(MATRIX_STACK_VIEW);
    if (!view) return 0;
    float kept[MATRIX_FLOATS];
    // When stack 2 is the selected one, view points at the current matrix itself, which the load
    // below overwrites.
    memcpy(kept, view, sizeof kept);
    draw_matrix_push(nullptr);
    // Each multiply puts its matrix on the left, so the factors go in from last to first: pass 0,
    // then the view, then the model matrix just pushed.
    draw_matrix_load(reinterpret_cast<const float*>(gmem_model_pass_matrix(0)));
    draw_matrix_multiply(kept);
    draw_matrix_multiply_below_top();
    return 1;
}

} // namespace

DrawModelLight* draw_model_light(void) {
    return reinterpret_cast<DrawModelLight*>(gmem_model_state());
}

DrawModelVectors* draw_model_vectors(void) {
    return reinterpret_cast<DrawModelVectors*>(gmem_model_vectors());
}

// Sets up neither matrix nor light vectors: the current matrix must already include pass 0, and
// the vectors must already be in model space.
int draw_model_body(const uint8_t* model, float fade) {
    return draw_body(model, fade, 0, 0);
}

int draw_model_body_lit(const uint8_t* model, float fade, int with_offset) {
    return draw_body(model, fade, 1, with_offset);
}

int draw_model(const uint8_t* model) {
    return draw_model_faded(model, 1.0f);
}

int draw_model_faded(const uint8_t* model, float fade) {
    uint32_t state, flags;
    if (!model_head(model, &state, &flags)) return 0;
    // Must run before the push, while the current matrix is still the object's own. With the flag
    // set, the vectors of an earlier call stay in use.
    if (!(flags & FLAG_NO_LIGHT_VECTORS)) draw_model_light_vectors();
    if (!push_with_view()) return 0;
    if (state <= 1) draw_model_body(model, fade);
    // The result is the pop's and says nothing of the drawing: a state above 1 draws nothing, and
    // a refused body shows only in the tally.
    return draw_matrix_pop(1);
}

int draw_model_camera(const uint8_t* model) {
    return draw_model_camera_faded(model, 1.0f);
}

int draw_model_camera_faded(const uint8_t* model, float fade) {
    uint32_t state, flags;
    if (!model_head(model, &state, &flags)) return 0;
    if (!(flags & FLAG_NO_LIGHT_VECTORS)) draw_model_light_vectors_camera();
    draw_matrix_push(nullptr);
    // Here the current matrix already leads to camera space, so pass 0 goes on the right and the
    // view stack is not needed.
    draw_matrix_multiply_after(reinterpret_cast<const float*>(gmem_model_pass_matrix(0)));
    if (state <= 1) draw_model_body(model, fade);
    return draw_matrix_pop(1);
}

int draw_model_lit(const uint8_t* model) {
    return draw_model_lit_faded(model, 1.0f);
}

int draw_model_lit_faded(const uint8_t* model, float fade) {
    uint32_t state, flags;
    if (!model_head(model, &state, &flags)) return 0;
    // The opposite sense to the plain drawer's flag: here a set bit asks for the vectors.
    if (flags & FLAG_LIT_LIGHT_VECTORS) draw_model_light_vectors();
    draw_lights_to_model_space();
    if (!push_with_view()) return 0;
    int32_t lighting;
    memcpy(&lighting, gmem_model_lighting(), 4);
    // The state is tested as signed, so any value without the top bit draws, not just 0 and 1. A
    // nonzero lighting word turns the offset colours on.
    if (int32_t(state) >= 0) draw_model_body_lit(model, fade, lighting != 0);
    return draw_matrix_pop(1);
}

void draw_model_light_vectors(void) {
    DrawModelLight* light = draw_model_light();
    DrawModelVectors* vectors = draw_model_vectors();
    // Selecting a stack first saves the current matrix in its own top slot, so the object matrix
    // comes back unchanged when stack 1 is selected again. Stack 1 is left selected.
    draw_matrix_select_stack(MATRIX_STACK_VIEW);
    float eye[3];
    transposed_direction(draw_matrix_current(), light->eye, eye);
    draw_matrix_select_stack(MATRIX_STACK_OBJECTS);
    const float* m = draw_matrix_current();
    transposed_direction(m, light->direction, vectors->light);
    // Halfway between eye and light before the length is set: an eye of (0, 0, 1) and a light of
    // (0, 1, 0) give (0, 1, 1), about 308.7 in each of the two components at length 436.5.
    const float sum[3] = {eye[0] + light->direction[0], eye[1] + light->direction[1],
                          eye[2] + light->direction[2]};
    float turned[3];
    transposed_direction(m, sum, turned);
    gmath_set_length(vectors->half_vector, turned, HALF_VECTOR_LENGTH);
}

void draw_model_light_vectors_camera(void) {
    DrawModelLight* light = draw_model_light();
    DrawModelVectors* vectors = draw_model_vectors();
    const float* m = draw_matrix_current();
    transposed_direction(m, light->direction, vectors->light);
    float turned[3];
    // In camera space the eye direction is fixed, so the half vector stored with the light
    // direction serves without a detour through the view stack.
    transposed_direction(m, light->half_vector, turned);
    gmath_set_length(vectors->half_vector, turned, HALF_VECTOR_LENGTH);
}

void draw_set_ambient(float a) {
    draw_model_light()->ambient = a;
    // Kept in both places, which must agree; the plain drawer reads the one in the light state.
    draw_model_vectors()->ambient = a;
}

void draw_set_light_direction(const float v[3]) {
    DrawModelLight* light = draw_model_light();
    memcpy(light->direction, v, sizeof light->direction);
    light->half_vector[0] = v[0];
    light->half_vector[1] = v[1];
    // The half vector is v plus the eye direction (0, 0, 1) set below, so the two must change
    // together. Its length is left for the light vector routines to set.
    light->half_vector[2] = v[2] + 1.0f;
    light->eye[0] = 0.0f;
    light->eye[1] = 0.0f;
    light->eye[2] = 1.0f;
}

void draw_set_model_scale(float s) {
    // Must match the scale in the object matrix and must not be 0, since the light direction is
    // divided by it; it is due again before each scaled model.
    memcpy(gmem_model_scale(), &s, 4);
}

void draw_set_model_tint(float r, float g, float b) {
    DrawModelLight* light = draw_model_light();
    const float tint[3] = {r, g, b};
    memcpy(light->base_tint, tint, sizeof tint);
    memcpy(light->offset_tint, tint, sizeof tint);
}

const DrawModelTally* draw_model_tally(void) {
    // Points at the live counters, which later draws and a reset change under the caller.
    return &g_tally;
}

void draw_model_tally_reset(void) {
    g_tally = DrawModelTally{};
}
