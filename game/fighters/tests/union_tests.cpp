// The per-fighter union of the Fighter record (bytes 0x45C to 0x4A7): every fixed name at its
// place and size, the shared record table's names where it has them, and each fighter's own
// bytes inside the union; the links that shots and objects share, a fighter's newest shot among
// them.
#include "game/fighters/tests/fighter_fixture.h"
#include "runtime/state_pointers.h"
#include <stddef.h>
#include <string.h>

namespace {

const RecordField* table_field(const char* name) {
    const RecordFieldTable& t = records_field_tables[RECORD_FIGHTER];
    for (uint32_t i = 0; i < t.count; ++i)
        if (!strcmp(t.fields[i].name, name)) return &t.fields[i];
    return nullptr;
}

constexpr uint32_t UNION_FIRST = 0x45C, UNION_END = 0x4A8;

struct UnionName {
    const char* name;
    size_t offset, size;   // in the view
    uint32_t place, bytes; // where the name must lie
    int in_table;          // 1: the shared record table names it at that place
};
#define NAME(n, place, bytes, in_table)                                                                      \
    UnionName {                                                                                              \
#n, offsetof(FighterView, n), sizeof(FighterView::n), place, bytes, in_table                         \
    }

TEST(FighterUnion, EveryFixedNameLiesAtItsPlaceInsideTheUnion) {
    const UnionName names[] = {
        // The engine's bytes, and the earlier fighters' names.
        NAME(character_count, 0x45C, 1, 0),
        NAME(character_flag, 0x45D, 1, 0),
        NAME(air_move_used, 0x45C, 1, 0),
        NAME(claw_worn, 0x45C, 1, 0),
        NAME(mask_worn, 0x45D, 1, 0),
        NAME(reaction_marks, 0x45E, 2, 0),
        // The shared record table's names keep their places.
        NAME(teleport_fade, 0x464, 4, 1),
        NAME(win_hawk_done, 0x479, 1, 1),
        NAME(opponent_member, 0x47A, 1, 1),
        NAME(crystal_bits, 0x480, 16, 1),
        NAME(dance_shot, 0x490, 8, 1),
        NAME(win_hawk, 0x498, 8, 1),
        NAME(fighter47_thrown, 0x478, 1, 1),
        NAME(fighter47_pose_mark, 0x47E, 1, 1),
        // Fighter 2.
        NAME(kicks_again, 0x45E, 1, 0),
        NAME(fighter02_part, 0x45F, 1, 0),
        NAME(kick_shown, 0x460, 2, 0),
        NAME(kicks_pressed, 0x462, 2, 0),
        // Fighter 6.
        NAME(slap_button, 0x45E, 2, 0),
        NAME(slap_pressed, 0x460, 2, 0),
        NAME(slap_again, 0x462, 1, 0),
        // Fighter 22.
        NAME(fighter22_storm_over, 0x45E, 1, 0),
        NAME(fighter22_rave_step, 0x45F, 1, 0),
        NAME(fighter22_shot, 0x460, 1, 0),
        NAME(fighter22_rave_pressed, 0x461, 1, 0),
        NAME(fighter22_stage, 0x462, 1, 0),
        NAME(fighter22_storm_cues, 0x463, 1, 0),
        // Fighter 9.
        NAME(fighter09_first_hit_done, 0x45E, 1, 0),
        NAME(fighter09_hold_over, 0x45F, 1, 0),
        // Fighter 34.
        NAME(volley_button, 0x45E, 2, 0),
        NAME(volley_pressed, 0x460, 2, 0),
        NAME(volley_again, 0x462, 1, 0),
        NAME(volley_presses, 0x463, 1, 0),
        // Fighter 35: the frame voice's frame, over the engine's two catch bytes.
        NAME(voiced_frame, 0x45C, 4, 0),
        // Fighter 24.
        NAME(fighter24_follow_up, 0x45E, 1, 0),
        NAME(fighter24_count, 0x45F, 1, 0),
        NAME(fighter24_stage, 0x460, 1, 0),
        NAME(fighter24_landed, 0x461, 1, 0),
        // Fighter 41.
        NAME(rave_step, 0x45E, 1, 0),
        NAME(rave_next, 0x45F, 1, 0),
        NAME(storm_over, 0x460, 1, 0),
        NAME(wind_slice_out, 0x461, 1, 0),
        NAME(storm_hits, 0x462, 1, 0),
        NAME(win_step, 0x463, 1, 0),
        NAME(fighter41_won_with, 0x464, 1, 0),
        NAME(win_effect_over, 0x465, 1, 0),
        NAME(trail_wait, 0x466, 1, 0),
        NAME(trail_left, 0x467, 1, 0),
        NAME(fighter41_grab_again, 0x468, 2, 0),
        NAME(fighter41_grab_held, 0x46A, 1, 0),
        NAME(fighter41_grab_count, 0x46B, 1, 0),
        NAME(fighter41_effect_made, 0x46C, 1, 0),
        // Fighter 30.
        NAME(hawk_order, 0x45E, 1, 0),
        NAME(prayer_wait, 0x460, 2, 0),
        NAME(prayer_over, 0x462, 1, 0),
        NAME(hawk_picture, 0x463, 1, 0),
        NAME(hawk_fast, 0x464, 1, 0),
        NAME(on_hawk, 0x465, 1, 0),
        NAME(hawk_near, 0x466, 1, 0),
        NAME(hawk_attack, 0x468, 2, 0),
        NAME(fighter30_throw_part, 0x46A, 1, 0),
        NAME(hawk_idle_time, 0x46C, 2, 0),
        NAME(dance_press, 0x46E, 1, 0),
        // Fighter 11.
        NAME(fighter11_waveshot_over, 0x45E, 1, 0),
        NAME(fighter11_galekick_again, 0x45F, 1, 0),
        NAME(fighter11_galekick_strength, 0x460, 1, 0),
        NAME(fighter11_stage, 0x461, 1, 0),
        NAME(fighter11_hits, 0x462, 1, 0),
        NAME(fighter11_intro_wait, 0x463, 1, 0),
        NAME(fighter11_plunge_punch, 0x464, 1, 0),
        // Fighter 47.
        NAME(computer_wait, 0x45C, 2, 0),
        NAME(chain_asked, 0x45E, 1, 0),
        NAME(fighter47_step, 0x45F, 1, 0),
        NAME(tossed_speed_x, 0x460, 4, 0),
        NAME(tossed_speed_y, 0x464, 4, 0),
        NAME(tossed_accel_y, 0x468, 4, 1),
        NAME(rope_reach, 0x46C, 4, 1),
        NAME(tossed_accel_x, 0x470, 4, 0),
        NAME(fighter47_part, 0x474, 1, 0),
        NAME(fighter47_thrown, 0x478, 1, 1),
        NAME(computer_strength, 0x479, 1, 0),
        NAME(computer_kick, 0x47A, 1, 0),
        NAME(chain_voices, 0x47B, 1, 1),
        NAME(fighter47_frames, 0x47C, 1, 1),
        NAME(fighter47_pose_mark, 0x47E, 1, 1),
        // Fighters 18, 10, 26 and 23.
        NAME(fighter18_geysers, 0x45C, 1, 0),
        NAME(fighter18_wolf_stops, 0x45D, 1, 0),
        NAME(warp_fade, 0x460, 2, 0),
        NAME(fighter10_stage, 0x465, 1, 0),
        NAME(reverse_punch, 0x466, 1, 0),
        NAME(press_punch, 0x467, 1, 0),
        NAME(reverse_turned, 0x468, 1, 0),
        NAME(press_unread, 0x469, 1, 0),
        NAME(fighter26_count, 0x45C, 1, 0),
        NAME(fighter26_steps, 0x45D, 1, 0),
        NAME(fighter26_effect_shown, 0x45E, 1, 0),
        NAME(fighter26_dust_done, 0x460, 1, 0),
        NAME(fighter26_follow_up, 0x461, 1, 0),
        NAME(fighter23_serpent_asked, 0x45E, 1, 0),
        NAME(fighter23_serpent_strength, 0x45F, 1, 0),
        // Fighter 4.
        NAME(fighter04_stage, 0x461, 1, 0),
        NAME(fighter04_voiced, 0x462, 1, 0),
        // Fighter 36: its wall-bounce super began in the air.
        NAME(skyfall_in_air, 0x45E, 1, 0),
        // Fighters 37 and 16.
        NAME(twinfang_out, 0x45E, 1, 0),
        NAME(fighter16_next, 0x45E, 1, 0),
        NAME(fighter16_follow_ups, 0x45F, 1, 0),
        NAME(fighter16_presses, 0x460, 1, 0),
        NAME(fighter16_extra, 0x461, 1, 0),
        // Fighter 28.
        NAME(fighter28_dash_frames, 0x45C, 1, 0),
        NAME(fighter28_double_uppers, 0x45D, 1, 0),
        // Fighters 46 and 25 (one set of fields).
        NAME(fighter25_count, 0x45E, 1, 0),
        NAME(fighter25_regal_level, 0x45F, 1, 0),
        NAME(fighter25_bounce, 0x460, 2, 0),
        NAME(fighter46_opponent_member, 0x462, 1, 0),
        // Fighters 17 and 31 (31 runs 17's steps on the same bytes).
        NAME(fighter17_next, 0x45E, 1, 0),
        NAME(fighter17_tallies, 0x45F, 1, 0),
        NAME(fighter17_stage, 0x460, 1, 0),
        NAME(fighter17_win_stage, 0x461, 1, 0),
        NAME(fighter17_caught, 0x462, 1, 0),
        NAME(fighter17_blast_mark, 0x463, 1, 0),
        // Fighter 32: the rushes left of its super, a signed word on the union's first aligned place.
        NAME(fighter32_rushes_left, 0x460, 4, 0),
        // Fighter 27.
        NAME(fighter27_follow_up, 0x45E, 1, 0),
        NAME(fighter27_follow_up_strength, 0x45F, 1, 0),
        NAME(fighter27_hit_counted, 0x460, 1, 0),
        // Fighter 21.
        NAME(fighter21_kick_animation, 0x45E, 1, 0),
        NAME(fighter21_kick_button, 0x460, 2, 0),
        NAME(fighter21_follow_up, 0x462, 1, 0),
        NAME(fighter21_crest_asked, 0x463, 1, 0),
        NAME(fighter21_crest_strength, 0x464, 1, 0),
        NAME(fighter21_deflected_mark, 0x465, 1, 0),
        // Fighter 8 (its worn pieces' bytes above).
        NAME(claw_height, 0x460, 2, 0),
        NAME(claw_slash, 0x462, 1, 0),
        NAME(fighter08_stage, 0x463, 1, 0),
        // Fighter 7.
        NAME(roll_count, 0x45E, 1, 0),
        NAME(thunder_again, 0x45F, 1, 0),
        NAME(thunder_button, 0x460, 2, 0),
        NAME(thunder_pressed, 0x462, 2, 0),
        NAME(shave_kicks, 0x464, 2, 0),
        // Fighter 20.
        NAME(fighter20_fan_cue, 0x45E, 1, 0),
        NAME(fighter20_hits, 0x45F, 1, 0),
        NAME(fighter20_timer, 0x460, 2, 0),
        NAME(fighter20_comet_way, 0x462, 1, 0),
        // Fighter 14.
        NAME(fighter14_count, 0x45E, 1, 0),
        NAME(fighter14_hits, 0x45F, 1, 0),
        NAME(fighter14_beside, 0x460, 4, 0),
        NAME(fighter14_illusion, 0x464, 1, 0),
        NAME(fighter14_striking, 0x465, 1, 0),
        NAME(fighter14_stage, 0x466, 1, 0),
        // Fighter 12.
        NAME(spike_frames, 0x45E, 1, 0),
        NAME(arrow_from_air, 0x45F, 1, 0),
        NAME(arrow_frames, 0x460, 1, 0),
        NAME(rowdy_part, 0x461, 1, 0),
        NAME(grab_height, 0x462, 2, 0),
        NAME(intro_wait, 0x464, 2, 0),
        NAME(strike_asked, 0x466, 1, 0),
        NAME(strike_strength, 0x467, 1, 0),
        // Fighter 5 (its air_move_used and the table's teleport_fade above).
        NAME(fighter05_frames, 0x45E, 1, 0),
        NAME(pose_stage, 0x45F, 1, 0),
        NAME(teleport_from, 0x460, 2, 0),
    };
    for (const UnionName& n : names) {
        EXPECT_EQ(n.offset, n.place) << n.name;
        EXPECT_EQ(n.size, n.bytes) << n.name;
        EXPECT_GE(n.offset, UNION_FIRST) << n.name;
        EXPECT_LE(n.offset + n.size, UNION_END) << n.name;
        const RecordField* f = table_field(n.name);
        EXPECT_EQ(f != nullptr, n.in_table == 1) << n.name;
        if (f) {
            EXPECT_EQ(f->offset, n.place) << n.name;
            EXPECT_EQ(f->size, n.bytes) << n.name;
        }
    }
    // The fields the modules' own bytes sit beside: the record's last name before the union and
    // its first after it keep their places.
    ASSERT_NE(table_field("opponent"), nullptr);
    EXPECT_LE(table_field("opponent")->offset + table_field("opponent")->size, UNION_FIRST);
    ASSERT_NE(table_field("order_substate"), nullptr);
    EXPECT_GE(table_field("order_substate")->offset, UNION_END);
}

// The bytes a shot (a shot record in the Fighter layout) and an object share by name: the owner
// link, the character, the item and the side lie at one place in both views.
TEST(FighterUnion, ShotsAndObjectsShareTheOwnerLinkCharacterItemAndSide) {
    const struct {
        const char* name;
        size_t shot, object, place;
    } rows[] = {
        {"parent", offsetof(FighterView, parent), offsetof(ObjectView, parent), 0x28},
        {"character", offsetof(FighterView, character), offsetof(ObjectView, character), 0x01},
        {"item", offsetof(FighterView, item), offsetof(ObjectView, item), 0x35},
        {"side", offsetof(FighterView, object_side), offsetof(ObjectView, side), 0xA4},
        // A fighter's newest shot lies in the word the save's pointer walk takes as an object's
        // namer.
        {"newest_shot", offsetof(FighterView, newest_shot), offsetof(ObjectView, namer), 0x20},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.shot, r.place) << r.name;
        EXPECT_EQ(r.object, r.place) << r.name;
    }
    EXPECT_EQ(sizeof(FighterView::parent), 8u);
    EXPECT_EQ(sizeof(FighterView::newest_shot), 8u);
    EXPECT_EQ(offsetof(FighterView, projectile_wait), 167u) << "a shot's pause after a hit";
}

