#pragma once
#include <stddef.h>
// The program's folder joined with a relative path into out (at most capacity bytes);
// returns 1 when a file or folder of that path exists, else 0.
int setup_path_beside_program(const char* relative, char* out, size_t capacity);
// A file beside the program read whole into a new buffer (the caller frees it with free());
// null and size 0 when it is missing, empty or cannot be read whole.
unsigned char* setup_load_beside_program(const char* relative, size_t* out_size);
