#pragma once
// The run-wide words: the few values of this run that every layer reads (the frame loop's
// counters, the game's language flag, the port's rules word). They belong to the base library
// so that any layer may read them without reaching the start-up or the frame loop.
#include <stdint.h>

// The frame loop's counters. The loop frame count grows after each game frame the loop runs
// (and each frame a rollback runs again): the "frame %llu" of log lines and reports. The pass
// count grows at the top of every pass; the freeze watchdog reads it from its own thread.
struct FrameCounters {
    uint64_t loop_frames;
    uint32_t passes;
};
extern FrameCounters app_counters;

inline uint64_t app_loop_frames(void) {
    return __atomic_load_n(&app_counters.loop_frames, __ATOMIC_RELAXED);
}
inline uint32_t app_passes(void) {
    return __atomic_load_n(&app_counters.passes, __ATOMIC_RELAXED);
}

// The game's language flag: 1 English, 0 Japanese. Set at start-up from the settings; read by
// the game's name tables, the texture handles and the translated textures.
extern int32_t language_english;

// The port's switches for its changes to the game's rules (the game's run flags), read by the
// game's code. The frame loop sets it every pass: RULES_ORDINARY, or the rules word of the
// replay whose buttons drive the frame (replays record it as their rules). Main thread only.
extern uint32_t port_rules;
enum : uint32_t {
    RULES_ORDINARY = 0xFE5E3F, // bits 0 to 5, 9 to 12, 14 and 17 to 23

    // The bits the game's code tests; each routine that reads one says what it changes.
    RULE_CONTINUE_KEEPS_RANK = 0x1,    // clear: a continue first resets the rank to the stage level
    RULE_PLAY_GROUP_FROM_RANK = 0x2,   // the computer's play group follows the rank
    RULE_HOLD_COUNT_CAP = 0x4,         // the button-hold counter stops at 32767
    RULE_PROJECTILE_COUNT_RESET = 0x8, // a negative projectile count is reset to 0 each frame
    RULE_TAUNT_BUTTON = 0x10,          // the taunt is the pad's taunt bit, not Start + light kick
    RULE_LIFE_BONUS_FORM = 0x20,       // the round-end life bonus form
    RULE_FADE_HOLD = 0x100,            // the white cover's hold asked for by the port
    RULE_TRAINING_STUN = 0x200,        // the training stun setting
    RULE_TRAINING_DEFAULTS = 0x40000,  // the training's stored defaults and its game speed 2
    RULE_SIDE_POOL = 0x400,     // objects 220 to 299 apart for list 7; the scenery draws its own numbers
    RULE_TRAINING_LIFE = 0x800, // the training life setting takes the fighter's life over
    RULE_SHORT_TRAINING_GUARD = 0x1000,   // training guard mode 1 keeps guarding 25 frames, not 60
    RULE_VERSUS_PAD_TURNS = 0x4000,       // versus the computer: the quick selection passes the pad across
    RULE_SCROLL_KEEPS_FRACTION = 0x20000, // the scroll keeps its fraction moving right for fighter 1
    RULE_TRAINING_METER_FILL = 0x80000,   // the training meter fill at spawn
    RULE_COLOUR_EDIT = 0x100000,          // the selection's colour-edit hooks act
    RULE_ONLINE_ELEVEN_STAGES = 0x200000, // the online arcade selection draws from 11 stages, not 7
    RULE_CURRENT_METER = 0x400000,        // the current meter rules of touches
    RULE_THROW_DAMAGE_ORDER = 0x800000,   // the order of damage and meter in throw hits
};

// The port's second switch word: every bit the game's code reads is on. Constant.
enum : uint32_t {
    PORT_SWITCHES_ALL = 0x1FFFF,
    SWITCH_SCENERY_SHAKE_STILL = 0x1,  // scenery shakes leave the camera still
    SWITCH_VERSUS_PICTURE_NUDGE = 0x4, // the versus screen's picture-7 nudge
    SWITCH_ENGINE_8 = 0x8,             // always on in the fighter engine
    SWITCH_SPRITE_QUAD_PULL = 0x40,    // sprite quads pulled in by 0.02 when not axis-aligned
    SWITCH_DIM_STAGE_8 = 0x80,         // the dimmer variant of stage 8
    SWITCH_SELECTION_NUDGES = 0x200,   // placement nudges of some selection pieces
    SWITCH_QUOTE_LETTERING = 0x400,    // win quotes use the lettering path in Japanese too
    SWITCH_TRAIL_TINT = 0x800,         // the life bar's damage trail tinted 0.75
    SWITCH_HUD_HINTS = 0x1000,         // the HUD objects tell the mesh drawer their gauges
    SWITCH_ENGINE_4000 = 0x4000,       // always on in the fighter engine
    SWITCH_LIFE_BAR_BANDS = 0x8000,    // the life bar's colour bands
    SWITCH_SHORT_CONFIRM = 0x10000,    // the quick selection's short confirm wait and flashes
};
inline constexpr uint32_t port_switches = PORT_SWITCHES_ALL;

// The port's test switch: no code sets it in normal runs (a test sets it to see the training's
// restart requests logged and left to the game).
extern int32_t app_test_mode_on;

// The online test's picture requests of the frame loop (set only by the online test mode's
// command file): a shot saves the next presented picture, the film count the next that many,
// each as a numbered BMP in the logs folder. Main thread.
extern int32_t app_shot_request;
extern int32_t app_film_count;
