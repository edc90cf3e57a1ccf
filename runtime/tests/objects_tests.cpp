// The object and task system over the pools in a cleared game memory.
#include "runtime/objects.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "online/netset.h"
#include "online/roll.h"
#include "base/run_words.h"
#include "shell/tests/host_fixtures.h"
#include <gtest/gtest.h>
#include <string.h>
#include <set>
#include <vector>

namespace {

// Runs the object, shot and side pools, the draw table and the fighter binding on the game memory
// block itself. The small helpers cast places in that block to record types, so a test reads and
// writes the very bytes that the obj_ functions work on. The fixture zeroes the block, clears the
// table of routines and builds the pools anew before each test; one that needs the side pool then
// calls with_side_pool before it allocates. List contents are checked through walk, and the
// routines that ran through g_ran, which outlives a test and is cleared before a run.
Object* object(int i) {
    return reinterpret_cast<Object*>(gmem_object(i));
}
Shot* shot(int i) {
    return reinterpret_cast<Shot*>(gmem_shot(i));
}
Fighter* fighter(int i) {
    return reinterpret_cast<Fighter*>(gmem_fighter(i));
}
LayerObjects* layers() {
    return reinterpret_cast<LayerObjects*>(gmem_layer_objects());
}
SidePool* side_pool() {
    return reinterpret_cast<SidePool*>(gmem_match_entry_word());
}
DrawTable* draw_table() {
    return reinterpret_cast<DrawTable*>(gmem_sprite3d_state());
}
// Holds only for a pointer into the object array: the byte distance from object 0 divided by the
// stride, so the object 6800 bytes in gives 6800 / 400 = 17.
int index_of(const void* record) {
    return int((static_cast<const uint8_t*>(record) - gmem_object(0)) / OBJECT_STRIDE);
}

// The object indexes of a list from first to last, checking the back links on the way.
std::vector<int> walk(int list) {
    std::vector<int> order;
    Object* before = nullptr;
    // The size test ends the loop on a list linked into a ring, after OBJECT_COUNT + 1 entries at
    // the latest, so a broken link fails a check rather than hanging the run.
    for (Object* o = layers()->first[list]; o && order.size() <= OBJECT_COUNT; o = o->next) {
        EXPECT_EQ(o->prev, before) << "back link of object " << index_of(o);
        order.push_back(index_of(o));
        before = o;
    }
    EXPECT_EQ(layers()->last[list], before);
    EXPECT_EQ(layers()->count[list], order.size());
    return order;
}

class Objects : public ::testing::Test {
  protected:
    // Order matters here: the memory must be committed before it is cleared, and the rules must be
    // set before obj_reset_all, which shares out the pools by them. The side pool is left out by
    // default, so all 300 objects start in the main free list.
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        memset(gmem_base(), 0, GMEM_COMMITTED);
        port_rules = RULES_ORDINARY & ~RULE_SIDE_POOL;
        netset_session_running = 0;
        memset(ObjectKindTable, 0, sizeof ObjectKindTable);
        obj_reset_all();
    }
    // Rules, session flag and routine table are globals that outlive the test, so they are put
    // back; a routine left in the table could otherwise be run by a later test in the same
    // process.
    void TearDown() override {
        port_rules = RULES_ORDINARY;
        netset_session_running = 0;
        memset(ObjectKindTable, 0, sizeof ObjectKindTable);
    }
    // RULES_ORDINARY includes the side pool's rule. The pools are rebuilt under it, so call this
    // before allocating anything in a test.
    void with_side_pool() {
        port_rules = RULES_ORDINARY;
        obj_reset_all();
    }
};

TEST_F(Objects, ThePoolGivesThreeHundredThenNoneAndTakesFreedOnesBackAtItsEnd) {
    std::set<Object*> taken;
    for (int i = 0; i < 300; ++i) {
        Object* o = obj_alloc(nullptr, i % 10, LINK_END);
        ASSERT_NE(o, nullptr) << i;
        EXPECT_EQ(o->layer, i % 10);
        taken.insert(o);
    }
    EXPECT_EQ(taken.size(), 300u);
    EXPECT_EQ(obj_alloc(nullptr, 0, LINK_END), nullptr) << "the 301st";
    EXPECT_EQ(layers()->free_count, 0);

    // Freed into an empty free list: the next allocation takes it again.
    Object* freed = object(17);
    obj_free(freed);
    EXPECT_EQ(layers()->free_count, 1);
    EXPECT_EQ(obj_alloc(nullptr, 3, LINK_FRONT), freed);

    // With others waiting, a freed object queues behind them.
    obj_free(object(40));
    obj_free(object(41));
    obj_free(freed);
    EXPECT_EQ(obj_alloc(nullptr, 0, LINK_END), object(40));
    EXPECT_EQ(obj_alloc(nullptr, 0, LINK_END), object(41));
    EXPECT_EQ(obj_alloc(nullptr, 0, LINK_END), freed);
}

