// Spectator feeds and watching. A player's program sends its own presses to the lobby while
// anybody watches ("feed", "feed_entry"); a watcher's program runs the set's frames from both
// players' feeds after a buffer of 150 frames, from the current match's entry when it can.
#include <winsock2.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "online/lobby.h"
#include "online/netset_hooks.h"
#include "online/netset_internal.h"
#include "online/netset_test_settings.h"
#include "runtime/match.h"
#include "base/log.h"

// The sender and the watcher share FEED_SPAN and FEED_TEXT: send_one cuts its messages to them,
// netset_feed_in refuses a longer span and netset_feed_entry_in a longer set-up, so both ends have
// to change together. The unsigned underlying type keeps the comparisons with frame numbers
// unsigned.
enum : uint32_t {
    FEED_LIST_START = 1024,
    FEED_LIST_MAX = 4000000, // entries a list holds at most
    FEED_SPAN = 36000,       // frames one message covers at most
    FEED_TEXT = 16000,       // characters of a message's presses or an entry's set-up
    WATCH_BUFFER = 150,
    WATCH_FAR_ON = 360,
};

// One change of a player's word: it holds from its frame until the next entry's frame, so a button
// held for 200 frames costs one entry.
struct FeedEntry {
    uint32_t frame, word;
};

// A growing heap array that owns its entries. They stand in rising frame order, which every
// forward scan in this file relies on to stop at the first entry past its frame.
struct FeedList {
    FeedEntry* entries;
    uint32_t count, capacity;
};

static int list_add(FeedList& l, uint32_t frame, uint32_t word) {
    if (l.count >= FEED_LIST_MAX) return 0;
    if (l.count == l.capacity) {
        // The capacity doubles from 1024 (2048, 4096 and so on); the step after 2097152 would be
        // 4194304 and is cut to FEED_LIST_MAX.
        const uint32_t grown = l.capacity ? l.capacity * 2 : FEED_LIST_START;
        void* p =
            realloc(l.entries, sizeof(FeedEntry) * size_t(grown > FEED_LIST_MAX ? FEED_LIST_MAX : grown));
        // The old array is still valid and still owned by the list when realloc fails, because
        // l.entries is replaced only after this check.
        if (!p) return 0;
        l.entries = static_cast<FeedEntry*>(p);
        l.capacity = grown > FEED_LIST_MAX ? FEED_LIST_MAX : grown;
    }
    l.entries[l.count++] = {frame, word};
    return 1;
}

// Only the count goes back to 0: the array and its capacity stay for the next set to fill.
static void list_clear(FeedList& l) {
    l.count = 0;
}

// ---- The player's side (beside NetSet, under the set lock).
static struct {
    int32_t watchers; // atomic
    FeedList list;
    // next_frame is the first frame whose word has not been added yet; last_word is the word that
    // holds up to it.
    uint32_t next_frame, last_word;
    // Frames from first_unsent up to, but not including, next_frame wait to be sent; send_index is
    // where the next message starts to look in the list. The two move together, forward in
    // send_one and back in netset_feed_from.
    uint32_t send_index, first_unsent;
    uint32_t last_sent_at;
    int32_t sent_once;
    // The added 1 leaves 0 free to mean that no entry has been told.
    uint32_t entry_told; // the last match entry told: its frame + 1
    uint32_t messages;   // numbered from 1, for the test drops
    int32_t drop_from_logged;
} feed;

// The feed's first message covers the frames from 0: the words before the own delay are 0, and a
// watcher coming in from the set's start expects its presses from frame 0 (had it begun at the
// delay, every new watcher would have to ask for the first frames again).
void netset_feed_restart(uint32_t from_frame) {
    netset_lock();
    list_clear(feed.list);
    feed.next_frame = from_frame;
    feed.last_word = 0;
    feed.send_index = 0;
    feed.first_unsent = 0;
    // Clearing sent_once makes last_sent_at count for nothing, so the new set's first message does
    // not wait out the two seconds. The watcher count is left alone, since it belongs to the
    // lobby's word and not to the set.
    feed.sent_once = 0;
    feed.entry_told = 0;
    feed.messages = 0;
    feed.drop_from_logged = 0;
    netset_unlock();
}

