// The computer player's basic actions (group 0): waits, crouching and standing, the copied
// attack and the attack chosen by place; the steps S0 to S13 of their actions, and the step
// table with the rules every step shares (the answer test, the ends).
#include "game/fighters/cpu.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include <string.h>

namespace {

enum : uint32_t {
    FRAME_BYTES = 20,
    FRAME_SCAN_LIMIT = 256, // frames a copied attack looks ahead at most
    SHOT_BYTES = 496,       // the Fighter layout a shot record carries
};

// The attack grid by place, and its rows (attack_posture, attack_is_kick, attack_strength,
// held_for_moves high byte).
const int8_t ATTACK_GRID[40] = {21, 22, 23, 11, 8,  1,  2,  3,  12, 12, 19, 0,  7,  7,
                                8,  5,  12, 13, 13, 20, 7,  8,  -1, -1, 13, 13, 20, -1,
                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Rows 12 to 23 repeat rows 0 to 11, so a grid value of 1 or 13 gives the same posture, kick flag
// and strength. The grid's values end at 23, the last row here; a larger value would read past the
// table.
const uint8_t ATTACK_ROWS[24][4] = {
    {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 2, 0},
    {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 1, 2, 0}, {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0},
    {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 2, 0},
    {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 1, 2, 0}, {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0},
};

// The ground attack the copied and the placed attacks start (step S25).
void start_attack_here(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The attack fields (posture, kick flag, strength, held_for_moves) must be in place before
    // this routine is called, since nothing here sets them. The action is recorded as group 3,
    // kind 0, though a group 0 word led here.
    cpu_start_action(fighter, 3, 0);
    fighter_set_levels(fighter, 1, 0, 5, 0);
    fighter_open_roll_cancel(fighter);
    cpu_face_opponent(fighter);
    f->attacking = 1;
    f->computer_attack_follow_up = 0;
}

// The attack grid's row for the fighter's place, or -1.
int grid_row(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const FighterView* o = fv(fighter_other(fighter));
    const uint16_t d = uint16_t(f->distance + 16);
    const int16_t dy_signed = int16_t(f->y - o->y);
    const uint16_t dy = uint16_t(dy_signed < 0 ? -dy_signed : dy_signed);
    // These limits keep the index inside the grid: d / 32 is at most 8 and dy / 16 at most 7, so
    // the largest index is 8 + 4 x 7 = 36 of 40.
    if (d > 256 || dy >= 128) return -1;
    // Example: distance 40 gives d = 56 and column 1; a height difference of 20 gives band 1. The
    // index is 1 + 4 = 5, which holds row 1: posture 0, no kick, strength 1.
    return ATTACK_GRID[d / 32 + 4 * (dy / 16)];
}

uint8_t level2(Fighter* fighter) {
    return fv(fighter)->state[2];
}

Fighter* opponent(Fighter* fighter) {
    return fighter_other(fighter);
}

// The steps of the basic actions.
void s0(Fighter* fighter) {
    cpu_count_down(fighter);
}
void s1(Fighter* fighter) {
    // A third level of 0 also ends the action, so a fighter that has gone back to standing does
    // not wait for a crouch that is no longer coming.
    cpu_end_if(fighter, level2(fighter) == 0 || fv(fighter)->crouching);
}
void s2(Fighter* fighter) {
    cpu_end_if(fighter, level2(fighter) == 0 || !fv(fighter)->crouching);
}
void s3(Fighter* fighter) {
    cpu_end_if(fighter, fv(opponent(fighter))->airborne != 1);
}
void s4(Fighter* fighter) {
    const FighterView* o = fv(opponent(fighter));
    const int32_t top = int32_t(o->floor_y) + fv(fighter)->computer_script_value;
    // This is the exact opposite of the start test in basic action 4: the wait goes on while the
    // opponent is rising, or is still above the height. With floor_y 0 and a height of 40, an
    // opponent falling at y 60 is waited for, one falling at y 40 ends the wait, and one rising at
    // y 20 does not.
    cpu_end_if(fighter, o->airborne != 1 || (int32_t(o->y) <= top && o->speed_y < 0));
}
void s5(Fighter* fighter) {
    cpu_end_action(fighter);
}
void s6(Fighter* fighter) {
    // When the count runs out the action has already been ended, so the step must stop here; going
    // on could start an attack in a frame whose action is over.
    if (cpu_count_down(fighter)) return;
    if (cpu_copy_opponent_attack(fighter)) cpu_start_copied_attack(fighter);
}
void s7(Fighter* fighter) {
    // Any shot with a level 0 other than 0 counts here, while basic action 7 starts only on a live
    // one. A shot that leaves the live state therefore keeps the wait going until it is gone or
    // within the distance.
    Fighter* shot = cpu_opponent_projectile(fighter, 0);
    cpu_end_if(fighter,
               !shot || cpu_projectile_distance(fighter, shot) <= fv(fighter)->computer_script_value);
}
void s8(Fighter* fighter) {
    // The same count as S0; the difference lies in the step table, where this row lets no answer
    // interrupt it.
    cpu_count_down(fighter);
}
void s9(Fighter* fighter) {
    cpu_end_if(fighter, !cpu_own_projectile(fighter));
}
void s10(Fighter* fighter) {
    cpu_end_if(fighter, cpu_opponent_open(fighter));
}
void s11(Fighter* fighter) {
    // Two ends are possible, the time limit and the distance. The limit comes first, and its
    // return keeps the action from being ended twice in one frame.
    if (cpu_count_down(fighter)) return;
    cpu_end_if(fighter, fv(fighter)->distance <= fv(fighter)->computer_script_value);
}
void s12(Fighter* fighter) {
    if (cpu_count_down(fighter)) return;
    cpu_end_if(fighter, fv(fighter)->distance > fv(fighter)->computer_script_value);
}
void s13(Fighter* fighter) {
    // Basic action 16 passes its word over on this same condition, so the action starts only when
    // there is something to wait for.
    cpu_end_if(fighter, fv(opponent(fighter))->throw_invulnerable_time == 0 && cpu_opponent_open(fighter));
}

} // namespace

// The steps S14 to S28 (movement and attacks).
void cpu_step_s14(Fighter* fighter);
void cpu_step_s15(Fighter* fighter);
void cpu_step_s16(Fighter* fighter);
void cpu_step_s17(Fighter* fighter);
void cpu_step_s19(Fighter* fighter);
void cpu_step_s20(Fighter* fighter);
void cpu_step_s21(Fighter* fighter);
void cpu_step_s22(Fighter* fighter);
void cpu_step_s23(Fighter* fighter);
void cpu_step_s24(Fighter* fighter);
void cpu_step_s25(Fighter* fighter);
void cpu_step_s26(Fighter* fighter);
void cpu_step_s27(Fighter* fighter);

namespace {

// One step's routine and whether an answer may interrupt it. The position in STEPS is the step
// number, so rows must not be reordered.
struct CpuStepRow {
    void (*rule)(Fighter* fighter);
    int answers; // 1: an answer due takes over first
};
// S18 shares the routine of S17, and S28 that of S25. Steps 5, 8, 22 and 25 to 28 run to their own
// end without the answer test.
const CpuStepRow STEPS[CPU_STEPS] = {
    {s0, 1},           {s1, 1},           {s2, 1},           {s3, 1},           {s4, 1},
    {s5, 0},           {s6, 1},           {s7, 1},           {s8, 0},           {s9, 1},
    {s10, 1},          {s11, 1},          {s12, 1},          {s13, 1},          {cpu_step_s14, 1},
    {cpu_step_s15, 1}, {cpu_step_s16, 1}, {cpu_step_s17, 1}, {cpu_step_s17, 1}, {cpu_step_s19, 1},
    {cpu_step_s20, 1}, {cpu_step_s21, 1}, {cpu_step_s22, 0}, {cpu_step_s23, 1}, {cpu_step_s24, 1},
    {cpu_step_s25, 0}, {cpu_step_s26, 0}, {cpu_step_s27, 0}, {cpu_step_s25, 0},
};

} // namespace

// Runs one frame of a step. An answer that is due replaces the step's rule for this frame instead
// of running beside it; a number outside 0 to 28 does nothing.
void cpu_run_step(Fighter* fighter, int n) {
    if (n < 0 || n >= int(CPU_STEPS)) return;
    const CpuStepRow& row = STEPS[n];
    if (row.answers && cpu_answer_due(fighter)) {
        cpu_take_answer(fighter);
        // The runs hand over with their held buttons let go once the answer's step has run.
        if (n == 23 || n == 24) fv(fighter)->held_for_moves = 0;
        return;
    }
    row.rule(fighter);
}

// ---- Helpers.

void cpu_stand(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    // The fourth level is not compared: a fighter already standing keeps whatever value it has,
    // where setting the levels again would put it back to 0.
    if (f->state[0] == 1 && f->state[1] == 0 && f->state[2] == 0) return;
    fighter_set_levels(fighter, 1, 0, 0, 0);
}

void cpu_face_opponent(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->faces_right = f->opponent_on_right;
}

Fighter* cpu_opponent_projectile(Fighter* fighter, int live) {
    const FighterView* o = fv(opponent(fighter));
    Fighter* shot = static_cast<Fighter*>(o->projectile);
    // The count, the pointer and the whole record's place in game memory are all checked before
    // its state is read.
    if (!o->projectiles || !shot || !gmem_holds(shot, SHOT_BYTES)) return nullptr;
    const uint8_t r0 = fv(shot)->state[0];
    return (live ? r0 == 1 : r0 != 0) ? shot : nullptr;
}

Fighter* cpu_own_projectile(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    Fighter* shot = static_cast<Fighter*>(f->projectile);
    return f->projectiles && shot ? shot : nullptr;
}

int cpu_opponent_open(Fighter* fighter) {
    Fighter* other = opponent(fighter);
    const FighterView* o = fv(other);
    if (o->state[0] != 1) return 0;
    // With the second level at 1 the reaction type alone decides; the invulnerability, airborne
    // and frame tests below are not reached.
    if (o->state[1] == 1) return o->reaction_type == 6;
    if (o->state[1] != 0 || o->invulnerable_time || o->airborne) return 0;
    const uint8_t* frame = static_cast<const uint8_t*>(o->frame);
    // The frame must lie wholly inside known data before its hurt set is read; a missing frame, or
    // a hurt set of 0, counts as not open.
    return frame && gmem_holds_data(frame, FRAME_BYTES) && frame[HIT_FRAME_HURT_SET] != 0;
}

int cpu_projectile_distance(Fighter* fighter, Fighter* projectile) {
    const FighterView* f = fv(fighter);
    const FighterView* p = fv(projectile);
    // Both stay 0 when the shot has no current hit row, and the result is then the plain distance
    // between the two x positions.
    int16_t dx = 0, half_width = 0;
    if (const uint8_t* row = hit_current_row(projectile)) {
        memcpy(&dx, row, 2);
        memcpy(&half_width, row + 4, 2);
    }
    // The offset is mirrored by the shot's facing. With dx -20 and half_width 40, a shot at x 100
    // facing right gets e = 60, so a fighter at x 200 is 40 away; facing left, e = -60 and a
    // fighter at x 0 is also 40 away.
    const int16_t e = int16_t(p->faces_right ? half_width - dx : dx - half_width);
    const int16_t d = int16_t(f->x - p->x - e);
    return d < 0 ? uint16_t(-d) : d;
}

int cpu_copy_opponent_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->state[0] != 1 || f->state[1] != 0 || f->state[2] != 5) return 0;
    FighterView* o = fv(opponent(fighter));
    const uint8_t* frame = static_cast<const uint8_t*>(o->frame);
    for (uint32_t n = 0; n < FRAME_SCAN_LIMIT && frame && gmem_holds_data(frame, FRAME_BYTES); ++n) {
        // The attack test comes before the end test, so a frame that carries the end bits can
        // still supply the attack. The four fields are written only on success; a failed scan
        // leaves them as they were.
        if (frame[HIT_FRAME_ATTACK]) {
            f->attack_posture = o->attack_posture;
            f->attack_is_kick = o->attack_is_kick;
            f->attack_strength = o->attack_strength;
            f->held_for_moves = o->held_for_moves;
            return 1;
        }
        // Either of the top two bits of byte 1 stops the scan, so it does not run on into the
        // frames stored after this one.
        if (frame[1] & 0xC0) return 0;
        frame += FRAME_BYTES;
    }
    return 0;
}

