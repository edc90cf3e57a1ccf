// The HTTP paths of the lobby's host against the stand-in lobby: the newest version, the
// replay upload the lobby asks for, the issue report and the stored replays.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/tests/online_test_support.h"
#include "shell/cfg.h"

namespace {

using online_test::Lobby;
using online_test::Place;
using online_test::TestClock;
using online_test::wait_until;

struct Http : testing::Test {
    Place place;
    Lobby lobby;
    void SetUp() override {
        // The account outlives a single test, so a token left by an earlier one would still be
        // there; the lock is held because the client's threads use it too.
        lobby_lock();
        memset(&lobby_account, 0, sizeof lobby_account);
        lobby_unlock();
        ASSERT_TRUE(lobby.start_lobby(place.folder));
        ASSERT_TRUE(lobby.account("ann", "pw", "Ann"));
        snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "%s",
                 lobby.address().c_str());
    }
    // One check: started once the previous one's thread has ended (a start does nothing while
    // it runs), its result once its line is there.
    int check(std::string* version) const {
        // Counted before the start, so that this check's line can be told from those of earlier
        // checks in the same test.
        const int lines = place.count("online: the newest");
        wait_until(
            [&] {
                // The start is repeated on each poll because one made while the previous thread
                // still runs is lost. Result 0 means a check is under way; the new line covers a
                // check so quick that it ended between two polls.
                lobby_update_check_start();
                return lobby_update_check_result(nullptr, 0) == 0 ||
                       place.count("online: the newest") > lines;
            },
            5000);
        int result = 0;
        wait_until(
            [&] {
                result = lobby_update_check_result(nullptr, 0);
                // Callers count the log line right after this returns, so the result alone is not
                // enough. If the check is still running after 20 s, the 0 goes back and matches
                // neither of the expected results, 1 and 255.
                return result != 0 && place.count("online: the newest") > lines;
            },
            20000);
        // Filled in beforehand to tell a call that writes an empty version (after a 404) from one
        // that leaves the buffer alone (after a 500).
        char text[64] = "unchanged";
        lobby_update_check_result(text, sizeof text);
        *version = text;
        return result;
    }
    std::string replay_file(const char* name, size_t size) const {
        std::string bytes;
        // The values run 3, 10, 17 and so on modulo 256 and repeat only after 256 bytes, so a
        // 1000-byte file holds every byte value, zero and line ends included, and a shifted or cut
        // upload would show.
        for (size_t i = 0; i < size; i++)
            bytes += char(i * 7 + 3);
        const std::string path = place.folder / name;
        test_files::write(path, bytes);
        return path;
    }
    int uploads() const { return lobby.count_events("upload"); }
    void ask(const char* id, int random_start, int match) const {
        char text[128];
        snprintf(text, sizeof text, "replay_ask\t%s\t%d\t%d", id, random_start, match);
        // Read before the ask is sent, since the change may come at once. Waiting for it means the
        // client has taken in a message before the test reports the replay as written.
        const uint32_t changes = lobby_changes();
        ASSERT_TRUE(lobby.control("/send", text));
        ASSERT_TRUE(wait_until([&] { return lobby_changes() != changes; }, 5000));
    }
};

TEST_F(Http, NewestVersion) {
    std::string version;
    // The line end and the control byte are dropped and the rest is cut to 31 characters: the 12
    // of the version and 19 of the 40 z's. The buffer in check has room for 64, so the cut is not
    // made there.
    ASSERT_TRUE(lobby.control("/update?status=200", "2026.12.08.1\r\n\x01" + std::string(40, 'z')));
    EXPECT_EQ(check(&version), 1);
    EXPECT_EQ(version, "2026.12.08.1" + std::string(19, 'z'));
    EXPECT_EQ(version.size(), 31u);
    // A 404 is a valid answer meaning that no version is published: the result is still 1, the
    // text is empty and the body is ignored.
    ASSERT_TRUE(lobby.control("/update?status=404", "whatever"));
    EXPECT_EQ(check(&version), 1);
    EXPECT_EQ(version, "");
    EXPECT_EQ(place.count("online: the newest published version is none (this one: 2026.12.07.2)"), 1);
    ASSERT_TRUE(lobby.control("/update?status=500", "x"));
    EXPECT_EQ(check(&version), 255);
    EXPECT_EQ(version, "unchanged");
    EXPECT_EQ(place.count("online: the newest version not known (the lobby's answer: 500)"), 1);
    // No HTTP status comes back from this address, so the log shows -1 in its place and the result
    // is 255 as for a 500.
    snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address,
             "ws://lobby.example-one.test:80");
    EXPECT_EQ(check(&version), 255);
    EXPECT_EQ(place.count("online: the newest version not known (the lobby's answer: -1)"), 1);
}

