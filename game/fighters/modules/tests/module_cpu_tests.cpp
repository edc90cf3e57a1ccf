// The written modules' computer answers (slot 6) reached from assembled computer scripts: each
// fighter's script asks, in turn, for moves its answer refuses in the fight's situation (on the
// ground, no gauge, no shot out) and then for one it allows; the reader reads on past each
// refusal, so the allowed move is the one the fighter plays, and no refused move ever starts.
// Fighter 2's allowed move is its shot, which its answer refuses again while the shot is out.
#include "game/fighters/fighter.h"
#include "game/testkit/kit_cpu.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module.h"
#include "runtime/records.h"
#include <gtest/gtest.h>
#include <set>

namespace {

// A builder fighter whose 50 special animations end (four frames of 2, a cue of 1 on the second).
KitFighter with_specials(int character, const char* listing) {
    // The standard fighter comes first because the lines below replace parts of it; a call to
    // kit_fighter_standard placed after them would throw those parts away.
    KitFighter k = kit_fighter_standard(character);
    // Specials have to come to an end by themselves: the test asks for at least two separate
    // starts, and a move that never finished would hold the fighter in its first one. The test
    // also edits this bank for fighter 4, counting on four frames per animation.
    k.banks[2] = kit_animations(50, 4, 2, -1, 1);
    k.object_animations = kit_animations(16, 2);
    k.boxed_animations = k.object_animations;
    const KitCpu cpu = kit_cpu_assemble(listing);
    // This has to be EXPECT: gtest's ASSERT macros return without a value, which does not compile
    // in a function that returns a KitFighter. After an assembly error the fight therefore still
    // runs on whatever tables came out, so read this failure before those that follow it.
    EXPECT_EQ(cpu.error, "");
    k.computer = cpu.tables;
    return k;
}

// Words: special W (group 4) and super 0 W (group 5): W = 0x0800 | move << 4 | strength << 13.
const char* const FIGHTER2_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0830   ; super 3: no gauge for its level
      special 0x0860   ; move 6: never
      special 0x0870   ; move 7: never (6 and above)
      special 0x0820   ; move 2, the shot: on the ground with no shot out
      action 0 30
      command 1
)";
// Words are read in order, so the start of move 5 shows that the three words before it were read
// and passed over. That is why an allowed move belongs at the end of its listing.
const char* const FIGHTER6_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0840   ; super 4: no gauge for its level
      super 0 0x0860   ; super 6: not the top gauge
      special 0x0870   ; move 7: never
      special 0x0850   ; move 5, the grab: on the ground, its attack cleared
      action 0 30
      command 1
)";
// A special and a super of the same number have the same word: 0x0830 is number 3 in both groups,
// and only the keyword tells them apart. The test records the number alone, so the allowed number
// (6 here) must not also be the number of a refused special or super in the same script.
const char* const FIGHTER22_SCRIPT = R"(
    base 0
      plan 1
      special 0x0820   ; move 2, the air shot: not on the ground
      special 0x0850   ; move 5: never
      special 0x0890   ; move 9: never
      super 0 0x0830   ; super 3: no gauge for its level
      super 0 0x0870   ; super 7: not the top gauge
      special 0x0860   ; move 6, the taunt: always
      action 0 30
      command 1
)";
// Moves 8 and 9 are refused in two different ways: 8 has an answer and it is no, while 9 lies
// beyond the last answer. Asking both neighbours checks each side of that edge.
const char* const FIGHTER35_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0850   ; super 5: no gauge for its level
      super 0 0x0860   ; super 6: no gauge for its level
      special 0x0880   ; move 8: never
      special 0x0890   ; move 9: past its answers
      special 0x0870   ; move 7, the taunt: always
      action 0 30
      command 1
)";
// Above 9 the number becomes a hex letter: move 10 is 0x0800 | 10 << 4 = 0x08A0. The taunt allowed
// here, move 8, is asked again in this fighter's second script under a condition, where it must
// not appear.
const char* const FIGHTER39_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0860   ; super 6: no gauge for its level
      super 0 0x0870   ; super 7: no gauge for its level
      special 0x0890   ; move 9: never
      special 0x08A0   ; move 10: past its answers
      special 0x0880   ; move 8, the taunt: always
      action 0 30
      command 1
)";
// Three kinds of refusal meet here: super 5 fails on the empty gauge, move 2 on the fighter's
// position, and moves 11 and 7 in every situation.
const char* const FIGHTER36_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0850   ; super 5: no gauge for its level
      special 0x0820   ; move 2, the air grab: not on the ground
      special 0x08B0   ; move 11: never (it has no steps of its own)
      special 0x0870   ; move 7: never
      special 0x0880   ; move 8, the taunt: always
      action 0 30
      command 1
)";

