// The rooms, global lobby and friends lists of the home and room pages: rows built from the
// view's orders, the selection kept in view, the column heads and each row.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_home.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_ranks.h"
#include "lobby_pages/lobby_text.h"
#include "lobby_pages/lobby_widgets.h"
#include "online/lobby_state.h"
#include "online/online_menu.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"

// Draws the rooms, players and friends lists, and holds the wording and number formats their rows
// use. Each frame a list function walks the view's order array, copies the records it points to
// into g_rows, finds the selected row, adjusts the scroll position and hands everything to
// lobbypage_list together with a row drawing function. The scroll position and motion of each list
// live in lobbypage_lists and carry over between frames. While lobbypage_drawing_frozen is set,
// the list functions build nothing and leave the scroll position alone, drawing the rows kept in
// the motion record instead. Both need a view to be set, and return early without a lobby.
LobbyListsState lobbypage_lists;

namespace {

constexpr uint32_t LIGHT_ORANGE = 0xFFC46B;
constexpr int ROOM_KIND = 106, PERSON_KIND = 105, FRIEND_KIND = 139;
const char* const DASH = "\xE2\x80\x94";

// Records are copied byte by byte into a row's data, so a record that outgrew it would write past
// the end. The check stops the build instead.
static_assert(sizeof(LobbyRoomRow) <= LOBBY_ROW_DATA_SIZE, "a room row fits a list row");

// What a player or friend row keeps of its record.
struct PersonRow {
    char name[LOBBY_NAME_SIZE];
    char status[8];
    int32_t code; // the friend status code; -1 for a person
    int32_t latency, wifi, cgnat, room;
    int32_t matches, counted, disconnects;
};
static_assert(sizeof(PersonRow) <= LOBBY_ROW_DATA_SIZE, "a person row fits a list row");

// One buffer shared by all three lists and refilled on each call that is not frozen, so its
// content is good only until the next list is built. That is why a frozen list takes its rows from
// its own motion record.
LobbyListRow g_rows[LOBBY_LIST_ROWS];

// The fields a person row and a friend row share.
template <typename Record> void copy_person(PersonRow& p, const Record& r) {
    memcpy(p.name, r.name, LOBBY_NAME_SIZE);
    p.latency = r.latency;
    p.wifi = r.wifi;
    p.cgnat = r.cgnat;
    p.room = r.room;
    p.matches = r.matches;
    p.counted = r.counted;
    p.disconnects = r.disconnects;
}

const LobbyState* lobby(void) {
    return lobbypage_frame.view ? lobbypage_frame.view->lobby : nullptr;
}

double text(double size, const char* t, double x, double y, uint32_t colour, int align, int selected,
            double spacing = 0, uint32_t alpha = 255) {
    return lobbypage_text(size, UI_STYLE_REGULAR, t, x, y, colour, alpha, align,
                          selected ? UI_SHADOW_WARM : UI_SHADOW_DARK, spacing);
}

// The row of the view's selected item, -1 none.
int selected_row(const LobbyListRow* rows, int count) {
    const LobbyPageView* v = lobbypage_frame.view;
    if (!v || v->item_count <= 0 || v->selected < 0) return -1;
    for (int i = 0; i < count; i++)
        if (rows[i].item_position >= 0 && rows[i].item_position == v->selected) return i;
    return -1;
}

// ---- Rooms.

void room_row(const LobbyListRow* row, double xo, double y, int selected, void*) {
    // The row is drawn from a local copy of the record, whose texts are terminated first, so that
    // the string functions below stop inside their arrays.
    const LobbyDraw& d = lobbypage_frame;
    const LobbyState* s = lobby();
    const int japanese = d.view->japanese;
    LobbyRoomRow r;
    memcpy(&r, row->data, sizeof r);
    r.name[LOBBY_NAME_SIZE - 1] = 0;
    r.code[sizeof r.code - 1] = 0;
    // The room's name is its host's player name, so the latency shown is the one to the host. A
    // host missing from the lobby's people gives -1, meaning unknown.
    const LobbyPerson* host = lobbypage_person_of(s, r.name);
    const int latency = host ? host->latency : -1;
    // Greyed when the room is full or the host's latency is above the room's limit. A limit of 0
    // means none, and an unknown latency does not grey the row. With a limit of 100, a latency of
    // 100 still passes and 101 is greyed.
    const int greyed =
        r.members_in >= r.room_size || (r.latency_allowed > 0 && latency >= 0 && latency > r.latency_allowed);
    const uint32_t colour = selected ? LOBBY_WHITE : greyed ? LOBBY_DIM : LOBBY_WARM_WHITE;
    if (!selected) {
        ui_row_box(&d.canvas, 58 + xo, y, 1324, 62, 0);
        lobbypage_restore_clip();
    }
    lobbypage_face(112 + xo, y + 31, 54, r.name);
    char shown[64];
    lobbypage_ellipsis(r.name, 24, UI_STYLE_REGULAR, 270, shown, sizeof shown);
    // A row is 62 units high, so y + 31 is its middle. When the room has a code, the name moves up
    // to make space for the code below it.
    text(24, shown, 153 + xo, r.code[0] ? y + 20 : y + 31, colour, UI_ALIGN_LEFT, selected);
    if (r.code[0]) {
        char code[16];
        snprintf(code, sizeof code, "#%s", r.code);
        lobbypage_text(16, UI_STYLE_REGULAR, code, 153 + xo, y + 46, selected ? LOBBY_WHITE : LOBBY_DIM,
                       selected ? 200 : 255, UI_ALIGN_LEFT, UI_SHADOW_DARK, 0.04);
    }
    // The japanese flag is also passed as the choice of long names, so English rows get the short
    // forms, which fit the column.
    text(24, lobbypage_game_type_text(r.game_type, japanese, japanese), 501.6 + xo, y + 31, colour,
         UI_ALIGN_CENTRE, selected);
    char value[64];
    lobbypage_first_to_text(r.first_to, value, sizeof value);
    text(24, value, 644.8 + xo, y + 31, colour, UI_ALIGN_CENTRE, selected);
    if (r.latency_allowed > 0)
        snprintf(value, sizeof value, "<%dms", r.latency_allowed);
    else
        snprintf(value, sizeof value, "%s", DASH);
    text(24, value, 788 + xo, y + 31, colour, UI_ALIGN_CENTRE, selected);
    const char* access =
        japanese ? (r.access ? "\xE9\x9D\x9E\xE5\x85\xAC\xE9\x96\x8B" : "\xE5\x85\xAC\xE9\x96\x8B")
                 : (r.access ? "Private" : "Open");
    text(24, access, 931.2 + xo, y + 31, colour, UI_ALIGN_CENTRE, selected);
    snprintf(value, sizeof value, "%d/%d", r.members_in, r.room_size);
    text(24, value, 1074.4 + xo, y + 31, colour, UI_ALIGN_CENTRE, selected);
    lobbypage_latency(1363 + xo, y + 31, latency, host ? host->wifi : 0, host ? host->cgnat : 0, selected,
                      greyed, 1);
}

// ---- Players and friends.

void person_row(const LobbyListRow* row, double xo, double y, int selected, void* data) {
    const LobbyDraw& d = lobbypage_frame;
    const LobbyState* s = lobby();
    const LobbyPeopleColumns& k = *(const LobbyPeopleColumns*)data;
    PersonRow p;
    memcpy(&p, row->data, sizeof p);
    p.name[LOBBY_NAME_SIZE - 1] = 0;
    p.status[sizeof p.status - 1] = 0;
    const int is_friend = p.code >= 0;
    const int own = !is_friend && s && strncmp(p.name, s->own_name, LOBBY_NAME_SIZE) == 0;
    uint32_t status_colour, name_colour = LOBBY_WARM_WHITE;
    const char* status;
    int badge = 1;
    if (is_friend) {
        status = lobbypage_friend_status(p.code, &status_colour);
        if (p.code == LOBBY_FRIEND_OFFLINE) name_colour = LOBBY_DIM;
        // Requests in either direction and offline friends have no latency badge. For a request
        // received, the space is used by the answer keys once the row is selected.
        badge = p.code != LOBBY_FRIEND_ASKS && p.code != LOBBY_FRIEND_SENT && p.code != LOBBY_FRIEND_OFFLINE;
    } else if (own) {
        status = "You";
        status_colour = LOBBY_AMBER;
        name_colour = LOBBY_WHITE;
        badge = 0;
    } else {
        status = lobbypage_person_status(p.status, &status_colour);
    }
    // On the room page, players who are busy elsewhere are greyed.
    const int greyed =
        d.view->page_state == LOBBY_PAGE_ROOM &&
        (is_friend ? p.code >= LOBBY_FRIEND_ROOM && p.code <= LOBBY_FRIEND_RANKED : p.room != 0);
    // Replaces colours chosen above, so it has to come after the status lookup. A selected row
    // still draws its texts in white.
    if (greyed) status_colour = name_colour = LOBBY_DIM;
    char matches[24], rate[24];
    // The own row takes its numbers from the lobby's own stats, not from the list record. Until
    // they are known, -1 and 0 make both columns show a dash.
    if (own && s->own_stats_known)
        lobbypage_row_numbers(s->own_stats[0], s->own_stats[1], s->own_stats[2], matches, rate, 24);
    else if (own)
        lobbypage_row_numbers(-1, 0, 0, matches, rate, 24);
    else
        lobbypage_row_numbers(p.matches, p.counted, p.disconnects, matches, rate, 24);
    if (!selected) {
        ui_row_box(&d.canvas, k.left + xo, y, k.width, 62, 0);
        lobbypage_restore_clip();
    }
    lobbypage_face(k.face_x + xo, y + 31, 54, p.name);
    char shown[96];
    lobbypage_ellipsis(p.name, 24, UI_STYLE_REGULAR, k.name_width, shown, sizeof shown);
    text(24, shown, k.name_x + xo, y + 31, selected ? LOBBY_WHITE : name_colour, UI_ALIGN_LEFT, selected);
    // The buffer that held the name is reused for the status, so the name has to be drawn before
    // this line.
    lobbypage_ellipsis(lobbypage_tr(status), 24, UI_STYLE_REGULAR, k.status_width - 8, shown, sizeof shown);
    text(24, shown, k.status_x + xo, y + 31, selected ? LOBBY_WHITE : status_colour, UI_ALIGN_CENTRE,
         selected);
    const uint32_t numbers = selected ? LOBBY_WHITE : greyed ? LOBBY_DIM : LOBBY_MUTED;
    text(24, matches, k.matches_x + xo, y + 31, numbers, UI_ALIGN_CENTRE, selected);
    text(24, rate, k.rate_x + xo, y + 31, numbers, UI_ALIGN_CENTRE, selected);
    if (is_friend && p.code == LOBBY_FRIEND_ASKS && selected) {
        // The answers, from the right: Decline, its Delete cap, Accept, its Enter cap.
        double x = k.latency_right + xo;
        // Laid out from right to left like the page header: the label is drawn against x, then x
        // moves left by its width and a gap, then by the key's width, which gives the key its left
        // edge.
        x -= text(21, lobbypage_tr("Decline"), x, y + 31, LOBBY_WHITE, UI_ALIGN_RIGHT, 1) + 8;
        x -= lobbypage_action_key_width(2, 32);
        lobbypage_action_key(2, x, y + 31, 32);
        x -= 18;
        x -= text(21, lobbypage_tr("Accept"), x, y + 31, LOBBY_WHITE, UI_ALIGN_RIGHT, 1) + 8;
        x -= lobbypage_action_key_width(0, 32);
        lobbypage_action_key(0, x, y + 31, 32);
    } else if (badge) {
        lobbypage_latency(k.latency_right + xo, y + 31, p.latency, p.wifi, p.cgnat, selected, greyed, 1);
    }
}

} // namespace

