// Button prompts: the icons pack's directory, decoding on first use, lookups by name, key and
// pad button, the scaled copies' cache and the prompt kinds' key texts.
#include "ui/ui_prompts.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/cfg.h"
#include "base/log.h"
#include "ui/pak.h"
#include "ui/ui_icon_names.h"

// Turns names into pictures in three stages, each done when first needed and then kept: the pack's
// directory is read, an icon is decoded, and a copy is scaled and registered for each size and set
// of flags. Key and pad lookups only work out a name and pass it to ui_button_picture, which
// starts the first two stages; ui_icon_picture does the third. All of it shares g_icons without a
// lock, so it belongs to one thread. The key texts at the end are separate and live in static
// rings.
UiPromptHooks ui_prompt_hooks;

namespace {

const int64_t ICONS_PACK_MAX_BYTES = 64ll << 20;

struct IconEntry {
    PakEntry entry; // its name cut at the last '.'
    UiIcon icon;
};

// The first four fields are the cache key. The icon is compared by address, which works because
// entries stay in place in g_icons until the reset.
struct IconCopy {
    const UiIcon* icon;
    int32_t width, height, flags;
    UiPicture picture;
};

// The names asked for and missing that were logged, so that each is logged once; past the
// room, one line says that more are missing.
const int MISSING_NAMED_MAX = 32;

// Owns the pack's bytes, the decoded pixels and the registered copies; ui_prompts_reset_for_tests
// releases all three.
struct Icons {
    int32_t count = -1; // -1 until the pack was read
    uint8_t* pack = nullptr;
    IconEntry entries[UI_ICONS_MAX];
    IconCopy copies[UI_ICON_COPIES_MAX];
    int32_t copy_count = 0;
    char missing[MISSING_NAMED_MAX][64];
    int32_t missing_count = 0;
    bool missing_more = false;
};
Icons g_icons;

void load_pack(void) {
    if (g_icons.count >= 0) return;
    // Set before the reading, so a pack that is absent or unreadable is not tried again at each
    // lookup; the directory simply stays empty.
    g_icons.count = 0;
    char path[1024];
    size_t size = 0;
    if (pak_path_beside_program("icons.pak", path, sizeof path))
        g_icons.pack = pak_load_whole(path, ICONS_PACK_MAX_BYTES, &size);
    static PakEntry listed[UI_ICONS_MAX];
    const int n = g_icons.pack ? pak_read_directory(g_icons.pack, size, listed, UI_ICONS_MAX) : 0;
    for (int i = 0; i < n; i++) {
        IconEntry& e = g_icons.entries[i];
        e.entry = listed[i];
        // Only the last extension goes: "a.b.png" becomes "a.b". Two entries that differ only in
        // extension end up with one name, and the lookup finds the first.
        if (char* dot = strrchr(e.entry.name, '.')) *dot = 0;
        e.icon = UiIcon{};
    }
    g_icons.count = n;
    if (n == 0) log_line("buttons' pictures: none in data\\ASSETS\\icons.pak");
}

// Decodes once; a picture that does not decode keeps width 0 and counts as missing.
const UiIcon* decoded(IconEntry& e) {
    UiIcon& icon = e.icon;
    if (!icon.tried) {
        // Marked before decoding, so a picture that fails is neither decoded nor logged a second
        // time.
        icon.tried = 1;
        uint32_t w = 0, h = 0;
        uint32_t* rgba = ui_prompt_hooks.decode_picture
                             ? ui_prompt_hooks.decode_picture(e.entry.bytes, e.entry.size, &w, &h)
                             : nullptr;
        if (rgba && w > 0 && h > 0 && w <= 4096 && h <= 4096) {
            // R, G, B, A bytes to blue-first words.
            for (size_t i = 0; i < size_t(w) * h; i++) {
                // Swaps the first and third bytes and leaves green and alpha: 0xFF112233 becomes
                // 0xFF332211. It is done in place, and the icon then keeps the decoder's buffer as
                // its own.
                const uint32_t p = rgba[i];
                rgba[i] = (p & 0xFF00FF00u) | (p & 0xFF) << 16 | (p >> 16 & 0xFF);
            }
            icon.pixels = rgba;
            icon.width = int32_t(w);
            icon.height = int32_t(h);
        } else {
            // The decoder may have returned a buffer with an unusable size, so it is released
            // here; free accepts null as well.
            free(rgba);
            log_line("buttons' pictures: %s in data\\ASSETS\\icons.pak cannot be decoded", e.entry.name);
        }
    }
    return icon.pixels && icon.width > 0 ? &icon : nullptr;
}

// A name looked up that the pack does not hold: one line naming it, once. Nothing when the
// pack gave no entry (its own line said so).
void note_missing(const char* name) {
    if (g_icons.count <= 0) return;
    // Stored names are cut to 63 characters, so only that many are compared; otherwise a longer
    // name would never match its own entry and would be logged again.
    for (int i = 0; i < g_icons.missing_count; i++)
        if (strncmp(g_icons.missing[i], name, sizeof g_icons.missing[i] - 1) == 0) return;
    if (g_icons.missing_count == MISSING_NAMED_MAX) {
        if (!g_icons.missing_more)
            log_line("buttons' pictures: more pictures asked for are missing from data\\ASSETS\\icons.pak");
        g_icons.missing_more = true;
        return;
    }
    snprintf(g_icons.missing[g_icons.missing_count++], sizeof g_icons.missing[0], "%s", name);
    log_line("buttons' pictures: no picture %.63s in data\\ASSETS\\icons.pak", name);
}

// Gives a value from 0 to 2 whatever the hook returns, because callers use it directly as a table
// index.
int prompt_style(void) {
    const int s = ui_prompt_hooks.prompt_style ? ui_prompt_hooks.prompt_style() : 0;
    return s >= 0 && s <= 2 ? s : 0;
}

} // namespace

