// The week view opened from the program page's "周视图": what it drew (item positions, read back
// from its scene, checked against its own hour lines and day headers), how it follows the page,
// the zone lanes, the zoom, the double-click back to the page, and the printed sheets read back
// with pdftotext; the dated week of a calendar file the operator chooses, its week picker and its
// sheet.
#include <QAccessible>
#include <QDateEdit>
#include <QGraphicsItem>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWheelEvent>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include "page1_fixture.h"
#include "schedule/checks.h"
#include "schedule/list_text.h"
#include "schedule/schedule_file.h"
#include "schedule/week_plan.h"
#include "support/unit_process.h"
#include "ui/week/week_view.h"

using namespace tarvex;

namespace {

struct EntryRow {
    unsigned program;
    unsigned index;
    std::uint8_t hour, minute, second;
    std::vector<int> days;  // 0 Sunday .. 6 Saturday
    std::uint8_t type = TYPE_MP3;
    std::uint16_t track = 1;
    std::vector<int> zones = {1};  // 1..16
    std::vector<int> power = {};   // 1..4
};

EditorEntry Make(const EntryRow& s) {
    EditorEntry e{};
    e.inUse = 1;
    e.hour = s.hour;
    e.minute = s.minute;
    e.second = s.second;
    for (int d : s.days) {
        e.weekdays[d] = 1;
    }
    e.type = s.type;
    e.tracks[0] = s.type == TYPE_OFF ? 0 : s.track;
    for (int z : s.zones) {
        e.zones[z - 1] = 1;
    }
    for (int p : s.power) {
        e.power[p - 1] = 1;
    }
    return e;
}

ProgramTable TableOf(const std::vector<EntryRow>& rows) {
    ProgramTable table;
    InitProgramTable(table);
    for (const EntryRow& s : rows) {
        DeviceEntry record{};
        PackEntry(Make(s), record);
        StoreEntry(table, s.program, s.index, record);
    }
    return table;
}

const std::vector<int> WEEK = {1, 2, 3, 4, 5};

// A small school week: bells, an FM entry, an off entry, a clash, an entry that plays nowhere.
std::vector<EntryRow> School() {
    return {
        {0, 0, 8, 0, 0, WEEK},
        {0, 1, 8, 30, 0, WEEK, TYPE_MP3, 2, {1, 2}},
        {0, 2, 8, 30, 0, {3}, TYPE_MP3, 3, {5}},  // clashes with 002 on Wednesday
        {0, 3, 8, 31, 0, WEEK, TYPE_MP3, 4, {16}, {4}},
        {0, 4, 12, 0, 0, {0, 6}, TYPE_FM, 7, {}, {1, 2}},
        {0, 5, 17, 0, 0, WEEK, TYPE_OFF, 0, {}, {}},
        {0, 6, 20, 15, 30, {6}, TYPE_MP3, 5, {}, {}},  // plays nowhere
        {1, 0, 9, 0, 0, {0}, TYPE_MP3, 9, {3}},
    };
}

class Fixture : public PageFixture {
  public:
    unittest::TempDir dir;

    // Opens `table` as a schedule file through the page's "打开".
    void Open(const ProgramTable& table, const std::string& name = "school.tvx") {
        const std::string path = dir.File(name);
        QVERIFY(WriteScheduleFile(path, table) == FileStatus::Ok);
        services.openPaths.push_back(QString::fromStdString(path));
        Click(1101);
    }

