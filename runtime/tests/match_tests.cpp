// Match entry and set-up records over a synthetic game run through game_run_frame.
#include "runtime/match.h"
#include "runtime/files.h"
#include "runtime/tests/state_test_game.h"
#include "game/flow/scene.h"
#include "shell/tests/host_fixtures.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {

// Tests how a match is captured into an entry record, turned into a set-up record and put back
// into the game's memory. Most tests start a synthetic game, fill or zero records, then either
// queue a set-up and run frames until it is applied, or apply an entry directly. Hooks note the
// matches started and the files requested in globals, which the tests read afterwards. Queued
// set-ups need frames to run, because applying their options can itself take several frames.
Fighter* fighter(int i) {
    return reinterpret_cast<Fighter*>(gmem_fighter(i));
}
// The factor 13 is odd, so values repeat only after 256 bytes and a shifted copy shows up. Salt 1
// gives 1, 14, 27 and so on; different salts tell the areas apart.
void pattern(uint8_t* to, size_t n, uint8_t salt) {
    for (size_t i = 0; i < n; ++i)
        to[i] = uint8_t(i * 13 + salt);
}

// The pointer handed to the hook by the latest match start, kept without copying the record.
const MatchEntryRecord* g_hooked;
int g_hooks; // matches started
// The files the loader was asked for, and where.
std::vector<std::pair<int, uint8_t*>> g_loads;
void note_load(int file, uint8_t* place) {
    g_loads.push_back({file, place});
}
void hook(const MatchEntryRecord* entry) {
    g_hooked = entry;
    ++g_hooks;
}
// The matches started since the last ask; the argument (the frames' calls) is made first.
int started(const std::vector<std::string>&) {
    // Reading the count also resets it, so a second call reports just the matches started in
    // between.
    const int n = g_hooks;
    g_hooks = 0;
    return n;
}

class Match : public TestGame {
  protected:
    // The globals outlive a single test, so they are cleared before the hook is installed.
    void SetUp() override {
        TestGame::SetUp();
        g_hooked = nullptr;
        g_hooks = 0;
        game_set_match_entry_hook(hook);
    }
    void TearDown() override {
        game_set_match_entry_hook(nullptr);
        // Removed here as well, so a test that stops early doesn't leave its loader hook behind.
        game_set_file_loader_hook(nullptr);
        TestGame::TearDown();
    }
    // A match chosen through the game's records.
    void choose_a_match() {
        GameState* s = game_state();
        s->play_mode = 1;
        s->team_mode = 2;
        s->chosen_by = 1;
        s->players_in = 3;
        s->versus_life = 0x0503;
        s->play_frames = 1234;
        s->rank_kept_mark = 1;
        s->versus_matches = 4;
        s->last_winner = 1;
        s->refreshes = 777;
        s->team_character = 5;
        pattern(gmem_settings(), 132, 1);
        // Written after the settings because the two areas share four bytes; the later pattern is
        // the one that stays there.
        pattern(gmem_training(), 64, 2); // its first 4 bytes are Settings' last
        gmem_random_state()[0] = 0x12;
        gmem_random_state()[1] = 0x34;
        // The stage's two bytes differ on purpose: the low byte 0x03 travels in the record, while
        // the high byte 0x0A must not come back.
        const uint16_t word = 0xBEEF, stage = 0x0A03;
        memcpy(gmem_match_entry_word(), &word, 2);
        memcpy(gmem_stage_number(), &stage, 2);
        pattern(gmem_side_routes(0), 80, 3);
        reinterpret_cast<Battle*>(gmem_battle())->rank = 9;
        reinterpret_cast<Battle*>(gmem_battle())->rank_timer = 99;
        for (int side = 0; side < 2; ++side) {
            Fighter* f = fighter(side);
            for (int m = 0; m < 3; ++m) {
                // The members are 1, 2, 3 for side 0 and 11, 12, 13 for side 1, so swapped sides
                // or slots are noticed.
                f->team[m] = uint8_t(10 * side + m + 1);
                f->team_order[m] = uint8_t(2 - m);
                f->colour[m] = uint8_t(m + side);
                f->ratio_extra[m] = uint8_t(m * 2);
            }
            f->team[3] = 0xFF;
            f->team_size = 3;
            // One side gets groove 4 and the other groove 1, since the style meter set on applying
            // depends on it.
            f->team_groove = side ? 1 : 4;
            f->stages_cleared = uint8_t(6 + side);
            f->groove_points = 5000u + side;
            f->had_time_over = uint8_t(side);
            f->route = uint8_t(20 + side);
            f->entry_count = uint16_t(300 + side);
            f->buttons[2] = 0x8000u + side;
            f->pad_buttons[0] = 0x400u + side;
        }
        pattern(gmem_pad(0), 160, 4);
    }
    // The chosen match's records wiped, as another screen would leave them.
    void wipe() {
        memset(game_state(), 0, sizeof(GameState));
        memset(gmem_settings(), 0, 132 + 64);
        memset(gmem_pad(0), 0, 160);
        memset(gmem_side_routes(0), 0, 80);
        memset(gmem_random_state(), 0, 2);
        memset(gmem_match_entry_word(), 0, 2);
        // Not zero, so that the restored number shows where each byte came from: low byte 3 from
        // the record with this high byte gives 0x0703.
        const uint16_t stage = 0x0700;
        memcpy(gmem_stage_number(), &stage, 2);
        for (int side = 0; side < 2; ++side)
            memset(fighter(side), 0, sizeof(Fighter));
    }
};

