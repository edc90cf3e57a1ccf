// The facts the HUD's training panels show, gathered inside the game's frame: the frame ring
// of both fighters, the attack data, the input logs, the throw ranges tested and the cancel
// states. The records live outside the game's memory; a replay's snapshots keep them, so a
// seek shows the right panels. Gathering never changes the game's state.
#include <string.h>

#include <initializer_list>

#include "replays/training_game.h"
#include "replays/training_hooks.h"
#include "replays/training_internal.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "shell/log.h"

// Consulted when a tint is asked for, not while gathering, so a change shows at once.
int32_t training_cancel_tint_on;

namespace {

// The last three are byte offsets into a hit row; a reader must first check that the row is
// readable through the highest offset it uses.
enum { PAUSE_CLEARS = 15, DAMAGE_ROW_BYTE = 8, HIT_KIND_BYTE = 21, STRENGTH_BYTE = 22 };

// Indexed by the cancel state, with 0 meaning no tint.
const uint32_t CANCEL_TINTS[4] = {0, 0xCC1E5AFF, 0xCC28C846, 0xCC9A3CE6};

// The run still growing on one side. slot is the ring count of its newest frame, before the
// modulo, and -1 means no run is open.
struct OpenRun {
    int32_t code, length, slot;
};

// Everything a snapshot copies, byte for byte.
struct PanelRecords {
    TrainingFrameRing ring;
    TrainingAttackData attack[2];
    TrainingInputLog log[2];
    TrainingThrowBoxes boxes[2]; // published once a frame
    TrainingThrowBoxes noted[2]; // noted during the frame
    int32_t cancel[2];
    int32_t noted_active[2]; // a range tested or a hold started this frame
    uint16_t attacks[2];     // attacks started
    uint8_t hit_note[2];     // a throw's contact noted for the side hit
    uint8_t gathering;       // the frame before gathered
    OpenRun runs[2];
    // The code given to the side last; classify falls back on it while the side is free and the
    // other is not.
    int32_t last_code[2];
    int32_t action_active[2]; // the current action has had an active frame
    // Frames with both sides free since the last ring entry. Frames in hit freeze neither add to
    // it nor reset it.
    int32_t pause_frames;
    // The clock that run_end is measured in. It goes up with each ring entry and, unlike the
    // ring's count, clear_ring leaves it alone.
    int32_t gathered;          // gathered frames
    int32_t run_end[2][16];    // by code: the gathered frame its last run ended, -1 none
    int32_t run_length[2][16]; // by code: its last run's length
    int32_t last_hits[2];      // combo hits seen last frame (the combo log)
    int32_t last_combo_damage;
    uint32_t last_hit_frame;
    // Written at the end of a gathered frame, so during the next one it tells a new contact from a
    // continuing one.
    int32_t was_contact[2];
    uint16_t words_before[2]; // the input words of the frame before
    int32_t extra_logic[2];   // an extra logic frame ran since the last gathered frame
    uint8_t player_level;     // the player's state byte 2 last frame
    // Kept from the live record across a restore and a reset, so that a snapshot cannot bring an
    // old count back.
    uint32_t restores;
};
// Saving and restoring are plain memory copies, so a field added here must be plain data and the
// total must stay within this size.
static_assert(sizeof(PanelRecords) <= TRAINING_SNAPSHOT_BYTES, "the panels' records fit their snapshot");

// Zeroed at start, which is not yet a valid empty state: run_end needs -1 for none. gathering at 0
// makes the first gathered frame call clear_ring, which sets it.
PanelRecords g;

void raise_versions(int32_t by) {
    g.ring.version += by;
    for (int s = 0; s < 2; s++) {
        g.attack[s].version += by;
        g.log[s].version += by;
    }
}

// Empties the ring, the open runs and the run history together. The version carries on with one
// added, so a reader that compares versions sees the clear as a change.
void clear_ring(void) {
    const int32_t version = g.ring.version;
    g.ring = TrainingFrameRing{};
    g.ring.version = version + 1;
    for (int s = 0; s < 2; s++) {
        g.runs[s] = OpenRun{0, 0, -1};
        for (int c = 0; c < 16; c++) {
            // 0 would be a valid end frame, so -1 marks a kind of run not yet seen, for which
            // figures gives TRAINING_NO_FIGURE.
            g.run_end[s][c] = -1;
            g.run_length[s][c] = 0;
        }
    }
    for (int32_t& figure : g.ring.figures)
        figure = TRAINING_NO_FIGURE;
}

void clear_attack_and_logs(void) {
    for (int s = 0; s < 2; s++) {
        const int32_t a = g.attack[s].version, l = g.log[s].version;
        g.attack[s] = TrainingAttackData{};
        g.log[s] = TrainingInputLog{};
        g.attack[s].version = a + 1;
        g.log[s].version = l + 1;
    }
}

FighterView* fighter_view(int side) {
    return view(training_fighter(side));
}

// Without the hook no side counts as free, so ring_step then sees no pause.
bool free_to_act(Fighter* fighter) {
    return training_game.fighter_in_free_state && training_game.fighter_in_free_state(fighter) == 5;
}

// The base damage of the attack row that hit: 0 when the level is past the table's columns
// or the row is not readable.
int base_damage(const uint8_t* row, int level) {
    if (!row || !gmem_holds_data(row, DAMAGE_ROW_BYTE + 1) || level < 0 || level >= 32) return 0;
    const uint8_t* table = game_table_damage_table();
    // The kind keeps its low 7 bits and picks a row of 32 levels: kind 5 at level 2 is byte 5 * 32
    // + 2 = 162. The largest index is 127 * 32 + 31 = 4095, and the size check below covers a
    // smaller table.
    const uint64_t at = uint64_t(row[DAMAGE_ROW_BYTE] & 0x7F) * 32 + uint64_t(level);
    if (!table || at >= game_table_size(table)) return 0;
    return table[at];
}

// side is the attacker. The hit row, reaction, combo hits and stun are read from the side hit,
// while the level that picks the base damage is the attacker's own.
void attack_step(int side) {
    const int victim_side = side ^ 1;
    const FighterView* v = fighter_view(victim_side);
    const FighterView* a = fighter_view(side);
    const BattleView* b = view(reinterpret_cast<Battle*>(gmem_battle()));
    TrainingAttackData& d = g.attack[side];
    const TrainingAttackData before = d;
    const uint8_t* row = static_cast<const uint8_t*>(v->hit);
    if (row && gmem_holds_data(row, STRENGTH_BYTE + 1)) {
        d.hit_kind = row[HIT_KIND_BYTE] & 3;
        d.attack_strength = row[STRENGTH_BYTE];
        const int damage = b->last_damage[victim_side];
        // Without a new damaging hit the last damage and percent stay as they were, so the panel
        // goes on showing the latest hit.
        if (v->hit_reaction != 0xFF && damage > 0) {
            const int base = base_damage(row, a->level);
            d.damage = damage;
            // Whole-number division drops the fraction, and a base of 0, which also stands for an
            // unknown one, gives 0 percent.
            d.damage_percent = base ? damage * 100 / base : 0;
            d.hit_seen = 1;
        }
    }
    g.hit_note[victim_side] = 0;
    if (v->combo_hits != d.combo_hits) d.combo_hits = v->combo_hits;
    // A zero from the game is not copied, so the last combo's damage remains after the combo ends,
    // whereas the hit count above follows the game down to 0.
    if (b->combo_damage[victim_side] && b->combo_damage[victim_side] != d.combo_damage)
        d.combo_damage = b->combo_damage[victim_side];
    if (d.combo_damage > d.combo_damage_most) d.combo_damage_most = d.combo_damage;
    d.stun = v->stun_points;
    d.stun_limit = v->stun_limit;
    const int32_t version = d.version;
    d.version = before.version;
    // The record is eleven 32-bit words without padding, so a byte comparison is exact, and the
    // version rises by one just when some value changed.
    if (memcmp(&d, &before, sizeof d) != 0) d.version = version + 1;
}

void input_step(int side) {
    Fighter* fighter = training_fighter(side);
    const Pad* pad = view(fighter)->pad;
    uint16_t word = 0;
    // A missing or unreadable pad counts as no buttons held.
    if (pad && gmem_holds_data(pad, 2)) memcpy(&word, pad, 2);
    // The mask drops bits 7, 11, 12 and 13, so a change in those alone does not start a new entry.
    word = uint16_t(training_reversal_pad(side, word) & 0xC77F);
    TrainingInputLog& log = g.log[side];
    if (log.count < 0 || log.count > TRAINING_INPUT_ENTRIES) log.count = 0; // a spoilt snapshot
    const uint16_t before = g.words_before[side];
    int mark = 0;
    // Marks a pair spread over two frames: both bits must appear in this word and the last one
    // taken together, but not both in this one. 0x100 followed by 0x010 is marked; 0x110 arriving
    // in one frame is not.
    for (uint16_t pair : {uint16_t(0x110), uint16_t(0x220), uint16_t(0x440)})
        if (((word | before) & pair) == pair && (word & pair) != pair) mark = 1;
    // One logic frame for the gathered frame plus those training_extra_frame added since. The
    // counter is zeroed at once so that they are counted a single time.
    const int logic = 1 + g.extra_logic[side];
    g.extra_logic[side] = 0;
    TrainingInputEntry& newest = log.entries[0];
    // An unchanged word extends the newest entry. held stops at 9999 while logic_frames goes on,
    // and neither raises the version.
    if (log.count > 0 && newest.buttons == word) {
        if (newest.held < 9999) newest.held++;
        newest.logic_frames += logic;
        if (mark && !newest.two_button_mark) {
            newest.two_button_mark = 1;
            log.version++;
        }
    } else {
        // Entries are newest first, so they shift down by one and the twentieth falls off the end.
        // The regions overlap, hence memmove.
        memmove(&log.entries[1], &log.entries[0], sizeof(TrainingInputEntry) * (TRAINING_INPUT_ENTRIES - 1));
        log.entries[0] = {word, 1, logic, mark, 0};
        if (log.count < TRAINING_INPUT_ENTRIES) log.count++;
        log.version++;
    }
    g.words_before[side] = word;
}

// Turns the fighter's state into a ring code. The order of the tests decides: contact and stun
// come before the free test, and movement before the active mark, which is consulted last.
int classify(int side) {
    Fighter* fighter = training_fighter(side);
    const FighterView* f = view(fighter);
    const bool contact = f->hit != nullptr;
    const uint8_t l1 = f->state[1], l2 = f->state[2];
    if (contact) {
        // The first frame of a contact is classed from the hit itself. Later frames are classed
        // here just while state byte 1 is 1 or 3, and otherwise fall through to the tests below.
        const bool first = !g.was_contact[side];
        if (first && l1 == 0 && l2 == 13) return 10;
        if (first || l1 == 1 || l1 == 3) return f->guarded ? 5 : 6;
    }
    if (l1 == 1) return f->reaction_type == 1 || f->reaction_type == 2 ? 5 : 6;
    if (l1 == 3) return 6;
    if (l1 == 0 && (l2 == 13 || l2 == 18)) return 10;
    if (free_to_act(fighter)) {
        // Being free ends the action, so the next one starts as startup again.
        g.action_active[side] = 0;
        const int last = g.last_code[side];
        return last == 0 || last == 1 ? 1 : last == 11 ? 4 : last;
    }
    if (l1 == 0 && l2 == 3) return 7;
    if (l1 == 0 && (l2 == 9 || l2 == 16)) return 8;
    if (l1 == 0 && (l2 == 10 || l2 == 14 || l2 == 19)) return 9;
    // The mark comes from the throw hooks earlier in the same frame. Remembering it in
    // action_active splits the action: unmarked, unmarked, marked, unmarked gives 2, 2, 3, 4.
    if (g.noted_active[side]) {
        g.action_active[side] = 1;
        return 3;
    }
    return g.action_active[side] ? 4 : 2;
}

// Ends the side's open run, if there is one: its length goes on its last ring entry, and its end
// and length go into the history that figures reads.
void close_run(int side) {
    OpenRun& run = g.runs[side];
    if (run.slot < 0 || run.code <= 0) return;
    TrainingFrameEntry& e = g.ring.rows[side][run.slot % TRAINING_RING_FRAMES];
    // The entry has 16 bits for the length, so a longer run is shown as 65535; the history keeps
    // the full value.
    e.run = uint16_t(run.length > 0xFFFF ? 0xFFFF : run.length);
    if (run.code < 16) {
        // gathered goes up at the end of ring_step, so a run over the first five entries ends at 5
        // whether a new code or a pause closes it.
        g.run_end[side][run.code] = g.gathered;
        g.run_length[side][run.code] = run.length;
    }
    run = OpenRun{0, 0, -1};
}

// The figures of the last exchange, from its runs: startup, active, recovery, advantage and
// movement a side, then the movement advantage a side.
void figures(void) {
    // The history holds the latest closed run of each kind since the ring was cleared, so an older
    // exchange still supplies any kind the newest one lacks.
    int32_t* out = g.ring.figures;
    for (int s = 0; s < 2; s++) {
        const int32_t* len = g.run_length[s];
        const int32_t* end = g.run_end[s];
        // Three startup frames give 4: the figure counts the first active frame as well.
        out[5 * s + 0] = end[2] >= 0 ? len[2] + 1 : TRAINING_NO_FIGURE;
        out[5 * s + 1] = end[3] >= 0 ? len[3] : TRAINING_NO_FIGURE;
        out[5 * s + 2] = end[4] >= 0 ? len[4] : TRAINING_NO_FIGURE;
        int movement = -1;
        // Of dash, run and roll, the one that ended last supplies the movement figure.
        for (int c = 7; c <= 9; c++)
            if (end[c] >= 0 && (movement < 0 || end[c] > end[movement])) movement = c;
        out[5 * s + 4] = movement >= 0 ? len[movement] : TRAINING_NO_FIGURE;
        int own = -1, other = -1;
        // Starts at 2 so that neutral does not count. If one side was merely neutral, neither side
        // gets an advantage figure.
        for (int c = 2; c < 16; c++) {
            if (g.run_end[s][c] > own) own = g.run_end[s][c];
            if (g.run_end[s ^ 1][c] > other) other = g.run_end[s ^ 1][c];
        }
        // Positive when the other side's last run ended later: ends at 20 and 25 give this side 5
        // and the other -5.
        out[5 * s + 3] = own >= 0 && other >= 0 ? other - own : TRAINING_NO_FIGURE;
        out[10 + s] = movement >= 0 && own >= 0 && other >= 0 ? other - own : TRAINING_NO_FIGURE;
    }
}

void ring_step(void) {
    Fighter* a = training_fighter(0);
    Fighter* b = training_fighter(1);
    // A frame with either fighter in hit freeze is left out altogether, so run lengths and pauses
    // count unfrozen frames.
    if (view(a)->hit_freeze || view(b)->hit_freeze) return;
    if (free_to_act(a) && free_to_act(b) && !view(a)->hit && !view(b)->hit) {
        // The first frame of a pause closes the runs and works out the figures; the rest just
        // lengthen the pause, and the version rises once.
        if (g.pause_frames == 0) {
            close_run(0);
            close_run(1);
            figures();
            g.ring.version++;
        }
        g.pause_frames++;
        g.last_code[0] = g.last_code[1] = 1;
        return;
    }
    // The clear waits for the next busy frame, so a finished exchange stays on show through a long
    // pause. It must come before slot is read, because it sets the count back to 0.
    if (g.pause_frames >= PAUSE_CLEARS) clear_ring();
    g.pause_frames = 0;
    const int slot = g.ring.count;
    for (int s = 0; s < 2; s++) {
        const int code = classify(s);
        if (code != g.runs[s].code) {
            close_run(s);
            g.runs[s] = OpenRun{code, 0, slot};
        }
        g.runs[s].length++;
        // The slot follows the newest frame, so that close_run finds the run's last entry.
        g.runs[s].slot = slot;
        TrainingFrameEntry& e = g.ring.rows[s][slot % TRAINING_RING_FRAMES];
        e = TrainingFrameEntry{uint8_t(code), 0, 0, 0};
        const FighterView* o = view(training_fighter(s ^ 1));
        // The flags on a side's entry describe its opponent: 0x1 while the opponent is being hit,
        // 0x2 when that is a counter hit.
        if (o->hit && o->hit_reaction != 0xFF) e.flags |= 0x1;
        if (o->hit && o->counter_hit) e.flags |= 0x2;
        g.last_code[s] = code;
    }
    // Raised after both rows are written, since the two sides share a slot.
    g.ring.count++;
    g.gathered++;
    g.ring.version++;
}

int cancel_state(int side) {
    Fighter* fighter = training_fighter(side);
    const FighterView* f = view(fighter);
    if (f->state[1] != 0 || free_to_act(fighter) || f->state[2] == 16) return 0;
    if (f->state[2] == 3 && f->state[3] != 3) return 0;
    // State byte 2 at 14 with byte 3 at 1 gives state 3 while action_timer is above 1. The second
    // timer must be exactly 1 for a computer fighter, but may also be 0 for a player.
    if (f->state[2] == 14 && f->state[3] == 1 && f->action_timer > 1 &&
        (f->computer ? f->action_timer_2 == 1 : f->action_timer_2 < 2))
        return 3;
    return 0;
}

void combo_log_step(void) {
    const int dummy = training_dummy_side();
    const int hits = fighter_view(dummy)->combo_hits;
    const BattleView* b = view(reinterpret_cast<Battle*>(gmem_battle()));
    // The frame and damage are noted while the count rises, because the line is written after it
    // has dropped to 0.
    if (hits > g.last_hits[dummy]) {
        g.last_hit_frame = view(game_state())->match_frames;
        if (b->combo_damage[dummy]) g.last_combo_damage = b->combo_damage[dummy];
    }
    // A drop from 3 to 0 logs a combo of 3 hits; a drop from 1 logs nothing.
    if (hits == 0 && g.last_hits[dummy] > 1)
        log_line("training: a combo of %d hits, %d damage, its last hit at match frame %u",
                 g.last_hits[dummy], g.last_combo_damage, g.last_hit_frame);
    g.last_hits[dummy] = hits;
}

void player_log_step(void) {
    const FighterView* p = fighter_view(training_player_side());
    const uint8_t level = p->state[2];
    // Compares with the frame before, so entering state 10 or 5 is logged once and staying in it
    // adds no lines.
    if (level != g.player_level && p->state[1] == 0 && (level == 10 || level == 5))
        log_line("training: the player's %s at match frame %u", level == 10 ? "roll" : "normal attack",
                 view(game_state())->match_frames);
    g.player_level = level;
}

} // namespace

