// Rank faces, ranks, pips and the leaderboard of the lobby pages, with pictures made in code.
#include "lobby_pages/tests/lobby_fixture.h"

#include <stdlib.h>

#include <map>

#include "lobby_pages/lobby_faces.h"
#include "lobby_pages/lobby_list.h"
#include "lobby_pages/lobby_ranks.h"
#include "lobby_pages/lobby_widgets.h"

namespace {

// The pictures the faces read: a name's size and first pixel; every read counted.
struct FixturePictures {
    // A name absent from this map is a missing picture: read_picture answers null for it.
    std::map<std::string, std::pair<int, int>> sizes;
    std::map<std::string, int> reads;
    // The hooks hold the addresses of this field and the next; 2.5 comes back in the log line that
    // FacesAreMadeOnceALevel looks for.
    double ms = 2.5;
    int32_t ahead = 1;
};
FixturePictures g_pictures;

// The pixels come from malloc and nothing here frees them, so they pass to the caller. On a miss,
// w and h are left unwritten.
uint32_t* read_picture(const char* name, int32_t* w, int32_t* h) {
    // Counted before the lookup, so a miss counts as a read too. The test of a missing face relies
    // on this to see that it is asked for once.
    g_pictures.reads[name]++;
    auto it = g_pictures.sizes.find(name);
    if (it == g_pictures.sizes.end()) return nullptr;
    *w = it->second.first;
    *h = it->second.second;
    uint32_t* pixels = (uint32_t*)malloc(sizeof(uint32_t) * (size_t)(*w) * (size_t)(*h));
    for (int i = 0; i < *w * *h; i++)
        pixels[i] = 0x80326496; // bytes 0x96, 0x64, 0x32, 0x80
    return pixels;
}

// Puts read_picture behind the face loader for each test, and reads the drawn discs back from the
// vertex list.
class LobbyRanks : public LobbyPagesTest {
  protected:
    void SetUp() override {
        LobbyPagesTest::SetUp();
        // Assigned in place, so the addresses of ms and ahead given to the hooks below stay valid
        // for the whole run.
        g_pictures = FixturePictures{};
        lobby_faces_hooks = LobbyFacesHooks{read_picture, &g_pictures.ms, &g_pictures.ahead};
        // Remembered faces and misses would otherwise outlast a test, and the read counts of the
        // next one would come out too low.
        lobbypage_faces_reset_for_tests();
        begin();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the faces go first, then the hooks, and the base fixture last.
        lobbypage_faces_reset_for_tests();
        lobby_faces_hooks = LobbyFacesHooks{};
        LobbyPagesTest::TearDown();
    }
    // The discs drawn (medallions, badges and pips), in order: their centre x, y, and fill
    // colour.
    struct Shape {
        float x, y;
        uint32_t colour;
    };
    // Walks the vertices six at a time, two triangles to a shape. The mean of the six is the
    // centre: the two corners on the shared diagonal count twice, the other two once, and both
    // pairs average to the middle.
    std::vector<Shape> discs() const {
        std::vector<Shape> out;
        for (int i = 0; i + 5 < list.vertex_count; i += 6) {
            // The low 16 bits of the flags hold the kind of shape; the higher bits are masked off
            // before the comparison.
            if ((list.vertices[i].flags & 0xFFFF) != UI_SHAPE_DISC) continue;
            float x = 0, y = 0;
            for (int k = 0; k < 6; k++) {
                x += list.vertices[i + k].x / 6;
                y += list.vertices[i + k].y / 6;
            }
            out.push_back(Shape{x, y, list.vertices[i].colour1});
        }
        return out;
    }
    // The whole colour must match, alpha included, so a faded pip is not counted with the full
    // ones.
    int count_colour(const std::vector<Shape>& shapes, uint32_t colour) const {
        int n = 0;
        for (const Shape& s : shapes)
            n += s.colour == colour;
        return n;
    }
};

TEST_F(LobbyRanks, FacesAreMadeOnceALevelAndRanksOutsideTheLadderUseRankOnes) {
    g_pictures.sizes["PL51_FAC_02"] = {256, 256};
    EXPECT_STREQ(lobbypage_rank_face_name(0), "PL51_FAC_02");
    EXPECT_STREQ(lobbypage_rank_face_name(49), "PL51_FAC_02");
    EXPECT_STREQ(lobbypage_rank_face_name(48), "PL0F_FAC_02");
    // A size of 100 falls in level 1 and 40 in level 2, so the two calls give different pictures
    // although ranks 0 and 49 share one face.
    const UiPicture at100 = lobbypage_rank_face(0, 100);
    const UiPicture at40 = lobbypage_rank_face(49, 40);
    EXPECT_NE(at100, 0);
    EXPECT_NE(at40, 0);
    EXPECT_NE(at100, at40);
    EXPECT_EQ(lobbypage_rank_face(1, 100), at100) << "cached";
    EXPECT_EQ(lobbypage_rank_face(1, 65), at100) << "the same level";
    // Four calls, two reads: sizes 100 and 65 share level 1, size 40 needs level 2, and ranks 0, 1
    // and 49 share the name.
    EXPECT_EQ(g_pictures.reads["PL51_FAC_02"], 2) << "one read a level";
    int32_t w = 0, h = 0;
    // Each level halves the 256 once more: 256 / 2 = 128 at level 1 and 256 / 4 = 64 at level 2.
    ui_picture_size(at100, &w, &h);
    EXPECT_EQ(w, 128) << "level 1: halved once";
    ui_picture_size(at40, &w, &h);
    EXPECT_EQ(w, 64) << "level 2: twice";
    // The line names rank 1 although ranks 0 and 49 were asked for, so the rank is brought into
    // the ladder before the log is written.
    EXPECT_EQ(
        log.count("online pages: rank 1's face (PL51_FAC_02) made ready in the frame that first shows it: "),
        2);
    EXPECT_EQ(log.count("(2.5 of them taking its pixels, decoded ahead)"), 2);
    // Pairs of a drawn size and its level. Each limit belongs to the smaller side: 129 is level 0
    // and 128 already level 1. From 16 down to 1 the level stays 4.
    const int levels[][2] = {{129, 0}, {128, 1}, {65, 1}, {64, 2}, {33, 2},
                             {32, 3},  {17, 3},  {16, 4}, {1, 4}};
    for (const auto& l : levels)
        EXPECT_EQ(lobbypage_face_level(l[0]), l[1]) << l[0];
}

TEST_F(LobbyRanks, PixelsArePremultipliedWithTheirFirstAndThirdBytesSwappedAndThinPicturesStayWhole) {
    uint8_t one[4] = {200, 100, 50, 128};
    int32_t w = 1, h = 1;
    // Alpha 128 scales 200, 100, 50 to 100, 50, 25 (200 x 128 / 255 = 100.4), then the first and
    // third bytes change places. The three halvings asked for do nothing to a 1 x 1 picture.
    ui_picture_premultiply_halve(one, &w, &h, 3, 1);
    EXPECT_EQ(std::vector<int>(one, one + 4), (std::vector<int>{25, 50, 100, 128}));
    uint8_t kept[4] = {200, 100, 50, 128};
    // A last argument of 0 multiplies by alpha but leaves the byte order alone.
    ui_picture_premultiply_halve(kept, &w, &h, 0, 0);
    EXPECT_EQ(std::vector<int>(kept, kept + 4), (std::vector<int>{100, 50, 25, 128}))
        << "the REPLAYS faces' order";
    uint8_t thin[8] = {10, 20, 30, 255, 50, 60, 70, 255};
    w = 2, h = 1;
    ui_picture_premultiply_halve(thin, &w, &h, 4, 1);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1) << "not halved: halving needs both sides above 1";
    // Four opaque pixels, so the multiplication changes nothing and only the averaging shows.
    // Their first bytes are 0, 255, 0 and 1: (256 + 2) / 4 = 64.
    uint8_t square[16] = {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 1, 1, 1, 255};
    w = 2, h = 2;
    ui_picture_premultiply_halve(square, &w, &h, 1, 0);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(square[0], (0 + 255 + 0 + 1 + 2) / 4) << "(sum + 2) / 4";
}

