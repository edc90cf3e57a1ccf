/*
 * Saves the state a match starts from and starts matches from such saves. game_make_entry copies
 * the live game memory into an entry record, and game_apply_entry copies one back, rebuilds what a
 * record doesn't carry and sets the match mode. game_entry_to_setup cuts an entry down to the
 * smaller set-up record. game_apply_match_setup goes the long way round: it drives the game's own
 * flow hooks with the record's choices, takes a fresh entry from the result and applies that, so
 * both kinds of start end in game_apply_entry. Records queued from outside the game's frame wait
 * in a single static slot for game_apply_pending.
 */
#include "runtime/match.h"
#include "runtime/files.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/runtime_hooks.h"
#include "base/log.h"
#include "base/run_words.h"
#include <string.h>

static MatchEntryRecord g_entry;    // the entry a set-up record starts its match from
static MatchSetupRecord g_pending;  // queued for the next game_apply_pending
static MatchSetupRecord g_applying; // the one being applied (its options may end frames)
// Nonzero while g_pending holds a record that has not been taken yet.
static int g_has_pending;
static GameMatchEntryHook g_entry_hook;

enum : uint32_t {
    PLAY_MODE_VERSUS = 2,
    PLAY_MODE_TRAINING = 3,
    MODE_FLAGS_MATCH = 96,
    GAME_STATE_JOIN_WORD = 0x3E, // continues_allowed and join_blocked, set as one word
};

static Fighter* fighter_at(int i) {
    return reinterpret_cast<Fighter*>(gmem_fighter(i));
}
static Battle* battle(void) {
    return reinterpret_cast<Battle*>(gmem_battle());
}

void game_set_match_entry_hook(GameMatchEntryHook hook) {
    g_entry_hook = hook;
}

// The GameState fields that pass with a match and are not part of its entry (the two-byte
// spans at extra_countdown and round_end_kind take extra_every and round_end_flag with them).
struct FieldSpan {
    uint16_t offset;
    uint16_t size;
};
// The first span begins one byte into phase: the first phase byte stays in the entry, and
// game_apply_entry sets it to 0 itself.
static const FieldSpan ENTRY_ZEROED[] = {
    {offsetof(GameState, phase) + 1, 3},       {offsetof(GameState, screen), sizeof(GameState::screen)},
    {offsetof(GameState, match_frames), 4},    {offsetof(GameState, objects_drawn), 4},
    {offsetof(GameState, clock_frames), 2},    {offsetof(GameState, last_logic_frame), 1},
    {offsetof(GameState, extra_countdown), 2}, {offsetof(GameState, not_fighting), 1},
    {offsetof(GameState, round_end_kind), 2},  {offsetof(GameState, rank_keep), 1},
};

// Reads the live state and changes none of it. The record is zeroed first, so its closing zero
// word, which nothing below fills, has a known value.
void game_make_entry(MatchEntryRecord* entry) {
    memset(entry, 0, sizeof *entry);
    memcpy(entry->game_state, game_state(), sizeof entry->game_state);
    // Clears the spans in the copy; the running game's GameState keeps its values.
    for (const FieldSpan& span : ENTRY_ZEROED)
        memset(entry->game_state + span.offset, 0, span.size);
    memcpy(entry->settings, gmem_settings(), sizeof entry->settings);
    memcpy(&entry->random, gmem_random_state(), sizeof entry->random);
    memcpy(&entry->match_entry_word, gmem_match_entry_word(), 2);
    memcpy(&entry->stage_number, gmem_stage_number(), 2);
    memcpy(entry->routes, gmem_side_routes(0), sizeof entry->routes);
    entry->rank = battle()->rank;
    entry->rank_timer = battle()->rank_timer;
    // Of each Fighter just the 272 bytes from MATCH_FIGHTER_TAIL on are taken; the rest is not
    // part of an entry.
    for (int i = 0; i < 2; ++i)
        memcpy(entry->fighters[i], gmem_fighter(i) + MATCH_FIGHTER_TAIL, MATCH_FIGHTER_TAIL_SIZE);
    memcpy(entry->pads, gmem_pad(0), sizeof entry->pads);
    memcpy(entry->training, gmem_training(), sizeof entry->training);
}

