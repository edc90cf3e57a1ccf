// Fighter 47: a rope super whose tip is tested against the opponent every frame with the guard,
// parry and just-defend rules and whose catch runs an eight-part lift and slam (move 0),
// grenades tossed while stepping back (1), bombs dropped onto the opponent (2), a chained slide
// (3), a rise with a knife thrown down (4), a back hop and charge (5), a wall kick-off (6), a
// back step and leap (7), the taunt's lobbed bomb (9), the guard counter (10), a flip jump (11)
// and a floor bounce (12); two throws, two intros, six win poses and its own lose pose. Its
// objects: kind 265 (eight pieces by number), 266 (the overlay), 267 (the flares), 268 (the
// shots: knives and bombs, grenades, the taunt's blast).
#include "game/fighters/modules/fighter47.h"
#include "base/log.h"
#include "game/effects/effect_common.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/hit_common.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// These values are the kind numbers that the kinds table at the end registers with their routines,
// and live_linked_bomb compares PIECE_KIND with an object's routine field to recognise a piece.
// FLARE_LIST is the object list the flares are allocated from, not a kind.
enum : uint32_t {
    PIECE_KIND = 265,
    OVERLAY_KIND = 266,
    FLARE_KIND = 267,
    SHOT_KIND = 268,
    FLARE_LIST = 3,
};
// Each value is the row of piece_steps that runs the piece, so the order here and the order there
// must stay the same. piece_frame_up also tests for numbers up to ROPE, so FIGURE and ROPE have to
// remain the two lowest.
enum : uint8_t { // pieces
    FIGURE = 0,
    ROPE = 1,
    WIN_BOMB = 2,
    SCENERY_TURNING = 3,
    SCENERY = 4,
    CLINGING = 5,
    TAUNT_BOMB = 6,
    LOSE_BOMB = 7,
};
// Each value is a row of shot_steps. KNIFE covers more than knives: its item picks the look, start
// point and motion, with items 0 to 2 for the thrown knife, 3 to 5 for the falling bombs and 6 for
// the intro's knife.
enum : uint8_t { // shots
    KNIFE = 0,
    GRENADE = 1,
    BLAST = 2,
};

ModuleTableLog strength_log{"fighter 47's strengths", 0};
ModuleTableLog level_log{"fighter 47's super levels", 0};

// The follow-up readers combine this word with changed_word, so a button counts on the frame its
// bit is in both, and one that is merely held down asks for nothing.
uint16_t pressed_word(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons, 2);
}
uint16_t changed_word(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons, 5);
}
// The strength goes through a table of its own values instead of being used directly, because
// callers add the result to animation numbers and index three-entry arrays such as dash_speeds
// with it, without a range check of their own.
uint32_t level_of(Fighter* fighter) {
    static const uint8_t levels[] = {0, 1, 2};
    return fighter_table_value(levels, fv(fighter)->attack_strength, &level_log);
}
// A piece (an Object) by the places it shares with the fighter layout (position, speeds,
// facing, palette, frame cue), as the motion routines read it.
FighterView* place_of(Object* object) {
    return fv(reinterpret_cast<Fighter*>(object));
}
// Positions and speeds carry 16 fraction bits. The shift rounds down, not toward zero: 0x18000
// (1.5) gives 1, while -0x18000 gives -2.
int32_t whole(int32_t fixed) {
    return fixed >> 16;
}
// The shift is done unsigned so that a negative pixel count, such as a drop offset of -16, gives
// 0xFFF00000 without shifting a negative signed value.
int32_t fixed_of(int32_t pixels) {
    return int32_t(uint32_t(pixels) << 16);
}
int32_t magnitude(int32_t v) {
    return v < 0 ? -v : v;
}
// The usual fighter motion on a record of the fighter layout: x by speed_x, y by speed_y, then
// the speeds by the accelerations.
void move_freely(FighterView* w) {
    w->x_fixed = fighter_fixed_add(w->x_fixed, w->speed_x);
    w->speed_x = fighter_fixed_add(w->speed_x, w->accel_x);
    w->y_fixed = fighter_fixed_add(w->y_fixed, w->speed_y);
    w->speed_y = fighter_fixed_add(w->speed_y, w->accel_y);
}
void face_opponent(Fighter* fighter) {
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
}
// A landing: on the floor, airborne 0, the landing sound.
void land(Fighter* fighter) {
    fighter_snap_to_floor(fighter);
    fv(fighter)->airborne = 0;
    gsnd_common64_65(fighter);
}

// ---------------------------------------------------------------- command data and tables

const uint16_t list_a[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t list_b[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t list_c[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
// This list serves twice: it starts move 3 in the command check, and it is the input
// fighter47_follow_up_pressed wants for each further slide. It shares its opening steps with
// list_a, which is tested earlier, so a finished super input is taken as move 0 before move 3 is
// looked at.
const uint16_t list_d[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t list_e[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t list_f[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t list_g[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};

const uint16_t stand_punch_reach[] = {32, 44, 60};
const uint16_t stand_kick_reach[] = {48, 48, 52};
// Speeds 4.0, 5.0 and 6.0 with slowing in the same proportion: each speed is 128 times its own
// slowing. The steps' timers of 60 and 40 frames therefore run out well before a slide would come
// to rest.
const FighterMotion slides[] = {{0x40000, -0x800, 0, 0}, {0x50000, -0xA00, 0, 0}, {0x60000, -0xC00, 0, 0}};
// These are used with the accelerations below by the same strength. The speeds are 8.5, 9.5 and
// 10.5 and the pulls about 0.41, 0.47 and 0.53, so all three reach their top after about 20
// frames, at roughly 89, 96 and 104 pixels.
const int32_t rise_speeds[] = {0x88000, 0x98000, 0xA8000};
const int32_t rise_accels[] = {-0x6800, -0x7800, -0x8800};
const int16_t charge_frames[] = {16, 20, 24};
ModuleTableLog charge_log{"fighter 47's charge frames", 0};
const int32_t leap_speeds_x[] = {0x30000, 0x48000, 0x60000};
// Indexed by the computer's level, from 30 frames at level 0 down to 1 at the highest levels.
// fighter47_cpu_wait adds a random 0 to 31 to it.
const uint8_t computer_waits[] = {30, 26, 24, 22, 20, 18, 16, 15, 14, 13, 12, 11, 10, 10, 9, 9,
                                  8,  7,  6,  5,  4,  4,  3,  3,  2,  2,  2,  2,  1,  1,  1, 1};
ModuleTableLog wait_log{"fighter 47's computer waits", 0};

const uint8_t dash_invulnerable[] = {4, 7, 10};
const int32_t dash_speeds[] = {0x40000, 0x80000, 0x100000};
// One item for each bomb of move 2. The seven entries, like the seven rows of bomb_drops, are
// exactly the 2 * 2 + 3 bombs of the highest level, so a higher count needs both tables extended.
const uint8_t bomb_items[] = {3, 4, 5, 3, 4, 5, 3};
const int8_t bomb_drops[][2] = {{0, 0}, {-16, 16}, {8, 32}, {-20, 48}, {32, 64}, {12, 80}, {48, 96}};
// Drawn with four random bits and holding pose numbers plus 1. The value 2, which is pose 1, fills
// five of the sixteen places, the value 1 fills three and the others two each.
const uint8_t win_draws[] = {1, 5, 4, 3, 2, 6, 1, 5, 4, 3, 2, 6, 1, 2, 2, 2};
const int32_t intro_landing_x[] = {-0x640000, 0x640000};
struct PosePiece {
    int16_t x;
    uint8_t number, animation;
};
// Each row is a screen column, the piece number and its animation, picked by the low four bits of
// the pose frame's mark. The columns count from the left of a 384-pixel screen: pose_scenery
// subtracts 192 from them because scroll is the screen's middle.
const PosePiece pose_pieces[] = {{40, 3, 89},  {116, 3, 88}, {192, 3, 89}, {268, 3, 88},
                                 {344, 3, 89}, {268, 4, 92}, {268, 4, 93}, {40, 4, 95},
                                 {116, 4, 94}, {192, 4, 95}, {268, 4, 94}, {344, 4, 95}};
ModuleTableLog pose_pieces_log{"fighter 47's pose pieces", 0};

// ---------------------------------------------------------------- the computer's plans

// The computer's plan byte: the low nibble its script leaves in held_for_moves.
uint32_t plan_of(Fighter* fighter) {
    return fv(fighter)->held_for_moves & 0xF;
}

// The sum runs from the level's own wait to that plus 31. At level 0 it is 30 to 61 frames, and
// with the last table entries 1 to 32, so a high level reacts sooner on average but not
// predictably.
void fighter47_cpu_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t r = matchobj_random() & 31;
    f->computer_wait = int16_t(r + fighter_table_value(computer_waits, f->level, &wait_log));
}

// Called as moves 3 to 7 start, to prepare what fighter47_cpu_follow_up will answer on later
// frames. The two switches must agree by plan: plan 1 sets nothing because its answer is 0 every
// time, and plan 4 sets no strength because the follow-up picks it from the distance. Plan 5
// lengthens its wait by half, so 20 becomes 30.
void fighter47_cpu_plan(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_is_human(fighter)) return;
    switch (plan_of(fighter)) {
    case 1:
        return;
    case 2:
    case 3:
        f->computer_strength = f->attack_strength;
        f->computer_kick = 0;
        return;
    case 4:
        fighter47_cpu_wait(fighter);
        return;
    case 5:
        f->computer_strength = f->attack_strength;
        f->computer_kick = 0;
        fighter47_cpu_wait(fighter);
        f->computer_wait = int16_t(f->computer_wait + (f->computer_wait >> 1));
        return;
    default:
        fighter47_cpu_wait(fighter);
        f->computer_strength = uint8_t(matchobj_random() % 3);
        f->computer_kick = uint8_t(matchobj_random() & 1);
        return;
    }
}

// Asked once a frame and changes state when asked, so a second call in one frame would shorten the
// wait. A wait of n gives n refusals and answers on call n + 1.
int fighter47_cpu_follow_up(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (plan_of(fighter)) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return f->speed_y < 0;
    case 4:
        // Once the wait is over the answer is still refused until the opponent is at least 88
        // away. The strength then grows with the gap: a distance of 143 gives 0, 144 gives 1 and
        // 192 gives 2.
        if (--f->computer_wait >= 0 || f->distance < 88) return 0;
        f->computer_strength = f->distance < 144 ? 0 : f->distance < 192 ? 1 : 2;
        return 1;
    case 5:
        // A follow-up already asked for is confirmed without using up the wait or the strength.
        // Otherwise each new one costs one strength: starting from 2 the computer chains twice, at
        // 1 and at 0, and the third time the byte drops below 0 and the answer is no.
        if (f->chain_asked) return 1;
        if (--f->computer_wait >= 0) return 0;
        if (int8_t(--f->computer_strength) < 0) return 0;
        fighter47_cpu_wait(fighter);
        return 1;
    default:
        return --f->computer_wait < 0;
    }
}

// The strength a press names: light, medium or heavy punch 0-2, else the kicks 0-2, else 0.
uint8_t strength_pressed(uint16_t changed) {
    // With several buttons in one frame the first test wins, so punches go before kicks and light
    // before heavy. follow_up_button relies on this: when its mask is PUNCHES, a punch is known to
    // be in the word, and a kick changed on the same frame can't give the strength.
    if (changed & LIGHT_PUNCH) return 0;
    if (changed & MEDIUM_PUNCH) return 1;
    if (changed & HEAVY_PUNCH) return 2;
    if (changed & LIGHT_KICK) return 0;
    if (changed & MEDIUM_KICK) return 1;
    if (changed & HEAVY_KICK) return 2;
    return 0;
}

// A follow-up press of the buttons of mask this frame (a human's pressed and changed words),
// or the computer's decision; the strength in Fighter.direction.
int follow_up_button(Fighter* fighter, uint16_t mask) {
    // The strength is left in direction rather than attack_strength, so the strength the move was
    // started with is kept beside the follow-up's own. Moves 4 and 5 use both.
    FighterView* f = fv(fighter);
    if (!fighter_is_human(fighter)) {
        if (!fighter47_cpu_follow_up(fighter)) return 0;
        f->direction = f->computer_strength;
        return 1;
    }
    if (!(pressed_word(fighter) & changed_word(fighter) & mask)) return 0;
    f->direction = strength_pressed(changed_word(fighter));
    return 1;
}

void fighter47_read_button(Fighter* fighter) {
    if (follow_up_button(fighter, PUNCHES | KICKS)) fv(fighter)->chain_asked = 255;
}

// A human must enter the whole of list_d again, not just press a button. by_facing is set before
// the match and again after the clear, so the record is ready for the next read whether or not
// this one succeeded. The computer's yes goes through the same clearing.
void fighter47_follow_up_pressed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    CommandInput* record = fighter_move_input(fighter, 3);
    int asked;
    if (fighter_is_human(fighter)) {
        record->by_facing = 1;
        asked = cmd_match(fighter, record, list_d);
    } else {
        asked = fighter47_cpu_follow_up(fighter);
    }
    if (!asked) return;
    f->chain_asked = 255;
    cmd_clear_input(record);
    record->by_facing = 1;
}

// A positive cue nudges that many pixels forward (and is cleared); then the slide's motion,
// stopped once speed and acceleration agree in sign. Only on cued frames.
void fighter47_slide(Fighter* fighter) {
    // The animation decides which frames slide: with cue 0 nothing moves at all. A negative cue
    // moves the fighter and stays, while a positive one is spent at once, so the slide then rests
    // until the animation loads another cue.
    FighterView* f = fv(fighter);
    if (!f->frame_cue) return;
    if (int8_t(f->frame_cue) > 0) {
        fighter_nudge_forward(fighter, int8_t(f->frame_cue));
        f->frame_cue = 0;
    }
    if (f->speed_x == 0) return;
    fighter_move_x(fighter);
    // The acceleration works against the speed until the speed has crossed zero, and from then on
    // both have the same sign. Clearing both at that moment keeps the slide from turning round and
    // running backward.
    if ((f->speed_x < 0) == (f->accel_x < 0)) f->speed_x = f->accel_x = 0;
}

// ---------------------------------------------------------------- normals

void normal_start(Fighter* fighter) {
    next(fighter);
    face_opponent(fighter);
    fv(fighter)->attacking = 1;
}

// Attack numbers go in pairs, close then far, and a distance equal to the reach already counts as
// far. A medium punch at 43 starts attack 2, at 44 attack 3. A strength past 2 leaves before the
// reach table is read.
void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    normal_start(fighter);
    if (f->attack_strength > 2) return;
    const int far = f->distance >= stand_punch_reach[f->attack_strength];
    fighter_start_attack(fighter, 2u * f->attack_strength + (far ? 1 : 0));
}

// The fourth value (accel_y) of the fighter's jump speed row, 0 without one.
int32_t jump_pull(Fighter* fighter) {
    const uint8_t* row = static_cast<const uint8_t*>(fv(fighter)->jump_speeds);
    int32_t pull = 0;
    if (row && gmem_holds(row + 12, 4)) memcpy(&pull, row + 12, 4);
    return pull;
}

void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    normal_start(fighter);
    if (f->attack_strength > 2) return;
    // Forward with the medium kick is a hop of its own. It is marked airborne and sent to step 2,
    // where hop_kick_end clears airborne again before the fighter returns to standing; the common
    // attack step would not be reached from there.
    if (f->attack_strength == 1 && (f->held_for_moves & FORWARD)) {
        f->airborne = 1;
        go(fighter, 2);
        fighter_set_motion(fighter, {0, 0, 0, jump_pull(fighter)});
        fighter_start_attack(fighter, 30);
        return;
    }
    // Kicks follow the six standing punches, again as close and far pairs: a light kick at 48
    // gives 6 + 0 + 1 = 7, a heavy one at 51 gives 6 + 4 + 0 = 10.
    const int far = f->distance >= stand_kick_reach[f->attack_strength];
    fighter_start_attack(fighter, 6u + 2u * f->attack_strength + (far ? 1 : 0));
}

