// The win screen and the winner's quote: the quote's choice by character, buttons and draws,
// the typing and its lines' room, the language refresh, a cut or foreign quote file, the
// screen's steps from the set-up to the next match (and to the match flow or game over with
// no player in) on the image the program ships, and the determinism check.
#include "game/flow/tests/flow_fixture.h"
#include "draw/draw_hooks.h"
#include "draw/layers.h"
#include "draw/tex_slot_manager.h"
#include "draw/text.h"
#include "textures/lang_lettering.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "game/flow/screens.h"
#include "runtime/files.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "base/run_words.h"
#include "textures/lang.h"

namespace {

enum : int32_t { WIN_QUOTES = 0x300000, TEAM_CHARACTER = 20 };

std::vector<uint8_t>& quote_file(void) {
    static std::vector<uint8_t> file;
    return file;
}
void hand_quote_file(int file, uint8_t* place) {
    if (file == 5 && !quote_file().empty()) memcpy(place, quote_file().data(), quote_file().size());
}

const uint8_t AGAINST[48] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7,
                             0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};
const uint8_t NEXT[48] = {3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2,
                          3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2};

// Every quote of characters 3 and 13 has two lines naming it.
std::vector<uint8_t> fixture_file(void) {
    std::vector<KitQuote> quotes;
    for (int c : {3, 13, 15})
        for (int n = 0; n < 8; ++n)
            quotes.push_back({c, n, {"Q" + std::to_string(c) + "-" + std::to_string(n), "second line"}});
    return kit_win_quote_file(quotes, AGAINST, NEXT);
}

class FlowWin : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        kit_run_frames(7);
        ASSERT_EQ(game()->mode[0], 1);
        quote_file() = fixture_file();
        put_quotes();
        to_win();
    }
    void TearDown() override {
        game_set_file_loader_hook(nullptr);
        language_english = 0;
        FlowTest::TearDown();
    }
    static void put_quotes() { ASSERT_EQ(kit_put_loaded(WIN_QUOTES, quote_file()), 1); }
    static void to_win() {
        GameStateView* g = game();
        g->mode_flags = MODE_FLAGS_GAME;
        const uint8_t win[4] = {2, 1, 2, 3};
        memcpy(g->mode, win, 4);
        memset(g->phase, 0, 4);
        g->players_in = 1;
        g->players_entered = 1;
        g->play_mode = PLAY_ARCADE;
        g->winner_side = 0;
        g->team_mode = 0;
        g->team_character = TEAM_CHARACTER;
        for (int side = 0; side < 2; ++side) {
            FighterView* f = fighter(side);
            f->player_bit = uint8_t(1 << side);
            f->console_pad = reinterpret_cast<Pad*>(gmem_pad(side));
            f->pad = reinterpret_cast<Pad*>(gmem_pad(side));
            f->entry_state = 1; // in play: a press is no join
            f->entry_step = 0;
        }
        team(0, {3, 4, 5});
        team(1, {6});
        fighter(1)->computer = 1;
    }
    static void team(int side, std::vector<uint8_t> members) {
        FighterView* f = fighter(side);
        memset(f->team, 255, 4);
        memcpy(f->team, members.data(), members.size());
        f->team_size = uint8_t(members.size());
        f->team_current = 0;
        for (int i = 0; i < 3; ++i)
            f->team_order[i] = uint8_t(i);
    }
    static Pad* pad(int i) { return reinterpret_cast<Pad*>(gmem_pad(i)); }
    static int16_t clock() {
        int16_t t;
        memcpy(&t, game()->screen + 6, 2);
        return t;
    }
    static void set_clock(int16_t t) { memcpy(game()->screen + 6, &t, 2); }
    // The draws made since the state was before (at most 20 looked for; 99 when not found).
    static int draws_since(const RandomState& before) {
        const RandomState now = *random_state();
        *random_state() = before;
        int n = 0;
        while (memcmp(random_state(), &now, sizeof now) && n < 20) {
            matchobj_random();
            ++n;
        }
        const int found = !memcmp(random_state(), &now, sizeof now);
        *random_state() = now;
        return found ? n : 99;
    }
    static QuoteState* quote() { return scene_quote_state(); }
    // From the quote's start (clock 120) both lines typed out at once by a press.
    static void type_at_once() {
        set_clock(120);
        scene_quote_type();
        pad(0)->pressed = 0x100;
        scene_quote_type();
        pad(0)->pressed = 0;
    }
};

// ---- The quote's choice.

