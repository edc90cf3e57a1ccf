// vexa_testkit's connection: every layer's calls upward, as the program connects them.
#include "game/testkit/kit.h"
#include "shell/app_connect.h"

void kit_connect_layers(void) {
    app_connect_layers();
}
