#pragma once
// The scripted scenes: the event scene before a special fight (and the win screen's step 6),
// the story scenes after a run's last match, and the ending with its credits and staff roll.
// Their helpers (the skip test, the interpolations, the sound ramp) are shared by all of them.
// The game's fiber only; every state lives in GameMemory (GameState's phase and screen words,
// the objects on the lists).
#include <stdint.h>

struct Object;

enum : int32_t {
    EVENT_ACTOR_KIND = 276, // the event scene's flat pictures (lists 5 and 6)
    EVENT_MUSIC = 30,
    EVENT_LAYER = 22,   // list 7 under camera 0's shift, lists 5 and 6 flat
    MESSAGE_LAYER = 23, // the requested message (gmem_message_state)
};

// ---- The event scene (GameState.phase byte 3 its step: 0 set-up, 1 spawn, 2 play, 3 wait for
// the closing panels, 4 clean-up, 0xFF done).
// One frame of it: 1 on the frame it ends (its step back at 0), else 0. Battle mode step 7 and
// the win screen's step 6 call it every frame until it answers 1.
int event_scene(void);
// The spawn step: stage 7's parts, the line countdown, the nine actors from event_actors, the
// opening panels and music 30.
void event_scene_spawn(void);
// Camera 0 from the current camera key (screen word 5; the countdown is word 4).
void event_camera_step(void);
// Object kind 276's routine, and its helpers: the actor's current key row (null past its list)
// and the key's place, size and turn set on it.
void event_actor(Object* object, uint32_t kind);
const uint8_t* event_actor_key(const Object* object);
void event_actor_step(Object* object);
// Installs kind 276 in ObjectKindTable.
void event_install_kinds(void);

// ---- Shared helpers.
// The skip test: 0 while GameState.event_skipped is already set, a fade runs or no side in play
// has a new press of Start. Else event_skipped = 1 and 1 is answered; a non-zero mode also fades
// out over 20 frames (white after a won run, red below boss 2, else dark grey) and stops the
// kind-1 sounds, and mode bit 2 fades the music over 40 frames and clears boss_music_mark.
int scene_skip_pressed(int32_t mode);
// Linear steps from `from` to `to` over `frames` at `elapsed`, in single precision, divide before
// multiply: (to - from) / frames * elapsed + from. A key of 0 frames gives `to` at once.
float scene_lerp_point(const float* from, const float* to, int32_t frames, int32_t elapsed, float* out);
void scene_lerp_four(const float* from, const float* to, int32_t frames, int32_t elapsed, float* out);
float scene_lerp(float from, float to, int32_t frames, int32_t elapsed);
// The sine of an angle in degrees taken to a 16-bit binary angle as the game does: degrees x
// 65536 / 360 + 0.5, truncated.
float scene_sine_degrees(float degrees);

// ---- The story scenes (battle mode 4; GameState.phase byte 0 the scene number 0-4 or 99,
// byte 3 the script's step: 0 set-up, 1 spawn, 2 play, 3 leave).
enum : int32_t {
    STORY_SCENE = 0,
    STORY_SECOND = 1,
    STORY_HIDDEN = 2,
    STORY_BOSS_A = 3,
    STORY_BOSS_B = 4,
    STORY_ENDING = 5,
    STORY_SCRIPTS = 6,
    STORY_ACTOR_KIND = 280, // kinds 280-286: scene, second, pieces, hidden, boss A, boss B, ending
};

// The sound ramp (gmem_screen_sequence, 16 bytes); byte 0 is the ending's flash switch.
struct SceneRamp {
    uint8_t flash;
    uint8_t reserved_1; // the ending's text_shown (gmem_mode_flag)
    uint16_t ramp_frames;
    uint8_t ramp_level;
    uint8_t reserved_5[3];
    float ramp_step;
    int8_t ramp_entry;
    uint8_t reserved_13[3];
};
static_assert(sizeof(SceneRamp) == 16, "SceneRamp");

// The program's records of the two boss scripts.
struct StoryBoss {
    int32_t set;
    int32_t fade_frames;
    int32_t ramp_entry;
    int32_t leaving_sound;
    int32_t runs_list_6;
};
extern const StoryBoss STORY_BOSSES[2]; // boss A, boss B
const StoryBoss& story_boss(int32_t script);

