// Loading, binding and spawning builder fighters through the real loader.
#include "game/fighters/tests/fighter_fixture.h"
#include "game/fighters/tests/sound_cues.h"
#include "runtime/gmem_ref.h"
#include "game/testkit/kit_fight.h"

namespace {

// Copies the four bytes instead of casting the pointer, so an offset can be read from any position
// in a file's bytes whatever its alignment.
uint32_t u32_at(const uint8_t* at) {
    uint32_t v;
    memcpy(&v, at, 4);
    return v;
}

// Puts the common records back to a known state before each test, after the base fixture's own
// SetUp. Tests that loop over cases call reset_records again for each case.
class FighterBinding : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        reset_records();
    }
    // The side's graphics record seen as an array of pointers: 0 to 3 are file 0's tables, 4 stays
    // null, 5 to 7 are the blocks of files 1 to 3, and 8 to 15 are the computer tables inside file
    // 3.
    void** graphics(int side) { return reinterpret_cast<void**>(gmem_fighter_aux(side)); }
    // Where a file's bytes lie after loading: the side's distance plus the file's fixed offset, so
    // the same part number works for either side.
    uint8_t* place(int side, int part) {
        return load_spot(fighter_place_distance(side) + int32_t(fighter_file_offsets[part]));
    }
};

TEST_F(FighterBinding, LoadedFilesBindTheGraphicsRecordAndTheTables) {
    KitFighter f = kit_fighter_standard(9);
    f.computer[3] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Colour 1 rather than 0, so the palette check below can tell that the binding steps over one
    // whole colour's palettes.
    fighter(1)->colour_in_use = 1;
    load(1, f);
    FighterView* v = fighter(1);
    EXPECT_EQ(v->character, 9);
    EXPECT_EQ(v->fighter_mark, 255);
    EXPECT_EQ(v->data_place, gmem_fighter_load_spot(1));
    EXPECT_EQ(v->graphics, gmem_fighter_aux(1));
    EXPECT_EQ(v->palette_slot, 8);
    const std::vector<std::vector<uint8_t>> files = kit_fighter_files(f);
    uint8_t* file0 = place(1, 0);
    ASSERT_EQ(memcmp(place(1, 1), files[1].data(), files[1].size()), 0) << "file 1 read into its block";
    // File 0 opens with four offsets counted from its own start. The expected values come from the
    // builder's untouched bytes, not from the loaded copy.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(graphics(1)[i], file0 + u32_at(files[0].data() + 4 * i)) << "entry " << i;
    EXPECT_EQ(graphics(1)[4], nullptr);
    for (int part = 1; part < 4; ++part)
        EXPECT_EQ(graphics(1)[4 + part], place(1, part)) << "block " << part;
    uint8_t* computer = place(1, 3);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(graphics(1)[8 + i], computer + u32_at(computer + 4 * i)) << "computer table " << i;
    // Computer table 3 is record entry 8 + 3 = 11, and it must hold the eight bytes set at the top
    // of the test.
    EXPECT_EQ(memcmp(graphics(1)[11], f.computer[3].data(), 8), 0);

    // Both tables relocated, the first entry (their length) included: each entry now names its
    // tile or model, whose first bytes are the builder's.
    const uint8_t* tiles = static_cast<uint8_t*>(graphics(1)[0]);
    const uint8_t* models = static_cast<uint8_t*>(graphics(1)[1]);
    const std::vector<uint8_t> tile0 = kit_tile_bytes(f.tiles[0], 0), tile5 = kit_tile_bytes(f.tiles[5], 5);
    EXPECT_EQ(memcmp(deref(u32_at(tiles)), tile0.data(), tile0.size()), 0);
    // Entry 5 lies at byte 4 * 5 = 20 of the table.
    EXPECT_EQ(memcmp(deref(u32_at(tiles + 20)), tile5.data(), tile5.size()), 0);
    // In the file the first entry is both the table's length in bytes and tile 0's offset, because
    // tile 0 follows the table directly. Once relocated it therefore points just past the last
    // entry.
    EXPECT_EQ(deref(u32_at(tiles)), tiles + 4 * f.tiles.size());
    EXPECT_EQ(u32_at(deref(u32_at(models + 4 * 7))) & 0xFFFF, 1u) << "model 7's piece count";

    // The six palettes of colour 1 queued from the side's slot 8.
    const uint8_t* colour = static_cast<uint8_t*>(graphics(1)[2]) + FIGHTER_PALETTE_BYTES;
    const PaletteBlock* blocks = game_palette_blocks();
    for (int b = 0; b < 6; ++b) {
        EXPECT_EQ(blocks[8 + b].pending, 1) << "block " << b;
        uint16_t second;
        // A block is 32 bytes of two-byte colours, so + 2 reads colour 1 of block b. The queued
        // copy has the top bit set, hence the 0x8000 in the comparison.
        memcpy(&second, colour + 32 * b + 2, 2);
        EXPECT_EQ(blocks[8 + b].colours[1], second | 0x8000);
    }
    // Six blocks from slot 8 fill 8 to 13, so 14 must stay unqueued.
    EXPECT_EQ(blocks[14].pending, 0);

    // The sprite record: the place, the two tables and the side's cache.
    const FighterSprites* sprites =
        reinterpret_cast<const FighterSprites*>(gmem_sprite3d_slots() + FIGHTER_SPRITE_SLOT_BYTES);
    EXPECT_EQ(sprites->place, gmem_fighter_load_spot(1));
    EXPECT_EQ(sprites->tiles, tiles);
    EXPECT_EQ(sprites->models, models);
    EXPECT_EQ(sprites->cache, gmem_side_tile_slots(1));
}

