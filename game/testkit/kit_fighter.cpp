// The fighter-data builder: a fighter's four files from a KitFighter.
#include "game/testkit/kit_fighter.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "runtime/anim.h"
#include "runtime/records.h"
#include "runtime/files.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include <stdio.h>
#include <string.h>

namespace {

// Grows the buffer with zeros when the four bytes reach past its end, so a caller can write ahead
// of the data. The copy goes byte by byte, so the position needs no alignment.
void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    if (out.size() < at + 4) out.resize(at + 4, 0);
    memcpy(out.data() + at, &v, 4);
}
void append(std::vector<uint8_t>& out, const void* bytes, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), b, b + n);
}
void append_u16(std::vector<uint8_t>& out, uint16_t v) {
    append(out, &v, 2);
}
void align4(std::vector<uint8_t>& out) {
    while (out.size() % 4)
        out.push_back(0);
}

// A table of offsets from its own start to each item (the first offset the table's length),
// the items following in order.
std::vector<uint8_t> self_offset_table(const std::vector<std::vector<uint8_t>>& items) {
    // Offsets count from this table's own first byte, so the block can be moved whole into a file.
    // With two items of 7 and 5 bytes the table takes 8 bytes, the items start at 8 and 16, and
    // the block ends padded at 24.
    std::vector<uint8_t> out(4 * items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        // Padding comes before the offset is taken; the other way round the offset would point at
        // the padding instead of the item.
        align4(out);
        put_u32(out, 4 * i, uint32_t(out.size()));
        append(out, items[i].data(), items[i].size());
    }
    align4(out);
    return out;
}

// Flags come as an argument instead of from the frame, because the caller adds the end bits to an
// animation's last frame. The result is the full 20-byte record; put_table keeps just the leading
// bytes for its shorter kinds.
std::vector<uint8_t> frame_bytes(const KitFrame& f, uint8_t flags) {
    std::vector<uint8_t> out(20, 0);
    out[0] = f.duration;
    out[1] = flags;
    out[2] = f.mark;
    out[3] = f.cue;
    memcpy(&out[4], &f.model, 2);
    memcpy(&out[6], &f.sound, 2);
    out[8] = f.hurt_set;
    out[9] = f.attack;
    out[10] = f.move;
    out[11] = uint8_t(f.foot);
    memcpy(&out[12], f.tail.data(), 8);
    return out;
}

// Byte positions of the speed tables within the fourth block of file 0. Each gap must equal the
// size speed_rows copies there: 48, 8, 32, 16 and 16 bytes make up the 120. kit_point_speeds uses
// the same positions, so a change here moves both sides together.
enum : uint32_t {
    SPEED_JUMP = 0,
    SPEED_WALK = 48,
    SPEED_DASH = 56,
    SPEED_ROLL = 88,
    SPEED_RUN = 104,
    SPEED_BYTES = 120,
};

std::vector<uint8_t> speed_rows(const KitFighter& k) {
    std::vector<uint8_t> out(SPEED_BYTES, 0);
    memcpy(&out[SPEED_JUMP], k.jump, 48);
    memcpy(&out[SPEED_WALK], k.walk, 8);
    memcpy(&out[SPEED_DASH], k.dash, 32);
    memcpy(&out[SPEED_ROLL], k.roll, 16);
    memcpy(&out[SPEED_RUN], k.run, 16);
    // The fighter's extra bytes follow the fixed part, so they start at byte 120 and leave the
    // speed positions alone.
    out.insert(out.end(), k.fourth_table.begin(), k.fourth_table.end());
    return out;
}