// Keeps one row visible beyond the selection on either side where the list has one. With 10
// visible of 30 and first at 0, selecting row 9 moves first to 1, so row 10 shows as well;
// selecting row 29 asks for 21, which is cut to 20. Without a selection the old position is kept,
// apart from the limits.
int lobbypage_first_row(int selected, int first, int visible, int count) {
    if (selected >= 0) {
        if (selected < first + 1) first = selected - 1;
        if (selected > first + visible - 2) first = selected - visible + 2;
    }
    if (first > count - visible) first = count - visible;
    // Must follow the limit above, which turns negative when the list is shorter than the view: 4
    // rows with 10 visible give -6, and this brings it back to 0.
    if (first < 0) first = 0;
    return first;
}

LobbyPeopleColumns lobbypage_people_columns(double left, double width) {
    LobbyPeopleColumns k;
    k.left = left;
    k.width = width;
    k.latency_right = left + width - 19;
    k.face_x = left + 54;
    k.name_x = left + 95;
    k.name_width = width < 1100 ? 220 : 270;
    // The space left after the fixed parts is cut into four shares: two for the status, one each
    // for matches and rate, with gaps of 14 between them. For left 58 and width 1324,
    // latency_right is 1363 and q is 168.5, so the status is centred at 605.5, the matches at
    // 872.25 and the rate at 1054.75. The rate column ends 224 units before latency_right whatever
    // the width, which leaves room for the badge.
    const double q = (k.latency_right - (left + 27) - k.name_width - 264 - 70) / 4;
    const double status = k.name_x + k.name_width + 14;
    k.status_x = status + q;
    k.status_width = 2 * q;
    k.matches_x = status + 2 * q + 14 + q / 2;
    k.rate_x = k.matches_x + q + 14;
    return k;
}