// Under the set lock: the own word for a frame (set frame + own delay).
void netset_feed_add(uint32_t frame, uint32_t word) {
    if (frame < feed.next_frame) return; // the delay went down: that frame was told already
    // Only changes are stored: 0x10 at frames 5, 6 and 7 gives one entry at 5. next_frame moves on
    // all the same, so that a message can say the word stayed as it was. Frames jumped over when
    // the delay goes up keep the earlier word.
    if (word != feed.last_word) {
        list_add(feed.list, frame, word);
        feed.last_word = word;
    }
    feed.next_frame = frame + 1;
}

int netset_watchers(int count) {
    if (count < 0) count = 0;
    // The exchange hands back the old count in the same step, so the log speaks only when watching
    // starts or stops; going from 1 to 3 logs nothing.
    const int before = __atomic_exchange_n(&feed.watchers, count, __ATOMIC_RELAXED);
    if (before == 0 && count > 0)
        log_line("online: %d watching the set: the player's presses to the lobby from now on", count);
    else if (before > 0 && count == 0)
        log_line("online: nobody watching the set any more: nothing to the lobby");
    return before;
}

// The order of the five numbers is the order of the colon-separated field in the feed line, which
// netset_feed_in reads back into WatchSide's numbers. A change here needs the same change there.
static void feed_numbers(int* out) {
    int pictures = 0, flags = 0, loss = 0;
    netset_line_marks(netset.side - 1, &pictures, &flags, &loss);
    int their_loss = 0;
    const int theirs = netset_link_marks(&their_loss);
    out[0] = pictures;
    out[1] = flags;
    out[2] = loss;
    out[3] = theirs;
    out[4] = their_loss;
}

static void send_entry(void) {
    uint32_t entry_frame = 0;
    int32_t w1 = 0, w2 = 0, before = 0;
    char* text = nullptr;
    const uint32_t f = netset.set_frame;
    // The match is looked up ten frames back. The frame is unsigned, so the test for less than 10
    // must come first or the subtraction would wrap to a huge frame.
    if (f < 10 || !netset_hooks.replay_set_entry_for_frame ||
        !netset_hooks.replay_set_entry_for_frame(f - 10, &entry_frame, &w1, &w2, &before, &text))
        return;
    // Each match is told once: an entry at frame 1200 leaves 1201 here, and the same entry found
    // again fails 1201 > 1201. A set-up too long to send is not marked as told.
    if (entry_frame + 1 > feed.entry_told && text && strlen(text) < FEED_TEXT) {
        feed.entry_told = entry_frame + 1;
        lobby_send("feed_entry\t%d\t%u\t%d\t%d\t%d\t%s", netset.side, entry_frame, w1, w2, before, text);
        log_line("online: the set's match entered at set frame %u told to the lobby, for spectators who come "
                 "in later "
                 "(the set %d - %d, %d matches before it; its set-up %u letters)",
                 entry_frame, w1, w2, before, unsigned(strlen(text)));
    }
    free(text);
}

static char feed_text[FEED_TEXT + 32];

