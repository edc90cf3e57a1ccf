/*
 * Draws flat and textured strips, screen quads and boxes, and keeps the fog, palette, background
 * plane and display records. The records live in game memory and are reached through gmem_
 * accessors, so each setter here changes what later calls see. A strip call fills one shared
 * polygon context from its style, compiles it, writes its header to the polygon batch, decodes
 * that header back and then sends vertices to the batcher. The blend mode word and the transform
 * switch persist between strips, so they must be set before the strip they are meant for.
 * Register-like records are paired with change bits that mark what was written.
 */
#include "draw/draw2d.h"
#include "draw/matrix.h"
#include "draw/model.h"
#include "draw/tex_slot_manager.h"
#include "draw/tex_slots.h"
#include "draw/draw_hooks.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include <bit>
#include <math.h>
#include <string.h>

namespace {

enum : uint32_t {
    FLAT_APPLY = 0x600608, // list, colour type, use alpha, offset, shading
    FLAT_PCW_CLEARED = 0x300C0,
    // The bits outside this mask are 8-11, 21-23 and 26-31. finish_strip_header clears them so
    // that the binding and blend bits it ORs in do not mix with the compiled ones.
    FLAT_TSP_KEPT = 0x031FF0FF,
    FLAT_POINT_FLOATS = 4,
    SPRITE_POINT_FLOATS = 7,
    DISPLAY_FIRST_FLAG = 0x80,
    DISPLAY_DOUBLING = 0x8000,
    OBJECT_DEPTH = 0x50, // the object's f32 depth (its sign flipped for the quads)
    OBJECT_FLAG_FADE = 0x20,
    OBJECT_FLAG_TINT = 0x400,
    PALETTE_STAGING_BYTES = 4096,
};

// An inverse depth, like the z that draw_set_background_plane_depth computes: 1.0e-5 corresponds
// to a depth of 100000.
const float PLANE_FAR_DEPTH = 1.0e-5f; // bits 0x3727C5AC

int32_t read_i32(const uint8_t* p) {
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

void write_i32(uint8_t* p, int32_t v) {
    memcpy(p, &v, 4);
}

// The byte size of the game's static table that begins at table (0 for none).
uint64_t table_size(const uint8_t* table) {
    // A binary search for the first table whose address is not below the one asked for, so
    // game_table_names must be sorted by rising address. Only an exact start address matches; a
    // pointer into the middle of a table gives size 0, and table_entry then refuses every index.
    uint32_t low = 0, high = GAME_TABLE_COUNT;
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        if (game_table_names[middle].address < table)
            low = middle + 1;
        else
            high = middle;
    }
    return low < GAME_TABLE_COUNT && game_table_names[low].address == table ? game_table_names[low].size : 0;
}

// Entry i of a static table of stride-byte entries, or null when the table has no such entry.
const uint8_t* table_entry(const uint8_t* table, int64_t i, uint32_t stride) {
    // The negative test comes first because the cast to unsigned would turn such an index into a
    // huge one. The whole entry must fit: with 4-byte entries in a 40-byte table, index 9 ends at
    // 40 and passes, while index 10 would end at 44 and gives null.
    if (i < 0 || uint64_t(i + 1) * stride > table_size(table)) return nullptr;
    return table + i * stride;
}

DrawPolygonBatch* batch(void) {
    return reinterpret_cast<DrawPolygonBatch*>(gmem_polygon_batch());
}

PolygonContext* sprite_context(void) {
    return reinterpret_cast<PolygonContext*>(gmem_sprite_source());
}

DrawStyleSlot* style_slot(int32_t style) {
    if (style < 0 || style >= int32_t(DRAW_STYLE_SLOTS)) return nullptr;
    return reinterpret_cast<DrawStyleSlot*>(gmem_sprite_slot(style));
}

int32_t transform_on(void) {
    return read_i32(gmem_transform_points());
}

DrawFogRegisters* fog(void) {
    return reinterpret_cast<DrawFogRegisters*>(gmem_fog_state());
}

DrawPaletteControl* palette_control(void) {
    return reinterpret_cast<DrawPaletteControl*>(gmem_palette_control());
}

DrawChipState* chip(void) {
    return reinterpret_cast<DrawChipState*>(gmem_render_state());
}

// Prepares the sprite context for a strip of style: 0 when the style or the context is missing.
PolygonContext* style_context(int32_t style) {
    const DrawStyleSlot* slot = style_slot(style);
    PolygonContext* context = sprite_context();
    if (!slot || !context) {
        log_line("drawing: a strip of style %d has no polygon context", int(style));
        return nullptr;
    }
    // All strips share this one context, so these fields are rewritten on each call and hold only
    // until the next strip. The fields not set here, such as the texture, keep what was there
    // before.
    context->apply = FLAT_APPLY;
    context->list = slot->list;
    context->colour_type = slot->colour_type;
    context->shading = slot->shading;
    context->use_alpha = slot->use_alpha;
    context->offset = slot->offset;
    return context;
}

// The header words a strip's context ends with: the binding and the blend bits.
void finish_strip_header(PolygonContext* context, uint32_t blend_bits) {
    const DrawHeaderBits* bits = draw_header_bits();
    // This runs after the compile and edits the header words in place, and the header is written
    // last so that it carries the edits. blend_bits must already sit at bits 26-31, as
    // draw_poly_header_word delivers them.
    context->words[0] = (context->words[0] & ~FLAT_PCW_CLEARED) | bits->binding_pcw;
    context->words[2] = (context->words[2] & FLAT_TSP_KEPT) | bits->binding_tsp | blend_bits;
    draw_write_polygon_header(batch(), context);
}

// A point's position, transformed when the switch is on.
void place_point(const float* point, float out[3]) {
    if (transform_on())
        draw_matrix_transform_point(point, out);
    else
        memcpy(out, point, 3 * sizeof(float));
}

// A colour word: packed ARGB, or in intensity mode an intensity of the face colour.
uint32_t point_colour(const RenderState& state, uint32_t word, const float* face) {
    if (!state.intensity) return word;
    // In intensity mode the word is the bit pattern of a float that scales red, green and blue
    // only; the alpha comes from the face colour unchanged. An intensity of 0.5 halves the three
    // colours and leaves the opacity alone.
    const float i = std::bit_cast<float>(word);
    return draw_pack_colour(face[0], i * face[1], i * face[2], i * face[3]);
}

// The four corners of a quad as flat points at depth with colour.
void quad_points(float points[16], const float xy[8], float depth, uint32_t colour) {
    // The corners are taken in strip order, one edge's two ends and then the opposite edge's two
    // in the same direction. Going round the outline instead would make the strip's two triangles
    // overlap and leave part of the quad uncovered.
    for (int i = 0; i < 4; ++i) {
        points[4 * i] = xy[2 * i];
        points[4 * i + 1] = xy[2 * i + 1];
        points[4 * i + 2] = depth;
        // The packed colour travels as the bits of a float, not as a converted number;
        // draw_flat_strip casts the same bits back.
        points[4 * i + 3] = std::bit_cast<float>(colour);
    }
}

void set_mode_word(int32_t mode) {
    memcpy(gmem_poly_header_mode(), &mode, 4);
}

// Fills in only the depth and colour of the four points held at quad; their x and y must already
// be there. The depth and colour stay written in that storage after the call. It also leaves the
// transform switch off and the blend mode ordinary for whatever is drawn next.
void object_quad(const uint8_t* object, uint8_t* quad) {
    draw_set_transform_points(0);
    set_mode_word(DRAW_BLEND_ORDINARY);
    const uint32_t colour = draw_object_colour(object);
    float depth;
    memcpy(&depth, object + OBJECT_DEPTH, 4);
    depth = -depth;
    float* points = reinterpret_cast<float*>(quad);
    for (int i = 0; i < 4; ++i) {
        points[4 * i + 2] = depth;
        points[4 * i + 3] = std::bit_cast<float>(colour);
    }
    draw_flat_strip(2, 4, 0, points);
}

} // namespace

