// The game's option screen (play mode 8 of the menu task): a plain framed screen that sits under
// the port's OPTIONS page, the ranking page the port may ask for (one ranking kind, five rows at
// a time, with their marks), and the way out to the menu, which saves the rankings when a
// setting changed. The port drives it through scene_options_state and scene_leave_options. The
// game's fiber, once a frame.
#include "draw/layers.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/menu_words.h"
#include "game/flow/scene.h"
#include "runtime/files.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <string.h>

// Runs the option screen as a chain of steps picked by mode[3]: set-up, the screen itself, the
// ranking page, then save, fade and exit to the menu. The frame step and the ranking step have
// state machines of their own in phase[0] and phase[2], and the steps share one countdown,
// W_TIMER. Each frame the step runs first and the objects after it, so pieces react at once to
// what the step set. Page and frame pieces are not tracked: they read the screen words and
// phase[2] and hide or free themselves.
int32_t options_menu_entered;

namespace {

enum : int32_t {
    OPTION_STEPS = 6,
    SETTINGS_KEPT = 128,
    PAGE_LIST = 3,
    BACK_LIST = 5,
    OPTIONS_LAYER = 9,
    FRAME_SET = 41,
    PAGE_SET = 44,
    COMMON_SET = 7,
    FRAME_FADE = 25,
    FRAME_LEAVE = 21,
    FRAME_LEAVE_FADE = 20,
    PAGE_FADE = 20,
    LEAVE_AT = 26,
    LEAVE_FADE = 25,
    ROW_LAST_FIRST = 5, // rows 5-9 shown
    COLUMNS = 4,
    PAGE_ROWS = 5,
    RANKING_ROWS = 11,
    MARKS = 2,
    PULSE_FRAMES = 64,
    FLASH_FRAMES = 67,
    ARROW_FRAMES = 40,
    SOUND_MOVE = 144,
    SOUND_BACK = 147,
    PAN_MIDDLE = 8,
    PAD_UP = 0x1,
    PAD_DOWN = 0x2,
    PAD_BACK = 0x20,
};

// Object.kind of the kind-35 pieces.
enum : uint8_t { PIECE_PLAIN = 0, PIECE_BAR = 1, PIECE_FRAME = 2, PIECE_PLATE = 3, PIECE_ARROW = 7 };

enum : uint32_t {
    FLAG_SCALE = 0x10,
    FLAG_ALPHA = 0x20,
    FLAG_TINT = 0x400,
    FLAG_PULSE = FLAG_SCALE | FLAG_TINT,
};

// Screen words.
enum : int32_t {
    W_TIMER = 0,
    W_KIND_ASKED = 1,
    W_CLEARED = 2,
    W_LEAVING = 3,
    W_PLATE = 5,
    W_FIRST = 6,
    W_KIND = 7
};

const float ARROW_STEP = 3.0f / 40.0f, ARROW_ALPHA_STEP = 1.0f / 40.0f;

// The page pieces: four columns (mark picture, never-continued sign, the mark's pulse, the sign's
// flash) by five rows.
struct PageColumn {
    uint16_t picture;
    float x, z;
};
const PageColumn ranking_page_columns[COLUMNS] = {
    {26, 410, -929}, {28, 290, -929}, {32, 410, -928.99f}, {33, 290, -928.99f}};
const float ranking_page_row_y[PAGE_ROWS] = {340, 160, -30, -230, -420};
const float ranking_mark_tints[MARKS][3] = {{0, 0.235f, 1}, {1, 0.168f, 0}};
const float BAR_Y[PAGE_ROWS] = {350, 160, -30, -220, -410};
const float BAR_TINT[3] = {0.7f, 0.149f, 0.066f};

enum Fault { FAULT_MARK, FAULTS };
int g_logged[FAULTS];

GameStateView* game(void) {
    return flow_game();
}
int32_t word(int32_t n) {
    return flow_screen_word(n);
}
void set_word(int32_t n, int32_t v) {
    flow_set_screen_word(n, v);
}
const Pad* pad(int32_t i) {
    return reinterpret_cast<const Pad*>(gmem_pad(i));
}
// The pad whose held directions drive the arrows: pad 0 when side 0 chose, else pad 1.
const Pad* arrow_pad(void) {
    // With both sides chosen, chosen_by is 3 and bit 0 wins, so the arrows follow pad 0 alone
    // although list_step takes presses from both.
    return pad((game()->chosen_by & 1) ? 0 : 1);
}

// Returns null when obj_alloc gives no object. Otherwise the piece is active, white and full size,
// and the caller adds place and flags.
ObjectView* spawn(int32_t list, uint32_t routine, uint8_t kind, int32_t picture) {
    Object* object = obj_alloc(nullptr, list, LINK_END);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    o->routine = routine;
    o->kind = kind;
    o->picture = uint16_t(picture);
    o->model = scene_picture_model(gmem_system_picture_refs(), picture);
    o->scale[0] = o->scale[1] = o->scale[2] = 1;
    o->colour[0] = o->colour[1] = o->colour[2] = o->colour[3] = 1;
    o->active = 1;
    return o;
}

void tint(ObjectView* o, const float rgb[3], float d) {
    o->colour[1] = rgb[0] * d;
    o->colour[2] = rgb[1] * d;
    o->colour[3] = rgb[2] * d;
}

// The ranking record a page piece stands for, or null past the kind's table or its rows.
const uint8_t* shown_record(int32_t row) {
    const uint8_t* table = rankings_table(word(W_KIND));
    // The first shown row is 0 to 5 and a piece's row 0 to 4, so the page reaches records 0 to 9
    // of the 11.
    const int32_t r = word(W_FIRST) + row;
    if (!table || r < 0 || r >= RANKING_ROWS) return nullptr;
    return table + RANKING_RECORD_BYTES * uint32_t(r);
}

// A mark the tints know (1 or 2); others show nothing, logged once a run.
int known_mark(int32_t mark) {
    if (mark >= 1 && mark <= MARKS) return 1;
    if (mark != 0 && g_logged[FAULT_MARK]++ == 0)
        log_line("options: ranking mark %d has no picture; nothing shown", int(mark));
    return 0;
}

// Reads its record anew each frame, so scrolling changes what a piece shows without making new
// pieces. options_values[2] holds the piece's row on the page.
void page_piece(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // Phase 2 is set when the page has faded out, and the pieces run after that step in the same
    // frame, so they are gone before phase 2 makes a new set.
    if (game()->phase[2] < 3) {
        obj_free(object);
        return;
    }
    const uint8_t* record = shown_record(o->options_values[2]);
    // Byte 7 packs two facts: the low seven bits are the mark and the top bit the never-continued
    // flag. 0x82 is mark 2 with the sign.
    const int32_t mark = record ? record[7] & 0x7F : 0;
    const int never_continued = record && (record[7] & 0x80);
    switch (o->kind) {
    case 0:
        o->active = known_mark(mark);
        if (o->active) {
            o->picture = uint16_t(ranking_page_columns[0].picture + mark - 1);
            o->model = scene_picture_model(gmem_system_picture_refs(), o->picture);
        }
        break;
    case 1:
        o->active = never_continued != 0;
        break;
    case 2: {
        o->active = known_mark(mark);
        if (!o->active) break;
        const int32_t count = o->options_values[0];
        // The pulse climbs from 0 at count 0 to 1 at count 32 and falls to 1/32 at count 63, so
        // the wrap to 0 makes no jump.
        const float d = count <= 32 ? float(count) / 32 : float(64 - count) / 32;
        o->options_values[0] = (count + 1) % PULSE_FRAMES;
        tint(o, ranking_mark_tints[mark - 1], d);
        o->scale[0] = o->scale[1] = mark > 1 ? 1 + 0.2f * d : 1;
        o->draw_flags |= FLAG_PULSE;
        break;
    }
    default: {
        const int32_t count = o->options_values[1];
        o->options_values[1] = (count + 1) % FLASH_FRAMES;
        // Two one-frame flashes with a dark frame between, then 64 dark frames before the count of
        // 67 starts again.
        o->active = never_continued && (count == 0 || count == 2);
        break;
    }
    }
}

// The still arrows show while their way is open; the jumping ones jump while pushed.
void arrow(ObjectView* o) {
    // number 0 is the up arrow and option_row 0 the still one. Up is open unless row 0 is first,
    // down unless row 5 is.
    const int up = o->number == 0;
    const int open = up ? word(W_FIRST) != 0 : word(W_FIRST) != ROW_LAST_FIRST;
    if (o->option_row == 0) {
        o->active = open;
        return;
    }
    const int pushed = open && (arrow_pad()->held & (up ? PAD_UP : PAD_DOWN));
    options_arrow_stage(reinterpret_cast<Object*>(o), pushed, 0, up ? 1.0f : -1.0f);
}

void frame_piece(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // Leaving takes two runs: the first hides the piece and marks it with substate 2, the next
    // frees it. W_LEAVING needs to stand for one frame only, as the mark keeps an old piece
    // leaving after the word is cleared for the new set.
    if (o->substate == 2) {
        obj_free(object);
        return;
    }
    if (word(W_LEAVING)) {
        o->active = 0;
        o->substate = 2;
        return;
    }
    if (o->kind == PIECE_ARROW) arrow(o);
}

void make_page_pieces(void) {
    for (int32_t r = 0; r < PAGE_ROWS; ++r)
        for (int32_t c = 0; c < COLUMNS; ++c) {
            ObjectView* o = spawn(PAGE_LIST, OPTIONS_PAGE_KIND, uint8_t(c), ranking_page_columns[c].picture);
            if (!o) return;
            o->x = ranking_page_columns[c].x;
            o->y = ranking_page_row_y[r];
            o->z = ranking_page_columns[c].z;
            o->options_values[0] = o->options_values[1] = 0;
            o->options_values[2] = r;
            o->active = 0;
        }
}

void make_frame_pieces(void) {
    for (int32_t type = 0; type < 2; ++type)
        for (int32_t jumping = 0; jumping < 2; ++jumping) {
            ObjectView* o = spawn(PAGE_LIST, OPTIONS_FRAME_KIND, PIECE_ARROW, 24 + type);
            if (!o) return;
            o->number = uint8_t(type);
            o->option_row = uint8_t(jumping);
            o->x = 5;
            o->y = type == 0 ? 50 : 57;
            o->z = jumping ? 0.01f : 0;
            o->active = 0;
        }
    for (int32_t r = 0; r < PAGE_ROWS; ++r) {
        ObjectView* o = spawn(PAGE_LIST, OPTIONS_FRAME_KIND, PIECE_BAR, 29);
        if (!o) return;
        o->y = BAR_Y[r];
        o->z = -930;
        tint(o, BAR_TINT, 1);
        o->draw_flags |= FLAG_TINT | FLAG_ALPHA;
    }
    if (ObjectView* o = spawn(PAGE_LIST, OPTIONS_FRAME_KIND, PIECE_FRAME, 3)) o->draw_flags |= FLAG_TINT;
    spawn(PAGE_LIST, OPTIONS_FRAME_KIND, PIECE_PLATE, 4);
    options_plain_piece(OPTIONS_FRAME_KIND, 18);
    options_plain_piece(OPTIONS_FRAME_KIND, 19 + word(W_PLATE));
}

// The rows move up or down by the choosing sides' presses and repeats; the page text follows.
void list_step(int first) {
    // The pieces must exist from the first frame of the fade-in, so phase 2 passes 1 here. Later
    // phases pass 0, or a second set would lie on the first.
    if (first) make_page_pieces();
    const uint8_t chosen = game()->chosen_by;
    uint32_t bits = 0;
    for (int32_t side = 0; side < 2; ++side)
        if (chosen & (1 << side)) bits |= uint32_t(pad(side)->pressed | pad(side)->repeat);
    const int32_t row = word(W_FIRST);
    // Up wins when both directions come together. At either end nothing moves and no sound plays,
    // which keeps the first row within 0 to 5.
    if ((bits & PAD_UP) && row > 0) {
        set_word(W_FIRST, row - 1);
        gsnd_common_sound(SOUND_MOVE, PAN_MIDDLE);
    } else if ((bits & PAD_DOWN) && row < ROW_LAST_FIRST) {
        set_word(W_FIRST, row + 1);
        gsnd_common_sound(SOUND_MOVE, PAN_MIDDLE);
    }
    rankings_draw_page();
}

void page_back_check(void) {
    const uint8_t chosen = game()->chosen_by;
    int asked = 0;
    for (int32_t side = 0; side < 2; ++side)
        if ((chosen & (1 << side)) && (pad(side)->pressed & PAD_BACK)) {
            gsnd_common_sound(SOUND_BACK, PAN_MIDDLE);
            asked = 1;
        }
    if (!asked) return;
    gsnd_common_sound(SOUND_BACK, PAN_MIDDLE);
    game()->phase[2] = 6;
    set_word(W_TIMER, PAGE_FADE);
    scene_start_fade(FADE_WHITE, PAGE_FADE, FADE_OUT);
}

void options_setup(void) {
    if (game_files_pending()) return;
    GameStateView* g = game();
    g->mode[3] = 1;
    options_asked_screen = -1;
    options_asked = 0;
    memset(g->phase, 0, 3);
    set_word(0, 0);
    set_word(1, 0);
    memcpy(gmem_records(), gmem_settings(), SETTINGS_KEPT);
    *gmem_records_loaded() = 0;
}

// phase[0] goes 0 load, 1 wait for the files, 2 fade in, 3 rest, 4 start the fade-out, 5 wait and
// hand over to the ranking page. Nothing in here leaves phase 3; the change to 4 has to come from
// outside the function.
void options_frame(void) {
    GameStateView* g = game();
    switch (g->phase[0]) {
    case 0:
        g->phase[0] = 1;
        set_word(W_KIND, 0);
        scene_reset_for_options();
        scene_load_set(FRAME_SET);
        scene_load_set(COMMON_SET);
        break;
    case 1:
        if (game_files_pending()) break;
        g->phase[0] = 2;
        set_word(W_TIMER, FRAME_FADE);
        set_word(W_LEAVING, 0);
        scene_spawn_back_pictures();
        scene_start_fade(FADE_WHITE, FRAME_FADE, FADE_IN);
        break;
    case 2:
        set_word(W_TIMER, word(W_TIMER) - 1);
        if (word(W_TIMER) <= 0) g->phase[0] = 3;
        break;
    case 4:
        g->phase[0] = 5;
        set_word(W_TIMER, FRAME_LEAVE);
        scene_start_fade(FADE_WHITE, FRAME_LEAVE_FADE, FADE_OUT);
        break;
    case 5:
        set_word(W_TIMER, word(W_TIMER) - 1);
        if (word(W_TIMER) <= 0) {
            g->mode[3] = 2;
            g->phase[2] = 0;
        }
        break;
    default: // 3: the port's page runs
        break;
    }
}

// phase[2] loads in 0 and 1, builds the page in 2 and 3, fades in during 4, rests in 5 and fades
// out in 6. list_step reads the pads during both fades too, so rows scroll there, while back
// counts in 5 alone.
void options_ranking_page(void) {
    GameStateView* g = game();
    switch (g->phase[2]) {
    case 0:
        g->phase[2] = 1;
        scene_reset_for_options();
        text_glyph_cache_reset(0);
        scene_load_set(PAGE_SET);
        scene_load_set(COMMON_SET);
        return;
    case 1:
        if (game_files_pending()) return;
        g->phase[2] = 2;
        scene_spawn_back_pictures();
        [[fallthrough]];
    case 2: {
        const int32_t kind = int32_t(uint32_t(options_asked_screen) & 0xFFFF);
        set_word(W_KIND_ASKED, kind);
        set_word(W_KIND, kind);
        set_word(W_PLATE, 0);
        set_word(W_FIRST, 0);
        // Has to be set before the pieces run: page_piece frees itself below phase 3, so a set
        // made at phase 2 would vanish in the same frame.
        g->phase[2] = 3;
        set_word(W_TIMER, PAGE_FADE);
        scene_start_fade(FADE_WHITE, PAGE_FADE, FADE_IN);
        list_step(1);
        // Set for this one frame so that frame pieces left from before mark themselves. Phase 3
        // clears it before making new ones, which would otherwise leave as well.
        set_word(W_LEAVING, 1);
        return;
    }
    case 3:
        g->phase[2] = 4;
        set_word(W_LEAVING, 0);
        make_frame_pieces();
        [[fallthrough]];
    case 4:
        set_word(W_TIMER, word(W_TIMER) - 1);
        list_step(0);
        if (word(W_TIMER) <= 0) g->phase[2] = 5;
        return;
    case 5:
        list_step(0);
        page_back_check();
        return;
    case 6:
        set_word(W_TIMER, word(W_TIMER) - 1);
        list_step(0);
        // Counts below zero, not to it: from 20 this takes 21 frames, one more than the fade.
        if (word(W_TIMER) < 0) {
            options_asked_screen = -1;
            // Left at 2, this frees the page pieces in the same frame's run. The frame step then
            // starts over at phase[0] 0, and its phase 5 puts phase[2] back to 0 before the next
            // page.
            g->phase[2] = 2;
            g->mode[3] = 1;
            g->phase[0] = 0;
            set_word(W_CLEARED, 0);
            set_word(W_LEAVING, 1);
        }
        return;
    default:
        return;
    }
}

void options_save(void) {
    rankings_write();
    ++game()->mode[3];
    set_word(W_TIMER, LEAVE_AT);
}

void options_fade_out(void) {
    // Only the exact value 26 starts the fade and moves on to options_leave, and the same call
    // takes the count to 25, the length of the fade.
    if (word(W_TIMER) == LEAVE_AT) {
        scene_start_fade(FADE_WHITE, LEAVE_FADE, FADE_OUT);
        ++game()->mode[3];
    }
    set_word(W_TIMER, word(W_TIMER) - 1);
}

// The leave enters the menu through the options-return word, which gives the menu its play mode
// 8 and its 25-frame fade, and tells the port the menu was entered.
void options_leave(void) {
    set_word(W_TIMER, word(W_TIMER) - 1);
    if (word(W_TIMER) > 0) return;
    game()->mode[1] = 0;
    obj_free_list(BACK_LIST);
    obj_free_list(PAGE_LIST);
    flow_menu_from_options();
    options_menu_entered = 1;
}

// The order matters: mode[3] is the index, and steps move on with ++mode[3] or by writing 1 or 2,
// so an entry cannot be moved alone.
const FlowRoutine OptionSteps[OPTION_STEPS] = {options_setup, options_frame,    options_ranking_page,
                                               options_save,  options_fade_out, options_leave};

} // namespace

