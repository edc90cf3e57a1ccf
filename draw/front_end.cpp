/*
 * Compiles a polygon context into four header words, writes them with their colours into the
 * batch's slot, decodes such words into a RenderState, and gathers vertices under that state for
 * the capture. The pending strip in g_batch goes to paint when the state changes, when a strip
 * ends, and before a sprite or a commit, so captured pieces keep the order in which they were
 * drawn. The face colours are separate shared state, saved by a mark and restored by a rewind. The
 * remaining functions read registers straight from GameMemory.
 */
#include "draw/front_end.h"
#include "runtime/gmem.h"
#include <emmintrin.h>
#include <math.h>
#include <string.h>

namespace {

// The chip's blend factors for the context's blend modes 2..11.
const uint32_t BLEND_FACTORS[12] = {0, 0, 6, 2, 7, 3, 5, 3, 4, 2, 1, 0};

enum : uint32_t {
    FACE_SETS = LIST_TYPES,
};

// Indexed by list type, then alpha, red, green, blue. Plain arrays, so mark and rewind copy the
// whole set by assignment.
struct FaceColours {
    float face[FACE_SETS][4];
    float offset[FACE_SETS][4];
};

// The strip being gathered. The state means something only while count is above zero; the first
// vertex of the next strip overwrites it.
struct Batcher {
    RenderState state;
    CaptureVertex vertices[BATCH_MAX_VERTICES];
    uint32_t count;
};

Batcher g_batch;
FaceColours g_faces;
// Holds a single mark: a second mark replaces the first, so marks do not nest.
FaceColours g_faces_saved;

// The word with its width bits from low replaced by value's low bits (width below 32).
uint32_t set_bits(uint32_t word, uint32_t value, int low, int width) {
    // A value too large for its field is cut by the mask and cannot spill into neighbouring bits.
    // With value 5, low 29 and width 3 the mask is 0xE0000000 and the field becomes 0xA0000000.
    const uint32_t mask = ((1u << width) - 1u) << low;
    return (word & ~mask) | ((value << low) & mask);
}

uint32_t bits(uint32_t word, int low, int width) {
    return (word >> low) & ((1u << width) - 1u);
}

// Hands the pending vertices to paint under the state they were gathered with, so callers must
// flush before they replace that state. With nothing pending paint is not called.
void flush(void) {
    if (g_batch.count)
        paint_capture_strip(uint32_t(g_batch.state.list_type), &g_batch.state.strip, g_batch.vertices,
                            g_batch.count, 0);
    g_batch.count = 0;
}

// One ARGB byte of a sprite header's packed colour: the channel times 255 through the
// saturating conversion.
uint32_t header_channel(float c) {
    // The mask keeps the low byte and does not clamp, unlike draw_pack_colour: 1.5 gives 382,
    // which is 0x17E, and leaves 0x7E.
    return uint32_t(draw_float_to_int(c * 255.0f)) & 0xFF;
}

uint32_t header_colour(const float argb[4]) {
    return header_channel(argb[0]) << 24 | header_channel(argb[1]) << 16 | header_channel(argb[2]) << 8 |
           header_channel(argb[3]);
}

} // namespace

int32_t draw_float_to_int(float f) {
    // NaN is tested by name because it fails every ordered comparison and would otherwise reach
    // the cast, which is undefined for it.
    if (isnan(f) || f <= -2147483648.0f) return INT32_MIN;
    // A float cannot hold 2147483647 exactly, so the bound is compared in double. The largest
    // float below it, 2147483520, still converts normally.
    if (double(f) >= 2147483647.0) return INT32_MAX;
    return int32_t(f);
}

