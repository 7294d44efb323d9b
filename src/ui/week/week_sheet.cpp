/*
 * Paints the printed sheets of a week: per program, a first page with the week's grid on the left
 * and the start of its entry table on the right, then further pages while rows remain. One
 * QPainter stays open on the printer for the whole job, and text is measured against that device,
 * so painting must have begun before anything is laid out. Rows go from the program table through
 * EntryRows into CSheetTable, which remembers the next row while it is handed one area after
 * another. A refused page ends the job, with false passed up to PrintWeekSheets.
 */
#include "ui/week/week_sheet.h"
#include "app/translator.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QFileInfo>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "app/window_services.h"
#include "schedule/checks.h"
#include "schedule/list_text.h"
#include "schedule/week_plan.h"
#include "ui/common/palette_colours.h"
#include "ui/program/schedule_list.h"
#include "ui/week/week_scene.h"

using namespace tarvex;

namespace {

constexpr double MARGIN_MM = 10;
constexpr double GRID_SHARE = 0.5;  // of the sheet's width; the table takes the rest
constexpr double TITLE_POINTS = 14;
constexpr double TEXT_POINTS = 9;
constexpr double SCENE_WIDTH = 680;  // the grid is laid out at this width, then scaled
constexpr int SCENE_FONT_PIXELS = 11;
// The entry's number plus the seven texts of EntryColumns. EntryRows, the headings and the widths
// all rely on this count.
constexpr std::size_t COLUMNS = 8;

// A size in points keeps the text equally large on paper whatever the printer's resolution; it
// replaces whatever size the list font came with.
QFont SheetFont(double points) {
    QFont font = CScheduleList::ListFont();
    font.setPointSizeF(points);
    return font;
}

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

struct Row {
    std::array<QString, COLUMNS> cells;
    // The entry's index in the program, not the row's position: unused entries get no row, so with
    // only entries 0 and 5 in use the second row holds 5. The flags of CSheetTable are looked up
    // by it.
    unsigned entry = 0;
};

// The list's columns, with the weekdays named and the outputs and zones as runs, which a sheet
// on a wall is read by.
std::vector<Row> EntryRows(const ProgramTable& table, unsigned p) {
    EditorEntries entries;
    LoadProgram(table, p, entries);
    std::vector<Row> rows;
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        const EditorEntry& e = entries[i];
        if (e.inUse == 0) {
            continue;
        }
        const std::array<std::string, 7> columns = EntryColumns(e, WindowLanguage());
        Row row;
        row.entry = i;
        row.cells[0] = QString::fromStdString(SequenceText(i));
        // The seven texts shift one cell to the right, because cell 0 holds the entry's number.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            row.cells[c + 1] = QString::fromStdString(columns[c]);
        }
        // Must follow the loop, since cells 2, 6 and 7 replace the list's own weekday, output and
        // zone texts written there.
        row.cells[2] = QString::fromStdString(WeekdayNamesText(e));
        row.cells[6] = QString::fromStdString(NumberRunsText(e.power, 4));
        row.cells[7] = QString::fromStdString(NumberRunsText(e.zones, 16));
        rows.push_back(row);
    }
    return rows;
}

// The table of entries in use at the table's own size, flowing from one area to the next; each
// area starts with the headings. The columns are as wide as their widest text where the area
// allows, else the widest share the room and their texts wrap.
class CSheetTable {
  public:
    // The painter must already be active on the printer and must outlive this object, which keeps
    // a reference to it. The widths are fixed here for `width`, so each area passed to DrawInto
    // later should be at least that wide.
    CSheetTable(QPainter& painter, std::vector<Row> rows, double width,
                const std::vector<Finding>& findings, unsigned p)
        : m_painter(painter),
          m_rows(std::move(rows)),
          m_font(SheetFont(SHEET_TABLE_POINTS)),
          m_bold(m_font) {
        m_bold.setBold(true);
        for (std::size_t c = 0; c < COLUMNS; ++c) {
            m_heading[c] = Utf8(ListHeading(c, WindowLanguage()));
        }
        for (const Finding& f : findings) {
            // The findings cover the whole schedule, so those of other programs are skipped;
            // otherwise entry 5 of one program would colour entry 5 of another.
            if (f.program == p) {
                m_flagged[f.entry] = true;
            }
        }
        SetWidths(width);
    }

    // Also true from the start when there are no rows.
    bool Done() const { return m_next == m_rows.size(); }

