// The battle HUD's objects: what the creators make, the gauges' fill by groove and meter, the
// clock and its penalty, the score's digits, the bars following the fighter records, and the
// pictures past the loaded system table.
#include "game/effects/matchobj.h"
#include "game/fighters/tests/sound_cues.h"
#include "hud_fixture.h"
#include "base/log.h"
#include <string>

namespace {

// Checks the battle HUD by building its objects in a fresh program, running them by hand and
// reading back the pictures, scales, scrolls and colours they leave. A test writes the fighter and
// game records first, calls one of the hud_make_ creators, and then runs object lists 5 and 6. The
// records stay the shared state: a later change to health, meter or clock shows up in the objects
// only after another run. Tests that loop over cases empty the object lists before each case and
// look their objects up again, because the helpers search whatever the lists hold at that moment.
class Hud : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The order matters: the base set-up resets the whole program, so the object kinds, the
        // picture table and the gauge lists can only be put in place after it, and all of them
        // must stand before a creator runs. The 300 pictures cover every number expected below,
        // the highest being 247.
        obj_reset_all();
        hud_install_kinds();
        hud_put_system_pictures(300);
        hud_put_gauge_lists();
        for (int side = 0; side < 2; ++side) {
            FighterView* f = fighter(side);
            f->side = uint8_t(side);
            // Health, its maximum and the shown health start equal, so the life bar and its trail
            // both begin full, with a scroll of 0.
            f->max_health = f->health = f->health_shown = 1000;
            f->guard_meter_max = f->guard_meter = 60;
            f->team_size = 1;
        }
        game()->play_mode = 2;
        game()->players_in = 1;
        game()->round_time = 99;
        // A limit of 2 gives the three-digit clock; 3 would give the endless round's single
        // object.
        game()->time_limit = 2;
    }
    // One frame runs list 5, then list 6, and counts the refresh last. The objects of a frame
    // therefore see the count as it stood before the call, which the guard warning's test relies
    // on.
    static void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            obj_run_list(5);
            obj_run_list(6);
            ++game()->refreshes;
        }
    }
    // A negative number matches any object of the kind, so the default gives the first one in list
    // order; null when there is none.
    static ObjectView* first(int list, uint32_t kind, int number = -1) {
        for (ObjectView* o : hud_objects(list, kind))
            if (number < 0 || o->number == number) return o;
        return nullptr;
    }
    // Pieces 0 to 3 occur once a side. The two end pieces share kind 4 and differ only in item, so
    // asking for piece 4 finds just the first of them.
    static ObjectView* bar(int side, int piece) {
        for (ObjectView* o : hud_objects(5, HUD_BAR_KIND))
            if (o->namer == gmem_fighter(side) && o->kind == piece) return o;
        return nullptr;
    }
    // The creator leaves only a maker for the gauge. The one frame run here lets the maker put the
    // groove's pieces in list 6, so callers can look them up straight away.
    static void gauge(int side, int groove, int16_t meter) {
        fighter(side)->groove = int8_t(groove);
        fighter(side)->meter = meter;
        hud_make_fighter_bars(fighter_record(side));
        frames();
    }
    // The same kind and number can exist for both fighters; the namer tells whose piece it is.
    static ObjectView* piece(uint32_t kind, int number, int side = 0) {
        for (ObjectView* o : hud_objects(6, kind))
            if (o->number == number && o->namer == gmem_fighter(side)) return o;
        return nullptr;
    }
};

TEST(HudPictures, ThePictureTableFixtureResolvesToItsModels) {
    kit_reset();
    hud_put_system_pictures(4);
    GameRef ref;
    // References are 4 bytes each, so offset 8 is entry 2. With 4 entries its model lies at 16 + 4
    // * 4 + 16 * 2 = 64 bytes from the header, by the same sum as hud_model_of.
    memcpy(&ref, gmem_system_picture_refs() + 8, 4);
    EXPECT_EQ(deref(ref), hud_model_of(2));
    kit_reset();
}

TEST_F(Hud, APictureIsTheModelOfItsEntryAndNothingPastTheLoadedTable) {
    // Replaces the fixture's 300 entries with 10, which makes 9 the last valid picture and 10 the
    // first one past the end.
    hud_put_system_pictures(10);
    Object* o = obj_alloc(nullptr, 5, LINK_END);
    matchobj_point_picture(o, 9);
    EXPECT_EQ(view(o)->picture, 9);
    EXPECT_EQ(view(o)->model, hud_model_of(9));
    // The log may already hold such lines, so they are counted before and after and only the
    // difference is judged. At most one is accepted for the three bad numbers, which also lets the
    // test pass if the message was given earlier.
    char before[65536];
    log_ring_read(before, sizeof before);
    for (int n : {10, 4000, -1}) {
        matchobj_point_picture(o, n);
        EXPECT_EQ(view(o)->model, nullptr) << n;
    }
    char after[65536];
    log_ring_read(after, sizeof after);
    auto count = [](const std::string& text) {
        size_t n = 0;
        for (size_t at = text.find("hud: picture"); at != std::string::npos;
             at = text.find("hud: picture", at + 1))
            ++n;
        return n;
    };
    EXPECT_LE(count(after) - count(before), 1u) << "logged once";
    // Clears the 8-byte header pointer of loaded-set slot 2, so that even entry 0, valid until
    // now, must resolve to no model.
    memset(gmem_effect_file_refs() + 16, 0, 8);
    matchobj_point_picture(o, 0);
    EXPECT_EQ(view(o)->model, nullptr) << "no table loaded";
}

