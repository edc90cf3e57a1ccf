#pragma once
// The menu's other pages and row rules, as the model, the input and the drawing call them:
// the settings rows' steps and widths, the INPUT page and the CRT preview, HELP and the
// confirmation card, the training rows and reversals, the state slots, PATCH NOTES, the
// command list, the online pages' glue. Main thread.
#include <stdint.h>

struct MenuItem;
struct MenuListLayout;

// ---- Settings rows.

// The DISPLAY steps (delta -1 or +1) of a row kind: 1 when something changed.
int menu_display_step(int kind, int delta);
// "HDD", "SSD / NVMe" or "Auto (<drive kind>)" for the preload mode.
void menu_preload_text(int mode, char* out, int size);
// The GAME OPTIONS rows: the row's value, set, left/right and F (every row to its default).
enum { MENU_GAME_OPTION_ROWS = 8 };
int menu_game_option_get(int row);
void menu_game_option_set(int row, int value);
void menu_game_option_step(int row, int delta);
void menu_game_options_reset(void);
// The row's label, its count of values (0 for no row) and the text of a value.
const char* menu_game_option_label(int row);
int menu_game_option_count(int row);
void menu_game_option_text(int row, int value, char* out, int size);
// The training rows of DUMMY SETTINGS and PLAYER SETTINGS.
void menu_training_row_step(int row, int side, int delta);
int menu_guard_count_step(const MenuItem* item, int delta);
int menu_dummy_state_is_cpu(const MenuItem* item);
int menu_row_shows_dummy_state(const MenuItem* item);
int menu_row_is_life(const MenuItem* item);
int menu_row_is_guard(const MenuItem* item);
void menu_life_lock_toggle(int side);
void menu_skill_step(int side, int skill, int delta);
int menu_skill_locked(int side, int skill);
// The CPU difficulty row's number (for the picker).
enum { MENU_CPU_DIFFICULTY_ROW = 18 };
// The value column's widths.
int menu_value_width(int width, const char* text);
int menu_item_value_width(const MenuItem* item);
// The Logic Speed row: its keys (the new presses) on TRAINING OPTIONS, answered with 1 when
// they were the row's (the result bits in *result), and its value text.
int menu_logic_speed_keys(uint32_t presses, uint32_t* result);
void menu_logic_speed_text(char* out, int size);

// ---- Training rows, reversals and move choices.

// Adds the side's rows (0 the dummy, 1 the player), its counter-skill rows and "Default
// settings".
void menu_side_rows_build(int side);
// Adds the side's "Counter Skill", "Recovery" and "Throw tech" items: the last lock read.
int menu_counter_skill_rows(int side);
// The reversal pages' overrides of the fighter and groove (-1 follows the game's).
struct MenuReversalPages {
    int32_t fighter;
    int32_t groove;
};
extern MenuReversalPages menu_reversal_pages;
// The reversal pages' fighter (0-47) and groove (0 or more).
int menu_reversal_fighter(void);
int menu_reversal_groove(void);
struct ReversalRow;
// The row of the REVERSALS page's slot for the pages' fighter.
ReversalRow* menu_reversal_row(int row);
// The text naming a row's move ("Do nothing" for none, or a move the pages' fighter and groove
// no longer offer).
void menu_reversal_text(const ReversalRow* row, char* out, int size);
void menu_reversal_row_text(int row, char* out, int size);
// The widest reversal text over the 48 fighters (kept until the lettering or the language
// changes; forget drops it), with the fighter and move that gave it.
int menu_reversal_widest_text(int* fighter_out, int* row_out);
void menu_reversal_widest_forget(void);
// The reversal value column's width on the list pages at a lettering size.
int menu_reversal_value_width(int size);
// A fighter's command list in the language shown (48 and up count as 0); cached.
struct CommandList;
const CommandList* menu_cmdlist_build(int fighter);
// One move offered by CHOOSE A MOVE.
enum { MENU_MOVE_CHOICES = 32 };
struct MoveChoice {
    char label[96];
    int32_t id;
    int32_t move_index; // in the fighter's command list, -1 none
    int32_t variant_count;
    const char* variants[3];
    int32_t variants_final; // the variant labels are in the language shown already
};
int menu_move_choices(int category, MoveChoice* out);

// ---- Save-state slots.

