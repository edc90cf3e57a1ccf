#pragma once
// The matchmaking popups of the lobby pages: the match offer ("Next match"), the ranked
// rematch ("Rematch?") and the ranked results, with the score block they share, and the
// set-starting screen. Design units of the card's canvas. Main thread, inside lobbypage_draw.

struct LobbyCardCanvas;

// Card 18: the rematch popup when the offer is a rematch, else the match offer popup.
void lobbypage_offer_card(void);
void lobbypage_ranked_rematch_card(void);
// Card 27: the ranked set's results.
void lobbypage_ranked_results_card(void);
// The score block of the ranked popups from top y: the own ranks before and after (r0, r1),
// the rank change's progress (below 0: none), both names and ranks, both win counts and the
// first-to.
void lobbypage_versus_header(LobbyCardCanvas* card, double y, int r0, int r1, double progress,
                             const char* own_name, int other_rank, const char* other_name, int own_wins,
                             int other_wins, int first_to);
// The block's first line: "FIRST TO %d" translated, with 2 for a first-to below 1.
void lobbypage_first_to_line(int first_to, char* out, int size);
// The own ranks the ranked popups show: before and after a counted change, else the own rank
// (1 when the lobby has not sent it) twice.
void lobbypage_popup_ranks(int* r0, int* r1);

// Card 5: the set-starting screen over the page, animated from its first frame.
void lobbypage_set_starting(void);
// Forgets the screen's first frame (for tests).
void lobbypage_set_starting_reset_for_tests(void);
