#pragma once
// The scripted match game of the replays' tests (never part of VEXA+.exe): the game flow's
// top-level task fights a versus match entered from a set-up record, all of its state in the
// game memory, so that a replay of it must put back every word to pass its checks.
//
// Each fight frame it reads both ports' pad words into the Pad records, moves both Fighter
// records by their direction bits, draws from its own random words in RandomState (more draws
// when more buttons are newly pressed), lets a new attack press hit when a draw allows, lowers
// Fighter.health by an amount the set-up's Settings.damage_level scales, allocates and frees
// objects on list 6 (one kind of them has routine word 4, the awards layout) and shots, lets the
// stage hurt a side now and then (so that even a match of no buttons is decided), keeps
// host pointers and game references in fields, moves the stage screen, and decides rounds by
// knock-out or time through Fighter.round_result and GameState.last_round_side; a decided match
// goes to its end screens (GameState.mode byte 3 = 3).
#include <stdint.h>

struct MatchSetupRecord;

struct ScriptedPlan {
    int rounds_to_win;      // a side that wins this many decides the match
    int round_frames;       // a round's time limit in fight frames
    int leave_after_rounds; // > 0: the game leaves the match once this many rounds were decided
    int leave_after_frames; // > 0: the game leaves the match after this many frames of it
};
extern ScriptedPlan scripted_plan;

// The plan of a short match: 2 rounds to win, 150 frames a round, no leaving.
ScriptedPlan scripted_default_plan(void);

// Installs the scripted task as the game flow's top-level task (flow_interim.task).
void scripted_install(void);

// A versus set-up record the game makes, its random words from seed.
void scripted_setup(MatchSetupRecord* setup, uint16_t seed);

// Queues the set-up record: the game enters the match at its next frame.
void scripted_enter(uint16_t seed);

// Runs the game from power-on on this thread (game_run_frame, without the frame loop) into a
// match of the seed for the given frames, the words from scripted_word (a change every 2 frames).
// The game memory must be reserved; it is cleared first.
void scripted_play(uint16_t seed, uint32_t frames);

// The game's mode bytes now (GameState.mode).
const uint8_t* scripted_mode(void);

// Pad words of a busy match: a direction and new presses that change every frame or every
// step frames, from a seed.
uint32_t scripted_word(int player, uint32_t frame, uint32_t seed, int step);
