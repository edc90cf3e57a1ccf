// The accessors of the game memory's places and of the static tables, checked against the
// memory map's lists, and the static tables' image.
#include "runtime/game_data.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/records.h"
#include "runtime/tests/gmem_test_support.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The memory map's fixed places with names of their own (block offsets, hexadecimal).
const char* const NAMED_PLACES =
    "gmem_card_state 1000; gmem_print_mode 3000; gmem_light_mask 3018; gmem_light_mode 301C; gmem_name_table "
    "5000; "
    "gmem_layer_objects 3A4C0; gmem_shot_buckets 3E388; gmem_sprite3d_state 3F210; gmem_background_plane "
    "62B74; gmem_fog_table 7503C; gmem_fog_state 7523C; gmem_plane_colour 75544; gmem_palette_ram 75624; "
    "gmem_palette_control 76624; gmem_render_state 76634; gmem_model_state D9000; gmem_sound_handle "
    "DB000; gmem_loader_handle DB004; gmem_pad_ports DB008; gmem_settings DB018; gmem_training DB098; "
    "gmem_select_toggle DB0B3; gmem_match_hold DB0D8; gmem_screen_shift DB138; gmem_records_loaded "
    "DE000; gmem_effect_file_refs E0208; gmem_frame_words E0268; gmem_game_state_home E0320; "
    "gmem_players_in E0423; gmem_players_joining E0424; gmem_select_word_state E04B0; gmem_camera E0738; "
    "gmem_stage_screen E0848; "
    "gmem_stage_number E08F8; gmem_screen_request E08FA; gmem_glyphs_changed E08FB; "
    "gmem_display_mode_index E08FC; gmem_model_count E0900; gmem_model_list E0904; gmem_palette_table "
    "E1104; gmem_palette_colours_sent E1404; gmem_pause_fighter_choice E3000; gmem_pause_row_values "
    "E3002; gmem_pause_side_choice E3006; gmem_pause_menu_text E3008; gmem_sprite_depth_min E5000; "
    "gmem_sprite_depth_max E5008; gmem_last_translate_xy E5030; gmem_viewport_rect E5038; "
    "gmem_opening_clock F72B3; gmem_model_transform F72D8; gmem_texture_item_counts 10A000; "
    "gmem_display_flag 10A00C; gmem_display_setup 10A018; gmem_print_context 1374A4; "
    "gmem_print_cell_size 1374B0; gmem_print_colour 137510; gmem_polygon_batch 137748; "
    "gmem_texture_records 13AD90; gmem_model_vectors 13B56C; gmem_light_table 13B598; "
    "gmem_matrix_stack_number 13C1E8; gmem_matrix_stack 13C1F0; gmem_score_matrix 13C410; "
    "gmem_screen_map_matrix 13C450; gmem_effect_matrix 13C490; gmem_projection_scales 13C4D0; "
    "gmem_print_target 13C628; gmem_model_lighting 140678; gmem_picture_table 140680; gmem_picture_count "
    "140684; gmem_screen_size 1406A8; gmem_sound_area 1406BC; gmem_texture_failed 140998; "
    "gmem_current_texture 14099C; gmem_transform_points 1409A0; gmem_texture_counters 1503C4; "
    "gmem_display_state 1503D4; gmem_poly_override 150404; gmem_texture_list 150418; gmem_model_scale "
    "150444; gmem_palette_entries 1504A0; gmem_mesh_work 151950; gmem_throw_table 15F000; "
    "gmem_sprite3d_slots 171000; gmem_text_slot_base 171050; gmem_file_queue 171378; gmem_select_state "
    "17168C; gmem_port_request 1716FC; gmem_match_entry_word 171720; gmem_record_entries 175908; "
    "gmem_mode_work 176478; gmem_mode_history 176C78; gmem_draw_layer_queue 176EE4; "
    "gmem_test_select_state 179B74; gmem_select_cursors 179C1C; gmem_colour_ramp_state 179F00; "
    "gmem_announcer_state 179F0C; gmem_score_values 179F14; gmem_match_end_flag 179F18; "
    "gmem_match_end_text 17A000; gmem_flow_countdown 17A028; gmem_mode_screen_state 17A02C; "
    "gmem_screen_sequence 17A034; "
    "gmem_mode_flag 17A035; gmem_mode_value 17A044; gmem_message_state 17A048; gmem_mode_text_list "
    "17A050; gmem_battle 17A058; gmem_score_rows 17A568; gmem_score_shown 17A5A0; gmem_score_panel "
    "17A5A4; gmem_object_link 17A5C8; gmem_display_list_head 17A5D8; gmem_poly_header_mode 17A844; "
    "gmem_throw_slots 17C008; gmem_sound_requests 17C408; gmem_sound_state 17C4C8; gmem_opening_stream "
    "17C548; gmem_title_flag 17C59C; gmem_random_state 17C5A0; gmem_title_reset 194678; "
    "gmem_training_extra 1DB008; gmem_training_display 1DD008; gmem_records 1DD5D8; gmem_screen_scale "
    "1DDB10; gmem_hud_matrix 1DDB18; gmem_current_matrix 1860008";

