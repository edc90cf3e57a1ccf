#pragma once
// The common sounds a test hears: a common request table whose entry n starts sequence n of
// group 1 (so every request is one word naming its entry), sound effects on; then the words
// sent since a mark, by entry.
#include "game/testkit/kit.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "sound/gsnd.h"
#include <stddef.h>
#include <string.h>
#include <vector>

class SoundCues {
  public:
    // Installs the table; call after kit_reset (which puts the program's table back).
    void install() {
        std::vector<SoundRequestEntry> table(GSND_COMMON_ENTRIES);
        for (uint32_t n = 0; n < GSND_COMMON_ENTRIES; ++n)
            table[n] =
                SoundRequestEntry{1, 0xA9, 1, uint8_t(n), 1, GSND_DEFAULT_LEVEL, GSND_NO_PAN, GSND_CHAIN_END};
        kit_fill_table("system_sound_table", table.data(), table.size() * sizeof(SoundRequestEntry));
        reinterpret_cast<Settings*>(gmem_settings())->sound_effects = 1;
        mark();
    }
    // Also an own request table on port 3 (side 0's fighter, and a side 1 fighter of the same
    // character), whose entry n starts sequence n of group 2.
    void install_own() {
        std::vector<uint8_t> bytes = kit_table_bytes("level_3_only_text");
        for (size_t n = 0; n < bytes.size() / sizeof(SoundRequestEntry); ++n) {
            const SoundRequestEntry e{1,           0xA9,          2, uint8_t(n), 1, GSND_DEFAULT_LEVEL,
                                      GSND_NO_PAN, GSND_CHAIN_END};
            memcpy(bytes.data() + n * sizeof e, &e, sizeof e);
        }
        kit_fill_table("level_3_only_text", bytes.data(), bytes.size());
        reinterpret_cast<SoundPortRecord*>(gmem_sound_requests())[3].table = game_table_level_3_only_text();
        mark();
    }
    void mark() { mark_ = kit_sound_words().size(); }
    // Requests of own entry n of a side's fighter since the mark.
    int count_own(int n, int side = 0) const {
        const std::vector<uint32_t>& words = kit_sound_words();
        int c = 0;
        for (size_t i = mark_; i < words.size(); ++i)
            c += words[i] == 0xA9u + uint32_t(side) + (2u << 8) + (uint32_t(n) << 16);
        return c;
    }
    // Requests of common entry n since the mark.
    int count(int n) const {
        const std::vector<uint32_t>& words = kit_sound_words();
        int c = 0;
        for (size_t i = mark_; i < words.size(); ++i)
            c += words[i] == 0xA9u + (1u << 8) + (uint32_t(n) << 16);
        return c;
    }

  private:
    size_t mark_ = 0;
};
