// Graphics sets: placing a set's pictures (unpacked, rebased and bound into texture slots), the
// word-LZ unpacker, and the single pictures decoded at a frame's end on request.
//
// The game's data decides every number read here (set rows, member offsets, request bytes);
// each is checked before use: what falls outside its table, file or spot does nothing, with
// one log line for each kind of fault a run.
#include "game/flow/scene.h"
#include "game/flow/flow_views.h"
#include "draw/draw2d.h"
#include "draw/tex_slot_manager.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/records.h"
#include "base/log.h"
#include <string.h>

namespace {

// A row of screen_file_places: the picture-set header's and the packed data's load distances.
struct SetPlaces {
    // Both distances go to load_spot, which turns them into places in the game memory.
    // Texture-list sets have no header: scene_place_texture_list reads its packed list from this
    // first distance instead.
    int32_t header;
    int32_t data;
};

// The picture-set header (16 bytes, little-endian words).
struct SetHeader {
    // Until scene_rebase_picture_set has run, this and textures still hold the addresses the file
    // was made for, and neither may be followed.
    GameRef table;    // the picture table (count GameRefs of picture models)
    uint32_t count;   // pictures
    GameRef textures; // the texture records (16 bytes each; width 0 ends them)
    uint32_t unread;
};
// The rebase finds the picture table at header + 16, straight after this struct, so the size is
// part of the file format and may not grow.
static_assert(sizeof(SetHeader) == 16, "SetHeader");

// A texture record of a set: the layout of the drawing layer's TextureDescriptor.
static_assert(sizeof(TextureDescriptor) == 16, "a set's texture record is a texture descriptor");

enum : int32_t {
    MEMBER_FILES = 0x718000, // (3 x side + member) x MEMBER_FILE_BYTES on
    FACE_FILE = 0x316000,
    GROOVE_FILE = 0x230000,
    TITLE_FILE = 0x560000,
    TITLE_UNPACKED = 0x6AC000,
    OTHER_MEMBER_FILE = 0x76C000, // side 1's first member file
    FACE_ENTRIES = 96,
    FACE_MIRRORED = 96,
    GROOVE_NONE = 6,
    TAIL_SLOT_BASE = 2192,
    TAIL_LOADED_SLOT = 2,
    TEXTURE_LIST_BASE = 2160,
    // Side is added to this one, giving 2196 and 2197. Slot 2197 is also the first face slot and
    // the first team slot of side 1, so whichever picture was served last is the one it holds.
    SLOT_GROOVE = 2196,
    SLOT_FACE = 2197,
    SLOT_TEAM_SIDE_0 = 2194,
    SLOT_TEAM_SIDE_1 = 2197,
    SLOT_CHOSEN = 2204,
    PICTURE_RECORD_BYTES = 32,
    REQUEST_NONE = 0,
};

// Faults, each logged once a run.
enum Fault {
    // Each value indexes g_logged, so FAULTS must stay last: it gives that array its size.
    FAULT_NO_SET,
    FAULT_NO_ROW,
    FAULT_OVERRUN,
    FAULT_MEMBER,
    FAULT_BIND,
    FAULT_REQUEST,
    FAULT_HEADER,
    FAULTS
};
int g_logged[FAULTS];

// The counter is tested and raised in one step, so the first call of a kind logs and later ones
// return at once. Unlike faults can share a kind: after a bad member number, a bad entry offset is
// silent too, since both are FAULT_MEMBER. Both integers are passed on every time, so a format may
// use one or two of them.
void fault(Fault f, const char* format, int a, int b = 0) {
    if (g_logged[f]++) return;
    log_line(format, a, b);
}

// Copied byte by byte because entry and table addresses come from file offsets, which need not be
// multiples of four.
uint32_t read_u32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
void write_u32(uint8_t* p, uint32_t v) {
    memcpy(p, &v, 4);
}

uint8_t* scratch(void) {
    return gmem_unpack_scratch();
}

// The bytes left from p to the end of p's load spot, or of the block when p is in no spot.
size_t room_after(const uint8_t* p) {
    // A null or foreign pointer has no room at all, so callers that compare a size with the result
    // refuse it without a test of their own.
    if (!p || !gmem_holds(p, 1)) return 0;
    // Ending at the spot, not at the block, keeps an unpack that starts in one load spot from
    // running on into the file loaded behind it.
    const int spot = gmem_spot_of(p);
    const uint8_t* end = spot >= 0 ? gmem_base() + gmem_load_spots[spot].place + gmem_load_spots[spot].size
                                   : gmem_base() + GMEM_COMMITTED;
    return size_t(end - p);
}

// The row of screen_file_places, or 0 when the table holds no such row.
int set_row(int32_t n, SetPlaces* row) {
    const uint8_t* table = game_table_screen_file_places();
    // The range is tested before the row is copied, since n can come straight from a set number.
    if (n < 0 || n >= GRAPHICS_SETS) return 0;
    memcpy(row, table + 8 * size_t(n), sizeof *row);
    return 1;
}

// The word LZ, bounded by [source, source_end) and [destination, destination_end): the words
// written, or -1 at the first read or write past a bound.
int64_t unpack(const uint8_t* source, const uint8_t* source_end, uint8_t* destination,
               uint8_t* destination_end) {
    const uint8_t* in = source;
    uint8_t* out = destination;
    // The input pointer moves on only after a whole word was there to read, so a single odd byte
    // at the end counts as the end.
    auto read = [&](uint16_t* word) {
        if (source_end - in < 2) return 0;
        memcpy(word, in, 2);
        in += 2;
        return 1;
    };
    // An empty mask makes the loop fetch a flag word before the first item.
    uint16_t flags = 0, mask = 0;
    for (;;) {
        if (mask == 0) {
            if (!read(&flags)) return -1;
            // One flag word serves sixteen items, highest bit first. The mask is shifted down once
            // an item and reaches 0 after the sixteenth, which brings the next flag word in.
            mask = 0x8000;
        }
        uint16_t d;
        if (!read(&d)) return -1;
        // A set bit marks a copy and a clear bit a literal word. The bit is taken before the mask
        // moves, so these two lines cannot change places.
        const int copy = (flags & mask) != 0;
        mask >>= 1;
        if (!copy) {
            if (destination_end - out < 2) return -1;
            memcpy(out, &d, 2);
            out += 2;
            continue;
        }
        uint32_t count, distance;
        // The short form packs both numbers in one word: the top five bits are the count (1 to 31)
        // and the low eleven the distance back in words. For example 0x1803 gives count 3 and
        // distance 3.
        if (d >> 11) {
            count = d >> 11;
            distance = d & 0x7FF;
        } else {
            // With the top five bits clear the word itself is the distance (0 to 2047), and a
            // second word carries the count, up to 65535.
            uint16_t next;
            if (!read(&next)) return -1;
            count = next;
            distance = d;
        }
        // The end mark is the long form with both words 0. The short form can never look like it,
        // because its count is at least 1.
        if (distance == 0 && count == 0) break;
        if (size_t(destination_end - out) < 2 * size_t(count)) return -1;
        // Distance 0 with a count is a run of zero words, so it needs no earlier output.
        if (distance == 0) {
            memset(out, 0, 2 * size_t(count));
        } else {
            // A copy may reach back to the first word written by this call but not before it, so
            // data in front of the destination never leaks into a picture.
            if (size_t(out - destination) < 2 * size_t(distance)) return -1;
            // When the distance covers the count, source and target do not overlap and one block
            // move will do. Distance 2 with count 5 after the words A B must give A B A B A, which
            // needs the loop below.
            if (distance >= count) {
                memmove(out, out - 2 * size_t(distance), 2 * size_t(count));
            } else {
                // An overlapping copy repeats the last distance words, word by word.
                for (uint32_t i = 0; i < count; ++i)
                    memcpy(out + 2 * i, out + 2 * i - 2 * size_t(distance), 2);
            }
        }
        out += 2 * size_t(count);
    }
    return int64_t(out - destination) / 2;
}

// Unpacks packed data at p into the place q of the same or another spot: 1 when it fit.
int unpack_into(const uint8_t* p, uint8_t* q) {
    // Zero words written still counts as a fit; only the -1 of a crossed bound fails.
    return scene_unpack_words(p, q, room_after(q)) >= 0;
}

// Member file (side, member): its place, or null when the numbers name none.
uint8_t* member_file(int32_t side, int32_t member) {
    if (side < 0 || side > 1 || member < 0 || member > 2) {
        fault(FAULT_MEMBER, "graphics sets: no member file %d of side %d; nothing placed", member, side);
        return nullptr;
    }
    return load_spot(MEMBER_FILES + (3 * side + member) * MEMBER_FILE_BYTES);
}

// Entry k of a file that begins with a table of u32 offsets (bounded by limit bytes), or null.
const uint8_t* file_entry(const uint8_t* file, int32_t k, uint32_t limit) {
    // The sum is made in 64 bits so that a large k cannot wrap round and pass. With a limit of 12
    // bytes, k = 2 needs bytes 8 to 11 and passes, while k = 3 needs 16 and is refused.
    if (!file || k < 0 || 4 * uint64_t(k) + 4 > limit || !gmem_holds_data(file + 4 * k, 4)) {
        fault(FAULT_MEMBER, "graphics sets: entry %d lies outside its file; nothing placed", k);
        return nullptr;
    }
    const uint32_t offset = read_u32(file + 4 * size_t(k));
    // Offsets count from the start of the file, table included. Only the entry's start is checked
    // here; its length is not stored, so the unpacker's own bounds have to stop it.
    if (offset >= limit) {
        fault(FAULT_MEMBER, "graphics sets: entry %d's offset %d lies outside its file; nothing placed", k,
              int(offset));
        return nullptr;
    }
    return file + offset;
}

uint32_t file_limit(const uint8_t* file, uint32_t size) {
    // The smaller of the file's nominal size and the room left in its spot. A null file gives 0,
    // and file_entry then refuses any entry of it.
    const size_t room = room_after(file);
    return room < size ? uint32_t(room) : size;
}

// Entry k of member file (side, member) unpacked to the scratch's place: 1 when it was.
int place_member_entry(int32_t side, int32_t member, int32_t k, uint32_t place) {
    // A null file needs no test here: it passes through file_limit as 0 and through file_entry as
    // null, and the function returns 0.
    const uint8_t* file = member_file(side, member);
    const uint8_t* entry = file_entry(file, k, file_limit(file, MEMBER_FILE_BYTES));
    if (!entry) return 0;
    if (!unpack_into(entry, scratch() + place)) return 0;
    return 1;
}

// The row's packed data into the scratch: 1 when it was unpacked whole.
int unpack_row(int32_t row_number) {
    SetPlaces row;
    if (!set_row(row_number, &row)) return 0;
    const uint8_t* data = load_spot(row.data);
    if (!data) return 0;
    // The row's pictures go to the very start of the scratch. Callers do this first and lay member
    // or face entries at fixed offsets afterwards, so that those entries end up on top.
    return unpack_into(data, scratch());
}

SetHeader* header_at(int32_t distance) {
    uint8_t* header = load_spot(distance);
    // This covers the 16 header bytes alone. The table and the records behind it are checked by
    // the rebase and the bind, which read them.
    if (!header || !gmem_holds_data(header, sizeof(SetHeader))) {
        fault(FAULT_HEADER, "graphics sets: a picture-set header lies outside the game memory (%d)",
              distance);
        return nullptr;
    }
    return reinterpret_cast<SetHeader*>(header);
}

// The tail of most sets: the row's header rebased onto the scratch and bound at (2192, 2).
void tail(int32_t row_number) {
    // The same closing steps as scene_place_standard without the unpack, so that a set can add its
    // own entries between unpack_row and here. Calling it before the row is unpacked would bind
    // pictures over old scratch data.
    SetPlaces row;
    if (!set_row(row_number, &row)) return;
    SetHeader* header = header_at(row.header);
    if (!header) return;
    scene_rebase_picture_set(reinterpret_cast<uint8_t*>(header), scratch());
    scene_bind_picture_set(TAIL_SLOT_BASE, reinterpret_cast<uint8_t*>(header), TAIL_LOADED_SLOT);
}

void standard(int32_t slot_base, int32_t row, int32_t loaded_slot) {
    scene_place_standard(slot_base, row, loaded_slot);
}

// A side's members' entry at place + i x step.
void members(int32_t side, int32_t entry, uint32_t place, uint32_t step) {
    scene_place_members(side, place, step, entry);
}

// Set 6: each side's first members' pictures centred on the side's base.
void place_centred_members(void) {
    // The bases lie 0x18000 apart, three cells of 0x8000, so the sides never share a cell. Side 0
    // uses 0x168000 for one member, 0x160000 and 0x170000 for two, and all three cells for three.
    // Any other team size places nothing.
    const uint32_t bases[2] = {0x168000, 0x180000};
    for (int32_t side = 0; side < 2; ++side) {
        const FighterView* f = flow_fighter(side);
        uint32_t places[3];
        int32_t n = 0;
        if (f->team_size == 1) {
            places[n++] = bases[side];
        } else if (f->team_size == 2) {
            places[n++] = bases[side] - 0x8000;
            places[n++] = bases[side] + 0x8000;
        } else if (f->team_size == 3) {
            places[n++] = bases[side] - 0x8000;
            places[n++] = bases[side];
            places[n++] = bases[side] + 0x8000;
        }
        for (int32_t i = 0; i < n; ++i)
            place_member_entry(side, f->team_order[i], 0, places[i]);
    }
}

// Set 45, the title: its pictures, then the title file's palettes and four picture variants.
void place_title(void) {
    standard(TAIL_SLOT_BASE, 45, TAIL_LOADED_SLOT);
    const uint8_t* packed = load_spot(TITLE_FILE);
    uint8_t* file = load_spot(TITLE_UNPACKED);
    // The title file is unpacked into a load spot of its own and not into the scratch, where the
    // pictures bound just above still have their data.
    if (!packed || !file || !unpack_into(packed, file)) return;
    const uint32_t limit = uint32_t(room_after(file));
    const uint8_t* palettes = file_entry(file, 0, limit);
    if (palettes) scene_queue_palettes(reinterpret_cast<const uint16_t*>(palettes), 0, 4);
    uint8_t record[PICTURE_RECORD_BYTES];
    memcpy(record, game_table_picture_set_template(), sizeof record);
    // The word at byte 8 is entry 2's offset. When it is 0 the second variant falls back on entry
    // 1, so the list reads 1, 1, 1, 2 instead of 1, 2, 1, 2.
    const int32_t second = read_u32(file + 8) != 0 ? 2 : 1;
    const int32_t entries[4] = {1, second, 1, 2};
    for (int32_t variant = 0; variant < 4; ++variant) {
        const uint8_t* entry = file_entry(file, entries[variant], limit);
        // A bad entry costs just its own variant, while a failed bind below ends the whole loop.
        if (!entry) continue;
        if (draw_picture_set_one(reinterpret_cast<const TextureDescriptor*>(record), ref_of(entry),
                                 16 + variant) &
            1) {
            fault(FAULT_BIND,
                  "graphics sets: the title's picture %d could not be bound; the rest left unbound", variant);
            return;
        }
    }
}

// Most cases unpack the row, add entries and call tail. The second number of a binding is the
// place where the header is remembered, and it goes with the slot base: 2064 with 0, 2128 with 1,
// 2192 with 2, 2224 with 3, 2256 with 4, 2288 with 5 and 2320 with 6. Sets that share a pair
// replace each other.
void place_set(int32_t n) {
    GameStateView* game = flow_game();
    switch (n) {
    case 0:
        standard(2064, 0, 0);
        return;
    case 1:
        if (!unpack_row(1)) return;
        members(0, 2, 0x40000, 0x2000);
        // Side 1 starts at 0x46000, just after side 0's three steps of 0x2000 from 0x40000.
        members(1, 2, 0x46000, 0x2000);
        tail(1);
        return;
    case 2:
        standard(2128, 2, 1);
        return;
    case 4: {
        if (!unpack_row(4)) return;
        const uint8_t* faces = load_spot(FACE_FILE);
        const uint32_t limit = file_limit(faces, 0x1000000);
        const uint32_t bases[2] = {0x88000, 0xA0000};
        for (int32_t side = 0; side < 2; ++side) {
            const FighterView* f = flow_fighter(side);
            for (int32_t k = 0; k < f->team_size && k < 3; ++k) {
                // The face file holds two runs of 48 entries, the second for tavrik_style_meter 1.
                // Character 5 with the meter at 1 is entry 53. The cells are 0x8000 apart, so side
                // 1's third face lands at 0xB0000.
                const uint8_t* entry = file_entry(faces, f->tavrik_style_meter * 48 + f->team[k], limit);
                if (entry) unpack_into(entry, scratch() + bases[side] + uint32_t(k) * 0x8000);
            }
        }
        tail(4);
        return;
    }
    case 5:
        if (!unpack_row(5)) return;
        members(0, 0, 0x60000, 0x8000);
        members(1, 0, 0x78000, 0x8000);
        tail(5);
        return;
    case 6:
        if (!unpack_row(6)) return;
        place_centred_members();
        tail(6);
        return;
    case 7: {
        // This set has no table row: load slot 0 holds its packed data and load slot 1 its header,
        // so both must be loaded before the call.
        if (!unpack_into(gmem_load_slot(0), scratch())) return;
        uint8_t* header = gmem_load_slot(1);
        if (!header || !gmem_holds_data(header, sizeof(SetHeader))) return;
        scene_rebase_picture_set(header, scratch());
        scene_bind_picture_set(2224, header, 3);
        return;
    }
    case 8: {
        const int32_t side = game->winner_side & 1;
        if (!unpack_row(8)) return;
        const FighterView* f = flow_fighter(side);
        for (int32_t i = 0; i < f->team_size && i < 3; ++i) {
            // The team is taken in a circle from the current member: with three members and
            // team_current 1 the order is 1, 2, 0. The loop does not run for an empty team, so the
            // remainder never divides by 0.
            const int32_t m = (f->team_current + i) % f->team_size;
            place_member_entry(side, f->team_order[m < 4 ? m : 3], 1, 0xB0000 + uint32_t(i) * 0x20000);
        }
        tail(8);
        return;
    }
    case 9: {
        // The header in this load slot is bound as it stands, with no unpack and no rebase, so its
        // references must already point at its own data. Set 21 works the same way.
        uint8_t* header = gmem_load_slot(5);
        if (header && gmem_holds_data(header, sizeof(SetHeader))) scene_bind_picture_set(2320, header, 6);
        return;
    }
    case 11:
        standard(2224, 11, 3);
        return;
    case 21: {
        uint8_t* header = gmem_load_slot(3);
        if (header && gmem_holds_data(header, sizeof(SetHeader))) scene_bind_picture_set(2256, header, 4);
        return;
    }
    case 22:
        standard(2288, 22, 5);
        return;
    case 23: {
        const int32_t side = game->winner_side & 1;
        if (!unpack_row(23)) return;
        const FighterView* f = flow_fighter(side);
        // Here k is the member number itself and not a place in the team order. Three pictures of
        // 0x20000 from 0x8A000 end at 0xEA000, where the extra entry goes.
        for (int32_t k = 0; k < f->team_size && k < 3; ++k)
            place_member_entry(side, k, 3, 0x8A000 + uint32_t(k) * 0x20000);
        place_member_entry(side, 0, 0, 0xEA000);
        tail(23);
        return;
    }
    case 32:
        if (!unpack_row(32)) return;
        members(game->winner_side & 1, 0, 0x13E000, 0x8000);
        tail(32);
        return;
    case 33: {
        if (!unpack_row(33)) return;
        // The side playing alone comes first, at 0x8000, and the other at 0xA000. Any value of
        // players_in but 1 puts side 1's file first.
        const int32_t first = game->players_in == 1 ? MEMBER_FILES : OTHER_MEMBER_FILE;
        const int32_t other = first == MEMBER_FILES ? OTHER_MEMBER_FILE : MEMBER_FILES;
        const uint8_t* a = load_spot(first);
        const uint8_t* b = load_spot(other);
        const uint8_t* ea = file_entry(a, 2, file_limit(a, MEMBER_FILE_BYTES));
        const uint8_t* eb = file_entry(b, 2, file_limit(b, MEMBER_FILE_BYTES));
        if (ea) unpack_into(ea, scratch() + 0x8000);
        if (eb) unpack_into(eb, scratch() + 0xA000);
        tail(33);
        return;
    }
    case 34:
        return;
    case 35:
        scene_place_texture_list(TEXTURE_LIST_BASE, 35);
        return;
    case 45:
        place_title();
        return;
    case 49: {
        int32_t side = game->chosen_by & 1;
        // The exclusive or turns the side into the opposite one, 0 to 1 or 1 to 0.
        if (game->run_won || game->players_in == 0) side ^= 1;
        if (!unpack_row(49)) return;
        place_member_entry(side, 0, 1, 0xA0000);
        tail(49);
        return;
    }
    case 61:
        standard(2256, 61, 4);
        return;
    case 62:
        standard(2192, 62, 2);
        return;
    case 63:
    case 64:
    case 65:
    case 66:
    case 67:
        scene_place_texture_list(TEXTURE_LIST_BASE, n);
        return;
    default:
        standard(TAIL_SLOT_BASE, n, TAIL_LOADED_SLOT);
        return;
    }
}

// Writes picture data decoded into the scratch into an absolute texture slot (base 0 for it).
void fill_slot(int32_t slot) {
    // The slot number is absolute, so the base is set to 0 for the call and then put back. Left at
    // 0, it would shift whatever is later drawn relative to the old base.
    const int32_t base = draw_texture_slot_base();
    draw_select_texture_slot(0);
    draw_texture_slot_fill(slot, scratch());
    draw_select_texture_slot(base);
}

void serve_member_picture(int32_t side, int32_t member, int32_t entry, int32_t slot) {
    if (place_member_entry(side, member, entry, 0)) fill_slot(slot);
}

} // namespace