// Relocation turns offsets into addresses in place, so a second pass would add the base twice.
// load has already bound the data once; the first 64 bytes cover 16 entries.
TEST_F(FighterBinding, ASecondBindingRelocatesNothingAgain) {
    load(0, kit_fighter_standard(3));
    const uint8_t* tiles = static_cast<uint8_t*>(graphics(0)[0]);
    const std::vector<uint8_t> before(tiles, tiles + 64);
    fighter_bind_loaded_data(record(0));
    EXPECT_EQ(std::vector<uint8_t>(tiles, tiles + 64), before);
}

TEST_F(FighterBinding, ThePatchListStoresIntoTheLoadedFighterOnly) {
    KitFighter f = kit_fighter_standard(4);
    // Three entries: fighter 4 at file 2's offset 0x100 and file 0's byte 2, fighter 5 (not
    // loaded) at 0x200; the length word counts (length - 5) / 6 + 1 entries.
    uint8_t* list = gmem_mode_history();
    // Each entry is a leading 1, the fighter number, the byte to store and a three-byte offset
    // into the place, high byte first. 0x15A100 lands at file 2's 0x100, and 0x000002 at file 0's
    // byte 2.
    const uint8_t entries[3][6] = {
        {1, 4, 0xAB, 0x15, 0xA1, 0x00}, {1, 4, 0x77, 0x00, 0x00, 0x02}, {1, 5, 0xCD, 0x00, 0x02, 0x00}};
    // Four bytes of header and three entries of six give 22; (22 - 5) / 6 + 1 = 3 in whole
    // numbers. The list has to be written before load, since binding applies it.
    const uint16_t length = 4 + 18;
    list[0] = uint8_t(length >> 8);
    list[1] = uint8_t(length);
    memcpy(list + 4, entries, sizeof entries);
    load(0, f);
    EXPECT_EQ(place(0, 2)[0x100], 0xAB);
    EXPECT_EQ(place(0, 0)[2], 0x77);
    EXPECT_EQ(place(0, 0)[0x200], kit_fighter_files(f)[0][0x200]) << "another fighter's patch";
}

