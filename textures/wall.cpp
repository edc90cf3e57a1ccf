// Wallpapers: the folder and its Diamonds.png writer, the list of choosable files, loading
// (shrunk, premultiplied, registered as a UI picture) and drawing the bars and the shadow.
#include "textures/wall.h"
#include "textures/tex_hooks.h"
#include "textures/tex_replace.h"
#include "draw/renderer.h"
#include "base/cfg.h"
#include "base/file.h"
#include "base/log.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_shapes.h"
#include <windows.h>
#include <wincodec.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <initializer_list>

// Shows a picture in the window area the game picture leaves free. wall_update compares the
// setting, window and game picture with what wall_state recorded at the last layout, and calls
// wall_load and wall_draw only when something differs; wall_shown_list then hands out the finished
// draw list. Separately, wall_init may start a background thread that draws and saves
// Diamonds.png. That thread does not touch wall_state; it shares only the running count with the
// rest, which wall_wait_for_writer watches.
WallState wall_state;
// Writer threads started and not yet finished. Changed with interlocked calls, since the starting
// thread and the writers both change it.
static volatile LONG g_writers_running;

// ---------------------------------------------------------------- the pattern

void wall_pattern_pixel(int32_t x, int32_t y, double cell, double line_width, int centred, uint8_t bgr[3]) {
    double px = x + 0.5, py = y + 0.5;
    if (centred) {
        px -= WALL_DIAMONDS_WIDTH / 2;
        py -= WALL_DIAMONDS_HEIGHT / 2;
    }
    double nearest = 0;
    for (int diagonal = 0; diagonal < 2; ++diagonal) {
        const double s = diagonal ? px - py : px + py;
        // t is 0 on a line and cell midway between two. With cell 10, s = 10 gives t = 0, while s
        // = 0 gives t = 10 and a distance of 7.07. The division by the root of 2 turns a step in x
        // + y into a distance across the line.
        const double t = fmod(fabs(s) + cell, 2 * cell);
        const double distance = (t < cell ? t : 2 * cell - t) / 1.41421356;
        if (diagonal == 0 || distance < nearest) nearest = distance;
    }
    double m = line_width / 2 + 0.5 - nearest;
    m = m < 0 ? 0 : m > 1 ? 1 : m;
    bgr[0] = uint8_t((1 - m) * 10 + 0.5);
    bgr[1] = uint8_t((1 - m) * 166 + 0.5);
    bgr[2] = uint8_t((1 - m) * 214 + 0.5);
}

// ---------------------------------------------------------------- the Diamonds writer

enum WallWriterMode { WALL_WRITE = 0, WALL_CHECK = 1 };

// Skips null and leaves null behind, so cleanup can run over every pointer whichever step failed.
template <typename T> static void release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// An earlier version's diamonds: 3840 x 2160, and its first rows match one of the earlier
// patterns within 2 in every channel.
static int written_by_earlier_version(IWICImagingFactory* factory, const wchar_t* path) {
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    uint8_t* rows = nullptr;
    int recognised = 0;
    UINT w = 0, h = 0;
    const UINT stride = WALL_DIAMONDS_WIDTH * 4;
    // The chain stops at the first failure. The size is tested before the converter is made, so a
    // picture of another size is turned down without decoding its pixels.
    if (SUCCEEDED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&w, &h)) &&
        w == WALL_DIAMONDS_WIDTH && h == WALL_DIAMONDS_HEIGHT &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr,
                                        0, WICBitmapPaletteTypeCustom)) &&
        (rows = static_cast<uint8_t*>(malloc(size_t(stride) * WALL_CHECKED_ROWS)))) {
        // Only the top rows are decoded and compared, which is enough to tell the patterns apart
        // from other pictures at little cost.
        const WICRect rect = {0, 0, WALL_DIAMONDS_WIDTH, WALL_CHECKED_ROWS};
        if (SUCCEEDED(converter->CopyPixels(&rect, stride, stride * WALL_CHECKED_ROWS, rows))) {
            for (const WallPattern& pattern : WALL_EARLIER_PATTERNS) {
                int same = 1;
                for (int32_t y = 0; y < WALL_CHECKED_ROWS && same; ++y)
                    for (int32_t x = 0; x < WALL_DIAMONDS_WIDTH && same; ++x) {
                        uint8_t bgr[3];
                        wall_pattern_pixel(x, y, pattern.cell, pattern.line_width, 0, bgr);
                        // The converted rows start with red and the pattern with blue, hence bgr[2
                        // - c] against rgba[c].
                        const uint8_t* rgba = rows + size_t(y) * stride + size_t(x) * 4;
                        for (int c = 0; c < 3; ++c)
                            if (abs(int(rgba[c]) - int(bgr[2 - c])) > 2) same = 0;
                    }
                if (same) recognised = 1;
            }
        }
    }
    free(rows);
    release(converter);
    release(frame);
    release(decoder);
    return recognised;
}

