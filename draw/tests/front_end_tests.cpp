// The display front end: compiling polygon contexts into header words, writing and decoding
// headers, batching vertices into strips, face colours and the register reads.
#include "draw/tests/draw_fixture.h"
#include "draw/draw_records.h"
#include <math.h>

namespace {

using FrontEnd = DrawTest;

// Starts from an all-zero context, so the four header words begin at 0 and every field not set by
// the test reads as 0. Only the fields named in apply are meant to reach the words.
PolygonContext context_with(uint32_t apply) {
    PolygonContext c = {};
    c.apply = apply;
    return c;
}

// Where one applied field lands: the word (0 parameter control, 1 ISP/TSP, 2 TSP, 3 texture
// control), the bits it owns and the value they get.
struct FieldCase {
    const char* name;
    uint32_t apply;
    // Takes the context by reference and is a plain function pointer, so the table's lambdas can't
    // capture anything; each has to carry its numbers itself.
    void (*set)(PolygonContext&);
    int word;
    // The test compares only these bits. Anything else the compile sets in the same word, such as
    // the always-set bits of word 0, doesn't disturb the row.
    uint32_t mask;
    uint32_t expected;
};

// Most rows shift a field's value into place, but the blends go through a mapping: source blend 5
// becomes code 3 and destination blend 2 becomes code 6. Source blend 1 and destination blend 0
// each decide both three-bit codes, so their mask is 0xFC000000. For example 0x94000000 is source
// code 4 and destination code 5, while 5u << 29 | 4u << 26 is the reverse.
const FieldCase FIELD_CASES[] = {
    {"cull mode", CONTEXT_CULL_MODE, [](PolygonContext& c) { c.cull_mode = 3; }, 1, 0x18000000, 0x18000000},
    {"depth compare", CONTEXT_DEPTH_COMPARE, [](PolygonContext& c) { c.depth_compare = 5; }, 1, 0xE0000000,
     0xA0000000},
    {"z write disable", CONTEXT_Z_WRITE_DISABLE, [](PolygonContext& c) { c.z_write_disable = 1; }, 1,
     1u << 26, 1u << 26},
    {"D-calc", CONTEXT_D_CALC, [](PolygonContext& c) { c.d_calc = 1; }, 1, 1u << 20, 1u << 20},
    {"modifier volume's instruction", CONTEXT_DEPTH_COMPARE,
     [](PolygonContext& c) {
         // The strip kind counts here although CONTEXT_STRIP_KIND is not applied. With kind 1 the
         // modifier instruction takes the place of the depth compare, which for 7 would have given
         // 0xE0000000.
         c.strip_kind = 1;
         c.depth_compare = 7;
         c.modifier_instruction = 0x40000000;
     },
     1, 0xE0000000, 0x40000000},
    {"source blend 5", CONTEXT_SOURCE_BLEND, [](PolygonContext& c) { c.source_blend = 5; }, 2, 0xE0000000,
     3u << 29},
    {"destination blend 2", CONTEXT_DESTINATION_BLEND, [](PolygonContext& c) { c.destination_blend = 2; }, 2,
     0x1C000000, 6u << 26},
    {"source blend 1 sets both", CONTEXT_SOURCE_BLEND, [](PolygonContext& c) { c.source_blend = 1; }, 2,
     0xFC000000, 0x94000000},
    {"destination blend 0 sets both", CONTEXT_DESTINATION_BLEND,
     [](PolygonContext& c) { c.destination_blend = 0; }, 2, 0xFC000000, 5u << 29 | 4u << 26},
    {"source select", CONTEXT_SOURCE_SELECT, [](PolygonContext& c) { c.source_select = 1; }, 2, 1u << 25,
     1u << 25},
    {"destination select", CONTEXT_DESTINATION_SELECT, [](PolygonContext& c) { c.destination_select = 1; }, 2,
     1u << 24, 1u << 24},
    {"fog mode", CONTEXT_FOG_MODE, [](PolygonContext& c) { c.fog_mode = 2; }, 2, 0x00C00000, 0x00800000},
    {"colour clamp", CONTEXT_COLOUR_CLAMP, [](PolygonContext& c) { c.colour_clamp = 1; }, 2, 1u << 21,
     1u << 21},
    {"use alpha", CONTEXT_USE_ALPHA, [](PolygonContext& c) { c.use_alpha = 1; }, 2, 1u << 20, 1u << 20},
    {"ignore texture alpha", CONTEXT_IGNORE_TEXTURE_ALPHA,
     [](PolygonContext& c) { c.ignore_texture_alpha = 1; }, 2, 1u << 19, 1u << 19},
    {"flip UV", CONTEXT_FLIP_UV, [](PolygonContext& c) { c.flip_uv = 2; }, 2, 3u << 17, 2u << 17},
    {"clamp UV", CONTEXT_CLAMP_UV, [](PolygonContext& c) { c.clamp_uv = 1; }, 2, 3u << 15, 1u << 15},
    {"filter", CONTEXT_FILTER, [](PolygonContext& c) { c.filter = 1; }, 2, 3u << 13, 1u << 13},
    {"super-sample", CONTEXT_SUPER_SAMPLE, [](PolygonContext& c) { c.super_sample = 1; }, 2, 1u << 12,
     1u << 12},
    {"mipmap D adjust 0 means 4", CONTEXT_MIPMAP_D_ADJUST, [](PolygonContext& c) { c.mipmap_d_adjust = 0; },
     2, 0xF00, 0x400},
    {"mipmap D adjust 9", CONTEXT_MIPMAP_D_ADJUST, [](PolygonContext& c) { c.mipmap_d_adjust = 9; }, 2, 0xF00,
     0x900},
    {"shading instruction", CONTEXT_SHADING_INSTRUCTION, [](PolygonContext& c) { c.shading_instruction = 2; },
     2, 0xC0, 0x80},
    {"sprite", CONTEXT_STRIP_KIND, [](PolygonContext& c) { c.strip_kind = 2; }, 0, 0xE0000000, 0xA0000000},
    {"polygon", CONTEXT_STRIP_KIND, [](PolygonContext& c) { c.strip_kind = 0; }, 0, 0xE0000000, 0x80000000},
    {"list", CONTEXT_LIST, [](PolygonContext& c) { c.list = 4; }, 0, 7u << 24, 4u << 24},
    {"always-set bits", 0, [](PolygonContext&) {}, 0, 1u << 23 | 1u << 19 | 1u << 18,
     1u << 23 | 1u << 19 | 1u << 18},
    {"user clip", CONTEXT_USER_CLIP, [](PolygonContext& c) { c.user_clip = 3; }, 0, 3u << 16, 3u << 16},
    {"two volumes", CONTEXT_VOLUME, [](PolygonContext& c) { c.volume = 1; }, 0, 0xC0, 0xC0},
    {"modifier instruction in an odd list", CONTEXT_LIST,
     [](PolygonContext& c) {
         // In list 3 the instruction's bits move down by 23 into bits 6 and 7 of word 0:
         // 0x20000000 >> 23 is 0x40. These are the bits that the two volumes row fills with 0xC0.
         c.list = 3;
         c.modifier_instruction = 0x20000000;
     },
     0, 0xC0, 0x40},
    {"colour type", CONTEXT_COLOUR_TYPE, [](PolygonContext& c) { c.colour_type = 3; }, 0, 0x30, 0x30},
    {"shading", CONTEXT_SHADING, [](PolygonContext& c) { c.shading = 3; }, 0, 0xA, 0xA},
    {"offset", CONTEXT_OFFSET, [](PolygonContext& c) { c.offset = 1; }, 0, 0x4, 0x4},
    {"16-bit UV", CONTEXT_UV16, [](PolygonContext& c) { c.uv16 = 1; }, 0, 0x1, 0x1},
};

TEST_F(FrontEnd, EachAppliedFieldLandsInItsBits) {
    for (const FieldCase& f : FIELD_CASES) {
        SCOPED_TRACE(f.name);
        // A fresh context for each row keeps one row's fields and compiled words from leaking into
        // the next.
        PolygonContext c = context_with(f.apply);
        f.set(c);
        draw_compile_polygon_context(&c);
        EXPECT_EQ(c.words[f.word] & f.mask, f.expected);
    }
}

// The words are filled beforehand and the fields given values that would show if they were
// written: cull mode 3 alone would set 0x18000000 in word 1. With an apply mask of 0 both words
// must come back exactly. Word 0 is not compared, because a compile sets its fixed bits even when
// nothing is applied.
TEST_F(FrontEnd, UnappliedFieldsKeepTheWordsBits) {
    PolygonContext c = context_with(0);
    c.words[1] = 0xE0000000;
    c.words[2] = 0x94000000;
    c.cull_mode = 3;
    c.source_blend = 7;
    c.fog_mode = 3;
    draw_compile_polygon_context(&c);
    EXPECT_EQ(c.words[1], 0xE0000000u);
    EXPECT_EQ(c.words[2], 0x94000000u);
}

TEST_F(FrontEnd, RefusedCompilesLeaveTheWordsAsTheyWere) {
    struct Refusal {
        const char* name;
        uint32_t apply;
        void (*set)(PolygonContext&);
    };
    const Refusal refusals[] = {
        {"strip kind 3", CONTEXT_STRIP_KIND, [](PolygonContext& c) { c.strip_kind = 3; }},
        {"source blend 12", CONTEXT_SOURCE_BLEND, [](PolygonContext& c) { c.source_blend = 12; }},
        {"destination blend 12", CONTEXT_DESTINATION_BLEND,
         [](PolygonContext& c) { c.destination_blend = 12; }},
        {"negative blend", CONTEXT_SOURCE_BLEND, [](PolygonContext& c) { c.source_blend = -1; }},
    };
    // Every refusal also applies a valid cull mode. If the compile wrote fields as it went and
    // only then met the bad one, word 1 would already hold 0x10000000. Comparing all four words
    // therefore shows that a refused compile writes nothing, not even the valid part.
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        PolygonContext c = context_with(r.apply | CONTEXT_CULL_MODE);
        c.cull_mode = 2;
        r.set(c);
        // Four different nonzero values, so that a word cleared, overwritten or swapped with
        // another is noticed.
        const uint32_t before[4] = {1, 2, 3, 4};
        memcpy(c.words, before, sizeof before);
        draw_compile_polygon_context(&c);
        EXPECT_EQ(memcmp(c.words, before, sizeof before), 0);
    }
}

