// Interim: the lobby pages list no pictures until they are built.
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_pages_interim.h"

LobbyPagesInterim lobby_pages_interim;

void lobby_pages_pictures(void (*)(const char*)) {
    if (lobby_pages_interim.trace) lobby_pages_interim.trace("lobby_pages_pictures");
}
