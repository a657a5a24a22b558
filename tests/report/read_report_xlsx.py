"""Reads a report exported as .xlsx and prints what the tests look at, as JSON: through
openpyxl the sheet, its cells' borders and marks, sizes, breaks, margins, header and footer;
from the package itself the shapes of the sheet's drawing, found the way a spreadsheet
program finds them (the sheet's relationship, the part, its content type)."""
import json
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"


def target(base, t):
    return t[1:] if t.startswith("/") else posixpath.normpath(posixpath.join(posixpath.dirname(base), t))


def shapes(path):
    z = zipfile.ZipFile(path)
    names = set(z.namelist())
    types = ET.fromstring(z.read("[Content_Types].xml"))
    overrides = {o.get("PartName"): o.get("ContentType") for o in types.iter(CT + "Override")}
    sheet = "xl/worksheets/sheet1.xml"
    rels_part = "xl/worksheets/_rels/sheet1.xml.rels"
    ws = ET.fromstring(z.read(sheet))
    d = ws.find(MAIN + "drawing")
    if d is None:
        return {"drawing": None, "shapes": []}
    rels = {r.get("Id"): r for r in ET.fromstring(z.read(rels_part)).iter(REL + "Relationship")}
    rel = rels[d.get(R + "id")]
    part = target(sheet, rel.get("Target"))
    out = {"drawing": part, "relType": rel.get("Type"), "contentType": overrides.get("/" + part),
           "inPackage": part in names, "shapes": []}
    root = ET.fromstring(z.read(part))
    for anchor in list(root):
        kind = anchor.tag.replace(XDR, "")
        s = {"anchor": kind}
        for end in ("from", "to"):
            m = anchor.find(XDR + end)
            if m is not None:
                s[end] = [int(m.find(XDR + k).text) for k in ("col", "colOff", "row", "rowOff")]
        sp = anchor.find(XDR + "sp")
        s["element"] = "sp" if sp is not None else None
        if sp is not None:
            s["geometry"] = sp.find(XDR + "spPr").find(A + "prstGeom").get("prst")
            ln = sp.find(XDR + "spPr").find(A + "ln")
            s["width"] = int(ln.get("w")) if ln is not None else 0
        out["shapes"].append(s)
    return out


wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        b = c.border
        cells[c.coordinate] = {
            "value": c.value if not hasattr(c.value, "isoformat") else c.value.isoformat(),
            "dataType": c.data_type,
            "quotePrefix": bool(c.quotePrefix),
            "left": b.left.style, "right": b.right.style, "top": b.top.style, "bottom": b.bottom.style,
        }
m = ws.page_margins
# A <col> element may stand for several columns alike.
widths = {}
for dim in ws.column_dimensions.values():
    for i in range(dim.min or 0, (dim.max or 0) + 1):
        widths[i] = dim.width
out = {
    "sheets": wb.sheetnames,
    "cells": cells,
    "maxRow": ws.max_row,
    "maxColumn": ws.max_column,
    "widths": [widths.get(i) for i in range(1, ws.max_column + 1)],
    "heights": [ws.row_dimensions[i].height for i in range(1, ws.max_row + 1)],
    "merged": [[r.min_row, r.min_col, r.max_row, r.max_col] for r in ws.merged_cells.ranges],
    "rowBreaks": [b.id for b in ws.row_breaks.brk],
    "margins": {"left": m.left, "right": m.right, "top": m.top, "bottom": m.bottom, "header": m.header, "footer": m.footer},
    "oddHeader": [ws.oddHeader.left.text, ws.oddHeader.center.text, ws.oddHeader.right.text],
    "oddFooter": [ws.oddFooter.left.text, ws.oddFooter.center.text, ws.oddFooter.right.text],
    "orientation": ws.page_setup.orientation,
}
out.update(shapes(sys.argv[1]))
print(json.dumps(out, ensure_ascii=False))
