// The report card: opening, moving, typing, pasting, sending and the answers' statuses.
#include <windows.h>

#include <string>

#include "menus/report.h"
#include "menus/report_card.h"
#include "menus/tests/menu_fixture.h"

namespace {

// The upload's answer as the tests give it, with what was posted.
struct PostDouble {
    // The posting function has no object of its own, so its answer and its count live in statics,
    // which SetUp puts back to a successful upload before each test.
    static inline int status = 200;
    static inline std::string answer = "ok";
    // Raised while the upload runs beside the test, so it is read after report_send_wait, or where
    // no upload was started.
    static inline int posts = 0;
    static inline HANDLE hold = nullptr; // when set, the upload waits for it
    static int post(const char*, const char*, const void*, size_t, char* out, size_t size) {
        posts++;
        // The limit of ten seconds lets the upload end even if a test never sets the event.
        if (hold) WaitForSingleObject(hold, 10000);
        snprintf(out, size, "%s", answer.c_str());
        return status;
    }
};

// Drives the card frame by frame through the fixture's fake keys, pads and clock, with uploads
// answered by PostDouble. The clock moves only when a test moves it, 16 ms for a helper's frame,
// so timed behaviour does not depend on the machine's speed.
class ReportCardTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        report_card_reset_for_tests();
        PostDouble::status = 200;
        PostDouble::answer = "ok";
        PostDouble::posts = 0;
        PostDouble::hold = nullptr;
        report_post_for_tests = PostDouble::post;
    }
    // The card is reset while the fixture is still up, and the base class goes last because the
    // card was built on it.
    void TearDown() override {
        report_card_reset_for_tests();
        report_post_for_tests = nullptr;
        MenuTest::TearDown();
    }
    // Opens without a picture, which makes the screenshot attachment unavailable.
    void open(const char* where = "training") { report_card_open(nullptr, 0, 0, where); }
    // A card frame with nothing held (what was held at the opening or an action is let go),
    // one with these raw bits held, then one with nothing held.
    void press(uint32_t keys) {
        // A key that stays held acts once, so the empty frame first is what makes the next one
        // count as a new press.
        MenuTestInput::keys = 0;
        MenuTestInput::now += 16;
        report_card_frame(1);
        MenuTestInput::keys = keys;
        MenuTestInput::now += 16;
        report_card_frame(1);
        MenuTestInput::keys = 0;
        MenuTestInput::now += 16;
        report_card_frame(1);
    }
    // One card frame with these raw bits held.
    void hold(uint32_t keys) {
        MenuTestInput::keys = keys;
        MenuTestInput::now += 16;
        report_card_frame(1);
    }
    // The upload finished and its answer seen by the card.
    void answered() {
        // Waiting alone changes nothing on the card: the result is taken over in a frame, so one
        // has to follow.
        report_send_wait();
        MenuTestInput::now += 16;
        report_card_frame(1);
    }
    void type(const char* bytes) {
        // The cast keeps bytes from 0x80 up positive where char is signed.
        for (const char* p = bytes; *p; p++)
            report_card_char((unsigned char)*p);
    }
};

TEST_F(ReportCardTest, OpeningWhileOpenKeepsTheCardAsItIs) {
    open("training");
    report_card_set_text("it froze", 0);
    // Reading the sounds also empties the list, so the check below sees only what the second
    // opening played.
    sounds();
    // Room for 2 x 2 pixels of four bytes. The card takes ownership even when it refuses the
    // opening, so the test must not free it.
    uint32_t* picture = (uint32_t*)malloc(16);
    report_card_open(picture, 2, 2, "menu"); // freed, nothing else
    EXPECT_STREQ(report_card.where, "training");
    EXPECT_STREQ(report_card.text, "it froze");
    EXPECT_EQ(report_card.attach[0], -1) << "the first card had no picture";
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(log.count("report: the card opened ("), 1);
}

