// Throws and grabs. A throw is not a touch of the hit resolution: the thrower tests a throw
// entry's box against the opponent's throwable box, grabs, and drives both fighters through its
// own steps, placing the victim frame by frame from its throw-position table and dealing the
// throw's hits through the strikes' damage routine.
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/hit.h"
#include "game/fighters/hit_common.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "base/bytes.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <initializer_list>
#include <string.h>

namespace {

enum : uint32_t {
    ANIM_THROW_PUNCH = 54,
    ANIM_THROW_KICK = 55,
    ANIM_MISS_PUNCH = 56,
    ANIM_MISS_KICK = 57,
    ANIM_ESCAPED = 52,
    ANIM_ESCAPED_THROWER = 53,
    ANIM_HELD = 27,
    GUARD_STATE = 6,          // levels (1, 0, 6): guarding
    // Byte 0 here means the fighter has no throwable box on this frame, so row 0 of the body boxes
    // can never serve as one.
    THROWABLE_BYTE = 4,       // of a hurt-box set row: the throwable box's row
    POSITIONS_AT = 0x10,      // of the box block: the throw-position table's offset
    POSITION_VICTIMS = 48,    // entries of that table, one a victim fighter number
    // dx and dy take two bytes each, so facing is byte 4, in front byte 5, frame byte 6 and turn
    // byte 7.
    POSITION_ROW_BYTES = 8,   // dx, dy, facing, in front, frame, turn
    FRAME_POSITION_BYTE = 16, // of the thrower's animation frame: the row number
    OWN_MISS_SOUND = 14,
    OWN_THROWN_VOICE = 54,
    // These three are indices for button_word, not masks; the masks are applied to the word it
    // returns.
    HELD_BUTTONS = 0,
    PRESSED_BUTTONS = 2,
    CHANGED_BUTTONS = 5,
    GUARDED = 0xFF,
};

int16_t i16_at(const uint8_t* p) {
    return int16_t(bytes_le16(p));
}

int32_t i32_at(const uint8_t* p) {
    return int32_t(bytes_le32(p));
}

FighterView* other_view(const Fighter* fighter) {
    return fv(fighter_other(fighter));
}

uint16_t button_word(const Fighter* fighter, int i) {
    return fighter_button_word(fv(fighter)->buttons, i);
}

int fight_frozen(void) {
    const GameStateView* g = game_state_view();
    return g->controls_frozen || g->not_fighting || g->logic_paused;
}

// Row `entry` of the thrower's hit data (the throw entry), or null outside it (logged once).
const uint8_t* entry_row(const Fighter* thrower, uint32_t entry) {
    // One flag serves both fighters and all entries, so only the first bad entry of a run is
    // reported. Callers must still handle null: the range test then fails and the grab or hit does
    // nothing.
    static int bad;
    const uint8_t* row = hit_data_row(thrower, entry);
    if (!row) once(&bad, "a throw entry outside the thrower's hit data", int(entry));
    return row;
}

// The victim's throwable box, or null (0: it cannot be thrown now).
const uint8_t* throwable_box(const Fighter* victim) {
    static int bad;
    const FighterView* v = fv(victim);
    const uint8_t* set = static_cast<const uint8_t*>(v->hurt_boxes);
    // The set row is checked against game memory before its byte is read, and the box again after
    // it is indexed. A null result makes each range test fail, so a frame without a throwable box
    // cannot be thrown.
    if (!set || !gmem_holds_data(set, HIT_HURT_SET_BYTES) || set[THROWABLE_BYTE] == 0) return nullptr;
    const uint8_t* box = static_cast<const uint8_t*>(v->body_boxes);
    if (!box) return nullptr;
    box += uint64_t(HIT_BOX_BYTES) * set[THROWABLE_BYTE];
    if (!gmem_holds_data(box, HIT_BOX_BYTES)) {
        once(&bad, "a throwable box outside the fighter's data", set[THROWABLE_BYTE]);
        return nullptr;
    }
    return box;
}

// The overlay's note of a range test's box.
void note_box(Fighter* thrower, uint32_t entry, int air) {
    const FighterView* t = fv(thrower);
    const uint8_t r1 = t->state[1], r2 = t->state[2];
    // Noted only in a throwing state (state[1] 2) or in levels (0, 7) and (0, 8). The checks call
    // this before testing anything, so the box is noted even when the throw then fails.
    if ((r1 == 2 || (r1 == 0 && (r2 == 7 || r2 == 8))) && fighters_hooks.training_note_attack_box)
        fighters_hooks.training_note_attack_box(thrower, int32_t(entry), air);
}

// Unlike throw_target_ok this also counts strike_invulnerable_time, so a victim immune only to
// strikes escapes a command grab but not an ordinary throw.
int invulnerable_to_command_grab(const FighterView* v) {
    return v->throw_invulnerable_time || v->invulnerable || v->invulnerable_time ||
           v->strike_invulnerable_time || v->activation_invulnerable_time || v->throw_role;
}

// The command grabs' own victim test (their range is asked after it).
int command_grab_target(Fighter* thrower, Fighter* victim) {
    const FighterView* v = fv(victim);
    (void)thrower;
    // No level of the victim's state is asked here, so a victim in a hit reaction can be taken as
    // long as its frame's defence byte is 0 and the frame has a throwable box. A dizzied victim is
    // refused.
    return hit_frame_byte(victim, HIT_FRAME_DEFENCE) == 0 && throwable_box(victim) && !v->dizzied &&
           !invulnerable_to_command_grab(v);
}

// Byte i (0-5) of a side's attack record (its first four bytes, then two more after both
// sides' first four).
uint8_t attack_record_byte(int side, int i) {
    const BattleView* b = battle_view();
    if (i < 4) return reinterpret_cast<const uint8_t*>(&b->attack_record[side & 1])[i];
    // The two extra bytes of each side sit behind both sides' first four, which is why the index
    // starts at attack_record[2]. Byte 5 of side 1 is at 2 * 1 + (5 - 4) = 3 from there.
    return reinterpret_cast<const uint8_t*>(&b->attack_record[2])[2 * (side & 1) + (i - 4)];
}

const uint8_t* thrown_record(void) {
    return reinterpret_cast<const uint8_t*>(battle_view()->thrown_record);
}

void row_shake_and_sound(Fighter* victim, const uint8_t* row) {
    const int8_t shake = int8_t(row[HIT_SHAKE]);
    // The byte is read as signed: 0 is a real shake kind, and any value from 0x80 up means no
    // shake. For the sound the only value meaning none is 255.
    if (shake >= 0) stage_shake(uint8_t(shake));
    if (row[HIT_SOUND] != 255) gsnd_hit_sound_by_kind(victim, row[HIT_SOUND]);
}

// The damage of a throw's hit, with the victim's meter (meter 1) in the order of the rule.
void damage_with_meter(Fighter* thrower, Fighter* victim, int meter) {
    // In both metered orders the gain is worked out before the damage changes the victim. The rule
    // only decides whether it is added to the meter after the damage or before it.
    if (!meter) {
        hit_apply_damage(thrower, victim);
    } else if (port_rules & RULE_THROW_DAMAGE_ORDER) {
        const int32_t gain = fighter_meter_victim_gain(victim);
        hit_apply_damage(thrower, victim);
        fighter_meter_add_checked(victim, gain);
    } else {
        fighter_meter_victim_gain_apply(victim);
        hit_apply_damage(thrower, victim);
    }
}

void note_hit_taken(Fighter* thrower, Fighter* victim) {
    if (fighters_hooks.training_note_hit_taken) fighters_hooks.training_note_hit_taken(thrower, victim);
}

void first_hit_of_round(Fighter* thrower, Fighter* victim) {
    GameStateView* g = game_state_view();
    if (g->first_hit != 0) return;
    // Stored as side + 1 because 0 means that no hit has landed yet: side 0 is written as 1 and
    // side 1 as 2. Later hits return early, so the first victim stays on record.
    g->first_hit = uint8_t(fv(victim)->owner_side + 1);
    if (fv(thrower)->computer) ++fv(victim)->computer_first_hits;
}

// The grab of an entry; hold 1 for the hold grab's differences.
void grab(Fighter* thrower, uint32_t entry, int hold) {
    Fighter* victim = fighter_other(thrower);
    FighterView* t = fv(thrower);
    FighterView* v = fv(victim);
    const uint8_t* row = entry_row(thrower, entry);
    if (!row) return;
    t->draw_priority_hint = 1;
    v->guarded = 0;
    if (hold)
        fighter_set_levels(victim, 1, 1, 1, 1);
    else
        fighter_set_levels(victim, 1, 1, 0, 0);
    v->no_throw_escape = 0;
    v->no_safe_fall = row[HIT_NO_SAFE_FALL];
    row_shake_and_sound(victim, row);
    v->hit_by = thrower;
    v->hit = const_cast<uint8_t*>(row);
    v->air_hit_animation = row[HIT_AIR_REACTION];
    v->stun_class = row[HIT_STUN_CLASS];
    v->hit_reaction = hold ? 0 : row[HIT_REACTION];
    v->down_time = row[HIT_DOWN_TIME];
    if (hold) {
        v->reaction_type = 7;
        v->hit_reaction = 32;
        v->action_timer = 40;
        v->airborne = 0;
    } else {
        // place_from_row stores a row byte XORed with the thrower's facing, which can leave bit 1
        // set. Only that bit is cleared, so the facing in bit 0 survives until hit_set_facing.
        v->faces_right = uint8_t(v->faces_right & ~2u);
        v->thrown_turn = 0;
        v->effect_turn = 0;
    }
    v->unread_flag_2 = 1;
    v->reaction_extra = 1;
    first_hit_of_round(thrower, victim);
    const int damaging = row[HIT_DAMAGE] != 0;
    // An entry without damage still grabs and sets the reaction, but it neither counts as a combo
    // hit nor earns points.
    if (damaging) hit_count_combo_hit(thrower, victim);
    if (!hold) hit_set_facing(thrower, victim);
    damage_with_meter(thrower, victim, 1);
    if (hold) {
        v->hit_facing = t->faces_right;
        v->effect_turn = 0;
        anim_set_fighter(victim, 1, ANIM_HELD);
    }
    note_hit_taken(thrower, victim);
    // Knocked out means below zero; a victim left at exactly 0 is still in the fight. The value is
    // pinned to -1, so the size of the overkill is lost. Only the ordinary grab can meet reaction
    // 33 here, as a hold has already set 32.
    if (v->health < 0) {
        if (v->hit_reaction == 33) v->hit_reaction = 34;
        v->health = -1;
        v->reaction_extra = 1;
        gsnd_own54_once(victim);
    } else if (!v->knockout_stage) {
        gsnd_fighter_sound(victim, OWN_THROWN_VOICE);
        gsnd_fighter_sound(victim, 2 + int(matchobj_random() & 1));
    }
    const uint8_t attack_class = row[HIT_CLASS];
    // Class 2 takes away both the throw escape and the safe fall, overriding the entry's own
    // safe-fall byte copied above. Class 0 makes the victim invulnerable instead; other classes
    // leave both alone.
    if (attack_class == 2) {
        v->no_throw_escape = 1;
        v->no_safe_fall = 1;
    } else if (attack_class == 0) {
        v->invulnerable = 1;
        v->keep_invulnerable = 1;
    }
    if (damaging) {
        hit_award_points(thrower, victim, thrown_record());
        v->special_move_flag = 0;
    }
    t->throw_role = 0;
    v->throw_role = 0;
    v->effect_turn = 0;
}

// One hit of a throw: meter (the victim's gain), combo and points as the variant gives them.
int hit_of_throw(Fighter* thrower, int32_t entry, int meter, int combo_and_points) {
    Fighter* victim = fighter_other(thrower);
    FighterView* v = fv(victim);
    // A negative entry means no hit on this call: the victim is left untouched and only the
    // verdict below is returned.
    const uint8_t* row = entry >= 0 ? entry_row(thrower, uint32_t(entry)) : nullptr;
    if (row) {
        v->guarded = 0;
        const int8_t shake = int8_t(row[HIT_SHAKE]);
        if (shake >= 0) stage_shake(uint8_t(shake));
        v->hit_reaction = row[HIT_REACTION];
        if (row[HIT_SOUND] != 255) gsnd_hit_sound_by_kind(victim, row[HIT_SOUND]);
        v->hit_by = thrower;
        v->hit = const_cast<uint8_t*>(row);
        const int damaging = row[HIT_DAMAGE] != 0;
        if (combo_and_points && damaging) hit_count_combo_hit(thrower, victim);
        damage_with_meter(thrower, victim, meter);
        note_hit_taken(thrower, victim);
        if (v->health < 0) {
            v->health = -1;
            v->reaction_extra = 1;
            gsnd_own54_once(victim);
        }
        if (damaging) {
            if (combo_and_points) hit_award_points(thrower, victim, thrown_record());
            v->special_move_flag = 0;
        }
    }
    // 1 tells the calling step that the victim is knocked out or the fight is frozen. It is
    // answered even when no hit was dealt, so a step can ask with entry -1.
    return v->health < 0 || fight_frozen();
}

// ---- The hold-throw log (program state: never in the game memory, never in a state).
ThrowHoldLog g_hold_log;

ThrowHoldEntry* logged(uint8_t character, uint8_t kind) {
    for (uint32_t i = 0; i < g_hold_log.count && i < THROW_HOLD_LOG_SIZE; ++i)
        if (g_hold_log.entries[i].character == character && g_hold_log.entries[i].throw_kind == kind)
            return &g_hold_log.entries[i];
    return nullptr;
}

// Keeps the lowest state[3] at which each character and throw kind has been seen holding. If step
// 4 is logged first and step 2 later, the entry becomes 2. Once the log is full, new pairs are
// dropped while known ones can still be lowered.
void log_hold_step(const FighterView* t) {
    ThrowHoldEntry* e = logged(t->character, t->throw_kind);
    if (e) {
        if (t->state[3] < e->step) e->step = t->state[3];
    } else if (g_hold_log.count < THROW_HOLD_LOG_SIZE) {
        g_hold_log.entries[g_hold_log.count++] = ThrowHoldEntry{t->character, t->throw_kind, t->state[3]};
    }
}

// With mask 0x7F the draw is 0 to 127, so level 32 passes for 32 of the 128 values. Level 0 never
// passes, and a level above the mask always does. Each call takes a fresh number from the match's
// random stream, so adding or removing a call shifts all later draws.
int low_bits_below(uint32_t mask, uint8_t level) {
    return (matchobj_random() & mask) < level;
}

} // namespace

