// The full selection's set-up (the scene, the joining sides, the work record and the stage) and
// its finish (the teams handed over to battle mode).
#include "draw/lights.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/screens.h"
#include "draw/layers.h"
#include "game/flow/scene.h"
#include "game/flow/select.h"
#include "online/online_words.h"
#include "runtime/files.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

enum : int32_t {
    MEMBERS = 3,
    PAN = 8,
    SET_UP_SOUND = 123,
    SELECTION_SET = 3,
    PICTURE_SET = 7,
    TRAINING_STAGE = 10,
};

int g_logged_rounds;
int g_logged_groove_step;
int g_logged_page_step;

enum : int32_t {
    SCREEN_LIST = 5,
    SCREEN_LAYER = 1,
    GROOVE_REQUEST = 7,
    GROOVE_MUSIC = 13,
    GROOVE_CLOCK = 1200,
    PAGE_CLOCK = 3, // screen word 3
    OPENING_FRAMES = 150,
    END_WAIT = 60,
    CHANGE_WAIT = 12,
    FADE_FRAMES = 10,
    END_SOUND = 124,
    GROOVES = 6,
    OPENING_WORD = 4, // screen word 4
    OPENING_WAIT = 140,
    CHARACTER_CLOCK = 3600,
    CHARACTER_REQUEST = 3,
    CHARACTER_SET = 4,
    CHARACTER_FILES = 6,
    CHARACTER_MUSIC = 14,
    FACE_FILE = 14,
    RATIO_SET = 5,
    RATIO_MUSIC = 16,
    RATIO_DONE = 48,
    RATIO_END_WAIT = 40,
    LEAVE_SOUND = 125,
    CHALLENGER_LIST = 8,
    CHALLENGER_LAYER = 11,
    PAD_UP = 0x1,
    PAD_DOWN = 0x2,
    CONFIRM_BUTTONS = 0x8770,
};

// One step of a side's groove choice a call: enter, choose, report, rest. A side that is not
// joining skips the choice and still passes through step 2, since select_full_groove_page waits
// for both bits of done_mask.
void groove_side_step(int32_t side) {
    SelectFullWork* w = select_full_work();
    GameStateView* g = flow_game();
    Fighter* fighter = reinterpret_cast<Fighter*>(gmem_fighter(side));
    FighterView* f = view(fighter);
    uint8_t& step = w->side_steps[2 + side];
    switch (step) {
    case 0:
        if ((g->players_joining >> side) & 1) {
            step = 1;
        } else {
            step = 2;
            if ((g->players_in >> side) & 1)
                f->tavrik_style_meter = uint8_t(flow_groove_has_tavrik_meter(f->team_groove));
        }
        break;
    case 1: {
        const Pad* pad = scene_side_console_pad(side);
        // Repeats move the list, but a confirm needs a fresh press. Without a pad both are 0 and
        // the clock alone ends the choice.
        const uint32_t moved = pad ? uint32_t(pad->pressed | pad->repeat) : 0u;
        const uint32_t pressed = pad ? pad->pressed : 0u;
        const uint8_t was = f->team_groove < GROOVES ? f->team_groove : 0;
        uint8_t groove = was;
        if (moved & PAD_UP)
            groove = uint8_t((groove + GROOVES - 1) % GROOVES);
        else if (moved & PAD_DOWN)
            groove = uint8_t((groove + 1) % GROOVES);
        // The comparison is with the stored groove, not with the value it was read as, so a stored
        // groove of 6 or more is put back in range even when nothing was pressed.
        if (groove != f->team_groove) {
            f->team_groove = groove;
            *gmem_screen_request() |= f->player_bit;
            gsnd_scene_sound(side * 4, PAN);
        }
        // Comes after the move, so a groove changed in this same frame is the one confirmed and
        // the one the meter flag is worked out from.
        if ((pressed & CONFIRM_BUTTONS) || flow_screen_word(PAGE_CLOCK) == 0) {
            f->tavrik_style_meter = uint8_t(flow_groove_has_tavrik_meter(f->team_groove));
            step = 2;
            gsnd_scene_sound(side * 4 + 1, PAN);
        }
        break;
    }
    case 2:
        w->done_mask |= uint8_t(1 << side);
        step = 3;
        break;
    case 3:
        break;
    default:
        scene_log_once(&g_logged_groove_step, "select: a side's groove step past its four does nothing");
        break;
    }
}

