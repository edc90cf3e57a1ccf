/*
 * Builds what the import tests feed to the importer and lays it out on disk. Small little-endian
 * writers make up the archive, the disc image and the recipe; standard_collection() fills a
 * TestCollection with them, and its write() puts the whole tree in place and fills the file table.
 * StagedImport instead sets import_state directly, so that single items can be tried. The
 * importer's state, the settings and the file table are shared by the whole process, so only one
 * such setup can be in use at a time. The sound media are made once by ffmpeg and then reused.
 */
#include "setup/tests/setup_test_support.h"

#include <windows.h>
#include <bcrypt.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>

#include "runtime/game_tables.h"
#include "base/cfg.h"

namespace setup_test {

namespace {

// Low byte first, whatever the machine's own order: 0x80000000 is written as 00 00 00 80.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; i++)
        b.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put_float(std::vector<uint8_t>& b, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    put32(b, v);
}
// Fills a field of fixed size: a short name is padded with zeros, a longer one is cut, and one of
// exactly that size has no closing zero.
void put_name(std::vector<uint8_t>& b, const std::string& name, size_t size) {
    for (size_t i = 0; i < size; i++)
        b.push_back(i < name.size() ? uint8_t(name[i]) : 0);
}
void append(std::vector<uint8_t>& b, const std::vector<uint8_t>& more) {
    b.insert(b.end(), more.begin(), more.end());
}
// The caller must see to it that four bytes are there, as nothing is checked. Each byte is widened
// before its shift, so a set top bit stays unsigned.
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Up to the next multiple of 32: 304 gives 320, and 320 stays 320.
uint32_t round32(uint32_t n) {
    return (n + 31) & ~31u;
}
// The sizes are compared first, as the comparison alone covers only the length of the first name
// and would accept a longer second one.
bool same_folded(const std::string& a, const std::string& b) {
    return a.size() == b.size() && _strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

} // namespace

// With a length of -1 the returned count includes the closing zero, hence n - 1. A failed
// conversion returns 0 and gives an empty text.
std::wstring wide(const std::string& text) {
    std::wstring out(text.size() + 1, L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), int(out.size()));
    out.resize(n > 0 ? size_t(n - 1) : 0);
    return out;
}

std::string narrow(const std::wstring& text) {
    // Room for four bytes a character, as one wide character can become several in the ANSI code
    // page.
    std::string out(text.size() * 4 + 1, '\0');
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), int(out.size()), nullptr, nullptr);
    out.resize(n > 0 ? size_t(n - 1) : 0);
    return out;
}

std::vector<uint8_t> zlib_pack(const std::vector<uint8_t>& bytes) {
    // compressBound gives the worst case to allocate; compress2 then puts the real length in size,
    // and the buffer is cut to it.
    uLongf size = compressBound(uLong(bytes.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), 6);
    out.resize(size);
    return out;
}

