#pragma once
#include <stddef.h>

// Files beside the program. The program's folder is the settings' program_folder once the
// settings are loaded, else the running program's own folder.

// Writes the program's folder, a backslash and the relative path into out (cut to capacity);
// returns 1 when a file or folder of that path exists, else 0 (also when the path had to be
// cut, as the cut path is not the one asked for).
int setup_path_beside_program(const char* relative, char* out, size_t capacity);

// A file beside the program read whole into a new buffer (the caller frees it with free());
// null and size 0 when it is missing, empty, larger than 2 GB or cannot be read whole.
unsigned char* setup_load_beside_program(const char* relative, size_t* out_size);
