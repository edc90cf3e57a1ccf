// The versus screen: the keyed tracks its parts move along, the team-order choice of each side,
// the screen's steps from the set-up to the match's start, and its parts on the image the
// program ships (no fixture) and on a small fixture of key lists and tracks.
#include "game/flow/tests/flow_fixture.h"
#include "game/flow/flow_views.h"
#include "game/flow/screens.h"
#include "runtime/game_data.h"
#include "runtime/gmem_ref.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "base/run_words.h"

namespace {

// Fixture key lists and tracks: the game reaches them by host address, so a test may place them
// in the game memory; here the win-quote load spot, which nothing on the versus screen uses.
class SpareTables {
  public:
    const uint8_t* put(const void* bytes, size_t n) {
        const std::vector<uint8_t> v(static_cast<const uint8_t*>(bytes),
                                     static_cast<const uint8_t*>(bytes) + n);
        const int32_t at = WIN_QUOTES + int32_t(used_);
        EXPECT_EQ(kit_put_loaded(at, v), 1);
        used_ += (n + 15) & ~size_t(15);
        return load_spot(at);
    }
    const int16_t* keys(const std::vector<int16_t>& k) {
        return reinterpret_cast<const int16_t*>(put(k.data(), 2 * k.size()));
    }
    const uint8_t* floats(const std::vector<float>& v) { return put(v.data(), 4 * v.size()); }

  private:
    enum : int32_t { WIN_QUOTES = 0x300000 };
    size_t used_ = 0;
};

// A table's first bytes, the rest kept.
void table_start(const char* name, const void* bytes, size_t n) {
    std::vector<uint8_t> table = kit_table_bytes(name);
    ASSERT_GE(table.size(), n) << name;
    memcpy(table.data(), bytes, n);
    ASSERT_EQ(kit_fill_table(name, table.data(), table.size()), 1) << name;
}

// A table of n host addresses, written whole.
void pointer_table(const char* name, const std::vector<const void*>& rows) {
    std::vector<uint8_t> bytes = kit_table_bytes(name);
    ASSERT_GE(bytes.size(), 8 * rows.size()) << name;
    memcpy(bytes.data(), rows.data(), 8 * rows.size());
    ASSERT_EQ(kit_fill_table(name, bytes.data(), bytes.size()), 1) << name;
}

struct Entry {
    uint16_t picture;
    uint8_t place, turn, key_list, part;
    int16_t start;
};
static_assert(sizeof(Entry) == 8, "a versus_entries row");

void entries(const std::vector<Entry>& rows) {
    std::vector<uint8_t> bytes = kit_table_bytes("versus_entries");
    ASSERT_EQ(bytes.size(), 54u * 8);
    memcpy(bytes.data(), rows.data(), 8 * rows.size());
    ASSERT_EQ(kit_fill_table("versus_entries", bytes.data(), bytes.size()), 1);
}

class FlowVersus : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        kit_run_frames(7);
        ASSERT_EQ(game()->mode[0], 1);
        to_versus();
    }
    void to_versus() {
        GameStateView* g = game();
        g->mode_flags = MODE_FLAGS_GAME;
        const uint8_t versus[4] = {2, 1, 2, 1};
        memcpy(g->mode, versus, 4);
        memset(g->phase, 0, 4);
        g->players_in = 1;
        g->players_entered = 1;
        g->play_mode = PLAY_ARCADE;
        for (int side = 0; side < 2; ++side) {
            FighterView* f = fighter(side);
            f->player_bit = uint8_t(1 << side);
            f->team_size = 1;
            f->order_substate = 0;
        }
        fighter(1)->computer = 1;
    }
    static int16_t clock() {
        int16_t t;
        memcpy(&t, game()->screen + 6, 2);
        return t;
    }
    static void set_clock(int16_t t) { memcpy(game()->screen + 6, &t, 2); }
    static const LayerObjects* lists() { return reinterpret_cast<const LayerObjects*>(gmem_layer_objects()); }
    // The versus parts on list 5, by part number (-1: all).
    static std::vector<ObjectView*> parts(int part = -1) {
        std::vector<ObjectView*> out;
        for (Object* o = lists()->first[SCREEN_PART_LIST]; o; o = view(o)->next)
            if (view(o)->routine == VERSUS_PART_KIND && (part < 0 || view(o)->kind == part))
                out.push_back(view(o));
        return out;
    }
    // A part made by hand on list 5 as the set-up makes them.
    static ObjectView* part(uint8_t number, uint8_t place, uint8_t turn, const int16_t* keys, int16_t start) {
        Object* object = obj_alloc(nullptr, SCREEN_PART_LIST, LINK_END);
        EXPECT_NE(object, nullptr);
        ObjectView* o = view(object);
        o->routine = VERSUS_PART_KIND;
        o->kind = number;
        o->number = place;
        o->item = turn;
        o->key_list = keys;
        o->timer = o->versus_timer = start;
        return o;
    }
    static Pad* pad(int i) { return reinterpret_cast<Pad*>(gmem_pad(i)); }
    SpareTables spare;
};