void hop_kick_end(Fighter* fighter) {
    if (!fighter_step_to_end(fighter)) return;
    fv(fighter)->airborne = 0;
    fighter_return_to_stand(fighter);
}

void crouch_punch_choice(Fighter* fighter) {
    normal_start(fighter);
    if (fv(fighter)->attack_strength > 2) return;
    fighter_start_attack(fighter, 12u + fv(fighter)->attack_strength);
}

// The low slide (the heavy crouching kick and move 10): speed 10.0 slowing by 0.625.
void low_slide_start(Fighter* fighter) {
    fighter_set_motion(fighter, {0xA0000, -0xA000, fv(fighter)->speed_y, fv(fighter)->accel_y});
    fighter_mirror_speed_x(fighter);
    gsnd_common48(fighter);
}

// Light and medium use attacks 15 and 16 in the common step. The heavy one must set step 2 before
// it starts attack 17, so that low_slide, which also does the moving, plays it out.
void crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    normal_start(fighter);
    if (f->attack_strength > 2) return;
    if (f->attack_strength < 2) {
        fighter_start_attack(fighter, 15u + f->attack_strength);
        return;
    }
    go(fighter, 2);
    low_slide_start(fighter);
    fighter_start_attack(fighter, 17);
}

// Moves on cued frames; at the animation's end back to crouching.
void low_slide(Fighter* fighter) {
    if (fv(fighter)->frame_cue) fighter_move_x(fighter);
    if (fighter_step_to_end(fighter)) fighter_return_to_crouch(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, hop_kick_end};
const FighterRoutine crouch_punch_steps[] = {crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step, low_slide};
ModuleTableLog ground_log{"fighter 47's ground attacks", 0};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};

// ---------------------------------------------------------------- move 0: the rope

void rope_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->rope_reach = 0;
    f->fighter47_thrown = 0;
    f->counts_as_crouching = 1;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 50);
}

// The flash of the supers' step 1: a cue other than 2 becomes 2 and flashes; 1 on the first
// frame with cue 0 (the flash's end).
int flash_then_clear(Fighter* fighter, int32_t dx, int32_t dy) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) return 1;
    if (f->frame_cue != 2) {
        f->frame_cue = 2;
        f->super_flash = 1;
        effect_super_flash(fighter, dx, dy);
    }
    return 0;
}

// The level fixes how fast the rope runs and how long the fighter can't be hit: 4 pixels a frame
// with 4 frames, 8 with 7, and 16 with 10. speed_x is borrowed for the rope's tip here; rope_cast
// adds it to rope_reach and leaves the fighter where it stands.
void rope_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!flash_then_clear(fighter, -29, 5)) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    const uint32_t level = level_of(fighter);
    f->invulnerable_time = dash_invulnerable[level];
    f->speed_x = dash_speeds[level];
    if (!f->faces_right) f->speed_x = -f->speed_x;
    anim_set_fighter(fighter, 2, 53 + level);
    gsnd_fighter_sound(fighter, 46);
}

// The common way out for a rope that missed, was guarded or was turned aside. It skips step 3, the
// catch, and leaves the closing animation to step 4. The end piece is made whatever the spacing
// count says.
void rope_end(Fighter* fighter) {
    go(fighter, 4);
    fighter47_spawn_rope_piece(fighter, 1);
    anim_set_fighter(fighter, 2, 56);
}

// The catch animation (2, 65) started k frames in by the distance (44 when close or far).
void start_catch_animation(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_set_fighter(fighter, 2, 65);
    int32_t k = (magnitude(int32_t(fv(fighter_other(fighter))->x) - int32_t(f->x)) - 16) >> 3;
    if (k < 0 || k > 44) k = 44;
    const uint8_t* frame = static_cast<const uint8_t*>(f->frame);
    if (!frame) return;
    const uint8_t* later = frame + 20 * k;
    // The computed frame lies beyond the pointer the animation start gave, so it is checked before
    // it is loaded. If it isn't there the animation simply plays from its first frame, and the log
    // gets one line for the whole run.
    if (!gmem_holds_data(later, 20)) {
        static int logged;
        if (!logged++)
            log_line("fighters: fighter 47's catch animation has no frame %d; its first is kept", int(k));
        return;
    }
    anim_load_fighter_frame(fighter, later);
}

// Runs once a frame while the rope grows: the reach first, then a piece of rope, then the end
// tests, then the catch test at the new tip. On a frame with cue 0x80 the rope holds still and
// nothing is tested.
void rope_cast(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    if (f->frame_cue == 0x80) {
        anim_step_fighter(fighter);
        return;
    }
    f->rope_reach = fighter_fixed_add(f->rope_reach, f->speed_x);
    fighter47_spawn_rope_piece(fighter, 0);
    const int32_t tip = fighter_fixed_add(f->x_fixed, f->rope_reach);
    // The tip's distance from the left edge, with scroll being the screen's middle and 0xC00000
    // half of its 384 pixels. Because it is unsigned, one comparison covers both sides: 200 pixels
    // right of the middle gives 392, past 384, and 200 left gives -8, which wraps to a huge
    // number.
    const uint32_t from_left = uint32_t(tip) - uint32_t(stage_screen_view()->scroll_fixed) + 0xC00000u;
    if (fighter_animation_ended(fighter) || from_left > 0x1800000u) {
        rope_end(fighter);
        return;
    }
    const int32_t w = magnitude(whole(f->rope_reach));
    // The test answers 0 for no contact, -1 for a guarded rope, 1 for a catch and -2 for one that
    // was parried or just defended, which falls to the default. Each level has its own hit data
    // entry, 62 to 64.
    switch (fighter47_rope_catch_test(fighter, 62 + level_of(fighter), tip)) {
    case 0:
        anim_step_fighter(fighter);
        return;
    case -1:
        effect_guard_pieces(fighter, -w, 0);
        gsnd_fighter_common_sound(other, 44);
        rope_end(fighter);
        return;
    case 1:
        // Clearing four bytes from fighter47_part makes the catch begin at part 0. The fighter
        // can't be hit from here until catch_part1 ends the protection. The figure is made now but
        // waits, and the victim is posed at once so that it has the right look on the very first
        // frame of the catch.
        next(fighter);
        memset(&f->fighter47_part, 0, 4);
        f->invulnerable_time = 255;
        fv(other)->effect_mark = 0;
        f->effect_mark = 1;
        start_catch_animation(fighter);
        fighter47_spawn_piece(fighter, FIGURE, 0);
        fighter47_place_victim(fighter);
        return;
    default:
        rope_end(fighter);
        return;
    }
}

// The fighter's own flight in the catch: x toward the facing while speed_x lasts (never below
// 0), then y.
void own_flight(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->speed_x != 0) {
        f->x_fixed = fighter_fixed_add(f->x_fixed, f->faces_right ? f->speed_x : -f->speed_x);
        f->speed_x = fighter_fixed_add(f->speed_x, f->accel_x);
        if (f->speed_x < 0) f->speed_x = 0;
    }
    f->y_fixed = fighter_fixed_add(f->y_fixed, f->speed_y);
    f->speed_y = fighter_fixed_add(f->speed_y, f->accel_y);
}

// The opponent moved by the tossed motion.
void toss(Fighter* fighter) {
    FighterView* f = fv(fighter);
    FighterView* o = fv(fighter_other(fighter));
    o->x_fixed = fighter_fixed_add(o->x_fixed, f->tossed_speed_x);
    o->y_fixed = fighter_fixed_add(o->y_fixed, f->tossed_speed_y);
    f->tossed_speed_x = fighter_fixed_add(f->tossed_speed_x, f->tossed_accel_x);
    f->tossed_speed_y = fighter_fixed_add(f->tossed_speed_y, f->tossed_accel_y);
}

// The sparks belong at the rope's tip. An offset ahead of the fighter is negative, as with the
// guard pieces in rope_cast, so the reach is made positive first and then negated whichever way
// the fighter faces.
void catch_part0(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->fighter47_part = 1;
    f->action_timer = 32;
    effect_hit_sparks_heavy(fighter, -magnitude(whole(f->rope_reach)), 0);
}

// The timer set to 32 lets 32 calls pass and acts on the 33rd. The invulnerable time is cleared by
// hand here, as the 255 given at the catch would otherwise outlast the hold.
void catch_part1(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer >= 0) return;
    f->fighter47_part = 2;
    f->invulnerable_time = 0;
    anim_set_fighter(fighter, 2, 51);
}

// Waits for the crouch to reach a frame without a cue, then takes off: 9.0 forward slowing by
// 0.75, which lasts 12 frames and covers about 58 pixels, and 7.5 upward slowing by 0.5.
void catch_part2(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 0) {
        f->fighter47_part = 3;
        f->airborne = 1;
        fighter_set_motion(fighter, {0x90000, -0xC000, 0x78000, -0x8000});
    }
    anim_step_fighter(fighter);
}

// The part ends on the first frame the vertical speed is below zero. From 7.5 less 0.5 a frame
// that is the 16th call, 60 pixels up. The speeds are then zeroed for a pause in the air, with the
// much stronger pull of the drop already in place.
void catch_part3(Fighter* fighter) {
    FighterView* f = fv(fighter);
    own_flight(fighter);
    if (f->speed_y >= 0) {
        anim_step_fighter(fighter);
        return;
    }
    f->fighter47_part = 4;
    f->action_timer = 6;
    fighter_set_motion(fighter, {0, 0, 0, -0x17000});
    gsnd_fighter_sound(fighter, 47);
}

// own_flight is not called while the timer runs, so the fighter hangs for 6 frames and begins to
// drop on the 7th.
void catch_part4(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer < 0) {
        own_flight(fighter);
        f->fighter47_part = 5;
        f->tossed_speed_y = 0;
        f->tossed_accel_x = 0;
        f->tossed_accel_y = 0xA800;
        // A sixteenth of the gap with no acceleration, so the opponent comes level with the spot
        // the fighter holds now after 16 frames. One that is 160 pixels to the right moves 10
        // pixels left each frame, and rises faster and faster at the same time.
        f->tossed_speed_x =
            int32_t(uint32_t(f->x_fixed) - uint32_t(fv(fighter_other(fighter))->x_fixed)) >> 4;
    }
    anim_step_fighter(fighter);
}

// The fighter drops while the opponent is pulled up past it. Only the fighter's landing ends the
// part; the opponent's flight goes on into part 6.
void catch_part5(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->effect_mark = 0;
    toss(fighter);
    own_flight(fighter);
    if (fighter_landed(fighter)) {
        f->fighter47_part = 6;
        fighter_snap_to_floor(fighter);
        gsnd_common64_65(fighter);
        f->frame_timer = 1;
        f->airborne = 0;
        gsnd_fighter_sound(fighter, 29);
    }
    anim_step_fighter(fighter);
}

// At the animation's end the opponent's flight is turned straight down at 8.0, growing by 0.5 a
// frame. The hit uses the same entry by level as the catch test. frame_cue is cleared before
// animation 52 starts, since part 7 takes its timing from that animation's cues.
void catch_part6(Fighter* fighter) {
    FighterView* f = fv(fighter);
    toss(fighter);
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    f->fighter47_part = 7;
    stage_shake(0);
    f->frame_cue = 0;
    f->tossed_speed_x = f->tossed_accel_x = 0;
    f->tossed_speed_y = -0x80000;
    f->tossed_accel_y = -0x8000;
    throw_hit(fighter, int32_t(62 + level_of(fighter)));
    anim_set_fighter(fighter, 2, 52);
}

// The opponent hangs while the frames carry a cue and falls on those without one. Its landing ends
// the whole catch: step 4 follows, the opponent is put on a whole pixel on the floor, and
// fighter47_thrown tells the figure piece that it may leave.
void catch_part7(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    FighterView* o = fv(other);
    anim_step_fighter(fighter);
    if (f->frame_cue) return;
    toss(fighter);
    if (!fighter_landed(other)) return;
    next(fighter);
    stage_shake(0);
    f->fighter47_part = 0;
    o->x_fixed = int32_t(uint32_t(o->x_fixed) & 0xFFFF0000u);
    fighter_snap_to_floor(other);
    o->reaction_extra = 1;
    effect_impact_pair(other, 0, 0);
    throw_grab(fighter, 67);
    f->fighter47_thrown = 1;
}

const FighterRoutine catch_parts[] = {catch_part0, catch_part1, catch_part2, catch_part3,
                                      catch_part4, catch_part5, catch_part6, catch_part7};
ModuleTableLog catch_parts_log{"fighter 47's catch parts", 0};

// The victim is posed after the part has run, so its facing, turn and animation match the frame
// the fighter has just stepped to and not the one before.
void rope_catch(Fighter* fighter) {
    fighter_run_table(catch_parts, fv(fighter)->fighter47_part, &catch_parts_log, fighter);
    fighter47_place_victim(fighter);
}

// ---------------------------------------------------------------- move 1: the grenades

void grenade_start(Fighter* fighter) {
    go(fighter, 1);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 47);
}

// One grenade of the next item; action_timer_2 counts those made.
void toss_grenade(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter47_spawn_shot(fighter, GRENADE, uint8_t(f->action_timer_2))) ++f->action_timer_2;
}

// The first grenade leaves here, and the timer then counts the further ones. The fighter steps
// back at 5.0 without slowing for as long as grenade_tosses runs.
void grenade_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!flash_then_clear(fighter, -37, 58)) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_short(fighter);
    fighter_set_motion(fighter, {-0x50000, 0, 0, 0});
    fighter_mirror_speed_x(fighter);
    f->action_timer_2 = 0;
    f->action_timer = int16_t(level_of(fighter) + 1);
    toss_grenade(fighter);
    anim_set_fighter(fighter, 2, 48);
    gsnd_fighter_common_sound(fighter, 63);
}

void grenade_tosses(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    // Each cue of 1 asks for one toss, and the cue is cleared so a frame held longer doesn't toss
    // twice. At level 0 the timer is 1: the first cue makes the second grenade and the next one
    // ends the step. That gives 2, 3 and 4 grenades by level.
    if (f->frame_cue == 1) {
        if (f->action_timer_2 == 2) gsnd_fighter_sound(fighter, 26);
        if (--f->action_timer < 0) {
            next(fighter);
            anim_set_fighter(fighter, 2, 49);
            return;
        }
        f->frame_cue = 0;
        toss_grenade(fighter);
    }
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 2: the falling bombs

void bombs_start(Fighter* fighter) {
    go(fighter, 1);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 62);
}