// Works in three stages: the record's areas are copied in, then the pointers, pools, Battle and
// queues that it doesn't carry are rebuilt, then the mode is set and the hook told. Fields stored
// after the first copy, such as mode_flags and draw_flag, override what the record held.
void game_apply_entry(const MatchEntryRecord* entry) {
    // Settings' last bytes are the training area's first: the training area is written last.
    GameState* state = game_state();
    memcpy(state, entry->game_state, sizeof entry->game_state);
    memcpy(gmem_settings(), entry->settings, sizeof entry->settings);
    memcpy(gmem_random_state(), &entry->random, sizeof entry->random);
    memcpy(gmem_match_entry_word(), &entry->match_entry_word, 2);
    memcpy(gmem_stage_number(), &entry->stage_number, 2);
    memcpy(gmem_side_routes(0), entry->routes, sizeof entry->routes);
    memcpy(gmem_pad(0), entry->pads, sizeof entry->pads);
    memcpy(gmem_training(), entry->training, sizeof entry->training);

    for (int i = 0; i < 2; ++i) {
        Fighter* fighter = fighter_at(i);
        memcpy(gmem_fighter(i) + MATCH_FIGHTER_TAIL, entry->fighters[i], MATCH_FIGHTER_TAIL_SIZE);
        // The pointers are made from present addresses after the tail is copied, so whatever the
        // record had in their place doesn't matter. Fighter 1, for example, gets pad 1 as
        // console_pad and pad 5 as pad.
        fighter->console_pad = reinterpret_cast<Pad*>(gmem_pad(i));
        fighter->pad = reinterpret_cast<Pad*>(gmem_pad(i + 4));
        fighter->data_place = gmem_fighter_load_spot(i);
    }

    runtime_hooks.scene_versus_first_members();
    obj_reset_all();
    // Battle is zeroed whole, so its two values that belong to the entry are put back after the
    // memset, not before it.
    memset(battle(), 0, sizeof(Battle));
    battle()->rank = entry->rank;
    battle()->rank_timer = entry->rank_timer;
    memset(gmem_stage_screen(), 0, sizeof(StageScreen));
    // The cancel runs while the file queue still has its contents; zeroing the queue comes second.
    runtime_hooks.scene_cancel_file_load();
    memset(gmem_file_queue(), 0, sizeof(FileQueue));
    state->mode_flags = MODE_FLAGS_MATCH;
    runtime_hooks.scene_reset_palette_requests();
    runtime_hooks.scene_reset_graphics();
    if (!runtime_hooks.gsnd_stage_bank_loaded()) runtime_hooks.gsnd_load_stage_bank();

    // parts_kept came in with the copied GameState. When it is set, the shared groups, both
    // fighters' files and the team faces are loaded here; the fighters' files go by
    // next_character, so the tails must already be in place.
    if (state->parts_kept) {
        static const int KEPT_PARTS_GROUPS[4] = {0, 1, 2, 11};
        for (int group : KEPT_PARTS_GROUPS)
            game_load_group(group);
        for (int i = 0; i < 2; ++i)
            runtime_hooks.fighter_load_files_now(fighter_at(i), fighter_at(i)->next_character);
        game_load_team_faces(3);
    }

    runtime_hooks.scene_close_panels_now();
    gmem_sound_state()[0] = 0;
    runtime_hooks.gsnd_music_stop();
    static const uint8_t MATCH_MODE[4] = {2, 1, 2, 2};
    // The four mode bytes go in together with a zero first phase byte. The other three phase bytes
    // are already zero in a record from game_make_entry, so the match begins at the start of its
    // phases.
    memcpy(state->mode, MATCH_MODE, sizeof MATCH_MODE);
    state->phase[0] = 0;
    state->draw_flag = 1;
    // Stored a second time, after the hooks and loads, so that the value stands whatever they left
    // there.
    state->mode_flags = MODE_FLAGS_MATCH;
    // Called last, with the state complete. On the set-up path the pointer is to g_entry, which
    // the next set-up record overwrites, so a hook that wants to keep the entry has to copy it.
    if (g_entry_hook) g_entry_hook(entry);
}

// ---------------------------------------------------------------- set-up records

// One field between a Fighter and a set-up record, in the direction asked for.
static void field(void* in_fighter, void* in_setup, size_t size, int to_setup) {
    if (to_setup)
        memcpy(in_setup, in_fighter, size);
    else
        memcpy(in_fighter, in_setup, size);
}

