#pragma once
// The computer player's tests' fixture: side 0 a computer fighter whose computer block the
// script assembler made from a listing, side 1 a standing builder fighter, both loaded, bound
// and spawned by the engine and then set standing in the fight.
#include "game/fighters/cpu.h"
#include "game/fighters/tests/fighter_fixture.h"
#include "game/testkit/kit_cpu.h"

class CpuTest : public FighterTest {
  protected:
    // Side 0 made a computer fighter of the given number with the listing's block.
    Fighter* computer(const char* listing, int character = 6) {
        cpu_ = kit_cpu_assemble(listing);
        EXPECT_EQ(cpu_.error, "");
        reset_records();
        KitFighter own = kit_fighter_standard(character);
        own.computer = cpu_.tables;
        kit_load_fighter(0, own);
        kit_load_fighter(1, kit_fighter_standard(12));
        for (int side = 0; side < 2; ++side) {
            fighter_set_levels(record(side), 1, 0, 0, 0);
            fighter(side)->in_intro = 0;
        }
        FighterView* f = fighter(0);
        f->computer = 1;
        f->level = 16;
        f->distance = fighter(1)->distance = 100;
        game()->not_fighting = 0;
        set_random(0x1234);
        return record(0);
    }
    // The place of a label of the listing in side 0's block.
    uint8_t* at(const char* label) { return kit_cpu_place(0, cpu_, label); }
    static uint8_t restart_kind(int side = 0) {
        return reinterpret_cast<uint8_t*>(&battle()->script_restart_kind)[side];
    }
    static uint16_t restart_byte(int side = 0) { return battle()->script_restart_byte[side]; }
    // The action that Fighter.computer_choice names: group * 256 + kind, -1 when none runs.
    static int action(int side = 0) {
        const uint8_t* c = fighter(side)->computer_choice;
        return c[0] ? c[1] * 256 + c[2] : -1;
    }

    KitCpu cpu_;
};