int64_t scene_unpack_words(const uint8_t* source, uint8_t* destination, size_t room) {
    // The source is bounded by its own spot, and the caller's room is cut down to what the
    // destination really has. On failure the words written before the crossed bound stay there, so
    // a result of -1 means the destination holds part of a picture.
    const size_t readable = room_after(source);
    const size_t writable = gmem_holds(destination, 1) ? room_after(destination) : 0;
    if (room > writable) room = writable;
    const int64_t words =
        readable && room ? unpack(source, source + readable, destination, destination + room) : -1;
    if (words < 0)
        fault(FAULT_OVERRUN,
              "graphics sets: packed data runs past its place (%d bytes at most); the set is not placed",
              int(room));
    return words;
}

void scene_place_set(int32_t n) {
    // Numbers 53 to 55 lie inside the table's range but are refused as well, before any row is
    // read.
    if (n < 0 || n >= GRAPHICS_SETS || (n >= 53 && n <= 55)) {
        fault(FAULT_NO_SET, "graphics sets: there is no set %d", n);
        return;
    }
    place_set(n);
}

void scene_place_standard(int32_t slot_base, int32_t row_number, int32_t loaded_slot) {
    SetPlaces row;
    if (!set_row(row_number, &row)) return;
    if (!unpack_row(row_number)) return;
    SetHeader* header = header_at(row.header);
    if (!header) return;
    scene_rebase_picture_set(reinterpret_cast<uint8_t*>(header), scratch());
    scene_bind_picture_set(slot_base, reinterpret_cast<uint8_t*>(header), loaded_slot);
}

