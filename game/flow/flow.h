#pragma once
// The game flow: the mode tables from power-on through the game task and battle mode, the
// power-on set-up, the soft reset, the match set-up and the small helpers other subsystems
// call. Everything runs on the game's fiber (one frame a call) unless a declaration says it is
// the port's call between frames; all state is in GameMemory.
//
// A routine of the tables does one frame's work and moves the flow only by writing GameState's
// routine bytes. Every table indexed by a byte of GameMemory is bounds-checked: a byte past its
// table runs nothing, with one log line a table a run.
#include <stdint.h>

struct Camera;
struct Object;
struct Fighter;
struct SpriteRequest;

// Fills the object kinds the flow's objects run under (the still object, the back pictures, the
// transition panels). The start-up does it; a test that empties ObjectKindTable calls it again.
void flow_install_object_kinds(void);

// ---- Mode tables (one frame a call, through TopModeTable and the tables below).
enum : int32_t {
    GAME_MODES = 7,
    BATTLE_STEPS = 8,
    FIGHT_STAGES = 8,
    MODE_FLAGS_BOOT = 0x20,
    MODE_FLAGS_ATTRACT = 64,
    MODE_FLAGS_GAME = 96,
    MODE_FLAGS_MENU = 128,
    PLAY_ARCADE = 0,
    PLAY_VERSUS = 2,
    PLAY_TRAINING = 3,
    PLAY_ONLINE = 5,
};

void flow_boot_task(void);
void flow_game_task(void);
void flow_battle_mode(void);
void flow_boot_step_random(void);
void flow_boot_step_attract(void);
// The game task's two steps (by mode[1]) and GameModeTable's own entries (by mode[2]).
void flow_match_setup_step(void);
void flow_game_mode_step(void);
void flow_game_start(void);
void flow_selection_step(void);
void flow_back_to_attract(void);
typedef void (*FlowRoutine)(void);
extern const FlowRoutine GameModeTable[GAME_MODES];
// A routine table run by a byte of GameMemory: an index past the table (or an empty entry) runs
// nothing, and the first index past it is logged once a run (logged counts them).
struct FlowTable {
    const char* name;
    const FlowRoutine* routines;
    uint32_t count;
    int logged;
};
void flow_run_table(FlowTable* table, uint32_t index);

// 1 when fighter n (0-63) may be picked: fighters 0-47, and online not 15, 31, 45 or 46.
int flow_character_selectable(int32_t n);
// The same set as two 32-bit mask words (bit n of out[n / 32]).
void flow_selectable_mask(uint32_t out[2]);
// The game task starts again at game start with both sides coming in.
void flow_restart_versus(void);
// flow_restart_versus, then the kept side of an online set (side 0 or 1, else -1).
void flow_restart_for_side(int32_t side);

// ---- Power-on, the soft reset and the match set-up.

// The start-up frame's display and sound set-up (before the start-up files load).
void flow_display_sound_setup(void);
// The first word of the loaded-file area = 0 (the start-up frame, after the set-up).
void flow_clear_load_word(void);
// The power-on state, on the first frame of the game's fiber.
void flow_boot_init(void);
// The soft reset: the attract task from its first step, loads, transitions and objects dropped.
// The port's call between frames, or the pause menu's.
void flow_reset_game(void);
// Settings = the game's defaults (difficulty 7, no screen offset, stereo), then applied. The
// online set's call when a set begins.
void flow_reset_settings(void);
// The game's options copied from Settings into GameState, then flow_apply_screen_offset.
void flow_apply_settings(void);
// A changed screen offset is applied: on the game's fiber the calling routine resumes two
// frames later (a save-state between is refused); off the fiber the viewport moves at once.
void flow_apply_screen_offset(void);
// The speed level of a game speed setting: 1 -> 3, 2 -> 5, 3 -> 6, 4 -> 7, others 0.
uint8_t flow_speed_level(uint8_t game_speed_setting);
// The match options copied from Settings (the demo's match set-up).
void flow_copy_match_options(void);
// A new match from the options: routes (six random draws, side 0's three first), the rank.
void flow_setup_match(void);
// The online set's match set-up at once, when the game task stands at its step 0.
void flow_setup_match_now(void);
// Bytes 256-511 of GameState (the match half) = 0.
void flow_clear_match_state(void);
// The online set's new match set-up before a kept team: only while GameState.mode bytes 0 and
// 1 are 2 and 0; clears the match half and sets the match up from the options.
void flow_new_match_setup(void);
// The kept side (0 or 1) is in and the other joins; the side is remembered for the character
// selection (online_kept_side). Any other value remembers none and changes nothing else.
void flow_keep_side(int32_t side);
// The overseas fighter names put in (1) or the loaded names back (0). Cannot fail.
void flow_set_fighter_names_language(int32_t english);
// The pad hand-over's boot-wait hook (host_pads_to_game): 0 unless the routine levels are
// (1, 6) (a wait no attract step reaches; the demo match, step 4, answers 0); then 2 when
// mode[2] = 5, else 1. No effect.
int flow_demo_setup_state(void);
// The 16-bit screen timer (GameState.screen[0..1]) lowered to 1 when above 1.
void flow_demo_clamp_timer(void);
// A still picture on list 5 (routine 1, shown, draw flags 0x8000, depth 9); null when no
// object is free.
Object* flow_make_still_object(int32_t picture);
// The flow's bookkeeping when a match begins from a set-up record: the match's round and
// result fields cleared and both fighters' entry state set.
void flow_begin_match(void);

