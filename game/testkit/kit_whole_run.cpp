// The whole headless run's set-up, pad script and screen names.
#include "game/testkit/kit_whole_run.h"
#include "game/testkit/kit_fighter.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/select.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "shell/disc.h"
#include "shell/host.h"
#include "base/run_words.h"
#include "base/tests/test_files.h"
#include <stddef.h>
#include <string.h>
#include <memory>
#include <string>

namespace {

// The loop's pad words (HostPadWords.frame_input).
enum : uint32_t {
    // Each word is a single bit, so presses can be joined: down and left together are 0x60.
    PRESS_HEAVY_KICK = 0x1,
    PRESS_MEDIUM_KICK = 0x2,
    PRESS_LIGHT_KICK = 0x4,
    PRESS_START = 0x8,
    PRESS_UP = 0x10,
    PRESS_DOWN = 0x20,
    PRESS_LEFT = 0x40,
    PRESS_RIGHT = 0x80,
    PRESS_LIGHT_PUNCH = 0x400,
};

GameStateView* game(void) {
    return view(game_state());
}
FighterView* fighter(int side) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
}

// Kept in a static from one pass to the next, so that whole_setup can clear away what the last
// pass left and kit_whole_run_end can remove the rest.
struct Folders {
    std::unique_ptr<KitDisc> disc;
    std::string saves;
};
Folders& folders(void) {
    static Folders f;
    return f;
}

// An 8-byte key row of the scripted scenes: frames, then bytes 2-7.
std::vector<uint8_t> key_row(int16_t frames, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6,
                             uint8_t b7) {
    std::vector<uint8_t> row(8);
    // The frame count fills bytes 0 and 1, and may be negative, as in the rows of -1 that close
    // the lists below.
    memcpy(row.data(), &frames, 2);
    row[2] = b2, row[3] = b3, row[4] = b4, row[5] = b5, row[6] = b6, row[7] = b7;
    return row;
}
std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> rows) {
    std::vector<uint8_t> out;
    for (const auto& r : rows)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

} // namespace

void kit_ending_fixture_scripts(void) {
    const std::vector<uint8_t> keys = joined(
        {key_row(60, 0, 0, 255, 1, 0, 0), key_row(40, 0, 0, 255, 0, 0, 0), key_row(-1, 0, 0, 0, 0, 0, 0)});
    const std::vector<uint8_t> ending_keys =
        joined({key_row(50, 0, 0, 0, 1, 0, 255), key_row(-1, 0, 0, 0, 0, 0, 0)});
    const std::vector<uint8_t> lines = {30, 0, 4, 1, 0xFF, 0xFF, 0, 0};
    // The same list is given several times because each table holds a list per entry: two here,
    // then three, four and three.
    kit_put_row_lists("scene_keys", {keys, keys});
    kit_put_row_lists("ending_keys", {ending_keys, ending_keys, ending_keys});
    kit_put_row_lists("scene_lines", {lines, lines, lines, lines});
    kit_put_row_lists("ending_lines", {lines, lines, lines});
    std::vector<uint8_t> text = kit_table_bytes("last_text");
    const uint8_t three[] = {1, 2, 3, 254, 4, 5, 254, 6, 241, 254, 255};
    // Only the first 11 bytes change; the rest of the text table keeps what was read back.
    memcpy(text.data(), three, sizeof three);
    kit_fill_table("last_text", text.data(), text.size());
}

