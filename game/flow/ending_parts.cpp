// The pictures of the long endings, the credits and the staff roll: object kinds 287 (21 parts)
// and 288 (11 parts), each a small step machine chosen by Object.kind, and their spawners.
//
// The part number comes from GameMemory (a state may hold any byte): a part past its table runs
// nothing, logged once a run. The spawn rows, places and the staff roll's tables are the game's
// data, read inside their tables.
#include "game/flow/story.h"
#include "game/flow/story_rows.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// HIDDEN_STEP is the Object.substate of a kind 287 part that has ended: scene_ending_part frees it
// on its next run. PLACE_ROW and COLOUR_ROW are three floats. A WALKER_ROW holds a signed 16-bit
// frame count, then the row numbers of place, turn and size in bytes 2-4 and the snap or end mark
// in byte 5. The names ending in WORD are indexes for flow_screen_word.
enum : int32_t {
    HIDDEN_STEP = 99,
    SPAWN_ROW = 6,
    PLACE_ROW = 12,
    COLOUR_ROW = 12,
    PAN = 8,
    EVENT_SWITCH_WORD = 1,
    GLOW_WORD = 6,
    END_MARK_WORD = 7,
    WALKERS = 12,
    WALKER_ROW = 6,
};

// One flag for each message given to scene_log_once. g_logged_rows is shared by every table read
// through entry(), so only the first bad row among all of them is logged.
int g_logged_part, g_logged_staff, g_logged_rows, g_logged_walker;

GameStateView* game(void) {
    return flow_game();
}
SceneRamp* ramp(void) {
    return reinterpret_cast<SceneRamp*>(gmem_screen_sequence());
}
// Copies row i of a table whose rows are `width` bytes wide. When there is no such row `out` keeps
// what it held, so a caller must fill it beforehand or test the result.
bool entry(const uint8_t* table, uint32_t i, uint32_t width, void* out) {
    const uint8_t* row = scene_row(scene_rows(table, width), int32_t(i));
    if (!row) {
        scene_log_once(&g_logged_rows, "ending objects: a row lies past its table; left unchanged");
        return false;
    }
    memcpy(out, row, width);
    return true;
}
// An index past the table gives 0 and, unlike entry(), logs nothing. Callers therefore treat 0 as
// an ordinary value: picture 0, no wait, no letters.
uint8_t byte_of(const uint8_t* table, uint32_t i) {
    return game_table_size(table) > i ? table[i] : 0;
}
// The index counts floats, not bytes: i = 3 reads bytes 12-15. Past the table the result is 0,
// which leaves a sum such as a depth offset unchanged.
float float_of(const uint8_t* table, uint32_t i) {
    float v = 0;
    entry(table, i, 4, &v);
    return v;
}

// The ending step the parts compare with: the credits' step while phase byte 1 is set.
int32_t ending_step(void) {
    return game()->phase[1] ? game()->phase[2] : game()->phase[0];
}
// The done test: once the ending reached the part's end step it hides and goes to step 99.
bool done(ObjectView* o) {
    // For kind 287 figure_picture holds the end step, not a picture; the spawners write it from
    // byte 1 of the spawn row or from part_at's end_step.
    if (ending_step() < o->figure_picture) return false;
    o->active = 0;
    o->substate = HIDDEN_STEP;
    return true;
}

// Takes an object from the pool and gives it the kind number, the part and neutral scale and
// colours. It sets no place, picture or draw flags, which are left to the caller. The result is
// null when no object could be had, so every use of it needs a test.
Object* make(int list, int mode, uint32_t routine, int32_t part) {
    Object* object = obj_alloc(nullptr, list, mode);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    o->routine = routine;
    o->kind = uint8_t(part);
    o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
    for (float& c : o->colour)
        c = 1.0f;
    return object;
}

// A straight glide from the place to Object.change over Object.timer frames, after
// Object.second_timer frames; story_frame_a counts the glide's frames. True once it arrived.
bool glide(ObjectView* o) {
    if (o->second_timer > 0) {
        o->second_timer = int16_t(o->second_timer - 1);
        // The start is taken on the last waiting frame, and the first move comes a frame later.
        // With second_timer 40 and timer 120 the place is reached on the 160th run.
        if (o->second_timer == 0) memcpy(o->story_home, &o->x, 12);
        return false;
    }
    // The start must be kept before the first move, because x, y and z are overwritten below and
    // each frame is worked out from that fixed start rather than from the frame before.
    if (o->story_frame_a == 0 && o->timer > 0) memcpy(o->story_home, &o->x, 12);
    // A timer of 0 counts as arrived at once and leaves the place untouched.
    if (o->story_frame_a >= o->timer) return true;
    o->story_frame_a = int16_t(o->story_frame_a + 1);
    scene_lerp_point(o->story_home, o->change, o->timer, o->story_frame_a, &o->x);
    return o->story_frame_a >= o->timer;
}

// ---- Kind 287.