// ---- Range tests.

int throw_target_ok(Fighter* thrower, Fighter* victim) {
    // Decides by state alone; the box and distance are tested elsewhere. A victim in levels (1, 0)
    // or (1, 2) can be thrown, and so can one in guard crush whatever its levels. During a hit
    // reaction (1, 1) it takes reaction type 6, or a thrower in a custom combo whose victim is not
    // merely guarding. An existing throw role refuses, which prevents a second throw on a pair
    // already joined.
    const FighterView* v = fv(victim);
    if (v->throw_invulnerable_time || v->invulnerable_time || v->invulnerable ||
        v->activation_invulnerable_time || v->throw_role || game_state_view()->not_fighting)
        return 0;
    if (v->state[0] == 1 && (v->state[1] == 0 || v->state[1] == 2)) return 1;
    if (v->guard_crush_time) return 1;
    if (v->state[0] == 1 && v->state[1] == 1) {
        if (v->reaction_type == 6) return 1;
        if (fv(thrower)->custom_combo_time && v->hit_reaction != GUARDED) return 1;
    }
    return 0;
}

int throw_in_range(Fighter* thrower, Fighter* victim, uint32_t entry, int both) {
    const uint8_t* row = entry_row(thrower, entry);
    const uint8_t* target = throwable_box(victim);
    if (!row || !target) return 0;
    const FighterView* t = fv(thrower);
    const FighterView* v = fv(victim);
    // Each box centre is mirrored by its owner's facing: dx is subtracted when facing right, so a
    // negative dx lies in front. Thrower at 100 facing right with dx -30 gives 130; victim at 160
    // with dx 0 gives 160. The gap is 30, and half-widths of 12 and 20 add up to 32, so the throw
    // reaches.
    const int16_t dx = i16_at(row), vdx = i16_at(target);
    const int16_t ax = int16_t(t->x + (t->faces_right ? -dx : dx));
    const int16_t bx = int16_t(v->x + (v->faces_right ? -vdx : vdx));
    const int16_t ay = int16_t(t->y + i16_at(row + 2)), by = int16_t(v->y + i16_at(target + 2));
    const int16_t dxw = int16_t(ax - bx), dyw = int16_t(ay - by);
    const int32_t width = int32_t(i16_at(row + 4)) + i16_at(target + 4);
    const int32_t height = int32_t(i16_at(row + 6)) + i16_at(target + 6);
    // Negation is done in 32 bits so that a gap of -32768 does not overflow. A gap equal to the
    // sum of the half sizes still counts as in range.
    if ((dxw < 0 ? -int32_t(dxw) : dxw) > width) return 0;
    return !both || (dyw < 0 ? -int32_t(dyw) : dyw) <= height;
}

