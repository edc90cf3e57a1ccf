// Button prompts: the built icons pack holds every name looked up; lookups by name, key and
// pad button; the scaled copies and their cache.
#include "ui/tests/ui_fixture.h"
#include "base/cfg.h"
#include "base/log.h"
#include "ui/pak.h"
#include "ui/ui_icon_names.h"
#include "ui/ui_prompts.h"

#include <filesystem>
#include <math.h>
#include <set>
#include <stdlib.h>
#include <string>
#include <string.h>

namespace {

// A stand-in for the imaging component: every entry decodes to a 4 x 4 picture whose first
// byte is its call's number, so that tests see which picture and how often.
int g_decodes;
// Ignores the bytes it is given. g_decodes goes up with each pixel, so one decode adds 16, and the
// first picture's words end in 1 to 16. The result is allocated here and left to the caller.
uint32_t* fake_decode(const uint8_t*, size_t, uint32_t* width, uint32_t* height) {
    *width = *height = 4;
    uint32_t* p = static_cast<uint32_t*>(calloc(16, 4));
    for (int i = 0; i < 16; i++)
        p[i] = 0xFF000000u | uint32_t(++g_decodes & 0xFF); // R byte first in memory
    return p;
}
// The style the hook below reports. It is read at the time of the call, so a test can change it
// between lookups.
int g_style;

std::string bin_folder(void) {
    std::string relative = VEXA_BIN_FROM_TESTS;
    for (char& c : relative)
        if (c == '/') c = '\\';
    return test_files::program_folder() + "\\" + relative;
}

// Points the program folder at the built pack and puts the fake decoder in place. The folder
// setting, the hooks and the loaded icons are global, so TearDown has to put them back or the next
// test would see them.
class UiPrompts : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The old folder is copied before set_folder writes over it.
        snprintf(saved, sizeof saved, "%s", port_settings.program_folder);
        set_folder(bin_folder());
        // Drops what an earlier test looked up, so that this test's lookups start from the new
        // folder and the fake decoder.
        ui_prompts_reset_for_tests();
        ui_prompt_hooks = UiPromptHooks{fake_decode, [] { return g_style; }};
        g_decodes = 0;
        g_style = 0;
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the icons go first, then the hooks and the folder, and the base
        // fixture last.
        ui_prompts_reset_for_tests();
        ui_prompt_hooks = UiPromptHooks{};
        set_folder(saved);
        UiTest::TearDown();
    }
    static void set_folder(const std::string& folder) {
        // A folder longer than the setting is cut to fit, and the text stays terminated.
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s", folder.c_str());
    }
    // As large as the setting itself, so the saved copy is not cut.
    char saved[sizeof port_settings.program_folder];
};

UiIcon icon_of(int w, int h, std::initializer_list<uint32_t> pixels) {
    // A UiIcon holds just a pointer to its pixels, so they must outlive this call. Eight static
    // vectors are used in turn: the ninth icon made overwrites the first one's pixels, so a test
    // must not use more than eight at a time.
    static std::vector<uint32_t> keep[8];
    static int next;
    std::vector<uint32_t>& k = keep[next++ % 8];
    k.assign(pixels);
    return UiIcon{w, h, 1, k.data()};
}

} // namespace

// Reads the pack directly, without the lookups and the fake decoder, so that a picture missing
// from the build is reported by its name.
TEST_F(UiPrompts, TheBuiltPackHoldsAPictureUnderEveryNameLookedUp) {
    char path[1024];
    ASSERT_TRUE(pak_path_beside_program("icons.pak", path, sizeof path)) << path;
    size_t size = 0;
    // Refuses a pack over 64 MB; the block returned is the caller's to free.
    uint8_t* pack = pak_load_whole(path, 64 << 20, &size);
    ASSERT_NE(pack, nullptr);
    static PakEntry entries[UI_ICONS_MAX + 1];
    const int n = pak_read_directory(pack, size, entries, UI_ICONS_MAX + 1);
    EXPECT_GT(n, 100);
    EXPECT_LT(n, UI_ICONS_MAX); // the table's room
    std::set<std::string> names;
    for (int i = 0; i < n; i++) {
        // A PNG file opens with a signature of 8 bytes, so an entry of 8 or fewer holds no
        // picture. The first four of them are compared below.
        EXPECT_GT(entries[i].size, 8u);
        EXPECT_EQ(memcmp(entries[i].bytes, "\x89PNG", 4), 0) << entries[i].name;
        names.insert(entries[i].name);
    }
    int seen = 0;
    ui_icon_names::for_each([&](const char* name) {
        // The program looks names up without an ending, while the pack's entries carry .png.
        seen++;
        EXPECT_TRUE(names.count(std::string(name) + ".png")) << name;
    });
    // Makes sure the walk visited names at all; a for_each that called nothing would pass the
    // checks inside it.
    EXPECT_GT(seen, 150);
    for (const char* key :
         {"lshift", "LSHIFT", "f5", "esc", "numenter", "A", "7", "\xE2\x86\x90\xE2\x86\x92"}) {
        char name[48];
        // A key's picture name is worked out from the key's text, upper or lower case, so for_each
        // alone does not prove this path.
        ASSERT_TRUE(ui_icon_names::key_picture_name(key, name, sizeof name));
        EXPECT_TRUE(names.count(std::string(name) + ".png")) << key;
    }
    free(pack);
}