// To be called only after cpu_copy_opponent_attack has answered 1, as that call fills in the
// attack this one starts.
void cpu_start_copied_attack(Fighter* fighter) {
    start_attack_here(fighter);
}

// ---- The basic actions.

int cpu_basic_action(Fighter* fighter, int action) {
    FighterView* f = fv(fighter);
    const FighterView* o = fv(opponent(fighter));
    // Operands are read before any test that may pass the word over; otherwise the reader would
    // take an unread operand for the next word. The kind given to cpu_start_action is often not
    // the action's own number: 14 starts kind 11, 16 starts kind 13.
    switch (action) {
    case 0:
        f->computer_timer = int16_t(cpu_read_word(fighter));
        cpu_start_action(fighter, 0, 0);
        cpu_stand(fighter);
        return 0;
    case 1:
        if (f->crouching) return 1;
        cpu_start_action(fighter, 0, 1);
        fighter_set_levels(fighter, 1, 0, 1, 0);
        return 0;
    case 2:
        if (!f->crouching) return 1;
        cpu_start_action(fighter, 0, 2);
        fighter_set_levels(fighter, 1, 0, 1, 2);
        return 0;
    case 3:
        if (o->airborne != 1) return 1;
        cpu_start_action(fighter, 0, 3);
        cpu_stand(fighter);
        return 0;
    case 4: {
        const uint16_t height = cpu_read_word(fighter);
        const float top = float(o->floor_y) + float(height);
        // A falling opponent already at or below the height passes the word over, as the wait
        // would end on its first step.
        if (!(o->airborne == 1 && (float(o->y) > top || o->speed_y >= 0))) return 1;
        f->computer_script_value = height;
        cpu_start_action(fighter, 0, 4);
        cpu_stand(fighter);
        return 0;
    }
    case 5:
        if (!cpu_copy_opponent_attack(fighter)) return 1;
        start_attack_here(fighter);
        return 0;
    case 6:
        f->computer_timer = int16_t(cpu_read_word(fighter));
        cpu_start_action(fighter, 0, 6);
        cpu_stand(fighter);
        return 0;
    case 7: {
        const uint16_t distance = cpu_read_word(fighter);
        Fighter* shot = cpu_opponent_projectile(fighter, 1);
        if (!shot || cpu_projectile_distance(fighter, shot) <= distance) return 1;
        f->computer_script_value = distance;
        cpu_start_action(fighter, 0, 7);
        cpu_stand(fighter);
        return 0;
    }
    case 8:
        cpu_set_level_wait(fighter);
        // A wait of 0 or less passes the word over, so no frame is spent on it.
        if (f->computer_timer <= 0) return 1;
        // Kind 0 can be interrupted by an answer and kind 8 cannot, so the wait gives way to
        // answers only in mode 0. Basic action 11 takes the same wait but uses kind 0 in every
        // mode.
        cpu_start_action(fighter, 0, f->computer_mode == 0 ? 0 : 8);
        cpu_stand(fighter);
        return 0;
    case 9:
        if (!cpu_own_projectile(fighter)) return 1;
        cpu_start_action(fighter, 0, 9);
        cpu_stand(fighter);
        return 0;
    case 10:
        if (cpu_opponent_open(fighter)) return 1;
        cpu_start_action(fighter, 0, 10);
        cpu_stand(fighter);
        return 0;
    case 11:
        cpu_set_level_wait(fighter);
        if (f->computer_timer <= 0) return 1;
        cpu_start_action(fighter, 0, 0);
        cpu_stand(fighter);
        return 0;
    case 12:
        cpu_start_action(fighter, 0, 8);
        // A count of 1 reaches 0 on the first step, which makes this the shortest wait, and one
        // that no answer interrupts.
        f->computer_timer = 1;
        cpu_stand(fighter);
        return 0;
    case 13:
        f->computer_timer = int16_t(cpu_read_word(fighter));
        cpu_start_action(fighter, 0, 8);
        cpu_stand(fighter);
        return 0;
    case 14:
    case 15: {
        const uint16_t distance = cpu_read_word(fighter);
        f->computer_timer = int16_t(cpu_read_word(fighter));
        // Action 14 waits for the opponent to come near, 15 for the gap to open. With an operand
        // of 80, action 14 starts at distance 100 and ends at 80 or less; action 15 starts at 60
        // and ends at 81 or more.
        const int starts = action == 14 ? distance < f->distance : distance >= f->distance;
        if (!starts) return 1;
        f->computer_script_value = distance;
        cpu_start_action(fighter, 0, action == 14 ? 11 : 12);
        cpu_stand(fighter);
        return 0;
    }
    case 16:
        if (cpu_opponent_open(fighter) && o->throw_invulnerable_time == 0) return 1;
        cpu_start_action(fighter, 0, 13);
        cpu_stand(fighter);
        return 0;
    case 17: {
        const int row = grid_row(fighter);
        if (row < 0) return 1;
        f->attack_posture = ATTACK_ROWS[row][0];
        f->attack_is_kick = ATTACK_ROWS[row][1];
        f->attack_strength = ATTACK_ROWS[row][2];
        // Only the high byte is replaced and the low byte is kept: with the table's 0, 0x1234
        // becomes 0x0034.
        f->held_for_moves = uint16_t(ATTACK_ROWS[row][3] << 8 | (f->held_for_moves & 0xFF));
        start_attack_here(fighter);
        return 0;
    }
    case 18:
        cpu_start_action(fighter, 0, 5);
        // The action exists for this clearing; its step S5 does nothing but end it.
        f->connected = 0;
        cpu_stand(fighter);
        return 0;
    default:
        return 1;
    }
}
