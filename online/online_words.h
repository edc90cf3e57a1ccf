#pragma once
// The online set's switch words that the game's screens read to change their flow. The online
// set code writes them between game frames (and flow_restart_for_side sets online_kept_side
// after each match of a set); the game's code reads them on its fiber. Main thread only.
#include <stdint.h>

extern int32_t online_arcade_select; // the set asks for the full selection (versus start records)
extern int32_t online_kept_side;     // 0 or 1: the side whose team the quick selection keeps; -1 none
extern int32_t online_match;         // 1 while an online set runs (or its replay plays)
extern int32_t online_reselect;      // the set's re-select switch, from the set message
extern int32_t online_set_over;      // set once the running set's result is known
