// Fighter 42's module on builder fighters: the cancels that moves 2 and 1 open, reached through
// their own commands and steps; the run's frames, its held run and its pass; the chain of super 7
// by button and by the computer's route; the grab in the dark; the drive at the screen edge; the
// stance's hop turned into a jump attack; the part objects and the effect pieces (pictures by
// frame byte, the final blow's place by opponent, freeing and holding); the normals, the throws,
// the computer's answers, the poses and the bounds of its tables; a fight with its moves gives
// the same bytes twice and through a save.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter42.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include <string.h>
#include <vector>

namespace {

enum : uint32_t { PART_BACK_KIND = 220, PART_FRONT_KIND = 221, EFFECT_KIND = 222 };

// Fighter 42 with 70 special animations of four frames of 3 that end, each frame's model naming
// its animation (200 + n), 34 of bank 3 (300 + n), 64 object animations of two frames of 2 (models 400 + n, a
// cue on the second frame) and 84 hit rows.
KitFighter fighter42(void) {
    KitFighter k = kit_fighter_standard(42);
    k.banks[2] = kit_animations(70, 4, 3, 200);
    k.banks.resize(4);
    k.banks[3] = kit_animations(34, 4, 3, 300);
    k.object_animations = kit_animations(64, 2, 2, 400, 1);
    k.boxed_animations = k.object_animations;
    k.hits.resize(84, k.hits[1]);
    return k;
}
// Animation n of a bank (the special bank unless given) as frames of one tick with the cues and marks given.
void cue_frames(KitFighter& k, int n, const std::vector<uint8_t>& cues,
                const std::vector<uint8_t>& marks = {}, int bank = 2) {
    KitAnimation& a = k.banks[size_t(bank)][size_t(n)];
    a.frames.assign(cues.size(), KitFrame{});
    for (size_t i = 0; i < cues.size(); ++i) {
        a.frames[i].duration = 1;
        a.frames[i].model = uint16_t(100 * bank + n);
        a.frames[i].cue = cues[i];
        a.frames[i].mark = i < marks.size() ? marks[i] : 0;
    }
}

// The commands as held words by facing, the button on the last word.
const std::vector<uint16_t> RUSH = {DOWN, DOWN_FORWARD, FORWARD, FORWARD | LIGHT_PUNCH};
const std::vector<uint16_t> RUN = {DOWN, DOWN_BACK, BACK, BACK | LIGHT_PUNCH};
const std::vector<uint16_t> KICK = {FORWARD, DOWN, DOWN_FORWARD, DOWN_FORWARD | LIGHT_KICK};
const std::vector<uint16_t> CATCH = {BACK, DOWN_BACK, DOWN, DOWN_FORWARD, FORWARD, FORWARD | LIGHT_KICK};
const std::vector<uint16_t> DRIVE = {DOWN, BACK, DOWN_BACK, FORWARD, FORWARD | LIGHT_PUNCH};
const std::vector<uint16_t> KICK_FINISHER = {DOWN, DOWN_FORWARD, FORWARD, FORWARD | HEAVY_KICK};
const std::vector<uint16_t> PUNCH_FINISHER = {DOWN, DOWN_FORWARD, FORWARD, FORWARD | HEAVY_PUNCH};

class Fighter42 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        setup(fighter42());
    }
    void setup(const KitFighter& k, int opponent = 12) {
        load(k, opponent);
        set_random(0x1234);
        kit_module_screen(-400, 400);
        obj_pool_init();
        v()->x_fixed = 0;
        v()->y_fixed = 0;
        v()->floor_y = 0;
        v()->meter = 168;
        fighter(1)->x_fixed = 0x800000;
    }
    static Fighter* f42() { return record(0); }
    static void step() { fighter42_special_steps(f42()); }
    static void start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3 = 0) {
        KitModuleTest::start_move(r2, move, strength, r3);
        v()->connected = 0;
    }
    // Side 0's button words for one frame: held and pressed (by facing and by position alike).
    static void buttons(uint16_t held, uint16_t pressed) {
        const uint16_t words[6] = {held, 0, pressed, 0, 0, pressed};
        memcpy(v()->buttons, words, sizeof words);
        memcpy(v()->buttons_by_position, words, sizeof words);
    }
    // The command check fed the held words a frame at a time until the fighter's levels or move
    // change.
    static void feed(const std::vector<uint16_t>& held) {
        uint16_t before = 0, pressed_before = 0;
        const uint32_t levels = state_word();
        const uint16_t move = v()->move_number;
        for (uint16_t w : held) {
            kit_module_buttons(w, before, pressed_before);
            v()->held_for_moves = w;
            pressed_before = uint16_t(w & ~before);
            before = w;
            fighter42_command_check(f42());
            if (state_word() != levels || v()->move_number != move) return;
        }
    }
    static uint32_t state_word() {
        uint32_t w;
        memcpy(&w, v()->state, 4);
        return w;
    }
    // The first object of a kind on list 0.
    static Object* object_of(uint32_t kind) {
        const std::vector<Object*> found = objects_of_kind(kind);
        return found.empty() ? nullptr : found[0];
    }
};

// ---------------------------------------------------------------- the cancels

