// Battle mode with two builder fighters: the fight's frame, the round clock, the round's result
// and the match's rules, the round start and the extra logic frame.
#include "draw/layers.h"
#include "game/fighters/cpu.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_sprite.h"
#include "game/flow/flow_views.h"
#include "game/flow/pause.h"
#include "game/flow/tests/flow_fixture.h"
#include "game/testkit/kit_fighter.h"
#include "runtime/objects.h"
#include "online/online_words.h"

namespace {

class FlowBattle : public FlowTest {
  protected:
    // The round calls on list 6 (numbers 0, 2 and 4; their pieces, 5 and up, are linked in front).
    static int round_calls() {
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        int n = 0;
        for (const Object* o = lists->first[6]; o && n < 300; o = view(o)->next)
            n += view(o)->routine == 32 && view(o)->number < 5;
        return n;
    }
    void SetUp() override {
        FlowTest::SetUp();
        // match_hud_data: a clock second's frames less one by clock speed, the round time by
        // time limit.
        std::vector<uint8_t> hud = kit_table_bytes("match_hud_data");
        ASSERT_EQ(hud.size(), 952u);
        const int16_t seconds[4] = {79, 59, 49, 39}, times[4] = {30, 60, 99, 99};
        memcpy(hud.data() + 2 * 424, seconds, sizeof seconds);
        memcpy(hud.data() + 2 * 432, times, sizeof times);
        ASSERT_EQ(kit_fill_table("match_hud_data", hud.data(), hud.size()), 1);
        kit_run_frames(7);
        ASSERT_EQ(game()->mode[0], 1);
        disc_.put_start_up_files();
        for (int c : {3, 12}) {
            kit_put_fighter(disc_, kit_fighter_standard(c));
            kit_set_character(c, KitCharacter{});
        }
    }
    KitDisc disc_;
    // The fight stage of battle mode, a round of 60 seconds between two fighters of full health.
    void to_fight() {
        GameStateView* g = game();
        g->mode_flags = MODE_FLAGS_GAME;
        const uint8_t battle[4] = {2, 1, 2, 2};
        memcpy(g->mode, battle, 4);
        memset(g->phase, 0, 4);
        g->phase[0] = 4;
        g->round = 0;
        g->time_limit = 1;
        g->clock_speed = 1;
        g->players_in = 1;
        g->players_entered = 1;
        flow_round_clock_setup();
        // Fighters 3 and 12 loaded, bound and spawned; they stand on their first frame.
        for (int side = 0; side < 2; ++side) {
            FighterView* f = fighter(side);
            f->next_character = uint8_t(side ? 12 : 3);
            f->next_ratio_extra = 1;
            f->computer = uint8_t(side);
            fighter_load_character_files(fighter_of_side(side));
            fighter_spawn(fighter_of_side(side));
            f->health = f->max_health = 12000;
            f->player_bit = uint8_t(1 << side);
            f->team_size = 1;
            f->active = 1;
        }
        fighter(1)->computer = 1;
    }
};

int g_sprite_ticks;
void count_tick(uint8_t*) {
    ++g_sprite_ticks;
}

// The stage clock's step (StageScreen.effects byte 0) as each training call of a frame saw it.
std::vector<int> g_clock_at_call;
void note_with_clock(const char* call) {
    flow_note(call);
    if (strncmp(call, "training_", 9) == 0) g_clock_at_call.push_back(gmem_stage_screen()[60]);
}

TEST_F(FlowBattle, AFightFramesCallsRunInTheirOrder) {
    to_fight();
    g_sprite_ticks = 0;
    static const FighterSpriteWatch watch = {nullptr, count_tick};
    fighter_sprite_set_watch(&watch);
    battle()->rank_timer = 100;
    game()->players_counting_down = 3;
    pause_menu()->idle_timer = 100;
    pause_menu()->delay = 5;      // the pause check, first of the fight's calls, counts it down
    game()->meter_setting[0] = 2; // side 0's refill: its gauge shows the meter settings ran
    fighter(0)->groove = 0;
    fighter(0)->meter = 10;
    fighter(0)->meter_refill_time = 1;
    uint8_t* stage_clock = gmem_stage_screen() + 60; // StageScreen.effects, byte 0 its step
    stage_clock[0] = 0;
    g_clock_at_call.clear();
    fighters_hooks.training_life_managed = [](int side) {
        note_with_clock("training_life_managed");
        return training_life_managed(side);
    };
    const std::vector<std::string> calls = frame();
    EXPECT_EQ(stage_clock[0], 1) << "the stage clock stepped once";
    EXPECT_EQ(fighter(0)->meter, 11) << "the meter settings refilled side 0 by one";
    EXPECT_EQ(pause_menu()->delay, 4);
    // The computer rank's frame, the colour effects, the stage scroll, the camera, the pushing
    // apart, the hit resolution and the stage clock are real: their work shows below. Both
    // fighters' frames (each asks the training's life claim) come first.
    const std::vector<std::string> fight = {"training_life_managed", "training_life_managed"};
    const auto first = std::find(calls.begin(), calls.end(), "training_life_managed");
    ASSERT_NE(first, calls.end());
    std::vector<std::string> seen;
    for (auto at = first; at != calls.end(); ++at)
        if (std::find(fight.begin(), fight.end(), *at) != fight.end()) seen.push_back(*at);
    ASSERT_GE(seen.size(), fight.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + fight.size()), fight);
    // The stage clock runs after both fighters' frames.
    std::vector<int> clock_seen;
    size_t at_call = 0;
    for (const std::string& call : calls)
        if (call.compare(0, 9, "training_") == 0 && at_call < g_clock_at_call.size()) {
            if (std::find(fight.begin(), fight.end(), call) != fight.end() && clock_seen.size() < 2)
                clock_seen.push_back(g_clock_at_call[at_call]);
            ++at_call;
        }
    EXPECT_EQ(clock_seen, (std::vector<int>{0, 0}));
    EXPECT_EQ(fighter(0)->state[1], 0) << "the fighters stood up from their intros";
    EXPECT_TRUE(std::vector<std::string>(calls.begin(), first).empty()) << "no stand-in before the fight";
    EXPECT_EQ(game()->players_counting_down, 0) << "the game task's side flow ran";
    EXPECT_EQ(fighter(0)->pad, reinterpret_cast<Pad*>(gmem_pad(4))) << "the pads bound";
    EXPECT_EQ(battle()->rank_timer, 99) << "the rank's frame";
    EXPECT_EQ(view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->camera_substate, 1)
        << "the scroll set up";
    int32_t colour_frames;
    memcpy(&colour_frames, gmem_colour_ramp_state(), 4);
    EXPECT_EQ(colour_frames, 1) << "the colour effects' frame";
    // Then the battle layer draws the fighters.
    EXPECT_EQ(g_sprite_ticks, 2);
    EXPECT_EQ(game()->match_frames, 1u);
}

