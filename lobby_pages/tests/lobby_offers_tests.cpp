// The matchmaking popups and the set-starting screen: the countdown bar, the answers by the
// offer's state, the score block's first-to line and colours, the own medallion's rank change,
// and the screen's opening and stillness, rules line and latency line.
#include "lobby_pages/tests/lobby_fixture.h"

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_offers.h"
#include "lobby_pages/lobby_ranks.h"
#include "lobby_pages/lobby_widgets.h"

#include <math.h>

#include <set>
#include <string>

namespace {

std::set<std::string>& asked() {
    static std::set<std::string> a;
    return a;
}
const char* recording_translate(const char* english) {
    asked().insert(english);
    return english;
}

class LobbyOffers : public LobbyPagesTest {
  protected:
    void SetUp() override {
        LobbyPagesTest::SetUp();
        asked().clear();
        view.translate = recording_translate;
        // The cards over the game: no page body or header under them, so every count below is
        // the card's own.
        view.page_state = LOBBY_PAGE_OVER_GAME;
        LobbyOffer& o = lobby.offer;
        o = LobbyOffer{};
        o.id = 7;
        snprintf(o.opponent, sizeof o.opponent, "%s", lobby.people[4].name);
        o.latency = 48;
        o.number6 = 30, o.number7 = 20, o.number8 = 2;
        o.state = LOBBY_OFFER_OFFERED;
        o.opponent_rank = 20;
    }
    // One frame of the card after ms; a card newly opened is drawn once first, and its opening
    // fade is over by the frame asked for when ms is 300 or more.
    void frame(int card, uint64_t ms = 16) {
        if (view.card != card) {
            view.card = card;
            draw(view);
        }
        advance_ms(ms);
        draw(view);
    }
    // The x extents of the quads of exactly this packed colour (pixels), in drawing order.
    std::vector<std::pair<float, float>> spans_of(uint32_t colour) const {
        std::vector<std::pair<float, float>> out;
        for (int i = 0; i + 5 < list.vertex_count; i += 6) {
            if (list.vertices[i].colour1 != colour) continue;
            float x0 = 1e9f, x1 = -1e9f;
            for (int k = 0; k < 6; k++)
                x0 = fminf(x0, list.vertices[i + k].x), x1 = fmaxf(x1, list.vertices[i + k].x);
            out.push_back({x0, x1});
        }
        return out;
    }
    // The smallest x (pixels) of the white letters of the left half between design rows y0 and y1.
    float left_name_x(double y0, double y1) const {
        const UiCanvas& c = lobbypage_frame.canvas;
        float x = 1e9f;
        for (int i = 0; i + 5 < list.vertex_count; i += 6) {
            const UiVertex& v = list.vertices[i];
            if ((v.flags & 0xFFFF) != UI_SHAPE_LETTER || v.colour1 != ui_rgba(LOBBY_WHITE, 255)) continue;
            const double y = (v.y - c.origin_y) / c.scale, vx = (v.x - c.origin_x) / c.scale;
            if (y >= y0 && y <= y1 && vx < 720) x = fminf(x, v.x);
        }
        return x;
    }
    // Whether a rounded box of about width x height design units at the card zoom was drawn
    // (the card's panel), on the 1920 x 1080 page whose canvas has 1 pixel a unit.
    bool panel_of(double width, double height) const {
        const double zoom = 1040 / height < 1.25 ? 1040 / height : 1.25;
        for (int i = 0; i + 5 < list.vertex_count; i += 6) {
            if ((list.vertices[i].flags & 0xFFFF) != UI_SHAPE_ROUNDED_BOX) continue;
            float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
            for (int k = 0; k < 6; k++) {
                x0 = fminf(x0, list.vertices[i + k].x), x1 = fmaxf(x1, list.vertices[i + k].x);
                y0 = fminf(y0, list.vertices[i + k].y), y1 = fmaxf(y1, list.vertices[i + k].y);
            }
            if (fabs(x1 - x0 - width * zoom) < 8 && fabs(y1 - y0 - height * zoom) < 8) return true;
        }
        return false;
    }
    std::vector<UiVertex> vertices() const {
        return std::vector<UiVertex>(list.vertices, list.vertices + list.vertex_count);
    }
};

TEST_F(LobbyOffers, TheCountdownBarFillsTheOfferFractionOfItsTrack) {
    for (double fraction : {0.25, 0.8, 1.4, 0.0}) {
        view.offer_fraction = fraction;
        frame(18, 300);
        const auto track = spans_of(ui_rgba(LOBBY_AMBER, 41));
        ASSERT_EQ(track.size(), 1u) << fraction;
        const auto fill = spans_of(ui_rgba(LOBBY_AMBER, 255));
        const double length = track[0].second - track[0].first;
        if (fraction <= 0) {
            EXPECT_TRUE(fill.empty());
            continue;
        }
        ASSERT_FALSE(fill.empty()) << fraction;
        const double filled = fill.back().second - fill.back().first;
        EXPECT_NEAR(filled / length, fraction > 1 ? 1 : fraction, 0.01) << fraction;
    }
    EXPECT_TRUE(asked().count("Next match"));
    EXPECT_TRUE(panel_of(440, 336));
    EXPECT_FALSE(panel_of(440, 380)) << "the check tells heights apart";
}

TEST_F(LobbyOffers, TheRankedPopupsAreTheProgressHeightTallerThanTheirFixedParts) {
    lobby.rank = LobbyRank{1, 12, 3, 0, 0, 0, 0};
    lobby.offer.rematch = 1;
    for (auto [from, to] : {std::pair{12, 12}, {12, 13}, {47, 48}}) {
        lobby.rank_change = LobbyRankChange{1, from, 0, 0, to, 0, 0, 1, 1};
        const int a = lobbypage_rank_progress_width(from), b = lobbypage_rank_progress_width(to);
        const double width = (a > b ? a : b) + 72 > 440 ? (a > b ? a : b) + 72 : 440;
        const double p = lobbypage_rank_progress_height(from, to);
        lobby_pages_reset_for_tests();
        view.card = LOBBY_CARD_NONE;
        frame(18, 300);
        EXPECT_TRUE(panel_of(width, p + 410)) << from << " to " << to;
        EXPECT_TRUE(asked().count("Rematch?"));
        frame(27, 300);
        EXPECT_TRUE(panel_of(width, p + 352)) << from << " to " << to;
    }
}

TEST_F(LobbyOffers, TheAnswersFollowTheOffersStateAndACancellingOfferLeavesNothingToChoose) {
    const OnlineCardItem items[] = {{114, 0}, {115, 0}};
    view.items = items;
    view.item_count = 2;
    view.selected = 1;
    const std::string waiting_for = std::string("Waiting for ") + lobby.offer.opponent + "\xE2\x80\xA6";
    struct Case {
        int state, rematch;
        std::vector<std::string> texts; // asked for in translation
        std::vector<std::string> shown; // the two answers drawn, the first above
        int disabled;                   // the second drawn unavailable
    } cases[] = {
        {LOBBY_OFFER_OFFERED, 0, {"Accept", "Decline"}, {"Accept", "Decline"}, 0},
        {LOBBY_OFFER_OFFERED, 1, {"Rematch", "Leave"}, {"Rematch", "Leave"}, 0},
        {LOBBY_OFFER_ANSWERED_YES,
         0,
         {"Waiting for opponent\xE2\x80\xA6", "Cancel"},
         {"Waiting for opponent\xE2\x80\xA6", "Cancel"},
         0},
        {LOBBY_OFFER_ANSWERED_YES, 1, {"Waiting for %s\xE2\x80\xA6", "Cancel"}, {waiting_for, "Cancel"}, 0},
        {LOBBY_OFFER_REFUSED_LATE,
         0,
         {"Cancelling..."},
         {"Waiting for opponent\xE2\x80\xA6", "Cancelling..."},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown[1]);
        lobby.offer.state = c.state;
        lobby.offer.rematch = c.rematch;
        asked().clear();
        frame(18, 300);
        for (const std::string& t : c.texts)
            EXPECT_TRUE(asked().count(t)) << t;
        const LobbyTextRun *first = find(c.shown[0]), *second = find(c.shown[1]);
        ASSERT_TRUE(first && second);
        EXPECT_DOUBLE_EQ(second->y - first->y, 46) << "one above the other";
        // The selected second answer is lit unless it cannot be chosen: then it reads unavailable.
        EXPECT_EQ(second->colour, c.disabled ? (uint32_t)LOBBY_WARM_WHITE : (uint32_t)LOBBY_WHITE);
        EXPECT_EQ(second->alpha, c.disabled ? 102u : 255u);
        for (const LobbyTextRun& r : seen()) {
            if (r.alpha == 102) {
                EXPECT_EQ(r.text, c.shown[1]) << "nothing else unavailable";
            }
        }
    }
}

TEST_F(LobbyOffers, TheScoreBlockReadsFirstToTwoForNoneAndLightsOnlyTheHigherScore) {
    char line[64];
    begin();
    for (auto [first_to, text] : {std::pair{0, "FIRST TO 2"}, {-1, "FIRST TO 2"}, {5, "FIRST TO 5"}}) {
        lobbypage_first_to_line(first_to, line, sizeof line);
        EXPECT_STREQ(line, text);
    }
    lobby.set_result = LobbySetResult{1, 0, {2, 2}, 20, {}};
    snprintf(lobby.set_result.winner, sizeof lobby.set_result.winner, "%s", lobby.people[4].name);
    frame(27, 300);
    // The two scores, at size 58 left and right of the dash at 720.
    auto score = [&](bool left) -> const LobbyTextRun* {
        for (const LobbyTextRun& r : seen())
            if (r.size == 58 && (r.x < 720) == left) return &r;
        return nullptr;
    };
    ASSERT_TRUE(score(true) && score(false));
    EXPECT_EQ(score(true)->text, "2");
    EXPECT_EQ(score(true)->colour, LOBBY_WARM_WHITE) << "a tie: both light";
    EXPECT_EQ(score(false)->colour, LOBBY_WARM_WHITE);
    // Both answers drawn, neither among the view's items: unavailable.
    EXPECT_TRUE(drawn("Search Again", LOBBY_WARM_WHITE, 102));
    EXPECT_TRUE(drawn("Leave Ranked", LOBBY_WARM_WHITE, 102));
    lobby.set_result.score[0] = 3;
    lobby.set_result.score[1] = 1;
    frame(27, 300);
    ASSERT_TRUE(score(true) && score(false));
    EXPECT_EQ(score(true)->text, "3");
    EXPECT_EQ(score(true)->colour, LOBBY_GOLD) << "the 3 in gold";
    EXPECT_EQ(score(false)->text, "1");
    EXPECT_EQ(score(false)->colour, LOBBY_WARM_WHITE) << "the 1 light";
}

TEST_F(LobbyOffers, TheOwnMedallionRisesOnceTheRankChangeIs600MsOld) {
    lobby.rank = LobbyRank{1, 12, 3, 0, 0, 0, 0};
    int r0, r1;
    begin();
    lobbypage_popup_ranks(&r0, &r1);
    EXPECT_EQ(r0, 12);
    EXPECT_EQ(r1, 12) << "no change: the own rank twice";
    lobby.rank_change = LobbyRankChange{1, 12, 4, 0, 13, 0, 0, 1, 1};
    lobbypage_popup_ranks(&r0, &r1);
    EXPECT_EQ(r0, 12);
    EXPECT_EQ(r1, 13);
    lobby.set_result = LobbySetResult{1, 3, {3, 1}, 20, {}};
    frame(27, 16);
    frame(27, 300);
    EXPECT_EQ(count_kind(UI_SHAPE_RADIAL_GRADIENT), 0) << "still at 316 ms";
    frame(27, 400);
    EXPECT_GT(count_kind(UI_SHAPE_RADIAL_GRADIENT), 0) << "the rising glow at 716 ms";
}

TEST_F(LobbyOffers, TheSetScreenOpensFromALineAndStandsStillAfter560Ms) {
    view.first_player = lobby.own_name;
    view.second_player = lobby.people[4].name;
    view.set_first_to = 3;
    lobby.people[4].latency = 45;
    view.card = LOBBY_CARD_SET_STARTING;
    draw(view); // the first frame
    EXPECT_EQ(quads_of(ui_rgba(0x181106, 248)), 0) << "the band is a line";
    const float first = left_name_x(440, 500);
    frame(5, 300);
    frame(5, 300);
    const std::vector<UiVertex> still = vertices();
    const float settled = left_name_x(440, 500);
    EXPECT_GT(quads_of(ui_rgba(0x181106, 248)), 0) << "the band open";
    frame(5, 400);
    ASSERT_EQ(list.vertex_count, int(still.size()));
    for (size_t i = 0; i < still.size(); i++) {
        ASSERT_EQ(list.vertices[i].x, still[i].x) << i;
        ASSERT_EQ(list.vertices[i].y, still[i].y) << i;
    }
    // The left player's name (white, right-aligned at 626) came in from 90 units further left.
    ASSERT_LT(first, 1e8f);
    EXPECT_NEAR(settled - first, 90 * lobbypage_frame.canvas.scale, 2);
    EXPECT_TRUE(asked().count("3 on 3") || asked().count("Ratio Match") || asked().count("Single Match"));
    ASSERT_TRUE(drawn("45 ms", LOBBY_WARM_WHITE)) << "the opponent's latency";
    EXPECT_DOUBLE_EQ(find("45 ms")->y, 682);
    EXPECT_NEAR((find("45 ms")->left + find("45 ms")->right) / 2, 720, 1e-9);
    ASSERT_TRUE(drawn("Connecting\xE2\x80\xA6", LOBBY_WHITE));
    EXPECT_DOUBLE_EQ(find("Connecting\xE2\x80\xA6")->y, 603);
    lobby.people[4].latency = -1;
    frame(5, 16);
    for (const LobbyTextRun& r : seen())
        EXPECT_EQ(r.text.find(" ms"), std::string::npos) << "no measured latency: no line";
    view.set_first_to = 0;
    asked().clear();
    frame(5, 16);
    EXPECT_TRUE(asked().count("Endless"));
    const LobbyTextRun* rules = nullptr;
    for (const LobbyTextRun& r : seen())
        if (r.y == 645) rules = &r;
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->text.substr(rules->text.size() - 7), "Endless") << rules->text;
}

} // namespace