const TrainingFrameRing* training_frame_ring(void) {
    return &g.ring;
}
const TrainingThrowBoxes* training_throw_boxes(int side) {
    // The low bit alone picks the side, which keeps the index in range for any argument.
    return &g.boxes[side & 1];
}
const TrainingAttackData* training_attack_data(int side) {
    return &g.attack[side & 1];
}
const TrainingInputLog* training_input_log(int side) {
    return &g.log[side & 1];
}

uint32_t training_cancel_tint(int side) {
    if (!training_cancel_tint_on || !training_overlay_data_on()) return 0;
    const int32_t state = g.cancel[side & 1];
    // A restored snapshot may hold any word here, so the range is checked before it indexes the
    // table.
    return state >= 1 && state <= 3 ? CANCEL_TINTS[state] : 0;
}

void training_count_attack(Fighter* fighter, int32_t n) {
    // Animation 32 of character 44 is the one attack left out of the count.
    if (view(fighter)->character == 44 && n == 32) return;
    g.attacks[training_side_of(fighter)]++;
}

void training_note_attack_box(Fighter* fighter, int32_t, int32_t) {
    // The range's box needs the throw entry's layout, which the engine keeps to itself: the
    // side is marked as having tested a range (its active frame), and no box is published.
    g.noted_active[training_side_of(fighter)] = 1;
}

