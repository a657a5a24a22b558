"""Writes a small workbook with openpyxl: styles, a merged cell, two sheets."""
import sys
import openpyxl
from openpyxl.styles import Font, PatternFill

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Данные"
ws["A1"] = "Заголовок"
ws["A1"].font = Font(bold=True, size=14)
ws.merge_cells("A1:C1")
ws["A2"] = "Сумма"
ws["A2"].fill = PatternFill("solid", fgColor="FFFF00")
ws["B2"] = 3.5
ws["C3"] = "текст"
ws.column_dimensions["A"].width = 25
second = wb.create_sheet("Second")
second["A1"] = "untouched"
wb.save(sys.argv[1])
