// The updater on its own: the command line and the restart's, the manifest's rules, the notes'
// picking and RTF, and the install with undo against files held open.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "shell/tests/test_files.h"
#include "updater/upd.h"

namespace {

// The pointers aim into the strings of words themselves, so words must outlive the result and must
// not be resized meanwhile. The list has no closing null pointer as a real argv has, so callers
// pass its size along with it.
std::vector<wchar_t*> arguments(std::vector<std::wstring>& words) {
    std::vector<wchar_t*> out;
    for (std::wstring& w : words)
        out.push_back(w.data());
    return out;
}

// Each row gives a command line and the whole state expected in upd_run after it. An unknown
// option is skipped and the next one still read, a value option with nothing after it leaves its
// field empty, and the language word is matched without regard to case. Too long a value has two
// outcomes: a 300-character folder makes the line bad, while a 40-character --from is only left
// empty and the --finish after it still counts.
TEST(UpdaterOptions, ValuesFlagsAndALastValueOptionIgnored) {
    struct Case {
        std::vector<std::wstring> words;
        const char *server, *folder, *from, *game_server;
        unsigned long wait;
        int japanese, language_given, finish, no_window, no_start, notes_mode, bad;
    } cases[] = {
        {{L"u"}, "", "", "", "", 0, 0, 0, 0, 0, 0, 0, 0},
        {{L"u", L"--server", L"ws://127.0.0.1:5000", L"--wait", L"1234", L"--finish", L"--no-window"},
         "ws://127.0.0.1:5000",
         "",
         "",
         "",
         1234,
         0,
         0,
         1,
         1,
         0,
         0,
         0},
        {{L"u", L"--language", L"JAPANESE", L"--from", L"2026.01.01.1", L"--unknown", L"--no-start"},
         "",
         "",
         "2026.01.01.1",
         "",
         0,
         1,
         1,
         0,
         0,
         1,
         0,
         0},
        {{L"u", L"--language", L"english", L"--game-server", L"ws://127.0.0.1:7000"},
         "",
         "",
         "",
         "ws://127.0.0.1:7000",
         0,
         0,
         1,
         0,
         0,
         0,
         0,
         0},
        {{L"u", L"--folder", L"C:\\game", L"--server"}, "", "C:\\game", "", "", 0, 0, 0, 0, 0, 0, 0, 0},
        {{L"u", L"--notes", L"2026.11.08"}, "", "", "", "", 0, 0, 0, 0, 0, 0, 1, 0},
        {{L"u", L"--folder", std::wstring(300, L'a')}, "", "", "", "", 0, 0, 0, 0, 0, 0, 0, 1},
        {{L"u", L"--from", std::wstring(40, L'1'), L"--finish"}, "", "", "", "", 0, 0, 0, 1, 0, 0, 0, 0},
    };
    // The loop takes a plain reference, not a const one, because arguments() needs writable
    // strings.
    for (Case& c : cases) {
        SCOPED_TRACE(c.words.size());
        // The options are written into the one global upd_run, so without this reset a flag set by
        // one row would still stand in the next.
        upd_reset();
        std::vector<wchar_t*> argv = arguments(c.words);
        // The return value and bad_option say the same thing in opposite senses: 0 is returned
        // exactly where the row expects bad to be 1.
        EXPECT_EQ(upd_read_options((int)argv.size(), argv.data()), c.bad ? 0 : 1);
        EXPECT_STREQ(upd_run.server, c.server);
        EXPECT_STREQ(upd_run.folder, c.folder);
        EXPECT_STREQ(upd_run.from, c.from);
        EXPECT_STREQ(upd_run.game_server, c.game_server);
        EXPECT_EQ(upd_run.wait_id, c.wait);
        EXPECT_EQ(upd_run.japanese, c.japanese);
        EXPECT_EQ(upd_run.language_given, c.language_given);
        EXPECT_EQ(upd_run.finish, c.finish);
        EXPECT_EQ(upd_run.no_window, c.no_window);
        EXPECT_EQ(upd_run.no_start, c.no_start);
        EXPECT_EQ(upd_run.notes_mode, c.notes_mode);
        EXPECT_EQ(upd_run.bad_option, c.bad);
    }
}

// The rows set the result of a run by hand and look at what the game would be started with. A
// failure after --finish adds --no-finish, and notes add --notes-shown only when there was no
// failure. A game server holding a space or a quote is left out altogether, while the rest of the
// line is still built and the call still returns 1.
TEST(UpdaterOptions, TheRestartLineCarriesOnlyWhatTheRunEarned) {
    struct Case {
        const char* game_server;
        int finish;
        const char* failure;
        bool notes;
        const wchar_t* tail; // after the quoted program
    } cases[] = {
        {"", 0, "", false, L""},
        {"", 1, "a file is in use", false, L" --no-finish"},
        {"", 1, "", true, L" --notes-shown"},
        {"", 0, "a file came damaged", true, L""},
        {"ws://127.0.0.1:7341", 0, "", false, L" --online-server ws://127.0.0.1:7341"},
        {"ws://127.0.0.1:7341 --evil", 0, "", false, L""}, // refused: never unquoted on the line
        {"ws://a\"b", 0, "", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game_server);
        upd_reset();
        snprintf(upd_run.folder, sizeof upd_run.folder, "C:\\game");
        snprintf(upd_run.game_server, sizeof upd_run.game_server, "%s", c.game_server);
        snprintf(upd_run.failure, sizeof upd_run.failure, "%s", c.failure);
        upd_run.finish = c.finish;
        if (c.notes) upd_run.notes = strdup("## 1\n- x");
        wchar_t line[1024];
        // The size is counted in wchar_t, not in bytes. The check is an ASSERT because line has no
        // starting value and must not be read if the call did not fill it.
        ASSERT_EQ(upd_game_command_line(line, 1024), 1);
        EXPECT_EQ(std::wstring(line), std::wstring(L"\"C:\\game\\VEXA+.exe\"") + c.tail);
    }
    // The last row leaves a folder and a game server behind; clearing them keeps the next test
    // independent of this one.
    upd_reset();
}

// The English text is itself the key of the lookup, so rewording a failure where it is raised,
// without changing the table, would make it show in English to Japanese players. The loop catches
// that for the texts listed here: a text not found comes back unchanged, which is what
// EXPECT_STRNE refuses.
TEST(UpdaterTexts, EveryFailureTextHasItsJapaneseAndUnknownTextsStay) {
    upd_reset();
    const char* const failures[] = {"no connection to the server",
                                    "nothing is published yet",
                                    "a file came damaged",
                                    "the game did not close",
                                    "a file could not be written",
                                    "a file is in use",
                                    "the server's list of files is damaged",
                                    "the game is not in this folder"};
    upd_run.japanese = 1;
    for (const char* f : failures)
        EXPECT_STRNE(upd_text(f), f) << f;
    EXPECT_STREQ(upd_text("The game was left as it was."), "ゲームは元のままです。");
    EXPECT_STRNE(upd_text("Some files could not be put back; the next update will repair them."),
                 "Some files could not be put back; the next update will repair them.");
    // A text without an entry is handed back as it is, so a caller has something to show in either
    // case.
    EXPECT_STREQ(upd_text("not in the table"), "not in the table");
    upd_run.japanese = 0;
    EXPECT_STREQ(upd_text("a file is in use"), "a file is in use");
}

// ---- The manifest.

std::string digest_of(char c) {
    // A SHA-256 digest is 32 bytes, hence 64 hexadecimal digits; one repeated digit is enough
    // here, as parsing has no file to compare it with.
    return std::string(64, c);
}

// Names, size and digest are pasted in as raw JSON text with nothing escaped. That lets a row pass
// an escape of its own, a size with quotes round it or a number too large for 64 bits, but a row
// that wants a valid backslash in the JSON must write the escape itself.
std::string manifest_of(const std::string& version, const std::vector<std::string>& names,
                        const std::string& size = "10", const std::string& digest = digest_of('a')) {
    std::string text = "{\"version\": \"" + version + "\",\r\n \"files\": [";
    // The comma goes before every entry but the first, so an empty list of names gives a
    // well-formed empty array, which the "no file" row relies on.
    for (size_t i = 0; i < names.size(); i++)
        text += std::string(i ? "," : "") + "\n  {\"name\": \"" + names[i] + "\", \"size\": " + size +
                ", \"sha256\": \"" + digest + "\"}";
    return text + "]}";
}

// The refused names are those Windows would not keep as written or would lead elsewhere: device
// names in any case, also with an extension or as a folder, and parts with a space or a dot at
// their end, which Windows strips, so that "name." would land on "name". Parts starting with a dot
// or a space, empty parts and a fourth '/' are refused too. COM0 and CONSOLE show that the device
// check matches the whole part and not just its start.
TEST(UpdaterManifest, NamesTheFolderCanKeepApartAreTakenTheRestDamageTheList) {
    struct Case {
        const char* name;
        bool taken;
    } cases[] = {
        {"VEXA+.exe", true},
        {"data/ASSETS/textures.pak", true},
        {"a b/c-d/e_f+.bin", true},
        {"a/b/c/d", true},
        {"a/b/c/d/e", false}, // four '/'
        {"/data/x", false},
        {"data/.hidden", false},
        {".x", false},
        {"data//x", false},
        {"data /x", false},
        {"data/ x", false},
        {"data/x ", false},
        {" x", false},
        {"data\\x", false},
        {"C:x", false},
        {"data/", false},
        {"x\\\"y", false}, // an escaped quote
        {"CON", false},
        {"data/nul.txt", false},
        {"Com7.dll", false},
        {"lpt1/x", false},
        {"COM0", true},
        {"CONSOLE", true},
        {"name.", false},
        {"dir./x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        upd_reset();
        EXPECT_EQ(upd_parse_manifest(manifest_of("2026.11.08", {c.name}).c_str()), c.taken);
        // A refused list must also leave no entry behind, so the count is checked along with the
        // result.
        EXPECT_EQ(upd_run.file_count, c.taken ? 1 : 0);
        EXPECT_EQ(std::string(upd_run.failure), c.taken ? "" : "the server's list of files is damaged");
    }
}

TEST(UpdaterManifest, VersionCountSizeAndDigestRules) {
    std::vector<std::string> names64, names65;
    // The first 64 names go to names64 and only "f64" to names65; the insert below then puts the
    // 64 in front, so names65 runs from f0 to f64 in order.
    for (int i = 0; i < 65; i++)
        (i < 64 ? names64 : names65).push_back("f" + std::to_string(i));
    names65.insert(names65.begin(), names64.begin(), names64.end());
    // The rows sit on both sides of each limit: 64 files pass and 65 do not, a version of 31
    // characters passes and one of 32 does not, and 18446744073709551615, which is 2^64 - 1, is
    // the largest size that fits. Two names that differ only in case are one file on Windows, so
    // they damage the list.
    struct Case {
        const char* what;
        std::string text;
        bool taken;
    } cases[] = {
        {"64 files", manifest_of("2026.11.08", names64), true},
        {"65 files", manifest_of("2026.11.08", names65), false},
        {"31-character version", manifest_of(std::string(31, '1'), {"a"}), true},
        {"32-character version", manifest_of(std::string(32, '1'), {"a"}), false},
        {"version with a backslash", manifest_of("2026\\\\11", {"a"}), false},
        {"empty version", manifest_of("", {"a"}), false},
        {"no files key",
         "{\"version\": \"1\", \"name\": \"a\", \"size\": 1, \"sha256\": \"" + digest_of('a') + "\"}", false},
        {"no file", manifest_of("1", {}), false},
        {"largest size", manifest_of("1", {"a"}, "18446744073709551615"), true},
        {"size past 64 bits", manifest_of("1", {"a"}, "18446744073709551616"), false},
        {"size not a number", manifest_of("1", {"a"}, "\"ten\""), false},
        {"digest 63", manifest_of("1", {"a"}, "10", std::string(63, 'a')), false},
        {"two names equal but for case", manifest_of("1", {"Data/X.pak", "data/x.PAK"}), false},
        {"an 80-character name", manifest_of("1", {std::string(80, 'n')}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        upd_reset();
        EXPECT_EQ(upd_parse_manifest(c.text.c_str()), c.taken);
    }
    // The full list is parsed once more on a clean state, because the rows above look only at the
    // result. Entries keep the manifest's order, so index 63 holds "f63".
    upd_reset();
    ASSERT_TRUE(upd_parse_manifest(manifest_of("2026.11.08", names64).c_str()));
    EXPECT_EQ(upd_run.file_count, 64);
    EXPECT_STREQ(upd_run.newest, "2026.11.08");
    EXPECT_STREQ(upd_run.files[63].name, "f63");
    EXPECT_EQ(upd_run.files[0].size, 10u);
}

// The install keeps a replaced file under its ".old" name and writes a download under its
// ".download" name: a list where another file has one of those names would have the updater
// overwrite or delete that file, so it is damaged.
TEST(UpdaterManifest, NoListedNameIsAnotherFilesKeptOrDownloadName) {
    // Names are compared without regard to case, and a folder on the way counts as well:
    // "a.bin.old/inside" needs a folder exactly where a.bin would be kept. A name clashes only
    // through a listed file: "a.bin.old" alone passes, and so does "a.old.download" beside "a",
    // whose own two names are "a.old" and "a.download". For "a.bin/inside" the suffix goes on the
    // end of the whole path, so "a.bin.old" is free.
    struct Case {
        std::vector<std::string> names;
        bool taken;
    } cases[] = {
        {{"a.bin", "a.bin.old"}, false},
        {{"a.bin.download", "a.bin"}, false},
        {{"Data/A.bin", "data/a.BIN.Old"}, false},
        {{"a.bin", "a.bin.old/inside"}, false},
        {{"a.bin", "a.bin.DOWNLOAD/inside"}, false},
        {{"a.old", "a.old.download"}, false},
        {{"a.bin.old"}, true},
        {{"a.bin", "a.bin.older"}, true},
        {{"a.bin", "a.old"}, true},
        {{"a.bin", "b/a.bin.old"}, true},
        {{"a", "a.old.download"}, true},
        {{"a.bin/inside", "a.bin.old"}, true},
    };
    for (const Case& c : cases) {
        // The first and last names identify the row; a row with one name shows it twice.
        SCOPED_TRACE(c.names[0] + " " + c.names.back());
        upd_reset();
        EXPECT_EQ(upd_parse_manifest(manifest_of("2026.11.08", c.names).c_str()), c.taken);
        EXPECT_EQ(std::string(upd_run.failure), c.taken ? "" : "the server's list of files is damaged");
    }
    upd_reset();
}

TEST(UpdaterManifest, RequestPathsEscapePlusAndSpaceAndAreNeverCut) {
    char path[UPD_REQUEST_MAX];
    upd_file_request_path("data/a b+c.pak", path);
    EXPECT_STREQ(path, "/update/file/data/a%20b%2Bc.pak");
    // 79 is one less than the 80-character name the manifest test refuses, and a plus grows to
    // three characters, so this is the worst case for the buffer: 13 for "/update/file/" and 237
    // for the name make 250, and the closing zero makes 251. UPD_REQUEST_MAX must not go below
    // that.
    const std::string pluses(79, '+');
    upd_file_request_path(pluses.c_str(), path);
    EXPECT_EQ(strlen(path), 13u + 3 * 79);
    std::string want = "/update/file/";
    for (int i = 0; i < 79; i++)
        want += "%2B";
    EXPECT_EQ(std::string(path), want);
}

// A plain scheme, ws or http, is taken only for this computer's own names, in any case; other
// hosts need wss, https or no scheme, which counts as encrypted. The port defaults to 80 or 443 by
// that choice, and a path after the port is dropped.
TEST(UpdaterManifest, OnlyThisComputerIsReachedWithoutEncryption) {
    struct Case {
        const char* address;
        bool taken;
        const char* host;
        int port, secure;
    } cases[] = {
        {"ws://127.0.0.1:5000", true, "127.0.0.1", 5000, 0},
        {"http://localhost", true, "localhost", 80, 0},
        {"http://LocalHost:81/x", true, "LocalHost", 81, 0},
        {"ws://lobby.example.invalid", false, "", 0, 0},
        {"http://updates.example.invalid:80", false, "", 0, 0},
        {"wss://lobby.example.invalid", true, "lobby.example.invalid", 443, 1},
        {"lobby.example.invalid:8443", true, "lobby.example.invalid", 8443, 1},
        {"https://127.0.0.1:9", true, "127.0.0.1", 9, 1},
        {"ws://", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        char host[128] = "";
        // Secure starts at -1, a value no row expects, so a call that forgets to set it cannot
        // pass for an unencrypted one.
        int port = 0, secure = -1;
        EXPECT_EQ(upd_server_address(c.address, host, sizeof host, &port, &secure), c.taken ? 1 : 0);
        // A refused address promises nothing about the outputs; the host and port in those rows
        // only fill the columns.
        if (!c.taken) continue;
        EXPECT_STREQ(host, c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(secure, c.secure);
    }
}

// ---- The notes.

TEST(UpdaterNotes, ThePlayersVersionPicksTheNewerSections) {
    // The sections run from newest to oldest, which the picking depends on: it keeps what stands
    // above the heading of the player's version.
    const char notes[] = "## 2026.11.30\n- newest\n\n## 2026.11.08\n- middle\n\n## 2026.10.01\n- oldest\n";
    struct Case {
        const char* from;
        // When from matches a heading, the sections above it are kept, without the blank lines at
        // their end. When it is empty or matches none, only the top section is kept. "2026.11.0"
        // is the start of a real heading but must not match it, so the whole version is compared.
        const char* kept;
    } cases[] = {
        {"2026.10.01", "## 2026.11.30\n- newest\n\n## 2026.11.08\n- middle"},
        {"2026.11.08", "## 2026.11.30\n- newest"},
        {"2026.11.0", "## 2026.11.30\n- newest"}, // not a heading of its own
        {"", "## 2026.11.30\n- newest"},
        {"2025.01.01", "## 2026.11.30\n- newest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        upd_reset();
        snprintf(upd_run.from, sizeof upd_run.from, "%s", c.from);
        upd_pick_notes(notes);
        ASSERT_NE(upd_run.notes, nullptr);
        EXPECT_STREQ(upd_run.notes, c.kept);
    }
    upd_reset();
    // With no heading at all there is nothing to show, and that is a null pointer rather than an
    // empty string.
    upd_pick_notes("no headings here");
    EXPECT_EQ(upd_run.notes, nullptr);
}

// Resets upd_run first, so anything a test set before the call is gone. The RTF comes back as a C
// string the caller must free; it is copied into a std::string and freed here, and a null result
// turns into an empty string.
std::string rtf_of(const char* notes, int japanese = 0) {
    upd_reset();
    upd_run.japanese = japanese;
    upd_run.notes = strdup(notes);
    char* rtf = upd_notes_to_rtf();
    std::string out = rtf ? rtf : "";
    free(rtf);
    return out;
}

// The RTF of the lines after the document's head.
std::string body_of(const std::string& rtf) {
    // The head ends at the first "\cf1" after "\viewkind4". The search starts from there, and the
    // last character, the brace closing the document, is cut off without being looked at, so the
    // test checks it separately.
    const std::string head_end = "\\cf1";
    const size_t at = rtf.find("\\viewkind4");
    const size_t from = rtf.find(head_end, at) + head_end.size();
    return rtf.substr(from, rtf.size() - from - 1);
}

TEST(UpdaterNotes, TheRtfOfHeadingsSubHeadingsBulletsAndLeads) {
    // The part shared by first-level bullets stops before the text colour, because a bullet with a
    // lead goes on with a group in colour 3 and returns to colour 1 after it, while one without
    // goes straight to colour 1.
    const std::string bullet =
        "\\pard\\li360\\fi-240\\tx360\\sb0\\sa60{\\f3\\fs18\\cf4 \\u9670?}\\tab \\f0\\fs23";
    struct Case {
        const char* name;
        const char* notes;
        std::string body;
    } cases[] = {
        {"heading", "## 2026.11.08",
         "\\pard\\sb0\\sa60\\f1\\fs36\\cf2\\b Changelist for version 2026.11.08\\b0\\par\n"},
        {"second heading has room", "## 2\n## 1",
         "\\pard\\sb0\\sa60\\f1\\fs36\\cf2\\b Changelist for version 2\\b0\\par\n"
         "\\pard\\sb330\\sa60\\f1\\fs36\\cf2\\b Changelist for version 1\\b0\\par\n"},
        {"sub-heading", "Fixes:\n- one",
         "\\pard\\sb210\\sa60\\f1\\fs27\\cf3\\b Fixes\\b0\\par\n" + bullet + "\\cf1 one\\par\n"},
        {"sub-heading before another drops", "First:\nSecond:\nplain",
         "\\pard\\sb210\\sa60\\f1\\fs27\\cf3\\b Second\\b0\\par\n\\pard\\li0\\fi0\\sb0\\sa60\\f0\\fs23\\cf1 "
         "plain\\par\n"},
        {"sub-heading last drops", "plain\nTail:", "\\pard\\li0\\fi0\\sb0\\sa60\\f0\\fs23\\cf1 plain\\par\n"},
        {"lead", "- Word: the rest", bullet + "{\\cf3\\b Word:}\\cf1  the rest\\par\n"},
        {"no lead after a full stop", "- Fixed. Then: more", bullet + "\\cf1 Fixed. Then: more\\par\n"},
        {"no lead in a time", "- At 12:30 the match", bullet + "\\cf1 At 12:30 the match\\par\n"},
        {"second level", "  - inner",
         "\\pard\\li720\\fi-240\\tx720\\sb0\\sa60{\\f3\\fs18\\cf4 \\u9671?}\\tab \\f0\\fs23\\cf1 "
         "inner\\par\n"},
        {"escapes", "a\\b{c}\td", "\\pard\\li0\\fi0\\sb0\\sa60\\f0\\fs23\\cf1 a\\\\b\\{c\\} d\\par\n"},
        {"wide characters", "\xe2\x97\x86 \xe8\x80\x80 \xef\xbf\xbd",
         "\\pard\\li0\\fi0\\sb0\\sa60\\f0\\fs23\\cf1 \\u9670? \\u-32768? \\u-3?\\par\n"},
        {"blank lines and trailing spaces drop", "\r\n  \nx  \r\n",
         "\\pard\\li0\\fi0\\sb0\\sa60\\f0\\fs23\\cf1 x\\par\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rtf = rtf_of(c.notes);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the head. It stops the test on failure, since cutting the body out
        // of a text without a head means nothing.
        ASSERT_EQ(rtf.rfind("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil ", 0), 0u) << rtf;
        EXPECT_NE(rtf.find("{\\f2\\fnil\\fcharset128 Yu Gothic UI;}{\\f3\\fnil Segoe UI Symbol;}}"),
                  std::string::npos);
        EXPECT_NE(
            rtf.find(
                "{\\colortbl;\\red222\\green222\\blue222;\\red255\\green206\\blue48;\\red255\\green255"
                "\\blue255;\\red214\\green166\\blue10;}\\viewkind4\\uc1\\pard\\sa0\\sb180\\f0\\fs23\\cf1"),
            std::string::npos);
        EXPECT_EQ(body_of(rtf), c.body);
        EXPECT_EQ(rtf.back(), '}');
    }
    // Japanese: the table's heading through the same escapes, its colon dropped, and its sizes.
    const std::string ja = rtf_of("## 2026.11.08\n- x", 1);
    // The Japanese heading uses font 2 at size 30 where the English one has font 1 at size 36. Its
    // word goes through the same numeric escapes, while the version stays plain text.
    EXPECT_NE(
        ja.find(
            "\\pard\\sb0\\sa60\\f2\\fs30\\cf2\\b \\u12496?\\u12540?\\u12472?\\u12519?\\u12531?2026.11.08"),
        std::string::npos)
        << ja;
    // The full-width colon is U+FF1A, 65306, which is written as 65306 - 65536 = -230.
    EXPECT_EQ(ja.find("\\u-230?\\b0"), std::string::npos) << "the full-width colon is dropped";
}

TEST(UpdaterNotes, AtMost2048LinesAreShown) {
    std::string notes;
    // Counting starts at 0, so the 2048 lines allowed are line0 to line2047, and 52 of the 2100
    // must be missing.
    for (int i = 0; i < 2100; i++)
        notes += "line" + std::to_string(i) + "\n";
    const std::string rtf = rtf_of(notes.c_str());
    // The space before and the \par after pin the search to a whole line.
    EXPECT_NE(rtf.find(" line2047\\par"), std::string::npos);
    EXPECT_EQ(rtf.find(" line2048\\par"), std::string::npos);
    upd_reset();
}

// ---- The install.

struct GameFolder : test_files::TempFolder {
    // The base class comes first and supplies path; only then is upd_run cleared and pointed at
    // it. Since upd_run is global, two of these must not be alive at once. The flag folder_is_game
    // is set by hand, as no step of these tests looks for the game.
    GameFolder() : test_files::TempFolder("game") {
        upd_reset();
        snprintf(upd_run.folder, sizeof upd_run.folder, "%s", path.c_str());
        upd_run.folder_is_game = 1;
    }
    ~GameFolder() { upd_reset(); }
    // Adds an entry as the manifest would, with '/' in the name, and clears the slot first so that
    // no flag such as old_kept is carried over. There is no check against the size of files; the
    // tests add four at most.
    void add(const char* name, bool to_download) {
        UpdFile& f = upd_run.files[upd_run.file_count++];
        f = UpdFile{};
        snprintf(f.name, sizeof f.name, "%s", name);
        f.to_download = to_download;
    }
};

// Holds a file open without sharing on a thread of its own for ms.
struct Holder {
    std::thread worker;
    HANDLE opened = INVALID_HANDLE_VALUE;
    Holder(const std::string& path, int ms) {
        // The file is opened here and not in the thread, so it is surely held once the constructor
        // returns. Share mode 0 keeps others from opening, renaming or deleting it until the
        // handle is closed.
        opened = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // The thread uses the object through this, so a Holder must stay where it was built; the
        // test keeps it behind a unique_ptr.
        worker = std::thread([this, ms] {
            Sleep(ms);
            CloseHandle(opened);
        });
    }
    // Waits for the full time even if the install gave up sooner, so the handle is closed before
    // anything reads the file again.
    ~Holder() { worker.join(); }
};

// The same update runs three times against real time: a file held for 3 seconds must be waited
// out, one held for 8 must make the install give up and undo. The held pack is listed after the
// program and the new file, so its failure has earlier entries to take back. An entry with
// to_download off must stay untouched in either outcome.
TEST(UpdaterInstall, NewReplacedAndHeldFiles) {
    struct Case {
        const char* what;
        int hold_ms; // the second file's target held open without sharing
        bool installed;
    } cases[] = {{"nothing held", 0, true}, {"held about 3 s", 3000, true}, {"held 8 s", 8000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        CreateDirectoryA((game / "data").c_str(), nullptr);
        test_files::write(game / "VEXA+.exe", "old program");
        test_files::write(game / "data\\held.pak", "old pack");
        test_files::write(game / "kept.txt", "not in the update");
        test_files::write(game / "VEXA+.exe.download", "new program");
        test_files::write(game / "data\\held.pak.download", "new pack");
        test_files::write(game / "data\\new.bin.download", "a new file");
        game.add("VEXA+.exe", true);
        game.add("data/new.bin", true);
        game.add("data/held.pak", true);
        game.add("kept.txt", false);
        snprintf(upd_run.newest, sizeof upd_run.newest, "2026.11.08");
        bool ok;
        {
            // The inner block ends the holder before the checks; otherwise reading held.pak below
            // could fail because the test itself still had it open.
            std::unique_ptr<Holder> holder;
            if (c.hold_ms) holder = std::make_unique<Holder>(game / "data\\held.pak", c.hold_ms);
            ok = upd_install();
        }
        EXPECT_EQ(ok, c.installed);
        EXPECT_EQ(test_files::read(game / "kept.txt"), "not in the update");
        // No ".old" file may remain either way: success deletes the kept files, and undo moves
        // them back to their own names. The new file had nothing to keep in the first place.
        for (const char* name : {"VEXA+.exe.old", "data\\held.pak.old", "data\\new.bin.old"})
            EXPECT_FALSE(test_files::exists(game / name)) << name;
        if (c.installed) {
            EXPECT_EQ(test_files::read(game / "VEXA+.exe"), "new program");
            EXPECT_EQ(test_files::read(game / "data\\held.pak"), "new pack");
            EXPECT_EQ(test_files::read(game / "data\\new.bin"), "a new file");
            for (const char* name :
                 {"VEXA+.exe.download", "data\\held.pak.download", "data\\new.bin.download"})
                EXPECT_FALSE(test_files::exists(game / name)) << name;
            EXPECT_STREQ(upd_run.failure, "");
        } else {
            EXPECT_EQ(test_files::read(game / "VEXA+.exe"), "old program");
            EXPECT_EQ(test_files::read(game / "data\\held.pak"), "old pack");
            EXPECT_FALSE(test_files::exists(game / "data\\new.bin")) << "a new file is taken away again";
            EXPECT_STREQ(upd_run.failure, "a file is in use");
            // Going back completely is a different result from failing with files left over, which
            // the next test brings about.
            EXPECT_EQ(upd_run.undo_incomplete, 0);
        }
    }
}

TEST(UpdaterInstall, AnOldFileThatCannotBePutBackIsKeptAndSaidSo) {
    GameFolder game;
    // The old file was kept; a folder now stands in its target's place, which no file replaces.
    test_files::write(game / "a.bin.old", "old a");
    CreateDirectoryA((game / "a.bin").c_str(), nullptr);
    game.add("a.bin", true);
    // Set by hand, as if an install had already moved the old file aside; undo is then called
    // directly, without upd_install.
    upd_run.files[0].old_kept = 1;
    // Replaces the wait with one that returns at once, so repeated tries cost no time. The test
    // above cannot do this, since there a real handle has to be released while the install waits.
    upd_run.sleep_ms = [](unsigned) {};
    upd_undo_install();
    EXPECT_EQ(upd_run.undo_incomplete, 1);
    // The flag must stay set, as it records that the old content still lies under the ".old" name.
    EXPECT_EQ(upd_run.files[0].old_kept, 1);
    EXPECT_EQ(test_files::read(game / "a.bin.old"), "old a") << "the only copy stays";
    RemoveDirectoryA((game / "a.bin").c_str());
}

} // namespace
