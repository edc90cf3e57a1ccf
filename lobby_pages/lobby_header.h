#pragma once
// The lobby pages' header (the title and, on the lobby and room pages, the own summary with
// the hold key) and the room page's seats and empty places. Design units. Main thread, inside
// lobbypage_draw.
#include <stdint.h>

// The header: the title; in LOBBY_PAGE_HOME and LOBBY_PAGE_ROOM the summary along the top right.
void lobbypage_header(const char* title, int in_room);
// The status chip's text (English) and colour of the own player.
const char* lobbypage_status_chip(uint32_t* colour);
// The own disconnect rate as the header shows it.
void lobbypage_disconnect_rate(char* out, int size);
// The number of the hold ring's 48 arcs drawn at progress p.
int lobbypage_hold_arcs(double progress);
// A seat of the next set (side 0 left, 1 right; blue the right-hand ready colour).
void lobbypage_seat(double x, double y, double width, const char* name, int side, int blue, double t);
// An empty place of the room's queue.
void lobbypage_empty_seat(double y);