// One message from the first unsent frame; 0 when nothing is left to send.
static int send_one(void) {
    netset_lock();
    const uint32_t f = feed.first_unsent;
    if (f >= feed.next_frame) {
        netset_unlock();
        return 0;
    }
    // e is the end, not itself covered. With 50000 frames waiting from frame 0, the first message
    // covers 0 to 36000 and the next one 36000 to 50000.
    uint32_t e = feed.next_frame - f > FEED_SPAN ? f + FEED_SPAN : feed.next_frame;
    size_t k = 0;
    uint32_t previous = f, i = feed.send_index;
    while (i < feed.list.count && feed.list.entries[i].frame < f)
        i++;
    for (; i < feed.list.count && feed.list.entries[i].frame < e; ++i) {
        const FeedEntry& entry = feed.list.entries[i];
        // Each press is written as the step from the one before it, the first from the message's
        // own start. From frame 100, changes to 0x10 at 105 and to 0 at 112 become "5:10,7:0".
        const uint32_t step = entry.frame - previous;
        char piece[32];
        const int n = snprintf(piece, sizeof piece, "%s%u:%x", k ? "," : "", step, entry.word);
        // A press that no longer fits ends the message just before its frame. The index stays on
        // it, so the next message starts at that very frame and opens with a step of 0.
        if (step > 99999 || k + size_t(n) > FEED_TEXT - 1) {
            e = entry.frame;
            break;
        }
        memcpy(feed_text + k, piece, size_t(n));
        k += size_t(n);
        previous = entry.frame;
    }
    feed_text[k] = 0;
    feed.send_index = i;
    // The place is moved on under the lock, before the message goes out, so words added meanwhile
    // fall to the next message. A message dropped by the test settings below counts as sent too,
    // which is what leaves the watcher a gap to find.
    feed.first_unsent = e;
    const uint32_t number = ++feed.messages;
    const int side = netset.side, rtt = netset.round_trip_ms;
    netset_unlock();
    int numbers[5];
    feed_numbers(numbers);
    const NetsetTestSettings& t = netset_test_settings;
    if (t.feed_drop > 0 && number == uint32_t(t.feed_drop)) {
        log_line("online test: the feed's message %u (frames %u to %u) not sent", number, f, e);
        return 1;
    }
    if (t.feed_drop_from > 0 && number >= uint32_t(t.feed_drop_from)) {
        if (!feed.drop_from_logged++)
            log_line("online test: the feed's messages from %u (frames %u on) never sent", number, f);
        return 1;
    }
    // A message without changes carries "-" and still matters: its end frame tells the watcher
    // that the old word held all the way there.
    lobby_send("feed\t%d\t%u\t%u\t%d\t%d:%d:%d:%d:%d\t%s", side, f, e, rtt, numbers[0], numbers[1],
               numbers[2], numbers[3], numbers[4], k ? feed_text : "-");
    return 1;
}

void netset_feed_send(int final) {
    // netset_feed_add does not look at the watcher count, so the list keeps filling while nobody
    // watches. The first message after somebody comes in then starts from first_unsent, which can
    // be frame 0.
    if (__atomic_load_n(&feed.watchers, __ATOMIC_RELAXED) <= 0 || netset_is_watching() || netset.side == 0)
        return;
    if (netset.state != NETSET_RUNNING && netset.state != NETSET_ENDED) return;
    send_entry();
    const uint32_t now = netset_now();
    // Messages go at most every two seconds unless this is the final send. The match entry above
    // is not held back by this. The unsigned difference stays right when the millisecond clock
    // wraps.
    if (!final && feed.sent_once && now - feed.last_sent_at < 2000) return;
    // Span and text limits can split what is waiting into several messages, so this goes on until
    // first_unsent has reached next_frame.
    while (send_one()) {
    }
    feed.sent_once = 1;
    feed.last_sent_at = now;
}

void netset_feed_flush(void) {
    netset_feed_send(1);
}

void netset_feed_from(int side, uint32_t frame) {
    netset_lock();
    // Frames from first_unsent on have not gone out yet and will go in the normal way, so only a
    // request for an earlier frame moves the feed back.
    if (side != netset.side || netset_is_watching() || frame >= feed.first_unsent) {
        netset_unlock();
        return;
    }
    const uint32_t sent_to = feed.first_unsent;
    uint32_t i = 0;
    while (i < feed.list.count && feed.list.entries[i].frame < frame)
        i++;
    feed.send_index = i;
    feed.first_unsent = frame;
    netset_unlock();
    log_line("online: the lobby has this player's presses to set frame %u only (sent to %u): sent again from "
             "there",
             frame, sent_to);
    // Sent as final, so that the two-second spacing does not delay the repeat a watcher is waiting
    // for. With 900 frames sent and 600 asked for, it covers 600 up to the newest word.
    netset_feed_send(1);
}