void part_still(ObjectView* o) {
    // Shown first and tested second: done() clears active on the last frame, and the other order
    // would show the part again.
    o->active = 1;
    done(o);
}
// Part 1's turn for its first 600 frames (story_frame_a counts them), shown while `flash` is 0.
void spin_motion(ObjectView* o) {
    // Over the 600 frames rotation x gains 180, rotation y about 5, and each scale loses 0.3. The
    // count then stays at 600, so the pose holds.
    if (o->story_frame_a < 600) {
        o->story_frame_a = int16_t(o->story_frame_a + 1);
        o->rotation[0] += 0.3f;
        o->rotation[1] += 0.0083333f;
        for (float& s : o->scale)
            s -= 0.0005f;
    }
    // The flash only hides the part. The turn above goes on meanwhile, so the part comes back
    // further along.
    o->active = ramp()->flash == 0;
}
// Runs the shared turn, then picks the picture by ending step: the spawner's own below 5, picture
// 4 for steps 5-7, picture 3 from 8 on. The higher step has to be tested first, or 8 would also
// match the lower test.
void part_spin(ObjectView* o) {
    o->draw_flags = 0x17;
    spin_motion(o);
    if (ending_step() >= 8)
        matchobj_point_picture(reinterpret_cast<Object*>(o), 3);
    else if (ending_step() >= 5)
        matchobj_point_picture(reinterpret_cast<Object*>(o), 4);
    done(o);
}
// Runs on its own count and doesn't call done(), so its end step has no effect. story_frame_a
// restarts at 0 with each stage, which makes f equal 1 on a stage's first frame. The whole run is
// 6 + 30 + 7 * 3 = 57 frames.
void part_slash(ObjectView* o) {
    // stage: 0 opening, 1 the shake, 2-7 close/open three times, 8 the last close
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 1;
        o->draw_flags |= 0x30;
        o->colour[0] = 1;
        o->scale[1] = 0;
        gsnd_scene_sound(4, PAN);
    }
    o->story_frame_a = int16_t(o->story_frame_a + 1);
    const int16_t f = o->story_frame_a;
    switch (o->stage) {
    case 0:
        o->scale[1] = f >= 6 ? 1.0f : o->scale[1] + 1.0f / 6;
        // Five steps of 1/6 are added and the sixth frame writes 1 outright, so rounding can't
        // leave the scale just short of full size.
        if (f >= 6) o->stage = 1, o->story_frame_a = 0;
        return;
    case 1:
        // f is 1 on one frame of this stage, so the shake, the screen words and the two spawns
        // happen once.
        if (f == 1) {
            scene_ending_shake(0);
            flow_set_screen_word(4, 30);
            // This word hides part 4 and gives part 3 its picture 2 until part_opening clears it.
            flow_set_screen_word(EVENT_SWITCH_WORD, 1);
            scene_ending_spawn_rows(5, 1, 3);
            if (Object* flash = make(5, LINK_FRONT, ENDING_PART_KIND, 16)) {
                ObjectView* v = view(flash);
                v->x = v->y = 0;
                v->z = 20;
                // The flash takes row 0 of the turns and sizes. If a row can't be read, the scale
                // stays at the 1 that make() wrote.
                entry(game_table_run_won_actor_turns(), 0, PLACE_ROW, v->rotation);
                entry(game_table_run_won_actor_sizes(), 0, PLACE_ROW, v->scale);
                v->colour[0] = 0;
                v->colour[1] = v->colour[2] = v->colour[3] = 1;
                v->draw_flags = 0x10420;
                v->figure_picture = 9;
            }
        }
        if (f >= 30) o->stage = 2, o->story_frame_a = 0;
        return;
    default: {
        // Even stages close and odd ones open. A closing stage goes from 1 to 5/6 and 4/6 on its
        // first two frames and jumps to 0 on the third; an opening one mirrors that and jumps to
        // 1.
        const bool closing = (o->stage % 2) == 0;
        if (f < 3) {
            o->scale[1] += closing ? -1.0f / 6 : 1.0f / 6;
            return;
        }
        o->scale[1] = closing ? 0.0f : 1.0f;
        // The picture changes while the y scale is 0, so the swap happens when the part has no
        // height, and the next opening shows picture 10.
        if (closing) matchobj_point_picture(reinterpret_cast<Object*>(o), 10);
        o->story_frame_a = 0;
        if (o->stage >= 8) {
            o->active = 0;
            o->substate = HIDDEN_STEP;
            return;
        }
        o->stage = uint8_t(o->stage + 1);
        return;
    }
    }
}
// Part 3: colour 1-3 fall during the first 300 frames of the turn; from ending step 9 they go
// back from where they stood to 1 in a straight line over 90 frames (story_home keeps where they
// stood, story_frame_b counts the 90).
void part_fading_spin(ObjectView* o) {
    // The flags are written whole on each run, so whatever the spawner derived from the turn is
    // replaced.
    o->draw_flags = 0x417;
    if (o->substate == 0) {
        o->substate = 1;
        o->colour[1] = o->colour[2] = o->colour[3] = 1;
    }
    spin_motion(o);
    const bool returning = ending_step() >= 9;
    // The fall is tied to the count that spin_motion has just raised: 300 steps of 0.0025 take
    // 0.75 off, from 1 down to 0.25.
    if (!returning && o->story_frame_a <= 300)
        for (int i = 1; i < 4; ++i)
            o->colour[i] -= 0.0025f;
    if (flow_screen_word(EVENT_SWITCH_WORD)) matchobj_point_picture(reinterpret_cast<Object*>(o), 2);
    if (returning) {
        // Placed after the event switch test, so from step 9 picture 1 wins even while that word
        // is still set.
        matchobj_point_picture(reinterpret_cast<Object*>(o), 1);
        // The start colours are kept once, before the first step of the return. Taking them again
        // on later frames would bend the straight line.
        if (o->story_frame_b == 0) memcpy(o->story_home, &o->colour[1], 12);
        if (o->story_frame_b < 90) {
            o->story_frame_b = int16_t(o->story_frame_b + 1);
            for (int i = 1; i < 4; ++i)
                o->colour[i] = scene_lerp(o->story_home[i - 1], 1.0f, 90, o->story_frame_b);
        }
    }
    done(o);
}
// Part 4: the scroll goes from each of the 8 points of actor_scroll_targets (u, v) to the next
// in a straight line, 40 frames each, round and round (story_frame_b counts the 320 frames);
// until ending step 9 it grows and turns (story_frame_a counts its 600 frames); from step 9 the
// scale goes from where it stood to 0 and rotation x to 540 over 60 frames (story_home and
// Object.change[0] keep where they stood, Object.timer counts the 60).
void part_drifting(ObjectView* o) {
    enum : int32_t { POINTS = 8, POINT_FRAMES = 40, SCROLL_ROW = 8 };
    o->draw_flags = 0x4037;
    // Only the drawing stops here; scroll, growth and turn below keep running while the part is
    // hidden.
    o->active = !(ramp()->flash || flow_screen_word(EVENT_SWITCH_WORD));
    // d is the frame within the round. For d = 45 the point is 1 with 5 of its 40 frames gone, so
    // the scroll lies an eighth of the way from point 1 to point 2. After point 7 the target wraps
    // to point 0.
    const int32_t d = gmath_mod(o->story_frame_b, POINTS * POINT_FRAMES), point = d / POINT_FRAMES;
    float from[2], to[2];
    // Both ends must be readable before the scroll is touched; otherwise it keeps its last values.
    if (entry(game_table_actor_scroll_targets(), uint32_t(point), SCROLL_ROW, from) &&
        entry(game_table_actor_scroll_targets(), uint32_t((point + 1) % POINTS), SCROLL_ROW, to)) {
        o->scroll_u = scene_lerp(from[0], to[0], POINT_FRAMES, d % POINT_FRAMES);
        o->scroll_v = scene_lerp(from[1], to[1], POINT_FRAMES, d % POINT_FRAMES);
    }
    o->story_frame_b = int16_t((d + 1) % (POINTS * POINT_FRAMES));
    if (ending_step() < 9) {
        if (o->story_frame_a < 600) {
            o->story_frame_a = int16_t(o->story_frame_a + 1);
            // 150 steps of about 1/150 add 1 to colour element 0. Over the full 600 frames each
            // scale gains 0.5 and rotation x loses 360.
            if (o->story_frame_a <= 150) o->colour[0] += 0.0066667f;
            for (float& s : o->scale)
                s += 0.00083333f;
            o->rotation[0] -= 0.6f;
        }
    } else if (o->timer < 60) {
        // The first frame of the close keeps the starting scale and turn. This relies on
        // Object.timer being 0 until then, which scene_ending_spawn_rows sets. A part that turned
        // from 0 for all 600 frames stands at -360 and then goes 15 a frame to reach 540.
        if (o->timer <= 0) {
            o->timer = 0;
            memcpy(o->story_home, o->scale, 12);
            o->change[0] = o->rotation[0];
        }
        o->timer = int16_t(o->timer + 1);
        for (int i = 0; i < 3; ++i)
            o->scale[i] = scene_lerp(o->story_home[i], 0.0f, 60, o->timer);
        o->rotation[0] = scene_lerp(o->change[0], 540.0f, 60, o->timer);
    }
    done(o);
}
// Lives as long as the flash ramp is not 0, and then frees itself directly instead of passing
// through step 99. It doesn't look at its end step. Nothing may touch the record after obj_free,
// hence the return.
void part_flash_holder(ObjectView* o) {
    if (!ramp()->flash) {
        obj_free(reinterpret_cast<Object*>(o));
        return;
    }
    o->active = 1;
}
// Part 6: 600 frames of falling in all (story_frame_a counts them), shown and falling except at
// ending step 14.
void part_sinking(ObjectView* o) {
    // The height is set here, over the y of the spawn row: 600 steps of 0.125 are exactly 75, so
    // the fall ends at 0.
    if (o->substate == 0) o->substate = 1, o->y = 75;
    // Step 14 pauses the count as well as the picture, and the fall goes on from the same height
    // when the step changes.
    const bool falling = ending_step() != 14;
    o->active = falling;
    if (falling && o->story_frame_a < 600) {
        o->story_frame_a = int16_t(o->story_frame_a + 1);
        o->y -= 0.125f;
    }
    done(o);
}
// The result of glide() isn't needed: once arrived, the part stays at its target until its end
// step.
void part_glide(ObjectView* o) {
    o->active = 1;
    glide(o);
    done(o);
}
// Part 8: Object.item pictures of Object.number frames each (the period their product), the
// picture's offset from base the stepper_frames key of the frame counter (story_frame_a); keys
// past the table are not read.
void part_flipbook(ObjectView* o) {
    o->active = 1;
    const int32_t period = int32_t(o->number) * o->item;
    const uint8_t* frames = game_table_stepper_frames();
    // The keys are 16-bit, so the table's size in bytes is halved. This bounds how many pictures
    // may be picked however large Object.item is.
    const int32_t keys = int32_t(game_table_size(frames) / 2);
    const int32_t pictures = o->item < keys ? int32_t(o->item) : keys;
    // With number or item at 0 there is no period to divide by, and the picture stays as it was.
    if (period > 0 && pictures > 0) {
        // With 4 frames for each of 6 pictures the period is 24 and t runs 0-23. The wrapped value
        // is stored back, so the counter stays small however long the part lives.
        const int32_t t = gmath_mod(o->story_frame_a, period);
        matchobj_point_picture(
            reinterpret_cast<Object*>(o),
            o->value + stage_keys_pick(reinterpret_cast<const int16_t*>(frames), period, t, pictures));
        o->story_frame_a = int16_t((t + 1) % period);
    }
    done(o);
}
// Part 9's picture (Object.value the base): phases of p frames (blink_frames), p from 30 down by
// one at each change, still (stage 0) and blinking (stage 1) in turn, a still one first; a
// blinking phase shows the base, then toggles to base + 1 and back every q frames (count), q
// from 8 down by one after each blinking phase, at least 3; once p is below 4 the picture toggles
// every p frames. Object.timer counts the phase's frames, second_timer the toggle's and
// story_frame_b holds the toggle.
void eyes_picture(ObjectView* o) {
    // Sets the starting rhythm over whatever the spawner left; the row spawner, for one, writes
    // blink_frames as 0, which would start at the fastest toggle.
    if (o->substate == 0) {
        o->substate = 1;
        o->blink_frames = 30;
        o->count = 8;
        o->stage = 0;
        o->timer = o->second_timer = o->story_frame_b = 0;
    }
    // The picture is chosen before the counters move, so a toggle made below shows on the next
    // run.
    matchobj_point_picture(reinterpret_cast<Object*>(o), o->value + (o->story_frame_b & 1));
    const int32_t p = o->blink_frames;
    // The phases of 30 down to 4 frames take 459 frames together. From then on p stays 3, and this
    // branch toggles every third frame until the part ends.
    if (p < 4) {
        o->second_timer = int16_t(o->second_timer + 1);
        if (o->second_timer >= p) o->second_timer = 0, o->story_frame_b ^= 1;
        return;
    }
    if (o->stage == 1) {
        o->second_timer = int16_t(o->second_timer + 1);
        if (o->second_timer >= o->count) o->second_timer = 0, o->story_frame_b ^= 1;
    }
    o->timer = int16_t(o->timer + 1);
    if (o->timer < p) return;
    // Only a phase that blinked shortens the toggle, so q goes 8, 7, 6, 5, 4 and then stays at 3.
    // This must come before the stage is flipped, which would make it count the still phases
    // instead.
    if (o->stage == 1 && o->count > 3) o->count = uint8_t(o->count - 1);
    o->stage ^= 1;
    o->blink_frames = uint8_t(p - 1);
    // Clearing the toggle makes the next phase begin on the base picture; a still phase would
    // otherwise hold base + 1.
    o->timer = o->second_timer = o->story_frame_b = 0;
}
void part_eyes(ObjectView* o) {
    eyes_picture(o);
    const int16_t t = o->story_frame_a;
    // The count stops at 32767. If it wrapped to a negative number, the first text would come
    // back.
    if (t < 32767) o->story_frame_a = int16_t(t + 1);
    // The text is asked for again on each run: message 33 for 180 frames, 34 for the next 120,
    // then 35 until the part ends.
    if (t < 180)
        scene_ending_text(33, 5, 1);
    else if (t < 300)
        scene_ending_text(34, 3, 5);
    else
        scene_ending_text(35, 5, 1);
    done(o);
}
void part_glide_then_still(ObjectView* o) {
    part_glide(o);
    // Comes after the glide, which may still be writing y; from step 11 picture 0 at y = 0 has the
    // last word.
    if (ending_step() >= 11) {
        matchobj_point_picture(reinterpret_cast<Object*>(o), 0);
        o->y = 0;
    }
}
void part_opening(ObjectView* o) {
    if (o->substate == 0) {
        o->substate = 1;
        o->draw_flags |= 0x14;
        o->scale[0] = o->scale[1] = o->scale[2] = 1;
        o->rotation[1] = 90;
        o->z = -39;
    }
    // Frames 1-30 grow; frame 31 marks the change; colour element 0 falls over frames 31-60,
    // reaching 0 on frame 60, where the part is freed.
    o->story_frame_a = int16_t(o->story_frame_a + 1);
    const int32_t t = o->story_frame_a;
    // Thirty steps of 0.5 take each scale from 1 to 16.
    if (t <= 30) {
        for (float& s : o->scale)
            s += 0.5f;
        return;
    }
    if (t == 31) {
        o->draw_flags |= 0x20;
        // Ends the state that part_slash began: part 4 may show again, and part 3 is no longer set
        // to picture 2 on each run.
        flow_set_screen_word(EVENT_SWITCH_WORD, 0);
    }
    o->colour[0] = scene_lerp(1.0f, 0.0f, 30, t - 30);
    if (t >= 60) obj_free(reinterpret_cast<Object*>(o));
}
void part_pan(ObjectView* o) {
    // 120 steps of 0.4583333 move the part 55 along x, after which it stands still until its end
    // step.
    if (o->story_frame_a < 120) o->x += 0.4583333f, o->story_frame_a = int16_t(o->story_frame_a + 1);
    done(o);
}
// The first number of a timing row is the length in frames, the second the number of frames left
// when the sound plays. The part moves 45 along x in all, so a length of 30 would give 1.5 a
// frame. It ends by its own timer, without done().
void part_burst(ObjectView* o) {
    const uint32_t k = uint32_t(o->key) % 4;
    // Zeros stand in for a row that can't be read: the test below then avoids dividing by 0, and
    // the part hides on its first run.
    int16_t timing[2] = {0, 0};
    entry(game_table_burst_timings(), k, 4, timing);
    if (o->substate == 0) o->substate = 1, o->timer = timing[0];
    if (timing[0] != 0) o->x += 45.0f / float(timing[0]);
    o->timer = int16_t(o->timer - 1);
    // The timer has already been lowered, so it is compared at length - 1 down to 0. A second
    // number outside that range plays no sound.
    if (o->timer == timing[1]) gsnd_scene_sound(byte_of(game_table_burst_sounds(), k), PAN);
    if (o->timer <= 0) o->active = 0, o->substate = HIDDEN_STEP;
}
void part_dawn(ObjectView* o) {
    if (o->substate == 0) {
        o->substate = 1;
        o->draw_flags |= 0x400;
        o->colour[1] = o->colour[2] = o->colour[3] = 0;
    }
    o->story_frame_a = int16_t(o->story_frame_a + 1);
    if (o->story_frame_a == 61) gsnd_scene_sound(7, PAN);
    // Colours 1-3 stay 0 for 60 frames, then rise by 1/60 a frame: 0.5 on frame 90 and 1 on frame
    // 120. The sound falls on the first frame of the rise.
    if (o->story_frame_a > 60 && o->story_frame_a <= 120)
        for (int i = 1; i < 4; ++i)
            o->colour[i] = float(o->story_frame_a - 60) / 60.0f;
    done(o);
}
// Colours 1-3 are 0 on frame 1, 1 on frames 2-3, 0 on frames 4-5, and frame 6 hides the part. It
// ends by this count and ignores its end step.
void part_flash(ObjectView* o) {
    o->story_frame_a = int16_t(o->story_frame_a + 1);
    if (o->story_frame_a == 1) o->colour[0] = 0.9f, o->colour[1] = o->colour[2] = o->colour[3] = 0;
    if (o->story_frame_a == 2) o->colour[1] = o->colour[2] = o->colour[3] = 1;
    if (o->story_frame_a == 4) o->colour[1] = o->colour[2] = o->colour[3] = 0;
    if (o->story_frame_a >= 6) o->active = 0, o->substate = HIDDEN_STEP;
}
void part_speaker(ObjectView* o) {
    int32_t number;
    memcpy(&number, gmem_mode_value(), 4);
    // Word 7 is the one the staff roll reads as END_MARK_WORD. The picture is renewed only while
    // it holds 4; at other values the last picture stays.
    if (flow_screen_word(7) == 4)
        matchobj_point_picture(reinterpret_cast<Object*>(o), *gmem_mode_flag() ? 18 : 17);
    // A negative value hides the part without ending it, so it shows again when the value returns
    // to 0 or more.
    o->active = number >= 0;
    done(o);
}
void part_credits_picture(ObjectView* o) {
    // The wait lets several of these be spawned together and appear one after another; the part
    // isn't made active before it is over.
    if (o->second_timer > 0) {
        o->second_timer = int16_t(o->second_timer - 1);
        return;
    }
    if (o->stage == 0) {
        o->active = 1;
        if (o->story_frame_a < 90) {
            o->story_frame_a = int16_t(o->story_frame_a + 1);
            // Only y moves, from story_home[1] to change[1] over 90 frames. The count then stops,
            // and the picture holds until the credits reach its mark.
            o->y = scene_lerp(o->story_home[1], o->change[1], 90, o->story_frame_a);
        }
        // Compares the credits' step directly instead of going through ending_step(), so phase
        // byte 1 plays no part here.
        if (game()->phase[2] >= o->figure_picture) o->stage = 1, o->story_frame_b = 0;
        return;
    }
    o->story_frame_b = int16_t(o->story_frame_b + 1);
    if (o->story_frame_b <= 85) return;
    // After 85 more frames at rest the picture rises 0.25 a frame for 180 frames, 45 in all, and
    // is then hidden.
    if (o->story_frame_b <= 85 + 180) {
        o->y += 0.25f;
        return;
    }
    o->active = 0;
}
// Part 19: the glide, then the pulse from the frame it arrives (n in story_frame_b); the done
// test every frame.
void part_pulse(ObjectView* o) {
    o->draw_flags = 0x407;
    o->active = 1;
    if (glide(o)) {
        // A period of 0 would divide by zero below, so it is taken as 1.
        const int32_t period = o->number ? o->number : 1;
        const int32_t n = gmath_mod(o->story_frame_b, period);
        // Half a sine wave for each period. With a period of 30 each frame is 6 degrees, so
        // colours 1-3 start at 0, peak at 0.5 on n = 15 and come back towards 0.
        const float sine = scene_sine_degrees(180.0f / float(period) * float(n));
        for (int i = 1; i < 4; ++i)
            o->colour[i] = 0.5f * sine;
        o->story_frame_b = int16_t((n + 1) % period);
        o->rotation[0] += o->speed[0];
    }
    done(o);
}
void part_watcher(ObjectView* o) {
    const int32_t s = ending_step();
    int32_t number;
    memcpy(&number, gmem_mode_value(), 4);
    const bool shown_steps = s == 4 || s == 5;
    // Step 3 gets picture 16 ready before the part is first shown on step 4. During steps 4 and 5
    // the same picture returns whenever the value is 34.
    if (s == 3 || (shown_steps && number == 34)) matchobj_point_picture(reinterpret_cast<Object*>(o), 16);
    o->active = shown_steps && number != 33 && number != 35;
    done(o);
}

