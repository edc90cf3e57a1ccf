#pragma once
// The screens around a match: the versus screen (battle mode 1) with its team-order choice, and
// the keyed tracks its parts and the win screen's parts move along. The game's fiber only; all
// state is in GameMemory (the screen's words in GameState, the parts on object list 5).
#include <stddef.h>
#include <stdint.h>

struct Object;
struct Pad;

enum : int32_t {
    VERSUS_PART_KIND = 9, // object kind of the versus screen's parts
    SCREEN_PART_LIST = 5, // the list the screens' parts live on
    VERSUS_ENTRIES = 54,  // rows of versus_entries
    VERSUS_PARTS = 20,    // part numbers 0-19 (19 runs inline)
    KEY_LIST_MOST = 200,  // keys read of one key list at most (Object.key is a byte)
};

// ---- Keyed tracks. A key list is signed 16-bit screen-clock frames in rising order, closed by
// 0 (the part holds its last key) or a negative word (the part is freed after its last
// segment). A track has one element more than its list's keys: element 0 at the part's start
// frame, element k at key k - 1. Key lists and tracks are host addresses of the game's data;
// whatever does not lie wholly in the block or the constant image is not read.

// The keys of a list before its closing word (0 for a null or unreadable list, at most
// KEY_LIST_MOST); *closer gets the closing word (0 when the list ran out unclosed).
int32_t scene_key_count(const int16_t* keys, int16_t* closer);
// The segment the screen clock stands in: Object.key, Object.timer (frames done in it) and
// Object.second_timer (its length). A list without keys (Object.versus_keys -1) holds element
// 0.
void scene_key_find(Object* object, const int16_t* keys);
// The value of a track (elements of n floats) at the object's segment: v[k] + f (v[k+1] - v[k])
// with f = timer / second_timer (0 for an empty segment). Row row of a table of rows host
// addresses of tracks; 0 (out untouched) for a row past the table or a track outside the data.
int scene_key_track(const Object* object, const uint8_t* table, uint32_t rows, uint32_t row, int n,
                    float* out);
// The versus parts' tracks: place from versus_places by Object.number (picture 7 nudged left
// by 0.73 with the nudge switch), turn from versus_turns by Object.item (0 for 255), scale from
// versus_turns by Object.item, alpha (colour element 0) from versus_alpha_track by
// Object.versus_alpha.
void scene_key_place(Object* object);
void scene_key_turn(Object* object);
void scene_key_scale(Object* object);
void scene_key_alpha(Object* object);
// Turn and scale from another table of rows tracks (the win screen's), by Object.item.
void scene_key_turn_in(Object* object, const uint8_t* table, uint32_t rows);
void scene_key_scale_in(Object* object, const uint8_t* table, uint32_t rows);
// The n bytes at p lie wholly in the block or inside one static table of the image.
int scene_key_readable(const void* p, uint64_t n);
// Key i of a list (0 when it is not readable).
int scene_key_at(const int16_t* keys, int32_t i, int16_t* out);
// A screen part's start, once the clock reaches its start frame (Object.timer): its keys
// counted into Object.versus_keys, its step advanced, shown, its segment found. 0 while it
// waits, or when it was freed for having no key list.
int scene_key_part_start(Object* object);

// A scroll row's frame: Object.number 4 blinks (21 frames shown of 42), others take texture
// scroll v = row byte / 16 from the table of rows bytes.
void scene_scroll_row_show(Object* object, const uint8_t* table, uint32_t rows);
// A side's console pad (0 or 1), when it is one of the 8 pad records; else null.
const Pad* scene_side_console_pad(int32_t side);
// The screens' clock (screen word 3, screen bytes 6-7).
int16_t scene_clock(void);
// One log line for a table's fault in the run: the text is logged when *logged is still 0.
void scene_log_once(int* logged, const char* text);

// ---- The versus screen.
// Battle mode 1, once a game frame: set-up, intro, team order, stage cues, leave, the match
// started through the match-entry record.
void scene_versus_screen(void);
// Object kind 9.
void scene_versus_part(Object* object, uint32_t kind);
// The track the set-up plays (-1 none): 17 with both sides in or in versus play, else 31 for a
// final-boss tier (none with the boss music mark), else by the human side's stages cleared
// (17 below 5, 31 from 5). The set-up then clears the final-boss tier.
int32_t scene_versus_music(void);
// One side's team-order step (0 or 1), once a frame of the team-order step.
void scene_versus_order_step(int32_t side);
// Both sides' next member, colour and ratio extra from the slot of team_order[0]. The match
// entry (game_apply_entry) calls it.
void scene_versus_first_members(void);
// Fills the screens' object kinds (the versus and result parts; the start-up does it with the
// flow's other kinds).
void scene_install_screen_kinds(void);

// ---- The versus result screen (battle mode 5, after every match of an offline versus game).

// The result screen's record (40 bytes at gmem_match_end_text).
struct ResultPanel {
    char panel_text[33]; // the two sides' rate texts, from bytes 1 and 17 (16 bytes each)
    int8_t choice;       // 0 CONTINUE, 1 EXIT
    uint8_t unread[2];
    float cursor_step; // the cursor's y per item
};
static_assert(sizeof(ResultPanel) == 40 && offsetof(ResultPanel, choice) == 33 &&
                  offsetof(ResultPanel, cursor_step) == 36,
              "ResultPanel");
ResultPanel* scene_result_panel(void);

enum : int32_t {
    RESULT_PART_KIND = 271,
    RESULT_PANEL = 0,
    RESULT_CURSOR = 1,
    RESULT_MARK = 2,
};

