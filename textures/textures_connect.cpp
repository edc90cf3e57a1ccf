// The textures' routines in the lower libraries' tables (runtime_hooks, draw_hooks).
#include "textures/textures_connect.h"

#include "draw/draw_hooks.h"
#include "runtime/runtime_hooks.h"
#include "textures/lang.h"
#include "textures/lang_lettering.h"
#include "textures/tex.h"
#include "textures/tex_hd.h"
#include "textures/tex_named.h"
#include "textures/tex_replace.h"
#include "textures/wall.h"

// Stores the textures' routines in two tables of pointers, through which lower libraries call up
// into this code without including its headers. It only assigns: nothing is called or checked, and
// a second call stores the same values. It has to run before anything relies on these entries.
// tex_counters goes in by address, so readers see the live counts, including their clearing by
// tex_reset_for_tests.
void textures_connect(void) {
    runtime_hooks.lang_note_win_quote_fighters = lang_note_win_quote_fighters;

    draw_hooks.tex_convert_upload = tex_convert_upload;
    draw_hooks.tex_data_hash = tex_data_hash;
    draw_hooks.tex_palette_hash = tex_palette_hash;
    draw_hooks.tex_count_reconversion = tex_count_reconversion;
    draw_hooks.tex_reconversion_row = tex_reconversion_row;
    draw_hooks.tex_counters = &tex_counters;
    draw_hooks.tex_make_port_texture = tex_make_port_texture;
    draw_hooks.tex_replacements_on = tex_replacements_on;
    draw_hooks.tex_replacement_mark_used = tex_replacement_mark_used;
    draw_hooks.tex_trim_kept_chains = tex_trim_kept_chains;
    draw_hooks.tex_resolve_for_language = tex_resolve_for_language;
    draw_hooks.wall_update = wall_update;
    draw_hooks.wall_shown_list = wall_shown_list;
    draw_hooks.lang_translate_texture = lang_translate_texture;
    draw_hooks.lang_texture_pair = lang_texture_pair;
    draw_hooks.lang_draw_lettering = lang_draw_lettering;
}
