#!/usr/bin/env python3
"""Writes runtime/game_data.cpp: the containers of the console game's data.

The game's static tables and the bytes of its initial image are the console game's data and
are not part of this repository. This script builds the containers they go into, exactly as
the program needs them, and fills only what is known:

- ConstDataImage, 299,984 bytes: the file table at offset 0 (623 rows of 20 bytes, whose
  first four names and last name are known), and the tables whose offsets are known.
- The name table: 2,157 rows {name, address, size}, sorted by address. Every table has a place
  of its own inside the image. Tables whose offsets are not known are laid out by this script:
  the accessed tables (the GAME_TABLE lines of runtime/gmem_places.def) first, in that order,
  with their sizes where the game's layout gives one, then the rows that known pointer tables
  point at, then the tables no accessor reaches (UNNAMED_SLOT bytes each; these two unnamed),
  each at a 4-byte boundary, in the space the known tables leave free. Accessed tables of unknown
  size share evenly the room the others leave.
- The tables whose contents are known in full or in part (VALUES below) hold those bytes, and
  the rows that known pointer tables point at are unnamed tables of the image (ROWS below); the
  image's host pointers are rows of game_data_pointers, written when the program starts.
- The other containers of the game's data: the style palettes, the English texts and the
  overseas names. What is known of each container (all, some or none of its contents) is
  recorded in tools/game_data_sweep.tsv, which this script checks against what it fills.
- The initial image: 38 copy rows at their block offsets and lengths (zero bytes), and 201
  word rows of which three are known; the others are {0, 0}, which stores 0 at block offset 0,
  a place nothing uses.

Run it from anywhere: python3 tools/gen_game_data.py (it formats its output with clang-format
when that is installed). With --check it writes nothing and fails, showing the difference, when
the committed file is not what it makes (a test runs it so).
"""
import difflib
import os
import re
import shutil
import struct
import subprocess
import sys

IMAGE_SIZE = 299984
TABLE_COUNT = 2157
FILE_TABLE_ROWS = 623
UNNAMED_SLOT = 16

# Tables at known image offsets: name -> (offset, size).
FIXED = {
    "file_table": (0x0, FILE_TABLE_ROWS * 20),
    "music_names": (0x30AC, 11120),
    "level_3_only_text": (0x5C1C, 11551),
    "character_jump_speeds_44": (0x1D040, 48),
    "last_text": (0x48A1C, 2482),
}

# Known sizes (or counts of rows) of tables whose offsets are not known. A host
# pointer of a table is 8 bytes. The tables of unknown size share the room left.
SIZES = {
    "damage_table": 4096,  # 128 rows of 32 damage bytes
    "default_settings": 132,  # a Settings record
    "quick_sines": 1024,  # 256 signed 32-bit values
    "system_sound_table": 1288,  # 161 sound request entries of 8 bytes
    "after_image_colours": 3 * 4,
    "after_image_kinds": 11 * 12,
    "air_hit_animations": 16,
    "boss_route_characters": 6,
    "fighter39_quote_styles": 48,
    "character_frame_turns_from": 7 * 12,
    "character_frame_turns_to": 5 * 12,
    "character_groove_models": 2 * 8,
    "character_health": 48 * 2,
    "character_jump_speeds": 48 * 8,
    "character_look_marks": 48,
    "character_marks": 48,
    "character_move_speeds": 144 * 8,
    "character_screen_entries": 47 * 8,
    "character_stun_limits": 48,
    "character_throws": 48 * 4,
    "character_walk_speeds": 48 * 8,
    "charge_places": 48 * 4,
    "choice_ways": 4,
    "clean_win_bonuses": 8 * 4,
    "computer_play_group_mix": 8 * 48,  # rows of 2 bytes by difficulty, round & 3 and stage
    "cursor_places": 52 * 12,
    "cursor_places_by_cell": 8 * 16,
    "default_ranking_tables": 2816,
    "deflect_curve_lengths": 6,
    "deflect_curves": 6 * 8,
    "dizzy_birds": 4 * 8,
    "dizzy_heads": 48 * 4,
    "dizzy_time_by_character": 48 * 2,
    "dizzy_times": 16 * 2,
    "dust_curve_lengths": 4,
    "dust_curves": 4 * 8,
    "dust_frames": 2 * 8,
    "dust_hold_times": 2,
    "dust_pictures": 2,
    "end_mark_colours": 3 * 16,
    "event_actor_layers": 4,
    "fighter_file_numbers": 4 * 48 * 2,
    "fighter_names_loaded": 48 * 8,
    "finest_ko_shard_changes": 19 * 12,
    "full_width_names": 48 * 12,
    "glide_script_ends": 4 * 2,
    "glide_script_turns": 2 * 12,
    "glide_scripts": 7 * 3,
    "groove_ability_marks": 10 * 8,
    "groove_screen_entries": 71 * 8,
    "guard_flash_flipbooks": 3 * 8,
    "guard_piece_curve_counts": 12,
    "guard_piece_curves": 12 * 8,
    "guard_piece_lengths": 6,
    "guard_piece_pictures": 6,
    "guard_recovery_frames": 48 * 8,
    "hit_freeze_table": 128 * 4,
    "hit_points_table": 8 * 3 * 4,
    "hit_sparks": 4 * 20,
    "joining_colours": 3 * 16,
    "just_defend_curve_lengths": 8,
    "just_defend_curves": 8 * 8,
    "knockout_points_table": 6 * 6 * 4,
    "launch_kinds": 16 * 2,
    "letter_models": 50,
    "light_template": 176,
    "match_hud_data": 952,
    "max_mode_curve_lengths": 6,
    "max_mode_curves": 6 * 8,
    "fighter14_aura_circles": 4 * 32,
    "fighter14_pattern12_rows": 2 * 16,
    "number_flickers": 4 * 8,
    "opening_camera_words": 8388,
    "opening_entries": 15 * 8,
    "palette_effect_kinds": 14 * 4,
    "parry_curve_lengths": 7,
    "parry_curves": 7 * 8,
    "parry_places": 3 * 48 * 4,
    "point_bonuses": 25 * 4,
    "point_hold_times": 43 * 2,
    "point_labels": 43 * 4,
    "point_panel_places": 12 * 12,
    "pointer_tints": 2 * 4 * 12,
    "quick_colours": 19 * 16,
    "quick_face_cells": 49,
    "quick_grid": 12 * 12,
    "quick_positions": 54 * 12,
    "quick_ratios": 27,
    "rank_random_changes": 32 * 2,
    "rank_random_drops": 32 * 2,
    "rank_round_drops": 8 * 2,
    "rank_stage_levels": 8 * 6 * 2,
    "rank_start_levels": 8,
    "ranking_fighter_choices": 64,
    "ranking_heading_places": 3 * 12,
    "ranking_kinds_shown": 3,
    "ranking_row_tilts": 9 * 4,
    "ranking_setup_entries": 25 * 6,
    "ranking_setup_places": 8 * 12,
    "ranking_setup_turns": 5 * 12,
    "ratio_entries": 22 * 10,
    "ratio_framed_entries": 4 * 10,
    "ratio_places": 22 * 12,
    "ratio_turns": 5 * 12,
    "route_characters": 40,
    "route_templates": 8 * 15,
    "scene_sound_tables": 4 * 8,
    "screen_file_numbers": 68 * 4,
    "screen_file_places": 68 * 8,
    "screen_pictures": 5 * 16,
    "select_marker_tints": 4 * 12,
    "select_opening_entries": 3 * 4,
    "select_scrolls": 4 * 8,
    "select_spark_drifts": 4 * 4,
    "select_spark_places": 4 * 12,
    "select_spark_rises": 4 * 4,
    "slash_piece_curve_counts": 7,
    "slash_piece_curves": 7 * 8,
    "spark_brightness_curves": 2 * 8,
    "spark_size_curves": 2 * 8,
    "spark_curved_lengths": 2,
    "spark_pieces": 17 * 12,
    "speech_styles": 4,
    "spray_counts": 3 * 3 * 2,
    "spray_motions": 3 * 12,
    "spray_pictures": 3,
    "spray_scales": 3 * 4,
    "stage_by_route": 8 * 5,
    "stage_effect_counts": 11,
    "stage_file_numbers": 11 * 4,
    "stage_name_scrolls": 4 * 4,
    "stage_sound_tables": 11 * 8,
    "stick_directions": 8 * 2,
    "stun_dust_places": 8 * 8,
    "stun_kinds": 5 * 16,
    "taken_points_table": 7 * 3 * 4,
    "name_entry_defaults": 6,  # two three-letter names
    "throw_escape_curve_lengths": 6,
    "throw_escape_curves": 6 * 8,
    "tile_positions": 16 * 8,
    "versus_alpha_track": 2 * 8,
    "versus_entries": 54 * 8,
    "versus_object_data": 18 * 8,
    "versus_places": 26 * 8,
    "versus_scroll_rows": 4,
    "versus_spot_places": 12 * 12,
    "versus_stage_marks": 11,
    "versus_stage_pictures": 2 * 11 * 2,
    "versus_still_places": 6 * 12,
    "versus_turns": 12 * 8,
    "voice_tables": 48 * 8,
    "win_bar_heights": 8 * 4,
    "win_bar_places": 8 * 4,
    "win_entries": 55 * 8,
    "win_member_places": 25 * 12,
    "win_object_data": 9 * 8,
    "win_place_track": 27 * 8,
    "win_ribbon_depths": 3 * 4,
    "win_slide_depths": 4 * 4,
    "win_slide_distances": 4 * 4,
    "win_turn_track": 5 * 8,
}

# The full selection's board and the pointer's maps (their contents are the game's data).
SIZES.update({
    "select_full_grid": 8 * 16,  # 8 rows of 16 board cells
    "select_full_places": 52 * 2,  # column, row of each board value 0-51
    "select_pointer_kinds": 20 * 18,  # a cell kind 1-14 of each 32-pixel cell
    "select_pointer_values": 20 * 18,  # the board value each cell stands for
})



