// The fighters', shots' and effects' sound routines.
#include "sound/gsnd_fighter.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include "sound/sound_hooks.h"
#include "sound/gsnd.h"
#include "sound/gsnd_internal.h"
#include <string.h>

namespace {

// Length of SOUND_FLAGS and the bound that sound_flag and pair_row test a character number against
// before they index with it.
constexpr int FIGHTERS = 48;

// Characters whose take-off and landing sounds are the lower entries of their pairs.
constexpr uint8_t SOUND_FLAGS[FIGHTERS] = {1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1,
                                           1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 1, 0, 1, 1,
                                           0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// By the class byte of the last hit: 1 and 2 follow up with own 2 or 3 (on a quarter or a half
// of the draws), 0 with own 1 or 2 on a quarter.
constexpr uint8_t FOLLOW_KINDS[26] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0};

constexpr int ARMED_CHARACTER = 8;        // the fighter whose sounds change with its weapon
constexpr uint32_t METER_CUE_RULE = 0x20; // training may silence a side's meter cues
constexpr int TRAINING = 3;

void own(const Fighter* fighter, int n) {
    gsnd_fighter_sound(fighter, n);
}

void common(const Fighter* fighter, int n) {
    gsnd_fighter_common_sound(fighter, n);
}

int random_number(void) {
    return sound_hooks.matchobj_random();
}

// False for grooves 0-2 and also for 255, so callers treat 255 like the low grooves unless they
// test for it themselves.
int in_grooves_3_to_254(const Fighter* fighter) {
    return fighter->groove >= 3 && fighter->groove <= 254;
}

int in_grooves_3_to_5(const Fighter* fighter) {
    return fighter->groove >= 3 && fighter->groove <= 5;
}

// Read as a signed 16-bit number, so a stored 0xFFFF counts as -1. Callers test for below zero,
// and a health of exactly 0 still passes as not negative.
int16_t health(const Fighter* fighter) {
    return int16_t(fighter->health);
}

// A character number of 48 or above counts as having no flag, which selects the higher entry of a
// pair.
int sound_flag(const Fighter* fighter) {
    return fighter->character < FIGHTERS ? SOUND_FLAGS[fighter->character] : 0;
}

// The fighter's opponent, or null when its pointer does not hold a whole record of the game
// memory.
const Fighter* opponent(const Fighter* fighter) {
    const Fighter* other = fighter->opponent;
    return gsnd_in_game_memory(other, sizeof(Fighter)) ? other : nullptr;
}

// A missing opponent counts as unarmed.
int armed_opponent(const Fighter* fighter) {
    const Fighter* other = opponent(fighter);
    return other && other->armed;
}

// The class byte of the last hit on the fighter's side (byte 15 of that side's
// Battle.last_hit record, signed); -1 without a record in the game memory.
int class_byte(const Fighter* fighter) {
    // The side is the index into last_hit below, so it has to be checked before the lookup.
    if (fighter->side > 1) return -1;
    const Battle* battle = reinterpret_cast<const Battle*>(gmem_battle());
    const uint8_t* record = static_cast<const uint8_t*>(battle->last_hit[fighter->side]);
    if (!gsnd_in_game_memory(record, 16)) return -1;
    // Bytes of 0x80 and above turn negative here, so callers cannot tell them from a missing
    // record: 0xFF gives -1 too.
    return int8_t(record[15]);
}

// A row of the fighter's pair table: its own entry and its value; 0 when the row is not in
// the table.
int pair_row(const Fighter* fighter, int row, uint16_t* sound, uint16_t* value) {
    // The test for a negative row is needed as well as the length check: row -1 would make row + 1
    // zero, pass that check and read the 4 bytes before the table.
    if (fighter->character >= FIGHTERS || row < 0) return 0;
    const uint8_t* table = gsnd_table_pointer(game_table_character_voices(), fighter->character);
    // A row takes 4 bytes and must fit whole: row 5 needs 24 bytes from the table's start. On any
    // return of 0 the two outputs stay unwritten, so callers must not read them.
    if (!table || uint64_t(row + 1) * 4 > gsnd_table_bytes_from(table)) return 0;
    memcpy(sound, table + 4 * row, 2);
    memcpy(value, table + 4 * row + 2, 2);
    return 1;
}

// Plays the own entry of a pair-table row unless it is -1 or its low byte is 255. Returns 1
// when it was played.
int play_pair_sound(Fighter* fighter, uint16_t sound) {
    // The low-byte test also catches entries such as 0x01FF. The result depends on the entry alone
    // and not on Settings.sound_effects, so the frame count a caller takes from the row is the
    // same with sound off.
    if (sound == 0xFFFF || (sound & 0xFF) == 0xFF) return 0;
    own(fighter, sound);
    return 1;
}

// Own first + the low bit of a random number, after a first draw whose bits under mask must be
// 0.
void maybe_own_pair(Fighter* fighter, int mask, int first) {
    // Mask 3 lets a quarter of the draws through and mask 1 a half. The second draw is made only
    // after the first passes, so a call uses one or two draws. With mask 3 and first 2, draws of 4
    // and 7 give 4 & 3 = 0 and then own 2 + 1 = 3.
    if (random_number() & mask) return;
    own(fighter, first + (random_number() & 1));
}

// Own 50 or 51 (51 for an even random number).
void own_50_or_51(Fighter* fighter) {
    own(fighter, (random_number() & 1) ? 50 : 51);
}

// The hook's flag silences both sides in any mode. The training setting counts only with the rule
// bit set, in play mode 3 and for side 0 or 1.
int meter_cues_silenced(const Fighter* fighter) {
    if (*sound_hooks.meter_cues_silent) return 1;
    const GameState* game = reinterpret_cast<const GameState*>(gmem_game_state());
    if (!(port_rules & METER_CUE_RULE) || !game || game->play_mode != TRAINING || fighter->side > 1) return 0;
    // The two bytes starting at meter_setting are taken as one a side: 3 followed by 0 silences
    // side 0 and leaves side 1 audible.
    uint8_t settings[2];
    memcpy(settings, &game->meter_setting, 2);
    return settings[fighter->side] == 3;
}

} // namespace

