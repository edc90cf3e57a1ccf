// The opening: its timeline on the clock (the lead-in, the scenes' thresholds, scene 3's flash
// layers, the title scene's texts, the hand-over), the clock itself, the camera paths and cases,
// the title scene's bounce, the entry sets, the objects' key tracks, and the determinism check.
#include "flow_fixture.h"
#include "draw/layers.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "game/flow/opening.h"
#include "runtime/game_tables.h"
#include "base/run_words.h"
#include <math.h>

namespace {

uint32_t bits(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

void set_clock(uint32_t t) {
    memcpy(gmem_opening_clock() + 28, &t, 4);
}

// Key lists put into a static table: entry i of its pointer table names list i, the lists laid
// from byte 128 of the same table (so that they are read inside it).
void put_lists(const char* name, uint8_t* table, const std::vector<std::vector<uint32_t>>& lists) {
    std::vector<uint8_t> bytes = kit_table_bytes(name);
    ASSERT_GE(bytes.size(), 256u) << name;
    size_t at = 128;
    for (size_t i = 0; i < lists.size(); ++i) {
        const uint8_t* p = lists[i].empty() ? nullptr : table + at;
        memcpy(bytes.data() + 8 * i, &p, sizeof p);
        ASSERT_LE(at + 4 * lists[i].size(), bytes.size());
        memcpy(bytes.data() + at, lists[i].data(), 4 * lists[i].size());
        at += 4 * lists[i].size();
    }
    ASSERT_EQ(kit_fill_table(name, bytes.data(), bytes.size()), 1) << name;
}

class FlowOpening : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        kit_run_frames(7);
        obj_free_all();
        game()->mode_flags = MODE_FLAGS_ATTRACT;
        const uint8_t opening[4] = {1, 2, 0, 0};
        memcpy(game()->mode, opening, 4);
        memset(game()->phase, 0, 4);
        gmem_title_flag()[0] = 1; // the prompt shown, as the attract's set-up leaves it
        gmem_title_flag()[1] = 20;
    }
    // An object of an opening kind on list 0, of the type and item given.
    static ObjectView* piece(int kind, int type, int item, int picture = 0) {
        ObjectView* o = view(obj_alloc(nullptr, 0, LINK_END));
        o->routine = kind;
        o->number = uint8_t(type);
        o->item = uint8_t(item);
        o->picture = uint16_t(picture);
        o->opening_model = uint8_t(picture);
        return o;
    }
    static bool alive(const ObjectView* o) {
        for (int l = 0; l < 10; ++l)
            for (ObjectView* p : list(l))
                if (p == o) return true;
        return false;
    }
    static void run(ObjectView* o) {
        ObjectKindTable[o->routine](reinterpret_cast<Object*>(o), uint32_t(o->routine));
    }
    static std::vector<int32_t> layers(void) {
        const DrawLayerQueue* q = draw_layer_queue();
        return std::vector<int32_t>(q->scene_layers, q->scene_layers + q->scene_layer_count);
    }
};

// The first frame f after the start whose clock (16,684 f) is past t.
int past(uint32_t t) {
    return int(t / 16684) + 1;
}

