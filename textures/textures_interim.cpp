// Interim: the least of the language assets, the HD replacement pictures and their preload that the disc file
// service, the file loader, the texture handles, conversion, paint and the start-up splash call, until those
// are built. Calls are told to textures_interim.trace.
#include "textures/lang.h"
#include "textures/tex.h"
#include "textures/tex_hd.h"
#include "textures/textures_interim.h"
#include "draw/tex_slots.h"
#include <windows.h>
#include <wincodec.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

TexturesInterim textures_interim;

static void told(const char* call) {
    if (textures_interim.trace) textures_interim.trace(call);
}

const uint8_t* lang_english_message_file(const char* name, uint32_t* out_size) {
    told("lang_english_message_file");
    if (!textures_interim.english_name || strcasecmp(name, textures_interim.english_name) != 0)
        return nullptr;
    *out_size = textures_interim.english_size;
    return textures_interim.english_bytes;
}

const uint8_t* lang_translate_texture(const uint8_t* bytes, uint32_t length) {
    if (!textures_interim.english) return nullptr;
    for (int32_t i = 0; i < textures_interim.pair_count; ++i) {
        const TexturesInterimPair& pair = textures_interim.pairs[i];
        if (pair.length >= length && memcmp(pair.japanese, bytes, length) == 0) return pair.english;
    }
    return nullptr;
}

int lang_texture_pair(int32_t i, const uint8_t** japanese, const uint8_t** english, uint32_t* length) {
    if (i < 0 || i >= textures_interim.pair_count) return 0;
    *japanese = textures_interim.pairs[i].japanese;
    *english = textures_interim.pairs[i].english;
    *length = textures_interim.pairs[i].length;
    return 1;
}

void tex_prefetch_for_file(const char* name) {
    snprintf(textures_interim.last_prefetch, sizeof textures_interim.last_prefetch, "%s", name);
    told("tex_prefetch_for_file");
}

int32_t tex_replacement_count(void) {
    return textures_interim.key_count;
}

int tex_put_replacement(ConvertedSlot* slot, TextureKey key, uint32_t, uint32_t) {
    told("tex_put_replacement");
    ++textures_interim.keys_asked;
    textures_interim.last_key = key;
    for (int32_t i = 0; i < textures_interim.key_count; ++i) {
        if (textures_interim.keys[i] != key) continue;
        slot->replacement = i + 1;
        return textures_interim.put_in ? 1 : -1;
    }
    return -1;
}

void tex_replacement_mark_used(int32_t) {
    ++textures_interim.marks_used;
}

void tex_trim_kept_chains(void) {
    ++textures_interim.trims;
}

// The set's source as the set's loading leaves it: its pack ("folder.pak") when that file
// exists, else the folder when it exists, else none.
static char g_replacement_source[320];

const char* tex_replacement_source(void) {
    return g_replacement_source;
}

uint32_t tex_level_count(uint32_t width, uint32_t height) {
    uint32_t longest = width > height ? width : height, levels = 1;
    while (longest > 1) {
        longest >>= 1;
        ++levels;
    }
    return levels;
}

size_t tex_chain_pixels(uint32_t width, uint32_t height) {
    size_t pixels = 0;
    for (;;) {
        pixels += size_t(width) * height;
        if (width == 1 && height == 1) return pixels;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
}

// Each next level takes the alpha-weighted mean of four pixels (the plain mean where all four
// are transparent).
uint32_t* tex_build_chain(const uint32_t* picture, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return nullptr;
    uint32_t* chain = static_cast<uint32_t*>(malloc(4 * tex_chain_pixels(width, height)));
    if (!chain) return nullptr;
    memcpy(chain, picture, 4 * size_t(width) * height);
    uint32_t* level = chain;
    while (width > 1 || height > 1) {
        uint32_t w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
        uint32_t* next = level + size_t(width) * height;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t xs[2] = {2 * x, 2 * x + 1 < width ? 2 * x + 1 : width - 1};
                uint32_t ys[2] = {2 * y, 2 * y + 1 < height ? 2 * y + 1 : height - 1};
                uint32_t sum[4] = {}, weighted[3] = {};
                for (uint32_t yy : ys)
                    for (uint32_t xx : xs) {
                        uint32_t p = level[size_t(yy) * width + xx], a = p >> 24;
                        for (int c = 0; c < 4; ++c)
                            sum[c] += (p >> (8 * c)) & 0xFF;
                        for (int c = 0; c < 3; ++c)
                            weighted[c] += ((p >> (8 * c)) & 0xFF) * a;
                    }
                uint32_t out = 0;
                for (int c = 0; c < 3; ++c)
                    out |= (sum[3] ? weighted[c] / sum[3] : sum[c] / 4) << (8 * c);
                next[size_t(y) * w + x] = out | (sum[3] / 4) << 24;
            }
        level = next;
        width = w;
        height = h;
    }
    return chain;
}

