// The game's data as the program ships it: every container the sweep marks filled holds the
// values its description prints, written here once from that description; the image's pointer
// tables lead to their rows; and the sweep names every container the module has.
#include "runtime/game_data.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "base/tests/test_files.h"
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <ctype.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Printed values of a table: from the place `at` names, one value of each type of `layout` in
// turn, the layout repeated until the values run out.
// - at: a byte offset into the table, then optionally "p n" (follow the host pointer there, then
//   n bytes on) or "r n" (follow the constant-image reference there), e.g. "48 p 0 p 0".
// - layout: u8 i8 u16 i16 u32 i32 f32; xN skips N bytes; ref (a constant-image reference to a
//   NUL-terminated text); name16 (a 16-byte zero-padded name).
// - values: numbers as printed ("−" is a minus, 0x.. hexadecimal, a/b a fraction), a..b every
//   whole number from a to b, v*n or v ×n n times, (...)*n a group n times; texts separated
//   by "|".
struct Printed {
    // Looked up by table_named, so it has to match a name in game_table_names exactly. An unknown
    // name ends the whole test at once, before the rows after it are compared.
    const char* table;
    // The path that place_of walks. "232 p 0" starts at byte 232, follows the host pointer stored
    // there and begins with the target's first byte; "0 r 6" follows the reference at byte 0 and
    // begins 6 bytes into what it names.
    const char* at;
    // The types and skips of one row, used again for each row of the table. "u16 u8 u8 u8 x1"
    // takes four values and moves 6 bytes on. A layout of texts must begin with its text type,
    // because expect_printed decides by the first item whether the values are texts or numbers.
    const char* layout;
    // Commas, semicolons and brackets only help the reader, except that a bracket also marks a
    // group for "*n". The number of values decides how far the comparison runs, so bytes after the
    // last value are not looked at.
    const char* values;
};

