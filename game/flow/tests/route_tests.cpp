// The arcade route: both route variants against a model written from the rules (draws
// included), the next opponent's mini boss, final boss and route stages, the boss decision and
// the team colours.
#include "flow_fixture.h"
#include "game/effects/matchobj.h"

namespace {

// Left out of 0 to 47 are the six fighters of kBossCharacters and 45 and 46, which the model puts
// into the last stage. The order counts: a draw is an index into this table, and the fallback for
// a standing random state takes its entries from the front.
const uint8_t kRouteCharacters[40] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 14, 16,
                                      17, 18, 19, 20, 21, 23, 24, 26, 27, 28, 29, 30, 32, 33,
                                      34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 47};
const uint8_t kBossCharacters[6] = {15, 31, 13, 25, 22, 10};

// Eight templates of two or three members a stage: stage i of template t has three members
// when t + i is even, else two (the third slot 255).
struct Templates {
    // Five stages of three slots for each template. The values 60 to 62 only mark a slot as used,
    // since the route making replaces them; the shape is what matters. Template 0 has stages of 3,
    // 2, 3, 2 and 3 members, 13 in all, and template 1 has 12.
    uint8_t rows[8][15];
    Templates() {
        memset(rows, 255, sizeof rows);
        for (int t = 0; t < 8; ++t)
            for (int i = 0; i < 5; ++i)
                for (int k = 0; k < ((t + i) % 2 == 0 ? 3 : 2); ++k)
                    rows[t][3 * i + k] = uint8_t(60 + k);
    }
};

// The route making as the rules tell it, on its own copy of the random pair.
struct RouteModel {
    // The 80 bytes are two halves of 40, variant A and then variant B. Each half holds 15 slots
    // for side 0, 15 for side 1, then five marks for each side. Slots hold 255 for no member and,
    // while a route is being made, 64 for a member still to be drawn.
    uint8_t high, low;
    int team_mode;
    const Templates* templates;
    uint8_t routes[80];
    long draws = 0, draws_a = 0, draws_b = 0, draws_marks = 0, most_redraws = 0;

    // The pair is read as one 16-bit word and tripled; the middle byte of the product becomes high
    // and is added to low, which wraps at 256. From (1, 195): 451 * 3 = 1353, 1353 >> 8 = 5, so
    // the pair becomes (5, 200), and draw(40) gives 0 where draw(6) gives 2.
    unsigned draw(unsigned n) {
        const uint32_t w = uint32_t(high) * 256 + low;
        const uint8_t b = uint8_t((w * 3) >> 8);
        high = b;
        low = uint8_t(low + b);
        ++draws;
        return unsigned(low) % n;
    }
    static bool in(const uint8_t* route, uint8_t f) {
        for (int i = 0; i < 15; ++i)
            if (route[i] == f) return true;
        return false;
    }
    // Draws again until the fighter is not yet in the route. This ends only if the table still has
    // a free entry and the random state moves, so the model must not be run from the state (0, 0).
    uint8_t draw_new(const uint8_t* table, unsigned n, const uint8_t* route) {
        long redraws = 0;
        uint8_t f = table[draw(n)];
        while (in(route, f)) {
            f = table[draw(n)];
            ++redraws;
        }
        most_redraws = std::max(most_redraws, redraws);
        return f;
    }
    // Each draw changes the state for the next one, so the order is part of the rules: variant B's
    // fighters, variant A's fighters, A's marks, then B's marks. Moving any of these blocks
    // changes all that follows.
    void make(int s, int t) {
        uint8_t* a = routes + 15 * s;
        uint8_t* b = routes + 40 + 15 * s;
        memcpy(a, templates->rows[t], 15);
        memcpy(b, templates->rows[t], 15);
        long before = draws;
        if (team_mode == 2) {
            memset(b, 64, 15);
            for (int i = 0; i < 5; ++i) {
                // Plain draws without a look at what is already there, so variant B may repeat a
                // fighter in this mode. Four stages take three draws and the last takes two: 14 a
                // side.
                b[3 * i] = kRouteCharacters[draw(40)];
                b[3 * i + 1] = kRouteCharacters[draw(40)];
                if (i == 4) {
                    // An odd template gives 45 here, while the branch for the other modes gives 46
                    // for an odd one.
                    b[3 * i + 2] = (t & 1) ? 45 : 46;
                    break;
                }
                b[3 * i + 2] = kBossCharacters[draw(6)];
            }
        } else {
            memset(b, 255, 15);
            for (int i = 0; i < 5; ++i)
                b[3 * i] = 64;
            b[12] = uint8_t(45 + (t & 1));
            // Four different bosses out of six for the first four stages; the last stage was fixed
            // above and takes no draw.
            for (int i = 0; i < 4; ++i)
                b[3 * i] = draw_new(kBossCharacters, 6, b);
        }
        draws_b += draws - before;
        before = draws;
        // Lays out only where members stand: one a stage in mode 1, all 15 slots in mode 2, and
        // otherwise the template's own shape.
        if (team_mode == 1) {
            memset(a, 255, 15);
            for (int i = 0; i < 5; ++i)
                a[3 * i] = 64;
        } else if (team_mode == 2) {
            memset(a, 64, 15);
        } else {
            for (int i = 0; i < 15; ++i)
                if (a[i] != 255) a[i] = 64;
        }
        for (int i = 0; i < 15; ++i)
            if (a[i] != 255) a[i] = draw_new(kRouteCharacters, 40, a);
        draws_a += draws - before;
        before = draws;
        for (int i = 0; i < 5; ++i)
            routes[30 + 5 * s + i] = uint8_t(draw(6));
        for (int i = 0; i < 5; ++i)
            routes[70 + 5 * s + i] = uint8_t(draw(6));
        draws_marks += draws - before;
    }
};