TexInterim tex_interim;

int tex_preload_step(int* done, int* total) {
    tex_interim.calls++;
    if (tex_interim.on_step) tex_interim.on_step(tex_interim.calls);
    *done = tex_interim.done;
    *total = tex_interim.total;
    if (tex_interim.steps <= 0) return 0;
    tex_interim.steps--;
    return 1;
}

void lang_note_win_quote_fighters(const uint8_t* bytes, int n) {
    ++textures_interim.win_quote_notes;
    memset(textures_interim.win_quote_fighters, 0, sizeof textures_interim.win_quote_fighters);
    memcpy(textures_interim.win_quote_fighters, bytes,
           n < 0 ? 0
           : n < int(sizeof textures_interim.win_quote_fighters)
               ? size_t(n)
               : sizeof textures_interim.win_quote_fighters);
    if (textures_interim.trace) textures_interim.trace("lang_note_win_quote_fighters");
}

// ---- Start-up's and the frame loop's calls of the replacement set and the language textures.

int32_t tex_replacement_drive;
int32_t tex_preload_chosen;

void tex_load_replacements(const char* folder, const char*, const char*) {
    told("tex_load_replacements");
    g_replacement_source[0] = 0;
    if (!folder) return;
    char pack[sizeof g_replacement_source];
    snprintf(pack, sizeof pack, "%s.pak", folder);
    FILE* file = fopen(pack, "rb");
    if (file) {
        fclose(file);
        snprintf(g_replacement_source, sizeof g_replacement_source, "%s", pack);
    } else if (strlen(folder) < sizeof g_replacement_source &&
               (GetFileAttributesA(folder) & FILE_ATTRIBUTE_DIRECTORY) &&
               GetFileAttributesA(folder) != INVALID_FILE_ATTRIBUTES) {
        snprintf(g_replacement_source, sizeof g_replacement_source, "%s", folder);
    }
}
void tex_hd_pool_start(void) {
    told("tex_hd_pool_start");
}
void tex_hd_upload_between_frames(double) {
    told("tex_hd_upload_between_frames");
}
void lang_load_textures(const char*) {
    told("lang_load_textures");
}

// ---- Reading and decoding pictures of the replacement set: whole files only (no pack yet).

uint8_t* tex_read_file(const char* path, uint32_t* size) {
    *size = 0;
    FILE* file = fopen(path, "rb");
    if (!file) return nullptr;
    uint8_t* bytes = nullptr;
    long length = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    if (length > 0 && length <= 0x10000000 && fseek(file, 0, SEEK_SET) == 0 &&
        (bytes = static_cast<uint8_t*>(malloc(size_t(length)))) &&
        fread(bytes, 1, size_t(length), file) == size_t(length)) {
        *size = uint32_t(length);
    } else {
        free(bytes);
        bytes = nullptr;
    }
    fclose(file);
    return bytes;
}

uint32_t* tex_decode_picture(IWICImagingFactory* factory, const uint8_t* bytes, uint32_t size, int32_t* width,
                             int32_t* height) {
    *width = *height = 0;
    if (!factory || !bytes || !size) return nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    uint32_t* pixels = nullptr;
    UINT w = 0, h = 0;
    if (SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes), size)) &&
        SUCCEEDED(
            factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&w, &h))) {
        *width = int32_t(w);
        *height = int32_t(h);
        if (w >= 1 && w <= 8192 && h >= 1 && h <= 8192 &&
            SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
            SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                                            nullptr, 0, WICBitmapPaletteTypeCustom)) &&
            (pixels = static_cast<uint32_t*>(malloc(size_t(w) * h * 4))) &&
            FAILED(converter->CopyPixels(nullptr, w * 4, w * h * 4, reinterpret_cast<BYTE*>(pixels)))) {
            free(pixels);
            pixels = nullptr;
        }
    }
    if (converter) converter->Release();
    if (frame) frame->Release();
    if (decoder) decoder->Release();
    if (stream) stream->Release();
    return pixels;
}

uint32_t* tex_decode_file(const char* path, int32_t* width, int32_t* height) {
    static IWICImagingFactory* factory;
    *width = *height = 0;
    if (!factory) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
            factory = nullptr;
    }
    uint32_t size = 0;
    uint8_t* bytes = factory ? tex_read_file(path, &size) : nullptr;
    uint32_t* pixels = bytes ? tex_decode_picture(factory, bytes, size, width, height) : nullptr;
    free(bytes);
    return pixels;
}