// ---- The watcher's side.
struct WatchSide {
    FeedList list;
    // Index of the next entry not yet applied; word below is the one in force after the entries
    // before it.
    uint32_t read;
    uint32_t word;
    // The frame itself is not included: 300 means that frames 0 to 299 are known.
    uint32_t complete; // atomic: presses are complete up to this frame
    uint32_t last_message_at;
    // Until this is set, last_message_at holds no time, and the silence is measured from the set's
    // beginning instead.
    int32_t heard;
    uint32_t asked_at;
    int32_t asked_once;
    int32_t numbers[5];
};
static struct {
    WatchSide sides[2];
    char* entry_text;
    uint32_t entry_frame;
    int32_t entry_wins[2], entry_before;
    // Set while the room has a next set that this game could not take yet. Feed messages are
    // ignored meanwhile, since they may belong to that set. watch_clear leaves it as it is.
    int32_t set_aside;
    // running stays 1 once the first buffer has filled; buffering comes back each time the feed
    // falls behind; first_run_done guards the one-time start from a match entry.
    int32_t running, buffering, first_run_done;
    int32_t player_left, restarting;
    uint32_t taken_messages;
    uint32_t asked_for_at;
} watch;

static void watch_clear(void) {
    for (WatchSide& s : watch.sides) {
        list_clear(s.list);
        // The list is carried over the reset by hand: the blank WatchSide would lose the only
        // pointer to its array.
        FeedList keep = s.list;
        s = WatchSide{};
        s.list = keep;
    }
    free(watch.entry_text);
    watch.entry_text = nullptr;
    watch.entry_frame = 0;
    watch.running = watch.first_run_done = watch.player_left = watch.restarting = 0;
    watch.buffering = 1;
    watch.taken_messages = 0;
}

int netset_watch_side_numbers(int side, int numbers[5]) {
    // The side is 0 or 1 here, while netset_feed_in and the lobby messages count the sides 1 and
    // 2.
    if (side < 0 || side > 1) return 0;
    netset_lock();
    memcpy(numbers, watch.sides[side].numbers, sizeof watch.sides[side].numbers);
    netset_unlock();
    return 1;
}

void netset_take_common(const NetSetStart* s);
int netset_panels_running(void);

void netset_watch(const NetSetStart* s) {
    if (!s) return;
    netset_test_settings_read(); // a watcher's own test settings (the feed it ignores)
    netset_lock();
    const int watching = netset.counters[C_WATCHING] && netset.state != NETSET_NONE;
    // Nothing of the new set is kept but the flag. netset_ask_set_aside_again later asks the lobby
    // for the set afresh, so the end still on screen is not wiped by the memset below.
    if ((watching && !netset.set_over) || netset_panels_running()) {
        watch.set_aside = 1;
        netset_unlock();
        log_line(
            "online: the room's next set (%s against %s) set aside: this game still shows the last one's end",
            s->names[0], s->names[1]);
        return;
    }
    if (netset.state != NETSET_NONE && !netset.counters[C_WATCHING]) {
        netset_unlock();
        log_line("online: watching %s against %s was refused: a set is already under way", s->names[0],
                 s->names[1]);
        return;
    }
    watch.set_aside = 0;
    // This clears the counters as well, so C_WATCHING and all the other values of the new set have
    // to be written after it.
    memset(&netset, 0, sizeof netset);
    watch_clear();
    NetSet& n = netset;
    n.counters[C_WATCHING] = 1;
    netset_take_common(s);
    snprintf(n.names[0], 16, "%s", s->names[0]);
    snprintf(n.names[1], 16, "%s", s->names[1]);
    snprintf(n.peer_name, 16, "%s", s->names[0]);
    // Stands for no round trip known yet, until the first feed message taken writes a real one.
    n.counters[C_WATCH_RTT] = uint32_t(-1);
    n.state = NETSET_MEETING;
    n.begun_at = n.last_heard = netset_now();
    watch.asked_for_at = n.begun_at;
    const int first_to = int(n.first_to), random = int(n.random_start), shown = n.shown_first_to;
    const int w1 = n.shown_wins_1, w2 = n.shown_wins_2;
    netset_unlock();
    log_line(
        "online: watching %s against %s (first to %d, random start %d; shown as first to %d, %d - %d so far)",
        s->names[0], s->names[1], first_to, random, shown, w1, w2);
}

