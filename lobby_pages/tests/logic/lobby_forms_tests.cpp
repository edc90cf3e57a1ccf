// Opening the online pages and the account forms and cards, read through the state dump: every
// check of the forms with its text and nothing sent, the hellos sent with the secrets wiped
// whole, the account cards, the kept session and the starting page by the lobby's state.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "online/lobby_test.h"
#include "online/test_mode/testmode.h"
#include "menus/menu_lobby.h"
#include "menus/menu_state.h"
#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_state.h"
#include "lobby_pages/lobby_ui.h"
#include "online/tests/lobby_dump.h"
#include "base/cfg.h"

namespace {

// Counts calls made through the update_check_start hook. The hook takes no arguments, so the count
// lives at file level and has to be reset before each use.
int update_checks;
void count_update_check(void) {
    update_checks++;
}

// Looks at the full array, not just its first byte: a buffer cut short with a zero in front, such
// as "\0ass 1234", reads as an empty string but still holds the secret. Taking the array by
// reference gives N the declared size; a plain pointer would not compile.
template <size_t N> bool wiped(const char (&buffer)[N]) {
    for (size_t i = 0; i < N; i++)
        if (buffer[i]) return false;
    return true;
}

// The tests work on global lobby, menu and settings state, so SetUp puts that state back to zero
// before each one. A typical test plants state, calls one form, card or page function, and then
// reads the outcome from lobby_dump() and the globals.
class LobbyForms : public ::testing::Test {
  protected:
    // A copy of the whole setting, because port_settings outlives the test and TearDown must put
    // it back.
    char kept_address[sizeof port_settings.lobby_address];
    void SetUp() override {
        memcpy(kept_address, port_settings.lobby_address, sizeof kept_address);
        // An address that is refused at once: a hello connects to nothing.
        snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "ws://127.0.0.1:0");
        lobby_ui = {};
        memset(&lobby_ui_snapshot, 0, sizeof lobby_ui_snapshot);
        memset(&online_menu, 0, sizeof online_menu);
        testmode_switches = {};
        lobby_account = {};
        // Set after the zeroing above, which would clear it again if the order were swapped.
        lobby_account.read = 1;
        lobby_state_clear(LOBBY_OFF);
        update_checks = 0;
        menu_lobby_hooks = {};
        // The other hooks stay empty from the line before.
        menu_lobby_hooks.update_check_start = count_update_check;
        lobby_dump_start();
    }
    void TearDown() override {
        lobby_dump_stop();
        menu_lobby_hooks = {};
        lobby_account = {};
        lobby_state_clear(LOBBY_OFF);
        memcpy(port_settings.lobby_address, kept_address, sizeof kept_address);
    }
    // Writes each of the five text fields on every call, so a case that passes "" also removes
    // what the case before it left there.
    static void fill(const char* login, const char* password, const char* again, const char* name,
                     const char* code) {
        LobbyUiState& u = lobby_ui;
        snprintf(u.login, sizeof u.login, "%s", login);
        snprintf(u.password, sizeof u.password, "%s", password);
        snprintf(u.password_again, sizeof u.password_again, "%s", again);
        snprintf(u.display_name, sizeof u.display_name, "%s", name);
        snprintf(u.recovery_code, sizeof u.recovery_code, "%s", code);
    }
    // Feeds one line to the lobby as if the server had sent it. Fields are separated by tabs, with
    // the line's kind first.
    static void in(std::string text) {
        std::vector<char> bytes(text.begin(), text.end());
        // The range copied above stops before the string's terminator, so it is added by hand.
        bytes.push_back(0);
        lobby_dispatch(bytes.data());
    }
};

