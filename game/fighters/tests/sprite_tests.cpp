// The fighter sprite drawer: the unpacker against the builder's packer, the cache's pools and
// its full small pool, the depth bias, and a builder fighter's pieces in the frame's strips.
#include "draw/matrix.h"
#include "game/fighters/tests/fighter_fixture.h"
#include "game/testkit/kit_fight.h"

namespace {

std::vector<uint8_t> unpacked(const std::vector<uint8_t>& packed, size_t n) {
    std::vector<uint8_t> out(n, 0xEE);
    const uint32_t got = fighter_sprite_unpack_bounded(packed.data(), packed.data() + packed.size(),
                                                       out.data(), out.data() + n);
    out.resize(got);
    return out;
}

TEST(FighterSpriteUnpack, TheUnpackerAgreesWithTheBuildersPacker) {
    std::vector<std::vector<uint8_t>> inputs;
    std::vector<uint8_t> runs(512, 7), mixed;
    for (int i = 0; i < 700; ++i)
        mixed.push_back(uint8_t(i % 5 == 0 ? i * 31 : (i / 7) & 3));
    inputs = {runs, mixed, kit_tile_pixels(KitTile{}, 3), std::vector<uint8_t>{1, 2}};
    for (const auto& raw : inputs) {
        const std::vector<uint8_t> packed = kit_pack_sprite(raw);
        EXPECT_EQ(unpacked(packed, raw.size()), raw) << raw.size() << " bytes";
    }
    EXPECT_LT(kit_pack_sprite(runs).size(), 100u) << "runs pack as overlapping copies";
    // The unpacker stops at the end of the packed data, and at a copy from before the tile.
    const std::vector<uint8_t> packed = kit_pack_sprite(mixed);
    const std::vector<uint8_t> cut = unpacked(std::vector<uint8_t>(packed.begin(), packed.begin() + 10), 700);
    EXPECT_GT(cut.size(), 0u);
    EXPECT_LT(cut.size(), 40u);
    EXPECT_EQ(cut, std::vector<uint8_t>(mixed.begin(), mixed.begin() + long(cut.size()))) << "what there was";
    const std::vector<uint8_t> bad = {0x80, 0x30};
    EXPECT_EQ(unpacked(bad, 64).size(), 0u);
}

class FighterSprite : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        KitFighter f = kit_fighter_standard(3);
        // Tiles 0-2 of 4 x 1 (128 bytes), 5 x 1 (160) and 8 x 8 (2048); models 0-2 one piece of
        // each, model 3 three pieces of tile 0.
        f.tiles[0].across = 4, f.tiles[0].down = 1;
        f.tiles[1].across = 5, f.tiles[1].down = 1;
        f.tiles[2].across = 8, f.tiles[2].down = 8;
        f.models[3] = {KitPiece{0, 0, 0, 0}, KitPiece{8, 0, 0, 0}, KitPiece{8, 0, 0x10, 0}};
        fight_ = std::make_unique<KitFight>(f, kit_fighter_standard(12));
        ASSERT_EQ(fight_->ready(), 1);
        record_ = gmem_sprite3d_slots();
        s_ = reinterpret_cast<FighterSprites*>(record_);
        memset(s_->cache, 0, SPRITE_CACHE_BYTES);
    }
    void TearDown() override {
        fight_.reset();
        FighterTest::TearDown();
    }
    uint16_t* entry(uint32_t n) { return reinterpret_cast<uint16_t*>(s_->cache + 4 * n); }
    // The cache entry holding tile t, or 0.
    uint32_t entry_of(int t) {
        for (uint32_t n = 0; n < SPRITE_CACHE_ENTRIES; ++n)
            if (entry(n)[0] == t + 1) return n;
        return 0;
    }
    void draw(int model, float z = 10.0f) {
        draw_matrix_identity();
        draw_matrix_translate(0.0f, 0.0f, z);
        fighter_sprite_draw(record_, model, 0, 0xFF808080u);
    }
    std::unique_ptr<KitFight> fight_;
    uint8_t* record_;
    FighterSprites* s_;
};

TEST_F(FighterSprite, TileSizesPickTheirPools) {
    draw(0);
    draw(1);
    draw(2);
    const uint32_t small = entry_of(0), medium = entry_of(1), large = entry_of(2);
    EXPECT_EQ(small, 1u) << "128 bytes: the small pool";
    EXPECT_EQ(medium, 257u) << "160 bytes: the medium pool";
    EXPECT_EQ(large, 449u);
    EXPECT_EQ(entry(small)[1], 24);
    // A second draw finds its entry; the ticks age them and free them after 24 frames.
    draw(0);
    EXPECT_EQ(entry_of(0), 1u);
    for (int i = 0; i < 23; ++i)
        fighter_sprite_tick(record_);
    EXPECT_EQ(entry(1)[1], 1);
    fighter_sprite_tick(record_);
    EXPECT_EQ(entry(1)[0], 0) << "freed";
}