// A "set" for this player while it watches: the watch ends at once (no report).
void netset_watch_stop_for_set(void) {
    netset_lock();
    // Going straight to NETSET_NONE skips NETSET_ENDED, so netset_watch_update finds nothing to
    // report.
    netset.state = NETSET_NONE;
    netset.counters[C_WATCHING] = 0;
    watch_clear();
    netset_unlock();
    log_line("online: stopped watching: this player's own set begins");
}

// Appends a message's presses; 0 when the reading stopped early.
static void take_presses(WatchSide& side, uint32_t first, uint32_t end, const char* text) {
    if (!text || strcmp(text, "-") == 0) return;
    // With first 100, the text "5:10,7:0" adds 0x10 at frame 105 and 0 at frame 112.
    uint64_t frame = first;
    int count = 0;
    const char* p = text;
    while (*p) {
        char* after = nullptr;
        const unsigned long step = strtoul(p, &after, 10);
        if (after == p || *after != ':') return;
        p = after + 1;
        const unsigned long word = strtoul(p, &after, 16);
        if (after == p) return;
        p = after;
        // Only the first press may have a step of 0, a change on the message's own first frame.
        // Later on it would put two words on one frame.
        if (count > 0 && step == 0) return;
        frame += step; // in 64 bits: no entry wraps below the end frame
        if (frame >= end) return;
        if (!list_add(side.list, uint32_t(frame), uint32_t(word) & 0xF84FF7FFu)) return;
        count++;
        if (*p == ',')
            p++;
        else if (*p)
            return;
    }
}

void netset_feed_in(int side, uint32_t first_frame, uint32_t end_frame, int round_trip, const char* numbers,
                    const char* presses) {
    netset_lock();
    if (watch.set_aside || !netset.counters[C_WATCHING] || (side != 1 && side != 2)) {
        netset_unlock();
        return;
    }
    // Counted before any check of the frames, over both sides together, so repeats and messages
    // after a gap also use up a number of the drop test.
    const uint32_t number = ++watch.taken_messages;
    if (netset_test_settings.feed_drop_taken > 0 &&
        number == uint32_t(netset_test_settings.feed_drop_taken)) {
        netset_unlock();
        log_line("online test: the feed's message %u (side %d, frames %u to %u) not taken", number, side,
                 first_frame, end_frame);
        return;
    }
    WatchSide& w = watch.sides[side - 1];
    const uint32_t now = netset_now();
    // Messages are taken strictly in order. If presses are complete to 600 and a message from 900
    // comes, it is dropped whole and the lobby is asked for everything from 600, at most once in
    // two seconds for each side.
    if (first_frame > w.complete) {
        const int ask = !w.asked_once || now - w.asked_at >= 2000;
        const uint32_t from = w.complete;
        if (ask) {
            w.asked_once = 1;
            w.asked_at = now;
        }
        netset_unlock();
        if (ask) {
            log_line("online: watching: side %d's presses missing from set frame %u (a message from %u "
                     "came): asked "
                     "again",
                     side, from, first_frame);
            lobby_send("feed_again\t%d\t%u", side, from);
        }
        return;
    }
    // A message that starts before the complete frame is dropped even if it reaches past it. One
    // that ends where it starts is taken: it brings no presses but shows that the feed is alive.
    if (first_frame != w.complete || end_frame < first_frame) {
        netset_unlock();
        return; // a repeat
    }
    int values[5] = {};
    if (numbers)
        sscanf(numbers, "%d:%d:%d:%d:%d", &values[0], &values[1], &values[2], &values[3], &values[4]);
    for (int i = 0; i < 5; ++i)
        w.numbers[i] = values[i] < 0 ? 0 : values[i] > 9999 ? 9999 : values[i];
    if (end_frame - first_frame <= FEED_SPAN) {
        take_presses(w, first_frame, end_frame, presses);
        // Moved only after the presses are in the list. Relaxed order is enough, because the list
        // itself is read under the lock and the readers without it want only the number.
        __atomic_store_n(&w.complete, end_frame, __ATOMIC_RELAXED);
    }
    w.last_message_at = now;
    w.heard = 1;
    netset.counters[C_WATCH_RTT] = uint32_t(round_trip);
    netset.last_heard = now;
    netset_unlock();
}

