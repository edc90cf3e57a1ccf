#!/usr/bin/python3
"""Makes the game's record structs and their run-time field tables from runtime/records.tsv.

Usage: gen_records.py <records.tsv> <output folder> [<record_views.tsv>]

Writes into the output folder:
  records_structs.h   one struct a record, every field a member at its offset, with a
                      static_assert on the record's size and on every field's offset
  records_fields.cpp  records_field_tables: name, offset, size and kind of every field, in
                      the table's order
  records_members.inc RECORD_MEMBER(id, struct, member) once a field, in the table's order,
                      for code that walks the structs' members (the layout tests)
  records_views.h     (with the views table) one struct <Record>View a record of either table:
                      every field of records.tsv and every further name of the views table at
                      its offset; names that overlap sit in an anonymous union, one anonymous
                      struct for the records.tsv fields and one for each view; a static_assert
                      on the size and on every name's offset; view() turns a record pointer
                      into its view

Member types, when the table's type column is empty:
  - kind p (host pointers): void*, an array when the field holds more than one;
  - gaps (fields named "gap", "gap_first" or "gap_after_..."): uint8_t arrays;
  - kind b (plain bytes): uint8_t, an array when longer than one byte;
  - mixed: the widest unsigned word of 4, 2 or 1 bytes that divides both the field's offset
    and its size (the console read no wider plain words; 8-byte words are host pointers
    and are typed in the table), an array of such words when the field is longer.
A type given in the table is the element type; the member is an array of it when the field
is longer than one element. Bytes that no field covers become unnamed padding.

Any inconsistency in the table (overlap, disorder, misaligned or badly sized field, arrays
whose elements differ) stops the build with a message naming the row.
"""

import os
import re
import sys

TYPE_SIZES = {
    "uint8_t": 1, "int8_t": 1, "char": 1,
    "uint16_t": 2, "int16_t": 2,
    "uint32_t": 4, "int32_t": 4, "Fixed16": 4, "float": 4,
}
KINDS = {"p": "RECORD_FIELD_POINTERS", "b": "RECORD_FIELD_BYTES", "mixed": "RECORD_FIELD_MIXED"}
PLAIN_NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*$")
ELEMENT_NAME = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)\[(\d+)\]\.([A-Za-z_][A-Za-z0-9_]*)$")


class TableError(Exception):
    pass


class Field:
    def __init__(self, line_number, record, name, offset, size, kind, ctype):
        self.line_number = line_number
        self.record = record
        self.name = name
        self.offset = offset
        self.size = size
        self.kind = kind
        self.ctype = ctype

    def where(self):
        return "records.tsv line %d (%s.%s)" % (self.line_number, self.record, self.name)


def type_size(ctype):
    if ctype.endswith("*"):
        return 8
    if ctype not in TYPE_SIZES:
        raise TableError("unknown type %s" % ctype)
    return TYPE_SIZES[ctype]


def is_gap(name):
    match = ELEMENT_NAME.match(name)
    if match:
        name = match.group(3)
    return name in ("gap", "gap_first") or name.startswith("gap_after_")


def table_rows(path, label):
    """(line number, the first five cells, the sixth or "") of each row of a tab-separated table."""
    with open(path, encoding="utf-8") as table:
        for line_number, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) not in (5, 6):
                raise TableError("%s line %d: 5 or 6 cells expected" % (label, line_number))
            yield line_number, cells[:5], cells[5] if len(cells) == 6 else ""


def read_table(path):
    records = []  # [(record name, [Field])], in the file's order
    for line_number, (record, name, offset, size, kind), ctype in table_rows(path, "records.tsv"):
        if not PLAIN_NAME.match(record):
            raise TableError("records.tsv line %d: bad record name %s" % (line_number, record))
        if not (PLAIN_NAME.match(name) or ELEMENT_NAME.match(name)):
            raise TableError("records.tsv line %d: bad field name %s" % (line_number, name))
        if kind not in KINDS:
            raise TableError("records.tsv line %d: bad kind %s" % (line_number, kind))
        if not (offset.isdigit() and size.isdigit()):
            raise TableError("records.tsv line %d: offset and size must be decimal" % line_number)
        field = Field(line_number, record, name, int(offset), int(size), kind, ctype)
        if field.size <= 0 or field.offset < 0:
            raise TableError("%s: bad offset or size" % field.where())
        if not records or records[-1][0] != record:
            if any(r[0] == record for r in records):
                raise TableError("%s: the record's rows are not together" % field.where())
            records.append((record, []))
        records[-1][1].append(field)
    return records


