// The point award panels: the watcher's awards from the fighter records, the rows' pictures and
// digits, their show, pay and leave, combos and their size labels, the round-end bonuses, a
// computer side, and the ring's limit. Every payment is seen at the flow's groove-point award.
#include "game/effects/effects_hooks.h"
#include "game/effects/matchobj.h"
#include "hud_fixture.h"
#include "base/log.h"
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One call to the flow's groove-point award, as record_award saw it: the side it went to, the
// points with their sign, and the kind passed with them. The tests read payments from the list of
// these, in the order they were made.
struct Paid {
    int side;
    int32_t points, kind;
};
std::vector<Paid> g_paid;
// The award that was in the hook before SetUp replaced it. record_award passes its calls on to it,
// so groove_points still changes, and TearDown puts it back.
void (*g_award)(Fighter*, int32_t, int32_t);

// Compares the fighter with side 1's record; any other pointer is noted as side 0.
void record_award(Fighter* f, int32_t points, int32_t kind) {
    g_paid.push_back({f == reinterpret_cast<Fighter*>(gmem_fighter(1)) ? 1 : 0, points, kind});
    g_award(f, points, kind);
}

class Points : public EffectsTest {
  protected:
    // The kinds are installed before fresh() because that makes the panels and runs a frame on
    // them. g_award must be read before the hook is overwritten, or record_award would call itself
    // without end.
    void SetUp() override {
        EffectsTest::SetUp();
        hud_install_kinds();
        matchobj_install_point_kinds();
        hud_put_system_pictures(300);
        g_paid.clear();
        g_award = effects_hooks.flow_add_groove_points;
        effects_hooks.flow_add_groove_points = record_award;
        game()->play_mode = 0;
        fresh();
    }
    // The objects and fighters afresh, then the panels and their first frame (which clears the
    // rings).
    static void fresh() {
        obj_reset_all();
        for (int side = 0; side < 2; ++side) {
            fighter(side)->side = uint8_t(side);
            // A start well above zero, so that costs as well as awards show as a plain difference:
            // 5000 paid leaves 105000.
            fighter(side)->groove_points = 100000;
            fighter(side)->max_health = fighter(side)->health = 1000;
        }
        // Twenty bytes cover the three int32 bonuses (life, full, combo) that the round-end test
        // reads from the panel's start, so no case sees the one before it.
        memset(gmem_score_panel(), 0, 20);
        matchobj_make_point_panels();
        frames();
    }
    void TearDown() override {
        effects_hooks.flow_add_groove_points = g_award;
        EffectsTest::TearDown();
    }
    // Looks the object up on each call, since fresh() makes new watchers and a view kept from
    // before it would be stale.
    static ObjectView* watcher(int side) { return view(reinterpret_cast<Object**>(gmem_score_rows())[side]); }
    static ObjectView* head(int side, int row) { return view(watcher(side)->awards_panels[row]); }
    // The row's piece of a type (0 the head).
    static ObjectView* piece(int side, int row, int type) {
        Object* o = watcher(side)->awards_panels[row];
        for (int i = 0; i < type; ++i)
            o = o->next;
        return view(o);
    }
    // Runs object list 6 alone. The fighters' own frame does not run here, so a mark which that
    // frame would clear stays set until the test clears it.
    static void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            obj_run_list(6);
    }
    static int shown_rows(int side) {
        int n = 0;
        for (int r = 0; r < 3; ++r)
            n += head(side, r)->active;
        return n;
    }
    // Sums the payments of kind -1, the ones that rows make. The cost of a computer's parry comes
    // with kind 2 and is left out.
    static int32_t paid_to(int side) {
        int32_t sum = 0;
        for (const Paid& p : g_paid)
            if (p.side == side && p.kind == -1) sum += p.points;
        return sum;
    }
    // The value's pieces (types 5-11) as text: the picture of each shown piece, '-' hidden.
    static std::string value_pieces(int side, int row) {
        std::string out;
        for (int type = 5; type <= 11; ++type) {
            const ObjectView* p = piece(side, row, type);
            out += (out.empty() ? "" : " ") + (p->active ? std::to_string(p->picture) : std::string("-"));
        }
        return out;
    }
    // Frames until the row leaves (its head no longer shown), at most limit.
    static int until_gone(int side, int row, int limit = 400) {
        for (int n = 1; n <= limit; ++n) {
            frames();
            if (!head(side, row)->active) return n;
        }
        return -1;
    }
};