namespace {

// The shared form of the ordinary throw tests: height_ok picks which victim posture is allowed,
// and both asks for the vertical gap as well as the horizontal one. The box is noted first so that
// the overlay sees failed attempts too.
int ordinary_check(Fighter* thrower, uint8_t entry, int air, int (*height_ok)(const FighterView* v),
                   int both) {
    note_box(thrower, entry, air);
    Fighter* victim = fighter_other(thrower);
    return height_ok(fv(victim)) && throwable_box(victim) && throw_target_ok(thrower, victim) &&
           throw_in_range(thrower, victim, entry, both);
}

int on_ground(const FighterView* v) {
    return !v->airborne;
}
int in_air(const FighterView* v) {
    return v->airborne != 0;
}
int any_height(const FighterView*) {
    return 1;
}
int not_crouching(const FighterView* v) {
    return !v->crouching;
}

} // namespace

int throw_check_ground(Fighter* thrower, uint8_t entry) {
    return ordinary_check(thrower, entry, 0, on_ground, 0);
}

int throw_check_air(Fighter* thrower, uint8_t entry) {
    return ordinary_check(thrower, entry, 1, in_air, 1);
}

// The air throw that takes only an open opponent: not guarding (the guard state), attacking,
// invulnerable in any of its four ways, in a throw or in a hit reaction.
int throw_check_air_open(Fighter* thrower, uint8_t entry) {
    if (!throw_check_air(thrower, entry)) return 0;
    // throw_check_air can pass a victim in guard crush or in a hit reaction; the tests below turn
    // those down again through state[1] and the guard state.
    const FighterView* v = fv(fighter_other(thrower));
    const int guarding = v->state[1] == 0 && v->state[2] == GUARD_STATE;
    const int invulnerable = v->invulnerable || v->invulnerable_time || v->throw_invulnerable_time ||
                             v->activation_invulnerable_time;
    const int in_throw = v->state[1] == 2 || v->state[1] == 3 || v->throw_role;
    return !guarding && !v->attacking && !invulnerable && !in_throw && v->state[1] != 1;
}