// The order of the four blocks is fixed: kit_point_speeds finds the speeds through the fourth
// offset of this file, at byte 12.
std::vector<uint8_t> file0(const KitFighter& k) {
    std::vector<std::vector<uint8_t>> tiles, models;
    for (size_t i = 0; i < k.tiles.size(); ++i)
        tiles.push_back(kit_tile_bytes(k.tiles[i], int(i)));
    for (const std::vector<KitPiece>& m : k.models) {
        std::vector<uint8_t> bytes;
        // A model is a 16-bit piece count and then 8 bytes a piece, so two pieces take 18 bytes;
        // self_offset_table pads that to 20 before the next model.
        append_u16(bytes, uint16_t(m.size()));
        for (const KitPiece& p : m) {
            append(bytes, &p.x_step, 2);
            append(bytes, &p.y_step, 2);
            append(bytes, &p.flags, 2);
            append(bytes, &p.tile, 2);
        }
        models.push_back(bytes);
    }
    std::vector<uint8_t> palettes = k.palettes;
    // Without palettes of its own, a fighter gets colours that tell where they came from: bit 15
    // set, the character from bit 10, the palette from bit 5 and the entry in the low five bits.
    // Entry 3 of character 6's first palette is 0x8000 + 0x1800 + 3 = 0x9803.
    if (palettes.empty()) {
        palettes.resize(size_t(FIGHTER_PALETTE_BYTES) * k.colours);
        for (size_t i = 0; i < palettes.size(); i += 2) {
            const uint16_t colour =
                uint16_t(0x8000 | (k.character << 10) | (i / FIGHTER_PALETTE_BYTES) << 5 | (i / 2) % 32);
            memcpy(&palettes[i], &colour, 2);
        }
    }
    return kit_offset_file({self_offset_table(tiles), self_offset_table(models), palettes, speed_rows(k)});
}

// An animation table (u32 offsets of each animation's first frame) and its frames of size
// bytes, appended, with its offset put at header word at.
void put_table(std::vector<uint8_t>& out, size_t at, const std::vector<KitAnimation>& animations,
               size_t size) {
    // Offsets here count from the start of the whole file, unlike those of self_offset_table, so
    // the table has to be appended to the final buffer and not built apart.
    const size_t table = out.size();
    put_u32(out, at, uint32_t(table));
    out.resize(table + 4 * animations.size(), 0);
    for (size_t a = 0; a < animations.size(); ++a) {
        const KitAnimation& anim = animations[a];
        const size_t first = out.size();
        put_u32(out, table + 4 * a, uint32_t(first));
        for (size_t i = 0; i < anim.frames.size(); ++i) {
            uint8_t flags = anim.frames[i].flags;
            // The last frame is marked 0x80 when a link record follows it and 0x40 when the
            // animation ends there. The bit is added to the frame's own flags, which are kept.
            if (i + 1 == anim.frames.size()) flags = uint8_t(flags | (anim.loop_to >= 0 ? 0x80 : 0x40));
            const std::vector<uint8_t> bytes = frame_bytes(anim.frames[i], flags);
            // Takes the first size bytes of the 20-byte record, so size must not exceed 20.
            append(out, bytes.data(), size);
        }
        // The link record is as long as a frame, and its first word is the file offset of the
        // frame to go back to. With the first frame at 100, a size of 20 and loop_to 2, it holds
        // 140.
        if (anim.loop_to >= 0) {
            std::vector<uint8_t> next(size, 0);
            put_u32(next, 0, uint32_t(first + size * size_t(anim.loop_to)));
            append(out, next.data(), next.size());
        }
    }
}