TEST_F(FighterBinding, BadOffsetsAndPatchesAreLeftOut) {
    KitFighter f = kit_fighter_standard(2);
    std::vector<std::vector<uint8_t>> files = kit_fighter_files(f);
    // File 0's fourth table past its spot, the tile table's length past it, a computer table
    // past file 3's spot.
    const uint32_t far = 0x140000, huge = 0x7FFFFFF0;
    // Byte 12 is the fourth offset of file 0, which feeds graphics entry 3.
    memcpy(files[0].data() + 12, &far, 4);
    const uint32_t tiles_at = u32_at(files[0].data());
    memcpy(files[0].data() + tiles_at, &huge, 4);
    // Byte 8 is computer table 2's offset, which feeds graphics entry 8 + 2 = 10.
    memcpy(files[3].data() + 8, &far, 4);
    for (int part = 0; part < 4; ++part)
        ASSERT_EQ(kit_put_loaded(fighter_place_distance(0) + int32_t(fighter_file_offsets[part]),
                                 files[size_t(part)]),
                  1);
    // A patch past the place and a list that claims more than its 512-byte record.
    uint8_t* list = gmem_mode_history();
    // A length of 0xFFFF claims (65535 - 5) / 6 + 1 = 10922 entries, far more than the record can
    // hold.
    list[0] = 0xFF;
    list[1] = 0xFF;
    const uint8_t outside[6] = {1, 2, 9, 0x17, 0x00, 0x00};
    memcpy(list + 4, outside, 6);
    memset(list + FIGHTER_PATCH_RECORD, 1, 64); // what lies after the record is not read
    // The files were placed by hand instead of through load, so the character is set here. It
    // matches the fighter named in the patch, which leaves the patch's offset as the reason it is
    // dropped.
    fighter(0)->next_character = 2;
    fighter_bind_loaded_data(record(0));
    EXPECT_EQ(graphics(0)[3], nullptr);
    EXPECT_EQ(graphics(0)[10], nullptr);
    // The tile table's own offset is good, so its pointer is still bound; the bad length only
    // stops its entries from being relocated.
    EXPECT_NE(graphics(0)[0], nullptr);
    EXPECT_EQ(u32_at(static_cast<uint8_t*>(graphics(0)[0])), huge) << "not relocated";
}

// ---------------------------------------------------------------- the spawn

class FighterSpawn : public FighterBinding {
  protected:
    // Ratio 1 keeps the table's health (ratio 0 takes 80 %).
    void spawn(int side, int character, int computer = 1) {
        fighter(side)->next_ratio_extra = 1;
        load(side, kit_fighter_standard(character));
        fighter(side)->computer = uint8_t(computer);
        fighter_spawn(record(side));
    }
};

TEST_F(FighterSpawn, TheSpawnStandsTheFighterAtItsStartInItsIntro) {
    game()->round_time = 99;
    // A value other than 99, so the check below proves that the spawn copies the round time.
    battle()->side_round_times[4] = 7;
    spawn(1, 11);
    FighterView* v = fighter(1);
    // Compared with memcmp because the state holds zero bytes, at which a string comparison would
    // stop.
    EXPECT_EQ(memcmp(v->state, "\x01\x07\x00\x00", 4), 0);
    EXPECT_EQ(v->collides, 1);
    EXPECT_EQ(v->x, 100);
    EXPECT_EQ(v->x_fixed & 0xFFFF, 0);
    EXPECT_EQ(v->health, 12000);
    EXPECT_EQ(v->danger_health, 3600);
    EXPECT_EQ(v->guard_meter, 48);
    EXPECT_EQ(v->faces_right, 0);
    EXPECT_EQ(v->in_intro, 1);
    EXPECT_EQ(battle()->side_round_times[4], 99);
    EXPECT_NE(v->frame, nullptr) << "animation (0, 0)";
    EXPECT_EQ(v->frame_model, 0);
    // The tables of the box and move block.
    EXPECT_NE(v->hit_data, nullptr);
    EXPECT_EQ(battle()->last_hit[1], v->hit_data);
    EXPECT_EQ(v->hurt_boxes, v->hurt_box_sets);
    EXPECT_NE(v->animation_banks, nullptr);
    int16_t dx;
    // Hit data rows are 32 bytes, so row 1 starts at byte 32.
    memcpy(&dx, static_cast<uint8_t*>(v->hit_data) + 32, 2);
    EXPECT_EQ(dx, -30) << "hit data row 1";
}

