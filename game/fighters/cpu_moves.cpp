// The computer player's movement, attack and setting words (groups 1 to 5, 8, 9 and 11): walks,
// dashes, runs and rolls, jumps with a planned air attack, ground attacks and groove moves,
// special and super moves, guarding, the decision and answer settings and throws; the steps S14
// to S28 of their actions, and the air attack that a computer's jump chooses every frame.
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/fighters/cpu.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_views.h"
#include "runtime/anim.h"
#include "runtime/records.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Turns script words into fighter actions: a word routine reads its operands, checks whether the
// action can start, then starts it and returns 0, or returns 1 so that the reader takes the next
// word. A refused word has still consumed its operands, which leaves the reading place on the word
// that follows. What later frames need is parked in shared fields, chiefly computer_script_value
// and computer_timer, and the step routines test those to decide when the action ends. A jump
// parks its plan in the same way for the air attack step. Kinds out of range lead to a script
// restart.
enum : int32_t {
    GAUGE_STOCK = 72,
    GROOVE_CUSTOM = 1,
    GROOVE_CHARGE = 3,
    GROOVE_MAX = 4,
    DASH_RUNS = 0xFF,
    CHARGE_BUTTONS = 0x400 | 0x40,
    CHARGE_OWN_SOUND = 52,
    CHARGE_COMMON_SOUND = 67,
};

int distance_of(Fighter* fighter) {
    return fv(fighter)->distance;
}

void walk_with(Fighter* fighter, uint8_t direction) {
    FighterView* f = fv(fighter);
    fighter_set_levels(fighter, 1, 0, 2, 0);
    f->direction = direction;
    f->computer_walk_direction = direction;
}

// Walk kinds 2 and 7: toward the distance.
void walk_toward(Fighter* fighter, uint16_t distance) {
    // A distance at or under the target picks direction 1, which opens the gap, and a larger one
    // picks 0, which closes it.
    walk_with(fighter, distance_of(fighter) <= distance ? 1 : 0);
}

// Leaves a dead zone of 2 around the target so that a walk does not jitter about it: for a target
// of 60, distances 58 to 62 count as there, while 57 and 63 are far.
int far_from(Fighter* fighter, uint16_t distance) {
    const int d = distance_of(fighter) - int(distance);
    return (d < 0 ? -d : d) >= 3;
}

void hop_dash(Fighter* fighter, uint8_t direction, uint32_t animation) {
    FighterView* f = fv(fighter);
    // Both dashes start under action kind 8, which the roll of cpu_walk_word uses too, so the kind
    // alone does not tell them apart; the direction and the animation do.
    cpu_start_action(fighter, 1, 8);
    fighter_set_levels(fighter, 1, 0, 9, 0);
    f->crouching = 0;
    effect_dash_dust(fighter, f->faces_right);
    f->direction = f->computer_walk_direction = direction;
    anim_set_fighter(fighter, 0, animation);
}

// The run of walk kinds 11 and 12 (kind 12 writes no timer and leaves crouching).
void run_start(Fighter* fighter, uint8_t kind, int clears_crouch) {
    FighterView* f = fv(fighter);
    // The action kind is 9 or 10 here although the script words are kinds 11 and 12, because the
    // roll and the two dashes share action kind 8.
    cpu_start_action(fighter, 1, kind);
    fighter_set_levels(fighter, 1, 0, 16, 0);
    if (clears_crouch) f->crouching = 0;
    effect_dash_dust(fighter, f->faces_right);
    f->direction = f->computer_walk_direction = 1;
    anim_set_fighter(fighter, 0, 37);
    f->held_for_moves = 4;
}

// The special (group 4) and super (group 5 kind 0) starts.
void start_move(Fighter* fighter, uint8_t group, uint8_t r2) {
    FighterView* f = fv(fighter);
    // Marks a special or super as a reversal when the window stands at exactly 1. The custom start
    // in cpu_super_word sets the mark without this test.
    if (f->reversal_window == 1) f->reversal = 1;
    cpu_face_opponent(fighter);
    cpu_start_action(fighter, group, 0);
    fighter_set_levels(fighter, 1, 0, r2, 0);
    f->attacking = 1;
    f->connected = 0;
    f->crouching = 0;
}

