// Matchmaking (on the page and over training) and the page's per-frame update, over lobby
// states written here, on a lobby clock that starts just before the 32-bit tick wraps.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "lobby_pages/lobby_pages.h"
#include "menus/menu.h"
#include "menus/menu_game.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_test.h"
#include "online/lobby_udp.h"
#include "online/nat.h"
#include "lobby_pages/lobby_ui.h"
#include "online/netset_hooks.h"
#include "online/tests/netset_double.h"
#include "online/tests/netset_test_clock.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/cfg.h"
#include "base/run_words.h"
#include "shell/tests/host_fixtures.h"
#include "base/tests/test_files.h"
#include "sound/tests/snd_test_support.h"
#include "tools/pak_writer.h"

namespace {

// The lobby runs on the clock that the netset tests use, so one step of the time moves both.
const LobbyClock test_clock = {netset_test::now_ms, netset_test::sleep_ms};

// The menu sound numbers as text, in the order played. sounds() hands them over and empties the
// list.
std::vector<std::string> g_sounds;
// Counts the loads that succeeded, to show that the bank is kept once it has been read.
int g_bank_loads;

void note_sound(int n) {
    g_sounds.push_back(std::to_string(n));
}
// The game's bank as the file loader would give it: five tones, each a plain sample.
std::vector<uint8_t> g_bank;
// Stands in for the host's file loader. It knows one name and returns 0 for others. Each call
// gives out its own malloc copy, so g_bank stays intact whatever the receiver does with the bytes.
int load_bank(const char* name, uint8_t** bytes, uint32_t* size) {
    if (strcmp(name, "SND_ST00.BIN") != 0) return 0;
    if (g_bank.empty()) {
        DtpkBuilder b = test_two_tone_builder();
        // The join tone is tone 4 counted from zero, so the bank needs five. The changing pan
        // makes the added tones differ from one another.
        for (uint8_t pan = 1; b.tones.size() < 5; pan++)
            b.tones.push_back(TestTone().sample(1).never_loop().attenuation(15).level(254).pan(pan));
        g_bank = b.build();
    }
    g_bank_loads++;
    *bytes = (uint8_t*)malloc(g_bank.size());
    memcpy(*bytes, g_bank.data(), g_bank.size());
    *size = uint32_t(g_bank.size());
    return 1;
}

// The tones of the sound module's voices that play.
std::vector<int> playing_tones(void) {
    // Idle voices may still hold the number of an earlier tone, so the active flag is checked
    // first.
    std::vector<int> tones;
    for (const SoundVoice& v : snd_module.voices)
        if (v.active) tones.push_back(v.tone);
    return tones;
}

// A tiny RIFF WAVE: 8-bit mono PCM at 8000 Hz, four samples.
std::vector<uint8_t> wave(void) {
    // The sizes are little-endian: 40 is the whole 48 bytes less the first 8, and 0x40, 0x1F is
    // 8000, given twice because one byte a sample makes the byte rate equal the sample rate. In
    // unsigned 8-bit sound 0x80 is silence.
    return {'R', 'I', 'F', 'F', 40,  0,   0,   0,   'W',  'A',  'V', 'E', 'f',  'm',  't',  ' ',
            16,  0,   0,   0,   1,   0,   1,   0,   0x40, 0x1F, 0,   0,   0x40, 0x1F, 0,    0,
            1,   0,   8,   0,   'd', 'a', 't', 'a', 4,    0,    0,   0,   0x80, 0x80, 0x80, 0x80};
}

// Tests change the lobby's record with live() or a helper built on it and run frames. They then
// read the outcome from lobby_ui, online_menu, the log, the sounds and the messages sent. Time
// stands still unless after_ms moves it.
class LobbyUpdate : public ::testing::Test {
  protected:
    void SetUp() override {
        // The configuration is loaded as for a program in this test's own folder, the same folder
        // in which pack() writes its sounds.
        cfg_load_for((folder / "VEXA+.exe").c_str());
        // The settings and the game state are in this memory, so it has to be reserved before the
        // lines below write there, and a failure ends the setup at once.
        ASSERT_EQ(gmem_reserve(), 1);
        memset(gmem_base(), 0, GMEM_COMMITTED);
        gmem_set_game_state_ref();
        settings()->sound_effects = 1;
        game(2, 3);                            // training runs
        netset_test::now = (1ull << 32) - 500; // every wait below crosses the tick's wrap
        lobby_set_clock(&test_clock);
        // A sign-in the update starts connects nowhere: an address refused at once.
        snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "ws://127.0.0.1:0");
        // Clearing comes before the own name is set further down, because the name is part of the
        // record being cleared.
        lobby_state_clear(LOBBY_IN);
        lobby_lock();
        memset(&lobby_account, 0, sizeof lobby_account);
        lobby_unlock();
        live([](LobbyState& s) { snprintf(s.own_name, sizeof s.own_name, "Selfname"); });
        // Lists that outlive a test are emptied here, so a check for no sound or no message is not
        // upset by the test before.
        netset_test::lobby.clear(), g_sounds.clear(), g_bank_loads = 0;
        lobby_test_hooks.sent = netset_test::lobby_sent;
        menu_game_hooks.sound = note_sound;
        app_counters.loop_frames = 1;
        netset_hooks.host_load_whole_file = load_bank;
        netset_double = {};
        lobby_ui = {};
        memset(&lobby_ui_snapshot, 0, sizeof lobby_ui_snapshot);
        online_menu = {};
        training_match_state = {};
        lobby_update_reset();
        lobby_sounds_forget();
        lobby_pages_reset_for_tests();
        menu_state = {};
        // Marked last, so lines logged during the setup do not enter a test's counts.
        log.mark();
    }
    // The hooks and the clock are globals that would carry over into other tests. The sounds are
    // forgotten too, since they came from this test's folder.
    void TearDown() override {
        lobby_test_hooks.sent = nullptr;
        netset_hooks.host_load_whole_file = nullptr;
        lobby_set_clock(nullptr);
        lobby_sounds_forget();
    }