TEST_F(FlowWin, TheQuoteFollowsTheCharacterTheButtonsAndTheDraws) {
    struct Case {
        const char* what;
        std::vector<uint8_t> members;
        int team_mode;
        uint16_t held;
        int kind, other, number, draws; // number -1: the first draw's n & 7
    } cases[] = {
        {"heavy kick: the next member", {3, 4, 5}, 0, 0x040, 0, 4, NEXT[4], 1},
        {"heavy punch: against the team character",
         {3, 4, 5},
         0,
         0x400,
         1,
         TEAM_CHARACTER,
         AGAINST[TEAM_CHARACTER],
         1},
        {"light punch: own quote 0", {3, 4, 5}, 0, 0x100, 2, 0, 0, 1},
        {"medium punch and medium kick: own 7", {3, 4, 5}, 0, 0x220, 2, 0, 7, 1},
        {"light and medium kick: own 5", {3, 4, 5}, 0, 0x030, 2, 0, 5, 1},
        {"another set keeps the random n", {3, 4, 5}, 0, 0x410, 2, 0, -1, 1},
        {"15 speaks its own quote", {15, 4, 5}, 0, 0x040, 2, 0, 9 & 7, 1},
        {"a next member 31: own quote 31 & 7", {3, 31, 5}, 0, 0x040, 2, 0, 31 & 7, 1},
        {"13 with heavy punch: against, no bit drawn",
         {13, 4, 5},
         0,
         0x400,
         1,
         TEAM_CHARACTER,
         AGAINST[TEAM_CHARACTER],
         1},
        {"team mode 1, no buttons: own quote", {3, 4, 5}, 1, 0, 2, 0, -1, 1},
        {"one member, no buttons: own quote", {3}, 0, 0, 2, 0, -1, 1},
    };
    for (const Case& c : cases) {
        team(0, c.members);
        game()->team_mode = uint8_t(c.team_mode);
        pad(0)->held = c.held;
        const RandomState before = *random_state();
        const int n = matchobj_random() & 7;
        *random_state() = before;
        scene_quote_choose();
        EXPECT_EQ(quote()->quote_kind, c.kind) << c.what;
        if (c.kind != 2) {
            EXPECT_EQ(quote()->other_character, c.other) << c.what;
        }
        EXPECT_EQ(quote_text.quote_number, c.number < 0 ? n : c.number) << c.what;
        EXPECT_EQ(draws_since(before), c.draws) << c.what;
        EXPECT_EQ(quote_text.quote_character, c.members[0]) << c.what;
        EXPECT_EQ(quote()->line_count, 2) << c.what;
        EXPECT_NE(quote()->entry, nullptr) << c.what;
    }
}

TEST_F(FlowWin, WithoutButtonsAThreeMemberTeamDrawsItsKindAndThirteenDrawsABit) {
    pad(0)->held = 0;
    for (int i = 0; i < 12; ++i) {
        const RandomState before = *random_state();
        const int n = matchobj_random() & 7;
        const int r = matchobj_random();
        *random_state() = before;
        scene_quote_choose();
        EXPECT_EQ(draws_since(before), 2);
        const int kind = r % 3 == 1 ? 1 : r % 3 == 0 ? 0 : 2;
        EXPECT_EQ(quote()->quote_kind, kind) << r;
        EXPECT_EQ(quote_text.quote_number, kind == 1   ? AGAINST[TEAM_CHARACTER]
                                           : kind == 0 ? NEXT[4]
                                                       : n)
            << r;
    }
    // Character 13 with light punch: a random bit chooses own quote 0 or the one against.
    team(0, {13, 4, 5});
    pad(0)->held = 0x100;
    for (int i = 0; i < 8; ++i) {
        const RandomState before = *random_state();
        matchobj_random();
        const int bit = matchobj_random() & 1;
        *random_state() = before;
        scene_quote_choose();
        EXPECT_EQ(draws_since(before), 2);
        EXPECT_EQ(quote()->quote_kind, bit ? 1 : 2);
        EXPECT_EQ(quote_text.quote_number, bit ? AGAINST[TEAM_CHARACTER] : 0);
    }
}

TEST_F(FlowWin, ACutOrForeignQuoteFileGivesNoQuote) {
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"the quote table past the spot", 0, 0x7FFFFFF0u},
        {"the count table past the spot", 4, 0x80000000u},
        {"a character's row past the spot", 12 + 4 * 3, 0xFFFFFFF0u},
    };
    pad(0)->held = 0x100;
    for (const Case& c : cases) {
        std::vector<uint8_t> file = fixture_file();
        memcpy(file.data() + c.at, &c.value, 4);
        ASSERT_EQ(kit_put_loaded(WIN_QUOTES, file), 1);
        scene_quote_choose();
        EXPECT_EQ(quote()->line_count, 0) << c.what;
        EXPECT_EQ(quote()->entry, nullptr) << c.what;
        set_clock(200);
        quote()->typing = 0;
        scene_quote_type();
        EXPECT_EQ(quote()->line_length[0], 0) << c.what;
        EXPECT_EQ(quote()->lines[0].line_in, nullptr) << c.what;
        scene_quote_print(); // nothing to draw, no read outside
    }
    // A line count other than 1 or 2 is no quote either.
    ASSERT_EQ(kit_put_loaded(WIN_QUOTES, kit_win_quote_file({{3, 0, {"x"}, 3}})), 1);
    scene_quote_choose();
    EXPECT_EQ(quote()->line_count, 0);
}