void netset_feed_entry_in(int side, uint32_t entry_frame, int wins_1, int wins_2, int matches_before,
                          const char* setup) {
    netset_lock();
    // Until the first frame runs, a later match's entry replaces an earlier one; after that the
    // starting point is fixed and entries are ignored.
    if (watch.set_aside || !netset.counters[C_WATCHING] || netset.counters[C_WATCH_ENTERED] ||
        (watch.entry_text && entry_frame <= watch.entry_frame)) {
        netset_unlock();
        return;
    }
    const auto in_range = [](int v) { return v >= 0 && v <= 9999; };
    // An entry at frame 0 would be the same as starting from the set's beginning, so it is not
    // taken.
    if (entry_frame == 0 || !in_range(wins_1) || !in_range(wins_2) || !in_range(matches_before) || !setup ||
        strlen(setup) >= FEED_TEXT) {
        netset_unlock();
        return;
    }
    // The text is copied because the caller keeps its own. The earlier entry is freed only once
    // the copy exists, so running out of memory leaves it usable; watch_clear frees the last one.
    char* copy = static_cast<char*>(malloc(strlen(setup) + 1));
    if (!copy) {
        netset_unlock();
        return;
    }
    strcpy(copy, setup);
    free(watch.entry_text);
    watch.entry_text = copy;
    watch.entry_frame = entry_frame;
    watch.entry_wins[0] = wins_1;
    watch.entry_wins[1] = wins_2;
    watch.entry_before = matches_before;
    netset_unlock();
    log_line("online: watching: the set's match entered at set frame %u (side %d's word, the set %d - %d "
             "then): this "
             "game starts there",
             entry_frame, side, wins_1, wins_2);
}

void netset_watch_end(void) {
    netset_lock();
    if (watch.set_aside) {
        watch.set_aside = 0;
        netset_unlock();
        log_line("online: the room's next set, set aside, ended before its end: not asked for");
        return;
    }
    // Only a flag: netset_watch_update sees it, ends the set and shows the banner.
    if (netset.counters[C_WATCHING]) watch.player_left = 1;
    netset_unlock();
}

void netset_watch_restart(void) {
    netset_lock();
    if (netset.counters[C_WATCHING]) watch.restarting = 1;
    netset_unlock();
}

void netset_watch_complete(uint32_t complete[2]) {
    for (int s = 0; s < 2; ++s)
        complete[s] = __atomic_load_n(&watch.sides[s].complete, __ATOMIC_RELAXED);
}

int netset_watch_far_behind(void) {
    // The state is tested too, because the counter can still be set when a set ends in the middle
    // of catching up.
    return netset_state() == NETSET_RUNNING && netset.counters[C_WATCH_FAR] != 0;
}

int netset_no_present(void) {
    return netset_watch_far_behind();
}

static uint32_t word_at(WatchSide& s, uint32_t frame) {
    // The index only moves forward, so frames must be asked for in rising order. A jump ahead
    // applies every entry on the way and ends with the word held at that frame. Going back needs
    // read and word set to 0 first.
    while (s.read < s.list.count && s.list.entries[s.read].frame <= frame)
        s.word = s.list.entries[s.read++].word;
    return s.word;
}

static void cover_again(uint32_t frame) {
    netset.cover_from = frame;
}

