#pragma once
// Files the program keeps: the one durable write behind every save, and the rule for a plain
// file name.
//
// A durable write puts the bytes in "<path>.new", checks every write, flushes the file to the
// disc (FlushFileBuffers), closes it and only then moves it over path with write-through. A
// power cut or a full disc at any moment leaves either the old file or the new one whole,
// never a short file in its place. On any failure the .new file is deleted, the old file stays
// as it was, one line says why ("file: ...") and the result is 0.
//
// The "_new" forms never replace a file: when path exists at the moment of the move the write
// is refused (and logged) and the file there is kept. For replays and copies whose name must
// never stand for two different files.
//
// Any thread; writers to the same path must not overlap (they would share the .new file).

#include <stddef.h>

enum : unsigned {
    FILE_NAME_MAX = 255,  // characters of a plain file name (what a folder entry may hold)
    FILE_PATH_MAX = 1024, // characters of a path written durably (its ".new" is added)
};

// Writes n bytes (bytes may be null when n is 0) as path's whole contents. 1 on success.
int file_write_whole(const char* path, const void* bytes, size_t n);
int file_write_whole_new(const char* path, const void* bytes, size_t n);

// The writer a FileProducer writes through; it lives for one file_write_stream call.
struct FileWriter;

// Writes the file's contents through writer with file_put, in order. Returns 1 when it made the
// whole contents, 0 to abandon the write (it then logs its own reason: the durable write adds
// no line of its own unless one of its own writes failed).
typedef int (*FileProducer)(FileWriter* writer, void* context);

// Writes what produce puts as path's contents (context is handed to it). 1 on success.
int file_write_stream(const char* path, FileProducer produce, void* context);
int file_write_stream_new(const char* path, FileProducer produce, void* context);

// Appends n bytes to the file. 1 while every write so far went through; after the first failure
// it does nothing and gives 0, and the durable write reports the failure when produce returns.
int file_put(FileWriter* writer, const void* bytes, size_t n);

// Copies the file at from to to, durably (file_write_stream), replacing a file at to. A source
// that cannot be opened or read is logged and leaves to as it was. 1 on success.
int file_copy(const char* from, const char* to);

// 1 when name is a plain file name of a folder: 1 to FILE_NAME_MAX characters, none of them
// '\\', '/', ':' or a control character (below 0x20, 0x7F), neither "." nor "..", and no name
// Windows keeps for a device ("CON", "NUL", "COM1", ... with any extension). Any name read
// from a file, a state, the settings or game data is checked with it before it becomes part of a
// path, so that it can reach no file outside its folder. name must be NUL-terminated.
int file_name_is_plain(const char* name);

// For tests only: the nth call (1 = the next) of step from now on fails as if Windows had
// refused it (once; then the hook is off again). FILE_STEP_NONE turns the hook off. Set it
// before the write starts; it counts the calls of every thread.
enum FileStep : int {
    FILE_STEP_NONE = 0,
    FILE_STEP_CREATE, // making "<path>.new"
    FILE_STEP_WRITE,  // one WriteFile of the buffered bytes
    FILE_STEP_FLUSH,  // FlushFileBuffers
    FILE_STEP_MOVE,   // the move over path
};
void file_fail_for_tests(FileStep step, unsigned nth);
