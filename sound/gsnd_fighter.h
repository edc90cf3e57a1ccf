#pragma once
// The fighters', shots' and effects' sound routines: small combinations of requests of the
// game's sound interface, named for what they play. "Own n" is entry n of the fighter's own
// bank (gsnd_fighter_sound), "common n" entry n of the common bank at the fighter
// (gsnd_fighter_common_sound); each request is skipped while Settings.sound_effects is 0, but
// a routine's random draws (matchobj_random) still happen, in the order given, because the
// game's random state is part of every replay, state and online set.
//
// The opponent (Fighter.opponent) and the last-hit record (Battle.last_hit) are read from the
// game memory; a routine plays nothing at an opponent that lies outside it and takes a
// last-hit record outside it as a negative class byte. Main thread (the game's fiber) only.
#include <stdint.h>

struct Fighter;

// Own 54, then common 0, 1, 2, 4, 5, 6, 16, 17, 18, 19, 20, 21 or 25.
void gsnd_own54_common00(Fighter* fighter);
void gsnd_own54_common01(Fighter* fighter);
void gsnd_own54_common02(Fighter* fighter);
void gsnd_own54_common04(Fighter* fighter);
void gsnd_own54_common05(Fighter* fighter);
void gsnd_own54_common06(Fighter* fighter);
void gsnd_own54_common16(Fighter* fighter);
void gsnd_own54_common17(Fighter* fighter);
void gsnd_own54_common18(Fighter* fighter);
void gsnd_own54_common19(Fighter* fighter);
void gsnd_own54_common20(Fighter* fighter);
void gsnd_own54_common21(Fighter* fighter);
void gsnd_own54_common25(Fighter* fighter);

// Common n.
void gsnd_common12(Fighter* fighter);
void gsnd_common22(Fighter* fighter);
void gsnd_common23(Fighter* fighter);
void gsnd_common24(Fighter* fighter);
void gsnd_common48(Fighter* fighter);
void gsnd_common49(Fighter* fighter);
void gsnd_common50(Fighter* fighter);
void gsnd_common51(Fighter* fighter);
void gsnd_common52(Fighter* fighter);
void gsnd_common53(Fighter* fighter);
void gsnd_common54(Fighter* fighter);
void gsnd_common55(Fighter* fighter);
void gsnd_common62(Fighter* fighter);
void gsnd_common63(Fighter* fighter);
void gsnd_common66(Fighter* fighter);
void gsnd_common67(Fighter* fighter);
void gsnd_common71(Fighter* fighter);
void gsnd_common74(Fighter* fighter);
void gsnd_common75(Fighter* fighter);

// Own n.
void gsnd_own14(Fighter* fighter);
void gsnd_own15(Fighter* fighter);
void gsnd_own16(Fighter* fighter);
void gsnd_own17(Fighter* fighter);
void gsnd_own52(Fighter* fighter);
void gsnd_own53(Fighter* fighter);
void gsnd_own54(Fighter* fighter);
void gsnd_own64(Fighter* fighter);
void gsnd_own66(Fighter* fighter);
void gsnd_own68(Fighter* fighter);
void gsnd_own71(Fighter* fighter);

// The grab: at the opponent common 79 (unless its groove is 3-254), then its own 54; then
// common 43 at the fighter.
void gsnd_own54_common79_43(Fighter* fighter);
void gsnd_common79(Fighter* fighter);      // unless the groove is 3-254
void gsnd_common69_70(Fighter* fighter);   // grooves 255 and 0-5: 70 for 3-5, else 69
void gsnd_common96_97(Fighter* fighter);   // the super flash, grooves 0-5: 97 for 3-5, else 96
void gsnd_common68_own5(Fighter* fighter); // the guard crush
void gsnd_common33_own69(Fighter* fighter);
void gsnd_common41_own5_owner5(Fighter* fighter); // then the opponent's own 5
void gsnd_common76_owner54(Fighter* fighter);     // then the opponent's own 54
void gsnd_common56_57(Fighter* fighter);          // 56 for characters with the sound flag, else 57
void gsnd_common58_61(Fighter* fighter);          // the take-off: 58-61 by sound flag and jump kind
void gsnd_common64_65(Fighter* fighter);          // the landing: 65 for jump kind 1, else 64

// The gauge level cues, common 112 + side (114 + side in grooves 3-5) and common 116 + side:
// not while the fighter set-up mutes them or training silences the side's meter cues.
void gsnd_common112_114_side(Fighter* fighter);
void gsnd_common116_side(Fighter* fighter);
void gsnd_common118_side(Fighter* fighter);
void gsnd_common98(Fighter* fighter);

void gsnd_own54_once(Fighter* fighter); // once a knock-out: own 54 and Fighter.knockout_stage 1
void gsnd_own54_random_1_2(Fighter* fighter);
void gsnd_own54_random_follow(Fighter* fighter);
void gsnd_own6_7_common63(Fighter* fighter);

// Row row of the fighter's pair table (character_voices): plays the row's own entry unless it
// is -1 or its low byte is 255, and returns the row's second value (0 when nothing played);
// the fighter modules wait that many frames.
uint16_t gsnd_fighter_table_sound(Fighter* fighter, int row);

// An animation's sound event: 0x1000-0x1FFF common (with a chance of an own voice by bits
// 8-11), 0x3000-0x3FFF own, 0xF000 and above the own entry of a pair-table row.
void gsnd_anim_event_sound(Fighter* fighter, int code);

// The hit and guard sounds.
void gsnd_hit_sound_guard(Fighter* fighter, int n);      // own 54, common n (n + 8 against an armed opponent)
void gsnd_hit_sound_by_kind(Fighter* fighter, int kind); // kinds 0-25; nothing for 26 and above
void gsnd_own54_guard_sounds(Fighter* fighter);