TEST_F(FlowOpening, TheScenesFollowTheClockToTheHandOver) {
    // The set-up (once no file is pending), then 240 frames of lead-in, then the start.
    std::vector<int> step_at(16, -1);
    int frame = 0;
    std::vector<int> sounding; // the lead-in's screen word 2 on the frames that sent sound words
    for (; frame < 400 && game()->mode[2] < 3; ++frame) {
        const uint8_t before = game()->mode[2];
        const int16_t w = flow_screen_word(2);
        const size_t words = kit_sound_words().size();
        kit_run_frames(1);
        if (game()->mode[2] != before) step_at[game()->mode[2]] = frame;
        if (before == 1 && kit_sound_words().size() != words) sounding.push_back(w);
    }
    EXPECT_EQ(sounding, std::vector<int>{239}) << "track 12 asked and everything silenced at 239 alone";
    ASSERT_EQ(game()->mode[2], 3);
    EXPECT_EQ(step_at[2] - step_at[1], 240);
    EXPECT_EQ(step_at[3] - step_at[2], 1);
    EXPECT_EQ(opening_clock(), 0u);

    // The f-th frame after the start reads 16,684 f; each stage change falls on its threshold.
    struct Change {
        int f;
        uint8_t step, phase;
    };
    std::vector<Change> changes;
    std::vector<int> layers_3;
    int texts_at_60 = -1, texts_at_61 = -1, end_frame = -1;
    for (int f = 1; f < 4000 && game()->mode[1] == 2; ++f) {
        const uint8_t step = game()->mode[2], phase = game()->phase[2];
        kit_run_frames(1);
        if (game()->mode[1] != 2) {
            end_frame = f;
            break;
        }
        if (f < 1000) {
            ASSERT_EQ(opening_clock(), 16684u * uint32_t(f)) << f;
        }
        if (game()->mode[2] != step || game()->phase[2] != phase)
            changes.push_back({f, game()->mode[2], game()->phase[2]});
        if (step == 7) {
            const std::vector<int32_t> l = layers();
            ASSERT_EQ(l.size(), 1u);
            int n = 0;
            const uint32_t flashes[11] = {27692572, 28130360, 29005938, 29443726, 29881514, 30319302,
                                          31218826, 31668587, 32118348, 32568109, 33467633};
            while (n < 11 && opening_clock() >= flashes[n])
                ++n;
            EXPECT_EQ(l[0], n % 2 ? 4 : 3) << f;
            layers_3.push_back(l[0]);
        }
        if (step == 13 && flow_screen_word(2) == 60) texts_at_60 = draw_layer_queue()->scene_text_count;
        if (step == 13 && flow_screen_word(2) == 61) texts_at_61 = draw_layer_queue()->scene_text_count;
    }
    auto first = [&](uint8_t step, uint8_t phase) {
        for (const Change& c : changes)
            if (c.step == step && c.phase == phase) return c.f;
        return -1;
    };
    EXPECT_EQ(first(3, 1), 185) << "scene 1's sound";
    EXPECT_EQ(first(3, 1), past(3083577));
    EXPECT_EQ(first(3, 2), 1169) << "scene 1's fade out";
    EXPECT_EQ(first(4, 0), 1169 + 7) << "six frames more";
    EXPECT_EQ(first(5, 1), past(26650326));
    EXPECT_EQ(first(6, 0), past(26650326) + 9);
    EXPECT_EQ(first(7, 1), past(34650254));
    EXPECT_EQ(first(9, 1), past(39175928));
    EXPECT_EQ(first(11, 1), past(41842928));
    EXPECT_EQ(first(13, 1), past(42499999));
    EXPECT_EQ(first(13, 2), past(46016922));
    EXPECT_EQ(first(13, 3), past(49499999));
    EXPECT_EQ(first(13, 4), past(49499999) + 591) << "590 frames more, then the fade";
    EXPECT_EQ(first(14, 0), past(49499999) + 591 + 9);
    EXPECT_EQ(end_frame, past(49499999) + 591 + 10) << "the end step hands over";
    EXPECT_EQ(game()->mode[1], 3);
    EXPECT_EQ(game()->mode[2], 0);
    ASSERT_FALSE(layers_3.empty());
    EXPECT_EQ(layers_3.back(), 4) << "after the last flash time";
    EXPECT_EQ(texts_at_60, 0) << "nothing printed up to the title scene's 60th frame";
    EXPECT_EQ(texts_at_61, 3) << "the two copyright lines and the prompt";
}

TEST_F(FlowOpening, TheClockIsTheDistanceFromItsStartAndGrowsWhenTheTimerRunsBack) {
    struct Case {
        int64_t frames_moved; // loop frames between the start and the frame's read
        uint32_t expected;
    };
    // One read a frame adds one count a frame: 16,684 a frame in the opening.
    const Case cases[] = {{1, 16684}, {10, 10 * 16683 + 1}, {-1, 16683 - 1}, {-100, 100 * 16683 - 1}};
    for (const Case& c : cases) {
        app_counters.loop_frames = 1000;
        game()->mode[2] = 2;
        flow_opening(); // the start reads the timer once
        ASSERT_EQ(game()->mode[2], 3);
        app_counters.loop_frames = uint64_t(1000 + c.frames_moved);
        game()->mode[2] = 14; // a step that reads the clock and nothing else
        flow_opening();
        EXPECT_EQ(opening_clock(), c.expected) << c.frames_moved;
        game()->mode[1] = 2;
    }
}

// Camera paths on a fixture table: path 0's times at word 0, eyes at 10, targets at 40.
class FlowOpeningCameras : public FlowOpening {
  protected:
    void SetUp() override {
        FlowOpening::SetUp();
        words.assign(8388 / 4, 0);
    }
    void key(int path_times, int path_eyes, int path_targets, int k, uint32_t time, float eye, float target) {
        words[path_times + k] = time;
        for (int i = 0; i < 3; ++i) {
            words[path_eyes + 3 * k + i] = bits(eye + float(i));
            words[path_targets + 3 * k + i] = bits(target + float(i));
        }
    }
    void fill() { ASSERT_EQ(kit_fill_table("opening_camera_words", words.data(), 8388), 1); }
    std::vector<uint32_t> words;
};

