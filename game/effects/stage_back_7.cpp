// Stage 7's background: an arena whose lights go down over the first two rounds (the stage
// clock's event A) and whose final rounds (round 2 on) bring a show that slides in (event B), a
// round board, the fighters' screens and the crowd.
#include "game/effects/effect_common.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "runtime/game.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "sound/gsnd.h"

namespace {

// Runs one part per call, with the stage clock and the round number deciding what it shows. Parts
// of the final rounds clear active and return early until round 2; most of them then go through
// slide_in, which places them until event B reaches 2. The lights and other early parts follow
// event A and share falling for their slow fades. Fields such as second_timer, alternate and
// substate mean something different in each type, so a change to one must be checked against that
// type's own code.
constexpr int32_t FALL_FRAMES = 1000;
constexpr int32_t BOARD_ROWS = 16;
constexpr uint32_t FIRST_ROUND_PICTURE = 78;
constexpr uint32_t FINAL_ROUND_PICTURE = 82;

int final_rounds(void) {
    return stage_round() >= 2;
}

// The show's slide: x = home x + (50 - the clock's counter) x d while event B is below 2, then
// home x. 1 while sliding.
int slide_in(ObjectView* o, float d) {
    // With d = 2 the part starts 100 to the right of home, is 60 away at counter 20 and meets home
    // at 50. From event B 2 on x no longer depends on the counter.
    const StageClock* c = stage_clock();
    if (c->event_b >= 2) {
        o->x = o->speed[0];
        return 0;
    }
    o->x = o->speed[0] + float(50 - c->counter) * d;
    return 1;
}

// Odd keys slide in from the positive side, even keys from the negative side.
float odd_even_step(const ObjectView* o) {
    return (o->key & 1) ? 2.0f : -2.0f;
}

// A fall from 1.0 (its first frame) to end over 1000 frames, counted in Object.second_timer.
float falling(ObjectView* o, float end) {
    // The value is taken before the count moves on, so call this once a frame per object: a second
    // call would double the speed. With end = 0.3, count 500 gives 1 - 0.7 x 0.5 = 0.65. At 1000
    // the count stops and the result stays at end.
    const int32_t n = o->second_timer < 0 ? 0 : o->second_timer > FALL_FRAMES ? FALL_FRAMES : o->second_timer;
    if (n < FALL_FRAMES) o->second_timer = int16_t(n + 1);
    return 1.0f - (1.0f - end) * float(n) / float(FALL_FRAMES);
}

void tint_channels(ObjectView* o, const float v[3]) {
    o->draw_flags |= DRAW_TINT;
    // Slot 0 of colour is skipped because it holds the alpha, as type 2 uses it.
    for (int k = 0; k < 3; ++k)
        o->colour[1 + k] = v[k];
}

// A brightness between 1.0 (f = 0) and the base (f = 1), channel by channel.
void towards_base(ObjectView* o, float f, float less) {
    // A base of 0.4 with f = 0.5 gives 1 - 0.6 x 0.5 = 0.7; less is then taken off, with no lower
    // limit here.
    float v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = 1.0f - (1.0f - o->base_tint[k]) * f - less;
    tint_channels(o, v);
}

// Type 1: a light.
void light(Object* part) {
    ObjectView* o = view(part);
    const StageClock* c = stage_clock();
    const int32_t round = stage_round();
    const int high = o->key >= 3;
    if (round < 2) {
        // Key 2 begins to dim one event before the others. As falling runs from 1 to 0, f runs
        // from 0 to 1. From event 3 on the base is set outright, wherever the count stands.
        const uint8_t from = o->key == 2 ? 1 : 2;
        if (c->event_a >= 3)
            towards_base(o, 1.0f, 0.0f);
        else if (c->event_a >= from)
            towards_base(o, 1.0f - falling(o, 0.0f), 0.0f);
        else
            towards_base(o, 0.0f, 0.0f);
    } else if (round == 2) {
        if (high) {
            stage_set_picture(part, o->key == 3 ? 22u : uint32_t(o->first_picture + 6));
            // The high lights wait at half, then during event 3 rise from the base to full: second
            // = 6 is halfway, 12 is full.
            if (c->event_b < 3) {
                const float half[3] = {0.5f, 0.5f, 0.5f};
                tint_channels(o, half);
            } else if (c->event_b == 3) {
                towards_base(o, 1.0f - float(c->second) / 12.0f, 0.0f);
            } else {
                towards_base(o, 0.0f, 0.0f);
            }
        } else {
            // The low lights go the other way, losing up to 0.1 during event 3; second = 6 takes
            // off 0.05.
            const float less = c->event_b < 3    ? 0.0f
                               : c->event_b == 3 ? 0.1f * float(c->second) / 12.0f
                                                 : 0.1f;
            towards_base(o, 1.0f, less);
        }
    } else {
        // Later rounds hold the levels that round 2 ended on.
        if (high)
            towards_base(o, 0.0f, 0.0f);
        else
            towards_base(o, 1.0f, 0.1f);
    }
    if (o->key != 4) return;
    // The side lights: mirrored on the left of the scroll, swaying when a fighter in a special
    // move stands on the ground at the wall.
    const int left = stage_screen_view()->scroll < 0;
    // Place and turn are rebuilt from the home values on each call, so neither the mirroring nor
    // the sway added below can pile up. A scroll of exactly 0 counts as right.
    o->x = left ? -o->speed[0] : o->speed[0];
    o->rotation[1] = left ? -o->change[1] : o->change[1];
    // Round 2 is left out because its picture was already chosen above.
    if (round != 2) stage_set_picture(part, uint32_t(o->first_picture + (left ? 0 : 3)));
    // A sway in progress is not restarted, and the first fighter that qualifies ends the search.
    for (int side = 0; side < 2 && o->alternate == 0; ++side) {
        const FighterView* f = stage_fighter(side);
        if (f->special_move_flag && !f->airborne && f->at_wall) o->alternate = 10;
    }
    if (o->alternate > 0) {
        // Counting down first makes the steps 9 to 0, so the last one adds the sine of 0 and the
        // light is back at its rest turn.
        --o->alternate;
        o->rotation[1] += stage_sin(float(o->alternate) * 1638.4f) * o->rotation[2];
    }
}

// Type 4: the round board.
uint32_t board_picture(uint32_t picture) {
    // Picture 78 stands for the current round's picture: round 0 gives 78, round 1 gives 79, and
    // the final round flag gives 82. Other pictures pass through unchanged.
    if (picture != FIRST_ROUND_PICTURE) return picture;
    return view(game_state())->final_round ? FINAL_ROUND_PICTURE
                                           : FIRST_ROUND_PICTURE + uint32_t(stage_round());
}

void board_show(Object* part, uint32_t picture, int32_t frames, int32_t shake) {
    ObjectView* o = view(part);
    stage_set_picture(part, board_picture(picture));
    o->second_timer = int16_t(frames);
    // A shake of 0 leaves one that is already running to finish.
    if (shake) o->alternate = uint8_t(shake);
}

void round_board(Object* part) {
    ObjectView* o = view(part);
    // substate 1 to 4 is the next opening step and 5 the endless loop; a new round goes back to 1
    // from either.
    if (o->substate == 0 || stage_new_round(o)) {
        o->value = stage_round() + 1;
        o->substate = 1;
        board_show(part, FIRST_ROUND_PICTURE, 120, 8);
    } else if (--o->second_timer <= 0) {
        // The opening pictures in turn, then the rows of the board's loop.
        static const struct {
            uint8_t picture, frames, shake;
        } opening[] = {{83, 6, 0}, {84, 6, 0}, {85, 120, 8}, {32, 12, 0}};
        if (o->substate <= 4) {
            const auto& step = opening[o->substate - 1];
            board_show(part, step.picture, step.frames, step.shake);
            ++o->substate;
        } else {
            // The row moves on before it is read and is not reset by a new round, so the loop
            // resumes where it left off.
            o->base_model = uint8_t((o->base_model + 1) % BOARD_ROWS);
            const uint8_t* row = stage_data_bytes(7692 + 4 * o->base_model, 4);
            // The time shown is the product of two bytes, for example 30 x 4 = 120 frames. If the
            // row can't be read, the countdown stays at or below zero and the next call tries the
            // following row.
            if (row) board_show(part, row[0], int32_t(row[1]) * row[3], row[2]);
            o->substate = 5;
        }
    }
    if (o->alternate > 0) {
        // Offsets are taken from the home y, so the board jumps 10 either way without drifting and
        // lands on home when the count ends.
        o->y = o->speed[1] + ((o->alternate & 1) ? 10.0f : -10.0f);
        --o->alternate;
    } else {
        o->y = o->speed[1];
    }
}

// Type 9: the fighters' screens.
void screen_slot(Object* part) {
    ObjectView* o = view(part);
    if (!final_rounds()) {
        o->active = 0;
        return;
    }
    if (slide_in(o, odd_even_step(o))) return;
    // The double remainder keeps the slot in 0 to 11 for a negative timer too. Slots 0 to 5 show
    // side 0 and 6 to 11 side 1, in pairs per column: slot 9 is side 1, column 1, and being odd it
    // is a health piece.
    const int32_t slot = ((o->timer % 12) + 12) % 12;
    const int32_t side = slot / 6, column = (slot / 2) % 3;
    const FighterView* f = stage_fighter(side);
    const FighterView* other = stage_fighter(1 - side);
    const GameStateView* g = view(game_state());
    o->second_timer = int16_t((o->second_timer + 1) % 360);
    int32_t state;
    // The order sets the priority: a win on time beats being hit by a combo, which beats low
    // health. Otherwise two states alternate every 180 frames.
    if (g->time_up && g->winner_side == side)
        state = 4;
    else if (other->combo_hits >= 2)
        state = 3;
    else if (f->health < f->max_health / 4)
        state = 2;
    else
        state = o->second_timer >= 180 ? 1 : 0;
    // Each side has 5 states of 3 columns, hence 15 bytes: side 1, state 2, column 1 reads byte
    // 7778.
    if (slot % 2 == 0) {
        stage_set_picture(part, stage_data_u8(7756 + 15 * side + 3 * state + column));
        return;
    }
    if (state == 4) {
        o->active = 0;
        return;
    }
    // Health from 1 to the maximum maps to steps 0 to 8; a maximum of 0 would divide by zero, so
    // it gives step 0. At 45 of 90, m = 396 / 90 = 4: column 0 gets picture 12, columns 1 and 2
    // get 13. Picture 14 is the partly used column, at m = 6, 3 or 0.
    int32_t m = f->max_health > 0 ? (9 * int32_t(f->health) - 9) / f->max_health : 0;
    if (m < 0) m = 0;
    uint32_t picture = 14;
    if (f->health < 0)
        picture = 12;
    else if (m >= 7 - 3 * column)
        picture = 13;
    else if (m < 3 * (2 - column))
        picture = 12;
    stage_set_picture(part, picture);
}

// Type 10: the crowd at the side of the scroll.
void crowd(Object* part) {
    ObjectView* o = view(part);
    const int32_t k = o->key;
    // The mark is a signed byte, so it can lie on either side of scroll 0.
    const int8_t side_mark = int8_t(stage_data_u8(7980 + 4 * k));
    float place[3], turn[3];
    if (side_mark < stage_screen_view()->scroll) {
        o->draw_group = 1;
        stage_data_row(7788 + 12 * k, place);
        stage_data_row(7932 + 12 * stage_data_u8(7981 + 4 * k), turn);
    } else {
        o->draw_group = 0xFF;
        stage_data_row(7860 + 12 * k, place);
        stage_data_row(7932 + 12 * stage_data_u8(7982 + 4 * k), turn);
    }
    for (int i = 0; i < 3; ++i) {
        // slide_in reads speed[0] as the home x, so the place must be stored before it is called.
        o->speed[i] = place[i];
        o->rotation[i] = turn[i];
    }
    o->y = place[1];
    o->z = place[2];
    if (!final_rounds()) {
        o->x = place[0];
        o->active = 0;
        return;
    }
    o->draw_flags = 15;
    // draw_group also gives the direction: 1 slides in from the right, and 0xFF, read as -1, from
    // the left.
    if (slide_in(o, 2.0f * float(int8_t(o->draw_group)))) return;
    o->draw_flags |= DRAW_SCALE;
    o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
    if (o->substate == 0) {
        o->substate = 1;
        // Starting from item % 8 puts neighbouring items on different pictures, so they don't move
        // in step.
        o->second_timer = int16_t(o->item % 8);
        o->timer = 0;
        o->alternate = 8;
    } else if (++o->timer >= 32) {
        o->timer = 0;
        o->second_timer = int16_t((o->second_timer + 1) % 8);
        o->alternate = 8;
    }
    stage_set_picture(part, uint32_t(o->first_picture + o->second_timer));
    if (o->alternate > 0) {
        --o->alternate;
        // After the count down, 7 to 4 have bit 4 set and stay at full height; 3 to 0 give 1.0,
        // 0.85, 1.0, 0.85. The next call restores 1.0 because scale is reset above.
        if (!(o->alternate & 4)) o->scale[1] = (o->alternate % 2 == 0) ? 0.85f : 1.0f;
    }
}

// Type 11: a team marker.
void team_marker(Object* part) {
    ObjectView* o = view(part);
    if (!final_rounds()) {
        o->active = 0;
        return;
    }
    // Keys 0 to 2 come from the left and 3 to 5 from the right. The result is ignored, so a marker
    // can change while still sliding.
    slide_in(o, 4.0f * float(o->key / 3) - 2.0f);
    // The new picture is counted from the current one, so this latch keeps the step to a single
    // one.
    if (o->alternate) return;
    // A marker watches the opposite side. Key 4 is group 1, position 1: it changes once side 0's
    // team_current is 2 or more, or when bit 1 of last_round_side is set.
    const int32_t side = 1 - o->key / 3;
    const GameStateView* g = view(game_state());
    if (stage_fighter(side)->team_current > o->key % 3 || (g->last_round_side >> (o->key / 3) & 1)) {
        o->alternate = 1;
        stage_set_picture(part, uint32_t(o->picture + 1));
    }
}

// Type 12: a camera crane with its two children.
void crane(Object* part) {
    ObjectView* o = view(part);
    if (!final_rounds()) {
        o->active = 0;
        return;
    }
    o->draw_flags = 7;
    if (o->substate == 0) {
        o->substate = 1;
        const float none[3] = {0.0f, 0.0f, 0.0f};
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t at = 8100 + 2 * (2 * o->key + k);
            ObjectView* child = stage_new_child(part, stage_data_u8(at + 1), stage_data_u8(at), none);
            // substate is already 1, so a child that could not be made is not tried again.
            if (!child) break;
            child->item = uint8_t(k);
        }
    }
    if (slide_in(o, odd_even_step(o))) return;
    const FighterView* a = stage_fighter(0);
    const FighterView* b = stage_fighter(1);
    int32_t t = o->timer;
    int32_t every, top;
    // The timer is a position along the path, not a clock: it goes forward or back one step a
    // frame with the fighters' places. Key 0 goes back only if both are below -159; the other goes
    // forward if either is below 160.
    if (o->key) {
        every = 160;
        top = 319;
        t += (a->x < 160 || b->x < 160) ? 1 : -1;
    } else {
        every = 120;
        top = 239;
        t += (a->x < -159 && b->x < -159) ? -1 : 1;
    }
    if (t < 0) t = 0;
    if (t > top) t = top;
    o->timer = int16_t(t);
    const uint8_t* keys = stage_data_bytes(o->key ? 8052 : 8004, 48);
    if (!keys) return;
    // The tops keep i at 0 or 1, so row i + 1 stays within the three 16-byte rows. With every =
    // 160, t = 200 gives i = 1, f = 40: a quarter of the way from row 1 to row 2.
    const int32_t i = t / every, f = t % every;
    float v[4];
    for (int c = 0; c < 4; ++c) {
        const float from = effect_f32(keys + 16 * i + 4 * c);
        const float to = i < 2 ? effect_f32(keys + 16 * (i + 1) + 4 * c) : from;
        v[c] = from + (to - from) / float(every) * float(f);
    }
    o->x = v[0];
    o->z = v[1];
    o->rotation[0] = v[2];
    o->rotation[1] = v[3];
}

} // namespace