// The two values are decided separately, so a row can show its matches and still have a dash for
// the rate. Both buffers must hold size bytes.
void lobbypage_row_numbers(int matches, int counted, int disconnects, char* matches_out, char* rate_out,
                           int size) {
    if (matches >= 0)
        snprintf(matches_out, (size_t)size, "%d", matches);
    else
        snprintf(matches_out, (size_t)size, "%s", DASH);
    // The minimum of 10 also keeps the division away from zero. The product is taken in 64 bits so
    // that a large count cannot overflow, and the percentage is cut, not rounded: 1 of 15 shows
    // 6%.
    if (counted >= 10)
        snprintf(rate_out, (size_t)size, "%d%%", (int)((int64_t)disconnects * 100 / counted));
    else
        snprintf(rate_out, (size_t)size, "%s", DASH);
}

const char* lobbypage_friend_status(int code, uint32_t* colour) {
    struct Status {
        const char* text;
        uint32_t colour;
    };
    // The friend status code is the index, so the order must stay that of the LOBBY_FRIEND codes.
    // A new code needs its entry here and a larger bound in the lookup below, which shows codes
    // outside the table as offline.
    static const Status STATUSES[9] = {
        {"Friend Request", LOBBY_AMBER},
        {"Available", LOBBY_GREEN},
        {"Room (Queued)", LOBBY_WARM_WHITE},
        {"Room (Playing)", LOBBY_WARM_WHITE},
        {"Ranked (Playing)", LOBBY_WARM_WHITE},
        {"Ranked (Searching)", LIGHT_ORANGE},
        {"Away", LOBBY_ORANGE},
        {"Request Sent", LOBBY_MUTED},
        {"Offline", LOBBY_DIM},
    };
    const Status& st = STATUSES[code >= 0 && code < 9 ? code : 8];
    *colour = st.colour;
    return st.text;
}

