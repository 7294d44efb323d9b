// The schedule checks on the program page: the count beside "下载" after each kind of change, the
// "检查" dialog and its way back to the page, the group that holds the two new buttons, and a
// download started with findings present, which sends the table as it stands; the warning of a
// change of local time's hour in the coming week, with the offset of local time given by the test.
#include <QFile>
#include <QGroupBox>
#include <QLabel>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "page1_fixture.h"
#include "schedule/checks.h"
#include "schedule/schedule_file.h"
#include "support/event_loop_wait.h"
#include "support/unit_process.h"
#include "ui/dialogs/findings_dialog.h"
#include "ui/program/schedule_tools.h"

using namespace tarvex;

namespace {

constexpr int TRANSFER_BOUND_MS = 60000;

QString Ready(int findings) {
    return findings == 0 ? QStringLiteral("就绪")
                         : QStringLiteral("就绪 · %1 处提示").arg(findings);
}

// A table with `nowhere` entries that play nowhere in each of the given programs.
ProgramTable WithFindings(std::initializer_list<std::pair<unsigned, unsigned>> entries) {
    ProgramTable table;
    InitProgramTable(table);
    for (const auto& [p, i] : entries) {
        EditorEntry e{};
        e.inUse = 1;
        e.hour = 9;
        e.weekdays[1] = 1;
        e.tracks[0] = 3;  // no zone, no output
        DeviceEntry record{};
        PackEntry(e, record);
        StoreEntry(table, p, i, record);
    }
    return table;
}

class Fixture : public PageFixture {
  public:
    Fixture() = default;
    explicit Fixture(Later later) : PageFixture(later) {}

    unittest::TempDir dir;

    QString Shown() const {
        return page->findChild<QLabel*>(QStringLiteral("downloadProgressText"))->text();
    }
    void Open(const ProgramTable& table) {
        const std::string path = dir.File("checks.tvx");
        QVERIFY(WriteScheduleFile(path, table) == FileStatus::Ok);
        services.openPaths.push_back(QString::fromStdString(path));
        Click(1101);
    }
    CFindingsDialog* OpenChecks() {
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("checkButton")),
                          Qt::LeftButton);
        auto* dialog = dlg->findChild<CFindingsDialog*>();
        if (dialog == nullptr) {
            qFatal("检查 dialog missing");
        }
        return dialog;
    }
};

}  // namespace

class ScheduleChecksTest : public QObject {
    Q_OBJECT

  private slots:
    void countFollowsEachKindOfChange();
    void toolsGroupStandsInTheTopRow();
    void checkDialogListsFindingsAndChoosingSelects();
    void checkDialogListsEveryClashingPair();
    void downloadWithFindingsSendsTheTableAsItStands();
    void clockChangeInTheComingWeekIsWarnedOf();
};

void ScheduleChecksTest::clockChangeInTheComingWeekIsWarnedOf() {
    Fixture f;
    auto* tools = f.page->findChild<CScheduleTools*>();
    QVERIFY(tools != nullptr);
    // Clocks go forward an hour `ahead` days from today (counted from the day the offset function
    // is asked about, so a run over midnight still finds the same date).
    const QDate today = QDate::currentDate();
    const auto forwardOn = [](const QDate& date) {
        const calendar::Date change{std::chrono::year(date.year()),
                                    std::chrono::month(static_cast<unsigned>(date.month())),
                                    std::chrono::day(static_cast<unsigned>(date.day()))};
        return [change](calendar::Date d) {
            return std::chrono::sys_days(d) >= std::chrono::sys_days(change) ? 7200L : 3600L;
        };
    };
    const QString weekdays[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    const QDate change = today.addDays(3);
    const QString warning =
        QStringLiteral(
            "%1（%2）本地时间拨快 1 小时（夏令时）：设备的时钟在下次校时前与本地时间相差 1 "
            "小时。")
            .arg(change.toString(Qt::ISODate), weekdays[change.dayOfWeek() - 1]);

    tools->SetUtcOffsetAt(forwardOn(change));
    f.Click(1097);  // an entry that switches no zone: a finding of its own
    QCOMPARE(f.Shown(), Ready(2));
    f.Open(WithFindings({}));
    QCOMPARE(f.Shown(), Ready(1));
    CFindingsDialog* dialog = f.OpenChecks();
    auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("findingsList"));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 0)->text(), QStringLiteral("时钟"));
    QCOMPARE(list->item(0, 1)->text(), QString());
    QCOMPARE(list->item(0, 2)->text(), warning);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("findingsSummary"))->text(),
             QStringLiteral("共 1 处提示。选择一行，在程序编辑页上显示该条目。"));
    // Choosing it names no entry: the page stays as it was.
    f.Choose(1001, QStringLiteral("第三套程序"));
    list->cellClicked(0, 2);
    QCOMPARE(f.Chosen(1001), QStringLiteral("第三套程序"));

    // A change more than the week ahead is not warned of yet; today's, in the night before, is.
    tools->SetUtcOffsetAt(forwardOn(today.addDays(7)));
    f.Open(WithFindings({{1, 4}}));
    QCOMPARE(f.Shown(), Ready(1));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("005"));
    tools->SetUtcOffsetAt(forwardOn(today));
    f.Open(WithFindings({{1, 4}}));
    QCOMPARE(f.Shown(), Ready(2));
    QCOMPARE(list->rowCount(), 2);
    QVERIFY(list->item(1, 2)->text().startsWith(today.toString(Qt::ISODate)));
    // A zone without summer time: nothing more than the schedule's own.
    tools->SetUtcOffsetAt([](calendar::Date) { return 28800L; });
    f.Open(WithFindings({}));
    QCOMPARE(f.Shown(), Ready(0));
    QCOMPARE(list->rowCount(), 0);
}

