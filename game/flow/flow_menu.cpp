// The game's mode menu (top-level task 3): the grid of six play modes, the team-mode choice, the
// hand-over to a game, training, the option screen or attract; the port's entry hooks and
// request words; the menu's pad tests and the side sounds the selection screens share.
#include "game/flow/menu_words.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "draw/lights.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "replays/replay.h"
#include "game/training/training.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <string.h>

// One-shot marks of where the menu is entered from: the entry hooks below set them, and menu_setup
// reads and clears them. menu_replays_return is 1 for a return with panels and 2 for one without.
int32_t menu_options_return;
int32_t menu_replays_return;
int32_t menu_versus_return;
int32_t menu_entered;
// Set when online play is confirmed in the grid. menu_setup leaves it alone, so a request outlasts
// a new entry to the menu.
int32_t menu_online_request;

void menu_words_reset(void) {
    menu_options_return = menu_replays_return = menu_versus_return = menu_entered = 0;
    menu_online_request = 0;
}

namespace {

enum : int32_t {
    MENU_STEPS = 8,
    WAIT_WORD = 0,   // the step timer
    TEAM_WORD = 1,   // set while the team mode is chosen
    REPEAT_WORD = 3, // the cursor's repeat wait
    MUSIC_BYTE = 14, // the menu's music is to start
    MOVE_WAIT = 8,
    TEAM_WAIT = 30,
    MENU_MUSIC = 29,
    MENU_SET = 46,
    COMMON_SET = 7,
    PANEL_SET = 9,
    MENU_CAMERAS = 4,
    SOUND_MOVE = 144,
    SOUND_OTHER = 145,
    SOUND_DECIDE = 146,
    SOUND_BACK = 147,
    SIDE_1_SOUNDS = 5, // side 1's sounds are 149, 150, 151
    PAN_MIDDLE = 8,
    PAN_SIDE_0 = 1,
    PAN_SIDE_1 = 14,
    PLAY_REPLAYS = 7,
    PLAY_OPTIONS = 8,
    TO_ATTRACT_FRAMES = 90,
    OPTIONS_LEAVE = 26,
    OTHER_LEAVE = 60,
    // Each is one more than the length of the fade it starts (25 and 30), so the fade's frames run
    // out with the step timer.
    FADE_AT_OPTIONS = 26,
    FADE_AT_OTHER = 31,
    ATTRACT_NEXT_MENU = 5,
    PAD_START = 0x8000,
    PAD_CONFIRM = 0x10,
    PAD_CONFIRM_SIX = 0x40,
    PAD_BACK = 0x20,
};

// The grid of play modes: row 0 arcade, versus, options; row 1 training, online, replays.
const uint8_t menu_mode_grid[2][3] = {{0, 2, 8}, {3, 5, 7}};

// No range check here; the public pad tests check 0 to 3 before they call it.
const Pad* pad(int32_t i) {
    return reinterpret_cast<const Pad*>(gmem_pad(i));
}
const PadPort* port(int32_t i) {
    return reinterpret_cast<const PadPort*>(gmem_pad_ports() + sizeof(PadPort) * uint32_t(i));
}

// The direction bits (up 1, down 2, left 4, right 8) of both pads' presses and repeats.
uint32_t directions(void) {
    return uint32_t(pad(0)->pressed | pad(0)->repeat | pad(1)->pressed | pad(1)->repeat) & 0xFu;
}
int back_pressed(void) {
    return flow_pad_back(0) || flow_pad_back(1);
}

// The common entry of the hooks: the menu from its step 1, the music kept.
void common_entry(void) {
    GameStateView* g = flow_game();
    // Task 3 at step 1 passes over menu_enter, the step that asks for the music; with the screen
    // bytes cleared as well, menu_wait leaves the playing music alone.
    const uint8_t entry[8] = {3, 1, 0, 0, 0, 0, 0, 0};
    memcpy(g->mode, entry, 8);
    memset(g->screen, 0, sizeof g->screen);
    g->mode_flags = MODE_FLAGS_MENU;
}

void menu_enter(void) {
    flow_game()->mode[1] = 1;
    flow_game()->screen[MUSIC_BYTE] = 1;
}

void menu_setup(void) {
    // Copied before they are cleared, so each mark counts for one entry only and the next plain
    // entry starts on arcade.
    const int32_t options = menu_options_return, replays = menu_replays_return, versus = menu_versus_return,
                  entered = menu_entered;
    menu_options_return = menu_replays_return = menu_versus_return = menu_entered = 0;
    GameStateView* g = flow_game();
    g->mode[1] = 2;
    // The frames until the grid takes input: 25 back from the options, 1 back from the replays
    // with panels, 40 otherwise.
    flow_set_screen_word(WAIT_WORD, options ? 25 : replays == 1 ? 1 : 40);
    g->phase[0] = g->phase[1] = 0;
    flow_set_screen_word(TEAM_WORD, 0);
    flow_set_screen_word(REPEAT_WORD, 0);
    // If several marks are set, the first in this order wins; the cursor then stands on the mode
    // the player came from.
    g->play_mode = uint8_t(options   ? PLAY_OPTIONS
                           : replays ? PLAY_REPLAYS
                           : versus  ? PLAY_VERSUS
                           : entered ? PLAY_ONLINE
                                     : 0);
    g->quick_characters = 0xFFFF;
    scene_reset_palette_requests();
    scene_reset_graphics();
    obj_free_all();
    flow_apply_settings();
    pause_reset();
    text_glyph_cache_reset(0);
    scene_cancel_file_load();
    stage_reset_cameras(MENU_CAMERAS);
    scene_set_background_colour(0);
    draw_set_scene_fog(0);
    draw_set_scene_lights(0);
    scene_load_set(MENU_SET);
    scene_load_set(COMMON_SET);
    scene_spawn_back_pictures();
    // Both replay returns ask for the menu's music again. The one with panels opens them in place
    // of the white fade, and so leaves before the fade below.
    if (replays) {
        g->screen[MUSIC_BYTE] = 1;
        if (replays == 1) {
            scene_place_set(PANEL_SET);
            scene_start_fade(0, 0, FADE_PANELS_OPEN);
            return;
        }
    }
    // The fade is as long as the wait, so menu_wait hands over to the grid as the fade runs out.
    scene_start_fade(FADE_WHITE, flow_screen_word(WAIT_WORD), FADE_IN);
}

void menu_wait(void) {
    GameStateView* g = flow_game();
    flow_set_screen_word(WAIT_WORD, flow_screen_word(WAIT_WORD) - 1);
    if (flow_screen_word(WAIT_WORD) != 0) return;
    if (g->screen[MUSIC_BYTE]) {
        gsnd_music_stop();
        gsnd_music_play(MENU_MUSIC);
    }
    g->mode[1] = 3;
    g->mode[2] = 0;
}

// The grid move of one frame's directions: up and down flip the row (together they cancel),
// left and right move the column with wrap.
uint8_t grid_move(uint8_t play_mode, uint32_t d) {
    // A mode that is not in the grid moves as if from the top left. From versus, down gives online
    // and right gives options; right again wraps to arcade.
    int32_t row = 0, column = 0;
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 3; ++c)
            if (menu_mode_grid[r][c] == play_mode) {
                row = r;
                column = c;
            }
    if (d & 1) row ^= 1;
    if (d & 2) row ^= 1;
    if (d & 4) column = column == 0 ? 2 : column - 1;
    if (d & 8) column = column == 2 ? 0 : column + 1;
    return menu_mode_grid[row][column];
}

