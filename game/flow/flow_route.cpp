// The arcade route: each side's stages of computer teams made when a match is set up, the next
// opponent team after a won match, the boss decision after a decided one and the team colours.
//
// The routes are in MatchSetup.routes, which replays keep and online peers share: the count and
// order of the random draws here are behaviour (redraws included), so every draw stays where it
// is even when a later step makes it look unused.
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include <string.h>

namespace {

enum : int {
    STAGES = 5,
    SLOTS = 3,
    ROUTE_BYTES = STAGES * SLOTS, // one side's route of one variant
    TEMPLATES = 8,
    ROUTES = 8,
    ROUTE_FIGHTERS = 40,
    BOSS_FIGHTERS = 6,
    NO_MEMBER = 255,
    TO_DRAW = 64, // a slot still to be drawn
    VARIANT_A = 0,
    VARIANT_B = 1,
    MARKS_A = 0, // a side's five marks of a variant, at the variant's mark area + 5 x side
    TEAM_RATIO = 0,
    TEAM_SINGLE = 1,
    TEAM_THREE = 2,
    PLAY_SINGLE_STAGE = 1,
    TRAINING_STAGE = 10,
    MINI_BOSS_A = 10,
    MINI_BOSS_B = 22,
    LAST_BOSS_A = 45,
    LAST_BOSS_B = 46,
    COLOURS_HUMAN = 9,
    COLOURS_COMPUTER = 8,
};

enum : uint8_t {
    RUN_ANNOUNCED = 0x01,  // the mini boss was announced
    RUN_FINAL_PATH = 0x02, // on the final boss's path
    RUN_STAGE_5 = 0x04,    // the fifth stage's event was given
    RUN_MINI_BEATEN = 0x20,
    RUN_MINI_MET = 0x40,
};

// Faults, each logged once a run.
enum Fault { FAULT_SIDE, FAULT_TEMPLATE, FAULT_ROUTE, FAULT_REDRAWS, FAULTS };
int g_logged[FAULTS];

void fault(Fault f, const char* text, int value) {
    if (g_logged[f]++) return;
    log_line(text, value);
}

unsigned draw_mod(unsigned n) {
    return unsigned(matchobj_random()) % n;
}

uint8_t* route_of(int variant, int side) {
    return gmem_side_routes(variant) + ROUTE_BYTES * side;
}

uint8_t* marks_of(int variant, int side) {
    return gmem_side_route_marks(variant) + STAGES * side;
}

int among(const uint8_t* route, uint8_t fighter) {
    return memchr(route, fighter, ROUTE_BYTES) != nullptr;
}

// A fighter of the table drawn until it is not yet on the route. Draws that repeat for a whole
// period of the generator (a restored state of (0, 0) draws 0 for ever) would freeze the game:
// after that many the first fighter of the table not yet on the route is taken.
uint8_t draw_unused(const uint8_t* table, unsigned n, const uint8_t* route) {
    for (uint32_t draws = 0; draws <= RANDOM_PERIOD; ++draws) {
        const uint8_t f = table[draw_mod(n)];
        if (!among(route, f)) return f;
    }
    fault(FAULT_REDRAWS, "route: the random numbers repeat; the first free fighter of %d taken", int(n));
    for (unsigned i = 0; i < n; ++i)
        if (!among(route, table[i])) return table[i];
    return table[0];
}

void one_a_stage(uint8_t* route) {
    memset(route, NO_MEMBER, ROUTE_BYTES);
    for (int stage = 0; stage < STAGES; ++stage)
        route[SLOTS * stage] = TO_DRAW;
}

FighterView* other(int side) {
    return flow_fighter(side ^ 1);
}

// The side of a fighter record: 0 or 1 by which of the two it is, else -1 (logged).
int side_of(const Fighter* record) {
    for (int side = 0; side < 2; ++side)
        if (reinterpret_cast<const uint8_t*>(record) == gmem_fighter(side)) return side;
    fault(FAULT_SIDE, "route: a record that is not a side's fighter (%d); nothing done", 0);
    return -1;
}

void set_groove(FighterView* o, uint8_t groove) {
    o->team_groove = groove;
    o->tavrik_style_meter = uint8_t(flow_groove_has_tavrik_meter(groove));
}

} // namespace