DrawDisplayState* draw_display_state(void) {
    return reinterpret_cast<DrawDisplayState*>(gmem_display_state());
}

DrawDisplayList* draw_display_list(void) {
    return reinterpret_cast<DrawDisplayList*>(gmem_display_list_head());
}

DrawHeaderBits* draw_header_bits(void) {
    return reinterpret_cast<DrawHeaderBits*>(gmem_poly_override());
}

DrawBackgroundWords* draw_background_words(void) {
    return reinterpret_cast<DrawBackgroundWords*>(gmem_background_plane());
}

// ---------------------------------------------------------------- strips

int draw_decode_current(RenderState* state) {
    // Besides filling state, this stores the face colours carried by float-colour headers under
    // their list type. Callers therefore fetch draw_face_colour only after this call, or they
    // would get the colours of an earlier header. Without a current header the state is zeroed and
    // the result is 0.
    const DrawPolygonBatch* b = batch();
    if (!b->header) {
        memset(state, 0, sizeof *state);
        return 0;
    }
    const DrawHeaderSlot* slot = b->header;
    draw_decode_header(state, int32_t(slot->list_type), slot->words);
    float face[4], offset[4];
    switch (draw_header_type(slot->words[0])) {
    case HEADER_TYPE_FLOAT:
        memcpy(face, slot->colours, sizeof face);
        draw_set_face_colours(slot->list_type, face, nullptr);
        break;
    case HEADER_TYPE_FLOAT_OFFSET:
        memcpy(face, slot->colours + 16, sizeof face);
        memcpy(offset, slot->colours + 32, sizeof offset);
        draw_set_face_colours(slot->list_type, face, offset);
        break;
    case HEADER_TYPE_TWO_VOLUMES_FLOAT:
        memcpy(face, slot->colours + 16, sizeof face);
        draw_set_face_colours(slot->list_type, face, nullptr);
        break;
    default:
        break;
    }
    return 1;
}

