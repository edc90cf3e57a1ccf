// The sealed account file.
#include <gtest/gtest.h>

#include <windows.h>
#include <dpapi.h>

#include <string.h>

#include <string>
#include <vector>

#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_test.h"
#include "online/tests/online_test_support.h"
#include "base/file.h"

namespace {

// One report from the wipe hook, with the state of the bytes at the moment of the call.
struct Wiped {
    std::string what;
    bool zero;
};
std::vector<Wiped> wiped;

// The bytes are checked here and now, because the buffer may be gone by the time the test looks.
// The report counts as zero only if the whole length has been cleared before the hook is called.
void note_wiped(const void* bytes, size_t length, const char* what) {
    bool zero = true;
    for (size_t i = 0; i < length; i++)
        zero = zero && static_cast<const uint8_t*>(bytes)[i] == 0;
    wiped.push_back({what, zero});
}

// Each test gets its own folder for the account file, while the account in memory is global and
// has to be cleared by hand.
struct Account : testing::Test {
    online_test::Place place;
    // 64 characters, which with the terminator fill the 65 byte buffer used to read the token
    // back.
    const std::string token = std::string(32, 'a') + std::string(32, '7');
    std::string path() const { return place.folder / "online_account.bin"; }
    void SetUp() override {
        forget();
        wiped.clear();
    }
    // Done here as well as in the test, so that a test stopped by an ASSERT does not leave its
    // hook to the next one.
    void TearDown() override { lobby_test_hooks.wiped = nullptr; }
    // Plays a restart of the program: the account in memory is lost, the file stays. What is read
    // afterwards must come from the file.
    static void forget() {
        lobby_lock();
        memset(&lobby_account, 0, sizeof lobby_account);
        lobby_unlock();
    }
    // Puts an account in memory as a sign-in would, without touching the file;
    // lobby_account_write() has to follow for that.
    void keep(const char* login, const char* name, const std::string& t, int keep_flag) {
        lobby_lock();
        snprintf(lobby_account.login, sizeof lobby_account.login, "%s", login);
        snprintf(lobby_account.name, sizeof lobby_account.name, "%s", name);
        snprintf(lobby_account.token, sizeof lobby_account.token, "%s", t.c_str());
        lobby_account.keep = keep_flag;
        lobby_unlock();
    }
    // Seals text for the current Windows user, with extra entropy if given. The same entropy is
    // needed to unseal it, so a seal with a foreign one cannot be opened by the program. A failure
    // gives an empty string.
    static std::string seal(const std::string& text, const char* entropy) {
        DATA_BLOB in = {DWORD(text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))},
                  out = {};
        DATA_BLOB extra = {entropy ? DWORD(strlen(entropy)) : 0,
                           reinterpret_cast<BYTE*>(const_cast<char*>(entropy))};
        if (!CryptProtectData(&in, L"Vexa online account", entropy ? &extra : nullptr, nullptr, nullptr,
                              CRYPTPROTECT_UI_FORBIDDEN, &out))
            return "";
        // The system allocated the sealed bytes, so they are copied before LocalFree gives them
        // back.
        std::string sealed(reinterpret_cast<char*>(out.pbData), out.cbData);
        LocalFree(out.pbData);
        return sealed;
    }
    std::string unsealed() const {
        const std::string text = online_test::unseal_file(path());
        // A file that is there but gives no text gets a marker, so that a failed unseal is not
        // mistaken for a missing file.
        return text.empty() && test_files::exists(path()) ? "(not unsealed)" : text;
    }
};

TEST_F(Account, WithoutKeepTheThirdLineIsEmpty) {
    keep("ann", "Ann", token, 0);
    ASSERT_EQ(lobby_account_write(), 1);
    EXPECT_EQ(unsealed(), "ann\nAnn\n");
    forget();
    char login[16], name[16];
    // 0 means no token to sign in with; the login and name are filled in all the same.
    EXPECT_EQ(lobby_saved_account(login, name), 0);
    EXPECT_STREQ(login, "ann");
    EXPECT_STREQ(name, "Ann");
}

TEST_F(Account, WithKeepTheTokenComesBackSealedForTheUser) {
    keep("ann", "Ann", token, 1);
    ASSERT_EQ(lobby_account_write(), 1);
    EXPECT_EQ(unsealed(), "ann\nAnn\n" + token);
    EXPECT_EQ(test_files::read(path()).find(token), std::string::npos);
    forget();
    char login[16], name[16];
    EXPECT_EQ(lobby_saved_account(login, name), 1);
    char read_token[65];
    lobby_session_token(read_token, sizeof read_token);
    EXPECT_EQ(read_token, token);
}