typedef void (*PartStep)(ObjectView*);
// The index is the part number found in the spawn rows and in Object.kind, so the order is fixed
// by the data: a new step belongs at the end, with ENDING_PARTS raised to match. Parts 7 and 10
// share one step function.
const PartStep EndingPartSteps[ENDING_PARTS] = {
    part_still,           part_spin,  part_slash,    part_fading_spin, part_drifting, part_flash_holder,
    part_sinking,         part_glide, part_flipbook, part_eyes,        part_glide,    part_glide_then_still,
    part_opening,         part_pan,   part_burst,    part_dawn,        part_flash,    part_speaker,
    part_credits_picture, part_pulse, part_watcher,
};

// ---- Kind 288.

void staff_piece(ObjectView* o) {
    if (o->substate == 0) {
        o->substate = 1;
        matchobj_point_picture(reinterpret_cast<Object*>(o), byte_of(game_table_piece_models(), o->number));
        o->z = float_of(game_table_piece_depths(), o->number);
        o->draw_flags |= 0x401;
        o->active = 1;
    }
    // While the glow word is set, colours 1-3 are 1. The brightening below keeps counting
    // underneath, so it isn't held up by a flash.
    const bool glow = flow_screen_word(GLOW_WORD) != 0;
    if (flow_screen_word(END_MARK_WORD) && game()->boss_beaten > 2) {
        if (o->story_frame_a < 250) {
            o->story_frame_a = int16_t(o->story_frame_a + 1);
            // 250 steps of 0.002 add 0.5 to the resting level of 0.5. From frame 250 a plain 1 is
            // used in place of the sum, which drops the rounding error.
            o->story_home[0] += 0.002f;
        }
        const float v = o->story_frame_a >= 250 ? 1.0f : 0.5f + o->story_home[0];
        o->colour[1] = o->colour[2] = o->colour[3] = glow ? 1.0f : v;
        return;
    }
    o->colour[1] = o->colour[2] = o->colour[3] = glow ? 1.0f : 0.5f;
}
void staff_flash(ObjectView* o) {
    if (o->substate == 0) {
        o->substate = 1;
        o->draw_flags |= 0x11;
        // The place must be written before the depth is added to z below, since this copy would
        // wipe the addition out. The depth is looked up by picture, not by piece number.
        entry(game_table_flash_places_xyz(), o->item, PLACE_ROW, &o->x);
        const uint8_t picture = byte_of(game_table_flash_models(), o->number);
        matchobj_point_picture(reinterpret_cast<Object*>(o), picture);
        o->z += float_of(game_table_flash_depths(), picture);
    }
    // Each piece of a set has its own wait, given by scene_staff_flash_set, so the six don't have
    // to start together.
    if (o->second_timer > 0) {
        o->second_timer = int16_t(o->second_timer - 1);
        return;
    }
    o->active = 1;
    const int32_t t = o->story_frame_a;
    // Frames 0-6 are drawn, seven in all, and the eighth run frees the piece.
    if (t > 6) {
        obj_free(reinterpret_cast<Object*>(o));
        return;
    }
    const uint8_t* keys = game_table_flash_keys();
    const uint32_t across = byte_of(game_table_flash_keys_across(), o->number);
    const uint32_t up = byte_of(game_table_flash_keys_up(), o->number);
    // Each track takes 16 bytes, and testing the larger of the two track numbers covers both. With
    // tracks 2 and 5 the table must hold 16 * 6 = 96 bytes; if it is shorter, the scale stays as
    // it was.
    if (game_table_size(keys) >= 16 * (uint64_t(across > up ? across : up) + 1)) {
        // The keys are in sixteenths, so a key of 16 means a scale of 1.
        o->scale[0] =
            float(stage_key_track(reinterpret_cast<const int16_t*>(keys + 16 * across), t, 4)) * 0.0625f;
        o->scale[1] =
            float(stage_key_track(reinterpret_cast<const int16_t*>(keys + 16 * up), t, 4)) * 0.0625f;
    }
    o->story_frame_a = int16_t(t + 1);
}
// Object.number tells the two rings apart. Number 1 only turns, at a z of -3000; number 0 also
// follows the glow word and fades out at the end mark.
void staff_ring(ObjectView* o) {
    if (o->substate == 0) {
        o->substate = 1;
        matchobj_point_picture(reinterpret_cast<Object*>(o), 10 + o->number);
        o->draw_flags |= 0x25;
        o->colour[0] = 1;
        o->active = 1;
        if (o->number != 0) o->z = -3000;
    }
    // 0.054545455 is 360 / 6600, so a full turn takes about 6600 frames.
    o->rotation[1] += 0.054545455f;
    if (o->rotation[1] >= 360.0f) o->rotation[1] = 0;
    if (o->number != 0) return;
    o->draw_flags |= 0x400;
    const float v = flow_screen_word(GLOW_WORD) ? 1.0f : 0.6f;
    o->colour[1] = o->colour[2] = o->colour[3] = v;
    if (flow_screen_word(END_MARK_WORD) && game()->boss_beaten > 2) {
        // Colour element 0 falls by 1/240 for 240 frames, and the ring is freed on the last of
        // them. obj_free must stay the final step here.
        o->colour[0] -= 1.0f / 240;
        if (++o->story_frame_a >= 240) obj_free(reinterpret_cast<Object*>(o));
    }
}
// Holds number 3 in the step table, so an object of that part stays in its list unchanged.
void staff_nothing(ObjectView*) {}
// A walker (number 0-11): hidden for 180 frames (second_timer), then its key list: Object.value
// the key, Object.timer the frames left of it, stage 1 once a key was entered. A snap row (byte 5
// not 0), and the first row, set place, turn and size; other rows go from the previous row's
// entries to their own over their frames, reached on the next key's first frame. The end row
// (frames below 0) by its byte 5: 0 the wait again from the first key, below 0 freed, above 0
// stopped where it stands (substate 2). story_frame_a counts the fade of numbers 7-10.
void walker_key(ObjectView* o, const SceneRows& keys, const uint8_t* row) {
    // The first key has no row before it to start from, so a null `previous` makes walker_key set
    // the values directly.
    const uint8_t* previous = o->value > 0 ? scene_row(keys, o->value - 1) : nullptr;
    int16_t frames;
    memcpy(&frames, row, 2);
    struct Entry {
        uint8_t* (*table)(void);
        int at;
        float* value;
    };
    const Entry entries[3] = {{game_table_walker_places, 2, &o->x},
                              {game_table_walker_turns, 3, o->rotation},
                              {game_table_walker_sizes, 4, o->scale}};
    for (const Entry& e : entries) {
        float to[3], from[3];
        // Place, turn and size are handled one by one, so a row number past one table leaves that
        // value alone while the other two still move.
        if (!entry(e.table(), row[e.at], PLACE_ROW, to)) continue;
        if (row[5] != 0 || !previous || !entry(e.table(), previous[e.at], PLACE_ROW, from)) {
            memcpy(e.value, to, sizeof to);
            continue;
        }
        // frames - timer is the time spent in this key. With 10 frames the timer starts at 10,
        // which gives the previous row's values, and its last frame, timer 1, gives nine tenths of
        // the way.
        scene_lerp_point(from, to, frames, frames - o->timer, e.value);
    }
}
void staff_walker(ObjectView* o) {
    if (o->substate == 0) {
        o->substate = 1;
        o->second_timer = 180;
        const uint8_t* walkers = game_table_walkers();
        // The walkers table has two bytes for each walker: its picture, then the number of its key
        // list. Walker 4 reads bytes 8 and 9.
        matchobj_point_picture(reinterpret_cast<Object*>(o), byte_of(walkers, 2u * o->number));
        o->item = byte_of(walkers, 2u * o->number + 1);
        o->draw_flags |= 0x17;
        if (o->number == 0 || (o->number >= 1 && o->number <= 6) || o->number == 11) {
            o->draw_flags |= 0x400;
            const float v = o->number == 0 ? 0.3f : 0.8f;
            o->colour[1] = o->colour[2] = o->colour[3] = v;
        }
        if (o->number >= 7 && o->number <= 10) {
            o->draw_flags |= 0x20;
            o->colour[0] = 0;
        }
    }
    // Stands before the returns below, so the fade of 100 steps of 0.01 counts from the first run,
    // during the wait as well.
    if (o->number >= 7 && o->number <= 10 && o->story_frame_a < 100) {
        o->story_frame_a = int16_t(o->story_frame_a + 1);
        o->colour[0] += 0.01f;
    }
    if (o->substate == 2) return;
    if (o->second_timer > 0) {
        o->active = 0;
        o->second_timer = int16_t(o->second_timer - 1);
        return;
    }
    // Only the list's number is kept in the object, and its rows are looked up again on each run.
    const SceneRows keys = scene_rows_by_address(game_table_walker_keys(), o->item, WALKER_ROW);
    if (o->stage == 1) {
        // The countdown comes before the row is fetched, so the frame on which a key runs out
        // already enters the next one and no frame is lost between them.
        o->timer = int16_t(o->timer - 1);
        if (o->timer <= 0) o->value += 1, o->stage = 0;
    }
    const uint8_t* row = scene_row(keys, o->value);
    if (!row) { // a list without its end row ends at its table's end
        scene_log_once(&g_logged_walker,
                       "ending objects: a walker's key list runs to its table's end; freed there");
        obj_free(reinterpret_cast<Object*>(o));
        return;
    }
    int16_t frames;
    memcpy(&frames, row, 2);
    if (frames < 0) {
        // Byte 5 is read as signed on an end row, because its sign chooses between freeing,
        // repeating and stopping.
        const int8_t end = int8_t(row[5]);
        if (end < 0) {
            obj_free(reinterpret_cast<Object*>(o));
        } else if (end == 0) {
            o->value = 0;
            o->stage = 0;
            o->second_timer = 180;
            // The last key is applied once more with the timer at 0, so that frames - timer equals
            // frames and the walker lands on its target. Object.value is lowered for the call
            // because walker_key finds the previous row through it.
            o->active = 0;
        } else if (const uint8_t* last = scene_row(keys, o->value - 1)) {
            // Stopped with the last key's own values (its countdown ran out).
            o->value -= 1;
            o->timer = 0;
            walker_key(o, keys, last);
            o->value += 1;
            o->substate = 2;
        } else {
            o->substate = 2;
        }
        return;
    }
    // The timer is loaded once when a key is entered; doing it on each run would hold the walker
    // on that key for good.
    if (o->stage == 0) o->stage = 1, o->timer = frames;
    o->active = 1;
    walker_key(o, keys, row);
}
// Declared ahead because the step table names it before its body, which itself needs
// member_plates.
void staff_member_roll(ObjectView* o);
void staff_letter(ObjectView* o) {
    // The rise for each frame depends on boss_beaten, reduced to 0-4 to pick one of five speeds.
    const float rise = float_of(game_table_letter_rises(), uint32_t(game()->boss_beaten) % 5);
    o->y += rise;
    if (o->y > 10.0f) {
        obj_free(reinterpret_cast<Object*>(o));
        return;
    }
    // A letter is spawned at y = -10 with colour element 0 at 0. It fades in by 1/32 a frame above
    // -8.7, fades out above 7 and is freed past 10. Both fades stop at their limits.
    if (o->y > 7.0f)
        o->colour[0] = o->colour[0] > 1.0f / 32 ? o->colour[0] - 1.0f / 32 : 0.0f;
    else if (o->y > -8.7f)
        o->colour[0] = o->colour[0] < 1.0f - 1.0f / 32 ? o->colour[0] + 1.0f / 32 : 1.0f;
}
void staff_end_picture(ObjectView* o) {
    o->active = 1;
    // 1/32 is exact in binary, so 32 steps from 0 end on exactly 1 and the test stops there.
    if (o->colour[0] < 1.0f) o->colour[0] += 1.0f / 32;
}
// A member plate's steps (Object.substate), on its frame count: 0 unseen for 30 frames, 1 fading
// in over 30, 2 held for 870, 3 fading out over 30, 4 faded out, 5 its name letters go; the
// plate itself goes the frame after, so that no letter reads its record once it is free.
void staff_plate(ObjectView* o) {
    if (o->substate == 5) {
        obj_free(reinterpret_cast<Object*>(o));
        return;
    }
    o->story_frame_a = int16_t(o->story_frame_a + 1);
    const int16_t t = o->story_frame_a;
    if (t <= 30) {
        o->substate = 0;
        o->colour[0] = 0;
    } else if (t <= 60) {
        o->substate = 1;
        // Half way through, frame 45 gives 15/30 = 0.5; on the way out frame 945 gives the same.
        o->colour[0] = float(t - 30) / 30.0f;
    } else if (t <= 930) {
        o->substate = 2;
        o->colour[0] = 1;
    } else if (t <= 960) {
        o->substate = 3;
        o->colour[0] = float(960 - t) / 30.0f;
    } else {
        // Frame 961 sets step 4 and frame 962 step 5, which is the sign for the name letters to
        // go; the run after that frees the plate.
        o->substate = o->substate == 4 ? 5 : 4;
        o->colour[0] = 0;
    }
}
// Copies the member roll's place and scale on each run, so it stretches with the roll when that
// closes. Substate 3, which the roll sets just before freeing itself, is its sign to go.
void staff_frame(ObjectView* o) {
    const ObjectView* parent = reinterpret_cast<const ObjectView*>(o->parent);
    if (!parent || parent->substate == 3 || !gmem_holds(parent, 400)) {
        obj_free(reinterpret_cast<Object*>(o));
        return;
    }
    o->x = parent->x;
    o->y = parent->y;
    memcpy(o->scale, parent->scale, 12);
}
void staff_name_letter(ObjectView* o) {
    const ObjectView* parent = reinterpret_cast<const ObjectView*>(o->parent);
    if (!parent || !gmem_holds(parent, 400) || parent->substate == 5) {
        obj_free(reinterpret_cast<Object*>(o));
        return;
    }
    // Taking the plate's colour element 0 makes the letters fade in and out with it, without a
    // count of their own.
    o->colour[0] = parent->colour[0];
}