// Own 54 is requested before the common entry. The entry played comes from the argument n and not
// from the number in the routine's name, so the two must be kept in step by hand; the same holds
// for the next two macros.
#define OWN54_THEN_COMMON(name, n)                                                                           \
    void name(Fighter* fighter) {                                                                            \
        own(fighter, 54);                                                                                    \
        common(fighter, n);                                                                                  \
    }
#define COMMON_ONLY(name, n)                                                                                 \
    void name(Fighter* fighter) {                                                                            \
        common(fighter, n);                                                                                  \
    }
#define OWN_ONLY(name, n)                                                                                    \
    void name(Fighter* fighter) {                                                                            \
        own(fighter, n);                                                                                     \
    }

OWN54_THEN_COMMON(gsnd_own54_common00, 0)
OWN54_THEN_COMMON(gsnd_own54_common01, 1)
OWN54_THEN_COMMON(gsnd_own54_common02, 2)
OWN54_THEN_COMMON(gsnd_own54_common04, 4)
OWN54_THEN_COMMON(gsnd_own54_common05, 5)
OWN54_THEN_COMMON(gsnd_own54_common06, 6)
OWN54_THEN_COMMON(gsnd_own54_common16, 16)
OWN54_THEN_COMMON(gsnd_own54_common17, 17)
OWN54_THEN_COMMON(gsnd_own54_common18, 18)
OWN54_THEN_COMMON(gsnd_own54_common19, 19)
OWN54_THEN_COMMON(gsnd_own54_common20, 20)
OWN54_THEN_COMMON(gsnd_own54_common21, 21)
OWN54_THEN_COMMON(gsnd_own54_common25, 25)

