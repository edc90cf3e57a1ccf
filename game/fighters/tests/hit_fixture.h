#pragma once
// The hit tests' fighters: builder fighters with three hurt boxes on every frame of bank 0 and
// frames that attack, loaded on both sides and standing, so that touches happen where a test
// places them.
#include "game/fighters/hit.h"
#include "game/fighters/tests/fighter_fixture.h"

enum : uint32_t {
    ANIM_ATTACKS = 70,     // bank 0: frames that attack with hit row 1, hurt set 1
    ANIM_UNHITTABLE = 71,  // bank 0: hurt set 0
    ANIM_UNTOUCHABLE = 72, // bank 0: defence kind 0xFF
    ANIM_HEAD_ONLY = 73,   // bank 0: hurt set 2 (the head box alone)
};

// Launch row 0 (every air reaction's both launches in zeroed data): up at 2.0, falling by 0.5
// a frame, back at 1.0. After kit_reset, before the fighters are made.
inline void put_launch_row() {
    std::vector<uint8_t> rows = kit_table_bytes("launch_speed_table");
    const int32_t row[4] = {0x10000, 0, 0x20000, -0x8000};
    memcpy(rows.data(), row, sizeof row);
    ASSERT_TRUE(kit_fill_table("launch_speed_table", rows.data(), rows.size()));
}

// A fighter with three hurt boxes (head, body, legs) on every frame, and frames that
// attack: hit row 1 reaches 30 forward at height 50, 20 wide and 10 high either side.
inline KitFighter boxer(int character) {
    KitFighter k = kit_fighter_standard(character);
    k.hurt_sets = {KitHurtSet{{1, 0, 0}, 1, 1}, KitHurtSet{{1, 1, 1}, 1, 1}, KitHurtSet{{1, 0, 0}, 1, 1}};
    k.hurt_boxes[0] = {KitBox{}, KitBox{0, 80, 10, 10}};
    k.hurt_boxes[1] = {KitBox{}, KitBox{0, 40, 16, 30}};
    k.hurt_boxes[2] = {KitBox{}, KitBox{0, 10, 16, 10}};
    for (auto& bank : k.banks)
        for (KitAnimation& a : bank)
            for (KitFrame& f : a.frames)
                f.hurt_set = 1;
    while (k.banks[1].size() < 50) // the reactions' and guards' animations of bank 1
        k.banks[1].push_back(k.banks[1][0]);
    for (KitFrame& f : k.banks[0][ANIM_ATTACKS].frames)
        f.attack = 1;
    for (KitFrame& f : k.banks[0][ANIM_UNHITTABLE].frames)
        f.hurt_set = 0;
    for (KitFrame& f : k.banks[0][ANIM_UNTOUCHABLE].frames)
        f.tail[1] = 0xFF;
    for (KitFrame& f : k.banks[0][ANIM_HEAD_ONLY].frames)
        f.hurt_set = 2;
    k.hits[1].hit_id = 5;
    k.hits[1].tail[3] = 2; // the juggle limit
    return k;
}

// A boxer whose attacks knock out: both fighters hittable on every frame, the common attacks
// hitting with row 1 on every touching frame (damage 2, 100 to 300 by the attacker's level),
// with a short hit-stop and no stun.
inline KitFighter knockout_boxer(int character) {
    KitFighter k = boxer(character);
    k.hits[1].damage = 2;
    k.hits[1].freeze_row = 3;    // three frames of hit-stop either side
    k.hits[1].hit_id = 0x81;     // never held: each touching frame hits
    k.hits[1].stun_points = 255; // no dizzy: a dizzied fighter cannot be hit
    return k;
}

class HitBoxes : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        reset_records();
        kit_load_fighter(0, boxer(3));
        kit_load_fighter(1, boxer(12));
        for (int side = 0; side < 2; ++side) {
            fighter(side)->collides = 1;
            anim_set_fighter(record(side), 0, 0);
        }
    }
    static void place(int side, int16_t x, int16_t y = 0, int faces_right = 0) {
        fighter(side)->x_fixed = int32_t(uint32_t(uint16_t(x)) << 16);
        fighter(side)->y_fixed = int32_t(uint32_t(uint16_t(y)) << 16);
        fighter(side)->faces_right = uint8_t(faces_right);
    }
    static uint16_t contact_word(int side, int record, int word) {
        uint16_t w;
        memcpy(&w, reinterpret_cast<uint8_t*>(fighter(side)->contacts) + 8 * record + 2 * word, 2);
        return w;
    }
};