// Indexed by Object.kind like the table above. The spawners below pass these positions as plain
// numbers, so moving an entry means changing them too.
const PartStep StaffPartSteps[STAFF_PARTS] = {
    staff_piece,  staff_flash,       staff_ring,  staff_nothing, staff_walker,      staff_member_roll,
    staff_letter, staff_end_picture, staff_plate, staff_frame,   staff_name_letter,
};

// The member plates and name letters of the winner's member slot i.
void member_plates(ObjectView* roll, int32_t slot) {
    // A last_winner of 1 picks fighter 1 and any other value fighter 0. A slot past the four team
    // entries gets 255, which the test against 48 below turns into plates without name letters.
    const FighterView* w = flow_fighter(game()->last_winner == 1 ? 1 : 0);
    const uint8_t c = slot < 4 ? w->team[slot] : 255;
    for (int32_t item = 0; item < 3; ++item) {
        Object* plate = make(3, LINK_END, STAFF_PART_KIND, 8);
        if (!plate) return;
        ObjectView* p = view(plate);
        p->parent = reinterpret_cast<uint8_t*>(roll);
        p->number = uint8_t(slot);
        p->item = uint8_t(item);
        // Three pictures for each slot, counted from 44: slot 2, item 1 shows picture 51.
        matchobj_point_picture(plate, 44 + 3 * slot + item);
        p->draw_flags |= 0x21;
        p->x = -1.6823f;
        p->y = 1.1642f;
        p->z += float_of(game_table_member_name_depths(), uint32_t(item));
        p->colour[0] = 0;
        p->active = 1;
        // The name is spelled once for each slot, on the first plate only.
        if (item != 0 || c >= 48) continue;
        const uint8_t count = byte_of(game_table_name_letter_counts(), c);
        // A name takes 16 bytes in the letter table, so the count is capped there; going further
        // would read the next character's letters.
        for (uint32_t i = 0; i < count && i < 16; ++i) {
            Object* letter = make(3, LINK_END, STAFF_PART_KIND, 10);
            if (!letter) return;
            ObjectView* l = view(letter);
            // The letters hang on the plate, not on the roll: they take its colour and leave on
            // its step 5.
            l->parent = reinterpret_cast<uint8_t*>(p);
            matchobj_point_picture(letter, 33);
            l->draw_flags |= 0x4031;
            const uint8_t code = byte_of(game_table_name_letters(), 16u * c + i);
            l->x = float_of(game_table_name_letters_x(), 16u * c + i) + 0.1472f;
            l->y = 0.5947f;
            l->z = 79;
            // The letter sheet has 9 cells to a row, each 0.109375 wide and high. Code 20 is
            // column 2, row 2, so both scrolls are 0.21875.
            l->scroll_u = float(code % 9) * 0.109375f;
            l->scroll_v = float(code / 9) * 0.109375f;
            l->scale[0] = l->scale[1] = 0.15f;
            l->active = 1;
        }
    }
}

