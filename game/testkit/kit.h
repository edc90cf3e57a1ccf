#pragma once
// The game-code test kit: a test-only library (never linked into VEXA+.exe) with which the
// tests of the game's own code build their inputs, run frames without a window and check that
// the game is deterministic. Main thread only, like the game.
//
// How to use it:
//
// 1. Start every test from a fresh program: kit_reset() clears the game memory, the fiber, the
//    stand-ins, the texture handles, the sound glue and every program global the game's code
//    keeps outside GameMemory (a new global of the game's code is cleared there too). Every
//    fighter then plays its plain row (the engine's alone); a module's test asks for the module
//    (kit_use_module, game/testkit/kit_fight.h; the module fixture, game/testkit/kit_module.h).
//
// 2. Image fixtures (the console game's data is not here, so a test places what it needs):
//      kit_fill_table("match_hud_data", bytes, n);   // n must be the table's exact size
//      kit_table_bytes("match_hud_data")             // a copy to edit, of that size
//      kit_set_file_row(411, "K411.BIN", 64);        // a row of the 623-row file table
//      kit_fill_initial(0xE7000, corners, 64);        // bytes of the initial image
//      kit_image_reset();                            // the program's own image again
//    Tables that a routine walks until a terminator get one from their builders (a texture
//    record of width 0, a descriptor of kind -1).
//
// 3. A disc folder for the real disc service:
//      KitDisc disc;                 // a fresh temporary folder, made the game folder
//      disc.put_start_up_files();    // the start-up frame's files, minimal and valid
//      disc.put(500, "K500.BIN", bytes); // any file, with its file-table row
//    (KitDisc(folder) keeps a folder of its own: kit_folder.exe makes one for VEXA+.exe)
//    and the builders of its contents: kit_pack_words (the word LZ), kit_picture_set (a picture
//    set's header, picture table and texture records), kit_offset_file (a member, face or
//    groove file: a table of u32 offsets, then the entries), kit_one_strip_model and
//    kit_small_texels. kit_put_loaded(distance, bytes) puts such contents straight into a
//    load spot, as if the loader had read them. Fighters come from the fighter-data builder
//    (game/testkit/kit_fighter.h): kit_fighter_standard, kit_put_fighter, kit_set_character;
//    fights between two of them come from the two-fighter harness (game/testkit/kit_fight.h).
//
// 4. Frames without a window: kit_run_frames(n, pads, &trace) runs n game frames as the frame
//    loop does (pad words into host_pad_words.frame_input, port_rules, the loop frame count,
//    game_run_frame); pads gives both players' words for each loop frame (null: none held);
//    the trace gets each frame's mode and phase bytes. After a frame, kit_last_strips() gives
//    the strips paint got from it (none when it drew nothing; the kit is paint's routine), and
//    kit_sound_words() the sound command words sent; after kit_name_sound_requests(),
//    kit_sound_requests() names the sounds and music the game asked for, in order.
//
// 5. The determinism check, on a KitScenario (a set-up and a pad script):
//      KitCheck a = kit_check_twice(scenario, 600);       // (a) two runs, everything reset between
//      KitCheck b = kit_check_save_load(scenario, 300, 20); // (b) a save at 300, loaded in a fresh
//                                                           //     program, 20 frames more
//    Each compares the committed GameMemory, the main loop's place and the game code's globals
//    outside GameMemory (kit_program_globals) at the end, and the records of the memory map
//    (fighters, shots, objects, the game state, the random pair, ...) after every frame, so
//    that a difference the runs later lose (two random draws that meet again) is still seen;
//    a.equal is 1 when they agree, else a.report names the first differing frame and the first
//    differing offsets by area and field
//    ("0x17C5A1 random_state+1 (RandomState.low): 200 against 201").
//    A scenario's pad script runs before each loop frame: besides the pads it may make the
//    port's calls between frames (a soft reset, a fade hold) at the frames it chooses.
//
// 6. Committed state hashes: kit_state_hash() now gives a line's hash and digest for a file of
//    hashes a test keeps in its data; a later run compares, and on the first differing line
//    kit_digest_difference names the field ("Fighter P0.x_fixed"). kit_state_hash_value() is the
//    hash alone, for a hash of every frame between the lines.
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

// ---- 1. Reset.
void kit_reset(void);
// The connection of the lower libraries' calls upward that kit_reset makes first: every layer's
// in vexa_testkit (app_connect_layers), the game's layers' alone in vexa_game_testkit
// (app_connect_game_layers), the kit's form for a program of the game's code that links none of
// the pages.
void kit_connect_layers(void);

