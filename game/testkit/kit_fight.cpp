// The two-fighter harness: battle mode between two builder fighters under scripted pads.
#include "game/testkit/kit_fight.h"
#include "runtime/anim.h"
#include "game/effects/matchobj.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighters_hooks.h"
#include "game/flow/flow.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include <algorithm>
#include <deque>
#include <string.h>

namespace {

// Sets up a battle between two builder fighters and plays it frame by frame. The KitFight
// constructor fills the disc, the tables and the game state through start_fight, then runs frames
// until both fighters stand ready; press and hold queue button words, and run feeds them to the
// game through next_pads. The queues, the disc and the rules live in one shared Harness, so one
// fight can exist at a time. A second part chooses the routine rows that the fighters' dispatchers
// use. The determinism checks replay a script by loop frame instead of using the queues.
enum : uint16_t {
    UP = 1,
    DOWN = 2,
    LEFT = 4,
    RIGHT = 8,
};

enum : uint32_t {
    SETTINGS_LAYOUT_ROWS = 32, // a 16-byte button layout row a pad from this Settings byte
    SETTINGS_LAYOUT_ROW = 16,
    RANDOM_CYCLE_CAP = 70000,
};

// Held outside KitFight because next_pads is a plain function handed to the frame loop and has no
// object to read from.
struct Harness {
    std::unique_ptr<KitDisc> disc;
    std::deque<uint16_t> words[2];
    // The random state that random_draws counts from, taken when the entry into the fight ends and
    // again at clear_draws.
    uint16_t random_kept = 0;
    uint32_t rules = RULES_ORDINARY;
};
Harness& harness(void) {
    static Harness h;
    return h;
}

KitPads next_pads(uint64_t) {
    // Set again on every frame, so the fight's rules apply whatever the frame before left there.
    port_rules = harness().rules;
    KitPads pads = {{0, 0}};
    for (int side = 0; side < 2; ++side) {
        std::deque<uint16_t>& q = harness().words[side];
        // A side whose queue has run out has no buttons pressed, while the other side goes on with
        // its own.
        if (q.empty()) continue;
        pads.player[side] = kit_port_word(q.front());
        q.pop_front();
    }
    return pads;
}

GameStateView* game(void) {
    return view(game_state());
}

// Directions by facing: f and b become right and left, or left and right.
uint16_t direction_of(const std::string& d, int faces_right) {
    // The bits depend on the facing: df is 10 (down and right) for a fighter facing right and 6
    // (down and left) for one facing left. Letters other than u, d, f and b add nothing.
    const uint16_t forward = faces_right ? RIGHT : LEFT, back = faces_right ? LEFT : RIGHT;
    uint16_t w = 0;
    for (char c : d) {
        if (c == 'u') w |= UP;
        if (c == 'd') w |= DOWN;
        if (c == 'f') w |= forward;
        if (c == 'b') w |= back;
    }
    return w;
}

// The whole name has to match. P and K are the same bits as LP and LK, PP is LP with MP, and an
// empty or unknown name gives 0.
uint16_t button_of(const std::string& b) {
    struct Name {
        const char* name;
        uint16_t bits;
    };
    static const Name names[] = {{"LP", 0x100},  {"MP", 0x200}, {"HP", 0x400}, {"LK", 0x10},  {"MK", 0x20},
                                 {"HK", 0x40},   {"P", 0x100},  {"K", 0x10},   {"PP", 0x300}, {"KK", 0x30},
                                 {"PPP", 0x700}, {"KKK", 0x70}, {"S", 0x8000}, {"T", 0x4000}};
    for (const Name& n : names)
        if (b == n.name) return n.bits;
    return 0;
}

// The directions a token stands for.
std::vector<std::string> directions_of(const std::string& token) {
    if (token == "qcf") return {"d", "df", "f"};
    if (token == "qcb") return {"d", "db", "b"};
    if (token == "dp") return {"f", "d", "df"};
    if (token == "rdp") return {"b", "d", "db"};
    if (token == "hcf") return {"b", "db", "d", "df", "f"};
    if (token == "hcb") return {"f", "df", "d", "db", "b"};
    if (token == "360") return {"f", "df", "d", "db", "b", "ub", "u", "uf"};
    // One empty direction, not an empty list, so that n still takes up a step with the stick at
    // rest.
    if (token == "n") return {""};
    return {token};
}

void start_fight(const KitFighter& first, const KitFighter& second, const KitFightOptions& o) {
    Harness& h = harness();
    h.words[0].clear();
    h.words[1].clear();
    h.rules = port_rules = o.rules;
    // The new folder is made the game's folder before the KitDisc it replaces is destroyed.
    h.disc = std::make_unique<KitDisc>();
    h.disc->put_start_up_files();
    for (const KitFighter* f : {&first, &second}) {
        kit_put_fighter(*h.disc, *f);
        kit_set_character(f->character, KitCharacter{});
    }
    kit_point_speeds(0, first);
    kit_point_speeds(1, second);
    // The table is read whole, changed at the 16-bit entries 424 to 427 and 432 to 435, and put
    // back whole; the factor 2 turns an entry number into bytes.
    std::vector<uint8_t> hud = kit_table_bytes("match_hud_data");
    const int16_t seconds[4] = {79, 59, 49, 39}, times[4] = {30, 60, 99, 99};
    memcpy(hud.data() + 2 * 424, seconds, sizeof seconds);
    memcpy(hud.data() + 2 * 432, times, sizeof times);
    kit_fill_table("match_hud_data", hud.data(), hud.size());
    // Rows go by character, not by side: when both sides play the same character, asking for the
    // module on one side gives it to both. Modules asked for earlier stay in use until
    // kit_use_plain_rows.
    for (int side = 0; side < 2; ++side)
        if (o.module[side]) kit_use_module((side ? second : first).character);
    if (o.common_attacks) kit_use_common_attacks();
    kit_run_frames(7); // the boot, to the attract task
    // A negative stage leaves the number that the boot set.
    if (o.stage >= 0) gmem_stage_number()[0] = uint8_t(o.stage);
    // Battle mode's fight stage from its scene set-up, both members chosen.
    GameStateView* g = game();
    g->mode_flags = MODE_FLAGS_GAME;
    const uint8_t battle[4] = {2, 1, 2, 2};
    memcpy(g->mode, battle, 4);
    memset(g->phase, 0, 4);
    g->round = 0;
    g->time_limit = 3; // no clock: a harness round ends only when a test ends it
    g->clock_speed = 1;
    g->parts_kept = 0;
    // Bit 0 stands for side 0 and bit 1 for side 1, and a computer side is left out: two players
    // give 3, a computer on side 1 gives 1.
    g->players_in = g->players_entered = uint8_t((o.computer[0] ? 0 : 1) | (o.computer[1] ? 0 : 2));
    const uint16_t identity[6] = {0, 1, 2, 3, 4, 5};
    for (int side = 0; side < 2; ++side) {
        // Each of the six entries names itself, so the attack buttons reach the fight in the order
        // that kit_port_word gives them. The last 4 bytes of the row are not touched.
        memcpy(gmem_settings() + SETTINGS_LAYOUT_ROWS + SETTINGS_LAYOUT_ROW * side, identity,
               sizeof identity);
        FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
        f->next_character = uint8_t((side ? second : first).character);
        f->team[0] = f->next_character;
        f->team_size = 1;
        f->team_groove = o.groove[side];
        f->next_ratio_extra = o.ratio[side];
        f->computer = uint8_t(o.computer[side]);
        f->player_bit = uint8_t(1 << side);
        f->side = uint8_t(side); // as the selection leaves it
    }
}

// True once the phase is 4 and both fighters are at levels (1, 0), the ones plain_intro sets. The
// constructor waits for this.
int fighting(void) {
    const GameStateView* g = game();
    if (g->phase[0] != 4) return 0;
    for (int side = 0; side < 2; ++side) {
        const FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
        if (f->state[0] != 1 || f->state[1] != 0) return 0;
    }
    return 1;
}

// state[3] tells the first call from the later ones: the first starts the attack and the rest step
// it.
void common_ground_attack(Fighter* fighter) {
    FighterView* f = view(fighter);
    if (f->state[3] == 0) {
        f->state[3] = 1;
        // Punches count from 18 and kicks from 21, each by strength: strength 1 is 19 as a punch
        // and 22 as a kick.
        fighter_start_attack(fighter, 18u + f->attack_strength + 3u * f->attack_is_kick);
        return;
    }
    fighter_attack_step(fighter);
}

} // namespace

