#pragma once
// The sound interface's tests' fixture: a cleared game memory with sound effects and music on,
// the sound glue's calls into the module recorded, the later subsystems' stand-ins reset, and
// builders of request tables in the game's static tables.
#include "game/fighters/fighter.h"
#include "online/roll.h"
#include "runtime/game_data.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "runtime/files.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include "sound/snd_glue.h"
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

// What the glue handed to the sound module, in order.
struct ModuleCalls {
    std::vector<uint32_t> words;
    std::vector<std::string> calls; // "bank 3", "release 4", "music start X", "music level -30", ...
    std::vector<uint64_t> bank_bytes;
    uint32_t next_serial = 0; // when not 0, the serial the next word is answered with (then 1 more)
};
inline ModuleCalls module_calls;

inline uint32_t recorded_word(uint32_t word) {
    module_calls.words.push_back(word);
    return module_calls.next_serial ? module_calls.next_serial++ : 0;
}
inline void recorded_bank(const uint8_t*, uint64_t bytes, int port) {
    module_calls.calls.push_back("bank " + std::to_string(port));
    module_calls.bank_bytes.push_back(bytes);
}
inline void recorded_release(int port) {
    module_calls.calls.push_back("release " + std::to_string(port));
}
inline void recorded_start(const char* name) {
    module_calls.calls.push_back(std::string("music start ") + name);
}
inline void recorded_stop(void) {
    module_calls.calls.push_back("music stop");
}
inline void recorded_pause(int flag) {
    module_calls.calls.push_back("music pause " + std::to_string(flag));
}
inline void recorded_loop(int flag) {
    module_calls.calls.push_back("music loop " + std::to_string(flag));
}
inline void recorded_level(int tenths) {
    module_calls.calls.push_back("music level " + std::to_string(tenths));
}
inline const SndGlueTargets RECORDED_TARGETS = {recorded_word,  recorded_bank, recorded_release,
                                                recorded_start, recorded_stop, recorded_pause,
                                                recorded_loop,  recorded_level};

// Groups of the start words that the fixture's request tables hold, by table.
enum : uint8_t {
    COMMON_GROUP = 0x32,
    FIRST_OWN_GROUP = 0x43,  // the table on port 3
    SECOND_OWN_GROUP = 0x44, // the table on port 4
    STAGE_GROUP = 0x22,
};

inline SoundRequestEntry entry(uint8_t group, uint8_t number, uint8_t pan = GSND_NO_PAN,
                               uint8_t next = GSND_CHAIN_END, uint8_t level = GSND_DEFAULT_LEVEL,
                               uint8_t channel = 16) {
    return SoundRequestEntry{1, 0xA9, group, number, channel, level, pan, next};
}

// n single-entry chains: entry i starts sequence i of group.
inline std::vector<SoundRequestEntry> plain_table(uint8_t group, int n) {
    std::vector<SoundRequestEntry> table;
    for (int i = 0; i < n; ++i)
        table.push_back(entry(group, uint8_t(i)));
    return table;
}

// Writes bytes at the start of a static table, the rest of the table zero.
inline void fill_table(uint8_t* table, const void* bytes, size_t length) {
    std::vector<uint8_t> cleared(length);
    memcpy(cleared.data(), bytes, length);
    ASSERT_EQ(game_data_test_fill_table(table, cleared.data(), length), 1) << "the fixture fits its table";
}
inline void fill_entries(uint8_t* table, const std::vector<SoundRequestEntry>& entries) {
    fill_table(table, entries.data(), entries.size() * sizeof(SoundRequestEntry));
}
inline void fill_pointers(uint8_t* table, const std::vector<const uint8_t*>& pointers) {
    fill_table(table, pointers.data(), pointers.size() * sizeof(void*));
}

inline Fighter* fighter(int i) {
    return reinterpret_cast<Fighter*>(gmem_fighter(i));
}
inline SoundPortRecord* port_records(void) {
    return reinterpret_cast<SoundPortRecord*>(gmem_sound_requests());
}
inline SoundState* sound_state(void) {
    return reinterpret_cast<SoundState*>(gmem_sound_state());
}
inline Settings* settings(void) {
    return reinterpret_cast<Settings*>(gmem_settings());
}
inline GameState* game_state(void) {
    return reinterpret_cast<GameState*>(gmem_game_state());
}
inline float float_at(const void* place) {
    float value;
    memcpy(&value, place, 4);
    return value;
}
inline void set_float_at(void* place, float value) {
    memcpy(place, &value, 4);
}

// The start words among the words, as "common 5", "own 54" (" side 1" for status 0xAA), "stage 3"
// or the word in hexadecimal for another table's group.
inline std::vector<std::string> starts(const std::vector<uint32_t>& words) {
    std::vector<std::string> out;
    for (uint32_t word : words) {
        uint32_t status = word & 0xFF;
        if (status < 0xA8 || status > 0xAA) continue;
        uint32_t group = (word >> 8) & 0xFF, number = (word >> 16) & 0xFF;
        std::string name = group == COMMON_GROUP                                   ? "common "
                           : group == FIRST_OWN_GROUP || group == SECOND_OWN_GROUP ? "own "
                           : group == STAGE_GROUP                                  ? "stage "
                                                  : "group " + std::to_string(group) + " ";
        name += std::to_string(number);
        if (status == 0xAA) name += " side 1";
        out.push_back(name);
    }
    return out;
}