TEST_F(Http, AnAskAndAWrittenReplayMakeOneUpload) {
    TestClock clock;
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "pw", 1));
    const std::string path = replay_file("match3.vxr", 1000);
    // The ask and the written replay are matched by the pair of random start and match number,
    // here 77 and 3; the id only names the upload.
    ask("0123456789abcdef", 77, 3);
    lobby_replay_written(77, 3, path.c_str());
    ASSERT_TRUE(place.wait_for("online: match 3's replay sent to the lobby (1000 bytes): stored ", 10000));
    ASSERT_EQ(uploads(), 1);
    const std::string bytes = test_files::read(path);
    EXPECT_EQ(lobby.count_events("upload"), 1);
    int good = 0;
    // The whole event is compared, so the id, the content type, the size and each byte of the file
    // have to arrive unchanged.
    for (const online_test::Event& e : lobby.events())
        if (e.kind == "upload")
            good +=
                e.text == "0123456789abcdef good application/octet-stream 1000 " + online_test::hex(bytes);
    EXPECT_EQ(good, 1);
    lobby_replay_written(77, 3, path.c_str()); // the ask was used
    // An upload that must not happen gives nothing to wait for, so the test allows 300 ms for a
    // wrong one to show up.
    Sleep(300);
    EXPECT_EQ(uploads(), 1);

    ask("1111111111111111", 78, 4);
    // By the test clock the ask is eleven minutes old when its replay is written, which is too
    // old: the count stays at 1.
    TestClock::advance(11 * 60 * 1000);
    lobby_replay_written(78, 4, path.c_str());
    Sleep(300);
    EXPECT_EQ(uploads(), 1);

    // Two asks for the same match are both kept, and each written replay uses up one. The first
    // two calls bring the total to 2 and then 3, and the third finds no ask left.
    ask("2222222222222222", 79, 5);
    ask("3333333333333333", 79, 5);
    lobby_replay_written(79, 5, path.c_str());
    ASSERT_TRUE(wait_until([&] { return uploads() == 2; }, 10000));
    lobby_replay_written(79, 5, path.c_str());
    ASSERT_TRUE(wait_until([&] { return uploads() == 3; }, 10000));
    lobby_replay_written(79, 5, path.c_str());
    Sleep(300);
    EXPECT_EQ(uploads(), 3);
    lobby_replay_written(79, 0, path.c_str()); // match 0 is no match
}

TEST_F(Http, UploadsThatCannotGo) {
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "pw", 1));
    // One byte more than 64 KiB (65536), refused by size before anything is sent; the -1 at the
    // end of the log line stands where the lobby's status would be.
    const std::string big = replay_file("big.vxr", 65537);
    ask("0123456789abcdef", 1, 1);
    lobby_replay_written(1, 1, big.c_str());
    EXPECT_TRUE(
        place.wait_for("online: match 1's replay not sent to the lobby (too big; 65537 bytes; -1 )", 10000));
    // With no file to read, the size in the log is -1 as well.
    ask("0123456789abcdef", 1, 2);
    lobby_replay_written(1, 2, (place.folder / "missing.vxr").c_str());
    EXPECT_TRUE(place.wait_for(
        "online: match 2's replay not sent to the lobby (its file could not be read; -1 bytes; -1 )", 10000));
    // Only the token is cleared and the connection stays up, so the next ask still arrives but the
    // upload has no session to go with.
    lobby_lock();
    memset(lobby_account.token, 0, sizeof lobby_account.token);
    lobby_unlock();
    const std::string small = replay_file("small.vxr", 30);
    ask("0123456789abcdef", 1, 3);
    lobby_replay_written(1, 3, small.c_str());
    EXPECT_TRUE(
        place.wait_for("online: match 3's replay not sent to the lobby (no session; 30 bytes; -1 )", 10000));
    EXPECT_EQ(uploads(), 0);
}

TEST_F(Http, ReportAndStoredReplay) {
    char answer[64];
    const std::string body = "--x\r\nContent-Disposition: form-data; name=\"text\"\r\n\r\nhello\r\n--x--\r\n";
    // The capacity of 4 includes the terminating zero, so three characters of the answer are kept
    // and the status is unaffected.
    EXPECT_EQ(
        lobby_http_post("/report", "multipart/form-data; boundary=x", body.data(), body.size(), answer, 4),
        200);
    EXPECT_STREQ(answer, "tha");
    int reports = 0;
    for (const online_test::Event& e : lobby.events())
        reports +=
            e.kind == "report" && e.text == "multipart/form-data; boundary=x " + std::to_string(body.size());
    EXPECT_EQ(reports, 1);
    // The length is given because the text has a zero byte after VXR, where a plain literal would
    // end: 4 bytes and the 12 of the rest make 16.
    const std::string stored = std::string("VXR\0stored bytes", 16);
    ASSERT_TRUE(lobby.control("/replay_store?id=00ff00ff00ff00ff", stored));
    char bytes[64];
    size_t length = 0;
    EXPECT_EQ(lobby_http_get("/replay/00ff00ff00ff00ff", bytes, sizeof bytes, &length), 200);
    EXPECT_EQ(std::string(bytes, length), stored);
    // A short buffer cuts the body to its 5 bytes and still reports 200; length is the number of
    // bytes written, with no terminator.
    EXPECT_EQ(lobby_http_get("/replay/00ff00ff00ff00ff", bytes, 5, &length), 200);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(lobby_http_get("/replay/1234123412341234", bytes, sizeof bytes, &length), 404);
    // A line break in the content type would add a header line to the request, so the call is
    // refused with -1, as is a path without its leading slash below.
    EXPECT_EQ(lobby_http_post("/report", "text/plain\r\nX-Injected: 1", "x", 1, answer, sizeof answer), -1);
    EXPECT_EQ(lobby_http_get("no-slash", bytes, sizeof bytes, &length), -1);
}

