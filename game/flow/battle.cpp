// Battle mode: the match's set-up, the eight stages of the fight (scene, round set-up, fight
// start, round start, the fight, round over, round end, after the round), the round's result
// and the match's rules, the per-frame battle update and the finish effects.
#include "game/flow/flow.h"
#include "game/flow/story.h"
#include "game/flow/flow_views.h"
#include "draw/layers.h"
#include "draw/lights.h"
#include "draw/draw2d.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/fighter.h"
#include "game/flow/scene.h"
#include "online/online_words.h"
#include "online/roll.h"
#include "game/training/training.h"
#include "runtime/files.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Carries a match from its set-up to its result in stages counted by phase[0], with phase[1] as
// the step inside a stage. The fight stage ends when a health falls below zero or the clock runs
// out; flow_round_result then names the winner and flow_side_loses sets bits in last_round_side
// once the match is decided. flow_after_round reads those bits: 0 sends phase[0] back to 1 for
// another round without reloading the scene, anything else leaves the match. Screen words 3 to 7
// are counters whose use changes from stage to stage, so each must be set before the stage that
// counts it.
Fighter* fighter_record(int32_t side) {
    return reinterpret_cast<Fighter*>(gmem_fighter(side));
}

// Screen word n: the 16-bit word at byte 2n of GameState.screen.
int16_t word(int32_t n) {
    // The word is signed, which the counters rely on: several stages wait until a word falls below
    // zero.
    int16_t w;
    memcpy(&w, flow_game()->screen + 2 * n, 2);
    return w;
}
void set_word(int32_t n, int32_t value) {
    const int16_t w = int16_t(value);
    memcpy(flow_game()->screen + 2 * n, &w, 2);
}

enum : int32_t {
    HUD_SECOND_FRAMES = 424, // match_hud_data entries by clock_speed 0-3
    HUD_ROUND_TIMES = 432,   // by time_limit 0-3
    HUD_OPTIONS = 4,
    NO_TIME_LIMIT = 3,
    NOBODY = -1,
    ROUND_CALL_KIND = 32,
    ROUND_CALL_LIST = 6,
    FINISH_LIST = 5,
    BURST_KIND = 8,
    FINISH_PIECE_KIND = 34,
    FINISH_HOLD = 110,
    TEXT_SLOT_BASE = 16,
    TIME_BONUS_NO_LIMIT = 1600,
    FIGHTER_45 = 45,
    FIGHTER_46 = 46,
    STAGE_MUSIC_NONE = 8,
    PAD_ATTACKS = 0x8770,
    PAD_START = 0x8000,
};
// Counters stop at these caps instead of wrapping to a small or negative number in a very long
// session.
const uint32_t FRAMES_CAP = 4294967280u;
const uint32_t PLAY_FRAMES_CAP = 2147483647u;

uint8_t stage_number(void) {
    return gmem_stage_number()[0];
}

// An entry of match_hud_data's options by an option byte; a byte past the four takes the last.
int16_t hud_option(int32_t first, uint8_t option) {
    static int logged;
    if (option >= HUD_OPTIONS) {
        if (!logged++) log_line("battle: no clock option %u; the last one taken", option);
        option = HUD_OPTIONS - 1;
    }
    const uint8_t* table = game_table_match_hud_data();
    // The size must cover all four options of the group, or the result is 0. With clock_speed 2
    // the entry read is 426, at byte 852.
    if (game_table_size(table) < 2 * uint64_t(first + HUD_OPTIONS)) return 0;
    int16_t v;
    memcpy(&v, table + 2 * (first + option), 2);
    return v;
}
int16_t second_frames(void) {
    return hud_option(HUD_SECOND_FRAMES, flow_game()->clock_speed);
}
int16_t round_time_of_limit(void) {
    return hud_option(HUD_ROUND_TIMES, flow_game()->time_limit);
}

// Online play counts as versus here, so both take the same paths for results, refills and match
// counts.
int is_versus(void) {
    const uint8_t mode = flow_game()->play_mode;
    return mode == PLAY_VERSUS || mode == PLAY_ONLINE;
}
// In this mode a match is decided by rounds won; otherwise it is decided by running out of team
// members.
int is_single(void) {
    return flow_game()->team_mode == 1;
}

// A member index of the game's own bytes, kept inside the four team entries.
uint8_t member(uint8_t index) {
    return index < 4 ? index : 3;
}

int either_super_flash(void) {
    return flow_fighter(0)->super_flash || flow_fighter(1)->super_flash;
}

int either_is(uint8_t character) {
    return flow_fighter(0)->character == character || flow_fighter(1)->character == character;
}

// Returns null when no object could be had; callers then skip that piece, so an effect may be
// incomplete but the fight goes on.
Object* make_object(int32_t list, int32_t kind) {
    Object* o = obj_alloc(nullptr, list, LINK_END);
    if (o) o->routine = uint32_t(kind);
    return o;
}

// A finish piece's picture and, with it, the model it is drawn as: the finish display's
// pictures follow the round calls' in the battle's picture table. Without its model a piece
// would run but never be drawn.
void set_finish_picture(ObjectView* v, uint16_t picture) {
    v->picture = picture;
    v->model = scene_picture_model(gmem_effect_picture_refs(), picture);
}