TEST_F(Objects, AnAllocatedObjectIsZeroedAndFreedOnesKeepTheirLinks) {
    Object* a = obj_alloc(nullptr, 2, LINK_END);
    Object* b = obj_alloc(nullptr, 2, LINK_END);
    Object* c = obj_alloc(nullptr, 2, LINK_END);
    // The first 24 bytes hold the list byte and both links, which obj_free needs to unlink b, so
    // the fill starts after them. The 0x5A pattern lets the last check tell a cleared byte from
    // one never touched.
    memset(reinterpret_cast<uint8_t*>(b) + 24, 0x5A, OBJECT_STRIDE - 24);
    b->prev = a;
    b->next = c;
    obj_free(b);
    EXPECT_EQ(walk(2), (std::vector<int>{index_of(a), index_of(c)}));
    EXPECT_EQ(b->next, c) << "a freed object keeps its next word, so a list walk goes on";
    EXPECT_EQ(b->prev, a);
    // Taking it again (after all the others) gives it zeroed but for its list byte.
    Object* again = nullptr;
    // b was freed last and so waits behind the 297 objects never taken: the loop drains the pool,
    // and the last object it gets must be b.
    while (Object* o = obj_alloc(nullptr, 4, LINK_END))
        again = o;
    ASSERT_EQ(again, b);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(b);
    for (uint32_t i = 24; i < OBJECT_STRIDE; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST_F(Objects, LinkModesPlaceTheObjectFrontEndAfterAndBefore) {
    Object* a = obj_alloc(nullptr, 5, LINK_END);
    Object* b = obj_alloc(nullptr, 5, LINK_END);
    Object* front = obj_alloc(nullptr, 5, LINK_FRONT);
    Object* after_a = obj_alloc(a, 5, LINK_AFTER);
    Object* after_last = obj_alloc(b, 5, LINK_AFTER);
    Object* before_front = obj_alloc(front, 5, LINK_BEFORE);
    Object* before_b = obj_alloc(b, 5, LINK_BEFORE);
    // Step by step the list grows as a b, then front a b, then front a after_a b, then after_last
    // at the end, then before_front at the head, and at last before_b between after_a and b.
    EXPECT_EQ(walk(5),
              (std::vector<int>{index_of(before_front), index_of(front), index_of(a), index_of(after_a),
                                index_of(before_b), index_of(b), index_of(after_last)}));
    EXPECT_EQ(layers()->last[5], after_last) << "after the last object it becomes the last";
    EXPECT_EQ(layers()->first[5], before_front);
}

TEST_F(Objects, AModeOrListOutOfRangeTakesNothingFromThePool) {
    LogReader log;
    Object* a = obj_alloc(nullptr, 1, LINK_END);
    uint16_t free_before = layers()->free_count;
    struct Case {
        Object* neighbour;
        int list;
        int mode;
    };
    const Case cases[] = {{nullptr, 1, 4},          {a, 1, -1},
                          {nullptr, 1, LINK_AFTER}, {nullptr, 1, LINK_BEFORE},
                          {nullptr, 10, LINK_END},  {nullptr, -1, LINK_END}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << " " << c.mode);
        EXPECT_EQ(obj_alloc(c.neighbour, c.list, c.mode), nullptr);
        EXPECT_EQ(layers()->free_count, free_before);
    }
    EXPECT_EQ(walk(1), std::vector<int>{index_of(a)});
    EXPECT_TRUE(log.has("objects: no link of mode 4"));
    EXPECT_TRUE(log.has("objects: an allocation of list 10, which does not exist"));
}

TEST_F(Objects, WithTheSidePoolListSevenTakesObjectsFrom220First) {
    with_side_pool();
    EXPECT_EQ(layers()->free_count, 220);
    EXPECT_EQ(side_pool()->free_count, 80);
    EXPECT_EQ(obj_side_pool_active(), 1);
    std::vector<int> list7;
    for (int i = 0; i < 81; ++i)
        list7.push_back(index_of(obj_alloc(nullptr, 7, LINK_END)));
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(list7[i], 220 + i);
    EXPECT_LT(list7[80], 220) << "an empty side pool leaves list 7 to the main pool";
    EXPECT_EQ(layers()->free_count, 219);

    // The other lists never get the side pool's objects.
    obj_free(object(230));
    EXPECT_EQ(side_pool()->free_count, 1) << "a side object goes back to the side pool";
    int others = 0;
    while (Object* o = obj_alloc(nullptr, 0, LINK_END)) {
        EXPECT_LT(index_of(o), 220);
        ++others;
    }
    EXPECT_EQ(others, 219);
    EXPECT_EQ(obj_alloc(nullptr, 7, LINK_END), object(230));

    // During an online set's session an empty side pool gives none rather than a main object.
    obj_free(object(list7[80]));
    // At this point object 230 is taken again, so the side pool is empty, while the main pool has
    // one free object. The null below therefore comes from the session flag and not from a lack of
    // objects.
    netset_session_running = 1;
    EXPECT_EQ(obj_alloc(nullptr, 7, LINK_END), nullptr);
    EXPECT_EQ(layers()->free_count, 1);
}

TEST_F(Objects, FreeingListSevenRaisesTheGenerationAndClearsTheSidePoolsUse) {
    with_side_pool();
    uint32_t generation = roll_list7_generation;
    side_pool()->in_use = 1;
    for (int i = 0; i < 5; ++i)
        obj_alloc(nullptr, 7, LINK_END);
    obj_free_list(7);
    EXPECT_EQ(roll_list7_generation, generation + 1);
    EXPECT_EQ(side_pool()->in_use, 0);
    EXPECT_EQ(side_pool()->free_count, 80);
    EXPECT_TRUE(walk(7).empty());
    // Building the pools counts as emptying list 7 too, so the generation rises again though the
    // list was already empty.
    obj_pool_init();
    EXPECT_EQ(roll_list7_generation, generation + 2);
}

TEST_F(Objects, TheSidePoolIsRebuiltAndItsEffectsMadeAgain) {
    with_side_pool();
    // The stage's spawner clears the stage clock (StageScreen.effects) whenever it runs.
    uint8_t* clock = gmem_stage_screen() + 60;
    // The 0xAA fill is a witness: the spawner zeroes these bytes, so the first byte tells whether
    // it ran, 0xAA for no and 0 for yes.
    memset(clock, 0xAA, 16);
    for (int i = 0; i < 3; ++i)
        obj_alloc(nullptr, 7, LINK_END);
    obj_side_pool_reset();
    EXPECT_EQ(clock[0], 0xAA) << "not in use: nothing made";
    EXPECT_TRUE(walk(7).empty());
    EXPECT_EQ(side_pool()->free_count, 80);
    side_pool()->in_use = 1;
    obj_side_pool_reset();
    EXPECT_EQ(clock[0], 0) << "made again";
    EXPECT_EQ(side_pool()->in_use, 1);

    ObjectRegion regions[OBJECT_REGIONS];
    ASSERT_EQ(obj_side_pool_regions(regions), int(OBJECT_REGIONS));
    // The first region is the side pool's 80 objects, 80 * 400 = 32000 bytes from object 220 on.
    // The next three are list 7's own entries in the list record: first at 16 + 7 * 8, last at 96
    // + 7 * 8 and count at 176 + 7 * 2. The region at 0xE0848 + 60 is the 16-byte stage clock used
    // above.
    const uint32_t offsets[OBJECT_REGIONS] = {0x1D000 + 220 * 400,
                                              0x3A4C0 + 16 + 56,
                                              0x3A4C0 + 96 + 56,
                                              0x3A4C0 + 176 + 14,
                                              0x171720,
                                              0x171728,
                                              0x171730,
                                              0x171738,
                                              0xE0848 + 60,
                                              0x17C444,
                                              0x17A5C8};
    const size_t lengths[OBJECT_REGIONS] = {32000, 8, 8, 2, 2, 8, 8, 2, 16, 10, 16};
    for (uint32_t i = 0; i < OBJECT_REGIONS; ++i) {
        EXPECT_EQ(regions[i].address, gmem_base() + offsets[i]) << i;
        EXPECT_EQ(regions[i].length, lengths[i]) << i;
    }
}

// Routines of the tests' object kinds: they note what ran, and kind 9 frees its own object.
std::vector<int> g_ran;
void note_kind(Object* o, uint32_t) {
    g_ran.push_back(index_of(o));
}
void free_itself(Object* o, uint32_t kind) {
    note_kind(o, kind);
    obj_free(o);
}

TEST_F(Objects, AnObjectThatFreesItselfWhileItsListRunsDoesNotStopTheWalk) {
    LogReader log;
    ObjectKindTable[8] = note_kind;
    ObjectKindTable[9] = free_itself;
    std::vector<Object*> objects;
    // Only the kinds 8 and 9 have routines, so positions 0, 1, 4 and 5 run and the other four are
    // passed over. Position 4 frees itself right before position 5, which must still be reached.
    const uint32_t kinds[] = {8, 9, 0, 311, 9, 8, 312, 0xFFFFFFFF};
    for (uint32_t kind : kinds) {
        Object* o = obj_alloc(nullptr, 6, LINK_END);
        o->routine = kind;
        objects.push_back(o);
    }
    ObjectKindTable[311] = nullptr; // a kind without a routine
    g_ran.clear();
    obj_run_list(6);
    std::vector<int> expected;
    for (int i : {0, 1, 4, 5})
        expected.push_back(index_of(objects[i]));
    EXPECT_EQ(g_ran, expected);
    EXPECT_EQ(walk(6).size(), 6u) << "the two that freed themselves are gone";
    int reports = log.count("an object's routine of no kind: ");
    EXPECT_LE(reports, 1) << "reported once a run (or already, by an earlier test of this run)";
    obj_run_list(6);
    EXPECT_EQ(log.count("an object's routine of no kind: "), reports);
}

TEST_F(Objects, FreeAllKeepsTheScreenTransitionsList) {
    for (int list : {0, 3, 7, 8, 9, 9})
        obj_alloc(nullptr, list, LINK_END);
    obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_END);
    std::vector<int> transition = walk(9);
    fighter(0)->active = 1;
    fighter(1)->side = 1;
    draw_table()->counts[3] = 5;
    obj_free_all();
    for (int list = 0; list < 9; ++list)
        EXPECT_TRUE(walk(list).empty()) << list;
    EXPECT_EQ(walk(9), transition);
    EXPECT_EQ(layers()->free_count, 298);
    EXPECT_EQ(obj_first_shot(SHOT_LIST_BYTE), nullptr);
    EXPECT_EQ(fighter(0)->active, 0);
    EXPECT_EQ(fighter(1)->side, 1) << "clearing keeps the side";
    EXPECT_EQ(draw_table()->counts[3], 0);
}