// 0 when the slot's ".state" file does not exist; else 1 with the slot's value text and its
// help line.
int menu_state_describe(int slot, char* text, int text_size, char* description, int description_size);
// The same as the slot page last read it, read again when the states folder changed (checked at
// most once a second), a state was saved here (menu_state_write_note), the language changed or
// after menu_state_forget_slots (the slot page entered).
int menu_state_describe_seen(int slot, char* text, int text_size, char* description, int description_size);
void menu_state_forget_slots(void);

// ---- The pages with drawings of their own (game picture rectangles in pixels).

void menu_draw_input_page(double x, double y, double w, double h);
void menu_draw_deadzone_tabs(MenuListLayout* layout, double y);
void menu_draw_crt_preview(void);

struct UiCanvas;
// The INPUT page's layout (design units): the panel, the four columns' centres, the rows shown
// (first_row is moved to keep one row of context about the selection and stored back) and the
// scroll bar.
struct MenuInputLayout {
    double label_width, x, top, width;
    double keys[2], pads[2];
    int32_t first, shown, scrolls;
    double row_y[8];
    double track_top, track_length, thumb_top, thumb_length;
};
void menu_input_layout(const UiCanvas* canvas, MenuInputLayout* out);
// What a player's KEYS cell of the INPUT row shows: its text in out and its kind.
enum { MENU_CELL_KEY = 0, MENU_CELL_NONE = 1, MENU_CELL_BINDING = 2 };
int menu_input_cell(const MenuItem* item, int row, int player, char* out, int size);
// A keyboard key in a frame centred at (x, y) ("—" in grey for 0), and the pulsing "Press to
// bind" box.
void menu_draw_key_name(UiCanvas* canvas, int virtual_key, double x, double y, uint32_t colour);
void menu_draw_press_to_bind(UiCanvas* canvas, double x, double y);
// The CRT preview bar's layout: its x and width, the value column and the filter's name.
struct MenuCrtLayout {
    double x, width, value_width;
    char value[96];
};
void menu_crt_preview_layout(const UiCanvas* canvas, MenuCrtLayout* out);
// The HELP page's panel (design units): three sections (two with ctx_replay, no CONTROLS).
struct MenuHelpLayout {
    int32_t sections;
    double x, y, width, height;
    double section_x[3];
};
void menu_help_layout(MenuHelpLayout* out);
// A HELP text in the page's own Japanese when the language is Japanese (the English when the
// page's table has no pair for it).
const char* menu_help_translate(const char* english);
// The confirmation card for the current sub-state: its question cut at "\n" into a heading and
// a second line, its buttons (at least one: "OK" without items) and its box.
struct MenuCardLayout {
    char heading[128], second[128];
    int32_t buttons, style;
    double span, width, height, y, zoom, buttons_top;
};
void menu_confirmation_layout(MenuCardLayout* out);
void menu_draw_help_page(double x, double y, double w, double h);
void menu_draw_confirmation(double x, double y, double w, double h);
double menu_notes_page_draw(double x, double y, double w, double h);
void menu_cmdlist_page_draw(double x, double y, double w, double h);
double menu_choose_move_draw(double x, double y, double w, double h);
double menu_reversals_draw(double x, double y, double w, double h);
// A reversal's value text parted for its two colours: the move before the first " (", and the
// variant (what stands between the brackets, then anything after them; empty without " (").
void menu_reversal_text_parts(const char* value, char* main, int main_size, char* variant, int variant_size);

// ---- COMMAND LIST paging.

// The page's state, rewritten on every draw (the first row shown is MenuState's
// cmdlist_first_row): the rows shown, the last page's first row, the next and previous pages'
// first rows (-1 none), more below; and the fighter override (-1 follows the game).
struct MenuCmdlistPage {
    int32_t shown;
    int32_t last_first;
    int32_t next_first;
    int32_t more_below;
    int32_t previous_first;
    int32_t fighter;
};
extern MenuCmdlistPage menu_cmdlist_page;
// The next page's first row when more rows lie below, else -1; the previous page's first row
// before the first row shown (-1 at the top).
int menu_cmdlist_next_page(void);
int menu_cmdlist_prev_page_start(int first_row);
void menu_cmdlist_set_fighter(int fighter);
int menu_cmdlist_has_more(void);
// The fighters the tabs name (1 or 2 of them): their count.
int menu_cmdlist_tabs(int* fighters);
// The paging over rows of these heights in room (design units): rows shown from first, the
// last page's first row, the next page's first row after first, the previous page's.
int menu_cmdlist_rows_fitting(const double* heights, int count, int first, double room);
int menu_cmdlist_last_page_start(const double* heights, int count, double room);
int menu_cmdlist_next_page_start(const double* heights, int count, int first, double room);
int menu_cmdlist_prev_page_start_of(const double* heights, int count, int first, double room);
// The rows' metrics at a text size (design units): name and command columns, right edge,
// line heights and letterings.
struct UiCanvas;
struct MenuCmdlistMetrics {
    double name_x, command_x, right;
    double line, note_line;
    int32_t name_font, note_font;
    double scale;
};
void menu_cmdlist_metrics(const UiCanvas* canvas, const CommandList* list, double size,
                          MenuCmdlistMetrics* out);