// Builds up to 23 objects of one kind, told apart by number: one 0, nineteen 3s, one 1 and two 2s.
// Running out of objects ends only the loop concerned, and the later pieces are still tried.
void finish_burst(void) {
    const GameStateView* game = flow_game();
    gsnd_common_sound(game->overseas_version ? 133 : 134, 8);
    if (Object* o = make_object(FINISH_LIST, BURST_KIND)) {
        ObjectView* v = view(o);
        v->number = 0;
        v->draw_flags = 0x11;
        v->scale[0] = v->scale[1] = v->scale[2] = 1.0f;
        v->z = -170.0f;
        v->change[0] = v->change[1] = v->change[2] = 0.8f;
        set_finish_picture(v, 26);
    }
    // Three floats for each of the 19 shards, so the table must hold at least 57. The shards use
    // pictures 30 to 48; finish_pieces goes on from 49.
    const float* changes = reinterpret_cast<const float*>(game_table_finest_ko_shard_changes());
    for (int32_t i = 0; i < 19; ++i) {
        Object* o = make_object(FINISH_LIST, BURST_KIND);
        if (!o) break;
        ObjectView* v = view(o);
        v->number = 3;
        v->kind = uint8_t(i);
        v->draw_flags = 0x11;
        v->colour[0] = 1.0f;
        v->z = -170.0f;
        memcpy(v->change, changes + 3 * i, sizeof v->change);
        set_finish_picture(v, uint16_t(30 + i));
    }
    if (Object* o = make_object(FINISH_LIST, BURST_KIND)) {
        ObjectView* v = view(o);
        v->number = 1;
        v->z = -170.0f;
        v->timer = 40;
        v->change[0] = v->change[1] = v->change[2] = 0.8f;
        set_finish_picture(v, 27);
    }
    const float turns[2] = {0.0f, 60.0f};
    const float x_changes[2] = {-60.0f, -30.0f};
    const uint16_t pictures[2] = {29, 28};
    for (int32_t i = 0; i < 2; ++i) {
        Object* o = make_object(FINISH_LIST, BURST_KIND);
        if (!o) break;
        ObjectView* v = view(o);
        v->number = 2;
        v->z = -1000.0f;
        v->draw_flags = 0x13;
        v->colour[0] = 1.0f;
        v->rotation[0] = turns[i];
        v->change[0] = x_changes[i];
        v->change[1] = 0.7f;
        v->change[2] = -770.0f;
        set_finish_picture(v, pictures[i]);
    }
}

// These are numbers 0 to 2 of their kind and start inactive; flow_finish_effect makes number 3 of
// the same kind, which starts active.
void finish_pieces(void) {
    const float zs[3] = {-140.0f, -102.0f, -102.0f};
    const float turns[3][3] = {{0, 0, 0}, {0, 0, 0}, {-90, 90, 0}};
    for (int32_t i = 0; i < 3; ++i) {
        Object* o = make_object(FINISH_LIST, FINISH_PIECE_KIND);
        if (!o) break;
        ObjectView* v = view(o);
        v->number = uint8_t(i);
        v->active = 0;
        set_finish_picture(v, uint16_t(49 + i));
        v->draw_flags = 0x11;
        v->scale[0] = v->scale[1] = v->scale[2] = 1.0f;
        v->z = zs[i];
        memcpy(v->rotation, turns[i], sizeof v->rotation);
    }
}

// A side's pad (Fighter.pad, or its console pad), when it lies in the game memory.
const Pad* side_pad(int32_t side, int console) {
    const Fighter* f = fighter_record(side);
    Pad* pad = console ? f->console_pad : f->pad;
    return pad && gmem_holds(pad, sizeof *pad) ? pad : nullptr;
}

// A side without a usable pad counts as not pressing.
int side_pressed(int32_t side, uint16_t mask, int console) {
    const Pad* pad = side_pad(side, console);
    return pad && (pad->pressed & mask) != 0;
}

// Bit 0 of sides stands for side 0 and bit 1 for side 1, so 2 asks only side 1 and 0 always gives
// no press.
int any_side_pressed(uint8_t sides, uint16_t mask, int console) {
    for (int32_t side = 0; side < 2; ++side)
        if ((sides >> side) & 1 && side_pressed(side, mask, console)) return 1;
    return 0;
}

// The side whose team's fighter is remembered after a decided round.
int32_t deciding_side(void) {
    const GameStateView* game = flow_game();
    // Bit 0 is tested first, so a double loss (3) would answer side 0; flow_fight leaves that
    // value out itself. With no bits set, the round's winner is used, or NOBODY after a draw.
    if (game->last_round_side & 1) return 0;
    if (game->last_round_side & 2) return 1;
    return game->winner_side == 0 || game->winner_side == 1 ? int32_t(game->winner_side) : int32_t(NOBODY);
}

void start_round_music(void) {
    const uint8_t stage = stage_number();
    // This stage's music was already started in the first step of flow_round_start, so starting a
    // track here would cut it off.
    if (stage == STAGE_MUSIC_NONE) return;
    int32_t track = stage;
    if (stage == 9)
        track = either_is(FIGHTER_45) ? 9 : either_is(FIGHTER_46) ? 10 : 9 + (matchobj_random() & 1);
    else if (stage == 10)
        track = 11;
    gsnd_music_play(track);
}

// Stage 3's sub-steps 3 and 4.
void round_start_count(void) {
    GameStateView* game = flow_game();
    // When this count reaches 0 there is no return: the same call refills a second time and takes
    // the first frame off the new count of 30. A start of 120 therefore gives 149 calls before the
    // fight, and the boss's start of 1 gives 30.
    if (game->phase[1] == 3) {
        flow_health_refill();
        set_word(3, word(3) - 1);
        if (word(3) != 0) return;
        game->phase[1] = 4;
        set_word(3, 30);
        flow_round_call(2);
    }
    flow_health_refill();
    set_word(3, word(3) - 1);
    if (word(3) != 0) return;
    ++game->phase[0];
    game->phase[1] = 0;
    game->not_fighting = 0;
    // The first round always starts its music. Later rounds start it only if the track has
    // finished, so a playing track runs on across rounds.
    if (!(game->round > 0 && !gsnd_music_finished())) start_round_music();
}

// The screen's fade as a round's end sequence closes.
void round_end_fade(void) {
    const GameStateView* game = flow_game();
    const int decided = game->last_round_side == 1 || game->last_round_side == 2;
    // With last_round_side between 0 and 3, the branches below are reached only when both sides
    // lost and nobody is left in. An offline arcade match then starts no fade here.
    if (game->players_in || game->last_round_side == 0 || decided) {
        if (game->run_won) {
            const uint32_t colour = game->boss_beaten == 3   ? FADE_BLACK
                                    : game->boss_beaten == 4 ? FADE_RED
                                                             : FADE_WHITE;
            scene_start_fade(colour, 16, FADE_OUT);
        } else if (game->final_boss_tier) {
            scene_start_fade(FADE_WHITE, 16, FADE_OUT);
        } else {
            scene_start_fade(0, PANEL_FRAMES, FADE_PANELS_CLOSE);
        }
    } else if (online_match) {
        scene_start_fade(FADE_WHITE, 16, FADE_OUT);
    } else if (game->play_mode != PLAY_ARCADE) {
        scene_start_fade(0, PANEL_FRAMES, FADE_PANELS_CLOSE);
    }
    // The music fades only when the match is decided; between rounds it keeps playing, which
    // round_start_count counts on.
    if (game->last_round_side) gsnd_music_fade_out(32);
    gsnd_stop_all_kind3();
}

