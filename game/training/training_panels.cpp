// The facts the HUD's training panels show, gathered inside the game's frame: the frame ring
// of both fighters, the attack data, the input logs, the throw ranges tested and the cancel
// states. The records live outside the game's memory; a replay's snapshots keep them, so a
// seek shows the right panels. Gathering never changes the game's state.
#include <string.h>

#include <initializer_list>
#include <vector>

#include "game/training/training_game.h"
#include "game/training/training.h"
#include "game/training/training_internal.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"

int32_t training_cancel_tint_on;

namespace {

enum {
    PAUSE_CLEARS = 15,
    DAMAGE_ROW_BYTE = 8,
    HIT_KIND_BYTE = 21,
    STRENGTH_BYTE = 22,
    HIT_DATA_BYTES = 32,  // a row of the fighter's hit data (a throw entry's box first)
    BOX_BYTES = 8,        // a hurt or body box entry: dx, dy, half width, half height (i16)
    FRAME_HAS_HURT = 8,   // byte of the animation frame: not 0 when the frame has hurt boxes
    FRAME_ATTACK_BOX = 9, // byte of the animation frame: its attack box (0 none)
    REACH = 24,           // the reach marks' threshold in stage units
    TECH_WINDOW = 63,     // gathered frames a throw's first active frame is remembered
    BOXES_NOTED = 4,
    FLAG_CONTACT = 0x1,
    FLAG_COUNTER = 0x2,
    FLAG_INVULNERABLE = 0x4,
    FLAG_ROLL_INVULNERABLE = 0x8,
    FLAG_LANDING = 0x10,
    FLAG_ACTION = 0x20,
    FLAG_TECH = 0x40,
    FLAG_REACH_HIGH = 0x80,
    FLAG_REACH_LOW = 0x100,
    FLAG_REACH_GAP = 0x200,
};

const uint32_t CANCEL_TINTS[4] = {0, 0xCC1E5AFF, 0xCC28C846, 0xCC9A3CE6};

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
    int32_t last_code[2];
    int32_t action_active[2]; // the current action has had an active frame
    int32_t pause_frames;
    int32_t gathered;          // gathered frames
    int32_t run_end[2][16];    // by code: the gathered frame its last run ended, -1 none
    int32_t run_length[2][16]; // by code: its last run's length
    int32_t last_hits[2];      // combo hits seen last frame (the combo log)
    int32_t last_combo_damage;
    uint32_t last_hit_frame;
    int32_t was_contact[2];
    uint16_t words_before[2]; // the input words of the frame before
    int32_t extra_logic[2];   // an extra logic frame ran since the last gathered frame
    uint8_t player_level;     // the player's state byte 2 last frame
    uint32_t restores;
    int32_t flash_was;        // a super flash ran on the frame before
    int32_t flash_owner;      // the side whose flash it is
    int32_t flash_slot;       // the ring count of its code-12 frame, -1 none
    uint16_t attacks_seen[2]; // the attack counters at the frame before
    uint8_t levels_before[2]; // state byte 2 at the frame before
    uint8_t was_airborne[2];  // airborne since the side was last free
    uint8_t air_attack[2];    // attacked in the air since the side was last free
    int32_t action_mark[2];   // the side's last entry carries the action mark
    uint32_t frame_number;    // frames gathered (the input logs count each)
    int32_t throw_at[2];      // frame_number of a throw attempt's first active frame, -1 none
    int32_t throw_slot[2];    // its ring count
    uint32_t frame_before[2]; // the animation frame's place at the frame before
};
static_assert(sizeof(PanelRecords) <= TRAINING_SNAPSHOT_BYTES, "the panels' records fit their snapshot");

PanelRecords g;

void raise_versions(int32_t by) {
    g.ring.version += by;
    for (int s = 0; s < 2; s++) {
        g.attack[s].version += by;
        g.log[s].version += by;
    }
}

