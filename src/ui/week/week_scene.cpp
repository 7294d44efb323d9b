/*
 * Draws one program's week as a graphics scene: seven day columns with time running downwards,
 * holding either captioned boxes at their times or small marks in a lane per zone and power
 * switch. Build drops the old picture, works out the grid rectangle, the first weekday and the
 * height of the date row, then draws the grid and finally the planned occurrences. The geometry
 * helpers read those members, so they must be set before anything is drawn. Items carry their
 * kind, day and entry as item data, and stacking is set by z values: ground, stripes, tints, time
 * lines, then the rest.
 */
#include "ui/week/week_scene.h"
#include "app/translator.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QStaticText>

#include <memory>

#include "calendar/calendar.h"
#include "schedule/list_text.h"
#include "ui/common/palette_colours.h"

using namespace tarvex;

namespace {

constexpr double MARKER_WIDTH = 6;  // the tick at an entry's exact time, left in its column
constexpr double LABEL_PADDING = 2;
constexpr double COLUMN_GAP = 2;
constexpr int MIN_NUMBER_PIXELS = 6;  // the lanes' numbers never get smaller than this
constexpr double MIN_NUMBER_POINTS = 4.5;

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Whole minutes only, with the seconds dropped: 27630 gives "07:40".
QString Clock(unsigned second) {
    return QStringLiteral("%1:%2")
        .arg(second / 3600, 2, 10, QLatin1Char('0'))
        .arg(second / 60 % 60, 2, 10, QLatin1Char('0'));
}

// The step between the grid's time lines, so that lines stand no closer than `minimum` pixels.
unsigned LineStep(double pixelsPerSecond, double minimum) {
    // The first step that is wide enough wins. A grid 864 pixels high showing 86400 seconds has
    // 0.01 pixels per second; with a minimum of 20, 1800 gives 18 and fails, 3600 gives 36 and is
    // taken.
    for (unsigned step : {300u, 600u, 900u, 1800u, 3600u, 7200u, 10800u, 21600u}) {
        if (step * pixelsPerSecond >= minimum) {
            return step;
        }
    }
    // Even six-hour lines would stand too close here. The result must still not be 0, since
    // DrawGrid divides by it and advances its loop by it.
    return 21600;
}

// An entry's box: one line of the labels' font.
double LabelHeight(const QFont& font) {
    return QFontMetricsF(font).height() + 2 * LABEL_PADDING;
}

// The smaller font of the zones layout's group names ("分区1–16", "电源").
QFont GroupFont(const QFont& font) {
    QFont small = font;
    // A font sized in points reports a pixel size of -1, so the font is shrunk in whichever unit
    // it was given, each with its own lower limit.
    if (small.pixelSize() > 0) {
        small.setPixelSize(std::max(9, small.pixelSize() - 2));
    } else {
        small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    }
    return small;
}

// The zones layout's header: the day's name, the group names, then the lanes' numbers in two
// staggered rows (odd lanes above, even below), so that each number has two lanes' width.
constexpr double GROUP_ROW = 1.15;  // the group names' top, in lines of the labels' font
// Measured from below the date row; callers add m_dateRow themselves. With a label line of 20
// pixels and a group line of 15 this is 20 * 1.15 + 15 = 38.
double NumbersTop(const QFont& font) {
    return QFontMetricsF(font).height() * GROUP_ROW + QFontMetricsF(GroupFont(font)).height();
}
// Room for both rows of numbers and 2 pixels above the grid: with the 38 from NumbersTop and a
// group line of 15, 38 + 30 + 2 = 70.
double ZonesHeader(const QFont& font) {
    return NumbersTop(font) + 2 * QFontMetricsF(GroupFont(font)).height() + 2;
}

// "07:40", or "07:40:30" when the second is not 0: the time written at the front of a box.
QString BoxTime(unsigned second) {
    QString text = QStringLiteral("%1:%2")
                       .arg(second / 3600, 2, 10, QLatin1Char('0'))
                       .arg(second / 60 % 60, 2, 10, QLatin1Char('0'));
    if (second % 60 != 0) {
        text += QStringLiteral(":%1").arg(second % 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

// Records on the item which occurrence it stands for, so that it can be identified without working
// back from its position. The lane and the caption are not part of an occurrence and are set by
// the callers.
void Tag(QGraphicsItem* item, week_item::Kind kind, const WeekOccurrence& o) {
    item->setData(week_item::KIND, kind);
    item->setData(week_item::ENTRY, o.entry);
    item->setData(week_item::DAY, o.day);
    item->setData(week_item::SECOND, o.secondOfDay);
    item->setData(week_item::FLAGGED, o.flagged);
}

// An entry's box with its caption written inside. On the screen the caption's shaped glyphs are
// kept (and shared by the entry's boxes on every day), so a repaint does not lay out hundreds of
// texts again; a printer gets the text itself, laid out at its own resolution.
class CLabelItem : public QGraphicsRectItem {
  public:
    CLabelItem(const QRectF& box, std::shared_ptr<const QStaticText> caption, const QFont& font,
               const QColor& ink)
        : QGraphicsRectItem(box), m_caption(std::move(caption)), m_font(font), m_ink(ink) {}

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override {
        // The box comes first: its fill would otherwise cover the caption.
        QGraphicsRectItem::paint(painter, option, widget);
        painter->setFont(m_font);
        painter->setPen(m_ink);
        const QPointF at = rect().topLeft() + QPointF(LABEL_PADDING, LABEL_PADDING - 0.5);
        if (painter->paintEngine() != nullptr &&
            painter->paintEngine()->type() == QPaintEngine::Raster) {
            painter->drawStaticText(at, *m_caption);
        } else {
            const QFontMetricsF metrics(m_font);
            // drawText places the baseline where drawStaticText places the top left corner, hence
            // the ascent. The text is the one already cut to the box, so both branches show the
            // same words.
            painter->drawText(at + QPointF(0, metrics.ascent()), m_caption->text());
        }
    }

  private:
    std::shared_ptr<const QStaticText> m_caption;
    QFont m_font;
    QColor m_ink;
};

}  // namespace

// Maps a time linearly onto the grid's height. With 06:00 to 22:00 on a grid 576 pixels high whose
// top is 30, 08:00 (28800) lies at 30 + 7200 * 576 / 57600 = 102. The time becomes a double before
// the subtraction, so one before the range gives a position above the grid instead of wrapping
// round.
double CWeekScene::TimeY(unsigned secondOfDay) const {
    const double span = std::max(1u, m_options.toSecond - m_options.fromSecond);
    return m_grid.top() +
           (static_cast<double>(secondOfDay) - m_options.fromSecond) * m_grid.height() / span;
}

// `day` is the weekday index with Sunday 0, not the position on screen. When the week starts on
// Wednesday (m_firstDay 3), Monday lands in column (1 + 7 - 3) % 7 = 5. The week's length is added
// before the subtraction because the values are unsigned.
QRectF CWeekScene::DayColumn(unsigned day) const {
    const double width = m_grid.width() / WEEK_DAYS;
    const unsigned column = (day % WEEK_DAYS + WEEK_DAYS - m_firstDay) % WEEK_DAYS;
    return QRectF(m_grid.left() + column * width, m_grid.top(), width, m_grid.height());
}

// Lanes are numbered from 0 across the day: the zones first, then the power switches from
// ZONE_LANES on. The gap is taken off both sides first, so the lanes of adjoining days do not
// touch.
QRectF CWeekScene::Lane(unsigned day, unsigned lane) const {
    const QRectF column = DayColumn(day).adjusted(COLUMN_GAP, 0, -COLUMN_GAP, 0);
    const double width = column.width() / SWITCH_LANES;
    return QRectF(column.left() + lane * width, column.top(), width, column.height());
}

// Both ends count as shown; an entry at exactly the last time uses the room Build leaves below the
// grid.
bool CWeekScene::InRange(const WeekOccurrence& o) const {
    return o.secondOfDay >= m_options.fromSecond && o.secondOfDay <= m_options.toSecond;
}

// The first line names the program and the entry's number, then comes one line per list column,
// then one line for each finding that concerns this very entry.
QString CWeekScene::EntryTip(unsigned p, unsigned i, const EditorEntry& entry,
                             const std::vector<Finding>& findings) {
    const std::array<std::string, 7> columns = EntryColumns(entry, WindowLanguage());
    QString tip =
        QStringLiteral("%1 %2").arg(Utf8(ProgramName(p, WindowLanguage())), Utf8(SequenceText(i)));
    // Column c belongs to heading c + 1, as the headings count one more column in front.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        tip += tr("\n%1：%2").arg(Utf8(ListHeading(c + 1, WindowLanguage())), Utf8(columns[c]));
    }
    for (const Finding& f : findings) {
        if (f.program == p && f.entry == i) {
            tip += tr("\n！") + Utf8(FindingText(f, WindowLanguage()));
        }
    }
    return tip;
}

void CWeekScene::Build(const ProgramTable& table, const std::vector<Finding>& findings,
                       const WeekSceneOptions& options) {
    // Deletes every item of the previous picture, so no pointer to one may be kept across a Build.
    clear();
    m_options = options;
    // An empty or reversed range is widened to one hour, cut at the end of the day: 08:00 to 08:00
    // becomes 08:00 to 09:00. The scale divides by the range's length.
    if (m_options.toSecond <= m_options.fromSecond) {
        m_options.toSecond = std::min(DAY_SECONDS, m_options.fromSecond + 3600);
    }
    setSceneRect(QRectF(QPointF(0, 0), m_options.size));
    const QFontMetricsF metrics(m_options.font);
    // The 8 pixels are margin around the widest time label; DrawGrid uses 4 of them to keep the
    // label off the grid.
    const double hourWidth = metrics.horizontalAdvance(QStringLiteral("00:00")) + 8;
    // An empty list of days counts as undated, since its first day is read next and decides which
    // weekday stands leftmost.
    const bool dated = m_options.dated != nullptr && !m_options.dated->days.empty();
    // The page's weekday index (Sunday 0) of the clock's weekday (Monday 1 .. Sunday 7).
    m_firstDay = dated ? m_options.dated->days.front().weekday % WEEK_DAYS : 0;
    // A dated header has a second line for what the calendar says, so everything under it moves
    // down by one line.
    m_dateRow = dated ? metrics.height() : 0;
    const double header =
        m_dateRow + (m_options.layout == WeekLayout::Zones ? ZonesHeader(m_options.font)
                                                           : metrics.height() * 1.4);
    // Below the grid there is room for a box that starts at the last time shown.
    m_grid = QRectF(hourWidth, header, m_options.size.width() - hourWidth - 1,
                    m_options.size.height() - header - LabelHeight(m_options.font));
    DrawGrid();
    // A dated week is planned from its own table, while the tooltips below read the entries of
    // `table`. An entry number must therefore mean the same entry in both.
    const std::vector<WeekOccurrence> plan =
        PlanWeek(dated ? m_options.dated->table : table, m_options.program, findings);
    EditorEntries entries;
    LoadProgram(table, m_options.program, entries);
    std::array<QString, ENTRIES_PER_PROGRAM> tips;
    for (const WeekOccurrence& o : plan) {
        // An empty tip means not made yet: each entry's text is built once, however many days it
        // occurs on, and entries that do not occur get none.
        if (tips[o.entry].isEmpty()) {
            tips[o.entry] = EntryTip(m_options.program, o.entry, entries[o.entry], findings);
        }
    }
    if (m_options.layout == WeekLayout::Times) {
        DrawTimes(plan, tips);
    } else {
        DrawLanes(plan, tips);
    }
}

void CWeekScene::DrawGrid() {
    const QFontMetricsF metrics(m_options.font);
    const WeekColours colours(m_options.palette);
    // A pen of width 0 is cosmetic: it stays one pixel wide at any zoom.
    const QPen frame(colours.frame, 0);
    const QPen line(colours.line, 0);
    addRect(QRectF(0, 0, m_options.size.width(), m_options.size.height()), Qt::NoPen,
            QBrush(colours.ground))
        ->setZValue(-10);
    for (unsigned day = 0; day < WEEK_DAYS; ++day) {
        const QRectF column = DayColumn(day);
        DrawDayHeader(day);
        // Counted by position on screen rather than by weekday, so the stripes alternate from the
        // left whichever day comes first.
        if ((day + WEEK_DAYS - m_firstDay) % WEEK_DAYS % 2 == 1) {
            addRect(column, Qt::NoPen, QBrush(colours.stripe))->setZValue(-5);
        }
        addLine(QLineF(column.topLeft(), column.bottomLeft()), frame);
        if (m_options.layout == WeekLayout::Zones) {
            DrawLaneHeader(day);
            // Starts at 1 because the day's own frame line already marks the left side of lane 0.
            for (unsigned lane = 1; lane < SWITCH_LANES; ++lane) {
                const QRectF r = Lane(day, lane);
                const bool strong = lane % 4 == 0;
                addLine(QLineF(r.topLeft(), r.bottomLeft()),
                        QPen(strong ? colours.strongLane : colours.lane, 0));
            }
        }
    }
    // Each day drew only its left edge; this closes the last column.
    addLine(QLineF(m_grid.topRight(), m_grid.bottomRight()), frame);

    const double perSecond = m_grid.height() / (m_options.toSecond - m_options.fromSecond);
    const unsigned step = LineStep(perSecond, metrics.height() * 1.2);
    // Rounds the start up to a multiple of the step, so that lines fall on round times: from 07:30
    // (27000) with a step of 3600, 30599 / 3600 * 3600 = 28800, which is 08:00.
    const unsigned first = (m_options.fromSecond + step - 1) / step * step;
    for (unsigned s = first; s <= m_options.toSecond; s += step) {
        const double y = TimeY(s);
        auto* rule =
            addLine(QLineF(m_grid.left(), y, m_grid.right(), y), s % 3600 == 0 ? frame : line);
        // Above the stripes and tints, but beneath the entries and the column lines, which keep
        // the default z of 0.
        rule->setZValue(-1);
        rule->setData(week_item::KIND, week_item::HourLine);
        // Holds the line's second of the day, not an hour number: 08:00 is stored as 28800.
        rule->setData(week_item::HOUR, s);
        auto* text = addSimpleText(Clock(s), m_options.font);
        text->setBrush(colours.text);
        // Right-aligned against the grid and centred vertically on its line.
        text->setPos(m_grid.left() - text->boundingRect().width() - 4,
                     y - text->boundingRect().height() / 2);
    }
}

// An ordinary day gives just its weekday and date. A day with a calendar item adds " · ", the
// item's name and whether it is silent or which weekday it plays as. DrawDayHeader splits the text
// at that separator, so the two must change together.
QString DatedDayHeader(const calendar::CompiledDay& day) {
    QString text =
        QCoreApplication::translate("CWeekScene", "%1 %2月%3日")
            .arg(QString::fromUtf8(WeekdayName(day.weekday % WEEK_DAYS, WindowLanguage())))
            .arg(static_cast<unsigned>(day.date.month()))
            .arg(static_cast<unsigned>(day.date.day()));
    if (day.item != nullptr) {
        text += QStringLiteral(" · ") + QString::fromStdString(day.item->name);
        text += day.item->rule == calendar::DayRule::Silent
                    ? QCoreApplication::translate("CWeekScene", "（不响铃）")
                    : QCoreApplication::translate("CWeekScene", "（按%1）")
                          .arg(QString::fromUtf8(
                              WeekdayName(day.item->playAs % WEEK_DAYS, WindowLanguage())));
    }
    return text;
}

void CWeekScene::DrawDayHeader(unsigned day) {
    const QRectF column = DayColumn(day);
    const calendar::CompiledDay* dated = nullptr;
    // Dated days are found by weekday, not by position; the remainder turns the clock's Sunday, 7,
    // into 0. Should a weekday occur twice, the later one counts.
    if (m_options.dated != nullptr) {
        for (const calendar::CompiledDay& d : m_options.dated->days) {
            if (d.weekday % WEEK_DAYS == day) {
                dated = &d;
            }
        }
    }
    const WeekColours colours(m_options.palette);
    // Without a date for this weekday, in an undated week or one that lacks the day, the header is
    // the bare weekday name.
    if (dated == nullptr) {
        auto* name =
            addSimpleText(QString::fromUtf8(WeekdayName(day, WindowLanguage())), m_options.font);
        name->setBrush(colours.text);
        name->setPos(column.center().x() - name->boundingRect().width() / 2, 1);
        name->setData(week_item::KIND, week_item::DayHeader);
        name->setData(week_item::DAY, day);
        return;
    }
    // The weekday and date on the first line, what the calendar says of it below, cut to the
    // column; the whole text is the tooltip.
    const QString whole = DatedDayHeader(*dated);
    // The first separator ends the date part; -1 means the calendar has no item for the day. The 3
    // skipped below is the separator's own length.
    const qsizetype dot = whole.indexOf(QStringLiteral(" · "));
    const QFontMetricsF metrics(m_options.font);
    QString text = dot < 0 ? whole : whole.left(dot);
    if (dot >= 0) {
        text += QChar(u'\n') + metrics.elidedText(whole.mid(dot + 3), Qt::ElideRight,
                                                  std::max(0.0, column.width() - 4));
    }
    auto* name = addSimpleText(text, m_options.font);
    name->setBrush(colours.text);
    name->setPos(column.center().x() - name->boundingRect().width() / 2, 1);
    name->setData(week_item::KIND, week_item::DayHeader);
    name->setData(week_item::DAY, day);
    name->setData(week_item::CAPTION, whole);
    name->setData(week_item::DATE, QString::fromStdString(calendar::DateText(dated->date)));
    name->setToolTip(whole);
    if (dated->item != nullptr) {
        // The whole column, header and grid, tinted: a silent day grey, a day playing as another
        // weekday amber.
        const QRectF shade(column.left(), 0, column.width(), m_grid.bottom());
        // Tints of the picture's own ground, so that a dark week gets dark ones.
        const QColor tintColour = dated->item->rule == calendar::DayRule::Silent
                                      ? Mix(colours.ground, colours.text, 0.12)
                                      : Mix(colours.ground, QColor(0xe8, 0xa3, 0x17), 0.22);
        auto* tint = addRect(shade, Qt::NoPen, QBrush(tintColour));
        // Just above the stripe at -5, so the tint shows on striped columns too, and below the
        // time lines and entries.
        tint->setZValue(-4);
        tint->setData(week_item::KIND, week_item::DayShade);
        tint->setData(week_item::DAY, day);
        tint->setData(week_item::DATE, QString::fromStdString(calendar::DateText(dated->date)));
        tint->setToolTip(whole);
    }
}

void CWeekScene::DrawLaneHeader(unsigned day) {
    const QColor ink = WeekColours(m_options.palette).text;
    const QFont small = GroupFont(m_options.font);
    // The first and last lanes of each group united span the whole group, over which its name is
    // centred.
    const QRectF zones = Lane(day, 0).united(Lane(day, ZONE_LANES - 1));
    const QRectF power = Lane(day, ZONE_LANES).united(Lane(day, SWITCH_LANES - 1));
    for (const auto& [area, text] :
         {std::pair{zones, tr("分区1–16")}, std::pair{power, tr("电源")}}) {
        auto* label = addSimpleText(text, small);
        label->setBrush(ink);
        label->setPos(area.center().x() - label->boundingRect().width() / 2,
                      m_dateRow + QFontMetricsF(m_options.font).height() * GROUP_ROW);
    }
    // Each number is centred over its lane and may take two lanes' width, its neighbours being
    // in the other row; the font shrinks until "16" fits there.
    QFont numbers = small;
    // For lanes 7 pixels wide this allows 2 * 7 - 1 = 13 pixels, the 1 keeping neighbours in a row
    // apart.
    const double room = 2 * Lane(day, 0).width() - 1;
    const auto fits = [&](const QFont& font) {
        return QFontMetricsF(font).horizontalAdvance(QStringLiteral("16")) <= room;
    };
    // Shrinks in the unit the font was given in. The loops also end at the smallest size, so in
    // very narrow lanes the numbers may still be wider than their room.
    if (numbers.pixelSize() > 0) {
        while (!fits(numbers) && numbers.pixelSize() > MIN_NUMBER_PIXELS) {
            numbers.setPixelSize(numbers.pixelSize() - 1);
        }
    } else {
        while (!fits(numbers) && numbers.pointSizeF() > MIN_NUMBER_POINTS) {
            numbers.setPointSizeF(numbers.pointSizeF() - 0.5);
        }
    }
    // So small a type would come out grey from smoothing; its plain pixels keep the ink's own
    // contrast.
    numbers.setStyleStrategy(QFont::NoAntialias);
    const double rowHeight = QFontMetricsF(small).height();
    for (unsigned lane = 0; lane < SWITCH_LANES; ++lane) {
        // The numbering starts again at 1 with the first power lane.
        const unsigned number = lane < ZONE_LANES ? lane + 1 : lane - ZONE_LANES + 1;
        auto* text = addSimpleText(QString::number(number), numbers);
        text->setBrush(ink);
        const QRectF r = Lane(day, lane);
        text->setPos(r.center().x() - text->boundingRect().width() / 2,
                     m_dateRow + NumbersTop(m_options.font) + (number % 2 == 1 ? 0 : rowHeight));
        text->setData(week_item::KIND, week_item::LaneNumber);
        text->setData(week_item::DAY, day);
        text->setData(week_item::LANE, lane);
    }
}

// Draws, for each day, a tick at every entry's exact time and beside it a box with time and label.
// A flagged entry gets the finding colour on both, a thicker border and a leading mark in its
// caption.
void CWeekScene::DrawTimes(const std::vector<WeekOccurrence>& plan, const Tips& tips) {
    const QFontMetricsF metrics(m_options.font);
    const WeekColours colours(m_options.palette);
    const double height = LabelHeight(m_options.font);
    // Shaped once per text and width: the same entry on other days shares it.
    std::map<std::pair<QString, int>, std::shared_ptr<const QStaticText>> captions;
    for (unsigned day = 0; day < WEEK_DAYS; ++day) {
        // Both lists, and the placing made from them, share one index: shown[k] starts at tops[k]
        // and is laid out by placed[k]. The pointers refer into `plan`, which stays unchanged
        // meanwhile.
        std::vector<const WeekOccurrence*> shown;
        std::vector<double> tops;
        for (const WeekOccurrence& o : plan) {
            if (o.day == day && InRange(o)) {
                shown.push_back(&o);
                tops.push_back(TimeY(o.secondOfDay));
            }
        }
        // Each box starts at its time; boxes whose times lie closer than a box's height share
        // the column's width instead of pushing one another off their times.
        const std::vector<SideBySide> placed = SideBySideColumns(tops, height);
        const QRectF column = DayColumn(day);
        const double left = column.left() + MARKER_WIDTH + 1;
        const double width = column.width() - MARKER_WIDTH - 1 - COLUMN_GAP;
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const WeekOccurrence& o = *shown[k];
            const QString& tip = tips[o.entry];
            const QColor colour = colours.Type(o.type);
            const double y = tops[k];
            auto* marker = addLine(QLineF(column.left(), y, column.left() + MARKER_WIDTH, y),
                                   QPen(o.flagged ? colours.finding : colour, 2));
            Tag(marker, week_item::Marker, o);
            marker->setToolTip(tip);

            // Two boxes side by side in 100 pixels get 50 each: the second starts 50 to the right,
            // and both are drawn 49 wide so that a gap remains.
            const double share = width / placed[k].columns;
            const QRectF box(left + share * placed[k].column, y, share - 1, height - 1);
            QString text =
                BoxTime(o.secondOfDay) + QStringLiteral(" ") + QString::fromStdString(o.label);
            if (o.flagged) {
                text.prepend(tr("！"));
            }
            // The width is keyed in quarter pixels, so tiny rounding differences between columns
            // rarely cause a new layout: 49.0 gives 196 and 49.2 also 196. A first use creates an
            // empty pointer, which is filled through this reference.
            std::shared_ptr<const QStaticText>& caption =
                captions[{text, static_cast<int>(box.width() * 4)}];
            if (!caption) {
                auto shaped = std::make_shared<QStaticText>(metrics.elidedText(
                    text, Qt::ElideRight, std::max(0.0, box.width() - 2 * LABEL_PADDING)));
                // Without this a label that looks like markup would be laid out as rich text.
                shaped->setTextFormat(Qt::PlainText);
                // Does the layout now, for this font and an unscaled view; painting with another
                // font or scale makes Qt lay the text out again.
                shaped->prepare(QTransform(), m_options.font);
                caption = std::move(shaped);
            }
            auto* label = new CLabelItem(box, caption, m_options.font, colours.Caption(o.type));
            label->setPen(QPen(o.flagged ? colours.finding : colour, o.flagged ? 2 : 1));
            label->setBrush(QBrush(colours.BoxFill(o.type)));
            // The scene owns the label from here on, and clear() deletes it.
            addItem(label);
            Tag(label, week_item::Label, o);
            // The full caption, kept because the one drawn may have been cut short.
            label->setData(week_item::CAPTION, text);
            label->setToolTip(tip);
        }
    }
}

// Draws one mark for each lane an occurrence switches on, so a single entry can give many items on
// a day, and one with no zone or power bit set gives none. Marks at close times are not moved
// apart; of two that overlap, the later in the plan lies on top.
void CWeekScene::DrawLanes(const std::vector<WeekOccurrence>& plan, const Tips& tips) {
    const WeekColours colours(m_options.palette);
    for (const WeekOccurrence& o : plan) {
        if (!InRange(o)) {
            continue;
        }
        const QString& tip = tips[o.entry];
        const double y = TimeY(o.secondOfDay);
        for (unsigned lane = 0; lane < SWITCH_LANES; ++lane) {
            // Bit n of each mask is the group's lane n, counted from 0: zones of binary 101 mark
            // lanes 0 and 2, which the tooltip calls 01 and 03.
            const bool on = lane < ZONE_LANES ? (o.zones >> lane & 1u) != 0
                                              : (o.power >> (lane - ZONE_LANES) & 1u) != 0;
            if (!on) {
                continue;
            }
            const QRectF r = Lane(o.day, lane);
            const QColor colour = colours.Type(o.type);
            // Four pixels high and centred on the time, unlike the boxes, which start at it. The
            // width is kept to at least 1 so that a mark stays visible in a very narrow lane.
            auto* mark = addRect(QRectF(r.left() + 1, y - 2, std::max(1.0, r.width() - 2), 4),
                                 o.flagged ? QPen(colours.finding, 1) : Qt::NoPen, QBrush(colour));
            Tag(mark, week_item::LaneMark, o);
            mark->setData(week_item::LANE, lane);
            const QString what =
                lane < ZONE_LANES
                    ? tr("分区 %1").arg(lane + 1, 2, 10, QLatin1Char('0'))
                    : tr("电源 %1").arg(lane - ZONE_LANES + 1, 2, 10, QLatin1Char('0'));
            mark->setToolTip(what + QStringLiteral("\n") + tip);
        }
    }
}