def _i8(*values):
    return bytes(v & 0xFF for v in values)


def _i16(*values):
    out = bytearray()
    for v in values:
        out += (v & 0xFFFF).to_bytes(2, "little")
    return bytes(out)


def _i32(*values):
    return b"".join((v & 0xFFFFFFFF).to_bytes(4, "little") for v in values)


def _f32(*values):
    return struct.pack("<%df" % len(values), *values)


GREF_CONST = 0x7C000000
CODE_TEXTS = [chr(ord("A") + i) for i in range(26)] + [".", ","] + [str(d) for d in range(10)] + \
    ["!", "?", "-", "&", " ", "_", "^Z", "^B", "^C", "@", "^L", "^K", "^F", "^G", "^H", "^I"]


def _code_text_offsets():
    """Each code text's offset inside name_code_texts: after the 54 references, NUL-terminated."""
    offsets, at = [], 4 * len(CODE_TEXTS)
    for text in CODE_TEXTS:
        offsets.append(at)
        at += len(text) + 1
    return offsets


def _code_texts(table):
    strings = b"".join(text.encode() + b"\0" for text in CODE_TEXTS)
    return _i32(*(GREF_CONST | table + at for at in _code_text_offsets())) + strings


def _ranking_defaults():
    """default_ranking_tables: 8 tables of 11 records of 32 bytes; tables 0-2's points (bytes 12-15:
    700000 down to 250000, the slot below them 0) and grooves (byte 5)."""
    out = bytearray(8 * 11 * 32)
    grooves = [0, 3, 1, 4, 2, 5, 0, 1, 3, 4, 4]
    for table in range(3):
        for record in range(11):
            at = (table * 11 + record) * 32
            out[at + 5] = grooves[record]
            points = 700000 - 50000 * record if record < 10 else 0
            out[at + 12:at + 16] = points.to_bytes(4, "little")
    return bytes(out)


