#pragma once
// The online set tests' clock (the lobby client's, set with lobby_set_clock: it moves only
// when a test moves it or a sleep passes) and the lobby messages the set sent.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace netset_test {

inline uint64_t now = 5000000;
inline uint64_t now_ms() {
    return now;
}
inline void sleep_ms(unsigned ms) {
    now += ms;
}
inline std::vector<std::string> lobby;
inline void lobby_sent(const char* text, size_t length) {
    lobby.emplace_back(text, length);
}

} // namespace netset_test