void flow_make_route(Fighter* record) {
    const int side = side_of(record);
    if (side < 0) return;
    const FighterView* f = view(record);
    const GameStateView* game = flow_game();
    const uint8_t t = f->route_template;
    uint8_t* a = route_of(VARIANT_A, side);
    uint8_t* b = route_of(VARIANT_B, side);
    // 1. The template's shape into both (a template byte past the table reads as no member).
    if (t < TEMPLATES) {
        memcpy(a, game_table_route_templates() + ROUTE_BYTES * t, ROUTE_BYTES);
    } else {
        fault(FAULT_TEMPLATE, "route: route template %d is past the table; no members", t);
        memset(a, NO_MEMBER, ROUTE_BYTES);
    }
    memcpy(b, a, ROUTE_BYTES);
    const uint8_t* characters = game_table_route_characters();
    const uint8_t* bosses = game_table_boss_route_characters();
    // 2. Variant B.
    if (game->team_mode == TEAM_THREE) {
        memset(b, TO_DRAW, ROUTE_BYTES);
        for (int stage = 0; stage < STAGES; ++stage) {
            uint8_t* slots = b + SLOTS * stage;
            slots[0] = characters[draw_mod(ROUTE_FIGHTERS)];
            slots[1] = characters[draw_mod(ROUTE_FIGHTERS)];
            if (stage == STAGES - 1) {
                slots[2] = (t & 1) ? LAST_BOSS_A : LAST_BOSS_B;
                break;
            }
            slots[2] = bosses[draw_mod(BOSS_FIGHTERS)];
        }
    } else {
        one_a_stage(b);
        b[12] = uint8_t(LAST_BOSS_A + (t & 1));
        for (int stage = 0; stage < STAGES - 1; ++stage)
            b[SLOTS * stage] = draw_unused(bosses, BOSS_FIGHTERS, b);
    }
    // 3. Variant A.
    if (game->team_mode == TEAM_SINGLE) {
        one_a_stage(a);
    } else if (game->team_mode == TEAM_THREE) {
        memset(a, TO_DRAW, ROUTE_BYTES);
    } else if (game->team_mode == TEAM_RATIO) {
        for (int i = 0; i < ROUTE_BYTES; ++i)
            if (a[i] != NO_MEMBER) a[i] = TO_DRAW;
    }
    for (int i = 0; i < ROUTE_BYTES; ++i)
        if (a[i] != NO_MEMBER) a[i] = draw_unused(characters, ROUTE_FIGHTERS, a);
    // 4. The grooves: variant A's five, then B's.
    for (int v = VARIANT_A; v <= VARIANT_B; ++v) {
        uint8_t* marks = marks_of(v, side);
        for (int stage = 0; stage < STAGES; ++stage)
            marks[stage] = uint8_t(draw_mod(6));
    }
}