// The fixed places that the map's accessors read without names of their own.
const char* const UNNAMED_PLACES =
    "3004, 3008, 7868, 7884, 78A0, 78CC, 78F8, CA98, F520, 43000, 6134C, 7664C, 87000, 88040, BD380, "
    "E0000, E0200, E0270, E0274, E0524, E08F4, E3004, E301C, E500C, E5048, E7000, E7040, E7080, 108000, "
    "10A010, 10A014, 10A024, 137764, 13ADA0, 13B3E0, 13B3E8, 13B588, 13C4D8, 13C4E8, 13C578, 13C630, "
    "171688, 176E78, 176E7C, 176E82, 179EFC, 194698";

// The static tables reached by accessor, by name.
const char* const TABLE_NAMES =
    "actor_keys, actor_places, actor_scroll_targets, actor_sizes, actor_turns, after_image_colours, "
    "after_image_kinds, after_match_sound_table, after_match_sounds_file, air_hit_animations, "
    "background_colours, barentsburg_flipbooks, barentsburg_swing_tables, boss_route_characters, "
    "box_places, burst_data, burst_sounds, burst_timings, fighter39_quote_styles, "
    "character_caption_models, character_clock_entries, character_frame_places_from, "
    "character_frame_places_to, character_frame_turns_from, character_frame_turns_to, "
    "character_groove_models, character_health, character_jump_speeds, character_look_marks, "
    "character_marks, character_member_models, character_move_speeds, character_name_scrolls, "
    "character_order, character_screen_entries, character_stun_limits, character_throws, "
    "character_voices, character_walk_speeds, charge_places, choice_ways, clean_win_bonuses, "
    "command_lists, computer_play_group_mix, continue_digit_models, continue_digit_scales, "
    "continue_places, controller_setting_names, controller_value_names, credits_actor_marks, "
    "credits_last_lines, credits_lengths, credits_lines, cursor_places, cursor_places_by_cell, "
    "damage_table, default_ranking_tables, default_settings, deflect_curve_lengths, deflect_curves, "
    "display_kinds, display_modes, dizzy_birds, dizzy_heads, dizzy_time_by_character, dizzy_times, "
    "dummy_setting_names, dust_curve_lengths, dust_curves, dust_frames, dust_hold_times, dust_pictures, "
    "end_mark_colours, end_word_models, ending_actor_keys, ending_actors, ending_eyes, ending_keys, "
    "ending_lines, ending_places, ending_shake_pattern, ending_shake_points, ending_targets, "
    "event_actor_layers, event_actors, event_eyes, event_keys, event_lines, event_targets, event_views, "
    "fall_pictures, fall_places, fall_speed, fighter_file_numbers, fighter_names_loaded, file_table, "
    "final_bosses, finest_ko_shard_changes, flash_depths, flash_keys, flash_keys_across, flash_keys_up, "
    "flash_models, flash_places, flash_places_xyz, flash_waits, flash_waits_2, fog_colours, "
    "fog_densities, fog_numbers, fog_steps, freeze_shake_table, full_width_names, "
    "game_over_piece_places, game_over_piece_sizes, game_over_piece_turns, glide_script_ends, "
    "glide_script_places, glide_script_turns, glide_scripts, glyph_texture_info, gp_digit_sizes, "
    "gp_digit_x, gp_piece_turn, gp_title_models, gp_title_x, groove_ability_marks, groove_clock_entries, "
    "groove_list_entries, groove_screen_entries, guard_flash_flipbooks, guard_piece_curve_counts, "
    "guard_piece_curves, guard_piece_lengths, guard_piece_pictures, guard_recovery_frames, "
    "hidden_actor_keys, hidden_actor_layers, hidden_actors, hidden_colours, hidden_eyes, hidden_keys, "
    "hidden_lines, hidden_places, hidden_pulses, hidden_sizes, hidden_targets, hidden_turns, "
    "hit_freeze_table, hit_points_table, hit_reaction_animations, hit_sparks, joining_colours, "
    "joining_key_frames, joining_left_keys, joining_letter_turns, joining_right_keys, "
    "just_defend_curve_lengths, just_defend_curves, knockout_points_table, last_text, last_waits, "
    "launch_kinds, launch_speed_table, letter_colours, letter_models, letter_paces, letter_rises, "
    "letter_sizes, letter_widths, level_3_only_text, light_template, match_hud_data, "
    "max_mode_curve_lengths, max_mode_curves, max_mode_pieces, member_marks, member_name_depths, "
    "member_places, menu_descriptions, menu_sound_table, menu_sounds_file, fighter14_aura_circles, "
    "music_files, music_names, music_volumes, nairobi_puffs, nairobi_tracks_0, name_code_texts, "
    "name_end, name_entry_defaults, name_flash_places, name_letter_counts, name_letter_paths, "
    "name_letter_turns, "
    "name_letters, name_letters_x, name_mark_models, name_marks_path, name_marks_turns, name_styles, "
    "name_words, names_at, number_flickers, ny_tracks, opening_backs_6, opening_camera_words, "
    "opening_depths_4, opening_entries, opening_fades_1, opening_fades_6, opening_flashes_4, "
    "opening_glow_5, opening_greys_6, opening_heights_2, opening_keys_1, opening_lifts_2, "
    "opening_lifts_5, opening_moments_5, opening_moves_3, opening_paths_1, opening_paths_2, "
    "opening_paths_3, opening_paths_4, opening_paths_6, opening_place_4, opening_places_1, "
    "opening_places_2, opening_places_3, opening_places_4, opening_places_6, opening_rings_6, "
    "opening_scrolls_2, opening_scrolls_3, opening_scrolls_4, opening_scrolls_5, opening_sizes_2, "
    "opening_sizes_4, opening_sizes_5, opening_sizes_6, opening_spawns_4, opening_spawns_5, "
    "opening_special_moments_5, opening_spins_5, opening_tilts_4, opening_tints_5, opening_title_frames, "
    "opening_title_heights, opening_title_lifts, opening_turns_1, opening_values_1, opening_values_2, "
    "opening_values_3, option_defaults, palette_effect_kinds, palette_modes, panel_places_alone, "
    "panel_places_of_three, panel_places_of_two, parry_curve_lengths, parry_curves, parry_places, "
    "pause_item_names, pause_sound_pans, pause_texts, picture_set_template, piece_depths, "
    "piece_glow_keys, piece_models, piece_places, place_suffixes, plain_texture_making, "
    "player_setting_names, point_bonuses, point_digit_places, point_hold_times, point_labels, "
    "point_panel_places, point_piece_offsets, pointer_tints, push_curve_numbers, push_curves, "
    "quick_arrow_places, quick_colours, quick_face_cells, quick_grid, quick_object_places, "
    "quick_object_plans, quick_positions, quick_ratio_mark_places, quick_ratio_marks, "
    "quick_ratio_pictures, quick_ratio_place_of, quick_ratio_places, quick_ratio_turn_of, quick_ratios, "
    "quick_sines, quick_vectors, rank_random_changes, rank_random_drops, rank_round_drops, "
    "rank_stage_levels, rank_start_levels, ranking_blinking_places, ranking_digit_frames, "
    "ranking_fighter_choices, ranking_heading_models, ranking_heading_places, ranking_kinds, "
    "ranking_kinds_shown, ranking_label_places, ranking_letter_codes, ranking_letter_texts, "
    "ranking_rank_places, ranking_row_start, ranking_row_tilts, ranking_setup_entries, "
    "ranking_setup_places, ranking_setup_turns, ranking_shine_places, ratio_entries, "
    "ratio_framed_entries, ratio_name_scrolls, ratio_places, ratio_places_alone, ratio_places_of_three, "
    "ratio_places_of_two, ratio_splits, ratio_turns, route_characters, route_templates, "
    "fighter25_actor_keys, fighter25_actors, fighter25_colours, fighter25_keys, fighter25_lines, "
    "fighter25_places, fighter25_start_drifts, run_won_actor_places, run_won_actor_rows, "
    "run_won_actor_sizes, run_won_actor_turns, scene_actor_keys, scene_actors, scene_colours, "
    "scene_eyes, scene_keys, scene_lines, scene_places, scene_sizes, scene_sound_tables, "
    "scene_sounds_files, scene_targets, scene_view, screen_file_numbers, screen_file_places, "
    "screen_pictures, second_actor_keys, second_actor_layers, second_actors, second_colours, "
    "second_eyes, second_keys, second_lines, second_piece_places, second_places, second_sizes, "
    "second_targets, select_clock_places, select_cursor_heights, select_frame_places, "
    "select_groove_greys, select_groove_scrolls, select_list_places, select_list_waits, "
    "select_marker_heights, select_marker_tints, select_markers_from, select_markers_to, "
    "select_opening_entries, select_places_from, select_places_to, select_scrolls, select_sound_table, "
    "select_sounds_file, select_spark_drifts, select_spark_places, select_spark_rises, select_turns, "
    "select_waits, shake_across, shake_up, fighter45_actor_keys, fighter45_actors, fighter45_bursts, "
    "fighter45_colours, fighter45_keys, fighter45_lines, fighter45_places, fighter45_pulses, "
    "fighter45_sizes, fighter45_wobble_frames, fighter45_wobbles, slash_piece_curve_counts, "
    "slash_piece_curves, sound_default_level, sound_levels, sound_pans, spark_brightness_counts, "
    "spark_brightness_curves, spark_curved_lengths, spark_pieces, spark_size_counts, spark_size_curves, "
    "speech_styles, spinner_places, spinner_rows, spinner_speed, spinner_turns, spinner_waits, "
    "spray_counts, spray_motions, spray_pictures, spray_scales, staff_names, stage_by_route, stage_data, "
    "stage_effect_counts, stage_effect_places, stage_effect_tables, stage_effect_turns, "
    "stage_file_numbers, stage_name_scrolls, stage_sound_tables, stepper_frames, stick_directions, "
    "stun_dust_places, stun_kinds, system_sound_table, taken_points_table, texture_sides, "
    "throw_escape_curve_lengths, throw_escape_curves, tile_positions, training_option_names, "
    "versus_alpha_track, versus_entries, versus_flash_place, versus_lone_mark_place, versus_object_data, "
    "versus_pair_mark_place, versus_places, versus_scroll_rows, versus_spot_places, versus_stage_marks, "
    "versus_stage_pictures, versus_still_places, versus_turns, voice_tables, walker_keys, walker_places, "
    "walker_sizes, walker_turns, walkers, wheel_steps, wheel_x, wheel_y, win_bar_heights, "
    "win_bar_places, win_entries, win_member_places, win_object_data, win_place_track, "
    "win_ribbon_depths, win_scroll_rows, win_slide_depths, win_slide_distances, win_turn_track";