// Encodes the diamonds as a 24-bit PNG: the file's bytes in a new buffer (malloc; the caller
// frees it) and their count, or null.
static uint8_t* encode_diamonds(IWICImagingFactory* factory, const uint8_t* bgr, size_t* size) {
    IStream* memory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
    // SetPixelFormat may replace this with the nearest format the encoder supports, so it is
    // compared again before the rows are written.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    const UINT stride = WALL_DIAMONDS_WIDTH * 3;
    STATSTG stat = {};
    const LARGE_INTEGER start = {};
    uint8_t* bytes = nullptr;
    ULONG got = 0;
    // The order matters: the frame is committed before the encoder, the size is read only after
    // both, and the stream is wound back to its start before it is read out.
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &memory)) &&
        SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromIStream(memory)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, &options)) && SUCCEEDED(frame->Initialize(options)) &&
        SUCCEEDED(frame->SetSize(WALL_DIAMONDS_WIDTH, WALL_DIAMONDS_HEIGHT)) &&
        SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
        SUCCEEDED(frame->WritePixels(WALL_DIAMONDS_HEIGHT, stride, stride * WALL_DIAMONDS_HEIGHT,
                                     const_cast<BYTE*>(bgr))) &&
        SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit()) &&
        SUCCEEDED(memory->Stat(&stat, STATFLAG_NONAME)) && stat.cbSize.QuadPart > 0 &&
        stat.cbSize.QuadPart < 0x40000000 && SUCCEEDED(memory->Seek(start, STREAM_SEEK_SET, nullptr)) &&
        (bytes = static_cast<uint8_t*>(malloc(size_t(stat.cbSize.QuadPart))))) {
        // A short read counts as a failure, so a cut-off PNG is never returned.
        if (SUCCEEDED(memory->Read(bytes, ULONG(stat.cbSize.QuadPart), &got)) &&
            got == stat.cbSize.QuadPart) {
            *size = got;
        } else {
            free(bytes);
            bytes = nullptr;
        }
    }
    release(options);
    release(frame);
    release(encoder);
    release(stream);
    release(memory);
    return bytes;
}

// Thread body; the mode travels in the pointer value itself. WALL_WRITE always makes the picture,
// while WALL_CHECK replaces the file only when its diamonds are recognised, so a user's own
// Diamonds.png is kept.
static DWORD WINAPI diamonds_writer(void* parameter) {
    const int mode = int(reinterpret_cast<intptr_t>(parameter));
    wchar_t path[MAX_PATH + 8];
    char narrow[MAX_PATH + 8];
    const int fits =
        snprintf(narrow, sizeof narrow, "%s\\Wallpapers\\Diamonds.png", port_settings.program_folder);
    IWICImagingFactory* factory = tex_thread_imaging_factory_open();
    // The path is needed twice: wide for the imaging component, narrow for file_write_whole. One
    // too long for the buffer ends the work before any file is opened.
    if (fits > 0 && size_t(fits) < sizeof narrow &&
        MultiByteToWideChar(CP_ACP, 0, narrow, -1, path, MAX_PATH + 8) && factory &&
        (mode == WALL_WRITE || written_by_earlier_version(factory, path))) {
        int written = 0;
        // Three bytes a pixel without padding: 3840 x 2160 takes 24,883,200 bytes.
        if (uint8_t* bgr =
                static_cast<uint8_t*>(malloc(size_t(WALL_DIAMONDS_WIDTH) * WALL_DIAMONDS_HEIGHT * 3))) {
            uint8_t* p = bgr;
            for (int32_t y = 0; y < WALL_DIAMONDS_HEIGHT; ++y)
                for (int32_t x = 0; x < WALL_DIAMONDS_WIDTH; ++x, p += 3)
                    wall_pattern_pixel(x, y, WALL_DIAMONDS_CELL, WALL_DIAMONDS_LINE, 1, p);
            size_t size = 0;
            uint8_t* png = encode_diamonds(factory, bgr, &size);
            free(bgr);
            written = png && file_write_whole(narrow, png, size);
            free(png);
        }
        log_line("wallpaper: %s, Diamonds.png %s",
                 mode == WALL_CHECK ? "an earlier version's diamonds made again"
                                    : "the Wallpapers folder made",
                 written ? "written" : "NOT written");
    }
    tex_thread_imaging_factory_close(factory);
    // Last of all, because wall_wait_for_writer takes a count of 0 to mean that the file work is
    // over.
    InterlockedDecrement(&g_writers_running);
    return 0;
}

