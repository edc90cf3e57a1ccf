// The pause menu's frame: the missing-pad notice, the menu with its items (continue, exit,
// character select, restart, window off), the controller, command-list and training pages, the
// idle dim, and their overlay layers (10 and 13-20). The menu's state is the pause record and
// the per-side bytes beside it, all in GameMemory; every byte read from there that indexes a
// table is bounded (out of range nothing is shown or run). The game's fiber, once a paused
// fight frame; the layers are drawn in the frame's overlay pass.
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "draw/text.h"
#include "game/effects/stage.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/pause.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "game/training/training.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include <stdio.h>
#include <string.h>

namespace {

// Runs the paused game frame by frame: pause_frame picks a step function by the record's item, and
// the step reads the pads, moves item_step on and queues the overlay layer that shows it. Drawing
// comes later through flow_screen_layers, which reads the state the steps left behind. Items start
// at item_step 0 with their set-up, and the pages go back to item 0, the menu, when closed. The
// pause itself ends when continue_step clears the side's request, which pause_check picks up on
// its next run.
enum : int32_t {
    ITEM_NAMES = 12,
    SOUND_MOVE = 144,
    SOUND_CHANGE = 145,
    SOUND_DECIDE = 146,
    SOUND_BACK = 147,
    PAN = 8,
    WHITE_TEXT = 16,
    PALE_TEXT = 19,
    CHOSEN_TEXT = 17,
    OTHER_TEXT = 20,
    CURSOR_TEXT = 8,
    COMMAND_TEXT = 32,
    STATE_MISSING = 4,
    CHARACTERS = 48,
    COMMAND_ENTRIES = 128,
    COMMAND_ENTRY_BYTES = 32,
    CONTROLLER_ROWS = 9,
    SLOT_VALUES = 13,
    EDIT_BYTES = 9,
    ACTION_STANDING = 3,
    SPEED_LEVELS = 5,
};
enum : uint16_t {
    PAD_UP = 0x1,
    PAD_DOWN = 0x2,
    PAD_LEFT = 0x4,
    PAD_RIGHT = 0x8,
    PAD_START = 0x8000,
    PAD_ATTACKS = 0x770,
};
// Menu lists hold item numbers and the record holds number + 1, since 0 is the menu itself. List
// number 11 is therefore item 12; 10 and 11 have no entry here, and pause_frame only logs them.
enum : uint8_t {
    ITEM_MENU = 0,
    ITEM_CONTINUE = 1,
    ITEM_EXIT = 2,
    ITEM_CONTROLLER = 3,
    ITEM_COMMANDS = 4,
    ITEM_SELECT = 5,
    ITEM_RESTART = 6,
    ITEM_DUMMY = 7,
    ITEM_PLAYER = 8,
    ITEM_OPTIONS = 9,
    ITEM_WINDOW_OFF = 12,
};

// The menu lists: a count, then item numbers (outside training; in training).
const uint8_t pause_menu_lists[2][11] = {{5, 0, 2, 3, 11, 1}, {10, 0, 5, 6, 7, 8, 3, 2, 4, 11, 1}};

// The training pages: title, rows, first record byte, values a row, box x and width, title y,
// list y and height, the cursor, label and value-right x, and the screen slot of each row.
struct TrainingPage {
    const char* title;
    uint8_t rows, first;
    uint8_t values[9];
    int32_t x, width, title_y, list_y, height, cursor_x, label_x, value_right;
    uint8_t slots[9];
};
// The last two rows of a page act on confirm and have no byte in the record; a row before them is
// byte first + row. On the option page row 4 is byte 16 + 4 = 20, the speed. The slots skip one
// number before the last two rows, which leaves an empty line there.
const TrainingPage training_pages[3] = {
    {"DUMMY SETTING",
     9,
     0,
     {2, 4, 7, 13, 3, 3, 6, 1, 1},
     32,
     576,
     110,
     158,
     212,
     46,
     60,
     580,
     {0, 1, 2, 3, 4, 5, 6, 8, 9}},
    {"PLAYER SETTING", 6, 8, {2, 4, 3, 8, 1, 1}, 32, 576, 140, 188, 152, 46, 60, 580, {0, 1, 2, 3, 5, 6}},
    {"TRAINING OPTION",
     7,
     16,
     {2, 2, 8, 4, 5, 1, 1},
     96,
     448,
     130,
     178,
     172,
     110,
     124,
     516,
     {0, 1, 2, 3, 4, 6, 7}},
};
// The game speeds of the training record's speed choice (byte 20).
const uint8_t training_speed_levels[SPEED_LEVELS] = {0, 3, 5, 6, 7};
// The controller page's rows by pad kind: slots, then the vibration, default and return rows.
const uint8_t CONTROLLER_SLOTS[2][6] = {{0, 1, 2, 3, 4, 5}, {0, 1, 6, 3, 4, 7}};
const uint8_t CONTROLLER_ROW_SLOTS[CONTROLLER_ROWS] = {0, 1, 2, 3, 4, 5, 6, 8, 9};

GameStateView* game(void) {
    return flow_game();
}
const Pad* pad(int32_t i) {
    return pause_pad(i);
}
const PadPort* port(int32_t i) {
    return pause_port(i);
}
uint8_t* training_record(void) {
    return gmem_training();
}
uint8_t training_action(int32_t side) {
    return pause_training_action(side);
}
int in_training(void) {
    return game()->play_mode == PLAY_TRAINING;
}
// State 4 alone, a missing pad with no side pausing, also gives 1; pause_frame does not use the
// side then.
int32_t pausing_side(const PauseMenu* p) {
    return (p->state & 1) ? 0 : 1;
}
const uint8_t* menu_list(void) {
    return pause_menu_lists[in_training() ? 1 : 0];
}
uint16_t moves(int32_t side) {
    return pad(side)->pressed | pad(side)->repeat;
}

void sound(int32_t n) {
    gsnd_common_sound(n, PAN);
}

// With item_step 0 the menu spends its next frame on set-up and reads no pad, so the press that
// closed a page cannot also pick a menu row. The cursor stays on the item.
void back_to_menu(PauseMenu* p) {
    p->item = ITEM_MENU;
    p->item_step = 0;
}

int16_t blink_step(int16_t b) {
    return int16_t((b + 1) & 15);
}

// One of a table of text references, or null (past the table, no reference, no text).
const char* name_of(const uint8_t* table, uint32_t entries, uint32_t n) {
    return n < entries ? scene_text_reference(table, entries, n) : nullptr;
}

// Takes 14 pixels a byte: CONTROLLER SETTINGS has 19, so it fills 266 of the box's 576 and starts
// at 32 + 155 = 187.
int32_t centred(int32_t left, int32_t width, const char* text) {
    return left + (width - 14 * int32_t(strlen(text))) / 2;
}

// ---------------------------------------------------------------- the menu and its items

// The menu. Its set-up frame reads no input: the Start that opened the pause in this frame's
// check would otherwise continue at once.
void menu_step(PauseMenu* p, int32_t s) {
    if (p->item_step == 0) {
        p->item_step = 1;
        p->blink[0] = 0;
        p->window_hidden = 0;
        draw_queue_overlay_layer(13);
        return;
    }
    p->blink[0] = blink_step(p->blink[0]);
    if (p->window_hidden) {
        // While the window is hidden only an attack button counts. The press is used up by
        // bringing the window back and picks no row.
        if (pad(s)->pressed & PAD_ATTACKS) {
            p->window_hidden = 0;
            sound(SOUND_BACK);
        }
    } else if (flow_pad_confirm(s)) {
        const uint8_t* list = menu_list();
        // The cursor lives in the record and the two lists differ in length, 5 rows and 10, so it
        // is tested against the list in use.
        if (p->cursor < list[0]) {
            p->item = uint8_t(list[1 + p->cursor] + 1);
            p->item_step = 0;
            p->choice = 0;
            sound(SOUND_DECIDE);
        }
    } else if (pad(s)->pressed & PAD_START) {
        p->item = ITEM_CONTINUE;
        p->item_step = 0;
        sound(SOUND_BACK);
    } else if (moves(s) & (PAD_UP | PAD_DOWN)) {
        const uint8_t n = menu_list()[0];
        // A cursor past the list moves as if from row 0. Up from 0 in a five-row list gives (0 + 5
        // - 1) % 5 = 4.
        const uint8_t c = p->cursor < n ? p->cursor : 0;
        p->cursor = uint8_t((moves(s) & PAD_DOWN) ? (c + 1) % n : (c + n - 1) % n);
        p->blink[0] = 0;
        sound(SOUND_MOVE);
    }
    draw_queue_overlay_layer(13);
}

void continue_step(PauseMenu* p, int32_t s) {
    if (p->item_step == 0) {
        const uint8_t* record = training_record();
        const uint8_t choice = record[20];
        // A choice past the table counts as changed, and the order of the tests keeps it from
        // being an index.
        const int speed_changed =
            choice >= SPEED_LEVELS || game()->speed_level != training_speed_levels[choice];
        const int dummy_changed = training_action(1 - s) != ACTION_STANDING && record[2] == ACTION_STANDING;
        if (in_training() && (speed_changed || dummy_changed)) {
            // The restart runs from the next frame and applies the settings at its own end, so the
            // request is not cleared here.
            p->item = ITEM_RESTART;
            p->item_step = 0;
            return;
        }
        p->item_step = 1;
        p->blink[0] = 0;
        p->wait = 10;
    } else if (p->item_step == 1) {
        if (--p->wait <= 0) p->item_step = 2;
    } else {
        p->requests[s] = 0; // the next pause check resumes the fight
        training_apply_settings();
        return;
    }
    draw_queue_overlay_layer(13);
}

void exit_step(PauseMenu* p, int32_t s) {
    if (p->item_step == 0) {
        // NO is the answer until the player changes it, so a second confirm goes back to the menu
        // and does not leave the fight.
        p->choice = 1;
        p->item_step = 1;
    } else if (p->item_step == 1) {
        if (flow_pad_confirm(s)) {
            if (p->choice == 1) {
                back_to_menu(p);
                sound(SOUND_BACK);
            } else {
                p->item_step = 2;
                // The wait outlasts the 60-frame fade by 30 frames. blink[0] can serve as its
                // counter because this page has no cursor bar.
                p->blink[0] = 90;
                sound(SOUND_DECIDE);
                scene_start_fade(0, 60, FADE_OUT);
                // Stops side_request at its first test, so no new pause or missing-pad request
                // comes in on the way out.
                game()->start_marker = 1;
            }
        } else if (flow_pad_back(s)) {
            back_to_menu(p);
            sound(SOUND_BACK);
        } else if (pad(s)->pressed & (PAD_LEFT | PAD_RIGHT)) {
            p->choice = p->choice == 1 ? 0 : 1;
            sound(SOUND_CHANGE);
        }
    } else if (--p->blink[0] <= 0) {
        flow_reset_game();
        return;
    }
    uint32_t hold;
    memcpy(&hold, gmem_frame_words(), 4);
    if (!hold) draw_queue_overlay_layer(14);
}

// CHARACTER SELECT's and RESTART's steps before their own end: a 60-frame fade with
// start_marker set, then the wait. 1 on the frame after the wait, with the menu state back and
// every sound stopped.
int fade_then_wait(PauseMenu* p, int16_t wait, uint32_t colour, int32_t kind) {
    if (p->item_step == 0) {
        p->wait = wait;
        p->item_step = 1;
        scene_start_fade(colour, 60, kind);
        game()->start_marker = 1;
        return 0;
    }
    if (p->item_step == 1) {
        if (--p->wait <= 0) p->item_step = 2;
        return 0;
    }
    // Back at item 0 the next frame runs the menu and not this item, so the caller gets its 1 only
    // once.
    back_to_menu(p);
    gsnd_stop_all_kind1();
    gsnd_music_stop();
    return 1;
}

void select_step(PauseMenu* p) {
    if (!fade_then_wait(p, 90, FADE_WHITE, FADE_OUT)) return;
    // With byte 48 at 0 the dummy's action 6 counts as not available in training_value_blocked, so
    // a recording does not outlive the change of fighters.
    training_record()[48] = 0;
    flow_restart_versus();
}

void restart_step(PauseMenu* p) {
    if (!fade_then_wait(p, 120, 0, FADE_PANELS_CLOSE)) return;
    training_apply_settings();
    game()->phase[0] = 1;
    scene_start_fade(FADE_WHITE, 16, FADE_PANELS_OPEN);
    // fade_then_wait set this; left at 1 it would keep side_request from taking any pause.
    game()->start_marker = 0;
    // The effects are spawned after the clearing, or they would be freed with the rest.
    obj_free_all();
    stage_spawn_effects();
}

// WINDOW OFF: the window stays up for its 30 frames, then hides.
void window_off_step(PauseMenu* p) {
    if (p->item_step == 0) {
        p->item_step = 1;
        p->blink[0] = 30;
    } else if (--p->blink[0] <= 0) {
        p->window_hidden = 1;
        p->item = ITEM_MENU;
        // Step 1, not 0: the menu's set-up step would put window_hidden back to 0 and the window
        // would stay.
        p->item_step = 1;
        return;
    }
    draw_queue_overlay_layer(13);
}

// ---------------------------------------------------------------- the command list

struct CommandEntry {
    // Filled from 32-byte records: three 8-byte pointers at 0, 8 and 16 and the flags at 24. A
    // text that entry_text refuses is null here, so users test before reading.
    const char* name;
    const char* first;
    const char* second;
    uint32_t flags;
};

// A text of a command entry: a host pointer into the game's data, read only when it ends
// inside the table that holds it.
const char* entry_text(const uint8_t* at) {
    const char* p;
    memcpy(&p, at, sizeof p);
    if (!p) return nullptr;
    // room is how far the table still goes from p, so the search for the closing zero stays inside
    // it. A text without one there counts as no text.
    const uint64_t room = game_table_room(p);
    return room && memchr(p, 0, room) ? p : nullptr;
}

// The fighter whose list is shown (0-47), or -1.
int32_t command_fighter(int32_t side) {
    const uint8_t choice = gmem_pause_fighter_choice()[side & 1];
    const uint8_t* order = game_table_character_order();
    // The choice is tested against both the 48 fighters and the real table size, and the fighter
    // read there is tested again, so a result of 0 or more can index the per-fighter tables.
    if (choice >= CHARACTERS || game_table_size(order) <= choice) return -1;
    return order[choice] < CHARACTERS ? order[choice] : -1;
}

// The fighter's entries (up to an empty name or 128): the game's lists, or none while English
// is on (the English command tables are not here).
uint32_t command_entries(int32_t fighter, CommandEntry* out) {
    if (fighter < 0 || language_english) return 0;
    const uint8_t* table = game_table_command_lists();
    if (game_table_size(table) < 8 * uint64_t(fighter + 1)) return 0;
    const uint8_t* entries;
    memcpy(&entries, table + 8 * fighter, sizeof entries);
    if (!entries) return 0;
    const uint64_t room = game_table_room(entries);
    uint32_t n = 0;
    // Only a record that fits whole in the table is read. out must have room for 128 entries.
    while (n < COMMAND_ENTRIES && uint64_t(n + 1) * COMMAND_ENTRY_BYTES <= room) {
        const uint8_t* e = entries + COMMAND_ENTRY_BYTES * n;
        CommandEntry c = {entry_text(e), entry_text(e + 8), entry_text(e + 16), 0};
        memcpy(&c.flags, e + 24, 4);
        // A null name, an empty one or one refused by entry_text ends the list, so entries after
        // it are not shown.
        if (!c.name || !c.name[0]) break;
        out[n++] = c;
    }
    return n;
}

void commands_step(PauseMenu* p, int32_t s) {
    if (p->item_step == 0) {
        p->page_side = uint8_t(s);
        p->item_step = 1;
    } else if (p->item_step == 1) {
        const int32_t side = p->page_side & 1;
        // A reference into game memory, so each side's scroll place stays after the page closes,
        // until pause_reset sets it to 0.
        uint8_t& first = gmem_pause_row_values()[side];
        static CommandEntry entries[COMMAND_ENTRIES];
        const uint32_t n = command_entries(command_fighter(side), entries);
        if (flow_pad_confirm(side) || flow_pad_back(side)) {
            p->item_step = 2;
            sound(SOUND_BACK);
        } else if ((moves(side) & PAD_DOWN) && first + 3u < n) {
            // Three entries are shown at a time. With 10 entries the last step is from 6 to 7,
            // which shows numbers 8, 9 and 10.
            ++first;
            sound(SOUND_CHANGE);
        } else if ((moves(side) & PAD_UP) && first > 0) {
            --first;
            sound(SOUND_CHANGE);
        }
    } else {
        back_to_menu(p);
        return;
    }
    draw_queue_overlay_layer(10);
}

// ---------------------------------------------------------------- the controller page

uint8_t* edit_buffer(int32_t side) {
    // Nine bytes a side, eight button slots and the vibration flag in byte 8; side 1 starts at
    // byte 9.
    return gmem_pause_menu_text() + EDIT_BYTES * (side & 1);
}

void settings_to_buffer(int32_t side, const uint8_t* settings) {
    uint8_t* b = edit_buffer(side);
    // Takes the low byte of each 16-bit word. Side 0 lies at 32 to 47 and side 1 at 48 to 63,
    // which is why the defaults table needs at least 64 bytes.
    for (int k = 0; k < 8; ++k)
        b[k] = settings[32 + 16 * side + 2 * k];
    b[8] = (settings[7] >> side) & 1;
}

void side_sound(int32_t n, int32_t k) {
    const uint8_t* pans = game_table_pause_sound_pans();
    const int pan = game_table_size(pans) > uint64_t(k) ? int(pans[k]) : int(PAN);
    // k is the side + 1. Side 1 plays the sound five numbers higher, so its cursor move is 149 in
    // place of 144.
    gsnd_common_sound(k == 2 ? n + 5 : n, pan);
}

// One side's edit on its own pad: 1 when it leaves the page.
int controller_edit(PauseMenu* p, int32_t a) {
    uint8_t& row = gmem_pause_side_choice()[a];
    if (row >= CONTROLLER_ROWS) row = 0;
    p->blink[a] = blink_step(p->blink[a]);
    uint8_t* b = edit_buffer(a);
    const int k = a + 1;
    if (flow_pad_confirm(a) && row == 8) return 1;
    if (flow_pad_confirm(a) && row == 7) {
        const uint8_t* defaults = game_table_default_settings();
        // Fills this side's buffer only, and leaves it as it was when the table is too short.
        if (game_table_size(defaults) >= 64) settings_to_buffer(a, defaults);
        side_sound(SOUND_DECIDE, k);
        return 0;
    }
    if (flow_pad_back(a)) {
        side_sound(SOUND_BACK, k);
        return 1;
    }
    const uint16_t m = moves(a);
    if (m & (PAD_UP | PAD_DOWN)) {
        row = uint8_t((m & PAD_DOWN) ? (row + 1) % CONTROLLER_ROWS
                                     : (row + CONTROLLER_ROWS - 1) % CONTROLLER_ROWS);
        p->blink[a] = 0;
        side_sound(SOUND_MOVE, k);
    } else if ((m & (PAD_LEFT | PAD_RIGHT)) && row <= 6) {
        const int six = port(a)->six_buttons == 1;
        // The row picks a buffer slot by pad kind: on a six-button pad row 2 edits slot 6 and row
        // 5 slot 7, on others slots 2 and 5. Row 6 is the vibration flag in byte 8.
        uint8_t& v = row == 6 ? b[8] : b[CONTROLLER_SLOTS[six][row]];
        const int count = row == 6 ? 2 : SLOT_VALUES;
        // A stored value past the range steps as if from 0, so the new value is back inside it.
        const int from = v < count ? v : 0;
        const uint8_t to = uint8_t((m & PAD_RIGHT) ? (from + 1) % count : (from + count - 1) % count);
        if (to != v) side_sound(SOUND_CHANGE, k);
        v = to;
    }
    return 0;
}

void controller_step(PauseMenu* p) {
    uint8_t* settings = gmem_settings();
    if (p->item_step == 0) {
        gmem_pause_side_choice()[0] = gmem_pause_side_choice()[1] = 0;
        p->page_side = 0;
        settings_to_buffer(0, settings);
        settings_to_buffer(1, settings);
        p->item_step = 1;
    } else if (p->item_step == 1) {
        // Both sides edit at the same time, each on its own pad. Either one leaving closes the
        // page for both, but the other side's move in this frame still counts.
        for (int32_t a = 0; a < 2; ++a)
            if (controller_edit(p, a)) p->item_step = 2;
        for (int32_t a = 0; a < 2; ++a) {
            const uint8_t* b = edit_buffer(a);
            for (int k = 0; k < 8; ++k) {
                // The buffers are written back on each frame of editing, the closing one included,
                // so leaving with back keeps the edits just as confirm does.
                const uint16_t w = b[k];
                memcpy(settings + 32 + 16 * a + 2 * k, &w, 2);
            }
        }
        settings[7] = uint8_t((edit_buffer(1)[8] & 1) * 2 + (edit_buffer(0)[8] & 1));
    } else {
        back_to_menu(p);
        return;
    }
    draw_queue_overlay_layer(15);
}

// ---------------------------------------------------------------- the training pages

// Page rows whose value is not available for the side's fighter take the stored values.
void replace_blocked(int32_t page, int32_t side) {
    const TrainingPage& t = training_pages[page];
    uint8_t* record = training_record();
    const uint8_t* stored = gmem_training_extra();
    for (int32_t row = 0; row + 2 < t.rows; ++row)
        if (training_value_blocked(record, row, record[t.first + row], side))
            record[t.first + row] = stored[t.first + row];
}

int32_t judged_side(int32_t page, int32_t s) {
    // The dummy is the fighter on the other side, so page 0 is judged by that one's groove and
    // abilities, the other pages by the pausing side's own.
    return page == 0 ? 1 - s : s;
}

void training_step(PauseMenu* p, int32_t s) {
    // Items 7 to 9 become pages 0 to 2; pause_frame sends no other item here, which keeps the
    // index inside the table.
    const int32_t page = p->item - ITEM_DUMMY;
    const TrainingPage& t = training_pages[page];
    if (p->item_step == 0) {
        p->choice = 0;
        // The row tests are about the dummy and player pages. The option page is left out, as its
        // row numbers would hit tests meant for other values.
        if (page < 2) replace_blocked(page, judged_side(page, s));
        p->item_step = 1;
    } else if (p->item_step == 1) {
        p->blink[0] = blink_step(p->blink[0]);
        if (p->choice >= t.rows) p->choice = 0;
        const int32_t row = p->choice, side = judged_side(page, s);
        uint8_t* record = training_record();
        const uint16_t m = moves(s);
        int input = 0;
        if (flow_pad_confirm(s) && row == t.rows - 1) {
            p->item_step = 2;
            sound(SOUND_DECIDE);
        } else if (flow_pad_confirm(s) && row == t.rows - 2) {
            training_settings_take_group(page);
            sound(SOUND_DECIDE);
        } else if (flow_pad_back(s)) {
            p->item_step = 2;
            sound(SOUND_BACK);
        } else if (m & (PAD_UP | PAD_DOWN)) {
            p->choice = uint8_t((m & PAD_DOWN) ? (row + 1) % t.rows : (row + t.rows - 1) % t.rows);
            p->blink[0] = 0;
            sound(SOUND_MOVE);
            input = 1;
        } else if ((m & (PAD_LEFT | PAD_RIGHT)) && row + 2 < t.rows) {
            // Row 1 cannot be turned while the judged fighter's groove is negative; the press is
            // taken, but it stays silent and leaves the value.
            const int no_groove = page < 2 && row == 1 && int8_t(flow_fighter(side)->groove) < 0;
            uint8_t& v = record[t.first + row];
            const int count = t.values[row], from = v < count ? v : 0;
            const uint8_t to = uint8_t((m & PAD_RIGHT) ? (from + 1) % count : (from + count - 1) % count);
            if (!no_groove) {
                if (to != v) sound(SOUND_CHANGE);
                v = to;
            }
            input = 1;
        }
        // The whole page is checked again, as one row can rule out another: setting the dummy's
        // action to standing blocks values 8 to 12 of row 3. A blocked value just stepped on is
        // also replaced by the stored one.
        if (input && page < 2) replace_blocked(page, side);
    } else {
        back_to_menu(p);
        return;
    }
    draw_queue_overlay_layer(16 + page);
}

// The idle dim: a held button on either pad restarts the five minutes; once they ran out the
// dim level grows to 10.
void idle_dim(PauseMenu* p) {
    // A held button also ends the dim at once, since layer 20 draws only with the timer at 0. The
    // level stays in delay, though, and pause_check then counts it down as an input delay of up to
    // 10 frames.
    if (pad(0)->held || pad(1)->held) p->idle_timer = PAUSE_IDLE_FRAMES;
    if (p->idle_timer > 0) {
        if (--p->idle_timer == 0) p->delay = 0;
    } else if (p->delay < 10) {
        ++p->delay;
    }
}

// ---------------------------------------------------------------- drawing

// The layers draw in the overlay pass: their texts are drawn at once, the program's own through
// the printer, the game's (Shift-JIS) texts through the glyph drawer at scale 1.0.
void text(int32_t x, int32_t y, int32_t colour, const char* s) {
    // The text goes in as an argument, so a percent sign in it is not taken as a format.
    if (s) text_print_now(x, y, colour, "%s", s);
}
void game_text(int32_t x, int32_t y, int32_t colour, const char* s) {
    if (!s) return;
    text_set_scale(1.0f);
    text_set_colour(colour);
    text_draw_at(s, float(x), float(y), 0.9f);
}

void draw_notice(void) {
    draw_framed_box(142, 210, 364, 57);
    const uint8_t* texts = game_table_pause_texts();
    game_text(180, 220, WHITE_TEXT, name_of(texts, 3, 0));
    game_text(150, 242, WHITE_TEXT, name_of(texts, 3, 1));
}

void draw_menu_window(const PauseMenu* p) {
    if (p->window_hidden) return;
    const uint8_t* list = menu_list();
    const int32_t n = list[0], y0 = (436 - 20 * n) / 2;
    char title[24];
    snprintf(title, sizeof title, "%cP PAUSE MENU", pausing_side(p) == 0 ? '1' : '2');
    draw_framed_box(160, float(y0), 320, 32);
    text(centred(0, 640, title), y0 + 8, WHITE_TEXT, title);
    draw_framed_box(160, float(y0 + 48), 320, float(20 * n + 12));
    if (p->cursor < n) {
        const int32_t c = p->cursor;
        draw_fill_quad(164, float(y0 + 62 + 20 * c), 312, 4, 1.0f, cursor_bar_colour(p->blink[0]));
        text(173, y0 + 56 + 20 * c, CURSOR_TEXT, ">");
    }
    const uint8_t* names = game_table_pause_item_names();
    for (int32_t i = 0; i < n; ++i)
        text(187, y0 + 56 + 20 * i, WHITE_TEXT, name_of(names, ITEM_NAMES, list[1 + i]));
}

void draw_exit_question(const PauseMenu* p) {
    draw_framed_box(112, 188, 416, 101);
    game_text(128, 212, WHITE_TEXT, name_of(game_table_pause_texts(), 3, 2));
    text(264, 258, p->choice == 0 ? CHOSEN_TEXT : OTHER_TEXT, "YES");
    text(348, 258, p->choice == 1 ? CHOSEN_TEXT : OTHER_TEXT, "NO");
    text(320, 258, WHITE_TEXT, "/");
}

void draw_controller_page(const PauseMenu* p) {
    draw_framed_box(32, 110, 576, 32);
    text(centred(32, 576, "CONTROLLER SETTINGS"), 118, WHITE_TEXT, "CONTROLLER SETTINGS");
    const uint8_t* labels = game_table_controller_setting_names();
    const uint8_t* values = game_table_controller_value_names();
    for (int32_t a = 0; a < 2; ++a) {
        const int32_t x = a == 0 ? 32 : 328;
        draw_framed_box(float(x), 158, 280, 212);
        const int present = p->pads_present[a] != 0;
        const int32_t colour = present ? WHITE_TEXT : PALE_TEXT;
        const int six = port(a)->six_buttons == 1;
        const uint8_t* b = edit_buffer(a);
        const uint8_t row = gmem_pause_side_choice()[a];
        for (int32_t i = 0; i < CONTROLLER_ROWS; ++i) {
            const int32_t y = 158 + 20 * CONTROLLER_ROW_SLOTS[i] + 8;
            // The table holds two blocks of nine names, the second for six-button pads: row 2 is
            // name 2 or name 11.
            const char* label = name_of(labels, 2 * CONTROLLER_ROWS, uint32_t(six * CONTROLLER_ROWS + i));
            if (present && row == i) draw_cursor_bar(p, float(x), 280, float(y), a);
            if (i >= 7) {
                if (label) text(centred(x, 280, label), y, colour, label);
                continue;
            }
            if (label) text(centred(x, 140, label), y, colour, label);
            const char* value = nullptr;
            if (i == 6)
                value = b[8] & 1 ? "ON" : "OFF";
            else if (b[CONTROLLER_SLOTS[six][i]] < SLOT_VALUES)
                value = name_of(values, SLOT_VALUES, b[CONTROLLER_SLOTS[six][i]]);
            if (value) text(centred(x + 140, 140, value) - 8, y, colour, value);
        }
    }
}

void draw_training_page(const PauseMenu* p, int32_t page) {
    const TrainingPage& t = training_pages[page];
    draw_framed_box(float(t.x), float(t.title_y), float(t.width), 32);
    text(centred(t.x, t.width, t.title), t.title_y + 8, WHITE_TEXT, t.title);
    draw_framed_box(float(t.x), float(t.list_y), float(t.width), float(t.height));
    const uint8_t* labels[3] = {game_table_dummy_setting_names(), game_table_player_setting_names(),
                                game_table_training_option_names()};
    const uint8_t* record = training_record();
    const int32_t side = judged_side(page, pausing_side(p));
    for (int32_t row = 0; row < t.rows; ++row) {
        const int32_t y = t.list_y + 8 + 20 * t.slots[row];
        if (p->choice == row) {
            // Side 0 is passed whoever paused, because training_step counts its blink in blink[0]
            // alone.
            draw_cursor_bar(p, float(t.x), float(t.width), float(y), 0);
            text(t.cursor_x, y, CURSOR_TEXT, ">");
        }
        text(t.label_x, y, WHITE_TEXT, name_of(labels[page], t.rows, uint32_t(row)));
        if (row + 2 >= t.rows) continue;
        const uint8_t v = record[t.first + row];
        if (v >= t.values[row]) continue; // a value past its row's count shows nothing
        char shown[8];
        snprintf(shown, sizeof shown, "%d", v);
        // A blocked value still shows, in the pale colour; replace_blocked can leave one when the
        // stored value is blocked too.
        const int blocked = page < 2 && training_value_blocked(record, row, v, side);
        // Right-aligned at 14 pixels a digit: 12 on the dummy page starts at 580 - 28 = 552.
        text(t.value_right - 14 * int32_t(strlen(shown)), y, blocked ? PALE_TEXT : WHITE_TEXT, shown);
    }
}

void draw_command_list(const PauseMenu* p) {
    const int32_t side = p->page_side & 1, fighter = command_fighter(side);
    draw_framed_box(64, 72, 512, 32);
    char name[17] = "";
    if (fighter >= 0) {
        text_decode_name(gmem_name_table() + 8 * fighter, name);
        if (char* space = strchr(name, ' ')) *space = 0;
    }
    char title[48];
    snprintf(title, sizeof title, "COMMAND LIST (%s)", name);
    text(centred(0, 640, title), 80, WHITE_TEXT, title);
    draw_framed_box(64, 120, 512, 288);
    static CommandEntry entries[COMMAND_ENTRIES];
    const uint32_t n = command_entries(fighter, entries);
    const uint8_t first = gmem_pause_row_values()[side];
    const uint8_t* level_3 = game_table_level_3_only_text();
    const char* mark = level_3 && memchr(level_3, 0, game_table_size(level_3))
                           ? reinterpret_cast<const char*>(level_3)
                           : nullptr;
    // Entries lie 96 pixels apart, at y 123, 219 and 315. A scroll place past the end of a shorter
    // list draws none.
    for (int i = 0; i < 3 && first + uint32_t(i) < n; ++i) {
        const CommandEntry& e = entries[first + i];
        const int32_t y = 123 + 96 * i;
        draw_fill_quad(64, float(y - 3), 512, 20, 1.0f, command_bar_colour(e.flags));
        text_print_now(72, y, CURSOR_TEXT, "%2d.", int(first + i + 1));
        game_text(116, y, COMMAND_TEXT, e.name);
        // As a signed number the flags are above 0 only with the top bit clear, so an entry with
        // the blue bar gets no mark even if 0x20 is set.
        if (int32_t(e.flags) > 0 && (e.flags & 0x20) && mark && mark[0])
            game_text(440, y, COMMAND_TEXT, mark);
        const int first_empty = !e.first || !e.first[0];
        if (!first_empty) game_text(80, y + 33, COMMAND_TEXT, e.first);
        // With no first line the second takes its place at y + 33, so no gap is left.
        game_text(80, first_empty ? y + 33 : y + 63, COMMAND_TEXT, e.second);
    }
}

} // namespace