    static Settings* settings(void) { return reinterpret_cast<Settings*>(gmem_settings()); }
    // The tests use mode 2 with play mode 3 for training, and 1 with 0 for the game at its title.
    static void game(int mode, int play_mode) {
        game_state()->mode[0] = uint8_t(mode);
        game_state()->play_mode = uint8_t(play_mode);
    }
    // Changes the lobby's own record as its dispatcher would: under the lock, the counter moved.
    static void live(const std::function<void(LobbyState&)>& change) {
        // The change and the counter move under one lock, so nobody can read the new counter with
        // the old contents.
        lobby_lock();
        change(lobby_state);
        lobby_state.changes++;
        lobby_unlock();
    }
    // The deadline is a point on the lobby clock, not a length. The widening to 64 bits comes
    // before the multiplication, so the product cannot overflow an int.
    static void offer(int id, const char* opponent, int rematch, int seconds = 10) {
        live([&](LobbyState& s) {
            s.offer = {};
            s.offer.id = id;
            snprintf(s.offer.opponent, sizeof s.offer.opponent, "%s", opponent);
            s.offer.state = LOBBY_OFFER_OFFERED;
            s.offer.rematch = rematch;
            s.offer.deadline = lobby_clock_ms() + uint64_t(seconds) * 1000;
        });
    }
    static void offer_ends(const char* reason) {
        // The opponent's name is left in the offer, because the texts about its end still need it.
        // The counter is what makes two ends for the same reason two events.
        live([&](LobbyState& s) {
            s.offer.state = LOBBY_OFFER_NONE;
            snprintf(s.offer_end_reason, sizeof s.offer_end_reason, "%s", reason);
            s.offer_end_count++;
        });
    }
    static void room(std::vector<const char*> members, std::vector<const char*> watchers = {},
                     int set_running = 0, int id = 7) {
        // The room is replaced as a whole, so ready names and settings from an earlier call are
        // gone. The first member becomes the host, and an empty list gives a room without a name.
        live([&](LobbyState& s) {
            s.room = {};
            s.room.id = id;
            snprintf(s.room.name, sizeof s.room.name, "%s", members.empty() ? "" : members[0]);
            s.room.settings.room_size = 8;
            s.room.member_count = int(members.size());
            for (size_t i = 0; i < members.size(); i++)
                snprintf(s.room.members[i], LOBBY_NAME_SIZE, "%s", members[i]);
            s.room.watcher_count = int(watchers.size());
            for (size_t i = 0; i < watchers.size(); i++)
                snprintf(s.room.watchers[i], LOBBY_NAME_SIZE, "%s", watchers[i]);
            s.room.set_running = set_running;
        });
    }
    // The menu open on the online page in a page state.
    static void page(int state, int card = 0) {
        // Puts the page and card straight into the state, without the opening functions. Whatever
        // those would note, such as when a card opened, a test has to set itself.
        menu_state.open = 1;
        menu_state.page = MENU_PAGE_ONLINE;
        menu_state.ctx_online_pages = 1;
        online_menu.page_open = 1;
        online_menu.lobby_state = state;
        online_menu.card = card;
    }
    // Frames run at one and the same time. Running several shows that something happens once and
    // is not repeated on the next frame.
    static void frames(int n = 1) {
        for (int i = 0; i < n; i++)
            lobby_page_update();
    }
    static void after_ms(uint64_t ms) { netset_test::now += ms; }
    // The sounds and messages since the last look, then forgotten.
    static std::vector<std::string> sounds(void) { return std::exchange(g_sounds, {}); }
    static std::vector<std::string> sent(void) { return std::exchange(netset_test::lobby, {}); }
    void pack(const std::vector<std::string>& names) {
        // The results are not looked at, because a second pack in the same test finds both folders
        // already there.
        CreateDirectoryA((folder / "data").c_str(), nullptr);
        CreateDirectoryA((folder / "data\\ASSETS").c_str(), nullptr);
        std::vector<pak_writer::Entry> entries;
        // Each entry has the same four silent samples, so the log, not the sound itself, tells
        // which one was chosen.
        for (const std::string& n : names)
            entries.push_back({n, wave(), {}});
        const std::vector<uint8_t> bytes = pak_writer::pack(entries);
        ASSERT_TRUE(
            test_files::write(folder / "data\\ASSETS\\sounds.pak", std::string(bytes.begin(), bytes.end())));
    }

    test_files::TempFolder folder{"lobby_update"};
    LogReader log;
};

// ---- Matchmaking.

TEST_F(LobbyUpdate, AnOfferClosesTheOpenCardAndOpensTheOfferCardWithItsSound) {
    // The pack comes first, since a notice sound that is not in it is not played and the log line
    // counted below would be missing.
    pack({"MatchFound.wav"});
    // A first offer plays the notice sound, while a rematch just has the menu's own sound, 146.
    // The set-starting card, 5, is not replaced by an offer.
    struct Case {
        const char* what;
        int state, card, rematch;
        int card_after;
        std::vector<std::string> menu_sounds;
        int match_found;
    } cases[] = {
        {"a first offer over a member's card", 5, 7, 0, 18, {}, 1},
        {"a rematch on the lobby home", 4, 0, 1, 18, {"146"}, 0},
        {"an offer while the set-starting card shows", 4, 5, 0, 5, {}, 0},
    };
    int id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page(c.state, c.card);
        // page() put card 5 up without a time. Left at zero, the card would look long overdue
        // against a tick near its wrap, and the next frame could close it.
        lobby_update.set_card_opened_at = lobby_tick();
        // A frame before the offer lets the page take in its starting state. What that frame
        // sounded and logged is then thrown away.
        frames();
        sounds(), log.mark();
        offer(++id, "Rival", c.rematch);
        frames();
        EXPECT_EQ(online_menu.card, c.card_after);
        EXPECT_EQ(sounds(), c.menu_sounds);
        EXPECT_EQ(log.count("online: the sound MatchFound"), c.match_found);
        if (c.card_after == 18) {
            // The time has not moved since the offer was made, so the full ten seconds are left.
            EXPECT_EQ(lobby_update.offer_seconds_shown, 10);
            // Rebuilt each frame, the card keeps the kind selected in the menu's own selection,
            // and none once the player has withdrawn.
            *lobby_selection() = 1;
            frames();
            EXPECT_EQ(online_menu.items[*lobby_selection()].kind, LOBBY_ITEM_DECLINE);
            // Withdrawing empties the card's list but leaves the card up, so the selection has to
            // fall back from 1 to 0 rather than point past the end.
            live([](LobbyState& s) { s.offer.state = LOBBY_OFFER_REFUSED_LATE; });
            frames();
            EXPECT_EQ(online_menu.item_count, 0);
            EXPECT_EQ(*lobby_selection(), 0);
        }
        // With the offer gone, card 18 closes by itself, while card 5 has nothing to do with the
        // offer and stays.
        offer_ends("other");
        frames();
        EXPECT_EQ(online_menu.card, c.card_after == 18 ? 0 : c.card_after) << "no offer: card 18 closes";
    }
}

// A rematch that comes to nothing sends the player back to searching, whatever the reason. The
// same timeout explains itself after a first offer but says nothing after a rematch, where the
// search goes on. A reason that is not known leaves the line empty.
TEST_F(LobbyUpdate, AnEndedOfferExplainsItselfAndARematchSearchesAgain) {
    struct Case {
        const char* reason;
        int rematch;
        const char* text;
        std::vector<std::string> sent;
    } cases[] = {
        {"refused", 1, "Rival declined.", {"seek\t1"}},
        {"timeout", 1, "", {"seek\t1"}},
        {"timeout", 0, "You didn't answer, so the search stopped.", {}},
        {"their_timeout", 0, "Rival didn't answer.", {}},
        {"gone", 0, "Rival left.", {}},
        {"later", 0, "", {}},
    };
    page(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reason) + (c.rematch ? " rematch" : ""));
        // Emptied by hand, so that a case expecting no text does not find the one before it.
        lobby_ui.message[0] = 0;
        offer(3, "Rival", c.rematch);
        frames();
        // Drops what the offer itself caused, so the checks below see the effects of its end
        // alone.
        sent(), log.mark();
        offer_ends(c.reason);
        frames();
        EXPECT_STREQ(lobby_ui.message, c.text);
        if (c.text[0]) {
            EXPECT_EQ(lobby_ui.message_is_error, 0);
        }
        EXPECT_EQ(sent(), c.sent);
        // The flag doubles as the expected count: one line for a rematch, none for a first offer.
        EXPECT_EQ(log.count("online: matchmaking: the rematch is over"), c.rematch);
    }
}