namespace {

void whole_setup(void) {
    Folders& f = folders();
    f.disc.reset(); // the last pass's disc goes first: a fresh one, made the game folder
    f.disc = std::make_unique<KitDisc>();
    // Empty on the first pass, when there is no folder to remove.
    if (!f.saves.empty()) test_files::remove_tree(f.saves);
    f.saves = test_files::make_temp_folder("whole-run-saves"); // no rankings.bin of a last pass
    host_set_save_folder(f.saves.c_str());
    // Rounds of 30 seconds at time limit 0.
    std::vector<uint8_t> hud = kit_table_bytes("match_hud_data");
    const int16_t seconds[4] = {79, 59, 49, 39}, times[4] = {30, 60, 99, 99};
    // 424 and 432 are i16 element numbers, so the bytes written start at 848 and 864.
    memcpy(hud.data() + 2 * 424, seconds, sizeof seconds);
    memcpy(hud.data() + 2 * 432, times, sizeof times);
    kit_fill_table("match_hud_data", hud.data(), hud.size());
    // The quick selection, as the option screen would have kept it.
    std::vector<uint8_t> settings = kit_table_bytes("default_settings");
    settings[offsetof(SettingsView, quick_select)] = 1;
    kit_fill_table("default_settings", settings.data(), settings.size());
    f.disc->put_start_up_files();
    // These are the two fighters that selection_press picks, so the files and quotes made here
    // must change together with the picks there.
    kit_put_route_fighters(*f.disc, {0, 11});
    std::vector<KitQuote> quotes;
    // Eight quotes for each of the two fighters, whose first line names its source: "W11-3" is
    // fighter 11, quote 3.
    for (int c : {0, 11})
        for (int n = 0; n < 8; ++n)
            quotes.push_back({c, n, {"W" + std::to_string(c) + "-" + std::to_string(n), "second line"}});
    f.disc->put_win_quotes(kit_win_quote_file(quotes));
    language_english = 0; // the game's own quote file
    kit_ending_fixture_scripts();
}

uint32_t press(uint64_t frame, uint32_t word) {
    // The word is sent on one frame in four and let go on the other three, which makes separate
    // presses instead of one long hold.
    return frame % 4 == 0 ? word : 0;
}

// The quick selection, side 0: groove 2 (down twice, light punch); fighter 0 with medium kick,
// then 11 (where the cursor moves on to) with light punch; from fighter 7, where the cursor goes
// after that pick, down and left one cell, then down and right to the finish cell, pressed; ratio
// choice 1 (right, light punch).
uint32_t selection_press(uint64_t frame) {
    const FighterView* f = fighter(0);
    // No input until the game is on this step and side 0's fighter record is in state 1.
    if (game()->mode[3] != 1 || f->state[0] != 1) return 0;
    const SelectWork* w = select_work();
    // Each answer comes from the game's present state, not from a count of presses made. A press
    // that had no effect is simply sent again, and the script moves on when the state does.
    switch (w->side_step[0]) {
    case 0:
        return press(frame, f->team_groove < 2 ? PRESS_DOWN : PRESS_LIGHT_PUNCH);
    case 1:
        // The team size says which pick is next, and the cursor must already be on the wanted
        // fighter; until it is, the step returns 0 and waits.
        if (f->team_size == 0 && w->choice[0] == 0) return press(frame, PRESS_MEDIUM_KICK);
        if (f->team_size == 1 && w->choice[0] == 11) return press(frame, PRESS_LIGHT_PUNCH);
        if (f->team_size == 2) {
            if (w->choice[0] == QUICK_FINISH) return press(frame, PRESS_LIGHT_PUNCH);
            // The directions skip press() and are held on every frame. From any cell but 7 and the
            // finish cell the word is down and right.
            return w->choice[0] == 7 ? PRESS_DOWN | PRESS_LEFT : PRESS_DOWN | PRESS_RIGHT;
        }
        return 0;
    case 2:
        return press(frame, w->ratio_choice[0] == 0 ? PRESS_RIGHT : PRESS_LIGHT_PUNCH);
    default:
        return 0;
    }
}

// Chooses side 0's pad word from the screen the game is on; side 1's stays 0. On the fight screen
// it sends no press but writes the fighters' health directly, so calling it can change the game.
KitPads run_pads(uint64_t frame, bool exchange) {
    KitPads pads = {{0, 0}};
    GameStateView* g = game();
    const bool eighth = frame % 8 == 0;
    switch (kit_screen_now()) {
    case KIT_SCREEN_TITLE:
        // Start goes down on even frames only, so it is released in between.
        if (g->mode[2] == 1 && frame % 2 == 0) pads.player[0] = PRESS_START;
        break;
    case KIT_SCREEN_MENU:
        // Left is pressed until the wanted mode shows, and only then light kick, so the script
        // works from whichever mode the menu starts on.
        if (g->mode[1] == 3 && eighth)
            pads.player[0] = g->play_mode == PLAY_ARCADE ? PRESS_LIGHT_KICK : PRESS_LEFT;
        if (g->mode[1] == 4 && eighth) pads.player[0] = g->team_mode == 0 ? PRESS_LIGHT_KICK : PRESS_LEFT;
        break;
    case KIT_SCREEN_SELECTION:
        pads.player[0] = selection_press(frame);
        break;
    case KIT_SCREEN_VERSUS:
        if (eighth) pads.player[0] = PRESS_START;
        break;
    case KIT_SCREEN_FIGHT: {
        // The driver's knock-out: side 1's fighter falls on the fixed fight frame; in the
        // ordinary run side 0's comes out of the exchange with half its health.
        if (g->phase[0] != 4 || g->match_frames != KIT_RUN_KNOCK_OUT_FRAME) break;
        FighterView* loser = fighter(1);
        FighterView* winner = fighter(0);
        // A fighter already at 0 or below is not written again.
        if (loser->health > 0) loser->health = -1;
        // Health is only ever lowered here: with a maximum of 1000, 900 becomes 500 but 400 stays
        // 400.
        if (exchange && winner->health > winner->max_health / 2)
            winner->health = int16_t(winner->max_health / 2);
        break;
    }
    case KIT_SCREEN_WIN:
        if (eighth) pads.player[0] = PRESS_LIGHT_KICK;
        break;
    default:
        break;
    }
    return pads;
}

} // namespace