const UiIcon* ui_button_picture(const char* name) {
    // Must come before the search, since the count is -1 until the pack was read.
    load_pack();
    if (!name) return nullptr;
    for (int i = 0; i < g_icons.count; i++)
        if (strcmp(g_icons.entries[i].entry.name, name) == 0) return decoded(g_icons.entries[i]);
    note_missing(name);
    return nullptr;
}

const UiIcon* ui_key_picture(const char* key_name) {
    char name[48];
    // A key name that yields no picture name ends here and is not logged as missing; only names
    // that reach ui_button_picture are.
    if (!ui_icon_names::key_picture_name(key_name, name, sizeof name)) return nullptr;
    return ui_button_picture(name);
}

const uint32_t* ui_button_picture_pixels(const char* name, int32_t* width, int32_t* height) {
    const UiIcon* icon = ui_button_picture(name);
    *width = icon ? icon->width : 0;
    *height = icon ? icon->height : 0;
    return icon ? icon->pixels : nullptr;
}

const UiIcon* ui_pad_button_picture(int32_t buttons) {
    const int style = prompt_style();
    if (buttons == (PAD_LEFT | PAD_RIGHT)) return ui_button_picture(ui_icon_names::PAD_HORIZONTAL[style]);
    if (buttons == (PAD_UP | PAD_DOWN)) return ui_button_picture(ui_icon_names::PAD_VERTICAL[style]);
    const char* name = input_pad_button_name(buttons);
    // The first column of a row holds the button's name and the next three its pictures by style,
    // hence 1 + style.
    for (const auto& row : ui_icon_names::PAD_GLYPHS)
        if (strcmp(row[0], name) == 0) return ui_button_picture(row[1 + style]);
    return nullptr;
}