// One row of gmem_places.def as data. The accessor is stored uncalled, so the offset in the row
// and the address the accessor returns can be checked separately.
struct Place {
    std::string name;
    uint32_t offset;
    uint8_t* (*accessor)(void);
};

// Collects the rows of one kind by including the same .def file with a different macro defined:
// kind 0 gives the places with names of their own, any other value the unnamed ones. The rows keep
// the order of the .def file, which the list tests rely on when they compare by index.
std::vector<Place> def_places(int kind) {
    std::vector<Place> places;
    if (kind == 0) {
// The same parameter is turned into text and pasted onto gmem_, so the recorded name cannot differ
// from the accessor stored beside it.
#define PLACE_FIXED(name, offset) places.push_back({"gmem_" #name, offset, gmem_##name});
#include "runtime/gmem_places.def"
    } else {
#define PLACE_UNNAMED(name, offset) places.push_back({"gmem_" #name, offset, gmem_##name});
#include "runtime/gmem_places.def"
    }
    return places;
}

// Cuts the text at each separator and returns the pieces in order, untrimmed. An empty text, or a
// separator at the very end, yields an empty last item, which would raise the counts the tests
// compare. The separator must not be empty, or the position would not advance.
std::vector<std::string> split(const char* text, const char* separator) {
    std::vector<std::string> items;
    std::string all = text;
    for (size_t at = 0; at <= all.size();) {
        size_t end = all.find(separator, at);
        // The last piece has no separator after it and runs to the end of the text. For "3004,
        // 3008" the position goes 0, 6, 12, and 12 is past the size of 10, which ends the loop.
        if (end == std::string::npos) end = all.size();
        items.push_back(all.substr(at, end - at));
        at = end + strlen(separator);
    }
    return items;
}