// 1 when a team groove gives the Tavrik style meter (grooves 3, 4 and 5), else 0.
int flow_groove_has_tavrik_meter(uint8_t team_groove);

// ---- The arcade route (random draws in the order of each routine: replays and online peers
// make the same routes from the same RandomState).

// Both sides' routes (MatchSetup.routes), side 0 first: the match set-up's call.
void flow_make_routes(void);
// One side's variant A and B routes and groove marks from its route template, by the team
// mode. A record other than the two sides' fighters makes nothing (logged).
void flow_make_route(Fighter* fighter);
// The opponent team of a human side (any side in selection) after a won match, a continue or
// in selection: the mini boss, the final boss or the route's next stage, and the stage number.
// Training only sets stage 10. A side other than 0 or 1 does nothing (logged).
void flow_next_opponent(int32_t side);
// A one-member team of that fighter for a side's record (nothing, logged, for another
// record): the other members' colours and ratios = fill.
void flow_set_single_boss(Fighter* opponent, uint8_t fighter, uint8_t fill);
// After a decided match: whether a final boss follows (its tier), the run is won or a boss was
// beaten.
void flow_boss_decision(void);
// The first colour (0-8 for a side in play, 0-7 for the computer's) that no earlier member of
// the side and no member of the other side wears on the same fighter; 0 for an empty slot or a
// side or member out of range.
int flow_pick_colour(int32_t side, int32_t member);

// ---- The player-side flow and the match flow (game mode 3) after a lost arcade match.

// Each frame of the game task, before its step: players_counting_down = 0; unless a versus
// game, side 0's then side 1's step by Fighter.entry_state (0 idle, 1 in play, 2 the continue
// countdown, 3 the record and its name entry, 4 the game-over notice; others nothing, logged).
void flow_player_sides(void);
// The side comes in (players_entered and players_joining, continued, the logic paused) and
// is in play. Sides other than 0 and 1: nothing.
void flow_side_join(int32_t side);
// A new run's counters of the side (groove points 100000, no continues, not placed).
void flow_side_run_reset(int32_t side);
// Game mode 3 by mode[3] (0 the display, 1 waiting for the countdowns, 2 to game over, 3 a
// continue, 4 the scene set up anew), then list 5 run and draw layer 1 queued.
void flow_match_flow(void);
// Match flow step 3: at the countdown's end back to selection, or (quick continue) a battle.
void flow_continue_chosen(void);
// The continue display: the panel, the number, three digits and the backdrop; music 22.
void flow_continue_display_make(void);
// The dark backdrop alone (kind 273 on list 5); null when no object is free.
Object* flow_continue_backdrop(void);
// One piece of the display (kind 272 on list 5, hidden, Object.kind = kind, picture of the
// screen picture set, parent); null when no object is free.
Object* flow_continue_piece(Object* parent, int32_t kind, int32_t picture);
// The side a piece shows (its own while nobody counts down).
int32_t flow_continue_side(Object* piece);
// Object kind 272's routine (ObjectKindTable).
void flow_continue_piece_object(Object* object, uint32_t kind);

// ---- The challenger: a second player's Start during a one-player game (players_joining set)
// freezes the game, darkens the screen, flies a word of seven letters in and out and starts the
// game again with both sides. One frame a call, while players_joining is set.

