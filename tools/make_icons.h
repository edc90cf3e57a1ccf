#pragma once
// The pictures of "icons.pak", drawn at build time by the pack maker: for every name of the
// icons' name table (ui/ui_icon_names.h) a 64 x 64 picture of shapes and a label rasterised
// from a font file, written as PNG. Built for the build machine only.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <math.h>
#include <string>
#include <vector>

#include "tools/pak_writer.h"
#include "ui/ui_icon_names.h"

namespace make_icons {

const int SIZE = 64;

struct Canvas {
    std::vector<float> rgba = std::vector<float>(SIZE * SIZE * 4, 0.0f); // premultiplied

    // Paints colour 0xRRGGBB with coverage c (0..1) over pixel (x, y).
    void over(int x, int y, uint32_t colour, float c) {
        if (x < 0 || y < 0 || x >= SIZE || y >= SIZE || c <= 0) return;
        if (c > 1) c = 1;
        float* p = &rgba[(y * SIZE + x) * 4];
        const float s[3] = {float(colour >> 16 & 255) / 255, float(colour >> 8 & 255) / 255,
                            float(colour & 255) / 255};
        for (int i = 0; i < 3; i++)
            p[i] = s[i] * c + p[i] * (1 - c);
        p[3] = c + p[3] * (1 - c);
    }
    void disc(float cx, float cy, float r, uint32_t colour) {
        for (int y = 0; y < SIZE; y++)
            for (int x = 0; x < SIZE; x++)
                over(x, y, colour, r + 0.5f - hypotf(x + 0.5f - cx, y + 0.5f - cy));
    }
    void box(float l, float t, float r, float b, float radius, uint32_t colour) {
        for (int y = 0; y < SIZE; y++)
            for (int x = 0; x < SIZE; x++) {
                const float px = x + 0.5f, py = y + 0.5f;
                const float dx = fmaxf(fmaxf(l + radius - px, px - (r - radius)), 0.0f);
                const float dy = fmaxf(fmaxf(t + radius - py, py - (b - radius)), 0.0f);
                const float outside = px < l || px > r || py < t || py > b ? 1.0f : 0.0f;
                const float d = outside > 0 && dx == 0 && dy == 0 ? radius + 1 : hypotf(dx, dy);
                over(x, y, colour, radius + 0.5f - d);
            }
    }
};

struct Font {
    std::vector<uint8_t> file;
    stbtt_fontinfo info{};
    bool open() {
        return !file.empty() &&
               stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0));
    }
};

std::vector<uint32_t> code_points(const std::string& utf8) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t c = uint8_t(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n && i + k < utf8.size(); k++)
            cp = cp << 6 | (uint8_t(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

// The label centred on (cx, cy), as tall as height at most and as wide as width at most.
void label(Canvas& canvas, Font& font, const std::string& text, float cx, float cy, float height, float width,
           uint32_t colour) {
    const std::vector<uint32_t> cps = code_points(text);
    float scale = stbtt_ScaleForPixelHeight(&font.info, height);
    int advance_sum = 0;
    for (uint32_t cp : cps) {
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&font.info, int(cp), &advance, &bearing);
        advance_sum += advance;
    }
    if (advance_sum * scale > width) scale = width / float(advance_sum);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);
    float pen = cx - advance_sum * scale / 2;
    const float baseline = cy + (ascent + descent) * scale / 2;
    for (uint32_t cp : cps) {
        int w, h, xo, yo;
        unsigned char* bits = stbtt_GetCodepointBitmapSubpixel(&font.info, scale, scale, pen - floorf(pen), 0,
                                                               int(cp), &w, &h, &xo, &yo);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                canvas.over(int(floorf(pen)) + xo + x, int(baseline) + yo + y, colour,
                            bits[y * w + x] / 255.0f);
        stbtt_FreeBitmap(bits, nullptr);
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&font.info, int(cp), &advance, &bearing);
        pen += advance * scale;
    }
}

bool ends_with(const std::string& s, const char* tail) {
    const size_t n = strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}
bool has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

const char *const UP = "\xE2\x86\x91", *const DOWN = "\xE2\x86\x93", *const LEFT = "\xE2\x86\x90",
                  *const RIGHT = "\xE2\x86\x92";

