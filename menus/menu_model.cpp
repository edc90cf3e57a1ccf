// The port menu's model: its state record, the openers, the page switch with the marks the
// drawing needs, and the building of every page's items from the settings and the game.
#include "game/training/training.h"
#include "menus/menu_state.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_pages.h"
#include "menus/menu_translate.h"
#include "online/netset.h"
#include "online/online_menu.h"
#include "base/cfg.h"
#include "menus/menu_game.h"
#include "menus/menu_lobby.h"
#include "menus/menu_shell.h"
#include "menus/menus_hooks.h"
#include "base/log.h"

// Keeps the one shared menu record and turns the current page into a list of items. An opener
// resets the record, samples the game's situation into the ctx_ flags and sets the page;
// menu_build_items then reads those flags, the settings and the game to fill the list. menu_open
// and menu_set_page leave the old items in place, so the list must be built again after them.
// Flags for a particular screen are set after menu_open, which clears them. menu_set_page also
// records what the drawing needs to fade between pages, and menu_page_parent gives the way back.
MenuState menu_state;
int32_t menu_player;
// Optional hook, null by default, that receives the name of some entry points as they are called.
// Every call site tests it first.
void (*menu_loop_trace)(const char* call);

namespace {

uint64_t system_now(void) {
    return GetTickCount64();
}
// The clock behind menu_now_ms, in milliseconds. It is a pointer so that a test can supply its own
// time for the card and crossfade stamps.
uint64_t (*g_now)(void) = system_now;

const char* tr(const char* text) {
    return menu_translate(text);
}

} // namespace

uint64_t menu_now_ms(void) {
    return g_now();
}

void menu_set_clock_for_tests(uint64_t (*now)(void)) {
    // Null puts the system clock back.
    g_now = now ? now : system_now;
}

// max is the number of bytes that may be copied, not the buffer size: the closing zero can land on
// out[max], so callers pass their size minus one. Null text is copied as an empty string.
void menu_copy_text(char* out, int max, const char* text) {
    if (!out || max < 0) return;
    if (!text) text = "";
    // Looking one byte past max is enough to tell a text that fits exactly from one that must be
    // cut, without measuring the whole string.
    int n = (int)strnlen(text, (size_t)max + 1);
    if (n > max) {
        n = max;
        // Never end inside a UTF-8 sequence: step back over continuation bytes, and over the
        // lead byte when its sequence does not fit whole.
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
            n--;
    }
    memcpy(out, text, (size_t)n);
    out[n] = 0;
}

// ---- Items.

MenuItem* menu_add_item(int kind, int index, const char* label, const char* value, const char* help) {
    // Appends one row to the list and returns it so that the caller can fill in more, such as
    // value2. Label and value are copied, but help is kept as a pointer, so its text must outlive
    // the item.
    MenuState& m = menu_state;
    // At the limit the count stays put and the new item replaces the last one. The returned
    // pointer is therefore usable in either case.
    if (m.item_count < MENU_ITEM_LIMIT) m.item_count++;
    MenuItem* item = &m.items[m.item_count - 1];
    memset(item, 0, sizeof *item);
    item->kind = kind;
    item->index = index;
    menu_copy_text(item->label, MENU_LABEL_SIZE - 1, label);
    if (value) menu_copy_text(item->value, MENU_VALUE_SIZE - 1, value);
    item->help = help;
    // A pending gap is used up by the next item, whatever happens to it: the first item of a page
    // gets no space above it, and the flag is cleared all the same.
    item->gap_before = m.item_count > 1 ? m.gap_next : 0;
    m.gap_next = 0;
    return item;
}

// Asks for space above the next item added. It is a flag, so two calls in a row give one gap, and
// a gap with no item after it is dropped when the next build starts.
static void gap(void) {
    menu_state.gap_next = 1;
}

static const char* on_off(int flag) {
    return tr(flag ? "On" : "Off");
}

// ---- The pages' items.

static void build_settings_over_replay(void) {
    const int k = shell_takeover_state();
    if (k == 2) {
        menu_add_item(MENU_ITEM_BACK_TO_REPLAY, 0, tr("Back to Replay"), nullptr, nullptr);
        gap();
    } else if (k == 1) {
        menu_add_item(MENU_ITEM_TAKEOVER, 0, tr("Takeover"),
                      tr(menu_state.takeover_player ? "Player 2" : "Player 1"), nullptr);
        gap();
    }
    menu_add_item(MENU_ITEM_REPLAY_OVERLAYS, 0, tr("Replay Overlays"), nullptr, nullptr);
    menu_add_item(MENU_ITEM_OPTIONS, 0, tr("Options"), nullptr, nullptr);
    gap();
    if (k != 2) menu_add_item(MENU_ITEM_RETURN_TO_REPLAYS, 0, tr("Return to Replays List"), nullptr, nullptr);
    menu_add_item(MENU_ITEM_QUIT_GAME, 0, tr("Quit Game"), nullptr, nullptr);
}