TEST_F(FrontEnd, TextureRecordGivesTheTextureWordAndSizeBits) {
    TextureRecord t = {};
    // The texture word is put together from three places: the format bits as they stand, the
    // mipmap flag from the top of size_flags, and the address in units of 8 bytes, so 42 * 8
    // becomes 42. The size goes elsewhere, into the low six bits of word 2: 3 << 3 | 2 is 0x1A.
    t.format_bits = TEXTURE_4444 << 27;
    t.size_flags = 0x80000000u | 3u << 3 | 2u; // mipmapped 64 x 32
    t.address = 42 * 8;
    PolygonContext c = context_with(CONTEXT_SHADING);
    c.shading = 2;
    c.texture = &t;
    // The bank is set before the first compile too, yet the word expected there has no trace of
    // it: a 4444 texture ignores it.
    c.palette_bank = 5;
    draw_compile_polygon_context(&c);
    EXPECT_EQ(c.words[3], 0x80000000u | TEXTURE_4444 << 27 | 42u);
    EXPECT_EQ(c.words[2] & 0x3F, 0x1Au);

    // The same context is compiled again with a changed record. The texture word is replaced as a
    // whole, not merged, so the mipmap bit and the 4444 format of the first compile must be gone,
    // and bank 5 now appears from bit 21 up.
    t.format_bits = TEXTURE_PALETTE_4 << 27;
    t.size_flags = 0x8000; // the palette bank only for this word exactly
    draw_compile_polygon_context(&c);
    EXPECT_EQ(c.words[3], TEXTURE_PALETTE_4 << 27 | 5u << 21 | 42u);

    PolygonContext untextured = context_with(CONTEXT_SHADING);
    untextured.shading = 1;
    // The record is attached all the same, so it is the shading value, not a null texture pointer,
    // that keeps the texture word from being written.
    untextured.texture = &t;
    untextured.words[3] = 0x1234;
    draw_compile_polygon_context(&untextured);
    EXPECT_EQ(untextured.words[3], 0x1234u) << "not textured: the texture word stays";
}

