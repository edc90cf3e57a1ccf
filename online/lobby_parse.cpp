// Reading the lobby's messages: fields, numbers, names and rows.
#include "online/lobby_parse.h"

#include <string.h>

#include "online/lobby_state.h"

// Splits text at separator into at most max pieces (the last keeps any further separators).
static int split_at(char* text, char separator, char** pieces, int max) {
    // The pieces point into text, whose separators become zeros, so text must outlive them. There
    // is at least one piece, even for empty text, and max must be 1 or more. "a:b:c" with max 2
    // gives "a" and "b:c".
    int n = 0;
    pieces[n++] = text;
    for (char* p = text; *p && n < max; p++) {
        if (*p != separator) continue;
        *p = 0;
        pieces[n++] = p + 1;
    }
    return n;
}

int lobby_split_fields(char* text, char** fields, int max) {
    return split_at(text, '\t', fields, max);
}

int lobby_split_parts(char* row, char** parts, int max) {
    return split_at(row, ':', parts, max);
}

static const char* skip_blanks(const char* p) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    return p;
}

// Reads up to the first character that is no digit: "12:x" gives 12, and text without digits gives
// 0, so a caller cannot tell it from a real 0.
int64_t lobby_number64(const char* field) {
    const char* p = skip_blanks(field);
    int negative = 0;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    uint64_t value = 0;
    // The negative side reaches one further, to 2^63.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; *p >= '0' && *p <= '9'; p++) {
        const unsigned digit = unsigned(*p - '0');
        // Tested before multiplying, so the product cannot overflow. At 922337203685477580 a
        // further 7 still fits, while an 8 gives the limit; once there, more digits leave it
        // unchanged.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    // Negated as unsigned, because 2^63 has no positive int64_t.
    return negative ? int64_t(0 - value) : int64_t(value);
}

