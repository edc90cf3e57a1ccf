// Named sound requests: request tables whose entry n starts sequence n alone, music files named
// by their track, and the sound words and music calls read back as the requests they were.
#include "game/testkit/kit.h"
#include "runtime/game_tables.h"
#include "sound/gsnd.h"
#include <stdio.h>
#include <string.h>

namespace {

// Makes sound requests readable in tests, in two halves. The set-up half rewrites the sound and
// music tables so that an entry's number is also the sequence or track it starts. The reading half
// walks the recorded sound words and music calls and turns them into texts such as "stage 5" or
// "music 7", in the order they were sent. The numbers in those texts match the requests only while
// the tables set up here are in place.
enum : uint32_t {
    REQUEST_STATUS = 0xA9,    // a sequence start (0xAA for side 1's requests)
    PORT_LEVEL_CODE = 0x27B0, // the level word every request sends just before its start word
    MUSIC_TRACKS = 37,
    MUSIC_NAME_ROW = 20,
};

void fill_requests(const char* name) {
    std::vector<uint8_t> bytes = kit_table_bytes(name);
    const size_t entries = bytes.size() / sizeof(SoundRequestEntry);
    for (size_t n = 0; n < entries; ++n) {
        // The sequence number is one byte, so a table longer than 256 entries would start again at
        // 0.
        const SoundRequestEntry entry = {1, REQUEST_STATUS,     0,           uint8_t(n),
                                         1, GSND_DEFAULT_LEVEL, GSND_NO_PAN, GSND_CHAIN_END};
        memcpy(bytes.data() + n * sizeof entry, &entry, sizeof entry);
    }
    kit_fill_table(name, bytes.data(), bytes.size());
}

// Every entry of a pointer table at one request table.
void point_at(const char* name, const uint8_t* table) {
    std::vector<uint8_t> bytes = kit_table_bytes(name);
    // Counts in whole 8-byte pointers; a shorter tail keeps its old bytes.
    for (size_t at = 0; at + 8 <= bytes.size(); at += 8)
        memcpy(bytes.data() + at, &table, 8);
    kit_fill_table(name, bytes.data(), bytes.size());
}

const char* port_name(uint32_t port) {
    switch (port) {
    case 1:
        return "common";
    case 2:
        return "stage";
    case 3:
        return "scene";
    default:
        return "port";
    }
}

} // namespace

void kit_name_sound_requests(void) {
    for (const char* name :
         {"system_sound_table", "menu_sound_table", "select_sound_table", "after_match_sound_table"})
        fill_requests(name);
    // The menu table is filled by the loop above, so entry n of a scene or stage table starts
    // sequence n too.
    point_at("scene_sound_tables", game_table_menu_sound_table());
    point_at("stage_sound_tables", game_table_menu_sound_table());
    std::vector<uint8_t> files = kit_table_bytes("music_files"), names = kit_table_bytes("music_names");
    for (uint32_t t = 0; t < MUSIC_TRACKS && 2 * t + 2 <= files.size(); ++t) {
        const int16_t file = int16_t(t);
        memcpy(files.data() + 2 * t, &file, 2);
        // A track without a whole name row still gets its file number.
        if ((t + 1) * MUSIC_NAME_ROW > names.size()) continue;
        char name[MUSIC_NAME_ROW] = {};
        snprintf(name, sizeof name, "MUSIC%u", t);
        memcpy(names.data() + t * MUSIC_NAME_ROW, name, MUSIC_NAME_ROW);
    }
    kit_fill_table("music_files", files.data(), files.size());
    kit_fill_table("music_names", names.data(), names.size());
}

std::vector<std::string> kit_sound_requests(size_t from) {
    const std::vector<uint32_t>& words = kit_sound_words();
    const std::vector<KitMusicCall>& music = kit_music_calls();
    std::vector<std::string> out;
    size_t next_music = 0;
    auto music_up_to = [&](size_t words_sent) {
        // A call made after two words has words_before 2, so it is listed before words[2].
        for (; next_music < music.size() && music[next_music].words_before <= words_sent; ++next_music) {
            const std::string& call = music[next_music].call;
            unsigned track = 0;
            if (call == "stop")
                out.push_back("music stop");
            else if (sscanf(call.c_str(), "start MUSIC%u", &track) == 1)
                out.push_back("music " + std::to_string(track));
            else
                out.push_back("music " + call);
        }
    };
    for (size_t i = 0; i < words.size(); ++i) {
        music_up_to(i);
        const uint32_t w = words[i], status = w & 0xFF;
        // The first word has no level word before it, so it can't count as a request.
        if ((status != REQUEST_STATUS && status != REQUEST_STATUS + 1) || (w >> 24) != 0 || i == 0) continue;
        const uint32_t level = words[i - 1];
        // The level's low four bits are ignored. For example, 0x010027B0 followed by 0x000500A9
        // reads as "common 5".
        if ((level & 0xFFF0) != (PORT_LEVEL_CODE & 0xFFF0)) continue;
        out.push_back(std::string(port_name((level >> 24) & 0xF)) + " " + std::to_string((w >> 16) & 0xFF));
    }
    music_up_to(words.size());
    // from counts finished texts, music included, not sound words.
    if (from >= out.size()) return {};
    return std::vector<std::string>(out.begin() + long(from), out.end());
}