void clear_ring(void) {
    const int32_t version = g.ring.version;
    g.ring = TrainingFrameRing{};
    g.ring.version = version + 1;
    for (int s = 0; s < 2; s++) {
        g.runs[s] = OpenRun{0, 0, -1};
        for (int c = 0; c < 16; c++) {
            g.run_end[s][c] = -1;
            g.run_length[s][c] = 0;
        }
    }
    for (int32_t& figure : g.ring.figures)
        figure = TRAINING_NO_FIGURE;
    g.flash_slot = -1;
    g.throw_at[0] = g.throw_at[1] = -1;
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

struct Box {
    int16_t dx, dy, half_w, half_h;
};

// Entry `index` of a table of `bytes`-byte rows that begin with a box; false outside the
// game's memory (a spoilt pointer or index reads nothing).
bool box_at(const void* table, uint32_t index, uint32_t bytes, Box* out) {
    if (!table) return false;
    const uint8_t* row = static_cast<const uint8_t*>(table) + uint64_t(bytes) * index;
    if (!gmem_holds_data(row, BOX_BYTES)) return false;
    memcpy(out, row, sizeof *out);
    return true;
}

// The fighter's box-index bytes of its current frame ([0]-[2] hurt boxes, [3]-[4] body boxes).
const uint8_t* box_indexes(const FighterView* f) {
    const uint8_t* set = static_cast<const uint8_t*>(f->hurt_boxes);
    return set && gmem_holds_data(set, 5) ? set : nullptr;
}

// Hurt box i (0-2) of the current frame in stage units: bottom and top (y grows upwards).
bool hurt_span(const FighterView* f, int i, int* bottom, int* top) {
    const uint8_t* set = box_indexes(f);
    Box box;
    if (!set || set[i] == 0 || !box_at(f->hurt_box_tables[i], set[i], BOX_BYTES, &box)) return false;
    const int centre = f->y + box.dy;
    *bottom = centre - box.half_h;
    *top = centre + box.half_h;
    return true;
}

// The hurt boxes' span across, as stored (facing left): false without any.
bool hurt_across(const FighterView* f, int* left, int* right) {
    const uint8_t* set = box_indexes(f);
    bool any = false;
    for (int i = 0; set && i < 3; i++) {
        Box box;
        if (!set[i] || !box_at(f->hurt_box_tables[i], set[i], BOX_BYTES, &box)) continue;
        const int l = box.dx - box.half_w, r = box.dx + box.half_w;
        if (!any || l < *left) *left = l;
        if (!any || r > *right) *right = r;
        any = true;
    }
    return any;
}

// The animation frame record's place (its address's low word, 0 none): what tells that the
// animation moved. Compared only within the run.
uint32_t frame_place(const FighterView* f) {
    return uint32_t(reinterpret_cast<uintptr_t>(f->frame));
}

// The animation frame's byte `at`, or -1 when the frame record is not readable.
int frame_byte(const FighterView* f, uint32_t at) {
    const uint8_t* frame = static_cast<const uint8_t*>(f->frame);
    return frame && gmem_holds_data(frame, at + 1) ? frame[at] : -1;
}

bool free_to_act(Fighter* fighter) {
    return training_game_hooks.fighter_in_free_state &&
           training_game_hooks.fighter_in_free_state(fighter) == 5;
}

// The base damage of the attack row that hit: 0 when the level is past the table's columns
// or the row is not readable.
int base_damage(const uint8_t* row, int level) {
    if (!row || !gmem_holds_data(row, DAMAGE_ROW_BYTE + 1) || level < 0 || level >= 32) return 0;
    const uint8_t* table = game_table_damage_table();
    const uint64_t at = uint64_t(row[DAMAGE_ROW_BYTE] & 0x7F) * 32 + uint64_t(level);
    if (!table || at >= game_table_size(table)) return 0;
    return table[at];
}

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
        if (v->hit_reaction != 0xFF && damage > 0) {
            const int base = base_damage(row, a->level);
            d.damage = damage;
            d.damage_percent = base ? damage * 100 / base : 0;
            d.hit_seen = 1;
        }
    }
    g.hit_note[victim_side] = 0;
    if (v->combo_hits != d.combo_hits) d.combo_hits = v->combo_hits;
    if (b->combo_damage[victim_side] && b->combo_damage[victim_side] != d.combo_damage)
        d.combo_damage = b->combo_damage[victim_side];
    if (d.combo_damage > d.combo_damage_most) d.combo_damage_most = d.combo_damage;
    d.stun = v->stun_points;
    d.stun_limit = v->stun_limit;
    const int32_t version = d.version;
    d.version = before.version;
    if (memcmp(&d, &before, sizeof d) != 0) d.version = version + 1;
}