TEST_F(Account, DeletedRemovesTheFileAndSignOutTheToken) {
    keep("ann", "Ann", token, 1);
    ASSERT_EQ(lobby_account_write(), 1);
    // Signing out rewrites the file without its third line and keeps the names for the next
    // sign-in.
    lobby_sign_out();
    EXPECT_EQ(unsealed(), "ann\nAnn\n");
    char login[16];
    EXPECT_EQ(lobby_saved_account(login, nullptr), 0);
    keep("ann", "Ann", token, 1);
    lobby_account_write();
    // A session the lobby no longer accepts drops the token just as signing out does.
    char text[] = "error\tsession";
    lobby_dispatch(text);
    EXPECT_EQ(unsealed(), "ann\nAnn\n");
    char deleted[] = "deleted";
    lobby_dispatch(deleted);
    EXPECT_FALSE(test_files::exists(path()));
    forget();
    EXPECT_EQ(lobby_saved_account(login, nullptr), 0);
    EXPECT_STREQ(login, "");
}

TEST_F(Account, ForeignOrSpoiltFilesAreIgnored) {
    const std::string text = "ann\nAnn\n" + token;
    const std::string cases[] = {
        seal(text, "another user's entropy"),
        seal(text, nullptr),
        std::string("not a sealed file at all"),
        std::string(),
    };
    std::string flipped = cases[1];
    // An empty string has no byte to flip, so a failed seal must stop the test here.
    ASSERT_FALSE(flipped.empty());
    // A single changed bit in the middle is enough, as the sealed data carries its own integrity
    // check.
    flipped[flipped.size() / 2] ^= 1;
    std::vector<std::string> spoilt = {cases[0], flipped, cases[2]};
    for (const std::string& bytes : spoilt) {
        ASSERT_TRUE(test_files::write(path(), bytes));
        forget();
        char login[16], name[16];
        EXPECT_EQ(lobby_saved_account(login, name), 0);
        EXPECT_STREQ(login, "");
    }
    ASSERT_TRUE(test_files::write(path(), cases[1]));
    forget();
    EXPECT_EQ(lobby_saved_account(nullptr, nullptr), 1); // the same text sealed plainly is taken
    // This one unseals properly, but without line feeds it cannot be split into login, name and
    // token.
    ASSERT_TRUE(test_files::write(path(), seal("no line feeds", nullptr)));
    forget();
    char login[16];
    EXPECT_EQ(lobby_saved_account(login, nullptr), 0);
    EXPECT_STREQ(login, "");
}

TEST_F(Account, AFailedWriteLeavesTheOldFile) {
    keep("ann", "Ann", token, 1);
    ASSERT_EQ(lobby_account_write(), 1);
    keep("ann", "Renamed", token, 1);
    // The new text is complete by the time of the move, so this failure tests the last step; the
    // one below fails earlier. Each is used up by one write, which is why the third write
    // succeeds.
    file_fail_for_tests(FILE_STEP_MOVE, 1);
    EXPECT_EQ(lobby_account_write(), 0);
    file_fail_for_tests(FILE_STEP_WRITE, 1);
    EXPECT_EQ(lobby_account_write(), 0);
    EXPECT_EQ(unsealed(), "ann\nAnn\n" + token);
    EXPECT_FALSE(test_files::exists(path() + ".new"));
    EXPECT_EQ(lobby_account_write(), 1);
    EXPECT_EQ(unsealed(), "ann\nRenamed\n" + token);
}

TEST_F(Account, TheUnsealedTextIsWipedAfterReading) {
    keep("ann", "Ann", token, 1);
    ASSERT_EQ(lobby_account_write(), 1);
    // Set after the write, so that only the wipes made while reading are recorded.
    lobby_test_hooks.wiped = note_wiped;
    forget();
    lobby_account_read();
    lobby_test_hooks.wiped = nullptr;
    int unsealed_wipes = 0;
    for (const Wiped& w : wiped) {
        EXPECT_TRUE(w.zero) << w.what;
        // Every wipe must have left zeros, but only the two buffers that held the unsealed text
        // are counted.
        unsealed_wipes += w.what == "unsealed account" || w.what == "account text";
    }
    EXPECT_EQ(unsealed_wipes, 2);
}

} // namespace
