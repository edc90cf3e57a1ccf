// The state hashes of committed hash files: a hash of the game memory and the host part of a
// state, and a digest of the records' fields that names what a differing state changed.
#include "game/testkit/kit.h"
#include "game/testkit/kit_regions.h"
#include "runtime/game_data.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/records.h"
#include "runtime/state.h"
#include "runtime/state_pointers.h"
#include <stdio.h>
#include <string.h>
#include <algorithm>
#include <utility>

namespace {

constexpr uint64_t HASH_START = 0xCBF29CE484222325ull, HASH_PRIME = 0x100000001B3ull;
// The hex digits of a field in a digest: two, so that a changed field keeps its digits only once
// in 256 changes.
constexpr size_t FIELD_DIGITS = 2;

// The hash over bytes, eight at a time (the tail byte by byte).
uint64_t hash_bytes(uint64_t h, const uint8_t* bytes, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        memcpy(&word, bytes + i, 8);
        h = (h ^ word) * HASH_PRIME;
    }
    for (; i < n; ++i)
        h = (h ^ bytes[i]) * HASH_PRIME;
    return h;
}

const char HEX[] = "0123456789abcdef";

void put_hex(std::string* out, uint64_t value, int digits) {
    for (int d = digits - 1; d >= 0; --d)
        out->push_back(HEX[(value >> (4 * d)) & 15]);
}

// Whether a region's instances each have their own digits (the two fighters) or share them a
// field (the pools of shots, objects, pads and ports).
bool per_instance(const KitRegion& r) {
    return r.count > 1 && r.record == RECORD_FIGHTER;
}

// The name the digits of a record's bytes that no field names go by.
const RecordField UNNAMED_BYTES = {"(bytes no field names)", 0, 0, 0};

// The digits of each field: of each fighter's record, then of every other region's fields over
// all its instances, each record's fields followed by the digits of its bytes that no field names
// (the gaps between fields and the stride's room after the record); the order names them back.
template <typename Visit> void visit_digits(Visit visit) {
    for (const KitRegion& r : KIT_REGIONS) {
        const RecordFieldTable& t = records_field_tables[r.record];
        const uint32_t stride = kit_region_stride(r);
        const uint32_t groups = per_instance(r) ? r.count : 1;
        for (uint32_t g = 0; g < groups; ++g) {
            for (uint32_t f = 0; f < t.count; ++f)
                visit(r, groups > 1 ? int(g) : -1, t.fields[f], stride);
            visit(r, groups > 1 ? int(g) : -1, UNNAMED_BYTES, stride);
        }
    }
}

// The hash of one record's bytes that no field names.
uint64_t hash_unnamed(uint64_t h, const uint8_t* record, const RecordFieldTable& t, uint32_t stride) {
    uint32_t at = 0;
    for (uint32_t f = 0; f < t.count; ++f) {
        const RecordField& field = t.fields[f];
        if (field.offset > at) h = hash_bytes(h, record + at, field.offset - at);
        at = std::max<uint32_t>(at, uint32_t(field.offset) + field.size);
    }
    if (stride > at) h = hash_bytes(h, record + at, stride - at);
    return h;
}

// The host part of a state, as a save keeps it ("none" while the game stands inside a routine).
std::vector<uint8_t> host_part(void) {
    StateBuffer buffer = {nullptr, 0, 0, 0};
    std::vector<uint8_t> bytes;
    if (state_save_host(&buffer)) bytes.assign(buffer.data, buffer.data + buffer.length);
    state_buffer_free(&buffer);
    if (bytes.empty()) bytes.assign({'n', 'o', 'n', 'e'});
    return bytes;
}

// The table of the constant image that holds an image offset: the last that begins at or before
// it (its end, one past its last byte, counts as its own when no table begins there).
const GameTableName* table_holding(const uint8_t* at) {
    const GameTableName* first = game_table_names;
    const GameTableName* end = game_table_names + GAME_TABLE_COUNT;
    const GameTableName* after = std::upper_bound(
        first, end, at, [](const uint8_t* a, const GameTableName& row) { return a < row.address; });
    return after == first ? nullptr : after - 1;
}