// Fighters 13, 15, 0, 1, 9 and 34.
const char* const FIGHTER13_SCRIPT = R"(
    base 0
      plan 1
      special 0x0830   ; move 3, the air hop: not on the ground
      special 0x0860   ; move 6: never
      special 0x08D0   ; move 13: never
      super 0 0x0850   ; super 5: no gauge for its level
      super 0 0x08B0   ; super 11: not the top gauge
      special 0x0800   ; move 0, the rising attack: always
      action 0 30
      command 1
)";

// Move 15 is the largest number that fits in one hex digit, 15 << 4 = 0xF0. A larger one carries
// into the next digit, as fighter 24's move 18 does: 18 << 4 = 0x120, giving 0x0920.
const char* const FIGHTER15_SCRIPT = R"(
    base 0
      plan 1
      special 0x0880   ; move 8: never
      super 0 0x0840   ; super 4: no gauge for its level
      super 0 0x0870   ; super 7: not the top gauge
      special 0x08F0   ; move 15: never
      special 0x0860   ; move 6, the taunt: always
      action 0 30
      command 1
)";

// Supers 4 and 10 ask for different amounts of gauge, and the meter held at 0 falls short of both.
// A test that left some gauge in place would need a separate expectation for each.
const char* const FIGHTER0_SCRIPT = R"(
    base 0
      plan 1
      special 0x0830   ; move 3, the air hop: not on the ground
      special 0x0870   ; move 7: never
      special 0x0880   ; move 8: never
      super 0 0x0840   ; super 4: no gauge for its level
      super 0 0x08A0   ; super 10: not the top gauge
      special 0x0860   ; move 6, the taunt: on the ground
      action 0 30
      command 1
)";

// Move 7 is the allowed one here but a refused one for fighter 0, so a number means something only
// with its fighter. The script, the allowed number and the refused set of a row have to be changed
// together.
const char* const FIGHTER1_SCRIPT = R"(
    base 0
      plan 1
      special 0x0830   ; move 3, the air hop: not on the ground
      special 0x0880   ; move 8: never
      special 0x08E0   ; move 14: never
      super 0 0x0840   ; super 4: no gauge for its level
      super 0 0x0890   ; super 9: not the top gauge
      special 0x0870   ; move 7, the taunt: on the ground
      action 0 30
      command 1
)";

// The listing follows the order of asking, not of numbers: move 4 is the lowest number here and
// still stands last, after 5, 7, 9 and 10 have been turned down.
const char* const FIGHTER9_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0850   ; super 5: no gauge for its level
      super 0 0x0870   ; super 7: no gauge for its level
      special 0x0890   ; move 9: never
      special 0x08A0   ; move 10: past the moves
      special 0x0840   ; move 4, the taunt: on the ground
      action 0 30
      command 1
)";

// The refused specials stand before the refused supers here, so the reader has to carry on from
// group 4 into group 5 and back again to reach move 5.
const char* const FIGHTER34_SCRIPT = R"(
    base 0
      plan 1
      special 0x0860   ; move 6: never
      special 0x0870   ; move 7: never
      super 0 0x0830   ; super 3: no gauge for its level
      super 0 0x0880   ; super 8: not the top gauge
      special 0x0850   ; move 5, the taunt: always
      action 0 30
      command 1
)";

// Fighter 24: her move 15, a leap only the computer has, through her own slot 8.
const char* const FIGHTER24_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0810   ; super 1: no gauge for its level
      super 0 0x08C0   ; super 12: no gauge for its level
      special 0x08E0   ; move 14, the guard counter: never
      special 0x0920   ; move 18: past her answers
      special 0x08F0   ; move 15, the computer's leap: always
      action 0 30
      command 1
)";

// Fighter 41.
const char* const FIGHTER41_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0860   ; super 6: no gauge for its level
      super 0 0x0880   ; super 8: not the top gauge
      special 0x0890   ; move 9, the finisher: never
      special 0x08B0   ; move 11, the guard counter: never
      special 0x08A0   ; move 10, the taunt: always
      action 0 30
      command 1
)";