TEST_F(FrontEnd, HeaderTypeFollowsOffsetColourTypeVolumesListAndSprite) {
    struct TypeCase {
        int32_t strip_kind, list, colour_type, offset, volume;
        int32_t type;
    };
    // The rows pair up to show which field decides. Colour type 1 counts as packed with one volume
    // but has no valid type with two. Offset matters for colour type 2 with one volume, but not
    // for colour type 3 with two. List 3 gives a modifier header whatever the colour type and
    // offset say, and a sprite is valid in list 0 but not in list 1.
    const TypeCase cases[] = {
        {0, 0, 0, 0, 0, HEADER_TYPE_PACKED},
        {0, 2, 1, 1, 0, HEADER_TYPE_PACKED},
        {0, 0, 2, 0, 0, HEADER_TYPE_FLOAT},
        {0, 4, 2, 1, 0, HEADER_TYPE_FLOAT_OFFSET},
        {0, 0, 0, 0, 1, HEADER_TYPE_TWO_VOLUMES},
        {0, 0, 3, 1, 1, HEADER_TYPE_TWO_VOLUMES},
        {0, 0, 2, 0, 1, HEADER_TYPE_TWO_VOLUMES_FLOAT},
        {0, 0, 1, 0, 1, HEADER_TYPE_INVALID},
        {2, 0, 0, 0, 0, HEADER_TYPE_SPRITE},
        {2, 1, 0, 0, 0, HEADER_TYPE_INVALID},
        {1, 1, 0, 0, 0, HEADER_TYPE_MODIFIER},
        {0, 3, 2, 1, 0, HEADER_TYPE_MODIFIER},
    };
    for (const TypeCase& t : cases) {
        // The rows have no names, so the failing one is identified by its field values.
        SCOPED_TRACE(testing::Message() << "kind " << t.strip_kind << " list " << t.list << " colour "
                                        << t.colour_type << " offset " << t.offset << " volume " << t.volume);
        PolygonContext c = context_with(CONTEXT_STRIP_KIND | CONTEXT_LIST | CONTEXT_COLOUR_TYPE |
                                        CONTEXT_OFFSET | CONTEXT_VOLUME);
        c.strip_kind = t.strip_kind;
        c.list = t.list;
        c.colour_type = t.colour_type;
        c.offset = t.offset;
        c.volume = uint8_t(t.volume);
        draw_compile_polygon_context(&c);
        // Bits 8 to 14 of word 0 hold the type as a single set bit, not as a number: type 1 shows
        // as 2 in the shifted value. A negative type can't be shifted, so for those rows the bits
        // must all be clear and bit 7 marks the header instead.
        EXPECT_EQ((c.words[0] >> 8) & 0x7F, t.type < 0 ? 0u : 1u << t.type);
        if (t.type < 0) {
            EXPECT_TRUE(c.words[0] & 0x80) << "no valid type: bit 7";
        }
        // The type must also be recoverable from word 0 alone, and agree with the bit the compile
        // stored there.
        EXPECT_EQ(draw_header_type(c.words[0]), t.type);
    }
}

