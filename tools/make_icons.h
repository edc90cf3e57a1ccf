#pragma once
// The pictures of "icons.pak", drawn at build time by the pack maker: for every name of the
// icons' name list (ui/ui_icon_names.h) a 64 x 64 picture of shapes and a label rasterised
// from a font file, and the language question's two flags at the size it draws them, written
// as PNG. Built for the build machine only.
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

// The label of a key's cap by the key's name.
std::string key_label(const char* key) {
    std::string lower;
    for (const char* k = key; *k; k++)
        lower += *k >= 'A' && *k <= 'Z' ? char(*k - 'A' + 'a') : *k;
    static const char* const SHORT[][2] = {
        {"esc", "ESC"},
        {"backspace", "BKSP"},
        {"enter", "ENTER"},
        {"space", "SPACE"},
        {"pageup", "PGUP"},
        {"pagedown", "PGDN"},
        {"insert", "INS"},
        {"delete", "DEL"},
        {"slash", "/"},
        {"backslash", "\\"},
        {"lbracket", "["},
        {"rbracket", "]"},
        {"comma", ","},
        {"period", "."},
        {"semicolon", ";"},
        {"quote", "'"},
        {"minus", "-"},
        {"equals", "="},
        {"up", UP},
        {"down", DOWN},
        {"left", LEFT},
        {"right", RIGHT},
        {"numenter", "N\xE2\x86\xB5"},
        // Keys that share a cap with another: the same label whichever is met first.
        {"lshift", "SHIFT"},
        {"rshift", "SHIFT"},
        {"lctrl", "CTRL"},
        {"rctrl", "CTRL"},
        {"\xE2\x86\x91\xE2\x86\x93", "\xE2\x86\x90\xE2\x86\x92"}, // its cap is the across one
    };
    for (const auto& s : SHORT)
        if (lower == s[0]) return s[1];
    std::string out;
    for (char ch : lower)
        out += ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
    if (out.compare(0, 3, "NUM") == 0 && out.size() > 3) out = "N" + out.substr(3);
    return out;
}

// A symbol in white over its dark shadow.
void symbol(Canvas& c, Font& font, const std::string& text) {
    label(c, font, text, 33, 33, 50, 60, 0x16161C);
    label(c, font, text, 32, 32, 50, 60, 0xF5F5F5);
}

// A coloured disc with a white label (the buttons' strengths and the start button).
void strength_disc(Canvas& c, Font& font, const std::string& text, uint32_t colour) {
    c.disc(32, 32, 28, colour);
    label(c, font, text, 32, 32, 28, 44, 0xF5F5F5);
}

// A dark cap with a caption (shoulder buttons, triggers, menu buttons, stick clicks).
void caption_cap(Canvas& c, Font& font, const char* text) {
    c.box(4, 14, 60, 50, 12, 0x3A3A46);
    label(c, font, text, 32, 32, 22, 46, 0xF5F5F5);
}

// A stick seen from above with a label.
void stick(Canvas& c, Font& font, const std::string& text) {
    c.disc(32, 32, 28, 0x3A3A46);
    c.disc(32, 32, 20, 0x5A5A66);
    label(c, font, text, 32, 32, 24, 36, 0xF5F5F5);
}

// A controller button of a prompt style, by its name (input_pad_button_name).
void pad_button(Canvas& c, Font& font, const std::string& button, int style) {
    const uint32_t ink = 0x16161C;
    struct Face {
        const char* button;
        uint32_t colour;
        const char* letter;
        uint32_t symbol_colour; // the second style: a symbol in colour on a dark disc
        const char* symbol;
    } const faces[] = {{"a", 0x60B23E, "A", 0x7CA8E8, "\xC3\x97"},
                       {"b", 0xDE3E30, "B", 0xE8707C, "\xE2\x97\x8B"},
                       {"x", 0x2A78DC, "X", 0xD88CC8, "\xE2\x96\xA1"},
                       {"y", 0xF0BE1E, "Y", 0x5CC8A8, "\xE2\x96\xB3"}};
    for (const Face& f : faces)
        if (button == f.button) {
            if (style == 1) {
                c.disc(32, 32, 28, 0x2E2E38);
                label(c, font, f.symbol, 32, 32, 32, 40, f.symbol_colour);
            } else {
                if (style == 2)
                    c.box(5, 5, 59, 59, 12, f.colour);
                else
                    c.disc(32, 32, 28, f.colour);
                label(c, font, f.letter, 32, 32, 32, 40, ink);
            }
            return;
        }
    static const char* const CAPTIONS[][4] = {
        {"lb", "LB", "L1", "LB"},       {"rb", "RB", "R1", "RB"},          {"lt", "LT", "L2", "LT"},
        {"rt", "RT", "R2", "RT"},       {"start", "MENU", "OPT", "START"}, {"back", "VIEW", "SHARE", "BACK"},
        {"ls", nullptr, nullptr, "L3"}, {"rs", nullptr, nullptr, "R3"},
    };
    for (const auto& cap : CAPTIONS)
        if (button == cap[0]) {
            if (cap[1 + style])
                caption_cap(c, font, cap[1 + style]);
            else
                stick(c, font, button == "ls" ? "L" : "R");
            return;
        }
    dpad(c, button == "up", button == "down", button == "left", button == "right");
}