TEST_F(Points, TheMakerMakesTwoWatchersAndThreeRowsOfTwelveASide) {
    EXPECT_EQ(hud_objects(6, 4).size(), 2u);
    // 2 sides of 3 rows of 12 pieces make 72.
    EXPECT_EQ(hud_objects(6, 5).size(), 72u);
    EXPECT_EQ(fighter(0)->finish_kind, 255);
    EXPECT_EQ(fighter(1)->finish_kind, 255);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(watcher(side)->hud_side, side);
        EXPECT_EQ(watcher(side)->parent, gmem_fighter(1 - side)) << "the opponent";
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(head(side, r)->row, r);
            EXPECT_EQ(head(side, r)->parent, gmem_fighter(1 - side));
            for (int type = 1; type < 12; ++type)
                EXPECT_EQ(piece(side, r, type)->parent, reinterpret_cast<uint8_t*>(head(side, r)));
        }
        // Side 1's head and icon are turned half round, while piece 6, the first of the digits,
        // keeps its angle and stays readable.
        EXPECT_FLOAT_EQ(head(side, 0)->rotation[1], side ? 180.0f : 0.0f);
        EXPECT_FLOAT_EQ(piece(side, 0, 5)->rotation[1], side ? 180.0f : 0.0f);
        EXPECT_FLOAT_EQ(piece(side, 0, 6)->rotation[1], 0.0f);
    }
    // With too few objects it stops quietly.
    obj_reset_all();
    memset(gmem_score_rows(), 0, 16);
    const LayerObjects* lists = reinterpret_cast<LayerObjects*>(gmem_layer_objects());
    // Uses up objects until 20 are free, far fewer than the 74 of a full set (2 watchers and 72
    // pieces). The maker must then take those 20 and stop.
    while (lists->free_count > 20)
        obj_alloc(nullptr, 0, LINK_END);
    matchobj_make_point_panels();
    EXPECT_EQ(hud_objects(6, 4).size() + hud_objects(6, 5).size(), 20u);
}

TEST_F(Points, AFirstHitQueuesFiveThousandOnceARoundAndPaysIt) {
    game()->first_hit = 2; // side 1 was hit first: side 0's award
    frames();
    ObjectView* h = head(0, 0);
    EXPECT_TRUE(h->active);
    EXPECT_EQ(h->award_kind, 0);
    EXPECT_EQ(h->value, 5000);
    EXPECT_EQ(h->picture, 177);
    EXPECT_EQ(piece(0, 0, 1)->picture, 180);
    EXPECT_EQ(shown_rows(1), 0);
    // It slides from x -14 towards -7 a sixth of the way a frame for seven frames.
    EXPECT_FLOAT_EQ(h->x, -14.0f);
    EXPECT_FLOAT_EQ(h->y, 4.0f);
    frames(7);
    // The step is a sixth of the 7 units and stays the same size, so seven steps go one step past
    // the target: -14 + 7 * 7/6 = -5.833, which is -7 + 7/6.
    EXPECT_NEAR(h->x, -7.0f + 7.0f / 6.0f, 1e-5);
    EXPECT_FLOAT_EQ(piece(0, 0, 9)->x, h->x - 1.2331f) << "a piece at the head's place plus its offset";
    EXPECT_TRUE(g_paid.empty());
    frames(60);
    EXPECT_TRUE(g_paid.empty()) << "held 60 frames";
    // The payment falls on the row's 69th frame: 1 to appear, 7 to slide, 60 to hold, then this
    // one.
    frames();
    ASSERT_EQ(g_paid.size(), 1u);
    EXPECT_EQ(g_paid[0].points, 5000);
    EXPECT_EQ(fighter(0)->groove_points, 105000);
    EXPECT_EQ(hud_objects(6, 3).size(), 1u) << "the paid flyer";
    EXPECT_EQ(until_gone(0, 0), 7);
    game()->first_hit = 2;
    // A row lasts 76 frames from its appearance to its leaving, so after 100 a second one would
    // have come and gone. The unchanged payment count below is what proves that none was queued.
    frames(100);
    EXPECT_EQ(shown_rows(0), 0) << "a second first hit in the round does nothing";
    EXPECT_EQ(g_paid.size(), 1u);
}