// A row laid out at top (drawn when draw): its height; its extras' height below the block.
double menu_cmdlist_row_draw(const UiCanvas* canvas, const CommandList* list, int row,
                             const MenuCmdlistMetrics* m, double top, int draw);
double menu_cmdlist_row_extras(const UiCanvas* canvas, const CommandList* list, int row,
                               const MenuCmdlistMetrics* m, double y, int draw);

// ---- PATCH NOTES: the view the page's keys move.
enum { MENU_NOTES_LINES = 4096 };
struct MenuNotesView {
    int32_t first_line;      // the first line shown
    int32_t last_first_line; // the largest first line
    int32_t line_count;
    double line_y[MENU_NOTES_LINES]; // each line's position, design units
    double view_height;
};
extern MenuNotesView menu_notes_view;

// The kept notes laid out: the kinds of line, each laid-out line (its text in a pool of
// MENU_NOTES_POOL bytes, its bold lead-in's bytes, its top and height in design units), the
// total and visible heights and the largest first line.
enum {
    MENU_NOTES_HEADING = 0,
    MENU_NOTES_SUBHEADING = 1,
    MENU_NOTES_BULLET = 2,
    MENU_NOTES_SUB_BULLET = 3,
    MENU_NOTES_PARAGRAPH = 4,
    MENU_NOTES_POOL = 327679,
};
struct MenuNotesLine {
    int32_t kind, first;
    int32_t offset, length, bold;
    double y, height;
};
struct MenuNotesLayout {
    MenuNotesLine lines[MENU_NOTES_LINES];
    int32_t count, pool_used;
    double total, visible;
    int32_t max_first;
    int32_t laid_out, japanese;
    double scale;
};
extern MenuNotesLayout menu_notes;
struct UiCanvas;
void menu_notes_layout(const UiCanvas* canvas);
int menu_notes_line_kind(const char* text, int length);
// Wraps one source line (UTF-16, folded when Japanese) into laid-out lines of at most width.
void menu_notes_wrap(const UiCanvas* canvas, int kind, const wchar_t* text, int length, int bold_units,
                     double width);
// The width of text[from, to), its first bold_units drawn bold.
double menu_notes_width(const UiCanvas* canvas, int kind, const wchar_t* text, int from, int to,
                        int bold_units);
// A laid-out line's text ("" past the last).
const char* menu_notes_line_text(int line);

// ---- The online pages' glue.

// On the online card's list: keeps the selection inside it (and off the header rows unless
// keep_on_header).
void menu_clamp_selection(int keep_on_header);
// The same rule on another word that selects in the online card's list (the lobby's own).
void menu_clamp_selection_of(int32_t* selection, int keep_on_header);
// The online page's hold of A/LT for the account card; new presses of this frame.
void menu_online_hold_step(uint32_t presses);
// Closes the menu's REPLAYS context and frees the page's list; the same without closing.
void menu_close_replays(void);
void menu_free_replays_list(void);
struct KeyHint;
// The online pages' key hints (at most max): their count.
int menu_online_key_hints(KeyHint* hints, int max);
// The first item of the online card's list of that kind, -1 when none.
int lobby_find_card_item(int kind);
// 1 for the cards whose left and right step through their items.
int lobby_card_steps_sideways(int card);
// 1 when the own seat is 0 or 1, no set runs in the room and it holds at least three members.
int lobby_can_skip_turn(void);

// ---- Row values and lobby list helpers.

// "%dF" for frames above 0, else "Off" (translated).
void menu_input_delay_text(int frames, char* out, int size);
// 1 when row is a player row (kinds 105 or 139) of the online card's list.
int menu_row_is_player(int row);