// ---- Typing.

TEST_F(FlowWin, TypingGoesTwoBytesOrToASpaceEveryFourFramesAndKeepsItsRoom) {
    // A line longer than typed_text's room for it (English lines run to 511 bytes).
    std::string longer;
    while (longer.size() < 300)
        longer += "word ";
    quote_file() = kit_win_quote_file({{3, 0, {longer, "ab cd"}}});
    put_quotes();
    pad(0)->held = 0x100;
    scene_quote_choose();
    ASSERT_EQ(quote()->quote_kind, 2);
    set_clock(119);
    scene_quote_type();
    EXPECT_EQ(quote()->typing, 0) << "nothing before clock 120";
    set_clock(120);
    scene_quote_type();
    EXPECT_EQ(quote()->typing, 1);
    EXPECT_EQ(quote()->line_length[0], 300);
    EXPECT_EQ(quote()->line_length[1], 5);
    EXPECT_EQ(quote()->typed[0], 2);
    for (int i = 0; i < 3; ++i)
        scene_quote_type();
    EXPECT_EQ(quote()->typed[0], 2) << "the wait of 4 frames";
    scene_quote_type();
    EXPECT_EQ(quote()->typed[0], 4);
    scene_quote_type();
    scene_quote_type();
    scene_quote_type();
    scene_quote_type();
    EXPECT_EQ(quote()->typed[0], 5) << "up to a space";
    uint8_t* const kept_entry = const_cast<uint8_t*>(quote()->entry);
    for (int i = 0; i < 2000 && !quote()->done; ++i)
        scene_quote_type();
    EXPECT_EQ(quote()->done, 1);
    EXPECT_EQ(quote()->typed[0], 300);
    EXPECT_EQ(quote()->typed[1], 5);
    EXPECT_EQ(std::string(quote()->typed_text, 79), longer.substr(0, 79))
        << "line 0 keeps its 80 bytes' room";
    EXPECT_EQ(quote()->typed_text[79], 0);
    EXPECT_STREQ(quote()->typed_text + 80, "ab cd");
    EXPECT_EQ(quote()->entry, kept_entry) << "the pointers after typed_text are not written over";
    EXPECT_EQ(reinterpret_cast<char*>(quote()->lines[0].line_out), quote()->typed_text + 79);
    EXPECT_EQ(reinterpret_cast<char*>(quote()->lines[1].line_out), quote()->typed_text + 85);
    EXPECT_TRUE(gmem_holds(quote()->lines[0].line_in - 300, 300)) << "the source is the loaded file";
}

TEST_F(FlowWin, APressWhileTypingCompletesBothLines) {
    pad(0)->held = 0x100;
    scene_quote_choose();
    set_clock(120);
    scene_quote_type();
    EXPECT_EQ(quote()->done, 0);
    pad(0)->pressed = 0x100;
    scene_quote_type();
    EXPECT_EQ(quote()->typing, 4);
    EXPECT_EQ(quote()->done, 1);
    EXPECT_STREQ(quote()->typed_text, "Q3-0");
    EXPECT_STREQ(quote()->typed_text + 80, "second line");
}

TEST_F(FlowWin, AProgramWithTheGameMemoryAloneTypesAndShowsTheSameQuote) {
    // QuoteText as a fresh program has it (a state loaded there), with the quote chosen and not
    // yet typed, or half typed: the same bytes are typed and the same lines shown.
    const struct {
        const char* what;
        int frames_typed; // typing frames before the fresh start: the first types "Q3", the rest wait
    } cases[] = {{"chosen, not yet typed", 0}, {"half typed", 3}};
    for (const auto& c : cases) {
        pad(0)->held = 0x200; // own quote 1
        scene_quote_choose();
        quote()->typing = quote()->done = 0;
        set_clock(120);
        for (int i = 0; i < c.frames_typed; ++i)
            scene_quote_type();
        scene_quote_text_reset();
        scene_quote_state_loaded();
        EXPECT_EQ(quote_text.quote_character, 3) << c.what;
        EXPECT_EQ(quote_text.quote_number, 1) << c.what;
        for (int i = 0; i < 200 && !quote()->done; ++i)
            scene_quote_type();
        EXPECT_STREQ(quote()->typed_text, "Q3-1") << c.what;
        EXPECT_STREQ(quote()->typed_text + 80, "second line") << c.what;
        EXPECT_STREQ(quote_text.buffer + 1024, "Q3-1") << c.what << ": the game's lines printed";
        EXPECT_STREQ(quote_text.buffer + 1536, "second line") << c.what;
    }
    // The language the loaded quote's file was read in is not known: a switch fetches the quote
    // in the language then in force.
    lang_reset_for_tests();
    memset(lang_win_quote_lines, 0, sizeof lang_win_quote_lines);
    lang_win_quote_lines[3][1][0] = "Too slow.";
    language_english = 1;
    scene_quote_language_refresh();
    EXPECT_EQ(quote_text.switched_ready, 1);
    EXPECT_STREQ(quote_text.buffer, "Too slow.");
    memset(lang_win_quote_lines, 0, sizeof lang_win_quote_lines);
    lang_reset_for_tests();
    // A state whose line source lies outside the quote file: the line ends there, nothing read.
    quote()->typing = quote()->done = 0;
    scene_quote_type();
    quote()->lines[0].line_in = gmem_base();
    for (int i = 0; i < 200 && !quote()->done; ++i)
        scene_quote_type();
    EXPECT_EQ(quote()->done, 1);
    EXPECT_EQ(quote()->typed[0], quote()->line_length[0]);
    EXPECT_STREQ(quote()->typed_text, "Q3");
}

