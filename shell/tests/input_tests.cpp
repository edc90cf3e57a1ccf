// The controls without SDL3.dll (the keyboard alone plays) and their pure parts: pad codes
// and deadzones, opposite directions, the slots' assignment, the rings, bindings and the
// menus' masks.
#include <gtest/gtest.h>

#include <string.h>

#include "base/cfg.h"
#include "shell/input.h"
#include "shell/keyboard.h"
#include "shell/tests/window_test_support.h"

namespace {

// Checks the input layer with no SDL library to load and raw input refused, so controller states
// are built by hand and keys come from the shared table that held refers to. Most tests set
// bindings or deadzones in port_settings, call one input function and compare the word, slot or
// code it returns. The fixture resets those settings before each test but not held, the rings or
// the keyboard's state. That state is decided once a process, so the tests that depend on it skip
// themselves when an earlier one has settled it the wrong way.
bool (&held)[256] = test_keys;

struct Controls : ::testing::Test {
    void SetUp() override {
        test_use_key_table(false);
        memset(port_settings.keys, 0, sizeof port_settings.keys);
        memset(port_settings.pads, 0, sizeof port_settings.pads);
        memset(port_settings.device, 0, sizeof port_settings.device);
        port_settings.chat_key = 13;
        // Deadzones are percentages of the travel: entries 0 and 1 are the triggers', 2 the left
        // stick's and 3 the right stick's.
        for (auto& dz : port_settings.deadzones) {
            dz[0] = dz[1] = 10;
            dz[2] = dz[3] = 49;
        }
        port_settings.button_prompts = 0;
    }
};

TEST_F(Controls, WithoutSdlTheKeyboardAlonePlaysBothPlayers) {
    if (input_keyboard_state() != 0) GTEST_SKIP() << "needs a process of its own";
    size_t mark = test_log_mark();
    port_settings.keys[0][CFG_UP] = 'W';
    port_settings.keys[0][CFG_LP] = 'J';
    port_settings.keys[1][CFG_HK] = VK_NUMPAD6;
    port_settings.keys[1][CFG_START] = 13; // the chat key: never an action's
    held[(int)'W'] = held[(int)'J'] = held[VK_NUMPAD6] = held[13] = true;
    // The first key query sets the decision going, and the loop gives it at most 5 seconds (500
    // waits of 10 ms). Reading frames before it is made could miss the held keys.
    input_key_held('W'); // the keyboard thread decides (raw input refused here)
    for (int i = 0; i < 500 && input_keyboard_state() == 0; i++)
        Sleep(10);
    // W gives the up bit 0x10 and J the lp bit 0x400. Player 2 below gets only hk's 0x1, although
    // key 13 is bound to start and held too.
    EXPECT_EQ(input_read_frame(0, 0), 0x10u | 0x400u);
    EXPECT_EQ(input_read_frame(1, 0), 0x1u);
    EXPECT_EQ(input_load_sdl(), INPUT_SDL_NOT_AVAILABLE);
    ControllerState state;
    EXPECT_EQ(input_controller_state(0, &state), 0);
    // Behind another window the keyboard is ignored.
    input_set_keyboard_ignored(1);
    EXPECT_EQ(input_read_player(0), 0u);
    input_set_keyboard_ignored(0);
    // The chat holds the keyboard back while typing, then until the player's keys are up.
    input_set_keyboard_hold_back(1);
    EXPECT_EQ(input_read_player(0), 0u);
    // State 2 ends by itself: the read that finds the player's keys up still returns 0 but sets
    // the state back to 0, so only the next press counts. Numpad 6 stays down throughout and does
    // not prolong it, being player 2's key.
    input_set_keyboard_hold_back(2);
    EXPECT_EQ(input_read_player(0), 0u);
    held[(int)'W'] = held[(int)'J'] = false;
    EXPECT_EQ(input_read_player(0), 0u);
    EXPECT_EQ(input_keyboard_hold_back(), 0);
    held[(int)'W'] = true;
    EXPECT_EQ(input_read_player(0), 0x10u);
    std::string log = test_log_since(mark);
    // Exactly one line is expected, however many reads came before: the notice must not be
    // repeated every frame.
    EXPECT_EQ(
        test_count(log, "controllers: SDL3.dll is not in data\\ASSETS: no controllers (the keyboard works)"),
        1)
        << log;
    EXPECT_EQ(test_count(log,
                         "keyboard: raw input not had (error 5): keys read by name, Num Lock changes the "
                         "numpad's"),
              1)
        << log;
}

TEST_F(Controls, PadCodesWithTheirDeadzones) {
    // The fields are the buttons, left and right trigger, then left stick x and y and right stick
    // x and y, with y positive upwards.
    ControllerState s = {PAD_A | PAD_UP, 40, 26, 20000, -20000, 0, 0};
    struct Case {
        int32_t code;
        int32_t deadzone; // of the trigger or the left stick the code reads
        int want;
    } cases[] = {
        {PAD_A, 0, 1},        {PAD_B, 0, 0},         {PAD_UP, 0, 1},
        {PAD_LT, 10, 1},      {PAD_LT, 15, 1},       {PAD_LT, 16, 0}, // 16 * 255 / 100 = 40, not below 40
        {PAD_RT, 11, 0},      {PAD_LS_RIGHT, 62, 0}, {PAD_LS_RIGHT, 61, 1},
        {PAD_LS_DOWN, 49, 1}, {PAD_LS_LEFT, 0, 0},   {PAD_LS_UP, 0, 0},
    };
    // The value must be beyond the deadzone, not equal to it. For the stick at 20000 of 32767, 61
    // percent is about 19987 and passes, while 62 percent is about 20315 and does not. The
    // directions the stick is not pushed in stay 0 even with a deadzone of 0.
    for (const Case& c : cases) {
        port_settings.deadzones[0][0] = port_settings.deadzones[0][1] = c.deadzone;
        port_settings.deadzones[0][2] = c.deadzone;
        EXPECT_EQ(input_pad_held(&s, c.code, 0), c.want)
            << std::hex << c.code << " " << std::dec << c.deadzone;
    }
    // A deadzone of 100 is never passed, even at the end of the travel.
    ControllerState full = {0, 255, 255, 32767, 32767, 32767, 32767};
    for (int i = 0; i < 4; i++)
        port_settings.deadzones[1][i] = 100;
    for (int32_t code : {PAD_LT, PAD_RT, PAD_LS_UP, PAD_LS_RIGHT})
        EXPECT_FALSE(input_pad_held(&full, code, 1));
    EXPECT_EQ(input_controller_part(1, &full), 0u);
    // Only the right stick's deadzone is lowered, so its two directions appear while the triggers
    // and the left stick, still at 100, stay silent.
    port_settings.deadzones[1][3] = 99;
    EXPECT_EQ(input_controller_part(1, &full), (uint32_t)(INPUT_RS_UP | INPUT_RS_RIGHT));
}

TEST_F(Controls, OppositeDirectionsCancel) {
    // Each axis is judged alone and neither direction wins: 0x80 with 0x10 and 0x20 loses the
    // vertical pair and keeps 0x80. Bits outside the four directions pass through.
    struct Case {
        uint32_t in, out;
    } cases[] = {{0x40 | 0x80, 0},           {0x10 | 0x20, 0},           {0xF0 | 0x400, 0x400},
                 {0x40 | 0x10, 0x40 | 0x10}, {0x80 | 0x10 | 0x20, 0x80}, {0x800000, 0x800000}};
    for (const Case& c : cases)
        EXPECT_EQ(input_cancel_opposites(c.in), c.out) << std::hex << c.in;
}

TEST_F(Controls, SlotsGoToPlayersInThreePasses) {
    const char* kind_a1 = "0300aa|\\\\?\\hid#1";
    const char* kind_a2 = "0300aa|\\\\?\\hid#2";
    const char* kind_b = "0300bb|\\\\?\\hid#3";
    // A want is a slot index, or -1 for no controller. The first two passes match the wanted
    // device even when the player has no pad binding; only the last, which takes any free slot,
    // asks for one.
    struct Case {
        const char* devices[4];
        const char* wanted[2];
        int pads[2];
        int want[2];
    } cases[] = {
        {{kind_a1, kind_a2, nullptr, nullptr}, {kind_a2, ""}, {0, 0}, {1, -1}},              // exact
        {{kind_b, kind_a1, nullptr, nullptr}, {"0300aa|\\\\?\\hid#9", ""}, {0, 0}, {1, -1}}, // the same kind
        {{kind_b, nullptr, nullptr, nullptr}, {"", ""}, {1, 1}, {0, -1}}, // first free, player 1 first
        {{kind_b, kind_a1, nullptr, nullptr}, {"", ""}, {0, 1}, {-1, 0}}, // no pad binding: none
        {{kind_a1, kind_a2, nullptr, nullptr}, {kind_a1, kind_a1}, {1, 1}, {0, 1}}, // one slot each
        {{kind_a1, nullptr, nullptr, nullptr}, {"0300a", ""}, {0, 0}, {-1, -1}}, // a kind is all before '|'
        {{nullptr, "", kind_b, nullptr}, {"", ""}, {1, 0}, {2, -1}},             // empty slots are skipped
        {{kind_a1, kind_b, nullptr, nullptr},
         {"", kind_b},
         {1, 1},
         {0, 1}}, // pass 1 for player 2 before pass 3
    };
    for (const Case& c : cases) {
        int out[2];
        input_assign_slots(c.devices, c.wanted, c.pads, out);
        EXPECT_EQ(out[0], c.want[0]) << c.wanted[0] << " / " << c.wanted[1];
        EXPECT_EQ(out[1], c.want[1]) << c.wanted[0] << " / " << c.wanted[1];
    }
}

TEST_F(Controls, RingsKeepChangesOnlyAndDropTheOldest) {
    InputRing& r = input_rings[1];
    // The rings are global, so this one is emptied first. The repeated word 7 then adds no entry
    // but still moves last_poll on to 200.
    r = InputRing{};
    input_ring_push(1, 7, 100);
    input_ring_push(1, 7, 200);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.last_poll, 200);
    for (int i = 0; i < 600; i++)
        input_ring_push(1, (uint32_t)i, 1000 + i);
    EXPECT_EQ(r.count, INPUT_RING);
    // head is the next place to write, so the oldest entry lies count places behind it; adding
    // INPUT_RING first keeps the index from going below zero. After words 0 to 599 the ring holds
    // the last INPUT_RING of them.
    const InputRingEntry& oldest = r.entries[(r.head + INPUT_RING - r.count) % INPUT_RING];
    const InputRingEntry& newest = r.entries[(r.head + INPUT_RING - 1) % INPUT_RING];
    EXPECT_EQ(oldest.word, 600u - INPUT_RING);
    EXPECT_EQ(newest.word, 599u);
    EXPECT_EQ(r.last_poll, 1599);
}

