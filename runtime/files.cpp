/*
 * Loads numbered files of the game's file table into game memory, either within the call
 * (game_load_file) or through a ring queue that game_file_queue_step works off in two steps per
 * file. Groups, stage files and faces are first resolved to a file number and a distance;
 * game_load_file_at turns the distance into a place and chooses between the two ways by its now
 * flag. Both ways write the same loader handle word, reached like the queue through the gmem
 * accessors. The start-up files hold offsets or references, so they are rebased to their place
 * after they are loaded.
 */
#include "runtime/files.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/records.h"
#include "runtime/runtime_hooks.h"
#include "base/cfg.h"
#include "base/log.h"
#include "base/bytes.h"
#include "base/run_words.h"
#include <windows.h>
#include <stdio.h>
#include <string.h>

// The PLACE values are distances that load_spot turns into pointers, not addresses.
// TEAM_MEMBERS_MAX also sizes the array in load_faces, so the member count there is cut to it.
enum : uint32_t {
    FILE_NAME_BYTES = 16,
    WIN_QUOTES_FILE = 5,
    DEMO_MESSAGES_FILE = 6,
    WIN_QUOTES_PLACE = 0x300000,
    DEMO_MESSAGES_PLACE = 0x4D8000,
    STAGE_MODELS_PLACE = 0x500000,
    STAGE_PICTURES_PLACE = 0x5E0000,
    FACE_FILES = 15, // face file = 15 + face number
    TEAM_MEMBERS_MAX = 3,
};

static int g_demo_messages_loaded;

static FileQueue* file_queue(void) {
    return reinterpret_cast<FileQueue*>(gmem_file_queue());
}
static int32_t* loader_handle(void) {
    return reinterpret_cast<int32_t*>(gmem_loader_handle());
}
static int32_t* disc_reading(void) {
    return reinterpret_cast<int32_t*>(gmem_disc_reading());
}
static Fighter* fighter_at(int i) {
    return reinterpret_cast<Fighter*>(gmem_fighter(i));
}

// ---------------------------------------------------------------- the file table

// Row n of the file table: its size and its name with a terminator. 0 (logged) for a number
// past the table.
static int file_row(int n, uint32_t* size, char name[FILE_NAME_BYTES + 1]) {
    if (n < 0 || n >= int(GAME_FILES)) {
        log_line("files: no file %d in the game's file table (frame %llu)", n,
                 (unsigned long long)app_loop_frames());
        snprintf(name, FILE_NAME_BYTES + 1, "file %d", n);
        *size = 0;
        return 0;
    }
    // A row is a little-endian u32 size followed by 16 name bytes. A name may fill all 16, so the
    // terminator goes into a 17th byte of the caller's buffer.
    const uint8_t* row = game_table_file_table() + GAME_FILE_TABLE_ROW_SIZE * uint32_t(n);
    *size = bytes_le32(row);
    memcpy(name, row + 4, FILE_NAME_BYTES);
    name[FILE_NAME_BYTES] = 0;
    return 1;
}

// Every file number passes here before it is opened: with English in force, opening the win
// quotes first tells the language assets which fighters' quotes to prepare.
static int file_index_hook(int n) {
    // The number is returned unchanged; what matters is that the note is made before the open. The
    // eight bytes are four of the first side's team, then four of the second's.
    if (n == int(WIN_QUOTES_FILE) && language_english) {
        uint8_t teams[8];
        memcpy(teams, fighter_at(0)->team, 4);
        memcpy(teams + 4, fighter_at(1)->team, 4);
        runtime_hooks.lang_note_win_quote_fighters(teams, int(sizeof teams));
    }
    return n;
}

static GameFileLoaderHook g_loader_hook;

void game_set_file_loader_hook(GameFileLoaderHook hook) {
    g_loader_hook = hook;
}

// Returns the size given by the file table, not a count of bytes read: 0 for a number past the
// table, and the table's size even when a loader hook took over the load or the open failed.
uint32_t game_load_file(int file, uint8_t* place) {
    int n = file_index_hook(file);
    uint32_t size;
    char name[FILE_NAME_BYTES + 1];
    int known = file_row(n, &size, name);
    // The hook replaces the whole load: neither the disc-reading word nor the loader handle is
    // touched. Queued files do not pass here, as game_file_queue_step opens them itself.
    if (g_loader_hook) {
        g_loader_hook(file, place);
        return size;
    }
    *disc_reading() = 1;
    uint32_t handle = known ? runtime_hooks.host_file_open(name) : 0;
    if (!handle) {
        *loader_handle() = -1;
        game_stop(name);
        return size;
    }
    *loader_handle() = int32_t(handle);
    runtime_hooks.host_file_read_timed(handle, runtime_hooks.host_file_size_sectors(handle),
                                       gmem_ref_of_plain(place));
    *disc_reading() = 0;
    runtime_hooks.host_file_close(handle);
    return size;
}

