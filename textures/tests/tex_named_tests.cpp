// Named pictures: which names are read ahead, the states a read leaves them in (a small one
// copied, a large one handed over once), reading without the read-ahead, and port pictures
// ("splashscreen") with their rows as in the file, one word a name, four names at most.
#include "draw/tests/draw_fixture.h"
#include "textures/tests/wall_fixture.h"
#include "textures/tex_replace.h"
#include "textures/tex_named.h"

namespace {

// A picture whose every pixel tells its place: R = x, G = y, B = salt.
RgbaPicture telling(int32_t w, int32_t h, uint8_t salt) {
    // The fill supplies the alpha byte 0xFF, which the loops leave alone. The coordinates are cut
    // to a byte, so in a picture 600 wide the column with x = 256 has R = 0 again.
    RgbaPicture p = rgba_picture(w, h, 0xFF000000u);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            p.at(x, y)[0] = uint8_t(x);
            p.at(x, y)[1] = uint8_t(y);
            p.at(x, y)[2] = salt;
        }
    return p;
}

// The list of wanted names and the port picture records live in the global tex_named, so each test
// starts and ends with a reset. The pictures go into a folder of the test's own, which lives as
// long as the fixture object.
class NamedPictures : public RendererTest {
  protected:
    void SetUp() override {
        RendererTest::SetUp();
        tex_named_reset_for_tests();
        ASSERT_TRUE(CreateDirectoryA(set().c_str(), nullptr));
    }
    void TearDown() override {
        // The wait comes before the resets: the reading thread has to be done before the list it
        // fills and the set it reads from are cleared. The wait must also give 1 in tests that
        // started no thread.
        EXPECT_EQ(tex_named_wait_for_tests(60000), 1);
        tex_named_reset_for_tests();
        tex_replacements_reset_for_tests();
        RendererTest::TearDown();
    }
    std::string set() const { return folder / "textures"; }
    void put(const char* name, const RgbaPicture& p) {
        ASSERT_TRUE(write_test_png(set() + "\\" + name + ".png", p));
    }
    // No test here writes the names file, so the pictures are told apart by their PNG file names
    // alone. The PNG files have to be put in the folder before they are asked for.
    void load_set() { tex_load_replacements(set().c_str(), (folder / "texture_names.tsv").c_str()); }
    TempFolder folder;
};

TEST_F(NamedPictures, OnlyNewShortNamesAreListedAndOnlyBeforeTheThreadStarts) {
    tex_want_named_picture("face_01");
    tex_want_named_picture("face_01"); // listed already
    tex_want_named_picture("Face_01"); // names are told apart by case
    // This name is one character too long and is dropped without a trace; the next one, with 23,
    // is the longest that is listed. With the repeated name ignored as well, three of the five
    // calls count.
    tex_want_named_picture("a_name_of_24_characters_");
    tex_want_named_picture("a_name_of_23_characters");
    EXPECT_EQ(tex_named.wanted_count, 3);
    // Three names are listed already and the loop offers TEX_NAMED_PICTURES + 2 more, so five are
    // past the end of the list and must leave the count at its cap.
    for (int i = 3; i < TEX_NAMED_PICTURES + 5; ++i)
        tex_want_named_picture(("n" + std::to_string(i)).c_str());
    EXPECT_EQ(tex_named.wanted_count, TEX_NAMED_PICTURES);

    tex_named_reset_for_tests();
    // A start that finds nothing to do leaves started at 0, so a later call can still start the
    // thread once there are both a name and a set.
    tex_named_pictures_start();
    EXPECT_EQ(tex_named.started, 0) << "no names";
    tex_want_named_picture("face_01");
    tex_named_pictures_start();
    EXPECT_EQ(tex_named.started, 0) << "no pack and no PNG folder";
    load_set();
    LogReader log;
    tex_named_pictures_start();
    EXPECT_EQ(tex_named.started, 1);
    tex_want_named_picture("late");
    EXPECT_EQ(tex_named.wanted_count, 1) << "the thread has started";
    ASSERT_EQ(tex_named_wait_for_tests(60000), 1);
    EXPECT_EQ(
        log.count("pictures: 0 of the pages' own (the faces, the grooves' and the ratios' sheets) read and "
                  "decoded ahead in "),
        1);
    EXPECT_TRUE(log.has("ms on a thread of their own, 1 asked for"));
    // A name that could not be read ends as taken, not as ready, so a page asking for it later
    // does not get a picture from the read-ahead.
    EXPECT_EQ(tex_named.wanted[0].state, TEX_NAMED_TAKEN) << "not in the set";
}

TEST_F(NamedPictures, ReadyPicturesAreCopiedUpTo512By512AndHandedOverBeyond) {
    // The two sizes lie on either side of the bound of 512 x 512 = 262,144 pixels: this one has
    // 65,536 and is copied, the other is handed over.
    put("small", telling(256, 256, 1));
    put("large", telling(600, 500, 2)); // 300,000 pixels
    put("unlisted", telling(4, 4, 3));
    tex_want_named_picture("small");
    tex_want_named_picture("large");
    tex_want_named_picture("missing");
    load_set();
    LogReader log;
    tex_named_pictures_start();
    ASSERT_EQ(tex_named_wait_for_tests(60000), 1);
    EXPECT_TRUE(log.has("pictures: 2 of the pages' own"));
    EXPECT_TRUE(log.has(", 3 asked for"));
    // The states stand in the order in which the names were listed above: small, large, missing.
    const int32_t want_states[3] = {TEX_NAMED_READY, TEX_NAMED_READY, TEX_NAMED_TAKEN};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tex_named.wanted[i].state, want_states[i]) << tex_named.wanted[i].name;

    struct Read {
        const char* name;
        int32_t w, h;
        int from_read_ahead;
        int32_t state_after;
        uint8_t salt;
    };
    // The order of these reads matters. The small picture is read twice to show that a copy leaves
    // it ready; the large one is read twice because the first read takes it away and the second
    // has to decode the file. The -1 for the unlisted name is compared with nothing, since no
    // record bears that name.
    for (const Read& r :
         {Read{"small", 256, 256, 1, TEX_NAMED_READY, 1}, Read{"small", 256, 256, 1, TEX_NAMED_READY, 1},
          Read{"large", 600, 500, 1, TEX_NAMED_TAKEN, 2},
          Read{"large", 600, 500, 0, TEX_NAMED_TAKEN, 2}, // decoded afresh
          Read{"unlisted", 4, 4, 0, -1, 3}, Read{"missing", 0, 0, 0, TEX_NAMED_TAKEN, 0}}) {
        SCOPED_TRACE(r.name);
        int32_t w = -1, h = -1;
        uint32_t* p = tex_read_named_picture(r.name, &w, &h);
        EXPECT_EQ(w, r.w);
        EXPECT_EQ(h, r.h);
        EXPECT_EQ(tex_named.last_from_read_ahead, r.from_read_ahead);
        EXPECT_GE(tex_named.last_ms, 0.0);
        if (r.w) {
            // For the large picture this is word 2 * 600 + 3 = 1203 with the value 0xFF020203. The
            // salt in the blue byte shows that the right file was read, not just one of the right
            // size.
            ASSERT_NE(p, nullptr);
            // Bytes R, G, B, A with the rows as in the file: pixel (3, 2) is R 3, G 2.
            EXPECT_EQ(p[2 * w + 3], 0xFF000000u | uint32_t(r.salt) << 16 | 2u << 8 | 3u);
        } else {
            EXPECT_EQ(p, nullptr);
        }
        // The caller owns the pixels whether they were copied, handed over or decoded afresh, and
        // releases them with free. For the missing picture the pointer is null, which free
        // accepts.
        free(p);
        for (int i = 0; i < 3; ++i)
            if (strcmp(tex_named.wanted[i].name, r.name) == 0) {
                EXPECT_EQ(tex_named.wanted[i].state, r.state_after);
            }
    }
    // The loop above has freed that block already, so a pointer kept in the record would lead into
    // freed memory.
    EXPECT_EQ(tex_named.wanted[1].picture, nullptr)
        << "the large picture's pixels went with the first caller";
}

TEST_F(NamedPictures, WithoutTheThreadAPageReadsTheSetItself) {
    put("face_07", telling(8, 6, 9));
    int32_t w = -1, h = -1;
    EXPECT_EQ(tex_read_named_picture("face_07", &w, &h), nullptr) << "no set loaded";
    // The width went in as -1, so the 0 shows that a failed read writes the size too.
    EXPECT_EQ(w, 0);
    load_set();
    uint32_t* p = tex_read_named_picture("face_07", &w, &h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(tex_named.last_from_read_ahead, 0);
    free(p);
}

TEST_F(NamedPictures, TheSplashscreenBecomesAPortTextureWithItsRowsAsInTheFile) {
    put("splashscreen", telling(64, 32, 5));
    load_set();
    LogReader log;
    const uint32_t word = tex_port_picture("splashscreen");
    ASSERT_NE(word, 0u);
    // The mask keeps the top five bits, and 0x38000000 >> 27 is 7.
    EXPECT_EQ(word & 0xF8000000u, 0x38000000u) << "texture kind 7";
    ASSERT_EQ(recorder.uploads.size(), 1u);
    const RecordedUpload& up = recorder.uploads[0];
    EXPECT_EQ(up.width, 64u);
    EXPECT_EQ(up.height, 32u);
    EXPECT_EQ(up.levels, tex_level_count(64, 32)) << "with all its levels";
    // Row 0 of the upload is the file's first row: not turned upside down.
    EXPECT_EQ(up.pixels[0], 0xFF050000u);
    // This is the pixel at x = 10 in the last row, y = 31: R is 0x0A, G is 0x1F and B is the salt
    // 5.
    EXPECT_EQ(up.pixels[31 * 64 + 10], 0xFF051F0Au);
    EXPECT_EQ(log.count("textures: the port's picture splashscreen made"), 1);

    // The same word for the whole run, without reading again.
    EXPECT_EQ(tex_port_picture("splashscreen"), word);
    EXPECT_EQ(recorder.uploads.size(), 1u);
    EXPECT_EQ(log.count("textures: the port's picture splashscreen"), 1);

    // A name not in the set: 0, logged once; four names fill the records, a fifth gets 0.
    EXPECT_EQ(tex_port_picture("title_logo"), 0u);
    EXPECT_EQ(tex_port_picture("title_logo"), 0u);
    EXPECT_EQ(log.count("textures: the port's picture title_logo not in the pack"), 1);
    put("second", telling(4, 4, 1));
    put("third", telling(4, 4, 2));
    put("fifth", telling(4, 4, 3));
    // The failed title_logo holds a record as well, so splashscreen, title_logo, second and third
    // make four. That is why the fifth name gets 0 although its file is there, and without a line
    // in the log.
    EXPECT_NE(tex_port_picture("second"), 0u);
    EXPECT_NE(tex_port_picture("third"), 0u);
    EXPECT_EQ(tex_port_picture("fifth"), 0u);
    EXPECT_FALSE(log.has("fifth"));
    EXPECT_EQ(tex_port_picture("splashscreen"), word);
}

TEST_F(NamedPictures, APortPictureNameLongerThanItsRecordFindsItsRecordAgain) {
    const char* name = "a_port_picture_name_of_40_characters_xyz";
    put(name, telling(4, 4, 7));
    load_set();
    const uint32_t word = tex_port_picture(name);
    ASSERT_NE(word, 0u);
    // With the first call these make five, one more than there are records. If the whole name were
    // compared with the cut one in the record, each call would miss, take another record and soon
    // run out of them.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tex_port_picture(name), word);
    EXPECT_EQ(recorder.uploads.size(), 1u) << "read and made once";
    EXPECT_EQ(tex_named.port[1].name[0], 0) << "the other records stay free";
}

TEST_F(NamedPictures, NoPortPictureWithTheReplacementsOffOrWithoutARenderer) {
    put("splashscreen", telling(8, 8, 1));
    load_set();
    tex_switch_replacements(0);
    EXPECT_EQ(tex_port_picture("splashscreen"), 0u);
    // The replacements are switched on again before the renderer goes, so the second 0 comes from
    // the missing renderer alone.
    tex_switch_replacements(1);
    paint_reset_renderer_for_tests();
    EXPECT_EQ(tex_port_picture("splashscreen"), 0u);
    // A refusal for these reasons must not use up a record: a name recorded as failed keeps
    // answering 0, as title_logo does above, even when the picture could be made later.
    EXPECT_EQ(tex_named.port[0].name[0], 0) << "nothing was tried";
}

} // namespace