int netset_watch_refresh(uint32_t pad_words[2]) {
    NetSet& n = netset;
    netset_lock();
    const uint32_t c1 = __atomic_load_n(&watch.sides[0].complete, __ATOMIC_RELAXED);
    const uint32_t c2 = __atomic_load_n(&watch.sides[1].complete, __ATOMIC_RELAXED);
    // A frame can run only when both players' words are known, so the slower side sets the limit:
    // frames below m are ready.
    const uint32_t m = c1 < c2 ? c1 : c2;
    // Possible only before the first frame has run. The frames before the entry are jumped over,
    // and the buffer is then counted from the entry: one at 1200 needs both feeds complete to
    // 1350.
    if (!n.counters[C_WATCH_ENTERED] && watch.entry_text && n.set_frame < watch.entry_frame) {
        n.set_frame = watch.entry_frame;
        cover_again(n.set_frame);
    }
    if (watch.buffering) {
        if (uint64_t(m) < uint64_t(n.set_frame) + WATCH_BUFFER) {
            n.counters[C_WATCH_WAITING] = 1;
            netset_unlock();
            return 0;
        }
        watch.buffering = 0;
        watch.running = 1;
        n.counters[C_WATCH_WAITING] = 0;
    }
    if (n.set_frame >= m) {
        const uint32_t now = netset_now();
        log_line("online: watching: the feed fell behind at set frame %u, waiting for it (side 1's presses "
                 "to %u, its "
                 "last message %u ms ago; side 2's to %u, %u ms ago)",
                 n.set_frame, c1, netset_since(now, watch.sides[0].last_message_at), c2,
                 netset_since(now, watch.sides[1].last_message_at));
        // The whole buffer of 150 frames is filled again before the set goes on; otherwise it
        // would stop again at nearly every late message.
        watch.buffering = 1;
        n.counters[C_WATCH_WAITING] = 1;
        netset_unlock();
        return 0;
    }
    if (!watch.first_run_done) {
        watch.first_run_done = 1;
        // Set whichever way the start turns out, so that no entry arriving later can move the
        // frame once the set runs.
        n.counters[C_WATCH_ENTERED] = 1;
        if (n.set_frame > 0 && watch.entry_text) {
            static MatchSetupRecord record;
            char message[160] = "";
            const int read = netset_hooks.replay_setup_from_text &&
                             netset_hooks.replay_setup_from_text(watch.entry_text, &record);
            const int valid = read && netset_hooks.replay_setup_validate &&
                              netset_hooks.replay_setup_validate(&record, message, sizeof message);
            if (valid) {
                game_queue_match_setup(&record);
                // The matches before the entry are never run here, so their results have to come
                // from the entry.
                n.counters[C_WINS_1] = uint32_t(watch.entry_wins[0]);
                n.counters[C_WINS_2] = uint32_t(watch.entry_wins[1]);
                n.counters[C_MATCHES] = uint32_t(watch.entry_before);
                log_line("online: watching from the match entered at set frame %u (the set %d - %d, %d "
                         "matches before "
                         "it): the frames before it never run; %u ms after the set was asked for",
                         n.set_frame, watch.entry_wins[0], watch.entry_wins[1], watch.entry_before,
                         netset_now() - watch.asked_for_at);
            } else {
                log_line("online: watching: the match entered at set frame %u has a set-up this build does "
                         "not read: "
                         "the set from its first frame",
                         n.set_frame);
                // Frame 0 can be run at once: the feeds are taken in order from frame 0, so the
                // presses skipped by the jump are all in the lists.
                n.set_frame = 0;
                cover_again(0);
                watch.sides[0].read = watch.sides[1].read = 0;
                watch.sides[0].word = watch.sides[1].word = 0;
            }
        }
    }
    pad_words[0] = word_at(watch.sides[0], n.set_frame);
    pad_words[1] = word_at(watch.sides[1], n.set_frame);
    const uint32_t f = n.set_frame;
    n.set_frame++;
    n.frames_run++;
    // Far behind its feed: on past 360 frames, off within 150.
    if (!n.counters[C_WATCH_FAR] && uint64_t(n.set_frame) + WATCH_FAR_ON < m) n.counters[C_WATCH_FAR] = 1;
    int caught_up = 0;
    // The two limits lie apart so that the state does not flicker. With feeds complete to 1000, it
    // goes on while the next frame is below 640 and off once it reaches 850.
    if (n.counters[C_WATCH_FAR] && uint64_t(n.set_frame) + WATCH_BUFFER >= m) {
        n.counters[C_WATCH_FAR] = 0;
        cover_again(n.set_frame);
        caught_up = 1;
    }
    const uint32_t frame_now = n.set_frame;
    netset_unlock();
    // The replay gets f, the frame these words belong to; set_frame has already moved on to the
    // next. It is called after the lock is released.
    if (netset_hooks.replay_set_put_inputs) netset_hooks.replay_set_put_inputs(f, pad_words[0], pad_words[1]);
    if (caught_up)
        log_line("online: watching: caught up at set frame %u, %u ms after the set was asked for", frame_now,
                 netset_now() - watch.asked_for_at);
    return 1;
}

