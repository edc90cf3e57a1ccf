// Fighter 25: fighter 46's projectile, charged projectile (50 frames a level), reflector, rising
// kick, rushing grab, the dive and its aura, supers 7 and 9, taunt, guard counter and throws,
// run from this module's tables on fighter 46's steps where the two do the same; its own steps
// where they differ; an intro in four variants by opponent with its pieces (kind 192); its shots
// (kind 193) at the fighter's own scale.
#include "game/fighters/modules/fighter25.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter46.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// Both the spawners and the kinds table below use these numbers, so a piece or shot reaches its
// routine only while the two sides agree.
enum : uint32_t {
    PIECE_KIND = 192,
    SHOT_KIND = 193,
};

ModuleTableLog strength_log{"fighter 25's strengths", 0};
// rising_take_offs is indexed with this result without a further check, so it must stay in 0-2;
// the move animations add it to a base number.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
FighterView* opponent(Fighter* fighter) {
    return fv(fighter_other(fighter));
}

// ---------------------------------------------------------------- command data and tables

const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// The motion ends in the whole of shot_command with the same buttons, so an input that completes
// this one can complete that one too. fighter25_command_check therefore tries this record first.
const uint16_t charge_command[] = {FORWARD, BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD,
                                   PUNCHES};
const uint16_t reflector_command[] = {BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t rising_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t rush_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t wall_rush_command[] = {
    DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
// The last three directions and the kicks are exactly rising_command, which is why the super is
// tested before move 3.
const uint16_t super_kick_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                       KICKS};

// Move 3's take-off (speed_x, speed_y) by strength: the heavy one the fastest, with no second rise.
const int32_t rising_take_offs[][2] = {{0x8000, 0x50000}, {0xC000, 0x70000}, {0x10000, 0x90000}};
// Indexed by win_pose_draw over 16 values: 0-3 stand in the list three times, 4 and 5 twice, so an
// even draw favours the first four poses.
const uint8_t win_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
ModuleTableLog win_log{"fighter 25's win poses", 0};

// ---------------------------------------------------------------- moves

void shot_release(Fighter* fighter) {
    // Passing this module's spawner makes the shot that the shared step creates through it one of
    // kind 193, run by shot_tables below.
    fighter46_shot_release(fighter, fighter25_spawn_shot);
}
const FighterRoutine move0[] = {fighter_begin_special_0, shot_release};

// Move 1: 50 frames a level, marked in_special while it charges; the animation steps in every
// frame of the charge, the release's too.
void charge_start(Fighter* fighter) {
    // The mark stays set through the begin step and the whole hold; charge_hold clears it in the
    // frame the count ends.
    fv(fighter)->in_special = 1;
    fighter46_charge_start(fighter);
}
void charge_hold(Fighter* fighter) {
    // A nonzero count result ends the hold, and the release and the clearing of the mark then
    // happen in the same frame.
    if (fighter46_charge_count(fighter, 50)) {
        fighter46_charge_release(fighter);
        fv(fighter)->in_special = 0;
    }
    anim_step_fighter(fighter);
}
void charged_release(Fighter* fighter) {
    fighter46_charged_release(fighter, fighter25_spawn_shot);
}
// An entry's position is its step number, here and in the other move tables: next() counts on by
// one and go() names a position, so inserting a step shifts the target of every go() behind it.
const FighterRoutine move1[] = {charge_start, fighter46_charge_begin, charge_hold, charged_release,
                                fighter_step_then_stand};

void reflector_release(Fighter* fighter) {
    fighter46_reflector_release(fighter, fighter25_spawn_shot);
}
const FighterRoutine move2[] = {fighter_start_special_step<8, &strength_log>, reflector_release,
                                fighter46_reflector_wait, fighter_step_then_stand};

// Move 3: one rise for every strength.
void rising_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    fighter_meter_gain(fighter, 4);
    // One reading picks both the take-off row and the animation: strength 2 takes speeds 0x10000
    // and 0x90000 with animation 16, strength 0 takes 0x8000 and 0x50000 with animation 14.
    const uint32_t s = strength(fighter);
    f->speed_x = rising_take_offs[s][0];
    f->speed_y = rising_take_offs[s][1];
    f->accel_x = 0;
    // The same pull for every strength makes the faster take-offs last longer. Applied once a
    // frame, it uses up 0x50000 in the 14th frame and 0x90000 in the 24th.
    f->accel_y = -0x6000;
    anim_set_fighter(fighter, 2, 14 + s);
}
void rising_climb(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // While the shared climb answers 0 the fighter stays in this step; a nonzero answer ends the
    // rise.
    if (!fighter46_climb(fighter, 0)) return;
    go(fighter, 2);
    // From here all strengths travel forward alike, whatever speed_x the take-off gave; for the
    // heavy kick that is half of its 0x10000.
    f->speed_x = 0x8000;
    anim_set_fighter(fighter, 2, 17 + strength(fighter));
}
const FighterRoutine move3[] = {rising_start, rising_climb, fighter46_rising_kick_fall,
                                fighter_step_then_stand};

