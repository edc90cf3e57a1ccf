// The character page's pieces on the selection fixture with fixture rows and places: the random
// cell's caption, plates, flash and words; the frames by the selectable fighters; a side already
// in the game; the member slots' preview; the pointer; the groove models' visibility; data
// outside the tables.
#include "effects_fixture.h"
#include "game/effects/matchobj.h"
#include "game/effects/select_objects.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_select.h"
#include "online/online_words.h"
#include "runtime/game_tables.h"
#include "runtime/gmem_places.h"
#include "runtime/objects.h"
#include <string.h>
#include <vector>

namespace {

// Rows {number, piece_index, side} in the page's order; kind = the row (its place rows).
struct Row {
    // ROWS fills these fields by position, and fixture_tables copies them to bytes 1, 2 and 4 of
    // an eight-byte entry. A change of order here therefore has to be matched in the initialisers.
    int number, piece_index, side;
};
// The position of a row is its name in the tests: fixture_tables gives row r the picture 150 + r
// and row(r) looks for that number. A row inserted in the middle shifts the later ones, so the
// indices in the tests, the count of 47 and the special pair 43 and 44 would all have to move with
// it.
const Row ROWS[47] = {{0, 0, 0},  {0, 1, 0},  {0, 2, 0},  {0, 3, 0},  {0, 4, 0},            // frames
                      {1, 0, 0},  {1, 1, 0},  {1, 2, 1},  {1, 3, 1},                        // bands
                      {2, 0, 0},  {2, 0, 1},                                                // plates
                      {3, 0, 0},  {3, 1, 0},  {3, 2, 0},  {3, 0, 1},  {3, 1, 1}, {3, 2, 1}, // slots
                      {4, 0, 0},  {4, 0, 1},                                                // captions
                      {5, 0, 0},  {5, 1, 0},  {5, 0, 1},  {5, 1, 1},                        // cursors
                      {6, 0, 0},  {7, 0, 0},  {6, 0, 1},  {7, 0, 1},                        // name plates
                      {8, 0, 0},  {8, 1, 0},  {8, 2, 0},  {8, 0, 1},  {8, 1, 1}, {8, 2, 1}, // marks
                      {9, 1, 0},  {9, 2, 0},  {9, 1, 1},  {9, 2, 1},                        // groove models
                      {10, 0, 0}, {10, 0, 1},                                               // flashes
                      {11, 2, 0}, {11, 3, 0}, {11, 2, 1}, {11, 3, 1},                       // words
                      {0, 0, 0},  {0, 0, 1},   // fixed-size frames
                      {12, 0, 0}, {12, 0, 1}}; // pointers

// Only the front of the table is replaced. The copy starts from the table's present bytes, so
// entries past the given values stay as they were and the whole size goes back to kit_fill_table.
void put_floats(const char* name, const std::vector<float>& values) {
    std::vector<uint8_t> table = kit_table_bytes(name);
    // The copy below would run past the vector if a fixture held more floats than the table. A
    // failed assertion leaves this helper but not the test that called it.
    ASSERT_GE(table.size(), values.size() * 4) << name;
    memcpy(table.data(), values.data(), values.size() * 4);
    ASSERT_EQ(kit_fill_table(name, table.data(), table.size()), 1) << name;
}

// It takes nothing and returns nothing so that a KitScenario can hold it as its set-up function;
// the determinism check needs the same tables as the direct tests.
void fixture_tables(void) {
    std::vector<uint8_t> screen(47 * 8, 0);
    for (int r = 0; r < 47; ++r) {
        uint8_t* row = &screen[8 * r];
        // The largest value is 150 + 46 = 196, which still fits the byte.
        row[0] = uint8_t(150 + r);
        row[1] = uint8_t(ROWS[r].number);
        row[2] = uint8_t(ROWS[r].piece_index);
        // There are 31 place rows for 47 entries, so the later ones share: entry 16 has place row
        // 16, entry 33 has 33 - 31 = 2.
        row[3] = uint8_t(r % 31);
        row[4] = uint8_t(ROWS[r].side);
        // Byte 7 marks the two fixed-size frames, which the frames test expects to be absent when
        // there are no team members.
        row[7] = r == 43 || r == 44;
    }
    ASSERT_EQ(kit_fill_table("character_screen_entries", screen.data(), screen.size()), 1);
    std::vector<float> from, to, cursors, names;
    // The x of a place is its own row number, so a test can read from a piece's x which row it
    // took. A flight shows in y alone, from 10 to 1.
    for (int r = 0; r < 31; ++r) {
        from.insert(from.end(), {float(r), 10.0f, -13.0f});
        to.insert(to.end(), {float(r), 1.0f, -13.0f});
    }
    // Here too x is the index of the place, which lets the cursor and mark tests compare x with a
    // place number directly.
    for (int i = 0; i < 52; ++i)
        cursors.insert(cursors.end(), {float(i), -float(i), -13.1f});
    for (int f = 0; f < 48; ++f)
        names.insert(names.end(), {0.01f * float(f), 0.5f});
    put_floats("character_frame_places_from", from);
    put_floats("character_frame_places_to", to);
    put_floats("cursor_places", cursors);
    put_floats("character_name_scrolls", names);
    std::vector<uint8_t> cells(128);
    // The 128 cells wrap over the 52 places, so that each cell has a valid place: cell 81 gives 81
    // - 52 = 29.
    for (int i = 0; i < 128; ++i)
        cells[i] = uint8_t(i % 52);
    ASSERT_EQ(kit_fill_table("cursor_places_by_cell", cells.data(), cells.size()), 1);
}

class CharacterPage : public EffectsTest {
  public:
    // Public, unlike the other helpers, because the free function character_pads starts the game
    // from the same fixture. Characters 10 and 20 are ordinary cells; the tests use 49 and 51 for
    // the random one.
    static KitSelect page(void) {
        KitSelect select;
        select.page = KIT_CHARACTER_PAGE;
        select.side[0].character = 10;
        select.side[1].character = 20;
        return select;
    }

