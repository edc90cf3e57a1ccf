// Stage 3's background: a moving vehicle whose speed and distance come from the stage clock:
// wheels and lights turning with the distance, flipbooks paced by the speed, and a display.
#include "game/effects/effect_common.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "runtime/game.h"
#include "runtime/records.h"
#include <math.h>

namespace {

// Moves the stage 3 parts from readings shared by them all: the clock's distance turns wheels and
// lights, with change[0] as a part's own starting angle, and the screen's scroll places the
// display. stage_back_3 picks the routine by the part's number. Flipbook parts call
// stage_frame_step first and then use second_timer as the offset of the picture, so that order has
// to stay.
float turn_by_distance(const ObjectView* o) {
    return stage_clock()->distance * 0.1f + o->change[0];
}

// Type 2: a light that takes the colour of its row along its arc of the distance turned.
void light(Object* part) {
    ObjectView* o = view(part);
    o->draw_flags = 0x40F;
    o->rotation[0] = turn_by_distance(o);
    // The key's remainder by 4 picks the arc and its quotient the colour: key 6 reads marks from
    // index 1490 and the colour at byte 3008.
    const int32_t marks = 1482 + 4 * (o->key % 4);
    const int32_t s = stage_data_i16(marks), m1 = stage_data_i16(marks + 1), m2 = stage_data_i16(marks + 2),
                  e = stage_data_i16(marks + 3);
    // Whole degrees past the arc's start, kept in 0 to 359 by the second modulo: 10 turned with a
    // start of 350 gives 20.
    const int32_t h = ((int32_t(floorf(stage_clock()->distance * 0.1f)) - s + 360) % 360 + 360) % 360;
    float f = 0.0f;
    // f rises along a quarter sine to m1, holds 1 to m2 and falls to e. With marks 10, 30, 60, 80,
    // h = 10 and h = 60 both give about 0.71. An empty rise or fall is skipped by its test, so its
    // division by zero is not reached.
    if (h < m1 - s)
        f = stage_sin(16384.0f * float(h) / float(m1 - s));
    else if (h < m2 - s)
        f = 1.0f;
    else if (h < e - s)
        f = stage_sin(16384.0f * float(e - s - h) / float(e - m2));
    float colour[3];
    stage_data_row(2996 + 12 * (o->key / 4), colour);
    // f = 0 leaves plain 1.0 and f = 1 gives the row's colour.
    for (int k = 0; k < 3; ++k)
        o->colour[1 + k] = 1.0f + (colour[k] - 1.0f) * f;
}

// Type 6: a display that follows the scroll.
void display(Object* part) {
    ObjectView* o = view(part);
    const StageScreenView* screen = stage_screen_view();
    o->whole_x = int16_t(int32_t(float(screen->scroll - screen->scroll_left) / 20.0f + o->speed[0]));
    const GameStateView* g = view(game_state());
    if (g->clock_hold) {
        o->active = 0;
        return;
    }
    if (g->finish_effect) {
        // The first side found with super_flash decides; the other is then not looked at.
        for (int side = 0; side < 2; ++side) {
            const FighterView* f = stage_fighter(side);
            if (!f->super_flash) continue;
            if (f->tavrik_style_meter) {
                o->active = 0;
                return;
            }
            o->draw_flags = 0x401;
            o->colour[1] = 1.0f;
            o->colour[2] = 0.0f;
            o->colour[3] = 1.0f;
            return;
        }
    }
    o->draw_flags = DRAW_PLACE;
    stage_frame_step(part, o->key);
    stage_set_picture(part, uint32_t(o->first_picture + o->second_timer));
}

} // namespace

void stage_back_3(Object* part) {
    ObjectView* o = view(part);
    switch (o->number) {
    case 1:
        o->rotation[0] = turn_by_distance(o);
        return;
    case 2:
        light(part);
        return;
    case 3:
        o->draw_flags = 13;
        o->rotation[1] = -stage_clock()->distance / 60.0f;
        return;
    case 4:
        stage_frame_step(part, o->key);
        stage_set_picture(part, uint32_t(o->first_picture + o->second_timer));
        return;
    case 5:
        stage_frame_step(part, 6);
        stage_set_picture(part, uint32_t(o->first_picture + stage_data_u8(3032 + o->second_timer)));
        return;
    case 6:
        display(part);
        return;
    default:
        stage_no_type(3, o->number);
        return;
    }
}