// Each point is four floats: x, y, depth and the bits of a colour word. Only layout 0 is drawn;
// another layout, an empty count or null points return before the shared context or the batch is
// touched.
void draw_flat_strip(int32_t style, int32_t count, int32_t layout, const float* points) {
    if (layout != 0 || count <= 0 || !points) return;
    PolygonContext* context = style_context(style);
    if (!context) return;
    draw_compile_polygon_context(context);
    finish_strip_header(context, draw_poly_header_word());
    RenderState state;
    // The flat vertex built below has no texture coordinates or offset colour, so a header that
    // decodes as sprite, textured or float-coloured sends no vertices. The header itself has been
    // written by then.
    if (!draw_decode_current(&state) || state.sprite || state.textured || state.float_colour) return;
    const float* face = draw_face_colour(uint32_t(state.list_type));
    for (int32_t i = 0; i < count; ++i) {
        const float* point = points + FLAT_POINT_FLOATS * i;
        float p[3];
        place_point(point, p);
        CaptureVertex v;
        v.x = p[0];
        v.y = p[1];
        // The batcher takes the reciprocal of the depth, so a depth of 110 goes out as 1/110. The
        // depth must not be 0, after the transform if that is on.
        v.inverse_depth = 1.0f / p[2];
        v.u = v.v = 0.0f;
        v.base_colour = point_colour(state, std::bit_cast<uint32_t>(point[3]), face);
        v.offset_colour = 0;
        // The end flag on the last point closes the strip; without it the next strip's vertices
        // would join on to this one.
        draw_batch_vertex(&state, &v, i == count - 1);
    }
}

void draw_quad(int32_t count, const float* points) {
    draw_flat_strip(2, count, 0, points);
}

// Returns 1 when the texture item is missing, has no users or has no record, and in that case
// leaves the context and batch untouched. A result of 0 does not prove that something was drawn: a
// missing context and points refused by draw_strip_points give 0 as well.
int draw_sprite_strip(int32_t style, int32_t count, const float* points, int32_t item_number) {
    const TextureItem* item = draw_texture_item(item_number + draw_texture_slot_base());
    if (!item || item->use_count <= 0) return 1;
    TextureRecord* record = draw_texture_record(item->record);
    if (!record) return 1;
    PolygonContext* context = style_context(style);
    if (!context) return 0;
    context->texture = record;
    uint32_t bank = 0;
    const uint32_t format = record->format_bits >> 27;
    // Formats 5 and 6 use a palette, so they need a bank. With the display flag set, the index
    // from draw_set_strip_palette is the bank itself; with it clear, the index names a texture
    // request whose block is the bank. An index outside the request list or a negative block falls
    // back to bank 0.
    if (format == 5 || format == 6) {
        int32_t index = read_i32(gmem_current_texture());
        bank = uint32_t(index);
        if (!read_i32(gmem_display_flag())) {
            const DrawTextureList* list = draw_texture_list();
            bank = 0;
            if (list->requests && index >= 0 && index < list->request_count &&
                list->requests[index].block >= 0)
                bank = uint32_t(list->requests[index].block);
        }
    }
    draw_compile_polygon_context(context);
    // The bank fills bits 21-26 of the texture word, so only its low six bits count: 70 would
    // select bank 6. It goes in after the compile and before finish_strip_header writes the words
    // out.
    context->words[3] = (context->words[3] & ~(0x3Fu << 21)) | (bank & 0x3F) << 21;
    // Styles on list 0 ignore the current blend mode: the fixed word puts 1 in bits 29-31 and 0 in
    // bits 26-28. The slot cannot be null here, because style_context has already succeeded for
    // the same style.
    finish_strip_header(context, style_slot(style)->list == 0 ? 1u << 29 : draw_poly_header_word());
    draw_strip_points(count, points, style == 6 || style == 7);
    return 0;
}