// The static tables as the program ships them, kept at the first test and put back before each
// (tests fill what they need; what they leave stays the shipped data).
inline void shipped_tables(void) {
    static std::vector<uint8_t> shipped;
    if (shipped.empty())
        shipped.assign(game_data_image.bytes, game_data_image.bytes + sizeof game_data_image.bytes);
    else
        memcpy(game_data_image.bytes, shipped.data(), shipped.size());
}

// Each test starts from a cleared game memory and the shipped tables, with sound effects and
// music on, nothing queued, and the stand-ins at their defaults. The own tables of ports 3 and 4 are laid in
// two large tables of the constant image (the image's own request tables are too small for the entries the
// fighters' routines name).
class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        memset(gmem_base(), 0, GMEM_COMMITTED);
        shipped_tables();
        gmem_set_game_state_ref();
        settings()->sound_effects = 1;
        settings()->music = 1;
        module_calls = ModuleCalls{};
        snd_glue_set_targets(&RECORDED_TARGETS);
        snd_queue_flush();
        module_calls.words.clear();
        roll_sound_reset();
        random_answers({}); // a RandomState from which draws can be counted
        game_set_file_loader_hook(nullptr);
        roll_resimulating = 0;
        meter_cues_silent = 0;
        port_rules = 0xFE5E3F;
    }
    void TearDown() override {
        snd_queue_flush();
        snd_glue_set_targets(nullptr);
        roll_sound_reset();
        game_set_file_loader_hook(nullptr);
    }

    // The common table of 161 single-entry chains (group COMMON_GROUP, no pan word) and own
    // tables on ports 3 and 4 (groups FIRST_OWN_GROUP and SECOND_OWN_GROUP) of 161 entries.
    void plain_tables() {
        fill_entries(game_table_system_sound_table(), plain_table(COMMON_GROUP, GSND_COMMON_ENTRIES));
        fill_entries(game_table_level_3_only_text(), plain_table(FIRST_OWN_GROUP, GSND_COMMON_ENTRIES));
        fill_entries(game_table_last_text(), plain_table(SECOND_OWN_GROUP, GSND_COMMON_ENTRIES));
        port_records()[3].table = game_table_level_3_only_text();
        port_records()[4].table = game_table_last_text();
    }

    // Two fighters of different characters facing each other, side 0 and side 1.
    void two_fighters(int first = 5, int second = 9) {
        fighter(0)->character = uint8_t(first);
        fighter(1)->character = uint8_t(second);
        fighter(0)->side = 0;
        fighter(1)->side = 1;
        fighter(0)->opponent = fighter(1);
        fighter(1)->opponent = fighter(0);
    }

    // Puts the game's RandomState where matchobj_random's next draws give these answers, in
    // turn (every pair of answers has such a state).
    void random_answers(const std::vector<uint8_t>& answers) {
        // The search begins at a state of a long cycle (small states stand still: (0, 0) and
        // (0, 1) give themselves), so draws can be counted from it.
        for (uint32_t k = 0; k < 0x10000; ++k) {
            const uint32_t start = (0x1234 + k) & 0xFFFF;
            uint8_t state[2] = {uint8_t(start >> 8), uint8_t(start)};
            bool fits = true;
            for (uint8_t answer : answers)
                fits = fits && next_random(state) == answer;
            if (!fits) continue;
            random_start_ = uint16_t(start);
            gmem_random_state()[0] = uint8_t(start >> 8);
            gmem_random_state()[1] = uint8_t(start);
            return;
        }
        ADD_FAILURE() << "no random state gives these answers";
    }

    // How many times matchobj_random was drawn since random_answers.
    int random_draws() const {
        uint8_t state[2] = {uint8_t(random_start_ >> 8), uint8_t(random_start_)};
        for (int draws = 0; draws < 64; ++draws) {
            if (state[0] == gmem_random_state()[0] && state[1] == gmem_random_state()[1]) return draws;
            next_random(state);
        }
        return -1;
    }

    // The game's generator, written out here: (s0, s1) -> b = (s0 * 768 + s1 * 3) >> 8,
    // s0 = b, s1 = s1 + b; the draw is the new s1.
    static uint8_t next_random(uint8_t state[2]) {
        uint8_t b = uint8_t((uint32_t(state[0]) * 768 + uint32_t(state[1]) * 3) >> 8);
        state[0] = b;
        state[1] = uint8_t(state[1] + b);
        return state[1];
    }

    std::vector<std::string> started() const { return starts(module_calls.words); }

    uint16_t random_start_ = 0;
};
