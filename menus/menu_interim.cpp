// Interim: the least of the report card, the reversal and move-choice pages and the command
// list page, until they land.
#include "menus/menu.h"
#include "menus/menu_interim.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "menus/menu_draw.h"
#include "menus/menu_game.h"
#include "menus/menu_list.h"
#include "menus/menu_pages.h"
#include "menus/menu_replays.h"
#include "menus/menu_shell.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "online/online_menu.h"
#include "shell/cfg.h"

MenuInterim menu_interim;
MenuLoopInterim menu_loop_interim = {nullptr, 0, "", 0, 0};

static void loop_told(const char* call) {
    if (menu_loop_interim.trace) menu_loop_interim.trace(call);
}

// ---- The report card.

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
void report_card_step(int) {
    loop_told("report_card_step");
}
void report_card_draw(void) {}
void report_card_open(uint32_t* picture, int width, int height, const char* place) {
    // No card to show it on: the picture is let go at once, as an open card would.
    free(picture);
    menu_loop_interim.card_place_calls++;
    menu_loop_interim.card_width = width;
    menu_loop_interim.card_height = height;
    snprintf(menu_loop_interim.card_place, sizeof menu_loop_interim.card_place, "%s", place ? place : "");
    loop_told("report_card_open");
}
