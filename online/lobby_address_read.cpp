// The reading of a lobby address, apart from its logging: pure, for the updater too.
#include "online/lobby_address.h"

#include <string.h>

static int host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

const char* lobby_read_address(const char* text, int flags, LobbyAddress* out) {
    memset(out, 0, sizeof *out);
    if (!text || !text[0]) return "it is empty";
    // Looks at 128 characters at most, which is enough to tell that a text is too long.
    size_t length = strnlen(text, LOBBY_ADDRESS_MAX + 1);
    if (length > LOBBY_ADDRESS_MAX) return "it is too long";
    const char* p = text;
    if (strncmp(p, "ws://", 5) == 0) {
        out->plain = 1;
        p += 5;
    } else if ((flags & LOBBY_ADDRESS_HTTP) && strncmp(p, "http://", 7) == 0) {
        out->plain = 1;
        p += 7;
    } else {
        const char* scheme = strstr(p, "://");
        if (scheme) p = scheme + 3;
    }
    // The default for the scheme, replaced below when the text names a port.
    out->port = out->plain ? 80 : 443;
    size_t n = 0;
    while (p[n] && p[n] != ':' && p[n] != '/') {
        if (!host_char(p[n])) return "its host holds a character no host name has";
        n++;
    }
    if (n == 0) return "it names no host";
    // n is at most 127 because of the length check above, so the terminator fits in host.
    memcpy(out->host, p, n);
    out->host[n] = 0;
    p += n;
    if (*p == ':') {
        p++;
        long port = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            port = port * 10 + (*p - '0');
            // Checked at each digit, so a long row of digits is refused before port can overflow.
            if (port > 65535) return "its port is not 1 to 65535";
            p++;
            digits++;
        }
        if (digits == 0 || port < 1) return "its port is not 1 to 65535";
        // "80/x" passes here, "80x" does not.
        if (*p && *p != '/') return "its port is not a number";
        out->port = (int)port;
    }
    return nullptr;
}
