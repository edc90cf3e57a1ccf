#pragma once
// The whole headless run: a one-player arcade game from power-on through the attract's title,
// the menu (arcade, ratio team), the quick selection, the route's matches and the mini boss, the
// versus and win screens, the event scene, the ending's scripts, the staff roll and game over,
// back to the attract. The tests of the whole flow and its benchmark share it.
//
//   kit_reset();
//   KIT_WHOLE_RUN.setup();                    // the disc, a fresh save folder, the fixtures
//   kit_run_frames(n, KIT_WHOLE_RUN.pads);    // or kit_check_twice(KIT_WHOLE_RUN, n)
//   kit_screen_now()                          // where the run stands
//   kit_whole_run_end();                      // after the last pass: the folders removed
//
// The pad script reads only the game's state and the loop frame's place in every 8 (so that a
// press is a new press), so a run loaded from a state saved anywhere goes on alike. It presses
// Start on the title, confirms arcade and the ratio team on the menu, picks groove 2 and the
// fighters 0 and 11 with the finish cell and ratio choice 1 on the quick selection, presses
// Start through the versus screens and light kick through the win screens' waits, and ends
// every fight by a knock-out of side 1's fighter on fight frame KIT_RUN_KNOCK_OUT_FRAME (side
// 0's left at half its health). No final boss follows: the run is won at the last route match.
// The set-up sets language_english to 0 (the game's own quote file); kit_whole_run_end puts it
// back.
#include "game/testkit/kit.h"
#include <stdint.h>

enum : int32_t { KIT_RUN_KNOCK_OUT_FRAME = 60 };

extern const KitScenario KIT_WHOLE_RUN;
// The same run with side 0's fighter at whole health in every round: its points pass the final
// boss's mark by the last route match, so the story scenes, the final boss and that boss's
// ending follow.
extern const KitScenario KIT_PERFECT_RUN;

// The screen the game stands at, from its mode and phase bytes.
enum KitScreen : int {
    KIT_SCREEN_BOOT,
    KIT_SCREEN_ATTRACT, // the attract loop's other steps: rankings, the opening, the demo
    KIT_SCREEN_TITLE,
    KIT_SCREEN_MENU,
    KIT_SCREEN_GAME_START,
    KIT_SCREEN_SELECTION,
    KIT_SCREEN_BATTLE_SETUP,
    KIT_SCREEN_VERSUS,
    KIT_SCREEN_FIGHT,
    KIT_SCREEN_WIN,
    KIT_SCREEN_ANNOUNCEMENT, // the win screen's mini-boss announcement
    KIT_SCREEN_EVENT,        // battle mode's event scene
    KIT_SCREEN_STORY,
    KIT_SCREEN_MATCH_FLOW,
    KIT_SCREEN_ENDING,
    KIT_SCREEN_STAFF_ROLL,
    KIT_SCREEN_GAME_OVER,
    KIT_SCREEN_OTHER,
};
KitScreen kit_screen_now(void);
const char* kit_screen_name(KitScreen screen);

// The ordinary ending's fixture scripts (the game's own are data this program lacks): the scene
// script's two keys (60 and 40 frames) and the ending script's one (50 frames), each list closed
// by its end row, a line each, and a staff-roll text of three lines with its end mark.
void kit_ending_fixture_scripts(void);

// The folders the set-up made (the disc's and the save folder) removed, no save folder set, and
// language_english back at 1.
void kit_whole_run_end(void);
