#pragma once
// The online pages' state as the lobby tests read it: the page state and card, the item list
// and its selection, the message line and the card message, and what was heard and sent since
// the last dump (the menu sounds played, the lobby messages and hellos sent). Tests of the
// lobby logic and the set test host's lobby driver print or compare it. Main thread, except
// that messages may be recorded from any thread.
#include <string>
#include <vector>

struct LobbyDump {
    int page_state = 0, card = 0;
    std::string items; // "kind:index" words in list order
    int selection = 0;
    std::string message; // the message line while it belongs to the page state, else empty
    int message_error = 0;
    std::string card_message;
    std::vector<int> sounds;       // menu sounds played, in order
    std::vector<std::string> sent; // lobby messages and hellos, in order, as sent
    // One line a part; tabs as "\t", and the secrets of hellos and of "delete" and
    // "show_recovery" as "*" (for logs).
    std::string text() const;
};

// Starts recording: the lobby client's sent and hello hooks and the menu's sound are taken
// over, and menu sounds are allowed (a frame counted, the menu-sounds setting on). What was
// recorded before is forgotten. lobby_dump_stop puts back what was there.
void lobby_dump_start(void);
void lobby_dump_stop(void);
// The state now with what was recorded since the last dump, which is then forgotten.
LobbyDump lobby_dump(void);
// The same without forgetting.
LobbyDump lobby_dump_peek(void);