// Battle mode 5, once a game frame.
void scene_versus_result(void);
// Object kind 271.
void scene_result_part(Object* object, uint32_t kind);
// One frame of a vertical choice on ResultPanel.choice: the pads of pad_mask (bit 0 pad 0,
// bit 1 pad 1), items 0 to last; a confirm moves the screen's step on and fades the music
// unless bit choice of no_fade_mask is set.
void scene_menu_choice(int32_t pad_mask, int32_t last, int32_t no_fade_mask);
// A side's win rate in percent of the versus matches played (0 with no matches): side 0's
// truncated, side 1's the rest of 100 when every match had a winner.
int32_t scene_result_rate(int32_t side);

// ---- Versus start records: what a versus game starts from, made alike by both peers of an
// online set. Filled and applied within one frame (the game's fiber or between frames).
struct VersusStart {
    uint8_t team_mode;     // GameState.team_mode
    uint8_t sides;         // GameState.chosen_by: bit 0 side 0, bit 1 side 1
    uint8_t arcade_select; // online_arcade_select
    uint8_t zero;
    uint8_t settings[132]; // the Settings record
    uint8_t random[2];     // RandomState (high, low)
    uint16_t match_entry_word;
    uint32_t refreshes;  // GameState.refreshes
    uint8_t pads[8][20]; // the 8 Pad records
};
static_assert(sizeof(VersusStart) == 304 && offsetof(VersusStart, team_mode) == 0 &&
                  offsetof(VersusStart, sides) == 1 && offsetof(VersusStart, arcade_select) == 2 &&
                  offsetof(VersusStart, settings) == 4 && offsetof(VersusStart, random) == 136 &&
                  offsetof(VersusStart, match_entry_word) == 138 && offsetof(VersusStart, refreshes) == 140 &&
                  offsetof(VersusStart, pads) == 144,
              "VersusStart");

// The record filled from the running game (the menu's offline versus start).
void flow_versus_start_make(VersusStart* record);
// A versus game of both sides started from the record: the settings, the random state, the
// match-entry word, the refreshes and the pads put back, the match records cleared, the
// picture left covered by a finished white fade-out.
void flow_versus_start_apply(const VersusStart* record);
// A fresh record for a game of an online set: the team mode, side 0 entering, the select
// switch, the settings, and the random state n draws after its reset (n taken modulo the
// generator's period, RANDOM_PERIOD, so that any count costs at most one period); RandomState
// is kept.
void flow_versus_start_new(VersusStart* record, int32_t team_mode, int32_t arcade_select, uint32_t n);
// Training started for the entering sides (the lobby's call, between frames).
void flow_enter_training(int32_t sides);

// ---- The win screen (battle mode 3, after every match) and the winner's quote.

enum : int32_t { WIN_PART_KIND = 275 };

// The quote being shown (232 bytes at gmem_match_end_flag). line_out points into typed_text,
// line_in into the quote file in the win-quote spot (null for a missing line).
struct QuoteLinePointers {
    uint8_t* line_out;
    const uint8_t* line_in;
};
struct QuoteState {
    int16_t quote_kind;      // 0 winner and next member, 1 against team_character, 2 own quote
    int16_t line_count;      // 1 or 2 from the file; 0 for no quote
    int16_t other_character; // the character the quote is about (kinds 0, 1)
    uint8_t unread_6[2];
    const uint8_t* entry; // the quote's entry in the loaded file, null for no quote
    uint8_t typing;       // 0-4
    uint8_t unread_17;
    int16_t typing_wait;
    int16_t line_length[2]; // bytes of each line (at most 511)
    int16_t typed[2];       // bytes of each line typed so far
    char typed_text[164];   // line 0 from byte 0 (80 bytes), line 1 from byte 80 (84 bytes)
    QuoteLinePointers lines[2];
    uint8_t done; // 1 when both lines are complete
    uint8_t unread_225[7];
};
static_assert(sizeof(QuoteState) == 232 && offsetof(QuoteState, entry) == 8 &&
                  offsetof(QuoteState, typing) == 16 && offsetof(QuoteState, typed_text) == 28 &&
                  offsetof(QuoteState, lines) == 192 && offsetof(QuoteState, done) == 224,
              "QuoteState");
QuoteState* scene_quote_state(void);

// The quote's texts outside the game memory (not in states): what was chosen, and the lines in
// the other language once the player switched it. Nothing in the game memory is taken from it:
// the typing reads the loaded quote file, and a loaded state sets it again from the game memory.
// The game's fiber and the frame loop, between frames.
struct QuoteText {
    int32_t quote_character; // -1: no quote chosen since start (or none in a loaded state)
    int32_t quote_number;    // 0-7
    int32_t quote_language;  // language_english when the quote was chosen; -1 for a loaded state's
    int32_t switched_ready;  // 1 when the buffer's first half holds the other language's lines
    int32_t switched_lines;  // their count
    // Bytes 0-511 and 512-1023 the switched lines, 1024-1535 and 1536-2047 the game's own.
    char buffer[2048];
};
extern QuoteText quote_text;
// No quote chosen (a fresh program's; tests call it between cases).
void scene_quote_text_reset(void);

// Object kind 275.
void scene_win_part(Object* object, uint32_t kind);
// The quote for the winner: its kind, character and number (random draws and the held
// buttons), its entry and line count from the file in the win-quote spot.
void scene_quote_choose(void);
// One frame of the typing (steps 2 and 3; nothing before clock 120).
void scene_quote_type(void);
// The quote's lines drawn (every frame from clock 120).
void scene_quote_print(void);
// After a language switch while the game runs (the frame loop, between frames): the same
// quote from the current language's file into QuoteText; never writes GameMemory.
void scene_quote_language_refresh(void);
// A state was loaded (the game memory is in place): the switched lines are dropped, and the
// quote's character, number and game lines are found again from the state's QuoteState.
void scene_quote_state_loaded(void);
