#!/usr/bin/env python3
"""Generate src/db/table_catalogue_data.cpp from the table definition documents.

Usage: tools/gen_catalogue.py DOC_DIR [OUTPUT]

DOC_DIR is the folder of the design documents; the script reads the one that
holds the schema builder's section and the table sections (goods, partner,
slip, settings, held-sale, closing, code, customer, card-log and monthly
tables). OUTPUT defaults to src/db/table_catalogue_data.cpp beside this
script's repository.

The documents give each table's columns as a markdown table (number, column,
type, null). A few tables share a layout with another one or add columns to it;
those derivations are listed below in TABLES. Keys come from the creation-order
table of the schema builder, and for the monthly tables from their own "Key"
lines. The script checks every count it can (column numbers, the "N columns"
headings) and stops on the first mismatch, so a document change that breaks the
catalogue is noticed here and not at run time.
"""

import os
import re
import sys

# The section of the schema builder: its document holds every table section.
BUILDER_SECTION = "2.110"


def find_schema_doc(doc_dir):
    for name in sorted(os.listdir(doc_dir)):
        if not name.endswith(".md"):
            continue
        path = os.path.join(doc_dir, name)
        with open(path, encoding="utf-8") as f:
            if any(line.startswith("# Part %s:" % BUILDER_SECTION) for line in f):
                return path
    fail("no document in %s holds the schema builder's section" % doc_dir)


def fail(msg):
    sys.stderr.write("gen_catalogue: " + msg + "\n")
    sys.exit(1)


def strip_ticks(s):
    return s.replace("`", "").strip()


def expand_names(cell):
    """'A, B', 'XSss1..XSss5', 'XSss1 to XSss5', 'PclGum01 to PclGum10' -> list."""
    out = []
    for part in [p.strip() for p in strip_ticks(cell).split(",")]:
        m = re.fullmatch(r"([A-Za-z0-9]*?[A-Za-z])(\d+)\s*(?:\.\.|to)\s*([A-Za-z0-9]*?[A-Za-z])(\d+)", part)
        if m:
            if m.group(1) != m.group(3):
                fail("range with two stems: " + part)
            lo, hi = m.group(2), m.group(4)
            width = len(lo) if lo.startswith("0") else 0
            for n in range(int(lo), int(hi) + 1):
                out.append(m.group(1) + (str(n).zfill(width) if width else str(n)))
        elif re.fullmatch(r"[A-Za-z][A-Za-z0-9]*", part):
            out.append(part)
        else:
            fail("cannot read column name cell: " + cell)
    return out


def number_range(cell):
    m = re.fullmatch(r"(\d+)(?:\s*(?:-|to)\s*(\d+))?", cell.strip())
    if not m:
        fail("cannot read column number cell: " + cell)
    lo = int(m.group(1))
    hi = int(m.group(2)) if m.group(2) else lo
    return lo, hi


def parse_type(text, name):
    """Return (kind, width, scale). kind is one of the catalogue's ColType names."""
    t = text.strip()
    if t.startswith("a name ending in `Cnt` is int, every other money"):
        return ("Int", 0, 0) if name.endswith("Cnt") else ("Money", 0, 0)
    if t.startswith("each group of four"):
        if name.endswith("Gum"):
            return ("Money", 0, 0)
        if name.endswith("ChtNo"):
            return ("Int", 0, 0)
        if name.endswith("WrtDate") or name.endswith("WrtTime"):
            return ("Char", 8, 0)
        fail("column outside the groups of four: " + name)
    t = re.sub(r",\s*no collation( clause)?$", "", t)
    if t == "int":
        return ("Int", 0, 0)
    if t == "money":
        return ("Money", 0, 0)
    if t == "smallmoney":
        return ("SmallMoney", 0, 0)
    if t == "bit":
        return ("Bit", 0, 0)
    if t == "text":
        return ("Text", 0, 0)
    m = re.fullmatch(r"char\((\d+)\)", t)
    if m:
        return ("Char", int(m.group(1)), 0)
    m = re.fullmatch(r"decimal\((\d+),\s*(\d+)\)", t)
    if m:
        return ("Decimal", int(m.group(1)), int(m.group(2)))
    fail("unknown type '%s' of %s" % (text, name))