// The motion words of a moving effect object: speeds and accelerations side by side, the x
// acceleration the effect view's; none of them in the save's pointer words (0xD8-0x10F).
TEST(FighterUnion, AnEffectObjectsMotionWordsLieSideBySide) {
    const struct {
        const char* name;
        size_t offset, size, place;
    } rows[] = {
        {"effect_speed_x", offsetof(ObjectView, effect_speed_x), sizeof(ObjectView::effect_speed_x), 0xA8},
        {"effect_speed_y", offsetof(ObjectView, effect_speed_y), sizeof(ObjectView::effect_speed_y), 0xAC},
        {"effect_accel_x", offsetof(ObjectView, effect_accel_x), sizeof(ObjectView::effect_accel_x), 0xB0},
        {"effect_accel_y", offsetof(ObjectView, effect_accel_y), sizeof(ObjectView::effect_accel_y), 0xB4},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.offset, r.place) << r.name;
        EXPECT_EQ(r.size, 4u) << r.name;
        EXPECT_LT(r.offset + r.size, 0xD8u) << r.name;
    }
}

// The bytes of a fighter's effect object drawn with it: its layer and the object animation it
// shows, beside the effect view's offset words (kind 164 keeps its offset in effect_x/effect_y)
// and outside the save's pointer words (0xD8-0x10F).
TEST(FighterUnion, AnEffectObjectsLayerAndPictureLieBesideItsOffsetWords) {
    const struct {
        const char* name;
        size_t offset, size, place, bytes;
    } rows[] = {
        {"picture_shown", offsetof(ObjectView, picture_shown), sizeof(ObjectView::picture_shown), 0x36, 1},
        {"drawn_with", offsetof(ObjectView, drawn_with), sizeof(ObjectView::drawn_with), 0xA7, 1},
        {"effect_x", offsetof(ObjectView, effect_x), sizeof(ObjectView::effect_x), 0xA8, 4},
        {"effect_y", offsetof(ObjectView, effect_y), sizeof(ObjectView::effect_y), 0xAC, 4},
        {"count", offsetof(ObjectView, count), sizeof(ObjectView::count), 0xA6, 1},
        {"number", offsetof(ObjectView, number), sizeof(ObjectView::number), 0x34, 1},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.offset, r.place) << r.name;
        EXPECT_EQ(r.size, r.bytes) << r.name;
        EXPECT_LT(r.offset + r.size, 0xD8u) << r.name;
    }
}