// Moves a header's references from the addresses it was made for to where it now lies, and its
// texture data to data. Running it twice on one header does no harm: the second time delta is 0,
// and the records are measured from the first one again.
void scene_rebase_picture_set(uint8_t* header_bytes, uint8_t* data) {
    SetHeader* header = reinterpret_cast<SetHeader*>(header_bytes);
    const GameRef r = ref_of(header_bytes);
    // The table belongs at r + 16, so delta is the distance the file has moved. With the table
    // stored as 0x1010 and the header now at 0x5000, delta is 0x4000, and textures at 0x1200
    // becomes 0x5200. Unsigned wrapping makes a move downwards work too. It must be computed
    // before table is overwritten.
    const uint32_t delta = r - header->table + 16;
    header->textures += delta;
    header->table = r + 16;
    uint8_t* table = header_bytes + 16;
    const size_t entries_room = room_after(table) / 4;
    // A count larger than the room is cut for this loop; the header keeps the stored number.
    const uint32_t count = header->count < entries_room ? header->count : uint32_t(entries_room);
    for (uint32_t i = 0; i < count; ++i)
        write_u32(table + 4 * i, read_u32(table + 4 * i) + delta);
    uint8_t* records = deref(header->textures);
    if (!records) return;
    const GameRef place = ref_of(data);
    const size_t records_room = room_after(records) / sizeof(TextureDescriptor);
    uint32_t first = 0;
    for (size_t i = 0; i < records_room; ++i) {
        TextureDescriptor* record = reinterpret_cast<TextureDescriptor*>(records) + i;
        if (record->width == 0) break;
        // The first record's data address is kept before it is changed, because the others are
        // placed relative to it. Addresses 0x100 and 0x900 with the scratch at 0x80000 become
        // 0x80000 and 0x80800.
        if (i == 0) first = record->data;
        record->data = record->data - first + place;
    }
}