TEST_F(UiPrompts, KeysAndPadButtonsFindTheirPicturesByStyle) {
    // Lookups return a pointer to a shared icon, so comparing addresses is enough to show that two
    // keys lead to the same picture.
    const UiIcon* shift = ui_button_picture("keyboard_shift");
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(ui_key_picture("lshift"), shift);
    EXPECT_EQ(ui_key_picture("LShift"), shift);
    EXPECT_EQ(ui_key_picture("rshift"), shift);
    EXPECT_EQ(ui_key_picture("f5"), ui_button_picture("keyboard_f5"));
    EXPECT_EQ(ui_key_picture("esc"), ui_button_picture("keyboard_escape"));
    EXPECT_EQ(ui_key_picture("nosuchkey"), nullptr);
    EXPECT_EQ(ui_button_picture("Keyboard_shift"), nullptr); // names are case-sensitive
    EXPECT_EQ(ui_button_picture("keyboard_shift.png"), nullptr);

    struct Case {
        int style;
        int32_t buttons;
        const char* name;
    } cases[] = {
        {0, PAD_UP | PAD_DOWN, "xbox_dpad_horizontal"},
        {0, PAD_LEFT | PAD_RIGHT, "xbox_dpad_horizontal"},
        {1, PAD_UP | PAD_DOWN, "playstation_dpad_vertical"},
        {2, PAD_LEFT | PAD_RIGHT, "steam_dpad_horizontal"},
        {0, PAD_A, "xbox_button_color_a"},
        {1, PAD_A, "playstation_button_color_cross"},
        {2, PAD_START, "steam_button_start_icon"},
        {1, PAD_BACK, "playstation4_button_share"},
        {7, PAD_Y, "xbox_button_color_y"}, // a style out of range counts as the first
    };
    for (const Case& c : cases) {
        // Nothing is reset between the rows, so the lookup has to ask for the style on each call
        // and not keep an earlier answer.
        g_style = c.style;
        const UiIcon* want = ui_button_picture(c.name);
        // Without this check a name missing from the pack would give null on both sides, and the
        // comparison below would pass.
        ASSERT_NE(want, nullptr) << c.name;
        EXPECT_EQ(ui_pad_button_picture(c.buttons), want) << c.name;
    }
    // Two buttons held together have no picture unless the pair is one the program knows, as with
    // the directions above.
    EXPECT_EQ(ui_pad_button_picture(PAD_A | PAD_B), nullptr);
    EXPECT_EQ(ui_pad_button_picture(0), nullptr);
}

