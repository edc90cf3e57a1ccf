#!/usr/bin/env bash
# Lists every field of every hooks table (a struct whose name ends in "Hooks", in a header of a
# library's folder) with the routine the program's code sets it to and that routine's library,
# and judges each field by the layers' table (cmake/layers.cmake):
#
#   up               the table's library may not link the routine's: the call truly goes up
#                    ("up (beside)": the routine's library does not link the table's either)
#   down/sideways    it may (or the routine is its own): the caller could call it directly
#   seam: <program>  as down/sideways, but the table's head comment names the test program
#                    that needs the field (a program that links only the table's library)
#   unset            the program's code never sets the field (tests alone may)
#   unknown          the routine's definition was not found in a library's folder
#
# A field is set where the program's code (every library's folder but its tests/ and bench/
# folders and the test kit) assigns it ("<table>.<field> = <routine>;", also through a
# reference to the table) or names it in a table's initialiser ("<Type> x = {a, b, ...}").
# A routine's library is that of the folder of the file that defines it (a header's inline
# definition counts; when no definition is found, that of the header declaring it). A lambda
# counts as the first routine it calls.
#
# Usage: scripts/hooks-audit.sh [--all]
#   (default) the fields that point down or sideways without a seam comment, the fields it
#             could not judge, and a count per table
#   --all     every field's line, then the counts
# Exits 1 when any field points down or sideways without a seam comment, or cannot be judged.
# It reads the source tree alone: no build is needed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exec /usr/bin/python3 - "$root" "$@" <<'PYTHON'
import os
import re
import signal
import sys

signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # a reader that stops early (head) ends it quietly

root = sys.argv[1]
args = sys.argv[2:]
show_all = False
for a in args:
    if a == "--all":
        show_all = True
    elif a in ("-h", "--help"):
        print("usage: scripts/hooks-audit.sh [--all]")
        sys.exit(0)
    else:
        print(f"hooks-audit: unknown argument {a!r} (usage: scripts/hooks-audit.sh [--all])", file=sys.stderr)
        sys.exit(2)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


# ---- The layers' table.

layers_text = read(os.path.join(root, "cmake", "layers.cmake"))
layers_code = "\n".join(line.split("#", 1)[0] for line in layers_text.splitlines())
m = re.search(r"set\(VEXA_LAYER_FOLDERS\s+(.*?)\)", layers_code, re.S)
folders = []  # (folder, library)
for entry in m.group(1).split():
    lib, folder = entry.split("=", 1)
    folders.append((folder, lib))
folders.sort(key=lambda p: -len(p[0]))
allowed_raw = {}
for m in re.finditer(r"set\(allowed_(\w+)((?:\s+[^)\s]+)*)\s*\)", layers_code):
    allowed_raw[m.group(1)] = m.group(2).split()
top = set()
m = re.search(r'lib MATCHES "\^\(([^)]*)\)\$"', layers_code)
if m:
    top = set(m.group(1).split("|"))


def expand(lib, seen=()):
    out = []
    for item in allowed_raw.get(lib, []):
        ref = re.fullmatch(r"\$\{allowed_(\w+)\}", item)
        if ref:
            if ref.group(1) not in seen:
                out += expand(ref.group(1), seen + (lib,))
        else:
            out.append(item)
    return set(out)


def may_use(owner, lib):
    return owner in top or lib == owner or lib in expand(owner)


def library_of(rel):
    for folder, lib in folders:
        if rel.startswith(folder + "/"):
            return lib
    return ""


# ---- The program's code, comments, strings and preprocessor lines blanked (line breaks kept).

