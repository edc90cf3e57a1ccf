#pragma once
// Small fixtures of the host services' and the game frame's tests: a fresh temporary folder
// of the test's own, files built in code, and the port log's lines since a mark.
#include "runtime/state.h"
#include "base/log.h"
#include "base/tests/test_files.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>

// Writes one state part into a new buffer and returns its bytes.
inline std::vector<uint8_t> save_part(void (*part)(StateStream*)) {
    StateBuffer buffer = {};
    StateStream stream = state_stream_for_buffer(&buffer, 1);
    part(&stream);
    EXPECT_EQ(stream.ok, 1);
    std::vector<uint8_t> bytes(buffer.data, buffer.data + buffer.length);
    state_buffer_free(&buffer);
    return bytes;
}

// Reads one state part from bytes; returns the stream's ok.
inline int load_part(void (*part)(StateStream*), std::vector<uint8_t> bytes) {
    StateBuffer buffer = {bytes.data(), bytes.size(), bytes.size(), 0};
    StateStream stream = state_stream_for_buffer(&buffer, 0);
    part(&stream);
    return stream.ok;
}

// A new empty folder under the system's temporary folder, removed with its files at the end.
class TempFolder {
  public:
    TempFolder() : path_(test_files::make_temp_folder("test")) {}
    ~TempFolder() { test_files::remove_tree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const char* c_str() const { return path_.c_str(); }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
};

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return;
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

inline std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    int c;
    while ((c = fgetc(file)) != EOF)
        bytes.push_back(uint8_t(c));
    fclose(file);
    return bytes;
}

inline bool file_exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// n bytes that differ from sector to sector and from byte to byte: (i * 7 + i / 2048) & 0xFF,
// never 0 in the first bytes, so zero padding shows.
inline std::vector<uint8_t> patterned(size_t n, uint8_t salt = 1) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 7 + i / 2048 + salt) | 1;
    return bytes;
}

// The port log as the tests see it: opened once per process in a folder of its own (unless
// the code under test opened it), read back from a mark.
class LogReader {
  public:
    LogReader() {
        if (!log_file_path()[0]) {
            static TempFolder* folder = new TempFolder; // kept for the process
            log_open((*folder / "port.log").c_str());
        }
        mark_ = size_now();
    }
    // The text logged since this reader was made (or since the last mark()).
    std::string since() const {
        log_flush();
        std::string text;
        FILE* file = fopen(log_file_path(), "rb");
        if (!file) return text;
        fseek(file, long(mark_), SEEK_SET);
        int c;
        while ((c = fgetc(file)) != EOF)
            text.push_back(char(c));
        fclose(file);
        return text;
    }
    void mark() { mark_ = size_now(); }
    // How many times piece stands in the text since the mark.
    int count(const std::string& piece) const {
        std::string text = since();
        int n = 0;
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }
    bool has(const std::string& piece) const { return count(piece) > 0; }
    // The first line since the mark that holds piece, without its line end; "" when none.
    std::string line_with(const std::string& piece) const {
        std::string text = since();
        size_t at = text.find(piece);
        if (at == std::string::npos) return "";
        size_t start = text.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        size_t end = text.find_first_of("\r\n", at);
        return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

  private:
    static size_t size_now() {
        log_flush();
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(log_file_path(), GetFileExInfoStandard, &data)) return 0;
        return size_t(data.nFileSizeLow);
    }
    size_t mark_ = 0;
};