struct HealthCase {
    int character, computer, ratio, team_mode;
    int16_t health;
    int16_t expected;
};

TEST_F(FighterSpawn, MaximumHealthByFighterControlAndRatio) {
    // Products are cut toward zero: 10001 at ratio 0 is 8000.8, stored as 8000. Ratio 5 gives the
    // same health as ratio 1. The rows for fighters 46, 15 and 31 check lower health under player
    // control.
    const HealthCase cases[] = {
        {45, 0, 3, 0, 12345, 8640},  // x 0.5 (6172) then x 1.4, each toward zero
        {45, 1, 3, 0, 12345, 17283}, // a computer fighter 45 keeps its health
        {46, 0, 1, 0, 10000, 6000},  {15, 0, 1, 2, 10000, 6400}, {31, 0, 2, 0, 10000, 9360},
        {7, 0, 0, 0, 10001, 8000},   {7, 0, 1, 0, 10001, 10001}, {7, 0, 5, 0, 10001, 10001},
    };
    for (const HealthCase& c : cases) {
        kit_reset();
        reset_records();
        KitCharacter values;
        values.health = c.health;
        fighter(0)->next_ratio_extra = uint8_t(c.ratio);
        game()->team_mode = uint8_t(c.team_mode);
        load(0, kit_fighter_standard(c.character));
        // The health under test goes into the character's table row before the spawn, which works
        // out the maximum from it.
        kit_set_character(c.character, values);
        fighter(0)->computer = uint8_t(c.computer);
        fighter_spawn(record(0));
        EXPECT_EQ(fighter(0)->max_health, c.expected) << "fighter " << c.character << " ratio " << c.ratio;
    }
}

TEST_F(FighterSpawn, VersusLifeAndTheWinnersHealth) {
    game()->play_mode = 2;
    game()->versus_life[0] = 4;
    game()->winner_side = -1;
    spawn(0, 3);
    // The life setting counts eighths of the maximum: 12000 / 8 * 4 = 6000.
    EXPECT_EQ(fighter(0)->health, 12000 / 8 * 4);
    EXPECT_EQ(fighter(0)->refill_most_versus, 6000);
    // The winner of the last round keeps its health while single rounds are off.
    game()->winner_side = 0;
    fighter(0)->next_health = 777;
    fighter_spawn(record(0));
    EXPECT_EQ(fighter(0)->health, 777);
    // With single rounds on, the winner no longer carries 777 over and gets the versus share of
    // 6000 again.
    game()->single_rounds = 1;
    fighter_spawn(record(0));
    EXPECT_EQ(fighter(0)->health, 6000);
}

TEST_F(FighterSpawn, GroovesKeepTheirGaugeByTheirRule) {
    struct Case {
        int groove, won, team_mode;
        int16_t expected;
    };
    // Groove 0 keeps its gauge even after a loss, groove 3 only after a win, and groove 5 after a
    // loss in team mode 1 but not in team mode 2.
    const Case cases[] = {{0, 0, 0, 50}, {3, 0, 0, 0}, {3, 1, 0, 50}, {5, 0, 1, 50}, {5, 0, 2, 0}};
    for (const Case& c : cases) {
        kit_reset();
        reset_records();
        game()->winner_side = int8_t(c.won ? 0 : 1);
        game()->team_mode = uint8_t(c.team_mode);
        fighter(0)->team_groove = uint8_t(c.groove);
        fighter(0)->meter_kept = 50;
        spawn(0, 1);
        EXPECT_EQ(fighter(0)->meter, c.expected) << "groove " << c.groove;
    }
}