// Fighter.newest_shot is a host pointer a save carries: the save's walk tags it as a pointer
// into the block and puts it back.
class FighterUnionSave : public FighterTest {};

TEST_F(FighterUnionSave, TheNewestShotLinkIsTaggedAndUntaggedAsABlockPointer) {
    obj_shot_pool_init();
    Fighter* shot = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_FRONT));
    ASSERT_NE(shot, nullptr);
    fighter(0)->newest_shot = shot;
    ASSERT_EQ(gmem_tag_pointers(), 1);
    EXPECT_EQ(reinterpret_cast<uint64_t>(fighter(0)->newest_shot),
              STATE_TAG_BLOCK | uint64_t(reinterpret_cast<uint8_t*>(shot) - gmem_base()))
        << "tagged as a pointer into the block";
    ASSERT_EQ(gmem_untag_pointers(), 1);
    EXPECT_EQ(fighter(0)->newest_shot, shot);
}

} // namespace

namespace {

// The part objects' names: drawn_with, and the part animation shown at the byte the engine's
// parts keep it in; neither in the save's pointer words.
TEST(FighterUnion, ThePartObjectsDrawnWithAndShownPictureHaveTheirPlaces) {
    EXPECT_EQ(offsetof(ObjectView, drawn_with), 0xA7u);
    EXPECT_EQ(sizeof(ObjectView::drawn_with), 1u);
    EXPECT_EQ(offsetof(ObjectView, picture_shown), offsetof(ObjectView, option_row));
    EXPECT_EQ(sizeof(ObjectView::picture_shown), 1u);
    for (size_t at : {offsetof(ObjectView, drawn_with), offsetof(ObjectView, picture_shown)}) {
        EXPECT_FALSE(at >= 0xD8 && at < 0x110) << at;
        EXPECT_FALSE(at >= 0x20 && at < 0x30) << at;
        EXPECT_FALSE(at >= 0x40 && at < 0x48) << at;
    }
}

// Fighter 8's worn pieces keep their marks left in a byte of their own, off the words the save
// reads as pointers.
TEST(FighterUnion, Fighter8sWornPiecesKnocksLeftHaveTheirPlace) {
    const size_t at = offsetof(ObjectView, knocks_left);
    EXPECT_EQ(at, 0xA7u);
    EXPECT_EQ(sizeof(ObjectView::knocks_left), 1u);
    EXPECT_FALSE(at >= 0xD8 && at < 0x110);
    EXPECT_FALSE(at >= 0x20 && at < 0x30);
    EXPECT_FALSE(at >= 0x40 && at < 0x48);
}

} // namespace

