// The states of a fighter that is not attacking or hit: idle, crouching down and standing up,
// walking, turning, the jump (take-off, air steps, air fall, landing, wall jump) and guarding,
// and the action-pair lists by which a human fighter picks its next action in them.
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/fighters/cpu.h"
#include "game/fighters/action_pairs.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "base/log.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// Masks for the button words: the low four bits are directions, HORIZONTAL is 4 | 8 and VERTICAL
// is 1 | 2. ATTACK_BUTTONS covers two groups of three bits, 0x700 and 0x070, and HEAVY_BUTTONS
// takes the highest bit of each group.
enum : uint16_t {
    UP = 1,
    DOWN = 2,
    FORWARD = 4,
    BACK = 8,
    HORIZONTAL = 12,
    VERTICAL = 3,
    ATTACK_BUTTONS = 0x770,
    HEAVY_BUTTONS = 0x440,
};

// Animation numbers for anim_set_fighter. STAND_UP, CROUCH_DOWN, TURN and CROUCH_TURN stand three
// apart because frame_cue is added to them when one motion is swapped for its counterpart halfway,
// so these numbers must not be closed up.
enum : uint8_t {
    ANIM_STAND = 0,
    ANIM_CROUCH = 1,
    ANIM_WALK_FORWARD = 2,
    ANIM_WALK_BACK = 3,
    ANIM_STAND_UP = 4,
    ANIM_CROUCH_DOWN = 7,
    ANIM_TURN = 10,
    ANIM_CROUCH_TURN = 13,
    ANIM_PRE_JUMP = 16,
    ANIM_LANDING = 17,
    ANIM_JUMP_UP = 18,
    ANIM_JUMP_FORWARD = 19,
    ANIM_JUMP_BACK = 20,
    ANIM_GUARD_START = 21,
    ANIM_GUARD = 22,
    ANIM_GUARD_END = 23,
    ANIM_CROUCH_GUARD_START = 24,
    ANIM_CROUCH_GUARD = 25,
    ANIM_CROUCH_GUARD_END = 26,
    ANIM_AIR_GUARD = 27,
    ANIM_PAUSE = 42,
    ANIM_AIR_THROW_PUNCH = 58,
    ANIM_AIR_THROW_KICK = 59,
    ANIM_WALL_JUMP = 60,
    // From here on these are not animations: a value of jump_kind, the ceiling of the back-held
    // counter, and the guard_mode value that forbids guarding.
    SMALL_JUMP = 255,
    BACK_HELD_MOST = 40,
    GUARD_MODE_NONE = 13,
};

FighterView* other_of(Fighter* fighter) {
    return fv(fighter_other(fighter));
}
int human(Fighter* fighter) {
    return !fv(fighter)->computer;
}
// Word 0 of the button record holds the buttons that are down and word 2 those newly pressed.
// Throws, jumps and crouching read this record, while walking, guarding and the jump's direction
// read buttons_by_position.
uint16_t held(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons, 0);
}
uint16_t pressed(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons, 2);
}
uint16_t held_by_position(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons_by_position, 0);
}
uint16_t raw_held(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->pad_buttons, 0);
}
int ended(Fighter* fighter) {
    return (fv(fighter)->animation_flags & 0x80) != 0;
}
void step_animation(Fighter* fighter) {
    anim_step_fighter(fighter);
}
int all_paused(void) {
    const GameStateView* g = game_state_view();
    return g->not_fighting && g->controls_frozen && g->logic_paused;
}
// The field is one 16-bit value used as two bytes, one for each side: side 0 has the first byte in
// memory and side 1 the second. Writing it as a whole word would overwrite the other side's byte.
uint8_t* battle_byte(uint16_t* field, int side) {
    return reinterpret_cast<uint8_t*>(field) + side;
}
// A Fixed16 of a speed table (a pointer into the game's data), or 0.
int32_t speed_at(const void* table, uint32_t index) {
    // The index counts four-byte entries, not rows. Copying with memcpy avoids depending on the
    // alignment of the game's data, and a table that is absent or out of range gives speed 0
    // instead of a bad read.
    const uint8_t* at = static_cast<const uint8_t*>(table) + 4 * index;
    if (!table || !gmem_holds_data(at, 4)) return 0;
    int32_t v;
    memcpy(&v, at, 4);
    return v;
}
int32_t negate(int32_t v) {
    // The subtraction is done unsigned because negating the lowest int32_t directly would be
    // undefined.
    return int32_t(0u - uint32_t(v));
}
int above_floor(const FighterView* f, int32_t by) {
    // The floor is read as a signed 16-bit value, and the comparison is strict: with the floor at
    // 0 and by at 32, a height of 32 fails and 33 passes.
    return int32_t(f->y) - int32_t(int16_t(f->floor_y)) > by;
}
int landed_below_floor(const FighterView* f) {
    // Strictly below: a fighter exactly at floor height still counts as in the air, so the landing
    // comes on a later step.
    return int32_t(f->y) < int32_t(int16_t(f->floor_y));
}
void clear_super_jump(Fighter* fighter) {
    cmd_clear_input(reinterpret_cast<CommandInput*>(fv(fighter)->super_jump_input));
}
// The current move record's fourth byte is negative for moves that are no threat.
int move_threatens(const FighterView* f) {
    const uint8_t* move = static_cast<const uint8_t*>(f->move);
    // Four bytes are checked because the byte that is read is the fourth. An absent move counts as
    // no threat.
    return move && gmem_holds_data(move, 4) && int8_t(move[3]) >= 0;
}
int frame_attacks(const void* frame) {
    const uint8_t* at = static_cast<const uint8_t*>(frame);
    return at && gmem_holds_data(at, 20) && at[9] != 0;
}
// A live attack object of the other side: an active shot that collides, has not hit and whose
// frame has a hit box.
int live_attack_of_other(Fighter* fighter) {
    const int side = fighter_side_of(fighter);
    Shot* shot = obj_first_shot(SHOT_LIST_BYTE);
    // The count limits the walk as well as the null link, so a list that loops back on itself
    // cannot hang the game.
    for (int i = 0; shot && i < int(SHOT_COUNT); ++i) {
        const FighterView* s = view(reinterpret_cast<Fighter*>(shot));
        if (s->active && s->collides == 1 && !s->attack_spent && (s->owner_side & 1) != side &&
            frame_attacks(s->frame))
            return 1;
        shot = reinterpret_cast<Shot*>(s->next);
    }
    return 0;
}
void landing_effects(Fighter* fighter) {
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

// ---------------------------------------------------------------- the tests

int chain_button_ready(Fighter* fighter) {
    // A fresh press wins and replaces pressed_saved with the whole pressed word, directions
    // included. Without one, a saved press counts only while the matching chain flag is 1:
    // chain_ground when state[2] is 5, chain_air when it is 3. The saved word is not consumed
    // here.
    FighterView* f = fv(fighter);
    if (!human(fighter)) return 0;
    const uint16_t now = pressed(fighter) & ATTACK_BUTTONS;
    const int saved = (f->pressed_saved & ATTACK_BUTTONS) &&
                      ((f->state[2] == 5 && f->chain_ground == 1) || (f->state[2] == 3 && f->chain_air == 1));
    if (!now && !saved) return 0;
    if (now) f->pressed_saved = pressed(fighter);
    return 1;
}

} // namespace

