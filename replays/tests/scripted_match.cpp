// The scripted match game of the replays' tests (see scripted_match.h).
#include "replays/tests/scripted_match.h"

#include <string.h>

#include "game/flow/flow_interim.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/match.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "shell/run_words.h"
#include "shell/host.h"

ScriptedPlan scripted_plan = scripted_default_plan();

namespace {

enum : int {
    MAX_HEALTH = 100,
    OBJECT_LIST = 6, // not drawn, not the side pool's
    KEPT_OBJECTS = 5,
    END_WAIT = 12, // frames between a round's decision and what follows
    SETUP_FRAMES = 3,
    PHASE_FIGHT = 4,
    PHASE_ROUND_OVER = 5,
};

Fighter* fighter(int i) {
    return reinterpret_cast<Fighter*>(gmem_fighter(i));
}
Battle* battle(void) {
    return reinterpret_cast<Battle*>(gmem_battle());
}
StageScreen* stage(void) {
    return reinterpret_cast<StageScreen*>(gmem_stage_screen());
}
Settings* settings(void) {
    return reinterpret_cast<Settings*>(gmem_settings());
}
Pad* pad(int i) {
    return reinterpret_cast<Pad*>(gmem_pad(i));
}
int16_t health(const Fighter* f) {
    return int16_t(f->health);
}

// The game's own random words: a 16-bit step of RandomState; the draw is its high byte.
int draw(void) {
    RandomState* r = reinterpret_cast<RandomState*>(gmem_random_state());
    uint16_t v = uint16_t(r->high << 8 | r->low);
    v = uint16_t(v * 0x6255u + 0x3619u);
    r->high = uint8_t(v >> 8);
    r->low = uint8_t(v);
    return v >> 8;
}

int bits(uint32_t v) {
    int n = 0;
    for (; v; v &= v - 1)
        ++n;
    return n;
}

void read_pads(void) {
    for (int port = 0; port < 2; ++port) {
        uint32_t buttons = 0;
        int32_t a, b, flag;
        host_pad_read(port, &buttons, &a, &b, &flag);
        for (int k = port; k < 8; k += 4) {
            Pad* p = pad(k);
            p->held_before = p->held;
            p->held = uint16_t(buttons);
            p->pressed = uint16_t(p->held & ~p->held_before);
            p->released = uint16_t(~p->held & p->held_before);
        }
        PadPort* ports = reinterpret_cast<PadPort*>(gmem_pad_ports());
        ports[port].connected = 1;
        ports[port].six_buttons = uint8_t(buttons >> 8 & 1);
    }
}

void start_round(GameState* s) {
    ++s->round;
    s->round_time = 0;
    s->time_up = 0;
    for (int i = 0; i < 2; ++i) {
        Fighter* f = fighter(i);
        f->health = MAX_HEALTH + settings()->difficulty;
        f->max_health = f->health;
        f->round_result = 0;
        f->combo_hits = 0;
        const uint8_t member = f->team[(s->round - 1) % 3];
        f->character = member < 48 ? member : 0;
        f->x_fixed = Fixed16(int32_t((i ? 200 : 100) + stage()->shake_kind) << 16);
        f->opponent = fighter(1 - i);
    }
    s->phase[0] = 0;
}

// An object on list 6: every other one of the awards layout, with host pointers and a game
// reference in its fields.
void add_object(int side) {
    Object* o = obj_alloc(nullptr, OBJECT_LIST, LINK_END);
    if (!o) return;
    const int d = draw();
    o->routine = d & 1 ? 4 : 7;
    o->timer = uint16_t(d);
    o->x = uint32_t(d * 3);
    o->namer = fighter(side);
    void* opponent = fighter(1 - side);
    memcpy(o->gap_after_draw_flags, &opponent, sizeof opponent);
    o->select_values[0] = gmem_ref_of_plain(fighter(side));
    if (o->routine == 4) {
        ObjectAwards* awards = reinterpret_cast<ObjectAwards*>(o);
        awards->awards_values[d & 63] = uint8_t(d);
        awards->awards_panels[0] = fighter(side);
    }
    LayerObjects* layers = reinterpret_cast<LayerObjects*>(gmem_layer_objects());
    if (layers->count[OBJECT_LIST] > KEPT_OBJECTS) obj_free(layers->first[OBJECT_LIST]);
}

void hit(GameState* s, int attacker) {
    Fighter* victim = fighter(1 - attacker);
    const int damage = 6 + (draw() & 7) + 3 * settings()->damage_level;
    victim->health = uint16_t(health(victim) - damage);
    victim->combo_hits++;
    battle()->last_damage[attacker] = uint16_t(damage);
    battle()->combo_damage[attacker] = uint16_t(battle()->combo_damage[attacker] + damage);
    Shot* shot = obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_END);
    if (shot) {
        shot->character = fighter(attacker)->character;
        shot->health = uint16_t(damage);
        shot->x_fixed = fighter(attacker)->x_fixed;
    }
    if (s->round_time % 7 == 0) {
        Shot* first = obj_first_shot(SHOT_LIST_BYTE);
        if (first) obj_free_shot(first);
    }
}