TEST_F(FlowOpeningCameras, APathInterpolatesTakesAReachedKeyAtOnceAndHoldsItsLastKey) {
    key(0, 10, 40, 0, 0, 0, 100);
    key(0, 10, 40, 1, 1000, 10, 200);
    key(0, 10, 40, 2, 2000, 30, 400);
    key(0, 10, 40, 3, 2000, 50, 600); // equal times: taken at once, no division
    words[4] = OPENING_CLOCK_END;
    fill();
    struct Case {
        uint32_t clock;
        int catch_up;
        uint8_t key_before, key_after;
        float eye_x;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0},        // key 0's time equals the clock: taken at once
        {500, 0, 1, 1, 5},      // halfway to key 1
        {1000, 0, 1, 2, 10},    // exactly key 1
        {1500, 0, 2, 2, 20},    // halfway to key 2
        {2000, 0, 2, 3, 30},    // key 2, one step without catch-up
        {2000, 1, 2, 4, 50},    // with catch-up through the equal time to key 3
        {9000, 1, 4, 4, 50},    // at the end mark: the last key held
        {9000, 0, 255, 255, 0}, // a key byte past what a path holds (a loaded state): never past it
    };
    for (const Case& c : cases) {
        set_clock(c.clock);
        Camera* camera = matchobj_camera(0);
        uint8_t k = c.key_before;
        EXPECT_EQ(opening_camera_follow(camera, 0, &k, 0, c.catch_up), 1);
        EXPECT_EQ(k, c.key_after) << c.clock;
        if (c.key_before < 255) {
            EXPECT_FLOAT_EQ(camera->position[0], c.eye_x) << c.clock;
            EXPECT_FLOAT_EQ(camera->target[2], c.eye_x * 10 + 100 + 2) << c.clock;
        }
    }
}

TEST_F(FlowOpeningCameras, TheZeroDataNeverWalksAKeyPastTheTable) {
    fill(); // every time 0: no end mark anywhere
    set_clock(0xFFFFFFF0u);
    for (int path = 0; path < OPENING_CAMERA_PATHS; ++path) {
        uint8_t k = 0;
        for (int n = 0; n < 400; ++n)
            opening_camera_follow(matchobj_camera(1), path, &k, 1, n % 2);
        // The key held is the last one the byte and the table can hold.
        const OpeningPath p = opening_camera_path(path);
        if (p.times >= 0) {
            EXPECT_LE(p.eyes + 3 * (k - 1) + 3, 8388 / 4) << path;
            EXPECT_LE(p.targets + 3 * (k - 1) + 3, 8388 / 4) << path;
        }
    }
    for (int n = 0; n < 400; ++n)
        opening_cameras(n % 12);
    SUCCEED();
}

TEST_F(FlowOpeningCameras, TheCasesSetTheirFieldsOfViewTurnsAndRolls) {
    // Path 3's first turn (its turns at word 484) and path 5's (1035).
    words[484] = bits(10.0f);
    words[1035] = bits(-90.0f);
    fill();
    opening_cameras(0);
    EXPECT_FLOAT_EQ(matchobj_camera(0)->fov_degrees, 60);
    EXPECT_FLOAT_EQ(matchobj_camera(1)->fov_degrees, 60);
    EXPECT_FLOAT_EQ(matchobj_camera(2)->fov_degrees, 60);
    EXPECT_FLOAT_EQ(matchobj_camera(3)->fov_degrees, 55);
    opening_cameras(2);
    EXPECT_FLOAT_EQ(matchobj_camera(0)->fov_degrees, 55);
    EXPECT_FLOAT_EQ(matchobj_camera(0)->turn_degrees, 10);
    EXPECT_FLOAT_EQ(matchobj_camera(1)->fov_degrees, 140);
    EXPECT_EQ(matchobj_camera(1)->roll, 1820u);
    opening_cameras(3);
    EXPECT_EQ(matchobj_camera(0)->roll, 1820u) << "10 degrees: 1820.94 rounded down";
    opening_cameras(8);
    EXPECT_FLOAT_EQ(matchobj_camera(0)->turn_degrees, -90);
    EXPECT_FLOAT_EQ(matchobj_camera(1)->turn_degrees, -90);
    struct Turn {
        float degrees;
        uint32_t roll;
    };
    const Turn turns[] = {
        {0, 0},  {90, 16384}, {-90, uint32_t(-16384 + 1)}, {1e12f, 0x7FFFFFFF}, {-1e12f, 0x80000000u},
        {NAN, 0}};
    for (const Turn& t : turns) {
        Camera* c = matchobj_camera(2);
        c->turn_degrees = t.degrees;
        opening_camera_turn(c);
        EXPECT_EQ(c->roll, t.roll) << t.degrees;
    }
}

