#pragma once
// The effect spawners the fighter engine calls. The parent is a Fighter or an Object; an offset
// (dx, dy) from the parent's place is mirrored when the parent faces right. Nothing is made
// when no object is free. Game fiber only.
#include <stdint.h>

struct Fighter;

void effect_jump_dust(Fighter* parent);
void effect_impact_small(Fighter* parent, int32_t dx, int32_t dy);
// After-images of a kind following the parent.
void effect_after_images(Fighter* parent, int32_t kind);
// The pieces of a hit, a guarded hit and a guard crush at the parent's contact point.
void effect_hit_sparks(Fighter* parent);
void effect_guard_hit_pieces(Fighter* parent);
void effect_guard_crush_pieces(Fighter* parent);
