// Boxes and hit detection with builder fighters: the attack test's boxes, edges, hit ids and
// juggles; the pushing apart; shot clashes and reflections; the box-set selector.
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/tests/hit_fixture.h"

namespace {

// Tests boxes on fighters and shots placed by hand: each case sets positions, animation frames and
// flags on the records, makes one engine call and reads back what it wrote. Fighter 0 attacks and
// fighter 1 is the victim; the shot tests add shots that borrow fighter 0's boxes. Records and box
// data carry over from one case to the next, so each loop sets again whatever its call reads or
// changes. The last tests cover how box pointers are chosen from the loaded block, where a bad
// number has to leave them as they were.
TEST_F(HitBoxes, TheAttackBoxTouchesHurtBoxesEdgesIncluded) {
    struct Case {
        const char* name;
        int16_t victim_x;
        uint32_t victim_animation;
        uint8_t touched; // the attacker's boxes_touched
    };
    // The attack centre is at x 30, y 50 (facing right, dx -30 mirrored); the body box at
    // height 40 is 16 wide: the x distance may reach 36.
    const Case cases[] = {
        {"body box, well inside", 40, 0, 0x2},
        {"body box, edges touching", 66, 0, 0x2},
        {"one past the edge", 67, 0, 0},
        {"hurt set 0 on the frame: unhittable", 40, ANIM_UNHITTABLE, 0},
        {"untouchable frame", 40, ANIM_UNTOUCHABLE, 0},
        {"index 0 removes the body and leg boxes", 40, ANIM_HEAD_ONLY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(0, 0, 0, 1);
        place(1, c.victim_x);
        anim_set_fighter(record(0), 0, ANIM_ATTACKS);
        anim_set_fighter(record(1), 0, c.victim_animation);
        // A touching case leaves its hit and hit id on the victim, and an id already taken stops
        // the next test from running, so all three are cleared.
        fighter(1)->hit = nullptr;
        fighter(1)->hit_by = nullptr;
        fighter(1)->hit_id_taken = 0;
        hit_test_attack(record(0), record(1));
        EXPECT_EQ(fighter(0)->boxes_touched, c.touched);
        EXPECT_EQ(fighter(1)->hit != nullptr, c.touched != 0);
        if (c.touched) {
            EXPECT_EQ(fighter(1)->hit, hit_data_row(record(0), 1));
            EXPECT_EQ(fighter(1)->hit_by, static_cast<void*>(record(0)));
            // The contact record holds the attack box's centre, 30 and 50, followed by the centre
            // of the hurt box it touched, the victim's x and 40.
            EXPECT_EQ(contact_word(1, 1, 0), 30);
            EXPECT_EQ(contact_word(1, 1, 1), 50);
            EXPECT_EQ(contact_word(1, 1, 2), uint16_t(c.victim_x));
            EXPECT_EQ(contact_word(1, 1, 3), 40);
            // The distance is the height difference plus the x difference, not a straight line.
            // The heights give 50 - 40 = 10, so a victim at 40 gets 10 + 10 = 20 and one at 66
            // gets 10 + 36 = 46.
            EXPECT_EQ(fighter(1)->contact_distance[1], 10 + (c.victim_x - 30));
        }
    }
    // The untouchable frame is touched by an attacker that hits on any frame.
    anim_set_fighter(record(1), 0, ANIM_UNTOUCHABLE);
    place(1, 40);
    // Everything else is as in the untouchable case above, so this flag alone turns the miss into
    // a touch.
    fighter(0)->hits_any_frame = 1;
    hit_test_attack(record(0), record(1));
    EXPECT_EQ(fighter(0)->boxes_touched, 0x2);
}

TEST_F(HitBoxes, HitIdsAndJugglesDecideWhetherTheTestRuns) {
    struct Case {
        const char* name;
        uint8_t hit_id_taken, row_hit_id, airborne, juggle_count, juggle_free;
        uint16_t custom_combo;
        int hits;
    };
    // The ids are compared as whole bytes, so 0x85 doesn't match a taken 5. For an airborne victim
    // a juggle count of 2 still passes and 3 doesn't; the last three cases keep the 3 and each
    // lift the limit by one condition: custom combo, juggle-free time or standing on the ground.
    const Case cases[] = {
        {"a fresh hit", 0, 5, 0, 0, 0, 0, 1},
        {"the same hit id again", 5, 5, 0, 0, 0, 0, 0},
        {"bit 7 never matches", 5, 0x85, 0, 0, 0, 0, 1},
        {"airborne at the limit", 0, 5, 255, 2, 0, 0, 1},
        {"airborne past the limit", 0, 5, 255, 3, 0, 0, 0},
        {"past the limit, in the attacker's custom combo", 0, 5, 255, 3, 0, 20, 1},
        {"past the limit, the victim's juggle-free time", 0, 5, 255, 3, 4, 0, 1},
        {"past the limit on the ground", 0, 5, 0, 3, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(0, 0, 0, 1);
        place(1, 40);
        anim_set_fighter(record(0), 0, ANIM_ATTACKS);
        anim_set_fighter(record(1), 0, 0);
        // Writes into the loaded hit data itself, so the id stays in the row until the next case
        // overwrites it.
        uint8_t* row = const_cast<uint8_t*>(hit_data_row(record(0), 1));
        ASSERT_NE(row, nullptr);
        row[HIT_ID] = c.row_hit_id;
        // Cleared so that a hit from the case before can't pass for one from this call.
        fighter(1)->hit = nullptr;
        fighter(1)->hit_id_taken = c.hit_id_taken;
        fighter(1)->airborne = c.airborne;
        fighter(1)->juggle_count = c.juggle_count;
        fighter(1)->juggle_free_time = c.juggle_free;
        fighter(0)->custom_combo_time = c.custom_combo;
        hit_test_attack(record(0), record(1));
        EXPECT_EQ(fighter(1)->hit != nullptr, c.hits != 0);
    }
}

TEST_F(HitBoxes, PushingApartByOverlapWallsAndFacing) {
    // Body boxes 14 wide either side at height 40, 40 high: x distances below 28 overlap.
    struct Case {
        const char* name;
        int16_t x0, x1, y1;
        uint8_t wall0, wall1, faces_right1, pass0;
        int pushing;
        int16_t after0, after1;
    };
    // The overlap is 28 minus the x distance. At 18 it is 10, and each moves 5; at 17 it is 11,
    // halved to 5 in whole numbers, which leaves them 27 apart. At 28 it is 0: the fighters count
    // as pushing but don't move, while touching in height, 80 apart, counts as nothing. With
    // player 1 at the right wall, player 0 takes all 10.
    const Case cases[] = {
        {"apart", -50, 50, 0, 0, 0, 0, 0, 0, -50, 50},
        {"touching vertically does not push", 0, 10, 80, 0, 0, 0, 0, 0, 0, 10},
        {"touching horizontally pushes 0", 0, 28, 0, 0, 0, 0, 0, 1, 0, 28},
        {"overlap 10, halves", 0, 18, 0, 0, 0, 0, 0, 1, -5, 23},
        {"an odd overlap leaves one unit", 0, 17, 0, 0, 0, 0, 0, 1, -5, 22},
        {"player 1 at the right wall facing left pushes player 0", 0, 18, 0, 0, 2, 0, 0, 1, -10, 18},
        {"player 1 at the right wall facing right: player 0 pushes, moves back", 0, 18, 0, 0, 2, 1, 0, 1, -10,
         18},
        {"player 0 passes through: player 1 pushes", 0, 18, 0, 0, 0, 0, 1, 1, -5, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(0, c.x0, 0, 1);
        place(1, c.x1, c.y1, c.faces_right1);
        fighter(0)->at_wall = c.wall0;
        fighter(1)->at_wall = c.wall1;
        fighter(0)->pass_through = c.pass0;
        hit_push_fighters();
        EXPECT_EQ(fighter(0)->pushing, c.pushing);
        EXPECT_EQ(fighter(1)->pushing, c.pushing);
        EXPECT_EQ(fighter(0)->x, c.after0);
        EXPECT_EQ(fighter(1)->x, c.after1);
        // The call uses the flag up: the last case sets it to 1 and finds it 0 afterwards.
        EXPECT_EQ(fighter(0)->pass_through, 0);
    }
}

TEST_F(HitBoxes, ABodyBoxOfTheFrameIsNeededAndThrownFightersAreNotPushed) {
    place(0, 0, 0, 1);
    place(1, 10);
    // They stand 10 apart, well inside the reach of 28, so only the throw role keeps them from
    // being pushed.
    fighter(1)->throw_role = 1;
    hit_push_fighters();
    EXPECT_EQ(fighter(0)->pushing, 0);
    EXPECT_EQ(fighter(1)->x, 10);
    fighter(1)->throw_role = 0;
    uint8_t* set = static_cast<uint8_t*>(fighter(1)->hurt_boxes);
    // Byte 3 of the frame's hurt set is the index of its body box, and 0 means the frame has none.
    set[3] = 0;
    hit_push_fighters();
    EXPECT_EQ(fighter(0)->pushing, 0);
    set[3] = 1;
    hit_push_fighters();
    EXPECT_EQ(fighter(0)->pushing, 1);
    // With the index back the push works: the overlap is 28 - 10 = 18, so each moves 9, to -9 and
    // 19.
    EXPECT_EQ(fighter(0)->x, -9);
    EXPECT_EQ(fighter(1)->x, 19);
}

// Adds shots to the boxer set-up. Each starts with an empty shot pool and is made facing the other
// side, side 0's moving right and side 1's left, so a test only gives position, mark and hits.
class ShotClash : public HitBoxes {
  protected:
    void SetUp() override {
        HitBoxes::SetUp();
        obj_shot_pool_init();
    }
    // A live shot of a side at x with the fighters' first hurt box (10 wide) as its own.
    static Fighter* shot(int side, int16_t x, uint8_t mark, int16_t hits) {
        // Taken from the pool, so the shot is found by the clash test without being passed to it.
        Fighter* s = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, 0));
        EXPECT_NE(s, nullptr);
        FighterView* v = view(s);
        v->active = 1;
        v->collides = 1;
        v->state[0] = 1;
        v->owner_side = uint8_t(side);
        v->faces_right = uint8_t(side == 0);
        // Goes through unsigned types so that a negative x can be shifted: -15 becomes 0xFFF1,
        // then 0xFFF10000, which is -15 in 16.16.
        v->x_fixed = int32_t(uint32_t(uint16_t(x)) << 16);
        v->projectile_marks[0] = mark;
        v->health = hits;
        v->speed_x = side == 0 ? 0x20000 : -0x20000;
        v->accel_x = 0x100;
        // Points into fighter 0's loaded data whichever side owns the shot, so all shots have the
        // same box and fighter 0 must be loaded first.
        v->hurt_boxes = static_cast<uint8_t*>(fighter(0)->hurt_box_sets) + 8;
        v->hurt_box_tables[0] = fighter(0)->hurt_box_tables[0];
        return s;
    }
};

TEST_F(ShotClash, TwoPlainShotsBothLoseAHit) {
    // The hit count can reach 0 and the shot still lives; it ends when a clash takes it below. So
    // a goes from 1 to 0 and stays, while b goes from 0 to -1 and ends.
    Fighter* a = shot(0, 0, 1, 1);
    // 20 apart with boxes reaching 10 either way, so the edges just meet, which is enough for a
    // clash.
    Fighter* b = shot(1, 20, 1, 0);
    Fighter* distant = shot(1, 200, 1, 1);
    hit_clash_shots();
    EXPECT_EQ(view(a)->health, 0);
    EXPECT_EQ(view(a)->connected, 254);
    EXPECT_EQ(view(a)->collides, 2) << "one clash, not one a pair order";
    EXPECT_EQ(view(a)->state[0], 1);
    EXPECT_EQ(view(a)->state[1], 1);
    EXPECT_EQ(view(b)->health, -1) << "its last hit: it ends";
    EXPECT_EQ(view(b)->state[0], 2);
    EXPECT_EQ(view(b)->state[1], 0);
    EXPECT_EQ(view(distant)->collides, 1);
    EXPECT_EQ(view(distant)->health, 1);
}

TEST_F(ShotClash, AShotThatGoesOnIsSpentAndShotsOfOneSideNeverClash) {
    Fighter* a = shot(0, 0, 1, 1);
    view(a)->goes_on = 1;
    Fighter* b = shot(1, 20, 1, 1);
    // 15 from a and 35 from b, where the reach is 20. It overlaps only the shot of its own side,
    // so its unchanged collides value shows that such pairs are passed over.
    Fighter* same = shot(0, -15, 1, 1); // over a, not over b
    hit_clash_shots();
    EXPECT_EQ(view(a)->connected, 253);
    EXPECT_EQ(view(a)->attack_spent, 1);
    // Being spent takes the place of losing a hit: a keeps its 1 while b goes down to 0.
    EXPECT_EQ(view(a)->health, 1);
    EXPECT_EQ(view(b)->health, 0);
    EXPECT_EQ(view(same)->collides, 1);
}

TEST_F(ShotClash, AReflectorTurnsAPlainShotAtOneAndAHalfTimesItsSpeed) {
    Fighter* plain = shot(0, 0, 1, 2);
    // The mark 0x81 makes this the reflector; the plain shots carry 1.
    Fighter* reflector = shot(1, 20, 0x81, 1);
    view(reflector)->custom_combo_time = 7;
    fighter(1)->projectiles = 1;
    fighter(0)->projectiles = 1;
    fighter(0)->projectile = plain;
    hit_clash_shots();
    const FighterView* p = view(plain);
    // 0x20000 * 1.5 = 0x30000, turned round. The acceleration is only turned, not scaled.
    EXPECT_EQ(p->speed_x, -0x30000);
    EXPECT_EQ(p->accel_x, -0x100);
    EXPECT_EQ(p->owner_side, 1);
    EXPECT_EQ(p->faces_right, 0);
    EXPECT_EQ(p->projectile_marks[0], 0);
    EXPECT_EQ(p->projectile_taken, 1);
    // The reflected shot takes over the reflector's custom combo time as well as its side.
    EXPECT_EQ(p->custom_combo_time, 7);
    EXPECT_EQ(p->health, 2) << "the plain shot keeps its hits";
    EXPECT_EQ(view(reflector)->health, 0) << "the reflector loses one";
    // The count moves with the shot, from 1 to 2 here and from 1 to 0 for the old owner, whose
    // projectile pointer is cleared too.
    EXPECT_EQ(fighter(1)->projectiles, 2);
    EXPECT_EQ(fighter(1)->counter_mark, 0xFF);
    EXPECT_EQ(fighter(1)->projectile, static_cast<void*>(plain));
    EXPECT_EQ(fighter(0)->projectiles, 0);
    EXPECT_EQ(fighter(0)->projectile, nullptr);
}

// The counts a reflection moves never wrap: an uncounted shot (a count of 0, a loaded state's
// or a hit object's) is taken back from no one, and a count at its top stays there.
TEST_F(ShotClash, AReflectionNeverTakesACountBelowZeroOrPastItsTop) {
    const struct {
        const char* name;
        uint8_t owner_count, reflector_count;
        // One below 0 would wrap to 255 in a byte and one above 0xFF to 0, so both ends have to
        // hold.
        uint8_t owner_after, reflector_after;
    } cases[] = {
        {"the owner's count was 0", 0, 0, 0, 1},
        {"the reflector side's count at its top", 1, 0xFF, 0, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the pool, so the shots of the case before can't join this clash.
        obj_shot_pool_init();
        Fighter* plain = shot(0, 0, 1, 2);
        shot(1, 20, 0x81, 1);
        fighter(0)->projectiles = c.owner_count;
        fighter(1)->projectiles = c.reflector_count;
        hit_clash_shots();
        EXPECT_EQ(view(plain)->projectile_taken, 1) << "reflected";
        EXPECT_EQ(fighter(0)->projectiles, c.owner_after);
        EXPECT_EQ(fighter(1)->projectiles, c.reflector_after);
    }
}

TEST_F(HitBoxes, BoxSetsAreSelectedFromTheBoxBlockAndABadNumberChangesNothing) {
    void* sets = fighter(0)->hurt_box_sets;
    void* hits = fighter(0)->hit_data;
    // Cleared first, so finding the old pointers again proves that the call wrote them.
    fighter(0)->hurt_box_sets = nullptr;
    fighter(0)->hit_data = nullptr;
    hit_select_box_set(record(0), 0);
    EXPECT_EQ(fighter(0)->hurt_box_sets, sets);
    EXPECT_EQ(fighter(0)->hit_data, hits);
    fighter(0)->hit_data = nullptr;
    // The pointer stays null for a number that is too large and for a negative one, so neither
    // wrote anything.
    hit_select_box_set(record(0), 100000000);
    EXPECT_EQ(fighter(0)->hit_data, nullptr);
    hit_select_box_set(record(0), -1);
    EXPECT_EQ(fighter(0)->hit_data, nullptr);
    // The row form: set by the health word, row by n.
    fighter(0)->health = 0;
    // With the health word at 0 this is row 0 of set 0, the same hit data the plain selector gave.
    hit_select_box_set_row(record(0), 0);
    EXPECT_EQ(fighter(0)->hit_data, hits);
}

// A shot's row (its set by its health word) whose row, or one of whose three offsets, lies
// outside the owner's box file selects nothing: the shot keeps its boxes, and one line is logged.
TEST_F(ShotClash, ABoxSetRowOrOffsetOutsideTheBoxFileSelectsNothing) {
    KitFighter k = boxer(3);
    // Two sets of two rows, so that set 1 and row 1 exist and the first case has something valid
    // to select.
    k.box_sets = 2;
    k.box_set_rows = 2;
    obj_fighter_reset(0);
    kit_load_fighter(0, k);
    uint8_t* block = static_cast<uint8_t* const*>(fighter(0)->graphics)[HIT_BOX_GRAPHICS];
    int32_t at;
    // Follows the block's own offsets: the set table's place, then that table's second entry for
    // set 1's rows, then one row further. Offsets count from the start of the block, and memcpy
    // reads them without relying on alignment.
    memcpy(&at, block + HIT_SET_TABLE_AT, 4);
    int32_t rows_at;
    memcpy(&rows_at, block + at + 4, 4); // set 1's rows
    uint8_t* row1 = block + rows_at + HIT_BOX_SET_BYTES;
    int32_t offsets[3];
    memcpy(offsets, row1, sizeof offsets);
    const struct {
        const char* name;
        int32_t row;
        int word;       // the row 1 word written, -1 none
        int32_t offset; // its value
        int selects;
    } cases[] = {
        {"row 1 of set 1", 1, -1, 0, 1},
        {"a row far past the box file", 0x10000 / HIT_BOX_SET_BYTES, -1, 0, 0},
        {"a row below the block", -1, -1, 0, 0},
        {"hurt sets past the box file", 1, 0, 0x7FFFFF00, 0},
        {"the hurt-box table before the block", 1, 1, -0x100000, 0},
        {"hit data past the box file", 1, 2, 0xD000, 0},
    };
    LogWatch log("box set rows outside the box file");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the good offsets back first, so each case has at most one bad word.
        memcpy(row1, offsets, sizeof offsets);
        if (c.word >= 0) memcpy(row1 + 4 * c.word, &c.offset, 4);
        Fighter* s = shot(0, 0, 1, 1); // health 1: set 1
        FighterView* v = view(s);
        v->graphics = fighter(0)->graphics;
        v->health = 0;
        // Selects valid boxes first, so there is something to keep and a refused call can be told
        // from one that cleared the pointers.
        hit_select_box_set_row(s, 0); // the boxes it keeps: set 0's first row
        v->health = 1;
        void* const kept[3] = {v->hurt_box_sets, v->hurt_box_tables[0], v->hit_data};
        // If this were null, the comparison after a refused call would say nothing.
        ASSERT_NE(kept[2], nullptr);
        hit_select_box_set_row(s, c.row);
        if (c.selects) {
            EXPECT_EQ(v->hurt_box_sets, block + offsets[0]);
            EXPECT_EQ(v->hurt_box_tables[0], block + offsets[1]);
            EXPECT_EQ(v->hit_data, block + offsets[2]);
        } else {
            EXPECT_EQ(v->hurt_box_sets, kept[0]);
            EXPECT_EQ(v->hurt_box_tables[0], kept[1]);
            EXPECT_EQ(v->hit_data, kept[2]);
        }
        // Given back at once, so the cases don't fill the pool.
        obj_free_shot(reinterpret_cast<Shot*>(s));
    }
    // Five cases are refused, yet the count is 1, so the line isn't repeated for each refusal.
    EXPECT_EQ(log.count("hits: a box set"), 1) << "one line for the run";
}

TEST_F(HitBoxes, HoldFreezeTicksAndShotsAreToldFromFighters) {
    fighter(0)->hold_freeze = 2;
    // Answers 1 while there was time left and takes one off: 2 to 1, 1 to 0, then 0 with the count
    // staying at 0 and not wrapping.
    EXPECT_EQ(hit_hold_freeze_tick(record(0)), 1);
    EXPECT_EQ(hit_hold_freeze_tick(record(0)), 1);
    EXPECT_EQ(hit_hold_freeze_tick(record(0)), 0);
    EXPECT_EQ(fighter(0)->hold_freeze, 0);
    EXPECT_EQ(hit_is_shot(record(0)), 0);
    // The record comes straight from shot memory and this test allocates no shot, so the answer
    // doesn't depend on making one first.
    EXPECT_EQ(hit_is_shot(reinterpret_cast<Fighter*>(gmem_shot(0))), 1);
}

} // namespace
