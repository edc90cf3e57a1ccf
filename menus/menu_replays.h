#pragma once
// What the menus ask of the replays and training, which read and set the game's state and so
// lie with the game's layers: a record of their entry points that the start-up fills
// (app_connect_menu_game, shell/app_connect.h) and the menus call through, so that the menus
// link the base library alone. A part left unset answers 0 and does nothing; the records it
// would give (the REPLAYS page's state, a side's skills, a reversal row) are then empty ones
// of the menus' own. Main thread.
#include <stdint.h>

#include "replays/replay_page.h"
#include "game/training/training.h"

struct CommandList;

struct MenuReplaysHooks {
    int (*training_mode_active)(void);
    int (*training_at_select)(void);
    int (*training_arcade_game)(void);
    int (*training_arcade_fight_running)(void);
    int (*training_versus_game)(void);
    int (*training_versus_fight_running)(void);
    void (*training_request)(uint32_t bits);
    void (*training_request_value)(uint32_t bits, int value);
    void (*training_settings_take_group)(int side);
    int8_t* (*training_side_skills)(int side);
    void (*training_side_skills_reset)(int side);
    ReversalRow* (*training_reversal_entry)(int fighter, int situation, int row);
    // The move helpers of CHOOSE A MOVE (game/training/training.h).
    int (*training_basic_actions)(int groove, int* out);
    const int8_t* (*training_extra_action)(int fighter, int n);
    int (*training_super_levels)(int groove, int kind, int* out);
    int (*training_strengths_of)(const CommandList* list, int entry, int* kick);
    int (*training_move_is_situational)(const CommandList* list, int entry);
    int (*training_motion_usable)(int fighter, int entry);
    int (*training_player_side)(void);
    ReplayPageState* page; // replay_page
    uint32_t (*page_input)(uint32_t presses);
    void (*page_draw)(void);
    int (*list_read_heads)(int tab, ReplayListEntry* entries, int32_t* count, int first, int end);
    void (*page_settle_view)(void);
    void (*page_free_list)(void);
};
extern MenuReplaysHooks menu_replays_hooks;

inline int menu_training_mode_active(void) {
    return menu_replays_hooks.training_mode_active ? menu_replays_hooks.training_mode_active() : 0;
}
inline int menu_training_at_select(void) {
    return menu_replays_hooks.training_at_select ? menu_replays_hooks.training_at_select() : 0;
}
inline int menu_training_arcade_game(void) {
    return menu_replays_hooks.training_arcade_game ? menu_replays_hooks.training_arcade_game() : 0;
}
inline int menu_training_arcade_fight_running(void) {
    return menu_replays_hooks.training_arcade_fight_running
               ? menu_replays_hooks.training_arcade_fight_running()
               : 0;
}
inline int menu_training_versus_game(void) {
    return menu_replays_hooks.training_versus_game ? menu_replays_hooks.training_versus_game() : 0;
}
inline int menu_training_versus_fight_running(void) {
    return menu_replays_hooks.training_versus_fight_running
               ? menu_replays_hooks.training_versus_fight_running()
               : 0;
}
inline void menu_training_request(uint32_t bits) {
    if (menu_replays_hooks.training_request) menu_replays_hooks.training_request(bits);
}
inline void menu_training_request_value(uint32_t bits, int value) {
    if (menu_replays_hooks.training_request_value) menu_replays_hooks.training_request_value(bits, value);
}
inline void menu_training_settings_take_group(int side) {
    if (menu_replays_hooks.training_settings_take_group)
        menu_replays_hooks.training_settings_take_group(side);
}
// The side's eight skill bytes (an empty set of the menus' own when unset).
inline int8_t* menu_training_side_skills(int side) {
    static int8_t none[8];
    return menu_replays_hooks.training_side_skills ? menu_replays_hooks.training_side_skills(side) : none;
}
inline void menu_training_side_skills_reset(int side) {
    if (menu_replays_hooks.training_side_skills_reset) menu_replays_hooks.training_side_skills_reset(side);
}
// A reversal row (an empty one of the menus' own when unset).
inline ReversalRow* menu_training_reversal_entry(int fighter, int situation, int row) {
    static ReversalRow none;
    return menu_replays_hooks.training_reversal_entry
               ? menu_replays_hooks.training_reversal_entry(fighter, situation, row)
               : &none;
}
inline ReplayPageState* menu_replay_page(void) {
    static ReplayPageState none;
    return menu_replays_hooks.page ? menu_replays_hooks.page : &none;
}
inline uint32_t menu_replay_page_input(uint32_t presses) {
    return menu_replays_hooks.page_input ? menu_replays_hooks.page_input(presses) : 0;
}
inline void menu_replay_page_draw(void) {
    if (menu_replays_hooks.page_draw) menu_replays_hooks.page_draw();
}
inline int menu_replay_list_read_heads(int tab, ReplayListEntry* entries, int32_t* count, int first,
                                       int end) {
    return menu_replays_hooks.list_read_heads
               ? menu_replays_hooks.list_read_heads(tab, entries, count, first, end)
               : 0;
}
inline void menu_replay_page_settle_view(void) {
    if (menu_replays_hooks.page_settle_view) menu_replays_hooks.page_settle_view();
}
inline void menu_replay_page_free_list(void) {
    if (menu_replays_hooks.page_free_list) menu_replays_hooks.page_free_list();
}