// Only status 200 with an answer beginning with "ok" counts as sent: "fine" with 200 and "ok" with
// 500 both give the general message. Any failure keeps the text so that the player can try again.
// The row with status 0 stands for a send refused before any upload.
TEST_F(ReportCardTest, SendingShowsTheAnswersStatusAndKeepsTheTextUnlessSent) {
    const char* general = "The report could not be sent. Check your connection and try again.";
    struct Case {
        const char* text;
        int status;
        const char* answer;
        const char* shown;
        int error;
        const char* text_after;
    } cases[] = {
        {"   ", 0, "", "Write what happened first.", 1, "   "},
        {"lag spike", 200, "ok saved", "Sent. Thank you.", 0, ""},
        {"lag spike", 429, "", "Too many reports today. Please try again tomorrow.", 1, "lag spike"},
        {"lag spike", 413, "", "The report is too big to send.", 1, "lag spike"},
        {"lag spike", 200, "fine", general, 1, "lag spike"},
        {"lag spike", 500, "ok", general, 1, "lag spike"},
        {"lag spike", -1, "", general, 1, "lag spike"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.status));
        report_card_reset_for_tests();
        PostDouble::posts = 0;
        PostDouble::status = c.status;
        PostDouble::answer = c.answer;
        open();
        report_card_set_text(c.text, REPORT_ROW_SEND);
        // Drops the opening's sounds, so that the lists below hold the send's own.
        sounds();
        hold(0);
        hold(RAW_ENTER); // the upload may answer before the next frame
        if (c.status) {
            EXPECT_STREQ(report_card.status, "Sending...");
            // This read empties the list, so after a failed upload the error sound is the only one
            // left for the last check.
            EXPECT_EQ(sounds(), std::vector<std::string>{"common 146"});
            answered();
            EXPECT_EQ(PostDouble::posts, 1);
        } else {
            EXPECT_EQ(PostDouble::posts, 0);
            // A refused send moves the selection back to the text, where something has to be
            // written.
            EXPECT_EQ(report_card.row, REPORT_ROW_TEXT);
        }
        EXPECT_STREQ(report_card.status, c.shown);
        EXPECT_EQ(report_card.status_is_error, c.error);
        EXPECT_STREQ(report_card.text, c.text_after);
        EXPECT_EQ(report_card.sending, 0);
        EXPECT_TRUE(report_card_is_open());
        // Text made of blanks alone gets here without the sending sound, so one error sound is
        // expected in both ways of failing.
        if (c.error) {
            EXPECT_EQ(sounds(), std::vector<std::string>{"common 147"});
        }
    }
}

TEST_F(ReportCardTest, ASentCardIgnoresInputClosesAfterOneAndAHalfSecondsAndReopensEmpty) {
    open();
    report_card_set_text("desync in round 2", REPORT_ROW_SEND);
    press(RAW_ENTER);
    answered();
    ASSERT_STREQ(report_card.status, "Sent. Thank you.");
    sounds();
    press(RAW_LEFT);
    press(RAW_BACKSPACE);
    EXPECT_TRUE(report_card_is_open()) << "back does nothing while the close time runs";
    EXPECT_TRUE(sounds().empty());
    // The clock is set from the card's own close time: one millisecond before it the card is still
    // open, and at exactly that time it closes.
    MenuTestInput::now = report_card.close_time - 1;
    report_card_frame(1);
    EXPECT_TRUE(report_card_is_open());
    MenuTestInput::now++;
    report_card_frame(1);
    EXPECT_FALSE(report_card_is_open());
    open();
    // The accepted report's text was cleared, so nothing of it returns.
    EXPECT_STREQ(report_card.text, "");
    EXPECT_STREQ(report_card.status, "");
}

TEST_F(ReportCardTest, BackWhileSendingClosesTheCardAndTheUploadGoesOn) {
    // A manual-reset event, not yet set, keeps the upload inside PostDouble::post while the card
    // is worked on.
    PostDouble::hold = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    PostDouble::status = 429;
    open();
    report_card_set_text("crash on select", REPORT_ROW_SEND);
    press(RAW_ENTER);
    // Three frames have passed since the key, and the upload is still waiting.
    ASSERT_EQ(report_card.sending, 1);
    sounds();
    press(RAW_BACKSPACE);
    EXPECT_FALSE(report_card_is_open());
    EXPECT_EQ(sounds(), std::vector<std::string>{"common 147"});
    // The order matters: the upload is released, then waited for, and only then is the handle
    // closed, since the upload may still be waiting on it.
    SetEvent(PostDouble::hold);
    report_send_wait();
    CloseHandle(PostDouble::hold);
    PostDouble::hold = nullptr;
    EXPECT_EQ(PostDouble::posts, 1);
    // The line is logged though the answer was 429 and the card was already closed.
    EXPECT_EQ(log.count("report: sent ("), 1);
    open();
    // A frame is where an upload's result reaches the card, so the old one would appear here if it
    // were kept.
    report_card_frame(1);
    EXPECT_STREQ(report_card.status, "") << "the old result is not shown";
    // The upload was not accepted, so the text is still there for another try.
    EXPECT_STREQ(report_card.text, "crash on select");
}