    // Draws the headings and as many rows as `area` holds, from where the last call stopped.
    void DrawInto(const QRectF& area) {
        const QFontMetricsF metrics(m_bold, m_painter.device());
        double y = area.top();
        const WeekColours paper(PaperPalette());
        const QColor flagged = ReadableOn(paper.ground, paper.finding, TEXT_CONTRAST);
        m_painter.setPen(paper.text);
        y += DrawRow(m_heading, area.left(), y, m_bold);
        // A pen of width 0 is cosmetic in Qt: the line stays one device pixel wide under any
        // scaling.
        m_painter.setPen(QPen(paper.frame, 0));
        m_painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        y += metrics.lineSpacing() * 0.1;
        // Counts per call, not per table: each call with rows left draws at least one and moves
        // m_next on, so the page loop in DrawProgram ends even when no row fits an area.
        bool first = true;
        while (!Done()) {
            const Row& row = m_rows[m_next];
            // A row taller than a whole area is drawn cut rather than never.
            if (!first && y + RowHeight(row.cells, m_font) > area.bottom()) {
                break;
            }
            m_painter.setPen(m_flagged[row.entry] ? flagged : paper.text);
            y += DrawRow(row.cells, area.left(), y, m_font);
            ++m_next;
            first = false;
        }
        // The last row may have left the colour for findings set, and the painter is shared with
        // what is drawn next.
        m_painter.setPen(paper.text);
    }

  private:
    // Shared by RowHeight and DrawRow, so a text wraps the same way when measured and when drawn.
    // Breaks may fall inside a word, which lets a long text without spaces fit its column too.
    static constexpr int CELL_FLAGS = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

    void SetWidths(double width) {
        const QFontMetricsF plain(m_font, m_painter.device());
        const QFontMetricsF bold(m_bold, m_painter.device());
        // Each column is followed by this gap, the last one included, which is why the room below
        // loses eight gaps rather than seven.
        m_gap = plain.horizontalAdvance(QStringLiteral("  "));
        std::array<double, COLUMNS> natural{};
        for (std::size_t c = 0; c < COLUMNS; ++c) {
            natural[c] = bold.horizontalAdvance(m_heading[c]);
            for (const Row& row : m_rows) {
                natural[c] = std::max(natural[c], plain.horizontalAdvance(row.cells[c]));
            }
        }
        // The widest columns give way first, down to a common cap, until all fit.
        const double room = width - m_gap * COLUMNS;
        double cap = *std::max_element(natural.begin(), natural.end());
        const auto total = [&](double limit) {
            double sum = 0;
            for (double w : natural) {
                sum += std::min(w, limit);
            }
            return sum;
        };
        if (total(cap) > room) {
            // Halves the interval between a cap that fits and one that does not; `low` moves only
            // to caps that fit, so the result never overruns the room. For example, widths 100,
            // 300 and 500 in a room of 600 close in on a cap of 250: 100 + 250 + 250. Forty
            // halvings leave an error far below a pixel.
            double low = 0;
            for (int k = 0; k < 40; ++k) {
                const double mid = (low + cap) / 2;
                (total(mid) > room ? cap : low) = mid;
            }
            cap = low;
        }
        for (std::size_t c = 0; c < COLUMNS; ++c) {
            m_widths[c] = std::min(natural[c], cap);
        }
    }

    double RowHeight(const std::array<QString, COLUMNS>& cells, const QFont& font) const {
        const QFontMetricsF metrics(font, m_painter.device());
        // Starts from one line, so a row whose cells are all empty still takes up space.
        double height = metrics.lineSpacing();
        for (std::size_t c = 0; c < COLUMNS; ++c) {
            // The huge height leaves only the width as a limit, so the rectangle returned shows
            // how tall the wrapped text really is.
            const QRectF need =
                metrics.boundingRect(QRectF(0, 0, m_widths[c], 1e6), CELL_FLAGS, cells[c]);
            height = std::max(height, need.height());
        }
        return height;
    }

    // Draws in the painter's current pen, which the caller sets beforehand, and returns the height
    // used so that the caller can move down. The font stays set on the painter.
    double DrawRow(const std::array<QString, COLUMNS>& cells, double x, double y,
                   const QFont& font) {
        m_painter.setFont(font);
        const double height = RowHeight(cells, font);
        for (std::size_t c = 0; c < COLUMNS; ++c) {
            m_painter.drawText(QRectF(x, y, m_widths[c], height), CELL_FLAGS, cells[c]);
            x += m_widths[c] + m_gap;
        }
        return height;
    }

