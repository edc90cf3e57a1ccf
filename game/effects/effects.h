#pragma once
// The effect spawners: the short-lived pictures of a fight (impact stars, sparks, sprays,
// guard, parry and flash pieces, dust, trails), each an Object of a kind in 46-64 or 301-311
// that its routine animates and frees. The parent is a Fighter, a shot record or an Object
// (the places they share: byte 1 the character, whole x and y at 86 and 90, draw group 56,
// side 164, faces_right 188); an offset (dx, dy) from the parent's place is mirrored (dx
// negated) when the parent faces right. The objects go to the front of list 3 unless said;
// when no object is free the missing pieces are not made (a set made in one loop stops at the
// first missing one). Nothing is returned. Game fiber only.
#include <stdint.h>

struct Fighter;
struct Object;

// The kinds' routines into ObjectKindTable (power-on and the kit call it).
void effect_install_kinds(void);

// The effect model table: the loaded common-effect file's GameRefs (null when none is loaded).
uint8_t* effect_picture_table(void);

// ---- Impact stars (kind 46): styles 0 large, 1 the pair's first, 2 small, 3 at the wall.
void effect_impact(Fighter* parent, int32_t dx, int32_t dy, int32_t style);
void effect_impact_small(Fighter* parent, int32_t dx, int32_t dy);
void effect_impact_large(Fighter* parent, int32_t dx, int32_t dy);
void effect_impact_pair(Fighter* parent, int32_t dx, int32_t dy);
// At the screen edge the parent faces (StageScreen.scroll +- 192), y = parent's + dy; the star
// follows the edge while it plays.
void effect_impact_wall(Fighter* parent, int32_t dx, int32_t dy);

// ---- Spark pieces (kind 47) and sprays (kind 48).
void effect_spark_piece(Fighter* owner, int32_t x, int32_t y, int32_t style, int32_t row);
void effect_hit_sparks_light(Fighter* parent, int32_t dx, int32_t dy);
void effect_hit_sparks_medium(Fighter* parent, int32_t dx, int32_t dy);
void effect_hit_sparks_medium_counter(Fighter* parent, int32_t dx, int32_t dy);
void effect_hit_sparks_heavy(Fighter* parent, int32_t dx, int32_t dy);
// The set of the hit in the struck fighter's Fighter.hit, then its sprays, at its contact point.
void effect_hit_sparks(Fighter* struck);
void effect_spray_at_opponent(Fighter* work, int32_t dx, int32_t dy);
void effect_spray(Fighter* struck, int32_t x, int32_t y);

// ---- Guard, deflect, just-defend, parry, escape, max-mode and burst pieces.
void effect_guard_piece(Fighter* parent, int32_t x, int32_t y, int32_t number, int32_t piece_index);
void effect_guard_pieces(Fighter* parent, int32_t dx, int32_t dy);
void effect_guard_hit_pieces(Fighter* defender);
void effect_guard_crush_pieces(Fighter* defender);
void effect_deflect_at_contact(Fighter* parent);
void effect_deflect_at(Fighter* parent, int32_t dx, int32_t dy);
void effect_just_defend_flash(Fighter* defender);
void effect_parry_flash(Fighter* defender);
void effect_escape_flash(Fighter* parent, int32_t dx, int32_t dy);
void effect_max_mode_flash(Fighter* parent, int32_t dx, int32_t dy);
void effect_burst(Fighter* parent, int32_t dx, int32_t dy);

// ---- Dust and trails (kinds 50, 51, 55, 56, 57).
void effect_dust_cloud(Fighter* parent, int32_t x, int32_t y, int32_t number, int32_t turn_index);
// One matchobj_random: both clouds turned by the same random sixteenth.
void effect_dust_clouds(Fighter* parent, int32_t dx, int32_t dy);
// flag 0 turns the dust half round about y (fighter modules pass Fighter.faces_right).
void effect_dash_dust(Fighter* parent, int32_t flag);
void effect_jump_dust(Fighter* parent);
void effect_slide_dust(Fighter* parent, int32_t frames);
// One matchobj_random: one of the eight stun-dust places.
void effect_stun_dust(Fighter* parent);

// ---- Marks that follow a fighter while a condition lasts.
// Four stun marks of Fighter.stun_effect, unless that kind is shown already; when an object is
// missing the fighter's tint goes back to white and no further mark is made.
void effect_show_stun(Fighter* fighter);
// Four birds circling the fighter's head (list 4) while it is dizzied.
void effect_dizzy_birds(Fighter* fighter);
// Two marks while the fighter charges its gauge by hand.
void effect_charge_marks(Fighter* fighter);

// ---- The super-move flash.
// One kind-64 piece of number 0-9 at the mirrored offset; it lives while either player's
// Fighter.super_flash holds.
void effect_flash_piece(Fighter* parent, int32_t dx, int32_t dy, int32_t number, int32_t piece_index);
// Clears Fighter.connected and contact, makes the pieces by groove and level (attack_strength),
// plays the flash sound and, outside a custom combo and unless cancel_kind is 1, the pair of
// after-images of kind 301.
void effect_super_flash(Fighter* fighter, int32_t dx, int32_t dy);
// The same for a shot or an object that starts a super, without after-images.
void effect_super_flash_object(Fighter* work, int32_t dx, int32_t dy);
void effect_custom_combo_flash(Fighter* parent, int32_t dx, int32_t dy);
// Draw flag 0x400 and the object's red, green and blue from 0xRRGGBB, each byte / 255.
void effect_after_image_tint(Object* object, uint32_t colour);

// ---- After-images (kinds 301-311, list 0).
// Two pieces of kind 301 + n (n 0-10) that follow the fighter, showing it as it was some frames
// earlier, while the fighter stays in n's state; none while Fighter.custom_combo_time is not 0
// or cancel_kind is 1, and none for an n out of range (logged once). The second piece is not
// made when the pool runs out after the first.
void effect_after_images(Fighter* fighter, int32_t n);
// Clears the side's ring of places and links its first 2b entries into a circle (b: kind n's
// half length in after_image_kinds), the side's piece-0 cursor on entry 0 and piece-1 cursor
// on entry b. 0 (logged once) for a side past 1 or a kind of no usable half length.
int effect_after_image_ring(uint32_t side, uint32_t n);
// 1 while the after-image's parent is in the state its kind follows (kind 307 also counts its
// object's timer down, holding at most 8 runs).
int effect_after_image_in_state(Object* image, const Fighter* parent);

// ---- Vector motion of the round call's pieces (three floats x, y, z).
void effect_vec3_sub(float out[3], const float a[3], const float b[3]);
// The even step of a displacement over n frames (the whole displacement for n <= 0).
void effect_vec3_split_steps(float out[3], const float displacement[3], int32_t n);
// A motion covering the displacement in n frames, ending at rest (velocity n q, acceleration
// -q) or starting slowly (both q), q = displacement / (n (n - 1) / 2 + n) taken in 16 bits.
// For n <= 0, or a divisor that overflows to 0 or below, the piece arrives at once: velocity =
// displacement, acceleration 0.
void effect_vec3_plan_slowing(float velocity[3], float acceleration[3], int32_t n,
                              const float displacement[3]);
void effect_vec3_plan_speeding(float velocity[3], float acceleration[3], int32_t n,
                               const float displacement[3]);
// position += velocity, then velocity += acceleration, axis by axis; returns the new z.
float effect_vec3_step(float position[3], float velocity[3], const float acceleration[3]);