// The full round trip: capture, convert, wipe, queue, run frames, compare. The expected values are
// copied out before the wipe, because the live memory is their only other source.
TEST_F(Match, EntryThenSetUpThenApplyReproducesTheMatch) {
    start_game();
    choose_a_match();
    MatchEntryRecord entry;
    game_make_entry(&entry);
    MatchSetupRecord setup;
    game_entry_to_setup(&entry, &setup);
    std::vector<uint8_t> settings(gmem_settings(), gmem_settings() + 132 + 64);
    std::vector<uint8_t> pads(gmem_pad(0), gmem_pad(0) + 160),
        routes(gmem_side_routes(0), gmem_side_routes(0) + 80);
    Fighter before[2] = {*fighter(0), *fighter(1)};
    wipe();

    game_queue_match_setup(&setup);
    // The options' screen offset (of the pattern) moves the screen first, ending two frames
    // inside the routine.
    std::vector<std::string> calls;
    // Stops at the frame in which the match starts, so the checks see the state right after it.
    // The limit of three allows for the two frames that end inside the options.
    for (int i = 0; i < 3 && !g_hooked; ++i) {
        std::vector<std::string> more = frame();
        calls.insert(calls.end(), more.begin(), more.end());
    }
    EXPECT_EQ(started(calls), 1);
    ASSERT_NE(g_hooked, nullptr) << "the match started from an entry";

    GameState* s = game_state();
    EXPECT_EQ(s->play_mode, 1);
    EXPECT_EQ(s->chosen_by, 1);
    EXPECT_EQ(s->versus_life, 0x0503);
    EXPECT_EQ(s->play_frames, 1234u);
    EXPECT_EQ(s->team_character, 5);
    EXPECT_EQ(memcmp(s->mode, "\x02\x01\x02\x02", 4), 0);
    EXPECT_EQ(s->players_entered, 3) << "the game started for both present sides";
    EXPECT_EQ(memcmp(gmem_settings(), settings.data(), settings.size()), 0) << "options and training area";
    EXPECT_EQ(memcmp(gmem_pad(0), pads.data(), pads.size()), 0);
    EXPECT_EQ(memcmp(gmem_side_routes(0), routes.data(), routes.size()), 0);
    EXPECT_EQ(gmem_random_state()[0], 0x12);
    EXPECT_EQ(gmem_random_state()[1], 0x34);
    uint16_t stage, word;
    memcpy(&stage, gmem_stage_number(), 2);
    memcpy(&word, gmem_match_entry_word(), 2);
    EXPECT_EQ(stage, 0x0703) << "the low byte from the record, the high byte as it was";
    EXPECT_EQ(word, 0xBEEF);
    EXPECT_EQ(reinterpret_cast<Battle*>(gmem_battle())->rank, 9);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const Fighter& was = before[side];
        Fighter* f = fighter(side);
        // Four bytes are compared, so the 0xFF closing the team list must come back too.
        EXPECT_EQ(memcmp(f->team, was.team, 4), 0);
        EXPECT_EQ(memcmp(f->team_order, was.team_order, 4), 0);
        EXPECT_EQ(memcmp(f->colour, was.colour, 4), 0);
        EXPECT_EQ(memcmp(f->ratio_extra, was.ratio_extra, 4), 0);
        EXPECT_EQ(f->team_size, 3);
        EXPECT_EQ(f->team_groove, was.team_groove);
        EXPECT_EQ(f->groove_points, was.groove_points);
        EXPECT_EQ(f->stages_cleared, was.stages_cleared);
        EXPECT_EQ(f->had_time_over, was.had_time_over);
        EXPECT_EQ(f->route, was.route);
        EXPECT_EQ(f->entry_count, was.entry_count);
        EXPECT_EQ(f->buttons[2], was.buttons[2]);
        EXPECT_EQ(f->pad_buttons[0], was.pad_buttons[0]);
        EXPECT_EQ(f->tavrik_style_meter, side == 0 ? 1 : 0) << "groove 4 gives the meter, groove 1 not";
        // These pointers were wiped, so applying the record has to bind them again: the console
        // pad to the side's own pad, the other to the pad four places on.
        EXPECT_EQ(f->console_pad, reinterpret_cast<Pad*>(gmem_pad(side)));
        EXPECT_EQ(f->pad, reinterpret_cast<Pad*>(gmem_pad(side + 4)));
    }
    EXPECT_EQ(started(frame()), 0) << "applied once";
}