TEST_F(Hud, TheCreatorsMakeTheirPieces) {
    // The marks expected are two for each member from team_current on: size 3 with member 1 gives
    // 2 * (3 - 1) = 4. A team_current at or past the size gives none, as in size 1 with member 3,
    // where the difference would be negative.
    struct Case {
        uint8_t team_mode, team_size, team_current;
        size_t member_marks;
    } cases[] = {{0, 3, 0, 6}, {0, 3, 1, 4}, {2, 2, 2, 0}, {2, 1, 3, 0}, {1, 3, 2, 2}};
    for (const Case& c : cases) {
        obj_reset_all();
        game()->team_mode = c.team_mode;
        fighter(1)->team_size = c.team_size;
        fighter(1)->team_current = c.team_current;
        fighter(1)->groove = 2;
        hud_make_fighter_bars(fighter_record(1));
        const std::vector<ObjectView*> bars = hud_objects(5, HUD_BAR_KIND);
        ASSERT_EQ(bars.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            // Six bars are made: kinds 0 to 3 once each, then kind 4 twice with items 0 and 1.
            EXPECT_EQ(bars[i]->kind, i < 4 ? i : 4);
            EXPECT_EQ(bars[i]->item, i < 4 ? 0 : i - 4);
            EXPECT_EQ(bars[i]->draw_flags, 0x401u);
            EXPECT_EQ(bars[i]->number, 1);
            EXPECT_EQ(bars[i]->namer, gmem_fighter(1));
        }
        const std::vector<ObjectView*> marks = hud_objects(5, HUD_MEMBER_KIND);
        ASSERT_EQ(marks.size(), c.member_marks) << int(c.team_size) << "/" << int(c.team_current);
        for (size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(marks[i]->picture, 56 + i) << "pair " << i / 2;
            EXPECT_TRUE(marks[i]->active);
        }
        ObjectView* maker = first(6, HUD_GAUGE_MAKER_KIND);
        ASSERT_TRUE(maker);
        EXPECT_EQ(maker->number, 1);
        EXPECT_EQ(maker->item, 1);
        EXPECT_EQ(maker->base_model, 2);
    }
    for (uint8_t rank_switch : {0, 1}) {
        obj_reset_all();
        game()->rank_switch = rank_switch;
        hud_make_frame();
        const std::vector<ObjectView*> frame = hud_objects(5, HUD_FRAME_KIND);
        // With the rank switch on the sixth piece, picture 39, is left out; the first five stay in
        // the same order, so one picture table serves both cases.
        ASSERT_EQ(frame.size(), rank_switch ? 5u : 6u);
        frames();
        const int pictures[6] = {3, 7, 13, 17, 9, 39};
        for (size_t i = 0; i < frame.size(); ++i)
            EXPECT_EQ(frame[i]->picture, pictures[i]);
        EXPECT_EQ(frame[4]->draw_flags & 1u, 1u);
        EXPECT_FLOAT_EQ(frame[4]->z, -0.1f);
    }
}