// ---- 2. Image fixtures.
// Writes n bytes over the whole static table of that name; 0 (nothing written) for a name the
// image does not have or an n other than the table's size.
int kit_fill_table(const char* name, const void* bytes, size_t n);
// A copy of the table's bytes (empty for an unknown name).
std::vector<uint8_t> kit_table_bytes(const char* name);
// A table of host addresses (8 bytes an entry) of row lists laid after them in the same table,
// each list at a 4-byte boundary: 0 (nothing written) when the name is unknown or they do not fit.
int kit_put_row_lists(const char* name, const std::vector<std::vector<uint8_t>>& lists);
// Sets one row (0-622) of the file table {u32 size, char name[16]}, written whole.
int kit_set_file_row(int row, const char* name, uint32_t size);
// Bytes of the initial image (inside one of its copy rows): 0 when they are not.
int kit_fill_initial(uint32_t offset, const void* bytes, size_t n);
// The constant image and the initial image back to the program's own.
void kit_image_reset(void);

// ---- 3. Disc folders and their contents.
// The word LZ of a run of words: literals, zero fills, copies from back (overlapping ones for
// runs) and the end code. scene_unpack_words gives the words back.
std::vector<uint8_t> kit_pack_words(const std::vector<uint16_t>& words);
std::vector<uint16_t> kit_words_of(const std::vector<uint8_t>& bytes); // bytes as words (padded)
// A file that begins with a table of u32 offsets, one an entry, then the entries in order;
// padded with zeros to size bytes when size is larger.
std::vector<uint8_t> kit_offset_file(const std::vector<std::vector<uint8_t>>& entries, size_t size = 0);
// A picture-set header as the game's files hold it (made at place: the GameRef of where the
// header was made, so that scene_rebase_picture_set moves it): header, picture table of count
// references, then the texture records (width, height, kind, data offset; a width-0 record
// ends them).
struct KitTexture {
    int16_t width, height;
    int32_t kind;
    uint32_t data; // offset into the set's unpacked data
};
std::vector<uint8_t> kit_picture_set(uint32_t place, uint32_t count, const std::vector<KitTexture>& textures);
// A model of one strip of n flat vertices (the model drawer's smallest valid model).
std::vector<uint8_t> kit_one_strip_model(int n);
// The texels of the smallest texture the drawing layer makes (8 x 8, 16-bit, 128 bytes), of
// kind KIT_TEXTURE_KIND.
enum : int32_t { KIT_TEXTURE_KIND = 0x0101 };
std::vector<uint8_t> kit_small_texels(void);
// Bytes put at a load distance as the loader would have put them: 0 when no load spot holds
// them whole.
int kit_put_loaded(int32_t distance, const std::vector<uint8_t>& bytes);

// The win-quote file's layout: u32 0 the table of 48 characters' offsets of 8 quote entries'
// offsets (an entry: two u32 offsets of 0-terminated lines), u32 4 the table of 48 offsets of
// 8 line counts, u32 8 a byte table (8 + c the quote against c, 56 + c the next-member quote).
struct KitQuote {
    int character, number;
    std::vector<std::string> lines; // one or two; the line count (a count of other sizes by count)
    int count = -1;                 // the file's line count, -1 for lines.size()
};
std::vector<uint8_t> kit_win_quote_file(const std::vector<KitQuote>& quotes,
                                        const uint8_t against[48] = nullptr,
                                        const uint8_t next_member[48] = nullptr);

class KitDisc {
  public:
    KitDisc(); // a fresh folder in the temporary folder, made the game folder
    // The folder given (made when missing), made the game folder and kept with its files.
    explicit KitDisc(const std::string& folder);
    ~KitDisc(); // a temporary folder's files and the folder removed
    KitDisc(const KitDisc&) = delete;
    KitDisc& operator=(const KitDisc&) = delete;
    const std::string& folder() const { return folder_; }
    // A file of the folder and its file-table row.
    void put(int row, const char* name, const std::vector<uint8_t>& bytes);
    // A file of the folder only (not in the file table: 1ST_READ.BIN and the like).
    void put_plain(const char* name, const std::vector<uint8_t>& bytes);
    // The start-up files: the sound driver's image (row 0), the debug pictures (row 3), the
    // font (row 1) and the six load
    // slots' files (rows 411, 410, 439, 438, 417, 416: data and picture-set headers of sets 7,
    // 21 and 9), with 1ST_READ.BIN.
    void put_start_up_files();
    // The win-quote file (row 5, "MESJ_WIN.BIN"), as kit_win_quote_file builds it.
    void put_win_quotes(const std::vector<uint8_t>& file);

  private:
    std::string folder_;
    int kept_;
    std::vector<std::string> files_;
};

// ---- 4. Frames.
struct KitPads {
    uint32_t player[2];
};
// Called before each loop frame with its number (from 0 at kit_reset): both players' words.
typedef KitPads (*KitPadScript)(uint64_t loop_frame);
// mode[0..3] and phase[0..3] after each frame.
struct KitTrace {
    std::vector<std::vector<uint8_t>> frames;
    std::string text() const; // "1.0.0.0/0.0.0.0" a frame, one a line
};
void kit_run_frames(int n, KitPadScript pads = nullptr, KitTrace* trace = nullptr);
// The loop frame count the driver has reached (frames since kit_reset).
uint64_t kit_loop_frames(void);