int throw_check_any(Fighter* thrower, uint8_t entry) {
    return ordinary_check(thrower, entry, 0, any_height, 1);
}

int throw_check_standing(Fighter* thrower, uint8_t entry) {
    return ordinary_check(thrower, entry, 0, not_crouching, 1);
}

int throw_check_grounded_air_range(Fighter* thrower, uint8_t entry) {
    return ordinary_check(thrower, entry, 0, on_ground, 1);
}

// Uses command_grab_target in place of throw_target_ok, so the victim's levels do not matter. Only
// the horizontal gap is measured, because the victim must be on the ground;
// throw_check_special_any drops that condition and measures both.
int throw_check_special_ground(Fighter* thrower, uint8_t entry) {
    note_box(thrower, entry, 0);
    Fighter* victim = fighter_other(thrower);
    return command_grab_target(thrower, victim) && !fv(victim)->airborne &&
           !game_state_view()->not_fighting && throw_in_range(thrower, victim, entry, 0);
}

int throw_check_special_any(Fighter* thrower, uint8_t entry) {
    note_box(thrower, entry, 0);
    Fighter* victim = fighter_other(thrower);
    return command_grab_target(thrower, victim) && !game_state_view()->not_fighting &&
           throw_in_range(thrower, victim, entry, 1);
}