// A zero state[2] is taken as the move being over. Callers must return on 1, or they would go on
// counting and testing an action that has just been ended.
int ended_on_feet(Fighter* fighter) {
    if (fv(fighter)->state[2] != 0) return 0;
    cpu_end_action(fighter);
    return 1;
}

// The run's end: S23 and S24 let the held buttons go.
void end_run(Fighter* fighter) {
    cpu_end_action(fighter);
    // run_start set this to 4, and a value left there would outlast the run until another word
    // wrote the field.
    fv(fighter)->held_for_moves = 0;
}

// Does not look at the facing: it pairs direction 0 with wall 2 and direction 1 with wall 1, like
// the facing-right half of cpu_walking_into_wall.
int run_at_wall(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return (f->direction == 0 && f->at_wall == 2) || (f->direction == 1 && f->at_wall == 1);
}

} // namespace

// ---- Helpers.

int cpu_walking_into_wall(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    // The direction is relative to the facing and at_wall names a fixed side, so the pairs swap
    // with the facing. Other nonzero directions, such as the 0xFF of a dash, count like 1.
    if (!f->faces_right)
        return (f->direction == 0 && f->at_wall == 1) || (f->direction != 0 && f->at_wall == 2);
    return (f->direction == 0 && f->at_wall == 2) || (f->direction != 0 && f->at_wall == 1);
}

int cpu_walk_target_far(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!far_from(fighter, f->computer_script_value)) return 0;
    // A true answer also changes state: the walk direction is chosen again from the present
    // distance by the rule of walk_toward, so a fighter that has passed its target turns back.
    // Calling this merely to look would steer the walk.
    f->computer_walk_direction = f->distance <= f->computer_script_value ? 1 : 0;
    return 1;
}

// The word holds a reach in its high byte and a half height h in its low byte. Adding h shifts the
// height test, so it passes for y differences from -3h to h. With 0x280A the distance may be at
// most 40 and the difference may run from -30 to 10: -30 gives d = -20 and 10 gives d = 20, both
// within 2h = 20.
int cpu_air_window(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    const FighterView* o = fv(fighter_other(fighter));
    if (f->distance > (f->computer_air_distance >> 8)) return 0;
    const int h = f->computer_air_distance & 0xFF;
    const int d = int(f->y) - int(o->y) + h;
    return 2 * h >= (d < 0 ? -d : d);
}

// Splits an attack word by bits. For 0x2508: the low four bits give held 8, bit 3 gives direction
// 1, bits 8 and 9 give posture 1, bit 10 makes it a kick and the top three bits give strength 1.
void cpu_decode_attack_word(Fighter* fighter, uint16_t word) {
    FighterView* f = fv(fighter);
    f->held_for_moves = uint16_t(word & 0x0F);
    f->computer_walk_direction = uint8_t((word >> 3) & 1);
    // Bits 11 and 12 mark a special or super, and bits 4 to 9 are then one move number: 0x3234
    // gives 0x23, which is 35. The posture and the high-only flag share those bits, so they are
    // left as they were.
    if (word & 0x1800) {
        f->move_number = uint16_t((word >> 4) & 0x3F);
    } else {
        f->computer_air_high_only = uint8_t(word & 0xF0);
        f->attack_posture = uint8_t((word >> 8) & 3);
    }
    f->attack_is_kick = uint8_t((word >> 10) & 1);
    f->attack_strength = uint8_t(word >> 13);
}

void cpu_read_air_plan(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->computer_air_plan = cpu_read_word(fighter);
    f->computer_air_distance = cpu_read_word(fighter);
}

void cpu_start_ground_attack(Fighter* fighter, int kind) {
    FighterView* f = fv(fighter);
    cpu_start_action(fighter, 3, uint8_t(kind));
    fighter_set_levels(fighter, 1, 0, 5, 0);
    fighter_open_roll_cancel(fighter);
    f->attacking = 1;
    // Raised for kind 1 alone; cpu_step_s26 lowers it once the attack has connected with its
    // window open.
    if (kind == 1) f->computer_attack_follow_up = 1;
    cpu_face_opponent(fighter);
    f->connected = 0;
    f->computer_script_value = cpu_read_word(fighter);
    cpu_decode_attack_word(fighter, f->computer_script_value);
}

