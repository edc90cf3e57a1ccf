// The modules' shared steps, bounded tables, shot spawn and release, and the registration of
// modules into the descriptor table and the object kinds.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/modules/fighter02.h"
#include "game/fighters/modules/fighter06.h"
#include "game/fighters/modules/fighter22.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "base/log.h"
#include <stdio.h>

namespace {

// Builder fighters 3 and 12 on their plain rows, the pilot modules' rows asked for.
class ModuleSteps : public KitModuleTest {
  protected:
    // The base set-up runs first, then the records are reset before anything is loaded into them.
    // Tests below count on the result: side 0 is character 3 and side 1 is character 12, and a
    // shot spawned by side 0 is expected to carry character 3.
    void SetUp() override {
        KitModuleTest::SetUp();
        reset_records();
        kit_load_fighter(0, kit_fighter_standard(3));
        kit_load_fighter(1, kit_fighter_standard(12));
        for (int c : {2, 6, 22})
            kit_use_module(c);
    }
    // Read straight from the pool's own counter. The tests compare the value before and after a
    // step, so none of them depends on the size of the pool.
    static int free_shots() { return reinterpret_cast<ShotPool*>(gmem_shot_buckets())->free_count; }
};

// The attack number is a base plus the strength: 12 + 2 = 14 for the strongest punch and 15 + 2 =
// 17 for the strongest kick. The last two rows go past that range, where the step must still
// advance without touching the animation or the attacking flag.
TEST_F(ModuleSteps, TheCrouchingChoicesAdvanceAndStartTheirAttackByStrength) {
    const struct {
        FighterRoutine step;
        uint8_t strength;
        uint32_t attack; // 0: nothing starts
    } cases[] = {{fighter_crouch_punch_choice, 0, 12},
                 {fighter_crouch_punch_choice, 1, 13},
                 {fighter_crouch_punch_choice, 2, 14},
                 {fighter_crouch_kick_choice, 0, 15},
                 {fighter_crouch_kick_choice, 1, 16},
                 {fighter_crouch_kick_choice, 2, 17},
                 // A strength byte past 2 (a state can carry any) starts nothing; r3 still moves on.
                 {fighter_crouch_punch_choice, 3, 0},
                 {fighter_crouch_kick_choice, 255, 0}};
    for (const auto& c : cases) {
        // r3 starts at 0 in each row, so the 1 expected below means exactly one advance.
        fighter_set_levels(record(0), 1, 0, 5, 0);
        // Animation 7 is none of the attacks 12 to 17, so a row that starts nothing can show that
        // the number stayed as it was.
        anim_set_fighter(record(0), 0, 7);
        fighter(0)->attack_strength = c.strength;
        // Cleared here because the row before may have left it at 1; a 1 afterwards then comes
        // from this step.
        fighter(0)->attacking = 0;
        c.step(record(0));
        EXPECT_EQ(fighter(0)->state[3], 1) << c.attack;
        EXPECT_EQ(fighter(0)->animation_number, c.attack ? c.attack : 7u) << int(c.strength);
        EXPECT_EQ(fighter(0)->attacking, c.attack ? 1 : 0) << int(c.strength);
    }
}

// The end frame is the sixth, reached after five frames of 4, which is 5 * 4 = 20 steps. A step
// that looks at the end flag before it moves the animation sees the flag one call later, on the
// 21st.
TEST_F(ModuleSteps, StepThenCrouchTestsTheEndBeforeItSteps) {
    fighter_set_levels(record(0), 1, 0, 7, 3);
    fighter_start_attack(record(0), 15); // six frames of 4 that end
    int frames = 0;
    // The limit of 60 turns a step that never stands the fighter into a failed count instead of an
    // endless loop.
    while (fighter(0)->state[2] == 7 && frames < 60) {
        // Read before the call, since the call itself can set the flag. On the 20th call it is
        // clear here and set afterwards, and the fighter must still be in level 7 then.
        const uint8_t ended_before = fighter(0)->animation_flags & 0x80;
        fighter_step_then_crouch(record(0));
        ++frames;
        if (!ended_before) {
            EXPECT_EQ(fighter(0)->state[2], 7) << "a frame that was not ended yet steps";
        }
    }
    EXPECT_EQ(frames, 21) << "the end frame is reached on the 20th step, the crouch comes on the next";
    // The move's own r3 was 3, so the 2 here is written by the crouch, together with its flag and
    // animation 1.
    EXPECT_EQ(fighter(0)->state[3], 2);
    EXPECT_EQ(fighter(0)->crouching, 1);
    EXPECT_EQ(fighter(0)->animation_number, 1u);
}

TEST_F(ModuleSteps, TheBoxedStepAdvancesAtTheEndAndTheShotFreeSlotGivesTheRecordBack) {
    const int free_before = free_shots();
    // Taken straight from the pool and not through a fighter's spawn, so no owner's count or
    // pointer takes part and the free count alone tells whether the record came back.
    Fighter* shot = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_END));
    ASSERT_NE(shot, nullptr);
    FighterView* s = view(shot);
    s->active = 1;
    s->state[0] = 1;
    s->state[1] = 3;
    // A clear end flag and 5 left on the frame timer keep the first step short of an end, so the
    // levels must stay at 1 and 3.
    s->animation_flags = 0;
    s->frame_timer = 5;
    obj_step_boxed_until_end(reinterpret_cast<Object*>(shot));
    EXPECT_EQ(s->state[0], 1) << "still running";
    EXPECT_EQ(s->state[1], 3);
    // Setting the flag by hand between two otherwise equal calls makes it the one reason for the
    // advance. The step raises level 0 from 1 to 2 and puts level 1 back from 3 to 0.
    s->animation_flags = ANIM_END;
    obj_step_boxed_until_end(reinterpret_cast<Object*>(shot));
    EXPECT_EQ(s->state[0], 2) << "ended: on to the end slot";
    EXPECT_EQ(s->state[1], 0);
    obj_step_free_shot(reinterpret_cast<Object*>(shot));
    EXPECT_EQ(s->active, 0);
    EXPECT_EQ(free_shots(), free_before);
}