    QPainter& m_painter;
    std::vector<Row> m_rows;
    std::size_t m_next = 0;
    QFont m_font;
    // Copied from m_font in the constructor, so it has to stay declared after it.
    QFont m_bold;
    std::array<QString, COLUMNS> m_heading;
    std::array<double, COLUMNS> m_widths{};
    double m_gap = 0;
    std::array<bool, ENTRIES_PER_PROGRAM> m_flagged{};
};

QString DateOf(const calendar::Date& date) {
    return QString::fromStdString(calendar::DateText(date));
}

// The program's name, the date and the file's name, and of a dated week its dates, the
// calendar's name and the days it names; returns where the body starts.
double DrawHead(QPainter& painter, const QRectF& page, unsigned p, bool continued,
                const QString& fileName, const QDate& date, const SheetWeek& week) {
    const QFont title = [] {
        QFont f = SheetFont(TITLE_POINTS);
        f.setBold(true);
        return f;
    }();
    const QFont text = SheetFont(TEXT_POINTS);
    const QFontMetricsF titleMetrics(title, painter.device());
    const QFontMetricsF textMetrics(text, painter.device());
    painter.setPen(WeekColours(PaperPalette()).text);
    painter.setFont(title);
    QString heading = Utf8(ProgramName(p, WindowLanguage())) +
                      QCoreApplication::translate("CWeekSheet", " 周视图");
    if (week.compiled != nullptr && !week.compiled->days.empty()) {
        heading += QCoreApplication::translate("CWeekSheet", " %1 至 %2")
                       .arg(DateOf(week.compiled->days.front().date),
                            DateOf(week.compiled->days.back().date));
    }
    if (continued) {
        heading += QCoreApplication::translate("CWeekSheet", "（续）");
    }
    // Drawing text at a point places its baseline there, so the ascent is added to keep the
    // letters below the page's top edge.
    painter.drawText(QPointF(page.left(), page.top() + titleMetrics.ascent()), heading);
    painter.setFont(text);
    const QString printed =
        QCoreApplication::translate("CWeekSheet", "打印日期：") + date.toString(Qt::ISODate);
    // Right-aligned by its measured width, and set on the title's baseline although its font is
    // smaller.
    painter.drawText(QPointF(page.right() - textMetrics.horizontalAdvance(printed),
                             page.top() + titleMetrics.ascent()),
                     printed);
    double top = page.top() + titleMetrics.lineSpacing();
    QStringList line;
    if (!fileName.isEmpty()) {
        line << QCoreApplication::translate("CWeekSheet", "文件：") +
                    QFileInfo(fileName).fileName();
    }
    if (week.compiled != nullptr) {
        QStringList days;
        for (const calendar::CompiledDay& day : week.compiled->days) {
            // Only days the calendar names carry an item; ordinary days are left out of the line.
            if (day.item != nullptr) {
                days << DatedDayHeader(day);
            }
        }
        // Both values go into one arg call, which fills the places in a single pass, so a calendar
        // name that itself contains "%2" is printed as it stands.
        line << QCoreApplication::translate("CWeekSheet", "日历：%1（%2）")
                    .arg(week.calendarName,
                         days.isEmpty()
                             ? QCoreApplication::translate("CWeekSheet", "本周没有特殊日期")
                             : days.join(QCoreApplication::translate("CWeekSheet", "；")));
    }
    if (!line.isEmpty()) {
        // One line only: when many named days make it too long, the end is cut with an ellipsis.
        painter.drawText(QPointF(page.left(), top + textMetrics.ascent()),
                         textMetrics.elidedText(line.join(QStringLiteral("    ")), Qt::ElideRight,
                                                page.width()));
    }
    // The second line's height is counted even when nothing was written there, so the body starts
    // at the same height either way.
    return top + textMetrics.lineSpacing() * 1.4;
}