void menu_choose_mode(void) {
    GameStateView* g = flow_game();
    matchobj_random();
    // Comes before the repeat wait, so a pad pulled out moves the cursor off a mode it can no
    // longer start even while input is held off.
    flow_menu_check_ports();
    g->phase[0] = 0;
    // The wait holds off back and confirm too, not just the directions. After a move, eight calls
    // only count down and the ninth reads the pads.
    if (flow_screen_word(REPEAT_WORD) > 0) {
        flow_set_screen_word(REPEAT_WORD, flow_screen_word(REPEAT_WORD) - 1);
        return;
    }
    const uint32_t d = directions();
    // There is no return after a move, so a confirm pressed in the same frame takes the mode just
    // moved to.
    if (d) {
        flow_set_screen_word(REPEAT_WORD, MOVE_WAIT);
        gsnd_common_sound(SOUND_MOVE, PAN_MIDDLE);
        g->play_mode = grid_move(g->play_mode, d);
    }
    if (back_pressed()) {
        g->mode[1] = 5;
        flow_set_screen_word(WAIT_WORD, TO_ATTRACT_FRAMES);
        gsnd_common_sound(SOUND_BACK, PAN_MIDDLE);
        return;
    }
    const int32_t s = flow_menu_confirm_side();
    if (!s) return;
    gsnd_common_sound(SOUND_DECIDE, PAN_MIDDLE);
    // Online and replays only raise a request and the menu stays at this step; the other modes
    // change the step.
    switch (g->play_mode) {
    case PLAY_ONLINE:
        menu_online_request = 1;
        break;
    case PLAY_REPLAYS:
        replays_page_requested = 1;
        break;
    case PLAY_ARCADE:
    case PLAY_VERSUS:
        g->mode[1] = 4;
        flow_set_screen_word(TEAM_WORD, 1);
        g->team_mode = 0;
        flow_set_screen_word(REPEAT_WORD, TEAM_WAIT);
        break;
    default:
        g->mode[1] = 6;
        // The confirming side plus one, 1 or 2, is also that side's bit, which is how
        // flow_start_game later takes it as a mask.
        g->chosen_by = uint8_t(s);
        flow_set_screen_word(WAIT_WORD, g->play_mode == PLAY_OPTIONS ? OPTIONS_LEAVE : OTHER_LEAVE);
        break;
    }
}

