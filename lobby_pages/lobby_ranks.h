#pragma once
// Ranks on the lobby pages: the rank medallions and badges, progress pips and rows, the
// animated rank change, the leaderboard and the Ranks popup. Design units unless said.
// Main thread.
#include <stdint.h>

struct UiCanvas;

// One progress pip of radius c: filled in the colour or empty; a fresh one glows.
void lobbypage_pip(const UiCanvas* canvas, double x, double y, double c, uint32_t colour, int filled,
                   int fresh);