// Move 2's connected hit lets move 0 (its plain form, the facing kept) and super 5 start without
// the permission; move 1's pass (step 5 on) connecting while the fighter faces away lets move 0's
// cross-up form (turned), move 3 and super 5 start. Each state is reached through the move's own
// command and steps.
TEST_F(Fighter42, MovesTwoAndOneOpenTheirCancelsOnlyWhereTheyConnect) {
    struct Case {
        const char* name;
        int pass;          // 0: move 2's kick, 1: move 1's run to its pass, 2: move 1 stopping short
        uint8_t connected; // the hit's answer
        uint8_t opponent_on_right;
        const std::vector<uint16_t>* command;
        int16_t move_after; // -1: the command is refused (the move goes on)
        int16_t form;       // move 0's form (action_timer), -1 not asked
        uint8_t faces_right_after;
    };
    const Case cases[] = {
        {"kick connected: plain rush, not turned", 0, 1, 0, &RUSH, 0, 0, 1},
        {"kick connected: drive", 0, 1, 1, &DRIVE, 5, -1, 1},
        {"kick not connected: rush", 0, 0, 1, &RUSH, -1, -1, 1},
        {"kick guarded: drive", 0, 0xFF, 1, &DRIVE, -1, -1, 1},
        {"kick connected: the catching stance", 0, 1, 1, &CATCH, -1, -1, 1},
        {"pass connected away: cross-up rush, turned", 1, 1, 0, &RUSH, 0, 1, 0},
        {"pass connected away: catching stance", 1, 1, 0, &CATCH, 3, -1, 0},
        {"pass connected away: drive", 1, 1, 0, &DRIVE, 5, -1, 0},
        {"pass connected facing the opponent: rush", 1, 1, 1, &RUSH, -1, -1, 1},
        {"pass not connected: stance", 1, 0, 0, &CATCH, -1, -1, 1},
        {"stopping short, connected away: rush", 2, 1, 0, &RUSH, -1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup(fighter42());
        if (c.pass == 0) {
            feed(KICK);
            ASSERT_EQ(v()->move_number, 2);
            step();
            step();
        } else {
            feed(RUN);
            ASSERT_EQ(v()->move_number, 1);
            buttons(0, 0);
            v()->distance = c.pass == 1 ? 20 : 100;
            for (int i = 0; i < 40 && v()->state[3] < 3; ++i)
                step();
            ASSERT_EQ(v()->state[3], c.pass == 1 ? 5 : 3);
        }
        ASSERT_EQ(v()->state[2], 7);
        v()->connected = c.connected;
        v()->opponent_on_right = c.opponent_on_right;
        const uint16_t move_before = v()->move_number;
        feed(*c.command);
        if (c.move_after < 0) {
            EXPECT_EQ(v()->move_number, move_before) << "refused";
            EXPECT_NE(v()->state[3], 0);
            continue;
        }
        EXPECT_EQ(v()->move_number, c.move_after);
        EXPECT_EQ(v()->state[3], 0);
        EXPECT_EQ(v()->state[2], c.move_after == 5 ? 8 : 7);
        EXPECT_EQ(v()->faces_right, c.faces_right_after);
        if (c.form >= 0) {
            EXPECT_EQ(v()->action_timer, c.form);
            step();
            EXPECT_EQ(v()->frame_model, uint32_t(c.form ? 220 : 210)) << "the form's animation";
        }
    }
    // From standing, the rush turns to the opponent and plays its plain form.
    setup(fighter42());
    v()->opponent_on_right = 0;
    feed(RUSH);
    EXPECT_EQ(v()->move_number, 0);
    EXPECT_EQ(v()->faces_right, 0);
    EXPECT_EQ(v()->action_timer, 0);
}

// ---------------------------------------------------------------- move 1

TEST_F(Fighter42, TheRunsFramesItsHeldRunAndItsPassByStrength) {
    struct Case {
        uint8_t strength;
        int16_t run, hold;
    };
    for (const Case& c : {Case{0, 10, 60}, Case{1, 20, 90}, Case{2, 30, 120}}) {
        for (int held : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                         << "strength " << int(c.strength) << (held ? " held" : " let go"));
            setup(fighter42());
            start_move(7, 1, c.strength);
            v()->distance = 200;
            buttons(held ? LIGHT_PUNCH : 0, 0);
            step();
            EXPECT_EQ(v()->action_timer, c.run);
            EXPECT_EQ(v()->action_timer_2, c.hold);
            EXPECT_EQ(v()->speed_x, 0x60000);
            int run = 0, hold = 0;
            while (v()->state[3] == 1 && run < 200) {
                step();
                ++run;
            }
            while (v()->state[3] == 2 && hold < 200) {
                step();
                ++hold;
            }
            EXPECT_EQ(run, c.run);
            EXPECT_EQ(hold, held ? c.hold : 1) << "a punch held keeps running for the hold frames";
            EXPECT_EQ(v()->state[3], 3) << "stopped short with a blow";
            EXPECT_EQ(v()->frame_model, 214u + c.strength);
        }
    }
    // Within 32 pixels the run passes through the opponent.
    start_move(7, 1, 1, 0);
    v()->distance = 31;
    buttons(0, 0);
    step();
    step();
    EXPECT_EQ(v()->state[3], 2);
    step();
    EXPECT_EQ(v()->state[3], 5);
    EXPECT_EQ(v()->speed_x, 0xA0000);
    EXPECT_EQ(v()->frame_model, 218u);
    // Moves 1, 4 and 5 keep pass_through set in every frame, the others leave it.
    for (uint16_t move = 0; move < 10; ++move) {
        SCOPED_TRACE(move);
        start_move(move >= 5 && move <= 7 ? 8 : 7, move, 0, 1);
        v()->pass_through = 0;
        step();
        EXPECT_EQ(v()->pass_through, move == 1 || move == 4 || move == 5 ? 1 : 0);
    }
}

