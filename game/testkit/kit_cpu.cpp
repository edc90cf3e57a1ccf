// The computer-script assembler (usage in kit_cpu.h).
#include "game/testkit/kit_cpu.h"
#include "game/fighters/cpu.h"
#include "game/fighters/engine.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include <stdlib.h>
#include <string.h>
#include <sstream>

namespace {

// Turns a text listing into the eight tables of a fighter's computer block in two passes. Parser
// first reads each line into a Listing, whose maps hold scripts and choice records by number;
// kit_cpu_assemble then writes them out as arrays of 32-bit offsets followed by the data. A label
// changes form on the way: a word index in its script, then a byte offset in a table, and last a
// byte offset in the block, which needs the final size of the tables before it. The first error
// ends the reading and leaves tables of zeros. kit_cpu_place later finds a label in a side's
// loaded block.
enum : uint32_t {
    HEADER_BYTES = 4 * CPU_TABLES,
    MIN_ENTRIES = 4,
};

struct Script {
    std::vector<uint16_t> words;
    std::vector<std::pair<std::string, size_t>> labels; // label, word index
};
struct Choice {
    // A record without a picks line has every pick at 0, so it names option 0 throughout.
    std::vector<uint8_t> picks = std::vector<uint8_t>(CPU_CHOICE_PICKS, 0);
    std::map<int, Script> options;
};

// The maps are ordered by number, so the sections can stand in any order in the listing and the
// tables come out the same.
struct Listing {
    std::map<int, Script> base, decision, subs;
    std::map<int, Choice> play, play22, answer;
    uint32_t odds[32] = {};
};

// Base 0 lets strtoll take decimal and 0x hex, and also reads a leading 0 as octal, so 010 is 8.
// The whole token has to be a number: 12x is refused, and *out is then left alone.
int number(const std::string& token, long long* out) {
    char* end = nullptr;
    const long long v = strtoll(token.c_str(), &end, 0);
    if (!end || *end || token.empty()) return 0;
    *out = v;
    return 1;
}

// Overwrites four bytes that must already be there; unlike append_script it does not grow the
// table.
void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    memcpy(out.data() + at, &v, 4);
}

void pad4(std::vector<uint8_t>& out) {
    while (out.size() % 4)
        out.push_back(0);
}

// A script's words appended to a table; its labels noted as (table, byte offset).
struct LabelAt {
    int table;
    size_t offset;
};
// Returns the byte offset of the script in the table, which the caller stores in an offset entry.
// Words are two bytes each, so a label before word 3 of a script at offset 16 is noted at 22.
size_t append_script(std::vector<uint8_t>& table, int t, const Script& s,
                     std::map<std::string, LabelAt>& labels) {
    const size_t at = table.size();
    // Labels share one set of names over all the tables; when a name repeats, the place appended
    // last is the one kept.
    for (const auto& l : s.labels)
        labels[l.first] = {t, at + 2 * l.second};
    for (uint16_t w : s.words) {
        table.push_back(uint8_t(w & 0xFF));
        table.push_back(uint8_t(w >> 8));
    }
    // An odd number of words would leave the next script off a 4-byte boundary.
    pad4(table);
    return at;
}

// The table length that makes the highest number a valid index: keys 0 and 5 with a least of 4
// give 6. Numbers left out in between keep the offset 0.
template <typename T> int entries_of(const std::map<int, T>& m, int least) {
    int n = least;
    if (!m.empty() && m.rbegin()->first + 1 > n) n = m.rbegin()->first + 1;
    return n;
}

// A table of scripts: entries, then the scripts.
std::vector<uint8_t> script_table(const std::map<int, Script>& scripts, int t, int least,
                                  std::map<std::string, LabelAt>& labels) {
    const int n = entries_of(scripts, least);
    std::vector<uint8_t> out(4u * uint32_t(n), 0);
    // The script is appended while the arguments are evaluated, which can move the vector's
    // storage; put_u32 asks for data() afterwards, so it writes to the right place.
    for (const auto& s : scripts)
        put_u32(out, 4u * uint32_t(s.first), uint32_t(append_script(out, t, s.second, labels)));
    return out;
}

