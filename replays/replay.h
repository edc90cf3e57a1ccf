#pragma once
// Replays: the replay file and its head, the writer threads, the local match recorder, the
// playback and its checks, and what start-up and the frame loop ask of the viewer (the REPLAYS
// page is a library of its own above the menus: replays/page/replay_page.h). The viewing state
// the loop shares with them is ReplayWatch (replays/replay_watch.h).
// Main thread only, except where a declaration says otherwise.
#include <stddef.h>
#include <stdint.h>

struct MatchSetupRecord;
struct ReplayText;

enum : uint32_t {
    REPLAY_FORM = 7,             // the container's form
    REPLAY_CHECKS_FORM = 5,      // how this build makes its checks
    REPLAY_PLAYER_NAME = 23,     // characters of a player's name in a head
    REPLAY_DELAYS = 16,          // delay entries a head holds
    REPLAY_ROUNDS = 24,          // rounds a head holds
    REPLAY_CHECK_LIMIT = 96,     // checks one recording keeps
    REPLAY_KEPT = 500,           // replays the folder keeps
    REPLAY_FILE_MAX = 64u << 20, // the largest file, and the largest body, a reader takes
    REPLAY_PATH_SIZE = 700,
    REPLAY_POSITION_SIZE = 56,  // the playback's position record
    REPLAY_PAST_BUTTONS = 3600, // frames a decided replay runs on after its last button
    REPLAY_TIME_CHECK_FRAMES = 600,
    REPLAY_WAIT_STEPS = 500,         // the exit's wait for writers: this many steps of 10 ms
    REPLAY_SET_ENTRIES = 256,        // matches one online set's recording keeps
    REPLAY_SET_FRAMES_MAX = 4000000, // set frames a recording takes (the spectator feed's limit)
    REPLAY_SET_KEEP_WAIT = 60,       // set frames a check waits for its keep
};

// One delay entry: from frame on (counted from the match's entry, the entry being frame 1),
// the two sides' input delays (-1 to 15).
struct ReplayDelay {
    uint32_t frame;
    int8_t delays[2];
};

// One round: the two sides' characters and side 1's result.
struct ReplayRound {
    int8_t characters[2];
    int8_t result;
};

// A side's team at the match's entry, member by member (255 read as -1: an empty place).
struct ReplayHeadSide {
    int8_t team[4];
    int8_t colours[4];
    int8_t order[4];
    int8_t ratios[4];
    int32_t groove;
    int32_t size;
    char prints[4][17]; // each member's character's print, "-" above character 47
};

// The facts of a replay file's head, one field a key.
struct ReplayHead {
    int32_t format;
    char version[32];
    char build[48];
    char fight_rules[17]; // the build fingerprint, 16 hexadecimal digits
    int32_t checks;       // the checks' form: 1 when the head has no checks key
    uint64_t played;      // a Windows file time
    int32_t edition;      // 1 english, 0 japanese
    uint32_t rules;       // the run flags word the match ran under
    int32_t online;
    int32_t arcade_select;
    char players[2][REPLAY_PLAYER_NAME + 1];
    int32_t team_kind;
    int32_t stage;
    int32_t winner; // 0 side 1, 1 side 2, -1 a draw, -2 not finished
    uint32_t frames;
    int32_t decided;
    int32_t set;         // 0 none, 1 "room", 2 "ranked"
    int32_t set_ft;      // first-to, 0-10 (0 endless)
    int32_t set_match;   // 1-9999, 0 none
    int32_t set_wins[2]; // -1 each when not known
    ReplayDelay delays[REPLAY_DELAYS];
    int32_t delay_count;
    ReplayHeadSide sides[2];
    int32_t rounds;
    ReplayRound round[REPLAY_ROUNDS];
    uint32_t start_frame; // always 1; not in the file
};

// ---- The replay file (any thread unless said otherwise).