// Colour and text are chosen by separate comparisons, so a new status word has to be added to
// both. A word that is not listed gives "Available" in warm white, while "free" gives it in green.
const char* lobbypage_person_status(const char* word, uint32_t* colour) {
    word = lobbypage_str(word);
    *colour = strcmp(word, "free") == 0   ? LOBBY_GREEN
              : strcmp(word, "seek") == 0 ? LIGHT_ORANGE
              : strcmp(word, "dnd") == 0  ? LOBBY_ORANGE
                                          : LOBBY_WARM_WHITE;
    if (strcmp(word, "dnd") == 0) return "Away";
    if (strcmp(word, "seek") == 0) return "Ranked (Searching)";
    if (strcmp(word, "ranked") == 0) return "Ranked (Playing)";
    if (strcmp(word, "playing") == 0) return "Room (Playing)";
    if (strcmp(word, "room") == 0) return "Room (Queued)";
    return "Available";
}

const char* lobbypage_game_type_text(int type, int japanese, int long_names) {
    static const char* const SHORT[3] = {"Ratio", "3on3", "Single"};
    static const char* const LONG[3] = {"Ratio Match", "3 on 3", "Single Match"};
    // Brings any number into 0 to 2, negative ones included, since the % operator alone would keep
    // the sign: 4 becomes 1 and -1 becomes 2.
    const int t = ((type % 3) + 3) % 3;
    return long_names || japanese ? lobbypage_tr(LONG[t]) : SHORT[t];
}