// ---- Keyed tracks.

TEST_F(FlowVersus, KeyFindGivesTheSegmentTheClockStandsIn) {
    const int16_t* keys = spare.keys({10, 20, 40, 0});
    int16_t closer = 5;
    EXPECT_EQ(scene_key_count(keys, &closer), 3);
    EXPECT_EQ(closer, 0);
    ObjectView* o = part(0, 0, 255, keys, 4);
    o->versus_keys = 2;
    struct Case {
        int16_t t;
        int key, timer, length;
    } cases[] = {
        {4, 0, 0, 6},                     // the start frame: before the first key
        {7, 0, 3, 6},                     // before the first key
        {10, 1, 0, 10},                   // on a key
        {25, 2, 5, 20},                   // between keys
        {39, 2, 19, 20}, {40, 2, 40, 40}, // on the last key: past it
        {90, 2, 90, 90},                  // past the last key
    };
    for (const Case& c : cases) {
        set_clock(c.t);
        scene_key_find(reinterpret_cast<Object*>(o), keys);
        EXPECT_EQ(o->key, c.key) << c.t;
        EXPECT_EQ(o->timer, c.timer) << c.t;
        EXPECT_EQ(o->second_timer, c.length) << c.t;
    }
    // A list without keys (the zero-filled data's every list) holds element 0.
    const int16_t* none = spare.keys({0});
    EXPECT_EQ(scene_key_count(none, &closer), 0);
    EXPECT_EQ(scene_key_count(nullptr, &closer), 0);
    o->versus_keys = -1;
    set_clock(30);
    scene_key_find(reinterpret_cast<Object*>(o), none);
    EXPECT_EQ(o->key, 0);
    EXPECT_EQ(o->second_timer, 0);
}