int throw_try(Fighter* fighter) {
    // Relies on throw_kind, which throw_check_words sets just before calling: 0 picks the punch
    // entry, anything else the kick entry. An entry of 0 means the fighter has no such throw. In
    // the air a success also sets the animation and starts the hold here; on the ground the
    // check's result is simply passed back.
    FighterView* f = fv(fighter);
    if (f->airborne) {
        const uint8_t entry = f->throw_kind ? f->air_throw_kick : f->air_throw_punch;
        if (!entry || !throw_check_air(fighter, entry)) return 0;
        anim_set_fighter(fighter, 0, f->throw_kind ? ANIM_AIR_THROW_KICK : ANIM_AIR_THROW_PUNCH);
        throw_hold_start(fighter, fighter_other(fighter));
        return 1;
    }
    const uint8_t entry = f->throw_kind ? f->throw_kick : f->throw_punch;
    return entry ? throw_check_ground(fighter, entry) : 0;
}

namespace {

int holds_horizontal(Fighter* fighter) {
    // A diagonal does not count: forward with down is 6, which has a VERTICAL bit and fails.
    const uint16_t h = held(fighter);
    return human(fighter) && (h & HORIZONTAL) && !(h & VERTICAL);
}

int holds_down(Fighter* fighter) {
    return human(fighter) && (held(fighter) & DOWN);
}

int dash_forward_ready(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return human(fighter) && f->dash_type && f->dash_forward;
}
int dash_back_ready(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return human(fighter) && f->dash_type && f->dash_back;
}

int wall_jumper(const FighterView* f) {
    return f->character == 2 || f->character == 8 || f->character == 20 || f->character == 38;
}

// ---------------------------------------------------------------- the lists

const ActionPair ALWAYS[] = {PAIR_TURN};
// In these lists the order is the priority, since fighter_run_action_pairs stops at the first test
// that passes. Here a roll beats a throw, and a walk beats both dashes when their tests pass in
// the same step.
const ActionPair STANDING[] = {PAIR_ROLL, PAIR_CHARGE, PAIR_THROW, PAIR_CHAIN,  PAIR_CROUCH,
                               PAIR_JUMP, PAIR_GUARD,  PAIR_WALK,  PAIR_DASH_F, PAIR_DASH_B};
// Jump and guard are left out: idle_crouching deals with the release of down and with guarding
// itself, after this list.
const ActionPair CROUCHING[] = {PAIR_ROLL, PAIR_CHARGE, PAIR_THROW, PAIR_CHAIN};
const ActionPair CROUCHING_DOWN[] = {PAIR_ROLL, PAIR_CHARGE, PAIR_THROW, PAIR_CHAIN, PAIR_JUMP, PAIR_GUARD};
// Tried once down is no longer held, before the crouch is turned into standing up.
const ActionPair CROUCHING_DOWN_RELEASED[] = {PAIR_WALK, PAIR_DASH_F, PAIR_DASH_B};
const ActionPair STANDING_UP[] = {PAIR_ROLL, PAIR_CHARGE, PAIR_THROW, PAIR_CHAIN, PAIR_JUMP, PAIR_GUARD};
const ActionPair STANDING_UP_NO_DOWN[] = {PAIR_DASH_F, PAIR_DASH_B};
const ActionPair WALKING[] = {PAIR_ROLL, PAIR_CHARGE, PAIR_THROW, PAIR_CHAIN,
                              PAIR_JUMP, PAIR_GUARD,  PAIR_CROUCH};
// Tried after walking has made sure that a horizontal direction is held, so a dash or turn is
// considered only during a continued walk.
const ActionPair WALKING_ON[] = {PAIR_DASH_F, PAIR_DASH_B, PAIR_TURN};
const ActionPair CROUCH_WALKING[] = {PAIR_ROLL, PAIR_CHARGE, PAIR_THROW, PAIR_CHAIN, PAIR_JUMP, PAIR_GUARD};
// Guard is missing because fighter_state_turn tests it by hand, after checking whether down turns
// this into a crouching turn.
const ActionPair STANDING_TURN[] = {PAIR_ROLL, PAIR_CHARGE, PAIR_THROW,  PAIR_CHAIN,
                                    PAIR_JUMP, PAIR_WALK,   PAIR_DASH_F, PAIR_DASH_B};
const ActionPair CROUCHING_TURN[] = {PAIR_ROLL,  PAIR_CHARGE, PAIR_THROW,  PAIR_CHAIN, PAIR_JUMP,
                                     PAIR_GUARD, PAIR_WALK,   PAIR_DASH_F, PAIR_DASH_B};
const ActionPair GUARDING[] = {PAIR_THROW, PAIR_CHAIN, PAIR_JUMP};
const ActionPair GUARD_ENDING[] = {PAIR_THROW, PAIR_CHAIN, PAIR_JUMP, PAIR_DASH_F, PAIR_DASH_B};
const ActionPair IN_THE_AIR[] = {PAIR_THROW, PAIR_AIR_CHAIN, PAIR_GUARD, PAIR_WALL_JUMP};
const ActionPair ON_LANDING[] = {PAIR_THROW, PAIR_CHAIN, PAIR_GUARD, PAIR_TURN};
// Unlike IN_THE_AIR this has no guard entry. The air guard runs in air_step, where a guard entry
// could start the guard over again while it is already going on.
const ActionPair AIR_STEP[] = {PAIR_THROW, PAIR_AIR_CHAIN, PAIR_WALL_JUMP};

// The length is deduced from the array, so adding a pair to a list needs no count changed
// elsewhere.
template <size_t N> int run_pairs(Fighter* fighter, const ActionPair (&list)[N]) {
    return fighter_run_action_pairs(fighter, list, uint32_t(N));
}

// ---------------------------------------------------------------- the steps

void set_walk_speed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Walking uses direction 0 for forward and 1 for back, which are also the table's two entries.
    // The table is written for a fighter facing left, so facing right flips the sign: an entry of
    // -3.0 becomes +3.0.
    const int32_t speed = speed_at(f->walk_speeds, f->direction ? 1 : 0);
    f->speed_x = f->faces_right ? negate(speed) : speed;
}