// Battle mode's and the full selection's: music 26, the file load cancelled; its end starts the
// game task again at game start (players_joining stays set for the selection that follows).
void flow_challenger_battle(void);
// The win screen's: music 27, no cancel; its end frees every object and returns to the win
// screen's phase 4.
void flow_challenger_win_screen(void);
// The sequence's first frame (joining_substate 0): the freeze, the sounds, the music and the
// objects on list 8.
void flow_challenger_begin(int32_t track, int32_t cancel_load);
// Substate 1: 60 frames, then lists 0-7, the shots, both fighters and the DrawTable cleared.
void flow_challenger_freeze(void);
// Object kind 274 (ObjectKindTable): the plane (Object.kind 0), a letter (1, Object.number 0-6)
// or the glow of letter 0 (2).
void flow_challenger_object(Object* object, uint32_t kind);

// ---- The rankings: 8 tables of 11 records of 32 bytes at gmem_record_entries (RANKING_* in
// game/effects/matchobj.h); tables 0-2 are played (by team mode) and kept in rankings.bin in the
// save folder.
// Table n's first byte, null past the eight.
uint8_t* rankings_table(int32_t table);
// The played table of a team mode: 0 ratio, 1 single, 2 any other.
int32_t rankings_played_table(int32_t team_mode);
// The whole block = default_ranking_tables (power-on, and the port's reset of the rankings).
void rankings_set_defaults(void);
// Tables 0-2 from rankings.bin: 1 when taken. A missing or empty file, or a foreign one (set
// aside as rankings.bin.old), gets a fresh file from the tables; 0. A foreign file that cannot
// be set aside is left as it is (logged). Without a save folder nothing is read or written.
int rankings_read(void);
// Tables 0-2 written to rankings.bin (durably): 1 written, 0 failed (the tables untouched).
int rankings_write(void);
// The option screen's text page: five rows of table screen word 7 from row screen word 6.
void rankings_draw_page(void);
// Fighter n's name at (x, y) in colour 8; nothing for 48 and above.
void rankings_print_member(int32_t x, int32_t y, int32_t fighter);
// The option-screen words the port's options page shares with the game (outside GameMemory):
// the sub-screen asked for (-1 none) and whether one is asked.
extern int32_t options_asked_screen;
extern int32_t options_asked;

// ---- Battle mode and the fight.
void flow_battle_setup(void);
void flow_round_clock_setup(void);
void flow_clock_reload(void);
void flow_fight_scene_setup(void);
void flow_round_setup(void);
void flow_fight_start(void);
void flow_round_start(void);
void flow_fight(void);
void flow_round_over(void);
void flow_round_end(void);
void flow_after_round(void);
void flow_round_result(void);
void flow_side_loses(int32_t loser, int32_t winner);
void flow_next_round(void);
void flow_check_final_round(void);
void flow_battle_update(void);
void flow_health_refill(void);
void flow_finish_effect(void);
Object* flow_round_call(int32_t n);
void flow_stage_fog(void);
void flow_stage_lights(void);
void flow_training_restart(void);
void flow_add_groove_points(Fighter* fighter, int32_t points, int32_t kind);
int flow_any_attack_pressed(void);
int flow_start_pressed(void);
int flow_win_screen_pressed(void);

// ---- Small helpers of drawing that the flow owns.

// Four floats (0-1) times 255 through the saturating conversion, packed first << 24 | second
// << 16 | third << 8 | fourth (out-of-range values spill into the neighbouring bytes).
uint32_t draw_colour_from_floats(float a, float r, float g, float b);
// The sprite source's filter (the text's blend: 0 point, 1 bilinear; 0-3 through an identity
// table, a larger n its last entry).
void draw_set_text_blend(int32_t n);
// The byte value of f x 255 (1.0 = full): truncated and saturated, values from 2^31 wrapped by
// -2^32 first; a result outside 0..255 (negative ones included) gives 255.
uint32_t colour_channel_byte(float f);
// Four channels by colour_channel_byte packed a << 24 | b << 16 | c << 8 | d.
uint32_t colour_pack(float a, float b, float c, float d);
// The four corners of a sprite quad of half width hw and half height hh from the request's
// position and anchor flags, turned by (sine, cosine): top-left, top-right, bottom-right,
// bottom-left before the turn.
void sprite_corners(const SpriteRequest* request, float hw, float hh, float sine, float cosine, float x[4],
                    float y[4]);

// ---- The port's asks between frames (main thread, outside the game's frame).

// The panel transition (kinds 4 and above) running in ScreenFade: 1 with its kind and its step
// (0 making the panels, 1 moving them, 2 done: a closing below 2 is still closing), else 0.
int flow_panel_transition(int* kind, int* steps_left);

