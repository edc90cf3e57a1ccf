#pragma once
// Helpers of the installation and import tests: the synthetic collection (the archives, the
// AFS block, the fixture file table, bank base images from the sound tests' DTPK builder, wave
// sounds and music tracks made by ffmpeg, and a test-only recipe writer with matching digests),
// written from the formats, never through the importer's own readers; and the import's state
// staged for the converters' tests.
#include <windows.h>
#include <stdint.h>
#include <string>
#include <vector>

#include "setup/import_internal.h"
#include "base/tests/test_files.h"
#include "sound/tests/snd_test_support.h"

namespace setup_test {

std::wstring wide(const std::string& text);
std::string narrow(const std::wstring& text);

// zlib's one-call compression, and SHA-256 (the system's provider, apart from the importer's).
std::vector<uint8_t> zlib_pack(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> sha256(const std::vector<uint8_t>& bytes);
std::string hex(const std::vector<uint8_t>& bytes);

// Runs a Unix command line in the temporary folder (run_unix): its exit status.
int unix_command(const std::string& command);

// The wave sounds and tracks ffmpeg makes, once for all tests (under a lock shared by the test
// programs): mono 22050 Hz PCM and MS-ADPCM, a stereo PCM wave, and Ogg Vorbis tracks at 48 kHz
// (mono 2 s, stereo 2 s). Each a file of media_folder().
const std::string& media_folder(void);
std::vector<uint8_t> media(const char* name); // "pcm.wav", "ms.wav", "stereo.wav", "mono.ogg", "stereo.ogg"

// An archive as the collection ships it ("ARC", version 7). A packed entry's unpacked size
// carries a flag in its top bits, as the collection's do.
struct TestArcEntry {
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    bool packed = false;
};
struct TestArc {
    std::vector<TestArcEntry> entries;
    std::vector<uint8_t> build() const;
};

// One file of the disc: its name, its table size and the bytes the AFS block holds for it.
struct TestDiscFile {
    std::string name;
    uint32_t table_size = 0;
    std::vector<uint8_t> bytes;
};
std::vector<uint8_t> placeholder_bytes(void); // 304 bytes beginning 10 00 E8 0C 01 00 00 00

// The 623 rows of the game's file table: fills the data module's table (and the importer's
// pointer to it). An empty list clears it.
void place_file_table(const std::vector<TestDiscFile>& files);

// The unpacked "bin\vexa": prefix bytes, then the AFS block of the files.
std::vector<uint8_t> build_vexa(const std::vector<TestDiscFile>& files, size_t prefix = 64);

// One sample slot of a bank.
struct TestSlot {
    uint32_t offset = 0, length = 0, format = 0;
    bool is_long = false;
    std::string wave; // the wave's name in the bank's folder
    uint32_t first = 0, taken = 0, resampled = 0;
    int32_t shift = 0;
    float rate = 22050.0f, target_rms = 3000.0f;
    float gains[IMPORT_GAIN_POINTS] = {};
};
struct TestBank {
    std::string name;
    std::vector<uint8_t> image;        // the unpacked base image
    std::vector<uint8_t> packed_image; // empty: zlib of image
    std::vector<TestSlot> slots;
};
// The sample areas of a DTPK image as its sample table gives them: offset, length, format.
struct TestSampleArea {
    uint32_t offset, length, format;
};
std::vector<TestSampleArea> dtpk_sample_areas(const std::vector<uint8_t>& image);

// A bank of one tone over samples of the given formats and byte sizes (filled with fill), and
// a short slot over each of its sample areas.
struct TestSampleShape {
    uint32_t format, bytes;
};
TestBank dtpk_bank(const std::string& name, const std::vector<TestSampleShape>& samples, uint8_t fill);
TestSlot slot_over(const TestSampleArea& area);

// What a slot of bytes in the console's ADPCM holds as silence (the encoder's zeros).
std::vector<uint8_t> adpcm_silence(size_t bytes);

struct TestTrack {
    std::string name, source;
    std::string file_prefix = "01"; // the track file is "<prefix>_snd_<source>.sngw"
    std::vector<uint8_t> ogg;
    uint32_t output_size = 0, head_length = 0, frame_bytes = 0, samples_per_channel = 0;
    uint32_t channels = 1, rate = 44100;
    int32_t k1 = 0, k2 = 0;
    std::vector<uint8_t> head, tail;
    int32_t offset = 0;
    float gain = 1.0f;
};
// A track record for a stream of the given samples a channel: the head the sound module reads
// (AdxBuilder, cutoff 500 Hz), its frames and an end frame a channel as the tail, k1 and k2 as
// the sound module derives them from the head.
TestTrack adx_track(const std::string& name, const std::string& source, const std::vector<uint8_t>& ogg,
                    uint32_t channels, uint32_t rate, uint32_t samples_per_channel);
void adx_coefficients(uint32_t cutoff, uint32_t rate, int32_t* k1, int32_t* k2);

// The recipe's parts; digests are made from the collection unless given.
struct TestRecipe {
    std::vector<TestBank> banks;
    std::vector<TestTrack> tracks;
    std::vector<uint8_t> archive_digest, effects_digest;
    std::vector<std::vector<uint8_t>> track_digests;
    std::vector<uint8_t> build() const;
};

// The whole synthetic collection.
struct TestCollection {
    std::vector<TestDiscFile> disc;
    size_t vexa_prefix = 64;
    std::vector<TestArcEntry> game_extra; // other entries of the game archive (before bin\vexa)
    std::vector<TestArcEntry> waves;      // the sound archive's entries
    TestRecipe recipe;
    std::vector<std::pair<size_t, uint32_t>> vexa_words; // 32-bit words put into bin\vexa after it is built
    // Writes the collection under folder (its archives and music folder) and the recipe into
    // program_folder\data\ASSETS, and places the file table. Digests left empty are made.
    void write(const std::string& folder, const std::string& program_folder);
    std::vector<uint8_t> vexa() const;
    std::vector<uint8_t> effects_digest() const;
};

// The standard collection: 623 files (AICADRV.BIN, 1ST_READ.BIN at the console's size, ASK.BIN,
// two banks and two tracks as placeholders, DCMDMCK.BIN last), two banks over the waves and two
// tracks (mono and stereo).
TestCollection standard_collection(void);

// The wave's archive name in a bank's folder.
std::string wave_entry(const std::string& bank, const std::string& wave);

// A folder with the program's layout (data\ASSETS) for the recipe, set as the settings'
// program folder while it lives, with the log opened in it.
struct ProgramFolder : test_files::TempFolder {
    ProgramFolder();
    ~ProgramFolder();
};

// The importer's state staged for a converter's test: the recipe parsed from bytes, the sound
// archive opened from a file of waves, the music folder and the destination.
struct StagedImport {
    test_files::TempFolder folder{"stage"};
    std::vector<uint8_t> recipe_bytes;
    StagedImport(const TestRecipe& recipe, const std::vector<TestArcEntry>& waves);
    ~StagedImport();
    const RecipeItem* item(const std::string& name) const;
    std::vector<uint8_t> output(const std::string& name) const; // the made "<name>.part"
    std::string music() const { return folder.path + "\\music"; }
};

// The Steam registry value, set for the test and taken away after; the prefix is shared by the
// test programs, so the value is held under a lock of theirs.
struct SteamPathValue {
    HANDLE lock;
    explicit SteamPathValue(const std::string& value);
    ~SteamPathValue();
    SteamPathValue(const SteamPathValue&) = delete;
    SteamPathValue& operator=(const SteamPathValue&) = delete;
};

// Files of a folder, recursively, as relative paths (sorted).
std::vector<std::string> list_files(const std::string& folder);

} // namespace setup_test