def _ranking_setup_entries():
    """ranking_setup_entries: 25 rows of u16 picture, type, glyph byte, style, an unread byte."""
    rows = [(0, 4, 0, 1), (1, 5, 0, 0), (2, 6, 0, 0)]
    rows += [(3 + i, 7, i, 2) for i in range(5)]
    rows += [(13 + i, i % 3, i // 3, 3) for i in range(15)]
    rows += [(84, 3, 0, 14), (85, 3, 1, 14)]
    return b"".join(_i16(picture) + bytes([kind, code, style, 0]) for picture, kind, code, style in rows)


def _effect_kinds():
    """palette_effect_kinds: i16 effect colour, blend function, colour function."""
    shade, multiply, half, screen = 0, 3, 2, 4
    row, pulse, flash = 0, 1, 2
    rows = [(0x8000, shade, row), (0xC080, multiply, row), (0xA010, half, row), (0xC21F, half, row),
            (0x81A0, multiply, row), (0xC210, screen, row), (0xA21C, screen, row), (0x801F, half, row),
            (0xFFFF, shade, row), (0xFC00, multiply, pulse), (0xFFFF, screen, flash),
            (0x8000, multiply, row), (0xFFFF, shade, row), (0x8000, multiply, row)]
    return b"".join(_i16(colour) + bytes([blend, function]) for colour, blend, function in rows)


# Contents known in full, by table name; every other byte of the image stays zero.
VALUES = {
    "rank_start_levels": _i8(5, 7, 7, 9, 14, 19, 23, 31),
    "rank_round_drops": _i16(12, 8, 7, 6, 4, 3, 2, 0),
    "rank_random_drops": _i16(8, 4, 4, *[0] * 19, *[-4] * 6, *[-8] * 4),
    "rank_random_changes": _i16(8, 8, 8, 8, *[0] * 19, *[-8] * 6, -16, -16, -24),
    "rank_stage_levels": _i16(5, 6, 10, 11, 13, 16,
                              7, 9, 12, 16, 17, 18,
                              8, 10, 12, 16, 20, 24,
                              9, 11, 16, 21, 23, 25,
                              14, 16, 20, 26, 28, 30,
                              19, 21, 25, 29, 31, 31,
                              23, 25, 29, 30, 31, 31,
                              *[31] * 6),
    "stick_directions": _i16(2, 10, 8, 9, 1, 5, 4, 6),
    "palette_effect_kinds": _effect_kinds(),
    # The challenger: colours (alpha, red, green, blue), key frames (i32), keys and turns (floats).
    "joining_colours": _f32(1, 1, 0.784, 0, 1, 1, 1, 0, 1, 1, 1, 1),
    "joining_key_frames": _i32(0, 39, 47, 50, 52, 58, 59, 214, 224, 239),
    "joining_left_keys": _f32(160, 10, -15.19, -21.18, -22.51, -7, 0, 0.55, 7.78, 27),
    "joining_right_keys": _f32(-160, -10, 15.26, 21.29, 22.62, 7, 0, 0.55, 7.78, 27),
    "joining_letter_turns": _f32(160, 160, 160, -160, -160, -160, -160),
    # The rankings' defaults: tables 0-2's points and grooves (the teams, names and tables 3-7
    # are the game's data).
    "default_ranking_tables": _ranking_defaults(),
    # The name entry's texts: references (into the constant image) to the strings of the 54
    # letter codes, kept after the references; the place endings refer to codes 50-53.
    "name_code_texts": lambda place: _code_texts(place["name_code_texts"]),
    "place_suffixes": lambda place: _i32(*(GREF_CONST | place["name_code_texts"] + at
                                           for at in _code_text_offsets()[50:54])),
    # The match flow: the options' defaults (difficulty, time limit, damage level), the continue
    # display's digits (base pictures, i32; divisors of the frames left, floats) and the ranking
    # kinds by team mode.
    "option_defaults": _i8(2, 2, 1),
    "continue_digit_models": _i32(31, 21, 11),
    "continue_digit_scales": _f32(0.12, 1.2, 12),
    "ranking_kinds": _i8(0, 2, 1),
    # The arcade route.
    "route_characters": bytes([*range(10), 11, 12, 14, *range(16, 22), 23, 24, *range(26, 31), *range(32, 45), 47]),
    "boss_route_characters": bytes([15, 31, 13, 25, 22, 10]),
    "stage_by_route": bytes([0, 1, 2, 3, 7, 0, 3, 6, 4, 7, 1, 0, 6, 2, 7, 2, 6, 1, 5, 7,
                             3, 2, 4, 0, 7, 4, 5, 3, 2, 7, 5, 1, 0, 6, 7, 6, 4, 5, 1, 7]),
    "ratio_splits": bytes([1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 255, 2, 0, 255, 0, 2, 255]),
    "final_bosses": bytes([13, 25, 45, 46]),
    # Game over: the result board (pictures i32; places, scales and turns as floats: x, y, z) and
    # the name display (the name frame and groove marks, its paths start / middle / end, the
    # letter wheels and the letters' glyphs).
    "gp_title_models": _i32(126, 135, 137, 124, 138, 140, 131, 139),
    "gp_title_x": _f32(-6.298, -4.9184, -2.9957, -1.6128, -0.3087, 1.0536, 2.5129, 3.6759),
    "gp_digit_x": _f32(-1.7128, -0.3488, 0.9992, 2.3672, 4.3392, 5.3072, 6.2352),
    "gp_digit_sizes": _f32(0.63, 0.63, 0.63, 0.63, 0.441, 0.441, 0.441),
    "gp_piece_turn": _f32(0, 0, 0),
    "game_over_piece_places": _f32(11, 1.5, -9.9, 5.8, 1.5, -9.9, 5.8, 0, -9.9,
                                   -11, -1.5, -9.9, -5.25, -1.5, -9.9, -5.25, 0, -9.9),
    "game_over_piece_sizes": _f32(*([1, 1, 1, 1, 1, 1, 2, 0, 1] * 2)),
    "game_over_piece_turns": _f32(0, 45, 0, 0, 0, 0, 0, -45, 0, 0, 0, 0),
    "name_mark_models": _i32(81, 82, 83, 84, 85, 86, 87),
    "name_marks_path": _f32(-16, 4.5, -8.7, -10, 3, -8.7, -10, 3, -8.7),
    "name_marks_turns": _f32(0, -35, -20, 0, 0, -20, 0, 3, -20),
    "name_letter_turns": _f32(0, -35, -20, 0, 0, -20, 0, 3, -20),
    "name_letter_paths": _f32(-7.2085, 0.7762, -2.4569, 0.7063, -1.4431, -8.7, 0.6948, -1.4361, -9.3083,
                              -5.669, 0.2159, -1.3098, 2.6397, -2.1271, -8.7, 2.6272, -2.1183, -9.413,
                              -4.1295, -0.3444, -0.1626, 4.5191, -2.8112, -8.7, 4.504, -2.8014, -9.5176,
                              -2.1943, -1.0488, 1.0786, 6.3985, -3.4952, -8.7, 6.3808, -3.4854, -9.6223),
    "name_flash_places": _f32(0.7063, -1.4431, -8.6, 2.6397, -2.1271, -8.6, 4.5191, -2.8112, -8.6),
    "letter_models": bytes([*range(10, 36), 48, 46, *range(10), 36, 55, 47, 41, 255, 60,
                            62, 67, 66, 56, 64, 63]),
    "wheel_steps": _i32(0, 2, 1, -1, -2, -3, -4, -5),
    "wheel_x": _f32(0, -2, -1, 1, 2, 3, 4, 5),
    "wheel_y": _f32(0, -4, -2, 2, 4, 6, 8, 10),
    # The ranking board: its 25 fixed pieces (u16 picture, type, glyph byte, style, a byte not
    # read), their places by type and turns by glyph byte, the rows' start and tilts, the headings
    # by ranking kind, the five-row places, the letters' cells and the digits' texture offsets.
    "ranking_setup_entries": _ranking_setup_entries(),
    "ranking_setup_places": _f32(*([0, 0, -144.999] * 3), 21, 27.5, -149, 0, 0, -150, 0, 0, -148,
                                 0, 0, -145, 0, 0, -145.001),
    "ranking_setup_turns": _f32(*([0, 0, 0] * 4), 30, 0, 0),
    "ranking_row_start": _f32(-0.75, 0, -100),
    "ranking_row_tilts": _f32(-11.1, -5.55, 0, 5.55, 11.1, 16.65, 22.2, 27.75, 33.3),
    "ranking_heading_models": _i32(85, 87, 86),
    "ranking_heading_places": _f32(13.5, 27.4, -148.8, 12.5, 27.4, -148.8, 14.0, 27.4, -148.8),
    "ranking_rank_places": _f32(*[v for i in range(5) for v in (-7.25, 10.25 - 4.35 * i, -18)]),
    "ranking_label_places": _f32(*[v for i in range(5) for v in (0, -9.25 * i, -40)]),
    "ranking_blinking_places": _f32(*[v for i in range(5) for v in (0, -9.25 * i, -39.95)]),
    "ranking_shine_places": _f32(*[v for i in range(5) for v in (17.275, 19.25 - 9.25 * i, -39.999)]),
    "ranking_letter_codes": bytes([ord(c) - 33 for c in CODE_TEXTS[:42]] + [72, 61, 63, 68, 67, 31]),
    "ranking_digit_frames": _f32(0, 0, 0.109375, 0, 0.21875, 0,
                                 *[v for d in range(3, 10) for v in (-0.65625 + 0.109375 * (d - 3), 0.109375)]),
}

# The effects' tables, as far as their rows are given (the curves are the game's data; their
# pointers stay zero).
def _hit_spark_row(first, group, destination, count, frames, turn, sx, sy):
    return bytes([first, 0, group, destination, count, frames, 0, 0]) + _i32(turn) + _f32(sx, sy)


def _spark_piece_rows():
    rows = [(0, 255, s, s) for s in (1.8, 2.1, 2.4)]
    rows += [(112, 254, 1.0, 1.0), (113, 254, 1.3, 1.2), (114, 254, 1.6, 1.4)]
    rows += [(150, 254, 0.8, 0.8), (149, 254, 1.0, 1.0)]
    rows += [(p, 255, 1.0, 1.0) for p in (196, 199, 112, 197, 200, 113, 198, 201, 114)]
    return b"".join(_i16(picture) + bytes([0, order]) + _f32(sx, sy) for picture, order, sx, sy in rows)


VALUES.update({
    "hit_sparks": _hit_spark_row(16, 6, 5, 16, 2, 0, 10, 8) + _hit_spark_row(115, 6, 1, 8, 2, 0, 3, 6) +
                  _hit_spark_row(16, 6, 5, 16, 1, 0, 5.74, 5.6) + _hit_spark_row(115, 6, 1, 8, 2, 0x4000, 3, 6),
    "spark_pieces": _spark_piece_rows(),
    "spark_curved_lengths": _i8(8, 6),
    "spray_counts": _i16(2, 1, 1, 3, 2, 1, 4, 4, 2),
    "spray_pictures": _i8(203, 146, 204),
    "spray_scales": _f32(1.5, 2.0, 2.5),
    "spray_motions": _f32(5, 0.15, 6, 6, 0.3, 8, 4, 0.25, 6),
    "max_mode_pieces": _i8(128, 0, 0, 128, 0, 1, 129, 3, 2),
    # burst_data: six curve pointers, the four key counts (not given), pictures, lives, delays
    # by piece group, the six pieces' turns.
    "burst_data": bytes(48 + 4) + _i8(194, 195, 11, 8) + _i16(0, 5) +
                  _i32(0xC001, 0x1555, 0x6AAB, 0xD556, 0x2AAB, 0x8000),
    "dust_pictures": _i8(231, 231),
    "dust_hold_times": _i8(25, 32),
    "stun_dust_places": b"".join(_i16(dx, dy) + bytes(4) for dx, dy in
                                 [(-10, 8), (32, -5), (-24, 8), (6, -2), (-40, -3), (-19, 2), (18, 8), (24, 4)]),
    "dizzy_birds": b"".join(bytes([p, 0, 0, 0]) + _i32(t) for p, t in
                            [(144, 0x2000), (145, 0x6000), (144, 0xA000), (145, 0xE000)]),
    "after_image_kinds": b"".join(_i32(b) + _f32(0.5, 0.7) for b in (12, 6, 6, 12, 6, 12, 6, 3, 6, 6, 6)),
    "after_image_colours": _i32(0x999999, 0x6060FF, 0xFF2020),
})

# ---- The hit resolution's tables: the rows that are known; every other cell stays zero.
def _damage_table():
    """damage_table: 128 rows by damage row x 32 columns by level; column 16 is the row number,
    row 0 all 0, row 1 all 1, row 2 1 for columns 0-15, 2 for 16-27 and 3 for 28-31."""
    cells = bytearray(128 * 32)
    for row in range(128):
        cells[row * 32 + 16] = row
    for column in range(32):
        cells[32 + column] = 1
        cells[64 + column] = 1 if column < 16 else 2 if column < 28 else 3
    return bytes(cells)


def _hit_freeze_table():
    """hit_freeze_table: attacker and victim freeze of a hit, then of a guard; rows 0-31 their
    own number in all four, row 32 2, 2, 4, 4."""
    cells = bytearray(128 * 4)
    for row in range(32):
        cells[4 * row:4 * row + 4] = bytes([row] * 4)
    cells[128:132] = bytes([2, 2, 4, 4])
    return bytes(cells)


VALUES.update({
    "damage_table": _damage_table(),
    "hit_freeze_table": _hit_freeze_table(),
    "hit_points_table": _i32(*([-50, 500, 1001] * 3), -30, 500, 3001, *([-20, 500, 5001] * 4)),
    "knockout_points_table": _i32(2000, 5000, 10000, 2000, 20000, 40000,
                                  5000, 10000, 20000, 5000, 40000, 70001,
                                  *([10000, 20000, 40000, 50001, 80001, 90001] * 3),
                                  20000, 40000, 50001, 60001, 90001, 100001),
    "taken_points_table": _i32(*([-500, 50, 101] * 3), -300, 50, 201, *([-200, 50, 301] * 3)),
})


# ---- The quick selection: its grid of fighter cells (12 x 12, 52 no cell, 48 the finish cell,
# 49 and 50 the random cells), the ratios by team size and ratio choice (the members'
# ratio_extra, 255 for none) and its colour rows {alpha, red, green, blue}.
def _quick_grid():
    rows = {1: ". . . . 0 49", 2: ". . . 2 1 11 5", 3: ". . 10 32 12 35 7 6",
            4: ". 45 13 8 4 44 3 47 39", 5: ". . 15 33 36 9 43 18 40 21",
            6: ". . . 14 37 48 19 38 29 28 50", 7: ". . . . . 41 42 24 26 17 16",
            8: ". . . . . 30 34 27 23 20", 9: ". . . . . . 31 25 22", 10: ". . . . . . . 46"}
    grid = [52] * 144
    for row, cells in rows.items():
        for column, cell in enumerate(cells.split()):
            if cell != ".":
                grid[row * 12 + column] = int(cell)
    return bytes(grid)


def _quick_colours():
    grey = lambda v: (1, v, v, v)
    rows = [grey(1), (1, 1, 0.168, 0), (1, 0, 0.3, 1), grey(0.3), grey(0.5), grey(0), (1, 1, 0.17, 0),
            (1, 0, 0.25, 1), (0, 1, 1, 1), (1, 0.149, 1, 0), (1, 0, 0.823, 1), (1, 0, 1, 0.749),
            (1, 0.764, 0.427, 1), (1, 0.98, 1, 0.098), (1, 1, 0.047, 0.047), grey(0.7), grey(0.7),
            (1, 1, 0.175, 0), (1, 0, 0.4, 0)]
    return _f32(*[v for row in rows for v in row])


VALUES.update({
    "quick_grid": _quick_grid(),
    "quick_ratios": bytes([3, 255, 255] * 3 + [1, 1, 255, 2, 0, 255, 0, 2, 255] + [1, 0, 0, 0, 1, 0, 0, 0, 1]),
    "quick_colours": _quick_colours(),
})


# ---- The attract sequence: the ranking kinds shown in turn and the demo's fighter choices (side
# 0's half, then side 1's).
VALUES.update({
    "ranking_kinds_shown": bytes([0, 2, 1]),
    "ranking_fighter_choices": bytes([*range(15), 32, 33, 35, 36, 37, 44, 47, 33, 35, 36, 37, 44, 47, 10, 13, 14, 0,
                                      *range(16, 31), 34, *range(38, 44), 30, 34, *range(38, 44), 22, 25]),
})

# ---- The opening's title scene: camera 0's frame keys, the bounce's frame keys and its rows of
# three floats (the middle one a vertical speed; the others are the game's data, left 0).
VALUES.update({
    "opening_title_frames": _i32(1, *range(10, 241, 10), 9999),
    "opening_title_lifts": _i32(1, *range(60, 70), 9999),
    "opening_title_heights": b"".join(_f32(0.0, v, 0.0) for v in (0, 0, -3.21, 4.0, 1.01, -1.61, 2.03, -2.05,
                                                                  3.44, -2.88, 0)),
})

# ---- The pause menu's names: references (into the constant image) to NUL-terminated texts
# laid after them; controller_setting_names holds the standard pad's nine row labels, then the
# six-button pad's nine.
def _texts(table, texts):
    at, refs = 4 * len(texts), []
    for text in texts:
        refs.append(GREF_CONST | table + at)
        at += len(text) + 1
    return _i32(*refs) + b"".join(text.encode() + b"\0" for text in texts)


PAUSE_ITEM_NAMES = ["CONTINUE", "EXIT", "CONTROLLER SETTINGS", "COMMAND LIST", "CHARACTER SELECT", "RESTART",
                    "DUMMY SETTING", "PLAYER SETTING", "TRAINING OPTION", "FILE SELECT", "REPLAY RESULT",
                    "WINDOW OFF"]
CONTROLLER_VALUE_NAMES = ["L.PUNCH", "M.PUNCH", "H.PUNCH", "L.KICK", "M.KICK", "H.KICK", "PUNCHx3", "KICKx3",
                          "L.P+L.K", "M.P+M.K", "H.P+H.K", "CHOUHATSU", "---------"]
CONTROLLER_SETTING_NAMES = (["X", "Y", "L", "A", "B", "R", "VIBRATE", "DEFAULT SETTINGS", "RETURN"] +
                            ["X", "Y", "Z", "A", "B", "C", "VIBRATE", "DEFAULT SETTINGS", "RETURN"])
VALUES.update({
    "pause_item_names": lambda place: _texts(place["pause_item_names"], PAUSE_ITEM_NAMES),
    "pause_sound_pans": bytes([8, 0, 15]),
    "controller_value_names": lambda place: _texts(place["controller_value_names"], CONTROLLER_VALUE_NAMES),
    "controller_setting_names": lambda place: _texts(place["controller_setting_names"], CONTROLLER_SETTING_NAMES),
})


# ---- The stage parts: the part counts of the 11 stages; the row tables hold a host pointer a
# stage (their rows are the game's data, left 0); stage_data, one block that the stage routines
# read at fixed element offsets (an element of the type read: byte i, i16 at 2i, float at 4i),
# reaches up to stage 9's last keys (floats 2111-2114), with the few values given.
STAGE_DATA_SIZE = 4 * 2115
SIZES.update({
    "stage_data": STAGE_DATA_SIZE,
    "stage_effect_tables": 11 * 8,
    "stage_effect_places": 11 * 8,
    "stage_effect_turns": 11 * 8,
    "ny_tracks": 7 * 8,  # host pointers to the craft's key tracks: three turns, x, y, z, scale
    "nairobi_tracks_0": 2 * 5 * 8,  # the vehicle's five tracks, then its twin's (byte 54 = 1)
    "nairobi_puffs": 2 * 8,  # host pointers to each variant's i16 puff frames
    "barentsburg_swing_tables": 3 * 16 * 4,  # 16 float keys a group
})


def _stage_data():
    out = bytearray(STAGE_DATA_SIZE)
    speeds = [2] * 10 + [3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3] + [2] * 11  # stage 3, byte 176 on
    out[176:176 + 32] = bytes(speeds)
    out[4 * 78:4 * 86] = _f32(0, 1, 0, -1, 0, 0, 0, 0)  # stage 0 type 1's bob
    out[2 * 272:2 * 280] = _i16(0, 1, 2, 3, 4, 3, 2, 1)  # stage 0 type 4's picture steps
    out[2 * 368:2 * 382] = _i16(0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 4, 3, 2, 1)  # stage 0 type 6's
    return bytes(out)


VALUES.update({
    "stage_effect_counts": _i8(29, 20, 18, 32, 15, 3, 6, 59, 37, 27, 1),
    "stage_data": _stage_data(),
})


# ---- The battle HUD's layout (match_hud_data, read at the byte offsets of its parts; the six
# pointers to the gauge lists are laid below) and the point panels' tables.
def _match_hud_data():
    out = bytearray(952)

    def put(at, data):
        out[at:at + len(data)] = data

    put(0, bytes([3, 7, 13, 17, 9, 39]))
    put(8, _f32(1.0, 1.0, 1.0))
    put(20, _f32(0.0, 0.0, 0.0))
    put(32, _i16(2, 12, 6, 16))
    frames = [((75, 79), (85, 89)), ((95, 99), (102, 106)), ((109, 112), (115, 118)), ((121, 123), (127, 129)),
              ((133, 135, 138), (143, 145, 148)), ((153, 155), (165, 167))]
    for groove, sides in enumerate(frames):
        for side, pictures in enumerate(sides):
            put(40 + 2 * (groove * 8 + side * 4), _i16(*pictures))
    put(280, bytes([5, 2, 2, 2, 10, 3]))
    put(336, _f32(-1.1519, -3.8367, -6.5186))
    put(348, _i16(0, 56, 112))
    put(410, _i16(74, 84, 94, 101, 108, 114, 120, 126, 132, 142, 152, 164))
    put(824, _f32(-18.0, 18.0, -24.0, 24.0))
    put(848, _i16(79, 59, 49, 39))
    put(864, _i16(30, 60, 99, 99))
    return bytes(out)


def _point_labels():
    rows = [(177, 180), (177, 181), (178, 187), (177, 186)] + [(178, 204 + i) for i in range(4)]
    rows += [(177, 208 + i) for i in range(10)]
    rows += [(177, 188), (177, 189), (178, 190), (178, 191), (177, 192), (177, 197), (177, 198), (177, 199),
             (177, 202), (177, 203), (176, 200), (176, 201), (176, 239), (178, 185), (176, 182), (176, 183),
             (176, 184), (176, 193), (176, 195), (178, 185), (176, 182), (176, 183), (176, 184), (176, 194),
             (176, 259)]
    return _i16(*[v for row in rows for v in row])


def _point_panel_places():
    """12 rows {x, y, z}: row side + 4 x panel row the start, + 2 the end."""
    rows = [(0.0, 0.0, 0.0)] * 12
    for panel, y in enumerate((4.0, 2.8, 1.6)):
        for side, (start, end) in enumerate(((-14.0, -7.0), (14.0, 7.0))):
            rows[side + 4 * panel] = (start, y, -10.0)
            rows[side + 4 * panel + 2] = (end, y, -10.0)
    return _f32(*[v for row in rows for v in row])


def _point_piece_offsets(other):
    """Rows {x, y, z} of piece types 1-11 (the hit digits' x comes from point_digit_places)."""
    digits = [(-2.391, 1.609), (-2.061, 1.939), (-1.7311, 2.2689), (-1.2331, 2.7669)]
    rows = [(0.0, 0.0, 10.0)] + [(0.0, 0.15, 0.05)] * 3 + [(2.0 if other else -2.0, -0.5, 0.0)]
    rows += [(pair[other], -0.5, 0.045) for pair in digits]
    rows += [((2.5219, -0.5, 0.0425) if other else (-1.4781, -0.5, 0.0425)),
             ((1.2589, -0.5, 0.0425) if other else (-2.7411, -0.5, 0.0425))]
    return _f32(*[v for row in rows for v in row])


SIZES.update({
    "point_digit_places": 9 * 4,
    "point_piece_offsets": 11 * 12,
    "point_piece_offsets_other": 11 * 12,
})
VALUES.update({
    "match_hud_data": _match_hud_data(),
    "point_bonuses": _i32(5000, 1000, 2000, 0, *[2000] * 4, *[500] * 11, 1000, 2000, 2000, 2000, 20000, -20000),
    "point_hold_times": _i16(*[60] * 4, *[36] * 14, 60, 60, 20, 20, 30, *[60] * 8, *[90] * 12),
    "clean_win_bonuses": _i32(20000, 100000, 10000, 60000, 5000, 40000, 0, 10000),
    "point_labels": _point_labels(),
    "point_panel_places": _point_panel_places(),
    "point_digit_places": _f32(-1.9, -1.2, -0.5, -1.9, -1.55, -0.85, -1.9, -1.55, -1.05),
    "point_piece_offsets": _point_piece_offsets(0),
    "point_piece_offsets_other": _point_piece_offsets(1),
})



# ---- The full selection's 3D pieces: the ratio page's rows, places, turns, glides and sparks,
# the groove page's behaviour values and the character page's pictures and tints. Places and
# turns are rows of three floats; the pages' other place tables are the game's data.
def _ratio_entries():
    """ratio_entries: 22 rows {i16 picture, place row, turn row, curve_first, type, piece_index, 0,
    i16 start frame}."""
    pictures = [2, 3, 3, 5, 40, 41, 42, 43, 44, 34, 34, 34, 34, 27, 29, 31, 33, 25, 25, 0, 0, 1]
    types = [0, 2, 2, 2, 8, 8, 8, 8, 8, 11, 11, 11, 11, 12, 12, 12, 12, 7, 7, 1, 1, 1]
    indexes = [0, 0, 1, 2, 0, 1, 2, 3, 6, 0, 0, 1, 1, 5, 5, 5, 5, 0, 1, 2, 1, 0]
    curves = [0, 0, 0, 0, 0, 0, 1, 0, 0, 255, 1, 255, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0]
    starts = [50, 85, 85, 85, 1, 1, 10, 10, 10, 80, 80, 80, 80, 98, 98, 98, 98, 77, 77, 0, 0, 20]
    places = [0, 1, 0, 2, 6, 7, 8, 9, 10, 0, 12, 13, 14, 15, 16, 17, 18, 4, 5, 19, 20, 21]
    turns = [0] * 22
    turns[4:7] = [1, 2, 3]
    return b"".join(_i16(pictures[r]) + bytes([places[r], turns[r], curves[r], types[r], indexes[r], 0]) +
                    _i16(starts[r]) for r in range(22))


def _ratio_framed_entries():
    return b"".join(_i16(picture) + bytes([place, 0, 0, 12, 4, 0]) + _i16(90)
                    for picture, place in zip([26, 28, 30, 32], [15, 16, 17, 18]))


def _piece_rows(rows, size):
    """Entry rows of 8 or 4 bytes with only the columns the selection's pieces name given:
    rows maps a row to its bytes from the first column on."""
    out = bytearray()
    for row in range(len(rows)):
        out += bytes(rows[row]) + bytes(size - len(rows[row]))
    return bytes(out)


def _groove_screen_entries():
    """groove_screen_entries: 71 rows; the number (byte 1) by row (rows 65-68 hold numbers 4 and 5
    in an order not known: left 0)."""
    numbers = [0] * 2 + [1] * 42 + [2] + [3] * 20 + [0] * 4 + [6, 6]
    return _piece_rows([[0, n] for n in numbers], 8)


def _character_screen_entries():
    """character_screen_entries: 47 rows; the number (byte 1) by row and effect_accel_x (byte 7) of
    the two frames shown only with a fixed team size (rows 23-26 hold numbers 6 and 7 in an order
    not known: left 0)."""
    numbers = [0] * 5 + [1] * 4 + [2] * 2 + [3] * 6 + [4] * 2 + [5] * 4 + [0] * 4 + [8] * 6 + [9] * 4 + \
        [10] * 2 + [11] * 4 + [0] * 2 + [12] * 2
    rows = [[0, n] for n in numbers]
    for row in (43, 44):
        rows[row] = [0, 0, 0, 0, 0, 0, 0, 1]
    return _piece_rows(rows, 8)


SIZES.update({
    "glide_script_places": 7 * 12,
    "piece_places": 4 * 12,
    "piece_glow_keys": 2 * 4,
    "select_waits": 9,
    "select_turns": 2 * 12,
    "select_groove_scrolls": 6 * 4,
    "select_cursor_heights": 6 * 4,
    "select_marker_heights": 6 * 4,
    "select_groove_greys": 6 * 12,
    "groove_list_entries": 10 * 4,
    "groove_clock_entries": 6 * 4,
    "character_clock_entries": 4 * 4,
    "character_member_models": 8,
    "character_caption_models": 6,
    "end_word_models": 4,
    "character_groove_models_0": 8,
    "character_groove_models_1": 8,
    **{"groove_ability_marks_%d" % n: 6 for n in range(10)},
})

GROOVE_ABILITY_MARKS = ["000111", "000010", "101100", "111000", "001111", "110010", "010011", "100000",
                        "110110", "000100"]
VALUES.update({
    "ratio_entries": _ratio_entries(),
    "ratio_framed_entries": _ratio_framed_entries(),
    "ratio_places": _f32(0, 0, 0, 1.35, 0, 0, -1.35, 0, 0, 10.6, 0, 0, -13.5, -7.25, -28.0, 13.5, -7.25, -28.0,
                         -7.0, 4.457, 2.0, 7.0, 4.457, 2.0, 0, 15.0, 5.0, -45.135, -10.505, -34.002,
                         45.135, -10.505, -34.002, 33.828, 0, 0, 21.85, 0, 0, 29.15, 0, 0, 51.0, 0, 0, 27.0, 0, 0,
                         -12.0, 0, 0, 12.0, 0, 0, -27.0, 0, 0, 0.256, 0.145, 2.5, 0.256, 0.145, 3.5, 0.404, 0, 3.0),
    "ratio_turns": _f32(0, 0, 0, 0, 180, 0, 0, -180, 0, 450, 360, 0, 0, 0, 180),
    "glide_scripts": bytes([1, 1, 0, 2, 1, 0, 3, 1, 1, 4, 0, 0, 5, 1, 2, 5, 1, 3, 6, 0, 0]),
    "glide_script_ends": _i16(55, 50, 100, 108),
    "glide_script_places": _f32(0, 0, 0, -16.914, 4.457, -35.001, 16.914, 4.457, -35.001, 0, -5.5, -35.0,
                                -24.706, -10.505, -34.002, 0, 0, 0, 24.706, -10.505, -34.002),
    "glide_script_turns": _f32(0, 0, 0, 0, 0, 0),
    "piece_places": _f32(0, 0, -34.95, 33.828, 0, -34.95, -16.914, 4.457, -34.96, 16.914, 4.457, -34.96),
    "piece_glow_keys": _f32(0, 1),
    "number_flickers": _f32(-0.078125, -0.109375, 0.078125, 0.109375, -0.078125, 0.109375, 0.078125, -0.109375),
    "choice_ways": _i16(4, 8),
    "select_spark_places": _f32(-15, 0, -10, -5, 0, -10, 15, 0, -10, 5, 0, -10),
    "select_spark_drifts": _f32(0.2, 0.6, 0.1, 0.4),
    "select_spark_rises": _f32(0.3, 0.4, 0.5, 0.2),
    # The groove page.
    "groove_screen_entries": _groove_screen_entries(),
    "groove_clock_entries": bytes([4, 0, 0, 0, 7, 1, 1, 0, 7, 2, 2, 0, 7, 3, 3, 0, 5, 4, 4, 0, 6, 4, 5, 1]),
    "character_clock_entries": bytes([5, 0, 0, 0, 16, 1, 6, 0, 16, 2, 7, 0, 16, 3, 8, 0]),
    "select_opening_entries": bytes([2, 1, 0, 0, 2, 2, 0, 0, 3, 0, 0, 0]),
    **{"groove_ability_marks_%d" % n: bytes(int(c) for c in marks) for n, marks in enumerate(GROOVE_ABILITY_MARKS)},
    "select_waits": bytes([1, 4, 7, 10, 13, 16, 19, 22, 25]),
    "select_scrolls": _f32(-0.109375, -0.109375, 0.109375, 0.109375, -0.109375, 0.109375, 0.109375, -0.109375),
    "select_groove_scrolls": _f32(0, 0.140625, 0.28125, 0.421875, 0.5625, 0.703125),
    "select_cursor_heights": _f32(4.475, 2.73, 0.985, -0.76, -2.505, -4.25),
    "select_marker_heights": _f32(4.0, 2.5, 0.9, -0.65, -2.2, -3.75),
    "select_groove_greys": _f32(0.149, 1.0, 0.0, 0.0, 0.823, 1.0, 0.0, 1.0, 0.749, 0.764, 0.427, 1.0,
                                0.98, 1.0, 0.098, 1.0, 0.047, 0.047),
    "select_marker_tints": _f32(1.0, 0.168, 0.0, 0.078, 0.294, 1.0, 1.0, 0.168, 0.0, 0.0, 0.2, 0.86),
    "select_turns": _f32(0, 0, 0, 180, 180, 0),
    # The character page.
    "character_screen_entries": _character_screen_entries(),
    "character_member_models": bytes([31, 50, 51, 29, 47, 52, 53, 30]),
    "character_caption_models": bytes([4, 75, 76, 48, 77, 78]),
    "end_word_models": bytes([66, 64, 66, 65]),
    "character_groove_models_0": bytes([26, 54, 55, 56, 57, 58, 59, 60]),
    "character_groove_models_1": bytes([67, 68, 69, 70, 71, 72, 73, 74]),
    "pointer_tints": _f32(1.0, 0.218, 0.0, 0, 0, 0, 1, 1, 1, 1.0, 0.218, 0.0,
                          0.0, 0.4, 1.0, 0, 0, 0, 1, 1, 1, 0.0, 0.4, 1.0),
})


# ---- The event scene's tables (camera keys, lines, actors and their key lists), with the rows
# the event scene gives; event_lines and actor_keys begin with constant-image references to their
# lists, which follow them. The ending's and the staff roll's small tables of known values.
def _lists_after_refs(table, lists):
    at, refs = 4 * len(lists), []
    for rows in lists:
        refs.append(GREF_CONST | table + at)
        at += len(rows)
    return _i32(*refs) + b"".join(lists)


def _event_key(frames, eye, target, view, snap, panels):
    return _i16(frames) + _i8(eye, target, view, snap, panels, 0)


def _event_line(frames, box, side):
    return _i16(frames) + _i8(box, side)


def _actor_key(frames, place, size, turn=0, snap=0, shown=1):
    return _i16(frames) + _i8(place, size, turn, 0, snap, shown)


def _actor_list(keys, turn=0):
    """Keys as (frames, place, size, flags) with S snap and H hidden, then the end row."""
    rows = b"".join(_actor_key(f, p, s, turn, int("S" in flags), int("H" not in flags)) for f, p, s, flags in keys)
    return rows + _actor_key(-1, 0, 0, 0, 0, 0)


def _slide_list(place, last_place):
    keys = [(1, place, 2, "S"), (9, place, 3, ""), (10, place, 4, ""), (10, place, 1, ""), (10, place, 5, ""),
            (10, place, 6, ""), (10, place, 5, ""), (10, place, 1, ""), (60, place, 1, "S"), (30, place, 1, "S"),
            (20, last_place, 1, "")]
    return _actor_list(keys)


EVENT_ACTOR_KEYS = [
    _actor_list([(520, 9, 1, "S"), (80, 10, 16, "")], turn=1),
    _slide_list(1, 11),
    _slide_list(2, 12),
    _actor_list([(30, 3, 1, "SH"), (10, 3, 5, ""), (10, 3, 6, ""), (10, 3, 5, ""), (10, 3, 1, "")]),
    _actor_list([(70, 4, 7, "SH"), (20, 4, 8, ""), (20, 4, 9, ""), (20, 4, 1, ""), (30, 4, 1, "S"), (20, 13, 1, "")]),
    _actor_list([(180, 5, 10, "SH"), (10, 5, 10, "SH"), (5, 5, 11, ""), (10, 5, 12, ""), (15, 5, 1, ""),
                 (120, 5, 1, "S")]),
    _actor_list([(180, 7, 13, "SH"), (10, 7, 13, "SH"), (15, 7, 13, "SH"), (5, 7, 14, ""), (10, 7, 15, ""),
                 (15, 7, 1, ""), (105, 7, 1, "S")]),
    _actor_list([(360, 6, 10, "SH"), (5, 6, 10, "S"), (10, 6, 11, ""), (15, 6, 1, ""), (120, 6, 1, "S")]),
    _actor_list([(360, 8, 13, "SH"), (15, 8, 13, "SH"), (5, 8, 14, ""), (10, 8, 15, ""), (15, 8, 1, ""),
                 (105, 8, 1, "S")]),
]
EVENT_LINES = [
    b"".join(_event_line(*row) for row in [(235, 0, -1), (105, 2, first), (20, 0, -1), (35, 0, -1), (105, 5, 1 - first),
                                          (-1, 0, 0)])
    for first in (0, 1)
]
EVENT_ACTOR_PLACES = [(0, 0, 0), (-0.1, 1.4, -3.48), (0.1, 1.4, -3.48), (0, 1.4, -3.49), (0, -1.4, -3.49),
                      (-2.1, 1.2924, -2.95), (2.1, -1.25, -2.95), (0, 1.8, -3), (0, -0.8, -3), (0, 0, -3.5),
                      (0, 0, -3.5), (-4.5, 1.4, -3.48), (-4.5, 1.4, -3.48), (6, -1.4, -3.49)]
EVENT_ACTOR_SIZES = [(0, 0, 0), (1, 1, 1), (0.01, 1, 1), (0.3, 1, 1), (0.7, 1, 1), (1.05, 1.05, 1.05), (1.1, 1.1, 1.1),
                     (1, 0.01, 1), (1, 0.3, 1), (1, 0.7, 1), (0, 1, 1), (0.25, 1, 1), (0.65, 1, 1), (1, 0, 1),
                     (1, 0.25, 1), (1, 0.65, 1), (2.7, 2.7, 1)]
SIZES.update({
    "event_keys": 4 * 8,
    "event_eyes": 2 * 12,
    "event_targets": 2 * 12,
    "event_views": 4,
    "event_lines": 2 * 4 + sum(len(rows) for rows in EVENT_LINES),
    "event_actors": 10 * 4,
    "actor_keys": 9 * 4 + sum(len(rows) for rows in EVENT_ACTOR_KEYS),
    "actor_places": len(EVENT_ACTOR_PLACES) * 12,
    "actor_sizes": len(EVENT_ACTOR_SIZES) * 12,
    "actor_turns": 2 * 12,
})
VALUES.update({
    "event_keys": _event_key(180, 0, 0, 0, 1, 0) + _event_key(400, 1, 1, 0, 0, 0) + _event_key(40, 1, 1, 0, 1, 1) +
    _event_key(-1, 0, 0, 0, 0, 0),
    "event_eyes": _f32(0, 180, -1200, 0, 14.6, 81.2),
    "event_targets": _f32(0, 370, -2000, 0, 18.6, 0),
    "event_views": _f32(43.0),
    "event_lines": lambda place: _lists_after_refs(place["event_lines"], EVENT_LINES),
    "event_actors": b"".join(_i8(n, n, 0, 1 if n < 5 else 2) for n in range(9)) + _i8(-1, 0, 0, 0),
    "event_actor_layers": bytes([3, 5, 6, 6]),
    "actor_keys": lambda place: _lists_after_refs(place["actor_keys"], EVENT_ACTOR_KEYS),
    "actor_places": b"".join(_f32(*row) for row in EVENT_ACTOR_PLACES),
    "actor_sizes": b"".join(_f32(*row) for row in EVENT_ACTOR_SIZES),
    "actor_turns": _f32(0, 0, 0, 0, 0, 0),
    "speech_styles": bytes([6, 0, 8, 0]),
})

# The ending's and the staff roll's tables of known values: the credits pages' lengths (s16) and
# last rows, the credits pictures' end steps, the staff roll's line paces (bytes), letter rises
# (floats) and end waits (s16) by boss beaten, and the shake patterns' row counts.
SIZES.update({
    "credits_lengths": 4 * 2,
    "credits_last_lines": 4,
    "credits_actor_marks": 4,
    "letter_paces": 5,
    "letter_rises": 5 * 4,
    "last_waits": 5 * 2,
    "ending_shake_points": 4,
})
VALUES.update({
    "credits_lengths": _i16(480, 480, 480, 600),
    "credits_last_lines": bytes([1, 1, 1, 3]),
    "credits_actor_marks": bytes([3, 4, 5, 7]),
    "letter_paces": bytes([36, 36, 36, 34, 34]),
    "letter_rises": _f32(1 / 30, 1 / 30, 1 / 30, 0.0352941, 0.0352941),
    "last_waits": _i16(12, 12, 12, 600, 600),
    "ending_shake_points": bytes([10, 2, 2, 2]),
})

# ---- The tables this part of the game's data names without printing all of it. The ranking
# page's groove texts: references to eight texts of three characters and a 0 laid after them;
# grooves 0-5 are two spaces and the groove's letter (byte 2 of the text, the game's data, left
# 0), 6 and 7 "EX1" and "EX2".
def _ranking_groove_texts(table):
    texts = [b"  \0\0"] * 6 + [b"EX1\0", b"EX2\0"]
    return _i32(*(GREF_CONST | table + 4 * len(texts) + 4 * i for i in range(len(texts)))) + b"".join(texts)


VALUES.update({
    "ranking_groove_texts": lambda place: _ranking_groove_texts(place["ranking_groove_texts"]),
})

# ---- Host pointers of the image. The rows a pointer table points at are tables of their own
# without a name (ROWS: name -> bytes, a name of this script's only, never in the name table),
# laid out after the named tables. The image cannot hold its own host addresses before the
# program runs: each pointer is a row {the pointer's image offset, the image offset it points at}
# of game_data_pointers, which the program writes into the image when it makes the game memory
# (game_data_place_pointers, runtime/game_tables.h).
# POINTERS: table -> [(offset in the table, the table pointed at, offset in it)].
ROWS = {}
POINTERS = {}


def _point(table, at, rows_name, rows, to=0):
    """Keeps rows as the unnamed table rows_name (once) and a pointer to it at table + at."""
    assert ROWS.setdefault(rows_name, rows) == rows
    POINTERS.setdefault(table, []).append((at, rows_name, to))


def _stun_kinds():
    """stun_kinds: 5 kind rows {pointer to 4 piece rows, u32 colour (blue low), 4 bytes not read};
    a piece row is {pointer to the first loop picture, pointer to the first closing picture}, the
    pictures' bytes a table of their own (kinds 0, 1, 2 and 4 share their piece rows)."""
    colours = [(255, 159, 21), (255, 159, 21), (228, 90, 236), (255, 255, 255), (0, 255, 0)]
    pieces = {"stun pieces": [(64, 72), (64, 72), (48, 56), (48, 56)],
              "stun pieces of kind 3": [(88, 88), (88, 88), (96, 96), (104, 104)]}
    pictures = [64, 72, 48, 56, 88, 96, 104]
    for kind in range(5):
        _point("stun_kinds", 16 * kind, "stun pieces of kind 3" if kind == 3 else "stun pieces", bytes(64))
    for name, rows in pieces.items():
        for k, (loop, closing) in enumerate(rows):
            _point(name, 16 * k, "stun pictures", bytes(pictures), pictures.index(loop))
            _point(name, 16 * k + 8, "stun pictures", bytes(pictures), pictures.index(closing))
    return b"".join(bytes(8) + bytes([b, g, r, 255]) + bytes(4) for r, g, b in colours)


def _flipbook(frames):
    """4-byte frames {frames, flags (0x80 on the last), u16 picture} from (picture, frames) pairs."""
    return b"".join(bytes([n, 0x80 if i == len(frames) - 1 else 0]) + _i16(picture)
                    for i, (picture, n) in enumerate(frames))


def _dust_frames():
    """dust_frames: the flipbook pointers of numbers 0 and 1."""
    _point("dust_frames", 0, "dust book 0", _flipbook([(231, 32)]))
    _point("dust_frames", 8, "dust book 1", _flipbook([(p, 1) for p in range(213, 220)] +
                                                      [(p, 2) for p in range(220, 230)] + [(230, 5)]))
    return bytes(16)


def _gauge_lists():
    """The battle HUD's gauge piece lists by groove, 4-byte entries {kind index, Object.number,
    u16 draw flags}, pointed at from match_hud_data byte 232 + 8 x groove."""
    lists = [[(0, 0, 0), (0, 1, 0), (1, 0, 17), (1, 1, 17), (1, 2, 17)], [(2, 0, 0), (3, 0, 17)],
             [(4, 0, 0), (5, 0, 17)], [(6, 0, 0), (7, 0, 17)],
             [(8, n, 0) for n in range(7)] + [(9, n, 17) for n in range(3)], [(11, 0, 17), (10, 0, 0), (10, 1, 0)]]
    for groove, entries in enumerate(lists):
        _point("match_hud_data", 232 + 8 * groove, "gauge pieces of groove %d" % groove,
               b"".join(bytes([kind, number]) + _i16(flags) for kind, number, flags in entries))


# The selection's pointer tables of rows: the rows are tables of their own (named above).
POINTERS["groove_ability_marks"] = [(8 * n, "groove_ability_marks_%d" % n, 0) for n in range(10)]
POINTERS["character_groove_models"] = [(8 * side, "character_groove_models_%d" % side, 0) for side in range(2)]
_gauge_lists()
VALUES.update({
    "stun_kinds": _stun_kinds(),
    "dust_frames": _dust_frames(),
    "groove_ability_marks": bytes(10 * 8),
    "character_groove_models": bytes(2 * 8),
})

# ---- The game's sound requests: pan offsets, levels, music volumes (tenths of a decibel) and the
# bank files of the scene port's loaders (i16 file numbers); the common request table's channel
# bytes (16) and pan bytes (254: the caller's pan, 255: none); its other bytes are the game's data.
SOUND_LEVELS = [0, 1, 2, 4, 10, 15, 20, 25, 29, 33, 37, 40, 43, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 69,
                70, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95,
                95, 96, 96, 97, 97, 98, 98, 99, 99, 100, 100, 101, 101, 102, 102, 103, 103, 104, 104, 105, 105,
                106, 106, 107, 107, 108, 108, 109, 109, 110, 110, 111, 111, 112, 112, 113, 113, 114, 114, 115,
                115, 116, 116, 117, 117, 118, 118, 118, 119, 119, 119, 120, 120, 120, 121, 121, 121, 122, 122,
                122, 123, 123, 123, 124, 124, 124, 125, 125, 125, 126, 126, 126, 126, 127, 127, 127, 127]
MUSIC_VOLUMES = [-999, -491, -470, -450, -445, -422, -410, -400, -395, -390, -385, -380, -375, -370, -360, -355,
                 -350, -346, -342, -338, -334, -330, -326, -322, -318, -315, -312, -309, -306, -303, -300, -297,
                 -294, -291, -288, -285, -282, -279, -276, -273, -270, -267, -264, -261, -258, -255, -252, -249,
                 -246, -242, -238, -234, -230, -226, -222, -218, -214, -210, -206, -202, -198, -194, -190, -186,
                 -182, -178, -174, -170, -166, -162, -158, -154, -150, -147, -144, -141, -138, -135, -132, -129,
                 -126, -123, -120, -117, -114, -111, -108, -105, -102, -109, -106, -103, -100, -97, -94, -91,
                 -88, -85, -83, -80, -77, -74, -71, -68, -65, -62, -59, -56, -53, -50, -47, -44, -40, -37, -34,
                 -31, -28, -25, -22, -19, -16, -13, -11, -8, -5, -3, -1, 0]
COMMON_CALLER_PANS = set(range(96)) | {114, 115, 118, 119, 160}


def _common_requests():
    """system_sound_table: 161 entries of 8 bytes; byte 4 the channel, byte 6 the pan."""
    return b"".join(bytes([0, 0, 0, 0, 16, 0, 254 if n in COMMON_CALLER_PANS else 255, 0]) for n in range(161))


SIZES.update({
    "sound_pans": 16,
    "sound_levels": 128,
    "sound_default_level": 1,
    "music_volumes": 128 * 2,
    "select_sounds_file": 2,
    "after_match_sounds_file": 2,
    "menu_sounds_file": 2,
    "scene_sounds_files": 4 * 2,
})
VALUES.update({
    "sound_pans": _i8(-16, -11, -8, -6, -4, -3, -2, -1, 1, 2, 3, 4, 6, 8, 11, 16),
    "sound_levels": bytes(SOUND_LEVELS),
    "sound_default_level": bytes([127]),
    "music_volumes": _i16(*MUSIC_VOLUMES),
    "select_sounds_file": _i16(558),
    "after_match_sounds_file": _i16(557),
    "menu_sounds_file": _i16(559),
    "scene_sounds_files": _i16(560, 561, 562, 563),
    "system_sound_table": _common_requests(),
})


# ---- Text, display and the settings: the message boxes' places {i16 x, i16 y}; display mode 0's
# size {i32 width, i32 height}; the plain texture's descriptor (width, height, kind word; its
# data reference is the game's data); the defaults the game copies into Settings (the values
# known, at their places in the Settings record: difficulty, time limit, damage level, game
# speed, vibration, quick select and continue, both sides' eight button slots as 16-bit words,
# the rounds of both single modes, the versus bytes); fighter 29's throw row; tables whose known
# contents are zeros (the continue piece's place and turn, the opening's single height, three
# rows of the screens' load places, a key count of the max mode's curves).
def _default_settings():
    out = bytearray(132)
    out[0:4] = bytes([2, 2, 1, 2])
    out[7:10] = bytes([0, 0, 0])
    for side in range(2):
        out[32 + 16 * side:48 + 16 * side] = _i16(*range(8))
    out[64:68] = bytes([1, 1, 0, 0])
    return bytes(out)


def _character_throws():
    out = bytearray(48 * 4)
    out[4 * 29:4 * 30] = bytes([27, 73, 0, 0])
    return bytes(out)


SIZES.update({
    "box_places": 6 * 4,
    "opening_heights_2": 4,
})
VALUES.update({
    "box_places": _i16(120, 64, 120, 346, 180, 64, 180, 346, 60, 64, 60, 346),
    "display_modes": _i32(640, 480),
    "plain_texture_making": _i16(8, 8) + _i32(0x0101),
    "default_settings": _default_settings(),
    "character_throws": _character_throws(),
    "continue_places": _f32(0, 0, 0, 0, 0, 0),
    "opening_heights_2": _f32(0),
    "screen_file_places": bytes(68 * 8),  # rows 7, 9 and 21 are zero (the sets of fixed load spots)
    "max_mode_curve_lengths": bytes(6),  # curve 5, piece 2's alpha, has no key
})

# The style palettes of the game's texts (36 styles of four ARGB1555 colours, a container of its
# own beside the image): the styles known; the others are the game's data.
STYLE_PALETTES_KNOWN = [(0x0000, 0xD28C, 0xE314, 0xF39C), (0x0000, 0xD294, 0xB18C, 0x9084),
                        (0x0000, 0xD000, 0xE000, 0xF000)]

# Known names of the file table's rows.
FILE_NAMES = {0: "AICADRV.BIN", 1: "FONT.BIN", 2: "FONT_E.BIN", 3: "DEBUG.BIN", 5: "MESJ_WIN.BIN", 518: "ADX_GRV.BIN",
              555: "ADX_MENU.BIN", 556: "SND_COMN.BIN", 557: "SND_CONT.BIN", 558: "SND_SELE.BIN", 559: "SND_OPEN.BIN",
              560: "SND_DM01.BIN", 561: "SND_DM02.BIN", 562: "SND_END1.BIN", 563: "SND_END2.BIN", 622: "DCMDMCK.BIN"}
FILE_NAMES.update({564 + stage: "SND_ST%02d.BIN" % stage for stage in range(10)})
FILE_NAMES.update({574 + fighter: "SND_PL%02X.BIN" % fighter for fighter in range(48)})

# The initial image's copy rows: block offset, length (hexadecimal).
INIT_ROWS = """3004 4, 3008 10, 5000 17F, 7000 FA, 70FC 2, 7104 52C, 7634 5A, 7690 1D5, 7868 1A,
7884 1A, 78A0 2B, 78CC 2B, 78F8 A25, 8320 15, 8338 1195, 94D0 18, 94E8 769, 9C54 5F, 9CB4 2859,
C510 52C, CA64 5, CA6C 2A, CA98 570, D01C 4, D024 424, D9000 6C, D906C 9D, E5000 8, E5008 4,
E500C 20, E5038 8, E5048 50, E7000 40, E7040 40, E7080 6C, 108000 1, 10A018 C, 1DB008 15"""
INIT_WORDS_KNOWN = [(0x3008, 0x7C01EA20), (0x3010, 0x7E137888), (0x7040, 0x7E0070A4)]
INIT_WORD_COUNT = 201
# The fighters that have overseas names; the names are the game's data.
OVERSEAS_FIGHTERS = [8, 10, 13, 32, 45, 46]


def accessed_tables(def_path):
    names = re.findall(r"^GAME_TABLE\((\w+)\)$", open(def_path).read(), re.M)
    if len(names) != len(set(names)):
        sys.exit("gen_game_data: a table is named twice in " + def_path)
    return names


def named_slot(accessed):
    """The slot of each accessed table of unknown size: the room the others leave, shared evenly."""
    fixed = sum(size for _, size in FIXED.values())
    sized = [name for name in accessed if name in SIZES and name not in FIXED]
    unknown = [name for name in accessed if name not in SIZES and name not in FIXED]
    unnamed = TABLE_COUNT - len(FIXED) - len(sized) - len(unknown) - len(ROWS)
    taken = fixed + sum((SIZES[name] + 3) & ~3 for name in sized) + unnamed * UNNAMED_SLOT
    taken += sum((len(rows) + 3) & ~3 for rows in ROWS.values())
    # A little room is kept for the boundaries the fixed tables leave unaligned.
    room = IMAGE_SIZE - taken - 64
    return (room // len(unknown)) & ~3


def layout(accessed):
    """Returns the rows (offset, size, name) sorted by offset, every table inside the image: with
    the largest shared slot (a multiple of 4, at most named_slot) whose layout fits."""
    slot = named_slot(accessed)
    while slot > 0:
        rows = layout_with_slot(accessed, slot)
        if rows:
            return rows
        slot -= 4
    sys.exit("gen_game_data: the tables do not fit in the image")


def layout_with_slot(accessed, slot):
    """The rows for one slot size, or None when they do not fit before the last fixed table."""
    rows = [(offset, size, name) for name, (offset, size) in FIXED.items()]
    busy = sorted(rows)
    to_place = [(name, SIZES.get(name, slot)) for name in accessed if name not in FIXED]
    to_place += [(name, len(rows)) for name, rows in ROWS.items()]
    to_place += [("", UNNAMED_SLOT)] * (TABLE_COUNT - len(FIXED) - len(to_place))
    cursor = 0
    for name, size in to_place:
        while True:
            cursor = (cursor + 3) & ~3
            clash = [b for b in busy if cursor < b[0] + b[1] and b[0] < cursor + size]
            if not clash:
                break
            cursor = max(b[0] + b[1] for b in clash)
        if cursor + size > FIXED["last_text"][0]:
            return None
        rows.append((cursor, size, name))
        busy.append((cursor, size, name))
        cursor += size
    rows.sort()
    for (o1, s1, _), (o2, _, _) in zip(rows, rows[1:]):
        assert o1 + s1 <= o2
    assert rows[-1][0] + rows[-1][1] <= IMAGE_SIZE and len(rows) == TABLE_COUNT
    return rows


def pointer_rows(place, sizes):
    """The image's host pointers as (image offset of the pointer, image offset it points at, what),
    each checked to lie inside its tables."""
    out = []
    for table, pointers in POINTERS.items():
        for at, target, to in pointers:
            if at + 8 > sizes[table] or to >= sizes[target]:
                sys.exit("gen_game_data: a pointer of %s at %d to %s + %d lies outside its tables" %
                         (table, at, target, to))
            out.append((place[table] + at, place[target] + to, "%s + %d -> %s + %d" % (table, at, target, to)))
    return out


# Containers of the game's data beside the image, as the sweep names them, and whether what is known
# of them is filled.
OUTSIDE_CONTAINERS = {
    "gmem_init_rows": False,
    "gmem_init_words": bool(INIT_WORDS_KNOWN),
    "game_overseas_names": False,
    "game_style_palettes": bool(STYLE_PALETTES_KNOWN),
    "lang_win_quote_lines": False,
    "lang_dm_lines": False,
}


def check_sweep(root, accessed):
    """The sweep (tools/game_data_sweep.tsv): one row a container {container, read by, printed: all,
    some or none, filled: yes or no, note}. Every container this script makes has its row; a
    container whose contents are printed is filled, and one that is filled is printed."""
    path = os.path.join(root, "tools", "game_data_sweep.tsv")
    lines = [line.rstrip("\n").split("\t") for line in open(path, encoding="utf-8") if line.strip()]
    if lines[0][:4] != ["container", "read by", "printed", "filled"]:
        sys.exit("gen_game_data: %s does not begin with its head row" % path)
    rows = {}
    for fields in lines[1:]:
        if len(fields) < 4 or fields[2] not in ("all", "some", "none") or fields[3] not in ("yes", "no"):
            sys.exit("gen_game_data: a row of the sweep is not {container, read by, printed, filled}: %r" % fields)
        if fields[0] in rows:
            sys.exit("gen_game_data: the sweep names %s twice" % fields[0])
        rows[fields[0]] = fields
    filled = {name: name in VALUES for name in list(FIXED) + accessed}
    filled["file_table"] = True
    filled.update(OUTSIDE_CONTAINERS)
    missing = [name for name in filled if name not in rows]
    extra = [name for name in rows if name not in filled]
    if missing or extra:
        sys.exit("gen_game_data: the sweep lacks %s and names %s, which this script does not make" %
                 (", ".join(missing) or "nothing", ", ".join(extra) or "nothing"))
    for name, fields in rows.items():
        printed, marked = fields[2] != "none", fields[3] == "yes"
        if printed != marked or marked != filled[name]:
            sys.exit("gen_game_data: the sweep says %s is printed %s and filled %s, but this script %s it" %
                     (name, fields[2], fields[3], "fills" if filled[name] else "leaves zero"))


def main(check):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    accessed = accessed_tables(os.path.join(root, "runtime", "gmem_places.def"))
    check_sweep(root, accessed)
    rows = layout(accessed)
    place = {name: offset for offset, _, name in rows if name}
    init_rows = [tuple(int(x, 16) for x in item.split()) for item in INIT_ROWS.replace("\n", " ").split(",")]
    assert len(init_rows) == 38

    out = []
    w = out.append
    w("// Generated by tools/gen_game_data.py: do not edit; the game's real data replaces this")
    w("// module as a whole.")
    w("//")
    w("// The containers of the console game's data, filled with what is known of it and zero")
    w("// elsewhere. Tables at offsets the game's layout does not give are laid out by the")
    w("// generator: the accessed tables in the order of runtime/gmem_places.def (at their known")
    w("// sizes, or sharing the room left), then the rows that known pointer tables point at, then")
    w("// the tables no accessor reaches (%d bytes each), these two without a name, each at a 4-byte" % UNNAMED_SLOT)
    w("// boundary in the space the known tables leave, every table distinct and inside the image.")
    w('#include "runtime/game_data.h"')
    w('#include "runtime/gmem.h"')
    w("")
    w("static constexpr void put_file_name(ConstDataImage& image, int row, const char* name) {")
    w("    for (int i = 0; name[i]; i++) image.bytes[row * GAME_FILE_TABLE_ROW_SIZE + 4 + i] = uint8_t(name[i]);")
    w("}")
    w("")
    w("static constexpr void put_bytes(ConstDataImage& image, uint32_t at, const uint8_t* bytes, uint32_t n) {")
    w("    for (uint32_t i = 0; i < n; i++) image.bytes[at + i] = bytes[i];")
    w("}")
    w("")
    w("// The tables whose contents are known.")
    sizes = {name: size for _, size, name in rows if name}
    values = {name: data(place) if callable(data) else data for name, data in VALUES.items()}
    for name, data in values.items():
        # A table of unknown size (a shared slot) holds its known bytes first, zeros after them.
        if len(data) != sizes[name] and (name in SIZES or len(data) > sizes[name]):
            sys.exit("gen_game_data: %s holds %d bytes, not %d" % (name, len(data), sizes[name]))
        w("static constexpr uint8_t known_%s[%d] = {%s};" % (name, len(data), ", ".join("0x%02X" % b for b in data)))
    w("")
    w("// The rows that known pointer tables point at (tables without a name).")
    for n, (name, data) in enumerate(ROWS.items()):
        w("static constexpr uint8_t rows_%d[%d] = {%s}; // %s" % (n, len(data), ", ".join("0x%02X" % b for b in data),
                                                                name))
    w("")
    w("static constexpr ConstDataImage build_image() {")
    w("    ConstDataImage image{};")
    for row, name in sorted(FILE_NAMES.items()):
        w('    put_file_name(image, %d, "%s");' % (row, name))
    for name in values:
        w("    put_bytes(image, 0x%05X, known_%s, sizeof known_%s);" % (place[name], name, name))
    for n, name in enumerate(ROWS):
        w("    put_bytes(image, 0x%05X, rows_%d, sizeof rows_%d); // %s" % (place[name], n, n, name))
    w("    return image;")
    w("}")
    w("")
    w("constinit ConstDataImage game_data_image = build_image();")
    w("")
    w("#define AT(offset) (game_data_image.bytes + (offset))")
    w("const GameTableName game_table_names[GAME_TABLE_COUNT] = {")
    for offset, size, name in rows:
        w('    {"%s", AT(0x%05X), %d},' % ("" if name in ROWS else name, offset, size))
    w("};")
    w("#undef AT")
    w("")
    w("const uint32_t game_table_places[GAME_TABLES_ACCESSED] = {")
    for name in accessed:
        w("    0x%05X, // %s" % (place[name], name))
    w("};")
    w("")
    w("// The initial image's copy rows (writable only so that tests can place fixtures).")
    for offset, length in init_rows:
        w("static uint8_t initial_%X[0x%X] = {};" % (offset, length))
    w("")
    w("const GmemInitRow gmem_init_rows[GMEM_INIT_ROWS] = {")
    for offset, length in init_rows:
        w("    {0x%X, 0x%X, initial_%X}," % (offset, length, offset))
    w("};")
    w("")
    w("const GmemInitWord gmem_init_words[GMEM_INIT_WORDS] = {")
    for offset, value in INIT_WORDS_KNOWN:
        w("    {0x%X, 0x%08X}," % (offset, value))
    w("    // The other %d rows are not known: {0, 0}." % (INIT_WORD_COUNT - len(INIT_WORDS_KNOWN)))
    w("};")
    w("")
    w("const OverseasName game_overseas_names[OVERSEAS_NAMES] = {")
    for fighter in OVERSEAS_FIGHTERS:
        w('    {%d, ""},' % fighter)
    w("};")
    w("")
    w("const GameDataPointer game_data_pointers[] = {")
    for at, to, what in pointer_rows(place, sizes):
        w("    {0x%05X, 0x%05X}, // %s" % (at, to, what))
    w("};")
    w("const uint32_t game_data_pointer_count = sizeof game_data_pointers / sizeof game_data_pointers[0];")
    w("")
    w("// The styles not given here are the game's data.")
    w("const uint16_t game_style_palettes[GAME_STYLE_PALETTES][4] = {")
    for colours in STYLE_PALETTES_KNOWN:
        w("    {%s}," % ", ".join("0x%04X" % c for c in colours))
    w("};")
    w("")
    w("// The English texts are not part of this module: every line is missing (writable only so that")
    w("// tests can place fixtures).")
    w("const char* lang_win_quote_lines[LANG_WIN_FIGHTERS][LANG_WIN_ENTRIES][LANG_WIN_LINES] = {};")
    w("const char* lang_dm_lines[LANG_DM_MESSAGES][LANG_DM_LINES] = {};")
    path = os.path.join(root, "runtime", "game_data.cpp")
    text = "\n".join(out) + "\n"
    if shutil.which("clang-format"):  # the repository's layout (.clang-format at the root)
        text = subprocess.run(["clang-format", "--assume-filename=" + path], input=text, capture_output=True,
                              text=True, check=True, cwd=root).stdout
    elif check:
        sys.exit("gen_game_data: --check needs clang-format, which lays the file out")
    if not check:
        with open(path, "w") as f:
            f.write(text)
        return
    with open(path) as f:
        committed = f.read()
    if committed != text:
        diff = difflib.unified_diff(committed.splitlines(True), text.splitlines(True), "runtime/game_data.cpp",
                                    "what tools/gen_game_data.py makes")
        sys.stdout.writelines(list(diff)[:60])
        sys.exit("gen_game_data: runtime/game_data.cpp is not what this script makes: run it and commit the file")
    print("gen_game_data: runtime/game_data.cpp is what this script makes")


if __name__ == "__main__":
    if sys.argv[1:] not in ([], ["--check"]):
        sys.exit("usage: gen_game_data.py [--check]")
    main(sys.argv[1:] == ["--check"])
