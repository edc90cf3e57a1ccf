// The dummy's pad word, its tape, the readouts and the input history.
#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "draw/layers.h"
#include "game/testkit/kit.h"
#include "game/training/tests/training_scene.h"
#include "game/training/training_game.h"
#include "game/training/training.h"
#include "game/training/training_internal.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"

namespace {

// Runs the training pad step and the readout drawing on real game memory and checks what they
// leave there. The fixture builds a fight with the human on side 0 and the dummy on side 1, and
// its hooks collect text and sprite draws in two static lists. A test sets bytes of the live
// record, steps frames with a player's word, then reads pad words, tape words or collected draws.
// The lists outlive a test, so they are emptied before each one.
FighterView* fighter(int side) {
    return view(training_fighter(side));
}
uint16_t* pad(int side) {
    return reinterpret_cast<uint16_t*>(fighter(side)->pad);
}
uint8_t* live() {
    return gmem_training();
}
// Tape words are 16 bits wide from the start of the display memory, so word 600 lies at byte 1200.
// Copying the bytes asks nothing of their alignment.
uint16_t tape(int at) {
    uint16_t w;
    memcpy(&w, gmem_training_display() + 2 * at, 2);
    return w;
}

struct Text {
    int x, y;
    std::string text;
};
std::vector<Text>& texts() {
    static std::vector<Text> t;
    return t;
}
// Formats at once, because the variable arguments are valid only during the call. A line longer
// than 127 characters would be cut.
void queue_text(int32_t x, int32_t y, int32_t, const char* format, ...) {
    char line[128];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    texts().push_back({x, y, line});
}
std::vector<DrawSpriteRect>& cells() {
    static std::vector<DrawSpriteRect> c;
    return c;
}

class TrainingDummy : public ::testing::Test {
  protected:
    void SetUp() override {
        kit_reset();
        texts().clear();
        cells().clear();
        training_game_hooks.text_queue = queue_text;
        training_game_hooks.draw_sprite_rect = [](int32_t picture, const DrawSpriteRect* rect) {
            EXPECT_EQ(picture, 2160);
            cells().push_back(*rect);
            return 0;
        };
        training_scene(TRAINING_SCENE_FIGHT, 1); // the human on side 0, the dummy on side 1
        for (int side = 0; side < 2; side++) {
            fighter(side)->side = uint8_t(side);
            fighter(side)->pad = reinterpret_cast<Pad*>(gmem_pad(2 + side));
        }
        fighter(1)->opponent = training_fighter(0);
        fighter(0)->opponent = training_fighter(1);
        // Both displays start off, so only the tests that clear one of these bytes see its draws.
        live()[TRAINING_READOUT_OFF] = 1;
        live()[TRAINING_INPUT_OFF] = 1;
    }
    void TearDown() override { kit_reset(); }
    // One game frame's pad step with the player's word.
    static void frame(uint16_t player_word) {
        // The word goes in before the step, since the step reads it and may also take it away, as
        // it does while a recording waits.
        pad(0)[0] = player_word;
        training_pad_step();
    }
};

// With the exchange only 0x4 and 0x8 change places. Pad 0x0206 shows it: 0x200 becomes 0x20, 0x4
// becomes 0x8 and 0x2 stays, which gives tape 0x002A.
TEST_F(TrainingDummy, TapeWordsMapBothWaysWithTheFacingRule) {
    struct Case {
        uint16_t pad;
        int swap;
        uint16_t tape;
    } cases[] = {
        {0x0001, 0, 0x0001}, {0x0100, 0, 0x0010}, {0x0400, 0, 0x0040}, {0x0010, 0, 0x0080},
        {0x0040, 0, 0x0200}, {0x8000, 0, 0x1000}, {0x4000, 0, 0x4000}, {0x0004, 0, 0x0004},
        {0x0004, 1, 0x0008}, {0x0008, 1, 0x0004}, {0x000C, 1, 0x000C}, {0x0206, 1, 0x002A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pad);
        EXPECT_EQ(training_tape_word(c.pad, c.swap), c.tape);
        EXPECT_EQ(training_pad_word(c.tape, c.swap), c.pad);
    }
    EXPECT_EQ(training_tape_word(0x3800, 0), 0) << "bits without a tape bit are dropped";
    // Pad bit 0x8000 is stored as tape 0x1000, which leaves tape 0x8000 free to mark the end.
    EXPECT_EQ(training_pad_word(0x8000, 0), 0) << "the end mark is never a pad bit";
}

TEST_F(TrainingDummy, TheStandingActionsGiveTheirWordsAndTheComputerTakesOver) {
    const uint16_t words[3] = {0, 2, 1};
    for (int action = 0; action < 3; action++) {
        live()[TRAINING_DUMMY_ACTION] = uint8_t(action);
        // A leftover word is put in first, so the 0 expected for action 0 proves that the step
        // overwrites the pad.
        pad(1)[0] = 0x0888;
        frame(0);
        EXPECT_EQ(pad(1)[0], words[action]) << action;
    }
    live()[TRAINING_DUMMY_ACTION] = TRAINING_ACTION_CPU;
    frame(0);
    EXPECT_EQ(fighter(1)->computer, 1);
    EXPECT_EQ(fighter(0)->computer, 0);
    gmem_match_hold()[0] = 1;
    // Cleared by hand, because a step that still ran would set it to 1 again.
    fighter(1)->computer = 0;
    frame(0);
    EXPECT_EQ(fighter(1)->computer, 0) << "the match hold stops the step";
}

TEST_F(TrainingDummy, ARecordingWaitsForTheFightThenPlaysInALoop) {
    live()[TRAINING_DUMMY_ACTION] = TRAINING_ACTION_RECORD;
    game_state()->not_fighting = 1;
    frame(0x100);
    EXPECT_EQ(live()[TRAINING_TAPE_STATE], 0) << "waits while not fighting";
    EXPECT_EQ(pad(0)[0], 0) << "the player's word taken away meanwhile";
    game_state()->not_fighting = 0;
    // This frame only moves the state from 0 to 1. Its word is not recorded: tape word 0 comes
    // from the first pass of the loop below.
    frame(0);
    ASSERT_EQ(live()[TRAINING_TAPE_STATE], 1);
    // 600 frames: the player plays the dummy, facing left on side 1 (no exchange).
    fighter(1)->faces_right = 0;
    // Even frames give 0x100 and odd ones 0x4, so neighbouring words differ and the last one, word
    // 599, is 0x4.
    for (int i = 0; i < 600; i++)
        frame(uint16_t(i % 2 ? 0x4 : 0x100));
    EXPECT_EQ(live()[TRAINING_TAPE_STATE], 2);
    EXPECT_EQ(tape(0), 0x0010);
    EXPECT_EQ(tape(1), 0x0004);
    EXPECT_EQ(tape(600), 0x8000) << "the end mark after the last word";
    for (int i = 0; i < 61; i++)
        frame(0);
    EXPECT_EQ(live()[TRAINING_TAPE_STATE], 3);
    EXPECT_EQ(live()[TRAINING_TAPE_PRESENT], 1);

    live()[TRAINING_DUMMY_ACTION] = TRAINING_ACTION_PLAYBACK;
    // Recording and playback share this state byte, so it goes back to 0 before playback can
    // start.
    live()[TRAINING_TAPE_STATE] = 0;
    frame(0); // playback starts
    std::vector<uint16_t> played;
    // 700 frames cover the 600 words, the 32 idle frames and the first 68 words of the second
    // round.
    for (int i = 0; i < 700; i++) {
        frame(0);
        played.push_back(pad(1)[0]);
    }
    EXPECT_EQ(played[0], 0x100);
    EXPECT_EQ(played[599], 0x4);
    int idle = 0;
    while (600 + idle < int(played.size()) && played[600 + idle] == 0)
        idle++;
    // The end mark's frame, then the pause counts its 30 frames down past 0.
    EXPECT_EQ(idle, 32);
    EXPECT_EQ(played[600 + idle], 0x100) << "from the tape's start again";
}

TEST_F(TrainingDummy, SpoiltTapePositionsStayOnTheTape) {
    live()[TRAINING_DUMMY_ACTION] = TRAINING_ACTION_RECORD;
    live()[TRAINING_TAPE_STATE] = 1;
    const uint8_t after[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // These eight bytes start at word 640. Ending a recording from a spoilt position must leave
    // them as they are.
    memcpy(gmem_training_display() + 1280, after, 8);
    training_record_set_s16(TRAINING_TAPE_POSITION, 700);
    training_record_set_s16(TRAINING_TAPE_TIMER, 50);
    frame(0x100);
    EXPECT_EQ(live()[TRAINING_TAPE_STATE], 2) << "the recording ends";
    EXPECT_EQ(memcmp(gmem_training_display() + 1280, after, 8), 0);

    live()[TRAINING_DUMMY_ACTION] = TRAINING_ACTION_PLAYBACK;
    live()[TRAINING_TAPE_PRESENT] = 1;
    live()[TRAINING_TAPE_STATE] = 1;
    // Position -5 would read ten bytes before the display memory, so playback has to fall back to
    // its start state.
    training_record_set_s16(TRAINING_TAPE_POSITION, -5);
    frame(0);
    EXPECT_EQ(live()[TRAINING_TAPE_STATE], 0) << "playback from the start";
}

TEST_F(TrainingDummy, TheReadoutsPrintTheSidesFigures) {
    live()[TRAINING_READOUT_OFF] = 0;
    BattleView* b = view(reinterpret_cast<Battle*>(gmem_battle()));
    b->last_damage[1] = 12;
    b->combo_damage[1] = 30;
    fighter(1)->combo_hits = 3;
    fighter(1)->stun_points = 7;
    fighter(1)->stun_limit = 40;
    frame(0);
    // One frame is enough for the maxima: the combo's 30 damage and 3 hits are at once the largest
    // seen.
    ASSERT_EQ(texts().size(), 5u);
    // chosen_by 1: side 1's figures at x 366.
    const char* expected[5] = {"DAMAGE          12", "COMBO DAMAGE    30", "MAX DAMAGE      30",
                               "MAX COMBO        3", "STUN         7/ 40"};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(texts()[i].x, 366);
        EXPECT_EQ(texts()[i].y, 96 + 16 * i);
        EXPECT_EQ(texts()[i].text, expected[i]);
    }
    texts().clear();
    b->last_damage[1] = 0; // kept from before
    b->combo_damage[1] = 10;
    game_state()->chosen_by = 2;
    frame(0);
    ASSERT_EQ(texts().size(), 5u);
    EXPECT_EQ(texts()[0].x, 22);
}

TEST_F(TrainingDummy, TheHistoryKeepsTenEntriesAndCountsTo999) {
    live()[TRAINING_INPUT_OFF] = 0;
    uint16_t* p = pad(0);
    // Eleven different presses: ten kept, newest first.
    for (int i = 0; i < 11; i++) {
        // The button bit cycles through 0x10, 0x20 and 0x40, and the last press adds 0x100, so
        // press 10 is 0x120.
        p[2] = uint16_t(0x10 << (i % 3)) | uint16_t(i == 10 ? 0x100 : 0); // pressed
        p[0] = uint16_t(i % 4 == 0 ? 8 : 0);
        p[1] = 0;
        training_draw_readouts();
        p[2] = 0;
    }
    const uint8_t* h = gmem_training_display() + TRAINING_HISTORY_OFFSET;
    int kept = 0;
    for (int e = 0; e < 10; e++)
        kept += h[4 * e + 2] || h[4 * e + 3];
    EXPECT_EQ(kept, 10);
    // A direction held: its entry counts up to 999.
    p[0] = 2;
    training_draw_readouts();
    // From the second frame on, word 1 equals the held word 0, so the entry counts up and no new
    // one is made.
    p[1] = 2;
    for (int i = 0; i < 1200; i++)
        training_draw_readouts();
    uint16_t count, word;
    memcpy(&count, h, 2);
    memcpy(&word, h + 2, 2);
    EXPECT_EQ(word, 2);
    EXPECT_EQ(count, 999);

    // Drawn: side 0's entries from x 16, one row of 32 per entry; the newest (down) is cell 10.
    memset(gmem_training_display() + TRAINING_HISTORY_OFFSET, 0, 40);
    const uint16_t entries[2][2] = {{1, 0x0105}, {1, 0x8000}}; // up-left + LP, then Start
    memcpy(gmem_training_display() + TRAINING_HISTORY_OFFSET, entries, sizeof entries);
    training_draw_input_history();
    // The first entry draws a direction cell and a button cell, the second has no direction and
    // draws one.
    ASSERT_EQ(cells().size(), 3u);
    EXPECT_EQ(cells()[0].x, 16.0f);
    EXPECT_EQ(cells()[0].y, 96.0f);
    // The sheet has four cells to a row: 13 is 3 x 4 + 1, so u0 is 1/4 and v0 is 3/4.
    EXPECT_EQ(cells()[0].u0, 0.25f) << "cell 13: column 1";
    EXPECT_EQ(cells()[0].v0, 0.75f) << "cell 13: row 3";
    EXPECT_EQ(cells()[1].x, 48.0f);
    EXPECT_EQ(cells()[1].u0, 0.0f) << "cell 0: the light punch";
    EXPECT_EQ(cells()[2].y, 128.0f);
    EXPECT_EQ(cells()[2].u0, 0.75f) << "cell 3: Start";
    EXPECT_EQ(cells()[2].depth, 10.0f);
}

} // namespace
