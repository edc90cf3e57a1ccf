// The player-side flow (each side's small state machine before the game task's step: joining,
// in play, the continue countdown, the record's entry into the rankings, the game-over notice),
// game mode 3 (the match flow after a lost arcade match: the continue display, then a continue
// or game over) and the continue display's objects (kinds 272 and 273 on list 5).
#include "draw/layers.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "runtime/files.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <stdio.h>
#include <string.h>

namespace {

// The *_FRAMES values, FIRST_NUMBER_FRAMES and FLOW_WAIT are counts of game frames, since the
// steps that use them run down or up by one a call. IDLE to NOTICE are the values of entry_state,
// while GAME_OVER_MODE is a value of mode[2] and shares no meaning with the entry states.
enum : int32_t {
    IDLE = 0,
    IN_PLAY = 1,
    COUNTING_DOWN = 2,
    RECORD = 3,
    NOTICE = 4,
    ENTRY_STATES = 5,
    GAME_OVER_MODE = 5,
    FIRST_NUMBER_FRAMES = 80,
    NUMBER_FRAMES = 120,
    CONTINUE_NUMBERS = 10,
    MOST_CONTINUES = 9,
    NOTICE_FRAMES = 200,
    NAME_FRAMES = 3600,
    NAME_INPUT_FRAMES = 2400,
    NOT_PLACED = 10,
    START_POINTS = 100000,
    FLOW_WAIT = 80,
    TEXT_COLOUR = 9,
    PAN = 8,
    DISPLAY_LIST = 5,
    DISPLAY_LAYER = 1,
    PIECE_KIND = CONTINUE_PIECE_KIND,
    BACKDROP_KIND = CONTINUE_BACKDROP_KIND,
    CONTINUE_MUSIC = 22,
    SLIDE_FRAMES = 400,
    LEAVE_FRAMES = 80,
    FLASH_WAIT = 10,
    FLASH_FRAMES = 20,
    FLASH_PICTURE = 254,
    FLASH_PICTURE_STEP = 40,
    EMPTY_MEMBER = 48,
    BLANK_LETTER = 42,
    CURSOR_LETTER = 43,
};

// PAD_ATTACKS is a set of six bits. The tests in holds and pressed pass when any one bit of the
// mask is down, so any single button of the set is enough.
enum : uint16_t { PAD_START = 0x8000, PAD_ATTACKS = 0x770 };

// Object.kind of the pieces (kind 272).
enum : uint8_t { NUMBER = 0, PANEL = 1, DIGIT = 2, FLASH = 3 };
// A piece's own steps (Object.substate).
enum : uint8_t { PIECE_NEW = 0, PIECE_SHOWN = 1, PIECE_LEAVING = 2, PIECE_FLASHING = 3 };

const uint32_t PIECE_FLAGS = 0x100F, PANEL_FLAGS = 15, BACKDROP_FLAGS = 0x40421;
// The panel's slide is a straight line between these two points. The depth is equal in both, so it
// moves across the screen without coming nearer.
const float PANEL_START[3] = {13.0f, 6.0f, -10.0f}, PANEL_END[3] = {9.5f, 3.0f, -10.0f};
const float PANEL_TURN[3] = {0.0f, 34.5f, 20.0f};
const float BACKDROP_DEPTH = -12.0f;
const float LEAVE_TURN = -3.0f;
const float FLASH_FADE = 0.05f;

// One entry for each kind of complaint; FAULTS comes last and sizes g_logged, so a new kind goes
// before it.
enum Fault { FAULT_STATE, FAULT_SUB_STEP, FAULT_STEP, FAULT_PIECE, FAULTS };
int g_logged[FAULTS];

// Logs a kind of fault the first time and just counts it after that. The steps run once a frame,
// so a state that stays bad would otherwise fill the log.
void fault(Fault f, const char* text, int value) {
    if (g_logged[f]++) return;
    log_line(text, value);
}

GameStateView* game(void) {
    return flow_game();
}

Fighter* record_of(int side) {
    return reinterpret_cast<Fighter*>(gmem_fighter(side));
}

// The side's pad (Fighter.pad), when it lies in the game memory.
const Pad* pad_of(int side) {
    // The pointer comes from the game's own record, so it is tested against the game memory before
    // use. holds and pressed take a null pad as no button down.
    const Pad* pad = record_of(side)->pad;
    return pad && gmem_holds(pad, sizeof *pad) ? pad : nullptr;
}

int holds(int side, uint16_t bits) {
    const Pad* p = pad_of(side);
    return p && (p->held & bits) != 0;
}

int pressed(int side, uint16_t bits) {
    const Pad* p = pad_of(side);
    return p && (p->pressed & bits) != 0;
}

int paused(void) {
    return gmem_match_hold()[0] != 0;
}

void set_entry(FighterView* f, uint8_t state, uint8_t sub_step) {
    f->entry_state = state;
    f->entry_step = sub_step;
}

// The count is copied as two bytes, so its place in the game memory needs no alignment.
uint16_t countdown(void) {
    uint16_t w;
    memcpy(&w, gmem_flow_countdown(), 2);
    return w;
}

void set_countdown(int32_t n) {
    const uint16_t w = uint16_t(n);
    memcpy(gmem_flow_countdown(), &w, 2);
}

// Read as signed, so that a count taken below zero compares as negative. 0 minus 1 is stored as
// 0xFFFF and comes back as -1, not 65535, which would keep the waits running.
int32_t countdown_value(void) {
    return int16_t(countdown());
}

// x0 is the column for side 0 and x1 the one for side 1; the row is shared by both.
void side_text(int side, int32_t x0, int32_t x1, const char* text) {
    text_queue(side ? x1 : x0, game()->text_row, TEXT_COLOUR, "%s", text);
}

// ---- The sides' steps.

void side_idle(int side) {
    const GameStateView* g = game();
    // An idle side is offered a join only while a match is open to it. A join sets logic_paused,
    // so when side 0 joins, side 1's idle step in the same frame already stops here.
    if (g->run_won || g->draw_flag || g->logic_paused || paused() || g->mode[2] == GAME_OVER_MODE ||
        g->play_mode == PLAY_VERSUS || g->play_mode == PLAY_TRAINING)
        return;
    if (g->join_blocked > 0) {
        side_text(side, 50, 408, "NO CHALLENGER");
        return;
    }
    side_text(side, 15, 373, "PRESS START BUTTON");
    if (holds(side, PAD_START)) {
        // The reset comes with a join from idle because this is a new run. A continue in
        // side_continue calls flow_side_join without it and so keeps the run's other totals.
        flow_side_run_reset(side);
        flow_side_join(side);
    }
}

// Takes the run's result at the moment of the loss, then chooses between a countdown and the
// record. The copy matters because a later continue changes groove_points and the statistics.
void side_match_lost(int side) {
    const GameStateView* g = game();
    FighterView* f = flow_fighter(side);
    if (!g->versus_game) {
        uint8_t* team = reinterpret_cast<uint8_t*>(&f->record_team);
        // Unused places keep the empty mark: a team of 3 fills bytes 0 to 2 and leaves byte 3 at
        // 48. The size is capped at 4, so a larger team_size can't write past the field.
        memset(team, EMPTY_MEMBER, 4);
        const uint32_t members = f->team_size < 4 ? f->team_size : 4;
        memcpy(team, f->team, members);
        f->record_gp = f->groove_points;
        f->record_stat_1 = f->ranking_stat_1;
        f->record_groove = f->team_groove;
        f->record_time = g->play_frames;
        f->record_stat_2 = f->ranking_stat_2;
    }
    // A won run also passes through COUNTING_DOWN when rank_switch is clear; side_continue then
    // ends it on its first call, before any number is drawn.
    if ((g->continues_allowed || g->run_won) && !g->rank_switch) {
        f->entry_count = CONTINUE_NUMBERS;
        f->entry_timer = FIRST_NUMBER_FRAMES;
        set_entry(f, COUNTING_DOWN, 0);
    } else {
        f->continues = 0;
        f->ranking_place_a = NOT_PLACED;
        set_entry(f, RECORD, 0);
    }
}

// Walks three sub-steps, one a frame: settle in, watch for the loss, handle it. The loss is
// therefore handled the frame after it is seen.
void side_in_play(int side) {
    const GameStateView* g = game();
    FighterView* f = flow_fighter(side);
    switch (f->entry_step) {
    case 0:
        f->entry_step = 1;
        break;
    case 1:
        // The joining mask counts as being in play, because a side that has just joined is not in
        // players_in until the flow moves it there. Without it the side would lose at once.
        if ((!((g->players_in | g->players_joining) & f->player_bit)) || g->run_won) f->entry_step = 2;
        break;
    case 2:
        side_match_lost(side);
        break;
    default:
        fault(FAULT_SUB_STEP, "flow: in-play sub-step %d is not a step; nothing done", f->entry_step);
        break;
    }
}

// Must run after side_continue has added the side's bit for this frame, since the bit is
// subtracted, not masked off. With the bit gone, flow_match_flow sees in the same frame that
// nobody is counting.
void countdown_ends(FighterView* f) {
    game()->players_counting_down = uint8_t(game()->players_counting_down - f->player_bit);
    set_entry(f, RECORD, 0);
    f->continues = 0;
    f->ranking_place_a = NOT_PLACED;
}

// Runs one frame of the countdown. With no button pressed it lasts 80 + 9 x 120 = 1160 frames:
// entry_count goes from 10 to 9 after 80 frames, then loses one every 120. START is tested before
// the attack buttons and the end of the count, so it wins over both.
void side_continue(int side) {
    GameStateView* g = game();
    FighterView* f = flow_fighter(side);
    // flow_player_sides clears the mask each frame, so the side adds itself again here. This
    // stands before the pause test: a paused countdown must still be in the mask, or the match
    // flow would take it for finished.
    g->players_counting_down = uint8_t(g->players_counting_down + f->player_bit);
    if (g->run_won) {
        countdown_ends(f);
        return;
    }
    if (g->draw_flag || g->logic_paused || paused()) return;
    if (--f->entry_timer == 0) {
        --f->entry_count;
        f->entry_timer = NUMBER_FRAMES;
    }
    if (f->entry_count != 0) {
        char text[16];
        // The number shown is one less than the count: 10 reads as CONTINUE 9 and 1 as CONTINUE 0.
        // At a count of 0 nothing is drawn and the countdown ends.
        snprintf(text, sizeof text, "CONTINUE %1d", f->entry_count - 1);
        side_text(side, 71, 429, text);
    }
    if (holds(side, PAD_START)) {
        // The count of continues stops at 9.
        if (f->continues < MOST_CONTINUES) ++f->continues;
        f->groove_points = f->groove_points_on_continue;
        f->ranking_stat_2 = 0;
        f->record_stat_1 = 0;
        f->ranking_stat_1 = 0;
        matchobj_rank_continue(record_of(side));
        flow_side_join(side);
        gsnd_common_sound(124, PAN);
        gsnd_common_sound(146, PAN);
        gsnd_common_sound(125 + int(unsigned(matchobj_random()) % 3), PAN);
        gsnd_scene_sound(7, PAN);
        gsnd_music_stop();
        // A continue taken on the frame the count ran out is still a continue.
        return;
    }
    // A fresh press of an attack button skips one number, but not while 10 or 9 remain, so the
    // first two numbers can't be skipped. entry_timer is left as it is, so the next number gets
    // just the frames that were left. A skip from 1 gives 0 and ends the countdown in this frame.
    if (f->entry_count >= 1 && f->entry_count <= 8 && f->entry_state == COUNTING_DOWN &&
        pressed(side, PAD_ATTACKS))
        --f->entry_count;
    if (f->entry_count != 0) return;
    countdown_ends(f);
}

// 1 when any per-side match option differs from the defaults' extra options.
int side_options_changed(void) {
    const GameStateView* g = game();
    // The defaults lie in pairs, one byte a side: 0-1 life, 2-3 guard, 4-5 meter, 6-7 guard meter.
    const uint8_t* extra = game_table_default_settings() + offsetof(Settings, extra_options);
    for (int side = 0; side < 2; ++side)
        if (g->life_setting[side] != extra[side] || g->guard_mode[side] != extra[2 + side] ||
            g->meter_setting[side] != extra[4 + side] || g->guard_meter_mode[side] != extra[6 + side])
            return 1;
    return 0;
}

// The points lie at byte 12 of a ranking row and are copied out, so the row may start at any
// address.
int32_t row_points(const uint8_t* row) {
    int32_t p;
    memcpy(&p, row + 12, 4);
    return p;
}

// Files the side's record in the rankings and picks what follows: the name entry when it took a
// place from 0 to 9, the game-over notice otherwise. It runs once, as both ways out leave sub-step
// 0 of RECORD.
void record_entry(int side) {
    GameStateView* g = game();
    FighterView* f = flow_fighter(side);
    f->record_gp = f->groove_points;
    f->record_flag = 0;
    if (g->run_won) {
        // Two values of boss_beaten share one grade: 1 and 2 give 1, 3 and 4 give 2, and 0 gives
        // 0. The top bit is added for a won run with the continued flag clear.
        f->record_flag = uint8_t(g->boss_beaten ? (g->boss_beaten - 1) / 2 + 1 : 0);
        if (!g->continued) f->record_flag |= 0x80;
    }
    const uint8_t* defaults = game_table_option_defaults();
    f->record_options_changed = g->difficulty_setting != defaults[0] || g->time_limit != defaults[1] ||
                                g->damage_level_setting != defaults[2];
    uint8_t* table = rankings_table(rankings_played_table(g->team_mode));
    int32_t place = NOT_PLACED;
    // Changed per-side options keep the record out of the table altogether. Changed difficulty,
    // time limit or damage level still let it in, with the mark stored in its row.
    if (side_options_changed()) {
        f->record_options_changed = 1;
    } else {
        place = f->ranking_place_a < NOT_PLACED ? int32_t(f->ranking_place_a) : int32_t(NOT_PLACED);
        // Climbs from the starting place, moving down each row with no more points, so a tie puts
        // the newer record above the older. From place 10, if rows 9 and 8 have fewer points and
        // row 7 has more, they move to 10 and 9 and the record takes row 8.
        while (place > 0 && row_points(table + RANKING_RECORD_BYTES * (place - 1)) <= f->record_gp) {
            memcpy(table + RANKING_RECORD_BYTES * place, table + RANKING_RECORD_BYTES * (place - 1),
                   RANKING_RECORD_BYTES);
            --place;
        }
        // A record that beats nobody is still written, to row 10. The table must therefore have
        // room for an eleventh row below the ten ranked ones.
        uint8_t* row = table + RANKING_RECORD_BYTES * place;
        memset(row, 0, RANKING_RECORD_BYTES);
        memcpy(row, &f->record_team, 4);
        row[5] = f->record_groove;
        row[6] = f->record_stat_1;
        row[7] = f->record_flag;
        memset(row + 8, BLANK_LETTER, 4); // until the name entry ends
        const int32_t gp = f->record_gp, changed = int32_t(f->record_options_changed);
        memcpy(row + 12, &gp, 4);
        memcpy(row + 20, &changed, 4);
    }
    f->ranking_place_a = uint8_t(place);
    f->ranking_place = uint8_t(place);
    if (place == NOT_PLACED) {
        set_entry(f, NOTICE, 0);
        f->name_cursor = 0;
        f->name_blink = 0;
        f->entry_count = NOTICE_FRAMES;
        f->entry_timer = 0;
        return;
    }
    // The first three letters start as the cursor mark and the fourth as a blank; the table row
    // keeps blanks meanwhile.
    const uint8_t letters[4] = {CURSOR_LETTER, CURSOR_LETTER, CURSOR_LETTER, BLANK_LETTER};
    memcpy(f->name_letters, letters, 4);
    f->entry_step = 1;
    f->entry_count = NAME_FRAMES;
    f->entry_timer = NAME_INPUT_FRAMES;
    f->name_timer = 0;
    f->name_blink_timer = 40;
    f->name_cursor = 0;
    f->name_blink = 1;
    f->name_letter = 0;
    g->ranking_table = 0;
    g->players_naming |= f->player_bit;
    g->ranking_kind = g->play_mode == PLAY_ARCADE ? g->team_mode : 0;
    // The kind is checked against the three-entry table before it is used as an index.
    g->ranking_kind_index = g->ranking_kind < 3 ? game_table_ranking_kinds()[g->ranking_kind] : 0;
}

void side_record(int side) {
    const GameStateView* g = game();
    FighterView* f = flow_fighter(side);
    // A pause holds the record, except on the game-over screen. flow_match_flow sets draw_flag
    // when the countdown ends, so the record waits here until mode[2] becomes GAME_OVER_MODE and
    // then runs although the flag is still set.
    if (g->mode[2] != GAME_OVER_MODE && (g->draw_flag || g->logic_paused || paused())) return;
    if (f->entry_step == 0)
        record_entry(side);
    else if (f->entry_step == 1)
        matchobj_name_frame(record_of(side));
    else
        fault(FAULT_SUB_STEP, "flow: record sub-step %d is not a step; nothing done", f->entry_step);
}

void side_notice(int side) {
    FighterView* f = flow_fighter(side);
    side_text(side, 78, 436, "GAME OVER");
    // The old value is compared, so a count of 200 ends on the 200th call. START ends the notice
    // sooner, and either way the side is idle and can join again.
    const int16_t was = f->entry_count--;
    if (was == 1 || holds(side, PAD_START)) {
        set_entry(f, IDLE, 0);
        f->entry_count = 0;
        f->entry_timer = 0;
        flow_side_run_reset(side);
        game()->players_entered &= uint8_t(~f->player_bit);
    }
}

// ---- The continue display's pieces.

int shown_side(ObjectView* o) {
    const GameStateView* g = game();
    if (g->players_counting_down == 3)
        o->side = flow_fighter(1)->entry_count >= flow_fighter(0)->entry_count ? 1 : 0;
    else if (g->players_counting_down == 1 || g->players_counting_down == 2)
        o->side = uint8_t(g->players_counting_down - 1);
    return o->side & 1;
}

// 1 when the countdown ended by a continue of the side the piece shows.
int continued_here(ObjectView* o) {
    const GameStateView* g = game();
    // players_joining must hold this side alone: side 0 needs 1 and side 1 needs 2. When both
    // join, the value is 3 and the pieces leave without a flash.
    return g->mode[3] != 2 && g->players_joining == (o->side & 1) + 1;
}

void leave(ObjectView* o) {
    o->substate = PIECE_LEAVING;
    o->timer = LEAVE_FRAMES;
}

// The flash is made at the piece's place and size but keeps the turn of the places table. It is
// set active here because piece_routine does not do so for a FLASH. If no object can be had, the
// flash is just missing.
void flash_from(Object* parent, ObjectView* o, int32_t picture) {
    if (Object* flash = flow_continue_piece(parent, FLASH, picture)) {
        ObjectView* v = view(flash);
        v->active = 1;
        v->timer = 0;
        memcpy(v->scale, o->scale, sizeof v->scale);
        v->x = o->x;
        v->y = o->y;
        v->z = o->z;
        v->colour[0] = 1.0f;
    }
}

// The picture number and its model are set together, so that the two can't disagree.
void set_picture(ObjectView* o, int32_t picture) {
    o->picture = uint16_t(picture);
    o->model = scene_picture_model(gmem_screen_picture_refs(), picture);
}

void piece_leaving(Object* object, ObjectView* o) {
    o->colour[0] -= 1.0f / float(LEAVE_FRAMES);
    // Dividing the remaining turn by the remaining frames gives an even turn that ends exactly at
    // -3. From 0 it moves by -3 / 80 = -0.0375 a frame, and the last frame, with a timer of 1,
    // takes all that is left. colour[0] falls from 1 to 0 in the same 80 frames.
    o->rotation[1] += (LEAVE_TURN - o->rotation[1]) / float(o->timer > 0 ? o->timer : 1);
    if (--o->timer > 0) return;
    o->active = 0;
    obj_free(object);
}

// The end of the countdown for the number and the digits: a flash of their picture, or away.
void piece_end(Object* object, ObjectView* o) {
    if (continued_here(o)) {
        flash_from(object, o, o->picture + FLASH_PICTURE_STEP);
        o->active = 0;
        o->substate = PIECE_FLASHING;
    } else {
        leave(o);
    }
}

// Slides the panel in while the countdown is open (mode[3] 0 or 1), then reacts once to how it
// ended. The timer counts up during the slide and is set anew as a count down for what follows.
void panel_step(Object* object, ObjectView* o) {
    if (game()->mode[3] <= 1) {
        if (o->timer < SLIDE_FRAMES) {
            ++o->timer;
            // After 200 of the 400 frames t is 0.5: x is 11.25, y is 4.5 and the turn is 17.25.
            // Working from the end points and not from the last position lets no rounding error
            // build up.
            const float t = float(o->timer) / float(SLIDE_FRAMES);
            o->x = PANEL_START[0] + (PANEL_END[0] - PANEL_START[0]) * t;
            o->y = PANEL_START[1] + (PANEL_END[1] - PANEL_START[1]) * t;
            o->z = PANEL_START[2] + (PANEL_END[2] - PANEL_START[2]) * t;
            o->rotation[1] = PANEL_TURN[1] * (1.0f - t);
        }
        return;
    }
    if (continued_here(o)) {
        flash_from(object, o, FLASH_PICTURE);
        o->substate = PIECE_FLASHING;
        // The panel stays in sight behind its flash; piece_routine counts these 80 frames down and
        // then sends it away.
        o->timer = FLOW_WAIT;
    } else {
        leave(o);
    }
}

void number_step(Object* object, ObjectView* o) {
    const FighterView* f = flow_fighter(shown_side(o));
    if (game()->mode[3] > 1) {
        piece_end(object, o);
        return;
    }
    // Picture 1 goes with a count of 1, where the text reads CONTINUE 0, and picture 10 with a
    // count of 10. A count of 0 holds picture 1.
    set_picture(o, f->entry_count > 0 ? 1 + f->entry_count - 1 : 1);
    // The timer equals 120 just after side_continue has moved to a new number by time, so the
    // voice belongs to that change. The first number starts at 80 and stays silent, as do the
    // counts marked -1.
    if (f->entry_timer == NUMBER_FRAMES) {
        static const int8_t VOICES[10] = {4, -1, 3, 2, -1, -1, 1, -1, -1, -1};
        if (f->entry_count >= 0 && f->entry_count < 10 && VOICES[f->entry_count] >= 0)
            gsnd_scene_sound(VOICES[f->entry_count], PAN);
    }
}

void digit_step(Object* object, ObjectView* o) {
    const FighterView* f = flow_fighter(shown_side(o));
    if (game()->mode[3] > 1) {
        piece_end(object, o);
        return;
    }
    const float scale = o->change[0];
    // Takes one decimal digit from the frames left: with a scale of 10, a timer of 87 gives 8. The
    // double remainder keeps the digit within 0 to 9 for a negative timer too, and a scale of 0 or
    // less gives 0 instead of a division by zero. change[1] is the picture of the digit 0.
    const int32_t shown = scale > 0.0f ? int32_t(float(f->entry_timer) / scale) : 0;
    set_picture(o, (shown % 10 + 10) % 10 + int32_t(o->change[1]));
}

void flash_step(Object* object, ObjectView* o) {
    ++o->timer;
    if (o->timer <= FLASH_WAIT) return;
    // The flash holds for 10 frames, then fades by 0.05 in each of 20 frames, reaching 0 as it is
    // freed on frame 30.
    o->colour[0] -= FLASH_FADE;
    if (o->timer >= FLASH_WAIT + FLASH_FRAMES) {
        o->active = 0;
        obj_free(object);
    }
}

void piece_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // A new piece goes on to its normal step in the same frame, so it is given its picture or
    // place before it is first drawn as active.
    if (o->substate == PIECE_NEW) {
        o->substate = PIECE_SHOWN;
        if (o->kind != FLASH) o->active = 1;
        o->colour[0] = 1.0f;
    }
    if (o->substate == PIECE_LEAVING) {
        piece_leaving(object, o);
        return;
    }
    if (o->substate == PIECE_FLASHING) {
        // Just the panel has a wait to count here. A number or digit in this step is already
        // inactive and stays hidden.
        if (o->kind == PANEL && o->timer > 0 && --o->timer == 0) leave(o);
        return;
    }
    switch (o->kind) {
    case NUMBER:
        number_step(object, o);
        break;
    case PANEL:
        panel_step(object, o);
        break;
    case DIGIT:
        digit_step(object, o);
        break;
    case FLASH:
        flash_step(object, o);
        break;
    default:
        fault(FAULT_PIECE, "flow: continue piece kind %d is not a piece; nothing done", o->kind);
        break;
    }
}

} // namespace