void flow_options(void) {
    static FlowTable steps = {"options", OptionSteps, OPTION_STEPS, 0};
    flow_run_table(&steps, game()->mode[3]);
    obj_run_list(BACK_LIST);
    obj_run_list(PAGE_LIST);
    draw_queue_layer(OPTIONS_LAYER);
}

Object* options_plain_piece(uint32_t kind, int32_t picture) {
    ObjectView* o = spawn(PAGE_LIST, kind, PIECE_PLAIN, picture);
    return o ? reinterpret_cast<Object*>(o) : nullptr;
}

// Stages 0 and 3 wait hidden, 1 starts a jump without asking for a push, 2 runs it. A jump once
// begun plays its 40 frames even if the push ends, then either starts again or goes to 3.
void options_arrow_stage(Object* object, int pushed, float dx, float dy) {
    ObjectView* o = view(object);
    switch (o->stage) {
    case 0:
    case 3:
        if (!pushed) {
            o->active = 0;
            return;
        }
        [[fallthrough]];
    case 1:
        // Home is taken at the start of a jump and put back at its end, so repeated jumps do not
        // creep away from the place.
        o->arrow_home[0] = o->x;
        o->arrow_home[1] = o->y;
        o->draw_flags |= FLAG_ALPHA;
        o->colour[0] = 1;
        o->active = 1;
        o->timer = ARROW_FRAMES;
        o->stage = 2;
        return;
    default:
        --o->timer;
        o->x += dx * ARROW_STEP;
        o->y += dy * ARROW_STEP;
        o->colour[0] -= ARROW_ALPHA_STEP;
        if (o->timer > 0) return;
        o->x = o->arrow_home[0];
        o->y = o->arrow_home[1];
        o->colour[0] = 1;
        if (pushed)
            o->timer = ARROW_FRAMES;
        else
            o->stage = 3;
        return;
    }
}

void options_arrow_press(Object* object, int32_t direction) {
    options_arrow_stage(object, 1, 0, direction ? -1.0f : 1.0f);
}

void options_arrow_slide(Object* object, int32_t direction) {
    options_arrow_stage(object, 1, direction ? 1.0f : -1.0f, 0);
}

// Spawned pieces carry these kind numbers as their routine, so the table must be filled before
// such a piece is run.
void options_install_kinds(void) {
    ObjectKindTable[OPTIONS_FRAME_KIND] = frame_piece;
    ObjectKindTable[OPTIONS_PAGE_KIND] = page_piece;
}