// The pictures of the command list's symbols and of the input display, by their index in the
// name tables' COMMANDS and INPUTS.
const char* const COMMAND_SYMBOLS[11] = {
    DOWN,
    RIGHT,
    "\xE2\x86\x98",
    "\xE2\x86\x93\xE2\x86\x98\xE2\x86\x92",
    "\xE2\x86\x90\xE2\x86\x92",
    "\xE2\x86\x93\xE2\x86\x91",
    "\xE2\x86\x90\xE2\x86\x99\xE2\x86\x93\xE2\x86\x98\xE2\x86\x92",
    "360",
    "\xE2\x86\x92\xE2\x86\x93\xE2\x86\x98",
    "P",
    "K",
};
const char* const INPUT_SYMBOLS[15] = {
    "LP", "MP",           "HP", "LK",           "MK", "HK",           RIGHT, "\xE2\x86\x98",
    DOWN, "\xE2\x86\x99", LEFT, "\xE2\x86\x96", UP,   "\xE2\x86\x97", "ST",
};
const uint32_t PUNCH_RED = 0xDE3E30, KICK_BLUE = 0x2A78DC, START_GREY = 0x5A5A66;

// The flags are drawn as large as the language question draws them: 190 x 115 units of
// 1/96 inch at 480 DPI (500 %, the largest scale the system offers); smaller screens shrink
// them.
const int FLAG_DPI = 480;
const int FLAG_WIDTH = 190 * FLAG_DPI / 96, FLAG_HEIGHT = 115 * FLAG_DPI / 96;

// A picture filled by colour(x, y) (0xRRGGBB, opaque), x and y in units of the picture's
// height from its top left, sampled 4 x 4 times a pixel: 8-bit R, G, B, A bytes, top-down.
template <typename Colour> std::vector<uint8_t> field(int w, int h, Colour colour) {
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int sum[3] = {0, 0, 0};
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++) {
                    const uint32_t c = colour((x + (sx + 0.5) / 4) / h, (y + (sy + 0.5) / 4) / h);
                    sum[0] += int(c >> 16 & 255);
                    sum[1] += int(c >> 8 & 255);
                    sum[2] += int(c & 255);
                }
            uint8_t* p = &out[(size_t(y) * size_t(w) + size_t(x)) * 4];
            for (int k = 0; k < 3; k++)
                p[k] = uint8_t((sum[k] + 8) / 16);
            p[3] = 255;
        }
    return out;
}

// Whether (x, y) lies inside a five-pointed star of outer radius r centred on (cx, cy), one
// point up.
inline bool in_star(double x, double y, double cx, double cy, double r) {
    const double pi = 3.14159265358979323846, dx = x - cx, dy = cy - y, rho = hypot(dx, dy);
    if (rho > r) return false;
    // The angle from the upper point, folded into one half point (0 to 36 degrees).
    double a = fmod(atan2(dx, dy) + 2 * pi, 2 * pi / 5);
    if (a > pi / 5) a = 2 * pi / 5 - a;
    const double inner = r * 0.381966; // the inner corners of a regular star
    const double tx = r, ty = 0, ix = inner * cos(pi / 5), iy = inner * sin(pi / 5);
    const double px = rho * cos(a), py = rho * sin(a);
    // Inside when on the centre's side of the edge from the point to the inner corner.
    const double edge = (ix - tx) * (py - ty) - (iy - ty) * (px - tx);
    const double centre = (ix - tx) * (0 - ty) - (iy - ty) * (0 - tx);
    return (edge > 0) == (centre > 0);
}

// The flag of the United States over a field of width w (in heights): 13 stripes, the blue
// corner over seven of them and 50 stars in nine rows.
inline uint32_t stars_and_stripes(double x, double y, double w) {
    const uint32_t red = 0xB22234, white = 0xFFFFFF, blue = 0x3C3B6E;
    const double corner_w = w * 0.4, corner_h = 7.0 / 13;
    if (x < corner_w && y < corner_h) {
        const double row_step = corner_h / 10, column_step = corner_w / 12, r = 0.0616 / 2;
        const int row = int(lround(y / row_step)) - 1;
        for (int rr = row - 1; rr <= row + 1; rr++) {
            if (rr < 0 || rr > 8) continue;
            const double cy = (rr + 1) * row_step;
            // Rows of six stars on the odd columns, rows of five on the even ones.
            const int first = rr % 2 == 0 ? 1 : 2, last = rr % 2 == 0 ? 11 : 10;
            int column = int(lround(x / column_step));
            if ((column - first) % 2 != 0) column--;
            for (int cc = column - 2; cc <= column + 2; cc += 2)
                if (cc >= first && cc <= last && in_star(x, y, cc * column_step, cy, r)) return white;
        }
        return blue;
    }
    const int stripe = int(y * 13);
    return stripe % 2 == 0 ? red : white;
}