TEST_F(LobbyForms, EachCheckRefusesLocallyWithItsTextAndSendsNothing) {
    // One character over the limit of 22. The password field has to hold all 23 plus the
    // terminator; if it cut the text to 22, the length check would pass.
    const std::string long_password(23, 'p');
    // Each row breaks one rule and keeps the other fields its form uses valid, so the text shows
    // which check refused. Fields a form ignores are left empty, such as the display name for form
    // 2. In the last row "ABCD-EFGH-J" has 9 of the code's 12 letters.
    const struct {
        int form;
        const char *login, *password, *again, *name, *code;
        const char* text;
    } cases[] = {
        {0, "", "pass1234", "", "", "", "An Account Name is 1 to 15 letters, digits, - or _."},
        {0, "Walker", "abc", "", "", "", "A Password is 4 to 22 characters."},
        {0, "Walker", long_password.c_str(), "", "", "", "A Password is 4 to 22 characters."},
        {1, "Walker", "pass1234", "pass1235", "Shown", "", "The passwords don't match."},
        {1, "Walker", "pass1234", "pass1234", "", "", "A Username is 1 to 15 letters, digits, - or _."},
        {2, "Walker", "pass1234", "pass12345", "", "ABCD-EFGH-JKLM", "The passwords don't match."},
        {2, "Walker", "pass1234", "pass1234", "", "ABCD-EFGH-J", "Recovery Code is incorrect."},
    };
    for (const auto& c : cases) {
        // The form number is also the page state, which is why the check below can compare
        // page_state with c.form.
        online_menu.lobby_state = c.form;
        fill(c.login, c.password, c.again, c.name, c.code);
        // Taking a dump drops the sounds and messages recorded so far, so the next dump holds just
        // what the submit caused.
        lobby_dump();
        // A refused form returns 0, a sent one returns 1.
        EXPECT_EQ(lobby_form_submit(c.form), 0) << c.text;
        const LobbyDump d = lobby_dump();
        EXPECT_EQ(d.message, c.text) << c.form;
        EXPECT_EQ(d.message_error, 1) << c.text;
        EXPECT_EQ(d.sounds, std::vector<int>{147}) << c.text;
        EXPECT_TRUE(d.sent.empty()) << c.text;
        EXPECT_EQ(d.page_state, c.form) << c.text;
        EXPECT_STREQ(lobby_ui.password, c.password) << "the fields keep their text";
    }
}

TEST_F(LobbyForms, ASubmittedFormSendsItsHelloAndWipesEverySecretWhole) {
    // The space in the password shows that it travels unchanged, since tabs alone part the fields.
    // The order differs by form: recover sends the code before the new password. The text shown
    // while connecting is the display name when registering and the login otherwise.
    const struct {
        int form;
        const char* hello;
        const char* account_text;
    } cases[] = {
        {0, "signin\tWalker\tpass 1234", "Walker"},
        {1, "register\tWalker\tpass 1234\tShown", "Shown"},
        {2, "recover\tWalker\tABCD-EFGH-JKLM\tpass 1234", "Walker"},
    };
    for (const auto& c : cases) {
        // The case before left the page on connecting, so the form has to be put back first. The
        // fields are filled before one is focused, because focusing takes the copy that must later
        // be wiped.
        lobby_page_state_set(c.form, LOBBY_ITEM_PASSWORD);
        fill("Walker", "pass 1234", "pass 1234", "Shown", "ABCD-EFGH-JKLM");
        lobby_focus_item_field(1); // the kept copy holds the password too
        lobby_dump();
        EXPECT_EQ(lobby_form_submit(c.form), 1) << c.hello;
        const LobbyDump d = lobby_dump();
        // The sent list carries the hello in clear, password included; the masking checked below
        // applies to the dump's text.
        EXPECT_EQ(d.sent, std::vector<std::string>{c.hello});
        EXPECT_EQ(d.sounds, std::vector<int>{146});
        EXPECT_EQ(d.page_state, LOBBY_PAGE_CONNECTING);
        EXPECT_EQ(d.card, LOBBY_CARD_NONE);
        EXPECT_EQ(d.message, "");
        EXPECT_EQ(lobby_ui.hello_form, c.form);
        EXPECT_STREQ(lobby_ui.account_text, c.account_text);
        // Four buffers can hold a secret here: both password fields, the recovery code and the
        // copy kept for the focused field. A new place that keeps such text belongs in this check
        // too.
        EXPECT_TRUE(wiped(lobby_ui.password) && wiped(lobby_ui.password_again) &&
                    wiped(lobby_ui.recovery_code) && wiped(lobby_ui.focused_copy))
            << c.hello;
        EXPECT_EQ(lobby_ui.focused, nullptr);
        EXPECT_EQ(d.text().find("pass 1234"), std::string::npos) << "the dump's text masks the secrets";
    }
}

