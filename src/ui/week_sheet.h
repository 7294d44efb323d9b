// The printed week: one A4 landscape sheet per program in use, with the program's name, the
// schedule file's name when there is one, the date printed, the week grid and the table of the
// program's entries in use with the list's own texts. Used by the week view for "打印…" and
// "导出PDF…".
#pragma once

#include <QDate>
#include <QString>

#include "schedule/program_table.h"

class QPrinter;

// A4, landscape, 10 mm margins: set before the print dialog opens, so that it offers them.
void PrepareSheetPrinter(QPrinter& printer);

// Prints the sheets onto `printer` as it stands. A schedule with no program in use still gives one
// sheet, of the first program, saying so. False when the printer could not be started.
bool PrintWeekSheets(QPrinter& printer, const tarvex::ProgramTable& table, const QString& fileName,
                     const QDate& date);