namespace {
void (*g_frame_rule)(Fighter*);
int (*g_life_claims)(int);
// Stands in for the training_life_managed hook, so the rule runs whenever the game asks that
// question; the answer still comes from the function that was there before, or is 0 without one.
int claims_after_rule(int side) {
    if (g_frame_rule) g_frame_rule(reinterpret_cast<Fighter*>(gmem_fighter(side & 1)));
    return g_life_claims ? g_life_claims(side) : 0;
}
} // namespace

void kit_fighter_frame_rule(void (*rule)(Fighter* fighter)) {
    // The former hook is kept only when it is not this one. Without the test a second rule would
    // save claims_after_rule as its own successor, and it would call itself without end.
    if (fighters_hooks.training_life_managed != claims_after_rule)
        g_life_claims = fighters_hooks.training_life_managed;
    g_frame_rule = rule;
    // A null rule puts the former hook back.
    fighters_hooks.training_life_managed = rule ? claims_after_rule : g_life_claims;
}

namespace {

// A plain row's intro: it ends at once and the fighter stands (levels (1, 0, 0, 0),
// Fighter.in_intro 0, animation (0, 0)).
void plain_intro(Fighter* fighter) {
    fighter_set_levels(fighter, 1, 0, 0, 0);
    view(fighter)->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}

constexpr FighterRoutine E = fighter_slot_empty;
constexpr FighterRoutine N = fighter_start_normal_attack;
constexpr FighterRoutine G = fighter_start_normal_attack_grounding;

// A plain row: the engine's shared routines alone, the fighter's slot 4 (the shared attack start
// its module names, or none of its own), the slots 8, 10 and 11 that its module fills empty
// (the others null) and an intro that stands at once.
constexpr FighterDescriptor plain(FighterRoutine jump_attack_start, FighterRoutine cpu_special = nullptr,
                                  FighterRoutine reset_inputs = nullptr, FighterRoutine lose_pose = nullptr) {
    // The values fill the descriptor by position, counted from 0: the arguments land in slots 4,
    // 8, 10 and 11. Their order here must follow the order of the struct's members.
    return FighterDescriptor{
        E,           E, plain_intro,  E,        jump_attack_start, E, fighter_slot_never, E,
        cpu_special, E, reset_inputs, lose_pose};
}

// A row's place in the list is its character number, so rows cannot be reordered or left out.
const FighterDescriptor plain_rows[FIGHTER_CHARACTERS] = {
    plain(N),                      // 0
    plain(N),                      // 1
    plain(E),                      // 2
    plain(N),                      // 3
    plain(E),                      // 4
    plain(E),                      // 5
    plain(G),                      // 6
    plain(N),                      // 7
    plain(N),                      // 8
    plain(N),                      // 9
    plain(E),                      // 10
    plain(N),                      // 11
    plain(N),                      // 12
    plain(E),                      // 13
    plain(E),                      // 14
    plain(E),                      // 15
    plain(E),                      // 16
    plain(E),                      // 17
    plain(N),                      // 18
    plain(N),                      // 19
    plain(N),                      // 20
    plain(N, E),                   // 21
    plain(N),                      // 22
    plain(N, E),                   // 23
    plain(E, E, E),                // 24
    plain(N),                      // 25
    plain(N),                      // 26
    plain(E),                      // 27
    plain(N),                      // 28
    plain(N),                      // 29
    plain(N),                      // 30
    plain(E),                      // 31
    plain(G, nullptr, E),          // 32
    plain(E),                      // 33
    plain(N),                      // 34
    plain(E),                      // 35
    plain(E),                      // 36
    plain(N),                      // 37
    plain(E),                      // 38
    plain(N),                      // 39
    plain(N),                      // 40
    plain(N),                      // 41
    plain(N),                      // 42
    plain(N),                      // 43
    plain(E, E),                   // 44
    plain(E),                      // 45
    plain(N),                      // 46
    plain(E, nullptr, nullptr, E), // 47
};

// The rows the kit gives the dispatchers: every fighter's plain row unless a test asked for its
// module, and the common attacks in the empty ground-attack slots when asked.
struct KitRows {
    uint8_t module[FIGHTER_CHARACTERS];
    int common_attacks;
    // Altered copies for the common attacks; the plain rows are constant and the registered ones
    // belong to the modules, so neither is written to.
    FighterDescriptor copies[FIGHTER_CHARACTERS];
    const FighterDescriptor* table[FIGHTER_CHARACTERS];
};
KitRows g_rows;

// Rebuilds the whole table from the flags and hands it to the dispatchers, so each function that
// changes a flag has to call it.
void apply_rows(void) {
    for (uint32_t c = 0; c < FIGHTER_CHARACTERS; ++c) {
        // A module's row is read where the registration keeps it, so that a later registration
        // (the boot's kind set-up runs one) is what the dispatchers see.
        const FighterDescriptor* row = g_rows.module[c] ? fighter_descriptors[c] : &plain_rows[c];
        g_rows.table[c] = row;
        // A row with a ground attack of its own keeps it, even when the common attacks are on.
        if (!g_rows.common_attacks || row->ground_attack != fighter_slot_empty) continue;
        g_rows.copies[c] = *row;
        g_rows.copies[c].ground_attack = common_ground_attack;
        g_rows.table[c] = &g_rows.copies[c];
    }
    fighter_set_descriptor_table(g_rows.table);
}

} // namespace

