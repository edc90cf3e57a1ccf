// The router's texts: SSDP answers, UPnP descriptions, URLs and SOAP envelopes.
#include "online/nat_upnp.h"

#include <stdio.h>
#include <string.h>

// Picks apart what a router sends while a port mapping is set up, and builds the requests that go
// back to it. The data can flow from an SSDP answer through nat_ssdp_location to a description
// URL, which nat_url_split breaks up for connecting and nat_find_control_url uses as the base for
// the control URL. The two SSDP functions take a byte count, while the others need NUL-terminated
// strings. Nothing here does network input or output or keeps state between calls; results go into
// the caller's buffers.
const char* const NAT_SEARCH_TARGETS[6] = {
    "urn:schemas-upnp-org:device:InternetGatewayDevice:1",
    "urn:schemas-upnp-org:device:InternetGatewayDevice:2",
    "urn:schemas-upnp-org:service:WANIPConnection:1",
    "urn:schemas-upnp-org:service:WANIPConnection:2",
    "urn:schemas-upnp-org:service:WANPPPConnection:1",
    "upnp:rootdevice",
};

// The order is the preference, and nat_find_control_url returns the index, so reordering changes
// both which service wins and what a returned number means.
const char* const NAT_SERVICES[3] = {
    "urn:schemas-upnp-org:service:WANIPConnection:2",
    "urn:schemas-upnp-org:service:WANIPConnection:1",
    "urn:schemas-upnp-org:service:WANPPPConnection:1",
};

// Bounded search for text without a NUL: testing i + length against n keeps memcmp inside the
// buffer, even when n is shorter than the wanted text.
static const char* find_in(const char* text, size_t n, const char* what) {
    const size_t length = strlen(what);
    for (size_t i = 0; i + length <= n; i++)
        if (memcmp(text + i, what, length) == 0) return text + i;
    return nullptr;
}

int nat_ssdp_names_gateway(const char* answer, size_t n) {
    // Stops before "upnp:rootdevice", which a UPnP root device of another kind can answer to as
    // well.
    for (int i = 0; i < 5; i++)
        if (find_in(answer, n, NAT_SEARCH_TARGETS[i])) return 1;
    return 0;
}

static char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

int nat_ssdp_location(const char* answer, size_t n, char* out, size_t size) {
    size_t line = 0;
    while (line < n) {
        size_t end = line;
        // Only a CR LF pair ends a line; a last line without one runs to n.
        while (end < n && !(answer[end] == '\r' && end + 1 < n && answer[end + 1] == '\n'))
            end++;
        static const char KEY[] = "location:";
        if (end - line >= sizeof KEY - 1) {
            size_t i = 0;
            while (i < sizeof KEY - 1 && lower(answer[line + i]) == KEY[i])
                i++;
            if (i == sizeof KEY - 1) {
                size_t at = line + i;
                while (at < end && (answer[at] == ' ' || answer[at] == '\t'))
                    at++;
                size_t length = end - at;
                if (length > size - 1) length = size - 1;
                memcpy(out, answer + at, length);
                out[length] = 0;
                // The first matching line decides: if its value is empty the result is 0 and later
                // lines are not tried.
                return length > 0;
            }
        }
        line = end + 2;
    }
    return 0;
}

int nat_url_split(const char* url, char* host, size_t host_size, int* port, char* path, size_t path_size) {
    if (strncmp(url, "http://", 7) != 0 && strncmp(url, "HTTP://", 7) != 0) return 0;
    const char* p = url + 7;
    size_t n = 0;
    while (p[n] && p[n] != ':' && p[n] != '/') {
        const char c = p[n];
        // This set leaves out '@' and '[', so URLs with user information or bracketed IPv6 hosts
        // are refused.
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-'))
            return 0;
        n++;
    }
    if (n == 0 || n >= host_size || n > 127) return 0;
    memcpy(host, p, n);
    host[n] = 0;
    p += n;
    *port = 80;
    if (*p == ':') {
        long value = 0;
        int digits = 0;
        // Six digits at most keep value below 1000000, so it can't overflow before the range
        // check; 65536 is still read whole and refused.
        for (p++; *p >= '0' && *p <= '9' && digits < 6; p++, digits++)
            value = value * 10 + (*p - '0');
        if (digits == 0 || value < 1 || value > 65535) return 0;
        *port = int(value);
    }
    if (*p && *p != '/') return 0;
    const char* rest = *p ? p : "/";
    const size_t length = strlen(rest);
    if (length >= path_size || length > 511) return 0;
    // Refuses blanks and control characters, CR and LF among them, so the path can't break up a
    // request line it is put into.
    for (size_t i = 0; i < length; i++)
        if (uint8_t(rest[i]) <= 0x20 || rest[i] == 0x7F) return 0;
    memcpy(path, rest, length + 1);
    return 1;
}

