#pragma once
// The screens around a match: the versus screen (battle mode 1) with its team-order choice, and
// the keyed tracks its parts and the win screen's parts move along. The game's fiber only; all
// state is in GameMemory (the screen's words in GameState, the parts on object list 5).
#include <stddef.h>
#include <stdint.h>

struct Object;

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
// Fills the versus screen's object kind (the start-up does it with the flow's other kinds).
void scene_install_versus_kinds(void);