// Ends with the animation rather than on a cueless frame, so it can't use flash_then_clear. The
// end is tested before the cue, because otherwise a last frame without the mark 2 would start
// another flash.
void bombs_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        f->frame_cue = 0;
        f->super_flash = 0;
        hit_set_stop_short(fighter);
        anim_set_fighter(fighter, 2, 63);
        return;
    }
    if (f->frame_cue == 2) return;
    f->frame_cue = 2;
    f->super_flash = 1;
    effect_super_flash(fighter, -87, 49);
}

// A level gives 3, 5 or 7 bombs, all made on one cued frame. When one can't be made the loop goes
// on, and each of the others keeps its own item and place.
void bombs_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        const uint32_t count = 2 * level_of(fighter) + 3;
        for (uint32_t i = 0; i < count; ++i) {
            Fighter* bomb = fighter47_spawn_shot(fighter, KNIFE, bomb_items[i]);
            if (!bomb) continue;
            // The bomb's speed fields only carry its drop offset between this frame and its init.
            // knife_init copies them into its two timers before it writes the real speeds, so
            // nothing may move the shot before then.
            fv(bomb)->speed_x = fixed_of(bomb_drops[i][0]); // the drop offset, read at its init
            fv(bomb)->speed_y = fixed_of(bomb_drops[i][1]);
        }
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- move 3: the chained slide

void take_slide(Fighter* fighter) {
    const FighterMotion m = fighter_table_value(slides, fv(fighter)->attack_strength, &strength_log);
    fv(fighter)->speed_x = m.speed_x;
    fv(fighter)->accel_x = m.accel_x;
    fighter_mirror_speed_x(fighter);
}

// A marked frame plays the sound at once and books two more, each 16 frames after the last: the
// timer goes from 16 to 1 in 15 calls and the 16th plays. A new mark is not looked at until the
// booked ones are used up.
void slide_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    int sound = 0;
    if (f->chain_voices) {
        if (f->voice_timer <= 1) { // at 1 or below: a loaded state can carry 0
            --f->chain_voices;
            sound = 1;
        } else {
            --f->voice_timer;
        }
    } else if (f->frame_mark & 2) {
        f->chain_voices = 2;
        sound = 1;
    }
    if (!sound) return;
    f->voice_timer = 16;
    gsnd_fighter_sound(fighter, 41);
}

// Clears the follow-up flag and the input record, so that the input that started the move can't
// also count as the first chain. The two timers bound the slide and the time in which a follow-up
// is read.
void slide_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->cancel_blocked = 1;
    f->action_timer = f->action_timer_2 = 60;
    f->chain_asked = f->chain_voices = 0;
    cmd_clear_input(fighter_move_input(fighter, 3));
    take_slide(fighter);
    fighter_meter_gain(fighter, 4);
    fighter47_cpu_plan(fighter);
    anim_set_fighter(fighter, 2, 19);
}

// Steps 1 and 2: a chain on a marked frame, the timeout, or the follow-up's window.
template <uint32_t TIMEOUT, int LAST> void slide_chain(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer < 0) {
        go(fighter, 4);
        anim_set_fighter(fighter, 2, TIMEOUT);
    } else if ((f->frame_mark & 1) && f->chain_asked) {
        next(fighter);
        CommandInput* record = fighter_move_input(fighter, 3);
        f->chain_voices = 0;
        take_slide(fighter);
        // The second chain leads to the last slide, which takes no more follow-ups. It therefore
        // gets a shorter timer of 40, and neither the flag nor the input record is reset for
        // another read.
        if (LAST) {
            f->action_timer = 40;
            anim_set_fighter(fighter, 2, 21);
            fighter47_slide(fighter);
            return;
        }
        f->action_timer = f->action_timer_2 = 60;
        f->chain_asked = 0;
        cmd_clear_input(record);
        record->by_facing = 1;
        anim_set_fighter(fighter, 2, 20);
        return;
    } else {
        if (--f->action_timer_2 >= 0) fighter47_follow_up_pressed(fighter);
        anim_step_fighter(fighter);
    }
    fighter47_slide(fighter);
    slide_voice(fighter);
}

void slide_last(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer < 0) {
        f->cancel_blocked = 0;
        go(fighter, 4);
        anim_set_fighter(fighter, 2, 24);
        fighter47_slide(fighter);
        return;
    }
    anim_step_fighter(fighter);
    fighter47_slide(fighter);
    slide_voice(fighter);
}

// Closes both move 3 and move 7. The end is tested before the step, and the slide keeps running on
// cued frames, so speed left from the earlier step fades out instead of stopping dead.
void slide_stop(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    fighter47_slide(fighter);
}

// ---------------------------------------------------------------- move 4: the rise and knife

void rise_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->speed_y = f->accel_y = 0;
    f->chain_asked = 0;
    fighter_meter_gain(fighter, 4);
    fighter47_cpu_plan(fighter);
    anim_set_fighter(fighter, 2, 12 + fighter_strength_index(fighter, &strength_log));
}

// Buttons are read from the first frames on and kept in chain_asked, so a press before the feet
// leave the ground still throws the knife later. The cue of 1 is cleared to keep it from being
// taken as the next step's cue.
void rise_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->chain_asked) fighter47_read_button(fighter);
    if (f->frame_cue == 1) {
        next(fighter);
        f->frame_cue = 0;
        f->airborne = 1;
        fighter_set_motion(fighter,
                           {0, 0, fighter_table_value(rise_speeds, f->attack_strength, &strength_log),
                            fighter_table_value(rise_accels, f->attack_strength, &strength_log)});
        gsnd_fighter_sound(fighter, 8);
        gsnd_fighter_common_sound(fighter, 60);
    }
    anim_step_fighter(fighter);
}

// A landing of move 4 or 5 that ends the move: step 6 or 7 and the landing animation.
void land_at(Fighter* fighter, uint8_t step, uint32_t animation) {
    go(fighter, step);
    land(fighter);
    anim_set_fighter(fighter, 2, animation);
}

// The knife needs more than 24 pixels of height, so at exactly 24 the step still waits. A press
// made lower is remembered and used as soon as the height is reached. Without a press the fighter
// lands through step 6, past the knife steps.
void rise_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->chain_asked) fighter47_read_button(fighter);
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        land_at(fighter, 6, 18);
        return;
    }
    if (int32_t(f->y) - int32_t(f->floor_y) > 24 && f->chain_asked) {
        next(fighter);
        anim_set_fighter(fighter, 2, 15 + fighter_strength_index(fighter, &strength_log));
        return;
    }
    anim_step_fighter(fighter);
}

// This step doesn't move the fighter, so it hangs in the air during the throw. The strength of the
// follow-up press is both the knife's item, which selects its row of motion and start point, and
// its attack strength; the strength of the rise itself plays no part.
void rise_knife(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 1) {
        if (Fighter* knife = fighter47_spawn_shot(fighter, KNIFE, uint8_t(f->direction)))
            fv(knife)->attack_strength = f->direction;
        f->action_timer = 2;
        next(fighter);
        f->speed_x = 0;
        f->frame_cue = 0;
    }
    anim_step_fighter(fighter);
}

// Holds still for two frames and then falls from rest at 0.5 a frame. The knife intro uses it as
// its step 4, so whoever goes to this step must set action_timer first and put the falling routine
// directly after it.
void rise_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer >= 0) return;
    next(fighter);
    f->speed_y = 0;
    f->accel_y = -0x8000;
    f->frame_timer = 1;
    anim_step_fighter(fighter);
}

void rise_fall(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) land_at(fighter, 6, 18);
}

// ---------------------------------------------------------------- move 5: hop and charge

void hop_start(Fighter* fighter) {
    go(fighter, 1);
    fv(fighter)->chain_asked = 0;
    fighter47_cpu_plan(fighter);
    anim_set_fighter(fighter, 2, 32);
}

// Leaves the ground backward at 5.0 and upward at 4.5, on the first frame that has a cue of any
// value.
void hop_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        next(fighter);
        f->airborne = 1;
        fighter_set_motion(fighter, {-0x50000, 0x1800, 0x48000, -0x5000});
        fighter_mirror_speed_x(fighter);
        gsnd_fighter_sound(fighter, 8);
        gsnd_fighter_common_sound(fighter, 60);
    }
    anim_step_fighter(fighter);
}

// Takes punches only and records them just once, so the first punch fixes the charge's strength.
// hop_fly calls it on cueless frames and hop_crouch on every frame.
void hop_read(Fighter* fighter) {
    if (!fv(fighter)->chain_asked && follow_up_button(fighter, PUNCHES)) fv(fighter)->chain_asked = 1;
}

// connected is cleared on landing, before the charge can begin, because charge reads it as a sign
// that its own blow has landed and would otherwise rebound on its first frame.
void hop_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 0) hop_read(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->connected = 0;
    land(fighter);
    anim_set_fighter(fighter, 2, 33);
}

// The landing animation is the last chance to press. Without a punch the move ends in a crouch and
// gives no meter, since the gain is made only here, when the charge really starts. The punch's
// strength sets the length, 16, 20 or 24 frames, and the animation, 34 to 36.
void hop_crouch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    hop_read(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    if (!f->chain_asked) {
        fighter_return_to_crouch(fighter);
        return;
    }
    next(fighter);
    fighter_meter_gain(fighter, 4);
    gsnd_common48(fighter);
    gsnd_fighter_sound(fighter, 29);
    f->action_timer_2 = 7;
    f->speed_y = f->accel_y = 0;
    f->action_timer = fighter_table_value(charge_frames, uint8_t(f->direction), &charge_log);
    f->speed_x = 0x30000;
    f->accel_x = 0x8000;
    fighter_mirror_speed_x(fighter);
    static const uint8_t charges[] = {0, 1, 2};
    anim_set_fighter(fighter, 2, 34u + fighter_table_value(charges, uint8_t(f->direction), &charge_log));
}

// Moves first and then looks for a reason to stop. Of the wall values 2 is the right wall and 1
// the left, so the wall ahead depends on the facing. A hit or that wall sends the fighter to the
// rebound; otherwise the time runs out and steps 5 and 6 are skipped for the closing step 7.
void charge(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    const int wall_ahead = f->faces_right ? f->at_wall == 2 : f->at_wall == 1;
    if (f->connected || wall_ahead) {
        next(fighter);
        f->airborne = 1;
        fighter_set_motion(fighter, {-0x20000, -0x1000, 0x80000, -0x8000});
        fighter_mirror_speed_x(fighter);
        anim_step_fighter(fighter);
        return;
    }
    if (--f->action_timer < 0) {
        go(fighter, 7);
        f->x_fixed = int32_t(uint32_t(f->x_fixed) & 0xFFFF0000u);
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        anim_set_fighter(fighter, 2, 38);
        return;
    }
    f->action_timer_2 = int16_t((f->action_timer_2 + 1) & 7);
    anim_step_fighter(fighter);
}

// The backward leap that charge has set is not moved here. The fighter stays in place until this
// animation is over, and charge_fall is the first to use those speeds.
void charge_rebound(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fv(fighter)->airborne = 1;
    next(fighter);
    anim_set_fighter(fighter, 2, 37);
}

void charge_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    go(fighter, 7);
    f->x_fixed = int32_t(uint32_t(f->x_fixed) & 0xFFFF0000u);
    land(fighter);
    anim_set_fighter(fighter, 2, 38);
}

// ---------------------------------------------------------------- move 6: the wall kick-off

void wall_start(Fighter* fighter) {
    go(fighter, 1);
    fv(fighter)->chain_asked = 0;
    fighter_meter_gain(fighter, 4);
    fighter47_cpu_plan(fighter);
    anim_set_fighter(fighter, 2, 39);
}

void wall_jump(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    f->airborne = 1;
    const int64_t apart =
        magnitude(int32_t(uint32_t(fv(fighter_other(fighter))->x_fixed) - uint32_t(f->x_fixed)));
    // The jump goes backward, away from the opponent, and is faster the farther apart the two are,
    // so that it reaches the wall behind. With 96 pixels between them it is (96 + 384) / 32 = 15
    // pixels a frame. The sum is taken in 64 bits so that it can't overflow.
    const int32_t speed = int32_t(-(apart + (int64_t(384) << 16)) / 32);
    fighter_set_motion(fighter, {speed, 0, 0x68000, -0x4800});
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 40);
    gsnd_fighter_sound(fighter, 6);
    gsnd_fighter_common_sound(fighter, 60);
}

// The landing that ends move 6 (step 6, animation 43).
void wall_land(Fighter* fighter) {
    land_at(fighter, 6, 43);
}

// The wall behind is value 1 when facing right and 2 when facing left, the opposite of charge. It
// is taken only from 48 pixels up; lower than that the fighter flies on and ends the move on the
// floor.
void wall_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (int32_t(f->y) < int32_t(f->floor_y)) {
        wall_land(fighter);
        return;
    }
    const int wall_behind = f->faces_right ? f->at_wall == 1 : f->at_wall == 2;
    if (int32_t(f->y) - int32_t(f->floor_y) >= 48 && wall_behind) {
        next(fighter);
        f->speed_y = f->accel_y = 0;
        anim_set_fighter(fighter, 2, 41);
        gsnd_common49(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

// The wall's button read: attack_strength and attack_is_kick from the press.
void wall_read(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->chain_asked) return;
    if (!fighter_is_human(fighter)) {
        if (!fighter47_cpu_follow_up(fighter)) return;
        f->chain_asked = 255;
        f->attack_strength = f->computer_strength;
        f->attack_is_kick = f->computer_kick;
        return;
    }
    if (!(pressed_word(fighter) & changed_word(fighter) & (PUNCHES | KICKS))) return;
    const uint16_t changed = changed_word(fighter);
    f->chain_asked = 255;
    f->attack_is_kick = !(changed & PUNCHES) && (changed & KICKS);
    f->attack_strength = strength_pressed(changed);
}

// A press made while clinging to the wall is kept, so wall_kick can attack on its first frame. The
// kick-off goes forward at 6.0 and upward at 9.0.
void wall_hold(Fighter* fighter) {
    wall_read(fighter);
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    fighter_set_motion(fighter, {0x60000, 0, 0x90000, -0x8000});
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 42);
}

// A human holding forward or back drifts that many pixels toward the held side.
void drift(Fighter* fighter, int32_t pixels) {
    if (!fighter_is_human(fighter)) return;
    const uint16_t held = fighter_button_word(fv(fighter)->buttons, 0);
    if (held & FORWARD)
        fighter_nudge_forward(fighter, pixels);
    else if (held & BACK)
        fighter_nudge_forward(fighter, -pixels);
}

// Whether two kicks pressed twice start the floor bounce now (airborne, falling, within 32 of
// the floor by the unsigned test the game makes).
int bounce_asked(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return cmd_two_kicks_again_pressed(fighter) && f->airborne && f->speed_y < 0 &&
           uint16_t(f->floor_y + 32) >= uint16_t(f->y);
}

// Used by the command check and from within wall_kick. Anything but forward, including no
// direction at all, gives the backward bounce. After this the running step belongs to move 12, so
// a caller has to return without touching the fighter again.
void start_bounce(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->direction = (fighter_button_word(f->buttons, 0) & FORWARD) ? 1 : int8_t(-1);
    fighter_mark_special_start(fighter);
    face_opponent(fighter);
    f->move_number = 12;
    f->attacking = 0;
}