namespace {

// Fighter 27's background figure: its watching state (routine level 1), the remembered state of
// the fighter it watches in the byte after it, its picture at the versus view's byte and its
// partner in the namer word (a pointer the save's walk takes); none of the bytes in the save's
// other pointer words.
TEST(FighterUnion, TheFiguresBytesLieBesideItsStageAndItsPartnerInTheNamerWord) {
    EXPECT_EQ(offsetof(ObjectView, stage), 5u);
    EXPECT_EQ(offsetof(ObjectView, figure_remembered), 6u);
    EXPECT_EQ(offsetof(ObjectView, figure_picture), 7u);
    EXPECT_EQ(sizeof(ObjectView::figure_remembered), 1u);
    EXPECT_EQ(offsetof(ObjectView, namer), 0x20u);
    for (size_t at : {offsetof(ObjectView, figure_remembered), offsetof(ObjectView, figure_picture)}) {
        EXPECT_FALSE(at >= 0xD8 && at < 0x110) << at;
        EXPECT_FALSE(at >= 0x20 && at < 0x30) << at;
        EXPECT_FALSE(at >= 0x40 && at < 0x48) << at;
    }
}

} // namespace

// Fighter 14's followers: their fields lie past the save's pointer words (0xD8-0x10F), where the
// circle pointer and the animation table pointer are the only pointers.
TEST(FighterUnion, FighterFourteensFollowerFieldsLieOutsideThePointerWords) {
    const struct {
        const char* name;
        size_t offset, size, place, bytes;
    } rows[] = {
        {"aura_pattern", offsetof(ObjectView, aura_pattern), sizeof(ObjectView::aura_pattern), 344, 1},
        {"aura_in_front", offsetof(ObjectView, aura_in_front), sizeof(ObjectView::aura_in_front), 345, 1},
        {"aura_backward", offsetof(ObjectView, aura_backward), sizeof(ObjectView::aura_backward), 346, 1},
        {"aura_flipped", offsetof(ObjectView, aura_flipped), sizeof(ObjectView::aura_flipped), 347, 1},
        {"aura_x", offsetof(ObjectView, aura_x), sizeof(ObjectView::aura_x), 348, 2},
        {"aura_y", offsetof(ObjectView, aura_y), sizeof(ObjectView::aura_y), 350, 2},
        {"aura_middle_x", offsetof(ObjectView, aura_middle_x), sizeof(ObjectView::aura_middle_x), 352, 2},
        {"aura_middle_y", offsetof(ObjectView, aura_middle_y), sizeof(ObjectView::aura_middle_y), 354, 2},
        {"aura_point", offsetof(ObjectView, aura_point), sizeof(ObjectView::aura_point), 356, 2},
        {"aura_point_mask", offsetof(ObjectView, aura_point_mask), sizeof(ObjectView::aura_point_mask), 358,
         2},
        {"aura_slowing_x", offsetof(ObjectView, aura_slowing_x), sizeof(ObjectView::aura_slowing_x), 360, 4},
        {"aura_slowing_y", offsetof(ObjectView, aura_slowing_y), sizeof(ObjectView::aura_slowing_y), 364, 4},
        {"aura_target_x", offsetof(ObjectView, aura_target_x), sizeof(ObjectView::aura_target_x), 368, 4},
        {"aura_target_y", offsetof(ObjectView, aura_target_y), sizeof(ObjectView::aura_target_y), 372, 4},
        {"aura_held_x", offsetof(ObjectView, aura_held_x), sizeof(ObjectView::aura_held_x), 376, 4},
        {"aura_held_y", offsetof(ObjectView, aura_held_y), sizeof(ObjectView::aura_held_y), 380, 4},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.offset, r.place) << r.name;
        EXPECT_EQ(r.size, r.bytes) << r.name;
        EXPECT_TRUE(r.offset >= 0x110u || r.offset + r.size <= 0xD8u) << r.name;
    }
    EXPECT_EQ(offsetof(ObjectView, aura_circle), 256u);
    EXPECT_EQ(offsetof(ObjectView, aura_animations), 264u);
}