class FlowRoute : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        // The template table must be filled before any route is made, as mode 0 takes its shape
        // from it.
        ASSERT_EQ(kit_fill_table("route_templates", templates.rows, sizeof templates.rows), 1);
        matchobj_random_reset();
    }
    Templates templates;

    static void set_random(uint8_t high, uint8_t low) {
        random_state()->high = high;
        random_state()->low = low;
    }
    // The draws that lead from (high, low) to RandomState now (-1 beyond limit).
    static long draws_from(uint8_t high, uint8_t low, long limit = 1000) {
        RouteModel m{};
        m.high = high;
        m.low = low;
        for (long n = 0; n <= limit; ++n) {
            if (m.high == random_state()->high && m.low == random_state()->low) return n;
            m.draw(1);
        }
        return -1;
    }
    static std::vector<uint8_t> routes() {
        // Joins the two halves in the order of RouteModel::routes, so the vectors can be compared
        // byte by byte.
        std::vector<uint8_t> out(gmem_side_routes(0), gmem_side_routes(0) + 40);
        out.insert(out.end(), gmem_side_routes(1), gmem_side_routes(1) + 40);
        return out;
    }
    static Fighter* record(int side) { return reinterpret_cast<Fighter*>(gmem_fighter(side)); }
};

TEST_F(FlowRoute, BothVariantsAreTheModelsInEveryTeamModeWithItsDraws) {
    const uint8_t states[][2] = {{1, 195}, {0x37, 0x11}, {200, 3}, {90, 250}, {12, 34}, {255, 255}};
    for (int mode = 0; mode < 3; ++mode) {
        for (const auto& st : states) {
            for (int t0 = 0; t0 < 8; t0 += 3) {
                // Gives the sides different templates: the pairs are 0 and 1, 3 and 0, 6 and 7. A
                // mix-up of the sides would show in the shapes of mode 0.
                const int t1 = (t0 * 5 + 1) & 7;
                SCOPED_TRACE(testing::Message() << "mode " << mode << " state " << int(st[0]) << ","
                                                << int(st[1]) << " templates " << t0 << "," << t1);
                game()->team_mode = uint8_t(mode);
                fighter(0)->route_template = uint8_t(t0);
                fighter(1)->route_template = uint8_t(t1);
                set_random(st[0], st[1]);
                RouteModel m{};
                m.high = st[0];
                m.low = st[1];
                m.team_mode = mode;
                m.templates = &templates;
                memset(m.routes, 0, sizeof m.routes);
                // Both buffers start from zero, so a byte that the game failed to write cannot
                // pass on a value left by the case before.
                memset(gmem_side_routes(0), 0, 80);
                m.make(0, t0);
                // Side 1 goes on from the state side 0 left, so flow_make_routes must treat the
                // sides in this order as well.
                m.make(1, t1);
                flow_make_routes();
                const std::vector<uint8_t> made = routes();
                EXPECT_EQ(made, std::vector<uint8_t>(m.routes, m.routes + 80));
                // An equal pair at the end shows that the game drew as many numbers as the model,
                // not just that the routes agree.
                EXPECT_EQ(random_state()->high, m.high);
                EXPECT_EQ(random_state()->low, m.low);
                // Five marks for each of two variants and two sides, with no redraws.
                EXPECT_EQ(m.draws_marks, 20);
                if (mode == 2) {
                    EXPECT_EQ(m.draws_b, 28) << "14 a side";
                    EXPECT_GE(m.draws_a, 30) << "15 a side and the redraws";
                }
                // No fighter twice in a side's variant A, and only the route's fighters there.
                for (int s = 0; s < 2; ++s) {
                    std::vector<uint8_t> seen;
                    for (int i = 0; i < 15; ++i) {
                        const uint8_t f = made[15 * s + i];
                        if (f == 255) continue;
                        EXPECT_EQ(std::count(seen.begin(), seen.end(), f), 0) << "fighter " << int(f);
                        EXPECT_TRUE(std::count(kRouteCharacters, kRouteCharacters + 40, f)) << int(f);
                        seen.push_back(f);
                    }
                    // The number of used slots in the side's template, which only mode 0 follows;
                    // the other modes have 5 or 15 members whatever the template.
                    size_t shape = 0;
                    for (uint8_t b : templates.rows[s ? t1 : t0])
                        shape += b != 255;
                    EXPECT_EQ(seen.size(), mode == 1 ? 5u : mode == 2 ? 15u : shape);
                    for (int i = 0; i < 5; ++i)
                        EXPECT_LT(made[30 + 5 * s + i], 6);
                }
            }
        }
    }
}

