// Interim: the rollback keeping's words, its sound filter and the online set's words until
// online play is built; tests set the words directly and the filter's answers through
// online_interim.
#include "online/netset.h"
#include "online/roll.h"
#include "online/online_interim.h"

uint32_t roll_resimulating;

OnlineInterim online_interim;

int roll_sound_message_allowed(uint32_t word) {
    return online_interim.sound_message_allowed ? online_interim.sound_message_allowed(word) : 1;
}

void roll_sound_message_sent(uint32_t answer) {
    if (online_interim.sound_message_sent) online_interim.sound_message_sent(answer);
}
uint32_t roll_list7_generation;
uint32_t netset_session_running;
