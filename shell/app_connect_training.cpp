// The start-up's connection of the training's calls of the game's code
// (game/training/training_game.h; see shell/app_connect.h).
#include "shell/app_connect.h"

#include "draw/layers.h"
#include "draw/text.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_sprite.h"
#include "game/training/training_game.h"

// Fills the table of function pointers through which the training code calls the fighters' checks,
// the text queue and the sprite drawing. It stores addresses and calls none of them, so it has to
// run before the training code goes through these seven hooks.
void app_connect_training_game(void) {
    training_game_hooks.fighter_guard_cancel_possible = fighter_guard_cancel_possible;
    training_game_hooks.fighter_in_free_state = fighter_in_free_state;
    training_game_hooks.fighter_meter_allows_super = fighter_meter_allows_super;
    training_game_hooks.fighter_cancel_possible = fighter_cancel_possible;
    training_game_hooks.fighter_sprite_extent = fighter_sprite_extent;
    training_game_hooks.text_queue = text_queue;
    training_game_hooks.draw_sprite_rect = draw_sprite_rect;
}
