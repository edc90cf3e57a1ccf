// The groove page's pieces on the selection fixture with fixture rows and places: a side that
// takes no part, a groove change seen by every piece of the side, the clocks, the opening flash,
// data outside the tables, and the page run by the game itself through the determinism check.
#include "effects_fixture.h"
#include "game/effects/matchobj.h"
#include "game/effects/select_objects.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_select.h"
#include "runtime/game_tables.h"
#include "runtime/objects.h"
#include <string.h>
#include <vector>

namespace {

// The fixture's rows: row r's picture is 100 + r (tiles 150 + r - 2 ... within a byte).
struct Row {
    // The side and the ability are separate fields here: fixture_tables writes them to bytes 4 and
    // 5 of the entry, the number and piece index to bytes 1 and 2.
    int number, side, ability, piece_index;
};
// The rows add up to 2 + 42 + 1 + 20 + 6 = 71, the size fixture_tables gives the screen table. The
// first tile is row 2, the index used there to give that one tile an ability.
std::vector<Row> screen_rows(void) {
    std::vector<Row> rows;
    rows.push_back({0, 0, 0, 0});
    rows.push_back({0, 1, 0, 1});
    // Integer division splits the 42 tiles into sides: 0 to 20 belong to side 0 and 21 to 41 to
    // side 1.
    for (int i = 0; i < 42; ++i)
        rows.push_back({1, i / 21, 0, 2});
    rows.push_back({2, 0, 0, 3});
    // Each side gets ten ability marks, numbered 0 to 9 by the remainder: i = 13 is side 1's
    // ability 3.
    for (int i = 0; i < 20; ++i)
        rows.push_back({3, i / 10, i % 10, 4});
    rows.push_back({4, 0, 0, 5});
    rows.push_back({5, 0, 0, 6});
    rows.push_back({4, 1, 0, 7});
    rows.push_back({5, 1, 0, 8});
    rows.push_back({6, 0, 0, 9});
    rows.push_back({6, 1, 0, 10});
    return rows;
}

void put_points(const char* name, const std::vector<float>& values) {
    std::vector<uint8_t> table = kit_table_bytes(name);
    // The values may be fewer than the table holds but not more. What lies beyond them keeps its
    // present bytes.
    ASSERT_GE(table.size(), values.size() * 4) << name;
    memcpy(table.data(), values.data(), values.size() * 4);
    ASSERT_EQ(kit_fill_table(name, table.data(), table.size()), 1) << name;
}

void fixture_tables(void) {
    std::vector<uint8_t> screen(71 * 8, 0);
    const std::vector<Row> rows = screen_rows();
    for (size_t r = 0; r < rows.size(); ++r) {
        uint8_t* row = &screen[8 * r];
        // From row 2 on the picture is 120 + r, 122 to 190, which stays within a byte and apart
        // from 93, the picture the tiles show while they flicker.
        row[0] = uint8_t(r < 2 ? 100 + r : 120 + (r % 100));
        row[1] = uint8_t(rows[r].number);
        row[2] = uint8_t(rows[r].piece_index);
        row[3] = uint8_t(r % 9);
        row[4] = uint8_t(rows[r].side);
        row[5] = uint8_t(rows[r].ability);
    }
    screen[8 * 2 + 5] = 1; // side 0's first tile flickers only when the groove changes
    ASSERT_EQ(kit_fill_table("groove_screen_entries", screen.data(), screen.size()), 1);
    // An entry is four bytes: the picture first, then the number, and the side in the last.
    // Numbers 0 to 5 are the shared grooves, while 8 and 9, the frame and the bar, come once for
    // each side.
    const uint8_t list[10 * 4] = {60, 0, 0, 0, 61, 1, 0, 0, 62, 2, 0, 0, 63, 3, 0, 0, 64, 4, 0, 0,
                                  65, 5, 0, 0, 66, 8, 0, 0, 67, 8, 0, 1, 68, 9, 0, 0, 69, 9, 0, 1};
    ASSERT_EQ(kit_fill_table("groove_list_entries", list, sizeof list), 1);
    // Places: row i of the flights from (i, 10, -20) to (i, 0, -20).
    std::vector<float> from, to, markers_from, markers_to, list_places, frame_places, clocks;
    // A place's x is its row, and a flight shows as y falling from 10 to 0.
    for (int i = 0; i < 11; ++i) {
        from.insert(from.end(), {float(i), 10.0f, -20.0f});
        to.insert(to.end(), {float(i), 0.0f, -20.0f});
    }
    for (int i = 0; i < 6; ++i) {
        list_places.insert(list_places.end(), {-5.0f, float(i), -15.0f});
        frame_places.insert(frame_places.end(), {-6.0f, float(i), -15.5f});
        clocks.insert(clocks.end(), {float(i), 9.0f, -14.0f});
    }
    for (int i = 0; i < 4; ++i) {
        markers_from.insert(markers_from.end(), {30.0f + i, 0.0f, -16.0f});
        markers_to.insert(markers_to.end(), {10.0f + i, 0.0f, -12.0f});
    }
    put_points("select_places_from", from);
    put_points("select_places_to", to);
    put_points("select_markers_from", markers_from);
    put_points("select_markers_to", markers_to);
    put_points("select_list_places", list_places);
    put_points("select_frame_places", frame_places);
    put_points("select_clock_places", clocks);
}

class GroovePage : public EffectsTest {
  protected:
    static SelectPageWork* w() { return select_page_work(); }
    static void begin(int joining_1, uint8_t groove_0 = 0, uint8_t groove_1 = 4) {
        fixture_tables();
        // The random numbers start again from one state for each page, so what a test sees does
        // not depend on the tests run before it.
        matchobj_random_reset();
        KitSelect select;
        select.page = KIT_GROOVE_PAGE;
        select.side[0].groove = groove_0;
        select.side[1].groove = groove_1;
        select.side[1].joining = joining_1;
        kit_select_begin(select);
    }
    static void run_to(int n) {
        while (w()->frames < n)
            kit_select_frame();
    }
    // The pieces of a kind (and number, and side) now on list 5.
    static std::vector<ObjectView*> pieces(uint32_t kind, int number = -1, int side = -1) {
        // A negative number or side matches any. These pieces keep their side in the character
        // field, which is why it is compared with side. The order is that of the list, so [0] is
        // the first piece of the kind.
        std::vector<ObjectView*> out;
        for (Object* o : kit_select_pieces(kind))
            if ((number < 0 || view(o)->number == number) && (side < 0 || view(o)->character == side))
                out.push_back(view(o));
        return out;
    }
};

TEST_F(GroovePage, ASideThatTakesNoPartShowsNoneOfItsPiecesButTheSharedOnesShow) {
    // Side 1 keeps groove 4 but does not join, so its groove must not light up in the shared list
    // either.
    begin(0);
    run_to(150);
    for (uint32_t kind : {GROOVE_PIECE_KIND, GROOVE_LIST_KIND, MARKER_KIND})
        EXPECT_EQ(pieces(kind, -1, 1).size(), 0u) << kind;
    EXPECT_EQ(pieces(CLOCK_KIND, 4, 1).size(), 0u) << "side 1's clock piece";
    EXPECT_EQ(pieces(GROOVE_PIECE_KIND, 1, 0).size(), 21u);
    EXPECT_EQ(pieces(GROOVE_PIECE_KIND, 3, 0).size(), 10u);
    EXPECT_EQ(pieces(MARKER_KIND).size(), 2u);
    const std::vector<ObjectView*> grooves = pieces(GROOVE_LIST_KIND);
    int shown = 0;
    // The frame and bar, numbers 8 and 9, are on the same list kind and must not be counted among
    // the six grooves.
    for (ObjectView* o : grooves)
        shown += o->number < 6 && o->active;
    EXPECT_EQ(shown, 6) << "the groove list is shared";
    for (ObjectView* o : pieces(CLOCK_KIND))
        EXPECT_EQ(o->active, 1) << int(o->number);
    // The list lights side 0's groove only.
    for (ObjectView* o : grooves) {
        if (o->number < 6) {
            EXPECT_FLOAT_EQ(o->colour[1], o->number == 0 ? 1.0f : 0.55f) << int(o->number);
        }
    }
}

TEST_F(GroovePage, TheTilesFlyInFlickerAndDrawTheirIntervals) {
    begin(1);
    // Frames 0 to 69 are done here, so the tiles are still hidden and the next call runs their
    // first frame.
    run_to(70);
    ObjectView* first = pieces(GROOVE_PIECE_KIND, 1, 0)[0];
    EXPECT_EQ(first->active, 0);
    kit_select_frame(); // frame 70: the start
    EXPECT_EQ(first->active, 1);
    EXPECT_EQ(first->picture, 93);
    // A flight of 30 frames covers 10 units, a third of a unit each, so the first frame already
    // stands at 9.667.
    EXPECT_FLOAT_EQ(first->y, 10.0f - 10.0f / 30.0f) << "from its start place, one step a frame";
    run_to(70 + 17);
    EXPECT_EQ(first->picture, 93);
    kit_select_frame(); // the eighteenth frame
    EXPECT_EQ(first->picture, first->scene_model);
    EXPECT_EQ(first->draw_flags & 0x4000, 0u);
    // Frames 70 to 98 have made 29 of the 30 steps. The mark goes just before the last one, so
    // that the count below holds the draws of the landing frame alone.
    run_to(99);
    const uint16_t mark = random_mark();
    kit_select_frame(); // frame 99: the flights land
    EXPECT_FLOAT_EQ(first->y, 0.0f);
    EXPECT_EQ(draws_since(mark), 41)
        << "each side's 21 tiles draw their first interval, but the one with an ability";
}

TEST_F(GroovePage, AGrooveChangeReachesEveryPieceOfTheSide) {
    begin(0);
    run_to(200);
    // The marker's height for each of the six grooves. From groove 0 to 3 it travels -0.65 - 4.0 =
    // -4.65.
    const float heights[6] = {4.0f, 2.5f, 0.9f, -0.65f, -2.2f, -3.75f};
    ObjectView* marker = pieces(MARKER_KIND, 0)[0];
    ASSERT_FLOAT_EQ(marker->y, heights[0]);
    ObjectView* caption = pieces(GROOVE_PIECE_KIND, 4, 0)[0];
    ASSERT_FLOAT_EQ(caption->y, 0.0f);
    std::vector<ObjectView*> tiles = pieces(GROOVE_PIECE_KIND, 1, 0);
    std::vector<ObjectView*> marks = pieces(GROOVE_PIECE_KIND, 3, 0);
    ASSERT_EQ(marks.size(), 10u);
    // Row 0 (000111) gains the ability at groove 3, row 3 (111000) loses it, row 1 (000010) has
    // it at neither.
    EXPECT_FLOAT_EQ(marks[0]->scale[1], 1.0f);
    // Reading the six digits from the left as grooves 0 to 5, row 0 has a 0 at groove 0 and a 1 at
    // groove 3, so it starts hidden and appears; row 3 is the reverse. Row 1 has its single 1 at
    // groove 4, which this change never touches.
    EXPECT_EQ(marks[0]->active, 0);
    EXPECT_EQ(marks[3]->active, 1);
    fighter(0)->team_groove = 3;
    const float d = heights[3] - heights[0];
    float y = heights[0];
    for (int k = 1; k <= 8; ++k) {
        kit_select_frame();
        // The steps double: 1/128 of the way, then 1/64, up to 1/2 on the seventh frame. Their sum
        // is 127/128, so the marker is then at 4 - 4.613 = -0.613. The same rule would add the
        // whole distance again on the eighth frame, so that frame is left out of the loop's check
        // and the marker is expected exactly at its new height.
        y += d / float(1 << (8 - k));
        if (k < 8) {
            EXPECT_FLOAT_EQ(marker->y, y) << k;
        }
        EXPECT_EQ(tiles[0]->picture, k < 8 ? 93 : tiles[0]->scene_model) << k;
        // The caption flies in again at each change, now over eight frames: at k = 4 it is half
        // way, at 5.0.
        EXPECT_FLOAT_EQ(caption->y, k < 8 ? 10.0f - 10.0f / 8.0f * float(k) : 0.0f) << k;
        EXPECT_FLOAT_EQ(marks[0]->scale[1], float(k) / 8.0f) << k;
        EXPECT_FLOAT_EQ(marks[3]->scale[1], 1.0f - float(k) / 8.0f) << k;
        EXPECT_EQ(marks[1]->active, 0);
    }
    EXPECT_FLOAT_EQ(marker->y, heights[3]) << "exact on the eighth frame";
    // The scales are finished on the eighth frame; the shown and hidden states are checked one
    // frame later.
    kit_select_frame();
    EXPECT_EQ(marks[0]->active, 1);
    EXPECT_EQ(marks[3]->active, 0);
    EXPECT_FLOAT_EQ(caption->scroll_v, 0.421875f);
    // The list's frame and bar of the side follow it.
    ObjectView* frame = pieces(GROOVE_LIST_KIND, 8, 0)[0];
    ObjectView* bar = pieces(GROOVE_LIST_KIND, 9, 0)[0];
    // The fixture's frame places have their row as y, so 3 is the place of groove 3.
    EXPECT_FLOAT_EQ(frame->y, 3.0f);
    EXPECT_FLOAT_EQ(frame->colour[1], 0.764f);
    EXPECT_FLOAT_EQ(bar->y, -0.76f);
}

TEST_F(GroovePage, TheClocksShowTheTimerAndTurnRedBelow600) {
    KitSelect select;
    fixture_tables();
    select.page = KIT_GROOVE_PAGE;
    select.clock = 750;
    kit_select_begin(select);
    run_to(131);
    std::vector<ObjectView*> digits;
    for (int n = 1; n <= 3; ++n)
        digits.push_back(pieces(CLOCK_KIND, n)[0]);
    for (int t = 619; t >= 590; --t) {
        // The frame takes one from the clock before the pieces read it, so t + 1 is stored to have
        // them show t. It is a two-byte value inside a byte array, hence the copy.
        const int16_t word = int16_t(t + 1);
        memcpy(game()->screen + 6, &word, 2);
        kit_select_frame(); // counts the clock down to t, then the pieces show it
        // The clock counts sixtieths: piece 1 shows tenths, 2 the seconds and 3 the tens. At 619
        // they are 3, 0 and 1 (19 / 6, 10 mod 10, 619 / 600); at 599 they are 9, 9 and 0. Picture
        // 7 is the digit 0.
        const int expect[3] = {(t % 60) / 6, (t / 60) % 10, t / 600};
        const int base[3] = {7, 7, 7};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(digits[i]->picture, base[i] + expect[i]) << t << " " << i;
            // The range of t crosses 600, so the flag is seen both clear and set: 600 is still
            // plain and 599 is the first tinted value.
            EXPECT_EQ((digits[i]->draw_flags & 0x400) != 0, t < 600) << t;
        }
    }
    EXPECT_FLOAT_EQ(digits[0]->colour[2], 0.25f);
}