class Doc:
    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            self.lines = f.read().split("\n")

    def part_range(self, number):
        start = None
        for i, line in enumerate(self.lines):
            if line.startswith("# Part %s:" % number):
                start = i
            elif start is not None and line.startswith("# "):
                return start, i
        if start is None:
            fail("section %s not found" % number)
        return start, len(self.lines)

    def column_tables(self, number):
        """All column tables of a section: list of (lead paragraph, rows)."""
        lo, hi = self.part_range(number)
        found = []
        i = lo
        while i < hi:
            line = self.lines[i]
            if line.startswith("|") and re.search(r"\|\s*Columns?( in order)?\s*\|\s*Type\s*\|", line):
                j = i - 1
                while not self.lines[j].strip():
                    j -= 1
                lead = self.lines[j]
                rows = []
                i += 2
                while i < hi and self.lines[i].startswith("|"):
                    rows.append([c.strip() for c in self.lines[i].strip().strip("|").split("|")])
                    i += 1
                found.append((lead, rows, i))
            else:
                i += 1
        return found


def read_columns(rows, variant, what):
    cols = []
    for cells in rows:
        lo, hi = number_range(cells[0])
        variants = [v.strip() for v in cells[1].split(" / ")]
        if variant >= len(variants):
            fail("%s: no variant %d in row %s" % (what, variant, cells[1]))
        names = expand_names(variants[variant])
        if len(names) != hi - lo + 1:
            fail("%s: row %s gives %d names" % (what, cells[0], len(names)))
        if lo != len(cols) + 1:
            fail("%s: row %s out of order" % (what, cells[0]))
        null = cells[3].upper()
        if null not in ("NULL", "NOT NULL"):
            fail("%s: bad null cell %s" % (what, cells[3]))
        for n in names:
            kind, width, scale = parse_type(cells[2], n)
            cols.append({"name": n, "kind": kind, "width": width, "scale": scale,
                         "notNull": null == "NOT NULL"})
    return cols


def lead_name(lead):
    """Table name a column table's lead paragraph starts with."""
    m = re.match(r"`?([A-Za-z][A-Za-z0-9]*)`?", lead)
    return m.group(1) if m else ""


def lead_count(lead):
    m = re.search(r"(\d+) columns", lead)
    return int(m.group(1)) if m else None


def key_list(text):
    return [strip_ticks(k) for k in text.split(",") if strip_ticks(k)]


# Sections holding column tables, in document order.
SECTIONS = ["2.111", "2.112", "2.113", "2.114", "2.130", "2.131", "2.132", "2.133",
            "2.134", "2.135", "2.151", "2.152", "2.153"]

# Layouts that several tables share: (section, lead starts with) -> tables and variant.
SHARED = {
    "Header layout": [("WatChit", 0), ("WatChitT", 0), ("BdlChit", 1)],
    "Goods-line layout": [("WatGods", 0), ("WatGodsT", 0), ("BdlGods", 1)],
    "Grid-row-text layout": [("WatGodsSpeed", 0), ("WatGodsTSpeed", 0), ("BdlGodsSpeed", 1)],
    "The 130 columns": [("TemData", 0)],
}

# Tables whose columns are another table's (same order, types and nullability).
COPIES = {
    "PanChitT": "PanChit", "PanChitP": "PanChit",
    "PanListT": "PanList",
    "PanGodsT": "PanGods", "PanGodsP": "PanGods",
    "PanCardT": "PanCard",
}

# CstCodeTs repeats CstCode's columns; its statement writes them with a capital C.
CAPITALISED = {"CstCodeTs": "CstCode"}