// A redirect is a failed request, whatever its status and wherever it points: the lobby's host
// is asked, the place it names never (neither plain nor secure on another host).
TEST_F(Http, ARedirectIsAFailedRequest) {
    Lobby plain, secure;
    ASSERT_TRUE(plain.start_lobby(place.folder, false, 0, "127.0.0.2"));
    ASSERT_TRUE(secure.start_lobby(place.folder, true));
    const std::string stored = std::string("VXR\0stored bytes", 16);
    // Both places could serve the replay and the version, so a redirect that was followed would
    // end in a 200 and be noticed.
    for (const Lobby* other : {&plain, &secure}) {
        ASSERT_TRUE(other->control("/replay_store?id=00ff00ff00ff00ff", stored));
        ASSERT_TRUE(other->control("/update?status=200", "2026.12.09.1"));
    }
    const std::string places[] = {"http://127.0.0.2:" + std::to_string(plain["lobby"]),
                                  "https://127.0.0.2:" + std::to_string(secure["lobby"])};
    const char* const paths[] = {"/update/latest", "/replay/00ff00ff00ff00ff", "/report"};
    for (const std::string& to : places) {
        for (const int status : {301, 302, 303, 307, 308}) {
            const std::string code = std::to_string(status);
            SCOPED_TRACE(to + " " + code);
            for (const char* path : paths)
                ASSERT_TRUE(lobby.control(std::string("/redirect?path=") + path + "&status=" + code +
                                          "&to=" + to + path));
            // Each status is used for both places, so its line is already in the log on the second
            // round; only the increase counts.
            const int unknown =
                place.count("online: the newest version not known (the lobby's answer: " + code + ")");
            std::string version;
            EXPECT_EQ(check(&version), 255);
            EXPECT_EQ(place.count("online: the newest version not known (the lobby's answer: " + code + ")"),
                      unknown + 1);
            char bytes[64];
            size_t length = 0;
            const std::string fetch_line = "online: GET /replay/00ff00ff00ff00ff: the lobby answered " +
                                           code + ", a redirect, which is not followed";
            const int fetch_lines = place.count(fetch_line);
            // The get and the post hand back the redirect's own status, while the version check
            // turns it into 255.
            EXPECT_EQ(lobby_http_get("/replay/00ff00ff00ff00ff", bytes, sizeof bytes, &length), status);
            EXPECT_EQ(place.count(fetch_line), fetch_lines + 1);
            char answer[16];
            EXPECT_EQ(lobby_http_post("/report", "text/plain", "x", 1, answer, sizeof answer), status);
        }
    }
    int asked = 0;
    for (const online_test::Event& e : lobby.events())
        asked += e.kind == "http" && (e.text == "GET /update/latest" ||
                                      e.text == "GET /replay/00ff00ff00ff00ff" || e.text == "POST /report");
    EXPECT_EQ(asked, 2 * 5 * 3) << "the lobby's host was asked each time";
    EXPECT_TRUE(plain.events().empty()) << "nothing reached 127.0.0.2";
    EXPECT_TRUE(secure.events().empty()) << "nothing reached 127.0.0.2 over TLS";
    // Both places answer when asked straight.
    EXPECT_EQ(online_test::http("127.0.0.2", plain["lobby"], "GET", "/replay/00ff00ff00ff00ff", ""), 200);
    // The client itself now fetches from the secure place, which shows that TLS to that host works
    // and was not what kept the redirects from arriving.
    snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "%s",
             secure.address(true).c_str());
    char bytes[64];
    size_t length = 0;
    EXPECT_EQ(lobby_http_get("/replay/00ff00ff00ff00ff", bytes, sizeof bytes, &length), 200);
    // One event each for the direct requests, so these lobbies do record what reaches them and the
    // empty lists above mean something.
    EXPECT_EQ(plain.events().size(), 1u);
    EXPECT_EQ(secure.events().size(), 1u);
}

} // namespace
