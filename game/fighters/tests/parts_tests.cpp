// The fighters' part objects with builder fighters: every creator's kinds, the part animation
// named by the parent's frame (hidden, kept running, restarted), the hold freeze, a team
// change, the super flash, the orders and looks of the kinds, and the falling part.
#include "game/fighters/fighter_parts.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/tests/fighter_fixture.h"
#include "game/fighters/tests/parts_fixture.h"
#include "game/testkit/kit_fight.h"

namespace {

// Fighter 3 on side 0 is the parent of the parts built by make(); its place, order and scale are
// set to values that can be recognised in a part that copies them. A test makes a part, runs list
// 0 frame by frame and reads the part's view.
class FighterParts : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        reset_records();
        kit_load_fighter(0, parted(3));
        kit_load_fighter(1, parted(12));
        // A part's first run goes through its kind's slot in ObjectKindTable and reads the
        // parent's frame, so the kinds are installed and the parent has its animation before a
        // test makes one.
        obj_pool_init();
        fighter_install_part_kinds();
        anim_set_fighter(record(0), 0, ANIM_NAMES_5);
        fighter(0)->draw_group = 1;
        fighter(0)->draw_order = 40;
        fighter(0)->scale[0] = fighter(0)->scale[1] = fighter(0)->scale[2] = 1.0f;
        // 16.16 fixed point: 0x0014 is 20 and 0x0030 is 48, the whole_x and whole_y expected of
        // the parts.
        fighter(0)->x_fixed = 0x00140000;
        fighter(0)->y_fixed = 0x00300000;
    }
    // The cap of 400 ends the walk if the list loops back on itself, so the test fails on the
    // count instead of hanging.
    static int parts(void) {
        int n = 0;
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        for (const Object* o = lists->first[0]; o && n < 400; o = view(o)->next)
            ++n;
        return n;
    }
    // Sorted, so a test need not know in which order a creator made its pair.
    static std::vector<uint32_t> kinds(void) {
        std::vector<uint32_t> out;
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        for (const Object* o = lists->first[0]; o && out.size() < 400; o = view(o)->next)
            out.push_back(view(o)->routine);
        std::sort(out.begin(), out.end());
        return out;
    }
    static void run(void) { obj_run_list(0); }
    // Fills by hand the fields a creator fills. character is the owner's number at birth, which a
    // later team change is measured against; substate stays at its start, 0, so the first run does
    // the set-up.
    static Object* make(uint32_t kind) {
        Object* o = obj_alloc(nullptr, 0, LINK_FRONT);
        ObjectView* v = view(o);
        v->routine = kind;
        v->parent = reinterpret_cast<uint8_t*>(record(0));
        v->character = fighter(0)->character;
        v->collides = 1;
        return o;
    }
    // frame_model is read through the fighter's view laid over the object, which relies on the two
    // records sharing that offset.
    static uint16_t model(Object* o) { return view(reinterpret_cast<Fighter*>(o))->frame_model; }
};

