// Makes one of the program's data packs at build time: make_packs <pack> <file>... writes the
// files as the pack's entries (named by their file names, in ascending order of the names
// compared without regard to case, no keys); make_packs --icons <pack> <font file> draws the
// button pictures of the icons' name table with the font's letters (tools/make_icons.h).
// Built and run on the build machine, never part of the program. The pack is written beside
// its place as "<pack>.new" and moved over it.
#include "tools/make_icons.h"
#include "tools/pak_writer.h"
#include <algorithm>
#include <stdio.h>
#include <string>
#include <strings.h>
#include <vector>

namespace {

bool read_file(const std::string& path, std::vector<uint8_t>& out) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    const bool ok = !ferror(f);
    fclose(f);
    return ok;
}

int write_pack(const std::string& out, std::vector<pak_writer::Entry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const pak_writer::Entry& a, const pak_writer::Entry& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    const std::vector<uint8_t> pack = pak_writer::pack(entries);
    const std::string fresh = out + ".new";
    FILE* f = fopen(fresh.c_str(), "wb");
    bool ok = f && fwrite(pack.data(), 1, pack.size(), f) == pack.size();
    if (f) ok = fflush(f) == 0 && fclose(f) == 0 && ok;
    if (!ok || rename(fresh.c_str(), out.c_str()) != 0) {
        fprintf(stderr, "make_packs: %s cannot be written\n", out.c_str());
        remove(fresh.c_str());
        return 1;
    }
    printf("make_packs: %s, %zu entries, %zu bytes\n", out.c_str(), entries.size(), pack.size());
    return 0;
}

} // namespace

// The controls' key-name table (base/input_names.cpp, compiled into the maker) reads the
// settings only to parse bindings, which the maker never does.
PortSettings port_settings;

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--icons") == 0) {
        make_icons::Font font;
        if (!read_file(argv[3], font.file) || !font.open()) {
            fprintf(stderr, "make_packs: %s is not a font the maker can read\n", argv[3]);
            return 1;
        }
        std::vector<pak_writer::Entry> entries = make_icons::entries(font);
        return write_pack(argv[2], entries);
    }
    if (argc < 3) {
        fprintf(stderr, "usage: make_packs <pack> <file>... | make_packs --icons <pack> <font file>\n");
        return 2;
    }
    std::vector<pak_writer::Entry> entries;
    for (int i = 2; i < argc; ++i) {
        const std::string path = argv[i];
        const size_t slash = path.find_last_of('/');
        pak_writer::Entry e;
        e.name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (e.name.empty() || e.name.size() > 63) {
            fprintf(stderr, "make_packs: %s: an entry's name must have 1 to 63 bytes\n", path.c_str());
            return 1;
        }
        if (!read_file(path, e.bytes)) {
            fprintf(stderr, "make_packs: %s cannot be read\n", path.c_str());
            return 1;
        }
        if (e.bytes.size() > 0xFFFFFFFFull) {
            fprintf(stderr, "make_packs: %s is too large for a pack entry\n", path.c_str());
            return 1;
        }
        entries.push_back(std::move(e));
    }
    return write_pack(argv[1], entries);
}