// ---- The grab and the hits.

void throw_start(Fighter* thrower) {
    Fighter* victim = fighter_other(thrower);
    FighterView* t = fv(thrower);
    BattleView* b = battle_view();
    // Facing and both positions are saved before the thrower may turn below, because throw_escape
    // puts the pair back from them. They are kept as unsigned words and read back as signed, so
    // negative positions survive.
    b->throw_facing = t->faces_right;
    b->thrower_x = uint16_t(t->x);
    b->thrown_x = uint16_t(fv(victim)->x);
    if (t->computer) {
        // The computer picks its throwing direction from the stage's scroll: right at 0 or below,
        // left otherwise. A human picks it with the held direction, bit 4 for left and bit 8 for
        // right. With both held left wins, and with neither the facing stays.
        t->faces_right = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll <= 0;
    } else {
        const uint16_t held = fighter_button_word(t->pad_buttons, HELD_BUTTONS);
        if (held & 0xC) t->faces_right = (held & 4) ? 0 : 1;
    }
    gsnd_own54_common79_43(thrower);
    throw_hold_start(thrower, victim);
}

void throw_hold_start(Fighter* thrower, Fighter* victim) {
    FighterView* t = fv(thrower);
    FighterView* v = fv(victim);
    if (fighters_hooks.training_note_throw_hold) fighters_hooks.training_note_throw_hold(thrower);
    v->guarded = 0;
    uint8_t* record = reinterpret_cast<uint8_t*>(battle_view()->thrown_record);
    // What the victim was doing is saved for hit_award_points, and must be read before
    // fighter_set_levels overwrites it. A victim in a hit reaction or already thrown no longer
    // shows its attack in its levels, so the record kept for its side is copied instead.
    if (v->state[1] == 1 || v->state[1] == 3) {
        for (int i = 0; i < 6; ++i)
            record[i] = attack_record_byte(fighter_side_of(victim), i);
    } else {
        const uint8_t bytes[6] = {v->state[1],
                                  v->state[2],
                                  v->state[3],
                                  v->attack_strength,
                                  hit_frame_byte(victim, HIT_FRAME_ATTACK),
                                  v->guarded};
        memcpy(record, bytes, 6);
    }
    v->hit_by = thrower;
    // With no combo running on the victim, the side's damage total restarts from zero before the
    // throw adds its own; otherwise the throw continues the running total.
    if (v->combo_hits == 0) battle_view()->combo_damage[fighter_side_of(victim)] = 0;
    v->dizzied = 0;
    v->counter_hit = 0;
    fighter_reset_on_hit(victim);
    // r3 0 leads the victim to thrown_start, which opens the escape window.
    fighter_set_levels(victim, 1, 3, 0, 0);
    t->hit_freeze = t->hold_freeze = 0;
    v->hit_freeze = v->hold_freeze = 0;
    // A non-zero role on either side marks the pair as joined: new throws are refused and
    // place_by_row works. The signs tell the two apart, -1 for the thrown and 1 for the thrower.
    v->throw_role = -1;
    t->throw_role = 1;
    v->reaction_extra = 1;
    v->special_move_flag = 1;
    v->crouching = 0;
    t->attacking = v->attacking = 0;
    t->counter_attack_mark = v->counter_attack_mark = 0;
}