TEST_F(FlowBattle, TheClockRunsBySecondsAndNotWithoutATimeLimit) {
    to_fight();
    game()->time_limit = 2;
    flow_round_clock_setup();
    EXPECT_EQ(game()->round_time, 99);
    EXPECT_EQ(game()->clock_frames, 59);
    kit_run_frames(60);
    EXPECT_EQ(game()->round_time, 98) << "60 frames a second at clock speed 1";
    EXPECT_EQ(game()->clock_frames, 59);

    // Time limits 0 and 1 begin with the second's frames at 0: the first frame takes a second.
    game()->time_limit = 1;
    flow_round_clock_setup();
    EXPECT_EQ(game()->round_time, 60);
    EXPECT_EQ(game()->clock_frames, 0);
    frame();
    EXPECT_EQ(game()->round_time, 59);
    EXPECT_EQ(game()->clock_frames, 59);

    game()->time_limit = 3;
    flow_round_clock_setup();
    EXPECT_EQ(game()->round_time, 99);
    kit_run_frames(300);
    EXPECT_EQ(game()->round_time, 99) << "time limit 3: no clock";
    EXPECT_EQ(game()->time_up, 0);
}

TEST_F(FlowBattle, EqualPercentagesAtTimeUpAreADraw) {
    to_fight();
    GameStateView* g = game();
    g->team_mode = 1;
    g->single_rounds = 2;
    fighter(0)->health = 6000;
    fighter(1)->health = 3000;
    fighter(1)->max_health = 6000;
    g->round_time = 0;
    g->clock_frames = 0;
    frame();
    EXPECT_EQ(g->time_up, 1);
    EXPECT_EQ(g->controls_frozen, 1);
    EXPECT_EQ(g->phase[0], 5) << "round over next";
    EXPECT_EQ(g->round_end_kind, 2);
    EXPECT_EQ(g->winner_side, -1);
    EXPECT_EQ(fighter(0)->round_result, 0xFF);
    EXPECT_EQ(fighter(1)->round_result, 0xFF);
    EXPECT_EQ(fighter(0)->rounds_won, 1) << "in single play both gain a round";
    EXPECT_EQ(fighter(1)->rounds_won, 1);
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    ASSERT_EQ(round_calls(), 1) << "the round call";
    EXPECT_EQ(view(lists->last[6])->item, 2);
}

