// The training pages drawn on the device in a training fight, in English and Japanese: COMMAND
// LIST for two fighters of fixture command lists, CHOOSE A MOVE's specials, REVERSALS' Block
// slot and the DUMMY rows, through paint's window layer and the Vulkan renderer, read back and
// checked at probe points. Each picture is kept as training_<name>.png in the test's folder.
#include "draw/tests/vkr_gpu/vkr_gpu_fixture.h"
#include "menus/tests/menu_fixture.h"

#include <string>
#include <vector>

#include "menus/menu_cmdlist.h"
#include "records_views.h"
#include "game/training/training.h"
#include "runtime/game.h"
#include "runtime/gmem_places.h"
#include "ui/tests/ui_pack_pictures.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_prompts.h"

namespace {

constexpr int PW = 960, PH = 720;

// Fixture command lists in the tables' coding: fighter 0 a short one, fighter 44 a longer
// one with a super; the Japanese rows carry the same commands.
const CommandListEntry SHORT_EN[] = {
    {"\xFFStep Strike\xFF", "\x93+\x99", nullptr, -1},
    {"\xFFHop Kick\xFF", "\x98+\x9A", nullptr, -1},
    {"\xFFGale Wheel\xFF", "\x93\x93+\x99", nullptr, 0},
    {nullptr, nullptr, nullptr, 0},
};
const CommandListEntry SHORT_JA[] = {
    {"\xFF踏み込み打ち\xFF", "\x93+\x99", nullptr, -1},
    {"\xFF跳ね蹴り\xFF", "\x98+\x9A", nullptr, -1},
    {"\xFF疾風車\xFF", "\x93\x93+\x99", nullptr, 0},
    {nullptr, nullptr, nullptr, 0},
};
const CommandListEntry LONG_EN[] = {
    {"\xFFRising Attack\xFF", "\x98+\x99", nullptr, -1},
    {"\xFFLow Sweep\xFF", "\xB3+\x9A", nullptr, -1},
    {"\xFFSpark Toss\xFF", "\x93+\x99", nullptr, -1},
    {"\xFFTurning Heel\xFF", "\x96+\x9A", nullptr, -1},
    {"\xFFLong Reach\xFF", "\x92+\x99", nullptr, -1},
    {"\xFFStorm Dive\xFF", "\x93\x93+\x9A", nullptr, 0},
    {"\xFFLast Light\xFF", "\x96\x96+\x99", nullptr, 0x20},
    {nullptr, nullptr, nullptr, 0},
};
const CommandListEntry LONG_JA[] = {
    {"\xFF昇り打ち\xFF", "\x98+\x99", nullptr, -1},       {"\xFF足払い\xFF", "\xB3+\x9A", nullptr, -1},
    {"\xFF火花投げ\xFF", "\x93+\x99", nullptr, -1},       {"\xFF回転踵\xFF", "\x96+\x9A", nullptr, -1},
    {"\xFF遠当て\xFF", "\x92+\x99", nullptr, -1},         {"\xFF嵐落とし\xFF", "\x93\x93+\x9A", nullptr, 0},
    {"\xFF最後の光\xFF", "\x96\x96+\x99", nullptr, 0x20}, {nullptr, nullptr, nullptr, 0},
};

// A name in the game's name table (8 characters, each its code minus 32, blank-padded).
void put_name(int fighter, const char* name) {
    uint8_t* row = gmem_name_table() + 8 * fighter;
    const size_t n = strlen(name);
    for (size_t i = 0; i < 8; i++)
        row[i] = uint8_t((i < n ? name[i] : ' ') - 32);
}

class TrainingPagesGpu : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_EQ(vkr_test_open(PW, PH, PH), 1); // the renderer's texture hooks from here on
        ui_letters_frame_begin(0);
        // The command symbols and key caps come from the built icons pack beside the program.
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s",
                 test_bin_folder().c_str());
        ui_prompts_reset_for_tests();
        ui_prompt_hooks = UiPromptHooks{test_decode_pack_picture, [] { return 0; }};
        put_name(0, "ORLAN");
        put_name(44, "TESSIVE");
        for (int f = 0; f < CMDLIST_FIGHTERS; f++) {
            english[f] = f == 44 ? LONG_EN : SHORT_EN;
            japanese[f] = f == 44 ? LONG_JA : SHORT_JA;
        }
        menu_cmdlist_tables_for_tests[0] = english;
        menu_cmdlist_tables_for_tests[1] = japanese;
        menu_cmdlist = CommandList{};
        training_scene(TRAINING_SCENE_FIGHT, 1); // the player on side 0, the dummy on side 1
        fighter(0)->character = 0;
        fighter(1)->character = 44;
        fighter(1)->groove = 0;
        for (int e = 0; e < 7; e++) {
            training_motion_written[44][e] = 1;
            const int8_t row[4] = {int8_t(e), int8_t(e), 0, 0};
            memcpy(training_motion_table[44][e], row, 4);
        }
        *training_reversal_entry(44, 1, 0) = ReversalRow{1, 2, 2, 1, 0, 5, 3}; // Block: Spark Toss
        *training_reversal_entry(44, 1, 1) = ReversalRow{1, 4, 4, 0, 0, 0, 1}; // Block: back dash
    }
    void TearDown() override {
        paint_set_window_layer(nullptr, 0);
        menu_cmdlist_tables_for_tests[0] = menu_cmdlist_tables_for_tests[1] = nullptr;
        menu_cmdlist = CommandList{};
        memset(training_motion_written, 0, sizeof training_motion_written);
        memset(training_motion_table, 0, sizeof training_motion_table);
        for (int s = 0; s < 3; s++)
            for (int r = 0; r < 5; r++)
                *training_reversal_entry(44, s, r) = ReversalRow{};
        ui_letters_frame_begin(1);
        ui_prompts_reset_for_tests();
        ui_prompt_hooks = UiPromptHooks{};
        MenuTest::TearDown();
    }
    static FighterView* fighter(int side) { return view(reinterpret_cast<Fighter*>(gmem_fighter(side))); }
    // The page drawn as the menu draws it (twice, a second apart, so that its fade-in is over),
    // composed over black, read back and kept.
    std::vector<uint32_t> show(const std::string& name) {
        for (int pass = 0; pass < 2; pass++) {
            advance_ms(1000);
            ui_list_begin(&menu_draw_state.list, PW, PH);
            menu_draw_page(PW, PH, 0);
        }
        EXPECT_EQ(ui_list_to_draw(&menu_draw_state.list), &menu_draw_state.list)
            << "whole: no letter missing";
        paint_set_window_layer(&menu_draw_state.list, 1);
        FrameBuilder frame(PW, PH);
        std::vector<uint32_t> window = vkr_test_draw_and_read(frame.done(0xFF000000u), PW, PH);
        std::vector<uint32_t> opaque = window;
        for (uint32_t& p : opaque)
            p |= 0xFF000000u;
        const std::string file = "training_" + name + ".png";
        EXPECT_TRUE(write_png(file, opaque.data(), PW, PH));
        RecordProperty(name, file);
        return window;
    }
    // Bright (text) pixels inside a box of fractions of the picture.
    static int bright(const std::vector<uint32_t>& p, double x0, double y0, double x1, double y1) {
        int n = 0;
        for (int y = int(y0 * PH); y < int(y1 * PH); y++)
            for (int x = int(x0 * PW); x < int(x1 * PW); x++) {
                const Rgb c = rgb_of_word(p[size_t(y) * PW + size_t(x)]);
                n += c.r > 190 && c.g > 190 && c.b > 190;
            }
        return n;
    }
    // Pixels of a colour test inside a box of fractions of the picture.
    template <typename F>
    static int count(const std::vector<uint32_t>& p, double x0, double y0, double x1, double y1, F test) {
        int n = 0;
        for (int y = int(y0 * PH); y < int(y1 * PH); y++)
            for (int x = int(x0 * PW); x < int(x1 * PW); x++)
                n += test(rgb_of_word(p[size_t(y) * PW + size_t(x)]));
        return n;
    }
    // Pixels of a box that differ between two pictures.
    static int differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, double y0, double y1) {
        int n = 0;
        for (int y = int(y0 * PH); y < int(y1 * PH); y++)
            for (int x = 0; x < PW; x++)
                n += (a[size_t(y) * PW + size_t(x)] & 0xFFFFFF) != (b[size_t(y) * PW + size_t(x)] & 0xFFFFFF);
        return n;
    }
    // Rows of text in a column band: runs of pixel rows holding bright pixels, parted by gaps.
    static int text_rows(const std::vector<uint32_t>& p, double x0, double x1, double y0, double y1) {
        int rows = 0, gap = 99;
        for (int y = int(y0 * PH); y < int(y1 * PH); y++) {
            int lit = 0;
            for (int x = int(x0 * PW); x < int(x1 * PW); x++) {
                const Rgb c = rgb_of_word(p[size_t(y) * PW + size_t(x)]);
                lit += c.r > 190 && c.g > 190 && c.b > 190;
            }
            if (lit) {
                if (gap > 6) rows++;
                gap = 0;
            } else {
                gap++;
            }
        }
        return rows;
    }

    const CommandListEntry* english[CMDLIST_FIGHTERS] = {};
    const CommandListEntry* japanese[CMDLIST_FIGHTERS] = {};
};