void ScheduleChecksTest::countFollowsEachKindOfChange() {
    Fixture f;
    QCOMPARE(f.Shown(), Ready(0));
    // Add: the start values switch no zone and no output.
    f.Click(1097);
    QCOMPARE(f.Shown(), Ready(1));
    // Add again at 001 with zone 01: nothing left.
    f.Choose(1013, QStringLiteral("001"));
    f.Tick(1064);
    f.Click(1097);
    QCOMPARE(f.Shown(), Ready(0));
    // The same entry at 002: a clash.
    f.Click(1097);
    QCOMPARE(f.Shown(), Ready(1));
    // Move and delete.
    f.Click(1099);  // at 003: the clashing entry moves down to 003
    QCOMPARE(f.Shown(), Ready(1));
    f.Choose(1013, QStringLiteral("003"));
    f.Click(1100);
    QCOMPARE(f.Shown(), Ready(0));
    // An entry without a weekday, then a copy of the program: the finding twice.
    f.Choose(1013, QStringLiteral("005"));
    for (int day = 1018; day <= 1022; ++day) {
        f.Tick(day);
    }
    f.Click(1097);
    QCOMPARE(f.Shown(), Ready(1));
    f.Choose(1011, QStringLiteral("第一套程序"));
    f.Choose(1004, QStringLiteral("第四套程序"));
    f.Click(1006);
    QCOMPARE(f.Shown(), Ready(2));
    // A program change counts the whole schedule all the same.
    f.Choose(1001, QStringLiteral("第二套程序"));
    QCOMPARE(f.Shown(), Ready(2));
    // A clear.
    f.Choose(1012, QStringLiteral("第四套程序"));
    f.Click(1005);
    QCOMPARE(f.Shown(), Ready(1));
    // An open.
    f.Open(WithFindings({{0, 0}, {1, 4}, {3, 98}}));
    QCOMPARE(f.Shown(), Ready(3));
    f.Open(WithFindings({}));
    QCOMPARE(f.Shown(), Ready(0));
}

void ScheduleChecksTest::toolsGroupStandsInTheTopRow() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
    auto* tools = f.page->findChild<QGroupBox*>(QStringLiteral("scheduleTools"));
    QVERIFY(tools != nullptr);
    QGroupBox* clear = nullptr;
    for (QGroupBox* group : f.page->findChildren<QGroupBox*>()) {
        if (group->title() == QStringLiteral("程序删除操作")) {
            clear = group;
        }
    }
    QVERIFY(clear != nullptr);
    const QRect toolsRect(tools->mapTo(f.page, QPoint(0, 0)), tools->size());
    const QRect clearRect(clear->mapTo(f.page, QPoint(0, 0)), clear->size());
    // Right of "程序删除操作", in its row, and no taller: the rows below stay where they were.
    QVERIFY(toolsRect.left() > clearRect.right());
    QCOMPARE(toolsRect.top(), clearRect.top());
    QVERIFY(toolsRect.height() <= clearRect.height());
    QVERIFY(clear->sizeHint().height() >= tools->sizeHint().height());
    QVERIFY(f.page->rect().contains(toolsRect));
    QStringList captions;
    for (QPushButton* button : tools->findChildren<QPushButton*>()) {
        captions << button->text();
        QVERIFY(tools->contentsRect().contains(button->geometry()));
        QVERIFY(!button->autoDefault());
    }
    QCOMPARE(captions, (QStringList{QStringLiteral("检查"), QStringLiteral("周视图")}));
}