TEST_F(Controls, BindingsAreNeverDoubled) {
    port_settings.keys[0][CFG_UP] = 'W';
    // Both players share one keyboard, so a key is unique across them. A pad code is unique only
    // within one player, as each has a pad of their own.
    input_bind_key(1, CFG_LP, 'W'); // player 2's lp takes player 1's up key
    EXPECT_EQ(port_settings.keys[0][CFG_UP], 0);
    EXPECT_EQ(port_settings.keys[1][CFG_LP], 'W');

    port_settings.pads[0][CFG_LP] = PAD_X;
    port_settings.pads[1][CFG_LP] = PAD_X;
    input_bind_pad(0, CFG_HP, PAD_X); // the same player's lp loses it, player 2 keeps it
    EXPECT_EQ(port_settings.pads[0][CFG_LP], 0);
    EXPECT_EQ(port_settings.pads[0][CFG_HP], PAD_X);
    EXPECT_EQ(port_settings.pads[1][CFG_LP], PAD_X);
    // Code 0 clears the binding.
    input_bind_pad(0, CFG_HP, 0);
    EXPECT_EQ(port_settings.pads[0][CFG_HP], 0);

    // The chat key is taken from the action that had it.
    port_settings.keys[0][CFG_START] = 'T';
    input_set_chat_key('T');
    EXPECT_EQ(input_chat_key(), 'T');
    EXPECT_EQ(port_settings.keys[0][CFG_START], 0);
    port_settings.keys[1][CFG_PAUSE] = 13;
    input_reset_chat_key();
    EXPECT_EQ(input_chat_key(), 13);
    EXPECT_EQ(port_settings.keys[1][CFG_PAUSE], 0);
}

