#pragma once
// Builders of the language assets' inputs and a reader of their outputs, written apart from the
// module: packed texture files (the game's word compression), model files with a texture list,
// a game folder holding a set of them, and readers of the English message files' layouts.
// Header-only, so the drawing, shell and runtime tests drive the real language assets too.
#include "shell/tests/host_fixtures.h"
#include "textures/lang.h"
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

namespace lang_fixture {

// One item of a packed file: a literal word, or a reference back (distance, count); a short
// reference (count 1 to 31, distance 1 to 2047) takes one word, a long one two.
struct Item {
    enum Kind { LITERAL, SHORT_REF, LONG_REF, END } kind;
    uint16_t word;  // the literal
    uint16_t back;  // words back
    uint16_t count; // words copied
};
inline Item literal(uint16_t w) {
    return {Item::LITERAL, w, 0, 0};
}
inline Item short_ref(uint16_t back, uint16_t count) {
    return {Item::SHORT_REF, 0, back, count};
}
inline Item long_ref(uint16_t back, uint16_t count) {
    return {Item::LONG_REF, 0, back, count};
}
inline Item end() {
    return {Item::END, 0, 0, 0};
}

// The packed bytes of the items: a flag word before every 16 items, its highest bit first.
inline std::vector<uint8_t> pack(const std::vector<Item>& items) {
    std::vector<uint16_t> words;
    for (size_t group = 0; group < items.size(); group += 16) {
        const size_t flag_at = words.size();
        words.push_back(0);
        for (size_t k = 0; k < 16 && group + k < items.size(); ++k) {
            const Item& item = items[group + k];
            if (item.kind == Item::LITERAL) {
                words.push_back(item.word);
                continue;
            }
            words[flag_at] |= uint16_t(1u << (15 - k));
            if (item.kind == Item::END) {
                words.push_back(0);
            } else if (item.kind == Item::SHORT_REF) {
                words.push_back(uint16_t(item.count << 11 | item.back));
            } else {
                words.push_back(item.back);
                words.push_back(item.count);
            }
        }
    }
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(uint8_t(w));
        bytes.push_back(uint8_t(w >> 8));
    }
    return bytes;
}

// The bytes packed as literals only, then the end word (an odd last byte is dropped).
inline std::vector<uint8_t> pack_literally(const std::vector<uint8_t>& bytes) {
    std::vector<Item> items;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        items.push_back(literal(uint16_t(bytes[i] | bytes[i + 1] << 8)));
    items.push_back(end());
    return pack(items);
}

inline void put_u32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    if (bytes.size() < at + 4) bytes.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

inline uint32_t get_u32(const uint8_t* bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// A model file loaded at 0x8C100000 (low bits of its first word set, to be ignored) whose
// texture list (after a 32-byte head) holds one 16-byte entry per texture place, each
// address in the cached mirror of the texture area.
inline std::vector<uint8_t> model(const std::vector<uint32_t>& places) {
    const uint32_t base = 0x8C100000u, list = base + 32;
    std::vector<uint8_t> bytes(32 + 16 * places.size());
    put_u32(bytes, 0, base | 0x5A);
    put_u32(bytes, 8, list);
    put_u32(bytes, 16, list + uint32_t(16 * places.size()));
    for (size_t i = 0; i < places.size(); ++i)
        put_u32(bytes, 32 + 16 * i + 8, 0xA0000000u | (LANG_TEXTURE_BASE + places[i]));
    return bytes;
}

// Unpacked texture data: bytes from 1 up, each texture's bytes told apart by salt.
inline std::vector<uint8_t> texture_data(size_t n, uint8_t salt) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 3 + salt) | 1;
    return bytes;
}

// A game folder of named files.
struct Folder {
    TempFolder folder;
    void put(const std::string& name, const std::vector<uint8_t>& bytes) { write_file(folder / name, bytes); }
    const char* path() const { return folder.c_str(); }
};

// The game folder of row 0 ("DM00POL.BIN", texture 0) holding one pair: the model's textures
// start at 0 and at split; Japanese and English files are data of length bytes.
inline void put_row0(Folder& f, uint32_t split, const std::vector<uint8_t>& japanese,
                     const std::vector<uint8_t>& english) {
    f.put("DM00POL.BIN", model({0, split}));
    f.put("DM00TEX.BIN", pack_literally(japanese));
    f.put("DM00ETEX.BIN", pack_literally(english));
}

// ---- Readers of the built message files, with no help from the module.

inline std::string text_at(const std::vector<uint8_t>& file, uint32_t at) {
    std::string text;
    while (at < file.size() && file[at])
        text.push_back(char(file[at++]));
    return text;
}

// The lines of the list at offset, count lines long.
inline std::vector<std::string> list_at(const std::vector<uint8_t>& file, uint32_t at, uint32_t count) {
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < count && at + 4 * i + 4 <= file.size(); ++i)
        lines.push_back(text_at(file, get_u32(file.data(), at + 4 * i)));
    return lines;
}

// The win quotes as the game reads them: the lines of fighter f's entry e.
inline std::vector<std::string> win_quote(const std::vector<uint8_t>& file, uint32_t f, uint32_t e) {
    const uint32_t tables = get_u32(file.data(), 0), counts = get_u32(file.data(), 4);
    const uint32_t table = get_u32(file.data(), tables + 4 * f), count = get_u32(file.data(), counts + 4 * f);
    return list_at(file, get_u32(file.data(), table + 4 * e), file[count + e]);
}

// The message m's lines in the other messages' file.
inline std::vector<std::string> dm_message(const std::vector<uint8_t>& file, uint32_t m) {
    const uint32_t table = get_u32(file.data(), 0), counts = get_u32(file.data(), 4);
    return list_at(file, get_u32(file.data(), table + 4 * m), file[counts + m]);
}

} // namespace lang_fixture