TEST_F(FlowRoute, NoStateOfTheResetCycleNeedsAPeriodOfRedraws) {
    // Every state the reset value reaches, in every team mode: the bound on redraws is never met
    // by a real route.
    RouteModel walk{};
    // The walk visits the states of the cycle one by one, and each is the starting point of a
    // whole route making for both sides.
    walk.high = RANDOM_RESET_HIGH;
    walk.low = RANDOM_RESET_LOW;
    long most = 0;
    for (uint32_t n = 0; n < RANDOM_PERIOD; ++n) {
        for (int mode = 0; mode < 3; ++mode) {
            RouteModel m{};
            m.high = walk.high;
            m.low = walk.low;
            m.team_mode = mode;
            m.templates = &templates;
            // The low bits of n vary the templates along the walk, so that the shapes change
            // together with the states.
            m.make(0, int(n & 7));
            m.make(1, int((n >> 3) & 7));
            most = std::max(most, m.most_redraws);
        }
        walk.draw(1);
    }
    // Being back at the reset pair after RANDOM_PERIOD steps shows that the walk went right round
    // the cycle and left out no state.
    EXPECT_EQ(walk.high, RANDOM_RESET_HIGH);
    EXPECT_EQ(walk.low, RANDOM_RESET_LOW);
    // most is the longest run of redraws for a single slot. Below a full period, it shows that
    // giving up after that many redraws cannot change a route made from these states.
    EXPECT_LT(most, long(RANDOM_PERIOD));
    EXPECT_GT(most, 0) << "redraws do happen";
}