TEST_F(FlowVersus, TracksInterpolateTheSegmentAndStayInsideTheirTables) {
    const int16_t* keys = spare.keys({10, 20, -1});
    // Place track 1: (0,0,0) at the start, (10,20,30) at key 0, (20,20,30) at key 1.
    const uint8_t* place = spare.floats({0, 0, 0, 10, 20, 30, 20, 20, 30});
    pointer_table("versus_places", {nullptr, place});
    ObjectView* o = part(0, 1, 255, keys, 0);
    o->versus_keys = 1;
    o->picture = 3;
    Object* object = reinterpret_cast<Object*>(o);
    set_clock(5);
    scene_key_find(object, keys);
    scene_key_place(object);
    EXPECT_FLOAT_EQ(o->x, 5.0f);
    EXPECT_FLOAT_EQ(o->y, 10.0f);
    EXPECT_FLOAT_EQ(o->z, 15.0f);
    set_clock(15);
    scene_key_find(object, keys);
    scene_key_place(object);
    EXPECT_FLOAT_EQ(o->x, 15.0f);
    set_clock(50);
    scene_key_find(object, keys);
    scene_key_place(object);
    EXPECT_FLOAT_EQ(o->x, 20.0f) << "past the last key: the last element";
    // Picture 7 is nudged left with the nudge switch (always set in this port).
    ASSERT_TRUE(port_switches & SWITCH_VERSUS_PICTURE_NUDGE);
    o->picture = 7;
    scene_key_place(object);
    EXPECT_FLOAT_EQ(o->x, 20.0f - 0.73f);
    // Rows past the tables and tracks naming nothing leave the part where it is.
    o->x = 99.0f;
    o->number = 26;
    scene_key_place(object);
    o->number = 0; // a null track
    scene_key_place(object);
    o->item = 12;
    scene_key_scale(object);
    o->versus_alpha = 2;
    scene_key_alpha(object);
    EXPECT_FLOAT_EQ(o->x, 99.0f);
    // A track in the image is read only inside its table: a key past the elements that fit
    // (a state can hold any byte) reads nothing.
    const GameTableName* spare = nullptr;
    for (const GameTableName& t : game_table_names)
        if (!(t.name && t.name[0]) && t.size >= 12) {
            spare = &t;
            break;
        }
    ASSERT_NE(spare, nullptr);
    const float one[3] = {-1.0f, -2.0f, -3.0f};
    ASSERT_EQ(game_data_test_fill_table(spare->address, one, sizeof one), 1);
    pointer_table("versus_places", {nullptr, place, spare->address});
    o->number = 2;
    o->picture = 3;
    o->key = 0;
    o->timer = 0;
    scene_key_place(object);
    EXPECT_FLOAT_EQ(o->x, -1.0f) << "element 0 of an empty segment";
    o->x = 99.0f;
    o->key = uint8_t(spare->size / 12);
    scene_key_place(object);
    EXPECT_FLOAT_EQ(o->x, 99.0f);
    // A turn row of 255 is no turn.
    o->rotation[0] = 4.0f;
    o->item = 255;
    scene_key_turn(object);
    EXPECT_FLOAT_EQ(o->rotation[0], 0.0f);
}

TEST_F(FlowVersus, ListsClosedByZeroHoldAndByMinusOneFreeAfterTheLastSegment) {
    const int16_t* holds = spare.keys({10, 20, 0});
    const int16_t* frees = spare.keys({10, 20, -1});
    const uint8_t* place = spare.floats({0, 0, 0, 1, 1, 1, 2, 2, 2});
    pointer_table("versus_places", {place});
    part(3, 0, 255, holds, 5);
    part(3, 0, 255, frees, 5);
    part(3, 0, 255, nullptr, 5); // no key list: removed at its start
    set_clock(0);
    obj_run_list(SCREEN_PART_LIST);
    EXPECT_EQ(parts().size(), 3u) << "all wait for their start frame";
    EXPECT_EQ(parts()[0]->active, 0);
    for (int16_t t = 5; t < 20; ++t) {
        set_clock(t);
        obj_run_list(SCREEN_PART_LIST);
    }
    ASSERT_EQ(parts().size(), 2u) << "the part without a list is gone";
    EXPECT_EQ(parts()[0]->active, 1);
    EXPECT_EQ(parts()[0]->versus_keys, 1);
    EXPECT_EQ(parts()[0]->draw_flags & 0x1E, 0x10u) << "a scaled part";
    set_clock(20);
    obj_run_list(SCREEN_PART_LIST);
    ASSERT_EQ(parts().size(), 1u) << "the list closed by -1 ends with its last segment";
    EXPECT_EQ(parts()[0]->key_list, holds);
    set_clock(500);
    obj_run_list(SCREEN_PART_LIST);
    ASSERT_EQ(parts().size(), 1u) << "the list closed by 0 holds its last key";
    EXPECT_FLOAT_EQ(parts()[0]->x, 2.0f);
    // Part numbers past the table do nothing.
    parts()[0]->kind = 20;
    parts()[0]->x = 7.0f;
    obj_run_list(SCREEN_PART_LIST);
    EXPECT_FLOAT_EQ(parts()[0]->x, 7.0f);
}