uint32_t draw_pack_colour(float a, float r, float g, float b) {
    auto channel = [](float c) -> uint32_t {
        // Saturating before the clamp keeps huge inputs defined, and NaN ends as 0. A channel of
        // 0.5 gives 127.5 and packs as 127.
        int32_t v = draw_float_to_int(c * 255.0f);
        return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Starts from the words already in the context and replaces only the applied fields, so a field
// whose flag is clear keeps its bits from the previous compile. The work is done on local copies
// and stored at the end.
void draw_compile_polygon_context(PolygonContext* c) {
    const uint32_t apply = c->apply;
    if ((apply & CONTEXT_STRIP_KIND) && c->strip_kind == 3) return;
    // The unsigned compare refuses negative modes too. Both tests keep the index into
    // BLEND_FACTORS within its twelve entries.
    if ((apply & CONTEXT_SOURCE_BLEND) && uint32_t(c->source_blend) > 11) return;
    if ((apply & CONTEXT_DESTINATION_BLEND) && uint32_t(c->destination_blend) > 11) return;
    uint32_t pcw = c->words[0], isp = c->words[1], tsp = c->words[2], tcw = c->words[3];

    if (apply & CONTEXT_CULL_MODE) isp = set_bits(isp, uint32_t(c->cull_mode), 27, 2);
    // This looks at strip_kind whether or not its apply flag is set. A modifier volume takes bits
    // 31-29 from its instruction, so the depth compare, which shares those bits, must not be
    // applied here.
    if (c->strip_kind == 1) {
        isp = (isp & 0x1FFFFFFFu) | (c->modifier_instruction & 0xE0000000u);
    } else {
        if (apply & CONTEXT_DEPTH_COMPARE) isp = set_bits(isp, uint32_t(c->depth_compare), 29, 3);
        if (apply & CONTEXT_Z_WRITE_DISABLE) isp = set_bits(isp, uint32_t(c->z_write_disable), 26, 1);
        if (apply & CONTEXT_D_CALC) isp = set_bits(isp, uint32_t(c->d_calc), 20, 1);
    }

    // Blend modes 0 and 1 set both factors: 1 source alpha over inverse source alpha, 0 the
    // other way round.
    auto blend = [&](int32_t mode, int low) {
        if (mode == 0 || mode == 1) {
            tsp = set_bits(tsp, mode == 1 ? 4 : 5, 29, 3);
            tsp = set_bits(tsp, mode == 1 ? 5 : 4, 26, 3);
        } else {
            tsp = set_bits(tsp, BLEND_FACTORS[mode], low, 3);
        }
    };
    // The source goes first, so the destination has the last word. Source 1 with destination 3
    // first sets factors 4 and 5, then the destination's 5 is replaced by BLEND_FACTORS[3], which
    // is 2. A destination of 0 or 1 overrides both.
    if (apply & CONTEXT_SOURCE_BLEND) blend(c->source_blend, 29);
    if (apply & CONTEXT_DESTINATION_BLEND) blend(c->destination_blend, 26);

    if (apply & CONTEXT_SOURCE_SELECT) tsp = set_bits(tsp, uint32_t(c->source_select), 25, 1);
    if (apply & CONTEXT_DESTINATION_SELECT) tsp = set_bits(tsp, uint32_t(c->destination_select), 24, 1);
    if (apply & CONTEXT_FOG_MODE) tsp = set_bits(tsp, uint32_t(c->fog_mode), 22, 2);
    if (apply & CONTEXT_COLOUR_CLAMP) tsp = set_bits(tsp, uint32_t(c->colour_clamp), 21, 1);
    if (apply & CONTEXT_USE_ALPHA) tsp = set_bits(tsp, uint32_t(c->use_alpha), 20, 1);
    if (apply & CONTEXT_IGNORE_TEXTURE_ALPHA) tsp = set_bits(tsp, uint32_t(c->ignore_texture_alpha), 19, 1);
    // In the flip and clamp fields the value's high bit is for U and the low bit for V, as
    // draw_decode_header takes them apart.
    if (apply & CONTEXT_FLIP_UV) tsp = set_bits(tsp, uint32_t(c->flip_uv), 17, 2);
    if (apply & CONTEXT_CLAMP_UV) tsp = set_bits(tsp, uint32_t(c->clamp_uv), 15, 2);
    if (apply & CONTEXT_FILTER) tsp = set_bits(tsp, uint32_t(c->filter), 13, 2);
    if (apply & CONTEXT_SUPER_SAMPLE) tsp = set_bits(tsp, uint32_t(c->super_sample), 12, 1);
    if (apply & CONTEXT_MIPMAP_D_ADJUST)
        tsp = set_bits(tsp, c->mipmap_d_adjust ? uint32_t(c->mipmap_d_adjust) : 4u, 8, 4);
    if (apply & CONTEXT_SHADING_INSTRUCTION) tsp = set_bits(tsp, uint32_t(c->shading_instruction), 6, 2);

    // Without a texture the texture control word and the size bits stay as they were.
    if ((apply & CONTEXT_SHADING) && (c->shading & 2) && c->texture) {
        const TextureRecord* t = c->texture;
        // The address is the handle number times 8, so shifting it down by 3 gives the number
        // back: address 40 stores handle 5 in the low 21 bits. Format and flags fill the 11 bits
        // above.
        tcw = ((t->format_bits | t->size_flags) & 0xFFE00000u) | ((t->address >> 3) & 0x1FFFFFu);
        if (t->size_flags == 0x8000) tcw = set_bits(tcw, uint32_t(c->palette_bank), 21, 6);
        tsp = set_bits(tsp, t->size_flags, 0, 6);
    }

    if (apply & CONTEXT_STRIP_KIND) pcw = set_bits(pcw, c->strip_kind == 2 ? 5 : 4, 29, 3);
    if (apply & CONTEXT_LIST) pcw = set_bits(pcw, uint32_t(c->list), 24, 3);
    pcw |= 1u << 23 | 1u << 19 | 1u << 18;
    if (apply & CONTEXT_USER_CLIP) pcw = set_bits(pcw, uint32_t(c->user_clip), 16, 2);
    // Read after the list field is merged, so a context that does not apply its list is judged by
    // the list kept in the word. Lists 1 and 3 are the odd ones, for modifier volumes.
    const int odd_list = bits(pcw, 24, 3) & 1;
    // Bits 7 and 6 are rebuilt at each compile, since a leftover would change the header type
    // chosen below or the shadow handling in draw_write_polygon_header.
    pcw &= ~0xC0u;
    if ((c->modifier_instruction & 0x60000000u) && odd_list) pcw |= 0x40;
    if ((apply & CONTEXT_VOLUME) && (c->volume & 1)) pcw |= 0xC0;
    if (apply & CONTEXT_COLOUR_TYPE) pcw = set_bits(pcw, uint32_t(c->colour_type), 4, 2);
    if (apply & CONTEXT_SHADING) {
        pcw = set_bits(pcw, uint32_t(c->shading) & 1, 1, 1);
        pcw = set_bits(pcw, (uint32_t(c->shading) >> 1) & 1, 3, 1);
    }
    if (apply & CONTEXT_OFFSET) pcw = set_bits(pcw, uint32_t(c->offset), 2, 1);
    if (apply & CONTEXT_UV16) pcw = set_bits(pcw, uint32_t(c->uv16), 0, 1);

    // The header type, from offset, colour type, two volumes, an odd list and a sprite.
    const int offset = bits(pcw, 2, 1), colour_type = int(bits(pcw, 4, 2)), two_volumes = bits(pcw, 6, 1);
    const int sprite = bits(pcw, 29, 3) == 5;
    int32_t type;
    if (sprite)
        type = odd_list ? HEADER_TYPE_INVALID : HEADER_TYPE_SPRITE;
    else if (odd_list)
        type = HEADER_TYPE_MODIFIER;
    else if (!two_volumes)
        type =
            colour_type == 2 ? (offset ? HEADER_TYPE_FLOAT_OFFSET : HEADER_TYPE_FLOAT) : HEADER_TYPE_PACKED;
    else if (colour_type == 2)
        type = HEADER_TYPE_TWO_VOLUMES_FLOAT;
    else if (colour_type == 1)
        type = HEADER_TYPE_INVALID;
    else
        type = HEADER_TYPE_TWO_VOLUMES;
    // One type bit replaces the old one: type 2 sets 0x400. The invalid type, -1, shifts to bit 7,
    // which draw_header_type does not look at.
    pcw &= ~0x7F00u;
    pcw |= 1u << (8 + type);

    c->words[0] = pcw;
    c->words[1] = isp;
    c->words[2] = tsp;
    c->words[3] = tcw;
}

// Tests upwards from bit 8, so the lowest set bit decides if several are set.
int32_t draw_header_type(uint32_t parameter_control) {
    for (int32_t type = 0; type <= HEADER_TYPE_MODIFIER; ++type)
        if (parameter_control & (1u << (8 + type))) return type;
    return HEADER_TYPE_INVALID;
}

void draw_write_polygon_header(DrawPolygonBatch* batch, const PolygonContext* context) {
    if (!batch || !batch->header) return;
    DrawHeaderSlot* slot = batch->header;
    memcpy(slot->words, context->words, sizeof slot->words);
    // With bit 7 set, bit 6 follows the cheap shadow setting at the time of writing: 0 sets it, 1
    // clears it. Only the slot's copy changes, so the same context can be written again after the
    // setting has changed.
    if (slot->words[0] & 0x80) {
        uint32_t cheap_shadows;
        memcpy(&cheap_shadows, gmem_cheap_shadows(), 4);
        slot->words[0] = set_bits(slot->words[0], (1u - cheap_shadows) & 1, 6, 1);
    }
    slot->size = 32;
    slot->list_type = bits(slot->words[0], 24, 3);
    const int odd_list = slot->list_type & 1;
    // An odd list counts as a modifier volume whatever its type bits say, so no colours are copied
    // for it.
    switch (odd_list ? HEADER_TYPE_MODIFIER : draw_header_type(slot->words[0])) {
    case HEADER_TYPE_FLOAT:
        memcpy(slot->colours, context->base_colour, 16);
        break;
    case HEADER_TYPE_FLOAT_OFFSET:
        // The colours begin at header byte 16, so colours + 16 is byte 32. The 16 bytes skipped
        // keep what an earlier header left there.
        memcpy(slot->colours + 16, context->base_colour, 16);
        memcpy(slot->colours + 32, context->offset_colour, 16);
        slot->size = 64;
        break;
    case HEADER_TYPE_TWO_VOLUMES_FLOAT:
        memcpy(slot->colours + 16, context->base_colour, 16);
        slot->size = 64;
        break;
    case HEADER_TYPE_SPRITE: {
        uint32_t packed[2] = {header_colour(context->base_colour), header_colour(context->offset_colour)};
        memcpy(slot->colours, packed, sizeof packed);
        break;
    }
    default: // packed colours, two volumes, modifier volumes: no colours
        break;
    }
}

void draw_decode_header(RenderState* state, int32_t list_type, const uint32_t words[4]) {
    // Clears the padding as well, because same_state compares raw bytes: stray padding would split
    // one strip into several.
    memset(state, 0, sizeof *state);
    const uint32_t pcw = words[0], isp = words[1], tsp = words[2];
    StripState& s = state->strip;
    s.textured = uint8_t(bits(pcw, 3, 1));
    s.offset = uint8_t(bits(pcw, 2, 1));
    s.gouraud = uint8_t(bits(pcw, 1, 1));
    s.depth_compare = uint8_t(bits(isp, 29, 3));
    s.cull_mode = uint8_t(bits(isp, 27, 2));
    s.z_write_disable = uint8_t(bits(isp, 26, 1));
    s.source_blend = uint8_t(bits(tsp, 29, 3));
    s.destination_blend = uint8_t(bits(tsp, 26, 3));
    s.fog_mode = uint8_t(bits(tsp, 22, 2));
    s.use_alpha = uint8_t(bits(tsp, 20, 1));
    s.ignore_texture_alpha = uint8_t(bits(tsp, 19, 1));
    s.flip_u = uint8_t(bits(tsp, 18, 1));
    s.flip_v = uint8_t(bits(tsp, 17, 1));
    s.clamp_u = uint8_t(bits(tsp, 16, 1));
    s.clamp_v = uint8_t(bits(tsp, 15, 1));
    s.filter = uint8_t(bits(tsp, 13, 2));
    s.shading_instruction = uint8_t(bits(tsp, 6, 2));
    s.texture_word = words[3];
    s.size_bits = tsp & 0x3F;
    const uint32_t colour_type = bits(pcw, 4, 2);
    // The list type is the caller's argument; the list bits in the words are not consulted.
    state->list_type = list_type;
    state->sprite = bits(pcw, 29, 3) == 5;
    state->textured = int32_t(bits(pcw, 3, 1));
    state->offset = int32_t(bits(pcw, 2, 1));
    // Colour type 0, packed, is the case where both float_colour and intensity are 0.
    state->float_colour = colour_type == 1;
    state->intensity = colour_type == 2 || colour_type == 3;
    state->previous_face_colour = colour_type == 3;
    state->volume = int32_t(bits(pcw, 6, 1));
    state->uv16 = int32_t(bits(pcw, 0, 1));
}

// 1 when the two states hold the same 64 bytes (asked for every vertex the game draws).
inline int same_state(const RenderState* a, const RenderState* b) {
    const __m128i* x = reinterpret_cast<const __m128i*>(a);
    const __m128i* y = reinterpret_cast<const __m128i*>(b);
    const __m128i equal =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(x), _mm_loadu_si128(y)),
                                    _mm_cmpeq_epi8(_mm_loadu_si128(x + 1), _mm_loadu_si128(y + 1))),
                      _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(x + 2), _mm_loadu_si128(y + 2)),
                                    _mm_cmpeq_epi8(_mm_loadu_si128(x + 3), _mm_loadu_si128(y + 3))));
    // The four 16-byte comparisons are folded together, so a mismatch in any block clears a mask
    // bit. The unaligned loads let the states lie at any address.
    return _mm_movemask_epi8(equal) == 0xFFFF;
}