void back_to_grid(void) {
    GameStateView* g = flow_game();
    g->mode[1] = 3;
    flow_set_screen_word(TEAM_WORD, 0);
    flow_set_screen_word(REPEAT_WORD, TEAM_WAIT);
}

void menu_choose_team_mode(void) {
    GameStateView* g = flow_game();
    matchobj_random();
    // In this step the check can only fire for versus with a port empty; the mode has then become
    // arcade, so the choice starts over from the grid.
    if (flow_menu_check_ports()) {
        back_to_grid();
        return;
    }
    g->phase[0] = 0;
    if (flow_screen_word(REPEAT_WORD) > 0) {
        flow_set_screen_word(REPEAT_WORD, flow_screen_word(REPEAT_WORD) - 1);
        return;
    }
    if (back_pressed()) {
        back_to_grid();
        gsnd_common_sound(SOUND_BACK, PAN_MIDDLE);
        return;
    }
    const uint8_t v = g->team_mode;
    const uint32_t d = directions();
    uint8_t result = v;
    // Up goes to 1, down moves only from 1 to 2, and left and right step round all three: from 0,
    // left gives 2 and right gives 1. Adding 2 before the remainder steps back by one without
    // going below zero.
    if (d & 1) result = 1;
    if ((d & 2) && result == 1) result = 2;
    if (d & 4) result = uint8_t((result + 2) % 3);
    if (d & 8) result = uint8_t((result + 1) % 3);
    // Confirm is read only in a frame that leaves the cursor where it was; a direction pressed
    // together with it just moves.
    if (result == v) {
        const int32_t s = flow_menu_confirm_side();
        if (!s) return;
        gsnd_common_sound(SOUND_DECIDE, PAN_MIDDLE);
        g->mode[1] = 6;
        flow_set_screen_word(WAIT_WORD, OTHER_LEAVE);
        g->chosen_by = uint8_t(s);
        return;
    }
    flow_set_screen_word(REPEAT_WORD, MOVE_WAIT);
    gsnd_common_sound(SOUND_MOVE, PAN_MIDDLE);
    g->team_mode = result;
}