// A fresh head: all zero, winner -2, set_wins -1,-1, checks 1, start frame 1.
void replay_head_clear(ReplayHead* head);
// Fills a head at a match's entry from the live game and the set-up record (main thread).
void replay_head_init(ReplayHead* head, const MatchSetupRecord* setup, int online);
// The build fingerprint, the checks' form and each member's print.
void replay_put_fingerprint(ReplayHead* head);
// Appends the head's text.
void replay_write_head(ReplayText* text, const ReplayHead* head);
// Reads head text; keys it does not know are ignored.
void replay_read_head(const char* text, size_t length, ReplayHead* head);
// 1 when every value is one the game makes; else 0 with the message filled.
int replay_head_validate(const ReplayHead* head, char* message, size_t size);
// Reads and checks a file: its container, its head, and its body unpacked into a NUL-terminated
// text the caller frees. 1 when all is good; 0 otherwise (the head's refusal is logged).
int replay_check_head(const char* path, ReplayHead* head, char** body, size_t* body_length);
// A head handed over as text (the lobby's replay list): 1 when it parses, is of an online set and
// is valid.
int replay_head_from_text(const char* text, ReplayHead* head);
// 1 when the head was made under this build's fingerprint and prints.
int replay_same_rules(const ReplayHead* head);
// 1 when the file begins with the magic and form 7.
int replay_is_form7_file(const char* path);
// Keeps the REPLAY_KEPT newest replays of a folder (foreign files and subfolders untouched).
void replay_prune_folder(const char* folder);
// The path of the newest replay written this run, copied into path ("" none).
void replay_newest_written(char* path, size_t size);

// This build's fingerprint (16 hexadecimal digits) and the print of a character (0-47).
const char* replay_build_fingerprint(void);
const char* replay_character_print(int character);

// A finished recording handed to a writer thread, which owns it from then on.
struct ReplayJob {
    ReplayHead head;
    char* head_text; // owned
    size_t head_length;
    char* body; // owned
    size_t body_length;
    char* first; // the "[first]" lines, or null; owned
    size_t first_length;
    uint32_t set_start;            // an online set's start value, for the upload
    int32_t match_number;          // 0 for a local match
    char folder[REPLAY_PATH_SIZE]; // the replays folder
};

// Builds a job from an online set's match and starts its writer (main thread).
void replay_begin_write(const ReplayHead* head, const MatchSetupRecord* setup, const char* pads,
                        const char* changes, const char* checks, const char* first, size_t first_length,
                        uint32_t set_start, int32_t match_number);
// Starts a writer for a job (main thread): on a thread of its own at the below-normal level, or
// on the calling thread when no thread can be made.
void replay_start_writer(ReplayJob* job);
// The writer's body: packs, writes, keeps the path, tells the lobby, logs and prunes; frees job.
void replay_write_file(ReplayJob* job);
// The number of writers running.
int replay_writers_running(void);
// The exit routine: waits while replay writers run, 10 ms a step, at most REPLAY_WAIT_STEPS.
void replay_wait_writers(void);

// ---- Local match recording (main thread).

// The match-begins hook: start is 1 when a local versus match is to be recorded.
void replay_on_match_entry(int start);
// Each frame's two pad words as handed to the game.
void replay_pad_hook(uint32_t word1, uint32_t word2);
// After each game frame.
void replay_after_frame_local(void);
// When the port's menu opens over the game, and when it closes.
void replay_keep_menu_before(void);
void replay_note_menu_changes(void);
// Drops a running recording with a log line, or silently.
void replay_drop_recording(const char* reason);
void replay_recording_clear(void);
// 1 while a match is being recorded.
int replay_recording(void);
// 1 when GameState.mode's first byte is 2 and GameState.play_mode is 2.
int replay_versus_mode_active(void);
// 0 in a game of two players (a versus game), 1 in a one-player game.
int replay_no_two_player_game(void);

// ---- Online set recording (main thread). The set driver calls it: when the session starts,
// for every frame run or run again, after every set frame, on every state load and when the set
// ends; a watched set's feed calls it too (no frame is ever run again then, and checks copy the
// state at once). Each match is written as its own replay 10 set frames after its end.

