// The test aids of rollback: every frame run again compared with its first run, and the
// benchmark's pseudo-random pad words.
#include "online/roll.h"
#include "online/roll_internal.h"

#include "runtime/game.h"
#include "runtime/records.h"
#include "base/log.h"

#include <stdio.h>
#include <string.h>

namespace {

// Keeps the page tables of recent frames' first runs in a ring and, when a frame is noted again,
// logs the runs of bytes in which its pages differ. roll_first_run_note takes a hold on each page
// it stores, and release_first gives the holds back when the slot is reused or the ring is
// cleared. One count of logged lines covers all frames until roll_first_runs_clear, so a badly
// diverging run cannot flood the log. The second half makes input words from a single generator
// that both players draw on in turn, so the order of the draws is part of the result.
enum : int { FIRST_RUNS = 16, DIFFERENCE_LINES = 40, LINES_A_PAGE = 8 };

// set_frame means something only while held is set: a zeroed entry would otherwise pass for frame
// 0.
struct FirstRun {
    int32_t set_frame;
    int held;
    PageNode* pages[GMEM_PAGES];
};
FirstRun g_first[FIRST_RUNS];
int g_difference_lines;

void release_first(FirstRun& entry) {
    if (!entry.held) return;
    for (PageNode*& node : entry.pages) {
        roll_node_release(node);
        node = nullptr;
    }
    entry.held = 0;
}

// Where a block offset lies: " (the game's state + n)", " (fighter p + n)" or nothing.
void place_of(uint32_t offset, char* out, size_t size) {
    out[0] = 0;
    const uint8_t* at = gmem_base() + offset;
    const uint8_t* state = reinterpret_cast<const uint8_t*>(game_state());
    if (at >= state && at < state + 512) {
        snprintf(out, size, " (the game's state + %u)", unsigned(at - state));
        return;
    }
    for (int player = 0; player < 2; ++player) {
        const uint8_t* fighter = gmem_fighter(player);
        if (at >= fighter && at < fighter + FIGHTER_STRIDE) {
            snprintf(out, size, " (fighter %d + %u)", player, unsigned(at - fighter));
            return;
        }
    }
}

void log_runs(int32_t set_frame, uint32_t page, const uint8_t* a, const uint8_t* b) {
    int lines = 0;
    // The body moves i itself, past one equal byte or past a whole differing run. With bytes 10 to
    // 12 different, i is 10 and end 13: one line of 3 bytes, and the scan goes on at 13.
    for (uint32_t i = 0; i < GMEM_PAGE && lines < LINES_A_PAGE && g_difference_lines < DIFFERENCE_LINES;) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        uint32_t end = i;
        while (end < GMEM_PAGE && a[end] != b[end])
            ++end;
        // A run shorter than four bytes prints zeros for the rest, so read only as many bytes as
        // the logged length says.
        uint8_t first[4] = {}, second[4] = {};
        for (uint32_t k = 0; k < 4 && i + k < end; ++k) {
            first[k] = a[i + k];
            second[k] = b[i + k];
        }
        const uint32_t offset = page * GMEM_PAGE + i;
        char place[64];
        place_of(offset, place, sizeof place);
        log_line(
            "rollback: frame %d run again unlike its first run at %s%08X%s, %d bytes: %02X%02X%02X%02X... "
            "then %02X%02X%02X%02X...",
            set_frame, "the game's memory's byte ", offset, place, int(end - i), first[0], first[1], first[2],
            first[3], second[0], second[1], second[2], second[3]);
        ++lines;
        ++g_difference_lines;
        i = end;
    }
}

} // namespace