void lobbypage_first_to_text(int first_to, char* out, int size) {
    // Zero means a set without an end; a count such as 3 is written FT3 in both languages.
    if (first_to == 0)
        snprintf(out, (size_t)size, "%s", lobbypage_tr("Endless"));
    else
        snprintf(out, (size_t)size, "FT%d", first_to);
}

void lobbypage_rooms_list(void) {
    const LobbyDraw& d = lobbypage_frame;
    const LobbyPageView* v = d.view;
    const LobbyState* s = v->lobby;
    if (!s) return;
    LobbyListsState& st = lobbypage_lists;
    double c, t;
    lobbypage_header_slide(&c, &t);
    // The heads fade with the header's slide. The opacity is put back before the rows are drawn,
    // so this fade does not reach them.
    ui_list_set_opacity(d.list, d.opacity * t);
    lobbypage_column_head("HOST", 153 + c, 271, UI_ALIGN_LEFT);
    const char* const heads[5] = {"MODE", "SET", "LATENCY LIMIT", "ACCESS", "PLAYERS"};
    const double xs[5] = {501.6, 644.8, 788, 931.2, 1074.4};
    for (int i = 0; i < 5; i++)
        lobbypage_column_head(heads[i], xs[i] + c, 271, UI_ALIGN_CENTRE);
    lobbypage_column_head("LATENCY", 1363 + c, 271, UI_ALIGN_RIGHT);
    ui_list_set_opacity(d.list, d.opacity);
    const LobbyListRow* rows = g_rows;
    int count = 0, selected = -1, first = st.rooms_first;
    if (lobbypage_drawing_frozen) {
        // The outgoing tab: the rows drawn last, where they stood.
        rows = st.rooms.previous;
        count = lobbypage_clamp(st.rooms.row_count, 0, LOBBY_LIST_ROWS);
    } else {
        // Gives the item position for a room's index in the lobby, not for its place in the order,
        // hence map[index] below.
        int32_t map[LOBBY_LIST_ROWS];
        lobbypage_item_rows(ROOM_KIND, map);
        const int listed = lobbypage_clamp(s->room_count, 0, LOBBY_ROOMS_MAX);
        const int n = lobbypage_clamp(v->room_order ? v->room_order_count : 0, 0, LOBBY_LIST_ROWS);
        for (int i = 0; i < n; i++) {
            const int index = v->room_order[i];
            // The order may name rooms the lobby no longer lists. Such an entry is skipped before
            // count grows, so the rows stay without gaps and count can end below n.
            if (index < 0 || index >= listed) continue;
            const LobbyRoomRow& r = s->rooms[index];
            LobbyListRow& row = g_rows[count++];
            // Clears what another list or an earlier frame left in the shared buffer, including
            // bytes the new record does not cover.
            row = LobbyListRow{};
            row.item_position = map[index];
            // Built from the room's id, so a room keeps its key when the order or its index
            // changes.
            snprintf(row.key, sizeof row.key, "r%d", r.id);
            memcpy(row.data, &r, sizeof r);
        }
        selected = selected_row(g_rows, count);
        // The new position is stored as well as used, because the next frame scrolls on from it.
        first = st.rooms_first = lobbypage_first_row(selected, st.rooms_first, 10, count);
    }
    lobbypage_list(&st.rooms, rows, count, selected, 58, 1324, 290, 10, first, room_row, nullptr, ROOM_KIND);
    if (count == 0) {
        ui_list_set_opacity(d.list, d.opacity * t);
        text(21, lobbypage_tr("No rooms yet."), 720 + c, 330, LOBBY_MUTED, UI_ALIGN_CENTRE, 0);
        ui_list_set_opacity(d.list, d.opacity);
    }
}

