#pragma once
// The replay playback bar: a bar at the bottom of the game picture with the playback's time,
// rounds and progress, the hints of the viewer's keys and pad buttons, and a warning banner
// when the playback left its recording. Drawn into a list of its own that paint shows as
// placed overlay entry 16. Main thread.
#include <stdint.h>

#include "replays/replay.h"

struct UiDrawList;
struct KeyHint;

enum {
    REPLAY_BAR_LAYER = 16, // the placed overlay entry
    REPLAY_BAR_HINTS = 8,  // hints of the visible bar
};

// The bar's places in its 1280 x 960 design space, worked out from the facts and the HUD's
// place for bottom panels: the box's top d and bottom b, the hint line's y and size of a
// hidden bar, the track's y, the played part's right end (absent when the total is 0), the
// round marks' x and whether the banner shows.
struct ReplayBarLayout {
    double top, bottom;
    double hidden_hint_y, hidden_hint_size;
    double track_y;
    int32_t played_shown;
    double played_right;
    int32_t marks;
    double mark_x[REPLAY_ROUNDS];
    int32_t banner;
};
// has_bottom: the HUD reports its bottom panels' place (top fraction, second fraction of the
// picture height).
void replay_bar_layout(const PlaybackBarFacts* facts, int has_bottom, double bottom_top, double bottom_second,
                       ReplayBarLayout* out);

// "%u:%02u" of frames (minutes = frames / 3600, seconds = frames / 60 mod 60).
void replay_bar_time_text(uint32_t frames, char* out, int size);

// The visible bar's hints in their order (REPLAY_BAR_HINTS records; the labels are English,
// translated when drawn; the speed text is the label of the speed hint).
int replay_bar_hint_list(int paused, const char* speed_text, KeyHint* hints);

// Off, or without facts: placed entry 16 is cleared and nothing is drawn (null). Otherwise the
// bar's list is made again and set as placed entry 16 (shown, anchor kind 3); the list.
UiDrawList* replay_bar_draw(const PlaybackBarFacts* facts, int on);
// The hint line of the visible bar, centred at x, and the single hint of a hidden bar (list
// pixels).
void replay_bar_hints(UiDrawList* list, int paused, const char* speed_text, double x, double y, double size);
void replay_bar_show_hint(UiDrawList* list, double x, double y, double size);
// For tests: told each text the bar draws (its times, round numbers and banner), as it draws it
// (null: nobody is told).
extern void (*replay_bar_text_watch)(const char* utf8);