void training_note_throw_hold(Fighter* fighter) {
    // Gives a hold the same active mark as a tested range. It has to be set before the frame is
    // gathered, since gathering clears it.
    g.noted_active[training_side_of(fighter)] = 1;
}

void training_note_hit_taken(Fighter*, Fighter* victim) {
    g.hit_note[training_side_of(victim)] = 1;
}

void training_extra_frame(void) {
    // Both sides are raised, because input_step takes and zeroes its own side's counter.
    g.extra_logic[0]++;
    g.extra_logic[1]++;
}

// Gathers one frame from the game's current state and the notes the hooks left. The notes are used
// first and cleared last, so hooks that run afterwards count towards the next frame.
void training_gather_frame(void) {
    if (!training_overlay_data_on()) {
        g.boxes[0] = g.boxes[1] = TrainingThrowBoxes{};
        g.noted[0] = g.noted[1] = TrainingThrowBoxes{};
        g.hit_note[0] = g.hit_note[1] = 0;
        g.noted_active[0] = g.noted_active[1] = 0;
        // Makes the next frame with the overlay data on start from cleared logs and an empty ring,
        // instead of joining on to old entries.
        g.gathering = 0;
        return;
    }
    if (!g.gathering) {
        clear_attack_and_logs();
        clear_ring();
        g.gathering = 1;
    }
    const bool training = training_mode_active();
    if (training) combo_log_step();
    attack_step(0);
    attack_step(1);
    input_step(0);
    input_step(1);
    if (training) player_log_step();
    ring_step();
    for (int s = 0; s < 2; s++) {
        g.cancel[s] = cancel_state(s);
        // Must follow ring_step, whose classify still needs the previous frame's value.
        g.was_contact[s] = fighter_view(s)->hit != nullptr;
        g.boxes[s] = g.noted[s];
        g.noted[s] = TrainingThrowBoxes{};
        g.noted_active[s] = 0;
    }
}