TEST_F(FlowOpening, TheTitleScenesCameraSwaysAndBouncesFrameByFrame) {
    opening_cameras(10);
    Camera* flat = matchobj_camera(1);
    EXPECT_FLOAT_EQ(flat->fov_degrees, 90);
    EXPECT_FLOAT_EQ(flat->position[2], 1);
    // The bounce: speeds by lift key (frames 1, 60 ... 69).
    const float heights[11] = {0, 0, -3.21f, 4.0f, 1.01f, -1.61f, 2.03f, -2.05f, 3.44f, -2.88f, 0};
    float sway = 0;
    for (int f = 1; f <= 300; ++f) {
        const float y = flat->position[1], ty = flat->target[1];
        opening_cameras(11);
        const float speed = f >= 60 && f <= 69 ? heights[f - 59] : 0.0f;
        EXPECT_NEAR(flat->position[1] - y, speed, 1e-4) << f;
        EXPECT_NEAR(flat->target[1] - ty, speed, 1e-4) << f;
        sway += 0.6f;
        if (!(sway < 360)) sway -= 360;
        const double c =
            cos(double(uint16_t(int32_t(sway * 65536.0f / 360.0f + 0.5f))) * 2 * 3.14159265358979 / 65536.0);
        EXPECT_NEAR(matchobj_camera(0)->position[1], (c * 250 + 860) * 10, 1.0) << f;
    }
    // Camera 0's frames run through the title frames and start again at frame 1, key 1.
    EXPECT_GE(matchobj_camera(0)->frames, 1);
    EXPECT_LT(matchobj_camera(0)->frames, 240);
}

TEST_F(FlowOpening, AnEntrySetMakesItsRowsOnItsListUntilItsTableEnds) {
    // Set 0: two rows (kind 26, list 0). The rows live in another table of the image.
    std::vector<uint8_t> rows = kit_table_bytes("opening_values_3");
    const uint8_t set0[16] = {3, 1, 2, 4, 5, 6, 7, 8, 9, 6, 0, 0, 1, 200, 0, 0};
    memcpy(rows.data(), set0, 16);
    ASSERT_EQ(kit_fill_table("opening_values_3", rows.data(), rows.size()), 1);
    std::vector<uint8_t> entries(120, 0);
    const uint8_t* at = game_table_opening_values_3();
    memcpy(entries.data(), &at, 8);
    // Set 1 (43 rows) starts 16 bytes before its table's end: two rows are made.
    const uint8_t* near_end = game_table_opening_values_3() + rows.size() - 16;
    memcpy(entries.data() + 8, &near_end, 8);
    ASSERT_EQ(kit_fill_table("opening_entries", entries.data(), 120), 1);

    opening_spawn_entries(0);
    const std::vector<ObjectView*> made = list(0);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->routine, 26);
    EXPECT_EQ(made[0]->picture, 3);
    EXPECT_EQ(made[0]->opening_model, 3);
    EXPECT_EQ(made[0]->number, 1);
    EXPECT_EQ(made[0]->item, 2);
    EXPECT_EQ(made[0]->kind, 4);
    EXPECT_EQ(made[0]->character, 5);
    EXPECT_EQ(made[0]->opening_values[0], 6);
    EXPECT_EQ(made[0]->opening_values[2], 8);
    EXPECT_EQ(made[1]->number, 6);
    EXPECT_EQ(made[1]->opening_values[0], 200) << "widened unsigned";
    opening_spawn_entries(1);
    EXPECT_EQ(list(4).size(), 2u);
    // Sets without data, and set numbers past the fifteen, make nothing.
    opening_spawn_entries(2);
    opening_spawn_entries(15);
    opening_spawn_entries(-1);
    EXPECT_EQ(list(3).size(), 0u);
}

// A clock track of brightness keys (kind 26 type 0, item 0): {time, value} rows.
struct TrackCase {
    const char* what;
    std::vector<uint32_t> keys;
    std::vector<std::pair<uint32_t, float>> clock_grey; // clock, grey (-1: invisible and idle, -2: freed)
};

