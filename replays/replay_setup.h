#pragma once
// The match set-up table: a name for every byte of a match's set-up record (the runtime's
// 608-byte MatchSetupRecord, runtime/match.h, that game_entry_to_setup fills at a match's entry
// and game_queue_match_setup starts a match from), its text form (the "[setup]" section of a
// replay, one "name=values" line a row; and the spectators' one-line form with ";" between
// rows), the checks that a record, a Settings record, a training record, a team or the routes
// hold only what the game makes, and the port menu's changes a replay applies.
//
// Main thread only (the table is built once, on first use, and constant after).
#include <stddef.h>
#include <stdint.h>

struct MatchSetupRecord;
struct ReplayHead;
struct ReplayText;

enum : uint32_t {
    REPLAY_SETUP_ROWS = 229,
    REPLAY_SETUP_ROWS_MAX = 400,
    REPLAY_SETUP_NAMES_LOGGED = 8, // unknown and missing names logged by one read
    REPLAY_SETUP_NAME_MAX = 63,
    REPLAY_SETUP_VALUE_MAX = 1023,
    REPLAY_MESSAGE_SIZE = 128,
};

// One row: size / width elements of width bytes, little-endian, at offset in the record.
struct ReplaySetupRow {
    char name[REPLAY_SETUP_NAME_MAX + 1];
    uint16_t offset;
    uint16_t size;
    uint8_t width;
    uint8_t is_signed;
};

// Builds the table once; later calls return at once.
void replay_setup_table_build(void);
// The rows in table order; *count (when given) is their number.
const ReplaySetupRow* replay_setup_rows(int* count);

// Appends one "name=values\n" line a row.
void replay_setup_write(ReplayText* text, const MatchSetupRecord* record);

// Fills a zeroed record from "[setup]" lines (length characters of text, read up to the first
// line that begins with "["). Names this build does not know and rows with no line (or too few
// values) are counted and the first of each logged; neither refuses the record by itself.
void replay_setup_read(const char* text, size_t length, MatchSetupRecord* record, int* unknown, int* missing);

// The one-line form: rows separated by ";". 1 when no name was unknown and none missing. The
// values are not checked: a caller that plays the record checks it with replay_setup_validate.
int replay_setup_from_text(const char* text, MatchSetupRecord* record);

// Fills message with "<subject> <value> is not one the game makes" and answers 0 (for the checks
// of set-ups and heads).
int replay_value_refused(char* message, size_t size, const char* subject, int value);

// 1 when the record holds only what the game makes; else 0 with message filled
// ("the mode 4 is not one the game makes").
int replay_setup_validate(const MatchSetupRecord* record, char* message, size_t size);
// The parts of the check. settings: a Settings record (132 bytes); training: the training
// record (64 bytes); routes: both sides' route records (80 bytes); team, order, ratios and
// colours: 4 members each.
int replay_settings_validate(const uint8_t* settings, char* message, size_t size);
int replay_training_validate(const uint8_t* training, char* message, size_t size);
int replay_team_validate(const int8_t* team, const int8_t* order, const int8_t* ratios, const int8_t* colours,
                         int groove, int team_size, char* message, size_t size);
int replay_routes_validate(const uint8_t* routes, char* message, size_t size);

// Applies one "[changes]" line (without its frame) to the live game: only lines of Settings
// ("T.") or MatchSetup ("W.") without pointer notes are taken, and the change is kept only when
// the settings, the training record, the routes and the stage number still pass their checks;
// otherwise everything it could have changed is put back. 1 applied, 0 refused (logged).
int replay_apply_change(const char* line);

// Logs "replays: <context>: stage ...; side 1 team ...; side 2 team ..." from a head.
void replay_log_setup(const char* context, const ReplayHead* head);
// The same for the match the game is entering now.
void replay_log_entry_setup(const char* context);
