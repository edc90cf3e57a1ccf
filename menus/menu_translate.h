#pragma once
// The translation table of the program's own pages: every English text they show is a key;
// with the language set to Japanese its Japanese text is shown instead. The table is made from
// menus/translations.tsv when the program is built. Any thread may look texts up (the table
// is constant); the language flag is the settings'.

struct MenuTranslation {
    const char* english;
    const char* japanese;
};
extern const MenuTranslation menu_translations[];
extern const int menu_translation_count;

// The Japanese text of the first row whose key equals text (byte for byte) when the language
// is Japanese; otherwise, and when no row matches, text itself (the same pointer). The result
// lives as long as the program (or as text).
const char* menu_translate(const char* text);
// The same lookup, handed to the lobby pages' picture maker as their translation routine.
const char* menu_translate_callback(const char* text);