// A "seeking" that was already on its way when the search stopped must not bring the search back
// on screen. For three seconds after the stop it is overruled in the snapshot.
TEST_F(LobbyUpdate, ALateSeekingWithinThreeSecondsOfStoppingInTrainingStillShowsTheSearchStopped) {
    training_match_state.waiting = 1;
    live([](LobbyState& s) { s.seeking = 1; });
    lobby_over_training_step();
    ASSERT_EQ(lobby_ui_snapshot.seeking, 1);
    lobby_stop_searching();
    EXPECT_EQ(sent(), std::vector<std::string>{"seek\t0"});
    // A stop time of 0 means there is none, as the check at the end shows. Setting bit 0 keeps a
    // real tick of 0 from being taken for that.
    EXPECT_EQ(training_match_state.stop_time & 1, 1u);
    for (uint64_t at : {1000, 2999}) {
        // The steps add up: 1000 first, then 1999 more, so the second look is 2999 ms after the
        // stop. The tick wraps within the first step.
        after_ms(at - (at == 1000 ? 0 : 1000));
        live([](LobbyState& s) { s.seeking = 1; }); // the lobby's late "seeking"
        lobby_over_training_step();
        EXPECT_EQ(lobby_ui_snapshot.seeking, 0) << at << " ms after the stop";
    }
    // The time is now 3001 ms after the stop. The clock was even, so setting bit 0 made the noted
    // tick 1 ms later, and exactly 3000 ms have passed since that.
    after_ms(2); // 3 s after the noted tick, whose bit 0 is set
    live([](LobbyState& s) { s.seeking = 1; });
    lobby_over_training_step();
    EXPECT_EQ(lobby_ui_snapshot.seeking, 1) << "3 s later the lobby is believed again";
    EXPECT_EQ(training_match_state.stop_time, 0u);
    EXPECT_EQ(training_match_state.waiting, 1) << "the lobby kept";
}

// Leaving training for the title gives up the wait: the search is stopped, waiting is cleared and
// the lobby is left.
TEST_F(LobbyUpdate, TheGameBackAtItsTitleWhileWaitingStopsTheSearchAndLeavesTheLobby) {
    training_match_state.waiting = 1;
    game(1, 0);
    lobby_over_training_step();
    EXPECT_EQ(sent(), std::vector<std::string>{"seek\t0"});
    EXPECT_EQ(training_match_state.waiting, 0);
    EXPECT_EQ(log.count("online: matchmaking: no longer waiting in training (the game back at its title)"), 1)
        << "and the lobby disconnected";
    // The game is still at its title, so it is the cleared waiting flag that keeps a second step
    // from sending another stop.
    lobby_over_training_step();
    EXPECT_TRUE(sent().empty()) << "not waiting: nothing more";
}

TEST_F(LobbyUpdate, AnOfferOverTrainingShowsItsCardOverTheGameUntilAnswered) {
    pack({"MatchFound.wav"});
    training_match_state.waiting = 1;
    offer(5, "Rival", 0);
    // The mode says title, but a set being met keeps this from counting as going back there. The
    // waiting goes on, and the card is held until training runs again.
    game(1, 0);
    netset_double.state = 1; // a set being met counts as the game away from its title
    lobby_over_training_step();
    EXPECT_EQ(menu_state.open, 0) << "an offer only opens its card over training itself";
    netset_double.state = 0;
    game(2, 3);
    // Back in training, the step opens the menu on the online page over the game. card_over_game
    // notes that the menu was opened for the card, so it can be closed along with it.
    lobby_over_training_step();
    EXPECT_EQ(menu_state.open, 1);
    EXPECT_EQ(menu_state.page, MENU_PAGE_ONLINE);
    EXPECT_EQ(online_menu.lobby_state, LOBBY_PAGE_OVER_GAME);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_OFFER);
    EXPECT_EQ(training_match_state.card_over_game, 1);
    EXPECT_EQ(lobby_white_fade.overlay, 0);
    EXPECT_EQ(log.count("online: matchmaking: an offer over training (Rival)"), 1);
    EXPECT_EQ(log.count("online: the sound MatchFound"), 1);
    // The offer still stands, but it has been announced, so it is not logged again.
    lobby_over_training_step();
    EXPECT_EQ(log.count("online: matchmaking: an offer over training"), 1) << "once";
    // The step sees that the card it opened has gone and shuts the menu. The page state goes back
    // from over the game to the lobby home, so the next opening starts there.
    lobby_card_close(); // answered
    lobby_over_training_step();
    EXPECT_EQ(menu_state.open, 0);
    EXPECT_EQ(online_menu.page_open, 0);
    EXPECT_EQ(training_match_state.card_over_game, 0);
    EXPECT_EQ(online_menu.lobby_state, LOBBY_PAGE_HOME);
}