    CWeekView* OpenView() {
        auto* button = page->findChild<QPushButton*>(QStringLiteral("weekButton"));
        if (button == nullptr) {
            qFatal("周视图 button missing");
        }
        QTest::mouseClick(button, Qt::LeftButton);
        auto* view = dlg->findChild<CWeekView*>();
        if (view == nullptr) {
            qFatal("week view missing");
        }
        return view;
    }
};

std::vector<QGraphicsItem*> Items(const CWeekView* view, week_item::Kind kind) {
    std::vector<QGraphicsItem*> found;
    for (QGraphicsItem* item : view->Scene().items(Qt::AscendingOrder)) {
        if (item->data(week_item::KIND).toInt() == kind) {
            found.push_back(item);
        }
    }
    return found;
}

// The y of the grid line drawn for a second of the day, as the view drew it.
std::map<unsigned, double> HourLines(const CWeekView* view) {
    std::map<unsigned, double> lines;
    for (QGraphicsItem* item : Items(view, week_item::HourLine)) {
        auto* line = static_cast<QGraphicsLineItem*>(item);
        lines[item->data(week_item::HOUR).toUInt()] = line->line().p1().y() + line->pos().y();
    }
    return lines;
}

// The x of each day's header centre, from the drawn day names.
std::map<unsigned, double> DayCentres(const CWeekView* view) {
    std::map<unsigned, double> centres;
    for (QGraphicsItem* item : Items(view, week_item::DayHeader)) {
        centres[item->data(week_item::DAY).toUInt()] = item->sceneBoundingRect().center().x();
    }
    return centres;
}

// Where the view drew entry markers: (entry, day) -> y of the tick.
std::map<std::pair<unsigned, unsigned>, double> Markers(const CWeekView* view) {
    std::map<std::pair<unsigned, unsigned>, double> markers;
    for (QGraphicsItem* item : Items(view, week_item::Marker)) {
        const QRectF r = item->sceneBoundingRect();
        markers[{item->data(week_item::ENTRY).toUInt(), item->data(week_item::DAY).toUInt()}] =
            r.center().y();
    }
    return markers;
}

std::set<std::pair<unsigned, unsigned>> Occurrences(const std::vector<EntryRow>& rows,
                                                    unsigned program) {
    std::set<std::pair<unsigned, unsigned>> occurrences;
    for (const EntryRow& s : rows) {
        if (s.program == program) {
            for (int d : s.days) {
                occurrences.insert({s.index, static_cast<unsigned>(d)});
            }
        }
    }
    return occurrences;
}

QString Tool(const char* name) {
    const QString path = QStandardPaths::findExecutable(QString::fromUtf8(name));
    if (path.isEmpty()) {
        qFatal("%s missing (poppler-utils, installed by scripts/deps)", name);
    }
    return path;
}

QString PdfText(const QString& pdf, int page = 0) {
    QProcess run;
    QStringList args;
    if (page > 0) {
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    }
    args << QStringLiteral("-layout") << pdf << QStringLiteral("-");
    run.start(Tool("pdftotext"), args);
    run.waitForFinished(30000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

int PdfPages(const QString& pdf) {
    QProcess run;
    run.start(Tool("pdfinfo"), {pdf});
    run.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:"))) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

struct PdfWord {
    int page;
    QString text;
    QRectF box;  // in points
};

// Every word of the PDF with its box, as pdftotext -bbox reads them.
std::vector<PdfWord> PdfWords(const QString& pdf) {
    QProcess run;
    run.start(Tool("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    run.waitForFinished(30000);
    const QString html = QString::fromUtf8(run.readAllStandardOutput());
    std::vector<PdfWord> words;
    int page = 0;
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto match = tag.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        words.push_back({page, m.captured(5),
                         QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// The school's calendar around the week of 2027-05-03: a holiday on the Wednesday, a make-up
// Saturday that runs Monday's bells, and the next week's Friday off.
const char* const SCHOOL_CALENDAR = R"([[day]]
name = "劳动节"
date = 2027-05-05
what = "silent"

[[day]]
name = "补课日"
date = 2027-05-08
what = "play-as monday"

[[day]]
name = "Sports day"
date = 2027-05-14
what = "silent"
)";

// The day headers from left to right: the whole header of a dated day, else its text.
QStringList Headers(const CWeekView* view) {
    std::vector<QGraphicsItem*> headers = Items(view, week_item::DayHeader);
    std::sort(headers.begin(), headers.end(), [](QGraphicsItem* a, QGraphicsItem* b) {
        return a->sceneBoundingRect().left() < b->sceneBoundingRect().left();
    });
    QStringList texts;
    for (QGraphicsItem* item : headers) {
        const QString whole = item->data(week_item::CAPTION).toString();
        texts << (whole.isEmpty() ? static_cast<QGraphicsSimpleTextItem*>(item)->text() : whole);
    }
    return texts;
}

// The entries drawn on each day (0 Sunday .. 6 Saturday), as labelled boxes.
std::map<unsigned, std::set<unsigned>> BoxesByDay(const CWeekView* view) {
    std::map<unsigned, std::set<unsigned>> boxes;
    for (QGraphicsItem* item : Items(view, week_item::Label)) {
        boxes[item->data(week_item::DAY).toUInt()].insert(item->data(week_item::ENTRY).toUInt());
    }
    return boxes;
}

std::set<unsigned> EntriesOn(const std::vector<EntryRow>& rows, unsigned program, int day) {
    std::set<unsigned> entries;
    for (const EntryRow& s : rows) {
        if (s.program == program && std::count(s.days.begin(), s.days.end(), day) == 1) {
            entries.insert(s.index);
        }
    }
    return entries;
}

}  // namespace

class WeekViewTest : public QObject {
    Q_OBJECT

  private slots:
    void opensFromThePageAsAWindowOfItsOwn();
    void drawsEveryEntryOnEachWeekdayAtItsTime();
    void closeEntriesNeverOverlap();
    void boxesStartAtTheirTimesAtEveryZoom_data();
    void boxesStartAtTheirTimesAtEveryZoom();
    void followsEditsProgramChangesAndOpens();
    void marksFindings();
    void doubleClickSelectsTheEntryOnThePage();
    void tooltipsHoldTheListTexts();
    void zoneLanesShowExactlyWhatEachEntrySwitches();
    void zoneLanesCarryTheirNumbers();
    void zoomShowsPartOfTheDay();
    void pdfHasOnePagePerProgramInUse();
    void sheetSpansTheViewsHoursWithAListToReadOnAWall();
    void printGoesThroughThePrintDialog();
    void datedWeekOfAChosenCalendar();
    void weekPickerStepsAndSnapsToMonday();
    void calendarRefusedOrWarnedInABox();
    void datedSheetNamesTheDates();
};

void WeekViewTest::opensFromThePageAsAWindowOfItsOwn() {
    Fixture f;
    CWeekView* view = f.OpenView();
    QVERIFY(view->isVisible());
    QVERIFY(view->isWindow());
    QVERIFY(!view->isModal());
    QCOMPARE(view->windowTitle(), QStringLiteral("Tarvex - 周视图"));
    // Assistive technology knows it by its caption.
    QCOMPARE(QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name),
             view->windowTitle());
    // The page stays usable while the view is open.
    f.Click(1097);
    QCOMPARE(f.Row(0)[0], QStringLiteral("08:00:00"));
    // Seven day columns in the page's order, and the hours 00 to 24.
    QStringList days;
    std::vector<QGraphicsItem*> headers = Items(view, week_item::DayHeader);
    std::sort(headers.begin(), headers.end(), [](QGraphicsItem* a, QGraphicsItem* b) {
        return a->sceneBoundingRect().left() < b->sceneBoundingRect().left();
    });
    for (QGraphicsItem* item : headers) {
        days << static_cast<QGraphicsSimpleTextItem*>(item)->text();
    }
    QCOMPARE(days, (QStringList{"周日", "周一", "周二", "周三", "周四", "周五", "周六"}));
    const std::map<unsigned, double> lines = HourLines(view);
    QVERIFY(lines.count(0) == 1 && lines.count(DAY_SECONDS) == 1);
    QVERIFY(lines.at(0) < lines.at(DAY_SECONDS));
    // A second press brings the same window back.
    view->close();
    QCOMPARE(f.OpenView(), view);
    QVERIFY(view->isVisible());
}

void WeekViewTest::drawsEveryEntryOnEachWeekdayAtItsTime() {
    Fixture f;
    const std::vector<EntryRow> rows = School();
    f.Open(TableOf(rows));
    CWeekView* view = f.OpenView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    const auto markers = Markers(view);
    std::set<std::pair<unsigned, unsigned>> drawn;
    for (const auto& [key, y] : markers) {
        drawn.insert(key);
    }
    QCOMPARE(drawn, Occurrences(rows, 0));

    const std::map<unsigned, double> lines = HourLines(view);
    const std::map<unsigned, double> centres = DayCentres(view);
    const double hour = lines.at(9 * 3600) - lines.at(8 * 3600);
    QVERIFY(hour > 0);
    for (const EntryRow& s : rows) {
        if (s.program != 0) {
            continue;
        }
        const unsigned second = s.hour * 3600u + s.minute * 60u + s.second;
        // The height of a time, from the view's own hour lines: its hour's line plus the part
        // of the hour gone.
        const double expected = lines.at(second / 3600 * 3600) + hour * (second % 3600) / 3600.0;
        for (int d : s.days) {
            const double y = markers.at({s.index, static_cast<unsigned>(d)});
            QVERIFY2(std::abs(y - expected) < 1.0,
                     qPrintable(QStringLiteral("%1 on day %2 at %3, expected %4")
                                    .arg(s.index + 1)
                                    .arg(d)
                                    .arg(y)
                                    .arg(expected)));
        }
    }
    // Each marker and label stands in its day's column: nearer its own day's header than any
    // other's.
    for (QGraphicsItem* item : Items(view, week_item::Label)) {
        const unsigned day = item->data(week_item::DAY).toUInt();
        const double x = item->sceneBoundingRect().center().x();
        for (const auto& [other, centre] : centres) {
            if (other != day) {
                QVERIFY(std::abs(x - centres.at(day)) < std::abs(x - centre));
            }
        }
    }
    // Labels give the time, the sequence number and what is played.
    QStringList labels;
    for (QGraphicsItem* item : Items(view, week_item::Label)) {
        if (item->data(week_item::DAY).toUInt() == 6) {
            labels << item->data(week_item::CAPTION).toString();
        }
    }
    QVERIFY2(labels.contains(QStringLiteral("12:00 005 FM 7")), qPrintable(labels.join(u'|')));
    QVERIFY2(labels.contains(QStringLiteral("！20:15:30 007 曲目 5")),
             qPrintable(labels.join(u'|')));
}

void WeekViewTest::closeEntriesNeverOverlap() {
    Fixture f;
    // Twelve entries a second apart on Monday, and a clash.
    std::vector<EntryRow> rows;
    for (unsigned k = 0; k < 12; ++k) {
        rows.push_back({0, k, 7, 45, static_cast<std::uint8_t>(k), {1}});
    }
    rows.push_back({0, 20, 7, 45, 0, {1}});
    f.Open(TableOf(rows));
    CWeekView* view = f.OpenView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    std::vector<QRectF> boxes;
    for (QGraphicsItem* item : Items(view, week_item::Label)) {
        boxes.push_back(item->sceneBoundingRect().adjusted(0.5, 0.5, -0.5, -0.5));
    }
    QCOMPARE(boxes.size(), rows.size());
    for (std::size_t a = 0; a < boxes.size(); ++a) {
        for (std::size_t b = a + 1; b < boxes.size(); ++b) {
            QVERIFY2(!boxes[a].intersects(boxes[b]), qPrintable(QString::number(a)));
        }
    }
    // Stacked in time order: a later entry never above an earlier one.
    std::map<unsigned, double> tops;
    for (QGraphicsItem* item : Items(view, week_item::Label)) {
        tops[item->data(week_item::ENTRY).toUInt()] = item->sceneBoundingRect().top();
    }
    for (unsigned k = 1; k < 12; ++k) {
        QVERIFY(tops[k] > tops[k - 1]);
    }
}

void WeekViewTest::boxesStartAtTheirTimesAtEveryZoom_data() {
    QTest::addColumn<unsigned>("from");
    QTest::addColumn<unsigned>("to");
    QTest::newRow("the whole day") << 0u << 24u;
    QTest::newRow("the school day") << 7u << 18u;
    QTest::newRow("one hour") << 12u << 13u;
}

void WeekViewTest::boxesStartAtTheirTimesAtEveryZoom() {
    QFETCH(unsigned, from);
    QFETCH(unsigned, to);
    Fixture f;
    // A busy Monday lunch: every quarter of an hour, two entries at 12:45, one a minute later,
    // and the bells before and after.
    std::vector<EntryRow> rows;
    unsigned index = 0;
    for (std::uint8_t minute : {0, 15, 30, 45, 45, 46}) {
        rows.push_back({0, index++, 12, minute, 0, {1}});
    }
    rows.push_back({0, index++, 12, 59, 30, {1}});
    rows.push_back({0, index++, 8, 0, 0, WEEK});
    rows.push_back({0, index++, 17, 55, 0, WEEK});
    f.Open(TableOf(rows));
    CWeekView* view = f.OpenView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    view->SetHours(from, to);
    const std::map<unsigned, double> lines = HourLines(view);
    const double hour = lines.at((from + 1) * 3600) - lines.at(from * 3600);
    std::size_t shown = 0;
    std::vector<std::pair<unsigned, QRectF>> boxes;  // day, box
    for (QGraphicsItem* item : Items(view, week_item::Label)) {
        const unsigned second = item->data(week_item::SECOND).toUInt();
        const unsigned day = item->data(week_item::DAY).toUInt();
        const QRectF box = static_cast<QGraphicsRectItem*>(item)->rect().translated(item->pos());
        const double expected = lines.at(from * 3600) + hour * (second - from * 3600) / 3600.0;
        const QString caption = item->data(week_item::CAPTION).toString();
        QVERIFY2(std::abs(box.top() - expected) <= 1.0,
                 qPrintable(QStringLiteral("%1 at %2, its time at %3")
                                .arg(caption)
                                .arg(box.top())
                                .arg(expected)));
        // The box says its time, after the mark of a finding (the clash at 12:45).
        const QString time = QStringLiteral("%1:%2")
                                 .arg(second / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(second / 60 % 60, 2, 10, QLatin1Char('0'));
        QVERIFY2(QString(caption).remove(QStringLiteral("！")).startsWith(time),
                 qPrintable(caption));
        // In its day's column; one late in the range may reach below the grid's last line.
        const QRectF column = view->Scene().DayColumn(day);
        QVERIFY(box.left() >= column.left() && box.right() <= column.right());
        QVERIFY(box.bottom() <= view->Scene().sceneRect().bottom());
        boxes.push_back({day, box});
        ++shown;
    }
    std::size_t inRange = 0;
    for (const EntryRow& row : rows) {
        const unsigned second = row.hour * 3600u + row.minute * 60u + row.second;
        if (second >= from * 3600 && second <= to * 3600) {
            inRange += row.days.size();
        }
    }
    QCOMPARE(shown, inRange);
    for (std::size_t a = 0; a < boxes.size(); ++a) {
        for (std::size_t b = a + 1; b < boxes.size(); ++b) {
            QVERIFY(boxes[a].first != boxes[b].first ||
                    !boxes[a].second.adjusted(0.5, 0.5, -0.5, -0.5).intersects(boxes[b].second));
        }
    }
}

void WeekViewTest::followsEditsProgramChangesAndOpens() {
    Fixture f;
    CWeekView* view = f.OpenView();
    QVERIFY(Markers(view).empty());
    // An add on the page: the default entry, Monday to Friday at 08:00.
    f.Click(1097);
    QCOMPARE(Markers(view).size(), std::size_t{5});
    // A delete.
    f.Choose(1013, QStringLiteral("001"));
    f.Click(1100);
    QVERIFY(Markers(view).empty());
    // The page's program choice: the view follows it.
    f.Choose(1001, QStringLiteral("第三套程序"));
    QCOMPARE(view->Program(), 2u);
    f.Click(1097);  // into the third program
    QCOMPARE(Markers(view).size(), std::size_t{5});
    // The view's own choice shows another program without changing the page's.
    auto* selector = view->findChild<QComboBox*>(QStringLiteral("weekProgram"));
    selector->setCurrentIndex(0);
    QVERIFY(Markers(view).empty());
    QCOMPARE(f.Chosen(1001), QStringLiteral("第三套程序"));
    // An edit on the page that keeps its program leaves the view's choice alone.
    f.Click(1097);
    QCOMPARE(view->Program(), 0u);
    // Opening a file redraws what it holds.
    f.Open(TableOf({{0, 10, 6, 0, 0, {0}}, {0, 11, 6, 5, 0, {0, 1}}}));
    QCOMPARE(Markers(view).size(), std::size_t{3});
    // A copy onto the program the page shows, the view following it there.
    f.Choose(1011, QStringLiteral("第一套程序"));
    f.Choose(1004, QStringLiteral("第三套程序"));
    f.Click(1006);
    selector->setCurrentIndex(2);
    QCOMPARE(Markers(view).size(), std::size_t{3});
    // A clear.
    f.Choose(1012, QStringLiteral("第三套程序"));
    f.Click(1005);
    QVERIFY(Markers(view).empty());
}

void WeekViewTest::marksFindings() {
    Fixture f;
    const std::vector<EntryRow> rows = School();
    f.Open(TableOf(rows));
    CWeekView* view = f.OpenView();
    std::set<unsigned> flaggedEntries;
    for (const Finding& finding : CheckProgram(f.dlg->m_table, 0)) {
        flaggedEntries.insert(finding.entry);
        if (finding.other != NO_OTHER_ENTRY) {
            flaggedEntries.insert(finding.other);  // both sides of a clash
        }
    }
    QCOMPARE(flaggedEntries, (std::set<unsigned>{1, 2, 6}));
    // The clash of 002 and 003 is marked on Wednesday, the day they share, and 007, which plays
    // nowhere, on its Saturday; 002's other days are no clash.
    const std::set<std::pair<unsigned, unsigned>> marked = {{1, 3}, {2, 3}, {6, 6}};
    std::size_t labels = 0;
    for (QGraphicsItem* item : Items(view, week_item::Label)) {
        ++labels;
        const unsigned entry = item->data(week_item::ENTRY).toUInt();
        const bool expected = marked.count({entry, item->data(week_item::DAY).toUInt()}) == 1;
        QCOMPARE(item->data(week_item::FLAGGED).toBool(), expected);
        QCOMPARE(item->data(week_item::CAPTION).toString().startsWith(QStringLiteral("！")),
                 expected);
        auto* box = static_cast<QGraphicsRectItem*>(item);
        if (expected) {
            QCOMPARE(box->pen().color(), QColor(0xd0, 0x21, 0x21));
        } else {
            QVERIFY(box->pen().color() != QColor(0xd0, 0x21, 0x21));
        }
    }
    QCOMPARE(labels, Occurrences(rows, 0).size());
    // Fixing the entry on the page takes the mark away: 007 gets a zone.
    f.ClickRow(6);
    f.Tick(1064);
    f.Click(1097);
    for (QGraphicsItem* item : Items(view, week_item::Label)) {
        if (item->data(week_item::ENTRY).toUInt() == 6) {
            QVERIFY(!item->data(week_item::FLAGGED).toBool());
        }
    }
}

void WeekViewTest::doubleClickSelectsTheEntryOnThePage() {
    Fixture f;
    const std::vector<EntryRow> rows = School();
    f.Open(TableOf(rows));
    f.Choose(1001, QStringLiteral("第四套程序"));
    CWeekView* view = f.OpenView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    view->findChild<QComboBox*>(QStringLiteral("weekProgram"))->setCurrentIndex(0);
    f.dlg->m_tab->setCurrentIndex(2);  // the operator is on another page meanwhile
    QGraphicsItem* target = nullptr;
    for (QGraphicsItem* item : Items(view, week_item::Label)) {
        if (item->data(week_item::ENTRY).toUInt() == 4 && item->data(week_item::DAY) == 6) {
            target = item;
        }
    }
    QVERIFY(target != nullptr);
    auto* graphics = view->findChild<QGraphicsView*>(QStringLiteral("weekGraphics"));
    const QPoint at = graphics->mapFromScene(target->sceneBoundingRect().center());
    QTest::mouseDClick(graphics->viewport(), Qt::LeftButton, {}, at);
    // The page shows the first program with 005 chosen, selected and loaded as a click does.
    QCOMPARE(f.Chosen(1001), QStringLiteral("第一套程序"));
    QCOMPARE(f.Chosen(1013), QStringLiteral("005"));
    QCOMPARE(f.List()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(f.List()->selectionModel()->selectedRows().first().row(), 4);
    QCOMPARE(f.Chosen(1014), QStringLiteral("12"));
    QCOMPARE(f.Chosen(1024), QStringLiteral("FM"));
    QCOMPARE(f.Edit(1026)->text(), QStringLiteral("007"));
    QVERIFY(f.Box(1017)->isChecked() && f.Box(1023)->isChecked() && !f.Box(1018)->isChecked());
    QCOMPARE(f.dlg->m_tab->currentIndex(), 0);
    QVERIFY(f.page->isVisible());
}

void WeekViewTest::tooltipsHoldTheListTexts() {
    Fixture f;
    f.Open(TableOf(School()));
    CWeekView* view = f.OpenView();
    for (QGraphicsItem* item : Items(view, week_item::Label)) {
        if (item->data(week_item::ENTRY).toUInt() != 1) {
            continue;
        }
        const QString tip = item->toolTip();
        for (int column = 1; column <= 7; ++column) {
            const QString text = f.Cell(1, column);
            QVERIFY2(tip.contains(text), qPrintable(text + QStringLiteral(" in ") + tip));
        }
        QVERIFY(tip.contains(QStringLiteral("第一套程序 002")));
        QVERIFY(tip.contains(QStringLiteral("01,02,")));
    }
}

void WeekViewTest::zoneLanesShowExactlyWhatEachEntrySwitches() {
    Fixture f;
    const std::vector<EntryRow> rows = School();
    f.Open(TableOf(rows));
    CWeekView* view = f.OpenView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekZones")), Qt::LeftButton);
    QVERIFY(Items(view, week_item::Label).empty());
    // (entry, day) -> the lanes marked, zones 0..15 then outputs 16..19.
    std::map<std::pair<unsigned, unsigned>, std::set<unsigned>> marked;
    const std::map<unsigned, double> lines = HourLines(view);
    const double hour = lines.at(9 * 3600) - lines.at(8 * 3600);
    for (QGraphicsItem* item : Items(view, week_item::LaneMark)) {
        const unsigned entry = item->data(week_item::ENTRY).toUInt();
        const unsigned day = item->data(week_item::DAY).toUInt();
        const unsigned lane = item->data(week_item::LANE).toUInt();
        marked[{entry, day}].insert(lane);
        // In its lane of its day, at its time.
        QVERIFY(view->Scene().Lane(day, lane).contains(item->sceneBoundingRect().center()));
        const unsigned second = item->data(week_item::SECOND).toUInt();
        const double expected = lines.at(second / 3600 * 3600) + hour * (second % 3600) / 3600.0;
        QVERIFY(std::abs(item->sceneBoundingRect().center().y() - expected) < 1.0);
    }
    std::map<std::pair<unsigned, unsigned>, std::set<unsigned>> expected;
    for (const EntryRow& s : rows) {
        if (s.program != 0) {
            continue;
        }
        std::set<unsigned> lanes;
        for (int z : s.zones) {
            lanes.insert(static_cast<unsigned>(z - 1));
        }
        for (int p : s.power) {
            lanes.insert(static_cast<unsigned>(ZONE_LANES + p - 1));
        }
        if (lanes.empty()) {
            continue;
        }
        for (int d : s.days) {
            expected[{s.index, static_cast<unsigned>(d)}] = lanes;
        }
    }
    QCOMPARE(marked, expected);
    // Lanes stand side by side inside their day's column.
    QVERIFY(view->Scene().Lane(1, 0).right() <= view->Scene().Lane(1, 1).left() + 0.01);
    QVERIFY(view->Scene().DayColumn(1).contains(view->Scene().Lane(1, SWITCH_LANES - 1).center()));
}

void WeekViewTest::zoneLanesCarryTheirNumbers() {
    Fixture f;
    f.Open(TableOf(School()));
    CWeekView* view = f.OpenView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    view->SetLayout(WeekLayout::Zones);
    const CWeekScene& scene = view->Scene();
    const double gridTop = HourLines(view).at(0);
    std::map<std::pair<unsigned, unsigned>, QGraphicsSimpleTextItem*> numbers;  // (day, lane)
    for (QGraphicsItem* item : Items(view, week_item::LaneNumber)) {
        numbers[{item->data(week_item::DAY).toUInt(), item->data(week_item::LANE).toUInt()}] =
            static_cast<QGraphicsSimpleTextItem*>(item);
    }
    QCOMPARE(numbers.size(), std::size_t{WEEK_DAYS * SWITCH_LANES});
    for (unsigned day = 0; day < WEEK_DAYS; ++day) {
        for (unsigned lane = 0; lane < SWITCH_LANES; ++lane) {
            QGraphicsSimpleTextItem* number = numbers.at({day, lane});
            // Zones 1 to 16, then outputs 1 to 4, each over its own lane, above the grid.
            const unsigned expected = lane < ZONE_LANES ? lane + 1 : lane - ZONE_LANES + 1;
            QCOMPARE(number->text(), QString::number(expected));
            const QRectF r = number->sceneBoundingRect();
            const QRectF own = scene.Lane(day, lane);
            QVERIFY(r.center().x() >= own.left() && r.center().x() <= own.right());
            QVERIFY(r.bottom() <= gridTop + 0.5);
            // Readable: no number overlaps another.
            if (lane > 0) {
                QVERIFY(!r.intersects(numbers.at({day, lane - 1})->sceneBoundingRect()));
            }
            if (lane > 1) {
                QVERIFY(!r.intersects(numbers.at({day, lane - 2})->sceneBoundingRect()));
            }
        }
    }
}

void WeekViewTest::zoomShowsPartOfTheDay() {
    Fixture f;
    f.Open(TableOf(School()));
    CWeekView* view = f.OpenView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    auto* from = view->findChild<QComboBox*>(QStringLiteral("weekFrom"));
    auto* to = view->findChild<QComboBox*>(QStringLiteral("weekTo"));
    view->SetHours(7, 9);
    QCOMPARE(from->currentText(), QStringLiteral("07:00"));
    QCOMPARE(to->currentText(), QStringLiteral("09:00"));
    // Only 08:00, 08:30 and 08:31 are left, the hour between 08:00 and 09:00 now half the grid.
    std::set<unsigned> entries;
    for (QGraphicsItem* item : Items(view, week_item::Marker)) {
        entries.insert(item->data(week_item::ENTRY).toUInt());
    }
    QCOMPARE(entries, (std::set<unsigned>{0, 1, 2, 3}));
    const std::map<unsigned, double> lines = HourLines(view);
    QVERIFY(lines.count(7 * 3600) && lines.count(8 * 3600) && lines.count(9 * 3600));
    QVERIFY(!lines.count(10 * 3600));
    // Finer lines where the hours are wide.
    QVERIFY(lines.size() > 3);
    const double y830 = Markers(view).at({1, 1});
    QVERIFY(std::abs(y830 - (lines.at(8 * 3600) + lines.at(9 * 3600)) / 2) < 1.0);

    // The wheel: a notch towards the operator widens the range by an hour, away narrows it.
    auto* graphics = view->findChild<QGraphicsView*>(QStringLiteral("weekGraphics"));
    const auto wheel = [&](int delta) {
        const QPointF at = graphics->viewport()->rect().center();
        QWheelEvent event(at, graphics->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(graphics->viewport(), &event);
    };
    wheel(-120);
    const unsigned span = to->currentData().toUInt() - from->currentData().toUInt();
    QCOMPARE(span, 3u);
    wheel(240);
    QCOMPARE(to->currentData().toUInt() - from->currentData().toUInt(), 1u);
    wheel(120);  // never narrower than an hour
    QCOMPARE(to->currentData().toUInt() - from->currentData().toUInt(), 1u);
    for (int k = 0; k < 30; ++k) {
        wheel(-120);
    }
    QCOMPARE(from->currentData().toUInt(), 0u);
    QCOMPARE(to->currentData().toUInt(), 24u);
}

void WeekViewTest::pdfHasOnePagePerProgramInUse() {
    Fixture f;
    std::vector<EntryRow> rows = School();
    rows.push_back({3, 98, 23, 59, 59, {0, 1, 2, 3, 4, 5, 6}, TYPE_MP3, 65535, {9, 10}});
    f.Open(TableOf(rows), "校园.tvx");
    CWeekView* view = f.OpenView();
    const QString pdf = QString::fromStdString(f.dir.File("week.pdf"));
    f.services.otherPaths.push_back(pdf);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekPdf")), Qt::LeftButton);
    QCOMPARE(f.services.choices.size(), 1u);
    QVERIFY(f.services.choices[0].save);
    QCOMPARE(f.services.choices[0].filter, QStringLiteral("PDF Files(*.pdf)"));
    QCOMPARE(f.services.choices[0].suffix, QStringLiteral("pdf"));
    QCOMPARE(f.services.choices[0].initialName, QStringLiteral("校园"));
    QVERIFY(f.services.messages.empty());
    // Programs 1, 2 and 4 are in use; the third is not.
    QCOMPARE(PdfPages(pdf), 3);
    const std::vector<unsigned> pages = {0, 1, 3};
    for (std::size_t k = 0; k < pages.size(); ++k) {
        const unsigned p = pages[k];
        const QString text = PdfText(pdf, static_cast<int>(k + 1));
        QVERIFY2(text.contains(QString::fromUtf8(PROGRAM_NAMES[p])), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("校园.tvx")), qPrintable(text));
        QVERIFY2(text.contains(QDate::currentDate().toString(Qt::ISODate)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("周日")) && text.contains(QStringLiteral("周六")));
        EditorEntries entries;
        LoadProgram(f.dlg->m_table, p, entries);
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            if (entries[i].inUse == 0) {
                continue;
            }
            QVERIFY2(text.contains(QString::fromStdString(SequenceText(i))), qPrintable(text));
            // The list's texts, with the weekdays named and the outputs and zones as runs.
            std::array<std::string, 7> columns = EntryColumns(entries[i]);
            columns[1] = WeekdayNamesText(entries[i]);
            columns[5] = NumberRunsText(entries[i].power, 4);
            columns[6] = NumberRunsText(entries[i].zones, 16);
            for (const std::string& column : columns) {
                QVERIFY2(text.contains(QString::fromStdString(column)),
                         qPrintable(QString::fromStdString(column) + QStringLiteral(" on page ") +
                                    QString::number(k + 1) + QStringLiteral(":\n") + text));
            }
        }
        // Another program's entries are not on this page.
        if (p != 0) {
            QVERIFY(!text.contains(QStringLiteral("20:15:30")));
        }
    }
    // A cancelled chooser writes nothing.
    QFile::remove(pdf);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekPdf")), Qt::LeftButton);
    QVERIFY(!QFile::exists(pdf));
}

void WeekViewTest::sheetSpansTheViewsHoursWithAListToReadOnAWall() {
    Fixture f;
    // The school week, and a fourth program of 99 entries, more than one sheet holds.
    std::vector<EntryRow> rows = School();
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        rows.push_back({3,
                        i,
                        static_cast<std::uint8_t>(6 + i / 9),
                        static_cast<std::uint8_t>(i % 9 * 6),
                        0,
                        {1, 2, 3, 4, 5, 6, 0},
                        TYPE_MP3,
                        static_cast<std::uint16_t>(100 + i),
                        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16},
                        {1, 3, 4}});
    }
    f.Open(TableOf(rows));
    CWeekView* view = f.OpenView();
    view->SetHours(7, 18);
    const QString pdf = QString::fromStdString(f.dir.File("wall.pdf"));
    f.services.otherPaths.push_back(pdf);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekPdf")), Qt::LeftButton);
    QVERIFY(f.services.messages.empty());
    const std::vector<PdfWord> words = PdfWords(pdf);
    QVERIFY(!words.empty());
    const auto on = [&](int page, const QString& text) {
        return std::any_of(words.begin(), words.end(), [&](const PdfWord& w) {
            return (page == 0 || w.page == page) && w.text == text;
        });
    };
    // The grid's hours are the view's: 07:00 to 18:00 and no others.
    QVERIFY(on(1, QStringLiteral("07:00")) && on(1, QStringLiteral("18:00")));
    for (const char* outside : {"00:00", "06:00", "19:00", "24:00"}) {
        QVERIFY2(!on(0, QString::fromLatin1(outside)), outside);
    }
    // Weekdays by name, Monday first; never the list's numbers.
    QVERIFY(on(1, QStringLiteral("周一至周五")));
    QVERIFY(on(1, QStringLiteral("周六、周日")));
    for (const PdfWord& w : words) {
        QVERIFY2(!w.text.contains(QStringLiteral("1,2,3")), qPrintable(w.text));
    }

    // Type sizes, measured against the title's 14 points in the same family: every word of the
    // table (its headings, times and sequence numbers) is 9 points or more.
    const auto height = [&](int page, const QString& text) {
        for (const PdfWord& w : words) {
            if (w.page == page && w.text == text) {
                return w.box.height();
            }
        }
        return 0.0;
    };
    const double title = height(1, QStringLiteral("第一套程序"));
    QVERIFY(title > 0);
    const double perPoint = title / 14;
    std::map<int, std::set<QString>> sequences;  // page -> the sequence numbers on it
    static const QRegularExpression listWord(
        QStringLiteral("^(\\d\\d\\d|\\d\\d:\\d\\d:\\d\\d|序号|分区开关)$"));
    // The table starts at its headings (two columns of rows on a further sheet); the grid left of
    // it has texts of its own size.
    std::map<int, std::vector<double>> headings;  // page -> the left of each "序号"
    for (const PdfWord& w : words) {
        if (w.text == QStringLiteral("序号")) {
            headings[w.page].push_back(w.box.left());
        }
    }
    for (const PdfWord& w : words) {
        if (!listWord.match(w.text).hasMatch() || !headings.count(w.page) ||
            w.box.left() <
                *std::min_element(headings.at(w.page).begin(), headings.at(w.page).end()) - 1) {
            continue;
        }
        const double points = w.box.height() / perPoint;
        QVERIFY2(points >= 9 - 0.05,
                 qPrintable(
                     QStringLiteral("%1 on page %2 at %3 pt").arg(w.text).arg(w.page).arg(points)));
        const bool underASequenceHeading =
            std::any_of(headings.at(w.page).begin(), headings.at(w.page).end(),
                        [&](double left) { return std::abs(w.box.left() - left) < 2; });
        if (w.text.size() == 3 && w.text.at(0).isDigit() && underASequenceHeading) {
            sequences[w.page].insert(w.text);
        }
    }
    // Programs 1 and 2 a sheet each; the fourth's 99 entries go on over a sheet of its own, each
    // entry listed once.
    const int pages = PdfPages(pdf);
    QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
    QVERIFY(on(4, QStringLiteral("第四套程序")) && on(pages, QStringLiteral("第四套程序")));
    std::set<QString> fourth;
    std::size_t listed = 0;
    for (int page = 3; page <= pages; ++page) {
        listed += sequences[page].size();
        fourth.insert(sequences[page].begin(), sequences[page].end());
    }
    QCOMPARE(fourth.size(), std::size_t{ENTRIES_PER_PROGRAM});
    QCOMPARE(listed, std::size_t{ENTRIES_PER_PROGRAM});
    QVERIFY(on(4, QStringLiteral("01-12,14,16")));
}

void WeekViewTest::printGoesThroughThePrintDialog() {
    Fixture f;
    f.Open(TableOf(School()));
    CWeekView* view = f.OpenView();
    const QString pdf = QString::fromStdString(f.dir.File("printed.pdf"));
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // The print dialog sees A4 landscape, and the operator prints to a PDF printer.
    f.services.onPrinter = [&](QPrinter& printer) {
        orientation = printer.pageLayout().orientation();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekPrint")), Qt::LeftButton);
    QCOMPARE(f.services.printDialogs, 1);
    QCOMPARE(orientation, QPageLayout::Landscape);
    QCOMPARE(PdfPages(pdf), 2);
    const QString text = PdfText(pdf, 2);
    QVERIFY2(
        text.contains(QStringLiteral("第二套程序")) && text.contains(QStringLiteral("09:00:00")),
        qPrintable(text));
    // Cancelled: nothing is printed.
    QFile::remove(pdf);
    f.services.onPrinter = [](QPrinter&) { return false; };
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekPrint")), Qt::LeftButton);
    QCOMPARE(f.services.printDialogs, 2);
    QVERIFY(!QFile::exists(pdf));
}

void WeekViewTest::datedWeekOfAChosenCalendar() {
    Fixture f;
    const std::vector<EntryRow> rows = School();
    f.Open(TableOf(rows));
    CWeekView* view = f.OpenView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    auto* dated = view->findChild<QPushButton*>(QStringLiteral("weekDated"));
    auto* picker = view->findChild<QDateEdit*>(QStringLiteral("weekDate"));
    QVERIFY(dated != nullptr && picker != nullptr);
    // Without a calendar the view is the weekdays' and the picker is out of reach.
    QVERIFY(!dated->isEnabled() && !picker->isEnabled());
    QVERIFY(!view->Dated());
    const std::map<unsigned, std::set<unsigned>> plain = BoxesByDay(view);

    f.services.otherPaths.push_back(
        QString::fromStdString(f.dir.Write("school.toml", SCHOOL_CALENDAR)));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekCalendar")),
                      Qt::LeftButton);
    QCOMPARE(f.services.choices.size(), 1u);
    QVERIFY(!f.services.choices[0].save);
    QCOMPARE(f.services.choices[0].filter, QStringLiteral("Calendar Files(*.ics *.toml)"));
    QVERIFY(f.services.messages.empty());
    QVERIFY(view->Dated() && dated->isChecked() && picker->isEnabled());
    QCOMPARE(view->findChild<QLabel*>(QStringLiteral("weekCalendarName"))->text(),
             QStringLiteral("school.toml"));

    // The operator picks Thursday 2027-05-06 in the picker: its week, Monday to Sunday.
    picker->setFocus();
    picker->setDate(QDate(2027, 5, 6));
    QCOMPARE(view->WeekStart(), QDate(2027, 5, 3));
    QCOMPARE(
        Headers(view),
        (QStringList{"周一 5月3日", "周二 5月4日", "周三 5月5日 · 劳动节（不响铃）", "周四 5月6日",
                     "周五 5月7日", "周六 5月8日 · 补课日（按周一）", "周日 5月9日"}));
    for (QGraphicsItem* item : Items(view, week_item::DayHeader)) {
        const unsigned day = item->data(week_item::DAY).toUInt();
        QCOMPARE(item->data(week_item::DATE).toString(),
                 QDate(2027, 5, 3).addDays((day + 6) % 7).toString(Qt::ISODate));
    }
    const std::map<unsigned, std::set<unsigned>> boxes = BoxesByDay(view);
    // The silent Wednesday draws no boxes; the make-up Saturday draws Monday's entries and not
    // its own; the other days as the schedule stands.
    QVERIFY(boxes.count(3) == 0);
    QCOMPARE(boxes.at(6), EntriesOn(rows, 0, 1));
    QVERIFY(boxes.at(6) != plain.at(6));
    for (unsigned day : {0u, 1u, 2u, 4u, 5u}) {
        QCOMPARE(boxes.at(day), plain.at(day));
    }
    // The boxes stand in their day's column, which runs Monday first: Saturday's is the sixth.
    const QRectF saturday = view->Scene().DayColumn(6);
    QVERIFY(saturday.left() > view->Scene().DayColumn(5).left());
    QVERIFY(saturday.left() < view->Scene().DayColumn(0).left());
    for (QGraphicsItem* item : Items(view, week_item::Label)) {
        const QRectF column = view->Scene().DayColumn(item->data(week_item::DAY).toUInt());
        QVERIFY(column.contains(item->sceneBoundingRect().center()));
    }
    // Both days the calendar names are tinted, and say what they are when pointed at.
    std::set<QString> shaded;
    for (QGraphicsItem* item : Items(view, week_item::DayShade)) {
        shaded.insert(item->data(week_item::DATE).toString());
    }
    QCOMPARE(shaded, (std::set<QString>{"2027-05-05", "2027-05-08"}));
    // What was drawn is the compiled week of the window's table.
    QVERIFY(view->Compiled() != nullptr);
    QCOMPARE(calendar::DateText(view->Compiled()->days.front().date), std::string("2027-05-03"));

    // An edit on the page follows into the dated week: a Monday entry now rings on Saturday too.
    f.Choose(1013, QStringLiteral("010"));
    if (!f.Box(1018)->isChecked()) {
        f.Tick(1018);  // Monday
    }
    f.Click(1097);
    QVERIFY(BoxesByDay(view).at(1).count(9) == 1);
    QCOMPARE(BoxesByDay(view).at(6), BoxesByDay(view).at(1));
    QVERIFY(BoxesByDay(view).count(3) == 0);

    // Unticked, the view is the weekdays' again, Sunday first.
    QTest::mouseClick(dated, Qt::LeftButton);
    QVERIFY(!view->Dated() && !picker->isEnabled());
    QCOMPARE(Headers(view).first(), QStringLiteral("周日"));
    QCOMPARE(BoxesByDay(view).at(6), EntriesOn(rows, 0, 6));
    QVERIFY(view->Compiled() == nullptr);
}

void WeekViewTest::weekPickerStepsAndSnapsToMonday() {
    Fixture f;
    const std::vector<EntryRow> rows = School();
    f.Open(TableOf(rows));
    CWeekView* view = f.OpenView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    f.services.otherPaths.push_back(
        QString::fromStdString(f.dir.Write("school.toml", SCHOOL_CALENDAR)));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekCalendar")),
                      Qt::LeftButton);
    auto* picker = view->findChild<QDateEdit*>(QStringLiteral("weekDate"));
    // A calendar chosen shows the week of today at first.
    QCOMPARE(view->WeekStart().dayOfWeek(), 1);
    QVERIFY(view->WeekStart() <= QDate::currentDate() &&
            QDate::currentDate() < view->WeekStart().addDays(7));

    // A date typed into the picker: once the picker is left it shows its week's Monday.
    picker->setFocus();
    picker->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(picker, QStringLiteral("2027"));
    picker->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(picker, QStringLiteral("05"));
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(picker, QStringLiteral("13"));
    QTest::keyClick(picker, Qt::Key_Return);
    QCOMPARE(picker->date(), QDate(2027, 5, 10));
    QCOMPARE(Headers(view).at(4), QStringLiteral("周五 5月14日 · Sports day（不响铃）"));
    QVERIFY(BoxesByDay(view).count(5) == 0);
    QCOMPARE(BoxesByDay(view).at(3), EntriesOn(rows, 0, 3));

    // 上一周 and 下一周 go a week at a time.
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekPrevious")),
                      Qt::LeftButton);
    QCOMPARE(picker->date(), QDate(2027, 5, 3));
    QCOMPARE(Headers(view).at(2), QStringLiteral("周三 5月5日 · 劳动节（不响铃）"));
    for (int k = 0; k < 2; ++k) {
        QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekNext")),
                          Qt::LeftButton);
    }
    QCOMPARE(picker->date(), QDate(2027, 5, 17));
    // A week the calendar says nothing of: dated, as the schedule stands.
    QCOMPARE(Headers(view),
             (QStringList{"周一 5月17日", "周二 5月18日", "周三 5月19日", "周四 5月20日",
                          "周五 5月21日", "周六 5月22日", "周日 5月23日"}));
    QVERIFY(Items(view, week_item::DayShade).empty());
    for (int day = 0; day < 7; ++day) {
        const std::set<unsigned> expected = EntriesOn(rows, 0, day);
        const auto boxes = BoxesByDay(view);
        QCOMPARE(boxes.count(static_cast<unsigned>(day)) == 1 ? boxes.at(static_cast<unsigned>(day))
                                                              : std::set<unsigned>{},
                 expected);
    }
    // The first and last weeks the unit's years hold.
    view->SetWeek(QDate(2000, 1, 1));
    QCOMPARE(view->WeekStart(), QDate(2000, 1, 3));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekPrevious")),
                      Qt::LeftButton);
    QCOMPARE(view->WeekStart(), QDate(2000, 1, 3));
    view->SetWeek(QDate(2255, 12, 31));
    QCOMPARE(view->WeekStart(), QDate(2255, 12, 24));
    QCOMPARE(Headers(view).last(), QStringLiteral("周日 12月30日"));
}

void WeekViewTest::calendarRefusedOrWarnedInABox() {
    Fixture f;
    f.Open(TableOf(School()));
    CWeekView* view = f.OpenView();
    auto* button = view->findChild<QPushButton*>(QStringLiteral("weekCalendar"));
    // Two items on one date: refused naming both, and no calendar is taken.
    f.services.otherPaths.push_back(QString::fromStdString(
        f.dir.Write("twice.toml",
                    "[[day]]\nname = \"A\"\ndate = 2027-05-05\nwhat = \"silent\"\n"
                    "[[day]]\nname = \"B\"\ndate = 2027-05-05\nwhat = \"silent\"\n")));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(f.services.messages.size(), 1u);
    QCOMPARE(f.services.messages[0].icon, MessageIcon::Warning);
    QCOMPARE(f.services.messages[0].caption, QStringLiteral("Tarvex"));
    const QString refusal = f.services.messages[0].text;
    QVERIFY2(refusal.startsWith(QStringLiteral("无法使用日历文件 twice.toml：")),
             qPrintable(refusal));
    QVERIFY2(refusal.contains(QStringLiteral("2027-05-05")) &&
                 refusal.contains(QStringLiteral("line 1")) &&
                 refusal.contains(QStringLiteral("line 5")),
             qPrintable(refusal));
    QVERIFY(!view->Dated());
    QVERIFY(!view->findChild<QPushButton*>(QStringLiteral("weekDated"))->isEnabled());

    // An iCalendar file with a timed event: taken, the event passed over and named in a box.
    f.services.otherPaths.push_back(QString::fromStdString(f.dir.Write(
        "office.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//School office//EN\r\n"
        "BEGIN:VEVENT\r\nUID:1@school\r\nDTSTAMP:20260901T000000Z\r\nSUMMARY:Labour Day\r\n"
        "DTSTART;VALUE=DATE:20270505\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:2@school\r\nDTSTAMP:20260901T000000Z\r\nSUMMARY:Staff meeting\r\n"
        "DTSTART:20270506T150000\r\nDTEND:20270506T160000\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:3@school\r\nDTSTAMP:20260901T000000Z\r\nSUMMARY:Open day\r\n"
        "DTSTART;VALUE=DATE:20270508\r\nX-TARVEX-PLAY-AS:tuesday\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n")));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(f.services.messages.size(), 2u);
    QVERIFY2(f.services.messages[1].text.contains(QStringLiteral("Staff meeting")),
             qPrintable(f.services.messages[1].text));
    QVERIFY(view->Dated());
    view->SetWeek(QDate(2027, 5, 5));
    QCOMPARE(Headers(view).at(2), QStringLiteral("周三 5月5日 · Labour Day（不响铃）"));
    // Saturday plays as Tuesday, which has entries; a play-as onto a weekday without entries
    // says so beside the picker.
    auto* note = view->findChild<QLabel*>(QStringLiteral("weekNote"));
    QVERIFY(note->text().isEmpty());
    QVERIFY(BoxesByDay(view).at(6) == EntriesOn(School(), 0, 2));
    f.Open(TableOf({{0, 0, 8, 0, 0, {1, 3}}}));  // nothing on Tuesday now
    QCOMPARE(note->text(), QStringLiteral("5月8日 Open day按周二，但周二没有条目：这天不响铃。"));
    QVERIFY(BoxesByDay(view).count(6) == 0);
}

void WeekViewTest::datedSheetNamesTheDates() {
    Fixture f;
    f.Open(TableOf(School()), "校园.tvx");
    CWeekView* view = f.OpenView();
    f.services.otherPaths.push_back(
        QString::fromStdString(f.dir.Write("school.toml", SCHOOL_CALENDAR)));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekCalendar")),
                      Qt::LeftButton);
    view->SetWeek(QDate(2027, 5, 3));
    const QString pdf = QString::fromStdString(f.dir.File("dated.pdf"));
    f.services.otherPaths.push_back(pdf);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekPdf")), Qt::LeftButton);
    QVERIFY(f.services.messages.empty());
    QCOMPARE(PdfPages(pdf), 2);
    const QString first = PdfText(pdf, 1);
    for (const char* text :
         {"第一套程序 周视图 2027-05-03 至 2027-05-09", "school.toml", "校园.tvx", "5月3日",
          "5月9日", "劳动节（不响铃）", "补课日（按周一）"}) {
        QVERIFY2(first.contains(QString::fromUtf8(text)),
                 qPrintable(QString::fromUtf8(text) + "\n" + first));
    }
    // The grid draws the compiled week: the Saturday FM entry 005 at 12:00 gives way to Monday's,
    // and only Sunday's box is left of it; its row in the list keeps the schedule's weekdays.
    const std::vector<PdfWord> words = PdfWords(pdf);
    const auto count = [&](const QString& text) {
        return std::count_if(words.begin(), words.end(),
                             [&](const PdfWord& w) { return w.page == 1 && w.text == text; });
    };
    QCOMPARE(count(QStringLiteral("周六、周日")), 1);
    // The second program's sheet carries the week too; the week without a calendar day says so.
    QVERIFY(PdfText(pdf, 2).contains(QStringLiteral("第二套程序 周视图 2027-05-03 至 2027-05-09")));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekNext")), Qt::LeftButton);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekNext")), Qt::LeftButton);
    f.services.otherPaths.push_back(pdf);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekPdf")), Qt::LeftButton);
    QVERIFY(PdfText(pdf, 1).contains(QStringLiteral("本周没有特殊日期")));
    // Unticked, the sheet is the weekdays' again.
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekDated")), Qt::LeftButton);
    f.services.otherPaths.push_back(pdf);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("weekPdf")), Qt::LeftButton);
    const QString plain = PdfText(pdf, 1);
    QVERIFY(!plain.contains(QStringLiteral(" 至 ")) && !plain.contains(QStringLiteral("日历")));
}

QTEST_MAIN(WeekViewTest)
#include "week_view_test.moc"
