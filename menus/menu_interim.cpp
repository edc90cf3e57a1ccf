// Interim: replaced by the menus and the report card.
#include "menus/menu.h"
#include "menus/menu_interim.h"

MenuInterim menu_interim;

int menu_is_open(void) {
    return menu_interim.is_open;
}
int menu_field_active(void) {
    return menu_interim.field_active;
}
int menu_field_key(int) {
    menu_interim.field_key_calls++;
    return menu_interim.field_key_takes;
}
int report_card_is_open(void) {
    return menu_interim.card_open;
}
int report_card_key(int) {
    menu_interim.card_key_calls++;
    return menu_interim.card_key_takes;
}
int report_card_char(int character) {
    menu_interim.card_char_calls++;
    menu_interim.card_char_last = character;
    return menu_interim.card_char_takes;
}

// ---- The frame loop's calls of the menus.
#include <stdio.h>
#include <stdlib.h>

MenuLoopInterim menu_loop_interim = {nullptr, 0, 0, 0, 0, 0, 0, nullptr, 0, -1, 0, 0, "", 0, 0};
int32_t menu_player;

static void loop_told(const char* call) {
    if (menu_loop_interim.trace) menu_loop_interim.trace(call);
}

uint32_t menu_input_step(void) {
    loop_told("menu_input_step");
    uint32_t actions = menu_loop_interim.actions;
    menu_loop_interim.actions = 0;
    return actions;
}
uint32_t menu_background_actions(void) {
    loop_told("menu_background_actions");
    uint32_t actions = menu_loop_interim.background_actions;
    menu_loop_interim.background_actions = 0;
    return actions;
}
int menu_background_countdown(void) {
    return menu_loop_interim.background_countdown;
}
int menu_is_visible(void) {
    return menu_loop_interim.visible;
}
int menu_selected_slot(void) {
    return menu_loop_interim.selected_slot;
}
void menu_relayout(void) {
    loop_told("menu_relayout");
}
void report_card_step(int) {
    loop_told("report_card_step");
}
void main_menu_build(void) {
    loop_told("main_menu_build");
}
void main_menu_step(void) {
    loop_told("main_menu_step");
}
void lobby_page_hold_2s(void) {
    loop_told("lobby_page_hold_2s");
}
UiDrawList* menu_draw_frame(int, int) {
    menu_loop_interim.draw_calls++;
    loop_told("menu_draw_frame");
    return menu_loop_interim.draw_list;
}
int menu_game_runs_beneath(void) {
    return menu_loop_interim.game_runs_beneath;
}
void menu_note_slot_saved(int slot) {
    menu_loop_interim.slot_saved = slot;
    loop_told("menu_note_slot_saved");
}
void menu_open_options(int at_sub_item) {
    menu_loop_interim.options_at_sub_item = at_sub_item;
    loop_told("menu_open_options");
}
void menu_open_patch_notes(void) {
    loop_told("menu_open_patch_notes");
}
void menu_open_pause(void) {
    loop_told("menu_open_pause");
}
void menu_open_replay_pause(void) {
    loop_told("menu_open_replay_pause");
}
void menu_opened_sound(void) {
    loop_told("menu_opened_sound");
}
void menu_play_random_music(void) {
    loop_told("menu_play_random_music");
}
void report_card_open(uint32_t* picture, int width, int height, const char* place) {
    // No card to show it on: the picture is let go at once, as an open card would.
    free(picture);
    menu_loop_interim.card_place_calls++;
    menu_loop_interim.card_width = width;
    menu_loop_interim.card_height = height;
    snprintf(menu_loop_interim.card_place, sizeof menu_loop_interim.card_place, "%s", place ? place : "");
    loop_told("report_card_open");
}

// Interim: the settings file's game options are the menus' (their page and keys come with
// them); until then Settings keeps the game's defaults.
void cfg_apply_game_options(void) {
    loop_told("cfg_apply_game_options");
}