// Battle mode 4's step, by GameState.phase byte 0.
void flow_story_scenes(void);
// One frame of a script; 1 when it is done (its step back at 0), else 0.
int scene_story_scene(void);
int scene_story_second(void);
int scene_story_hidden(void);
int scene_story_boss(const StoryBoss* boss);
int scene_story_ending(void);
// The GameState offset of a script's word (0 variant, 1 key index, 2 key countdown, 3 line
// index, 4 line countdown), -1 for none; the script's variant, key and line index now; the row
// of its current line (null past the list).
int32_t story_script_word(int32_t script, int32_t which);
int32_t story_variant(int32_t script);
int32_t story_key_index(int32_t script);
int32_t story_line_index(int32_t script);
const uint8_t* story_line_row(int32_t script);
// The ramp: from 0 up (direction non-zero) or from 127 down over frames, for a scene-sound
// entry; one frame of it (a volume every frame until the count reaches 0, none on that frame);
// cleared.
void scene_ramp_start(int32_t direction, int32_t entry, int32_t frames);
void scene_ramp_step(void);
void scene_ramp_clear(void);

// ---- The story scenes' actors (kinds 280-286).
// The script's actors from its actor list (the second script also its 15 falling pieces).
void story_spawn_actors(int32_t script);
void scene_actor_scene(Object* object, uint32_t kind);
void scene_actor_second(Object* object, uint32_t kind);
void scene_actor_piece(Object* object, uint32_t kind);
void scene_actor_hidden(Object* object, uint32_t kind);
void scene_actor_boss_a(Object* object, uint32_t kind);
void scene_actor_boss_b(Object* object, uint32_t kind);
void scene_actor_ending(Object* object, uint32_t kind);
// Installs kinds 280-286 in ObjectKindTable.
void story_install_kinds(void);

// ---- The ending (game mode 4: GameState.mode byte 3 its stage, 0 set-up, 1 the ending, 2 the
// staff roll, 3 to game over; GameState.phase byte 0 the step, byte 1 the sub-step, byte 2 the
// credits' step). The ending words are screen words 0-7.
enum : int32_t {
    ENDING_PART_KIND = 287, // the endings' and credits' pictures (Object.kind the part, 0-20)
    STAFF_PART_KIND = 288,  // the staff roll's pictures (parts 0-10)
    ENDING_PARTS = 21,
    STAFF_PARTS = 11,
};
// The round end's entry when a run is won: the winner the side other than last_round_side,
// boss_beaten by the opponent the winner beat (with run flag 2): 13 -> 1, 25 -> 2, 45 -> 3,
// 46 -> 4 (and team_character for the last two).
void flow_enter_ending(void);
// Game mode 4, once a frame.
void flow_ending(void);
// The staff roll (stage 2), once a frame.
void flow_staff_roll(void);
// The credits of the long endings, once a frame: 1 on the frame they are done.
int scene_credits(void);
// Records the message in EndingText (text_shown for box 0) and shows it unless it is negative.
void scene_ending_text(int32_t message, int32_t colour, int32_t box);
// Selects a camera shake pattern from its first row; the long endings' frame end (the shake,
// the ramp, lists 5, 3 and 6, draw layer 9).
void scene_ending_shake(int32_t pattern);
void scene_ending_frame(void);

// The ending objects' spawners (each stops at the first object not free).
void scene_ending_spawn_rows(int32_t list_index, int32_t n, int32_t list);
void scene_ending_spawn_set_a(void);
void scene_ending_spawn_set_b(void);
void scene_ending_spawn_glide(int32_t part); // part 10 or 11
void scene_ending_spawn_flipbook(int32_t base, int32_t end_step);
void scene_ending_spawn_burst(int32_t n);
void scene_ending_spawn_credits(void);
// 1 while an ending object (kind 287) of this part, not hidden, is on list 3, 5 or 6: a step that
// waits for what such an object does goes on at once when none was made.
int scene_ending_part_alive(int32_t part);
void scene_staff_letter(int32_t code, int32_t colour_row, int32_t size_row, float x);
void scene_staff_end_mark(void);
void scene_staff_spawn_pieces(void);
void scene_staff_spawn_member_roll(void);
void scene_staff_flash_set(int32_t set);
void scene_staff_end_picture(void);
// Kinds 287 and 288 (dispatch by Object.kind, bounded).
void scene_ending_part(Object* object, uint32_t kind);
void scene_staff_part(Object* object, uint32_t kind);
void ending_install_kinds(void);
