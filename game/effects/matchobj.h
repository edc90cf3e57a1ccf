#pragma once
// The match objects' services used by the game's frame, the flow, the fighters and the drawing
// layers: the players' pads, the game's random numbers, the cameras (projection, view,
// viewport, scissor and tile clip), the computer rank and the fighters' colour effects. Main
// thread (the game's fiber) only, but for the pads' frame, which the frame entry calls just
// before the fiber runs.
#include <stddef.h>
#include <stdint.h>
#include "runtime/gmath.h"

struct Fighter;
struct Object;

// ---- Pads.

// Once a game frame from the frame entry: GameState.refreshes + 1, the second frame word + 1 and
// the first counted down to 0, then game_pads_update. Returns 0.
int game_pad_frame(void);
// The controllers into the game: PadPort records 0-3 and Pad records 0 and 1 (held, held before,
// pressed, released in the game's layout, the triggers, the stick, and the stick's direction when
// no d-pad direction is held), from host_pad_read for players 0 and 1; ports 2 and 3 are empty.
void game_pads_update(void);
// What host_pad_read gave for a player: its word (the port's layout), stick and layout flag
// (1 unless the console-pad layout). game_pad_port_update does port i's step (0 or 1) with it,
// or with null for a read that failed: the port is then not connected, the pad's new word is 0
// and its held-before word stays, so that its released word repeats.
struct GamePadReading {
    uint32_t word;
    int16_t stick_x, stick_y;
    int32_t six_buttons;
};
void game_pad_port_update(int32_t i, const GamePadReading* reading);
// The game's button word of a player's word (d-pad, else the stick's octant beyond a radius of
// 80; the six attacks; Start), before the fight's Start rule of run flag 0x10.
uint16_t game_pad_buttons(uint32_t word, int16_t stick_x, int16_t stick_y);
// At the game task's start (unless paused): each fighter's console pad is its player's pad 0 or
// 1, pads 4 and 5 are made from them through the players' button layouts (pad_map_buttons) and
// drive the fighters; in training the training's pad hook runs.
void game_bind_pads(void);
// At the battle's set-up: the held words of pads 4 and 5 cleared.
void game_clear_assigned_pads(void);
// The extra flag of a side's pad (side & 1): 1 while it is connected with bit 22 of its word set.
int matchobj_pad_extra(int32_t side);
// The extra flags as game_pads_update left them (program state rebuilt every frame before the
// game's code reads it, so states need not carry it); for tests and the determinism check.
extern uint8_t matchobj_pad_extras[2];

// Pad i + 4's buttons from pad i (0 or 1) through player i's layout in Settings (from byte 32,
// 16 bytes a pad: the layout indexes of the attack buttons 0x100, 0x200, 0x400, 0x10, 0x20,
// 0x40), directions and Start passed on (and 0x4000 under run flag 0x10); gmem_pad_button_bits(i)
// gets the attack buttons held. A layout index past the masks gives no button (logged once).
void pad_map_buttons(int32_t i);
// Pad i's (0 or 1) attack button bits in gmem_pad_button_bits(i) cleared, as a frame with no attack
// button held leaves them.
void pad_clear_button_bits(int32_t i);
enum : uint32_t { PAD_LAYOUTS = 12 };

// ---- Random numbers. RandomState (two bytes, high first) is the game's one source of
// chance; the count and the order of the draws are part of the game's behaviour.
enum : uint8_t {
    RANDOM_RESET_HIGH = 1,
    RANDOM_RESET_LOW = 195,
};
enum : uint32_t { RANDOM_PERIOD = 43534 }; // steps until the reset state comes back

// One step of RandomState; the new low byte (0-255).
int matchobj_random(void);
// What the next matchobj_random will give, without a step.
int matchobj_random_peek(void);
// RandomState = (1, 195).
void matchobj_random_reset(void);
// The scenery's draw: while RULE_SIDE_POOL is set one step of the side pool's own pair
// (ObjectSidePool.random; a pair of (0, 0) starts from the reset value), else matchobj_random.
int matchobj_random_side(void);

// ---- Cameras.