static void build_settings(void) {
    const MenuState& m = menu_state;
    // The replay has its own rows, so nothing below needs to allow for it.
    if (m.ctx_replay) {
        build_settings_over_replay();
        return;
    }
    // True while a training match is waiting and neither a set, arcade nor versus is on. It
    // decides both the Stop Searching row and whether the way out leads to the lobby instead of
    // the title.
    const int lobby_training = training_match_state.waiting && !m.ctx_online_set && !m.ctx_replay &&
                               !m.ctx_arcade_game && !m.ctx_versus_game;
    int command_list = 0;
    // The order matters because several flags can be set at once. Training wins; in an online set
    // the list needs a running versus fight; in arcade or versus it needs a running fight of
    // either kind. On the select screens the row is therefore missing.
    if (m.ctx_training_fight)
        command_list = 1;
    else if (m.ctx_online_set)
        command_list = m.ctx_versus_fight;
    else if (m.ctx_arcade_game || m.ctx_versus_game)
        command_list = m.ctx_arcade_fight || m.ctx_versus_fight;
    if (m.ctx_training_fight) {
        menu_add_item(MENU_ITEM_DUMMY_SETTINGS, 0, tr("Dummy Settings"), nullptr, nullptr);
        menu_add_item(MENU_ITEM_PLAYER_SETTINGS, 0, tr("Player Settings"), nullptr, nullptr);
        menu_add_item(MENU_ITEM_TRAINING_OPTIONS, 0, tr("Training Options"), nullptr, nullptr);
        gap();
    }
    if (shell_states_allowed()) {
        menu_add_item(MENU_ITEM_SAVE_STATES, 0, tr("Save States"), nullptr, nullptr);
        gap();
    }
    if (command_list) menu_add_item(MENU_ITEM_COMMAND_LIST, 0, tr("Command List"), nullptr, nullptr);
    menu_add_item(MENU_ITEM_OPTIONS, 0, tr("Options"), nullptr, nullptr);
    if (lobby_training && lobby_ui_snapshot.seeking) {
        gap();
        menu_add_item(MENU_ITEM_STOP_SEARCHING, 0, tr("Stop Searching"), nullptr, nullptr);
    }
    gap();
    // Arcade and versus offer the select screen just outside an online set, since the versus flags
    // can be set during a set too.
    if (m.ctx_training_fight || m.ctx_training_select ||
        ((m.ctx_arcade_game || m.ctx_versus_game) && !m.ctx_online_set))
        menu_add_item(MENU_ITEM_CHARACTER_SELECT, 0, tr("Character Select"), nullptr, nullptr);
    // At most one way out is listed, and the first match wins: leaving the set, then the lobby
    // behind a waiting training match, then the title. When none applies, Quit Game stands alone.
    if (m.ctx_online_set) {
        const char* help = netset_is_watching() ? "Stops watching the set."
                                                : "Ends the set for both players and passes your turn on.";
        menu_add_item(MENU_ITEM_RETURN_TO_ROOM, 0,
                      tr(online_menu.set_from_lobby ? "Return to Global Lobby" : "Return to Room"), nullptr,
                      help);
    } else if (lobby_training) {
        menu_add_item(MENU_ITEM_LOBBY_FROM_TRAINING, 0, tr("Return to Global Lobby"), nullptr, nullptr);
    } else if (m.ctx_training_fight || m.ctx_training_select || m.ctx_arcade_game || m.ctx_versus_game ||
               m.ctx_replays) {
        menu_add_item(MENU_ITEM_RETURN_TO_TITLE, 0, tr("Return to Title"), nullptr, nullptr);
    }
    menu_add_item(MENU_ITEM_QUIT_GAME, 0, tr("Quit Game"), nullptr, nullptr);
}

static void build_display(void) {
    const PortSettings& s = port_settings;
    MenuMonitorRect monitors[MENU_MONITORS_MAX];
    // Monitors are numbered from 1 in the settings and from 0 in the array. A number outside the
    // list is shown as monitor 1 without changing the setting, and with no monitor found the row
    // reads "1  (0 x 0)".
    const int count = menu_list_monitors(monitors, MENU_MONITORS_MAX);
    int monitor = s.monitor;
    if (monitor < 1 || monitor > count) monitor = 1;
    long width = 0, height = 0;
    if (count > 0) {
        width = monitors[monitor - 1].right - monitors[monitor - 1].left;
        height = monitors[monitor - 1].bottom - monitors[monitor - 1].top;
    }
    char value[MENU_VALUE_SIZE];
    snprintf(value, sizeof value, "%d  (%ld x %ld)", monitor, width, height);
    menu_add_item(MENU_ITEM_MONITOR, 0, tr("Monitor"), value, "The monitor the game is shown on.");
    menu_add_item(MENU_ITEM_MODE, 0, tr("Mode"), tr(s.borderless ? "Borderless" : "Windowed"),
                  "Borderless has the least amount of delay. Windows DWM adds a small amount of latency in "
                  "Windowed mode.");
    if (!s.borderless) {
        snprintf(value, sizeof value, "%d x %d", (int)s.window_width, (int)s.window_height);
        menu_add_item(MENU_ITEM_WINDOW_SIZE, 0, tr("Window size"), value, nullptr);
    }
    // In windowed mode the row reads off whatever s.vsync holds; the stored choice is kept and
    // shows again in borderless mode.
    menu_add_item(
        MENU_ITEM_VSYNC, 0, tr("Vertical Sync"), s.borderless ? on_off(s.vsync) : tr("Off (windowed)"),
        "The original hardware has VSYNC so use it for a 1:1 experience.\nAlways off in windowed mode.");
    gap();
    menu_add_item(MENU_ITEM_RANK_PANEL, 0, tr("CPU rank panel"), on_off(s.rank_panel),
                  "Shows the computer's rank information in arcade mode.");
    menu_add_item(MENU_ITEM_FPS_COUNTER, 0, tr("FPS Counter"), on_off(s.fps_counter), nullptr);
    gap();
    static const char* const filters[4] = {"Off", "Scanlines Light", "Scanlines Dark", "Slot Mask"};
    // The double modulo brings any stored number into 0-3, negative ones included: -1 % 4 is -1 in
    // C++, plus 4 gives 3, so "Slot Mask" is shown, and 5 gives 1.
    menu_add_item(MENU_ITEM_CRT_FILTERS, 0, tr("CRT Filters"), tr(filters[((s.crt_filter % 4) + 4) % 4]),
                  nullptr);
    if (menu_state.ctx_options_screen) {
        gap();
        // Works on a copy, because cutting off the extension must not alter the stored file name.
        // Only the part from the last dot goes: "a.b.png" is shown as "a.b".
        char name[260];
        menu_copy_text(name, 259, s.wallpaper);
        char* dot = strrchr(name, '.');
        if (dot) *dot = 0;
        menu_add_item(MENU_ITEM_WALLPAPER, 0, tr("Wallpaper"), s.wallpaper[0] ? name : tr("Off"), nullptr);
    }
}

// A pad binding's name on the INPUT page.
static const char* pad_name(int32_t code) {
    switch (code) {
    case PAD_LS_UP:
        return "ls up";
    case PAD_LS_DOWN:
        return "ls down";
    case PAD_LS_LEFT:
        return "ls left";
    case PAD_LS_RIGHT:
        return "ls right";
    default:
        return input_pad_button_name(code);
    }
}

