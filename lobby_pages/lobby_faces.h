#pragma once
// The rank faces: each lobby rank 1-48 is shown by one of the game's pictures. Main thread.
#include <stdint.h>

enum { LOBBY_RANKS = 48 };

// The picture name of a rank (a rank outside 1-48 counts as 1).
const char* lobbypage_rank_face_name(int rank);
