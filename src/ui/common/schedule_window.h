// What the program page's rooms (the file group, the edit actions, the checks and the week view)
// use of the main window: the schedule and its file, the boxes and choosers, the save and the
// open's checks, and the window itself as the owner of their dialogs. The window implements it,
// so a room sees these and nothing else of the window.
#pragma once

#include <string>

#include <QString>

#include "app/window_services.h"
#include "schedule/program_table.h"

class CScheduleDocument;
class QWidget;

class IScheduleWindow {
  public:
    virtual tarvex::ProgramTable& Schedule() = 0;
    virtual CScheduleDocument& Document() = 0;
    virtual IWindowServices& Services() = 0;
    // The owner of the rooms' dialogs and the parent of their boxes and choosers.
    virtual QWidget& Window() = 0;

    // A modal box owned by the window, captioned with the application's name.
    virtual void ShowBox(const QString& text, MessageIcon icon) = 0;
    // The schedule file last saved or opened; empty before either.
    virtual QString ScheduleFileName() const = 0;
    // How the window names the unit it reaches, as the record keeps it: "COM3".
    virtual std::string UnitAddress() const = 0;
    // "保存" with its chooser, and without it to `path`; 0 when the file could not be written.
    virtual int SaveScheduleFile() = 0;
    virtual int SaveScheduleFileAt(const QString& path) = 0;
    // Reads a schedule file into `into` with the open's checks and messages; true when read.
    // `result`, when given, is set to 0 when the file could not be opened at all.
    virtual bool ReadScheduleShowingFailures(const QString& path, tarvex::ProgramTable& into,
                                             int* result) = 0;

  protected:
    ~IScheduleWindow() = default;
};