void battle_frame(void) {
    flow_battle_update();
    obj_draw_table_build();
    draw_queue_layer(0);
}

// parts_kept selects placing a set instead of loading it; flow_fight_scene_setup makes the same
// choice for the fighters' data.
void place_or_load(int32_t set) {
    if (flow_game()->parts_kept)
        scene_place_set(set);
    else
        scene_load_set(set);
}

void restart_game_task(void) {
    GameStateView* game = flow_game();
    memset(&game->mode[2], 0, 2);
    memset(game->phase, 0, 4);
    game->players_in = 0;
    game->players_joining = 3;
    game->players_entered = 3;
}

} // namespace

// ---------------------------------------------------------------- set-up and the clock

void flow_battle_setup(void) {
    GameStateView* game = flow_game();
    ++game->mode[3];
    memset(game->phase, 0, 4);
    game->draw_flag = 1;
    game->players_at_match_start = game->players_in;
    game->last_round_side = 0;
    game->rank_switch = 0;
    game->round = 0;
    game->final_round = 0;
    game->unread_flag_3 = 0;
    game->speed_level = flow_speed_level(game->game_speed_setting);
    game->winner_side = NOBODY;
    flow_round_clock_setup();
    // Both sides start as computers, and the steps below clear the mark for sides with a player.
    // The versus settings come last, because they may turn a player's side back into a computer.
    for (int32_t side = 0; side < 2; ++side) {
        flow_fighter(side)->computer = 1;
        flow_fighter(side)->time_bonus = 0;
    }
    if (game->players_in == 3 || game->versus_game) {
        game->rank_switch = 1;
    } else {
        // Side 1 is the human only when it plays alone; any other value takes side 0. The match's
        // stage number is the count of stages that side has cleared.
        const int32_t human = game->players_in & 2 && !(game->players_in & 1) ? 1 : 0;
        game->stage = flow_fighter(human)->stages_cleared;
        // The event bit is used up once, and mode[3] is set to 7 in place of the increment made at
        // the top.
        if (game->play_mode == PLAY_ARCADE && (game->stage_5_event & 1)) {
            game->stage_5_event &= uint8_t(~1u);
            game->mode[3] = 7;
        }
    }
    const SettingsView* settings = view(reinterpret_cast<Settings*>(gmem_settings()));
    if (game->play_mode == PLAY_VERSUS) {
        game->players_in = game->players_entered;
        game->rank_switch = 1;
    } else if (game->play_mode == PLAY_TRAINING) {
        game->rank_switch = 1;
        // Only dummy setting 3 leaves sides without an entered player as computers; otherwise
        // neither side is one in training.
        if (settings->training_dummy == 3) {
            game->players_in = game->players_entered;
        } else {
            flow_fighter(0)->computer = 0;
            flow_fighter(1)->computer = 0;
        }
    }
    for (int32_t side = 0; side < 2; ++side)
        if ((game->players_in >> side) & 1) flow_fighter(side)->computer = 0;
    if (game->play_mode == PLAY_VERSUS) {
        // One setting word holds both sides: the low byte is for side 0, the high byte for side 1.
        const uint8_t first = uint8_t(settings->versus_computer & 0xFF),
                      second = uint8_t(settings->versus_computer >> 8);
        // With this rule and exactly one computer asked for, bit 0 of chosen_by picks its side,
        // whichever byte was set: 0x0001 with chosen_by 1 makes side 1 the computer. If both or
        // neither are set, the bytes apply side by side.
        if ((port_rules & RULE_VERSUS_PAD_TURNS) && (first != 0) != (second != 0)) {
            flow_fighter((game->chosen_by & 1) ? 1 : 0)->computer = 1;
        } else {
            if (first) flow_fighter(0)->computer = 1;
            if (second) flow_fighter(1)->computer = 1;
        }
    }
    // The settings count from 0 while single_rounds is the number of wins needed, hence the 1
    // added: a setting of 1 needs two wins.
    if (is_single() && (game->play_mode == PLAY_ARCADE || game->play_mode == PLAY_VERSUS))
        game->single_rounds = uint8_t(
            1 + (game->rank_switch ? settings->single_rounds_versus : settings->single_rounds_one_player));
    for (int32_t side = 0; side < 2; ++side) {
        FighterView* f = flow_fighter(side);
        // The score to continue with is worked out now, before the match can add to it: 30000
        // points become -20000, and the result never goes below -999999, the floor
        // flow_add_groove_points also keeps.
        int32_t kept = f->groove_points - 50000;
        f->groove_points_on_continue = kept < -999999 ? -999999 : kept;
        f->match_bonus = 0;
    }
    matchobj_rank_stage_level();
    scene_set_background_colour(0);
    matchobj_clear_script_restart();
}

void flow_round_clock_setup(void) {
    GameStateView* game = flow_game();
    game->clock_hold = 0;
    game->finish_effect = 0;
    game->match_frames_capped = 0;
    game->first_hit = 0;
    game->time_up = 0;
    game->controls_frozen = 0;
    game->round_mark = 0;
    game->training_round_started = 0;
    game->clock_frames = second_frames();
    game->round_time = round_time_of_limit();
    // With these two limits the count starts empty, so the first frame of a running clock already
    // takes one off round_time; the other limits give a full count first.
    if (game->time_limit == 0 || game->time_limit == 1) game->clock_frames = 0;
    fighter_game_speed_reset();
    for (int32_t side = 0; side < 2; ++side) {
        // The fighters stay inactive until flow_round_start, or flow_training_restart, sets them
        // active.
        flow_fighter(side)->active = 0;
        flow_fighter(side)->round_result = 0;
    }
}

void flow_clock_reload(void) {
    flow_game()->clock_frames = second_frames();
}