TEST_F(FighterSpawn, GrooveAbilitiesAndTheGuardMeter) {
    fighter(0)->team_groove = 2;
    fighter(1)->team_groove = 5;
    spawn(0, 14);
    spawn(1, 8);
    EXPECT_EQ(fighter(0)->has_parry, 1);
    EXPECT_EQ(fighter(0)->can_small_jump, 1);
    EXPECT_EQ(fighter(0)->roll_type, 0);
    EXPECT_EQ(fighter(0)->chain_ground, 1) << "fighter 14 chains on the ground";
    EXPECT_EQ(fighter(0)->guard_meter_max, 38);
    EXPECT_EQ(fighter(1)->has_just_defend, 1);
    EXPECT_EQ(fighter(1)->dash_type, 255);
    EXPECT_EQ(fighter(1)->chain_ground, 0);
    EXPECT_EQ(fighter(1)->guard_meter_max, 43);
    // The guard meter starts full, at the maximum worked out for this fighter.
    EXPECT_EQ(fighter(1)->guard_meter, 43);
}

TEST_F(FighterSpawn, AStartedTrainingRoundSkipsTheIntro) {
    game()->training_round_started = 1;
    spawn(0, 5);
    EXPECT_EQ(memcmp(fighter(0)->state, "\x01\x00\x00\x00", 4), 0);
    EXPECT_EQ(fighter(0)->crouching, 0);
    EXPECT_EQ(count("training_spawn_hook"), 0) << "not in play mode 3";
}

TEST_F(FighterSpawn, TheTrainingMeterFillKeepsItsCuesSilent) {
    SoundCues cues;
    // Installed before the spawn, because count only sees requests sent after the mark that
    // install sets.
    cues.install();
    game()->play_mode = 3;
    game()->meter_setting[0] = 2;
    fighter(0)->team_groove = 0;
    spawn(0, 5, 0);
    EXPECT_EQ(count("training_spawn_hook"), 1);
    EXPECT_EQ(fighter(0)->meter, 168);
    EXPECT_EQ(cues.count(112), 0) << "the switch set around the fill";
    EXPECT_EQ(meter_cues_silent, 0u) << "and cleared after it";
    // Setting 1 fills outside training too, with its cues: the second cue at 72 and 144, then
    // both at the full gauge.
    kit_reset();
    // kit_reset put the program's own sound table back, so the cues are installed again, which
    // also moves the mark past the first half's sounds.
    cues.install();
    reset_records();
    game()->meter_setting[1] = 1;
    fighter(1)->team_groove = 4;
    spawn(1, 5);
    EXPECT_EQ(fighter(1)->meter, 216);
    EXPECT_EQ(cues.count(115), 1);
    // One request each at 72, 144 and 216, the full gauge; the first cue sounds only at 216.
    EXPECT_EQ(cues.count(117), 3);
}

// The module's setup slot runs last, after every common field.
int g_guard_meter_at_setup;
// The setup slot is a plain function that can't capture a local, so it leaves what it saw in a
// global for the test to read.
void note_setup(Fighter* fighter) {
    g_guard_meter_at_setup = view(fighter)->guard_meter;
}

TEST_F(FighterSpawn, TheModulesSetupRunsLast) {
    static FighterDescriptor spy;
    spy = *kit_plain_row(0);
    spy.setup = note_setup;
    static const FighterDescriptor* table[FIGHTER_CHARACTERS];
    // Copies the whole table and swaps only row 20, so every other character keeps its descriptor.
    std::copy(fighter_descriptors, fighter_descriptors + FIGHTER_CHARACTERS, table);
    table[20] = &spy;
    fighter_set_descriptor_table(table);
    // The spawn can't leave -1 here, so a setup that was never called also fails the check.
    g_guard_meter_at_setup = -1;
    spawn(0, 20);
    // 48 is the filled guard meter; a setup run before the common fields would have seen another
    // value.
    EXPECT_EQ(g_guard_meter_at_setup, 48);
}

} // namespace
