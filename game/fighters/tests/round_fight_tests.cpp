// A whole round between two builder fighters through battle mode: the intros, a hold throw whose
// victim mashes while it runs groove 5's max mode, a super from its command whose touches knock
// the victim out, the poses' end and battle mode leaving the round, with part objects worn all
// the way into the frame's draw table, and the random draws of the frames counted. The determinism check runs
// it twice and through a save in the hold and one in max mode.
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/tests/descriptor_row.h"
#include "game/fighters/tests/parts_fixture.h"
#include "game/fighters/tests/throw_fixture.h"
#include "game/testkit/kit_fight.h"

namespace {

enum : int { SUPER_FRAME = 60, ROUND_FRAMES_CAP = 2500 };

int g_intros, g_supers;
int g_wear_parts = 1; // 0 only for the strips' comparison run

void counted_intro(Fighter* fighter) {
    ++g_intros;
    kit_plain_row(3)->intro_pose(fighter);
}

// The super: pays the gauge as it starts, then the attacking frames for a while (the hit-stop of
// each touch holds it), then standing.
void super_steps(Fighter* fighter) {
    FighterView* f = view(fighter);
    if (f->state[3] == 0) {
        fighter_meter_pay_super(fighter);
        f->wait_timer = 24;
        f->state[3] = 1;
        anim_set_fighter(fighter, 0, ANIM_ATTACKS);
        return;
    }
    anim_step_fighter(fighter);
    if (--f->wait_timer <= 0) fighter_return_to_stand(fighter);
}

const uint16_t QCF_K[] = {2, 6, 0x2004, 0x70};
void super_start(Fighter* fighter, CommandInput* input) {
    ++g_supers;
    cmd_take_kick_level(fighter, input);
}
void check_super(Fighter* fighter) {
    cmd_check_super(fighter, 1, QCF_K, 0, super_start);
}

void use_round_row(void) {
    FighterDescriptor row = *kit_plain_row(3); // the plain row
    row.intro_pose = counted_intro;
    row.command_check = check_super;
    row.special_steps = super_steps;
    row.throw_steps = hold_steps;
    use_descriptor_row(3, row);
}

// Frame 0 brings the fighters within reach, gives side 0 its throws and both fighters their
// parts; frame 1 fills side 1's groove 5 gauge (max mode); SUPER_FRAME gives side 0 a level-1
// super's gauge. The descriptor row and the launch row (the knocked-out fighter falls and lies)
// are program state and image: set before every frame.
void before_frame(int frame) {
    use_round_row();
    put_launch_row();
    Fighter* a = reinterpret_cast<Fighter*>(gmem_fighter(0));
    Fighter* b = reinterpret_cast<Fighter*>(gmem_fighter(1));
    if (frame == 0) {
        view(a)->x_fixed = -20 * 0x10000;
        view(b)->x_fixed = 20 * 0x10000;
        view(a)->throw_punch = view(a)->throw_kick = THROW_ENTRY;
        if (g_wear_parts) {
            fighter_attach_parts_kind269(a);
            fighter_attach_part_kind131(b);
        }
    }
    if (frame == 1) fighter_meter_add(b, 72);
    if (frame == SUPER_FRAME) view(a)->meter = 120;
}

void append(std::vector<uint16_t>& words, const std::vector<uint16_t>& more) {
    words.insert(words.end(), more.begin(), more.end());
}

KitFightScript round_script(void) {
    KitFightScript script;
    for (int side = 0; side < 2; ++side) {
        KitFighter k = with_part_animations(side ? boxer(12) : throw_thrower(3));
        k.hits[1].damage = 2;        // 100 to 300 by the attacker's level
        k.hits[1].freeze_row = 3;    // three frames of hit-stop either side
        k.hits[1].hit_id = 0x81;     // never held: each touching frame hits
        k.hits[1].stun_points = 255; // no dizzy: a dizzied fighter cannot be hit
        for (auto& bank : k.banks)
            for (KitAnimation& a : bank)
                for (KitFrame& f : a.frames) {
                    f.tail[6] = 5; // every frame names part animations 5 and 7
                    f.tail[7] = 7;
                }
        while (k.models.size() < 190) // the falling part's models 170 and 180
            k.models.push_back(k.models[0]);
        script.fighters[side] = k;
    }
    script.options.groove[1] = 5;
    script.before_frame = before_frame;
    // Side 0: the grab at frame 6, the super's command after the hold.
    script.words[0] = kit_motion("n", 1, 6);
    append(script.words[0], kit_motion("f+HP", 1, 1));
    append(script.words[0], kit_motion("n", 1, SUPER_FRAME - 7 + 4));
    append(script.words[0], kit_motion("qcf+HK", 1));
    append(script.words[0], kit_motion("n", 1, 40));
    // Side 1 mashes a button from frame 12 on: 2 off the hold's wait a frame.
    script.words[1] = kit_motion("n", 0, 12);
    for (int i = 0; i < 20; ++i) {
        script.words[1].push_back(0x100);
        script.words[1].push_back(0);
    }
    return script;
}

// The fighters' parts in the frame's draw table.
int parts_drawn(void) {
    int n = 0;
    const DrawTable* t = reinterpret_cast<const DrawTable*>(gmem_sprite3d_state());
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    for (const Object* o = lists->first[0]; o; o = view(o)->next) {
        const uint32_t kind = view(o)->routine;
        if (kind != 269 && kind != 270 && kind != 131) continue;
        for (int g = 0; g < 8; ++g)
            for (int i = 0; i < t->counts[g]; ++i)
                n += t->entries[g][i] == o;
    }
    return n;
}

// The strips the capture got in each of a fight's first frames.
std::vector<size_t> strips_of_first_frames(const KitFightScript& script, int frames) {
    kit_reset();
    std::vector<size_t> out;
    use_round_row();
    put_launch_row();
    KitFight fight(script.fighters[0], script.fighters[1], script.options);
    if (!fight.ready()) return out;
    fight.press(0, script.words[0]);
    fight.press(1, script.words[1]);
    for (int frame = 0; frame < frames; ++frame) {
        script.before_frame(frame);
        fight.run(1);
        out.push_back(kit_last_strips().size());
    }
    kit_reset();
    return out;
}

TEST(RoundFight, IntrosAThrowASuperAndAKnockOutThenBattleModeGoesOnDeterministically) {
    kit_reset();
    throw_hold_log_reset();
    const KitFightScript script = round_script();
    g_intros = g_supers = 0;
    int hold_save = -1, max_save = -1, round_end = -1;
    {
        use_round_row(); // the intros run before the fight's first frame
        put_launch_row();
        KitFight fight(script.fighters[0], script.fighters[1], script.options);
        ASSERT_EQ(fight.ready(), 1);
        EXPECT_GT(g_intros, 0) << "the intro played";
        fight.press(0, script.words[0]);
        fight.press(1, script.words[1]);
        GameStateView* g = view(game_state());
        int hold_frames = 0, super_frames = 0, drawn = 0, frame = 0, knocked_out = -1;
        int was_holding = 0, hold_draws = 0, super_draws = 0, super_frames_to_knock_out = 0;
        int poses_ended = 0, win_pose = 0, knocked_out_pose = 0, decided = 0;
        int meter_before_super = -1, meter_in_super = 1000;
        for (; frame < ROUND_FRAMES_CAP && g->phase[0] >= 4; ++frame) {
            script.before_frame(frame);
            fight.clear_draws();
            fight.run(1);
            const int draws = fight.random_draws();
            FighterView* a = fight.fighter(0);
            FighterView* b = fight.fighter(1);
            const int holding = a->throw_role == 1 && a->state[2] == 3 && a->state[3] == 1;
            hold_frames += holding;
            if (holding && was_holding) hold_draws += draws; // the frame it began drew the order
            was_holding = holding;
            if (holding && a->wait_timer < 30 && hold_save < 0) hold_save = frame + 1;
            const int in_super = a->state[1] == 0 && a->state[2] == 8;
            if (!in_super && !super_frames) meter_before_super = a->meter;
            if (in_super) meter_in_super = std::min(meter_in_super, int(a->meter));
            super_frames += in_super;
            if (in_super && b->health >= 0) {
                ++super_frames_to_knock_out;
                super_draws += draws;
            }
            if (in_super && hold_save > 0 && b->max_mode > 0 && max_save < 0) max_save = frame + 1;
            drawn += parts_drawn();
            if (b->health < 0 && knocked_out < 0) knocked_out = frame;
            if (knocked_out >= 0) {
                poses_ended |= g->poses_ended;
                win_pose |= a->state[1] == 4;
                knocked_out_pose |= b->state[1] == 6;
                decided |= g->last_round_side != 0;
            }
        }
        round_end = frame;
        EXPECT_GT(hold_frames, 5);
        EXPECT_LT(hold_frames, 40) << "the mashing shortened the hold";
        EXPECT_EQ(throw_hold_log()->count, 1u) << "the hold logged its step";
        EXPECT_EQ(hold_draws, 0) << "the throw fixes the update order: no draw in the hold";
        EXPECT_EQ(g_supers, 1);
        EXPECT_GT(super_frames, 10) << "the super ran its steps";
        EXPECT_GE(meter_before_super, 120);
        EXPECT_LE(meter_in_super, meter_before_super - 100)
            << "the level-1 super paid 2 x 56 (its touches gain a little back)";
        ASSERT_GE(knocked_out, 0) << "knocked out within the cap";
        EXPECT_GT(super_frames_to_knock_out, 10) << "the super's touches knocked the victim out";
        EXPECT_EQ(super_draws, super_frames_to_knock_out) << "the update order's draw alone each frame";
        EXPECT_EQ(fight.fighter(1)->health, -1);
        EXPECT_GE(fight.fighter(0)->health, 0) << "the winner stands";
        EXPECT_EQ(win_pose, 1) << "the winner's pose (1, 4)";
        EXPECT_EQ(knocked_out_pose, 1) << "the loser lies knocked out (1, 6)";
        EXPECT_NE(poses_ended, 0) << "the poses ended";
        EXPECT_EQ(decided, 1) << "the round decides the match";
        EXPECT_LT(round_end, ROUND_FRAMES_CAP) << "battle mode leaves the round";
        EXPECT_GT(drawn, 2 * knocked_out) << "the parts in the frame's draw table all along";
        kit_reset();
    }
    // The parts' pieces reach the capture: the same frames without them draw three strips fewer
    // (each of the three parts' models is one piece).
    const std::vector<size_t> worn = strips_of_first_frames(script, 40);
    g_wear_parts = 0;
    const std::vector<size_t> bare = strips_of_first_frames(script, 40);
    g_wear_parts = 1;
    ASSERT_EQ(worn.size(), 40u);
    ASSERT_EQ(bare.size(), 40u);
    for (size_t i = 0; i < worn.size(); ++i)
        EXPECT_EQ(worn[i], bare[i] + 3) << "frame " << i;
    ASSERT_GT(hold_save, 0) << "the hold was reached";
    ASSERT_GT(max_save, hold_save) << "the super ran in max mode";
    KitCheck check = kit_fight_check_twice(script, round_end);
    EXPECT_EQ(check.equal, 1) << check.report;
    for (int save : {hold_save, max_save}) {
        SCOPED_TRACE(save);
        check = kit_fight_check_save_load(script, save, round_end - save);
        EXPECT_EQ(check.equal, 1) << check.report;
    }
    kit_reset();
}

} // namespace