void scene_bind_picture_set(int32_t slot_base, uint8_t* header_bytes, int32_t loaded_slot) {
    draw_select_texture_slot(slot_base);
    // A number outside the table skips just the remembering; the pictures are still bound. What is
    // stored is the host pointer itself, eight bytes an entry.
    if (loaded_slot >= 0 && loaded_slot < LOADED_SET_SLOTS)
        memcpy(gmem_effect_file_refs() + 8 * loaded_slot, &header_bytes, sizeof header_bytes);
    const SetHeader* header = reinterpret_cast<const SetHeader*>(header_bytes);
    const TextureDescriptor* records = reinterpret_cast<const TextureDescriptor*>(deref(header->textures));
    if (!records) return;
    // The loop ends at the count, at a record of width 0 or at the edge of the readable memory,
    // whichever comes first.
    for (uint32_t i = 0; i < header->count; ++i) {
        if (!gmem_holds_data(records + i, sizeof *records) || records[i].width == 0) return;
        // The library's call takes the item without the base: picture i is item base + i.
        if (draw_texture_slot_use(slot_base + int32_t(i), records + i)) {
            fault(FAULT_BIND,
                  "graphics sets: picture %d of a set could not be bound (texture slot %d); the rest of the "
                  "set left unbound",
                  int(i), int(slot_base + int32_t(i)));
            return;
        }
    }
}