TEST_F(LobbyRanks, AMissingFaceIsAPlainDiscAndIsAskedForOnceARun) {
    // Three frames draw the same medallion, so a loader that retried a miss would show three reads
    // below instead of one.
    for (int frame = 0; frame < 3; frame++) {
        begin();
        lobbypage_rank_medallion(500, 400, 40, 7);
        const std::vector<Shape> shapes = discs();
        // From back to front: a black disc, a white one, and a gold one where the face would be.
        // With a face, the gold disc gives way to a picture.
        ASSERT_EQ(shapes.size(), 3u);
        EXPECT_EQ(count_kind(UI_SHAPE_DIAMOND), 0) << "round, never a diamond";
        EXPECT_EQ(shapes[0].colour, ui_rgba(0, 255));
        EXPECT_EQ(shapes[1].colour, ui_rgba(0xFFFFFF, 255));
        EXPECT_EQ(shapes[2].colour, ui_rgba(0xFFC814, 255));
    }
    EXPECT_EQ(g_pictures.reads["PL35_FAC_02"], 1) << "a miss is remembered";
    EXPECT_EQ(log.count("online pages: rank 7's face (PL35_FAC_02) is not among the pictures"), 1);
    // Adding the picture is not enough, since the miss is remembered; only the reset makes the
    // loader ask again.
    g_pictures.sizes["PL35_FAC_02"] = {64, 64};
    lobbypage_faces_reset_for_tests();
    begin();
    lobbypage_rank_medallion(500, 400, 40, 7);
    EXPECT_EQ(discs().size(), 2u) << "the face in the white disc";
    EXPECT_EQ(count_kind(UI_SHAPE_PICTURE), 1);
}