// ---- The quote's colours.

// The lines the lettering drawer was asked for, each with the text style then set, and every
// sprite drawn with its place and drawn width. The drawer answers every lettering 512 wide (the
// English width limit is 466), 20 high, with no margin, letters 10 high and byte k's column at
// 8 k (a lettering sprite's right texture edge u1 is then the shown bytes / 64).
struct Sprite {
    float x, y, width, u1;
};
std::vector<std::pair<std::string, int>>& lettered(void) {
    static std::vector<std::pair<std::string, int>> lines;
    return lines;
}
std::vector<Sprite>& sprites(void) {
    static std::vector<Sprite> drawn;
    return drawn;
}
std::vector<float>& lettering_sizes(void) {
    static std::vector<float> sizes;
    return sizes;
}
int note_lettering(const char* text, const LangColourRun* runs, int32_t, float size, int32_t,
                   LangLetteringMetrics* m) {
    static float columns[161];
    for (int k = 0; k <= 160; ++k)
        columns[k] = 8.0f * float(k);
    // (the printer also measures letters, with no colours)
    if (runs) lettered().push_back({text, text_glyph_cache() ? text_glyph_cache()->style : -1});
    if (runs) lettering_sizes().push_back(size);
    *m = LangLetteringMetrics{};
    m->texture = 0x38000001u;
    m->width = 512.0f;
    m->height = 20.0f;
    m->letter_height = 10.0f;
    m->advance = 512.0f;
    m->positions = columns;
    return 1;
}
// The lettering drawer and the sprites' corners watched while it lives.
struct LetteringWatch {
    decltype(draw_hooks.lang_draw_lettering) kept = draw_hooks.lang_draw_lettering;
    static decltype(draw_hooks.sprite_corners)& corners() {
        static decltype(draw_hooks.sprite_corners) c;
        return c;
    }
    // The letterings' picture made 256 x 32 (the image's own is empty: its sprites would have no
    // width); a glyph cache reset makes it anew.
    static void size_picture() {
        if (SpritePicture* picture = draw_sprite_picture(int32_t(GLYPH_PICTURE_FIRST))) {
            picture->width = 256.0f;
            picture->height = 32.0f;
        }
    }
    LetteringWatch() {
        size_picture();
        draw_hooks.lang_draw_lettering = note_lettering;
        corners() = draw_hooks.sprite_corners;
        draw_hooks.sprite_corners = [](const SpriteRequest* r, float hw, float hh, float sine, float cosine,
                                       float x[4], float y[4]) {
            sprites().push_back({r->x, r->y, 2.0f * hw, r->u1});
            corners()(r, hw, hh, sine, cosine, x, y);
        };
        lettered().clear();
        sprites().clear();
    }
    ~LetteringWatch() {
        draw_hooks.lang_draw_lettering = kept;
        draw_hooks.sprite_corners = corners();
    }
};

