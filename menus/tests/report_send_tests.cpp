// The report's screenshot scaling, JPEG, attachments, masking and upload body.
#include <windows.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "menus/menu_game.h"
#include "menus/report.h"
#include "menus/report_card.h"
#include "menus/tests/menu_fixture.h"
#include "online/lobby_internal.h"
#include "base/crash.h"
#include "base/log.h"

namespace {

struct Rect {
    int32_t x, y, w, h;
};
// The rectangle that the game_picture_rect hook installed in SetUp reports. A test sets it before
// report_screenshot_prepare, and all zeros stands for no rectangle.
Rect g_rect;

// What the upload posted.
struct Posted {
    static inline std::string type, body;
    static inline int status = 200;
    // Takes the place of the network. It copies type and body because the sender wipes and frees
    // its buffer afterwards. The copy goes by length, so zero bytes inside a JPEG or a replay
    // survive.
    static int post(const char* path, const char* content_type, const void* bytes, size_t length,
                    char* answer, size_t size) {
        EXPECT_STREQ(path, "/report");
        type = content_type;
        body.assign((const char*)bytes, length);
        snprintf(answer, size, "ok");
        return status;
    }
};

// Every body and log text freed was wiped first.
struct Freed {
    static inline int count = 0, dirty = 0;
    // Reads the whole buffer, so it has to be called after the wipe and before the memory goes
    // back. One byte other than zero makes the buffer dirty, and the scan stops there so that a
    // buffer counts once. The separate count lets a test tell "all wiped" from "not called at
    // all".
    static void seen(const void* bytes, size_t size) {
        count++;
        for (size_t i = 0; i < size; i++)
            if (((const uint8_t*)bytes)[i]) {
                dirty++;
                return;
            }
    }
};

// Runs the real send path from report_send_start to the post. SetUp puts Posted and Freed at its
// two ends, so a test prepares its input, calls send and then inspects what these two recorded.
class ReportSendTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The card's state is global. It is reset here and in TearDown, so a picture left by one
        // test is not attached in the next.
        report_card_reset_for_tests();
        g_rect = Rect{0, 0, 0, 0};
        menu_game_hooks.game_picture_rect = [](int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
            *x = g_rect.x, *y = g_rect.y, *w = g_rect.w, *h = g_rect.h;
        };
        // These are static members that outlive a test; without clearing, a send that posted
        // nothing would be judged by the body of the test before.
        Posted::type.clear();
        Posted::body.clear();
        Posted::status = 200;
        report_post_for_tests = Posted::post;
        Freed::count = Freed::dirty = 0;
        report_body_freed_for_tests = Freed::seen;
        // Points the saves at the fixture's own folder, which is why the tests put their replays
        // in its "replays" subfolder.
        snprintf(port_settings.saves_folder, sizeof port_settings.saves_folder, "%s", folder.path.c_str());
    }
    void TearDown() override {
        report_card_reset_for_tests();
        report_post_for_tests = nullptr;
        report_body_freed_for_tests = nullptr;
        MenuTest::TearDown();
    }
    // A window picture: colour inside the rectangle r, other outside it.
    static uint32_t* window(int w, int h, Rect r, uint32_t colour, uint32_t other) {
        uint32_t* p = (uint32_t*)malloc((size_t)w * h * 4);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                p[y * w + x] = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h ? colour : other;
        return p;
    }
    // The names of the body's parts in order ("shot.jpg" for a file part).
    static std::vector<std::string> parts(const std::string& body) {
        std::vector<std::string> out;
        for (size_t at = body.find("Content-Disposition: form-data; name=\""); at != std::string::npos;
             at = body.find("Content-Disposition: form-data; name=\"", at + 1)) {
            // The searched text is 38 characters long, so start is the first character of the name
            // and end its closing quote.
            const size_t start = at + 38, end = body.find('"', start);
            std::string name = body.substr(start, end - start);
            const size_t file = body.find("filename=\"", end);
            // In a file part the name is followed by a quote, a semicolon and a space, so
            // "filename" begins exactly 3 after end. A match farther on belongs to a later part,
            // and the field keeps its own name. The 10 skips filename=" itself.
            if (file == end + 3) name = body.substr(file + 10, body.find('"', file + 10) - file - 10);
            out.push_back(name);
        }
        return out;
    }
    void send(const char* text, int shot, int replay, int log_wanted) {
        // Waits for the send to finish before returning, so Posted and Freed can be read straight
        // after the call.
        report_send_start(text, shot, replay, log_wanted, 0, "training");
        report_send_wait();
    }
};