TEST_F(TrainingPagesGpu, TheCommandListOfTwoFightersInBothLanguages) {
    std::vector<uint32_t> pictures[2][2];
    for (int lang = 0; lang < 2; lang++)
        for (int tab = 0; tab < 2; tab++) {
            SCOPED_TRACE(lang * 10 + tab);
            port_settings.japanese = lang;
            menu_cmdlist = CommandList{};
            open_on(MENU_PAGE_COMMAND_LIST);
            menu_state.cmdlist_tab = tab; // 0 the player (fighter 0), 1 the dummy (fighter 44)
            menu_state.cmdlist_first_row = 0;
            const int fighter_shown = tab ? 44 : 0;
            pictures[lang][tab] =
                show(std::string("cmdlist_") + std::to_string(fighter_shown) + (lang ? "_ja" : ""));
            EXPECT_EQ(menu_cmdlist_page.shown, tab ? 7 : 3) << "every move of the fighter on the page";
            EXPECT_GT(bright(pictures[lang][tab], 0.1, 0.2, 0.9, 0.9), 300)
                << "the moves' names and commands";
            const auto red = [](Rgb c) { return c.r > 180 && c.g < 110 && c.b < 110; };
            const auto blue = [](Rgb c) { return c.b > 180 && c.r < 110; };
            EXPECT_GT(count(pictures[lang][tab], 0.2, 0.25, 0.6, 0.8, red), 100) << "the punch symbols";
            EXPECT_GT(count(pictures[lang][tab], 0.2, 0.25, 0.6, 0.8, blue), 100) << "the kick symbols";
            EXPECT_GT(bright(pictures[lang][tab], tab ? 0.5 : 0.35, 0.18, tab ? 0.65 : 0.5, 0.23), 50)
                << "the fighter's name in its bright tab";
        }
    for (int lang = 0; lang < 2; lang++)
        EXPECT_GT(text_rows(pictures[lang][1], 0.05, 0.5, 0.2, 0.95),
                  text_rows(pictures[lang][0], 0.05, 0.5, 0.2, 0.95))
            << "fighter 44's longer list shows more rows";
    for (int tab = 0; tab < 2; tab++)
        EXPECT_GT(differ(pictures[0][tab], pictures[1][tab], 0.2, 0.9), 500) << "the Japanese names";
}

