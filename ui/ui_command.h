#pragma once
// A fighter's built move list as the command list's pages draw it: text pieces and symbols in
// one pool, grouped into spans. The command list's builder fills it; the button prompts lay
// spans out (menu_cmdlist_span_layout). Main thread.
#include <stdint.h>
#include <wchar.h>

// One piece: a symbol (code 0 or more: the low four bits the picture, bit 5 mirror, bit 6
// flip) or text (-1) of length units from first in the list's text pool.
struct CommandPiece {
    int32_t symbol;
    int32_t first;
    int32_t length;
};
static_assert(sizeof(CommandPiece) == 12, "a command piece");

// Pieces first .. first + count - 1 (count 0: empty).
struct CommandSpan {
    int32_t first;
    int32_t count;
};

struct CommandMove {
    CommandSpan name;
    int32_t kind; // -1 a special move; 0 or more a super (0x20: level 3 or MAX only)
    CommandSpan command;
    CommandSpan bracket;
    CommandSpan note;
    CommandSpan alternative;
};

enum { COMMAND_MOVES_MAX = 48, COMMAND_PIECES_MAX = 1600, COMMAND_POOL_UNITS = 24000 };

struct CommandList {
    int32_t fighter;
    int32_t language;
    int32_t move_count;
    CommandMove moves[COMMAND_MOVES_MAX];
    int32_t piece_count;
    CommandPiece pieces[COMMAND_PIECES_MAX];
    wchar_t pool[COMMAND_POOL_UNITS];
    int32_t pool_fill;
    CommandSpan max_label;
    int32_t built;
};

// The box a span is laid out in: left edge, right limit, line height, the pen (in and out)
// and the largest x reached (out); pixels of the menu's draw list.
struct CommandSpanBox {
    double left, right, line_height;
    double pen_x, pen_y;
    double max_x;
};

// Lays out the span of the list in the box, wrapping lines, and with draw set draws it into
// the menu's draw list with the menu's current lettering and text colour (without draw it only
// measures). Pieces outside the list's pieces or pool are left out.
void menu_cmdlist_span_layout(const CommandList* list, CommandSpan span, CommandSpanBox* box, int draw);