// Serves both a join from idle and a continue. It marks the run as continued and pauses the logic,
// which also stops the other side's countdown until the pause is lifted. The side enters
// players_in later, through players_joining.
void flow_side_join(int32_t side) {
    if (side != 0 && side != 1) return;
    GameStateView* g = game();
    FighterView* f = flow_fighter(side);
    g->players_entered |= f->player_bit;
    g->players_joining |= f->player_bit;
    g->continued = 1;
    g->logic_paused = 1;
    set_entry(f, IN_PLAY, 0);
}

// Puts the side's run totals back to their start, with the points at 100000 and no ranking place.
// It runs before a join from idle and again when the game-over notice ends.
void flow_side_run_reset(int32_t side) {
    if (side != 0 && side != 1) return;
    GameStateView* g = game();
    FighterView* f = flow_fighter(side);
    f->continues = 0;
    f->unread_flag_3 = 1;
    f->ranking_place_a = NOT_PLACED;
    f->unread_total_1 = 0;
    f->unread_total_2 = 0;
    f->match_bonus = 0;
    f->ranking_stat_1 = 0;
    f->run_flags = 0;
    f->stages_cleared = 0;
    f->computer_first_hits = 0;
    f->taunts = 0;
    f->had_time_over = 0;
    f->ranking_stat_2 = 0;
    f->groove_points = START_POINTS;
    g->super_finishes[side] = 0;
    g->top_finishes[side] = 0;
    g->k_groove_finishes[side] = 0;
    g->finishes_taken[side] = 0;
}