def member_type(field, relative_offset):
    """(element type, element count) of a field's member."""
    if field.ctype:
        element = field.ctype
        if field.ctype.endswith("*") and field.kind == "b":
            raise TableError("%s: a pointer type on a field of plain bytes" % field.where())
    elif field.kind == "p":
        element = "void*"
    elif is_gap(field.name) or field.kind == "b":
        element = "uint8_t"
    else:
        width = next(w for w in (4, 2, 1) if relative_offset % w == 0 and field.size % w == 0)
        element = {4: "uint32_t", 2: "uint16_t", 1: "uint8_t"}[width]
    size = type_size(element)
    if field.size % size:
        raise TableError("%s: %d bytes do not hold whole %s" % (field.where(), field.size, element))
    if relative_offset % size:
        raise TableError("%s: %s at a misaligned offset" % (field.where(), element))
    count = field.size // size
    if is_gap(field.name) and count == 1 and element == "uint8_t":
        return element, 1, True  # gaps stay arrays, even of one byte
    return element, count, count > 1


def check_order(record, fields):
    end = 0
    names = set()
    previous = None
    for field in fields:
        if field.name in names:
            raise TableError("%s: the name is used twice" % field.where())
        names.add(field.name)
        if previous and (field.offset, -field.size) < (previous.offset, -previous.size):
            raise TableError("%s: out of order" % field.where())
        if field.offset < end:
            raise TableError("%s: overlaps the field before it" % field.where())
        if field.kind == "p" and (field.offset % 8 or field.size % 8):
            raise TableError("%s: pointers must be 8-byte words at 8-byte offsets" % field.where())
        end = field.offset + field.size
        previous = field
    return end


class ArrayGroup:
    """The rows name[0].m ... name[n-1].m of one array of elements."""

    def __init__(self, record, name):
        self.record = record
        self.name = name
        self.elements = []  # [[(member, Field)]]

    def type_name(self):
        stem = self.name[:-1] if self.name.endswith("s") else self.name
        return self.record + "".join(part.capitalize() for part in stem.split("_"))


def group_rows(record, fields):
    """The record's items in order: Field for a plain field, ArrayGroup for an array."""
    items = []
    for field in fields:
        match = ELEMENT_NAME.match(field.name)
        if not match:
            items.append(field)
            continue
        array, index, member = match.group(1), int(match.group(2)), match.group(3)
        group = items[-1] if items and isinstance(items[-1], ArrayGroup) else None
        if group is None or group.name != array:
            if any(isinstance(i, ArrayGroup) and i.name == array for i in items):
                raise TableError("%s: the array's rows are not together" % field.where())
            group = ArrayGroup(record, array)
            items.append(group)
        if index == len(group.elements):
            group.elements.append([])
        elif index != len(group.elements) - 1:
            raise TableError("%s: element %d out of order" % (field.where(), index))
        group.elements[index].append((member, field))
    return items


def check_group(group):
    first = group.elements[0]
    base = first[0][1].offset
    if len(group.elements) < 2:
        raise TableError("%s: an array of one element" % first[0][1].where())
    stride = group.elements[1][0][1].offset - base
    for index, element in enumerate(group.elements):
        if [m for m, _ in element] != [m for m, _ in first]:
            raise TableError("%s: element %d has other members" % (element[0][1].where(), index))
        for (_, field), (_, model) in zip(element, first):
            if (field.offset - index * stride, field.size, field.kind, field.ctype) != (
                model.offset, model.size, model.kind, model.ctype):
                raise TableError("%s: differs from element 0" % field.where())
    last = first[-1][1]
    if last.offset + last.size - base > stride:
        raise TableError("%s: the element is longer than the array's step" % last.where())
    return base, stride


def c_name(record):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", record).upper()


def padding_lines(start, end, indent):
    lines = []
    span = "%d" % start if end - start == 1 else "%d-%d" % (start, end - 1)
    for byte in range(start, end):
        note = "  // %s: no field" % span if byte == start else ""
        lines.append("%suint8_t : 8;%s" % (indent, note))
    return lines


def member_line(field, relative_offset, indent, absolute_offset):
    element, count, as_array = member_type(field, relative_offset)
    name = ELEMENT_NAME.match(field.name).group(3) if "[" in field.name else field.name
    declaration = "%s%s %s%s;" % (indent, element, name, "[%d]" % count if as_array else "")
    return "%s  // %d (0x%X)" % (declaration, absolute_offset, absolute_offset), type_size(element)


