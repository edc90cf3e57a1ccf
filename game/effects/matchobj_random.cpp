// The game's random numbers: RandomState and the scenery's own pair in the side pool.
#include "game/effects/matchobj.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/run_words.h"

namespace {

// One step of a pair (high first): b = (w * 3) >> 8 of w = high * 256 + low, high = b,
// low += b; the new low is the result.
int step(uint8_t pair[2]) {
    const uint32_t w = uint32_t(pair[0]) * 256 + pair[1];
    const uint8_t b = uint8_t((w * 3) >> 8);
    pair[0] = b;
    pair[1] = uint8_t(pair[1] + b);
    return pair[1];
}

uint8_t* random_pair(void) {
    return reinterpret_cast<uint8_t*>(gmem_random_state());
}

} // namespace

int matchobj_random(void) {
    return step(random_pair());
}

int matchobj_random_peek(void) {
    const uint8_t* pair = random_pair();
    const uint32_t w = uint32_t(pair[0]) * 256 + pair[1];
    return uint8_t(pair[1] + uint8_t((w * 3) >> 8));
}

void matchobj_random_reset(void) {
    RandomState* state = reinterpret_cast<RandomState*>(gmem_random_state());
    state->high = RANDOM_RESET_HIGH;
    state->low = RANDOM_RESET_LOW;
}

int matchobj_random_side(void) {
    if (!(port_rules & RULE_SIDE_POOL)) return matchobj_random();
    uint8_t* pair = reinterpret_cast<ObjectSidePool*>(gmem_match_entry_word())->random;
    // The pool is built with a pair of (0, 0), which would stay there for ever: its first use
    // starts from the reset value.
    if (pair[0] == 0 && pair[1] == 0) {
        pair[0] = RANDOM_RESET_HIGH;
        pair[1] = RANDOM_RESET_LOW;
    }
    return step(pair);
}