// Fighter 30.
const char* const FIGHTER30_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0890   ; super 9: no gauge for its level
      super 0 0x08B0   ; super 11: no gauge for its level
      special 0x0870   ; move 7: not on the hawk
      special 0x08C0   ; move 12, the guard counter: never
      special 0x0800   ; move 0, the taunt: always
      action 0 30
      command 1
)";
// Move 4 is the one refusal here that depends on where the fighter is; moves 3 and 8 are refused
// anywhere. The row gives the numbers as {5, 3, 4, 8} in the order of asking, but a std::set sorts
// them, so that order has no effect on the test.
const char* const FIGHTER11_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0850   ; super 5: no gauge for its level
      special 0x0830   ; move 3: never
      special 0x0840   ; move 4: not on the ground
      special 0x0880   ; move 8: never
      special 0x0810   ; move 1, the uppercut: at any time
      action 0 30
      command 1
)";
// Super 0 with strength 0 adds nothing to the base, so its word is the bare 0x0800. It is still a
// real request, and number 0 must be kept apart from "nothing played" in the test.
const char* const FIGHTER47_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0800   ; super 0, the rope: no gauge for its level
      super 0 0x0810   ; super 1: no gauge for its level
      special 0x0880   ; move 8: never
      special 0x08A0   ; move 10, the counter: never
      special 0x0830   ; move 3, the slide: always
      action 0 30
      command 1
)";

// The reader goes through super 5, super 6, move 8, move 9 and move 3. Only the last may put the
// fighter in a move state, so the set of played numbers must end as {3}.
const char* const FIGHTER18_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0850   ; super 5: no gauge for its level
      super 0 0x0860   ; super 6: no gauge for its level
      special 0x0880   ; move 8: never
      special 0x0890   ; move 9: never
      special 0x0830   ; move 3, the kick jump: any time
      action 0 30
      command 1
)";

// The allowed move has a condition of its own: it needs the ground. The row therefore relies on
// the fighter standing when the reader comes to the word. Super 14 is 14 << 4 = 0xE0, hence
// 0x08E0.
const char* const FIGHTER10_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0860   ; super 6: no gauge for its level
      super 0 0x08E0   ; super 14: not the top gauge
      special 0x08A0   ; move 10: never
      special 0x08C0   ; move 12: never
      special 0x0890   ; move 9, the ride-on punch: on the ground
      action 0 30
      command 1
)";

// The five refusals switch between specials and supers at each step (1, 3, 7, 10, 13), so passing
// over a word of one group has to leave the reader able to take a word of the other.
const char* const FIGHTER26_SCRIPT = R"(
    base 0
      plan 1
      special 0x0810   ; move 1: only in the air
      super 0 0x0830   ; super 3: no gauge for its level
      special 0x0870   ; move 7: never
      super 0 0x08A0   ; super 10: no gauge for its level
      special 0x08D0   ; move 13: never
      special 0x0890   ; move 9, the kick grab: any time
      action 0 30
      command 1
)";
// The rush needs more than the standard animations give: the test adds a mark and a cue to this
// fighter's frames before the fight is built. Without that cue it would not get the ending it
// waits for, and the second start would be missing.
const char* const FIGHTER4_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0850   ; super 5: no gauge for its level
      super 0 0x0880   ; super 8: no gauge for its level
      special 0x0890   ; move 9, the counter: never
      special 0x08A0   ; move 10: past its moves
      special 0x0820   ; move 2, the rush: on the ground
      action 0 30
      command 1
)";

// Fighters 37 and 16. Fighter 16's move 7 is answered with the slide (move 3), which it plays.
const char* const FIGHTER37_SCRIPT = R"(
    base 0
      plan 1
      special 0x08B0   ; move 11, the air double leap: never
      special 0x08A0   ; move 10, the guard counter: never
      super 0 0x0850   ; super 5: no gauge for its level
      super 0 0x0870   ; super 7: not the top gauge
      super 0 0x0890   ; super 9: no gauge for its level
      special 0x0830   ; move 3, the rising leap: always
      action 0 30
      command 1
)";
// The last word asks for 7 but the number seen in play is 3, so the row holds 3 as the allowed
// move and keeps 7 among the refused ones. Here 7 means "must not show up", although asking for it
// does start something.
const char* const FIGHTER16_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0850   ; super 5: no gauge for its level
      super 0 0x0860   ; super 6: no gauge for its level
      special 0x08A0   ; move 10: never
      special 0x08B0   ; move 11: past its answers
      special 0x0870   ; move 7: the slide runs instead
      action 0 30
      command 1
)";

// Moves 11 and 12 sit on either side of the end of this fighter's moves. If it were given a move
// 12, this word would no longer test a number past the end and would have to go up.
const char* const FIGHTER23_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0890   ; super 9: no gauge for its level
      super 0 0x08A0   ; super 10: no gauge for its level
      special 0x08B0   ; move 11, the guard counter: never
      special 0x08C0   ; move 12: past its moves
      special 0x0830   ; move 3, the dash: any time
      action 0 30
      command 1
)";