static void build_input(void) {
    // Display order of the actions: action 4 is moved down to sit between 10 and 11. The item's
    // index carries the action number, not the row, so the order can change without touching which
    // binding a row stands for.
    static const int order[CFG_ACTIONS] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 4, 11, 12, 13};
    for (int i = 0; i < CFG_ACTIONS; i++) {
        const int action = order[i];
        char value[MENU_VALUE_SIZE];
        char key[32];
        // Each column reads "key  /  pad". The key name is cut to 31 bytes, and the whole text to
        // the value's size.
        snprintf(key, sizeof key, "%s", input_key_name(port_settings.keys[0][action]));
        snprintf(value, sizeof value, "%s  /  %s", key, pad_name(port_settings.pads[0][action]));
        MenuItem* item =
            menu_add_item(MENU_ITEM_BINDING, action, tr(cfg_actions[action].label), value, nullptr);
        snprintf(key, sizeof key, "%s", input_key_name(port_settings.keys[1][action]));
        snprintf(value, sizeof value, "%s  /  %s", key, pad_name(port_settings.pads[1][action]));
        // Player 2's bindings go into the second column of the same row; menu_add_item has no
        // parameter for it and has left it zeroed.
        menu_copy_text(item->value2, MENU_VALUE_SIZE - 1, value);
    }
    menu_add_item(MENU_ITEM_ONLINE_CHAT, 0, tr("Online Chat"), input_key_name(shell_chat_key()), nullptr);
    gap();
    menu_add_item(MENU_ITEM_ANALOG_DEADZONES, 0, tr("Analog Deadzones"), nullptr, nullptr);
}

static void build_options(void) {
    const MenuState& m = menu_state;
    menu_add_item(MENU_ITEM_INPUT, 0, tr("Input"), nullptr, nullptr);
    // During an online set the Display, Preload and update rows are left out, so row numbers
    // differ between situations. Look rows up by kind with menu_item_on_page instead of assuming a
    // position.
    if (!m.ctx_online_set) menu_add_item(MENU_ITEM_DISPLAY, 0, tr("Display"), nullptr, nullptr);
    menu_add_item(MENU_ITEM_SOUND, 0, tr("Sound"), nullptr, nullptr);
    if (m.ctx_options_screen) menu_add_item(MENU_ITEM_GAME_OPTIONS, 0, tr("Game Options"), nullptr, nullptr);
    gap();
    if (m.ctx_options_screen) {
        static const char* const kinds[3] = {"Ratio", "3 on 3", "Single"};
        // The ranking kind is wrapped into 0-2 in the same way as the CRT filter, so a negative or
        // too large value still picks a name.
        menu_add_item(MENU_ITEM_ARCADE_RANKING, 0, tr("Arcade Ranking"),
                      tr(kinds[((m.ranking_kind % 3) + 3) % 3]), nullptr);
    }
    static const char* const prompts[4] = {"Auto", "Type 1", "Type 2", "Type 3"};
    menu_add_item(MENU_ITEM_BUTTON_PROMPTS, 0, tr("Button Prompts"),
                  tr(prompts[((port_settings.button_prompts % 4) + 4) % 4]), nullptr);
    if (!m.ctx_online_set) {
        char value[MENU_VALUE_SIZE];
        menu_preload_text(port_settings.preload, value, sizeof value);
        menu_add_item(
            MENU_ITEM_PRELOAD, 0, tr("Preload on boot"), value,
            "HDD (Slow Read): Textures are preloaded on boot instead of reading them in real time.\n"
            "SSD/NVMe: Textures read from the disk as needed (menus only).");
    }
    // The language can be changed just outside the online pages and with no set in any state. Both
    // names are written in their own language and are not translated.
    if (!m.ctx_online_pages && netset_state() == 0)
        menu_add_item(MENU_ITEM_LANGUAGE, 0, tr("Language"), port_settings.japanese ? "日本語" : "English",
                      nullptr);
    gap();
    if (!m.ctx_online_set)
        menu_add_item(MENU_ITEM_CHECK_FOR_UPDATES, 0, tr("Check For Updates"), nullptr,
                      "Looks for a newer version of the game.");
}

static void build_dummy_settings(void) {
    // The side rows are built first, since Reversals is then inserted among them and not appended.
    menu_side_rows_build(0);
    // Reversals goes right below the first Dummy state row.
    MenuState& m = menu_state;
    // The insertion needs one free place; with a full list the page goes without the Reversals
    // row.
    if (m.item_count >= MENU_ITEM_LIMIT) return;
    for (int i = 0; i < m.item_count; i++) {
        if (!menu_row_shows_dummy_state(&m.items[i])) continue;
        // Opens a hole behind row i. With 5 items and the match at 1, the 3 items at 2-4 move to
        // 3-5 and Reversals takes 2. memmove is needed because the two ranges overlap.
        memmove(&m.items[i + 2], &m.items[i + 1], sizeof(MenuItem) * (size_t)(m.item_count - i - 1));
        MenuItem* item = &m.items[i + 1];
        // The hole still holds the bytes of the item that was moved, so it is cleared before being
        // filled. The moved item keeps its own gap_before.
        memset(item, 0, sizeof *item);
        item->kind = MENU_ITEM_REVERSALS;
        menu_copy_text(item->label, MENU_LABEL_SIZE - 1, tr("Reversals"));
        m.item_count++;
        return;
    }
}