TEST_F(FighterParts, EveryCreatorMakesItsKindsAndAFullPoolMakesNone) {
    // kinds is compared with the sorted list, so a pair must be written in ascending order; count
    // is the value expected in each part's count field, not the number of parts.
    struct Case {
        const char* name;
        Object* (*creator)(Fighter*);
        std::vector<uint32_t> kinds;
        uint8_t count;
    };
    const Case cases[] = {
        {"121", fighter_attach_part_kind121, {121}, 0},
        {"196", fighter_attach_parts_kind196, {196, 197}, 0},
        {"113", fighter_attach_part_kind113, {113}, 0},
        {"112", fighter_attach_part_kind112, {112}, 0},
        {"269", fighter_attach_parts_kind269, {269, 270}, 0},
        {"227", fighter_attach_part_kind227, {227}, 0},
        {"105", fighter_attach_part_kind105, {105}, 1},
        {"157", fighter_attach_parts_kind157, {157, 158}, 0},
        {"144", fighter_attach_part_kind144, {144}, 0},
        {"176", fighter_attach_part_kind176, {176}, 0},
        {"175", fighter_attach_parts_kind175, {175, 175}, 0},
        {"247", fighter_attach_parts_kind247, {247, 248}, 0},
        {"231", fighter_attach_parts_kind231, {231, 232}, 0},
        {"189", fighter_attach_part_kind189, {189}, 0},
        {"191", fighter_attach_part_kind191, {191}, 0},
        {"172", fighter_attach_part_kind172, {172}, 0},
        {"130", fighter_attach_part_kind130, {130}, 1},
        {"131", fighter_attach_part_kind131, {131}, 1},
        {"169", fighter_attach_part_kind169, {169}, 0},
        {"234", fighter_attach_parts_kind234, {234, 235}, 0},
        {"127", fighter_attach_part_kind127, {127}, 0},
        {"194", fighter_attach_part_kind194, {194}, 0},
        {"181", fighter_attach_parts_kind181, {181, 182}, 0},
        {"118", fighter_attach_part_kind118, {118}, 0},
    };
    fighter(1)->side = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_pool_init();
        Object* last = c.creator(record(1));
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(kinds(), c.kinds);
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        EXPECT_EQ(lists->first[0], last) << "the last one made is answered (each goes to the front)";
        for (const Object* o = lists->first[0]; o; o = view(o)->next) {
            const ObjectView* v = view(o);
            EXPECT_EQ(v->parent, gmem_fighter(1));
            EXPECT_EQ(v->character, 12);
            EXPECT_EQ(v->side, 1);
            EXPECT_EQ(v->collides, 1);
            EXPECT_EQ(v->count, c.count);
            EXPECT_NE(ObjectKindTable[v->routine], nullptr) << "its kind has its slot";
        }
        // Twins of one kind are told apart by number: the later one is at the front with 1, the
        // earlier behind it with 0.
        if (c.kinds.size() == 2 && c.kinds[0] == 175) {
            EXPECT_EQ(view(last)->number, 1);
            EXPECT_EQ(view(view(last)->next)->number, 0);
        }
        // The filler goes on list 1, so list 0 still holds just this creator's parts, and kinds()
        // can show that the refused call left no half of a pair behind.
        while (obj_alloc(nullptr, 1, LINK_FRONT)) {
        }
        EXPECT_EQ(c.creator(record(1)), nullptr) << "a full pool makes none";
        EXPECT_EQ(kinds(), c.kinds);
    }
    obj_pool_init();
    EXPECT_EQ(view(fighter_attach_part_kind113(record(1)))->item, 1) << "113 keeps the side in item";
    EXPECT_EQ(view(fighter_attach_part_kind172(record(1)))->kind, 1) << "172 keeps the side in kind";
}

TEST_F(FighterParts, TheParentsFrameNamesThePartAnimation) {
    // shown is the part animation's number, kept in option_row, and model is 10 times that number
    // plus the frame, so 52 is animation 5's third frame.
    struct Step {
        uint32_t parent_animation;
        uint8_t active, shown;
        uint16_t model;
    };
    const Step steps[] = {
        {ANIM_NAMES_5, 1, 5, 50},                           // the set-up shows animation 5 from its start
        {ANIM_NAMES_5, 1, 5, 51},                           // the same one again: it runs on
        {ANIM_NAMES_5, 1, 5, 52}, {ANIM_NAMES_0, 0, 0, 52}, // 0 hides it at once
        {ANIM_NAMES_5, 1, 5, 50},                           // named again: from its start
        {ANIM_NAMES_7, 1, 7, 70},                           // another: from its start
    };
    for (uint32_t kind : {269u, 270u}) {
        SCOPED_TRACE(kind);
        obj_pool_init();
        Object* part = make(kind);
        int n = 0;
        for (const Step& s : steps) {
            SCOPED_TRACE(n++);
            // The parent's animation is set anew at every step, yet the part goes 50, 51, 52: it
            // restarts on a change of the named number, not on a restart of the parent. Hiding
            // puts the number at 0 and leaves model 52, so 5 named again counts as a change and
            // starts at 50.
            anim_set_fighter(record(0), 0, s.parent_animation);
            run();
            EXPECT_EQ(view(part)->substate, 1);
            EXPECT_EQ(view(part)->active, s.active);
            EXPECT_EQ(view(part)->option_row, s.shown);
            EXPECT_EQ(model(part), s.model);
            EXPECT_EQ(view(part)->whole_x, 20) << "at the parent's place";
            EXPECT_EQ(view(part)->whole_y, 48);
        }
    }
}