TEST_F(FlowOpening, ClockTracksWaitTakeEqualTimesAtOnceAndEndAtTheirMark) {
    const float IDLE = -1, FREED = -2;
    const TrackCase cases[] = {
        {"interpolated",
         {1000, bits(0.5f), 2000, bits(1.0f), 3000, bits(0.0f), OPENING_CLOCK_END},
         {{0, IDLE}, {999, IDLE}, {1000, 0.5f}, {1500, 0.75f}, {2000, 1.0f}, {2500, 0.5f}, {3000, FREED}}},
        {"equal times",
         {0, bits(0.2f), 100, bits(0.4f), 100, bits(0.6f), 200, bits(0.8f), OPENING_CLOCK_END},
         {{0, 0.2f}, {50, 0.3f}, {100, 0.6f}, {150, 0.7f}}},
        {"a list without its end mark ends at its table's end",
         {0, bits(0.2f), 100, bits(0.4f)},
         {{0, 0.2f}, {50, 0.3f}, {100, FREED}}},
        {"no key at all", {OPENING_CLOCK_END}, {{0, IDLE}, {5000000, IDLE}}},
    };
    for (const TrackCase& c : cases) {
        std::vector<uint32_t> keys = c.keys;
        if (std::string(c.what).find("without") != std::string::npos) {
            // The list ends exactly at the table's end.
            std::vector<uint8_t> bytes = kit_table_bytes("opening_values_1");
            const size_t at = bytes.size() - 4 * keys.size();
            const uint8_t* p = game_table_opening_values_1() + at;
            memset(bytes.data(), 0, bytes.size());
            memcpy(bytes.data(), &p, 8);
            memcpy(bytes.data() + at, keys.data(), 4 * keys.size());
            ASSERT_EQ(kit_fill_table("opening_values_1", bytes.data(), bytes.size()), 1);
        } else {
            put_lists("opening_values_1", game_table_opening_values_1(), {keys});
        }
        obj_free_all();
        ObjectView* o = piece(26, 0, 0);
        for (const auto& step : c.clock_grey) {
            set_clock(step.first);
            run(o);
            if (step.second == FREED) {
                EXPECT_FALSE(alive(o)) << c.what << " at " << step.first;
                break;
            }
            ASSERT_TRUE(alive(o)) << c.what << " at " << step.first;
            if (step.second == IDLE) {
                EXPECT_EQ(o->active, 0) << c.what;
                EXPECT_EQ(o->substate, 0) << c.what;
                EXPECT_EQ(o->draw_flags, 0u) << c.what << ": nothing else done";
                continue;
            }
            EXPECT_EQ(o->active, 1) << c.what;
            EXPECT_NEAR(o->colour[1], step.second, 1e-6) << c.what << " at " << step.first;
            EXPECT_EQ(o->colour[1], o->colour[3]);
            EXPECT_EQ(o->draw_flags & 0x410u, 0x410u);
        }
    }
}

// The step tracks take a key's own values on the frame the clock passes it, and interpolate only
// between keys; the last key passed before the end mark frees the piece.
TEST_F(FlowOpening, StepTracksTakeAPassedKeysOwnValuesAndInterpolateOnlyBetweenKeys) {
    struct Case {
        int kind, type;
        const char* table;
        uint8_t* (*address)(void);
        bool by_item;   // a table of lists by item (else one list at the table's start)
        uint32_t width; // words a key row
    };
    // Keys at 0, 1000, 2000 and 3000, every value column 1, 3, 5 and 7.
    const Case cases[] = {
        {27, 4, "opening_sizes_2", game_table_opening_sizes_2, true, 5},
        {27, 6, "opening_values_2", game_table_opening_values_2, true, 2},
        {29, 1, "opening_tilts_4", game_table_opening_tilts_4, false, 5},
        {29, 2, "opening_sizes_4", game_table_opening_sizes_4, true, 4},
        {29, 3, "opening_sizes_4", game_table_opening_sizes_4, true, 4},
        {29, 4, "opening_sizes_4", game_table_opening_sizes_4, true, 4},
        {29, 5, "opening_paths_4", game_table_opening_paths_4, true, 7},
        {29, 11, "opening_paths_4", game_table_opening_paths_4, true, 7},
    };
    const auto shown = [](const Case& c, const ObjectView* o) {
        if (c.kind == 29 && (c.type == 3 || c.type == 4)) return o->x;
        if (c.kind == 29 && c.type == 1) return o->rotation[0];
        if (c.kind == 27 && c.type == 6) return o->scale[1];
        return o->scale[0];
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.type));
        std::vector<uint32_t> keys;
        for (uint32_t k = 0; k < 4; ++k) {
            keys.push_back(1000 * k);
            for (uint32_t w = 1; w < c.width; ++w)
                keys.push_back(bits(float(2 * k + 1)));
        }
        keys.push_back(OPENING_CLOCK_END);
        for (uint32_t w = 1; w < c.width; ++w)
            keys.push_back(0);
        std::vector<uint8_t> bytes = kit_table_bytes(c.table);
        std::fill(bytes.begin(), bytes.end(), 0);
        ASSERT_EQ(kit_fill_table(c.table, bytes.data(), bytes.size()), 1);
        if (c.by_item) {
            put_lists(c.table, c.address(), {keys});
        } else {
            memcpy(bytes.data(), keys.data(), 4 * keys.size());
            ASSERT_EQ(kit_fill_table(c.table, bytes.data(), bytes.size()), 1);
        }
        obj_free_all();
        ObjectView* o = piece(c.kind, c.type, 0, 1);
        const struct {
            uint32_t clock;
            float value; // -1: freed
        } frames[] = {{0, 1}, {500, 2}, {1500, 3}, {1750, 4.5f}, {2100, 5}, {2600, 6.2f}, {3000, -1}};
        for (const auto& f : frames) {
            set_clock(f.clock);
            run(o);
            if (f.value < 0) {
                EXPECT_FALSE(alive(o)) << f.clock;
                break;
            }
            ASSERT_TRUE(alive(o)) << f.clock;
            EXPECT_FLOAT_EQ(shown(c, o), f.value) << f.clock;
        }
    }
}