TEST_F(LobbyRanks, ARanksRowsFollowTheLadder) {
    // Rank 8 has 5 pips up and 15 down. Three wins fill 3 of the upper row, and 15 fills the whole
    // lower one.
    lobbypage_rank_progress(&lobbypage_frame.canvas, 720, 500, 8, 3, 15, 0);
    std::vector<Shape> pips = discs();
    ASSERT_EQ(pips.size(), 20u) << "5 up and 15 down";
    EXPECT_EQ(count_colour(pips, ui_rgba(0x4FA8FF, 255)), 3);
    EXPECT_EQ(count_colour(pips, ui_rgba(0xFF6B5E, 255)), 15);
    // Vertices are in screen units, so the page's y is scaled and moved by the canvas origin
    // before comparing.
    const double s = lobbypage_frame.canvas.scale, oy = lobbypage_frame.canvas.origin_y;
    // The upper row is drawn first: its 5 pips are 0 to 4, and pip 5 opens the lower row.
    EXPECT_NEAR(pips[0].y, oy + 485 * s, 0.5) << "the up row 15 above";
    EXPECT_NEAR(pips[5].y, oy + 515 * s, 0.5) << "the down row 15 below";
    begin();
    // The 9 has no effect, as rank 1 has no lower row. Its single row sits on y 500 itself, not 15
    // above it.
    lobbypage_rank_progress(&lobbypage_frame.canvas, 720, 500, 1, 2, 9, 0);
    pips = discs();
    ASSERT_EQ(pips.size(), 5u) << "rank 1 has no loss buffer";
    EXPECT_NEAR(pips[0].y, oy + 500 * s, 0.5);
    EXPECT_EQ(count_colour(pips, ui_rgba(0x4FA8FF, 255)), 2);
    // The width follows the longer row at 24 a pip between centres: 5 pips give 4 x 24 = 96, and
    // 15 give 14 x 24 = 336. Rows of 20, 30 and 50 all measure 356, so beyond 15 the width no
    // longer grows with the count.
    struct Case {
        int rank, buffer, wins, width;
    } cases[] = {{1, 0, 5, 96},    {2, 15, 5, 336},  {8, 15, 5, 336},  {16, 10, 5, 216},
                 {24, 7, 5, 144},  {32, 5, 7, 144},  {40, 5, 10, 216}, {44, 5, 15, 336},
                 {45, 5, 20, 356}, {46, 5, 30, 356}, {47, 5, 50, 356}, {48, 0, 0, 392}};
    for (const Case& c : cases) {
        int buffer, wins;
        lobbypage_rank_step(c.rank, &buffer, &wins);
        EXPECT_EQ(buffer, c.buffer) << c.rank;
        EXPECT_EQ(wins, c.wins) << c.rank;
        EXPECT_EQ(lobbypage_rank_progress_width(c.rank), c.width) << c.rank;
    }
    EXPECT_EQ(lobbypage_rank_progress_height(1, 1), 24);
    EXPECT_EQ(lobbypage_rank_progress_height(1, 2), 54);
}