// ---------------------------------------------------------------- super 7

class Fighter42Chain : public Fighter42 {
  protected:
    // Super 7 from its approach (step 3) to its first blow.
    void arrive(uint8_t computer, uint16_t script_value) {
        start_move(8, 7, 2, 3);
        anim_set_fighter(f42(), 2, 38);
        memset(v()->move_inputs, 0, sizeof v()->move_inputs); // no command half entered
        v()->computer = computer;
        v()->computer_script_value = script_value;
        v()->distance = 10;
        v()->action_timer = 72;
        step(); // arrived
        ASSERT_EQ(v()->state[3], 4);
        step(); // the first blow
    }
    // One frame of a blow that connected with the button pressed (0: none), then one step.
    void blow(uint16_t pressed) {
        v()->connected = 1;
        buttons(pressed, pressed);
        fighter42_command_check(f42());
        step();
        if (v()->state[3] == 4) step();
    }
    std::vector<uint32_t> blows_seen;
    void note() { blows_seen.push_back(v()->frame_model - 200); }
};

TEST_F(Fighter42Chain, AHumansChainFollowsItsButtonsAndALightKickChangesTheRoute) {
    struct Case {
        const char* name;
        std::vector<uint16_t> presses;
        std::vector<uint32_t> blows; // the animations after the first blow (39)
    };
    const uint16_t LP = LIGHT_PUNCH, MP = MEDIUM_PUNCH, HP = HEAVY_PUNCH, LK = LIGHT_KICK, MK = MEDIUM_KICK,
                   HK = HEAVY_KICK;
    const Case cases[] = {
        {"route 0", {LP, MP, HP, LP, MP, HP, LP, MP}, {40, 41, 42, 43, 44, 45, 46, 47}},
        {"a light kick at blow 4: route 1", {LP, MP, HP, LK, MK, LK, HK}, {40, 41, 42, 50, 51, 52, 53}},
        {"a light kick at blow 7: route 2",
         {LP, MP, HP, LP, MP, HP, LK, MK},
         {40, 41, 42, 43, 44, 45, 54, 55}},
        {"a wrong button ends it with the current blow",
         {LP, HP, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MP},
         {40}},
        {"route 1 ends after its heavy kick", {LP, MP, HP, LK, MK, LK, HK, LP}, {40, 41, 42, 50, 51, 52, 53}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrive(0, 0);
        EXPECT_EQ(v()->frame_model, 239u);
        EXPECT_EQ(v()->action_timer, 0) << "a human's route 0";
        blows_seen.clear();
        for (uint16_t press : c.presses) {
            if (v()->state[2] != 8) break; // the chain has ended: the fighter stands
            const uint32_t model = v()->frame_model;
            blow(press);
            if (v()->frame_model != model && v()->state[2] == 8) note();
        }
        EXPECT_EQ(blows_seen, c.blows);
        EXPECT_EQ(v()->state[2], c.presses.size() > 10 ? 0 : 8) << "the wrong button's chain ended";
    }
    // The finishers: route 0's ninth blow and the move 0 command with a heavy punch, route 2's
    // ninth and its own command with a heavy kick.
    struct Finisher {
        std::vector<uint16_t> presses;
        const std::vector<uint16_t>* command;
        uint8_t r3;
        uint32_t model;
    };
    const Finisher finishers[] = {{{LP, MP, HP, LP, MP, HP, LP, MP}, &PUNCH_FINISHER, 6, 249},
                                  {{LP, MP, HP, LP, MP, HP, LK, MK}, &KICK_FINISHER, 10, 256},
                                  {{LP, MP, HP, LP, MP, HP, LK, MK}, &PUNCH_FINISHER, 5, 0}};
    for (const Finisher& f : finishers) {
        SCOPED_TRACE(f.r3);
        arrive(0, 0);
        for (uint16_t press : f.presses)
            blow(press);
        ASSERT_EQ(v()->action_timer_2, 9);
        v()->connected = 1;
        feed(*f.command);
        EXPECT_EQ(v()->state[3], f.r3);
        if (!f.model) continue;
        step();
        EXPECT_EQ(v()->frame_model, f.model);
    }
}

// A computer's chain follows the route in its script value's low four bits as each blow connects;
// a route above 2 starts no blow.
TEST_F(Fighter42Chain, AComputersChainFollowsTheRouteInItsScriptValue) {
    struct Case {
        uint16_t script_value;
        std::vector<uint32_t> blows; // from the first
        uint8_t r3_at_end;
    };
    const Case cases[] = {
        {0x10, {39, 40, 41, 42, 43, 44, 45, 46, 47}, 6},  // on to the punch finisher
        {0x21, {39, 40, 41, 42, 50, 51, 52, 53}, 5},      // its last blow plays out
        {0x02, {39, 40, 41, 42, 43, 44, 45, 54, 55}, 10}, // on to the kick finisher
        {0x03, {}, 0},                                    // no blow: stands at the animation's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script_value);
        const uint16_t kept = random_pair();
        arrive(1, c.script_value);
        blows_seen.clear();
        if (v()->frame_model != 238u) note();
        for (int i = 0; i < 12 && v()->state[2] == 8 && v()->state[3] == 5; ++i) {
            const uint32_t model = v()->frame_model;
            v()->connected = 1;
            step();
            if (v()->state[3] == 4) step();
            if (v()->frame_model != model && v()->state[3] == 5) note();
        }
        EXPECT_EQ(blows_seen, c.blows);
        EXPECT_EQ(v()->state[3], c.r3_at_end);
        EXPECT_EQ(draws_since(kept), 0);
    }
}

// ---------------------------------------------------------------- supers 6 and 5, move 4

// Super 6 hides both fighters as its grab connects at a marked frame, shows the white plane at
// the next cue and both fighters again 72 frames later; animations 60 and 61 when the grab's
// damage would knock out, else 58 and 59.
TEST_F(Fighter42, TheGrabInTheDarkHidesShowsThePlaneAndKnocksOutWithItsOwnAnimations) {
    KitFighter k = fighter42();
    for (int n : {58, 60})
        cue_frames(k, n, {0, 0, 1, 0});
    cue_frames(k, 57, {0, 0, 0, 0}, {0, 1, 0, 0});
    k.hits[69].damage = 100;
    for (int16_t health : {30000, 10}) {
        const int knocks_out = health < 10000;
        SCOPED_TRACE(health);
        setup(k);
        v()->level = 16; // the damage table's column that gives the row's damage
        fighter(1)->health = health;
        start_move(8, 6, 2, 3);
        anim_set_fighter(f42(), 2, 57);
        step();
        EXPECT_EQ(v()->state[3], 3) << "no mark yet";
        v()->connected = 1;
        ASSERT_NE(v()->frame_mark, 0);
        step();
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->active, 0);
        EXPECT_EQ(fighter(1)->active, 0);
        EXPECT_EQ(v()->action_timer_2, knocks_out);
        EXPECT_EQ(v()->frame_model, knocks_out ? 260u : 258u);
        EXPECT_EQ(kit_live_objects(0, 0, EFFECT_KIND), 1) << "the grab's piece";
        int frames = 0;
        while (v()->state[3] == 4 && frames++ < 10)
            step();
        EXPECT_EQ(v()->state[3], 5);
        EXPECT_EQ(v()->active, 1);
        EXPECT_EQ(fighter(1)->active, 1);
        EXPECT_EQ(v()->stun_effect_shown, 5);
        EXPECT_EQ(fighter(1)->stun_effect_shown, 5);
        frames = 0;
        while (v()->state[3] == 5 && frames < 100) {
            step();
            ++frames;
        }
        EXPECT_EQ(frames, 72);
        EXPECT_EQ(v()->stun_effect_shown, 0);
        EXPECT_EQ(v()->frame_model, knocks_out ? 261u : 259u);
    }
    // Without the grab connected the super plays its animation out and stands.
    setup(k);
    start_move(8, 6, 2, 3);
    anim_set_fighter(f42(), 2, 57);
    EXPECT_LE(run_while_in_move(fighter42_special_steps, 10), 5);
    EXPECT_EQ(v()->state[2], 0);
}

