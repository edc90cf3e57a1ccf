// The state hashes of committed hash files: a hash of the game memory and the host part of a
// state, and a digest of the records' fields that names what a differing state changed.
#include "game/testkit/kit.h"
#include "game/testkit/kit_regions.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "runtime/state.h"
#include "runtime/state_pointers.h"
#include <stdio.h>
#include <string.h>
#include <algorithm>

namespace {

constexpr uint64_t HASH_START = 0xCBF29CE484222325ull, HASH_PRIME = 0x100000001B3ull;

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

// Whether a region's instances each have their own digits (the two fighters) or share one a
// field (the pools of shots, objects, pads and ports).
bool per_instance(const KitRegion& r) {
    return r.count > 1 && r.record == RECORD_FIGHTER;
}

// One digit a field: of each fighter's record, then of every other region's fields over all its
// instances; the order names the digits back.
template <typename Visit> void visit_digits(Visit visit) {
    for (const KitRegion& r : KIT_REGIONS) {
        const RecordFieldTable& t = records_field_tables[r.record];
        const uint32_t stride = kit_region_stride(r);
        const uint32_t groups = per_instance(r) ? r.count : 1;
        for (uint32_t g = 0; g < groups; ++g)
            for (uint32_t f = 0; f < t.count; ++f)
                visit(r, groups > 1 ? int(g) : -1, t.fields[f], stride);
    }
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

} // namespace

KitStateHash kit_state_hash(void) {
    const uint8_t* memory = gmem_base();
    const std::vector<uint8_t> host = host_part();
    // Host pointers hashed by their save-state tags, as a save file holds them: where the block
    // and the constant image lie differs from build to build.
    const int tagged = gmem_tag_pointers();
    KitStateHash out;
    put_hex(&out.hash, hash_bytes(hash_bytes(HASH_START, memory, GMEM_COMMITTED), host.data(), host.size()),
            16);

    std::vector<std::pair<uint32_t, uint32_t>> regions; // [home, end) of every region
    visit_digits([&](const KitRegion& r, int instance, const RecordField& f, uint32_t stride) {
        uint64_t h = HASH_START;
        for (uint32_t i = 0; i < r.count; ++i)
            if (instance < 0 || uint32_t(instance) == i)
                h = hash_bytes(h, memory + r.home + size_t(stride) * i + f.offset, f.size);
        put_hex(&out.digest, h ^ (h >> 32) ^ (h >> 16) ^ (h >> 8) ^ (h >> 4), 1);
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
    if (tagged) gmem_untag_pointers();
    return out;
}

std::string kit_digest_difference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return std::string();
    size_t at = 0;
    std::string found;
    visit_digits([&](const KitRegion& r, int instance, const RecordField& f, uint32_t) {
        const size_t i = at++;
        if (!found.empty() || i >= expected.size() || i >= actual.size() || expected[i] == actual[i]) return;
        char text[160];
        if (instance >= 0)
            snprintf(text, sizeof text, "%s %s%d.%s", records_field_tables[r.record].record, r.label,
                     instance, f.name);
        else if (r.count > 1)
            snprintf(text, sizeof text, "%s.%s (of the %u in the pool)",
                     records_field_tables[r.record].record, f.name, unsigned(r.count));
        else
            snprintf(text, sizeof text, "%s.%s", records_field_tables[r.record].record, f.name);
        found = text;
    });
    if (!found.empty()) return found;
    if (expected.size() != actual.size()) return "the digest's length (the records' fields changed)";
    if (expected.compare(at, 8, actual, at, 8) != 0) return "the game memory outside the records";
    return "the host part of the state";
}