static void start_writer(int mode) {
    // Counted before the thread exists, so a wait straight after wall_init cannot see 0 too early.
    // If no thread can be made, the count is taken back.
    InterlockedIncrement(&g_writers_running);
    HANDLE thread =
        CreateThread(nullptr, 0, diamonds_writer, reinterpret_cast<void*>(intptr_t(mode)), 0, nullptr);
    if (thread)
        CloseHandle(thread);
    else
        InterlockedDecrement(&g_writers_running);
}

// A new folder gets its Diamonds.png. In an existing folder the file is only checked, and one the
// user has deleted stays deleted.
void wall_init(void) {
    char folder[MAX_PATH], diamonds[MAX_PATH];
    const int a = snprintf(folder, sizeof folder, "%s\\Wallpapers", port_settings.program_folder);
    const int b = snprintf(diamonds, sizeof diamonds, "%s\\Diamonds.png", folder);
    // Testing b is enough for both lengths: a folder path cut to 259 characters makes the second
    // one 272, which is also too long.
    if (a <= 0 || b <= 0 || size_t(b) >= sizeof diamonds) return;
    const DWORD attributes = GetFileAttributesA(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (GetFileAttributesA(diamonds) != INVALID_FILE_ATTRIBUTES) start_writer(WALL_CHECK);
        return;
    }
    if (CreateDirectoryA(folder, nullptr)) start_writer(WALL_WRITE);
}

// Polls every 10 ms; 1 when no writer is running, 0 on timeout. A timeout of 25 sleeps three times
// and gives up at 30, and a timeout of 0 tests once without sleeping.
int wall_wait_for_writer(uint32_t timeout_ms) {
    // Exchanging 0 for 0 changes nothing and serves as an atomic read.
    for (uint32_t waited = 0; InterlockedCompareExchange(&g_writers_running, 0, 0) != 0; waited += 10) {
        if (waited >= timeout_ms) return 0;
        Sleep(10);
    }
    return 1;
}

// ---------------------------------------------------------------- the list of files

static int choosable(const char* name) {
    // Only the last extension counts, in either case: "Sea.JPG" is choosable, "sea.png.txt" is
    // not.
    const char* dot = strrchr(name, '.');
    if (!dot) return 0;
    for (const char* extension : {".png", ".jpg", ".jpeg", ".bmp"})
        if (strcasecmp(dot, extension) == 0) return 1;
    return 0;
}

// Fills names with up to capacity file names and returns their number. Sorting comes after the
// search, so in a folder with more files the ones kept are the first the system reports, not the
// first by name.
int32_t wall_list(char (*names)[WALL_NAME_MAX], int32_t capacity) {
    char pattern[MAX_PATH];
    const int n = snprintf(pattern, sizeof pattern, "%s\\Wallpapers\\*", port_settings.program_folder);
    if (n <= 0 || size_t(n) >= sizeof pattern || capacity <= 0) return 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int32_t count = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // A name too long for its row is left out, since a cut name would not open the file.
        if (strlen(found.cFileName) >= WALL_NAME_MAX || !choosable(found.cFileName)) continue;
        memcpy(names[count], found.cFileName, strlen(found.cFileName) + 1);
        ++count;
    } while (count < capacity && FindNextFileA(search, &found));
    FindClose(search);
    qsort(names, size_t(count), sizeof names[0], [](const void* a, const void* b) {
        return strcasecmp(static_cast<const char*>(a), static_cast<const char*>(b));
    });
    return count;
}

// ---------------------------------------------------------------- loading

