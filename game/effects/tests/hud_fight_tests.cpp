// A builder fight through battle mode with the HUD's objects and the point panels: side 0 walks
// in and punches side 1 out. The HUD follows the fighter records every frame and reaches the
// frame's capture (the gauge frames drawn in collect mode and aligned, the mode words cleared
// after each draw); the first attack, the combos and the round-end bonuses, which battle mode's
// round end computes, are shown and paid through the flow's groove-point award. The
// determinism check runs the fight with run flag 0x400 set and clear.
#include "draw/clipper.h"
#include "draw/draw2d.h"
#include "draw/tests/mesh_fixture.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/matchobj.h"
#include "game/fighters/tests/knockout_script.h"
#include "game/testkit/kit_stage.h"
#include "hud_fixture.h"
#include <map>

namespace {

enum : uint32_t { PICTURES = 300, MODEL_ROOM = 512 };

// Flat models at depth 100 in front of the flat camera: a square, and a gauge frame (a tall
// quad whose outer end slants outwards on its side) that the alignment finds an edge in.
std::vector<uint8_t> square_model(void) {
    Rec r;
    r.shape.radius = 12.0f;
    r.shape.centre[2] = -100.0f;
    r.shape.lighting = -1;
    r.strips.push_back(
        Strip{GOURAUD_STRIP, {mv(0, 0, -100), mv(8, 0, -100), mv(0, -8, -100), mv(8, -8, -100)}});
    return build({r});
}
std::vector<uint8_t> frame_model(float f) {
    Rec r;
    r.shape.radius = 30.0f;
    r.shape.centre[2] = -100.0f;
    r.shape.lighting = -1;
    r.strips.push_back(Strip{
        GOURAUD_STRIP, {mv(0, 0, -100), mv(f * 10, 0, -100), mv(f * 2, -20, -100), mv(f * 12, -20, -100)}});
    return build({r});
}

// The system picture table of the fight: models in the unpack scratch, the gauge frames' four
// pictures framing their side.
void put_fight_pictures(void) {
    uint8_t* header = gmem_unpack_scratch() + 0x100000;
    uint8_t* table = header + 16;
    uint8_t* models = table + 4 * PICTURES;
    const GameRef table_ref = gmem_ref_of_plain(table);
    const uint32_t count = PICTURES;
    memcpy(header, &table_ref, 4);
    memcpy(header + 4, &count, 4);
    const std::vector<uint8_t> square = square_model(), left = frame_model(1.0f), right = frame_model(-1.0f);
    for (uint32_t n = 0; n < PICTURES; ++n) {
        const std::vector<uint8_t>& m = n == 75 || n == 79 ? left : n == 85 || n == 89 ? right : square;
        uint8_t* at = models + MODEL_ROOM * n;
        memcpy(at, m.data(), m.size());
        const GameRef ref = gmem_ref_of_plain(at);
        memcpy(table + 4 * n, &ref, 4);
    }
    memcpy(gmem_effect_file_refs() + 16, &header, sizeof header);
}

int g_pictures = 1; // 0: the fight without the system pictures (its HUD draws nothing)

// Before each frame of entering the fight: the image's fixtures, and the pictures once the
// scene's set-up has emptied the loaded sets (the round's set-up makes the HUD after it).
void entering(void) {
    // The kit's program has no window: the power-on leaves the display empty, so the fight gets
    // a 640 x 480 screen, as the frame's task of a window would give it.
    draw_display_state()->width = 640;
    draw_display_state()->height = 480;
    matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
    put_launch_row();
    hud_put_gauge_lists();
    uint8_t* header;
    memcpy(&header, gmem_effect_file_refs() + 16, sizeof header);
    if (g_pictures && !header && view(game_state())->phase[0] >= 1) put_fight_pictures();
}

KitFightScript fight_script(uint32_t rules) {
    KitFightScript script = knockout_script();
    script.options.groove[0] = 0;
    script.options.groove[1] = 5;
    script.options.rules = rules;
    script.options.entering_frame = entering;
    script.before_frame = [](int frame) {
        if (frame == 0) view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->meter = 120;
    };
    return script;
}

// The panels' payments as the flow's award saw them: who, how much, and the groove points
// before and after.
struct Payment {
    int side;
    int32_t points, before, after;
};
std::vector<Payment> g_payments;
void (*g_award)(Fighter*, int32_t, int32_t);
void watched_award(Fighter* f, int32_t points, int32_t kind) {
    const int32_t before = view(f)->groove_points;
    g_award(f, points, kind);
    if (kind == -1)
        g_payments.push_back(
            {f == reinterpret_cast<Fighter*>(gmem_fighter(1)), points, before, view(f)->groove_points});
}

ObjectView* row_head(int side, int row) {
    return view(view(reinterpret_cast<Object**>(gmem_score_rows())[side])->awards_panels[row]);
}

// The objects of lists 5 and 6 that the frame draws (shown, with a model).
int drawn_hud_objects(void) {
    int n = 0;
    const LayerObjects* lists = reinterpret_cast<LayerObjects*>(gmem_layer_objects());
    for (int list = 5; list <= 6; ++list)
        for (Object* o = lists->first[list]; o; o = o->next)
            n += view(o)->active && view(o)->model;
    return n;
}

ObjectView* gauge_piece(uint32_t kind, int number, int side) {
    for (ObjectView* o : hud_objects(6, kind))
        if (o->number == number && o->namer == gmem_fighter(side)) return o;
    return nullptr;
}

// The strips of a fight's first frames, and how many HUD objects each frame drew.
struct FirstFrames {
    std::vector<size_t> strips;
    std::vector<int> hud;
    int draws = 0;
};
FirstFrames first_frames(const KitFightScript& script, int frames) {
    kit_reset();
    FirstFrames out;
    KitFight fight(script.fighters[0], script.fighters[1], script.options);
    if (!fight.ready()) return out;
    fight.press(0, script.words[0]);
    for (int frame = 0; frame < frames; ++frame) {
        script.before_frame(frame);
        fight.run(1);
        out.strips.push_back(kit_last_strips().size());
        out.hud.push_back(drawn_hud_objects());
    }
    out.draws = fight.random_draws();
    kit_reset();
    return out;
}

TEST(HudFight, TheHudAndThePanelsThroughABuilderFight) {
    kit_reset();
    g_pictures = 1;
    const KitFightScript script = fight_script(RULES_ORDINARY);
    g_payments.clear();
    int round_end = -1, first_attack_shown = -1, combo_shown = 0, knocked_out = -1;
    std::map<int, int> bonus_rows; // award kind -> the value shown
    int32_t winner_points_at_knock_out = 0, match_bonus = -1, finish_row = -1;
    int32_t panel[5] = {};
    {
        KitFight fight(script.fighters[0], script.fighters[1], script.options);
        ASSERT_EQ(fight.ready(), 1);
        g_award = effects_hooks.flow_add_groove_points;
        effects_hooks.flow_add_groove_points = watched_award;
        fight.press(0, script.words[0]);
        GameStateView* g = view(game_state());
        EXPECT_EQ(hud_objects(5, HUD_BAR_KIND).size(), 12u);
        EXPECT_EQ(hud_objects(5, HUD_FRAME_KIND).size(), 6u);
        EXPECT_EQ(hud_objects(6, 4).size(), 2u) << "the panels' watchers";
        int frame = 0;
        for (; frame < 3000 && g->phase[0] >= 4; ++frame) {
            script.before_frame(frame);
            fight.run(1);
            if (frame == 0) {
                // Side 0's groove 0 gauge at 120: two full segments and 8/56 of the third.
                ASSERT_TRUE(gauge_piece(290, 2, 0) && gauge_piece(289, 1, 0) && gauge_piece(300, 0, 1))
                    << hud_objects(6, 290).size() << " segments";
                EXPECT_FLOAT_EQ(gauge_piece(290, 0, 0)->scale[0], 1.0f);
                EXPECT_FLOAT_EQ(gauge_piece(290, 1, 0)->scale[0], 1.0f);
                EXPECT_FLOAT_EQ(gauge_piece(290, 2, 0)->scale[0], 8.0f / 56.0f);
                EXPECT_EQ(gauge_piece(289, 1, 0)->picture, 82);
                EXPECT_EQ(gauge_piece(300, 0, 1)->picture, 166) << "side 1's groove 5 bar";
                // The gauge frames were drawn in collect mode and aligned on their sides.
                EXPECT_EQ(draw_gauge_records.edge[0].set, 1);
                EXPECT_EQ(draw_gauge_records.edge[1].set, 1);
                const DrawMeshModes none = {};
                EXPECT_EQ(memcmp(&draw_mesh_modes, &none, sizeof none), 0)
                    << "no mode word left after the frame";
            }
            // The life bars follow the records frame by frame.
            for (int side = 0; side < 2; ++side) {
                const FighterView* f = fight.fighter(side);
                for (ObjectView* o : hud_objects(5, HUD_BAR_KIND))
                    if (o->namer == gmem_fighter(side) && o->kind == 0 && f->max_health > 0) {
                        ASSERT_NEAR(o->scroll_u, (1.0f - float(f->health) / float(f->max_health)) * 0.5f,
                                    1e-6)
                            << "frame " << frame;
                    }
            }
            for (int r = 0; r < 3; ++r) {
                const ObjectView* h = row_head(0, r);
                if (!h->active) continue;
                if (h->award_kind == 0 && first_attack_shown < 0) first_attack_shown = frame;
                if (h->award_kind == 3 && h->count >= 2) combo_shown = 1;
                if (h->award_kind >= 25 && h->award_kind <= 29) bonus_rows[h->award_kind] = h->value;
                if (h->award_kind >= 31 && h->award_kind <= 42) finish_row = h->value;
            }
            if (knocked_out < 0 && fight.fighter(1)->health < 0) {
                knocked_out = frame;
                winner_points_at_knock_out = fight.fighter(0)->groove_points;
            }
            if (knocked_out >= 0 && match_bonus < 0 && g->phase[0] == 6) {
                match_bonus = fight.fighter(0)->match_bonus;
                memcpy(panel, gmem_score_panel(), sizeof panel);
            }
        }
        round_end = frame;
        effects_hooks.flow_add_groove_points = g_award;
        ASSERT_GE(knocked_out, 0) << "knocked out";
        EXPECT_LT(round_end, 3000) << "battle mode left the round";
        EXPECT_GT(first_attack_shown, 72) << "the first attack's row, once side 0 reached side 1";
        EXPECT_EQ(combo_shown, 1) << "a combo row";
        int32_t reported;
        memcpy(&reported, gmem_score_shown(), 4);
        EXPECT_GT(reported, 0) << "the knock-out's points reported by the hit code";
        EXPECT_EQ(finish_row, reported) << "the finish's row shows them";
        // Battle mode's round end made the winner's bonuses: full health, the best combo and the
        // clean win of the round it kept, and their rows showed.
        const FighterView* w = fight.fighter(0);
        EXPECT_EQ(panel[1], w->health == w->max_health ? 50000 : 0);
        EXPECT_GT(panel[2], 0) << "the best combo's bonus";
        EXPECT_EQ(panel[3], g->rank_kept_mark * 10000 + 10000)
            << "mark " << int(g->rank_kept_mark) << ", ratio 1";
        EXPECT_EQ(match_bonus, panel[0] + panel[1] + panel[2] + panel[3]);
        EXPECT_EQ(bonus_rows.count(29), 1u);
        EXPECT_EQ(bonus_rows[29], panel[2]);
        EXPECT_EQ(bonus_rows.count(28), 1u);
        EXPECT_EQ(bonus_rows[28], panel[3]);
        // Every row paid landed in the groove points through the award.
        int32_t after_knock_out = 0;
        ASSERT_FALSE(g_payments.empty());
        int first_attack_paid = 0;
        for (const Payment& p : g_payments) {
            EXPECT_EQ(p.side, 0) << "side 1 earned nothing";
            EXPECT_EQ(p.after - p.before, p.points);
            first_attack_paid += p.points == 5000;
        }
        EXPECT_EQ(first_attack_paid, 1) << "the first attack's 5000, once";
        for (size_t i = 0; i < g_payments.size(); ++i)
            if (g_payments[i].before >= winner_points_at_knock_out) after_knock_out += g_payments[i].points;
        EXPECT_GE(after_knock_out, panel[2] + panel[3]) << "the bonuses paid at the round's end";
        kit_reset();
    }
    // The HUD's and the panels' pieces reach the capture: without the system pictures the same
    // frames draw exactly as many strips fewer as HUD objects were shown with a model.
    const FirstFrames with = first_frames(script, 160);
    g_pictures = 0;
    const FirstFrames bare = first_frames(script, 160);
    g_pictures = 1;
    ASSERT_EQ(with.strips.size(), 160u);
    ASSERT_EQ(bare.strips.size(), 160u);
    for (size_t i = 0; i < with.strips.size(); ++i) {
        EXPECT_GT(with.hud[i], 20) << "frame " << i;
        EXPECT_EQ(bare.hud[i], 0);
        EXPECT_EQ(with.strips[i], bare.strips[i] + size_t(with.hud[i])) << "frame " << i;
    }
    EXPECT_EQ(with.draws, bare.draws) << "the HUD and the panels draw no random numbers";
    // The determinism check with run flag 0x400 set and clear, twice and through a save taken
    // while the first attack's row shows.
    for (uint32_t rules : {uint32_t(RULES_ORDINARY), uint32_t(RULES_ORDINARY & ~uint32_t(RULE_SIDE_POOL))}) {
        SCOPED_TRACE(rules);
        const KitFightScript s = fight_script(rules);
        KitCheck check = kit_fight_check_twice(s, round_end);
        EXPECT_EQ(check.equal, 1) << check.report;
        check = kit_fight_check_save_load(s, first_attack_shown + 20, round_end - first_attack_shown - 20);
        EXPECT_EQ(check.equal, 1) << check.report;
    }
    kit_reset();
}

// Scenery, HUD and point panels at once: the builder fight on a kit stage shows the stage's
// parts, the HUD's pieces and the panels together, and the determinism check passes on it with
// the side pool's rule set and clear.
KitFightScript staged_script(uint32_t rules) {
    KitFightScript script = fight_script(rules);
    script.options.stage = 4;
    script.before_fight = [] { kit_put_stage(kit_stage_standard(4)); };
    script.before_frame = [](int frame) {
        if (frame == 0) {
            view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->meter = 120;
            kit_stage_respawn(); // the model file bound (a scene set-up clears it)
        }
    };
    return script;
}

TEST(HudFight, StagePartsHudAndPanelsShowTogetherAndTheFightIsDeterministic) {
    for (uint32_t rules : {uint32_t(RULES_ORDINARY), uint32_t(RULES_ORDINARY & ~RULE_SIDE_POOL)}) {
        SCOPED_TRACE(rules);
        kit_reset();
        g_pictures = 1;
        const KitFightScript script = staged_script(rules);
        script.before_fight();
        {
            KitFight fight(script.fighters[0], script.fighters[1], script.options);
            ASSERT_EQ(fight.ready(), 1);
            fight.press(0, script.words[0]);
            int first_row = -1;
            for (int frame = 0; frame < 200; ++frame) {
                script.before_frame(frame);
                fight.run(1);
                for (int r = 0; r < 3 && first_row < 0; ++r)
                    if (row_head(0, r)->active) first_row = frame;
            }
            EXPECT_FALSE(kit_stage_parts().empty()) << "the stage's parts";
            EXPECT_GT(drawn_hud_objects(), 0) << "the HUD's pieces drawn";
            EXPECT_EQ(hud_objects(6, 4).size(), 2u) << "the panels' watchers";
            EXPECT_GE(first_row, 0) << "a panel row shown";
        }
        KitCheck check = kit_fight_check_twice(script, 300);
        EXPECT_EQ(check.equal, 1) << check.report;
        check = kit_fight_check_save_load(script, 120, 120);
        EXPECT_EQ(check.equal, 1) << check.report;
    }
    kit_reset();
}

} // namespace