std::vector<uint8_t> file1(const KitFighter& k) {
    // Header (word 0 the bank table, word 2 the boxed animations' table, word 3 the object
    // animations' table), bank table, animation tables, the frames, then the object and the
    // boxed animations' tables and frames.
    std::vector<uint8_t> out(16, 0);
    const size_t banks_at = out.size();
    put_u32(out, 0, uint32_t(banks_at));
    out.resize(banks_at + 4 * k.banks.size(), 0);
    // Space for every bank's animation table is set aside before the first frame is written, so
    // the frames of all banks lie behind all the tables. The positions are kept as indexes,
    // because the buffer may move in memory as it grows; the loop below fills the tables in.
    std::vector<size_t> tables;
    for (size_t b = 0; b < k.banks.size(); ++b) {
        tables.push_back(out.size());
        put_u32(out, banks_at + 4 * b, uint32_t(out.size()));
        out.resize(out.size() + 4 * k.banks[b].size(), 0);
    }
    for (size_t b = 0; b < k.banks.size(); ++b) {
        for (size_t a = 0; a < k.banks[b].size(); ++a) {
            const KitAnimation& anim = k.banks[b][a];
            const size_t first = out.size();
            put_u32(out, tables[b] + 4 * a, uint32_t(first));
            for (size_t i = 0; i < anim.frames.size(); ++i) {
                uint8_t flags = anim.frames[i].flags;
                if (i + 1 == anim.frames.size()) flags = uint8_t(flags | (anim.loop_to >= 0 ? 0x80 : 0x40));
                const std::vector<uint8_t> bytes = frame_bytes(anim.frames[i], flags);
                append(out, bytes.data(), bytes.size());
            }
            if (anim.loop_to >= 0) {
                std::vector<uint8_t> next(20, 0);
                put_u32(next, 0, uint32_t(first + 20 * size_t(anim.loop_to)));
                append(out, next.data(), next.size());
            }
        }
    }
    // The last argument but two is a byte position in the header: 12 is word 3 and 8 is word 2.
    // Word 1 stays zero.
    put_table(out, 12, k.object_animations, ANIM_OBJECT_FRAME);
    put_table(out, 8, k.boxed_animations, ANIM_BOXED_FRAME);
    return out;
}

// The structure is copied as it lies in memory, so its field order and sizes are the file's
// format. An empty list gives eight zero bytes, so that its offset does not land on the next
// table's data.
std::vector<uint8_t> boxes_bytes(const std::vector<KitBox>& boxes) {
    std::vector<uint8_t> out;
    for (const KitBox& b : boxes)
        append(out, &b, sizeof b);
    if (out.empty()) out.resize(8, 0);
    return out;
}

