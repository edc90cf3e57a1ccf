#pragma once
// The account pages of the lobby: the three account forms, the connecting card, the account
// card with its rename, recovery-code and delete cards. They only show the lobby logic's typed
// fields and message. Main thread, inside lobbypage_draw.

// One field of a form: its label, the text shown, bytes a shown character (3 masked), its item.
struct LobbyFormField {
    const char* label;
    const char* text;
    int bytes_per_character;
    int kind;
};

// A form card of fields and actions (one button, or stacked rows).
void lobbypage_form(const char* title, const LobbyFormField* fields, int field_count, const char* explanation,
                    const int* actions, int action_count, double width);
// The form of LOBBY_PAGE_SIGN_IN to LOBBY_PAGE_FORGOT_PASSWORD.
void lobbypage_account_form(void);
// Page state 3: connecting, or the connection ended.
void lobbypage_connecting(void);
void lobbypage_account_card(void);
void lobbypage_delete_account(void);
void lobbypage_field_form(const char* title, const char* message, const char* label, const char* text,
                          int bytes_per_character, int kind, double width);
void lobbypage_recovery_code(void);
// The height of the connecting card (340 x 150 while connecting).
double lobbypage_connecting_height(void);
// The account card's rank-48 day bar: its filled fraction and whether it is the period's purple.
double lobbypage_day_bar(int* purple);