// A direction pad with the named arms lit.
void dpad(Canvas& c, bool up, bool down, bool left, bool right) {
    const uint32_t dark = 0x3A3A46, lit = 0xF0F0F5;
    c.box(24, 6, 40, 58, 3, dark);
    c.box(6, 24, 58, 40, 3, dark);
    if (up) c.box(26, 8, 38, 30, 2, lit);
    if (down) c.box(26, 34, 38, 56, 2, lit);
    if (left) c.box(8, 26, 30, 38, 2, lit);
    if (right) c.box(34, 26, 56, 38, 2, lit);
}

// The keyboard cap's label of a picture name after "keyboard_".
std::string key_label(const std::string& key) {
    static const char* const SHORT[][2] = {
        {"escape", "ESC"},
        {"backspace", "BKSP"},
        {"enter", "ENTER"},
        {"space", "SPACE"},
        {"page_up", "PGUP"},
        {"page_down", "PGDN"},
        {"insert", "INS"},
        {"delete", "DEL"},
        {"slash_forward", "/"},
        {"slash_back", "\\"},
        {"bracket_open", "["},
        {"bracket_close", "]"},
        {"comma", ","},
        {"period", "."},
        {"semicolon", ";"},
        {"quote", "'"},
        {"minus", "-"},
        {"equals", "="},
        {"arrow_up", UP},
        {"arrow_down", DOWN},
        {"arrow_left", LEFT},
        {"arrow_right", RIGHT},
        {"numenter", "N\xE2\x86\xB5"},
    };
    for (const auto& s : SHORT)
        if (key == s[0]) return s[1];
    if (key == "arrows_horizontal") return std::string(LEFT) + RIGHT;
    std::string out;
    for (char ch : key)
        out += ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
    if (out.compare(0, 3, "NUM") == 0 && out.size() > 3) out = "N" + out.substr(3);
    return out;
}