// Writes no header of its own and draws under the batch's current one, so the caller must have
// written the right header first. Each point is seven floats: x, y, depth, two texture coordinate
// words, the colour word and the offset colour word.
void draw_strip_points(int32_t count, const float* points, int allow_offset) {
    if (count <= 0 || !points) return;
    RenderState state;
    if (!draw_decode_current(&state) || state.sprite || state.float_colour) return;
    const int with_offset = state.textured && state.offset;
    // A textured header with offset colour draws nothing unless the caller allows it;
    // draw_sprite_strip does so for styles 6 and 7 only.
    if (with_offset && !allow_offset) return;
    const float* face = draw_face_colour(uint32_t(state.list_type));
    const float* face_offset = draw_face_offset_colour(uint32_t(state.list_type));
    for (int32_t i = 0; i < count; ++i) {
        const float* point = points + SPRITE_POINT_FLOATS * i;
        float p[3];
        place_point(point, p);
        CaptureVertex v;
        v.x = p[0];
        v.y = p[1];
        v.inverse_depth = 1.0f / p[2];
        draw_vertex_uv(&state, reinterpret_cast<const uint32_t*>(point + 3), &v.u, &v.v);
        v.base_colour = point_colour(state, std::bit_cast<uint32_t>(point[5]), face);
        v.offset_colour =
            with_offset ? point_colour(state, std::bit_cast<uint32_t>(point[6]), face_offset) : 0;
        draw_batch_vertex(&state, &v, i == count - 1);
    }
}

// ---------------------------------------------------------------- quads and layers

void draw_flash_quad(void) {
    draw_set_transform_points(0);
    set_mode_word(DRAW_BLEND_FLASH);
    const float xy[8] = {0.0f, 0.0f, 0.0f, 480.0f, 640.0f, 0.0f, 640.0f, 480.0f};
    float points[16];
    quad_points(points, xy, 110.0f, 0xFFFFFFFFu);
    draw_flat_strip(2, 4, 0, points);
    set_mode_word(DRAW_BLEND_ORDINARY);
}

void draw_begin_layer(void) {
    draw_set_ambient(1.0f);
    set_mode_word(DRAW_BLEND_ORDINARY);
}

uint32_t draw_object_colour(const uint8_t* object) {
    uint32_t flags;
    float colour[4]; // alpha, red, green, blue
    memcpy(&flags, object + offsetof(Object, draw_flags), 4);
    memcpy(colour, object + offsetof(Object, colour), sizeof colour);
    uint32_t argb = 0xFF000000u;
    if (flags & OBJECT_FLAG_FADE) argb = uint32_t(draw_float_to_int(colour[0] * 256.0f)) << 24;
    // Without the tint flag the colour stays black. With it, red, green and blue go to shifts 16,
    // 8 and 0, and the mask keeps one channel from spilling into the next.
    if (flags & OBJECT_FLAG_TINT)
        for (int i = 0; i < 3; ++i)
            argb |= (uint32_t(draw_float_to_int(colour[1 + i] * 255.0f)) & 0xFF) << (16 - 8 * i);
    return argb;
}

void draw_object_quad(const uint8_t* object) {
    object_quad(object, gmem_tint_quad());
}

void draw_object_quad_b(const uint8_t* object) {
    object_quad(object, gmem_shade_quad());
}