TEST_F(FlowBattle, OneSideAheadAtTimeUpWinsOnTime) {
    to_fight();
    GameStateView* g = game();
    fighter(1)->health = 11999;
    g->round_time = 0;
    g->clock_frames = 0;
    frame();
    EXPECT_EQ(g->round_end_kind, 3);
    EXPECT_EQ(g->winner_side, 0);
    EXPECT_EQ(fighter(0)->round_result, 1);
    EXPECT_EQ(fighter(1)->round_result, 2);
    EXPECT_EQ(g->last_round_side, 1) << "side 1 had no further member";
}

TEST_F(FlowBattle, ADoubleKnockOutInBothLastRoundsEndsTheMatchForBoth) {
    to_fight();
    GameStateView* g = game();
    fighter(0)->health = -1;
    fighter(1)->health = -5;
    frame();
    EXPECT_EQ(g->round_end_kind, 1);
    EXPECT_EQ(g->last_round_side, 3);
    EXPECT_EQ(g->players_in, 0);
    EXPECT_EQ(g->winner_side, -1);

    // Round over, the round's end and the decision, with fighters whose round has ended (the
    // controls frozen) in their poses.
    g->controls_frozen = 1;
    for (int side = 0; side < 2; ++side) {
        fighter(side)->state[0] = 1;
        fighter(side)->state[1] = 4;
    }
    int frames = 0;
    while (g->mode[2] == 2 && frames < 2000) {
        kit_run_frames(1);
        ++frames;
    }
    EXPECT_EQ(g->mode[2], 3) << "the match flow's set-up step, after " << frames << " frames";
    EXPECT_EQ(g->mode[3], 4);
    EXPECT_EQ(g->phase[0], 0);
    EXPECT_EQ(g->rank_kept_mark, 0);
}

TEST_F(FlowBattle, OnlineADoubleKnockOutRestartsTheSet) {
    to_fight();
    GameStateView* g = game();
    g->play_mode = PLAY_ONLINE;
    g->parts_kept = 0; // no files queued for the next match
    online_match = 1;
    fighter(0)->health = -1;
    fighter(1)->health = -1;
    flow_round_result();
    EXPECT_EQ(g->last_round_side, 3);
    flow_after_round();
    EXPECT_EQ(g->mode[2], 0) << "the game task from game start";
    EXPECT_EQ(g->players_joining, 3);
    EXPECT_EQ(g->draw_flag, 1);
}

TEST_F(FlowBattle, TheWinnersTimeBonus) {
    struct Case {
        uint8_t time_limit;
        int16_t round_time;
        int16_t bonus;
    };
    const Case cases[] = {{3, 99, 1600}, {1, 45, 2200}, {1, -1, 0}, {0, 29, 2900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "limit " << int(c.time_limit) << ", " << c.round_time << " s left");
        to_fight();
        GameStateView* g = game();
        g->time_limit = c.time_limit;
        g->round_time = c.round_time;
        g->winner_side = 0;
        fighter(0)->round_result = 1;
        fighter(0)->health = 7000;
        fighter(1)->round_result = 2;
        fighter(1)->health = -1;
        flow_next_round();
        EXPECT_EQ(fighter(0)->time_bonus, c.bonus);
        EXPECT_EQ(fighter(0)->next_health, 7000) << "the winner keeps its health";
        EXPECT_EQ(fighter(1)->time_bonus, 0);
        EXPECT_EQ(fighter(1)->next_health, 12000);
        EXPECT_EQ(g->round, 1);
        EXPECT_EQ(g->phase[0], 1) << "round set-up next";
        EXPECT_EQ(*gmem_screen_request(), 8) << "the team faces";
    }
}