TEST_F(FlowVersus, SizeMarksByTeamSizeAndPromptsHideAfterTheirSidePicks) {
    const int16_t* keys = spare.keys({400, 0});
    const float lone[3] = {1.5f, 2.0f, 3.0f}, pair[3] = {4.5f, 5.0f, 6.0f};
    table_start("versus_lone_mark_place", lone, 12);
    table_start("versus_pair_mark_place", pair, 12);
    struct Case {
        int side, size, slot;
        int shown;
        float x;
    } cases[] = {
        {0, 1, 0, 1, 1.5f},  {1, 1, 0, 1, -1.5f}, {0, 1, 1, 0, 0.0f}, {0, 2, 0, 1, 0.0f},
        {1, 2, 1, 1, -4.5f}, {0, 2, 2, 0, 0.0f},  {0, 3, 1, 1, 0.0f}, {1, 3, 2, 1, 0.0f},
    };
    for (const Case& c : cases) {
        obj_free_list(SCREEN_PART_LIST);
        fighter(c.side)->team_size = uint8_t(c.size);
        part(13, uint8_t(c.slot), uint8_t(c.side), keys, 0);
        set_clock(0);
        obj_run_list(SCREEN_PART_LIST);
        ASSERT_EQ(parts().size(), 1u);
        EXPECT_EQ(parts()[0]->active, c.shown) << c.side << " " << c.size << " " << c.slot;
        EXPECT_EQ(parts()[0]->picture, 23 + 3 * c.side + c.slot);
        EXPECT_FLOAT_EQ(parts()[0]->x, c.x) << c.side << " " << c.size << " " << c.slot;
    }
    part(13, 3, 0, keys, 0); // a slot past three is removed
    obj_run_list(SCREEN_PART_LIST);
    EXPECT_EQ(parts().size(), 1u);
    set_clock(176);
    obj_run_list(SCREEN_PART_LIST);
    EXPECT_EQ(parts().size(), 0u) << "the marks go with the choice";

    // The prompt of side 1 (picture 16) hides on the 15 frames after its side's bit.
    ObjectView* prompt = part(17, 0, 255, keys, 0);
    prompt->picture = 16;
    set_clock(175);
    obj_run_list(SCREEN_PART_LIST);
    EXPECT_EQ(prompt->active, 1);
    game()->screen[14] = 2;
    obj_run_list(SCREEN_PART_LIST);
    EXPECT_EQ(prompt->active, 1) << "shown on the frame of the pick";
    game()->screen[14] = 0;
    for (int i = 0; i < 15; ++i) {
        obj_run_list(SCREEN_PART_LIST);
        EXPECT_EQ(prompt->active, 0) << i;
    }
    obj_run_list(SCREEN_PART_LIST);
    EXPECT_EQ(prompt->active, 1);
}

// ---- The team order.

struct OrderRun {
    std::vector<uint8_t> order;
    int picks;
    int frames; // frames of the step until the order was final
};