// A choice record appended to a table whose start its offsets count from.
size_t append_choice(std::vector<uint8_t>& table, int t, const Choice& c,
                     std::map<std::string, LabelAt>& labels) {
    pad4(table);
    const size_t at = table.size();
    table.insert(table.end(), c.picks.begin(), c.picks.end());
    int n = entries_of(c.options, 1);
    // A pick may name an option that the listing does not define. The offset array is made long
    // enough for it: a highest pick of 5 gives 6 entries, and the undefined ones stay 0.
    for (uint8_t p : c.picks)
        if (p + 1 > n) n = p + 1;
    const size_t offsets = table.size();
    table.resize(table.size() + 4u * uint32_t(n), 0);
    for (const auto& o : c.options)
        put_u32(table, offsets + 4u * uint32_t(o.first), uint32_t(append_script(table, t, o.second, labels)));
    return at;
}

// script and choice point into the maps of listing. Map elements do not move when others are
// added, so the pointers hold while the listing grows, but a copied Parser would still point into
// the first one.
struct Parser {
    Listing listing;
    Script* script = nullptr;
    Choice* choice = nullptr;
    // Set from the start of a script with a header until its first word, label or plan, which is
    // the span in which plan is accepted.
    int header_allowed = 0;
    std::string error;
    int line = 0;

    // Keeps the first message and returns 0, so a caller can report and give up in one statement.
    int fail(const std::string& why) {
        if (error.empty()) error = "line " + std::to_string(line) + ": " + why;
        return 0;
    }

    int numbers(const std::vector<std::string>& t, size_t from, std::vector<uint16_t>* out) {
        for (size_t i = from; i < t.size(); ++i) {
            long long v;
            // The range covers signed and unsigned 16-bit values, so -1 and 65535 both become
            // 0xFFFF.
            if (!number(t[i], &v) || v < -32768 || v > 65535) return fail("not a 16-bit number: " + t[i]);
            out->push_back(uint16_t(v));
        }
        return 1;
    }

    // A word and its operands, the operand count checked when expected >= 0.
    int emit(uint16_t word, const std::vector<std::string>& t, size_t from, int expected) {
        if (!script) return fail("a word outside a script");
        // Operands are gathered apart, so a line with a bad number or a wrong count adds nothing
        // to the script.
        std::vector<uint16_t> ops;
        if (!numbers(t, from, &ops)) return 0;
        if (expected >= 0 && int(ops.size()) != expected)
            return fail(t[0] + " takes " + std::to_string(expected) + " operand words");
        script->words.push_back(word);
        script->words.insert(script->words.end(), ops.begin(), ops.end());
        header_allowed = 0;
        return 1;
    }

    // A kind goes into the low byte of a word whose high byte is the group, hence the limit of
    // 255. Option numbers use the same check, as a pick is one byte.
    int kind_of(const std::vector<std::string>& t, long long* kind) {
        if (t.size() < 2 || !number(t[1], kind) || *kind < 0 || *kind > 255)
            return fail(t[0] + " needs a kind");
        return 1;
    }

    // A condition word and its operand (if, elif, test).
    int condition(uint16_t word, const std::vector<std::string>& t) {
        long long c;
        if (!kind_of(t, &c)) return 0;
        // The operand table is halved to get words, and the condition's own number counts as one
        // more. A condition beyond the table gives -1, and its operands go unchecked.
        const int expected = c < int(CPU_TEST_CONDITIONS) ? cpu_condition_operands[c] / 2 : -1;
        return emit(word, t, 1, expected < 0 ? -1 : 1 + expected);
    }

    void start_script(Script* s, int header) {
        script = s;
        header_allowed = header;
        // The header word starts as 0 and is there even when the listing has no plan line, which
        // would overwrite words[0].
        if (header) s->words.push_back(0);
    }

    int section(const std::vector<std::string>& t) {
        const std::string& w = t[0];
        long long n = 0;
        // An odds line returns before script and choice are touched, so a script that was open
        // stays open after it.
        if (w == "odds") {
            long long mask;
            if (t.size() != 3 || !number(t[2], &mask)) return fail("odds LEVEL MASK");
            if (t[1] == "all") {
                for (uint32_t& o : listing.odds)
                    o = uint32_t(mask);
                return 1;
            }
            if (!number(t[1], &n) || n < 0 || n > 31) return fail("odds: a level 0-31");
            listing.odds[n] = uint32_t(mask);
            return 1;
        }
        if (t.size() != 2 || !number(t[1], &n) || n < 0 || n > 255) return fail(w + " needs a number");
        choice = nullptr;
        if (w == "base") {
            start_script(&listing.base[n], 1);
        } else if (w == "decision") {
            start_script(&listing.decision[n], 1);
        } else if (w == "sub") {
            start_script(&listing.subs[n], 0);
        } else {
            std::map<int, Choice>& m = w == "play"     ? listing.play
                                       : w == "play22" ? listing.play22
                                                       : listing.answer;
            choice = &m[n];
            // Words straight after a choice heading are refused until an option line opens a
            // script.
            script = nullptr;
        }
        return 1;
    }