void flow_make_routes(void) {
    flow_make_route(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    flow_make_route(reinterpret_cast<Fighter*>(gmem_fighter(1)));
}

void flow_set_single_boss(Fighter* opponent, uint8_t fighter, uint8_t fill) {
    const int side = side_of(opponent);
    if (side < 0) return;
    FighterView* o = view(opponent);
    o->team_size = 1;
    o->team[0] = fighter;
    memset(&o->team[1], NO_MEMBER, 3);
    o->team_order[0] = 0;
    memset(&o->team_order[1], NO_MEMBER, 3);
    o->ratio_extra[0] = flow_game()->team_mode == TEAM_SINGLE ? 1 : 3;
    o->colour[0] = uint8_t(flow_pick_colour(side, 0));
    memset(&o->colour[1], fill, 3);
    memset(&o->ratio_extra[1], fill, 3);
}

void flow_next_opponent(int32_t side) {
    if (side != 0 && side != 1) {
        fault(FAULT_SIDE, "route: the next opponent of side %d, which is not a side; nothing done",
              int(side));
        return;
    }
    GameStateView* game = flow_game();
    uint8_t* stage_number = gmem_stage_number();
    // 1. Training fights on its own stage.
    if (game->play_mode == PLAY_TRAINING) {
        *stage_number = TRAINING_STAGE;
        return;
    }
    FighterView* h = flow_fighter(side);
    FighterView* o = other(side);
    Fighter* o_record = reinterpret_cast<Fighter*>(gmem_fighter(side ^ 1));
    // 2. Only for a human side, or any side in selection.
    const int selecting = game->mode[1] == 1 && game->mode[2] == 1;
    if (!selecting && h->computer) return;
    // 3. One draw, whatever follows.
    const unsigned r = unsigned(matchobj_random());
    game->mini_boss_match = 0;
    const uint8_t n = h->stages_cleared;
    // 4. The mini boss, announced or earned now.
    int mini_boss = 0;
    if ((h->run_flags & RUN_ANNOUNCED) && !(h->run_flags & RUN_MINI_MET)) {
        *stage_number = game->saved_stage;
        mini_boss = 1;
    } else if (game->mode[2] == 2 && game->play_mode == PLAY_ARCADE && game->winner_side != -1 &&
               game->players_in != 3 && game->final_boss_tier == 0 && n == 4 && !h->computer &&
               !(h->run_flags & RUN_MINI_MET) && h->had_time_over == 0 && h->computer_first_hits <= 5 &&
               game->finishes_taken[side] <= 2) {
        const unsigned c = h->taunts != 0 ? unsigned(h->taunts - 1) : unsigned(matchobj_random());
        game->boss_pick = uint8_t(c & 3);
        game->saved_stage = *stage_number;
        mini_boss = 1;
    }
    // 5. The mini boss's team.
    if (mini_boss) {
        game->mini_boss_match = 1;
        set_groove(o, uint8_t(draw_mod(6)));
        flow_set_single_boss(o_record, (game->boss_pick & 1) ? MINI_BOSS_B : MINI_BOSS_A, 0);
        return;
    }
    // 6. The final boss.
    if (n > 4) {
        *stage_number = uint8_t(8 | (game->final_boss > 1 ? 1 : 0));
        set_groove(o, uint8_t(draw_mod(6)));
        flow_set_single_boss(o_record, game_table_final_bosses()[game->final_boss & 3], NO_MEMBER);
        if (!game->continued) {
            game->difficulty = 7;
            matchobj_rank_start();
        }
        return;
    }
    // 7. A stage of the route.
    if (h->route < ROUTES)
        *stage_number = game_table_stage_by_route()[STAGES * h->route + n];
    else
        fault(FAULT_ROUTE, "route: route %d is past the stage table; the stage kept", h->route);
    set_groove(o, marks_of(VARIANT_A, side)[n]);
    const uint8_t* slots = route_of(VARIANT_A, side) + SLOTS * n;
    uint8_t members = 0;
    for (int k = 0; k < SLOTS; ++k) {
        o->team[k] = slots[k];
        o->team_order[k] = uint8_t(k);
        if (slots[k] != NO_MEMBER) ++members;
    }
    o->team_size = members;
    const uint8_t* splits = game_table_ratio_splits();
    const unsigned row = r % 3;
    if (game->team_mode == TEAM_SINGLE || game->team_mode == TEAM_THREE)
        memset(o->ratio_extra, 1, SLOTS);
    else if (members == 3)
        memcpy(o->ratio_extra, splits + SLOTS * row, SLOTS);
    else if (members == 2)
        memcpy(o->ratio_extra, splits + SLOTS * (3 + row), SLOTS);
    else {
        const uint8_t alone[SLOTS] = {3, NO_MEMBER, NO_MEMBER};
        memcpy(o->ratio_extra, alone, SLOTS);
    }
    for (int k = 0; k < SLOTS; ++k)
        o->colour[k] = uint8_t(flow_pick_colour(side ^ 1, k));
    // 8. The fifth stage's event, once a run.
    if (n == 4 && !(h->run_flags & RUN_STAGE_5) &&
        !((h->run_flags & RUN_ANNOUNCED) && !(h->run_flags & RUN_MINI_MET))) {
        h->run_flags |= RUN_STAGE_5;
        game->stage_5_event = 1;
    }
}

void flow_boss_decision(void) {
    GameStateView* game = flow_game();
    if (!game->last_round_side) return;
    if (game->play_mode == PLAY_SINGLE_STAGE) {
        if (game->stage > 46 && game->team_mode == TEAM_RATIO && game->players_in) game->run_won = 1;
        return;
    }
    game->final_boss_tier = 0;
    const int winner = game->winner_side;
    const int decided = winner == 0 || winner == 1;
    if (game->mode[2] == 2 && game->play_mode == PLAY_ARCADE && decided && !game->rank_switch &&
        !game->mini_boss_match) {
        FighterView* w = flow_fighter(winner);
        if (!w->computer && game->stage == 4 && !(w->run_flags & RUN_FINAL_PATH)) {
            const int b = game->top_finishes[winner];
            const int64_t c = int64_t(w->groove_points) + w->match_bonus;
            const uint8_t f = w->run_flags;
            const int mini_beaten = (f & RUN_ANNOUNCED) && (f & RUN_MINI_BEATEN);
            int tier = 0;
            if ((b > 0) + (c > 1499999) + mini_beaten >= 2)
                tier = 2;
            else if ((c > 999999) + ((f & RUN_ANNOUNCED) != 0) +
                         (game->super_finishes[winner] + b > 3 || game->k_groove_finishes[winner] > 1) >=
                     2)
                tier = 1;
            if (tier) {
                game->final_boss_tier = uint8_t(tier);
                w->run_flags |= RUN_FINAL_PATH;
                game->final_boss = uint8_t((game->boss_pick > 1 ? 1 : 0) + (tier == 2 ? 2 : 0));
                return;
            }
        }
    }
    if (game->final_boss_tier || game->mini_boss_match) return;
    if (!game->rank_switch && game->players_in && game->stage > 3) game->run_won = 1;
    game->last_winner = game->winner_side;
    game->boss_beaten = 0;
    if (decided && (flow_fighter(winner)->run_flags & RUN_FINAL_PATH)) {
        static const uint8_t beaten[4] = {13, 25, LAST_BOSS_A, LAST_BOSS_B};
        const uint8_t first = other(winner)->team[0];
        for (int i = 0; i < 4; ++i)
            if (first == beaten[i]) game->boss_beaten = uint8_t(i + 1);
    }
}

int flow_pick_colour(int32_t side, int32_t member) {
    if ((side != 0 && side != 1) || member < 0 || member > 3) return 0;
    const FighterView* own = flow_fighter(side);
    const FighterView* them = other(side);
    const uint8_t f = own->team[member];
    if (f == NO_MEMBER) return 0;
    const int colours = (flow_game()->players_in >> side) & 1 ? COLOURS_HUMAN : COLOURS_COMPUTER;
    // At most six colours are taken (three earlier members, three of the other side), so a
    // free one is always found below eight.
    for (int c = 0; c < colours; ++c) {
        int taken = 0;
        for (int j = 0; j < member; ++j)
            if (own->team[j] == f && own->colour[j] == c) taken = 1;
        for (int j = 0; j < SLOTS; ++j)
            if (them->team[j] == f && them->colour[j] == c) taken = 1;
        if (!taken) return c;
    }
    return 0;
}

int flow_groove_has_tavrik_meter(uint8_t team_groove) {
    return team_groove >= 3 && team_groove <= 5 ? 1 : 0;
}