// Prepares the character page in one frame and leaves it at step 6, the opening wait. It runs no
// objects itself.
void character_page_setup(void) {
    SelectFullWork* w = select_full_work();
    GameStateView* g = flow_game();
    scene_spawn_back_pictures();
    select_make_character_screen();
    select_make_character_clock();
    effect_select_opening_objects();
    // The groove page ends with both bits of done_mask set. Left so, step 7 would take the picks
    // for finished on its first frame.
    w->side_steps[2] = w->side_steps[3] = 0;
    w->done_mask = 0;
    flow_set_screen_word(OPENING_WORD, OPENING_WAIT);
    static const uint8_t CURSORS[2][2] = {{1, 5}, {14, 2}};
    for (int32_t side = 0; side < 2; ++side) {
        // A side that is not joining keeps its cursor, picks and roll state, but its character
        // below is still taken from its first team member.
        if ((g->players_joining >> side) & 1) {
            w->cursor[side][0] = CURSORS[side][0];
            w->cursor[side][1] = CURSORS[side][1];
            w->picks[side] = 0;
            w->cleared_18[side] = 0;
            w->roll_timer[side] = 4;
            w->random_index[side] = 0;
            // The status stays 255 until step 6 ends the opening wait and sets both sides to 0.
            w->status[side] = 255;
        }
        flow_fighter(side)->character = flow_fighter(side)->team[0];
    }
    // Both pointers are placed whoever joins, each on the first point of a map cell: (96, 224) is
    // column 3, row 7 and (512, 384) is column 16, row 12.
    static const int32_t POINTERS[2][2] = {{96, 224}, {512, 384}};
    memcpy(select_pointers()->pointer, POINTERS, sizeof POINTERS);
    g->draw_flag = 0;
    flow_set_screen_word(PAGE_CLOCK, CHARACTER_CLOCK);
    scene_start_fade(FADE_WHITE, FADE_FRAMES, FADE_IN);
    *gmem_screen_request() = CHARACTER_REQUEST;
    select_make_full_grid();
    w->page_step = 6;
}

// The scene cleared for the next page: objects, palette requests, graphics, cameras, the
// background black.
void clear_for_page(void) {
    obj_free_all();
    scene_reset_palette_requests();
    scene_reset_graphics();
    stage_reset_cameras(CAMERAS_ONLY);
    scene_set_background_colour(0);
}

// The common end of a page's frame. The frames counted here time the groove page's opening, so a
// page function that returns early does not advance it.
void page_frame_end(void) {
    obj_run_list(SCREEN_LIST);
    ++select_full_work()->frames;
    draw_queue_layer(SCREEN_LAYER);
}

// Copies both sides' pads as raw bytes. A side without a pad gets zeros, so that no button from an
// earlier copy stays held.
void copy_pads(void) {
    for (int32_t side = 0; side < 2; ++side) {
        const Pad* pad = scene_side_console_pad(side);
        uint8_t* copy = select_pointers()->pad_copy[side];
        if (pad)
            memcpy(copy, pad, sizeof select_pointers()->pad_copy[side]);
        else
            memset(copy, 0, sizeof select_pointers()->pad_copy[side]);
    }
}

} // namespace

void select_full_copy_pads(void) {
    copy_pads();
}