void draw_batch_vertex(const RenderState* state, const CaptureVertex* vertex, int end) {
    static_assert(sizeof(RenderState) == 64, "same_state compares 64 bytes");
    // The old strip must leave before the new state is copied in, as flush passes g_batch.state
    // along with the vertices.
    if (g_batch.count && !same_state(state, &g_batch.state)) flush();
    if (!g_batch.count) g_batch.state = *state;
    // Vertices past the limit are dropped, not moved to a second strip: 5000 vertices under one
    // state give one strip of the first 4096. An end flag on a dropped vertex still flushes.
    if (g_batch.count < BATCH_MAX_VERTICES) g_batch.vertices[g_batch.count++] = *vertex;
    if (end) flush();
}

void draw_capture_sprite(const RenderState* state, const CaptureVertex vertices[4]) {
    flush();
    paint_capture_strip(uint32_t(state->list_type), &state->strip, vertices, 4, 1);
}

// Pending vertices are not part of the mark, and a rewind discards them even if they were added
// before it.
void draw_capture_mark(void) {
    g_faces_saved = g_faces;
    paint_capture_mark();
}

void draw_capture_rewind(void) {
    g_faces = g_faces_saved;
    g_batch.count = 0;
    paint_capture_rewind();
}

void draw_capture_commit(void) {
    // Flushing first puts a strip still open into the capture before it is committed.
    flush();
    paint_capture_commit();
}