// ---------------------------------------------------------------- the fight's stages

void flow_fight_scene_setup(void) {
    // Nothing has changed yet at this point, so the stage simply runs again next frame until the
    // files are in.
    if (game_files_pending()) return;
    GameStateView* game = flow_game();
    ++game->phase[0];
    game->draw_flag = 1;
    game->not_fighting = 1;
    scene_reset_palette_requests();
    scene_reset_graphics();
    obj_free_all();
    stage_reset_cameras(CAMERAS_ONLY);
    scene_set_background_colour(0);
    place_or_load(1);
    place_or_load(2);
    place_or_load(11);
    flow_stage_fog();
    flow_stage_lights();
    place_or_load(0);
    // Always loaded, even when the other sets are only placed because parts_kept is set.
    if (game->play_mode == PLAY_TRAINING) scene_load_set(65);
    text_glyph_cache_reset(1);
    const int32_t base = TEXT_SLOT_BASE;
    memcpy(gmem_text_slot_base(), &base, 4);
    for (int32_t side = 0; side < 2; ++side) {
        obj_fighter_clear(side);
        FighterView* f = flow_fighter(side);
        f->team_current = 0;
        f->rounds_won = 0;
        f->meter_kept = 0;
        if (game->parts_kept)
            fighter_bind_loaded_data(fighter_record(side));
        else
            fighter_load_character_files(fighter_record(side));
        fighter_sprite_setup(gmem_sprite3d_slots() + FIGHTER_SPRITE_SLOT_BYTES * side);
    }
    gsnd_load_fighter_banks();
    if (game->play_mode == PLAY_VERSUS) game_clear_assigned_pads();
    scene_start_fade(FADE_WHITE, 16, FADE_PANELS_OPEN);
    // Needs the team and win counts cleared in the loop above. Two one-member teams, or a match of
    // one win, make the very first round the final one.
    if (game->round == 0) flow_check_final_round();
    stage_spawn_effects();
}

void flow_round_setup(void) {
    GameStateView* game = flow_game();
    ++game->phase[0];
    game->draw_flag = 1;
    game->not_fighting = 1;
    game->poses_ended = 0;
    flow_round_clock_setup();
    matchobj_colour_reset();
    fighter_load_palette(fighter_record(0));
    fighter_load_palette(fighter_record(1));
    pause_reset();
    // List 7 is left out, so its objects, which flow_battle_update runs as stage objects, carry
    // over into the next round.
    for (int32_t list = 0; list <= 6; ++list)
        obj_free_list(list);
    obj_free_list(8);
    obj_shot_pool_init();
    obj_fighter_clear(0);
    obj_fighter_clear(1);
    obj_draw_table_clear();
    for (int32_t side = 0; side < 2; ++side) {
        flow_fighter(side)->unread_round_mark = 0;
        flow_fighter(side)->unread_round_timer = 180;
    }
    text_glyph_cache_reset(1);
    stage_reset_cameras(CAMERAS_FIGHT);
    scene_set_background_colour(stage_number() + 8);
    flow_stage_fog();
    flow_stage_lights();
    StageScreenView* screen = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
    screen->camera_substate = 0;
    memset(screen->camera_marks, 0, sizeof screen->camera_marks);
    screen->scroll_up_fixed = 0;
    screen->scroll_left = -192;
    screen->scroll_right = 192;
    screen->view_top = 32;
    screen->view_bottom = 0;
    hud_make_fighter_bars(fighter_record(0));
    hud_make_fighter_bars(fighter_record(1));
    hud_make_frame();
    hud_make_round_objects();
    matchobj_make_point_panels();
    matchobj_rank_round_setup();
}

void flow_fight_start(void) {
    GameStateView* game = flow_game();
    ++game->phase[0];
    game->phase[1] = 0;
    game->draw_flag = 0;
    // Starts from 0 in each round, since this stage runs once a round.
    game->match_frames = 0;
    game->last_finish = 0;
    if (game->play_mode == PLAY_TRAINING) {
        game->training_round_started = 1;
        training_apply_settings();
    }
}

void flow_round_start(void) {
    GameStateView* game = flow_game();
    flow_print_version();
    // While paused, neither the steps nor the battle update run, so the counts stand still; the
    // version line above is still printed.
    if (game->logic_paused) return;
    switch (game->phase[1]) {
    case 0:
        game->phase[1] = 1;
        flow_fighter(0)->active = 1;
        flow_fighter(1)->active = 1;
        reinterpret_cast<SoundState*>(gmem_sound_state())->silent = 0;
        // Online, the low random bit picks track 9 or 10. It is peeked at rather than drawn, so
        // the random sequence the fight uses does not move.
        if (stage_number() == 8 && game->round == 0)
            gsnd_music_play(online_match ? 9 + (matchobj_random_peek() & 1) : 8);
        break;
    case 1:
        game->phase[1] = 2;
        break;
    case 2: {
        // The count towards the fight starts only when both fighters have finished their intros.
        if (flow_fighter(0)->in_intro || flow_fighter(1)->in_intro) break;
        game->phase[1] = 3;
        set_word(3, 120);
        int boss = 0;
        for (int32_t side = 0; side < 2; ++side) {
            const FighterView* f = flow_fighter(side);
            if (f->computer && (f->character == FIGHTER_45 || f->character == FIGHTER_46)) boss = 1;
        }
        // A computer playing fighter 45 or 46 gets no opening round call, and in the first round
        // the wait is cut to a single frame.
        if (boss)
            set_word(3, game->round == 0 ? 1 : 120);
        else
            flow_round_call(0);
        break;
    }
    case 3:
    case 4:
        round_start_count();
        break;
    default: {
        static int logged;
        if (!logged++) log_line("battle: no round start step %u; nothing runs", game->phase[1]);
        break;
    }
    }
    fighter_meter_apply_setting();
    flow_battle_update();
    obj_draw_table_build();
}