TEST_F(Objects, ShotsComeFromAPoolOfThirtyTwoOnOneList) {
    LogReader log;
    std::vector<Shot*> shots;
    for (int i = 0; i < 32; ++i) {
        Shot* s = obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_END);
        ASSERT_EQ(s, shot(i));
        EXPECT_EQ(s->fighter_mark, SHOT_LIST_BYTE);
        shots.push_back(s);
    }
    EXPECT_EQ(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_END), nullptr);
    obj_free_shot(shots[3]);
    EXPECT_EQ(obj_alloc_shot(shots[0], SHOT_LIST_BYTE, LINK_AFTER), shots[3]);
    EXPECT_EQ(obj_first_shot(SHOT_LIST_BYTE)->next, shots[3]);
    EXPECT_EQ(obj_alloc_shot(nullptr, 0x81, LINK_END), nullptr) << "the control record holds one list";
    EXPECT_EQ(obj_first_shot(0x81), nullptr);
    EXPECT_TRUE(log.has("objects: no shot list 1"));

    ObjectKindTable[20] = note_kind;
    shots[5]->routine = 20;
    g_ran.clear();
    obj_run_shots(SHOT_LIST_BYTE);
    // Only the number of runs is checked: note_kind works out its index from the object array,
    // which means nothing for a shot. The other 31 shots have routine 0 and are passed over.
    EXPECT_EQ(g_ran.size(), 1u);
}