// Move 2 is refused on the ground here, while fighter 4's move 2 requires the ground. Super 5
// comes after the refused specials, so a gauge refusal is also the last step before the allowed
// grab.
const char* const FIGHTER40_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0840   ; super 4: no gauge for its level
      special 0x0820   ; move 2, the air group: not on the ground
      special 0x0870   ; move 7: never
      super 0 0x0850   ; super 5: no gauge for its level
      special 0x0830   ; move 3, the command grab: any time
      action 0 30
      command 1
)";

// The refused supers stand on both sides of the refused specials, 7 before them and 8 after, so
// the reader has to change group twice before it reaches the dash.
const char* const FIGHTER29_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0870   ; super 7: no gauge for its level
      special 0x0820   ; move 2: never
      special 0x0890   ; move 9: never
      super 0 0x0880   ; super 8: no gauge for its level
      special 0x0830   ; move 3, the dash: any time
      action 0 30
      command 1
)";

// Fighter 42.
const char* const FIGHTER42_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0850   ; super 5: no gauge for its level
      super 0 0x0870   ; super 7: not the top gauge
      special 0x0890   ; move 9: never
      special 0x08A0   ; move 10: past its answers
      special 0x0880   ; move 8, the taunt: always
      action 0 30
      command 1
)";

// The allowed number is the same as fighter 23's, but this fighter's moves end one earlier: 11 is
// already past them here, where it is still an answered move there. Such limits cannot be copied
// from one script to another.
const char* const FIGHTER28_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0870   ; super 7: no gauge for its level
      super 0 0x0890   ; super 9: no gauge for its level
      special 0x08A0   ; move 10: never
      special 0x08B0   ; move 11: past its moves
      special 0x0830   ; move 3, the dash: any time
      action 0 30
      command 1
)";

// Fighters 46 and 25.
const char* const FIGHTER46_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0870   ; super 7: no gauge for its level
      super 0 0x08C0   ; super 12: not the top gauge
      special 0x0850   ; move 5: never
      special 0x08B0   ; move 11, the guard counter: never
      special 0x0860   ; move 6, the dive: not on the ground
      special 0x0830   ; move 3, the rising kick: always
      action 0 30
      command 1
)";
// Of the refusals here only the dive depends on position. It is asked last before the rush, so a
// fighter off the ground at that moment could play 6 and the set would no longer be {4}.
const char* const FIGHTER25_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0870   ; super 7: no gauge for its level
      special 0x0850   ; move 5: never
      special 0x0880   ; move 8: never
      special 0x08C0   ; move 12: past its answers
      special 0x0860   ; move 6, the dive: not on the ground
      special 0x0840   ; move 4, the rush: always
      action 0 30
      command 1
)";

// Fighter 45: its own rows past fighter 13's (12 on the top gauge only, 19 none).
const char* const FIGHTER45_SCRIPT = R"(
    base 0
      plan 1
      special 0x0840   ; move 4, the air projectile: not on the ground
      special 0x0860   ; move 6: never
      super 0 0x08C0   ; super 12, the drop: not the top gauge
      special 0x0930   ; move 19: past its moves
      super 0 0x0890   ; super 9: not on the ground
      special 0x0800   ; move 0, the rising attack: always
      action 0 30
      command 1
)";

// Super 8 is refused whatever the gauge holds, unlike super 5, which fails only because the test
// keeps the meter at 0. A change to the gauge set-up should therefore affect the first word alone.
const char* const FIGHTER44_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0850   ; super 5: no gauge for its level
      super 0 0x0880   ; super 8: never
      special 0x0890   ; move 9: never
      special 0x08B0   ; move 11: past its moves
      special 0x0820   ; move 2, the leaping kick: any time
      action 0 30
      command 1
)";

// Fighters 17 and 31 (31's rising rush, super 7, is a super whatever shot is out, as 17's is not).
const char* const FIGHTER17_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0860   ; super 6: no gauge for its level
      super 0 0x0870   ; super 7: no gauge for its level
      special 0x0880   ; move 8: never
      special 0x0890   ; move 9: past its answers
      special 0x0800   ; move 0, the rise: any time
      action 0 30
      command 1
)";
// Moves 3 and 8 are refused in every situation, and supers 6 and 7 for lack of gauge, so nothing
// in this list depends on the fighter's position.
const char* const FIGHTER31_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0860   ; super 6: no gauge for its level
      super 0 0x0870   ; super 7: no gauge for its level
      special 0x0830   ; move 3: never (it has no steps)
      special 0x0880   ; move 8: never
      special 0x0820   ; move 2, the short taunt: any time
      action 0 30
      command 1
)";
// Fighter 14 (its ground shot waits for the last one's end).
const char* const FIGHTER14_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0860   ; super 6: not the top gauge
      super 0 0x0870   ; super 7: no gauge for its level
      special 0x0850   ; move 5, the air attack: not on the ground
      special 0x08E0   ; move 14, the guard counter: never
      special 0x0800   ; move 0: never
      special 0x0810   ; move 1, the ground shot: no shot of its out
      action 0 30
      command 1
)";