void flow_fight(void) {
    GameStateView* game = flow_game();
    if (game->logic_paused) {
        draw_queue_layer(0);
        return;
    }
    // Once time is up no new pause can be started; one already held is still handled below.
    if (game->time_up == 0) pause_check();
    const uint8_t* hold = gmem_match_hold();
    if (hold[0]) {
        pause_frame();
        uint32_t frame_word;
        memcpy(&frame_word, gmem_frame_words(), 4);
        // The mark is read again because pause_frame may have ended the pause. The layer is queued
        // only while the pause still holds and the frame word is 0.
        if (hold[0] == 0 || frame_word != 0) return;
        draw_queue_layer(0);
        return;
    }
    ++game->match_frames;
    if (game->match_frames_capped < FRAMES_CAP) ++game->match_frames_capped;
    fighter_game_speed_frame();
    // Normally one pass. Training can ask for an extra logic frame, which repeats the whole pass,
    // clock included, before anything is drawn; a finished round ends the loop at once.
    for (;;) {
        fighter_meter_apply_setting();
        if (game->time_limit != NO_TIME_LIMIT && game->clock_hold == 0 && !either_super_flash()) {
            // The reload comes below zero, not at zero, so a count of 59 lasts 60 frames. In the
            // same way a round_time of 0 lasts one more full count before time is up.
            if (--game->clock_frames < 0) {
                flow_clock_reload();
                if (--game->round_time < 0) {
                    game->time_up = 1;
                    // flow_round_result uses this flag to tell a win on time (kind 3) from a
                    // knock-out (kind 0).
                    game->controls_frozen = 1;
                    game->round_time = 0;
                    game->clock_frames = 0;
                }
            }
        }
        if (game->play_frames < PLAY_FRAMES_CAP) ++game->play_frames;
        // A fighter is beaten only below zero; a health of exactly 0 fights on.
        if (flow_fighter(0)->health < 0 || flow_fighter(1)->health < 0) {
            game->time_up = 1;
            game->not_fighting = 1;
        }
        // Raising phase[0] to 5 here makes the result be worked out once. Word 5 is the longest
        // wait of the next stage, 1800 counted frames.
        if (game->time_up && game->phase[0] == 4) {
            ++game->phase[0];
            memset(&game->phase[1], 0, 3);
            set_word(4, 300);
            set_word(5, 1800);
            game->draw_flag = 1;
            game->not_fighting = 1;
            game->round_end_flag = 0;
            flow_round_result();
            // The result must be known first, as the call's item shows round_end_kind. Finish
            // effects 1, 4 and 5 go without this call.
            if (game->finish_effect != 1 && game->finish_effect != 4 && game->finish_effect != 5)
                if (Object* call = flow_round_call(4)) view(call)->item = game->round_end_kind;
            const int32_t side = deciding_side();
            if (game->last_round_side != 3 && side != NOBODY) {
                const FighterView* f = flow_fighter(side);
                // Two look-ups: team_current picks a place in the playing order, and the order
                // picks the member. With an order of 2, 0, 1 and team_current 1, this is team[0].
                game->team_character = f->team[member(f->team_order[member(f->team_current)])];
            }
        }
        matchobj_rank_frame();
        flow_battle_update();
        training_count_skill_frames();
        training_reversal_hook();
        training_gather_frame();
        if (!(game->extra_logic_frame && !game->time_up)) break;
        game->extra_logic_frame = 0;
        game->last_logic_frame = 1;
        training_extra_frame();
    }
    obj_draw_table_build();
    flow_finish_effect();
    draw_queue_layer(0);
}

void flow_round_over(void) {
    GameStateView* game = flow_game();
    // flow_finish_effect sets this hold to 110; as it reaches 0 the music is faded back in, since
    // several effects silence it.
    if (game->clock_hold > 0 && --game->clock_hold == 0) gsnd_music_fade_in(120);
    obj_run_list(8);
    draw_queue_layer(11);
    if (game->clock_hold == 0) {
        // frozen is still the value from the last battle update, so slow-motion frames do not use
        // up the waits.
        if (!game->frozen) {
            if (word(4) > 0) set_word(4, word(4) - 1);
            if (word(5) > 0) set_word(5, word(5) - 1);
        }
        // round_end_flag lets this sound play once, after both the hold and the slow motion are
        // over.
        if (game->slow_frames == 0 && game->round_end_flag == 0) {
            game->round_end_flag = 1;
            if (game->finish_effect) gsnd_common_sound(game->finish_effect == 1 ? 0x8B : 0x8A, 8);
        }
    }
    int over = 0, posed = 0;
    for (int32_t side = 0; side < 2; ++side) {
        const FighterView* f = flow_fighter(side);
        if (fighter_round_over_check(fighter_record(side))) over = 1;
        if (f->state[0] == 1 && (f->state[1] == 4 || f->state[1] == 5)) posed = 1;
    }
    if (flow_fighter(0)->state[1] == 6 && flow_fighter(1)->state[1] == 6) posed = 1;
    // Normally one fighter must pass the round-over check while a fighter is in state 4 or 5, or
    // both are in 6. Word 5 at 0 ends the stage anyway, so a fighter that never gets there cannot
    // block the match.
    if ((over && posed) || word(5) == 0) {
        ++game->phase[0];
        game->phase[1] = 0;
        set_word(6, 16);
        set_word(7, 1);
        // 316 after a decided match, 176 between rounds. flow_round_end takes 16 off first, so the
        // bonus rows get less time when another round follows.
        set_word(4, 16 + (game->last_round_side ? 300 : 160));
        matchobj_round_bonus(game->winner_side);
        flow_boss_decision();
        game->unread_flag_3 = 0;
    }
    battle_frame();
}