TEST_F(FlowWin, TheLinesTakeTheirSpeakersColoursAndFighter39HasItsOwn) {
    std::vector<uint8_t> marks(48, 0), styles(48);
    marks[2] = 1;
    for (int c = 0; c < 48; ++c)
        styles[size_t(c)] = uint8_t(20 + c % 12);
    ASSERT_EQ(kit_fill_table("character_marks", marks.data(), marks.size()), 1);
    ASSERT_EQ(kit_fill_table("fighter39_quote_styles", styles.data(), styles.size()), 1);
    std::vector<KitQuote> quotes;
    for (int c : {2, 3, 39})
        for (int n = 0; n < 8; ++n)
            quotes.push_back({c, n, {"AA", "BB"}});
    quote_file() = kit_win_quote_file(quotes, AGAINST, NEXT);
    put_quotes();
    language_english = 1;
    text_glyph_cache_reset(0);
    LetteringWatch watch;
    // The line boxes (left, right, top, bottom) of the lines at x 108, 154 and 122.
    const float boxes[3][4] = {{47.13f, 549.21f, 280.19f, 343.69f},
                               {98.23f, 601.3f, 356.58f, 420.6f},
                               {57.05f, 582.95f, 342.7f, 421.08f}};
    float two[2]; // two lines in the x-122 box, 10 high
    text_spread_lines(2, boxes[2][2], boxes[2][3], 10.0f, 34.0f, two);
    struct Place {
        int box;
        float y;
    };
    const Place one_each[2] = {{0, (boxes[0][2] + boxes[0][3]) / 2}, {1, (boxes[1][2] + boxes[1][3]) / 2}};
    const Place first_of_two[2] = {{2, two[0]}, {2, two[1]}};
    struct Case {
        const char* what;
        std::vector<uint8_t> members;
        uint16_t held;
        int kind, first, second;
        const Place* places; // (108, 300) and (154, 380) for kind 0; (122, 352 or 354), (122, 386 or 388)
    } cases[] = {
        {"next member: the winner's 2c + 6, the member's 2m + 7", {3, 2, 4}, 0x040, 0, 6, 9, one_each},
        {"a marked winner before an unmarked member", {2, 3, 4}, 0x040, 0, 8, 7, one_each},
        {"39 before 8", {39, 8, 4}, 0x040, 0, 11, 7, one_each},
        {"39 before 39: 39's style for itself", {39, 39, 4}, 0x040, 0, 11, styles[39], one_each},
        {"a next member 39 speaks in 39's style for the winner",
         {3, 39, 4},
         0x040,
         0,
         6,
         styles[3],
         one_each},
        {"and for a marked winner", {2, 39, 4}, 0x040, 0, 8, styles[2], one_each},
        {"own quote: 2c + 7, then 2c + 6", {2, 3, 4}, 0x100, 2, 9, 8, first_of_two},
        {"against the team character", {3, 4, 5}, 0x400, 1, 7, 6, first_of_two},
        {"39's own second line in 10", {39, 4, 5}, 0x100, 2, 7, 10, first_of_two},
        {"39's second line against another in 10", {39, 4, 5}, 0x400, 1, 7, 10, first_of_two},
    };
    for (const Case& c : cases) {
        team(0, c.members);
        pad(0)->held = c.held;
        quote()->typing = 0;
        quote()->done = 0;
        scene_quote_choose();
        ASSERT_EQ(quote()->quote_kind, c.kind) << c.what;
        type_at_once();
        ASSERT_EQ(quote()->done, 1) << c.what;
        lettered().clear();
        sprites().clear();
        scene_quote_print();
        ASSERT_EQ(lettered().size(), 2u) << c.what;
        EXPECT_EQ(lettered()[0], std::make_pair(std::string("AA"), c.first)) << c.what;
        EXPECT_EQ(lettered()[1], std::make_pair(std::string("BB"), c.second)) << c.what;
        // Each line centred in its box, on its line of the box, scaled down to 466 wide.
        ASSERT_EQ(sprites().size(), 2u) << c.what;
        for (int i = 0; i < 2; ++i) {
            const float* box = boxes[c.places[i].box];
            EXPECT_FLOAT_EQ(sprites()[size_t(i)].width, 466.0f) << c.what;
            EXPECT_FLOAT_EQ(sprites()[size_t(i)].x + 233.0f, (box[0] + box[1]) / 2) << c.what << i;
            EXPECT_FLOAT_EQ(sprites()[size_t(i)].y, c.places[i].y) << c.what << i;
        }
    }
    // A one-line quote: (122, 372), the middle of its box.
    quote_file() = kit_win_quote_file({{3, 1, {"CC"}}}, AGAINST, NEXT);
    put_quotes();
    team(0, {3});
    pad(0)->held = 0x200;
    quote()->typing = 0;
    quote()->done = 0;
    scene_quote_choose();
    ASSERT_EQ(quote()->line_count, 1);
    type_at_once();
    sprites().clear();
    scene_quote_print();
    ASSERT_EQ(sprites().size(), 1u);
    EXPECT_FLOAT_EQ(sprites()[0].x + 233.0f, 320.0f);
    EXPECT_FLOAT_EQ(sprites()[0].y, (boxes[2][2] + boxes[2][3]) / 2);
}