const FighterDescriptor* kit_plain_row(int character) {
    if (character < 0 || character >= int(FIGHTER_CHARACTERS)) return nullptr;
    return &plain_rows[character];
}

// Drops the common attacks as well as every module, so a test can start from known rows.
void kit_use_plain_rows(void) {
    memset(g_rows.module, 0, sizeof g_rows.module);
    g_rows.common_attacks = 0;
    apply_rows();
}

// Adds to the modules already in use. A number outside the table is ignored.
void kit_use_module(int character) {
    if (character < 0 || character >= int(FIGHTER_CHARACTERS)) return;
    g_rows.module[character] = 1;
    apply_rows();
}

void kit_use_common_attacks(void) {
    g_rows.common_attacks = 1;
    apply_rows();
}

uint32_t kit_port_word(uint16_t buttons) {
    static const struct {
        uint16_t game;
        uint32_t word;
    } attacks[] = {{0x10, 1u << 2},   {0x20, 1u << 1},  {0x40, 1u << 0},
                   {0x100, 1u << 10}, {0x200, 1u << 9}, {0x400, 1u << 8}};
    // The four direction bits move up together and each attack has its own bit: down, right and
    // LP, 0x10A, becomes 0x4A0.
    uint32_t word = uint32_t(buttons & 0xF) << 4;
    for (const auto& a : attacks)
        if (buttons & a.game) word |= a.word;
    if (buttons & 0x8000) word |= 1u << 3;
    if (buttons & 0x4000) word |= 1u << 11; // the second start button: the taunt in a fight
    return word;
}

