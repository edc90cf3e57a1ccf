// Writes the port's notification sounds pack: each given file becomes an entry named by its
// file name (the folder cut off), its bytes as they are, in the packs' order of names (compared
// without regard to case). Built for the build machine and run by the build (the sounds
// themselves are made by ffmpeg there). The pack is written under "<out>.part" and moved into
// place whole.
//   make_sounds_pak <out.pak> <file>...
#include <stdio.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/tests/pak_writer.h"

namespace {

bool read_whole(const std::string& path, std::vector<uint8_t>* out) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        out->insert(out->end(), buffer, buffer + n);
    const bool ok = !ferror(file);
    fclose(file);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: make_sounds_pak <out.pak> <file>...\n");
        return 2;
    }
    std::vector<pak_writer::Entry> entries;
    for (int i = 2; i < argc; i++) {
        pak_writer::Entry entry;
        const std::string path = argv[i];
        const size_t cut = path.find_last_of('/');
        entry.name = cut == std::string::npos ? path : path.substr(cut + 1);
        if (entry.name.empty() || entry.name.size() > 63 || !read_whole(path, &entry.bytes) ||
            entry.bytes.empty()) {
            fprintf(stderr, "make_sounds_pak: %s cannot be an entry\n", path.c_str());
            return 1;
        }
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const pak_writer::Entry& a, const pak_writer::Entry& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    const std::vector<uint8_t> pack = pak_writer::pack(entries);
    const std::string out = argv[1], part = out + ".part";
    FILE* file = fopen(part.c_str(), "wb");
    if (!file) {
        fprintf(stderr, "make_sounds_pak: %s cannot be written\n", part.c_str());
        return 1;
    }
    const bool written = fwrite(pack.data(), 1, pack.size(), file) == pack.size();
    if (fclose(file) != 0 || !written || rename(part.c_str(), out.c_str()) != 0) {
        fprintf(stderr, "make_sounds_pak: %s cannot be written\n", out.c_str());
        remove(part.c_str());
        return 1;
    }
    return 0;
}