// A spawn takes a record from the pool, copies the owner's fields into it and then counts it on
// the owner. The values 77, 2 and 3 differ from one another, so a field copied from the wrong
// place shows.
TEST_F(ModuleSteps, AShotTakesTheFightersFieldsAndCountsOnlyWhenMade) {
    FighterView* f = fighter(0);
    f->side = 0;
    f->owner_side = 0;
    f->custom_combo_time = 77;
    f->attack_strength = 2;
    f->current_ratio_extra = 3;
    Fighter* shot = fighter_shot_spawn(record(0), 111, 1);
    ASSERT_NE(shot, nullptr);
    FighterView* s = view(shot);
    EXPECT_EQ(s->routine, 111u);
    EXPECT_EQ(s->parent, record(0));
    EXPECT_EQ(s->character, 3);
    EXPECT_EQ(s->object_side, 0);
    EXPECT_EQ(s->number, 1);
    EXPECT_EQ(s->collides, 1);
    EXPECT_EQ(s->draw_group, 2);
    EXPECT_EQ(s->custom_combo_time, 77);
    EXPECT_EQ(s->attack_strength, 2);
    EXPECT_EQ(s->current_ratio_extra, 3);
    EXPECT_EQ(f->projectiles, 1);
    EXPECT_EQ(f->projectile, shot);
    // The test marks the shot active itself before it asks the kit for the live shots of side 0.
    s->active = 1;
    EXPECT_EQ(kit_live_shots(0, 111), 1);
    EXPECT_EQ(kit_live_shots(1, 0), 0);
    // With every shot record in use a shot move makes nothing and counts nothing.
    EXPECT_EQ(kit_fill_shot_pool(), 31);
    // A failed spawn still writes the owner's pointer: projectile goes from the first shot to null
    // while the count stays at 1. A null pointer therefore does not mean that the fighter has no
    // shot out.
    EXPECT_EQ(fighter_shot_spawn(record(0), 111, 0), nullptr);
    EXPECT_EQ(f->projectiles, 1);
    EXPECT_EQ(f->projectile, nullptr);
}

// The spawn's options: counted or not, the link place, the draw group and the newest shot; a
// shot's end forgets the newest only when it is that shot.
TEST_F(ModuleSteps, TheShotSpawnsOptionsCountLinkDrawAndNameTheNewest) {
    // A row names just the options it changes; the others keep the defaults of FighterShotOptions,
    // which the first row checks by themselves.
    const struct {
        const char* name;
        FighterShotOptions options;
        uint8_t projectiles;
        int leads; // the new shot is first in the list (else last)
        int newest;
    } cases[] = {
        {"the common form", FighterShotOptions{}, 1, 1, 0},
        {"uncounted", FighterShotOptions{.counted = 0}, 0, 1, 0},
        {"at the end", FighterShotOptions{.link = LINK_END}, 1, 0, 0},
        {"draw group 5, named the newest", FighterShotOptions{.draw_group = 5, .newest = 1}, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting the pool again empties the shot list between rows, so the two shots made below
        // are the whole list.
        obj_shot_pool_init();
        FighterView* f = fighter(0);
        // The fighter's record is not part of the pool and keeps its count and pointer from the
        // row before, so both are cleared by hand.
        f->projectiles = 0;
        f->newest_shot = nullptr;
        // A second shot has to be in the list first. With the new one alone, first and last would
        // be the same record and the link option could not be told.
        Fighter* older = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_END));
        Fighter* shot = fighter_shot_spawn_with(record(0), 111, 0, c.options);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(f->projectiles, c.projectiles);
        EXPECT_EQ(f->projectile, shot) << "named whether counted or not";
        // Compared with the option itself, so the rows that leave it out check the default group
        // as well.
        EXPECT_EQ(view(shot)->draw_group, c.options.draw_group);
        Fighter* first = reinterpret_cast<Fighter*>(obj_first_shot(SHOT_LIST_BYTE));
        EXPECT_EQ(first, c.leads ? shot : older);
        EXPECT_EQ(f->newest_shot, c.newest ? shot : nullptr);
        // The older shot has to be tried first. Once the right shot has cleared the pointer, a
        // call for another one could no longer show that it keeps it.
        fighter_shot_forget_newest(older);
        EXPECT_EQ(f->newest_shot, c.newest ? shot : nullptr) << "another shot's end keeps it";
        fighter_shot_forget_newest(shot);
        EXPECT_EQ(f->newest_shot, nullptr);
    }
    // With the pool full nothing is made and the newest shot keeps its value.
    obj_shot_pool_init();
    // This shot becomes the newest while there is still room; the full pool below must leave that
    // pointer alone.
    Fighter* kept = fighter_shot_spawn_with(record(0), 111, 0, FighterShotOptions{.newest = 1});
    kit_fill_shot_pool();
    EXPECT_EQ(fighter_shot_spawn_with(record(0), 111, 0, FighterShotOptions{.newest = 1}), nullptr);
    EXPECT_EQ(fighter(0)->newest_shot, kept);
    // The two pointers part ways on a failed spawn: projectile is overwritten with null, while
    // newest_shot is written only when a shot was made.
    EXPECT_EQ(fighter(0)->projectile, nullptr);
}