// The first of the three steps flow_full_selection runs. It resets the joining sides and the work
// record, chooses a stage or opponent and moves mode[3] on, so that select_full_run takes over on
// the next call.
void select_full_setup(void) {
    GameStateView* g = flow_game();
    SelectFullWork* w = select_full_work();
    obj_free_all();
    scene_reset_palette_requests();
    scene_reset_graphics();
    gsnd_music_stop();
    gsnd_common_sound(SET_UP_SOUND, PAN);
    draw_set_scene_lights(1);
    stage_reset_cameras(CAMERAS_ONLY);
    scene_set_background_colour(1);
    scene_clear_transition();
    scene_load_set(SELECTION_SET);
    scene_place_set(PICTURE_SET);
    gsnd_load_select_bank();

    const int both = g->players_joining == 3;
    for (int32_t side = 0; side < 2; ++side) {
        // A side already in play keeps its team, colours and groove.
        if (!((g->players_joining >> side) & 1)) continue;
        FighterView* f = flow_fighter(side);
        const uint8_t first = side == 0 ? 0 : 16;
        w->picks[side] = 0;
        f->tavrik_style_meter = 0;
        f->team[0] = first;
        f->team[1] = f->team[2] = 0;
        static const uint8_t ORDER[3] = {0, 1, 2};
        memcpy(f->team_order, ORDER, 3);
        memset(f->ratio_extra, 1, MEMBERS);
        // 255 stands for no colour yet: select_full_free_colour counts a colour as used only when
        // it is below 8.
        memset(f->colour, 255, 4);
        f->character = first;
        if (!both) {
            f->team_groove = 0;
            f->team_size = 0;
        } else {
            // The groove test below reads groove_ended and joining as the earlier run left them,
            // so both may be rewritten only after this loop. groove_ended is 1 between the end of
            // the groove page and the end of the selection, where it becomes 255.
            f->team_size = 1;
            // A groove chosen on an earlier groove page of this run stays.
            if (!(w->groove_ended == 1 && ((w->joining >> side) & 1))) f->team_groove = 0;
        }
    }
    // Clears four bytes starting at done_mask, so it reaches the fields laid out behind it in the
    // record.
    memset(&w->done_mask, 0, 4);
    memset(w->side_steps, 0, sizeof w->side_steps);
    w->page_step = 0;
    w->groove_ended = 0;
    // Kept for select_full_run, which compares it with players_joining to notice a player who
    // joins later.
    w->joining = g->players_joining;
    copy_pads();

    // A single side, joining or already in, gets an opponent from flow_next_opponent and the other
    // side's colours are cleared. Any other result takes its stage here instead.
    const int32_t s = g->players_joining | g->players_in;
    if (s == 1) {
        flow_next_opponent(0);
        memset(flow_fighter(1)->colour, 255, 4);
    } else if (s == 2) {
        flow_next_opponent(1);
        memset(flow_fighter(0)->colour, 255, 4);
    } else if (g->play_mode == PLAY_TRAINING) {
        gmem_stage_number()[0] = TRAINING_STAGE;
    } else {
        // The remainder gives stages 0 to 6, or 0 to 10 when both the rule and the online arcade
        // selection are on.
        const int eleven = (port_rules & RULE_ONLINE_ELEVEN_STAGES) && online_arcade_select;
        gmem_stage_number()[0] = uint8_t(matchobj_random() % (eleven ? 11 : 7));
    }
    ++g->mode[3];
    if (g->parts_kept) {
        // The old load is dropped before the groups are queued. Group 5 is left out unless
        // team_mode is 0.
        scene_cancel_file_load();
        static const int GROUPS[6] = {4, 5, 0, 2, 1, 11};
        for (int group : GROUPS)
            if (group != 5 || g->team_mode == 0) game_queue_group(group);
        game_queue_team_faces(3);
    }
}

// Handles page steps 0 to 3 and returns 0 for the others, which lets select_full_run offer the
// frame to the next page function.
int select_full_groove_page(void) {
    SelectFullWork* w = select_full_work();
    GameStateView* g = flow_game();
    switch (w->page_step) {
    case 0:
        scene_spawn_back_pictures();
        select_make_groove_screen();
        select_make_groove_list();
        select_make_markers();
        select_make_groove_clock();
        effect_select_opening_objects();
        w->last_pick_mask = 1;
        w->frames = 0;
        *gmem_screen_request() = GROOVE_REQUEST;
        gsnd_music_play(GROOVE_MUSIC);
        flow_set_screen_word(PAGE_CLOCK, GROOVE_CLOCK);
        scene_start_fade(FADE_WHITE, FADE_FRAMES, FADE_IN);
        g->draw_flag = 0;
        w->page_step = 1;
        return 1;
    case 1:
        // The counter starts at 0 in step 0, and the sides may choose once it has reached 151.
        if (w->frames > OPENING_FRAMES) w->page_step = 2;
        break;
    case 2: {
        const int16_t clock = flow_screen_word(PAGE_CLOCK);
        if (clock > 0) flow_set_screen_word(PAGE_CLOCK, clock - 1);
        // Tested before the sides act, so the page closes in the frame after the last side
        // reports.
        if ((w->done_mask & 3) == 3) {
            w->page_step = 3;
            w->wait = END_WAIT;
            g->draw_flag = 1;
            w->groove_ended = 1;
        } else {
            groove_side_step(0);
            groove_side_step(1);
        }
        break;
    }
    case 3:
        if (--w->wait <= 0) {
            gsnd_common_sound(END_SOUND, PAN);
            gsnd_scene_sound(8, PAN);
            gsnd_music_stop();
            // Step 4 belongs to select_full_character_page, which picks it up in the next frame;
            // the wait of 12 covers the fade of 10 frames started here.
            w->page_step = 4;
            w->wait = CHANGE_WAIT;
            scene_start_fade(FADE_WHITE, FADE_FRAMES, FADE_OUT);
            w->groove_ended = 1;
        }
        break;
    default:
        return 0;
    }
    page_frame_end();
    return 1;
}