void flow_player_sides(void) {
    GameStateView* g = game();
    // Cleared before the versus test, so no mask from an earlier frame survives in a versus game.
    // The sides build it again below, and flow_match_flow and the pieces read the result.
    g->players_counting_down = 0;
    if (g->versus_game) return;
    for (int side = 0; side < 2; ++side) {
        switch (flow_fighter(side)->entry_state) {
        case IDLE:
            side_idle(side);
            break;
        case IN_PLAY:
            side_in_play(side);
            break;
        case COUNTING_DOWN:
            side_continue(side);
            break;
        case RECORD:
            side_record(side);
            break;
        case NOTICE:
            side_notice(side);
            break;
        default:
            fault(FAULT_STATE, "flow: entry state %d is not a state; nothing done",
                  flow_fighter(side)->entry_state);
            break;
        }
    }
}

// Waits out the frames set in step 1, then leaves the match flow: the wait of 80 passes on the
// 80th call. It goes straight back to battle, or sets mode[2], mode[3] and the phase to zero.
void flow_continue_chosen(void) {
    GameStateView* g = game();
    set_countdown(countdown_value() - 1);
    if (countdown_value() >= 1) return;
    // The short way needs the quick-continue setting and a joining side that was in the match from
    // its start. A newcomer alone takes the long way.
    if (!g->quick_continue_setting || !(g->players_at_match_start & g->players_joining)) {
        memset(&g->mode[2], 0, 2);
        memset(g->phase, 0, 4);
        g->name_entry_held = 0;
        return;
    }
    const uint8_t battle[4] = {2, 0, 0, 0};
    memcpy(&g->mode[2], battle, 2);
    memcpy(g->phase, battle + 2, 2);
    memset(&g->phase[2], 0, 2);
    g->clock_hold = 0;
    g->logic_paused = 0;
    g->joining_substate = 0;
    g->play_frames = 0;
    g->mini_boss_match = 0;
    g->name_entry_held = 0;
    g->frozen = 0;
    for (int side = 0; side < 2; ++side) {
        FighterView* f = flow_fighter(side);
        const uint8_t order[3] = {0, 1, 2};
        memcpy(f->team_order, order, 3);
        f->team_current = 0;
    }
    // The joining sides must be merged before their mask is cleared, and the tests below need the
    // merged value to tell one human from two.
    g->players_in |= g->players_joining;
    g->players_joining = 0;
    if (g->play_mode == PLAY_ARCADE) g->difficulty = g->difficulty_setting;
    if (g->players_in == 1 || g->players_in == 2) {
        const int human = g->players_in == 1 ? 0 : 1;
        flow_next_opponent(human);
        FighterView* h = flow_fighter(human);
        // All three colours are wiped before the first pick, so no colour of the last match
        // remains while the new ones are chosen one by one.
        memset(h->colour, 255, 3);
        for (int k = 0; k < 3; ++k)
            h->colour[k] = uint8_t(flow_pick_colour(human, k));
        if (g->mini_boss_match || flow_fighter(human ^ 1)->stages_cleared > 4)
            game_queue_team_faces(3 - g->players_in);
    }
}