// One program: the first sheet with the grid and the table's start, then as many further sheets
// as the table needs, two columns of rows on each. False when the printer refused a new page.
bool DrawProgram(QPrinter& printer, QPainter& painter, const QRectF& page,
                 const ProgramTable& table, unsigned p, const std::vector<Finding>& findings,
                 const QString& fileName, const QDate& date, const SheetHours& hours,
                 const SheetWeek& week) {
    const double top = DrawHead(painter, page, p, false, fileName, date, week);
    const QRectF body(page.left(), top, page.width(), page.bottom() - top);
    const QRectF gridArea(body.left(), body.top(), body.width() * GRID_SHARE, body.height());
    const double gap = QFontMetricsF(SheetFont(TEXT_POINTS), painter.device())
                           .horizontalAdvance(QStringLiteral("    "));
    const QRectF tableArea(gridArea.right() + gap, body.top(),
                           body.width() - gridArea.width() - gap, body.height());

    CWeekScene scene;
    WeekSceneOptions options;
    options.program = p;
    options.fromSecond = hours.fromSecond;
    options.toSecond = hours.toSecond;
    // Gives the scene the proportions of the grid area, so that render fills it without empty
    // strips. An area of 1360 by 1700 pixels gives a scene of 680 by 850, drawn at twice its size.
    options.size = QSizeF(SCENE_WIDTH, SCENE_WIDTH * gridArea.height() / gridArea.width());
    options.font = CScheduleList::ListFont();
    // In pixels the font is measured in the scene's own units and grows with the grid when
    // rendered; a point size would bring in a device's resolution.
    options.font.setPixelSize(SCENE_FONT_PIXELS);
    options.palette = PaperPalette();
    options.dated = week.compiled;
    // The grid marks what the week it shows plays; the list the schedule's own entries.
    scene.Build(table, week.compiled != nullptr ? CheckSchedule(week.compiled->table) : findings,
                options);
    // Paints at once, so the scene can be a local that ends with this function.
    scene.render(&painter, gridArea, scene.sceneRect(), Qt::KeepAspectRatio);

    std::vector<Row> rows = EntryRows(table, p);
    if (rows.empty()) {
        painter.setFont(SheetFont(TEXT_POINTS));
        painter.drawText(
            QPointF(tableArea.left(),
                    tableArea.top() + QFontMetricsF(painter.font(), painter.device()).ascent()),
            QCoreApplication::translate("CWeekSheet", "（没有在用的条目）"));
        return true;
    }
    CSheetTable list(painter, std::move(rows), tableArea.width(), findings, p);
    list.DrawInto(tableArea);
    while (!list.Done()) {
        if (!printer.newPage()) {
            return false;
        }
        const double nextTop = DrawHead(painter, page, p, true, fileName, date, week);
        const double half = (page.width() - gap) / 2;
        for (const double left : {page.left(), page.left() + half + gap}) {
            // Without this check the headings would be drawn over an empty right-hand column when
            // the left one took the last rows.
            if (!list.Done()) {
                // The column widths were fitted to tableArea, which at a GRID_SHARE of 0.5 is half
                // a gap narrower than `half`, so they fit here. With a clearly smaller share,
                // `half` would win and the columns would run past their area.
                list.DrawInto(QRectF(left, nextTop, std::min(half, tableArea.width()),
                                     page.bottom() - nextTop));
            }
        }
    }
    return true;
}

}  // namespace

// Belongs before PrintWeekSheets, which takes the size of its pages from the printer's layout.
void PrepareSheetPrinter(QPrinter& printer) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(MARGIN_MM, MARGIN_MM, MARGIN_MM, MARGIN_MM),
                                      QPageLayout::Millimeter));
    printer.setDocName(WindowCaption(QCoreApplication::translate("CWeekSheet", "周视图")));
    printer.setCreator(ApplicationName());
}

bool PrintWeekSheets(QPrinter& printer, const ProgramTable& table, const QString& fileName,
                     const QDate& date, const SheetHours& hours, const SheetWeek& week) {
    std::vector<unsigned> programs;
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        if (ProgramInUse(table, p)) {
            programs.push_back(p);
        }
    }
    // With no program in use, one sheet is still printed, for program 0.
    if (programs.empty()) {
        programs.push_back(0);
    }
    // Checked once for the whole schedule; each program's table picks out its own findings.
    const std::vector<Finding> findings = CheckSchedule(table);
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Only the size is kept. The rectangle from the layout is offset by the margins, but the
    // painter's origin already lies inside them, so using the offset would apply them twice: at
    // 300 dpi, about 118 pixels for 10 mm.
    const QRectF area(0, 0, page.width(), page.height());
    for (std::size_t k = 0; k < programs.size(); ++k) {
        // Beginning to paint has already opened the first page, so a new one is asked for only
        // from the second program on.
        if (k > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        if (!DrawProgram(printer, painter, area, table, programs[k], findings, fileName, date,
                         hours, week)) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}