// Rows 1 to 3 are the attachments, with -1 for unavailable, 0 for off and 1 for on; only -1 is
// skipped. With {1, -1, 0}, down from row 1 passes row 2 and stops at 3, which is merely off. Rows
// 4 and 5 are Send and Close side by side: down stays on either, and up from 5 goes to 3, not 4.
// There is no wrapping at the ends.
TEST_F(ReportCardTest, MovesSkipUnavailableAttachments) {
    struct Case {
        int attach[3];
        int from, direction, to;
    } cases[] = {
        {{1, 1, 1}, 0, 1, 1},   {{1, 1, 1}, 3, 1, 4},   {{1, 1, 1}, 4, 1, 4},    {{1, 1, 1}, 5, 1, 5},
        {{1, 1, 1}, 5, -1, 3},  {{1, 1, 1}, 4, -1, 3},  {{1, 1, 1}, 1, -1, 0},   {{1, 1, 1}, 0, -1, 0},
        {{1, -1, 0}, 1, 1, 3},  {{1, -1, 0}, 3, -1, 1}, {{-1, -1, -1}, 0, 1, 4}, {{-1, -1, -1}, 5, -1, 0},
        {{-1, 1, -1}, 0, 1, 2}, {{-1, 1, -1}, 2, 1, 4},
    };
    for (const Case& c : cases) {
        // The attachments are set after the opening, because opening sets them itself.
        open();
        for (int i = 0; i < 3; i++)
            report_card.attach[i] = c.attach[i];
        report_card.row = c.from;
        sounds();
        report_card_move(c.direction);
        EXPECT_EQ(report_card.row, c.to) << c.from << " " << c.direction;
        // A move that ends where it began makes no sound.
        EXPECT_EQ(sounds().size(), c.to != c.from ? 1u : 0u);
        // Needed before the next case, as opening an open card would leave it as it is.
        report_card_close();
    }
}

TEST_F(ReportCardTest, ButtonsSwitchAttachmentsPickButtonsAndFocusTheField) {
    open();
    report_card.attach[0] = 1;  // a screenshot
    report_card.attach[1] = -1; // no replay
    press(RAW_DOWN);
    EXPECT_EQ(report_card.row, REPORT_ROW_SCREENSHOT);
    // Right and Enter both switch the attachment: 1 to 0 here, then back to 1.
    press(RAW_RIGHT);
    EXPECT_EQ(report_card.attach[0], 0);
    press(RAW_ENTER);
    EXPECT_EQ(report_card.attach[0], 1);
    // An unavailable row cannot be switched on, even when selected.
    report_card.row = REPORT_ROW_REPLAY;
    press(RAW_LEFT);
    press(RAW_ENTER);
    EXPECT_EQ(report_card.attach[1], -1);
    report_card.row = REPORT_ROW_SEND;
    // On the two buttons left and right move between them instead of switching.
    press(RAW_RIGHT);
    EXPECT_EQ(report_card.row, REPORT_ROW_CLOSE);
    press(RAW_LEFT);
    EXPECT_EQ(report_card.row, REPORT_ROW_SEND);
    // A held button acts once.
    report_card.row = REPORT_ROW_TEXT;
    MenuTestInput::keys = RAW_ENTER;
    for (int i = 0; i < 3; i++)
        report_card_frame(1);
    EXPECT_EQ(report_card.focused, 1);
    // While typing only up and down of the keyboard act: Backspace is the field's own key.
    MenuTestInput::keys = RAW_BACKSPACE;
    report_card_frame(1);
    EXPECT_EQ(report_card.focused, 1);
    // Down leaves the field and moves on in one press, from the text to the first available
    // attachment.
    press(RAW_DOWN);
    EXPECT_EQ(report_card.focused, 0);
    EXPECT_EQ(report_card.row, REPORT_ROW_SCREENSHOT);
    // A controller's back leaves the field, then closes the card.
    report_card_set_cursor(0, 0);
    // Frames with nothing held, so that the controller's button counts as a new press.
    press(0);
    // The same bit that is ignored from the keyboard while typing acts when it comes from a
    // controller. Its use also turns the prompts to the controller's.
    MenuTestInput::pads = RAW_BACKSPACE;
    report_card_frame(1);
    MenuTestInput::pads = 0;
    report_card_frame(1);
    EXPECT_EQ(report_card.focused, 0);
    EXPECT_EQ(report_card.pad_prompts, 1);
    EXPECT_TRUE(report_card_is_open());
    // With the field already left, the second press closes the card.
    MenuTestInput::pads = RAW_BACKSPACE;
    report_card_frame(1);
    MenuTestInput::pads = 0;
    EXPECT_FALSE(report_card_is_open());
}

