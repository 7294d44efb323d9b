/*
 * Shows one program's week as a drawn scene and prints it, rebuilding the whole picture from the
 * schedule whenever something changes. The controls hold the view's state: signals from them, and
 * calls such as ScheduleChanged and SetHours, end in Redraw, which reads program, layout, hours
 * and week back from the widgets, checks the schedule and hands all of it to the scene. With a
 * calendar chosen and the date button down, the week is first compiled from schedule and calendar.
 * Printing compiles that week afresh and passes it on with the hours shown. Mouse and wheel events
 * enter through the graphics view, which only emits signals.
 */
#include "ui/week/week_view.h"
#include "app/translator.h"

#include <algorithm>
#include <array>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QLabel>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QWheelEvent>

#include "app/window_fit.h"
#include "calendar/calendar_file.h"
#include "schedule/list_text.h"
#include "ui/common/schedule_window.h"
#include "ui/common/tab_page.h"
#include "ui/program/schedule_list.h"
#include "ui/week/week_sheet.h"

using namespace tarvex;

namespace {

// Only marked for translation here, since no translator need be installed when constants are
// initialised; the constructor passes it through tr().
constexpr const char* CAPTION = QT_TRANSLATE_NOOP("CWeekView", "周视图");
constexpr int WHEEL_STEP = 120;  // one notch of an ordinary mouse wheel
constexpr unsigned LAST_HOUR = 24;
constexpr QSize WANTED_SIZE(1060, 760);
// Qt numbers the days 1 for Monday to 7 for Sunday, so a Wednesday (3) goes back two days, a
// Sunday (7) six, and a Monday stays.
QDate MondayOf(const QDate& date) {
    return date.addDays(1 - date.dayOfWeek());
}

// The weeks a dated view can show: all seven days lie in the years the unit's clock can hold.
const QDate FIRST_MONDAY(2000, 1, 3);
// The Monday of the week holding 31 December is taken only if its Sunday is still in that year.
// With 31 December on a Wednesday, the Monday is the 29th and the week runs to 4 January, so the
// last week shown starts on the 22nd.
const QDate LAST_MONDAY = [] {
    const QDate last(tarvex::calendar::LAST_YEAR, 12, 31);
    const QDate monday = MondayOf(last);
    return monday.addDays(6) <= last ? monday : monday.addDays(-7);
}();

// "5月8日 补课日按周一，但周一没有条目：这天不响铃。" for each day of the week that plays as a
// weekday no program has an entry on.
QString EmptyPlayAsNote(const ProgramTable& table, const calendar::CompiledWeek& week) {
    // A weekday counts as used if any program has an entry in use on it, not only the program
    // shown, because the note speaks of the whole day.
    std::array<bool, WEEKDAY_COUNT> used{};
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        EditorEntries entries;
        LoadProgram(table, p, entries);
        for (const EditorEntry& e : entries) {
            for (unsigned d = 0; d < WEEKDAY_COUNT; ++d) {
                used[d] = used[d] || (e.inUse != 0 && e.weekdays[d] == 1);
            }
        }
    }
    QStringList notes;
    for (const calendar::CompiledDay& day : week.days) {
        // A day without a calendar item, or whose item has another rule, plays nothing in another
        // weekday's place and needs no note.
        if (day.item == nullptr || day.item->rule != calendar::DayRule::PlayAs ||
            used[day.item->playAs % WEEKDAY_COUNT]) {
            continue;
        }
        const QString weekday =
            QString::fromUtf8(WeekdayName(day.item->playAs % WEEKDAY_COUNT, WindowLanguage()));
        // Name and weekday go into one arg() call, which fills both in a single pass. Chained
        // calls would also replace a "%4" that happened to stand in the calendar's own name for
        // the day.
        notes << CWeekView::tr("%1月%2日 %3按%4，但%4没有条目：这天不响铃。")
                     .arg(static_cast<unsigned>(day.date.month()))
                     .arg(static_cast<unsigned>(day.date.day()))
                     .arg(QString::fromStdString(day.item->name), weekday);
    }
    return notes.join(u' ');
}

calendar::Date ToDate(const QDate& date) {
    return calendar::Date{std::chrono::year(date.year()),
                          std::chrono::month(static_cast<unsigned>(date.month())),
                          std::chrono::day(static_cast<unsigned>(date.day()))};
}