void scene_place_texture_list(int32_t slot_base, int32_t row_number) {
    SetPlaces row;
    if (!set_row(row_number, &row)) return;
    const uint8_t* packed = load_spot(row.header);
    if (!packed || !unpack_into(packed, scratch())) return;
    const GameRef place = ref_of(scratch());
    const size_t room = room_after(scratch()) / sizeof(TextureDescriptor);
    TextureDescriptor* records = reinterpret_cast<TextureDescriptor*>(scratch());
    size_t i = 0;
    // The list has no count: it ends at the first record whose data, read as signed, is 0 or less.
    // The others hold offsets from the list's start, which adding the scratch's reference turns
    // into addresses.
    for (; i < room && int32_t(records[i].data) > 0; ++i)
        records[i].data += place;
    draw_select_texture_slot(slot_base);
    // Reaching room means no end record was found. The list is passed on without a length, so it
    // is then not drawn at all.
    if (i < room) draw_picture_list(records, nullptr);
}

void scene_place_members(int32_t side, uint32_t place, uint32_t step, int32_t entry) {
    if (side < 0 || side > 1) return;
    const FighterView* f = flow_fighter(side);
    // Position i in the fighting order decides the place, and team_order[i] decides which member's
    // file fills it.
    for (int32_t i = 0; i < f->team_size && i < 3; ++i)
        place_member_entry(side, f->team_order[i], entry, place + uint32_t(i) * step);
}