// The bounce is tested before the attack, so two kicks near the floor bounce even if wall_read has
// just taken one of them. With no press the fighter keeps flying and may land.
void wall_kick(Fighter* fighter) {
    FighterView* f = fv(fighter);
    wall_read(fighter);
    fighter_update_object_move(fighter);
    drift(fighter, 3);
    if (bounce_asked(fighter)) {
        start_bounce(fighter);
        return;
    }
    if (!f->chain_asked) {
        if (fighter_landed(fighter))
            wall_land(fighter);
        else
            anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    const uint32_t s = fighter_strength_index(fighter, &strength_log);
    // Down with the medium kick halves the forward speed and uses animation 57, just as in
    // fighter47_jump_attack_start. Everything else takes animations 24 to 26 for punches and 27 to
    // 29 for kicks, from group 3.
    if (f->attack_is_kick && s == 1 && (f->held_for_moves & DOWN)) {
        anim_set_fighter(fighter, 2, 57);
        f->speed_x /= 2;
    } else {
        anim_set_fighter(fighter, 3, (f->attack_is_kick ? 27 : 24) + s);
    }
    f->direction = 1;
}

void wall_strike(Fighter* fighter) {
    fighter_update_object_move(fighter);
    drift(fighter, 5);
    if (fighter_landed(fighter)) wall_land(fighter);
}

// ---------------------------------------------------------------- move 7: back step and leap

void back_step_start(Fighter* fighter) {
    go(fighter, 1);
    fighter47_cpu_plan(fighter);
    fighter_set_motion(fighter, {-0x50000, 0, 0, 0});
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 25 + fighter_strength_index(fighter, &strength_log));
    gsnd_fighter_common_sound(fighter, 63);
    gsnd_fighter_sound(fighter, 13);
}

// While the frames have no cue a punch turns the step back into the leap. The changed word is
// masked with PUNCHES before the strength is read. Without a press the step ends in a crouch,
// after giving the opponent 5 frames in which it can't be thrown.
void back_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 0) {
        const int asked = fighter_is_human(fighter)
                              ? (pressed_word(fighter) & changed_word(fighter) & PUNCHES) != 0
                              : fighter47_cpu_follow_up(fighter);
        if (asked) {
            f->direction = strength_pressed(changed_word(fighter) & PUNCHES);
            fighter_meter_gain(fighter, 4);
            anim_set_fighter(fighter, 2, 28u + uint8_t(f->direction));
            next(fighter);
            return;
        }
    }
    fighter_update_object_move(fighter);
    if (fighter_animation_ended(fighter)) {
        fv(fighter_other(fighter))->throw_invulnerable_time = 5;
        fighter_return_to_crouch(fighter);
        gsnd_common64_65(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

// The punch chosen during the back step sets how far the leap goes, at 3.0, 4.5 or 6.0 forward;
// the upward speed of 9.5 is the same for all. It waits for the first frame without a cue.
void leap_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 0) {
        next(fighter);
        f->airborne = 1;
        fighter_set_motion(fighter, {fighter_table_value(leap_speeds_x, uint8_t(f->direction), &strength_log),
                                     0x1000, 0x98000, -0xA000});
        fighter_mirror_speed_x(fighter);
    }
    anim_step_fighter(fighter);
}

void leap_fly(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    land(fighter);
    anim_set_fighter(fighter, 2, 31);
}

// ---------------------------------------------------------------- move 9: the taunt

void taunt_start(Fighter* fighter) {
    go(fighter, 1);
    fv(fighter)->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    fighter_voice_own16_or_17(fighter);
    anim_set_fighter(fighter, 2, 46);
}

// The bomb seen on screen and the blast that hits are two objects, and the blast follows the bomb
// through the link set here. The bomb must exist first, and without one no blast is made. If only
// the blast is refused, the bomb still bounces and bursts but hits nothing.
void taunt_bomb(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    next(fighter);
    f->frame_cue = 0;
    Object* bomb = fighter47_spawn_piece(fighter, TAUNT_BOMB, 0);
    if (!bomb) return;
    if (Fighter* blast = fighter47_spawn_shot(fighter, BLAST, 0)) fv(blast)->linked_bomb = bomb;
}

// ---------------------------------------------------------------- moves 10, 11 and 12

void counter_start(Fighter* fighter) {
    go(fighter, 1);
    low_slide_start(fighter);
    anim_set_fighter(fighter, 2, 44);
}

// For a human the command check has already put the direction in place. The computer doesn't come
// that way, so its planned walking direction is taken instead.
void flip_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    if (!fighter_is_human(fighter)) f->direction = f->computer_walk_direction;
    anim_set_fighter(fighter, 2, 8);
}

// At the end of the crouch the fighter leaves the move's own table: the routine levels are set to
// 1, 0, 3, 1 and other routines finish the jump. That is why move 11 has two steps and no landing.
void flip_jump(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter)) return;
    fighter_set_levels(fighter, 1, 0, 3, 1);
    f->airborne = 1;
    f->crouching = 0;
    if (int8_t(f->direction) >= 0) {
        fighter_set_motion(fighter, {0x78000, -0x500, 0x70000, -0x5A00});
        fighter_mirror_speed_x(fighter);
        anim_set_fighter(fighter, 2, 10);
    } else {
        fighter_set_motion(fighter, {-0x78000, 0x500, 0x74000, -0x5A00});
        fighter_mirror_speed_x(fighter);
        anim_set_fighter(fighter, 2, 11);
    }
}

// The animation is chosen by height while falling: more than 32 pixels up it plays on, from 32
// down to 17 it is 6, and from 16 down it is 7. Near the floor it is set anew each frame and so
// holds its first frame.
void bounce_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_move_and_land_test(fighter)) {
        next(fighter);
        fighter_snap_to_floor(fighter);
        f->airborne = 0;
        f->attacking = 0;
        anim_set_fighter(fighter, 2, 2);
        return;
    }
    const int32_t height = int32_t(f->y) - int32_t(f->floor_y);
    if (height <= 16)
        anim_set_fighter(fighter, 2, 7);
    else if (height <= 32)
        anim_set_fighter(fighter, 2, 6);
    else
        anim_step_fighter(fighter);
}

// Runs the first frame of the fall at once, so no frame is lost between the command and the
// motion. The speeds of the jump or wall kick are kept, and only the pull is changed.
void bounce_start(Fighter* fighter) {
    go(fighter, 1);
    fv(fighter)->accel_y = -0x6000;
    fighter_meter_gain(fighter, 4);
    bounce_fall(fighter);
}

// The direction stored by start_bounce decides the way: forward at 3.5 or backward at 4.0, both
// 5.0 upward and with their own animations.
void bounce_up(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    f->airborne = 1;
    if (int8_t(f->direction) >= 0) {
        fighter_set_motion(fighter, {0x38000, -0x500, 0x50000, -0x5000});
        fighter_mirror_speed_x(fighter);
        anim_set_fighter(fighter, 2, 3);
    } else {
        fighter_set_motion(fighter, {-0x40000, 0x500, 0x50000, -0x5000});
        fighter_mirror_speed_x(fighter);
        anim_set_fighter(fighter, 2, 4);
    }
}

// As soon as the bounce begins to fall it is handed to the levels 1, 0, 3, 1, as flip_jump does.
// The landing below is thus for a fighter that meets the floor while its speed is still upward or
// zero.
void bounce_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->speed_y < 0) {
        fighter_set_levels(fighter, 1, 0, 3, 1);
        return;
    }
    if (!fighter_move_and_land_test(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_snap_to_floor(fighter);
    f->airborne = 0;
    f->attacking = 0;
    gsnd_common64_65(fighter);
    anim_set_fighter(fighter, 2, 5);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {rope_start, rope_flash, rope_cast, rope_catch, fighter_step_then_stand};
// In these tables a routine's place is its step number, and the steps jump by number:
// grenade_start goes to 1, slide_chain and slide_last to 4, the charge to 7. Adding or moving an
// entry means changing those numbers too.
const FighterRoutine move1[] = {grenade_start, grenade_flash, grenade_tosses, fighter_step_then_stand};
const FighterRoutine move2[] = {bombs_start, bombs_flash, bombs_throw};
const FighterRoutine move3[] = {slide_start, slide_chain<22, 0>, slide_chain<23, 1>, slide_last, slide_stop};
const FighterRoutine move4[] = {rise_start, rise_take_off,          rise_fly, rise_knife, rise_hold,
                                rise_fall,  fighter_step_then_stand};
const FighterRoutine move5[] = {hop_start, hop_off,        hop_fly,     hop_crouch,
                                charge,    charge_rebound, charge_fall, fighter_step_then_stand};
const FighterRoutine move6[] = {
    wall_start, wall_jump, wall_fly, wall_hold, wall_kick, wall_strike, fighter_step_then_stand};
const FighterRoutine move7[] = {back_step_start, back_step, leap_off, leap_fly, slide_stop};
const FighterRoutine move9[] = {taunt_start, taunt_bomb, fighter_step_then_stand};
const FighterRoutine move10[] = {counter_start, low_slide};
const FighterRoutine move11[] = {flip_start, flip_jump};
const FighterRoutine move12[] = {bounce_start, bounce_fall, bounce_up, bounce_rise, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 47", 0, 0};
// Indexed by move_number, 0 to 12. There is no move 8, and its empty place keeps the later numbers
// right; fighter47_cpu_move_ready refuses it as well.
const FighterMove moves[] = {
    fighter_move(move0),  fighter_move(move1),  fighter_move(move2), fighter_move(move3), fighter_move(move4),
    fighter_move(move5),  fighter_move(move6),  fighter_move(move7), FIGHTER_NO_MOVE,     fighter_move(move9),
    fighter_move(move10), fighter_move(move11), fighter_move(move12)};

// ---------------------------------------------------------------- throws

void throw_turn(Fighter* fighter) {
    // A human's throw simply turns the fighter round. The computer ignores its present facing and
    // turns away from the middle of the screen: right of the middle it faces right, otherwise
    // left.
    FighterView* f = fv(fighter);
    if (fighter_is_human(fighter))
        f->faces_right ^= 1;
    else
        f->faces_right = int32_t(stage_screen_view()->scroll) < int32_t(f->x) ? 1 : 0;
}

void throw_a_start(Fighter* fighter) {
    go(fighter, 1);
    throw_turn(fighter);
    anim_set_fighter(fighter, 2, 0);
}

void throw_a_grab(Fighter* fighter) {
    if (fv(fighter)->frame_cue) {
        next(fighter);
        throw_grab(fighter, 38);
    }
    anim_step_fighter(fighter);
}

// The pose mark is cleared here because throw_b_rise may set it, and piece_frame_up gives the
// clinging pieces another palette while it is 1. A mark left from an earlier throw would colour
// the new pieces from the start.
void throw_b_start(Fighter* fighter) {
    go(fighter, 1);
    throw_turn(fighter);
    fv(fighter)->fighter47_pose_mark = 0;
    anim_set_fighter(fighter, 2, 1);
    throw_place_thrower(fighter);
}

// While the frames carry a cue the thrower is kept placed for the hold. On the first cueless frame
// three pieces are made to cling to the opponent, items 0 to 2, each with its own animation and
// offset.
void throw_b_hold(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue) {
        throw_place_thrower(fighter);
        return;
    }
    next(fighter);
    fv(fighter_other(fighter))->effect_mark = 0;
    for (uint8_t item = 0; item < 3; ++item)
        fighter47_spawn_piece(fighter, CLINGING, item);
}

// The leap and the steps after it pose the victim last, after the fighter's animation has moved
// on. The jump goes 10.0 forward and 2.5 upward, and its cue is cleared so that throw_b_rise waits
// for a new one.
void throw_b_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        next(fighter);
        f->airborne = 1;
        f->frame_cue = 0;
        fighter_set_motion(fighter, {0xA0000, -0x2000, 0x28000, -0x4000});
        fighter_mirror_speed_x(fighter);
    }
    fighter47_place_victim(fighter);
}

// reaction_extra on the opponent picks between two endings. Here it sets the pose mark, which
// shifts the pieces' palette, and plays a sound; throw_b_release reads it again to choose hit
// entry 39 or 40.
void throw_b_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        next(fighter);
        f->frame_cue = 0;
        if (fv(fighter_other(fighter))->reaction_extra) {
            f->fighter47_pose_mark = 1;
            gsnd_fighter_sound(fighter, 26);
        }
    }
    fighter47_place_victim(fighter);
}

// The opponent's position loses its fraction before the throw is dealt, so it starts its own
// flight from a whole pixel.
void throw_b_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    FighterView* o = fv(fighter_other(fighter));
    fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) {
        fighter47_place_victim(fighter);
        return;
    }
    next(fighter);
    f->frame_cue = 0;
    o->x_fixed = int32_t(uint32_t(o->x_fixed) & 0xFFFF0000u);
    throw_grab(fighter, o->reaction_extra ? 39 : 40);
}

void throw_b_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        fighter47_place_victim(fighter);
        return;
    }
    next(fighter);
    f->x_fixed = int32_t(uint32_t(f->x_fixed) & 0xFFFF0000u);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    gsnd_common64_65(fighter);
    f->frame_timer = 1;
    anim_step_fighter(fighter);
}

const FighterRoutine throw_a[] = {throw_a_start, throw_a_grab, fighter_end_turn_then_stand};
const FighterRoutine throw_b[] = {throw_b_start,
                                  throw_b_hold,
                                  throw_b_leap,
                                  throw_b_rise,
                                  throw_b_release,
                                  throw_b_land,
                                  fighter_end_turn_then_stand};
ModuleTableLog throw_a_log{"fighter 47's throw A", 0};
ModuleTableLog throw_b_log{"fighter 47's throw B", 0};

// ---------------------------------------------------------------- intros

void intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (game_state_view()->winner_side == int8_t(f->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    f->y_fixed = fixed_of(int32_t(f->floor_y) + 240);
    anim_set_fighter(fighter, 0, 36);
    f->effect_mark = 1;
}

void intro_drop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held()) return;
    next(fighter);
    f->airborne = 1;
    f->speed_y = 0;
    f->accel_y = -0x2000;
    anim_step_fighter(fighter);
}

// Only the height moves, and being exactly at floor height already counts as landed.
void intro_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (int32_t(f->y) > int32_t(f->floor_y)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->speed_y = f->accel_y = 0;
    land(fighter);
    anim_set_fighter(fighter, 0, 17);
}

// The intros' last step: at the animation's end standing, out of the intro, marks cleared.
template <int EDGE> void intro_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_set_levels(fighter, 1, 0, 0, 0);
    f->in_intro = 0;
    f->effect_mark = 0;
    if (EDGE) f->edge_free = 0;
    anim_set_fighter(fighter, 0, 0);
}

// The start is 356 pixels to the right of the given place for side 0 and as far to the left for
// side 1, 64 pixels above the floor. edge_free and effect_mark stay set until the last step.
void knife_intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->x_fixed = fighter_fixed_add(f->x_fixed, fixed_of(fighter_side_of(fighter) == 0 ? 356 : -356));
    f->y_fixed = fixed_of(int32_t(f->floor_y) + 64);
    anim_set_fighter(fighter, 0, 80);
    f->edge_free = 1;
    f->effect_mark = 1;
    f->action_timer = 48;
}

