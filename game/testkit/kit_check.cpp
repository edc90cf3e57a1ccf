// The determinism check: two runs of a scenario, or a run against a save loaded into a fresh
// program, compared byte for byte over the committed GameMemory and the main loop's place.
#include "game/testkit/kit.h"
#include "game/testkit/kit_regions.h"
#include "game/fighters/fighter.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "game/flow/menu_words.h"
#include "game/flow/scene.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "runtime/state.h"
#include "base/run_words.h"
#include "base/tests/test_files.h"
#include <stdio.h>
#include <string.h>

namespace {

// "Record.field" (with the record's index where it repeats) for an offset inside a record.
std::string field_at(uint32_t offset) {
    // The first region that holds the offset decides the name, so where two regions overlap the
    // order of KIT_REGIONS matters.
    for (const KitRegion& r : KIT_REGIONS) {
        const RecordFieldTable& table = records_field_tables[r.record];
        const uint32_t stride = kit_region_stride(r);
        if (offset < r.home || offset >= r.home + stride * r.count) continue;
        // A region is count records laid end to end, stride bytes apart. With a home of 0x1000 and
        // a stride of 0x40, offset 0x1085 gives index 2 and inside 5.
        const uint32_t index = (offset - r.home) / stride, inside = (offset - r.home) % stride;
        for (uint32_t i = 0; i < table.count; ++i) {
            const RecordField& f = table.fields[i];
            if (inside < f.offset || inside >= uint32_t(f.offset) + f.size) continue;
            char text[160];
            if (r.count > 1)
                snprintf(text, sizeof text, "%s %s%u.%s+%u", table.record, r.label, index, f.name,
                         inside - f.offset);
            else
                snprintf(text, sizeof text, "%s.%s+%u", table.record, f.name, inside - f.offset);
            return text;
        }
        // The byte is inside a record but no row of its field table covers it, so it is still
        // named by its record.
        return std::string(table.record) + " (no field)";
    }
    // An empty string tells kit_name_offset that no region holds the offset, and it then leaves
    // the brackets out.
    return std::string();
}

// Finds the area by a binary search for the first row that starts beyond the offset; the row
// before it is the candidate. The rows must stand in ascending order of offset. With rows at 0,
// 0x100 and 0x200, offset 0x1A0 ends with low at 2, so row 1 is taken and the text ends in "+160".
std::string area_at(uint32_t offset) {
    const MemoryArea* rows = records_memory_areas.rows;
    uint32_t low = 0, high = records_memory_areas.count;
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        if (rows[middle].offset <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    // No row starts at or before the offset. Without this return, low - 1 would wrap round and
    // index far outside the table.
    if (low == 0) return "no area";
    const MemoryArea& row = rows[low - 1];
    // The candidate starts early enough but may end before the offset, which then lies in a gap
    // between areas or after the last one.
    if (offset >= row.offset + row.size) return "no area";
    char text[96];
    snprintf(text, sizeof text, "%s+%u", row.name, offset - row.offset);
    return text;
}

// The records of the regions above, the bytes the check follows frame by frame.
std::vector<uint8_t> region_bytes(void) {
    std::vector<uint8_t> bytes;
    // The regions are joined in the order of KIT_REGIONS with nothing between them. region_offset
    // undoes this by walking the same order and sizes, so the two must change together.
    for (const KitRegion& r : KIT_REGIONS) {
        const uint32_t stride = kit_region_stride(r);
        bytes.insert(bytes.end(), gmem_base() + r.home, gmem_base() + r.home + size_t(stride) * r.count);
    }
    return bytes;
}

// The block offset of a byte of region_bytes.
uint32_t region_offset(size_t at) {
    // Takes off the size of each region passed until the index falls inside one. With regions of
    // 100 and 50 bytes, index 120 is byte 20 of the second.
    for (const KitRegion& r : KIT_REGIONS) {
        const uint32_t stride = kit_region_stride(r);
        const size_t size = size_t(stride) * r.count;
        if (at < size) return uint32_t(r.home + at);
        at -= size;
    }
    // Reached when the index is past the end of the joined regions; FrameWatch passes indices
    // below the size of region_bytes.
    return 0;
}

// The regions of a run frame by frame: their bytes after the first frame, then each later
// frame's changed bytes, so that a second run can be compared with any frame of the first.
struct FrameTrail {
    // first stays whole as the starting point of a replay, while last is the previous frame's
    // bytes, needed to find what changed.
    std::vector<uint8_t> first, last;
    // Entry k turns the bytes after frame k + 1 into those after frame k + 2, as (index into
    // region_bytes, new value). A trail of n frames thus has n - 1 entries, and a frame without
    // changes still adds an empty one to keep the count in step.
    std::vector<std::vector<std::pair<uint32_t, uint8_t>>> changes; // from frame 1 on
    void note(void) {
        std::vector<uint8_t> now = region_bytes();
        if (first.empty()) {
            first = now;
        } else {
            std::vector<std::pair<uint32_t, uint8_t>> changed;
            for (size_t i = 0; i < now.size(); ++i)
                if (now[i] != last[i]) changed.emplace_back(uint32_t(i), now[i]);
            changes.push_back(std::move(changed));
        }
        // Must come after the comparison above, which needs the previous frame's bytes, and it
        // empties now.
        last = std::move(now);
    }
};

// A second run compared with a trail frame by frame: the first frame whose regions differ and
// its differences, named.
struct FrameWatch {
    // Borrowed, not owned: it must be set before the first note and outlive the watch.
    const FrameTrail* trail = nullptr;
    // The first run's regions at the frame being compared, rebuilt by applying one entry of
    // changes a frame, so the first run need not be kept as a full copy per frame.
    std::vector<uint8_t> expected;
    int frames = 0;
    int first_frame = -1;
    std::vector<KitDiff> diffs;
    void note(void) {
        if (frames == 0)
            expected = trail->first;
        else if (size_t(frames - 1) < trail->changes.size())
            for (const auto& c : trail->changes[size_t(frames - 1)])
                expected[c.first] = c.second;
        ++frames;
        // Stops once a differing frame is found, so the differences shown all belong to that
        // frame, and also when the trail has run out. A trail of 3 frames has 2 entries: the third
        // note compares (2 > 2 is false), a fourth does not.
        if (first_frame >= 0 || size_t(frames - 1) > trail->changes.size()) return;
        const std::vector<uint8_t> now = region_bytes();
        for (size_t i = 0; i < now.size() && i < expected.size(); ++i) {
            if (now[i] == expected[i]) continue;
            // frames was already raised, so the reported number counts from 1.
            if (first_frame < 0) first_frame = frames;
            if (diffs.size() >= KIT_DIFFS_SHOWN) break;
            const uint32_t offset = region_offset(i);
            diffs.push_back(KitDiff{offset, expected[i], now[i], kit_name_offset(offset)});
        }
    }
};

// n frames of the scenario, the trail or the watch told after each.
void run_noting(int n, KitPadScript pads, FrameTrail* trail, FrameWatch* watch) {
    // Frames are run one at a time because the records must be read after each. The pad script
    // sees the same frame numbers as in one long run, since these count from kit_reset.
    for (int i = 0; i < n; ++i) {
        kit_run_frames(1, pads);
        if (trail) trail->note();
        if (watch) watch->note();
    }
}

// The watch's first differing frame added to a check.
void add_frame_report(KitCheck* check, const FrameWatch& watch, const char* counted_from) {
    if (watch.first_frame < 0) return;
    // The end states may agree although the records differed on the way; such a check counts as
    // unequal too.
    check->equal = 0;
    check->first_frame = watch.first_frame;
    char line[256];
    snprintf(line, sizeof line, "the records first differ after frame %d %s:\n", watch.first_frame,
             counted_from);
    check->report += line;
    for (const KitDiff& d : watch.diffs) {
        snprintf(line, sizeof line, "  %s: %u against %u\n", d.name.c_str(), d.first, d.second);
        check->report += line;
    }
}

// What is kept of a run at its end. It holds copies, because the next start resets the program the
// values came from.
struct Run {
    std::vector<uint8_t> memory;
    uint32_t place;
    std::string globals;
};

Run finish_run(void) {
    return Run{kit_memory_copy(), game_main_loop_place(), kit_program_globals()};
}

// The globals are compared as text, so a mismatch puts both whole texts in the report.
KitCheck compare_runs(const Run& a, const Run& b) {
    KitCheck check = kit_compare(a.memory, b.memory, a.place, b.place);
    if (a.globals != b.globals) {
        check.equal = 0;
        check.report +=
            "the game's globals outside GameMemory differ: " + a.globals + " against " + b.globals + "\n";
    }
    return check;
}

// The reset comes first, as it would otherwise wipe out the fixtures that the set-up places.
void start(const KitScenario& scenario) {
    kit_reset();
    if (scenario.setup) scenario.setup();
}

} // namespace

std::string kit_name_offset(uint32_t offset) {
    char head[16];
    snprintf(head, sizeof head, "0x%X ", offset);
    std::string name = head + area_at(offset);
    const std::string field = field_at(offset);
    if (!field.empty()) name += " (" + field + ")";
    return name;
}

// compare_runs sees these globals through this text alone: one that is not written here can differ
// unnoticed. The text must also stay below the buffer's 400 characters, since snprintf cuts off
// the rest.
std::string kit_program_globals(void) {
    FadeHold hold;
    scene_fade_hold_save(&hold);
    char text[400];
    snprintf(
        text, sizeof text,
        "fade hold (covered %d, %d frames), shake camera %u, pad extras %u %u, menu words %d %d %d %d %d, "
        "options asked %d (screen %d), options left to the menu %d, meter cues silent %u",
        int(hold.covered), int(hold.hold_frames), ShakeCamera, matchobj_pad_extras[0], matchobj_pad_extras[1],
        int(menu_options_return), int(menu_replays_return), int(menu_versus_return), int(menu_entered),
        int(menu_online_request), int(options_asked), int(options_asked_screen), int(options_menu_entered),
        meter_cues_silent);
    return text;
}

uint16_t kit_random_pair(void) {
    // The first byte is the high one: bytes 0x12, 0x34 give 0x1234. kit_set_random splits the pair
    // the same way.
    return uint16_t(gmem_random_state()[0] << 8 | gmem_random_state()[1]);
}

void kit_set_random(uint16_t pair) {
    gmem_random_state()[0] = uint8_t(pair >> 8);
    gmem_random_state()[1] = uint8_t(pair);
}

// Replays the generator from the kept pair until it reaches the present one, using the game's own
// random state as the workspace. Equal pairs give 0. A result of cap is ambiguous: the pair was
// met on the last draw allowed, or not at all.
int kit_draws_since(uint16_t kept, int cap) {
    const uint16_t now = kit_random_pair();
    kit_set_random(kept);
    int draws = 0;
    while (kit_random_pair() != now && draws < cap) {
        matchobj_random();
        ++draws;
    }
    // Puts the present pair back, so that counting does not shift the game's later draws.
    kit_set_random(now);
    return draws;
}

std::vector<uint8_t> kit_memory_copy(void) {
    // The copy begins at the block's start, so an index into it is also a block offset;
    // kit_compare relies on this to name differences.
    return std::vector<uint8_t>(gmem_base(), gmem_base() + GMEM_COMMITTED);
}

KitCheck kit_compare(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second,
                     uint32_t place_first, uint32_t place_second) {
    KitCheck check = {1, {}, place_first, place_second, std::string()};
    size_t differing = 0;
    // Copies of unequal length are compared over the shorter one, and the length alone then makes
    // the check unequal, even with 0 differing bytes counted.
    const size_t n = first.size() < second.size() ? first.size() : second.size();
    for (size_t i = 0; i < n; ++i) {
        if (first[i] == second[i]) continue;
        // Counts past the limit of shown differences, so the report gives the full number beside
        // the first few.
        ++differing;
        if (check.diffs.size() < KIT_DIFFS_SHOWN)
            check.diffs.push_back(KitDiff{uint32_t(i), first[i], second[i], kit_name_offset(uint32_t(i))});
    }
    char line[256];
    if (differing || first.size() != second.size()) {
        check.equal = 0;
        snprintf(line, sizeof line, "%zu bytes of the game memory differ; the first:\n", differing);
        check.report += line;
        for (const KitDiff& d : check.diffs) {
            snprintf(line, sizeof line, "  %s: %u against %u\n", d.name.c_str(), d.first, d.second);
            check.report += line;
        }
    }
    if (place_first != place_second) {
        check.equal = 0;
        snprintf(line, sizeof line, "the main loop stood at place %u against %u\n", place_first,
                 place_second);
        check.report += line;
    }
    return check;
}

KitCheck kit_check_twice(const KitScenario& scenario, int frames) {
    FrameTrail trail;
    start(scenario);
    run_noting(frames, scenario.pads, &trail, nullptr);
    // Taken before the second start, whose reset clears the memory this run left.
    const Run a = finish_run();
    FrameWatch watch;
    watch.trail = &trail;
    start(scenario);
    run_noting(frames, scenario.pads, nullptr, &watch);
    const Run b = finish_run();
    KitCheck check = compare_runs(a, b);
    add_frame_report(&check, watch, "of the runs");
    char line[160];
    // Written last and put in front, because add_frame_report can still turn equal to 0.
    snprintf(line, sizeof line, "%s: %d frames run twice: %s\n", scenario.name, frames,
             check.equal ? "equal" : "they differ");
    check.report = line + check.report;
    return check;
}

KitCheck kit_check_save_load(const KitScenario& scenario, int save_frame, int more_frames) {
    test_files::TempFolder folder("kit-state");
    const std::string path = folder / "check.state";
    std::string notes;
    char line[200];

    start(scenario);
    kit_run_frames(save_frame, scenario.pads);
    int saved_at = save_frame;
    // A save may be refused while the game stands inside a routine, so it is tried again a frame
    // later; a refusal at another place ends the check at once. With save_frame 300 the tries are
    // at 300 to 309, and a failure at 309 gives up, as 309 > 308.
    while (!state_save_file(path.c_str())) {
        if (game_main_loop_place() != MAIN_LOOP_INSIDE_ROUTINE || saved_at > save_frame + 8) {
            KitCheck failed = {0, {}, 0, 0, "the state could not be saved\n"};
            return failed;
        }
        snprintf(line, sizeof line, "frame %d stood inside a routine (place 3): saved a frame later\n",
                 saved_at);
        notes += line;
        kit_run_frames(1, scenario.pads);
        ++saved_at;
    }
    // Read at the save, before the straight run moves the count on. The loaded run takes it over
    // so that its pad script continues from the same frame number instead of 0.
    const uint64_t loop_frames = kit_loop_frames();
    // Begun after the save, so frame 1 in the report is the first frame after it.
    FrameTrail trail;
    run_noting(more_frames, scenario.pads, &trail, nullptr);
    const Run straight = finish_run();

    // The set-up runs again before the load, so the fixtures and the disc folder are there for the
    // frames that follow.
    start(scenario);
    if (!state_load_file(path.c_str())) {
        KitCheck failed = {0, {}, 0, 0, notes + "the state could not be loaded\n"};
        return failed;
    }
    // The frame loop's own count is not part of a state: it goes on from where the save was.
    app_counters.loop_frames = loop_frames;
    FrameWatch watch;
    watch.trail = &trail;
    run_noting(more_frames, scenario.pads, nullptr, &watch);
    const Run loaded = finish_run();

    KitCheck check = compare_runs(straight, loaded);
    add_frame_report(&check, watch, "after the save");
    snprintf(line, sizeof line, "%s: saved at frame %d, loaded in a fresh program, %d frames more: %s\n",
             scenario.name, saved_at, more_frames, check.equal ? "equal" : "they differ");
    check.report = line + notes + check.report;
    return check;
}