// The flag of the United Kingdom over a field of width w (in heights): the blue field, the
// white and red diagonals (the red ones set off the middle, turned about the centre) and the
// upright white and red cross. Measured in the flag's own 60 x 30 grid.
inline uint32_t union_flag(double x, double y, double w) {
    const uint32_t red = 0xC8102E, white = 0xFFFFFF, blue = 0x012169;
    const double X = x / w * 60, Y = y * 30, length = hypot(60.0, 30.0);
    if (fabs(X - 30) < 3 || fabs(Y - 15) < 3) return red;
    if (fabs(X - 30) < 5 || fabs(Y - 15) < 5) return white;
    // Signed distances to the two diagonals, positive below them.
    const double down = (60 * Y - 30 * X) / length, up = (60 * Y + 30 * X - 1800) / length;
    const bool hoist = X < 30;
    for (double d : {down, up}) {
        if (hoist ? d > 0 && d < 2 : d < 0 && d > -2) return red;
        if (fabs(d) < 3) return white;
    }
    return blue;
}

// The English flag: the United States' above the rising diagonal, the United Kingdom's
// below it, split by a thin white line.
inline uint32_t english_flag(double x, double y, double w) {
    // The distance from the diagonal from the bottom left to the top right, in heights.
    const double d = (x / w + y - 1) / hypot(1 / w, 1.0);
    if (fabs(d) < 0.012) return 0xFFFFFF;
    return d < 0 ? stars_and_stripes(x, y, w) : union_flag(x, y, w);
}

// The Japanese flag: a red disc on white, its diameter three fifths of the height.
inline uint32_t japanese_flag(double x, double y, double w) {
    return hypot(x - w / 2, y - 0.5) < 0.3 ? 0xBC002D : 0xFFFFFF;
}

// Draws the picture of one list entry (the 64 x 64 ones).
Canvas draw(Font& font, const ui_icon_names::Picture& p) {
    Canvas c;
    switch (p.kind) {
    case ui_icon_names::KEY_CAP:
        c.box(3, 5, 61, 59, 9, 0xB4B4BE);
        c.box(6, 7, 58, 54, 7, 0x2E2E38);
        label(c, font, key_label(p.key), 32, 30, 26, 46, 0xF5F5F5);
        break;
    case ui_icon_names::COMMAND:
        if (p.index == ui_icon_names::COMMAND_PUNCH || p.index == ui_icon_names::COMMAND_KICK)
            strength_disc(c, font, COMMAND_SYMBOLS[p.index],
                          p.index == ui_icon_names::COMMAND_KICK ? KICK_BLUE : PUNCH_RED);
        else
            symbol(c, font, COMMAND_SYMBOLS[p.index]);
        break;
    case ui_icon_names::INPUT:
        if (p.index < 6 || p.index == 14)
            strength_disc(c, font, INPUT_SYMBOLS[p.index],
                          p.index == 14  ? START_GREY
                          : p.index >= 3 ? KICK_BLUE
                                         : PUNCH_RED);
        else
            symbol(c, font, INPUT_SYMBOLS[p.index]);
        break;
    case ui_icon_names::PAD_BUTTON:
        pad_button(c, font, ui_icon_names::PAD_GLYPHS[p.index][0], p.style);
        break;
    case ui_icon_names::PAD_PAIR:
        dpad(c, p.index == 1, p.index == 1, p.index == 0, p.index == 0);
        break;
    case ui_icon_names::STICK_AXES:
        stick(c, font, p.index == 0 ? std::string(LEFT) + RIGHT : std::string(UP) + DOWN);
        break;
    case ui_icon_names::ONLINE_ICON:
        caption_cap(c, font, p.index == 0 ? "!" : "~");
        break;
    case ui_icon_names::FLAG: // drawn at their own size (picture)
        break;
    }
    return c;
}

void put_png(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// R, G, B, A bytes as a PNG file's bytes.
std::vector<uint8_t> png_of(int w, int h, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(put_png, &out, w, h, 4, pixels.data(), w * 4);
    return out;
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
    return png_of(SIZE, SIZE, pixels);
}

// The PNG of one list entry.
std::vector<uint8_t> picture(Font& font, const ui_icon_names::Picture& p) {
    if (p.kind != ui_icon_names::FLAG) return png(draw(font, p));
    const double w = double(FLAG_WIDTH) / FLAG_HEIGHT;
    const bool japan = p.index == 0;
    return png_of(FLAG_WIDTH, FLAG_HEIGHT, field(FLAG_WIDTH, FLAG_HEIGHT, [w, japan](double x, double y) {
                      return japan ? japanese_flag(x, y, w) : english_flag(x, y, w);
                  }));
}

// Every picture of the list once, as the pack's entries "<name>.png".
std::vector<pak_writer::Entry> entries(Font& font) {
    std::vector<pak_writer::Entry> out;
    ui_icon_names::for_each_picture([&](const ui_icon_names::Picture& p) {
        const std::string file = std::string(p.name) + ".png";
        for (const pak_writer::Entry& e : out)
            if (e.name == file) return;
        pak_writer::Entry e;
        e.name = file;
        e.bytes = picture(font, p);
        out.push_back(std::move(e));
    });
    return out;
}

} // namespace make_icons