void decide_round(GameState* s) {
    const int h0 = health(fighter(0)), h1 = health(fighter(1));
    // Side 1's result: 1 won, 2 lost, -1 a draw.
    const int result = h0 > h1 ? 1 : h1 > h0 ? 2 : -1;
    fighter(0)->round_result = uint8_t(result);
    fighter(1)->round_result = uint8_t(result == 1 ? 2 : result == 2 ? 1 : -1);
    if (result > 0) fighter(result - 1)->rounds_won++;
    s->phase[0] = PHASE_ROUND_OVER;
    s->clock_frames = END_WAIT;
    s->time_up = 1;
    for (int i = 0; i < 2; ++i)
        if (fighter(i)->rounds_won >= scripted_plan.rounds_to_win) {
            s->last_round_side = uint8_t(i + 1);
            s->winner_side = uint8_t(i);
        }
}

void fight_frame(GameState* s) {
    for (int i = 0; i < 2; ++i) {
        Fighter* f = fighter(i);
        const Pad* p = pad(i);
        const int32_t step = (p->held & 0x80 ? 0x8000 : 0) - (p->held & 0x40 ? 0x8000 : 0);
        f->x_fixed = Fixed16(int32_t(f->x_fixed) + step);
        if (p->held & 0x10) f->y_fixed = Fixed16(int32_t(f->y_fixed) + 0x1000);
        for (int n = bits(p->pressed & 0x606) + 1; n > 0; --n)
            f->state = uint32_t(f->state * 31 + uint32_t(draw()));
        if ((p->pressed & 0x606) && draw() < 170) hit(s, i);
    }
    // The stage's own hazard hurts a side now and then, buttons or not.
    if (draw() < 24) {
        Fighter* victim = fighter(draw() & 1);
        victim->health = uint16_t(health(victim) - 3);
    }
    if (s->round_time % 16 == 5) add_object(s->round_time / 16 % 2);
    stage()->scroll_left = uint16_t((int32_t(fighter(0)->x_fixed) + int32_t(fighter(1)->x_fixed)) >> 17);
    stage()->shake_step = uint8_t(draw());
    ++s->round_time;
    if (health(fighter(0)) <= 0 || health(fighter(1)) <= 0 || s->round_time >= scripted_plan.round_frames)
        decide_round(s);
}

void task(int slot, uint8_t) {
    if (slot != 2) return;
    GameState* s = game_state();
    if (s->mode[2] != 2) return;
    ++s->match_frames;
    if (scripted_plan.leave_after_frames > 0 &&
        s->match_frames >= uint32_t(scripted_plan.leave_after_frames)) {
        s->mode[0] = 3; // back to the menus
        return;
    }
    if (s->mode[3] == 3) return; // the end screens
    read_pads();
    if (s->round == 0) start_round(s);
    switch (s->phase[0]) {
    case 0:
    case 1:
    case 2:
        if (++s->clock_frames >= SETUP_FRAMES) {
            s->clock_frames = 0;
            s->phase[0] = s->phase[0] == 2 ? uint8_t(PHASE_FIGHT) : uint8_t(s->phase[0] + 1);
        }
        break;
    case PHASE_FIGHT:
        fight_frame(s);
        break;
    default:
        if (--s->clock_frames > 0) break;
        if (s->last_round_side) {
            s->mode[3] = 3;
        } else if (scripted_plan.leave_after_rounds > 0 && s->round >= scripted_plan.leave_after_rounds) {
            s->mode[0] = 3;
        } else {
            start_round(s);
        }
        break;
    }
}

// The game's options applied as a match is set up from a record: what the record does not set
// is cleared here, so that the match's entry depends on the record alone.
void apply_options(void) {
    fighter(0)->rounds_won = fighter(1)->rounds_won = 0;
    memset(gmem_pad_ports(), 0, 4 * sizeof(PadPort));
}

} // namespace

ScriptedPlan scripted_default_plan(void) {
    return ScriptedPlan{2, 150, 0, 0};
}

void scripted_install(void) {
    flow_interim.task = task;
    flow_interim.apply_options = apply_options;
}

void scripted_setup(MatchSetupRecord* setup, uint16_t seed) {
    memset(setup, 0, sizeof *setup);
    setup->play_mode = 2;
    setup->team_mode = 0;
    setup->chosen_by = 3;
    setup->stage = uint8_t(seed % 11);
    for (int side = 0; side < 2; ++side) {
        MatchSetupSide& s = setup->sides[side];
        for (int m = 0; m < 4; ++m) {
            s.team[m] = m < 3 ? uint8_t((seed + 7 * side + 5 * m) % 48) : 255;
            s.team_order[m] = m < 3 ? uint8_t(m) : 255;
            s.ratio_extra[m] = m < 3 ? 1 : 255;
            s.colour[m] = m < 3 ? uint8_t((seed + m) % 8) : 255;
        }
        s.team_size = 3;
        s.team_groove = uint8_t((seed + side) % 6);
        s.present = 1;
    }
    setup->settings[0] = uint8_t(seed % 8); // difficulty
    setup->settings[2] = uint8_t(seed % 4); // damage level
    setup->settings[64] = setup->settings[65] = 2;
    setup->random.high = uint8_t(seed >> 8);
    setup->random.low = uint8_t(seed | 1);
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
    scripted_install();
    game_run_frame(); // the start-up frame
    game_run_frame();
    game_state()->mode[0] = 3;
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