// Each entry compares one run of a table, and a table may need several. The default rankings show
// how: "i32 x28" moves 32 bytes for a value, so eleven values span 352 bytes, and the next tables'
// points begin at 12 + 352 = 364 and at 716. Their grooves, single bytes at 5, need entries of
// their own. A container that the sweep marks as printed needs at least one entry here or a
// comparison written out in the test below.
const Printed PRINTED[] = {
    // The computer rank.
    {"rank_start_levels", "0", "i8", "5, 7, 7, 9, 14, 19, 23, 31"},
    {"rank_round_drops", "0", "i16", "12, 8, 7, 6, 4, 3, 2, 0"},
    {"rank_random_drops", "0", "i16", "8, 4, 4, 0*19, -4*6, -8*4"},
    {"rank_random_changes", "0", "i16", "8, 8, 8, 8, 0*19, -8*6, -16, -16, -24"},
    {"rank_stage_levels", "0", "i16",
     "5, 6, 10, 11, 13, 16; 7, 9, 12, 16, 17, 18; 8, 10, 12, 16, 20, 24; 9, 11, 16, 21, 23, 25; 14, 16, 20, "
     "26, "
     "28, 30; 19, 21, 25, 29, 31, 31; 23, 25, 29, 30, 31, 31; 31*6"},
    // Pad words and fighter colour effects.
    {"stick_directions", "0", "i16", "2, 10, 8, 9, 1, 5, 4, 6"},
    {"palette_effect_kinds", "0", "i16 u8 u8",
     "0x8000 0 0, 0xC080 3 0, 0xA010 2 0, 0xC21F 2 0, 0x81A0 3 0, 0xC210 4 0, 0xA21C 4 0, 0x801F 2 0, 0xFFFF "
     "0 0, "
     "0xFC00 3 1, 0xFFFF 4 2, 0x8000 3 0, 0xFFFF 0 0, 0x8000 3 0"},
    // The challenger.
    {"joining_colours", "0", "f32", "(1, 1, 0.784, 0), (1, 1, 1, 0), (1, 1, 1, 1)"},
    {"joining_key_frames", "0", "i32", "0, 39, 47, 50, 52, 58, 59, 214, 224, 239"},
    {"joining_left_keys", "0", "f32", "160, 10, −15.19, −21.18, −22.51, −7, 0, 0.55, 7.78, 27"},
    {"joining_right_keys", "0", "f32", "−160, −10, 15.26, 21.29, 22.62, 7, 0, 0.55, 7.78, 27"},
    {"joining_letter_turns", "0", "f32", "160*3, −160*4"},
    // The ranking page's groove texts: grooves 0-5 are two spaces before the groove's letter (the
    // game's data, left 0), 6 and 7 "EX1" and "EX2", each reached through its reference.
    {"ranking_groove_texts", "32", "u8", "(32, 32, 0, 0)*6"},
    {"ranking_groove_texts", "24", "ref", "EX1|EX2"},
    // The rankings' defaults: tables 0-2's points (byte 12) and grooves (byte 5).
    {"default_ranking_tables", "12", "i32 x28",
     "700000, 650000, 600000, 550000, 500000, 450000, 400000, 350000, 300000, 250000, 0"},
    {"default_ranking_tables", "364", "i32 x28",
     "700000, 650000, 600000, 550000, 500000, 450000, 400000, 350000, 300000, 250000, 0"},
    {"default_ranking_tables", "716", "i32 x28",
     "700000, 650000, 600000, 550000, 500000, 450000, 400000, 350000, 300000, 250000, 0"},
    {"default_ranking_tables", "5", "u8 x31", "0, 3, 1, 4, 2, 5, 0, 1, 3, 4, 4"},
    {"default_ranking_tables", "357", "u8 x31", "0, 3, 1, 4, 2, 5, 0, 1, 3, 4, 4"},
    {"default_ranking_tables", "709", "u8 x31", "0, 3, 1, 4, 2, 5, 0, 1, 3, 4, 4"},
    // The name entry's letter codes and place endings.
    {"name_code_texts", "0", "ref",
     "A|B|C|D|E|F|G|H|I|J|K|L|M|N|O|P|Q|R|S|T|U|V|W|X|Y|Z|.|,|0|1|2|3|4|5|6|7|8|9|!|?|-|&| "
     "|_|^Z|^B|^C|@|^L|^K|^F|"
     "^G|^H|^I"},
    {"place_suffixes", "0", "ref", "^F|^G|^H|^I"},
    // The match flow.
    {"option_defaults", "0", "u8", "2, 2, 1"},
    {"continue_digit_models", "0", "i32", "31, 21, 11"},
    {"continue_digit_scales", "0", "f32", "0.12, 1.2, 12"},
    {"ranking_kinds", "0", "u8", "0, 2, 1"},
    {"continue_places", "0", "f32", "(0, 0, 0), (0, 0, 0)"},
    // The arcade route.
    {"route_characters", "0", "u8", "0..9, 11, 12, 14, 16..21, 23, 24, 26..30, 32..44, 47"},
    {"boss_route_characters", "0", "u8", "15, 31, 13, 25, 22, 10"},
    {"stage_by_route", "0", "u8",
     "(0, 1, 2, 3, 7), (0, 3, 6, 4, 7), (1, 0, 6, 2, 7), (2, 6, 1, 5, 7), (3, 2, 4, 0, 7), (4, 5, 3, 2, 7), "
     "(5, 1, 0, 6, 7), (6, 4, 5, 1, 7)"},
    {"ratio_splits", "0", "u8", "(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 255), (2, 0, 255), (0, 2, 255)"},
    {"final_bosses", "0", "u8", "13, 25, 45, 46"},
    // Game over: the result board and the name display.
    {"gp_title_models", "0", "i32", "126, 135, 137, 124, 138, 140, 131, 139"},
    {"gp_title_x", "0", "f32", "−6.298, −4.9184, −2.9957, −1.6128, −0.3087, 1.0536, 2.5129, 3.6759"},
    {"gp_digit_x", "0", "f32", "−1.7128, −0.3488, 0.9992, 2.3672, 4.3392, 5.3072, 6.2352"},
    {"gp_digit_sizes", "0", "f32", "0.63*4, 0.441*3"},
    {"gp_piece_turn", "0", "f32", "(0, 0, 0)"},
    {"game_over_piece_places", "0", "f32",
     "(11, 1.5, −9.9), (5.8, 1.5, −9.9), (5.8, 0, −9.9); (−11, −1.5, −9.9), (−5.25, −1.5, −9.9), (−5.25, 0, "
     "−9.9)"},
    {"game_over_piece_sizes", "0", "f32", "(1, 1, 1), (1, 1, 1), (2, 0, 1); (1, 1, 1), (1, 1, 1), (2, 0, 1)"},
    {"game_over_piece_turns", "0", "f32", "(0, 45, 0), (0, 0, 0); (0, −45, 0), (0, 0, 0)"},
    {"name_mark_models", "0", "i32", "81, 82..87"},
    {"name_marks_path", "0", "f32", "(−16, 4.5, −8.7), (−10, 3, −8.7), (−10, 3, −8.7)"},
    {"name_marks_turns", "0", "f32", "(0, −35, −20), (0, 0, −20), (0, 3, −20)"},
    {"name_letter_turns", "0", "f32", "(0, −35, −20), (0, 0, −20), (0, 3, −20)"},
    {"name_letter_paths", "0", "f32",
     "(−7.2085, 0.7762, −2.4569) / (0.7063, −1.4431, −8.7) / (0.6948, −1.4361, −9.3083); (−5.669, 0.2159, "
     "−1.3098) / (2.6397, −2.1271, −8.7) / (2.6272, −2.1183, −9.413); (−4.1295, −0.3444, −0.1626) / (4.5191, "
     "−2.8112, −8.7) / (4.504, −2.8014, −9.5176); (−2.1943, −1.0488, 1.0786) / (6.3985, −3.4952, −8.7) / "
     "(6.3808, −3.4854, −9.6223)"},
    {"name_flash_places", "0", "f32",
     "(0.7063, −1.4431, −8.6), (2.6397, −2.1271, −8.6), (4.5191, −2.8112, −8.6)"},
    {"letter_models", "0", "u8", "10..35, 48, 46, 0..9, 36, 55, 47, 41, 255, 60, 62, 67, 66, 56, 64, 63"},
    {"wheel_steps", "0", "i32", "0, 2, 1, −1, −2, −3, −4, −5"},
    {"wheel_x", "0", "f32", "0, −2, −1, 1, 2, 3, 4, 5"},
    {"wheel_y", "0", "f32", "0, −4, −2, 2, 4, 6, 8, 10"},
    // The ranking board.
    {"ranking_setup_entries", "0", "u16 u8 u8 u8 x1",
     "0 4 0 1, 1 5 0 0, 2 6 0 0, 3 7 0 2, 4 7 1 2, 5 7 2 2, 6 7 3 2, 7 7 4 2, 13 0 0 3, 14 1 0 3, 15 2 0 3, "
     "16 0 1 3, 17 1 1 3, 18 2 1 3, 19 0 2 3, 20 1 2 3, 21 2 2 3, 22 0 3 3, 23 1 3 3, 24 2 3 3, 25 0 4 3, "
     "26 1 4 3, 27 2 4 3, 84 3 0 14, 85 3 1 14"},
    {"ranking_setup_places", "0", "f32",
     "(0, 0, -144.999)*3, (21, 27.5, -149), (0, 0, -150), (0, 0, -148), (0, 0, -145), (0, 0, -145.001)"},
    {"ranking_setup_turns", "0", "f32", "0*12, 30, 0, 0"},
    {"ranking_row_start", "0", "f32", "-0.75, 0, -100"},
    {"ranking_row_tilts", "0", "f32", "-11.1, -5.55, 0, 5.55, 11.1, 16.65, 22.2, 27.75, 33.3"},
    {"ranking_heading_models", "0", "i32", "85, 87, 86"},
    {"ranking_heading_places", "0", "f32",
     "(13.5, 27.4, -148.8), (12.5, 27.4, -148.8), (14.0, 27.4, -148.8)"},
    {"ranking_rank_places", "0", "f32",
     "(-7.25, 10.25, -18), (-7.25, 5.9, -18), (-7.25, 1.55, -18), (-7.25, -2.8, -18), (-7.25, -7.15, -18)"},
    {"ranking_label_places", "0", "f32",
     "(0, 0, -40), (0, -9.25, -40), (0, -18.5, -40), (0, -27.75, -40), (0, -37, -40)"},
    {"ranking_blinking_places", "0", "f32",
     "(0, 0, -39.95), (0, -9.25, -39.95), (0, -18.5, -39.95), (0, -27.75, -39.95), (0, -37, -39.95)"},
    {"ranking_shine_places", "0", "f32",
     "(17.275, 19.25, -39.999), (17.275, 10, -39.999), (17.275, 0.75, -39.999), (17.275, -8.5, -39.999), "
     "(17.275, -17.75, -39.999)"},
    {"ranking_letter_codes", "0", "u8", "32..57, 13, 11, 15..24, 0, 30, 12, 5, 72, 61, 63, 68, 67, 31"},
    {"ranking_digit_frames", "0", "f32",
     "(0, 0), (0.109375, 0), (0.21875, 0), (-0.65625, 0.109375), (-0.546875, 0.109375), (-0.4375, 0.109375), "
     "(-0.328125, 0.109375), (-0.21875, 0.109375), (-0.109375, 0.109375), (0, 0.109375)"},
    // Effects: impact stars, spark pieces, sprays, guard and flash pieces, dust, marks, after-images.
    {"hit_sparks", "0", "u8 x1 u8 u8 u8 u8 x2 i32 f32 f32",
     "16 6 5 16 2 0 10 8, 115 6 1 8 2 0 3 6, 16 6 5 16 1 0 5.74 5.6, 115 6 1 8 2 0x4000 3 6"},
    {"spark_pieces", "0", "i16 u8 u8 f32 f32",
     "0 0 255 1.8 1.8, 0 0 255 2.1 2.1, 0 0 255 2.4 2.4, 112 0 254 1.0 1.0, 113 0 254 1.3 1.2, 114 0 254 1.6 "
     "1.4, "
     "150 0 254 0.8 0.8, 149 0 254 1.0 1.0, 196 0 255 1 1, 199 0 255 1 1, 112 0 255 1 1, 197 0 255 1 1, "
     "200 0 255 1 1, 113 0 255 1 1, 198 0 255 1 1, 201 0 255 1 1, 114 0 255 1 1"},
    {"spark_curved_lengths", "0", "u8", "8, 6"},
    {"spray_counts", "0", "u16", "2, 1, 1; 3, 2, 1; 4, 4, 2"},
    {"spray_pictures", "0", "u8", "203, 146, 204"},
    {"spray_scales", "0", "f32", "1.5, 2.0, 2.5"},
    {"spray_motions", "0", "f32", "(5, 0.15, 6), (6, 0.3, 8), (4, 0.25, 6)"},
    {"max_mode_pieces", "0", "u8", "(128, 0, 0), (128, 0, 1), (129, 3, 2)"},
    {"max_mode_curve_lengths", "5", "u8", "0"},
    {"burst_data", "52", "u8 u8 u8 u8", "194, 195, 11, 8"},
    {"burst_data", "56", "u16", "0, 5"},
    {"burst_data", "60", "i32", "0xC001, 0x1555, 0x6AAB, 0xD556, 0x2AAB, 0x8000"},
    {"dust_pictures", "0", "u8", "231, 231"},
    {"dust_hold_times", "0", "u8", "25, 32"},
    {"dust_frames", "0 p 0", "u8 u8 u16", "32, 0x80, 231"},
    {"dust_frames", "8 p 2", "u16 x2", "213..230"},
    {"dust_frames", "8 p 0", "u8 x3", "1*7, 2*10, 5"},
    {"dust_frames", "8 p 1", "u8 x3", "0*17, 0x80"},
    {"stun_dust_places", "0", "i16 i16 x4",
     "(-10, 8), (32, -5), (-24, 8), (6, -2), (-40, -3), (-19, 2), (18, 8), (24, 4)"},
    {"stun_kinds", "8", "u8 u8 u8 u8 x12",
     "21 159 255 255, 21 159 255 255, 236 90 228 255, 255 255 255 255, 0 255 0 255"},
    {"dizzy_birds", "0", "u8 x3 i32", "(144, 0x2000), (145, 0x6000), (144, 0xA000), (145, 0xE000)"},
    {"after_image_kinds", "0", "i32 f32 f32",
     "12 0.5 0.7, 6 0.5 0.7, 6 0.5 0.7, 12 0.5 0.7, 6 0.5 0.7, 12 0.5 0.7, 6 0.5 0.7, 3 0.5 0.7, 6 0.5 0.7, "
     "6 0.5 0.7, 6 0.5 0.7"},
    {"after_image_colours", "0", "u8 u8 u8 x1", "153 153 153, 255 96 96, 32 32 255"},
    // The hit resolution.
    {"damage_table", "16", "u8 x31", "0..127"},
    {"damage_table", "0", "u8", "0*32, 1*32, 1*16, 2*12, 3*4"},
    {"hit_freeze_table", "0", "u8",
     "0*4, 1*4, 2*4, 3*4, 4*4, 5*4, 6*4, 7*4, 8*4, 9*4, 10*4, 11*4, 12*4, 13*4, 14*4, "
     "15*4, 16*4, 17*4, 18*4, 19*4, 20*4, 21*4, 22*4, 23*4, 24*4, 25*4, 26*4, 27*4, "
     "28*4, 29*4, 30*4, 31*4, 2, 2, 4, 4"},
    {"hit_points_table", "0", "i32", "(-50, 500, 1001)*3, -30, 500, 3001, (-20, 500, 5001)*4"},
    {"knockout_points_table", "0", "i32",
     "2000, 5000, 10000, 2000, 20000, 40000; 5000, 10000, 20000, 5000, 40000, 70001; 10000, 20000, 40000, "
     "50001, "
     "80001, 90001; 10000, 20000, 40000, 50001, 80001, 90001; 10000, 20000, 40000, 50001, 80001, 90001; "
     "20000, "
     "40000, 50001, 60001, 90001, 100001"},
    {"taken_points_table", "0", "i32",
     "-500, 50, 101, -500, 50, 101, -500, 50, 101, -300, 50, 201, -200, 50, 301, -200, 50, 301, -200, 50, "
     "301"},
    // The quick selection.
    {"quick_grid", "0", "u8", "52*12"},
    {"quick_grid", "12", "u8", "52 52 52 52 0 49 52 52 52 52 52 52"},
    {"quick_grid", "24", "u8", "52 52 52 2 1 11 5 52 52 52 52 52"},
    {"quick_grid", "36", "u8", "52 52 10 32 12 35 7 6 52 52 52 52"},
    {"quick_grid", "48", "u8", "52 45 13 8 4 44 3 47 39 52 52 52"},
    {"quick_grid", "60", "u8", "52 52 15 33 36 9 43 18 40 21 52 52"},
    {"quick_grid", "72", "u8", "52 52 52 14 37 48 19 38 29 28 50 52"},
    {"quick_grid", "84", "u8", "52 52 52 52 52 41 42 24 26 17 16 52"},
    {"quick_grid", "96", "u8", "52 52 52 52 52 30 34 27 23 20 52 52"},
    {"quick_grid", "108", "u8", "52 52 52 52 52 52 31 25 22 52 52 52"},
    {"quick_grid", "120", "u8", "52 52 52 52 52 52 52 46 52 52 52 52, 52*12"},
    {"quick_ratios", "0", "u8",
     "(3, 255, 255)*3, (1, 1, 255), (2, 0, 255), (0, 2, 255), (1, 0, 0), (0, 1, 0), (0, 0, 1)"},
    {"quick_colours", "0", "f32",
     "(1, 1, 1, 1), (1, 1, 0.168, 0), (1, 0, 0.3, 1), (1, 0.3, 0.3, 0.3), (1, 0.5, 0.5, 0.5), (1, 0, 0, 0), "
     "(1, 1, 0.17, 0), (1, 0, 0.25, 1), (0, 1, 1, 1), (1, 0.149, 1, 0), (1, 0, 0.823, 1), (1, 0, 1, 0.749), "
     "(1, 0.764, 0.427, 1), (1, 0.98, 1, 0.098), (1, 1, 0.047, 0.047), (1, 0.7, 0.7, 0.7), (1, 0.7, 0.7, "
     "0.7), "
     "(1, 1, 0.175, 0), (1, 0, 0.4, 0)"},
    // The attract sequence and the opening's title scene.
    {"ranking_kinds_shown", "0", "u8", "0, 2, 1"},
    {"ranking_fighter_choices", "0", "u8",
     "0..14, 32, 33, 35, 36, 37, 44, 47, 33, 35, 36, 37, 44, 47, 10, 13, 14, 0; 16..30, 34, 38..43, 30, 34, "
     "38..43, 22, 25"},
    {"opening_title_frames", "0", "i32",
     "1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, "
     "180, 190, 200, 210, 220, 230, 240, 9999"},
    {"opening_title_lifts", "0", "i32", "1, 60..69, 9999"},
    {"opening_title_heights", "4", "f32 x8", "0, 0, -3.21, 4.0, 1.01, -1.61, 2.03, -2.05, 3.44, -2.88, 0"},
    {"opening_heights_2", "0", "f32", "0"},
    // The pause menu.
    {"pause_item_names", "0", "ref",
     "CONTINUE|EXIT|CONTROLLER SETTINGS|COMMAND LIST|CHARACTER SELECT|RESTART|DUMMY SETTING|PLAYER SETTING|"
     "TRAINING OPTION|FILE SELECT|REPLAY RESULT|WINDOW OFF"},
    {"pause_sound_pans", "0", "u8", "8, 0, 15"},
    {"controller_value_names", "0", "ref",
     "L.PUNCH|M.PUNCH|H.PUNCH|L.KICK|M.KICK|H.KICK|PUNCHx3|KICKx3|L.P+L.K|M.P+M.K|H.P+H.K|CHOUHATSU|--------"
     "-"},
    {"controller_setting_names", "0", "ref",
     "X|Y|L|A|B|R|VIBRATE|DEFAULT SETTINGS|RETURN|X|Y|Z|A|B|C|VIBRATE|DEFAULT SETTINGS|RETURN"},
    // The screens' load places: rows 7, 9 and 21.
    {"screen_file_places", "56", "u32", "0, 0"},
    {"screen_file_places", "72", "u32", "0, 0"},
    {"screen_file_places", "168", "u32", "0, 0"},
    // The stages.
    {"stage_effect_counts", "0", "i8", "29, 20, 18, 32, 15, 3, 6, 59, 37, 27, 1"},
    {"stage_data", "176", "u8", "2 ×10, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2 ×11"},
    {"stage_data", "312", "f32", "0, 1, 0, -1, 0, 0, 0, 0"},
    {"stage_data", "544", "i16", "0, 1, 2, 3, 4, 3, 2, 1"},
    {"stage_data", "736", "i16", "0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 4, 3, 2, 1"},
    // The battle HUD and the point panels.
    {"match_hud_data", "0", "u8", "3, 7, 13, 17, 9, 39"},
    {"match_hud_data", "8", "f32", "1.0, 1.0, 1.0"},
    {"match_hud_data", "32", "i16", "2, 12, 6, 16"},
    {"match_hud_data", "40", "i16",
     "75, 79, 0, 0, 85, 89, 0, 0, 95, 99, 0, 0, 102, 106, 0, 0, 109, 112, 0, 0, 115, 118, 0, 0, 121, 123, 0, "
     "0, "
     "127, 129, 0, 0, 133, 135, 138, 0, 143, 145, 148, 0, 153, 155, 0, 0, 165, 167, 0, 0"},
    {"match_hud_data", "280", "u8", "5, 2, 2, 2, 10, 3"},
    {"match_hud_data", "336", "f32", "-1.1519, -3.8367, -6.5186"},
    {"match_hud_data", "348", "i16", "0, 56, 112"},
    {"match_hud_data", "410", "i16", "74, 84, 94, 101, 108, 114, 120, 126, 132, 142, 152, 164"},
    {"match_hud_data", "824", "f32", "-18, 18, -24, 24"},
    {"match_hud_data", "848", "i16", "79, 59, 49, 39"},
    {"match_hud_data", "864", "i16", "30, 60, 99, 99"},
    {"match_hud_data", "232 p 0", "u8 u8 u16", "(0, 0, 0), (0, 1, 0), (1, 0, 17), (1, 1, 17), (1, 2, 17)"},
    {"match_hud_data", "240 p 0", "u8 u8 u16", "(2, 0, 0), (3, 0, 17)"},
    {"match_hud_data", "248 p 0", "u8 u8 u16", "(4, 0, 0), (5, 0, 17)"},
    {"match_hud_data", "256 p 0", "u8 u8 u16", "(6, 0, 0), (7, 0, 17)"},
    {"match_hud_data", "264 p 0", "u8 u8 u16",
     "(8, 0, 0), (8, 1, 0), (8, 2, 0), (8, 3, 0), (8, 4, 0), (8, 5, 0), (8, 6, 0), (9, 0, 17), (9, 1, 17), "
     "(9, 2, 17)"},
    {"match_hud_data", "272 p 0", "u8 u8 u16", "(11, 0, 17), (10, 0, 0), (10, 1, 0)"},
    {"point_bonuses", "0", "i32",
     "5000, 1000, 2000, 0, 2000, 2000, 2000, 2000, 500*11, 1000, 2000, 2000, 2000, 20000, -20000"},
    {"point_hold_times", "0", "i16", "60, 60, 60, 60, 36 ×14, 60, 60, 20, 20, 30, 60 ×8, 90 ×12"},
    {"clean_win_bonuses", "0", "i32", "20000, 100000, 10000, 60000, 5000, 40000, 0, 10000"},
    {"point_labels", "0", "i16",
     "(177, 180), (177, 181), (178, 187), (177, 186), (178, 204), (178, 205), (178, 206), (178, 207), (177, "
     "208), "
     "(177, 209), (177, 210), (177, 211), (177, 212), (177, 213), (177, 214), (177, 215), (177, 216), (177, "
     "217), "
     "(177, 188), (177, 189), (178, 190), (178, 191), (177, 192), (177, 197), (177, 198), (177, 199), (177, "
     "202), "
     "(177, 203), (176, 200), (176, 201), (176, 239), (178, 185), (176, 182), (176, 183), (176, 184), (176, "
     "193), "
     "(176, 195), (178, 185), (176, 182), (176, 183), (176, 184), (176, 194), (176, 259)"},
    {"point_panel_places", "0", "f32",
     "(-14, 4.0, -10), (14, 4.0, -10), (-7, 4.0, -10), (7, 4.0, -10), (-14, 2.8, -10), (14, 2.8, -10), "
     "(-7, 2.8, -10), (7, 2.8, -10), (-14, 1.6, -10), (14, 1.6, -10), (-7, 1.6, -10), (7, 1.6, -10)"},
    {"point_digit_places", "0", "f32", "(-1.9, -1.2, -0.5), (-1.9, -1.55, -0.85), (-1.9, -1.55, -1.05)"},
    {"point_piece_offsets", "0", "f32",
     "(0, 0, 10), (0, 0.15, 0.05)*3, (-2.0, -0.5, 0), (-2.391, -0.5, 0.045), (-2.061, -0.5, 0.045), "
     "(-1.7311, -0.5, 0.045), (-1.2331, -0.5, 0.045), (-1.4781, -0.5, 0.0425), (-2.7411, -0.5, 0.0425)"},
    {"point_piece_offsets_other", "0", "f32",
     "(0, 0, 10), (0, 0.15, 0.05)*3, (2.0, -0.5, 0), (1.609, -0.5, 0.045), (1.939, -0.5, 0.045), "
     "(2.2689, -0.5, 0.045), (2.7669, -0.5, 0.045), (2.5219, -0.5, 0.0425), (1.2589, -0.5, 0.0425)"},
    // The ratio page and the selection's 3D pieces.
    {"ratio_entries", "0", "i16 u8 u8 u8 u8 u8 u8 i16",
     "2 0 0 0 0 0 0 50, 3 1 0 0 2 0 0 85, 3 0 0 0 2 1 0 85, 5 2 0 0 2 2 0 85, 40 6 1 0 8 0 0 1, 41 7 2 0 8 1 "
     "0 1, "
     "42 8 3 1 8 2 0 10, 43 9 0 0 8 3 0 10, 44 10 0 0 8 6 0 10, 34 0 0 255 11 0 0 80, 34 12 0 1 11 0 0 80, "
     "34 13 0 255 11 1 0 80, 34 14 0 1 11 1 0 80, 27 15 0 1 12 5 0 98, 29 16 0 1 12 5 0 98, 31 17 0 1 12 5 0 "
     "98, "
     "33 18 0 1 12 5 0 98, 25 4 0 0 7 0 0 77, 25 5 0 0 7 1 0 77, 0 19 0 0 1 2 0 0, 0 20 0 0 1 1 0 0, "
     "1 21 0 0 1 0 0 20"},
    {"ratio_framed_entries", "0", "i16 u8 u8 u8 u8 u8 u8 i16",
     "26 15 0 0 12 4 0 90, 28 16 0 0 12 4 0 90, 30 17 0 0 12 4 0 90, 32 18 0 0 12 4 0 90"},
    {"ratio_places", "0", "f32",
     "(0, 0, 0), (1.35, 0, 0), (-1.35, 0, 0), (10.6, 0, 0), (-13.5, -7.25, -28.0), (13.5, -7.25, -28.0), "
     "(-7.0, 4.457, 2.0), (7.0, 4.457, 2.0), (0, 15.0, 5.0), (-45.135, -10.505, -34.002), (45.135, -10.505, "
     "-34.002), (33.828, 0, 0), (21.85, 0, 0), (29.15, 0, 0), (51.0, 0, 0), (27.0, 0, 0), (-12.0, 0, 0), "
     "(12.0, 0, 0), (-27.0, 0, 0), (0.256, 0.145, 2.5), (0.256, 0.145, 3.5), (0.404, 0, 3.0)"},
    {"ratio_turns", "0", "f32", "(0, 0, 0), (0, 180, 0), (0, -180, 0), (450, 360, 0), (0, 0, 180)"},
    {"glide_scripts", "0", "u8",
     "(1, 1, 0), (2, 1, 0), (3, 1, 1), (4, 0, 0), (5, 1, 2), (5, 1, 3), (6, 0, 0)"},
    {"glide_script_ends", "0", "i16", "55, 50, 100, 108"},
    {"glide_script_places", "0", "f32",
     "(0, 0, 0), (-16.914, 4.457, -35.001), (16.914, 4.457, -35.001), (0, -5.5, -35.0), (-24.706, -10.505, "
     "-34.002), (0, 0, 0), (24.706, -10.505, -34.002)"},
    {"glide_script_turns", "0", "f32", "(0, 0, 0), (0, 0, 0)"},
    {"piece_places", "0", "f32",
     "(0, 0, -34.95), (33.828, 0, -34.95), (-16.914, 4.457, -34.96), (16.914, 4.457, -34.96)"},
    {"piece_glow_keys", "0", "f32", "0, 1"},
    {"number_flickers", "0", "f32",
     "(-0.078125, -0.109375), (0.078125, 0.109375), (-0.078125, 0.109375), (0.078125, -0.109375)"},
    {"choice_ways", "0", "u16", "4, 8"},
    {"select_spark_places", "0", "f32", "(-15, 0, -10), (-5, 0, -10), (15, 0, -10), (5, 0, -10)"},
    {"select_spark_drifts", "0", "f32", "0.2, 0.6, 0.1, 0.4"},
    {"select_spark_rises", "0", "f32", "0.3, 0.4, 0.5, 0.2"},
    {"groove_screen_entries", "1", "u8 x7", "0*2, 1*42, 2, 3*20"},
    {"groove_screen_entries", "553", "u8 x7", "6, 6"},
    {"groove_clock_entries", "0", "u8",
     "(4, 0, 0, 0), (7, 1, 1, 0), (7, 2, 2, 0), (7, 3, 3, 0), (5, 4, 4, 0), (6, 4, 5, 1)"},
    {"character_clock_entries", "0", "u8", "(5, 0, 0, 0), (16, 1, 6, 0), (16, 2, 7, 0), (16, 3, 8, 0)"},
    {"select_opening_entries", "0", "u8 u8 x2", "(2, 1), (2, 2), (3, 0)"},
    {"groove_ability_marks_0", "0", "u8", "0 0 0 1 1 1"},
    {"groove_ability_marks_1", "0", "u8", "0 0 0 0 1 0"},
    {"groove_ability_marks_2", "0", "u8", "1 0 1 1 0 0"},
    {"groove_ability_marks_3", "0", "u8", "1 1 1 0 0 0"},
    {"groove_ability_marks_4", "0", "u8", "0 0 1 1 1 1"},
    {"groove_ability_marks_5", "0", "u8", "1 1 0 0 1 0"},
    {"groove_ability_marks_6", "0", "u8", "0 1 0 0 1 1"},
    {"groove_ability_marks_7", "0", "u8", "1 0 0 0 0 0"},
    {"groove_ability_marks_8", "0", "u8", "1 1 0 1 1 0"},
    {"groove_ability_marks_9", "0", "u8", "0 0 0 1 0 0"},
    {"groove_ability_marks", "32 p 0", "u8", "0 0 1 1 1 1"},
    {"groove_ability_marks", "72 p 0", "u8", "0 0 0 1 0 0"},
    {"select_waits", "0", "u8", "1, 4, 7, 10, 13, 16, 19, 22, 25"},
    {"select_scrolls", "0", "f32",
     "(-0.109375, -0.109375), (0.109375, 0.109375), (-0.109375, 0.109375), (0.109375, -0.109375)"},
    {"select_groove_scrolls", "0", "f32", "0, 0.140625, 0.28125, 0.421875, 0.5625, 0.703125"},
    {"select_cursor_heights", "0", "f32", "4.475, 2.73, 0.985, -0.76, -2.505, -4.25"},
    {"select_marker_heights", "0", "f32", "4.0, 2.5, 0.9, -0.65, -2.2, -3.75"},
    {"select_groove_greys", "0", "f32",
     "(0.149, 1.0, 0.0), (0.0, 0.823, 1.0), (0.0, 1.0, 0.749), (0.764, 0.427, 1.0), (0.98, 1.0, 0.098), "
     "(1.0, 0.047, 0.047)"},
    {"select_marker_tints", "0", "f32",
     "(1.0, 0.168, 0.0), (0.078, 0.294, 1.0), (1.0, 0.168, 0.0), (0.0, 0.2, 0.86)"},
    {"select_turns", "0", "f32", "(0, 0, 0), (180, 180, 0)"},
    {"character_screen_entries", "1", "u8 x7", "0*5, 1*4, 2*2, 3*6, 4*2, 5*4"},
    {"character_screen_entries", "217", "u8 x7", "8*6, 9*4, 10*2, 11*4, 0*2, 12*2"},
    {"character_screen_entries", "351", "u8 x7", "1, 1"},
    {"character_member_models", "0", "u8", "31, 50, 51, 29; 47, 52, 53, 30"},
    {"character_caption_models", "0", "u8", "4, 75, 76; 48, 77, 78"},
    {"end_word_models", "0", "u8", "66, 64, 66, 65"},
    {"character_groove_models_0", "0", "u8", "26, 54, 55, 56, 57, 58, 59, 60"},
    {"character_groove_models_1", "0", "u8", "67, 68, 69, 70, 71, 72, 73, 74"},
    {"character_groove_models", "0 p 0", "u8", "26, 54, 55, 56, 57, 58, 59, 60"},
    {"character_groove_models", "8 p 0", "u8", "67, 68, 69, 70, 71, 72, 73, 74"},
    {"pointer_tints", "0", "f32",
     "(1.0, 0.218, 0.0), (0, 0, 0), (1, 1, 1), (1.0, 0.218, 0.0); (0.0, 0.4, 1.0), (0, 0, 0), (1, 1, 1), "
     "(0.0, 0.4, 1.0)"},
    // The event scene.
    {"event_keys", "0", "i16 i8 i8 i8 u8 u8 x1", "180 0 0 0 1 0, 400 1 1 0 0 0, 40 1 1 0 1 1, -1"},
    {"event_eyes", "0", "f32", "(0, 180, -1200), (0, 14.6, 81.2)"},
    {"event_targets", "0", "f32", "(0, 370, -2000), (0, 18.6, 0)"},
    {"event_views", "0", "f32", "43.0"},
    {"event_lines", "0 r 0", "i16 x1 i8", "235 -1, 105 0, 20 -1, 35 -1, 105 1, -1"},
    {"event_lines", "0 r 6", "i8", "2"},
    {"event_lines", "0 r 18", "i8", "5"},
    {"event_lines", "4 r 0", "i16 x1 i8", "235 -1, 105 1, 20 -1, 35 -1, 105 0, -1"},
    {"event_lines", "4 r 6", "i8", "2"},
    {"event_lines", "4 r 18", "i8", "5"},
    {"event_actors", "0", "i8 i8 x1 i8", "0 0 1, 1 1 1, 2 2 1, 3 3 1, 4 4 1, 5 5 2, 6 6 2, 7 7 2, 8 8 2, -1"},
    {"event_actor_layers", "0", "u8", "3, 5, 6, 6"},
    {"actor_keys", "0 r 0", "i16 i8 i8 i8 x1 u8 u8", "520 9 1 1 1 1, 80 10 16 1 0 1, -1"},
    {"actor_keys", "4 r 0", "i16 i8 i8 i8 x1 u8 u8",
     "1 1 2 0 1 1, 9 1 3 0 0 1, 10 1 4 0 0 1, 10 1 1 0 0 1, 10 1 5 0 0 1, 10 1 6 0 0 1, 10 1 5 0 0 1, "
     "10 1 1 0 0 1, 60 1 1 0 1 1, 30 1 1 0 1 1, 20 11 1 0 0 1, -1"},
    {"actor_keys", "8 r 0", "i16 i8 i8 i8 x1 u8 u8",
     "1 2 2 0 1 1, 9 2 3 0 0 1, 10 2 4 0 0 1, 10 2 1 0 0 1, 10 2 5 0 0 1, 10 2 6 0 0 1, 10 2 5 0 0 1, "
     "10 2 1 0 0 1, 60 2 1 0 1 1, 30 2 1 0 1 1, 20 12 1 0 0 1, -1"},
    {"actor_keys", "12 r 0", "i16 i8 i8 i8 x1 u8 u8",
     "30 3 1 0 1 0, 10 3 5 0 0 1, 10 3 6 0 0 1, 10 3 5 0 0 1, 10 3 1 0 0 1, -1"},
    {"actor_keys", "16 r 0", "i16 i8 i8 i8 x1 u8 u8",
     "70 4 7 0 1 0, 20 4 8 0 0 1, 20 4 9 0 0 1, 20 4 1 0 0 1, 30 4 1 0 1 1, 20 13 1 0 0 1, -1"},
    {"actor_keys", "20 r 0", "i16 i8 i8 i8 x1 u8 u8",
     "180 5 10 0 1 0, 10 5 10 0 1 0, 5 5 11 0 0 1, 10 5 12 0 0 1, 15 5 1 0 0 1, 120 5 1 0 1 1, -1"},
    {"actor_keys", "24 r 0", "i16 i8 i8 i8 x1 u8 u8",
     "180 7 13 0 1 0, 10 7 13 0 1 0, 15 7 13 0 1 0, 5 7 14 0 0 1, 10 7 15 0 0 1, 15 7 1 0 0 1, 105 7 1 0 1 "
     "1, -1"},
    {"actor_keys", "28 r 0", "i16 i8 i8 i8 x1 u8 u8",
     "360 6 10 0 1 0, 5 6 10 0 1 1, 10 6 11 0 0 1, 15 6 1 0 0 1, 120 6 1 0 1 1, -1"},
    {"actor_keys", "32 r 0", "i16 i8 i8 i8 x1 u8 u8",
     "360 8 13 0 1 0, 15 8 13 0 1 0, 5 8 14 0 0 1, 10 8 15 0 0 1, 15 8 1 0 0 1, 105 8 1 0 1 1, -1"},
    {"actor_places", "0", "f32",
     "(0, 0, 0); (-0.1, 1.4, -3.48); (0.1, 1.4, -3.48); (0, 1.4, -3.49); (0, -1.4, -3.49); (-2.1, 1.2924, "
     "-2.95); "
     "(2.1, -1.25, -2.95); (0, 1.8, -3); (0, -0.8, -3); (0, 0, -3.5)*2; (-4.5, 1.4, -3.48)*2; (6, -1.4, "
     "-3.49)"},
    {"actor_sizes", "0", "f32",
     "(0, 0, 0); (1, 1, 1); (0.01, 1, 1); (0.3, 1, 1); (0.7, 1, 1); (1.05, 1.05, 1.05); (1.1, 1.1, 1.1); "
     "(1, 0.01, 1); (1, 0.3, 1); (1, 0.7, 1); (0, 1, 1); (0.25, 1, 1); (0.65, 1, 1); (1, 0, 1); (1, 0.25, "
     "1); "
     "(1, 0.65, 1); (2.7, 2.7, 1)"},
    {"actor_turns", "0", "f32", "(0, 0, 0), (0, 0, 0)"},
    {"speech_styles", "0", "u8", "6, 0, 8, 0"},
    // The ending and the staff roll.
    {"credits_lengths", "0", "i16", "480, 480, 480, 600"},
    {"credits_last_lines", "0", "u8", "1, 1, 1, 3"},
    {"credits_actor_marks", "0", "u8", "3, 4, 5, 7"},
    {"letter_paces", "0", "u8", "36, 36, 36, 34, 34"},
    {"letter_rises", "0", "f32", "1/30, 1/30, 1/30, 0.0352941, 0.0352941"},
    {"last_waits", "0", "i16", "12, 12, 12, 600, 600"},
    {"ending_shake_points", "0", "u8", "10, 2, 2, 2"},
    // The game's sound requests.
    {"sound_pans", "0", "i8", "-16, -11, -8, -6, -4, -3, -2, -1, 1, 2, 3, 4, 6, 8, 11, 16"},
    {"sound_levels", "0", "u8",
     "0, 1, 2, 4, 10, 15, 20, 25, 29, 33, 37, 40, 43, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 69, "
     "70, 72, "
     "73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 95, 96, "
     "96, 97, "
     "97, 98, 98, 99, 99, 100, 100, 101, 101, 102, 102, 103, 103, 104, 104, 105, 105, 106, 106, 107, 107, "
     "108, 108, "
     "109, 109, 110, 110, 111, 111, 112, 112, 113, 113, 114, 114, 115, 115, 116, 116, 117, 117, 118, 118, "
     "118, 119, "
     "119, 119, 120, 120, 120, 121, 121, 121, 122, 122, 122, 123, 123, 123, 124, 124, 124, 125, 125, 125, "
     "126, 126, "
     "126, 126, 127, 127, 127, 127"},
    {"sound_default_level", "0", "u8", "127"},
    {"music_volumes", "0", "i16",
     "-999, -491, -470, -450, -445, -422, -410, -400, -395, -390, -385, -380, -375, -370, -360, -355, -350, "
     "-346, "
     "-342, -338, -334, -330, -326, -322, -318, -315, -312, -309, -306, -303, -300, -297, -294, -291, -288, "
     "-285, "
     "-282, -279, -276, -273, -270, -267, -264, -261, -258, -255, -252, -249, -246, -242, -238, -234, -230, "
     "-226, "
     "-222, -218, -214, -210, -206, -202, -198, -194, -190, -186, -182, -178, -174, -170, -166, -162, -158, "
     "-154, "
     "-150, -147, -144, -141, -138, -135, -132, -129, -126, -123, -120, -117, -114, -111, -108, -105, -102, "
     "-109, "
     "-106, -103, -100, -97, -94, -91, -88, -85, -83, -80, -77, -74, -71, -68, -65, -62, -59, -56, -53, -50, "
     "-47, "
     "-44, -40, -37, -34, -31, -28, -25, -22, -19, -16, -13, -11, -8, -5, -3, -1, 0"},
    {"select_sounds_file", "0", "i16", "558"},
    {"after_match_sounds_file", "0", "i16", "557"},
    {"menu_sounds_file", "0", "i16", "559"},
    {"scene_sounds_files", "0", "i16", "560, 561, 562, 563"},
    {"system_sound_table", "4", "u8 x1 u8 x5",
     "(16 254)*96, (16 255)*18, 16 254, 16 254, 16 255, 16 255, 16 254, "
     "16 254, (16 255)*40, 16 254"},
    // Text, display and the settings.
    {"box_places", "0", "i16", "(120, 64), (120, 346), (180, 64), (180, 346), (60, 64), (60, 346)"},
    {"display_modes", "0", "i32", "640, 480"},
    {"plain_texture_making", "0", "i16 i16 i32", "8, 8, 0x0101"},
    {"default_settings", "0", "u8", "2, 2, 1, 2"},
    {"default_settings", "7", "u8", "0, 0, 0"},
    {"default_settings", "32", "u16", "0..7, 0..7"},
    {"default_settings", "64", "u8", "1, 1, 0, 0"},
    {"character_throws", "116", "u8", "27, 73, 0, 0"},
    {"file_table", "4", "name16 x4", "AICADRV.BIN|FONT.BIN|FONT_E.BIN|DEBUG.BIN"},
    {"file_table", "104", "name16", "MESJ_WIN.BIN"},
    {"file_table", "10364", "name16", "ADX_GRV.BIN"},
    {"file_table", "11104", "name16 x4",
     "ADX_MENU.BIN|SND_COMN.BIN|SND_CONT.BIN|SND_SELE.BIN|SND_OPEN.BIN|SND_DM01.BIN|SND_DM02.BIN|SND_END1."
     "BIN|"
     "SND_END2.BIN|SND_ST00.BIN|SND_ST01.BIN|SND_ST02.BIN|SND_ST03.BIN|SND_ST04.BIN|SND_ST05.BIN|SND_ST06."
     "BIN|"
     "SND_ST07.BIN|SND_ST08.BIN|SND_ST09.BIN|SND_PL00.BIN|SND_PL01.BIN|SND_PL02.BIN|SND_PL03.BIN|SND_PL04."
     "BIN|"
     "SND_PL05.BIN|SND_PL06.BIN|SND_PL07.BIN|SND_PL08.BIN|SND_PL09.BIN|SND_PL0A.BIN|SND_PL0B.BIN|SND_PL0C."
     "BIN|"
     "SND_PL0D.BIN|SND_PL0E.BIN|SND_PL0F.BIN|SND_PL10.BIN|SND_PL11.BIN|SND_PL12.BIN|SND_PL13.BIN|SND_PL14."
     "BIN|"
     "SND_PL15.BIN|SND_PL16.BIN|SND_PL17.BIN|SND_PL18.BIN|SND_PL19.BIN|SND_PL1A.BIN|SND_PL1B.BIN|SND_PL1C."
     "BIN|"
     "SND_PL1D.BIN|SND_PL1E.BIN|SND_PL1F.BIN|SND_PL20.BIN|SND_PL21.BIN|SND_PL22.BIN|SND_PL23.BIN|SND_PL24."
     "BIN|"
     "SND_PL25.BIN|SND_PL26.BIN|SND_PL27.BIN|SND_PL28.BIN|SND_PL29.BIN|SND_PL2A.BIN|SND_PL2B.BIN|SND_PL2C."
     "BIN|"
     "SND_PL2D.BIN|SND_PL2E.BIN|SND_PL2F.BIN|DCMDMCK.BIN"},
};

