// The menu's input: the keyboard and the pads as one button word with repeat, the menu's
// timed states (the leaving fade, the option-screen wait, binding capture, the update check's
// answer), and each new press handed to the current page. Its result bits tell the frame loop
// what to do next.
#include "menus/menu_state.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_game.h"
#include "menus/menu_lobby.h"
#include "menus/menu_pages.h"
#include "menus/menu_text.h"
#include "online/lobby.h"
#include "online/netset.h"
#include "online/online_menu.h"
#include "base/cfg.h"
#include "game/training/training.h"
#include "menus/menu_shell.h"
#include "menus/menus_hooks.h"
#include "base/log.h"
#include "base/run_words.h"
#include "replays/replay_page_state.h"
#include "ui/ui_field.h"

namespace {

// Each source is replaced on its own: with a null pointer, menu_raw_input reads that device from
// the shell.
uint32_t (*g_test_keys)(void);
uint32_t (*g_test_pads)(void);

// A count of 0 makes every value out of range, so an empty page has no valid row.
int in_range(int value, int count) {
    return value >= 0 && value < count;
}

// Null when the cursor lies outside the built rows, which includes a page with no rows, so the
// page handlers test the pointer before using it.
MenuItem* selected_item(void) {
    MenuState& m = menu_state;
    return in_range(m.selection, m.item_count) ? &m.items[m.selection] : nullptr;
}

// Left wins when both directions arrive in one word, and 0 means no horizontal press.
int direction_of(uint32_t presses) {
    return (presses & MENU_LEFT) ? -1 : (presses & MENU_RIGHT) ? 1 : 0;
}

// The remainder of a negative number is negative in C++, hence the second step: wrap(-1, 4) gives
// -1, then 3, then 3. The count must be above zero, since it is the divisor.
int wrap(int value, int count) {
    return ((value % count) + count) % count;
}

} // namespace

void menu_set_raw_input_for_tests(uint32_t (*keys)(void), uint32_t (*pads)(void)) {
    g_test_keys = keys;
    g_test_pads = pads;
}

void menu_raw_input(uint32_t* keys, uint32_t* pads) {
    *keys = g_test_keys ? g_test_keys() : shell_keys_held();
    *pads = g_test_pads ? g_test_pads() : shell_pads_held();
}

// One flag per table, not per value, keeps the log to a single line even though an unknown page
// would come here again on each press. A table number outside the array is dropped before it can
// index either list.
void menu_log_unknown(MenuTable table, int value) {
    static int logged[MENU_TABLES];
    static const char* const names[MENU_TABLES] = {"page", "item kind", "confirmation state", "row kind"};
    if (table < 0 || table >= MENU_TABLES || logged[table]) return;
    logged[table] = 1;
    log_line("menu: no %s %d: nothing shown or done for it", names[table], value);
}

// ---- Buttons.

uint32_t menu_buttons_from_raw(uint32_t raw) {
    // These bits have the same place in both words. The remaining raw bits are moved one by one
    // below.
    uint32_t b = raw & (0x3F | 0x2000 | 0x4000);
    if (raw & 0x40) b |= MENU_CLOSE;
    // Raw 0x80 becomes 0x200 while raw 0x100 becomes 0x80. The tests read raw and not b, so the
    // order of these lines doesn't matter and a moved bit is not moved a second time.
    if (raw & 0x80) b |= 0x200;
    if (raw & 0x100) b |= 0x80;
    if (raw & 0x200) b |= MENU_HIDE;
    if (raw & 0x400) b |= MENU_EXTRA;
    if (raw & 0x800) b |= MENU_TAB_NEXT;
    if (raw & 0x1000) b |= MENU_COUNT_UP;
    return b;
}

// Returns what is held, not what is new. It compares with prev_buttons but doesn't store the word:
// that is left to the caller, because presses_step still needs the old value after this call.
uint32_t menu_read_buttons(void) {
    MenuState& m = menu_state;
    uint32_t keys = 0, pads = 0;
    menu_raw_input(&keys, &pads);
    const uint32_t key_buttons = menu_buttons_from_raw(keys), pad_buttons = menu_buttons_from_raw(pads);
    const uint32_t held = key_buttons | pad_buttons;
    const uint32_t previous = (uint32_t)m.prev_buttons;
    // The prompts follow the device of the newest press. When both devices press in the same frame
    // the keyboard wins. With prev_buttons at -1 no bit counts as new, so the style stays as it
    // is.
    if (held & ~previous) {
        const int pad = (key_buttons & ~previous) ? 0 : 1;
        menu_set_prompt_style(pad);
        shell_set_last_press_was_pad(pad);
    }
    return held;
}

namespace {

// The viewer's flags of a raw menu mask, one table for the keyboard and one for the pads: the
// keys are the prompts' (Enter, Backspace, F, R, Q, E, A, D), the pads' are A, B, Y, X, LB, RB
// and the triggers (the left one for the previous round, as the bar's hints show them).
struct ViewerBit {
    // raw may hold several bits, and all of them must be down for the flag: 0x180 needs both 0x80
    // and 0x100.
    uint32_t raw, flag;
};
const ViewerBit VIEWER_KEYS[] = {{0x10, 0x1},     {0x20, 0x2},    {0x180, 0x4},  {0x4, 0x8},
                                 {0x8, 0x10},     {0x2000, 0x20}, {0x800, 0x40}, {0x4000, 0x80},
                                 {0x1000, 0x100}, {0x400, 0x400}};
// The rows equal the keyboard's except that raw 0x1000 and 0x4000 trade their flags 0x80 and
// 0x100.
const ViewerBit VIEWER_PADS[] = {{0x10, 0x1},     {0x20, 0x2},    {0x180, 0x4},  {0x4, 0x8},
                                 {0x8, 0x10},     {0x2000, 0x20}, {0x800, 0x40}, {0x1000, 0x80},
                                 {0x4000, 0x100}, {0x400, 0x400}};

// N is taken from the array itself, so a row added to either table is picked up without a count to
// keep in step.
template <size_t N> uint32_t viewer_flags(uint32_t raw, const ViewerBit (&table)[N]) {
    uint32_t flags = 0;
    for (const ViewerBit& b : table)
        if ((raw & b.raw) == b.raw) flags |= b.flag;
    return flags;
}

} // namespace

// Returns held flags, not presses. It keeps its own last words for the two devices, so it neither
// reads nor disturbs the menu's prev_buttons.
uint32_t menu_viewer_buttons(void) {
    static uint32_t last_keys, last_pads;
    uint32_t keys = 0, pads = 0;
    menu_raw_input(&keys, &pads);
    uint32_t word = viewer_flags(keys, VIEWER_KEYS) | viewer_flags(pads, VIEWER_PADS);
    // Taken before the style calls below, so that the comparison after them can tell whether the
    // prompts changed during this call.
    const int was = menu_state.pad_prompts;
    if (keys & ~last_keys)
        menu_set_prompt_style(0);
    else if (pads & ~last_pads)
        menu_set_prompt_style(1);
    // Bit 0x200 is in neither table, so it can't be mistaken for a button. It reports a changed
    // prompt style in the call where the change happened.
    if (menu_state.pad_prompts != was) word |= 0x200;
    last_keys = keys;
    last_pads = pads;
    return word;
}

// ---- Sounds.

int menu_sounds_allowed(void) {
    const MenuState& m = menu_state;
    if (app_loop_frames() == 0) return 0; // the game has not run a frame yet
    // With the setting off, sounds still play in these four contexts. With it on, they play in any
    // context once the game has run a frame.
    return port_settings.menu_sounds || m.ctx_options_screen || m.ctx_online_pages || m.ctx_replays ||
           m.ctx_patch_notes;
}

