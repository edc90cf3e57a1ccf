/*
 * Redirects an access that a shot or an object makes through a Fighter field to the bytes of a
 * later record, while object_ratio works from a row number instead. The address is first looked up
 * in the pools through index_in, and one found in no searched pool is taken for a Fighter and uses
 * its own field. Otherwise the index picks a later slot, with separate handling near the pool's
 * end, where no such slot exists. Unexpected cases go to port_check_failed, which only logs, so
 * each function still chooses its own result.
 */
#include "runtime/shims.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/bytes.h"
#include "base/run_words.h"
#include <stddef.h>
#include <string.h>

enum : uint32_t {
    LAST_SHOT = SHOT_COUNT - 1,
    LAST_OBJECT = OBJECT_COUNT - 1,
    THROW_ROW = 1492,
    THROW_RATIO = 360,
    CHECK_REPORTS_MAX = 64, // a case repeated every frame is not logged for ever
};

// One count shared by all cases and never lowered: after 64 lines every further report is dropped
// until the program restarts.
static uint32_t g_reports;

void port_check_failed(const char* text) {
    if (g_reports >= CHECK_REPORTS_MAX) return;
    ++g_reports;
    log_line("past a slot, a case never seen: %s (frame %llu)", text, (unsigned long long)app_loop_frames());
}

// Accepts an address anywhere inside a record, not just its start: with a stride of 496, first +
// 500 gives index 1.
static int index_in(const void* address, const uint8_t* first, uint32_t stride, uint32_t count) {
    uintptr_t at = uintptr_t(address), base = uintptr_t(first);
    // The lower bound must be tested first, since the unsigned subtraction would wrap for an
    // address below the pool.
    if (at < base || at - base >= uintptr_t(stride) * count) return -1;
    return int((at - base) / stride);
}

int gmem_shot_index(const void* address) {
    return index_in(address, gmem_shot(0), SHOT_STRIDE, SHOT_COUNT);
}
static int object_index(const void* address) {
    return index_in(address, gmem_object(0), OBJECT_STRIDE, OBJECT_COUNT);
}

static uint8_t* shot(int i) {
    return gmem_shot(i);
}
static uint8_t* player_1(void) {
    return gmem_fighter(0);
}

void gmem_set_contact(void* record, uint8_t value) {
    int c = gmem_shot_index(record);
    if (c < 0) {
        static_cast<Fighter*>(record)->contact = value;
        return;
    }
    // No shot follows the last one, so its contact value is dropped.
    if (c == int(LAST_SHOT)) return;
    uint8_t* leader = shot(c + 1) + 0x20;
    uint64_t word;
    memcpy(&word, leader, 8);
    // Only an empty leader word, or one already marked by an earlier contact, may be overwritten;
    // any other value is kept.
    if (word != 0 && word != CONTACT_DEFENDED) {
        port_check_failed(
            "a parry or a just defend: a projectile's contact over the next projectile's leader, "
            "which is set");
        return;
    }
    // The report does not stop the store: the full eight-byte word becomes CONTACT_DEFENDED
    // whatever value was passed.
    if (value != CONTACT_DEFENDED)
        port_check_failed("a parry or a just defend: a projectile's contact other than CONTACT_DEFENDED");
    word = CONTACT_DEFENDED;
    memcpy(leader, &word, 8);
}

// A byte of a Fighter field: its own for a Fighter; for shot c the byte the console reached in
// shot c + 1, or in player 1's Fighter after the last shot.
static uint8_t shot_spilled_byte(const void* record, uint32_t field, uint32_t in_next_shot,
                                 uint32_t in_player) {
    // Objects are not looked up here, so record must be a Fighter or a shot.
    int c = gmem_shot_index(record);
    if (c < 0) return static_cast<const uint8_t*>(record)[field];
    return c == int(LAST_SHOT) ? player_1()[in_player] : shot(c + 1)[in_next_shot];
}

uint8_t gmem_knockout_stage(const void* record) {
    return shot_spilled_byte(record, offsetof(Fighter, knockout_stage), 0x8F, 0x6F);
}

uint8_t gmem_no_stun(const void* record) {
    return shot_spilled_byte(record, offsetof(Fighter, no_stun), 0x8E, 0x6E);
}