// Handles page steps 4 to 8: the change from the groove page, the set-up, the opening wait, the
// picks and the closing wait.
int select_full_character_page(void) {
    SelectFullWork* w = select_full_work();
    GameStateView* g = flow_game();
    switch (w->page_step) {
    case 4:
        if (w->wait > 1) {
            --w->wait;
            break;
        }
        // The wait is held at 1 while the face file is still queued. Until then the old page keeps
        // running its objects, because the break leads to page_frame_end.
        w->wait = 1;
        if (game_file_queued(FACE_FILE)) break;
        clear_for_page();
        // With parts_kept the set is only placed and its files are queued; otherwise it is loaded
        // here first.
        if (g->parts_kept) {
            scene_place_set(CHARACTER_SET);
            scene_place_set(PICTURE_SET);
            game_queue_group(CHARACTER_FILES);
        } else {
            scene_load_set(CHARACTER_SET);
            scene_place_set(PICTURE_SET);
        }
        // Picks piece 14 or 15 at random: the low bit is flipped and added to 14.
        gsnd_music_play(CHARACTER_MUSIC + int((matchobj_random() & 1) ^ 1));
        gsnd_common_sound(SET_UP_SOUND, PAN);
        w->last_pick_mask = 0;
        w->frames = 0;
        w->page_step = 5;
        return 1; // no objects run in the frame of the change
    case 5:
        character_page_setup();
        return 1;
    case 6: {
        const int16_t wait = int16_t(flow_screen_word(OPENING_WORD) - 1);
        flow_set_screen_word(OPENING_WORD, wait);
        // Leaves only below zero, so a wait of 140 lasts 141 frames. The clock is then set in full
        // again, so that the picks begin with all 3600.
        if (wait < 0) {
            w->status[0] = w->status[1] = 0;
            flow_set_screen_word(PAGE_CLOCK, CHARACTER_CLOCK);
            w->page_step = 7;
        }
        break;
    }
    case 7: {
        const int16_t clock = flow_screen_word(PAGE_CLOCK);
        if (clock > 0) flow_set_screen_word(PAGE_CLOCK, clock - 1);
        if ((w->done_mask & 3) == 3) {
            w->page_step = 8;
            w->wait = END_WAIT;
            g->draw_flag = 1;
        } else {
            select_full_member_step(reinterpret_cast<Fighter*>(gmem_fighter(0)));
            select_full_member_step(reinterpret_cast<Fighter*>(gmem_fighter(1)));
        }
        break;
    }
    case 8:
        if (--w->wait <= 0) {
            // With team_members set the ratio page is skipped: step 11 then closes the selection
            // after the wait of 12 given here instead of 40.
            w->page_step = g->team_members ? 11 : 9;
            w->wait = CHANGE_WAIT;
            scene_start_fade(FADE_WHITE, FADE_FRAMES, FADE_OUT);
        }
        break;
    default:
        return 0;
    }
    page_frame_end();
    return 1;
}

int select_full_ratio_page(void) {
    SelectFullWork* w = select_full_work();
    GameStateView* g = flow_game();
    switch (w->page_step) {
    case 9:
        if (w->wait > 1) {
            // Equality makes the sounds play once. From 12 the count reaches 2 on the tenth frame,
            // which matches the length of the fade out.
            if (--w->wait == 2) {
                gsnd_common_sound(END_SOUND, PAN);
                gsnd_scene_sound(9, PAN);
                gsnd_music_stop();
            }
            break;
        }
        w->wait = 1;
        // The scene is cleared only once no file is pending; until then the wait stays at 1 and
        // the old page goes on.
        if (game_files_pending()) break;
        w->page_step = 10;
        clear_for_page();
        if (g->parts_kept) {
            scene_place_set(RATIO_SET);
        } else {
            game_load_team_faces(3);
            scene_load_set(RATIO_SET);
            scene_place_set(RATIO_SET);
        }
        scene_place_set(PICTURE_SET);
        w->frames = 0;
        // side_steps and roll_timer were used by the pages before and start again from 0;
        // ratio_done must be 0 for step 10 to run the screen at all.
        memset(w->side_steps, 0, sizeof w->side_steps);
        w->ratio_done = 0;
        w->roll_timer[0] = w->roll_timer[1] = 0;
        gsnd_common_sound(SET_UP_SOUND, PAN);
        gsnd_music_play(RATIO_MUSIC);
        g->draw_flag = 0;
        scene_start_fade(FADE_WHITE, FADE_FRAMES, FADE_IN);
        return 1; // no objects run in the frame of the change
    case 10:
        if (w->ratio_done == RATIO_DONE) {
            w->page_step = 11;
            w->wait = RATIO_END_WAIT;
            g->draw_flag = 1;
        } else {
            ratio_screen_step();
        }
        break;
    case 11:
        if (--w->wait <= 0) {
            // Moves flow_full_selection on to select_full_finish at its next call.
            ++g->mode[3];
            gsnd_common_sound(END_SOUND, PAN);
            gsnd_common_sound(LEAVE_SOUND, PAN);
            gsnd_music_stop();
            g->draw_flag = 1;
            // No longer 1, so the next select_full_setup does not keep a groove from this run.
            w->groove_ended = 255;
        }
        break;
    default:
        return 0;
    }
    page_frame_end();
    return 1;
}

