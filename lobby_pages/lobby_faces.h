#pragma once
// The rank faces: each lobby rank 1-48 is shown by one of the game's pictures, read ahead at
// start and made ready (premultiplied, halved to one of five sizes) in the frame that first
// draws it, once. A picture that cannot be read is remembered as missing for the run.
// Main thread.
#include <stdint.h>

#include "ui/ui_picture.h"

enum { LOBBY_RANKS = 48, LOBBY_FACE_LEVELS = 5 };

// The picture name of a rank (a rank outside 1-48 counts as 1).
const char* lobbypage_rank_face_name(int rank);
// The size level of a face drawn size pixels across: 0 above 128, 1 above 64, 2 above 32, 3 above
// 16, else 4 (each level half the one before).
int lobbypage_face_level(double size);
// The picture of a rank at a drawn size in pixels; 0 when it cannot be read.
UiPicture lobbypage_rank_face(int rank, double size);

// What the faces read the game's pictures with (tex_read_named_picture, textures/tex_named.h;
// its last read's milliseconds and whether it came from the read-ahead are read from tex_named):
// set by the start-up. The lobby pages link the textures; the field is a seam of
// lobby_pages_tests, which give pictures of their own sizes in place of the game's, which a test
// run has none of.
struct LobbyFacesHooks {
    uint32_t* (*read_named_picture)(const char* name, int32_t* width, int32_t* height); // malloc'd
};
extern LobbyFacesHooks lobby_faces_hooks;
// Forgets every face made and every miss (for tests; the pictures are freed).
void lobbypage_faces_reset_for_tests(void);
