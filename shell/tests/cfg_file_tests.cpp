// vexa.ini end to end: defaults, reading, normalising rewrites, saving and its failures, with
// the training's parts of the file that the start-up connects (app_connect_base): the file as
// the program writes it.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "game/training/training.h"
#include "shell/app_connect.h"
#include "base/cfg.h"
#include "base/log.h"

namespace {

// The whole text this version writes for the defaults, lines ending in LF.
const char DEFAULT_TEXT[] = R"([game_options]

[sound]
music = 10
sound_effects = 10
mono = 0
menu_sounds = 1

[display]
monitor = 1
mode = borderless
window_width = 1280
window_height = 960
vsync = 1
rank_panel = 0
fps_counter = 0
crt_filter = off
button_prompts = auto
preload = auto
wallpaper = 
wallpaper_shadow = 1

[online]
delay = -1
chat_key = enter

[replay_overlays]
frame_data = 0
attack_data = 0
inputs = 0
hitboxes = 0

[training]
frame_data = 0
attack_data = 0
inputs = 0
hitboxes = 0
cancel_tint = 0
input_delay = 0
logic_speed_percent = 0
dummy_block_times = 0
dummy_block_count = 3
dummy_counter = 0
dummy_counter_count = 1
dummy_counter_delay = 0
dummy_recovery = 0
dummy_tech = 0
dummy_life_locked = 1
player_block_times = 0
player_block_count = 3
player_counter = 0
player_counter_count = 1
player_counter_delay = 0
player_recovery = 0
player_tech = 0
player_life_locked = 1

[reversals]

[player1]
device = 
deadzone_lt = 10
deadzone_rt = 10
deadzone_left_stick = 49
deadzone_right_stick = 49
up = pad:up
down = pad:down
left = pad:left
right = pad:right
start = pad:start
lp = pad:x
mp = pad:y
hp = pad:rb
lk = pad:a
mk = pad:b
hk = pad:rt
pause = pad:back
restart = pad:rs
shortcut = pad:lt

[player2]
device = 
deadzone_lt = 10
deadzone_rt = 10
deadzone_left_stick = 49
deadzone_right_stick = 49
up = key:right
down = key:E
left = key:W
right = key:R
start = key:5
lp = key:num7
mp = key:num8
hp = key:num9
lk = key:num4
mk = key:num5
hk = key:num6
pause = key:4
restart = key:3
shortcut = key:2

)";

// The tests count this text in the log before and after a load, so it has to match what the
// program logs character for character.
const char REWRITE_LINE[] =
    "settings: vexa.ini written again as this version keeps it (an older one's settings kept)";
const char UNREADABLE_LINE[] = "settings: vexa.ini could not be read";

// Puts a CR before each LF without looking at what stands there already, so the input has to end
// its lines in plain LF: "a\r\n" would come out as "a\r\r\n".
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// text with one whole line (without its end) replaced.
std::string replace_line(const std::string& text, const std::string& line, const std::string& replacement) {
    // The LF put in front lets the first line match as a whole line too, and substr(1) takes it
    // off again. The match begins at an LF, so the line itself starts at at + 1. Only the first
    // match is replaced: "frame_data = 0" would change [replay_overlays] and leave [training]
    // alone.
    std::string out = "\n" + text;
    size_t at = out.find("\n" + line + "\n");
    // EXPECT is used because gtest's ASSERT macros need a function returning void. When the line
    // is not there, the test is marked failed and the text comes back unchanged.
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) out.replace(at + 1, line.size(), replacement);
    return out.substr(1);
}

// The line has to exist in DEFAULT_TEXT exactly as written there, spaces included, or the calling
// test fails.
std::string default_with(const std::string& line, const std::string& replacement) {
    return replace_line(DEFAULT_TEXT, line, replacement);
}

bool write_file(const std::string& path, const std::string& bytes) {
    // Binary mode keeps the bytes as given. In text mode the C runtime on Windows would turn each
    // LF into CR LF, and the LF and CR LF cases could not be told apart.
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first in the condition so that the file is closed even after a short write.
    // Its result counts as well, because buffered bytes may reach the disk only at the close.
    return fclose(f) == 0 && ok;
}

std::string read_file(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    // A marker instead of an empty string, so that a comparison can tell a file that could not be
    // opened from an empty one.
    if (!f) return "<missing>";
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    fclose(f);
    return bytes;
}

bool exists(const std::string& path) {
    // True for folders as well as files; the saves folder is checked with it too.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Empties the folder depth first, because RemoveDirectoryA only removes an empty one. Failures are
// ignored, so a path that does not exist is simply passed over.
void remove_tree(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // Following these two entries would recurse into the same folder again or climb into
            // its parent.
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(find, &found));
        // The search is closed before the folder is removed, since an open search handle can hold
        // the folder in place.
        FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
}