void flow_round_end(void) {
    GameStateView* game = flow_game();
    const int32_t winner = game->winner_side;
    switch (game->phase[1]) {
    case 0:
        game->phase[1] = 1;
        set_word(5, 180);
        matchobj_queue_round_bonus(winner, 0);
        break;
    case 1:
        // Sixteen calls bring word 4 from 316 to 300, or from 176 to 160, before a button can
        // shorten anything.
        set_word(6, word(6) - 1);
        set_word(4, word(4) - 1);
        if (word(6) <= 0) game->phase[1] = 2;
        break;
    case 2: {
        // A press moves the count straight to 151, the value that opens the next step, so it does
        // the same as waiting: 150 calls from 300, or 10 from 160.
        if (flow_any_attack_pressed()) set_word(4, 151);
        const int16_t was = word(4);
        set_word(4, was - 1);
        if (was == 151) {
            game->phase[1] = 3;
            matchobj_queue_round_bonus(winner, 1);
        }
        break;
    }
    case 3:
        // Eleven calls, from 150 to 140, in which buttons are not read, so the press that skipped
        // the last step cannot also close the rows.
        if (word(4) == 140) game->phase[1] = 4;
        set_word(4, word(4) - 1);
        break;
    case 4:
        if (flow_any_attack_pressed()) {
            set_word(4, 60);
            matchobj_close_point_rows(winner);
        }
        // Reached by counting or, after a press, in the same call. Word 4 is left at 59 for step 6
        // to finish.
        if (word(4) == 60) game->phase[1] = 5;
        set_word(4, word(4) - 1);
        break;
    case 5:
        set_word(5, word(5) - 1);
        // Waits for poses_ended to read 3, but for at most 181 calls, so a pose that never ends
        // cannot hold up the match.
        if (game->poses_ended == 3 || word(5) < 0) game->phase[1] = 6;
        break;
    case 6:
        set_word(4, word(4) - 1);
        if (word(4) < 0) {
            set_word(4, 42);
            game->phase[1] = 7;
            round_end_fade();
        }
        break;
    case 7:
        // Returns without a battle update: the fight stands still behind the fade and only its
        // layer is queued, for 42 calls, before the stage ends.
        set_word(4, word(4) - 1);
        if (word(4) >= 0)
            draw_queue_layer(0);
        else
            ++game->phase[0];
        return;
    default: {
        static int logged;
        if (!logged++) log_line("battle: no round end step %u; nothing runs", game->phase[1]);
        return;
    }
    }
    battle_frame();
}

void flow_after_round(void) {
    if (game_files_pending()) return;
    GameStateView* game = flow_game();
    memset(&game->phase[1], 0, 3);
    set_word(7, 0);
    game->poses_ended = 0;
    if (game->last_round_side == 0) {
        flow_next_round();
        return;
    }
    if (is_versus()) {
        // Both sides losing online replays the match instead of counting it or naming a winner.
        if (online_match && game->last_round_side == 3) {
            obj_free_all();
            flow_restart_for_side(-1);
            game->draw_flag = 1;
            gsnd_music_stop();
            return;
        }
        game->phase[0] = 0;
        if (game->versus_matches < 99) ++game->versus_matches;
        game->mode[3] = online_match ? 3 : 5;
        // Bit 0 set means side 0 won, and a value of 2 gives side 1. A double loss has no winner,
        // so winner_side keeps what the round's result put there.
        if (game->last_round_side != 3) game->winner_side = int8_t(1 - (game->last_round_side & 1));
        return;
    }
    // There is no return after this: the code below goes on from the cleared mode and phase words.
    if (game->play_mode == PLAY_TRAINING) restart_game_task();
    if (game->run_won) {
        flow_enter_ending();
        game->mode[2] = 4;
        game->mode[3] = 0;
        game->phase[0] = 0;
        return;
    }
    if (game->last_round_side == 3 || game->versus_game) {
        game->mode[2] = 3;
        game->mode[3] = 4;
        game->phase[0] = 0;
        game->rank_kept_mark = 0;
        return;
    }
    ++game->mode[3];
    game->phase[0] = 0;
    const int32_t winner = 1 - (game->last_round_side & 1);
    game->winner_side = int8_t(winner);
    // Without rank_switch one player is on a run. A mini-boss match marks the run flags of the
    // winner and the human instead of counting as a cleared stage.
    if (!game->rank_switch) {
        if (game->mini_boss_match) {
            flow_fighter(winner)->run_flags |= 0x20;
            // Taken from the match's start, because players_in has already lost the bit of a
            // beaten human.
            const int32_t human = (game->players_at_match_start & 1) ? 0 : 1;
            flow_fighter(human)->run_flags |= 0x40;
        } else {
            ++flow_fighter(winner)->stages_cleared;
        }
        // The run of quick wins survives only if a human won and flow_side_loses set rank_keep in
        // the last round.
        if (flow_fighter(winner)->computer || !game->rank_keep) game->rank_kept_mark = 0;
    } else {
        game->rank_kept_mark = 0;
    }
    game->mini_boss_match = 0;
    flow_next_opponent(winner);
    // The mask names the losing side: with side 0 as winner it is 2. Nothing is loaded when no
    // player is left or the parts are kept.
    if (game->players_in && !game->parts_kept) game_load_team_faces(1 << (1 - winner));
    if (game->final_boss_tier) {
        game->mode[3] = 4;
        game->phase[0] = 0;
    }
}

// ---------------------------------------------------------------- the round's result

void flow_round_result(void) {
    GameStateView* game = flow_game();
    int32_t percent[2];
    for (int32_t side = 0; side < 2; ++side) {
        const FighterView* f = flow_fighter(side);
        // Health is compared in whole percent, so small gaps draw: 7250 and 7300 of 14400 are both
        // 50. Below zero counts as -1, which loses even to an empty but living fighter.
        percent[side] = f->health < 0 ? -1 : f->max_health == 0 ? 0 : f->health * 100 / f->max_health;
    }
    int32_t winner = NOBODY;
    if (percent[0] < 0 && percent[1] < 0) {
        game->round_end_kind = 1;
    } else if (percent[0] == percent[1]) {
        game->round_end_kind = 2;
    } else {
        winner = percent[0] > percent[1] ? 0 : 1;
        game->round_end_kind = game->controls_frozen ? 3 : 0;
    }
    if (winner == NOBODY) {
        flow_fighter(0)->round_result = flow_fighter(1)->round_result = 0xFF;
    } else {
        flow_fighter(winner)->round_result = 1;
        flow_fighter(1 - winner)->round_result = 2;
    }
    game->winner_side = int8_t(winner);
    game->rank_keep = 0;
    // After a draw both sides go through here, each credited with a win and each losing. At one
    // win each with two needed, both reach two and last_round_side becomes 3.
    for (int32_t side = 1; side >= 0; --side) {
        if (winner != side && winner != NOBODY) continue;
        FighterView* f = flow_fighter(side);
        if (is_single() && f->rounds_won < game->single_rounds + 1) ++f->rounds_won;
        flow_side_loses(1 - side, side);
    }
    // Must come after the losers were taken out of players_in: exactly one bit left names the
    // player whose win is counted, up to 99.
    if ((game->play_mode == PLAY_ARCADE && game->rank_switch) || (is_versus() && game->versus_matches < 99)) {
        if (game->players_in == 1 || game->players_in == 2) {
            FighterView* f = flow_fighter(game->players_in == 1 ? 0 : 1);
            if (f->ranking_stat_1 < 99) ++f->ranking_stat_1;
        }
    }
    if (winner != NOBODY) matchobj_rank_round_end();
    // The match goes on, so the loser's next fighter is queued while the round closes. After a
    // draw only side 0 is queued; flow_next_round loads side 1 directly.
    if (game->last_round_side == 0) {
        const int32_t loser = winner == NOBODY ? 0 : 1 - winner;
        fighter_queue_character_files(fighter_record(loser), flow_fighter(loser)->next_character, 0);
    } else if (game->parts_kept && (game->play_mode == PLAY_ARCADE || online_match)) {
        game_queue_group(8);
        game_queue_group(22);
        game_queue_file(5, load_spot(0)); // the kept area the win screen moves to the quote spot
    }
}