static void build_training_options(void) {
    const PortSettings& s = port_settings;
    // training_overlays: frame_data, attack_data, inputs, hitboxes, cancel_tint
    menu_add_item(MENU_ITEM_SHOW_DATA, 0, tr("Show data"), on_off(s.training_overlays[1]), nullptr);
    menu_add_item(MENU_ITEM_SHOW_INPUTS, 0, tr("Show inputs"), on_off(s.training_overlays[2]), nullptr);
    menu_add_item(MENU_ITEM_SHOW_FRAME_DATA, 0, tr("Show frame data"), on_off(s.training_overlays[0]),
                  nullptr);
    menu_add_item(MENU_ITEM_SHOW_HITBOXES, 0, tr("Show hitboxes"), on_off(s.training_overlays[3]), nullptr);
    gap();
    // The bytes C2 A0 are a UTF-8 non-breaking space, which holds "Purple for Dodge Attack"
    // together. The literal is split after each one because a hex escape takes in all hex digits
    // that follow, and f, D and A are hex digits.
    menu_add_item(MENU_ITEM_CANCEL_COLORS, 0, tr("Cancel Colors"), on_off(s.training_overlays[4]),
                  "Blue for Special, Green for Super and Special, Purple\xC2\xA0"
                  "for\xC2\xA0"
                  "Dodge\xC2\xA0"
                  "Attack");
    char value[MENU_VALUE_SIZE];
    if (s.input_delay == 0)
        snprintf(value, sizeof value, "%s", tr("Off"));
    else
        snprintf(value, sizeof value, "%dF", (int)s.input_delay);
    menu_add_item(MENU_ITEM_INPUT_DELAY, 0, tr("Input delay"), value, nullptr);
    menu_logic_speed_text(value, sizeof value);
    menu_add_item(MENU_ITEM_LOGIC_SPEED, 0, tr("Logic Speed"), value, nullptr);
}

static void build_confirm(void) {
    const int state = menu_state.confirm_state;
    // These three states are plain messages with nothing to choose, so the card gets no items and
    // the selection ends at -1.
    if (state == MENU_CONFIRM_NO_UPDATES || state == MENU_CONFIRM_UNREACHABLE ||
        state == MENU_CONFIRM_UPDATE_FAILED)
        return;
    menu_add_item(MENU_ITEM_YES, 0, tr("Yes"), nullptr, "");
    menu_add_item(MENU_ITEM_NO, 0, tr("No"), nullptr, "");
}

static void build_slots(void) {
    MenuState& m = menu_state;
    for (int slot = 0; slot < MENU_STATE_SLOTS; slot++) {
        char label[MENU_LABEL_SIZE];
        if (slot == 0)
            snprintf(label, sizeof label, "%s", tr("Quick slot (F5 / F9)"));
        else
            snprintf(label, sizeof label, tr("Slot %d"), slot);
        if (slot == 1) gap();
        char text[MENU_VALUE_SIZE] = "";
        // The help text lives in the menu record because the item keeps a pointer to it; a local
        // buffer would be gone by the time it is drawn.
        m.slot_help[slot][0] = 0;
        if (!menu_state_describe_seen(slot, text, sizeof text, m.slot_help[slot], MENU_SLOT_HELP_SIZE)) {
            snprintf(text, sizeof text, "%s", tr("Empty"));
            // Cleared again, so that anything a failed description may have written is not shown
            // for an empty slot.
            m.slot_help[slot][0] = 0;
        }
        menu_add_item(MENU_ITEM_STATE_SLOT, slot, label, text, m.slot_help[slot]);
    }
}

static void build_sound(void) {
    const PortSettings& s = port_settings;
    char value[MENU_VALUE_SIZE];
    // Volumes are stored in tenths: 7 is shown as "70%".
    snprintf(value, sizeof value, "%d%%", (int)s.music * 10);
    menu_add_item(MENU_ITEM_MUSIC_VOLUME, 0, tr("Music volume"), value, nullptr);
    snprintf(value, sizeof value, "%d%%", (int)s.sound_effects * 10);
    menu_add_item(MENU_ITEM_SFX_VOLUME, 0, tr("SFX volume"), value, nullptr);
    gap();
    menu_add_item(MENU_ITEM_OUTPUT, 0, tr("Output"), tr(s.mono ? "Mono" : "Stereo"), nullptr);
    menu_add_item(MENU_ITEM_PAUSE_MENU_SFX, 0, tr("Pause menu SFX"), on_off(s.menu_sounds), nullptr);
}

static void build_game_options(void) {
    for (int row = 0; row < MENU_GAME_OPTION_ROWS; row++) {
        // Spaces the options into groups: rows 0-2, rows 3-4, and the rest from 5 on.
        if (row == 3 || row == 5) gap();
        char value[MENU_VALUE_SIZE];
        menu_game_option_text(row, menu_game_option_get(row), value, sizeof value);
        menu_add_item(MENU_ITEM_GAME_OPTION, row, tr(menu_game_option_label(row)), value, nullptr);
    }
}

static void build_replay_overlays(void) {
    const int32_t* o = port_settings.replay_overlays; // frame_data, attack_data, inputs, hitboxes
    // These rows use the same item kinds as TRAINING OPTIONS but show a separate array. A row's
    // kind alone does not tell which setting it stands for; the page is needed as well.
    menu_add_item(MENU_ITEM_SHOW_DATA, 0, tr("Show data"), on_off(o[1]), nullptr);
    menu_add_item(MENU_ITEM_SHOW_INPUTS, 0, tr("Show inputs"), on_off(o[2]), nullptr);
    menu_add_item(MENU_ITEM_SHOW_FRAME_DATA, 0, tr("Show frame data"), on_off(o[0]), nullptr);
    menu_add_item(MENU_ITEM_SHOW_HITBOXES, 0, tr("Show hitboxes"), on_off(o[3]), nullptr);
}

static void build_reversals(void) {
    for (int row = 0; row < TRAINING_REVERSAL_ROWS; row++) {
        char label[MENU_LABEL_SIZE], value[MENU_VALUE_SIZE];
        // Slots are shown from 1 while the item's index stays 0-based.
        snprintf(label, sizeof label, tr("Slot %d"), row + 1);
        menu_reversal_row_text(row, value, sizeof value);
        menu_add_item(MENU_ITEM_REVERSAL_SLOT, row, label, value, nullptr);
    }
}