TEST_F(FlowRoute, ARandomStateThatStandsStillEndsItsRedrawsWithTheFirstFreeFighters) {
    for (int mode = 0; mode < 3; ++mode) {
        game()->team_mode = uint8_t(mode);
        set_random(0, 0); // draws 0 for ever
        // From (0, 0) the step gives 0 * 3 = 0, so the state never moves and each draw picks table
        // entry 0. The second slot would redraw that entry without end, so the game has to give up
        // and take the first free one. The expected values are written out because RouteModel
        // would hang here.
        flow_make_routes();
        const std::vector<uint8_t> made = routes();
        for (int s = 0; s < 2; ++s) {
            std::vector<uint8_t> a;
            for (int i = 0; i < 15; ++i)
                if (made[15 * s + i] != 255) a.push_back(made[15 * s + i]);
            // Route fighter 0 first (the draw), then the table's order.
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_EQ(a[i], kRouteCharacters[i]) << mode;
            // In mode 2 variant B accepts repeats and has no redraws to end. In the other modes
            // its bosses stand in the first slot of each stage and come out in the order of
            // kBossCharacters.
            if (mode != 2) {
                const uint8_t* b = made.data() + 40 + 15 * s;
                EXPECT_EQ(b[0], 15);
                EXPECT_EQ(b[3], 31);
                EXPECT_EQ(b[6], 13);
                EXPECT_EQ(b[9], 25);
            }
        }
    }
}

TEST_F(FlowRoute, TemplatesPastTheTableMakeNoMembersAndOtherRecordsNothing) {
    game()->team_mode = 0;
    // Only eight templates exist. For a number past them the route is left without members, 255 in
    // all 15 slots.
    fighter(0)->route_template = 200;
    flow_make_route(record(0));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(gmem_side_routes(0)[i], 255);
    // A value the route making would not leave everywhere, so any write by the next call shows.
    memset(gmem_side_routes(0), 7, 80);
    const uint8_t high = random_state()->high, low = random_state()->low;
    // An address four bytes into a record belongs to neither side: the call must draw nothing and
    // write nothing.
    flow_make_route(reinterpret_cast<Fighter*>(gmem_fighter(0) + 4));
    EXPECT_EQ(draws_from(high, low), 0);
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(gmem_side_routes(0)[i], 7);
}

// A human side 0 against the computer, four stages cleared, every mini-boss condition holding.
class FlowNextOpponent : public FlowRoute {
  protected:
    void SetUp() override {
        FlowRoute::SetUp();
        GameStateView* g = game();
        g->mode[1] = 2;
        g->mode[2] = 2;
        g->play_mode = PLAY_ARCADE;
        g->team_mode = 0;
        g->winner_side = 0;
        g->players_in = 1;
        FighterView* h = fighter(0);
        h->computer = 0;
        // The limits are met exactly: four stages cleared, five first hits and two finishes taken
        // still allow the mini boss, while the cases below with 3, 6 and 3 do not.
        h->stages_cleared = 4;
        h->route = 3;
        h->computer_first_hits = 5;
        g->finishes_taken[0] = 2;
        fighter(1)->computer = 1;
        *gmem_stage_number() = 6;
        // Side 0's route: stage 4 of two members, stage 2 of three, its marks 0-4.
        uint8_t* a = gmem_side_routes(0);
        // Three slots a stage: stage 2 is 7, 8, 9 and stage 4 is 16, 17 and an empty slot. Stages
        // count from 0, so stages_cleared is the index of the next one.
        const uint8_t route[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 14, 16, 17, 255};
        memcpy(a, route, 15);
        for (int i = 0; i < 5; ++i)
            gmem_side_route_marks(0)[i] = uint8_t(i + 1);
    }
};