void scene_frame_pictures(void) {
    // The done mark and the palette flush come before the request is looked at, so they happen on
    // frames without a request too.
    const uint32_t done = 1;
    memcpy(gmem_frame_done(), &done, 4);
    draw_palette_flush();
    uint8_t* request = gmem_screen_request();
    GameStateView* game = flow_game();
    switch (*request) {
    case REQUEST_NONE:
        return;
    case 1:
        scene_request_face(0);
        break;
    case 2:
        scene_request_face(1);
        break;
    // Both sides are wanted, but one is decoded a frame: side 0 now, and the request is rewritten
    // as 2 so that the next call serves side 1. Request 7 does the same with 6.
    case 3:
        scene_request_face(0);
        *request = 2;
        return;
    case 5:
        scene_request_groove(0);
        break;
    case 6:
        scene_request_groove(1);
        break;
    case 7:
        scene_request_groove(0);
        *request = 6;
        return;
    case 8: {
        const int32_t slots[2] = {SLOT_TEAM_SIDE_0, SLOT_TEAM_SIDE_1};
        for (int32_t side = 0; side < 2; ++side) {
            // The winner's side is passed over. If winner_side names neither side, both are
            // served.
            if (game->winner_side == side) continue;
            const FighterView* f = flow_fighter(side);
            int32_t slot = slots[side];
            // Starts at the current member, so members before it get no picture, and the slots are
            // filled from the side's first one without gaps.
            for (int32_t m = f->team_current; m < f->team_size && m < 3; ++m, ++slot)
                serve_member_picture(side, f->team_order[m], 2, slot);
        }
        break;
    }
    case 9: {
        const int32_t choice = game->screen_file_choice;
        // Six choices cover two sides of three members: choice 4 is side 1, member 1. Numbers out
        // of range, negative ones included, are refused by member_file.
        serve_member_picture(choice / 3, choice % 3, 0, SLOT_CHOSEN);
        break;
    }
    default:
        // An unknown request is cleared below like a served one, so it is not met again on the
        // next frame.
        fault(FAULT_REQUEST, "graphics sets: no picture request %d", *request);
        break;
    }
    *request = 0;
}

