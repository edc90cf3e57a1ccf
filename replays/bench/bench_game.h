#pragma once
// The game memory the replays' benchmarks measure: the scripted match some frames into its first
// fight (objects in use on its list, host pointers and game references in fields), and more
// objects with pointers in their fields on another list.
#include <string.h>

#include "replays/tests/scripted_match.h"
#include "runtime/bench/bench_timing.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include "shell/app_connect.h"
#include "shell/host.h"

// Returns the number of objects in use.
inline int bench_game_memory(void) {
    app_connect_layers(); // the lower libraries' calls upward, as the program connects them
    if (!gmem_reserve()) return -1;
    scripted_play(41, 260); // into the fight
    int used = 0;
    for (int i = 0; i < 120; ++i) {
        Object* o = obj_alloc(nullptr, 5, LINK_END);
        if (!o) break;
        o->routine = i % 3 == 0 ? 4 : 9;
        o->namer = gmem_fighter(i & 1);
        o->select_values[1] = gmem_ref_of_plain(gmem_object(i));
        void* pointer = gmem_object(i / 2);
        memcpy(o->gap_after_draw_flags, &pointer, sizeof pointer);
        ++used;
    }
    LayerObjects* layers = reinterpret_cast<LayerObjects*>(gmem_layer_objects());
    for (int list = 0; list < 10; ++list)
        if (list != 5) used += layers->count[list];
    return used;
}
