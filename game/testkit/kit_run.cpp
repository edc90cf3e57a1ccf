// The kit's reset and its headless driver: frames as the frame loop runs them, with pads,
// traces, the strips paint got and the sound words the glue sent.
#include "game/testkit/kit.h"
#include "draw/capture.h"
#include "draw/clipper.h"
#include "draw/front_end.h"
#include "draw/renderer.h"
#include "draw/tex_slot_manager.h"
#include "draw/texh.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/fighter.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter_sprite.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/cpu.h"
#include "game/flow/flow.h"
#include "game/flow/menu_words.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "game/testkit/kit_fight.h"
#include "online/online_words.h"
#include "online/roll.h"
#include "game/training/training.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "runtime/state.h"
#include "base/cfg.h"
#include "base/run_words.h"
#include "shell/disc.h"
#include "shell/host.h"
#include "sound/snd_glue.h"
#include "textures/tex.h"
#include <stdio.h>
#include <string.h>

namespace {

std::vector<uint32_t> g_sound_words;

uint32_t sent(uint32_t word) {
    g_sound_words.push_back(word);
    return uint32_t(g_sound_words.size());
}
std::vector<KitMusicCall> g_music_calls;

void built(const uint8_t*, uint64_t, int) {}
void released(int) {}
void music_start(const char* name) {
    g_music_calls.push_back({g_sound_words.size(), std::string("start ") + name});
}
void music_stop(void) {
    g_music_calls.push_back({g_sound_words.size(), "stop"});
}
void music_flag(int) {}

// The sound module stands aside: the glue's words and music starts and stops are kept.
const SndGlueTargets SOUND_TARGETS = {sent,       built,      released,   music_start,
                                      music_stop, music_flag, music_flag, music_flag};

// The strips of the last frame paint ran for (an empty frame leaves none): kept by the paint
// routine the kit puts in, which paint_run calls before the frame's lists are swapped.
std::vector<KitStrip> g_strips;

int keep_strips(void) {
    const CaptureVertex* vertices;
    const FrameStrip* records;
    uint32_t vertex_count, record_count;
    paint_frame_lists(&vertices, &vertex_count, &records, &record_count);
    g_strips.clear();
    for (uint32_t i = 0; i < record_count; ++i) {
        const FrameStrip& r = records[i];
        KitStrip s = {r.list_type, r.vertex_count, 0, 0.0f, 0.0f, 0.0f, 0.0f};
        if (r.vertex_count && r.first_vertex < vertex_count) {
            const CaptureVertex& v = vertices[r.first_vertex];
            s.first_colour = v.base_colour;
            s.first_x = v.x;
            s.first_y = v.y;
            s.first_u = v.u;
            s.first_v = v.v;
        }
        g_strips.push_back(s);
    }
    return 1;
}

// A host part read back from zeros: the part as a fresh program has it.
void zero_part(void (*part)(StateStream*), size_t bytes) {
    std::vector<uint8_t> zeros(bytes, 0);
    StateBuffer buffer = {zeros.data(), zeros.size(), zeros.size(), 0};
    StateStream in = state_stream_for_buffer(&buffer, 0);
    part(&in);
}

} // namespace

void kit_reset(void) {
    kit_connect_layers(); // the lower libraries' calls upward, as the program connects them
    gmem_reserve();
    memset(gmem_base(), 0, GMEM_COMMITTED);
    kit_image_reset();

    // The game's frame and its fiber.
    game_reset_for_tests();
    app_counters.loop_frames = 0;

    // The run-wide words.
    port_rules = RULES_ORDINARY;
    roll_resimulating = 0;
    online_arcade_select = 0;
    online_kept_side = -1;
    online_match = 0;
    online_reselect = 0;
    menu_words_reset();
    // No game option chosen on the port's pages (as on a first start): the menus' options, which
    // the game applies at power-on and reset, leave the game's own settings as they are.
    memset(port_settings.game_options, CFG_OPTION_NOT_SET, sizeof port_settings.game_options);
    online_set_over = 0;
    scene_quote_text_reset(); // outside GameMemory and states

    // The host services' own state.
    memset(&host_pad_words, 0, sizeof host_pad_words);
    zero_part(host_state_timer_count, 8);
    // No disc file open: a run that ended in the middle of a load leaves none to the next.
    zero_part(host_state_open_files, size_t(HOST_FILE_SLOTS) * HOST_STATE_FILE_SLOT);

    // The stand-ins of the later subsystems.
    cpu_set_step_watch(nullptr);
    throw_hold_log_reset(); // the hold-throw log, outside GameMemory and states
    kit_fighter_frame_rule(nullptr);
    training_reset_for_tests();

    // The drawing side's globals outside the game memory.
    paint_capture_reset_for_tests();
    paint_routine = keep_strips;
    g_strips.clear();
    draw_front_end_reset_for_tests();
    draw_clipper_reset_for_tests();
    draw_slot_manager_reset_for_tests();
    texh_reset_for_tests();
    tex_reset_for_tests();

    // Sound: the glue's words kept here.
    snd_glue_set_targets(&SOUND_TARGETS);
    g_sound_words.clear();
    g_music_calls.clear();

    // The game code's own globals outside GameMemory.
    scene_fade_hold_restore(nullptr);
    ShakeCamera = 0;
    memset(matchobj_pad_extras, 0, sizeof matchobj_pad_extras);
    stage_objects_running = 0;
    fighter_sprite_flash = 0;
    options_asked_screen = -1;
    options_asked = 0;
    options_menu_entered = 0;
    meter_cues_silent = 0;
    kit_use_plain_rows(); // every fighter on its plain row until a test asks for its module
    fighter_sprite_set_watch(nullptr);
    memset(ObjectKindTable, 0, sizeof ObjectKindTable);
    flow_install_object_kinds();
}

void kit_run_frames(int n, KitPadScript pads, KitTrace* trace) {
    for (int i = 0; i < n; ++i) {
        g_strips.clear();
        const KitPads words = pads ? pads(app_counters.loop_frames) : KitPads{{0, 0}};
        host_pad_words.frame_input[0] = words.player[0];
        host_pad_words.frame_input[1] = words.player[1];
        game_run_frame();
        ++app_counters.loop_frames;
        if (trace) {
            const GameState* game = game_state();
            std::vector<uint8_t> bytes(game->mode, game->mode + 4);
            bytes.insert(bytes.end(), game->phase, game->phase + 4);
            trace->frames.push_back(bytes);
        }
    }
}

uint64_t kit_loop_frames(void) {
    return app_counters.loop_frames;
}

std::string KitTrace::text() const {
    std::string out;
    char line[64];
    for (const std::vector<uint8_t>& f : frames) {
        snprintf(line, sizeof line, "%u.%u.%u.%u/%u.%u.%u.%u\n", f[0], f[1], f[2], f[3], f[4], f[5], f[6],
                 f[7]);
        out += line;
    }
    return out;
}

std::vector<KitStrip> kit_last_strips(void) {
    return g_strips;
}

const std::vector<KitMusicCall>& kit_music_calls(void) {
    return g_music_calls;
}

const std::vector<uint32_t>& kit_sound_words(void) {
    return g_sound_words;
}