def struct_lines(record, fields, size):
    lines = []
    items = group_rows(record, fields)
    alignment = 1
    body = []
    at = 0
    for item in items:
        if isinstance(item, Field):
            body += padding_lines(at, item.offset, "    ")
            line, align = member_line(item, item.offset, "    ", item.offset)
            body.append(line)
            alignment = max(alignment, align)
            at = item.offset + item.size
            continue
        base, stride = check_group(item)
        element_lines = []
        element_alignment = 1
        inner = 0
        for member, field in item.elements[0]:
            relative = field.offset - base
            element_lines += padding_lines(inner, relative, "    ")
            line, align = member_line(field, relative, "    ", relative)
            element_lines.append(line)
            element_alignment = max(element_alignment, align)
            inner = relative + field.size
        element_lines += padding_lines(inner, stride, "    ")
        if stride % element_alignment or base % element_alignment:
            raise TableError("%s: the array's elements are misaligned" % item.elements[0][0][1].where())
        lines.append("// One element of %s.%s (%d bytes)." % (record, item.name, stride))
        lines.append("struct %s {" % item.type_name())
        lines += element_lines
        lines.append("};")
        lines.append("static_assert(sizeof(%s) == %d, \"%s\");" % (item.type_name(), stride, item.type_name()))
        lines.append("")
        body += padding_lines(at, base, "    ")
        body.append("    %s %s[%d];  // %d (0x%X)" % (item.type_name(), item.name, len(item.elements), base, base))
        alignment = max(alignment, element_alignment)
        at = base + stride * len(item.elements)
    body += padding_lines(at, size, "    ")
    if size % alignment:
        raise TableError("%s: %d bytes are not a multiple of the record's alignment %d" % (record, size, alignment))
    lines.append("struct %s {" % record)
    lines += body
    lines.append("};")
    lines.append("static_assert(sizeof(%s) == %d, \"%s\");" % (record, size, record))
    for field in fields:
        lines.append("static_assert(offsetof(%s, %s) == %d, \"%s.%s\");" % (
            record, field.name, field.offset, record, field.name))
    lines.append("")
    return lines


def generate(records):
    header = [
        "// Made by tools/gen_records.py from runtime/records.tsv: change the table, not this file.",
        "#pragma once",
        "",
        "#include <stddef.h>",
        "#include <stdint.h>",
        "",
        "#include \"runtime/gmath.h\"",
        "",
        "// The records of the field tables, in the table's order.",
        "enum RecordId : uint32_t {",
    ]
    header += ["    RECORD_%s," % c_name(name) for name, _ in records]
    header += ["    RECORD_COUNT", "};", ""]
    header += ["struct %s;" % name for name, _ in records]
    header.append("")
    sources = [
        "// Made by tools/gen_records.py from runtime/records.tsv: change the table, not this file.",
        "#include \"runtime/records.h\"",
        "",
    ]
    members = [
        "// Made by tools/gen_records.py from runtime/records.tsv: change the table, not this file.",
        "// RECORD_MEMBER(record id, struct, member): one line a field, in the table's order.",
    ]
    tables = []
    for name, fields in records:
        size = check_order(name, fields)
        header += struct_lines(name, fields, size)
        array = "%s_FIELDS" % c_name(name)
        sources.append("static const RecordField %s[%d] = {" % (array, len(fields)))
        for field in fields:
            sources.append("    {\"%s\", %d, %d, %s}," % (field.name, field.offset, field.size, KINDS[field.kind]))
        sources.append("};")
        sources.append("")
        tables.append("    {\"%s\", %d, %s, %d}," % (name, size, array, len(fields)))
        members += ["RECORD_MEMBER(RECORD_%s, %s, %s)" % (c_name(name), name, f.name) for f in fields]
    sources.append("const RecordFieldTable records_field_tables[RECORD_COUNT] = {")
    sources += tables
    sources.append("};")
    return {
        "records_structs.h": "\n".join(header).rstrip("\n") + "\n",
        "records_fields.cpp": "\n".join(sources) + "\n",
        "records_members.inc": "\n".join(members) + "\n",
    }


# ---- The views: further names for the records' bytes (record_views.tsv).