// Steps 3 and 4 both play out and stand, with the carry and the throw behind them at 5 and 6, so
// these places must be kept. fighter25_special_steps places the victim after each step of this
// move.
const FighterRoutine move4[] = {fighter46_rush_start,    fighter46_rush_run_in,   fighter46_rush,
                                fighter_step_then_stand, fighter_step_then_stand, fighter46_rush_carry,
                                fighter46_rush_throw};

// Move 6: the dive; its aura is made once it moves, at the frames of cue 2 (turned into 1).
void dive_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The move comes before the animation step, so an aura made below starts from this frame's
    // position and the cue read is that of the frame now showing.
    fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
    // Lowering the cue to 1 keeps a frame that shows for several ticks from making an aura on each
    // of them. It must not become 0, because aura_main lets the aura go as soon as the owner's cue
    // is 0.
    if (f->frame_cue == 2) {
        f->frame_cue = 1;
        fighter25_spawn_shot(fighter, 4);
    }
    if (!fighter_landed(fighter)) return;
    // Step 3 is the last entry of move6, which plays the landing animation out and stands.
    go(fighter, 3);
    f->airborne = 0;
    // The frame's movement can have carried the fighter past the floor line, so the height is put
    // right before the landing pose starts.
    fighter_snap_to_floor(fighter);
    anim_set_fighter(fighter, 2, 33);
}
const FighterRoutine move6[] = {fighter_start_special_step<30, &strength_log>, fighter46_dive_take_off,
                                dive_fall, fighter_step_then_stand};

void wall_rush_hit(Fighter* fighter) {
    fighter46_wall_rush_hit(fighter, fighter25_spawn_shot);
}
void wall_rush_throw(Fighter* fighter) {
    fighter46_wall_rush_throw(fighter, fighter25_spawn_shot);
}
// Twelve steps, 0-11. The two local wrappers stand at 8 and 11, the places where the shared
// routine needs this module's spawner; the rest are used directly.
const FighterRoutine super7[] = {
    fighter46_wall_rush_start,  fighter46_wall_rush_flash, fighter_flash_end_step,
    fighter46_wall_rush_run_in, fighter46_wall_rush,       fighter_step_then_stand,
    fighter_step_then_stand,    fighter46_wall_rush_carry, wall_rush_hit,
    fighter46_wall_rush_turn,   fighter46_wall_rush_drag,  wall_rush_throw};

FighterMovesLog moves_log{"fighter 25", 0, 0};
// Indexed by move_number, so the empty rows 5 and 8 hold their places. fighter25_command_check
// starts exactly the numbers that have steps: 0-4, 6, 7 and 9-11.
const FighterMove moves[] = {fighter_move(move0),
                             fighter_move(move1),
                             fighter_move(move2),
                             fighter_move(move3),
                             fighter_move(move4),
                             FIGHTER_NO_MOVE,
                             fighter_move(move6),
                             fighter_move(super7),
                             FIGHTER_NO_MOVE,
                             fighter_move(fighter46_super_kick_steps),
                             fighter_move(fighter46_taunt_steps),
                             fighter_move(fighter46_counter_steps)};