uint32_t command_bar_colour(uint32_t flags) {
    if (flags & 0x80000000u) return 0xFF0000FFu;
    if (flags & 0x20) return 0xFFCF006Fu;
    return 0xFFFF0000u;
}

uint32_t cursor_bar_colour(int32_t blink) {
    const float s = gmath_sin(BinaryAngle(uint32_t(blink) * 4096u));
    // The sine term gives 1 to 255, so the sum changes nothing but the blue byte: blink 0 gives
    // 128 and the colour 0xFFFF0080.
    return 0xFFFF0000u + uint32_t(int32_t(s * 127.0f + 128.0f) & 0xFF);
}

void draw_fill_quad(float x, float y, float w, float h, float depth, uint32_t colour) {
    const DrawFillBox box = {x, y, depth, colour, x + w, y + h};
    draw_fill_box(&box);
}

void draw_framed_box(float x, float y, float w, float h) {
    // The borders lie outside the given rectangle, so the space inside is the full w by h and a
    // box needs 2 more pixels around it.
    draw_fill_quad(x, y, w, h, 1.1f, 0xFF000000u);
    draw_fill_quad(x - 2, y, 2, h, 1.0f, 0xFFFFFFFFu);
    draw_fill_quad(x + w, y, 2, h, 1.0f, 0xFFFFFFFFu);
    draw_fill_quad(x - 1, y - 2, w + 2, 2, 1.0f, 0xFFFFFFFFu);
    draw_fill_quad(x - 1, y + h, w + 2, 2, 1.0f, 0xFFFFFFFFu);
}