TEST_F(Fighter42, TheDriveStopsAtTheScreenEdgeAndTheHopBecomesAJumpAttack) {
    struct Case {
        uint8_t r3, at_wall;
        int moved;
    };
    const Case cases[] = {{6, 0, 1}, {6, 2, 0}, {6, 1, 0}, {7, 0, 1}, {7, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << int(c.r3) << " wall " << int(c.at_wall));
        start_move(8, 5, 0, c.r3);
        anim_set_fighter(f42(), 2, 31);
        v()->frame_mark = 1;
        v()->at_wall = c.at_wall;
        v()->action_timer = 4;
        v()->x_fixed = 0;
        v()->speed_x = 0x120000;
        v()->accel_x = 0;
        step();
        EXPECT_EQ(v()->x_fixed != 0, c.moved);
        if (!c.moved) {
            EXPECT_EQ(v()->speed_x, 0);
        }
    }
    // The hop's flight: an attack button pressed turns it into a jump attack (levels (1, 0, 3)).
    for (uint16_t pressed : {uint16_t(0), uint16_t(MEDIUM_KICK)}) {
        SCOPED_TRACE(pressed);
        start_move(7, 4, 0, 4);
        buttons(0, 0);
        v()->airborne = 0;
        step();
        ASSERT_EQ(v()->state[3], 5) << "lifted off";
        ASSERT_EQ(v()->airborne, 1);
        v()->y_fixed = 80 * 0x10000;
        v()->speed_y = 0;
        v()->accel_y = 0;
        buttons(pressed, pressed);
        step();
        EXPECT_EQ(v()->state[2], pressed ? 3 : 7);
    }
    // The stance's kick: forward held dashes, back held hops; a computer by its script value.
    struct Stance {
        uint8_t computer;
        uint16_t held, script;
        uint8_t r3;
    };
    for (const Stance& s : {Stance{0, FORWARD, 0, 2}, Stance{0, BACK, 0, 4}, Stance{0, 0, 0, 1},
                            Stance{1, 0, 0x31, 2}, Stance{1, 0, 0x12, 4}, Stance{1, 0, 0x13, 1}}) {
        SCOPED_TRACE(testing::Message() << "computer " << int(s.computer) << " held " << s.held);
        start_move(7, 4, 0);
        step();
        EXPECT_EQ(v()->draw_order_override, 255);
        v()->computer = s.computer;
        v()->computer_script_value = s.script;
        buttons(uint16_t(s.held | LIGHT_KICK), LIGHT_KICK);
        step();
        EXPECT_EQ(v()->state[3], s.r3);
    }
}