void menu_play_sound(int id) {
    if (menu_sounds_allowed()) menu_game_sound(id);
}

// ---- Back.

void menu_back(void) {
    MenuState& m = menu_state;
    int parent = 0, kind = 0;
    if (!menu_page_parent(m.page, &parent, &kind)) return;
    menu_play_sound(MENU_SOUND_BACK);
    int selection = 0;
    // These pages were entered from one of many like rows, so the row number saved on entry is
    // used. Searching the parent by item kind could not tell such rows apart.
    if (m.page == MENU_PAGE_CHOOSE_A_MOVE || m.page == MENU_PAGE_DELAY_SETTINGS)
        selection = m.reversal_row;
    else if (m.page == MENU_PAGE_HELP)
        selection = m.help_return;
    else if (m.page == MENU_PAGE_COUNTER_SKILL)
        selection = menu_item_with_index_on_page(parent, MENU_ITEM_SKILL, m.counter_side * 16);
    else if (m.page == MENU_PAGE_CONFIRM && m.confirm_state == MENU_CONFIRM_SAVE_SLOT)
        selection = m.state_slot;
    else if (m.page == MENU_PAGE_CONFIRM && m.confirm_state == MENU_CONFIRM_RESTORE_DEFAULTS) {
        selection = m.restore_row;
        // The player is put back along with the row, so the INPUT page shows the bindings the
        // question was about.
        m.input_player = m.restore_player;
    } else
        selection = menu_item_on_page(parent, kind);
    menu_set_page(parent, selection);
    m.first_row = 0;
    // Both pickers are flags laid over a page, so a page change has to drop them, or they would
    // still take the input when that page is opened again.
    m.crt_picker = m.cpu_picker = 0;
}

// A choice of 0 or more is sent as request 0x100 with the choice as its value; a negative one is
// sent as request 0x80 and means going back. The menu stays open here, and menu_update closes it
// when the wait ends.
uint32_t menu_leave_options_screen(int choice) {
    MenuState& m = menu_state;
    if (choice >= 0) {
        menu_play_sound(MENU_SOUND_CONFIRM);
        training_request_value(0x100, choice);
    } else {
        menu_play_sound(MENU_SOUND_BACK);
        training_request_value(0x80, 0);
    }
    // From the next menu_update on, the wait comes ahead of all input, so the player can't choose
    // a second time meanwhile.
    m.options_wait = 1;
    m.options_wait_frames = 0;
    return 0;
}

// ---- The text field's keys from the window.

int menu_field_key(int vk) {
    MenuState& m = menu_state;
    // The logic speed's number field takes the digit keys while it is typed.
    if (m.open && m.logic_edit) {
        if (vk >= '0' && vk <= '9') return menu_number_type_digit(vk);
        // Numpad digits are turned into the main row's codes: VK_NUMPAD0 + 7 becomes '0' + 7,
        // which is '7'.
        if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return menu_number_type_digit('0' + vk - VK_NUMPAD0);
    }
    if (!m.open || !m.field_text) return 0;
    // A password field accepts a paste but doesn't offer a copy, so its text can't be carried off
    // to the clipboard.
    const int flags = online_menu.field_password ? UI_FIELD_PASTE : UI_FIELD_COPY | UI_FIELD_PASTE;
    const int used = ui_field_key(&online_menu.field_cursor, m.field_text, vk, flags);
    if (!used) return 0;
    // The answer 2 leaves the paste to this function. The text goes in one character at a time
    // through the same hook as typing, so the field's own rules for a typed character apply to it
    // too.
    if (used == 2) {
        wchar_t units[257];
        const int n = ui_clipboard_read_wide(units, 256);
        // Only printable ASCII passes: a clipboard holding "a", a line break and "b" types "ab".
        // The second bound keeps the loop inside the buffer whatever count comes back.
        for (int i = 0; i < n && i < 256; i++)
            if (units[i] >= 32 && units[i] <= 126) menus_hooks.lobby_field_type_char(units[i]);
    }
    m.redraw = 1;
    return 1;
}

// ---- Whether a row shows its value as changeable.

int menu_item_changeable(const MenuItem* item) {
    // Tested ahead of the page list, so a locked row or the logic speed row is refused even on a
    // page where the other rows are changeable.
    if (!item || item->locked || item->kind == MENU_ITEM_LOGIC_SPEED) return 0;
    switch (menu_state.page) {
    case MENU_PAGE_DISPLAY:
    case MENU_PAGE_DUMMY_SETTINGS:
    case MENU_PAGE_PLAYER_SETTINGS:
    case MENU_PAGE_TRAINING_OPTIONS:
    case MENU_PAGE_SOUND:
    case MENU_PAGE_GAME_OPTIONS:
    case MENU_PAGE_REPLAY_OVERLAYS:
    case MENU_PAGE_DELAY_SETTINGS:
    case MENU_PAGE_COUNTER_SKILL:
    case MENU_PAGE_ANALOG_DEADZONES:
        return 1;
    default:
        break;
    }
    switch (item->kind) {
    case MENU_ITEM_LANGUAGE:
    case MENU_ITEM_ARCADE_RANKING:
    case MENU_ITEM_PRELOAD:
    case MENU_ITEM_TAKEOVER:
    case MENU_ITEM_BUTTON_PROMPTS:
        return 1;
    default:
        break;
    }
    // A move is changeable when it has at least two variants to step through. The range test
    // protects the array, because the index comes from the item.
    if (menu_state.page == MENU_PAGE_CHOOSE_A_MOVE && in_range(item->index, MENU_ITEM_LIMIT))
        return menu_state.choose_variant_count[item->index] > 1;
    return 0;
}

// ---- Key hints of the bar (PATCH NOTES, the online pages).

int menu_key_hints(KeyHint* hints) {
    const MenuState& m = menu_state;
    int n = 0;
    // Capturing a normal binding returns no hints at all; only the chat key's capture can be
    // cancelled with Esc, as capture_step shows.
    if (m.capturing) {
        if (m.capturing_chat) hints[n++] = KeyHint{PAD_B, "Esc", "Cancel", 0, 0};
        return n;
    }
    // The fields are told apart by address, not by content. The null test comes first so that a
    // closed field can't match.
    if (m.field_text && m.field_text == online_menu.chat_field) {
        hints[n++] = KeyHint{PAD_A, menu_prompt_key(8), "Select", 0, 0};
        hints[n++] = KeyHint{PAD_B, "Esc", "Exit Field", 0, 0};
        return n;
    }
    if (m.page == MENU_PAGE_ONLINE) return menu_online_key_hints(hints, MENU_HINTS);
    if (m.page == MENU_PAGE_PATCH_NOTES) {
        if (menu_notes_view.line_count > 0) {
            hints[n++] = KeyHint{PAD_UP | PAD_DOWN, menu_prompt_keys(0, 1), "Scroll", 0, 0};
            hints[n++] = KeyHint{PAD_LB, menu_prompt_keys(12, 7), "Page", PAD_RB, 0};
        }
        hints[n++] = KeyHint{PAD_A, menu_prompt_keys(8, 9), "Close", PAD_B, 0};
    }
    return n;
}

// ---- The timed states.

// The game's screen-fade request: 1 when it is a fade of kind 0 or 1, with its colour.
static int white_fade_request(uint32_t* colour) {
    const uint8_t* request = menu_game_port_request();
    if (!request) return 0;
    int32_t count = 0, kind = 0;
    memcpy(&count, request, 4);
    memcpy(&kind, request + 4, 4);
    memcpy(colour, request + 8, 4);
    return count != 0 && (kind == 0 || kind == 1);
}