void input_step(int side) {
    Fighter* fighter = training_fighter(side);
    const Pad* pad = view(fighter)->pad;
    uint16_t word = 0;
    if (pad && gmem_holds_data(pad, 2)) memcpy(&word, pad, 2);
    word = uint16_t(training_reversal_pad(side, word) & 0xC77F);
    TrainingInputLog& log = g.log[side];
    if (log.count < 0 || log.count > TRAINING_INPUT_ENTRIES) log.count = 0; // a spoilt snapshot
    const uint16_t before = g.words_before[side];
    int mark = 0;
    for (uint16_t pair : {uint16_t(0x110), uint16_t(0x220), uint16_t(0x440)})
        if (((word | before) & pair) == pair && (word & pair) != pair) mark = 1;
    const int logic = 1 + g.extra_logic[side];
    g.extra_logic[side] = 0;
    TrainingInputEntry& newest = log.entries[0];
    if (log.count > 0 && newest.buttons == word) {
        if (newest.held < 9999) newest.held++;
        newest.logic_frames += logic;
        if (mark && !newest.two_button_mark) {
            newest.two_button_mark = 1;
            log.version++;
        }
    } else {
        memmove(&log.entries[1], &log.entries[0], sizeof(TrainingInputEntry) * (TRAINING_INPUT_ENTRIES - 1));
        log.entries[0] = {word, 1, logic, mark, 0};
        if (log.count < TRAINING_INPUT_ENTRIES) log.count++;
        log.version++;
    }
    g.words_before[side] = word;
}

// The fighter's latest shot is out and live.
bool projectile_active(const FighterView* f) {
    const uint8_t* shot = static_cast<const uint8_t*>(f->projectile);
    return f->projectiles > 0 && shot && gmem_holds_data(shot, 3) &&
           view(reinterpret_cast<const Fighter*>(shot))->active != 0;
}

// An attack in the air: a normal attack, a special or a super (state byte 2 of 5 or 7 to 9).
bool air_attack(const FighterView* f) {
    const uint8_t l2 = f->state[2];
    return f->airborne && f->state[1] == 0 && (l2 == 5 || (l2 >= 7 && l2 <= 9));
}

int classify(int side) {
    Fighter* fighter = training_fighter(side);
    const FighterView* f = view(fighter);
    const bool contact = f->hit != nullptr;
    const uint8_t l1 = f->state[1], l2 = f->state[2];
    if (contact) {
        const bool first = !g.was_contact[side];
        if (first && l1 == 0 && l2 == 13) return 10;
        if (first || l1 == 1 || l1 == 3) return f->guarded ? 5 : 6;
    }
    if (l1 == 1) return f->reaction_type == 1 || f->reaction_type == 2 ? 5 : 6;
    if (l1 == 3) return 6;
    if (l1 == 0 && (l2 == 13 || l2 == 18)) return 10;
    if (free_to_act(fighter)) {
        g.action_active[side] = 0;
        const int last = g.last_code[side];
        return last == 0 || last == 1 || f->hit_freeze ? 1 : last == 11 ? 4 : last;
    }
    // Active: an attack box on the animation frame, a live projectile, a range tested or a hold
    // started.
    const bool active = g.noted_active[side] || frame_byte(f, FRAME_ATTACK_BOX) > 0 || projectile_active(f);
    if (active) g.action_active[side] = 1;
    if (l1 == 2) {
        // A throw: active while the other is in no throw role or lies down.
        const FighterView* other = fighter_view(side ^ 1);
        if (active || other->throw_role == 0 || other->state[1] == 3) {
            g.action_active[side] = 1;
            return 3;
        }
        return g.action_active[side] ? 4 : 2;
    }
    if (l1 == 0 && l2 == 3) return g.air_attack[side] ? 4 : 7;
    if (l1 == 0 && (l2 == 9 || l2 == 16)) return 8;
    if (l1 == 0 && (l2 == 10 || l2 == 14 || l2 == 19)) return 9;
    if (active) return 3;
    return g.action_active[side] ? 4 : 2;
}