TEST_F(FlowVersus, TeamOrderByTheButtonsHeld) {
    game()->players_in = 3;
    game()->play_mode = PLAY_VERSUS;
    struct Press {
        int frame;
        uint16_t held, pressed;
    };
    struct Case {
        const char* what;
        int side, members;
        std::vector<Press> presses;
        std::vector<uint8_t> order;
        int picks;
        int frames;
    } cases[] = {
        {"light punch and kick: slot 0", 0, 3, {{1, 0x110, 0}}, {0, 1, 2}, 1, 199},
        {"medium: slot 1", 1, 3, {{1, 0x220, 0}}, {1, 0, 2}, 1, 199},
        {"heavy: slot 2", 0, 3, {{1, 0x440, 0}}, {2, 0, 1}, 1, 199},
        {"heavy with two members picks nothing", 0, 2, {{1, 0x440, 0}}, {0, 1}, 0, 182},
        {"light and medium together: slot 0", 1, 3, {{1, 0x330, 0}}, {0, 1, 2}, 1, 199},
        {"a taken slot is ignored", 0, 3, {{1, 0x220, 0}, {20, 0x220, 0}, {40, 0x110, 0}}, {1, 0, 2}, 2, 41},
        {"Start after slot 2 of three", 0, 3, {{1, 0x440, 0}, {30, 0, 0x8000}}, {2, 0, 1}, 1, 31},
        {"nothing in 180 frames", 1, 3, {}, {0, 1, 2}, 0, 182},
        {"two members finish on one pick", 0, 2, {{5, 0x220, 0}}, {1, 0}, 1, 6},
        {"Start at once closes with no pick", 1, 3, {{1, 0, 0x8000}}, {0, 1, 2}, 0, 2},
    };
    for (const Case& c : cases) {
        FighterView* f = fighter(c.side);
        f->order_substate = 0;
        f->computer = 0;
        f->team_size = uint8_t(c.members);
        memset(f->team_order, 0xEE, 4);
        f->console_pad = pad(c.side);
        game()->phase[2] = 0;
        int frames = 0;
        for (; frames < 400 && f->order_substate != 3; ++frames) {
            *pad(c.side) = Pad{};
            for (const Press& p : c.presses)
                if (p.frame == frames) {
                    pad(c.side)->held = p.held;
                    pad(c.side)->pressed = p.pressed;
                }
            scene_versus_order_step(c.side);
        }
        EXPECT_EQ(std::vector<uint8_t>(f->team_order, f->team_order + c.members), c.order) << c.what;
        EXPECT_EQ(f->order_count, c.picks) << c.what;
        EXPECT_EQ(frames, c.frames) << c.what;
        EXPECT_EQ(game()->phase[2], 1 << c.side) << c.what;
    }
}

TEST_F(FlowVersus, NoChoiceForOneMemberAComputerOrASpecialModeAndTheFirstPickPreloads) {
    struct Case {
        const char* what;
        uint8_t play_mode, team_mode, players_in;
        int members, computer;
        int marks; // order marks made (a closed choice shows them)
    } cases[] = {
        {"one member", PLAY_VERSUS, 0, 3, 1, 0, 2},
        {"a computer side in versus", PLAY_VERSUS, 0, 3, 3, 1, 2},
        {"a side not entered", PLAY_ARCADE, 0, 1, 3, 0, 2},
        {"training", PLAY_TRAINING, 0, 3, 3, 0, 0},
        {"arcade with team mode 1", PLAY_ARCADE, 1, 3, 3, 0, 0},
    };
    for (const Case& c : cases) {
        obj_free_list(SCREEN_PART_LIST);
        game()->play_mode = c.play_mode;
        game()->team_mode = c.team_mode;
        game()->players_in = c.players_in;
        game()->phase[2] = 0;
        FighterView* f = fighter(1);
        f->order_substate = 0;
        f->team_size = uint8_t(c.members);
        f->computer = uint8_t(c.computer);
        memset(f->team_order, 0xEE, 4);
        scene_versus_order_step(1);
        EXPECT_EQ(f->order_substate, 3) << c.what;
        EXPECT_EQ(f->team_order[0], 0) << c.what;
        EXPECT_EQ(int(parts(16).size()), c.marks) << c.what;
        EXPECT_EQ(game()->screen[14], c.marks ? 2 : 0) << c.what;
        game()->screen[14] = 0;
    }
    // With the parts kept, the end preloads slot 0's member; a choice preloads its first pick only.
    game()->parts_kept = 1;
    game()->play_mode = PLAY_VERSUS;
    game()->team_mode = 0;
    game()->players_in = 3;
    FighterView* f = fighter(0);
    f->computer = 0;
    f->team_size = 3;
    f->order_substate = 0;
    f->console_pad = pad(0);
    // The file queue's entries (its end index, wrapping at 32) tell what was preloaded.
    const auto queued = [] {
        uint16_t end;
        memcpy(&end, gmem_file_queue() + 2, 2);
        return end;
    };
    const uint16_t before = queued();
    scene_versus_order_step(0);
    EXPECT_EQ(queued(), before) << "nothing preloaded before a pick";
    pad(0)->held = 0x220;
    scene_versus_order_step(0);
    const uint16_t first_pick = queued();
    EXPECT_NE(first_pick, before) << "the first pick's member preloaded";
    for (int i = 0; i < 20; ++i)
        scene_versus_order_step(0);
    pad(0)->held = 0x110;
    scene_versus_order_step(0);
    EXPECT_EQ(f->order_substate, 3);
    EXPECT_EQ(queued(), first_pick) << "the first pick's only";
    // A console pad that is no pad record reads nothing: the side times out.
    f->order_substate = 0;
    f->console_pad = reinterpret_cast<Pad*>(gmem_pad(0) + 3);
    for (int i = 0; i < 200; ++i)
        scene_versus_order_step(0);
    EXPECT_EQ(f->order_count, 0);
    EXPECT_EQ(f->order_substate, 3);
}