TEST_F(LobbyForms, TheAccountCardsSubmit) {
    online_menu.lobby_state = LOBBY_PAGE_HOME;
    // The player's present name, which makes "Shown" in the first case an unchanged name.
    snprintf(lobby_ui_snapshot.own_name, LOBBY_NAME_SIZE, "Shown");
    struct Case {
        int card;
        const char *name, *password;
        std::vector<int> sounds;
        std::vector<std::string> sent;
        const char* message;
    } cases[] = {
        {11, "Shown", "", {147}, {}, ""}, // the same name: only the refusal sound
        {11, "", "", {147}, {}, ""},
        {11, "Renamed", "", {146}, {"rename\tRenamed"}, ""},
        {12, "", "abc", {147}, {}, "A Password is 4 to 22 characters."},
        {12, "", "abcd", {146}, {"show_recovery\tabcd"}, ""},
    };
    for (const Case& c : cases) {
        lobby_card_open(c.card, 0);
        // The password goes into both password fields, so the wipe check on password_again has
        // something to find.
        fill("", c.password, c.password, c.name, "");
        // The refusal of "abc" leaves its text behind, and the "abcd" case after it expects an
        // empty message.
        lobby_ui.message[0] = 0;
        lobby_dump();
        lobby_card_submit();
        const LobbyDump d = lobby_dump();
        EXPECT_EQ(d.sounds, c.sounds) << c.card << c.name << c.password;
        EXPECT_EQ(d.sent, c.sent) << c.card << c.name << c.password;
        EXPECT_EQ(d.message, c.message) << c.card;
        // Holds for the accepted "abcd" alone; the refused "abc" is not checked for wiping.
        if (!c.sent.empty() && c.card == LOBBY_CARD_RECOVERY_PASSWORD) {
            EXPECT_TRUE(wiped(lobby_ui.password) && wiped(lobby_ui.password_again));
        }
        lobby_card_close();
    }
    // On the delete card the password's Enter moves on to the delete item, also in the menu's
    // own selection while the menu shows the online page.
    for (const int shown : {MENU_PAGE_SETTINGS, MENU_PAGE_ONLINE}) {
        menu_state.page = shown;
        lobby_card_open(LOBBY_CARD_DELETE_ACCOUNT, 0);
        lobby_dump();
        lobby_card_submit();
        const LobbyDump d = lobby_dump();
        EXPECT_EQ(d.items, "127:0 118:0 119:0");
        // The password is item 0, so the selection has moved one down. Nothing is sent yet:
        // deleting takes a second step on that item.
        EXPECT_EQ(d.selection, 1) << shown;
        EXPECT_EQ(d.sounds, std::vector<int>{144});
        EXPECT_TRUE(d.sent.empty());
        lobby_card_close();
    }
    // SetUp does not touch menu_state, so the page set in the loop would carry over into later
    // tests.
    menu_state.page = 0;
}

