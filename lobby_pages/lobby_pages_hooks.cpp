/*
 * Holds the table's one instance; static storage starts its pointers null.
 */
#include "lobby_pages/lobby_pages_hooks.h"

LobbyPagesHooks lobby_pages_hooks;