void close_run(int side) {
    OpenRun& run = g.runs[side];
    if (run.slot < 0 || run.code <= 0) return;
    TrainingFrameEntry& e = g.ring.rows[side][run.slot % TRAINING_RING_FRAMES];
    e.run = uint16_t(run.length > 0xFFFF ? 0xFFFF : run.length);
    if (run.code < 16) {
        g.run_end[side][run.code] = g.gathered;
        g.run_length[side][run.code] = run.length;
    }
    run = OpenRun{0, 0, -1};
}

// The figures of the last exchange, from its runs: startup, active, recovery, advantage and
// movement a side, then the movement advantage a side.
void figures(void) {
    int32_t* out = g.ring.figures;
    for (int s = 0; s < 2; s++) {
        const int32_t* len = g.run_length[s];
        const int32_t* end = g.run_end[s];
        out[5 * s + 0] = end[2] >= 0 ? len[2] + 1 : TRAINING_NO_FIGURE;
        out[5 * s + 1] = end[3] >= 0 ? len[3] : TRAINING_NO_FIGURE;
        out[5 * s + 2] = end[4] >= 0 ? len[4] : TRAINING_NO_FIGURE;
        int movement = -1;
        for (int c = 7; c <= 9; c++)
            if (end[c] >= 0 && (movement < 0 || end[c] > end[movement])) movement = c;
        out[5 * s + 4] = movement >= 0 ? len[movement] : TRAINING_NO_FIGURE;
        int own = -1, other = -1;
        for (int c = 2; c < 16; c++) {
            if (g.run_end[s][c] > own) own = g.run_end[s][c];
            if (g.run_end[s ^ 1][c] > other) other = g.run_end[s ^ 1][c];
        }
        out[5 * s + 3] = own >= 0 && other >= 0 ? other - own : TRAINING_NO_FIGURE;
        out[10 + s] = movement >= 0 && own >= 0 && other >= 0 ? other - own : TRAINING_NO_FIGURE;
    }
}

// The pixel extent cache: per side, for the sheet it was made for, one entry a sprite model
// {left, right, known, painted}, grown 64 entries at a time up to the drawing's model numbers.
// A cache of the game's data only: it changes nothing and is in no snapshot.
struct Extent {
    int16_t left, right;
    uint8_t known, painted;
};
struct ExtentCache {
    const void* sheet;
    std::vector<Extent> entries;
};
ExtentCache g_extents[2];

enum { SPRITE_SLOT_BYTES = 40, MODELS_MOST = 32768, EXTENT_STEP = 64 };

// The side's current model's painted extent; false when it is not known. The cache grows only
// for a model the sheet has (an answer found), so a spoilt model number grows nothing.
bool picture_extent(int side, const FighterView* f, int* left, int* right) {
    const int model = int16_t(f->frame_model);
    if (!training_game_hooks.fighter_sprite_extent || model < 0 || model >= MODELS_MOST) return false;
    ExtentCache& cache = g_extents[side & 1];
    if (cache.sheet != f->graphics) {
        cache.sheet = f->graphics;
        cache.entries.clear();
    }
    if (size_t(model) < cache.entries.size() && cache.entries[size_t(model)].known) {
        const Extent& e = cache.entries[size_t(model)];
        *left = e.left;
        *right = e.right;
        return e.painted != 0;
    }
    int32_t l = 0, r = 0;
    const int painted = training_game_hooks.fighter_sprite_extent(
        gmem_sprite3d_slots() + SPRITE_SLOT_BYTES * (side & 1), model, &l, &r);
    if (!painted && size_t(model) >= cache.entries.size()) return false;
    if (size_t(model) >= cache.entries.size())
        cache.entries.resize((size_t(model) / EXTENT_STEP + 1) * EXTENT_STEP, Extent{0, 0, 0, 0});
    Extent& e = cache.entries[size_t(model)];
    e.known = 1;
    e.painted = uint8_t(painted != 0);
    e.left = int16_t(l < -32768 ? -32768 : l > 32767 ? 32767 : l);
    e.right = int16_t(r < -32768 ? -32768 : r > 32767 ? 32767 : r);
    *left = e.left;
    *right = e.right;
    return painted != 0;
}

