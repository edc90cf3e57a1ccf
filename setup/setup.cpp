// Interim: replaced by the paths beside the program.
#include "setup/setup.h"
int setup_path_beside_program(const char*, char* out, size_t capacity) {
    if (capacity) out[0] = 0;
    return 0;
}
unsigned char* setup_load_beside_program(const char*, size_t* out_size) {
    *out_size = 0;
    return nullptr;
}
