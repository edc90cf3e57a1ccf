// The scripted match of the replays' tests (see scripted_match.h).
#include "replays/tests/scripted_match.h"

#include <string.h>

#include <vector>

#include "game/effects/matchobj.h"
#include "game/fighters/engine.h"
#include "game/flow/flow.h"
#include "game/testkit/kit.h"
#include "game/fighters/modules/module_list.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_fighter.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/match.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "shell/host.h"
#include "base/run_words.h"

ScriptedPlan scripted_plan = scripted_default_plan();

namespace {

enum : int {
    MAX_HEALTH = 100,
    // The game's buttons (Pad words): the directions the stand-ins move by and the six attacks.
    BUTTON_UP = 0x1,
    BUTTON_BACK = 0x4,
    BUTTON_FORWARD = 0x8,
    ATTACKS = 0x0770,
    OBJECT_LIST = 3, // run by battle mode, never drawn (its objects stay inactive)
    KEPT_OBJECTS = 5,
    STAGE_ROUND_START = 3,
    STAGE_FIGHT = 4,
    HUD_SECOND_FRAMES = 424, // match_hud_data's words by clock speed, then by time limit
    HUD_ROUND_TIMES = 432,
    HUD_OPTIONS = 4,
    SETTINGS_LAYOUT_ROWS = 32, // a pad's 16-byte button layout row from this Settings byte
    SETTINGS_LAYOUT_ROW = 16,
    SIDE_KINDS = 3,
    VERSUS_FULL_LIFE = 8, // eighths of the fighters' health a versus round begins with
};

// The builder's fighters each side's members are chosen from (a side's own, as their speed
// rows point into that side's place).
const int SIDE_CHARACTERS[2][SIDE_KINDS] = {{6, 10, 14}, {32, 36, 40}};

GameStateView* game(void) {
    return view(game_state());
}
FighterView* fighter(int i) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(i)));
}
Battle* battle(void) {
    return reinterpret_cast<Battle*>(gmem_battle());
}
Settings* settings(void) {
    return reinterpret_cast<Settings*>(gmem_settings());
}

int draw(void) {
    return matchobj_random() & 0xFF;
}

// An object on list 3: every other one of the awards layout, with host pointers and a game
// reference in its fields.
void add_object(int side) {
    Object* o = obj_alloc(nullptr, OBJECT_LIST, LINK_END);
    if (!o) return;
    const int d = draw();
    o->routine = d & 1 ? 4 : 7;
    o->timer = uint16_t(d);
    o->x = uint32_t(d * 3);
    o->namer = gmem_fighter(side);
    void* opponent = gmem_fighter(1 - side);
    memcpy(o->gap_after_draw_flags, &opponent, sizeof opponent);
    o->select_values[0] = gmem_ref_of_plain(gmem_fighter(side));
    if (o->routine == 4) {
        ObjectAwards* awards = reinterpret_cast<ObjectAwards*>(o);
        awards->awards_values[d & 63] = uint8_t(d);
        awards->awards_panels[0] = gmem_fighter(side);
    }
    LayerObjects* layers = reinterpret_cast<LayerObjects*>(gmem_layer_objects());
    if (layers->count[OBJECT_LIST] > KEPT_OBJECTS) obj_free(layers->first[OBJECT_LIST]);
}

void hit(int attacker) {
    FighterView* victim = fighter(1 - attacker);
    const int damage = 6 + (draw() & 7) + 3 * settings()->damage_level;
    victim->health = int16_t(victim->health - damage);
    victim->combo_hits++;
    battle()->last_damage[attacker] = uint16_t(damage);
    battle()->combo_damage[attacker] = uint16_t(battle()->combo_damage[attacker] + damage);
    Shot* shot = obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_END);
    if (shot) {
        shot->character = fighter(attacker)->character;
        shot->health = uint16_t(damage);
        shot->x_fixed = fighter(attacker)->x_fixed;
    }
    if (game()->match_frames % 7 == 0) {
        Shot* first = obj_first_shot(SHOT_LIST_BYTE);
        if (first) obj_free_shot(first);
    }
}

