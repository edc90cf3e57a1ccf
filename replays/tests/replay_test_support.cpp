/*
 * Builds replay files and their text parts in memory for tests, and runs a Python script or a
 * single test as a separate process. A Container is turned into bytes by container_bytes, while
 * head_of, with_head and with_body take such bytes apart at fixed offsets, so both sides must
 * agree on the layout: an 8-byte magic, the form at 8, the head's length at 12 and the head from
 * 16. Integers go through put32 and get32, low byte first.
 */
#include "replays/tests/replay_test_support.h"

#include <windows.h>
#include <zlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>

#include "replays/replay_setup.h"
#include "replays/replay_text.h"
#include "runtime/match.h"
#include "base/tests/test_files.h"

namespace replay_test {

namespace {
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(char(uint8_t(v >> (8 * i))));
}
// Copies the text by its length before freeing the buffer, so the result outlives the ReplayText.
std::string taken(ReplayText& t) {
    std::string s(t.data ? t.data : "", t.length);
    replay_text_free(&t);
    return s;
}
} // namespace

std::string pack(const std::string& body, int level) {
    // compressBound gives the worst-case size; compress2 then sets n to the bytes really used, and
    // the resize drops the rest.
    uLongf n = compressBound(uLong(body.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(body.data()),
              uLong(body.size()), level);
    out.resize(n);
    return out;
}

std::string container_bytes(const Container& c) {
    const std::string packed = c.packed.empty() ? pack(c.body) : c.packed;
    std::string s = c.magic;
    put32(s, c.form);
    // A length given in the Container changes only the number written, not the bytes after it, so
    // a test can make a file whose fields disagree with its contents. Any value from 0 up counts
    // as given.
    put32(s, uint32_t(c.head_length >= 0 ? c.head_length : int64_t(c.head.size())));
    s += c.head;
    put32(s, uint32_t(c.body_length >= 0 ? c.body_length : int64_t(c.body.size())));
    put32(s, uint32_t(c.packed_length >= 0 ? c.packed_length : int64_t(packed.size())));
    s += packed;
    return s;
}

std::string head_text(const ReplayHead& head) {
    ReplayText t = {};
    replay_write_head(&t, &head);
    return taken(t);
}

std::string body_text(const MatchSetupRecord& setup, const std::string& pads, const std::string& changes,
                      const std::string& checks) {
    ReplayText t = {};
    replay_text_append_string(&t, "[setup]\n");
    replay_setup_write(&t, &setup);
    return taken(t) + "[pads]\n" + pads + "[changes]\n" + changes + "[checks]\n" + checks;
}

ReplayHead local_head(uint32_t frames) {
    ReplayHead head;
    replay_head_clear(&head);
    head.format = 7;
    snprintf(head.version, sizeof head.version, "2026.12.07.2");
    snprintf(head.build, sizeof head.build, "2026.12.07.2");
    head.edition = 1;
    head.rules = 0xFE5E3F;
    head.stage = 3;
    head.frames = frames;
    for (int side = 0; side < 2; ++side)
        for (int m = 0; m < 4; ++m) {
            // Side 0 gets 0, 4, 8 and side 1 gets 1, 5, 9, so no member is shared; the fourth slot
            // stays empty at -1.
            head.sides[side].team[m] = int8_t(m < 3 ? 4 * m + side : -1);
            head.sides[side].order[m] = int8_t(m < 3 ? m : -1);
            head.sides[side].ratios[m] = int8_t(m < 3 ? 1 : -1);
            head.sides[side].colours[m] = int8_t(m < 3 ? 2 : -1);
        }
    for (int side = 0; side < 2; ++side) {
        head.sides[side].groove = 1;
        head.sides[side].size = 3;
    }
    replay_put_fingerprint(&head);
    return head;
}

std::string online_summary(int stage) {
    ReplayHead head = local_head(600);
    head.stage = stage;
    head.online = 1;
    head.set = 1;
    head.set_ft = 2;
    std::string text = head_text(head);
    // Trailing newlines go first, or the summary would end in '|'.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    for (char& c : text)
        if (c == '\n') c = '|';
    return text;
}

std::vector<std::string> names_in(const std::string& folder, const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    // FindFirstFileA promises no order, so sorting keeps comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string run_python(const std::string& folder, const std::string& script,
                       const std::vector<std::string>& args) {
    static int runs;
    // The counter gives each run in this process its own files, so an earlier run's result is not
    // read back.
    const std::string stem = folder + "\\python_" + std::to_string(runs++);
    test_files::write(stem + ".py", script);
    const std::string result = stem + ".result";
    std::string command = "/usr/bin/python3 '" + test_files::unix_path(stem + ".py") + "' '" +
                          test_files::unix_path(result) + "'";
    // Arguments are passed on unchanged: a caller giving a Windows path must convert it with
    // unix_path first.
    for (const std::string& a : args)
        command += " '" + a + "'";
    if (test_files::run_unix(command, folder) != 0) return std::string();
    return test_files::read(result);
}

int run_child_test(const char* suite_and_name, const char* name, const std::string& value) {
    char program[MAX_PATH];
    if (!GetModuleFileNameA(nullptr, program, sizeof program)) return -1;
    std::string command = std::string("\"") + program + "\" --gtest_filter=" + suite_and_name;
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    // The child inherits this process's environment, so the variable is set before CreateProcessA
    // and removed after it, even when the start failed.
    SetEnvironmentVariableA(name, value.c_str());
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION process = {};
    const BOOL made =
        CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process);
    SetEnvironmentVariableA(name, nullptr);
    if (!made) return -1;
    // Waits at most ten minutes; a child still running then is reported as 259 (STILL_ACTIVE).
    WaitForSingleObject(process.hProcess, 600000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(code);
}

namespace {
uint32_t get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    // The uint8_t cast stops a byte such as 0xFF from being sign-extended over the higher bits.
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(s[at + size_t(i)])) << (8 * i);
    return v;
}
} // namespace

std::string head_of(const std::string& file) {
    return file.substr(16, get32(file, 12));
}

std::string with_head(const std::string& file, const std::string& head) {
    const uint32_t h = get32(file, 12);
    std::string out = file.substr(0, 12);
    put32(out, uint32_t(head.size()));
    return out + head + file.substr(16 + h);
}

// Keeps only the head: magic and form come from Container's defaults, and both body lengths are
// worked out afresh.
std::string with_body(const std::string& file, const std::string& body) {
    const uint32_t h = get32(file, 12);
    Container c;
    c.head = file.substr(16, h);
    c.body = body;
    return container_bytes(c);
}

std::string without_sounds_line(const std::string& text) {
    // The leading newline ties the match to a line's start and is kept: "x=1\nA.sounds=5\ny=2"
    // becomes "x=1\ny=2".
    const size_t at = text.find("\nA.sounds=");
    if (at == std::string::npos) return text;
    const size_t end = text.find('\n', at + 1);
    return text.substr(0, at + 1) + (end == std::string::npos ? std::string() : text.substr(end + 1));
}

} // namespace replay_test
