#pragma once
// Interim: the lobby pages' stand-in until they land; tests see its calls here.

struct LobbyPagesInterim {
    void (*trace)(const char* call); // told every call's name, when set
};
extern LobbyPagesInterim lobby_pages_interim;