namespace {

// Fighter 38's two swinging shots (its crystal_bits, the union's pointer words at 0x480 and
// 0x488) are host pointers a save carries: the save's walk tags both as pointers into the block
// and puts them back.
class Fighter38UnionSave : public FighterTest {};

TEST_F(Fighter38UnionSave, BothCrystalSlotsAreTaggedAndUntaggedAsBlockPointers) {
    EXPECT_EQ(offsetof(FighterView, crystal_bits), 0x480u);
    EXPECT_EQ(sizeof(FighterView::crystal_bits), 16u);
    obj_shot_pool_init();
    Fighter* shots[2];
    for (Fighter*& shot : shots) {
        shot = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_FRONT));
        ASSERT_NE(shot, nullptr);
    }
    fighter(0)->crystal_bits[0] = shots[0];
    fighter(0)->crystal_bits[1] = shots[1];
    ASSERT_EQ(gmem_tag_pointers(), 1);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(reinterpret_cast<uint64_t>(fighter(0)->crystal_bits[i]),
                  STATE_TAG_BLOCK | uint64_t(reinterpret_cast<uint8_t*>(shots[i]) - gmem_base()))
            << "slot " << i;
    ASSERT_EQ(gmem_untag_pointers(), 1);
    EXPECT_EQ(fighter(0)->crystal_bits[0], shots[0]);
    EXPECT_EQ(fighter(0)->crystal_bits[1], shots[1]);
}

} // namespace