std::vector<uint8_t> file2(const KitFighter& k) {
    // The header is one word longer when there are second hits, since their list's offset goes at
    // 0x20. The size must be settled first, because every later offset counts from the start of
    // this buffer.
    std::vector<uint8_t> out(k.second_hits.empty() ? 0x20 : 0x24, 0);
    // Appends a block on a 4-byte boundary and returns its offset in the file. Blocks that refer
    // to others must be placed after them, when those offsets are known.
    auto place = [&](const std::vector<uint8_t>& bytes) {
        align4(out);
        const uint32_t at = uint32_t(out.size());
        append(out, bytes.data(), bytes.size());
        return at;
    };
    std::vector<uint8_t> moves;
    for (const auto& m : k.moves)
        append(moves, m.data(), 4);
    std::vector<uint8_t> sets;
    for (const KitHurtSet& s : k.hurt_sets) {
        // Five bytes are used and three stay zero, which keeps the rows 8 bytes apart.
        const uint8_t row[8] = {s.hurt[0], s.hurt[1], s.hurt[2], s.body, s.throwable, 0, 0, 0};
        append(sets, row, 8);
    }
    if (sets.empty()) sets.resize(8, 0);
    std::vector<uint8_t> hits;
    for (const KitHit& h : k.hits)
        append(hits, &h, sizeof h);
    if (hits.empty()) hits.resize(32, 0);
    const uint32_t move_at = place(moves), sets_at = place(sets);
    // The order is part of the format: the three hurt tables, the body boxes, then the hits. The
    // list placed below holds these five offsets.
    uint32_t tables[5];
    for (int i = 0; i < 3; ++i)
        tables[i] = place(boxes_bytes(k.hurt_boxes[i]));
    tables[3] = place(boxes_bytes(k.body_boxes));
    tables[4] = place(hits);
    auto place_list = [&](const uint32_t* list) {
        return place(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(list),
                                          reinterpret_cast<const uint8_t*>(list) + 5 * sizeof *list));
    };
    const uint32_t list_at = place_list(tables);
    if (!k.second_hits.empty()) {
        std::vector<uint8_t> second;
        for (const KitHit& h : k.second_hits)
            append(second, &h, sizeof h);
        // The second list shares the hurt and body tables with the first and differs in its hits
        // alone, so a change to the boxes shows through both.
        const uint32_t second_tables[5] = {tables[0], tables[1], tables[2], tables[3], place(second)};
        put_u32(out, 0x20, place_list(second_tables));
    }
    // The box sets: each number its BoxSet rows over the same sets, first hurt table and hits.
    std::vector<uint8_t> rows;
    for (int r = 0; r < k.box_set_rows; ++r) {
        std::vector<uint8_t> row(12, 0);
        put_u32(row, 0, sets_at);
        put_u32(row, 4, tables[0]);
        put_u32(row, 8, tables[4]);
        append(rows, row.data(), row.size());
    }
    std::vector<uint32_t> set_rows;
    // Every box set number gets its own copy of the same rows. Two sets of three rows make two
    // blocks of 36 bytes, with two different offsets in the table.
    for (int i = 0; i < k.box_sets; ++i)
        set_rows.push_back(place(rows));
    // Placed as zeros to reserve the space; the loop near the end writes the offsets of the sets
    // into it.
    const uint32_t set_table_at = place(std::vector<uint8_t>(4 * set_rows.size(), 0));
    if (!k.throw_positions.empty()) {
        // One offset for each of 48 fighter numbers. A number without rows keeps zero, and lists
        // past the 48th are left out. Without any throw positions the table is not written and
        // header word 0x10 stays zero.
        uint32_t victims[48] = {};
        for (size_t n = 0; n < k.throw_positions.size() && n < 48; ++n) {
            std::vector<uint8_t> rows;
            for (const auto& r : k.throw_positions[n])
                append(rows, r.data(), r.size());
            if (!rows.empty()) victims[n] = place(rows);
        }
        const uint32_t positions_at =
            place(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(victims),
                                       reinterpret_cast<const uint8_t*>(victims) + sizeof victims));
        put_u32(out, 0x10, positions_at);
    }
    for (size_t i = 0; i < set_rows.size(); ++i)
        put_u32(out, set_table_at + 4 * i, set_rows[i]);
    // The header is filled last, from the offsets that place returned. Words not set here or above
    // stay zero.
    put_u32(out, 0, move_at);
    put_u32(out, 4, sets_at);
    put_u32(out, 8, list_at);
    put_u32(out, 0x1C, set_table_at);
    return out;
}

// The kit's copy of the pattern of an empty tile: a byte per place from the tile's number.
uint8_t pattern(int number, size_t i) {
    // Neighbouring tiles differ at the same place, so a mixed-up tile number shows. Tile 2 at
    // place 3 gives 74 + 33 + 1 = 108.
    return uint8_t((number * 37 + i * 11 + 1) & 0xFF);
}

} // namespace

// Pixels given by the test are returned as they are, without a check against the tile's size.
// Otherwise the size is 32 bytes for each of across times down, so a 2 by 2 tile has 128.
std::vector<uint8_t> kit_tile_pixels(const KitTile& tile, int number) {
    if (!tile.pixels.empty()) return tile.pixels;
    std::vector<uint8_t> out(size_t(tile.across) * tile.down * 32);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = pattern(number, i);
    return out;
}