// 003 clashes with 001 on Monday and with 002 on Tuesday: a row for each pair.
void ScheduleChecksTest::checkDialogListsEveryClashingPair() {
    ProgramTable table;
    InitProgramTable(table);
    for (const auto& [i, days] : {std::pair{0u, 0x02u}, {1u, 0x04u}, {2u, 0x06u}}) {
        EditorEntry e{};
        e.inUse = 1;
        e.hour = 8;
        e.tracks[0] = 1;
        e.zones[0] = 1;
        for (unsigned d = 0; d < 7; ++d) {
            e.weekdays[d] = (days >> d & 1u) != 0 ? 1 : 0;
        }
        DeviceEntry record{};
        PackEntry(e, record);
        StoreEntry(table, 0, i, record);
    }
    Fixture f;
    f.Open(table);
    QCOMPARE(f.Shown(), Ready(2));
    auto* list = f.OpenChecks()->findChild<QTableWidget*>(QStringLiteral("findingsList"));
    QCOMPARE(list->rowCount(), 2);
    const QString monday = QStringLiteral("与 001 同在周一 08:00:00，设备播放哪一条无法确定。");
    const QString tuesday = QStringLiteral("与 002 同在周二 08:00:00，设备播放哪一条无法确定。");
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("003"));
    QCOMPARE(list->item(0, 2)->text(), monday);
    QCOMPARE(list->item(1, 1)->text(), QStringLiteral("003"));
    QCOMPARE(list->item(1, 2)->text(), tuesday);
    QCOMPARE(list->item(1, 2)->toolTip(), QStringLiteral("第一套程序 003：") + tuesday);
}

void ScheduleChecksTest::checkDialogListsFindingsAndChoosingSelects() {
    Fixture f;
    f.Open(WithFindings({{0, 2}, {2, 40}}));
    CFindingsDialog* dialog = f.OpenChecks();
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Tarvex - 检查"));
    auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("findingsList"));
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->item(0, 0)->text(), QStringLiteral("第一套程序"));
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("003"));
    QCOMPARE(list->item(0, 2)->text(),
             QStringLiteral("没有打开任何分区和电源，播放时哪里都听不到。"));
    QCOMPARE(list->item(1, 0)->text(), QStringLiteral("第三套程序"));
    QCOMPARE(list->item(1, 1)->text(), QStringLiteral("041"));

    // Choosing the second: the page shows the third program, 041 chosen, selected and loaded.
    f.dlg->m_tab->setCurrentIndex(1);
    list->scrollToItem(list->item(1, 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1, 2)).center());
    QCOMPARE(f.dlg->m_tab->currentIndex(), 0);
    QCOMPARE(f.Chosen(1001), QStringLiteral("第三套程序"));
    QCOMPARE(f.Chosen(1013), QStringLiteral("041"));
    const QModelIndexList selected = f.List()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), 40);
    QCOMPARE(f.Chosen(1014), QStringLiteral("09"));
    QCOMPARE(f.Edit(1026)->text(), QStringLiteral("003"));
    QVERIFY(f.Box(1018)->isChecked() && !f.Box(1019)->isChecked());
    QCOMPARE(f.Row(40)[0], QStringLiteral("09:00:00"));

    // Fixing it on the page takes it off the open list.
    f.Tick(1064);
    f.Choose(1013, QStringLiteral("041"));
    f.Click(1097);
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("003"));
    // Choosing the first goes back to the first program.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0, 0)).center());
    QCOMPARE(f.Chosen(1001), QStringLiteral("第一套程序"));
    QCOMPARE(f.Chosen(1013), QStringLiteral("003"));
    // With nothing to find the dialog says so.
    f.Open(WithFindings({}));
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("findingsSummary"))->text(),
             QStringLiteral("没有发现问题。"));
}

void ScheduleChecksTest::downloadWithFindingsSendsTheTableAsItStands() {
    const unsigned com = 3;
    unittest::TempDir dir;
    const std::string saved = dir.File("received.bin");
    unittest::UnitProcess unit;
    Fixture f(PageFixture::LATER);
    QVERIFY2(unit.StartOnCom(com, {"--exit-after", "download", "--timeout", "90", "--save", saved}),
             unit.Error().c_str());
    f.Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
    f.AimAt(com, 115200);
    f.Open(WithFindings({{0, 0}, {1, 98}, {3, 7}}));
    QCOMPARE(f.Shown(), Ready(3));
    const ProgramTable sent = f.dlg->m_table;

    f.Click(1104);
    QVERIFY(f.dlg->IsBusy());
    QVERIFY2(RunEventLoopUntil([&] { return !f.services.messages.empty(); }, TRANSFER_BOUND_MS),
             unit.Output().c_str());
    // Nothing but the download's own message: the findings neither warn nor stop it.
    QCOMPARE(f.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});
    QVERIFY(RunEventLoopUntil([&] { return unit.Exited(); }, TRANSFER_BOUND_MS));
    std::ifstream in(saved, std::ios::binary);
    const std::string received{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    QCOMPARE(received.size(), TABLE_SIZE);
    QVERIFY(std::memcmp(received.data(), sent.bytes, TABLE_SIZE) == 0);
    QCOMPARE(f.Shown(), Ready(3));
}

QTEST_MAIN(ScheduleChecksTest)
#include "schedule_checks_test.moc"