// The reach marks of the side's current attack: 0x100 no hurt box near the floor, 0x200 a gap
// between its first and third hurt boxes, 0x80 with 0x100 the drawn picture reaching 24 or more
// past the hurt boxes across (a limb out of them).
int reach_marks(int side, const FighterView* f) {
    const uint8_t l1 = f->state[1], l2 = f->state[2];
    const bool attack = l1 == 0 && ((l2 == 5 && f->charge_stage < 2) || (l2 >= 7 && l2 <= 9));
    if (!attack || (f->airborne && l2 != 5 && l2 != 9)) return 0;
    int bottom[3], top[3];
    bool present[3];
    int lowest = 0;
    bool any = false;
    for (int i = 0; i < 3; i++) {
        present[i] = hurt_span(f, i, &bottom[i], &top[i]);
        if (present[i] && (!any || bottom[i] < lowest)) lowest = bottom[i];
        any = any || present[i];
    }
    if (!any) return 0;
    int marks = lowest - f->floor_y >= REACH ? FLAG_REACH_LOW : 0;
    if (f->airborne && l2 == 9) return marks;
    if (present[0] && present[2] && (bottom[0] - top[2] >= REACH || bottom[2] - top[0] >= REACH))
        marks |= FLAG_REACH_GAP;
    int box_left = 0, box_right = 0, picture_left, picture_right;
    if (hurt_across(f, &box_left, &box_right) && picture_extent(side, f, &picture_left, &picture_right)) {
        const float scale = f->scale[0] > 0.0f && f->scale[0] < 16.0f ? f->scale[0] : 1.0f;
        if (box_left - picture_left * scale >= float(REACH) ||
            picture_right * scale - box_right >= float(REACH))
            marks |= FLAG_REACH_HIGH | FLAG_REACH_LOW;
    }
    return marks;
}

// The marks a side's entry takes from its own state this frame (code: its classification).
int state_flags(int side, int code) {
    const FighterView* f = fighter_view(side);
    const uint8_t l2 = f->state[2];
    int flags = 0;
    if (f->invulnerable || f->invulnerable_time || f->activation_invulnerable_time ||
        frame_byte(f, FRAME_HAS_HURT) == 0 || (l2 == 10 && f->strike_invulnerable_time))
        flags |= FLAG_INVULNERABLE;
    if (f->strike_invulnerable_time && f->state[1] == 0 && (l2 == 5 || l2 == 7 || l2 == 8))
        flags |= FLAG_ROLL_INVULNERABLE;
    if (f->airborne)
        g.was_airborne[side] = 1;
    else if (code == 1)
        g.was_airborne[side] = 0;
    else if (g.was_airborne[side] && (code == 4 || (code >= 7 && code <= 9)))
        flags |= FLAG_LANDING;
    // A new special or super out of an action that was running: a cancel.
    const bool started = f->state[1] == 0 && (l2 == 7 || l2 == 8) &&
                         (l2 != g.levels_before[side] || g.attacks[side] != g.attacks_seen[side]);
    const int last = g.last_code[side];
    if (started && ((last >= 2 && last <= 4) || last == 8 || last == 9) && !f->hit_freeze && !f->hit)
        flags |= FLAG_ACTION;
    return flags | reach_marks(side, f);
}

