#pragma once
// The port log's tests' helpers: an environment variable set for one test, a line scrubbed as
// the log scrubs it, the fixtures of the scrub (names that no line holds unless it means to) and
// of the file (a log never opened, in a fresh folder of its own), and the file's and the ring's
// text. The fixtures connect nothing: the addresses' masking is the start-up's (the shell's
// tests of it derive from them and connect it).
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/tests/test_files.h"

namespace log_fixture {

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        DWORD n = GetEnvironmentVariableA(name, old_, sizeof old_);
        had_ = n > 0 && n < sizeof old_;
        SetEnvironmentVariableA(name, value);
    }
    ~ScopedVariable() { SetEnvironmentVariableA(name_, had_ ? old_ : nullptr); }

  private:
    const char* name_;
    char old_[512];
    bool had_;
};

// Names that no test's line holds unless it means to.
class LogScrub : public ::testing::Test {
  protected:
    ScopedVariable user_{"USERNAME", "Quillfeather"};
    ScopedVariable pc_{"COMPUTERNAME", "FENMARROW"};
};

// Each test starts from a log that was never opened, in a fresh folder of its own.
class LogFile : public LogScrub {
  protected:
    void SetUp() override {
        log_reset_for_tests();
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        static int count;
        folder_ = std::string(temp) + "vexa-log-" + std::to_string(GetCurrentProcessId()) + "-" +
                  std::to_string(++count);
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    }
    void TearDown() override {
        log_reset_for_tests(); // closes the file, so that it can be deleted
        test_files::remove_tree(folder_);
    }
    std::string path(const std::string& name) const { return folder_ + "\\" + name; }

    std::string folder_;
};

inline std::string scrub(const std::string& text) {
    char line[LOG_LINE_MAX + 2];
    EXPECT_LE(text.size(), size_t(LOG_LINE_MAX + 1));
    memcpy(line, text.data(), text.size());
    line[text.size()] = 0;
    size_t length = text.size();
    log_mask_line(line, &length);
    EXPECT_EQ(length, strlen(line));
    return std::string(line, length);
}

struct Case {
    const char* in;
    const char* out;
};

inline std::string read_file(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, n);
    fclose(f);
    return text;
}

// The file's lines without their line ends; the file is in text mode, so every line ends in CR LF.
inline std::vector<std::string> file_lines(const std::string& path) {
    std::string text = read_file(path);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_TRUE(end > start && text[end - 1] == '\r') << "line " << lines.size() << " lacks CR LF";
        lines.push_back(text.substr(start, end - 1 - start));
    }
    EXPECT_EQ(start, text.size()) << "the file ends inside a line";
    return lines;
}

inline std::string ring_text(size_t size = LOG_RING_READ_SIZE) {
    std::vector<char> buffer(size + 1, '#');
    size_t n = log_ring_read(buffer.data(), size);
    EXPECT_EQ(n, strlen(buffer.data()));
    return std::string(buffer.data(), n);
}

} // namespace log_fixture
