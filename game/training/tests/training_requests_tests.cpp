// The training's game-state questions, its requests carried out between frames, the instant
// restart and the placements.
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/kit_fight.h"
#include "game/training/tests/training_scene.h"
#include "game/training/training_game.h"
#include "game/training/training.h"
#include "game/training/training_internal.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "replays/replay_watch.h"

namespace {

// Drives the training's request and question functions by writing game memory directly, then
// checks the bits they return, the memory they change and the game calls they make. Most tests set
// a scene, post a request with training_request or a sibling, and run it with
// training_poll_requests, since posting alone carries nothing out. Under the fixture the game
// calls are hooks that only record a name in a shared list, so their effects on memory have to be
// written by the test itself. The last two tests run scripted fights instead and compare game
// memory between runs.
GameStateView* game() {
    return view(game_state());
}
FighterView* fighter(int side) {
    return view(training_fighter(side));
}

// The game calls the requests make, as names.
std::vector<std::string>& calls() {
    // One list lives for the whole process because the hook lambdas capture nothing and must reach
    // it through a function. It therefore keeps its names from test to test until SetUp clears it,
    // and tests that check several requests clear it between them.
    static std::vector<std::string> c;
    return c;
}

// Gives each test a reset kit, an empty call list and recording hooks. A restart or start is only
// written down here, so nothing it would change in a real game happens unless the test does it.
class TrainingRequests : public ::testing::Test {
  protected:
    void SetUp() override {
        kit_reset();
        // The replay state is cleared separately from the kit, here and in TearDown. A leftover
        // playback flag would turn on the replay and overlay answers in a versus fight.
        replay_watch = ReplayWatch{};
        calls().clear();
        training_game_hooks.flow_training_restart = [] { calls().push_back("restart"); };
        // The argument becomes part of the name, so a start for sides 1 reads "start 1" and one
        // compare checks both the call and its value.
        training_game_hooks.flow_start_game = [](uint8_t sides) {
            calls().push_back("start " + std::to_string(sides));
        };
        training_game_hooks.flow_clear_match_state = [] { calls().push_back("clear"); };
        training_game_hooks.scene_leave_options = [](int32_t n) {
            calls().push_back("leave " + std::to_string(n));
        };
        // Zero is the default option screen state; the option screen test replaces this hook with
        // one answering 1 before it posts its requests.
        training_game_hooks.scene_options_state = [] { return 0; };
        fighter(0)->side = 0;
        fighter(1)->side = 1;
    }
    void TearDown() override {
        replay_watch = ReplayWatch{};
        kit_reset();
    }
};

TEST_F(TrainingRequests, TheQuestionsTellTheGamesStatesApart) {
    struct Case {
        const char* what;
        uint8_t mode[4], phase, play, versus;
        int replay;
        // fight, mode active, versus fight, replay fight, arcade fight, arcade game, at select,
        // versus game, overlay data
        int answers[9];
    };
    // Neighbouring rows differ in few inputs to show which one decides. The training fight and its
    // intro differ only in phase, 4 against 3, which turns off questions 1 and 8 but leaves
    // question 0 on. The replay row is the versus fight with replay set, which adds questions 3
    // and 8.
    const Case cases[] = {
        {"a training fight", {2, 1, 2, 2}, 4, 3, 0, 0, {1, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"a training fight's intro", {2, 1, 2, 2}, 3, 3, 0, 0, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"training's select", {2, 1, 1, 0}, 0, 3, 0, 0, {0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"a versus fight", {2, 1, 2, 2}, 4, 2, 1, 0, {1, 0, 1, 0, 0, 0, 0, 1, 0}},
        {"a versus game's select", {2, 1, 1, 0}, 0, 2, 1, 0, {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"an arcade fight", {2, 1, 2, 2}, 4, 0, 0, 0, {1, 0, 0, 0, 1, 1, 0, 0, 0}},
        {"an arcade game's select", {2, 1, 1, 0}, 0, 0, 0, 0, {0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"a replay's fight", {2, 1, 2, 2}, 4, 2, 1, 1, {1, 0, 1, 1, 0, 0, 0, 1, 1}},
        {"the title", {1, 0, 0, 0}, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All the inputs are written anew for each case, so no row inherits a value from the one
        // before it.
        GameStateView* g = game();
        memcpy(g->mode, c.mode, 4);
        g->phase[0] = c.phase;
        g->play_mode = c.play;
        g->versus_game = c.versus;
        replay_watch.playback = c.replay;
        // The order has to match the list in the struct's comment, because answers are compared by
        // index alone.
        const int answers[9] = {training_fight_running(),
                                training_mode_active(),
                                training_versus_fight_running(),
                                training_replay_fight_playing(),
                                training_arcade_fight_running(),
                                training_arcade_game(),
                                training_at_select(),
                                training_versus_game(),
                                training_overlay_data_on()};
        for (int i = 0; i < 9; i++)
            EXPECT_EQ(answers[i], c.answers[i]) << "question " << i;
    }
}

TEST_F(TrainingRequests, TheSidesOfTheDummyAndThePlayer) {
    training_scene(TRAINING_SCENE_FIGHT, 2);
    EXPECT_EQ(training_dummy_side(), 0);
    // With the dummy on side 0, players_in at 2 puts the player on side 1. At 0 it names nobody,
    // and the side is then worked out from the scene's chooser.
    game()->players_in = 2;
    EXPECT_EQ(training_player_side(), 1);
    game()->players_in = 0;
    EXPECT_EQ(training_player_side(), 1) << "the other side of chosen_by";
    training_scene(TRAINING_SCENE_VERSUS_FIGHT, 3);
    // In the versus scene the answer comes from training_versus_human_side, so it must be set
    // after the scene is built.
    training_versus_human_side = 1;
    EXPECT_EQ(training_player_side(), 1) << "the side that held Pause";
}

TEST_F(TrainingRequests, ARestartPostedOutsideTrainingIsDropped) {
    training_scene(TRAINING_SCENE_ARCADE_FIGHT);
    training_request_restart(2);
    // Starting from -1 shows that the poll writes 0 to the value even when it carries nothing out.
    int32_t value = -1;
    EXPECT_EQ(training_poll_requests(&value), 0u);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(training_requests_pending(nullptr), 0u) << "dropped";
    // Entering training after the drop proves the old request was removed and not just held back,
    // as a stale restart would otherwise fire in the new scene.
    training_scene(TRAINING_SCENE_FIGHT);
    EXPECT_EQ(training_poll_requests(&value), 0u) << "nothing left to carry out";
    EXPECT_TRUE(calls().empty());

    training_request_restart(4);
    // Unlike the wrong scene, the match hold does not drop a request: the poll returns 0, and once
    // the hold clears the same restart runs with its value 4 intact.
    gmem_match_hold()[0] = 1;
    EXPECT_EQ(training_poll_requests(&value), 0u) << "the match hold keeps it waiting";
    gmem_match_hold()[0] = 0;
    EXPECT_EQ(training_poll_requests(&value), 1u);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(calls(), (std::vector<std::string>{"restart"}));
}

TEST_F(TrainingRequests, ArcadeAndVersusStartsAndTheOptionScreen) {
    training_scene(TRAINING_SCENE_ARCADE, 1);
    // Both bits are posted at once and both come back from the poll, though only the arcade start
    // runs. The result tells which requests were taken, not which ones acted.
    training_request(TRAINING_START_ARCADE | TRAINING_START_VERSUS);
    EXPECT_EQ(training_poll_requests(nullptr), uint32_t(TRAINING_START_ARCADE | TRAINING_START_VERSUS));
    EXPECT_EQ(calls(), (std::vector<std::string>{"clear", "start 1"})) << "the first rule wins: arcade";
    EXPECT_EQ(game()->versus_game, 0);

    calls().clear();
    training_scene(TRAINING_SCENE_VERSUS, 1);
    training_request(TRAINING_START_VERSUS);
    EXPECT_EQ(training_poll_requests(nullptr), uint32_t(TRAINING_START_VERSUS));
    // The scene was set with 1, yet the versus start asks for 3, where the arcade start above
    // passed 1. It also blocks joining.
    EXPECT_EQ(calls(), (std::vector<std::string>{"clear", "start 3"}));
    EXPECT_EQ(game()->join_blocked, 1);

    calls().clear();
    training_game_hooks.scene_options_state = [] { return 1; };
    // The value posted with the request travels both ways: it is handed to the hook as the
    // sub-screen, 6, and returned through the poll's pointer.
    training_request_value(TRAINING_OPTIONS_SUB, 6);
    int32_t value = 0;
    EXPECT_EQ(training_poll_requests(&value), uint32_t(TRAINING_OPTIONS_SUB));
    EXPECT_EQ(value, 6);
    // Going back ignores the posted 0 and passes -1 to the same hook.
    training_request_value(TRAINING_OPTIONS_BACK, 0);
    training_poll_requests(&value);
    EXPECT_EQ(calls(), (std::vector<std::string>{"leave 6", "leave -1"}));

    training_scene(TRAINING_SCENE_SELECT);
    training_request(TRAINING_LEAVE);
    EXPECT_EQ(training_poll_requests(nullptr), uint32_t(TRAINING_LEAVE));
    // Leaving is checked through game memory instead of the call list: nobody is in,
    // players_joining is 3 and the third mode byte is back to 0.
    EXPECT_EQ(game()->players_joining, 3);
    EXPECT_EQ(game()->players_in, 0);
    EXPECT_EQ(game()->mode[2], 0);
}

TEST_F(TrainingRequests, TheDummyToTheComputerRestartsAndBackAppliesAtOnce) {
    training_scene(TRAINING_SCENE_FIGHT);
    // Two copies of the settings matter here: the live bytes the menu edits and the game's applied
    // ones. Applying looks at the dummy's action in both, and a change to the computer goes
    // through a restart while a change away from it does not.
    uint8_t* live = gmem_training();
    uint8_t* actions = reinterpret_cast<uint8_t*>(&game()->training_action);
    live[TRAINING_DUMMY_ACTION] = TRAINING_ACTION_CPU; // the menu's change
    // This live byte ends up in the game's difficulty, so difficulty shows whether the settings
    // were copied.
    live[18] = 3;
    training_request(TRAINING_APPLY);
    training_poll_requests(nullptr);
    EXPECT_EQ(calls(), (std::vector<std::string>{"restart"}));
    EXPECT_NE(game()->difficulty, 3) << "not applied: the restart applies";

    calls().clear();
    // The hook only recorded the restart, so the applied action is written by hand; without this
    // the second request would not be a change away from the computer.
    actions[1] = TRAINING_ACTION_CPU; // the restart applied it
    live[TRAINING_DUMMY_ACTION] = TRAINING_ACTION_STAND;
    training_request(TRAINING_APPLY);
    training_poll_requests(nullptr);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(actions[1], TRAINING_ACTION_STAND) << "applied at once";
    EXPECT_EQ(game()->difficulty, 3);
}

TEST_F(TrainingRequests, PlacementsPutTheFightersAtTheWalls) {
    training_scene(TRAINING_SCENE_FIGHT); // the dummy on side 1
    StageScreenView* screen = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
    // The two scroll limits decide the corners: a left placement ends with scroll 100 and a right
    // one with 700. The fighter at the wall stands 160 beyond the limit, 100 - 160 = -60 or 700 +
    // 160 = 860.
    screen->scroll_left = 100;
    screen->scroll_right = 700;
    fighter(0)->state[0] = fighter(1)->state[0] = 1;
    struct Case {
        int kind;
        int16_t dummy_x, player_x, scroll;
    } cases[] = {
        {3, -60, -4, 100}, // the dummy in the left corner, the player 56 to its right
        {1, -4, -60, 100}, // the player in the left corner
        {2, 860, 804, 700},
        {4, 804, 860, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        training_request_restart(c.kind);
        training_poll_requests(nullptr);
        // The poll only takes the restart; the positions change in this later call, once both
        // fighters are in play.
        training_watch_settings(); // both fighters in play: the placement now
        EXPECT_EQ(fighter(1)->x, c.dummy_x);
        EXPECT_EQ(fighter(0)->x, c.player_x);
        EXPECT_EQ(screen->scroll, c.scroll);
    }

    // A body box read from the boxes' record: the width at byte 4 of the current entry.
    uint8_t* boxes = gmem_battle() + 200; // any free place of game memory
    memset(boxes, 0, 32);
    boxes[3] = 2; // the hurt record's entry number
    const int16_t width = 40;
    // The offset is 8 for the hurt record, two entries of 8 bytes and 4 to the width, 28 in all,
    // which stays inside the 32 bytes cleared above.
    memcpy(boxes + 8 + 2 * 8 + 4, &width, 2); // entry 2 of the body boxes after it
    fighter(1)->hurt_boxes = boxes;
    fighter(1)->body_boxes = boxes + 8;
    training_place_fighters(3);
    // The dummy's own width of 40 replaces its 28 while the player, with no boxes set, keeps 28,
    // so the player lands at 8.
    EXPECT_EQ(fighter(0)->x, -60 + 40 + 28);
    fighter(1)->body_boxes = reinterpret_cast<void*>(uintptr_t(0x10));
    training_place_fighters(3);
    EXPECT_EQ(fighter(0)->x, -60 + 56) << "boxes outside the game's memory: 28 each";

    // Kind 5 swaps the fighters instead of using a wall: 5 and 9 change places, and fighter 1
    // takes over the facing that fighter 0 had.
    fighter(0)->x = 5;
    fighter(1)->x = 9;
    fighter(0)->faces_right = 1;
    training_place_fighters(5);
    EXPECT_EQ(fighter(0)->x, 9);
    EXPECT_EQ(fighter(1)->x, 5);
    EXPECT_EQ(fighter(1)->faces_right, 1);
}

TEST_F(TrainingRequests, RecordAndPlaybackRequestsSwitchTheDummy) {
    training_scene(TRAINING_SCENE_FIGHT);
    uint8_t* live = gmem_training();
    live[TRAINING_DUMMY_ACTION] = 1; // crouching
    // The same request starts and stops. The first one saves the current action, 1, in
    // training_return_action before switching to record; the second restores it and sets the saved
    // action to -1, meaning none.
    training_request(TRAINING_RECORD);
    training_poll_requests(nullptr);
    EXPECT_EQ(live[TRAINING_DUMMY_ACTION], TRAINING_ACTION_RECORD);
    EXPECT_EQ(training_return_action, 1);

    // Record stopped early: its end mark from the pending flag, back to crouching.
    live[TRAINING_END_MARK_PENDING] = 1;
    // Tape words are two bytes, so position 7 is byte 14 of the display memory, where the end mark
    // 0x8000 is looked for below.
    training_record_set_s16(TRAINING_TAPE_POSITION, 7);
    live[TRAINING_TAPE_PRESENT] = 1;
    training_request(TRAINING_RECORD);
    training_poll_requests(nullptr);
    uint16_t word;
    memcpy(&word, gmem_training_display() + 14, 2);
    EXPECT_EQ(word, 0x8000);
    EXPECT_EQ(live[TRAINING_DUMMY_ACTION], 1);
    EXPECT_EQ(training_return_action, -1);

    training_request(TRAINING_PLAYBACK);
    training_poll_requests(nullptr);
    EXPECT_EQ(live[TRAINING_DUMMY_ACTION], TRAINING_ACTION_PLAYBACK);
    live[TRAINING_END_MARK_PENDING] = 1;
    // Position 900 stands for a spoilt record, and the switch back to the saved action must still
    // happen.
    training_record_set_s16(TRAINING_TAPE_POSITION, 900); // spoilt: no word written
    training_request(TRAINING_PLAYBACK);
    training_poll_requests(nullptr);
    EXPECT_EQ(live[TRAINING_DUMMY_ACTION], 1);
}

// A training fight restarted at once mid-fight runs the same way twice and through a save.
int g_restarts;
void training_restart_midway(int fight_frame) {
    // The restart request is dropped outside training, so the play mode is set on the first frame,
    // well before the request on frame 30.
    if (fight_frame == 0) game()->play_mode = 3;
    if (fight_frame == 30) {
        training_request_restart(3);
        // Counts only a poll that returned exactly the restart bit, so a dropped or held request
        // leaves the count short.
        g_restarts += training_poll_requests(nullptr) == TRAINING_RESTART;
    }
    training_watch_settings();
}

TEST(TrainingRestart, ARestartMidFightIsDeterministicBothWays) {
    KitFightScript script;
    script.fighters[0] = kit_fighter_standard(6);
    script.fighters[1] = kit_fighter_standard(32);
    script.words[0] = kit_motion("f f f f d+HP n n n n", 0, 3);
    script.before_frame = training_restart_midway;
    g_restarts = 0;
    const KitCheck twice = kit_fight_check_twice(script, 90);
    EXPECT_TRUE(twice.equal) << twice.report;
    // One restart in each of the two runs makes 2. This is checked before the save and load check,
    // which runs the same callback and would raise the count.
    EXPECT_EQ(g_restarts, 2) << "the restart ran in both runs";
    const KitCheck loaded = kit_fight_check_save_load(script, 40, 40);
    EXPECT_TRUE(loaded.equal) << loaded.report;
    kit_reset();
}

// The panels' gathering reads the game and writes only its own records: a training fight whose
// every frame is gathered again (and its cancel answers and sprite extents asked) leaves the
// game's memory as the same fight without them.
TEST(TrainingGather, GatheringLeavesTheGamesMemoryAsItWas) {
    std::vector<uint8_t> memory[2];
    for (int extra = 0; extra < 2; extra++) {
        // Both passes start from the same reset and get the same inputs, so any difference at the
        // end comes from the extra gathering calls.
        kit_reset();
        KitFight fight(kit_fighter_standard(6), kit_fighter_standard(32));
        ASSERT_EQ(fight.ready(), 1);
        // The overlay data is only on in training or a replay, and the loop asserts it, so the
        // gathering is tried in a state where it has work to do.
        game()->play_mode = 3;
        training_cancel_tint_on = 1;
        fight.press(0, kit_motion("f f f f d+HP n n n n b b HP n n", 0, 3));
        for (int frame = 0; frame < 80; frame++) {
            fight.run(1);
            ASSERT_TRUE(training_overlay_data_on());
            if (!extra) continue;
            training_gather_frame();
            training_cancel_tint(0);
            training_cancel_tint(1);
        }
        // Copies the whole committed block after the last frame, before the next pass resets the
        // kit.
        memory[extra].assign(gmem_base(), gmem_base() + GMEM_COMMITTED);
        training_cancel_tint_on = 0;
    }
    size_t first = 0;
    // Walks to the first mismatch instead of comparing the vectors, so a failure names one offset
    // and does not print the whole memory. Reaching the full size means that no byte differs.
    while (first < memory[0].size() && memory[0][first] == memory[1][first])
        first++;
    EXPECT_EQ(first, memory[0].size()) << "the first differing byte at block offset " << first;
    kit_reset();
}

} // namespace