// ---------------------------------------------------------------- the parts and the pieces

// The part objects show the object animation byte 18 (kind 220) or 19 (kind 221) of the owner's
// frame names: hidden while the byte is 0, started again whenever it changes; they hold still
// during a super flash, stay when the owner is hit and are freed by a team change.
TEST_F(Fighter42, ThePartsFollowTheFrameBytesHoldDuringAFlashAndEndWithATeamChange) {
    KitFighter k = fighter42();
    KitAnimation& stand = k.banks[0][0];
    stand.frames.resize(5, stand.frames[0]);
    const uint8_t back_bytes[] = {3, 3, 5, 0, 3};
    const uint8_t front_bytes[] = {0, 7, 7, 7, 0};
    for (size_t i = 0; i < 5; ++i) {
        stand.frames[i].duration = 1;
        stand.frames[i].tail[6] = back_bytes[i];
        stand.frames[i].tail[7] = front_bytes[i];
    }
    k.object_animations[3] = kit_animations(1, 3, 1, 403)[0]; // a frame a tick: a restart shows
    setup(k);
    v()->armed = 0;
    fighter42_setup(f42());
    EXPECT_EQ(v()->armed, 1);
    Object* back = object_of(PART_BACK_KIND);
    Object* front = object_of(PART_FRONT_KIND);
    ASSERT_TRUE(back && front);
    anim_set_fighter(f42(), 0, 0);
    v()->draw_order = 10;
    kit_module_run_kind(back);
    kit_module_run_kind(front);
    EXPECT_EQ(view(back)->draw_order, -1);
    EXPECT_EQ(view(front)->draw_order, 1);
    const void* first_frame = view(back)->frame; // animation 3 started at the init
    struct Seen {
        uint8_t active, shown;
        uint32_t model;
        const void* frame;
    };
    std::vector<Seen> backs, fronts;
    for (int frame = 0; frame < 5; ++frame) {
        kit_module_run_kind(back);
        kit_module_run_kind(front);
        backs.push_back(
            {view(back)->active, view(back)->option_row, view(back)->frame_model, view(back)->frame});
        fronts.push_back(
            {view(front)->active, view(front)->option_row, view(front)->frame_model, view(front)->frame});
        anim_step_fighter(f42());
    }
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(backs[size_t(i)].active, back_bytes[i] != 0);
        EXPECT_EQ(backs[size_t(i)].shown, back_bytes[i]);
        EXPECT_EQ(fronts[size_t(i)].active, front_bytes[i] != 0);
        EXPECT_EQ(fronts[size_t(i)].shown, front_bytes[i]);
        if (back_bytes[i]) {
            EXPECT_EQ(backs[size_t(i)].model, 400u + back_bytes[i]);
        }
    }
    EXPECT_NE(backs[1].frame, backs[0].frame) << "an unchanged byte steps the animation";
    EXPECT_EQ(backs[4].frame, first_frame) << "a byte shown again starts its animation again";
    EXPECT_EQ(view(back)->draw_order, 9) << "the owner's order - 1";
    EXPECT_EQ(view(front)->draw_order, 11) << "the owner's order + 1";
    // A super flash holds them: nothing follows the owner.
    fighter(1)->super_flash = 1;
    const uint32_t back_place = view(back)->place_x;
    v()->x_fixed = 0x640000;
    kit_module_run_kind(back);
    EXPECT_EQ(view(back)->place_x, back_place);
    fighter(1)->super_flash = 0;
    // Hit: they stay; another team member: freed.
    v()->special_move_flag = 1;
    kit_module_run_kind(back);
    kit_module_run_kind(front);
    EXPECT_EQ(kit_live_objects(0, 0, PART_BACK_KIND) + kit_live_objects(0, 0, PART_FRONT_KIND), 2);
    EXPECT_EQ(view(back)->place_x, uint32_t(v()->x_fixed));
    v()->character = 12;
    kit_module_run_kind(back);
    kit_module_run_kind(front);
    EXPECT_EQ(objects_of_kind(PART_BACK_KIND).size() + objects_of_kind(PART_FRONT_KIND).size(), 0u);
    // With the pool empty the set-up makes nothing and goes on.
    setup(k);
    kit_fill_object_pool(0);
    fighter42_setup(f42());
    EXPECT_EQ(v()->armed, 1);
}

