// The fighter modules' test fixture: the module fighter against a builder fighter, slots run a
// frame at a time, shots and effects found, button words fed and random draws counted.
#include "game/testkit/kit_module.h"
#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <math.h>
#include <string.h>

namespace {

// Puts a fighter module on side 0 against a builder fighter, either slot by slot on the records in
// game memory or through whole harness fights. For slot tests, kit_module_begin readies the pools
// and modules, kit_module_load fills both records, and the start, button and feed helpers write
// the state that the next slot or check reads. For fights, the script makers hand words, options
// and a before-frame hook to the harness instead. Both ways share the records in game memory, so a
// kit_reset ends whatever was set up before it.
Fighter* side_record(int side) {
    return reinterpret_cast<Fighter*>(gmem_fighter(side & 1));
}

} // namespace

KitFightOptions kit_module_fight_options(void) {
    KitFightOptions options;
    options.module[0] = 1;
    return options;
}

KitFighter kit_module_fighter(int character) {
    KitFighter k = kit_fighter_standard(character);
    // Five frames are needed for the indexing below: the cues go on the third and fourth frames,
    // and a fifth still plays after them before the animation ends.
    k.banks[2] = kit_animations(60, 5, 3, -1, 1);
    for (KitAnimation& a : k.banks[2]) {
        a.frames[2].cue = 2;
        a.frames[2].mark = 2;
        a.frames[3].cue = 4;
    }
    k.object_animations = kit_animations(16, 3);
    k.boxed_animations = k.object_animations;
    return k;
}

std::vector<uint16_t> kit_module_commands(int faces_right) {
    std::vector<uint16_t> words;
    for (const char* m : {"n",    "qcf+P",           "n",        "b db d df+P",
                          "n",    "d d f d df+K",    "f",        "charge b f+P",
                          "n",    "charge d u+K",    "n",        "hcf+HP",
                          "u+HP", "f df d db b+P",   "d+MK",     "360+P",
                          "n",    "f df d db b f+K", "d db b+K", "b"}) {
        // The "n" entries let go of everything between commands, so that a button of the last
        // command counts as newly pressed in the next.
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    return words;
}

namespace {

// Both fighters' health whole before every fight frame (a write into game memory, so that a
// loaded state goes on alike).
void keep_health(int) {
    for (int side = 0; side < 2; ++side) {
        FighterView* f = view(side_record(side));
        f->health = f->max_health;
    }
}

// The meter side 0 starts a module fight's script with (the script's before_frame).
uint16_t g_script_meter;
// The hook is given just the frame number, so the meter reaches it through g_script_meter. It is
// written at frame 0 alone; meter gained or spent later in the fight stays.
void set_script_meter(int frame) {
    if (frame == 0) view(side_record(0))->meter = g_script_meter;
}

} // namespace

KitFightScript kit_module_fight_script(const KitFighter& fighter, uint16_t meter) {
    KitFightScript script;
    script.fighters[0] = fighter;
    script.fighters[1] = kit_fighter_standard(12);
    script.options = kit_module_fight_options();
    // One global serves every script made here: run a script before making another with a
    // different meter, or the first starts with the second's.
    g_script_meter = meter;
    script.before_frame = set_script_meter;
    return script;
}

KitFightScript kit_module_round(int character, int opponent, int frames) {
    KitFightScript script;
    script.fighters[0] = kit_module_fighter(character);
    script.fighters[1] = kit_fighter_standard(opponent);
    script.options = kit_module_fight_options();
    script.options.computer[1] = 1;
    const std::vector<uint16_t> commands = kit_module_commands(1);
    // Whole passes are appended until there are enough words, then the surplus is cut: with a pass
    // of 400 words, 1000 frames grow to 1200 and are cut to 1000. A negative count is taken as 0
    // before the cast to size_t, which would otherwise make it enormous. The loop ends only
    // because a pass is never empty.
    while (script.words[0].size() < size_t(frames > 0 ? frames : 0))
        script.words[0].insert(script.words[0].end(), commands.begin(), commands.end());
    script.words[0].resize(size_t(frames > 0 ? frames : 0));
    script.before_frame = keep_health;
    return script;
}

// Call it after kit_reset, not before: the reset zeroes game memory and the object kind table, and
// puts every fighter back on its plain row.
void kit_module_begin(void) {
    obj_shot_pool_init();
    obj_pool_init();
    fighter_install_modules();
}

void kit_module_load(const KitFighter& fighter, int opponent) {
    obj_fighter_reset(0);
    obj_fighter_reset(1);
    kit_load_fighter(0, fighter);
    kit_load_fighter(1, kit_fighter_standard(opponent));
    kit_use_module(fighter.character);
    // Levels are set after both loads, so the pair starts at (1, 0, 0, 0) whatever loading left
    // there. The facing below is written for side 0 alone.
    fighter_set_levels(side_record(0), 1, 0, 0, 0);
    fighter_set_levels(side_record(1), 1, 0, 0, 0);
    FighterView* f = view(side_record(0));
    f->faces_right = 1;
    f->opponent_on_right = 1;
}

void kit_module_screen(int16_t left, int16_t right) {
    StageScreenView* screen = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
    screen->scroll = 0;
    screen->scroll_left = left;
    screen->scroll_right = right;
}

void kit_module_buttons(uint16_t held, uint16_t before, uint16_t pressed_before) {
    FighterView* f = view(side_record(0));
    // Pressed means held now and not the frame before. With held 0x0010 and before 0x0001, pressed
    // is 0x0010, released 0x0001 and changed 0x0011. The array's order is the order of the six
    // words in the record, since it is copied there whole.
    const uint16_t pressed = uint16_t(held & ~before);
    const uint16_t words[6] = {
        held, before, pressed, pressed_before, uint16_t(before & ~held), uint16_t(held ^ before)};
    memcpy(f->pad_buttons, words, sizeof words);
    memcpy(f->buttons, words, sizeof words);
    memcpy(f->buttons_by_position, words, sizeof words);
}

// r3 comes last in the arguments although it is the level right after r2.
void kit_module_start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3) {
    fighter_set_levels(side_record(0), 1, 0, r2, r3);
    FighterView* f = view(side_record(0));
    f->move_number = move;
    f->attack_strength = strength;
}

