// Interim: the least of the match objects and the stage that the game runtime and the drawing
// layers call, until they are built. Calls are told to effects_interim.trace.
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/effects.h"
#include "game/effects/effects_interim.h"
#include "runtime/gmem_places.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/records.h"
#include <string.h>

EffectsInterim effects_interim;

static void told(const char* call) {
    if (effects_interim.trace) effects_interim.trace(call);
}

void stage_spawn_effects(void) {
    told("stage_spawn_effects");
}

// ---- Battle mode's calls.

int32_t stage_objects_running;

void stage_clock_step(void) {
    told("stage_clock_step");
}

void matchobj_make_point_panels(void) {
    told("matchobj_make_point_panels");
}
void matchobj_round_bonus(void) {
    told("matchobj_round_bonus");
}
void matchobj_queue_round_bonus(int32_t, int32_t) {
    told("matchobj_queue_round_bonus");
}
void matchobj_close_point_rows(void) {
    told("matchobj_close_point_rows");
}
void hud_make_fighter_bars(Fighter*) {
    told("hud_make_fighter_bars");
}
void hud_make_frame(void) {
    told("hud_make_frame");
}
void hud_make_round_objects(void) {
    told("hud_make_round_objects");
}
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

// ---- The ending objects' need of the point panels' picture setter (the flow's block: the
// point panels replace it).
void matchobj_point_picture(Object* object, int32_t n) {
    told("matchobj_point_picture");
    ObjectView* o = view(object);
    o->picture = uint16_t(n);
    o->model = nullptr;
    const uint8_t* refs = gmem_system_picture_refs();
    if (!refs || n < 0 || !gmem_holds(refs + 4 * size_t(n), 4)) return;
    GameRef ref;
    memcpy(&ref, refs + 4 * size_t(n), 4);
    o->model = deref(ref);
}