void flow_side_loses(int32_t loser, int32_t winner) {
    GameStateView* game = flow_game();
    FighterView* l = flow_fighter(loser);
    FighterView* w = flow_fighter(winner);
    if (!is_single()) {
        // A team with members left only brings in its next one and returns, leaving
        // last_round_side alone, so the match goes on.
        if (l->team_current + 1 < l->team_size) {
            ++l->team_current;
            const uint8_t m = member(l->team_order[member(l->team_current)]);
            l->next_character = l->team[m];
            l->next_colour = l->colour[m];
            l->next_ratio_extra = l->ratio_extra[m];
            return;
        }
    } else if (w->rounds_won != game->single_rounds) {
        return;
    }
    game->last_round_side |= w->player_bit;
    game->players_in &= uint8_t(~l->player_bit);
    // True for a win without a dropped round: in single mode two wins by round index 1, in a team
    // match the winner still on its first member.
    const int least = is_single() ? game->single_rounds == game->round + 1 : w->team_current == 0;
    if (least) {
        ++game->rank_kept_mark;
        game->rank_keep = 1;
    }
}

void flow_next_round(void) {
    GameStateView* game = flow_game();
    ++game->round;
    // Back to the round set-up, not to stage 0, so the scene stays as it is.
    game->phase[0] = 1;
    flow_check_final_round();
    const int32_t limit_time = round_time_of_limit();
    for (int32_t side = 0; side < 2; ++side) {
        FighterView* f = flow_fighter(side);
        // Meter and health are put aside in these fields before obj_fighter_clear below. Only the
        // round's winner keeps its health; a loser or a drawn side starts full.
        f->meter_kept = f->meter;
        if (f->round_result == 1) {
            f->next_health = f->health;
            // The bonus is always a multiple of 100, so the refill's steps of 100 end exactly at
            // 0. With a limit of 99 and 49 left: 50 * 300 / 100 is 150, divided by 10 is 15, times
            // 100 is 1500.
            if (game->time_limit == NO_TIME_LIMIT)
                f->time_bonus = TIME_BONUS_NO_LIMIT;
            else if (game->round_time < 0)
                f->time_bonus = 0;
            else
                f->time_bonus = int16_t((game->round_time + 1) * 300 / (limit_time + 1) / 10 * 100);
        } else {
            f->next_health = f->max_health;
            f->time_bonus = 0;
        }
        obj_fighter_clear(side);
    }
    // Matches what flow_round_result queued: after a draw side 0 takes the preloaded files and
    // side 1 must load its own; otherwise only the loser changes.
    if (game->winner_side == NOBODY) {
        fighter_copy_preloaded(fighter_record(0));
        fighter_bind_loaded_data(fighter_record(0));
        fighter_load_character_files(fighter_record(1));
    } else {
        Fighter* loser = fighter_record(1 - game->winner_side);
        fighter_copy_preloaded(loser);
        fighter_bind_loaded_data(loser);
    }
    gsnd_load_fighter_banks();
    matchobj_rank_round_end();
    *gmem_screen_request() = 8;
    scene_start_fade(0, PANEL_FRAMES, FADE_PANELS_OPEN);
}

void flow_check_final_round(void) {
    GameStateView* game = flow_game();
    const FighterView* a = flow_fighter(0);
    const FighterView* b = flow_fighter(1);
    if (!is_single()) {
        // Final when both teams are on their last member. final_round is only set here;
        // flow_battle_setup clears it for the next match.
        if (a->team_size == a->team_current + 1 && b->team_size == b->team_current + 1) game->final_round = 1;
    } else if (2 * game->single_rounds == a->rounds_won + b->rounds_won + 2) {
        game->final_round = 1;
    }
}

// ---------------------------------------------------------------- the frame's update

void flow_battle_update(void) {
    GameStateView* game = flow_game();
    game->frozen = 0;
    if (game->slow_frames) {
        // Slow motion lets one frame in slow_every run and freezes the others. With slow_every 2
        // and slow_frames 3, three frames run and each is preceded by a frozen one.
        if (--game->slow_countdown == 0) {
            game->slow_countdown = game->slow_every;
            --game->slow_frames;
        } else {
            game->frozen = 1;
        }
    }
    // Called on frozen frames too, because the fighters' draw order is still set then.
    fighter_update_both();
    if (!game->frozen) {
        hit_push_fighters();
        hit_resolve_frame();
        matchobj_colour_effects();
        stage_scroll_update();
        stage_camera_update(1);
        // A super flash stops shots, lists 1 and 4 and the stage, while lists 0 and 3 keep
        // running.
        if (!either_super_flash()) {
            // When a frame is being run again with the side pool active, the stage clock and list
            // 7 are skipped, so the stage does not advance twice for one frame.
            if (roll_resimulating && obj_side_pool_active()) {
                obj_run_shots(SHOT_LIST_BYTE);
                obj_run_list(1);
                obj_run_list(4);
            } else {
                // The flag is up only around the stage's own work and is dropped for shots and
                // lists 1 and 4, so it must be set again before list 7.
                stage_objects_running = 1;
                stage_clock_step();
                stage_objects_running = 0;
                obj_run_shots(SHOT_LIST_BYTE);
                obj_run_list(1);
                obj_run_list(4);
                stage_objects_running = 1;
                obj_run_list(7);
                stage_objects_running = 0;
            }
        }
        obj_run_list(0);
        obj_run_list(3);
    }
    // These run even on frozen frames; they include the finish pieces (list 5) and round calls
    // (list 6), which therefore move at full speed in slow motion.
    obj_run_list(2);
    obj_run_list(5);
    obj_run_list(6);
}