// The pieces of each stun kind: kinds 0, 1, 2 and 4 loop from 64 (pieces 0, 1) and 48 (2, 3)
// and close from 72 and 56; kind 3's pieces from 88, 88, 96 and 104, loop and closing alike.
struct StunPiece {
    // kind and piece pick the two pointers to follow; loop and closing are the first bytes
    // expected where those pointers lead.
    int kind, piece, loop, closing;
};
// Five kinds of four pieces, written out in full so that a failure names its kind and piece.
const StunPiece STUN_PIECES[] = {
    {0, 0, 64, 72},   {0, 1, 64, 72}, {0, 2, 48, 56}, {0, 3, 48, 56}, {1, 0, 64, 72},
    {1, 1, 64, 72},   {1, 2, 48, 56}, {1, 3, 48, 56}, {2, 0, 64, 72}, {2, 1, 64, 72},
    {2, 2, 48, 56},   {2, 3, 48, 56}, {3, 0, 88, 88}, {3, 1, 88, 88}, {3, 2, 96, 96},
    {3, 3, 104, 104}, {4, 0, 64, 72}, {4, 1, 64, 72}, {4, 2, 48, 56}, {4, 3, 48, 56},
};

// Finds a table's row by its exact name, or gives null, which callers must check before they use
// the address. The pointer leads into game_table_names itself, so it stays valid.
const GameTableName* table_named(const char* name) {
    // Rows with an empty name are passed over, so asking for an empty name finds nothing.
    for (const GameTableName& row : game_table_names)
        if (row.name[0] && strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

// The place a path names: an offset into the table, then host pointers ("p n") or constant-image
// references ("r n") followed, each then n bytes on. Null when a step leads nowhere.
const uint8_t* place_of(const GameTableName& table, const char* path) {
    // The path is read as words, so the spaces between its parts are needed. For "48 p 32 p 0" the
    // place starts at byte 48, moves to the target of the pointer there plus 32, and then to the
    // target of the pointer found at that place.
    std::istringstream in(path);
    long offset = 0;
    in >> offset;
    const uint8_t* at = table.address + offset;
    std::string step;
    // A step and its number are read together. A step letter without a number ends the walk and is
    // not taken, so even a step that adds nothing has to be written with its 0.
    while (in >> step >> offset) {
        if (step == "p") {
            // Reads a whole host pointer from the place into at itself: the old value of at is the
            // source and the variable is the target. memcpy is used because the place need not be
            // aligned for a pointer.
            memcpy(&at, at, sizeof at);
        } else {
            uint32_t ref;
            memcpy(&ref, at, 4);
            // The top byte of a reference tells which memory it belongs to, and the low 24 bits
            // are the offset there. Only references into the constant image can be followed here;
            // for the others the offset would be applied to the wrong memory.
            if ((ref & 0xFF000000u) != GREF_CONST) return nullptr;
            at = gmem_const_image() + (ref & 0xFFFFFFu);
        }
        // Checked before the offset is added: null plus an offset would no longer be null, and the
        // caller's check would let it through.
        if (!at) return nullptr;
        at += offset;
    }
    return at;
}

// The printed numbers, in order (see Printed).
std::vector<double> numbers_of(const char* text) {
    // The values go through two passes. This first one turns the printed minus and times signs
    // into '-' and '*', so the reading below has one spelling of each to deal with.
    std::string s;
    for (const char* p = text; *p; ++p) {
        // The minus is three bytes in UTF-8. The 2 added below and the loop's own step pass over
        // all three; the times sign has two bytes and so adds 1. strncmp stops at the terminator,
        // so a text ending here is not read past.
        if (!strncmp(p, "\xE2\x88\x92", 3)) { // a printed minus
            s += '-';
            p += 2;
        } else if (!strncmp(p, "\xC3\x97", 2)) { // a printed times
            s += '*';
            p += 1;
        } else {
            s += *p;
        }
    }
    std::vector<double> out;
    // An index into out, not a position in the text. There is only one, so groups cannot be
    // nested: an inner bracket would replace the outer group's start.
    size_t group = 0; // where the last "(...)" began, for "(...)*n"
    // The loop has no step of its own. Each branch must move i forward, or the same character
    // would be read for ever.
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '(') {
            group = out.size();
            ++i;
            continue;
        }
        if (c == ')') {
            ++i;
            // Looks past spaces with a second index, so that i stays just behind the bracket when
            // no '*' follows and the group stands once.
            size_t j = i;
            while (j < s.size() && s[j] == ' ')
                ++j;
            if (j < s.size() && s[j] == '*') {
                const long n = strtol(s.c_str() + j + 1, nullptr, 10);
                // A copy is needed, because inserting a vector's own elements into it may move its
                // storage while they are being read.
                const std::vector<double> once(out.begin() + long(group), out.end());
                // Counts from 1 because the group is already in out once. "(16 255)*18" starts
                // with two values and adds seventeen copies, 36 values in all.
                for (long k = 1; k < n; ++k)
                    out.insert(out.end(), once.begin(), once.end());
                i = j + 1;
                // Passes the count and any spaces, digits included. A number parted from the count
                // by spaces alone would be swallowed too, so a comma or semicolon has to follow
                // it.
                while (i < s.size() && (isdigit(uint8_t(s[i])) || s[i] == ' '))
                    ++i;
            }
            continue;
        }
        // A number begins with a digit, or with a minus directly before one, so a half is written
        // 0.5 and not .5. All else is passed over one character at a time, which is how separators
        // drop out. A slash between two bracketed groups goes the same way, since only one
        // directly after a number makes a fraction.
        const bool number =
            isdigit(uint8_t(c)) || (c == '-' && i + 1 < s.size() && isdigit(uint8_t(s[i + 1])));
        if (!number) {
            ++i;
            continue;
        }
        char* end = nullptr;
        // Base 0 reads 0x as hexadecimal, but it also takes a leading 0 before other digits as
        // octal: 010 would be 8. Decimal values are therefore written without leading zeros.
        double v = double(strtol(s.c_str() + i, &end, 0)); // decimal, or 0x hexadecimal
        // A single dot means a decimal fraction, so the number is read again from its start, which
        // also restores a sign lost with a whole part of 0: "-0.75" gives 0 first and then -0.75.
        // Two dots mean a range, and the whole number before them stands.
        if (*end == '.' && end[1] != '.') v = strtod(s.c_str() + i, &end);
        i = size_t(end - s.c_str());
        if (s.compare(i, 2, "..") == 0) {
            // Both ends are included: "82..87" gives six values. The branch then goes on to the
            // next item without looking for a '*', so a count after a range would be read as
            // another value. A repeated range is written out, as in "0..7, 0..7".
            const long last = strtol(s.c_str() + i + 2, &end, 10);
            for (long k = long(v); k <= last; ++k)
                out.push_back(double(k));
            i = size_t(end - s.c_str());
            continue;
        }
        // Only a slash directly behind the number divides. "1/30" becomes one value, 0.0333...,
        // and i moves behind the 30.
        if (i < s.size() && s[i] == '/') {
            v /= strtod(s.c_str() + i + 1, &end);
            i = size_t(end - s.c_str());
        }
        // Spaces may stand before the times sign, as in "36 ×14". They are passed with a separate
        // index, so i does not move unless a sign is found.
        size_t j = i;
        while (j < s.size() && s[j] == ' ')
            ++j;
        // One copy unless a count follows. "0*19" gives nineteen zeros, and the sign belongs to
        // the value: "-4*6" is -4 six times.
        long times = 1;
        if (j < s.size() && s[j] == '*') {
            times = strtol(s.c_str() + j + 1, &end, 10);
            i = size_t(end - s.c_str());
        }
        for (long k = 0; k < times; ++k)
            out.push_back(v);
    }
    return out;
}