COMMON_ONLY(gsnd_common12, 12)
COMMON_ONLY(gsnd_common22, 22)
COMMON_ONLY(gsnd_common23, 23)
COMMON_ONLY(gsnd_common24, 24)
COMMON_ONLY(gsnd_common48, 48)
COMMON_ONLY(gsnd_common49, 49)
COMMON_ONLY(gsnd_common50, 50)
COMMON_ONLY(gsnd_common51, 51)
COMMON_ONLY(gsnd_common52, 52)
COMMON_ONLY(gsnd_common53, 53)
COMMON_ONLY(gsnd_common54, 54)
COMMON_ONLY(gsnd_common55, 55)
COMMON_ONLY(gsnd_common62, 62)
COMMON_ONLY(gsnd_common63, 63)
COMMON_ONLY(gsnd_common66, 66)
COMMON_ONLY(gsnd_common67, 67)
COMMON_ONLY(gsnd_common71, 71)
COMMON_ONLY(gsnd_common74, 74)
COMMON_ONLY(gsnd_common75, 75)

OWN_ONLY(gsnd_own14, 14)
OWN_ONLY(gsnd_own15, 15)
OWN_ONLY(gsnd_own16, 16)
OWN_ONLY(gsnd_own17, 17)
OWN_ONLY(gsnd_own52, 52)
OWN_ONLY(gsnd_own53, 53)
OWN_ONLY(gsnd_own54, 54)
OWN_ONLY(gsnd_own64, 64)
OWN_ONLY(gsnd_own66, 66)
OWN_ONLY(gsnd_own68, 68)
OWN_ONLY(gsnd_own71, 71)

#undef OWN54_THEN_COMMON
#undef COMMON_ONLY
#undef OWN_ONLY

void gsnd_own54_common79_43(Fighter* fighter) {
    // It is the opponent's groove that is tested, not the fighter's. Without a valid opponent both
    // requests drop out and only common 43 is made.
    if (const Fighter* other = opponent(fighter)) {
        if (!in_grooves_3_to_254(other)) common(other, 79);
        own(other, 54);
    }
    common(fighter, 43);
}

void gsnd_common79(Fighter* fighter) {
    if (!in_grooves_3_to_254(fighter)) common(fighter, 79);
}

void gsnd_common69_70(Fighter* fighter) {
    // Grooves 6-254 are silent. Groove 255 passes and, being outside 3-5, plays 69 like grooves
    // 0-2.
    if (fighter->groove != 255 && fighter->groove > 5) return;
    common(fighter, in_grooves_3_to_5(fighter) ? 70 : 69);
}

void gsnd_common96_97(Fighter* fighter) {
    // Groove 255 is silent here, unlike in gsnd_common69_70.
    if (fighter->groove > 5) return;
    gsnd_common_sound(in_grooves_3_to_5(fighter) ? 97 : 96, gsnd_fighter_pan(fighter));
}

void gsnd_common68_own5(Fighter* fighter) {
    common(fighter, 68);
    own(fighter, 5);
}

void gsnd_common33_own69(Fighter* fighter) {
    common(fighter, 33);
    own(fighter, 69);
}

void gsnd_common41_own5_owner5(Fighter* fighter) {
    common(fighter, 41);
    own(fighter, 5);
    if (const Fighter* other = opponent(fighter)) own(other, 5);
}

void gsnd_common76_owner54(Fighter* fighter) {
    common(fighter, 76);
    if (const Fighter* other = opponent(fighter)) own(other, 54);
}

void gsnd_common56_57(Fighter* fighter) {
    common(fighter, sound_flag(fighter) ? 56 : 57);
}

void gsnd_common58_61(Fighter* fighter) {
    if (fighter->jump_kind == 1)
        common(fighter, sound_flag(fighter) ? 60 : 61);
    else
        common(fighter, sound_flag(fighter) ? 58 : 59);
}