void select_full_run(void) {
    GameStateView* g = flow_game();
    if (g->players_joining != select_full_work()->joining) {
        // A player joined during the screen: the challenger, which starts the game task again.
        flow_challenger_battle();
        draw_queue_layer(SCREEN_LAYER);
        obj_run_list(CHALLENGER_LIST);
        draw_queue_layer(CHALLENGER_LAYER);
        return;
    }
    // The first page function that knows the step returns 1 and stops the chain, so one page acts
    // a frame, and a step set by one page is first seen by the next page a frame later.
    if (!select_full_groove_page() && !select_full_character_page() && !select_full_ratio_page())
        scene_log_once(&g_logged_page_step,
                       "select: a page step past the full selection's twelve does nothing");
    // Taken after the pages have run, so within a page the copy still shows the pads from before
    // this frame's copy.
    copy_pads();
}

// mode[3] selects the step: the set-up and the last page step each add 1 to it, and the finish
// sets it to 0 as it hands over to battle mode.
void flow_full_selection(void) {
    static const FlowRoutine STEPS[3] = {select_full_setup, select_full_run, select_full_finish};
    static FlowTable table = {"full selection", STEPS, 3, 0};
    flow_run_table(&table, flow_game()->mode[3]);
}

void select_full_finish(void) {
    GameStateView* g = flow_game();
    static const uint8_t ORDER[4] = {0, 1, 2, 255};
    for (int32_t side = 0; side < 2; ++side) {
        memcpy(flow_fighter(side)->team_order, ORDER, 4);
        flow_fighter(side)->team_current = 0;
    }
    // Battle mode from its set-up: mode[2..3] (2, 0) and the whole phase word clear.
    g->mode[2] = 2;
    g->mode[3] = 0;
    memset(g->phase, 0, 4);
    // The joining bits must be merged before they are cleared, and the test for a computer side
    // below needs the merged value.
    g->players_in = uint8_t(g->players_in | g->players_joining);
    g->players_joining = 0;
    g->logic_paused = 0;
    if (g->players_in != 3) {
        // With only side 0 in, the mask is 1 and gives side 1; with only side 1 in, the mask is 2
        // and gives side 0.
        const int32_t side = g->players_in & 1; // the computer's side
        for (int32_t i = 0; i < MEMBERS; ++i)
            flow_fighter(side)->colour[i] = uint8_t(flow_pick_colour(side, i));
    }
    if (g->team_members && !g->parts_kept) game_load_team_faces(3);
    for (int32_t side = 0; side < 2; ++side) {
        FighterView* f = flow_fighter(side);
        // A team of one is spread over the slots its rounds will use: with two rounds, slots 0 and
        // 1 both hold member 0 with its colour and a ratio_extra of 1, and slot 2 is left as it
        // was.
        if (g->team_members == 1) {
            int32_t n = g->single_rounds;
            if (n > MEMBERS) {
                scene_log_once(&g_logged_rounds,
                               "select: single rounds past three repeat the member three times");
                n = MEMBERS;
            }
            for (int32_t i = 0; i < n; ++i) {
                f->team[i] = f->team[0];
                f->colour[i] = f->colour[0];
                f->ratio_extra[i] = 1;
            }
            // With no rounds the loop writes nothing, so the first member's ratio_extra is set
            // here.
            if (n == 0) f->ratio_extra[0] = 1;
        } else if (g->team_members == 2 || g->team_members == 3) {
            for (int32_t i = 0; i < MEMBERS; ++i)
                f->ratio_extra[i] = 1;
        }
    }
}