// The 48 frames are counted only while the intros aren't held back, so a long hold doesn't use
// them up. The leap then goes 8.9 pixels a frame sideways, given as a backward speed before
// mirroring.
void knife_intro_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held()) return;
    if (--f->action_timer > 0) return;
    next(fighter);
    f->action_timer = 0;
    f->airborne = 1;
    fighter_set_motion(fighter, {-0x8E666, 0, 0x58000, -0x4000});
    gsnd_fighter_sound(fighter, 13);
    gsnd_fighter_common_sound(fighter, 60);
    fighter_mirror_speed_x(fighter);
}

void knife_intro_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (f->frame_cue != 1) return;
    next(fighter);
    f->frame_cue = 0;
}

// The intro's knife is item 6 with strength 0. The timer of 2 is meant for rise_hold, which runs
// next, and speed_x is cleared so that the fall after it goes straight down.
void knife_intro_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    if (Fighter* knife = fighter47_spawn_shot(fighter, KNIFE, 6)) fv(knife)->attack_strength = 0;
    f->action_timer = 2;
    next(fighter);
    f->speed_x = 0;
    f->frame_cue = 0;
}

void knife_intro_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    // Whatever the leap added up to, the fighter ends at exactly -100 or 100, by side. The mask
    // keeps the index within the two entries.
    f->x_fixed = intro_landing_x[fighter_side_of(fighter) & 1];
    gsnd_common64_65(fighter);
    anim_set_fighter(fighter, 2, 18);
}

const FighterRoutine intro_first[] = {intro_start, intro_drop, intro_fall, intro_finish<0>};
const FighterRoutine intro_knife[] = {knife_intro_start, knife_intro_wait, knife_intro_leap,
                                      knife_intro_throw, rise_hold,        knife_intro_land,
                                      intro_finish<1>};
ModuleTableLog intro_first_log{"fighter 47's intro", 0};
ModuleTableLog intro_knife_log{"fighter 47's intro against fighter 42", 0};

// ---------------------------------------------------------------- win and lose poses

void pose_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    face_opponent(fighter);
    f->fighter47_pose_mark = 0;
    anim_set_fighter(fighter, 0, 0);
}

// win_pose_draw holds the pose plus 1, with 0 asking for a random draw, and is then overwritten
// with the pose itself. A 2 therefore gives pose 1, its step table and animation 45. This has to
// run only once for each pose, as the stored number means something else afterwards.
void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->fighter47_step = 0;
    f->action_timer = 102;
    int32_t p = int32_t(f->win_pose_draw) - 1;
    if (p < 0) p = int32_t(win_draws[matchobj_random() & 15]) - 1;
    const GameStateView* g = game_state_view();
    // Pose 1 blows the opponent up, driving its position and animations, so while the logic is
    // paused or the controls are frozen the plain pose 5 takes its place.
    if (p == 1 && (g->logic_paused || g->controls_frozen)) p = 5;
    f->win_pose_draw = uint8_t(p);
    f->item = uint8_t(p);
    if (p != 1) gsnd_fighter_table_sound(fighter, (matchobj_random() & 1) ? 2 : 1);
    anim_set_fighter(fighter, 0, 44u + uint32_t(p));
}

// The poses' countdown to the end mark.
void pose_countdown(Fighter* fighter) {
    // Zero means stopped, so the end is marked once and not again on each later frame. A pose can
    // wind the timer up anew, as pose_blown does with 114 on its cue 4.
    FighterView* f = fv(fighter);
    if (f->action_timer == 0) return;
    if (--f->action_timer == 0) fighter_mark_pose_end(fighter);
}

void pose_scenery(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 1) {
        // The piece enters 240 pixels above the floor. Its column is turned into a stage position
        // by the scroll: column 192 is the middle of the screen and 40 is 152 pixels left of it.
        // option_row must be filled before the piece first runs, as scenery_init takes its
        // animation from there.
        const PosePiece row = fighter_table_value(pose_pieces, f->frame_mark & 15u, &pose_pieces_log);
        if (Object* piece = fighter47_spawn_piece(fighter, row.number, 0)) {
            FighterView* p = place_of(piece);
            p->y_fixed = fixed_of(int32_t(f->floor_y) + 240);
            p->x_fixed = fixed_of(row.x + int32_t(stage_screen_view()->scroll) - 192);
            view(piece)->option_row = row.animation;
        }
        f->frame_cue = 0;
    }
    anim_step_fighter(fighter);
}

void pose_plain(Fighter* fighter) {
    anim_step_fighter(fighter);
}

// Pose 1 and the lose pose: the bomb's cues (1 made it before), the launch of who flies.
void bomb_armed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue != 2) return;
    ++f->fighter47_step;
    f->frame_cue = 0;
    f->fighter47_pose_mark = 1;
}

// Goes on to the next step whether or not the bomb could be made, unlike lose_bomb, so a full
// object list costs the winner's pose its bomb but doesn't stop it.
void blown_bomb(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue != 1) return;
    fighter47_spawn_piece(fighter, WIN_BOMB, 0);
    ++f->fighter47_step;
    f->frame_cue = 0;
}

// The winner's own vertical speeds are borrowed for the opponent's flight: 5.75 upward with a pull
// of about 0.33. The winner itself isn't moved by pose_blown, so the two can't clash, and
// blown_fall continues from these fields.
void blown_launch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    if (f->frame_cue != 3) return;
    ++f->fighter47_step;
    f->frame_cue = 0;
    f->speed_y = 0x5C000;
    f->accel_y = -0x5400;
    fv(other)->airborne = 1;
    fighter47_spawn_flares(other);
    gsnd_fighter_common_sound(other, 80);
    anim_set_fighter(other, 1, 19);
}

// The opponent driven by the fighter's own speed_y and accel_y until it lands.
template <uint32_t ANIMATION, int SOUND> void blown_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    FighterView* o = fv(other);
    o->y_fixed = fighter_fixed_add(o->y_fixed, f->speed_y);
    f->speed_y = fighter_fixed_add(f->speed_y, f->accel_y);
    if (!fighter_landed(other)) {
        anim_step_fighter(other);
        return;
    }
    ++f->fighter47_step;
    o->airborne = 0;
    fighter_snap_to_floor(other);
    f->action_timer_2 = 4;
    anim_set_fighter(other, 1, ANIMATION);
    gsnd_fighter_common_sound(other, SOUND);
}

// The opponent rests until the fourth call and then bounces once more, lower, at 2.5 upward.
void blown_rest(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    if (--f->action_timer_2 > 0) { // at 1 or below: a loaded state can carry 0
        anim_step_fighter(other);
        return;
    }
    ++f->fighter47_step;
    fv(other)->airborne = 1;
    anim_set_fighter(other, 1, 21);
    f->speed_y = 0x28000;
    f->accel_y = -0x4800;
}

void blown_lying(Fighter* fighter) {
    anim_step_fighter(fighter_other(fighter));
}

const FighterRoutine blown_steps[] = {blown_bomb, bomb_armed,         blown_launch, blown_fall<20, 50>,
                                      blown_rest, blown_fall<22, 51>, blown_lying};
ModuleTableLog blown_log{"fighter 47's win pose 1", 0};

// The current step runs before the animation moves on, so each step sees the cue of the frame
// being shown. The steps clear the cues they take, which keeps one cue from driving two steps.
void pose_blown(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_run_table(blown_steps, f->fighter47_step, &blown_log, fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 4) {
        f->frame_cue = 0;
        f->action_timer = 114;
    }
}

const FighterRoutine win_poses[] = {pose_scenery, pose_blown,   pose_scenery,
                                    pose_scenery, pose_scenery, pose_plain};
ModuleTableLog win_poses_log{"fighter 47's win poses", 0};
ModuleTableLog win_rows_log{"fighter 47's win rows", 0};

// The pose is read from item, where win_choose stored it, and passes through a checked table
// before it picks the routine. The countdown runs first, for every pose.
void win_play(Fighter* fighter) {
    pose_countdown(fighter);
    static const uint8_t poses_by_item[] = {0, 1, 2, 3, 4, 5};
    const uint8_t pose = fighter_table_value(poses_by_item, fv(fighter)->item, &win_rows_log);
    fighter_run_table(win_poses, pose, &win_poses_log, fighter);
}

const FighterRoutine win_steps[] = {pose_start, fighter_next_unless_slowed, win_choose, win_play};
ModuleTableLog win_steps_log{"fighter 47's win pose", 0};

// The lose pose: its own bomb at the feet (tried again while its cue lasts), then the fall.
void lose_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->fighter47_step = 0;
    f->action_timer = 120;
    anim_set_fighter(fighter, 0, f->round_result == 2 ? 43 : 42);
}

// The step is left only when the bomb has really been made. If that fails the cue stays set, and
// the attempt is repeated on the next frame.
void lose_bomb(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue != 1 || !fighter47_spawn_piece(fighter, LOSE_BOMB, 0)) return;
    ++f->fighter47_step;
    f->frame_cue = 0;
}

// The sideways speeds are cleared because lose_fall moves the fighter with its full motion, not
// just its height as in blown_fall. Speed left from the fight would otherwise carry it away. The
// heights and animations are those of the winner's version.
void lose_launch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue != 3) return;
    ++f->fighter47_step;
    f->speed_x = f->accel_x = 0;
    f->frame_cue = 0;
    fighter47_spawn_flares(fighter);
    gsnd_fighter_common_sound(fighter, 80);
    f->speed_y = 0x5C000;
    f->accel_y = -0x5400;
    f->airborne = 1;
    anim_set_fighter(fighter, 1, 19);
}

template <uint32_t ANIMATION, int SOUND> void lose_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    ++f->fighter47_step;
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    f->action_timer_2 = 4;
    anim_set_fighter(fighter, 1, ANIMATION);
    gsnd_fighter_common_sound(fighter, SOUND);
}

void lose_rest(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer_2 > 0) return; // at 1 or below: a loaded state can carry 0
    ++f->fighter47_step;
    f->airborne = 1;
    f->speed_y = 0x28000;
    f->accel_y = -0x4800;
    anim_set_fighter(fighter, 1, 21);
}

void lose_lying(Fighter*) {}

const FighterRoutine lose_falls[] = {lose_bomb, bomb_armed,        lose_launch, lose_fall<20, 50>,
                                     lose_rest, lose_fall<22, 51>, lose_lying};
ModuleTableLog lose_falls_log{"fighter 47's lose pose", 0};

// One animation step a frame is made here for all steps, which is why lose_fall and lose_rest
// don't step it and lose_lying has nothing to do.
void lose_play(Fighter* fighter) {
    pose_countdown(fighter);
    fighter_run_table(lose_falls, fv(fighter)->fighter47_step, &lose_falls_log, fighter);
    anim_step_fighter(fighter);
}

const FighterRoutine lose_steps[] = {pose_start, fighter_next_unless_slowed, lose_choose, lose_play};
ModuleTableLog lose_steps_log{"fighter 47's lose steps", 0};

// ---------------------------------------------------------------- kind 265: the pieces

const int8_t blast_dust[][2] = {{16, 32},  {32, 48},  {-16, 64}, {-32, 80}, {-36, 40}, {-52, 56},
                                {36, 72},  {52, 88},  {72, 36},  {88, 52},  {-72, 68}, {-88, 84},
                                {-56, 24}, {-72, 40}, {24, 56},  {24, 72}};
const uint8_t clinging_animations[] = {83, 84, 85};
const int8_t clinging_offsets[][2] = {{0, 0}, {-7, -2}, {-17, -3}};
const FighterMotion fly_offs[] = {{0x30000, -0x1000, 0xA0000, -0x8000},
                                  {0x60000, 0x2000, 0xB0000, -0x8000},
                                  {-0x30000, -0x3000, 0xC0000, -0x8000},
                                  {-0x60000, 0x1000, 0x80000, -0x8000}};
ModuleTableLog items_log{"fighter 47's piece items", 0};
ModuleTableLog piece_log{"fighter 47's pieces", 0};
ModuleTableLog piece_steps_log{"fighter 47's piece steps", 0};
ModuleTableLog piece_stages_log{"fighter 47's piece stages", 0};

// Whether the shots hold still this frame (a super flash or the frozen game).
int shots_held(void) {
    return fighter_super_flash_active() || game_state_view()->frozen;
}

Fighter* parent_of(Object* object) {
    return fighter_object_owner(object);
}
int clock_held(void) {
    return uint16_t(game_state_view()->clock_hold) == 0xFFFF;
}

// Drawn like the parent: shown, its graphics, palette and facing, its look, the pieces' view
// reach and blend 4/5; object animation n of the parent's table.
void drawn_like(Object* object, Fighter* parent, uint32_t n) {
    ObjectView* o = view(object);
    const FighterView* p = fv(parent);
    o->active = 1;
    o->graphics = p->graphics;
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = p->faces_right;
    fighter_object_follow(object, parent, FighterObjectLook{0, 0, 0});
    o->view_reach[0] = o->view_reach[1] = 0x10;
    o->view_reach[2] = o->view_reach[3] = 0x20;
    o->blend_source = 4;
    o->blend_destination = 5;
    o->draw_mark = 1;
    fighter_object_animation(object, parent, n);
}

void piece_step(Object* object) {
    anim_step_object(object);
}
// Raising substate from 1 to 2 takes the piece to the third routine of its row in piece_steps,
// which begins its removal.
void piece_step_to_end(Object* object) {
    anim_step_object(object);
    if (fighter_object_animation_ended(object)) ++view(object)->substate;
}

// The dust and the blasts' sound at the piece's place (one draw for each cloud).
void blast_clouds(Object* object) {
    Fighter* at = reinterpret_cast<Fighter*>(object);
    effect_dust_clouds(at, 0, 16);
    gsnd_side_sound(object, 81);
    for (int i = 0; i < 2; ++i) {
        const int8_t* d = blast_dust[matchobj_random() & 15];
        effect_dust_clouds(at, d[0], d[1]);
        gsnd_side_sound(object, 81);
    }
}

// The floor the piece falls to (its parent's), and the piece put on it.
int below_floor(Object* object, Fighter* parent) {
    return int32_t(place_of(object)->y) < int32_t(fv(parent)->floor_y);
}
void onto_floor(Object* object, Fighter* parent) {
    place_of(object)->y_fixed = fixed_of(fv(parent)->floor_y);
}

// Numbers 2 and 7: the fall that blows up on the floor.
void blast_fall(Object* object) {
    Fighter* parent = parent_of(object);
    move_freely(place_of(object));
    if (below_floor(object, parent)) {
        ++view(object)->substate;
        onto_floor(object, parent);
        blast_clouds(object);
    }
    anim_step_object(object);
}

// The speed that covers the gap between the two fighters in 2 to the power of shift frames. With
// shift 6, 128 pixels give 2 pixels a frame; with 7 they give 1. It starts from the parent's
// place, not the bomb's, so a bomb partway there doesn't slow down.
int32_t aim_at_opponent(Fighter* parent, int shift) {
    return int32_t(uint32_t(fv(fighter_other(parent))->x_fixed) - uint32_t(fv(parent)->x_fixed)) >> shift;
}