// The final blow's piece (number 3) sits on the opponent at the offset of the opponent's fighter
// number, scaled by fighter 42's own scale, against the opponent's facing; it holds the
// opponent's frame at its cue.
TEST_F(Fighter42, TheFinalBlowsPieceSitsOnTheOpponentByItsNumberAndFighter42sScale) {
    struct Case {
        uint8_t opponent;
        uint8_t opponent_faces_right;
        float scale;
        int16_t x, y; // from the opponent's place (100, 20)
    };
    const Case cases[] = {
        {4, 0, 1.0f, -24, 70}, {4, 1, 1.0f, 24, 70},  {9, 0, 2.0f, -10, 170},
        {0, 0, 1.5f, 3, 105},  {47, 1, 1.0f, 16, 68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opponent " << int(c.opponent) << " scale " << c.scale);
        obj_pool_init();
        fighter(1)->character = c.opponent;
        fighter(1)->faces_right = c.opponent_faces_right;
        fighter(1)->x_fixed = 100 * 0x10000;
        fighter(1)->y_fixed = 20 * 0x10000;
        fighter(1)->frame_timer = 3;
        v()->scale[0] = v()->scale[1] = c.scale;
        Object* piece = fighter42_spawn_effect(f42(), 3, 0);
        ASSERT_NE(piece, nullptr);
        kit_module_run_kind(piece);
        EXPECT_EQ(view(piece)->whole_x, 100 + c.x);
        EXPECT_EQ(view(piece)->whole_y, 20 + c.y);
        EXPECT_EQ(view(piece)->faces_right, c.opponent_faces_right);
        EXPECT_EQ(view(piece)->frame_model, 462u);
        EXPECT_EQ(view(piece)->draw_group, 2);
        int held = 0;
        for (int i = 0; i < 4 && !held; ++i) { // its second frame carries the cue
            kit_module_run_kind(piece);
            held = fighter(1)->frame_timer == 32;
        }
        EXPECT_EQ(held, 1) << "the opponent's frame held at the piece's cue";
    }
    v()->scale[0] = v()->scale[1] = 1.0f;
    // Number 1 by piece index: its animation and offset toward the facing; an index past the
    // table takes its last entry.
    struct Piece {
        uint8_t index, faces_right;
        uint32_t model;
        int16_t x, y;
    };
    for (const Piece& p : {Piece{0, 1, 456, 38, 30}, Piece{5, 0, 458, -14, 38}, Piece{6, 1, 457, 4, 39}}) {
        SCOPED_TRACE(int(p.index));
        obj_pool_init();
        v()->faces_right = p.faces_right;
        Object* piece = fighter42_spawn_effect(f42(), 1, p.index);
        kit_module_run_kind(piece);
        EXPECT_EQ(view(piece)->frame_model, p.model);
        EXPECT_EQ(view(piece)->whole_x, p.x);
        EXPECT_EQ(view(piece)->whole_y, p.y);
    }
}

// Pieces are freed when their owner is hit or another team member came in, and hold still while
// the owner's opponent flashes.
TEST_F(Fighter42, PiecesFreeOnAHitOrATeamChangeAndHoldDuringTheOpponentsFlash) {
    struct Case {
        const char* name;
        uint8_t hit, team_change, opponent_flash;
        int kept;
        uint8_t substate;
    };
    const Case cases[] = {{"plays", 0, 0, 0, 1, 1},
                          {"the owner hit", 1, 0, 0, 0, 0},
                          {"a team change", 0, 1, 0, 0, 0},
                          {"the opponent's flash", 0, 0, 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup(fighter42());
        Object* piece = fighter42_spawn_effect(f42(), 1, 2);
        ASSERT_NE(piece, nullptr);
        v()->special_move_flag = c.hit;
        v()->character = c.team_change ? 12 : 42;
        fighter(1)->super_flash = c.opponent_flash;
        kit_module_run_kind(piece);
        EXPECT_EQ(objects_of_kind(EFFECT_KIND).size(), size_t(c.kept));
        if (c.kept) {
            EXPECT_EQ(view(piece)->substate, c.substate);
        }
    }
    // A piece plays its animation once and ends.
    setup(fighter42());
    Object* piece = fighter42_spawn_effect(f42(), 0, 0);
    for (int i = 0; i < 8; ++i)
        kit_module_run_kind(piece);
    EXPECT_EQ(objects_of_kind(EFFECT_KIND).size(), 0u);
    // With the pool empty nothing is made and the moves that make pieces go on.
    setup(fighter42());
    kit_fill_object_pool(0);
    EXPECT_EQ(fighter42_spawn_effect(f42(), 1, 0), nullptr);
    KitFighter k = fighter42();
    cue_frames(k, 10, {0, 0, 0, 0}, {1, 2, 3, 0});
    setup(k);
    kit_fill_object_pool(0);
    start_move(7, 0, 0);
    EXPECT_EQ(run_while_in_move(fighter42_special_steps, 20), 4);
    EXPECT_EQ(v()->state[2], 0);
}

// ---------------------------------------------------------------- normals and throws

TEST_F(Fighter42, TheNormalsByStrengthAndReach) {
    struct Case {
        uint8_t posture, kick, strength;
        uint16_t distance;
        uint8_t r3;
        int attack; // bank 3 animation, -1 none
    };
    const Case cases[] = {
        {0, 0, 0, 31, 1, 0},  {0, 0, 0, 32, 1, 1}, {0, 0, 1, 54, 1, 3}, {0, 0, 2, 57, 2, 4},
        {0, 0, 2, 58, 1, 5},  {0, 1, 0, 48, 1, 7}, {0, 1, 1, 51, 1, 8}, {0, 1, 1, 52, 2, 9},
        {0, 1, 2, 60, 1, 11}, {1, 0, 1, 0, 1, 13}, {1, 1, 2, 0, 1, 17}, {0, 0, 3, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "posture " << int(c.posture) << " kick " << int(c.kick)
                                        << " strength " << int(c.strength) << " at " << c.distance);
        fighter_set_levels(f42(), 1, 0, 5, 0);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        anim_set_fighter(f42(), 0, 1);
        fighter42_ground_attack(f42());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->crouching, c.posture);
        if (c.attack >= 0) {
            EXPECT_EQ(v()->animation_bank, 3u);
            EXPECT_EQ(v()->animation_number, uint32_t(c.attack));
        } else {
            EXPECT_EQ(v()->animation_bank, 0u);
        }
    }
    // The far medium kick moves by its marks' nudges toward the facing; the close heavy punch
    // goes on with animation 30 for a human holding it at a marked frame.
    KitFighter k = fighter42();
    cue_frames(k, 9, {0, 0, 0, 0}, {0, 1, 3, 0}, 3);
    cue_frames(k, 4, {0, 0, 0, 0}, {0, 1, 0, 0}, 3);
    setup(k);
    for (uint8_t facing : {0, 1}) {
        SCOPED_TRACE(int(facing));
        fighter_set_levels(f42(), 1, 0, 5, 2);
        set_attack(0, 1, 1);
        anim_set_fighter(f42(), 3, 9);
        v()->faces_right = facing;
        v()->x_fixed = 0;
        std::vector<int32_t> xs;
        for (int i = 0; i < 3; ++i) {
            fighter42_ground_attack(f42());
            xs.push_back(v()->x_fixed / 0x10000);
        }
        const int32_t way = facing ? 1 : -1;
        EXPECT_EQ(xs, (std::vector<int32_t>{26 * way, 26 * way - 26 * way, 0})) << "+26, then -26";
        EXPECT_EQ(v()->frame_mark, 0);
    }
    for (uint16_t held : {uint16_t(0), uint16_t(HEAVY_PUNCH)}) {
        SCOPED_TRACE(held);
        fighter_set_levels(f42(), 1, 0, 5, 2);
        set_attack(0, 0, 2);
        anim_set_fighter(f42(), 3, 4);
        buttons(held, 0);
        fighter42_ground_attack(f42());
        EXPECT_EQ(v()->state[3], held ? 1 : 2);
        EXPECT_EQ(v()->animation_number, held ? 30u : 4u);
    }
}

TEST_F(Fighter42, TheThrowsNudgeBackSparkAtTheirMarkAndGrabByKind) {
    KitFighter k = fighter42();
    cue_frames(k, 1, {0, 0, 0, 1, 0}, {0, 2, 0x77, 0, 0});
    cue_frames(k, 2, {0, 0, 0, 1, 0}, {0, 2, 0x77, 0, 0});
    setup(k);
    for (uint8_t kind : {0, 1}) {
        SCOPED_TRACE(int(kind));
        fighter_set_levels(f42(), 1, 2, 3, 0);
        v()->throw_kind = kind;
        v()->faces_right = 1;
        v()->x_fixed = 0;
        fighter(1)->keep_invulnerable = 1;
        throw_hold_start(f42(), record(1));
        fighter42_throw_steps(f42());
        EXPECT_EQ(v()->faces_right, kind ? 1 : 0) << "a punch throw turns round";
        EXPECT_EQ(v()->frame_model, kind ? 202u : 201u);
        fighter42_throw_steps(f42()); // the mark 2 frame comes up: 16 backward
        EXPECT_EQ(v()->x_fixed, (kind ? -16 : 16) * 0x10000);
        fighter42_throw_steps(f42()); // the spark's mark: no nudge
        EXPECT_EQ(v()->x_fixed, (kind ? -16 : 16) * 0x10000);
        EXPECT_EQ(v()->frame_mark, 0);
        fighter42_throw_steps(f42()); // the cue frame comes up
        fighter42_throw_steps(f42()); // the grab
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(fighter(1)->keep_invulnerable, kind ? 0 : 1);
    }
}

// ---------------------------------------------------------------- computer, poses, bounds

TEST_F(Fighter42, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint16_t meter;
        int ready;
        uint8_t attacking_after;
    };
    const Case cases[] = {
        {0, 0, 1, 1},    {1, 0, 1, 1},   {2, 0, 1, 1},   {3, 0, 1, 1}, {4, 0, 1, 0},
        {5, 0, 0, 1},    {6, 0, 0, 1},   {7, 0, 0, 1},   {8, 0, 1, 0}, {9, 168, 0, 1},
        {10, 168, 0, 1}, {6, 168, 1, 1}, {7, 168, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " meter " << c.meter);
        v()->move_number = c.move;
        v()->meter = c.meter;
        v()->attacking = 1;
        EXPECT_EQ(fighter42_cpu_move_ready(f42()), c.ready);
        EXPECT_EQ(v()->attacking, c.attacking_after);
    }
}

