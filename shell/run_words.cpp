#include "shell/run_words.h"

FrameCounters app_counters;
uint32_t port_rules = RULES_ORDINARY;
int32_t language_english = 1;