void walk_restart(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Facing has to be settled before set_walk_speed, which takes the sign of the speed from it.
    f->faces_right = f->opponent_on_right;
    anim_set_fighter(fighter, 0, f->direction ? ANIM_WALK_BACK : ANIM_WALK_FORWARD);
    set_walk_speed(fighter);
}

int end_check(Fighter* fighter) {
    return fighter_time_over_or_round_end(fighter);
}

void idle_standing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->crouching = 0;
    // The end of the round and the pause come first because both replace the state; going on to
    // the lists after them could overwrite the pose just entered.
    if (end_check(fighter) || fighter_enter_pause_pose(fighter)) return;
    // Outside the fight the idle animation still runs, but no turn or action is picked.
    if (game_state_view()->not_fighting) {
        step_animation(fighter);
        return;
    }
    // The turn is offered to computer fighters too; the larger list is for human ones.
    if (run_pairs(fighter, ALWAYS)) return;
    if (human(fighter) && run_pairs(fighter, STANDING)) return;
    step_animation(fighter);
}

void idle_crouching(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->crouching = 1;
    if (end_check(fighter) || fighter_enter_pause_pose(fighter)) return;
    if (run_pairs(fighter, ALWAYS)) return;
    if (!human(fighter)) {
        step_animation(fighter);
        return;
    }
    if (run_pairs(fighter, CROUCHING)) return;
    // Releasing down is tested before guarding, so a fighter that has let go of down begins to
    // rise even when an attack is coming.
    if (!(held(fighter) & DOWN))
        fighter_start_stand_up(fighter);
    else if (fighter_wants_guard(fighter))
        fighter_enter_guard(fighter);
    else
        step_animation(fighter);
}

void crouching_down(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (end_check(fighter)) return;
    if (human(fighter)) {
        if (run_pairs(fighter, CROUCHING_DOWN)) return;
        if (!(held(fighter) & DOWN)) {
            if (run_pairs(fighter, CROUCHING_DOWN_RELEASED)) return;
            // The motion is reversed from where it is: frame_cue selects the rising animation that
            // matches the crouch so far, so a cue of 1 gives animation 5. Step 2 of
            // fighter_state_crouch_change then continues it without resetting the animation for a
            // human fighter.
            f->state[3] = 2;
            anim_set_fighter(fighter, 0, uint32_t(ANIM_STAND_UP + f->frame_cue));
            return;
        }
    }
    // Reached by computer fighters and by human ones still holding down.
    if (run_pairs(fighter, ALWAYS)) return;
    if (ended(fighter))
        fighter_return_to_crouch(fighter);
    else
        step_animation(fighter);
}

void standing_up(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (end_check(fighter)) return;
    if (human(fighter)) {
        if (run_pairs(fighter, STANDING_UP)) return;
        // The mirror of crouching_down: pressing down again returns to step 0 with the crouch
        // animation that matches frame_cue, for example 7 + 2 = 9.
        if (held(fighter) & DOWN) {
            f->state[3] = 0;
            anim_set_fighter(fighter, 0, uint32_t(ANIM_CROUCH_DOWN + f->frame_cue));
            return;
        }
        if (run_pairs(fighter, STANDING_UP_NO_DOWN)) return;
    }
    if (run_pairs(fighter, ALWAYS)) return;
    if (ended(fighter))
        fighter_return_to_stand(fighter);
    else
        step_animation(fighter);
}

// A computer's walk: it follows computer_walk_direction.
void computer_walk(Fighter* fighter, int crouched) {
    // The fighter moves only when neither its facing nor its wanted direction has changed. A step
    // that restarts the walk sets up the new speed, and the position first changes on the next
    // one.
    FighterView* f = fv(fighter);
    auto restart = [&] {
        // A crouched walk updates facing and speed but leaves its animation alone; walk_restart
        // would put the standing walk animation in its place.
        if (crouched) {
            f->faces_right = f->opponent_on_right;
            set_walk_speed(fighter);
        } else {
            walk_restart(fighter);
        }
    };
    if (fighter_facing_away(fighter)) {
        restart();
    } else if (f->computer_walk_direction == f->direction) {
        // The sum is done unsigned so that an overflow wraps instead of being undefined.
        f->x_fixed = int32_t(uint32_t(f->x_fixed) + uint32_t(f->speed_x));
    } else {
        f->direction = f->computer_walk_direction;
        restart();
    }
    step_animation(fighter);
}

void walking(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (end_check(fighter)) return;
    if (fighter_enter_pause_pose(fighter)) return;
    if (!human(fighter)) {
        computer_walk(fighter, 0);
        return;
    }
    // These actions are tried before the check for a held direction, so a jump or throw still
    // comes out on the step in which the stick returns to neutral.
    if (run_pairs(fighter, WALKING)) return;
    const uint16_t h = held_by_position(fighter);
    if (!(h & HORIZONTAL)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (run_pairs(fighter, WALKING_ON)) return;
    // Reversing the stick re-enters the walk, which sets the new direction and speed, and then
    // falls through: the line below already moves the fighter with the new speed in this same
    // step.
    if ((f->direction == 0 && (h & BACK)) || (f->direction != 0 && (h & FORWARD)))
        fighter_enter_walk(fighter);
    f->x_fixed = int32_t(uint32_t(f->x_fixed) + uint32_t(f->speed_x));
    step_animation(fighter);
}

void crouch_walking(Fighter* fighter) {
    if (end_check(fighter)) return;
    if (fighter_enter_pause_pose(fighter)) return;
    if (human(fighter)) {
        // A human fighter does not stay in the crouched walk: either an action starts or it goes
        // back to crouching at once. The movement below is for computer fighters.
        if (!run_pairs(fighter, CROUCH_WALKING)) fighter_return_to_crouch(fighter);
        return;
    }
    computer_walk(fighter, 1);
}

void set_jump_wait(FighterView* f) {
    // The wait is counted down before it is tested, so 2 means take-off on the second run of the
    // pre-jump step and 6 on the sixth. Fighters with a small jump get the longest wait, which
    // gives the player time to release up.
    f->wait_timer = int16_t(f->can_small_jump                                                ? 6
                            : (f->character == 4 || f->character == 6 || f->character == 24) ? 5
                                                                                             : 2);
}

uint8_t jump_animation(const FighterView* f) {
    // Jumps code direction differently from walks: 1 is forward, 255 back and other values
    // straight up, whereas a walk uses 0 for forward and 1 for back. The same field holds both, so
    // it must be set again when going from one to the other.
    return f->direction == 1 ? ANIM_JUMP_FORWARD : f->direction == 255 ? ANIM_JUMP_BACK : ANIM_JUMP_UP;
}

void take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Step 1 of the jump is in_the_air, which takes over from the next step on.
    f->state[3] = 1;
    f->crouching = 0;
    f->airborne = 1;
    f->throw_invulnerable_time = 0;
    f->jump_turn_time = 0;
}

