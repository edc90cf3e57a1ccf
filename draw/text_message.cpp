// The game's messages (story and ending texts from the message file) and the letterings the text
// printing draws in the glyphs' place: each line is made into one lettering (a texture of the
// line drawn with the program's fonts) and drawn as a sprite over the glyph picture 2352, with the
// winning side's fighters' names filled in. Main thread (the game's fiber).
#include "draw/text.h"
#include "draw/draw_hooks.h"
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/game.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/bytes.h"
#include "base/run_words.h"
#include "draw/lettering.h"
#include <string.h>

enum : uint32_t {
    MESSAGE_LINES_SHOWN = 8,
    MESSAGE_LINE_BYTES = 160, // a lettering's text is shorter than 160 bytes
    MESSAGE_FILE_BYTES = 0x5000,
    MESSAGE_BOXES = 6,
    MESSAGE_WITH_NAME_STYLE = 231, // its line 1 is drawn in style 10
};

// The lines' bands {y, above, below}; while a tall message is shown, y 346 uses the tall row.
struct LineBand {
    int32_t y;
    float above, below;
};
static const LineBand LINE_BANDS[3] = {{64, 9.55f, 83.72f}, {346, 14.22f, 79.05f}, {390, 28.45f, 65.81f}};
static const LineBand TALL_BAND = {346, 14.71f, 78.06f};
static int g_tall;

// Picture 2352, which letterings are drawn over; null when the sprite table does not hold it.
static SpritePicture* lettering_picture(void) {
    return draw_sprite_picture(int32_t(GLYPH_PICTURE_FIRST));
}

static float glyph_rows_scaled(void) {
    const GlyphCache* cache = text_glyph_cache();
    return cache ? float(cache->rows[1]) * cache->scale_y : 0.0f;
}

