// The finish displays of a round won with a finishing blow: the shard burst (kind 8: the big
// picture, the ring, two flying rings and 19 shards) and the spinning pieces and colour flash
// of kind 34. The battle flow makes the objects on list 5 with their pictures, places and
// targets; these routines move them and free them.
#include "game/effects/effect_common.h"
#include "game/effects/effects.h"
#include "runtime/objects.h"
#include "base/log.h"
#include "sound/gsnd.h"

namespace {

// Animates the finish displays, whose objects arrive with pictures, start values and targets
// already set. Two routines in ObjectKindTable pick a piece by Object.number. The burst pieces
// keep their own countdowns in timer and second_timer, and turn the targets in change[] into steps
// per run. The kind 34 pieces share a frame count in second_timer, raised by finish_routine, and
// use change[] for the steps themselves, worked out by head_for at set frames. Each piece hides
// and frees itself at its end, so nothing may touch the object after that.
enum : uint32_t {
    BURST_KIND = 8,
    FINISH_KIND = 34,
    GLOW_FRAMES = 100,
};
const float GLOW_STEP = 0.0015f, GLOW = 0.15f;

void hide_and_free(Object* object) {
    view(object)->active = 0;
    obj_free(object);
}

// The glow of the big picture and the shards: 1 on the run the 100 frames end.
int glow(ObjectView* o) {
    // Counts both timers down, so a caller must not lower second_timer again in the same run. 100
    // steps of 0.0015 make 0.15, and second_timer goes from 160 to 60 meanwhile.
    if (o->timer >= 1) o->colour[1] += GLOW_STEP;
    --o->timer;
    --o->second_timer;
    if (o->timer != 0) return 0;
    o->colour[1] = GLOW; // the sum of the steps, without the float error of a hundred additions
    return 1;
}

void big_picture(Object* object, ObjectView* o) {
    if (o->substate == 0) {
        o->substate = 1;
        o->draw_flags |= DRAW_TINT;
        o->active = 1;
        effect_set_brightness(o, 0.0f);
        o->timer = GLOW_FRAMES;
        o->second_timer = 160;
        // Spread over the 100 glow runs, so scale[2] arrives at change[2] just as the glow ends.
        o->speed[2] = (o->change[2] - o->scale[2]) / 100.0f;
        return;
    }
    if (o->timer >= 1) o->scale[2] += o->speed[2];
    // The timer test keeps glow from running on below zero. When the glow ends, the picture
    // disappears and the sound plays, but the object lives on.
    if (o->timer >= 1 && glow(o)) {
        o->active = 0;
        gsnd_common_sound(107, 8);
        return;
    }
    // Only after the glow, since glow does this count itself until then; the remaining 60 runs
    // pass hidden before the object is freed.
    if (o->timer < 1) --o->second_timer;
    if (o->second_timer <= 0) hide_and_free(object);
}

void ring(Object* object, ObjectView* o) {
    switch (o->stage) {
    case 0: // waiting
        // The delay comes from whoever made the ring; 1 or less starts it on the first run.
        if (--o->timer > 0) return;
        o->active = 1;
        o->stage = 1;
        o->second_timer = 60;
        // Sixty equal steps, matching the second_timer of the growing stage, bring scale[2] to its
        // target in change[2].
        o->speed[2] = (o->change[2] - o->scale[2]) / 60.0f;
        return;
    case 1: // growing
        o->scale[2] += o->speed[2];
        if (--o->second_timer > 0) return;
        o->stage = 2;
        o->second_timer = 30;
        o->draw_flags |= DRAW_TINT;
        effect_set_white(o);
        return;
    default: // darkening
        // Starts at 1 to leave colour[0], the alpha, alone. Thirty steps of 1/30 take the white to
        // black as the count runs out.
        for (int i = 1; i <= 3; ++i)
            o->colour[i] -= 1.0f / 30.0f;
        if (--o->second_timer <= 0) hide_and_free(object);
        return;
    }
}

void flying_ring(Object* object, ObjectView* o) {
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 1;
        o->timer = 160;
        // The slots are mixed: change[0] is the target of rotation[0], change[1] of scale[0] and
        // change[2] of z. The first move follows in this same run, and the 161st run frees the
        // ring.
        o->speed[0] = (o->change[0] - o->rotation[0]) / 160.0f;
        o->speed[1] = (o->change[1] - o->scale[0]) / 160.0f;
        o->speed[2] = (o->change[2] - o->z) / 160.0f;
    }
    if (o->timer <= 0) {
        hide_and_free(object);
        return;
    }
    o->rotation[0] += o->speed[0];
    o->scale[0] += o->speed[1];
    o->z += o->speed[2];
    --o->timer;
}