void throw_grab(Fighter* thrower, uint32_t entry) {
    grab(thrower, entry, 0);
}

void throw_grab_hold(Fighter* thrower, uint32_t entry) {
    grab(thrower, entry, 1);
}

int throw_hit(Fighter* thrower, int32_t entry) {
    return hit_of_throw(thrower, entry, 1, 1);
}

int throw_hit_no_meter(Fighter* thrower, int32_t entry) {
    return hit_of_throw(thrower, entry, 0, 1);
}

int throw_hit_plain(Fighter* thrower, int32_t entry) {
    return hit_of_throw(thrower, entry, 0, 0);
}

// Counts down the hold on the thrower's wait_timer and returns 1 when it ends. Left alone, a timer
// of 10 lasts 11 calls, since 0 still holds and only -1 ends it. Frozen controls end it at once,
// while a knocked-out victim stops the count and keeps returning 0.
int throw_hold_tick(Fighter* thrower, Fighter* victim) {
    FighterView* t = fv(thrower);
    FighterView* v = fv(victim);
    log_hold_step(t);
    if (!game_state_view()->controls_frozen) {
        if (v->health < 0) return 0;
        if (v->computer) {
            // The computer's struggle is nested: the first draw decides whether it struggles at
            // all this frame, and two further draws decide whether it gains the 3 and the 1 a
            // human gets for a direction and a button.
            if (low_bits_below(0x7F, v->level)) {
                v->shake_time = 2;
                if (low_bits_below(0x7F, v->level)) t->wait_timer = int16_t(t->wait_timer - 3);
                if (low_bits_below(0x3F, v->level)) t->wait_timer = int16_t(t->wait_timer - 1);
            }
        } else {
            const uint16_t changed = button_word(victim, CHANGED_BUTTONS);
            if (changed) {
                v->shake_time = 2;
                // A change in a direction costs the hold 3 and a change in a button 1, on top of
                // the 1 of each frame. Doing both on one frame takes a timer of 10 down to 5.
                if (changed & 0xF) t->wait_timer = int16_t(t->wait_timer - 3);
                if (changed & 0x770) t->wait_timer = int16_t(t->wait_timer - 1);
            }
        }
        t->wait_timer = int16_t(t->wait_timer - 1);
        if (t->wait_timer >= 0) return 0;
    }
    t->wait_timer = 0;
    return 1;
}

void throw_hold_mash_animate(Fighter* thrower) {
    const uint16_t changed = button_word(thrower, CHANGED_BUTTONS);
    // The thrower's own mashing speeds up its animation: a call adds no step, one, or two when
    // both a direction and a button changed.
    if (changed & 0xF) anim_step_fighter(thrower);
    if (changed & 0x770) anim_step_fighter(thrower);
}

// ---- Placement.

const uint8_t* throw_position_row(Fighter* self, Fighter* other) {
    // Follows two offsets, both counted from the start of the box block and not from the table.
    // With table offset 0x200 and victim number 5 the entry is at 0x214; if it holds 0x400 and the
    // thrower's frame byte is 3, the row is at 0x400 + 8 * 3 = 0x418. Each address is checked
    // against the side's box file before it is read, and an offset of 0 or less is refused.
    static int bad;
    const FighterView* s = fv(self);
    const uint8_t number = fv(other)->character;
    void* const* graphics = static_cast<void* const*>(s->graphics);
    if (!graphics || !gmem_holds_data(graphics + HIT_BOX_GRAPHICS, sizeof(void*))) return nullptr;
    const uint8_t* block = static_cast<const uint8_t*>(graphics[HIT_BOX_GRAPHICS]);
    const int side = fighter_side_of(self);
    if (!block || !hit_in_box_file(side, block + POSITIONS_AT, 4) || number >= POSITION_VICTIMS) {
        once(&bad, "a throw-position row outside the thrower's table", number);
        return nullptr;
    }
    const int32_t table_at = i32_at(block + POSITIONS_AT);
    const uint8_t* entry = block + int64_t(table_at) + 4ll * number;
    if (table_at <= 0 || !hit_in_box_file(side, entry, 4)) {
        once(&bad, "a throw-position row outside the thrower's table", number);
        return nullptr;
    }
    const int32_t rows_at = i32_at(entry);
    const uint8_t* row =
        block + int64_t(rows_at) + int64_t(POSITION_ROW_BYTES) * hit_frame_byte(self, FRAME_POSITION_BYTE);
    if (rows_at <= 0 || !hit_in_box_file(side, row, POSITION_ROW_BYTES)) {
        once(&bad, "a throw-position row outside the thrower's table", number);
        return nullptr;
    }
    return row;
}

