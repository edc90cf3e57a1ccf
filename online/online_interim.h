#pragma once
// Interim: online play's stand-in until the rollback keeping lands; tests drive it here.
#include <stdint.h>

struct OnlineInterim {
    int (*sound_message_allowed)(uint32_t word); // roll_sound_message_allowed's answer (null: 1)
    void (*sound_message_sent)(uint32_t answer); // told each answer roll_sound_message_sent gets
};
extern OnlineInterim online_interim;
