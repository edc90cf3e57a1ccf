#pragma once
// Helpers of the flow tests that run the game through its real screens for thousands of loop
// frames: the records, the loop's pad words, the fighters' disc and a bounded wait.
#include "game/flow/flow_views.h"
#include "game/testkit/kit.h"
#include "game/testkit/kit_fighter.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "shell/disc.h"
#include <initializer_list>
#include <string.h>

inline GameStateView* run_game(void) {
    return view(game_state());
}
inline FighterView* run_fighter(int side) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
}

// The loop's pad words (HostPadWords.frame_input) as the scripts give them.
enum : uint32_t {
    HOST_CONFIRM = 0x4, // light kick
    HOST_START = 0x8,
    HOST_UP = 0x10,
    HOST_DOWN = 0x20,
    HOST_LEFT = 0x40,
    HOST_RIGHT = 0x80,
    HOST_HEAVY_BOTH = 0x101, // the triggers: heavy punch and heavy kick
};

// Rounds of 30 seconds (time limit 0) and the builder fighters of the characters given on
// `disc`, made the game folder (the start-up files with them).
inline void run_builder_fighters(KitDisc& disc, std::initializer_list<int> characters) {
    std::vector<uint8_t> hud = kit_table_bytes("match_hud_data");
    const int16_t seconds[4] = {79, 59, 49, 39}, times[4] = {30, 60, 99, 99};
    memcpy(hud.data() + 2 * 424, seconds, sizeof seconds);
    memcpy(hud.data() + 2 * 432, times, sizeof times);
    kit_fill_table("match_hud_data", hud.data(), hud.size());
    host_set_game_folder(disc.folder().c_str());
    disc.put_start_up_files();
    for (int c : characters) {
        kit_put_fighter(disc, kit_fighter_standard(c));
        kit_set_character(c, KitCharacter{});
    }
}

// Runs loop frames with the script until `until` holds, at most `limit`: the frames run, or -1.
template <typename Until>
int run_until(Until until, int limit, KitPadScript pads, KitTrace* trace = nullptr) {
    for (int n = 0; n < limit; ++n) {
        if (until()) return n;
        kit_run_frames(1, pads, trace);
    }
    return until() ? limit : -1;
}