TEST_F(FlowWin, JapaneseQuoteLinesAreLetteredTooAndOnlyEnglishIsHeldTo466Wide) {
    // A two-line quote against the team character: lines at (122, 352) and (122, 386).
    std::vector<KitQuote> quotes;
    for (int n = 0; n < 8; ++n)
        quotes.push_back({3, n, {"AB", "CDE"}});
    quote_file() = kit_win_quote_file(quotes, AGAINST, NEXT);
    put_quotes();
    pad(0)->held = 0x400;
    scene_quote_choose();
    ASSERT_EQ(quote()->quote_kind, 1);
    type_at_once();
    // The port's switches are constant with the lettering bit on, so Japanese lines take the
    // lettering path too (the printed form at size 13 is never reached): centred in the box with
    // no width limit; English lines are held to 466 wide.
    ASSERT_TRUE(port_switches & SWITCH_QUOTE_LETTERING);
    LetteringWatch watch;
    for (int english : {0, 1}) {
        language_english = english;
        lettered().clear();
        sprites().clear();
        scene_quote_print();
        EXPECT_EQ(lettered().size(), 2u) << english;
        ASSERT_EQ(sprites().size(), 2u) << english;
        EXPECT_FLOAT_EQ(sprites()[0].width, english ? 466.0f : 512.0f);
        EXPECT_FLOAT_EQ(sprites()[0].x + sprites()[0].width / 2, 320.0f) << english;
    }
}

// ---- The language refresh.

TEST_F(FlowWin, TheRefreshFetchesTheSameQuoteInTheOtherLanguageAndBack) {
    lang_reset_for_tests();
    scene_quote_language_refresh();
    EXPECT_EQ(quote_text.switched_ready, 0) << "nothing before a quote";
    language_english = 0;
    pad(0)->held = 0x200; // own quote 1
    scene_quote_choose();
    set_clock(120);
    scene_quote_type();
    for (int i = 0; i < 4; ++i)
        scene_quote_type();
    ASSERT_EQ(quote()->typed[0], 4); // "Q3-1" typed whole, line 1 begun
    memset(lang_win_quote_lines, 0, sizeof lang_win_quote_lines);
    lang_win_quote_lines[3][1][0] = "You were slow, friend.";
    lang_win_quote_lines[3][1][1] = "Train harder.";
    language_english = 1;
    const std::vector<uint8_t> before = kit_memory_copy();
    scene_quote_language_refresh();
    EXPECT_EQ(before, kit_memory_copy()) << "the refresh writes no game memory";
    EXPECT_EQ(lang_win_quote_fighter_set(), (uint64_t(1) << 3) | (1 << 4) | (1 << 5) | (1 << 6));
    ASSERT_EQ(quote_text.switched_ready, 1);
    EXPECT_EQ(quote_text.switched_lines, 2);
    EXPECT_STREQ(quote_text.buffer, "You were slow, friend.");
    EXPECT_STREQ(quote_text.buffer + 512, "Train harder.");
    {
        // The switched lines drawn at the typed share: line 0 typed whole shows whole; line 1,
        // with 2 of the game's 11 bytes typed, 2 x 13 / 11 = 2 of its bytes.
        LetteringWatch watch;
        quote()->typed[1] = 2;
        scene_quote_print();
        ASSERT_EQ(sprites().size(), 2u);
        EXPECT_FLOAT_EQ(sprites()[0].u1 * 64.0f, 22.0f);
        EXPECT_FLOAT_EQ(sprites()[1].u1 * 64.0f, 2.0f);
        // A switched line of two-byte characters: the share is cut back to whole characters.
        lang_win_quote_lines[3][1][1] = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xaa\x82\xac\x82\xae!";
        lang_reset_for_tests(); // the English quote file is made again from the lines
        scene_quote_language_refresh();
        ASSERT_EQ(quote_text.switched_ready, 1);
        const struct {
            int16_t typed;
            int shown; // of its 17 bytes: typed x 17 / 11, cut to whole characters
        } shares[] = {{2, 2}, {3, 4}, {7, 10}, {10, 14}, {11, 17}};
        for (const auto& share : shares) {
            quote()->typed[1] = share.typed;
            sprites().clear();
            scene_quote_print();
            ASSERT_EQ(sprites().size(), 2u);
            EXPECT_FLOAT_EQ(sprites()[1].u1 * 64.0f, float(share.shown)) << share.typed;
        }
        quote()->typed[1] = 0;
    }
    // Back to the language it was chosen in: the game's own lines again.
    language_english = 0;
    scene_quote_language_refresh();
    EXPECT_EQ(quote_text.switched_ready, 0);
    // A state loaded into the screen drops the switched lines.
    language_english = 1;
    scene_quote_language_refresh();
    ASSERT_EQ(quote_text.switched_ready, 1);
    scene_quote_state_loaded();
    EXPECT_EQ(quote_text.switched_ready, 0);
    memset(lang_win_quote_lines, 0, sizeof lang_win_quote_lines);
    lang_reset_for_tests();
}

// ---- The screen's steps.

