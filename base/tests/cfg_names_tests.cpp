// Key and pad names, the binding grammar and the settings file's text helpers.
#include <gtest/gtest.h>

#include <string.h>
#include <string>

#include "base/cfg.h"

namespace {

// One row of a name table: a spelling and the code it must read as.
struct Named {
    const char* name;
    int32_t code;
};

// The names as the file format lists them.
const Named DOCUMENTED_KEYS[] = {
    {"up", 38},           {"down", 40},         {"left", 37},       {"right", 39},       {"enter", 13},
    {"esc", 27},          {"space", 32},        {"tab", 9},         {"backspace", 8},    {"shift", 16},
    {"ctrl", 17},         {"alt", 18},          {"lshift", 160},    {"rshift", 161},     {"lctrl", 162},
    {"rctrl", 163},       {"insert", 45},       {"delete", 46},     {"home", 36},        {"end", 35},
    {"pageup", 33},       {"pagedown", 34},     {"comma", 188},     {"period", 190},     {"slash", 191},
    {"semicolon", 186},   {"quote", 222},       {"minus", 189},     {"equals", 187},     {"lbracket", 219},
    {"rbracket", 221},    {"backslash", 220},   {"num0", 96},       {"num1", 97},        {"num2", 98},
    {"num3", 99},         {"num4", 100},        {"num5", 101},      {"num6", 102},       {"num7", 103},
    {"num8", 104},        {"num9", 105},        {"numenter", 269},  {"numdecimal", 110}, {"numadd", 107},
    {"numsubtract", 109}, {"nummultiply", 106}, {"numdivide", 111}, {"f2", 113},         {"f3", 114},
    {"f4", 115},          {"f5", 116},          {"f6", 117},        {"f7", 118},         {"f8", 119},
    {"f9", 120},          {"f10", 121},
};
// Stops the build when a row is added or lost without this count. No two rows share a code, which
// the write-back test needs: numenter is 269, 256 above enter's 13.
static_assert(sizeof DOCUMENTED_KEYS / sizeof DOCUMENTED_KEYS[0] == 57);

// The codes up to 0x8000 are single bits, but from lt on they are consecutive numbers above 16
// bits: rt's 0x10001 is not lt and up together.
const Named DOCUMENTED_PADS[] = {
    {"a", 0x1000},   {"b", 0x2000},     {"x", 0x4000},       {"y", 0x8000},       {"lb", 0x100},
    {"rb", 0x200},   {"start", 0x10},   {"back", 0x20},      {"ls", 0x40},        {"rs", 0x80},
    {"up", 0x1},     {"down", 0x2},     {"left", 0x4},       {"right", 0x8},      {"lt", 0x10000},
    {"rt", 0x10001}, {"lsup", 0x10002}, {"lsdown", 0x10003}, {"lsleft", 0x10004}, {"lsright", 0x10005},
};
static_assert(sizeof DOCUMENTED_PADS / sizeof DOCUMENTED_PADS[0] == 20);

std::string upper(const char* text) {
    std::string out = text;
    // The cast matters because toupper is undefined for a negative char other than EOF.
    for (char& c : out)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return out;
}

// Each name must read in lower and in upper case, and its code must give back the lower-case
// spelling. That round trip holds only while each code has one name.
TEST(InputNames, NamedKeysAndPadButtonsReadAndWriteBack) {
    for (const Named& k : DOCUMENTED_KEYS) {
        EXPECT_EQ(input_key_code(k.name), k.code) << k.name;
        EXPECT_EQ(input_key_code(upper(k.name).c_str()), k.code) << k.name;
        EXPECT_STREQ(input_key_name(k.code), k.name);
    }
    for (const Named& p : DOCUMENTED_PADS) {
        EXPECT_EQ(input_pad_code(p.name), p.code) << p.name;
        EXPECT_EQ(input_pad_code(upper(p.name).c_str()), p.code) << p.name;
        EXPECT_STREQ(input_pad_button_name(p.code), p.name);
    }
}

TEST(InputNames, DigitsAndLettersStandForThemselves) {
    // A single letter gives its capital's code in either case. The -1 rows are near misses: f1
    // lies just before the named f2, and num10 must not pass as num1 with a digit left over.
    const Named cases[] = {
        {"a", 'A'}, {"Z", 'Z'}, {"0", '0'}, {"9", '9'},   {"", -1},      {"ab", -1},
        {"-", -1},  {" ", -1},  {"f1", -1}, {"none", -1}, {"num10", -1},
    };
    for (const Named& c : cases)
        EXPECT_EQ(input_key_code(c.name), c.code) << '"' << c.name << '"';
    EXPECT_EQ(input_key_code(nullptr), -1);
    EXPECT_EQ(input_pad_code("select"), -1);

    EXPECT_STREQ(input_key_name('Q'), "Q");
    EXPECT_STREQ(input_key_name('7'), "7");
    // Code 0 stands for no binding and shows as "-", while a code that has no name shows as "?".
    // For pads, 0x400 is such a gap between rb and a.
    EXPECT_STREQ(input_key_name(0), "-");
    EXPECT_STREQ(input_key_name(400), "?");
    EXPECT_STREQ(input_pad_button_name(0), "-");
    EXPECT_STREQ(input_pad_button_name(0x400), "?");
}

TEST(InputBinding, ValuesBindAKeyAndAPadButton) {
    struct Case {
        const char* value;
        int32_t key, pad;
    };
    // Blanks around a piece are dropped and its prefix reads in either case, but a blank after the
    // colon spoils the name, so "key: enter" binds nothing. A kind that the value does not validly
    // name ends as 0: "pad:lt" also clears the key.
    const Case cases[] = {
        {"key:enter, pad:start", 13, PAD_START},
        {"KEY:Enter,PAD:START", 13, PAD_START},
        {"  key:tab\t,\tpad:a  \r\n", 9, PAD_A},
        {"pad:lt", 0, PAD_LT},
        {"pad:lsright", 0, PAD_LS_RIGHT},
        {"key:7", '7', 0},
        {"key:q", 'Q', 0},
        {"key:num7", 103, 0},
        {"key:a, key:b", 'B', 0},     // the last valid piece of a kind counts
        {"key:a, key:bogus", 'A', 0}, // an unknown name is ignored
        {"key:bogus, pad:bogus", 0, 0},
        {"junk, enter, key:x", 'X', 0}, // pieces without a prefix are ignored
        {"key: enter", 0, 0},
        {"key:", 0, 0},
        {"pad:start, key:enter", 13, PAD_START},
        {"", 0, 0},
        {",,,", 0, 0},
        {"key:averyveryverylongkeyname", 0, 0},
    };
    for (const Case& c : cases) {
        // Both slots start non-zero, so an expected 0 shows that the call cleared the old binding
        // and did not merely leave it.
        port_settings.keys[0][CFG_MP] = 55;
        port_settings.pads[0][CFG_MP] = 66;
        input_parse_binding(0, CFG_MP, c.value);
        EXPECT_EQ(port_settings.keys[0][CFG_MP], c.key) << '"' << c.value << '"';
        EXPECT_EQ(port_settings.pads[0][CFG_MP], c.pad) << '"' << c.value << '"';
    }
}

TEST(InputBinding, OutOfRangeTargetsChangeNothing) {
    // The comparison with this copy covers the whole settings, so a stray write into a
    // neighbouring player's or action's slot shows too. Players are 0 and 1, and CFG_ACTIONS is
    // the first action index past the end.
    PortSettings before = port_settings;
    input_parse_binding(2, 0, "key:a");
    input_parse_binding(-1, 0, "key:a");
    input_parse_binding(0, CFG_ACTIONS, "key:a");
    input_parse_binding(0, -1, "key:a");
    input_parse_binding(0, 0, nullptr);
    EXPECT_EQ(memcmp(&before, &port_settings, sizeof before), 0);
}

TEST(CfgText, TrimCutsBlanksAndLineEnds) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The two ends differ: spaces and tabs are cut at both, but line ends only at the tail, so
    // "\r\nx" stays whole.
    const Case cases[] = {
        {"  \tkey = value \t\r\n", "key = value"},
        {"\r\nx", "\r\nx"},
        {"", ""},
        {" \t \r\n", ""},
        {"a b", "a b"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        // The trim gets a writable copy, since a string literal must not be modified. Each case
        // has to fit the 64 bytes.
        strcpy(buffer, c.text);
        EXPECT_STREQ(cfg_trim(buffer), c.expected) << '"' << c.text << '"';
    }
}

TEST(CfgText, NumbersReadAsDecimalWithASign) {
    struct Case {
        const char* text;
        int32_t value;
        int used; // characters taken
    };
    // Leading blanks and the sign count as taken, so "  -7" takes 4 characters. Without a digit
    // nothing is taken, even after a sign. Values out of range stop at the int32 limits but still
    // take all their digits: "99999999999" gives INT32_MAX and 11. "0x10" ends at the x, after one
    // character.
    const Case cases[] = {
        {"42", 42, 2},
        {"  -7", -7, 4},
        {"\t+3x", 3, 3},
        {"12abc", 12, 2},
        {"abc", 0, 0},
        {"-", 0, 0},
        {"", 0, 0},
        {"0x10", 0, 1},
        {"99999999999", INT32_MAX, 11},
        {"-2147483648", INT32_MIN, 11},
        {"-99999999999", INT32_MIN, 12},
        {"- 5", 0, 0},
    };
    for (const Case& c : cases) {
        // Starts as null so that the count below comes out right only when the call sets it, also
        // for text with no number.
        const char* end = nullptr;
        EXPECT_EQ(cfg_parse_int(c.text, &end), c.value) << '"' << c.text << '"';
        EXPECT_EQ(end - c.text, c.used) << '"' << c.text << '"';
    }
    // Null text reads as 0, and the end pointer may be null as well.
    EXPECT_EQ(cfg_parse_int(nullptr, nullptr), 0);
}

} // namespace
