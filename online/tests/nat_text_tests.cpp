// The readers of what STUN servers and routers send.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "online/lobby_udp.h"
#include "online/nat_upnp.h"

namespace {

// A STUN binding answer under construction.
struct StunAnswer {
    std::vector<uint8_t> bytes;
    // Writes the 20 byte header: type, length, cookie and transaction id. The length stays 0 even
    // when attributes follow, so the cases rest on the size handed to the reader and not on this
    // field.
    explicit StunAnswer(const uint8_t id[12], uint16_t type = 0x0101, uint32_t cookie = 0x2112A442) {
        put16(type);
        put16(0);
        put32(cookie);
        bytes.insert(bytes.end(), id, id + 12);
    }
    // STUN numbers go in network order, high byte first.
    void put16(uint16_t v) {
        bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
    }
    void put32(uint32_t v) {
        put16(uint16_t(v >> 16));
        put16(uint16_t(v));
    }
    // A stated_length of 0 or more replaces the true size in the attribute's header, which lets a
    // case claim more bytes than it has. Returns the answer itself so that calls can be chained.
    StunAnswer& attribute(uint16_t type, const std::vector<uint8_t>& value, int stated_length = -1) {
        put16(type);
        put16(uint16_t(stated_length < 0 ? int(value.size()) : stated_length));
        bytes.insert(bytes.end(), value.begin(), value.end());
        // Attributes start on 4 byte borders, and the padding is not part of the stated length:
        // the 7 byte name below says 7 and takes 8. Counting from the buffer's start works because
        // the header's 20 bytes are a multiple of 4.
        while (bytes.size() % 4)
            bytes.push_back(0);
        return *this;
    }
    // An address attribute's value (family 1 or 2), XORed as XOR-MAPPED-ADDRESS is when xored.
    static std::vector<uint8_t> address(uint8_t family, uint32_t a, uint16_t port, bool xored) {
        if (xored) {
            a ^= 0x2112A442;
            port ^= 0x2112;
        }
        std::vector<uint8_t> v = {0, family, uint8_t(port >> 8), uint8_t(port)};
        for (int i = 0; i < 4; i++)
            v.push_back(uint8_t(a >> (24 - 8 * i)));
        // An IPv6 value is 4 + 16 = 20 bytes. Just its length and family matter here, so the rest
        // of the address is zeros.
        if (family == 2) v.resize(20, 0);
        return v;
    }
};

const uint8_t ID[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const uint32_t HOME = 0xC0A80105; // 192.168.1.5

// The cases that fail are each wrong in one respect, and the reason text is compared too, so that
// a refusal for another cause does not pass.
TEST(StunAnswers, TheFirstIPv4XorMappedAddressIsTaken) {
    struct Case {
        const char* name;
        StunAnswer answer;
        int taken;
        const char* why;
    };
    StunAnswer plain(ID);
    plain.attribute(0x0020, StunAnswer::address(1, HOME, 40000, true));
    // The older server's order: MAPPED-ADDRESS, SOURCE-ADDRESS, CHANGED-ADDRESS and its name first.
    StunAnswer older(ID);
    // The first three attributes hold other addresses in plain form, so a reader that took one of
    // them would not return HOME.
    older.attribute(0x0001, StunAnswer::address(1, 0x01020304, 1, false))
        .attribute(0x0004, StunAnswer::address(1, 0x01020305, 2, false))
        .attribute(0x0005, StunAnswer::address(1, 0x01020306, 3, false))
        .attribute(0x8022, {'s', 't', 'u', 'n', 'd', 0, 0})
        .attribute(0x0020, StunAnswer::address(1, HOME, 40000, true));
    StunAnswer skipped(ID);
    // An IPv6 address and a value too short to hold an address are stepped over, and the search
    // goes on to the third attribute.
    skipped.attribute(0x0020, StunAnswer::address(2, 0x11111111, 9, true))
        .attribute(0x0020, {0, 1, 0, 0})
        .attribute(0x0020, StunAnswer::address(1, HOME, 40000, true));
    StunAnswer past_end(ID);
    // Says 400 bytes where 4 follow. The good address after it must not be reached, since its
    // place can't be known.
    past_end.attribute(0x8022, {'x', 'x', 'x', 'x'}, 400)
        .attribute(0x0020, StunAnswer::address(1, HOME, 40000, true));
    uint8_t other_id[12];
    memcpy(other_id, ID, 12);
    // One differing byte of the twelve is enough to make it another transaction's answer.
    other_id[11] ^= 0xFF;
    StunAnswer wrong_id(other_id);
    wrong_id.attribute(0x0020, StunAnswer::address(1, HOME, 40000, true));
    // The right id and cookie with the type of a request. It needs no attributes, as the type
    // alone gets it refused.
    StunAnswer request(ID, 0x0001);
    StunAnswer no_cookie(ID, 0x0101, 0x12345678);
    StunAnswer only_v6(ID);
    only_v6.attribute(0x0020, StunAnswer::address(2, HOME, 40000, true));
    const Case cases[] = {
        {"plain", plain, 1, ""},
        {"older server", older, 1, ""},
        {"IPv6 and 4 bytes skipped", skipped, 1, ""},
        {"attribute past the end", past_end, 0, "an attribute runs past its end"},
        {"another transaction", wrong_id, 0, "another transaction's"},
        {"a request", request, 0, "not a binding success"},
        {"no cookie", no_cookie, 0, "no magic cookie"},
        {"only IPv6", only_v6, 0, "no IPv4 address mapped"},
    };
    for (const Case& c : cases) {
        uint32_t address = 0;
        uint16_t port = 0;
        const char* why = "";
        EXPECT_EQ(nat_stun_mapped_address(c.answer.bytes.data(), int(c.answer.bytes.size()), ID, &address,
                                          &port, &why),
                  c.taken)
            << c.name;
        // The address and port are checked for a taken answer, the reason for a refused one.
        if (c.taken) {
            EXPECT_EQ(address, HOME) << c.name;
            EXPECT_EQ(port, 40000) << c.name;
        } else {
            EXPECT_STREQ(why, c.why) << c.name;
        }
    }
    const char* why = "";
    uint32_t a;
    uint16_t p;
    // The same good bytes cut to 19, one short of the header.
    EXPECT_EQ(nat_stun_mapped_address(plain.bytes.data(), 19, ID, &a, &p, &why), 0);
    EXPECT_STREQ(why, "shorter than a STUN header");
    uint8_t request_bytes[20];
    nat_stun_request(request_bytes, ID);
    // Type 1 (binding request), length 0 and the magic cookie. The transaction id follows at byte
    // 8 and fills the 20 bytes.
    const uint8_t head[8] = {0, 1, 0, 0, 0x21, 0x12, 0xA4, 0x42};
    EXPECT_EQ(memcmp(request_bytes, head, 8), 0);
    EXPECT_EQ(memcmp(request_bytes + 8, ID, 12), 0);
}

const char DESCRIPTION_IP1[] = "<root><device><serviceList><service><serviceType>urn:schemas-upnp-org:"
                               "service:WANIPConnection:1</serviceType>"
                               "<controlURL>%s</controlURL></service></serviceList></device></root>";

std::string description(const char* control) {
    char text[1024];
    snprintf(text, sizeof text, DESCRIPTION_IP1, control);
    return text;
}

TEST(UpnpTexts, ControlUrlWithAndWithoutItsLeadingSlash) {
    char url[512], service[96];
    const char* base = "http://127.0.0.22:5000/rootDesc.xml";
    // Both forms must give the same URL: a path without its slash is joined to the base's host and
    // port with one put in.
    for (const char* control : {"/ctl/IPConn", "ctl/IPConn"}) {
        EXPECT_EQ(nat_find_control_url(description(control).c_str(), 0, base, url, sizeof url, service,
                                       sizeof service),
                  1);
        EXPECT_STREQ(url, "http://127.0.0.22:5000/ctl/IPConn");
        EXPECT_STREQ(service, "urn:schemas-upnp-org:service:WANIPConnection:1");
    }
    // A full URL is kept as it stands, with the base unused, and its scheme is known in capitals
    // too.
    EXPECT_EQ(nat_find_control_url(description("HTTP://10.0.0.1:80/x").c_str(), 0, base, url, sizeof url,
                                   service, sizeof service),
              1);
    EXPECT_STREQ(url, "HTTP://10.0.0.1:80/x");
    // The number is where to begin in the order of preference: 0 is WANIPConnection:2, 1 is
    // WANIPConnection:1 and 2 is WANPPPConnection:1. Beginning at 2 passes over the one service
    // this description has, hence -1.
    EXPECT_EQ(
        nat_find_control_url(description("/x").c_str(), 2, base, url, sizeof url, service, sizeof service),
        -1);
    // The PPP service stands first in the text, yet beginning at 0 finds ip2: preference decides,
    // not position. The index returned lets a caller go on from the next one, as beginning at 1
    // then finds /ppp and returns 2.
    const std::string both =
        "<s>urn:schemas-upnp-org:service:WANPPPConnection:1<controlURL>/ppp</controlURL></s>"
        "<s>urn:schemas-upnp-org:service:WANIPConnection:2<controlURL>/ip2</controlURL></s>";
    EXPECT_EQ(nat_find_control_url(both.c_str(), 0, base, url, sizeof url, service, sizeof service), 0);
    EXPECT_STREQ(url, "http://127.0.0.22:5000/ip2");
    EXPECT_EQ(nat_find_control_url(both.c_str(), 1, base, url, sizeof url, service, sizeof service), 2);
    EXPECT_STREQ(url, "http://127.0.0.22:5000/ppp");
    // The service is there, but a control URL without its closing tag counts as none.
    EXPECT_EQ(nat_find_control_url("urn:schemas-upnp-org:service:WANIPConnection:1<controlURL>/unclosed", 0,
                                   base, url, sizeof url, service, sizeof service),
              -1);
}

TEST(UpnpTexts, SsdpAnswersUrlsAndSoap) {
    // The header's name is in small letters and has several spaces after it, and both must be
    // accepted.
    const std::string answer =
        "HTTP/1.1 200 OK\r\nST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n"
        "location:   http://127.0.0.22:5000/desc.xml\r\n\r\n";
    char location[512];
    EXPECT_EQ(nat_ssdp_location(answer.data(), answer.size(), location, sizeof location), 1);
    EXPECT_STREQ(location, "http://127.0.0.22:5000/desc.xml");
    EXPECT_EQ(nat_ssdp_names_gateway(answer.data(), answer.size()), 1);
    const std::string printer = "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\nLOCATION: http://x/\r\n\r\n";
    EXPECT_EQ(nat_ssdp_names_gateway(printer.data(), printer.size()), 0);
    // The first 20 bytes end right after "ST:", so the LOCATION further on in the same string must
    // not be seen: the length rules, not the terminator.
    EXPECT_EQ(nat_ssdp_location(printer.data(), 20, location, sizeof location), 0);

    char host[128], path[512];
    int port = 0;
    EXPECT_EQ(nat_url_split("http://127.0.0.22:5000/a/b", host, sizeof host, &port, path, sizeof path), 1);
    EXPECT_STREQ(host, "127.0.0.22");
    EXPECT_EQ(port, 5000);
    EXPECT_STREQ(path, "/a/b");
    // Without a port or a path the defaults are 80 and "/".
    EXPECT_EQ(nat_url_split("http://router", host, sizeof host, &port, path, sizeof path), 1);
    EXPECT_EQ(port, 80);
    EXPECT_STREQ(path, "/");
    // Port 65536 is one past the highest and 0 is no port to connect to. The others have a scheme
    // other than http, a user name or a space.
    for (const char* bad : {"https://a/", "http://a b/", "http://a:0/", "http://a:65536/", "http://user@a/",
                            "http://a/with space", "ftp://a/"})
        EXPECT_EQ(nat_url_split(bad, host, sizeof host, &port, path, sizeof path), 0) << bad;

    char body[1024];
    ASSERT_GT(nat_soap_body("GetExternalIPAddress", "urn:schemas-upnp-org:service:WANIPConnection:1", "",
                            body, sizeof body),
              0);
    EXPECT_STREQ(
        body, "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:GetExternalIPAddress "
              "xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\"></u:GetExternalIPAddress></s:Body>"
              "</s:Envelope>");
    // 2000 characters can't fit in 1024, and a body that does not fit is refused with -1 and not
    // cut short.
    EXPECT_EQ(nat_soap_body("A", "s", std::string(2000, 'x').c_str(), body, sizeof body), -1);
    char text[16];
    EXPECT_EQ(nat_xml_text("<e><errorCode>718</errorCode></e>", "errorCode", text, sizeof text), 1);
    EXPECT_STREQ(text, "718");
    // The closing tag is looked for after the opening one, so the "1" between them in the wrong
    // order is not a value.
    EXPECT_EQ(nat_xml_text("</errorCode>1<errorCode>", "errorCode", text, sizeof text), 0);
    // Unlike the SOAP body, a long value is cut to the buffer: 15 of the 20 digits and the
    // terminator, still reported as found.
    EXPECT_EQ(nat_xml_text("<errorCode>12345678901234567890</errorCode>", "errorCode", text, sizeof text), 1);
    EXPECT_EQ(strlen(text), 15u);
}

// The cases sit on both sides of the borders: 100.64 to 100.127 is shared, 172.16 to 172.31 is
// home. No address is in both, which keeps CGNAT apart from a second router at home.
TEST(NatRanges, SharedAndHomeAddresses) {
    struct Case {
        const char* text;
        int shared, home;
    };
    const Case cases[] = {{"100.64.0.0", 1, 0},     {"100.127.255.255", 1, 0}, {"100.128.0.1", 0, 0},
                          {"100.63.255.255", 0, 0}, {"10.1.2.3", 0, 1},        {"172.16.0.1", 0, 1},
                          {"172.31.255.255", 0, 1}, {"172.32.0.1", 0, 0},      {"192.168.7.7", 0, 1},
                          {"203.0.113.5", 0, 0}};
    for (const Case& c : cases) {
        uint32_t a = 0;
        ASSERT_EQ(nat_parse_ipv4(c.text, &a), 1) << c.text;
        EXPECT_EQ(nat_in_shared_range(a), c.shared) << c.text;
        EXPECT_EQ(nat_in_home_range(a), c.home) << c.text;
    }
    uint32_t a;
    // Too few or too many parts, a part above 255, text after the end, nothing at all, an empty
    // part and a part of four digits.
    for (const char* bad : {"1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4x", "", "1..2.3", "0001.2.3.4"})
        EXPECT_EQ(nat_parse_ipv4(bad, &a), 0) << bad;
}

} // namespace