// Shows three text lines for each member of the winning team. Each line stays 300 frames, with 30
// blank frames between lines and 60 before the next member. After the last member it stretches for
// 32 frames and goes.
void staff_member_roll(ObjectView* o) {
    const FighterView* w = flow_fighter(game()->last_winner == 1 ? 1 : 0);
    if (o->substate == 0) {
        o->substate = 1;
        o->draw_flags |= 0x11;
        o->active = 1;
        o->z = 58;
        matchobj_point_picture(reinterpret_cast<Object*>(o),
                               w->team_groove >= 3 && w->team_groove <= 5 ? 32 : 31);
        // The first member's plates are made during setup, so the test further down skips slot 0;
        // later slots get theirs as their first line begins.
        member_plates(o, 0);
        o->timer = 30;
        o->number = 0; // the member slot
        o->item = 0;   // the line 0-2
        o->stage = 0;  // 0 waits, 1 a line shows
        return;
    }
    if (o->substate == 2) { // the member roll's close
        if (o->story_frame_a < 32) {
            o->scale[1] += 0.03125f;
            o->story_frame_a = int16_t(o->story_frame_a + 1);
            return;
        }
        // staff_frame takes 3 as the sign that its roll is ending, so it is set before the roll is
        // freed.
        o->substate = 3;
        obj_free(reinterpret_cast<Object*>(o));
        return;
    }
    o->timer = int16_t(o->timer - 1);
    // The text is drawn before the timer is tested, so a line is shown on all 300 of its frames.
    if (o->stage == 1) {
        const uint8_t c = o->number < 4 ? w->team[o->number] : 0;
        TextPlace place = {};
        entry(game_table_names_at(), 0, sizeof place, &place);
        text_show_message(48 + 3 * c + o->item, 0, &place);
    }
    if (o->timer > 0) return;
    if (o->stage == 0) {
        if (o->item == 0 && o->number > 0) member_plates(o, o->number);
        o->stage = 1;
        o->timer = 300;
        return;
    }
    o->stage = 0;
    o->item = uint8_t(o->item + 1);
    // The pause is chosen while item still holds 3 after the last line; item is put back to 0 just
    // after.
    o->timer = o->item >= 3 ? 60 : 30;
    if (o->item >= 3) {
        o->item = 0;
        o->number = uint8_t(o->number + 1);
        if (o->number >= w->team_size) o->substate = 2, o->story_frame_a = 0;
    }
}

} // namespace