void pre_jump(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->wait_timer <= 0) {
        take_off(fighter);
        // Releasing up before take-off turns the jump into a small one. The rise is cut to three
        // quarters, so 8.0 becomes 6.0, while the horizontal speed is kept. The 64-bit product
        // keeps the multiplication from overflowing.
        if (f->can_small_jump == 1 && human(fighter) && !(held(fighter) & UP)) {
            f->jump_kind = SMALL_JUMP;
            f->speed_y = int32_t(int64_t(f->speed_y) * 75 / 100);
            f->wait_timer = 0;
        }
        anim_set_fighter(fighter, 0, jump_animation(f));
        gsnd_common58_61(fighter);
        effect_jump_dust(fighter);
    }
    step_animation(fighter);
}

void in_the_air(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Movement comes first, so the floor test and the actions below see this step's new position.
    fighter_move_and_land_test(fighter);
    // Height alone decides here; jump_attack_fall and fighter_landing_check also require a falling
    // speed.
    if (!landed_below_floor(f)) {
        if (!human(fighter)) {
            if (cpu_air_attack_step(fighter)) return;
            if (fighter_wall_jump_ready(fighter)) {
                fighter_enter_wall_jump(fighter);
                return;
            }
        } else if (run_pairs(fighter, IN_THE_AIR)) {
            return;
        }
        step_animation(fighter);
        return;
    }
    // The jump's kind is read before the reset, which clears it: a small jump lands with its
    // own wait.
    const uint8_t kind = f->jump_kind;
    // The air flags and the saved press are cleared before ON_LANDING is tried, so that its tests
    // see a grounded fighter and a press stored in the air does not set off a move on the ground.
    fighter_snap_to_floor(fighter);
    f->airborne = 0;
    f->pressed_saved = 0;
    f->in_chain = 0;
    f->attacking = 0;
    clear_super_jump(fighter);
    fighter_reset_action_state(fighter);
    f->jump_kind = 0;
    const int small = kind == SMALL_JUMP;
    // A human fighter may act straight out of a normal jump and skip the landing animation. A
    // small jump is kept out of this and has to serve its landing wait. The landing sound and
    // effect follow in both cases.
    if (!(human(fighter) && !small && run_pairs(fighter, ON_LANDING))) {
        f->state[3] = 2;
        f->wait_timer = int16_t(small ? 5 : 0);
        anim_set_fighter(fighter, 0, ANIM_LANDING);
    }
    landing_effects(fighter);
}

void landing_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The test is for below zero, so a wait of 0 opens on the first step and 5 on the sixth. The
    // timer then goes on falling until an action starts or the animation ends.
    if (--f->wait_timer < 0) {
        if (human(fighter)) {
            if (fighter_time_over_or_round_end(fighter)) return;
            if (run_pairs(fighter, ON_LANDING)) return;
            if (ended(fighter)) {
                if (held(fighter) & DOWN)
                    fighter_return_to_crouch(fighter);
                else
                    fighter_return_to_stand(fighter);
                return;
            }
        } else if (ended(fighter)) {
            // A computer fighter closes its current action before it returns to standing; it
            // cannot cut the landing short as a human one can.
            cpu_action_end(fighter);
            fighter_return_to_stand(fighter);
            return;
        }
    }
    step_animation(fighter);
}

void jump_attack_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Both windows stop at 0, so they cannot wrap round below it.
    if (f->attack_window_a) --f->attack_window_a;
    if (f->attack_window_b) --f->attack_window_b;
    fighter_move_and_land_test(fighter);
    // The downward speed is required as well, so an attack begun while rising is not ended by a
    // low position.
    if (landed_below_floor(f) && f->speed_y < 0) {
        f->attacking = 0;
        fighter_snap_to_floor(fighter);
        f->airborne = 0;
        f->pressed_saved = 0;
        f->in_chain = 0;
        f->state[3] = 2;
        // A jump attack recovers more slowly than an empty jump: landing_wait opens on the second
        // step after a wait of 1, and on the eighth after the small jump's 7. jump_kind has to be
        // read here, before it is cleared below.
        f->wait_timer = int16_t(f->jump_kind == SMALL_JUMP ? 7 : 1);
        anim_set_fighter(fighter, 0, ANIM_LANDING);
        f->jump_kind = 0;
        landing_effects(fighter);
        return;
    }
    // The chain is tested only while the fighter is still airborne, since a landing has returned
    // already.
    if (fighter_chain_allowed(fighter)) {
        f->chained = 1;
        f->in_chain = 1;
        fighter_start_jump_attack(fighter);
        matchobj_rank_touch();
        return;
    }
    step_animation(fighter);
    fighter_custom_combo_chain(fighter, 1);
}

void air_step(Fighter* fighter) {
    fighter_move_and_land_test(fighter);
    if (fighter_landing_check(fighter)) return;
    if (human(fighter) && run_pairs(fighter, AIR_STEP)) return;
    step_animation(fighter);
}

void wall_jump(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Until the animation has ended the fighter hangs where it is: no movement or landing test
    // runs in this step.
    if (!ended(fighter)) {
        step_animation(fighter);
        return;
    }
    f->state[3] = 1;
    f->jump_kind = 0;
    const uint8_t direction = f->direction;
    // The direction is set to 1 for the call because fighter_set_jump_speeds chooses its row from
    // it, and 1 is the forward row. The old value is put back afterwards.
    f->direction = 1;
    fighter_set_jump_speeds(fighter);
    f->direction = direction;
    f->faces_right = uint8_t(!f->faces_right);
    if (!f->faces_right) {
        f->speed_x = negate(f->speed_x);
        f->accel_x = negate(f->accel_x);
    }
    anim_set_fighter(fighter, 0, ANIM_JUMP_FORWARD);
    gsnd_common49(fighter);
}

void timed_air_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    // The landing test has priority over the timer: once the fighter has landed, setting step 1
    // would send it back into the air step.
    if (fighter_landing_check(fighter)) return;
    // When the timer runs out the fighter goes back to in_the_air and is no longer attacking,
    // which makes the rest of the fall an ordinary one.
    if (--f->action_timer <= 0) {
        f->state[3] = 1;
        f->attacking = 0;
    }
    step_animation(fighter);
}