void gsnd_common64_65(Fighter* fighter) {
    common(fighter, fighter->jump_kind == 1 ? 65 : 64);
}

void gsnd_common112_114_side(Fighter* fighter) {
    if (meter_cues_silenced(fighter)) return;
    const GameState* game = reinterpret_cast<const GameState*>(gmem_game_state());
    // The whole value is compared, not one bit: only mode_flags of exactly 64 silences the cue.
    if (game && game->mode_flags == 64) return;
    if (fighter->groove != 255 && fighter->groove > 5) return;
    // Side 1 in groove 4 plays 114 + 1 = 115; side 0 in groove 255 plays 112.
    gsnd_common_sound((in_grooves_3_to_5(fighter) ? 114 : 112) + fighter->side, gsnd_fighter_pan(fighter));
}

// Only the meter-cue mute applies here; groove and mode_flags are not looked at.
void gsnd_common116_side(Fighter* fighter) {
    if (meter_cues_silenced(fighter)) return;
    gsnd_common_sound(116 + fighter->side, gsnd_fighter_pan(fighter));
}

// Not subject to the meter-cue mute, so it is requested even while the other gauge cues are
// silenced.
void gsnd_common118_side(Fighter* fighter) {
    gsnd_common_sound(118 + fighter->side, gsnd_fighter_pan(fighter));
}

void gsnd_common98(Fighter* fighter) {
    gsnd_common_sound(98, gsnd_fighter_pan(fighter));
}

void gsnd_own54_once(Fighter* fighter) {
    // Any stage other than 0 blocks the sound. The stage is set below even when sound effects are
    // off, and this routine never clears it.
    if (fighter->knockout_stage) return;
    own(fighter, 54);
    fighter->knockout_stage = 1;
}

void gsnd_own54_random_1_2(Fighter* fighter) {
    own(fighter, 54);
    // With negative health no random number is drawn at all. Otherwise own 1 or 2 follows on a
    // quarter of the draws.
    if (health(fighter) >= 0) maybe_own_pair(fighter, 3, 1);
}

void gsnd_own54_random_follow(Fighter* fighter) {
    own(fighter, 54);
    int c = class_byte(fighter);
    // Returning here leaves the random state untouched, so this test must stay ahead of the draws
    // below.
    if (c < 0 || health(fighter) < 0) return;
    // Classes past the table's end count as kind 0. Class 24 has kind 2, so own 2 or 3 follows on
    // half of the draws.
    int kind = c < 26 ? FOLLOW_KINDS[c] : 0;
    if (kind == 1)
        maybe_own_pair(fighter, 3, 2);
    else if (kind == 2)
        maybe_own_pair(fighter, 1, 2);
    else
        maybe_own_pair(fighter, 3, 1);
}

void gsnd_own6_7_common63(Fighter* fighter) {
    own(fighter, 6 + (random_number() & 1));
    common(fighter, 63);
}

// A returned 0 can mean no such row, a row without a sound, or a played row whose value is 0.
uint16_t gsnd_fighter_table_sound(Fighter* fighter, int row) {
    uint16_t sound, value;
    if (!pair_row(fighter, row, &sound, &value)) return 0;
    return play_pair_sound(fighter, sound) ? value : 0;
}