// Unlike the flash and object quads, the box does not set a blend mode, so it is drawn with
// whichever mode is in force. The screen shift is added to x and y only, and the transform switch
// is left off.
void draw_fill_box(const DrawFillBox* box) {
    draw_set_transform_points(0);
    draw_select_texture_slot(0);
    const float* shift = reinterpret_cast<const float*>(gmem_screen_shift());
    const float xy[8] = {box->x0 + shift[0], box->y0 + shift[1], box->x0 + shift[0], box->y1 + shift[1],
                         box->x1 + shift[0], box->y0 + shift[1], box->x1 + shift[0], box->y1 + shift[1]};
    float points[16];
    quad_points(points, xy, box->depth, box->colour);
    draw_quad(4, points);
}

void draw_set_blend_mode(int32_t s, int32_t d) {
    // Stores the low three bits of s and d inverted, in bits 5-7 and 2-4. draw_poly_header_word
    // inverts them back and moves them to bits 29-31 and 26-28. For s = 4 and d = 5 the word is
    // 0x60 | 0x08 = 0x68; 0x68 ^ 0xFC = 0x94, giving 0x94000000, which holds 4 and 5 again.
    set_mode_word(int32_t(((~uint32_t(s)) << 5) & 0xFF) | int32_t(uint32_t(-4 * d - 4) & 0x1F));
}

uint32_t draw_poly_header_word(void) {
    return (uint32_t(read_i32(gmem_poly_header_mode())) ^ 0xFFFFFFFCu) << 24;
}

// Switches the matrix transform in place_point for flat and sprite strips alike. The quad and box
// functions here turn it off and do not restore it, so a caller that needs it must turn it on
// again afterwards.
void draw_set_transform_points(int32_t on) {
    write_i32(gmem_transform_points(), on);
}

// draw_sprite_strip reads this number for paletted textures, as a bank or as a texture request
// index depending on draw_set_display_flag.
void draw_set_strip_palette(int32_t n) {
    write_i32(gmem_current_texture(), n);
}

// ---------------------------------------------------------------- fog

void draw_write_fog_colour(uint32_t rgb) {
    fog()->colour = rgb & 0xFFFFFF;
    fog()->changes |= DRAW_FOG_COLOUR_CHANGED;
}

void draw_write_fog_density(uint32_t word) {
    fog()->density = word & 0xFFFF;
    fog()->changes |= DRAW_FOG_DENSITY_CHANGED;
}

void draw_write_fog_table(const float floats[128]) {
    uint32_t* table = reinterpret_cast<uint32_t*>(gmem_fog_table());
    auto byte = [](float f) { return uint32_t(draw_float_to_int(f * 255.0f)) & 0xFF; };
    for (uint32_t i = 0; i < DRAW_FOG_TABLE_WORDS; ++i) {
        // Each word pairs an entry with its successor, the entry's own byte in bits 8-15 and the
        // next one's in bits 0-7. The last entry has no successor and is paired with itself, which
        // also keeps the read inside the array.
        const uint32_t next = i + 1 < DRAW_FOG_TABLE_WORDS ? i + 1 : i;
        table[i] = byte(floats[i]) << 8 | byte(floats[next]);
    }
    fog()->changes |= DRAW_FOG_TABLE_CHANGED;
}

void draw_set_fog_colour(uint32_t rgb) {
    draw_write_fog_colour(rgb);
}

void draw_set_fog_density(uint32_t word) {
    draw_write_fog_density(word);
}

// Packs the density as an 8-bit mantissa with its leading 1 in bits 8-15 and a power of two in
// bits 0-7. 2.5 is 1.25 * 2, so the mantissa is 0xA0 and the exponent 1, giving 0xA001.
uint32_t draw_fog_density_word(float d) {
    const uint32_t bits = std::bit_cast<uint32_t>(d);
    const int32_t exponent = int32_t((bits >> 23) & 0xFF) - 127;
    uint32_t mantissa = 0x80 | ((bits >> 16) & 0x7F);
    if (d >= 1.0f) return mantissa << 8 | (uint32_t(exponent) & 0xFF);
    // Below 1 the exponent byte stays 0 and the mantissa is shifted down instead: 0.25 has
    // exponent -2, so 0x80 becomes 0x20 and the word 0x2000. Values too small for eight bits, 0
    // among them, give 0.
    const int32_t shift = -exponent;
    mantissa = shift >= 0 && shift < 8 ? mantissa >> shift : 0;
    return mantissa << 8;
}