void computer_jump_start(Fighter* fighter, uint8_t next, uint8_t kind) {
    // Starts a computer's jump at step next: 0 for pre_jump, 9 for super_take_off. Facing and
    // direction are set first because fighter_set_jump_speeds reads both. A kind of 0 leaves
    // jump_kind as it was.
    FighterView* f = fv(fighter);
    f->faces_right = f->opponent_on_right;
    f->direction = f->computer_walk_direction;
    f->state[3] = next;
    f->computer_jump_mark = 0;
    f->throw_invulnerable_time = 8;
    f->crouching = 0;
    if (kind) f->jump_kind = kind;
    set_jump_wait(f);
    anim_set_fighter(fighter, 0, ANIM_PRE_JUMP);
    fighter_set_jump_speeds(fighter);
}

void super_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->wait_timer > 0) {
        step_animation(fighter);
        return;
    }
    take_off(fighter);
    // The super jump scales horizontal speed and acceleration by one and a half, so 2.0 becomes
    // 3.0. Only a straight jump gains height as well, by 15 percent: 10.0 becomes 11.5.
    f->speed_x = int32_t(int64_t(f->speed_x) * 15 / 10);
    f->accel_x = int32_t(int64_t(f->accel_x) * 15 / 10);
    if (f->direction == 0) {
        f->speed_y = int32_t(int64_t(f->speed_y) * 115 / 100);
        anim_set_fighter(fighter, 0, ANIM_JUMP_UP);
    } else {
        anim_set_fighter(fighter, 0, jump_animation(f));
    }
    effect_after_images(fighter, 1);
    gsnd_common58_61(fighter);
    effect_jump_dust(fighter);
}

// Guard steps.
void face(Fighter* fighter) {
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
}

void to_crouching_guard(Fighter* fighter, uint8_t animation) {
    FighterView* f = fv(fighter);
    // Step 2 is crouching_guard and step 0, set by to_standing_guard, is standing_guard. Step and
    // crouching flag are changed together, because other fighters' guard choices read the flag
    // through fighter_opponent_crouches.
    f->state[3] = 2;
    f->crouching = 1;
    anim_set_fighter(fighter, 0, animation);
}
void to_standing_guard(Fighter* fighter, uint8_t animation) {
    FighterView* f = fv(fighter);
    f->state[3] = 0;
    f->crouching = 0;
    anim_set_fighter(fighter, 0, animation);
}

void standing_guard(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (end_check(fighter)) return;
    if (!human(fighter)) {
        // A computer fighter holds no buttons, so it guards for as long as a threat lasts and
        // copies the opponent's posture, changing between high and low as the opponent does.
        if (!fighter_threat_active(fighter)) {
            fighter_return_to_stand(fighter);
            return;
        }
        face(fighter);
        if (fighter_opponent_crouches(fighter)) {
            to_crouching_guard(fighter, ANIM_CROUCH_GUARD);
            return;
        }
        step_animation(fighter);
        return;
    }
    if (run_pairs(fighter, GUARDING)) return;
    if (!fighter_wants_guard(fighter)) {
        // Step 1 is guard_end for a standing fighter. The guard is not dropped at once; its
        // closing animation plays first and can be interrupted there.
        f->state[3] = 1;
        face(fighter);
        anim_set_fighter(fighter, 0, ANIM_GUARD_END);
        return;
    }
    face(fighter);
    // Changing height in the middle of a guard goes straight to the holding animation, not to the
    // one that starts a guard.
    if (held(fighter) & DOWN) {
        to_crouching_guard(fighter, ANIM_CROUCH_GUARD);
        return;
    }
    step_animation(fighter);
}

void guard_end(Fighter* fighter, int crouched) {
    if (human(fighter)) {
        if (run_pairs(fighter, GUARD_ENDING)) return;
        // A new threat during the closing animation takes the fighter back into the guard at the
        // same height it was leaving, whatever the stick says about down; the next step corrects
        // the height.
        if (fighter_wants_guard(fighter)) {
            if (crouched)
                to_crouching_guard(fighter, ANIM_CROUCH_GUARD);
            else
                to_standing_guard(fighter, ANIM_GUARD);
            face(fighter);
            return;
        }
        if (fighter_holds_horizontal(fighter)) {
            fighter_enter_walk(fighter);
            return;
        }
    }
    if (ended(fighter)) {
        if (crouched)
            fighter_return_to_crouch(fighter);
        else
            fighter_return_to_stand(fighter);
        return;
    }
    face(fighter);
    step_animation(fighter);
}

void crouching_guard(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (end_check(fighter)) return;
    if (!human(fighter)) {
        if (!fighter_threat_active(fighter)) {
            fighter_return_to_crouch(fighter);
            return;
        }
        face(fighter);
        if (fighter_opponent_crouches(fighter)) {
            step_animation(fighter);
            return;
        }
        to_standing_guard(fighter, ANIM_GUARD);
        return;
    }
    if (run_pairs(fighter, GUARDING)) return;
    if (!fighter_wants_guard(fighter)) {
        // Step 3 is the crouched form of guard_end.
        f->state[3] = 3;
        anim_set_fighter(fighter, 0, ANIM_CROUCH_GUARD_END);
        return;
    }
    if (held(fighter) & DOWN) {
        step_animation(fighter);
        return;
    }
    to_standing_guard(fighter, ANIM_GUARD);
}

void guard_by_height(Fighter* fighter) {
    // Step 4 of the guard state picks the height from the opponent's posture, then moves on to
    // step 2 or 0, so it runs once for each entry.
    face(fighter);
    fv(fighter)->crouching = 0;
    if (fighter_opponent_crouches(fighter))
        to_crouching_guard(fighter, ANIM_CROUCH_GUARD_START);
    else
        to_standing_guard(fighter, ANIM_GUARD_START);
}

void run_step(Fighter* fighter, const FighterRoutine* table, uint32_t count) {
    static int logged;
    const uint8_t r3 = fv(fighter)->state[3];
    // Checks the step before indexing the table. Callers with no table pass a count of 0, for
    // which this is never true, so the null pointer is not read. The message is written once in a
    // run, not once for each fighter or frame.
    if (r3 < count) {
        table[r3](fighter);
        return;
    }
    if (!logged++) log_line("fighters: a step %d past its state's table; nothing runs", r3);
}

} // namespace

