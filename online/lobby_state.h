#pragma once
// What the lobby told this client: one record, LobbyState, written by the dispatcher (the
// connection's receive thread) under the lobby lock. The pages and the lobby logic never read
// the live record: they copy it whole with lobby_snapshot when lobby_changes moved. Beside it,
// under the same lock: one player's stored-replays list and the announced restart time.
//
// Texts are zero-terminated and cut to their field; characters below 0x20 that came from the
// lobby are stored as '?', so a stored name or text can be printed as it stands.
#include <stdint.h>

enum {
    LOBBY_NAME_SIZE = 16, // 15 bytes and the terminator: players, rooms
    LOBBY_PEOPLE_MAX = 512,
    LOBBY_ROOMS_MAX = 64,
    LOBBY_FRIENDS_MAX = 128,
    LOBBY_FOUND_MAX = 10,
    LOBBY_RANKING_MAX = 100,
    LOBBY_ROOM_MEMBERS_MAX = 8,
    LOBBY_ROOM_READY_MAX = 2,
    LOBBY_ROOM_DELAYS_MAX = 16,
    LOBBY_STATS_CACHE = 8,
    LOBBY_REPLAYS_MAX = 100,
    LOBBY_REPLAY_SUMMARY_SIZE = 2048,
};

// LobbyState.connection.
enum LobbyConnection : uint32_t {
    LOBBY_OFF = 0,
    LOBBY_CONNECTING = 1,
    LOBBY_IN = 2,
    LOBBY_ENDED = 3, // end_reason says why
};

// LobbyOffer.state.
enum LobbyOfferState : int32_t {
    LOBBY_OFFER_NONE = 0,
    LOBBY_OFFER_OFFERED = 1,
    LOBBY_OFFER_ANSWERED_YES = 2,
    LOBBY_OFFER_ACCEPTED = 3,     // accepted by the lobby
    LOBBY_OFFER_REFUSED_LATE = 4, // answered no after accepting
};

// A row of "people": a person and the marks the player cards show.
struct LobbyPerson {
    char name[LOBBY_NAME_SIZE];
    char status[8];
    int32_t latency;                       // ms to that player, below 0 when not measured
    int32_t wifi;                          // part 4 is "1"
    int32_t cgnat;                         // part 6 is "1"
    int32_t room;                          // the room the person is in, 0 none
    int32_t matches, counted, disconnects; // -1 when the row has none
    int32_t rank;                          // 1 to 48
};

// Friend status codes.
enum LobbyFriendStatus : int32_t {
    LOBBY_FRIEND_ASKS,
    LOBBY_FRIEND_FREE,
    LOBBY_FRIEND_ROOM,
    LOBBY_FRIEND_PLAYING,
    LOBBY_FRIEND_RANKED,
    LOBBY_FRIEND_SEEK,
    LOBBY_FRIEND_DND,
    LOBBY_FRIEND_SENT,
    LOBBY_FRIEND_OFFLINE,
};

struct LobbyFriend {
    char name[LOBBY_NAME_SIZE];
    int32_t status; // LobbyFriendStatus
    int32_t latency;
    int32_t wifi;
    int32_t cgnat;
    int32_t room;
    int32_t matches, counted, disconnects;
    int32_t rank;
};

// A row of "rooms".
struct LobbyRoomRow {
    int32_t id;
    char name[LOBBY_NAME_SIZE]; // the host's name
    int32_t game_type, first_to, room_size, members_in;
    int32_t access; // 1 when a password is set
    int32_t number6, number7;
    int32_t latency_allowed; // ms, 0 any
    char code[8];
};

// The seven room settings, in message order.
struct LobbyRoomSettings {
    int32_t game_type; // 0 ratio, 1 three on three, 2 single
    int32_t first_to;  // 1, 2, 3, 5, 7 or 10; 0 endless
    int32_t room_size; // 2 to 8
    int32_t select_type;
    int32_t turns;
    int32_t latency_allowed; // ms: 0 any, 50, 100, 150, 200
    int32_t team_change;
};