void draw_set_scene_fog(int32_t scene) {
    const uint8_t* number = table_entry(game_table_fog_numbers(), scene, 4);
    if (!number) {
        log_line("drawing: there is no fog for scene %d", int(scene));
        return;
    }
    const int32_t n = read_i32(number);
    float floats[DRAW_FOG_TABLE_WORDS] = {};
    // Fog number -1 means no fog: an all-zero table is written, while the fog colour and density
    // keep their earlier values.
    if (n == -1) {
        draw_write_fog_table(floats);
        return;
    }
    const uint8_t* colour = table_entry(game_table_fog_colours(), n, 3);
    const uint8_t* density = table_entry(game_table_fog_densities(), n, 4);
    const uint8_t* steps = table_entry(game_table_fog_steps(), n, 4);
    if (!colour || !density || !steps) {
        log_line("drawing: scene %d names fog %d, which the fog tables do not hold", int(scene), int(n));
        return;
    }
    // The table falls in a straight line from 1 over k entries and is 0 after them: k = 4 gives 1,
    // 0.75, 0.5, 0.25, then zeros. The test i < k also means that a k of 0 or less gives all zeros
    // and never divides.
    const int32_t k = read_i32(steps);
    for (int32_t i = 0; i < int32_t(DRAW_FOG_TABLE_WORDS); ++i)
        floats[i] = i < k ? 1.0f - float(i) / float(k) : 0.0f;
    float d;
    memcpy(&d, density, 4);
    draw_write_fog_density(draw_fog_density_word(d));
    draw_write_fog_colour(uint32_t(colour[0]) << 16 | uint32_t(colour[1]) << 8 | colour[2]);
    draw_write_fog_table(floats);
}

// ---------------------------------------------------------------- palette

void draw_palette_write(int32_t first, const void* entries, int32_t n) {
    if (n <= 0 || first < 0 || first >= int32_t(DRAW_PALETTE_WORDS)) return;
    // A run that would pass the end of the staging palette is cut short, not refused; a start
    // outside the palette writes nothing.
    if (n > int32_t(DRAW_PALETTE_WORDS) - first) n = int32_t(DRAW_PALETTE_WORDS) - first;
    const int wide = draw_palette_mode() == COLOUR_8888;
    const uint8_t* from = static_cast<const uint8_t*>(entries);
    if (!from) return;
    uint8_t* staging = gmem_palette_entries() + 4 * first;
    if (wide) {
        memcpy(staging, from, size_t(n) * 4);
    } else {
        // Outside the 8888 mode the source entries are 2 bytes each, but staging slots are always
        // 4 bytes apart. Only the first two bytes of each slot are written; the other two keep
        // their old contents.
        for (int32_t i = 0; i < n; ++i)
            memcpy(staging + 4 * i, from + 2 * i, 2);
    }
    draw_texture_list()->palette_dirty = 1;
}

// Copies the whole staging palette when a write has marked it dirty, so several draw_palette_write
// calls before a flush cost one copy. Until the flush, those writes do not reach the palette
// memory.
void draw_palette_flush(void) {
    DrawTextureList* list = draw_texture_list();
    if (!list->palette_dirty) return;
    list->palette_dirty = 0;
    draw_write_palette(gmem_palette_entries());
}

void draw_write_palette(const uint8_t bytes[4096]) {
    memcpy(gmem_palette_ram(), bytes, PALETTE_STAGING_BYTES);
    palette_control()->changes |= DRAW_PALETTE_WORDS_CHANGED;
}

void draw_write_palette_mode(uint32_t n) {
    palette_control()->mode = n;
    palette_control()->changes |= DRAW_PALETTE_MODE_CHANGED;
}

void draw_select_palette_mode(int32_t n) {
    if (n < 0 || n > 3) return;
    const uint8_t* mode = table_entry(game_table_palette_modes(), n, 4);
    if (!mode) return;
    // The list keeps the index n, while the palette control receives the value that the mode table
    // holds for it.
    draw_texture_list()->palette_mode = uint32_t(n);
    draw_write_palette_mode(uint32_t(read_i32(mode)));
}

// ---------------------------------------------------------------- background plane