TEST_F(Objects, TheDrawTableHoldsActiveRecordsBy128AGroupLargerOrdersFirst) {
    LogReader log;
    fighter(0)->active = 1;
    fighter(0)->draw_group = 2;
    fighter(0)->draw_order = 50;
    Shot* s = obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_END);
    s->active = 1;
    s->draw_group = 2;
    s->draw_order = -3;
    // With one of these inactive, 129 objects, the fighter and the shot make 131 records for group
    // 2, three more than it holds.
    for (int i = 0; i < 130; ++i) {
        Object* o = obj_alloc(nullptr, i % 5, LINK_END);
        o->active = i != 7;
        o->draw_group = 2;
        o->draw_order = int8_t(i % 3);
    }
    Object* off_list = obj_alloc(nullptr, 5, LINK_END); // list 5 is not drawn
    off_list->active = 1;
    off_list->draw_group = 2;
    Object* bad_group = obj_alloc(nullptr, 0, LINK_END);
    bad_group->active = 1;
    bad_group->draw_group = 9;
    obj_draw_table_build();
    DrawTable* table = draw_table();
    EXPECT_EQ(table->counts[2], 128) << "the 129th and later are left out";
    EXPECT_EQ(table->entries[2][0], fighter(0));
    std::set<void*> drawn(table->entries[2], table->entries[2] + 128);
    // The shot has the smallest order of all, yet it is in: the limit cuts by the order of
    // gathering, before the sort, and not by draw order.
    EXPECT_EQ(drawn.count(s), 1u);
    EXPECT_EQ(drawn.count(off_list), 0u);
    // The entries mix fighters, shots and objects; reading them all as Object relies on draw_order
    // lying at the same offset in each.
    for (int i = 0; i + 1 < 128; ++i)
        EXPECT_GE(static_cast<Object*>(table->entries[2][i])->draw_order,
                  static_cast<Object*>(table->entries[2][i + 1])->draw_order);
    EXPECT_TRUE(log.has("objects: a record in draw group 9, which does not exist"));
}