TEST_F(LobbyRanks, TheTopRankShowsAWindowOfItsPointsFadedAtBothEnds) {
    // The window begins nine pips before the points: 30 - 9 = 21. For 4 points that would be below
    // 1, so it stops at pip 1.
    EXPECT_EQ(lobbypage_top_rank_first(30), 21) << "pips 21 to 33";
    EXPECT_EQ(lobbypage_top_rank_first(4), 1);
    // The returned width spans 13 pips: 12 gaps x 24 = 288.
    EXPECT_EQ(lobbypage_top_rank_pips(&lobbypage_frame.canvas, 720, 500, 30, 0), 288);
    const std::vector<Shape> pips = discs();
    ASSERT_EQ(pips.size(), 13u);
    auto alpha = [&](int i) { return pips[i].colour >> 24; };
    // Pips 21 to 30 are ten filled ones. The first three have a lower alpha and miss the exact
    // colour, which leaves seven.
    EXPECT_EQ(count_colour(pips, ui_rgba(0xB46CFF, 255)), 7) << "21 to 30 filled, 3 of them faded";
    EXPECT_LT(alpha(0), alpha(1));
    EXPECT_LT(alpha(1), alpha(2));
    EXPECT_LT(alpha(2), alpha(5));
    EXPECT_EQ(alpha(3), 255u);
    // Index 10 is pip 31, the first unfilled one and the first of the three that fade at the far
    // end.
    EXPECT_EQ(alpha(10) > 0, true);
    EXPECT_GT(pips[12].colour >> 24, 0u);
    EXPECT_LT(pips[12].colour >> 24, pips[11].colour >> 24) << "the last three fade out";
}

