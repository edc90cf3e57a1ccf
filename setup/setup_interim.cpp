// Interim: the least of the first-start windows that start-up calls, until they are built.
// Calls are told to setup_interim.trace.
#include "setup/setup.h"
#include "setup/setup_interim.h"

SetupInterim setup_interim = {nullptr, 1, 0};

static void told(const char* call) {
    if (setup_interim.trace) setup_interim.trace(call);
}

int setup_ask_language(void) {
    told("setup_ask_language");
    return setup_interim.language_answer;
}

int setup_first_start(const char*, int) {
    told("setup_first_start");
    return setup_interim.first_start_answer;
}

void setup_offer_shortcut(int) {
    told("setup_offer_shortcut");
}