int fighter_opponent_crouches(const Fighter* fighter) {
    // counts_as_crouching holds even in the air, whereas the plain crouching flag is ignored for
    // an airborne opponent.
    const FighterView* o = view(fighter_other(fighter));
    return o->counts_as_crouching || (!o->airborne && o->crouching);
}

// ---------------------------------------------------------------- tests and actions

int fighter_run_action_pairs(Fighter* fighter, const ActionPair* list, uint32_t count) {
    // Stops at the first test that passes, so one action at most starts. Tests may write state of
    // their own, as fighter_wants_guard does with its counter; reordering a list therefore changes
    // more than the priority.
    for (uint32_t i = 0; i < count; ++i) {
        if (list[i].test(fighter)) {
            list[i].action(fighter);
            return 1;
        }
    }
    return 0;
}

// The throw input's test on a direction and a pressed word.
static int throw_check_words(Fighter* fighter, uint16_t d, uint16_t p) {
    FighterView* f = fv(fighter);
    const GameStateView* g = game_state_view();
    if (!human(fighter) || g->not_fighting || g->controls_frozen || g->logic_paused) return 0;
    // On the ground the direction must be exactly forward or back; in the air anything but neutral
    // and plain up will do. Down with forward, 6, therefore throws in the air but not on the
    // ground.
    const int direction_ok = f->airborne ? (d != 0 && d != UP) : (d == FORWARD || d == BACK);
    if (!direction_ok || !(p & HEAVY_BUTTONS)) return 0;
    // 0x400 is looked at first, so pressing both heavy buttons together gives the punch throw.
    // This must be stored before throw_try, which reads it.
    f->throw_kind = (p & 0x400) ? 0 : 1;
    return throw_try(fighter);
}

int throw_check_input(Fighter* fighter) {
    // The direction comes from what is held now and the button from a fresh press, so the stick
    // may have been in place long before.
    return throw_check_words(fighter, held(fighter) & 0xF, pressed(fighter));
}

int throw_check_buffered(Fighter* fighter) {
    // Direction and button both come from the one saved word, so a direction held now does not
    // complete a buffered throw.
    const uint16_t buffer = fv(fighter)->pressed_saved;
    return throw_check_words(fighter, buffer & 0xF, buffer);
}

int fighter_chain_button_ready(Fighter* fighter) {
    return chain_button_ready(fighter);
}

int fighter_wants_jump(Fighter* fighter) {
    // The pause flags block a jump here only when all three are set, and only for a computer
    // fighter.
    if (!human(fighter) && all_paused()) return 0;
    return (held(fighter) & UP) != 0;
}

int fighter_wants_guard(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!human(fighter)) return 0;
    const int side = fighter_side_of(fighter);
    // Leaving here does not touch the back-held counter: it keeps its value through a guard crush
    // or custom combo instead of starting again at 0.
    if (f->guard_crush_time || f->custom_combo_time || game_state_view()->guard_mode[side] == GUARD_MODE_NONE)
        return 0;
    uint8_t* back_held = battle_byte(&battle_view()->back_held_time, side);
    if (!(held_by_position(fighter) & BACK)) {
        *back_held = 0;
        return 0;
    }
    // The counter advances with each call, not each frame, so an additional call to this test
    // would make it run faster. It stops at 40, which also keeps the byte from wrapping.
    if (*back_held < BACK_HELD_MOST) ++*back_held;
    // An airborne fighter is refused after the counting, so back held during a jump still adds to
    // the counter.
    if (f->airborne) return 0;
    const FighterView* o = other_of(fighter);
    // Holding back is not enough: there must be a live shot of the other side, or an opponent
    // attacking with a move that threatens. Otherwise back remains a walk.
    return live_attack_of_other(fighter) || (o->attacking && move_threatens(o));
}

int fighter_holds_down(Fighter* fighter) {
    return holds_down(fighter);
}
int fighter_holds_horizontal(Fighter* fighter) {
    return holds_horizontal(fighter);
}
int fighter_dash_forward_ready(Fighter* fighter) {
    return dash_forward_ready(fighter);
}
int fighter_dash_back_ready(Fighter* fighter) {
    return dash_back_ready(fighter);
}

int fighter_wall_jump_input(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    // The height must be more than 32 above the floor, and a straight jump, direction 0, cannot
    // push off a wall.
    if (!wall_jumper(f) || !above_floor(f, 32) || f->direction == 0 || !(held(fighter) & UP)) return 0;
    const uint16_t r = raw_held(fighter);
    // The pad's own bits are used here, so the one needed depends on the wall and not on the
    // facing: wall 2 with a positive speed wants 4, wall 1 with a negative speed wants 8.
    return (f->at_wall == 2 && f->speed_x >= 1 && (r & 4)) || (f->at_wall == 1 && f->speed_x < 0 && (r & 8));
}

int fighter_wall_jump_ready(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    // The computer's version of fighter_wall_jump_input: bit 0x80 of its air plan stands in for
    // the held buttons, and the conditions on character, height, direction and wall are the same.
    if (!(f->computer_air_plan & 0x80) || !wall_jumper(f) || !above_floor(f, 32) || f->direction == 0)
        return 0;
    return (f->at_wall == 2 && f->speed_x > 0) || (f->at_wall == 1 && f->speed_x < 0);
}

int fighter_threat_active(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    const int side = fighter_side_of(fighter);
    if (f->guard_crush_time || f->custom_combo_time || game_state_view()->guard_mode[side] == GUARD_MODE_NONE)
        return 0;
    const FighterView* o = other_of(fighter);
    // On the ground the opponent's shots count as a threat, with a looser test than
    // live_attack_of_other: it does not ask whether the shot collides or has already hit. In the
    // air shots are ignored, and a grounded opponent is no threat at all.
    if (!f->airborne) {
        Shot* shot = obj_first_shot(SHOT_LIST_BYTE);
        for (int i = 0; shot && i < int(SHOT_COUNT); ++i) {
            const FighterView* s = view(reinterpret_cast<Fighter*>(shot));
            if (s->active && (s->owner_side & 1) == (o->side & 1) && s->owner_side != f->owner_side &&
                frame_attacks(s->frame))
                return 1;
            shot = reinterpret_cast<Shot*>(s->next);
        }
    } else if (!o->airborne) {
        return 0;
    }
    // A special move is not seen as a threat through the attacking flag; counter_attack_mark is
    // enough by itself.
    return o->counter_attack_mark || (o->attacking && move_threatens(o) && !o->in_special);
}

void fighter_enter_turn(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->faces_right = f->opponent_on_right;
    // The last level picks the standing (0) or crouching (1) half of fighter_state_turn, and must
    // agree with the animation chosen below.
    fighter_set_levels(fighter, 1, 0, 4, f->crouching ? 1 : 0);
    anim_set_fighter(fighter, 0, f->crouching ? ANIM_CROUCH_TURN : ANIM_TURN);
}