int nat_find_control_url(const char* description, int first_index, const char* description_url, char* url,
                         size_t url_size, char* service, size_t service_size) {
    // A caller can pass the last result plus 1 to try the next service; from 3 on the loop doesn't
    // run and the result is -1.
    if (first_index < 0) first_index = 0;
    for (int i = first_index; i < 3; i++) {
        const char* type = strstr(description, NAT_SERVICES[i]);
        if (!type) continue;
        const char* start = strstr(type, "<controlURL>");
        if (!start) continue;
        start += strlen("<controlURL>");
        const char* end = strstr(start, "</controlURL>");
        if (!end) continue;
        char control[512];
        size_t length = size_t(end - start);
        if (length >= sizeof control) continue;
        memcpy(control, start, length);
        control[length] = 0;
        int written;
        if (_strnicmp(control, "http", 4) == 0) {
            written = snprintf(url, url_size, "%s", control);
        } else {
            // The description URL's scheme, host and port: up to the first '/' after its first
            // seven characters.
            const size_t base_length = strlen(description_url);
            const char* slash = base_length > 7 ? strchr(description_url + 7, '/') : nullptr;
            const int base = int(slash ? size_t(slash - description_url) : base_length);
            written = snprintf(url, url_size, "%.*s%s%s", base, description_url, control[0] == '/' ? "" : "/",
                               control);
        }
        if (written < 0 || size_t(written) >= url_size) continue;
        snprintf(service, service_size, "%s", NAT_SERVICES[i]);
        return i;
    }
    return -1;
}

// The arguments go in verbatim, so they must already be well-formed XML elements with their text
// escaped.
int nat_soap_body(const char* action, const char* service, const char* arguments, char* out, size_t size) {
    const int n = snprintf(out, size,
                           "<?xml version=\"1.0\"?>"
                           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                           "<s:Body><u:%s xmlns:u=\"%s\">%s</u:%s></s:Body></s:Envelope>",
                           action, service, arguments, action);
    // snprintf returns the length the whole text needs, so n equal to size already means the last
    // character was lost to the NUL.
    return n < 0 || size_t(n) >= size ? -1 : n;
}

int nat_xml_text(const char* text, const char* tag, char* out, size_t size) {
    char open[64], close[64];
    snprintf(open, sizeof open, "<%s>", tag);
    snprintf(close, sizeof close, "</%s>", tag);
    // Emptied first, so out is a valid string even when a tag isn't found. An empty element also
    // leaves it empty, but returns 1.
    out[0] = 0;
    const char* start = strstr(text, open);
    if (!start) return 0;
    start += strlen(open);
    const char* end = strstr(start, close);
    if (!end) return 0;
    size_t length = size_t(end - start);
    if (length > size - 1) length = size - 1;
    memcpy(out, start, length);
    out[length] = 0;
    return 1;
}

int nat_in_shared_range(uint32_t a) {
    return (a & 0xFFC00000u) == 0x64400000u;
}

int nat_in_home_range(uint32_t a) {
    return (a & 0xFF000000u) == 0x0A000000u || (a & 0xFFF00000u) == 0xAC100000u ||
           (a & 0xFFFF0000u) == 0xC0A80000u;
}

int nat_parse_ipv4(const char* text, uint32_t* address) {
    uint32_t value = 0;
    const char* p = text;
    for (int part = 0; part < 4; part++) {
        int digits = 0;
        uint32_t number = 0;
        // Reads up to four digits so that "1234" is caught by the digits check below; leading
        // zeros count as decimal, "010" being 10.
        while (*p >= '0' && *p <= '9' && digits < 4) {
            number = number * 10 + uint32_t(*p - '0');
            p++;
            digits++;
        }
        if (digits == 0 || digits > 3 || number > 255) return 0;
        value = value << 8 | number;
        if (part < 3 && *p++ != '.') return 0;
    }
    if (*p) return 0;
    *address = value;
    return 1;
}
