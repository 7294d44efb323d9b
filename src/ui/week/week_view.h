// The week view: a window of its own, opened beside the main window, that shows one program's week
// as a timetable, or which zones and power outputs are switched when ("按分区"). It follows every
// change of the schedule as the program page makes it, and the page's program choice; a
// double-click on an entry asks the page to show and select it. It also prints the schedule and
// exports it as a PDF, one sheet per program in use.
//
// With a calendar file chosen ("日历…", an iCalendar .ics or the calendar's TOML file) the view can
// show a dated week ("按日期"): the week of the date picked (Monday to Sunday), each day's header
// naming its date and what the calendar says of it, and the entries the week compiled from the
// schedule and the calendar plays; the printed sheet then prints that week.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QDate>

#include <QGraphicsView>
#include <QWidget>

#include "calendar/calendar.h"
#include "calendar/week_compile.h"
#include "schedule/checks.h"
#include "ui/week/week_scene.h"

class IScheduleWindow;
class QComboBox;
class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;

// The drawing area: the wheel zooms into the hours under the pointer, a double-click on an entry
// chooses it.
class CWeekGraphics : public QGraphicsView {
    Q_OBJECT

  public:
    using QGraphicsView::QGraphicsView;

  signals:
    void EntryDoubleClicked(unsigned entry);
    // +1 for a wheel turn away from the operator (closer in), -1 towards; `at` the second of the
    // day under the pointer.
    void ZoomAsked(int steps, double sceneY);
    void Resized();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

class CWeekView : public QWidget {
    Q_OBJECT

  public:
    // Created hidden by the program page's "周视图" button, owned by the main window, which it
    // follows. Its drawing reads the window's table and file name.
    explicit CWeekView(IScheduleWindow& window, QWidget* parent = nullptr);
    ~CWeekView() override;

    // Draws anew after a change of the schedule; `pageProgram` is the program the page shows,
    // which the view's selector follows whenever the page's choice changes.
    void ScheduleChanged(unsigned pageProgram);

    // The program shown and the scene drawn, for the page and for tests.
    unsigned Program() const;
    const CWeekScene& Scene() const { return m_scene; }
    void SetLayout(WeekLayout layout);
    void SetHours(unsigned fromHour, unsigned toHour);

    // The dated week: true while one is shown; the Monday of the week picked; the week as the
    // calendar compiles it (null while none is shown). SetWeek picks the week holding `date`.
    bool Dated() const;
    QDate WeekStart() const;
    std::shared_ptr<const tarvex::calendar::CompiledWeek> Compiled() const { return m_compiled; }
    void SetWeek(const QDate& date);

    // Prints every program in use onto `printer`, a sheet each (more for a long table), the grid
    // over the hours shown; the file chooser and the print dialog are the buttons' business.
    // False when the printer could not be started.
    bool PrintSheets(QPrinter& printer);

  signals:
    // A double-click on entry `entry` of program `program`.
    void EntryChosen(unsigned program, unsigned entry);

  protected:
    void showEvent(QShowEvent* event) override;
    // A palette set while the view is open (the desktop turned dark) repaints the week in it.
    void changeEvent(QEvent* event) override;

  private:
    void Redraw();
    void OnZoom(int steps, double sceneY);
    void OnPrint();
    void OnExportPdf();
    void OnChooseCalendar();
    void OnWeekStep(int weeks);
    void ShowCalendarState();

    IScheduleWindow& m_window;
    CWeekScene m_scene;
    CWeekGraphics* m_graphics = nullptr;
    QComboBox* m_program = nullptr;
    QPushButton* m_zones = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_pdf = nullptr;
    QPushButton* m_calendarButton = nullptr;
    QLabel* m_calendarName = nullptr;
    QPushButton* m_dated = nullptr;
    QPushButton* m_previous = nullptr;
    QDateEdit* m_week = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_weekNote = nullptr;
    std::optional<tarvex::calendar::Calendar> m_calendar;
    QString m_calendarFile;
    std::shared_ptr<const tarvex::calendar::CompiledWeek> m_compiled;
    unsigned m_pageProgram = 0;
    bool m_placed = false;  // beside the main window, at the first show
    std::vector<tarvex::Finding> m_findings;
};