// Compiles the context in place, so the caller's words are up to date afterwards, then writes a
// header through a batch that has only its header slot set. The slot is refilled with 0xEE on each
// call, which lets a test tell bytes the writer left alone from bytes it set to zero. The result
// is returned as a copy, so a later call doesn't change it.
DrawHeaderSlot written_header(PolygonContext& c) {
    static DrawHeaderSlot slot;
    memset(&slot, 0xEE, sizeof slot);
    DrawPolygonBatch batch = {nullptr, &slot, nullptr};
    draw_compile_polygon_context(&c);
    draw_write_polygon_header(&batch, &c);
    return slot;
}

// The colours array begins at byte 16, right after the four header words. The 64-byte form leaves
// a gap there and puts its two float colours at bytes 32 and 48; the 32-byte form has room for
// just one float colour, directly after the words.
TEST_F(FrontEnd, HeaderColoursGoWhereTheHeaderTypeSays) {
    const float base[4] = {1.0f, 0.5f, 0.25f, 0.0f}, offset[4] = {0.5f, 0.0f, 1.0f, 0.75f};
    PolygonContext c = context_with(CONTEXT_LIST | CONTEXT_COLOUR_TYPE | CONTEXT_OFFSET);
    c.list = 2;
    c.colour_type = 2;
    c.offset = 1;
    memcpy(c.base_colour, base, 16);
    memcpy(c.offset_colour, offset, 16);
    DrawHeaderSlot slot = written_header(c);
    EXPECT_EQ(slot.size, 64u);
    EXPECT_EQ(slot.list_type, 2u);
    EXPECT_EQ(memcmp(slot.colours + 16, base, 16), 0) << "base colour at byte 32";
    EXPECT_EQ(memcmp(slot.colours + 32, offset, 16), 0) << "offset colour at byte 48";

    // CONTEXT_OFFSET is still applied, so compiling with 0 has to clear the bit left by the
    // previous compile. If it stayed set, the header would keep its 64-byte form.
    c.offset = 0;
    slot = written_header(c);
    EXPECT_EQ(slot.size, 32u);
    EXPECT_EQ(memcmp(slot.colours, base, 16), 0) << "type 1: base colour at byte 16";

    PolygonContext sprite = context_with(CONTEXT_STRIP_KIND);
    sprite.strip_kind = 2;
    memcpy(sprite.base_colour, base, 16);
    memcpy(sprite.offset_colour, offset, 16);
    slot = written_header(sprite);
    // A sprite's colours are packed into one word each, alpha in the top byte, with fractions cut
    // off: 0.5 * 255 is 127.5 and gives 0x7F, 0.25 gives 0x3F and 0.75 gives 0xBF.
    uint32_t packed[2];
    memcpy(packed, slot.colours, 8);
    EXPECT_EQ(packed[0], 0xFF7F3F00u);
    EXPECT_EQ(packed[1], 0x7F00FFBFu);
    EXPECT_EQ(slot.size, 32u);

    PolygonContext plain = context_with(CONTEXT_LIST);
    slot = written_header(plain);
    EXPECT_EQ(slot.colours[0], 0xEE) << "type 0 writes no colours";
    EXPECT_EQ(memcmp(slot.words, plain.words, 16), 0);
}