TEST_F(GroovePage, TheOpeningFlashSparksWhileItRunsThenGoes) {
    begin(1);
    std::vector<ObjectView*> rings = {pieces(OPENING_KIND, 1)[0], pieces(OPENING_KIND, 2)[0]};
    ObjectView* big = pieces(OPENING_KIND, 0)[0];
    int draws = 0;
    for (int f = 0; f < 80; ++f) {
        const uint16_t mark = random_mark();
        kit_select_frame();
        // Sparks on frames 0, 4 and so on to 36 are ten for the first ring, and 0 to 28 are eight
        // for the second. At four draws each that makes 72. Counting every frame shows that
        // nothing else draws in these 80 frames.
        draws += draws_since(mark);
        if (f == 19 || f == 20) {
            EXPECT_EQ(big->active, f == 20 ? 1 : 0);
        }
    }
    // Four draws a ring every fourth frame: ring 1 for 40 frames, ring 2 for 30.
    EXPECT_EQ(draws, 4 * (10 + 8));
    EXPECT_EQ(rings[0]->active, 0);
    EXPECT_EQ(rings[1]->active, 0);
    EXPECT_NEAR(rings[0]->scroll_v, -(0.5f - 0.5f / 210.0f), 1e-5) << "n - 1 steps of the n";
    // Shown from frame 20 for 40 frames and faded over 10, it is gone by frame 70, before the loop
    // ends.
    EXPECT_EQ(big->active, 0) << "shown 40 frames, faded over 10";
}