void ui_icon_scale(const UiIcon* icon, int32_t width, int32_t height, int flags, uint32_t* out) {
    const bool turn = flags & UI_PICTURE_TURN;
    // Sizes as seen after the turn: a 40 x 20 icon is sampled as 20 x 40. The icon must have
    // pixels, which ui_icon_picture checks before calling.
    const int sx = turn ? icon->height : icon->width, sy = turn ? icon->width : icon->height;
    for (int i = 0; i < height; i++) {
        const double y0 = double(i) * sy / height, y1 = double(i + 1) * sy / height;
        for (int j = 0; j < width; j++) {
            // The stretch of source that this output pixel covers. Scaling 3 columns to 2, the
            // first output takes column 0 whole and half of column 1; when enlarging, the stretch
            // is narrower than one source pixel.
            const double x0 = double(j) * sx / width, x1 = double(j + 1) * sx / width;
            double area = 0, alpha = 0, r = 0, g = 0, b = 0;
            for (int v = int(y0); v < sy && v < y1; v++) {
                const double dy = fmin(y1, v + 1.0) - fmax(y0, double(v));
                for (int u = int(x0); u < sx && u < x1; u++) {
                    const double overlap = (fmin(x1, u + 1.0) - fmax(x0, double(u))) * dy;
                    if (overlap <= 0) continue;
                    // Mirror and flip act on the turned coordinates. With a turn, uu then picks
                    // the source row and vv the column, so the two change places in the index.
                    const int uu = (flags & UI_PICTURE_MIRROR) ? sx - 1 - u : u;
                    const int vv = (flags & UI_PICTURE_FLIP) ? sy - 1 - v : v;
                    const uint32_t p = turn ? icon->pixels[size_t(uu) * icon->width + vv]
                                            : icon->pixels[size_t(vv) * icon->width + uu];
                    // Colours are weighted by alpha as well as by area, so the hidden colour of
                    // transparent pixels does not bleed into the edges.
                    const double weight = overlap * double(p >> 24);
                    area += overlap;
                    alpha += weight;
                    r += weight * double(p >> 16 & 255);
                    g += weight * double(p >> 8 & 255);
                    b += weight * double(p & 255);
                }
            }
            uint32_t word = 0;
            if (alpha > 0 && area > 0) { // a fully transparent area has no weight: it stays 0
                // Alpha is the mean over the area, and each colour is its weighted mean times that
                // alpha. Half opaque white and half transparent gives a mean of 127.5, rounded to
                // 128, and the word 0x80808080. No colour can exceed the alpha, as premultiplied
                // pixels require.
                const double a = trunc(alpha / area + 0.5);
                auto channel = [&](double sum) { return uint32_t(trunc(sum / alpha * a / 255 + 0.5)); };
                word = uint32_t(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
            }
            out[size_t(i) * width + j] = word;
        }
    }
}

UiPicture ui_icon_picture(const UiIcon* icon, int32_t width, int32_t height, int flags) {
    if (!icon || !icon->pixels || width <= 0 || height <= 0 || width > 4096 || height > 4096) return 0;
    for (int i = 0; i < g_icons.copy_count; i++) {
        const IconCopy& c = g_icons.copies[i];
        if (c.icon == icon && c.width == width && c.height == height && c.flags == flags) return c.picture;
    }
    // Emptying the cache ends every handle given out before, so callers should ask again for each
    // drawing instead of storing one.
    if (g_icons.copy_count >= UI_ICON_COPIES_MAX) {
        for (int i = 0; i < g_icons.copy_count; i++)
            if (g_icons.copies[i].picture) ui_picture_free(g_icons.copies[i].picture);
        g_icons.copy_count = 0;
    }
    uint32_t* pixels = static_cast<uint32_t*>(malloc(size_t(width) * height * 4));
    UiPicture picture = 0;
    if (pixels) {
        ui_icon_scale(icon, width, height, flags, pixels);
        picture = ui_picture_add(width, height, pixels);
        // The registration copied the pixels, so the buffer can go at once.
        free(pixels);
    }
    // A failed copy is stored too, with picture 0; the same request then returns 0 without scaling
    // again until the cache is emptied.
    g_icons.copies[g_icons.copy_count++] = IconCopy{icon, width, height, flags, picture};
    return picture;
}

const char* ui_prompt_key_text(int kind, const char* fallback) {
    static char ring[32][32];
    static int next;
    const int32_t key = input_prompt_key(kind);
    if (!key) return fallback;
    // The 33rd text made overwrites the first. Calls that return the fallback use no buffer.
    char* out = ring[next];
    next = (next + 1) % 32;
    snprintf(out, sizeof ring[0], "%s", input_key_name(key));
    return out;
}

const char* ui_prompt_keys_text(int kind, int second_kind, const char* fallback) {
    static char ring[16][32];
    static int next;
    const int32_t first = input_prompt_key(kind), second = input_prompt_key(second_kind);
    if (!first || !second) return fallback;
    char a[32], b[32];
    // Each name is copied before the next is asked for, so the pair comes out right even if
    // input_key_name reuses its buffer.
    snprintf(a, sizeof a, "%.31s", input_key_name(first));
    snprintf(b, sizeof b, "%.31s", input_key_name(second));
    char* out = ring[next];
    next = (next + 1) % 16;
    // The tab separates the two caps of a key hint. The joined text, tab included, is limited to
    // 31 characters.
    snprintf(out, sizeof ring[0], "%s\t%s", a, b);
    return out;
}

void ui_prompts_reset_for_tests(void) {
    // The copies' pictures are released first, then the icons' pixels, while both counts still
    // tell how many there are.
    for (int i = 0; i < g_icons.copy_count; i++)
        if (g_icons.copies[i].picture) ui_picture_free(g_icons.copies[i].picture);
    g_icons.copy_count = 0;
    for (int i = 0; i < g_icons.count; i++)
        free(g_icons.entries[i].icon.pixels);
    free(g_icons.pack);
    g_icons.pack = nullptr;
    // Back to -1, so that load_pack runs again; it also clears the icon of each entry it fills,
    // including the tried mark.
    g_icons.count = -1;
    g_icons.missing_count = 0;
    g_icons.missing_more = false;
}