TEST_F(FrontEnd, ShadowHeadersTakeTheirVolumeBitFromTheCheapShadowsWord) {
    PolygonContext c = context_with(CONTEXT_VOLUME);
    c.volume = 1;
    // Two volumes normally set bits 6 and 7. Bit 6 of the written header follows the cheap shadows
    // word inverted: 0 leaves it set, 1 clears it. The fixture's teardown zeroes the word again,
    // so the last value doesn't reach other tests.
    for (uint32_t cheap : {0u, 1u}) {
        memcpy(gmem_cheap_shadows(), &cheap, 4);
        DrawHeaderSlot slot = written_header(c);
        EXPECT_EQ((slot.words[0] >> 6) & 1, 1 - cheap) << cheap;
    }
}

TEST_F(FrontEnd, NoHeaderSlotNoWrite) {
    PolygonContext c = context_with(CONTEXT_LIST | CONTEXT_COLOUR_TYPE);
    c.list = 2;
    c.colour_type = 1;
    draw_compile_polygon_context(&c);
    // Taken after the compile, so that the comparison at the end covers only what the two header
    // writes do.
    const PolygonContext context_before = c;
    draw_write_polygon_header(nullptr, &c);
    // A batch whose vertex and list pointers are set but whose slot is not: neither the
    // batch, nor what it points at, nor the context is written.
    uint8_t vertex_words[64], list_info[64];
    memset(vertex_words, 0xEE, sizeof vertex_words);
    memset(list_info, 0xEE, sizeof list_info);
    DrawPolygonBatch unarmed = {vertex_words, nullptr, list_info};
    draw_write_polygon_header(&unarmed, &c);
    EXPECT_EQ(unarmed.vertex_words, vertex_words);
    EXPECT_EQ(unarmed.header, nullptr);
    EXPECT_EQ(unarmed.list_info, list_info);
    for (size_t i = 0; i < sizeof vertex_words; i++) {
        EXPECT_EQ(vertex_words[i], 0xEE) << i;
        EXPECT_EQ(list_info[i], 0xEE) << i;
    }
    EXPECT_EQ(memcmp(&c, &context_before, sizeof c), 0);
}