void roll_compare_rerun(int32_t set_frame, PageNode* const* first_run, PageNode* const* this_run) {
    static uint8_t a[GMEM_PAGE], b[GMEM_PAGE];
    roll_side_ranges_update();
    for (uint32_t p = 0; p < GMEM_PAGES; ++p) {
        if (!first_run[p] || !this_run[p] || first_run[p] == this_run[p]) continue;
        const uint8_t* x = roll_node_bytes(first_run[p]);
        const uint8_t* y = roll_node_bytes(this_run[p]);
        if (memcmp(x, y, GMEM_PAGE) == 0) continue;
        // The kept pages are shared and must not change, so the ranges are zeroed in copies. A
        // page of class 2 lies wholly in an own area and leaves nothing to compare.
        if (roll_side.in_use && roll_side.has_clear[p]) {
            if (roll_side.page_class[p] == 2) continue;
            memcpy(a, x, GMEM_PAGE);
            memcpy(b, y, GMEM_PAGE);
            roll_zero_ranges(p, a);
            roll_zero_ranges(p, b);
            if (memcmp(a, b, GMEM_PAGE) == 0) continue;
            x = a;
            y = b;
        }
        if (g_difference_lines >= DIFFERENCE_LINES) return;
        log_runs(set_frame, p, x, y);
    }
}

void roll_first_run_note(int32_t set_frame, PageNode* const* pages) {
    // The second modulo keeps negative frames inside the ring: -3 gives -3, then 13. Frames 5 and
    // 21 share slot 5, so the later one evicts the earlier.
    FirstRun& entry = g_first[((set_frame % FIRST_RUNS) + FIRST_RUNS) % FIRST_RUNS];
    // The stored pages stay as they are, so a third run is also compared with the first, not with
    // the second.
    if (entry.held && entry.set_frame == set_frame) {
        roll_compare_rerun(set_frame, entry.pages, pages);
        return;
    }
    release_first(entry);
    for (uint32_t p = 0; p < GMEM_PAGES; ++p) {
        entry.pages[p] = pages[p];
        roll_node_hold(pages[p]);
    }
    entry.held = 1;
    entry.set_frame = set_frame;
}

void roll_first_runs_clear(void) {
    for (FirstRun& entry : g_first)
        release_first(entry);
    g_difference_lines = 0;
}

// ---------------------------------------------------------------- the benchmark's inputs

namespace {

struct Player {
    uint32_t direction, buttons;
    int32_t direction_count, buttons_count;
};
struct Generator {
    int started;
    uint32_t state;
    Player players[2];
};
Generator g_generator;

uint32_t step(uint32_t x) {
    return x * 1103515245u + 12345u;
}
uint32_t v(uint32_t x) {
    return x >> 16;
}

const uint32_t DIRECTIONS[9] = {0, 16, 32, 64, 128, 96, 160, 80, 144};
const uint32_t BUTTONS[8] = {1024, 512, 256, 4, 2, 1, 1028, 257};

void advance(Player& player) {
    uint32_t& state = g_generator.state;
    // A zeroed player draws at once. From seed 77 the first draw's upper half is 51365, and 51365
    // % 9 = 2 picks direction 32; the next is 24260, and 24260 % 30 + 2 holds it for 22 frames.
    if (player.direction_count <= 0) {
        const uint32_t x1 = step(state), x2 = step(x1);
        player.direction = DIRECTIONS[v(x1) % 9];
        player.direction_count = int32_t(v(x2) % 30 + 2);
        state = x2;
    }
    player.direction_count--;
    if (player.buttons_count <= 0) {
        const uint32_t f = step(state), g = step(f);
        player.buttons = v(f) % 3 == 0 ? BUTTONS[v(g) % 8] : 0;
        player.buttons_count = int32_t(v(g) % 6 + 1);
        state = g;
    }
    player.buttons_count--;
}

} // namespace

void roll_benchmark_inputs_reset(uint32_t seed) {
    g_generator = Generator{};
    g_generator.started = 1;
    g_generator.state = seed;
}

void roll_benchmark_inputs(uint32_t words[2], uint64_t loop_frame) {
    if (!g_generator.started) roll_benchmark_inputs_reset(77);
    const int fight = roll_hooks.training_fight_running && roll_hooks.training_fight_running();
    for (int i = 0; i < 2; ++i) {
        Player& player = g_generator.players[i];
        // Both players advance even outside a fight, so the series depends on the number of calls
        // alone.
        advance(player);
        if (fight)
            words[i] = player.buttons | player.direction;
        else if (i == 0)
            words[i] = loop_frame % 40 == 0 ? 4 : loop_frame % 40 < 20 ? player.direction & 0xF0 : 0;
        else
            words[i] = (loop_frame + 7) % 40 == 0 ? 4 : 0;
    }
}
