#pragma once
// The battle HUD's objects: life and guard bars, the six grooves' gauges, the round clock, the
// score with its pop-ups, the counters, the member and win marks and the ratio mark. Objects of
// lists 5 and 6 whose routines (object kinds 10-25 and 289-300) read the fighter records every
// frame and pick pictures of the loaded system picture table. The creators are declared in
// game/effects/matchobj.h (battle mode calls them at a round's set-up). Game fiber only.
#include <stdint.h>

struct Object;

enum : uint32_t {
    HUD_FRAME_KIND = 10,
    HUD_BAR_KIND = 11,
    HUD_MEMBER_KIND = 12,
    HUD_GAUGE_MAKER_KIND = 13,
    HUD_GAUGE_FRAME_KIND = 14,
    HUD_GROOVE_MARK_KIND = 15,
    HUD_CLOCK_KIND = 16,
    HUD_POINTS_KIND = 17,
    HUD_SCORE_KIND = 18,
    HUD_SCORE_PIECE_KIND = 19,
    HUD_LABEL_KIND = 20,
    HUD_POPUP_KIND = 21,
    HUD_TRAINING_KIND = 22,
    HUD_COUNTER_KIND = 23,
    HUD_WIN_MARK_KIND = 24,
    HUD_RATIO_KIND = 25,
    HUD_GAUGE_FIRST_KIND = 289, // a gauge list's kind index 0 is kind 289
    HUD_GAUGE_LAST_KIND = 300,
    HUD_SCORE_PIECES = 12,
    HUD_COUNTER_PIECES = 4,
};


// Installs the HUD kinds' routines into ObjectKindTable.
void hud_install_kinds(void);