    int choice_line(const std::vector<std::string>& t) {
        if (!choice) return fail(t[0] + " outside a choice record");
        if (t[0] == "picks") {
            std::vector<uint16_t> v;
            if (!numbers(t, 1, &v)) return 0;
            if (v.size() != 1 && v.size() != 32 && v.size() != CPU_CHOICE_PICKS)
                return fail("picks takes 1, 32 or 96 values");
            // The values repeat to fill the record: with 32 given, pick 33 takes value 1.
            for (size_t i = 0; i < CPU_CHOICE_PICKS; ++i)
                choice->picks[i] = uint8_t(v[i % v.size()]);
            return 1;
        }
        long long k;
        if (!kind_of(t, &k)) return 0;
        start_script(&choice->options[int(k)], 1);
        return 1;
    }

    // Words with a fixed form are tried first, and the rest need a kind in their second token. An
    // unknown word without one is therefore reported as needing a kind, not as unknown.
    int word_line(const std::vector<std::string>& t) {
        const std::string& w = t[0];
        long long k = 0;
        if (w == "plan") {
            if (!script || !header_allowed || t.size() != 2 || !number(t[1], &k))
                return fail("plan N comes first");
            script->words[0] = uint16_t(k);
            header_allowed = 0;
            return 1;
        }
        if (w == "word") {
            std::vector<uint16_t> v;
            if (!script) return fail("a word outside a script");
            if (!numbers(t, 1, &v)) return 0;
            script->words.insert(script->words.end(), v.begin(), v.end());
            header_allowed = 0;
            return 1;
        }
        if (w == "guard") return emit(0x0800, t, 1, 0);
        if (w == "test_else") return emit(0x0601, t, 1, 0);
        if (w == "test_end") return emit(0x0602, t, 1, 0);
        if (w == "else") return emit(0x0A03, t, 1, 0) && emit(0x0A02, t, 1, 0);
        if (w == "branch_end") return emit(0x0A03, t, 1, 0);
        if (w == "end") return emit(0x0A04, t, 1, 0);
        if (w == "sub_return") return emit(0x0C01, t, 1, 0);
        if (w == "stop") return emit(0x0C02, t, 1, 0);
        if (w == "special") return emit(0x0400, t, 1, 1);
        if (w == "throw") return emit(0x0B00, t, 1, 1);
        if (w == "sub_call") return emit(0x0C00, t, 1, 1);
        if (w == "if") return condition(0x0A00, t);
        // The first emit gets the bare word, so it sees no operands; the condition and its
        // operands belong to the second.
        if (w == "elif") return emit(0x0A03, {w}, 1, 0) && condition(0x0A01, t);
        if (w == "test") return condition(0x0600, t);
        if (!kind_of(t, &k)) return 0;
        const uint16_t kind = uint16_t(k);
        if (w == "command") return emit(uint16_t(CPU_COMMAND_FIRST | kind), t, 2, 0);
        // As with conditions, a kind beyond the operand table passes with any number of operands.
        if (w == "action")
            return emit(kind, t, 2, k < int(CPU_BASIC_ACTIONS) ? cpu_action_operands[k] / 2 : -1);
        if (w == "walk")
            return emit(uint16_t(0x0100 | kind), t, 2,
                        k < int(CPU_WALK_KINDS) ? cpu_walk_operands[k] / 2 : -1);
        if (w == "jump") return emit(uint16_t(0x0200 | kind), t, 2, 3);
        if (w == "attack") return emit(uint16_t(0x0300 | kind), t, 2, 1);
        if (w == "super") return emit(uint16_t(0x0500 | kind), t, 2, 1);
        if (w == "call_play") return emit(uint16_t(0x0700 | kind), t, 2, 0);
        if (w == "set")
            return emit(uint16_t(0x0900 | kind), t, 2,
                        k < int(CPU_SETTING_KINDS) ? cpu_setting_operands[k] / 2 : -1);
        return fail("unknown word: " + w);
    }