namespace {
KitPads whole_pads(uint64_t frame) {
    return run_pads(frame, true);
}
KitPads perfect_pads(uint64_t frame) {
    return run_pads(frame, false);
}
} // namespace

const KitScenario KIT_WHOLE_RUN = {"the whole run from power-on to the staff roll and the attract",
                                   whole_setup, whole_pads};
// Shares its set-up and presses with the run above; the one difference is that the winner's health
// is not cut.
const KitScenario KIT_PERFECT_RUN = {"a perfect run through the final boss to the staff roll and the attract",
                                     whole_setup, perfect_pads};

KitScreen kit_screen_now(void) {
    const GameStateView* g = game();
    // Narrows down in stages: mode[0] first, then mode[2], then mode[3], with phase[0] splitting
    // one last case. A case that only breaks passes on to the next switch. With mode[0], mode[2]
    // and mode[3] all 2, the result is the fight screen.
    switch (g->mode[0]) {
    case 0:
        return KIT_SCREEN_BOOT;
    case 1:
        return g->mode[1] == 5 ? KIT_SCREEN_TITLE : KIT_SCREEN_ATTRACT;
    case 3:
        return KIT_SCREEN_MENU;
    case 2:
        break;
    default:
        return KIT_SCREEN_OTHER;
    }
    switch (g->mode[2]) {
    case 0:
        return KIT_SCREEN_GAME_START;
    case 1:
        return KIT_SCREEN_SELECTION;
    case 3:
        return KIT_SCREEN_MATCH_FLOW;
    case 4:
        return g->mode[3] == 2 ? KIT_SCREEN_STAFF_ROLL : KIT_SCREEN_ENDING;
    case 5:
        return KIT_SCREEN_GAME_OVER;
    case 2:
        break;
    default:
        return KIT_SCREEN_OTHER;
    }
    switch (g->mode[3]) {
    case 0:
        return KIT_SCREEN_BATTLE_SETUP;
    case 1:
        return KIT_SCREEN_VERSUS;
    case 2:
        return KIT_SCREEN_FIGHT;
    case 3:
        // Phase 5 or 6 picks out two screens, and every other phase counts as the win screen. The
        // event screen is also reached by mode[3] 7 below.
        return g->phase[0] == 5   ? KIT_SCREEN_ANNOUNCEMENT
               : g->phase[0] == 6 ? KIT_SCREEN_EVENT
                                  : KIT_SCREEN_WIN;
    case 4:
        return KIT_SCREEN_STORY;
    case 7:
        return KIT_SCREEN_EVENT;
    default:
        return KIT_SCREEN_OTHER;
    }
}

const char* kit_screen_name(KitScreen screen) {
    // Indexed by the KitScreen value, so the names must stay in that enum's order, and a new
    // screen needs its name at the same position.
    static const char* const NAMES[] = {"boot",         "attract",       "title",  "menu",       "game start",
                                        "selection",    "battle set-up", "versus", "fight",      "win",
                                        "announcement", "event",         "story",  "match flow", "ending",
                                        "staff roll",   "game over",     "other"};
    const int i = int(screen);
    // The range test keeps a value outside the enum from reading past the array.
    return i >= 0 && i <= int(KIT_SCREEN_OTHER) ? NAMES[i] : "other";
}

void kit_whole_run_end(void) {
    Folders& f = folders();
    f.disc.reset();
    // The host is given another save folder before the old one is deleted.
    host_set_save_folder("");
    if (!f.saves.empty()) test_files::remove_tree(f.saves);
    // With the name cleared, neither a second call nor the next whole_setup tries to remove the
    // folder again.
    f.saves.clear();
    language_english = 1; // the program's own start value
}
