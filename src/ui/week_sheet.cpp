/*
 * Paints the weekly sheets onto a printer, a page for each program in use, or one for the first
 * program when none is. PrintWeekSheets picks the programs, checks the schedule once and gives
 * DrawSheet the same printable area for each page. DrawSheet sets the head, then the scene's grid
 * on the left and the table of entries on the right, whose text comes from EntryRows. Positions
 * are in printer pixels, so fonts are measured against the painter's device. The page layout has
 * to be set beforehand, as PrepareSheetPrinter does.
 */
#include "ui/week_sheet.h"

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
#include "ui/schedule_list.h"
#include "ui/week_scene.h"

using namespace tarvex;

namespace {

constexpr double MARGIN_MM = 10;
constexpr double GRID_SHARE = 0.5;  // of the sheet's width; the table takes the rest
constexpr double TITLE_POINTS = 14;
constexpr double TEXT_POINTS = 9;
// The size DrawTable starts from; it scales down from here and never up.
constexpr double TABLE_POINTS_MAX = 8;
constexpr double SCENE_WIDTH = 900;  // the grid is laid out at this width, then scaled

// Sizes in points keep their physical size at whatever resolution the printer has.
QFont SheetFont(double points) {
    QFont font = CScheduleList::ListFont();
    font.setPointSizeF(points);
    return font;
}

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

using Row = std::array<QString, 8>;

// Empty slots are skipped, but each row keeps the number of its slot. DrawTable reads that number
// back from column 0 to find the slot's findings.
std::vector<Row> EntryRows(const ProgramTable& table, unsigned p) {
    EditorEntries entries;
    LoadProgram(table, p, entries);
    std::vector<Row> rows;
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        if (entries[i].inUse == 0) {
            continue;
        }
        const std::array<std::string, 7> columns = EntryColumns(entries[i]);
        Row row;
        row[0] = QString::fromStdString(SequenceText(i));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // Column 0 holds the sequence number, so the seven text columns move up by one to fill
            // the eight cells.
            row[c + 1] = QString::fromStdString(columns[c]);
        }
        rows.push_back(row);
    }
    return rows;
}

// The table of entries in use, in `area`, the font shrunk until every row and column fits.
void DrawTable(QPainter& painter, const QRectF& area, const std::vector<Row>& rows,
               const std::vector<Finding>& findings, unsigned p) {
    Row heading;
    for (std::size_t c = 0; c < heading.size(); ++c) {
        heading[c] = Utf8(LIST_HEADINGS[c]);
    }
    QFont font = SheetFont(TABLE_POINTS_MAX);
    painter.setFont(font);
    std::array<double, 8> widths{};
    // Each column is as wide as its widest cell, heading included, plus two spaces. The widths are
    // left in `widths` and their sum is returned.
    const auto measure = [&](const QFontMetricsF& metrics) {
        const double gap = metrics.horizontalAdvance(QStringLiteral("  "));
        double total = 0;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            widths[c] = metrics.horizontalAdvance(heading[c]);
            for (const Row& row : rows) {
                widths[c] = std::max(widths[c], metrics.horizontalAdvance(row[c]));
            }
            widths[c] += gap;
            total += widths[c];
        }
        return total;
    };
    {
        const QFontMetricsF metrics(font, painter.device());
        const double total = measure(metrics);
        // One line more than the rows, for the heading.
        const double lines = static_cast<double>(rows.size() + 1);
        const double scale =
            std::min({1.0, area.width() / total, area.height() / (lines * metrics.lineSpacing())});
        // The tighter direction decides. A table 1200 wide in an area of 1000 asks for 0.83, and
        // 40 lines of 25 in a height of 800 for 0.8, so the size is 8 * 0.8 * 0.98, about 6.3
        // points. The 0.98 leaves some slack, as text widths do not shrink exactly with the point
        // size.
        font.setPointSizeF(TABLE_POINTS_MAX * scale * 0.98);
        painter.setFont(font);
    }
    const QFontMetricsF metrics(font, painter.device());
    // Called again only to refill the column widths at the final size; the total is not needed.
    measure(metrics);
    const double line = metrics.lineSpacing();
    std::array<bool, ENTRIES_PER_PROGRAM> flagged{};
    for (const Finding& f : findings) {
        if (f.program == p) {
            flagged[f.entry] = true;
        }
    }
    // `y` is the top of the row, while drawText wants the baseline, hence the ascent.
    const auto drawRow = [&](const Row& row, double y, bool bold) {
        QFont rowFont = font;
        rowFont.setBold(bold);
        painter.setFont(rowFont);
        double x = area.left();
        for (std::size_t c = 0; c < row.size(); ++c) {
            painter.drawText(QPointF(x, y + metrics.ascent()), row[c]);
            x += widths[c];
        }
    };
    drawRow(heading, area.top(), true);
    // A pen of width 0 is one device pixel wide at any resolution.
    painter.setPen(QPen(Qt::gray, 0));
    painter.drawLine(QPointF(area.left(), area.top() + line),
                     QPointF(area.right(), area.top() + line));
    double y = area.top() + line * 1.1;
    for (const Row& row : rows) {
        // The printed number counts from 1 and the flags from 0. Text that is no number gives 0,
        // which wraps to a huge index, fails the bounds test and leaves the row black.
        const unsigned index = row[0].toUInt() - 1;
        painter.setPen(index < flagged.size() && flagged[index] ? QColor(0xd0, 0x21, 0x21)
                                                                : QColor(Qt::black));
        drawRow(row, y, false);
        y += line;
    }
    painter.setPen(Qt::black);
}