TEST_F(FlowNextOpponent, TheMiniBossComesOnlyWhenEveryConditionHolds) {
    struct Case {
        const char* what;
        void (*spoil)(GameStateView*, FighterView*);
    };
    const Case cases[] = {
        {"all hold", [](GameStateView*, FighterView*) {}},
        {"not battle mode", [](GameStateView* g, FighterView*) { g->mode[2] = 3; }},
        {"not arcade", [](GameStateView* g, FighterView*) { g->play_mode = 1; }},
        {"no winner", [](GameStateView* g, FighterView*) { g->winner_side = -1; }},
        {"two players", [](GameStateView* g, FighterView*) { g->players_in = 3; }},
        {"a final boss tier", [](GameStateView* g, FighterView*) { g->final_boss_tier = 1; }},
        {"three stages", [](GameStateView*, FighterView* h) { h->stages_cleared = 3; }},
        {"already met", [](GameStateView*, FighterView* h) { h->run_flags = 0x40; }},
        {"a time over", [](GameStateView*, FighterView* h) { h->had_time_over = 1; }},
        {"six first hits", [](GameStateView*, FighterView* h) { h->computer_first_hits = 6; }},
        {"three finishes taken", [](GameStateView* g, FighterView*) { g->finishes_taken[0] = 3; }},
    };
    for (const Case& c : cases) {
        // Puts all the conditions back, so each case spoils exactly one and the result can be laid
        // to it.
        SetUp();
        SCOPED_TRACE(c.what);
        c.spoil(game(), fighter(0));
        // Compares the pointers, not the text; it is true just for the first row.
        const bool all = c.what == cases[0].what;
        const uint8_t high = random_state()->high, low = random_state()->low;
        // The second draw (taunts 0) picks the boss: its value's bits.
        RouteModel m{};
        m.high = high;
        m.low = low;
        m.draw(1);
        // The first draw is R, thrown away here. draw(256) returns the whole low byte, whose two
        // lowest bits are the pick: an odd pick brings fighter 22, an even one fighter 10.
        const unsigned pick = m.draw(256) & 3;
        flow_next_opponent(0);
        EXPECT_EQ(game()->mini_boss_match, all ? 1 : 0);
        if (all) {
            EXPECT_EQ(draws_from(high, low), 3) << "R, the pick, the groove";
            EXPECT_EQ(game()->boss_pick, pick);
            // The stage stays at 6 and is also saved, so that an announced mini boss can be met
            // there later.
            EXPECT_EQ(game()->saved_stage, 6);
            EXPECT_EQ(*gmem_stage_number(), 6);
            EXPECT_EQ(fighter(1)->team[0], (pick & 1) ? 22 : 10);
            EXPECT_EQ(fighter(1)->team_size, 1);
            EXPECT_EQ(fighter(1)->team[1], 255);
            EXPECT_EQ(fighter(1)->colour[1], 0) << "filled with 0";
            EXPECT_EQ(fighter(1)->ratio_extra[0], 3);
            EXPECT_EQ(game()->stage_5_event, 0);
        } else if (fighter(0)->stages_cleared == 4) {
            EXPECT_EQ(draws_from(high, low), 1) << "R alone";
            EXPECT_EQ(*gmem_stage_number(), 7) << "route 3's fifth stage";
            EXPECT_EQ(fighter(1)->team[0], 16);
            EXPECT_EQ(fighter(1)->team[1], 17);
            EXPECT_EQ(fighter(1)->team[2], 255);
            EXPECT_EQ(fighter(1)->team_size, 2);
        }
    }
}

TEST_F(FlowNextOpponent, ATauntCountPicksTheBossWithoutADrawAndAnAnnouncedOneComesBack) {
    fighter(0)->taunts = 2; // boss pick 1: fighter 22
    uint8_t high = random_state()->high, low = random_state()->low;
    flow_next_opponent(0);
    // R and the groove remain; the pick comes from the taunt count and costs no draw.
    EXPECT_EQ(draws_from(high, low), 2);
    EXPECT_EQ(game()->boss_pick, 1);
    EXPECT_EQ(fighter(1)->team[0], 22);
    // Announced and not met: the saved stage and the same pick, whatever else holds.
    SetUp();
    // Bit 0 alone means announced, without the 0x40 of a met boss. The cleared stages and the
    // winner are then set so that a new mini boss would be refused, yet the saved one still comes.
    fighter(0)->run_flags = 0x01;
    fighter(0)->stages_cleared = 1;
    game()->saved_stage = 5;
    game()->boss_pick = 2;
    game()->winner_side = -1;
    high = random_state()->high;
    low = random_state()->low;
    flow_next_opponent(0);
    EXPECT_EQ(draws_from(high, low), 2) << "R and the groove";
    EXPECT_EQ(*gmem_stage_number(), 5);
    EXPECT_EQ(fighter(1)->team[0], 10);
    EXPECT_EQ(game()->mini_boss_match, 1);
}

