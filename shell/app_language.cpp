/*
 * Reapplies English, whatever language the loaded state was saved in.
 */
#include "shell/app_language.h"

#include "draw/texh.h"
#include "game/flow/flow.h"
#include "base/run_words.h"

void app_reapply_language(void) {
    flow_set_fighter_names_language(language_english);
    texh_exchange_language(language_english);
}