void flow_health_refill(void) {
    const int versus = is_versus();
    for (int32_t side = 0; side < 2; ++side) {
        FighterView* f = flow_fighter(side);
        const int16_t top = versus ? f->refill_most_versus : f->max_health;
        if (f->time_bonus == 0) continue;
        if (f->health == top) {
            f->time_bonus = 0;
            continue;
        }
        // Each call moves 100 from the bonus to health. At 11950 of 12000 the sum of 12050 is cut
        // to 12000 and the rest of the bonus is dropped.
        f->health = int16_t(f->health + 100);
        f->time_bonus = int16_t(f->time_bonus - 100);
        if (f->health >= top) {
            f->health = top;
            f->time_bonus = 0;
        }
    }
}

void flow_finish_effect(void) {
    GameStateView* game = flow_game();
    // Needs a decided winner, so a draw shows no effect, and a hold still running keeps the effect
    // from starting twice.
    if (!game->time_up || !game->finish_effect || game->winner_side == NOBODY || game->clock_hold >= 1)
        return;
    game->clock_hold = FINISH_HOLD;
    switch (game->finish_effect) {
    case 1:
        finish_burst();
        gsnd_common_sound(106, 8);
        gsnd_music_level(0);
        break;
    case 2:
        finish_pieces();
        gsnd_common_sound(105, 8);
        gsnd_common_sound(104, 8);
        break;
    case 3:
        gsnd_music_level(0);
        gsnd_common_sound(104, 8);
        if (Object* o = make_object(FINISH_LIST, FINISH_PIECE_KIND)) {
            ObjectView* v = view(o);
            v->number = 3;
            v->active = 1;
            v->draw_flags = 0x10420;
            v->z = 110.0f;
            v->colour[0] = v->colour[1] = v->colour[2] = v->colour[3] = 0.9f;
        }
        break;
    case 4:
    case 5:
        gsnd_common_sound(108, 8);
        gsnd_common_sound(157, 8);
        gsnd_music_level(0);
        break;
    default:
        // An unknown effect takes back the hold set above, so the round's end is not delayed for
        // nothing.
        game->clock_hold = 0;
        break;
    }
}

// The number selects the call: 0 opens the round, 2 comes 30 frames before the fight and 4
// announces the result. Null when no object is free, so callers that fill in more must check.
Object* flow_round_call(int32_t n) {
    Object* o = obj_alloc(nullptr, ROUND_CALL_LIST, LINK_END);
    if (!o) return nullptr;
    o->routine = ROUND_CALL_KIND;
    o->number = uint8_t(n);
    o->active = 0;
    o->timer = 0;
    o->draw_flags = 0;
    return o;
}

void flow_stage_fog(void) {
    const uint8_t stage = stage_number();
    // Stage 4 changes its fog from 12 to 19 after the first round, alongside the change of its
    // lights from 3 to 4.
    draw_set_scene_fog(stage == 4 && flow_game()->round > 0 ? 19 : stage + 8);
}

void flow_stage_lights(void) {
    const uint8_t stage = stage_number(), round = flow_game()->round;
    int32_t lights = 0;
    if (stage == 2)
        lights = 2;
    else if (stage == 4)
        lights = round == 0 ? 3 : 4;
    else if (stage == 7 && round > 1)
        lights = 5;
    draw_set_scene_lights(lights);
}

void flow_training_restart(void) {
    // Runs two stages at once and skips the intros and the count. What flow_round_start would have
    // done, making the fighters active, ending the silence and letting the fight run, is therefore
    // done here.
    flow_round_setup();
    flow_fight_start();
    flow_fighter(0)->active = 1;
    flow_fighter(1)->active = 1;
    reinterpret_cast<SoundState*>(gmem_sound_state())->silent = 0;
    gsnd_music_full();
    GameStateView* game = flow_game();
    // Set outright, because both calls above raised phase[0] from whatever value it had.
    game->phase[0] = 4;
    game->not_fighting = 0;
}

void flow_add_groove_points(Fighter* record, int32_t points, int32_t kind) {
    const GameStateView* game = flow_game();
    FighterView* f = view(record);
    // Only a human on a one-player run earns points.
    if (f->computer || game->rank_switch || game->play_mode == PLAY_TRAINING) return;
    // The sum is made in 64 bits so that it cannot overflow before it is cut to -999999 to
    // 9999999.
    int64_t sum = int64_t(f->groove_points) + points;
    if (sum < -999999) sum = -999999;
    if (sum > 9999999) sum = 9999999;
    f->groove_points = int32_t(sum);
    // A negative kind adds the points without touching the score values.
    if (kind >= 0) {
        uint8_t* values = gmem_score_values();
        values[0] = 1;
        values[1] = uint8_t(kind);
    }
}

int flow_any_attack_pressed(void) {
    return any_side_pressed(flow_game()->players_in, PAD_ATTACKS, 0);
}

int flow_start_pressed(void) {
    return any_side_pressed(flow_game()->players_in, PAD_START, 0);
}

int flow_win_screen_pressed(void) {
    const GameStateView* game = flow_game();
    // Online both sides' pads count. Offline the players still in are asked, and if none is left,
    // those who entered, through their console pads.
    if (online_match) return any_side_pressed(3, PAD_ATTACKS, 0);
    if (game->players_in) return any_side_pressed(game->players_in, PAD_ATTACKS, 0);
    return any_side_pressed(game->players_entered, PAD_ATTACKS, 1);
}