// Assistive technology is told that the view is a window of its own, as the dialogs are; a plain
// widget would pass for a part of some other window.
QAccessibleInterface* WeekViewAccessible(const QString& className, QObject* object) {
    // Qt asks the installed factories by class name, so this literal must match the class. Null
    // for everything else lets Qt go on to its other factories.
    if (className == QLatin1String("CWeekView") && object != nullptr && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

// Each item carries its hour as data, which is what the view reads back. The index is the hour
// minus `first`: 07:00 is index 7 in a list from 0, but index 6 in a list from 1.
QComboBox* HourSelector(QWidget* parent, const QString& name, unsigned first, unsigned last) {
    auto* selector = new QComboBox(parent);
    selector->setObjectName(name);
    for (unsigned h = first; h <= last; ++h) {
        selector->addItem(QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')), h);
    }
    return selector;
}

}  // namespace

// --- the drawing area ----------------------------------------------------------------------------

void CWeekGraphics::mouseDoubleClickEvent(QMouseEvent* event) {
    // items() lists what lies under the pointer from the top down, so where entries overlap the
    // one in front is chosen. The signal names only the entry; the view adds the program.
    for (QGraphicsItem* item : items(event->position().toPoint())) {
        const int kind = item->data(week_item::KIND).toInt();
        if (kind == week_item::Label || kind == week_item::Marker || kind == week_item::LaneMark) {
            emit EntryDoubleClicked(item->data(week_item::ENTRY).toUInt());
            event->accept();
            return;
        }
        // A label's caption is a child of its box.
        if (item->parentItem() != nullptr &&
            item->parentItem()->data(week_item::KIND).toInt() == week_item::Label) {
            emit EntryDoubleClicked(item->parentItem()->data(week_item::ENTRY).toUInt());
            event->accept();
            return;
        }
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void CWeekGraphics::wheelEvent(QWheelEvent* event) {
    // The division drops parts of a notch: 240 gives 2 steps, -120 gives -1 and 60 gives 0. A turn
    // of 0 steps is ignored, so that it can pass on to the parent widget.
    const int steps = event->angleDelta().y() / WHEEL_STEP;
    if (steps == 0) {
        event->ignore();
        return;
    }
    // The pointer's height is sent in scene coordinates, the same ones CWeekScene::TimeY answers
    // in, so OnZoom can compare the two.
    emit ZoomAsked(steps, mapToScene(event->position().toPoint()).y());
    event->accept();
}

void CWeekGraphics::resizeEvent(QResizeEvent* event) {
    // The base class goes first, so that the viewport has settled before the view lays the scene
    // out to its size.
    QGraphicsView::resizeEvent(event);
    emit Resized();
}

// --- the window ----------------------------------------------------------------------------------

CWeekView::CWeekView(IScheduleWindow& window, QWidget* parent)
    : QWidget(parent, Qt::Window), m_window(window), m_scene(this) {
    // The factory list belongs to the whole process, so a static installs the factory once however
    // many views are made.
    static const bool announcedAsWindow = [] {
        QAccessible::installFactory(WeekViewAccessible);
        return true;
    }();
    Q_UNUSED(announcedAsWindow);
    setObjectName(QStringLiteral("weekView"));
    // Assistive technology names the window by its caption.
    setWindowTitle(WindowCaption(tr(CAPTION)));

    m_program = new QComboBox(this);
    m_program->setObjectName(QStringLiteral("weekProgram"));
    m_program->setAccessibleName(tr("程序选择"));
    for (std::size_t p = 0; p < PROGRAM_NAMES.size(); ++p) {
        m_program->addItem(QString::fromUtf8(ProgramName(p, WindowLanguage())));
    }
    m_zones = CTabPage::NewButton(tr("按分区"), QStringLiteral("weekZones"), this);
    m_zones->setCheckable(true);
    // The start runs from 0 to 23 and the end from 1 to 24. The same index in both lists therefore
    // means a span of exactly one hour, which the handlers below rely on.
    m_from = HourSelector(this, QStringLiteral("weekFrom"), 0, LAST_HOUR - 1);
    m_from->setAccessibleName(tr("从"));
    m_to = HourSelector(this, QStringLiteral("weekTo"), 1, LAST_HOUR);
    m_to->setAccessibleName(tr("到"));
    m_to->setCurrentIndex(m_to->count() - 1);
    m_print = CTabPage::NewButton(tr("打印…"), QStringLiteral("weekPrint"), this);
    m_pdf = CTabPage::NewButton(tr("导出PDF…"), QStringLiteral("weekPdf"), this);

    m_calendarButton = CTabPage::NewButton(tr("日历…"), QStringLiteral("weekCalendar"), this);
    m_calendarName = new QLabel(tr("（没有日历）"), this);
    m_calendarName->setObjectName(QStringLiteral("weekCalendarName"));
    m_dated = CTabPage::NewButton(tr("按日期"), QStringLiteral("weekDated"), this);
    m_dated->setCheckable(true);
    m_previous = CTabPage::NewButton(tr("上一周"), QStringLiteral("weekPrevious"), this);
    m_next = CTabPage::NewButton(tr("下一周"), QStringLiteral("weekNext"), this);
    m_week = new QDateEdit(MondayOf(QDate::currentDate()), this);
    m_week->setObjectName(QStringLiteral("weekDate"));
    m_week->setAccessibleName(tr("周"));
    m_week->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The range ends on the Sunday of the last week, so that each day of that week can be typed or
    // picked, not just its Monday.
    m_week->setDateRange(FIRST_MONDAY, LAST_MONDAY.addDays(6));
    m_week->setCalendarPopup(true);
    m_week->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    m_weekNote = new QLabel(this);
    m_weekNote->setObjectName(QStringLiteral("weekNote"));

    m_graphics = new CWeekGraphics(&m_scene, this);
    m_graphics->setObjectName(QStringLiteral("weekGraphics"));
    m_graphics->setAccessibleName(tr("周视图"));
    // The scene is built to the size of the viewport. Scroll bars that came and went would change
    // that size and set off another resize and redraw.
    m_graphics->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_graphics->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_graphics->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_graphics->setRenderHint(QPainter::Antialiasing, false);
    m_graphics->setMinimumSize(640, 420);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(tr("程序"), this));
    bar->addWidget(m_program);
    bar->addWidget(m_zones);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(tr("时段"), this));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(tr("到"), this));
    bar->addWidget(m_to);
    bar->addStretch(1);
    bar->addWidget(m_print);
    bar->addWidget(m_pdf);
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_calendarButton);
    dates->addWidget(m_calendarName);
    dates->addSpacing(12);
    dates->addWidget(m_dated);
    dates->addWidget(m_previous);
    dates->addWidget(m_week);
    dates->addWidget(m_next);
    dates->addSpacing(12);
    dates->addWidget(m_weekNote, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addLayout(dates);
    layout->addWidget(m_graphics, 1);
    resize(WANTED_SIZE);

    // currentIndexChanged also fires when code sets the index, unlike the activated signal used
    // for the hours, which fires only on the user's choice. Connecting after the lists are filled
    // keeps Redraw from running on a half-built window.
    connect(m_program, &QComboBox::currentIndexChanged, this, &CWeekView::Redraw);
    connect(m_zones, &QPushButton::toggled, this, &CWeekView::Redraw);
    // A start at or past the end moves the end to one hour after it: with 09:00 as the end,
    // choosing 10:00 (index 10) sets the end to its own index 10, which is 11:00.
    connect(m_from, &QComboBox::activated, this, [this] {
        if (m_to->currentData().toUInt() <= m_from->currentData().toUInt()) {
            m_to->setCurrentIndex(m_from->currentIndex());
        }
        Redraw();
    });
    // The mirror case: with 10:00 as the start, choosing 08:00 as the end (index 7) moves the
    // start to index 7, which is 07:00.
    connect(m_to, &QComboBox::activated, this, [this] {
        if (m_from->currentData().toUInt() >= m_to->currentData().toUInt()) {
            m_from->setCurrentIndex(m_to->currentIndex());
        }
        Redraw();
    });
    connect(m_print, &QPushButton::clicked, this, &CWeekView::OnPrint);
    connect(m_pdf, &QPushButton::clicked, this, &CWeekView::OnExportPdf);
    connect(m_graphics, &CWeekGraphics::EntryDoubleClicked, this,
            [this](unsigned entry) { emit EntryChosen(Program(), entry); });
    connect(m_graphics, &CWeekGraphics::ZoomAsked, this, &CWeekView::OnZoom);
    connect(m_graphics, &CWeekGraphics::Resized, this, &CWeekView::Redraw);
    connect(m_calendarButton, &QPushButton::clicked, this, &CWeekView::OnChooseCalendar);
    connect(m_dated, &QPushButton::toggled, this, [this] {
        ShowCalendarState();
        Redraw();
    });
    connect(m_previous, &QPushButton::clicked, this, [this] { OnWeekStep(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { OnWeekStep(1); });
    connect(m_week, &QDateEdit::dateChanged, this, &CWeekView::Redraw);
    // A date typed or picked stands for its week; once the picker is left it shows the Monday.
    connect(m_week, &QDateEdit::editingFinished, this, [this] { SetWeek(m_week->date()); });
    // No calendar is loaded yet, so this disables the date button and the week controls.
    ShowCalendarState();
}

CWeekView::~CWeekView() {
    // The picker loses its focus while the children go, and its editingFinished must not reach
    // a view whose members are gone.
    m_week->disconnect(this);
}

unsigned CWeekView::Program() const {
    // A combo box without a selection has index -1; it counts as program 0, so the result can be
    // used as an index.
    return static_cast<unsigned>(std::max(0, m_program->currentIndex()));
}

void CWeekView::ScheduleChanged(unsigned pageProgram) {
    // The selector moves only when the page's own choice differs from the last one seen. If the
    // page stays on program 2 while the user looks at 4 here, edits on the page leave 4 showing;
    // once the page goes to 3, so does the view.
    if (pageProgram < PROGRAM_COUNT && pageProgram != m_pageProgram) {
        m_pageProgram = pageProgram;
        // Without the blocker the new index would trigger a Redraw of its own before the one
        // below.
        const QSignalBlocker quiet(m_program);
        m_program->setCurrentIndex(static_cast<int>(pageProgram));
    }
    Redraw();
}

void CWeekView::SetLayout(WeekLayout layout) {
    // The button's toggled signal does the redraw, so setting the layout already shown costs
    // nothing.
    m_zones->setChecked(layout == WeekLayout::Zones);
}

void CWeekView::SetHours(unsigned fromHour, unsigned toHour) {
    // The start is limited first, so that the bounds of the clamp stay in order: hours 30 and 5
    // become 23 and 24. The result is at least one hour long.
    fromHour = std::min(fromHour, LAST_HOUR - 1);
    toHour = std::clamp(toHour, fromHour + 1, LAST_HOUR);
    m_from->setCurrentIndex(static_cast<int>(fromHour));
    // The list of end hours begins at 1, hence the index one below the hour. Neither call emits
    // activated, so the span is drawn once, with both ends in place.
    m_to->setCurrentIndex(static_cast<int>(toHour - 1));
    Redraw();
}

bool CWeekView::Dated() const {
    // Both conditions matter: code that dereferences m_calendar does so only after this has
    // returned true.
    return m_calendar.has_value() && m_dated->isChecked();
}

QDate CWeekView::WeekStart() const {
    // While a date is being typed the picker can hold a day in mid-week, so the Monday is worked
    // out at each call.
    return MondayOf(m_week->date());
}

void CWeekView::SetWeek(const QDate& date) {
    const QDate monday = MondayOf(date);
    if (m_week->date() != monday) {
        // Clamping keeps a step past either end at the first or last week. The redraw comes from
        // dateChanged, which stays quiet if the date ends up unchanged.
        m_week->setDate(std::clamp(monday, FIRST_MONDAY, LAST_MONDAY));
    }
}

void CWeekView::OnWeekStep(int weeks) {
    SetWeek(WeekStart().addDays(7 * weeks));
}

void CWeekView::ShowCalendarState() {
    // The date button needs only a calendar, while the week controls need the button down as well;
    // so this must run after either of them changes.
    m_dated->setEnabled(m_calendar.has_value());
    for (QWidget* control : {static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_week),
                             static_cast<QWidget*>(m_next)}) {
        control->setEnabled(Dated());
    }
}

void CWeekView::OnChooseCalendar() {
    const std::optional<QString> path = m_window.Services().ChooseFile(
        this,
        FileChoice{false, QStringLiteral("Calendar Files(*.ics *.toml)"), QString(), QString()});
    if (!path) {
        return;
    }
    const calendar::CalendarFileRead read = calendar::ReadCalendarFile(path->toStdString());
    const QString name = QFileInfo(*path).fileName();
    QStringList warnings;
    for (const std::string& warning : read.warnings) {
        warnings << QString::fromStdString(warning);
    }
    if (!read.calendar) {
        // The view keeps the calendar it had.
        m_window.Services().ShowMessage(
            this, ApplicationName(),
            tr("无法使用日历文件 %1：\n%2").arg(name, QString::fromStdString(read.error)),
            MessageIcon::Warning);
        return;
    }
    m_calendar = read.calendar;
    m_calendarFile = *path;
    m_calendarName->setText(name);
    m_calendarName->setToolTip(*path);
    {
        // The toggled handler would redraw too, but only if the button was up before. Blocking it
        // and calling both steps below draws once in either case, also when one calendar replaces
        // another.
        const QSignalBlocker quiet(m_dated);
        m_dated->setChecked(true);
    }
    ShowCalendarState();
    Redraw();
    // Warnings come after the redraw, so the new week is already in the view behind the message.
    if (!warnings.isEmpty()) {
        m_window.Services().ShowMessage(
            this, ApplicationName(),
            tr("日历文件 %1 已读入，但有以下提示：\n%2").arg(name, warnings.join(u'\n')),
            MessageIcon::Warning);
    }
}

void CWeekView::showEvent(QShowEvent* event) {
    if (!m_placed) {
        // Once, before the window first appears; later it stays where the operator left it.
        m_placed = true;
        // The view gets the frame the main window got; until one is known, a title bar's room.
        const QRect owner = m_window.Window().frameGeometry();
        // geometry() leaves out the window frame and frameGeometry() includes it, so the
        // differences are the frame's widths: an outer top at 100 and an inner top at 130 give a
        // title bar of 30.
        const QRect inner = m_window.Window().geometry();
        QMargins frame(inner.left() - owner.left(), inner.top() - owner.top(),
                       owner.right() - inner.right(), owner.bottom() - inner.bottom());
        if (frame.isNull()) {
            frame = DECORATION_ALLOWANCE;
        }
        const QScreen* screen = m_window.Window().screen();
        setGeometry(PlaceBeside(owner, WANTED_SIZE, minimumSizeHint(),
                                screen != nullptr ? screen->availableGeometry() : QRect(), frame));
    }
    QWidget::showEvent(event);
    // Drawn at every show, including the first, when the geometry has just been set.
    Redraw();
}

void CWeekView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Before the first show there is nothing to repaint; showEvent will draw with the palette of
    // that moment.
    if (event->type() == QEvent::PaletteChange && m_placed) {
        Redraw();
    }
}

void CWeekView::Redraw() {
    if (Dated()) {
        // A new object is made for each redraw and never altered, so whoever still holds the
        // previous week through Compiled() keeps it intact.
        m_compiled = std::make_shared<const calendar::CompiledWeek>(
            calendar::CompileWeek(m_window.Schedule(), *m_calendar, ToDate(WeekStart())));
        // What the compiled week plays is what is checked: a clash a make-up day takes over is
        // marked there too.
        m_findings = CheckSchedule(m_compiled->table);
        m_weekNote->setText(EmptyPlayAsNote(m_window.Schedule(), *m_compiled));
    } else {
        // The reset also makes options.dated null below, which is how the scene is told to show
        // plain weekdays.
        m_compiled.reset();
        m_findings = CheckSchedule(m_window.Schedule());
        m_weekNote->clear();
    }
    WeekSceneOptions options;
    options.program = Program();
    options.layout = m_zones->isChecked() ? WeekLayout::Zones : WeekLayout::Times;
    // The selectors hold hours and the scene takes seconds of the day: 24 becomes 86400, the end
    // of the day.
    options.fromSecond = m_from->currentData().toUInt() * 3600;
    options.toSecond = m_to->currentData().toUInt() * 3600;
    options.size = m_graphics->viewport()->size();
    options.font = CScheduleList::ListFont();
    options.font.setPixelSize(12);
    options.palette = palette();
    options.dated = m_compiled;
    m_scene.Build(m_window.Schedule(), m_findings, options);
}

void CWeekView::OnZoom(int steps, double sceneY) {
    unsigned from = m_from->currentData().toUInt();
    unsigned to = m_to->currentData().toUInt();
    // The hour under the pointer stays where it is; each notch takes an hour off (or adds one)
    // on the side farther from it.
    const double span = m_scene.TimeY(to * 3600) - m_scene.TimeY(from * 3600);
    // The pointer's place as a share of the span shown, 0 at its top and 1 at its bottom. A span
    // without height counts as the middle, which avoids a division by zero.
    const double at = span > 0 ? (sceneY - m_scene.TimeY(from * 3600)) / span : 0.5;
    const bool upperHalf = at < 0.5;
    for (int k = 0; k < std::abs(steps); ++k) {
        if (steps > 0) {
            // One hour is the shortest span. From 08:00 to 18:00 with the pointer at 0.2, two
            // notches in take the end to 16:00 and leave the start alone.
            if (to - from <= 1) {
                break;
            }
            if (upperHalf) {
                --to;
            } else {
                ++from;
            }
        } else if ((upperHalf && to < LAST_HOUR) || from == 0) {
            // Reached with the pointer in the upper half and room below, or when the start is
            // already at 0, where going lower would wrap the unsigned value. With 0 to 24 shown,
            // the minimum leaves the day as it is.
            to = std::min(to + 1, LAST_HOUR);
        } else {
            --from;
        }
    }
    // The steps are counted on local copies and applied together, so a fast turn of the wheel
    // draws once.
    SetHours(from, to);
}

bool CWeekView::PrintSheets(QPrinter& printer) {
    // The grid spans the hours the view shows.
    const SheetHours hours{m_from->currentData().toUInt() * 3600,
                           m_to->currentData().toUInt() * 3600};
    // Left empty unless a dated week is shown, which makes the sheets print the weekdays.
    SheetWeek week;
    if (Dated()) {
        // The schedule as it stands now, whether or not the view has been drawn since.
        week.compiled = std::make_shared<const calendar::CompiledWeek>(
            calendar::CompileWeek(m_window.Schedule(), *m_calendar, ToDate(WeekStart())));
        week.calendarName = QFileInfo(m_calendarFile).fileName();
    }
    return PrintWeekSheets(printer, m_window.Schedule(), m_window.ScheduleFileName(),
                           QDate::currentDate(), hours, week);
}

void CWeekView::OnPrint() {
    // The layout is set before the dialog, and the printer as the user leaves it there is the one
    // printed on. Cancelling ends quietly; only a failed print gives a message.
    QPrinter printer(QPrinter::HighResolution);
    PrepareSheetPrinter(printer);
    if (!m_window.Services().ChoosePrinter(this, printer)) {
        return;
    }
    if (!PrintSheets(printer)) {
        m_window.Services().ShowMessage(this, ApplicationName(), tr("打印失败"),
                                        MessageIcon::Warning);
    }
}

void CWeekView::OnExportPdf() {
    // The suggested name is the schedule's without its last suffix, so "a.b.txt" offers "a.b"; an
    // unnamed schedule gets a fixed one.
    const QString base = m_window.ScheduleFileName().isEmpty()
                             ? QStringLiteral("veksystem")
                             : QFileInfo(m_window.ScheduleFileName()).completeBaseName();
    // The chooser confirms overwriting; a name typed without ".pdf" gets it.
    const std::optional<QString> path = m_window.Services().ChooseFile(
        this, FileChoice{true, QStringLiteral("PDF Files(*.pdf)"), QStringLiteral("pdf"), base});
    if (!path) {
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    PrepareSheetPrinter(printer);
    // Format and file name must be set before PrintSheets, because a painter begins on the printer
    // there and the output can no longer be redirected.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*path);
    if (!PrintSheets(printer)) {
        m_window.Services().ShowMessage(this, ApplicationName(), tr("导出PDF失败"),
                                        MessageIcon::Warning);
    }
}