std::vector<uint8_t> sha256(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> digest(32);
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    // The whole hash in one call. The cast is there only because the parameter is not const; the
    // input is just read.
    BCryptHash(algorithm, nullptr, 0, const_cast<PUCHAR>(bytes.data()), ULONG(bytes.size()), digest.data(),
               32);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return digest;
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char two[3];
    for (uint8_t b : bytes) {
        snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

int unix_command(const std::string& command) {
    static const std::string folder = test_temp_dir();
    return test_files::run_unix(command, folder);
}

// The first call makes the media or finds them made; later calls return the remembered folder at
// once.
const std::string& media_folder(void) {
    static std::string folder;
    if (!folder.empty()) return folder;
    char here[MAX_PATH];
    GetCurrentDirectoryA(sizeof here, here);
    folder = std::string(here) + "\\media";
    // The marker is written last and only after every ffmpeg command succeeded, so a folder left
    // half made is made again and not used.
    const std::string ready = folder + "\\ready-2";
    // One program makes the media; the others wait for it (the lock spans the test prefix).
    HANDLE lock = CreateMutexA(nullptr, FALSE, "vexa-setup-tests-media");
    WaitForSingleObject(lock, 300000);
    // Looked at only once the lock is held: a program that waited finds the marker and skips the
    // work.
    if (!test_files::exists(ready)) {
        CreateDirectoryA(folder.c_str(), nullptr);
        // The bitexact flags and the dropped metadata keep encoder details that vary between
        // installations out of the files.
        const std::string f = "ffmpeg -nostdin -v error -y -fflags +bitexact";
        const std::string exact = " -flags:a +bitexact -map_metadata -1 ";
        // Half a second at 22050 Hz, which is 11025 samples. common_bank() and stage_bank() choose
        // their ranges by this length.
        const std::string two_tones = "aevalsrc=0.3*sin(2*PI*440*t)+0.2*sin(2*PI*1250*t):s=22050:d=0.5";
        // The commands are chained with &&, so the first failure ends the chain and its exit code
        // keeps the marker from being written. The quotes keep the shell from reading the brackets
        // and stars of the formulas.
        const std::string command =
            "cd '" + test_files::unix_path(folder) + "' && " + f + " -f lavfi -i '" + two_tones +
            "' -ac 1 -c:a pcm_s16le" + exact + "pcm.wav && " + f + " -f lavfi -i '" + two_tones +
            "' -ac 1 -c:a adpcm_ms" + exact + "ms.wav && " + f +
            " -f lavfi -i 'aevalsrc=0.3*sin(2*PI*440*t)|0.3*sin(2*PI*660*t):s=22050:d=0.5' -c:a pcm_s16le" +
            exact + "stereo.wav && " + f +
            " -f lavfi -i 'aevalsrc=0.4*sin(2*PI*330*t)+0.2*sin(2*PI*1000*t):s=48000:d=2' -ac 1 -c:a "
            "libvorbis "
            "-q:a 5" +
            exact + "-f ogg mono.ogg && " + f +
            " -f lavfi -i "
            "'aevalsrc=0.4*sin(2*PI*330*t)|0.3*sin(2*PI*520*t)+0.1*sin(2*PI*3000*t):s=48000:d=2' "
            "-c:a libvorbis -q:a 5" +
            exact + "-f ogg stereo.ogg";
        if (unix_command(command) == 0) test_files::write(ready, "made by ffmpeg\n");
    }
    ReleaseMutex(lock);
    CloseHandle(lock);
    return folder;
}

std::vector<uint8_t> media(const char* name) {
    return test_read_file(media_folder() + "\\" + name);
}

// The layout is an 8-byte head, then 80 bytes of directory for each entry, then the data in the
// same order.
std::vector<uint8_t> TestArc::build() const {
    std::vector<uint8_t> b = {'A', 'R', 'C', 0};
    put16(b, 7);
    put16(b, uint32_t(entries.size()));
    const size_t directory = b.size();
    // The directory's room is taken first and filled in later, as an entry's offset is known only
    // when its data is appended.
    b.resize(directory + 80 * entries.size(), 0);
    for (size_t i = 0; i < entries.size(); i++) {
        const TestArcEntry& e = entries[i];
        const std::vector<uint8_t> stored = e.packed ? zlib_pack(e.bytes) : e.bytes;
        const uint32_t at = uint32_t(b.size());
        append(b, stored);
        std::vector<uint8_t> d;
        put_name(d, e.name, 64);
        put32(d, e.type);
        put32(d, uint32_t(stored.size()));
        // The top bit marks a packed entry and the rest is the unpacked length: 50 bytes packed
        // are written as 0x80000032.
        put32(d, uint32_t(e.bytes.size()) | (e.packed ? 0x80000000u : 0));
        put32(d, at);
        // The 64 bytes of name and four words make exactly 80. The place is worked out anew from
        // the index, because appending data may have moved the buffer.
        memcpy(&b[directory + 80 * i], d.data(), 80);
    }
    return b;
}

std::vector<uint8_t> placeholder_bytes(void) {
    std::vector<uint8_t> b(304, 0x33);
    const uint8_t head[8] = {0x10, 0x00, 0xE8, 0x0C, 0x01, 0x00, 0x00, 0x00};
    memcpy(b.data(), head, 8);
    return b;
}

// Each row is a 32-bit size followed by up to 16 bytes of name. Rows without a file stay zero, and
// files beyond the table's rows are left out.
void place_file_table(const std::vector<TestDiscFile>& files) {
    std::vector<uint8_t> table(GAME_FILE_TABLE_ROWS * GAME_FILE_TABLE_ROW_SIZE, 0);
    for (size_t i = 0; i < files.size() && i < GAME_FILE_TABLE_ROWS; i++) {
        uint8_t* row = &table[i * GAME_FILE_TABLE_ROW_SIZE];
        const uint32_t size = files[i].table_size;
        memcpy(row, &size, 4);
        memcpy(row + 4, files[i].name.c_str(), std::min<size_t>(files[i].name.size(), 16));
    }
    game_data_test_fill_table(game_table_file_table(), table.data(), table.size());
    // From here on the importer asks the game's own table, which has just been filled with these
    // rows.
    import_file_table = game_table_file_table;
}

// An AFS archive behind a prefix of filler bytes. The offsets in its records count from the letter
// A of the magic and not from the start of the buffer, so they hold for any prefix.
std::vector<uint8_t> build_vexa(const std::vector<TestDiscFile>& files, size_t prefix) {
    std::vector<uint8_t> b(prefix, 0x5C);
    const size_t afs = b.size();
    b.push_back('A');
    b.push_back('F');
    b.push_back('S');
    b.push_back(0);
    put32(b, uint32_t(files.size()));
    const size_t records = b.size();
    b.resize(records + 8 * files.size(), 0);
    // The first file starts on a multiple of 2048 in the whole buffer, prefix included, and the
    // later ones on multiples of 32.
    b.resize((b.size() + 2047) & ~size_t(2047), 0);
    for (size_t i = 0; i < files.size(); i++) {
        const uint32_t offset = uint32_t(b.size() - afs), size = uint32_t(files[i].bytes.size());
        memcpy(&b[records + 8 * i], &offset, 4);
        // The record holds the file's true size; the padding added after the bytes is not counted.
        memcpy(&b[records + 8 * i + 4], &size, 4);
        append(b, files[i].bytes);
        b.resize((b.size() + 31) & ~size_t(31), 0);
    }
    return b;
}

// Reads the sample table back out of a finished bank. The word at 60 gives the table's place, and
// the table starts with the number of records less one, followed by records of 16 bytes.
std::vector<TestSampleArea> dtpk_sample_areas(const std::vector<uint8_t>& image) {
    std::vector<TestSampleArea> areas;
    const uint32_t table = get32(image, 60);
    const uint32_t count = get32(image, table) + 1;
    for (uint32_t i = 0; i < count; i++) {
        // The low 23 bits are the offset and the top 9 the format: 0x01000040 is offset 0x40 with
        // format 2. The length is the record's last word.
        const uint32_t word = get32(image, table + 4 + 16 * i);
        areas.push_back({word & 0x7FFFFF, get32(image, table + 4 + 16 * i + 12), word >> 23});
    }
    return areas;
}

// Builds a bank with one tone for each sample and one slot over each sample. The slots are read
// from the finished image, so they match wherever the builder put the samples.
TestBank dtpk_bank(const std::string& name, const std::vector<TestSampleShape>& samples, uint8_t fill) {
    DtpkBuilder builder;
    for (const TestSampleShape& shape : samples) {
        TestSampleData data;
        data.format = shape.format;
        data.data.assign(shape.bytes, fill);
        builder.samples.push_back(data);
        // Before the push the number of tones equals the index of the sample just added, so each
        // tone plays its own sample.
        builder.tones.push_back(TestTone().sample(uint8_t(builder.tones.size())));
    }
    TestBank bank;
    bank.name = name;
    bank.image = builder.build();
    for (const TestSampleArea& area : dtpk_sample_areas(bank.image))
        bank.slots.push_back(slot_over(area));
    return bank;
}

TestSlot slot_over(const TestSampleArea& area) {
    TestSlot s;
    s.offset = area.offset;
    s.length = area.length;
    s.format = area.format;
    return s;
}

// Two samples go into each byte, four bits apiece, hence twice as many zeros as bytes wanted.
std::vector<uint8_t> adpcm_silence(size_t bytes) {
    std::vector<int16_t> zeros(bytes * 2, 0);
    std::vector<uint8_t> out(bytes);
    import_encode_adpcm(zeros.data(), zeros.size(), out.data());
    return out;
}

// The ADX prediction coefficients in fixed point, where 4096 stands for 1. For a cutoff of 500 at
// 44100 Hz, c is about 0.89529, so k1 is 7334 and k2 is -3284. As k2 is negative, floor matters: a
// plain cast would cut it to -3283.
void adx_coefficients(uint32_t cutoff, uint32_t rate, int32_t* k1, int32_t* k2) {
    const double pi = 3.14159265358979323846;
    const double a = sqrt(2.0) - cos(2.0 * pi * cutoff / rate);
    const double b = sqrt(2.0) - 1.0;
    const double c = (a - sqrt((a + b) * (a - b))) / b;
    *k1 = int32_t(floor(c * 8192.0));
    *k2 = int32_t(floor(c * c * -4096.0));
}

TestTrack adx_track(const std::string& name, const std::string& source, const std::vector<uint8_t>& ogg,
                    uint32_t channels, uint32_t rate, uint32_t samples_per_channel) {
    TestTrack t;
    t.name = name;
    t.source = source;
    t.ogg = ogg;
    t.channels = channels;
    t.rate = rate;
    t.samples_per_channel = samples_per_channel;
    AdxBuilder head;
    head.channels = channels;
    head.rate = rate;
    head.cutoff = 500;
    head.total_samples = samples_per_channel;
    head.end_marker = 0;
    t.head = head.build();
    t.head_length = uint32_t(t.head.size());
    // A frame holds 32 samples of one channel in 18 bytes, and a partly filled one counts whole:
    // 88200 samples need 2757 frames, or 49626 bytes in mono.
    const uint32_t frames = (samples_per_channel + 31) / 32;
    t.frame_bytes = frames * channels * 18;
    // The tail is one 18-byte closing frame for each channel, marked by its first two bytes and
    // otherwise zero.
    for (uint32_t c = 0; c < channels; c++) {
        std::vector<uint8_t> end(18, 0);
        end[0] = 0x80;
        end[1] = 0x01;
        append(t.tail, end);
    }
    t.output_size = t.head_length + t.frame_bytes + uint32_t(t.tail.size());
    // The cutoff must be the one written in the head above, or the coefficients would not belong
    // to the stream that the head describes.
    adx_coefficients(500, rate, &t.k1, &t.k2);
    return t;
}

// Writes the banks, then the tracks, then the tail with the digests. Nothing is checked, so tests
// can also describe recipes that must be refused.
std::vector<uint8_t> TestRecipe::build() const {
    std::vector<uint8_t> b = {'K', 'S', 'T', 'R', 'S', 'N', 'D', 0};
    put32(b, 2);
    put32(b, uint32_t(banks.size()));
    for (const TestBank& bank : banks) {
        put_name(b, bank.name, 16);
        put32(b, uint32_t(bank.image.size()));
        // A test may give its own packed bytes, which need not unpack to the image. The length
        // written before them is still that of the image.
        const std::vector<uint8_t> packed =
            bank.packed_image.empty() ? zlib_pack(bank.image) : bank.packed_image;
        put32(b, uint32_t(packed.size()));
        append(b, packed);
        put32(b, uint32_t(bank.slots.size()));
        for (const TestSlot& s : bank.slots) {
            put32(b, s.offset);
            put32(b, s.length);
            b.push_back(uint8_t(s.format));
            b.push_back(s.is_long ? 1 : 0);
            put16(b, 0);
            // A short slot ends here after 12 bytes; only a long one goes on with its wave, range
            // and levels.
            if (!s.is_long) continue;
            put_name(b, s.wave, 32);
            put32(b, s.first);
            put32(b, s.taken);
            put32(b, s.resampled);
            put32(b, uint32_t(s.shift));
            put_float(b, s.rate);
            put_float(b, s.target_rms);
            for (float g : s.gains)
                put_float(b, g);
        }
    }
    put32(b, uint32_t(tracks.size()));
    for (const TestTrack& t : tracks) {
        put_name(b, t.name, 16);
        put_name(b, t.source, 16);
        // The signed coefficients are written by their bits, so a negative k2 comes back unchanged
        // when read as signed.
        for (uint32_t v : {t.output_size, t.head_length, t.frame_bytes, t.samples_per_channel, t.channels,
                           t.rate, uint32_t(t.k1), uint32_t(t.k2), uint32_t(t.head.size())})
            put32(b, v);
        append(b, t.head);
        put32(b, uint32_t(t.tail.size()));
        append(b, t.tail);
        put32(b, uint32_t(t.offset));
        put_float(b, t.gain);
    }
    std::vector<uint8_t> zero(32, 0);
    append(b, archive_digest.empty() ? zero : archive_digest);
    append(b, effects_digest.empty() ? zero : effects_digest);
    // The count a second time, in front of the track digests. The parser refuses a recipe in which
    // it differs from the records' count.
    put32(b, uint32_t(tracks.size()));
    for (size_t i = 0; i < tracks.size(); i++)
        append(b, i < track_digests.size() ? track_digests[i] : zero);
    return b;
}

// The bank's name without its ending, in small letters, becomes the folder: "SND_COMN.BIN" and
// "se_a" give "sound\se\vexa\snd_comn\wav\se_a".
std::string wave_entry(const std::string& bank, const std::string& wave) {
    std::string folder;
    for (char c : bank) {
        if (c == '.') break;
        // Through unsigned char, because tolower is undefined for negative values, which a plain
        // char may hold.
        folder += char(tolower(static_cast<unsigned char>(c)));
    }
    return "sound\\se\\vexa\\" + folder + "\\wav\\" + wave;
}

std::vector<uint8_t> TestCollection::vexa() const {
    // The words are laid over the finished image, so a test can damage a record that build_vexa
    // wrote. Their offsets count from the buffer's start, prefix included.
    std::vector<uint8_t> b = build_vexa(disc, vexa_prefix);
    for (const auto& word : vexa_words)
        memcpy(&b[word.first], &word.second, 4);
    return b;
}

// Hashes the bytes of every wave the long slots use, in the order of the sorted names and each
// name once, even if several slots share it. A name without an entry in waves adds nothing.
std::vector<uint8_t> TestCollection::effects_digest() const {
    std::vector<std::string> names;
    for (const TestBank& bank : recipe.banks)
        for (const TestSlot& s : bank.slots)
            if (s.is_long) names.push_back(wave_entry(bank.name, s.wave));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<uint8_t> all;
    for (const std::string& name : names)
        for (const TestArcEntry& e : waves)
            if (same_folded(e.name, name)) {
                append(all, e.bytes);
                break;
            }
    return sha256(all);
}

void TestCollection::write(const std::string& folder, const std::string& program_folder) {
    // CreateDirectoryA makes one level at a time, so each parent stands before its children.
    for (const char* sub : {"nativeDX11x64", "nativeDX11x64\\arc", "nativeDX11x64\\arc\\pc",
                            "nativeDX11x64\\sound", "nativeDX11x64\\sound\\bgm",
                            "nativeDX11x64\\sound\\bgm\\vexa", "nativeDX11x64\\sound\\bgm\\vexa\\wav"})
        CreateDirectoryA((folder + "\\" + sub).c_str(), nullptr);
    const std::vector<uint8_t> unpacked = vexa();
    TestArc game;
    // The extra entries go in before the real one. The standard collection has a "BIN\VEXA" among
    // them, and as the last of equal names is found, the real data must come after it.
    game.entries = game_extra;
    game.entries.push_back({"bin\\vexa", 0, unpacked, true});
    test_write_file(folder + "\\nativeDX11x64\\arc\\pc\\game_10.arc", game.build());
    TestArc sound;
    sound.entries = waves;
    test_write_file(folder + "\\nativeDX11x64\\arc\\pc\\game_1s.arc", sound.build());
    TestRecipe r = recipe;
    // Digests the test left empty are taken from the data just written; ones it set are kept, so
    // that it can ask for a mismatch.
    if (r.archive_digest.empty()) r.archive_digest = sha256(unpacked);
    if (r.effects_digest.empty()) r.effects_digest = effects_digest();
    for (size_t i = r.track_digests.size(); i < r.tracks.size(); i++)
        r.track_digests.push_back(sha256(r.tracks[i].ogg));
    for (const TestTrack& t : r.tracks)
        test_write_file(folder + "\\nativeDX11x64\\sound\\bgm\\vexa\\wav\\" + t.file_prefix + "_snd_" +
                            t.source + ".sngw",
                        t.ogg);
    CreateDirectoryA((program_folder + "\\data").c_str(), nullptr);
    CreateDirectoryA((program_folder + "\\data\\ASSETS").c_str(), nullptr);
    test_write_file(program_folder + "\\data\\ASSETS\\kstr_sounds.bin", r.build());
    import_forget_recipe();
    place_file_table(disc);
}

namespace {

// The same size and seed give the same bytes. The plain formula repeats every 256 bytes, so every
// 251st byte is mixed with a random one to break the period.
std::vector<uint8_t> pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> b(n);
    TestRandom random(seed);
    for (size_t i = 0; i < n; i++)
        b[i] = uint8_t((i * 7 + seed) ^ (i % 251 == 0 ? random.next() : 0));
    return b;
}

TestBank common_bank(void) {
    TestBank bank = dtpk_bank("SND_COMN.BIN", {{0, 4000}, {2, 1000}, {1, 800}, {2, 400}, {0, 600}}, 0xAA);
    // Returns a copy, so a slot can be changed below without touching the bank's list until that
    // is replaced.
    auto slot = [&](int i) { return bank.slots[i]; };
    TestSlot a = slot(0);
    a.is_long = true;
    a.wave = "se_a";
    // All of se_a, which is the 11025 samples of pcm.wav.
    a.taken = 11025;
    a.resampled = 2000;
    TestSlot b = slot(1);
    b.is_long = true;
    b.wave = "se_b";
    b.first = 100;
    b.taken = 8000;
    b.resampled = 1800;
    b.shift = 100;
    b.gains[0] = 3.0f;
    b.gains[12] = -6.0f;
    // Uses se_a a second time, from the middle, so one wave serves two slots and still enters the
    // effects digest only once.
    TestSlot e = slot(4);
    e.is_long = true;
    e.wave = "se_a";
    e.first = 5000;
    e.taken = 600;
    e.resampled = 300;
    e.shift = -10;
    bank.slots = {a, b, slot(2), slot(3), e};
    return bank;
}

TestBank stage_bank(void) {
    TestBank bank = dtpk_bank("SND_ST00.BIN", {{0, 600}, {2, 200}, {0, 64}}, 0x77);
    TestSlot stereo = bank.slots[0];
    stereo.is_long = true;
    stereo.wave = "se_st";
    stereo.taken = 5000;
    stereo.resampled = 300;
    TestSlot beyond = bank.slots[1];
    beyond.is_long = true;
    beyond.wave = "se_a";
    // Far past the end of se_a, which has 11025 samples, so the range holds no sound at all.
    beyond.first = 999999;
    beyond.taken = 100;
    beyond.resampled = 400;
    TestSlot past; // runs past the bank's end: the base image's bytes stay
    past.offset = uint32_t(bank.image.size()) - 10;
    past.length = 64;
    TestSlot wraps; // its place wraps 32 bits
    // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, so an end worked out in 32 bits would seem to lie
    // inside the bank.
    wraps.offset = 0xFFFFFFF0u;
    wraps.length = 0x20;
    bank.slots = {stereo, beyond, past, wraps};
    return bank;
}

} // namespace

TestCollection standard_collection(void) {
    TestCollection c;
    c.recipe.banks = {common_bank(), stage_bank()};
    // The ogg files run for two seconds at 48000 Hz. The sample counts are the same two seconds at
    // 44100 and 22050 Hz, so both tracks have to be resampled.
    c.recipe.tracks = {adx_track("ADX_T01.BIN", "t01", media("mono.ogg"), 1, 44100, 88200),
                       adx_track("ADX_T02.BIN", "t02", media("stereo.ogg"), 2, 22050, 44100)};
    c.recipe.tracks[0].offset = 500;
    c.recipe.tracks[1].offset = -1000;
    c.recipe.tracks[1].gain = 0.8f;
    c.recipe.tracks[1].file_prefix = "07";
    // Packed and plain entries take turns. There is an se_a under each bank's folder, so the
    // bank's name has to take part in the lookup.
    c.waves = {{wave_entry("SND_COMN.BIN", "se_a"), ARC_WAVE_TYPE, media("pcm.wav"), true},
               {wave_entry("SND_COMN.BIN", "se_b"), ARC_WAVE_TYPE, media("ms.wav"), false},
               {wave_entry("SND_ST00.BIN", "se_st"), ARC_WAVE_TYPE, media("stereo.wav"), true},
               {wave_entry("SND_ST00.BIN", "se_a"), ARC_WAVE_TYPE, media("pcm.wav"), false},
               {"sound\\other\\unused", 5, {1, 2, 3}, false}};
    c.game_extra = {{"bin\\readme", 0, pattern(100, 1), false}, {"BIN\\VEXA", 0, pattern(50, 2), true}};
    c.disc.resize(GAME_FILE_TABLE_ROWS);
    c.disc[0] = {"AICADRV.BIN", round32(63432), placeholder_bytes()};
    c.disc[1] = {"1ST_READ.BIN", round32(2387249), pattern(2387249, 3)};
    // The table's 320 is simply these 304 bytes rounded up to 32. For the driver, the banks and
    // the tracks the table gives a far larger size than the disc image holds.
    c.disc[2] = {"ASK.BIN", 320, placeholder_bytes()};
    // The banks' and tracks' rows carry the size of the finished output, rounded up to 32.
    c.disc[3] = {"SND_COMN.BIN", round32(uint32_t(c.recipe.banks[0].image.size())), placeholder_bytes()};
    c.disc[4] = {"SND_ST00.BIN", round32(uint32_t(c.recipe.banks[1].image.size())), placeholder_bytes()};
    c.disc[5] = {"ADX_T01.BIN", round32(c.recipe.tracks[0].output_size), placeholder_bytes()};
    c.disc[6] = {"ADX_T02.BIN", round32(c.recipe.tracks[1].output_size), placeholder_bytes()};
    // The rest of the table is filled with small files of differing sizes: row 7 has 259 % 200 =
    // 59 bytes and a table size of 64. The last row is left for the entry below.
    for (uint32_t i = 7; i < GAME_FILE_TABLE_ROWS - 1; i++) {
        char name[17];
        snprintf(name, sizeof name, "F%03u.BIN", i);
        const uint32_t size = (i * 37) % 200;
        c.disc[i] = {name, round32(size), pattern(size, i)};
    }
    c.disc[GAME_FILE_TABLE_ROWS - 1] = {"DCMDMCK.BIN", 96, pattern(96, 9)};
    return c;
}

// The registry value belongs to the whole user account, so the named mutex is held for the
// object's life and test programs running at once take turns.
SteamPathValue::SteamPathValue(const std::string& value)
    : lock(CreateMutexA(nullptr, FALSE, "vexa-setup-tests-steam-registry")) {
    WaitForSingleObject(lock, 60000);
    const std::wstring text = wide(value);
    // The byte count of a REG_SZ value includes its closing zero, hence the + 1.
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", L"SteamPath", REG_SZ, text.c_str(),
                    DWORD((text.size() + 1) * sizeof(wchar_t)));
}

