#include "menus/report.h"

#include <string.h>

static bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
static bool is_hex_letter(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
static bool is_hex_or_colon(char c) {
    return is_digit(c) || is_hex_letter(c) || c == ':';
}

// Characters that, just before a position, make it the inside of a number or an address.
static bool continues_address(char c) {
    return is_digit(c) || is_hex_letter(c) || c == '.' || c == ':';
}

// The length of the dotted quad at s, or 0 when there is none.
static size_t ipv4_length(const char* s) {
    size_t i = 0;
    for (int group = 0; group < 4; group++) {
        if (group > 0) {
            if (s[i] != '.') return 0;
            i++;
        }
        int digits = 0;
        while (digits < 3 && is_digit(s[i])) {
            i++;
            digits++;
        }
        if (digits == 0) return 0;
    }
    if (is_digit(s[i]) || s[i] == '.') return 0;
    return i;
}

// The length of the IPv6-looking run at s, or 0 when the run does not count as an address.
static size_t ipv6_length(const char* s) {
    size_t length = 0;
    int colons = 0;
    bool double_colon = false, letter = false;
    while (is_hex_or_colon(s[length])) {
        if (s[length] == ':') {
            colons++;
            if (length > 0 && s[length - 1] == ':') double_colon = true;
        } else if (is_hex_letter(s[length])) {
            letter = true;
        }
        length++;
    }
    if (length < 6 || colons < 2) return 0;
    if (!double_colon && !(colons >= 3 && letter)) return 0;
    return length;
}

void report_mask_addresses(char* text) {
    size_t read = 0, write = 0;
    // The original character before the read position: the output may already cover it.
    char before = 0;
    while (text[read]) {
        size_t length = 0;
        const char* mask = nullptr;
        if (read == 0 || !continues_address(before)) {
            bool after_mode = write >= 5 && memcmp(text + write - 5, "mode ", 5) == 0;
            if (!after_mode && (length = ipv4_length(text + read)) > 0) {
                mask = "x.x.x.x";
            } else if ((length = ipv6_length(text + read)) > 0) {
                mask = "x:x";
            }
        }
        if (mask) {
            // Every mask is no longer than what it covers, so writing never passes reading.
            before = text[read + length - 1];
            size_t mask_length = strlen(mask);
            memcpy(text + write, mask, mask_length);
            write += mask_length;
            read += length;
        } else {
            before = text[read];
            text[write++] = text[read++];
        }
    }
    text[write] = 0;
}