void scene_ending_part(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // Comes before the part number is tested, so an ended object is freed whatever its kind. A
    // part that ends on one run is therefore gone on its next.
    if (o->substate == HIDDEN_STEP) {
        obj_free(object);
        return;
    }
    if (o->kind >= ENDING_PARTS) {
        scene_log_once(&g_logged_part, "ending objects: no ending part of that number; it runs nothing");
        return;
    }
    EndingPartSteps[o->kind](o);
}

// Has no step 99: the staff parts that end free themselves, and 99 means nothing special here.
void scene_staff_part(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (o->kind >= STAFF_PARTS) {
        scene_log_once(&g_logged_staff, "ending objects: no staff-roll part of that number; it runs nothing");
        return;
    }
    StaffPartSteps[o->kind](o);
}

// make() stores only the kind number in Object.routine, so these two entries are what ties spawned
// objects to their code and must be in place before the first of them runs.
void ending_install_kinds(void) {
    ObjectKindTable[ENDING_PART_KIND] = scene_ending_part;
    ObjectKindTable[STAFF_PART_KIND] = scene_staff_part;
}

// Makes up to n objects from the row list numbered list_index and puts them in object list `list`.
// A row's six bytes are part, end step, place row, turn row, size row and picture. It stops at the
// first row or object it can't get, keeping those already made.
void scene_ending_spawn_rows(int32_t list_index, int32_t n, int32_t list) {
    const SceneRows rows =
        scene_rows_by_address(game_table_run_won_actor_rows(), uint32_t(list_index), SPAWN_ROW);
    for (int32_t k = 0; k < n; ++k) {
        const uint8_t* row = scene_row(rows, k);
        if (!row) return;
        Object* object = make(list, LINK_FRONT, ENDING_PART_KIND, row[0]);
        if (!object) return;
        ObjectView* o = view(object);
        // part_burst uses the key to choose its timing and sound.
        o->key = uint8_t(k);
        o->figure_picture = row[1];
        entry(game_table_run_won_actor_places(), row[2], PLACE_ROW, &o->x);
        entry(game_table_run_won_actor_turns(), row[3], PLACE_ROW, o->rotation);
        entry(game_table_run_won_actor_sizes(), row[4], PLACE_ROW, o->scale);
        matchobj_point_picture(object, row[5]);
        // Kept beside the picture because the flipbook and the eyes count their pictures from this
        // base.
        o->value = row[5];
        o->timer = 0;
        o->blink_frames = 0;
        // Bit 0 is set for every row, and bits 1-3 tell which of the three turns isn't 0. A turn
        // of (0, 90, 0) gives 5. Parts that assign draw_flags themselves replace this on their
        // first run.
        o->draw_flags =
            1 | (o->rotation[0] != 0 ? 2 : 0) | (o->rotation[1] != 0 ? 4 : 0) | (o->rotation[2] != 0 ? 8 : 0);
    }
}