TEST_F(Points, AThreeHitComboShowsThreeIsWorthFourThousandThenItsSizeLabelPaysNothing) {
    // One frame for each count, as the watcher learns of a hit by seeing the count change between
    // frames.
    for (uint8_t hits : {1, 2, 3}) {
        fighter(1)->combo_hits = hits;
        frames();
    }
    ObjectView* h = head(0, 0);
    EXPECT_EQ(h->award_kind, 3);
    EXPECT_EQ(h->count, 3);
    EXPECT_EQ(h->value, 4000) << "hits 2 and 3";
    EXPECT_EQ(h->picture, 177);
    EXPECT_EQ(piece(0, 0, 4)->picture, 243) << "units 3";
    EXPECT_TRUE(piece(0, 0, 4)->active);
    // The places above the units stay hidden when the count has one digit.
    EXPECT_FALSE(piece(0, 0, 3)->active);
    EXPECT_FALSE(piece(0, 0, 2)->active);
    EXPECT_FLOAT_EQ(piece(0, 0, 4)->scale[0], 0.25f);
    // The third hit raised the value of the row already showing instead of queuing another.
    EXPECT_EQ(shown_rows(0), 1);
    // Far longer than the 68 frames after which a first-hit row is due to pay.
    frames(200);
    EXPECT_TRUE(g_paid.empty()) << "a combo row holds while the combo runs";
    fighter(1)->combo_hits = 0;
    frames();
    ASSERT_EQ(g_paid.size(), 1u);
    EXPECT_EQ(g_paid[0].points, 4000);
    // The paid row needs seven frames to leave; the label waiting behind it then takes the same
    // row 0, so h is still the right head.
    frames(7);
    EXPECT_TRUE(h->active);
    EXPECT_EQ(h->award_kind, 5) << "the size label of 3 hits";
    EXPECT_EQ(piece(0, 0, 1)->picture, 205);
    EXPECT_FALSE(piece(0, 0, 4)->active) << "no hit digits on the label";
    EXPECT_GE(until_gone(0, 0), 0);
    frames(20);
    EXPECT_EQ(g_paid.size(), 1u) << "the label pays nothing";
    EXPECT_EQ(fighter(0)->groove_points, 104000);
    // Later hits are worth 500 each; a new combo while the row shows pays it and starts again.
    g_paid.clear();
    for (uint8_t hits = 1; hits <= 7; ++hits) {
        fighter(1)->combo_hits = hits;
        frames();
    }
    // Hits 2 to 5 give 2000 each and hits 6 and 7 give 500 each, 9000 in all; the first hit gives
    // nothing.
    EXPECT_EQ(head(0, 0)->value, 4 * 2000 + 2 * 500);
    fighter(1)->combo_hits = 0;
    frames();
    fighter(1)->combo_hits = 2;
    frames();
    ASSERT_EQ(g_paid.size(), 1u);
    EXPECT_EQ(g_paid[0].points, 9000);
    frames();
    // The new combo counts from nothing: 2000 for its second hit, not 11000 on top of the old
    // value.
    EXPECT_EQ(head(0, 0)->value, 2000);
    EXPECT_EQ(shown_rows(0), 1);
}

// A digit's picture is 221 plus the digit, so 2 is 223 and 5 is 226. The sign, 231 for plus or 232
// for minus, takes the place left of the first digit, and a six-digit value needs the extra piece
// of type 11 for it. The 1000s digit shows even when it is 0, as in 500. A negative value also
// changes the icon from 179 to 253.
TEST_F(Points, TheValuesPiecesInHundreds) {
    struct Case {
        const char* name;
        void (*award)(void);
        const char* pieces; // types 5-11: icon, 100000s, 10000s, 1000s, 100s, tail, first sign
    } cases[] = {
        {"20000", [] { fighter(1)->guard_crushed = 1; }, "179 231 223 221 221 233 -"},
        {"-20000", [] { fighter(0)->guard_crushed = 1; }, "253 232 223 221 221 233 -"},
        {"500", [] { fighter(1)->safe_fall_mark = 1; }, "179 - 231 221 226 233 -"},
        {"-1000",
         [] {
             fighter(0)->guard_counter_mark = 1;
             // With this direction the guard counter costs 1000; without it the same mark is worth
             // 1000, as the next table of awards shows.
             fighter(0)->direction = 0x80;
         },
         "253 - 232 222 221 233 -"},
        {"300000",
         [] {
             game()->run_won = 1;
             game()->boss_beaten = 3;
             matchobj_queue_round_bonus(0, 1);
         },
         "179 224 221 221 221 233 231"},
    };
    for (const Case& c : cases) {
        // Starting afresh puts the case's award in row 0, where the checks look for it.
        fresh();
        c.award();
        frames();
        EXPECT_EQ(value_pieces(0, 0), c.pieces) << c.name;
        EXPECT_EQ(shown_rows(0), 1) << c.name;
    }
}

