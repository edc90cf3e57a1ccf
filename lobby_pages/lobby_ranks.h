#pragma once
// Ranks on the lobby pages: the rank medallions and badges, progress pips and rows, the
// animated rank change, the leaderboard and the Ranks popup. Design units unless said.
// Main thread.
#include <stdint.h>

struct UiCanvas;

// One progress pip of radius c: filled in the colour or empty; a fresh one glows.
void lobbypage_pip(const UiCanvas* canvas, double x, double y, double c, uint32_t colour, int filled,
                   int fresh);

struct LobbyState;
struct LobbyPerson;

// The rank ladder: a rank's loss buffer and wins to rank up, in pips (rank 48 has none: 0, 0).
void lobbypage_rank_step(int rank, int* buffer, int* wins);
// A name's rank in the snapshot (the own rank for no name or the own name), 1 when unknown.
int lobbypage_rank_of(const LobbyState* lobby, const char* name);
// The people row of exactly that name, or null.
const LobbyPerson* lobbypage_person_of(const LobbyState* lobby, const char* name);

// The medallion of a rank at a pixel centre and radius: the face turned 45 degrees in a disc.
void lobbypage_rank_medallion(double cx, double cy, double radius, int rank);
// The rank number's disc under a face of size s (design units).
void lobbypage_rank_badge(const UiCanvas* canvas, int rank, double x, double y, double size, double fraction);
// A name's medallion centred at a design point.
void lobbypage_face(double x, double y, double diameter, const char* name);
// The pip rows of a rank: the up row (and the down row for ranks with a loss buffer); change
// marks the pip just won (positive) or lost (negative).
void lobbypage_rank_progress(const UiCanvas* canvas, double x, double y, int rank, int up, int down,
                             int change);
// Rank 48's row of 13 pips: its width, 288.
double lobbypage_top_rank_pips(const UiCanvas* canvas, double x, double y, int points, int change);
// The first point the top-rank row shows.
int lobbypage_top_rank_first(int points);
int lobbypage_rank_progress_height(int before, int after);
int lobbypage_rank_progress_width(int rank);
// The animated medallion of a rank change at progress t (0..1).
void lobbypage_rank_change(const UiCanvas* canvas, double x, double y, double size, double fraction, int up,
                           int old_rank, int new_rank, double t);
// The LEADERBOARD tab's body and one of its rows.
void lobbypage_leaderboard_list(double left, double width, double top, double bottom);
// Where rank k + 1 (k 0-47) stands in the Ranks popup whose content starts at top.
void lobbypage_ranks_place(int k, double top, double* x, double* y);