# Staging tables: base table plus columns put in after a named column.
STAGING = {
    "PanChitOn": ("PanChit", [("PctDate", [("PctComNo", "Int", 0, 0, True)]),
                              ("PctJunsong", [("PctPsnNo", "Decimal", 10, 0, False),
                                              ("PctPsnName", "Char", 30, 0, False),
                                              ("PctTrsNo", "Decimal", 10, 0, False),
                                              ("PctTrsName", "Char", 30, 0, False)])]),
    "PanListOn": ("PanList", [("PclDate", [("PclComNo", "Int", 0, 0, True)])]),
}
STAGING["PanChitOff"] = STAGING["PanChitOn"]
STAGING["PanListOff"] = STAGING["PanListOn"]
STAGING_COUNTS = {"PanChitOn": 46, "PanChitOff": 46, "PanListOn": 26, "PanListOff": 26}

# Tables that exist per month (and their unsuffixed twins), beside the base order.
MONTH_ONLY = ["PanCard", "PanCardT", "PanMoney", "DlvChit", "PosLogs"]
STAGING_ORDER = ["WatGodsSpeed", "WatGodsTSpeed", "PanChitOn", "PanChitOff", "PanListOn", "PanListOff"]


def main():
    if len(sys.argv) < 2:
        fail("usage: gen_catalogue.py DOC_DIR [OUTPUT]")
    doc_dir = sys.argv[1]
    out_path = sys.argv[2] if len(sys.argv) > 2 else os.path.normpath(os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src", "db", "table_catalogue_data.cpp"))
    doc = Doc(find_schema_doc(doc_dir))

    columns = {}
    for sec in SECTIONS:
        for lead, rows, _ in doc.column_tables(sec):
            shared = [v for k, v in SHARED.items() if lead.startswith(k)]
            if shared:
                for name, variant in shared[0]:
                    columns[name] = read_columns(rows, variant, name)
                continue
            name = lead_name(lead)
            if not name:
                fail("column table without a table name: " + lead)
            if name in columns:
                fail("table given twice: " + name)
            columns[name] = read_columns(rows, 0, name)
            n = lead_count(lead)
            if n is not None and n != len(columns[name]):
                fail("%s: heading says %d columns, table has %d" % (name, n, len(columns[name])))

    for copy, src in COPIES.items():
        columns[copy] = [dict(c) for c in columns[src]]
    for copy, src in CAPITALISED.items():
        columns[copy] = [dict(c, name=c["name"][0].upper() + c["name"][1:]) for c in columns[src]]
    for name, (src, inserts) in STAGING.items():
        cols = [dict(c) for c in columns[src]]
        for after, added in inserts:
            pos = [i for i, c in enumerate(cols) if c["name"] == after]
            if not pos:
                fail("%s: no column %s" % (name, after))
            new = [{"name": a, "kind": k, "width": w, "scale": s, "notNull": nn} for a, k, w, s, nn in added]
            cols[pos[0] + 1:pos[0] + 1] = new
        if len(cols) != STAGING_COUNTS[name]:
            fail("%s: %d columns" % (name, len(cols)))
        columns[name] = cols

    # Creation order and keys of the base tables.
    lo, hi = doc.part_range(BUILDER_SECTION)
    order = []
    keys = {}
    for line in doc.lines[lo:hi]:
        m = re.fullmatch(r"\| (\d+) \| (\w+) \| Part [\d.]+ \| (.*) \|", line)
        if not m:
            continue
        num, name, keytext = int(m.group(1)), m.group(2), m.group(3).strip()
        if num != len(order) + 1:
            fail("order table row %d out of place" % num)
        order.append(name)
        pk, uq = [], []
        for piece in [p.strip() for p in keytext.split(";")]:
            if piece.startswith("key "):
                pk = key_list(piece[4:])
            elif piece.startswith("unique "):
                uq = key_list(piece[7:])
            elif piece in ("none", "no key", "one seed row"):
                pass
            else:
                fail("unknown key text in order table: " + keytext)
        keys[name] = (pk, uq)
    if len(order) != 67:
        fail("order table has %d rows, expected 67" % len(order))

    # Keys of the tables outside the order table.
    lo, hi = doc.part_range("2.130")
    for line in doc.lines[lo:hi]:
        m = re.fullmatch(r"\| `(\w+)` \| `PK_\w+` \| (.*) \|", line)
        if m and m.group(1) not in keys:
            keys[m.group(1)] = (key_list(m.group(2)), [])
    lo, hi = doc.part_range("2.135")
    for line in doc.lines[lo:hi]:
        m = re.match(r"Key: `PK_TemData`, clustered primary key on ([^.]*)\.", line)
        if m:
            keys["TemData"] = (key_list(m.group(1)), [])
    for sec in ("2.152",):
        for lead, rows, end in doc.column_tables(sec):
            name = lead_name(lead)
            j = end
            while not doc.lines[j].strip():
                j += 1
            m = re.match(r"Key: ([^.;(]*)[.;(]", doc.lines[j])
            if not m:
                fail("no key line after " + name)
            keys[name] = (key_list(m.group(1)), [])
    keys["PanCardT"] = keys["PanCard"]
    for name in STAGING:
        keys[name] = keys[STAGING[name][0]]

    all_tables = order + ["TemData"] + STAGING_ORDER + MONTH_ONLY
    for name in all_tables:
        if name not in columns:
            fail("no columns for " + name)
        if name not in keys:
            fail("no keys for " + name)
        colnames = {c["name"].lower() for c in columns[name]}
        for k in keys[name][0] + keys[name][1]:
            if k.lower() not in colnames:
                fail("%s: key column %s is not a column" % (name, k))
    unused = set(columns) - set(all_tables)
    if unused:
        fail("column tables not placed: " + ", ".join(sorted(unused)))

    total = sum(len(columns[n]) for n in all_tables)
    write_output(out_path, all_tables, columns, keys, order)
    sys.stdout.write("gen_catalogue: %d tables, %d columns -> %s\n" % (len(all_tables), total, out_path))


def write_output(path, tables, columns, keys, order):
    o = []
    o.append("// Generated by tools/gen_catalogue.py from the table definitions. Do not edit by hand:")
    o.append("// change the generator or its input and run it again.")
    o.append("")
    o.append('#include "db/table_catalogue.h"')
    o.append("")
    o.append("namespace db {")
    o.append("namespace {")
    o.append("")
    o.append("using T = SqlType;")
    o.append("")
    for name in tables:
        o.append("constexpr ColumnDef k%sColumns[] = {" % name)
        for c in columns[name]:
            text = c["kind"] in ("Char", "Text")
            o.append('    {"%s", T::%s, %d, %d, %s, %s},' % (
                c["name"], c["kind"], c["width"], c["scale"],
                "true" if c["notNull"] else "false", "true" if text else "false"))
        o.append("};")
        pk, uq = keys[name]
        if pk:
            o.append("constexpr const char* k%sKey[] = {%s};" % (name, ", ".join('"%s"' % k for k in pk)))
        if uq:
            o.append("constexpr const char* k%sUnique[] = {%s};" % (name, ", ".join('"%s"' % k for k in uq)))
        o.append("")
    o.append("constexpr TableDef kTables[] = {")
    for name in tables:
        pk, uq = keys[name]
        o.append('    {"%s", k%sColumns, %s, %s},' % (
            name, name,
            ("k%sKey" % name) if pk else "{}",
            ("k%sUnique" % name) if uq else "{}"))
    o.append("};")
    o.append("")
    o.append("constexpr const char* kBaseOrder[] = {")
    for i in range(0, len(order), 6):
        o.append("    " + " ".join('"%s",' % n for n in order[i:i + 6]))
    o.append("};")
    o.append("")
    o.append("}  // namespace")
    o.append("")
    o.append("std::span<const TableDef> AllTableDefs() { return kTables; }")
    o.append("std::span<const char* const> BaseTableOrder() { return kBaseOrder; }")
    o.append("")
    o.append("}  // namespace db")
    o.append("")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(o))


if __name__ == "__main__":
    main()