// Step 4: a binding capture; 1 while it runs.
static int capture_step(void) {
    MenuState& m = menu_state;
    // The returned word is dropped. The call is made for its side effect, which switches the
    // prompts to the device being used.
    menu_read_buttons();
    int is_pad = 0;
    int32_t code = 0;
    if (m.capturing_chat) {
        uint32_t keys = 0, pads = 0;
        menu_raw_input(&keys, &pads);
        if (keys & 0x40) { // Esc
            // Esc is tested on the raw word before the shell is asked, so it cancels the capture
            // instead of becoming the chat key.
            m.capturing = m.capturing_chat = 0;
        } else if (shell_capture_binding(&is_pad, &code) && !is_pad) {
            shell_set_chat_key(code);
            cfg_save();
            m.capturing = m.capturing_chat = 0;
        }
    } else {
        const MenuItem* item = selected_item();
        // -1 stands for a selected row that is not a binding, and fails the range test just below.
        const int action = item && item->kind == MENU_ITEM_BINDING ? item->index : -1;
        if (!in_range(action, CFG_ACTIONS)) {
            m.capturing = 0; // the row went away: nothing to bind
        } else if (shell_capture_binding(&is_pad, &code)) {
            const int player = m.input_player & 1;
            if (is_pad) {
                shell_bind_pad(player, action, code);
                // A pad binding also records the device for that player, which a key binding
                // doesn't need.
                shell_bind_device(player);
            } else {
                shell_bind_key(player, action, code);
            }
            m.capturing = 0;
            cfg_save();
        }
    }
    if (m.capturing) return 1;
    // All bits set means every button counts as already held. The key just bound is usually still
    // down, and without this it would act on the menu at once; now it must be released and pressed
    // again.
    m.prev_buttons = -1;
    m.redraw = 1;
    return 0;
}

// Step 5: the REPLAYS page's per-frame work.
static void replays_step(void) {
    ReplayPageState& r = replay_page;
    // Each stage lasts 25 calls. Stage 1 leads to 2 and then to 0, the resting state; stage 3
    // leads to 4, and the end of 4 closes the page.
    if (r.transition >= 1 && r.transition <= 4 && ++r.transition_frames >= 25) {
        r.transition_frames = 0;
        switch (r.transition) {
        case 1:
            r.transition = 2;
            break;
        case 2:
            r.transition = 0;
            break;
        case 3:
            r.transition = 4;
            break;
        default:
            // The transition is cleared before closing, and the return skips the list work below
            // for a page that has just been closed. menu_update tests m.open right after this
            // step.
            r.transition = 0;
            menu_close_replays();
            return;
        }
    }
    // One entry's head is read per frame, which spreads a long list over many frames instead of
    // stalling one.
    if (r.next_read >= 0 && r.next_read < r.count && menus_hooks.replay_list_read_heads) {
        if (menus_hooks.replay_list_read_heads(r.list_kind, r.entries, &r.count, r.next_read,
                                               r.next_read + 1)) {
            // A nonzero answer is treated as the entry having left the list. Selections after it
            // move up by one to stay on the same replay: with entry 3 gone, 5 becomes 4 and 2
            // stays. next_read is not advanced, because the following entry now has that number.
            for (int k = 0; k < 2; k++)
                if (r.selected[k] > r.next_read) r.selected[k]--;
            if (menus_hooks.replay_page_settle_view) menus_hooks.replay_page_settle_view();
        } else {
            r.next_read++;
        }
    }
    if (r.notice && (uint32_t)menu_now_ms() >= r.notice_until) r.notice = 0;
}

// Step 6: the update check's answer.
static void update_check_step(void) {
    MenuState& m = menu_state;
    if (online_menu.update_check != UPDATE_CHECK_RUNNING) return;
    char newest[ONLINE_UPDATE_TEXT_SIZE] = "";
    const int answer = menu_lobby_update_check_result(newest, sizeof newest);
    // 0 means no answer yet, so the state stays at running and the question is asked again next
    // frame. 1 is an answer; any other value is a failure.
    if (answer == 0) return;
    if (answer != 1)
        online_menu.update_check = UPDATE_CHECK_FAILED;
    else if (!newest[0] || !strcmp(newest, lobby_version_text()))
        online_menu.update_check = UPDATE_CHECK_UP_TO_DATE;
    else
        online_menu.update_check = UPDATE_CHECK_FOUND;
    snprintf(online_menu.update_text, sizeof online_menu.update_text, "%s", newest);
    // The state and text above are stored on any page, but the dialog opens just over the options
    // page, so an answer that comes late doesn't pull the player away from another page.
    if (m.page != MENU_PAGE_OPTIONS) return;
    m.confirm_state = online_menu.update_check == UPDATE_CHECK_FAILED       ? MENU_CONFIRM_UNREACHABLE
                      : online_menu.update_check == UPDATE_CHECK_UP_TO_DATE ? MENU_CONFIRM_NO_UPDATES
                                                                            : MENU_CONFIRM_UPDATE_FOUND;
    menu_play_sound(MENU_SOUND_CONFIRM);
    menu_set_page(MENU_PAGE_CONFIRM, 0);
    m.redraw = 1;
}

// Step 8: the online text field.
static void field_step(void) {
    MenuState& m = menu_state;
    uint32_t keys = 0, pads = 0;
    menu_raw_input(&keys, &pads);
    // From the keyboard just Up and Down are taken, because the other keys may be text: a letter
    // that is also a menu button must not act as one while it is typed. The pads keep all their
    // buttons.
    const uint32_t held = menu_buttons_from_raw(pads) | (menu_buttons_from_raw(keys) & (MENU_UP | MENU_DOWN));
    const uint32_t presses = held & ~(uint32_t)m.prev_buttons;
    m.prev_buttons = (int32_t)held;
    const int chat = m.field_text == online_menu.chat_field;
    if ((presses & MENU_BACK & menu_buttons_from_raw(pads)) || online_menu.leave_field_request) {
        // The request is used up here, so one request leaves one field.
        online_menu.leave_field_request = 0;
        if (chat) {
            menus_hooks.lobby_page_type_char(13);
        } else {
            menu_play_sound(MENU_SOUND_BACK);
            m.field_text = nullptr;
        }
        // The button that left the field is probably still held. Marking all buttons as held stops
        // the next frame from reading it as a Back press for the page underneath.
        m.prev_buttons = -1;
        m.redraw = 1;
        return;
    }
    // Character 13 is the carriage return, so a pad's confirm acts on the field as Enter does.
    if (presses & MENU_CONFIRM) menus_hooks.lobby_page_type_char(13);
    if ((presses & (MENU_UP | MENU_DOWN)) && !chat) {
        menus_hooks.lobby_field_step((presses & MENU_UP) ? -1 : 1);
        menus_hooks.lobby_page_scroll_into_view(m.selection);
        m.redraw = 1;
    }
}