void stage_back_7(Object* part) {
    ObjectView* o = view(part);
    const StageClock* c = stage_clock();
    switch (o->number) {
    case 1:
        light(part);
        return;
    case 2:
        if (final_rounds()) {
            // Return at once after obj_free; the object must not be touched again.
            obj_free(part);
            return;
        }
        o->draw_flags |= DRAW_ALPHA;
        o->colour[0] = c->event_a >= 3 ? 0.3f : c->event_a >= 2 ? falling(o, 0.3f) : 1.0f;
        return;
    case 3:
        // Two objects trade places: those with a key are freed at the moment the one with key 0
        // stops being held inactive.
        if (o->key && (final_rounds() || c->event_a >= 3)) {
            obj_free(part);
            return;
        }
        if (!o->key && !final_rounds() && c->event_a < 3) o->active = 0;
        o->draw_flags |= DRAW_TURN_Y;
        o->rotation[1] = float(o->timer) / 10.0f;
        --o->timer;
        return;
    case 4:
        round_board(part);
        return;
    case 5:
        // Here timer is a delay that runs only from event B 3 on; the part stays inactive until it
        // reaches zero.
        if (!final_rounds() || c->event_b < 3 || o->timer > 0) {
            if (final_rounds() && c->event_b >= 3) --o->timer;
            o->active = 0;
            return;
        }
        o->draw_flags = o->key ? 0 : 3;
        o->rotation[0] = 160.0f;
        return;
    case 6:
        if (final_rounds() || c->event_a >= 3) {
            stage_set_picture(part, o->first_picture);
            if (final_rounds())
                stage_untint(o);
            else
                stage_tint(o, 0.5f);
            return;
        }
        // Before event A 3 the part uses the picture 10 below its first, fading to the 0.5 that
        // the later branch holds.
        stage_set_picture(part, uint32_t(o->first_picture - 10));
        stage_tint(o, c->event_a >= 2 ? falling(o, 0.5f) : 1.0f);
        return;
    case 7:
        if (!final_rounds()) {
            o->active = 0;
            return;
        }
        if (o->substate == 0) {
            o->substate = 1;
            gsnd_stage_object_sound(part, 8);
        }
        // substate lets each sound play once: 8 at the start of the slide, 9 on arrival.
        if (slide_in(o, odd_even_step(o))) {
            o->draw_flags = DRAW_PLACE;
        } else if (o->substate == 1) {
            o->substate = 2;
            gsnd_stage_object_sound(part, 9);
            o->draw_flags = 0;
        }
        return;
    case 8:
        if (!final_rounds()) {
            o->active = 0;
            return;
        }
        if (slide_in(o, odd_even_step(o))) {
            o->draw_flags = DRAW_TINT | DRAW_PLACE;
            stage_tint(o, 0.5f);
        } else if (c->event_b < 3) {
            o->draw_flags = DRAW_TINT;
            stage_tint(o, 0.5f);
        } else if (c->event_b == 3) {
            o->draw_flags = DRAW_TINT;
            // Rises from half to full during event 3: second = 6 gives 0.75.
            stage_tint(o, 0.5f + float(c->second) * 0.5f / 12.0f);
        } else {
            o->draw_flags = 0;
            stage_untint(o);
        }
        return;
    case 9:
        screen_slot(part);
        return;
    case 10:
        crowd(part);
        return;
    case 11:
        team_marker(part);
        return;
    case 12:
        crane(part);
        return;
    case 14: {
        const int32_t t = stage_timer_loop(o, 128);
        // 16 table entries of 8 frames each fill the 128-frame loop.
        stage_set_picture(part, uint32_t(o->first_picture + stage_data_i16(4054 + (t / 8) % 16)));
        return;
    }
    case 15:
        if (final_rounds() || c->event_a >= 3) {
            stage_untint(o);
            return;
        }
        o->draw_flags |= DRAW_TINT | DRAW_PLACE;
        // Brightens as the others dim: falling drops from 1 to 0, so the tint climbs from 0.5 to
        // 1.0, with 0.75 after 500 frames.
        stage_tint(o, c->event_a >= 2 ? 0.5f + 0.5f * (1.0f - falling(o, 0.0f)) : 0.5f);
        return;
    default:
        stage_no_type(7, o->number);
        return;
    }
}