void menu_to_attract(void) {
    GameStateView* g = flow_game();
    // The timer starts at 90, so 59 calls pass before the fade begins, and its 30 frames end as
    // attract takes over.
    if (flow_screen_word(WAIT_WORD) == 31) {
        scene_start_fade(FADE_WHITE, 30, FADE_OUT);
        gsnd_music_fade_out(60);
    }
    flow_set_screen_word(WAIT_WORD, flow_screen_word(WAIT_WORD) - 1);
    if (flow_screen_word(WAIT_WORD) != 0) return;
    const uint8_t attract[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    memcpy(g->mode, attract, 8);
    g->mode_flags = MODE_FLAGS_ATTRACT;
    memset(g->screen, 0, sizeof g->screen);
    g->attract_next = ATTRACT_NEXT_MENU;
}

VersusStart menu_versus_start; // made and applied within one call; holds nothing between frames

// A game holds choices 1 and 2 the other way round from the menu; 0 stays. It must run once for
// each hand-over, as a second swap would undo the first.
void swap_team_modes(GameStateView* g) {
    if (g->team_mode == 1)
        g->team_mode = 2;
    else if (g->team_mode == 2)
        g->team_mode = 1;
}

void menu_start_mode(void) {
    GameStateView* g = flow_game();
    if (g->play_mode == PLAY_OPTIONS) {
        if (flow_screen_word(WAIT_WORD) == FADE_AT_OPTIONS) scene_start_fade(FADE_WHITE, 25, FADE_OUT);
    } else if (flow_screen_word(WAIT_WORD) == FADE_AT_OTHER) {
        scene_start_fade(FADE_WHITE, 30, FADE_OUT);
        gsnd_music_fade_out(60);
    }
    flow_set_screen_word(WAIT_WORD, flow_screen_word(WAIT_WORD) - 1);
    if (flow_screen_word(WAIT_WORD) != 0) return;
    // Step 7 lasts only for the options. For arcade and training, flow_start_game below overwrites
    // the whole mode with task 2.
    g->mode[1] = 7;
    g->mode[2] = 0;
    g->mode[3] = 0;
    memset(g->phase, 0, 4);
    flow_set_screen_word(7, 0);
    g->players_entered = g->chosen_by;
    flow_clear_match_state();
    switch (g->play_mode) {
    case PLAY_ARCADE:
        swap_team_modes(g);
        break;
    case PLAY_VERSUS:
        swap_team_modes(g);
        flow_versus_start_make(&menu_versus_start);
        flow_versus_start_apply(&menu_versus_start);
        // Versus gets its start from the VersusStart just applied, so it must not go on to the
        // flow_start_game call below.
        return;
    case PLAY_TRAINING:
        training_reset();
        g->continues_allowed = 0;
        g->join_blocked = 1;
        g->time_limit = 3;
        g->team_mode = 0;
        break;
    default:
        return;
    }
    flow_start_game(g->chosen_by);
}

void menu_options(void) {
    if (flow_game()->play_mode == PLAY_OPTIONS) flow_options();
}

// Indexed by mode[1], so the order must match the step numbers the routines write: 3 is the grid,
// 4 the team mode, 5 attract, 6 the start, 7 the options.
const FlowRoutine MenuSteps[MENU_STEPS] = {
    menu_enter,      menu_setup,      menu_wait,   menu_choose_mode, menu_choose_team_mode,
    menu_to_attract, menu_start_mode, menu_options};

void side_sound(int32_t side, int32_t n) {
    if (side == 1)
        gsnd_common_sound(n + SIDE_1_SOUNDS, PAN_SIDE_1);
    else
        gsnd_common_sound(n, PAN_SIDE_0);
}

} // namespace

void flow_menu_task(void) {
    static int logged;
    GameStateView* g = flow_game();
    const uint8_t step = g->mode[1];
    if (step < MENU_STEPS)
        MenuSteps[step]();
    else if (!logged++)
        log_line("menu: a step %u past the menu's steps; it does nothing", step);
    // Reads the step again rather than the saved one, so the very frame that enters step 7 already
    // leaves out the menu's objects and layer.
    if (g->mode[1] == 7) return;
    obj_run_list(5);
    obj_run_list(3);
    draw_queue_layer(9);
}