// Steps the flow by mode[3]: 0 starts the display, 1 waits for the countdown, 2 leads to the game
// over, 3 to the continue, and 4 sets up the screen again before going on to 1 or 2. The display's
// list runs after the step, so its pieces see a change of mode[3] in the same frame.
void flow_match_flow(void) {
    GameStateView* g = game();
    switch (g->mode[3]) {
    case 0:
        if (game_files_pending()) break;
        g->draw_flag = 0;
        if (!g->rank_switch) {
            g->mode[3] = 1;
            flow_continue_display_make();
        } else {
            g->mode[3] = 2;
        }
        break;
    case 1:
        if (g->players_counting_down == 0) {
            g->mode[3] = 2;
            set_countdown(FLOW_WAIT);
            g->name_entry_held = 1;
            g->draw_flag = 1;
        }
        // Tested after the end of the countdown so that it overrides it: a side that joins on the
        // frame the mask is empty still gets step 3, not the game over.
        if (g->players_joining) {
            g->mode[3] = 3;
            set_countdown(FLOW_WAIT);
            gsnd_scene_sound(7, PAN);
            gsnd_music_stop();
        }
        break;
    case 2:
        set_countdown(countdown_value() - 1);
        if (countdown_value() <= 0) {
            const uint8_t over[4] = {GAME_OVER_MODE, 1, 0, 0};
            memcpy(&g->mode[2], over, 2);
            memcpy(g->phase, over + 2, 2);
            memset(&g->phase[2], 0, 2);
            // This frees side_record, which waited on draw_flag: with mode[2] at GAME_OVER_MODE it
            // no longer looks at the flag.
            g->draw_flag = 1;
            g->name_entry_held = 1;
        }
        break;
    case 3:
        flow_continue_chosen();
        break;
    case 4: {
        if (game_files_pending()) break;
        g->mode[3] = g->rank_switch ? 2 : 1;
        g->draw_flag = 0;
        scene_reset_for_screen();
        static const int32_t SETS[3] = {8, 7, 22};
        if (g->parts_kept) {
            game_move_load_area_high();
            for (int32_t set : SETS)
                scene_place_set(set);
            if (g->quick_continue_setting) game_queue_group(6);
        } else {
            for (int32_t set : SETS)
                scene_load_set(set);
        }
        // The bank is loaded before the display is made, because making it plays a scene sound at
        // once.
        gsnd_load_continue_bank();
        if (g->mode[3] != 2) flow_continue_display_make();
        break;
    }
    default:
        fault(FAULT_STEP, "flow: match flow step %d is not a step; nothing runs", g->mode[3]);
        break;
    }
    obj_run_list(DISPLAY_LIST);
    draw_queue_layer(DISPLAY_LAYER);
}