// The code exists twice, in the lobby's own state and in the snapshot the pages read. Closing the
// card has to clear both.
TEST_F(LobbyForms, TheRecoveryCodeIsWipedFromTheLobbyAndTheSnapshotWhenItsCardCloses) {
    lobby_set_connection_for_tests(LOBBY_IN);
    in("recovery\tQWER-TYUI-OPAS");
    lobby_snapshot(&lobby_ui_snapshot);
    ASSERT_STREQ(lobby_ui_snapshot.recovery_code, "QWER-TYUI-OPAS");
    online_menu.lobby_state = LOBBY_PAGE_HOME;
    lobby_card_open(LOBBY_CARD_RECOVERY_CODE, 0);
    lobby_show_card_message("Something else."); // the message card over it keeps it
    EXPECT_STREQ(lobby_ui_snapshot.recovery_code, "QWER-TYUI-OPAS");
    lobby_card_return();
    // Without the recovery card back on top, the close below would act on another card and prove
    // nothing.
    ASSERT_EQ(online_menu.card, LOBBY_CARD_RECOVERY_CODE);
    lobby_card_close();
    EXPECT_TRUE(wiped(lobby_ui_snapshot.recovery_code));
    // A fresh snapshot shows the lobby's own copy. Had just the pages' snapshot been wiped, the
    // next one would bring the code back.
    LobbyState live;
    lobby_snapshot(&live);
    EXPECT_TRUE(wiped(live.recovery_code));
}

TEST_F(LobbyForms, TheStartingPageFollowsTheLobbysState) {
    // The two room lines differ in the single field after ABCD: 0 here, 1 in the hidden room.
    const char* visible_room = "room\t5\tHost\t1\t3\t4\t1\t0\t100\t1\tHost,Selfname\t\t\t0\t\tABCD\t0\t0\t0";
    const char* hidden_room = "room\t5\tHost\t1\t3\t4\t1\t0\t100\t1\tHost,Selfname\t\t\t0\t\tABCD\t1\t0\t0";
    // Opening picks the page in steps: a visible room gives page 5, a hidden room or none gives
    // page 4, and without a connection a kept session gives 3 and no session gives 0. The update
    // check runs in the unconnected cases. With both a kept session and the test player, the test
    // hello is sent instead of the session.
    const struct {
        const char* room; // null: not connected
        int session_kept;
        int test_player; // the online test's automatic player is on
        int page_state, tab, update_checks;
        std::vector<std::string> sent;
    } cases[] = {
        {visible_room, 0, 0, 5, 0, 0, {}},
        {hidden_room, 0, 0, 4, 1, 0, {}},
        {"", 0, 0, 4, 1, 0, {}},
        {nullptr, 0, 0, 0, 1, 1, {}},
        {nullptr, 1, 0, 3, 1, 1, {"session\t" + std::string(64, 'k')}},
        {nullptr, 1, 1, 3, 1, 1, {"test\tTester"}},
    };
    for (const auto& c : cases) {
        lobby_state_clear(LOBBY_OFF);
        // An empty string stands for connected without a room: the welcome is fed in and no room
        // line follows.
        if (c.room) {
            in("welcome\tSelfname\t0");
            if (c.room[0]) in(c.room);
        }
        lobby_account = {};
        lobby_account.read = 1;
        snprintf(lobby_account.login, sizeof lobby_account.login, "walker");
        snprintf(lobby_account.name, sizeof lobby_account.name, "Selfname");
        if (c.session_kept) {
            lobby_account.keep = 1;
            // The expected hello repeats these 64 letters. The account was zeroed above, so
            // whatever follows them in the field stays zero.
            memset(lobby_account.token, 'k', 64);
        }
        testmode_switches.role = c.test_player;
        snprintf(testmode_switches.name, sizeof testmode_switches.name, "%s", c.test_player ? "Tester" : "");
        // Leftovers of an earlier visit, planted here through the message below, so the checks
        // prove that opening replaces them and does not merely find a clean state.
        online_menu.lobby_state = LOBBY_PAGE_ROOM;
        online_menu.tab = 3;
        lobby_ui.room_settings_shown = 1;
        lobby_show_message("From before.", 1);
        update_checks = 0;
        // Drops whatever the planted message recorded, so the sound check sees the opening alone.
        lobby_dump();
        lobby_page_open();
        const LobbyDump d = lobby_dump();
        EXPECT_EQ(d.page_state, c.page_state) << (c.room ? c.room : "off");
        EXPECT_EQ(d.card, LOBBY_CARD_NONE);
        EXPECT_EQ(d.selection, 0);
        EXPECT_EQ(online_menu.tab, c.tab) << c.page_state;
        EXPECT_EQ(update_checks, c.update_checks) << c.page_state;
        EXPECT_EQ(d.sent, c.sent) << c.page_state;
        EXPECT_TRUE(d.sounds.empty()) << "the opening page plays no confirm sound";
        EXPECT_EQ(d.message, "");
        EXPECT_EQ(menu_state.page, MENU_PAGE_ONLINE);
        EXPECT_EQ(menu_state.ctx_online_pages, 1);
        EXPECT_EQ(online_menu.page_open, 1);
        EXPECT_EQ(lobby_ui.focused, nullptr);
        EXPECT_STREQ(lobby_ui.login, "walker") << "the saved login is in the form";
        if (c.page_state == LOBBY_PAGE_ROOM) {
            EXPECT_EQ(lobby_ui.room_settings_shown, 0);
            EXPECT_EQ(d.items, "109:0");
        }
        if (c.page_state == LOBBY_PAGE_CONNECTING && !c.test_player) {
            EXPECT_STREQ(lobby_ui.account_text, "Selfname");
        }
        EXPECT_EQ(lobby_ui.opening, 0);
    }
}