// A camera record of the camera array (gmem_camera, four of them, 68 bytes each).
struct Camera {
    float position[3]; // the eye
    float target[3];   // the point looked at
    float sway;        // the title screen's camera sway (degrees), camera 0
    uint8_t reserved_1c[8];
    float half_fov_tan; // tan of half the field of view
    float turn_degrees; // a turn about the view axis that the opening makes into roll; kept by resets
    uint8_t reserved_2c[4];
    float fov_degrees;    // the full horizontal field of view
    float vertical_shift; // the shifted camera's shift, in projection units
    uint32_t roll;        // low 16 bits: a turn about the view axis, 0 none
    uint8_t reserved_3c[2];
    int16_t frames; // the opening's frame counter, camera 0
    uint8_t reserved_40[4];
};
static_assert(sizeof(Camera) == 68, "Camera");
static_assert(offsetof(Camera, sway) == 24 && offsetof(Camera, half_fov_tan) == 36 &&
                  offsetof(Camera, turn_degrees) == 40 && offsetof(Camera, fov_degrees) == 48 &&
                  offsetof(Camera, vertical_shift) == 52 && offsetof(Camera, roll) == 56 &&
                  offsetof(Camera, frames) == 62,
              "Camera offsets");

enum : int32_t {
    MATCHOBJ_CAMERAS = 4,
    STAGE_FIELDS_OF_VIEW = 12,
    CAMERAS_ONLY = 0,   // stage_reset_cameras kinds: the reset alone,
    CAMERAS_FIGHT = 1,  // the fight's camera 0 from the stage's field of view,
    CAMERAS_SELECT = 2, // the selection's cameras 0 and 1,
    CAMERAS_LOW = 3,    // camera 0 at height 60,
    CAMERAS_FLOOR = 4,  // camera 0 at height 4
};

// The stages' fields of view (degrees) by stage number.
extern const float stage_fields_of_view[STAGE_FIELDS_OF_VIEW];

// Camera n (0 to 3), or null.
Camera* matchobj_camera(int32_t n);

// Resets the four cameras (eye at the origin looking down -z, 90 degrees, no shift, roll,
// sway or frames; turn_degrees kept), sets StageScreen.shake_kind to 255, then sets the
// cameras of a kind of scene (CAMERAS_*; any other kind: the reset alone).
void stage_reset_cameras(int32_t kind);

// The perspective of a field of view (a BinaryAngle: horizontal for set_perspective, vertical
// for _vertical, which only the start-up uses), aspect and near and far planes: multiplied
// into the current matrix and handed to the drawing layer's projection set-up. It writes the
// projection's half scale, the pixel scale and its larger half for the sprite and sphere tests
// (widened by the last screen translation's |x| and |y|, which it then clears), the frustum's
// side planes and the near and far clip words.
void matchobj_set_perspective(BinaryAngle fov, float aspect, float near_distance, float far_distance);
void matchobj_set_perspective_vertical(BinaryAngle fov, float aspect, float near_distance,
                                       float far_distance);

// The viewport in 640 x 480 units: its record as given, the scaled record (doubled as the
// display state asks), the pixel scales from the current half scales, the screen-mapping
// matrix, then matchobj_set_scissor.
void matchobj_set_viewport(float x, float y, float width, float height);
// The scissor (whole pixels clamped to the display) and the chip's tile clip.
void matchobj_set_scissor(float x, float y, float width, float height);

// A camera's projection (its field of view, 4:3, 0.1 to 12000, after a screen translation of
// (0, shift)) and view (from its eye to its target with its roll); stack 1 selected after.
void matchobj_camera_apply(const Camera* camera, float shift);
// The 2D camera: a 90-degree projection after a translation of (0, 0) and an identity view.
void matchobj_use_flat_camera(void);
// Camera n, unshifted or by its own vertical shift. Other n: nothing (logged).
void matchobj_use_camera(int32_t n);
void matchobj_use_camera_shifted(int32_t n);

// projection x view x the model matrix saved on the current stack, stored at the screen-matrix
// place; the current matrix is left as it was.
void matchobj_save_screen_matrix(void);

// The screen position and 1/w of a point through the screen matrix and the screen mapping.
void matchobj_project_point(float* out_x, float* out_y, float* out_inverse_w, float x, float y, float z);

// ---- The computer rank (Battle.rank, 0-255) and the computer's level (rank / 8).

