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