// Step 9: held buttons turned into presses with repeat.
static uint32_t presses_step(void) {
    MenuState& m = menu_state;
    const uint32_t held = menu_read_buttons();
    const uint32_t previous = (uint32_t)m.prev_buttons;
    uint32_t presses = held & ~previous;
    const uint32_t vertical = held & (MENU_UP | MENU_DOWN);
    // The same vertical buttons must be held as in the last frame. Changing direction, or pressing
    // the second one as well, starts the count again.
    if (vertical && vertical == (previous & (MENU_UP | MENU_DOWN))) {
        m.vert_held++;
        // The first repeat comes at count 25, then one at 30, 35 and so on, every fifth frame.
        if (m.vert_held > 24 && m.vert_held % 5 == 0) presses |= vertical;
    } else {
        m.vert_held = 0;
    }
    if (m.page == MENU_PAGE_ANALOG_DEADZONES) {
        const uint32_t horizontal = held & (MENU_LEFT | MENU_RIGHT);
        if (horizontal && horizontal == (previous & (MENU_LEFT | MENU_RIGHT))) {
            const int h = ++m.horiz_held;
            // The repeat speeds up in three stages: every fourth frame from 20 to 44, every second
            // from 48 to 94, and every frame from 96. A short hold gives fine steps and a long one
            // crosses the range quickly.
            if ((h >= 20 && h <= 44 && h % 4 == 0) || (h >= 48 && h <= 94 && h % 2 == 0) || h >= 96)
                presses |= horizontal;
        } else {
            m.horiz_held = 0;
        }
    }
    // The settings are written once, when Left and Right are both released, instead of at each
    // step of a held slide. deadzones_page sets the flag.
    if (m.deadzones_dirty && !(held & (MENU_LEFT | MENU_RIGHT))) {
        m.deadzones_dirty = 0;
        cfg_save();
    }
    m.prev_buttons = (int32_t)held;
    return presses;
}

// ---- The pages' handlers.

static uint32_t confirm_yes(void) {
    MenuState& m = menu_state;
    switch (m.confirm_state) {
    case MENU_CONFIRM_UPDATE_FOUND:
        if (menu_start_update()) {
            if (m.ctx_online_pages) {
                menu_lobby_disconnect();
                m.ctx_online_pages = 0;
            }
            return MENU_RESULT_QUIT;
        }
        // The page stays the same and only its question changes, so menu_set_page isn't called and
        // the rows must be rebuilt here by hand. The cursor returns to the first row because the
        // new set may be shorter.
        m.confirm_state = MENU_CONFIRM_UPDATE_FAILED;
        m.selection = 0;
        menu_build_items();
        return 0;
    case MENU_CONFIRM_SAVE_SLOT:
        // The saving is not done here: the slot is already in state_slot, and the result bit asks
        // the frame loop for it.
        return (uint32_t)menu_back_or_close(0) | MENU_RESULT_SAVE_STATE;
    case MENU_CONFIRM_RETURN_TO_ROOM:
        netset_leave(1);
        return (uint32_t)menu_back_or_close(0);
    case MENU_CONFIRM_RESTORE_DEFAULTS:
        cfg_default_bindings(m.restore_player & 1);
        shell_reset_chat_key();
        cfg_save();
        m.input_player = m.restore_player & 1;
        menu_set_page(MENU_PAGE_INPUT, m.restore_row);
        return 0;
    case MENU_CONFIRM_QUIT:
    case MENU_CONFIRM_TITLE:
    case MENU_CONFIRM_CLEAR_RANKINGS:
        break;
    default:
        menu_log_unknown(MENU_TABLE_CONFIRM, m.confirm_state);
        return 0;
    }
    if (m.confirm_state != MENU_CONFIRM_CLEAR_RANKINGS) {
        // Quitting and going to the title both leave the online set first and then drop the lobby
        // connection. Clearing the rankings touches neither.
        if (m.ctx_online_set) netset_leave(0);
        if (m.ctx_online_set || m.ctx_online_pages) {
            menu_lobby_disconnect();
            m.ctx_online_pages = 0;
            // A field left active would make menu_update send all input to field_step instead of
            // the page.
            m.field_text = nullptr;
        }
    }
    if (m.confirm_state == MENU_CONFIRM_QUIT) return MENU_RESULT_QUIT;
    if (m.confirm_state == MENU_CONFIRM_CLEAR_RANKINGS) {
        menu_game_rankings_set_defaults();
        if (uint8_t* loaded = menu_game_records_loaded()) loaded[0] = 1;
        menu_set_page(MENU_PAGE_OPTIONS, menu_item_on_page(MENU_PAGE_OPTIONS, MENU_ITEM_ARCADE_RANKING));
        return 0;
    }
    if (m.ctx_replays) menu_free_replays_list();
    m.leave_request = 0;
    m.leave_result = MENU_RESULT_TO_TITLE;
    // The fade starts at its end value, so the next menu_update finishes it at once, closes the
    // menu and returns the stored title result with the faded bit.
    m.leave_fade = 255;
    return 0;
}

static uint32_t confirm_page(MenuItem* item, uint32_t presses) {
    MenuState& m = menu_state;
    // Left and Right swap the two answers. Up and Down don't move the cursor here, as menu_update
    // leaves this page out of its vertical step.
    if ((presses & (MENU_LEFT | MENU_RIGHT)) && m.item_count == 2) m.selection = m.selection == 0 ? 1 : 0;
    if (!(presses & MENU_CONFIRM) || !item) return 0;
    if (item->kind == MENU_ITEM_NO) {
        menu_back();
        return 0;
    }
    if (item->kind != MENU_ITEM_YES) return 0;
    menu_play_sound(MENU_SOUND_CONFIRM);
    return confirm_yes();
}

static uint32_t display_page(MenuItem* item, uint32_t presses) {
    MenuState& m = menu_state;
    if (!item) return 0;
    // This comes before the direction step, so a frame with both presses opens the picker and
    // doesn't change a value. Once crt_picker is set, menu_update handles the presses itself and
    // this function isn't reached.
    if ((presses & MENU_EXTRA) && item->kind == MENU_ITEM_CRT_FILTERS && menu_in_game_context()) {
        menu_play_sound(MENU_SOUND_CONFIRM);
        m.crt_picker = 1;
        return 0;
    }
    // The shadow belongs to a wallpaper, so with an empty wallpaper setting the button does
    // nothing on this row.
    if ((presses & MENU_EXTRA) && item->kind == MENU_ITEM_WALLPAPER && port_settings.wallpaper[0]) {
        menu_play_sound(MENU_SOUND_CONFIRM);
        port_settings.wallpaper_shadow = port_settings.wallpaper_shadow ? 0 : 1;
        cfg_save();
        m.redraw = 1;
        return 0;
    }
    const int d = direction_of(presses);
    // Settings are saved and the display result returned just when the step reports a change.
    if (d && menu_display_step(item->kind, d)) {
        cfg_save();
        return MENU_RESULT_DISPLAY;
    }
    return 0;
}