class ViewField(Field):
    def __init__(self, line_number, record, view, name, offset, size, ctype):
        Field.__init__(self, line_number, record, name, offset, size, "mixed", ctype)
        self.view = view

    def where(self):
        return "record_views.tsv line %d (%s.%s)" % (self.line_number, self.record, self.name)


def read_views(path):
    views = {}  # record -> [ViewField], in the file's order
    for line_number, (record, view, name, offset, size), ctype in table_rows(path, "record_views.tsv"):
        for value in (record, view, name):
            if not PLAIN_NAME.match(value):
                raise TableError("record_views.tsv line %d: bad name %s" % (line_number, value))
        if not (offset.isdigit() and size.isdigit()) or int(size) <= 0:
            raise TableError("record_views.tsv line %d: offset and size must be decimal" % line_number)
        views.setdefault(record, []).append(
            ViewField(line_number, record, view, name, int(offset), int(size), ctype))
    return views


class Unit:
    """One member of a view struct: a field of either table, or a whole array of records.tsv."""

    def __init__(self, offset, end, view, names, lines_at, alignment):
        self.offset = offset
        self.end = end
        self.view = view          # "" for records.tsv
        self.names = names        # [(name, offset)] for the static_asserts
        self.lines_at = lines_at  # function(relative offset, indent) -> member lines
        self.alignment = alignment


def field_unit(field, view):
    element, count, as_array = member_type(field, field.offset)
    align = type_size(element)

    def lines(relative, indent):
        declaration = "%s%s %s%s;" % (indent, element, field.name, "[%d]" % count if as_array else "")
        return ["%s  // %d (0x%X)" % (declaration, field.offset, field.offset)]

    return Unit(field.offset, field.offset + field.size, view, [(field.name, field.offset)], lines, align)


def group_unit(group):
    base, stride = check_group(group)
    align = max(type_size(member_type(f, f.offset - base)[0]) for _, f in group.elements[0])
    names = [(group.name, base)]
    for index, element in enumerate(group.elements):
        for member, field in element:
            names.append(("%s[%d].%s" % (group.name, index, member), field.offset))

    def lines(relative, indent):
        return ["%s%s %s[%d];  // %d (0x%X)" % (indent, group.type_name(), group.name, len(group.elements), base, base)]

    return Unit(base, base + stride * len(group.elements), "", names, lines, align)


def view_units(record, fields, view_fields):
    """The record's units: records.tsv's (retyped by "typed" rows) and the views' further names."""
    typed = {}
    further = []
    for field in view_fields:
        if field.view == "typed":
            if field.name in typed:
                raise TableError("%s: typed twice" % field.where())
            typed[field.name] = field
        else:
            further.append(field)
    units = []
    names = set()
    if fields:
        for item in group_rows(record, fields):
            if isinstance(item, ArrayGroup):
                if any(item.name == t for t in typed):
                    raise TableError("%s: an array of records cannot be typed" % typed[item.name].where())
                unit = group_unit(item)
            else:
                if item.name in typed:
                    retype = typed.pop(item.name)
                    if (retype.offset, retype.size) != (item.offset, item.size):
                        raise TableError("%s: not at records.tsv's offset and size" % retype.where())
                    item = Field(item.line_number, item.record, item.name, item.offset, item.size, item.kind,
                                 retype.ctype)
                unit = field_unit(item, "")
            units.append(unit)
            names.update(n for n, _ in unit.names)
    for name, field in typed.items():
        raise TableError("%s: records.tsv has no such field" % field.where())
    by_view = {}
    for field in further:
        if field.name in names:
            raise TableError("%s: the name is used twice" % field.where())
        names.add(field.name)
        for other in by_view.get(field.view, []):
            if field.offset < other.offset + other.size and other.offset < field.offset + field.size:
                raise TableError("%s: overlaps %s in the same view" % (field.where(), other.name))
        by_view.setdefault(field.view, []).append(field)
        units.append(field_unit(field, field.view))
    units.sort(key=lambda u: (u.offset, -u.end, u.view))
    return units