// The current room ("room"); id 0 when there is none.
struct LobbyRoom {
    int32_t id;
    char name[LOBBY_NAME_SIZE];
    LobbyRoomSettings settings;
    int32_t set_running; // field 13: a set runs in the room
    char code[8];
    int32_t home_flag; // field 16: keeps the pages on the lobby home
    int32_t flag17;    // field 17
    int32_t no_ready;  // field 18: the ready choice taken away
    int32_t member_count, watcher_count;
    char members[LOBBY_ROOM_MEMBERS_MAX][LOBBY_NAME_SIZE];
    char watchers[LOBBY_ROOM_MEMBERS_MAX][LOBBY_NAME_SIZE];
    int32_t ready_count;
    char ready[LOBBY_ROOM_READY_MAX][LOBBY_NAME_SIZE];
    int32_t delay_count;
    char delay_names[LOBBY_ROOM_DELAYS_MAX][LOBBY_NAME_SIZE];
    int32_t delays[LOBBY_ROOM_DELAYS_MAX];
};

struct LobbyInvitation {
    int32_t room_id; // 0 none
    char inviter[LOBBY_NAME_SIZE];
    int32_t number3, number4;
};

// A matchmaking offer ("match", "rematch").
struct LobbyOffer {
    int32_t id;
    char opponent[LOBBY_NAME_SIZE];
    int32_t latency;
    int32_t flag4, flag5;
    int32_t number6, number7, number8;
    uint64_t deadline; // lobby_clock_ms tick by which it must be answered
    int32_t state;     // LobbyOfferState
    int32_t rematch;
    int32_t rematch_numbers[3]; // fields 10 to 12 of "rematch"
    int32_t opponent_rank;      // 1 to 48
};

struct LobbyStats {
    char name[LOBBY_NAME_SIZE];
    int32_t matches, counted, disconnects;
    int32_t rank; // 0 to 48
};

struct LobbyStatsCacheEntry {
    char name[LOBBY_NAME_SIZE];
    int32_t matches, counted, disconnects, rank;
};

struct LobbyRank {
    int32_t known;
    int32_t rank; // 1 to 48
    int32_t up_points, down_points;
    int32_t flag;
    int32_t second_rank;
    uint64_t until; // tick
};

struct LobbyRankChange {
    int32_t valid;
    int32_t old_rank, old_up, old_down;
    int32_t new_rank, new_up, new_down;
    int32_t counted;
    uint32_t count;
};

struct LobbySetResult {
    int32_t known;
    int32_t number;
    int32_t score[2];
    int32_t winner_rank;
    char winner[LOBBY_NAME_SIZE];
};

struct LobbyRankingEntry {
    char name[LOBBY_NAME_SIZE];
    int32_t rank, points;
};

struct LobbyRanking {
    int32_t known;
    int32_t total, own_place, count;
    LobbyRankingEntry entries[LOBBY_RANKING_MAX];
};

struct LobbyFoundEntry {
    char name[LOBBY_NAME_SIZE];
    int32_t rank;
};

struct LobbyFound {
    char query[LOBBY_NAME_SIZE];
    LobbyFoundEntry entries[LOBBY_FOUND_MAX];
    int32_t count;
    uint32_t serial;
};

struct LobbyState {
    uint32_t connection; // LobbyConnection
    char end_reason[24];
    int32_t error_number; // of the last "error", -1 none
    char own_name[LOBBY_NAME_SIZE];
    int32_t own_dnd;
    int32_t people_count, room_count;
    LobbyPerson people[LOBBY_PEOPLE_MAX];
    LobbyRoomRow rooms[LOBBY_ROOMS_MAX];
    LobbyRoom room;
    LobbyInvitation invitation;
    int32_t friend_count;
    LobbyFriend friends[LOBBY_FRIENDS_MAX];
    char friend_asker[LOBBY_NAME_SIZE];
    int32_t deleted, signed_out;
    char login[LOBBY_NAME_SIZE];
    // Shown once on the recovery card; never logged. lobby_clear_recovery_code wipes it.
    char recovery_code[LOBBY_NAME_SIZE];
    uint32_t recovery_count;
    uint64_t rename_allowed_at; // tick
    char notice_kind[24];
    char notice_text[LOBBY_NAME_SIZE];
    uint32_t notice_count;
    int32_t seeking;
    uint64_t seeking_since;
    int32_t result_seen;
    LobbyOffer offer;
    char offer_end_reason[LOBBY_NAME_SIZE];
    uint32_t offer_end_count;
    LobbyStats stats;
    int32_t own_stats_known;
    int32_t own_stats[3];
    LobbyStatsCacheEntry stats_cache[LOBBY_STATS_CACHE];
    int32_t stats_cache_next;
    LobbyRank rank;
    LobbyRankChange rank_change;
    LobbySetResult set_result;
    LobbyRanking ranking;
    LobbyFound found;
    uint32_t changes;      // + 1 on every message and every change
    uint32_t set_messages; // + 1 on every "set" and "watch"
};

