#pragma once
// The command list's builder: the move tables by fighter (English in code page 932, Japanese
// in UTF-8) and the steps that turn one fighter's row into the pieces and spans of the kept
// CommandList (ui/ui_command.h). Main thread.
#include <stdint.h>
#include <wchar.h>

#include "ui/ui_command.h"

// One move of a fighter's row: name, command and continuation texts in the table's coding
// (0xFF opens and closes a word segment, bytes 0x80-0xFE are notation codes, the rest ASCII),
// the continuation null when absent; kind -1 a special, 0 or more a super (0x20: level 3 or
// MAX only). A row ends at an entry without a name.
struct CommandListEntry {
    const char* name;
    const char* command;
    const char* continuation;
    int64_t kind;
};
enum { CMDLIST_FIGHTERS = 48, CMDLIST_TOKENS = 96, CMDLIST_TOKEN_UNITS = 191 };
extern const CommandListEntry* const command_list_english[CMDLIST_FIGHTERS];
extern const CommandListEntry* const command_list_japanese[CMDLIST_FIGHTERS];
// Tables the tests put in place of the English (0) and Japanese (1) ones; null: the program's.
extern const CommandListEntry* const* menu_cmdlist_tables_for_tests[2];

// One token of an entry being built: kind 0 a symbol (its code), 1 ASCII text, 2 wide text,
// 3 a separator.
struct CommandToken {
    int32_t kind;
    int32_t symbol;
    int32_t length;
    wchar_t text[CMDLIST_TOKEN_UNITS + 1];
};

// The kept list (valid until the next build for another fighter or language).
extern CommandList menu_cmdlist;

// The builder's steps. A text's tokens appended while fewer than 96 are held.
void menu_cmdlist_tokenize(const uint8_t* text, int japanese, CommandToken* tokens, int* count);
// An entry's command and continuation tokens joined, slashes parted, verb phrases parted and
// tidied.
void menu_cmdlist_tokenize_entry(const CommandListEntry* entry, int japanese, CommandToken* tokens,
                                 int* count);
// 1 when the token went in at at (the list below 96 tokens).
int menu_cmdlist_insert_token(CommandToken* tokens, int* count, int at, const CommandToken& token);
// Where a trailing verb phrase ("press", "hold", a strength letter ...) begins, -1 none.
int menu_cmdlist_hold_split(const wchar_t* text, int length);
int menu_cmdlist_is_hold_word(const wchar_t* text, int length, int english);
int menu_cmdlist_is_command_text(const wchar_t* text, int length);
int menu_cmdlist_is_after_suffix(const CommandToken* tokens, int at, int end);
// One alternative's tokens [start, end) into the move's command, bracket and note spans.
void menu_cmdlist_layout(const CommandToken* tokens, int start, int end, CommandMove* move);
// Tokens [start, end) appended to a span as pieces of the kept list.
void menu_cmdlist_append_span(CommandSpan* span, const CommandToken* tokens, int start, int end,
                              int trim_all);