static uint32_t input_page(MenuItem* item, uint32_t presses) {
    MenuState& m = menu_state;
    // Left and Right change the player on any row, even before a row is known to be selected. The
    // player number is read further down, so the rest of the call already works with the new one.
    if (presses & (MENU_LEFT | MENU_RIGHT)) m.input_player = m.input_player ? 0 : 1;
    // The whole mask must match, not just one of its bits, so a press of part of it doesn't open
    // the question.
    if ((presses & MENU_SECOND_EXTRA) == MENU_SECOND_EXTRA) {
        menu_play_sound(MENU_SOUND_CONFIRM);
        m.restore_player = m.input_player;
        // Kept because the dialog has its own cursor: menu_back and confirm_yes both use the saved
        // row and player to return here.
        m.restore_row = m.selection;
        m.confirm_state = MENU_CONFIRM_RESTORE_DEFAULTS;
        menu_set_page(MENU_PAGE_CONFIRM, 1);
        return 0;
    }
    if (!item) return 0;
    const int player = m.input_player & 1;
    if (item->kind == MENU_ITEM_BINDING && in_range(item->index, CFG_ACTIONS)) {
        if (presses & MENU_CONFIRM) {
            menu_play_sound(MENU_SOUND_CONFIRM);
            shell_capture_start(player, 0);
            // The next menu_update runs capture_step before any page input, so the key being bound
            // isn't also read as a menu press.
            m.capturing = 1;
            m.capturing_chat = 0;
        } else if (presses & MENU_EXTRA) {
            menu_play_sound(MENU_SOUND_CHANGE);
            // Clearing an action removes the player's key and pad binding together.
            port_settings.keys[player][item->index] = 0;
            port_settings.pads[player][item->index] = 0;
            cfg_save();
        }
    } else if (item->kind == MENU_ITEM_ONLINE_CHAT) {
        if (presses & MENU_CONFIRM) {
            menu_play_sound(MENU_SOUND_CONFIRM);
            shell_capture_start(player, 1);
            m.capturing = 1;
            m.capturing_chat = 1;
        } else if (presses & MENU_EXTRA) {
            menu_play_sound(MENU_SOUND_CHANGE);
            shell_set_chat_key(0);
            cfg_save();
        }
    } else if (item->kind == MENU_ITEM_ANALOG_DEADZONES && (presses & MENU_CONFIRM)) {
        menu_play_sound(MENU_SOUND_CONFIRM);
        m.deadzone_player = 0;
        menu_set_page(MENU_PAGE_ANALOG_DEADZONES, 0);
    }
    return 0;
}

static uint32_t arcade_ranking(uint32_t presses) {
    MenuState& m = menu_state;
    const int d = direction_of(presses);
    // The three kinds go round: Left from 0 gives 2, and Right from 2 gives 0.
    if (d) m.ranking_kind = wrap(m.ranking_kind + d, 3);
    if (presses & MENU_CONFIRM) {
        // The row's order is not the order of the sub-screen numbers: kind 1 asks for screen 2 and
        // kind 2 for screen 1.
        static const int sub_screens[3] = {0, 2, 1}; // Ratio, 3 on 3, Single
        return menu_leave_options_screen(sub_screens[wrap(m.ranking_kind, 3)]);
    }
    if (presses & MENU_EXTRA) {
        menu_play_sound(MENU_SOUND_CONFIRM);
        m.confirm_state = MENU_CONFIRM_CLEAR_RANKINGS;
        menu_set_page(MENU_PAGE_CONFIRM, 1);
    }
    return 0;
}

// One handler serves both sides of training: the dummy page is side 0 and the player page side 1.
// Reversals, the CPU picker and the difficulty default apply to side 0 alone.
static uint32_t side_page(MenuItem* item, uint32_t presses) {
    MenuState& m = menu_state;
    const int side = m.page == MENU_PAGE_PLAYER_SETTINGS ? 1 : 0;
    if (!item) return 0;
    const int d = direction_of(presses);
    if (item->kind == MENU_ITEM_REVERSALS && side == 0 && (presses & MENU_CONFIRM)) {
        menu_play_sound(MENU_SOUND_CONFIRM);
        menu_set_page(MENU_PAGE_REVERSALS, 0);
        return 0;
    }
    if (item->kind == MENU_ITEM_TRAINING_ROW) {
        // A step of 0 is used as a question: does this row have a guard count? Only then do the
        // tab buttons sound and step it. On other rows they fall through to the tests below.
        if ((presses & (MENU_TAB_PREVIOUS | MENU_TAB_NEXT)) && menu_guard_count_step(item, 0)) {
            menu_play_sound(MENU_SOUND_CHANGE);
            menu_guard_count_step(item, (presses & MENU_TAB_PREVIOUS) ? -1 : 1);
            cfg_save();
            return 0;
        }
        if ((presses & MENU_EXTRA) && side == 0 && menu_dummy_state_is_cpu(item)) {
            menu_play_sound(MENU_SOUND_CONFIRM);
            m.cpu_picker = 1;
            m.cpu_picker_time = menu_now_ms();
            return 0;
        }
        if ((presses & MENU_EXTRA) && menu_row_is_life(item)) {
            menu_play_sound(MENU_SOUND_CONFIRM);
            menu_life_lock_toggle(side);
            return 0;
        }
        if (d) menu_training_row_step(item->index, side, d);
        return 0;
    }
    if (item->kind == MENU_ITEM_DEFAULT_SETTINGS && (presses & MENU_CONFIRM)) {
        menu_play_sound(MENU_SOUND_CONFIRM);
        training_settings_take_group(side);
        training_side_skills_reset(side);
        uint8_t* training = menu_game_training();
        const uint8_t* defaults = menu_game_training_extra();
        // The difficulty row is copied separately, and for the dummy alone. Both blocks come from
        // the game as pointers, so the copy is skipped when either is null.
        if (side == 0 && training && defaults)
            training[MENU_CPU_DIFFICULTY_ROW] = defaults[MENU_CPU_DIFFICULTY_ROW];
        cfg_save();
        m.training_changed = 1;
        return 0;
    }
    if (item->kind == MENU_ITEM_SKILL) {
        // Undoes the packing of side and skill: index 18 is side 1, skill 2.
        const int skill_side = item->index / 16, skill = item->index % 16;
        if (d) menu_skill_step(skill_side, skill, d);
        // Skill 0 is the one with a settings page of its own. counter_side must be stored before
        // the page opens, since that page and menu_back both read it.
        if ((presses & MENU_EXTRA) && skill == 0 && !item->locked) {
            menu_play_sound(MENU_SOUND_CONFIRM);
            m.counter_side = skill_side & 1;
            menu_set_page(MENU_PAGE_COUNTER_SKILL, 0);
        }
    }
    return 0;
}

static uint32_t training_options_page(MenuItem* item, uint32_t presses) {
    const int d = direction_of(presses);
    if (!item || !d) return 0;
    int32_t* o = port_settings.training_overlays; // frame_data, attack_data, inputs, hitboxes, cancel_tint
    int32_t* flag = nullptr;
    switch (item->kind) {
    case MENU_ITEM_SHOW_DATA:
        flag = &o[1];
        break;
    case MENU_ITEM_SHOW_INPUTS:
        flag = &o[2];
        break;
    case MENU_ITEM_SHOW_FRAME_DATA:
        flag = &o[0];
        break;
    case MENU_ITEM_SHOW_HITBOXES:
        flag = &o[3];
        break;
    case MENU_ITEM_CANCEL_COLORS:
        flag = &o[4];
        break;
    case MENU_ITEM_INPUT_DELAY:
        // The delay runs through 0 to 4 and wraps: Right from 4 gives 0.
        port_settings.input_delay = wrap(port_settings.input_delay + d, 5);
        break;
    default:
        // Rows of other kinds leave before the save, so the file isn't written when nothing
        // changed.
        return 0;
    }
    // The input delay case has already changed its value and leaves the pointer null.
    if (flag) *flag = *flag ? 0 : 1;
    cfg_save();
    return 0;
}

static uint32_t slots_page(MenuItem* item, uint32_t presses) {
    MenuState& m = menu_state;
    if (!item || !(presses & MENU_CONFIRM) || item->kind != MENU_ITEM_STATE_SLOT) return 0;
    // Stored for both paths: saving needs it after the confirmation, and menu_back uses it to
    // return to the slot.
    m.state_slot = item->index;
    if (m.save_mode) {
        menu_play_sound(MENU_SOUND_CONFIRM);
        m.confirm_state = MENU_CONFIRM_SAVE_SLOT;
        menu_set_page(MENU_PAGE_CONFIRM, 1);
        return 0;
    }
    char text[MENU_VALUE_SIZE], help[MENU_SLOT_HELP_SIZE];
    // The texts are not used here; the call tells whether the slot can be described. If not, the
    // back sound plays and the menu stays open, so an empty slot doesn't lead to a load.
    if (!menu_state_describe(item->index, text, sizeof text, help, sizeof help)) {
        menu_play_sound(MENU_SOUND_BACK);
        return 0;
    }
    menu_play_sound(MENU_SOUND_CONFIRM);
    // Loading needs no confirmation. The menu closes itself, and the result bits tell the frame
    // loop that it closed and that the load is to be done.
    m.open = 0;
    return MENU_RESULT_CLOSED | MENU_RESULT_LOAD_STATE;
}