static void build_choose_a_move(void) {
    MenuState& m = menu_state;
    static MoveChoice choices[MENU_MOVE_CHOICES];
    int count = menu_move_choices(m.move_category, choices);
    // The count is limited to the array, so neither choices nor the per-row choose_ arrays are
    // read past the moves listed here.
    if (count > MENU_MOVE_CHOICES) count = MENU_MOVE_CHOICES;
    for (int j = 0; j < count; j++) {
        const MoveChoice& c = choices[j];
        char value[MENU_VALUE_SIZE] = "";
        // Limited to 0-3. At 0 the value stays empty, and the roll cancel suffix is not shown
        // either.
        const int variants = c.variant_count < 0 ? 0 : c.variant_count > 3 ? 3 : c.variant_count;
        if (variants > 0) {
            // The stored pick may come from a move with more variants, so it wraps: pick 2 on a
            // move with 2 variants shows variant 0.
            const char* name = c.variants[m.choose_variant[j] % variants];
            if (!name) name = "";
            // variants_final marks names to be shown as they are, without translation. With roll
            // cancel chosen the value becomes the name followed by " + RC".
            snprintf(value, sizeof value, "%s%s%s", c.variants_final ? name : tr(name),
                     m.choose_roll_cancel[j] ? " + " : "", m.choose_roll_cancel[j] ? "RC" : "");
        }
        // Keeps the limited count beside the row, so that code working on the row need not fetch
        // the choices again.
        m.choose_variant_count[j] = (uint8_t)variants;
        menu_add_item(MENU_ITEM_MOVE, j, c.label, value, nullptr);
    }
}

static void build_delay_settings(void) {
    // The row may be missing; the page then shows a delay of 0 and a count of 1 instead of
    // failing.
    const ReversalRow* row = menu_reversal_row(menu_state.reversal_row);
    char value[MENU_VALUE_SIZE];
    snprintf(value, sizeof value, tr("%dF"), row ? (int)row->delay : 0);
    menu_add_item(MENU_ITEM_REVERSAL_DELAY, 0, tr("Delay"), value, nullptr);
    // Count belongs to tab 1 alone. Stored counts below 1 are shown as 1.
    if (menu_state.reversal_tab == 1) {
        const int count = row && row->count > 1 ? row->count : 1;
        snprintf(value, sizeof value, "%d", count);
        menu_add_item(MENU_ITEM_REVERSAL_COUNT, 0, tr("Count"), value, nullptr);
    }
}

static void build_counter_skill(void) {
    const int8_t* skills = training_side_skills(menu_state.counter_side);
    char value[MENU_VALUE_SIZE];
    // In the skill record entry 4 is the delay and entry 3 the count, the reverse of the order
    // shown.
    snprintf(value, sizeof value, "%df", (int)skills[4]);
    menu_add_item(MENU_ITEM_COUNTER_DELAY, 0, tr("Delay"), value, nullptr);
    snprintf(value, sizeof value, "%d", (int)skills[3]);
    menu_add_item(MENU_ITEM_COUNTER_COUNT, 0, tr("Count"), value, nullptr);
}

static void build_deadzones(void) {
    static const char* const labels[CFG_DEADZONES] = {"LT", "RT", "Left Stick", "Right Stick"};
    // The mask keeps the player at 0 or 1, so the settings array is not read outside its two rows.
    const int player = menu_state.deadzone_player & 1;
    for (int i = 0; i < CFG_DEADZONES; i++) {
        char value[MENU_VALUE_SIZE];
        snprintf(value, sizeof value, "%d%%", (int)port_settings.deadzones[player][i]);
        menu_add_item(MENU_ITEM_DEADZONE, i, tr(labels[i]), value, nullptr);
    }
}

// Rebuilds the item list of m.page from nothing, then pulls the selection back onto it. It reads
// the ctx_ flags but does not sample them, so they must be current. It asks for no redraw;
// menu_rebuild does both.
void menu_build_items(void) {
    MenuState& m = menu_state;
    const int page = m.page;
    // For these two pages the list and the selection are left untouched, so m.items may still hold
    // another page's rows.
    if (page == MENU_PAGE_REPLAYS || page == MENU_PAGE_PATCH_NOTES) return;
    m.item_count = 0;
    m.gap_next = 0;
    switch (page) {
    case MENU_PAGE_SETTINGS:
        build_settings();
        break;
    case MENU_PAGE_DISPLAY:
        build_display();
        break;
    case MENU_PAGE_INPUT:
        build_input();
        break;
    case MENU_PAGE_OPTIONS:
        build_options();
        break;
    case MENU_PAGE_DUMMY_SETTINGS:
        build_dummy_settings();
        break;
    case MENU_PAGE_PLAYER_SETTINGS:
        menu_side_rows_build(1);
        break;
    case MENU_PAGE_TRAINING_OPTIONS:
        build_training_options();
        break;
    case MENU_PAGE_CONFIRM:
        build_confirm();
        break;
    case MENU_PAGE_SAVE_STATES:
        menu_add_item(MENU_ITEM_SAVE, 0, tr("Save"), nullptr, nullptr);
        menu_add_item(MENU_ITEM_LOAD, 0, tr("Load"), nullptr, nullptr);
        break;
    case MENU_PAGE_STATE_SLOTS:
        build_slots();
        break;
    case MENU_PAGE_SOUND:
        build_sound();
        break;
    case MENU_PAGE_GAME_OPTIONS:
        build_game_options();
        break;
    case MENU_PAGE_ONLINE:
        menus_hooks.lobby_build_card_items();
        // The online card keeps its own list; the selection indexes it.
        if (m.selection >= online_menu.item_count) m.selection = online_menu.item_count - 1;
        return;
    case MENU_PAGE_REPLAY_OVERLAYS:
        build_replay_overlays();
        break;
    case MENU_PAGE_REVERSALS:
        build_reversals();
        break;
    case MENU_PAGE_CHOOSE_A_MOVE:
        build_choose_a_move();
        break;
    case MENU_PAGE_DELAY_SETTINGS:
        build_delay_settings();
        break;
    case MENU_PAGE_COUNTER_SKILL:
        build_counter_skill();
        break;
    case MENU_PAGE_ANALOG_DEADZONES:
        build_deadzones();
        break;
    default:
        break; // COMMAND LIST, HELP, 13: no items
    }
    // Just the upper end is limited. A page without items leaves the selection at -1, so check it
    // before using it as an index.
    if (m.selection >= m.item_count) m.selection = m.item_count - 1;
}