void DrawSheet(QPainter& painter, const QRectF& page, const ProgramTable& table, unsigned p,
               const std::vector<Finding>& findings, const QString& fileName, const QDate& date) {
    painter.setPen(Qt::black);
    const QFont title = [] {
        QFont f = SheetFont(TITLE_POINTS);
        f.setBold(true);
        return f;
    }();
    const QFont text = SheetFont(TEXT_POINTS);
    const QFontMetricsF titleMetrics(title, painter.device());
    const QFontMetricsF textMetrics(text, painter.device());

    painter.setFont(title);
    painter.drawText(QPointF(page.left(), page.top() + titleMetrics.ascent()),
                     Utf8(PROGRAM_NAMES[p]) + QStringLiteral(" 周视图"));
    painter.setFont(text);
    const QString printed = QStringLiteral("打印日期：") + date.toString(Qt::ISODate);
    // Set flush right by subtracting its width, and on the title's baseline although its type is
    // smaller.
    painter.drawText(QPointF(page.right() - textMetrics.horizontalAdvance(printed),
                             page.top() + titleMetrics.ascent()),
                     printed);
    double top = page.top() + titleMetrics.lineSpacing();
    if (!fileName.isEmpty()) {
        painter.drawText(QPointF(page.left(), top + textMetrics.ascent()),
                         QStringLiteral("文件：") + QFileInfo(fileName).fileName());
    }
    // The line is left free even without a file name, so the grid starts at the same height on
    // each sheet.
    top += textMetrics.lineSpacing() * 1.4;

    const std::vector<Row> rows = EntryRows(table, p);
    const QRectF body(page.left(), top, page.width(), page.bottom() - top);
    const QRectF gridArea(body.left(), body.top(), body.width() * GRID_SHARE, body.height());
    const double gap = textMetrics.horizontalAdvance(QStringLiteral("    "));
    const QRectF tableArea(gridArea.right() + gap, body.top(),
                           body.width() - gridArea.width() - gap, body.height());

    CWeekScene scene;
    WeekSceneOptions options;
    options.program = p;
    // The scene gets the proportions of its area, so one factor fits both directions: an area of
    // 1000 by 1400 gives a scene of 900 by 1260.
    options.size = QSizeF(SCENE_WIDTH, SCENE_WIDTH * gridArea.height() / gridArea.width());
    options.font = CScheduleList::ListFont();
    // Pixels here are scene units and are scaled along with the grid, so this size does not depend
    // on the printer's resolution.
    options.font.setPixelSize(11);
    scene.Build(table, findings, options);
    scene.render(&painter, gridArea, scene.sceneRect(), Qt::KeepAspectRatio);

    // The grid is drawn even for a program without entries; only the table gives way to a line of
    // text.
    if (rows.empty()) {
        painter.setFont(text);
        painter.drawText(QPointF(tableArea.left(), tableArea.top() + textMetrics.ascent()),
                         QStringLiteral("（没有在用的条目）"));
        return;
    }
    DrawTable(painter, tableArea, rows, findings, p);
}

}  // namespace

void PrepareSheetPrinter(QPrinter& printer) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(MARGIN_MM, MARGIN_MM, MARGIN_MM, MARGIN_MM),
                                      QPageLayout::Millimeter));
    printer.setDocName(WindowCaption(QStringLiteral("周视图")));
    printer.setCreator(ApplicationName());
}

bool PrintWeekSheets(QPrinter& printer, const ProgramTable& table, const QString& fileName,
                     const QDate& date) {
    std::vector<unsigned> programs;
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        if (ProgramInUse(table, p)) {
            programs.push_back(p);
        }
    }
    if (programs.empty()) {
        programs.push_back(0);
    }
    // One check covers all programs; DrawTable picks out those of its own.
    const std::vector<Finding> findings = CheckSchedule(table);
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The painter's origin already lies at the corner inside the margins, so only the size of the
    // printable rectangle is used. Its own offset would count the margins twice.
    const QRectF area(0, 0, page.width(), page.height());
    for (std::size_t k = 0; k < programs.size(); ++k) {
        // begin() has opened the first page, so a new one is asked for only from the second sheet
        // on; otherwise the print would start with a blank page.
        if (k > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        DrawSheet(painter, area, table, programs[k], findings, fileName, date);
    }
    return painter.end();
}