std::string make_temp_folder(const char* tag) {
    // Counts up over the whole process, so two folders with the same tag still get different
    // names, such as vexa_cfg_1234_1 and vexa_cfg_1234_2 for process 1234.
    static unsigned serial;
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%svexa_%s_%lu_%u", base, tag, GetCurrentProcessId(), serial++);
    // Windows reuses process ids, so a folder left by an earlier run can have this very name. It
    // is emptied first, so that a test never starts with an old vexa.ini.
    remove_tree(path);
    CreateDirectoryA(path, nullptr);
    return path;
}

// The port log of this test process, opened once; lines are counted in its file.
const std::string& log_path() {
    // Stays empty until the first call, which makes the folder and opens the log. Later calls
    // return the same path without opening it again.
    static std::string path;
    if (path.empty()) {
        path = make_temp_folder("cfg_log") + "\\port.log";
        log_open(path.c_str());
    }
    return path;
}

int log_count(const char* text) {
    // Makes sure the log is open before it is flushed and read. A test's first "before" count
    // therefore also opens the log ahead of the load whose lines it is going to count.
    log_path();
    // Lines still held in memory would be missing from the file read next, and the count would
    // come out too low.
    log_flush();
    std::string log = read_file(log_path());
    int count = 0;
    // The search goes on one character after each hit, so overlapping matches count as well: "aa"
    // is found twice in "aaa". The text may stand anywhere in a log line, for instance after a
    // prefix.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        count++;
    return count;
}