void lobbypage_people_list(double left, double width, double top, double bottom, int friends) {
    const LobbyDraw& d = lobbypage_frame;
    const LobbyPageView* v = d.view;
    const LobbyState* s = v->lobby;
    if (!s) return;
    LobbyListsState& st = lobbypage_lists;
    // References, so the scroll position and motion written below go into the record of the list
    // being drawn, and players and friends scroll independently.
    LobbyListMotion& motion = friends ? st.friends : st.people;
    int32_t& kept_first = friends ? st.friends_first : st.people_first;
    LobbyPeopleColumns k = lobbypage_people_columns(left, width);
    double c, t;
    lobbypage_header_slide(&c, &t);
    ui_list_set_opacity(d.list, d.opacity * t);
    lobbypage_column_head(friends ? "FRIEND" : "PLAYER", k.name_x + c, 271, UI_ALIGN_LEFT);
    lobbypage_column_head("STATUS", k.status_x + c, 271, UI_ALIGN_CENTRE);
    lobbypage_column_head("MATCHES", k.matches_x + c, 271, UI_ALIGN_CENTRE);
    lobbypage_column_head("DC RATE", k.rate_x + c, 271, UI_ALIGN_CENTRE);
    lobbypage_column_head("LATENCY", k.latency_right + c, 271, UI_ALIGN_RIGHT);
    ui_list_set_opacity(d.list, d.opacity);
    // Rows are 62 units high with 8 between them, so n rows need 70n - 8 units. Adding 8 accounts
    // for the missing gap after the last one: 692 units hold 10 rows, 691 only 9.
    const int visible = (int)floor((bottom - top + 8) / 70);
    const LobbyListRow* rows = g_rows;
    int count = 0, selected = -1, first = kept_first;
    if (lobbypage_drawing_frozen) {
        rows = motion.previous;
        count = lobbypage_clamp(motion.row_count, 0, LOBBY_LIST_ROWS);
    } else {
        int32_t map[LOBBY_LIST_ROWS];
        lobbypage_item_rows(friends ? FRIEND_KIND : PERSON_KIND, map);
        // The room page's player list leaves out the own player, while the home page shows that
        // row marked as "You".
        const int leave_out_own = v->page_state == LOBBY_PAGE_ROOM;
        const int32_t* order = friends ? v->friend_order : v->people_order;
        // The order pointer is tested before its count is used, so a null order gives an empty
        // list whatever the count says.
        const int n = lobbypage_clamp(order ? (friends ? v->friend_order_count : v->people_order_count) : 0,
                                      0, LOBBY_LIST_ROWS);
        const int listed = friends ? lobbypage_clamp(s->friend_count, 0, LOBBY_FRIENDS_MAX)
                                   : lobbypage_clamp(s->people_count, 0, LOBBY_PEOPLE_MAX);
        for (int i = 0; i < n; i++) {
            const int index = order[i];
            if (index < 0 || index >= listed) continue;
            PersonRow p = {};
            if (friends) {
                const LobbyFriend& f = s->friends[index];
                copy_person(p, f);
                p.code = f.status;
            } else {
                const LobbyPerson& q = s->people[index];
                if (leave_out_own && strncmp(q.name, s->own_name, LOBBY_NAME_SIZE) == 0) continue;
                copy_person(p, q);
                memcpy(p.status, q.status, sizeof p.status);
                // Marks the row as a person for person_row, which treats codes from 0 up as
                // friends.
                p.code = -1;
            }
            // Needed before the key is written below, as that reads the name as a string.
            p.name[LOBBY_NAME_SIZE - 1] = 0;
            LobbyListRow& row = g_rows[count++];
            row = LobbyListRow{};
            row.item_position = map[index];
            snprintf(row.key, sizeof row.key, "%s", p.name);
            memcpy(row.data, &p, sizeof p);
        }
        selected = selected_row(g_rows, count);
        first = kept_first = lobbypage_first_row(selected, kept_first, visible, count);
    }
    // The layout is passed by address and lives on this function's stack, so person_row may use it
    // only during this call.
    lobbypage_list(&motion, rows, count, selected, left, width, top, visible, first, person_row, &k,
                   friends ? FRIEND_KIND : PERSON_KIND);
    // Only the friends list has a text for being empty; an empty player list shows just its heads.
    if (friends && count == 0) {
        ui_list_set_opacity(d.list, d.opacity * t);
        text(21, lobbypage_tr("No friends yet."), left + width / 2 + c, top + 40, LOBBY_MUTED,
             UI_ALIGN_CENTRE, 0);
        ui_list_set_opacity(d.list, d.opacity);
    }
}