// The game leaves the match for the menus, as the pause menu's exit does.
void leave_match(void) {
    game()->mode[0] = 3;
}

// A hit of the attack the attacker's engine started (one an attack: its connected mark), as the
// hits will land once the engine has them.
void land_hit(int attacker) {
    FighterView* a = fighter(attacker);
    if (!a->attacking || a->connected) return;
    a->connected = 1;
    if (draw() < 170) hit(attacker);
}

// A side out of health is knocked out, the other poses; at time up both pose: what the hits and
// the poses will do, so that the flow's round over sees its round ended.
void end_of_round_poses(void) {
    for (int side = 0; side < 2; ++side) {
        FighterView* f = fighter(side);
        const int out = f->health < 0 && !game()->controls_frozen;
        f->state[0] = 1;
        f->state[1] = uint8_t(out ? 6 : 4);
        f->state[2] = uint8_t(out ? 1 : 0);
    }
}

// The scripted match's seam in the engine's frame (its per-frame rule, called for each fighter
// before its control and step): the plan's leaving, the teams given back, the hits and the
// stage's hazard, the objects on list 3, the poses at a round's end.
void frame_rule(Fighter* record) {
    GameStateView* g = game();
    const int side = record == reinterpret_cast<Fighter*>(gmem_fighter(1));
    const uint8_t stage = g->phase[0];
    if (scripted_plan.leave_after_frames > 0 &&
        g->play_frames >= uint32_t(scripted_plan.leave_after_frames)) {
        leave_match();
        return;
    }
    if (stage == STAGE_ROUND_START && scripted_plan.leave_after_rounds > 0 &&
        g->round >= scripted_plan.leave_after_rounds) {
        leave_match();
        return;
    }
    if (stage == STAGE_ROUND_START && scripted_plan.rounds_to_win == 0) fighter(side)->team_current = 0;
    if (g->time_up) {
        if (side == 1) end_of_round_poses();
        return;
    }
    if (stage != STAGE_FIGHT) return;
    land_hit(1 - side);
    if (side == 0) return;
    // The stage's own hazard hurts a side now and then, buttons or not.
    if (draw() < 24) {
        FighterView* victim = fighter(draw() & 1);
        victim->health = int16_t(victim->health - 3);
    }
    const uint32_t frame = g->match_frames;
    if (frame % 16 == 5) add_object(int(frame / 16 % 2));
}

// The clock's table: a second a fight frame, every time limit a round of the plan's frames.
void fill_clock_table(void) {
    std::vector<uint8_t> hud = kit_table_bytes("match_hud_data");
    for (int option = 0; option < HUD_OPTIONS; ++option) {
        const int16_t second = 0, round = int16_t(scripted_plan.round_frames - 1);
        memcpy(hud.data() + 2 * (HUD_SECOND_FRAMES + option), &second, 2);
        memcpy(hud.data() + 2 * (HUD_ROUND_TIMES + option), &round, 2);
    }
    kit_fill_table("match_hud_data", hud.data(), hud.size());
}

} // namespace

ScriptedPlan scripted_default_plan(void) {
    return ScriptedPlan{2, 150, 0, 0};
}

void scripted_install(KitDisc& disc) {
    kit_fighter_frame_rule(frame_rule);
    // Builder fighters have none of a written module's own animations: every side plays the
    // kit's plain rows with the common attacks (no module's kinds registered either).
    fighter_modules_install_list(nullptr, 0);
    kit_use_common_attacks();
    for (int side = 0; side < 2; ++side)
        for (int c : SIDE_CHARACTERS[side]) {
            const KitFighter f = kit_fighter_standard(c);
            kit_put_fighter(disc, f);
            KitCharacter values;
            values.health = MAX_HEALTH;
            kit_set_character(c, values);
            kit_point_speeds(side, f);
        }
    fill_clock_table();
}

void scripted_uninstall(void) {
    kit_fighter_frame_rule(nullptr);
    fighter_set_descriptor_table(nullptr);
    kit_image_reset();
}