// Super 0 is the first word, so if it were wrongly accepted the first number recorded would be 0.
// The test starts from -1 for this reason, and would report 0 against the expected 5.
const char* const FIGHTER19_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0800   ; super 0, the growing shot: no gauge for its level
      super 0 0x0870   ; super 7, the vault: no gauge for its level
      super 0 0x0880   ; super 8: no top gauge
      special 0x08A0   ; move 10: never
      special 0x08B0   ; move 11, the guard counter: never
      special 0x0850   ; move 5, the leap: any time
      action 0 30
      command 1
)";

// The top-gauge super is asked before the one that needs only its level. With an empty gauge their
// order makes no difference, but both have to stand before move 2 to be reached first.
const char* const FIGHTER32_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0870   ; super 7: no top gauge
      super 0 0x0880   ; super 8: no gauge for its level
      special 0x08C0   ; move 12, the guard counter: never
      special 0x08E0   ; move 14: never
      special 0x0820   ; move 2, the low charge dash: any time
      action 0 30
      command 1
)";

// Fighter 27: its move 4 is super 3 under another number, refused without the gauge as 3 is.
const char* const FIGHTER27_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0830   ; super 3: no gauge for its level
      super 0 0x08A0   ; super 10: no gauge for its level
      special 0x0840   ; move 4 (super 3): no gauge
      special 0x08B0   ; move 11: never
      special 0x08C0   ; move 12: past its answers
      special 0x0820   ; move 2, the kick: any time
      action 0 30
      command 1
)";

// Fighter 21 (its allowed move runs in slot 8's directory, which shares every move but the
// stance).
const char* const FIGHTER21_SCRIPT = R"(
    base 0
      plan 1
      special 0x0840   ; move 4, the air dive: not on the ground
      special 0x0860   ; move 6: never
      special 0x0890   ; move 9: never
      super 0 0x0870   ; super 7: no gauge for its level
      special 0x08D0   ; move 13: past its answers
      special 0x0810   ; move 1, the hop kick: any time
      action 0 30
      command 1
)";

// Fighter 33 (slot 7 serves its computer).
const char* const FIGHTER33_SCRIPT = R"(
    base 0
      plan 1
      special 0x0830   ; move 3, the air taunt: not on the ground
      special 0x0880   ; move 8: never
      special 0x08A0   ; move 10: never
      super 0 0x0850   ; super 5: no gauge for its level
      special 0x08D0   ; move 13: past its answers
      special 0x0860   ; move 6, the taunt: on the ground, its attack cleared
      action 0 30
      command 1
)";

// Fighter 8 (its top super also needs the claw on).
const char* const FIGHTER8_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0860   ; super 6: no gauge for its level
      super 0 0x0890   ; super 9: not the top gauge
      special 0x08A0   ; move 10: never
      special 0x08E0   ; move 14: never
      special 0x0810   ; move 1, the rush: any time
      action 0 30
      command 1
)";

// The allowed move is number 0, whose word 0x0800 is the same as that of fighter 19's super 0; the
// special keyword is what makes it the roll. Three supers, 4, 6 and 7, are turned down before it.
const char* const FIGHTER7_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0840   ; super 4: no gauge for its level
      super 0 0x0860   ; super 6: no gauge for its level
      super 0 0x0870   ; super 7: no gauge for its level
      special 0x08A0   ; move 10: never
      special 0x08B0   ; move 11: past its answers
      special 0x0800   ; move 0, the roll: on the ground
      action 0 30
      command 1
)";

// The refused move 6 and the allowed move 7 are neighbours, 0x0860 and 0x0870. One step of 0x10 in
// the word separates a move for the air from one allowed at any time.
const char* const FIGHTER20_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0830   ; super 3: no gauge for its level
      super 0 0x0850   ; super 5: no gauge for its level
      special 0x0860   ; move 6: only in the air
      special 0x08A0   ; move 10: never
      special 0x08B0   ; move 11: past its answers
      special 0x0870   ; move 7, the spin: any time
      action 0 30
      command 1
)";

// Move 5 depends on height and on the direction of the jump, so a fighter on the ground fails it
// at once. In this row the opponent is fighter 33, since 12 is the usual opponent and cannot face
// itself.
const char* const FIGHTER12_SCRIPT = R"(
    base 0
      plan 1
      special 0x0810   ; move 1: never
      super 0 0x0860   ; super 6: no gauge for its level
      special 0x0850   ; move 5: only high in a backward jump
      special 0x08A0   ; move 10: never (past its answers)
      special 0x0820   ; move 2, the skim: on the ground
      action 0 30
      command 1
)";

