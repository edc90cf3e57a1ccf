// Button prompts drawn through the menus: bound actions' prompts and the command list's spans
// with their symbols and strengths, over the built icons pack.
#include "menus/tests/menu_fixture.h"
#include "ui/pak.h"
#include "ui/ui_command.h"
#include "ui/ui_icon_names.h"
#include "ui/ui_prompts.h"

#include <map>
#include <string>

namespace {

// The names of the pack's entries by their bytes, and the names decoded, in order: a stand-in
// for the imaging component that tells which pictures a drawing used.
std::map<std::string, std::string> g_names;
// Cleared before a layout, so that its last name is the picture that the layout decoded last.
std::vector<std::string> g_decoded;
// The decoder is given bytes and no name, so the entry is found by its whole contents; bytes not
// in the pack are noted as "?". Each picture comes back as 8 x 8 opaque white pixels, in a buffer
// from malloc.
uint32_t* naming_decode(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height) {
    auto found = g_names.find(std::string(reinterpret_cast<const char*>(bytes), size));
    g_decoded.push_back(found == g_names.end() ? "?" : found->second);
    *width = *height = 8;
    uint32_t* p = static_cast<uint32_t*>(malloc(8 * 8 * 4));
    for (int i = 0; i < 64; i++)
        p[i] = 0xFFFFFFFFu;
    return p;
}

// Points the program folder at the build's output and puts naming_decode in place of the real
// decoder, so that a test can read from g_decoded which pictures were used.
class UiPromptDraw : public MenuCanvasTest {
  protected:
    void SetUp() override {
        MenuCanvasTest::SetUp();
        std::string relative = VEXA_BIN_FROM_TESTS;
        // The relative folder is written with forward slashes; the path put together below uses
        // backslashes throughout.
        for (char& c : relative)
            if (c == '/') c = '\\';
        // Must come before the pack is looked for, as pak_path_beside_program reads this setting.
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s\\%s",
                 test_files::program_folder().c_str(), relative.c_str());
        ui_prompts_reset_for_tests();
        ui_prompt_hooks = UiPromptHooks{naming_decode, nullptr};
        // The names are read from the pack once and serve all the tests of the run.
        if (g_names.empty()) {
            char path[1024];
            size_t size = 0;
            ASSERT_TRUE(pak_path_beside_program("icons.pak", path, sizeof path));
            uint8_t* pack = pak_load_whole(path, 64 << 20, &size);
            // Static, to keep a table of UI_ICONS_MAX records off the stack.
            static PakEntry entries[UI_ICONS_MAX];
            const int n = pak_read_directory(pack, size, entries, UI_ICONS_MAX);
            for (int i = 0; i < n; i++) {
                std::string name = entries[i].name;
                // The key is a copy of the entry's bytes and the name loses its extension. The
                // entries point into the pack's buffer, so it can be freed only after this loop.
                g_names[std::string(reinterpret_cast<const char*>(entries[i].bytes), entries[i].size)] =
                    name.substr(0, name.rfind('.'));
            }
            free(pack);
        }
        g_decoded.clear();
        menu_pixel_text.font = ui_font(0, -20, 0);
    }
    void TearDown() override {
        // The pictures made through naming_decode are reset before the hooks are emptied and the
        // base fixture is taken down.
        ui_prompts_reset_for_tests();
        ui_prompt_hooks = UiPromptHooks{};
        MenuCanvasTest::TearDown();
    }
};

// A list of one span from pieces: text (symbol -1) or symbols.
struct Built {
    // The pieces and the span start empty, so the span covers the list's pieces from the first one
    // on, in the order of the calls.
    CommandList list{};
    CommandSpan span{};
    void text(const wchar_t* t) {
        const int n = int(wcslen(t));
        // The characters go to the end of the pool without their NUL; the piece finds them by
        // start and length.
        memcpy(list.pool + list.pool_fill, t, size_t(n) * sizeof(wchar_t));
        list.pieces[list.piece_count++] = CommandPiece{-1, list.pool_fill, n};
        list.pool_fill += n;
        span.count++;
    }
    // A symbol's piece has no text, so its start and length are 0.
    void symbol(int code) {
        list.pieces[list.piece_count++] = CommandPiece{code, 0, 0};
        span.count++;
    }
};

// A box with nothing laid out yet: the pen is at the left edge on the first line, and the widest
// point reached is that edge.
CommandSpanBox box_of(double left, double right, double line) {
    return CommandSpanBox{left, right, line, left, 0, left};
}

} // namespace

