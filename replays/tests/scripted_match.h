#pragma once
// The scripted match of the replays' tests (never part of VEXA+.exe): a versus match entered
// from a set-up record and fought by the game's own flow (its match set-up, battle mode and
// rounds), with scripted stand-ins where the game's later parts are not built yet, all of its
// state in the game memory, so that a replay of it must put back every word to pass its checks.
//
// The stand-ins, set by scripted_install:
// - the fighters (fighters_interim.update_both, every frame of battle mode's fight stages): they
//   read the pads the game bound to them (Fighter.pad: the game's own pad words, through the
//   set-up's button layouts, which give every attack button its own attack), get their health
//   as a round begins, and through the fight move by their direction bits, draw from RandomState
//   (more draws when more attacks are newly pressed), let a new attack press hit when a draw
//   allows, lower Fighter.health by an amount the set-up's Settings.damage_level scales,
//   allocate and free objects on list 3 (one kind of them has routine word 4, the awards
//   layout) and shots; the stage hurts a side now and then (so that even a match of no buttons
//   is decided); at time up or a knock-out both take their poses, and the round is over when
//   the flow asks;
// - the clock's table (match_hud_data): a second a fight frame, a round of the plan's frames;
// - the pause menu's leaving of a match (mode byte 0 = 3) where the plan asks for it.
// The flow then decides each round (Fighter.round_result) and the match
// (GameState.last_round_side) and goes to its end screens (the versus result, mode byte 3 = 5).
#include <stdint.h>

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

// Installs the stand-ins above for scripted_plan (its clock's table too); scripted_uninstall
// takes them away and puts the program's own image back.
void scripted_install(void);
void scripted_uninstall(void);

// A versus set-up record the game makes, for scripted_plan, its random words from seed.
void scripted_setup(MatchSetupRecord* setup, uint16_t seed);

// Queues the set-up record: the game enters the match at its next frame.
void scripted_enter(uint16_t seed);

// Runs the game from power-on on this thread (game_run_frame, without the frame loop) into a
// match of the seed for the given frames, the words from scripted_word (a change every 2 frames).
// The game memory must be reserved; it is cleared first. The stand-ins stay installed.
void scripted_play(uint16_t seed, uint32_t frames);

// The game's mode bytes now (GameState.mode).
const uint8_t* scripted_mode(void);

// Pad words of a busy match: a direction and new presses that change every frame or every
// step frames, from a seed.
uint32_t scripted_word(int player, uint32_t frame, uint32_t seed, int step);