// Both pairs of neighbours are refused for different reasons: super 4 for its level and super 5
// for the top gauge, move 7 by its answer and move 8 for having none.
const char* const FIGHTER43_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0840   ; super 4: no gauge for its level
      super 0 0x0850   ; super 5: not the top gauge
      special 0x0870   ; move 7: never
      special 0x0880   ; move 8: past its answers
      special 0x0820   ; move 2, the hop: any time
      action 0 30
      command 1
)";

// Fighter 38: its air moves and supers refused on the ground without a gauge, the follow-up and
// the counter never; its shot waits for the last one's end.
const char* const FIGHTER38_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0860   ; super 6: no gauge for its level
      special 0x0830   ; move 3, the dive: not on the ground
      super 0 0x0880   ; super 8: not on the ground
      special 0x0870   ; move 7, the follow-up: never
      special 0x08A0   ; move 10, the counter: never
      special 0x0800   ; move 0, the shot: with no shot out
      action 0 30
      command 1
)";

// Fighter 5: its move 1 (a rider, counted) waits for no shot out, as supers 8 and 9 do.
const char* const FIGHTER5_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0880   ; super 8: no gauge for its level
      super 0 0x0890   ; super 9: not the top gauge
      special 0x0860   ; move 6: never
      special 0x08D0   ; move 13: never
      special 0x0850   ; move 5, the air taunt: not on the ground
      special 0x0810   ; move 1: on the ground with no shot out
      action 0 30
      command 1
)";

// Fighter 3: its projectile (move 1) waits for no shot out, as its top super does.
const char* const FIGHTER3_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0820   ; super 2: no gauge for its level
      super 0 0x0850   ; super 5: not the top gauge
      special 0x0860   ; move 6: never
      special 0x0870   ; move 7: past its answers
      special 0x0810   ; move 1, the shot: on the ground with no shot out
      action 0 30
      command 1
)";