// A strip paint got from the last frame kit_run_frames ran: its list, vertex count and first
// vertex (colour, screen place, texture place).
struct KitStrip {
    uint32_t list_type;
    uint32_t vertex_count;
    uint32_t first_colour;
    float first_x, first_y;
    float first_u, first_v;
};
std::vector<KitStrip> kit_last_strips(void);
// The sound command words the glue sent since kit_reset.
const std::vector<uint32_t>& kit_sound_words(void);
// The music starts ("start <file name>") and stops ("stop") the glue passed on since kit_reset,
// each with the count of sound words sent before it.
struct KitMusicCall {
    size_t words_before;
    std::string call;
};
const std::vector<KitMusicCall>& kit_music_calls(void);
// Names every sound request: fills the request tables (the common one, the scene port's of the
// menus, selection and after-match banks, and the scene, stage and voice banks' through their
// pointer tables) so that entry n of each starts sequence n alone, and names music track t's file
// "MUSIC<t>". From then on kit_sound_requests tells what the game asked for.
void kit_name_sound_requests(void);
// The requests since kit_reset (kit_name_sound_requests first), in order, from the from-th on:
// "common n", "stage n" and "scene n" by the port whose table the request read, "music n" for a
// track started and "music stop".
std::vector<std::string> kit_sound_requests(size_t from = 0);

// ---- 5. The determinism check.
struct KitScenario {
    const char* name;
    void (*setup)(void); // after kit_reset: fixtures and the disc folder (the folder must stay)
    KitPadScript pads;
};
struct KitDiff {
    uint32_t offset;
    uint8_t first, second;
    std::string name; // "area+o (Record.field)"
};
struct KitCheck {
    int equal;
    std::vector<KitDiff> diffs; // the first differing offsets, at most KIT_DIFFS_SHOWN
    uint32_t place_first, place_second;
    std::string report;   // what differed, or what was done
    int first_frame = -1; // the first frame after which the records differed (-1: none did)
};
enum : uint32_t { KIT_DIFFS_SHOWN = 8 };
KitCheck kit_check_twice(const KitScenario& scenario, int frames);
KitCheck kit_check_save_load(const KitScenario& scenario, int save_frame, int more_frames);

// The random pair (RandomState), a pair put in, and the matchobj_random draws that lead from a
// kept pair to the one now (cap when none is found within cap draws). The pair must be of a long cycle, as
// 0x1234's is: pairs of other cycles meet, and a count across the meeting is not found.
uint16_t kit_random_pair(void);
void kit_set_random(uint16_t pair);
int kit_draws_since(uint16_t kept, int cap);

// The game code's globals outside GameMemory as text (a new global is written here as it is
// cleared in kit_reset).
std::string kit_program_globals(void);
// The committed GameMemory now, and the differences of two copies named as the report does.
std::vector<uint8_t> kit_memory_copy(void);
KitCheck kit_compare(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second,
                     uint32_t place_first, uint32_t place_second);
// A block offset named by its area of the memory map and, inside a record, its field.
std::string kit_name_offset(uint32_t offset);

// ---- 6. Committed state hashes.
// The state now: hash, 16 hex digits of a hash of the committed GameMemory and the host part of
// a state (state_save_host; "none" while the game stands inside a routine); digest, two hex
// digits a field of the records the determinism check follows (each fighter's fields, then each
// other region's fields over all its records, each record's fields followed by two of its
// bytes that no field names), then 8 for the game memory outside those records and 8 for the
// host part. Every host-pointer word the save state tags (runtime/state_pointers.h)
// is hashed in its stable form (kit_stable_pointer), so that equal states give equal lines in
// every build, and a table of the constant image that changes size moves only the hashes of the
// states that point into it.
struct KitStateHash {
    std::string hash, digest;
};
KitStateHash kit_state_hash(void);
// The hash of kit_state_hash as a number, without the digest (for a hash every frame).
uint64_t kit_state_hash_value(void);
// What the first differing digits of two digests stand for ("Fighter P0.x_fixed", "Shot.x_fixed
// (of the 32 in the pool)", "Fighter P1 (bytes no field names)", "the game memory outside the
// records", "the host part of the state"); empty when they are equal.
std::string kit_digest_difference(const std::string& expected, const std::string& actual);
// The names of every field whose digits differ, in the digests' order, at most most of them.
std::vector<std::string> kit_digest_differences(const std::string& expected, const std::string& actual,
                                                size_t most);
// The stable form of a host-pointer word: a pointer into the block as its save-state tag, a
// pointer into the constant image as the table that holds it (its name, or its place in the
// name table for a table without one) and the offset into that table, a word of
// STATE_POINTER_MIN or more that points elsewhere (a fault the save state refuses) as its
// distance from the block's start; a smaller word as it is.
uint64_t kit_stable_pointer(uint64_t word);
// A stable pointer named ("block+0x1A0", "quick_sines+12", "elsewhere, block+26000000");
// empty for a word of no stable form.
std::string kit_name_stable_pointer(uint64_t stable);