TEST_F(Points, AGuardCrushIsAwardedAsItBeginsNotEachFrameItLasts) {
    fighter(1)->guard_crushed = 1;
    // The flag stays set for 30 frames but must count once; the watcher has to see it clear before
    // it can count again.
    frames(30);
    fighter(1)->guard_crushed = 0;
    frames(200);
    fighter(1)->guard_crushed = 1;
    frames(200);
    // One crush queues 20000 for the opponent and -20000 for the fighter whose guard broke, so two
    // crushes make four payments.
    ASSERT_EQ(g_paid.size(), 4u) << "twice to each side";
    EXPECT_EQ(paid_to(0), 40000);
    EXPECT_EQ(paid_to(1), -40000) << "its own guard crushed";
}

// The mark can sit on either fighter: a counter hit or safe fall is read from the opponent, a
// reversal, guard counter, parry or counter mark from side 0 itself. The label kind does not fix
// the value, as kind 18 comes with 500, 5000 and 3000.
TEST_F(Points, TheWatchersOtherAwards) {
    struct Case {
        const char* name;
        void (*mark)(void);
        int kind;
        int32_t value;
    } cases[] = {
        {"counter hit", [] { fighter(1)->counter_hit_display = 1; }, 1, 1000},
        {"reversal", [] { fighter(0)->reversal = 1; }, 2, 2000},
        {"guard counter", [] { fighter(0)->guard_counter_mark = 1; }, 19, 1000},
        {"guard counter from r2 19",
         [] {
             fighter(0)->guard_counter_mark = 1;
             fighter(0)->state[2] = 19;
         },
         19, 500},
        {"parry", [] { fighter(0)->parry_award = 1; }, 20, 2000},
        {"parry in English",
         [] {
             fighter(0)->parry_award = 1;
             // The language changes the label from kind 20 to 21 and leaves the value at 2000.
             language_english = 1;
         },
         21, 2000},
        {"the other defence", [] { fighter(0)->parry_award = -1; }, 22, 2000},
        {"safe fall", [] { fighter(1)->safe_fall_mark = 1; }, 18, 500},
        {"counter mark", [] { fighter(0)->counter_mark = 1; }, 18, 5000},
        {"counter mark below 0", [] { fighter(0)->counter_mark = 0xFF; }, 18, 3000},
    };
    // The language is a global that one case changes, so it is put back after each case's frame,
    // before any check.
    const int32_t english = language_english;
    for (const Case& c : cases) {
        fresh();
        language_english = 0;
        c.mark();
        frames();
        language_english = english;
        EXPECT_EQ(head(0, 0)->award_kind, c.kind) << c.name;
        EXPECT_EQ(head(0, 0)->value, c.value) << c.name;
        EXPECT_EQ(shown_rows(0), 1) << c.name;
        EXPECT_EQ(shown_rows(1), 0) << c.name;
    }
    EXPECT_EQ(fighter(0)->parry_award, 0);
    // The watcher clears the mark as it takes it; otherwise the same award would be queued again
    // on the next frame.
    EXPECT_EQ(fighter(0)->counter_mark, 0);
    // A computer's parry costs its opponent 50 points at once.
    g_paid.clear();
    fighter(1)->computer = 1;
    fighter(1)->parry_award = 1;
    frames();
    // The cost arrives within the one frame, with no row to slide and hold first, and under kind
    // 2.
    ASSERT_EQ(g_paid.size(), 1u);
    EXPECT_EQ(g_paid[0].side, 0);
    EXPECT_EQ(g_paid[0].points, -50);
    EXPECT_EQ(g_paid[0].kind, 2);
}

