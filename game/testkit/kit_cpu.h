#pragma once
// The computer-script assembler: a readable listing made into a fighter's computer block (the
// eight tables that KitFighter.computer holds and the fighter-data builder places as the
// fighter's fourth file), so that the computer player runs on data loaded the real way.
//
//   KitCpu cpu = kit_cpu_assemble(R"(
//       base 0              ; the base script of urgency 0 (table 0)
//         plan 1            ; its header word (0 when left out)
//         if 9 100          ; a block: condition 9, operand 100
//           action 0 30     ; group 0, basic action 0, operand 30
//         else              ; (an end-of-branch word goes before every elif and else)
//         @waiting          ; a label: the place of the next word
//           action 13 8
//         end
//       play 0              ; the play choice record of urgency 0 (table 1)
//         picks 1           ; its 96 pick bytes: one value for all, 32 (each group) or 96
//         option 1          ; the script that pick 1 names
//           walk 0 80
//   )");
//   KitFighter f = kit_fighter_standard(6);
//   f.computer = cpu.tables;
//   ... kit_cpu_place(0, cpu, "waiting") is that word's place once side 0 has loaded f.
//
// Sections: base U, decision N (table 3), sub N (table 5, no header), play U and answer C
// (choice records of tables 1 and 2; picks and option K inside), play22 U (a record in table 1
// whose offset table 6 holds), odds L MASK and odds all MASK (table 4, by level).
// Words: plan N; word N ... (raw); command N; action A ...; walk K ...; jump K attack plan
// distance; attack K w; special w; super K w; test C [v], test_else, test_end; call_play K;
// guard; set K ...; if C [v], elif C [v], else, branch_end, end; throw w; sub_call N,
// sub_return, stop. Numbers are decimal or 0x hex; negative ones are 16-bit two's complement.
// Operand counts are checked against the reader's operand tables.
#include "game/testkit/kit_fighter.h"
#include <map>
#include <stdint.h>
#include <string>
#include <vector>

struct KitCpu {
    std::vector<std::vector<uint8_t>> tables; // the eight tables, for KitFighter.computer
    std::map<std::string, uint32_t> labels;   // label -> bytes from the computer block's start
    std::string error;                        // empty when the listing assembled
};

KitCpu kit_cpu_assemble(const char* listing);

// The standard builder fighter of number character with the listing's computer block; *error
// gets the assembler's error (empty when the listing assembled).
KitFighter kit_fighter_with_script(int character, const char* listing, std::string* error);

// The host place of a label in a side's loaded computer block (null for an unknown label).
uint8_t* kit_cpu_place(int side, const KitCpu& cpu, const char* label);