// Indexed by move number like the moves table; the NEVER rows are 5 and 8, the two without steps.
// Row 6 asks for the air because the dive can only begin there.
const uint8_t cpu_ready[] = {READY_NO_SHOT,  READY_NO_SHOT, READY_NO_SHOT,     READY_ANY_TIME,
                             READY_ANY_TIME, READY_NEVER,   READY_IN_AIR,      READY_SUPER,
                             READY_NEVER,    READY_SUPER,   READY_STOPS_ATTACK};
ModuleTableLog cpu_ready_log{"fighter 25's computer answers", 0};
ModuleTableLog throw_steps_log{"fighter 25's throw steps", 0};

// ---------------------------------------------------------------- intro and win

void intro3_start(Fighter* fighter) {
    next(fighter);
    fighter25_spawn_effect(fighter, 0);
    anim_set_fighter(fighter, 0, 82);
}
// The dust and the guard pieces at the pose's cues 2 to 5 (each cleared once it acted).
void intro3_play(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held() || fighter_animation_ended(fighter)) {
        fighter_intro_step(fighter);
        return;
    }
    anim_step_fighter(fighter);
    switch (f->frame_cue) {
    // Cue 1 has no effect of its own, but its case leads to the clearing below; the default
    // returns with the cue untouched.
    case 1:
        break;
    case 2:
        effect_dust_clouds(fighter, -96, 0);
        effect_dust_clouds(fighter, -80, 80);
        break;
    case 3:
        effect_dust_clouds(fighter, -96, 48);
        effect_dust_clouds(fighter, -112, 32);
        break;
    case 4:
        effect_dust_clouds(fighter, -96, 80);
        effect_dust_clouds(fighter, -80, 32);
        break;
    case 5:
        effect_guard_pieces(fighter, -8, 64);
        gsnd_own54_guard_sounds(fighter);
        break;
    default:
        return;
    }
    f->frame_cue = 0;
}
const FighterRoutine intro_against_3[] = {intro3_start, intro3_play};

// Against fighter 10: its intro waits for Fighter.action_timer_2 set at this pose's first cue.
void intro10_start(Fighter* fighter) {
    next(fighter);
    fighter25_spawn_effect(fighter, 3);
    anim_set_fighter(fighter, 0, 83);
    // Cleared at the start so that a value left from earlier use can't release the other fighter's
    // intro before this pose reaches its cue.
    fv(fighter)->action_timer_2 = 0;
}
void intro10_play(Fighter* fighter) {
    if (fighter_intros_held() || fighter_animation_ended(fighter)) {
        fighter_intro_step(fighter);
        return;
    }
    anim_step_fighter(fighter);
    // The cue is left standing, since writing 1 again on later frames changes nothing.
    if (fv(fighter)->frame_cue) fv(fighter)->action_timer_2 = 1;
}
const FighterRoutine intro_against_10[] = {intro10_start, intro10_play};
const FighterRoutine intro_against_26[] = {fighter_pose_anim_80, fighter_intro_step};

// The default: a piece (its own draw in its init), then this pose's draw.
void intro_start(Fighter* fighter) {
    next(fighter);
    // The spawner runs the piece's init at once, so when an object was free the piece's random
    // draw comes before the pose's. Swapping the two lines would hand each the other's number.
    fighter25_spawn_effect(fighter, 2);
    const int drawn = matchobj_random() & 1;
    // The number is drawn even when the opponent's mark alone decides the pose, so the random
    // sequence advances equally in both cases. Animation 81 needs a draw of 0 and a mark other
    // than 1.
    anim_set_fighter(fighter, 0, drawn || opponent(fighter)->character_mark == 1 ? 36 : 81);
}
const FighterRoutine intro_plain[] = {intro_start, fighter_intro_step};
ModuleTableLog intro_log{"fighter 25's intro steps", 0};