// Bit 0 of side_mask is side 0 and bit 1 is side 1. A versus game counts both sides as entered (3)
// whatever the mask, but entry_state is set only for the sides in the mask. The resets come first
// so that they cannot undo the fields set in the loop.
void flow_start_game(uint8_t side_mask) {
    GameStateView* g = flow_game();
    g->mode_flags = MODE_FLAGS_GAME;
    g->players_entered = g->players_joining = g->versus_game ? 3 : side_mask;
    obj_fighter_reset(0);
    obj_fighter_reset(1);
    for (int32_t side = 0; side < 2; ++side) {
        FighterView* f = flow_fighter(side);
        if ((side_mask >> side) & 1) f->entry_state = 1;
        f->player_bit = uint8_t(1 << side);
    }
    memset(g->screen, 0, 8);
    const uint8_t game[8] = {2, 0, 0, 0, 0, 0, 0, 0};
    memcpy(g->mode, game, 8);
}

void flow_enter_menu(void) {
    menu_entered = 1;
    common_entry();
}
void flow_menu_from_options(void) {
    menu_options_return = 1;
    common_entry();
}
void flow_return_to_main_menu(int32_t panels) {
    // Any nonzero panels gives 1, the quick return with a wait of one frame; zero gives 2, the
    // white fade of 40 frames.
    menu_replays_return = panels ? 1 : 2;
    common_entry();
}
void flow_menu_from_versus(void) {
    menu_versus_return = 1;
    common_entry();
}

void flow_menu_close_panels(void) {
    scene_place_set(PANEL_SET);
    scene_start_fade(0, 32, FADE_PANELS_CLOSE);
    gsnd_music_fade_out(60);
}

// Gives -1 until the menu has reached step 7, so a mode merely under the cursor is not reported.
int32_t flow_menu_play_mode(void) {
    const GameStateView* g = flow_game();
    return g->mode[0] == 3 && g->mode[1] == 7 ? int32_t(g->play_mode) : -1;
}

int flow_menu_is_choosing(void) {
    const GameStateView* g = flow_game();
    return g->mode[0] == 3 && g->mode[1] >= 2 && g->mode[1] <= 6 ? 1 : 0;
}

int flow_pad_confirm(int32_t i) {
    if (i < 0 || i > 3) return 0;
    const uint16_t pressed = pad(i)->pressed;
    // The second button counts only on a port marked as six-button. Start is not a confirm here;
    // flow_menu_confirm_side adds it for the menu.
    return (pressed & PAD_CONFIRM) || (port(i)->six_buttons == 1 && (pressed & PAD_CONFIRM_SIX)) ? 1 : 0;
}

int flow_pad_back(int32_t i) {
    if (i < 0 || i > 3) return 0;
    return (pad(i)->pressed & PAD_BACK) ? 1 : 0;
}

// Returns the side plus one, so 0 can mean nobody; when both confirm in one frame, side 0 wins.
int32_t flow_menu_confirm_side(void) {
    for (int32_t i = 0; i < 2; ++i)
        if (flow_pad_confirm(i) || (pad(i)->pressed & PAD_START)) return i + 1;
    return 0;
}

// Versus needs both ports and falls back to arcade; online needs port 0 and falls back to the
// options. Returns 1 only when it moved the cursor, and then also ends the team-mode choice.
int flow_menu_check_ports(void) {
    GameStateView* g = flow_game();
    if (g->play_mode == PLAY_VERSUS && (!port(0)->connected || !port(1)->connected))
        g->play_mode = PLAY_ARCADE;
    else if (g->play_mode == PLAY_ONLINE && !port(0)->connected)
        g->play_mode = PLAY_OPTIONS;
    else
        return 0;
    flow_set_screen_word(TEAM_WORD, 0);
    return 1;
}

void flow_side_sound_move(int32_t side) {
    side_sound(side, SOUND_MOVE);
}
void flow_side_sound_decide(int32_t side) {
    side_sound(side, SOUND_DECIDE);
}
void flow_side_sound_other(int32_t side) {
    side_sound(side, SOUND_OTHER);
}
