// The port log's scrub as the start-up connects it: the addresses masked (the reports' masking,
// which app_connect_base gives the log) in a line scrubbed alone and in the lines the log keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "base/tests/log_fixture.h"
#include "shell/app_connect.h"

namespace {

using log_fixture::Case;
using log_fixture::file_lines;
using log_fixture::ring_text;
using log_fixture::scrub;

class LogScrub : public log_fixture::LogScrub {
  protected:
    LogScrub() { app_connect_base(); } // the address masking
};

class LogFile : public log_fixture::LogFile {
  protected:
    LogFile() { app_connect_base(); }
};

TEST_F(LogScrub, AddressesAreMasked) {
    const Case cases[] = {
        {"online: peer 192.168.1.20:7000 answered\n", "online: peer x.x.x.x:7000 answered\n"},
        {"online: peer [2001:db8::8a2e:370:7334]:7000\n", "online: peer [x:x]:7000\n"},
        {"window: mode 1.2.3.4\n", "window: mode 1.2.3.4\n"},
        {"online: version 2026.12.01.3 at 12:34:56\n", "online: version 2026.12.01.3 at 12:34:56\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scrub(c.in), c.out) << c.in;
}

TEST_F(LogFile, LinesAreScrubbedBeforeTheyAreStored) {
    log_open(path("port.log").c_str());
    log_line("online: %s at %s from C:\\Users\\%s\\vexa.ini", "Quillfeather", "10.0.0.7", "quillfeather");
    log_flush();
    std::vector<std::string> lines = file_lines(path("port.log"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "online: <user> at x.x.x.x from vexa.ini");
    EXPECT_EQ(ring_text(), lines[1] + "\n");
}

} // namespace