void win_choose(Fighter* fighter) {
    next(fighter);
    // The table value is added to 44, giving animations 44-49: a draw of 13 reads 1 and plays 45.
    anim_set_fighter(fighter, 0,
                     44u + fighter_table_value(win_animations, fv(fighter)->win_pose_draw, &win_log));
}
ModuleTableLog win_steps_log{"fighter 25's win pose", 0};

// ---------------------------------------------------------------- kind 192: the intro's pieces

int owner_plays(const FighterView* p) {
    return p->state[0] == 1 || p->state[1] == 1;
}
int16_t scaled_pixels(float amount, float scale) {
    return int16_t(amount * scale);
}
// x moved by the owner's horizontal scale times pixels, toward +x when toward_right.
void move_x(Object* object, Fighter* owner, float pixels, int toward_right) {
    ObjectView* o = view(object);
    // The fraction is cut off before the sign is applied, so both directions cover the same
    // distance: 3 pixels at a scale of 0.9 give 2.7, hence 2 either way.
    const int16_t d = scaled_pixels(pixels, fv(owner)->scale[0]);
    o->whole_x = int16_t(o->whole_x + (toward_right ? d : -d));
}

void piece0_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    fighter_object_start(object, owner, 11, 5);
    memset(o->speed, 0, sizeof o->speed);
    // Placed 96 scaled pixels ahead of the owner and then turned the opposite way, so the piece
    // faces back toward it.
    move_x(object, owner, 96.0f, fv(owner)->faces_right);
    o->faces_right = fv(owner)->faces_right ? 0 : 1;
    o->draw_group = 7;
    o->value = 134;
    o->active = 1;
    memset(o->view_reach, 0x20, sizeof o->view_reach);
}
void piece0_main(Object* object) {
    ObjectView* o = view(object);
    if (fighter_intros_held()) return;
    const FighterView* p = fv(fighter_object_owner(object));
    // Once stage is set the piece stands still, with no more animation, until it is out of view;
    // raising substate then takes the step table past this routine.
    if (o->stage != 0) {
        if (!stage_object_in_view(object)) ++o->substate;
        return;
    }
    // Any one of these ends the piece's active part: it left the view, the owner no longer plays,
    // it is under the owner's floor height, or its animation ended. The animation still steps once
    // in that frame.
    if (!stage_object_in_view(object) || !owner_plays(p) || o->whole_y < p->floor_y ||
        fighter_object_animation_ended(object))
        o->stage = 1;
    anim_step_object(object);
}

void piece2_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    fighter25_effect_start(object, owner, (matchobj_random() & 1) ? 13 : 17);
    o->draw_group = fv(owner)->draw_group;
    // In the owner's own draw group, one place lower in the order, so the two keep a fixed order
    // between them.
    o->draw_order = int8_t(fv(owner)->draw_order - 1);
}
void piece3_init(Object* object) {
    fighter25_effect_start(object, fighter_object_owner(object), 47);
    view(object)->draw_group = 3;
}
// Pieces 2 and 3: wait (Object.timer while the owner plays), finish, drift away.
void piece_main(Object* object) {
    ObjectView* o = view(object);
    if (fighter_intros_held()) return;
    Fighter* owner = fighter_object_owner(object);
    const int three = o->number == 3;
    switch (o->stage) {
    case 0:
        // If the owner stops playing first, the wait ends without a change of animation, and stage
        // 1 waits for the end of the one the init chose.
        if (!owner_plays(fv(owner))) {
            o->stage = 1;
        } else if (o->timer <= 1) { // a timer of 1 or below (a loaded state can carry 0) has run out
            o->timer = 0;
            o->stage = 1;
            fighter_object_animation(object, owner, three ? 16 : 14);
        } else {
            // From the 176 set at the start, 175 calls count down to 1 and the 176th begins the
            // closing animation.
            --o->timer;
        }
        break;
    case 1:
        // Both pieces change to animation 15 here, in which they drift until they are out of view.
        if (fighter_object_animation_ended(object)) {
            o->stage = 2;
            fighter_object_animation(object, owner, 15);
        }
        break;
    default:
        if (!stage_object_in_view(object)) {
            ++o->substate;
            return;
        }
        // Moves against the piece's own facing: one that faces right goes toward -x. The init
        // zeroed its speeds, so this is what carries it.
        move_x(object, owner, 3.0f, !o->faces_right);
        anim_step_object(object);
        return;
    }
    anim_step_object(object);
    // Clearing the cue makes the sound play once for a frame that shows for several ticks. The
    // drift stage returns earlier and never reaches this test.
    if (three && o->frame_cue == 2) {
        o->frame_cue = 0;
        gsnd_fighter_sound(owner, 39);
    }
}