// The super flash's codes: its first frame 12 on both rows (runs left as they are); at its end,
// when the owner's hit stop by strength is one above the other's, the other's flash frame 13.
// 1 when this frame was the flash's first.
int flash_step(void) {
    const FighterView* a = fighter_view(0);
    const FighterView* b = fighter_view(1);
    const bool flash = a->super_flash || b->super_flash;
    if (flash && !g.flash_was) {
        g.flash_was = 1;
        g.flash_owner = a->super_flash ? 0 : 1;
        g.flash_slot = g.ring.count;
        for (int s = 0; s < 2; s++)
            g.ring.rows[s][g.ring.count % TRAINING_RING_FRAMES] = TrainingFrameEntry{12, 0, 0, 0};
        g.ring.count++;
        g.gathered++;
        g.ring.version++;
        return 1;
    }
    if (!flash && g.flash_was) {
        g.flash_was = 0;
        const int owner = g.flash_owner & 1;
        const FighterView* o = fighter_view(owner);
        const FighterView* other = fighter_view(owner ^ 1);
        const int32_t stop = training_game_hooks.hit_stop_for_strength
                                 ? training_game_hooks.hit_stop_for_strength(o->attack_strength)
                                 : 0;
        const int32_t back = g.ring.count - g.flash_slot;
        if (g.flash_slot >= 0 && back > 0 && back <= TRAINING_RING_FRAMES && stop == other->hit_freeze + 1) {
            g.ring.rows[owner ^ 1][g.flash_slot % TRAINING_RING_FRAMES].code = 13;
            g.ring.version++;
        }
        g.flash_slot = -1;
    }
    return 0;
}

// The throw tech marks: a throw attempt's first active frame is remembered; when, within 63
// frames, the other side's entry of the frame before shows it thrown (6), the remembered
// entry takes 0x40 and the input-log entry that was held then takes the tech mark.
void tech_step(int side) {
    if (g.throw_at[side] < 0) return;
    const int32_t distance = int32_t(g.frame_number - uint32_t(g.throw_at[side]));
    const int32_t back = g.ring.count - g.throw_slot[side];
    if (distance > TECH_WINDOW || back <= 0 || back > TRAINING_RING_FRAMES) {
        g.throw_at[side] = -1;
        return;
    }
    if (g.ring.count < 1 || g.ring.rows[side ^ 1][(g.ring.count - 1) % TRAINING_RING_FRAMES].code != 6)
        return;
    g.ring.rows[side][g.throw_slot[side] % TRAINING_RING_FRAMES].flags |= FLAG_TECH;
    g.ring.version++;
    TrainingInputLog& log = g.log[side];
    int32_t total = 0;
    for (int i = 0; i < log.count && i < TRAINING_INPUT_ENTRIES; i++) {
        total += log.entries[i].held;
        if (total > distance) {
            log.entries[i].tech_mark = 1;
            log.version++;
            break;
        }
    }
    g.throw_at[side] = -1;
}