TEST_F(Hud, TheRoundObjectsByModeAndClock) {
    // The last four fields are the counts expected. A time limit of 3 makes one clock object
    // instead of three, the eight counters appear where there is no score, and the win marks are
    // single_rounds for each side when team_mode is 1, so 3 rounds give 6.
    struct Case {
        uint8_t play_mode, rank_switch, time_limit, team_mode, single_rounds;
        size_t clocks, scores, counters, win_marks;
    } cases[] = {
        {2, 0, 2, 0, 0, 3, 1, 0, 0},
        {2, 0, 3, 1, 2, 1, 1, 0, 4},
        {3, 0, 2, 0, 0, 3, 0, 8, 0},
        {1, 1, 2, 1, 3, 3, 0, 8, 6},
    };
    for (const Case& c : cases) {
        obj_reset_all();
        // Made non-zero beforehand, so that the check after the creator proves it was cleared.
        gmem_score_values()[0] = 1;
        game()->play_mode = c.play_mode;
        game()->rank_switch = c.rank_switch;
        game()->time_limit = c.time_limit;
        game()->team_mode = c.team_mode;
        game()->single_rounds = c.single_rounds;
        hud_make_round_objects();
        EXPECT_EQ(gmem_score_values()[0], 0) << "the score record cleared";
        EXPECT_EQ(hud_objects(6, HUD_POINTS_KIND).size(), 1u);
        EXPECT_EQ(hud_objects(6, HUD_CLOCK_KIND).size(), c.clocks);
        EXPECT_EQ(hud_objects(5, HUD_SCORE_KIND).size(), c.scores);
        EXPECT_EQ(hud_objects(5, HUD_SCORE_PIECE_KIND).size(), 12 * c.scores);
        EXPECT_EQ(hud_objects(6, HUD_LABEL_KIND).size(), c.scores);
        EXPECT_EQ(hud_objects(6, HUD_POPUP_KIND).size(), c.scores);
        // The training object is the score's counterpart: one or the other is made, so the two
        // counts add up to 1.
        EXPECT_EQ(hud_objects(6, HUD_TRAINING_KIND).size(), 1 - c.scores);
        EXPECT_EQ(hud_objects(6, HUD_COUNTER_KIND).size(), c.counters);
        EXPECT_EQ(hud_objects(6, HUD_WIN_MARK_KIND).size(), c.win_marks);
        const std::vector<ObjectView*> ratio = hud_objects(6, HUD_RATIO_KIND);
        ASSERT_EQ(ratio.size(), 2u);
        const LayerObjects* lists = reinterpret_cast<LayerObjects*>(gmem_layer_objects());
        // The order is needed because the ratio marks clear the award in the score record. The
        // points, label and pop-up objects share list 6 and must have read it before that happens.
        EXPECT_EQ(reinterpret_cast<Object*>(ratio[1]), lists->last[6]) << "the ratio marks run last";
    }
    // The score shows the fighter of side 1 - (players_in & 1).
    for (uint8_t in : {1, 2, 3}) {
        // Values 1 and 3 have bit 0 set and give side 0; 2 gives side 1.
        obj_reset_all();
        game()->play_mode = 2;
        game()->rank_switch = 0;
        game()->players_in = in;
        hud_make_round_objects();
        EXPECT_EQ(first(5, HUD_SCORE_KIND)->namer, gmem_fighter(1 - (in & 1))) << int(in);
    }
}

TEST_F(Hud, AGrooveZeroGaugeAtOneHundredTwentyFillsTwoSegmentsAndAnEighthPart) {
    for (int side = 0; side < 2; ++side) {
        obj_reset_all();
        gauge(side, 0, 120);
        frames();
        const float x[3] = {-1.1519f, -3.8367f, -6.5186f};
        // A segment holds 56 of the meter, so 120 is 56 + 56 + 8: two full segments and 8/56 of
        // the third, which is level 2.
        const float fill[3] = {1.0f, 1.0f, 8.0f / 56.0f};
        for (int n = 0; n < 3; ++n) {
            ObjectView* s = piece(290, n, side);
            ASSERT_TRUE(s) << n;
            EXPECT_FLOAT_EQ(s->scale[0], fill[n]) << n;
            EXPECT_EQ(s->picture, (side ? 86 : 76) + n);
            // Side 1 mirrors the positions and uses pictures 10 higher than side 0's.
            EXPECT_FLOAT_EQ(s->x, side ? -x[n] : x[n]);
            EXPECT_EQ(s->draw_flags & 0x11u, 0x11u);
        }
        // Piece 1 adds the level to its first picture, 80 + 2 = 82 on side 0, while piece 0 keeps
        // the first picture itself.
        EXPECT_EQ(piece(289, 1, side)->picture, (side ? 90 : 80) + 2) << "level number 2";
        EXPECT_TRUE(piece(289, 1, side)->active);
        EXPECT_EQ(piece(289, 0, side)->picture, side ? 90 : 80);
        EXPECT_TRUE(piece(289, 0, side)->active);
        std::vector<int> frame_pictures;
        for (ObjectView* o : hud_objects(6, HUD_GAUGE_FRAME_KIND))
            frame_pictures.push_back(o->picture);
        EXPECT_EQ(frame_pictures, side ? (std::vector<int>{85, 89}) : (std::vector<int>{75, 79}));
        EXPECT_EQ(hud_objects(6, HUD_GROOVE_MARK_KIND)[0]->picture, side ? 84 : 74);
        EXPECT_TRUE(hud_objects(6, HUD_GAUGE_MAKER_KIND).empty()) << "the maker goes once it made them";
    }
    // The maker takes the groove its fighter has when it runs (the fighter's first frame gives
    // it after the round's set-up made the maker).
    obj_reset_all();
    fighter(0)->groove = 0;
    hud_make_fighter_bars(fighter_record(0));
    fighter(0)->groove = 5;
    frames();
    EXPECT_TRUE(hud_objects(6, 290).empty());
    EXPECT_EQ(hud_objects(6, 300).size(), 1u);
    EXPECT_EQ(hud_objects(6, HUD_GROOVE_MARK_KIND)[0]->picture, 152);
    // Below one level the level number hides; a full segment flickers for 40 frames.
    obj_reset_all();
    // 30 is less than one segment of 56, so the level is 0 and both of its pieces are made but
    // inactive.
    gauge(0, 0, 30);
    EXPECT_FALSE(piece(289, 0)->active);
    EXPECT_FALSE(piece(289, 1)->active);
    // Exactly 56 fills the first segment. Two frames later its texture is shifted by the flicker,
    // and after 60 more the 40 frames have run out and the shift is back to 0.
    fighter(0)->meter = 56;
    frames(2);
    EXPECT_FLOAT_EQ(piece(290, 0)->scroll_u, 0.025f);
    frames(60);
    EXPECT_FLOAT_EQ(piece(290, 0)->scroll_u, 0.0f);
}