// By number; numbers 1 and 4-6 have no steps.
const ObjectStepTable piece0_steps = {piece0_init, piece0_main, obj_next_level, obj_free};
const ObjectStepTable piece2_steps = {piece2_init, piece_main, obj_next_level, obj_free};
const ObjectStepTable piece3_steps = {piece3_init, piece_main, obj_next_level, obj_free};
// The null keeps number 1's place. The spawner accepts numbers up to 6, beyond the end of this
// array, so readers must check the bound first.
const ObjectStepTable* const piece_tables[] = {&piece0_steps, nullptr, &piece2_steps, &piece3_steps};
ModuleTableLog piece_log{"fighter 25's intro pieces", 0};

void fighter25_intro_effect(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    const FighterView* p = fv(owner);
    // Flags, scale and colour are copied from the owner on every call, before the flash test, so a
    // piece held by a flash still follows the owner's look.
    o->draw_flags = p->draw_mode | 0x20u;
    memcpy(o->scale, p->scale, sizeof o->scale);
    // A raw copy of bytes without conversion, its length taken from the colour entry, so
    // animation_rate must be at least that large.
    memcpy(&o->colour[0], &p->animation_rate, sizeof o->colour[0]);
    if (fighter_flash_holds(owner)) return;
    if (o->number < sizeof piece_tables / sizeof piece_tables[0] && piece_tables[o->number])
        obj_run_step_table(piece_tables[o->number], object, &piece_log);
}

// ---------------------------------------------------------------- kind 193: the shots

// The aura lives while the owner's frames carry a cue and it is not hit.
void aura_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    // The hit freeze and the rearm each use up the frame: when either reports true, the aura
    // neither follows the owner nor animates.
    if (hit_hold_freeze_tick(shot)) return;
    if (fighter46_aura_rearm(shot)) return;
    if (!stage_object_in_view(shot)) {
        // Raising state[0] moves the step table on to the aura's end step.
        ++s->state[0];
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return;
    }
    // A cue other than 0 keeps the aura going, which is why dive_fall leaves a 1 behind. All three
    // coordinates are copied each frame, so the aura sits on the owner instead of moving by
    // itself.
    if (!fv(owner)->special_move_flag && fv(owner)->frame_cue) {
        s->x_fixed = fv(owner)->x_fixed;
        s->y_fixed = fv(owner)->y_fixed;
        s->depth_fixed = fv(owner)->depth_fixed;
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return;
    }
    fighter46_aura_let_go(shot);
}

// At the fighter's own scale: the projectile, the reflector grown by 0.1 of it to it, the aura.
const ObjectStepTable projectile_steps = {
    fighter_shot_init_step<fighter46_projectile_init<1.0f>>, fighter46_projectile_main,
    fighter46_projectile_end_with<fighter25_shot_vanish, 14>, obj_step_free_shot};
