// The menu's item actions (page 0, OPTIONS and SOUND, the online items of the pause menu),
// back-or-close with the hand-over to the online and REPLAYS pages, the typed number field of
// the logic speed, and the PATCH NOTES page's keys.
#include "game/training/training.h"
#include "menus/menu_state.h"

#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_pages.h"
#include "menus/menu_lobby.h"
#include "menus/menus_hooks.h"
#include "online/online_menu.h"
#include "base/cfg.h"
#include "base/log.h"

namespace {

// Left wins when both bits are set, and neither gives 0, which value_item takes as "no change
// asked".
int direction_of(uint32_t buttons) {
    return (buttons & MENU_LEFT) ? -1 : (buttons & MENU_RIGHT) ? 1 : 0;
}

// The pages the opening items lead to.
struct PageLink {
    int kind;
    int page;
};
// menu_item_activate searches this table before its switch, so a kind listed here needs no case
// there; a page that opens from an item needs only a new row.
const PageLink PAGE_LINKS[] = {
    {MENU_ITEM_DUMMY_SETTINGS, MENU_PAGE_DUMMY_SETTINGS},
    {MENU_ITEM_PLAYER_SETTINGS, MENU_PAGE_PLAYER_SETTINGS},
    {MENU_ITEM_TRAINING_OPTIONS, MENU_PAGE_TRAINING_OPTIONS},
    {MENU_ITEM_OPTIONS, MENU_PAGE_OPTIONS},
    {MENU_ITEM_INPUT, MENU_PAGE_INPUT},
    {MENU_ITEM_DISPLAY, MENU_PAGE_DISPLAY},
    {MENU_ITEM_COMMAND_LIST, MENU_PAGE_COMMAND_LIST},
    {MENU_ITEM_SAVE_STATES, MENU_PAGE_SAVE_STATES},
    {MENU_ITEM_SOUND, MENU_PAGE_SOUND},
    {MENU_ITEM_GAME_OPTIONS, MENU_PAGE_GAME_OPTIONS},
    {MENU_ITEM_REPLAY_OVERLAYS, MENU_PAGE_REPLAY_OVERLAYS},
};

int flip(int32_t* flag) {
    *flag = *flag ? 0 : 1;
    return *flag;
}

// A volume one step left or right within 0-10: 1 when it changed.
int step_volume(int32_t* volume, int delta) {
    // A step past either end leaves the volume alone and answers 0, so right at 10 neither saves
    // the settings nor reports a sound change.
    const int value = *volume + delta;
    if (value < 0 || value > 10) return 0;
    *volume = value;
    return 1;
}

// Left or right on a value item: 1 when item is one (the result bits in *result).
int value_item(MenuItem* item, int d, uint32_t* result) {
    PortSettings& s = port_settings;
    // Most value items answer 1 even when d is 0, so a plain confirm on them ends here and never
    // reaches the page links or the switch in menu_item_activate.
    switch (item->kind) {
    case MENU_ITEM_LANGUAGE:
        if (!d) return 1;
        // The two language flags are kept opposite, so both are written together.
        s.japanese = s.japanese ? 0 : 1;
        s.english = s.japanese ? 0 : 1;
        s.language_chosen = 1;
        cfg_save();
        *result = MENU_RESULT_LANGUAGE;
        return 1;
    case MENU_ITEM_MUSIC_VOLUME:
    case MENU_ITEM_SFX_VOLUME:
        if (d && step_volume(item->kind == MENU_ITEM_MUSIC_VOLUME ? &s.music : &s.sound_effects, d)) {
            cfg_save();
            *result = MENU_RESULT_SOUND;
        }
        return 1;
    case MENU_ITEM_OUTPUT:
        if (!d) return 1;
        flip(&s.mono);
        cfg_save();
        *result = MENU_RESULT_SOUND;
        return 1;
    case MENU_ITEM_PAUSE_MENU_SFX:
        if (!d) return 1;
        flip(&s.menu_sounds);
        cfg_save();
        return 1;
    case MENU_ITEM_PRELOAD:
        if (!d) return 1;
        // Adding 2 is one step back modulo 3: left from 0 gives 2, right from 2 gives 0. The
        // second "+ 3) % 3" brings a negative stored value back into 0-2, as C++'s remainder keeps
        // the sign.
        s.preload = ((s.preload + (d > 0 ? 1 : 2)) % 3 + 3) % 3;
        cfg_save();
        return 1;
    case MENU_ITEM_TAKEOVER:
        // Left or right chooses the player; confirm takes the replay over (below).
        if (!d) return 0;
        flip(&menu_state.takeover_player);
        return 1;
    case MENU_ITEM_BUTTON_PROMPTS:
        if (!d) return 1;
        // The same wrap over four values: left from 0 gives 3.
        s.button_prompts = ((s.button_prompts + (d > 0 ? 1 : 3)) % 4 + 4) % 4;
        cfg_save();
        return 1;
    default:
        return 0;
    }
}

// Starts the leaving fade: the training request bits for the close and the result bits added
// when it ends.
void leave_with_fade(int request, uint32_t result) {
    // The menu stays open here and the caller returns 0 for this press; the request and result are
    // only stored until the fade is over.
    MenuState& m = menu_state;
    m.leave_fade = 1;
    m.leave_request = request;
    m.leave_result = result;
}

} // namespace

