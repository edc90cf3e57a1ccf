// The effect objects: the spawners' contract (kinds, lists, variants, places mirrored by the
// parent's facing), a full pool, the key tracks and curves, flipbooks, the pieces of contact,
// the dust, and the random draws each spawner and each piece's first run make.
#include "game/effects/effect_common.h"
#include "game/effects/effects.h"
#include "game/effects/stage.h"
#include "game/effects/tests/effects_fixture.h"
#include "game/testkit/kit_fight.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Captureless lambdas convert to this plain function pointer, so a spawner with further arguments
// is wrapped in one that fixes them, while effect_jump_dust and effect_stun_dust go into a case
// table by name.
typedef void (*Spawn1)(Fighter*);

// A scratch place in game memory for the data a test points the tables at.
uint8_t* scratch(uint32_t offset = 0) {
    // Nothing here checks the offset, so tests keep their data apart by hand: a fighter frame at
    // 0x40, hit rows from 0x100, curve keys from 0x1000, a flipbook at 0x2000 and the stun
    // pictures and pieces at 0x3000 and 0x3100. New data must fit between these.
    return gmem_base() + gmem_load_spots[GREF_UNPACK_SCRATCH_SPOT].place + offset;
}

// The base of the fixtures below. SetUp gives side 0 known numbers, which the expected values in
// the tests are worked out from. Tests that loop over cases call kit_reset and then SetUp
// themselves, so that objects and fighter fields of one case do not reach the next; in a derived
// fixture that call is the derived SetUp.
class Effects : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // Comes before the fighters are filled in, so each test, and each case that calls SetUp
        // again, starts with the whole pool free and can reason about exact object counts.
        obj_pool_init();
        // With the scroll at 0 the screen edges lie at x -192 and 192. The wall star and spray
        // tests count on these numbers.
        screen()->scroll = 0;
        screen()->scroll_left = -192;
        screen()->scroll_right = 192;
        FighterView* f = fighter(0);
        f->character = 6;
        f->x = 100;
        f->y = 50;
        f->floor_y = 0;
        f->draw_group = 2;
        f->side = 0;
        f->object_side = 0;
        // Both fighters point at each other because some effects read the other side: the spark
        // sets look at the opponent's character, and the super flash at the opponent's hold.
        f->opponent = fighter_record(1);
        fighter(1)->opponent = fighter_record(0);
        fighter(1)->x = 160;
    }
    static Fighter* parent() { return fighter_record(0); }
    static LayerObjects* lists() { return reinterpret_cast<LayerObjects*>(gmem_layer_objects()); }
    // The objects of a list, front first.
    static std::vector<ObjectView*> on_list(int list) {
        std::vector<ObjectView*> out;
        // The limit of 300 ends the walk even if a broken link makes the list circular, so a test
        // then fails on its count instead of hanging.
        for (Object* o = lists()->first[list]; o && out.size() < 300; o = view(o)->next)
            out.push_back(view(o));
        return out;
    }
    static int count_on(int list) { return int(on_list(list).size()); }
    // Runs list 3 n times, as the fight frame does.
    static void run(int n, int list = 3) {
        for (int i = 0; i < n; ++i)
            obj_run_list(list);
    }
    // Runs list 3 until it is empty; the number of runs (-1 past limit).
    static int runs_until_empty(int limit = 200, int list = 3) {
        // The count is looked at before each run, so the result includes the run that freed the
        // last object, and a list that is empty at the start gives 0. A piece shown for 32 frames
        // and freed by the next run gives 33.
        for (int n = 0; n <= limit; ++n) {
            if (count_on(list) == 0) return n;
            obj_run_list(list);
        }
        return -1;
    }
    // Takes every free object but keep.
    static void fill_pool(int keep) {
        // The objects are taken onto list 8, which the tests here do not look at, until obj_alloc
        // returns null. Giving back the last keep of them then leaves room for exactly that many
        // pieces, which shows where a spawner stops.
        std::vector<Object*> taken;
        while (Object* o = obj_alloc(nullptr, 8, LINK_END))
            taken.push_back(o);
        for (int i = 0; i < keep && !taken.empty(); ++i) {
            obj_free(taken.back());
            taken.pop_back();
        }
    }
    // A hit data row in game memory as the struck fighter's Fighter.hit.
    static void give_hit(int side, uint8_t strength, uint8_t effect) {
        // Each side has its own row of 32 bytes, so both fighters can be given a hit at once.
        // Bytes other than the strength at 19 and the effect at 15 are zero. The fighter holds a
        // pointer to the row, so a second call for the same side changes the hit in place.
        uint8_t* row = scratch(0x100 + 32 * side);
        memset(row, 0, 32);
        row[19] = strength;
        row[15] = effect;
        fighter(side)->hit = row;
    }
    // Keys {value, frame} in game memory, pointed at by entry i of a curve table, count n.
    static void give_curve(const char* curves, const char* counts, int i, const std::vector<int16_t>& keys,
                           uint32_t at) {
        // The caller picks a different at for each curve that must live at the same time, since
        // the tables hold pointers to the keys, not copies.
        uint8_t* place = scratch(0x1000 + at);
        memcpy(place, keys.data(), keys.size() * 2);
        std::vector<uint8_t> table = kit_table_bytes(curves);
        // A table entry is an 8-byte pointer. The whole table is read, one entry is changed and
        // the whole is written back, so the other curves keep what they had.
        memcpy(table.data() + 8 * i, &place, 8);
        ASSERT_TRUE(kit_fill_table(curves, table.data(), table.size()));
        std::vector<uint8_t> c = kit_table_bytes(counts);
        // The vector is flat, value then frame, so {16, 0, 48, 10} has four numbers but is two
        // keys. A failed ASSERT in this helper returns from the helper alone; the test that called
        // it goes on.
        c[i] = uint8_t(keys.size() / 2);
        ASSERT_TRUE(kit_fill_table(counts, c.data(), c.size()));
    }
};

// ---- Key tracks and the motion helpers.