TEST_F(ReportCardTest, TypedCharactersEditTheFieldOnlyWhileItIsFocused) {
    open();
    // The character is consumed though the field is not focused, so it changes nothing here.
    EXPECT_EQ(report_card_char('a'), 1) << "the open card takes every character";
    EXPECT_STREQ(report_card.text, "");
    report_card_set_cursor(0, 0);
    // The control codes 0x01 and 0x7F are dropped and the backspace removes the "b", which leaves
    // "ac".
    type("ab\x01\x7F\bc");
    EXPECT_STREQ(report_card.text, "ac");
    // Characters arrive in the system's code page. The byte 0xE9 is "é" only in some of them, so
    // the check runs under 1252, where it becomes two bytes of UTF-8.
    if (GetACP() == 1252) {
        report_card_char(0xE9);
        EXPECT_STREQ(report_card.text, "ac\xC3\xA9");
    }
    // Escape as a character leaves the field but keeps the card open.
    report_card_char(27);
    EXPECT_EQ(report_card.focused, 0);
    const std::string kept = report_card.text;
    report_card_char('z');
    EXPECT_EQ(report_card.text, kept) << "no typing outside the field";
    // An error status goes at the next edit.
    report_card_set_text(" ", 0);
    // Blank text is refused at once, which sets an error status without an upload.
    report_card_send();
    ASSERT_EQ(report_card.status_is_error, 1);
    report_card_set_cursor(1, 1);
    report_card_char('x');
    EXPECT_STREQ(report_card.status, "");
    // Enter leaves the field and sends.
    report_card_char(13);
    EXPECT_EQ(report_card.focused, 0);
    EXPECT_EQ(report_card.sending, 1);
    // The upload has to end before TearDown takes the posting function away.
    report_send_wait();
    report_card_close();
    EXPECT_EQ(report_card_char('a'), 0) << "a closed card takes nothing";
}

// Two limits apply, 1,000 code points and 3,096 bytes, and whichever is reached first stops the
// text. Typing "xy" after 999 letters keeps the "x" and drops the "y".
TEST_F(ReportCardTest, TheTextStopsAtItsCodePointAndByteLimits) {
    open();
    report_card_set_text(std::string(999, 'w').c_str(), 0);
    report_card_set_cursor(999, 999);
    type("xy");
    EXPECT_EQ(strlen(report_card.text), 1000u);
    EXPECT_EQ(report_card.text[999], 'x');
    // 800 four-byte characters are too many bytes; 1,200 letters too many code points.
    std::string wide;
    for (int i = 0; i < 800; i++)
        wide += "\xF0\x9F\x98\x80";
    report_card_set_text(wide.c_str(), 0);
    // 800 characters would take 3,200 bytes; 774 whole ones fill 3,096 exactly, so none is split.
    EXPECT_EQ(strlen(report_card.text), 3096u);
    report_card_set_text(std::string(1200, 'w').c_str(), 0);
    EXPECT_EQ(strlen(report_card.text), 1000u);
}

TEST_F(ReportCardTest, APasteTurnsLineEndsAndTabsIntoSingleSpaces) {
    // The CR LF pair must become one space, not two. The control codes 0x01 and 0x7F vanish
    // without one, which joins "five" and "six", and the surrogate pair becomes a single four-byte
    // character.
    const wchar_t clip[] = L"one\r\ntwo\rthree\nfour\tfive\x01six\x7F!\xD83D\xDE00";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The size takes in the terminating zero, which this clipboard format needs.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof clip);
    memcpy(GlobalLock(g), clip, sizeof clip);
    GlobalUnlock(g);
    // From here the system owns the memory, so it is not freed.
    SetClipboardData(CF_UNICODETEXT, g);
    CloseClipboard();
    open();
    report_card_set_cursor(0, 0);
    // Sets the high bit of the Control key in this thread's key state, so that V is taken as a
    // paste; it is let go again right after.
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    EXPECT_EQ(report_card_key('V'), 1);
    state[VK_CONTROL] = 0;
    SetKeyboardState(state);
    EXPECT_STREQ(report_card.text, "one two three four fivesix!\xF0\x9F\x98\x80");
}

TEST_F(ReportCardTest, TheThumbnailIsRegisteredOnceReadyAndFreedOnClose) {
    uint32_t* picture = (uint32_t*)malloc(64 * 48 * 4);
    for (int i = 0; i < 64 * 48; i++)
        picture[i] = 0xFF204060;
    // The card owns the picture from here on.
    report_card_open(picture, 64, 48, "title");
    EXPECT_EQ(report_card.attach[0], 1);
    // The thumbnail is not ready at the opening. Frames are run with real pauses until its handle
    // appears, 500 at most, so that a failure ends the test instead of hanging it.
    for (int i = 0; i < 500 && !report_card.thumbnail; i++) {
        Sleep(1);
        report_card_frame(0);
    }
    ASSERT_NE(report_card.thumbnail, 0);
    int32_t w = 0, h = 0;
    // Copied so that the picture can still be asked for after the card is closed.
    const int32_t handle = report_card.thumbnail;
    ui_picture_size(handle, &w, &h);
    EXPECT_EQ(w, REPORT_THUMB_WIDTH);
    EXPECT_EQ(h, REPORT_THUMB_HEIGHT);
    report_card_close();
    ui_picture_size(handle, &w, &h);
    // The width held the thumbnail's size before the call, so 0 shows that the handle no longer
    // names a picture.
    EXPECT_EQ(w, 0);
}

} // namespace