// A side's fields of its Fighter in a set-up record: one list for both directions, so that
// what is kept and what is put back can never differ.
static void side_fields(Fighter* fighter, MatchSetupRecord* setup, int side, int to_setup) {
    MatchSetupSide* choices = &setup->sides[side];
    MatchSetupButtons* buttons = &setup->buttons[side];
    // Sizes are per side: groove_points takes 4 bytes, entry_count and entry_timer 2 each. A field
    // added to this list is saved and restored by the one line.
    field(fighter->team, choices->team, 4, to_setup);
    field(fighter->team_order, choices->team_order, 4, to_setup);
    field(&fighter->team_size, &choices->team_size, 1, to_setup);
    field(&fighter->team_groove, &choices->team_groove, 1, to_setup);
    field(fighter->ratio_extra, choices->ratio_extra, 4, to_setup);
    field(fighter->colour, choices->colour, 4, to_setup);
    field(&fighter->stages_cleared, &setup->stages_cleared[side], 1, to_setup);
    field(&fighter->groove_points, &setup->groove_points[side], 4, to_setup);
    field(&fighter->had_time_over, &setup->had_time_over[side], 1, to_setup);
    field(&fighter->ranking_stat_1, &setup->ranking_stat_1[side], 1, to_setup);
    field(&fighter->route, &setup->route[side], 1, to_setup);
    field(&fighter->route_template, &setup->route_template[side], 1, to_setup);
    field(&fighter->unread_random, &setup->unread_random[side], 1, to_setup);
    field(&fighter->entry_step, &setup->entry_step[side], 1, to_setup);
    field(&fighter->entry_count, &setup->entry_count[side], 2, to_setup);
    field(&fighter->entry_timer, &setup->entry_timer[side], 2, to_setup);
    field(fighter->buttons, buttons->buttons, sizeof buttons->buttons, to_setup);
    field(fighter->buttons_by_position, buttons->buttons_by_position, sizeof buttons->buttons_by_position,
          to_setup);
    field(fighter->pad_buttons, buttons->pad_buttons, sizeof buttons->pad_buttons, to_setup);
}

// Works from the entry alone, without touching the running game.
void game_entry_to_setup(const MatchEntryRecord* entry, MatchSetupRecord* setup) {
    memset(setup, 0, sizeof *setup);
    // The entry holds GameState as plain bytes, so it is copied into a real one before its fields
    // are read by name.
    GameState state;
    memcpy(&state, entry->game_state, sizeof state);
    setup->play_mode = state.play_mode;
    setup->team_mode = state.team_mode;
    setup->chosen_by = state.chosen_by;
    // Keeps the low byte: stage number 0x0103 would become 3.
    setup->stage = uint8_t(entry->stage_number);
    for (int side = 0; side < 2; ++side) {
        Fighter fighter = {}; // only its tail is filled and read
        memcpy(reinterpret_cast<uint8_t*>(&fighter) + MATCH_FIGHTER_TAIL, entry->fighters[side],
               MATCH_FIGHTER_TAIL_SIZE);
        side_fields(&fighter, setup, side, 1);
        // Side 0 is bit 0 and side 1 bit 1: players_in of 2 gives present 0 for side 0 and 1 for
        // side 1. versus_life is split by bytes in the same way, so 0x6040 gives 0x40 and 0x60.
        setup->sides[side].present = (state.players_in >> side) & 1;
        setup->sides[side].versus_life = uint8_t(state.versus_life >> (8 * side));
    }
    memcpy(setup->settings, entry->settings, sizeof setup->settings);
    setup->random = entry->random;
    setup->match_entry_word = entry->match_entry_word;
    setup->rank = entry->rank;
    setup->rank_timer = entry->rank_timer;
    setup->play_frames = state.play_frames;
    setup->rank_kept_mark = state.rank_kept_mark;
    setup->versus_matches = state.versus_matches;
    setup->last_winner = state.last_winner;
    memcpy(setup->routes, entry->routes, sizeof setup->routes);
    memcpy(setup->training, entry->training, sizeof setup->training);
    setup->refreshes = state.refreshes;
    memcpy(setup->pads, entry->pads, sizeof setup->pads);
    setup->team_character = state.team_character;
}

