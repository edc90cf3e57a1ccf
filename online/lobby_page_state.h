#pragma once
// The online pages' page states and cards by name: what OnlineMenuState's lobby_state and card
// (online/online_menu.h) and LobbyPageView's page_state and card (lobby_pages/lobby_page_view.h)
// hold. The lobby logic sets them; the menus, the pages and their drawers read them.
#include <stdint.h>

// The page shown.
enum LobbyPageState : int32_t {
    LOBBY_PAGE_SIGN_IN = 0,
    LOBBY_PAGE_CREATE_ACCOUNT = 1,
    LOBBY_PAGE_FORGOT_PASSWORD = 2,
    LOBBY_PAGE_CONNECTING = 3, // connecting, or the connection ended
    LOBBY_PAGE_HOME = 4,       // the lobby home
    LOBBY_PAGE_ROOM = 5,
    LOBBY_PAGE_OVER_GAME = 6, // a card drawn over the game with no page behind it
};

// The card open over the page (at most one).
enum LobbyCard : int32_t {
    LOBBY_CARD_NONE = 0,               // the page itself
    LOBBY_CARD_INVITATION = 1,         // an invitation to a room
    LOBBY_CARD_JOIN_PASSWORD = 2,      // the password of a locked room
    LOBBY_CARD_KICK = 3,               // kick a member?
    LOBBY_CARD_DELETE_ACCOUNT = 4,     // delete the account (asks the password)
    LOBBY_CARD_SET_STARTING = 5,       // the set is starting
    LOBBY_CARD_LEAVE_ROOM = 6,         // leave the room?
    LOBBY_CARD_MEMBER = 7,             // a room member
    LOBBY_CARD_INPUT_DELAY = 8,        // the input delay
    LOBBY_CARD_FIREWALL = 9,           // the firewall's permission
    LOBBY_CARD_ACCOUNT = 10,           // the account
    LOBBY_CARD_RENAME = 11,            // rename
    LOBBY_CARD_RECOVERY_PASSWORD = 12, // the password to see the recovery code
    LOBBY_CARD_RECOVERY_CODE = 13,     // the recovery code
    LOBBY_CARD_UPDATE = 14,            // an update is available
    LOBBY_CARD_ROOM_CODE = 15,         // find a room by its code
    LOBBY_CARD_FRIEND_REQUEST = 16,    // a friend request
    LOBBY_CARD_REMOVE_FRIEND = 17,     // remove a friend?
    LOBBY_CARD_OFFER = 18,             // a matchmaking offer
    LOBBY_CARD_RANKED = 19,            // ranked play
    LOBBY_CARD_STOP_SEARCHING = 20,    // stop searching?
    LOBBY_CARD_PLAYER = 21,            // a player (from the lists)
    LOBBY_CARD_REPORT = 22,            // the menus' report card
    LOBBY_CARD_MESSAGE = 23,           // a message
    LOBBY_CARD_CREATE_ROOM = 24,       // create a room
    LOBBY_CARD_SERVER_RESTART = 25,    // the server needs to restart
    LOBBY_CARD_RANKS = 26,             // the ranks table
    LOBBY_CARD_RANKED_RESULTS = 27,    // a ranked set's results
    LOBBY_CARD_FIND_PLAYER = 28,       // find a player or a friend
    LOBBY_CARD_REPLAYS = 29,           // a player's replays
    LOBBY_CARD_LAST = LOBBY_CARD_REPLAYS,
};
