// The names of keys and pad buttons as vexa.ini and the menus write them, the binding value
// grammar of the [player1] and [player2] actions, and the menu prompts' fixed keys.
#include <string.h>

#include "base/cfg.h"

namespace {

// Turns the names of keys and pad buttons into codes and back by linear search through two tables,
// and reads binding values with the same lookups. input_parse_binding splits a value at its
// commas, sends each piece to input_key_code or input_pad_code by its prefix, and stores one key
// and one pad code in port_settings. The names handed out point to static storage, so callers need
// not free or copy them.
struct NamedCode {
    const char* name;
    int32_t code;
};

// Keys other than the digits and letters, which stand for themselves.
const NamedCode KEY_NAMES[] = {
    {"up", 38},
    {"down", 40},
    {"left", 37},
    {"right", 39},
    {"enter", 13},
    {"esc", 27},
    {"space", 32},
    {"tab", 9},
    {"backspace", 8},
    {"shift", 16},
    {"ctrl", 17},
    {"alt", 18},
    {"lshift", 160},
    {"rshift", 161},
    {"lctrl", 162},
    {"rctrl", 163},
    {"insert", 45},
    {"delete", 46},
    {"home", 36},
    {"end", 35},
    {"pageup", 33},
    {"pagedown", 34},
    {"comma", 188},
    {"period", 190},
    {"slash", 191},
    {"semicolon", 186},
    {"quote", 222},
    {"minus", 189},
    {"equals", 187},
    {"lbracket", 219},
    {"rbracket", 221},
    {"backslash", 220},
    {"num0", 96},
    {"num1", 97},
    {"num2", 98},
    {"num3", 99},
    {"num4", 100},
    {"num5", 101},
    {"num6", 102},
    {"num7", 103},
    {"num8", 104},
    {"num9", 105},
    {"numenter", INPUT_KEY_NUMPAD_ENTER},
    {"numdecimal", 110},
    {"numadd", 107},
    {"numsubtract", 109},
    {"nummultiply", 106},
    {"numdivide", 111},
    {"f2", 113},
    {"f3", 114},
    {"f4", 115},
    {"f5", 116},
    {"f6", 117},
    {"f7", 118},
    {"f8", 119},
    {"f9", 120},
    {"f10", 121},
};
// The lookups use this constant as the table's length, so a row added or removed must change it as
// well.
static_assert(sizeof KEY_NAMES / sizeof KEY_NAMES[0] == INPUT_KEY_NAME_COUNT);

// "up", "down", "left" and "right" are in the key table too, so a name means something only
// together with its kind.
const NamedCode PAD_NAMES[] = {
    {"a", PAD_A},
    {"b", PAD_B},
    {"x", PAD_X},
    {"y", PAD_Y},
    {"lb", PAD_LB},
    {"rb", PAD_RB},
    {"start", PAD_START},
    {"back", PAD_BACK},
    {"ls", PAD_LS},
    {"rs", PAD_RS},
    {"up", PAD_UP},
    {"down", PAD_DOWN},
    {"left", PAD_LEFT},
    {"right", PAD_RIGHT},
    {"lt", PAD_LT},
    {"rt", PAD_RT},
    {"lsup", PAD_LS_UP},
    {"lsdown", PAD_LS_DOWN},
    {"lsleft", PAD_LS_LEFT},
    {"lsright", PAD_LS_RIGHT},
};
static_assert(sizeof PAD_NAMES / sizeof PAD_NAMES[0] == INPUT_PAD_NAME_COUNT);

// One-character names for the key codes that have no name of their own.
struct OneCharNames {
    char text[256][2];
};
// Value-initialising names leaves each second byte 0, which ends every one-character string.
constexpr OneCharNames make_one_char_names() {
    OneCharNames names{};
    for (int i = 0; i < 256; i++)
        names.text[i][0] = static_cast<char>(i);
    return names;
}
constexpr OneCharNames ONE_CHAR_NAMES = make_one_char_names();

bool is_digit_or_letter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int32_t code_of(const NamedCode* table, size_t count, const char* name) {
    for (size_t i = 0; i < count; i++)
        if (_stricmp(table[i].name, name) == 0) return table[i].code;
    return -1;
}

const char* name_of(const NamedCode* table, size_t count, int32_t code) {
    for (size_t i = 0; i < count; i++)
        if (table[i].code == code) return table[i].name;
    return nullptr;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// True when [begin, end) starts with prefix (ASCII letters compared without case).
bool starts_with_word(const char* begin, const char* end, const char* prefix) {
    // The length is tested first, so that a short piece cannot match with text beyond its end,
    // such as the next piece.
    size_t n = strlen(prefix);
    return static_cast<size_t>(end - begin) >= n && _strnicmp(begin, prefix, n) == 0;
}

} // namespace

int32_t input_key_code(const char* name) {
    if (!name || !name[0]) return -1;
    // A digit's or capital letter's character value is its key code, and small letters are raised
    // to capitals: "a" and "A" both give 65. Other single characters go to the table and give -1.
    if (!name[1] && is_digit_or_letter(name[0])) {
        char c = name[0];
        return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    }
    return code_of(KEY_NAMES, INPUT_KEY_NAME_COUNT, name);
}

int32_t input_pad_code(const char* name) {
    if (!name) return -1;
    return code_of(PAD_NAMES, INPUT_PAD_NAME_COUNT, name);
}

const char* input_key_name(int32_t code) {
    if (code == 0) return "-";
    // The table comes before the one-character names, or code 38 would read "&" instead of "up".
    // Code 65 is not in it and gives "A".
    if (const char* name = name_of(KEY_NAMES, INPUT_KEY_NAME_COUNT, code)) return name;
    if (code > 0 && code < 256) return ONE_CHAR_NAMES.text[code];
    return "?";
}

const char* input_pad_button_name(int32_t code) {
    if (code == 0) return "-";
    const char* name = name_of(PAD_NAMES, INPUT_PAD_NAME_COUNT, code);
    return name ? name : "?";
}

// The value replaces both bindings: "key:up" alone stores 38 as the key and 0 as the pad button.
// Of several pieces of one kind the last valid one counts, so "key:a,key:b" gives 66, while an
// unknown name leaves the earlier code standing.
void input_parse_binding(int player, int action, const char* value) {
    if (player < 0 || player >= CFG_PLAYERS || action < 0 || action >= CFG_ACTIONS || !value) return;
    int32_t key = 0;
    int32_t pad = 0;
    const char* piece = value;
    for (;;) {
        const char* comma = strchr(piece, ',');
        const char* end = comma ? comma : piece + strlen(piece);
        const char* begin = piece;
        while (begin < end && is_blank(*begin))
            begin++;
        while (end > begin && (is_blank(end[-1]) || end[-1] == '\r' || end[-1] == '\n'))
            end--;

        bool is_key = starts_with_word(begin, end, "key:");
        bool is_pad = !is_key && starts_with_word(begin, end, "pad:");
        if (is_key || is_pad) {
            // No name is longer than this; a longer piece names nothing.
            char name[16];
            // Both prefixes are 4 characters long and the match proved that they fit, so length
            // cannot fall below 0. Blanks after the colon stay in the name, so "key: up" matches
            // nothing.
            const char* name_begin = begin + 4;
            size_t length = static_cast<size_t>(end - name_begin);
            if (length < sizeof name) {
                memcpy(name, name_begin, length);
                name[length] = 0;
                int32_t code = is_key ? input_key_code(name) : input_pad_code(name);
                if (code > 0) (is_key ? key : pad) = code;
            }
        }
        if (!comma) break;
        piece = comma + 1;
    }
    // Both are written even when no piece was valid, so an empty value clears the action to 0,
    // which the name functions show as "-".
    cfg_write_int(&port_settings.keys[player][action], key);
    cfg_write_int(&port_settings.pads[player][action], pad);
}

// Kind 0 gives 38, which input_key_name shows as "up". A kind outside 0 to 13 gives 0.
int32_t input_prompt_key(int kind) {
    static const int32_t KEYS[14] = {38, 40, 37, 39, 32, 82, 70, 69, 13, 8, 68, 27, 81, 65};
    return kind >= 0 && kind < 14 ? KEYS[kind] : 0;
}

// Only two kinds have a pad button: 4, whose key is 32 (space), and 6, whose key is 70 (F). The
// others give 0.
int32_t input_prompt_pad_button(int kind) {
    return kind == 4 ? PAD_START : (kind == 6 ? PAD_Y : 0);
}