// The order matters: settings first, then the modes, then the flow hooks that build a match, then
// the record's own values over what those hooks wrote. The record must stay unchanged throughout,
// even if frames pass inside, which is why game_apply_pending hands over a private copy.
void game_apply_match_setup(const MatchSetupRecord* setup) {
    if (!game_on_fiber()) {
        log_line("match: a set-up record applied outside the game's frame (frame %llu): not applied",
                 (unsigned long long)app_loop_frames());
        return;
    }
    memcpy(gmem_settings(), setup->settings, sizeof setup->settings);
    runtime_hooks.flow_apply_settings(); // may end frames inside itself

    GameState* state = game_state();
    state->play_mode = setup->play_mode;
    state->team_mode = setup->team_mode;
    state->chosen_by = setup->chosen_by;
    runtime_hooks.flow_clear_match_state();
    // 256 is 0x0100, so in little-endian order the byte at 0x3E becomes 0 and the one after it 1.
    uint16_t join_word = 256;
    if (setup->play_mode == PLAY_MODE_VERSUS) {
        state->versus_game = 1;
        memcpy(reinterpret_cast<uint8_t*>(state) + GAME_STATE_JOIN_WORD, &join_word, 2);
    } else if (setup->play_mode == PLAY_MODE_TRAINING) {
        // Training overrides the team_mode just taken from the record.
        state->time_limit = 3;
        state->team_mode = 0;
        memcpy(reinterpret_cast<uint8_t*>(state) + GAME_STATE_JOIN_WORD, &join_word, 2);
    }

    // Builds the mask of sides: side 1 present and side 0 absent gives 2.
    runtime_hooks.flow_start_game(
        uint8_t((setup->sides[1].present & 1) << 1 | (setup->sides[0].present & 1)));
    state->attract_files_loaded = 0;
    runtime_hooks.flow_setup_match();
    // Joining sides count as in at once: players_in 1 with players_joining 2 becomes 3, and nobody
    // is left joining.
    state->players_in |= state->players_joining;
    state->players_joining = 0;

    for (int side = 0; side < 2; ++side) {
        Fighter* fighter = fighter_at(side);
        side_fields(fighter, const_cast<MatchSetupRecord*>(setup), side, 0); // read only
        // Not kept in the record but worked out again from the side's groove.
        fighter->tavrik_style_meter =
            uint8_t(runtime_hooks.flow_groove_has_tavrik_meter(setup->sides[side].team_groove));
        // Replaces one side's byte and keeps the other: 0x1122 with 0x60 for side 1 becomes
        // 0x6022.
        state->versus_life = uint16_t((state->versus_life & ~(0xFF << (8 * side))) |
                                      setup->sides[side].versus_life << (8 * side));
    }
    state->play_frames = setup->play_frames;
    state->rank_kept_mark = setup->rank_kept_mark;
    state->versus_matches = setup->versus_matches;
    state->last_winner = setup->last_winner;
    state->refreshes = setup->refreshes;
    state->team_character = setup->team_character;
    // Pads, routes and random state go in after the start and set-up hooks, so that any change
    // those made to them is overwritten.
    memcpy(gmem_pad(0), setup->pads, sizeof setup->pads);
    memcpy(gmem_side_routes(0), setup->routes, sizeof setup->routes);
    memcpy(gmem_random_state(), &setup->random, sizeof setup->random);
    memcpy(gmem_match_entry_word(), &setup->match_entry_word, 2);
    gmem_stage_number()[0] = setup->stage; // only the low byte
    // Written long after the settings, whose last bytes it shares, as in game_apply_entry.
    memcpy(gmem_training(), setup->training, sizeof setup->training);
    battle()->rank = setup->rank;
    battle()->rank_timer = setup->rank_timer;

    runtime_hooks.flow_begin_match();
    // The entry is taken after flow_begin_match, so it includes what that hook did, and the entry
    // hook receives a full record for this kind of start too.
    game_make_entry(&g_entry);
    game_apply_entry(&g_entry);
}

void game_queue_match_setup(const MatchSetupRecord* setup) {
    g_pending = *setup;
    g_has_pending = 1;
}

void game_apply_pending(void) {
    if (!g_has_pending) return;
    // A copy of its own: a record queued while this one's options end frames waits its turn.
    g_applying = g_pending;
    // Cleared before the apply, so that a record queued during it sets the flag again and is taken
    // by a later call. A record that game_apply_match_setup refuses is forgotten as well.
    g_has_pending = 0;
    game_apply_match_setup(&g_applying);
}