// The queue holds one record: the second replaces the first before a frame runs. Changing the
// caller's copy to 9 afterwards must have no effect, so 4 is expected.
TEST_F(Match, TheLastQueuedRecordIsAppliedOnceFromItsOwnCopy) {
    start_game();
    MatchSetupRecord first = {}, second = {};
    first.play_mode = 1;
    second.play_mode = 4;
    game_queue_match_setup(&first);
    game_queue_match_setup(&second);
    second.play_mode = 9; // the caller's record may change or go once queued
    EXPECT_EQ(started(frame()), 1);
    EXPECT_EQ(game_state()->play_mode, 4);
    EXPECT_EQ(started(frame()), 0);
}

TEST_F(Match, OptionsThatEndFramesInsideThemselvesFinishTheirRecordFramesLater) {
    start_game();
    // A screen offset the options have not applied yet: the options end two frames inside
    // themselves before the screen moves.
    MatchSetupRecord first = {}, second = {};
    // Both records carry the same offset. The first has to move the screen and waits; by the time
    // the second is applied the offset is already in force, so one frame is enough for it.
    const float offset[2] = {4.0f, -2.0f};
    memcpy(first.settings + offsetof(Settings, screen_x), offset, sizeof offset);
    memcpy(second.settings + offsetof(Settings, screen_x), offset, sizeof offset);
    first.play_mode = 1;
    first.stage = 4;
    second.play_mode = 6;
    game_queue_match_setup(&first);
    frame();
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_INSIDE_ROUTINE);
    // The queue is free again once a record is being applied, so queuing now must neither replace
    // nor alter the waiting one.
    game_queue_match_setup(&second); // while the first waits inside its options
    frame();
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_INSIDE_ROUTINE);
    std::vector<std::string> calls = frame();
    EXPECT_EQ(started(calls), 1);
    EXPECT_EQ(game_state()->play_mode, 1) << "the first record, kept whole while it waited";
    EXPECT_EQ(gmem_stage_number()[0], 4);
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_FRAME_END);
    // The fourth frame takes up the second record.
    frame();
    EXPECT_EQ(game_state()->play_mode, 6) << "then the one queued meanwhile";
}

TEST_F(Match, OutsideTheGamesFrameASetUpRecordIsRefused) {
    LogReader log;
    start_game();
    MatchSetupRecord setup = {};
    memset(setup.settings, 0x77, sizeof setup.settings);
    // Called directly instead of through a frame. The refusal must leave the settings untouched
    // and log its reason.
    game_apply_match_setup(&setup);
    EXPECT_NE(gmem_settings()[0], 0x77);
    EXPECT_TRUE(log.has("match: a set-up record applied outside the game's frame"));
}