int training_snapshot_size(void) {
    return TRAINING_SNAPSHOT_BYTES;
}

void training_snapshot_save(uint8_t* record) {
    // The record may be smaller than the snapshot, so the bytes after it are zeroed and equal
    // records give equal snapshots.
    memset(record, 0, TRAINING_SNAPSHOT_BYTES);
    memcpy(record, &g, sizeof g);
}

void training_snapshot_restore(const uint8_t* record) {
    // Taken before the copy overwrites it: the snapshot holds the count from when it was saved.
    const uint32_t restores = g.restores;
    memcpy(&g, record, sizeof g);
    g.restores = restores + 1;
    // Puts restored versions well away from those a reader last saw. The first restore adds
    // 1048576 and the second 2097152, so even the same snapshot restored twice gives different
    // versions.
    raise_versions(int32_t((restores + 1) << 20));
}

// Clears the readouts but lets the versions run on, so a reader notices. gathering also returns to
// 0, so the next gathered frame clears once more.
void training_data_reset(void) {
    const uint32_t restores = g.restores;
    const int32_t ring = g.ring.version;
    int32_t attack[2] = {g.attack[0].version, g.attack[1].version};
    int32_t logs[2] = {g.log[0].version, g.log[1].version};
    g = PanelRecords{};
    g.restores = restores;
    clear_ring();
    // clear_ring counted from the zeroed version, so the number carried over is put back here with
    // one added.
    g.ring.version = ring + 1;
    for (int s = 0; s < 2; s++) {
        g.attack[s].version = attack[s] + 1;
        g.log[s].version = logs[s] + 1;
    }
}

// Unlike training_data_reset, this also drops the versions and the count of restores, so numbering
// starts afresh. clear_ring is still needed for the -1 marks.
void training_panels_forget(void) {
    g = PanelRecords{};
    clear_ring();
}