TEST_F(FrontEnd, DecodeFillsEveryFieldAndEveryByte) {
    struct DecodeCase {
        const char* name;
        uint32_t words[4];
        void (*expect)(RenderState&);
    };
    // Each row sets one group of header bits and names all the fields that must follow. The
    // textured and offset bits are stored twice, in the strip part and in the outer state. The
    // colour type is not copied as a number: 0x10 gives float colour, 0x20 intensity, and 0x30
    // intensity with the previous face colour, without float colour. Blend codes are kept as they
    // are in the word: 0xA0000000 >> 29 is 5.
    const DecodeCase cases[] = {
        {"textured", {0x8, 0, 0, 0}, [](RenderState& s) { s.strip.textured = 1, s.textured = 1; }},
        {"offset", {0x4, 0, 0, 0}, [](RenderState& s) { s.strip.offset = 1, s.offset = 1; }},
        {"gouraud", {0x2, 0, 0, 0}, [](RenderState& s) { s.strip.gouraud = 1; }},
        {"depth compare", {0, 0xC0000000, 0, 0}, [](RenderState& s) { s.strip.depth_compare = 6; }},
        {"cull mode", {0, 0x10000000, 0, 0}, [](RenderState& s) { s.strip.cull_mode = 2; }},
        {"z write disable", {0, 1u << 26, 0, 0}, [](RenderState& s) { s.strip.z_write_disable = 1; }},
        {"source blend", {0, 0, 0xA0000000, 0}, [](RenderState& s) { s.strip.source_blend = 5; }},
        {"destination blend", {0, 0, 3u << 26, 0}, [](RenderState& s) { s.strip.destination_blend = 3; }},
        {"fog mode", {0, 0, 3u << 22, 0}, [](RenderState& s) { s.strip.fog_mode = 3; }},
        {"use alpha", {0, 0, 1u << 20, 0}, [](RenderState& s) { s.strip.use_alpha = 1; }},
        {"ignore texture alpha",
         {0, 0, 1u << 19, 0},
         [](RenderState& s) { s.strip.ignore_texture_alpha = 1; }},
        {"flip U", {0, 0, 1u << 18, 0}, [](RenderState& s) { s.strip.flip_u = 1; }},
        {"flip V", {0, 0, 1u << 17, 0}, [](RenderState& s) { s.strip.flip_v = 1; }},
        {"clamp U", {0, 0, 1u << 16, 0}, [](RenderState& s) { s.strip.clamp_u = 1; }},
        {"clamp V", {0, 0, 1u << 15, 0}, [](RenderState& s) { s.strip.clamp_v = 1; }},
        {"filter", {0, 0, 2u << 13, 0}, [](RenderState& s) { s.strip.filter = 2; }},
        {"instruction", {0, 0, 3u << 6, 0}, [](RenderState& s) { s.strip.shading_instruction = 3; }},
        {"texture word", {0, 0, 0, 0xDEADBEEF}, [](RenderState& s) { s.strip.texture_word = 0xDEADBEEF; }},
        {"size bits",
         {0, 0, 0xFF, 0},
         [](RenderState& s) { s.strip.size_bits = 0x3F, s.strip.shading_instruction = 3; }},
        {"sprite", {0xA0000000, 0, 0, 0}, [](RenderState& s) { s.sprite = 1; }},
        {"float colour", {0x10, 0, 0, 0}, [](RenderState& s) { s.float_colour = 1; }},
        {"intensity", {0x20, 0, 0, 0}, [](RenderState& s) { s.intensity = 1; }},
        {"previous face colour",
         {0x30, 0, 0, 0},
         [](RenderState& s) { s.intensity = 1, s.previous_face_colour = 1; }},
        {"volume", {0x40, 0, 0, 0}, [](RenderState& s) { s.volume = 1; }},
        {"16-bit UV", {0x1, 0, 0, 0}, [](RenderState& s) { s.uv16 = 1; }},
    };
    for (const DecodeCase& d : cases) {
        SCOPED_TRACE(d.name);
        RenderState expected;
        // The states are compared as raw bytes, so the expected one is cleared first to give any
        // padding a known value of 0.
        memset(&expected, 0, sizeof expected);
        // The list type comes from the argument, not from word 0: the rows leave its list bits at
        // 0 and the state must still say 4.
        expected.list_type = 4;
        d.expect(expected);
        RenderState state;
        memset(&state, 0xAB, sizeof state); // the zero bytes and any other byte must be written
        draw_decode_header(&state, 4, d.words);
        EXPECT_EQ(memcmp(&state, &expected, sizeof state), 0);
    }
}

// Word 0 is an ordinary polygon header with its low bits clear: no texture, offset, Gouraud or
// 16-bit UV. The texture word is decoded even so, which makes it a handy way to get states that
// differ in one place only. The state can start uninitialised because decoding fills all of it.
RenderState state_with_texture_word(uint32_t word, int32_t list = 0) {
    const uint32_t words[4] = {0x80840000, 0, 0, word};
    RenderState s;
    draw_decode_header(&s, list, words);
    return s;
}

// A strip ends either at a vertex flagged as last or when a vertex arrives with another state. Two
// flagged strips of three stay separate although their states match. The two unflagged vertices of
// a are then pushed out by the first vertex of b, which gives counts 3, 3, 2, 2. This list 0 test
// reads the records directly; the tests on lists 2 and 4 sort the frame lists first.
TEST_F(FrontEnd, EachStripBecomesOneCapturedStripAndAStateChangeSplitsOne) {
    const RenderState a = state_with_texture_word(1), b = state_with_texture_word(2);
    const CaptureVertex v = vertex(1, 2, 0.5f);
    for (int strip = 0; strip < 2; ++strip) // two strips under identical states
        for (int i = 0; i < 3; ++i)
            draw_batch_vertex(&a, &v, i == 2);
    draw_batch_vertex(&a, &v, 0);
    draw_batch_vertex(&a, &v, 0);
    draw_batch_vertex(&b, &v, 0); // only the texture word differs
    draw_batch_vertex(&b, &v, 1);
    std::vector<FrameStrip> records = frame_records();
    ASSERT_EQ(records.size(), 4u);
    const uint32_t counts[] = {3, 3, 2, 2}, words[] = {1, 1, 1, 2};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].vertex_count, counts[i]) << i;
        EXPECT_EQ(records[i].state.texture_word, words[i]) << i;
        EXPECT_EQ(records[i].sprite_quad, 0u);
    }
}