// ---------------------------------------------------------------- the queue

void game_queue_file(int file, uint8_t* place) {
    FileQueue* queue = file_queue();
    // next is the slot to read and end the slot to fill, both wrapped by a mask, which needs
    // FILE_QUEUE_SLOTS to be a power of two. Equal indexes mean empty, so one slot stays unused;
    // otherwise a full ring would look empty.
    uint16_t next = queue->next & (FILE_QUEUE_SLOTS - 1), end = queue->end & (FILE_QUEUE_SLOTS - 1);
    if (((end + 1) & (FILE_QUEUE_SLOTS - 1)) == next) {
        log_line("files: the file queue already holds %u files: file %d not queued (frame %llu)",
                 FILE_QUEUE_SLOTS - 1, file, (unsigned long long)app_loop_frames());
        return;
    }
    queue->files[end].file = uint32_t(file);
    queue->files[end].to = place;
    queue->busy = 1;
    queue->end = (end + 1) & (FILE_QUEUE_SLOTS - 1);
}

// Takes one half of a file's work per call: with substate 0 it opens the next entry and asks for
// the read, with substate 1 it collects the status, closes and moves on. Three queued files
// therefore need six calls.
void game_file_queue_step(void) {
    FileQueue* queue = file_queue();
    uint16_t next = queue->next & (FILE_QUEUE_SLOTS - 1), end = queue->end & (FILE_QUEUE_SLOTS - 1);
    if (next == end) return;
    if (queue->substate == 1) {
        // The entry read last frame is finished.
        queue->status = uint8_t(runtime_hooks.host_file_status(uint32_t(*loader_handle())));
        queue->substate = 0;
        runtime_hooks.host_file_close(uint32_t(*loader_handle()));
        *loader_handle() = -1;
        // The entry leaves the ring only here, so game_file_queued still finds a file while it is
        // being read, and busy falls only after the last entry has been closed.
        next = (next + 1) & (FILE_QUEUE_SLOTS - 1);
        queue->next = next;
        if (next == end) queue->busy = 0;
        queue->failures = 0;
        return;
    }
    FileQueueFile* entry = &queue->files[next];
    int n = file_index_hook(int32_t(entry->file));
    queue->substate = 1;
    uint32_t size;
    char name[FILE_NAME_BYTES + 1];
    uint32_t handle = file_row(n, &size, name) ? runtime_hooks.host_file_open(name) : 0;
    if (!handle) {
        *loader_handle() = -1;
        game_stop(name);
        return;
    }
    *loader_handle() = int32_t(handle);
    // Rounds up to whole sectors: a size one byte over a multiple takes one more sector. The
    // 64-bit sum keeps a size near the top of 32 bits from wrapping. The larger of the table's
    // count and the opened file's own is read.
    int32_t sectors = int32_t((uint64_t(size) + RUNTIME_DISC_SECTOR - 1) / RUNTIME_DISC_SECTOR);
    int32_t file_sectors = runtime_hooks.host_file_size_sectors(handle);
    if (file_sectors > sectors) sectors = file_sectors;
    runtime_hooks.host_file_read_timed(handle, sectors, gmem_ref_of_plain(entry->to));
    queue->status = uint8_t(runtime_hooks.host_file_status(handle));
}

int game_files_pending(void) {
    return file_queue()->busy;
}

int game_file_queued(int file) {
    FileQueue* queue = file_queue();
    uint16_t end = queue->end & (FILE_QUEUE_SLOTS - 1);
    for (uint16_t k = queue->next & (FILE_QUEUE_SLOTS - 1); k != end; k = (k + 1) & (FILE_QUEUE_SLOTS - 1))
        if (int32_t(queue->files[k].file) == file) return 1;
    return 0;
}

// ---------------------------------------------------------------- groups

void game_load_file_at(int file, int32_t distance, int now) {
    uint8_t* place = load_spot(distance);
    if (now)
        game_load_file(file, place);
    else
        game_queue_file(file, place);
}