// Clears the local recorder and this one, and begins (copying at once while only watching).
// The driver then calls replay_on_match_entry(0) so that the set's first match entry is made.
void replay_set_begin(const char* name1, const char* name2);
// A set frame's two words (from the session's advance, the refresh or the feed). A frame past
// REPLAY_SET_FRAMES_MAX, or no memory, ends the recording with its line.
void replay_set_put_inputs(uint32_t set_frame, uint32_t word1, uint32_t word2);
// After the set frame ran (also when it ran again).
void replay_set_note_frame(uint32_t set_frame);
// After each frame of the set (never for frames run again).
void replay_set_confirmed(uint32_t set_frame);
// A kept state of that set frame was loaded: what came after it is forgotten.
void replay_set_rolled_back(uint32_t set_frame);
// The driver leaves the set; set_over 1 when the set itself is over.
void replay_set_end(int set_over);
// Writes the match of the newest entry that begins before end_frame.
void replay_end_set_match(uint32_t end_frame);
// Drops everything recorded (held pages released), recording off.
void replay_set_clear(void);
int replay_set_recording(void);
// The newest match entry at or before the set frame: 1 with its frame, its score (both sides'
// wins and the matches finished) and, when setup_text is given, its set-up as one line of
// ";"-joined rows (replay_setup_from_text reads it; the caller frees it); else 0.
int replay_set_entry_for_frame(uint32_t set_frame, uint32_t* entry_frame, int32_t* wins1, int32_t* wins2,
                               int32_t* matches_finished, char** setup_text);

// ---- Playback (main thread).

// The playback's position, copied whole for seeking and the takeover.
struct ReplayPosition {
    uint32_t next_run;
    uint32_t run_left; // frames left in the current run
    uint32_t run_words[2];
    uint32_t next_change;
    uint32_t frame; // the current frame (the entry is frame 1)
    uint32_t next_check;
    int32_t round_armed;
    uint32_t armed_frame;
    int32_t previous_phase; // 255 outside a fight
    int32_t checks_compared;
    int32_t checks_differed;
    uint32_t unused[2];
};
static_assert(sizeof(ReplayPosition) == REPLAY_POSITION_SIZE, "ReplayPosition");

// Reads and checks a replay into the playback; 1 read, 0 refused.
int replay_read_body(const char* path, ReplayHead* head);
// Hands the read set-up to the game, which enters its match at the next frame.
void replay_playback_begin_entry(void);
// The frame's two words; 0 when the replay has ended.
int replay_next_inputs(uint32_t words[2]);
// After each frame played back: round starts and the checks.
void replay_compare_checks(void);
// At the playback's entry: the "[first]" lines against the live state.
void replay_compare_first_frame(void);
// 1 every check the same, 0 one differed, -1 none compared.
int replay_checks_summary(void);
uint32_t replay_playback_frame(void);
uint32_t replay_playback_last_frame(void);
const ReplayHead* replay_playback_head(void);
int replay_round_starts(uint32_t* starts);
int replay_first_differing_round(void);
// The first frame's differing fields (-1 not compared).
int replay_first_frame_differences(void);
// True while the current frame is below the head's start frame.
int replay_before_first_frame(void);
void replay_save_position(uint8_t record[REPLAY_POSITION_SIZE]);
void replay_restore_position(const uint8_t record[REPLAY_POSITION_SIZE]);
void replay_playback_clear(void);
// 1 when a file, its head and its set-up pass (the REPLAYS page lists only those).
int replay_check_setup_of_file(const char* path, ReplayHead* head);
// Hands the head's online and arcade-select values to the game's online words while it plays;
// answers the first. replay_clear_edition puts them back to 0 (the viewer leaving).
int replay_apply_edition(const ReplayHead* head);
void replay_clear_edition(void);

// ---- The replay viewer (replay_view.cpp): the watching of a replay chosen on the REPLAYS
// page inside the frame loop, which calls it at fixed places of each pass. Its state is
// ReplayWatch's viewer part (replays/replay_watch.h). Main thread.

// The viewer buttons (menu_viewer_buttons): 0x200 tells that the kind of controls in use
// changed and is never taken as a press.
enum : uint32_t {
    REPLAY_VIEW_PAUSE = 0x1,
    REPLAY_VIEW_LEAVE = 0x2,
    REPLAY_VIEW_OVERLAYS = 0x4,
    REPLAY_VIEW_STEP_BACK = 0x8,
    REPLAY_VIEW_STEP_FORWARD = 0x10,
    REPLAY_VIEW_SLOWER = 0x20,
    REPLAY_VIEW_FASTER = 0x40,
    REPLAY_VIEW_PREVIOUS_ROUND = 0x80,
    REPLAY_VIEW_NEXT_ROUND = 0x100,
    REPLAY_VIEW_CONTROLS_CHANGED = 0x200,
    REPLAY_VIEW_JUMP = 0x400,
};
enum {
    REPLAY_SPEED_COUNT = 7,
    REPLAY_SPEED_PLAIN = 2,    // 1.0x, the speed a watch starts at
    REPLAY_SNAPSHOTS = 900,    // snapshots a watch keeps at most
    REPLAY_SNAPSHOT_GAP = 240, // frames at least between two snapshots
    REPLAY_JUMP_FRAMES = 300,
    REPLAY_LEAVE_FRAMES = 40, // the leave's panels
};
// The seven speeds: the label and frames a second (the loop's rate is that x 1000 mHz).
struct ReplaySpeed {
    const char* label;
    int32_t fps;
};
extern const ReplaySpeed REPLAY_SPEEDS[REPLAY_SPEED_COUNT];