void draw_set_background_words(const PolygonContext* context) {
    DrawBackgroundWords* words = draw_background_words();
    memcpy(words->words, context->words, sizeof words->words);
    memcpy(words->base_colour, context->base_colour, sizeof words->base_colour);
    memcpy(words->offset_colour, context->offset_colour, sizeof words->offset_colour);
}

void draw_store_plane(const DrawPlaneVertex vertices[3]) {
    const DrawBackgroundWords* words = draw_background_words();
    DrawBackgroundPlane* plane = reinterpret_cast<DrawBackgroundPlane*>(gmem_plane_colour());
    const uint32_t header_flags = (words->words[0] & 0xF) << 22; // textured, offset, Gouraud, 16-bit UV
    // The low four bits of the first header word replace bits 22-25 of the plane's word, so both
    // agree on which fields a vertex has. The tests below read the same bits to decide which words
    // to store.
    plane->isp = ((words->words[1] & ~0x03C00000u) | header_flags) & 0xFFC30000u;
    plane->tsp = words->words[2];
    plane->texture_word = words->words[3];
    const int textured = (header_flags & DRAW_PLANE_ISP_TEXTURED) != 0;
    const int offset = (header_flags & (1u << 24)) != 0;
    const int uv16 = (header_flags & (1u << 22)) != 0;
    uint32_t n = 0;
    for (int i = 0; i < 3; ++i) {
        const DrawPlaneVertex& v = vertices[i];
        plane->vertex_words[n++] = std::bit_cast<uint32_t>(v.x);
        plane->vertex_words[n++] = std::bit_cast<uint32_t>(v.y);
        plane->vertex_words[n++] = std::bit_cast<uint32_t>(v.z);
        if (textured) {
            plane->vertex_words[n++] = v.u;
            // With 16-bit coordinates, u already holds the packed pair, so v is left out and the
            // vertex is one word shorter.
            if (!uv16) plane->vertex_words[n++] = v.v;
        }
        plane->vertex_words[n++] = v.colour;
        if (offset) plane->vertex_words[n++] = v.offset_colour;
    }
    // Counts the three leading words, 12 bytes, plus the vertex words. An untextured plane without
    // offset colour has 4 words per vertex, so n = 12 and the length is 60.
    plane->length = 12 + 4 * n;
}

void draw_write_background_plane(const DrawPlaneVertex vertices[3], float depth) {
    chip()->plane_depth = depth;
    chip()->changes |= DRAW_CHIP_PLANE_CHANGED;
    draw_store_plane(vertices);
}

// z is an inverse depth. The three vertices are the top left, top right and bottom left corners of
// the display, which are enough to fix the plane and its colour gradient. The size comes from the
// display record, so the display mode must be set first; with doubling on, a width of 320 is used
// as 640.
static void background_plane_at(uint32_t a, uint32_t b, uint32_t c, float z) {
    uint32_t* kept = reinterpret_cast<uint32_t*>(gmem_display_setup());
    kept[0] = a;
    kept[1] = b;
    kept[2] = c;
    const DrawDisplayState* display = draw_display_state();
    const float width = float(display->doubling ? display->width * 2 : display->width);
    const float height = float(display->height);
    const DrawPlaneVertex v[3] = {
        {0.0f, 0.0f, z, a, 0, 0, 0}, {width, 0.0f, z, b, 0, 0, 0}, {0.0f, height, z, c, 0, 0, 0}};
    draw_write_background_plane(v, z);
}

void draw_set_background_plane_depth(uint32_t a, uint32_t b, uint32_t c, float x) {
    background_plane_at(a, b, c, 1.0f / x);
}

void draw_set_background_plane(uint32_t a, uint32_t b, uint32_t c) {
    background_plane_at(a, b, c, PLANE_FAR_DEPTH);
}

// ---------------------------------------------------------------- display set-up

void draw_set_display_mode(int32_t mode, uint32_t flags, int32_t value) {
    DrawDisplayState* display = draw_display_state();
    const uint8_t* size = table_entry(game_table_display_modes(), mode, 8);
    if (size) {
        display->width = read_i32(size);
        display->height = read_i32(size + 4);
    } else {
        // An unknown mode keeps the previous width and height, yet the mode number, flags and the
        // rest of the record are still updated below.
        log_line("drawing: there is no display mode %d", int(mode));
    }
    const uint8_t* kind = table_entry(game_table_display_kinds(), flags & 15, 4);
    display->kind = kind ? read_i32(kind) : 0;
    display->mode = mode;
    display->flags = flags;
    display->value = value;
    display->first_flag = (flags & DISPLAY_FIRST_FLAG) != 0;
    display->doubling = (flags & DISPLAY_DOUBLING) != 0;
    DrawDisplayList* list = draw_display_list();
    list->camera_flags[0] = mode == 0 || mode == 21;
    list->camera_flags[1] = mode >= 24 && mode <= 27;
    draw_texture_counters_reset();
    display->model_opacity = 1.0f;
}