// A row is two i16 numbers, so group 10's second file is at byte 42. Nothing is checked here: the
// group must have passed group_ok or be a constant inside the table.
static int group_file(int group, int which) {
    int16_t file;
    memcpy(&file, game_table_screen_file_numbers() + 4 * group + 2 * which, 2);
    return file;
}
// A row is two i32 distances, so group 10's second is at byte 84. The same precondition on the
// group holds as for group_file.
static int32_t group_distance(int group, int which) {
    int32_t distance;
    memcpy(&distance, game_table_screen_file_places() + 8 * group + 4 * which, 4);
    return distance;
}
static void group_one(int group, int which, int now) {
    game_load_file_at(group_file(group, which), group_distance(group, which), now);
}

static int group_ok(int group) {
    if (group >= 0 && group < int(FILE_GROUPS)) return 1;
    log_line("files: no file group %d (frame %llu)", group, (unsigned long long)app_loop_frames());
    return 0;
}

void game_load_file_pair(int group, int now) {
    if (!group_ok(group)) return;
    group_one(group, 0, now);
    group_one(group, 1, now);
}

// The stage's models and pictures, by the stage number's low byte.
static void load_stage_files(int now) {
    // The byte is taken as signed, so 0xFF becomes -1 and is turned away below instead of indexing
    // far past the table.
    int stage = int8_t(gmem_stage_number()[0]);
    if (stage < 0 || stage >= int(STAGE_FILE_ROWS)) {
        log_line("files: no files of stage %d (frame %llu)", stage, (unsigned long long)app_loop_frames());
        return;
    }
    int16_t files[2];
    memcpy(files, game_table_stage_file_numbers() + 4 * stage, 4);
    game_load_file_at(files[0], STAGE_MODELS_PLACE, now);
    game_load_file_at(files[1], STAGE_PICTURES_PLACE, now);
}

// Returns 1 when the group is dealt with, even if nothing was loaded, and 0 when the caller should
// load the plain pair. A bad group also gives 1, so that the caller does not try the pair and log
// it a second time.
int game_group_rule(int group, int now) {
    if (!group_ok(group)) return 1;
    GameState* state = game_state();
    switch (group) {
    case 0:
        load_stage_files(now);
        return 1;
    case 1:
        // Both branches fill the same two places; the flag changes only which files go there.
        if (!state->point_panels_lowered) {
            game_load_file_pair(1, now);
            return 1;
        }
        game_load_file_at(407, group_distance(1, 0), now);
        game_load_file_at(409, group_distance(1, 1), now);
        return 1;
    case 3:
        game_load_file_pair(3, now);
        game_load_file_at(13, 0x230000, now); // group_3_third
        return 1;
    case 4:
        game_load_file_pair(4, now);
        game_load_file_at(14, 0x316000, now); // group_4_third
        return 1;
    case 7:
    case 9:
    case 21:
    case 53: // no rule and no pair: nothing is loaded
    case 54:
    case 55:
        return 1;
    case 34:
        // Stands for the table pairs of rows 12 to 16, ten files, without going through those
        // rows' own rules. Row 17's pair is added only for an immediate load, making twelve.
        for (int row = 12; row <= 16; ++row)
            game_load_file_pair(row, now);
        if (now) game_load_file_pair(17, now);
        return 1;
    case 35:
        group_one(35, 0, now);
        return 1;
    case 45:
        // Passes 1 rather than now, so this group is loaded within the call even when it comes
        // through game_queue_group. A screen_file_choice of 2 gives file 125.
        game_load_file_pair(45, 1);
        game_load_file_at(123 + state->screen_file_choice, 0x560000, 1); // group_2_first
        return 1;
    case 63:
    case 64:
    case 65:
    case 66:
    case 67:
        group_one(group, 0, now);
        return 1;
    default:
        return 0;
    }
}

// Group 22's files to the places the kept parts leave free.
static void load_group_22_apart(int now) {
    game_load_file_at(group_file(22, 0), 0x110000, now); // group_22_first
    game_load_file_at(group_file(22, 1), 0x100000, now); // group_22_second
}

void game_load_group(int group) {
    // Only the immediate load depends on parts_kept; game_queue_group sends group 22 to these
    // places in either case.
    if (group == 22 && game_state()->parts_kept) {
        load_group_22_apart(1);
        return;
    }
    if (!game_group_rule(group, 1)) game_load_file_pair(group, 1);
}

void game_queue_group(int group) {
    // A queued group 8 goes to these fixed places, while game_load_group gives it the distances of
    // the table.
    if (group == 8) {
        game_load_file_at(group_file(8, 0), 0xDA000, 0); // group_8_first
        game_load_file_at(group_file(8, 1), 0x60000, 0); // group_8_second
        return;
    }
    if (group == 22) {
        load_group_22_apart(0);
        return;
    }
    if (!game_group_rule(group, 0)) game_load_file_pair(group, 0);
}

