// Interim: the rollback keeping's flag and its sound filter until online play's rollback keeping
// is built; tests set the flag directly and the filter's answers through online_interim.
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