TEST_F(ReportSendTest, TheScreenshotIsCroppedToTheGamePictureAndAtMost1280Wide) {
    // A window size and the hook's rectangle, then the size expected. A width over 1280 is brought
    // down with the shape kept: 1440 x 1080 gives 1080 * 1280 / 1440 = 960. For 5000 x 3 the
    // height would be 0.77, and it must come out as 1, since an image needs at least one row.
    struct Case {
        int window_w, window_h;
        Rect rect;
        int width, height;
        const char* why;
    } cases[] = {
        {800, 600, {0, 0, 800, 600}, 800, 600, "kept as it is"},
        {1920, 1080, {240, 0, 1440, 1080}, 1280, 960, "the rectangle, scaled to 1280"},
        {1000, 500, {0, 0, 1440, 1080}, 1000, 500, "a rectangle larger than the window: the whole window"},
        {1000, 500, {-4, 0, 100, 100}, 1000, 500, "a rectangle outside: the whole window"},
        {2560, 1440, {0, 0, 0, 0}, 1280, 720, "no rectangle"},
        {100, 40, {0, 0, 100, 40}, 100, 40, "smaller than the thumbnail"},
        {1, 1, {0, 0, 1, 1}, 1, 1, "one pixel"},
        {5000, 3, {0, 0, 5000, 3}, 1280, 1, "far from 4:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Set before the call below, which gets the rectangle through the hook. window() paints
        // the same rectangle, so any pixel from outside the crop would show up as white.
        g_rect = c.rect;
        ASSERT_EQ(report_screenshot_prepare(window(c.window_w, c.window_h, c.rect, 0xFF336699, 0xFFFFFFFF),
                                            c.window_w, c.window_h),
                  1);
        static uint32_t thumb[REPORT_THUMB_WIDTH * REPORT_THUMB_HEIGHT];
        // The thumbnail is not there at once, so this asks up to 2000 times with a sleep of a
        // millisecond or more between tries. The array is static to keep it off the stack.
        for (int i = 0; i < 2000 && !report_thumbnail_take(thumb); i++)
            Sleep(1);
        int w = 0, h = 0, stride = 0;
        const uint8_t* image = report_scaled_image(&w, &h, &stride);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // Rows are padded to a multiple of four bytes: the one-pixel picture needs 3 bytes and
        // still takes at least 4. Code that walks the image must step by stride and not by w * 3.
        EXPECT_EQ(stride % 4, 0);
        // Colours are checked just where the crop applies. With the rectangle at x = -4 the whole
        // window is used, and it holds both colours.
        const bool inside = c.rect.w > 0 && c.rect.x >= 0 && c.rect.x + c.rect.w <= c.window_w &&
                            c.rect.y + c.rect.h <= c.window_h;
        if (inside) {
            // Only the game picture's pixels, in blue-green-red order; every thumbnail box has one.
            EXPECT_EQ(image[0], 0x99);
            EXPECT_EQ(image[1], 0x66);
            EXPECT_EQ(image[2], 0x33);
            // Thumbnail pixels keep the window's 32-bit form, unlike the three bytes per pixel of
            // the scaled image. Checking the first and the last shows that the picture fills the
            // whole box, even when it is only 100 x 40.
            EXPECT_EQ(thumb[0], 0xFF336699u);
            EXPECT_EQ(thumb[REPORT_THUMB_WIDTH * REPORT_THUMB_HEIGHT - 1], 0xFF336699u);
        }
        // Ends the case, so the next one starts without a picture. The pointer in image must not
        // be used after this.
        report_screenshot_drop();
    }
    EXPECT_EQ(report_screenshot_prepare(nullptr, 0, 0), 0);
    // As with the pictures above, the test does not free the block after handing it over, although
    // the call refuses it.
    EXPECT_EQ(report_screenshot_prepare((uint32_t*)malloc(4), 0, 10), 0) << "a window of width 0";
    report_card_open((uint32_t*)malloc(4), 1, 0, "title");
    // A picture of height 0 is no use either; the card opens all the same and marks its first
    // attachment with -1.
    EXPECT_EQ(report_card.attach[0], -1);
}

TEST_F(ReportSendTest, TheBodyHoldsItsPartsInOrderAndIsWipedBeforeItIsFreed) {
    CreateDirectoryA((folder / "replays").c_str(), nullptr);
    const std::string small_replay = "REPLAYBYTES";
    test_files::write(folder / "replays\\20261218-2130.vexareplay", small_replay);
    // One byte over 1 MiB (1,048,576). This file has a later date in its name than the small
    // replay and the .txt a later one still, so picking either would mean that the size or the
    // extension was not checked.
    test_files::write(folder / "replays\\20261219-0900.vexareplay", std::string(1048577, 'r'));
    test_files::write(folder / "replays\\20261219-1000.txt", "not a replay");
    char path[MAX_PATH + 32];
    ASSERT_EQ(report_newest_replay(path, sizeof path), 1);
    EXPECT_NE(strstr(path, "20261218-2130.vexareplay"), nullptr) << "the newest of at most 1 MiB";

    ASSERT_EQ(report_screenshot_prepare(window(64, 48, Rect{0, 0, 64, 48}, 0xFF808080, 0), 64, 48), 1);
    // Puts an address into the log, to be looked for in the body's log part below.
    log_line("report test: a peer at 10.1.2.3 answered");
    send("it desynced", 1, 1, 1);
    // rfind with position 0 matches at the very start or not at all, so this is a test for a
    // prefix.
    EXPECT_EQ(Posted::type.rfind("multipart/form-data; boundary=vexa-report-", 0), 0u);
    const std::string boundary = Posted::type.substr(Posted::type.find('=') + 1);
    // The fixed "vexa-report-" is 12 characters, and 16 more follow it.
    EXPECT_EQ(boundary.size(), 12u + 16u);
    EXPECT_EQ(parts(Posted::body), (std::vector<std::string>{"text", "version", "language", "where",
                                                             "shot.jpg", "replay.vexareplay", "log.txt"}));
    EXPECT_EQ(Posted::body.rfind("--" + boundary + "\r\n", 0), 0u);
    // The last delimiter is the boundary between two pairs of dashes and then a line end: 6
    // characters more than the boundary, hence the 6.
    EXPECT_EQ(Posted::body.substr(Posted::body.size() - boundary.size() - 6), "--" + boundary + "--\r\n");
    EXPECT_NE(Posted::body.find("name=\"language\"\r\n\r\nen\r\n"), std::string::npos);
    // FF D8 opens a JPEG. Finding it right after the blank line shows that the picture's bytes
    // follow the part's header with nothing between.
    EXPECT_NE(Posted::body.find("Content-Type: image/jpeg\r\n\r\n\xFF\xD8"), std::string::npos);
    EXPECT_NE(Posted::body.find("\r\n\r\n" + small_replay + "\r\n"), std::string::npos);
    EXPECT_NE(Posted::body.find("==== this session's log (port.log, its end) ====\n"), std::string::npos);
    EXPECT_NE(Posted::body.find("a peer at x.x.x.x answered"), std::string::npos);
    EXPECT_EQ(Posted::body.find("10.1.2.3"), std::string::npos);
    EXPECT_EQ(log.count("report: the screenshot made ("), 1);
    EXPECT_EQ(log.count("report: sent ("), 1);
    EXPECT_GE(Freed::count, 1);
    EXPECT_EQ(Freed::dirty, 0) << "the body may hold the session token";

    // Nothing wanted: the four fields alone.
    send("again", 0, 0, 0);
    EXPECT_EQ(parts(Posted::body), (std::vector<std::string>{"text", "version", "language", "where"}));

    // Signed in: the session token follows "where", and never reaches the log.
    const std::string token(64, 'c');
    snprintf(lobby_account.token, sizeof lobby_account.token, "%s", token.c_str());
    log.mark();
    // The screenshot is not prepared again: the one made before the first send is still held after
    // two sends, so shot.jpg is expected here too.
    send("signed in", 1, 1, 1);
    EXPECT_EQ(parts(Posted::body), (std::vector<std::string>{"text", "version", "language", "where", "token",
                                                             "shot.jpg", "replay.vexareplay", "log.txt"}));
    EXPECT_NE(Posted::body.find("name=\"token\"\r\n\r\n" + token + "\r\n"), std::string::npos);
    // The first and the last place found are the same, so the token occurs once. The log goes
    // along in this send, so its part is covered as well.
    EXPECT_EQ(Posted::body.find(token), Posted::body.rfind(token)) << "the token only in its own part";
    EXPECT_EQ(log.count(token), 0);
    EXPECT_EQ(Freed::dirty, 0);
    // The account is global; a token left here would add a "token" part to the sends of later
    // tests.
    SecureZeroMemory(lobby_account.token, sizeof lobby_account.token);
}

TEST_F(ReportSendTest, AScreenshotTooBigEvenAtTheLowestQualityIsLeftOut) {
    // 1280 is the widest size that is not scaled down. Scaling would average the noise and make
    // the JPEG much smaller, and it might then fit.
    const int w = 1280, h = 1024;
    uint32_t* noise = (uint32_t*)malloc((size_t)w * h * 4);
    uint32_t seed = 12345;
    for (int i = 0; i < w * h; i++) {
        // Unsigned arithmetic wraps without harm, and the fixed seed gives the same picture on
        // every run.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits become the colour, because the low bits of such a generator repeat
        // after short periods. Noise like this hardly compresses.
        noise[i] = 0xFF000000u | (seed >> 8);
    }
    g_rect = Rect{0, 0, w, h};
    ASSERT_EQ(report_screenshot_prepare(noise, w, h), 1);
    // The screenshot is asked for but must not hold up the report: the four fields are still
    // posted, and the reason goes to the log.
    send("noisy", 1, 0, 0);
    EXPECT_EQ(parts(Posted::body), (std::vector<std::string>{"text", "version", "language", "where"}));
    EXPECT_EQ(log.count("report: the screenshot could not be made ("), 1);
    const std::string text = log.since();
    const size_t at = text.find("could not be made (");
    ASSERT_NE(at, std::string::npos);
    // The searched text is 19 characters long, so atoi starts at the first digit of the size and
    // stops after the last.
    EXPECT_GT(atoi(text.c_str() + at + 19), 390) << "the size at quality 0.40, in KB";
}

TEST_F(ReportSendTest, TheJpegIsOneWholeFileAtEachQualityAndABadStrideGivesNone) {
    // The stride is exactly 40 * 3 = 120, already a multiple of 4. With no padding, the loop below
    // can fill the buffer in steps of three.
    const int w = 40, h = 30, stride = 120;
    std::vector<uint8_t> pixels((size_t)stride * h);
    for (int i = 0; i < stride * h; i += 3) {
        pixels[i] = 200; // blue
        pixels[i + 1] = 100;
        pixels[i + 2] = 50;
    }
    size_t size = 0;
    uint8_t* jpeg = report_jpeg(pixels.data(), w, h, stride, 0.85f, &size);
    ASSERT_NE(jpeg, nullptr);
    ASSERT_GT(size, 100u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    // FF D9 ends a JPEG. Having it in the last two bytes shows that size covers the whole file and
    // nothing after it.
    EXPECT_EQ(jpeg[size - 2], 0xFF);
    EXPECT_EQ(jpeg[size - 1], 0xD9);
    size_t low = 0;
    uint8_t* lower = report_jpeg(pixels.data(), w, h, stride, 0.40f, &low);
    EXPECT_NE(lower, nullptr);
    free(jpeg);
    free(lower);
    // 119 bytes cannot hold 40 pixels of three bytes. size still has the first JPEG's length here,
    // so the 0 expected below shows that a refusal resets it.
    EXPECT_EQ(report_jpeg(pixels.data(), w, h, w * 3 - 1, 0.85f, &size), nullptr) << "a stride too short";
    EXPECT_EQ(size, 0u);
}

TEST_F(ReportSendTest, TheLogsSectionsAppearOnlyWhenTheyHaveSomethingToAdd) {
    const char* ring = "\n==== its last lines (kept in memory) ====\n";
    const char* crash = "\n==== the last crash (crash.log) ====\n";
    size_t length = 0;
    // The text comes from malloc and the caller frees it.
    char* text = report_log_collect(&length);
    ASSERT_NE(text, nullptr);
    const char* head = "==== this session's log (port.log, its end) ====\n";
    EXPECT_EQ(strncmp(text, head, strlen(head)), 0);
    EXPECT_EQ(strstr(text, ring), nullptr) << "a short log is sent whole";
    EXPECT_EQ(strstr(text, crash), nullptr);
    free(text);
    // A log past 121,855 bytes is cut to its end and the lines kept in memory follow; a crash
    // report with no log two sessions back is added.
    for (int i = 0; i < 1400; i++)
        log_line("report test: filler line %04d %s", i, std::string(80, 'f').c_str());
    const std::string crash_path = folder / "crash.log";
    test_files::write(crash_path, "fault at step 3");
    ASSERT_EQ(crash_set_report_path(crash_path.c_str()), 1);
    text = report_log_collect(&length);
    ASSERT_NE(text, nullptr);
    const char* ring_at = strstr(text, ring);
    ASSERT_NE(ring_at, nullptr);
    // The file part is exactly 122,880 bytes (120 KiB) when cut. The filler is enough for that:
    // 1,400 lines of at least 111 bytes make 155,400.
    EXPECT_EQ(ring_at - text, (ptrdiff_t)(strlen(head) + 122880));
    const char* crash_at = strstr(text, crash);
    ASSERT_NE(crash_at, nullptr);
    // The comparison runs to the end of the text, so the crash section comes last and nothing
    // follows it.
    EXPECT_STREQ(crash_at + strlen(crash), "fault at step 3");
    // length leaves out the terminator, and there is no zero byte inside the text that would cut
    // it short.
    EXPECT_EQ(strlen(text), length);
    free(text);
}

TEST_F(ReportSendTest, TheRingFollowsAShortLogOnceTheLogStoppedWritingItsLines) {
    const char* ring = "\n==== its last lines (kept in memory) ====\n";
    const char* stop = "log: 20,000 lines";
    // Lines of two bytes: 20,000 of them stay far below the size that brings the ring anyway.
    for (int i = 0; i < LOG_FILE_LINE_CAP - 200; i++)
        log_line("r");
    // The file is read back next, so the lines have to be on disk first.
    log_flush();
    // The loop below needs to see the moment when the log stops. If the lines written before the
    // test had already reached the cap, there would be no change to watch.
    ASSERT_EQ(test_files::read(log_file_path()).find(stop), std::string::npos) << "the fixture's own lines";
    size_t length = 0;
    bool stopped = false;
    // The lines written before this test count toward the cap too, so the exact line is not known.
    // 400 single steps cover the 200 left open above with room to spare.
    for (int i = 0; i < 400 && !stopped; i++) {
        log_line("r");
        log_flush();
        stopped = test_files::read(log_file_path()).find(stop) != std::string::npos;
        char* text = report_log_collect(&length);
        ASSERT_NE(text, nullptr);
        // Checked in both directions at every step: no ring before the log's stop line is in the
        // file, and a ring from the first collection after it.
        EXPECT_EQ(strstr(text, ring) != nullptr, stopped) << "line " << i;
        free(text);
    }
    ASSERT_TRUE(stopped) << "the log's own line at its cap";
    log_line("report test: past the cap");
    char* text = report_log_collect(&length);
    ASSERT_NE(text, nullptr);
    const char* ring_at = strstr(text, ring);
    ASSERT_NE(ring_at, nullptr);
    EXPECT_LT(ring_at - text, 121855) << "the file part is short";
    EXPECT_NE(strstr(text, stop), nullptr);
    // Both searches give the first match. The same address from the start of the text and from the
    // ring's heading means that there is none before the heading.
    EXPECT_EQ(strstr(text, "past the cap"), strstr(ring_at, "past the cap"))
        << "the line past the cap is in the ring section alone";
    EXPECT_NE(strstr(ring_at, "report test: past the cap\n"), nullptr);
    free(text);
}

TEST_F(ReportSendTest, TheCrashSectionComesOnlyWhenTheCrashReportIsNewerThanTheLogTwoSessionsBack) {
    const char* crash = "\n==== the last crash (crash.log) ====\n";
    const std::string crash_path = folder / "crash.log";
    ASSERT_TRUE(test_files::write(crash_path, "fault at step 9"));
    ASSERT_EQ(crash_set_report_path(crash_path.c_str()), 1);
    std::string older = log_file_path();
    // Goes in before the last dot, so port.log becomes port.2.log. Searching from the end keeps a
    // dot in a folder's name out of it.
    older.insert(older.rfind('.'), ".2");
    // Write times as a count of seconds from a fixed day.
    auto set_time = [](const std::string& path, int seconds) {
        HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
        ULARGE_INTEGER t;
        // File times count units of 100 nanoseconds, 10,000,000 to a second; times 50 and 100 are
        // thus 500,000,000 units apart.
        t.QuadPart = 133800000000000000ull + (uint64_t)seconds * 10000000ull;
        FILETIME ft = {t.LowPart, t.HighPart};
        EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
        CloseHandle(h);
    };
    // The crash report must be strictly newer: 100 against 50 shows it, while 100 against 100 does
    // not. With no older log there is nothing to compare with, and it is shown.
    struct Case {
        int older_log; // -1: none; else its time
        int crash_time;
        bool shown;
    } cases[] = {{-1, 100, true}, {50, 100, true}, {100, 100, false}, {150, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.older_log);
        // Removes the file of the case before, since the case with -1 needs it absent.
        DeleteFileA(older.c_str());
        if (c.older_log >= 0) {
            ASSERT_TRUE(test_files::write(older, "the session two back"));
            // Set after the write, because writing gives the file the current time.
            set_time(older, c.older_log);
        }
        set_time(crash_path, c.crash_time);
        size_t length = 0;
        char* text = report_log_collect(&length);
        ASSERT_NE(text, nullptr);
        const char* at = strstr(text, crash);
        EXPECT_EQ(at != nullptr, c.shown);
        if (at) {
            EXPECT_STREQ(at + strlen(crash), "fault at step 9");
        }
        free(text);
    }
    DeleteFileA(older.c_str());
    // No crash report: no section, whatever the older log.
    DeleteFileA(crash_path.c_str());
    // The path is still registered with the crash module; the missing file alone must be enough to
    // leave the section out.
    size_t length = 0;
    char* text = report_log_collect(&length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(strstr(text, crash), nullptr);
    free(text);
}

TEST_F(ReportSendTest, MaskingHidesFoldersAndNamesAboveTheirLengths) {
    // The mask works in place, so a replacement must fit: <user> takes 6 characters and kenji has
    // 5, <pc> takes 4 and box has 3, and both names stay. kenjiro and boxy are long enough. Case
    // does not matter for names or folders.
    struct Case {
        const char* user;
        const char* computer;
        const char* in;
        const char* out;
    } cases[] = {
        {"kenji", "box", "user kenji on box", "user kenji on box"},
        {"kenjiro", "boxy", "user KENJIRO on boxy", "user <user> on <pc>"},
        {"kenjiro", "boxy", "C:\\Games\\Vexa Fight\\port.log", "<game>\\port.log"},
        {"kenjiro", "boxy", "C:\\Users\\kenjiro\\Saves", "<home>\\Saves"},
        {"kenjiro", "boxy", "mode 1.2.3.4 and peer 1.2.3.4", "mode 1.2.3.4 and peer x.x.x.x"},
    };
    snprintf(port_settings.game_folder, sizeof port_settings.game_folder, "c:\\games\\vexa fight");
    for (const Case& c : cases) {
        _putenv_s("USERNAME", c.user);
        _putenv_s("COMPUTERNAME", c.computer);
        _putenv_s("USERPROFILE", "C:\\Users\\kenjiro");
        std::string text = c.in;
        report_log_mask(text.data());
        // Compared as a C string: the masked text can be shorter, while text keeps its old size.
        EXPECT_STREQ(text.c_str(), c.out) << c.in;
    }
    port_settings.game_folder[0] = 0;
}

TEST_F(ReportSendTest, AFileIsReadWholeOrByItsEnd) {
    test_files::write(folder / "ten.txt", "0123456789");
    const std::string path = folder / "ten.txt";
    // The limit is inclusive: ten bytes pass at 10 and not at 9. With tail 0 a longer file is
    // refused, with tail 1 its last bytes are returned, so a limit of 4 gives "6789".
    struct Case {
        size_t limit;
        int tail;
        const char* bytes; // null: refused
    } cases[] = {
        {20, 0, "0123456789"}, {10, 0, "0123456789"}, {9, 0, nullptr}, {4, 1, "6789"}, {20, 1, "0123456789"}};
    for (const Case& c : cases) {
        // Starts at 99 so that a refusal has to set it to 0 itself.
        size_t length = 99;
        uint8_t* bytes = report_read_file_end(path.c_str(), c.limit, c.tail, &length);
        if (!c.bytes) {
            EXPECT_EQ(bytes, nullptr);
            EXPECT_EQ(length, 0u);
        } else {
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(std::string((const char*)bytes, length), c.bytes);
        }
        // Also reached with null after a refusal, which free accepts.
        free(bytes);
    }
    size_t length = 0;
    EXPECT_EQ(report_read_file_end((folder / "none.txt").c_str(), 10, 1, &length), nullptr);
}

} // namespace
