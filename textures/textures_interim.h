#pragma once
// Interim: the textures side's stand-in until the real one lands; tests drive it here.
#include <stdint.h>

struct TexturesInterim {
    void (*trace)(const char* call); // told every call's name, when set
    // lang_english_message_file answers english_bytes for a name equal to english_name
    // (compared without regard to case), else null.
    const char* english_name;
    const uint8_t* english_bytes;
    uint32_t english_size;
    char last_prefetch[80]; // the last name tex_prefetch_for_file was told
};
extern TexturesInterim textures_interim;