TEST_F(FlowNextOpponent, RouteStagesTakeTheTemplatesShapeAndTheFifthGivesItsEventOnce) {
    game()->winner_side = -1; // no mini boss
    fighter(0)->stages_cleared = 2;
    uint8_t high = random_state()->high, low = random_state()->low;
    RouteModel m{};
    m.high = high;
    m.low = low;
    // The same draw the game makes first; it decides which of the three members gets the extra
    // ratio point.
    const unsigned r = m.draw(3);
    flow_next_opponent(0);
    EXPECT_EQ(draws_from(high, low), 1);
    EXPECT_EQ(*gmem_stage_number(), 1) << "route 3: (2, 6, 1, 5, 7)";
    FighterView* o = fighter(1);
    EXPECT_EQ(o->team_size, 3);
    EXPECT_EQ(o->team[0], 7);
    // Comes from the route's mark for stage 2, which SetUp filled with i + 1 = 3.
    EXPECT_EQ(o->team_groove, 3);
    EXPECT_EQ(o->tavrik_style_meter, 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(o->ratio_extra[k], k == int(r) ? 1 : 0);
    EXPECT_EQ(o->team_order[2], 2);
    // The fifth stage: two members, a pair of the splits, the event once.
    fighter(0)->stages_cleared = 4;
    high = random_state()->high;
    low = random_state()->low;
    m.high = high;
    m.low = low;
    const unsigned r2 = m.draw(3);
    flow_next_opponent(0);
    EXPECT_EQ(o->team_size, 2);
    // The splits of two points over two members, chosen by the draw; the empty third slot gets
    // 255.
    const uint8_t pairs[3][3] = {{1, 1, 255}, {2, 0, 255}, {0, 2, 255}};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(o->ratio_extra[k], pairs[r2][k]);
    EXPECT_EQ(game()->stage_5_event, 1);
    EXPECT_TRUE(fighter(0)->run_flags & 0x04);
    // Cleared by hand while bit 0x04 stays in run_flags. That bit is what keeps the second call
    // from giving the event again.
    game()->stage_5_event = 0;
    flow_next_opponent(0);
    EXPECT_EQ(game()->stage_5_event, 0) << "once a run";
    // Single team mode: one member, ratio 1 for all three.
    game()->team_mode = 1;
    flow_next_opponent(0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(o->ratio_extra[k], 1);
}

TEST_F(FlowNextOpponent, TheFinalBossTrainingAndTheComputersOwnSide) {
    struct Case {
        uint8_t final_boss, continued, stage, fighter;
    };
    // Values 0 and 1 lead to stage 8, and 2 to stage 9; 7, beyond those, still gives a valid boss,
    // fighter 46. The third row has a continue, after which the difficulty stays at 2 instead of
    // rising to 7.
    const Case cases[] = {{0, 0, 8, 13}, {1, 0, 8, 25}, {2, 1, 9, 45}, {7, 0, 9, 46}};
    for (const Case& c : cases) {
        SetUp();
        fighter(0)->stages_cleared = 5;
        game()->final_boss = c.final_boss;
        game()->continued = c.continued;
        game()->difficulty = 2;
        const uint8_t high = random_state()->high, low = random_state()->low;
        flow_next_opponent(0);
        EXPECT_EQ(draws_from(high, low), 2) << "R and the groove";
        EXPECT_EQ(*gmem_stage_number(), c.stage);
        EXPECT_EQ(fighter(1)->team[0], c.fighter);
        EXPECT_EQ(fighter(1)->colour[3], 255);
        EXPECT_EQ(fighter(1)->ratio_extra[2], 255);
        EXPECT_EQ(game()->difficulty, c.continued ? 2 : 7);
        if (!c.continued) {
            EXPECT_EQ(battle()->rank, 31 * 8) << "the rank started at difficulty 7";
        }
    }
    SetUp();
    game()->play_mode = PLAY_TRAINING;
    uint8_t high = random_state()->high, low = random_state()->low;
    flow_next_opponent(0);
    EXPECT_EQ(*gmem_stage_number(), 10);
    EXPECT_EQ(draws_from(high, low), 0);
    SetUp();
    high = random_state()->high;
    low = random_state()->low;
    fighter(0)->computer = 1;
    flow_next_opponent(0);
    EXPECT_EQ(draws_from(high, low), 0) << "the computer's side outside selection";
    // Only in selection does a computer side take an opponent. The single draw there also stays
    // the total after the calls with sides 2 and -1, as the count runs from the same starting
    // pair.
    game()->mode[1] = 1;
    game()->mode[2] = 1;
    flow_next_opponent(0);
    EXPECT_EQ(draws_from(high, low), 1) << "in selection";
    flow_next_opponent(2);
    flow_next_opponent(-1);
    EXPECT_EQ(draws_from(high, low), 1) << "no side";
}

TEST_F(FlowRoute, TheBossDecisionsTiers) {
    struct Case {
        uint8_t top, super, k_groove, flags, boss_pick;
        int32_t points;
        int tier, final_boss;
    };
    // The rows show b as a top finish and c as points, needed from 1500000 for tier 2 and from
    // 1000000 for tier 1. Tier 2 takes two of b, c and the beaten mini boss (bits 0x21). Tier 1
    // pairs bit 0, c and the other finishes, and b does not count for it, so b with 1499999 points
    // gives no tier. Tier 1 leads to final boss 0 or 1, tier 2 to 2 or 3.
    const Case cases[] = {
        {1, 0, 0, 0x00, 0, 1500000, 2, 2}, // b and c
        {1, 0, 0, 0x21, 2, 0, 2, 3},       // b and the beaten mini boss
        {0, 0, 0, 0x21, 0, 1500000, 2, 2}, // c and the beaten mini boss
        {0, 0, 0, 0x21, 0, 1000000, 1, 0}, // c > 999999 and bit 0
        {0, 4, 0, 0x01, 3, 0, 1, 1},       // bit 0 and the finishes
        {0, 0, 2, 0x00, 0, 1000000, 1, 0}, // c and the k-groove finishes
        {1, 0, 0, 0x00, 0, 1499999, 0, 0}, // b, and c for tier 1 alone
        {0, 0, 0, 0x01, 0, 999999, 0, 0},  // bit 0 alone
        {3, 0, 0, 0x20, 0, 0, 0, 0},       // b alone (bit 5 without 0)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "points " << c.points << " flags " << int(c.flags));
        kit_reset();
        GameStateView* g = game();
        // A decided match is needed: while last_round_side is unset, flow_boss_decision changes
        // nothing, as the next test shows.
        g->last_round_side = 1;
        g->mode[2] = 2;
        g->play_mode = PLAY_ARCADE;
        g->winner_side = 0;
        g->stage = 4;
        g->players_in = 1;
        g->top_finishes[0] = c.top;
        g->super_finishes[0] = c.super;
        g->k_groove_finishes[0] = c.k_groove;
        g->boss_pick = c.boss_pick;
        fighter(0)->run_flags = c.flags;
        fighter(0)->groove_points = c.points;
        fighter(0)->match_bonus = 0;
        flow_boss_decision();
        const int tier = c.tier;
        EXPECT_EQ(g->final_boss_tier, tier);
        if (tier) {
            EXPECT_EQ(g->final_boss, c.final_boss);
            // Bit 0x02 marks the final path and keeps a tier from being given twice. The run is
            // not won yet, since the final boss is still to come.
            EXPECT_TRUE(fighter(0)->run_flags & 0x02);
            EXPECT_EQ(g->run_won, 0);
        } else {
            EXPECT_EQ(g->run_won, 1) << "stage 4, a player in";
            EXPECT_EQ(g->last_winner, 0);
        }
    }
}

TEST_F(FlowRoute, BossesBeatenAndTheRunsWinWithoutATier) {
    const uint8_t firsts[] = {13, 25, 45, 46, 10};
    for (int i = 0; i < 5; ++i) {
        kit_reset();
        GameStateView* g = game();
        g->last_round_side = 2;
        g->play_mode = PLAY_ARCADE;
        g->winner_side = 0;
        g->stage = 5;
        g->players_in = 1;
        // A leftover that must go: 13, 25, 45 and 46 give 1 to 4, and for any other fighter, here
        // 10, the field is set to 0.
        g->boss_beaten = 9;
        fighter(0)->run_flags = 0x02; // on the final path: no tier again
        fighter(1)->team[0] = firsts[i];
        flow_boss_decision();
        EXPECT_EQ(g->boss_beaten, i < 4 ? i + 1 : 0);
        EXPECT_EQ(g->run_won, 1);
    }
    kit_reset();
    game()->last_round_side = 1;
    // Fighter 13 stands on the other side, but without a winner no boss counts as beaten. The -1
    // is stored as a byte and reads back as 255.
    game()->winner_side = -1;
    game()->boss_beaten = 9;
    game()->last_winner = 5;
    fighter(1)->team[0] = 13;
    flow_boss_decision();
    EXPECT_EQ(game()->boss_beaten, 0);
    EXPECT_EQ(game()->last_winner, 255);
    // Undecided: nothing at all; play mode 1 wins only past stage 46 in ratio mode.
    kit_reset();
    game()->boss_beaten = 9;
    flow_boss_decision();
    EXPECT_EQ(game()->boss_beaten, 9);
    game()->last_round_side = 1;
    game()->play_mode = 1;
    game()->players_in = 1;
    game()->stage = 46;
    flow_boss_decision();
    EXPECT_EQ(game()->run_won, 0);
    game()->stage = 47;
    flow_boss_decision();
    EXPECT_EQ(game()->run_won, 1);
    // Play mode 1 leaves this field alone, so the 9 from before is still there.
    EXPECT_EQ(game()->boss_beaten, 9);
}

TEST_F(FlowRoute, EqualFightersOnBothSidesWearDifferentColours) {
    game()->players_in = 1;
    FighterView* them = fighter(1);
    const uint8_t team[4] = {5, 5, 5, 255};
    memcpy(them->team, team, 4);
    // The other side wears fighter 5 in colours 0, 2 and 1, out of order, so the pick has to look
    // at all three slots and not just at the highest or the last.
    them->colour[0] = 0;
    them->colour[1] = 2;
    them->colour[2] = 1;
    FighterView* us = fighter(0);
    const uint8_t ours[4] = {5, 9, 5, 255};
    memcpy(us->team, ours, 4);
    // The picks are stored one after another because each looks at the side's earlier slots. Slot
    // 0 finds 0 to 2 taken and gets 3; slot 2, the same fighter, finds 3 taken as well and gets 4.
    us->colour[0] = uint8_t(flow_pick_colour(0, 0));
    us->colour[1] = uint8_t(flow_pick_colour(0, 1));
    us->colour[2] = uint8_t(flow_pick_colour(0, 2));
    EXPECT_EQ(us->colour[0], 3);
    EXPECT_EQ(us->colour[1], 0) << "another fighter";
    EXPECT_EQ(us->colour[2], 4);
    EXPECT_EQ(flow_pick_colour(0, 3), 0) << "an empty slot";
    // The computer's side now: fighter 5 worn in 3 and 4 by the other side.
    them->colour[0] = uint8_t(flow_pick_colour(1, 0));
    EXPECT_EQ(them->colour[0], 0);
    // Slot 0 of this side wears 0, so slot 1 gets 1. Slot 2 still holds 1 from above, which shows
    // that later slots of the own side are not looked at.
    EXPECT_EQ(flow_pick_colour(1, 1), 1);
    // A side or slot out of range gives colour 0.
    EXPECT_EQ(flow_pick_colour(-1, 0), 0);
    EXPECT_EQ(flow_pick_colour(0, 4), 0);
}

} // namespace
