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