// ---- The words.

int cpu_walk_word(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t kind = uint8_t(f->computer_script_word & 0xFF);
    switch (kind) {
    case 0:
    case 1:
    case 2: {
        // Read before the test, so that a refused walk leaves the reading on the next word and not
        // on its own operand. The other kinds with operands keep the same order, and
        // cpu_walk_operands must agree with the bytes read here.
        const uint16_t distance = cpu_read_word(fighter);
        const int starts = kind == 0   ? distance < f->distance
                           : kind == 1 ? distance >= f->distance
                                       : far_from(fighter, distance);
        if (!starts) return 1;
        f->computer_script_value = distance;
        cpu_start_action(fighter, 1, kind);
        if (kind == 2)
            walk_toward(fighter, distance);
        else
            walk_with(fighter, kind);
        return 0;
    }
    case 3:
    case 4:
        f->computer_timer = int16_t(cpu_read_word(fighter));
        cpu_start_action(fighter, 1, kind);
        walk_with(fighter, kind == 3 ? 0 : 1);
        return 0;
    case 5:
    case 6:
    case 7: {
        const uint16_t distance = cpu_read_word(fighter);
        f->computer_timer = int16_t(cpu_read_word(fighter));
        const int starts = kind == 5   ? distance < f->distance
                           : kind == 6 ? distance >= f->distance
                                       : far_from(fighter, distance);
        if (!starts) return 1;
        f->computer_script_value = distance;
        cpu_start_action(fighter, 1, kind);
        if (kind == 7)
            walk_toward(fighter, distance);
        else
            walk_with(fighter, kind == 5 ? 0 : 1);
        return 0;
    }
    case 8:
        if (!f->roll_type) return 1;
        cpu_start_action(fighter, 1, 8);
        fighter_enter_roll(fighter);
        return 0;
    case 9:
        // dash_type decides which words work: 1 allows kind 9, a nonzero value allows kind 10, and
        // DASH_RUNS allows the runs of kinds 11 and 12.
        if (f->dash_type != 1) return 1;
        hop_dash(fighter, 1, 32);
        return 0;
    case 10:
        if (!f->dash_type) return 1;
        hop_dash(fighter, 0xFF, 33);
        return 0;
    case 11: {
        const uint16_t frames = cpu_read_word(fighter);
        if (f->dash_type != DASH_RUNS) return 1;
        f->computer_timer = int16_t(frames);
        run_start(fighter, 9, 1);
        return 0;
    }
    case 12: {
        const uint16_t distance = cpu_read_word(fighter);
        if (f->dash_type != DASH_RUNS || !(distance < f->distance)) return 1;
        f->computer_script_value = distance;
        run_start(fighter, 10, 0);
        return 0;
    }
    default:
        return cpu_restart_script_noting(fighter, 3, kind);
    }
}

int cpu_jump_word(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t kind = uint8_t(f->computer_script_word & 0xFF);
    if (kind >= 4) return cpu_restart_script_noting(fighter, 4, kind);
    if (kind == 2) {
        // Kind 2 starts no jump. It steps over the same three operand words that the other kinds
        // read and clears the low byte of the stored plan, which holds the timing, while the high
        // byte stays.
        cpu_skip_bytes(6);
        f->computer_air_plan = uint16_t(f->computer_air_plan & 0xFF00);
        return 1;
    }
    cpu_start_action(fighter, 2, 0);
    int timing;
    if (kind == 3) {
        fighter_set_levels(fighter, 1, 0, 3, 7);
        f->computer_air_high_only = 1;
        const uint16_t value = cpu_read_word(fighter);
        f->computer_script_value = value;
        f->throw_kind = uint8_t(value >> 8);
        f->attack_posture = uint8_t(value & 0xFF);
        cpu_read_air_plan(fighter);
        // Kind 3 takes four bits of the plan as its timing and the other kinds take seven. A plan
        // of 0x0013 is therefore timing 3 here and passes, but 19 in the other branch, where it
        // ends in a restart.
        timing = f->computer_air_plan & 0x0F;
    } else {
        // Level 10 replaces 7 when both low random bits are zero, one of their four combinations.
        const uint8_t r3 = (matchobj_random() & 3) == 0 ? 10 : 7;
        fighter_set_levels(fighter, 1, 0, 3, r3);
        const uint16_t attack = cpu_read_word(fighter);
        f->computer_script_value = attack;
        cpu_read_air_plan(fighter);
        cpu_decode_attack_word(fighter, attack);
        timing = f->computer_air_plan & 0x7F;
    }
    // Has to follow the decoding, which also writes computer_walk_direction, from bit 3 of the
    // attack word; in this order the plan's high byte wins.
    f->computer_walk_direction = uint8_t(f->computer_air_plan >> 8);
    f->computer_air_kind = uint8_t(f->computer_air_plan & 0x7F);
    if (timing > 3) return cpu_restart_script(fighter, kind == 3 ? 6 : 5);
    // With timing 2 the second plan word is a frame count and not a distance, and
    // cpu_air_attack_step runs this timer down.
    if (timing == 2) f->computer_timer = int16_t(f->computer_air_distance);
    return 0;
}