static void step_row_count(ReversalRow* row, int delta) {
    // Clamped before the step, so a stored value outside 1 to 30 is brought in range first: a
    // stored 0 counts as 1.
    const int count = row->count < 1 ? 1 : row->count > 30 ? 30 : row->count;
    // Moves to 0 to 29 for the wrap and back again: 30 + 1 gives 30, wraps to 0 and becomes 1; 1 -
    // 1 gives -1, wraps to 29 and becomes 30.
    row->count = (int8_t)(wrap(count - 1 + delta, 30) + 1);
}

// Each call does one thing: a tab change, then on/off, delay, count or opening the move list, in
// that order of priority when several buttons arrive together.
static uint32_t reversals_page(MenuItem* item, uint32_t presses) {
    MenuState& m = menu_state;
    if (presses & (MENU_TAB_PREVIOUS | MENU_TAB_NEXT)) {
        menu_play_sound(MENU_SOUND_MOVE);
        m.reversal_tab = wrap(m.reversal_tab + ((presses & MENU_TAB_PREVIOUS) ? -1 : 1), 3);
        return 0;
    }
    if (!item) return 0;
    ReversalRow* row = menu_reversal_row(m.selection);
    if (!row) return 0;
    const int d = direction_of(presses);
    if (presses & MENU_EXTRA) {
        menu_play_sound(MENU_SOUND_CHANGE);
        row->on = row->on ? 0 : 1;
        cfg_save();
    } else if (d) {
        menu_play_sound(MENU_SOUND_CHANGE);
        // The delay has 31 values, 0 to 30, so Left from 0 gives 30.
        row->delay = (int8_t)wrap(row->delay + d, 31);
        cfg_save();
    } else if ((presses & (MENU_COUNT_DOWN | MENU_COUNT_UP)) && m.reversal_tab == 1) {
        menu_play_sound(MENU_SOUND_CHANGE);
        step_row_count(row, (presses & MENU_COUNT_DOWN) ? -1 : 1);
        cfg_save();
    } else if (presses & MENU_CONFIRM) {
        menu_play_sound(MENU_SOUND_CONFIRM);
        m.reversal_row = m.selection;
        // A row whose kind is outside 1 to 4 has no category of its own, so the list opens at the
        // first one.
        m.move_category = row->kind >= 1 && row->kind <= 4 ? row->kind : 1;
        // The choices are kept by list position, so those of an earlier visit would show up on
        // unrelated moves.
        memset(m.choose_variant, 0, sizeof m.choose_variant);
        memset(m.choose_roll_cancel, 0, sizeof m.choose_roll_cancel);
        int found = 0;
        if (row->kind >= 1 && row->kind <= 4) {
            static MoveChoice choices[MENU_MOVE_CHOICES];
            const int count = menu_move_choices(row->kind, choices);
            for (int j = 0; j < count && j < MENU_MOVE_CHOICES; j++)
                if (choices[j].id == row->move) {
                    found = j;
                    m.choose_variant[j] = (uint8_t)(row->variant < 0 ? 0 : row->variant);
                    m.choose_roll_cancel[j] = row->roll_cancel ? 1 : 0;
                    break;
                }
        }
        menu_set_page(MENU_PAGE_CHOOSE_A_MOVE, found);
    }
    return 0;
}

static uint32_t choose_a_move_page(MenuItem* item, uint32_t presses) {
    MenuState& m = menu_state;
    if (presses & (MENU_TAB_PREVIOUS | MENU_TAB_NEXT)) {
        menu_play_sound(MENU_SOUND_MOVE);
        // Categories run from 1 to 4, so they are moved to 0 to 3 for the wrap: from 1, the
        // previous tab gives -1, then 3, then category 4.
        m.move_category = wrap(m.move_category - 1 + ((presses & MENU_TAB_PREVIOUS) ? -1 : 1), 4) + 1;
        memset(m.choose_variant, 0, sizeof m.choose_variant);
        memset(m.choose_roll_cancel, 0, sizeof m.choose_roll_cancel);
        m.selection = 0;
        return 0;
    }
    if (!item || !in_range(item->index, MENU_ITEM_LIMIT)) return 0;
    const int j = item->index;
    const int d = direction_of(presses);
    const int variants = m.choose_variant_count[j];
    // The count test also protects the wrap, which divides by it.
    if (d && variants > 0) m.choose_variant[j] = (uint8_t)wrap(m.choose_variant[j] + d, variants);
    if ((presses & MENU_EXTRA) && m.move_category == 2) {
        // Roll cancel belongs to category 2, and the current groove must allow it as well;
        // otherwise the back sound tells the player that the press was refused.
        if (training_action_takes_move(menu_reversal_groove())) {
            menu_play_sound(MENU_SOUND_CHANGE);
            m.choose_roll_cancel[j] = m.choose_roll_cancel[j] ? 0 : 1;
        } else {
            menu_play_sound(MENU_SOUND_BACK);
        }
    }
    if (presses & MENU_CONFIRM) {
        menu_play_sound(MENU_SOUND_CONFIRM);
        ReversalRow* row = menu_reversal_row(m.reversal_row);
        static MoveChoice choices[MENU_MOVE_CHOICES];
        const int count = menu_move_choices(m.move_category, choices);
        // Without a reversal row, or with a position past the list, nothing is stored, but the
        // page still goes back to the reversals.
        if (row && j < count) {
            row->kind = (int8_t)m.move_category;
            row->move = (int8_t)choices[j].id;
            // The remainder keeps the variant below the move's count, and a move without variants
            // stores 0.
            row->variant = (int8_t)(variants > 0 ? m.choose_variant[j] % variants : 0);
            row->roll_cancel = (int8_t)(m.move_category == 2 ? m.choose_roll_cancel[j] : 0);
            // Choosing a move also switches its row on, so it takes effect without a second press.
            row->on = 1;
            cfg_save();
        }
        menu_set_page(MENU_PAGE_REVERSALS, m.reversal_row);
    }
    return 0;
}

static uint32_t delay_settings_page(MenuItem* item, uint32_t presses) {
    const int d = direction_of(presses);
    // The row being edited is the one remembered in reversal_row; the cursor on this page picks
    // which of its values to change.
    ReversalRow* row = menu_reversal_row(menu_state.reversal_row);
    if (!item || !d || !row) return 0;
    if (item->kind == MENU_ITEM_REVERSAL_DELAY) row->delay = (int8_t)wrap(row->delay + d, 31);
    if (item->kind == MENU_ITEM_REVERSAL_COUNT) step_row_count(row, d);
    cfg_save();
    return 0;
}

static uint32_t counter_skill_page(MenuItem* item, uint32_t presses) {
    const int d = direction_of(presses);
    if (!item || !d) return 0;
    // The counter's settings live in the side's skill bytes: entry 3 is the count, 1 to 30 with
    // the same clamp and wrap as a reversal row, and entry 4 the delay, 0 to 5.
    int8_t* skills = training_side_skills(menu_state.counter_side);
    if (item->kind == MENU_ITEM_COUNTER_COUNT) {
        const int count = skills[3] < 1 ? 1 : skills[3] > 30 ? 30 : skills[3];
        skills[3] = (int8_t)(wrap(count - 1 + d, 30) + 1);
    }
    if (item->kind == MENU_ITEM_COUNTER_DELAY) skills[4] = (int8_t)wrap(skills[4] + d, 6);
    cfg_save();
    return 0;
}