// ---------------------------------------------------------------- faces

struct Face {
    int file;
    int32_t distance;
};

// The face picture of a team member: the fighter's own, the one of its style meter, or for
// six fighters on the second side one of their own.
static Face face_of(int side, uint8_t fighter, int8_t style, int member) {
    static const uint8_t OWN_FACES[6] = {8, 9, 18, 25, 35, 47};
    int face = style > 0 ? fighter + 48 : fighter;
    // On the second side this overrides the face chosen above. Fighter 18 is entry 2: style 0
    // gives face 100 (file 115), style 1 face 101 (file 116), and a negative style face 50 (file
    // 65). The order of OWN_FACES thus fixes the file numbers.
    if (side == 1)
        for (int i = 0; i < 6; ++i)
            if (fighter == OWN_FACES[i]) face = style < 0 ? 48 + i : 96 + 2 * i + style;
    // Each side has three spots in a row: member 2 of side 1 takes spot 5.
    return Face{int(FACE_FILES) + face, int32_t(FACE_PLACE + (3 * side + member) * FACE_SPOT_SIZE)};
}

static void load_faces(int side_mask, int now) {
    Face faces[2 * TEAM_MEMBERS_MAX];
    int n = 0;
    for (int side = 0; side < 2; ++side) {
        if (!(side_mask & (1 << side))) continue;
        Fighter* fighter = fighter_at(side);
        int members = fighter->team_size < TEAM_MEMBERS_MAX ? fighter->team_size : int(TEAM_MEMBERS_MAX);
        for (int member = 0; member < members; ++member)
            faces[n++] = face_of(side, fighter->team[member], int8_t(fighter->tavrik_style_meter), member);
    }
    // Smallest file first, so that the disc's files are taken in order.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && faces[j - 1].file > faces[j].file; --j) {
            // Whole Face records are swapped, so each file keeps the distance worked out for its
            // own side and member however the order changes.
            Face kept = faces[j];
            faces[j] = faces[j - 1];
            faces[j - 1] = kept;
        }
    for (int i = 0; i < n; ++i)
        game_load_file_at(faces[i].file, faces[i].distance, now);
}

void game_load_team_faces(int side_mask) {
    load_faces(side_mask, 1);
}
void game_queue_team_faces(int side_mask) {
    load_faces(side_mask, 0);
}

void game_queue_face(Fighter* fighter, int member) {
    if (fighter->side > 1 || member < 0 || member >= int(TEAM_MEMBERS_MAX)) {
        log_line("files: no face of member %d of side %u", member, fighter->side);
        return;
    }
    Face face = face_of(fighter->side, fighter->team[member], int8_t(fighter->tavrik_style_meter), member);
    game_load_file_at(face.file, face.distance, 0);
}

// ---------------------------------------------------------------- start-up files

// The bytes from a place to the end of its load spot (0 outside the spots): no walk over a
// loaded file's words goes further.
static uint32_t room_in_spot(const uint8_t* place) {
    int spot = gmem_spot_of(place);
    if (spot < 0) return 0;
    const LoadSpot& row = gmem_load_spots[spot];
    // For example, a place 0x200 bytes into a spot of 0x1000 bytes has 0xE00 left.
    return uint32_t(gmem_base() + row.place + row.size - place);
}

static uint32_t smaller(uint32_t a, uint32_t b) {
    return a < b ? a : b;
}

// From byte 8 of a loaded picture file, every 16 bytes, each offset above 0 becomes a
// reference into the file; the walk stops at the first other word or at the file's end.
static void relocate_picture_offsets(uint8_t* place, uint32_t size) {
    // Must run once per load: a second pass over the same bytes could take the finished references
    // for offsets and add the base again.
    if (!place) return;
    uint32_t limit = smaller(size, room_in_spot(place));
    GameRef base = ref_of(place);
    for (uint32_t at = 8; at + 4 <= limit; at += 16) {
        int32_t offset = int32_t(bytes_le32(place + at));
        if (offset <= 0) break;
        bytes_put_le32(place + at, uint32_t(offset) + base);
    }
}