uint8_t gmem_chained(const void* record) {
    const int c = gmem_shot_index(record);
    if (c < 0) return static_cast<const Fighter*>(record)->chained;
    uint64_t word;
    // The whole word is tested, so a link to another record in Fighter.next counts as chained for
    // the last shot.
    memcpy(&word, c == int(LAST_SHOT) ? player_1() + offsetof(Fighter, next) : shot(c + 1) + 64, 8);
    return word != 0;
}

// The place of a Fighter field for a record: its own, or where a shot's or an object's access
// landed (objects spill into the next object, the last one into shot 0).
static uint8_t* spilled_place(const void* record, uint32_t field, uint32_t shot_next, uint32_t shot_player,
                              uint32_t object_next, uint32_t object_shot) {
    // The returned place may belong to another live record, so a write through it changes that
    // record. For floor_y, shot 5 gives shot 6 + 0xA6, and object 299 gives shot 0 + 0x76.
    int c = gmem_shot_index(record);
    if (c >= 0) return c == int(LAST_SHOT) ? player_1() + shot_player : shot(c + 1) + shot_next;
    int f = object_index(record);
    if (f >= 0) return f == int(LAST_OBJECT) ? shot(0) + object_shot : gmem_object(f + 1) + object_next;
    return const_cast<uint8_t*>(static_cast<const uint8_t*>(record)) + field;
}

uint16_t* gmem_contact_point(void* record) {
    return reinterpret_cast<uint16_t*>(
        spilled_place(record, offsetof(Fighter, box_test), 0xAC, 0x8C, 0x120, 0x7C));
}

uint16_t gmem_floor_height(const void* record) {
    return bytes_le16(spilled_place(record, offsetof(Fighter, floor_y), 0xA6, 0x86, 0x11A, 0x76));
}

// *out counts only when 1 is returned; on 0 it may hold an interim value or be left unwritten.
int dust_cloud(const void* record, uint8_t* out) {
    int c = gmem_shot_index(record);
    int f = c < 0 ? object_index(record) : -1;
    if (c < 0 && f < 0) {
        *out = static_cast<const Fighter*>(record)->side;
        return 1;
    }
    if (c >= 0) {
        *out = static_cast<const Fighter*>(record)->side;
        // The byte lies three shots on, so 28 is the last index that stays in the pool (28 + 3 =
        // 31).
        if (c <= 28) {
            uint64_t word;
            memcpy(&word, shot(c + 3) + 0xE0, 8);
            if (word) {
                port_check_failed(
                    "dust_cloud: a projectile's side, on a set base_matrix of the projectile three on");
                return 0;
            }
            *out = 0;
            return 1;
        }
        if (c == 29 || c == 31) {
            port_check_failed(
                "dust_cloud: projectile 29's or 31's side, on player 1's graphics or move reference");
            return 0;
        }
        *out = player_1()[0x28C];
        return 1;
    }
    // Objects reach four records on: 295 reads object 299, while 297, 298 and 299 run over into
    // shots 0, 1 and 2.
    if (f < 296) {
        *out = gmem_object(f + 4)[0x54];
        return 1;
    }
    switch (f) {
    case 296:
        port_check_failed("dust_cloud: layer object 296's side, on the lists' last[3] reference");
        return 0;
    case 297:
        *out = shot(0)[0x15C];
        return 1;
    case 298:
        *out = shot(1)[0x11C];
        return 1;
    default:
        *out = shot(2)[0xA8];
        return 1;
    }
}

uint8_t gmem_last_shot_no_winner_computer(void) {
    return shot(LAST_SHOT)[0x169];
}

uint8_t gmem_last_shot_no_winner_flags(void) {
    return shot(LAST_SHOT)[0x16B];
}

int object_ratio(int row, uint32_t* out) {
    *out = 0;
    if (row == 0 || row == 1) {
        memcpy(out, gmem_fighter(row) + 0xAC, 4);
        return 1;
    }
    // Expected rows without a ratio: they return 0 without using up a report.
    if (row >= 2 && row <= 4) return 0;
    if (row >= 5 && row <= 10) {
        // Row 5 is the table's first row; row 10 reads at 1492 * 5 + 360 = 7820 bytes.
        memcpy(out, gmem_throw_table() + THROW_ROW * uint32_t(row - 5) + THROW_RATIO, 4);
        return 1;
    }
    port_check_failed("object_ratio: a fighter by a number never seen");
    return 0;
}
