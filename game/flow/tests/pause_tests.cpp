// The pause: the record's reset by who plays, and the per-frame check (Start of a side that may
// pause, the refusals, the missing pad and its return, the dummy's pause in training, the
// resume).
#include "flow_fixture.h"
#include "game/flow/flow_views.h"
#include "game/flow/pause.h"

namespace {

// Drives pause_check one frame at a time and reads the outcome from the pause and game records. A
// test starts from a running fight with both sides in and both pads connected, then changes a
// condition and checks again. In state, 0 is running, 1 and 2 are a pause by side 0 or 1, and 4
// and 6 are the missing-pad notice. requests holds a value per side: 2 for the menu, 1 for the
// notice, 0 for neither. Pausing and resuming put delay back to 10, so tests zero it when the next
// check must act at once.
class FlowPause : public FlowTest {
  protected:
    // The mode, the players and the ports are set before pause_reset because the reset derives
    // sides from the game record. Some tests call this again midway to get back to an unpaused
    // fight with no delay.
    void SetUp() override {
        FlowTest::SetUp();
        game()->mode_flags = MODE_FLAGS_GAME;
        game()->play_mode = PLAY_ARCADE;
        game()->players_in = 3;
        plug(0, 1);
        plug(1, 1);
        pause_reset();
        p()->delay = 0; // input read at once
    }
    static PauseMenu* p() { return pause_menu(); }
    static Pad* pad(int i) { return reinterpret_cast<Pad*>(gmem_pad(i)); }
    static void plug(int side, uint8_t connected) {
        reinterpret_cast<PadPort*>(gmem_pad_ports() + sizeof(PadPort) * side)->connected = connected;
    }
    // One check with these presses and held buttons on pads 0 and 1.
    static void check(uint16_t pressed_0, uint16_t pressed_1, uint16_t held_0 = 0, uint16_t held_1 = 0) {
        pad(0)->pressed = pressed_0;
        pad(1)->pressed = pressed_1;
        pad(0)->held = held_0;
        pad(1)->held = held_1;
        pause_check();
        // Cleared so that a press lasts for one check; a test that wants Start again must pass it
        // again.
        pad(0)->pressed = pad(1)->pressed = pad(0)->held = pad(1)->held = 0;
    }
};

TEST_F(FlowPause, ResetTakesTheSidesFromWhoPlaysAndReleasesAHeldMusicPause) {
    struct Case {
        uint8_t flags, play_mode, players_in, chosen_by, sides;
    };
    // In sides, bit 0 is side 0 and bit 1 is side 1. Arcade and versus take players_in, so 2
    // leaves side 1 alone; training ignores its 3 and takes chosen_by, 1. Outside the game the
    // result is 0 whatever the other fields hold.
    const Case cases[] = {
        {MODE_FLAGS_GAME, PLAY_ARCADE, 2, 1, 2},
        {MODE_FLAGS_GAME, PLAY_VERSUS, 3, 1, 3},
        {MODE_FLAGS_GAME, PLAY_TRAINING, 3, 1, 1},
        {MODE_FLAGS_MENU, PLAY_ARCADE, 3, 3, 0},
    };
    for (const Case& c : cases) {
        // Dirty values first, so that the zeros expected below can only come from the reset.
        p()->state = 5;
        p()->requests[0] = 2;
        p()->window_hidden = 1;
        p()->item = 4;
        game()->music_paused = 1;
        game()->mode_flags = c.flags;
        game()->play_mode = c.play_mode;
        game()->players_in = c.players_in;
        game()->chosen_by = c.chosen_by;
        pause_reset();
        EXPECT_EQ(p()->sides, c.sides) << int(c.play_mode);
        if (c.flags == MODE_FLAGS_GAME) {
            EXPECT_EQ(p()->pads_present[0], c.sides & 1);
            EXPECT_EQ(p()->pads_present[1], c.sides >> 1);
        }
        EXPECT_EQ(p()->state, 0);
        EXPECT_EQ(p()->requests[0], 0);
        EXPECT_EQ(p()->window_hidden, 0);
        EXPECT_EQ(p()->item, 0);
        EXPECT_EQ(p()->idle_timer, 18000);
        EXPECT_EQ(p()->delay, 10);
        EXPECT_EQ(game()->music_paused, 0);
    }
}

TEST_F(FlowPause, StartOfASideThatMayPausePausesUnlessRefused) {
    struct Case {
        const char* what;
        uint8_t sides;
        uint16_t pressed_0, pressed_1, held_0, held_1;
        uint8_t state;
    };
    // A pause needs Start among the new presses. The chord refuses only when all of 0x8330 is
    // held: 0x8030 lacks the 0x0300 bits, so that case still pauses. Bit 0x10 pressed in the same
    // frame as Start refuses it too.
    const Case cases[] = {
        {"side 0's Start", 3, 0x8000, 0, 0, 0, 1},
        {"side 1's Start", 3, 0, 0x8000, 0, 0, 2},
        {"both in one frame: side 0", 3, 0x8000, 0x8000, 0, 0, 1},
        {"a side that may not pause", 1, 0, 0x8000, 0, 0, 0},
        {"Start with the soft-reset chord held", 3, 0x8000, 0, 0x8330, 0, 0},
        {"the chord's part is no chord", 3, 0x8000, 0, 0x8030, 0, 1},
        {"Start held, not new", 3, 0, 0, 0x8000, 0, 0},
        {"Start with a confirm press", 3, 0x8010, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        p()->sides = c.sides;
        check(c.pressed_0, c.pressed_1, c.held_0, c.held_1);
        EXPECT_EQ(p()->state, c.state);
        if (c.state) {
            EXPECT_EQ(game()->music_paused, 1);
            EXPECT_EQ(p()->delay, 10) << "the menu reads no input for ten frames";
            EXPECT_EQ(p()->requests[c.state - 1], 2);
            // The other side's entry: state 1 gives index 1, state 2 gives index 0.
            EXPECT_EQ(p()->requests[2 - c.state], 0);
        }
    }
}

TEST_F(FlowPause, AFighterPadHoldingButtonBit4RefusesThePause) {
    // Pad 2 is used because check() overwrites and clears the held buttons of pads 0 and 1, while
    // this one keeps its bit from check to check.
    Pad* held = pad(2); // a pad of the game's memory that holds button bit 4
    fighter(0)->pad = held;
    fighter(1)->pad = nullptr;
    pad(2)->held = 0x10;
    check(0x8000, 0);
    EXPECT_EQ(p()->state, 0);
    // In training the other side's fighter pad counts when its action is 5.
    SetUp();
    game()->play_mode = PLAY_TRAINING;
    game()->chosen_by = 1;
    pad(2)->held = 0x10;
    fighter(0)->pad = nullptr;
    fighter(1)->pad = held;
    reinterpret_cast<uint8_t*>(&game()->training_action)[1] = 5;
    check(0x8000, 0);
    EXPECT_EQ(p()->state, 0);
    // The bit is still held on side 1's pad; only the action has changed, so this shows that the
    // pad counts because of action 5.
    reinterpret_cast<uint8_t*>(&game()->training_action)[1] = 0;
    check(0x8000, 0);
    EXPECT_EQ(p()->state, 1);
    fighter(0)->pad = fighter(1)->pad = nullptr;
}

TEST_F(FlowPause, TheDelayCountsDownBeforeInputIsRead) {
    // A delay of n uses up n checks: 2 becomes 1, then 0, and the third check is the first to see
    // Start.
    p()->delay = 2;
    check(0x8000, 0);
    check(0x8000, 0);
    EXPECT_EQ(p()->state, 0);
    check(0x8000, 0);
    EXPECT_EQ(p()->state, 1);
}

TEST_F(FlowPause, AMissingPadOpensTheNoticeAndItsReturnTheMenuOfThePausingSide) {
    // Paused by side 1, then side 0's pad is pulled.
    check(0, 0x8000);
    ASSERT_EQ(p()->state, 2);
    // The pause just made set delay to 10; zeroing it keeps that wait out of the next check.
    p()->delay = 0;
    plug(0, 0);
    check(0, 0);
    EXPECT_EQ(p()->state, 6);
    EXPECT_EQ(p()->requests[0], 1);
    EXPECT_EQ(p()->pads_present[0], 0);
    p()->delay = 0;
    check(0, 0);
    EXPECT_EQ(p()->state, 6) << "the notice stays while the pad is missing";
    plug(0, 1);
    p()->delay = 0;
    check(0, 0);
    // State 6 was entered from 2 and returns to 2, so the pausing side survives the notice. The
    // pull from a running fight below goes from 0 to 4 and back to 0.
    EXPECT_EQ(p()->state, 2) << "back to side 1's menu";
    EXPECT_EQ(p()->requests[0], 0);
    EXPECT_EQ(p()->requests[1], 2);
    EXPECT_EQ(game()->music_paused, 1) << "still paused";
    // A pad pulled while running pauses by itself; back, the fight resumes with its music.
    SetUp();
    // Unplugged after SetUp, so the reset saw both pads connected and the check finds one newly
    // gone.
    plug(1, 0);
    check(0, 0);
    EXPECT_EQ(p()->state, 4);
    EXPECT_EQ(game()->music_paused, 1);
    plug(1, 1);
    p()->delay = 0;
    check(0, 0);
    EXPECT_EQ(p()->state, 0);
    EXPECT_EQ(game()->music_paused, 0);
    // A card being written keeps the missing pad from pausing.
    SetUp();
    game()->card_busy = 1;
    plug(1, 0);
    check(0, 0);
    EXPECT_EQ(p()->state, 0);
    game()->card_busy = 0;
}

TEST_F(FlowPause, InTrainingTheDummysSideMayPauseWhenItsActionIs4) {
    game()->play_mode = PLAY_TRAINING;
    game()->chosen_by = 1;
    // With chosen_by 1 the reset leaves sides at 1, which is why side 1's first Start is refused.
    pause_reset();
    p()->delay = 0;
    check(0, 0x8000);
    EXPECT_EQ(p()->state, 0) << "the dummy is the computer's";
    reinterpret_cast<uint8_t*>(&game()->training_action)[1] = 4;
    // There is no second reset: the check itself widens sides from 1 to 3. The refused Start did
    // not restart the delay, so this one is read at once.
    check(0, 0x8000);
    EXPECT_EQ(p()->state, 2);
    EXPECT_EQ(p()->sides, 3);
}

TEST_F(FlowPause, ClearingThePausingSidesRequestResumesAndAStartMarkerBlocksRequests) {
    check(0x8000, 0);
    ASSERT_EQ(p()->state, 1);
    p()->delay = 0;
    check(0x8000, 0);
    EXPECT_EQ(p()->state, 1) << "Start again is the menu's";
    // The menu never writes state to resume; it clears its side's request, and the next check ends
    // the pause and releases the music.
    p()->requests[0] = 0; // CONTINUE's end
    check(0, 0);
    EXPECT_EQ(p()->state, 0);
    EXPECT_EQ(p()->delay, 10);
    EXPECT_EQ(game()->music_paused, 0);
    SetUp();
    // EXIT and CHARACTER SELECT set this marker when their fades start, so Start cannot open a new
    // pause while it stands.
    game()->start_marker = 1;
    check(0x8000, 0);
    EXPECT_EQ(p()->state, 0);
}

} // namespace