// game_relocate_file within limit bytes of the file.
static void relocate_pairs(uint8_t* file, uint8_t* partner, uint32_t limit) {
    if (!file || limit < 16) return;
    GameRef own = ref_of(file);
    // The first word should point just behind the 16-byte header, so its error is the error of all
    // the file's own references. With the file at 0x1000 and the word 0x5010, delta is 0x4000, and
    // an entry 0x5030 becomes 0x1030. Unsigned wrapping makes a move in either direction work, and
    // a file already in place gets delta 0.
    uint32_t delta = bytes_le32(file) - own - 16;
    uint32_t count = bytes_le32(file + 4);
    bytes_put_le32(file, bytes_le32(file) - delta);
    bytes_put_le32(file + 8, bytes_le32(file + 8) - delta);
    // The count comes from the file, so it is held to what fits behind the header: a limit of 64
    // bytes leaves room for 12 entries.
    if (count > (limit - 16) / 4) {
        log_line("files: a pair file's pointer table of %u entries runs past the file: cut", count);
        count = (limit - 16) / 4;
    }
    for (uint32_t i = 0; i < count; ++i)
        bytes_put_le32(file + 16 + 4 * i, bytes_le32(file + 16 + 4 * i) - delta);
    // Follows the word at 8 only now that it has been rebased. A result before the file or past
    // its limit ends the work with the pointer table done and the records untouched.
    uint8_t* pairs = deref(bytes_le32(file + 8));
    if (!pairs || pairs < file || uint32_t(pairs - file) > limit) return;
    uint32_t room = limit - uint32_t(pairs - file);
    uint32_t shift = 0;
    for (uint32_t at = 0; at + 16 <= room; at += 16) {
        uint16_t first;
        memcpy(&first, pairs + at, 2);
        if (first == 0) break;
        uint32_t ref = bytes_le32(pairs + at + 8);
        // The first record's reference is made to equal the partner's start, and the later ones
        // keep their distance from it. With the partner at 0x2000, references 0x9000 and 0x9400
        // give shift 0x7000 and become 0x2000 and 0x2400.
        if (at == 0) shift = ref - ref_of(partner);
        bytes_put_le32(pairs + at + 8, ref - shift);
    }
}

// Has no file size to go by, so the end of the load spot is the limit. It may be repeated, also
// after the file or its partner has moved, since both shifts are worked out from the references as
// they stand.
void game_relocate_file(uint8_t* file, uint8_t* partner) {
    relocate_pairs(file, partner, room_in_spot(file));
}

void game_load_startup_files(void) {
    uint8_t* debug_pictures = gmem_debug_pictures();
    relocate_picture_offsets(debug_pictures, game_load_file(3, debug_pictures));
    uint8_t* font = gmem_font();
    relocate_picture_offsets(font, game_load_file(1, font));
    static const int SLOT_FILES[6] = {411, 410, 439, 438, 417, 416};
    uint32_t sizes[6];
    for (int slot = 0; slot < 6; ++slot) {
        sizes[slot] = game_load_file(SLOT_FILES[slot], gmem_load_slot(slot));
        // Slots 3 and 5 hold the pair files; their partners are the slots just before, 2 and 4.
        if (slot == 3 || slot == 5) {
            uint8_t* file = gmem_load_slot(slot);
            relocate_pairs(file, gmem_load_slot(slot - 1),
                           smaller(sizes[slot], file ? room_in_spot(file) : 0));
        }
    }
    runtime_hooks.text_glyph_cache_init();
}

// ---------------------------------------------------------------- messages and quotes

void game_load_demo_messages(void) {
    game_load_file(DEMO_MESSAGES_FILE, gmem_demo_messages());
    g_demo_messages_loaded = 1;
}

void game_reload_demo_messages(void) {
    // Does nothing until the messages have been loaded once, so a reload cannot write their area
    // before its first use.
    if (g_demo_messages_loaded) game_load_demo_messages();
}

uint8_t* game_win_quotes_area(void) {
    return load_spot(WIN_QUOTES_PLACE);
}

void game_load_win_quotes(void) {
    game_load_file(WIN_QUOTES_FILE, game_win_quotes_area());
}

void game_move_load_area_high(void) {
    gmem_move_spot_data(0x360000, 0x60000, 0x130000);
}

void game_move_win_quote_area(void) {
    gmem_move_spot_data(0x300000, 0, 0x190000);
}

// ---------------------------------------------------------------- the game folder

int host_count_game_files(const char* folder) {
    char pattern[MAX_PATH];
    int n = snprintf(pattern, sizeof pattern, "%s\\*", folder);
    if (n < 0 || n >= (int)sizeof pattern) return 0;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        // In a do-while loop, continue goes to the condition, so the search still moves on to the
        // next entry.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (strlen(found.cFileName) <= 60) ++count;
    } while (count < 2048 && FindNextFileA(find, &found));
    FindClose(find);
    return count;
}