void draw_cursor_bar(const PauseMenu* pause, float x, float w, float y, int32_t side) {
    draw_fill_quad(x + 4, y + 6, w - 8, 4, 1.0f, cursor_bar_colour(pause->blink[side & 1]));
}

int training_value_blocked(const uint8_t* record, int32_t row, int32_t value, int32_t side) {
    const FighterView* f = flow_fighter(side & 1);
    const int8_t groove = int8_t(f->groove);
    switch (row) {
    case 0:
        return value == 1 && groove != 3;
    case 1:
        return groove < 0;
    case 2:
        // Action 4 is played by hand and needs a pad at that side's port; action 6 needs something
        // recorded.
        return (value == 4 && !port(side & 1)->connected) || (value == 6 && record[48] == 0);
    case 3:
        // Tested before the abilities, since a standing dummy rules out 8 to 12 whatever the
        // fighter can do. The player page has 8 values in this row, 0 to 7, so these tests concern
        // the dummy page.
        if (value >= 8 && value <= 12 && record[2] == ACTION_STANDING) return 1;
        if (value == 4 || value == 5) return f->has_parry != 1;
        if (value == 6 || value == 7) return f->has_just_defend != 1;
        if (value == 8 || value == 9) return f->has_counter_attack != 1;
        if (value >= 10 && value <= 12) return f->has_counter_movement != 1;
        return 0;
    case 6:
        if (value == 1 || value == 2) return f->has_safe_fall != 1;
        if (value == 3 || value == 4) return f->has_tactical_recovery != 1;
        // Value 5 is blocked only when the fighter has neither of the two abilities.
        if (value == 5) return f->has_safe_fall != 1 && f->has_tactical_recovery != 1;
        return 0;
    default:
        return 0;
    }
}

