#pragma once
#include "Automation.h"

// The in-process spreadsheet application that answers to "Excel.Application": workbooks
// are .xlsx files read and written by the xlsx layer. Making it visible saves every changed
// workbook and opens it in the desktop's spreadsheet program (DocumentViewer).
namespace spreadsheet {
automation::Object createApplication();
}