TEST_F(FlowBattle, TheRoundStartsTimerIsOneAgainstTheComputersFortyFiveOrFortySixInRoundZero) {
    struct Case {
        uint8_t character;
        uint8_t computer;
        uint8_t round;
        int16_t timer;
        int calls;
    };
    const Case cases[] = {
        {45, 1, 0, 1, 0}, {46, 1, 0, 1, 0}, {46, 1, 1, 120, 0}, {45, 0, 0, 120, 1}, {12, 1, 0, 120, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fighter " << int(c.character) << " computer " << int(c.computer)
                                        << " round " << int(c.round));
        to_fight();
        GameStateView* g = game();
        obj_free_all();
        g->phase[0] = 3;
        g->phase[1] = 2;
        g->round = c.round;
        fighter(1)->character = c.character;
        fighter(1)->computer = c.computer;
        frame();
        EXPECT_EQ(g->phase[1], 3);
        int16_t timer;
        memcpy(&timer, g->screen + 6, 2);
        EXPECT_EQ(timer, c.timer);
        EXPECT_EQ(round_calls(), c.calls) << "the round call";
    }
}

// The stand-in fighters of the extra-logic-frame test: the first logic frame makes a drawn
// object; the second sees whether the DrawTable was built between them.
int g_updates;
uint16_t g_drawn_at_second;
uint16_t drawn_count(void) {
    const DrawTable* table = reinterpret_cast<const DrawTable*>(gmem_sprite3d_state());
    uint16_t n = 0;
    for (uint32_t group = 0; group < DRAW_GROUPS; ++group)
        n = uint16_t(n + table->counts[group]);
    return n;
}
// The computer fighter's step, once a logic frame.
void update_both_twice(Fighter*) {
    if (++g_updates == 1) {
        Object* o = obj_alloc(nullptr, 0, LINK_END);
        if (o) o->active = 1;
    } else {
        g_drawn_at_second = drawn_count();
    }
}

TEST_F(FlowBattle, AnExtraLogicFrameRunsTheLogicTwiceAndTheDrawingOnce) {
    to_fight();
    frame();
    const uint16_t before = drawn_count();
    g_updates = 0;
    cpu_set_step_watch(update_both_twice);
    game()->speed_level = 8; // an extra logic frame every frame
    game()->extra_every = game()->extra_countdown = 1;
    battle()->rank_timer = 100;
    uint8_t* stage_clock = gmem_stage_screen() + 60; // StageScreen.effects, byte 0 its step
    stage_clock[0] = 0;
    const std::vector<std::string> calls = frame();
    EXPECT_EQ(g_updates, 2);
    EXPECT_EQ(battle()->rank_timer, 98) << "the rank's frame twice";
    EXPECT_EQ(stage_clock[0], 2) << "the stage clock stepped twice";
    EXPECT_EQ(game()->extra_logic_frame, 0);
    EXPECT_EQ(game()->last_logic_frame, 1);
    EXPECT_EQ(g_drawn_at_second, before) << "no DrawTable between the logic frames";
    EXPECT_EQ(drawn_count(), before + 1) << "the DrawTable built after them";
    const DrawLayerQueue* q = draw_layer_queue();
    EXPECT_EQ(std::count(q->scene_layers, q->scene_layers + q->scene_layer_count, 0), 1)
        << "draw layer 0 once";
    EXPECT_EQ(game()->match_frames, 2u) << "one game frame each";
}

TEST_F(FlowBattle, TheFinishEffectIsShownOnceWithItsHold) {
    to_fight();
    GameStateView* g = game();
    obj_free_all();
    g->finish_effect = 2;
    fighter(1)->health = -1;
    frame();
    EXPECT_EQ(g->winner_side, 0);
    EXPECT_EQ(g->clock_hold, 110);
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    EXPECT_EQ(lists->count[5], 3) << "three finish pieces";
    EXPECT_EQ(round_calls(), 1) << "and the round call";
    // Each finish effect's sounds on its frame: 1 the burst's 134 and 106; 2 105 and 104 (its
    // round call's 133 comes 15 frames later); 3 its round call's 133, then 104; 4 and 5 108 and
    // 157 (no round call).
    const std::vector<std::string> sounds[6] = {{},
                                                {"common 134", "common 106"},
                                                {"common 105", "common 104"},
                                                {"common 133", "common 104"},
                                                {"common 108", "common 157"},
                                                {"common 108", "common 157"}};
    for (int effect = 1; effect <= 5; ++effect) {
        SetUp();
        to_fight();
        kit_name_sound_requests();
        flow_settings()->sound_effects = 1;
        obj_free_all();
        game()->finish_effect = uint8_t(effect);
        fighter(1)->health = -1;
        frame();
        EXPECT_EQ(kit_sound_requests(), sounds[effect]) << effect;
    }
}

} // namespace