// The hand is 51 pixels ahead of the fighter and 59 above the floor. The height is measured from
// the floor and not from the fighter, so the animation's own movement doesn't change it.
void place_at_hand(Object* object, Fighter* parent) {
    FighterView* w = place_of(object);
    const FighterView* p = fv(parent);
    w->x_fixed = fighter_fixed_add(p->x_fixed, fixed_of(p->faces_right ? 51 : -51));
    w->y_fixed = fixed_of(int32_t(p->floor_y) + 59);
}

// option_row is cleared because it isn't used as an animation number by these pieces. The first
// arc goes up at 3.0 with a pull of 0.625, and lob_bounce replaces both when the floor is met.
void fighter47_lob_start(Object* object, int shift) {
    Fighter* parent = parent_of(object);
    ++view(object)->substate;
    drawn_like(object, parent, 79);
    view(object)->option_row = 0;
    FighterView* w = place_of(object);
    w->speed_x = aim_at_opponent(parent, shift);
    w->speed_y = 0x30000;
    w->accel_x = 0;
    w->accel_y = -0xA000;
    place_at_hand(object, parent);
}

int fighter47_lob_bounce(Object* object, int shift, int32_t speed_y, int32_t accel_y) {
    Fighter* parent = parent_of(object);
    FighterView* w = place_of(object);
    move_freely(w);
    if (!below_floor(object, parent)) return 0;
    ++view(object)->stage;
    onto_floor(object, parent);
    w->speed_x = aim_at_opponent(parent, shift);
    w->speed_y = speed_y;
    w->accel_y = accel_y;
    return 1;
}

// Number 0: the figure of the rope super.
void figure_init(Object* object) {
    Fighter* parent = parent_of(object);
    const FighterView* p = fv(parent);
    const StageScreenView* screen = stage_screen_view();
    ++view(object)->substate;
    drawn_like(object, parent, 86);
    int32_t x = p->faces_right ? int32_t(p->x) + 64 : int32_t(p->x) - 64;
    if (p->faces_right && x > screen->scroll_right + 160) x = screen->scroll_right + 160;
    if (!p->faces_right && x < screen->scroll_left - 160) x = screen->scroll_left - 160;
    place_of(object)->x_fixed = fixed_of(x);
    place_of(object)->y_fixed = fixed_of(int32_t(p->floor_y) + 240);
}
// Waits until catch_part7 reports that the opponent has hit the floor, however long the catch
// takes, and then plays its closing animation 87 and ends.
void figure_waits(Object* object) {
    Fighter* parent = parent_of(object);
    if (!fv(parent)->fighter47_thrown) {
        anim_step_object(object);
        return;
    }
    ++view(object)->stage;
    fighter_object_animation(object, parent, 87);
}
const ObjectStep figure_stages[] = {figure_waits, piece_step_to_end};
void figure_main(Object* object) {
    obj_run_stage(figure_stages, object, &piece_stages_log);
}

// Numbers 1, 3 and 4: their animation number given at their making.
void scenery_init(Object* object) {
    ++view(object)->substate;
    drawn_like(object, parent_of(object), view(object)->option_row);
}
// Holds until the winner's own animation is over and then turns to the animation two further on,
// so 88 becomes 90 and 89 becomes 91. After that the piece keeps playing and has no end of its
// own.
void turning_waits(Object* object) {
    Fighter* parent = parent_of(object);
    ObjectView* o = view(object);
    if (!fighter_animation_ended(parent)) {
        anim_step_object(object);
        return;
    }
    o->option_row = uint8_t(o->option_row + 2);
    ++o->stage;
    fighter_object_animation(object, parent, o->option_row);
}
const ObjectStep turning_stages[] = {turning_waits, piece_step};
void turning_main(Object* object) {
    obj_run_stage(turning_stages, object, &piece_stages_log);
}

// Number 2: win pose 1's bomb.
void win_bomb_init(Object* object) {
    fighter47_lob_start(object, 6);
}
void win_bomb_first(Object* object) {
    fighter47_lob_bounce(object, 6, 0x40000, -0x8000);
    anim_step_object(object);
}
void win_bomb_second(Object* object) {
    fighter47_lob_bounce(object, 7, 0x20000, -0x4000);
    anim_step_object(object);
}
const ObjectStep win_bomb_stages[] = {win_bomb_first, win_bomb_second, blast_fall};
void win_bomb_main(Object* object) {
    obj_run_stage(win_bomb_stages, object, &piece_stages_log);
}

// Number 5: a piece clinging to the thrown opponent.
void clinging_init(Object* object) {
    Fighter* parent = parent_of(object);
    const FighterView* o = fv(fighter_other(parent));
    ObjectView* c = view(object);
    ++c->substate;
    drawn_like(object, parent, fighter_table_value(clinging_animations, c->item, &items_log));
    c->active = 0;
    FighterView* w = place_of(object);
    w->x_fixed = fixed_of(int32_t(o->x) + (o->faces_right ? -8 : 8));
    w->y_fixed = fixed_of(int32_t(o->y) + 79);
    const int8_t* d = clinging_offsets[c->item < 3 ? c->item : 2];
    w->speed_x = fixed_of(d[0]);
    w->speed_y = fixed_of(d[1]);
    w->accel_x = w->accel_y = 0;
    c->timer = 40;
}
// Follows the opponent by the throw's position row until 40 frames are over or the parent reaches
// state 3 at the second level. The row's first two values are the offset, turned round when the
// opponent faces right.
void clinging_holds(Object* object) {
    Fighter* parent = parent_of(object);
    Fighter* other = fighter_other(parent);
    const FighterView* o = fv(other);
    ObjectView* c = view(object);
    FighterView* w = place_of(object);
    --c->timer;
    const int ran_out = c->timer < 0;
    if (!ran_out && fv(parent)->state[1] != 3) {
        w->faces_right = o->faces_right;
        if (const uint8_t* row = throw_position_row(parent, other)) {
            int16_t rx, ry;
            memcpy(&rx, row, 2);
            memcpy(&ry, row + 2, 2);
            const int32_t dx = rx + whole(w->speed_x);
            w->x_fixed = fixed_of(int32_t(o->x) + (o->faces_right ? -dx : dx));
            w->y_fixed = fixed_of(int32_t(o->y) + ry + whole(w->speed_y));
        }
        anim_step_object(object);
        return;
    }
    // When the time ran out and the opponent has reaction_extra, the piece bursts where it is,
    // within 32 pixels of its place. The sound is left to item 0, so three pieces bursting
    // together make it once.
    if (ran_out && o->reaction_extra) {
        ++c->substate;
        c->active = 0;
        const int32_t dx = int32_t(matchobj_random() & 63) - 32;
        const int32_t dy = int32_t(matchobj_random() & 63) - 32;
        effect_dust_clouds(reinterpret_cast<Fighter*>(object), dx, dy);
        if (c->item == 0) gsnd_own54_common16(other);
        return;
    }
    // Stage 1 is an empty entry in clinging_stages, so the stage is set to 2 directly and must not
    // be counted up. The piece then flies along one of four random paths, with the offset in the
    // speed fields replaced.
    c->stage = 2;
    c->timer = 24;
    const FighterMotion m = fly_offs[matchobj_random() & 3];
    w->speed_x = m.speed_x;
    w->accel_x = m.accel_x;
    w->speed_y = m.speed_y;
    w->accel_y = m.accel_y;
}
void clinging_flies(Object* object) {
    ObjectView* c = view(object);
    if (--c->timer < 0) {
        c->stage = 3;
        return;
    }
    move_freely(place_of(object));
    anim_step_object(object);
}
const ObjectStep clinging_stages[] = {clinging_holds, nullptr, clinging_flies, piece_step_to_end};
void clinging_main(Object* object) {
    view(object)->active = 1;
    obj_run_stage(clinging_stages, object, &piece_stages_log);
}

// Number 6: the taunt's bomb; its blast is the linked shot.
void taunt_bomb_init(Object* object) {
    fighter47_lob_start(object, 7);
}
// Unlike the win pose's bomb, this one is thrown during the fight and so stops for a super's flash
// or the frozen game. It also aims more gently, with shifts 7, 7 and 8.
void taunt_bomb_first(Object* object) {
    if (shots_held()) return;
    fighter47_lob_bounce(object, 7, 0x40000, -0x8000);
    anim_step_object(object);
}
void taunt_bomb_second(Object* object) {
    if (shots_held()) return;
    fighter47_lob_bounce(object, 8, 0x20000, -0x4000);
    anim_step_object(object);
}
// Stage 3 is the signal blast_main waits for: from then on the linked shot takes the bomb's place
// and can hit. The stage is therefore part of the agreement between the two objects.
void taunt_bomb_lands(Object* object) {
    Fighter* parent = parent_of(object);
    ObjectView* b = view(object);
    move_freely(place_of(object));
    if (!below_floor(object, parent)) return;
    b->stage = 3;
    onto_floor(object, parent);
    gsnd_side_sound(object, 81);
    b->timer = 8;
    effect_dust_clouds(reinterpret_cast<Fighter*>(object), 0, 0);
}
// The bomb is invisible but stays alive for 8 frames to give the blast its position. Raising
// substate past 1 afterwards tells a blast that is still running to end.
void taunt_bomb_waits(Object* object) {
    ObjectView* b = view(object);
    b->active = 0;
    if (--b->timer > 0) return;
    ++b->substate;
    b->stage = 0;
}
const ObjectStep taunt_bomb_stages[] = {taunt_bomb_first, taunt_bomb_second, taunt_bomb_lands,
                                        taunt_bomb_waits};
void taunt_bomb_main(Object* object) {
    obj_run_stage(taunt_bomb_stages, object, &piece_stages_log);
}

// Number 7: the lose pose's bomb, dropped at the feet.
void lose_bomb_init(Object* object) {
    Fighter* parent = parent_of(object);
    ++view(object)->substate;
    drawn_like(object, parent, 79);
    FighterView* w = place_of(object);
    w->speed_x = w->accel_x = 0;
    w->speed_y = 0x60000;
    w->accel_y = -0xA000;
    place_at_hand(object, parent);
}

// The columns are the values of substate: 0 init, 1 main, 2 leaving, 3 freed. The rows follow the
// piece numbers. Number 7 needs no stages, so its main is the falling routine itself.
const ObjectStepTable piece_steps[] = {
    {figure_init, figure_main, obj_step_free, obj_free},
    {scenery_init, piece_step_to_end, obj_step_free, obj_free},
    {win_bomb_init, win_bomb_main, obj_step_free, obj_free},
    {scenery_init, turning_main, obj_step_free, obj_free},
    {scenery_init, piece_step, obj_step_free, obj_free},
    {clinging_init, clinging_main, obj_step_free, obj_free},
    {taunt_bomb_init, taunt_bomb_main, obj_step_free, obj_free},
    {lose_bomb_init, blast_fall, obj_step_free, obj_free},
};

// What a piece takes from its parent every frame; 1 when the piece was freed.
int piece_frame_up(Object* object, Fighter* parent) {
    ObjectView* o = view(object);
    const uint8_t n = o->number;
    fighter_object_follow(object, parent, FighterObjectLook{int8_t(n <= ROPE ? 1 : -1), 0, 0});
    o->draw_group = n == ROPE ? 5 : 2;
    if (n == WIN_BOMB || n == CLINGING || n == LOSE_BOMB)
        o->palette_slot = uint16_t(fv(parent)->palette_slot + (fv(parent)->fighter47_pose_mark == 1 ? 2 : 0));
    if (n == TAUNT_BOMB && clock_held()) {
        obj_free(object);
        return 1;
    }
    return 0;
}

// A piece without a parent, or whose parent is held by a flash, does nothing this frame. The
// number is checked before piece_steps is indexed. A piece that has left the view during its main
// is sent on to removal, even if its animation isn't finished.
void fighter47_piece(Object* object, uint32_t) {
    Fighter* parent = fighter_object_kept(object);
    if (!parent || fighter_flash_holds(parent)) return;
    ObjectView* o = view(object);
    if (o->number >= sizeof piece_steps / sizeof piece_steps[0]) {
        fighter_table_index_refused(&piece_log, o->number, sizeof piece_steps / sizeof piece_steps[0],
                                    "nothing runs");
        return;
    }
    if (piece_frame_up(object, parent)) return;
    if (o->substate == 1 && !stage_object_in_view(object)) {
        ++o->substate;
        const uint8_t n = o->number;
        if (n == FIGURE || n == ROPE || n == WIN_BOMB || n == TAUNT_BOMB || n == LOSE_BOMB) o->collides = 2;
        return;
    }
    obj_run_step_table(&piece_steps[o->number], object, &piece_steps_log);
}

// ---------------------------------------------------------------- kind 266: the overlay

ModuleTableLog overlay_log{"fighter 47's overlay", 0};

// The frame is followed in the init as well, so the overlay already matches the fighter on the
// frame it first appears.
void overlay_init(Object* object) {
    ++view(object)->substate;
    drawn_like(object, parent_of(object), 0);
    fighter_part_follow_frame(object);
}
const ObjectStepTable overlay_steps = {overlay_init, fighter_part_follow_frame, obj_step_free, obj_free};

void fighter47_overlay(Object* object, uint32_t) {
    fighter_object_run_kind(object, FighterObjectLook{-1, 0, 0}, &overlay_steps, &overlay_log);
}

// ---------------------------------------------------------------- kind 267: the flares

const uint8_t flare_bases[][2] = {{64, 72}, {64, 72}, {48, 56}, {48, 56}};
ModuleTableLog flare_log{"fighter 47's flares", 0};
ModuleTableLog flare_points_log{"fighter 47's flare points", 0};

// Point i of the fighter's current frame (the row its frame byte 17 names) added to its place.
void flare_place(Object* object, Fighter* f) {
    ObjectView* o = view(object);
    const FighterView* p = fv(f);
    FighterView* w = place_of(object);
    int16_t d[2] = {0, 0};
    const uint8_t* table = fighter_point_table(p->graphics);
    const uint8_t* pair = table ? table + 16 * uint32_t(hit_frame_byte(f, 17)) + 4 * (o->kind & 3) : nullptr;
    if (pair && gmem_holds_data(pair, 4))
        memcpy(d, pair, 4);
    else
        fighter_table_index_refused(&flare_points_log, hit_frame_byte(f, 17), 0, "no point is added");
    // The offset is added to the whole pixels only, wrapped to 16 bits, and the fighter's fraction
    // is put below it, so the flare moves in step with the fighter without jitter.
    w->x_fixed = int32_t((uint32_t(uint16_t(p->x + d[0])) << 16) | (uint32_t(p->x_fixed) & 0xFFFF));
    w->y_fixed = int32_t((uint32_t(uint16_t(p->y + d[1])) << 16) | (uint32_t(p->y_fixed) & 0xFFFF));
    w->depth_fixed = p->depth_fixed;
}

void flare_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* f = parent_of(object);
    if (!f) return;
    ++o->substate;
    o->stage = 0;
    o->faces_right = 0;
    flare_place(object, f);
    effect_after_image_tint(object, 0xFF9F15);
    o->draw_flags |= 0x10;
    effect_set_picture(o, flare_bases[o->kind & 3][0]);
    place_of(object)->scale[0] = place_of(object)->scale[1] = place_of(object)->scale[2] = 4.0f;
    o->active = 1;
}