// One entry of a player's stored replays.
struct LobbyReplayEntry {
    char id[17]; // 16 lower-case hexadecimal digits
    int64_t date;
    int32_t side, first_to, match_number;
    int32_t file_size; // 24 to 1048576
    char names[2][LOBBY_NAME_SIZE];
    char summary[LOBBY_REPLAY_SUMMARY_SIZE]; // line breaks restored
};

// Copies the whole record under the lobby lock. Any thread.
void lobby_snapshot(LobbyState* out);
// The change counter, read without the lock.
uint32_t lobby_changes(void);
// Copies the own display name (16 bytes).
void lobby_own_name(char out[LOBBY_NAME_SIZE]);
// The latency (ms) of the last people row with that name (case-sensitive), -1 when absent.
int lobby_person_latency(const char* name);
// From a snapshot: 1 and the player's matches, counted matches and disconnects, first from the
// people rows that have them, then from the friend rows (names compared ignoring case); 0 when
// neither has them.
int lobby_find_stats(const LobbyState* snapshot, const char* name, int32_t* matches, int32_t* counted,
                     int32_t* disconnects);
// The room's delay for that member name, -2 when the room lists none.
int lobby_room_delay(const LobbyRoom* room, const char* name);

// Answers the current matchmaking offer (1 accept, 0 refuse): accepting only while offered
// (then answered yes); refusing drops an offered one and marks one already answered or
// accepted as refused late. "match_answer" goes to the lobby whenever the answer changed the
// offer. Returns 1 when it was sent.
int lobby_answer_offer(int accept);

// Clearers, each under the lock with the change counter moved.
void lobby_clear_friend_asker(void);
void lobby_clear_invitation(void);
void lobby_clear_result_seen(void);
void lobby_clear_set_result(void);
// Wipes the recovery code from the record (the recovery card closed).
void lobby_clear_recovery_code(void);

// Asks for a player's stored replays ("replays\t%s"): the list is emptied and waits for the
// answer. Returns lobby_send's result, 0 for a name the lobby cannot be asked about.
int lobby_ask_replays(const char* name);
// Copies at most max entries of the list when name is the one last asked (ignoring case);
// *complete = the lobby said how many and they all came.
int lobby_replay_list(const char* name, LobbyReplayEntry* entries, int max, int* complete);
uint32_t lobby_replay_list_serial(void);

// Seconds until the announced restart of the lobby, rounded up; 0 when none or past.
int lobby_restart_seconds(void);

// Messages with one format each. Texts holding a tab or a control character are never sent
// (0). Results as lobby_send.
int lobby_delete_account(const char* password);
int lobby_find(const char* name, int friend_search);
int lobby_ask_ranking(void);
int lobby_rename(const char* name);
int lobby_seek(int on);
int lobby_show_recovery(const char* password);
// "signout", then the saved token and the keep flag are cleared and the account file written.
int lobby_sign_out(void);

// Splits one received message in place and acts on it. Called by the receive thread; tests
// call it with texts of their own. The text must be writable and zero-terminated.
void lobby_dispatch(char* text);

// 1 when the calling thread holds the lobby lock: the online set's functions must never be
// called under it.
int lobby_lock_is_held(void);