// Packs bytes into groups: a flag byte, then up to eight items, the highest bit standing for the
// first. A clear bit is a plain byte and a set bit a copy from earlier output. Eight bytes of 9
// become 0x40, 0x09, 0x05: one plain byte, then a copy of seven from one back. Nothing marks the
// end of the data, so a reader has to know the unpacked size.
std::vector<uint8_t> kit_pack_sprite(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out;
    size_t at = 0;
    while (at < raw.size()) {
        // Kept as an index because the flag byte is completed while items are being appended, and
        // appending may move the buffer.
        const size_t flag_at = out.size();
        out.push_back(0);
        for (int bit = 7; bit >= 0 && at < raw.size(); --bit) {
            // The longest copy from up to 16 back, of 2 to 17 bytes (overlapping copies repeat).
            size_t best = 0, best_back = 0;
            for (size_t back = 1; back <= 16 && back <= at; ++back) {
                size_t n = 0;
                // The source may run past the current position into bytes this same copy produces;
                // that is how a run of equal bytes packs from a distance of one.
                while (n < 17 && at + n < raw.size() && raw[at + n] == raw[at + n - back])
                    ++n;
                // Only a strictly longer match replaces the best one, so the nearest of equally
                // long matches is used and the output is the same in every run.
                if (n > best) {
                    best = n;
                    best_back = back;
                }
            }
            if (best >= 2) {
                out[flag_at] = uint8_t(out[flag_at] | (1 << bit));
                // The high four bits hold the distance less one and the low four the length less
                // two. That is where the limits of 16 and 17 come from, and why a match of a
                // single byte goes out as a plain byte.
                out.push_back(uint8_t((best_back - 1) << 4 | (best - 2)));
                at += best;
            } else {
                out.push_back(raw[at++]);
            }
        }
    }
    return out;
}

std::vector<uint8_t> kit_tile_bytes(const KitTile& tile, int number) {
    std::vector<uint8_t> out = {tile.width, tile.height, tile.across, tile.down};
    const std::vector<uint8_t> packed = kit_pack_sprite(kit_tile_pixels(tile, number));
    append(out, packed.data(), packed.size());
    return out;
}

// Every frame of one animation shows the same model, and the next animation shows the next one. A
// negative first_model leaves the models at their default, a cue_frame outside the frames sets no
// cue, and a negative frame count gives animations without frames.
std::vector<KitAnimation> kit_animations(int count, int frames, int duration, int first_model,
                                         int cue_frame) {
    std::vector<KitAnimation> out;
    for (int n = 0; n < count; ++n) {
        KitAnimation a;
        a.frames.resize(size_t(frames > 0 ? frames : 0));
        for (KitFrame& f : a.frames) {
            f.duration = uint8_t(duration);
            if (first_model >= 0) f.model = uint16_t(first_model + n);
        }
        if (cue_frame >= 0 && cue_frame < frames) a.frames[size_t(cue_frame)].cue = 1;
        out.push_back(a);
    }
    return out;
}

