#!/usr/bin/python3
"""The translation table's maker: the shipped table passes and makes a source of all its rows;
tables with an empty Japanese text, placeholders of another kind, order or number, a stray
percent sign, rows out of order or a broken line are refused with a message naming the line,
and nothing is written for them.

Usage: translations_script_test.py <gen_translations.py> <translations.tsv>
"""

import os
import subprocess
import sys
import tempfile

maker, shipped = sys.argv[1], sys.argv[2]
failures = []


def run(table_text=None, table_path=None):
    with tempfile.TemporaryDirectory() as folder:
        if table_path is None:
            table_path = os.path.join(folder, "table.tsv")
            with open(table_path, "w", encoding="utf-8") as out:
                out.write(table_text)
        source = os.path.join(folder, "out.cpp")
        done = subprocess.run(["/usr/bin/python3", maker, table_path, source], capture_output=True, text=True)
        made = open(source, encoding="utf-8").read() if os.path.exists(source) else None
        return done.returncode, done.stderr, made


def expect(condition, what):
    if not condition:
        failures.append(what)


# The shipped table: 721 rows, the telling ones as they stand.
code, errors, made = run(table_path=shipped)
expect(code == 0, "the shipped table is refused: " + errors)
if made:
    expect("menu_translations[721]" in made, "the shipped table does not make 721 rows")
    expect('{"Back", "戻る"},' in made, "row 47 is not Back / 戻る")
    expect('{"Slot %d", "スロット%d"},' in made, "Slot %d lost its placeholder")
    expect('{"Update found.\\nWant to update?", ' in made, "a line break is not kept as \\n")

GOOD = "0\tSETTINGS\t設定\n1\tSlot %d\tスロット%d\n"
code, errors, made = run(GOOD)
expect(code == 0 and made is not None, "a good table is refused: " + errors)

BAD = {
    "an empty Japanese text": ("0\tSETTINGS\t\n", "line 1", "empty"),
    "a blank Japanese text": ("0\tSETTINGS\t  \n", "line 1", "empty"),
    "a missing placeholder": ("0\tSlot %d\tスロット\n", "line 1", "placeholders"),
    "a placeholder of another kind": ("0\tSlot %d\tスロット%s\n", "line 1", "placeholders"),
    "a longer kind": ("0\tSlot %d\tスロット%ld\n", "line 1", "placeholders"),
    "placeholders in another order": ("0\t%s won %d\t%d %s\n", "line 1", "placeholders"),
    "a stray percent sign": ("0\t100%%\t100%\n", "line 1", "no placeholder"),
    "a row out of order": ("0\tA\tあ\n2\tB\tい\n", "line 2", "row 2"),
    "two columns": ("0\tA\n", "line 1", "columns"),
    "an unknown escape": ("0\tA\\t\tあ\n", "line 1", "escape"),
}
for what, (text, line, word) in BAD.items():
    code, errors, made = run(text)
    expect(code == 1, what + ": not refused")
    expect(line in errors and word in errors, what + ": the message does not say why (" + errors.strip() + ")")
    expect(made is None, what + ": a source was written")

# A kind kept with a width ("%02d" is a "%d") passes.
code, errors, _ = run("0\tRound %d\tラウンド%02d\n")
expect(code == 0, "a width is taken for another kind: " + errors)

if failures:
    for failure in failures:
        print("FAILED: " + failure)
    sys.exit(1)
print("passed")