// Clamps instead of wrapping: "3000000000" gives 2147483647.
int32_t lobby_number(const char* field) {
    const int64_t value = lobby_number64(field);
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

// A minus sign is not taken, so "-5" gives 0.
uint32_t lobby_unsigned(const char* field) {
    const char* p = skip_blanks(field);
    if (*p == '+') p++;
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        value = value > UINT32_MAX ? value : value * 10 + unsigned(*p - '0');
    return value > UINT32_MAX ? UINT32_MAX : uint32_t(value);
}

// The result is terminated whenever size is not 0. For "ab" and a two-byte character with size 4,
// n starts at 3, on that character's second byte, and steps back to 2: "ab" is copied.
void lobby_copy_text(char* out, size_t size, const char* text) {
    if (size == 0) return;
    size_t n = strnlen(text, size - 1);
    // A character cut in the middle would leave half of it: go back to its first byte.
    if (text[n] != 0)
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
            n--;
    for (size_t i = 0; i < n; i++) {
        const uint8_t c = uint8_t(text[i]);
        out[i] = c < 0x20 || c == 0x7F ? '?' : char(c);
    }
    out[n] = 0;
}

// The parts of a person or friend row after the name and the status.
static void read_person_tail(char** parts, int n, int32_t* latency, int32_t* wifi, int32_t* cgnat,
                             int32_t* room, int32_t* matches, int32_t* counted, int32_t* disconnects,
                             int32_t* rank) {
    *latency = lobby_number(parts[2]);
    *wifi = strcmp(parts[3], "1") == 0;
    *room = lobby_number(parts[4]);
    *cgnat = strcmp(parts[5], "1") == 0;
    // The three counts are taken together or not at all; -1 marks them as not sent. The callers
    // have made sure of the first six parts.
    if (n >= 9) {
        *matches = lobby_number(parts[6]);
        *counted = lobby_number(parts[7]);
        *disconnects = lobby_number(parts[8]);
    } else {
        *matches = *counted = *disconnects = -1;
    }
    *rank = 1;
    if (n >= 10) {
        const int32_t r = lobby_number(parts[9]);
        *rank = r >= 1 && r <= 48 ? r : 1;
    }
}

// Cuts field up in place. A row with fewer than six parts or an empty name returns 0 before out is
// touched.
int lobby_read_person(char* field, LobbyPerson* out) {
    char* parts[10];
    const int n = lobby_split_parts(field, parts, 10);
    if (n < 6 || !parts[0][0]) return 0;
    memset(out, 0, sizeof *out);
    lobby_copy_text(out->name, sizeof out->name, parts[0]);
    lobby_copy_text(out->status, sizeof out->status, parts[1]);
    read_person_tail(parts, n, &out->latency, &out->wifi, &out->cgnat, &out->room, &out->matches,
                     &out->counted, &out->disconnects, &out->rank);
    return 1;
}

// Unlike a person's status, which stays text, a friend's becomes its index in WORDS, from "asks" 0
// to "offline" 8, so the order of the words is part of the result. An unknown word refuses the
// row.
int lobby_read_friend(char* field, LobbyFriend* out) {
    static const char* const WORDS[] = {"asks", "free", "room", "playing", "ranked",
                                        "seek", "dnd",  "sent", "offline"};
    char* parts[10];
    const int n = lobby_split_parts(field, parts, 10);
    if (n < 6 || !parts[0][0]) return 0;
    int status = -1;
    for (int i = 0; i < int(sizeof WORDS / sizeof WORDS[0]); i++)
        if (strcmp(parts[1], WORDS[i]) == 0) status = i;
    if (status < 0) return 0;
    memset(out, 0, sizeof *out);
    lobby_copy_text(out->name, sizeof out->name, parts[0]);
    out->status = status;
    read_person_tail(parts, n, &out->latency, &out->wifi, &out->cgnat, &out->room, &out->matches,
                     &out->counted, &out->disconnects, &out->rank);
    return 1;
}

// The conversions of the room row's format, as the C library's scanner makes them.
static int scan_number(const char** p, int32_t* out) {
    // Unlike lobby_number, this fails when no digit follows the sign, and *p moves only on
    // success.
    const char* q = skip_blanks(*p);
    const char* digits = q + (*q == '-' || *q == '+');
    if (*digits < '0' || *digits > '9') return 0;
    *out = lobby_number(q);
    while (*digits >= '0' && *digits <= '9')
        digits++;
    *p = digits;
    return 1;
}

// Takes at most width characters and then the zero, so out needs width + 1 bytes. Empty text is a
// failure.
static int scan_not_colon(const char** p, char* out, size_t width) {
    size_t n = 0;
    while ((*p)[n] && (*p)[n] != ':' && n < width) {
        out[n] = (*p)[n];
        n++;
    }
    out[n] = 0;
    *p += n;
    return n > 0;
}

// Counts the items read in order: the id, the name and eight numbers make the 10 required, and the
// code is an optional eleventh. A name over 63 bytes stops short of its colon, leaving items at 2,
// and the row is refused. out is written only on success.
int lobby_read_room_row(const char* field, LobbyRoomRow* out) {
    LobbyRoomRow row = {};
    char name[64];
    char code[8] = "";
    int32_t* numbers[8] = {&row.game_type, &row.first_to, &row.room_size, &row.members_in,
                           &row.access,    &row.number6,  &row.number7,   &row.latency_allowed};
    const char* p = field;
    int items = 0;
    if (scan_number(&p, &row.id)) {
        items++;
        if (*p == ':' && (p++, scan_not_colon(&p, name, sizeof name - 1))) {
            items++;
            for (int i = 0; i < 8 && *p == ':' && (p++, scan_number(&p, numbers[i])); i++)
                items++;
            if (items == 10 && *p == ':' && (p++, scan_not_colon(&p, code, sizeof code - 1))) items++;
        }
    }
    if (items < 10) return 0;
    lobby_copy_text(row.name, sizeof row.name, name);
    lobby_copy_text(row.code, sizeof row.code, code);
    *out = row;
    return 1;
}

int lobby_read_names(char* field, char (*names)[16], int max) {
    // Without this an empty field would give one empty name.
    if (!field[0]) return 0;
    int n = 0;
    char* p = field;
    while (n < max) {
        // Commas become zeros in field itself. Names past max are left out, and a trailing comma
        // gives an empty last name.
        char* comma = strchr(p, ',');
        if (comma) *comma = 0;
        lobby_copy_text(names[n++], 16, p);
        if (!comma) break;
        p = comma + 1;
    }
    return n;
}

int lobby_read_delay_pairs(const char* field, char (*names)[16], int32_t* delays, int max) {
    int n = 0;
    const char* p = field;
    while (n < max && *p) {
        const char* colon = strchr(p, ':');
        const char* comma = strchr(p, ',');
        // A pair without its colon ends the reading but keeps the pairs before it:
        // "ann:3,bob,cy:4" returns 1.
        if (!colon || (comma && comma < colon)) break;
        char name[64];
        size_t length = size_t(colon - p);
        // field is const and cannot be cut, so the name is copied out to get its terminator, then
        // shortened to 15 bytes by lobby_copy_text.
        if (length > sizeof name - 1) length = sizeof name - 1;
        memcpy(name, p, length);
        name[length] = 0;
        lobby_copy_text(names[n], 16, name);
        delays[n] = lobby_number(colon + 1);
        n++;
        const char* next = strchr(colon, ',');
        if (!next) break;
        p = next + 1;
    }
    return n;
}

// A shorter text fails at its own zero, which is no hex digit, so nothing past the end is read.
// Capital letters are refused.
int lobby_is_hex_id(const char* text, size_t length) {
    for (size_t i = 0; i < length; i++)
        if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f'))) return 0;
    return text[length] == 0;
}

// A colon separates the parts of a row, so it passes only where the caller allows it. Bytes from
// 0x80 up pass, as does empty text.
int lobby_text_is_sendable(const char* text, int colons_allowed) {
    if (!text) return 0;
    for (const char* p = text; *p; p++) {
        const uint8_t c = uint8_t(*p);
        if (c < 0x20 || c == 0x7F || (c == ':' && !colons_allowed)) return 0;
    }
    return 1;
}