// Halves a picture of bytes R, G, B, A in place: each new pixel the rounded mean of its 2 x 2.
static void halve(uint8_t* pixels, int32_t* width, int32_t* height) {
    const int32_t w = *width / 2, h = *height / 2, from = *width;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* a = pixels + (size_t(2 * y) * from + size_t(2 * x)) * 4;
            const uint8_t* c = a + size_t(from) * 4;
            uint8_t* out = pixels + (size_t(y) * w + size_t(x)) * 4;
            for (int k = 0; k < 4; ++k)
                out[k] = uint8_t((a[k] + a[k + 4] + c[k] + c[k + 4] + 2) / 4);
        }
    *width = w;
    *height = h;
}

void wall_load(void) {
    WallState& s = wall_state;
    ui_picture_free(s.picture);
    s.picture = 0;
    s.width = s.height = 0;
    // Recorded before anything can fail, so wall_update does not try an unreadable file again on
    // every call.
    snprintf(s.current, sizeof s.current, "%s", port_settings.wallpaper);
    if (!s.current[0]) return;

    char path[MAX_PATH + WALL_NAME_MAX];
    const int n = snprintf(path, sizeof path, "%s\\Wallpapers\\%s", port_settings.program_folder, s.current);
    uint32_t decoded_w = 0, decoded_h = 0;
    uint8_t* pixels = nullptr;
    // Only a plain file name is read, so that the setting can never reach a file outside the
    // Wallpapers folder.
    if (file_name_is_plain(s.current) && n > 0 && size_t(n) < sizeof path)
        pixels = reinterpret_cast<uint8_t*>(tex_decode_file(path, &decoded_w, &decoded_h));
    int32_t w = int32_t(decoded_w), h = int32_t(decoded_h);
    if (!pixels || w <= 0 || h <= 0) {
        free(pixels);
        log_line("wallpaper: %s could not be read", s.current);
        return;
    }

    int32_t window_width, window_height;
    paint_window_size(&window_width, &window_height);
    // Halves only while both sides are at least twice the window's, so the result still covers it:
    // 3840 x 2160 for a 1280 x 720 window becomes 1920 x 1080 and stops. The tests against 1 end
    // the loop when the window size is 0.
    if (w >= 2 * window_width)
        while (w >= 2 * window_width && h >= 2 * window_height && w > 1 && h > 1)
            halve(pixels, &w, &h);

    // Premultiplied, in the UI pictures' memory order (blue, green, red, alpha).
    uint32_t* words = reinterpret_cast<uint32_t*>(pixels);
    // Converted in place: the four bytes are read into locals before their word is overwritten.
    // Red 200 at alpha 128 becomes 200 * 128 / 255 = 100.
    for (size_t i = 0, count = size_t(w) * size_t(h); i < count; ++i) {
        const uint8_t* p = pixels + i * 4;
        const uint32_t alpha = p[3];
        const uint32_t r = p[0] * alpha / 255, g = p[1] * alpha / 255, b = p[2] * alpha / 255;
        words[i] = alpha << 24 | r << 16 | g << 8 | b;
    }
    s.picture = ui_picture_add(w, h, words);
    // Without a registered picture the size stays 0; wall_draw tests s.picture before it divides
    // by the size.
    if (s.picture) {
        s.width = w;
        s.height = h;
    }
    free(pixels);
    log_line("wallpaper: %s, %d x %d", s.current, w, h);
}

// ---------------------------------------------------------------- drawing