TEST_F(Fighter42, TheIntroByOpponentAndTheWinPosesByDraw) {
    struct Intro {
        int opponent;
        uint32_t animation;
        int32_t x;
    };
    for (const Intro& c : {Intro{47, 81, 0x592000}, Intro{12, 36, -24 * 0x10000}}) {
        SCOPED_TRACE(c.opponent);
        setup(fighter42(), c.opponent);
        game()->winner_side = -1;
        fighter_set_levels(f42(), 1, 7, 1, 0);
        fighter42_intro_pose(f42());
        EXPECT_EQ(v()->animation_bank, 0u);
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->x_fixed, c.x);
        EXPECT_EQ(v()->effect_mark, 1);
    }
    // The winner side's short intro stands at once.
    setup(fighter42());
    game()->winner_side = 0;
    fighter_set_levels(f42(), 1, 7, 1, 0);
    fighter42_intro_pose(f42());
    EXPECT_EQ(v()->state[1], 0);
    // The long intro lands at its side's place and ends after its voice and wait.
    for (uint8_t side : {0, 1}) {
        SCOPED_TRACE(int(side));
        setup(fighter42(), 47);
        v()->side = side;
        fighter_set_levels(f42(), 1, 7, 1, 3);
        anim_set_fighter(f42(), 0, 82);
        v()->airborne = 1;
        v()->y_fixed = 0x10000;
        v()->speed_y = -0x20000;
        v()->accel_y = 0;
        v()->speed_x = v()->accel_x = 0;
        fighter42_intro_pose(f42());
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->x_fixed, side ? 0x640000 : -0x640000);
        const uint16_t kept = random_pair();
        int frames = 0;
        while (v()->state[1] == 7 && frames++ < 400)
            fighter42_intro_pose(f42());
        EXPECT_EQ(v()->in_intro, 0);
        EXPECT_EQ(v()->effect_mark, 0);
        EXPECT_EQ(draws_since(kept), 0);
    }
    // The win pose: poses 1, 2, 4 and 5 wait on a cue with a voice, the others play to the end;
    // a draw past the listed poses ends as those do.
    KitFighter k = fighter42();
    for (int n = 44; n < 54; ++n) {
        KitAnimation& a = k.banks[0][size_t(n)];
        a = kit_animations(1, 4, 1, 100 + n)[0];
        a.frames[2].cue = 1;
    }
    for (uint8_t draw : {0, 1, 3, 5, 7}) {
        SCOPED_TRACE(int(draw));
        setup(k);
        fighter_set_levels(f42(), 1, 4, 0, 2);
        v()->win_pose_draw = draw;
        const uint16_t kept = random_pair();
        int frames = 0;
        while (v()->state[3] < 4 && frames++ < 20)
            fighter42_win_pose(f42());
        const int voiced = draw == 1 || draw == 5;
        EXPECT_EQ(v()->state[3], voiced ? 4 : 5);
        EXPECT_EQ(v()->action_timer, voiced ? 54 : 36);
        EXPECT_EQ(v()->effect_mark, 1);
        frames = 0;
        while (v()->state[1] == 4 && game()->poses_ended == 0 && frames++ < 400)
            fighter42_win_pose(f42());
        EXPECT_LT(frames, 400) << "the pose marks its end";
        EXPECT_EQ(draws_since(kept), 0);
    }
}