int cpu_attack_word(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t kind = uint8_t(f->computer_script_word & 0xFF);
    switch (kind) {
    case 0:
    case 1:
        cpu_start_ground_attack(fighter, kind);
        return 0;
    case 2: {
        const uint16_t frames = cpu_read_word(fighter);
        if (f->groove != GROOVE_CHARGE || f->max_mode != 0) return 1;
        cpu_start_action(fighter, 3, 2);
        fighter_enter_charge(fighter);
        f->connected = 0;
        f->computer_timer = int16_t(frames);
        return 0;
    }
    case 3:
        // This operand is not used, but it has to be passed: cpu_skip_operands counts one kind
        // byte and one word for each word of groups 3 to 5.
        cpu_skip_bytes(2);
        if (f->groove != GROOVE_MAX || f->max_mode != 0 || f->meter < GAUGE_STOCK ||
            !fighter_max_mode_start_allowed(fighter))
            return 1;
        cpu_start_action(fighter, 3, 3);
        fighter_enter_max_mode_start(fighter);
        f->connected = 0;
        return 0;
    default:
        return cpu_restart_script_noting(fighter, 7, kind);
    }
}

int cpu_special_word(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->computer_script_value = cpu_read_word(fighter);
    cpu_decode_attack_word(fighter, f->computer_script_value);
    // Asked after the decoding, so a refused special still leaves its move number, strength and
    // held directions in the fighter's fields.
    if (!fighter_call_cpu_move_ready(fighter)) return 1;
    start_move(fighter, 4, 7);
    return 0;
}

int cpu_super_word(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The kind is the low four bits, unlike the full low byte of most groups here, so 0x0511 is
    // read as kind 1.
    const uint8_t kind = uint8_t(f->computer_script_word & 0x0F);
    if (kind >= 2) return cpu_restart_script_noting(fighter, 8, kind);
    f->computer_script_value = cpu_read_word(fighter);
    if (kind == 0) {
        cpu_decode_attack_word(fighter, f->computer_script_value);
        if (!fighter_call_cpu_move_ready(fighter)) return 1;
        start_move(fighter, 5, 8);
        return 0;
    }
    if (f->groove != GROOVE_CUSTOM || f->meter < GAUGE_STOCK || !fighter_custom_combo_start_allowed(fighter))
        return 1;
    f->attacking = 1;
    f->reversal = 1;
    cpu_face_opponent(fighter);
    cpu_start_action(fighter, 5, 1);
    fighter_set_levels(fighter, 1, 0, 8, 0);
    f->connected = 0;
    return 0;
}

int cpu_guard_word(Fighter* fighter) {
    // Without an active threat the guard is passed over and the same reading goes on to the next
    // word.
    if (!fighter_threat_active(fighter)) return 1;
    cpu_start_action(fighter, 6, 0);
    fighter_set_levels(fighter, 1, 0, 6, 4);
    return 0;
}