TEST_F(UiPrompts, AnIconDecodesOnceAndItsBytesBecomeBlueFirstWords) {
    int32_t w = 0, h = 0;
    const uint32_t* pixels = ui_button_picture_pixels("input_lp", &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    // The fake's first word is 0xFF000001, whose lowest byte is red. The program's words keep blue
    // lowest and red in bits 16 to 23, so the 1 moves up to give 0xFF010000.
    EXPECT_EQ(pixels[0], 0xFF010000u); // the red byte is now the word's red
    // One decode of 16 pixels, as fake_decode counts pixels.
    EXPECT_EQ(g_decodes, 16);
    // Asking for the icon and asking for its pixels share one decoded picture, so the count stays.
    ui_button_picture("input_lp");
    EXPECT_EQ(g_decodes, 16);

    // Forgets the decoded icon; otherwise the failing decoder set next would not be called.
    ui_prompts_reset_for_tests();
    ui_prompt_hooks.decode_picture = [](const uint8_t*, size_t, uint32_t*, uint32_t*) -> uint32_t* {
        // This decoder counts calls, not pixels, so 1 below means a single attempt.
        g_decodes++;
        return nullptr;
    };
    g_decodes = 0;
    EXPECT_EQ(ui_button_picture("input_lp"), nullptr);
    // The failure is remembered like a success, so a broken picture does not cost a decode at each
    // draw.
    EXPECT_EQ(ui_button_picture("input_lp"), nullptr);
    EXPECT_EQ(g_decodes, 1); // tried once
}

TEST_F(UiPrompts, ANameThePackLacksIsLoggedOnceByName) {
    LogReader log;
    EXPECT_EQ(ui_button_picture("no_such_picture"), nullptr);
    EXPECT_EQ(ui_button_picture("no_such_picture"), nullptr);
    EXPECT_EQ(ui_key_picture("nosuchkey"), nullptr);
    // Key names are lowered before the lookup, so this is the same missing name as the line above
    // and logs nothing new.
    EXPECT_EQ(ui_key_picture("NoSuchKey"), nullptr);
    EXPECT_NE(ui_button_picture("input_lp"), nullptr);
    EXPECT_EQ(log.count("buttons' pictures: no picture no_such_picture in data\\ASSETS\\icons.pak"), 1)
        << log.since();
    EXPECT_EQ(log.count("buttons' pictures: no picture keyboard_nosuchkey in"), 1);
    // One line for the missing name and one for the missing key; the picture that was found added
    // none.
    EXPECT_EQ(log.count("buttons' pictures:"), 2);
    // Past 32 names, one line says that more are missing.
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 40; i++) {
            char name[32];
            snprintf(name, sizeof name, "gone_%d", i);
            EXPECT_EQ(ui_button_picture(name), nullptr);
        }
    // The two names logged above count towards the 32, which leaves 30 for gone_0 to gone_29.
    // gone_30 brings the closing line, and the second round adds nothing.
    EXPECT_EQ(log.count("buttons' pictures: no picture gone_"), 30);
    EXPECT_EQ(
        log.count("buttons' pictures: more pictures asked for are missing from data\\ASSETS\\icons.pak"), 1);

    // A picture that does not decode: its line, once.
    ui_prompts_reset_for_tests();
    ui_prompt_hooks.decode_picture = [](const uint8_t*, size_t, uint32_t*, uint32_t*) -> uint32_t* {
        return nullptr;
    };
    // Counting starts again from here, so the lines logged above do not enter the counts below.
    log.mark();
    EXPECT_EQ(ui_button_picture("input_mp"), nullptr);
    EXPECT_EQ(ui_button_picture("input_mp"), nullptr);
    EXPECT_EQ(log.count("buttons' pictures: input_mp in data\\ASSETS\\icons.pak cannot be decoded"), 1);
    EXPECT_EQ(log.count("buttons' pictures:"), 1);
}

TEST_F(UiPrompts, WithoutThePackOneLineIsLoggedAndNothingIsFound) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "vexa_no_icons";
    std::filesystem::create_directories(empty);
    // The folder exists but holds no pack. Setting it after SetUp still works because the pack is
    // loaded at the first lookup, not at the reset.
    set_folder(empty.string());
    LogReader log;
    EXPECT_EQ(ui_button_picture("input_lp"), nullptr);
    EXPECT_EQ(ui_key_picture("f5"), nullptr);
    EXPECT_EQ(ui_pad_button_picture(PAD_A), nullptr);
    const std::string added = log.since();
    const char* line = "buttons' pictures: none in data\\ASSETS\\icons.pak";
    const size_t first = added.find(line);
    ASSERT_NE(first, std::string::npos) << added;
    // Three lookups of different kinds find the pack missing, but the search past the first line
    // finds no second one.
    EXPECT_EQ(added.find(line, first + 1), std::string::npos);
}

