"""Reads a workbook with openpyxl and prints what the tests look at, as JSON."""
import json
import sys
import openpyxl
import xml.etree.ElementTree as ET
import zipfile


def row_heights(title):
    """The <row> heights of a sheet as the file stores them (openpyxl takes every stored
    height for one set by hand)."""
    main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    rel = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
    with zipfile.ZipFile(sys.argv[1]) as z:
        book = ET.fromstring(z.read("xl/workbook.xml"))
        rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
        target = {r.get("Id"): r.get("Target") for r in rels}
        for sheet in book.iter(main + "sheet"):
            if sheet.get("name") == title:
                path = target[sheet.get(rel)].lstrip("/")
                path = path if path.startswith("xl/") else "xl/" + path
                rows = ET.fromstring(z.read(path)).iter(main + "row")
                return {r.get("r"): {"height": float(r.get("ht")), "customHeight": r.get("customHeight") in ("1", "true")}
                        for r in rows if r.get("ht") is not None}
    return {}


wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None or c.has_style:
                cells[c.coordinate] = {
                    "value": c.value,
                    "type": type(c.value).__name__,
                    "dataType": c.data_type,
                    "quotePrefix": bool(c.quotePrefix),
                    "numberFormat": c.number_format,
                    "bold": bool(c.font.b),
                    "size": c.font.sz,
                    "fill": c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None,
                    "bottom": c.border.bottom.style,
                    "top": c.border.top.style,
                    "left": c.border.left.style,
                    "right": c.border.right.style,
                    "horizontal": c.alignment.horizontal,
                    "wrap": bool(c.alignment.wrap_text),
                    "shrink": bool(c.alignment.shrink_to_fit),
                }
    out[ws.title] = {
        "cells": cells,
        "merged": sorted(str(r) for r in ws.merged_cells.ranges),
        "orientation": ws.page_setup.orientation,
        "titleRows": ws.print_title_rows,
        "widthA": ws.column_dimensions["A"].width,
        "widthB": ws.column_dimensions["B"].width,
        "rowBreaks": [b.id for b in ws.row_breaks.brk],
        "fitToPage": bool(ws.sheet_properties.pageSetUpPr and ws.sheet_properties.pageSetUpPr.fitToPage),
        "fitToWidth": ws.page_setup.fitToWidth,
        "fitToHeight": ws.page_setup.fitToHeight,
        "paperSize": ws.page_setup.paperSize,
        "header": [ws.oddHeader.left.text, ws.oddHeader.center.text, ws.oddHeader.right.text],
        "heightRow1": ws.row_dimensions[1].height,
        "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
        # Rows with a stored height, and whether it is marked as set by hand.
        "rows": row_heights(ws.title),
    }
print(json.dumps(out, ensure_ascii=False))
