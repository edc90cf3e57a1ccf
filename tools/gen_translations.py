#!/usr/bin/python3
"""Makes the menus' translation table from menus/translations.tsv.

Usage: gen_translations.py <translations.tsv> <output .cpp>
       gen_translations.py --check <translations.tsv>

Each line of the table is "row <tab> English key <tab> Japanese text" (lines beginning with
"#" and empty lines are skipped); "\\n" stands for a line break and "\\\\" for a backslash.
The rows must be numbered 0, 1, 2 ... in order. The table is refused, with a message naming
the line, when a row is missing or out of order, a line has not three columns, a key or a
Japanese text is empty, an escape is unknown, a text is not UTF-8, or a Japanese text's
printf placeholders differ from its key's in kind or in order ("%d" and "%02d" are of one
kind, "%d" and "%s" or "%d" and "%ld" are not; "%%" is no placeholder).

Writes a C++ source defining menu_translations[] (English and Japanese texts as constant
UTF-8 strings) and menu_translation_count, which menus/menu_translate.cpp searches.
"""

import re
import sys

PLACEHOLDER = re.compile(r"%(?:%|[-+ #0']*(?:\*|\d+)?(?:\.(?:\*|\d+))?(hh|h|ll|l|L|z|j|t|I64|I32)?([diouxXeEfgGaAcspn]))")


class TableError(Exception):
    pass


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        if i + 1 >= len(text):
            raise TableError("%s: a lone backslash at the end" % where)
        n = text[i + 1]
        if n == "n":
            out.append("\n")
        elif n == "\\":
            out.append("\\")
        else:
            raise TableError("%s: unknown escape \\%s" % (where, n))
        i += 2
    return "".join(out)


def placeholders(text, where):
    kinds = []
    for match in PLACEHOLDER.finditer(text):
        if match.group(0) == "%%":
            continue
        kinds.append((match.group(1) or "") + match.group(2))
    # A "%" that starts no conversion would make the two texts format differently.
    stripped = PLACEHOLDER.sub("", text)
    if "%" in stripped:
        raise TableError("%s: a %% that is no placeholder (write %%%% for a percent sign)" % where)
    return kinds


def read_table(path):
    try:
        raw = open(path, "rb").read()
    except OSError as error:
        raise TableError("%s: cannot be read (%s)" % (path, error.strerror))
    rows = []
    for number, line_bytes in enumerate(raw.split(b"\n"), 1):
        where = "%s line %d" % (path, number)
        try:
            line = line_bytes.decode("utf-8")
        except UnicodeDecodeError:
            raise TableError("%s: not UTF-8" % where)
        line = line.rstrip("\r")
        if not line or line.startswith("#"):
            continue
        columns = line.split("\t")
        if len(columns) != 3:
            raise TableError("%s: %d columns, not 3 (row, English, Japanese)" % (where, len(columns)))
        row_text, english, japanese = columns
        if not row_text.isdigit() or int(row_text) != len(rows):
            raise TableError("%s: row %s where row %d comes next" % (where, row_text, len(rows)))
        english = unescape(english, where)
        japanese = unescape(japanese, where)
        if not english:
            raise TableError("%s: an empty English key" % where)
        if not japanese.strip():
            raise TableError("%s: the Japanese text of \"%s\" is empty" % (where, english))
        key_kinds = placeholders(english, where)
        japanese_kinds = placeholders(japanese, where)
        if key_kinds != japanese_kinds:
            raise TableError("%s: the Japanese text's placeholders %s differ from the key's %s"
                             % (where, japanese_kinds, key_kinds))
        rows.append((english, japanese))
    if not rows:
        raise TableError("%s: no rows" % path)
    return rows


def c_string(text):
    out = ['"']
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif ord(c) < 0x20:
            out.append("\\%03o" % ord(c))
        else:
            out.append(c)
    out.append('"')
    return "".join(out)


def write_source(rows, path):
    lines = [
        "// Made by tools/gen_translations.py from menus/translations.tsv: change the table, not this.",
        '#include "menus/menu_translate.h"',
        "",
        "const MenuTranslation menu_translations[%d] = {" % len(rows),
    ]
    for english, japanese in rows:
        lines.append("    {%s, %s}," % (c_string(english), c_string(japanese)))
    lines.append("};")
    lines.append("const int menu_translation_count = %d;" % len(rows))
    lines.append("")
    text = "\n".join(lines)
    try:
        old = open(path, encoding="utf-8").read()
    except OSError:
        old = None
    if old != text:
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)


def main(arguments):
    try:
        if len(arguments) == 2 and arguments[0] == "--check":
            read_table(arguments[1])
            return 0
        if len(arguments) != 2:
            sys.stderr.write(__doc__)
            return 2
        write_source(read_table(arguments[0]), arguments[1])
        return 0
    except TableError as error:
        sys.stderr.write("gen_translations.py: %s\n" % error)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
