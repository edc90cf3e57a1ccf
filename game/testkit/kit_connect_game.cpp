// vexa_game_testkit's connection: the game's layers' calls upward alone, so that a program of
// the game's code links none of the pages.
#include "game/testkit/kit.h"
#include "shell/app_connect.h"

void kit_connect_layers(void) {
    app_connect_game_layers();
}