// A fixed time long past. Any write during the test moves the file's time far away from it, while
// two writes in quick succession could end up with equal times.
FILETIME old_time() {
    SYSTEMTIME st = {};
    st.wYear = 2001;
    st.wMonth = 2;
    st.wDay = 3;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

// FILE_WRITE_ATTRIBUTES is the right that SetFileTime needs; the contents are not opened for
// writing. The ASSERT leaves only this helper, not the test that called it.
void set_write_time(const std::string& path, FILETIME ft) {
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

// Joins the two 32-bit halves into one number, so that times can be compared with a plain ==.
// Gives 0 when the file's attributes cannot be read.
uint64_t write_time(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// Training skills, fighter codes and reversals are kept outside port_settings and outlive a test.
// Without this reset, one test's values would be written into the next test's vexa.ini and break
// the comparison with DEFAULT_TEXT.
void reset_training_storage() {
    training_side_skills_reset(0);
    training_side_skills_reset(1);
    for (int f = 0; f < TRAINING_FIGHTERS; f++) {
        // A NUL in the first place makes the code an empty string; the characters after it stay as
        // they were.
        fighter_code_table[f][0] = 0;
        for (int s = 0; s < TRAINING_SITUATIONS; s++)
            for (int r = 0; r < TRAINING_REVERSAL_ROWS; r++)
                *training_reversal_entry(f, s, r) = ReversalRow{};
    }
}

// Gives each test a new, empty folder and points the settings at a vexa.ini inside it. The storage
// is reset both before and after a test, so tests can run in any order.
class CfgFile : public ::testing::Test {
  protected:
    void SetUp() override {
        app_connect_base(); // the training's parts of the file
        reset_training_storage();
        folder = make_temp_folder("cfg");
        ini = folder + "\\vexa.ini";
    }
    void TearDown() override {
        reset_training_storage();
        remove_tree(folder);
    }
    // Writes vexa.ini (unless text is null) and loads the settings for a program in the folder.
    void load(const std::string* text = nullptr) {
        // Without a text, the vexa.ini on disk is left as it is. A second load() in a test
        // therefore reads what the first load or a save wrote, which is how the round trips are
        // checked.
        if (text) {
            ASSERT_TRUE(write_file(ini, *text));
        }
        // Nothing here creates VEXA+.exe: the path only tells which folder the program is in, and
        // program_folder is expected to come out as that folder.
        cfg_load_for((folder + "\\VEXA+.exe").c_str());
    }
    void load_text(const std::string& text) { load(&text); }

    std::string folder;
    std::string ini;
};

// A read-only view of the live settings, not a copy, so it shows the values of the latest load.
// Tests that change a setting go through port_settings.
const PortSettings& S = port_settings;

TEST_F(CfgFile, MissingFileGivesDefaultsAndTheDefaultText) {
    load();
    EXPECT_EQ(read_file(ini), crlf(DEFAULT_TEXT));
    EXPECT_FALSE(exists(ini + ".new"));
    EXPECT_FALSE(exists(ini + ".check"));
    EXPECT_TRUE(exists(folder + "\\data\\PORT_SAVES"));

    EXPECT_EQ(std::string(S.program_folder), folder);
    EXPECT_EQ(std::string(S.saves_folder), folder + "\\data\\PORT_SAVES");
    EXPECT_EQ(std::string(S.logs_folder), folder + "\\logs");
    EXPECT_STREQ(S.game_folder, "data\\ORIG_GAME");
    EXPECT_STREQ(S.textures_folder, "data\\ASSETS\\textures");
    EXPECT_STREQ(S.renderer, "vulkan");
    EXPECT_EQ(S.clock_rate_mhz, 60000);
    EXPECT_EQ(S.integer_scaling, 0);
    EXPECT_EQ(S.hd_pictures, 1);
    EXPECT_EQ(S.english, 1);
    EXPECT_EQ(S.japanese, 0);
    EXPECT_EQ(S.language_chosen, 0);
    EXPECT_TRUE(S.picture_height == 1920 || S.picture_height == 1440 || S.picture_height == 960);
    // No option is set, which is why [game_options] is empty in the default text.
    for (int i = 0; i < CFG_GAME_OPTIONS; i++)
        EXPECT_EQ(S.game_options[i], CFG_OPTION_NOT_SET);
    EXPECT_EQ(S.keys[1][CFG_UP], 39); // the right arrow: a leverless layout
    // 103 is the Windows key code of numpad 7, written as key:num7 in the default text.
    EXPECT_EQ(S.keys[1][CFG_LP], 103);

    // cfg_write itself gives the same text with plain line ends.
    std::string raw = folder + "\\raw.txt";
    // Binary mode again, so that the C runtime adds no CR and the file holds just what cfg_write
    // put out.
    FILE* f = fopen(raw.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    cfg_write(f);
    fclose(f);
    EXPECT_EQ(read_file(raw), DEFAULT_TEXT);
}

TEST_F(CfgFile, FileOfThisVersionIsNotRewritten) {
    // Every section in use, as this version writes it.
    std::string text = default_with("crt_filter = off", "crt_filter = slot_mask");
    // The added sections and lines have to stand in the order in which the program writes them. A
    // file that is valid but ordered differently would be rewritten, and the test would fail.
    text = "[game]\nversion = japanese\nshortcut_asked = 1\nnotes_seen = 2026.12.01.3\n\n" + text;
    // The end of the header line, so that the options become the first lines of the section.
    size_t at = text.find("[game_options]\n") + strlen("[game_options]\n");
    text.insert(at, "time_limit = infinite\nversus = 2cpu\n");
    at = text.find("dummy_block_times");
    text.insert(at, "dummy_life = 3\ndummy_groove_gauge = 0\ndummy_action = 0\ndummy_guard = 0\n"
                    "dummy_guard_crush = 0\ndummy_counter_hit = 0\ndummy_standing = 0\ndummy_stun = 0\n"
                    "player_life = 0\nplayer_groove_gauge = 0\nplayer_action = 0\nplayer_guard = 0\n"
                    "player_guard_crush = 0\nplayer_stun = 0\ngame_damage_readout_off = 0\n"
                    "game_input_display_off = 0\ncpu_difficulty = 7\ndamage_level = 0\n");
    // The chat key has to leave Enter before start can have it. With chat_key on Enter, the load
    // would take Enter from start and rewrite the file.
    text = replace_line(text, "chat_key = enter", "chat_key = T");
    text = replace_line(text, "start = pad:start", "start = key:enter, pad:start");
    text = replace_line(text, "pause = pad:back", "pause = key:tab, pad:back");

    // Both kinds of line ends count as the program's own form: a file in plain LF is not rewritten
    // just to gain its CRs.
    for (bool cr : {false, true}) {
        SCOPED_TRACE(cr ? "CR LF" : "LF");
        std::string bytes = cr ? crlf(text) : text;
        int before = log_count(REWRITE_LINE);
        ASSERT_TRUE(write_file(ini, bytes));
        // Comparing bytes alone would miss a rewrite with identical contents. With the time set
        // back to 2001, such a rewrite shows as a changed stamp.
        set_write_time(ini, old_time());
        uint64_t stamp = write_time(ini);
        load();
        EXPECT_EQ(read_file(ini), bytes);
        EXPECT_EQ(write_time(ini), stamp);
        EXPECT_EQ(log_count(REWRITE_LINE), before);
        EXPECT_FALSE(exists(ini + ".check"));
    }
    // These look at the last load only, the one with CR LF ends. 13 is Enter and 9 is Tab.
    EXPECT_EQ(S.keys[0][CFG_START], 13);
    EXPECT_EQ(S.pads[0][CFG_START], PAD_START);
    EXPECT_EQ(S.keys[0][CFG_PAUSE], 9);
}

// Takes the opposite way to the test above: the values are set in memory, saved, and must come
// back from the file. The first load supplies the defaults and the folder that cfg_save writes to.
TEST_F(CfgFile, RichFileRoundTripsUnchanged) {
    // Every kind of line a menu can produce, written by cfg_save and read back as it was.
    load();
    PortSettings& s = port_settings;
    s.language_chosen = 1;
    s.japanese = 1;
    s.shortcut_asked = 1;
    strcpy(s.notes_seen, "2026.12.01.3");
    s.game_options[CFG_OPT_TIME_LIMIT] = 3;
    s.game_options[CFG_OPT_VERSUS] = 2;
    s.game_options[CFG_OPT_DIFFICULTY] = 7;
    s.crt_filter = 2;
    s.button_prompts = 3;
    s.preload = 1;
    s.borderless = 0;
    strcpy(s.wallpaper, "Diamonds.png");
    s.online_delay = 2;
    // Moves the chat key off Enter, which start takes below; otherwise the next load would clear
    // start and the structs would differ.
    s.chat_key = 'T';
    // Puts the training table into the file. While this is 0, as by default, lines such as
    // cpu_difficulty are not written; entry 18 is that line's value.
    s.training_table_set = 1;
    s.training_table[0] = 3;
    s.training_table[18] = 7;
    s.keys[0][CFG_START] = 13;
    s.keys[0][CFG_PAUSE] = 9;
    // 269 is the code read from the word NumEnter, the numpad's own Enter. It is a different key
    // from 13, so it does not clash with start, and it does not fit in a byte.
    s.keys[0][CFG_LP] = 269;
    strcpy(s.device[0], "03000000de280000ff11000001000000");
    s.deadzones[1][2] = 0;
    ASSERT_EQ(cfg_save(), 1);
    // Copied after the save and before the next load, which fills port_settings anew.
    PortSettings saved = port_settings;
    std::string written = read_file(ini);
    int before = log_count(REWRITE_LINE);

    load();
    EXPECT_EQ(read_file(ini), written);
    EXPECT_EQ(log_count(REWRITE_LINE), before);
    // Compares the whole struct byte by byte, including what lies behind the end of each text. A
    // new field that is not saved and read back shows up here once this test gives it a value
    // other than its default.
    EXPECT_EQ(memcmp(&saved, &port_settings, sizeof saved), 0);
}

// The file holds one setting, below the smallest width. The load raises 100 to 320, fills in the
// rest from the defaults and writes the whole text once; the second load finds that text and
// leaves it alone.
TEST_F(CfgFile, EditedFileIsNormalisedAndRewrittenOnce) {
    int before = log_count(REWRITE_LINE);
    load_text("[display]\nwindow_width = 100\n");
    EXPECT_EQ(S.window_width, 320);
    EXPECT_EQ(read_file(ini), crlf(default_with("window_width = 1280", "window_width = 320")));
    EXPECT_EQ(log_count(REWRITE_LINE), before + 1);
    EXPECT_FALSE(exists(ini + ".new"));

    load();
    EXPECT_EQ(log_count(REWRITE_LINE), before + 1);
}

TEST_F(CfgFile, OldKeysMakeARewrite) {
    const char* cases[] = {
        "[display]\ninternal_scale = 2\n", "[display]\nhigh_quality_interface = 1\n",
        "[training]\ngame_speed = 3\n",    "[training]\ngame_speed_percent = 1\n",
        "[player1]\n3p = key:x\n",         "[player2]\n3k = pad:a\n",
    };
    for (const char* old : cases) {
        SCOPED_TRACE(old);
        std::string text = DEFAULT_TEXT;
        // Splits a case after its first LF: "[display]\ninternal_scale = 2\n" gives the header
        // "[display]\n" and the line "internal_scale = 2\n". The line is then inserted right below
        // the same header in the default text.
        std::string section = std::string(old).substr(0, std::string(old).find('\n') + 1);
        text.insert(text.find(section) + section.size(), std::string(old).substr(section.size()));
        int before = log_count(REWRITE_LINE);
        load_text(text);
        // Getting exactly the defaults back shows that the old line was dropped and changed no
        // other setting.
        EXPECT_EQ(read_file(ini), crlf(DEFAULT_TEXT));
        EXPECT_EQ(log_count(REWRITE_LINE), before + 1);
    }
}

struct ValueCase {
    const char* text;
    // Called after the load, so it reads the new value. A function can also pack two fields into
    // one number: japanese * 10 + language_chosen is 11 for "japanese" and 1 for "English", but 0
    // for an unknown word, which leaves the language unchosen.
    std::function<int()> field;
    int expected;
};

// Numbers out of range are mostly moved to the nearest limit, as delay 7 to 3, but a game option
// out of range stays unset: difficulty 9 gives 0xFF. On switches any number but 0 means on.
// Unknown words differ by key: crt_filter and preload fall back to 0 even after a valid line,
// while button_prompts keeps its earlier value.
TEST_F(CfgFile, ValuesAreReadClampedAndDefaulted) {
    // The cases also fix how lines are parsed. Section and key names ignore case and surrounding
    // blanks, a header without its closing bracket still counts, and a key before any section is
    // ignored. A number is read up to the first other character, so "12abc" is 12 and "abc" is 0.
    // A UTF-8 byte order mark is skipped.
    const ValueCase cases[] = {
        {"[online]\ndelay = 7", [] { return S.online_delay; }, 3},
        {"[online]\ndelay = -5", [] { return S.online_delay; }, -1},
        {"[online]\ndelay = 2", [] { return S.online_delay; }, 2},
        {"[online]\nchat_key = t", [] { return S.chat_key; }, 'T'},
        {"[online]\nchat_key = NumEnter", [] { return S.chat_key; }, 269},
        {"[online]\nchat_key = none", [] { return S.chat_key; }, 0},
        {"[online]\nchat_key = nothing_such", [] { return S.chat_key; }, 13},
        {"[display]\ncrt_filter = shadow_mask", [] { return S.crt_filter; }, 3},
        {"[display]\ncrt_filter = Scanlines_Dark", [] { return S.crt_filter; }, 2},
        {"[display]\ncrt_filter = slot_mask\ncrt_filter = sepia", [] { return S.crt_filter; }, 0},
        {"[display]\nbutton_prompts = type3\nbutton_prompts = sepia", [] { return S.button_prompts; }, 3},
        {"[display]\npreload = ssd", [] { return S.preload; }, 2},
        {"[display]\npreload = hdd", [] { return S.preload; }, 1},
        {"[display]\npreload = hdd\npreload = tape", [] { return S.preload; }, 0},
        {"[display]\nmode = windowed", [] { return S.borderless; }, 0},
        {"[display]\nmode = BORDERLESS", [] { return S.borderless; }, 1},
        {"[display]\nmode = fullscreen", [] { return S.borderless; }, 0},
        {"[display]\nwindow_height = 10", [] { return S.window_height; }, 240},
        {"[display]\nwindow_width = 2560", [] { return S.window_width; }, 2560},
        {"[display]\nmonitor = 12abc", [] { return S.monitor; }, 12},
        {"[display]\nmonitor = abc", [] { return S.monitor; }, 0},
        {"[display]\nmonitor =   -3", [] { return S.monitor; }, -3},
        {"[display]\nvsync = 7", [] { return S.vsync; }, 1},
        {"[DISPLAY]\nVSync = 0", [] { return S.vsync; }, 0},
        {"vsync = 0\n[display]", [] { return S.vsync; }, 1},
        {"[displays]\nvsync = 0", [] { return S.vsync; }, 1},
        {"[display]\n; vsync = 0\nvsync 0", [] { return S.vsync; }, 1},
        {"[display\nvsync = 0", [] { return S.vsync; }, 0},
        {"  [display]  \n\t vsync\t=\t0 \t", [] { return S.vsync; }, 0},
        {"[sound]\nmusic = 15", [] { return S.music; }, 10},
        {"[sound]\nmusic = -3", [] { return S.music; }, 0},
        {"[sound]\nsound_effects = 4\nsound_effects = 6", [] { return S.sound_effects; }, 6},
        {"[sound]\nmono = -1", [] { return S.mono; }, 1},
        {"[game]\nversion = japanese", [] { return S.japanese * 10 + S.language_chosen; }, 11},
        {"[game]\nversion = English", [] { return S.japanese * 10 + S.language_chosen; }, 1},
        {"[game]\nversion = klingon", [] { return S.japanese * 10 + S.language_chosen; }, 0},
        {"\xEF\xBB\xBF[game]\nversion = japanese", [] { return S.japanese; }, 1},
        {"[game_options]\ntime_limit = infinite", [] { return S.game_options[CFG_OPT_TIME_LIMIT]; }, 3},
        {"[game_options]\nversus = 1CPU", [] { return S.game_options[CFG_OPT_VERSUS]; }, 1},
        {"[game_options]\ndifficulty = 9", [] { return S.game_options[CFG_OPT_DIFFICULTY]; }, 0xFF},
        {"[game_options]\nrounds = 5\nrounds = 4", [] { return S.game_options[CFG_OPT_ROUNDS]; }, 2},
        {"[training]\ninput_delay = 9", [] { return S.input_delay; }, 4},
        {"[training]\ncancel_tint = 2", [] { return S.training_overlays[4]; }, 1},
        {"[replay_overlays]\nhitboxes = 1", [] { return S.replay_overlays[3]; }, 1},
        {"[replay_overlays]\ncancel_tint = 1", [] { return S.replay_overlays[3]; }, 0},
        {"[training]\ncpu_difficulty = 5", [] { return S.training_table[18] * 10 + S.training_table_set; },
         51},
        {"[training]\nframe_data = 1", [] { return S.training_table_set; }, 0},
        // A number outside a byte is not taken: 268's low byte would be a valid guard (12).
        {"[training]\ndummy_guard = 268", [] { return S.training_table[3] * 10 + S.training_table_set; }, 0},
        {"[training]\ndummy_guard = -1", [] { return S.training_table_set; }, 0},
        {"[training]\ndummy_guard = 255", [] { return S.training_table[3] * 10 + S.training_table_set; },
         2551},
        {"[player1]\ndeadzone_lt = 150", [] { return S.deadzones[0][0]; }, 100},
        {"[player2]\ndeadzone_right_stick = -5", [] { return S.deadzones[1][3]; }, 0},
        {"[player2]\ndeadzone_left_stick = 30", [] { return S.deadzones[1][2]; }, 30},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        load_text(c.text);
        EXPECT_EQ(c.field(), c.expected);
    }
}

TEST_F(CfgFile, TextValuesAreBoundedAndWallpapersStayInTheirFolder) {
    struct Case {
        const char* line;
        // Points into port_settings itself, so it shows the text left by the latest load, although
        // the table is built before any load.
        const char* field;
        std::string expected;
    };
    std::string long_text(400, 'x');
    // Only a plain file name is kept; anything with a path, a drive, ".." or a control character
    // becomes empty. NUL.png goes too, because Windows reserves the name NUL even with an
    // extension.
    const Case cases[] = {
        {"[display]\nwallpaper = C:\\pics\\a.png", S.wallpaper, ""},
        {"[display]\nwallpaper = ..\\a.png", S.wallpaper, ""},
        {"[display]\nwallpaper = pics/a.png", S.wallpaper, ""},
        {"[display]\nwallpaper = Diamonds.png", S.wallpaper, "Diamonds.png"},
        {"[display]\nwallpaper = ", S.wallpaper, ""},
        {"[display]\nwallpaper = ..", S.wallpaper, ""},
        {"[display]\nwallpaper = a\x01.png", S.wallpaper, ""},
        {"[display]\nwallpaper = NUL.png", S.wallpaper, ""},
        {"[game]\nnotes_seen = 2026.12.01.3", S.notes_seen, "2026.12.01.3"},
        {"[player2]\ndevice = 0300abc", S.device[1], "0300abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        load_text(c.line);
        EXPECT_EQ(std::string(c.field), c.expected);
    }
    // The same 400 characters meet two rules: notes_seen and device are cut to 31 and 99
    // characters, while the wallpaper is dropped altogether.
    load_text("[display]\nwallpaper = " + long_text + "\n[game]\nnotes_seen = " + long_text +
              "\n[player1]\ndevice = " + long_text);
    EXPECT_EQ(std::string(S.wallpaper), "") << "a name cut to fit would name another file";
    EXPECT_EQ(std::string(S.notes_seen), long_text.substr(0, 31));
    EXPECT_EQ(std::string(S.device[0]), long_text.substr(0, 99));
    load_text("[display]\nwallpaper = " + long_text.substr(0, 255));
    EXPECT_EQ(std::string(S.wallpaper), long_text.substr(0, 255)) << "the longest plain name";
}

TEST_F(CfgFile, WordsAreWrittenBackInTheirOwnForm) {
    struct Case {
        const char* text;
        // The default line that written replaces in the expected file. The defaults hold no game
        // options, so those cases name the section header and repeat it with the new lines below.
        const char* line;
        const char* written;
    };
    // Reading accepts any case and some second names, but writing uses one form: shadow_mask comes
    // back as slot_mask. Options go out in the program's own order, so damage_level stands before
    // quick_select although the file had them the other way round.
    const Case cases[] = {
        {"[display]\ncrt_filter = shadow_mask", "crt_filter = off", "crt_filter = slot_mask"},
        {"[display]\npreload = SSD", "preload = auto", "preload = ssd"},
        {"[display]\nmode = Windowed", "mode = borderless", "mode = windowed"},
        {"[online]\nchat_key = x", "chat_key = enter", "chat_key = X"},
        {"[online]\nchat_key = NONE", "chat_key = enter", "chat_key = none"},
        {"[online]\ndelay = 9", "delay = -1", "delay = 3"},
        {"[game_options]\ntime_limit = Infinite", "[game_options]", "[game_options]\ntime_limit = infinite"},
        {"[game_options]\nquick_select = on\ndamage_level = 4", "[game_options]",
         "[game_options]\ndamage_level = 4\nquick_select = on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        load_text(c.text);
        EXPECT_EQ(read_file(ini), crlf(default_with(c.line, c.written)));
    }
}

// A player section without a pause line counts as the old layout, and its start key moves to
// pause. In the first case Enter moves to pause, and then the Enter rule gives start 13 and pause
// 9. The fourth case has a pause line, so nothing moves.
TEST_F(CfgFile, OldStartLinesMoveToPause) {
    struct Case {
        const char* text;
        int32_t start, pause;
    };
    const Case cases[] = {
        // The move to pause, then the Enter rule; the chat key is elsewhere.
        {"[online]\nchat_key = T\n[player1]\nstart = key:enter\n", 13, 9},
        // With the chat key on Enter, the chat-key rule then takes Enter from start again.
        {"[player1]\nstart = key:enter\n", 0, 9},
        // An old start key other than Enter just moves.
        {"[player1]\nstart = key:p\n", 0, 'P'},
        // A file of this layout keeps start and pause as they are.
        {"[online]\nchat_key = T\n[player1]\nstart = key:enter\npause = key:p\n", 13, 'P'},
        // Enter on pause and nothing on start: start gets Enter, pause Tab.
        {"[online]\nchat_key = T\n[player1]\nstart =\npause = key:enter\n", 13, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        load_text(c.text);
        EXPECT_EQ(S.keys[0][CFG_START], c.start);
        EXPECT_EQ(S.keys[0][CFG_PAUSE], c.pause);
    }
}

// Within one player the earlier action keeps a doubled code, even against a default: lp = pad:a
// empties lk, whose default is pad:a. Between players only keys clash, and player 1 wins whatever
// the order in the file; both may use the same pad button. Enter on hp is cleared because the chat
// key has it.
TEST_F(CfgFile, DoubledBindingsKeepTheirFirstPlace) {
    struct Binding {
        int player, action;
        int32_t key, pad;
    };
    struct Case {
        const char* text;
        // Only these three are compared: the bindings a case changes and some neighbours that must
        // stay as they were. A 0 means that nothing is bound.
        Binding expected[3];
    };
    const Case cases[] = {
        // A binding line sets both the key and the pad code of its action.
        {"[player1]\nlp = key:a\nmp = key:a\n",
         {{0, CFG_LP, 'A', 0}, {0, CFG_MP, 0, 0}, {1, CFG_LP, 103, 0}}},
        // Player 1's keys are taken from player 2.
        {"[player1]\nup = key:e\n", {{0, CFG_UP, 'E', 0}, {1, CFG_DOWN, 0, 0}, {1, CFG_UP, 39, 0}}},
        {"[player2]\nlp = key:g\nmp = key:g\n",
         {{1, CFG_LP, 'G', 0}, {1, CFG_MP, 0, 0}, {1, CFG_HP, 105, 0}}},
        {"[player1]\nhp = key:enter\n", {{0, CFG_HP, 0, 0}, {0, CFG_LP, 0, PAD_X}, {1, CFG_UP, 39, 0}}},
        {"[player1]\nlp = pad:a\n", {{0, CFG_LP, 0, PAD_A}, {0, CFG_LK, 0, 0}, {0, CFG_MK, 0, PAD_B}}},
        {"[player2]\nlp = key:num7, pad:a\n[player1]\nlp = pad:a\n",
         {{0, CFG_LP, 0, PAD_A}, {1, CFG_LP, 103, PAD_A}, {0, CFG_LK, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int before = log_count(REWRITE_LINE);
        load_text(c.text);
        for (const Binding& b : c.expected) {
            EXPECT_EQ(S.keys[b.player][b.action], b.key) << "player " << b.player << " action " << b.action;
            EXPECT_EQ(S.pads[b.player][b.action], b.pad) << "player " << b.player << " action " << b.action;
        }
        // Each case has to be written again exactly once, however many bindings were cleared.
        EXPECT_EQ(log_count(REWRITE_LINE), before + 1);
    }
}

TEST_F(CfgFile, UnreadableFileIsNeverOverwritten) {
    const std::string settings = "[display]\nwindow_width = 1024\n";
    ASSERT_TRUE(write_file(ini, settings));
    // Share mode 0 keeps every other open of the file from succeeding while this handle lives, so
    // the load finds a file that exists but cannot be read.
    HANDLE held = CreateFileA(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    int before = log_count(UNREADABLE_LINE);
    load();
    // The default, not the file's 1024, since nothing could be read from it.
    EXPECT_EQ(S.window_width, 1280);
    EXPECT_EQ(log_count(UNREADABLE_LINE), before + 1);
    // From here on the file could be written again. That cfg_save still refuses shows that it goes
    // by the failed load and not by the file's present state; otherwise the defaults would replace
    // the user's settings.
    CloseHandle(held);
    // Nor later in the same run, when a menu saves.
    EXPECT_EQ(cfg_save(), 0);
    EXPECT_EQ(read_file(ini), settings);
    EXPECT_FALSE(exists(ini + ".new"));

    // A folder in the file's place cannot be read either.
    DeleteFileA(ini.c_str());
    ASSERT_TRUE(CreateDirectoryA(ini.c_str(), nullptr));
    load();
    EXPECT_EQ(log_count(UNREADABLE_LINE), before + 2);
    EXPECT_EQ(cfg_save(), 0);
    // Leaves nothing at the path, so the load below meets a missing file, writes the defaults and
    // shows that the refusal to write does not outlast the next good load.
    RemoveDirectoryA(ini.c_str());

    // The next load of a readable file writes again.
    load();
    EXPECT_EQ(read_file(ini), crlf(DEFAULT_TEXT));
}

TEST_F(CfgFile, SaveReplacesTheFileOnlyWhenWrittenWhole) {
    load();
    port_settings.music = 4;
    ASSERT_EQ(cfg_save(), 1);
    EXPECT_EQ(read_file(ini), crlf(default_with("music = 10", "music = 4")));
    EXPECT_FALSE(exists(ini + ".new"));

    // The new file cannot be made: the old one stays.
    std::string kept = read_file(ini);
    // A folder with the temporary name stops cfg_save from creating its new file there, so the
    // save fails before vexa.ini is touched.
    ASSERT_TRUE(CreateDirectoryA((ini + ".new").c_str(), nullptr));
    port_settings.music = 5;
    EXPECT_EQ(cfg_save(), 0);
    EXPECT_EQ(read_file(ini), kept);
    // Has to go before the next part, or that save would fail at creating the new file and never
    // get as far as moving it.
    RemoveDirectoryA((ini + ".new").c_str());

    // The new file cannot replace the old one: the new one goes, what was there stays.
    DeleteFileA(ini.c_str());
    // There is no load after this on purpose: a load would find vexa.ini unreadable, and cfg_save
    // would then refuse at once without trying the move tested here.
    ASSERT_TRUE(CreateDirectoryA(ini.c_str(), nullptr));
    const std::string line = "vexa.ini not written: the new file could not be moved into its place";
    int before = log_count(line.c_str());
    EXPECT_EQ(cfg_save(), 0);
    EXPECT_FALSE(exists(ini + ".new"));
    EXPECT_TRUE(GetFileAttributesA(ini.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(log_count(line.c_str()), before + 1);
    RemoveDirectoryA(ini.c_str());
}

TEST_F(CfgFile, TrainingSidesAndReversalsRoundTrip) {
    // The codes have to be in the table before the load, because lines under [reversals] are
    // matched to fighters by them. "zzz" finds entry 47 regardless of case; QQQ matches none and
    // is dropped.
    strcpy(fighter_code_table[0], "AAA");
    strcpy(fighter_code_table[47], "ZZZ");
    // An entry reads situation.row:values. In 0.4:1,2,200,1,1,31,3 the move 200 is cut to 127 and
    // the delay 31 to 30. The entry for 3.0 is not kept, while 2.1 after it still is.
    load_text("[training]\ndummy_block_count = 0\nplayer_counter = 7\ndummy_tech = -4\nPlayer_Recovery = 2\n"
              "[reversals]\nzzz = 0.4:1,2,200,1,1,31,3 3.0:1,1,1,1,1,1,1 2.1:0,4,10,0,0,0,0\n"
              "QQQ = 0.0:1,1,1,1,1,1,1\n");
    // Side 0 holds the dummy_ keys and side 1 the player_ keys, indexed in the order of the file's
    // lines: block_count is 1, counter 2, recovery 5 and tech 6. A block count of 0 is raised to
    // 1, and a counter of 7 is lowered to 3.
    EXPECT_EQ(training_side_skills(0)[1], 1);
    EXPECT_EQ(training_side_skills(1)[2], 3);
    EXPECT_EQ(training_side_skills(0)[6], 0);
    EXPECT_EQ(training_side_skills(1)[5], 2);
    const ReversalRow& row = *training_reversal_entry(47, 0, 4);
    EXPECT_EQ(row.on, 1);
    EXPECT_EQ(row.kind, 2);
    EXPECT_EQ(row.move, 127);
    EXPECT_EQ(row.delay, 30);
    EXPECT_EQ(training_reversal_entry(47, 2, 1)->kind, 4);

    std::string text = read_file(ini);
    EXPECT_NE(text.find("dummy_block_count = 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("player_counter = 3\r\n"), std::string::npos);
    // The text searched runs from the section header to [player1], so it also proves that ZZZ has
    // the only line: AAA, with no reversals, gets none, and QQQ is gone.
    EXPECT_NE(text.find("[reversals]\r\nZZZ = 0.4:1,2,127,1,1,30,3 2.1:0,4,10,0,0,0,0\r\n\r\n[player1]"),
              std::string::npos);

    // What was written reads back to the same storage and is not rewritten.
    int8_t skills[2][8];
    memcpy(skills[0], training_side_skills(0), 8);
    memcpy(skills[1], training_side_skills(1), 8);
    // Clears the storage so that the values compared below can only come from the file. The
    // fighter codes stay, since the load needs them to place the ZZZ line.
    training_side_skills_reset(0);
    training_side_skills_reset(1);
    *training_reversal_entry(47, 0, 4) = ReversalRow{};
    *training_reversal_entry(47, 2, 1) = ReversalRow{};
    int before = log_count(REWRITE_LINE);
    load();
    EXPECT_EQ(memcmp(skills[0], training_side_skills(0), 8), 0);
    EXPECT_EQ(memcmp(skills[1], training_side_skills(1), 8), 0);
    EXPECT_EQ(training_reversal_entry(47, 0, 4)->move, 127);
    EXPECT_EQ(training_reversal_entry(47, 2, 1)->kind, 4);
    EXPECT_EQ(log_count(REWRITE_LINE), before);
    EXPECT_EQ(read_file(ini), text);
}

TEST_F(CfgFile, LogsPathMakesTheLogsFolder) {
    load();
    const char* a = cfg_logs_path("port.log");
    // Both results are compared only after the second call, so the first pointer has to stay valid
    // and unchanged when another path is asked for.
    const char* b = cfg_logs_path("crash.log");
    EXPECT_EQ(std::string(a), folder + "\\logs\\port.log");
    EXPECT_EQ(std::string(b), folder + "\\logs\\crash.log");
    // Asking for a path is enough to make the folder; nothing has been written to either log file
    // here.
    EXPECT_TRUE(GetFileAttributesA((folder + "\\logs").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace
