// The HD pictures: level chains, the workers' count, decoding with shared pictures, borrowing
// from the card, the preload's counts, the fallback without workers with its kept chains and
// their trim, and the prefetch of a disc file's pictures.
#include "draw/tests/draw_fixture.h"
#include "shell/disc.h"
#include "textures/tests/set_fixture.h"
#include "textures/tex_hd.h"
#include "textures/tex_replace.h"
#include <zlib.h>

namespace {

using set_fixture::key_text;
using set_fixture::Set;

TEST(LevelChain, LevelsHalveDownToOnePixel) {
    struct Case {
        uint32_t w, h, levels;
        size_t pixels;
    };
    const Case cases[] = {{1, 1, 1, 1},
                          {5, 3, 3, 15 + 2 + 1},
                          {256, 64, 9, 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 2 + 1},
                          {2, 8, 4, 16 + 4 + 2 + 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(tex_level_count(c.w, c.h), c.levels) << c.w << "x" << c.h;
        EXPECT_EQ(tex_chain_pixels(c.w, c.h), c.pixels) << c.w << "x" << c.h;
    }
    // 5 x 3: levels 5 x 3, 2 x 1 (columns 0-1 and 2-3 of rows 0-1), 1 x 1.
    std::vector<uint32_t> p(15);
    for (uint32_t i = 0; i < 15; ++i)
        p[i] = 0xFF000000u | i * 4;
    uint32_t* chain = tex_build_chain(p.data(), 5, 3);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(chain, chain + 15), p);
    EXPECT_EQ(chain[15], 0xFF000000u | (0 + 4 + 20 + 24) / 4);
    EXPECT_EQ(chain[16], 0xFF000000u | (8 + 12 + 28 + 32) / 4);
    EXPECT_EQ(chain[17], 0xFF000000u | (((0 + 4 + 20 + 24) / 4) + ((8 + 12 + 28 + 32) / 4)) / 2);
    free(chain);
}

TEST(LevelChain, HalvingWeighsColoursByAlpha) {
    struct Case {
        const char* what;
        uint32_t in[4];
        uint32_t out;
    };
    const Case cases[] = {
        {"all transparent: the plain mean, alpha 0",
         {0x00100000, 0x00200000, 0x00300000, 0x00400000},
         0x00280000},
        {"one opaque pixel: its colour, alpha 63",
         {0x00FFFFFF, 0xFF102030, 0x00FFFFFF, 0x00FFFFFF},
         0x3F102030},
        {"two halves", {0xFF0000FF, 0x80FF0000, 0xFF0000FF, 0x80FF0000}, 0xBF5500A9u},
    };
    for (const Case& c : cases) {
        uint32_t w = 0, h = 0;
        uint32_t* half = tex_half_picture(c.in, 2, 2, &w, &h);
        ASSERT_NE(half, nullptr);
        EXPECT_EQ(w, 1u);
        EXPECT_EQ(h, 1u);
        EXPECT_EQ(*half, c.out) << c.what << std::hex << " got " << *half;
        free(half);
    }
    uint32_t rows[6] = {1, 2, 3, 4, 5, 6};
    tex_flip_rows(rows, 2, 3);
    EXPECT_EQ(std::vector<uint32_t>(rows, rows + 6), (std::vector<uint32_t>{5, 6, 3, 4, 1, 2}));
}

TEST(HdWorkers, OneFewerThanTheProcessorsFromOneToThirtyTwo) {
    const uint32_t processors[] = {0, 1, 2, 3, 8, 33, 34, 64, 256};
    const int32_t threads[] = {1, 1, 1, 2, 7, 32, 32, 32, 32};
    for (size_t i = 0; i < sizeof processors / sizeof processors[0]; ++i)
        EXPECT_EQ(tex_hd_thread_count(processors[i]), threads[i]) << processors[i];
}

TextureHandle handle_with(const std::vector<uint8_t>& bytes) {
    const TextureHandle h = texh_new(uint32_t(bytes.size()));
    texh_write(h, 0, bytes.data(), uint32_t(bytes.size()));
    return h;
}

// A 565 texture of 8 x 8 texels of its own, and the key of what it converts to.
struct GameTexture {
    uint32_t word;
    TextureKey key;
    explicit GameTexture(uint8_t seed) {
        std::vector<uint8_t> texels(128);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = uint8_t(seed * 31 + i * 7);
        word = TEXTURE_565 << 27 | handle_with(texels);
        uint32_t w, h;
        uint32_t* pixels = tex_decode_texture(word, 0, &w, &h);
        uint32_t sum = 0;
        for (uint32_t i = 0; i < w * h; ++i)
            sum += pixels[i];
        key = uint64_t(crc32(0, reinterpret_cast<const Bytef*>(pixels), 4 * w * h)) << 32 | sum;
        free(pixels);
    }
};

void wait_for_workers(int32_t entries) {
    for (int i = 0; i < 20000 && tex_hd_entries_done() < entries; ++i)
        Sleep(1);
    ASSERT_EQ(tex_hd_entries_done(), entries);
}

using HdPictures = RendererTest;

TEST_F(HdPictures, SharedPicturesAreDecodedOnceAndBorrowedFromTheCard) {
    const GameTexture a(1), b(2), c(3), c2(4), d(5);
    Set set;
    set.names_file(key_text(a.key) + "\tA\n" + key_text(b.key) + "\tB\n" + key_text(c.key) + "\tC\n" +
                   key_text(c2.key) + "\tC\n" + key_text(d.key) + "\tD\n");
    const std::vector<uint32_t> pa = set_fixture::picture(16, 16, 1),
                                pc = set_fixture::picture(16, 8, 2, 0x80);
    set.png_file("A.png", pa, 16, 16);
    set.png_file("B.png", pa, 16, 16); // the same pixels in another file
    set.png_file("C.png", pc, 16, 8);
    set.raw_file("D.png", "no picture");
    LogReader log;
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    ASSERT_EQ(tex_replacement_count(), 5);
    tex_hd_pool_start();
    ASSERT_EQ(tex_hd_workers_running(), 1);
    wait_for_workers(5);
    EXPECT_EQ(tex_hd_entries_sharing(), 2) << "B shares A's picture, C's second key C's";
    // The last worker to finish says so just after it counted its entry.
    for (int i = 0; i < 5000 && log.count("HD pictures: all 5 in memory") == 0; ++i)
        Sleep(1);
    EXPECT_EQ(log.count("HD pictures: all 5 in memory"), 1);
    EXPECT_TRUE(log.has("(0 MB of PNGs; 2 textures share another's picture)")) << log.since();
    const ReplacementPicture* ra = tex_replacement(tex_replacement_find(a.key));
    const ReplacementPicture* rb = tex_replacement(tex_replacement_find(b.key));
    ASSERT_NE(ra->picture, nullptr);
    EXPECT_EQ(ra->picture, rb->picture);
    EXPECT_EQ(tex_replacement(tex_replacement_find(c.key))->picture,
              tex_replacement(tex_replacement_find(c2.key))->picture);
    EXPECT_EQ(tex_replacement(tex_replacement_find(d.key))->picture, nullptr);

    // In memory, not yet on the card: the chain goes into the slot with its levels, rows reversed.
    paint_frame();
    ASSERT_EQ(tex_resolve(a.word, 0), 0);
    ASSERT_EQ(recorder.uploads.size(), 1u);
    EXPECT_EQ(recorder.uploads[0].width, 16u);
    EXPECT_EQ(recorder.uploads[0].levels, 5u);
    EXPECT_EQ(
        std::vector<uint32_t>(recorder.uploads[0].pixels.begin(), recorder.uploads[0].pixels.begin() + 256),
        set_fixture::flipped(pa, 16, 16));
    EXPECT_EQ(tex_slot(0)->levels, 1u);
    EXPECT_EQ(tex_slot(0)->borrowed, 0u);

    tex_hd_upload_between_frames(1000.0);
    EXPECT_EQ(log.count("HD pictures: all on the graphics card"), 1);
    EXPECT_TRUE(log.has("between the frames (2 uploads")) << "one upload a picture";
    ASSERT_EQ(recorder.uploads.size(), 3u);
    tex_hd_upload_between_frames(1000.0);
    EXPECT_EQ(recorder.uploads.size(), 3u) << "nothing more once everything is up";
    EXPECT_EQ(ra->picture->chain, nullptr) << "the chain freed once on the card";

    // On the card: borrowed by every slot that shows it, no upload.
    ASSERT_EQ(tex_resolve(b.word, 0), 1);
    ASSERT_EQ(tex_resolve(c2.word, 0), 2);
    EXPECT_EQ(recorder.uploads.size(), 3u);
    EXPECT_EQ(tex_slot(1)->borrowed, 1u);
    EXPECT_EQ(tex_slot(1)->texture, ra->picture->texture.texture);
    EXPECT_EQ(tex_slot(1)->levels, 1u);
    EXPECT_EQ(tex_slot(1)->width, 16u);
    EXPECT_EQ(tex_slot(1)->transparency, 0u);
    EXPECT_EQ(tex_slot(2)->height, 8u);
    EXPECT_EQ(tex_slot(2)->transparency, 1u);
    EXPECT_EQ(tex_slot(2)->replacement, tex_replacement_find(c2.key) + 1);
    // A replacement whose file is no picture: the converted picture, the entry's number kept.
    ASSERT_EQ(tex_resolve(d.word, 0), 3);
    EXPECT_EQ(recorder.uploads.back().width, 8u);
    EXPECT_EQ(tex_slot(3)->levels, 0u);
    EXPECT_EQ(tex_slot(3)->replacement, tex_replacement_find(d.key) + 1);
    EXPECT_EQ(tex_counters.hd_put_in, 3u);
    // Slots let go of a borrowed texture without destroying it.
    tex_switch_replacements(0);
    EXPECT_EQ(recorder.calls[SLOT_DESTROY], 0);
    EXPECT_EQ(tex_slot(1)->borrowed, 0u);
}

TEST_F(HdPictures, PreloadCountsEveryPictureThoseThatFailedToo) {
    Set set;
    for (int i = 0; i < 19; ++i)
        set.png_file("tex_4x4_" + key_text(0x100 + uint64_t(i)) + ".png",
                     set_fixture::picture(4, 4, uint32_t(i)), 4, 4);
    set.raw_file("tex_4x4_" + key_text(0x200) + ".png", "broken");
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    tex_preload_chosen = 1;
    tex_hd_pool_start();
    LogReader log;
    int done = -1, total = -1, last = 0, steps = 0;
    size_t uploads = 0;
    while (tex_preload_step(&done, &total)) {
        EXPECT_EQ(total, 20);
        EXPECT_GE(done, last);
        EXPECT_LE(recorder.uploads.size() - uploads, 8u) << "at most 8 uploads a step";
        last = done;
        uploads = recorder.uploads.size();
        ASSERT_LT(++steps, 100000);
    }
    EXPECT_EQ(done, 20);
    EXPECT_EQ(total, 20);
    EXPECT_EQ(recorder.uploads.size(), 19u);
    EXPECT_EQ(log.count("HD pictures: all on the graphics card"), 1);
    EXPECT_TRUE(log.has("(19 uploads, ")) << log.since();
    EXPECT_TRUE(log.has("the game started then"));
    tex_hd_upload_between_frames(1000.0);
    EXPECT_EQ(log.count("between the frames"), 0) << "preload chosen: nothing between the frames";
}

TEST_F(HdPictures, WithoutPicturesThereIsNoPreload) {
    tex_preload_chosen = 1;
    tex_hd_pool_start();
    EXPECT_EQ(tex_hd_workers_running(), 0);
    int done = -1, total = -1;
    EXPECT_EQ(tex_preload_step(&done, &total), 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(total, 0);
}

// With no worker, each picture is decoded when first converted, and its chain is kept on its
// entry for the next conversion; paint drops the oldest kept chains beyond 256 MB.
TEST_F(HdPictures, WithoutWorkersChainsAreKeptAndTrimmedToTheirLimit) {
    paint_reset_renderer_for_tests(); // uploads without copies: the chains are large
    paint_backend = &paint_null_renderer;
    ASSERT_EQ(paint_open_renderer(nullptr, 0), 1);
    enum { PICTURES = 13, SIDE = 2048 };
    std::vector<GameTexture> textures;
    std::string names;
    for (int i = 0; i < PICTURES; ++i) {
        textures.emplace_back(uint8_t(10 + i));
        names += key_text(textures.back().key) + "\tbig\n";
    }
    Set set;
    set.names_file(names);
    set.png_file("big.png", set_fixture::picture(SIDE, SIDE, 7), SIDE, SIDE);
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    ASSERT_EQ(tex_replacement_count(), PICTURES);
    tex_hd_threads_allowed = 0;
    tex_hd_pool_start();
    ASSERT_EQ(tex_hd_workers_running(), 0) << "no thread could be made: the fallback";

    const uint64_t chain = 4 * tex_chain_pixels(SIDE, SIDE);
    paint_frame();
    ASSERT_EQ(tex_resolve(textures[0].word, 0), 0);
    EXPECT_EQ(tex_slot(0)->width, uint32_t(SIDE));
    EXPECT_EQ(tex_slot(0)->levels, 1u);
    const ReplacementPicture* first = tex_replacement(tex_replacement_find(textures[0].key));
    EXPECT_EQ(first->kept_state, TEX_KEPT);
    EXPECT_EQ(tex_kept_total_bytes(), chain);

    // The next conversion of that entry takes its kept chain: the file is not read again.
    DeleteFileA((set.base + "\\big.png").c_str());
    tex_switch_replacements(0);
    tex_switch_replacements(1);
    EXPECT_EQ(tex_slot(0)->width, uint32_t(SIDE)) << "put in from the kept chain";
    EXPECT_EQ(tex_kept_total_bytes(), chain);
    set.png_file("big.png", set_fixture::picture(SIDE, SIDE, 7), SIDE, SIDE);

    for (int i = 1; i < PICTURES; ++i)
        ASSERT_EQ(tex_resolve(textures[size_t(i)].word, 0), i);
    EXPECT_EQ(tex_kept_total_bytes(), PICTURES * chain);
    ASSERT_GT(PICTURES * chain, 0x10000000u);
    paint_frame(); // trims first
    EXPECT_LE(tex_kept_total_bytes(), 0x10000000u);
    EXPECT_EQ(tex_kept_total_bytes(), (PICTURES - 1) * chain);
    EXPECT_EQ(first->kept_state, TEX_KEPT_NONE) << "the oldest dropped";
    EXPECT_EQ(first->kept_chain, nullptr);
    EXPECT_EQ(tex_replacement(tex_replacement_find(textures[1].key))->kept_state, TEX_KEPT);
    EXPECT_EQ(tex_counters.kept_peak_bytes, PICTURES * chain);
}

// The entries decoded at one moment, as bits: two scans in a row that agree (an entry's state
// only moves on, so what both saw held between them). A single scan is not enough: the
// scanning thread may be stopped halfway while the worker finishes entries behind it.
uint32_t decoded_now(int32_t count) {
    auto scan = [count] {
        uint32_t bits = 0;
        for (int32_t i = 0; i < count; ++i)
            if (std::atomic_ref<int32_t>(tex_replacement(i)->load_state).load() == 2) bits |= 1u << i;
        return bits;
    };
    for (;;) {
        const uint32_t first = scan();
        if (scan() == first) return first;
    }
}

// Opening a disc file moves the pictures of its name (and of its "ETEX" twin) to the front of
// the one worker's queue: they are decoded before the rest of those not yet begun.
TEST_F(HdPictures, ADiscFilesPicturesComeFirst) {
    const char* const sources[] = {"first", "x1", "x2", "DM00TEX_a", "dm00etex_b", "DM00TEXT_c", "DM00TEX"};
    Set set;
    std::string names;
    for (int i = 0; i < 7; ++i) {
        names += key_text(uint64_t(i + 1)) + "\t" + sources[i] + "\n";
        const uint32_t side = i == 0 ? 1024 : 64;
        set.png_file(std::string(sources[i]) + ".png", set_fixture::picture(side, side, uint32_t(i)), side,
                     side);
    }
    set.names_file(names);
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    ASSERT_EQ(tex_replacement_count(), 7);
    test_files::TempFolder game("hdgame");
    test_files::write(game / "DM00TEX.BIN", std::string(100, 'g'));
    ASSERT_EQ(host_set_game_folder(game.path.c_str()), 1);

    tex_hd_threads_allowed = 1;
    tex_hd_pool_start();
    const uint32_t handle = host_file_open("dm00tex.bin");
    ASSERT_NE(handle, 0u);
    // What was decoded between one moment and the next, in order (entries finished between
    // two moments form one group).
    std::vector<uint32_t> groups;
    uint32_t seen = 0;
    for (int spins = 0; seen != 0x7F && spins < 20000000; ++spins) {
        const uint32_t now = decoded_now(7);
        if (now != seen) groups.push_back(now & ~seen);
        seen = now;
    }
    host_file_close(handle);
    ASSERT_EQ(seen, 0x7Fu);
    // The one worker takes the load order (0 to 6) until the open, then the file's pictures
    // not yet begun (3, 4 and 6: DM00TEX_, DM00ETEX_ and DM00TEX itself; not DM00TEXT_), then
    // the rest. Usually the open comes while the first, large, picture is being decoded, or
    // before it; on a busy machine the worker may have gone further.
    auto order_after = [](int taken) {
        std::vector<int32_t> order;
        for (int32_t e = 0; e < taken; ++e)
            order.push_back(e);
        for (int32_t e : {3, 4, 6})
            if (e >= taken) order.push_back(e);
        for (int32_t e : {0, 1, 2, 5})
            if (e >= taken) order.push_back(e);
        return order;
    };
    int taken = -1;
    for (int k = 0; k <= 7 && taken < 0; ++k) {
        const std::vector<int32_t> order = order_after(k);
        size_t next = 0;
        bool fits = true;
        for (uint32_t group : groups) {
            for (int n = __builtin_popcount(group); n > 0 && fits; --n, ++next)
                fits = (group >> order[next]) & 1;
            if (!fits) break;
        }
        if (fits) taken = k;
    }
    EXPECT_GE(taken, 0) << "the groups decoded, in order: " << ::testing::PrintToString(groups);
    printf("entries taken before the open: %d; groups decoded: %s\n", taken,
           ::testing::PrintToString(groups).c_str());
}

} // namespace