struct ReplaySnapshot;
// One of the viewer's snapshots: the frame it was taken after, the game, the training readouts
// (null when they could not be kept), the playback's position and the language flag.
struct ReplaySeekSnapshot {
    uint32_t frame;
    ReplaySnapshot* snapshot;
    uint8_t* readouts;
    uint8_t position[REPLAY_POSITION_SIZE];
    int32_t language;
};

// Once a pass while watching and no takeover runs: the buttons (read_buttons 0 takes none,
// the window being behind another), the return to the menu of a replay that ended or was
// refused.
void replay_view_controls(int read_buttons);
// After each frame watched (playing, not leaving, no takeover): snapshots, the seek's end,
// the match's end held.
void replay_view_after_frame(void);
// Seeks to a frame: from the newest snapshot below it when it lies behind, frames then run
// unseen up to it. Nothing without a snapshot.
void replay_seek(uint32_t frame);
// Holds the end at a frame, paused (its line the first time).
void replay_view_hold_end(uint32_t frame);
// Leaves the watched replay: the panels close (or the game's own run on), then the loop goes
// back to the menu.
void replay_view_leave(void);
// Back at the main menu with the REPLAYS page over it: panels 1 with the game's panels
// opening, 0 out of white.
void replay_view_back_to_menu(int panels);
// Ends a takeover: paused at the frame it began.
void replay_takeover_back(void);
// What the viewer hands the playback bar once a refresh (replay_bar_draw,
// replays/page/replay_bar.h).
enum { REPLAY_BAR_SPEED_TEXT = 8 }; // "0.75x" and its terminator fit
struct PlaybackBarFacts {
    int32_t paused;
    int32_t english;  // 1 English, 0 Japanese
    int32_t hidden;   // only the "Show overlay" hint
    uint32_t current; // frames shown since the start frame
    uint32_t total;
    int32_t round_count;
    uint32_t round_starts[REPLAY_ROUNDS]; // each from the start frame
    int32_t current_round;
    char speed[REPLAY_BAR_SPEED_TEXT];
    int32_t differing_round; // the first round played back differently, 0 none
};
// Once a pass: fills the playback bar (or clears it).
void replay_view_bar(void);
// Frees every snapshot the viewer keeps.
void replay_view_free_snapshots(void);
// The viewer's clock: the frame loop's counter in milliseconds.
double replay_view_clock_ms(void);

// Set by the game's menu when it asks for the REPLAYS page (replays/page/replay_page.h); the
// frame loop takes it.
extern int32_t replays_page_requested;

// ---- Fetching a replay the lobby keeps into the Saved folder (replay_fetch.cpp). One fetch
// at a time on a thread of its own; the main thread starts and polls it.

enum {
    REPLAY_FETCH_ID = 16,          // characters of the lobby's replay identifier
    REPLAY_FETCH_BUFFER = 1 << 20, // bytes a fetched replay may have
    REPLAY_FETCH_IDLE = -1,
    REPLAY_FETCH_RUNNING = 100,
};
// The Saved folder's name of a fetched replay: "%04d%02d%02d-%02d%02d%02d-%03u" of the time in
// local time (0 when not above 0 or not convertible) and the identifier's hash mod 1000, with the
// replay extension. 1 when it fits room.
int replay_fetch_name(const char* id, int64_t time, char* out, size_t room);
// 0 (nothing started) while a fetch is not polled out or the identifier is not 16 characters of
// 0-9, A-Z, a-z, "_" and "-"; else 1 with the fetch running (or failed when no thread could be
// made).
int replay_fetch_start(const char* id, int64_t time);
// While idle or running: -1 or 100. Otherwise the fetch is finished: 0 kept among the saved
// (under its name, or with "-2", "-3" ... before the extension when another replay has it),
// 1 the same replay is there already, 2 failed; then idle again.
int replay_fetch_poll(void);