std::vector<uint16_t> kit_motion(const char* motion, int faces_right, int hold) {
    std::vector<std::string> tokens;
    std::string text = motion ? motion : "", token;
    // The added space ends the last token, which would otherwise be lost. Several separators in a
    // row make no empty tokens.
    for (char c : text + " ") {
        if (c == ' ' || c == ',') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    std::vector<uint16_t> out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        std::string t = tokens[i], button;
        // The button is what follows the plus sign. A button with no direction is written n+HP; HP
        // alone is read as a direction and gives a step with nothing pressed.
        const size_t plus = t.find('+');
        if (plus != std::string::npos) {
            button = t.substr(plus + 1);
            t = t.substr(0, plus);
        }
        if (t == "dash" && i + 1 < tokens.size()) {
            const uint16_t d = direction_of(tokens[++i], faces_right);
            // Press, release and press again, each for hold frames, so a hold of 2 gives 6 words.
            // The direction is the next token, which is used up here.
            for (uint16_t w : {d, uint16_t(0), d})
                out.insert(out.end(), size_t(hold), w);
            continue;
        }
        if (t == "charge" && i + 1 < tokens.size()) {
            // A charge lasts 60 frames whatever hold is.
            out.insert(out.end(), 60, direction_of(tokens[++i], faces_right));
            continue;
        }
        const std::vector<std::string> dirs = directions_of(t);
        for (size_t k = 0; k < dirs.size(); ++k) {
            uint16_t w = direction_of(dirs[k], faces_right);
            // The button goes with the last direction alone: qcf+HP facing right with a hold of 2
            // gives 2, 2, 10, 10, 0x408, 0x408.
            if (k + 1 == dirs.size()) w = uint16_t(w | button_of(button));
            out.insert(out.end(), size_t(hold), w);
        }
    }
    return out;
}