class FlowWinScreen : public FlowWin {
  protected:
    void SetUp() override {
        FlowWin::SetUp();
        game_set_file_loader_hook(hand_quote_file);
        // With the parts kept the spot takes the file from its kept copy at the load area's
        // start.
        ASSERT_TRUE(game()->parts_kept);
        ASSERT_EQ(kit_put_loaded(0, quote_file()), 1);
    }
    // One game frame, with an attack pressed by player 1 when asked.
    static void step(int press = 0) {
        if (press)
            kit_run_frames(1, [](uint64_t) { return KitPads{{0x8, 0}}; });
        else
            kit_run_frames(1);
    }
    static int in_win_screen() { return game()->mode[2] == 2 && game()->mode[3] == 3; }
    // Frames while the screen's step is s (at most n); the frames run.
    static int frames_in_step(int s, int n) {
        int frames = 0;
        while (in_win_screen() && game()->phase[0] == s && frames < n) {
            step();
            ++frames;
        }
        return frames;
    }
};

TEST_F(FlowWinScreen, AnArcadeWinShowsTheQuoteAndSetsUpTheNextMatch) {
    // The sounds and music asked for: the set-up's music (21 after the last stage before the
    // boss, else 18 + a draw mod 3: the set-up's first draw), 28 at clock 300, then the leave's
    // closing panels and the music stopped for the next match.
    struct Case {
        uint8_t stages_cleared;
        int music; // -1: 18 + the draw mod 3
    };
    for (const Case& c : {Case{2, -1}, Case{4, 21}}) {
        SetUp();
        SCOPED_TRACE(int(c.stages_cleared));
        kit_name_sound_requests();
        flow_settings()->music = 1;
        flow_settings()->sound_effects = 1;
        fighter(0)->stages_cleared = c.stages_cleared;
        game()->parts_kept = 0; // the quote file loaded now
        ASSERT_EQ(kit_put_loaded(0, std::vector<uint8_t>(64, 0)), 1);
        ASSERT_EQ(kit_put_loaded(WIN_QUOTES, std::vector<uint8_t>(64, 0)), 1);
        memset(gmem_announcer_state(), 0xAA, 8);
        const RandomState before = *random_state();
        step();
        const RandomState after = *random_state();
        *random_state() = before;
        const int music = c.music >= 0 ? c.music : 18 + int(uint32_t(matchobj_random()) % 3);
        *random_state() = after;
        EXPECT_EQ(game()->phase[0], 1);
        EXPECT_NE(gmem_announcer_state()[0], 0xAA) << "the score's digits written";
        EXPECT_EQ(quote()->line_count, 2) << "the file loaded now into the spot";
        EXPECT_EQ(scene_fade()->kind, FADE_PANELS_OPEN);
        EXPECT_EQ(scene_fade()->frames_total, 32);
        // The no-fixture image: every row of win_entries names key list 0, which is null; the
        // bars and the back pictures' part run on.
        frames_in_step(1, 400);
        EXPECT_EQ(clock(), 120);
        EXPECT_EQ(game()->phase[0], 2);
        EXPECT_EQ(game()->draw_flag, 0) << "a player in, no versus game";
        EXPECT_EQ(frames_in_step(2, 1000), 901) << "the quote wait of 900 frames";
        EXPECT_EQ(quote()->done, 1);
        EXPECT_STREQ(quote()->typed_text + 80, "second line");
        EXPECT_EQ(game()->phase[0], 3);
        EXPECT_EQ(frames_in_step(3, 400), 350 - 120);
        EXPECT_EQ(game()->phase[0], 4);
        frames_in_step(4, 100);
        EXPECT_EQ(game()->mode[2], 2);
        EXPECT_EQ(game()->mode[3], 0) << "the next match's set-up";
        EXPECT_EQ(clock(), 0);
        EXPECT_EQ(kit_sound_requests(), (std::vector<std::string>{"music " + std::to_string(music),
                                                                  "music 28", "common 158", "music stop"}));
    }
}

TEST_F(FlowWinScreen, APressShortensThePoseAndTheQuote) {
    step();
    while (scene_fade_frames_left() != 0)
        step();
    step(1);
    EXPECT_EQ(clock(), 119) << "a press sets the clock to 119";
    step();
    EXPECT_EQ(game()->phase[0], 2) << "at 120 the quote ";
    step();
    step(1);
    EXPECT_EQ(quote()->done, 1) << "a press while typing completes both lines";
    step();
    step(1);
    EXPECT_EQ(frames_in_step(2, 100), 4) << "a press after the quote ends the wait 4 frames later";
}

TEST_F(FlowWinScreen, WithNoPlayerInTheQuoteEndsInTheMatchFlowOrGameOver) {
    for (int continues : {1, 0}) {
        to_win();
        game()->players_in = 0;
        game()->continues_allowed = uint8_t(continues);
        for (int i = 0; i < 1200 && in_win_screen(); ++i)
            step();
        EXPECT_EQ(game()->mode[3], 0);
        EXPECT_EQ(game()->mode[2], continues ? 3 : 5);
    }
}