// The re-arm of a shot with hits left: a pause of its frames after the hit, then armed again
// with its box set; a wait a loaded state left at 0 ends at once. Frame by frame: whether the
// re-arm held the main step, and the shot's routine levels 1 and 2 and wait after it.
TEST_F(ModuleSteps, AShotWithHitsLeftPausesThenIsArmedAgain) {
    struct Frame {
        int held;
        uint8_t level1, level2, wait;
    };
    // With a pause of 2 the first call loads the wait with 2 and sets level 2 to 1, the second
    // counts to 1, the third reaches 0 and arms the shot but still returns 1, and the fourth
    // returns 0. A pause of n thus holds the main step for n + 1 calls. The empty list marks the
    // row with its own check.
    const struct {
        const char* name;
        uint8_t pause;
        std::vector<Frame> frames;
    } cases[] = {
        {"a pause of 2", 2, {{1, 3, 1, 2}, {1, 3, 1, 1}, {1, 0, 0, 0}, {0, 0, 0, 0}}},
        {"a pause of 1", 1, {{1, 3, 1, 1}, {1, 0, 0, 0}, {0, 0, 0, 0}}},
        {"a loaded wait of 0", 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        obj_shot_pool_init();
        Fighter* shot = fighter_shot_spawn(record(0), 111, 0);
        ASSERT_NE(shot, nullptr);
        FighterView* s = view(shot);
        fighter_set_levels(shot, 1, 3, 0, 0); // struck, hits left
        // Any value but 1 would do: the 1 expected at the end must come from the re-arm setting
        // the box again.
        s->collides = 2;
        if (c.frames.empty()) { // the pause begun with its wait spent: armed on this frame
            // Level 2 at 1 skips the call that loads the wait, so the re-arm works on the 0
            // itself. Code that counted down first and then tested for exactly 0 would miss it and
            // go on waiting.
            s->state[2] = 1;
            s->projectile_wait = 0;
            EXPECT_EQ(fighter_shot_rearm(shot, c.pause, 0), 1);
            EXPECT_EQ(s->state[1], 0);
            EXPECT_EQ(s->collides, 1);
            continue;
        }
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(i);
            // The call comes first because the three checks after it read what it left in the
            // shot.
            EXPECT_EQ(fighter_shot_rearm(shot, c.pause, 0), c.frames[i].held);
            EXPECT_EQ(s->state[1], c.frames[i].level1);
            EXPECT_EQ(s->state[2], c.frames[i].level2);
            EXPECT_EQ(s->projectile_wait, c.frames[i].wait);
        }
        EXPECT_EQ(s->collides, 1) << "it can hit again";
        // The pause lives in levels 1 and 2; level 0 stays at 1 throughout, so the shot never
        // enters its end slot.
        EXPECT_EQ(s->state[0], 1);
    }
    // The riding re-arm: at once, at health 255.
    Fighter* box = fighter_shot_spawn(record(0), 111, 0);
    // Level 1 away from 0 is what makes this re-arm act, and health 3 makes the refill to 255
    // visible. There is no wait here: one call returns 1 with level 1 already back at 0, and the
    // next returns 0.
    view(box)->state[1] = 2;
    view(box)->health = 3;
    EXPECT_EQ(fighter_shot_rearm_at_once(box), 1);
    EXPECT_EQ(view(box)->health, 255);
    EXPECT_EQ(view(box)->state[1], 0);
    EXPECT_EQ(fighter_shot_rearm_at_once(box), 0) << "armed: nothing to do";
}

// An effect object of the fighter: made at the front of list 0 with the owner's fields; its kind
// routine frees it once the owner's character changed, else takes the owner's look.
TEST_F(ModuleSteps, AnEffectObjectFollowsItsOwnersLookUntilTheOwnerChanges) {
    // The owner's look is given values that the object can only have by copying them, and the draw
    // order of 10 leaves room for an offset on either side.
    FighterView* f = fighter(0);
    f->draw_group = 3;
    f->draw_order = 10;
    f->draw_mode = 0x4;
    f->scale[0] = 2.0f;
    Object* object = fighter_object_spawn(record(0), 179, 3);
    ASSERT_NE(object, nullptr);
    ObjectView* o = view(object);
    EXPECT_EQ(o->routine, 179u);
    EXPECT_EQ(o->parent, gmem_fighter(0));
    EXPECT_EQ(o->character, f->character);
    EXPECT_EQ(o->number, 3);
    EXPECT_EQ(o->collides, 1);
    // The first number of a look is added to the owner's draw order and the second joins the
    // owner's draw mode: 10 - 1 = 9 with 0x4, then 10 + 1 = 11 with 0x4 and 0x20 making 0x24. Both
    // rows use one object, so the 11 also shows that the order is worked out from the owner again
    // and not from the object's last 9.
    const struct {
        FighterObjectLook look;
        int8_t order;
        uint32_t flags;
    } looks[] = {{{-1, 0, 0}, 9, 0x4}, {{1, 0x20, 1}, 11, 0x24}};
    for (const auto& l : looks) {
        // The owner is asked for before the look is taken, in the order a kind routine needs: the
        // answer is the owner to follow, or null when the object has been freed.
        ASSERT_EQ(fighter_object_kept(object), record(0));
        fighter_object_follow(object, record(0), l.look);
        EXPECT_EQ(o->draw_group, 3);
        EXPECT_EQ(o->draw_order, l.order);
        EXPECT_EQ(o->draw_flags, l.flags);
        EXPECT_EQ(o->scale[0], 2.0f);
    }
    // The record stays the same and only its character changes, so the object's parent link still
    // points at it. The character copied at the spawn is what gives the change away.
    f->character = uint8_t(f->character + 1); // the team's next member
    // The call that answers null has already freed the object, so a caller has to stop there and
    // not write to it any more.
    EXPECT_EQ(fighter_object_kept(object), nullptr);
    EXPECT_EQ(kit_live_objects(0, 0, 179), 0) << "freed";
    // With the pool empty nothing is made.
    kit_fill_object_pool(0);
    EXPECT_EQ(fighter_object_spawn(record(0), 179, 0), nullptr);
}