// Fixture that keeps the block's base, from which the tests compute the expected addresses. The
// log is marked after the reservation, so lines logged during the set-up do not disturb tests that
// expect silence.
struct Accessors : testing::Test {
    uint8_t* base = nullptr;
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        base = gmem_base();
        test_log_mark();
    }
};

// Compares the .def rows with NAMED_PLACES position by position: the name, the offset and the
// address that the accessor returns. A place that is added, moved or renamed therefore has to
// change in both, and at the same position.
TEST_F(Accessors, NamedFixedPlacesAreTheMapsList) {
    std::vector<Place> places = def_places(0);
    std::vector<std::string> listed = split(NAMED_PLACES, "; ");
    ASSERT_EQ(places.size(), listed.size());
    for (size_t i = 0; i < listed.size(); i++) {
        char name[80];
        unsigned offset;
        // "gmem_card_state 1000" gives the name and 0x1000, as %x needs no prefix. The limit of 79
        // leaves one byte of the array for the terminator.
        ASSERT_EQ(sscanf(listed[i].c_str(), "%79s %x", name, &offset), 2) << listed[i];
        EXPECT_EQ(places[i].name, name);
        EXPECT_EQ(places[i].offset, offset) << name;
        EXPECT_EQ(places[i].accessor(), base + offset) << name;
    }
}