// The index of an item of kind on page (the last of them, or the first with index when index
// is 0 or more), 0 when there is none; the page and the selection are left as they were.
static int find_on_page(int page, int kind, int index) {
    MenuState& m = menu_state;
    const int saved_page = m.page, saved_selection = m.selection;
    m.page = page;
    menu_build_items();
    int found = -1;
    for (int i = 0; i < m.item_count; i++) {
        if (m.items[i].kind != kind) continue;
        // Without an index the search runs on, so the last match wins; with one, the found < 0
        // test holds on to the first match.
        if (index < 0) found = i;
        if (index >= 0 && m.items[i].index == index && found < 0) found = i;
    }
    m.page = saved_page;
    // The first build may have cut the selection to the other page's length, so it is put back
    // before the current page is built.
    m.selection = saved_selection;
    menu_build_items();
    // Put back once more because that build limits it too; the caller's value survives even when
    // it lies beyond the list.
    m.selection = saved_selection;
    return found < 0 ? 0 : found;
}

int menu_item_on_page(int page, int kind) {
    return find_on_page(page, kind, -1);
}

int menu_item_with_index_on_page(int page, int kind, int index) {
    // A negative index is raised to 0, since below 0 find_on_page would ignore the index and
    // return the last item of the kind.
    return find_on_page(page, kind, index < 0 ? 0 : index);
}

// ---- Titles and parents.

const char* menu_page_title(void) {
    MenuState& m = menu_state;
    switch (m.page) {
    case MENU_PAGE_DISPLAY:
        return "DISPLAY";
    case MENU_PAGE_INPUT:
        return "INPUT";
    case MENU_PAGE_OPTIONS:
        return "OPTIONS";
    case MENU_PAGE_DUMMY_SETTINGS:
        return "DUMMY SETTINGS";
    case MENU_PAGE_PLAYER_SETTINGS:
        return "PLAYER SETTINGS";
    case MENU_PAGE_TRAINING_OPTIONS:
        return "TRAINING OPTIONS";
    case MENU_PAGE_SAVE_STATES:
        return "SAVE STATES";
    case MENU_PAGE_STATE_SLOTS:
        return m.save_mode ? "SAVE STATE" : "LOAD STATE";
    case MENU_PAGE_SOUND:
        return "SOUND";
    case MENU_PAGE_GAME_OPTIONS:
        return "GAME OPTIONS";
    case MENU_PAGE_REPLAY_OVERLAYS:
        return "REPLAY OVERLAYS";
    case MENU_PAGE_REVERSALS:
        return "REVERSALS";
    case MENU_PAGE_CHOOSE_A_MOVE:
        return "CHOOSE A MOVE";
    case MENU_PAGE_DELAY_SETTINGS:
        return "Delay settings";
    case MENU_PAGE_COUNTER_SKILL:
        return "COUNTER SKILL";
    case MENU_PAGE_HELP:
        return "HELP";
    case MENU_PAGE_ANALOG_DEADZONES:
        return "ANALOG DEADZONES";
    case MENU_PAGE_PATCH_NOTES:
        return "PATCH NOTES";
    case MENU_PAGE_CONFIRM:
        break;
    default:
        return "SETTINGS";
    }
    switch (m.confirm_state) {
    case MENU_CONFIRM_QUIT:
        return "Quit the game?";
    case MENU_CONFIRM_TITLE:
        return "Go back to the title screen?";
    case MENU_CONFIRM_CLEAR_RANKINGS:
        return "Clear all rankings?";
    case MENU_CONFIRM_RETURN_TO_ROOM:
        return "Return to the room?";
    case MENU_CONFIRM_SAVE_SLOT:
        if (m.state_slot <= 0) return "Save to the quick slot?";
        // The question is written into the menu record so that the pointer stays valid after the
        // return. It holds until the next slot question overwrites it.
        snprintf(m.question, sizeof m.question, "Save to slot %d?", (int)m.state_slot);
        return m.question;
    case MENU_CONFIRM_UPDATE_FOUND:
        return "Update found.\nWant to update?";
    case MENU_CONFIRM_NO_UPDATES:
        return "No updates found.";
    case MENU_CONFIRM_UNREACHABLE:
        return "Couldn't reach the server.";
    case MENU_CONFIRM_UPDATE_FAILED:
        return "The update could not start.";
    case MENU_CONFIRM_RESTORE_DEFAULTS:
        return m.restore_player ? "Restore Player 2's defaults?" : "Restore Player 1's defaults?";
    default:
        // A sub-state no card has: the card shows nothing it could not draw (logged once).
        static int logged;
        if (!logged) {
            logged = 1;
            log_line("menu: the confirmation card has no question for its state %d", (int)m.confirm_state);
        }
        return "";
    }
}