// Returns 1 if a kind 287 object of that part is in lists 3, 5 or 6 and hasn't ended. An object on
// step 99 counts as gone although it stays in its list until its next run.
int scene_ending_part_alive(int32_t part) {
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    static const int ENDING_LISTS[] = {3, 5, 6};
    for (const int list : ENDING_LISTS) {
        int seen = 0; // a looped list (a state may hold any pointer words) ends at the pool's size
        for (Object* object = lists->first[list]; object && seen < int(OBJECT_COUNT);
             object = object->next, ++seen) {
            const ObjectView* o = view(object);
            if (o->routine == ENDING_PART_KIND && o->kind == part && o->substate != HIDDEN_STEP) return 1;
        }
    }
    return 0;
}

namespace {

// Spawns a single part without a table row. It sets no place, turn or size, so the caller writes
// those that matter after testing for null.
Object* part_at(int list, int32_t part, int32_t end_step, int32_t picture) {
    Object* object = make(list, LINK_FRONT, ENDING_PART_KIND, part);
    if (!object) return nullptr;
    view(object)->figure_picture = uint8_t(end_step);
    matchobj_point_picture(object, picture);
    view(object)->value = picture;
    view(object)->draw_flags = 1;
    return object;
}

} // namespace

void scene_ending_spawn_set_a(void) {
    scene_ending_spawn_rows(8, 1, 6);
    scene_ending_spawn_rows(9, 1, 5);
    for (int32_t i = 0; i < 2; ++i) {
        Object* object = part_at(3, 7, 4, 9 + i);
        if (!object) return;
        ObjectView* o = view(object);
        o->z = i == 0 ? -5.5f : -5.45f;
        // The target starts as a copy of the object's own place, so changing only element 1 gives
        // a glide straight along y. z has to be set before the copy, or the glide would pull it
        // back.
        memcpy(o->change, &o->x, 12);
        o->change[1] = float_of(game_table_fighter25_start_drifts(), uint32_t(i));
        o->timer = 240;
    }
    for (int32_t i = 0; i < 2; ++i) {
        Object* object = part_at(3, 19, 4, 31);
        if (!object) return;
        ObjectView* o = view(object);
        entry(game_table_run_won_actor_places(), uint32_t(5 + i), PLACE_ROW, &o->x);
        // Here the target equals the start, so the glide moves nothing and acts as a 240-frame
        // wait before part_pulse begins its pulse.
        memcpy(o->change, &o->x, 12);
        // The second object pulses with twice the period of the first and turns at half its speed.
        o->number = uint8_t(i == 0 ? 30 : 60);
        o->speed[0] = i == 0 ? 1.0f : 0.5f;
        o->timer = 240;
    }
}