TEST_F(UiPrompts, ScaledCopiesAverageByAreaAndAlphaAndAreTurned) {
    // 2 x 2: opaque red, transparent green, opaque blue, half-transparent white.
    UiIcon icon = icon_of(2, 2, {0xFFFF0000u, 0x0000FF00u, 0xFF0000FFu, 0x80FFFFFFu});
    uint32_t one = 0;
    ui_icon_scale(&icon, 1, 1, 0, &one);
    // alpha (255 + 0 + 255 + 128) / 4 = 159.5 -> 160; the transparent green adds no colour.
    const double sum = 255 + 255 + 128;
    // Averages a channel by alpha, multiplies it by the result's alpha of 160 and rounds. Red is
    // (255 + 128) * 160 / 638 = 96.05, so 96, and green is 128 * 160 / 638 = 32.1, so 32; the
    // whole word is 0xA0602060.
    auto channel = [&](double weighted) { return uint32_t(trunc(weighted / sum * 160 / 255 + 0.5)); };
    EXPECT_EQ(one, 160u << 24 | channel(255 * 255 + 128 * 255) << 16 | channel(128 * 255) << 8 |
                       channel(255 * 255 + 128 * 255));

    uint32_t same[4];
    ui_icon_scale(&icon, 2, 2, 0, same);
    EXPECT_EQ(same[0], 0xFFFF0000u);
    EXPECT_EQ(same[1], 0u); // a fully transparent area stays 0
    // At the same size nothing is averaged, but the colour is still multiplied by its alpha: white
    // at alpha 0x80 becomes 0x80 in all four bytes.
    EXPECT_EQ(same[3], 0x80808080u);
    uint32_t mirrored[4], flipped[4], turned[4];
    ui_icon_scale(&icon, 2, 2, UI_PICTURE_MIRROR, mirrored);
    ui_icon_scale(&icon, 2, 2, UI_PICTURE_FLIP, flipped);
    ui_icon_scale(&icon, 2, 2, UI_PICTURE_TURN, turned);
    EXPECT_EQ(mirrored[1], 0xFFFF0000u);
    EXPECT_EQ(flipped[0], 0xFF0000FFu);
    // A turn swaps rows and columns, so the top-right pixel comes from the bottom-left, which is
    // blue, and the bottom-left from the transparent top-right.
    EXPECT_EQ(turned[1], 0xFF0000FFu);
    EXPECT_EQ(turned[2], 0u);

    UiIcon wide = icon_of(3, 1, {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu});
    uint32_t two[2];
    ui_icon_scale(&wide, 2, 1, 0, two); // each covers one and a half source pixels
    EXPECT_EQ(two[0], 0xFF000000u);
    // The right half takes half of the middle black pixel and all of the white one: 255 * 1 / 1.5
    // = 170, which is 0xAA.
    EXPECT_EQ(two[1], 0xFFAAAAAAu);
}

TEST_F(UiPrompts, TheCopiesCacheIsEmptiedWhenFullAndItsPicturesFreed) {
    UiIcon icon = icon_of(1, 1, {0xFFFFFFFFu});
    const UiPicture first = ui_icon_picture(&icon, 1, 1, 0);
    ASSERT_NE(first, 0);
    const UiPicture second = ui_icon_picture(&icon, 2, 1, 0);
    // The same icon and size give the same handle, so no second copy is made.
    EXPECT_EQ(ui_icon_picture(&icon, 1, 1, 0), first);
    // The formula would give 1 x 1 and 2 x 1 for 0 and 1, the two copies already made, so it
    // starts at 2. The sizes run up to 32 x 16 without repeating, which brings the cache to
    // exactly 512.
    for (int i = 2; i < UI_ICON_COPIES_MAX; i++)
        ASSERT_NE(ui_icon_picture(&icon, 1 + i % 32, 1 + i / 32, 0), 0) << i;
    EXPECT_EQ(ui_icon_picture(&icon, 1, 1, 0), first); // 512 held: still cached
    int32_t w = 0, h = 0;
    // 40 x 40 lies outside the sizes used above, so it needs a new copy. The handle equals first
    // because the freed records are reused from the lowest; it now names another picture, so a
    // handle from an earlier call must not be kept.
    EXPECT_EQ(ui_icon_picture(&icon, 40, 40, 0), first); // the 513th: every copy was freed
    ui_picture_size(second, &w, &h);
    // The 2 x 1 copy was freed along with the rest, so its handle has no size any more.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(ui_icon_picture(nullptr, 4, 4, 0), 0);
    EXPECT_EQ(ui_icon_picture(&icon, 0, 4, 0), 0);
}

TEST(UiPromptTexts, KindsNameTheirKeysInRings) {
    EXPECT_STREQ(ui_prompt_key_text(8, "x"), "enter");
    // A kind without a key name of its own gives back the text passed in.
    EXPECT_STREQ(ui_prompt_key_text(99, "none"), "none");
    // Several keys come back as one string with a tab between them.
    EXPECT_STREQ(ui_prompt_keys_text(0, 1, ""), "up\tdown");
    EXPECT_STREQ(ui_prompt_keys_text(0, 99, "fb"), "fb");
    // The texts live in buffers used in turn. This one and the 31 calls below make 32, so the kept
    // text is the oldest that must still be whole.
    const char* kept = ui_prompt_key_text(4, "");
    for (int i = 0; i < 31; i++)
        ui_prompt_key_text(8, "");
    EXPECT_STREQ(kept, "space"); // valid for 31 more calls
}