namespace {

void place_from_row(FighterView* placed, const FighterView* thrower, const uint8_t* row) {
    // The row's facing is relative: 0 looks the same way as the thrower, 1 the opposite way.
    placed->faces_right = uint8_t(row[4] ^ thrower->faces_right);
    placed->thrown_in_front = row[5];
    // The turn byte becomes the high byte of a 16-bit angle, so 0x40 gives 0x4000. The effects get
    // only its top bit, which is either 0x8000 or no turn.
    placed->thrown_turn = uint32_t(row[7]) * 256;
    placed->effect_turn = (row[7] & 0x80) ? 0x8000u : 0u;
}

// Replaces the whole pixels and keeps the fraction in the low 16 bits. The value goes through
// uint16_t so that a negative position does not disturb the shift.
void set_whole(Fixed16* place, int32_t whole) {
    *place = int32_t((uint32_t(uint16_t(whole)) << 16) | (uint32_t(*place) & 0xFFFF));
}

} // namespace

namespace {

// One of the pair placed from the thrower's row: the victim from the thrower, or the thrower
// from its victim (dx the other way, dy below); the victim's look from the row either way.
void place_by_row(Fighter* thrower, int victim_placed) {
    FighterView* t = fv(thrower);
    if (!t->throw_role) return;
    Fighter* victim = fighter_other(thrower);
    const uint8_t* row = throw_position_row(thrower, victim);
    if (!row) return;
    FighterView* v = fv(victim);
    const int16_t dx = i16_at(row), dy = i16_at(row + 2);
    if (victim_placed) {
        // The two branches are inverses: with the thrower at 100 facing right and dx -30 the
        // victim goes to 130, and from a victim at 130 the thrower goes back to 100. Both use the
        // thrower's facing, so it must be settled before the call.
        set_whole(&v->x_fixed, t->x + (t->faces_right ? -dx : dx));
        set_whole(&v->y_fixed, t->y + dy);
    } else {
        set_whole(&t->x_fixed, v->x + (t->faces_right ? dx : -dx));
        set_whole(&t->y_fixed, v->y - dy);
    }
    place_from_row(v, t, row);
    anim_set_fighter_group1(victim, row[6]);
}

} // namespace

void throw_place_victim(Fighter* thrower) {
    place_by_row(thrower, 1);
}

void throw_place_thrower(Fighter* thrower) {
    place_by_row(thrower, 0);
}

// ---- The escape.

void throw_escape(Fighter* victim) {
    // Ends the throw for both fighters alike: each gets levels (1, 3, 0, 2), so the former thrower
    // also runs thrown_escape_recoil. The pair returns to the places and facings saved by
    // throw_start, with the victim turned to face the thrower.
    Fighter* thrower = fighter_other(victim);
    FighterView* v = fv(victim);
    FighterView* t = fv(thrower);
    const BattleView* b = battle_view();
    v->safe_fall_mark = 1;
    for (Fighter* f : {victim, thrower}) {
        FighterView* w = fv(f);
        w->no_throw_escape = 1;
        w->combo_hits = 0;
        fighter_set_levels(f, 1, 3, 0, 2);
        w->airborne = 0;
        fighter_snap_to_floor(f);
        w->action_timer_2 = 32;
        w->action_timer = 30;
        w->thrown_turn = 0;
        w->effect_turn = 0;
    }
    t->faces_right = uint8_t(b->throw_facing);
    v->faces_right = uint8_t(!b->throw_facing);
    set_whole(&v->x_fixed, int16_t(b->thrown_x));
    set_whole(&t->x_fixed, int16_t(b->thrower_x));
    // Both are first moved 32 pixels in the direction they face, towards each other. The speeds
    // also point forwards, at 2 pixels a frame (0x20000), because the recoil step subtracts them
    // and so drives the pair apart.
    const int32_t apart = v->faces_right ? 32 : -32;
    set_whole(&v->x_fixed, v->x + apart);
    set_whole(&t->x_fixed, t->x - apart);
    v->speed_x = v->faces_right ? 0x20000 : -0x20000;
    t->speed_x = v->faces_right ? -0x20000 : 0x20000;
    anim_set_fighter(victim, 0, ANIM_ESCAPED);
    anim_set_fighter(thrower, 0, ANIM_ESCAPED_THROWER);
    gsnd_common41_own5_owner5(victim);
    effect_escape_flash(victim, (int32_t(t->x) - v->x) / 2, 48);
}

// ---- The throwing steps (levels (1, 2, r2)).

void throw_attempt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // With attack_posture set there is no wait and no range test here: the fighter's own throw
    // steps take over at once as step 3.
    if (f->attack_posture) {
        f->state[2] = 3;
        f->no_throw_escape = 1;
        gsnd_own54_common79_43(fighter);
        f->attack_strength = 0;
        fighter_call_throw_steps(fighter);
        return;
    }
    f->state[2] = 1;
    f->action_timer = f->throw_kind ? 5 : 3;
    anim_set_fighter(fighter, 0, f->throw_kind ? ANIM_THROW_KICK : ANIM_THROW_PUNCH);
    // Run on the same frame, so the first tick of the timer is spent here: the punch throw tests
    // its range on the third call counting this one, the kick throw on the fifth.
    throw_attempt(fighter);
}