static uint32_t deadzones_page(MenuItem* item, uint32_t presses) {
    MenuState& m = menu_state;
    if (presses & (MENU_TAB_PREVIOUS | MENU_TAB_NEXT)) {
        menu_play_sound(MENU_SOUND_MOVE);
        m.deadzone_player = m.deadzone_player ? 0 : 1;
        return 0;
    }
    const int d = direction_of(presses);
    if (!item || !d || !in_range(item->index, CFG_DEADZONES)) return 0;
    int32_t* zone = &port_settings.deadzones[m.deadzone_player & 1][item->index];
    // After 150 frames of holding, each step is 5 instead of 1. horiz_held is counted by
    // presses_step, which also decides how often a step arrives.
    const int step = m.horiz_held >= 150 ? 5 : 1;
    int value = cfg_read_int(zone) + d * step;
    // This value stops at its ends instead of wrapping: 98 + 5 gives 103 and is cut to 100.
    value = value < 0 ? 0 : value > 100 ? 100 : value;
    // At an end nothing has changed, so there is no sound and nothing to save.
    if (value == cfg_read_int(zone)) return 0;
    cfg_write_int(zone, value);
    m.deadzones_dirty = 1;
    // From 96 frames on a step comes every frame, so just every fourth one is heard: 96, 100, 104.
    if (m.horiz_held < 96 || m.horiz_held % 4 == 0) menu_play_sound(MENU_SOUND_CHANGE);
    return 0;
}

// Reached after menu_update has dealt with closing, Back, the pickers, cursor movement and the
// pages that read their own input. The item is looked up here, so it is the row after any cursor
// move in the same frame.
static uint32_t page_handler(uint32_t presses) {
    MenuState& m = menu_state;
    MenuItem* item = selected_item();
    switch (m.page) {
    case MENU_PAGE_SETTINGS:
    case MENU_PAGE_SOUND:
        return item ? menu_item_activate(item, presses) : 0;
    case MENU_PAGE_OPTIONS:
        if (!item) return 0;
        return item->kind == MENU_ITEM_ARCADE_RANKING ? arcade_ranking(presses)
                                                      : menu_item_activate(item, presses);
    case MENU_PAGE_DISPLAY:
        return display_page(item, presses);
    case MENU_PAGE_INPUT:
        return input_page(item, presses);
    case MENU_PAGE_DUMMY_SETTINGS:
    case MENU_PAGE_PLAYER_SETTINGS:
        return side_page(item, presses);
    case MENU_PAGE_TRAINING_OPTIONS:
        return training_options_page(item, presses);
    case MENU_PAGE_CONFIRM:
        return confirm_page(item, presses);
    case MENU_PAGE_SAVE_STATES:
        if (item && (presses & MENU_CONFIRM) &&
            (item->kind == MENU_ITEM_SAVE || item->kind == MENU_ITEM_LOAD)) {
            menu_play_sound(MENU_SOUND_CONFIRM);
            // The same slots page serves both jobs, and this flag is what slots_page uses to tell
            // them apart.
            m.save_mode = item->kind == MENU_ITEM_SAVE;
            menu_set_page(MENU_PAGE_STATE_SLOTS, 0);
        }
        return 0;
    case MENU_PAGE_STATE_SLOTS:
        return slots_page(item, presses);
    case MENU_PAGE_GAME_OPTIONS:
        if ((presses & MENU_SECOND_EXTRA) == MENU_SECOND_EXTRA) {
            menu_play_sound(MENU_SOUND_CONFIRM);
            menu_game_options_reset();
            cfg_save();
        } else if (item && item->kind == MENU_ITEM_GAME_OPTION && direction_of(presses)) {
            menu_game_option_step(item->index, direction_of(presses));
            cfg_save();
        }
        return 0;
    case MENU_PAGE_REPLAY_OVERLAYS:
        if (item && direction_of(presses)) {
            static const int fields[4] = {1, 2, 0, 3}; // Show data, inputs, frame data, hitboxes
            // Relies on the four overlay kinds being consecutive from MENU_ITEM_SHOW_DATA in the
            // order of the table. The table then gives the place in the settings: offset 0
            // switches entry 1, offset 2 entry 0.
            const int n = item->kind - MENU_ITEM_SHOW_DATA;
            if (in_range(n, 4)) {
                int32_t* flag = &port_settings.replay_overlays[fields[n]];
                *flag = *flag ? 0 : 1;
                cfg_save();
            }
        }
        return 0;
    case MENU_PAGE_REVERSALS:
        return reversals_page(item, presses);
    case MENU_PAGE_CHOOSE_A_MOVE:
        return choose_a_move_page(item, presses);
    case MENU_PAGE_DELAY_SETTINGS:
        return delay_settings_page(item, presses);
    case MENU_PAGE_COUNTER_SKILL:
        return counter_skill_page(item, presses);
    case MENU_PAGE_ANALOG_DEADZONES:
        return deadzones_page(item, presses);
    default:
        menu_log_unknown(MENU_TABLE_PAGE, m.page);
        return 0;
    }
}

// ---- menu_update.

