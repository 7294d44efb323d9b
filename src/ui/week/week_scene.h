// The picture of one program's week, as graphics items: seven day columns (Sunday first), the
// hours down, and either every entry in a box that starts at its time, with its time and label
// ("按时间"; entries closer than a box's height share the column side by side), or for each day the
// twenty numbered lanes of zones 1 to 16 and power outputs 1 to 4 with a mark where an entry
// switches it ("按分区"). The same scene is shown in the week view and rendered onto the printed
// sheet.
//
// A dated week (the week view's calendar mode) shows seven dates from its first instead, in date
// order, each day's header naming its date and what the calendar makes of it, and draws the
// entries the compiled week plays.
//
// Every item that stands for an entry carries its entry, day and second of the day as item data
// (keys below), so that what was drawn can be read back, and its list texts as its tooltip.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QFont>
#include <QGraphicsScene>
#include <QPalette>
#include <QRectF>

#include "calendar/week_compile.h"
#include "schedule/checks.h"
#include "schedule/program_table.h"
#include "schedule/week_plan.h"

enum class WeekLayout { Times, Zones };

namespace week_item {
// Item data keys.
constexpr int KIND = 0;
constexpr int ENTRY = 1;    // 0..98
constexpr int DAY = 2;      // 0 Sunday .. 6 Saturday
constexpr int SECOND = 3;   // second of the day of the entry's time
constexpr int LANE = 4;     // lane marks: 0..15 zones 1..16, 16..19 power outputs 1..4
constexpr int FLAGGED = 5;  // bool: a check found something in the entry
constexpr int HOUR = 6;     // hour lines: the hour (or second of the day for finer lines)
constexpr int CAPTION =
    7;  // labels: the box's text ("08:30 005 FM 7"), elided there when narrow;
        // dated day headers: the whole header ("周三 5月5日 · 劳动节（不响铃）")
constexpr int DATE = 8;  // dated day headers and day shades: the date, "2027-05-05"

enum Kind {
    Label = 1,     // an entry's labelled box (times layout)
    Marker = 2,    // the tick at an entry's exact time (times layout)
    LaneMark = 3,  // one zone or output switched by an entry (zones layout)
    HourLine = 4,
    DayHeader = 5,
    LaneNumber = 6,  // a lane's zone or output number above it (zones layout)
    DayShade = 7,    // a dated day the calendar names: its column's tint (silent or play-as)
};
}  // namespace week_item

struct WeekSceneOptions {
    unsigned program = 0;
    WeekLayout layout = WeekLayout::Times;
    unsigned fromSecond = 0;  // the part of the day shown
    unsigned toSecond = tarvex::DAY_SECONDS;
    QSizeF size{1000, 700};  // the scene's size; the grid fills it below the day headers
    QFont font;              // labels and headers
    QPalette palette;        // the colours: the view's own on the screen, paper's on a sheet
    // A dated week: its seven days (the first in the leftmost column) and the table it plays,
    // from CompileWeek of the schedule drawn. None: the weekdays as the schedule stands.
    std::shared_ptr<const tarvex::calendar::CompiledWeek> dated;
};

// A dated day's header: "周三 5月5日", then " · 劳动节（不响铃）" or " · 补课日（按周一）" when
// the calendar names the date.
QString DatedDayHeader(const tarvex::calendar::CompiledDay& day);

class CWeekScene : public QGraphicsScene {
    Q_OBJECT

  public:
    // Rebuilt whole after every edit, so without the spatial index every added and removed item
    // would update; a few hundred items are found quickly enough without it.
    explicit CWeekScene(QObject* parent = nullptr) : QGraphicsScene(parent) {
        setItemIndexMethod(QGraphicsScene::NoIndex);
    }

    // Draws program `options.program` of `table` anew, marking the entries `findings` name; a
    // dated week draws the entries of its own table, their tooltips from `table`.
    // Called by the week view after every change and by the printed sheet once per page.
    void Build(const tarvex::ProgramTable& table, const std::vector<tarvex::Finding>& findings,
               const WeekSceneOptions& options);

    // Where the last Build put things: the height of a second of the day (only inside the range
    // shown), a day's column (by weekday, 0 Sunday), and one lane of a day in the zones layout.
    double TimeY(unsigned secondOfDay) const;
    QRectF DayColumn(unsigned day) const;
    QRectF Lane(unsigned day, unsigned lane) const;
    const WeekSceneOptions& Options() const { return m_options; }

    // The tooltip of an entry: its list texts under the list's headings, then its findings.
    static QString EntryTip(unsigned p, unsigned i, const tarvex::EditorEntry& entry,
                            const std::vector<tarvex::Finding>& findings);

  private:
    void DrawGrid();
    void DrawDayHeader(unsigned day);
    void DrawLaneHeader(unsigned day);
    using Tips = std::array<QString, tarvex::ENTRIES_PER_PROGRAM>;
    void DrawTimes(const std::vector<tarvex::WeekOccurrence>& plan, const Tips& tips);
    void DrawLanes(const std::vector<tarvex::WeekOccurrence>& plan, const Tips& tips);
    bool InRange(const tarvex::WeekOccurrence& o) const;

    WeekSceneOptions m_options;
    QRectF m_grid;            // below the headers, right of the hour labels
    unsigned m_firstDay = 0;  // the weekday of the leftmost column
    double m_dateRow = 0;     // the height of a dated header's second line
};