// The reported points are one shared value: 1234 from a human replaces 40000, and the computer's
// 777 is ignored, so side 0's finish shows 1234.
TEST_F(Points, AFinishIsCountedAndQueuedWithItsReportedPoints) {
    fighter(0)->groove = 4;
    fighter(0)->finish_kind = 2;
    matchobj_set_finish_points(fighter_record(0), 40000);
    matchobj_set_finish_points(fighter_record(1), 1234); // the latest human report is kept
    fighter(1)->computer = 1;
    matchobj_set_finish_points(fighter_record(1), 777);
    frames();
    EXPECT_EQ(head(0, 0)->award_kind, 34) << "kind 2 counts as 3 in groove 4";
    EXPECT_EQ(head(0, 0)->value, 1234);
    EXPECT_EQ(game()->super_finishes[0], 1);
    // 255 stands for no finish. The watcher writes it back once it has taken the kind, so a finish
    // counts once.
    EXPECT_EQ(fighter(0)->finish_kind, 255);
    // A computer's finish counts at the opponent's side; kind 1 marks the last finish.
    fighter(1)->finish_kind = 5;
    frames();
    EXPECT_EQ(game()->finishes_taken[0], 1);
    fighter(0)->finish_kind = 1;
    frames();
    EXPECT_EQ(game()->last_finish, 1);
    // A finish kind past the labels queues nothing.
    fighter(0)->finish_kind = 40;
    const int before = shown_rows(0);
    frames();
    EXPECT_EQ(shown_rows(0), before);
    // The kind is used up even though it has no label.
    EXPECT_EQ(fighter(0)->finish_kind, 255);
}

TEST_F(Points, AComputerSidesRowsShowLabelsWithoutDigitsAndPayNothing) {
    fighter(0)->computer = 1;
    fighter(1)->counter_hit_display = 1;
    frames();
    EXPECT_TRUE(head(0, 0)->active);
    EXPECT_TRUE(piece(0, 0, 1)->active);
    EXPECT_EQ(value_pieces(0, 0), "- - - - - - -");
    // Much longer than the 76 frames of a paying row, so a payment would have been seen by now.
    frames(300);
    EXPECT_TRUE(g_paid.empty());
    EXPECT_EQ(fighter(0)->groove_points, 100000);
    // The round's end sends the rows to leave without pay as well.
    fighter(1)->counter_hit_display = 1;
    frames();
    // The row is one frame old here, so it is closed before its slide and hold, and is gone after
    // one more frame.
    matchobj_close_point_rows(0);
    frames();
    EXPECT_EQ(shown_rows(0), 0);
    EXPECT_TRUE(g_paid.empty());
}

// Five awards fall in one frame. Three take the rows and two wait in the ring until rows come
// free; all five are still paid, 13500 in total.
TEST_F(Points, AtMostThreeRowsShowAndTheOthersWait) {
    fighter(1)->counter_hit_display = 1;
    fighter(1)->safe_fall_mark = 1;
    fighter(0)->reversal = 1;
    fighter(0)->counter_mark = 1;
    game()->first_hit = 2;
    frames();
    fighter(0)->reversal = 0; // a one-frame mark: the fighters' frame clears it
    EXPECT_EQ(shown_rows(0), 3);
    int most = 3, paid_rows = 0;
    // Two turns of the rows take about 152 frames, so 400 leave ample room for all five.
    for (int n = 0; n < 400; ++n) {
        frames();
        const int shown = shown_rows(0);
        if (shown > most) most = shown;
    }
    paid_rows = int(g_paid.size());
    EXPECT_EQ(most, 3);
    EXPECT_EQ(paid_rows, 5);
    EXPECT_EQ(paid_to(0), 5000 + 1000 + 2000 + 500 + 5000);
    EXPECT_EQ(fighter(0)->groove_points, 100000 + paid_to(0));
}