void scripted_setup(MatchSetupRecord* setup, uint16_t seed) {
    memset(setup, 0, sizeof *setup);
    const int wins = scripted_plan.rounds_to_win;
    const int members = wins == 1 || wins == 2 ? 1 : 3;
    setup->play_mode = PLAY_VERSUS;
    setup->team_mode = wins == 2 ? 1 : 0; // single fights, else teams
    setup->chosen_by = 3;
    setup->stage = uint8_t(seed % 11);
    for (int side = 0; side < 2; ++side) {
        MatchSetupSide& s = setup->sides[side];
        for (int m = 0; m < 4; ++m) {
            s.team[m] = m < members ? uint8_t(SIDE_CHARACTERS[side][(seed + m) % SIDE_KINDS]) : 255;
            s.team_order[m] = m < 3 ? uint8_t(m) : 255;
            s.ratio_extra[m] = m < 3 ? 1 : 255;
            s.colour[m] = m < members ? uint8_t((seed + m) % 8) : 255;
        }
        s.team_size = uint8_t(members);
        s.team_groove = uint8_t((seed + side) % 6);
        s.present = 1;
        s.versus_life = VERSUS_FULL_LIFE;
    }
    setup->settings[0] = uint8_t(seed % 8); // difficulty
    setup->settings[2] = uint8_t(seed % 4); // damage level
    setup->settings[64] = setup->settings[65] = 2;
    for (int side = 0; side < 2; ++side) // each pad's buttons as the engine's own (their layout rows)
        for (uint16_t b = 0; b < 6; ++b)
            memcpy(setup->settings + SETTINGS_LAYOUT_ROWS + SETTINGS_LAYOUT_ROW * side + 2 * b, &b, 2);
    // A random state the game reaches: its reset pair drawn from 37 times the seed (most pairs
    // outside the game's cycle stand still).
    uint8_t pair[2] = {RANDOM_RESET_HIGH, RANDOM_RESET_LOW};
    for (uint32_t n = 37u * seed % 43534u; n > 0; --n) {
        const uint8_t b = uint8_t(((uint32_t(pair[0]) * 256 + pair[1]) * 3) >> 8);
        pair[0] = b;
        pair[1] = uint8_t(pair[1] + b);
    }
    setup->random.high = pair[0];
    setup->random.low = pair[1];
    setup->match_entry_word = uint16_t(seed * 3);
    setup->last_winner = 0;
    setup->team_character = uint8_t(seed % 48);
    setup->refreshes = seed;
    setup->training[18] = 3;
}

void scripted_enter(uint16_t seed) {
    MatchSetupRecord setup;
    scripted_setup(&setup, seed);
    game_queue_match_setup(&setup);
}

void scripted_play(uint16_t seed, uint32_t frames) {
    game_delete_fiber();
    game_set_main_loop_place(MAIN_LOOP_NOT_STARTED);
    memset(gmem_base(), 0, GMEM_COMMITTED);
    port_rules = RULES_ORDINARY;
    static KitDisc* disc; // the fighters' files for the process's scripted plays
    if (!disc) {
        disc = new KitDisc();
        disc->put_start_up_files();
    }
    scripted_install(*disc);
    game_run_frame(); // the start-up frame
    game_run_frame();
    game_state()->mode[0] = 3;
    memset(gmem_frame_words(), 0, 4); // the power-on's logic hold let go
    scripted_enter(seed);
    for (uint32_t frame = 1; frame <= frames; ++frame) {
        host_pad_words.frame_input[0] = scripted_word(0, frame, seed, 2);
        host_pad_words.frame_input[1] = scripted_word(1, frame, seed, 2);
        game_run_frame();
    }
}

const uint8_t* scripted_mode(void) {
    return game_state()->mode;
}

uint32_t scripted_word(int player, uint32_t frame, uint32_t seed, int step) {
    static const uint32_t DIRECTIONS[4] = {0, 0x40, 0x80, 0x10};
    static const uint32_t PRESSES[4] = {0, 0x400, 0x4, 0x202};
    uint32_t x = (frame / uint32_t(step > 0 ? step : 1)) * 2654435761u ^ (seed + 977u * uint32_t(player));
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return DIRECTIONS[x & 3] | PRESSES[(x >> 4) & 3];
}
