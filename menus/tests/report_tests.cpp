// Address masking of texts that leave the machine.
#include <gtest/gtest.h>

#include <string>

#include "menus/report.h"

namespace {

// The mask writes into the copy. Returning c_str() builds a new string up to the first zero,
// because the result can be shorter: "fe80::1" has 7 characters and "x:x" has 3.
std::string masked(const char* text) {
    std::string copy = text;
    report_mask_addresses(copy.data());
    return copy.c_str();
}

struct Case {
    const char* in;
    const char* out;
};

TEST(ReportMaskAddresses, DottedQuads) {
    const Case cases[] = {
        {"1.2.3.4", "x.x.x.x"},
        {"peer 192.168.100.200:7000 ok", "peer x.x.x.x:7000 ok"},
        {"(10.0.0.1)", "(x.x.x.x)"},
        {"from 10.0.0.1 to 10.0.0.2", "from x.x.x.x to x.x.x.x"},
        {"1.2.3.4x", "x.x.x.xx"},
        {"v1.2.3.4", "vx.x.x.x"},
        {"model 1.2.3.4", "model x.x.x.x"},
        // Left alone: display modes, versions and other dotted numbers.
        {"mode 1.2.3.4", "mode 1.2.3.4"},
        {"Mode 1.2.3.4", "Mode x.x.x.x"},
        {"2026.12.01.3", "2026.12.01.3"},
        {"1.2.3.4.5", "1.2.3.4.5"},
        {"1.2.3.4567", "1.2.3.4567"},
        {"1.2.3", "1.2.3"},
        {"1..2.3.4", "1..2.3.4"},
        {"1.2.3.", "1.2.3."},
        // Not where a number or an address goes on.
        {"a1.2.3.4", "a1.2.3.4"},
        {"F1.2.3.4", "F1.2.3.4"},
        {"91.2.3.4.", "91.2.3.4."},
        {":1.2.3.4", ":1.2.3.4"},
        {".1.2.3.4", ".1.2.3.4"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(masked(c.in), c.out) << c.in;
}

TEST(ReportMaskAddresses, Ipv6Runs) {
    const Case cases[] = {
        {"fe80::1", "x:x"},
        {"[2001:db8::8a2e:370:7334]:7000", "[x:x]:7000"},
        {"peer 2001:0db8:85a3:0000:0000:8a2e:0370:7334 ok", "peer x:x ok"},
        {"de:ad:be:ef", "x:x"},
        {"1234::", "x:x"},
        {"gfe80::1", "gx:x"},
        {"::ffff:1.2.3.4", "x:x.2.3.4"},
        {"from 10.0.0.1 to fe80::1%3", "from x.x.x.x to x:x%3"},
        // Left alone: too short, times, counters.
        {"::1", "::1"},
        {"a::1", "a::1"},
        {"12:34:56", "12:34:56"},
        {"12:34:56:78", "12:34:56:78"},
        {"ab:cd:ef", "ab:cd:ef"},
        {"abcdef:12", "abcdef:12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(masked(c.in), c.out) << c.in;
}

} // namespace