TEST_F(Points, AFullRingRefusesTheNewAwardAndKeepsTheQueuedOnes) {
    // Three rows busy, then one counter hit a frame: fifteen wait, the sixteenth is refused.
    fighter(0)->reversal = 1;
    fighter(0)->counter_mark = 1;
    game()->first_hit = 2;
    frames();
    fighter(0)->reversal = 0;
    ASSERT_EQ(shown_rows(0), 3);
    // The log's ring keeps lines once a log is open.
    if (!*log_file_path())
        log_open((std::filesystem::temp_directory_path() / "vexa_points_tests.log").string().c_str());
    // Rows pay on their 69th frame, so none comes free during these 17. Fifteen counter hits fill
    // the ring and the last two are refused.
    for (int i = 0; i < 17; ++i) {
        fighter(1)->counter_hit_display = 1;
        frames();
    }
    char after[LOG_RING_SIZE + 1];
    log_ring_read(after, sizeof after);
    EXPECT_NE(std::string(after).find("points: an award ring is full; award kind 1 refused"),
              std::string::npos);
    const ObjectView* w = watcher(0);
    // The indexes wrap at 16, hence the mask. One slot stays empty, because equal indexes mean an
    // empty ring; 15 is therefore full.
    EXPECT_EQ((w->awards_write - w->awards_read) & 15, 15);
    // The 18 awards need six turns of three rows, about 456 frames.
    frames(2000);
    EXPECT_EQ(g_paid.size(), 3u + 15u);
    EXPECT_EQ(paid_to(0), 2000 + 5000 + 5000 + 15 * 1000);
}

// With a maximum of 1000, health of exactly 750 gives 10000 and 751 gives 20000; 80, below the
// danger mark of 100, gives 5000, and 0 gives 30000. In a combo, hits 1 to 9 are worth 5000, 10 to
// 17 are worth 3000 and later ones 1000, so 10 hits make 45000 + 3000 = 48000.
TEST_F(Points, TheRoundEndBonusesAndTheirRows) {
    struct Case {
        int16_t health, danger;
        uint32_t rules;
        uint8_t best_combo;
        int32_t life, full, combo;
        std::vector<int> kinds; // queued by the first call, in order
    } cases[] = {
        {1000, 100, RULES_ORDINARY, 0, 0, 50000, 0, {25}},
        {1000, 100, RULES_ORDINARY & ~RULE_LIFE_BONUS_FORM, 0, 20000, 50000, 0, {27, 25}},
        {750, 100, RULES_ORDINARY, 0, 10000, 0, 0, {27}},
        {751, 100, RULES_ORDINARY, 3, 20000, 0, 15000, {27, 29}},
        {80, 100, RULES_ORDINARY, 10, 5000, 0, 48000, {27, 29}},
        {0, 100, RULES_ORDINARY, 20, 30000, 0, 9 * 5000 + 8 * 3000 + 3 * 1000, {27, 29}},
    };
    const uint32_t rules = port_rules;
    for (const Case& c : cases) {
        fresh();
        port_rules = c.rules;
        fighter(1)->health = c.health;
        fighter(1)->danger_health = uint16_t(c.danger);
        fighter(1)->best_combo = c.best_combo;
        const int32_t total = matchobj_round_bonus(1);
        const int32_t* panel = reinterpret_cast<const int32_t*>(gmem_score_panel());
        EXPECT_EQ(panel[0], c.life) << c.health;
        EXPECT_EQ(panel[1], c.full) << c.health;
        EXPECT_EQ(panel[2], c.combo) << c.health;
        EXPECT_EQ(total, c.life + c.full + c.combo);
        EXPECT_EQ(fighter(1)->match_bonus, total);
        // Queues the bonuses just worked out. One that came to 0 gets no row, so the kinds seen
        // are 27 for life, 25 for full health and 29 for the combo, in that order.
        matchobj_queue_round_bonus(1, 0);
        frames();
        std::vector<int> kinds;
        for (int r = 0; r < 3; ++r)
            if (head(1, r)->active) kinds.push_back(head(1, r)->award_kind);
        EXPECT_EQ(kinds, c.kinds) << c.health;
        // Put back before the next fresh(), so the panels are made and first run under the usual
        // rules.
        port_rules = rules;
    }
    // Between three quarters and full, without the form's rule, the life bonus keeps its value.
    port_rules = RULES_ORDINARY & ~RULE_LIFE_BONUS_FORM;
    reinterpret_cast<int32_t*>(gmem_score_panel())[0] = 12345;
    fighter(1)->health = 900;
    matchobj_round_bonus(1);
    EXPECT_EQ(reinterpret_cast<int32_t*>(gmem_score_panel())[0], 12345);
    port_rules = rules;
    // A computer's, a negative side's and rank switch's bonuses are nothing.
    fighter(1)->computer = 1;
    EXPECT_EQ(matchobj_round_bonus(1), 0);
    EXPECT_EQ(matchobj_round_bonus(-1), 0);
}

} // namespace
