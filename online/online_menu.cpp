// The online state the menu and the lobby pages share (online/online_menu.h).
#include "online/online_menu.h"

// The menu's view of the pages beside the model: the lobby logic fills it, the menu reads it.
OnlineMenuState online_menu;
LobbyState lobby_ui_snapshot;
TrainingMatchState training_match_state;