    int parse_line(const std::string& text) {
        std::string s = text.substr(0, text.find_first_of(";#"));
        std::istringstream in(s);
        std::vector<std::string> t;
        std::string token;
        while (in >> token)
            t.push_back(token);
        if (t.empty()) return 1;
        if (t[0][0] == '@') {
            if (!script || t.size() != 1) return fail("a label outside a script");
            // The index is that of the next word to be added. Straight after a base line it is 1,
            // because the header word is already in place.
            script->labels.push_back({t[0].substr(1), script->words.size()});
            header_allowed = 0;
            return 1;
        }
        if (t[0] == "base" || t[0] == "decision" || t[0] == "sub" || t[0] == "play" || t[0] == "play22" ||
            t[0] == "answer" || t[0] == "odds")
            return section(t);
        if (t[0] == "picks" || t[0] == "option") return choice_line(t);
        return word_line(t);
    }
};

} // namespace

KitCpu kit_cpu_assemble(const char* text) {
    KitCpu out;
    Parser p;
    std::istringstream in(text ? text : "");
    std::string line;
    while (std::getline(in, line)) {
        ++p.line;
        if (!p.parse_line(line)) break;
    }
    if (!p.error.empty()) {
        out.error = p.error;
        // A failed listing still has all its tables, each one zero word, and has no labels.
        out.tables.assign(CPU_TABLES, std::vector<uint8_t>(4, 0));
        return out;
    }
    const Listing& l = p.listing;
    std::map<std::string, LabelAt> labels;
    out.tables.assign(CPU_TABLES, std::vector<uint8_t>());
    out.tables[0] = script_table(l.base, 0, MIN_ENTRIES, labels);
    std::vector<uint8_t>& play = out.tables[1];
    play.assign(4u * uint32_t(entries_of(l.play, MIN_ENTRIES)), 0);
    for (const auto& c : l.play)
        put_u32(play, 4u * uint32_t(c.first), uint32_t(append_choice(play, 1, c.second, labels)));
    std::vector<uint8_t>& own = out.tables[6];
    own.assign(4u * uint32_t(entries_of(l.play22, MIN_ENTRIES)), 0);
    // These records go into table 1 and their offsets count from its start, though the offsets
    // themselves stand in table 6.
    for (const auto& c : l.play22)
        put_u32(own, 4u * uint32_t(c.first), uint32_t(append_choice(play, 1, c.second, labels)));
    std::vector<uint8_t>& answer = out.tables[2];
    answer.assign(4u * uint32_t(entries_of(l.answer, 1)), 0);
    for (const auto& c : l.answer)
        put_u32(answer, 4u * uint32_t(c.first), uint32_t(append_choice(answer, 2, c.second, labels)));
    out.tables[3] = script_table(l.decision, 3, MIN_ENTRIES, labels);
    out.tables[4].assign(4u * 32u, 0);
    for (uint32_t i = 0; i < 32; ++i)
        put_u32(out.tables[4], 4u * i, l.odds[i]);
    out.tables[5] = script_table(l.subs, 5, 1, labels);
    out.tables[7].assign(4, 0);
    // The tables' places in the block, as the builder lays them out (kit_offset_file).
    uint32_t starts[CPU_TABLES];
    // Starts are worked out after every table is finished, since play22 has lengthened table 1 by
    // then. A label on the first word after the header of a lone base 0 is at 50: 32 for the
    // block's header, 16 for four entries, 2 for the header word.
    uint32_t at = HEADER_BYTES;
    for (uint32_t t = 0; t < CPU_TABLES; ++t) {
        pad4(out.tables[t]);
        starts[t] = at;
        at += uint32_t(out.tables[t].size());
    }
    for (const auto& kv : labels)
        out.labels[kv.first] = starts[kv.second.table] + uint32_t(kv.second.offset);
    return out;
}

// Works on whatever block the side has loaded at the time of the call, so cpu must be the listing
// that side was given. It returns null when the side has no block or the offset lies beyond it.
uint8_t* kit_cpu_place(int side, const KitCpu& cpu, const char* label) {
    const auto it = cpu.labels.find(label ? label : "");
    if (it == cpu.labels.end()) return nullptr;
    const CpuBlock block = cpu_block_of(reinterpret_cast<Fighter*>(gmem_fighter(side)));
    if (!block.start || it->second >= block.size) return nullptr;
    return const_cast<uint8_t*>(block.start) + it->second;
}

// A listing with an error still gives a fighter, holding the zero tables, so a test should look at
// *error.
KitFighter kit_fighter_with_script(int character, const char* listing, std::string* error) {
    KitFighter f = kit_fighter_standard(character);
    const KitCpu cpu = kit_cpu_assemble(listing);
    if (error) *error = cpu.error;
    f.computer = cpu.tables;
    return f;
}