static float upper_half(float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    bits &= 0xFFFF0000u;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// Draws a lettering over picture 2352: its texture word (and clamped UV) in the picture's words
// for this draw only.
static void draw_lettering_sprite(SpritePicture* picture, const LangLetteringMetrics& m, float x, float y,
                                  float depth, float scale_x, float u1, float alpha, uint32_t colour) {
    const uint32_t tsp = picture->words[2], texture_word = picture->words[3];
    picture->words[2] = tsp | 0x18000u;
    picture->words[3] = m.texture;
    SpriteRequest request = {};
    request.picture = int32_t(GLYPH_PICTURE_FIRST);
    request.x = x;
    request.y = y;
    request.depth = depth;
    request.scale_x = picture->width > 0.0f ? scale_x / picture->width : 0.0f;
    request.scale_y = picture->height > 0.0f ? m.height / picture->height : 0.0f;
    request.u0 = 0.0f;
    request.v0 = 0.0f;
    request.u1 = u1;
    request.v1 = 1.0f;
    request.alpha = alpha;
    request.list_type = -1;
    request.flags = 0x1025u;
    request.colour = colour;
    draw_sprite(&request);
    picture->words[2] = tsp;
    picture->words[3] = texture_word;
}

float text_lettering_height(int32_t font) {
    const float size = glyph_rows_scaled() * (font == 1 ? 1.25f : 1.0f);
    static const char H[] = "H";
    static const char KANJI[] = "\x8A\xBF"; // the kanji the Japanese letterings are measured by
    LangLetteringMetrics m;
    if (draw_hooks.lang_draw_lettering(font == 1 ? H : KANJI, nullptr, 0, size, font, &m))
        return m.letter_height;
    return size * 0.75f;
}

int text_draw_lettering(const char* text, float x, int align_right, float y, float size, float depth) {
    SpritePicture* picture = lettering_picture();
    if (!picture || !text) return 0;
    // The unit: the letter height of "H" drawn at 20, measured once.
    static float unit;
    if (!(unit > 0.0f)) {
        LangLetteringMetrics h;
        if (!draw_hooks.lang_draw_lettering("H", nullptr, 0, 20.0f, LANG_LETTERING_NAME, &h) ||
            !(h.letter_height > 0.0f))
            return 0;
        unit = h.letter_height;
    }
    LangLetteringMetrics m;
    if (!draw_hooks.lang_draw_lettering(text, nullptr, 0, size * 20.0f / unit, LANG_LETTERING_NAME, &m))
        return 0;
    const float* shift = reinterpret_cast<const float*>(gmem_screen_shift());
    const float left = x + shift[0] - (align_right ? m.ink_right : m.ink_left);
    draw_lettering_sprite(picture, m, left, y + shift[1] - m.margin, depth, m.width, 1.0f, 1.0f, 0xFFFFFF);
    return 1;
}

void text_draw_message_line(const char* text, const TextColourRange* ranges, int32_t range_count,
                            int32_t shown_up_to, float x, float y, float depth, float width_limit,
                            int32_t font) {
    SpritePicture* picture = lettering_picture();
    const GlyphCache* cache = text_glyph_cache();
    if (!picture || !cache || !text) return;
    LangColourRun runs[4];
    int32_t n = 0;
    for (int32_t i = 0; ranges && i < range_count && n < 4; ++i)
        runs[n++] = {uint32_t(ranges[i].first), ranges[i].colour};
    const float size = glyph_rows_scaled() * (font == 1 ? 1.25f : 1.0f);
    LangLetteringMetrics m;
    if (!draw_hooks.lang_draw_lettering(text, runs, n, size, font, &m) || !(m.width > 0.0f)) return;
    const float e = width_limit > 0.0f && width_limit < m.width ? width_limit / m.width : 1.0f;
    const int32_t length = int32_t(strnlen(text, MESSAGE_LINE_BYTES));
    const int32_t i = shown_up_to < 0 || shown_up_to > length ? length : shown_up_to;
    const float shown = m.positions ? m.positions[i] : m.advance;
    const float visible = upper_half((m.margin + shown) / m.width);
    const float* shift = reinterpret_cast<const float*>(gmem_screen_shift());
    draw_lettering_sprite(picture, m, x + shift[0] - (m.margin + m.width) * 0.5f * e, y + shift[1] - m.margin,
                          depth, m.width * e, visible, cache->alpha, 0xFFFFFF);
}

void text_spread_lines(int32_t n, float low, float high, float h, float gap_limit, float* out) {
    if (!out || n <= 0) return;
    if (n == 1) {
        out[0] = (low + high) / 2.0f;
        return;
    }
    const float spare = high - low - float(n) * h;
    float gap = spare * 44.0f / (float(n - 1) * 44.0f + 117.0f);
    if (gap_limit - h < gap) gap = gap_limit - h;
    const float margin = (spare - gap * float(n - 1)) / 2.0f;
    for (int32_t i = 0; i < n; ++i)
        out[i] = low + margin + h / 2.0f + float(i) * (h + gap);
}

// ---------------------------------------------------------------- the message file

// Line j of message m in the message file: its bytes (within the file's place), or null.
static const char* message_line(const uint8_t* file, int32_t m, int32_t j, int32_t* lines) {
    const uint32_t index = bytes_le32(file), counts = bytes_le32(file + 4);
    *lines = 0;
    if (m < 0 || counts >= MESSAGE_FILE_BYTES || uint64_t(counts) + uint32_t(m) >= MESSAGE_FILE_BYTES)
        return nullptr;
    *lines = file[counts + uint32_t(m)];
    if (uint64_t(index) + 4 * uint64_t(m) + 4 > MESSAGE_FILE_BYTES) return nullptr;
    const uint32_t list = bytes_le32(file + index + 4 * uint32_t(m));
    if (uint64_t(list) + 4 * uint64_t(j) + 4 > MESSAGE_FILE_BYTES) return nullptr;
    const uint32_t at = bytes_le32(file + list + 4 * uint32_t(j));
    if (at >= MESSAGE_FILE_BYTES) return nullptr;
    return reinterpret_cast<const char*>(file + at);
}

// The name of fighter `character` as a message shows it: the English name from the name table,
// or the Japanese one from the full-width names, then the name's end text.
static void put_name(char* out, size_t room, int32_t character) {
    char name[32] = {};
    if (language_english) {
        // The decoded name is padded to 8 characters: it shows up to its last letter.
        const int32_t length = text_decode_name(gmem_name_table() + 8 * character, name);
        char* p = name;
        for (int32_t k = 0; k < length && *p; ++k)
            p += *p == '^' && p[1] ? 2 : 1;
        *p = 0;
    } else {
        memcpy(name, game_table_full_width_names() + 12 * character, 12);
    }
    char end[3] = {};
    memcpy(end, game_table_name_end(), 2);
    const size_t used = strlen(out);
    if (used + 1 >= room) return;
    strncat(out, name, room - used - 1);
    const size_t after = strlen(out);
    if (after + 1 < room) strncat(out, end, room - after - 1);
}

static void show_message(int32_t message, int32_t style, const TextPlace* place) {
    text_set_colour(style);
    const uint8_t* file = gmem_demo_messages();
    int32_t lines = 0;
    message_line(file, message, 0, &lines);
    const int32_t n = lines < int32_t(MESSAGE_LINES_SHOWN) ? lines : int32_t(MESSAGE_LINES_SHOWN);
    if (n <= 0) return;
    const int32_t font = language_english ? 1 : 2;
    float ys[MESSAGE_LINES_SHOWN];
    const LineBand* band = nullptr;
    for (const LineBand& b : LINE_BANDS)
        if (place->y == float(b.y)) band = g_tall && b.y == TALL_BAND.y ? &TALL_BAND : &b;
    if (band) {
        text_spread_lines(n, place->y - band->above, place->y + band->below, text_lettering_height(font),
                          24.0f, ys);
    } else {
        for (int32_t j = 0; j < n; ++j)
            ys[j] = place->y + 24.0f * float(j) + glyph_rows_scaled() / 2.0f;
    }
    const uint8_t* fighter_record = gmem_fighter(game_state()->winner_side ? 1 : 0);
    const Fighter* winner = reinterpret_cast<const Fighter*>(fighter_record);
    for (int32_t j = 0; j < n; ++j) {
        int32_t unused;
        const char* source = message_line(file, message, j, &unused);
        if (!source) continue;
        char line[MESSAGE_LINE_BYTES] = {};
        const size_t room = size_t(file + MESSAGE_FILE_BYTES - reinterpret_cast<const uint8_t*>(source));
        memcpy(line, source, strnlen(source, room < sizeof line - 1 ? room : sizeof line - 1));
        const int32_t line_style = message == int32_t(MESSAGE_WITH_NAME_STYLE) && j == 1 ? 10 : style;
        const uint32_t colour = text_style_colour(line_style);
        TextColourRange ranges[3] = {{0, colour}, {0, 0}, {0, 0}};
        int32_t range_count = 1;
        for (int32_t member = 0; member < 3; ++member) {
            const uint8_t* mark = game_table_member_marks() + 4 * member;
            char* at = nullptr;
            for (char* p = line; p[0] && p[1]; ++p)
                if (uint8_t(p[0]) == mark[0] && uint8_t(p[1]) == mark[1]) {
                    at = p;
                    break;
                }
            if (!at) continue;
            const int32_t character = winner->team[member];
            *at = 0; // the rest of the line after the mark is dropped
            const int32_t start = int32_t(at - line);
            if (character >= 0 && character < 48) {
                put_name(line, sizeof line, character);
                const uint8_t name_mark = game_table_character_marks()[character];
                const int32_t name_style = name_mark < 2 ? game_table_name_styles()[name_mark] : 0;
                ranges[1] = {start, text_style_colour(name_style)};
                ranges[2] = {int32_t(strlen(line)), colour};
                range_count = 3;
            }
            break;
        }
        text_draw_message_line(line, ranges, range_count, -1, place->x + 200.0f, ys[j], place->depth, 0.0f,
                               font);
    }
}

void text_show_message(int32_t message, int32_t style, const TextPlace* place) {
    if (place) show_message(message, style, place);
}

static void show_in_box(int32_t message, int32_t box, int32_t style) {
    if (box < 0 || box >= int32_t(MESSAGE_BOXES)) {
        log_line("text: no message box %d", box);
        return;
    }
    int16_t xy[2];
    memcpy(xy, game_table_box_places() + 4 * box, sizeof xy);
    const TextPlace place = {float(xy[0]), float(xy[1]), 2.0f};
    show_message(message, style, &place);
}

void text_show_message_in_box(int32_t message, int32_t box, int32_t style) {
    show_in_box(message, box, style);
}

void text_show_message_tall(int32_t message, int32_t box, int32_t style) {
    g_tall = 1;
    show_in_box(message, box, style);
    g_tall = 0;
}

void text_show_pending_message(void) {
    uint8_t* record = gmem_message_state();
    if (!record[3]) return;
    text_show_message_in_box(record[0], record[1], record[2]);
    record[3] = 0;
}
