#include "shell/app.h"

FrameCounters app_counters;
uint32_t port_rules = RULES_ORDINARY;

int app_main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return 0;
}