// A table's key in a stable pointer: its name's hash, or its place in the name table for one
// without a name (the generator keeps their order whatever the sizes).
uint32_t table_key(const GameTableName& row) {
    uint32_t h = 0x811C9DC5u;
    const auto mix = [&h](uint8_t b) { h = (h ^ b) * 0x01000193u; };
    if (row.name && row.name[0]) {
        for (const char* c = row.name; *c; ++c)
            mix(uint8_t(*c));
    } else {
        const uint32_t index = uint32_t(&row - game_table_names);
        mix('#');
        for (int i = 0; i < 4; ++i)
            mix(uint8_t(index >> (8 * i)));
    }
    return h;
}

enum : uint64_t {
    STABLE_TAG_TABLE = 3ull << 56,     // a table's key in bits 24-55, the offset into it in bits 0-23
    STABLE_TAG_ELSEWHERE = 4ull << 56, // the distance from the block's start, in bits 0-55
    TABLE_OFFSET_MASK = (1ull << 24) - 1,
};

// The stable form of a host-pointer word (kit_stable_pointer).
uint64_t stable_pointer(uint64_t word) {
    const uint64_t tag = state_pointer_tag(word);
    if (tag == word) {
        // A word of STATE_POINTER_MIN or more outside the block's records and the image is a
        // fault the save state refuses. Made from an address of the block and an offset read
        // wrongly, its distance from the block is the same in every process, where the block
        // itself lies elsewhere from run to run; hashed so, such a state still hashes alike.
        if (word < STATE_POINTER_MIN) return word;
        return STABLE_TAG_ELSEWHERE | ((word - uint64_t(uintptr_t(gmem_base()))) & ~STATE_TAG_MASK);
    }
    if ((tag & STATE_TAG_MASK) != STATE_TAG_IMAGE) return tag;
    const uint8_t* at = gmem_const_image() + (tag & ~STATE_TAG_MASK);
    const GameTableName* row = table_holding(at);
    if (!row) return tag;
    return STABLE_TAG_TABLE | uint64_t(table_key(*row)) << 24 |
           (uint64_t(at - row->address) & TABLE_OFFSET_MASK);
}

// For the life of a hash: every host-pointer word of the game memory in its stable form, put
// back as it was at the end. Words that are no pointer (below STATE_POINTER_MIN) stay as they
// are.
class StablePointers {
  public:
    StablePointers() { gmem_walk_host_pointers(visit, this); }
    ~StablePointers() {
        for (const auto& k : kept_)
            *k.first = k.second;
    }
    StablePointers(const StablePointers&) = delete;
    StablePointers& operator=(const StablePointers&) = delete;

  private:
    static void visit(uint64_t* word, void* context) {
        const uint64_t stable = stable_pointer(*word);
        if (stable == *word) return;
        static_cast<StablePointers*>(context)->kept_.emplace_back(word, *word);
        *word = stable;
    }
    std::vector<std::pair<uint64_t*, uint64_t>> kept_;
};

// The hash of the committed game memory (its pointers stable) and the host part.
uint64_t memory_and_host_hash(const std::vector<uint8_t>& host) {
    return hash_bytes(hash_bytes(HASH_START, gmem_base(), GMEM_COMMITTED), host.data(), host.size());
}

} // namespace

uint64_t kit_stable_pointer(uint64_t word) {
    return stable_pointer(word);
}

std::string kit_name_stable_pointer(uint64_t stable) {
    char text[96];
    if ((stable & STATE_TAG_MASK) == STATE_TAG_BLOCK) {
        snprintf(text, sizeof text, "block+0x%llX", (unsigned long long)(stable & ~STATE_TAG_MASK));
        return text;
    }
    if ((stable & STATE_TAG_MASK) == STABLE_TAG_ELSEWHERE) {
        snprintf(text, sizeof text, "elsewhere, block%+lld", (long long)(int64_t(stable << 8) >> 8));
        return text;
    }
    if ((stable & STATE_TAG_MASK) != STABLE_TAG_TABLE) return std::string();
    const uint32_t key = uint32_t(stable >> 24);
    for (const GameTableName& row : game_table_names) {
        if (table_key(row) != key) continue;
        if (row.name && row.name[0])
            snprintf(text, sizeof text, "%s+%llu", row.name,
                     (unsigned long long)(stable & TABLE_OFFSET_MASK));
        else
            snprintf(text, sizeof text, "table %u+%llu", unsigned(&row - game_table_names),
                     (unsigned long long)(stable & TABLE_OFFSET_MASK));
        return text;
    }
    return std::string();
}