TEST_F(Controls, MenuMasksFromAPadAndTheKeyboard) {
    // The menus use fixed limits, not the player's deadzones: a stick must pass 20000 and a
    // trigger 128, though the fixture's 49 and 10 percent are lower.
    struct Case {
        ControllerState s;
        uint32_t bits;
    } cases[] = {
        {{PAD_UP, 0, 0, 0, 0, 0, 0}, 0x1},
        {{0, 0, 0, 0, 20001, 0, 0}, 0x1},
        {{0, 0, 0, 0, 20000, 0, 0}, 0x0},
        {{0, 0, 0, -20001, -20001, 0, 0}, 0x2 | 0x4},
        {{PAD_A | PAD_B | PAD_BACK, 0, 0, 0, 0, 0, 0}, 0x10 | 0x20 | 0x40},
        {{PAD_Y | PAD_START | PAD_X | PAD_RB, 0, 0, 0, 0, 0, 0}, 0x180 | 0x200 | 0x400 | 0x800},
        {{PAD_LB | PAD_LS | PAD_RS, 129, 129, 0, 0, 0, 0}, 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x10000},
        {{0, 128, 128, 0, 0, 0, 0}, 0x0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input_menu_bits_of_pad(&c.s), c.bits) << std::hex << c.bits;

    // With state 1 the keys come from raw input and the entries set in held would not be seen. The
    // pad rows above need no keyboard and have already run.
    if (input_keyboard_state() == 1)
        GTEST_SKIP() << "the keys are read by name here: needs a process of its own";
    held[VK_RETURN] = held[VK_ESCAPE] = held[VK_LEFT] = held[VK_RIGHT] = held[VK_UP] = true;
    EXPECT_EQ(input_menu_keys_held(), 0x1u | 0x4u | 0x8u | 0x10u | 0x40u);
    // The game's screens: Enter confirms (and starts when asked), Esc pauses, left and right cancel.
    EXPECT_EQ(input_read_menu(0, 1, 0), (uint32_t)(INPUT_UP | 0x4 | INPUT_PAUSE));
    EXPECT_EQ(input_read_menu(0, 1, 1), (uint32_t)(INPUT_UP | 0x4 | INPUT_START | INPUT_PAUSE));
    EXPECT_EQ(input_read_menu(0, 0, 1), 0u); // keyboard off
    EXPECT_EQ(input_read_menu(1, 1, 1), 0u); // the keyboard is player 1's
}

TEST_F(Controls, PromptsAndTheirKeys) {
    for (int chosen = 1; chosen <= 3; chosen++) {
        port_settings.button_prompts = chosen;
        EXPECT_EQ(input_prompt_style(), chosen - 1);
    }
    port_settings.button_prompts = 0;
    EXPECT_EQ(input_prompt_style(), 0); // auto with no controller
    EXPECT_EQ(input_prompt_key(0), 38);
    EXPECT_EQ(input_prompt_key(13), 65);
    // An index past the last prompt gives 0, as does a prompt without a pad button below.
    EXPECT_EQ(input_prompt_key(14), 0);
    EXPECT_EQ(input_prompt_pad_button(4), PAD_START);
    EXPECT_EQ(input_prompt_pad_button(6), PAD_Y);
    EXPECT_EQ(input_prompt_pad_button(5), 0);
    EXPECT_STREQ(input_pad_button_name(0), "-");
}

} // namespace