TEST_F(FighterParts, TheHoldFreezeHoldsPartsButTheTablesWithoutItsTest) {
    struct Case {
        uint32_t kind;
        int steps;
    };
    const Case cases[] = {{269, 0}, {270, 0}, {113, 0}, {234, 1}, {235, 1}, {247, 1}, {248, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        obj_pool_init();
        fighter(0)->hold_freeze = 0;
        Object* part = make(c.kind);
        run();
        ASSERT_EQ(model(part), 50);
        fighter(0)->hold_freeze = 5;
        run();
        run();
        // Two frozen frames take a part that runs on from 50 to 52, its last frame, where it stays
        // after the freeze; a held part is still at 50 and shows 51 on the next frame.
        EXPECT_EQ(model(part), c.steps ? 52 : 50);
        fighter(0)->hold_freeze = 0;
        run();
        EXPECT_EQ(model(part), c.steps ? 52 : 51) << "it goes on after the freeze";
    }
}

TEST_F(FighterParts, ATeamChangeFreesTheFormerMembersPartsOnTheirNextFrame) {
    for (uint32_t kind : {269u, 131u, 172u}) {
        SCOPED_TRACE(kind);
        // Member 3 comes back first, since the previous round left fighter 7 on this side.
        kit_load_fighter(0, parted(3));
        anim_set_fighter(record(0), 0, ANIM_NAMES_5);
        obj_pool_init();
        // The part notes character 3 here. Its parent pointer stays good when the next member is
        // loaded into the same record, so the character number is what gives the change away.
        make(kind);
        run();
        run();
        EXPECT_EQ(parts(), 1) << "it follows its member";
        kit_load_fighter(0, parted(7)); // the next member of the team comes in
        anim_set_fighter(record(0), 0, ANIM_NAMES_5);
        EXPECT_EQ(parts(), 1);
        run();
        EXPECT_EQ(parts(), 0) << "freed on its next frame";
    }
}

TEST_F(FighterParts, InASuperFlashPartsFollowButDoNotStep) {
    Object* part = make(269);
    run();
    ASSERT_EQ(model(part), 50);
    fighter(1)->super_flash = 1;
    // The new looks are given during the flash: a part that stood fully still would keep group 1
    // and order 39, whereas it comes out with group 3 and order 10 - 1 = 9.
    fighter(0)->draw_group = 3;
    fighter(0)->draw_order = 10;
    fighter(0)->scale[0] = 2.0f;
    fighter(0)->draw_mode = 0x44;
    run();
    run();
    EXPECT_EQ(model(part), 50) << "no step";
    EXPECT_EQ(view(part)->draw_group, 3);
    EXPECT_EQ(view(part)->draw_order, 9);
    EXPECT_EQ(view(part)->scale[0], 2.0f);
    EXPECT_EQ(view(part)->draw_flags, 0x44u);
    Object* fresh = make(270);
    run();
    EXPECT_EQ(view(fresh)->substate, 0) << "not even a set-up";
    fighter(1)->super_flash = 0;
    // The frames lost to the flash are not made up: the model after 50 is 51.
    run();
    EXPECT_EQ(model(part), 51);
    EXPECT_EQ(view(fresh)->substate, 1);
}

TEST_F(FighterParts, EachKindsOrderLookAndBlend) {
    enum : int { ANY = 1000 };
    // order is compared as the signed value the field gives, so 255 appears as -1; alpha is looked
    // for in colour[0]. The parent's scale is 1, so 2 means doubled, and its draw mode is 0x44, so
    // 0x64 is that mode with 0x20 added.
    struct Case {
        uint32_t kind;
        uint32_t parent_animation; // ANIM_CUE: the part's own cue is set
        int group, order;
        float scale_x, alpha;
        uint32_t flags;
        uint8_t blend_source, blend_destination;
    };
    const Case cases[] = {
        {269, ANIM_NAMES_5, 1, 39, 1.0f, 1.0f, 0x44, 4, 1},  // behind, the look
        {270, ANIM_NAMES_5, 1, 41, 1.0f, 1.0f, 0x44, 4, 1},  // in front
        {144, ANIM_NAMES_5, 1, -1, 2.0f, 1.0f, 0x44, 4, 1},  // the look doubled; shown: order 255
        {113, ANIM_NAMES_5, 1, 39, 1.0f, 1.0f, 0x44, 4, 1},  // doubled only on a cue
        {105, ANIM_NAMES_5, 1, 39, 1.0f, 0.7f, 0x64, 4, 5},  // faded, blend 5
        {127, ANIM_NAMES_5, 1, 39, 1.0f, 0.0f, 0x400, 4, 1}, // the scale alone, then the tint
        {189, ANIM_NAMES_5, 2, -1, 1.0f, 1.0f, 0x44, 4, 5},  // group 2, order 255
        {191, ANIM_NAMES_5, 1, 39, 1.0f, 1.0f, 0x44, 1, 1},  // blend source 1
        {234, ANIM_NAMES_5, 1, 1, 1.0f, 1.0f, 0x44, 4, 1},   // a fixed order 1
        {247, ANIM_NAMES_5, 1, 39, 1.0f, 1.0f, 0x44, 4, 1},  // the parent's order - 1
        {248, ANIM_NAMES_5, 1, 41, 1.0f, 1.0f, 0x44, 4, 1},  // + 1
        {231, ANIM_NAMES_5, 1, 39, 2.0f, 1.0f, 0x44, 4, 1},  // doubled while the cue is 0
        {231, ANIM_CUE, 1, 39, 1.0f, 0.7f, 0x64, 4, 1},      // not on a cue; animation 19 above 8: faded
        {113, ANIM_CUE, 1, 39, 2.0f, 1.0f, 0x44, 4, 1},      // 113 doubled on a cue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.parent_animation);
        obj_pool_init();
        fighter(0)->draw_mode = 0x44;
        float one = 1.0f;
        // Copies the float's bits into the field, whatever its declared type.
        memcpy(&fighter(0)->animation_rate, &one, 4);
        anim_set_fighter(record(0), 0, c.parent_animation);
        Object* part = make(c.kind);
        // The first run is the set-up and the second an ordinary step, so the values read are
        // those of a part already under way.
        run();
        run();
        const ObjectView* o = view(part);
        EXPECT_EQ(o->draw_group, c.group);
        EXPECT_EQ(o->draw_order, c.order);
        EXPECT_EQ(o->scale[0], c.scale_x);
        EXPECT_EQ(o->scale[1], c.scale_x);
        EXPECT_EQ(o->draw_flags, c.flags);
        // 127 tints its colour, so the 0.0 in its row is a filler that is not compared.
        if (c.kind != 127) {
            EXPECT_EQ(o->colour[0], c.alpha);
        }
        EXPECT_EQ(o->blend_source, c.blend_source);
        EXPECT_EQ(o->blend_destination, c.blend_destination);
        EXPECT_EQ(o->view_reach[2], 32);
        EXPECT_EQ(o->draw_mark, 1);
    }
}

TEST_F(FighterParts, AShownPartReachesTheFramesDrawTableAndAHiddenOneDoesNot) {
    Object* part = make(269);
    // Clears and builds the table anew, then counts the part in group 1, the parent's. Without the
    // clear, entries of the call before could be counted again.
    const auto drawn = [&]() {
        obj_draw_table_clear();
        obj_draw_table_build();
        const DrawTable* t = reinterpret_cast<const DrawTable*>(gmem_sprite3d_state());
        int n = 0;
        for (int i = 0; i < t->counts[1]; ++i)
            n += t->entries[1][i] == part;
        return n;
    };
    run();
    EXPECT_EQ(drawn(), 1) << "in its parent's draw group";
    anim_set_fighter(record(0), 0, ANIM_NAMES_0);
    run();
    EXPECT_EQ(drawn(), 0);
}

TEST_F(FighterParts, TheFallingPartDropsToTheFloor) {
    fighter(0)->floor_y = 0;
    // Facing left puts the offset on the negative side: 20 - 59 = -39 across, and 48 + 99 = 147 in
    // height.
    fighter(0)->faces_right = 0;
    Object* part = make(131);
    run();
    const ObjectView* o = view(part);
    EXPECT_EQ(o->whole_x, 20 - 59) << "59 from the parent, which faces left";
    EXPECT_EQ(o->whole_y, 48 + 99);
    EXPECT_EQ(model(part), 170) << "animation 17";
    int frames = 0;
    // o looks into the live record, so each run's changes are seen here; the cap keeps a part that
    // does not land from hanging the test.
    while (o->stage != 3 && frames < 400) {
        run();
        ++frames;
    }
    EXPECT_EQ(o->stage, 3);
    EXPECT_EQ(o->whole_y, 0) << "on the parent's floor";
    EXPECT_EQ(model(part), 180) << "animation 18";
    EXPECT_GT(o->whole_x, 20 - 59) << "it moved along by its speed";
}

TEST_F(FighterParts, BadParentsAndKindsRunNothing) {
    Object* part = make(269);
    // A pool object's address, which is not one of the fighter records.
    view(part)->parent = gmem_object(5);
    run();
    EXPECT_EQ(parts(), 0) << "a parent that is no fighter: freed";
    Object* other = make(269);
    fighter_part_object(other, 12); // no part kind
    EXPECT_EQ(view(other)->substate, 0);
    view(other)->substate = 9;
    run();
    EXPECT_EQ(view(other)->substate, 9) << "a step past the table runs nothing";
}

TEST_F(FighterParts, TheSharedEndSteps) {
    Object* freed = make(269);
    Object* hidden = make(269);
    view(hidden)->active = 1;
    // Hiding clears active and moves on one step, 0 to 1, leaving the object in the list; freeing
    // takes it out at once.
    obj_step_hide_end(hidden);
    EXPECT_EQ(view(hidden)->substate, 1);
    EXPECT_EQ(view(hidden)->active, 0);
    obj_step_free(freed);
    EXPECT_EQ(parts(), 1);
    // The end of tables 5, 7 and 12 hides, the others free.
    for (uint32_t kind : {130u, 172u, 269u}) {
        SCOPED_TRACE(kind);
        obj_pool_init();
        Object* p = make(kind);
        // Step 2 is the end step of these kinds: 269 is freed there and then, while 130 and 172
        // hide, move on to step 3 and are freed by that step a frame later.
        view(p)->substate = 2;
        run();
        EXPECT_EQ(parts(), kind == 269 ? 0 : 1);
        if (kind != 269) {
            EXPECT_EQ(view(p)->substate, 3);
            run();
            EXPECT_EQ(parts(), 0) << "its free step next";
        }
    }
}

// A fight whose fighters wear parts made on its first frame: every frame of theirs names part
// animation 5 (and 7 for the second part); side 1 has the falling part as well.
void make_fight_parts(int fight_frame) {
    // The hook runs before every frame, so without this test new parts would be made on each of
    // them.
    if (fight_frame != 0) return;
    fighter_attach_parts_kind269(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    fighter_attach_part_kind131(reinterpret_cast<Fighter*>(gmem_fighter(1)));
}
// Frames are rewritten in every bank, so the parts stay shown whatever animation the inputs bring;
// just side 0 gets input words.
KitFightScript parts_fight(void) {
    KitFightScript script;
    for (int side = 0; side < 2; ++side) {
        KitFighter k = parted(side ? 12 : 3);
        for (auto& bank : k.banks)
            for (KitAnimation& a : bank)
                for (KitFrame& f : a.frames) {
                    f.tail[6] = 5;
                    f.tail[7] = 7;
                }
        script.fighters[side] = k;
    }
    script.words[0] = kit_motion("f", 1, 30);
    const std::vector<uint16_t> back = kit_motion("b u n", 1, 20);
    script.words[0].insert(script.words[0].end(), back.begin(), back.end());
    script.before_frame = make_fight_parts;
    return script;
}

// The fight is first stepped by hand, to look at the parts after each frame, then handed to the
// kit's two checks as a script; the reset between them clears what the first fight left.
TEST(FighterPartsFight, PartsFollowTheirFightersIntoTheDrawTableAndAreDeterministicBothWays) {
    const KitFightScript script = parts_fight();
    {
        kit_reset();
        KitFight fight(script.fighters[0], script.fighters[1], script.options);
        ASSERT_EQ(fight.ready(), 1);
        fight.press(0, script.words[0]);
        int drawn = 0, followed = 1;
        for (int frame = 0; frame < 60; ++frame) {
            // The hook is called by hand, as KitFight was given the fighters and options but not
            // the script.
            script.before_frame(frame);
            fight.run(1);
            const DrawTable* t = reinterpret_cast<const DrawTable*>(gmem_sprite3d_state());
            const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
            for (const Object* o = lists->first[0]; o; o = view(o)->next) {
                const ObjectView* v = view(o);
                // The falling part, kind 131, belongs to side 1 and moves by its own speed, so it
                // is left out.
                if (v->routine != 269 && v->routine != 270) continue;
                followed &= v->whole_x == fight.fighter(0)->x;
                for (int g = 0; g < 8; ++g)
                    for (int i = 0; i < t->counts[g]; ++i)
                        drawn += t->entries[g][i] == o;
            }
        }
        EXPECT_EQ(followed, 1) << "at the fighter's place every frame";
        // In 60 frames a part drawn once a frame gives 60 entries, so a count above 60 takes both
        // parts.
        EXPECT_GT(drawn, 60) << "both parts in the frame's draw table";
        kit_reset();
    }
    KitCheck check = kit_fight_check_twice(script, 70);
    EXPECT_EQ(check.equal, 1) << check.report;
    check = kit_fight_check_save_load(script, 25, 45);
    EXPECT_EQ(check.equal, 1) << check.report;
    kit_reset();
}

} // namespace

namespace {

// Parts of kind 300 are driven here by calling the modules' helpers directly, not through the
// object list, with the parent's frame bytes written by the test.
class ModuleParts : public FighterParts {
  protected:
    // The parent's current frame names n1 in byte 18 and n2 in byte 19.
    void name(uint8_t n1, uint8_t n2) {
        // The animation is set first because that picks the current frame; the two bytes are then
        // written into that frame itself and stay there until the next write.
        anim_set_fighter(record(0), 0, n1 || n2 ? ANIM_NAMES_5 : ANIM_NAMES_0);
        uint8_t* frame = static_cast<uint8_t*>(fighter(0)->frame);
        frame[18] = n1;
        frame[19] = n2;
    }
};

TEST_F(ModuleParts, TheFollowHelpersShowTheAnimationTheirFrameByteNames) {
    struct Step {
        uint8_t byte18, byte19;
        uint8_t active, shown;
        uint16_t model;
    };
    // Bytes 18 and 19 name different animations, so each helper shows only its own.
    const Step model1[] = {{5, 7, 1, 5, 50}, {5, 7, 1, 5, 51}, {5, 9, 1, 5, 52},
                           {0, 7, 0, 0, 52}, {5, 7, 1, 5, 50}, {7, 5, 1, 7, 70}};
    const Step model2[] = {{7, 5, 1, 5, 50}, {7, 5, 1, 5, 51}, {0, 0, 0, 0, 51}, {5, 9, 1, 9, 90}};
    // model1 follows byte 18: at {5, 9} byte 19 changes and the part still runs on to 52. model2
    // follows byte 19: {5, 9} after the hiding starts animation 9 at 90. fighter_part_follow_frame
    // is held to model1's steps, so it goes by byte 18 too.
    const struct {
        void (*helper)(Object*);
        const Step* steps;
        size_t count;
    } cases[] = {{fighter_part_follow_model1, model1, std::size(model1)},
                 {fighter_part_follow_model2, model2, std::size(model2)},
                 {fighter_part_follow_frame, model1, std::size(model1)}};
    for (const auto& c : cases) {
        obj_pool_init();
        Object* part = make(300);
        fighter_init_part_object(part, nullptr, 0);
        fighter(0)->hold_freeze = 5; // no freeze test: the part steps through the freeze
        for (size_t i = 0; i < c.count; ++i) {
            const Step& s = c.steps[i];
            name(s.byte18, s.byte19);
            c.helper(part);
            EXPECT_EQ(view(part)->active, s.active) << i;
            EXPECT_EQ(view(part)->option_row, s.shown) << i;
            EXPECT_EQ(model(part), s.model) << i;
        }
    }
}

TEST_F(ModuleParts, InitAndStepTakeTheOwnersPlaceAndOrderAndATeamChangeFreesThePart) {
    static int ran;
    ran = 0;
    auto count = [](Object*) { ++ran; };
    Object* part = make(300);
    fighter(0)->faces_right = 1;
    // The order 12 is taken as it stands, and the facing comes out 0 though the owner faces right;
    // the step further down copies the facing and, given -1, yields 40 - 1 = 39.
    fighter_init_part_object(part, count, 12);
    ObjectView* o = view(part);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(o->substate, 1);
    EXPECT_EQ(o->whole_x, 20);
    EXPECT_EQ(o->whole_y, 48);
    EXPECT_EQ(o->draw_group, 1);
    EXPECT_EQ(o->draw_order, 12);
    EXPECT_EQ(o->faces_right, 0);
    EXPECT_EQ(o->blend_source, 4);
    EXPECT_EQ(o->blend_destination, 1);
    const uint8_t reach[4] = {0x10, 0x10, 0x20, 0x20};
    EXPECT_EQ(memcmp(o->view_reach, reach, 4), 0);
    fighter(0)->x_fixed = 0x00500000;
    fighter_step_part_object(part, count, -1);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(o->whole_x, 80);
    EXPECT_EQ(o->faces_right, 1);
    EXPECT_EQ(o->draw_order, 39);
    EXPECT_EQ(parts(), 1);

    // The team's next member comes in: each checking helper frees its part at once.
    for (int helper = 0; helper < 2; ++helper) {
        kit_load_fighter(0, parted(3));
        obj_pool_init();
        part = make(300);
        // The order matters: the part is made under member 3, and then member 7 takes the record
        // over.
        kit_load_fighter(0, parted(7));
        // The new member's frame names an animation as well, so the part goes because of the
        // character and not for want of something to show.
        name(5, 5);
        // Zeroed so that the check below can show the callback did not run for the freed part.
        ran = 0;
        if (helper == 0)
            fighter_step_part_object(part, count, 0);
        else
            fighter_part_follow_frame(part);
        EXPECT_EQ(parts(), 0) << helper;
        EXPECT_EQ(ran, 0) << helper;
    }
}

} // namespace