TEST_F(FighterSprite, AFullSmallPoolDrawsANewTileUnwritten) {
    for (uint32_t n = 1; n <= 255; ++n) {
        entry(n)[0] = uint16_t(1000 + n);
        entry(n)[1] = 24;
    }
    memset(gmem_throw_table(), 0x5A, 128);
    draw(0);
    EXPECT_EQ(entry_of(0), 0u) << "no entry";
    EXPECT_EQ(gmem_throw_table()[0], 0x5A) << "nothing unpacked";
    // With one entry free the tile is unpacked into the staging buffer and kept.
    entry(17)[0] = 0;
    draw(0);
    EXPECT_EQ(entry_of(0), 17u);
    const std::vector<uint8_t> pixels = kit_tile_pixels(KitTile{1, 1, 4, 1, {}}, 0);
    EXPECT_EQ(memcmp(gmem_throw_table(), pixels.data(), 128), 0);
}

TEST_F(FighterSprite, ModelsAtOneDepthLayerByAPieceEach) {
    const float* depths = reinterpret_cast<const float*>(gmem_throw_slots());
    draw(3, 10.0f); // three pieces
    EXPECT_FLOAT_EQ(depths[9], 3.0f / 4096);
    draw(0, 10.0f);
    EXPECT_FLOAT_EQ(depths[9], 4.0f / 4096) << "the second model goes on from the first";
    draw(0, 10.5f);
    EXPECT_FLOAT_EQ(depths[9], 4.0f / 4096) << "a depth between whole numbers uses no slot";
    fighter_sprite_tick(record_);
    EXPECT_EQ(depths[9], 0.0f);
}

TEST_F(FighterSprite, BadTablesAndTilesDrawNothing) {
    draw(5000);
    EXPECT_EQ(entry_of(0), 0u);
    s_->models = nullptr;
    draw(0);
    EXPECT_EQ(entry_of(0), 0u);
}

TEST_F(FighterSprite, AFightersPiecesReachTheFramesStrips) {
    fight_->run(1);
    const std::vector<KitStrip> strips = kit_last_strips();
    int textured = 0;
    for (const KitStrip& s : strips)
        if (s.vertex_count == 4 && (s.first_u != 0.0f || s.first_v != 0.0f || s.first_colour)) ++textured;
    EXPECT_GE(textured, 2) << strips.size() << " strips: the two fighters and their shadows";
    EXPECT_NE(entry_of(fight_->fighter(0)->frame_model), 0u) << "the fighter's tile cached";
}

} // namespace

namespace {

// The painted extent of a model: tile 0 is 16 x 8 pixels with two painted pixels, at (1, 5)
// (twiddled place 19: byte 9's high half) and (12, 0) (place 96: byte 48's low half).
TEST_F(FighterTest, ASpritesPaintedExtentFollowsItsPiecesAndMirrors) {
    KitFighter f = kit_fighter_standard(3);
    f.tiles.resize(2);
    f.tiles[0].width = 2, f.tiles[0].height = 1, f.tiles[0].across = 2, f.tiles[0].down = 1;
    f.tiles[0].pixels.assign(64, 0);
    f.tiles[0].pixels[9] = 0x30;
    f.tiles[0].pixels[48] = 0x05;
    f.tiles[1] = f.tiles[0];
    f.tiles[1].pixels.assign(64, 0); // nothing painted
    f.models = {
        {KitPiece{0, 0, 0, 0}},                         // 0: as it stands
        {KitPiece{10, 0, 0, 0}},                        // 1: moved 10 left
        {KitPiece{0, 0, int16_t(0x8000), 0}},           // 2: mirrored across its 16 pixels
        {KitPiece{0, 0, 0, 0}, KitPiece{-20, 0, 0, 0}}, // 3: two pieces, the second 20 right
        {KitPiece{0, 0, 0, 1}},                         // 4: an empty tile
    };
    KitFight fight(f, kit_fighter_standard(12));
    ASSERT_EQ(fight.ready(), 1);
    struct Case {
        int model, found, left, right;
    } cases[] = {{0, 1, 1, 12}, {1, 1, -9, 2},  {2, 1, 3, 14}, {3, 1, 1, 32},
                 {4, 0, 0, 0},  {900, 0, 0, 0}, {-1, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        int32_t left = 77, right = 77;
        EXPECT_EQ(fighter_sprite_extent(gmem_sprite3d_slots(), c.model, &left, &right), c.found);
        EXPECT_EQ(left, c.found ? c.left : 77);
        EXPECT_EQ(right, c.found ? c.right : 77);
    }
}

} // namespace
