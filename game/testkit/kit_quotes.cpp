// The win-quote file of the disc folder.
#include "game/testkit/kit.h"
#include <string.h>

namespace {
// Builds the win-quote file in memory and puts it on the kit's disc. Fixed tables come first and
// the text is appended behind them, linked by offsets from the start of the file. Each entry first
// points at one shared empty line, and the quotes given then replace theirs. put_u32 overwrites
// bytes that already exist, so the buffer must be sized before it is called.
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    memcpy(b.data() + at, &v, 4);
}
} // namespace

std::vector<uint8_t> kit_win_quote_file(const std::vector<KitQuote>& quotes, const uint8_t against[48],
                                        const uint8_t next_member[48]) {
    enum : size_t { FIGHTERS = 48, QUOTES = 8 };
    // Each table starts where the last ends: 12, 204, 1740, 1932, 2316, 2420, with the empty line
    // at 5492 and the first text at 5496.
    const size_t quote_table = 12, entry_tables = quote_table + 4 * FIGHTERS;
    const size_t count_table = entry_tables + 4 * FIGHTERS * QUOTES;
    const size_t count_rows = count_table + 4 * FIGHTERS;
    const size_t bytes_table = count_rows + FIGHTERS * QUOTES;
    const size_t entries = bytes_table + 104;
    const size_t empty_line = entries + 8 * FIGHTERS * QUOTES;
    std::vector<uint8_t> b(empty_line + 4, 0);
    put_u32(b, 0, uint32_t(quote_table));
    put_u32(b, 4, uint32_t(count_table));
    put_u32(b, 8, uint32_t(bytes_table));
    for (size_t c = 0; c < FIGHTERS; ++c) {
        put_u32(b, quote_table + 4 * c, uint32_t(entry_tables + 4 * QUOTES * c));
        put_u32(b, count_table + 4 * c, uint32_t(count_rows + QUOTES * c));
        for (size_t n = 0; n < QUOTES; ++n) {
            const size_t entry = entries + 8 * (QUOTES * c + n);
            put_u32(b, entry_tables + 4 * (QUOTES * c + n), uint32_t(entry));
            put_u32(b, entry, uint32_t(empty_line));
            put_u32(b, entry + 4, uint32_t(empty_line));
            b[count_rows + QUOTES * c + n] = 1;
        }
        // The 104 bytes are 8 left zero, then 48 for against and 48 for next_member.
        if (against) b[bytes_table + 8 + c] = against[c];
        if (next_member) b[bytes_table + 56 + c] = next_member[c];
    }
    for (const KitQuote& q : quotes) {
        if (q.character < 0 || q.character >= int(FIGHTERS) || q.number < 0 || q.number >= int(QUOTES))
            continue;
        const size_t k = QUOTES * size_t(q.character) + size_t(q.number);
        // A negative count means the number of lines given.
        b[count_rows + k] = uint8_t(q.count >= 0 ? q.count : int(q.lines.size()));
        for (size_t i = 0; i < q.lines.size() && i < 2; ++i) {
            // The offset is taken before the text is appended: "HI" at 5496 fills 3 bytes with its
            // zero, so the next line is at 5499.
            put_u32(b, entries + 8 * k + 4 * i, uint32_t(b.size()));
            b.insert(b.end(), q.lines[i].begin(), q.lines[i].end());
            b.push_back(0);
        }
    }
    return b;
}

void KitDisc::put_win_quotes(const std::vector<uint8_t>& file) {
    put(5, "MESJ_WIN.BIN", file);
}