void draw_front_end_reset_for_tests(void) {
    g_batch.count = 0;
    g_faces = FaceColours{};
    g_faces_saved = FaceColours{};
}

// Either pointer may be null, which leaves that colour unchanged.
void draw_set_face_colours(uint32_t list_type, const float face[4], const float face_offset[4]) {
    if (list_type >= FACE_SETS) return;
    if (face) memcpy(g_faces.face[list_type], face, sizeof g_faces.face[0]);
    if (face_offset) memcpy(g_faces.offset[list_type], face_offset, sizeof g_faces.offset[0]);
}

// Points into the live set, so a later draw_set_face_colours or rewind changes what the caller
// sees.
const float* draw_face_colour(uint32_t list_type) {
    return g_faces.face[list_type < FACE_SETS ? list_type : 0];
}

const float* draw_face_offset_colour(uint32_t list_type) {
    return g_faces.offset[list_type < FACE_SETS ? list_type : 0];
}

// With 16-bit UV the word 0x3F803F00 gives u 0x3F800000, which is 1.0, and v 0x3F000000, which is
// 0.5. The second word is read only in the other form, so a 16-bit source needs just one.
void draw_vertex_uv(const RenderState* state, const uint32_t* source, float* u, float* v) {
    uint32_t uw = source[0], vw;
    if (state->uv16) {
        vw = uw << 16;
        uw &= 0xFFFF0000u;
    } else {
        vw = source[1];
    }
    memcpy(u, &uw, 4);
    memcpy(v, &vw, 4);
}

