// Opening the online pages, the account forms and cards, signing in with the kept session and
// the update the player asked for.
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_pages_hooks.h"
#include "lobby_pages/lobby_testmode_hooks.h"
#include "menus/menu_lobby.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_translate.h"
#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "lobby_pages/lobby_ui.h"
#include "base/log.h"

namespace {

// Code points of a UTF-8 text.
int characters(const char* text) {
    // Continuation bytes (10xxxxxx) are skipped, so an accented letter stored as C3 A9 counts
    // once: C3 masks to C0 and is counted, A9 masks to 80 and is not.
    int n = 0;
    for (const unsigned char* c = (const unsigned char*)text; *c; c++)
        n += (*c & 0xC0) != 0x80;
    return n;
}

// The secrets the forms hold, wiped whole (not just emptied) once they were sent.
void wipe_secrets(void) {
    // The focus goes first because it keeps its own copy of the field being edited, and
    // lobby_drop_focus wipes that copy too; without it a typed password would outlive the wiped
    // buffers.
    lobby_drop_focus();
    lobby_wipe(lobby_ui.password, sizeof lobby_ui.password, "the password field");
    lobby_wipe(lobby_ui.password_again, sizeof lobby_ui.password_again, "the password-again field");
    lobby_wipe(lobby_ui.recovery_code, sizeof lobby_ui.recovery_code, "the recovery-code field");
}

// A refusal: the back sound and the text (a lobby code's, or a literal) on the message line.
void refuse(const char* code, const char* literal) {
    // The caller gives either a code or a literal, and the code wins if both are there. A literal
    // is shown as an error, while for a code lobby_error_text decides that flag.
    char text[LOBBY_MESSAGE_SIZE];
    int error = 1;
    if (code)
        error = lobby_error_text(code, "", text, sizeof text);
    else
        snprintf(text, sizeof text, "%s", menu_translate(literal));
    menu_play_sound(MENU_SOUND_BACK);
    lobby_show_message(text, error);
}

// A null or empty name falls back to the login, so the login buffer has to be filled before this
// runs.
void set_account_text(const char* name) {
    snprintf(lobby_ui.account_text, sizeof lobby_ui.account_text, "%s",
             name && name[0] ? name : lobby_ui.login);
}

void clear_message(void) {
    lobby_ui.message[0] = 0;
    lobby_ui.message_page_state = -1;
}

// The online test mode's automatic player's name, while it plays (null without the test mode).
const char* test_player_name(void) {
    return lobby_testmode_hooks.testmode_player_name ? lobby_testmode_hooks.testmode_player_name() : nullptr;
}

} // namespace

// Picks the first page from the fresh snapshot, in this order: the player's room, the lobby's home
// page, the test player's hello, the kept session, and last the sign-in form.
void lobby_page_open(void) {
    LobbyUiState& u = lobby_ui;
    // Held until the end of the function: it silences the confirm sound in lobby_session_resume
    // and lobby_focus_field, since the player pressed nothing on these pages yet.
    u.opening = 1;
    lobby_snapshot(&lobby_ui_snapshot);
    lobby_update_reset(); // the lobby's counters so far are taken as seen by the next update

    menu_open(MENU_PAGE_ONLINE);
    menu_state.ctx_online_pages = 1;
    online_menu.page_open = 1;
    online_menu.tab = 1;
    lobby_white_fade.state = 0;
    clear_message();

    // Done before the branches because lobby_session_resume takes the account text from
    // display_name, or from login when that is empty.
    const int session_kept = lobby_saved_account(u.login, u.display_name);
    const int connected = lobby_ui_snapshot.connection == LOBBY_IN;
    if (!connected) {
        menu_lobby_update_check_start();
        online_menu.update_check = UPDATE_CHECK_RUNNING;
    }
    const LobbyRoom& room = lobby_ui_snapshot.room;
    // A room whose home_flag is set does not count as being in a room here; the player then gets
    // the home page and stays on tab 1.
    if (connected && room.id != 0 && !room.home_flag) {
        online_menu.tab = 0;
        u.room_settings_shown = 0;
        lobby_page_state_set(LOBBY_PAGE_ROOM, 0);
    } else if (connected) {
        lobby_page_state_set(LOBBY_PAGE_HOME, 0);
    } else if (const char* test_player = test_player_name()) {
        // Tested ahead of the kept session, so a test player signs in under its own name even
        // where a session is stored.
        lobby_hello_test(test_player);
        lobby_page_state_set(LOBBY_PAGE_CONNECTING, 0);
    } else if (session_kept) {
        lobby_session_resume();
    } else {
        lobby_drop_focus();
        lobby_page_state_set(LOBBY_PAGE_SIGN_IN, 0);
    }
    if (lobby_testmode_hooks.testmode_form) lobby_testmode_hooks.testmode_form();
    u.opening = 0;
}