// Order matters: value items take left and right first, then everything else needs confirm, then
// the page links, then the single actions. The answer is a set of MENU_RESULT bits, 0 when the
// menu just stays open or changes page.
uint32_t menu_item_activate(MenuItem* item, uint32_t buttons) {
    MenuState& m = menu_state;
    if (!item) return 0;
    uint32_t result = 0;
    if (value_item(item, direction_of(buttons), &result)) return result;
    if (!(buttons & MENU_CONFIRM)) return 0;
    for (const PageLink& link : PAGE_LINKS) {
        if (link.kind != item->kind) continue;
        menu_play_sound(MENU_SOUND_CONFIRM);
        if (item->kind == MENU_ITEM_INPUT) m.input_player = 0;
        if (item->kind == MENU_ITEM_COMMAND_LIST) m.cmdlist_tab = m.cmdlist_first_row = 0;
        menu_set_page(link.page, 0);
        return 0;
    }
    switch (item->kind) {
    case MENU_ITEM_CLOSE:
        menu_play_sound(MENU_SOUND_BACK);
        // menu_back_or_close answers 1 for a close, which is the same bit as MENU_RESULT_CLOSED,
        // so its answer serves directly as result bits.
        return (uint32_t)menu_back_or_close(0);
    case MENU_ITEM_CLOSE_WITH_FLAG:
        menu_play_sound(MENU_SOUND_CONFIRM);
        return (uint32_t)menu_back_or_close(1);
    case MENU_ITEM_CHARACTER_SELECT:
        menu_play_sound(MENU_SOUND_CONFIRM);
        leave_with_fade(m.ctx_arcade_game ? 0x20 : m.ctx_versus_game ? 0x40 : 4, 0);
        return 0;
    case MENU_ITEM_STOP_SEARCHING: {
        menu_play_sound(MENU_SOUND_CONFIRM);
        menus_hooks.lobby_stop_searching();
        // The items are rebuilt before the search because the highlight must point into the new
        // list; without a lobby item it falls to row 0.
        menu_build_items();
        int to = 0;
        for (int i = 0; i < m.item_count; i++)
            if (m.items[i].kind == MENU_ITEM_LOBBY_FROM_TRAINING) to = i;
        m.selection = to;
        return 0;
    }
    case MENU_ITEM_RETURN_TO_ROOM:
    case MENU_ITEM_QUIT_GAME:
    case MENU_ITEM_RETURN_TO_TITLE:
        menu_play_sound(MENU_SOUND_CONFIRM);
        // The three items share one page, and confirm_state tells it which question is being
        // asked.
        m.confirm_state = item->kind == MENU_ITEM_RETURN_TO_ROOM ? MENU_CONFIRM_RETURN_TO_ROOM
                          : item->kind == MENU_ITEM_QUIT_GAME    ? MENU_CONFIRM_QUIT
                                                                 : MENU_CONFIRM_TITLE;
        menu_set_page(MENU_PAGE_CONFIRM, 1); // on No
        return 0;
    case MENU_ITEM_CHECK_FOR_UPDATES:
        menu_play_sound(MENU_SOUND_CONFIRM);
        // The state is set to running before the check starts, so pressing again meanwhile starts
        // no second one.
        if (online_menu.update_check != UPDATE_CHECK_RUNNING) {
            online_menu.update_check = UPDATE_CHECK_RUNNING;
            menu_lobby_update_check_start();
        }
        return 0;
    case MENU_ITEM_LOBBY_FROM_TRAINING:
        menu_play_sound(MENU_SOUND_CONFIRM);
        menus_hooks.lobby_return_to_global_lobby();
        leave_with_fade(0, MENU_RESULT_MAIN_MENU);
        return 0;
    case MENU_ITEM_RETURN_TO_REPLAYS:
        menu_play_sound(MENU_SOUND_CONFIRM);
        return (uint32_t)menu_back_or_close(0) | MENU_RESULT_REPLAY_LIST;
    case MENU_ITEM_TAKEOVER:
        menu_play_sound(MENU_SOUND_CONFIRM);
        // Closing for player 2 gives 0x1 | 0x2000 = 0x2001.
        return (uint32_t)menu_back_or_close(0) |
               (m.takeover_player ? MENU_RESULT_TAKEOVER_P2 : MENU_RESULT_TAKEOVER_P1);
    case MENU_ITEM_BACK_TO_REPLAY:
        menu_play_sound(MENU_SOUND_CONFIRM);
        return (uint32_t)menu_back_or_close(0) | MENU_RESULT_BACK_TO_REPLAY;
    default:
        // Only a number outside the known kinds is logged; a known kind without an action is
        // silently ignored.
        if (item->kind < 0 || item->kind >= MENU_ITEM_KINDS) menu_log_unknown(MENU_TABLE_KIND, item->kind);
        return 0;
    }
}