// ---- The screen.

TEST_F(FlowVersus, MusicByPlayersModeBossTierAndStagesCleared) {
    struct Case {
        uint8_t players_in, play_mode, tier, mark, cleared;
        int track;
    } cases[] = {
        {3, 0, 1, 0, 0, 17}, {1, 2, 1, 0, 9, 17}, {1, 0, 1, 0, 0, 31}, {1, 0, 2, 1, 0, -1},
        {1, 0, 0, 0, 4, 17}, {1, 0, 0, 0, 5, 31}, {2, 0, 0, 0, 5, 31},
    };
    for (const Case& c : cases) {
        game()->players_in = c.players_in;
        game()->play_mode = c.play_mode;
        game()->final_boss_tier = c.tier;
        game()->boss_music_mark = c.mark;
        fighter(c.players_in == 1 ? 0 : 1)->stages_cleared = c.cleared;
        fighter(c.players_in == 1 ? 1 : 0)->stages_cleared = uint8_t(9 - c.cleared);
        EXPECT_EQ(scene_versus_music(), c.track)
            << int(c.players_in) << " " << int(c.tier) << " " << int(c.cleared);
    }
}

TEST_F(FlowVersus, TheScreenRunsFromItsSetUpToTheMatchOnTheShippedImage) {
    // Both sides human with one member: no choice; the intro ended by a press.
    game()->players_in = 3;
    game()->play_mode = PLAY_VERSUS;
    fighter(1)->computer = 0;
    kit_name_sound_requests();
    flow_settings()->music = 1;
    flow_settings()->sound_effects = 1;
    KitTrace trace;
    kit_run_frames(1, nullptr, &trace);
    EXPECT_EQ(game()->phase[0], 1);
    EXPECT_EQ(parts().size(), 0u) << "the zero-filled data's parts have no key lists: removed at their start";
    EXPECT_EQ(scene_fade()->kind, FADE_PANELS_OPEN);
    EXPECT_EQ(scene_fade()->colour, FADE_WHITE);
    EXPECT_EQ(scene_fade()->frames_total, 16);
    kit_run_frames(10);
    EXPECT_EQ(clock(), 10);
    kit_run_frames(1, [](uint64_t) { return KitPads{{0x8, 0}}; });
    EXPECT_EQ(clock(), 173) << "a press ends the intro";
    EXPECT_EQ(game()->phase[0], 1);
    kit_run_frames(1);
    EXPECT_EQ(game()->phase[0], 2);
    EXPECT_EQ(clock(), 175);
    kit_run_frames(1);
    EXPECT_EQ(game()->phase[2], 3) << "both orders final at once";
    EXPECT_EQ(game()->phase[1], 1);
    kit_run_frames(60);
    EXPECT_EQ(game()->phase[0], 2);
    kit_run_frames(1);
    EXPECT_EQ(game()->phase[0], 3) << "the wait of 60 frames below 0";
    EXPECT_EQ(clock(), 175) << "the clock stands still in the order step";
    kit_run_frames(554);
    EXPECT_EQ(clock(), 729);
    EXPECT_EQ(game()->phase[0], 3);
    kit_run_frames(1);
    EXPECT_EQ(game()->phase[0], 4) << "the leave at 730";
    kit_run_frames(1);
    EXPECT_EQ(game()->phase[0], 5);
    EXPECT_EQ(scene_fade()->kind, FADE_PANELS_CLOSE);
    for (int i = 0; i < 60 && game()->mode[3] == 1; ++i)
        kit_run_frames(1);
    // The set-up's 123 and music 17 (two players), both orders closed at once (120 + side), the
    // stage sounds at clock 240, 336 and 650, the closing panels' sound, and the match entry's
    // start of the fight stops the music.
    EXPECT_EQ(kit_sound_requests(),
              (std::vector<std::string>{"common 123", "music 17", "common 120", "common 121", "stage 0",
                                        "stage 1", "stage 2", "common 158", "music stop"}));
    const uint8_t fight[4] = {2, 1, 2, 2};
    EXPECT_EQ(memcmp(game()->mode, fight, 4), 0) << "the match started from the entry record";
    EXPECT_EQ(game()->phase[0], 0);
}