// Gives the page that Back leads to and the kind of the item there that opened this one, for the
// selection to return to. A kind of -1 means that the kind does not identify the row and the
// caller must choose it. Without a parent it returns 0 and leaves both outputs unwritten; either
// may be null.
int menu_page_parent(int page, int* parent, int* kind) {
    const MenuState& m = menu_state;
    int p = -1, k = 0;
    switch (page) {
    case MENU_PAGE_DISPLAY:
        p = MENU_PAGE_OPTIONS, k = MENU_ITEM_DISPLAY;
        break;
    case MENU_PAGE_INPUT:
        p = MENU_PAGE_OPTIONS, k = MENU_ITEM_INPUT;
        break;
    case MENU_PAGE_OPTIONS:
        p = MENU_PAGE_SETTINGS, k = MENU_ITEM_OPTIONS;
        break;
    case MENU_PAGE_DUMMY_SETTINGS:
        p = MENU_PAGE_SETTINGS, k = MENU_ITEM_DUMMY_SETTINGS;
        break;
    case MENU_PAGE_PLAYER_SETTINGS:
        p = MENU_PAGE_SETTINGS, k = MENU_ITEM_PLAYER_SETTINGS;
        break;
    case MENU_PAGE_TRAINING_OPTIONS:
        p = MENU_PAGE_SETTINGS, k = MENU_ITEM_TRAINING_OPTIONS;
        break;
    case MENU_PAGE_COMMAND_LIST:
        p = MENU_PAGE_SETTINGS, k = MENU_ITEM_COMMAND_LIST;
        break;
    case MENU_PAGE_SAVE_STATES:
        p = MENU_PAGE_SETTINGS, k = MENU_ITEM_SAVE_STATES;
        break;
    case MENU_PAGE_STATE_SLOTS:
        // The answer depends on save_mode here, and on counter_side and confirm_state below, so
        // ask before changing those.
        p = MENU_PAGE_SAVE_STATES, k = m.save_mode ? MENU_ITEM_SAVE : MENU_ITEM_LOAD;
        break;
    case MENU_PAGE_SOUND:
        p = MENU_PAGE_OPTIONS, k = MENU_ITEM_SOUND;
        break;
    case MENU_PAGE_GAME_OPTIONS:
        p = MENU_PAGE_OPTIONS, k = MENU_ITEM_GAME_OPTIONS;
        break;
    case MENU_PAGE_REPLAY_OVERLAYS:
        p = MENU_PAGE_SETTINGS, k = MENU_ITEM_REPLAY_OVERLAYS;
        break;
    case MENU_PAGE_REVERSALS:
        p = MENU_PAGE_DUMMY_SETTINGS, k = MENU_ITEM_REVERSALS;
        break;
    case MENU_PAGE_CHOOSE_A_MOVE:
    case MENU_PAGE_DELAY_SETTINGS:
        p = MENU_PAGE_REVERSALS, k = -1;
        break;
    case MENU_PAGE_COUNTER_SKILL:
        p = m.counter_side ? MENU_PAGE_PLAYER_SETTINGS : MENU_PAGE_DUMMY_SETTINGS, k = MENU_ITEM_SKILL;
        break;
    case MENU_PAGE_HELP:
        p = MENU_PAGE_SETTINGS, k = -1;
        break;
    case MENU_PAGE_ANALOG_DEADZONES:
        p = MENU_PAGE_INPUT, k = MENU_ITEM_ANALOG_DEADZONES;
        break;
    case MENU_PAGE_CONFIRM:
        switch (m.confirm_state) {
        case MENU_CONFIRM_QUIT:
            p = MENU_PAGE_SETTINGS, k = MENU_ITEM_QUIT_GAME;
            break;
        case MENU_CONFIRM_TITLE:
            p = MENU_PAGE_SETTINGS, k = MENU_ITEM_RETURN_TO_TITLE;
            break;
        case MENU_CONFIRM_CLEAR_RANKINGS:
            p = MENU_PAGE_OPTIONS, k = MENU_ITEM_ARCADE_RANKING;
            break;
        case MENU_CONFIRM_RETURN_TO_ROOM:
            p = MENU_PAGE_SETTINGS, k = MENU_ITEM_RETURN_TO_ROOM;
            break;
        case MENU_CONFIRM_SAVE_SLOT:
            p = MENU_PAGE_STATE_SLOTS, k = -1;
            break;
        case MENU_CONFIRM_UPDATE_FOUND:
        case MENU_CONFIRM_NO_UPDATES:
        case MENU_CONFIRM_UNREACHABLE:
        case MENU_CONFIRM_UPDATE_FAILED:
            p = MENU_PAGE_OPTIONS, k = MENU_ITEM_CHECK_FOR_UPDATES;
            break;
        case MENU_CONFIRM_RESTORE_DEFAULTS:
            p = MENU_PAGE_INPUT, k = -1;
            break;
        default:
            p = MENU_PAGE_SETTINGS, k = 0;
            break; // a card with no state of its own
        }
        break;
    default:
        break; // 0, 13, 14, 15, 23: no parent
    }
    if (p < 0) return 0;
    if (parent) *parent = p;
    if (kind) *kind = k;
    return 1;
}

// ---- Opening.

static void sample_context(void) {
    MenuState& m = menu_state;
    m.ctx_training_fight = training_mode_active() ? 1 : 0;
    m.ctx_training_select = training_at_select() && netset_state() == 0;
    m.ctx_arcade_game = training_arcade_game() ? 1 : 0;
    m.ctx_arcade_fight = training_arcade_fight_running() ? 1 : 0;
    m.ctx_versus_game = training_versus_game() ? 1 : 0;
    m.ctx_versus_fight = training_versus_fight_running() ? 1 : 0;
    // These cannot be read from the game here and start at 0. An opener that wants one sets it
    // after this has run.
    m.ctx_options_screen = m.ctx_online_pages = m.ctx_patch_notes = m.ctx_replays = m.ctx_replay = 0;
    m.ctx_online_set = netset_state() == NETSET_RUNNING;
}

// Resets the menu for a fresh visit with the first row selected. The items are not built here; the
// redraw flag is set and the list still holds what it had.
void menu_open(int page) {
    MenuState& m = menu_state;
    // Drops the remembered slot descriptions, so that the slots are looked at afresh when their
    // page opens. menu_set_page does the same.
    if (page == MENU_PAGE_STATE_SLOTS) menu_state_forget_slots();
    m.open = 1;
    m.opening_sound = 0;
    menu_draw_state.shown = 0;
    m.crt_picker = m.cpu_picker = 0;
    m.selection = 0;
    m.capturing = m.capturing_chat = 0;
    m.window_off = 0;
    m.page = page;
    menu_draw_state.online_last_page = -1;
    menu_draw_state.online_pending_ghost = -1;
    sample_context();
    m.field_text = nullptr;
    m.training_changed = 0;
    uint32_t pads = 0, keys = 0;
    menu_raw_input(&keys, &pads);
    // The prompts follow what is held at this moment: a pad first, then Esc on the keyboard. With
    // neither held, the last press decides.
    if (pads)
        m.pad_prompts = 1;
    else if (keys & 0x40) // Esc
        m.pad_prompts = 0;
    else
        m.pad_prompts = shell_last_press_was_pad() ? 1 : 0;
    m.prev_buttons = -1;
    m.redraw = 1;
}

void menu_open_pause(void) {
    menu_open(MENU_PAGE_SETTINGS);
    menu_state.opening_sound = 1;
}

void menu_open_replay_pause(void) {
    menu_open(MENU_PAGE_SETTINGS);
    // Must follow menu_open, which clears the flag; set earlier, the normal SETTINGS rows would
    // appear instead of the replay's.
    menu_state.ctx_replay = 1;
    menu_state.opening_sound = 1;
}

