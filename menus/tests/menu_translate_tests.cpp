// The translation table and its lookup.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <set>
#include <string>

#include "menus/menu_translate.h"
#include "base/cfg.h"

namespace {

struct Language {
    explicit Language(int japanese) : saved(port_settings.japanese) { port_settings.japanese = japanese; }
    ~Language() { port_settings.japanese = saved; }
    int saved;
};

TEST(MenuTranslate, EnglishGivesTheSamePointerPresentOrAbsent) {
    Language english(0);
    const char* present = "Options";
    const char* absent = "A text no page shows";
    EXPECT_EQ(menu_translate(present), present);
    EXPECT_EQ(menu_translate(absent), absent);
    EXPECT_EQ(menu_translate(nullptr), nullptr);
}

TEST(MenuTranslate, JapaneseFindsTheFirstRowOfAKeyAndKeepsAbsentTexts) {
    Language japanese(1);
    // "Back" is doubled (the menu's back and the direction): the first row always answers.
    EXPECT_STREQ(menu_translate("Back"), "戻る");
    EXPECT_STREQ(menu_translate("Mode"), "画面モード");
    EXPECT_STREQ(menu_translate("SETTINGS"), "設定");
    EXPECT_STREQ(menu_translate("Resume"), "ゲームに戻る");
    EXPECT_STREQ(menu_translate("Off"), "オフ");
    EXPECT_STREQ(menu_translate("Select"), "決定");
    const char* absent = "A text no page shows";
    EXPECT_EQ(menu_translate(absent), absent);
    EXPECT_EQ(menu_translate_callback("Yes"), menu_translate("Yes"));
}

TEST(MenuTranslate, ATranslatedFormatFillsItsPlaceholder) {
    Language japanese(1);
    char text[64];
    snprintf(text, sizeof text, menu_translate("Slot %d"), 3);
    EXPECT_STREQ(text, "スロット3");
    // The save card's question is made in English first: each slot's question is a key.
    snprintf(text, sizeof text, "Save to slot %d?", 3);
    EXPECT_STREQ(menu_translate(text), "スロット3にセーブしますか？");
}

TEST(MenuTranslate, KeysDifferingInCaseAreDifferentKeys) {
    Language japanese(1);
    EXPECT_STRNE(menu_translate("Options"), "Options");
    EXPECT_STRNE(menu_translate("OPTIONS"), "OPTIONS");
    const char* lower = "options";
    EXPECT_EQ(menu_translate(lower), lower) << "no row has it in lower case";
    // "Mode" (the display's) and "MODE" (the room's) are two rows with texts of their own.
    EXPECT_STREQ(menu_translate("Mode"), "画面モード");
    EXPECT_STREQ(menu_translate("MODE"), "モード");
}

// The table as the pages rely on it: its 721 rows in their order, the doubled keys where they
// stand, the longest key, and Japanese for every row.
TEST(MenuTranslate, TheTableHoldsItsRowsInOrder) {
    ASSERT_EQ(menu_translation_count, 721);
    const MenuTranslation* t = menu_translations;
    EXPECT_STREQ(t[0].english, "SETTINGS");
    EXPECT_STREQ(t[3].english, "OPTIONS");
    EXPECT_STREQ(t[7].english, "Options");
    EXPECT_STREQ(t[718].english, "Back");
    EXPECT_STREQ(t[718].japanese, "後ろ");
    EXPECT_STREQ(t[380].japanese, "モード");
    EXPECT_STREQ(t[344].english, "Blue for Special, Green for Super and Special, Purple\xC2\xA0"
                                 "for\xC2\xA0"
                                 "Dodge\xC2\xA0"
                                 "Attack");
    EXPECT_STREQ(t[351].english, "The height the game is drawn at: 480 is the original, higher is sharper. "
                                 "\"Same as the window\" draws it at the height it is shown at.");
    EXPECT_STREQ(t[599].english, "Update found.\nWant to update?");
    const int doubled[5][2] = {{47, 718}, {53, 454}, {55, 380}, {146, 361}, {303, 499}};
    for (const auto& pair : doubled)
        EXPECT_STREQ(t[pair[0]].english, t[pair[1]].english);
    size_t longest = 0;
    std::set<std::string> keys;
    int repeats = 0;
    for (int i = 0; i < menu_translation_count; i++) {
        longest = strlen(t[i].english) > longest ? strlen(t[i].english) : longest;
        EXPECT_GT(strlen(t[i].japanese), 0u) << i;
        if (!keys.insert(t[i].english).second) repeats++;
    }
    EXPECT_EQ(longest, 166u);
    EXPECT_EQ(repeats, 5);
}

} // namespace
