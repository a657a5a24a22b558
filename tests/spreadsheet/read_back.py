"""Reads a workbook with openpyxl and prints what the tests look at, as JSON."""
import json
import sys
import openpyxl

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
    }
print(json.dumps(out, ensure_ascii=False))