// The list holds offsets alone, so its order is what pairs an entry with a .def row; the row's
// name only labels a failure.
TEST_F(Accessors, UnnamedFixedPlacesAreTheMapsList) {
    std::vector<Place> places = def_places(1);
    std::vector<std::string> listed = split(UNNAMED_PLACES, ", ");
    ASSERT_EQ(places.size(), listed.size());
    for (size_t i = 0; i < listed.size(); i++) {
        EXPECT_EQ(places[i].offset, std::stoul(listed[i], nullptr, 16)) << places[i].name;
        EXPECT_EQ(places[i].accessor(), base + places[i].offset) << places[i].name;
    }
    // The map's 170, and the match flow's countdown, the HUD's screen scale and matrix, the
    // character page's word state and the power-on's memory-card record, which the map lacks.
    EXPECT_EQ(def_places(0).size() + places.size(), 175u);
}

// The test above compares offsets without names, so it cannot tell whether an accessor that is
// called by name leads to the intended place. These four tie a name to one of the offsets in
// UNNAMED_PLACES.
TEST_F(Accessors, UnnamedPlacesOtherSubsystemsNameLieWhereTheyAsk) {
    EXPECT_EQ(gmem_tile_clip(), base + 0xE500C);
    EXPECT_EQ(gmem_viewport_scaled(), base + 0x13C4D8);
    EXPECT_EQ(gmem_scissor(), base + 0x13C4E8);
    EXPECT_EQ(gmem_scissor_set(), base + 0xE5048);
}