// Each row builds a fresh fight with side 0 under the computer, runs 300 frames and notes the move
// number on every frame spent in a move state. The checks are made on that record afterwards:
// which number came first, which numbers came at all, and how often a move started.
TEST(ModuleComputer, EachFightersScriptReachesItsRefusalsAndThenTheMoveItAllows) {
    struct Case {
        int character;
        const char* listing;
        // Compared with move_number, so it is the number that runs, which need not be the number
        // asked for (fighter 16 asks for 7 and runs 3).
        uint16_t allowed;
        // The value state[2] must have on the first frame seen in a move. The loop also accepts 8,
        // so a move begun there is recorded, but then fails this check.
        uint8_t r2;
        // Specials and supers share this set, since move_number does not say which group a move
        // came from.
        std::set<uint16_t> refused;
    };
    // One row a fighter.
    // clang-format off
    const Case cases[] = {
        {0, FIGHTER0_SCRIPT, 6, 7, {3, 7, 8, 4, 10}},
        {1, FIGHTER1_SCRIPT, 7, 7, {3, 8, 14, 4, 9}},
        {2, FIGHTER2_SCRIPT, 2, 7, {3, 6, 7}},
        {3, FIGHTER3_SCRIPT, 1, 7, {2, 5, 6, 7}},
        {4, FIGHTER4_SCRIPT, 2, 7, {5, 8, 9, 10}},
        {5, FIGHTER5_SCRIPT, 1, 7, {8, 9, 6, 13, 5}},
        {6, FIGHTER6_SCRIPT, 5, 7, {4, 6, 7}},
        {7, FIGHTER7_SCRIPT, 0, 7, {4, 6, 7, 10, 11}},
        {8, FIGHTER8_SCRIPT, 1, 7, {6, 9, 10, 14}},
        {9, FIGHTER9_SCRIPT, 4, 7, {5, 7, 9, 10}},
        {10, FIGHTER10_SCRIPT, 9, 7, {6, 14, 10, 12}},
        {11, FIGHTER11_SCRIPT, 1, 7, {5, 3, 4, 8}},
        {12, FIGHTER12_SCRIPT, 2, 7, {1, 6, 5, 10}},
        {13, FIGHTER13_SCRIPT, 0, 7, {3, 6, 13, 5, 11}},
        {14, FIGHTER14_SCRIPT, 1, 7, {6, 7, 5, 14, 0, 12}},
        {15, FIGHTER15_SCRIPT, 6, 7, {8, 4, 7, 15}},
        {16, FIGHTER16_SCRIPT, 3, 7, {5, 6, 10, 11, 7}},
        {17, FIGHTER17_SCRIPT, 0, 7, {6, 7, 8, 9}},
        {18, FIGHTER18_SCRIPT, 3, 7, {5, 6, 8, 9}},
        {19, FIGHTER19_SCRIPT, 5, 7, {0, 7, 8, 10, 11}},
        {20, FIGHTER20_SCRIPT, 7, 7, {3, 5, 6, 10, 11}},
        {21, FIGHTER21_SCRIPT, 1, 7, {4, 6, 9, 7, 13}},
        {22, FIGHTER22_SCRIPT, 6, 7, {2, 5, 9, 3, 7}},
        {23, FIGHTER23_SCRIPT, 3, 7, {9, 10, 11, 12}},
        {24, FIGHTER24_SCRIPT, 15, 7, {1, 12, 14, 18}},
        {25, FIGHTER25_SCRIPT, 4, 7, {7, 5, 8, 12, 6}},
        {26, FIGHTER26_SCRIPT, 9, 7, {1, 3, 7, 10, 13}},
        {27, FIGHTER27_SCRIPT, 2, 7, {3, 10, 4, 11, 12}},
        {28, FIGHTER28_SCRIPT, 3, 7, {7, 9, 10, 11}},
        {29, FIGHTER29_SCRIPT, 3, 7, {7, 2, 9, 8}},
        {30, FIGHTER30_SCRIPT, 0, 7, {9, 11, 7, 12}},
        {31, FIGHTER31_SCRIPT, 2, 7, {6, 7, 3, 8}},
        {32, FIGHTER32_SCRIPT, 2, 7, {7, 8, 12, 14}},
        {33, FIGHTER33_SCRIPT, 6, 7, {3, 8, 10, 5, 13}},
        {34, FIGHTER34_SCRIPT, 5, 7, {6, 7, 3, 8}},
        {35, FIGHTER35_SCRIPT, 7, 7, {5, 6, 8, 9}},
        {36, FIGHTER36_SCRIPT, 8, 7, {5, 2, 11, 7}},
        {37, FIGHTER37_SCRIPT, 3, 7, {11, 10, 5, 7, 9}},
        {38, FIGHTER38_SCRIPT, 0, 7, {6, 3, 8, 7, 10}},
        {39, FIGHTER39_SCRIPT, 8, 7, {6, 7, 9, 10}},
        {40, FIGHTER40_SCRIPT, 3, 7, {4, 2, 7, 5}},
        {41, FIGHTER41_SCRIPT, 10, 7, {6, 8, 9, 11}},
        {42, FIGHTER42_SCRIPT, 8, 7, {5, 7, 9, 10}},
        {43, FIGHTER43_SCRIPT, 2, 7, {4, 5, 7, 8}},
        {44, FIGHTER44_SCRIPT, 2, 7, {5, 8, 9, 11}},
        {45, FIGHTER45_SCRIPT, 0, 7, {4, 6, 12, 19, 9}},
        {46, FIGHTER46_SCRIPT, 3, 7, {7, 12, 5, 11, 6}},
        {47, FIGHTER47_SCRIPT, 3, 7, {0, 1, 8, 10}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Puts the fighter's number in every failure message of the row; the checks below would
        // otherwise look the same for all the rows.
        SCOPED_TRACE(c.character);
        // Resetting at the top of each row keeps one fight's state out of the next, and still
        // works when an earlier test was left early by a failed ASSERT and did not reach its own
        // closing reset.
        kit_reset();
        KitFightOptions options = kit_module_fight_options();
        // Only side 0 is given to the computer here; it is the side whose script is being tested
        // and the one read back below.
        options.computer[0] = 1;
        // A plain opponent: builder fighter 12 on its plain row, or 33 for fighter 12 itself (both
        // sides of one number would share its files, the computer's script among them).
        KitFighter k = with_specials(c.character, c.listing);
        // These edits have to come before the KitFight below is built from k. The loop takes each
        // animation by reference, as changes to a copy would be lost.
        if (c.character == 4)
            for (KitAnimation& a : k.banks[2]) { // fighter 4's rush punches on a mark, ends on cue 4
                // Frames count from 0, so this is the third of the four, one after the frame that
                // carries the builder's own cue.
                a.frames[2].mark = 2;
                // The cue goes on the last frame, so the rush meets its mark before the cue that
                // ends it.
                a.frames[3].cue = 4;
            }
        KitFight fight(k, kit_fighter_standard(c.character == 12 ? 33 : 12), options);
        // Stops the whole test, not just this row: nothing below can be read from a fight that is
        // not ready, and the remaining fighters are not run.
        ASSERT_EQ(fight.ready(), 1);
        FighterView* f = fight.fighter(0);
        f->groove = 0;
        std::set<uint16_t> played;
        // Move 0 is a real answer (fighters 7, 13, 17, 30, 38 and 45 are allowed it), so first
        // uses -1 for "no move yet".
        int first = -1, starts = 0, was_in = 0, starts_with_a_shot_out = 0;
        for (int frame = 0; frame < 300; ++frame) {
            // Emptied before every frame, not once, because any gauge gained during the fight
            // could let a super through that the script expects to be refused.
            f->meter = 0;
            // Taken before the frame runs, so that a shot launched within the frame is not
            // mistaken for one that was already out when the move was chosen.
            const int shots_before = f->projectiles;
            fight.run(1);
            // Read after the frame has run. Both parts must hold: state[1] at 0 and state[2] at 7
            // or 8.
            const int in = f->state[1] == 0 && (f->state[2] == 7 || f->state[2] == 8);
            if (in) {
                // Inserted on every frame of the move, not only at its start, so a number that
                // changed halfway through would be caught as well.
                played.insert(f->move_number);
                if (first < 0) {
                    first = f->move_number;
                    EXPECT_EQ(f->state[2], c.r2);
                }
                // Counts entries, not frames: with in going 0, 1, 1, 0, 1 the sum is 2. Two moves
                // with no frame between them would count as one, so the count can only be too low.
                starts += !was_in;
                // The same entry test, narrowed to entries on which at least one shot was already
                // counted. This applies to all the fighters, though it matters most for those
                // whose allowed move is a shot.
                starts_with_a_shot_out += !was_in && shots_before != 0;
            }
            was_in = in;
        }
        // If nothing was played, first is still -1 and this fails too, so a script that never gets
        // through cannot pass unnoticed.
        EXPECT_EQ(first, c.allowed);
        EXPECT_EQ(played, std::set<uint16_t>{c.allowed}) << "no refused move ever started";
        // One start would show only that the list was read once. The second shows that the
        // refusals still hold after the allowed move has been played and has ended.
        EXPECT_GE(starts, 2) << "the script came round again to the same answers";
        EXPECT_EQ(starts_with_a_shot_out, 0) << "fighter 2's shot waits for the last one's end";
        // The equality above already rules these out; going through them one at a time names the
        // very move that slipped through.
        for (uint16_t move : c.refused)
            EXPECT_EQ(played.count(move), 0u) << move;
    }
    // Leaves nothing of the last row's fight set up for the tests that run after this one.
    kit_reset();
}

} // namespace