// Each case lays out a text and then a symbol. "+ H " before a kick gives input_hk and leaves "+
// ", so the letter goes together with the space after it; "PULL " stays whole, as its last L
// follows another letter.
TEST_F(UiPromptDraw, AStrengthLetterBecomesTheStrengthPictureUnlessItEndsAWord) {
    struct Case {
        const wchar_t* text;
        int symbol;
        const char* picture;
        const wchar_t* shown; // the text that stays before the symbol
    } cases[] = {
        {L"PULL ", ui_icon_names::COMMAND_PUNCH, "command_punch", L"PULL "}, // a word ending in L
        {L"\x5F31", ui_icon_names::COMMAND_PUNCH, "input_lp", L""},          // 弱 alone
        {L"L", ui_icon_names::COMMAND_KICK, "input_lk", L""},
        {L"+ H ", ui_icon_names::COMMAND_KICK, "input_hk", L"+ "}, // after a space, not a letter
        {L"\x5F37", 3, "command_quarter_circle", L"\x5F37"},       // no punch or kick follows
    };
    for (const Case& c : cases) {
        Built b;
        b.text(c.text);
        b.symbol(c.symbol);
        // Each case expects a picture that no other case uses, and the list is emptied first, so
        // the name found last belongs to this case.
        g_decoded.clear();
        CommandSpanBox box = box_of(0, 1000, 30);
        menu_cmdlist_span_layout(&b.list, b.span, &box, 1);
        ASSERT_FALSE(g_decoded.empty());
        EXPECT_EQ(g_decoded.back(), c.picture) << c.picture;
        // A fresh box, since the drawing has already moved the first one's pen.
        CommandSpanBox measured = box_of(0, 1000, 30);
        menu_cmdlist_span_layout(&b.list, b.span, &measured, 0);
        EXPECT_EQ(measured.pen_x, box.pen_x) << "measuring lays out as drawing does";
        // Whole-number steps, as the expected widths need: 30 * 192 / 150 gives 38, not 38.4. The
        // quarter circle is then 38 wide, and the others are 8 * 38 / 5 = 60, halved to 30.
        const int S = 30 * 192 / 150;
        const double symbol_width =
            strcmp(c.picture, "command_quarter_circle") == 0 ? 5 * S / 5 : ((8 * S) / 5) / 2;
        // The pen must end after the text that stays plus the symbol, so a letter turned into a
        // picture may leave no width behind.
        EXPECT_DOUBLE_EQ(box.pen_x, ui_text_advance(menu_pixel_text.font, c.shown, -1) + symbol_width)
            << c.picture;
    }
}

TEST_F(UiPromptDraw, AFirstWordWiderThanTheBoxBreaksInsideIt) {
    Built b;
    b.text(L"ABCDEFGHIJKLMNOP QR");
    const double word = ui_text_advance(menu_pixel_text.font, L"ABCDEFGHIJKLMNOP", -1);
    // The box is a third of the first word's width, so the word cannot stay on one line.
    CommandSpanBox box = box_of(10, 10 + word / 3, 30);
    menu_cmdlist_span_layout(&b.list, b.span, &box, 0);
    // The first line is at 0 and lines are 30 apart, so a pen at 90 or more is on the fourth line
    // or below.
    EXPECT_GE(box.pen_y, 3 * 30.0); // at least four lines
    EXPECT_LE(box.max_x, 10 + word / 3 + 0.001);
    // Pieces beyond the list's own are left out.
    Built c;
    c.text(L"A");
    // The span claims 500 pieces where the list has one; the pen must still be on the first line
    // afterwards.
    c.span.count = 500;
    CommandSpanBox d = box_of(0, 500, 30);
    menu_cmdlist_span_layout(&c.list, c.span, &d, 1);
    EXPECT_EQ(d.pen_y, 0);
}

TEST_F(UiPromptDraw, UnboundActionsShowADashAndBoundOnesTheirCap) {
    // Neither a key nor a pad button is bound, which is when the dash is shown.
    port_settings.keys[0][12] = port_settings.pads[0][12] = 0;
    EXPECT_EQ(ui_binding_prompt(0, 12, 0, 0, 24, 0), menu_text_width("-"));
    // The last argument chooses between measuring (0) and drawing (1): the widths must agree, and
    // only the drawing call is checked for adding vertices.
    const int32_t before = menu_draw_state.list.vertex_count;
    EXPECT_EQ(ui_binding_prompt(0, 12, 0, 0, 24, 1), menu_text_width("-"));
    EXPECT_GT(menu_draw_state.list.vertex_count, before);

    port_settings.keys[0][12] = 'R';
    port_settings.pads[0][12] = PAD_BACK;
    // With both a key and a pad button bound, this switch decides which one is shown.
    menu_state.pad_prompts = 0;
    EXPECT_EQ(ui_binding_prompt(0, 12, 0, 0, 24, 0), menu_key_cap_width(24, 0, "R"));
    menu_state.pad_prompts = 1;
    EXPECT_EQ(ui_binding_prompt(0, 12, 0, 0, 24, 0), menu_key_cap_width(24, PAD_BACK, ""));
    EXPECT_EQ(menu_state.pad_prompts, 1) << "the switch is put back";
    port_settings.pads[0][12] = 0; // pad prompts, but only a key: the key is named
    menu_state.pad_prompts = 0;
    // The expected width is measured with the switch off, as a key's cap; the switch then goes
    // back on for the prompt under test.
    const int key_width = menu_key_cap_width(24, 0, "R");
    menu_state.pad_prompts = 1;
    EXPECT_EQ(ui_binding_prompt(0, 12, 0, 0, 24, 0), key_width);

    // Two actions joined by "+", and the stick row's two pictures.
    menu_state.pad_prompts = 0;
    port_settings.keys[0][13] = 'Q';
    port_settings.keys[0][8] = 'J';
    // Action 1 shows the bindings 13 and 8, so both get a key first. The "+" between them has 6 on
    // either side, hence 2 * 6.
    const int joined = ui_action_prompt(0, 1, 0, 0, 24, 0);
    EXPECT_EQ(joined, ui_binding_prompt(0, 13, 0, 0, 24, 0) + menu_text_width("+") + 2 * 6 +
                          ui_binding_prompt(0, 8, 0, 0, 24, 0));
    EXPECT_EQ(ui_action_prompt(0, 4, 0, 0, 24, 0), 24 + 3 + 24);
    EXPECT_STREQ(ui_action_prompt_label(3), "Freeze Frame");
}