// stun_effect_shown is shared by the four flares. The first one to see the fighter on the ground
// clears it, and the others then end as well, even if the fighter is thrown up again at once. The
// last eight pictures still follow the fighter.
void flare_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* f = parent_of(object);
    if (!f) return;
    FighterView* p = fv(f);
    const uint8_t* bases = flare_bases[o->kind & 3];
    if (p->airborne && p->stun_effect_shown) {
        if (++o->timer >= 8) o->timer = 0;
        flare_place(object, f);
        effect_set_picture(o, uint32_t(bases[0] + o->timer));
        return;
    }
    p->stun_effect_shown = 0;
    flare_place(object, f);
    effect_set_picture(o, uint32_t(bases[1] + o->second_timer));
    if (++o->second_timer < 8) return;
    ++o->substate;
    o->active = 0;
}

void flare_end(Object* object) {
    view(object)->active = 0;
    obj_free(object);
}
const ObjectStepTable flare_steps = {flare_init, flare_main, flare_end, obj_free};

void fighter47_flare(Object* object, uint32_t) {
    obj_run_step_table(&flare_steps, object, &flare_log);
}

// ---------------------------------------------------------------- kind 268: the shots

const FighterMotion item_motions[] = {{0x2E000, -0x2E000, -0x50000, 0}, {0x40000, -0x40000, -0x40000, 0},
                                      {0x50000, -0x50000, -0x2E000, 0}, {0, -0x2E000, 0x87000, -0x7000},
                                      {0, -0x40000, 0x8F700, -0x7700},  {0, -0x50000, 0x97E00, -0x7E00},
                                      {0x30000, -0x30000, -0x30000, 0}};
const uint8_t item_animations[] = {0, 1, 2, 17, 18, 19, 29};
const int16_t item_starts[][2] = {{30, 45}, {42, 49}, {52, 56}, {111, 167}, {107, 164}, {104, 161}, {42, 49}};
ModuleTableLog shot_items_log{"fighter 47's shot items", 0};
ModuleTableLog shot_log{"fighter 47's shots", 0};
ModuleTableLog shot_steps_log{"fighter 47's shot steps", 0};
ModuleTableLog shot_phases_log{"fighter 47's shot phases", 0};

// The count a shot gives back: its maker's projectiles - 1 (never below 0).
void count_down(Fighter* owner) {
    if (owner && fv(owner)->projectiles) --fv(owner)->projectiles;
}
void projectile_none(Fighter* owner) {
    if (owner) fv(owner)->projectile = nullptr;
}
// Number 0's and number 2's free: the count, and the projectile none once it is 0.
void free_counted(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    Fighter* owner = fighter_shot_owner(shot);
    count_down(owner);
    if (owner && fv(owner)->projectiles == 0) projectile_none(owner);
    obj_free_shot(reinterpret_cast<Shot*>(shot));
}
// A grenade has given back its count in grenade_end, so it must not be given back here again. The
// link is cleared only if it still names this grenade, as the owner may have made another shot
// since.
void free_grenade(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    Fighter* owner = fighter_shot_owner(shot);
    if (owner && fv(owner)->projectile == shot) projectile_none(owner);
    obj_free_shot(reinterpret_cast<Shot*>(shot));
}

// The shots' common init after fighter_shot_start (routine level 0 + 1, the owner's graphics).
void fighter47_shot_init(Fighter* shot, Fighter* owner, int32_t box_set) {
    FighterView* s = fv(shot);
    s->state[1] = 0;
    fighter_shot_take_look(shot, owner);
    s->scale[0] = s->scale[1] = s->scale[2] = 1.0f;
    s->active = 1;
    s->view_reach[0] = s->view_reach[1] = 0x10;
    s->view_reach[2] = s->view_reach[3] = 0x20;
    s->blend_source = 4;
    s->blend_destination = 5;
    s->health = 0;
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    hit_select_box_set_row(shot, box_set);
}

void from_parent(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    s->x_fixed = p->x_fixed;
    s->y_fixed = p->y_fixed;
    s->depth_fixed = p->depth_fixed;
}

// The strike test: the other fighter's attack box against the shot's hurt box.
int knife_struck(Fighter* shot) {
    Fighter* other = fighter_of_side(fv(shot)->owner_side ^ 1);
    const uint8_t index = hit_frame_byte(other, HIT_FRAME_ATTACK);
    if (index == 0) return 0;
    const uint8_t* row = hit_data_row(other, index);
    return row && hit_boxes_touch(other, row, shot, hit_first_hurt_box(shot));
}

// Hit pause first, then being struck, then the general hold, so a shot can still be struck while a
// super's flash holds the others. A struck shot goes to its end phase, and item 6 sounds only
// against fighter 42.
void knife_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (knife_struck(shot)) {
        s->state[0] = 2;
        if (s->item == 6 && fv(fighter_other(owner))->character == 42)
            gsnd_side_bank_sound(reinterpret_cast<Object*>(shot), 36);
        return;
    }
    if (shots_held()) return;
    // A bomb is first thrown upward from the fighter and then, on its cued frame, moved above the
    // opponent's present place with the offset from bomb_drops. With the shot facing right an
    // offset of 16 puts it 16 pixels left of the opponent, and the second number lifts it so that
    // the bombs fall one after another.
    if (s->item >= 3 && s->item <= 5 && s->frame_cue) {
        s->frame_cue = 0;
        const FighterView* o = fv(fighter_other(owner));
        s->x_fixed = fixed_of(int32_t(o->x) + (s->faces_right ? -s->action_timer : s->action_timer));
        s->y_fixed = fighter_fixed_add(s->y_fixed, fixed_of(s->action_timer_2));
    }
    s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
    s->speed_y = fighter_fixed_add(s->speed_y, s->accel_y);
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    // Out of view the shot is freed at once without an end phase, and its count goes back on the
    // way. The record no longer belongs to it afterwards, so the routine has to return right here.
    if (!stage_object_in_view(shot)) {
        free_counted(reinterpret_cast<Object*>(shot));
        return;
    }
    if (int32_t(s->y) < int32_t(fv(owner)->floor_y)) {
        s->y_fixed = fixed_of(fv(owner)->floor_y);
        s->state[0] = 2;
        gsnd_side_bank_sound(reinterpret_cast<Object*>(shot), 45);
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

// The order matters: the drop offset sits in the speed fields and must be saved in the timers
// before the real speeds are written. from_parent sets the depth, and both coordinates are then
// replaced by the item's start point. The shot takes its first step in the same frame.
void knife_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    fighter47_shot_init(shot, owner, 0);
    s->action_timer = int16_t(whole(s->speed_x));
    s->action_timer_2 = int16_t(whole(s->speed_y));
    // An item past 6 is treated as 6 for the two tables indexed directly, so they are never read
    // beyond their seven rows.
    const uint32_t item = s->item < 7 ? s->item : 6;
    fighter_shot_animation(shot, owner, fighter_table_value(item_animations, s->item, &shot_items_log));
    const FighterMotion m = item_motions[item];
    s->speed_x = p->faces_right ? m.speed_x : -m.speed_x;
    s->speed_y = m.speed_y;
    s->accel_x = p->faces_right ? m.accel_x : -m.accel_x;
    s->accel_y = m.accel_y;
    from_parent(shot, owner);
    s->x_fixed = fixed_of(int32_t(p->x) + (p->faces_right ? item_starts[item][0] : -item_starts[item][0]));
    s->y_fixed = fixed_of(int32_t(p->y) + item_starts[item][1]);
    knife_main(shot, owner);
}

// The knife's end: freed after a hit, else two bounces blinking.
void knife_bounce_fall(Fighter* shot, int last) {
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_owner(shot);
    s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
    s->speed_y = fighter_fixed_add(s->speed_y, s->accel_y);
    if (owner && int32_t(s->y) < int32_t(fv(owner)->floor_y)) {
        s->y_fixed = fixed_of(fv(owner)->floor_y);
        if (last) {
            s->state[0] = 3;
        } else {
            ++s->state[1];
            s->speed_y = 0x20000;
            s->accel_y = -0x4000;
        }
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

// The owner's link is let go on the first frame, but the count is given back only when the shot is
// freed, after the bounces. With connected at 0 or 254 the shot springs up at 10.0 and bounces;
// any other value frees it next. Flipping active each frame makes it blink.
void knife_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    switch (s->state[1]) {
    case 0:
        ++s->state[1];
        projectile_none(fighter_shot_owner(shot));
        if (s->connected == 0 || s->connected == 254) {
            s->speed_y = 0xA0000;
            s->accel_y = -0x10000;
            fighter_shot_animation(shot, fighter_shot_owner(shot), 3);
        } else {
            s->state[0] = 3;
        }
        break;
    case 1:
        knife_bounce_fall(shot, 0);
        break;
    case 2:
        knife_bounce_fall(shot, 1);
        break;
    default:
        fighter_table_index_refused(&shot_phases_log, s->state[1], 3, "nothing runs");
        return;
    }
    s->active ^= 1;
}

// Number 1: the grenade, by its phase (routine level 2).
void grenade_motion(Fighter* shot) {
    move_freely(fv(shot));
}

// Three phases in state[2]: the flight, the roll on the floor, which keeps the sideways speed
// until the animation ends, and the blast, which stays in place. The strength the shot carries
// picks the blast's animation, 12 to 14. Leaving the view ends the grenade in any phase.
void grenade_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot) || shots_held()) return;
    if (!stage_object_in_view(shot)) {
        ++s->state[0];
        s->collides = 2;
        return;
    }
    switch (s->state[2]) {
    case 0:
        grenade_motion(shot);
        if (int32_t(s->y) < int32_t(fv(owner)->floor_y)) {
            s->state[2] = 1;
            s->y_fixed = fixed_of(fv(owner)->floor_y);
            s->speed_y = s->accel_y = 0;
            fighter_shot_animation(shot, owner, 5);
            return;
        }
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return;
    case 1:
        grenade_motion(shot);
        if (fighter_animation_ended(shot)) {
            s->state[2] = 2;
            blast_clouds(reinterpret_cast<Object*>(shot));
            fighter_shot_animation(shot, owner, 12u + fighter_strength_index(shot, &strength_log));
            return;
        }
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return;
    case 2:
        if (fighter_animation_ended(shot)) {
            s->collides = 2;
            s->state[0] = 2;
            return;
        }
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return;
    default:
        fighter_table_index_refused(&shot_phases_log, s->state[2], 3, "nothing runs");
        return;
    }
}

// Thrown high and short: 16.0 upward with a pull of 1.5 and 1.125 ahead. From one pixel above the
// floor it drops below it on the 23rd move, about 26 pixels from where it started, while the
// fighter has been stepping back.
void grenade_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    fighter47_shot_init(shot, owner, 1);
    from_parent(shot, owner);
    s->airborne = 0;
    s->speed_x = fv(owner)->faces_right ? 0x12000 : -0x12000;
    s->speed_y = 0x100000;
    s->accel_x = 0;
    s->accel_y = -0x18000;
    s->y_fixed = fighter_fixed_add(s->y_fixed, 1 << 16);
    fighter_shot_animation(shot, owner, 4);
    grenade_main(shot, owner);
}

// The count and the link go back as soon as the blast is over, one frame before the shot is freed.
// fighter47_shot knows from state 3 that this has happened and doesn't give the count back a
// second time.
void grenade_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    Fighter* owner = fighter_shot_owner(shot);
    fv(shot)->state[0] = 3;
    fv(shot)->collides = 2;
    count_down(owner);
    projectile_none(owner);
}

// Number 2: the blast of the taunt's bomb, kept at its linked bomb while it blows.
Object* live_linked_bomb(Fighter* shot) {
    Object* bomb = fv(shot)->linked_bomb;
    if (!bomb) return nullptr;
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    int seen = 0;
    for (Object* o = lists->first[0]; o && seen < 400; o = view(o)->next, ++seen) {
        if (o != bomb) continue;
        const ObjectView* b = view(o);
        if (b->routine == PIECE_KIND && b->number == TAUNT_BOMB &&
            reinterpret_cast<Fighter*>(b->parent) == fighter_shot_owner(shot))
            return o;
        return nullptr;
    }
    return nullptr;
}

// While the bomb is bouncing the blast waits without moving or stepping. From the bomb's stage 3
// on it takes the bomb's place each frame and plays its animation, with the bomb gone hidden
// underneath it.
void blast_main(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    Object* bomb = live_linked_bomb(shot);
    // A blast whose bomb has gone (freed, or past its blast) can never blow: it ends.
    if (!bomb || view(bomb)->substate > 1) {
        ++s->state[0];
        s->collides = 2;
        return;
    }
    if (view(bomb)->stage != 3) return;
    const FighterView* b = place_of(bomb);
    s->x_fixed = b->x_fixed;
    s->y_fixed = b->y_fixed;
    s->depth_fixed = b->depth_fixed;
    if (shots_held()) return;
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    if (!fighter_animation_ended(shot)) return;
    ++s->state[0];
    s->collides = 2;
}

void blast_init(Fighter* shot, Fighter* owner) {
    fighter47_shot_init(shot, owner, 2);
    from_parent(shot, owner);
    fv(shot)->airborne = 0;
    fighter_shot_animation(shot, owner, 16);
    blast_main(shot, owner);
}

// Lets the owner's link go one frame early; the count follows in free_counted, the last routine of
// this row.
void blast_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    ++fv(shot)->state[0];
    fv(shot)->collides = 2;
    projectile_none(fighter_shot_owner(shot));
}

// The rows follow the shot numbers and the columns are state[0]: init, main, end, free. Setting
// state[0] to 2 or 3 in the routines above picks a column here. The grenade has a free routine of
// its own because its end has already dealt with the count.
const ObjectStepTable shot_steps[] = {
    {fighter_shot_init_step<knife_init>, fighter_shot_step<knife_main>, knife_end, free_counted},
    {fighter_shot_init_step<grenade_init>, fighter_shot_step<grenade_main>, grenade_end, free_grenade},
    {fighter_shot_init_step<blast_init>, fighter_shot_step<blast_main>, blast_end, free_counted},
};

void fighter47_shot(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    FighterView* s = fv(shot);
    if (s->number >= sizeof shot_steps / sizeof shot_steps[0]) {
        fighter_table_index_refused(&shot_log, s->number, sizeof shot_steps / sizeof shot_steps[0],
                                    "nothing runs");
        return;
    }
    // Knives and bombs are left to finish while the clock is held; grenades and the taunt's blast
    // are removed.
    if (s->number != KNIFE && clock_held()) {
        // Removed at once; a grenade that already gave its count back at its end gives no more.
        Fighter* owner = fighter_shot_owner(shot);
        if (!(s->number == GRENADE && s->state[0] >= 3)) count_down(owner);
        projectile_none(owner);
        obj_free_shot(reinterpret_cast<Shot*>(shot));
        return;
    }
    obj_run_step_table(&shot_steps[s->number], object, &shot_steps_log);
}

const FighterModuleKind kinds[] = {{PIECE_KIND, fighter47_piece},
                                   {OVERLAY_KIND, fighter47_overlay},
                                   {FLARE_KIND, fighter47_flare},
                                   {SHOT_KIND, fighter47_shot}};