TEST_F(Hud, TheOtherGroovesGaugesByMeter) {
    // The meters sit at and just under each gauge's steps. Groove 1 is full at 144 and groove 2 at
    // 192, and both fill by scrolling: 72 / 144 * 0.5 = 0.25. Groove 3 scales up to 100 and stays
    // at 1 beyond it. Groove 4 counts levels of 72, so 100 leaves 28/72 of the second and 216 is
    // full. Groove 5 is full at 72.
    struct Case {
        int groove;
        int16_t meter;
        uint32_t kind;
        int number;
        int picture; // -1: hidden
        float scale_x, scroll_u;
    } cases[] = {
        {1, 72, 292, 0, 96, 1.0f, 0.25f},  {1, 143, 291, 0, -1, 1.0f, 0.0f},
        {1, 144, 291, 0, 100, 1.0f, 0.0f}, {2, 96, 294, 0, 110, 1.0f, 0.25f},
        {2, 192, 294, 0, 111, 1.0f, 0.0f}, {2, 192, 293, 0, 113, 1.0f, 0.0f},
        {3, 50, 296, 0, 122, 0.5f, 0.0f},  {3, 150, 296, 0, 122, 1.0f, 0.0f},
        {3, 0, 295, 0, 124, 1.0f, 0.0f},   {4, 100, 298, 0, 134, 28.0f / 72.0f, 0.0f},
        {4, 216, 298, 0, 134, 1.0f, 0.0f}, {4, 215, 297, 0, 136, 1.0f, 0.0f},
        {4, 216, 297, 0, 137, 1.0f, 0.0f}, {4, 143, 297, 1, 139, 1.0f, 0.0f},
        {4, 143, 297, 2, -1, 1.0f, 0.0f},  {4, 0, 298, 1, -1, 1.0f, 0.0f},
        {5, 36, 300, 0, 154, 0.5f, 0.0f},  {5, 0, 299, 0, 156, 1.0f, 0.0f},
        {5, 0, 299, 1, -1, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        obj_reset_all();
        gauge(0, c.groove, c.meter);
        ObjectView* o = piece(c.kind, c.number);
        ASSERT_TRUE(o) << c.kind << "/" << c.number;
        // A hidden piece still has to exist, as checked above; only its active mark is off, and
        // its other fields are not compared.
        if (c.picture < 0) {
            EXPECT_FALSE(o->active) << c.kind << " at " << c.meter;
            continue;
        }
        EXPECT_TRUE(o->active) << c.kind << " at " << c.meter;
        EXPECT_EQ(o->picture, c.picture) << c.kind << " at " << c.meter;
        EXPECT_FLOAT_EQ(o->scale[0], c.scale_x) << c.kind << " at " << c.meter;
        // A scroll of 0 in the table means that it is not compared.
        if (c.scroll_u) {
            EXPECT_FLOAT_EQ(o->scroll_u, c.scroll_u) << c.kind << " at " << c.meter;
        }
    }
    // The side-1 pictures of a pair.
    obj_reset_all();
    gauge(1, 3, 50);
    EXPECT_EQ(piece(296, 0, 1)->picture, 128);
    EXPECT_FLOAT_EQ(piece(296, 0, 1)->x, 1.405f);
}

TEST_F(Hud, MaxModeShowsOnTheGrooveFiveMarkAndFlames) {
    // The gauge runs its first frame without max mode, so the test sees the pieces change over
    // when max_mode is set. Meter 72 fills the groove 5 bar.
    gauge(1, 5, 72);
    ObjectView* mark = piece(299, 0, 1);
    ObjectView* flames = piece(299, 1, 1);
    ASSERT_TRUE(mark && flames);
    SoundCues sounds;
    // Installed before max_mode is set, since the sound is expected on the very first frame of the
    // mode.
    sounds.install();
    fighter(1)->max_mode = 1080;
    frames();
    EXPECT_EQ(mark->picture, 169);
    EXPECT_FLOAT_EQ(mark->x, 7.98f);
    EXPECT_FLOAT_EQ(mark->y, -7.13f);
    // The mark starts at 0.85 and grows by 0.01875 a frame, so it reaches 1.0 on the eighth frame:
    // 8 * 0.01875 = 0.15. The flames stay hidden for those eight frames and show on the ninth.
    EXPECT_NEAR(mark->scale[0], 0.85f + 0.01875f, 1e-6);
    EXPECT_FALSE(flames->active) << "8 frames hidden";
    EXPECT_EQ(sounds.count(119), 1) << "the flames' sound, 118 + the side";
    frames(7);
    EXPECT_FLOAT_EQ(mark->scale[0], 1.0f);
    EXPECT_FALSE(flames->active);
    frames();
    EXPECT_TRUE(flames->active);
    EXPECT_EQ(flames->picture, 170);
    frames(4);
    EXPECT_EQ(flames->picture, 171);
    EXPECT_FLOAT_EQ(piece(300, 0, 1)->scale[0], 1.0f) << "the bar by the max mode's frames";
    // Half of 1080 while the meter stays at a full 72. Only a bar that follows max_mode drops to
    // 0.5 here; at 1080 both readings would give 1.0.
    fighter(1)->max_mode = 540;
    frames();
    EXPECT_FLOAT_EQ(piece(300, 0, 1)->scale[0], 0.5f);
    fighter(1)->max_mode = 0;
    frames();
    EXPECT_EQ(mark->picture, 168);
    EXPECT_FLOAT_EQ(mark->x, 0.0f);
    EXPECT_FLOAT_EQ(mark->scale[0], 1.0f);
    EXPECT_FALSE(flames->active);
}

TEST_F(Hud, TheBarsFollowTheFighterRecordsFrameByFrame) {
    hud_make_fighter_bars(fighter_record(1));
    frames();
    ObjectView* life = bar(1, 0);
    ObjectView* trail = bar(1, 1);
    ObjectView* guard = bar(1, 2);
    EXPECT_EQ(life->picture, 4);
    EXPECT_EQ(trail->picture, 5);
    EXPECT_EQ(guard->picture, 14);
    EXPECT_EQ(bar(1, 3)->picture, 15);
    // The creator set 0x401; running the life bar added 0x4000.
    EXPECT_EQ(life->draw_flags, 0x4401u);
    EXPECT_FLOAT_EQ(trail->colour[1], 0.75f);
    EXPECT_FLOAT_EQ(life->scroll_u, 0.0f);
    // One row is one frame, and each builds on the one before. The life bar scrolls by half the
    // missing part: at 800 of 1000 that is 0.2 * 0.5 = 0.1. The trail draws the shown health first
    // and then lowers it by 50, so its scroll lags a frame: 950 left by the first row gives 0.025
    // in the second. The guard bar works like the life bar on a maximum of 60, with 200 read as a
    // signed byte.
    struct Step {
        int16_t health;
        uint8_t guard;
        float life_u, life_v, trail_u;
        int16_t shown_after;
        float guard_u;
    } steps[] = {
        {800, 60, 0.1f, 0.0f, 0.0f, 950, 0.0f},
        {700, 30, 0.15f, -0.005f, 0.025f, 900, 0.25f},
        {400, 0, 0.3f, -0.01f, 0.05f, 850, 0.5f},
        {200, 200, 0.4f, -0.015f, 0.075f, 800, 0.5f}, // a negative guard meter reads 0
    };
    for (const Step& s : steps) {
        fighter(1)->health = s.health;
        fighter(1)->guard_meter = s.guard;
        frames();
        EXPECT_NEAR(life->scroll_u, s.life_u, 1e-6) << s.health;
        EXPECT_NEAR(life->scroll_v, s.life_v, 1e-6) << s.health;
        EXPECT_NEAR(trail->scroll_u, s.trail_u, 1e-6) << s.health;
        EXPECT_EQ(fighter(1)->health_shown, s.shown_after);
        EXPECT_NEAR(guard->scroll_u, s.guard_u, 1e-6) << int(s.guard);
    }
    // A full step of 50 would give 180, below the health of 200, so the step has to stop at the
    // health.
    fighter(1)->health_shown = 230;
    frames();
    EXPECT_EQ(fighter(1)->health_shown, 200) << "the trail reaches the health";
    // Groove 3 at or below its danger health shimmers 0 to 6 and back.
    fighter(1)->groove = 3;
    // Equal to the present health, which tests the "at" of "at or below".
    fighter(1)->danger_health = 200;
    std::vector<float> v;
    for (int i = 0; i < 14; ++i) {
        frames();
        v.push_back(life->scroll_v);
    }
    // The scroll is 0.006 less 0.003 for each step of the shimmer: step 1 on the first frame, step
    // 6 on the sixth, and step 0 again on the twelfth.
    EXPECT_NEAR(v[0], 0.006f - 0.003f, 1e-6);
    EXPECT_NEAR(v[5], 0.006f - 0.018f, 1e-6);
    EXPECT_NEAR(v[11], 0.006f, 1e-6);
}

TEST_F(Hud, TheGuardWarningBlinksEveryFourFramesBelowSeventeen) {
    hud_make_fighter_bars(fighter_record(0));
    ObjectView* warning = bar(0, 3);
    // 17 is the highest guard meter that gives no warning; 16, set next, is the first that does.
    fighter(0)->guard_meter = 17;
    frames();
    EXPECT_FALSE(warning->active);
    fighter(0)->guard_meter = 16;
    std::string seen, want;
    for (int i = 0; i < 16; ++i) {
        // The expected letter is taken before the frame runs, because frames() raises the refresh
        // count after the objects have read it.
        want += (game()->refreshes & 4) ? 'D' : 'W';
        frames();
        EXPECT_TRUE(warning->active);
        // Any colour that is neither full nor zero is written as '?', which can never match the
        // expected text.
        seen += warning->colour[1] == 1.0f ? 'W' : warning->colour[1] == 0.0f ? 'D' : '?';
    }
    EXPECT_EQ(seen, want) << "bit 2 of the refresh count";
    // Comparing with the count alone would not show the length of a blink; 16 frames cover two
    // periods of 8, so a whole white and dark run must appear wherever the count started.
    EXPECT_NE(seen.find("WWWWDDDD"), std::string::npos) << seen;
    EXPECT_EQ(warning->draw_flags & 0x400u, 0x400u);
    // The end pieces blink white and red, 4 frames each, once their substate is 2.
    ObjectView* end = nullptr;
    // Searched for directly, because bar() would return the end piece with item 0.
    for (ObjectView* o : hud_objects(5, HUD_BAR_KIND))
        if (o->kind == 4 && o->item == 1) end = o;
    ASSERT_TRUE(end);
    EXPECT_EQ(end->picture, 12);
    end->substate = 2;
    std::string blink;
    // Ten frames, so that the text runs past one full period of 8 and shows the white starting
    // again.
    for (int i = 0; i < 10; ++i) {
        frames();
        blink += end->colour[3] == 0.0f ? 'R' : 'W';
    }
    EXPECT_EQ(blink, "WWWWRRRRWW");
}

TEST_F(Hud, TheClockPenaltyTakesFiveHundredOncePerValueFromEightyNine) {
    // Each case starts from a state in which the penalty applies and changes a single condition;
    // taken is what side 0 should have lost by the end of the clock values below.
    struct Case {
        const char* name;
        void (*set)(void);
        int32_t taken;
    } cases[] = {
        {"a human in versus", [] {}, 1000},
        {"training", [] { game()->play_mode = 3; }, 0},
        {"rank switch", [] { game()->rank_switch = 1; }, 0},
        {"a computer", [] { fighter(0)->computer = 1; }, 0},
        {"the clock held", [] { game()->clock_hold = 5; }, 0},
        {"a super flash", [] { fighter(1)->super_flash = 1; }, 0},
    };
    for (const Case& c : cases) {
        obj_reset_all();
        // Undoes what the previous case's set function changed, so that the cases don't add up.
        game()->play_mode = 2;
        game()->rank_switch = game()->clock_hold = 0;
        fighter(0)->computer = fighter(1)->super_flash = 0;
        fighter(0)->groove_points = 3000;
        game()->round_time = 91;
        hud_make_round_objects();
        // Done after the objects are made. In training the creator would make no score object, and
        // the case would pass without the penalty's own condition being tried.
        c.set();
        // The clock passes 90 without loss and then shows 89 three times and 88 once. Two new
        // values at 500 each make the 1000 expected.
        for (int16_t t : {91, 90, 90, 89, 89, 89, 88}) {
            // Cleared by hand because only list 5 runs here; the ratio marks that normally clear
            // it are in list 6.
            gmem_score_values()[0] = 0;
            game()->round_time = t;
            obj_run_list(5);
        }
        EXPECT_EQ(fighter(0)->groove_points, 3000 - c.taken) << c.name;
        if (c.taken) {
            gmem_score_values()[0] = 0;
            // The clock still stands at 88, so this run must leave the award at 0; 87 below is a
            // new value and sets it.
            obj_run_list(5);
            EXPECT_EQ(gmem_score_values()[0], 0) << "nothing at a value already seen";
            game()->round_time = 87;
            obj_run_list(5);
            EXPECT_EQ(gmem_score_values()[0], 1);
            EXPECT_EQ(gmem_score_values()[1], 2);
            // A single run of list 6 both shows the award in the three objects and ends it, the
            // ratio marks coming last.
            obj_run_list(6);
            EXPECT_EQ(first(6, HUD_POINTS_KIND)->picture, 20) << "the pop-up of a display kind 2";
            EXPECT_EQ(first(6, HUD_LABEL_KIND)->picture, 38);
            EXPECT_EQ(first(6, HUD_POPUP_KIND)->picture, 149);
            EXPECT_EQ(gmem_score_values()[0], 0) << "the ratio marks clear the award";
        }
    }
    // An endless round's clock is one object showing picture 196.
    obj_reset_all();
    game()->time_limit = 3;
    // The last case left the super flash on, which alone would stop the penalty. It is cleared so
    // that the endless round is the only reason the points stay at 3000.
    fighter(1)->super_flash = 0;
    game()->round_time = 60;
    hud_make_round_objects();
    fighter(0)->groove_points = 3000;
    game()->round_time = 10;
    frames();
    EXPECT_EQ(fighter(0)->groove_points, 3000);
    EXPECT_EQ(first(6, HUD_CLOCK_KIND)->picture, 196);
}

TEST_F(Hud, TheClockDigitsTurnRedBelowTen) {
    hud_make_round_objects();
    const std::vector<ObjectView*> digits = hud_objects(6, HUD_CLOCK_KIND);
    ASSERT_EQ(digits.size(), 3u);
    game()->clock_speed = 0;
    // The tenths expected are clock_frames / 8 rounded down: 79 gives 9, 40 gives 5 and 8 gives 1.
    // The times 10 and 9 stand on either side of the change to red.
    struct Case {
        int16_t time, frames;
        int tens, units, tenth;
        int red;
    } cases[] = {{99, 79, 9, 9, 9, 0}, {10, 40, 1, 0, 5, 0}, {9, 8, 0, 9, 1, 1}, {0, 0, 0, 0, 0, 1}};
    for (const Case& c : cases) {
        game()->round_time = c.time;
        game()->clock_frames = c.frames;
        frames();
        EXPECT_EQ(digits[0]->picture, 40 + c.tens) << c.time;
        EXPECT_EQ(digits[1]->picture, 40 + c.units) << c.time;
        EXPECT_EQ(digits[2]->picture, 40 + c.tenth) << c.time << "/" << c.frames;
        EXPECT_FLOAT_EQ(digits[0]->colour[2], c.red ? 0.1875f : 1.0f) << c.time;
    }
}

TEST_F(Hud, TheScoreShowsFourDigitsBelowAThousandAndTheMinusBeforeTheFirst) {
    hud_make_round_objects();
    const std::vector<ObjectView*> pieces = hud_objects(5, HUD_SCORE_PIECE_KIND);
    ASSERT_EQ(pieces.size(), 12u);
    std::vector<uint8_t> hud = kit_table_bytes("match_hud_data");
    // Gives the four rows of minus positions the x values 1 to 4, so the x found on the minus
    // tells which row was used. None of them is 0, which leaves 0 free to mean no minus.
    for (int row = 0; row < 4; ++row) {
        const float x = float(row + 1);
        memcpy(hud.data() + 728 + 12 * row, &x, 4);
    }
    kit_fill_table("match_hud_data", hud.data(), hud.size());
    // At least four digits show, padded with zeros. The minus takes its row by the digits shown:
    // four use the row with x 3, five the one with x 2 and seven the one with x 4.
    struct Case {
        int32_t points;
        const char* shown; // the seven digits, '.' blank
        float minus_x;     // 0: no minus
    } cases[] = {
        {0, "...0000", 0},       {999, "...0999", 0},         {1000, "...1000", 0},
        {12345, "..12345", 0},   {-250, "...0250", 3.0f},     {-45678, "..45678", 2.0f},
        {1234567, "1234567", 0}, {-1234567, "1234567", 4.0f},
    };
    for (const Case& c : cases) {
        fighter(0)->groove_points = c.points;
        obj_run_list(5);
        std::string shown;
        for (int k = 0; k < 7; ++k) {
            if (!pieces[k]->active) {
                shown += '.';
                continue;
            }
            // The first four places count their digit pictures from 21 and the last three from 62,
            // so in 12345 the 1 is picture 22 and the 3 is picture 65.
            const int base = k < 4 ? 21 : 62;
            shown += char('0' + pieces[k]->picture - base);
        }
        EXPECT_EQ(shown, c.shown) << c.points;
        EXPECT_EQ(pieces[11]->active, c.minus_x != 0.0f) << c.points;
        if (c.minus_x != 0.0f) {
            EXPECT_EQ(pieces[11]->picture, 31);
            EXPECT_FLOAT_EQ(pieces[11]->x, c.minus_x) << c.points;
        }
    }
    // Pieces 7 to 10 keep their pictures whatever the score; piece 11 is the minus.
    const int fixed[4] = {32, 33, 35, 37};
    for (int k = 7; k < 11; ++k)
        EXPECT_EQ(pieces[k]->picture, fixed[k - 7]);
}

TEST_F(Hud, CountersWinMarksAndTheRatioMark) {
    // Play mode 3 brings the counters in place of the score, and team mode 1 with two rounds gives
    // each side two win marks.
    game()->play_mode = 3;
    game()->team_mode = 1;
    game()->single_rounds = 2;
    fighter(1)->ranking_stat_1 = 7;
    fighter(1)->rounds_won = 1;
    fighter(1)->current_ratio_extra = 3;
    hud_make_round_objects();
    frames();
    std::vector<ObjectView*> counter;
    for (ObjectView* o : hud_objects(6, HUD_COUNTER_KIND))
        if (o->namer == gmem_fighter(1)) counter.push_back(o);
    ASSERT_EQ(counter.size(), 4u);
    // Piece 0 is the label, and pieces 1 to 3 are the hundreds, tens and units, with digit
    // pictures counted from 240. A 7 shows only the units, 247, and 123 shows 241, 242 and 243.
    EXPECT_EQ(counter[0]->picture, 105) << "side 1's label of 2 or more";
    EXPECT_FALSE(counter[1]->active);
    EXPECT_FALSE(counter[2]->active);
    EXPECT_EQ(counter[3]->picture, 247);
    // A count of exactly 1 has its own label, 238.
    fighter(1)->ranking_stat_1 = 1;
    frames();
    EXPECT_EQ(counter[0]->picture, 238);
    fighter(1)->ranking_stat_1 = 123;
    frames();
    EXPECT_EQ(counter[0]->picture, 105);
    EXPECT_EQ(counter[1]->picture, 241);
    EXPECT_EQ(counter[2]->picture, 242);
    EXPECT_EQ(counter[3]->picture, 243);
    EXPECT_FLOAT_EQ(counter[3]->colour[2], 0.78f);
    fighter(1)->ranking_stat_1 = 0;
    frames();
    for (ObjectView* o : counter)
        EXPECT_FALSE(o->active);
    std::vector<ObjectView*> marks;
    for (ObjectView* o : hud_objects(6, HUD_WIN_MARK_KIND))
        if (o->namer == gmem_fighter(1)) marks.push_back(o);
    ASSERT_EQ(marks.size(), 2u);
    // One round is won out of two, so the two marks must differ.
    EXPECT_EQ(marks[0]->picture, 72);
    EXPECT_EQ(marks[1]->picture, 73);
    EXPECT_FLOAT_EQ(marks[0]->x, 18.0f);
    EXPECT_FLOAT_EQ(marks[1]->x, 24.0f);
    ObjectView* ratio = hud_objects(6, HUD_RATIO_KIND)[1];
    EXPECT_EQ(ratio->picture, 236);
    EXPECT_FLOAT_EQ(ratio->x, 95.85f);
    EXPECT_FLOAT_EQ(ratio->scroll_u, 0.375f);
    // The mode changes after the objects were made, so they have to check it as they run and hide
    // themselves.
    game()->team_mode = 2;
    frames();
    EXPECT_FALSE(ratio->active) << "hidden in three on three";
    EXPECT_FALSE(marks[0]->active) << "win marks only in single play";
}

TEST_F(Hud, BytesOutsideTheTablesShowNothing) {
    hud_make_fighter_bars(fighter_record(0));
    hud_make_frame();
    frames();
    ObjectView* piece_5 = bar(0, 0);
    // Damages live objects and records one field at a time: a bar kind, a frame number and a
    // groove that have no entry. Each object must go inactive instead of reading past its table.
    piece_5->kind = 9;
    first(5, HUD_FRAME_KIND)->number = 200;
    fighter(0)->groove = 7;
    hud_make_fighter_bars(fighter_record(1));
    frames();
    EXPECT_FALSE(piece_5->active);
    EXPECT_FALSE(first(5, HUD_FRAME_KIND, 200)->active);
    ObjectView* mark = nullptr;
    for (ObjectView* o : hud_objects(6, HUD_GROOVE_MARK_KIND))
        if (o->namer == gmem_fighter(0)) mark = o;
    ASSERT_TRUE(mark);
    EXPECT_FALSE(mark->active) << "groove 7 has no mark";
    fighter(0)->groove = -1;
    // The mark is searched for again and the earlier pointer is not used, because a groove of -1
    // frees the object rather than hiding it.
    frames();
    for (ObjectView* o : hud_objects(6, HUD_GROOVE_MARK_KIND))
        EXPECT_NE(o->namer, gmem_fighter(0)) << "no groove frees the mark";
    // A namer that is not a fighter, and a gauge list outside the data.
    ObjectView* life = bar(1, 0);
    // An address inside game memory that is not a fighter record: the bar must hide instead of
    // reading health from there.
    life->namer = gmem_unpack_scratch();
    // Counted beforehand because segments already in the list stay; only new ones would show that
    // the bad list was followed.
    const size_t segments = hud_objects(6, 290).size();
    std::vector<uint8_t> hud = kit_table_bytes("match_hud_data");
    // The address of a local variable, outside game memory. It replaces the first of the six list
    // pointers, groove 0's, while the list's length stays valid, so the pointer alone has to be
    // refused.
    const uint8_t* outside = reinterpret_cast<const uint8_t*>(&hud);
    memcpy(hud.data() + 232, &outside, sizeof outside);
    kit_fill_table("match_hud_data", hud.data(), hud.size());
    fighter(1)->groove = 0;
    hud_make_fighter_bars(fighter_record(1));
    frames();
    EXPECT_FALSE(life->active);
    EXPECT_EQ(hud_objects(6, 290).size(), segments) << "no pieces from a list outside the data";
}

} // namespace