// The checks run in order and the first that fails shows its message and returns 0 with the fields
// left as typed, so the player can correct them. 1 means the hello was sent and the connecting
// page is up.
int lobby_form_submit(int form) {
    LobbyUiState& u = lobby_ui;
    // The two forms that set a new password ask for it twice; sign-in skips the comparison.
    const int pair = form == LOBBY_PAGE_CREATE_ACCOUNT || form == LOBBY_PAGE_FORGOT_PASSWORD;
    const int length = characters(u.password);
    if (!u.login[0]) {
        refuse("bad_login", nullptr);
        return 0;
    }
    // Counted in characters, not bytes: 4 and 22 pass, 3 is refused. The upper end equals the
    // typing limit of the password fields.
    if (length < 4 || length > 22) {
        refuse("bad_password", nullptr);
        return 0;
    }
    if (pair && strcmp(u.password, u.password_again) != 0) {
        refuse(nullptr, "The passwords don't match.");
        return 0;
    }
    if (form == LOBBY_PAGE_CREATE_ACCOUNT && !u.display_name[0]) {
        refuse("bad_name", nullptr);
        return 0;
    }
    // At least 12 characters are wanted, and dashes count because the field accepts them: 11 is
    // refused, 12 goes on to the hello.
    if (form == LOBBY_PAGE_FORGOT_PASSWORD && characters(u.recovery_code) <= 11) {
        refuse("wrong_code", nullptr);
        return 0;
    }
    int sent = 0;
    if (form == LOBBY_PAGE_CREATE_ACCOUNT)
        sent = lobby_hello_register(u.login, u.password, u.display_name, u.automatic_sign_in);
    else if (form == LOBBY_PAGE_FORGOT_PASSWORD)
        sent = lobby_hello_recover(u.login, u.recovery_code, u.password, u.automatic_sign_in);
    else
        sent = lobby_hello_signin(u.login, u.password, u.automatic_sign_in);
    if (!sent) {
        // The hello refused a character no field takes: nothing was contacted.
        refuse("bad_login", nullptr);
        return 0;
    }
    menu_play_sound(MENU_SOUND_CONFIRM);
    clear_message();
    // Keeps which form the hello came from; a value other than the two listed is stored as the
    // sign-in form.
    u.hello_form =
        form == LOBBY_PAGE_CREATE_ACCOUNT || form == LOBBY_PAGE_FORGOT_PASSWORD ? form : LOBBY_PAGE_SIGN_IN;
    set_account_text(form == LOBBY_PAGE_CREATE_ACCOUNT ? u.display_name : u.login);
    lobby_page_state_set(LOBBY_PAGE_CONNECTING, 0);
    // Has to follow the hello calls, which are given these same buffers.
    wipe_secrets();
    return 1;
}

// Confirms whatever is in front: the open card if there is one, otherwise the account form of the
// current page state.
void lobby_card_submit(void) {
    LobbyUiState& u = lobby_ui;
    switch (online_menu.card) {
    case LOBBY_CARD_RENAME:
        // An empty or unchanged name sends nothing to the lobby and only plays the back sound.
        if (u.display_name[0] && strcmp(u.display_name, lobby_ui_snapshot.own_name) != 0) {
            menu_play_sound(MENU_SOUND_CONFIRM);
            lobby_rename(u.display_name);
        } else {
            menu_play_sound(MENU_SOUND_BACK);
        }
        break;
    case LOBBY_CARD_RECOVERY_PASSWORD:
        // The same lower limit as in lobby_form_submit: four characters or more.
        if (characters(u.password) > 3) {
            menu_play_sound(MENU_SOUND_CONFIRM);
            lobby_show_recovery(u.password);
            wipe_secrets();
        } else {
            refuse("bad_password", nullptr);
        }
        break;
    case LOBBY_CARD_DELETE_ACCOUNT: {
        // Submitting here deletes nothing. It leaves the password field and moves the selection to
        // the Yes item, so that deleting takes a separate confirmation.
        const int to = lobby_find_card_item(LOBBY_ITEM_YES);
        lobby_drop_focus();
        if (to >= 0 && to != *lobby_selection()) {
            *lobby_selection() = to;
            menu_play_sound(MENU_SOUND_MOVE);
            menu_state.redraw = 1;
        }
        break;
    }
    case LOBBY_CARD_NONE:
        // A range test, so it relies on the form states standing next to each other in the enum.
        // Without it lobby_form_submit would treat another page's state as a sign-in.
        if (online_menu.lobby_state >= LOBBY_PAGE_SIGN_IN &&
            online_menu.lobby_state <= LOBBY_PAGE_FORGOT_PASSWORD)
            lobby_form_submit(online_menu.lobby_state);
        break;
    default:
        break;
    }
}

// Signs in with the stored session instead of a password. It is marked as coming from the sign-in
// form, which is also the page shown when the hello cannot be sent.
void lobby_session_resume(void) {
    LobbyUiState& u = lobby_ui;
    if (!u.opening) menu_play_sound(MENU_SOUND_CONFIRM);
    clear_message();
    set_account_text(u.display_name);
    u.hello_form = LOBBY_PAGE_SIGN_IN;
    if (!lobby_hello_session()) {
        // No token after all: the sign-in form, saying why.
        char text[LOBBY_MESSAGE_SIZE];
        lobby_page_state_set(LOBBY_PAGE_SIGN_IN, 0);
        lobby_error_text("session", "", text, sizeof text);
        lobby_show_message(text, 1);
        return;
    }
    lobby_page_state_set(LOBBY_PAGE_CONNECTING, 0);
}

int lobby_start_update(void) {
    // When the updater does not start, quit_request is left alone and the program keeps running.
    if (!lobby_pages_hooks.setup_start_updater(0)) return 0;
    online_menu.quit_request = 1;
    return 1;
}