TEST_F(FlowVersus, SetUpFadesFromRedOrBlackBeforeAFinalBossAndWaitsForFiles) {
    game()->final_boss_tier = 1;
    game()->final_boss = 1;
    kit_run_frames(1);
    EXPECT_EQ(scene_fade()->kind, FADE_IN);
    EXPECT_EQ(scene_fade()->colour & 0xFFFFFF, FADE_RED & 0xFFFFFF) << "the alpha fades";
    EXPECT_EQ(game()->final_boss_tier, 0) << "cleared by the music's choice";
    to_versus();
    game()->final_boss_tier = 2;
    game()->final_boss = 2;
    kit_run_frames(1);
    EXPECT_EQ(scene_fade()->colour & 0xFFFFFF, FADE_BLACK & 0xFFFFFF);
    // A paused game's frame does nothing after the set-up.
    game()->logic_paused = 1;
    const int16_t t = clock();
    kit_run_frames(3);
    EXPECT_EQ(clock(), t);
    game()->logic_paused = 0;
    // A screen step past the table does nothing.
    game()->phase[0] = 9;
    kit_run_frames(1);
    EXPECT_EQ(game()->phase[0], 9);
}

// A small fixture: a stage picture, a moving order prompt, a flash and a spot with its rings,
// and 49 parts that start late.
void versus_fixture(void) {
    SpareTables tables; // the same tables on every call: the fixture's addresses repeat
    SpareTables* s = &tables;
    const int16_t* hold = s->keys({30, 0});
    const int16_t* ends = s->keys({30, 60, -1});
    const uint8_t* place = s->floats({0, 0, 0, 1, 2, 3, 4, 5, 6});
    const uint8_t* alpha = s->floats({0, 1, 1});
    pointer_table("versus_object_data", {hold, ends});
    pointer_table("versus_places", {place});
    pointer_table("versus_alpha_track", {alpha, alpha});
    const int16_t stage_pictures[22] = {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50,
                                        60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
    kit_fill_table("versus_stage_pictures", stage_pictures, sizeof stage_pictures);
    std::vector<float> spots(36, 0.0f);
    spots[3 * 2] = 8.0f;
    kit_fill_table("versus_spot_places", spots.data(), 4 * spots.size());
    std::vector<Entry> rows = {{79, 0, 0, 0, 5, 0},     // a stage picture of row 1
                               {5, 0, 255, 1, 0, 10},   // the order prompt, moving
                               {30, 0, 255, 0, 10, 0},  // a flash
                               {50, 0, 255, 0, 14, 0},  // a spot
                               {12, 0, 255, 18, 3, 0}}; // a key list past the table: removed
    rows.resize(VERSUS_ENTRIES, Entry{12, 0, 255, 0, 4, 500});
    entries(rows);
    gmem_stage_number()[0] = 2;
}
// Loop frame 7 (the power-on done): the versus screen of two humans with three members each.
KitPads into_versus(uint64_t frame) {
    if (frame == 7) {
        GameStateView* g = view(game_state());
        g->mode_flags = MODE_FLAGS_GAME;
        const uint8_t versus[4] = {2, 1, 2, 1};
        memcpy(g->mode, versus, 4);
        memset(g->phase, 0, 4);
        g->players_in = 3;
        g->play_mode = PLAY_VERSUS;
        for (int side = 0; side < 2; ++side)
            view(reinterpret_cast<Fighter*>(gmem_fighter(side)))->team_size = 3;
    }
    KitPads pads = {{0, 0}};
    if (frame == 40 || frame == 100) pads.player[0] = 0x8;   // the intro ends; side 0 closes
    if (frame >= 200 && frame < 204) pads.player[1] = 0x202; // side 1 holds both medium buttons
    return pads;
}

TEST_F(FlowVersus, PartsOnAFixtureRunTheirStepsAndTheDeterminismCheckHolds) {
    versus_fixture();
    game()->players_in = 3;
    game()->play_mode = PLAY_VERSUS;
    fighter(1)->computer = 0;
    kit_run_frames(1);
    EXPECT_EQ(parts().size(), 53u) << "one part a versus_entries row; the one without a list removed";
    int back_pictures = 0;
    for (Object* o = lists()->first[SCREEN_PART_LIST]; o; o = view(o)->next)
        back_pictures += view(o)->routine == BACK_PICTURE_KIND;
    EXPECT_EQ(back_pictures, 3);
    ASSERT_EQ(parts(5).size(), 1u);
    EXPECT_EQ(parts(5)[0]->picture, 62) << "row 1 (picture 79 - 78), stage 2";
    EXPECT_FLOAT_EQ(parts(5)[0]->z, -15.001f);
    EXPECT_EQ(parts(3).size(), 0u);
    ASSERT_EQ(parts(14).size(), 1u);
    EXPECT_FLOAT_EQ(parts(14)[0]->x, 8.0f);
    EXPECT_EQ(parts(14)[0]->active, 0) << "the spot starts hidden";
    flow_calls().clear();
    kit_run_frames(1);
    EXPECT_EQ(parts(14)[0]->active, 1);
    ASSERT_EQ(parts(15).size(), 2u) << "two rings each time the spot turns on";
    EXPECT_EQ(parts(15)[0]->picture, 51);
    int sparks = 0; // four rising sparks (kind 38, type 16) from the flash
    for (Object* o = lists()->first[SCREEN_PART_LIST]; o; o = view(o)->next)
        sparks += view(o)->routine == 38 && view(o)->kind == 16;
    EXPECT_EQ(sparks, 4);
    kit_run_frames(8);
    EXPECT_EQ(parts(10).size(), 1u);
    kit_run_frames(12);
    EXPECT_EQ(parts(10).size(), 0u) << "the flash ends after its sparks and its fade";
    ASSERT_EQ(parts(0).size(), 1u);
    EXPECT_EQ(parts(0)[0]->active, 1);
    kit_run_frames(50);
    EXPECT_EQ(parts(0).size(), 0u) << "the prompt's list closes by -1";

    // The determinism check on the fixture, saved while the parts run and during the choice.
    const KitScenario scenario = {"the versus screen on a fixture", versus_fixture, into_versus};
    const KitCheck twice = kit_check_twice(scenario, 330);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    EXPECT_EQ(game()->phase[0], 3) << "through the choice to the stage step";
    EXPECT_EQ(fighter(1)->team_order[0], 1) << "side 1 picked slot 1";
    for (int save : {20, 45, 210}) {
        const KitCheck check = kit_check_save_load(scenario, save, 120);
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
}

} // namespace