// Kind 29 type 7 scales by its frame keys of opening_sizes_4 (by item) {frame, sx, sy, sz}; type 8
// by those of opening_paths_4 {frame, sx, sy, sz, dx, dy, dz}.
TEST_F(FlowOpening, TheFourthScenesFramePiecesReadTheirOwnTables) {
    put_lists("opening_sizes_4", game_table_opening_sizes_4(),
              {{0, bits(2), bits(3), bits(4), 10, bits(4), bits(5), bits(6), OPENING_FRAME_END}});
    put_lists("opening_paths_4", game_table_opening_paths_4(),
              {{0, bits(7), bits(8), bits(9), 0, 0, 0, 10, bits(9), bits(10), bits(11), 0, 0, 0,
                OPENING_FRAME_END}});
    ObjectView* sized = piece(29, 7, 0);
    ObjectView* moved = piece(29, 8, 0);
    run(sized);
    run(moved);
    EXPECT_FLOAT_EQ(sized->scale[0], 2);
    EXPECT_FLOAT_EQ(sized->scale[2], 4);
    EXPECT_FLOAT_EQ(moved->scale[0], 7);
    for (int f = 0; f < 5; ++f) {
        run(sized);
        run(moved);
    }
    EXPECT_FLOAT_EQ(sized->scale[1], 4) << "half way from 3 to 5 at frame 5";
    EXPECT_FLOAT_EQ(moved->scale[1], 9);
}

TEST_F(FlowOpening, TheSecondScenesRiseHoldsItsOneHeightAndTheRevealStepsOrShowsAtOnce) {
    // Kind 27 type 1, item 0: brightness keys past the first; the rise keeps the table's value 0
    // (the one value the heights hold) for every key.
    put_lists("opening_values_2", game_table_opening_values_2(),
              {{0, bits(0.5f), 1000, bits(1.0f), 2000, bits(0.0f), 3000, bits(0.5f), OPENING_CLOCK_END}});
    std::vector<uint8_t> heights = kit_table_bytes("opening_heights_2");
    const float values[3] = {5.0f, 9.0f, 13.0f};
    memcpy(heights.data(), values, sizeof values);
    ASSERT_EQ(kit_fill_table("opening_heights_2", heights.data(), heights.size()), 1);
    ObjectView* riser = piece(27, 1, 0);
    for (uint32_t t : {0u, 500u, 1500u, 2500u}) {
        set_clock(t);
        run(riser);
        ASSERT_TRUE(alive(riser));
        EXPECT_FLOAT_EQ(riser->y, 5.0f) << t;
    }

    // Kind 26 type 3: alpha rises by 1 / (timer - clock at the start); a zero difference shows
    // it at once; from the third word's time it is whole and alpha blending is off.
    struct Case {
        uint32_t third;
        float after_start, after_two_more;
    };
    const Case cases[] = {{0x10000u + 1100, 0.001f, 0.003f}, {0x10000u + 100, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        put_lists("opening_keys_1", game_table_opening_keys_1(),
                  {{100, 0, c.third, OPENING_CLOCK_END, 0, 0}});
        obj_free_all();
        ObjectView* o = piece(26, 3, 0);
        set_clock(50);
        run(o);
        EXPECT_EQ(o->active, 0) << "before its first key";
        set_clock(100);
        run(o);
        EXPECT_NEAR(o->colour[0], c.after_start, 1e-6) << c.third;
        EXPECT_EQ(o->timer, 1100 - (c.third == 0x10000u + 100 ? 1000 : 0));
        set_clock(101);
        run(o);
        set_clock(102);
        run(o);
        EXPECT_NEAR(o->colour[0], c.after_two_more, 1e-6) << c.third;
        EXPECT_TRUE(o->draw_flags & 0x20);
        set_clock(c.third);
        run(o);
        EXPECT_FLOAT_EQ(o->colour[0], 1.0f);
        EXPECT_FALSE(o->draw_flags & 0x20);
    }
}

TEST_F(FlowOpening, TheFifthScenesSpawnerAndBurstMakeTheirPiecesAtTheirTimes) {
    // Spawn rows {time, x, y, z} ending at 9999; the row at the special moment makes pictures 11
    // and 12, the others 48 and 49.
    std::vector<uint8_t> spawns = kit_table_bytes("opening_spawns_5");
    const uint32_t rows[] = {100,     bits(1), bits(2), bits(3),          200,
                             bits(4), bits(5), bits(6), OPENING_FRAME_END};
    memcpy(spawns.data(), rows, sizeof rows);
    ASSERT_EQ(kit_fill_table("opening_spawns_5", spawns.data(), spawns.size()), 1);
    std::vector<uint8_t> moments = kit_table_bytes("opening_special_moments_5");
    const uint32_t special = 200;
    memcpy(moments.data(), &special, 4);
    ASSERT_EQ(kit_fill_table("opening_special_moments_5", moments.data(), moments.size()), 1);
    ObjectView* spawner = piece(30, 1, 0);
    auto made = [&] {
        std::vector<int> pictures;
        for (ObjectView* o : list(0))
            if (o != spawner && o->routine == 30 && o->number == 2) pictures.push_back(o->picture);
        return pictures;
    };
    set_clock(50);
    run(spawner);
    EXPECT_TRUE(made().empty());
    set_clock(150);
    run(spawner);
    EXPECT_EQ(made(), (std::vector<int>{48, 49}));
    EXPECT_FLOAT_EQ(list(0).back()->x, 1);
    set_clock(250);
    run(spawner);
    EXPECT_EQ(made(), (std::vector<int>{48, 49, 11, 12}));
    EXPECT_FLOAT_EQ(list(0).back()->z, 6);
    EXPECT_FALSE(alive(spawner)) << "freed at its end mark";

    // The burst: at its moment five type-7 pieces (pictures 6-10) on list 1, and its own scale.
    put_lists("opening_moments_5", game_table_opening_moments_5(), {{300, bits(7), bits(8), bits(9)}});
    obj_free_all();
    ObjectView* burst = piece(30, 4, 0);
    set_clock(299);
    run(burst);
    EXPECT_TRUE(list(1).empty());
    set_clock(300);
    run(burst);
    ASSERT_EQ(list(1).size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list(1)[i]->picture, 6 + i);
        EXPECT_EQ(list(1)[i]->item, i);
        EXPECT_EQ(list(1)[i]->number, 7);
        EXPECT_FLOAT_EQ(list(1)[i]->y, 8);
    }
    EXPECT_FLOAT_EQ(burst->scale[1], 0);
    for (int f = 0; f < 10; ++f)
        run(burst);
    EXPECT_NEAR(burst->scale[1], 7, 1e-4) << "0.7 a frame for 10 frames";
    for (int f = 0; f < 20; ++f)
        run(burst);
    EXPECT_NEAR(burst->scale[1], 10, 1e-4) << "then 0.15 a frame for 20";
    EXPECT_NEAR(burst->colour[0], 0, 1e-4) << "while alpha falls by 0.05";
    run(burst);
    EXPECT_FALSE(alive(burst));
}