void shard(Object* object, ObjectView* o) {
    if (o->substate == 0) {
        o->substate = 1;
        o->draw_flags |= DRAW_TINT;
        effect_set_brightness(o, 0.0f);
        o->timer = GLOW_FRAMES;
        o->second_timer = 160;
        return;
    }
    if (o->substate == 1) {
        if (!glow(o)) return;
        o->substate = 2;
        o->draw_flags |= DRAW_ALPHA;
        // Falls on the shard's 101st run, the same run number on which the big picture clears its
        // own active.
        o->active = 1;
        o->colour[0] = 1.0f;
        // second_timer is 60 here, so n = 30 and sum = 465. Moves of s, 2s, up to 30s add up to
        // 465s, so dividing the distance by 465 lands the shard on its target while it speeds up.
        const int32_t n = 90 - o->second_timer;
        const float sum = float(n * (n + 1) / 2);
        const float current[3] = {o->x, o->y, o->scale[2]};
        for (int i = 0; i < 3; ++i) {
            const float s = n > 0 ? (o->change[i] - current[i]) / sum : o->change[i] - current[i];
            o->speed[i] = s;
            // From here change[] no longer holds the target but the amount added to the speed
            // after each move.
            o->change[i] = s;
        }
        o->fade_step = n > 0 ? 1.0f / float(n) : 1.0f;
        o->timer = int16_t(n > 0 ? n : 1);
        return;
    }
    if (o->timer < 1) {
        hide_and_free(object);
        return;
    }
    // Position moves before the speed grows; the other order would start at 2s and overshoot the
    // target.
    o->x += o->speed[0];
    o->speed[0] += o->change[0];
    o->y += o->speed[1];
    o->speed[1] += o->change[1];
    o->scale[2] += o->speed[2];
    o->speed[2] += o->change[2];
    o->colour[0] -= o->fade_step;
    --o->timer;
}

void burst_routine(Object* object, uint32_t) {
    static int logged;
    ObjectView* o = view(object);
    switch (o->number) {
    case 0:
        big_picture(object, o);
        break;
    case 1:
        ring(object, o);
        break;
    case 2:
        flying_ring(object, o);
        break;
    case 3:
        shard(object, o);
        break;
    default:
        // One counter serves all burst objects, so only the first unknown number is logged; such
        // an object is neither moved nor freed here.
        if (!logged++) log_line("effects: a finish burst piece of number %u; nothing run", o->number);
        break;
    }
}

// ---- Kind 34.

// At frame start, the steps that take a value to its target by frame end.
void head_for(float* value, float* step, float target, int32_t start, int32_t end) {
    *step = (target - *value) / float(end - start);
}

void spinning_piece(Object* object, ObjectView* o, int32_t f) {
    // Frame k starts the move to TARGETS[k], which ends at frame k + 1: scale goes to 1.5 by frame
    // 8, then to 0.5 by frame 20. curve_first is the next entry to start.
    static const int32_t FRAMES[5] = {0, 8, 20, 90, 120};
    static const float TARGETS[4] = {1.5f, 0.5f, 2.5f, 4.5f};
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 1;
        o->curve_first = 0;
        o->draw_flags |= 0x08;
        o->speed[2] = 3.0f;
    }
    if (o->curve_first < 5 && f >= FRAMES[o->curve_first]) {
        const int32_t k = o->curve_first++;
        // The last frame has no target, so this has to return before TARGETS[4] would be read.
        if (k == 4) {
            hide_and_free(object);
            return;
        }
        head_for(&o->scale[0], &o->change[0], TARGETS[k], FRAMES[k], FRAMES[k + 1]);
        head_for(&o->scale[1], &o->change[1], TARGETS[k], FRAMES[k], FRAMES[k + 1]);
    }
    // 120 runs of 3.0 add 360 to the rotation.
    if (f < 120) o->rotation[2] += o->speed[2];
    o->scale[0] += o->change[0];
    o->scale[1] += o->change[1];
}