// Of the 5000 vertices the last 904 are dropped; they don't spill into a second strip. The flag on
// vertex 4999 comes long after the limit and must still close the strip.
TEST_F(FrontEnd, AStripKeepsItsFirst4096Vertices) {
    const RenderState s = state_with_texture_word(0, 2);
    for (int i = 0; i < 5000; ++i) {
        const CaptureVertex v = vertex(float(i), 0, 1);
        draw_batch_vertex(&s, &v, i == 4999);
    }
    paint_sort_frame_lists();
    std::vector<FrameStrip> records = frame_records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].vertex_count, 4096u);
    EXPECT_EQ(records[0].list_type, 2u);
}

// Neither batched vertex is flagged as last, so the sprite itself has to push them out, and ahead
// of its own quad to keep the drawing order. The state is the same for both and its sprite field
// is 0, so the separate record and its quad mark come from the call, not from the state.
TEST_F(FrontEnd, ASpriteFlushesThePendingStripAndIsAQuadOfItsOwn) {
    const RenderState s = state_with_texture_word(3, 4);
    const CaptureVertex v = vertex(0, 0, 1);
    draw_batch_vertex(&s, &v, 0);
    draw_batch_vertex(&s, &v, 0);
    const CaptureVertex quad[4] = {vertex(0, 0, 1), vertex(1, 0, 1), vertex(0, 1, 1), vertex(1, 1, 1)};
    draw_capture_sprite(&s, quad);
    paint_sort_frame_lists();
    std::vector<FrameStrip> records = frame_records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].vertex_count, 2u);
    EXPECT_EQ(records[0].sprite_quad, 0u);
    EXPECT_EQ(records[1].vertex_count, 4u);
    EXPECT_EQ(records[1].sprite_quad, 1u);
    EXPECT_EQ(records[1].list_type, 4u);
}

// The first mark is followed by a rewind: the base colour goes back from blue to red and the
// batched vertex is forgotten without being captured. The second is followed by a commit: a vertex
// that was pending and never flagged as last comes out as a strip. Its count of 1 shows that the
// rewound vertex is not in it; otherwise there would be 2.
TEST_F(FrontEnd, TheMarkKeepsFaceColoursAndDropsOrFlushesThePendingStrip) {
    const float red[4] = {1, 1, 0, 0}, blue[4] = {1, 0, 0, 1};
    draw_set_face_colours(2, red, red);
    const RenderState s = state_with_texture_word(0, 2);
    const CaptureVertex v = vertex(0, 0, 1);
    draw_capture_mark();
    draw_set_face_colours(2, blue, nullptr);
    EXPECT_EQ(memcmp(draw_face_offset_colour(2), red, 16), 0) << "no offset colour given: kept";
    draw_batch_vertex(&s, &v, 0);
    draw_capture_rewind();
    EXPECT_EQ(memcmp(draw_face_colour(2), red, 16), 0);
    EXPECT_EQ(paint_capture_counts().strips, 0u);
    draw_batch_vertex(&s, &v, 0); // the rewound vertex is gone; this one starts anew
    draw_capture_mark();
    draw_capture_commit();
    paint_sort_frame_lists();
    std::vector<FrameStrip> records = frame_records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].vertex_count, 1u);
}

TEST_F(FrontEnd, FaceColoursOfListsPastFour) {
    const float green[4] = {1, 0, 1, 0}, grey[4] = {1, 0.5f, 0.5f, 0.5f};
    draw_set_face_colours(0, green, nullptr);
    // Setting and reading treat a list past four differently: a set is dropped, while a read falls
    // back to list 0. Had the set fallen back too, list 0 would now be grey and the next check
    // would fail.
    draw_set_face_colours(5, grey, grey); // ignored
    EXPECT_EQ(memcmp(draw_face_colour(7), green, 16), 0) << "list 7 reads list 0";
    // Lists 1 to 4 were never set here, so finding grey in one of them would mean the ignored call
    // had landed there.
    for (uint32_t list = 1; list < 5; ++list)
        EXPECT_NE(memcmp(draw_face_colour(list), grey, 16), 0) << list;
}