TEST_F(Fighter42, ItsTablesAreBoundedAndLoggedOnce) {
    LogWatch log("fighter 42");
    for (int i = 0; i < 2; ++i) {
        start_move(7, 10, 0);
        const uint32_t model = v()->frame_model;
        step();
        EXPECT_EQ(v()->frame_model, model);
        EXPECT_EQ(v()->state[3], 0);
        v()->move_number = 10;
        EXPECT_EQ(fighter42_cpu_move_ready(f42()), 0);
        obj_pool_init();
        for (uint8_t number : {2, 4}) {
            Object* piece = fighter42_spawn_effect(f42(), number, 0);
            ASSERT_NE(piece, nullptr);
            kit_module_run_kind(piece);
            EXPECT_EQ(view(piece)->substate, 0) << "nothing runs for number " << int(number);
        }
        Object* piece = fighter42_spawn_effect(f42(), 1, 9);
        kit_module_run_kind(piece);
        EXPECT_EQ(view(piece)->frame_model, 457u) << "the last piece";
        // A blow index of 10 reads the last entry of the chain's buttons (none: no press goes on).
        start_move(8, 7, 2, 5);
        v()->action_timer = 0;
        v()->action_timer_2 = 10;
        v()->connected = 1;
        buttons(LIGHT_PUNCH, LIGHT_PUNCH);
        fighter42_command_check(f42());
        EXPECT_EQ(v()->state[3], 5);
    }
    EXPECT_EQ(log.count("fighter 42's moves has no entry 10"), 1);
    EXPECT_EQ(log.count("fighter 42's computer moves has no entry 10"), 1);
    EXPECT_EQ(log.count("fighter 42's effects has no entry 4"), 1);
    EXPECT_EQ(log.count("fighter 42's pieces has no entry 9"), 1);
    EXPECT_EQ(log.count("fighter 42's blows has no entry 10"), 1);
}

// Through battle mode's input: each command starts its move, the supers checked before the moves
// their motions contain.
TEST(Fighter42Commands, EachCommandStartsItsMoveAndTheSupersComeFirst) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"the rush", "d df f+P", 0, 7, 0},
        {"the run", "d db b+P", 0, 7, 1},
        {"the kick", "f d df+K", 0, 7, 2},
        {"the catching stance", "b db d df f+K", 0, 7, 3},
        {"super 5 with a level's gauge", "d b db f+P", 56, 8, 5},
        {"super 6 with the top gauge", "f b db d df f+P", 168, 8, 6},
        {"the rush its motion ends with, without it", "f b db d df f+P", 0, 7, 0},
        {"super 7 with the top gauge", "f df d db b f+K", 168, 8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter42(), c.motion, c.meter, 40);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    kit_reset();
}

TEST(Fighter42Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter42(), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("d db b+P", 1), kit_motion("n", 1, 40),
                       kit_motion("f d df+K", 1), kit_motion("n", 1, 40), kit_motion("d b db f+P", 1)});
    const KitChecks checks = kit_fight_checks(script, 240, 60, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