void menu_open_options(int from_rankings) {
    if (menu_loop_trace) menu_loop_trace("menu_open_options");
    menu_open(MENU_PAGE_OPTIONS);
    // Set before the lookup below, because the Arcade Ranking row exists just on the options
    // screen. Outside an online set that row is then number 4, after Input, Display, Sound and
    // Game Options.
    menu_state.ctx_options_screen = 1;
    menu_state.pad_prompts = shell_last_press_was_pad() ? 1 : 0;
    menu_state.selection = from_rankings ? menu_item_on_page(MENU_PAGE_OPTIONS, MENU_ITEM_ARCADE_RANKING) : 0;
}

void menu_open_patch_notes(void) {
    if (menu_loop_trace) menu_loop_trace("menu_open_patch_notes");
    menu_open(MENU_PAGE_PATCH_NOTES);
    menu_state.ctx_patch_notes = 1;
    menu_state.pad_prompts = shell_last_press_was_pad() ? 1 : 0;
    menu_notes_view.first_line = 0;
    menu_notes_view.last_first_line = 0;
}

void menu_play_opening_sound(void) {
    if (menu_loop_trace) menu_loop_trace("menu_play_opening_sound");
    if (menu_state.opening_sound && menu_sounds_allowed()) menu_play_sound(MENU_SOUND_CONFIRM);
    // Cleared even when sounds are not allowed, so the sound is dropped and cannot play late.
    menu_state.opening_sound = 0;
}

// Opens straight at a given page and row. Unlike menu_open it leaves the prompt style, the opening
// sound and training_changed as they were, and it clears the confirmation state and the scroll
// position.
void menu_open_at(int page, int deadzone_player, int selection) {
    MenuState& m = menu_state;
    m.open = 1;
    m.page = page;
    m.selection = selection;
    m.first_row = 0;
    m.deadzone_player = deadzone_player;
    m.confirm_state = 0;
    m.capturing = m.capturing_chat = m.window_off = m.crt_picker = m.cpu_picker = 0;
    sample_context();
    m.field_text = nullptr;
    m.prev_buttons = -1;
    m.redraw = 1;
}

void menu_open_leaving(void) {
    menu_open(MENU_PAGE_SETTINGS);
    MenuState& m = menu_state;
    m.leave_fade = 1;
    // Depends on the flags that menu_open has just sampled. Arcade is tested first, so it wins if
    // versus is set as well.
    m.leave_request = m.ctx_arcade_game ? 0x20 : m.ctx_versus_game ? 0x40 : 4;
    m.leave_result = 0;
}

// ---- The page switch.

static int ghostless(int page) {
    return page == MENU_PAGE_UNUSED || page == MENU_PAGE_ONLINE || page == MENU_PAGE_REPLAYS ||
           page == MENU_PAGE_PATCH_NOTES;
}

// Pages drawn as a card, which open and close with their own times instead of the crossfade.
static int card_page(int page) {
    return page == MENU_PAGE_CONFIRM || page == MENU_PAGE_COUNTER_SKILL;
}

// Switches page and selects a row, noting how the change is to be shown. A closed menu or an
// unchanged page skips the notes but still resets the pickers and the scroll. The new page's items
// are not built here.
void menu_set_page(int page, int selection) {
    MenuState& m = menu_state;
    if (page == MENU_PAGE_STATE_SLOTS && page != m.page) menu_state_forget_slots();
    if (m.open && page != m.page) {
        const uint64_t now = menu_now_ms();
        // The online card keeps its own selection, so the row is handed back before m.selection is
        // overwritten.
        if (m.page == MENU_PAGE_ONLINE) online_menu.selection = m.selection;
        // Entering a card is tested first, so going from one card to another counts as an opening
        // and cancels a running close.
        if (card_page(page)) {
            m.card_open_time = now;
            m.card_close_time = 0;
        } else if (card_page(m.page)) {
            // The closing card is still drawn after the page has changed, so its row, state and
            // page are kept. confirm_state is read here: change it after this call, not before,
            // when leaving a card.
            m.card_prev_selection = m.selection;
            m.card_prev_state = m.confirm_state;
            m.card_prev_page = m.page;
            m.card_close_time = now;
        } else {
            m.card_close_time = 0;
            if (!ghostless(page) && !ghostless(m.page)) {
                for (int i = 0; i < MENU_GHOSTS; i++) {
                    MenuGhostSlot& g = menu_draw_state.ghosts[i];
                    // The page being entered must not also appear as its own fading image, so an
                    // older ghost of it is ended. Going back and forth quickly would otherwise
                    // show it twice.
                    if (g.active && g.page == page) g.active = 0;
                }
                // Has to come before m.page and m.selection change below, while the record still
                // describes the page being left.
                menu_snapshot_page();
                m.crossfade_time = now;
            }
        }
    }
    m.crt_picker = 0;
    m.cpu_picker = 0;
    m.page = page;
    m.first_row = 0;
    m.selection = selection;
}

// ---- Queries.

int menu_is_open(void) {
    return menu_state.open;
}

int menu_field_active(void) {
    return menu_state.open && menu_state.field_text != nullptr;
}

// True for screens where the menu stands in place of the game's picture. A training match card
// over the game overrides this.
int menu_owns_screen(void) {
    const MenuState& m = menu_state;
    return m.open && !training_match_state.card_over_game &&
           (m.ctx_options_screen || m.ctx_online_pages || m.ctx_replays || m.ctx_patch_notes ||
            m.ctx_online_set);
}

int menu_in_game_context(void) {
    const MenuState& m = menu_state;
    return m.ctx_training_fight || m.ctx_arcade_fight || m.ctx_versus_fight || m.ctx_online_set ||
           m.ctx_replay;
}

void menu_rebuild(void) {
    if (menu_loop_trace) menu_loop_trace("menu_rebuild");
    if (!menu_state.open) return;
    menu_build_items();
    menu_state.redraw = 1;
}

void menu_set_prompt_style(int pad) {
    // Compared before the new value is stored, so that a redraw is asked for just when the style
    // really changes. pad is brought to 0 or 1 first, so 1 and 2 count as the same style.
    if (menu_state.pad_prompts != (pad ? 1 : 0)) menu_state.redraw = 1;
    menu_state.pad_prompts = pad ? 1 : 0;
}

int menu_background_countdown(void) {
    return 0;
}
