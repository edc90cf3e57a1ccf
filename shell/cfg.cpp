// Interim: replaced by the full settings file.
#include "shell/cfg.h"

PortSettings port_settings;

// Reads nothing: port_settings keeps its initial values until other code writes to them.
void cfg_load(void) {}
void cfg_load_for(const char*) {}
int cfg_save(void) { return 0; }
void cfg_write(FILE*) {}
void cfg_parse(char*) {}
// Gives the same pointer back, spaces included.
char* cfg_trim(char* text) { return text; }
const char* cfg_exe_path(const char* path) { return path; }
const char* cfg_logs_path(const char* name) { return name; }
int32_t cfg_picture_height(void) { return 1440; }
void cfg_default_bindings(int) {}
void input_parse_binding(int, int, const char*) {}
// Null for every code, so callers must cope with a missing name.
const char* input_key_name(int32_t) { return nullptr; }
const char* input_pad_name(int32_t) { return nullptr; }
int32_t input_key_code(const char*) { return -1; }
int32_t input_pad_code(const char*) { return -1; }