// The charged shot ends like the plain one but with vanish animation 15 in place of 14; the number
// reaches fighter25_shot_vanish as its n.
const ObjectStepTable charged_steps = {fighter46_charged_init, fighter46_charged_main,
                                       fighter46_projectile_end_with<fighter25_shot_vanish, 15>,
                                       obj_step_free_shot};
const ObjectStepTable reflector_steps = {fighter_shot_init_step<fighter46_reflector_init<0.1f>>,
                                         fighter_shot_step<fighter46_reflector_main<0.1f>>,
                                         fighter46_reflector_end_at<1.0f>, obj_step_free_shot};
const ObjectStepTable aura_steps = {fighter_shot_init_step<fighter46_aura_init<10, 1.0f>>,
                                    fighter_shot_step<aura_main>, fighter46_aura_end, obj_step_free_shot};
const ObjectStepTable blast_steps = {fighter46_blast_init, fighter46_blast_main, fighter46_blast_end,
                                     obj_step_free_shot};
// By variant; variant 3 has no steps.
const ObjectStepTable* const shot_tables[] = {&projectile_steps, &charged_steps, &reflector_steps,
                                              nullptr,           &aura_steps,    &blast_steps};
ModuleTableLog shot_log{"fighter 25's shot steps", 0};
ModuleTableLog shot_variants_log{"fighter 25's shot variants", 0};

void fighter25_shot(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    // Tested before anything else, because the steps below, aura_main among them, read the owner.
    if (fighter_shot_owner_gone(shot)) return;
    const uint8_t variant = fv(shot)->number;
    const uint32_t count = sizeof shot_tables / sizeof shot_tables[0];
    // A number past the table is logged and refused, while variant 3, inside it but null, is
    // passed over silently further down.
    if (variant >= count) {
        fighter_table_index_refused(&shot_variants_log, variant, count, "nothing runs");
        return;
    }
    if (shot_tables[variant]) obj_run_step_table(shot_tables[variant], object, &shot_log);
}

const FighterModuleKind kinds[] = {{PIECE_KIND, fighter25_intro_effect}, {SHOT_KIND, fighter25_shot}};

} // namespace

// ---------------------------------------------------------------- the slots and spawners

Fighter* fighter25_spawn_shot(Fighter* fighter, uint8_t variant) {
    FighterShotOptions options;
    // Asks for the new shot to be noted as the fighter's newest; fighter25_shot_vanish withdraws
    // that note when the shot ends.
    options.newest = 1;
    Fighter* shot = fighter_shot_spawn_with(fighter, SHOT_KIND, variant, options);
    // The spawn gives null when no shot could be made. The mark is then skipped and the null
    // handed on, so a caller using the result must test it.
    if (shot) fv(shot)->look_mark = 0;
    return shot;
}

Object* fighter25_spawn_effect(Fighter* fighter, uint8_t type) {
    if (type >= 7) return nullptr;
    Object* object = fighter_object_spawn(fighter, PIECE_KIND, type);
    if (!object) return nullptr;
    // Set before the first run below, so that an init can replace it: pieces 0, 2 and 3 choose
    // their own group, and the numbers without steps keep 2.
    view(object)->draw_group = 2;
    // Running the routine once here sets the piece up in the frame it was made, unless a flash
    // holds the owner.
    fighter25_intro_effect(object, 0);
    return object;
}

void fighter25_effect_start(Object* object, Fighter* owner, uint32_t n) {
    ObjectView* o = view(object);
    // Must come first: the placement at the end reads the piece's own facing, which is set up
    // here.
    fighter_object_start(object, owner, n, 5);
    memset(o->speed, 0, sizeof o->speed);
    memset(o->view_reach, 0x20, sizeof o->view_reach);
    o->value = 70;
    o->active = 1;
    o->timer = 176;
    // The piece stands 32 scaled pixels behind its facing: at scale 1 and an owner x of 200, it
    // starts at 168 when facing right and at 232 otherwise.
    const int16_t back = scaled_pixels(32.0f, fv(owner)->scale[0]);
    o->whole_x = int16_t(fv(owner)->x + (o->faces_right ? -back : back));
}

