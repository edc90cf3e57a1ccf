// Computer fighters through battle mode on builder fighters with assembled scripts: one against a
// standing dummy for a minute, and two against each other for a whole round; their moves reach
// the frame's capture, their random draws are counted, and the determinism check runs both
// twice and from saves inside a sub-script call and inside a wait.
#include "game/fighters/cpu.h"
#include "game/fighters/tests/hit_fixture.h"
#include "runtime/game.h"
#include "runtime/records.h"
#include "game/testkit/kit_cpu.h"
#include "game/testkit/kit_fight.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace {

// Walks in and out with a level wait between, the wait inside a sub-script. Its only random
// words are the level waits: one draw each.
const char* const PACER = R"(
    base 0
      plan 1
      walk 3 12
      sub_call 1
      walk 4 6
      command 1
    sub 1
      @wait
      action 11
      sub_return
)";

// Closes in and attacks; a plain wait between, inside a sub-script.
const char* const BRAWLER_MARKED = R"(
    base 0
      plan 1
      if 1 50
        walk 0 40
      else
        attack 0 0x4000
      end
      sub_call 0
      command 1
    sub 0
      @wait
      action 0 6
      sub_return
)";

KitFighter with_script(int character, const char* listing) {
    std::string error;
    const KitFighter f = kit_fighter_with_script(character, listing, &error);
    EXPECT_EQ(error, "");
    return f;
}

// The place of the pacer's level wait in side 0's block.
uint8_t* pacer_wait(void) {
    static const KitCpu cpu = kit_cpu_assemble(PACER);
    return kit_cpu_place(0, cpu, "wait");
}

TEST(CpuFight, AComputerPacesBeforeAStandingDummyForAMinuteDeterministically) {
    kit_reset();
    KitFightScript script;
    script.fighters[0] = with_script(6, PACER);
    script.fighters[1] = kit_fighter_standard(12);
    script.options.computer[0] = 1;
    script.options.fight_frames_cap = 4000;
    enum { FRAMES = 3600 };
    int wait_save = -1, sub_save = -1;
    {
        KitFight fight(script.fighters[0], script.fighters[1], script.options);
        ASSERT_EQ(fight.ready(), 1);
        FighterView* a = fight.fighter(0);
        int walked = 0, waits = 0, drawn = 0, last = -1;
        int16_t least_x = a->x;
        int16_t most_x = a->x;
        fight.clear_draws();
        for (int frame = 0; frame < FRAMES; ++frame) {
            fight.run(1);
            const uint8_t* c = a->computer_choice;
            const int now = c[0] ? c[1] * 256 + c[2] : -1;
            walked += a->state[2] == 2;
            if (now == 0x0000 && last != 0x0000) ++waits;
            last = now;
            least_x = std::min(least_x, a->x);
            most_x = std::max(most_x, a->x);
            drawn += !kit_last_strips().empty();
            // Saves inside the walk's timed wait, and inside the sub-script's level wait.
            const int in_sub = static_cast<uint8_t*>(a->computer_scripts[0]) == pacer_wait() + 2;
            if (now == 0x0103 && a->computer_timer > 4 && wait_save < 0 && frame > 100) wait_save = frame + 1;
            if (in_sub && now == 0x0000 && a->computer_timer > 4 && sub_save < 0 && frame > 300)
                sub_save = frame + 1;
        }
        EXPECT_GT(walked, FRAMES / 4) << "it walks";
        EXPECT_GT(waits, 50) << "and waits, again and again";
        EXPECT_GT(most_x - least_x, 10) << "its moves";
        EXPECT_EQ(drawn, FRAMES) << "every frame reached the capture";
        // One draw a frame for the fighters' update order, and one for each level wait.
        EXPECT_EQ(fight.random_draws(), FRAMES + waits);
        EXPECT_EQ(fight.fighter(1)->state[2], 0) << "the dummy stands";
    }
    kit_reset();
    KitCheck check = kit_fight_check_twice(script, FRAMES);
    EXPECT_EQ(check.equal, 1) << check.report;
    ASSERT_GT(wait_save, 0);
    ASSERT_GT(sub_save, 0);
    for (int save : {wait_save, sub_save}) { // each to the run's end
        check = kit_fight_check_save_load(script, save, FRAMES - save);
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
    kit_reset();
}

} // namespace

