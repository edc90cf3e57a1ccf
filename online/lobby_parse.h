#pragma once
// Reading the lobby's messages: the field splitter, numbers, names and the rows inside fields.
// Pure functions over the text (split in place where they take a char*), no allocation.
#include <stddef.h>
#include <stdint.h>

struct LobbyPerson;
struct LobbyFriend;
struct LobbyRoomRow;

enum {
    LOBBY_FIELDS_MAX = 514,    // the kind and up to 513 more
    LOBBY_MESSAGE_MAX = 65534, // longest message taken from the lobby
    LOBBY_SEND_MAX = 16447,    // longest message sent to the lobby
};

// Splits text at every tab into at most max fields (the last keeps any further tabs); the
// tabs become terminators. Returns the field count (at least 1).
int lobby_split_fields(char* text, char** fields, int max);
// Splits a row at ':' from the left into at most max parts (the last keeps further colons).
int lobby_split_parts(char* row, char** parts, int max);

// A signed decimal number from the field's leading sign and digits (0 without digits), held
// to the 32-bit range.
int32_t lobby_number(const char* field);
int64_t lobby_number64(const char* field);
// An unsigned decimal number (frame numbers): digits only, held to 32 bits.
uint32_t lobby_unsigned(const char* field);

// Copies text into out (size bytes with the terminator), cut at a whole UTF-8 character, and
// every character below 0x20 or 0x7F becomes '?'. Any text from the lobby, a router or a
// STUN server is stored through it before it is shown or logged.
void lobby_copy_text(char* out, size_t size, const char* text);

// A person row ("people"): 1 when taken. own_name decides nothing here.
int lobby_read_person(char* field, LobbyPerson* out);
// A friend row ("friends"): 1 when taken (its status is one of the friend words).
int lobby_read_friend(char* field, LobbyFriend* out);
// A room row ("rooms"), read as "%d:%63[^:]:%d:%d:%d:%d:%d:%d:%d:%d:%7[^:]" reads it (the
// host's name scanned whole, then cut to 15 bytes): 1 when at least 10 items were read.
int lobby_read_room_row(const char* field, LobbyRoomRow* out);
// A comma list of names into names (max of them, 16 bytes each): the count.
int lobby_read_names(char* field, char (*names)[16], int max);
// The room's delay pairs ("name:number" joined by commas): the count. Stops at the first
// record without a colon or where a comma comes before the colon.
int lobby_read_delay_pairs(const char* field, char (*names)[16], int32_t* delays, int max);

// 1 when text is exactly length characters of "0123456789abcdef".
int lobby_is_hex_id(const char* text, size_t length);
// 1 when a text may go into a message field: no tab, no control character, and no ':' unless
// colons are allowed (names hold none).
int lobby_text_is_sendable(const char* text, int colons_allowed);