// Splits at each bar and keeps what lies between exactly as it is, so n bars give n + 1 texts.
// Nothing is trimmed: the name entry's list has a text that is a single space, and it must stay
// one. The strings that are broken over several source lines are joined before this sees them.
std::vector<std::string> texts_of(const char* text) {
    std::vector<std::string> out;
    std::string all = text;
    for (size_t at = 0;;) {
        const size_t bar = all.find('|', at);
        // After the last bar find gives npos, and the rest of the string is taken. Subtracting at
        // from npos would give a length too, but not a meaningful one.
        out.push_back(all.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) return out;
        at = bar + 1;
    }
}

// Compares the printed values with the bytes at p (inside a table of room bytes from p).
void expect_printed(const Printed& c, const uint8_t* p, uint64_t room) {
    // Runs two counters side by side: one over the printed values and one that goes round the
    // layout, while at follows the bytes. The checks are fatal but leave only this function, so
    // after a mismatch the rest of the entry is dropped and the caller goes on to the next entry.
    // One run can thus report several wrong tables.
    std::vector<std::string> layout;
    std::istringstream in(c.layout);
    for (std::string item; in >> item;)
        layout.push_back(item);
    // The first item decides for the whole layout. Texts and numbers cannot be mixed in one entry,
    // as only one of the two lists below is filled.
    const bool texts = layout[0] == "ref" || layout[0] == "name16";
    const std::vector<double> numbers = texts ? std::vector<double>{} : numbers_of(c.values);
    const std::vector<std::string> names = texts ? texts_of(c.values) : std::vector<std::string>{};
    const size_t count = texts ? names.size() : numbers.size();
    // Without a value the loop would not run at all and the entry would pass unchecked.
    ASSERT_GT(count, 0u);
    uint64_t at = 0;
    // item moves on at every turn, also after a skip, while v moves only when a value has been
    // compared. For "u8 x31" the turns alternate between a value and a skip, which puts the values
    // 32 bytes apart. The layout needs at least one type that takes a value, or v would never
    // reach count.
    for (size_t v = 0, item = 0; v < count; item = (item + 1) % layout.size()) {
        const std::string& type = layout[item];
        if (type[0] == 'x') {
            // The skip is not checked against the room here. The next value's check covers it, and
            // a skip after the last value is never taken, so a table may end with its last printed
            // field.
            at += strtoul(type.c_str() + 1, nullptr, 10);
            continue;
        }
        // The second character tells the 16-bit types from the rest: u16 and i16 have a '1' there.
        // The references, floats and 32-bit types that remain are all four bytes wide.
        const uint64_t width = type == "name16"               ? 16
                               : type == "u8" || type == "i8" ? 1
                               : type[1] == '1'               ? 2
                                                              : 4;
        // Must come before any byte is read. The room counts from p, the place the path led to,
        // and not from the start of the named table.
        ASSERT_LE(at + width, room) << "value " << v << " lies past the table";
        const uint8_t* q = p + at;
        // Moved on before the value is compared. q keeps the value's own place, so the branches
        // below read through q and never through at.
        at += width;
        SCOPED_TRACE(testing::Message() << "value " << v << " (" << type << ")");
        if (type == "ref") {
            uint32_t ref;
            memcpy(&ref, q, 4);
            // Stops before an address is made from the low 24 bits, since those are an offset into
            // the constant image only when the top byte says so.
            ASSERT_EQ(ref & 0xFF000000u, uint32_t(GREF_CONST));
            const char* text = reinterpret_cast<const char*>(gmem_const_image() + (ref & 0xFFFFFFu));
            ASSERT_STREQ(text, names[v].c_str());
        } else if (type == "name16") {
            // One byte more than the field and all zero, so a name that fills its 16 bytes still
            // ends for the comparison.
            char name[17] = {};
            memcpy(name, q, 16);
            ASSERT_STREQ(name, names[v].c_str());
            // The comparison above stops at the first zero. This one takes all 16 bytes and so
            // finds anything left behind a shorter name: FONT.BIN has 8 characters and needs 8
            // zeros after it.
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(q), 16),
                      name + std::string(16 - strlen(name), '\0'))
                << "zero-padded";
        } else if (type == "f32") {
            float f;
            memcpy(&f, q, 4);
            // The printed decimal is narrowed to a float first, and the check allows the few
            // last-place steps of ASSERT_FLOAT_EQ. A value such as 1/30, which neither type holds
            // exactly, can match this way.
            ASSERT_FLOAT_EQ(f, float(numbers[v]));
        } else {
            // Wide enough for all the integer types, signed or not, so a large u32 and a negative
            // i32 both keep their value in the comparison.
            int64_t got = 0;
            if (type == "u8") got = q[0];
            if (type == "i8") got = int8_t(q[0]);
            if (type == "u16" || type == "i16") {
                // Copied out instead of read through a cast pointer, as a layout can put a field
                // at an odd address.
                uint16_t h;
                memcpy(&h, q, 2);
                // The same 16 bits give two numbers: 0xFFFF is 65535 as u16 and -1 as i16. The
                // signed reading goes through int16_t so that the sign is carried into the wider
                // type.
                got = type == "u16" ? int64_t(h) : int64_t(int16_t(h));
            }
            if (type == "u32" || type == "i32") {
                uint32_t w;
                memcpy(&w, q, 4);
                got = type == "u32" ? int64_t(w) : int64_t(int32_t(w));
            }
            // Drops any fraction, so a fractional value belongs only in an f32 field.
            const int64_t want = int64_t(numbers[v]);
            // A printed word of 0x8000 or more stands for the bits of a signed field.
            ASSERT_TRUE(got == want || (type == "i16" && uint16_t(got) == uint16_t(want)) ||
                        (type == "i32" && uint32_t(got) == uint32_t(want)))
                << got << " against " << want;
        }
        // Reached only after a comparison; the skip branch leaves before it.
        ++v;
    }
}