void stretching_piece(Object* object, ObjectView* o, int32_t f) {
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 1;
    }
    if (f == 10) {
        head_for(&o->scale[0], &o->change[0], 150.0f, 10, 30);
        head_for(&o->scale[1], &o->change[1], 10.0f, 10, 30);
    }
    // Twenty additions, frames 10 to 29, match the 20 frames given to head_for; one more would
    // pass the targets.
    if (f >= 10 && f < 30) {
        o->scale[0] += o->change[0];
        o->scale[1] += o->change[1];
    }
    if (f == 20) {
        o->draw_flags |= DRAW_ALPHA;
        o->colour[0] = 1.0f;
        o->fade_step = 1.0f / 28.0f;
    } else if (f > 20) {
        // Frames 21 to 48 take off 1/28 each, so alpha reaches about 0 in the run that frees the
        // piece.
        o->colour[0] -= o->fade_step;
    }
    if (f >= 48) hide_and_free(object);
}

void turning_piece(Object* object, ObjectView* o, int32_t f) {
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 1;
        o->draw_flags |= 0x06;
    }
    if (f == 40) {
        // The steps for scale go in change[] and those for rotation in speed[], so the four moves
        // do not overwrite each other.
        head_for(&o->scale[1], &o->change[1], 100.0f, 40, 60);
        head_for(&o->scale[2], &o->change[2], 100.0f, 40, 60);
        head_for(&o->rotation[0], &o->speed[0], 225.0f, 40, 60);
        head_for(&o->rotation[1], &o->speed[1], 90.0f, 40, 60);
    }
    if (f >= 40 && f < 60) {
        o->scale[1] += o->change[1];
        o->scale[2] += o->change[2];
        o->rotation[0] += o->speed[0];
        o->rotation[1] += o->speed[1];
    }
    if (f == 50) {
        o->draw_flags |= DRAW_ALPHA;
        o->colour[0] = 1.0f;
        o->fade_step = 1.0f / 20.0f;
    } else if (f > 50) {
        o->colour[0] -= o->fade_step;
    }
    // Twenty fades of 1/20, frames 51 to 70, have just brought alpha to about 0.
    if (f >= 70) hide_and_free(object);
}

void colour_flash(Object* object, ObjectView* o, int32_t f) {
    static const int32_t FRAMES[7] = {0, 20, 35, 45, 50, 180, 240};
    static const float TARGETS[6] = {0.05f, 0.4f, 0.9f, 1.0f, 0.0f, 0.0f};
    if (o->substate == 0) {
        o->substate = 1;
        o->curve_first = 0;
    }
    // Tested before the table step, so frame 240 only closes the last move and never starts one.
    if (f >= 240) {
        hide_and_free(object);
        return;
    }
    if (o->curve_first < 6 && f >= FRAMES[o->curve_first]) {
        const int32_t k = o->curve_first++;
        for (int i = 0; i < 3; ++i)
            head_for(&o->colour[1 + i], &o->change[i], TARGETS[k], FRAMES[k], FRAMES[k + 1]);
    }
    // Needs to come before the addition below, which uses the step from frame 50 on. Here
    // fade_step is negative and added, while the other pieces subtract a positive one.
    if (f == 50) head_for(&o->colour[0], &o->fade_step, 0.0f, 50, 240);
    for (int i = 0; i < 3; ++i)
        o->colour[1 + i] += o->change[i];
    if (f >= 50) o->colour[0] += o->fade_step;
}

// The battle flow numbers the pieces 0-3 in Object.number.
void finish_routine(Object* object, uint32_t) {
    static int logged;
    ObjectView* o = view(object);
    // The old value is the frame number, so a count starting at 0 gives the pieces frame 0 first.
    // They rely on meeting exact frames such as 10 or 40, so none of them changes second_timer.
    const int32_t f = o->second_timer++;
    switch (o->number) {
    case 0:
        spinning_piece(object, o, f);
        break;
    case 1:
        stretching_piece(object, o, f);
        break;
    case 2:
        turning_piece(object, o, f);
        break;
    case 3:
        colour_flash(object, o, f);
        break;
    default:
        if (!logged++) log_line("effects: a finish piece of number %u; nothing run", o->number);
        break;
    }
}

} // namespace

void effect_install_finish_kinds(void) {
    // The index is the kind number, so it must agree with the kind given to the objects when they
    // are made.
    ObjectKindTable[BURST_KIND] = burst_routine;
    ObjectKindTable[FINISH_KIND] = finish_routine;
}
