/*
 * Gives the run-wide words their storage and their first values.
 */
#include "shell/run_words.h"

FrameCounters app_counters;
uint32_t port_rules = RULES_ORDINARY;
int32_t language_english = 1;
int32_t app_test_mode_on;