void ring_step(void) {
    Fighter* a = training_fighter(0);
    Fighter* b = training_fighter(1);
    if (flash_step()) return;
    // A frame of hit stop whose animation has not moved is not a frame of the exchange.
    bool frozen = false;
    for (int s = 0; s < 2; s++) {
        const FighterView* f = fighter_view(s);
        const uint32_t frame = frame_place(f);
        if (f->hit_freeze && frame == g.frame_before[s]) frozen = true;
        g.frame_before[s] = frame;
    }
    if (frozen) return;
    if (free_to_act(a) && free_to_act(b) && !view(a)->hit && !view(b)->hit) {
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
    if (g.pause_frames >= PAUSE_CLEARS) clear_ring();
    g.pause_frames = 0;
    tech_step(0);
    tech_step(1);
    const int slot = g.ring.count;
    for (int s = 0; s < 2; s++) {
        const int32_t was_active = g.action_active[s];
        const int code = classify(s);
        const FighterView* f = fighter_view(s);
        if (f->state[1] == 2 && code == 3 && g.last_code[s] != 3 && !was_active) {
            g.throw_at[s] = int32_t(g.frame_number);
            g.throw_slot[s] = slot;
        }
        if (code != g.runs[s].code) {
            close_run(s);
            g.runs[s] = OpenRun{code, 0, slot};
        }
        g.runs[s].length++;
        g.runs[s].slot = slot;
        TrainingFrameEntry& e = g.ring.rows[s][slot % TRAINING_RING_FRAMES];
        e = TrainingFrameEntry{uint8_t(code), 0, uint16_t(state_flags(s, code)), 0};
        const FighterView* o = view(training_fighter(s ^ 1));
        if (o->hit && o->hit_reaction != 0xFF) e.flags |= FLAG_CONTACT;
        if (o->hit && o->counter_hit) e.flags |= FLAG_COUNTER;
        g.action_mark[s] = (e.flags & FLAG_ACTION) != 0;
        g.last_code[s] = code;
    }
    g.ring.count++;
    g.gathered++;
    g.ring.version++;
}

int cancel_state(int side) {
    Fighter* fighter = training_fighter(side);
    const FighterView* f = view(fighter);
    if (f->state[1] != 0 || free_to_act(fighter) || f->state[2] == 16) return 0;
    if (f->state[2] == 3 && f->state[3] != 3) return 0;
    if (f->state[2] == 14 && f->state[3] == 1 && f->action_timer > 1 &&
        (f->computer ? f->action_timer_2 == 1 : f->action_timer_2 < 2))
        return 3;
    if (!training_game_hooks.fighter_cancel_possible) return 0;
    // A window or free answer does not count in an attack (ground, jump or dodge attack) that
    // has had no active frame yet.
    const bool early = !g.action_active[side] &&
                       (f->state[2] == 5 || f->state[2] == 3 || (f->state[2] == 14 && f->state[3] == 4));
    auto counts = [&](int answer) { return answer != 0 && !(early && (answer == 4 || answer == 5)); };
    if (counts(training_game_hooks.fighter_cancel_possible(fighter, 0))) return 1;
    if (counts(training_game_hooks.fighter_cancel_possible(fighter, 1)) &&
        (!training_game_hooks.fighter_meter_allows_super ||
         training_game_hooks.fighter_meter_allows_super(fighter)))
        return 2;
    return 0;
}

void combo_log_step(void) {
    const int dummy = training_dummy_side();
    const int hits = fighter_view(dummy)->combo_hits;
    const BattleView* b = view(reinterpret_cast<Battle*>(gmem_battle()));
    if (hits > g.last_hits[dummy]) {
        g.last_hit_frame = view(game_state())->match_frames;
        if (b->combo_damage[dummy]) g.last_combo_damage = b->combo_damage[dummy];
    }
    if (hits == 0 && g.last_hits[dummy] > 1)
        log_line("training: a combo of %d hits, %d damage, its last hit at match frame %u",
                 g.last_hits[dummy], g.last_combo_damage, g.last_hit_frame);
    g.last_hits[dummy] = hits;
}

void player_log_step(void) {
    const FighterView* p = fighter_view(training_player_side());
    const uint8_t level = p->state[2];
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
    return &g.boxes[side & 1];
}
const TrainingAttackData* training_attack_data(int side) {
    return &g.attack[side & 1];
}
const TrainingInputLog* training_input_log(int side) {
    return &g.log[side & 1];
}

int training_action_mark(int side) {
    return g.action_mark[side & 1];
}

uint32_t training_cancel_tint(int side) {
    if (!training_cancel_tint_on || !training_overlay_data_on()) return 0;
    const int32_t state = g.cancel[side & 1];
    return state >= 1 && state <= 3 ? CANCEL_TINTS[state] : 0;
}

void training_count_attack(Fighter* fighter, int32_t n) {
    if (view(fighter)->character == 44 && n == 32) return;
    g.attacks[training_side_of(fighter)]++;
}

void training_note_attack_box(Fighter* fighter, int32_t entry, int32_t air) {
    const int side = training_side_of(fighter);
    g.noted_active[side] = 1;
    TrainingThrowBoxes& noted = g.noted[side];
    const FighterView* f = view(fighter);
    Box range;
    if (noted.count < 0 || noted.count >= BOXES_NOTED || entry < 0 ||
        !box_at(f->hit_data, uint32_t(entry), HIT_DATA_BYTES, &range))
        return;
    const int x = f->x + (f->faces_right ? -range.dx : range.dx);
    int y = f->y + range.dy, half_h = range.half_h;
    if (!air) {
        // Ground ranges test only across: a thin strip at the body box's top (48 without one).
        const uint8_t* set = box_indexes(f);
        Box body;
        y = set && set[3] && box_at(f->body_boxes, set[3], BOX_BYTES, &body) ? f->y + body.dy + body.half_h
                                                                             : f->y + 48;
        half_h = 8;
    }
    int32_t* box = noted.boxes[noted.count++];
    box[0] = x - range.half_w;
    box[1] = x + range.half_w;
    box[2] = y + half_h;
    box[3] = y - half_h;
}

void training_note_throw_hold(Fighter* fighter) {
    g.noted_active[training_side_of(fighter)] = 1;
}

void training_note_hit_taken(Fighter*, Fighter* victim) {
    g.hit_note[training_side_of(victim)] = 1;
}

void training_extra_frame(void) {
    g.extra_logic[0]++;
    g.extra_logic[1]++;
}

void training_gather_frame(void) {
    if (!training_overlay_data_on()) {
        g.boxes[0] = g.boxes[1] = TrainingThrowBoxes{};
        g.noted[0] = g.noted[1] = TrainingThrowBoxes{};
        g.hit_note[0] = g.hit_note[1] = 0;
        g.noted_active[0] = g.noted_active[1] = 0;
        g.gathering = 0;
        return;
    }
    if (!g.gathering) {
        clear_attack_and_logs();
        clear_ring();
        g.gathering = 1;
    }
    g.frame_number++;
    const bool training = training_mode_active();
    if (training) combo_log_step();
    attack_step(0);
    attack_step(1);
    input_step(0);
    input_step(1);
    if (training) player_log_step();
    ring_step();
    for (int s = 0; s < 2; s++) {
        // What the side's action did is forgotten once it is free, pauses included.
        if (free_to_act(training_fighter(s))) {
            g.action_active[s] = 0;
            g.air_attack[s] = 0;
        } else if (air_attack(fighter_view(s))) {
            g.air_attack[s] = 1;
        }
        g.cancel[s] = cancel_state(s);
        g.was_contact[s] = fighter_view(s)->hit != nullptr;
        g.levels_before[s] = fighter_view(s)->state[2];
        g.attacks_seen[s] = g.attacks[s];
        g.boxes[s] = g.noted[s];
        g.noted[s] = TrainingThrowBoxes{};
        g.noted_active[s] = 0;
    }
}

int training_snapshot_size(void) {
    return TRAINING_SNAPSHOT_BYTES;
}

void training_snapshot_save(uint8_t* record) {
    memset(record, 0, TRAINING_SNAPSHOT_BYTES);
    memcpy(record, &g, sizeof g);
}

void training_snapshot_restore(const uint8_t* record) {
    const uint32_t restores = g.restores;
    memcpy(&g, record, sizeof g);
    g.restores = restores + 1;
    raise_versions(int32_t((restores + 1) << 20));
}

void training_data_reset(void) {
    const uint32_t restores = g.restores;
    const int32_t ring = g.ring.version;
    int32_t attack[2] = {g.attack[0].version, g.attack[1].version};
    int32_t logs[2] = {g.log[0].version, g.log[1].version};
    g = PanelRecords{};
    g.restores = restores;
    clear_ring();
    g.ring.version = ring + 1;
    for (int s = 0; s < 2; s++) {
        g.attack[s].version = attack[s] + 1;
        g.log[s].version = logs[s] + 1;
    }
}

void training_panels_forget(void) {
    g = PanelRecords{};
    clear_ring();
    for (ExtentCache& cache : g_extents)
        cache = ExtentCache{};
}