// Either loss ends the waiting. Only the restart has something to tell the player, so it alone
// brings a card, 25, with the menu's sound over the game.
TEST_F(LobbyUpdate, LosingTheLobbyWhileWaitingEndsTheWaitingAndARestartShowsItsCard) {
    struct Case {
        const char* reason;
        const char* log_text;
        int card;
    } cases[] = {
        {"restart",
         "online: matchmaking: no longer waiting in training (the lobby restarts for a new version)", 25},
        {"lost", "online: matchmaking: no longer waiting in training (the lobby lost)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Starts the case without the menu or card that the one before may have left open.
        menu_state = {}, online_menu = {}, training_match_state = {};
        sounds(), log.mark();
        training_match_state.waiting = 1;
        // The lobby is put back to being signed in first, so that the end that follows is a real
        // change from a live connection.
        lobby_state_clear(LOBBY_IN);
        lobby_end(c.reason);
        lobby_over_training_step();
        EXPECT_EQ(training_match_state.waiting, 0);
        EXPECT_EQ(log.count(c.log_text), 1);
        EXPECT_EQ(online_menu.card, c.card);
        EXPECT_EQ(training_match_state.card_over_game, c.card != LOBBY_CARD_NONE);
        EXPECT_EQ(sounds(), c.card ? std::vector<std::string>{"146"} : std::vector<std::string>{});
    }
}

// Waiting in training starts the search and at the same time a fade towards full white, 255, which
// covers the way from the pages into the game.
TEST_F(LobbyUpdate, WaitingInTrainingSearchesAndLeavesThePagesThroughTheWhiteFade) {
    page(4, 19);
    lobby_wait_in_training();
    EXPECT_EQ(sent(), std::vector<std::string>{"seek\t1"});
    EXPECT_EQ(training_match_state.waiting, 1);
    EXPECT_EQ(lobby_white_fade.state, 3);
    EXPECT_EQ(lobby_white_fade.target, 255);
    EXPECT_EQ(lobby_white_fade.step, 5);
    EXPECT_EQ(log.count("online: matchmaking: waiting in training"), 1);
    // The flag is already set, so resuming asks for the search again and logs a return rather than
    // a new wait.
    lobby_search_resume(); // while waiting: back into training, searching again
    EXPECT_EQ(sent(), std::vector<std::string>{"seek\t1"});
    EXPECT_EQ(log.count("online: matchmaking: back into training, still searching"), 1);
}

// A result that has come in opens its card and pauses the search while the player reads. Searching
// again is put off by one second and then happens only if the player is on the lobby home and not
// already searching.
TEST_F(LobbyUpdate, TheResultsCardPausesTheSearchAndSearchAgainWaitsASecondForTheLobbyHome) {
    struct Case {
        const char* what;
        int state_then, searching_then;
        std::vector<std::string> sent;
    } cases[] = {
        {"on the lobby home", 4, 0, {"seek\t1"}},
        {"on the room page", 5, 0, {}},
        {"already searching", 4, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page(4);
        live([](LobbyState& s) {
            // The second case enters a room, which would otherwise pull the third one onto the
            // room page.
            s.room = {}; // out of the last case's room
            s.seeking = 1;
            s.result_seen = 1;
            s.set_result.known = 1;
        });
        frames();
        EXPECT_EQ(online_menu.card, LOBBY_CARD_RANKED_RESULTS);
        EXPECT_EQ(sent(), std::vector<std::string>{"seek\t0"}) << "the search paused";
        // The snapshot's mark is cleared when the card opens, so the same result does not open it
        // again.
        EXPECT_EQ(lobby_ui_snapshot.result_seen, 0);
        lobby_results_search_again();
        EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
        EXPECT_EQ(lobby_ui_snapshot.set_result.known, 0);
        // State 5 needs a real room behind it in the lobby's record, as the page follows that
        // record.
        if (c.state_then == 5) room({"Host", "Selfname"});
        // The sent messages are just recorded and nobody answers them, so the test has to write
        // what the lobby would say about the search.
        live([&](LobbyState& s) { s.seeking = c.searching_then; });
        online_menu.lobby_state = c.state_then;
        // The wait is exact: nothing at 999 ms, and the search at 1000.
        after_ms(999);
        frames();
        EXPECT_TRUE(sent().empty()) << "not yet";
        after_ms(1);
        frames();
        EXPECT_EQ(sent(), c.sent);
        // The time is cleared even where nothing was sent, so coming to the lobby home later does
        // not start a forgotten search.
        EXPECT_EQ(training_match_state.search_again_at, 0u);
    }
}

TEST_F(LobbyUpdate, LeavingRankedAfterTheResultsStopsTheSearchAndTheWaiting) {
    page(4, 27);
    // No frame runs in this test, so the flag goes straight into the snapshot that the function
    // reads instead of into the lobby's record.
    lobby_ui_snapshot.seeking = 1;
    training_match_state.waiting = 1;
    lobby_results_leave_ranked();
    EXPECT_EQ(sounds(), std::vector<std::string>{"147"});
    EXPECT_EQ(sent(), std::vector<std::string>{"seek\t0"});
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
    EXPECT_EQ(training_match_state.waiting, 0);
    EXPECT_EQ(log.count("ranked play left after the set's results (no longer waiting in training)"), 1);
}

// Going back ends the waiting in both cases. The log alone tells whether a search went on.
TEST_F(LobbyUpdate, ReturningToTheGlobalLobbyFromTrainingEndsTheWaiting) {
    struct Case {
        int seeking;
        const char* text;
    } cases[] = {{1, "back to the lobby from training, still searching"},
                 {0, "back to the lobby from training, not searching"}};
    for (const Case& c : cases) {
        training_match_state.waiting = 1;
        lobby_ui_snapshot.seeking = c.seeking;
        lobby_return_to_global_lobby();
        EXPECT_EQ(training_match_state.waiting, 0);
        EXPECT_EQ(log.count(c.text), 1);
    }
}

// ---- The page update.

TEST_F(LobbyUpdate, TheNoticeSoundIsOneOfTheNameAndADigitNeverTheNameAndALetter) {
    // Chime1 and Chime2 are the candidates. ChimeX continues with a letter, chime.txt with more
    // than a digit, and Other does not begin with the name.
    pack({"Chime1.wav", "Chime2.wav", "ChimeX.wav", "chime.txt.wav", "Other.wav"});
    std::set<std::string> played;
    for (int i = 0; i < 64; i++) {
        log.mark();
        lobby_play_notice_sound("Chime");
        const std::string text = log.since();
        int found = 0;
        // The line's end is part of the search, with either kind of line ending, so a name cannot
        // be found as the mere beginning of a longer one.
        for (const char* name : {"Chime1", "Chime2", "ChimeX", "chime.txt", "Other"})
            if (text.find(std::string("online: the sound ") + name + "\n") != std::string::npos ||
                text.find(std::string("online: the sound ") + name + "\r") != std::string::npos)
                played.insert(name), found++;
        EXPECT_EQ(found, 1) << "one sound a call";
        // The clock moves by another amount each round, from 37 ms upwards, so the calls do not
        // all fall on one time.
        after_ms(37 + i * 129);
    }
    // Both have to turn up within the 64 calls, so always choosing the same one would fail as
    // well.
    EXPECT_EQ(played, (std::set<std::string>{"Chime1", "Chime2"}));
}

// A missing candidate and an empty pack each cost one log line however often the sound is asked
// for. With the effects off a sound that is there stays silent and logs nothing.
TEST_F(LobbyUpdate, WithoutACandidateOrAPackNothingPlaysAndOneLineIsLogged) {
    struct Case {
        std::vector<std::string> entries;
        int effects;
        const char* line;
        int lines;
    } cases[] = {
        {{"Other.wav"}, 1, "online: no sound Chime in data\\ASSETS\\sounds.pak", 1},
        {{}, 1, "online: no sounds in data\\ASSETS\\sounds.pak", 1},
        {{"Chime.wav"}, 0, "online: the sound", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // What was read from the last pack is remembered, and so is the fact that its line was
        // logged. Both have to go before a new pack is looked at.
        lobby_sounds_forget();
        pack(c.entries);
        settings()->sound_effects = uint8_t(c.effects);
        log.mark();
        for (int i = 0; i < 3; i++)
            lobby_play_notice_sound("Chime");
        EXPECT_EQ(log.count(c.line), c.lines);
        EXPECT_EQ(log.count("online: the sound "), 0);
    }
}

// An invitation does not push away a card the player is using. It is kept and shown on the first
// frame after that card closes, with its sound at that moment.
TEST_F(LobbyUpdate, AnInvitationWaitsUntilTheMembersCardCloses) {
    room({"Selfname", "Member"});
    page(5);
    // This frame lets the update take in the own room before a card is laid over it.
    frames();
    snprintf(lobby_ui.subject, sizeof lobby_ui.subject, "Member");
    lobby_card_open(LOBBY_CARD_MEMBER, 0);
    sounds();
    live([](LobbyState& s) {
        s.invitation.room_id = 9;
        snprintf(s.invitation.inviter, sizeof s.invitation.inviter, "Inviter");
    });
    // Several frames show that the invitation neither opens behind the card nor gets lost while it
    // waits.
    frames(3);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_MEMBER);
    lobby_card_close();
    frames();
    EXPECT_EQ(online_menu.card, LOBBY_CARD_INVITATION);
    EXPECT_EQ(sounds(), std::vector<std::string>{"146"});
}

// The reason and the form last used decide the page: a failed session leads to the sign-in form,
// 0, a wrong recovery code back to its own form, 2, and the others to the connecting page, 3. An
// outdated build also opens the update card, 14.
TEST_F(LobbyUpdate, TheConnectionsEndTakesThePageWhereItsReasonSays) {
    struct Case {
        const char* reason;
        int state_before, hello_form;
        int state_after, card;
        const char* text;
        int error;
    } cases[] = {
        {"session", 3, 1, 0, 0, "Please sign in again.", 1},
        {"wrong_code", 3, 2, 2, 0, "Recovery Code is incorrect.", 1},
        {"build", 4, 0, 3, 14, "A different version of the game.", 1},
        {"lost", 5, 0, 3, 0, "The connection was lost.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Begins a new connection for each case, so that its end is a change the next frame can
        // notice.
        lobby_state_clear(LOBBY_CONNECTING);
        page(c.state_before);
        frames();
        // Set after the first frame, which may itself prepare the forms, and before the end that
        // reads it.
        lobby_ui.hello_form = c.hello_form;
        snprintf(lobby_ui.password, sizeof lobby_ui.password, "secret");
        lobby_end(c.reason);
        frames();
        EXPECT_EQ(online_menu.lobby_state, c.state_after);
        EXPECT_EQ(online_menu.card, c.card);
        EXPECT_STREQ(lobby_ui.message, c.text);
        EXPECT_EQ(lobby_ui.message_is_error, c.error);
        // The password is checked just for the update card, after which no form is waiting for it.
        if (c.card == LOBBY_CARD_UPDATE) {
            EXPECT_STREQ(lobby_ui.password, "") << "the fields emptied";
        }
    }
}

// Being sent out matters enough for card 23, while a passed turn goes to the message line. A code
// that is not known appears as its own text. The names and codes with percent signs show that
// neither is run through a format.
TEST_F(LobbyUpdate, NoticesGoToTheMessageCardOrTheMessageLineAndLobbyTextsAreNeverFormats) {
    struct Case {
        const char* code;
        const char* text;
        int card;
        const char* shown;
    } cases[] = {
        {"kicked", "Boss", 23, "Boss sent you out of the room."},
        {"kicked", "%s%n%x", 23, "%s%n%x sent you out of the room."},
        {"passed", "Boss", 0, "Boss made you pass your turn."},
        {"odd%s", "x", 0, "odd%s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        room({"Boss", "Selfname"});
        page(5);
        frames();
        // Both places are emptied, so text left by the case before cannot pass for the new one.
        lobby_ui.card_message[0] = lobby_ui.message[0] = 0;
        live([&](LobbyState& s) {
            snprintf(s.notice_kind, sizeof s.notice_kind, "%s", c.code);
            snprintf(s.notice_text, sizeof s.notice_text, "%s", c.text);
            // The counter marks a new notice. Two cases in a row use the code kicked, which by
            // itself would look like no change.
            s.notice_count++;
        });
        frames();
        EXPECT_EQ(online_menu.card, c.card);
        EXPECT_STREQ(c.card ? lobby_ui.card_message : lobby_ui.message, c.shown);
        if (online_menu.card) lobby_card_close();
    }
}

// The tone is held back only while the player is in the set. When two others play, the third
// member still hears somebody arrive.
TEST_F(LobbyUpdate, SomeoneNewInTheRoomSoundsTheJoinToneButNotDuringTheOwnSet) {
    struct Case {
        const char* what;
        int set_running, netset;
        int tone;
    } cases[] = {
        {"no set", 0, 0, 1},
        {"the player's own set", 1, 3, 0},
        {"a set of two others", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For the set of two others Selfname moves to third place, since the first two members are
        // the ones who play.
        const char* first = c.set_running && c.netset == 0 ? "Aa" : "Selfname";
        const char* second = c.set_running && c.netset == 0 ? "Bb" : "Host";
        room({first, second, c.netset == 0 && c.set_running ? "Selfname" : "Cc"}, {}, c.set_running);
        page(5);
        netset_double.state = c.netset;
        // The first frame makes the present people known. Without it the newcomer would be part of
        // the starting state and not an arrival.
        frames();
        // Stops a tone of the previous case that may still be playing, which would be counted as
        // this one's.
        snd_test_reset();
        log.mark();
        // The newcomer comes in as a watcher, so the members and the players of the set stay the
        // same and the arrival is the only change.
        room({first, second, c.netset == 0 && c.set_running ? "Selfname" : "Cc"}, {"Newcomer"},
             c.set_running);
        frames();
        EXPECT_EQ(log.count("online: the room's join tone"), c.tone);
        EXPECT_EQ(playing_tones(), c.tone ? std::vector<int>{4} : std::vector<int>{});
        netset_double.state = 0;
    }
    // Two of the three cases sounded, so a second load would show here as a 2.
    EXPECT_EQ(g_bank_loads, 1) << "the bank is read once";
}

TEST_F(LobbyUpdate, WithoutTheGamesBankTheJoinToneStaysSilentWithOneLine) {
    // The loader reports failure, as for a file that is not there. The failure is remembered, so
    // three requests leave one line.
    netset_hooks.host_load_whole_file = [](const char*, uint8_t**, uint32_t*) { return 0; };
    for (int i = 0; i < 3; i++)
        lobby_play_join_tone();
    EXPECT_EQ(log.count("the room's join tone stays silent"), 1);
    // The line break belongs to the search. Without it the line about staying silent, which begins
    // the same way, would be counted too.
    EXPECT_EQ(log.count("online: the room's join tone\n"), 0);
}

// The sound belongs to the change from not both ready to both ready, not to the state itself.
TEST_F(LobbyUpdate, BothReadySoundsOnceWhenBothOfTheNextSetBecomeReady) {
    pack({"BothReady.wav"});
    room({"Selfname", "Other"});
    page(5);
    frames();
    // The second round writes the same two names again and moves the change counter, so the frame
    // sees an update with nothing new in it.
    for (int i = 0; i < 2; i++) {
        live([](LobbyState& s) {
            snprintf(s.room.ready[0], LOBBY_NAME_SIZE, "Selfname");
            snprintf(s.room.ready[1], LOBBY_NAME_SIZE, "Other");
        });
        frames();
    }
    EXPECT_EQ(log.count("online: the sound BothReady"), 1);
}

// The notice announces a restart in 60 s. Tries begin 3 s after that moment and need a kept
// session to sign in with, so the case without one makes none.
TEST_F(LobbyUpdate, ARestartNoticeCountsDownAndTheClientTriesAgainEveryThreeSecondsAtMostThirtyTimes) {
    struct Case {
        int kept_session;
        int tries;
    } cases[] = {{1, 30}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept_session);
        lobby_update_reset();
        lobby_state_clear(LOBBY_IN);
        live([](LobbyState& s) { snprintf(s.own_name, sizeof s.own_name, "Selfname"); });
        lobby_lock();
        // The account is marked as read, so the update goes by these values. The token is what a
        // try without the player would sign in with.
        lobby_account.read = 1;
        lobby_account.keep = c.kept_session;
        snprintf(lobby_account.token, sizeof lobby_account.token, "%s", c.kept_session ? "token" : "");
        lobby_unlock();
        page(4);
        frames();
        live([](LobbyState& s) {
            snprintf(s.notice_kind, sizeof s.notice_kind, "restart");
            snprintf(s.notice_text, sizeof s.notice_text, "60");
            s.notice_count++;
        });
        // The notice's text is the number of seconds. The first frame takes it and the second
        // works out the 60 still to go.
        frames(2); // the notice, then the countdown drawn
        EXPECT_EQ(lobby_update.restart_seconds_shown, 60);
        after_ms(1000);
        frames();
        EXPECT_EQ(lobby_update.restart_seconds_shown, 59) << "the countdown";
        // This makes 60 s since the notice. The connection is ended only now, as at a real
        // restart, and the page falls back to connecting.
        after_ms(59000);
        lobby_end("lost"); // the lobby went away at its restart
        frames();
        ASSERT_EQ(online_menu.lobby_state, LOBBY_PAGE_CONNECTING);
        log.mark();
        // At 62.999 s nothing is tried yet. The first round of the loop adds the missing
        // millisecond.
        after_ms(2999);
        frames();
        EXPECT_EQ(log.count("online: the restarted lobby tried again"), 0) << "not before 63 s";
        // Each round passes the three seconds once and then looks again 1.5 s after the try, when
        // none is due. Without the limit forty rounds would make forty tries, so 30 shows the
        // limit.
        for (int i = 0; i < 40; i++) {
            after_ms(i == 0 ? 1 : 3000);
            frames();
            after_ms(1500);
            frames(); // between two tries nothing
        }
        EXPECT_EQ(log.count("online: the restarted lobby tried again"), c.tries);
    }
}

// The card stays for two seconds whatever happens behind it. Then a set that has met, state 2,
// starts the fade to white under the card, a failed one with a name opens the message card, and
// one without a name just closes.
TEST_F(LobbyUpdate, TheSetStartingCardTurnsWhiteOnceTheSetMetOrClosesWithTheUnreachedName) {
    struct Case {
        int netset;
        const char* unreached;
        int card, target;
        const char* card_message;
    } cases[] = {
        {2, "", 5, 255, ""},
        {0, "Faraway", 23, 0,
         "Couldn't connect to Faraway. One of your routers may be blocking the connection."},
        {0, "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.netset);
        lobby_pages_reset_for_tests();
        lobby_ui.card_message[0] = 0;
        page(4);
        frames();
        // The counter of set messages going up is what opens the card, and its two seconds count
        // from the next frame.
        live([](LobbyState& s) { s.set_messages++; });
        frames();
        ASSERT_EQ(online_menu.card, LOBBY_CARD_SET_STARTING);
        netset_double.state = c.netset;
        snprintf(netset_double.unreached_name, sizeof netset_double.unreached_name, "%s", c.unreached);
        // At 1999 ms the outcome is already known, yet the card and the fade are still untouched.
        after_ms(1999);
        frames();
        EXPECT_EQ(online_menu.card, LOBBY_CARD_SET_STARTING);
        EXPECT_EQ(lobby_white_fade.target, 0);
        after_ms(1);
        frames();
        EXPECT_EQ(online_menu.card, c.card);
        EXPECT_EQ(lobby_white_fade.target, c.target);
        EXPECT_STREQ(lobby_ui.card_message, c.card_message);
        // The state is put back before the card closes, so that the next case does not begin with
        // a set still under way.
        netset_double.state = 0;
        if (online_menu.card) lobby_card_close();
    }
}

// Once the set's frames run, state 3, the game needs the screen. The page closes with whatever
// card is on it, and the log names that card because it is not the set's own.
TEST_F(LobbyUpdate, TheSetsFramesRunningClosesThePages) {
    page(5, 7);
    netset_double.state = 3;
    frames();
    EXPECT_EQ(menu_state.open, 0);
    EXPECT_EQ(online_menu.page_open, 0);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
    EXPECT_EQ(
        log.count("online: the room's page closed as the set's frames run (its card 7 up, not the set's)"),
        1);
}

TEST_F(LobbyUpdate, AfterASetReadyIsOfferedAgainOnceItsTwoSecondHoldBackPassesAndTheSetIsCounted) {
    // Ready is held back on the menus' clock, so that has to move together with the lobby's for
    // the steps below to count.
    menu_set_clock_for_tests(netset_test::now_ms); // the menus' clock is the lobby's here
    // Asks the way the player would see it, by looking for the label among the key hints, so the
    // whole path from the room to the hint is covered.
    auto offers_ready = [] {
        KeyHint hints[MENU_HINTS];
        const int n = menu_online_key_hints(hints, MENU_HINTS);
        for (int i = 0; i < n; i++)
            if (strcmp(hints[i].label, "Ready") == 0) return true;
        return false;
    };
    room({"Selfname", "Other"});
    page(5);
    frames();
    ASSERT_TRUE(offers_ready()) << "before the set";
    EXPECT_EQ(lobby_test_sets_left(), 1);
    // The set's frames run: the pages close, the set counted once.
    netset_double.state = 3;
    // The frame that closes the pages also counts the set, in sets_played and in the number of
    // sets the online test has left.
    frames();
    ASSERT_EQ(online_menu.page_open, 0);
    EXPECT_EQ(lobby_ui.sets_played, 1);
    EXPECT_EQ(lobby_test_sets_left(), 0) << "the online test's one set played";
    // The set over: its end opens the pages again with Ready held back.
    netset_double.state = 0;
    // The hold is set after the pages are open and before their first frame, so no frame can offer
    // Ready in between.
    lobby_page_open();
    lobby_page_hold_ready();
    frames();
    EXPECT_EQ(online_menu.lobby_state, LOBBY_PAGE_ROOM);
    EXPECT_FALSE(offers_ready()) << "held back";
    // Held back at 1999 ms and offered at 2000, after which the flag is cleared.
    after_ms(1999);
    frames();
    EXPECT_FALSE(offers_ready());
    after_ms(1);
    frames();
    EXPECT_TRUE(offers_ready()) << "2 s after the set";
    EXPECT_EQ(online_menu.ready_held_back, 0);
    // Watching a set counts no set played.
    netset_double.state = 3;
    netset_double.is_watching = 1;
    frames();
    EXPECT_EQ(lobby_ui.sets_played, 1);
    // The menus' clock is global and SetUp does not touch it, so the test takes it back itself.
    menu_set_clock_for_tests(nullptr);
}

// The card waits for its statistics so that it can open filled, but for no longer than 700 ms,
// after which it opens without them.
TEST_F(LobbyUpdate, ThePendingPlayerCardOpensWhenItsStatisticsCameOrAfter700Ms) {
    struct Case {
        int stats_after_ms; // -1 never
        int opened_at_ms;
    } cases[] = {{200, 300}, {-1, 700}}; // the answer is seen in the next frame's snapshot
    for (const Case& c : cases) {
        page(4);
        frames();
        snprintf(lobby_ui.subject, sizeof lobby_ui.subject, "Asked");
        snprintf(lobby_actions.player_card_name, sizeof lobby_actions.player_card_name, "Asked");
        lobby_actions.player_card_pending = 1;
        // These three fields are what a real request leaves behind, set here without sending one.
        lobby_actions.player_card_asked_at = lobby_tick();
        int opened = -1;
        // Frames are 100 ms apart, so the opening is known to that step. The loop runs to 800,
        // past the limit, and opened stays at -1 if the card does not come.
        for (int ms = 100; ms <= 800 && opened < 0; ms += 100) {
            after_ms(100);
            if (ms == c.stats_after_ms)
                live([](LobbyState& s) { snprintf(s.stats.name, sizeof s.stats.name, "Asked"); });
            frames();
            if (online_menu.card == LOBBY_CARD_PLAYER) opened = ms;
        }
        EXPECT_EQ(opened, c.opened_at_ms);
        lobby_card_close();
        // Statistics left under the name Asked would answer the second case at once, though it has
        // to run into its limit.
        live([](LobbyState& s) { s.stats = {}; });
    }
}

// The selection follows the person and not the row number. Bb goes from the second row to the
// fourth, and a selection kept at 1 would now be on Aa.
TEST_F(LobbyUpdate, TheSelectionStaysOnThePlayerWhoseRowMoved) {
    auto people = [](std::vector<std::pair<const char*, int>> rows) {
        live([&](LobbyState& s) {
            s.people_count = 0;
            for (auto& r : rows) {
                LobbyPerson& p = s.people[s.people_count++];
                // An entry is used again from one call to the next, so it is cleared before its
                // new values go in.
                p = {};
                snprintf(p.name, sizeof p.name, "%s", r.first);
                snprintf(p.status, sizeof p.status, "free");
                p.latency = r.second;
            }
        });
    };
    page(4);
    online_menu.tab = 1;
    people({{"Aa", 10}, {"Bb", 20}, {"Cc", 30}});
    frames();
    ASSERT_EQ(online_menu.item_count, 3);
    *lobby_selection() = 1; // Bb, in the menu's selection: the menu shows the online page
    people({{"Cc", 5}, {"Aa", 10}, {"Dd", 15}, {"Bb", 20}});
    frames();
    // The row leads to a list item and the item's index to the snapshot, so the name is looked up
    // in two steps.
    const OnlineCardItem& at = online_menu.items[*lobby_selection()];
    EXPECT_EQ(at.kind, LOBBY_ITEM_PERSON);
    EXPECT_STREQ(lobby_ui_snapshot.people[at.index].name, "Bb");
}

// Coming into another player's room holds Ready for a second, so a key pressed for the page before
// does not make the player ready by accident.
TEST_F(LobbyUpdate, TheReadyHoldEndsASecondAfterEnteringAnotherPlayersRoom) {
    page(4);
    frames();
    room({"Host", "Selfname"});
    // One frame both changes the page and starts the hold, so the thousand milliseconds count from
    // here.
    frames();
    EXPECT_EQ(online_menu.lobby_state, LOBBY_PAGE_ROOM) << "a room that is not hidden brings the room page";
    EXPECT_EQ(lobby_ui.ready_hold, 1);
    // The last millisecond still counts as held, and the next one ends it.
    after_ms(999);
    frames();
    EXPECT_EQ(lobby_ui.ready_hold, 1);
    after_ms(1);
    frames();
    EXPECT_EQ(lobby_ui.ready_hold, 0);
}

TEST_F(LobbyUpdate, AFriendRequestOpensItsCardWithItsSound) {
    pack({"FriendRequest.wav"});
    page(4);
    frames();
    live([](LobbyState& s) {
        // The name of the asker announces the request, and the friends list holds the same player
        // with the asking status.
        snprintf(s.friend_asker, sizeof s.friend_asker, "Pal");
        s.friend_count = 1;
        snprintf(s.friends[0].name, LOBBY_NAME_SIZE, "Pal");
        s.friends[0].status = LOBBY_FRIEND_ASKS;
    });
    frames();
    EXPECT_EQ(online_menu.card, LOBBY_CARD_FRIEND_REQUEST);
    EXPECT_STREQ(lobby_ui.friend_request_name, "Pal");
    EXPECT_EQ(log.count("online: the sound FriendRequest"), 1);
    // A fresh snapshot is taken from the lobby's own record. The name has to be gone there too, or
    // the card would open again after being closed.
    LobbyState now;
    lobby_snapshot(&now);
    EXPECT_EQ(now.friend_asker[0], 0) << "the lobby forgot it";
}

// The first two members are the players. Selfname is third and not in the set, yet sees the card
// with both names.
TEST_F(LobbyUpdate, ASetStartingInTheRoomShowsItsTwoPlayersAndAsksTheirStatisticsOnce) {
    room({"Aa", "Bb", "Selfname"});
    page(5);
    frames();
    // Drops what entering the room may have sent, so the requests for statistics stand alone.
    sent();
    room({"Aa", "Bb", "Selfname"}, {}, 1);
    // Three frames with the set running, but each player is asked about once.
    frames(3);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_SET_STARTING);
    EXPECT_STREQ(lobby_ui.set_names[0], "Aa");
    EXPECT_STREQ(lobby_ui.set_names[1], "Bb");
    EXPECT_EQ(sent(), (std::vector<std::string>{"stats\tAa", "stats\tBb"}));
}

// The lobby is told when the host opens the settings and when they close, not on each frame
// between.
TEST_F(LobbyUpdate, EditingIsSentWhenTheHostShowsTheSettingsRowsAndForgottenOnLeaving) {
    room({"Selfname", "Guest"});
    page(5);
    frames();
    sent();
    lobby_ui.room_settings_shown = 1;
    frames(2);
    EXPECT_EQ(sent(), std::vector<std::string>{"editing\t1"});
    lobby_ui.room_settings_shown = 0;
    frames();
    EXPECT_EQ(sent(), std::vector<std::string>{"editing\t0"});
    lobby_ui.room_settings_shown = 1;
    frames();
    sent();
    // The room disappears while the rows are open. There is nobody left to tell, so the note is
    // dropped without an "editing 0".
    live([](LobbyState& s) { s.room = {}; });
    frames(2);
    EXPECT_TRUE(sent().empty()) << "leaving forgets it without a word";
}

// Here the connection ends by a flag of the account and not by a failure, so the player comes to
// the sign-in form with plain news instead of an error.
TEST_F(LobbyUpdate, AnAccountDeletedOrSignedOutElsewhereReturnsToTheSignInForm) {
    struct Case {
        int deleted, signed_out;
        const char* text;
    } cases[] = {{1, 0, "Account deleted."}, {0, 1, "Signed out."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Returns to a signed-in record without the flags of the case before, so the second end is
        // seen as new.
        lobby_state_clear(LOBBY_IN);
        page(4);
        frames();
        live([&](LobbyState& s) {
            s.connection = LOBBY_ENDED;
            s.deleted = c.deleted, s.signed_out = c.signed_out;
        });
        frames();
        EXPECT_EQ(online_menu.lobby_state, LOBBY_PAGE_SIGN_IN);
        EXPECT_STREQ(lobby_ui.message, c.text);
        EXPECT_EQ(lobby_ui.message_is_error, 0);
    }
}

// The code has to be written down by the player, so it gets a card of its own. That opens over
// cards 10 and 12 or over the bare page, but does not replace card 19.
TEST_F(LobbyUpdate, ANewRecoveryCodeOpensItsCardFromTheAccountCards) {
    struct Case {
        int card, opened;
    } cases[] = {{10, 1}, {12, 1}, {0, 1}, {19, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        page(4, c.card);
        frames();
        sounds(), log.mark();
        live([](LobbyState& s) {
            snprintf(s.recovery_code, sizeof s.recovery_code, "ABCD-EFGH");
            // The same code is used in each case, so the counter is what makes it new.
            s.recovery_count++;
        });
        frames();
        EXPECT_EQ(online_menu.card, c.opened ? 13 : c.card);
        EXPECT_EQ(log.count("online: the recovery code shown"), c.opened);
        EXPECT_EQ(sounds(), c.opened ? std::vector<std::string>{"146"} : std::vector<std::string>{});
    }
}

TEST_F(LobbyUpdate, TheFirewallCardIsOfferedOnceARunAndTheAdditionsResultToldOnce) {
    page(4);
    frames();
    // The state is set by the test, so the outcome does not depend on the firewall of the machine
    // it runs on.
    nat_firewall_set_state_for_tests(FIREWALL_KEEPS_OUT);
    frames();
    EXPECT_EQ(online_menu.card, LOBBY_CARD_FIREWALL);
    lobby_card_close();
    // The state still says that games are kept out. The offer is remembered as made, so closing
    // the card is enough to be rid of it.
    frames(2);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE) << "once a run";
    struct Case {
        int result;
        const char* text;
        int error;
    } cases[] = {{FIREWALL_ADDED, "Windows Firewall lets the game through now.", 0},
                 {FIREWALL_NOT_ADDED, "Windows Firewall still keeps other players' games out.", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The result is told on the change from adding to done, so a frame has to see the adding
        // first.
        nat_firewall_set_state_for_tests(FIREWALL_ADDING);
        frames();
        nat_firewall_set_state_for_tests(c.result);
        frames();
        EXPECT_STREQ(lobby_ui.message, c.text);
        EXPECT_EQ(lobby_ui.message_is_error, c.error);
        // The result is still the current state. If it were told by state and not by change, the
        // text would be back after the next frame.
        lobby_ui.message[0] = 0;
        frames();
        EXPECT_STREQ(lobby_ui.message, "") << "told once";
    }
    // This state is outside what SetUp clears, so it is put back for the tests that follow.
    nat_firewall_set_state_for_tests(0);
}

// On its first frame the update takes the lobby's counters as they are. Events from before the
// pages opened are thereby old, and only a counter that moves later is news.
TEST_F(LobbyUpdate, WhatTheLobbyToldBeforeThePagesOpenedIsNotToldAgain) {
    live([](LobbyState& s) {
        s.set_messages++;
        snprintf(s.notice_kind, sizeof s.notice_kind, "kicked");
        s.notice_count++;
        snprintf(s.offer_end_reason, sizeof s.offer_end_reason, "gone");
        s.offer_end_count++;
    });
    page(4);
    frames(2);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
    EXPECT_STREQ(lobby_ui.message, "");
    // The code is the same as before, so the new text and the moved counter are what bring the
    // card.
    live([](LobbyState& s) {
        snprintf(s.notice_kind, sizeof s.notice_kind, "kicked");
        snprintf(s.notice_text, sizeof s.notice_text, "Boss");
        s.notice_count++;
    });
    frames();
    EXPECT_EQ(online_menu.card, LOBBY_CARD_MESSAGE) << "a new notice is shown";
}

// A newer version matters before signing in: from the connecting page, 3, and the sign-in form, 0,
// the update card opens and the password is emptied. On the lobby home, 4, the player is left
// alone.
TEST_F(LobbyUpdate, ANewerVersionFoundBeforeSigningInOpensTheUpdateCardOnce) {
    struct Case {
        int state;
        int card;
    } cases[] = {{3, 14}, {0, 14}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The update remembers that it has told of a version, so each case has to start with that
        // forgotten.
        lobby_update.update_told = 0;
        page(c.state);
        snprintf(lobby_ui.password, sizeof lobby_ui.password, "secret");
        online_menu.update_check = UPDATE_CHECK_FOUND; // the menu's check found one
        frames();
        EXPECT_EQ(online_menu.card, c.card);
        if (c.card) {
            EXPECT_EQ(online_menu.lobby_state, LOBBY_PAGE_CONNECTING);
            EXPECT_STREQ(lobby_ui.password, "");
            // The card is closed while the found version still stands, and the next frame must not
            // open it again.
            lobby_card_close();
            frames();
            EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE) << "once for each answer";
        }
    }
}

// No result gives a message, worded by whether only friends were searched. One result leaves the
// find card for that player, and several are listed on it with the first one selected.
TEST_F(LobbyUpdate, FindResultsForTheTypedNameAnswerOnTheFindCard) {
    struct Case {
        int found, friends_only;
        const char* card_message;
        int results_shown;
    } cases[] = {{0, 0, "No player has that name.", 0},
                 {0, 1, "No friend has that name.", 0},
                 {1, 0, "", 0},
                 {3, 0, "", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        page(4);
        frames();
        lobby_ui = {};
        snprintf(lobby_ui.find_name, sizeof lobby_ui.find_name, "Zed");
        lobby_ui.friends_only = c.friends_only;
        lobby_card_open(LOBBY_CARD_FIND_PLAYER, 0);
        live([&](LobbyState& s) {
            // The answer carries the name it was asked for. It has to match the typed one, and the
            // serial has to move, for the page to take it as its own.
            snprintf(s.found.query, sizeof s.found.query, "Zed");
            s.found.count = c.found;
            for (int i = 0; i < c.found; i++)
                snprintf(s.found.entries[i].name, LOBBY_NAME_SIZE, "Zed%d", i);
            s.found.serial++;
        });
        frames();
        EXPECT_STREQ(lobby_ui.card_message, c.card_message);
        EXPECT_EQ(lobby_ui.results_shown, c.results_shown);
        if (c.found == 0) {
            EXPECT_EQ(online_menu.card, LOBBY_CARD_MESSAGE);
        } else if (c.found == 1) {
            EXPECT_NE(online_menu.card, LOBBY_CARD_FIND_PLAYER) << "the player card for the one found";
        } else {
            EXPECT_EQ(online_menu.card, LOBBY_CARD_FIND_PLAYER);
            EXPECT_EQ(online_menu.items[*lobby_selection()].kind, LOBBY_ITEM_FOUND);
        }
        // A message card returns to the find card beneath it, so closing once may not be enough to
        // leave the next case without a card.
        while (online_menu.card)
            lobby_card_close();
    }
}

} // namespace
