#pragma once
// The fighter tests' fixture: a fresh program (the kit's reset) with the stand-ins' calls told
// to one log, and fighters made by the fighter-data builder.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_sprite.h"
#include "game/testkit/kit.h"
#include "game/testkit/kit_fighter.h"
#include "game/fighters/fighters_hooks.h"
#include "game/training/training.h"
#include "runtime/anim.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string.h>
#include <string>
#include <vector>

inline std::vector<std::string>& fighter_calls(void) {
    static std::vector<std::string> calls;
    return calls;
}
inline void fighter_note(const char* call) {
    fighter_calls().push_back(call);
}

// The effect objects of a kind on the effects' list 3.
inline int effects_of_kind(uint32_t kind) {
    int n = 0;
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    for (const Object* o = lists->first[3]; o && n < 300; o = view(o)->next)
        n += view(o)->routine == kind;
    return n;
}

// Answers a test gives in the training's place.
struct TrainingAnswers {
    int given;
    int counter_direction;
    int tech;
};
inline TrainingAnswers& training_answers(void) {
    static TrainingAnswers answers;
    return answers;
}

class FighterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit_reset();
        fighter_calls().clear();
        // The training's answers a test sets (training_answer_given: the set answer, else the
        // training's own), and its built steps told like the stand-ins' calls.
        training_answers() = TrainingAnswers{};
        fighters_hooks.training_counter_direction = [](Fighter* f) {
            return training_answers().given ? training_answers().counter_direction
                                            : training_counter_direction(f);
        };
        fighters_hooks.training_tech = [](Fighter* f) {
            return training_answers().given ? training_answers().tech : training_tech(f);
        };
        fighters_hooks.training_draw_tech_bit = [](Fighter* f) {
            fighter_note("training_draw_tech_bit");
            training_draw_tech_bit(f);
        };
        fighters_hooks.training_life_managed = [](int side) {
            fighter_note("training_life_managed");
            return training_life_managed(side);
        };
        fighters_hooks.training_spawn_hook = [](Fighter* f) {
            fighter_note("training_spawn_hook");
            training_spawn_hook(f);
        };
        fighters_hooks.training_note_attack_box = [](Fighter* f, int32_t entry, int32_t air) {
            fighter_note("training_note_attack_box");
            training_note_attack_box(f, entry, air);
        };
        fighters_hooks.training_note_hit_taken = [](Fighter* attacker, Fighter* victim) {
            fighter_note("training_note_hit_taken");
            training_note_hit_taken(attacker, victim);
        };
        fighters_hooks.training_note_throw_hold = [](Fighter* f) {
            fighter_note("training_note_throw_hold");
            training_note_throw_hold(f);
        };
    }
    void TearDown() override {
        disc_.reset();
        kit_reset();
    }
    static int count(const char* call) {
        return int(std::count(fighter_calls().begin(), fighter_calls().end(), call));
    }
    static GameStateView* game() { return view(game_state()); }
    static Fighter* record(int side) { return reinterpret_cast<Fighter*>(gmem_fighter(side)); }
    static FighterView* fighter(int side) { return view(record(side)); }
    static BattleView* battle() { return view(reinterpret_cast<Battle*>(gmem_battle())); }
    // Feeds side 0's command check (check) a frame at a time: each held word becomes the six
    // button words of a fighter facing right with its opponent on the right (raw, by-facing and
    // by-position words agree) and its held-for-moves word; stops once a special or super began.
    static void feed_held(const std::vector<uint16_t>& held, void (*check)(Fighter*)) {
        FighterView* f = fighter(0);
        uint16_t before = 0, pressed_before = 0;
        for (uint16_t w : held) {
            const uint16_t pressed = uint16_t(w & ~before);
            const uint16_t words[6] = {
                w, before, pressed, pressed_before, uint16_t(before & ~w), uint16_t(w ^ before)};
            memcpy(f->pad_buttons, words, sizeof words);
            memcpy(f->buttons, words, sizeof words);
            memcpy(f->buttons_by_position, words, sizeof words);
            f->held_for_moves = w;
            before = w;
            pressed_before = pressed;
            check(record(0));
            if (f->state[2] == 7 || f->state[2] == 8) return;
        }
    }
    // A disc folder with the start-up files, made once a test.
    KitDisc& disc() {
        if (!disc_) {
            disc_ = std::make_unique<KitDisc>();
            disc_->put_start_up_files();
        }
        return *disc_;
    }
    // Both records reset (side bytes set, opponents bound) as the match set-up leaves them.
    // The random pair, and the draws made since a pair was kept (up to 64; the pair must be of a
    // long cycle, as 0x1234's is).
    static uint16_t random_pair() { return kit_random_pair(); }
    static void set_random(uint16_t pair) { kit_set_random(pair); }
    static int draws_since(uint16_t kept) { return kit_draws_since(kept, 64); }
    static void reset_records() {
        obj_fighter_reset(0);
        obj_fighter_reset(1);
    }
    // A builder fighter on the disc, chosen for a side and loaded and bound by the engine.
    void load(int side, const KitFighter& f) {
        kit_put_fighter(disc(), f);
        kit_set_character(f.character, KitCharacter{});
        fighter(side)->next_character = uint8_t(f.character);
        fighter_load_character_files(record(side));
    }

  private:
    std::unique_ptr<KitDisc> disc_;
};