TEST_F(FlowWinScreen, AMiniBossMatchRunsTheAnnouncementOnce) {
    game()->mini_boss_match = 1;
    fighter(0)->run_flags = 0;
    step();
    frames_in_step(1, 400);
    EXPECT_EQ(game()->phase[0], 5);
    EXPECT_EQ(fighter(0)->run_flags & 1, 1);
    // The second time the bit is set: on to the quote.
    to_win();
    game()->mini_boss_match = 1;
    step();
    frames_in_step(1, 400);
    EXPECT_EQ(game()->phase[0], 2);
}

TEST_F(FlowWinScreen, PartsPastTheTableAndNegativeClocksDoNothing) {
    scene_win_screen();
    Object* object = obj_alloc(nullptr, SCREEN_PART_LIST, LINK_END);
    ASSERT_NE(object, nullptr);
    ObjectView* o = view(object);
    o->routine = WIN_PART_KIND;
    o->kind = 18;
    o->x = 5.0f;
    set_clock(10);
    scene_win_part(object, WIN_PART_KIND);
    EXPECT_FLOAT_EQ(o->x, 5.0f);
    EXPECT_EQ(o->routine, uint32_t(WIN_PART_KIND)) << "kept, doing nothing";
    o->kind = 14;
    set_clock(-1);
    const size_t before = list(SCREEN_PART_LIST).size();
    scene_win_part(object, WIN_PART_KIND);
    EXPECT_EQ(list(SCREEN_PART_LIST).size(), before - 1) << "freed at a negative clock";
}

// Which member parts (5-8) stay at their start frame, by the quote's kind and the winner's team:
// one member keeps part 5; the quotes of one speaker (kinds 1, 2) drop part 8 and keep part 6 or
// 7 by the team's size; the two-speaker layout (kind 0) drops part 5 and part 7 or 6, and keeps
// part 8.
TEST_F(FlowWinScreen, TheMemberPartsKeptFollowTheQuoteKindAndTheTeam) {
    const struct {
        int quote_kind, members;
        std::vector<int> kept;
    } cases[] = {
        {2, 1, {5}}, {0, 1, {5}}, {1, 2, {6}}, {2, 3, {7}}, {0, 2, {6, 8}}, {0, 3, {7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.quote_kind) + " " + std::to_string(c.members));
        obj_free_list(SCREEN_PART_LIST);
        team(0, std::vector<uint8_t>(size_t(c.members), 3));
        quote()->quote_kind = int16_t(c.quote_kind);
        set_clock(10);
        // A key list of one 60-frame segment, closed by -1.
        int16_t* keys = reinterpret_cast<int16_t*>(gmem_mode_work());
        keys[0] = 60;
        keys[1] = -1;
        std::vector<Object*> parts;
        for (int part = 5; part <= 8; ++part) {
            Object* object = obj_alloc(nullptr, SCREEN_PART_LIST, LINK_END);
            ASSERT_NE(object, nullptr);
            view(object)->routine = WIN_PART_KIND;
            view(object)->kind = uint8_t(part);
            view(object)->key_list = keys;
            parts.push_back(object);
        }
        for (Object* object : parts)
            scene_win_part(object, WIN_PART_KIND);
        std::vector<int> kept;
        for (ObjectView* o : list(SCREEN_PART_LIST))
            kept.push_back(o->kind);
        EXPECT_EQ(kept, c.kept);
    }
}

// ---- Determinism.

void win_fixture(void) {
    quote_file() = fixture_file();
    game_set_file_loader_hook(hand_quote_file);
}
KitPads win_pads(uint64_t frame) {
    if (frame == 7) {
        GameStateView* g = view(game_state());
        g->mode_flags = MODE_FLAGS_GAME;
        const uint8_t win[4] = {2, 1, 2, 3};
        memcpy(g->mode, win, 4);
        memset(g->phase, 0, 4);
        g->players_in = 1;
        g->play_mode = PLAY_ARCADE;
        for (int side = 0; side < 2; ++side) {
            FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
            f->console_pad = f->pad = reinterpret_cast<Pad*>(gmem_pad(side));
            f->team[0] = uint8_t(3 + side);
            f->team_size = 1;
        }
    }
    // Presses now and then: the pose, the typing and the quote's end.
    return KitPads{{frame % 97 == 50 ? 0x100u : 0u, 0}};
}

TEST_F(FlowWin, TheWinScreenIsDeterministic) {
    const KitScenario scenario = {"the win screen with a quote", win_fixture, win_pads};
    const KitCheck twice = kit_check_twice(scenario, 400);
    EXPECT_TRUE(twice.equal) << twice.report;
    const KitCheck loaded = kit_check_save_load(scenario, 200, 60);
    EXPECT_TRUE(loaded.equal) << loaded.report;
}

} // namespace
