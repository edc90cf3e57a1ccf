// The replay file: its head, its container, the writer threads and the folder's pruning (see
// replay.h). The writers share with the rest of the program only what this file's lock guards
// (the newest path, the names being written, the pruning's count) and the count of writers.
#include "replays/replay.h"

#include <windows.h>
#include <zlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "online/lobby.h"
#include "online/netset.h"
#include "replays/replay_setup.h"
#include "replays/replay_test_seams.h"
#include "replays/replay_text.h"
#include "runtime/gmem.h"
#include "runtime/match.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include "base/bytes.h"
#include "base/cfg.h"
#include "base/file.h"
#include "base/log.h"
#include "version.h"

namespace {

// A file starts with these 8 bytes, then the form at 8, the head's length at 12 and the head's
// text at 16. For a head of h bytes, the body's unpacked length stands at 16 + h, its packed
// length at 20 + h and the packed bytes from 24 + h. The numbers are 32-bit little-endian.
// put_replay and replay_check_head must agree on this.
const char MAGIC[8] = {'V', 'E', 'X', 'A', 'R', 'P', 'L', 'Y'};

enum : uint32_t {
    // The "=" is looked for in a line's first 31 bytes only, so a key has at most 30 characters.
    KEY_MAX = 31,
    // Longer values are cut to this many characters, not refused.
    VALUE_MAX = 127,
    RESERVED_NAMES = 256, // replay names being written at once
    NAME_TRIES = 1000,    // milliseconds a writer steps on past names already taken
    NEW_NAME_TRIES = 8,   // writes tried when a name is taken while it is written
};

// An SRW lock cannot be taken twice by one thread, so code that holds it must call prune_locked,
// not replay_prune_folder.
SRWLOCK g_lock = SRWLOCK_INIT;
char g_newest[REPLAY_PATH_SIZE];         // under g_lock
uint64_t g_reserved[RESERVED_NAMES];     // under g_lock: names being written, by millisecond
int g_reserved_count;                    // under g_lock
char g_foreign_folder[REPLAY_PATH_SIZE]; // under g_lock: the folder the foreign count is of
int g_foreign_count = -1;                // under g_lock: -1 not counted yet
// Raised before a writer starts and lowered as its last act. It is changed and read by interlocked
// calls, not under g_lock.
volatile LONG g_writers;
// At 0, replay_start_writer does the writing on the calling thread.
volatile LONG g_threads_allowed = 1;
void (*g_writer_hook)(const ReplayJob*);
void (*g_wait_sleep)(unsigned ms);

// Copies n characters, cut to what fits, and adds the terminator, so from needs none. The size
// must be at least 1, since size - 1 would wrap at 0.
void copy_text(char* to, size_t size, const char* from, size_t n) {
    if (n >= size) n = size - 1;
    memcpy(to, from, n);
    to[n] = 0;
}

// The numbers of a value, comma-separated ("1,2,3"): how many were read (at most n), each a
// plain decimal that may have a sign; *whole is set when the value held nothing else.
int read_numbers(const char* value, long long* out, int n, bool* whole) {
    int count = 0;
    const char* p = value;
    *whole = false;
    while (count < n) {
        char* end;
        const long long v = strtoll(p, &end, 10);
        // No number at this place: the count so far is returned with *whole still false. "1,,2"
        // stops here with 1.
        if (end == p) return count;
        out[count++] = v;
        p = end;
        if (*p != ',') break;
        ++p;
    }
    *whole = *p == 0;
    return count;
}

// Turns a game byte into the head's signed form: 255, an empty place, becomes -1.
int8_t member_byte(uint8_t v) {
    return int8_t(v);
}

// Members go out as unsigned bytes, so a team of 3 and three empty places is written
// "3,255,255,255". read_members turns each 255 back into -1.
void write_members(ReplayText* t, const char* key, int side, const int8_t* members) {
    replay_text_printf(t, "side%d.%s=%u,%u,%u,%u\n", side + 1, key, unsigned(uint8_t(members[0])),
                       unsigned(uint8_t(members[1])), unsigned(uint8_t(members[2])),
                       unsigned(uint8_t(members[3])));
}

void read_members(const char* value, int8_t* members) {
    long long v[4];
    bool whole;
    // All four numbers or nothing: a short or spoilt list leaves the members as replay_head_clear
    // set them.
    if (read_numbers(value, v, 4, &whole) != 4 || !whole) return;
    for (int i = 0; i < 4; ++i)
        members[i] = int8_t(v[i]);
}

int fail(char* message, size_t size, const char* subject, int value) {
    return replay_value_refused(message, size, subject, value);
}

// ---- reading whole files

// Reads a whole file of at most cap bytes; the caller frees *data. 0 when it cannot be read.
int read_whole(const char* path, uint64_t cap, uint8_t** data, uint64_t* size) {
    // Sharing for delete lets another program rename or delete the file during the read. Sharing
    // for write is left out, so the open fails while someone has the file open for writing.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER length;
    // The size is held against the cap before any memory is asked for, so an oversized file costs
    // no allocation.
    if (!GetFileSizeEx(file, &length) || length.QuadPart < 0 || uint64_t(length.QuadPart) > cap) {
        CloseHandle(file);
        return 0;
    }
    const uint64_t n = uint64_t(length.QuadPart);
    // malloc(0) may return null, which would make an empty file look like a lack of memory.
    uint8_t* bytes = static_cast<uint8_t*>(malloc(n ? n : 1));
    if (!bytes) {
        CloseHandle(file);
        return 0;
    }
    uint64_t got = 0;
    while (got < n) {
        DWORD part = 0;
        // ReadFile takes a 32-bit count, so large files are read in pieces of at most 1 GiB.
        const DWORD want = DWORD(n - got > (1u << 30) ? (1u << 30) : n - got);
        if (!ReadFile(file, bytes + got, want, &part, nullptr) || part == 0) break;
        got += part;
    }
    CloseHandle(file);
    // A file that shrank or failed midway is refused whole; callers get no partial data.
    if (got != n) {
        free(bytes);
        return 0;
    }
    *data = bytes;
    *size = n;
    return 1;
}

// Inflates a zlib stream of any level, window and strategy into exactly expected bytes plus a
// terminator. A stream that asks for a preset dictionary, ends early, runs past expected or
// is spoilt gives null.
char* inflate_exactly(const uint8_t* packed, uint64_t packed_length, uint64_t expected) {
    // The extra byte serves twice: as room to notice a stream that is too long, and then as the
    // place of the terminator.
    char* out = static_cast<char*>(malloc(expected + 1));
    if (!out) return nullptr;
    z_stream z = {};
    // 15 is the largest window and expects a zlib header, so streams packed with smaller windows
    // are read too.
    if (inflateInit2(&z, 15) != Z_OK) {
        free(out);
        return nullptr;
    }
    z.next_in = const_cast<Bytef*>(packed);
    z.avail_in = uInt(packed_length);
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = uInt(expected + 1); // one byte more: a stream that runs past expected is seen
    const int result = inflate(&z, Z_FINISH);
    const uint64_t made = z.total_out;
    inflateEnd(&z);
    // Both tests are needed. With 100 bytes expected, a stream of 101 can still end properly in
    // the spare byte and is caught by its length; a longer one runs out of room and does not reach
    // Z_STREAM_END.
    if (result != Z_STREAM_END || made != expected) {
        free(out);
        return nullptr;
    }
    out[expected] = 0;
    return out;
}

// ---- names

// The local time now, in milliseconds of the file-time count.
uint64_t local_milliseconds(void) {
    FILETIME utc, local;
    GetSystemTimeAsFileTime(&utc);
    if (!FileTimeToLocalFileTime(&utc, &local)) local = utc;
    // File times count units of 100 ns, so 10000 of them make a millisecond.
    return ((uint64_t(local.dwHighDateTime) << 32) | local.dwLowDateTime) / 10000;
}

// Turns the milliseconds back into a date and time. Every field is padded with zeros from the year
// down, so the byte order of names is their order in time, which the pruning relies on.
void name_for(char* path, size_t size, const char* folder, uint64_t ms) {
    const uint64_t units = ms * 10000;
    FILETIME time = {DWORD(units), DWORD(units >> 32)};
    SYSTEMTIME t = {};
    FileTimeToSystemTime(&time, &t);
    snprintf(path, size, "%s\\%04d%02d%02d-%02d%02d%02d-%03d.vexareplay", folder, t.wYear, t.wMonth, t.wDay,
             t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

bool exists(const char* path) {
    // A folder of that name counts as well, and a path whose attributes cannot be read counts as
    // absent.
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// Makes a folder and whatever of its parents is missing.
void make_folders(const char* folder) {
    char path[REPLAY_PATH_SIZE];
    snprintf(path, sizeof path, "%s", folder);
    // Cuts the path at each separator in turn, so "C:\a\b" makes "C:\a" here and the whole path
    // after the loop. Starting at the second character keeps a leading separator from giving an
    // empty path.
    for (char* p = path + 1; *p; ++p) {
        if (*p != '\\' && *p != '/') continue;
        if (p[-1] == ':') continue; // a drive's root
        const char kept = *p;
        *p = 0;
        // The result is not looked at: a folder that exists already fails here harmlessly, and a
        // real failure shows when the file is written.
        CreateDirectoryA(path, nullptr);
        *p = kept;
    }
    CreateDirectoryA(path, nullptr);
}

// Chooses the name of the first millisecond from ms on that no file, no .new file and no other
// writer holds, and holds it. Under g_lock.
bool reserve_name(const char* folder, uint64_t ms, char* path, size_t size, uint64_t* held) {
    // The try and the millisecond step together, so a name is at most one second later than the
    // time asked for.
    for (uint32_t tries = 0; tries < NAME_TRIES; ++tries, ++ms) {
        bool taken = false;
        // Another writer may have chosen a name whose file is not on the disc yet; only this list
        // shows it.
        for (int i = 0; i < g_reserved_count; ++i)
            if (g_reserved[i] == ms) taken = true;
        if (taken) continue;
        name_for(path, size, folder, ms);
        char fresh[REPLAY_PATH_SIZE + 8];
        snprintf(fresh, sizeof fresh, "%s.new", path);
        if (exists(path) || exists(fresh)) continue;
        // A full table counts as no name, and the caller then gives up on the replay.
        if (g_reserved_count >= int(RESERVED_NAMES)) return false;
        g_reserved[g_reserved_count++] = ms;
        *held = ms;
        return true;
    }
    return false;
}

void release_name(uint64_t ms) {
    for (int i = 0; i < g_reserved_count; ++i)
        if (g_reserved[i] == ms) {
            // The last entry fills the gap. The order of the entries carries no meaning.
            g_reserved[i] = g_reserved[--g_reserved_count];
            return;
        }
}

// ---- pruning

struct NameList {
    // One block of fixed rows, grown by list_replays. The caller frees it, also when list_replays
    // returns false.
    char (*names)[MAX_PATH];
    int count;
    int capacity;
};

bool has_replay_extension(const char* name) {
    const size_t n = strlen(name), e = strlen(".vexareplay");
    // The name must be longer than the extension, so a bare ".vexareplay" is not listed. Upper and
    // lower case count the same.
    return n > e && _stricmp(name + n - e, ".vexareplay") == 0;
}

// The array's elements are the rows themselves, not pointers to them, so both arguments can be
// compared as text directly.
int compare_names(const void* a, const void* b) {
    return strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

// The plain files of folder whose names end in ".vexareplay", in byte order.
bool list_replays(const char* folder, NameList* list) {
    char pattern[REPLAY_PATH_SIZE + 16];
    snprintf(pattern, sizeof pattern, "%s\\*.vexareplay", folder);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    // A missing folder or one without replays is not a failure: the list stays empty.
    if (find == INVALID_HANDLE_VALUE) return true;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // Windows may match a pattern against a file's short name too, so the ending is checked
        // again on the long name.
        if (!has_replay_extension(found.cFileName)) continue;
        if (list->count == list->capacity) {
            const int capacity = list->capacity ? 2 * list->capacity : 1024;
            void* grown = realloc(list->names, sizeof(*list->names) * size_t(capacity));
            // When realloc fails, the old block stays valid in list->names for the caller to free.
            if (!grown) {
                FindClose(find);
                return false;
            }
            list->names = static_cast<char(*)[MAX_PATH]>(grown);
            list->capacity = capacity;
        }
        snprintf(list->names[list->count++], MAX_PATH, "%s", found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    qsort(list->names, size_t(list->count), sizeof(*list->names), compare_names);
    return true;
}

// ---- the job's file

struct Written {
    // Carries what put_replay needs through the stream writer's context pointer. It owns nothing:
    // the job and the packed bytes belong to replay_write_file.
    const ReplayJob* job;
    const uint8_t* packed;
    uint32_t packed_length;
};

// Writes the container in order, and after a first failure nothing more is put. A head of 300
// bytes with a body of 5000 packed to 1200 makes a file of 24 + 300 + 1200 = 1524 bytes, with 5000
// and 1200 as the two lengths after the head.
int put_replay(FileWriter* writer, void* context) {
    const Written* w = static_cast<const Written*>(context);
    uint8_t word[4];
    int ok = file_put(writer, MAGIC, sizeof MAGIC);
    bytes_put_le32(word, REPLAY_FORM);
    ok = ok && file_put(writer, word, 4);
    bytes_put_le32(word, uint32_t(w->job->head_length));
    ok = ok && file_put(writer, word, 4) && file_put(writer, w->job->head_text, w->job->head_length);
    bytes_put_le32(word, uint32_t(w->job->body_length));
    ok = ok && file_put(writer, word, 4);
    bytes_put_le32(word, w->packed_length);
    ok = ok && file_put(writer, word, 4) && file_put(writer, w->packed, w->packed_length);
    return ok;
}

const char* winner_text(int winner) {
    switch (winner) {
    case 0:
        return "won by side 1";
    case 1:
        return "won by side 2";
    case -1:
        return "a draw";
    default:
        return "not finished";
    }
}

// Also takes a half-built job: replay_begin_write zeroes the job first, and free does nothing with
// null.
void free_job(ReplayJob* job) {
    free(job->head_text);
    free(job->body);
    free(job->first);
    free(job);
}

DWORD WINAPI writer_thread(void* context) {
    // The job is freed in this call, so the context must not be used after it.
    replay_write_file(static_cast<ReplayJob*>(context));
    return 0;
}

} // namespace

// ---- the head

void replay_head_clear(ReplayHead* head) {
    memset(head, 0, sizeof *head);
    head->winner = -2;
    // With -1 here replay_write_head leaves the set_wins line out, so unknown wins stay unknown
    // when the file is read back.
    head->set_wins[0] = head->set_wins[1] = -1;
    head->checks = 1;
    head->start_frame = 1;
}

// The teams must be in the head already, since each print is looked up by the member's character.
// That is why replay_head_init calls this last.
void replay_put_fingerprint(ReplayHead* head) {
    snprintf(head->fight_rules, sizeof head->fight_rules, "%s", replay_build_fingerprint());
    head->checks = REPLAY_CHECKS_FORM;
    for (int side = 0; side < 2; ++side)
        for (int m = 0; m < 4; ++m) {
            const int character = head->sides[side].team[m];
            snprintf(head->sides[side].prints[m], sizeof head->sides[side].prints[m], "%s",
                     character >= 0 && character <= 47 ? replay_character_print(character) : "-");
        }
}

void replay_head_init(ReplayHead* head, const MatchSetupRecord* setup, int online) {
    // Clearing comes first, as it wipes the whole head. Names, frames, rounds and the winner are
    // not filled here and keep their cleared values.
    replay_head_clear(head);
    head->format = int32_t(REPLAY_FORM);
    snprintf(head->version, sizeof head->version, "%s", VEXA_VERSION_TEXT);
    snprintf(head->build, sizeof head->build, "%s", VEXA_VERSION_TEXT);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    head->played = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    head->edition = language_english ? 1 : 0;
    head->rules = port_rules;
    head->online = online ? 1 : 0;
    head->arcade_select = online && netset_arcade_select() ? 1 : 0;
    // The game's modes 1 and 2 change places in the head: mode 2 is kind 1, mode 1 is kind 2, and
    // the others are kind 0.
    head->team_kind = setup->team_mode == 2 ? 1 : setup->team_mode == 1 ? 2 : 0;
    head->stage = setup->stage;
    for (int side = 0; side < 2; ++side) {
        // The teams come from the live fighters, not from the set-up record, so the fighters must
        // hold this match's teams by now.
        const Fighter* f = reinterpret_cast<const Fighter*>(gmem_fighter(side));
        ReplayHeadSide& s = head->sides[side];
        for (int m = 0; m < 4; ++m) {
            s.team[m] = member_byte(f->team[m]);
            s.colours[m] = member_byte(f->colour[m]);
            s.order[m] = member_byte(f->team_order[m]);
            s.ratios[m] = member_byte(f->ratio_extra[m]);
        }
        s.groove = int8_t(f->team_groove);
        s.size = f->team_size;
    }
    replay_put_fingerprint(head);
}

void replay_write_head(ReplayText* t, const ReplayHead* h) {
    // The form of this build is written whatever h->format holds, so a head read from elsewhere is
    // not passed on under its own number.
    replay_text_printf(t, "format=%d\n", int(REPLAY_FORM));
    replay_text_printf(t, "version=%s\n", h->version);
    replay_text_printf(t, "build=%s\n", h->build);
    replay_text_printf(t, "fight_rules=%s\n", h->fight_rules);
    replay_text_printf(t, "checks=%d\n", h->checks);
    replay_text_printf(t, "played=%llu\n", (unsigned long long)h->played);
    replay_text_printf(t, "edition=%s\n", h->edition ? "english" : "japanese");
    // The rules are the one number written in hexadecimal, and read_head_line reads them in base
    // 16.
    replay_text_printf(t, "rules=%X\n", h->rules);
    replay_text_printf(t, "online=%d\n", h->online);
    replay_text_printf(t, "arcade_select=%d\n", h->arcade_select);
    replay_text_printf(t, "player1=%s\n", h->players[0]);
    replay_text_printf(t, "player2=%s\n", h->players[1]);
    replay_text_printf(t, "team_kind=%d\n", h->team_kind);
    replay_text_printf(t, "stage=%d\n", h->stage);
    replay_text_printf(t, "winner=%d\n", h->winner);
    replay_text_printf(t, "frames=%u\n", h->frames);
    // Left out when 0; a missing line reads back as 0 because the reader clears the head first.
    if (h->decided) replay_text_printf(t, "decided=1\n");
    if (h->set) {
        replay_text_printf(t, "set=%s\n", h->set == 2 ? "ranked" : "room");
        replay_text_printf(t, "set_ft=%d\n", h->set_ft);
        replay_text_printf(t, "set_match=%d\n", h->set_match);
    }
    // Both wins must be within 0 to 9999, the range the reader takes, or the line is left out.
    if (h->set_wins[0] >= 0 && h->set_wins[0] <= 9999 && h->set_wins[1] >= 0 && h->set_wins[1] <= 9999)
        replay_text_printf(t, "set_wins=%d,%d\n", h->set_wins[0], h->set_wins[1]);
    // The count is clamped so that the loop stays inside the array of 16 entries whatever the head
    // holds.
    const int delays = h->delay_count < 0                    ? 0
                       : h->delay_count > int(REPLAY_DELAYS) ? int(REPLAY_DELAYS)
                                                             : int(h->delay_count);
    // Entries must go out numbered from 1 without a gap, as the reader takes only the next number
    // in the row.
    for (int i = 0; i < delays; ++i)
        replay_text_printf(t, "delays%d=%u,%d,%d\n", i + 1, h->delays[i].frame, h->delays[i].delays[0],
                           h->delays[i].delays[1]);
    for (int side = 0; side < 2; ++side) {
        const ReplayHeadSide& s = h->sides[side];
        write_members(t, "team", side, s.team);
        write_members(t, "colours", side, s.colours);
        write_members(t, "order", side, s.order);
        write_members(t, "ratios", side, s.ratios);
        replay_text_printf(t, "side%d.groove=%d\n", side + 1, s.groove);
        replay_text_printf(t, "side%d.size=%d\n", side + 1, s.size);
        replay_text_printf(t, "side%d.prints=%s,%s,%s,%s\n", side + 1, s.prints[0], s.prints[1], s.prints[2],
                           s.prints[3]);
    }
    const int rounds = h->rounds < 0                    ? 0
                       : h->rounds > int(REPLAY_ROUNDS) ? int(REPLAY_ROUNDS)
                                                        : int(h->rounds);
    replay_text_printf(t, "rounds=%d\n", rounds);
    for (int i = 0; i < rounds; ++i)
        replay_text_printf(t, "round%d=%d,%d,%d\n", i + 1, h->round[i].characters[0],
                           h->round[i].characters[1], h->round[i].result);
}

// One "key=value" line of a head.
static void read_head_line(const char* key, const char* value, ReplayHead* h) {
    long long v[4];
    bool whole;
    auto is = [key](const char* name) { return strcmp(key, name) == 0; };
    // The keys of plain decimal values.
    const struct {
        const char* key;
        int32_t* value;
    } decimals[] = {{"format", &h->format},       {"checks", &h->checks},
                    {"online", &h->online},       {"arcade_select", &h->arcade_select},
                    {"team_kind", &h->team_kind}, {"stage", &h->stage},
                    {"winner", &h->winner}};
    // Text that is no number reads as 0 here. Values out of range are kept, and
    // replay_head_validate refuses those it checks.
    for (const auto& d : decimals)
        if (is(d.key)) {
            *d.value = int32_t(strtol(value, nullptr, 10));
            return;
        }
    if (is("version")) {
        copy_text(h->version, sizeof h->version, value, strlen(value));
    } else if (is("build")) {
        copy_text(h->build, sizeof h->build, value, strlen(value));
    } else if (is("fight_rules")) {
        copy_text(h->fight_rules, sizeof h->fight_rules, value, strlen(value));
    } else if (is("played")) {
        h->played = strtoull(value, nullptr, 10);
    } else if (is("frames")) {
        h->frames = uint32_t(strtoul(value, nullptr, 10));
    } else if (is("edition")) {
        h->edition = strcmp(value, "english") == 0 ? 1 : 0;
    } else if (is("rules")) {
        h->rules = uint32_t(strtoul(value, nullptr, 16));
    } else if (is("decided")) {
        h->decided = strcmp(value, "1") == 0 ? 1 : 0;
    } else if (is("set")) {
        h->set = strcmp(value, "ranked") == 0 ? 2 : strcmp(value, "room") == 0 ? 1 : 0;
    } else if (is("set_ft")) {
        const long ft = strtol(value, nullptr, 10);
        // Set details out of range become 0 and do not make the replay unreadable.
        h->set_ft = ft >= 0 && ft <= 10 ? int32_t(ft) : 0;
    } else if (is("set_match")) {
        const long match = strtol(value, nullptr, 10);
        h->set_match = match >= 0 && match <= 9999 ? int32_t(match) : 0;
    } else if (is("set_wins")) {
        // The two wins are taken together or not at all: "5,-1" leaves both at -1.
        if (read_numbers(value, v, 2, &whole) == 2 && v[0] >= 0 && v[0] <= 9999 && v[1] >= 0 &&
            v[1] <= 9999) {
            h->set_wins[0] = int32_t(v[0]);
            h->set_wins[1] = int32_t(v[1]);
        }
    } else if (is("rounds")) {
        const long rounds = strtol(value, nullptr, 10);
        // More than 24 rounds are brought down to 24, so 30 reads as 24. A negative count is kept
        // and fails replay_head_validate.
        h->rounds = rounds > 23 ? 24 : int32_t(rounds);
    } else if (is("player1") || is("player2")) {
        // The character after "player" picks the side: "player1" gives index 0.
        char* name = h->players[key[6] - '1'];
        copy_text(name, REPLAY_PLAYER_NAME + 1, value, strlen(value));
    } else if (strncmp(key, "delays", 6) == 0) {
        const long n = strtol(key + 6, nullptr, 10);
        // Only the next entry in the row is taken. After delays1 a delays3 is dropped, and so are
        // those after it until delays2 has come. This keeps the array without gaps and inside its
        // 16 places.
        if (n != h->delay_count + 1 || n > long(REPLAY_DELAYS)) return;
        if (read_numbers(value, v, 3, &whole) != 3 || v[0] < 0 || v[0] > 0xFFFFFFFFll) return;
        if (v[1] < -1 || v[1] > 15 || v[2] < -1 || v[2] > 15) return;
        // Frames may repeat but not go back, so the entries stay in order of time.
        if (h->delay_count > 0 && uint32_t(v[0]) < h->delays[h->delay_count - 1].frame) return;
        ReplayDelay& d = h->delays[h->delay_count++];
        d.frame = uint32_t(v[0]);
        d.delays[0] = int8_t(v[1]);
        d.delays[1] = int8_t(v[2]);
    } else if (strncmp(key, "round", 5) == 0 && key[5] >= '0' && key[5] <= '9') {
        const long n = strtol(key + 5, nullptr, 10);
        // The number is checked before it indexes the array. Unlike delays, round lines may come
        // in any order and need not agree with the rounds key.
        if (n < 1 || n > long(REPLAY_ROUNDS)) return;
        if (read_numbers(value, v, 3, &whole) != 3) return;
        ReplayRound& r = h->round[n - 1];
        r.characters[0] = int8_t(v[0]);
        r.characters[1] = int8_t(v[1]);
        r.result = int8_t(v[2]);
    } else if (strncmp(key, "side", 4) == 0 && (key[4] == '1' || key[4] == '2') && key[5] == '.') {
        ReplayHeadSide& s = h->sides[key[4] - '1'];
        // "side1." is six characters long; what follows names the field.
        const char* field = key + 6;
        if (strcmp(field, "groove") == 0) {
            s.groove = int32_t(strtol(value, nullptr, 10));
        } else if (strcmp(field, "size") == 0) {
            s.size = int32_t(strtol(value, nullptr, 10));
        } else if (strcmp(field, "team") == 0) {
            read_members(value, s.team);
        } else if (strcmp(field, "colours") == 0) {
            read_members(value, s.colours);
        } else if (strcmp(field, "order") == 0) {
            read_members(value, s.order);
        } else if (strcmp(field, "ratios") == 0) {
            read_members(value, s.ratios);
        } else if (strcmp(field, "prints") == 0) {
            const char* p = value;
            for (int m = 0; m < 4 && *p; ++m) {
                const char* comma = strchr(p, ',');
                const size_t n = comma ? size_t(comma - p) : strlen(p);
                // A print too long for its place is skipped, not cut, since a cut print could be
                // taken for another. The prints after it are still read.
                if (n <= 16) copy_text(s.prints[m], sizeof s.prints[m], p, n);
                if (!comma) break;
                p = comma + 1;
            }
        }
    }
}

void replay_read_head(const char* text, size_t length, ReplayHead* head) {
    // Whatever the head held before is lost, so keys missing from the text keep their cleared
    // values.
    replay_head_clear(head);
    size_t n = 0;
    for (size_t at = 0;;) {
        const char* line = replay_text_line(text, length, &at, &n);
        if (!line) break;
        // The first "=" ends the key, so a value may hold more of them. A line without one in its
        // first 31 bytes is passed over.
        const char* eq =
            static_cast<const char*>(memchr(line, '=', n < size_t(KEY_MAX) ? n : size_t(KEY_MAX)));
        if (!eq) continue;
        char key[KEY_MAX + 1], value[VALUE_MAX + 1];
        copy_text(key, sizeof key, line, size_t(eq - line));
        // The value is what is left of the line: in "stage=7" the line has 7 bytes, the "=" stands
        // at 5, and 7 - 5 - 1 leaves one.
        copy_text(value, sizeof value, eq + 1, n - size_t(eq - line) - 1);
        read_head_line(key, value, head);
    }
    head->start_frame = 1;
}

// Stops at the first value out of range, and the message names that one only.
int replay_head_validate(const ReplayHead* h, char* message, size_t size) {
    if (h->stage < 0 || h->stage > 10) return fail(message, size, "the stage", h->stage);
    if (h->winner < -2 || h->winner > 1) return fail(message, size, "the winner", h->winner);
    if (h->team_kind < 0 || h->team_kind > 2) return fail(message, size, "the team kind", h->team_kind);
    if (h->rounds < 0 || h->rounds > int(REPLAY_ROUNDS)) return fail(message, size, "the rounds", h->rounds);
    for (int side = 0; side < 2; ++side) {
        const ReplayHeadSide& s = h->sides[side];
        if (!replay_team_validate(s.team, s.order, s.ratios, s.colours, s.groove, s.size, message, size))
            return 0;
    }
    // Every row is checked, also those past h->rounds, because the reader stores them whatever the
    // count says. Unused rows are zero and pass.
    for (int i = 0; i < int(REPLAY_ROUNDS); ++i) {
        const ReplayRound& r = h->round[i];
        for (int c = 0; c < 2; ++c)
            if (r.characters[c] < -1 || r.characters[c] > 47)
                return fail(message, size, "a round's character", r.characters[c]);
        if (r.result < -1 || r.result > 2) return fail(message, size, "a round's result", r.result);
    }
    return 1;
}

int replay_check_head(const char* path, ReplayHead* head, char** body, size_t* body_length) {
    // Cleared before anything can fail, so the caller may free *body after a refusal too.
    if (body) *body = nullptr;
    if (body_length) *body_length = 0;
    uint8_t* file = nullptr;
    uint64_t size = 0;
    if (!read_whole(path, REPLAY_FILE_MAX, &file, &size)) return 0;
    int ok = 0;
    // The size is tested first: it covers the bytes read here and keeps size - 16 below from
    // wrapping.
    if (size > 20 && memcmp(file, MAGIC, 8) == 0 && bytes_le32(file + 8) == REPLAY_FORM) {
        // The lengths are widened to 64 bits so that the sums below cannot overflow.
        const uint64_t h = bytes_le32(file + 12);
        // The head must leave room for the two length words after it. In a file of 100 bytes, h =
        // 76 just fits, as 16 + 76 + 8 = 100, and 77 is refused.
        if (h <= size - 16 && 16 + h + 8 <= size) {
            // The caller's head is overwritten here, before the checks that may still fail, so its
            // contents count only when the answer is 1.
            replay_read_head(reinterpret_cast<const char*>(file + 16), size_t(h), head);
            char message[REPLAY_MESSAGE_SIZE];
            if (!replay_head_validate(head, message, sizeof message)) {
                log_line("replays: %s refused: its head's %s", path, message);
            } else {
                const uint64_t b = bytes_le32(file + 16 + h);
                const uint64_t p = bytes_le32(file + 20 + h);
                // The body's length is limited before it is used as an allocation size. Bytes
                // after the packed body are tolerated.
                if (b <= REPLAY_FILE_MAX && 24 + h + p <= size) {
                    // The body is unpacked even when the caller wants only the head, so an answer
                    // of 1 also means that the body is whole.
                    char* text = inflate_exactly(file + 24 + h, p, b);
                    if (text) {
                        ok = 1;
                        if (body) {
                            *body = text;
                            if (body_length) *body_length = size_t(b);
                        } else {
                            free(text);
                        }
                    }
                }
            }
        }
    }
    free(file);
    return ok;
}

int replay_head_from_text(const char* text, ReplayHead* head) {
    // The head is filled even when the answer is 0.
    replay_read_head(text, strlen(text), head);
    char message[REPLAY_MESSAGE_SIZE];
    return head->online == 1 && replay_head_validate(head, message, sizeof message) ? 1 : 0;
}

int replay_same_rules(const ReplayHead* head) {
    // The fingerprint must agree first; then the prints are compared only for characters that are
    // in the teams. Empty places are skipped.
    if (strcmp(head->fight_rules, replay_build_fingerprint()) != 0) return 0;
    for (int side = 0; side < 2; ++side)
        for (int m = 0; m < 4; ++m) {
            const int character = head->sides[side].team[m];
            if (character >= 0 && character <= 47 &&
                strcmp(head->sides[side].prints[m], replay_character_print(character)) != 0)
                return 0;
        }
    return 1;
}

int replay_is_form7_file(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    uint8_t first[12];
    DWORD got = 0;
    const BOOL read = ReadFile(file, first, sizeof first, &got, nullptr);
    CloseHandle(file);
    // A file shorter than 12 bytes, or one that cannot be read, gives 0. The pruning therefore
    // leaves it alone.
    return read && got == sizeof first && memcmp(first, MAGIC, 8) == 0 &&
           bytes_le32(first + 8) == REPLAY_FORM;
}

// Under g_lock: lists, counts and deletes, so that prunes of several writers never delete more
// than the folder must lose.
static void prune_locked(const char* folder) {
    NameList list = {};
    if (!list_replays(folder, &list)) {
        free(list.names);
        return;
    }
    char path[REPLAY_PATH_SIZE + MAX_PATH];
    // The count of foreign files is kept from one prune to the next, so that not every prune opens
    // every file. Another folder makes it unknown again.
    if (strcmp(g_foreign_folder, folder) != 0) {
        snprintf(g_foreign_folder, sizeof g_foreign_folder, "%s", folder);
        g_foreign_count = -1;
    }
    // Counting opens each file, so it waits until the folder holds more than REPLAY_KEPT names.
    if (g_foreign_count < 0 && list.count > int(REPLAY_KEPT)) {
        g_foreign_count = 0;
        for (int i = 0; i < list.count; ++i) {
            snprintf(path, sizeof path, "%s\\%s", folder, list.names[i]);
            if (!replay_is_form7_file(path)) ++g_foreign_count;
        }
    }
    // Foreign files do not use up the replays' places: 510 names with 4 foreign ones give 510 - 4
    // - 500 = 6 to delete. A count still unknown is taken as 0, which happens only when the total
    // is within the limit anyway.
    int to_delete = list.count - (g_foreign_count > 0 ? g_foreign_count : 0) - int(REPLAY_KEPT);
    for (int i = 0; i < list.count && to_delete > 0; ++i) {
        snprintf(path, sizeof path, "%s\\%s", folder, list.names[i]);
        // The form is checked again right before deleting. The list runs oldest first, and a file
        // that cannot be deleted does not count, so the next one goes in its place.
        if (replay_is_form7_file(path) && DeleteFileA(path)) --to_delete;
    }
    free(list.names);
}

void replay_prune_folder(const char* folder) {
    AcquireSRWLockExclusive(&g_lock);
    prune_locked(folder);
    ReleaseSRWLockExclusive(&g_lock);
}

void replay_newest_written(char* path, size_t size) {
    // Reading needs only the shared lock, which still keeps a writer from changing the path during
    // the copy.
    AcquireSRWLockShared(&g_lock);
    snprintf(path, size, "%s", g_newest);
    ReleaseSRWLockShared(&g_lock);
}

// ---- the writers

void replay_write_file(ReplayJob* job) {
    if (g_writer_hook) g_writer_hook(job);
    // Refers into the job, so it must not be used once free_job has run.
    const ReplayHead& head = job->head;
    uLong packed_bound = 0;
    uint8_t* packed = nullptr;
    if (job->first) {
        // The text takes over the job's buffer, with the terminator's byte counted in its
        // capacity.
        ReplayText body = {job->body, job->body_length, job->body_length + 1};
        const bool joined = replay_text_append_string(&body, "[first]\n") &&
                            replay_text_append(&body, job->first, job->first_length);
        // Appending may have moved the buffer, so the pointer is taken back whether or not the
        // join worked.
        job->body = body.data;
        // After a failed join the old length cuts off whatever was appended, and the replay is
        // written without its "[first]" lines.
        job->body_length = joined ? body.length : job->body_length;
    }
    packed_bound = compressBound(uLong(job->body_length));
    if (packed_bound < 1) packed_bound = 1;
    packed = static_cast<uint8_t*>(malloc(packed_bound));
    // compress2 takes the buffer's room in this variable and leaves the packed length in it.
    uLongf packed_length = packed_bound;
    // A body above REPLAY_FILE_MAX is not written, as replay_check_head would refuse to read it.
    if (!packed || job->body_length > REPLAY_FILE_MAX ||
        compress2(packed, &packed_length, reinterpret_cast<const Bytef*>(job->body), uLong(job->body_length),
                  9) != Z_OK) {
        log_line("replays: a match's replay could not be packed");
    } else {
        make_folders(job->folder);
        uint64_t ms = local_milliseconds();
        char path[REPLAY_PATH_SIZE];
        // Gives the path a name at once, so the log line below has one even if no name can be
        // reserved.
        name_for(path, sizeof path, job->folder, ms);
        int written = 0;
        for (uint32_t attempt = 0; attempt < NEW_NAME_TRIES && !written; ++attempt) {
            uint64_t held = 0;
            AcquireSRWLockExclusive(&g_lock);
            // The lock covers the choice of the name only, not the writing, so a slow disc does
            // not hold up the other writers. The reservation guards the name meanwhile.
            const bool named = reserve_name(job->folder, ms, path, sizeof path, &held);
            ReleaseSRWLockExclusive(&g_lock);
            if (!named) break;
            Written w = {job, packed, uint32_t(packed_length)};
            written = file_write_stream_new(path, put_replay, &w);
            AcquireSRWLockExclusive(&g_lock);
            // Released whether the write worked or not. After a success the file on the disc keeps
            // the name taken.
            release_name(held);
            // This is the path of the writer that finished last, which need not be the match
            // played last.
            if (written) snprintf(g_newest, sizeof g_newest, "%s", path);
            ReleaseSRWLockExclusive(&g_lock);
            // A name another program took while this one was written: the next millisecond's.
            if (!written && !exists(path)) break;
            // The next attempt starts one millisecond after the name that was lost.
            ms = held + 1;
        }
        if (!written) {
            log_line("replays: %s could not be written", path);
        } else {
            // The lobby is told only once the file is complete, and only for an online match;
            // local ones have number 0.
            if (job->match_number != 0) lobby_replay_written(job->set_start, job->match_number, path);
            log_line("replays: %s written (%s): %u frames, %d rounds, %s; %u bytes of text, %u packed", path,
                     head.online ? "an online set's match" : "a local versus match", head.frames, head.rounds,
                     winner_text(head.winner), unsigned(job->head_length + job->body_length),
                     unsigned(packed_length));
            // The pruning takes g_lock itself, so it must run after the lock was released above.
            replay_prune_folder(job->folder);
        }
    }
    free(packed);
    free_job(job);
    // Comes last: replay_wait_writers takes a count of 0 to mean that all files are written, and
    // the program may then end.
    InterlockedDecrement(&g_writers);
}

void replay_start_writer(ReplayJob* job) {
    // Counted before the thread exists, so an exit right after this call already waits for it.
    InterlockedIncrement(&g_writers);
    HANDLE thread = nullptr;
    if (InterlockedCompareExchange(&g_threads_allowed, 1, 1))
        thread = CreateThread(nullptr, 0, writer_thread, job, CREATE_SUSPENDED, nullptr);
    // Without a thread the caller waits for the whole write. replay_write_file lowers the count
    // and frees the job here just the same.
    if (!thread) {
        replay_write_file(job);
        return;
    }
    // The thread was made suspended so that it runs at the lower level from its first instruction.
    // After the resume the job may be gone at any moment.
    SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(thread);
    // Closing the handle does not stop the thread; nobody waits on it, only on the count.
    CloseHandle(thread);
}

void replay_begin_write(const ReplayHead* head, const MatchSetupRecord* setup, const char* pads,
                        const char* changes, const char* checks, const char* first, size_t first_length,
                        uint32_t set_start, int32_t match_number) {
    // Zeroed memory lets free_job run at any later point and leaves first null when there are no
    // such lines.
    ReplayJob* job = static_cast<ReplayJob*>(calloc(1, sizeof(ReplayJob)));
    if (!job) {
        log_line("replays: a match's replay could not be packed");
        return;
    }
    job->head = *head;
    ReplayText head_text = {}, body = {};
    replay_write_head(&head_text, head);
    // The body's sections in their order; replay_write_file adds "[first]" after them on the
    // writer's side.
    replay_text_append_string(&body, "[setup]\n");
    replay_setup_write(&body, setup);
    replay_text_append_string(&body, "[pads]\n");
    replay_text_append_string(&body, pads ? pads : "");
    replay_text_append_string(&body, "[changes]\n");
    replay_text_append_string(&body, changes ? changes : "");
    replay_text_append_string(&body, "[checks]\n");
    replay_text_append_string(&body, checks ? checks : "");
    // The lengths are read before replay_text_take hands the buffers over to the job.
    job->head_length = head_text.length;
    job->head_text = replay_text_take(&head_text);
    job->body_length = body.length;
    job->body = replay_text_take(&body);
    // These lines are copied because the caller keeps its own. Without memory for the copy the
    // replay is still written, only without them.
    if (first && first_length) {
        job->first = static_cast<char*>(malloc(first_length));
        if (job->first) {
            memcpy(job->first, first, first_length);
            job->first_length = first_length;
        }
    }
    job->set_start = set_start;
    job->match_number = match_number;
    snprintf(job->folder, sizeof job->folder, "%s\\replays", port_settings.saves_folder);
    // Without its head or its body the replay is dropped before any writer is started or counted.
    if (!job->head_text || !job->body) {
        free_job(job);
        log_line("replays: a match's replay could not be packed");
        return;
    }
    replay_start_writer(job);
}

int replay_writers_running(void) {
    // Exchanging 0 for 0 changes nothing and serves as an atomic read.
    return int(InterlockedCompareExchange(&g_writers, 0, 0));
}

void replay_wait_writers(void) {
    // At most 500 steps of 10 ms, about 5 seconds. It then returns even if a writer still runs, so
    // a stuck disc cannot hold the exit forever.
    for (uint32_t step = 0; step < REPLAY_WAIT_STEPS && replay_writers_running() > 0; ++step) {
        if (g_wait_sleep)
            g_wait_sleep(10);
        else
            Sleep(10);
    }
}

// ---- seams for tests

void replay_writer_threads_for_tests(int allowed) {
    InterlockedExchange(&g_threads_allowed, allowed ? 1 : 0);
}

void replay_writer_hook_for_tests(void (*hook)(const ReplayJob* job)) {
    // Writers read this pointer without a lock, so set it while none is running.
    g_writer_hook = hook;
}

void replay_wait_sleep_for_tests(void (*sleep)(unsigned ms)) {
    g_wait_sleep = sleep;
}
