// The quick selection's pieces: made from the plan rows, run at once, and what they show on a
// fixture plan (the pieces draw nothing without the game's graphics: places, flags, pictures,
// timers and shown bytes are what is checked).
#include "flow_fixture.h"
#include "game/flow/flow_views.h"
#include "game/flow/select.h"
#include "online/online_words.h"
#include "runtime/gmath.h"
#include <math.h>

namespace {

// Each test writes a short plan into quick_object_plans, lets select_spawn_pieces turn its rows
// into objects, and reads them back through object list 5. The spawn already runs each new piece
// once, so tables, cursor kinds and work fields that matter to the first picture are set before
// it. A later change to the select work, a fighter record or a pad shows on a piece only after the
// next obj_run_list(5). The pieces share the select work and the two fighter records, and a piece
// finds its side and member from its item byte.
class SelectPieces : public FlowTest {
  protected:
    // The base fixture goes first because the object pool and the kinds live in the program state
    // it prepares. The kinds are installed before any spawn, since a piece names its code by a
    // number, SELECT_PIECE_KIND, and not by a pointer.
    void SetUp() override {
        FlowTest::SetUp();
        obj_reset_all();
        flow_install_object_kinds();
    }
    void TearDown() override {
        // The online flag is a global that the covers test sets to 1; cleared here, it cannot leak
        // into the next test, which expects to start offline.
        online_match = 0;
        FlowTest::TearDown();
    }
    // A plan of rows {picture, type, item, place}, ended by a negative row.
    static void plan(const std::vector<std::array<uint8_t, 4>>& rows, bool end = true) {
        // The table is read only for its size, then zeroed, so no row of the real plan can follow
        // the rows of the test.
        std::vector<uint8_t> bytes = kit_table_bytes("quick_object_plans");
        std::fill(bytes.begin(), bytes.end(), 0);
        size_t at = 0;
        for (const auto& r : rows) {
            // Rows are packed four bytes apart. The copy has no bounds check, so the caller's rows
            // and the end byte must fit in the table.
            std::copy(r.begin(), r.end(), bytes.begin() + long(at));
            at += 4;
        }
        // Only the sign of the first byte ends a plan. After three rows the mark goes to byte 12,
        // and 0x80 read as a signed byte is -128.
        if (end) bytes[at] = 0x80;
        // An ASSERT in a helper returns from the helper alone; the calling test is marked failed
        // but runs on.
        ASSERT_EQ(kit_fill_table("quick_object_plans", bytes.data(), bytes.size()), 1);
    }
    static void place(const char* table, int row, float x, float y, float z) {
        // The table is read, changed in one row and written back whole, so several calls add up
        // and the other rows keep their values.
        std::vector<uint8_t> bytes = kit_table_bytes(table);
        const float p[3] = {x, y, z};
        // A row is three packed floats, 12 bytes, so row 2 starts at byte 24.
        memcpy(bytes.data() + 12 * row, p, 12);
        kit_fill_table(table, bytes.data(), bytes.size());
    }
};

TEST_F(SelectPieces, EveryPlanRowMakesOnePieceUpToTheNegativeRow) {
    place("quick_object_places", 2, 1.5f, -2.0f, -9.0f);
    // The first and third rows share place 2. The second has type 21, which tells a piece that is
    // made but not shown from a row that makes none.
    plan({{{7, 0, 0, 2}}, {{8, 21, 0, 0}}, {{9, 0, 3, 2}}});
    select_spawn_pieces();
    const auto pieces = list(5);
    // The pieces come back in plan order, which is what lets the checks below, and those of the
    // other tests, index them by row.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0]->routine, uint32_t(SELECT_PIECE_KIND));
    EXPECT_EQ(pieces[0]->picture, 7);
    // The plan's picture byte is also kept apart from the shown picture, which some types replace
    // while they run.
    EXPECT_EQ(pieces[0]->select_values[0], 7u);
    EXPECT_FLOAT_EQ(pieces[0]->x, 1.5f);
    EXPECT_FLOAT_EQ(pieces[0]->z, -9.0f);
    EXPECT_EQ(pieces[0]->active, 1) << "a still is shown from its first run";
    EXPECT_EQ(pieces[1]->active, 0) << "type 21 is never shown";
    // The row's item byte, 3 here, ends up in the object's kind field.
    EXPECT_EQ(pieces[2]->kind, 3);
}

TEST_F(SelectPieces, AFullPoolStopsTheSpawnAndAPlanWithoutItsEndStopsAtTheTable) {
    plan({}, false); // all zero rows: every row a still
    // Four bytes a row gives the most pieces that a plan without an end mark may make.
    const size_t rows = kit_table_bytes("quick_object_plans").size() / 4;
    std::vector<Object*> taken;
    // The pool is drained into list 6, so that list 5 holds nothing but spawned pieces. obj_alloc
    // gives null once no object is left, which ends the loop.
    while (Object* o = obj_alloc(nullptr, 6, LINK_END))
        taken.push_back(o);
    // Exactly five objects go back to the pool. Each one also leaves the vector, so its size keeps
    // counting the objects still held.
    for (size_t i = 0; i < 5 && !taken.empty(); ++i) {
        obj_free(taken.back());
        taken.pop_back();
    }
    select_spawn_pieces();
    // The smaller limit wins: five free objects, or the number of rows if the table were shorter
    // than that.
    EXPECT_EQ(list(5).size(), std::min<size_t>(5, rows));
    obj_free_list(6);
    obj_free_list(5);
    select_spawn_pieces();
    // With both lists freed the whole pool is open again: the five given back plus those still
    // counted in the vector. The spawn now stops at the last row of the table or at the last free
    // object, whichever comes first.
    EXPECT_EQ(list(5).size(), std::min<size_t>(rows, 5 + taken.size()));
}

TEST_F(SelectPieces, CoversAreFreedOfflineAndStayOverTheWithheldFightersOnline) {
    std::vector<std::array<uint8_t, 4>> rows;
    // One cover row for each fighter number 0 to 47, with the number as the item byte, so the
    // kinds left in the list name the covered fighters.
    for (uint8_t n = 0; n < 48; ++n)
        rows.push_back({{1, 14, n, 0}});
    plan(rows);
    select_spawn_pieces();
    // No extra run is needed: offline, the covers are already gone when the spawn returns.
    EXPECT_TRUE(list(5).empty());
    online_match = 1;
    select_spawn_pieces();
    std::vector<int> covered;
    for (ObjectView* o : list(5))
        covered.push_back(o->kind);
    // The comparison includes the order, which works because the list follows the plan and the
    // plan goes upward.
    EXPECT_EQ(covered, (std::vector<int>{15, 31, 45, 46}));
    for (ObjectView* o : list(5))
        EXPECT_EQ(o->active, 1);
}

TEST_F(SelectPieces, TheGridCursorSitsOnItsCellTurnedBy0xE001) {
    // The row of quick_positions is the fighter number under the cursor, so row 11 goes with
    // choice 11 below.
    place("quick_positions", 11, 10.0f, 20.0f, -5.0f);
    plan({{{3, 25, 0, 0}}});
    // The sides word is a bit mask: 1 is side 0 alone, and 3 would be both.
    select_work()->sides = 1;
    select_work()->choice[0] = 11;
    select_set_cursor_kind(reinterpret_cast<Fighter*>(gmem_fighter(0)), CURSOR_FIGHTERS);
    // Stage 1 is the side choosing. Stage 3, set further down, is the side having confirmed, and
    // it hides the cursor.
    view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->state[0] = 1;
    // A cell's centre is 24 and four units of position make one unit on screen: (40 - 24) / 4 = 4
    // here, and (16 - 24) / 4 = -2 on the next line.
    select_cursor_position(0)[0] = 40; // b = 4 on the column axis
    select_cursor_position(0)[1] = 16; // a = -2 on the row axis
    select_spawn_pieces();
    ASSERT_EQ(list(5).size(), 1u);
    const ObjectView* o = list(5)[0];
    const float c = gmath_cos(0xE001), s = gmath_sin(0xE001);
    // The offset (a, b) = (-2, 4) is rotated about the cell's place: x gets a cos - b sin and y
    // gets a sin + b cos. The sine and cosine come from the program's own functions, so nearly
    // exact equality can be asked.
    EXPECT_FLOAT_EQ(o->x, 10.0f + (-2.0f * c - 4.0f * s));
    EXPECT_FLOAT_EQ(o->y, 20.0f + (-2.0f * s + 4.0f * c));
    EXPECT_EQ(o->active, 1);
    EXPECT_FLOAT_EQ(o->colour[1], 1.0f) << "white first";
    view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->state[0] = 3;
    // The piece is hidden, not freed, so the pointer taken before this run can still be read.
    obj_run_list(5);
    EXPECT_EQ(o->active, 0) << "hidden once the side confirms its team";
}

TEST_F(SelectPieces, TheStagePictureShowsTheRandomStageAsItsOwnCell) {
    plan({{{5, 5, 1, 0}}});
    select_set_cursor_kind(reinterpret_cast<Fighter*>(gmem_fighter(1)), CURSOR_STAGE);
    // The atlas has two cells across, 126 by 42 pixels in a 256-pixel texture: the column is stage
    // mod 2 and the row stage / 2. Stage 3 gives column 1, row 1; stage 11, the random one, gives
    // column 1, row 5.
    const struct {
        int stage;
        float u, v;
    } cases[] = {{0, 0, 0},
                 {3, 126.0f / 256, 42.0f / 256},
                 {10, 0, 5 * 42.0f / 256},
                 {11, 126.0f / 256, 5 * 42.0f / 256}};
    select_spawn_pieces();
    ObjectView* o = list(5)[0];
    for (const auto& c : cases) {
        // One piece is reused for all the cases, which also shows that the stage number is read
        // again on each run and not just at the spawn.
        gmem_stage_number()[0] = uint8_t(c.stage);
        obj_run_list(5);
        EXPECT_FLOAT_EQ(o->scroll_u, c.u) << c.stage;
        EXPECT_FLOAT_EQ(o->scroll_v, c.v) << c.stage;
        EXPECT_EQ(o->active, 1);
    }
    select_set_cursor_kind(reinterpret_cast<Fighter*>(gmem_fighter(1)), CURSOR_DONE);
    obj_run_list(5);
    EXPECT_EQ(o->active, 0);
}

TEST_F(SelectPieces, TypesPastTheTableRunNothing) {
    // Type 28 is just a small number past the table, while 200 would turn negative if the byte
    // were read as signed, so both ends of the range check are covered.
    plan({{{1, 28, 0, 0}}, {{1, 200, 0, 0}}});
    select_spawn_pieces();
    // The rows still make objects; they only stay hidden and do nothing when run.
    ASSERT_EQ(list(5).size(), 2u);
    obj_run_list(5);
    EXPECT_EQ(list(5)[0]->active, 0);
    EXPECT_EQ(list(5)[1]->active, 0);
}

TEST_F(SelectPieces, PortraitsAndFacesShowThePickedAndThePointedMembers) {
    std::vector<uint8_t> cells = kit_table_bytes("quick_face_cells");
    // The table is indexed by fighter number, so this entry serves fighter 21, whom side 1 points
    // at below. The checks expect it as 2 x 85 across and 3 x 16 down.
    cells[21] = 35; // column 2, row 3 of the face atlas
    kit_fill_table("quick_face_cells", cells.data(), cells.size());
    // Portraits of side 1's members 0 and 1, and faces of its members 0 and 1.
    plan({{{40, 17, 3, 0}}, {{40, 17, 4, 0}}, {{40, 17, 5, 0}}, {{2, 7, 3, 0}}, {{2, 7, 4, 0}}});
    // The item is side x 3 + member: 3, 4 and 5 are members 0, 1 and 2 of side 1. The third
    // portrait is there to show a member that does not exist yet.
    Fighter* record = reinterpret_cast<Fighter*>(gmem_fighter(1));
    FighterView* f = view(record);
    select_work()->sides = 2;
    select_set_cursor_kind(record, CURSOR_FIGHTERS);
    f->team[0] = 8;
    // With one member picked, member 0 comes from the team, member 1 is the fighter under the
    // cursor, and member 2 is nobody.
    f->team_size = 1;
    f->character = 21;
    select_work()->choice[1] = 21;
    select_spawn_pieces();
    const auto pieces = list(5);
    ASSERT_EQ(pieces.size(), 5u);
    // A portrait picture holds 16 fighters, four to a row. Fighter 8 is in picture 8 / 16 = 0, at
    // column 0 and row 2, hence a scroll of 2 x 64 down; the 3 comes off for this fighter on side
    // 1.
    EXPECT_EQ(pieces[0]->picture, 40 + 0 - 3) << "side 1's fighter 8 is three pictures lower";
    EXPECT_FLOAT_EQ(pieces[0]->scroll_u, 0.0f);
    EXPECT_FLOAT_EQ(pieces[0]->scroll_v, 2 * 64.0f / 256);
    // 21 / 16 = 1 gives the next picture, and the remaining 5 is column 1 of row 1.
    EXPECT_EQ(pieces[1]->picture, 40 + 1) << "the pointed fighter 21";
    EXPECT_FLOAT_EQ(pieces[1]->scroll_u, 1 * 64.0f / 256);
    // The empty picture is the fixed number 19; the row's base of 40 is not added to it.
    EXPECT_EQ(pieces[2]->picture, 19) << "no member: the empty picture";
    EXPECT_EQ(pieces[3]->active, 1);
    EXPECT_EQ(pieces[4]->active, 1);
    EXPECT_FLOAT_EQ(pieces[4]->scroll_u, 2 * 85.0f / 256);
    EXPECT_FLOAT_EQ(pieces[4]->scroll_v, 3 * 16.0f / 256);
    EXPECT_NE(pieces[4]->draw_flags & 0x400u, 0u) << "the member being picked is tinted";
    select_work()->confirmed[1] = 1;
    obj_run_list(5);
    EXPECT_EQ(pieces[4]->active, 0) << "hidden while the side confirms";
}

TEST_F(SelectPieces, MemberMarksFollowThePicksButNeverWithTheSameCharacterSetting) {
    // The place row is the picked fighter's number, 30, and not the number of the member.
    place("quick_positions", 30, 3.0f, 4.0f, 5.0f);
    plan({{{2, 18, 0, 0}}, {{2, 18, 1, 0}}});
    Fighter* record = reinterpret_cast<Fighter*>(gmem_fighter(0));
    select_set_cursor_kind(record, CURSOR_FIGHTERS);
    view(record)->team[0] = 30;
    view(record)->team_size = 1;
    view(record)->state[0] = 1;
    select_spawn_pieces();
    EXPECT_EQ(list(5)[0]->active, 1);
    EXPECT_FLOAT_EQ(list(5)[0]->x, 3.0f);
    // Member 1 has not been picked while team_size is 1, so its mark stays hidden although its
    // piece exists.
    EXPECT_EQ(list(5)[1]->active, 0);
    // The setting is read on each run, so it hides a mark that was already showing.
    view(game_state())->same_character_setting = 1;
    obj_run_list(5);
    EXPECT_EQ(list(5)[0]->active, 0);
}

TEST_F(SelectPieces, TheConfirmFlashIsShortInVersusAndAlternatesElsewhere) {
    plan({{{2, 6, 16, 0}}}); // the handicap frame of side 0
    Fighter* record = reinterpret_cast<Fighter*>(gmem_fighter(0));
    select_set_cursor_kind(record, CURSOR_HANDICAP);
    // Kind 1 is versus. The kind is set before the confirm, because it decides which of the two
    // flashes runs.
    select_work()->kind = 1;
    select_spawn_pieces();
    ObjectView* o = list(5)[0];
    EXPECT_EQ(o->active, 1);
    select_work()->confirmed[0] = 1;
    std::vector<float> red;
    for (int i = 0; i < 10; ++i) {
        obj_run_list(5);
        red.push_back(o->colour[1]);
    }
    // After n runs the shade is 1 - n / 8: run 1 gives 0.875, run 4 gives 0.5 and run 8 gives 0.
    // It is held at 0 from there on.
    EXPECT_FLOAT_EQ(red[0], 0.875f) << "white toward black in 8 frames";
    EXPECT_FLOAT_EQ(red[3], 0.5f);
    EXPECT_FLOAT_EQ(red[7], 0.0f);
    EXPECT_FLOAT_EQ(red[9], 0.0f) << "black after it";
    // The long flash (kind 0): black and white every 2 frames for 32 frames.
    kit_reset();
    // The reset drops the objects, the tables and the work fields, so the set-up, the plan and the
    // cursor kind are all made again before the second half.
    SetUp();
    plan({{{2, 6, 16, 0}}});
    select_set_cursor_kind(reinterpret_cast<Fighter*>(gmem_fighter(0)), CURSOR_HANDICAP);
    select_work()->kind = 0;
    select_spawn_pieces();
    o = list(5)[0];
    select_work()->confirmed[0] = 1;
    std::vector<float> shades;
    for (int i = 0; i < 8; ++i) {
        obj_run_list(5);
        shades.push_back(o->colour[1]);
    }
    // The shade follows bit 1 of the count left: 31 and 30 have it set and are black, 29 and 28 do
    // not and are white. The values are exactly 0 or 1, so plain equality is enough.
    EXPECT_EQ(shades, (std::vector<float>{0, 0, 1, 1, 0, 0, 1, 1})); // counts 31, 30, 29 ...
}

TEST_F(SelectPieces, TheGridHighlightFollowsTheCellShownAndPulses) {
    // Three places with different x values, so x alone tells which cell the highlight has taken.
    place("quick_positions", 12, 1.0f, 2.0f, 0.0f);
    place("quick_positions", 49, 7.0f, 8.0f, 0.0f);
    place("quick_positions", 30, 5.0f, 6.0f, 0.0f);
    plan({{{2, 3, 0, 0}}}); // layer 0 of side 0
    Fighter* record = reinterpret_cast<Fighter*>(gmem_fighter(0));
    FighterView* f = view(record);
    select_work()->sides = 1;
    select_set_cursor_kind(record, CURSOR_FIGHTERS);
    f->state[0] = 1;
    f->character = 12;
    select_work()->choice[0] = 12;
    select_spawn_pieces();
    ObjectView* o = list(5)[0];
    EXPECT_FLOAT_EQ(o->x, 1.0f);
    // The first run is the first pulse step, the cosine of 18 degrees, about 0.951. The tolerance
    // is there because the expected value comes from cosf and not from the program's own cosine.
    EXPECT_NEAR(o->colour[0], cosf(18.0f * 3.14159265f / 180.0f), 1e-3);
    select_set_random_word(record, 49); // the roll goes on from the random cell left
    obj_run_list(5);
    EXPECT_FLOAT_EQ(o->x, 7.0f);
    select_set_random_word(record, 0);
    // With no fighter pointed at and no roll going on, the highlight falls back to team[team_size
    // - 1], here fighter 30.
    f->character = 0xFF;
    f->team[0] = 30;
    f->team_size = 1;
    // With the spawn's run and the one above, this makes 19 runs, a point of the pulse where the
    // plain colour is showing.
    for (int i = 0; i < 17; ++i)
        obj_run_list(5);
    EXPECT_FLOAT_EQ(o->x, 5.0f) << "the last picked member";
    EXPECT_FLOAT_EQ(o->colour[0], 1.0f) << "the plain colour after the 9 pulse frames";
    f->state[0] = 3;
    obj_run_list(5);
    EXPECT_EQ(o->active, 0);
}

TEST_F(SelectPieces, GrooveArrowsHideWhileTheGrooveSpinsAndTheJumpingOnesArePushedWhileHeld) {
    plan({{{2, 10, 0, 0}}, {{2, 10, 3, 0}}}); // side 0: the still up arrow, the jumping down arrow
    Fighter* record = reinterpret_cast<Fighter*>(gmem_fighter(0));
    // The arrow reads the held buttons through the record's pad pointer, so the pointer is set
    // before the spawn runs the piece.
    view(record)->console_pad = reinterpret_cast<Pad*>(gmem_pad(0));
    view(record)->side = 0;
    select_set_cursor_kind(record, CURSOR_GROOVE);
    // Held before the spawn, down starts the jump in the very first run, which leaves the timer at
    // its full 40.
    reinterpret_cast<Pad*>(gmem_pad(0))->held = 0x2;
    select_spawn_pieces();
    EXPECT_EQ(list(5)[0]->active, 1);
    EXPECT_EQ(list(5)[1]->active, 1);
    EXPECT_EQ(list(5)[1]->stage, 2) << "pushed: its jump began";
    EXPECT_EQ(list(5)[1]->timer, 40);
    select_work()->roll[0] = 1; // spinning
    obj_run_list(5);
    EXPECT_EQ(list(5)[0]->active, 0);
    EXPECT_EQ(list(5)[1]->active, 1);
    EXPECT_EQ(list(5)[1]->timer, 39) << "not pushed while the groove spins: the jump runs out";
    // The timer stands at 39, so 39 runs bring it to 0 and the jump ends by itself, though the
    // button is still held.
    for (int i = 0; i < 39; ++i)
        obj_run_list(5);
    EXPECT_EQ(list(5)[1]->stage, 3) << "back at its place";
    obj_run_list(5);
    EXPECT_EQ(list(5)[1]->stage, 3) << "still not pushed while the groove spins";
    EXPECT_EQ(list(5)[1]->active, 0) << "hidden";
    select_work()->confirmed[0] = 1;
    obj_run_list(5);
    EXPECT_EQ(list(5)[1]->active, 0);
}

// The jumping arrows of the groove list, the stage step and the ratio steps run their jump every
// frame: held, each frame a step in their direction, again from their place every 40 frames; let
// go in the middle of a jump, they end it back at their place and hide until pushed again.
TEST_F(SelectPieces, JumpingArrowsEndTheirJumpAtTheirPlaceOnceLetGo) {
    // The item packs three things: 16 is added for side 1, 2 marks a jumping arrow, and bit 0 is
    // the direction. So 19 is side 1's jumping down arrow, and for type 23 item 18 is side 1's
    // jumping left one.
    const struct {
        uint8_t type, item;
        int cursor, side;
        float dy;    // up (1) or down (-1); for an arrow across, right (1) or left (-1)
        bool across; // the ratio steps' left and right arrows
    } cases[] = {
        {10, 2, CURSOR_GROOVE, 0, 1, false}, {10, 3, CURSOR_GROOVE, 0, -1, false},
        {16, 2, CURSOR_STAGE, 0, 1, false},  {16, 19, CURSOR_STAGE, 1, -1, false},
        {23, 3, CURSOR_RATIO, 0, 1, true},   {23, 18, CURSOR_TRAINING_RATIO, 1, -1, true},
    };
    for (const auto& c : cases) {
        // The set-up empties the object pool, so each case finds its own arrow first in list 5.
        SetUp();
        plan({{{2, c.type, c.item, 0}}});
        Fighter* record = reinterpret_cast<Fighter*>(gmem_fighter(c.side));
        Pad* pad = reinterpret_cast<Pad*>(gmem_pad(c.side));
        view(record)->console_pad = pad;
        view(record)->side = uint8_t(c.side);
        select_set_cursor_kind(record, c.cursor);
        // The pad bits are 1 up, 2 down, 4 left and 8 right.
        const uint16_t held = c.across ? (c.dy > 0 ? 0x8 : 0x4) : (c.dy > 0 ? 0x1 : 0x2);
        select_spawn_pieces();
        ObjectView* o = list(5)[0];
        // A reference, so that each later read sees the axis as the last run left it.
        float& at = c.across ? o->x : o->y;
        // Nothing is pushed yet, so the position after the spawn is the arrow's place, from which
        // the jump is measured.
        const float home = at;
        EXPECT_EQ(o->active, 0) << int(c.type) << " not pushed: hidden";
        pad->held = held;
        // The first run only starts the jump, at its place with the timer at 40. The other ten
        // each move 3 / 40, 0.75 in all.
        for (int i = 0; i < 11; ++i)
            obj_run_list(5);
        EXPECT_EQ(o->active, 1) << int(c.type);
        EXPECT_NEAR(at, home + c.dy * 10 * 3.0f / 40, 1e-4) << int(c.type) << " ten steps held";
        pad->held = 0;
        // These runs make 39 steps, 2.925 from the place, one short of the end.
        for (int i = 0; i < 29; ++i)
            obj_run_list(5);
        EXPECT_EQ(o->stage, 2) << int(c.type) << " let go: the jump goes on";
        EXPECT_NEAR(at, home + c.dy * 39 * 3.0f / 40, 1e-4) << int(c.type);
        obj_run_list(5);
        EXPECT_EQ(o->stage, 3) << int(c.type);
        EXPECT_FLOAT_EQ(at, home) << int(c.type) << " back at its place";
        obj_run_list(5);
        EXPECT_EQ(o->active, 0) << int(c.type) << " and hidden";
        // Held through a whole jump, it starts again from its place.
        pad->held = held;
        // One run to start and 40 steps: the run that would end the jump starts the next one
        // instead, because the button is still held.
        for (int i = 0; i < 41; ++i)
            obj_run_list(5);
        EXPECT_EQ(o->active, 1) << int(c.type);
        EXPECT_EQ(o->timer, 40) << int(c.type);
        EXPECT_FLOAT_EQ(at, home) << int(c.type);
    }
}

// The ratio step's pictures (type 9, items 16-31: side x 3 + member) and marks (items 32-47),
// by (team size, ratio choice, member): entry 9 (size - 1) + 3 choice + member of
// quick_ratio_place_of (a place row), quick_ratio_turn_of (a quick_vectors row), quick_ratio_pictures
// (added to the piece's picture) and quick_ratio_marks (a row of quick_ratio_mark_places, -1 none),
// the marks 61 apart per side.
TEST_F(SelectPieces, TheRatioPicturesAndMarksFollowTheTeamSizeAndTheChoice) {
    // Like place(), but for tables of single bytes: the listed entries change and the rest of the
    // table stays. It works as a void lambda, which the ASSERT inside it needs.
    const auto put = [](const char* table, std::initializer_list<std::pair<int, uint8_t>> bytes) {
        std::vector<uint8_t> t = kit_table_bytes(table);
        for (const auto& [at, value] : bytes)
            t[size_t(at)] = value;
        ASSERT_EQ(kit_fill_table(table, t.data(), t.size()), 1) << table;
    };
    // Two members, choice 1: entries 12 and 13.
    put("quick_ratio_place_of", {{12, 2}, {13, 3}});
    put("quick_ratio_turn_of", {{12, 5}, {13, 6}});
    put("quick_ratio_pictures", {{12, 1}, {13, 2}});
    // Entry 12 = 9 x (2 - 1) + 3 x 1 + 0 is member 0 and entry 13 is member 1. 0xFF is the -1 that
    // leaves member 1 without a mark.
    put("quick_ratio_marks", {{12, 4}, {13, 0xFF}});
    place("quick_ratio_places", 2, 1, 2, 3);
    place("quick_ratio_places", 3, 4, 5, 6);
    place("quick_vectors", 5, 10, 0, 0);
    place("quick_vectors", 6, 20, 0, 0);
    place("quick_ratio_mark_places", 4, 7, 8, 9);
    plan({{{60, 9, 16, 0}},
          {{60, 9, 17, 0}},
          {{60, 9, 18, 0}},
          {{70, 9, 32, 0}},
          {{70, 9, 33, 0}},
          {{70, 9, 35, 0}}});
    // Both sides get the same size and choice, so the mark of item 35, side 1's member 0, differs
    // from item 32 only by the 61 across.
    for (int side = 0; side < 2; ++side) {
        Fighter* record = reinterpret_cast<Fighter*>(gmem_fighter(side));
        select_set_cursor_kind(record, CURSOR_RATIO);
        view(record)->team_size = 2;
        select_work()->ratio_choice[side] = 1;
    }
    select_spawn_pieces();
    const auto pieces = list(5);
    ASSERT_EQ(pieces.size(), 6u);
    const struct {
        int active, picture;
        // The pictures are 60 + 1 and 60 + 2. The third row is member 2 of a team of two and the
        // fifth has no mark, so both are hidden; their zeros are not checked.
        float x, y, z, turn;
    } expected[6] = {{1, 61, 1, 2, 3, 10}, {1, 62, 4, 5, 6, 20}, {0, 60, 0, 0, 0, 0},
                     {1, 70, 7, 8, 9, 0},  {0, 70, 0, 0, 0, 0},  {1, 70, 7 + 61, 8, 9, 0}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i]->active, expected[i].active);
        if (!expected[i].active) continue;
        EXPECT_EQ(pieces[i]->picture, expected[i].picture);
        EXPECT_FLOAT_EQ(pieces[i]->x, expected[i].x);
        EXPECT_FLOAT_EQ(pieces[i]->y, expected[i].y);
        EXPECT_FLOAT_EQ(pieces[i]->z, expected[i].z);
        if (i < 3) {
            EXPECT_FLOAT_EQ(pieces[i]->rotation[0], expected[i].turn);
        }
    }
    select_set_cursor_kind(reinterpret_cast<Fighter*>(gmem_fighter(0)), CURSOR_DONE);
    obj_run_list(5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pieces[i]->active, 0) << i << " hidden once side 0 leaves the ratio";
    EXPECT_EQ(pieces[5]->active, 1);
}