BLANKED = re.compile(r"//[^\n]*|/\*.*?\*/|(?<![\w])R\"([^(\s]*)\(.*?\)\1\"|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'"
                     r"|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.S | re.M)


def blank(m):
    text = m.group(0)
    inner = re.sub(r"[^\n]", " ", text)
    if text[0] in "\"'":
        return text[0] + inner[1:-1] + text[-1]
    return inner


def strip(text):
    return BLANKED.sub(blank, text)


sources = []  # (relative path, library, raw text, stripped text)
for folder, lib in sorted(folders):
    base = os.path.join(root, folder)
    if not os.path.isdir(base):
        continue
    for dirpath, dirnames, filenames in os.walk(base):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        dirnames[:] = sorted(d for d in dirnames if d not in ("tests", "bench"))
        for name in sorted(filenames):
            if not name.endswith((".cpp", ".h", ".inc", ".def")):
                continue
            rel = f"{rel_dir}/{name}"
            if library_of(rel) != lib:
                continue  # a folder of another library inside this one: walked as its own
            raw = read(os.path.join(dirpath, name))
            sources.append((rel, lib, raw, strip(raw)))
# The test kit is the tests' own code, not the program's.
program = [s for s in sources if s[1] != "testkit"]


PAIRS = {}


def matching(text, at):
    """The index just past the bracket that closes the one at text[at]."""
    key = id(text)
    if key not in PAIRS:
        pairs, stack = {}, []
        for m in re.finditer(r"[(){}\[\]]", text):
            if m.group(0) in "({[":
                stack.append(m.start())
            elif stack:
                pairs[stack.pop()] = m.start() + 1
        PAIRS[key] = pairs
    return PAIRS[key].get(at, len(text))


def split_top(text, separator):
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == separator and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return parts


# ---- The test programs' names (a seam comment names one).

test_programs = set()
for dirpath, dirnames, filenames in os.walk(root):
    dirnames[:] = [d for d in dirnames if not d.startswith(".") and os.path.join(dirpath, d) != os.path.join(root, "build")]
    for name in filenames:
        if name != "CMakeLists.txt" and not name.endswith(".cmake"):
            continue
        text = "\n".join(line.split("#", 1)[0] for line in read(os.path.join(dirpath, name)).splitlines())
        for m in re.finditer(r"\bvexa_test\(\s*([\w+-]+)", text):
            test_programs.add(m.group(1))
        for m in re.finditer(r"\bvexa_subsystem_tests\(\s*(\w+)", text):
            test_programs.add(m.group(1) + "_tests")
        for m in re.finditer(r"\bvexa_split_tests\(\s*(\w+)\s+(\w+)", text):
            test_programs.add(m.group(1) + "_tests")
            test_programs.add(m.group(2))
test_programs = {p for p in test_programs if not p.startswith("$")}


# ---- The tables: their fields, instances and head comments.

def head_comment(raw_lines, line_index):
    """The comment lines just above a line, and the file's leading comment."""
    above = []
    i = line_index - 1
    while i >= 0 and raw_lines[i].strip().startswith("//"):
        above.insert(0, raw_lines[i])
        i -= 1
    lead = []
    for line in raw_lines:
        s = line.strip()
        if s.startswith("#pragma") or not s:
            if lead:
                break
            continue
        if s.startswith("//"):
            lead.append(line)
        else:
            break
    return "\n".join(lead + above)


def field_name(declaration):
    d = " ".join(declaration.split())
    m = re.search(r"\(\s*\*\s*(\w+)\s*\)", d)
    if m:
        return m.group(1)
    d = re.sub(r"\[[^\]]*\]", "", d).split("=")[0]
    names = re.findall(r"\w+", d)
    return names[-1] if names else None


tables = {}  # type -> record
for rel, lib, raw, text in program:
    if not rel.endswith(".h"):
        continue
    raw_lines = raw.split("\n")
    for m in re.finditer(r"\bstruct\s+(\w+Hooks)\s*\{", text):
        name = m.group(1)
        body_start = m.end() - 1
        body = text[body_start + 1:matching(text, body_start) - 1]
        fields = []
        for declaration in split_top(body, ";"):
            if declaration.strip():
                f = field_name(declaration)
                if f:
                    fields.append(f)
        line_index = text.count("\n", 0, m.start())
        comment = head_comment(raw_lines, line_index)
        named = sorted(p for p in test_programs if re.search(r"\b" + re.escape(p) + r"\b", comment))
        tables[name] = {"header": rel, "owner": lib, "fields": fields, "seam": named, "set": {}}
for rel, lib, raw, text in program:
    for m in re.finditer(r"\bextern\s+(\w+Hooks)\s+(\w+)\s*;", text):
        if m.group(1) in tables:
            tables[m.group(1)].setdefault("instances", set()).add(m.group(2))


# ---- The definitions of the program's routines and words, by name.

def find_top(text, at, wanted):
    """The index of the first `wanted` at bracket depth 0 from at (or the text's end)."""
    depth = 0
    for i in range(at, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == wanted and depth == 0:
            return i
    return len(text)


def statements(text):
    """Each statement at namespace scope: (head, kind, local). kind is "decl" (ended by ';'),
    "body" (a brace block with no ';' after it: a function's) or "init" (a brace initialiser);
    local when it is static by its place (an anonymous namespace)."""
    stack = []
    n, start, i = len(text), 0, 0
    for m in re.finditer(r"[{};(]", text):
        at = m.start()
        if at < i:
            continue  # inside a block or parentheses already passed
        c = m.group(0)
        i = at + 1
        if c == "(":
            i = matching(text, at)
        elif c == ";":
            yield text[start:at], "decl", "anonymous" in stack
            start = i
        elif c == "}":
            if stack:
                stack.pop()
            start = i
        else:
            head = text[start:at]
            if re.search(r"\bnamespace\s*$", head):
                stack.append("anonymous")
                start = i
                continue
            if re.search(r"(\bnamespace\s+[\w:]+|\bextern\s*\"\s*\")\s*$", head):
                stack.append("named")
                start = i
                continue
            end = matching(text, at)
            j = end
            while j < n and text[j].isspace():
                j += 1
            local = "anonymous" in stack
            if "=" in re.sub(r"\([^()]*\)", "", head) or (j < n and text[j] in ";,"):
                k = find_top(text, end, ";")
                yield head, "init", local
                start = i = k + 1
            else:
                yield head, "body", local
                start = i = end


FUNCTION = re.compile(r"(?P<type>.*?)(?<![\w:])(?:\w+::)*(?P<name>[A-Za-z_]\w*)\s*\((?P<params>.*)\)"
                      r"(?:\s|const\b|noexcept\b|override\b|final\b|->[^{]*|__attribute__\s*\(\(.*?\)\))*$", re.S)
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "static_assert",
            "defined", "catch", "new", "delete", "operator", "alignas", "__attribute__"}
definitions = {}  # name -> [(file, library, local)]
declarations = {}
for rel, lib, raw, text in program:
    for head, kind, local in statements(text):
        head = " ".join(head.split())
        if not head or re.match(r"(template\s*<.*>\s*)?(struct|class|enum|union|typedef|using|namespace)\b", head):
            continue
        if head.startswith("template"):
            head = re.sub(r"^template\s*<.*?>\s*", "", head)
        local = local or bool(re.match(r"(\w+\s+)*static\b", head))
        pointer = re.search(r"\(\s*\*\s*(\w+)\s*\)\s*\(", head.split("=")[0])
        if pointer and kind != "body":  # a routine pointer: a word
            (declarations if head.startswith("extern") and "=" not in head else definitions).setdefault(
                pointer.group(1), []).append((rel, lib, local))
            continue
        f = FUNCTION.match(head) if kind != "init" else None
        if f and f.group("name") not in KEYWORDS and re.search(r"\w", f.group("type")) \
                and not re.search(r"[=,(]\s*$", f.group("type")):
            if kind == "body":
                definitions.setdefault(f.group("name"), []).append((rel, lib, local))
            else:
                declarations.setdefault(f.group("name"), []).append((rel, lib, local))
            continue
        if kind == "body":
            continue
        declarators = head.split("=")[0] if kind == "decl" or "=" in head else head
        extern = head.startswith("extern") and "=" not in head
        for number, piece in enumerate(split_top(declarators, ",")):
            piece = piece.strip()
            v = re.search(r"(\w+)\s*(?:\[[^\]]*\]\s*)*$", piece)
            if not v or (number == 0 and not re.search(r"\w", piece[:v.start(1)])):
                continue  # the first declarator follows its type
            (declarations if extern else definitions).setdefault(v.group(1), []).append((rel, lib, local))


# Routines a macro makes: "#define PLACE(name, ...) uint8_t* gmem_##name(void);" declares
# gmem_<x> wherever a line "PLACE(x, ...)" stands (the tables of places and game tables).
made_by = {}
for rel, lib, raw, text in program:
    for m in re.finditer(r"(?m)^[ \t]*#[ \t]*define[ \t]+(\w+)\([ \t]*(\w+)[^)]*\)(.*)$", raw):
        for prefix in re.findall(r"\b(\w+)##" + m.group(2) + r"\s*\(", m.group(3)):
            made_by.setdefault(m.group(1), set()).add(prefix)
if made_by:
    MADE = re.compile(r"\b(" + "|".join(sorted(made_by)) + r")\s*\(\s*(\w+)")
    for rel, lib, raw, text in program:
        for m in MADE.finditer(text):
            for prefix in made_by[m.group(1)]:
                declarations.setdefault(prefix + m.group(2), []).append((rel, lib, False))


def routine_library(symbol, setting_file):
    found = definitions.get(symbol, [])
    same = [d for d in found if d[0] == setting_file]
    if same:
        return same[0][1]
    libs = sorted({d[1] for d in found if not d[2]} or {d[1] for d in found})
    if len(libs) == 1:
        return libs[0]
    if not libs:
        declared = sorted({d[1] for d in declarations.get(symbol, []) if d[0].endswith((".h", ".def"))})
        if len(declared) == 1:
            return declared[0]
    return ""


def routine_of(value):
    """The routine (and the symbol whose definition says its library) a value stands for."""
    v = " ".join(value.split())
    if not v or v in ("nullptr", "NULL", "0", "{}"):
        return None, None
    if v.startswith("["):  # a lambda: the first routine it calls
        body = v[v.find("{") + 1:] if "{" in v else v
        for m in re.finditer(r"\b([A-Za-z_]\w*)\s*\(", body):
            if m.group(1) not in KEYWORDS and not m.group(1).endswith("_cast"):
                return "lambda: " + m.group(1), m.group(1)
        return "lambda", None
    v = re.sub(r"^\(\s*[\w\s*]+\)\s*", "", v)  # a C cast
    v = re.sub(r"^(static_cast|reinterpret_cast|const_cast)\s*<[^>]*>\s*\((.*)\)$", r"\2", v)
    m = re.match(r"&?\s*([A-Za-z_]\w*)((?:\s*(?:\.|->)\s*\w+|\s*\[[^\]]*\])*)", v)
    if not m:
        return v, None
    return v.lstrip("& ").replace(" ", ""), m.group(1)


# ---- Where each field is set.

def note(table, field, value, rel):
    routine, symbol = routine_of(value)
    if routine is None:
        return
    lib = routine_library(symbol, rel) if symbol else ""
    tables[table]["set"].setdefault(field, []).append((routine, lib, rel))


TABLE_NAMES = "|".join(sorted(tables))
for rel, lib, raw, text in program:
    names = {}  # a name in this file -> the table it is (global instances, then local ones)
    for t, record in tables.items():
        for instance in record.get("instances", ()):
            names[instance] = t
    for m in re.finditer(r"\b(" + TABLE_NAMES + r")\s*&\s*(\w+)\s*=\s*(\w+)\s*;", text):
        names[m.group(2)] = m.group(1)
    for m in re.finditer(r"\b(" + TABLE_NAMES + r")\s+(\w+)\s*(;|=\s*\{\s*\}\s*;|\{\s*\}\s*;)", text):
        names[m.group(2)] = m.group(1)
    # Assignments: "<name>.<field> = <value>;" (not a write through a word: "*<name>.<field> =").
    for m in re.finditer(r"(?<![\w.*>])(\w+)\s*\.\s*(\w+)\s*=(?!=)", text):
        table = names.get(m.group(1))
        if not table or m.group(2) not in tables[table]["fields"]:
            continue
        before = text[:m.start()].rstrip()
        if before.endswith("*") and not re.search(r"[\w)\]]\s*\*$", before):
            continue
        end = m.end()
        depth = 0
        for i in range(m.end(), len(text)):
            c = text[i]
            if c in "([{":
                depth += 1
            elif c in ")]}":
                depth -= 1
            elif c == ";" and depth == 0:
                end = i
                break
        note(table, m.group(2), text[m.end():end], rel)
    # Initialisers: "<Type> <name> = {a, b, ...};" or "<Type> <name>{...};", positional or designated.
    for m in re.finditer(r"\b(" + TABLE_NAMES + r")\s+\w+\s*(=\s*)?\{", text):
        t = m.group(1)
        record = tables[t]
        brace = m.end() - 1
        inner = text[brace + 1:matching(text, brace) - 1]
        if not inner.strip():
            continue
        for position, item in enumerate(split_top(inner, ",")):
            item = item.strip()
            if not item:
                continue
            d = re.match(r"\.(\w+)\s*=\s*(.*)$", item, re.S)
            if d:
                note(t, d.group(1), d.group(2), rel)
            elif position < len(record["fields"]):
                note(t, record["fields"][position], item, rel)


# ---- The verdicts.

rows = []
counts = {}
offenders = 0
for t in sorted(tables, key=lambda name: (tables[name]["header"], name)):
    record = tables[t]
    owner = record["owner"]
    instance = ", ".join(sorted(record.get("instances", ()))) or t
    tally = counts.setdefault(instance, {"up": 0, "down/sideways": 0, "seam": 0, "unset": 0, "unknown": 0})
    for field in record["fields"]:
        settings = record["set"].get(field) or [(None, None, None)]
        seen = set()
        for routine, lib, rel in settings:
            if (routine, lib) in seen:
                continue
            seen.add((routine, lib))
            if routine is None:
                verdict, key = "unset", "unset"
            elif not lib:
                verdict, key = "unknown", "unknown"
            elif not may_use(owner, lib):
                verdict, key = ("up" if may_use(lib, owner) else "up (beside)"), "up"
            elif record["seam"]:
                verdict, key = "seam: " + ", ".join(record["seam"]), "seam"
            else:
                verdict, key = "down/sideways", "down/sideways"
            tally[key] += 1
            bad = key in ("down/sideways", "unknown")
            offenders += bad
            if show_all or bad:
                rows.append((instance, owner, field, routine or "-", lib or "-", verdict))

if rows:
    widths = [max(len(r[i]) for r in rows) for i in range(5)]
    header = ("table", "owner", "field", "routine", "library")
    widths = [max(w, len(h)) for w, h in zip(widths, header)]
    print("  ".join(h.ljust(w) for h, w in zip(header, widths)) + "  verdict")
    for r in rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)) + "  " + r[5])
    print()
width = max(len(t) for t in counts)
print("per table: up, down/sideways, seam, unset, unknown")
for t in sorted(counts):
    c = counts[t]
    print(f"  {t.ljust(width)}  {c['up']:3d} {c['down/sideways']:3d} {c['seam']:3d} {c['unset']:3d} {c['unknown']:3d}")
total = {k: sum(c[k] for c in counts.values()) for k in ("up", "down/sideways", "seam", "unset", "unknown")}
print(f"  {'all'.ljust(width)}  {total['up']:3d} {total['down/sideways']:3d} {total['seam']:3d} "
      f"{total['unset']:3d} {total['unknown']:3d}")
if offenders:
    print(f"hooks-audit: {total['down/sideways']} fields point down or sideways without a seam comment, "
          f"{total['unknown']} could not be judged")
    sys.exit(1)
print("hooks-audit: every field set goes up a layer or is a seam its table names")
PYTHON