Object* flow_continue_backdrop(void) {
    Object* o = obj_alloc(nullptr, DISPLAY_LIST, LINK_END);
    if (!o) return nullptr;
    ObjectView* v = view(o);
    v->routine = BACKDROP_KIND;
    v->active = 1;
    v->draw_flags = BACKDROP_FLAGS;
    v->z = BACKDROP_DEPTH;
    v->colour[0] = 0.5f;
    return o;
}

// Makes a hidden piece at the end of the display list; piece_routine shows it on its first run,
// and flash_from does so for a flash. Returns null when no object can be had, which callers must
// test before using the result.
Object* flow_continue_piece(Object* parent, int32_t kind, int32_t picture) {
    Object* o = obj_alloc(nullptr, DISPLAY_LIST, LINK_END);
    if (!o) return nullptr;
    ObjectView* v = view(o);
    v->routine = PIECE_KIND;
    v->active = 0;
    v->kind = uint8_t(kind);
    // The place and turn of the table's first row (six floats).
    const uint8_t* places = game_table_continue_places();
    // The row is read only if the table holds its 24 bytes; otherwise the place and turn stay as
    // obj_alloc left them.
    if (game_table_size(places) >= 24) {
        float row[6];
        memcpy(row, places, sizeof row);
        v->x = row[0];
        v->y = row[1];
        v->z = row[2];
        memcpy(v->rotation, row + 3, 12);
    }
    set_picture(v, picture);
    v->draw_flags = PIECE_FLAGS;
    v->parent = reinterpret_cast<uint8_t*>(parent);
    return o;
}