ModuleTableLog cpu_ready_log{"fighter 47's answers to the computer", 0};

} // namespace

// ---------------------------------------------------------------- the slots and helpers

int fighter47_rope_catch_test(Fighter* fighter, uint32_t entry, int32_t tip_x) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    FighterView* o = fv(other);
    const uint8_t* row = hit_data_row(fighter, entry);
    if (!row) return 0;
    // Any time left in which the opponent can't be thrown or hit makes the rope pass through it.
    // The same throw time is set below after a guarded rope.
    if (o->throw_invulnerable_time || o->invulnerable || o->invulnerable_time ||
        o->strike_invulnerable_time || o->activation_invulnerable_time)
        return 0;
    // The rope catches an opponent at the first level 1 in second-level state 0 or 2, one in a
    // reaction of type 0, 1 or 6, or one with guard crush time left. In all other states it
    // passes, and so it does for an airborne opponent.
    const int standing_or_throwing = o->state[0] == 1 && (o->state[1] == 0 || o->state[1] == 2);
    const int light_reaction =
        o->state[0] == 1 && o->state[1] == 1 && (o->reaction_type == 6 || o->reaction_type <= 1);
    if (!standing_or_throwing && !o->guard_crush_time && !light_reaction) return 0;
    if (game_state_view()->not_fighting || o->airborne || o->throw_role) return 0;
    // Three zero bytes mean the opponent's current frame has no hurt box, so there is nothing to
    // catch. The fifth byte is the number of the body box, which is the one the rope is tested
    // against.
    const uint8_t* set = static_cast<const uint8_t*>(o->hurt_boxes);
    if (!set || !gmem_holds_data(set, 5) || (set[0] == 0 && set[1] == 0 && set[2] == 0)) return 0;
    const uint8_t* body = static_cast<const uint8_t*>(o->body_boxes);
    body = body ? body + uint64_t(HIT_BOX_BYTES) * set[4] : nullptr;
    if (!body || !gmem_holds_data(body, 8)) return 0;
    int16_t tip[4], box[4];
    memcpy(tip, row, 8);
    memcpy(box, body, 8);
    // A box is a middle point and two half sizes, with the horizontal offset turned round for a
    // fighter facing right. They touch when the middles are no farther apart than the half sizes
    // together: with 20 and 12, up to 32 pixels. The rope's box is measured from the tip sideways
    // but from the fighter's own height.
    const int32_t ox = int32_t(o->x) + (o->faces_right ? -box[0] : box[0]);
    const int32_t tx = whole(tip_x) + (f->faces_right ? -tip[0] : tip[0]);
    if (magnitude(ox - tx) > box[2] + tip[2]) return 0;
    if (magnitude((int32_t(o->y) + box[1]) - (int32_t(f->y) + tip[1])) > box[3] + tip[3]) return 0;
    // Parry and just defend come before the guard, so a well-timed input beats plain guarding.
    // Both give -2, which rope_cast takes as the end of the rope without guard effects.
    if (const int kind = parry_check(other, row)) {
        parry_succeed(other, fighter, kind);
        return -2;
    }
    if (const int kind = just_defend_check(other, row)) {
        o->hit = const_cast<uint8_t*>(row);
        just_defend_succeed(other, fighter, kind, row);
        return -2;
    }
    f->dummy_counter_asked = 0;
    const int side = fighter_side_of(other);
    // With a guard mode set for the opponent's side, a grounded opponent in one of the listed
    // states may be made to guard. The outcome is kept in the side's guard time, which the lines
    // below read.
    const uint8_t mode = game_state_view()->guard_mode[side];
    if (mode && !o->airborne) {
        const uint8_t r2 = o->state[2];
        const int guarding_state =
            (o->state[0] == 1 && o->state[1] == 0 &&
             (r2 == 0 || r2 == 1 || r2 == 2 || r2 == 4 || r2 == 6 || r2 == 13)) ||
            (o->state[0] == 1 && o->state[1] == 1 && (o->hit_reaction == 255 || r2 == 2));
        if (guarding_state) hit_dummy_guards(other);
    }
    // In these conditions the forced guard is taken back, so the opponent can be caught unless its
    // own frame is guarding.
    if (o->guard_crush_time || o->guard_crushed || o->custom_combo_time || o->special_move_flag || mode == 13)
        *dummy_guard_time(side) = 0;
    const uint8_t defence = hit_frame_byte(other, HIT_FRAME_DEFENCE);
    // The rope is a low attack in effect: a defence of 2 guards it in any stance, while 1 and 3
    // guard it only when crouching. A standing opponent with one of those is caught.
    const int guards = defence == 2 || (o->crouching && (defence == 1 || defence == 3));
    if (!guards) {
        // Not guarding and with no forced guard left, the opponent is caught and its hold begins.
        // With guard time left it is instead put into a crouching guard, turned to the fighter,
        // and treated like any other guard below.
        if (*dummy_guard_time(side) == 0) {
            throw_hold_start(fighter, other);
            gsnd_own54_common02(other);
            return 1;
        }
        o->crouching = 1;
        anim_set_fighter(other, 1, 15);
        o->faces_right = o->opponent_on_right;
        fighter_set_levels(other, 1, 0, 6, 2);
    }
    o->hit_freeze = 14;
    // For the next 20 frames the first test of this routine refuses, so a guarded rope can't catch
    // the same opponent right after.
    o->throw_invulnerable_time = 20;
    return -1;
}

// Sets the victim's facing, turn, layer and animation, but not its position. Without a throw role
// it does nothing, so steps may call it every frame. Of the row's bytes, 4 flips the facing, 5
// puts the victim in front, 6 is its animation and 7 a signed turn: -64 becomes -16384.
void fighter47_place_victim(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->throw_role) return;
    Fighter* other = fighter_other(fighter);
    const uint8_t* row = throw_position_row(fighter, other);
    if (!row) return;
    FighterView* o = fv(other);
    o->faces_right = uint8_t(f->faces_right ^ row[4]);
    o->thrown_turn = int32_t(int8_t(row[7])) * 256;
    o->effect_turn = uint32_t(int32_t(int8_t(row[7])) * 256);
    o->thrown_in_front = row[5] ? 1 : 0;
    anim_set_fighter_group1(other, row[6]);
}

// The piece hasn't run when this returns, so the caller can still set its place, speeds or
// option_row. With no object free it gives null, which callers must check before writing. The
// order of one below the fighter's keeps it on its own layer.
Object* fighter47_spawn_piece(Fighter* fighter, uint8_t number, uint8_t item) {
    Object* piece = fighter_object_spawn(fighter, PIECE_KIND, number);
    if (!piece) return nullptr;
    ObjectView* o = view(piece);
    o->item = item;
    o->count = 1;
    o->draw_group = 2;
    o->draw_order = int8_t(fv(fighter)->draw_order - 1);
    return piece;
}

// Called every frame of the cast but makes a piece on every eighth call, so at the middle level, 8
// pixels a frame, they lie 64 pixels apart. The closing piece ignores the spacing and has
// animation 75 instead of 78. Each lies on the floor at the rope's tip.
Object* fighter47_spawn_rope_piece(Fighter* fighter, int end) {
    FighterView* f = fv(fighter);
    ++f->fighter47_frames;
    if (!end && (f->fighter47_frames & 7)) return nullptr;
    Object* piece = fighter_object_spawn(fighter, PIECE_KIND, ROPE);
    if (!piece) return nullptr;
    ObjectView* o = view(piece);
    o->option_row = end ? 75 : 78;
    place_of(piece)->x_fixed = fighter_fixed_add(f->x_fixed, f->rope_reach);
    place_of(piece)->y_fixed = fixed_of(f->floor_y);
    o->count = 1;
    o->draw_group = 5;
    o->draw_order = int8_t(f->draw_order + 1);
    return piece;
}

Object* fighter47_spawn_overlay(Fighter* fighter) {
    Object* overlay = fighter_object_spawn(fighter, OVERLAY_KIND, 0);
    if (overlay) view(overlay)->count = 1;
    return overlay;
}

// The flares come from their own list and are set up field by field. When the list is full the
// loop stops and the fighter has fewer of them. stun_effect_shown is set last and keeps them
// burning while the fighter is in the air.
void fighter47_spawn_flares(Fighter* fighter) {
    FighterView* f = fv(fighter);
    for (uint8_t i = 0; i < 4; ++i) {
        Object* flare = obj_alloc(nullptr, FLARE_LIST, LINK_FRONT);
        if (!flare) break;
        ObjectView* o = view(flare);
        o->routine = FLARE_KIND;
        o->parent = reinterpret_cast<uint8_t*>(fighter);
        o->character = f->character;
        o->kind = i;
        o->draw_flags = 1;
        o->timer = o->second_timer = 0;
        o->blend_source = 4;
        o->blend_destination = 1;
        o->draw_group = f->draw_group;
        o->draw_order = int8_t(255);
    }
    f->stun_effect_shown = 1;
}

// Sets the item after the spawn and before the shot's init runs, where knife_init picks its rows
// by it. Callers add strength, offset or link in the same window.
Fighter* fighter47_spawn_shot(Fighter* fighter, uint8_t number, uint8_t item) {
    Fighter* shot = fighter_shot_spawn(fighter, SHOT_KIND, number);
    if (!shot) return nullptr;
    fv(shot)->look_mark = 1;
    fv(shot)->item = item;
    return shot;
}

// The piece counter and the pose mark start at zero, so no rope spacing or changed palette is
// carried over from before.
void fighter47_setup(Fighter* fighter) {
    fighter47_spawn_overlay(fighter);
    fv(fighter)->fighter47_frames = 0;
    fv(fighter)->fighter47_pose_mark = 0;
}

// The first match wins, so the order is the priority. The supers' long inputs are tested before
// the specials that share their steps, and a routine that starts something returns at once so that
// a second move can't overwrite it.
void fighter47_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (cmd_check_super(fighter, 0, list_a, 0, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 1, list_b, 0, cmd_take_punch_level)) return;
    // Move 2 also needs all of the fighter's shots to be gone, as it may put seven bombs out at
    // once. fighter47_cpu_move_ready asks the same of the computer.
    if (cmd_match(fighter, fighter_move_input(fighter, 2), list_c) && f->projectiles == 0 &&
        fighter_meter_allows_super(fighter) && fighter_may_start_super(fighter)) {
        fighter_mark_super_start(fighter);
        face_opponent(fighter);
        f->move_number = 2;
        f->attacking = 1;
        cmd_take_kick_level(fighter, fighter_move_input(fighter, 2));
        return;
    }
    if (cmd_check_special(fighter, 4, list_e, 1, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 3, list_d, 0, cmd_take_punch_strength)) return;
    if (cmd_two_punches_again_pressed(fighter) && fighter_may_start_special(fighter)) {
        fighter_mark_special_start(fighter);
        face_opponent(fighter);
        f->move_number = 5;
        f->attacking = 1;
        return;
    }
    if (cmd_check_special(fighter, 7, list_g, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 6, list_f, 0, cmd_take_kick_strength)) return;
    // Back held gives the backward flip, anything else the forward one. attacking stays 0 because
    // the flip is only a jump, and the computer's way in clears it too.
    if (cmd_two_kicks_again_pressed(fighter) && fighter_may_start_special(fighter)) {
        f->direction = (fighter_button_word(f->buttons, 0) & BACK) ? uint8_t(-1) : 1;
        fighter_mark_special_start(fighter);
        face_opponent(fighter);
        f->move_number = 11;
        f->attacking = 0;
        return;
    }
    // The floor bounce is the air version of the same two kicks. It comes after the flip, which
    // leaves it for the case in which the flip wasn't allowed to start.
    if (cmd_air_special_allowed(fighter) && bounce_asked(fighter)) {
        start_bounce(fighter);
        return;
    }
    if (cmd_taunt_pressed(fighter) && fighter_may_start_special(fighter)) {
        fighter_mark_special_start(fighter);
        face_opponent(fighter);
        f->move_number = 9;
        f->attacking = 1;
        return;
    }
    cmd_check_counter_attack(fighter, 10);
}

void fighter47_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

// A direction of 0, the straight jump, uses attacks 18 to 20 for punches and 21 to 23 for kicks;
// the other jumps use 24 to 29. Down with the medium kick is an attack of its own, and halves the
// speed except in a straight jump.
void fighter47_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    f->attacking = 1;
    fighter_take_attack_button(fighter);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    if (f->attack_is_kick && s == 1 && (f->held_for_moves & DOWN)) {
        if (f->direction) f->speed_x /= 2;
        anim_set_fighter(fighter, 2, 57);
        return;
    }
    const uint32_t base = f->direction == 0 ? (f->attack_is_kick ? 21 : 18) : (f->attack_is_kick ? 27 : 24);
    fighter_start_attack(fighter, base + s);
}

// Supers need the meter for their strength, and moves 1, 2 and 4 also need the fighter's earlier
// shots to be gone. Asking about move 11 changes the fighter, clearing attacking, so this is to be
// called when the move is really about to start.
int fighter47_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->move_number) {
    case 0:
        return fighter_meter_super_at_strength(fighter);
    case 1:
    case 2:
        return f->projectiles == 0 ? fighter_meter_super_at_strength(fighter) : 0;
    case 3:
    case 5:
    case 6:
    case 7:
    case 9:
        return 1;
    case 4:
        return f->projectiles == 0;
    case 11:
        f->attacking = 0;
        return 1;
    case 8:
    case 10:
        return 0;
    default:
        if (f->move_number > 12)
            fighter_table_index_refused(&cpu_ready_log, f->move_number, 13, "the answer is 0");
        return 0;
    }
}

// The counter runs on during moves 2 to 4 and is the same one that spaces the rope pieces, so the
// first piece of a rope may come after any number of calls up to eight.
void fighter47_special_steps(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->move_number >= 2 && f->move_number <= 4) ++f->fighter47_frames;
    fighter_run_move(moves, &moves_log, fighter);
}

// The kind is looked at each frame, so it must not change while a throw is running. The steps of
// throw B pose the victim themselves, through fighter47_place_victim.
void fighter47_throw_steps(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    if (fv(fighter)->throw_kind == 0) {
        fighter_run_throw_steps(throw_a, &throw_a_log, fighter);
        return;
    }
    fighter_run_table(throw_b, r3, &throw_b_log, fighter);
}

// Fighter 42 as opponent gets the intro with the knife. The choice is made again each frame from
// the opponent's character, and both tables count their steps in the same field.
void fighter47_intro_pose(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    if (fv(fighter_other(fighter))->character == 42)
        fighter_run_table(intro_knife, r3, &intro_knife_log, fighter);
    else
        fighter_run_table(intro_first, r3, &intro_first_log, fighter);
}

void fighter47_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

void fighter47_lose_pose(Fighter* fighter) {
    fighter_run_table(lose_steps, fv(fighter)->state[3], &lose_steps_log, fighter);
}

const FighterDescriptor fighter47_descriptor = FIGHTER_DESCRIPTOR(
    47, fighter47_setup, fighter47_jump_attack_start, nullptr, nullptr, fighter47_lose_pose);

const FighterModule fighter47_module = fighter_module(47, &fighter47_descriptor, kinds);