void wall_draw(void) {
    WallState& s = wall_state;
    s.drawn = 0;
    int32_t ww, wh;
    paint_window_size(&ww, &wh);
    if (!s.picture || ww <= 0 || wh <= 0) return;
    UiDrawList* list = &s.list;
    ui_list_begin(list, ww, wh);
    int32_t left, top, width, height;
    paint_game_picture_rect(&left, &top, &width, &height);

    // Cover: scaled to fill the window, centred.
    const double scale = fmax(double(ww) / s.width, double(wh) / s.height);
    const double shown_w = s.width * scale, shown_h = s.height * scale;
    const double ox = (ww - shown_w) / 2, oy = (wh - shown_h) / 2;
    // Picture coordinates come from the window position, so all bars show parts of one continuous
    // picture. In the example above, y = 0 maps to v = 60 / 1200 = 0.05.
    auto bar = [&](double x0, double y0, double x1, double y1) {
        const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        double us[4], vs[4];
        for (int i = 0; i < 4; ++i) {
            us[i] = (xs[i] - ox) / shown_w;
            vs[i] = (ys[i] - oy) / shown_h;
        }
        ui_draw_picture_quad(list, s.picture, xs, ys, us, vs, 0xFFFFFFFFu);
        s.drawn = 1;
    };
    const int side_bars = left >= 1 || left + width<ww, top_bar = top> 0;
    // A 1440 x 1080 game picture centred in 1920 x 1080 leaves bars from 0 to 240 and from 1680 to
    // 1920. When the game picture fills the window no bar is drawn and s.drawn stays 0.
    if (left >= 1) bar(0, 0, left, wh);
    if (left + width < ww) bar(left + width, 0, ww, wh);
    if (top > 0) bar(0, 0, ww, top);
    if (top + height < wh) bar(0, top + height, ww, wh);

    if (port_settings.wallpaper_shadow && s.drawn) {
        // The shadow reaches a fortieth of the window height, at least 8 pixels, in at most 24
        // bands: a height of 1080 gives a reach of 27 in 24 bands of 1.125 pixels, a height of 300
        // gives 8 bands of 1.
        int32_t reach = wh / 40, bands;
        if (reach < 9) {
            reach = 8;
            bands = 8;
        } else {
            bands = reach < 24 ? reach : 24;
        }
        const double right = left + width, bottom = top + height;
        for (int32_t p = 0; p < bands; ++p) {
            // q falls from 1 beside the game picture towards 0, and its square makes the shadow
            // fade quickly at first: with 24 bands the first has strength 140 and the thirteenth,
            // where q is 0.5, has 35.
            const double q = double(bands - p) / bands;
            const uint32_t colour = ui_rgba(0, uint32_t(q * q * 0.55 * 255 + 0.5));
            const double d0 = double(p) * reach / bands, d1 = double(p + 1) * reach / bands;
            if (side_bars) {
                ui_fill_rect(list, left - d1, top, left - d0, bottom, colour);
                ui_fill_rect(list, right + d0, top, right + d1, bottom, colour);
            }
            if (top_bar) {
                ui_fill_rect(list, left, top - d1, right, top - d0, colour);
                ui_fill_rect(list, left, bottom + d0, right, bottom + d1, colour);
            }
        }
    }
    // Everything the list was built from is kept here; wall_update must compare each of these
    // values, or a change in it would go unnoticed.
    s.laid_out = 1;
    s.window_width = ww;
    s.window_height = wh;
    s.picture_left = left;
    s.picture_top = top;
    s.picture_width = width;
    s.picture_height = height;
    s.shadow = port_settings.wallpaper_shadow;
}

void wall_update(void) {
    WallState& s = wall_state;
    int32_t ww, wh;
    paint_window_size(&ww, &wh);
    // wall_load may have shrunk the picture for a smaller window, so growth can call for a new
    // load from the file. A picture 1920 wide is loaded again once the window is wider than 3840.
    // Since wall_draw then records the new size, a small file is not loaded again until the window
    // grows further.
    const int grown = s.laid_out && (ww > s.window_width || wh > s.window_height);
    if (strcmp(port_settings.wallpaper, s.current) != 0 ||
        (s.picture && grown && (s.width < ww / 2.0 || s.height < wh / 2.0))) {
        wall_load();
        // Makes the comparison below fail, so the list is built again even if the window has not
        // changed.
        s.laid_out = 0;
    }
    int32_t left, top, width, height;
    paint_game_picture_rect(&left, &top, &width, &height);
    // Staleness matters only for a list with something in it, so it is not asked about when
    // nothing was drawn.
    if (s.laid_out && ww == s.window_width && wh == s.window_height && left == s.picture_left &&
        top == s.picture_top && width == s.picture_width && height == s.picture_height &&
        port_settings.wallpaper_shadow == s.shadow && (!s.drawn || !ui_list_is_stale(&s.list)))
        return;
    wall_draw();
}

// The list lives in wall_state and is rewritten by the next wall_draw, so callers should ask again
// rather than keep its contents.
UiDrawList* wall_shown_list(void) {
    return wall_state.drawn ? &wall_state.list : nullptr;
}

void wall_reset_for_tests(void) {
    WallState& s = wall_state;
    ui_picture_free(s.picture);
    // The list is carried across the reset with its counts at 0, because assigning a fresh
    // WallState would lose whatever else it holds.
    UiDrawList list = s.list;
    list.vertex_count = 0;
    list.command_count = 0;
    s = WallState{};
    s.list = list;
}