TEST_F(Objects, TheDrawTableSortIsTheGamesExchangeLoop) {
    // Orders 1, 2, 2, 3: the exchange loop puts the second 2 before the first, which a
    // stable sort would not.
    DrawTable* table = draw_table();
    const int8_t orders[4] = {1, 2, 2, 3};
    for (int i = 0; i < 4; ++i) {
        object(i)->draw_order = orders[i];
        table->entries[0][i] = object(i);
    }
    table->counts[0] = 4;
    obj_draw_table_sort();
    // Comparing each slot with every later one and exchanging on a larger order goes, by object
    // index, 0 1 2 3, then 1 0 2 3, 3 0 2 1, 3 2 0 1 and 3 2 1 0.
    const void* expected[4] = {object(3), object(2), object(1), object(0)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(table->entries[0][i], expected[i]) << i;
}

TEST_F(Objects, FightersAreBoundToTheirGraphicsPaletteAndOpponent) {
    Fighter* f = fighter(1);
    f->next_character = 33;
    f->next_colour = 4;
    f->character = 9;
    f->health = 500;
    obj_fighter_clear(1);
    EXPECT_EQ(f->health, 0);
    EXPECT_EQ(f->character, 33) << "the choices beyond the cleared bytes survive and are bound";
    EXPECT_EQ(f->colour_in_use, 4);
    EXPECT_EQ(f->fighter_mark, 255);
    EXPECT_EQ(f->side, 0) << "clearing keeps the side it had";
    // Graphics follow the side, not the index: fighter 1 still has side 0 from the cleared memory,
    // so it gets the first set.
    EXPECT_EQ(f->graphics, gmem_fighter_aux(0));

    // The reset, unlike the clear, sets the side from the fighter's index, and with it come the
    // graphics and palette slot of that side: slot 8 for side 1, slot 0 for side 0.
    obj_fighter_reset(1);
    EXPECT_EQ(f->side, 1);
    EXPECT_EQ(f->character, 0) << "a reset clears the choices too";
    EXPECT_EQ(f->graphics, gmem_fighter_aux(1));
    EXPECT_EQ(f->palette_slot, 8);
    EXPECT_EQ(f->opponent, fighter(0));
    obj_fighter_reset(0);
    EXPECT_EQ(fighter(0)->palette_slot, 0);
    EXPECT_EQ(fighter(0)->opponent, f);
}

} // namespace