int kit_module_run_while_in_move(void (*slot)(Fighter*), int frames) {
    FighterView* f = view(side_record(0));
    // The starting r2 is kept, so the loop ends as soon as a slot call changes one of the first
    // three levels; r3 may change freely. The call that leaves the move is counted: if the fifth
    // one does, the result is 5. A fighter not at (1, 0) to begin with gives 0 and the slot is
    // never called.
    const uint8_t r2 = f->state[2];
    int n = 0;
    while (n < frames && f->state[0] == 1 && f->state[1] == 0 && f->state[2] == r2) {
        slot(side_record(0));
        ++n;
    }
    return n;
}

void kit_module_feed_held(const std::vector<uint16_t>& held, void (*check)(Fighter*)) {
    FighterView* f = view(side_record(0));
    // Nothing is held before the first word, so its buttons all count as pressed. For held words
    // 0x10, 0x10, 0 the pressed words are 0x10, 0, 0 and the pressed-before words 0, 0x10, 0.
    uint16_t before = 0, pressed_before = 0;
    for (uint16_t w : held) {
        kit_module_buttons(w, before, pressed_before);
        f->held_for_moves = w;
        pressed_before = uint16_t(w & ~before);
        before = w;
        check(side_record(0));
        // Looked at after the check, so the words left over cannot disturb the move that just
        // began.
        if (f->state[2] == 7 || f->state[2] == 8) return;
    }
}

std::vector<Fighter*> kit_module_shots(uint32_t kind, int variant) {
    std::vector<Fighter*> out;
    // Gives at most 64 records; a negative variant matches every number.
    for (Shot* s = obj_first_shot(SHOT_LIST_BYTE); s && out.size() < 64; s = s->next) {
        Fighter* shot = reinterpret_cast<Fighter*>(s);
        if (view(shot)->routine == kind && (variant < 0 || view(shot)->number == variant))
            out.push_back(shot);
    }
    return out;
}

void kit_module_run_kind(void* record) {
    Object* object = static_cast<Object*>(record);
    const uint32_t kind = view(object)->routine;
    // The range test has to come first, as it guards the table index. An empty entry is skipped.
    if (kind < OBJECT_KINDS && ObjectKindTable[kind]) ObjectKindTable[kind](object, kind);
}

int kit_module_effects(uint32_t kind) {
    int n = 0, seen = 0;
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    // The walk stops after OBJECT_COUNT records, so a list linked into a ring still ends.
    for (const Object* o = lists->first[3]; o && seen < int(OBJECT_COUNT); o = view(o)->next, ++seen)
        n += view(o)->routine == kind;
    return n;
}

KitStartedMove kit_module_motion_starts(const KitFighter& fighter, const char* motion, uint16_t meter,
                                        int frames) {
    // Starts from a clean program, so anything the caller had loaded is gone afterwards.
    kit_reset();
    KitFight fight(fighter, kit_fighter_standard(12), kit_module_fight_options());
    if (!fight.ready()) return KitStartedMove{0, 0, 0xFFFF};
    FighterView* f = fight.fighter(0);
    f->groove = 0;
    f->meter = meter;
    // Set to a value that stands for no move, so that a number written during the fight can be
    // told from none.
    f->move_number = 0xFFFF;
    fight.press(0, kit_motion(motion, fight.faces_right(0)));
    int started = 0;
    for (int i = 0; i < frames && !started; ++i) {
        fight.run(1);
        // The loop stops in the very frame a move begins, before later frames can change r2 or the
        // move number. When none begins, ready is still 1, so a caller has to look at r2 as well.
        started = f->state[2] == 7 || f->state[2] == 8;
    }
    return KitStartedMove{1, f->state[2], f->move_number};
}

int kit_fill_quick_sines(void) {
    int32_t sines[256];
    // Index i stands for i/256 of a turn: 32 gives 46341, 64 gives 65536 and 192 gives -65536.
    // Rounding, not truncation, keeps the near-zero sine at 128 at exactly 0.
    for (int i = 0; i < 256; ++i)
        sines[i] = int32_t(lround(sin(double(i) * 3.14159265358979323846 / 128.0) * 65536.0));
    return game_data_test_fill_table(game_table_quick_sines(), sines, sizeof sines);
}