// Model numbers tell a test what is playing: bank 0 shows 0 to 79, the pose in banks 1 and 2 shows
// 80 to 87, and bank 3 shows 40 to 69, overlapping bank 0.
KitFighter kit_fighter_standard(int character) {
    KitFighter k;
    k.character = character;
    k.banks.resize(4);
    for (int a = 0; a < 80; ++a) {
        KitAnimation anim;
        for (int i = 0; i < 2; ++i) {
            KitFrame f;
            f.model = uint16_t(a);
            anim.frames.push_back(f);
        }
        anim.loop_to = 0;
        k.banks[0].push_back(anim);
    }
    KitAnimation pose;
    for (int i = 0; i < 8; ++i) {
        KitFrame f;
        f.model = uint16_t(80 + i);
        pose.frames.push_back(f);
    }
    k.banks[1].push_back(pose);
    k.banks[2].push_back(pose);
    for (int a = 0; a < 30; ++a) {
        KitAnimation attack;
        for (int i = 0; i < 6; ++i) {
            KitFrame f;
            f.model = uint16_t(40 + a);
            // The two middle frames of the six carry attack number 1, the row of the real hit
            // below; the frames before and after carry the default.
            if (i == 2 || i == 3) f.attack = 1;
            attack.frames.push_back(f);
        }
        k.banks[3].push_back(attack);
    }
    // There must be a model for the highest number used above, 80 + 7 = 87, hence 88. Each model
    // is one piece that shows the tile of its own number.
    for (int m = 0; m < 88; ++m) {
        KitTile t;
        t.width = t.height = 2;
        t.across = t.down = 2;
        k.tiles.push_back(t);
        k.models.push_back({KitPiece{-8, -32, 0, int16_t(m)}});
    }
    // Row 0 of the boxes and hits is left blank and the real entry sits in row 1, which is the
    // number the hurt set names for its first hurt box and its body.
    k.hurt_sets = {KitHurtSet{{1, 0, 0}, 1, 1}};
    k.hurt_boxes[0] = {KitBox{}, KitBox{0, 40, 16, 40}};
    k.body_boxes = {KitBox{}, KitBox{0, 40, 14, 40}};
    KitHit hit;
    hit.dx = -30;
    hit.dy = 50;
    hit.half_width = 20;
    hit.half_height = 10;
    hit.damage = 1;
    hit.hit_id = 1;
    k.hits = {KitHit{}, hit};
    return k;
}

// The position in this list is the part number that the disc rows, the file names and the load
// offsets go by, so the order must not change.
std::vector<std::vector<uint8_t>> kit_fighter_files(const KitFighter& fighter) {
    return {file0(fighter), file1(fighter), file2(fighter), kit_offset_file(fighter.computer)};
}

// Four rows a fighter, starting at 200, so no two fighters share one: part 2 of character 6 is row
// 226.
int kit_fighter_file_row(int character, int part) {
    return 200 + 4 * character + part;
}

void kit_put_fighter(KitDisc& disc, const KitFighter& fighter) {
    const std::vector<std::vector<uint8_t>> files = kit_fighter_files(fighter);
    // Starts from the table as it stands, so that fighters put on the disc earlier keep their file
    // numbers.
    std::vector<uint8_t> numbers = kit_table_bytes("fighter_file_numbers");
    for (int part = 0; part < int(FIGHTER_FILES); ++part) {
        char name[16];
        snprintf(name, sizeof name, "KF%02d_%d.BIN", fighter.character, part);
        const int row = kit_fighter_file_row(fighter.character, part);
        disc.put(row, name, files[size_t(part)]);
        const uint16_t n = uint16_t(row);
        // The table runs through 48 characters for part 0, then 48 for part 1 and so on, in 16-bit
        // entries. Part 1 of character 6 is entry 54, at byte 108.
        memcpy(numbers.data() + 2 * (fighter.character + 48 * part), &n, 2);
    }
    kit_fill_table("fighter_file_numbers", numbers.data(), numbers.size());
}

// Gathers the players, everyone in the two route tables and the first four final bosses, and gives
// each a standard fighter. It also resets their character values, so a test that wants its own
// must set them after this call.
void kit_put_route_fighters(KitDisc& disc, std::initializer_list<int> players) {
    std::vector<int> characters(players);
    for (const char* table : {"route_characters", "boss_route_characters"})
        for (uint8_t c : kit_table_bytes(table))
            characters.push_back(c);
    const std::vector<uint8_t> bosses = kit_table_bytes("final_bosses");
    for (size_t i = 0; i < 4 && i < bosses.size(); ++i)
        characters.push_back(bosses[i]);
    bool put[48] = {};
    for (int c : characters) {
        // Numbers outside 0 to 47 are skipped, and a character named more than once is built once.
        if (c < 0 || c >= 48 || put[c]) continue;
        put[c] = true;
        kit_put_fighter(disc, kit_fighter_standard(c));
        kit_set_character(c, KitCharacter{});
    }
}

