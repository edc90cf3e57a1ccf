// The rank faces: the game's picture of each lobby rank, read ahead at start and made ready
// at the size it is drawn, once for each of five sizes.
#include "lobby_pages/lobby_faces.h"

#include "lobby_pages/lobby_pages.h"

namespace {

const char* const RANK_FACES[LOBBY_RANKS] = {
    "PL51_FAC_02", "PL55_FAC_02", "PL4D_FAC_02", "PL4C_FAC_02", "PL5C_FAC_02", "PL26_FAC_02", "PL35_FAC_02",
    "PL4A_FAC_02", "PL5B_FAC_02", "PL4B_FAC_02", "PL34_FAC_02", "PL52_FAC_02", "PL23_FAC_02", "PL13_FAC_02",
    "PL48_FAC_02", "PL54_FAC_02", "PL50_FAC_02", "PL58_FAC_02", "PL3E_FAC_02", "PL27_FAC_02", "DM17TEX_01",
    "PL15_FAC_02", "DM17TEX_00",  "PL06_FAC_02", "PL12_FAC_02", "PL10_FAC_02", "PL2F_FAC_02", "PL00_FAC_02",
    "PL01_FAC_02", "PL03_FAC_02", "PL4E_FAC_02", "PL38_FAC_02", "PL47_FAC_02", "PL59_FAC_02", "PL44_FAC_02",
    "PL5A_FAC_02", "PL02_FAC_02", "PL46_FAC_02", "PL11_FAC_02", "PL3B_FAC_02", "PL0C_FAC_02", "PL3A_FAC_02",
    "PL07_FAC_02", "PL39_FAC_02", "PL1F_FAC_02", "PL2E_FAC_02", "PL2D_FAC_02", "PL0F_FAC_02",
};

} // namespace

const char* lobbypage_rank_face_name(int rank) {
    return RANK_FACES[(rank < 1 || rank > LOBBY_RANKS ? 1 : rank) - 1];
}

void lobbypage_want_faces(void (*want)(const char* name)) {
    for (const char* name : RANK_FACES)
        want(name);
}
