// Power-on, the boot task, the soft reset, the options' copies, the screen offset and the
// match set-up.
#include "runtime/runtime_hooks.h"
#include "draw/matrix.h"
#include "draw/tex_slot_manager.h"
#include "game/effects/matchobj.h"
#include "game/flow/tests/flow_fixture.h"
#include "online/online_words.h"
#include "runtime/game_data.h"
#include "runtime/game_tables.h"
#include "runtime/objects.h"
#include "runtime/state.h"
#include "base/run_words.h"
#include "shell/tests/host_fixtures.h"
#include "base/tests/test_files.h"

namespace {

// Runs the boot, reset, option-copy and match set-up code against emulated game memory and checks
// what it leaves there. Tests of tasks over time set the mode bytes and call frame(), one game
// frame a call; the others call a flow function directly. Results are read through views laid over
// the same memory the game code writes, so a pointer taken once shows later changes. Where a test
// must tell "written" from "already so", it first plants a filler value such as 0xEE or 77.
class FlowPower : public FlowTest {
  protected:
    SettingsView* settings() { return view(reinterpret_cast<Settings*>(gmem_settings())); }
    // From power-on to the attract task's first frame (the frames of the logic hold run no
    // logic).
    void to_attract() {
        // The seven frames are the start-up frame, the power-on, two held frames, two boot steps
        // and attract step 0; the first test walks them one by one. A change to the power-on hold
        // or to the number of boot steps changes this count.
        kit_run_frames(7);
        // A failed ASSERT returns only from this helper, so the calling test goes on; the mode
        // byte is the sign that later failures come from a boot that fell short.
        ASSERT_EQ(game()->mode[0], 1);
    }
};

TEST_F(FlowPower, FromAZeroedGameStateThePowerOnAndTheBootTaskReachTheAttractTask) {
    KitDisc disc;
    // The files must be in place before the first frame, as that frame loads them.
    disc.put_start_up_files();

    // The start-up frame: the display and sound set-up, then the start-up files.
    frame();
    EXPECT_NE(draw_texture_record(3072), nullptr) << "3072 records and the one past them";
    EXPECT_EQ(draw_texture_record(3073), nullptr);
    EXPECT_NE(draw_texture_item(4096), nullptr);
    EXPECT_EQ(draw_texture_item(4097), nullptr);
    EXPECT_EQ(draw_picture_table()->record_count, 3072);
    EXPECT_EQ(draw_picture_table()->picture_count, 4096);
    const float* size = reinterpret_cast<const float*>(gmem_screen_size());
    // Floats are compared exactly, so the stored scale must be the single-precision quotient
    // itself and not a rounded decimal.
    EXPECT_EQ(size[0], 1.0f / 640.0f);
    EXPECT_EQ(size[1], 1.0f / 480.0f);
    EXPECT_EQ(size[2], 640.0f);
    EXPECT_EQ(size[3], 480.0f);
    EXPECT_EQ(*gmem_matrix_stack_number(), MATRIX_STACK_OBJECTS) << "stack 1 selected";
    const MatrixStack* working = draw_matrix_stack_record(0);
    // Stack 0 has its slots inside the game memory block at a fixed offset, so they belong to the
    // block and not to the record.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(working->slots), gmem_base() + 0x87000);
    EXPECT_EQ(working->limit, 64);

    // The power-on: the fiber's first frame.
    std::vector<std::string> calls = frame();
    EXPECT_EQ(game()->attract_next, 5);
    EXPECT_EQ(game()->vga_output, 1);
    EXPECT_EQ(game()->mode_flags, 0x20);
    EXPECT_EQ(game()->parts_kept, 1);
    EXPECT_EQ(game()->auto_save_card_known, 1);
    EXPECT_EQ(settings()->difficulty, 7);
    EXPECT_EQ(settings()->stereo, 1);
    EXPECT_EQ(gmem_training_extra()[18], 7) << "the training's stored defaults set at boot";
    EXPECT_EQ(gmem_training()[18], 7);
    EXPECT_EQ(logic_hold(), 3u);

    // The hold lets two frames pass without logic; the third runs boot step 0.
    frame();
    frame();
    EXPECT_EQ(game()->mode[1], 0);
    // The generator still at its old value shows that the held frames ran no boot step; the mode
    // byte alone would also be 0 if the step had run without moving on.
    EXPECT_EQ(random_state()->high, 0);
    frame();
    EXPECT_EQ(game()->mode[1], 1);
    EXPECT_EQ(random_state()->high, 1);
    EXPECT_EQ(random_state()->low, 195);
    frame();
    EXPECT_EQ(game()->mode_flags, 64);
    EXPECT_EQ((std::vector<uint8_t>(game()->mode, game()->mode + 3)), (std::vector<uint8_t>{1, 0, 0}));
    // Read before the next frame, because attract step 0 uses the value and then clears it.
    const uint8_t next = game()->attract_next;
    frame();
    // The third full frame runs attract step 0, which goes on to the step boot asked for.
    EXPECT_EQ(game()->mode[1], next ? next : 1);
    EXPECT_EQ(game()->attract_next, 0);
}

// The power-on writes the console's memory-card record (6, 0) and clears its clock record,
// whatever the block held before.
TEST_F(FlowPower, ThePowerOnWritesTheConsolesCardAndClockRecords) {
    KitDisc disc;
    disc.put_start_up_files();
    // Both blocks are filled with 0xAA so that the zeros checked below can come only from the
    // power-on and not from memory that was zero already.
    memset(gmem_card_state(), 0xAA, 24);
    memset(gmem_opening_stream(), 0xAA, 20);
    frame(); // the start-up frame
    frame(); // the power-on
    // Only the first eight bytes of the card block are compared; the clock record below is checked
    // over its full 20 bytes.
    const uint32_t card[2] = {6, 0};
    EXPECT_EQ(memcmp(gmem_card_state(), card, sizeof card), 0);
    const std::vector<uint8_t> clock(gmem_opening_stream(), gmem_opening_stream() + 20);
    EXPECT_EQ(clock, std::vector<uint8_t>(20, 0));
}

TEST_F(FlowPower, ASoftResetMidMatchRestartsTheAttractTaskAtItsFirstStep) {
    to_attract();
    GameStateView* g = game();
    g->mode_flags = MODE_FLAGS_GAME;
    // Mode byte 0 at 2 selects the game task, and the other bytes are all nonzero so that each one
    // shows whether the reset cleared it.
    const uint8_t battle[4] = {2, 1, 2, 2};
    memcpy(g->mode, battle, 4);
    g->phase[0] = 4;
    g->stage = 3;
    frame();
    // Called between frames, so the checks below see just what the reset wrote, before a task can
    // act on it.
    flow_reset_game();
    EXPECT_EQ(g->mode_flags, 64);
    EXPECT_EQ((std::vector<uint8_t>(g->mode, g->mode + 4)), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ((std::vector<uint8_t>(g->phase, g->phase + 4)), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(g->attract_next, 5);
    EXPECT_EQ(g->stage, 3) << "the match half stays";
    EXPECT_EQ(logic_hold(), 30u) << "held for 30 frames (the pause menu's reset)";
    // The frame loop's soft reset clears the frame words after it: the next frame runs the
    // attract task's step 0.
    memset(gmem_frame_words(), 0, 16);
    frame();
    // The reset left 5 in attract_next; step 0 takes it as the next step and puts 0 back.
    EXPECT_EQ(g->mode[1], 5) << "attract step 0 ran and went on to the title";
    EXPECT_EQ(g->attract_next, 0);
    EXPECT_EQ(g->mode_flags, 64);
}

// The attract stand-in's work for the screen-offset test: the options applied from inside a
// routine, with marks before and after.
void apply_offset_in_routine(void) {
    flow_note("before");
    // When this call has to wait for the screen, it gives up the frame from inside and "after" is
    // noted only once the routine is resumed.
    flow_apply_settings();
    flow_note("after");
}

TEST_F(FlowPower, AChangedScreenOffsetResumesTheRoutineTwoFramesLater) {
    to_attract();
    // Standing in for the attract task puts the call on the game's fiber, where a routine can be
    // suspended in the middle.
    runtime_hooks.flow_attract = apply_offset_in_routine;
    test_files::TempFolder folder("offset");
    const std::string path = folder / "offset.state";
    LogReader log;

    // Equal offsets end no frame.
    std::vector<std::string> calls = frame();
    EXPECT_EQ(count(calls, "before"), 1);
    EXPECT_EQ(count(calls, "after"), 1);

    float x = 12.0f, y = -6.0f;
    // Written straight into the live settings, so the offset now differs from the one in force and
    // the next apply has something to do.
    memcpy(&settings()->screen_x, &x, 4);
    memcpy(&settings()->screen_y, &y, 4);
    calls = frame();
    EXPECT_EQ(count(calls, "before"), 1);
    EXPECT_EQ(count(calls, "after"), 0);
    EXPECT_EQ(game_main_loop_place(), uint32_t(MAIN_LOOP_INSIDE_ROUTINE));
    // The pointer stays on the live rectangle, so the checks after the later frames need no new
    // fetch.
    const float* viewport = reinterpret_cast<const float*>(gmem_viewport_rect());
    EXPECT_EQ(viewport[2], 0.0f) << "the screen stands at (0, 0) while it waits";
    // A save is refused with 0 while the routine is half way through; it is tried on both waiting
    // frames and works again once the routine has finished.
    EXPECT_EQ(state_save_file(path.c_str()), 0);
    EXPECT_TRUE(log.has("the game is inside a routine that ends frames"));
    // The second waiting frame. The offset is asked for in frame n, frame n+1 still waits, and
    // frame n+2 runs the rest of the routine.
    calls = frame();
    EXPECT_EQ(count(calls, "after"), 0);
    EXPECT_EQ(state_save_file(path.c_str()), 0);
    calls = frame();
    EXPECT_EQ(count(calls, "after"), 1) << "the routine resumes two frames later";
    EXPECT_EQ(viewport[2], 12.0f);
    EXPECT_EQ(viewport[3], -6.0f);
    EXPECT_EQ(game_main_loop_place(), uint32_t(MAIN_LOOP_FRAME_END));
    EXPECT_EQ(state_save_file(path.c_str()), 1);

    // Off the fiber the screen moves at once.
    x = 4.0f;
    memcpy(&settings()->screen_x, &x, 4);
    // The test itself is the caller here, so there is no routine to suspend and the new x must
    // stand when the call returns.
    flow_apply_settings();
    EXPECT_EQ(viewport[2], 4.0f);
}

TEST_F(FlowPower, TheMatchSetUpDrawsSixNumbersSideZerosThreeFirst) {
    // A reset generator makes the draws a fixed sequence, so the bytes below can be worked out by
    // hand.
    matchobj_random_reset();
    flow_setup_match();
    // From reset: 200, 217, 14, 173, 140, 42; each side's route, unread and template bytes.
    EXPECT_EQ(fighter(0)->route, 200 & 7);
    EXPECT_EQ(fighter(0)->unread_random, 217 & 7);
    EXPECT_EQ(fighter(0)->route_template, 14 & 7);
    EXPECT_EQ(fighter(1)->route, 173 & 7);
    EXPECT_EQ(fighter(1)->unread_random, 140 & 7);
    EXPECT_EQ(fighter(1)->route_template, 42 & 7);
    // Then the routes' own draws and no more: six draws and the routes again give the same.
    const RandomState after = *random_state();
    std::vector<uint8_t> routes(gmem_side_routes(0), gmem_side_routes(0) + 80);
    matchobj_random_reset();
    // Stands for the six draws of the set-up, which brings the generator to where the routes'
    // draws begin.
    for (int i = 0; i < 6; ++i)
        matchobj_random();
    // Cleared so that the routes compared below must come from the second making and not be left
    // from the first.
    memset(gmem_side_routes(0), 0, 80);
    flow_make_routes();
    EXPECT_EQ(random_state()->high, after.high);
    EXPECT_EQ(random_state()->low, after.low);
    EXPECT_EQ(std::vector<uint8_t>(gmem_side_routes(0), gmem_side_routes(0) + 80), routes);
}

TEST_F(FlowPower, TheMatchOptionsAreCopiedByTheTable) {
    SettingsView* s = settings();
    s->time_limit = 2;
    s->quick_select = 1;
    s->quick_continue = 1;
    uint8_t* extra = reinterpret_cast<uint8_t*>(s->extra_options);
    // Each extra option holds 10 plus its index, so a copied value names its source: 19 in
    // screen_display_setting came from byte 9, and 13 in guard_mode[1] from byte 3.
    for (int i = 0; i < 10; ++i)
        extra[i] = uint8_t(10 + i);
    // Pairs of setting and resulting level. The steps are uneven, and setting 5, past the last of
    // the five, gives level 0.
    const uint8_t speeds[6][2] = {{0, 0}, {1, 3}, {2, 5}, {3, 6}, {4, 7}, {5, 0}};
    for (const auto& speed : speeds) {
        game()->game_speed_setting = speed[0];
        flow_copy_match_options();
        EXPECT_EQ(game()->speed_level, speed[1]) << "speed " << int(speed[0]);
    }
    GameStateView* g = game();
    EXPECT_EQ(g->time_limit, 2);
    EXPECT_EQ(g->quick_select_setting, 1);
    EXPECT_EQ(g->screen_display_setting, 19);
    EXPECT_EQ(g->same_character_setting, 18);
    EXPECT_EQ(g->life_setting[0], 10);
    EXPECT_EQ(g->life_setting[1], 11);
    EXPECT_EQ(g->guard_mode[1], 13);
    EXPECT_EQ(g->meter_setting[0], 14);
    EXPECT_EQ(g->guard_meter_mode[1], 17);
    EXPECT_EQ(g->options_set, 1);
    // The options still hold a time limit of 2, so the 3 found after the second copy comes from
    // the play mode overriding the option.
    g->play_mode = PLAY_TRAINING;
    g->team_mode = 1;
    flow_copy_match_options();
    EXPECT_EQ(g->time_limit, 3) << "no limit in training";
    EXPECT_EQ(g->single_rounds, 2);
    EXPECT_EQ(g->team_members, 1);
    EXPECT_EQ(g->team_flag, 2);
}

TEST_F(FlowPower, TheGameStartPutsTrainingOnStageTenAndCopiesTheDifficultyOnlyInTheArcade) {
    struct Case {
        uint8_t play_mode;
        uint32_t rules;
        uint8_t rank_hold;
        uint8_t difficulty, stage;
        int rank_started;
    };
    // The last two rows differ only in rank_hold. With bit 0 of the rules set, a hold keeps both
    // the difficulty and the rank as they were; without the hold the arcade start is the ordinary
    // one.
    const Case cases[] = {
        {PLAY_ARCADE, RULES_ORDINARY, 0, 5, 0, 1},     {PLAY_VERSUS, RULES_ORDINARY, 0, 2, 0, 1},
        {PLAY_TRAINING, RULES_ORDINARY, 0, 2, 10, 1},  {PLAY_ARCADE, RULES_ORDINARY | 1, 1, 2, 0, 0},
        {PLAY_ARCADE, RULES_ORDINARY | 1, 0, 5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "play mode " << int(c.play_mode) << " rules " << c.rules);
        // Each case needs a fresh state, since the game start moves the mode bytes and writes the
        // stage and rank that the next case checks. Call tracing is set up again after the reset.
        kit_reset();
        trace_calls();
        port_rules = c.rules;
        game()->play_mode = c.play_mode;
        // The current difficulty and the option differ, so a 5 afterwards means the option was
        // copied and a 2 that it was not.
        game()->difficulty = 2;
        game()->difficulty_setting = 5;
        battle()->rank_hold = c.rank_hold;
        // 77 is no multiple of 8, so it cannot be taken for a started rank: 19 times 8 is 152 and
        // 7 times 8 is 56.
        battle()->rank = 77;
        battle()->rank_timer = 0;
        flow_game_start();
        EXPECT_EQ(game()->difficulty, c.difficulty);
        EXPECT_EQ(gmem_stage_number()[0], c.stage);
        // The rank's start: the difficulty's start level (7 at difficulty 2, 19 at 5) times 8.
        EXPECT_EQ(battle()->rank, c.rank_started ? (c.difficulty == 5 ? 19 * 8 : 7 * 8) : 77);
        EXPECT_EQ(battle()->rank_timer, c.rank_started ? 1920 : 0);
        EXPECT_EQ(game()->mode[2], 1) << "selection next";
    }
}

TEST_F(FlowPower, TheGameTasksSetUpPassRaisesModeByteOneOnce) {
    to_attract();
    game()->mode_flags = MODE_FLAGS_GAME;
    const uint8_t task[4] = {2, 0, 0, 0};
    memcpy(game()->mode, task, 4);
    // A made route mark is below 6, so 0xEE shows that no routes have been made since.
    memset(gmem_side_route_marks(0), 0xEE, 10);
    frame();
    EXPECT_EQ(game()->mode[1], 1);
    EXPECT_LT(gmem_side_route_marks(0)[0], 6) << "the routes were made";
    EXPECT_EQ(game()->draw_flag, 1);
    // Marked again so that a second making in the next frame would show.
    memset(gmem_side_route_marks(0), 0xEE, 10);
    frame();
    EXPECT_EQ(game()->mode[1], 1);
    EXPECT_EQ(game()->mode[2], 1) << "the game start ran";
    EXPECT_EQ(gmem_side_route_marks(0)[0], 0xEE) << "and not again";
    frame();
    EXPECT_EQ(game()->mode[1], 1);
}

TEST_F(FlowPower, TheOnlineSetsMatchSetUpRunsOnlyAtTheGameTasksFirstStep) {
    game()->mode[0] = 2;
    game()->mode[1] = 1;
    memset(gmem_side_route_marks(0), 0xEE, 10);
    // With mode byte 1 already past 0 the call must leave everything alone; a second set-up would
    // draw random numbers and replace the routes.
    flow_setup_match_now();
    EXPECT_EQ(game()->mode[1], 1);
    EXPECT_EQ(gmem_side_route_marks(0)[0], 0xEE) << "no routes made";
    game()->mode[1] = 0;
    online_arcade_select = 1;
    game()->play_mode = PLAY_ONLINE;
    flow_setup_match_now();
    EXPECT_EQ(game()->mode[1], 1);
    EXPECT_LT(gmem_side_route_marks(0)[0], 6) << "the routes were made";
    EXPECT_EQ(game()->quick_select_setting, 0) << "the online set asked for the full selection";
    EXPECT_EQ(game()->versus_life[0], 8);
    EXPECT_EQ(game()->versus_life[1], 8);
}

TEST_F(FlowPower, TheBootWaitHookActsAtItsRoutineLevelsAndNeverInTheDemo) {
    struct Case {
        uint8_t mode[3];
        int answer;
    };
    // The demo match (1, 4) presses nothing: a Start there would end it at once.
    const Case cases[] = {{{1, 0, 0}, 0}, {{1, 4, 0}, 0}, {{1, 4, 1}, 0}, {{1, 4, 5}, 0},
                          {{1, 6, 0}, 1}, {{1, 6, 5}, 2}, {{2, 6, 5}, 0}, {{2, 4, 5}, 0}};
    for (const Case& c : cases) {
        memcpy(game()->mode, c.mode, 3);
        EXPECT_EQ(flow_demo_setup_state(), c.answer)
            << int(c.mode[0]) << "." << int(c.mode[1]) << "." << int(c.mode[2]);
    }
    // 300 is 0x012C, so clamping only the low byte would leave 0x0101, which is 257 and not 1.
    uint16_t timer = 300;
    memcpy(game()->screen, &timer, 2);
    flow_demo_clamp_timer();
    memcpy(&timer, game()->screen, 2);
    EXPECT_EQ(timer, 1) << "the whole 16-bit timer, not its low byte";
    // A timer that has already run out stays at 0; raising it to 1 would give it another frame.
    timer = 0;
    memcpy(game()->screen, &timer, 2);
    flow_demo_clamp_timer();
    memcpy(&timer, game()->screen, 2);
    EXPECT_EQ(timer, 0);
}

TEST_F(FlowPower, FightersAreSelectableUpToFortySevenAndOnlineNotTheHiddenOnes) {
    EXPECT_EQ(flow_character_selectable(-1), 0);
    EXPECT_EQ(flow_character_selectable(64), 0);
    EXPECT_EQ(flow_character_selectable(48), 0);
    EXPECT_EQ(flow_character_selectable(45), 1);
    EXPECT_EQ(flow_character_selectable(0), 1);
    // The four numbers below are refused only while this is set, and it is still set when the mask
    // is made.
    online_match = 1;
    for (int n : {15, 31, 45, 46})
        EXPECT_EQ(flow_character_selectable(n), 0) << n;
    EXPECT_EQ(flow_character_selectable(47), 1);
    uint32_t mask[2];
    flow_selectable_mask(mask);
    // Bit n of word 0 is fighter n, so 15 and 31 are the cleared bits. Word 1 starts at fighter
    // 32: 45 and 46 are bits 13 and 14, and bit 15 for fighter 47 stays set.
    EXPECT_EQ(mask[0], 0x7FFF7FFFu);
    EXPECT_EQ(mask[1], 0x9FFFu);
}

TEST_F(FlowPower, AStillObjectAndTheBeginningOfAMatch) {
    obj_reset_all();
    Object* o = flow_make_still_object(77);
    ASSERT_NE(o, nullptr);
    ObjectView* v = view(o);
    EXPECT_EQ(v->routine, 1);
    EXPECT_EQ(v->draw_flags, 0x8000);
    EXPECT_EQ(v->picture, 77);
    EXPECT_EQ(v->z, 9.0f);

    game()->versus_matches = 98;
    // The round, winner and rounds won are given values as if left by an earlier match, so the
    // checks show that the new match clears them.
    game()->round = 2;
    game()->winner_side = 1;
    fighter(1)->rounds_won = 2;
    flow_begin_match();
    EXPECT_EQ(game()->versus_matches, 98) << "the match is counted at its end, not as it begins";
    EXPECT_EQ(game()->round, 0);
    // Side 0 is a real side, so no winner has to be -1.
    EXPECT_EQ(game()->winner_side, -1);
    EXPECT_EQ(fighter(1)->rounds_won, 0);
    EXPECT_EQ(fighter(0)->entry_state, 1);
}

TEST_F(FlowPower, TheOverseasNamesGoInAndTheLoadedOnesComeBack) {
    std::vector<uint8_t> loaded = kit_table_bytes("fighter_names_loaded");
    ASSERT_EQ(loaded.size(), 48u * 8);
    // A pattern known byte by byte, wrapping at 256, in place of the table's own contents; entry
    // 8, for instance, begins with 64.
    for (size_t i = 0; i < loaded.size(); ++i)
        loaded[i] = uint8_t(i);
    ASSERT_EQ(kit_fill_table("fighter_names_loaded", loaded.data(), loaded.size()), 1);
    uint8_t* names = gmem_name_table();
    // The whole name table is overwritten so that an entry the call does not touch still reads
    // 0xEE.
    memset(names, 0xEE, 48 * 8);
    flow_set_fighter_names_language(0);
    for (int f : {8, 10, 13, 32, 45, 46})
        EXPECT_EQ(memcmp(names + 8 * f, loaded.data() + 8 * f, 8), 0) << f;
    EXPECT_EQ(names[8 * 9], 0xEE) << "only the six overseas entries";
    flow_set_fighter_names_language(1);
    for (const OverseasName& row : game_overseas_names) {
        if (!row.text[0]) {
            EXPECT_EQ(memcmp(names + 8 * row.fighter, loaded.data() + 8 * row.fighter, 8), 0)
                << "an empty text keeps the loaded name";
            continue;
        }
        // Name codes count from the space character, so "A", 65 in ASCII, is stored as 33. Only
        // the first letter of each row is checked here.
        EXPECT_EQ(names[8 * row.fighter], uint8_t(row.text[0] - 32));
    }
}

} // namespace
