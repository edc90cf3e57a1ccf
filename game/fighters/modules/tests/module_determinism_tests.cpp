// Every registered module (the lines of modules.def) through a scripted round against a builder
// fighter: the same bytes twice from a fresh program and through a save mid-way. A module is in
// the table by its line alone; the test's name carries the module's. The test-only module,
// registered alone (its fighter number is one of the game's), passes the same check; two
// deliberately broken modules show that the check fails on a state kept outside game memory and
// on a random draw made on one run only.
#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/tests/broken_modules.h"
#include "game/fighters/modules/tests/dummy_module.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/testkit/kit.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module.h"
#include <gtest/gtest.h>
#include <ostream>
#include <stdio.h>
#include <string>

#define FIGHTER_MODULE(character, module) extern const FighterModule module;
#include "game/fighters/modules/modules.def"
#undef FIGHTER_MODULE

// A module line as the test's output names it.
void PrintTo(const FighterModuleLine& line, std::ostream* out) {
    *out << line.name;
}

namespace {

const FighterModuleLine TEST_LINES[] = {
#define FIGHTER_MODULE(character, module) {character, #module, &module},
#include "game/fighters/modules/modules.def"
#undef FIGHTER_MODULE
};

enum : int { ROUND_FRAMES = 360, SAVE_FRAME = 180 };

// The list the round's fighters are registered from, put in as the fight is entered (after the
// boot's own registration of the game's modules), the same in every run.
const FighterModuleLine* g_lines;
uint32_t g_line_count;
void register_lines(void) {
    fighter_modules_install_lines(g_lines, g_line_count);
}

KitChecks check_round(uint8_t character, const FighterModuleLine* lines, uint32_t count) {
    g_lines = lines;
    g_line_count = count;
    KitFightScript script = kit_module_round(character, character == 12 ? 32 : 12, ROUND_FRAMES);
    script.options.entering_frame = register_lines;
    const KitChecks checks = kit_fight_checks(script, ROUND_FRAMES, SAVE_FRAME, ROUND_FRAMES - SAVE_FRAME);
    kit_reset();
    return checks;
}

class EveryModule : public ::testing::TestWithParam<FighterModuleLine> {};

TEST_P(EveryModule, GivesTheSameBytesTwiceAndThroughASave) {
    const FighterModuleLine& line = GetParam();
    printf("module %s (fighter %u): a scripted round of %d frames\n", line.name, unsigned(line.character),
           ROUND_FRAMES);
    LogWatch log("every module's round");
    const KitChecks checks =
        check_round(line.character, TEST_LINES, sizeof TEST_LINES / sizeof TEST_LINES[0]);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    // Both sides' rows filled and every object made of a registered kind, in all three runs.
    EXPECT_EQ(log.count("descriptor row has no"), 0) << "a slot without its routine";
    EXPECT_EQ(log.count("an object's routine of no kind"), 0) << "an object of an unregistered kind";
    printf("%s%s", checks.twice.report.c_str(), checks.through_save.report.c_str());
}

std::string module_name(const ::testing::TestParamInfo<FighterModuleLine>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Registered, EveryModule, ::testing::ValuesIn(TEST_LINES), module_name);

TEST(ModuleDeterminism, TheTableHoldsEveryLineOfTheGamesList) {
    uint32_t count = 0;
    const FighterModuleLine* game = fighter_module_list(&count);
    ASSERT_EQ(sizeof TEST_LINES / sizeof TEST_LINES[0], size_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(TEST_LINES[i].module, game[i].module) << game[i].name;
        EXPECT_EQ(TEST_LINES[i].character, game[i].module->character) << game[i].name;
    }
    EXPECT_EQ(fighter_modules_install_lines(TEST_LINES, count), 0) << "every line registers";
    kit_reset();
}

// Every fighter number has its module: one line of the game's list each.
TEST(ModuleDeterminism, EveryFighterNumberHasOneModuleLine) {
    uint32_t count = 0;
    const FighterModuleLine* game = fighter_module_list(&count);
    int lines_of[FIGHTER_CHARACTERS] = {};
    for (uint32_t i = 0; i < count; ++i)
        if (game[i].character < FIGHTER_CHARACTERS) ++lines_of[game[i].character];
    for (uint32_t c = 0; c < FIGHTER_CHARACTERS; ++c)
        EXPECT_EQ(lines_of[c], 1) << "fighter " << c;
    EXPECT_EQ(count, uint32_t(FIGHTER_CHARACTERS));
}

// The test-only module on its own: it registers alone, in place of the game's modules, and its
// round gives the same bytes twice and through a save.
TEST(ModuleDeterminism, TheTestOnlyModuleRegisteredAloneGivesTheSameBytesTwiceAndThroughASave) {
    const FighterModuleLine lines[] = {{DUMMY_CHARACTER, "dummy_module", &dummy_module}};
    EXPECT_EQ(fighter_modules_install_lines(lines, 1), 0) << "its line registers";
    kit_reset();
    const KitChecks checks = check_round(DUMMY_CHARACTER, lines, 1);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
}

TEST(ModuleDeterminism, AModuleThatKeepsAStateOutsideGameMemoryFails) {
    const FighterModuleLine lines[] = {{KEPT_OUTSIDE_CHARACTER, "kept_outside_module", &kept_outside_module}};
    const KitChecks checks = check_round(KEPT_OUTSIDE_CHARACTER, lines, 1);
    EXPECT_EQ(checks.twice.equal, 0) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 0) << checks.through_save.report;
    EXPECT_NE(checks.twice.report.find("Fighter P0."), std::string::npos) << checks.twice.report;
}

TEST(ModuleDeterminism, AModuleThatDrawsARandomNumberOnOneRunOnlyFails) {
    const FighterModuleLine lines[] = {{DRAWN_ONCE_CHARACTER, "drawn_once_module", &drawn_once_module}};
    const KitChecks checks = check_round(DRAWN_ONCE_CHARACTER, lines, 1);
    EXPECT_EQ(checks.twice.equal, 0) << checks.twice.report;
    EXPECT_NE(checks.twice.report.find("RandomState"), std::string::npos) << checks.twice.report;
}

} // namespace
