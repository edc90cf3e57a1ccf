#include "shell/app.h"

FrameCounters app_counters;

int app_main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return 0;
}
