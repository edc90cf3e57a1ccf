// The word-LZ encoder of the kit: packed data as the game's graphics sets hold it.
//
// A stream is groups of a flag word and up to 16 items, the flag's bit 15 for the first item.
// An item with its bit clear is a literal word; with its bit set a copy code d: d >> 11 (1-31)
// is the count and d & 0x7FF the distance, or, when d >> 11 is 0, the next word is the count
// and d the distance. Distance 0 writes count zero words; distance 0 and count 0 ends.
#include "game/testkit/kit.h"
#include <string.h>

namespace {

struct Item {
    int copy;
    uint16_t words[2];
    int length;
};

const uint32_t MAX_DISTANCE = 0x7FF;
const uint32_t MAX_COUNT = 0xFFFF;
const uint32_t SHORT_COUNT = 31;

void add(std::vector<Item>& items, int copy, uint32_t distance, uint32_t count) {
    Item item = {copy, {0, 0}, 1};
    if (!copy) {
        item.words[0] = uint16_t(distance);
    } else if (count >= 1 && count <= SHORT_COUNT) {
        item.words[0] = uint16_t(count << 11 | distance);
    } else {
        item.words[0] = uint16_t(distance);
        item.words[1] = uint16_t(count);
        item.length = 2;
    }
    items.push_back(item);
}

} // namespace

std::vector<uint8_t> kit_pack_words(const std::vector<uint16_t>& words) {
    std::vector<Item> items;
    const size_t n = words.size();
    for (size_t i = 0; i < n;) {
        size_t zeros = 0;
        while (i + zeros < n && words[i + zeros] == 0 && zeros < MAX_COUNT)
            ++zeros;
        if (zeros >= 2) {
            add(items, 1, 0, uint32_t(zeros));
            i += zeros;
            continue;
        }
        size_t best = 0, best_distance = 0;
        for (size_t distance = 1; distance <= MAX_DISTANCE && distance <= i; ++distance) {
            size_t length = 0;
            while (i + length < n && length < MAX_COUNT && words[i + length] == words[i + length - distance])
                ++length;
            if (length > best) {
                best = length;
                best_distance = distance;
            }
        }
        if (best >= 2) {
            add(items, 1, uint32_t(best_distance), uint32_t(best));
            i += best;
            continue;
        }
        add(items, 0, words[i], 0);
        ++i;
    }
    Item end = {1, {0, 0}, 2};
    items.push_back(end);

    std::vector<uint8_t> out;
    auto put = [&](uint16_t w) {
        out.push_back(uint8_t(w));
        out.push_back(uint8_t(w >> 8));
    };
    for (size_t group = 0; group < items.size(); group += 16) {
        uint16_t flags = 0;
        for (size_t k = 0; k < 16 && group + k < items.size(); ++k)
            if (items[group + k].copy) flags = uint16_t(flags | 0x8000 >> k);
        put(flags);
        for (size_t k = 0; k < 16 && group + k < items.size(); ++k)
            for (int w = 0; w < items[group + k].length; ++w)
                put(items[group + k].words[w]);
    }
    return out;
}

std::vector<uint16_t> kit_words_of(const std::vector<uint8_t>& bytes) {
    std::vector<uint16_t> words((bytes.size() + 1) / 2, 0);
    memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}