int netset_watch_update(void) {
    NetSet& n = netset;
    const uint32_t now = netset_now();
    netset_lock();
    // A watcher has no other player to meet, so the first call passes the meeting. The return is 1
    // for that step, 2 when the set has ended and 0 otherwise.
    if (n.state == NETSET_MEETING) {
        n.state = NETSET_MET;
        netset_unlock();
        return 1;
    }
    if (n.state == NETSET_ENDED) {
        const int report = n.end_report;
        // Cleared as it is read, so an end is reported once.
        n.end_report = 0;
        netset_unlock();
        return report ? 2 : 0;
    }
    if (n.state != NETSET_MET && n.state != NETSET_RUNNING) {
        netset_unlock();
        return 0;
    }
    char line[200] = "";
    const char* banner = nullptr;
    if (watch.player_left || watch.restarting) {
        snprintf(line, sizeof line, "online: the watched set ended early (%s)",
                 watch.player_left ? "a player left" : "the lobby restarts for a new version");
        banner = watch.player_left ? "A player left the set." : nullptr;
    } else if (n.state == NETSET_RUNNING && watch.running && !watch.buffering) {
        for (int s = 0; s < 2 && !line[0]; ++s) {
            const WatchSide& w = watch.sides[s];
            const WatchSide& o = watch.sides[1 - s];
            const uint32_t since = netset_since(now, w.heard ? w.last_message_at : n.begun_at);
            // The blame falls on the side that is behind: if side 1 stopped at 600 and side 2 has
            // reached 900, side 1 is named. When both stopped at the same frame, the loop names
            // side 1 and stops.
            if (since > NETSET_SILENCE_MS && o.complete >= w.complete) {
                snprintf(line, sizeof line,
                         "online: the watched set ended early (side %d's presses stopped at set frame %u, "
                         "nothing for "
                         "%u ms; the other's at %u)",
                         s + 1, w.complete, since, o.complete);
                banner = "The set being watched was lost.";
            }
        }
    }
    // last_heard is renewed by either side, so this catches a feed that is silent altogether,
    // including one that never started after the set was met.
    if (!line[0] && (n.state == NETSET_MET || (watch.running && !watch.buffering)) &&
        netset_since(now, n.last_heard) > NETSET_SILENCE_MS) {
        snprintf(line, sizeof line, "online: the watched set ended early (%s)", "no feed");
        banner = "The set being watched was lost.";
    }
    if (!line[0]) {
        netset_unlock();
        return 0;
    }
    n.state = NETSET_ENDED;
    netset_unlock();
    log_line("%s", line);
    if (banner && netset_hooks.hud_show_banner) netset_hooks.hud_show_banner(banner);
    return 2;
}

// The set-aside set is asked for again once nothing is watched and the panels do not open.
void netset_ask_set_aside_again(int panels_opening) {
    netset_lock();
    const int ask = watch.set_aside && netset.state == NETSET_NONE && !panels_opening;
    // Cleared under the lock before asking, so one set-aside set leads to one request. If the
    // answer comes at a bad moment, netset_watch sets the flag again.
    if (ask) watch.set_aside = 0;
    netset_unlock();
    if (!ask) return;
    lobby_send("watch");
    log_line(
        "online: back in the room: the room's next set asked for again (it comes from its start, caught up)");
}