// ---- The menu task (top-level task 3, once a game frame) and the port's entry hooks.
void flow_menu_task(void);
// A game started for a side mask (bit 0 side 0, bit 1 side 1; both with a versus game).
void flow_start_game(uint8_t side_mask);
// The menu entered at its step 1, the music kept: by the port (its enter-menu word), from the
// option screen, back from a watched replay (its main menu with the panels opening, panels 1,
// or a fade in from white, 0) and from the versus result screen's EXIT. The port's calls run
// between frames.
void flow_enter_menu(void);
void flow_menu_from_options(void);
void flow_return_to_main_menu(int32_t panels);
void flow_menu_from_versus(void);
// The port's close before a chosen replay is watched: set 9 placed, a panel closing of 32
// frames, the music faded out over 60.
void flow_menu_close_panels(void);
// The play mode while the menu hands over (mode (3, 7)), else -1.
int32_t flow_menu_play_mode(void);
// 1 while the menu's grid or team choice is up (mode[0] 3, mode[1] 2-6): the port's overlay test.
int flow_menu_is_choosing(void);
// 1 when pad 0 confirms (0x10, 0x40 on a six-button port, or Start), else 2 for pad 1, else 0.
int32_t flow_menu_confirm_side(void);
// 1 when pad 0-3 confirms (a new press of 0x10, or of 0x40 on a six-button port); 1 when it
// presses back (0x20).
int flow_pad_confirm(int32_t pad);
int flow_pad_back(int32_t pad);
// Versus without both pads becomes arcade, online without pad 0 the option screen: 1 when the
// play mode changed.
int flow_menu_check_ports(void);
// The side sounds of the selection screens: move 144, decide 146, other 145 at pan 1 for side
// 0; 149, 151, 150 at pan 14 for side 1.
void flow_side_sound_move(int32_t side);
void flow_side_sound_decide(int32_t side);
void flow_side_sound_other(int32_t side);

// ---- Game over (game mode 5, after a one-player run): the groove-point board, the naming
// side's letter wheels, the rankings written, then attract. Main thread, once a frame.
void flow_game_over(void);
// Step 2 of game over, by phase[0] (screen word 0 is its timer).
void flow_game_over_points(void);
// The name display of the naming side: 33 objects of kind 279; stops at the first not had.
void flow_make_name_pieces(void);
// The closing sign (kind 277; none when no object is free), screen word 3 = -1, music 24.
void flow_game_over_sign(void);
// One result piece (kind 278, style 1) at (x, y, -9.9); null when no object is free.
Object* flow_points_piece(float x, float y, const float scale[3], int32_t picture);
// phase[2] and screen word 0 cleared.
void flow_clear_screen_timer(void);
// Object kinds 277 (the closing sign), 278 (the result pieces) and 279 (the name display).
void flow_sign_object(Object* object, uint32_t kind);
void flow_points_object(Object* object, uint32_t kind);
void flow_name_object(Object* object, uint32_t kind);

// ---- The attract task (top-level task 1, once a frame): the attract steps by mode[1] (0 set-up,
// 1 and 3 a ranking display, 2 the opening, 4 the demo match, 5 the title screen), one random
// draw a frame, and Start on pad 0 or 1 (mode_flags 64, mode[1] not 5) to the title's first step.
void flow_attract(void);
// The blinking "PRESS START BUTTON" (gmem_title_flag: shown, frames left of the half): 20
// frames shown, 15 hidden. Also the title's and the last opening scene's.
void flow_attract_prompt(void);
// The prompt as the attract set-up leaves it: shown, a whole half to go. An online set's entry
// calls it too: the prompt's count is left from however long each program's title ran, and both
// players' game memory must be the same from the set's first frame.
void flow_attract_prompt_reset(void);
void flow_attract_setup(void);
// Steps 1 and 3: the prompt, the ranking display's sub-step by mode[2], list 5, draw layer 1.
void flow_attract_ranking(void);
// The ranking display's sub-steps: set-up (an odd ranking_table chooses the next demo: three
// draws), the rows one every 32 frames with one highlight of the newest entry's page, the
// 780-frame hold, the end (the next step and ranking kind).
void flow_ranking_show_setup(void);
void flow_ranking_show_rows(void);
void flow_ranking_show_hold(void);
void flow_ranking_show_end(void);
// Step 4: the demo match's sub-step by mode[2]: set-up (waits for the queued files; two
// draws, the grooves), then 1,800 frames of two computers.
void flow_attract_demo(void);
void flow_demo_setup(void);
void flow_demo_run(void);
// Attract step 2, the opening sequence; its end hands over to attract step 3.
void flow_opening(void);
// Attract step 5, the title screen: its step by mode[2] (0 set-up, 1 the wait, 2 the leave to
// the menu task), the prompt and the version.
void flow_title(void);
void flow_title_setup(void);
void flow_title_wait(void);
void flow_title_leave(void);
// The title's camera sway: camera 0's sway + 0.6 degrees a frame (kept below 360), its eye's
// height (cos(sway) x 250 + 860) x 10. Also the last opening scene's.
void title_camera_sway(Camera* eye);
// Object kind 33: a title piece (substate 0 its set-up by Object.number, 1 its frame).
void title_piece(Object* object, uint32_t kind);
// "VER.%d.%02d" of the version bytes (major, minor) at (490, 60) in attract, else y 110;
// nothing for major 0. Also a battle phase's.
void flow_print_version(void);
// The copyright lines (two, or three at x 8 for the overseas version), colour 9.
void flow_print_copyright(void);
// The title's splash hooks, for stage_draw_model: with the port's picture "splashscreen", the
// piece of picture 5 is drawn under a plain opaque black texture and then the picture over it
// (1), the pieces of pictures 6 and 22 not at all (2); every other object, or without the
// picture, as it is (0). Main thread.
int title_splash_kind(const Object* object);
void title_draw_splash(void);