namespace {

// Fighter 39's Fighter.projectile is always its companion, so the computer's "no shot of mine
// out" condition (17) never holds for it: its script's first branch never runs.
const char* const FIGHTER39_NO_SHOT_SCRIPT = R"(
    base 0
      plan 1
      if 17
        special 0x0880   ; the taunt: only with no shot out
      else
        special 0x0830   ; move 3, an order to the companion
      end
      action 0 30
      command 1
)";

// The script makes the answer visible as a move: 8 if condition 17 holds, 3 if it does not. The
// first test shows that this fighter's move 8 is allowed when asked for, so its absence here comes
// from the condition and not from a refusal.
TEST(ModuleComputer, Fighter39sCompanionIsAlwaysItsProjectileSoTheNoShotConditionNeverHolds) {
    kit_reset();
    KitFightOptions options = kit_module_fight_options();
    options.computer[0] = 1;
    // The meter is not held at 0 in this test, because the script asks for no super and the gauge
    // decides nothing in it.
    KitFight fight(with_specials(39, FIGHTER39_NO_SHOT_SCRIPT), kit_fighter_standard(12), options);
    ASSERT_EQ(fight.ready(), 1);
    FighterView* f = fight.fighter(0);
    // The premise of the test: the pointer is set before the first frame. If it were null, the
    // result below would say nothing about the companion, so the test stops here.
    ASSERT_NE(f->projectile, nullptr) << "the companion";
    std::set<uint16_t> played;
    for (int frame = 0; frame < 300; ++frame) {
        fight.run(1);
        // Only state 7 is recorded, as both branches ask for specials and neither for a super.
        if (f->state[1] == 0 && f->state[2] == 7) played.insert(f->move_number);
        // The pointer and the count are separate: projectile is set while projectiles stays 0.
        // Code that asks whether a shot is out can get different answers from the two, and
        // condition 17 follows the pointer. Checked on every frame, since an order to the
        // companion must not raise the count either.
        EXPECT_EQ(f->projectiles, 0) << "the companion is never counted";
    }
    // The equality asserts two things at once: the else branch did run, as an empty set would
    // fail, and the taunt never appeared in the 300 frames.
    EXPECT_EQ(played, std::set<uint16_t>{3});
    kit_reset();
}

} // namespace
