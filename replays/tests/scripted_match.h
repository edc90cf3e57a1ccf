#pragma once
// The scripted match of the replays' tests (never part of VEXA+.exe): a versus match entered
// from a set-up record and fought by the game's own flow (its match set-up, battle mode and
// rounds) and the fighter engine, with builder fighters (game/testkit/kit_fighter.h) moved by
// the pad words the tests press, all of its state in the game memory, so that a replay of it
// must put back every word to pass its checks.
//
// What scripted_install sets in place of the game's own data and hit resolution:
// - the fighters' files on the test's game folder, each side's members from three builder
//   fighters of 100 health with the common ground attacks (kit_use_common_attacks);
// - a seam in the engine's per-frame rule (kit_fighter_frame_rule), in place of the hits:
//   an attack the engine started lands once when a draw from RandomState allows, lowering
//   Fighter.health by an amount the set-up's Settings.damage_level scales (with a shot
//   allocated and now and then one freed); the stage hurts a side now and then (so that even a
//   match of no buttons is decided); objects are allocated and freed on list 3 (one kind of
//   them has routine word 4, the awards layout); as a round ends a fighter out of health is
//   knocked out and the other poses, at time up both pose;
// - the clock's table (match_hud_data): a second a fight frame, a round of the plan's frames;
// - the pause menu's leaving of a match (mode byte 0 = 3) where the plan asks for it.
// The flow then decides each round (Fighter.round_result) and the match
// (GameState.last_round_side) and goes to its end screens (the versus result, mode byte 3 = 5).
#include <stdint.h>

class KitDisc;
struct MatchSetupRecord;

struct ScriptedPlan {
    // Round wins that decide the match: 1 (teams of one member), 2 (single fights, the game's
    // two to win) or 3 (teams of three); 0 never: teams of three whose members the fighters'
    // stand-in gives back as each round begins, so that no side loses its last (a match longer
    // than the game plays, for the recorder's round limit).
    int rounds_to_win;
    int round_frames;       // a round's time limit in fight frames
    int leave_after_rounds; // > 0: the game leaves the match as the round after this many begins
    int leave_after_frames; // > 0: the game leaves the match after this many fight frames
};
extern ScriptedPlan scripted_plan;

// The plan of a short match: 2 rounds to win, 150 fight frames a round, no leaving.
ScriptedPlan scripted_default_plan(void);

// Installs the above for scripted_plan (its clock's table too), the fighters' files on disc (the
// game folder the game reads); scripted_uninstall takes them away and puts the program's own
// image and descriptor table back.
void scripted_install(KitDisc& disc);
void scripted_uninstall(void);

// A versus set-up record the game makes, for scripted_plan, its random words from seed.
void scripted_setup(MatchSetupRecord* setup, uint16_t seed);

// Queues the set-up record: the game enters the match at its next frame.
void scripted_enter(uint16_t seed);

// Runs the game from power-on on this thread (game_run_frame, without the frame loop) into a
// match of the seed for the given frames, the words from scripted_word (a change every 2 frames).
// The game memory must be reserved; it is cleared first. The fighters' files go on a game
// folder of the process's own, made at the first call. The stand-ins stay installed.
void scripted_play(uint16_t seed, uint32_t frames);

// The game's mode bytes now (GameState.mode).
const uint8_t* scripted_mode(void);

// Pad words of a busy match: a direction and new presses that change every frame or every
// step frames, from a seed.
uint32_t scripted_word(int player, uint32_t frame, uint32_t seed, int step);