// ---- The option screen (play mode 8 of the menu task), once a frame from the menu's step 7: its
// step by mode[3] (0 set-up, 1 the plain frame under the port's page, 2 the ranking page, 3 the
// save, 4 the fade out, 5 the leave to the menu), then lists 5 and 3 and draw layer 9.
void flow_options(void);
// 1 once the option screen has left into the menu task; the port reads and clears it.
extern int32_t options_menu_entered;
// A still object of the given kind on list 3 at the origin (scale, tint and alpha 1) showing the
// picture; null when no object is free.
Object* options_plain_piece(uint32_t kind, int32_t picture);
// The jump of a pressed arrow by Object.stage: while pushed it moves one step (3/40) a frame by
// (dx, dy) and fades by 1/40 over 40 frames, then starts again from its place; released, it
// ends the jump at its place and hides. options_arrow_press jumps vertically (direction 0 up,
// 1 down), options_arrow_slide horizontally (0 left, 1 right); both count as pushed. The
// selection screens' arrows use them too.
void options_arrow_stage(Object* object, int pushed, float dx, float dy);
void options_arrow_press(Object* object, int32_t direction);
void options_arrow_slide(Object* object, int32_t direction);
// Sets the object kinds of the option screen (35 its frame's pieces, 36 the ranking page's).
void options_install_kinds(void);

// The pause menu's overlay layers: 10 the command list, 13 the menu window, 14 the EXIT
// question, 15 the controller page, 16-18 the training pages, 19 the missing-pad notice, 20 the
// idle dim; other numbers draw nothing. The frame's overlay pass.
void flow_screen_layers(int32_t layer);
// ---- The selection screens, the menu task's play mode and the pause menu.
// The selection screens (game/flow/select.h).
int flow_select_screen(void);
void flow_full_selection(void);
// The menu task's play mode (8 while the game's option screen runs).
int flow_menu_play_mode(void);
void pause_check(void);
// One frame of the pause menu (while the pause record's state is not 0): the notice, or the
// running item by PauseMenu.item, then the idle dim; its overlay layers queued.
void pause_frame(void);
void pause_reset(void);
void scene_win_screen(void);

// ---- The stage scroll and the battle camera (once a fight frame, from the battle update).
struct StateStream;

// The first call sets the scroll up (limits -192 and 192, vertical 32 and 0, at 0); each later
// one follows the two fighters (the thrower alone while both take part in a throw): a whole
// pixel change of the scroll, a quarter of it when it is more than 1 to the right, at most 8 a
// frame; the vertical scroll follows the higher fighter. Nothing while either fighter's effect
// mark is set.
void stage_scroll_update(void);
// With 1: plays a step of the running shake and puts camera 0's eye and target at the scroll
// (x 1.625 a unit) plus the shake's offsets (none while ShakeCamera is set). Other n: nothing.
void stage_camera_update(int32_t n);
// 1 when the object's box (its whole place and the four view_reach bytes: up, down, right,
// left) overlaps the visible stage, else 0.
int stage_box_in_view(const Object* object);
// 1 while the running shake must not move the camera (a scenery shake): set by
// stage_shake_scenery, cleared by stage_shake and by the camera step when no shake runs. It is
// not game memory: states carry it (stage_state_shake_camera).
extern uint8_t ShakeCamera;
// ShakeCamera's part of a state (one byte).
void stage_state_shake_camera(StateStream* stream);