uint32_t draw_plane_clear_colour(void) {
    const DrawBackgroundPlane* plane = reinterpret_cast<const DrawBackgroundPlane*>(gmem_plane_colour());
    // Both tests guard the fixed index below: only the untextured form has its first colour at
    // word 3.
    if (plane->length != DRAW_PLANE_UNTEXTURED_LENGTH || (plane->isp & DRAW_PLANE_ISP_TEXTURED)) return 0;
    return plane->vertex_words[3]; // the first vertex's x, y, z, colour
}

float draw_plane_depth(void) {
    return reinterpret_cast<const DrawChipState*>(gmem_render_state())->plane_depth;
}

float draw_cull_tolerance(void) {
    return reinterpret_cast<const DrawChipState*>(gmem_render_state())->cull_tolerance;
}

uint32_t draw_fog_colour(void) {
    return reinterpret_cast<const DrawFogRegisters*>(gmem_fog_state())->colour & 0xFFFFFF;
}

uint32_t draw_fog_density(void) {
    return reinterpret_cast<const DrawFogRegisters*>(gmem_fog_state())->density & 0xFFFF;
}

// Hands out the table in GameMemory itself, not a copy, so later writes show through the pointer.
// The palette words work the same way.
const uint32_t* draw_fog_table(void) {
    return reinterpret_cast<const uint32_t*>(gmem_fog_table());
}

const uint32_t* draw_palette_words(void) {
    return reinterpret_cast<const uint32_t*>(gmem_palette_ram());
}

uint32_t draw_palette_mode(void) {
    return reinterpret_cast<const DrawPaletteControl*>(gmem_palette_control())->mode & 3;
}
