// Disc folders for the real disc service, and the builders of the files the game reads.
#include "game/testkit/kit.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "shell/disc.h"
#include "base/tests/test_files.h"
#include <windows.h>
#include <stdio.h>
#include <string.h>

namespace {

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    if (out.size() < at + 4) out.resize(at + 4, 0);
    memcpy(out.data() + at, &v, 4);
}

void append_u32(std::vector<uint8_t>& out, uint32_t v) {
    put_u32(out, out.size(), v);
}

void append_float(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    append_u32(out, v);
}

// A picture file of the start-up: one texture descriptor (its data at an offset of the file)
// and the descriptor of kind -1 that ends the list.
std::vector<uint8_t> picture_file(void) {
    std::vector<uint8_t> out;
    const uint16_t sides[2] = {8, 8};
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(sides),
               reinterpret_cast<const uint8_t*>(sides) + 4);
    append_u32(out, KIT_TEXTURE_KIND);
    append_u32(out, 64); // the data's offset, made a reference when the file is loaded
    append_u32(out, 0);
    append_u32(out, 0);           // the terminator: width 0, height 0,
    append_u32(out, 0xFFFFFFFFu); // kind -1,
    append_u32(out, 0);           // no offset: the relocation stops here
    append_u32(out, 0);
    out.resize(64, 0);
    const std::vector<uint8_t> texels = kit_small_texels();
    out.insert(out.end(), texels.begin(), texels.end());
    return out;
}

} // namespace

std::vector<uint8_t> kit_small_texels(void) {
    std::vector<uint8_t> texels(128);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i * 7 + 1);
    return texels;
}

int kit_put_loaded(int32_t distance, const std::vector<uint8_t>& bytes) {
    const int spot = gmem_spot_by_distance(distance);
    if (spot < 0) return 0;
    const LoadSpot& s = gmem_load_spots[spot];
    const uint64_t at = uint64_t(int64_t(distance) - s.distance);
    if (at + bytes.size() > s.size) return 0;
    if (!bytes.empty()) memcpy(gmem_base() + s.place + at, bytes.data(), bytes.size());
    return 1;
}

std::vector<uint8_t> kit_offset_file(const std::vector<std::vector<uint8_t>>& entries, size_t size) {
    std::vector<uint8_t> out(4 * entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        while (out.size() % 4)
            out.push_back(0);
        put_u32(out, 4 * i, uint32_t(out.size()));
        out.insert(out.end(), entries[i].begin(), entries[i].end());
    }
    if (out.size() < size) out.resize(size, 0);
    return out;
}

std::vector<uint8_t> kit_picture_set(uint32_t place, uint32_t count,
                                     const std::vector<KitTexture>& textures) {
    std::vector<uint8_t> out;
    const uint32_t table = place + 16;
    const uint32_t records = table + 4 * count;
    append_u32(out, table);
    append_u32(out, count);
    append_u32(out, records);
    append_u32(out, 0);
    // The pictures' models follow the texture records: one flat strip each.
    const std::vector<uint8_t> model = kit_one_strip_model(3);
    const uint32_t models = records + 16 * uint32_t(textures.size() + 1);
    for (uint32_t i = 0; i < count; ++i)
        append_u32(out, models + i * uint32_t(model.size()));
    for (const KitTexture& t : textures) {
        const uint16_t sides[2] = {uint16_t(t.width), uint16_t(t.height)};
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(sides),
                   reinterpret_cast<const uint8_t*>(sides) + 4);
        append_u32(out, uint32_t(t.kind));
        append_u32(out, t.data);
        append_u32(out, 0);
    }
    out.resize(out.size() + 16, 0); // the width-0 record that ends them
    for (uint32_t i = 0; i < count; ++i)
        out.insert(out.end(), model.begin(), model.end());
    return out;
}