void fighter25_shot_vanish(Fighter* shot, uint32_t n) {
    ++fv(shot)->state[1];
    fighter_shot_release(shot);
    fighter_shot_animation(shot, fighter_shot_owner(shot), n);
    fighter_shot_forget_newest(shot);
}

void fighter25_setup(Fighter* fighter) {
    fv(fighter)->armed = 1;
    fighter_attach_part_kind191(fighter);
}

void fighter25_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The order of these checks is the priority: the first that starts a move returns, so longer
    // motions stand before the shorter ones they contain.
    if (cmd_check_special(fighter, 1, charge_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_super(fighter, 7, wall_rush_command, 0, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 9, super_kick_command, 0, cmd_take_kick_level)) return;
    if (cmd_check_special(fighter, 3, rising_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 2, reflector_command, 1, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 4, rush_command, 0, cmd_take_punch_strength)) return;
    // The air dive keeps the facing the fighter jumped with.
    if (f->airborne && cmd_match(fighter, fighter_move_record(fighter, 6), shot_command) &&
        !fighter_below_floor_by(fighter, -24) && f->projectiles == 0 && cmd_air_special_allowed(fighter)) {
        // The dive shares shot_command with move 0, so it is tried before it, and only in the air
        // with no projectile out. Its start is written by hand here: mark, move number, attacking
        // flag, then the strength from record 6, the one just matched.
        fighter_mark_special_start(fighter);
        f->move_number = 6;
        f->attacking = 1;
        cmd_take_punch_strength(fighter, fighter_move_record(fighter, 6));
        return;
    }
    if (cmd_check_special(fighter, 0, shot_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_taunt(fighter, 10)) return;
    cmd_check_counter_attack(fighter, 11);
}

void fighter25_ground_attack(Fighter* fighter) {
    fighter46_ground_attack(fighter);
}

int fighter25_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter25_special_steps(Fighter* fighter) {
    // Read before the step runs, because a step may end the move or change its number; the victim
    // is still placed after the last step of a grab.
    const uint16_t move = fv(fighter)->move_number;
    fighter_run_move(moves, &moves_log, fighter);
    if (move == 4 || move == 7) throw_place_victim(fighter);
}

void fighter25_throw_steps(Fighter* fighter) {
    // Only kind 2 takes the air steps; every other value runs the ground throw.
    if (fv(fighter)->throw_kind == 2)
        fighter_run_throw_steps(fighter46_air_throw_steps, &throw_steps_log, fighter);
    else
        fighter_run_throw_steps(fighter46_ground_throw_steps, &throw_steps_log, fighter);
}

void fighter25_intro_pose(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    switch (opponent(fighter)->character) {
    case 3:
        // On stage 8 fighter 3 gets the default intro, by way of the winner test below.
        if (gmem_stage_number()[0] == 8) break;
        fighter_run_table(intro_against_3, r3, &intro_log, fighter);
        return;
    case 10:
        fighter_run_table(intro_against_10, r3, &intro_log, fighter);
        return;
    case 26:
        fighter_run_table(intro_against_26, r3, &intro_log, fighter);
        return;
    default:
        break;
    }
    // Reached by the default intro alone: the three tables above return first, so their intros
    // play whichever side won. On a match the fighter goes straight to standing and no piece is
    // made.
    if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    fighter_run_table(intro_plain, r3, &intro_log, fighter);
}

void fighter25_win_pose(Fighter* fighter) {
    // The shared win routine runs the steps around the pose and calls win_choose for the
    // animation.
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

const FighterDescriptor fighter25_descriptor =
    FIGHTER_DESCRIPTOR(25, fighter25_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter25_module = fighter_module(25, &fighter25_descriptor, kinds);