def clusters_of(units):
    """Runs of units that overlap one another, each widened to its members' alignment."""
    runs = []
    for unit in units:
        if runs and unit.offset < runs[-1]["end"]:
            runs[-1]["units"].append(unit)
            runs[-1]["end"] = max(runs[-1]["end"], unit.end)
        else:
            runs.append({"start": unit.offset, "end": unit.end, "units": [unit]})
    changed = True
    while changed:
        changed = False
        merged = []
        for run in runs:
            views = set(u.view for u in run["units"])
            if len(views) > 1:
                align = max(u.alignment for u in run["units"])
                start = run["start"] - run["start"] % align
                end = run["end"] + (-run["end"]) % align
                if (start, end) != (run["start"], run["end"]):
                    run["start"], run["end"] = start, end
                    changed = True
            if merged and run["start"] < merged[-1]["end"]:
                merged[-1]["units"] += run["units"]
                merged[-1]["start"] = min(merged[-1]["start"], run["start"])
                merged[-1]["end"] = max(merged[-1]["end"], run["end"])
                changed = True
            else:
                merged.append(run)
        runs = merged
    return runs


def view_struct_lines(record, size, units, name):
    body = []
    at = 0
    for run in clusters_of(units):
        views = []
        for unit in run["units"]:
            if unit.view not in views:
                views.append(unit.view)
        if len(views) == 1:
            for unit in run["units"]:
                body += padding_lines(at, unit.offset, "    ")
                body += unit.lines_at(unit.offset, "    ")
                at = unit.end
            continue
        body += padding_lines(at, run["start"], "    ")
        body.append("    union {")
        for view in sorted(views, key=lambda v: (v != "", v)):
            body.append("        struct {  // %s" % (view or "records.tsv"))
            inner = run["start"]
            for unit in run["units"]:
                if unit.view != view:
                    continue
                body += padding_lines(inner, unit.offset, "            ")
                body += unit.lines_at(unit.offset, "            ")
                inner = unit.end
            body.append("        };")
        body.append("    };")
        at = run["end"]
    if at > size:
        raise TableError("%s: the views run past the record's %d bytes" % (record, size))
    body += padding_lines(at, size, "    ")
    lines = ["struct %s {" % name] + body + ["};", "static_assert(sizeof(%s) == %d, \"%s\");" % (name, size, name)]
    for unit in units:
        for member, offset in unit.names:
            lines.append("static_assert(offsetof(%s, %s) == %d, \"%s.%s\");" % (name, member, offset, name, member))
    lines.append("")
    return lines


def generate_views(records, views):
    lines = [
        "// Made by tools/gen_records.py from runtime/records.tsv and runtime/record_views.tsv: change",
        "// the tables, not this file.",
        "#pragma once",
        "",
        "#include <stddef.h>",
        "#include <stdint.h>",
        "",
        "#include \"records_structs.h\"",
        "",
        "// Anonymous structs in anonymous unions hold the names that share bytes.",
        "#pragma GCC diagnostic push",
        "#pragma GCC diagnostic ignored \"-Wpedantic\"",
        "",
    ]
    known = dict(records)
    for record in views:
        if record in known:
            continue
        if any(f.view == "typed" for f in views[record]):
            raise TableError("%s: typed rows need records.tsv rows" % record)
    helpers = []
    for record, fields in list(records) + [(r, []) for r in views if r not in known]:
        if record not in views:
            continue
        size = check_order(record, fields) if fields else max(f.offset + f.size for f in views[record])
        units = view_units(record, fields, views[record])
        # A record of the views table alone is the record itself; the others' views are
        # <Record>View beside records.tsv's struct.
        lines += view_struct_lines(record, size, units, record + "View" if fields else record)
        if fields:
            helpers += [
                "inline %sView* view(%s* record) {" % (record, record),
                "    return reinterpret_cast<%sView*>(record);" % record,
                "}",
                "inline const %sView* view(const %s* record) {" % (record, record),
                "    return reinterpret_cast<const %sView*>(record);" % record,
                "}",
            ]
    lines.append("#pragma GCC diagnostic pop")
    lines.append("")
    lines.append("// A record seen through its view (the same bytes, every name).")
    lines += helpers
    return "\n".join(lines) + "\n"


def write_file(path, text):
    with open(path + ".new", "w", encoding="utf-8") as new:
        new.write(text)
    os.replace(path + ".new", path)


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write("usage: gen_records.py <records.tsv> <output folder> [<record_views.tsv>]\n")
        return 2
    try:
        records = read_table(argv[1])
        outputs = generate(records)
        if len(argv) == 4:
            outputs["records_views.h"] = generate_views(records, read_views(argv[3]))
    except TableError as error:
        sys.stderr.write("gen_records: %s\n" % error)
        return 1
    os.makedirs(argv[2], exist_ok=True)
    for name, text in outputs.items():
        write_file(os.path.join(argv[2], name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
