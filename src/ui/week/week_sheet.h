// The printed week: one A4 landscape sheet per program in use, with the program's name, the
// schedule file's name when there is one, the date printed, the week grid over the hours the view
// shows and the table of the program's entries in use, in a type that can be read on a wall (its
// weekdays named 周一 to 周日, the power outputs and zones as runs); a table too long for the sheet
// goes on over further sheets. Used by the week view for "打印…" and "导出PDF…".
#pragma once

#include <memory>

#include <QDate>
#include <QString>

#include "calendar/week_compile.h"
#include "schedule/program_table.h"
#include "schedule/week_plan.h"

class QPrinter;

// The part of the day the grid spans, as the view shows it.
struct SheetHours {
    unsigned fromSecond = 0;
    unsigned toSecond = tarvex::DAY_SECONDS;
};

// A dated week to print instead of the weekdays: the grid shows its dates and the entries it
// plays, the head its dates and the calendar's name and days. None: the weekdays.
struct SheetWeek {
    std::shared_ptr<const tarvex::calendar::CompiledWeek> compiled;
    QString calendarName;
};

// The table's type size, in points: never smaller.
inline constexpr double SHEET_TABLE_POINTS = 9;

// A4, landscape, 10 mm margins: set before the print dialog opens, so that it offers them.
void PrepareSheetPrinter(QPrinter& printer);

// Prints the sheets onto `printer` as it stands. A schedule with no program in use still gives one
// sheet, of the first program, saying so. False when the printer could not be started.
bool PrintWeekSheets(QPrinter& printer, const tarvex::ProgramTable& table, const QString& fileName,
                     const QDate& date, const SheetHours& hours = {}, const SheetWeek& week = {});
