// The chat with the set's answers scripted: the history's limit and fading, the box's keys and
// characters, sending and receiving, the key state the controls read, and the wrapping.
#include "hud/tests/online/hud_online_fixture.h"

#include "menus/report_card.h"

#include <windows.h>

namespace {

class HudChat : public HudOnlineTest {
  protected:
    void SetUp() override {
        HudOnlineTest::SetUp();
        memcpy(keys, port_settings.keys, sizeof keys);
        memset(port_settings.keys, 0, sizeof port_settings.keys); // no bound key is held
        set_running();
        hud_chat_receive(); // the set's beginning seen
    }
    void TearDown() override {
        memcpy(port_settings.keys, keys, sizeof keys);
        HudOnlineTest::TearDown();
    }
    static void type(const char* text) {
        for (const char* c = text; *c; c++)
            EXPECT_EQ(hud_chat_char(uint8_t(*c)), 1);
    }
    int32_t keys[CFG_PLAYERS][CFG_ACTIONS];
};

TEST_F(HudChat, TheFiftyFirstLineDropsTheOldest) {
    for (int i = 1; i <= 51; i++)
        hud_chat_add_line("Pelk", ("line " + std::to_string(i)).c_str());
    EXPECT_EQ(hud_chat.count, 50);
    EXPECT_STREQ(hud_chat.lines[0].text, "line 2");
    EXPECT_STREQ(hud_chat.lines[49].text, "line 51");
    // Senders and texts are cut to 15 and 100 bytes.
    hud_chat_add_line("AVeryLongSenderNameIndeed", std::string(130, 'x').c_str());
    EXPECT_EQ(strlen(hud_chat.lines[49].sender), 15u);
    EXPECT_EQ(strlen(hud_chat.lines[49].text), 100u);
}

TEST_F(HudChat, ALineFadesOverTheFifthSecondAndThenGoes) {
    struct Case {
        uint32_t age;
        int alpha, shown;
    } cases[] = {{0, 255, 1}, {4000, 255, 1}, {4001, 254, 1}, {4500, 127, 1}, {4999, 0, 0}, {5000, 0, 0}};
    for (const Case& c : cases) {
        hud_chat.count = 0;
        hud_chat_add_line("Pelk", "gl hf");
        hud_tick += c.age;
        EXPECT_EQ(hud_chat_line_alpha(c.age), c.alpha) << c.age;
        hud_chat_panel(960);
        EXPECT_EQ(hud_panels[HUD_SLOT_CHAT].shown, c.shown) << c.age;
    }
    // While typing every line shows at full alpha.
    ASSERT_EQ(hud_chat_toggle_key(13), 1);
    hud_chat_panel(960);
    EXPECT_EQ(hud_panels[HUD_SLOT_CHAT].shown, 1);
}

TEST_F(HudChat, EnterOnAnEmptyBoxClosesItAndARefusedTextIsKept) {
    ASSERT_EQ(hud_chat_toggle_key(13), 1);
    EXPECT_EQ(hud_chat_char(13), 1);
    EXPECT_EQ(hud_chat_is_typing(), 0);
    EXPECT_EQ(netset_double.chat_sent_count, 0);
    EXPECT_EQ(hud_chat.count, 0);

    netset_double.chat_refuses = 1; // eight texts already waiting
    ASSERT_EQ(hud_chat_toggle_key(13), 1);
    type("gg");
    EXPECT_EQ(hud_chat_char(13), 1);
    EXPECT_EQ(hud_chat_is_typing(), 0);
    EXPECT_STREQ(hud_chat.typed, "gg");
    EXPECT_EQ(hud_chat.count, 0);

    netset_double.chat_refuses = 0;
    ASSERT_EQ(hud_chat_toggle_key(13), 1);
    EXPECT_EQ(hud_chat.cursor.cursor, 2) << "the cursor at the kept text's end";
    type("!");
    EXPECT_EQ(hud_chat_char(13), 1);
    ASSERT_EQ(netset_double.chat_sent_count, 1);
    EXPECT_STREQ(netset_double.chat_sent[0], "gg!");
    ASSERT_EQ(hud_chat.count, 1);
    EXPECT_STREQ(hud_chat.lines[0].sender, "Orvo"); // the own side's name
    EXPECT_STREQ(hud_chat.lines[0].text, "gg!");
    EXPECT_STREQ(hud_chat.typed, "");
    // Received lines carry the other side's name; what is not ASCII shows as '?'.
    snprintf(netset_double.chat_inbox[0], 101, "nice");
    snprintf(netset_double.chat_inbox[1], 101, "a\nb\x01");
    netset_double.chat_inbox_count = 2;
    hud_chat_receive();
    ASSERT_EQ(hud_chat.count, 3);
    EXPECT_STREQ(hud_chat.lines[1].sender, "Pelk");
    EXPECT_STREQ(hud_chat.lines[2].text, "a?b?");
}

TEST_F(HudChat, TheChatKeyOpensAndALetterKeyTypesOnceOpen) {
    struct Case {
        int chat_key;
        int again;      // toggle_key's answer to the chat key once open
        int open_after; // after that press
    } cases[] = {
        {13, 0, 1},       // Enter sends through its character
        {'T', 0, 1},      // a letter types
        {' ', 0, 1},      // so does the space
        {VK_F2, 1, 0},    // a key that types nothing closes
        {VK_OEM_3, 1, 0}, // above 90
        {VK_TAB, 1, 0},   // below 32
        {'5', 0, 1},      // a digit types
    };
    for (const Case& c : cases) {
        hud_chat = HudChatHistory{};
        hud_chat_receive();
        port_settings.chat_key = c.chat_key;
        EXPECT_EQ(hud_chat_toggle_key(c.chat_key + 1), 0) << "another key";
        ASSERT_EQ(hud_chat_toggle_key(c.chat_key), 1) << c.chat_key;
        EXPECT_EQ(hud_chat_toggle_key(c.chat_key), c.again) << c.chat_key;
        EXPECT_EQ(hud_chat_is_typing(), c.open_after) << c.chat_key;
        EXPECT_EQ(hud_chat_toggle_key(269), 0) << "the keypad's Enter is not the chat key";
    }
    port_settings.chat_key = 'T';
    hud_chat = HudChatHistory{};
    hud_chat_receive();
    ASSERT_EQ(hud_chat_toggle_key('T'), 1);
    EXPECT_EQ(hud_chat_toggle_key('T'), 0);
    type("T");
    EXPECT_STREQ(hud_chat.typed, "T");
    // Characters outside 32-126 are taken and ignored; Esc always closes.
    for (int ch : {7, 10, 127, 0xE9, 0x3042})
        EXPECT_EQ(hud_chat_char(ch), 1) << ch;
    EXPECT_STREQ(hud_chat.typed, "T");
    EXPECT_EQ(hud_chat_char(8), 1);
    EXPECT_STREQ(hud_chat.typed, "");
    EXPECT_EQ(hud_chat_char(27), 1);
    EXPECT_EQ(hud_chat_is_typing(), 0);
    EXPECT_EQ(hud_chat_char('x'), 0) << "closed: nothing is taken";
    // No chat key, no set, an open menu's or card's keys: the box stays closed.
    port_settings.chat_key = 0;
    EXPECT_EQ(hud_chat_toggle_key(0), 0);
    port_settings.chat_key = 13;
    netset_double.state = 0;
    EXPECT_EQ(hud_chat_toggle_key(13), 0);
    netset_double.state = NETSET_RUNNING;
    report_card.open = 1;
    EXPECT_EQ(hud_chat_toggle_key(13), 0);
    report_card.open = 0;
}

TEST_F(HudChat, ASetsStartOrEndEmptiesTheHistoryAndClosesTheBox) {
    hud_chat_add_line("Pelk", "one");
    ASSERT_EQ(hud_chat_toggle_key(13), 1);
    type("half");
    EXPECT_EQ(input_keyboard_hold_back(), 1);
    netset_double.state = NETSET_ENDED; // the set ended
    hud_chat_receive();
    EXPECT_EQ(hud_chat.count, 0);
    EXPECT_EQ(hud_chat_is_typing(), 0);
    EXPECT_STREQ(hud_chat.typed, "");
    EXPECT_EQ(input_keyboard_hold_back(), 2);
    hud_chat_add_line("Pelk", "between sets");
    netset_double.state = NETSET_RUNNING; // the next begins
    hud_chat_receive();
    EXPECT_EQ(hud_chat.count, 0);
}

TEST_F(HudChat, TheKeyStateHoldsTheKeyboardUntilTheKeysAreUp) {
    EXPECT_EQ(input_keyboard_hold_back(), 0);
    ASSERT_EQ(hud_chat_toggle_key(13), 1);
    EXPECT_EQ(input_keyboard_hold_back(), 1);
    input_read_player(0); // typing: held back whatever is held
    EXPECT_EQ(input_keyboard_hold_back(), 1);
    EXPECT_EQ(hud_chat_char(27), 1);
    EXPECT_EQ(input_keyboard_hold_back(), 2);
    input_read_player(0); // no bound key is held: the keyboard is let through again
    EXPECT_EQ(input_keyboard_hold_back(), 0);
}

TEST_F(HudChat, TheHistoryScrollsWhileTypingAndUnchangedFramesDrawNothing) {
    for (int i = 0; i < 9; i++)
        hud_chat_add_line("Pelk", ("line " + std::to_string(i)).c_str());
    ASSERT_EQ(hud_chat_toggle_key(13), 1);
    type("draft");
    hud_chat_panel(960);
    hud_placed.clear();
    for (int i = 0; i < 20; i++)
        hud_chat_panel(960);
    EXPECT_EQ(placings(HUD_SLOT_CHAT), 0);
    struct Step {
        int key, scroll; // the scroll after the panel limits it to 9 - 4
    } steps[] = {{VK_UP, 1}, {VK_PRIOR, 5}, {VK_PRIOR, 5}, {VK_DOWN, 4}, {VK_NEXT, 0}, {VK_DOWN, 0}};
    for (const Step& s : steps) {
        const int before = hud_chat.scroll;
        EXPECT_EQ(hud_chat_key(s.key), 1);
        hud_placed.clear();
        hud_chat_panel(960);
        EXPECT_EQ(hud_chat.scroll, s.scroll) << s.key;
        if (before == 0 && s.scroll == 0) {
            EXPECT_EQ(placings(HUD_SLOT_CHAT), 0) << "never below 0: nothing changed";
            continue;
        }
        hud_texts.clear();
        hud_panels[HUD_SLOT_CHAT].shown = 0; // drawn again to read its texts
        hud_chat_panel(960);
        // The four pieces ending at the scroll point.
        const int last = 8 - s.scroll;
        EXPECT_TRUE(drew("line " + std::to_string(last))) << s.key;
        EXPECT_FALSE(drew("line " + std::to_string(last + 1))) << s.key;
        EXPECT_TRUE(drew("line " + std::to_string(last - 3))) << s.key;
        EXPECT_FALSE(drew("line " + std::to_string(last - 4))) << s.key;
    }
    EXPECT_EQ(hud_chat_key(VK_LEFT), 1) << "the text field's keys";
    EXPECT_EQ(hud_chat.cursor.cursor, 4);
    EXPECT_EQ(hud_chat_key(VK_F7), 0);
}

TEST_F(HudChat, WrappingBreaksAfterTheLastSpaceOrInsideALongWord) {
    const UiFont font = ui_font(0, 22, 0);
    hud_keep_case = 1;
    wchar_t wide[64];
    auto width = [&](const char* t) { return ui_text_advance(font, wide, hud_text_wide(t, wide, 63)); };
    int32_t starts[6];
    // "alpha beta gamma" in a width that holds "alpha beta" but not "alpha beta g".
    const double w = width("alpha beta ") + 1;
    ASSERT_EQ(hud_wrap_text(font, "alpha beta gamma", w, w, starts, 6), 2);
    EXPECT_EQ(starts[1], 11);
    // A word wider than the panel is broken inside it, every piece within the width.
    const char* word = "abcdefghijklmnopqrstuvwxyz";
    const double narrow = width("abcdefgh") + 0.5;
    const int n = hud_wrap_text(font, word, narrow, narrow, starts, 6);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(starts[1], 8);
    EXPECT_EQ(starts[2], 16);
    // The first piece has its own width; at most "most" pieces; a piece takes at least one byte.
    EXPECT_EQ(hud_wrap_text(font, word, width("ab") + 0.5, narrow, starts, 6), 4);
    EXPECT_EQ(starts[1], 2);
    EXPECT_EQ(hud_wrap_text(font, word, 1, 1, starts, 6), 6);
    EXPECT_EQ(starts[5], 5);
    hud_keep_case = 0;
}

} // namespace