  protected:
    static SelectPageWork* w() { return select_page_work(); }
    // The tables are filled before the page begins, so that it never works from rows left by
    // another test.
    static void begin(const KitSelect& select) {
        fixture_tables();
        kit_select_begin(select);
    }
    static void begin(void) { begin(page()); }
    // It stops with n frames done, so the next kit_select_frame runs the frame numbered n. A page
    // already at n or beyond is left alone, and the loop relies on each frame raising the counter.
    static void run_to(int n) {
        while (w()->frames < n)
            kit_select_frame();
    }
    // The piece made from row r (pieces freed meanwhile are skipped: null).
    static ObjectView* row(int r) {
        // The search goes by scene_model, which keeps the row's number, and not by picture, which
        // the page changes: row 1 has shown both 151 and 42. The list is walked afresh on each
        // call, so a freed piece gives null instead of an old pointer.
        for (Object* o : kit_select_pieces(CHARACTER_PIECE_KIND))
            if (view(o)->scene_model == 150 + r) return view(o);
        return nullptr;
    }
};

TEST_F(CharacterPage, ARandomCellHidesTheCaptionAndPlatesAndTheWordsShowUntilTheCursorLeaves) {
    begin();
    w()->status[0] = w()->status[1] = 0;
    run_to(140);
    ObjectView *caption = row(17), *plate = row(23), *name = row(24), *flash = row(37), *word = row(39);
    ASSERT_TRUE(caption && plate && name && flash && word);
    EXPECT_EQ(caption->active, 1);
    EXPECT_EQ(plate->active, 1);
    EXPECT_EQ(flash->active, 0);
    // The caption and plates hide on the first frame on the random cell, while the flash needs ten
    // frames of 0.1 each to reach full height. The word state turns to 1 on the tenth, when the
    // flash is complete.
    fighter(0)->character = 49;
    for (int k = 1; k <= 10; ++k) {
        kit_select_frame();
        EXPECT_EQ(caption->active, 0);
        EXPECT_EQ(plate->active, 0);
        EXPECT_EQ(name->active, 0);
        EXPECT_NEAR(flash->scale[1], k < 10 ? 0.1f * k : 1.0f, 1e-5) << k;
        EXPECT_EQ(gmem_select_word_state()[0], k < 10 ? 0 : 1) << k;
    }
    // The words come one frame after the state turns to 1, the eleventh frame on the cell.
    kit_select_frame();
    EXPECT_EQ(word->active, 1);
    EXPECT_EQ(word->picture, 66) << "end_word_models[0 * 2 + 2 - 2]";
    EXPECT_EQ(row(40)->picture, 64);
    // The cursor leaves: the words go at once and the flash shrinks over 10 frames.
    fighter(0)->character = 12;
    kit_select_frame();
    EXPECT_EQ(word->active, 0);
    EXPECT_EQ(caption->active, 1);
    // With the frame above this makes eleven, by which the flash has shrunk and been hidden and
    // the word state is back at 0, ready for the next visit.
    kit_select_frames(10);
    EXPECT_EQ(flash->active, 0);
    EXPECT_EQ(gmem_select_word_state()[0], 0);
    // On the random cell again, then done: the words blink eight times and end.
    fighter(0)->character = 51;
    // Ten frames for the flash, one for the words to appear and one to spare. Another cell than
    // before, 51, has to act as random too.
    kit_select_frames(12);
    ASSERT_EQ(word->active, 1);
    w()->done_mask = 1;
    std::vector<int> shown;
    // The checked frames fit a toggle every four: indices 3, 7, 11 and so on to 31 are eight
    // toggles. The eighth leaves the words shown, so the 0 at index 33 comes from the end of the
    // blinking and not from a ninth toggle.
    for (int k = 0; k < 34; ++k) {
        kit_select_frame();
        shown.push_back(word->active);
    }
    EXPECT_EQ(shown[2], 1);
    EXPECT_EQ(shown[3], 0) << "the first toggle on the fourth frame";
    EXPECT_EQ(shown[7], 1);
    EXPECT_EQ(shown[33], 0);
    EXPECT_EQ(gmem_select_word_state()[0], 2) << "the words done";
}

TEST_F(CharacterPage, TheFramesShowTheirPicturesAsTheHiddenFightersBecomeSelectable) {
    online_match = 1; // fighters 15, 31, 45 and 46 not selectable
    begin();
    run_to(80);
    EXPECT_EQ(row(1)->picture, 151);
    EXPECT_EQ(row(2)->picture, 152);
    EXPECT_EQ(row(3)->picture, 153);
    EXPECT_EQ(row(43), nullptr) << "a fixed-size frame without team_members";
    online_match = 0;
    // The pictures are chosen again while the page runs, so one frame after the match stops being
    // online the three frames change. Row 0 keeps its own 150 throughout.
    kit_select_frame();
    EXPECT_EQ(row(1)->picture, 42);
    EXPECT_EQ(row(2)->picture, 46);
    EXPECT_EQ(row(3)->picture, 43);
    EXPECT_EQ(row(0)->picture, 150);
    // The frames' flight: 30 frames from their start place, growing from 0 to 1.
    EXPECT_LT(row(4)->scale[0], 1.0f);
    // Frame 81 was still inside this piece's flight and frame 100 is past its end. At rest it has
    // the y of its landing place, full scale, and draw flag 0x10 clear.
    run_to(100);
    EXPECT_FLOAT_EQ(row(4)->y, 1.0f);
    EXPECT_FLOAT_EQ(row(4)->scale[0], 1.0f);
    EXPECT_EQ(row(4)->draw_flags & 0x10, 0u);
}

TEST_F(CharacterPage, ASideAlreadyInTheGameShowsItsMembersAtTheFirstRowAndNeverPreviews) {
    KitSelect select = page();
    // Side 1 is in the game with two members, so its third slot has nobody to show.
    select.side[1].joining = 0;
    select.side[1].in_game = 1;
    select.side[1].team_size = 2;
    begin(select);
    run_to(101);
    // Side 1's slots: members 0 and 1 at row 12, their models; member 2 the empty slot.
    EXPECT_FLOAT_EQ(row(14)->x, 12.0f);
    EXPECT_FLOAT_EQ(row(15)->x, 12.0f);
    EXPECT_FLOAT_EQ(row(16)->x, 16.0f);
    EXPECT_EQ(row(14)->picture, 47);
    EXPECT_EQ(row(15)->picture, 52);
    EXPECT_EQ(row(16)->picture, 30);
    // Side 0 joins: member 0's model, members 1 and 2 their own pictures until the pick reaches them.
    EXPECT_EQ(row(11)->picture, 31);
    EXPECT_EQ(row(12)->picture, 162);
    // Both sides get the same step and status, so the different result below can only come from
    // side 1 being in the game already. Before this, row 12 showed its own picture, 150 + 12 =
    // 162.
    w()->member_step[0] = w()->member_step[1] = 1;
    w()->status[0] = w()->status[1] = 2;
    fighter(0)->team[1] = 7;
    kit_select_frame();
    EXPECT_EQ(row(12)->picture, 50) << "side 0 previews its candidate";
    EXPECT_FLOAT_EQ(row(12)->x, 0.0f);
    EXPECT_EQ(row(15)->picture, 52) << "side 1 never previews";
    fighter(0)->character = 49;
    fighter(0)->team[1] = 8;
    // The random cell wins over the new team member 8: the slot shows 27 and returns from place
    // row 0 to its own row 12.
    kit_select_frame();
    EXPECT_EQ(row(12)->picture, 27) << "a random cell's picture at its own place";
    EXPECT_FLOAT_EQ(row(12)->x, 12.0f);
    // With the step at 2 this slot is no longer the one being chosen. The new member 9 and the
    // ordinary character 10 would both change a live preview, so an unchanged 27 shows that it is
    // frozen.
    w()->member_step[0] = 2;
    fighter(0)->team[1] = 9;
    fighter(0)->character = 10;
    kit_select_frame();
    EXPECT_EQ(row(12)->picture, 27) << "kept once the step moves on";
}

TEST_F(CharacterPage, APointerStandsAtItsPixelsAndItsTintCycles) {
    begin();
    run_to(111);
    ObjectView* pointer = row(45);
    ASSERT_NE(pointer, nullptr);
    // The pointer's pixel position is a pair of 32-bit numbers, x then y, at byte 168 of the
    // select state. The run at the end of the file reads the same pair.
    int32_t* at = reinterpret_cast<int32_t*>(gmem_test_select_state() + 168);
    at[0] = at[1] = 0;
    kit_select_frame();
    EXPECT_NEAR(pointer->x, -11.197f, 1e-5);
    EXPECT_NEAR(pointer->y, -11.687f, 1e-5);
    EXPECT_FLOAT_EQ(pointer->z, -13.15f);
    at[0] = 320;
    at[1] = 96;
    // Pixels become units by one factor and an offset for each axis: x = 320 x 0.03696875 - 11.197
    // = 0.633 and y = 96 x 0.03696875 - 11.687 = -8.138.
    kit_select_frame();
    EXPECT_NEAR(pointer->x, 320 * 0.03696875f - 11.197f, 1e-4);
    EXPECT_NEAR(pointer->y, 96 * 0.03696875f - 11.687f, 1e-4);
    // From colour 0 ((1.0, 0.218, 0.0)) to colour 1 (black) over 8 frames, to white over 12,
    // white held 24, to colour 3 over 10.
    kit_select_frames(5);
    // One frame inside run_to, the two above and these five make eight. colour[1] to colour[3]
    // hold the three parts of a colour, so the first has fallen from 1.0 to 0.
    EXPECT_FLOAT_EQ(pointer->colour[1], 0.0f) << "black on the eighth frame";
    kit_select_frames(12);
    EXPECT_FLOAT_EQ(pointer->colour[2], 1.0f);
    kit_select_frames(24);
    EXPECT_FLOAT_EQ(pointer->colour[3], 1.0f);
    kit_select_frames(5);
    EXPECT_NEAR(pointer->colour[2], 1.0f + (0.218f - 1.0f) * 0.5f, 1e-5) << "half way to colour 3";
    EXPECT_EQ(row(46)->active, 1);
}

TEST_F(CharacterPage, TheGrooveModelsShowByTheMemberStepAndStatus) {
    // Rows one and two differ only in the random cell, which shows member 1's model at status 0.
    // With the step at 1, status 3 shows that model and status 2 does not, while member 2's does
    // show at status 2. Once the step is 2, member 1's model stays hidden in all four of its rows.
    const struct {
        int member, step, status, last_pick, random;
        int shown;
    } cases[] = {
        {1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 1}, {1, 1, 1, 1, 0, 0}, {1, 1, 3, 0, 0, 1}, {1, 1, 2, 0, 0, 0},
        {1, 2, 3, 0, 0, 0}, {1, 2, 1, 0, 0, 0}, {1, 2, 0, 1, 0, 0}, {2, 1, 2, 0, 0, 1}, {1, 2, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Each case starts a new page, so no step, status or pick mask carries over from the case
        // before.
        begin();
        run_to(111);
        ObjectView* model = row(c.member == 1 ? 33 : 34);
        ASSERT_NE(model, nullptr);
        w()->member_step[0] = uint8_t(c.step);
        w()->status[0] = uint8_t(c.status);
        w()->last_pick_mask = uint8_t(c.last_pick);
        fighter(0)->character = c.random ? 49 : 10;
        kit_select_frame();
        EXPECT_EQ(model->active, c.shown)
            << c.member << " " << c.step << " " << c.status << " " << c.last_pick;
    }
    // Its picture: the side's groove.
    KitSelect select = page();
    select.side[1].groove = 3;
    begin(select);
    run_to(111);
    EXPECT_EQ(row(35)->picture, 70);
}

TEST_F(CharacterPage, ACursorFollowsItsCellOnTheNextFrameAndTheMarksStandOverThePicks) {
    begin();
    w()->status[0] = w()->status[1] = 0;
    run_to(111);
    ObjectView* cursor = row(19);
    ASSERT_NE(cursor, nullptr);
    // Cell (1, 5): row 5 x 16 + 1 = 81, place 81 mod 52 = 29.
    EXPECT_FLOAT_EQ(cursor->x, 29.0f);
    // The fixture's cursor places all have z -13.1, so these depths are set by the cursors
    // themselves and not read from the table.
    EXPECT_FLOAT_EQ(row(21)->z, -13.185f) << "side 1's cursor depth";
    EXPECT_NEAR(row(22)->z, -13.186f, 1e-5);
    // The new cell is 5 x 16 + 2 = 82, whose place is 82 - 52 = 30. The first frame still draws 29
    // and the second draws 30.
    w()->cursor[0][0] = 2;
    kit_select_frame();
    EXPECT_FLOAT_EQ(cursor->x, 29.0f);
    kit_select_frame();
    EXPECT_FLOAT_EQ(cursor->x, 30.0f) << "moved on the next frame";
    w()->status[0] = 255;
    kit_select_frame();
    EXPECT_EQ(cursor->active, 0);
    // A mark over member 0 once the step has passed it, at its fighter's cursor place.
    fighter(0)->team[0] = 5;
    // A step of 1 means that member 0 is settled and member 1 is not, so one mark shows. Its x of
    // 5 is the place of fighter 5, and its depth again differs from the table's.
    w()->member_step[0] = 1;
    w()->status[0] = 0;
    kit_select_frame();
    ObjectView* mark = row(27);
    EXPECT_EQ(mark->active, 1);
    EXPECT_FLOAT_EQ(mark->x, 5.0f);
    EXPECT_FLOAT_EQ(mark->z, -13.199f);
    EXPECT_EQ(row(28)->active, 0) << "member 1 not passed";
}

TEST_F(CharacterPage, DataOutsideItsTablesKeepsThePieces) {
    begin();
    run_to(120);
    ObjectView* cursor = row(19);
    const float x = cursor->x;
    // The board has 16 columns, so there is no cell to look up and the cursor must stay where it
    // last stood.
    w()->cursor[0][0] = 40; // past the board's columns
    kit_select_frames(3);
    EXPECT_FLOAT_EQ(cursor->x, x);
    fighter(0)->character = 200; // past the name scrolls
    fighter(0)->team_groove = 30;
    kit_select_frames(3);
    EXPECT_EQ(row(24)->active, 0);
    ObjectView* odd = row(5);
    odd->kind = 90; // past the frames' place rows
    // A value with a half cannot come from the fixture's place rows, whose x are whole numbers, so
    // finding it unchanged proves that no place was taken.
    odd->x = 7.5f;
    odd->number = 1;
    kit_select_frames(3);
    EXPECT_FLOAT_EQ(odd->x, 7.5f);
    row(6)->number = 40;
    // The rows go no further than number 12, so this piece has no routine to run. The test asks no
    // more than that the frames complete.
    kit_select_frames(3);
}

// ---- The page run by the game itself: side 0's pointer moves right, then it picks.
KitPads character_pads(uint64_t frame) {
    // The page is entered at frame 7 of the run. The input depends on the frame number alone,
    // which repeated and resumed runs need in order to match.
    if (frame == 7) {
        KitSelect select = CharacterPage::page();
        kit_select_enter_game(select);
    }
    KitPads pads = {{0, 0}};
    if (frame >= 120 && frame < 150) pads.player[0] = kit_port_word(0x8);
    if (frame == 160) pads.player[0] = kit_port_word(0x100);
    return pads;
}

TEST_F(CharacterPage, APageRunByTheGameIsDeterministicTwiceAndFromSaves) {
    const KitScenario scenario = {"the character page from the selection fixture", fixture_tables,
                                  character_pads};
    // One plain run comes first and shows that the scenario really moves the pointer and gets on
    // through the page; two equal runs of an idle page would prove little.
    kit_reset();
    fixture_tables();
    kit_run_frames(200, character_pads);
    EXPECT_EQ(select_page_work()->page_step, 7);
    EXPECT_GT(kit_select_pieces(CHARACTER_PIECE_KIND).size(), 40u);
    EXPECT_GT(reinterpret_cast<int32_t*>(gmem_test_select_state() + 168)[0], 96) << "side 0's pointer moved";
    const KitCheck twice = kit_check_twice(scenario, 260);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    // Frame 130 falls while the pointer is held to the right (120 to 149) and 165 just after the
    // pick at 160. Each run is 260 frames in all, such as 130 before the save and 130 after.
    for (int save : {130, 165}) {
        const KitCheck saved = kit_check_save_load(scenario, save, 260 - save);
        EXPECT_EQ(saved.equal, 1) << save << ": " << saved.report;
    }
}

} // namespace