// Answers 1 when the menu closed and 0 when it only went back to the online or REPLAYS page.
// request_bits reach the training code only on a real close.
int menu_back_or_close(int request_bits) {
    MenuState& m = menu_state;
    m.redraw = 1;
    // A number still being typed is committed first, so leaving the page by any route keeps it.
    menu_commit_number();
    if (m.deadzones_dirty) {
        m.deadzones_dirty = 0;
        cfg_save();
    }
    if (m.ctx_online_pages && m.page != MENU_PAGE_ONLINE) {
        menu_set_page(MENU_PAGE_ONLINE, 0);
        // The card items are built before the kept selection is checked, since it is compared with
        // their count; a row that no longer exists becomes 0.
        menus_hooks.lobby_build_card_items();
        const int kept = online_menu.selection;
        m.selection = kept >= 0 && kept < online_menu.item_count ? kept : 0;
        return 0;
    }
    if (m.ctx_replays && m.page != MENU_PAGE_REPLAYS) {
        menu_set_page(MENU_PAGE_REPLAYS, m.selection);
        return 0;
    }
    // Changed training settings add bit 2 to whatever the caller asked for, but only in a training
    // fight.
    if (m.training_changed && m.ctx_training_fight) request_bits |= 2;
    if (request_bits) training_request((uint32_t)request_bits);
    m.open = 0;
    menu_draw_state.closing_ms = menu_now_ms();
    // The opacity is kept along with the time because the menu may be closed before it is fully
    // opaque.
    menu_draw_state.opacity_at_close = menu_draw_state.opacity;
    return 1;
}

// ---- The number field.

static int number_digits(void) {
    // As a percentage the value has three decimals: 100000 stands for 60000 in the stored clock
    // rate, so it needs a sixth digit.
    return port_settings.logic_speed_percent ? 6 : 5;
}

