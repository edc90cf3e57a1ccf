// The tables and the family name of a font file's bytes: pure, for the updater too.
#include "ui/ui_fonts.h"
#include "base/bytes.h"

// Walks the directory of 16-byte records behind the 12-byte header: tag at 0, offset at 8, length
// at 12. A record cut off by the end of the file ends the search.
int ui_font_table(const uint8_t* bytes, size_t size, uint32_t tag, size_t* offset, size_t* length) {
    if (!bytes || size < 12) return 0;
    const uint64_t count = bytes_be16(bytes + 4);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t record = 12 + 16 * i;
        if (record + 16 > size) return 0;
        if (bytes_be32(bytes + record) != tag) continue;
        const uint64_t at = bytes_be32(bytes + record + 8), bytes_long = bytes_be32(bytes + record + 12);
        // Summed in 64 bits, so two large 32-bit values cannot wrap round and pass the check.
        if (at + bytes_long > size) continue;
        *offset = size_t(at);
        *length = size_t(bytes_long);
        return 1;
    }
    return 0;
}

void ui_font_family_name(const uint8_t* bytes, size_t size, wchar_t* out) {
    out[0] = 0;
    size_t table = 0, length = 0;
    if (!ui_font_table(bytes, size, 0x6E616D65 /* name */, &table, &length) || length < 6) return;
    const uint64_t count = bytes_be16(bytes + table + 2), strings = bytes_be16(bytes + table + 4);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t record = 6 + 12 * i;
        if (record + 12 > length) return;
        const uint8_t* r = bytes + table + record;
        if (bytes_be16(r) != 3 || bytes_be16(r + 4) != 0x0409 || bytes_be16(r + 6) != 1) continue;
        // The string's offset counts from the table's string area, and that from the table's
        // start. Its length is in bytes, two for each big-endian UTF-16 unit.
        const uint64_t units = bytes_be16(r + 8) / 2, at = uint64_t(table) + strings + bytes_be16(r + 10);
        if (at + 2 * units > size) continue;
        // Cut to 31 units, so that the terminator written at out[kept] still fits.
        const uint64_t kept = units < UI_FACE_NAME - 1 ? units : UI_FACE_NAME - 1;
        for (uint64_t k = 0; k < kept; ++k)
            out[k] = wchar_t(bytes_be16(bytes + at + 2 * k));
        out[kept] = 0;
        return;
    }
}