SteamPathValue::~SteamPathValue() {
    // The value goes before the lock is released, so the next holder does not meet it.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", L"SteamPath");
    ReleaseMutex(lock);
    CloseHandle(lock);
}

ProgramFolder::ProgramFolder() : test_files::TempFolder("program") {
    test_log_text(); // the log open before anything logs
    CreateDirectoryA((path + "\\data").c_str(), nullptr);
    CreateDirectoryA((path + "\\data\\ASSETS").c_str(), nullptr);
    snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s", path.c_str());
}

// This runs before the base class ends the temporary folder, so the setting does not outlive the
// folder it names.
ProgramFolder::~ProgramFolder() {
    port_settings.program_folder[0] = 0;
    import_forget_recipe();
}

// Puts import_state into the condition a running import has, without looking for a collection: a
// sound archive opened, the music and output folders set and the recipe parsed.
StagedImport::StagedImport(const TestRecipe& recipe, const std::vector<TestArcEntry>& waves) {
    test_log_text();
    // Whatever an earlier import left is dropped before the fields are set anew.
    import_reset();
    memset(&import_state.message, 0, sizeof import_state.message);
    import_state.failed = 0;
    import_state.next_item = 0;
    import_state.finished_bytes = 0;
    InitializeCriticalSection(&import_state.lock);
    import_state.lock_made = 1;
    TestArc arc;
    arc.entries = waves;
    test_write_file(folder / "sound.arc", arc.build());
    import_open_archive(wide(folder / "sound.arc").c_str(), &import_state.sound);
    CreateDirectoryA(music().c_str(), nullptr);
    for (const TestTrack& t : recipe.tracks)
        test_write_file(music() + "\\" + t.file_prefix + "_snd_" + t.source + ".sngw", t.ogg);
    wcscpy(import_state.music_folder, wide(music()).c_str());
    CreateDirectoryA((folder / "out").c_str(), nullptr);
    wcscpy(import_state.destination, wide(folder / "out").c_str());
    snprintf(import_state.destination_ansi, sizeof import_state.destination_ansi, "%s",
             (folder / "out").c_str());
    // Kept as a member because the parsed recipe refers into these bytes for as long as it is
    // used.
    recipe_bytes = recipe.build();
    import_recipe_parse(recipe_bytes.data(), recipe_bytes.size(), &import_state.recipe, nullptr);
}

// The reset comes while recipe_bytes still exists, as members are destroyed only after this body.
StagedImport::~StagedImport() {
    import_reset();
    import_state.destination_ansi[0] = 0;
}

// The pointer leads into import_state's own table, so it is good only while this object stands. An
// unknown name gives null.
const RecipeItem* StagedImport::item(const std::string& name) const {
    for (uint32_t i = 0; i < import_state.recipe.count; i++)
        if (name == import_state.recipe.items[i].name) return &import_state.recipe.items[i];
    return nullptr;
}

// Results are read under the ".part" name they carry while an import is unfinished.
std::vector<uint8_t> StagedImport::output(const std::string& name) const {
    return test_read_file(folder / ("out\\" + name + ".part"));
}

// Lists a tree by paths relative to the folder, directories with a closing backslash, so empty
// ones show up too. A folder that cannot be searched gives an empty list.
std::vector<std::string> list_files(const std::string& folder) {
    std::vector<std::string> out;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return out;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (const std::string& inner : list_files(folder + "\\" + name))
                out.push_back(name + "\\" + inner);
            out.push_back(name + "\\");
        } else {
            out.push_back(name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The system's own order depends on the file system; sorted lists can be compared directly.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace setup_test