KitFight::KitFight(const KitFighter& first, const KitFighter& second, const KitFightOptions& options)
    : ready_(0) {
    start_fight(first, second, options);
    // The entry runs without next_pads, so no queued words are used up by it. When the cap is
    // reached first, ready_ stays 0, and a test should check that before going on.
    for (int frame = 0; frame < options.fight_frames_cap && !fighting(); ++frame) {
        if (options.entering_frame) options.entering_frame();
        port_rules = options.rules;
        kit_run_frames(1);
    }
    ready_ = fighting();
    harness().random_kept = kit_random_pair();
}

// Empties the shared queues and drops the disc folder. The rows, the frame rule and the game's
// state are left as the fight had them.
KitFight::~KitFight() {
    Harness& h = harness();
    h.words[0].clear();
    h.words[1].clear();
    h.disc.reset();
}

// Words go behind those still waiting, and the two sides' queues run side by side from the next
// run call.
void KitFight::press(int side, const std::vector<uint16_t>& words) {
    std::deque<uint16_t>& q = harness().words[side & 1];
    q.insert(q.end(), words.begin(), words.end());
}

// A word of 0 makes the side wait; a frame count of 0 or less adds nothing.
void KitFight::hold(int side, uint16_t word, int frames) {
    press(side, std::vector<uint16_t>(size_t(frames > 0 ? frames : 0), word));
}

// Words left over when the frames end wait for the next call; frames beyond the words run with no
// buttons.
void KitFight::run(int frames) {
    kit_run_frames(frames, next_pads);
}

Fighter* KitFight::record(int side) const {
    return reinterpret_cast<Fighter*>(gmem_fighter(side & 1));
}

FighterView* KitFight::fighter(int side) const {
    return view(record(side));
}

int KitFight::faces_right(int side) const {
    return fighter(side)->faces_right;
}

std::vector<Fighter*> KitFight::shots() const {
    std::vector<Fighter*> out;
    Shot* shot = obj_first_shot(SHOT_LIST_BYTE);
    // The count limits the walk, so it ends even if the links form a ring. Inactive shots are
    // passed over but still counted.
    for (int i = 0; shot && i < int(SHOT_COUNT); ++i) {
        Fighter* as_fighter = reinterpret_cast<Fighter*>(shot);
        if (view(as_fighter)->active) out.push_back(as_fighter);
        shot = reinterpret_cast<Shot*>(view(as_fighter)->next);
    }
    return out;
}

int KitFight::random_draws() const {
    return kit_draws_since(harness().random_kept, int(RANDOM_CYCLE_CAP));
}

void KitFight::clear_draws() {
    harness().random_kept = kit_random_pair();
}

// ---------------------------------------------------------------- the determinism check