int32_t flow_continue_side(Object* piece) {
    return shown_side(view(piece));
}

// Makes the panel, the number, up to three digits and the backdrop, then starts the music. A
// missing panel is passed on as a null parent, and the digits stop at the first that can't be
// made.
void flow_continue_display_make(void) {
    gsnd_scene_sound(0, PAN);
    Object* panel = flow_continue_piece(nullptr, PANEL, 0);
    if (panel) {
        ObjectView* v = view(panel);
        v->x = PANEL_START[0];
        v->y = PANEL_START[1];
        v->z = PANEL_START[2];
        memcpy(v->rotation, PANEL_TURN, 12);
        v->draw_flags = PANEL_FLAGS;
    }
    flow_continue_piece(panel, NUMBER, 1);
    const int32_t* models = reinterpret_cast<const int32_t*>(game_table_continue_digit_models());
    const float* scales = reinterpret_cast<const float*>(game_table_continue_digit_scales());
    for (int n = 0; n < 3; ++n) {
        Object* digit = flow_continue_piece(panel, DIGIT, models[n]);
        if (!digit) break;
        ObjectView* v = view(digit);
        v->number = uint8_t(n);
        v->change[0] = scales[n];
        // The same table value is the first picture and the base to which digit_step adds the
        // digit.
        v->change[1] = float(models[n]);
    }
    flow_continue_backdrop();
    gsnd_music_play(CONTINUE_MUSIC);
}

void flow_continue_piece_object(Object* object, uint32_t kind) {
    piece_routine(object, kind);
}