// Whether the rank is in force for this match; in versus (play modes 2 and 7) and in training
// under rank_switch both fighters' levels are set to 16 on the way.
int matchobj_rank_applies(void);
// matchobj_rank_applies for its side effect alone (each counted hit of a combo).
void matchobj_rank_touch(void);
// The start: the level of the difficulty's start table, rank = level x 8, timer 1920, no hold.
void matchobj_rank_start(void);
// The rank from the stage's level (once skipped after a continue), and the computer's levels.
void matchobj_rank_stage_level(void);
void matchobj_rank_round_setup(void);
// A fight frame: the urgencies, the timed rise every 1920 frames, the levels.
void matchobj_rank_frame(void);
// A round's end: by the time left, the loser's health, a time-up, the difficulty's drop and a
// random drop (one matchobj_random).
void matchobj_rank_round_end(void);
// A player continues (its continues already counted): the rank falls by 48 or 64 a continue
// and changes at random (two matchobj_random), and the next stage-level reset is skipped.
void matchobj_rank_continue(Fighter* fighter);
// rank += n, held within 0-255.
void matchobj_rank_add(int32_t n);
// The human player's moves raise the rank (while it applies without rank_switch): a throw +1,
// a special move +2, a guard counter +4, a super + attack_strength + 3 (which also marks the
// fighter's counter_attack_mark, always).
void matchobj_rank_throw(Fighter* fighter);
void matchobj_rank_special_start(Fighter* fighter);
void matchobj_rank_guard_counter(Fighter* fighter);
void matchobj_rank_super_start(Fighter* fighter);
// GameState.computer_level into the level of each computer fighter in play.
void matchobj_set_computer_levels(void);
// The fighter's computer_urgency (0-3) from the time left and its health (3 in the attract).
void matchobj_computer_urgency(Fighter* fighter);
// The computer fighter's computer_play_group (0, 0x20 or 0x40) as the fighters are placed
// (one matchobj_random unless the group is fixed).
void matchobj_pick_play_group(void);
// Battle.script_restart_kind cleared.
void matchobj_clear_script_restart(void);

// ---- The name entry of a ranking place (one step a frame for a naming player; the name's four
// slots are the bytes after Fighter.record_flag, codes 0-49; sounds of the common bank).

// The frame's step by name_cursor (letters 0-2, the end/back choice 3, finish 4, the closing
// count 5), then the entry line printed. Nothing while GameState.name_entry_held.
void matchobj_name_frame(Fighter* fighter);
// The part common to steps 0-3: Start ends the entry; the entry's and the input's time run
// down. 1 when the entry ended this frame (the name filtered or defaulted and closed).
int matchobj_name_tick(Fighter* fighter);
// The name finished: filtered, or a default (one draw) when no letter was entered; closed.
void matchobj_name_finish(Fighter* fighter);
// Step 5 begins (120 frames); the player leaves players_naming; unentered slots blank.
void matchobj_name_close(Fighter* fighter);
// A name equal to one of name_words: the first 17 give a default name (one draw), the last
// four a staff_names row.
void matchobj_name_filter(Fighter* fighter);

// ---- Fighter colour effects.

// Once a fight frame: each active fighter's effect kind (0-13) chosen and held, its palettes
// recoloured while one runs and loaded again once when it ends.
void matchobj_colour_effects(void);
// Recolours the fighter's palette slot (and the next for the fighters with a second palette)
// from its colour's palettes by effect kind (0-13; another kind does nothing, logged once).
void matchobj_colour_apply(Fighter* fighter, int32_t kind);
// The colour effects' frame count and both sides' kinds cleared (gmem_colour_ramp_state).
void matchobj_colour_reset(void);
// Palette slot (0-15) of the palette table = source colours 1-15 blended with colour, colour 0
// = 0, the slot marked for the frame's upload. Blend functions 0-6 (shade, dim, half and half,
// multiply, screen, invert, tint); another does nothing (logged once).
void matchobj_palette_blend(const uint16_t* source, int32_t slot, int32_t blend, uint16_t colour);
// A blend function on one 15-bit colour (the result opaque).
uint16_t matchobj_blend_colour(int32_t blend, uint16_t palette_colour, uint16_t effect_colour);
enum : int32_t {
    COLOUR_EFFECT_KINDS = 14,
    COLOUR_BLENDS = 7,
    COLOUR_FUNCTIONS = 4,
};

// ---- What battle mode asks of the other match objects (one frame a call, the game's fiber).
// The point panels (object kinds 3-5 on list 6, game/effects/matchobj_points.cpp). At each
// round's set-up: both sides' watchers (gmem_score_rows) and their three rows of twelve pieces
// (as many as objects allow), both fighters' finish_kind 255.
void matchobj_make_point_panels(void);
// A round's end: the round-end bonuses of a human side (not under rank_switch) into
// gmem_score_panel (life, full health, combo count, clean win, extra) and Fighter.match_bonus,
// their sum returned; a computer side's or rank_switch's are all 0; a negative side does nothing.
int32_t matchobj_round_bonus(int32_t side);
// Queues a side's round-end bonuses from gmem_score_panel (second 0: life, full health, combo
// count; else clean win and extra) and sends all three of its rows to pay and leave.
void matchobj_queue_round_bonus(int32_t side, int32_t second);
// Every shown row of a side pays and leaves (nothing for a negative side).
void matchobj_close_point_rows(int32_t side);
// The hit code's report of a finish's points (gmem_score_shown), for a human attacker only.
void matchobj_set_finish_points(Fighter* attacker, int32_t points);
// Installs the flyers', watchers' and pieces' routines (kinds 3, 4 and 5).
void matchobj_install_point_kinds(void);
// The battle HUD's objects of a round.
void hud_make_fighter_bars(Fighter* fighter);
void hud_make_frame(void);
void hud_make_round_objects(void);
// Four rising sparks at an owner (the versus screen's flash), on list 5.
void effect_mark_sparks(Object* owner);
// The ratio page's choice of a side from its members' extras, written into the side's choice.
int ratio_choice_of(Fighter* fighter);