TEST_F(FlowOpening, TheTitleScenesPulseAndGrowingPiecesRunTheirFrames) {
    put_lists("opening_places_6", game_table_opening_places_6(), {{3, bits(1), bits(2), bits(3)}});
    flow_set_screen_word(2, 2);
    ObjectView* pulse = piece(31, 7, 0, 5);
    ObjectView* grow = piece(31, 8, 0, 5);
    run(pulse);
    run(grow);
    EXPECT_EQ(pulse->active, 0) << "before its frame";
    flow_set_screen_word(2, 3);
    run(pulse);
    run(grow);
    EXPECT_EQ(pulse->active, 1);
    EXPECT_FLOAT_EQ(pulse->x, 10) << "its place x 10";
    EXPECT_FLOAT_EQ(pulse->colour[1], 0.9f);
    EXPECT_EQ(pulse->blend_source, 4);
    EXPECT_EQ(pulse->blend_destination, 1);
    EXPECT_FLOAT_EQ(grow->x, 1);
    EXPECT_FLOAT_EQ(grow->scale[0], 30);
    // The pulse: down 1/60 a frame, 0 on the 60th, then up to 0.99 on the 60th.
    std::vector<float> greys;
    for (int f = 1; f <= 121; ++f) {
        run(pulse);
        if (f == 1 || f == 59 || f == 60 || f == 61 || f == 119 || f == 120 || f == 121)
            greys.push_back(pulse->colour[1]);
    }
    const float expected[] = {0.9f - 1.0f / 60, 0.9f - 59.0f / 60, 0, 1.0f / 60, 59.0f / 60, 0.99f,
                              0.99f - 1.0f / 60};
    ASSERT_EQ(greys.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(greys[i], expected[i], 1e-4) << i;
    // The growing piece: 30 for 8 frames, then 8.25 and 0.25 a frame up to 10.
    std::vector<float> scales;
    for (int f = 1; f <= 16; ++f) {
        run(grow);
        scales.push_back(grow->scale[0]);
    }
    const float grown[] = {30, 30, 30, 30, 30, 30, 30, 8.25f, 8.5f, 8.75f, 9, 9.25f, 9.5f, 9.75f, 10, 10};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(scales[i], grown[i]) << i;
}

TEST_F(FlowOpening, TheTitleLogoLoopsItsTintAtMinusOneToKeyOneAndFrameOne) {
    const uint32_t LOOP = OPENING_LOOP_END;
    put_lists("opening_backs_6", game_table_opening_backs_6(),
              {{1, bits(0), bits(0), bits(0), 3, bits(1), bits(0.5f), bits(0.25f), LOOP}});
    ObjectView* o = piece(31, 1, 0);
    const float reds[] = {0, 0.5f, 0, 0.5f, 0, 0.5f};
    for (float red : reds) {
        run(o);
        ASSERT_TRUE(alive(o));
        EXPECT_FLOAT_EQ(o->colour[1], red) << "frame " << o->timer;
        EXPECT_FLOAT_EQ(o->colour[2], red / 2);
        EXPECT_LE(o->timer, 2);
    }
    EXPECT_FLOAT_EQ(o->scroll_u, 6.0f / 512.0f);
    EXPECT_FLOAT_EQ(o->y, -550);
}

TEST_F(FlowOpening, TheOverseasTitleSceneShowsItsOwnPicturesAndDropsItemTwo) {
    // Every piece appears at title frame 5 (its places row; its sizes keys from frame 5).
    put_lists(
        "opening_places_6", game_table_opening_places_6(),
        {{5, bits(1), bits(2), bits(3)}, {5, bits(1), bits(2), bits(3)}, {5, bits(1), bits(2), bits(3)}});
    put_lists("opening_sizes_6", game_table_opening_sizes_6(),
              {{5, bits(1), bits(1), bits(1), bits(1), 0, 0, 0, 50, bits(1), bits(1), bits(1), bits(1), 0, 0,
                0, OPENING_LOOP_END}});
    struct Case {
        uint8_t overseas;
        int type, item, picture, value2;
        bool kept;
        int picture_after;
    };
    const Case cases[] = {
        {1, 7, 0, 4, 0, true, 3},  {0, 7, 0, 4, 0, true, 4}, {1, 7, 0, 5, 0, true, 5},
        {1, 4, 0, 6, 1, true, 7},  {0, 4, 0, 6, 1, true, 6}, {1, 4, 0, 6, 0, true, 6},
        {1, 0, 2, 9, 0, false, 9}, {0, 0, 2, 9, 0, true, 9}, {1, 0, 1, 9, 0, true, 9},
    };
    for (const Case& c : cases) {
        obj_free_all();
        game()->overseas_version = c.overseas;
        flow_set_screen_word(2, 5);
        ObjectView* o = piece(31, c.type, c.item, c.picture);
        o->opening_values[2] = c.value2;
        run(o);
        EXPECT_EQ(alive(o), c.kept) << c.type << " " << c.item << " overseas " << int(c.overseas);
        if (!c.kept) continue;
        EXPECT_EQ(o->active, 1);
        EXPECT_EQ(o->picture, c.picture_after) << c.type << " overseas " << int(c.overseas);
        EXPECT_EQ(o->opening_model, c.picture_after);
    }
}

// The opening from its set-up, the save falling in scene 1 with its objects alive.
void opening_setup_scenario(void) {
    std::vector<uint32_t> keys = {0, bits(0.1f), 5000000, bits(0.9f), OPENING_CLOCK_END};
    put_lists("opening_values_1", game_table_opening_values_1(), {keys, keys, keys});
    std::vector<uint8_t> rows = kit_table_bytes("opening_values_3");
    const uint8_t set[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 6, 2, 0, 0, 0, 0, 0};
    memcpy(rows.data(), set, 24);
    kit_fill_table("opening_values_3", rows.data(), rows.size());
    std::vector<uint8_t> entries(120, 0);
    const uint8_t* at = game_table_opening_values_3();
    for (int n = 0; n < 4; ++n)
        memcpy(entries.data() + 8 * n, &at, 8);
    kit_fill_table("opening_entries", entries.data(), 120);
}

KitPads opening_pads(uint64_t frame) {
    GameStateView* g = view(game_state());
    if (frame == 8) {
        const uint8_t opening[4] = {1, 2, 0, 0};
        memcpy(g->mode, opening, 4);
        memset(g->phase, 0, 4);
        g->mode_flags = MODE_FLAGS_ATTRACT;
    }
    return KitPads{{0, 0}};
}

TEST_F(FlowOpening, TheOpeningIsTheSameRunTwiceAndAcrossASaveState) {
    const KitScenario scenario = {"opening", opening_setup_scenario, opening_pads};
    const KitCheck twice = kit_check_twice(scenario, 1400);
    EXPECT_TRUE(twice.equal) << twice.report;
    const KitCheck saved = kit_check_save_load(scenario, 700, 300);
    EXPECT_TRUE(saved.equal) << saved.report;
}

} // namespace