int cpu_setting_word(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t kind = uint8_t(f->computer_script_word & 0xFF);
    switch (kind) {
    case 0:
    case 1: {
        const uint16_t level = cpu_read_word(fighter);
        const uint8_t bits = uint8_t(cpu_read_word(fighter) & 0xFF);
        // The comparison is strict, so a level word of 3 affects fighters from level 4 up. With
        // decisions at 0x05, kind 0 with bits 0x02 gives 0x07, and kind 1 with bits 0x04 gives
        // 0x01.
        if (f->level > level)
            f->computer_decisions =
                uint8_t(kind == 0 ? f->computer_decisions | bits : f->computer_decisions & ~bits);
        return 1;
    }
    case 2:
    case 3:
        f->computer_answers_off = uint8_t(kind - 2);
        return 1;
    default:
        return cpu_restart_script_noting(fighter, 20, kind);
    }
}

int cpu_throw_word(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint16_t word = f->computer_script_word;
    if (word & 0xFF) return cpu_restart_script_noting(fighter, 23, word);
    const uint16_t w = cpu_read_word(fighter);
    // These two fields are filled before throw_try is called, so the attempt runs with the values
    // of this word in place.
    f->throw_kind = uint8_t(w >> 8);
    f->attack_posture = uint8_t(w & 0xFF);
    f->computer_script_value = w;
    const int thrown = throw_try(fighter);
    f->computer_choice[2] = 0;
    if (thrown) {
        f->computer_choice[1] = 7;
        throw_start_attempt(fighter);
        return 0;
    }
    // A throw that does not come off becomes a ground attack: 3 is the group that
    // cpu_start_ground_attack starts. No attack word exists to decode, so the fields are set by
    // hand, and the throw kind doubles as the kick flag: 0x0102 gives a kick with posture 2.
    f->computer_choice[1] = 3;
    fighter_set_levels(fighter, 1, 0, 5, 0);
    fighter_open_roll_cancel(fighter);
    f->attack_posture = uint8_t(w & 0xFF);
    cpu_face_opponent(fighter);
    f->attacking = 1;
    f->connected = 0;
    f->held_for_moves = 8;
    f->computer_walk_direction = 1;
    f->attack_strength = 1;
    f->attack_is_kick = uint8_t(w >> 8);
    return 0;
}

// ---- The steps S14 to S28.

void cpu_step_s14(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The distance test is the reverse of the start test of walk kind 0, so the walk ends on the
    // first frame at or inside the target.
    cpu_end_if(fighter,
               f->state[2] == 0 || f->distance <= f->computer_script_value || cpu_walking_into_wall(fighter));
}
void cpu_step_s15(Fighter* fighter) {
    FighterView* f = fv(fighter);
    cpu_end_if(fighter,
               f->state[2] == 0 || f->distance > f->computer_script_value || cpu_walking_into_wall(fighter));
}
void cpu_step_s16(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Ends at either wall, whichever way the fighter walks. The order matters because
    // cpu_walk_target_far also steers: it runs only while the move goes on and no wall is touched.
    cpu_end_if(fighter, f->state[2] == 0 || f->at_wall != 0 || !cpu_walk_target_far(fighter) ||
                            cpu_walking_into_wall(fighter));
}
void cpu_step_s17(Fighter* fighter) {
    if (ended_on_feet(fighter) || cpu_count_down(fighter)) return;
    // Only a nonzero direction ends at the wall; a walk in direction 0 keeps pressing against it
    // until its timer runs out.
    cpu_end_if(fighter, fv(fighter)->direction != 0 && cpu_walking_into_wall(fighter));
}
void cpu_step_s19(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (ended_on_feet(fighter) || cpu_count_down(fighter)) return;
    cpu_end_if(fighter, f->distance <= f->computer_script_value || cpu_walking_into_wall(fighter));
}
void cpu_step_s20(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (ended_on_feet(fighter) || cpu_count_down(fighter)) return;
    cpu_end_if(fighter, f->distance > f->computer_script_value || cpu_walking_into_wall(fighter));
}
void cpu_step_s21(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (ended_on_feet(fighter) || cpu_count_down(fighter)) return;
    // The subtraction finds the wall in front: facing left (0) it matches wall 1, facing right (1)
    // it matches wall 2. The later wall test covers the one behind.
    cpu_end_if(fighter, f->at_wall - f->faces_right == 1 || !cpu_walk_target_far(fighter) ||
                            cpu_walking_into_wall(fighter));
}
void cpu_step_s22(Fighter* fighter) {
    ended_on_feet(fighter);
}
void cpu_step_s23(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The timer is tested before it is lowered, so a run of 2 frames counts 2 to 1 and 1 to 0 and
    // ends on the third step, unless a wall ends it sooner.
    if (f->state[2] == 0 || f->computer_timer <= 0) {
        end_run(fighter);
        return;
    }
    --f->computer_timer;
    if (run_at_wall(fighter)) end_run(fighter);
}
void cpu_step_s24(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->state[2] == 0 || f->distance <= f->computer_script_value || run_at_wall(fighter)) end_run(fighter);
}
void cpu_step_s25(Fighter* fighter) {
    ended_on_feet(fighter);
}
void cpu_step_s26(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (ended_on_feet(fighter)) return;
    if (!f->connected || !f->attack_window_a) return;
    f->computer_attack_follow_up = 0;
    if (fv(fighter_other(fighter))->health < 0) return;
    // Peeks at the word after the attack. Reading moves the shared reading place, so it is put
    // back afterwards and the word can still be read in its turn.
    cpu_move_reading_to(f->computer_script_resumed);
    const uint8_t next = uint8_t(cpu_read_word(fighter) >> 8);
    cpu_move_reading_to(f->computer_script_resumed);
    // Cuts the attack short when the next word can follow it: a ground attack, a special while
    // none of the fighter's projectiles is out, or a super that the gauge allows. Other words wait
    // for the attack to end by itself.
    if (next == 3 || (next == 4 && f->projectiles == 0 && !f->projectile) ||
        (next == 5 && fighter_meter_allows_super(fighter)))
        cpu_end_action(fighter);
}
void cpu_step_s27(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->state[2] != 0 && f->computer_timer > 0) {
        // The two charge bits are added to the present buttons on each step, so the other buttons
        // survive.
        uint16_t held = fighter_button_word(f->buttons, 0);
        held = uint16_t(held | CHARGE_BUTTONS);
        memcpy(f->buttons, &held, 2);
        --f->computer_timer;
        return;
    }
    f->computer_timer = 0;
    cpu_end_action(fighter);
    gsnd_fighter_sound(fighter, CHARGE_OWN_SOUND);
    gsnd_fighter_common_sound(fighter, CHARGE_COMMON_SOUND);
    anim_set_fighter(fighter, 0, 40);
}