TEST_F(Match, AnEntryPutsItsRecordsInPlaceWithTheTrainingAreaLast) {
    start_game();
    MatchEntryRecord entry = {};
    memset(entry.settings, 0x11, sizeof entry.settings);
    memset(entry.training, 0x22, sizeof entry.training);
    entry.rank = 3;
    // The entry stores a fighter from offset MATCH_FIGHTER_TAIL onwards, so an offset within
    // Fighter has to be reduced by that amount to index the record.
    entry.fighters[1][0x5F8 - MATCH_FIGHTER_TAIL] = 17; // Fighter.team[0]: the member picked first
    // Filled with 0x55 so that the zeroes checked later can only come from applying the entry.
    memset(gmem_battle(), 0x55, sizeof(Battle));
    memset(gmem_stage_screen(), 0x55, sizeof(StageScreen));
    memset(gmem_file_queue(), 0x55, sizeof(FileQueue));
    gmem_sound_state()[0] = 1;
    test_game_calls().clear();
    g_loads.clear();
    game_set_file_loader_hook(note_load);
    game_apply_entry(&entry);
    std::vector<std::string> calls = test_game_calls();

    // Byte 127 is the last one before the training area, which begins at byte 128 of the settings.
    // The settings therefore have to be written first and the training area over them.
    EXPECT_EQ(gmem_settings()[127], 0x11);
    EXPECT_EQ(gmem_settings()[128], 0x22) << "the training area's first bytes win";
    EXPECT_EQ(gmem_training()[63], 0x22);
    Battle* battle = reinterpret_cast<Battle*>(gmem_battle());
    EXPECT_EQ(battle->rank, 3);
    EXPECT_EQ(battle->damage, 0) << "zeroed";
    EXPECT_EQ(gmem_stage_screen()[10], 0);
    EXPECT_EQ(gmem_file_queue()[100], 0);
    EXPECT_EQ(gmem_sound_state()[0], 0);
    EXPECT_EQ(fighter(1)->character, 17) << "the fighters are reset and bound to their choices";
    EXPECT_EQ(fighter(1)->data_place, gmem_fighter_load_spot(1));
    GameState* s = game_state();
    EXPECT_EQ(memcmp(s->mode, "\x02\x01\x02\x02", 4), 0);
    EXPECT_EQ(s->draw_flag, 1);
    EXPECT_EQ(s->mode_flags, 96);
    // The hook receives the caller's own record, not a copy.
    EXPECT_EQ(g_hooked, &entry);
    // Counts loads that target the start of either fighter's place; without kept parts there must
    // be none.
    int first_places = 0;
    for (const auto& load : g_loads)
        first_places += load.second == gmem_fighter_load_spot(0) || load.second == gmem_fighter_load_spot(1);
    EXPECT_EQ(first_places, 0) << "no parts kept";
    g_loads.clear();
    // The screen is covered by closed panels at once.
    const ScreenFade* fade = scene_fade();
    EXPECT_EQ(fade->active, 1);
    EXPECT_EQ(fade->kind, FADE_PANELS_CLOSE);
    EXPECT_EQ(fade->step, 2);
    EXPECT_EQ(reinterpret_cast<LayerObjects*>(gmem_layer_objects())->count[PANEL_LIST], PANELS);

    // With the parts kept the fighters' own files are loaded; a loaded bank is not loaded again.
    entry.game_state[offsetof(GameState, parts_kept)] = 1;
    test_game_calls().clear();
    game_apply_entry(&entry);
    calls = test_game_calls();
    game_set_file_loader_hook(nullptr);
    EXPECT_EQ(count(calls, "gsnd_load_stage_bank"), 0);
    // Each side's four fighter files, the second side's into its own place.
    int second_side = 0;
    // Only a load to the exact start of the second side's place counts, so one match is expected
    // even though the side has several files.
    for (const auto& load : g_loads)
        second_side += load.second == gmem_fighter_load_spot(1);
    EXPECT_EQ(second_side, 1) << "fighter 17's first file into the second place";
}

// Fills the live state with 0xAA and captures it, so a cleared byte stands out. The entry is left
// uninitialized on purpose of the check: each compared byte, including the separate zero field,
// must be written by the capture itself.
TEST_F(Match, AnEntryLeavesOutTheFieldsThatPassWithAMatch) {
    start_game();
    memset(game_state(), 0xAA, sizeof(GameState));
    MatchEntryRecord entry;
    game_make_entry(&entry);
    // Pairs of offset and length: {5, 3} means bytes 5 to 7 are zero in the record. The other
    // bytes of the 512 must be carried over unchanged.
    const std::pair<int, int> zeroed[] = {{5, 3},     {0x08, 16}, {0x1C, 4},  {0x28, 4},  {0x10E, 2},
                                          {0x116, 1}, {0x119, 2}, {0x13E, 1}, {0x143, 2}, {0x146, 1}};
    std::vector<uint8_t> want(512, 0xAA);
    for (auto [offset, size] : zeroed)
        memset(want.data() + offset, 0, size);
    EXPECT_EQ(std::vector<uint8_t>(entry.game_state, entry.game_state + 512), want);
    EXPECT_EQ(entry.zero, 0);
}

} // namespace
