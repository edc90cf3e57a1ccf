// Interim: the least of the match objects and the stage that the game runtime and the drawing
// layers call, until they are built. Calls are told to effects_interim.trace.
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/effects.h"
#include "game/effects/effects_interim.h"
#include "runtime/gmem_places.h"

EffectsInterim effects_interim;

static void told(const char* call) {
    if (effects_interim.trace) effects_interim.trace(call);
}

// ---- Battle mode's calls.

int ratio_choice_of(Fighter*) {
    told("ratio_choice_of");
    return 0;
}
void effect_mark_sparks(Object*) {
    told("effect_mark_sparks");
}

// ---- The full selection's groove page objects.
void select_make_groove_screen(void) {
    told("select_make_groove_screen");
}
void select_make_groove_list(void) {
    told("select_make_groove_list");
}
void select_make_markers(void) {
    told("select_make_markers");
}
void select_make_groove_clock(void) {
    told("select_make_groove_clock");
}
void effect_select_opening_objects(void) {
    told("effect_select_opening_objects");
}

// ---- The full selection's character page objects.
void select_make_character_screen(void) {
    told("select_make_character_screen");
}
void select_make_character_clock(void) {
    told("select_make_character_clock");
}

// ---- The full selection's ratio page: ends at once (the ratio done byte 48), the sides'
// ratio extras as the selection left them.
void ratio_screen_step(void) {
    told("ratio_screen_step");
    gmem_select_state()[24] = 48;
}
