// Interim: the lobby logic's parts that other work builds, with their final names and least
// behaviour, until they land.
#include "online/lobby_ui.h"

// ---- The forms and replays card's stand-ins

// The item actions: nothing performed.
void lobby_item_activate(const OnlineCardItem*) {}