TEST_F(TrainingPagesGpu, ChooseAMovesSpecialsTheBlockSlotAndTheDummyRows) {
    struct Page {
        const char* name;
        int page, category, slot;
    } pages[] = {
        {"choose_specials", MENU_PAGE_CHOOSE_A_MOVE, 2, 0},
        {"reversals_block", MENU_PAGE_REVERSALS, 0, 1},
        {"dummy", MENU_PAGE_DUMMY_SETTINGS, 0, 0},
    };
    for (const Page& page : pages) {
        std::vector<uint32_t> both[2];
        for (int lang = 0; lang < 2; lang++) {
            SCOPED_TRACE(std::string(page.name) + (lang ? " ja" : ""));
            port_settings.japanese = lang;
            menu_cmdlist = CommandList{};
            menu_state.move_category = page.category;
            menu_state.reversal_tab = page.slot;
            open_on(page.page);
            menu_state.selection = 0;
            if (page.page == MENU_PAGE_CHOOSE_A_MOVE) {
                EXPECT_EQ(menu_state.item_count >= 5, true) << "fighter 44's five specials offered";
            }
            both[lang] = show(std::string(page.name) + (lang ? "_ja" : ""));
            EXPECT_GT(bright(both[lang], 0.05, 0.1, 0.95, 0.95), 300) << "the page's rows";
        }
        EXPECT_GT(differ(both[0], both[1], 0.1, 0.95), 500) << page.name << ": the Japanese texts";
    }
}

} // namespace