// ---- The air attack.

int cpu_air_attack_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // While a high-only attack is still too low, the step leaves before the switch, so a timed
    // plan does not count down either.
    if (f->computer_air_high_only && int(f->y) + int(f->floor_y) < 32) return 0;
    const uint16_t attack = f->computer_script_value;
    const int special = (attack & 0x1800) != 0;
    int moment = 0;
    switch (f->computer_air_plan & 3) {
    case 0:
    case 1:
        moment = f->distance <= f->computer_air_distance;
        break;
    case 2:
        // A special lowers the timer before testing it and a normal attack tests first. From 3,
        // the special is due on the third step and the normal attack on the fourth.
        if (special) {
            --f->computer_timer;
            if (f->computer_timer <= 0) {
                f->computer_timer = 0;
                moment = 1;
            }
        } else if (f->computer_timer <= 0) {
            moment = 1;
        } else {
            --f->computer_timer;
        }
        break;
    default:
        moment = cpu_air_window(fighter);
        break;
    }
    if (!moment) return 0;
    if (!special) {
        fighter_start_jump_attack(fighter);
        return 1;
    }
    if (attack & 0x1000) {
        // A refusal returns 0 and keeps the plan, so the attack is tried again on later frames
        // while its moment still holds; an expired timer goes on counting as due.
        if (!fighter_meter_allows_super(fighter) || !fighter_call_cpu_move_ready(fighter)) return 0;
        cpu_start_action(fighter, 5, 0);
        fighter_set_levels(fighter, 1, 0, 8, 0);
    } else {
        if (!fighter_call_cpu_move_ready(fighter)) return 0;
        cpu_start_action(fighter, 4, 0);
        fighter_set_levels(fighter, 1, 0, 7, 0);
    }
    f->attacking = 1;
    // A fighter already in the air keeps its facing; turning is for a move that starts from the
    // ground.
    if (!f->airborne) cpu_face_opponent(fighter);
    f->connected = 0;
    f->crouching = 0;
    return 1;
}