TEST_F(LobbyRanks, ANamesRankComesFromTheFirstListThatHasIt) {
    lobby.rank.known = 1;
    lobby.rank.rank = 17;
    // The same name stands in two lists with different ranks. The row among the people wins, and
    // its rank 0 counts as 1 instead of passing the search on to the friend's 30.
    snprintf(lobby.people[3].name, LOBBY_NAME_SIZE, "Dualname");
    lobby.people[3].rank = 0;
    snprintf(lobby.friends[5].name, LOBBY_NAME_SIZE, "Dualname");
    lobby.friends[5].rank = 30;
    snprintf(lobby.friends[6].name, LOBBY_NAME_SIZE, "Friendonly");
    lobby.friends[6].rank = 30;
    // Stored in capitals and asked for in small letters: the leaderboard and the statistics are
    // matched without regard to case.
    snprintf(lobby.ranking.entries[2].name, LOBBY_NAME_SIZE, "LEADERNAME");
    lobby.ranking.entries[2].rank = 44;
    snprintf(lobby.stats.name, LOBBY_NAME_SIZE, "statsname");
    lobby.stats.rank = 0;
    snprintf(lobby.stats_cache[4].name, LOBBY_NAME_SIZE, "StatsName");
    lobby.stats_cache[4].rank = 12;
    struct Case {
        const char* name;
        int rank;
    } cases[] = {
        {nullptr, 17},      {"", 17},           {lobby.own_name, 17},
        {"Dualname", 1},                                           // rank 0 on its people row
        {"Friendonly", 30}, {"leadername", 44}, {"STATSNAME", 12}, // the statistics' 0 goes on to the cache
        {"Nobody", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lobbypage_rank_of(&lobby, c.name), c.rank) << (c.name ? c.name : "(none)");
    EXPECT_EQ(lobbypage_rank_of(nullptr, "x"), 1);
    // Without a known own rank, the 17 still stored is ignored and rank 1 is given.
    lobby.rank.known = 0;
    EXPECT_EQ(lobbypage_rank_of(&lobby, nullptr), 1);
    EXPECT_EQ(lobbypage_person_of(&lobby, "Dualname"), &lobby.people[3]);
    // A person is looked up by exact case, unlike the leaderboard's names.
    EXPECT_EQ(lobbypage_person_of(&lobby, "dualname"), nullptr);
}

TEST_F(LobbyRanks, TheLeaderboardListsItsRowsOrSaysItIsEmpty) {
    std::vector<OnlineCardItem> items;
    // The second number is the row's index in the ranking. The view only points at this vector, so
    // it must outlive the draws.
    for (int i = 0; i < 100; i++)
        items.push_back(OnlineCardItem{156, i});
    view.items = items.data();
    view.item_count = 100;
    view.selected = 11;
    begin();
    lobbypage_leaderboard_list(58, 1324, 290, 1032);
    EXPECT_EQ(lobbypage_list_drawn.rows_drawn, 11);
    EXPECT_EQ(lobbypage_list_drawn.highlight_placed, 1);
    EXPECT_EQ(lobbypage_list_drawn.scroll_bar, 1);
    // Ten rows are visible and one is kept beyond the selection, so index 11 puts index 3 at the
    // top: 11 - 3 = 8 rows of 70 below 290.
    EXPECT_DOUBLE_EQ(lobbypage_list_drawn.highlight_y, 290 + 70 * 8)
        << "the 12th kept in view a row from the edge: rows 4 to 13";
    const char* const EMPTY = "No ranked players yet.";
    EXPECT_FALSE(find(EMPTY));
    lobby.ranking.count = 0;
    // Cleared by hand, so that the 11 rows of the first draw cannot be mistaken for a result of
    // the second.
    lobbypage_list_drawn = LobbyListDrawn{};
    begin();
    lobbypage_leaderboard_list(58, 1324, 290, 1032);
    const LobbyTextRun* empty = find(EMPTY);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size, 21);
    EXPECT_EQ(empty->colour, LOBBY_MUTED);
    EXPECT_EQ(empty->alpha, 255u);
    EXPECT_EQ(empty->align, UI_ALIGN_CENTRE);
    EXPECT_DOUBLE_EQ(empty->y, 330);
    EXPECT_GT(empty->right - empty->left, 100) << "the whole text, centred on 720";
    EXPECT_NEAR((empty->left + empty->right) / 2, 720, 1e-9);
    EXPECT_EQ(lobbypage_list_drawn.rows_drawn, 0);
    lobby.ranking.known = 0;
    begin();
    lobbypage_leaderboard_list(58, 1324, 290, 1032);
    EXPECT_FALSE(find(EMPTY)) << "nothing received yet: no verdict";
}

// Places count from 0, eight to a row and six rows, 132 apart across and 138 apart down. Place 47
// is in row 5 counted from the bottom, which runs right to left, so it ends at x 258 on the top
// line.
TEST_F(LobbyRanks, TheRanksPopupSnakesUpFromTheBottomLeft) {
    double x, y;
    lobbypage_ranks_place(0, 60, &x, &y);
    EXPECT_DOUBLE_EQ(x, 258);
    EXPECT_DOUBLE_EQ(y, 60 + 58 + 5 * 138) << "rank 1 at the bottom left";
    lobbypage_ranks_place(7, 60, &x, &y);
    EXPECT_DOUBLE_EQ(x, 258 + 7 * 132);
    lobbypage_ranks_place(8, 60, &x, &y);
    EXPECT_DOUBLE_EQ(x, 258 + 7 * 132) << "rank 9 above rank 8: the snake turns";
    EXPECT_DOUBLE_EQ(y, 60 + 58 + 4 * 138);
    lobbypage_ranks_place(47, 60, &x, &y);
    EXPECT_DOUBLE_EQ(x, 258);
    EXPECT_DOUBLE_EQ(y, 60 + 58) << "rank 48 at the top left";
}

} // namespace