void throw_attempt(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer > 0) {
        anim_step_fighter(fighter);
        return;
    }
    // The step moves to 2, the miss, before the test; a successful throw then overrides it with 3.
    // Entry 0 means the fighter has no such throw, and the attempt ends as a miss without a range
    // test.
    ++f->state[2];
    const uint8_t entry = f->throw_kind ? f->throw_kick : f->throw_punch;
    if (entry && throw_check_ground(fighter, entry)) {
        f->state[2] = 3;
        throw_start(fighter);
        f->attack_strength = 0;
        fighter_call_throw_steps(fighter);
        return;
    }
    gsnd_fighter_sound(fighter, OWN_MISS_SOUND);
    anim_set_fighter(fighter, 0, f->throw_kind ? ANIM_MISS_KICK : ANIM_MISS_PUNCH);
}

void throw_missed(Fighter* fighter) {
    if (fv(fighter)->animation_flags & ANIM_LOOP) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

// ---- The thrown steps (levels (1, 3, any, r3)).

void thrown_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->state[3] = 1;
    f->invulnerable = 0;
    f->invulnerable_time = 0;
    f->strike_invulnerable_time = 0;
    f->stun_effect = 0;
    // The window is 7 calls against a punch throw and 3 against a kick throw, the first of them
    // made below on this same frame.
    f->action_timer = other_view(fighter)->throw_kind ? 3 : 7;
    if (fighters_hooks.training_draw_tech_bit) fighters_hooks.training_draw_tech_bit(fighter);
    thrown_escape_window(fighter);
}

void thrown_escape_window(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->no_throw_escape || f->health < 0 || f->action_timer == 0) return;
    // The count runs down before the thrower is looked at, so frames on which the thrower is
    // outside levels (1, 2) still use up the window.
    --f->action_timer;
    const FighterView* t = other_view(fighter);
    if (t->attack_posture || t->state[0] != 1 || t->state[1] != 2) return;
    // A negative answer from the hook, or no hook, leaves the choice to the player or the
    // computer; 0 forbids the escape and a positive value forces it.
    const int training = fighters_hooks.training_tech ? fighters_hooks.training_tech(fighter) : -1;
    int escapes;
    if (training >= 0)
        escapes = training > 0;
    else if (f->computer)
        escapes = f->action_timer == 1 && (matchobj_random() & 0x3F) < f->level;
    else
        escapes =
            (button_word(fighter, HELD_BUTTONS) & 0xC) && (button_word(fighter, PRESSED_BUTTONS) & 0x440);
    if (escapes) throw_escape(fighter);
}

void thrown_escape_recoil(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // action_timer_2 sets the length of the recoil and action_timer is counted beside it for the
    // movement. When the recoil ends, 6 frames of throw invulnerability keep the pair from being
    // thrown again at once.
    if (--f->action_timer_2 == 0) {
        fighter_enter_recovery(fighter);
        f->reaction_extra = 0;
        f->pushed = 0;
        f->wait_timer = 0;
        f->stun_effect = 0;
        f->juggle_count = 0;
        f->special_move_flag = 0;
        f->throw_invulnerable_time = 6;
        return;
    }
    if (--f->action_timer != 0) f->x_fixed = int32_t(uint32_t(f->x_fixed) - uint32_t(f->speed_x));
    anim_step_fighter(fighter);
}

// Indexed by state[2]: throw_attempt leaves 2 for a miss or 3 for the fighter's own steps, so the
// order of the entries must match those numbers.
const FighterRoutine throw_steps_throwing[4] = {throw_attempt_start, throw_attempt, throw_missed,
                                                fighter_call_throw_steps};
// Indexed by state[3], with 2 the recoil that throw_escape enters directly.
const FighterRoutine throw_steps_thrown[3] = {thrown_start, thrown_escape_window, thrown_escape_recoil};

// ---- The hold-throw log.

int throw_hold_in_logged_step(void) {
    for (int side = 0; side < 2; ++side) {
        const FighterView* f = fv(fighter_of_side(side));
        if (f->state[0] != 1 || f->state[1] != 2 || f->state[2] != 3) continue;
        const ThrowHoldEntry* e = logged(f->character, f->throw_kind);
        // True from the earliest step logged for this character and throw kind onwards, so later
        // steps of the same throw also count. A throw never yet seen holding gives no match.
        if (e && e->step <= f->state[3]) return 1;
    }
    return 0;
}

const ThrowHoldLog* throw_hold_log(void) {
    return &g_hold_log;
}

void throw_hold_log_reset(void) {
    g_hold_log = ThrowHoldLog{};
}