// ---- The ranking block: 8 tables of 11 records of 32 bytes at gmem_record_entries (tables 0-2
// played, by team mode), which the ranking board and the name entry read and the flow keeps.
enum : uint32_t {
    RANKING_TABLES = 8,
    RANKING_RECORDS = 11, // places 0-9 and the slot below them
    RANKING_RECORD_BYTES = 32,
    RANKING_TABLE_BYTES = RANKING_RECORDS * RANKING_RECORD_BYTES,
    RANKING_BLOCK_BYTES = RANKING_TABLES * RANKING_TABLE_BYTES,
    PLAYED_RANKING_TABLES = 3,
};

// ---- The ranking board (objects of kind 6 on list 5, pictures of the system picture table):
// made by the attract sequence's and the win screen's ranking screens for GameState.ranking_kind
// (0-2; another kind makes nothing). Main thread.
enum : uint32_t { RANKING_KIND = 6 };
// The board's 25 fixed pieces, then the screen's three back pictures.
void matchobj_ranking_board(void);
// Row n (1-11) of the kind's table: its head, two more letters, the score's digits and tail, and
// for a new entry (byte 4 of the record) a blinking copy. Stops when objects run out.
void matchobj_ranking_row(int32_t n);
// One piece linked after `after` (null: at the list's end) and drawn relative to `head` (null: a
// piece of its own); a negative code becomes 255 (blank). Null when no object is free.
Object* matchobj_ranking_piece(Object* head, Object* after, int32_t code, int32_t picture, int32_t style);
// The highlight of a page of five entries: entries n - 5 to n - 1 of the ranking table `table`
// (its first record, in the ranking block; anything else makes nothing) each get a flipping rank
// mark (style 8, picture 28 + the type of its run's mark, byte 7) and their result marks (a
// label and a shining label). Entries outside 0-10 are skipped; stops when objects run out. The
// pieces end with the ranking screen (GameState.phase[1] cleared).
void matchobj_ranking_marks(const uint8_t* table, int32_t n);
// A result mark (style 9 a label, 10 a shining label) of mark byte m at five-row index `index`.
Object* matchobj_ranking_mark(int32_t style, int32_t m, int32_t index);
// The first `count` (at most 7) digits of |value| into the score digits (gmem_score_digits, the
// 8 bytes at gmem_announcer_state), most significant first, 255 before the first nonzero one; a
// zero reads blank, blank, blank, 0, 0, 0, 0 (other counts: a single 0 in the third place).
void ranking_digits(int32_t value, int32_t count);
// The score digits as they are before anything wrote them (all 0).
void ranking_digits_clear(void);
// Installs the board's object routine (kind 6).
void matchobj_install_ranking_kind(void);
// Degrees (the ranking and game-over pieces' i16 angles) as a BinaryAngle, rounded.
BinaryAngle matchobj_degree_angle(int32_t degrees);

// The full selection's groove page objects (object kinds 39-43): the screen, the groove list,
// the side markers, the page clock and the opening pieces. Each made once at the page's start.
void select_make_groove_screen(void);
void select_make_groove_list(void);
void select_make_markers(void);
void select_make_groove_clock(void);
void effect_select_opening_objects(void);
// The character page's screen and clock (object kind 44), made once at the page's start.
void select_make_character_screen(void);
void select_make_character_clock(void);
// The ratio page's step (object kind 38), once a frame while the full selection's page is up:
// each side with two or three members chooses its share, and the work record's ratio done
// byte is 48 once the page has ended.
void ratio_screen_step(void);

// ---- The point panels' picture setter, shared by the HUD and the ending objects.
// Object.picture = n and Object.model = the model of entry n of the loaded system picture table
// (gmem_system_picture_refs). A number at or past the loaded table's count, or no table loaded,
// leaves the model null (nothing drawn; the first such number is logged).
void matchobj_point_picture(Object* object, int32_t n);
