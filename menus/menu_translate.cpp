// The lookup of the translation table.
#include "menus/menu_translate.h"

#include <string.h>

#include "base/cfg.h"

// Walks the table in row order and compares first bytes before calling strcmp, which spares most
// calls; a null text comes straight back as null.
const char* menu_translate(const char* text) {
    if (!text || !port_settings.japanese) return text;
    for (int i = 0; i < menu_translation_count; i++) {
        const char* key = menu_translations[i].english;
        if (key[0] == text[0] && strcmp(key, text) == 0) return menu_translations[i].japanese;
    }
    return text;
}

const char* menu_translate_callback(const char* text) {
    return menu_translate(text);
}