TEST_F(Effects, KeyTrackHoldsItsEndsAndIsStraightBetween) {
    // Read as pairs: value 8 at frame 10, 24 at 20 and 0 at 30. At t 15 the track gives 8 + 16 * 5
    // / 10 = 16. At t 19 the exact value is 22.4 and the result is 22, so the fraction is dropped.
    const int16_t keys[] = {8, 10, 24, 20, 0, 30};
    const struct {
        int32_t t, value;
    } cases[] = {{-5, 8}, {0, 8}, {10, 8}, {15, 16}, {19, 22}, {20, 24}, {25, 12}, {30, 0}, {99, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(stage_key_track(keys, c.t, 3), c.value) << "t " << c.t;
    // A single key holds at every t, even before its own frame, and a track of no keys gives 0
    // without looking at the array.
    EXPECT_EQ(stage_key_track(keys, 5, 1), 8);
    EXPECT_EQ(stage_key_track(keys, 5, 0), 0);
}

TEST_F(Effects, KeyTablesLoopRunBackAndPick) {
    // Four values over 40 frames make steps of 10 frames. The loop goes through them upwards and
    // closes back to values[0]. The backward form starts at values[3] and goes down, so at frame 5
    // it is halfway from 4 to 16, which is 10.
    const float values[4] = {0, 8, 16, 4};
    EXPECT_FLOAT_EQ(stage_keys_loop(values, 40, 5, 4), 4.0f);  // halfway from 0 to 8
    EXPECT_FLOAT_EQ(stage_keys_loop(values, 40, 35, 4), 2.0f); // the last key blends into the first
    EXPECT_FLOAT_EQ(stage_keys_back(values, 40, 0, 4), 4.0f);  // starts at the last key
    EXPECT_FLOAT_EQ(stage_keys_back(values, 40, 5, 4), 10.0f); // towards values[2]
    EXPECT_FLOAT_EQ(stage_keys_back(values, 40, 35, 4), 0.0f); // the last step holds values[0]
    // Three picks over 30 frames hold for 10 frames each without blending, so frame 25 gives the
    // third. Frame 31 is past the last step and must give the first, not a read past the array.
    const int16_t picks[3] = {7, 8, 9};
    EXPECT_EQ(stage_keys_pick(picks, 30, 25, 3), 9);
    EXPECT_EQ(stage_keys_pick(picks, 30, 31, 3), 7);
    std::vector<float> loop(64);
    for (int i = 0; i < 64; ++i)
        loop[i] = float(i);
    ObjectView* part = view(obj_alloc(nullptr, 7, LINK_END));
    // The cycle is 64 values of 42 frames, 2688 in all. Frame 2687 is 63 * 42 + 41, so the value
    // is 41/42 of the way from loop[63] = 63 back to loop[0] = 0, which is 1.5. The same call
    // moves the timer on, and it wraps to 0.
    part->timer = 2687;
    EXPECT_FLOAT_EQ(stage_loop_2688(loop.data(), reinterpret_cast<Object*>(part)),
                    63.0f - 63.0f / 42.0f * 41.0f);
    EXPECT_EQ(part->timer, 0);
}

TEST_F(Effects, MotionPlansCoverTheDisplacement) {
    const float d[3] = {6, 0, -3};
    float v[3], a[3];
    // With one frame the velocity has to be the whole displacement, because effect_vec3_step moves
    // by v before it adds a. The slowing plan's a of -6 then brings v to rest after the move.
    effect_vec3_plan_slowing(v, a, 1, d);
    EXPECT_FLOAT_EQ(v[0], 6);
    EXPECT_FLOAT_EQ(a[0], -6);
    EXPECT_FLOAT_EQ(v[1], 0);
    EXPECT_FLOAT_EQ(a[1], 0);
    effect_vec3_plan_speeding(v, a, 1, d);
    EXPECT_FLOAT_EQ(v[2], -3);
    EXPECT_FLOAT_EQ(a[2], -3);
    for (int speeding = 0; speeding < 2; ++speeding) {
        // Both plans must land on the displacement in three steps. The slowing one covers 6 as 3,
        // 2 and 1, so its velocity is 0 on arrival. The middle axis has nothing to cover and must
        // stay at 0.
        float p[3] = {0, 0, 0};
        (speeding ? effect_vec3_plan_speeding : effect_vec3_plan_slowing)(v, a, 3, d);
        for (int i = 0; i < 3; ++i)
            effect_vec3_step(p, v, a);
        EXPECT_FLOAT_EQ(p[0], 6);
        EXPECT_FLOAT_EQ(p[1], 0);
        EXPECT_FLOAT_EQ(p[2], -3);
        if (!speeding) {
            EXPECT_NEAR(v[0], 0, 1e-6); // arrives at rest
        }
    }
    // No frames, a negative count, and a count whose 16-bit divisor overflows arrive at once.
    for (int32_t n : {0, -4, 256}) {
        effect_vec3_plan_slowing(v, a, n, d);
        // In these cases v is the whole displacement and a is 0, so a single step arrives. A
        // caller that went on stepping would move the same distance again.
        EXPECT_FLOAT_EQ(v[0], 6) << n;
        EXPECT_FLOAT_EQ(a[0], 0) << n;
        effect_vec3_plan_speeding(v, a, n, d);
        EXPECT_FLOAT_EQ(v[2], -3) << n;
        EXPECT_FLOAT_EQ(a[2], 0) << n;
    }
}

// ---- The contract.

struct Made {
    // Compared with ObjectView.routine, the number that says which code runs the piece.
    // ObjectView.kind is another field, and this test does not look at it.
    uint32_t kind;
    int list;
    uint8_t number;
    uint16_t picture;
    float scale_x, scale_y;
    uint32_t draw_flags;
};

// Spawns from a fighter at (100, 50), once facing each way, and compares every piece with its row.
// A row lists the fields as the spawner leaves them, before any run of list 3, so the pictures are
// the starting ones and active is still 0.
TEST_F(Effects, EverySpawnerMakesItsObjectsAtTheMirroredOffset) {
    const struct {
        const char* name;
        Spawn1 spawn;
        std::vector<Made> made; // in list order (front first: the last made first)
        int16_t dx, dy; // where the first one stands from the fighter, facing left (dx 0: not mirrored)
    } cases[] = {
        {"impact_small",
         [](Fighter* f) { effect_impact_small(f, 20, 5); },
         {{46, 3, 2, 16, 5.74f, 5.6f, 0}},
         20,
         5},
        {"impact_large",
         [](Fighter* f) { effect_impact_large(f, 20, 5); },
         {{46, 3, 0, 16, 10, 8, 0}},
         20,
         5},
        {"impact_pair",
         [](Fighter* f) { effect_impact_pair(f, 20, 5); },
         {{46, 3, 0, 16, 10, 8, 0}, {46, 3, 1, 115, 3, 6, 0x40}},
         20,
         5},
        {"sparks_medium",
         [](Fighter* f) { effect_hit_sparks_medium(f, 20, 5); },
         {{47, 3, 7, 149, 1, 1, 0x440}, {47, 3, 4, 113, 1.3f, 1.2f, 0x440}, {47, 3, 1, 0, 2.1f, 2.1f, 0x440}},
         20,
         5},
        {"sparks_heavy",
         [](Fighter* f) { effect_hit_sparks_heavy(f, 20, 5); },
         {{47, 3, 7, 149, 1, 1, 0x440}, {47, 3, 5, 114, 1.6f, 1.4f, 0x440}, {47, 3, 2, 0, 2.4f, 2.4f, 0x440}},
         20,
         5},
        {"sparks_medium_counter",
         [](Fighter* f) { effect_hit_sparks_medium_counter(f, 20, 5); },
         {{47, 3, 6, 150, 0.8f, 0.8f, 0x440},
          {47, 3, 7, 149, 1, 1, 0x440},
          {47, 3, 4, 113, 1.3f, 1.2f, 0x440},
          {47, 3, 1, 0, 2.1f, 2.1f, 0x440}},
         20,
         5},
        {"guard_pieces",
         [](Fighter* f) { effect_guard_pieces(f, 20, 5); },
         {{49, 3, 5, 0, 1, 1, 0x440}, {49, 3, 3, 0, 1, 1, 0x440}},
         20,
         5},
        {"deflect_at",
         [](Fighter* f) { effect_deflect_at(f, 20, 5); },
         {{54, 3, 2, 213, 1, 1, 0x450}, {54, 3, 1, 213, 1, 1, 0x450}, {54, 3, 0, 138, 1, 1, 0x450}},
         20,
         5},
        {"escape_flash",
         [](Fighter* f) { effect_escape_flash(f, 20, 5); },
         {{59, 3, 1, 135, 2, 2, 0x450}, {59, 3, 0, 136, 2, 2, 0x50}},
         20,
         5},
        {"max_mode_flash",
         [](Fighter* f) { effect_max_mode_flash(f, 20, 5); },
         {{60, 3, 2, 129, 1, 1, 0x60}, {60, 3, 1, 128, 1, 1, 0x40}, {60, 3, 0, 128, 1, 1, 0x40}},
         20,
         5},
        {"dust_clouds",
         [](Fighter* f) { effect_dust_clouds(f, 20, 5); },
         {{50, 3, 1, 231, 1, 1, 0x40}, {50, 3, 0, 231, 1, 1, 0x440}},
         20,
         5},
        {"dash_dust", [](Fighter* f) { effect_dash_dust(f, 1); }, {{51, 3, 0, 80, 4, 4, 0x11}}, 0, -50},
        {"jump_dust",
         [](Fighter* f) { effect_jump_dust(f); },
         {{55, 3, 0, 0, 0, 0, 0x10}, {51, 3, 0, 205, 4, 4, 0x10}},
         0,
         -52},
        {"slide_dust", [](Fighter* f) { effect_slide_dust(f, 10); }, {{57, 3, 0, 80, 4, 4, 0x11}}, 0, -50},
    };
    for (int facing = 0; facing < 2; ++facing) {
        for (const auto& c : cases) {
            kit_reset();
            SetUp();
            fighter(0)->faces_right = uint8_t(facing);
            c.spawn(parent());
            const std::vector<ObjectView*> got = on_list(3);
            // Has to stop the test, not just note a failure, because the loop below uses the index
            // of a found piece to read c.made.
            ASSERT_EQ(got.size(), c.made.size()) << c.name;
            for (size_t i = 0; i < got.size(); ++i) {
                const ObjectView* o = got[i];
                const Made& m = c.made[i];
                SCOPED_TRACE(std::string(c.name) + " piece " + std::to_string(i) + " facing " +
                             std::to_string(facing));
                EXPECT_EQ(o->routine, m.kind);
                EXPECT_EQ(o->layer, m.list);
                EXPECT_EQ(o->number, m.number);
                EXPECT_EQ(o->picture, m.picture);
                EXPECT_FLOAT_EQ(o->scale[0], m.scale_x);
                EXPECT_FLOAT_EQ(o->scale[1], m.scale_y);
                EXPECT_EQ(o->draw_flags, m.draw_flags);
                // A new piece is not shown until its own first run sets it up and makes it active.
                EXPECT_EQ(o->active, 0);
                EXPECT_EQ(o->parent, reinterpret_cast<uint8_t*>(parent()));
                EXPECT_EQ(o->character, 6);
            }
            // Each new piece goes to the front of the list, so the one made first is at the back.
            const ObjectView* first_made = got.back();
            // With dx 20 the piece stands at x 120 for a fighter facing left and at 80 for one
            // facing right.
            EXPECT_EQ(first_made->whole_x, 100 + (facing ? -c.dx : c.dx)) << c.name << " facing " << facing;
            // The dy of -50 in the dash and slide dust rows gives y 0, which is the floor_y set in
            // SetUp, and the -52 of the jump dust gives -2. The fighter itself is at 50, so this
            // dust lies at the floor and not at the fighter.
            EXPECT_EQ(first_made->whole_y, 50 + c.dy) << c.name;
        }
    }
}

TEST_F(Effects, TheWallStarStandsAtTheScreenEdgeAndFollowsIt) {
    for (int facing = 0; facing < 2; ++facing) {
        kit_reset();
        SetUp();
        fighter(0)->faces_right = uint8_t(facing);
        screen()->scroll = 40;
        // The 20 has no part in the expected x: the star goes to the screen edge, -192 + 40 = -152
        // for a fighter facing left and 192 + 40 = 232 for one facing right. Only the 7 counts,
        // giving y 50 + 7 = 57.
        effect_impact_wall(parent(), 20, 7);
        ObjectView* o = on_list(3).at(0);
        EXPECT_EQ(o->number, 3);
        EXPECT_EQ(o->whole_x, facing ? 232 : -152);
        EXPECT_EQ(o->whole_y, 57);
        EXPECT_EQ(o->effect_turn, 0x4000u);
        // The screen scrolls 30 further and the star must move by the same 30 in its next run, so
        // its x is worked out again from the scroll and not kept from the spawn.
        screen()->scroll = 70;
        run(1);
        EXPECT_EQ(o->whole_x, facing ? 262 : -122);
        EXPECT_EQ(o->active, 1);
    }
}

// A spawner that gets no object must carry on without one. Those that make several pieces stop
// with what they got, so a set can be incomplete, and code that uses a set must not count on all
// its pieces being there.
TEST_F(Effects, AFullPoolMakesNothingAndAOneLoopSetStopsShort) {
    fill_pool(0);
    effect_impact_pair(parent(), 0, 0);
    effect_hit_sparks_heavy(parent(), 0, 0);
    effect_dust_clouds(parent(), 0, 0);
    effect_jump_dust(parent());
    effect_deflect_at(parent(), 0, 0);
    effect_burst(parent(), 0, 0);
    EXPECT_EQ(count_on(3), 0);
    // The deflect set has three pieces, so room for one or two cuts it short, and the pieces
    // already made stay on the list.
    for (int room = 1; room <= 2; ++room) {
        kit_reset();
        SetUp();
        fill_pool(room);
        effect_deflect_at(parent(), 0, 0);
        EXPECT_EQ(count_on(3), room);
    }
    // The jump dust without room for its emitter makes the dust alone.
    kit_reset();
    SetUp();
    fill_pool(1);
    effect_jump_dust(parent());
    ASSERT_EQ(count_on(3), 1);
    EXPECT_EQ(on_list(3)[0]->routine, 51u);
}

// ---- Curves and flipbooks.

TEST_F(Effects, CurvesReadTheirKeysAndACurveWithoutKeysIsNeutral) {
    // Curve values are in sixteenths: 16 reads as 1.0 and 48 as 3.0. The keys say 16 at frame 0
    // and 48 at frame 10.
    give_curve("deflect_curves", "deflect_curve_lengths", 0, {16, 0, 48, 10}, 0);
    effect_deflect_at(parent(), 0, 0);
    ObjectView* piece0 = on_list(3).back();
    run(1);
    EXPECT_FLOAT_EQ(piece0->scale[0], 1.0f); // key 0
    // The first run read the curve at t 0, so five more runs end with a read at t 5. The value
    // there is 32, and 32 / 16 gives a scale of 2.0.
    run(5);
    EXPECT_FLOAT_EQ(piece0->scale[0], 2.0f);  // read at t 5: 16 + 32 * 5 / 10
    EXPECT_FLOAT_EQ(piece0->colour[1], 1.0f); // curve 1 has no keys: 16
    // Piece 2 of the max-mode flash reads an alpha curve of no keys: full alpha.
    effect_max_mode_flash(parent(), 0, 0);
    ObjectView* piece2 = on_list(3)[0];
    // Set to a wrong value first, so the 1.0 below can only come from the run writing it, not from
    // what the spawner left.
    piece2->colour[0] = 0.25f;
    run(1);
    EXPECT_FLOAT_EQ(piece2->colour[0], 1.0f);
}

TEST_F(Effects, AFlipbookEndsAfterItsLastFrameOrAtItsTablesEnd) {
    // Guard piece 3's flipbook: frames of 2, 1 and 3 runs, the last flagged 0x80.
    const uint8_t book[] = {2, 0, 151, 0, 1, 0, 152, 0, 3, 0x80, 153, 0, 9, 0, 154, 0};
    memcpy(scratch(0x2000), book, sizeof book);
    std::vector<uint8_t> books = kit_table_bytes("guard_flash_flipbooks");
    const uint8_t* at = scratch(0x2000);
    memcpy(books.data(), &at, 8);
    ASSERT_TRUE(kit_fill_table("guard_flash_flipbooks", books.data(), books.size()));
    effect_guard_piece(parent(), 0, 0, 3, 0);
    ObjectView* o = on_list(3)[0];
    std::vector<int> pictures;
    int runs = 0;
    while (count_on(3) && runs < 20) {
        // Taken before each run, so the first entry is the picture the spawner left, 0. The set-up
        // run already uses up one run of the book, which is why 151, with a length of 2, appears
        // once and the whole piece lasts 2 + 1 + 3 = 6 runs.
        pictures.push_back(o->picture);
        run(1);
        ++runs;
    }
    EXPECT_EQ(runs, 6);
    EXPECT_EQ(pictures, (std::vector<int>{0, 151, 152, 153, 153, 153}));
    // A flipbook whose last flag is missing ends where the data ends; a missing book at once.
    const uint8_t* table = game_table_guard_flash_flipbooks();
    ObjectView* p = view(obj_alloc(nullptr, 3, LINK_FRONT));
    // Starts the book on the table's last four bytes, so the next frame would lie past the end.
    // The step has to report the end, 1, instead of reading on.
    effect_flipbook_start(p, table + game_table_size(table) - 4); // a frame of 0 runs, not the last
    EXPECT_EQ(effect_flipbook_step(p), 1);
    p = view(obj_alloc(nullptr, 3, LINK_FRONT));
    effect_flipbook_start(p, nullptr);
    EXPECT_EQ(effect_flipbook_step(p), 1);
}

// ---- The pieces of contact.

TEST_F(Effects, ImpactStarsLastByTheirStyle) {
    // The long star of style 0 shows for 32 frames and the two others for 16. The number in the
    // table is one more, for the run that frees the piece.
    const struct { int style, runs; } cases[] = {{0, 33}, {2, 17}, {1, 17}};
    for (const auto& c : cases) {
        kit_reset();
        SetUp();
        effect_impact(parent(), 0, 0, c.style);
        EXPECT_EQ(runs_until_empty(), c.runs) << c.style; // the frames shown, then the freeing run
    }
    // Styles are checked at both ends of their range, so a number too high and a negative one both
    // make no object.
    effect_impact(parent(), 0, 0, 4);
    effect_impact(parent(), 0, 0, -1);
    EXPECT_EQ(count_on(3), 0);
}

TEST_F(Effects, SpraysByStrengthAndCombo) {
    // sizes[i] is the number of pieces whose number is i. A strength 2 hit makes 4 + 4 + 2 = 10
    // sprays with no combo but only 3 at a combo of 3, and a strength 0 hit goes from 4 at a combo
    // of 2 to 3 at a combo of 5. A longer combo thus makes fewer pieces.
    const struct {
        uint8_t strength, combo;
        int sizes[3];
    } cases[] = {
        {0, 5, {1, 1, 1}}, {0, 2, {2, 1, 1}}, {3, 0, {3, 2, 1}}, {2, 3, {1, 1, 1}}, {2, 0, {4, 4, 2}}};
    for (const auto& c : cases) {
        kit_reset();
        SetUp();
        give_hit(0, c.strength, 0);
        fighter(0)->combo_hits = c.combo;
        effect_spray(parent(), 10, 20);
        int sizes[3] = {0, 0, 0};
        for (const ObjectView* o : on_list(3)) {
            ASSERT_EQ(o->routine, 48u);
            // The number is used as an index into sizes just below, so a value out of range has to
            // end the test here.
            ASSERT_LT(o->number, 3);
            ++sizes[o->number];
            EXPECT_EQ(o->effect_x, 10);
            EXPECT_EQ(o->effect_y, 20);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sizes[i], c.sizes[i]) << int(c.strength) << " " << int(c.combo) << " size " << i;
    }
    kit_reset();
    SetUp();
    give_hit(0, 4, 0); // no such strength
    effect_spray(parent(), 0, 0);
    EXPECT_EQ(count_on(3), 0);
}

TEST_F(Effects, SpraysThatLeaveTheScreenEndAtOnce) {
    give_hit(0, 0, 0);
    fighter(0)->opponent_on_right = 0; // the pieces fly right
    screen()->view_top = 5000;         // the whole height in view
    screen()->view_bottom = -5000;
    effect_spray(parent(), 150, 0);
    const std::vector<ObjectView*> inside = on_list(3);
    run(1);
    for (const ObjectView* o : inside)
        EXPECT_EQ(o->active, 1);
    kit_reset();
    SetUp();
    give_hit(0, 0, 0);
    // 215 is 23 past the edge at 192, which is more than 16. The pieces therefore start outside
    // and their first run already has to end them.
    effect_spray(parent(), 215, 0); // past the edge at 192 by more than the reach of 16
    const std::vector<ObjectView*> outside = on_list(3);
    run(1);
    for (const ObjectView* o : outside) {
        // Ending takes two runs: this one hides the piece and sets substate 2, and the next frees
        // it. The objects in the vector are therefore still on the list while they are checked
        // here.
        EXPECT_EQ(o->active, 0);
        EXPECT_EQ(o->substate, 2);
    }
    run(1);
    EXPECT_EQ(count_on(3), 0);
}

// Spawns the sparks for the hit on fighter 0 and reads the set back as pairs of ObjectView.kind,
// the style, and ObjectView.number, the row. The choice rests on the hit's strength and effect,
// the counter flag and the striking opponent's character, with the counter and the character able
// to replace a set completely.
TEST_F(Effects, HitSparkSetsByTheHit) {
    // (style, row) pairs, front first.
    typedef std::vector<std::pair<int, int>> Set;
    const struct {
        uint8_t strength, effect, counter, opponent_character;
        Set pieces;
    } cases[] = {
        {0, 0, 0, 0, {{1, 3}, {0, 0}}},
        {1, 0, 1, 0, {{2, 6}, {2, 7}, {1, 4}, {0, 1}}},
        {2, 7, 1, 0, {{3, 16}, {3, 15}, {3, 14}, {2, 6}}}, // a slashing counter hit: whatever the strength
        {0, 7, 1, 0, {{3, 16}, {3, 15}, {3, 14}, {2, 6}}},
        {0, 21, 0, 0, {{3, 10}, {3, 9}, {3, 8}}},
        {3, 6, 0, 0, {{3, 13}, {3, 12}, {3, 11}, {2, 7}}},
        {2, 8, 0, 0, {{3, 16}, {3, 15}, {3, 14}, {2, 7}}},
        {2, 8, 0, 8, {{2, 7}, {1, 5}, {0, 2}}}, // the unarmed fighter 8 does not slash
    };
    for (const auto& c : cases) {
        kit_reset();
        SetUp();
        give_hit(0, c.strength, c.effect);
        fighter(0)->counter_hit = c.counter;
        // The contact point is a place in the world, not an offset from the fighter: the pieces
        // stand at x 30 although the fighter is at 100, and nothing is mirrored.
        fighter(0)->contact_point_x = 30;
        fighter(0)->contact_point_y = 40;
        fighter(1)->character = c.opponent_character;
        effect_hit_sparks(parent());
        Set got;
        for (const ObjectView* o : on_list(3)) {
            if (o->routine == 48) continue; // the sprays follow
            EXPECT_EQ(o->whole_x, 30);
            got.push_back({o->kind, o->number});
        }
        EXPECT_EQ(got, c.pieces) << int(c.strength) << "/" << int(c.effect) << "/" << int(c.counter);
    }
}

// Colours are stored as alpha, red, green, blue, so full red and green with no blue is yellow. The
// same order holds for the other colour checks of objects in these tests.
TEST_F(Effects, TheThrowEscapeSecondPieceIsYellow) {
    effect_escape_flash(parent(), 0, 0);
    const ObjectView* o = on_list(3)[0];
    ASSERT_EQ(o->number, 1);
    EXPECT_FLOAT_EQ(o->colour[0], 1.0f);
    EXPECT_FLOAT_EQ(o->colour[1], 1.0f);
    EXPECT_FLOAT_EQ(o->colour[2], 1.0f);
    EXPECT_FLOAT_EQ(o->colour[3], 0.0f);
    EXPECT_TRUE(o->draw_flags & 0x400);
}

// A style or row out of range must fail twice over: the spawner makes nothing, and a piece whose
// style byte changes after it was made does nothing when it runs. Such a piece stays on the list
// and is not shown, so nothing frees it.
TEST_F(Effects, ASparkPieceOfNoStyleRunsNothing) {
    effect_spark_piece(parent(), 0, 0, 0, 17);
    effect_spark_piece(parent(), 0, 0, 4, 0);
    EXPECT_EQ(count_on(3), 0);
    effect_spark_piece(parent(), 0, 0, 0, 0);
    on_list(3)[0]->kind = 9; // a restored state can hold any byte
    run(3);
    EXPECT_EQ(count_on(3), 1);
    EXPECT_EQ(on_list(3)[0]->active, 0);
}

// ---- Dust.

TEST_F(Effects, DashDustTurnsHalfRoundForFlagZero) {
    // Flag 0 has to set both the draw flag 0x04 and a turn of 180 degrees about the second axis.
    // With flag 1 the bit is clear and the angle 0.
    for (int flag = 0; flag < 2; ++flag) {
        kit_reset();
        SetUp();
        effect_dash_dust(parent(), flag);
        const ObjectView* o = on_list(3)[0];
        EXPECT_EQ((o->draw_flags & 0x04) != 0, flag == 0);
        EXPECT_FLOAT_EQ(o->rotation[1], flag == 0 ? 180.0f : 0.0f);
    }
}

TEST_F(Effects, TheFirstPicturesShownFollowTheSpawnersPicture) {
    const struct {
        Spawn1 spawn;
        int first;
    } cases[] = {
        {effect_jump_dust, 206}, {[](Fighter* f) { effect_dash_dust(f, 1); }, 81}, {effect_stun_dust, 33}};
    for (const auto& c : cases) {
        kit_reset();
        SetUp();
        c.spawn(parent());
        // The jump dust makes its dust first and then the emitter, so the back of the list is the
        // dust of routine 51. The ASSERT catches a change in that order before the wrong object's
        // picture is read.
        ObjectView* o = on_list(3).back();
        ASSERT_EQ(o->routine, 51u);
        // The first run already moves on from the spawner's picture: dash dust is made with 80 and
        // shows 81, jump dust is made with 205 and shows 206. The starting picture itself is never
        // on screen, since active is 0 until then.
        run(1);
        EXPECT_EQ(o->picture, c.first);
        EXPECT_EQ(o->active, 1);
    }
}

TEST_F(Effects, DustCloudsHideWhileTheClockHoldsButRunOn) {
    // A book of a single frame: 32 runs, flagged as the last, picture 231. The same book goes into
    // the first two entries, one for each of the two clouds, so both have the same length.
    const uint8_t book[4] = {32, 0x80, 231, 0};
    memcpy(scratch(0x2000), book, 4);
    std::vector<uint8_t> books = kit_table_bytes("dust_frames");
    const uint8_t* at = scratch(0x2000);
    memcpy(books.data(), &at, 8);
    memcpy(books.data() + 8, &at, 8);
    ASSERT_TRUE(kit_fill_table("dust_frames", books.data(), books.size()));
    effect_dust_clouds(parent(), 0, 0);
    // While the clock is held the cloud must be hidden and its timer must still go from 0 to 1. If
    // it waited instead, it would outlive the hold by the frames it missed.
    game()->clock_hold = -1;
    run(1);
    for (const ObjectView* o : on_list(3)) {
        EXPECT_EQ(o->active, 0);
        EXPECT_EQ(o->timer, 1);
    }
    game()->clock_hold = 0;
    run(1);
    for (const ObjectView* o : on_list(3))
        EXPECT_EQ(o->active, 1);
    // One run was held and one was shown, so 30 more make the 32 of the book, the last of them
    // freeing the clouds.
    EXPECT_EQ(runs_until_empty(), 30); // 32 frames of the book in all
}

TEST_F(Effects, TheShippedDustBooksShowTheirPicturesForThirtyTwoFrames) {
    // The picture at each of the 32 frames: number 1 shows 213-219 a frame each, 220-229 two
    // frames each and 230 five frames.
    std::vector<int> one;
    // Seven pictures of one frame, ten of two and one of five make 7 + 20 + 5 = 32 frames.
    for (int p = 213; p <= 230; ++p)
        one.insert(one.end(), p < 220 ? 1 : p < 230 ? 2 : 5, p);
    const struct {
        int32_t number;
        std::vector<int> pictures;
    } cases[] = {{0, std::vector<int>(32, 231)}, {1, one}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        kit_reset();
        SetUp();
        effect_dust_cloud(parent(), 0, 0, c.number, 0);
        ASSERT_EQ(count_on(3), 1);
        const ObjectView* cloud = on_list(3)[0];
        // The picture after each run is the book's at that many frames from its start; the
        // run after the last frame's frames frees the cloud.
        std::vector<int> shown;
        int runs = 0;
        while (count_on(3) && runs < 40) {
            run(1);
            ++runs;
            if (count_on(3)) shown.push_back(cloud->picture);
        }
        EXPECT_EQ(runs, 32);
        // The picture is read after each run and the first run already shows the book's second
        // frame, so the first entry is skipped. The 32nd run frees the cloud, which leaves 31
        // pictures to compare.
        EXPECT_EQ(shown, std::vector<int>(c.pictures.begin() + 1, c.pictures.end()));
    }
}

TEST_F(Effects, SlideDustLoopsThenPlaysOnAndEndsWhenItsFighterIsReplaced) {
    // With a length of 3 the pictures run from 81 to 87 once. The two -1 entries at the end are
    // the run that hides the dust and the run that frees it.
    effect_slide_dust(parent(), 3);
    ObjectView* o = on_list(3)[0];
    std::vector<int> pictures;
    for (int i = 0; i < 12 && count_on(3); ++i) {
        run(1);
        pictures.push_back(o->active ? o->picture : -1);
    }
    EXPECT_EQ(pictures, (std::vector<int>{81, 82, 83, 84, 85, 86, 87, -1, -1}));
    kit_reset();
    SetUp();
    effect_slide_dust(parent(), 30);
    o = on_list(3)[0];
    run(2);
    // The dust takes its x from the fighter in each run while it slides, so moving the fighter
    // from 100 to 140 must show in the very next run.
    fighter(0)->x = 140;
    run(1);
    EXPECT_EQ(o->whole_x, 140);
    // The dust keeps the character it was made with. A fighter record is used again for the next
    // team member, so the pointer alone cannot tell that the fighter has gone; the differing
    // character ends the dust.
    fighter(0)->character = 7; // the next team member
    run(1);
    EXPECT_EQ(o->active, 0);
    run(1);
    EXPECT_EQ(count_on(3), 0);
}

TEST_F(Effects, TheJumpTrailMakesThreePuffsAndLivesTwentySixRuns) {
    effect_jump_dust(parent());
    int most_puffs = 0, emitter_runs = 0;
    for (int i = 0; i < 40; ++i) {
        // Counted before each run, so emitter_runs is the number of runs in which the emitter was
        // still on the list, including the one that frees it. Forty frames are more than its whole
        // life.
        int puffs = 0, emitter = 0;
        for (const ObjectView* o : on_list(3)) {
            puffs += o->routine == 56;
            emitter += o->routine == 55;
        }
        most_puffs = std::max(most_puffs, puffs);
        emitter_runs += emitter;
        run(1);
    }
    EXPECT_EQ(most_puffs, 3);
    EXPECT_EQ(emitter_runs, 27); // 26 runs and the freeing one
}

// ---- Random draws.

TEST_F(Effects, RandomDrawsOfTheSpawnersAndTheFirstRuns) {
    // Counts draws when the pieces are spawned and again in their first run. A draw added, dropped
    // or moved between the two shifts the numbers that later code gets from the same generator, so
    // a change to these counts is a change to the fight and not only to its looks.
    const struct {
        const char* name;
        Spawn1 spawn;
        int spawn_draws, first_run_draws;
    } cases[] = {
        {"dust_clouds", [](Fighter* f) { effect_dust_clouds(f, 0, 0); }, 1, 0},
        {"stun_dust", effect_stun_dust, 1, 0},
        {"jump_dust", effect_jump_dust, 0, 0},
        {"impact_pair", [](Fighter* f) { effect_impact_pair(f, 0, 0); }, 0, 0},
        {"sparks_light", [](Fighter* f) { effect_hit_sparks_light(f, 0, 0); }, 0, 2},   // styles 0 and 1
        {"sparks_medium", [](Fighter* f) { effect_hit_sparks_medium(f, 0, 0); }, 0, 2}, // style 2 draws none
        {"slash_pieces", [](Fighter* f) { effect_spray_at_opponent(f, 0, 0); }, 0,
         3 + 3 * 4}, // 3 style-3, 4 sprays
        {"guard_pieces", [](Fighter* f) { effect_guard_pieces(f, 0, 0); }, 0, 0},
        {"burst", [](Fighter* f) { effect_burst(f, 0, 0); }, 0, 0},
        {"super_flash", [](Fighter* f) { effect_super_flash(f, 0, 0); }, 0, 0}, // pieces and after-images
        {"after_images", [](Fighter* f) { effect_after_images(f, 4); }, 0, 0},
    };
    for (const auto& c : cases) {
        kit_reset();
        SetUp();
        // A strength 0 hit makes 2 + 1 + 1 = 4 sprays, which the slash row depends on: three draws
        // for each spray and one for each of the three style 3 pieces come to 15.
        give_hit(0, 0, 0);
        next_draw_gives(100);
        uint16_t mark = random_mark();
        c.spawn(parent());
        EXPECT_EQ(draws_since(mark), c.spawn_draws) << c.name;
        // A new mark separates the draws of the first run from those the spawner made.
        mark = random_mark();
        run(1);
        run(1, 0); // the after-images' list
        EXPECT_EQ(draws_since(mark), c.first_run_draws) << c.name;
    }
}

} // namespace

namespace {

TEST_F(Effects, TheShippedStunKindsShowTheirPiecesPictures) {
    const struct {
        int32_t kind;
        int pictures[4]; // the first loop picture of pieces 0-3
    } cases[] = {{3, {88, 88, 96, 104}}, {2, {64, 64, 48, 48}}, {4, {64, 64, 48, 48}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        kit_reset();
        SetUp();
        // The marks live only in fitting fighter states; with state[1] at 6, for one, they end at
        // once. This pair of levels keeps them running.
        fighter(0)->state[0] = 1;
        fighter(0)->state[1] = 1;
        fighter(0)->stun_effect = uint8_t(c.kind);
        effect_show_stun(parent());
        std::vector<ObjectView*> marks;
        for (ObjectView* o : on_list(3))
            if (o->routine == 62) marks.push_back(o);
        ASSERT_EQ(marks.size(), 4u);
        // The first run shows the first picture of the loop, and three more runs must show the one
        // 3 higher. For kind 3, piece 2 that is 96 and then 99. The low two bits of
        // ObjectView.kind are the piece's place in the row.
        run(1);
        for (const ObjectView* m : marks)
            EXPECT_EQ(m->picture, c.pictures[m->kind & 3]) << "piece " << int(m->kind);
        run(3);
        for (const ObjectView* m : marks)
            EXPECT_EQ(m->picture, c.pictures[m->kind & 3] + 3) << "the loop, piece " << int(m->kind);
    }
}

// ---- Marks.

class Marks : public Effects {
  protected:
    // Stun kind rows whose four pieces loop from 64 + 10 k and close from 72 + 10 k.
    void SetUp() override {
        // Builds a small table over the base set-up, with made-up pictures so that the tests do
        // not depend on the shipped ones. A row of stun_kinds starts with a pointer to four
        // pieces, and each piece is two pointers, one to its first loop picture and one to its
        // first closing picture. Rows 0 to 4 all share the same four pieces, so the picture no
        // longer tells the kinds apart.
        Effects::SetUp();
        uint8_t* pictures = scratch(0x3000);
        uint8_t* pieces = scratch(0x3100);
        for (int k = 0; k < 4; ++k) {
            pictures[2 * k] = uint8_t(64 + 10 * k);
            pictures[2 * k + 1] = uint8_t(72 + 10 * k);
            const uint8_t* loop = pictures + 2 * k;
            const uint8_t* closing = pictures + 2 * k + 1;
            memcpy(pieces + 16 * k, &loop, 8);
            memcpy(pieces + 16 * k + 8, &closing, 8);
        }
        std::vector<uint8_t> kinds = kit_table_bytes("stun_kinds");
        // Only the pointer in the first 8 of a row's 16 bytes is replaced. The rest of the row
        // keeps its shipped data.
        for (int row = 0; row < 5; ++row)
            memcpy(kinds.data() + 16 * row, &pieces, 8);
        ASSERT_TRUE(kit_fill_table("stun_kinds", kinds.data(), kinds.size()));
        fighter(0)->state[0] = 1;
        fighter(0)->state[1] = 1;
    }
    // List 3 is shared with other effects, so the marks are picked out by their routine, 62. The
    // order stays front first, which puts piece 0 at the back.
    static std::vector<ObjectView*> marks() {
        std::vector<ObjectView*> out;
        for (ObjectView* o : on_list(3))
            if (o->routine == 62) out.push_back(o);
        return out;
    }
};

TEST_F(Marks, TheSameStunMakesNothingAndANewOneReplacesTheMarks) {
    fighter(0)->stun_effect = 2;
    effect_show_stun(parent());
    ASSERT_EQ(marks().size(), 4u);
    run(1);
    const ObjectView* mark = marks().back(); // piece 0
    EXPECT_EQ(mark->picture, 64);
    EXPECT_FLOAT_EQ(mark->colour[1], 228.0f / 255.0f);
    EXPECT_FLOAT_EQ(mark->colour[3], 236.0f / 255.0f);
    // Asking for the stun that is already shown must leave the running marks alone. Making them
    // anew would double them and start the loop again; instead the picture goes from 64 to 66 over
    // the next two runs.
    effect_show_stun(parent());
    EXPECT_EQ(marks().size(), 4u);
    run(2);
    EXPECT_EQ(mark->picture, 66); // the loop goes on
    fighter(0)->stun_effect = 3;
    // The old marks are not freed by the spawner, so for a moment there are 4 + 4 = 8. Each old
    // mark finds in its own run that the stun has changed, hides, and is freed in the run after.
    effect_show_stun(parent());
    EXPECT_EQ(marks().size(), 8u);
    run(2); // the old marks end, then go
    EXPECT_EQ(marks().size(), 4u);
    for (const ObjectView* o : marks())
        EXPECT_EQ(o->stun_kind, 3);
}

TEST_F(Marks, AStunOfKindZeroWithNothingShownPlaysOnlyItsClosingRun) {
    // Kind 0 equals the stun shown, yet the marks are still made, so the rule that the same stun
    // makes nothing does not hold for 0. They skip the loop and play the eight closing pictures,
    // 72 to 79, then one hidden run and the freeing one.
    fighter(0)->stun_effect = 0;
    fighter(0)->stun_effect_shown = 0;
    effect_show_stun(parent());
    ASSERT_EQ(marks().size(), 4u);
    ObjectView* mark = marks().back();
    run(1); // set-up
    std::vector<int> pictures;
    while (!marks().empty() && pictures.size() < 20) {
        run(1);
        pictures.push_back(mark->active ? mark->picture : -1);
    }
    EXPECT_EQ(pictures, (std::vector<int>{72, 73, 74, 75, 76, 77, 78, 79, -1, -1}));
}

TEST_F(Marks, TheMarksResetTheStunShownAndTheTintWhenTheStunEnds) {
    fighter(0)->stun_effect = 1;
    effect_show_stun(parent());
    run(2);
    // Set off white so that the reset can be seen. The marks, not the fighter's own code, put the
    // tint back to 1.0 and clear stun_effect_shown, so a mark that died without doing this would
    // leave the fighter tinted.
    fighter(0)->tint[0] = fighter(0)->tint[1] = fighter(0)->tint[2] = 0.5f;
    fighter(0)->stun_effect = 0;
    run(1);
    EXPECT_EQ(fighter(0)->stun_effect_shown, 0);
    EXPECT_FLOAT_EQ(fighter(0)->tint[1], 1.0f);
    // A knock-out ends them at once.
    kit_reset();
    SetUp();
    fighter(0)->stun_effect = 1;
    effect_show_stun(parent());
    run(2);
    fighter(0)->state[1] = 6;
    fighter(0)->tint[0] = 0.5f;
    run(1);
    EXPECT_EQ(fighter(0)->stun_effect_shown, 0);
    EXPECT_FLOAT_EQ(fighter(0)->tint[0], 1.0f);
    for (const ObjectView* o : marks())
        EXPECT_EQ(o->active, 0);
    // No room: the tint goes white and no mark is made.
    kit_reset();
    SetUp();
    fill_pool(0);
    fighter(0)->stun_effect = 4;
    fighter(0)->tint[2] = 0.25f;
    effect_show_stun(parent());
    EXPECT_FLOAT_EQ(fighter(0)->tint[2], 1.0f);
    EXPECT_EQ(marks().size(), 0u);
}

// Four birds circle on list 4. A full turn is 0x10000, so 0x4000 between neighbours is a quarter
// circle. Drawing order follows the sine of the turn: 1 puts a bird in front and -1 behind, and a
// sine of exactly 0 counts as behind.
TEST_F(Marks, BirdsStayAQuarterCircleApartInFrontWhileTheSineIsPositive) {
    fighter(0)->dizzied = 1;
    effect_dizzy_birds(parent());
    ASSERT_EQ(count_on(4), 4);
    for (int frame = 0; frame < 130; ++frame) {
        run(1, 4);
        const std::vector<ObjectView*> birds = on_list(4);
        ASSERT_EQ(birds.size(), 4u);
        // The cast to 16 bits lets the difference wrap, as when one bird has passed 0 and the next
        // has not: 0x2000 - 0xE000 is 0x4000.
        for (size_t i = 0; i + 1 < birds.size(); ++i) // front first: bird 3, 2, 1, 0
            EXPECT_EQ(uint16_t(birds[i]->effect_turn - birds[i + 1]->effect_turn), 0x4000);
        for (const ObjectView* b : birds) {
            const float sine = gmath_sin(BinaryAngle(b->effect_turn));
            EXPECT_EQ(b->draw_order, sine > 0 ? 1 : -1);
            EXPECT_GE(b->scale[0], 1.0f);
            EXPECT_LE(b->scale[0], 2.0f);
        }
    }
    fighter(0)->dizzied = 0;
    run(1, 4);
    for (const ObjectView* b : on_list(4))
        EXPECT_EQ(b->active, 0);
    EXPECT_EQ(runs_until_empty(10, 4), 2); // freed two runs after they end
}

TEST_F(Marks, TheChargeMarkFollowsTheMeterAndEndsWithTheCharge) {
    fighter(0)->state[0] = 1;
    fighter(0)->state[1] = 0;
    // The marks live while the fighter's state levels are 1, 0, 11. Changing the third level to 0
    // further down ends them.
    fighter(0)->state[2] = 11;
    effect_charge_marks(parent());
    ASSERT_EQ(count_on(3), 2);
    ObjectView* mark0 = on_list(3).back();
    // The height doubles with the meter's steps at 10, 20, 40 and 80, giving 0.5, 1, 2 and 4, and
    // is 0 below 10. Each step is tried at its own value and at one less, so a comparison with the
    // wrong edge fails.
    const struct {
        int16_t meter;
        float height;
    } cases[] = {{80, 4}, {79, 2}, {40, 2}, {39, 1}, {20, 1}, {19, 0.5f}, {10, 0.5f}, {9, 0}, {0, 0}};
    for (const auto& c : cases) {
        fighter(0)->meter = c.meter;
        run(1);
        EXPECT_FLOAT_EQ(mark0->scale[1], c.height) << c.meter;
    }
    fighter(0)->state[2] = 0;
    run(1);
    EXPECT_EQ(mark0->active, 0);
    run(1);
    EXPECT_EQ(count_on(3), 0);
}

} // namespace

namespace {

// ---- Finish displays, made as the battle flow makes them.

class Finish : public Effects {
  protected:
    // Makes the object by hand and leaves out a spawner, so a test must fill in change itself
    // where the piece needs it. Pieces go to the end of list 5 and run in the order they were
    // made.
    static ObjectView* piece(uint32_t kind, uint8_t number) {
        ObjectView* o = view(obj_alloc(nullptr, 5, LINK_END));
        o->routine = kind;
        o->number = number;
        o->draw_flags = 0x11;
        o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
        o->z = -170.0f;
        return o;
    }
};

TEST_F(Finish, TheGlowReachesItsRedWhenTheHundredFramesEnd) {
    ObjectView* big = piece(8, 0);
    // change holds what the piece grows or moves to: here the final third scale, and for the shard
    // below its final x, y and third scale.
    big->change[2] = 0.8f;
    ObjectView* shard = piece(8, 3);
    shard->change[0] = 30.0f;
    shard->change[1] = -15.0f;
    shard->change[2] = 2.0f;
    run(1, 5); // set-up
    // After 99 of the 100 frames the red is 0.15 * 99 / 100 = 0.1485 and the big piece is still
    // shown. The next run reaches 0.15, hides the big piece and shows the shard, so the two are
    // never active together.
    run(99, 5);
    EXPECT_NEAR(big->colour[1], 0.1485f, 1e-5);
    EXPECT_EQ(big->active, 1);
    EXPECT_EQ(shard->active, 0);
    run(1, 5);
    EXPECT_FLOAT_EQ(big->colour[1], 0.15f);
    EXPECT_FLOAT_EQ(shard->colour[1], 0.15f);
    EXPECT_NEAR(big->scale[2], 0.8f, 1e-5);
    EXPECT_EQ(big->active, 0);
    EXPECT_EQ(shard->active, 1);
    // The shards then arrive in 30 frames, slowly at first.
    std::vector<float> xs;
    for (int i = 0; i < 30; ++i) {
        run(1, 5);
        xs.push_back(shard->x);
    }
    EXPECT_NEAR(xs.back(), 30.0f, 1e-3);
    EXPECT_NEAR(shard->y, -15.0f, 1e-3);
    EXPECT_NEAR(shard->scale[2], 2.0f, 1e-3);
    // The shard starts from x 0, so xs[0] is the length of its first step. It must be shorter than
    // the last one, the mark of a movement that speeds up.
    EXPECT_LT(xs[0], xs[29] - xs[28]); // the first step is the smallest
    EXPECT_NEAR(shard->colour[0], 0.0f, 1e-5);
}

TEST_F(Finish, TheStretchingPieceEndsAtFrameFortyEight) {
    ObjectView* o = piece(34, 1);
    int frames = 0;
    while (count_on(5) && frames < 100) {
        run(1, 5);
        ++frames;
        if (frames == 30) {
            EXPECT_NEAR(o->scale[0], 150.0f, 1e-3);
            EXPECT_NEAR(o->scale[1], 10.0f, 1e-3);
        }
    }
    EXPECT_EQ(frames, 49); // frames 0 to 48
    // The colour flash lives 240 frames; a piece of another number runs nothing.
    piece(34, 3);
    EXPECT_EQ(runs_until_empty(300, 5), 241);
    // A number without code of its own leaves the piece on the list, so nothing frees it.
    piece(34, 9);
    run(3, 5);
    EXPECT_EQ(count_on(5), 1);
}

} // namespace

namespace {

// ---- The round call.

class RoundCall : public Effects {
  protected:
    // The call itself is one object on list 6, and its first run makes the word pieces on the same
    // list. Number picks the call and piece_index its variant. The returned object's timer is the
    // clock its pieces go by.
    static ObjectView* call(uint8_t number, uint8_t variant = 0) {
        ObjectView* o = view(obj_alloc(nullptr, 6, LINK_END));
        o->routine = 32;
        o->number = number;
        o->piece_index = variant;
        return o;
    }
    // Pieces have numbers from 5 up, which tells them from the calls 0 to 4, and keep their
    // picture in effect_x. Sorting makes the result independent of the order in which they were
    // made.
    static std::vector<int> pictures() {
        std::vector<int> out;
        for (const ObjectView* o : on_list(6))
            if (o->number >= 5) out.push_back(o->effect_x);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(RoundCall, TheRoundWordShowsItsNumberBelowRoundTen) {
    // The call's sound: 128 + (both characters + the round + the stage) mod 3, 131 for the final
    // round, 137 in training.
    const struct {
        uint8_t round, final_round, play_mode, first, second, stage;
        // The word is picture 10 and the number's picture is the round plus 1, three pieces each:
        // round 3 gives 4 and 10, and round 9 gives 10 six times. Round 10, the final round and
        // training have a single word picture instead. For the sound, round 3 has 6 + 32 + 3 + 4 =
        // 45, and 45 mod 3 is 0, hence 128.
        std::vector<int> shown;
        const char* sound;
    } cases[] = {
        {3, 0, 0, 6, 32, 4, {4, 4, 4, 10, 10, 10, 20, 20, 20, 20, 20, 20, 20}, "common 128"},
        {9, 0, 0, 1, 2, 1, {10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20, 20, 20}, "common 129"},
        {10, 0, 0, 5, 0, 2, {12, 12, 12, 20, 20, 20, 20, 20, 20, 20}, "common 130"},
        {2, 1, 0, 1, 2, 1, {11, 11, 11, 20, 20, 20, 20, 20, 20, 20}, "common 131"},
        {2, 1, 3, 1, 2, 1, {12, 12, 12, 20, 20, 20, 20, 20, 20, 20}, "common 137"},
    };
    for (const auto& c : cases) {
        kit_reset();
        SetUp();
        kit_name_sound_requests();
        reinterpret_cast<Settings*>(gmem_settings())->sound_effects = 1;
        game()->round = c.round;
        game()->final_round = c.final_round;
        game()->play_mode = c.play_mode;
        fighter(0)->character = c.first;
        fighter(1)->character = c.second;
        gmem_stage_number()[0] = c.stage;
        call(0);
        run(1, 6);
        EXPECT_EQ(pictures(), c.shown) << int(c.round);
        // With the run above this makes 900 frames, and the list of requests must still hold one
        // entry, so the call sounds once and not again while it lives.
        run(899, 6);
        EXPECT_EQ(kit_sound_requests(), std::vector<std::string>{c.sound}) << int(c.round);
    }
}

TEST_F(RoundCall, ShadowsAreTheSamePicturesOffsetAndBlack) {
    call(0);
    run(1, 6);
    int shadows = 0;
    for (const ObjectView* o : on_list(6)) {
        // Both bits are needed to pick a shadow: a piece with only one of 0x001 and 0x400 is not
        // one. Alpha is colour[0] and is left out of the sum for black below.
        if (o->number < 5 || (o->draw_flags & 0x401) != 0x401) continue;
        ++shadows;
        EXPECT_FLOAT_EQ(o->x, 0.075f);
        EXPECT_FLOAT_EQ(o->y, -0.1f);
        EXPECT_FLOAT_EQ(o->z, -5.04f);
        EXPECT_FLOAT_EQ(o->colour[1] + o->colour[2] + o->colour[3], 0.0f);
    }
    EXPECT_EQ(shadows, 2); // one a word: the round word and its number
}

TEST_F(RoundCall, EveryShadowIsBlackAndTheFightCallsLastPieceFadesFromWhiteByDarkening) {
    // The shadows of a round end's second variant carry the growing pieces' flags with 0x400.
    call(4, 1);
    run(1, 6);
    int shadows = 0;
    for (const ObjectView* o : on_list(6)) {
        if (o->number < 5 || !(o->draw_flags & 0x400)) continue;
        ++shadows;
        EXPECT_FLOAT_EQ(o->colour[1] + o->colour[2] + o->colour[3], 0.0f) << "picture " << o->effect_x;
    }
    EXPECT_EQ(shadows, 2);

    kit_reset();
    SetUp();
    ObjectView* fight = call(2);
    run(1, 6);
    ObjectView* last = nullptr;
    // The loop goes on after a match, so it keeps the match nearest the back of the list, the one
    // that was made earliest if pieces are put at the front.
    for (ObjectView* o : on_list(6))
        if (o->number >= 5 && o->effect_x == 14) last = o;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->draw_flags & 0x411u, 0x411u);
    for (int i = 1; i <= 3; ++i)
        EXPECT_FLOAT_EQ(last->colour[i], 1.0f) << "white";
    // From the call's frame 25 it darkens over 20 frames; its alpha stays.
    std::vector<float> reds;
    // The loop follows the call's own clock and not a count of runs, because the piece takes its
    // times from it. Reds are kept only past frame 25, when the darkening has begun.
    while (fight->timer < 25 + 20) {
        run(1, 6);
        if (fight->timer > 25 && last->active) reds.push_back(last->colour[1]);
    }
    ASSERT_GE(reds.size(), 19u);
    for (size_t i = 1; i < reds.size(); ++i)
        EXPECT_LT(reds[i], reds[i - 1]) << "darker every frame";
    // One of the 20 steps is 0.05, so the tolerance of 0.06 lets the last sample be a single step
    // short of black.
    EXPECT_NEAR(reds.back(), 0.0f, 0.06f);
    EXPECT_EQ(last->draw_flags & 0x20u, 0u) << "no alpha fade";
    EXPECT_FLOAT_EQ(last->colour[0], 1.0f);
}

TEST_F(RoundCall, APieceMadeLateMovesOverTheFramesLeftAndFades) {
    kit_name_sound_requests();
    reinterpret_cast<Settings*>(gmem_settings())->sound_effects = 1;
    ObjectView* c = call(2);
    run(1, 6); // the fight pieces are made, with the fight call's sound
    EXPECT_EQ(kit_sound_requests(), std::vector<std::string>{"common 132"});
    // Sets the call's clock forward by hand after the pieces are made, as if they had come late.
    // The word's movement ends at clock 10, so it has five frames to cover the whole 5 units
    // instead of the usual number.
    c->timer = 5;
    ObjectView* word = nullptr;
    for (ObjectView* o : on_list(6))
        if (o->number == 6) word = o;
    ASSERT_NE(word, nullptr);
    EXPECT_FLOAT_EQ(word->z, 0.0f);
    std::vector<float> zs;
    while (c->timer < 10) {
        run(1, 6);
        zs.push_back(word->z);
    }
    ASSERT_EQ(zs.size(), 5u); // clock 5 to 9
    EXPECT_NEAR(zs.back(), -5.0f, 1e-5);
    // z goes down from 0, so earlier minus later gives the length of a step. The last step must be
    // longer than the second.
    EXPECT_GT(zs[3] - zs[4], zs[0] - zs[1]); // speeding up: larger steps later
    // It fades from frame 20 over 5 frames, then goes; the call lives 300 frames.
    while (c->timer < 26)
        run(1, 6);
    EXPECT_EQ(word->active, 0);
    EXPECT_EQ(runs_until_empty(400, 6), 300 - 26 + 1);
}

TEST_F(RoundCall, RoundEndVariantsAndAnUnknownNumber) {
    // The sounds over the call's first 20 frames (finish effect 2's comes 15 frames late).
    const struct {
        // finish_effect changes the sounds of variant 0 and not its pieces: 0 adds the second
        // sound, 2 and 3 leave only the first, 4 and 5 are silent, and all show 10 pieces. Variant
        // 9 does not exist and makes neither pieces nor sounds.
        uint8_t variant, finish_effect;
        size_t pieces;
        std::vector<std::string> sounds;
    } cases[] = {
        {0, 0, 7 + 3, {"common 133", "common 104"}},
        {0, 2, 7 + 3, {"common 133"}},
        {0, 3, 7 + 3, {"common 133"}},
        {0, 4, 7 + 3, {}},
        {0, 5, 7 + 3, {}},
        {1, 0, 7 + 4, {"common 135", "common 104"}},
        {2, 0, 7 + 3, {}},
        {3, 0, 7 + 3, {"common 136"}},
        {9, 0, 0, {}},
    };
    for (const auto& c : cases) {
        kit_reset();
        SetUp();
        kit_name_sound_requests();
        reinterpret_cast<Settings*>(gmem_settings())->sound_effects = 1;
        game()->finish_effect = c.finish_effect;
        call(4, c.variant);
        run(1, 6);
        EXPECT_EQ(pictures().size(), c.pieces) << int(c.variant);
        // Fifteen frames have now run, too few for the late sound of finish effect 2, so no
        // request may be there. Five more frames bring it.
        run(14, 6);
        EXPECT_EQ(kit_sound_requests().size(), c.finish_effect == 2 ? 0u : c.sounds.size()) << "not yet";
        run(5, 6);
        EXPECT_EQ(kit_sound_requests(), c.sounds) << int(c.variant) << "/" << int(c.finish_effect);
    }
    call(99);
    run(2, 6);
    EXPECT_EQ(on_list(6).back()->number, 99);
}

} // namespace

namespace {

// ---- The super flash.

class SuperFlash : public Effects {
  protected:
    // List 3 also carries other effects, so only objects of routine 64 count as pieces of the
    // flash.
    static int flash_pieces() {
        int n = 0;
        for (const ObjectView* o : on_list(3))
            n += o->routine == 64;
        return n;
    }
};

TEST_F(SuperFlash, PiecesByGrooveAndLevel) {
    const struct {
        int8_t groove;
        uint8_t strength;
        int pieces;
    } cases[] = {{0, 2, 12}, {2, 1, 9}, {1, 0, 6}, {3, 1, 13}, {5, 0, 7}, {4, 2, 13}};
    for (const auto& c : cases) {
        kit_reset();
        SetUp();
        fighter(0)->groove = c.groove;
        fighter(0)->attack_strength = c.strength;
        // Both hit marks are set first so the test can see the spawner clear them. The super flash
        // thus changes the fighter as well as making pieces, and must be spawned even where its
        // looks do not matter.
        fighter(0)->connected = 1;
        fighter(0)->contact = 1;
        effect_super_flash(parent(), 0, 0);
        EXPECT_EQ(flash_pieces(), c.pieces) << int(c.groove) << "/" << int(c.strength);
        EXPECT_EQ(fighter(0)->connected, 0);
        EXPECT_EQ(fighter(0)->contact, 0);
    }
}

TEST_F(SuperFlash, AFullPoolMakesNoPieceAndWritesNothingPastThePool) {
    fill_pool(0);
    fighter(0)->groove = 3;
    fighter(0)->attack_strength = 1;
    effect_super_flash(parent(), 0, 0);
    effect_custom_combo_flash(parent(), 0, 0);
    EXPECT_EQ(count_on(3), 0);
    EXPECT_EQ(count_on(0), 0);
}

// Guards the order inside the spawner: the sound must not depend on getting an object. Only one
// table entry has a request, so a match cannot come from another sound. The word looked for packs
// the command 0xA9, group 3 in the second byte and sequence 44 in the third.
TEST_F(SuperFlash, AFullPoolStillPlaysTheFlashSound) {
    // Common entry 97 (grooves 3-5) starts sequence 44 of group 3; every other entry is empty.
    std::vector<SoundRequestEntry> table(GSND_COMMON_ENTRIES,
                                         SoundRequestEntry{0, 0, 0, 0, 0, 0, 0, GSND_CHAIN_END});
    table[97] = SoundRequestEntry{1, 0xA9, 3, 44, 1, GSND_DEFAULT_LEVEL, GSND_NO_PAN, GSND_CHAIN_END};
    ASSERT_EQ(kit_fill_table("system_sound_table", table.data(), table.size() * sizeof(SoundRequestEntry)),
              1);
    reinterpret_cast<Settings*>(gmem_settings())->sound_effects = 1;
    fill_pool(0);
    fighter(0)->groove = 3;
    fighter(0)->attack_strength = 1;
    // Only the words sent after this point are searched, so a request from earlier set-up cannot
    // satisfy the check.
    const size_t before = kit_sound_words().size();
    effect_super_flash(parent(), 0, 0);
    EXPECT_EQ(count_on(3), 0);
    const std::vector<uint32_t>& words = kit_sound_words();
    EXPECT_NE(std::find(words.begin() + long(before), words.end(), 0xA9u + (3u << 8) + (44u << 16)),
              words.end())
        << "the flash's sound request";
}

TEST_F(SuperFlash, ThePiecesVanishTheFrameTheHoldEnds) {
    fighter(0)->groove = 0;
    fighter(0)->attack_strength = 2;
    // The hold is set on the opponent here and on the parent further down, and the pieces live on
    // in both cases. When it is cleared they are freed in the next run, without the hidden run
    // that other pieces have.
    fighter(1)->super_flash = 1;
    effect_super_flash(parent(), 0, 0);
    run(40);
    EXPECT_GT(flash_pieces(), 0);
    fighter(1)->super_flash = 0;
    run(1);
    EXPECT_EQ(flash_pieces(), 0);
    // Number 1 spins while the hold lasts, its timer restarting at 60.
    fighter(0)->super_flash = 1;
    effect_flash_piece(parent(), 0, 0, 1, 0);
    run(61);
    const ObjectView* spin = on_list(3)[0];
    // The piece turns by 1024 a run, so 61 runs give 62464, still below a full turn of 65536. By
    // then the timer has passed 60 and must have started again while the turn goes on.
    EXPECT_EQ(spin->effect_turn, (61u * 1024u) & 0xFFFFu);
    EXPECT_LE(spin->timer, 60);
    effect_flash_piece(parent(), 0, 0, 12, 0); // no such number: freed at its first run
    run(1);
    EXPECT_EQ(flash_pieces(), 1);
}

TEST_F(SuperFlash, TheAfterImageTintTakesTheColoursBytes) {
    ObjectView* o = view(obj_alloc(nullptr, 0, LINK_FRONT));
    // The colour's highest byte is red and its lowest blue: 0xFF gives 1.0, 0x33 gives 51 / 255 =
    // 0.2 and 0x00 gives 0. The tint goes with draw flag 0x400.
    effect_after_image_tint(reinterpret_cast<Object*>(o), 0xFF3300);
    EXPECT_TRUE(o->draw_flags & 0x400);
    EXPECT_FLOAT_EQ(o->colour[1], 1.0f);
    EXPECT_FLOAT_EQ(o->colour[2], 0.2f);
    EXPECT_FLOAT_EQ(o->colour[3], 0.0f);
}

} // namespace

namespace {

// ---- After-images.

class AfterImages : public Effects {
  protected:
    // Gives the fighter fields that the pieces copy values which differ from zero and from each
    // other, so that a field copied from the wrong place shows. The state levels 1, 0, 8, 0 are
    // those in which a pair of n 0 goes on living.
    void SetUp() override {
        Effects::SetUp();
        FighterView* f = fighter(0);
        f->active = 1;
        f->look_mark = 3;
        f->attack_strength = 1;
        f->groove = 4;
        f->draw_order = 4;
        f->frame_model = 77;
        f->palette_slot = 9;
        f->scale[0] = f->scale[1] = 1.5f;
        f->scale[2] = 1.0f;
        f->depth_fixed = 0x30000;
        f->graphics = gmem_fighter_aux(0);
        f->frame = scratch(0x40);
        set_levels(1, 0, 8, 0);
    }
    static void set_levels(uint8_t r0, uint8_t r1, uint8_t r2, uint8_t r3) {
        const uint8_t levels[4] = {r0, r1, r2, r3};
        memcpy(fighter(0)->state, levels, 4);
    }
    // The pieces on list 0, piece 0 first (the list holds them front first, the last made first).
    static std::vector<ObjectView*> pieces() {
        std::vector<ObjectView*> out = on_list(0);
        std::reverse(out.begin(), out.end());
        return out;
    }
    // Each side owns 24 entries of 16 bytes. The word at the start of an entry and its place
    // fields record the fighter at one frame, and the word at offset 8 links to the next entry.
    // Both pieces of a pair walk the same ring, each with its own cursor.
    static uint8_t* ring(int side) { return gmem_effect_after_image_rings(side); }
    static GameRef word_at(const uint8_t* p) {
        GameRef r;
        memcpy(&r, p, 4);
        return r;
    }
    static GameRef entry_ref(int side, int i) { return gmem_ref_of_plain(ring(side) + 16 * i); }
    // The four cursors are 4 bytes each, ordered by side and then piece, so side 1 has slots 2 and
    // 3.
    static GameRef cursor(int side, int piece) {
        return word_at(gmem_effect_after_image_slots(side * 2 + piece));
    }
    // One frame: the fighter moves one unit right, then list 0 runs.
    static void step(int frames = 1) {
        // Since x changes by one a frame, a piece's x tells exactly which frame it is showing.
        for (int i = 0; i < frames; ++i) {
            ++fighter(0)->x;
            obj_run_list(0);
        }
    }
};

TEST_F(AfterImages, ThePairAndTheirFirstRunFollowTheFighter) {
    for (int8_t groove : {4, 2}) {
        SCOPED_TRACE(int(groove));
        kit_reset();
        SetUp();
        fighter(0)->groove = groove;
        fighter(0)->side = 1;
        // An argument n gives routine 301 + n, so 3 gives 304. The object keeps n in count.
        effect_after_images(parent(), 3);
        std::vector<ObjectView*> made = pieces();
        ASSERT_EQ(made.size(), 2u);
        for (uint8_t k = 0; k < 2; ++k) {
            const ObjectView* o = made[k];
            EXPECT_EQ(o->routine, 304u);
            EXPECT_EQ(o->number, 3);
            EXPECT_EQ(o->kind, k);
            EXPECT_EQ(o->parent, reinterpret_cast<uint8_t*>(parent()));
            EXPECT_EQ(o->character, 6);
            EXPECT_EQ(o->side, 1);
            EXPECT_EQ(o->count, 3);
            EXPECT_EQ(o->strength, 1);
            EXPECT_EQ(o->piece_index, groove >= 3 ? 1 : 0);
            EXPECT_EQ(o->active, 0);
            EXPECT_EQ(o->draw_flags, 0u);
            EXPECT_EQ(o->blend_source, 4);
            EXPECT_EQ(o->blend_destination, 5);
            EXPECT_EQ(o->draw_group, 2);
            EXPECT_EQ(o->draw_order, 1);
        }
        // Routine 304 lives in the state with 7 as third level, not the 8 of SetUp, so the levels
        // are changed before the pieces run.
        set_levels(1, 0, 7, 0);
        obj_run_list(0);
        const FighterView* f = fighter(0);
        for (uint8_t k = 0; k < 2; ++k) {
            const ObjectView* o = made[k];
            EXPECT_EQ(o->substate, 1);
            EXPECT_EQ(o->graphics, f->graphics);
            EXPECT_EQ(o->frame, f->frame);
            EXPECT_EQ(o->whole_x, 100);
            EXPECT_EQ(o->whole_y, 50);
            EXPECT_EQ(o->depth_fixed, 0x30000);
            EXPECT_EQ(o->frame_model, 77);
            EXPECT_EQ(o->draw_flags, 0x20u);
            EXPECT_FLOAT_EQ(o->colour[0], k == 0 ? 0.5f : 0.7f);
            EXPECT_FLOAT_EQ(o->scale[0], 1.5f);
            EXPECT_EQ(o->draw_mark, 1);
            EXPECT_EQ(o->palette_slot, 9);
            EXPECT_EQ(o->faces_right, 0);
            EXPECT_EQ(o->active, 0);
            // The ring for this kind has 2 * 12 = 24 entries. Piece 1 starts halfway round and
            // waits 12 runs, and piece 0 starts at the beginning and waits 24, so neither shows an
            // entry before a place has been written there.
            EXPECT_EQ(o->frame_timer, k == 0 ? 24 : 12);
        }
        EXPECT_EQ(cursor(1, 0), entry_ref(1, 0));
        EXPECT_EQ(cursor(1, 1), entry_ref(1, 12));
        EXPECT_EQ(cursor(0, 0), 0u) << "the other side's ring is left alone";
    }
}

TEST_F(AfterImages, NoneDuringACustomComboOrACancelOfKindOne) {
    const struct {
        uint16_t custom_combo_time;
        uint8_t cancel_kind;
        int32_t n;
        int made;
    } cases[] = {{0, 0, 0, 2}, {0, 2, 10, 2}, {30, 0, 5, 0}, {0, 1, 0, 0}, {0, 0, 11, 0}, {0, 0, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.custom_combo_time << " " << int(c.cancel_kind) << " " << c.n);
        kit_reset();
        SetUp();
        fighter(0)->custom_combo_time = c.custom_combo_time;
        fighter(0)->cancel_kind = c.cancel_kind;
        effect_after_images(parent(), c.n);
        EXPECT_EQ(count_on(0), c.made);
        // The super flash makes its pieces either way, its pair of kind 301 only outside.
        obj_free_list(0);
        effect_super_flash(parent(), 0, 0);
        EXPECT_GT(count_on(3), 0);
        EXPECT_EQ(count_on(0), c.custom_combo_time || c.cancel_kind == 1 ? 0 : 2);
        for (const ObjectView* o : on_list(0))
            EXPECT_EQ(o->routine, 301u);
    }
}

TEST_F(AfterImages, TheCustomCombosOwnPairLastsWhileTheComboRuns) {
    effect_after_images(parent(), 5); // made just before the combo's time is set
    // Has to follow the spawn: with a time already set, effect_after_images makes nothing.
    fighter(0)->custom_combo_time = 90;
    obj_run_list(0);
    for (const ObjectView* o : pieces()) {
        EXPECT_EQ(o->routine, 306u);
        EXPECT_TRUE(o->draw_flags & 0x400);
        EXPECT_FLOAT_EQ(o->colour[1], 0.0f);
        EXPECT_FLOAT_EQ(o->colour[2], 0.678f);
        EXPECT_FLOAT_EQ(o->colour[3], 1.0f);
    }
    // These levels fit no test of the fighter's state for this pair, which shows that routine 306
    // is kept alive by the combo's time alone.
    set_levels(1, 0, 0, 0);
    step(40);
    EXPECT_EQ(count_on(0), 2);
    fighter(0)->custom_combo_time = 0;
    step(1);
    for (const ObjectView* o : pieces()) {
        EXPECT_EQ(o->active, 0);
        EXPECT_EQ(o->substate, 2);
    }
    step(1);
    EXPECT_EQ(count_on(0), 2) << "hidden one run, freed the next";
    step(1);
    EXPECT_EQ(count_on(0), 0);
}

TEST_F(AfterImages, RingHalfLengthsAndAlphasByKind) {
    const int32_t halves[11] = {12, 6, 6, 12, 6, 12, 6, 3, 6, 6, 6};
    for (int32_t n = 0; n < 11; ++n) {
        SCOPED_TRACE(n);
        kit_reset();
        SetUp();
        // Fills the ring with rubbish so that entries the rebuild leaves untouched would show. For
        // n 7 the half length is 3: entries 0 to 5 link in a circle, and 6 to 23 must be all
        // clear.
        memset(ring(0), 0xAB, 384);
        effect_after_images(parent(), n);
        obj_run_list(0);
        const int32_t b = halves[n];
        std::vector<ObjectView*> made = pieces();
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0]->frame_timer, 2 * b);
        EXPECT_EQ(made[1]->frame_timer, b);
        EXPECT_FLOAT_EQ(made[0]->colour[0], 0.5f);
        EXPECT_FLOAT_EQ(made[1]->colour[0], 0.7f);
        EXPECT_EQ(cursor(0, 0), entry_ref(0, 0));
        EXPECT_EQ(cursor(0, 1), entry_ref(0, b));
        for (int i = 0; i < 24; ++i) {
            const uint8_t* e = ring(0) + 16 * i;
            EXPECT_EQ(word_at(e + 8), i < 2 * b ? entry_ref(0, (i + 1) % (2 * b)) : 0u) << "entry " << i;
            EXPECT_EQ(word_at(e), 0u) << "entry " << i << " cleared";
        }
    }
}

TEST_F(AfterImages, TheRingsAndCursorsAreNamedAreasOfTheirPlaces) {
    const struct {
        const char* name;
        const uint8_t* place;
        uint32_t size;
    } cases[] = {{"effect_after_image_rings", ring(0), 768},
                 {"effect_after_image_slots", gmem_effect_after_image_slots(0), 16}};
    // The sizes follow from the layout: 2 sides of 24 entries of 16 bytes are 768 bytes, and 4
    // cursors of 4 bytes are 16. A change to the entry or the ring length must be carried over to
    // the named areas.
    EXPECT_EQ(ring(1), ring(0) + 384);
    EXPECT_EQ(gmem_effect_after_image_slots(3), gmem_effect_after_image_slots(0) + 12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MemoryArea* found = nullptr;
        for (uint32_t i = 0; i < records_memory_areas.count; ++i)
            if (strcmp(records_memory_areas.rows[i].name, c.name) == 0) found = &records_memory_areas.rows[i];
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(gmem_base() + found->offset, c.place);
        EXPECT_EQ(found->size, c.size);
    }
}

TEST_F(AfterImages, ColoursByStrength) {
    const struct {
        int32_t n;
        uint8_t strength;
        int tinted;
        float red, green, blue;
    } cases[] = {
        {0, 0, 1, 0.6f, 0.6f, 0.6f},
        {0, 1, 1, 96 / 255.0f, 96 / 255.0f, 1.0f},
        {0, 2, 1, 1.0f, 32 / 255.0f, 32 / 255.0f},
        {0, 3, 0, 0, 0, 0}, // past the colours: no tint
        {8, 2, 1, 96 / 255.0f, 96 / 255.0f, 1.0f},
        {1, 2, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << int(c.strength));
        kit_reset();
        SetUp();
        // Set before the spawn, because the pieces keep a copy of the strength and choose their
        // colour by it.
        fighter(0)->attack_strength = c.strength;
        effect_after_images(parent(), c.n);
        obj_run_list(0);
        for (const ObjectView* o : pieces()) {
            EXPECT_EQ((o->draw_flags & 0x400) != 0, c.tinted != 0);
            if (!c.tinted) continue;
            EXPECT_FLOAT_EQ(o->colour[1], c.red);
            EXPECT_FLOAT_EQ(o->colour[2], c.green);
            EXPECT_FLOAT_EQ(o->colour[3], c.blue);
        }
    }
}

TEST_F(AfterImages, PiecesShowTheFighterAsItWasAndAppearAfterTheirWait) {
    // Kind 301 (half length 12): piece 1 shows the place of 11 frames before, piece 0 of 23.
    effect_after_images(parent(), 0);
    obj_run_list(0); // the first run, at x 100
    std::vector<ObjectView*> made = pieces();
    fighter(0)->draw_order = 6;
    // At frame 13 the fighter is at x 113 and piece 1 first shows, at 113 - 11 = 102. At frame 25
    // piece 0 first shows, at 125 - 23 = 102, the same recorded place. The drawing order is taken
    // from the fighter in each run, plus one, even while a piece is hidden.
    for (int frame = 1; frame <= 30; ++frame) {
        step(); // the fighter at x 100 + frame
        SCOPED_TRACE(frame);
        EXPECT_EQ(made[1]->active, frame > 12 ? 1 : 0);
        EXPECT_EQ(made[0]->active, frame > 24 ? 1 : 0);
        if (made[1]->active) {
            EXPECT_EQ(made[1]->whole_x, 100 + frame - 11);
        }
        if (made[0]->active) {
            EXPECT_EQ(made[0]->whole_x, 100 + frame - 23);
        }
        EXPECT_EQ(made[0]->draw_order, 7);
    }
    EXPECT_EQ(made[0]->frame_model, 77);
    // A parent that is hidden when the wait ends keeps its pieces hidden.
    kit_reset();
    SetUp();
    effect_after_images(parent(), 0);
    fighter(0)->active = 0;
    step(40);
    for (const ObjectView* o : pieces())
        EXPECT_EQ(o->active, 0);
}

TEST_F(AfterImages, ATakenOverParentFreesThemAndAStateChangeEndsThem) {
    effect_after_images(parent(), 0);
    step(3);
    // A change of character frees the pieces in that same run, without the hidden run that follows
    // a change of state. Places recorded for one fighter are then not shown for another.
    fighter(0)->character = 7; // the next member in the record
    step(1);
    EXPECT_EQ(count_on(0), 0);
    // Each kind's state test (r0 1, r1 0 and its r2, or its own condition).
    const struct {
        int32_t n;
        uint8_t r2, r3, reaction_type;
        int holds;
    } cases[] = {{0, 8, 0, 0, 1},  {0, 9, 0, 0, 0}, {1, 3, 1, 0, 1},   {1, 3, 0, 0, 0}, {2, 10, 0, 0, 1},
                 {3, 7, 0, 0, 1},  {4, 0, 4, 4, 1}, {4, 0, 6, 4, 0},   {4, 0, 4, 3, 0}, {6, 7, 0, 0, 1},
                 {7, 14, 0, 0, 1}, {9, 9, 0, 0, 1}, {10, 19, 0, 0, 1}, {10, 9, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << int(c.r2) << " " << int(c.r3));
        kit_reset();
        SetUp();
        set_levels(1, 0, c.r2, c.r3);
        fighter(0)->reaction_type = c.reaction_type;
        effect_after_images(parent(), c.n);
        // The first run only sets a piece up and the second tests the state, so two are needed
        // before substate tells whether the pair goes on.
        step(2);
        EXPECT_EQ(pieces()[0]->substate, c.holds ? 1 : 2);
    }
    // Kind 308 holds at most 8 runs; kind 309 while action_timer_2 is neither 0 nor the
    // image's frame model, outside a custom combo.
    set_levels(1, 0, 14, 0);
    // Pieces of the last case may still be on the list, since there is no reset here. New ones go
    // to the front, which makes pieces().back() piece 1 of the new pair.
    effect_after_images(parent(), 7);
    step(9);
    EXPECT_EQ(pieces().back()->substate, 1);
    step(1);
    EXPECT_EQ(pieces().back()->substate, 2);
    const struct {
        int16_t action_timer_2;
        uint16_t custom_combo_time;
        int holds;
    } eights[] = {{5, 0, 1}, {0, 0, 0}, {77, 0, 0}, {5, 10, 0}};
    for (const auto& c : eights) {
        SCOPED_TRACE(testing::Message() << "309: " << c.action_timer_2 << " " << c.custom_combo_time);
        kit_reset();
        SetUp();
        set_levels(1, 0, 7, 0);
        effect_after_images(parent(), 8);
        // Both fields are set after the spawn, since a combo time set earlier would stop the pair
        // from being made. The value 77 equals the frame model the first run copies, so it must
        // end the pair just as 0 does.
        fighter(0)->action_timer_2 = c.action_timer_2;
        fighter(0)->custom_combo_time = c.custom_combo_time;
        obj_run_list(0); // the first run copies the fighter's frame model, 77
        obj_run_list(0);
        EXPECT_EQ(pieces()[1]->substate, c.holds ? 1 : 2);
    }
}

TEST_F(AfterImages, ASecondPairRebuildsTheSidesRing) {
    // Two pairs of one side share a ring and its cursors, so the second pair's set-up wipes what
    // the first has recorded. The new pieces stand nearer the front and run first: they put the
    // cursors at entries 0 and 6, and the older pair then steps them to 1 and 7 in the same pass.
    effect_after_images(parent(), 0);
    step(20);
    std::vector<ObjectView*> older = pieces();
    EXPECT_NE(word_at(ring(0) + 16 * 5), 0u) << "piece 0 wrote places";
    set_levels(1, 0, 3, 1);
    effect_after_images(parent(), 1); // half length 6
    set_levels(1, 0, 8, 0);           // the older pair's state holds; the newer ends later
    obj_run_list(0);                  // the new pair's first runs, then the older pair steps the cursors once
    EXPECT_EQ(cursor(0, 0), entry_ref(0, 1));
    EXPECT_EQ(cursor(0, 1), entry_ref(0, 7));
    EXPECT_EQ(word_at(ring(0) + 16 * 5), 0u);
    EXPECT_EQ(word_at(ring(0) + 16 * 12 + 8), 0u) << "only 12 entries linked";
    step(1);
    EXPECT_EQ(older[0]->whole_x, 0) << "the older pair reads cleared entries";
    EXPECT_EQ(older[1]->whole_x, 0);
}

TEST_F(AfterImages, AFullPoolStopsAtTheFirstMissingObject) {
    fill_pool(1);
    effect_after_images(parent(), 0);
    ASSERT_EQ(count_on(0), 1);
    EXPECT_EQ(pieces()[0]->kind, 0);
    obj_free_list(0);
    fill_pool(0);
    effect_super_flash(parent(), 0, 0);
    EXPECT_EQ(count_on(0), 0);
    EXPECT_EQ(count_on(3), 0);
}

// The cursors and links are words in game memory, so a piece must check each one before it follows
// it. A word that is not the start of an entry in its own side's ring makes the piece hide,
// rebuild the ring and wait again, and it must not write outside the ring.
TEST_F(AfterImages, ABadCursorOrLinkInMemoryDrawsNothingAndRebuildsTheRing) {
    const uint32_t ring_place = uint32_t(ring(0) - gmem_base());
    const struct {
        const char* what;
        int piece, in_link;
        GameRef word;
    } cases[] = {
        {"no reference", 0, 0, 0},
        {"inside an entry", 0, 0, GREF_BLOCK | (ring_place + 4)},
        {"past the ring", 1, 0, GREF_BLOCK | (ring_place + 384)},
        {"the other side's ring", 1, 0, GREF_BLOCK | (ring_place + 384 + 32)},
        {"before the ring", 0, 0, GREF_BLOCK | (ring_place - 16)},
        {"a constant-image word", 0, 0, GREF_CONST | 16},
        {"all ones", 1, 0, 0xFFFFFFFFu},
        {"a link to nowhere", 0, 1, GREF_BLOCK | 0x1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit_reset();
        SetUp();
        effect_after_images(parent(), 0);
        // Long enough for both pieces to be shown, since piece 0 waits 24 runs. The change to
        // active 0 below can then only come from the bad word.
        step(30);
        ObjectView* hit = pieces()[c.piece];
        ASSERT_EQ(hit->active, 1);
        uint8_t* at = gmem_effect_after_image_slots(c.piece);
        // In the link case the cursor itself stays good, and the bad word goes into the entry it
        // points to, at offset 8, where the next step reads it.
        if (c.in_link) at = deref(cursor(0, c.piece)) + 8;
        memcpy(at, &c.word, 4);
        // A copy of the 64 bytes before the ring, compared again after the run, catches a write
        // through a reference that points there.
        std::vector<uint8_t> around(gmem_base() + ring_place - 64, gmem_base() + ring_place);
        const int16_t shown = hit->whole_x;
        step(1);
        EXPECT_EQ(hit->active, 0);
        EXPECT_EQ(hit->whole_x, shown) << "no place taken";
        EXPECT_EQ(hit->frame_timer, c.piece == 0 ? 24 : 12) << "waits again";
        EXPECT_EQ(std::vector<uint8_t>(gmem_base() + ring_place - 64, gmem_base() + ring_place), around);
        // Made anew; the pair goes on and shows again once its entries hold places.
        step(30);
        EXPECT_EQ(hit->active, 1);
        EXPECT_EQ(count_on(0), 2);
    }
    // A half length the ring cannot hold (the data's) ends the pair and writes nothing.
    for (int32_t b : {0, 13, -1}) {
        SCOPED_TRACE(b);
        kit_reset();
        SetUp();
        std::vector<uint8_t> kinds = kit_table_bytes("after_image_kinds");
        // The first four bytes of the table are the half length of n 0. The ring holds 24 entries,
        // so 12 is the largest that fits: 13 would need 26, and 0 and -1 leave no ring at all.
        memcpy(kinds.data(), &b, 4);
        ASSERT_TRUE(kit_fill_table("after_image_kinds", kinds.data(), kinds.size()));
        // Covers both sides' rings and the 16 bytes after them, so a partial rebuild before the
        // length is refused would show.
        const std::vector<uint8_t> before(ring(0), ring(0) + 384 + 384 + 16);
        effect_after_images(parent(), 0);
        step(1);
        for (const ObjectView* o : pieces())
            EXPECT_EQ(o->substate, 2);
        EXPECT_EQ(std::vector<uint8_t>(ring(0), ring(0) + 384 + 384 + 16), before);
        step(2);
        EXPECT_EQ(count_on(0), 0);
    }
    // A piece or side byte no pair has frees the piece.
    for (int side_byte : {0, 1}) {
        kit_reset();
        SetUp();
        effect_after_images(parent(), 0);
        step(2);
        if (side_byte)
            pieces()[0]->side = 2;
        else
            pieces()[0]->kind = 2;
        step(1);
        EXPECT_EQ(count_on(0), 1);
    }
}

} // namespace

namespace {

// ---- A fight with live effects, run twice and saved while its pieces live.

// Builder fighters 6 and 32; side 0 plays the motions (each held hold frames, facing right),
// then rests the frames given, the whole repeats times.
KitFightScript side_zero_fight(std::initializer_list<const char*> motions, int hold, int repeats, int rest) {
    // Only side 0 gets input words. The rest is a run of zero words, one a frame, in which nothing
    // is held and effects already made play out.
    KitFightScript script;
    script.fighters[0] = kit_fighter_standard(6);
    script.fighters[1] = kit_fighter_standard(32);
    for (int i = 0; i < repeats; ++i) {
        for (const char* m : motions) {
            const std::vector<uint16_t> w = kit_motion(m, 1, hold);
            script.words[0].insert(script.words[0].end(), w.begin(), w.end());
        }
        script.words[0].insert(script.words[0].end(), rest, 0);
    }
    return script;
}

// The determinism check both ways: run twice, and saved at save_frame then run on.
void expect_deterministic(const KitFightScript& script, int frames, int save_frame, int more_frames) {
    kit_reset();
    // The two checks catch different faults: running twice finds state that a fresh start does not
    // set, and saving and loading finds state that the save does not hold. The report says what
    // differed.
    KitCheck check = kit_fight_check_twice(script, frames);
    EXPECT_EQ(check.equal, 1) << check.report;
    check = kit_fight_check_save_load(script, save_frame, more_frames);
    EXPECT_EQ(check.equal, 1) << check.report;
    kit_reset();
}

TEST(EffectsFight, AFightWithDustTrailsAndImpactsIsDeterministicBothWays) {
    kit_reset();
    KitFightScript script = side_zero_fight({"u", "n", "uf", "n", "u", "n"}, 8, 1, 0);
    script.options.common_attacks = 1;
    {
        // The block ends this fight before the checks start their own. It proves that list 3 holds
        // effects at frame 12, the frame saved below; without that, the check could pass with no
        // effect in the saved state. The two twelves must change together.
        KitFight fight(script.fighters[0], script.fighters[1], script.options);
        ASSERT_TRUE(fight.ready());
        fight.press(0, script.words[0]);
        fight.run(12);
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        EXPECT_GT(lists->count[3], 0) << "effects live at the save frame";
    }
    expect_deterministic(script, 150, 12, 40);
}

TEST(EffectsFight, AfterImagesFollowingAMovingFighterAreDeterministicBothWays) {
    kit_reset();
    // Side 0 super-jumps towards the other again and again: after-images trail it.
    const KitFightScript script = side_zero_fight({"n", "d", "uf", "uf", "uf"}, 3, 3, 45);
    {
        KitFight fight(script.fighters[0], script.fighters[1], script.options);
        ASSERT_TRUE(fight.ready());
        fight.press(0, script.words[0]);
        // The same frame as the save in expect_deterministic below, so what is found here is what
        // the save has to carry: the pair, its ring and its cursors.
        fight.run(25);
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        std::vector<const ObjectView*> images;
        // Routine 302 is the pair made with n 1. The list is walked by hand because this test has
        // no Effects fixture and so no on_list.
        for (Object* o = lists->first[0]; o; o = view(o)->next)
            if (view(o)->routine == 302) images.push_back(view(o));
        ASSERT_EQ(images.size(), 2u) << "the super jump's pair lives at the save frame";
        const ObjectView* later = images[0]; // piece 1, made last, shows the nearer past
        EXPECT_EQ(later->kind, 1);
        EXPECT_EQ(later->active, 1);
        EXPECT_NE(later->whole_x, fight.fighter(0)->x) << "it trails the moving fighter";
        const DrawTable* table = reinterpret_cast<const DrawTable*>(gmem_sprite3d_state());
        const uint8_t group = later->draw_group;
        // Has to stop the test, as the group is the index into the draw table's entries and
        // counts.
        ASSERT_LT(group, DRAW_GROUPS);
        const void* const* first = table->entries[group];
        EXPECT_NE(std::find(first, first + table->counts[group], later), first + table->counts[group])
            << "it is in the frame's draw table";
    }
    // The 80 frames run after loading reach past the rest of 45 frames, so they include a jump
    // made after the load as well as the trail that was saved.
    expect_deterministic(script, 200, 25, 80);
}

} // namespace