void throw_start_attempt(Fighter* fighter) {
    FighterView* f = fv(fighter);
    *battle_byte(&battle_view()->action_started, fighter_side_of(fighter)) = 1;
    f->faces_right = f->opponent_on_right;
    fighter_set_levels(fighter, 1, 2, 0, 0);
    f->draw_mode = 0;
    fighter_rate_one(f);
    fighter_meter_gain(fighter, 5);
    // An air throw runs its throwing state at once, within this call, whereas a ground throw only
    // has its levels set here.
    if (f->airborne) {
        f->attack_posture = 1;
        fighter_state_throwing(fighter);
    } else {
        f->attack_posture = 0;
    }
    matchobj_rank_throw(fighter);
}

void fighter_enter_crouch(Fighter* fighter) {
    fighter_set_levels(fighter, 1, 0, 1, 0);
    // The animation is set here because step 0 of fighter_state_crouch_change sets it only for
    // computer fighters.
    anim_set_fighter(fighter, 0, ANIM_CROUCH_DOWN);
}

void fighter_enter_walk(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Enters at step 1, past the set-up in step 0, because the direction, animation and speed are
    // all prepared here.
    fighter_set_levels(fighter, 1, 0, 2, 1);
    f->crouching = 0;
    // Anything without forward counts as back, so callers must first make sure that a horizontal
    // direction is held.
    f->direction = (held_by_position(fighter) & FORWARD) ? 0 : 1;
    anim_set_fighter(fighter, 0, f->direction ? ANIM_WALK_BACK : ANIM_WALK_FORWARD);
    set_walk_speed(fighter);
}

void fighter_enter_wall_jump(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_set_levels(fighter, 1, 0, 3, 5);
    f->direction = 1;
    // Wall 1 leaves the fighter facing left and wall 2 facing right; the wall_jump step reverses
    // this when its animation ends.
    f->faces_right = f->at_wall != 1;
    anim_set_fighter(fighter, 0, ANIM_WALL_JUMP);
}

void fighter_start_stand_up(Fighter* fighter) {
    fighter_set_levels(fighter, 1, 0, 1, 2);
    anim_set_fighter(fighter, 0, ANIM_STAND_UP);
}

void fighter_set_jump_speeds(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The table has three rows of four values: speed x, speed y, acceleration x, acceleration y,
    // for up, forward and back. Direction 255 is row 2, so its speed y is entry 4 * 2 + 1 = 9.
    // Direction and facing must be set before the call.
    const uint32_t row = f->direction == 1 ? 1 : f->direction == 255 ? 2 : 0;
    f->speed_x = speed_at(f->jump_speeds, 4 * row);
    f->speed_y = speed_at(f->jump_speeds, 4 * row + 1);
    f->accel_x = speed_at(f->jump_speeds, 4 * row + 2);
    f->accel_y = speed_at(f->jump_speeds, 4 * row + 3);
    // Only the horizontal values are mirrored, as in set_walk_speed; the vertical ones are the
    // same for both facings.
    if (f->faces_right) {
        f->speed_x = negate(f->speed_x);
        f->accel_x = negate(f->accel_x);
    }
}

void fighter_start_jump(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A jump_kind of 1 goes to step 9, the super take-off; others go to step 0, the ordinary
    // pre-jump.
    fighter_set_levels(fighter, 1, 0, 3, f->jump_kind == 1 ? 9 : 0);
    f->pressed_saved = 0;
    f->connected = 0;
    f->contact = 0;
    f->in_chain = 0;
    f->crouching = 0;
    // Protection from throws covers the crouch before the jump; take_off sets it back to 0.
    f->throw_invulnerable_time = 8;
    clear_super_jump(fighter);
    const uint16_t h = held_by_position(fighter);
    // Forward wins if both bits are set. The result uses the jump's codes and has to be ready
    // before fighter_set_jump_speeds reads it.
    f->direction = (h & FORWARD) ? 1 : (h & BACK) ? 255 : 0;
    set_jump_wait(f);
    anim_set_fighter(fighter, 0, ANIM_PRE_JUMP);
    fighter_set_jump_speeds(fighter);
}

void fighter_enter_guard(Fighter* fighter) {
    FighterView* f = fv(fighter);
    *battle_byte(&battle_view()->action_started, fighter_side_of(fighter)) = 1;
    // The air guard is step 4 of the jump state, so the fighter goes on falling and can land
    // during it. Its facing is not changed.
    if (f->airborne) {
        fighter_set_levels(fighter, 1, 0, 3, 4);
        anim_set_fighter(fighter, 0, ANIM_AIR_GUARD);
        return;
    }
    f->faces_right = f->opponent_on_right;
    fighter_set_levels(fighter, 1, 0, 6, 0);
    if (held(fighter) & DOWN)
        to_crouching_guard(fighter, ANIM_CROUCH_GUARD_START);
    else
        to_standing_guard(fighter, ANIM_GUARD_START);
}

void fighter_enter_auto_guard(Fighter* fighter) {
    const FighterView* o = other_of(fighter);
    fighter_set_levels(fighter, 1, 0, 6, 0);
    // The height follows the opponent, not the stick. An airborne opponent is met standing even if
    // counts_as_crouching is set, which is where this differs from fighter_opponent_crouches.
    if (o->airborne || (!o->counts_as_crouching && !o->crouching))
        to_standing_guard(fighter, ANIM_GUARD_START);
    else
        to_crouching_guard(fighter, ANIM_CROUCH_GUARD_START);
}

int fighter_enter_pause_pose(Fighter* fighter) {
    if (!game_state_view()->logic_paused) return 0;
    // Step 3 of the idle state only runs the animation, so the fighter holds the pose until
    // something outside that state changes it.
    fighter_set_levels(fighter, 1, 0, 0, 3);
    fv(fighter)->invulnerable = 1;
    anim_set_fighter(fighter, 0, ANIM_PAUSE);
    return 1;
}

int fighter_time_over_or_round_end(Fighter* fighter) {
    // Time over is looked at first, so its pose wins when the round has ended too. A result of 1
    // means the state has been replaced and the caller must return at once.
    if (game_state_view()->controls_frozen) {
        fighter_enter_time_over_pose(fighter);
        return 1;
    }
    if (fighter_round_over_check(fighter)) {
        fighter_enter_round_end_pose(fighter);
        return 1;
    }
    return 0;
}