// Each call starts again at row 0 of its list, so the first three make three objects from the same
// row.
void scene_ending_spawn_set_b(void) {
    scene_ending_spawn_rows(0, 1, 3);
    scene_ending_spawn_rows(0, 1, 3);
    scene_ending_spawn_rows(0, 1, 3);
    scene_ending_spawn_rows(1, 1, 6);
}

// Part 10 waits 40 frames and glides to y = -10.89 in 120; any other part starts at once and takes
// 300 frames to y = -7.5. Copying the place first keeps x and z still.
void scene_ending_spawn_glide(int32_t part) {
    Object* object = part_at(3, part, part == 10 ? 9 : 14, part == 10 ? 13 : 14);
    if (!object) return;
    ObjectView* o = view(object);
    memcpy(o->change, &o->x, 12);
    o->change[1] = part == 10 ? -10.89f : -7.5f;
    o->timer = int16_t(part == 10 ? 120 : 300);
    o->second_timer = int16_t(part == 10 ? 40 : 0);
}

void scene_ending_spawn_flipbook(int32_t base, int32_t end_step) {
    part_at(3, 8, end_step, base);
}

// n = 3 gives part 14 the key 1 and part 5 the picture 13; a negative n keeps picture 12. Part 5
// frees itself on its first run if the flash ramp is 0 by then.
void scene_ending_spawn_burst(int32_t n) {
    if (Object* a = part_at(3, 14, 13, 15)) view(a)->key = uint8_t(n / 2);
    if (Object* b = part_at(3, 5, 13, n < 0 ? 12 : 12 + n / 2)) view(b)->key = uint8_t(n);
}

void scene_ending_spawn_credits(void) {
    scene_ending_spawn_rows(7, 1, 6);
    for (int32_t i = 0; i < 4; ++i) {
        Object* object = part_at(3, 18, byte_of(game_table_credits_actor_marks(), uint32_t(i)), 1 + i);
        if (!object) return;
        ObjectView* o = view(object);
        o->change[1] = 24;
        // The four pictures wait 90, 570, 1050 and 1530 frames, so a new one starts every 480
        // frames.
        o->second_timer = int16_t(480 * i + 90);
    }
    if (Object* object = part_at(3, 0, 7, game()->boss_beaten == 3 ? 5 : 6)) {
        ObjectView* o = view(object);
        o->colour[1] = o->colour[2] = o->colour[3] = 0.6f;
    }
}

// Makes one letter of the rolling text below the point where staff_letter starts its fade, with
// colour element 0 at 0, so it comes in gradually. The code picks its cell on the same 9-column
// sheet as the name letters.
void scene_staff_letter(int32_t code, int32_t colour_row, int32_t size_row, float x) {
    Object* object = make(3, LINK_END, STAFF_PART_KIND, 6);
    if (!object) return;
    ObjectView* o = view(object);
    matchobj_point_picture(object, 33);
    o->scroll_u = float(code % 9) * 0.109375f;
    o->scroll_v = float(code / 9) * 0.109375f;
    entry(game_table_letter_colours(), uint32_t(colour_row), COLOUR_ROW, &o->colour[1]);
    entry(game_table_letter_sizes(), uint32_t(size_row), PLACE_ROW, o->scale);
    o->draw_flags |= 0x4411 | 0x20;
    o->x = x;
    o->y = -10;
    o->z = 57.5f;
    o->colour[0] = 0;
    o->active = 1;
}

void scene_staff_end_mark(void) {
    if (Object* ring = make(3, LINK_END, STAFF_PART_KIND, 2)) view(ring)->number = 1;
    for (int32_t i = 0; i < WALKERS; ++i) {
        Object* walker = make(3, LINK_END, STAFF_PART_KIND, 4);
        if (!walker) return;
        // The number decides a walker's picture, key list and shading. It is read on the first
        // run, so it has to be set straight after the object is made.
        view(walker)->number = uint8_t(i);
    }
}

void scene_staff_spawn_pieces(void) {
    for (int32_t i = 0; i < 3; ++i) {
        Object* piece = make(3, LINK_END, STAFF_PART_KIND, 0);
        if (!piece) return;
        view(piece)->number = uint8_t(i);
    }
    make(3, LINK_END, STAFF_PART_KIND, 2);
}

// The roll is made first because the frame needs it as parent; if the frame can't be made, the
// roll runs without it.
void scene_staff_spawn_member_roll(void) {
    Object* roll = make(3, LINK_END, STAFF_PART_KIND, 5);
    if (!roll) return;
    if (Object* frame = make(3, LINK_END, STAFF_PART_KIND, 9)) {
        view(frame)->parent = reinterpret_cast<uint8_t*>(roll);
        matchobj_point_picture(frame, 39);
        view(frame)->active = 1;
    }
}

void scene_staff_flash_set(int32_t set) {
    int32_t place = 0;
    const uint8_t* waits = game_table_flash_waits();
    if (set == 1) {
        // One of eight table entries is drawn at random for set 1; any other set uses place 3 or 1
        // with equal weight and its own waits. All six pieces of a set share the place.
        place = byte_of(game_table_flash_places(), uint32_t(matchobj_random()) & 7);
    } else {
        place = (matchobj_random() & 1) ? 3 : 1;
        waits = game_table_flash_waits_2();
    }
    // Set 1 uses piece numbers 0-5 and the other set 6-11, and that number picks a piece's picture
    // and its two scale tracks.
    const int32_t first = set == 1 ? 0 : 6;
    for (int32_t i = 0; i < 6; ++i) {
        Object* flash = make(5, LINK_END, STAFF_PART_KIND, 1);
        if (!flash) continue; // the flash sets skip only the missing piece
        ObjectView* o = view(flash);
        o->number = uint8_t(first + i);
        o->item = uint8_t(place);
        o->second_timer = byte_of(waits, uint32_t(i));
        o->active = 0;
    }
    // Any value but 0 makes staff_piece and ring 0 draw at full brightness.
    flow_set_screen_word(GLOW_WORD, 2);
}

void scene_staff_end_picture(void) {
    Object* object = make(3, LINK_END, STAFF_PART_KIND, 7);
    if (!object) return;
    ObjectView* o = view(object);
    matchobj_point_picture(object, 34);
    o->z = 57.5f;
    o->draw_flags |= 0x21;
    // Starts at 0 because staff_end_picture raises it to 1 over 32 frames; that step also makes
    // the object active.
    o->colour[0] = 0;
}