void scene_request_groove(int32_t side) {
    if (side < 0 || side > 1) return;
    const FighterView* f = flow_fighter(side);
    const GameStateView* game = flow_game();
    // A side that is neither playing nor joining shows picture 6, and so does a groove number
    // above 5.
    int32_t picture = GROOVE_NONE;
    if (f->player_bit & (game->players_in | game->players_joining))
        picture = f->team_groove > 5 ? int32_t(GROOVE_NONE) : int32_t(f->team_groove);
    const uint8_t* file = load_spot(GROOVE_FILE);
    const uint8_t* entry = file_entry(file, picture, file_limit(file, 0x1000000));
    if (entry && unpack_into(entry, scratch())) fill_slot(SLOT_GROOVE + side);
}

void scene_request_face(int32_t side) {
    if (side < 0 || side > 1) return;
    const FighterView* f = flow_fighter(side);
    const int32_t b = f->character + 48 * f->tavrik_style_meter;
    const uint8_t picks = gmem_select_state()[6 + side];
    // Entries 0 to 95 are the plain faces. More than two picks would run past the side's three
    // slots, so the request is dropped.
    if (b > 95 || picks > 2) return;
    int32_t entry = b;
    if (side == 1) {
        // These six characters have extra pictures for side 1, stored in pairs after entry 95, one
        // for each meter value. Character 18 is third in the list, so with the meter at 1 its
        // entry is 96 + 4 + 1 = 101. Others use the same entry on both sides.
        static const uint8_t MIRRORED[6] = {8, 9, 18, 25, 35, 47};
        for (int32_t i = 0; i < 6; ++i)
            if (f->character == MIRRORED[i]) entry = FACE_MIRRORED + 2 * i + f->tavrik_style_meter;
    }
    const uint8_t* file = load_spot(FACE_FILE);
    const uint8_t* at = file_entry(file, entry, file_limit(file, 0x1000000));
    // Three slots a side, chosen by the number of picks so far: side 1 with two picks fills 2197 +
    // 3 + 2 = 2202.
    if (at && unpack_into(at, scratch())) fill_slot(SLOT_FACE + 3 * side + picks);
}
