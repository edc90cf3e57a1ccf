#pragma once
// File loading by index and the file queue. The game names its disc files by number (the
// file table at the start of the constant data image: 623 rows {u32 size, 16-byte name}) and
// loads each into a place of GameMemory, usually a load spot found by its load distance:
// either now (the routine waits) or through the FileQueue, which reads one queued file a frame
// (two frames a file: one to read, one to finish) so that screens load while they animate.
// Screens load their files by group through two parallel tables of file pairs and their load
// distances, with rules of their own for some groups.
//
// A file that does not open logs "the game stopped: %s" with its name; the game goes on with
// whatever its place held. Main thread (the game's fiber) only.

#include <stdint.h>

struct Fighter;

enum : uint32_t {
    GAME_FILES = 623,
    FILE_QUEUE_SLOTS = 32, // indexes wrap at 32: at most 31 entries wait
    FILE_GROUPS = 68,
    STAGE_FILE_ROWS = 11,
    FACE_PLACE = 0x718000, // load distance of the first face spot
    FACE_SPOT_SIZE = 0x1C000,
};

// Loads file n into a host place now; returns the file's size from the file table (also when
// it could not be read; 0 for a number past the table).
uint32_t game_load_file(int file, uint8_t* place);

// For tests of the game's code above the loader: while set, game_load_file hands the file
// number and the place to the hook in place of reading the disc. Null restores the disc.
typedef void (*GameFileLoaderHook)(int file, uint8_t* place);
void game_set_file_loader_hook(GameFileLoaderHook hook);

// Appends an entry to the FileQueue; a queue that already holds 31 waiting entries refuses it
// (logged), so that nothing waiting is lost.
void game_queue_file(int file, uint8_t* place);

// One step of the file queue; called once a frame by the main loop.
void game_file_queue_step(void);

// FileQueue.busy: 1 while entries remain.
int game_files_pending(void);

// 1 when the file number is in a waiting entry of the queue.
int game_file_queued(int file);

// File n to the place of a load distance, now or queued.
void game_load_file_at(int file, int32_t distance, int now);

// The two files of group g's row, each to the row's distance.
void game_load_file_pair(int group, int now);

// Carries out a group's own rule: 1 when the group has one (or loads nothing), 0 when its
// row's pair is to be loaded.
int game_group_rule(int group, int now);

// Loads a screen's group of files now, or queues it.
void game_load_group(int group);
void game_queue_group(int group);

// The face pictures of every team member of the sides in the mask (bit 0 side 1, bit 1
// side 2), smallest file first, now or queued; one member's face for a select screen.
void game_load_team_faces(int side_mask);
void game_queue_team_faces(int side_mask);
void game_queue_face(Fighter* fighter, int member);

// Loads the start-up files; called by the start-up frame.
void game_load_startup_files(void);

// Turns the offsets of a loaded pair file into references: its head's pointer table follows
// the head, and its pair table's references point at the partner file's place.
void game_relocate_file(uint8_t* file, uint8_t* partner);

// The demo messages (file 6) now, and again after a language change once they were loaded.
void game_load_demo_messages(void);
void game_reload_demo_messages(void);

// The win quotes (file 5) now, and the place they are loaded to.
void game_load_win_quotes(void);
uint8_t* game_win_quotes_area(void);

// The console's moves of parts of the load area (gmem_move_spot_data).
void game_move_load_area_high(void);
void game_move_win_quote_area(void);

// The number of regular files directly in the game folder whose names have at most 60
// characters, counting no further than 2048; 0 means that the game's files are missing.
int host_count_game_files(const char* folder);