// Both places must appear in records_memory_areas with the offset and size used here. The 8 bytes
// of the scale at 0x1DDB10 are followed at once by the 64-byte matrix at 0x1DDB18, which ends at
// 0x1DDB58.
TEST_F(Accessors, TheHudsProjectionPlacesAreNamedAreasThatStatesCarry) {
    const struct {
        const char* name;
        uint8_t* place;
        uint32_t size;
    } cases[] = {{"screen_scale", gmem_screen_scale(), 8}, {"hud_matrix", gmem_hud_matrix(), 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as null for each case, so a hit for the first name cannot pass for a missing
        // second one. The ASSERT after the search keeps a null from being dereferenced.
        const MemoryArea* found = nullptr;
        for (uint32_t i = 0; i < records_memory_areas.count; ++i)
            if (strcmp(records_memory_areas.rows[i].name, c.name) == 0) found = &records_memory_areas.rows[i];
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(base + found->offset, c.place);
        EXPECT_EQ(found->size, c.size);
        // The sum is one past the area's last byte, so it may equal the committed size but not
        // exceed it.
        EXPECT_LE(found->offset + found->size, uint32_t(GMEM_COMMITTED)) << "inside what every state saves";
    }
    EXPECT_EQ(gmem_hud_matrix(), gmem_screen_scale() + 8);
    EXPECT_EQ(gmem_screen_scale(), gmem_effect_after_image_slots(0) + 16)
        << "after the after-images' cursors";
}

// Checks the accessors that take an index or a side. Most expected offsets are written as a start
// plus index times record size, so a wrong record size shows as soon as the index is not zero.
TEST_F(Accessors, RecordsByIndexAndByFlag) {
    // Some arrays end exactly where another place begins, so their records cannot grow. Object 299
    // ends at 0x1D000 + 300 * 400 = 0x3A4C0, where gmem_layer_objects starts, and shot 31 ends at
    // 0x3E388, where gmem_shot_buckets starts. Two fighters of 0x6B0 bytes from 0x3E3B0 reach
    // 0x3F110, the start of the fighter_aux records.
    const struct {
        const char* what;
        uint8_t* got;
        uint32_t offset;
    } cases[] = {
        {"fighter 1", gmem_fighter(1), 0x3E3B0 + 0x6B0},
        {"shot 31", gmem_shot(31), 0x3A588 + 31 * 0x1F0},
        {"object 299", gmem_object(299), 0x1D000 + 299 * 400},
        {"pad 7", gmem_pad(7), 0xE027C + 7 * 20},
        {"fighter_aux 1", gmem_fighter_aux(1), 0x3F110 + 128},
        {"sprite_slot 3", gmem_sprite_slot(3), 0xD906C + 3 * 20},
        {"pad_button_bits 2", gmem_pad_button_bits(2), 0x17C616 + 2 * 16},
        {"highlight_table 31", gmem_highlight_table(31), 0x13C638 + 31 * 512},
        {"side_tile_slots 1", gmem_side_tile_slots(1), 0x161000 + 3072},
        {"small_matrix_stack 1", gmem_small_matrix_stack(1), 0x13C250 + 192},
        {"side_routes 0", gmem_side_routes(0), 0x1716AC},
        {"side_routes 1", gmem_side_routes(1), 0x1716AC + 40},
        {"side_routes 5", gmem_side_routes(5), 0x1716AC + 40},
        {"side_route_marks 0", gmem_side_route_marks(0), 0x1716CA},
        {"side_route_marks 1", gmem_side_route_marks(1), 0x1716CA + 40},
        {"highlight_value 1 5", gmem_highlight_value(1, 5), 0x13C128 + 4 * (128 + 5)},
        {"mesh_buffer 1", gmem_mesh_buffer(1), 0x151BC0},
        {"mesh_buffer 0", gmem_mesh_buffer(0), 0x151920},
        {"mesh_output 2", gmem_mesh_output(2), 0x151940},
        {"mesh_output 0", gmem_mesh_output(0), 0x1516E0},
        {"model_pass_matrix 1", gmem_model_pass_matrix(1), 0x13C538},
        {"model_pass_matrix 0", gmem_model_pass_matrix(0), 0x13C4F8},
        {"mesh_buffer_tail 1", gmem_mesh_buffer_tail(1), 0x151BD0},
        {"mesh_buffer_tail 0", gmem_mesh_buffer_tail(0), 0x151930},
    };
    // The rows for side_routes show that its argument is a flag and not an index: 1 and 5 both
    // give the place 40 bytes on. Each mesh_buffer_tail lies 16 bytes into its mesh buffer, as
    // 0x151BD0 does after 0x151BC0.
    for (const auto& c : cases)
        EXPECT_EQ(c.got, base + c.offset) << c.what;
}

// Covers three things: accessors bound to one load spot, 32-bit reference words, and the slot
// lookup, which answers a bad slot number with null and a log line.
TEST_F(Accessors, LoadSpotsAndReferencesByLoadDistance) {
    // Expected addresses come from gmem_load_spots and not from literals, so moving a spot in that
    // table needs no change here, while binding an accessor to another spot does.
    auto place = [&](int spot) { return base + gmem_load_spots[spot].place; };
    EXPECT_EQ(gmem_blank_glyph(), place(78));
    EXPECT_EQ(gmem_font(), place(3));
    EXPECT_EQ(gmem_debug_pictures(), place(2));
    EXPECT_EQ(gmem_demo_messages(), place(55));
    // The two fighters' spots are 18 and 40, so the second cannot be reached by adding one to the
    // first, as it can with the sound spots 80 and 81.
    EXPECT_EQ(gmem_fighter_load_spot(0), place(18));
    EXPECT_EQ(gmem_fighter_load_spot(1), place(40));
    EXPECT_EQ(gmem_sound_spot(0), place(80));
    EXPECT_EQ(gmem_sound_spot(1), place(81));
    // These are reference words, not host pointers: 0x7E000000 combined with an offset into the
    // block. Offset 0x1432008 reaches into bit 24, so the result is 0x7F432008 and the top byte is
    // not always 0x7E.
    EXPECT_EQ(gmem_font_work_ref(), 0x7E000000u | 0x1432008);
    EXPECT_EQ(gmem_opening_work_ref(), 0x7E000000u | 0xF59008);
    // This second form carries a number from bit 21 upwards instead of a block offset: 21 << 21 is
    // 0x2A00000, which gives 0x62A00000.
    EXPECT_EQ(gmem_group_3_third_ref(), 0x60000000u | (21u << 21));
    EXPECT_EQ(gmem_faces_1_1_ref(), 0x60000000u | (69u << 21));
    EXPECT_EQ(gmem_group_4_third_ref(), 0x60000000u | (33u << 21));
    // Slots 0 to 5 lie at spots 4 to 9 but slot 6 at spot 77, so slot + 4 would be wrong for the
    // last one. If GMEM_LOAD_SLOTS grew, the entries not filled in here would be zero and compared
    // with spot 0.
    const int slot_spots[GMEM_LOAD_SLOTS] = {4, 5, 6, 7, 8, 9, 77};
    for (int i = 0; i < int(GMEM_LOAD_SLOTS); i++)
        EXPECT_EQ(gmem_load_slot(i), place(slot_spots[i])) << i;
    EXPECT_EQ(test_log_lines_since_mark(), Lines{});

    // 7 is the first number above the slots and -1 the first below, so both ends of the range
    // check are tried. The log must show one line for each, in the order of the calls.
    EXPECT_EQ(gmem_load_slot(7), nullptr);
    EXPECT_EQ(gmem_load_slot(-1), nullptr);
    EXPECT_EQ(test_log_lines_since_mark(),
              (Lines{"load_slot: no load slot 7", "load_slot: no load slot -1"}));
}

// Checks accessors whose answer is kept in the block in one of two forms: a full host pointer, or
// a 32-bit reference that becomes the base plus an offset. The test writes these fields itself and
// zeroes them at the end.
TEST_F(Accessors, PointersAndReferencesKeptInTheBlock) {
    uint8_t* pointer = base + 0x123456;
    memcpy(base + 0x140690, &pointer, sizeof pointer);
    EXPECT_EQ(gmem_picture_index(), pointer);

    // Zeroed first, so that a word left by an earlier test cannot pass for the one that
    // gmem_set_game_state_ref() stores.
    memset(base + 0xE031C, 0, 4);
    gmem_set_game_state_ref();
    uint32_t word;
    memcpy(&word, base + 0xE031C, 4);
    // This is 0x7E000000 | 0xE0320, the reference to the state's fixed home, so gmem_game_state()
    // and gmem_game_state_home() have to agree below.
    EXPECT_EQ(word, 0x7E0E0320u);
    EXPECT_EQ(gmem_game_state(), base + 0xE0320);
    EXPECT_EQ(gmem_game_state(), gmem_game_state_home());

    // A loaded file's table: its host pointer at 0xE0218, its first word a reference.
    uint8_t* table = base + 0x300000;
    // Refers to block offset 0x1234. The accessor has two steps to take: the pointer at 0xE0218
    // leads to the table, and the table's first word leads to base + 0x1234. Getting the table
    // itself back would mean that the second step was left out.
    const uint32_t first = 0x7E001234;
    memcpy(table, &first, 4);
    memcpy(base + 0xE0218, &table, sizeof table);
    EXPECT_EQ(gmem_system_picture_refs(), base + 0x1234);
    uint8_t* none = nullptr;
    // With a null pointer here there is no first word to read. Having no file loaded is an
    // ordinary state, so the log must stay empty too.
    memcpy(base + 0xE0218, &none, sizeof none);
    EXPECT_EQ(gmem_system_picture_refs(), nullptr) << "no file loaded must give none";
    EXPECT_EQ(test_log_lines_since_mark(), Lines{});

    // The block outlives the test, so what was planted in it is zeroed. The pointer at 0xE0218 is
    // null already.
    memset(base + 0x140690, 0, 8);
    memset(base + 0xE031C, 0, 4);
    memset(table, 0, 4);
}

// Ties three sources together: the table rows of the .def file, TABLE_NAMES, and game_table_names,
// which is searched by the address each accessor returns. Accessors that the list does not name
// are taken out first, so that the rest can be compared by index.
TEST(StaticTables, AccessorsAreTheMapsListOfTables) {
    std::vector<std::string> listed = split(TABLE_NAMES, ", ");
    std::vector<std::pair<std::string, uint8_t*>> accessors;
#define GAME_TABLE(name) accessors.push_back({#name, game_table_##name()});
#include "runtime/gmem_places.def"
    // The full selection's four tables are read by the screen without an accessor of the
    // game's, so the map's list does not name them; they have accessors here all the same.
    // Nor does it name the rows the selection pieces read through the game's pointer tables
    // (groove_ability_marks and character_groove_models), nor the point panels' second side's
    // piece offsets, named apart from the first side's, which the map lists alone.
    std::vector<std::string> unlisted = {"select_full_grid",          "select_full_places",
                                         "select_pointer_kinds",      "select_pointer_values",
                                         "character_groove_models_0", "character_groove_models_1",
                                         "point_piece_offsets_other"};
    for (int n = 0; n < 10; ++n)
        unlisted.push_back("groove_ability_marks_" + std::to_string(n));
    // Nor the ranking page's groove texts, which the page reads without an accessor of the game's.
    unlisted.push_back("ranking_groove_texts");
    // Fighter 14's circle points and pattern rows, named apart from its follower circles, which
    // the map lists alone.
    for (const char* name :
         {"fighter14_aura_circle_points", "fighter14_pattern4_rows", "fighter14_pattern5_rows",
          "fighter14_pattern7_rows", "fighter14_pattern8_rows", "fighter14_pattern10_rows",
          "fighter14_pattern11_rows", "fighter14_pattern12_rows", "fighter14_pattern13_rows"})
        unlisted.push_back(name);
    size_t found = 0;
    // In the other branch erase() returns the element after the removed one, so a further step
    // there would skip an accessor. Erasing in place also keeps the order that the comparison by
    // index needs.
    for (auto it = accessors.begin(); it != accessors.end();) {
        if (std::find(unlisted.begin(), unlisted.end(), it->first) == unlisted.end()) {
            ++it;
        } else {
            it = accessors.erase(it);
            ++found;
        }
    }
    // Each of the 7 + 10 + 1 + 9 = 27 exempt names must really have an accessor, so one that is
    // dropped or misspelt fails here. With the 478 listed names that makes 505 table rows in the
    // .def file.
    EXPECT_EQ(found, unlisted.size());
    ASSERT_EQ(listed.size(), 478u);
    ASSERT_EQ(accessors.size(), listed.size());
    std::vector<std::string> seen;
    for (size_t i = 0; i < listed.size(); i++) {
        EXPECT_EQ(accessors[i].first, listed[i]);
        // Each returns the address of the table of that name in the name table.
        const GameTableName* row = nullptr;
        // The search goes by address, so an accessor that returned a neighbouring table would be
        // found under that table's name and fail the name check. An address inside a table matches
        // no row and leaves the pointer null.
        for (const GameTableName& r : game_table_names)
            if (r.address == accessors[i].second) row = &r;
        ASSERT_NE(row, nullptr) << listed[i];
        EXPECT_STREQ(row->name, listed[i].c_str());
        EXPECT_GT(row->size, 0u) << listed[i];
    }
}

// Walks the name table while holding on to the row before. As sizes are above zero and a row may
// not start before the previous one ends, the addresses rise strictly and no two tables overlap.
TEST(StaticTables, NameTableIsSortedDistinctAndInsideTheImage) {
    const uint8_t* image = gmem_const_image();
    const GameTableName* previous = nullptr;
    for (const GameTableName& row : game_table_names) {
        ASSERT_NE(row.name, nullptr);
        EXPECT_GE(row.address, image);
        EXPECT_GT(row.size, 0u);
        EXPECT_LE(uint64_t(row.address - image) + row.size, uint64_t(GREF_CONST_IMAGE_SIZE)) << row.name;
        if (previous) {
            // Equality is allowed, since tables may touch: file_table has 12460 bytes from offset
            // 0 and ends at 0x30AC, where music_names begins. Gaps between rows pass as well.
            EXPECT_LE(previous->address + previous->size, row.address) << previous->name << " " << row.name;
        }
        previous = &row;
    }
    EXPECT_EQ(std::size(game_table_names), size_t(2157));
    // Fixed points spread from the start of the image to its last table. They also bear each other
    // out: music_names at 0x30AC with 11120 bytes ends at 0x5C1C, the offset given for
    // level_3_only_text.
    const struct {
        const char* name;
        uint32_t offset;
        uint64_t size;
    } known[] = {
        {"file_table", 0, 12460},
        {"music_names", 0x30AC, 11120},
        {"level_3_only_text", 0x5C1C, 11551},
        {"character_jump_speeds_44", 0x1D040, 48},
        {"last_text", 0x48A1C, 2482},
    };
    for (const auto& k : known) {
        const GameTableName* row = nullptr;
        for (const GameTableName& r : game_table_names)
            if (!strcmp(r.name, k.name)) row = &r;
        ASSERT_NE(row, nullptr) << k.name;
        EXPECT_EQ(row->address, image + k.offset) << k.name;
        EXPECT_EQ(row->size, k.size) << k.name;
    }
    EXPECT_STREQ(game_table_names[2156].name, "last_text");
    EXPECT_EQ(game_table_file_table(), image);
    EXPECT_EQ(game_table_music_names(), image + 0x30AC);
}

// A row is 20 bytes, with the name in the 16 bytes after the first four. Row 622 begins at 12440
// and ends at 12460, the size of file_table, so it is the last row.
TEST(StaticTables, FileTableHoldsItsKnownNames) {
    const uint8_t* table = game_table_file_table();
    const struct {
        int row;
        const char* name;
    } names[] = {
        {0, "AICADRV.BIN"}, {1, "FONT.BIN"}, {2, "FONT_E.BIN"}, {3, "DEBUG.BIN"}, {622, "DCMDMCK.BIN"}};
    for (const auto& n : names) {
        // Filled with zeros so that the comparison covers the padding too: "FONT.BIN" is 8
        // characters and must be followed by 8 zero bytes.
        char padded[16] = {};
        memcpy(padded, n.name, strlen(n.name));
        EXPECT_EQ(memcmp(table + 20 * n.row + 4, padded, 16), 0) << n.name;
    }
}

// The helper returns 1 when the address is the start of a table and the bytes fit, and otherwise 0
// without writing. The checks build on each other, as the first fill leaves the bytes by which a
// refused one is judged.
TEST(StaticTables, FixtureFillsOnlyWithinOneTable) {
    uint8_t* sines = game_table_quick_sines();
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(game_data_test_fill_table(sines, bytes, sizeof bytes), 1);
    EXPECT_EQ(memcmp(sines, bytes, sizeof bytes), 0);
    std::vector<uint8_t> too_long(1025);
    EXPECT_EQ(game_data_test_fill_table(sines, too_long.data(), too_long.size()), 0);
    EXPECT_EQ(game_data_test_fill_table(sines + 4, bytes, 4), 0) << "not the start of a table";
    // This 5 comes from the accepted fill. The refused fill at sines + 4 would have put 1 here,
    // and the one that was too long 0.
    EXPECT_EQ(sines[4], 5);
    const uint8_t zeros[8] = {};
    // The tables are shared by the whole process, so the planted bytes are set to zero before
    // other tests run.
    EXPECT_EQ(game_data_test_fill_table(sines, zeros, sizeof zeros), 1);
}

} // namespace
