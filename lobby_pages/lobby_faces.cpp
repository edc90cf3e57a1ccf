// The rank faces.
#include "lobby_pages/lobby_faces.h"

#include <windows.h>
#include <stdlib.h>

#include "lobby_pages/lobby_pages.h"
#include "base/log.h"
#include "textures/tex_named.h"

// Maps a lobby rank and a drawn size to a picture handle, making each one on first demand. A
// request turns the rank into a table row and the size into a level, looks in g_faces, then in
// g_missing, and only after both reads the picture through the hook. The pixels are reduced to the
// level and registered, and the handle stays in g_faces until the reset frees it.
LobbyFacesHooks lobby_faces_hooks;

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

UiPicture g_faces[LOBBY_RANKS][LOBBY_FACE_LEVELS];
uint8_t g_missing[LOBBY_RANKS];

int rank_index(int rank) {
    // Out-of-range ranks go to rank 1, not to the nearest end: 49 gives row 0, as 0 does.
    return (rank < 1 || rank > LOBBY_RANKS ? 1 : rank) - 1;
}

double ms_since(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

} // namespace

const char* lobbypage_rank_face_name(int rank) {
    return RANK_FACES[rank_index(rank)];
}

void lobbypage_want_faces(void (*want)(const char* name)) {
    for (const char* name : RANK_FACES)
        want(name);
}

// A size on a limit takes the smaller picture: 128 gives level 1, 129 gives level 0.
int lobbypage_face_level(double size) {
    return size > 128 ? 0 : size > 64 ? 1 : size > 32 ? 2 : size > 16 ? 3 : 4;
}

UiPicture lobbypage_rank_face(int rank, double size) {
    const int r = rank_index(rank);
    const int level = lobbypage_face_level(size);
    if (g_faces[r][level]) return g_faces[r][level];
    // A face the pictures lack stays missing: asking again would read the pack every frame.
    if (g_missing[r] || !lobby_faces_hooks.read_named_picture) return 0;
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    int32_t w = 0, h = 0;
    uint32_t* pixels = lobby_faces_hooks.read_named_picture(RANK_FACES[r], &w, &h);
    // A miss is kept for the rank, not the level, so one failed read settles all five sizes.
    // Freeing a null pointer does nothing.
    if (!pixels || w <= 0 || h <= 0) {
        free(pixels);
        g_missing[r] = 1;
        log_line("online pages: rank %d's face (%s) is not among the pictures: a plain disc stands for it",
                 r + 1, RANK_FACES[r]);
        return 0;
    }
    // Copied straight after the read, since tex_named describes only its last read.
    const double read_ms = tex_named.last_ms;
    const int ahead = tex_named.last_from_read_ahead;
    ui_picture_premultiply_halve(reinterpret_cast<uint8_t*>(pixels), &w, &h, level, 1);
    const UiPicture picture = ui_picture_add(w, h, pixels);
    free(pixels);
    // Neither table is set here, so the next draw of this face reads it again.
    if (!picture) return 0;
    g_faces[r][level] = picture;
    log_line("online pages: rank %d's face (%s) made ready in the frame that first shows it: %.1f ms (%.1f "
             "of them %s)",
             r + 1, RANK_FACES[r], ms_since(start), read_ms,
             ahead ? "taking its pixels, decoded ahead" : "reading its PNG from the pack and decoding it");
    return picture;
}

void lobbypage_faces_reset_for_tests(void) {
    for (auto& rank : g_faces)
        for (UiPicture& p : rank) {
            // A zero entry was never made and has nothing to free.
            if (p) ui_picture_free(p);
            p = 0;
        }
    for (uint8_t& m : g_missing)
        m = 0;
}