// Every pilot spawner links its shot at the front of the shot list (so that the newest shot
// runs, hits and draws first), as obj_alloc_shot's callers do unless told otherwise.
TEST_F(ModuleSteps, ThePilotShotsLinkAtTheFrontOfTheShotList) {
    // The three spawners take different arguments. The lambdas capture nothing, so they convert to
    // one plain function pointer type and a single loop can run them.
    const struct {
        const char* name;
        uint8_t character;
        Fighter* (*spawn)(Fighter*);
    } cases[] = {
        {"fighter 2's shot", 2, [](Fighter* f) { return fighter02_spawn_projectile(f, 0); }},
        {"fighter 6's riding hit box", 6, [](Fighter* f) { return fighter06_spawn_hitbox(f); }},
        {"fighter 22's projectile", 22, [](Fighter* f) { return fighter22_spawn_projectile(f, 1, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list has to be empty at the start of a row, or a shot of the row before could stand
        // between the two or behind them.
        obj_shot_pool_init();
        // The record takes the number of the fighter whose spawner is called.
        fighter(0)->character = c.character;
        Fighter* first = c.spawn(record(0));
        Fighter* second = c.spawn(record(0));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Two shots are needed to see the direction: linking at the front gives second, then
        // first, while linking at the end would leave the first one leading.
        EXPECT_EQ(reinterpret_cast<Fighter*>(obj_first_shot(SHOT_LIST_BYTE)), second);
        EXPECT_EQ(view(second)->next, static_cast<void*>(first));
    }
}

// The projectile_taken byte decides who is given the count back. At 0 the owner's count falls and
// its pointer is cleared. At 1 the owner keeps both, the opponent's count falls, and the
// opponent's pointer is cleared only if it names this shot: with counts 1 and 2 and another shot
// named, the result is 1 and 1 with the pointer kept. A count of 0 stays 0 and does not wrap.
TEST_F(ModuleSteps, TheReleaseGivesTheCountBackToTheOwnerOrToTheOpponentThatTookTheShot) {
    const struct {
        const char* name;
        int taken;
        int opponents_points_at_shot;
        uint8_t owner_count, opponent_count;
        uint8_t owner_after, opponent_after;
        int owner_cleared, opponent_cleared;
    } cases[] = {
        {"the owner's", 0, 0, 1, 0, 0, 0, 1, 0},
        {"the owner's, never below 0", 0, 0, 0, 0, 0, 0, 1, 0},
        {"taken: the opponent's, its pointer when it is this shot", 1, 1, 1, 1, 1, 0, 0, 1},
        {"taken: the opponent's, another pointer kept", 1, 0, 1, 2, 1, 1, 0, 0},
        {"taken, uncounted: never below 0", 1, 0, 1, 0, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The rows write counts and pointers into both fighters, so each row starts from fresh
        // records.
        reset_records();
        Fighter* shot = fighter_shot_spawn(record(0), 111, 0);
        ASSERT_NE(shot, nullptr) << c.name;
        // The opponent's own shot gives its pointer something that is neither null nor the shot
        // under test, as the row with another pointer needs.
        Fighter* other = fighter_shot_spawn(record(1), 111, 0);
        FighterView* o = fighter(0);
        FighterView* p = fighter(1);
        // Written after both spawns, because each spawn changes its fighter's count and pointer
        // itself.
        o->projectiles = c.owner_count;
        p->projectiles = c.opponent_count;
        p->projectile = c.opponents_points_at_shot ? shot : other;
        view(shot)->projectile_taken = uint8_t(c.taken);
        fighter_shot_release(shot);
        EXPECT_EQ(o->projectiles, c.owner_after) << c.name;
        EXPECT_EQ(p->projectiles, c.opponent_after) << c.name;
        // For a taken shot the owner's pointer must still be what the spawn made it, which is not
        // null.
        EXPECT_EQ(o->projectile == nullptr, c.owner_cleared == 1 || c.taken == 0) << c.name;
        EXPECT_EQ(p->projectile == nullptr, c.opponent_cleared == 1) << c.name;
        // The release settles counts and pointers but does not return the records, so the pool is
        // started again before the next row takes two more.
        obj_shot_pool_init();
    }
}

// The shot carries the character its owner had at the spawn. While the two agree the call returns
// 0 and leaves the record alone; once they differ it frees the record and returns 1, after which
// the shot must not be used.
TEST_F(ModuleSteps, AShotWhoseOwnerChangedCharacterIsFreedAtOnce) {
    const int free_before = free_shots();
    Fighter* shot = fighter_shot_spawn(record(0), 111, 0);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(fighter_shot_owner_gone(shot), 0);
    EXPECT_EQ(free_shots(), free_before - 1);
    fighter(0)->character = 12; // the team's next member
    EXPECT_EQ(fighter_shot_owner_gone(shot), 1);
    EXPECT_EQ(free_shots(), free_before);
    // A link that is not one of the fighters (a loaded state may carry any word) frees too, and
    // its release gives nothing back.
    shot = fighter_shot_spawn(record(0), 111, 0);
    // The link is moved off the start of the fighter's record: it is not null, yet it equals
    // neither fighter, so a test for null alone would not catch it.
    view(shot)->parent = reinterpret_cast<Fighter*>(gmem_fighter(0) + 8);
    // Set to 1 so that a count wrongly given back would show as 0.
    fighter(0)->projectiles = 1;
    fighter_shot_release(shot);
    EXPECT_EQ(fighter(0)->projectiles, 1);
    // The release comes before this call, since this one hands the record back to the pool.
    EXPECT_EQ(fighter_shot_owner_gone(shot), 1);
}

// The routines below are given nothing but a record, so they report through this list: 0 and 1 for
// the fighter steps, 10 and 11 for the object steps. It outlives a test, so a test that reads it
// has to clear it first.
std::vector<int> g_ran;
void step_a(Fighter*) {
    g_ran.push_back(0);
}
void step_b(Fighter*) {
    g_ran.push_back(1);
}
void object_init(Object*) {
    g_ran.push_back(10);
}
void object_main(Object*) {
    g_ran.push_back(11);
}

// Two ways to meet a bad index are kept apart here: a table of routines runs nothing, while a
// table of values has to return something and gives its last entry.
TEST_F(ModuleSteps, TablesReadByARecordByteRunNothingOrClampPastTheirEndLoggedOnceATable) {
    g_ran.clear();
    LogWatch log("tables");
    static const FighterRoutine steps[] = {step_a, nullptr, step_b};
    // One log record belongs to one table and remembers that the line was written. Two tables
    // sharing a record would hide each other's first miss.
    static ModuleTableLog steps_log{"a test's move table", 0};
    for (uint32_t i : {0u, 1u, 2u, 3u, 7u, 255u})
        fighter_run_table(steps, 3, i, &steps_log, record(0));
    // Index 1 is an empty entry inside the table and 3, 7 and 255 lie past its end, so four of the
    // six calls run nothing. What is left is step_a and step_b, which report 0 and 1.
    EXPECT_EQ(g_ran, (std::vector<int>{0, 1}));
    EXPECT_EQ(log.count("a test's move table has no entry"), 1);

    static const int16_t values[] = {36, 48, 49};
    static ModuleTableLog values_log{"a test's pose table", 0};
    EXPECT_EQ(fighter_table_value(values, 1, &values_log), 48);
    EXPECT_EQ(fighter_table_value(values, 3, &values_log), 49);
    EXPECT_EQ(fighter_table_value(values, 200, &values_log), 49);
    // The line names 3, the first index that missed; the later 200 is clamped in the same way but
    // adds no line.
    EXPECT_EQ(log.count("a test's pose table has no entry 3 (it has 3); the last entry is used"), 1);

    g_ran.clear();
    static const ObjectStepTable kind{object_init, object_main, nullptr, nullptr};
    static ModuleTableLog kind_log{"a test's kind", 0};
    Object* o = obj_alloc(nullptr, 3, LINK_END);
    ASSERT_NE(o, nullptr);
    // Levels 0 and 1 run the first two slots, 2 meets an empty slot, and 4 and 200 lie past the
    // four slots.
    for (uint8_t level : {0, 1, 2, 4, 200}) {
        view(o)->substate = level;
        obj_run_step_table(&kind, o, &kind_log);
    }
    static const ObjectStep stages[] = {object_main};
    view(o)->stage = 1;
    // A stage table is bounded by the count passed in, so stage 1 of a table of one runs nothing.
    // It shares the log record that the levels above have already used, and so adds no line. Stage
    // 0 afterwards gives the third entry of the list, the second 11.
    obj_run_stage(stages, 1, o, &kind_log);
    view(o)->stage = 0;
    obj_run_stage(stages, 1, o, &kind_log);
    EXPECT_EQ(g_ran, (std::vector<int>{10, 11, 11}));
    EXPECT_EQ(log.count("a test's kind has no entry"), 1);
}

// The move directory by move number and r3, a number without steps, and the intro by variant:
// each bounded, logged once a table.
int g_choice = 1;
// The choice advances the intro, stores the variant and answers whether the intro goes on. The
// rows set number to 0 before the call, so variant 1 running in the same frame shows that the
// number is read after the choice and not before it.
int choose_variant(Fighter* fighter) {
    next(fighter);
    fv(fighter)->number = 1;
    return g_choice;
}

TEST_F(ModuleSteps, TheMoveDirectoryAndTheIntroVariantsRunByTheirRecordBytesBounded) {
    g_ran.clear();
    LogWatch log("moves");
    static const FighterRoutine move0[] = {step_a, step_b};
    // The empty move keeps its place in the directory, so that a move number stays an index. It
    // counts as a table with 0 entries, which makes every step of it a miss.
    static const FighterMove moves[] = {fighter_move(move0), FIGHTER_NO_MOVE};
    static FighterMovesLog moves_log{"a test fighter", 0, 0};
    const struct {
        uint16_t move;
        uint8_t step;
    } runs[] = {{0, 0}, {0, 1}, {0, 2}, {0, 9}, {1, 0}, {1, 3}, {2, 0}, {7, 0}};
    // The move number is bounded first and the step then against that move's own length. Two of
    // the eight runs reach a routine. The lines looked for below name the first miss of each
    // table: step 2 for move 0, step 0 for move 1, and move 2 for the directory.
    for (const auto& r : runs) {
        fighter(0)->move_number = r.move;
        fighter(0)->state[3] = r.step;
        fighter_run_move(moves, &moves_log, record(0));
    }
    EXPECT_EQ(g_ran, (std::vector<int>{0, 1}));
    EXPECT_EQ(log.count("a test fighter's move 0 has no entry 2 (it has 2); nothing runs"), 1);
    EXPECT_EQ(log.count("a test fighter's move 1 has no entry 0 (it has 0); nothing runs"), 1);
    EXPECT_EQ(log.count("a test fighter's moves has no entry 2 (it has 2); nothing runs"), 1);

    g_ran.clear();
    static const FighterRoutine variants[] = {step_a, step_b};
    // An intro is indexed by two record bytes, r3 and number, each with its own bound, so each
    // needs its own log record.
    static ModuleTableLog steps_log{"a test intro's steps", 0}, variants_log{"a test intro's variants", 0};
    const struct {
        int choice;
        uint8_t step, number;
        std::vector<int> ran;
    } intros[] = {
        {1, 0, 0, {1}}, // chosen: variant 1 at once
        {0, 0, 0, {}},  // the choice ended the intro
        {1, 1, 0, {0}}, // later frames: the variant of Fighter.number
        {1, 1, 9, {}},  // a number past the variants
        {1, 2, 0, {}},  // a step past the intro's two
    };
    for (const auto& c : intros) {
        g_ran.clear();
        g_choice = c.choice;
        // r3 at 0 calls the choice, 1 runs the variant kept in number, and 2 is past the intro's
        // steps.
        fighter(0)->state[3] = c.step;
        fighter(0)->number = c.number;
        fighter_run_intro(record(0), choose_variant, variants, &steps_log, &variants_log);
        EXPECT_EQ(g_ran, c.ran) << int(c.step) << " " << int(c.number);
    }
    EXPECT_EQ(log.count("a test intro's variants has no entry 9"), 1);
    EXPECT_EQ(log.count("a test intro's steps has no entry 2"), 1);
}

// The normals by posture and punch or kick, and the computer's answers by their rows: each read
// from a record byte, bounded and logged once a table.
template <int N> void ran(Fighter*) {
    g_ran.push_back(N);
}

TEST_F(ModuleSteps, TheNormalsRunByPostureAndTheComputersAnswersByRowsBounded) {
    LogWatch log("normals");
    static const FighterRoutine stand_punch[] = {ran<0>}, stand_kick[] = {ran<1>}, crouch_punch[] = {ran<2>},
                                crouch_kick[] = {ran<3>};
    // The four grounded entries are step tables of one step. The last is a single routine for
    // posture 2 and has no steps to bound, so it runs with r3 at 5 just as at 0, and for punch and
    // kick alike.
    static const FighterNormals normals = {fighter_move(stand_punch), fighter_move(stand_kick),
                                           fighter_move(crouch_punch), fighter_move(crouch_kick), ran<4>};
    static ModuleTableLog normals_log{"a test's normals", 0};
    // The posture writes the crouching flag before the step is bounded: posture 1 with step 1 runs
    // nothing, yet leaves the flag at 1. Postures 2, 3 and 255 do not touch it.
    const struct {
        uint8_t posture, kick, step;
        std::vector<int> ran;
        uint8_t crouching; // 9: left as it was
    } postures[] = {{0, 0, 0, {0}, 0}, {0, 1, 0, {1}, 0}, {1, 0, 0, {2}, 1},
                    {1, 1, 0, {3}, 1}, {2, 0, 5, {4}, 9}, {2, 1, 0, {4}, 9},
                    {1, 1, 1, {}, 1},  {3, 0, 0, {}, 9},  {255, 1, 0, {}, 9}};
    for (const auto& c : postures) {
        SCOPED_TRACE(testing::Message() << "posture " << int(c.posture) << " kick " << int(c.kick));
        g_ran.clear();
        fighter(0)->attack_posture = c.posture;
        fighter(0)->attack_is_kick = c.kick;
        fighter(0)->state[3] = c.step;
        // 9 is neither of the values the postures write, so a flag that was left alone can be told
        // from one set to 0 or 1.
        fighter(0)->crouching = 9;
        fighter_run_normals(normals, &normals_log, record(0));
        EXPECT_EQ(g_ran, c.ran);
        EXPECT_EQ(fighter(0)->crouching, c.crouching);
    }
    // The first miss is the crouching kick's step 1. Postures 3 and 255 come after it and use the
    // same log record, so they stay silent.
    EXPECT_EQ(log.count("a test's normals has no entry 1 (it has 1); nothing runs"), 1); // one line a table
    EXPECT_EQ(log.count("a test's normals has no entry"), 1);

    // The move number picks a row, and the conditions named in a row must hold together: the row
    // for the air without a shot says yes in the air with no shot out, and no on the ground or
    // with one shot out.
    static const uint8_t rows[] = {READY_NEVER,
                                   READY_ANY_TIME,
                                   READY_STOPS_ATTACK | READY_ON_GROUND,
                                   READY_IN_AIR | READY_NO_SHOT,
                                   READY_ON_GROUND | READY_NO_SHOT | READY_SUPER,
                                   READY_TOP_SUPER};
    static ModuleTableLog rows_log{"a test's answers", 0};
    // The limits are tried from both sides: the super is ready with 56 in the meter and not with
    // 55, the top super with 168 and not with 167. Moves 6 and 300 lie past the six rows and are
    // answered with 0 even with 200 in the meter.
    const struct {
        uint16_t move;
        uint8_t airborne, projectiles;
        uint16_t meter;
        int answer, attacking_after;
    } answers[] = {
        {0, 0, 0, 192, 0, 1}, {1, 1, 1, 0, 1, 1},   {2, 0, 0, 0, 1, 0},     {2, 1, 0, 0, 0, 0},
        {3, 1, 0, 0, 1, 1},   {3, 0, 0, 0, 0, 1},   {3, 1, 1, 0, 0, 1},     {4, 0, 0, 56, 1, 1},
        {4, 0, 0, 55, 0, 1},  {4, 0, 1, 200, 0, 1}, {4, 1, 0, 200, 0, 1},   {5, 0, 0, 168, 1, 1},
        {5, 0, 0, 167, 0, 1}, {6, 0, 0, 200, 0, 1}, {300, 0, 0, 200, 0, 1},
    };
    for (const auto& c : answers) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " airborne " << int(c.airborne) << " shots "
                                        << int(c.projectiles) << " meter " << c.meter);
        fighter(0)->move_number = c.move;
        fighter(0)->airborne = c.airborne;
        fighter(0)->projectiles = c.projectiles;
        fighter(0)->meter = c.meter;
        // Groove and strength are held at 0, the setting for which the limits of 56 and 168 in the
        // rows above are written.
        fighter(0)->groove = 0;
        fighter(0)->attack_strength = 0;
        // Set before each call, because the row that stops the attack clears it, and does so only
        // along with a yes: in the air the same row answers 0 and leaves the 1.
        fighter(0)->attacking = 1;
        EXPECT_EQ(fighter_cpu_ready(rows, &rows_log, record(0)), c.answer);
        EXPECT_EQ(fighter(0)->attacking, c.attacking_after);
    }
    EXPECT_EQ(log.count("a test's answers has no entry"), 1);
}

// The registration test compares these by address and does not call them, so their bodies have
// nothing to do.
void kind_a(Object*, uint32_t) {}
void kind_b(Object*, uint32_t) {}
void row_setup(Fighter*) {}

TEST_F(ModuleSteps, RegistrationFillsRowsAndKindsAndRefusesASecondClaim) {
    LogWatch log("registration");
    // A copy of a real row with one field changed: the rest of the descriptor stays usable, and
    // the changed setup shows whose row is installed.
    FighterDescriptor row = *fighter_descriptors[2];
    // Taken before the next line overwrites it in the copy; the check that the game's own rows are
    // back needs it.
    const FighterRoutine own_setup = row.setup; // fighter 2's module row (6 has the same setup)
    row.setup = row_setup;
    const FighterModuleKind kinds_a[] = {{110, kind_a}, {111, kind_a}};
    const FighterModuleKind kinds_b[] = {{111, kind_b}, {112, kind_b}, {0, kind_b}};
    // The five refusals counted below are the second row for fighter 2, fighter 6's kinds 111, 112
    // and 0, and the fighter number 48.
    const FighterModule list[] = {
        {2, &row, kinds_a, 2},
        {2, &row, nullptr, 0},  // the row again
        {6, &row, kinds_b, 3},  // kind 111 again; 112 belongs to the part objects; 0 is none
        {48, &row, nullptr, 0}, // no such fighter
    };
    EXPECT_EQ(fighter_modules_install_list(list, 4), 5);
    EXPECT_EQ(fighter_descriptors[2]->setup, row_setup);
    // A refusal covers one claim and not the whole module: fighter 6 loses its three kinds but
    // still gets its row.
    EXPECT_EQ(fighter_descriptors[6]->setup, row_setup);
    EXPECT_EQ(ObjectKindTable[110], kind_a);
    EXPECT_EQ(ObjectKindTable[111], kind_a) << "the first claim stays";
    EXPECT_NE(ObjectKindTable[112], kind_b);
    EXPECT_EQ(log.count("fighter 2's descriptor row is claimed twice; the second is refused"), 1);
    EXPECT_EQ(log.count("fighter 6 claims object kind 111, which is already claimed; refused"), 1);
    EXPECT_EQ(log.count("fighter 6 claims object kind 112, which is already claimed; refused"), 1);
    EXPECT_EQ(log.count("fighter 6's object kind 0 is not a kind; refused"), 1);
    EXPECT_EQ(log.count("a module for fighter 48 has no descriptor row; refused"), 1);
    // The next registration takes the earlier one back first.
    EXPECT_EQ(fighter_install_modules(), 0);
    EXPECT_EQ(fighter_descriptors[2]->setup, own_setup);
    EXPECT_EQ(fighter_descriptors[6]->setup, own_setup);
    // Both kinds must be back with a routine of the game's own, neither left empty nor still
    // pointing at the test's.
    for (uint32_t kind : {110u, 111u}) {
        EXPECT_NE(ObjectKindTable[kind], kind_a) << kind;
        EXPECT_NE(ObjectKindTable[kind], nullptr) << "fighter 2's own kind " << kind;
    }
    EXPECT_NE(ObjectKindTable[112], nullptr);
    // A line of modules.def whose number is not its module's is refused.
    const FighterModule six = fighter_module(6, &row); // a module without object kinds
    // The wrong line stands first. If it had claimed fighter 6's row in spite of its number, the
    // right line after it would be refused as well and the count would be 2, not 1.
    const FighterModuleLine lines[] = {{7, "six", &six}, {6, "six", &six}};
    EXPECT_EQ(fighter_modules_install_lines(lines, 2), 1);
    EXPECT_EQ(log.count("the module line of fighter 7 (six) names another fighter's module; refused"), 1);
    EXPECT_EQ(fighter_descriptors[6]->setup, row_setup) << "the line of its own number registers";
    // A registration of nothing takes the earlier one back: every row is its module's again.
    EXPECT_EQ(fighter_modules_install_list(nullptr, 0), 0);
    uint32_t count = 0;
    const FighterModuleLine* game = fighter_module_list(&count);
    // The bytes of the whole descriptor are compared for each listed module, so any field left
    // over from the test's row would show, not just the setup.
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(memcmp(fighter_descriptors[game[i].character], game[i].module->descriptor,
                         sizeof(FighterDescriptor)),
                  0)
            << game[i].name;
    // The game's own modules are registered again, since the tables are shared with the tests that
    // run later and the empty registration above left them without the modules.
    fighter_install_modules();
}

} // namespace

namespace {

// The first loop goes over every fighter number, so it fails both when one of the three loses the
// shared setup and when another fighter gains it.
TEST_F(ModuleSteps, FightersTwoSixAndTwentyTwoShareOneSetUpMakingOnePartOfKind112) {
    for (int c = 0; c < int(FIGHTER_CHARACTERS); ++c) {
        const int shared = c == 2 || c == 6 || c == 22;
        EXPECT_EQ(fighter_descriptors[c]->setup == fighter02_setup, shared) << "fighter " << c;
    }
    for (int c : {2, 6, 22}) {
        // The pool starts empty for each fighter, so whatever hangs on list 0 afterwards was made
        // by this setup.
        obj_pool_init();
        fighter(0)->character = uint8_t(c);
        fighter_call_setup(record(0));
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        int parts = 0;
        // The bound of 10 ends the walk even if the links ran in a circle; the count expected is
        // 1.
        for (const Object* o = lists->first[0]; o && parts < 10; o = view(o)->next) {
            ++parts;
            EXPECT_EQ(view(o)->routine, 112u) << "fighter " << c;
            EXPECT_EQ(view(o)->parent, gmem_fighter(0)) << "fighter " << c;
            EXPECT_EQ(view(o)->character, c);
        }
        EXPECT_EQ(parts, 1) << "fighter " << c;
    }
    // Fighter 2's shot: kind 111 with its variant; 0 -> 1 -> 0 through its release.
    fighter(0)->character = 2;
    // Started from 0 so that the spawn and the release can be followed as 0, 1, 0.
    fighter(0)->projectiles = 0;
    Fighter* shot = fighter02_spawn_projectile(record(0), 1);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(view(shot)->routine, 111u);
    EXPECT_EQ(view(shot)->number, 1);
    EXPECT_EQ(fighter(0)->projectiles, 1);
    fighter_shot_release(shot);
    EXPECT_EQ(fighter(0)->projectiles, 0);
    EXPECT_EQ(fighter(0)->projectile, nullptr);
}

} // namespace

namespace {

TEST_F(ModuleSteps, FighterTwosWinAnimationByItsDrawByteOrTheFinishingEffect) {
    // The draw byte picks the animation from a table that runs from 44 to 48: 3 gives 47, and 5
    // and 9 both clamp to 48 while the byte keeps its value. The finishing effect goes ahead of
    // the table: with the byte at 2, which would pick 46, the pose is 49 and the byte becomes 5.
    const struct {
        uint8_t draw, finish;
        uint32_t animation;
        uint8_t draw_after;
    } cases[] = {{0, 0, 44, 0}, {3, 0, 47, 3}, {4, 0, 48, 4},
                 {5, 0, 48, 5}, {9, 0, 48, 9}, // past the table: its last entry
                 {2, 1, 49, 5}};
    EXPECT_EQ(fighter_descriptors[2]->win_pose, fighter02_win_pose);
    for (const auto& c : cases) {
        fighter(0)->character = 2;
        // r3 at 2 is the step that picks the animation; it advances to 3 in each row, whichever
        // way the pick was made.
        fighter_set_levels(record(0), 1, 4, 2, 2);
        fighter(0)->win_pose_draw = c.draw;
        game()->finish_effect = c.finish;
        fighter_call_win_pose(record(0));
        EXPECT_EQ(fighter(0)->animation_number, c.animation) << int(c.draw);
        EXPECT_EQ(fighter(0)->win_pose_draw, c.draw_after) << int(c.draw);
        EXPECT_EQ(fighter(0)->state[3], 3) << int(c.draw);
    }
    // A step past the pose's table runs nothing.
    fighter_set_levels(record(0), 1, 4, 2, 7);
    // The last row left the finishing effect on and the byte changed. Both are put back so that
    // the step number is the one unusual thing in this call.
    fighter(0)->win_pose_draw = 0;
    game()->finish_effect = 0;
    // Animation 3 lies outside 44 to 49, so it can only still be there if no step ran.
    anim_set_fighter(record(0), 0, 3);
    fighter_call_win_pose(record(0));
    EXPECT_EQ(fighter(0)->state[3], 7);
    EXPECT_EQ(fighter(0)->animation_number, 3u);
}

} // namespace

namespace {

// The air hop attack's start: the added speed by strength in the direction of travel and the
// lower gravity only while rising; nothing added once falling.
TEST_F(ModuleSteps, TheAirHopStartAddsSpeedAlongTheTravelOnlyWhileRising) {
    struct Case {
        const char* name;
        int32_t speed_x, speed_y;
        int16_t height;
        uint8_t faces_right;
        uint32_t strength;
        int32_t speed_x_after, accel_y_after;
    };
    // The added speed is 0x10000, 0x18000 or 0x20000 for strength 0, 1 or 2, with the sign of the
    // travel: -0x20000 at strength 2 becomes -0x40000. With no speed the facing gives the sign, so
    // facing left yields -0x18000. A vertical speed of 0 still counts as rising and -1 does not.
    // Height 60 while rising gets the lower gravity -0x2000; the rows at 40 and 10 keep -0x6000.
    const Case cases[] = {
        {"rising forward, high", 0x20000, 0x10000, 60, 1, 0, 0x30000, -0x2000},
        {"rising backward, low", -0x20000, 0, 40, 1, 2, -0x40000, -0x6000},
        {"standing still, facing left", 0, 0x10000, 10, 0, 1, -0x18000, -0x6000},
        {"falling: nothing added", 0x20000, -1, 60, 1, 2, 0x20000, -0x6000},
        {"a strength past 2 reads 2", 0x20000, 0x10000, 60, 1, 7, 0x40000, -0x2000},
    };
    Fighter* f = record(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f, 1, 0, 7, 0);
        v()->speed_x = c.speed_x;
        v()->speed_y = c.speed_y;
        // An odd leftover that the start has to clear in each row, the falling one included.
        v()->accel_x = 0x1234;
        v()->accel_y = -0x6000;
        // With the floor at 0 the height above it is simply y_fixed, whose upper 16 bits hold the
        // row's height.
        v()->floor_y = 0;
        v()->y_fixed = int32_t(c.height) << 16;
        v()->faces_right = c.faces_right;
        fighter_air_hop_start(f, 14, c.strength);
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->speed_x, c.speed_x_after);
        EXPECT_EQ(v()->accel_y, c.accel_y_after);
        EXPECT_EQ(v()->accel_x, 0);
        // This count of 2 is what the glide uses up, one for each frame cue.
        EXPECT_EQ(v()->action_timer, 2);
        EXPECT_EQ(v()->counts_as_crouching, 1);
        // The strength is clamped for the animation as it is for the speed: 7 reads as 2 and gives
        // 14 + 2 = 16.
        EXPECT_EQ(v()->animation_number, 14 + (c.strength < 3 ? c.strength : 2));
    }
}

// The hop's glide comes down on the frame cue after action_timer ran below 0, clearing each cue.
TEST_F(ModuleSteps, TheHopGlideComesDownAtTheCueAfterItsCountRanOut) {
    Fighter* f = record(0);
    for (int16_t count : {0, 2}) {
        SCOPED_TRACE(count);
        fighter_set_levels(f, 1, 0, 7, 2);
        v()->action_timer = count;
        int cues = 0;
        for (int i = 0; i < 10 && v()->state[3] == 2; ++i) {
            // Raised again for each call because the step clears it; a cue that stayed set would
            // be counted again on the following frame.
            v()->frame_cue = 1;
            fighter_hop_glide(f, 9);
            EXPECT_EQ(v()->frame_cue, 0);
            ++cues;
        }
        EXPECT_EQ(cues, count + 1);
        EXPECT_EQ(v()->state[3], 3);
        // The descent starts with a downward speed of its own and with the animation number passed
        // in the call, here 9.
        EXPECT_EQ(v()->speed_y, -0x2000);
        EXPECT_EQ(v()->animation_number, 9);
    }
}

} // namespace