uint32_t menu_update(void) {
    if (menu_loop_trace) menu_loop_trace("menu_update");
    MenuState& m = menu_state;
    if (!m.open) return 0;
    // The option-screen wait.
    if (m.options_wait) {
        uint32_t colour = 0;
        const int white = m.ctx_options_screen && white_fade_request(&colour) && colour == 0xFFFFFFFF;
        // The wait ends at a white fade or on the 120th frame, whichever comes first, so a fade
        // that doesn't appear can't hold the menu open for good.
        if (!white && ++m.options_wait_frames < 120) return 0;
        m.options_wait = 0;
        m.open = 0;
        m.ctx_options_screen = 0;
        return MENU_RESULT_CLOSED;
    }
    // The leaving fade.
    if (m.leave_fade) {
        m.redraw = 1;
        m.leave_fade += MENU_LEAVE_FADE_STEP;
        // Nothing below runs during the fade, so buttons pressed meanwhile have no effect.
        if (m.leave_fade < 255) return 0;
        m.leave_fade = 0;
        menu_game_set_fade_hold(30);
        const uint32_t result =
            (uint32_t)menu_back_or_close(m.leave_request) | m.leave_result | MENU_RESULT_FADED;
        m.leave_result = 0;
        menu_draw_state.closing_ms = 0;
        return result;
    }
    if (m.capturing) {
        // When the capture ends the frame goes on, but prev_buttons is then -1, so the bound key
        // isn't taken as a press below.
        if (capture_step()) return 0;
    }
    if (m.ctx_online_pages) menus_hooks.lobby_page_update();
    if (m.ctx_replays) replays_step();
    if (!m.open) return MENU_RESULT_CLOSED; // the REPLAYS page's closing transition ended
    update_check_step();
    if (online_menu.quit_request) return MENU_RESULT_QUIT;
    if (report_card_is_open()) {
        // The held buttons are still recorded while the card is open. A button held as it closes
        // is then old, and the page underneath doesn't react to it.
        m.prev_buttons = (int32_t)menu_read_buttons();
        return 0;
    }
    if (m.page == MENU_PAGE_ONLINE) menus_hooks.lobby_page_scroll_into_view(m.selection);
    if (m.field_text) {
        field_step();
        return 0;
    }
    uint32_t presses = presses_step();
    // Called before the test for presses, because a hold has to be followed in frames without a
    // new press too.
    if (m.page == MENU_PAGE_ONLINE && !m.window_off) menu_online_hold_step(presses);
    if (!presses) return 0;
    // A press normally causes a redraw. The old flag is kept so that branches which ignore the
    // press can put it back.
    m.saved_redraw = m.redraw;
    m.redraw = 1;
    // While the window is hidden, the first press of any button just brings it back and is used
    // up, so it can't change a setting the player couldn't see.
    if (m.window_off) {
        m.window_off = 0;
        return 0;
    }
    // The rows are built again before any handler looks at the selection, so item pointers and
    // counts fit the current state.
    menu_build_items();
    switch (m.page) {
    case MENU_PAGE_ONLINE:
        return menus_hooks.lobby_page_on_buttons(presses);
    case MENU_PAGE_REPLAYS:
        return menus_hooks.replay_page_input ? menus_hooks.replay_page_input(presses) : 0;
    case MENU_PAGE_PATCH_NOTES:
        return menu_patch_notes_keys(presses);
    default:
        break;
    }
    if (presses & MENU_CLOSE) {
        if (m.page != MENU_PAGE_CONFIRM && !m.crt_picker && !m.ctx_options_screen) {
            menu_play_sound(MENU_SOUND_BACK);
            return (uint32_t)menu_back_or_close(0);
        }
        // Where closing isn't allowed, a lone close press is dropped and its redraw cancelled. If
        // other buttons came with it, just the close bit is removed and the rest carries on.
        if (presses == MENU_CLOSE) {
            m.redraw = m.saved_redraw;
            return 0;
        }
        presses &= ~MENU_CLOSE;
    }
    if ((presses & MENU_HIDE) && m.page == MENU_PAGE_SETTINGS && menu_in_game_context()) {
        m.window_off = 1;
        m.window_off_time = menu_now_ms();
        return 0;
    }
    if (m.page == MENU_PAGE_COMMAND_LIST) {
        // The redraw is taken back first, and the branches that change the tab or move the list
        // ask for it again.
        m.redraw = m.saved_redraw;
        if (presses & MENU_BACK) {
            menu_back();
        } else if ((presses & (MENU_TAB_PREVIOUS | MENU_TAB_NEXT)) && !m.ctx_arcade_game &&
                   !m.ctx_versus_game) {
            menu_play_sound(MENU_SOUND_MOVE);
            m.cmdlist_tab = m.cmdlist_tab ? 0 : 1;
            m.cmdlist_first_row = 0;
            m.redraw = 1;
        } else if ((presses & MENU_UP) && m.cmdlist_first_row > 0) {
            menu_play_sound(MENU_SOUND_CHANGE);
            // The start of the previous page is used if it lies before the current row. Otherwise
            // the list goes back one row, so Up still moves when no page start is known.
            const int previous = menu_cmdlist_prev_page_start(m.cmdlist_first_row);
            m.cmdlist_first_row =
                previous >= 0 && previous < m.cmdlist_first_row ? previous : m.cmdlist_first_row - 1;
            m.redraw = 1;
        } else if ((presses & MENU_DOWN) && m.cmdlist_more_below) {
            const int next = menu_cmdlist_next_page();
            menu_play_sound(MENU_SOUND_CHANGE);
            // A negative answer means there is no next page, and the first row stays where it is.
            if (next >= 0) m.cmdlist_first_row = next;
            m.redraw = 1;
        }
        return 0;
    }
    if (m.page == MENU_PAGE_HELP) {
        if (presses & MENU_BACK)
            menu_back();
        else
            m.redraw = m.saved_redraw;
        return 0;
    }
    // While the picker is open it takes every press that gets this far, so the cursor and the page
    // below can't move.
    if (m.crt_picker && m.page == MENU_PAGE_DISPLAY) {
        const int d = direction_of(presses);
        if (d) {
            menu_play_sound(MENU_SOUND_CHANGE);
            port_settings.crt_filter = wrap(port_settings.crt_filter + d, 4);
            cfg_save();
            return MENU_RESULT_DISPLAY;
        }
        if (presses & MENU_BACK) {
            menu_play_sound(MENU_SOUND_BACK);
            m.crt_picker = 0;
        }
        return 0;
    }
    if (m.cpu_picker && m.page == MENU_PAGE_DUMMY_SETTINGS) {
        const int d = direction_of(presses);
        if (d) {
            menu_play_sound(MENU_SOUND_CHANGE);
            menu_training_row_step(MENU_CPU_DIFFICULTY_ROW, 0, d);
        } else if (presses & (MENU_CONFIRM | MENU_BACK | MENU_EXTRA)) {
            menu_play_sound(MENU_SOUND_BACK);
            m.cpu_picker = 0;
        }
        return 0;
    }
    // A confirmation page without rows is just a message, so either button dismisses it.
    if (m.page == MENU_PAGE_CONFIRM && m.item_count == 0) {
        if (presses & (MENU_CONFIRM | MENU_BACK)) menu_back();
        return 0;
    }
    if (m.page == MENU_PAGE_TRAINING_OPTIONS) {
        uint32_t result = 0;
        // The logic speed keys get the presses before the normal row handling. When they use one,
        // its result is returned and the page doesn't see it.
        if (menu_logic_speed_keys(presses, &result)) return result;
    }
    if ((presses & MENU_EXTRA) && m.page == MENU_PAGE_SETTINGS && (m.ctx_training_fight || m.ctx_replay)) {
        menu_play_sound(MENU_SOUND_CONFIRM);
        // menu_back uses this to return the cursor to the same settings row.
        m.help_return = m.selection;
        menu_set_page(MENU_PAGE_HELP, 0);
        return 0;
    }
    const int d = direction_of(presses);
    if (d && selected_item()) {
        // Records which row was pressed sideways, in which direction and when. It is set before
        // any vertical step, so it names the row the cursor was on at the press.
        m.slide_row = m.selection;
        m.slide_direction = d;
        m.slide_time = menu_now_ms();
    }
    // The cursor wraps at both ends: with 5 rows, Up from 0 gives 4 and Down from 4 gives 0. With
    // fewer than two rows there is nowhere to go, so no sound plays.
    if (m.page != MENU_PAGE_CONFIRM && (presses & (MENU_UP | MENU_DOWN)) && m.item_count >= 2) {
        menu_play_sound(MENU_SOUND_MOVE);
        if (presses & MENU_UP)
            m.selection = (m.selection - 1 + m.item_count) % m.item_count;
        else
            m.selection = (m.selection + 1) % m.item_count;
    }
    if (presses & MENU_BACK) {
        // Back on the settings page closes the menu instead of going to a parent page.
        if (m.page == MENU_PAGE_SETTINGS) {
            menu_play_sound(MENU_SOUND_BACK);
            return (uint32_t)menu_back_or_close(0);
        }
        // When the options page was opened as a screen of its own, going back has to be sent to
        // the game as a request, and the menu then waits for it.
        if (m.page == MENU_PAGE_OPTIONS && m.ctx_options_screen) return menu_leave_options_screen(-1);
        menu_back();
        return 0;
    }
    if (d && selected_item()) {
        const MenuItem* item = selected_item();
        if (m.page == MENU_PAGE_CONFIRM || m.page == MENU_PAGE_INPUT)
            menu_play_sound(MENU_SOUND_MOVE);
        else if (item->value[0] && m.page != MENU_PAGE_ANALOG_DEADZONES)
            menu_play_sound(MENU_SOUND_CHANGE);
    }
    return page_handler(presses);
}