namespace {

// Points at the caller's script for the length of one check, because script_setup and script_pads
// take no script of their own.
const KitFightScript* g_script;
std::unique_ptr<KitFight> g_fight;
uint64_t g_fight_start; // the loop frame of the fight's first scripted frame

void script_setup(void) {
    // The old fight has to go before the new one is built. Assigning over it would build the new
    // one first, and the old destructor would then drop the disc they share.
    g_fight.reset();
    if (g_script->before_fight) g_script->before_fight();
    g_fight = std::make_unique<KitFight>(g_script->fighters[0], g_script->fighters[1], g_script->options);
    g_fight_start = kit_loop_frames();
}

// The script's words by the loop frame (a loaded state goes on from the saved loop frame).
KitPads script_pads(uint64_t loop_frame) {
    port_rules = g_script->options.rules;
    KitPads pads = {{0, 0}};
    // Frames before the fight have no buttons, and the test keeps the unsigned subtraction below
    // from wrapping. With a start of 200, frame 203 takes word 3.
    if (loop_frame < g_fight_start) return pads;
    const uint64_t i = loop_frame - g_fight_start;
    if (g_script->before_frame) g_script->before_frame(int(i));
    for (int side = 0; side < 2; ++side)
        if (i < g_script->words[side].size()) pads.player[side] = kit_port_word(g_script->words[side][i]);
    return pads;
}

// The check has already run when this is entered, being its argument; the fight and the script
// pointer can then be let go.
KitCheck finish(KitCheck check) {
    g_fight.reset();
    g_script = nullptr;
    return check;
}

} // namespace

KitCheck kit_fight_check_twice(const KitFightScript& script, int frames) {
    g_script = &script;
    const KitScenario scenario = {"a harness fight", script_setup, script_pads};
    return finish(kit_check_twice(scenario, frames));
}

KitCheck kit_fight_check_save_load(const KitFightScript& script, int save_frame, int more_frames) {
    g_script = &script;
    const KitScenario scenario = {"a harness fight", script_setup, script_pads};
    return finish(kit_check_save_load(scenario, save_frame, more_frames));
}

// Each check builds its own fight through script_setup, so the second does not go on from where
// the first ended.
KitChecks kit_fight_checks(const KitFightScript& script, int frames, int save_frame, int more_frames) {
    KitChecks checks;
    checks.twice = kit_fight_check_twice(script, frames);
    checks.through_save = kit_fight_check_save_load(script, save_frame, more_frames);
    return checks;
}

// Lengthens one side's words only. To keep the sides in step, the other needs as many words of its
// own, zeros where it waits.
void kit_script_append(KitFightScript& script, int side, std::initializer_list<std::vector<uint16_t>> words) {
    std::vector<uint16_t>& to = script.words[side & 1];
    for (const std::vector<uint16_t>& w : words)
        to.insert(to.end(), w.begin(), w.end());
}

// A kind of 0 counts shots of every routine. The walk stops after 64 links, active or not.
int kit_live_shots(int side, uint32_t kind) {
    int n = 0, seen = 0;
    for (Shot* s = obj_first_shot(SHOT_LIST_BYTE); s && seen < 64; s = s->next, ++seen) {
        const FighterView* v = view(reinterpret_cast<Fighter*>(s));
        if (v->active && (v->owner_side & 1) == (side & 1) && (kind == 0 || v->routine == kind)) ++n;
    }
    return n;
}

// A list number out of range gives 0. Unlike kit_live_shots, this compares side as it is, without
// masking it to one bit.
int kit_live_objects(int side, int list, uint32_t kind) {
    if (list < 0 || list >= int(OBJECT_LISTS)) return 0;
    int n = 0, seen = 0;
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    for (const Object* o = lists->first[list]; o && seen < 400; o = view(o)->next, ++seen)
        if (view(o)->side == side && (kind == 0 || view(o)->routine == kind)) ++n;
    return n;
}

// Takes shots until none is left or 64 are taken, and returns how many it got. They stay
// allocated, so a test can see what the game does with a full pool.
int kit_fill_shot_pool(void) {
    int n = 0;
    while (n < 64 && obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_END))
        ++n;
    return n;
}

// The same for one object list, up to 400, the limit at which kit_live_objects also stops
// counting.
int kit_fill_object_pool(int list) {
    int n = 0;
    while (n < 400 && obj_alloc(nullptr, list, LINK_END))
        ++n;
    return n;
}