namespace {

// The sub-script's wait of the brawler's block, in a side's block.
uint8_t* brawler_wait(int side) {
    static const KitCpu cpu = kit_cpu_assemble(BRAWLER_MARKED);
    return kit_cpu_place(side, cpu, "wait");
}

// Both fighters start the round with the same health, a few hits' worth.
void even_health(int frame) {
    if (frame) return;
    for (int side = 0; side < 2; ++side) {
        FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
        f->health = f->health_shown = 1500;
    }
}

TEST(CpuFight, TwoComputersFightAWholeRoundDeterministically) {
    kit_reset();
    KitFightScript script;
    for (int side = 0; side < 2; ++side) {
        KitFighter k = knockout_boxer(side ? 12 : 3);
        k.computer = with_script(6, BRAWLER_MARKED).computer;
        script.fighters[side] = k;
    }
    script.options.computer[0] = script.options.computer[1] = 1;
    script.options.common_attacks = 1;
    script.before_frame = even_health;
    script.options.fight_frames_cap = 4000;
    enum { CAP = 20000 };
    int sub_save = -1, frames = 0;
    {
        KitFight fight(script.fighters[0], script.fighters[1], script.options);
        ASSERT_EQ(fight.ready(), 1);
        GameStateView* g = view(game_state());
        int attacks[2] = {0, 0}, walks[2] = {0, 0}, drawn = 0;
        for (; frames < CAP && g->phase[0] == 4; ++frames) {
            script.before_frame(frames);
            fight.run(1);
            for (int side = 0; side < 2; ++side) {
                attacks[side] += fight.fighter(side)->state[2] == 5;
                walks[side] += fight.fighter(side)->state[2] == 2;
            }
            drawn += !kit_last_strips().empty();
            FighterView* a = fight.fighter(0);
            if (sub_save < 0 && frames > 20 &&
                static_cast<uint8_t*>(a->computer_scripts[0]) == brawler_wait(0) + 4 &&
                a->computer_choice[0] && a->computer_timer > 2)
                sub_save = frames + 1;
        }
        EXPECT_LT(frames, int(CAP)) << "the round ended";
        for (int side = 0; side < 2; ++side) {
            EXPECT_GT(attacks[side], 0) << side;
            EXPECT_GT(walks[side], 0) << side;
        }
        EXPECT_TRUE(fight.fighter(0)->health < 0 || fight.fighter(1)->health < 0) << "a knock-out ended it";
        EXPECT_EQ(drawn, frames) << "every frame reached the capture";
    }
    kit_reset();
    KitCheck check = kit_fight_check_twice(script, 1200);
    EXPECT_EQ(check.equal, 1) << check.report;
    ASSERT_GT(sub_save, 0);
    check = kit_fight_check_save_load(script, sub_save, 300);
    EXPECT_EQ(check.equal, 1) << sub_save << ": " << check.report;
    kit_reset();
}

} // namespace

namespace {

// Jumps straight up, lands, waits and jumps again; a plan of 1 hands each landing back to the
// base script at its saved place.
const char* const JUMPER = R"(
    base 0
      plan 1
      jump 0 0 0x0000 0
      action 0 20
      command 1
)";

TEST(CpuFight, AComputersJumpsLandBackInItsScript) {
    kit_reset();
    KitFightScript script;
    script.fighters[0] = with_script(6, JUMPER);
    script.fighters[1] = kit_fighter_standard(12);
    script.options.computer[0] = 1;
    {
        KitFight fight(script.fighters[0], script.fighters[1], script.options);
        ASSERT_EQ(fight.ready(), 1);
        FighterView* a = fight.fighter(0);
        int jumps = 0, airborne = 0, waits = 0, was_jumping = 0, last = -1;
        for (int frame = 0; frame < 900; ++frame) {
            fight.run(1);
            const int jumping = a->state[2] == 3;
            jumps += jumping && !was_jumping;
            was_jumping = jumping;
            airborne += a->airborne != 0;
            const int now = a->computer_choice[0] ? a->computer_choice[1] * 256 + a->computer_choice[2] : -1;
            waits += now == 0x0000 && last != 0x0000;
            last = now;
        }
        EXPECT_GE(jumps, 5);
        EXPECT_GT(airborne, jumps * 10) << "each jump in the air for a while";
        EXPECT_GE(waits, jumps - 1) << "a wait after each landing";
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(
                      &view(reinterpret_cast<Battle*>(gmem_battle()))->script_restart_kind)[0],
                  0)
            << "no malformed word";
    }
    kit_reset();
    const KitCheck check = kit_fight_check_twice(script, 600);
    EXPECT_EQ(check.equal, 1) << check.report;
    kit_reset();
}

} // namespace