int menu_number_type_digit(int character) {
    MenuState& m = menu_state;
    if (!m.open || !m.logic_edit || character < '0' || character > '9') return 0;
    const int digits = number_digits();
    int position = m.logic_edit_digit;
    if (position < 0) position = 0;
    if (position > digits - 1) position = digits - 1;
    int power = 1;
    // The power of ten of the digit under the cursor: with 5 digits and position 1 it is 1000, so
    // typing 5 over 60000 replaces the 0 and gives 65000. The range is not checked until
    // menu_commit_number.
    for (int i = position; i < digits - 1; i++)
        power *= 10;
    const int value = m.logic_edit_value < 0 ? 0 : m.logic_edit_value;
    const int old = (value / power) % 10;
    m.logic_edit_value = value + (character - '0' - old) * power;
    // The cursor stops on the last digit, so further typing overwrites that one.
    if (position < digits - 1) position++;
    m.logic_edit_digit = position;
    m.redraw = 1;
    return 1;
}

// Does nothing unless a number is being edited, so callers need not check first.
void menu_commit_number(void) {
    MenuState& m = menu_state;
    if (!m.logic_edit) return;
    m.logic_edit = 0;
    long long value = m.logic_edit_value;
    // Percent to clock rate is times 3/5, and the + 2 rounds to nearest: 100001 gives 300005 / 5 =
    // 60001. The limits below come after this, so they hold for both ways of typing; 115000
    // percent units meet the upper one exactly.
    if (port_settings.logic_speed_percent) value = (value * 3 + 2) / 5;
    if (value < 48000) value = 48000;
    if (value > 69000) value = 69000;
    cfg_write_int(&port_settings.clock_rate_mhz, (int32_t)value);
    cfg_save();
    m.redraw = 1;
}

// ---- PATCH NOTES.

uint32_t menu_patch_notes_keys(uint32_t buttons) {
    MenuNotesView& v = menu_notes_view;
    if (buttons & (MENU_CONFIRM | MENU_BACK)) {
        menu_play_sound(MENU_SOUND_BACK);
        return (uint32_t)menu_back_or_close(0);
    }
    // The count is held within the line_y array, because the paging below indexes by it.
    const int count = v.line_count < 0                  ? 0
                      : v.line_count > MENU_NOTES_LINES ? MENU_NOTES_LINES
                                                        : v.line_count;
    int first = v.first_line;
    if (buttons & MENU_UP) first--;
    if (buttons & MENU_DOWN) first++;
    // Up or down may just have moved first outside the lines, so it is checked again before it is
    // used as an index.
    if ((buttons & (MENU_TAB_PREVIOUS | MENU_TAB_NEXT)) && first >= 0 && first < count) {
        // A page jump covers at most 85% of the view, leaving some lines in sight: with a height
        // of 400, going back from y 1000 stops at the earliest line at 660 or below it on the
        // page.
        const double here = v.line_y[first], reach = 0.85 * v.view_height;
        if (buttons & MENU_TAB_PREVIOUS) {
            int to = first;
            while (to > 0 && here - v.line_y[to - 1] <= reach)
                to--;
            first = to;
        } else {
            int to = first;
            while (to + 1 < count && v.line_y[to + 1] - here <= reach)
                to++;
            first = to;
        }
    }
    // The upper limit comes first, so a negative last_first_line still ends at 0.
    if (first > v.last_first_line) first = v.last_first_line;
    if (first < 0) first = 0;
    if (first != v.first_line) {
        v.first_line = first;
        menu_play_sound(MENU_SOUND_CHANGE);
        menu_state.redraw = 1;
    }
    return 0;
}

// ---- The updater.

int menu_start_update(void) {
    // The quit is requested only after the updater has started; a failed start changes nothing
    // here and answers 0.
    if (!menus_hooks.setup_start_updater(0)) return 0;
    online_menu.quit_request = 1;
    return 1;
}
