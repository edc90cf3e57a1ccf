/*
 * Defines the run-wide words with the values they hold at process start.
 */
#include "base/run_words.h"

FrameCounters app_counters;
uint32_t port_rules = RULES_ORDINARY;
int32_t language_english = 1;
int32_t app_test_mode_on;
int32_t app_shot_request;
int32_t app_film_count;