// The left and right arrows (type 23: item / 16 side, item mod 2 direction) of the ratio and
// training ratio steps show until the side confirms, at its rows of quick_arrow_places (side x 2
// + direction); the handicap's, at rows 4 on, by the arrow word pick_handicap keeps (bit 0 left,
// bit 1 right).
TEST_F(SelectPieces, RatioAndHandicapArrowsShowAtTheirPlacesAndTheHandicapsByItsWord) {
    // Row n gets x = n + 1, so an arrow's x tells its row and 0 is left free to mean hidden.
    for (int row = 0; row < 8; ++row)
        place("quick_arrow_places", row, float(row + 1), 0, 0);
    plan({{{2, 23, 0, 0}}, {{2, 23, 1, 0}}, {{2, 23, 16, 0}}, {{2, 23, 17, 0}}});
    Fighter* records[2] = {reinterpret_cast<Fighter*>(gmem_fighter(0)),
                           reinterpret_cast<Fighter*>(gmem_fighter(1))};
    for (int side = 0; side < 2; ++side) {
        view(records[side])->side = uint8_t(side);
        view(records[side])->console_pad = reinterpret_cast<Pad*>(gmem_pad(side));
    }
    select_set_cursor_kind(records[0], CURSOR_RATIO);
    select_set_cursor_kind(records[1], CURSOR_TRAINING_RATIO);
    select_spawn_pieces();
    const auto arrows = list(5);
    ASSERT_EQ(arrows.size(), 4u);
    const auto shown = [&] {
        std::vector<int> out;
        for (const ObjectView* o : arrows)
            out.push_back(o->active ? int(o->x) : 0);
        return out;
    };
    EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 4}));
    select_work()->confirmed[0] = 1;
    obj_run_list(5);
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 3, 4})) << "side 0 confirmed";
    // Versus: side 0 on to its handicap, as its row runs it.
    select_work()->kind = 1;
    // Step 4 of the versus kind is the handicap. Stage 0 on the next line makes that step start
    // with its own set-up, which gives the side its handicap of 8.
    select_work()->side_step[0] = 4;
    view(records[0])->state[0] = 0;
    select_set_cursor_kind(records[1], CURSOR_DONE);
    select_side_step(records[0]);
    obj_run_list(5);
    // The handicap's row is 4 + side x 2 + direction: right for side 0 is row 5, whose x is 6.
    EXPECT_EQ(shown(), (std::vector<int>{0, 6, 0, 0})) << "at 8 only the right arrow, to lower it";
    Pad* pad = reinterpret_cast<Pad*>(gmem_pad(0));
    // One press of right takes side 0 from 8 to 7. The press is cleared after the step so that it
    // counts once.
    pad->pressed = 0x8;
    select_side_step(records[0]);
    pad->pressed = 0;
    obj_run_list(5);
    EXPECT_EQ(select_arrow_word(records[0]), 3);
    EXPECT_EQ(shown(), (std::vector<int>{5, 6, 0, 0})) << "between the ends both";
}

} // namespace