int kit_put_fighter_loaded(int side, const KitFighter& fighter) {
    const std::vector<std::vector<uint8_t>> files = kit_fighter_files(fighter);
    int ok = 1;
    // Results are combined without stopping, so the remaining files are still placed after one
    // fails.
    for (int part = 0; part < int(FIGHTER_FILES); ++part)
        ok &= kit_put_loaded(fighter_place_distance(side) + int32_t(fighter_file_offsets[part]),
                             files[size_t(part)]);
    return ok;
}

// Stands in for the file loader and leaves the memory alone, so the bytes already put in place
// survive the engine's load.
static void no_read(int, uint8_t*) {}

// Runs the engine's own character load over files placed directly in memory, without a disc. The
// files, the character's values and the speed pointers must be in place before that load. It puts
// the character's values back to the defaults, so custom ones have to be set afterwards.
void kit_load_fighter(int side, const KitFighter& fighter, int spawn) {
    Fighter* record = reinterpret_cast<Fighter*>(gmem_fighter(side));
    kit_put_fighter_loaded(side, fighter);
    kit_set_character(fighter.character, KitCharacter{});
    kit_point_speeds(side, fighter);
    view(record)->next_character = uint8_t(fighter.character);
    game_set_file_loader_hook(no_read);
    fighter_load_character_files(record);
    // The hook is global, so it is cleared at once; left in place, later loads would read nothing.
    game_set_file_loader_hook(nullptr);
    if (spawn) fighter_spawn(record);
}

// Builds file 0 again to learn where its speed block starts, then points the engine's tables at
// that block in the side's loaded copy. The fighter passed must be the one loaded, or the offset
// may differ. Entries go by character and not by side, so a later call for the same number on the
// other side replaces them.
void kit_point_speeds(int side, const KitFighter& fighter) {
    const std::vector<uint8_t> file = file0(fighter);
    uint32_t table;
    memcpy(&table, file.data() + 12, 4);
    uint8_t* rows = load_spot(fighter_place_distance(side)) + table;
    auto point = [&](const char* name, uint32_t index, uint32_t at) {
        std::vector<uint8_t> bytes = kit_table_bytes(name);
        uint8_t* p = rows + at;
        if (8 * (index + 1) > bytes.size()) return;
        // Stores the address itself, eight bytes wide, and not the speeds it points to; the loaded
        // file must stay where it is while the table is in use.
        memcpy(bytes.data() + 8 * index, &p, 8);
        kit_fill_table(name, bytes.data(), bytes.size());
    };
    const uint32_t c = uint32_t(fighter.character);
    point("character_jump_speeds", c, SPEED_JUMP);
    point("character_walk_speeds", c, SPEED_WALK);
    // This table holds three runs of 48 entries: dash, roll, then run. Character 6 uses entries 6,
    // 54 and 102.
    point("character_move_speeds", c, SPEED_DASH);
    point("character_move_speeds", 48 + c, SPEED_ROLL);
    point("character_move_speeds", 96 + c, SPEED_RUN);
}

// Each value is written by copying the whole table, changing the character's bytes and putting it
// back, so other characters keep theirs. A write that would pass the table's end is dropped
// without a sign.
void kit_set_character(int character, const KitCharacter& values) {
    auto set = [](const char* name, size_t at, const void* bytes, size_t n) {
        std::vector<uint8_t> table = kit_table_bytes(name);
        if (at + n > table.size()) return;
        memcpy(table.data() + at, bytes, n);
        kit_fill_table(name, table.data(), table.size());
    };
    // Positions are in bytes, so they scale with the entry's size: character 6 has its health at
    // 12, its throws at 24 and its single-byte values at 6.
    const size_t c = size_t(character);
    set("character_health", 2 * c, &values.health, 2);
    set("character_look_marks", c, &values.look_mark, 1);
    set("character_marks", c, &values.mark, 1);
    set("character_stun_limits", c, &values.stun_limit, 1);
    set("character_throws", 4 * c, values.throws, 4);
}