int fighter_landing_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Requires a fall as well as a position below the floor, so a step that begins at floor level
    // and rises is not taken for a landing.
    if (!(landed_below_floor(f) && f->speed_y < 0)) return 0;
    fighter_snap_to_floor(fighter);
    f->airborne = 0;
    f->attacking = 0;
    // Returns 1 even when an action from the list has started, so the caller must not go on to
    // animate or pick another action. jump_kind and pressed_saved are left alone, unlike in
    // in_the_air.
    if (!(human(fighter) && run_pairs(fighter, ON_LANDING))) {
        f->state[3] = 2;
        f->wait_timer = 0;
        anim_set_fighter(fighter, 0, ANIM_LANDING);
    }
    landing_effects(fighter);
    return 1;
}

void fighter_enter_landing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_set_levels(fighter, 1, 0, 3, 2);
    f->crouching = 0;
    fighter_snap_to_floor(fighter);
    f->airborne = 0;
    f->pressed_saved = 0;
    f->in_chain = 0;
    f->attacking = 0;
    clear_super_jump(fighter);
    // The wait depends on the jump's kind, so it is worked out before jump_kind is cleared and
    // before the reset at the end.
    f->wait_timer = int16_t(f->jump_kind == SMALL_JUMP ? 7 : 0);
    f->jump_kind = 0;
    anim_set_fighter(fighter, 0, ANIM_LANDING);
    fighter_reset_action_state(fighter);
}

// ---------------------------------------------------------------- the states

void fighter_state_idle(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Step 0 sets up the pose and runs it in the same call, so no frame is lost. A computer
    // fighter that was crouching stays down, while a human one begins standing and has to hold
    // down again.
    switch (f->state[3]) {
    case 0:
        f->in_intro = 0;
        if (!human(fighter) && f->crouching) {
            f->state[3] = 2;
            anim_set_fighter(fighter, 0, ANIM_CROUCH);
            f->crouching = 1;
            idle_crouching(fighter);
        } else {
            f->state[3] = 1;
            anim_set_fighter(fighter, 0, ANIM_STAND);
            f->crouching = 0;
            idle_standing(fighter);
        }
        return;
    case 1:
        idle_standing(fighter);
        return;
    case 2:
        idle_crouching(fighter);
        return;
    case 3:
        step_animation(fighter);
        return;
    default:
        run_step(fighter, nullptr, 0);
        return;
    }
}

void fighter_state_crouch_change(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->state[3]) {
    case 0:
        f->state[3] = 1;
        // A human fighter arrives with its animation already set, possibly partway in by
        // frame_cue; setting it again here would throw that position away. The same holds for
        // standing up in step 2.
        if (!human(fighter)) anim_set_fighter(fighter, 0, ANIM_CROUCH_DOWN);
        crouching_down(fighter);
        return;
    case 1:
        crouching_down(fighter);
        return;
    case 2:
        f->state[3] = 3;
        if (!human(fighter)) anim_set_fighter(fighter, 0, ANIM_STAND_UP);
        standing_up(fighter);
        return;
    case 3:
        standing_up(fighter);
        return;
    default:
        run_step(fighter, nullptr, 0);
        return;
    }
}

void fighter_state_walk(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Steps 0 and 1 are the standing walk, 2 and 3 the crouched one. The even steps prepare facing
    // and speed and pass straight on to the walking step, which already counts as the first.
    switch (f->state[3]) {
    case 0:
        f->state[3] = 1;
        f->crouching = 0;
        walk_restart(fighter);
        walking(fighter);
        return;
    case 1:
        walking(fighter);
        return;
    case 2:
        f->state[3] = 3;
        f->crouching = 1;
        f->faces_right = f->opponent_on_right;
        set_walk_speed(fighter);
        crouch_walking(fighter);
        return;
    case 3:
        crouch_walking(fighter);
        return;
    default:
        run_step(fighter, nullptr, 0);
        return;
    }
}

void fighter_state_jump(Fighter* fighter) {
    // state[3] is the index, and the numbers are written out elsewhere: take_off sets 1, landings
    // set 2, the air guard uses 4, the wall jump 5 and the super jump 9. Entries must keep their
    // places. Steps 7 and 10 start a computer's jump and pass on to steps 0 and 9.
    static const FighterRoutine steps[11] = {
        pre_jump,
        in_the_air,
        landing_wait,
        jump_attack_fall,
        air_step,
        wall_jump,
        timed_air_step,
        [](Fighter* f) { computer_jump_start(f, 0, 0); },
        fighter_enter_air_fall,
        super_take_off,
        [](Fighter* f) { computer_jump_start(f, 9, 1); },
    };
    run_step(fighter, steps, 11);
}

void fighter_state_turn(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->state[3] == 0) {
        if (human(fighter)) {
            if (run_pairs(fighter, STANDING_TURN)) return;
            if (held(fighter) & DOWN) {
                f->state[3] = 1;
                // Pressing down during a standing turn changes to the crouching turn at the
                // matching point: a frame_cue of 1 gives 13 + 1 = 14. The release of down below
                // goes the other way, to 10 plus the cue.
                anim_set_fighter(fighter, 0, uint32_t(ANIM_CROUCH_TURN + f->frame_cue));
                return;
            }
            if (fighter_wants_guard(fighter)) {
                fighter_enter_guard(fighter);
                return;
            }
            if (ended(fighter)) {
                fighter_return_to_stand(fighter);
                return;
            }
        } else if (ended(fighter)) {
            // Computer fighters are returned by their crouching flag, because one that began its
            // turn crouched can also end up in this step.
            if (f->crouching)
                fighter_return_to_crouch(fighter);
            else
                fighter_return_to_stand(fighter);
            return;
        }
        step_animation(fighter);
        return;
    }
    if (f->state[3] == 1) {
        if (run_pairs(fighter, CROUCHING_TURN)) return;
        if (held(fighter) & DOWN) {
            if (ended(fighter))
                fighter_return_to_crouch(fighter);
            else
                step_animation(fighter);
            return;
        }
        f->state[3] = 0;
        anim_set_fighter(fighter, 0, uint32_t(ANIM_TURN + f->frame_cue));
        return;
    }
    run_step(fighter, nullptr, 0);
}

void fighter_state_guard(Fighter* fighter) {
    // Steps 0 and 1 are the standing guard and its end, 2 and 3 the crouching pair, and 4 picks
    // between them. The guard helpers write these numbers into state[3], so the order is fixed.
    static const FighterRoutine steps[5] = {
        standing_guard,  [](Fighter* f) { guard_end(f, 0); },
        crouching_guard, [](Fighter* f) { guard_end(f, 1); },
        guard_by_height,
    };
    run_step(fighter, steps, 5);
}