// The sweep, as tools/game_data_sweep.tsv records it: container -> printed (all, some, none).
std::map<std::string, std::string> sweep(void) {
    // A file that cannot be opened raises no error here. The map simply stays empty, and the
    // caller's check on its size is what notices.
    std::ifstream in(test_files::built_path(GAME_DATA_TOOLS_FROM_TESTS, "game_data_sweep.tsv"));
    std::map<std::string, std::string> out;
    std::string line;
    // The first line holds the column heads and is read only to be dropped.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // The columns are parted by tabs. The second is read just to get to the third, and any
        // further columns are ignored. A name that came twice would keep its last mark.
        std::string name, read_by, printed;
        std::getline(fields, name, '\t');
        std::getline(fields, read_by, '\t');
        std::getline(fields, printed, '\t');
        out[name] = printed;
    }
    return out;
}

// The test under this fixture only reads the shipped tables, so nothing has to be put back
// afterwards. It depends on the shipped values still being there when it runs.
class ShippedData : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(gmem_reserve(), 1); } // the image's pointers are placed
};

// Works in four parts: the printed entries, the stun pieces, the two containers outside the image,
// and last the sweep. Each of the first three adds the names it dealt with to checked, and the
// sweep part relies on that set being complete.
TEST_F(ShippedData, EveryFilledContainerHoldsItsPrintedValues) {
    std::set<std::string> checked;
    for (const Printed& c : PRINTED) {
        SCOPED_TRACE(testing::Message() << c.table << " at " << c.at);
        const GameTableName* table = table_named(c.table);
        // Fatal here, unlike the checks inside expect_printed: a name without a table or a path
        // that leads nowhere ends the whole test, because the lines after it would use the null.
        ASSERT_NE(table, nullptr);
        const uint8_t* p = place_of(*table, c.at);
        ASSERT_NE(p, nullptr);
        // Asked for the place the path reached, so after a "p" or "r" step it is the room left in
        // the table that was pointed to, not in the one that was named.
        const uint64_t room = game_table_room(p);
        ASSERT_GT(room, 0u) << "the place lies in a table of the image";
        expect_printed(c, p, room);
        // Records that the table was dealt with, not that it matched. A mismatch has already been
        // reported on its own and is not repeated as a missing comparison.
        checked.insert(c.table);
    }
    const GameTableName* stun = table_named("stun_kinds");
    ASSERT_NE(stun, nullptr);
    for (const StunPiece& s : STUN_PIECES) {
        SCOPED_TRACE(testing::Message() << "stun kind " << s.kind << " piece " << s.piece);
        // A kind takes 16 bytes and its first pointer leads to its pieces, which are 16 bytes
        // each. A piece holds two pointers, the loop's at 0 and the closing one at 8. Kind 3,
        // piece 2 thus gives the paths "48 p 32 p 0" and "48 p 40 p 0", both of which lead to 96.
        const std::string kind = std::to_string(16 * s.kind) + " p ";
        const uint8_t* loop = place_of(*stun, (kind + std::to_string(16 * s.piece) + " p 0").c_str());
        const uint8_t* closing = place_of(*stun, (kind + std::to_string(16 * s.piece + 8) + " p 0").c_str());
        // Both places must exist before they are asked for their room and read.
        ASSERT_TRUE(loop && closing);
        ASSERT_GT(game_table_room(loop), 0u);
        ASSERT_GT(game_table_room(closing), 0u);
        // Only the first byte at each place is compared, which is enough to tell where the pointer
        // leads.
        EXPECT_EQ(*loop, s.loop);
        EXPECT_EQ(*closing, s.closing);
    }
    checked.insert("stun_kinds");
    // The containers beside the image.
    const uint16_t styles[3][4] = {
        {0x0000, 0xD28C, 0xE314, 0xF39C}, {0x0000, 0xD294, 0xB18C, 0x9084}, {0x0000, 0xD000, 0xE000, 0xF000}};
    // Compares all 24 bytes at once, three rows of four 16-bit words, so the local array has to
    // have the same element type and shape as the shipped one.
    EXPECT_EQ(memcmp(game_style_palettes, styles, sizeof styles), 0);
    const GmemInitWord words[3] = {{0x3008, 0x7C01EA20}, {0x3010, 0x7E137888}, {0x7040, 0x7E0070A4}};
    for (const GmemInitWord& word : words) {
        // Each word is looked for in the whole list. Its position does not matter and further rows
        // are allowed, but the offset and the value must be found together in one row.
        bool found = false;
        for (const GmemInitWord& row : gmem_init_words)
            found = found || (row.offset == word.offset && row.value == word.value);
        EXPECT_TRUE(found) << std::hex << word.offset;
    }
    // These two have no entry in PRINTED, so their names are added by hand. Without this the loop
    // below would report them as not compared if the sweep marks them.
    checked.insert({"game_style_palettes", "gmem_init_words"});
    // Every container the sweep marks printed is compared above.
    const std::map<std::string, std::string> marked = sweep();
    // Guards the loop below, which would pass without checking anything if the file were missing
    // or empty.
    EXPECT_GT(marked.size(), size_t(GAME_TABLES_ACCESSED)) << "the sweep is read";
    for (const auto& [name, printed] : marked) {
        // A mark of "some" asks for a comparison just as "all" does. The check runs one way only:
        // a container marked "none" may still have an entry. It also asks for no more than one
        // entry to each name, so it does not show that all the printed values of a container are
        // covered.
        if (printed != "none") {
            EXPECT_TRUE(checked.count(name)) << name << " is printed but not compared here";
        }
    }
}

} // namespace