TEST_F(FrontEnd, ColourPackingAndFloatConversion) {
    // Components are clamped to 0 to 1 before scaling: 1.2 gives 0xFF, -0.1 gives 0 and 0.5 gives
    // 0x7F. The NaN below must come out as 0.
    EXPECT_EQ(draw_pack_colour(1.2f, -0.1f, 0.5f, 1.0f), 0xFF007FFFu);
    EXPECT_EQ(draw_pack_colour(NAN, 0, 0, 0), 0u);
    // A plain C++ cast is undefined for values outside the integer's range and for NaN, so the
    // conversion has to settle these: too large gives the maximum, too small or NaN the minimum.
    // In range it cuts toward zero, so -1.7 gives -1. 2147483520 is the largest float below 2^31
    // and must pass unchanged.
    EXPECT_EQ(draw_float_to_int(3.0e9f), INT32_MAX);
    EXPECT_EQ(draw_float_to_int(-3.0e9f), INT32_MIN);
    EXPECT_EQ(draw_float_to_int(NAN), INT32_MIN);
    EXPECT_EQ(draw_float_to_int(-1.7f), -1);
    EXPECT_EQ(draw_float_to_int(2147483520.0f), 2147483520);
}

TEST_F(FrontEnd, SixteenBitUvTakesBothHalvesOfTheFirstWord) {
    RenderState uv16 = state_with_texture_word(0);
    uv16.uv16 = 1;
    // Each 16-bit coordinate is the upper half of a float, U in the high half of the word and V in
    // the low half. 0x3F80 stands for 0x3F800000, which is 1.0, and 0x0000 for 0.0. The second
    // word, 2.0 as a float, is there to show that only the full-size form reads it.
    const uint32_t source[2] = {0x3F800000, 0x40000000};
    float u, v;
    draw_vertex_uv(&uv16, source, &u, &v);
    EXPECT_EQ(u, 1.0f);
    EXPECT_EQ(v, 0.0f);
    // Now the low half is filled as well: 0x3F00 becomes 0x3F000000, which is 0.5.
    const uint32_t halves[2] = {0x3F803F00, 0};
    draw_vertex_uv(&uv16, halves, &u, &v);
    EXPECT_EQ(v, 0.5f);
    RenderState full = state_with_texture_word(0);
    draw_vertex_uv(&full, source, &u, &v);
    EXPECT_EQ(u, 1.0f);
    EXPECT_EQ(v, 2.0f);
}

TEST_F(FrontEnd, RegisterReads) {
    // The tests write the registers directly in GameMemory through the same structures; the
    // fixture has cleared them, so any field not set here is 0.
    DrawBackgroundPlane* plane = reinterpret_cast<DrawBackgroundPlane*>(gmem_plane_colour());
    plane->length = DRAW_PLANE_UNTEXTURED_LENGTH;
    plane->vertex_words[3] = 0x00102030;
    EXPECT_EQ(draw_plane_clear_colour(), 0x00102030u);
    plane->isp = DRAW_PLANE_ISP_TEXTURED;
    EXPECT_EQ(draw_plane_clear_colour(), 0u) << "the textured form has no clear colour";
    // The ISP word goes back to 0 so that the wrong length is the sole reason for the colour being
    // refused.
    plane->isp = 0;
    plane->length = 84;
    EXPECT_EQ(draw_plane_clear_colour(), 0u);

    DrawChipState* chip = reinterpret_cast<DrawChipState*>(gmem_render_state());
    chip->plane_depth = 1.0e-7f;
    chip->cull_tolerance = 0.02f;
    EXPECT_EQ(draw_plane_depth(), 1.0e-7f);
    EXPECT_EQ(draw_cull_tolerance(), 0.02f);
    DrawFogRegisters* fog = reinterpret_cast<DrawFogRegisters*>(gmem_fog_state());
    // The top byte of the fog colour is dropped on reading, and the density keeps its low 16 bits:
    // 0x1FF09 becomes 0xFF09.
    fog->colour = 0xFF101010;
    fog->density = 0x1FF09;
    EXPECT_EQ(draw_fog_colour(), 0x101010u);
    EXPECT_EQ(draw_fog_density(), 0xFF09u);
    DrawPaletteControl* palette = reinterpret_cast<DrawPaletteControl*>(gmem_palette_control());
    // Just the two low bits count as the mode: 6 is binary 110, which leaves 2.
    palette->mode = 6;
    EXPECT_EQ(draw_palette_mode(), 2u);
    // The palette and the fog table are handed out as pointers into GameMemory itself, not as
    // copies, so a reader sees later writes to them.
    EXPECT_EQ(draw_palette_words(), reinterpret_cast<const uint32_t*>(gmem_palette_ram()));
    EXPECT_EQ(draw_fog_table(), reinterpret_cast<const uint32_t*>(gmem_fog_table()));
}

} // namespace