// The low byte is the entry or row number. Codes outside the three ranges, such as 0x2000-0x2FFF,
// play nothing and draw nothing. For character 8 without its weapon, 0x1226 gives n = 38, which
// becomes common 32, and then own 9 or 10 on a quarter of the draws.
void gsnd_anim_event_sound(Fighter* fighter, int code) {
    if (code >= 0x1000 && code <= 0x1FFF) {
        int n = code & 0xFF;
        // Entries 38-40 become 32-34 while the weapon is gone.
        if (fighter->character == ARMED_CHARACTER && !fighter->armed && n >= 38 && n <= 40) n -= 6;
        common(fighter, n);
        switch ((code >> 8) & 0xF) {
        case 1:
            maybe_own_pair(fighter, 3, 8);
            break;
        case 2:
            maybe_own_pair(fighter, 3, 9);
            break;
        case 3:
            maybe_own_pair(fighter, 1, 9);
            break;
        default:
            break;
        }
    } else if (code >= 0x3000 && code <= 0x3FFF) {
        // Bits 8-11 have no effect in this range: 0x3105 plays own 5.
        own(fighter, code & 0xFF);
    } else if (code >= 0xF000) {
        // The row's value is dropped here; gsnd_fighter_table_sound is the routine that hands it
        // back.
        uint16_t sound, value;
        if (pair_row(fighter, code & 0xFF, &sound, &value)) play_pair_sound(fighter, sound);
    }
}

void gsnd_hit_sound_guard(Fighter* fighter, int n) {
    own(fighter, 54);
    common(fighter, armed_opponent(fighter) ? n + 8 : n);
}

// The two tables are tried first, with -1 meaning no entry, and the branches after them take the
// kinds both leave open: 6-10 and 16. A kind filled in in the first table hides its entry in the
// second and its branch below.
void gsnd_hit_sound_by_kind(Fighter* fighter, int kind) {
    static const int8_t OWN54_COMMONS[26] = {0,  1,  2,  4,  5,  6,  -1, -1, -1, -1, -1, 0,  21,
                                             19, 18, -1, -1, 16, 17, 20, -1, -1, -1, -1, -1, 25};
    static const int8_t COMMONS[26] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                       -1, -1, 52, -1, -1, -1, -1, 53, 12, 22, 23, 24, -1};
    if (kind < 0 || kind > 25) return;
    // The test has to accept 0, since kinds 0 and 11 play common 0.
    if (OWN54_COMMONS[kind] >= 0) {
        own(fighter, 54);
        common(fighter, OWN54_COMMONS[kind]);
    } else if (COMMONS[kind] >= 0) {
        common(fighter, COMMONS[kind]);
    } else if (kind >= 6 && kind <= 8) {
        // Kind 7 becomes n = 1: common 1, or common 9 against an armed opponent.
        gsnd_hit_sound_guard(fighter, kind - 6);
    } else if (kind == 9) {
        gsnd_own54_common79_43(fighter);
    } else if (kind == 10) {
        gsnd_own54_guard_sounds(fighter);
    } else if (kind == 16) {
        gsnd_common68_own5(fighter);
    }
}

void gsnd_own54_guard_sounds(Fighter* fighter) {
    own(fighter, 54);
    int character = fighter->character, c = class_byte(fighter);
    // A guard meter below 16 moves the common entry up by one, from 44 to 45 or from 46 to 47.
    int g = fighter->guard_meter < 16 ? 1 : 0;
    int guarded = c >= 6 && c <= 8;
    const Fighter* other = opponent(fighter);
    // These six characters may add own 50 or 51, which costs one draw. Against an armed character
    // 8 it takes class 6-8, against any other character class 6-8 or 21, and against character 8
    // without its weapon it never happens.
    switch (character) {
    case 30:
    case 35:
    case 36:
    case 42:
    case 43:
    case 47:
        if (!other) break;
        if (other->character == ARMED_CHARACTER && other->armed) {
            if (guarded) {
                common(fighter, 44 + g);
                own_50_or_51(fighter);
            }
        } else if (other->character != ARMED_CHARACTER) {
            if (guarded || c == 21) own_50_or_51(fighter);
        }
        break;
    default:
        break;
    }
    // Character 43 hit by class 21 with a guard meter of 10 is heavy with g = 1 and plays common
    // 47. An armed character 8 is heavy whatever the class.
    int heavy =
        (character == ARMED_CHARACTER && fighter->armed) || ((character == 30 || character == 43) && c == 21);
    common(fighter, (heavy ? 46 : 44) + g);
}