TEST_F(GroovePage, DataOutsideItsTablesKeepsThePieces) {
    begin(1);
    run_to(200);
    ObjectView* marker = pieces(MARKER_KIND, 0)[0];
    const float y = marker->y;
    fighter(0)->team_groove = 9; // past the six-groove tables
    kit_select_frames(10);
    EXPECT_FLOAT_EQ(marker->y, y);
    for (ObjectView* o : pieces(GROOVE_PIECE_KIND, 3, 0))
        EXPECT_LE(o->scale[1], 1.0f);
    // A number without a routine, an ability row past the ten.
    ObjectView* odd = pieces(GROOVE_LIST_KIND, 0)[0];
    // The list's numbers are 0 to 5, 8 and 9, so 7 has nothing to run. With x at 42, which no
    // place in the fixture has, any move would be seen.
    odd->number = 7;
    odd->x = 42.0f;
    pieces(GROOVE_PIECE_KIND, 3, 1)[0]->ability = 30;
    // Changing side 1's groove makes its pieces look their abilities up again, among them the
    // piece that now asks for row 30.
    fighter(1)->team_groove = 2;
    kit_select_frames(10);
    EXPECT_FLOAT_EQ(odd->x, 42.0f);
}

// ---- The page run by the game itself: side 0 moves down twice and confirms, side 1 lets the
// clock run.
KitPads groove_pads(uint64_t frame) {
    // The page is entered at frame 7, so the presses below are counted from the start of the game
    // and not of the page.
    if (frame == 7) {
        KitSelect select;
        select.page = KIT_GROOVE_PAGE;
        select.side[1].groove = 4;
        kit_select_enter_game(select);
    }
    KitPads pads = {{0, 0}};
    // Each press lasts a single frame with idle frames between, so it counts as one move. Two of
    // them take side 0 to groove 2, the value checked after the run.
    if (frame == 170 || frame == 180) pads.player[0] = kit_port_word(0x2);
    if (frame == 190) pads.player[0] = kit_port_word(0x100);
    return pads;
}

TEST_F(GroovePage, APageRunByTheGameIsDeterministicTwiceAndFromSaves) {
    // The fixture's tables are the image's: each program of the check places them.
    const KitScenario scenario = {"the groove page from the selection fixture", fixture_tables, groove_pads};
    kit_reset();
    fixture_tables();
    // The plain run proves that the input had its effect, side 0 done with groove 2, before whole
    // runs are compared.
    kit_run_frames(260, groove_pads);
    EXPECT_EQ(select_page_work()->page_step, 2);
    EXPECT_EQ(fighter(0)->team_groove, 2);
    EXPECT_EQ(select_page_work()->done_mask & 1, 1);
    EXPECT_GT(kit_select_pieces(GROOVE_PIECE_KIND).size(), 60u);
    const KitCheck twice = kit_check_twice(scenario, 300);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    // Frame 100 lies before any press, and 185 between the second move and the confirm at 190,
    // with the choice made but not yet accepted.
    for (int save : {100, 185}) {
        const KitCheck saved = kit_check_save_load(scenario, save, 300 - save);
        EXPECT_EQ(saved.equal, 1) << save << ": " << saved.report;
    }
}

} // namespace