std::vector<uint8_t> kit_one_strip_model(int n) {
    std::vector<uint8_t> out;
    // The model's head: state, flags, two words, a float, a word.
    for (int i = 0; i < 6; ++i)
        append_u32(out, 0);
    // One record: opaque flat header words, centre, radius, lighting and colours.
    const size_t record = out.size();
    append_u32(out, 0x80000000u); // parameter control: opaque polygon
    append_u32(out, 0);
    append_u32(out, 0);
    append_u32(out, 0);
    for (int i = 0; i < 3; ++i)
        append_float(out, 0.0f);
    append_float(out, 64.0f); // radius
    append_u32(out, 0);
    append_u32(out, 0); // no lighting
    append_float(out, 1.0f);
    for (int i = 0; i < 4; ++i)
        append_float(out, 1.0f);
    append_float(out, 1.0f);
    for (int i = 0; i < 3; ++i)
        append_float(out, 0.0f);
    append_u32(out, 0);           // the strip list's length, set below
    append_u32(out, 0x10 | 0x40); // one Gouraud strip
    append_u32(out, uint32_t(n));
    for (int i = 0; i < n; ++i) {
        float x = float(i % 2) * 16.0f, y = float(i / 2) * 16.0f;
        uint32_t bits;
        memcpy(&bits, &x, 4);
        append_u32(out, bits | 1); // an inline vertex has bit 0 of its first byte set
        append_float(out, y);
        append_float(out, 0.0f);
        append_float(out, 0.0f);
        append_float(out, 0.0f);
        append_float(out, 1.0f);
        append_float(out, 0.0f);
        append_float(out, 0.0f);
    }
    put_u32(out, record + 76, uint32_t(out.size() - record - 80));
    append_u32(out, 0); // the model's end
    return out;
}

KitDisc::KitDisc() : folder_(test_files::make_temp_folder("kit-disc")), kept_(0) {
    host_set_game_folder(folder_.c_str());
}

KitDisc::KitDisc(const std::string& folder) : folder_(folder), kept_(1) {
    CreateDirectoryA(folder_.c_str(), nullptr);
    host_set_game_folder(folder_.c_str());
}

KitDisc::~KitDisc() {
    if (!kept_) test_files::remove_tree(folder_);
}

void KitDisc::put_plain(const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = folder_ + "\\" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return;
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    files_.push_back(path);
}

void KitDisc::put(int row, const char* name, const std::vector<uint8_t>& bytes) {
    put_plain(name, bytes);
    kit_set_file_row(row, name, uint32_t(bytes.size()));
}

void KitDisc::put_start_up_files() {
    put_plain("1ST_READ.BIN", std::vector<uint8_t>(2048, 0));
    // The sound driver's image: its size, two tables and a version the library sets up.
    std::vector<uint8_t> driver(0x4000, 0);
    put_u32(driver, 84, uint32_t(driver.size()));
    put_u32(driver, 128, 0x3000);
    put_u32(driver, 132, 0x2000);
    put_u32(driver, 196, 1800);
    put_u32(driver, 200, 0x1800);
    put(0, "AICADRV.BIN", driver);
    put(3, "DEBUG.BIN", picture_file());
    put(1, "FONT.BIN", picture_file());
    const std::vector<uint8_t> texels = kit_small_texels();
    const std::vector<KitTexture> one = {{8, 8, KIT_TEXTURE_KIND, 0}};
    // Set 7: packed data (slot 0) and a header made anywhere (slot 1), rebased when placed.
    put(411, "K411.BIN", kit_pack_words(kit_words_of(texels)));
    put(410, "K410.BIN", kit_picture_set(0x7E000000u, 1, one));
    // Sets 21 and 9: their data as it is (slots 2 and 4) and their headers (slots 3 and 5),
    // made relative to the data they follow and relocated when loaded.
    put(439, "K439.BIN", texels);
    put(438, "K438.BIN", kit_picture_set(0x7E000000u, 1, one));
    put(417, "K417.BIN", texels);
    put(416, "K416.BIN", kit_picture_set(0x7E000000u, 1, one));
}