// Draws the picture of one name.
Canvas draw(Font& font, const std::string& name) {
    Canvas c;
    const uint32_t white = 0xF5F5F5, ink = 0x16161C;
    if (name.compare(0, 9, "keyboard_") == 0) {
        c.box(3, 5, 61, 59, 9, 0xB4B4BE);
        c.box(6, 7, 58, 54, 7, 0x2E2E38);
        label(c, font, key_label(name.substr(9)), 32, 30, 26, 46, white);
    } else if (name.compare(0, 8, "command_") == 0 || name.compare(0, 6, "input_") == 0) {
        static const char* const SYMBOLS[][2] = {
            {"command_down", DOWN},
            {"command_forward", RIGHT},
            {"command_down_forward", "\xE2\x86\x98"},
            {"command_quarter_circle", "\xE2\x86\x93\xE2\x86\x98\xE2\x86\x92"},
            {"command_back_forward", "\xE2\x86\x90\xE2\x86\x92"},
            {"command_down_up", "\xE2\x86\x93\xE2\x86\x91"},
            {"command_half_circle", "\xE2\x86\x90\xE2\x86\x99\xE2\x86\x93\xE2\x86\x98\xE2\x86\x92"},
            {"command_full_circle", "360"},
            {"command_dragon_punch", "\xE2\x86\x92\xE2\x86\x93\xE2\x86\x98"},
            {"input_right", RIGHT},
            {"input_down_right", "\xE2\x86\x98"},
            {"input_down", DOWN},
            {"input_down_left", "\xE2\x86\x99"},
            {"input_left", LEFT},
            {"input_up_left", "\xE2\x86\x96"},
            {"input_up", UP},
            {"input_up_right", "\xE2\x86\x97"},
        };
        for (const auto& s : SYMBOLS)
            if (name == s[0]) {
                label(c, font, s[1], 33, 33, 50, 60, ink);
                label(c, font, s[1], 32, 32, 50, 60, white);
                return c;
            }
        std::string text = name == "command_punch"  ? "P"
                           : name == "command_kick" ? "K"
                           : name == "input_start"  ? "ST"
                                                    : "";
        if (text.empty()) text = key_label(name.substr(6)); // input_lp ... input_hk
        const bool kick = ends_with(name, "k") || name == "command_kick";
        c.disc(32, 32, 28, kick ? 0x2A78DC : name == "input_start" ? 0x5A5A66 : 0xDE3E30);
        label(c, font, text, 32, 32, 28, 44, white);
    } else if (has(name, "dpad_")) {
        const bool horizontal = has(name, "horizontal"), vertical = has(name, "vertical");
        dpad(c, vertical || ends_with(name, "_up"), vertical || ends_with(name, "_down"),
             horizontal || ends_with(name, "_left"), horizontal || ends_with(name, "_right"));
    } else if (has(name, "stick")) {
        c.disc(32, 32, 28, 0x3A3A46);
        c.disc(32, 32, 20, 0x5A5A66);
        const std::string axis = has(name, "horizontal") ? std::string(LEFT) + RIGHT
                                 : has(name, "vertical") ? std::string(UP) + DOWN
                                 : ends_with(name, "_l") ? "L"
                                                         : "R";
        label(c, font, axis, 32, 32, 24, 36, white);
    } else if (has(name, "button_color_")) {
        struct Face {
            const char* tail;
            uint32_t colour;
            const char* text;
        } faces[] = {{"_a", 0x60B23E, "A"},
                     {"_b", 0xDE3E30, "B"},
                     {"_x", 0x2A78DC, "X"},
                     {"_y", 0xF0BE1E, "Y"},
                     {"_cross", 0x7CA8E8, "\xC3\x97"},
                     {"_circle", 0xE8707C, "\xE2\x97\x8B"},
                     {"_square", 0xD88CC8, "\xE2\x96\xA1"},
                     {"_triangle", 0x5CC8A8, "\xE2\x96\xB3"}};
        const bool steam = name.compare(0, 6, "steam_") == 0, ps = name.compare(0, 11, "playstation") == 0;
        for (const Face& f : faces)
            if (ends_with(name, f.tail)) {
                if (steam)
                    c.box(5, 5, 59, 59, 12, f.colour);
                else
                    c.disc(32, 32, 28, ps ? 0x2E2E38 : f.colour);
                label(c, font, f.text, 32, 32, 32, 40, ps ? f.colour : ink);
            }
    } else {
        // Shoulder buttons, triggers, the menu buttons and the stick clicks: a cap with a caption.
        static const char* const CAPTIONS[][2] = {
            {"_lb", "LB"},
            {"_rb", "RB"},
            {"_lt", "LT"},
            {"_rt", "RT"},
            {"_l1", "L1"},
            {"_r1", "R1"},
            {"_l2", "L2"},
            {"_r2", "R2"},
            {"_menu", "MENU"},
            {"_view", "VIEW"},
            {"_options", "OPT"},
            {"_share", "SHARE"},
            {"_start_icon", "START"},
            {"_back_icon", "BACK"},
            {"_lp", "L3"},
            {"_rp", "R3"},
        };
        std::string text = "?";
        for (const auto& cap : CAPTIONS)
            if (ends_with(name, cap[0])) text = cap[1];
        c.box(4, 14, 60, 50, 12, 0x3A3A46);
        label(c, font, text, 32, 32, 22, 46, white);
    }
    return c;
}

void put_png(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// The picture as a PNG file's bytes (straight alpha).
std::vector<uint8_t> png(const Canvas& c) {
    std::vector<uint8_t> pixels(SIZE * SIZE * 4);
    for (int i = 0; i < SIZE * SIZE; i++) {
        const float a = c.rgba[i * 4 + 3];
        for (int k = 0; k < 3; k++)
            pixels[i * 4 + k] = a > 0 ? uint8_t(fminf(c.rgba[i * 4 + k] / a, 1.0f) * 255 + 0.5f) : 0;
        pixels[i * 4 + 3] = uint8_t(a * 255 + 0.5f);
    }
    std::vector<uint8_t> out;
    stbi_write_png_to_func(put_png, &out, SIZE, SIZE, 4, pixels.data(), SIZE * 4);
    return out;
}

// Every picture of the table once, as the pack's entries "<name>.png".
std::vector<pak_writer::Entry> entries(Font& font) {
    std::vector<pak_writer::Entry> out;
    ui_icon_names::for_each([&](const char* name) {
        const std::string file = std::string(name) + ".png";
        for (const pak_writer::Entry& e : out)
            if (e.name == file) return;
        pak_writer::Entry e;
        e.name = file;
        e.bytes = png(draw(font, name));
        out.push_back(std::move(e));
    });
    return out;
}

} // namespace make_icons