void draw_display_init(const int32_t sizes[4]) {
    // The copy length is that of the destination record, so sizes must point to at least that many
    // bytes.
    memcpy(draw_display_list()->list_sizes, sizes, sizeof draw_display_list()->list_sizes);
    PolygonContext* background = reinterpret_cast<PolygonContext*>(gmem_background_strip_context());
    PolygonContext* strips = reinterpret_cast<PolygonContext*>(gmem_flat_strip_context());
    memset(background, 0, sizeof *background);
    memset(strips, 0, sizeof *strips);
    memcpy(gmem_strip_context_place(), &strips, sizeof strips); // the flat strips' and sprites' context
    draw_set_background_words(background);
    draw_compile_polygon_context(strips);
    draw_write_polygon_header(batch(), strips);
    const DrawDisplayState* display = draw_display_state();
    // The viewport takes its size from the display record, so draw_set_display_mode has to run
    // before this for the size to be the chosen one.
    draw_hooks.matchobj_set_viewport(0.0f, 0.0f, float(display->width), float(display->height));
    draw_set_cull_tolerance(0.02f);
}

void draw_reset_polygon_batch(void) {
    DrawHeaderSlot* slot = batch()->header;
    // The current header slot is zeroed but stays current, so draw_decode_current afterwards
    // decodes zero words and does not report a missing header.
    if (slot) memset(slot, 0, sizeof *slot);
}

void draw_set_list_shares(void) {
    draw_reset_polygon_batch();
    if (DrawHeaderSlot* slot = batch()->header) slot->words[0] = 0x00800000;
    draw_make_plain_texture();
}

void draw_set_list_share_type(int32_t t) {
    // Only types 2 and 4 are kept; any other value is stored as 0. The list shares are then set up
    // again in every case.
    draw_display_list()->share_type = t == 2 || t == 4 ? t : 0;
    draw_set_list_shares();
}

void draw_set_punch_share(int32_t n) {
    draw_display_list()->punch_share = n;
}

void draw_set_vertex_buffer_size(int32_t n) {
    draw_display_list()->vertex_buffer_size = n;
}

void draw_set_display_word(uint32_t w) {
    draw_display_list()->display_word = w;
}

void draw_display_defaults(void) {
    // The console library's defaults are what the records already hold; nothing to change.
}

void draw_set_display_bit(int32_t on) {
    draw_display_list()->display_bit = on;
}

void draw_set_display_flag(int32_t on) {
    write_i32(gmem_display_flag(), on);
}

void draw_clear_text_base(void) {
    write_i32(gmem_text_slot_base(), 0);
}

void draw_set_cull_tolerance(float x) {
    chip()->cull_tolerance = x;
    chip()->changes |= DRAW_CHIP_CULL_CHANGED;
}

void draw_set_render_limit(int32_t n) {
    draw_display_list()->render_limit = n;
}

uint32_t draw_colour_to_argb(float a, float r, float g, float b) {
    auto channel = [](float c) { return uint32_t(draw_float_to_int(c * 255.0f)); };
    // Alpha needs no mask because its shift drops the higher bits. Channels are not clamped, only
    // cut to eight bits: 1.0 gives 255, while 2.0 gives 510 and is stored as 0xFE.
    return channel(a) << 24 | (channel(r) & 0xFF) << 16 | (channel(g) & 0xFF) << 8 | (channel(b) & 0xFF);
}

uint32_t draw_size_code(int32_t n) {
    switch (n) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    default:
        break;
    }
    // The codes are powers of two: 16 gives 4 and 1024 gives 10. The loop leaves out 8 because its
    // code, 3, is also the answer for every size that matches nothing, so a result of 3 does not
    // prove that n was 8.
    for (uint32_t code = 4; code <= 10; ++code)
        if (n == 1 << code) return code;
    return 3;
}