KitStateHash kit_state_hash(void) {
    const std::vector<uint8_t> host = host_part();
    // Host pointers hashed in their stable form: where the block and the constant image lie
    // differs from build to build, and where the generator lays out the image's tables from one
    // data module to the next; a table and an offset into it do not.
    const StablePointers stable;
    const uint8_t* memory = gmem_base();
    KitStateHash out;
    put_hex(&out.hash, memory_and_host_hash(host), 16);

    std::vector<std::pair<uint32_t, uint32_t>> regions; // [home, end) of every region
    visit_digits([&](const KitRegion& r, int instance, const RecordField& f, uint32_t stride) {
        uint64_t h = HASH_START;
        for (uint32_t i = 0; i < r.count; ++i) {
            if (instance >= 0 && uint32_t(instance) != i) continue;
            const uint8_t* record = memory + r.home + size_t(stride) * i;
            h = &f == &UNNAMED_BYTES ? hash_unnamed(h, record, records_field_tables[r.record], stride)
                                     : hash_bytes(h, record + f.offset, f.size);
        }
        put_hex(&out.digest, h ^ (h >> 32) ^ (h >> 16) ^ (h >> 8), int(FIELD_DIGITS));
    });
    for (const KitRegion& r : KIT_REGIONS)
        regions.emplace_back(r.home, r.home + kit_region_stride(r) * r.count);
    std::sort(regions.begin(), regions.end());
    uint64_t rest = HASH_START;
    uint32_t at = 0;
    for (const auto& span : regions) {
        if (span.first > at) rest = hash_bytes(rest, memory + at, span.first - at);
        at = std::max(at, span.second);
    }
    rest = hash_bytes(rest, memory + at, GMEM_COMMITTED - at);
    put_hex(&out.digest, rest, 8);
    put_hex(&out.digest, hash_bytes(HASH_START, host.data(), host.size()), 8);
    return out;
}

uint64_t kit_state_hash_value(void) {
    const std::vector<uint8_t> host = host_part();
    const StablePointers stable;
    return memory_and_host_hash(host);
}

std::vector<std::string> kit_digest_differences(const std::string& expected, const std::string& actual,
                                                size_t most) {
    std::vector<std::string> found;
    if (expected == actual) return found;
    size_t at = 0;
    visit_digits([&](const KitRegion& r, int instance, const RecordField& f, uint32_t) {
        const size_t i = at;
        at += FIELD_DIGITS;
        if (found.size() >= most || i + FIELD_DIGITS > expected.size() || i + FIELD_DIGITS > actual.size() ||
            expected.compare(i, FIELD_DIGITS, actual, i, FIELD_DIGITS) == 0)
            return;
        char text[160];
        const char* dot = &f == &UNNAMED_BYTES ? " " : ".";
        if (instance >= 0)
            snprintf(text, sizeof text, "%s %s%d%s%s", records_field_tables[r.record].record, r.label,
                     instance, dot, f.name);
        else if (r.count > 1)
            snprintf(text, sizeof text, "%s%s%s (of the %u in the pool)",
                     records_field_tables[r.record].record, dot, f.name, unsigned(r.count));
        else
            snprintf(text, sizeof text, "%s%s%s", records_field_tables[r.record].record, dot, f.name);
        found.push_back(text);
    });
    if (found.size() >= most) return found;
    if (expected.size() != actual.size() || expected.size() < at + 16) {
        found.push_back("the digest's length (the records' fields changed)");
        return found;
    }
    if (expected.compare(at, 8, actual, at, 8) != 0) found.push_back("the game memory outside the records");
    if (found.size() < most && expected.compare(at + 8, 8, actual, at + 8, 8) != 0)
        found.push_back("the host part of the state");
    return found;
}

std::string kit_digest_difference(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> found = kit_digest_differences(expected, actual, 1);
    return found.empty() ? std::string() : found[0];
}