// The notice and the code arrive while the page is closed. The update after opening is where they
// could surface, so it has to run before the checks.
TEST_F(LobbyForms, WhatTheLobbySaidBeforeThePageOpenedIsNotToldAgain) {
    in("welcome\tSelfname\t0");
    in("notice\tkicked\tHost");
    in("recovery\tQWER-TYUI-OPAS");
    lobby_page_open();
    lobby_page_update();
    EXPECT_NE(online_menu.card, LOBBY_CARD_RECOVERY_CODE) << "the recovery card is not opened again";
    EXPECT_EQ(strstr(lobby_ui.card_message, "sent you out"), nullptr);
    EXPECT_EQ(strstr(lobby_ui.message, "sent you out"), nullptr);
}

// Opening the page reads the switches, fills the register form from them and submits it in the
// same call, without any key.
TEST_F(LobbyForms, TheOnlineTestsFormWordFillsAndSubmitsTheForm) {
    TestModeSwitches& t = testmode_switches;
    snprintf(t.form, sizeof t.form, "register");
    snprintf(t.login, sizeof t.login, "tester");
    snprintf(t.password, sizeof t.password, "secret99");
    snprintf(t.display_name, sizeof t.display_name, "Tester");
    lobby_page_open();
    const LobbyDump d = lobby_dump();
    EXPECT_EQ(d.sent, std::vector<std::string>{"register\ttester\tsecret99\tTester"});
    EXPECT_EQ(d.page_state, LOBBY_PAGE_CONNECTING);
    EXPECT_EQ(lobby_ui.automatic_sign_in, 1);
    // A word left in place would submit the form again the next time the page opens.
    EXPECT_EQ(t.form[0], 0) << "the word is forgotten";
}

TEST_F(LobbyForms, AnUpdaterThatDoesNotStartLeavesTheProgramRunning) {
    EXPECT_EQ(lobby_start_update(), 0); // no updater beside the tests
    // Quitting is requested to make way for a running updater, so a failed start must leave this
    // at 0.
    EXPECT_EQ(online_menu.quit_request, 0);
}

// SetUp leaves the account without a kept session, so resuming has nothing to send. The page falls
// back to the form with an error text, but with sound 146, not the 147 of a refused form.
TEST_F(LobbyForms, ASessionThatIsNoLongerKeptGoesBackToTheSignInForm) {
    online_menu.lobby_state = LOBBY_PAGE_CONNECTING;
    lobby_session_resume();
    const LobbyDump d = lobby_dump();
    EXPECT_TRUE(d.sent.empty());
    EXPECT_EQ(d.page_state, LOBBY_PAGE_SIGN_IN);
    EXPECT_EQ(d.message, "Please sign in again.");
    EXPECT_EQ(d.message_error, 1);
    EXPECT_EQ(d.sounds, std::vector<int>{146});
}

} // namespace