void pause_frame(void) {
    PauseMenu* p = pause_menu();
    const int32_t s = pausing_side(p);
    if (p->state & STATE_MISSING) {
        p->window_hidden = 0;
        draw_queue_overlay_layer(19);
    } else {
        switch (p->item) {
        case ITEM_MENU:
            menu_step(p, s);
            break;
        case ITEM_CONTINUE:
            continue_step(p, s);
            break;
        case ITEM_EXIT:
            exit_step(p, s);
            break;
        case ITEM_CONTROLLER:
            controller_step(p);
            break;
        case ITEM_COMMANDS:
            commands_step(p, s);
            break;
        case ITEM_SELECT:
            select_step(p);
            break;
        case ITEM_RESTART:
            restart_step(p);
            break;
        case ITEM_DUMMY:
        case ITEM_PLAYER:
        case ITEM_OPTIONS:
            training_step(p, s);
            break;
        case ITEM_WINDOW_OFF:
            window_off_step(p);
            break;
        default: {
            static int logged;
            scene_log_once(&logged, "pause: no such pause item; nothing run");
            break;
        }
        }
    }
    idle_dim(p);
    draw_queue_overlay_layer(20);
}

void flow_screen_layers(int32_t layer) {
    const PauseMenu* p = pause_menu();
    switch (layer) {
    case 10:
        draw_command_list(p);
        break;
    case 13:
        draw_menu_window(p);
        break;
    case 14:
        draw_exit_question(p);
        break;
    case 15:
        draw_controller_page(p);
        break;
    case 16:
    case 17:
    case 18:
        draw_training_page(p, layer - 16);
        break;
    case 19:
        draw_notice();
        break;
    case 20:
        // Each dim level adds 16 to the alpha of a black sheet over the screen: level 10 gives
        // 160, the colour 0xA0000000.
        if (p->idle_timer <= 0 && p->delay > 0)
            draw_fill_quad(0, 0, 640, 480, 0.5f, uint32_t(p->delay > 10 ? 10 : p->delay) * 16u << 24);
        break;
    default:
        break;
    }
}
