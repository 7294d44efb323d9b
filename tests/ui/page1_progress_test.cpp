// The download's progress beside "下载": first the display rule for each kind of step, then real
// downloads from the page's button against tarvex-unit on a virtual COM port, in real time, with
// every step the operator could have seen recorded as it was shown and as it was painted.
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "link/transfer.h"
#include "page1_fixture.h"
#include "support/event_loop_wait.h"
#include "support/transfer_steps.h"
#include "support/unit_process.h"
#include "support/unit_test_case.h"

using namespace tarvex;

namespace {

// Long enough for any transfer here on a slow machine; a transfer that hangs fails the test
// instead of hanging it.
constexpr int TRANSFER_BOUND_MS = 60000;

// What the progress display shows at one moment.
struct Shown {
    QString step;     // the text above the bar
    // The value is 0 while idle, during the handshake, during a clock set and after an unfinished
    // end alike, so it does not tell these states apart; the two texts do.
    int blocks = 0;   // the bar's value
    QString barText;  // the text drawn on the bar
    bool operator==(const Shown&) const = default;
};

// Gives QVERIFY2 a readable message. Qt Test has no text form for Shown, so a failing QCOMPARE of
// two of them reports only that they differ.
QString Describe(const Shown& s) {
    return QStringLiteral("[%1 | %2 | %3]").arg(s.step).arg(s.blocks).arg(s.barText);
}

// Both numbers count from 1. BlockText(2, 3) gives "第2套程序 第3/10块", which is block (2 - 1) * 10 + 3
// = 13 of the 40 on the bar.
QString BlockText(unsigned program, unsigned block) {
    return QStringLiteral("第%1套程序 第%2/10块").arg(program).arg(block);
}

// The page's progress display, read back and watched: every report of the window is recorded
// with what the display showed right after the page handled it, and every paint of the step
// text while a transfer runs is recorded with the text it painted.
class ProgressWatch : public QObject {
  public:
    // Needs a fixture whose window is already shown, because the labels are looked up on f.page.
    // Make it before the transfer starts, or the first reports are missed, and declare it after
    // the fixture so that it is destroyed first; it keeps a reference to it.
    explicit ProgressWatch(PageFixture& f)
        : m_f(f),
          m_text(f.page->findChild<QLabel*>(QStringLiteral("downloadProgressText"))),
          m_bar(f.page->findChild<QProgressBar*>(QStringLiteral("downloadProgress"))) {
        // Ends the whole test program here, since the other members use both pointers without a
        // check.
        if (m_text == nullptr || m_bar == nullptr) {
            qFatal("progress display missing");
        }
        // Connected after the page's own connection, so the page has already updated.
        connect(f.dlg.get(), &CTarvexDlg::TransferProgressed, this,
                [this](const TransferProgress& p) {
                    // Both vectors grow by one per report, so events[k] and steps[k] always
                    // describe the same report. BlockSteps() and the download test rely on that
                    // pairing.
                    events.push_back(p.event);
                    steps.push_back(Now());
                });
        m_text->installEventFilter(this);
    }

    // Reads the widgets and not the report, so a comparison proves what the page made of the
    // report.
    Shown Now() const { return {m_text->text(), m_bar->value(), m_bar->text()}; }

    // The steps of block events, with runs of the same block collapsed.
    std::vector<Shown> BlockSteps() const {
        // Keeps the first step of each run. Sent (2, 3), resent (2, 3), sent (2, 4) gives two
        // entries, and the one for block 3 still has the bar text from before its resend.
        std::vector<Shown> blocks;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const bool blockEvent =
                events[k] == TransferEvent::BlockSent || events[k] == TransferEvent::BlockResent;
            // Compares only with the block kept last, so coming back to an earlier block after
            // another one adds an entry again. A repeated stretch therefore makes the result
            // longer than 40.
            if (blockEvent && (blocks.empty() || blocks.back().step != steps[k].step)) {
                blocks.push_back(steps[k]);
            }
        }
        return blocks;
    }

    std::vector<TransferEvent> events;
    std::vector<Shown> steps;
    QStringList paintedWhileBusy;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter runs before the label handles its paint event, so text() is what this paint
        // is about to draw. Paints outside a transfer are left out, so the idle text drawn at the
        // start cannot count.
        if (watched == m_text && event->type() == QEvent::Paint && m_f.dlg->IsBusy()) {
            paintedWhileBusy << m_text->text();
        }
        // Lets the event go on to the label; returning true would swallow the paint and the text
        // would not be drawn.
        return false;
    }

  private:
    PageFixture& m_f;
    QLabel* m_text;
    QProgressBar* m_bar;
};

// The state before a transfer and after a completed or failed one. The bar text matches a null and
// an empty string alike, as QString's == makes no difference between them.
const Shown IDLE{QStringLiteral("就绪"), 0, QString()};

}  // namespace

// Lets the two vector types serve as data columns, which addColumn and QFETCH identify by meta
// type. The macro specializes a global template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(std::vector<TransferProgress>)
Q_DECLARE_METATYPE(std::vector<Shown>)

class Page1ProgressTest : public QObject, private UnitTestCase {
    Q_OBJECT

  private slots:
    void initTestCase();

    void displayFollowsEachStep_data();
    void displayFollowsEachStep();
    void widestStepMovesNothing();
    void unfinishedDownloadTextsFitAndMoveNothing();

    void downloadMovesThroughEveryBlock_data();
    void downloadMovesThroughEveryBlock();
    void silentUnitReturnsToIdleAfterFailure();
};

void Page1ProgressTest::initTestCase() {
    // Qt Test calls initTestCase once before all tests, so this also comes before the display
    // tests, although only the real downloads start the unit.
    RequireUnitProgram();
}

// --- the display rule ----------------------------------------------------------------------------

void Page1ProgressTest::displayFollowsEachStep_data() {
    using E = TransferEvent;
    QTest::addColumn<std::vector<TransferProgress>>("reports");
    QTest::addColumn<std::vector<Shown>>("shown");  // after each report

    // The bar value is (program - 1) * 10 + block: program 2 block 1 gives 11 and program 4 block
    // 10 gives 40. Completion goes straight back to idle.
    QTest::newRow("download: handshake, blocks, end")
        << std::vector{Step(E::Started, Download),          Step(E::BlockSent, Download, 1, 1),
                       Step(E::BlockSent, Download, 1, 10), Step(E::BlockSent, Download, 2, 1),
                       Step(E::BlockSent, Download, 4, 10), Step(E::Completed, Download)}
        << std::vector<Shown>{{QStringLiteral("联机…"), 0, QStringLiteral("0/40")},
                              {BlockText(1, 1), 1, QStringLiteral("1/40")},
                              {BlockText(1, 10), 10, QStringLiteral("10/40")},
                              {BlockText(2, 1), 11, QStringLiteral("11/40")},
                              {BlockText(4, 10), 40, QStringLiteral("40/40")},
                              IDLE};
    // One handshake resend and two block resends make 3, and the sum survives the move to block 4.
    // A resend leaves the value alone: block 3 of program 2 stays at 13 throughout.
    QTest::newRow("download: resends add up over the whole transfer")
        << std::vector{Step(E::Started, Download),
                       Step(E::ControlResent, Download),
                       Step(E::BlockSent, Download, 2, 3),
                       Step(E::BlockResent, Download, 2, 3),
                       Step(E::BlockResent, Download, 2, 3),
                       Step(E::BlockSent, Download, 2, 4),
                       Step(E::Failed, Download)}
        << std::vector<Shown>{{QStringLiteral("联机…"), 0, QStringLiteral("0/40")},
                              {QStringLiteral("联机…"), 0, QStringLiteral("0/40 重发 1 次")},
                              {BlockText(2, 3), 13, QStringLiteral("13/40 重发 1 次")},
                              {BlockText(2, 3), 13, QStringLiteral("13/40 重发 2 次")},
                              {BlockText(2, 3), 13, QStringLiteral("13/40 重发 3 次")},
                              {BlockText(2, 4), 14, QStringLiteral("14/40 重发 3 次")},
                              IDLE};
    // The value may fall, here from 27 to 1, and the step then has the plain block text. Compare
    // the row below that sets wentBack, where the return is put into words.
    QTest::newRow("download: a restart counts from the first block again")
        << std::vector{Step(E::Started, Download), Step(E::BlockSent, Download, 3, 7),
                       Step(E::BlockSent, Download, 1, 1)}
        << std::vector<Shown>{{QStringLiteral("联机…"), 0, QStringLiteral("0/40")},
                              {BlockText(3, 7), 27, QStringLiteral("27/40")},
                              {BlockText(1, 1), 1, QStringLiteral("1/40")}};
    // The idle display hides the count either way, so only the second Started can show that it was
    // reset.
    QTest::newRow("a new transfer forgets the last one's resends")
        << std::vector{Step(E::Started, Download), Step(E::ControlResent, Download),
                       Step(E::Failed, Download), Step(E::Started, Download)}
        << std::vector<Shown>{{QStringLiteral("联机…"), 0, QStringLiteral("0/40")},
                              {QStringLiteral("联机…"), 0, QStringLiteral("0/40 重发 1 次")},
                              IDLE,
                              {QStringLiteral("联机…"), 0, QStringLiteral("0/40")}};
    // Without blocks the bar has no "n/40" part, and the resend count stands alone. ClockSent
    // changes nothing on the display.
    QTest::newRow("clock set: no block count")
        << std::vector{Step(E::Started, ClockSet), Step(E::ControlResent, ClockSet),
                       Step(E::ClockSent, ClockSet), Step(E::Completed, ClockSet)}
        << std::vector<Shown>{{QStringLiteral("校时…"), 0, QString()},
                              {QStringLiteral("校时…"), 0, QStringLiteral("重发 1 次")},
                              {QStringLiteral("校时…"), 0, QStringLiteral("重发 1 次")},
                              IDLE};

    // Going back, ending early and cancelling are said, not shown as "就绪".
    TransferProgress back = Step(E::BlockSent, Download, 2, 1);
    // The flag alone selects the wording: block 1 of program 2 still sets the bar to 11, and the
    // next report without the flag returns to the plain text with 12.
    back.wentBack = true;
    QTest::newRow("download: going back to a passed block is said")
        << std::vector{Step(E::Started, Download), Step(E::BlockSent, Download, 2, 6), back,
                       Step(E::BlockSent, Download, 2, 2)}
        << std::vector<Shown>{
               {QStringLiteral("联机…"), 0, QStringLiteral("0/40")},
               {BlockText(2, 6), 16, QStringLiteral("16/40")},
               {QStringLiteral("重新从第2套程序 第1块"), 11, QStringLiteral("11/40")},
               {BlockText(2, 2), 12, QStringLiteral("12/40")}};
    // The words name the last block sent, (2 - 1) * 10 + 2 = 12, while the bar's value drops to 0.
    // They stay until the next Started replaces them.
    QTest::newRow("download: an end out of turn is no success")
        << std::vector{Step(E::Started, Download), Step(E::BlockSent, Download, 2, 2),
                       Step(E::EndedEarly, Download), Step(E::Started, Download)}
        << std::vector<Shown>{
               {QStringLiteral("联机…"), 0, QStringLiteral("0/40")},
               {BlockText(2, 2), 12, QStringLiteral("12/40")},
               {QStringLiteral("下载未完成：第12/40块"), 0, QStringLiteral("设备中的程序不完整")},
               {QStringLiteral("联机…"), 0, QStringLiteral("0/40")}};
    QTest::newRow("clock set: an end out of turn is no success")
        << std::vector{Step(E::Started, ClockSet), Step(E::EndedEarly, ClockSet)}
        << std::vector<Shown>{{QStringLiteral("校时…"), 0, QString()},
                              {QStringLiteral("校时未完成"), 0, QString()}};
    // The same event reads differently by kind: a cancelled download says whether the unit's
    // programs changed, a cancelled clock set has an empty bar. The resend count of 1 disappears
    // with the cancel.
    QTest::newRow("cancelled, either kind")
        << std::vector{Step(E::Started, Download), Step(E::ControlResent, Download),
                       Step(E::Cancelled, Download), Step(E::Started, ClockSet),
                       Step(E::Cancelled, ClockSet)}
        << std::vector<Shown>{{QStringLiteral("联机…"), 0, QStringLiteral("0/40")},
                              {QStringLiteral("联机…"), 0, QStringLiteral("0/40 重发 1 次")},
                              {QStringLiteral("已取消：还没有发送程序"), 0,
                               QStringLiteral("设备中的程序没有改变")},
                              {QStringLiteral("校时…"), 0, QString()},
                              {QStringLiteral("已取消"), 0, QString()}};
    QTest::newRow("download: a cancel says how far it got")
        << std::vector{Step(E::Started, Download), Step(E::BlockSent, Download, 1, 8),
                       Step(E::Cancelled, Download)}
        << std::vector<Shown>{
               {QStringLiteral("联机…"), 0, QStringLiteral("0/40")},
               {BlockText(1, 8), 8, QStringLiteral("8/40")},
               {QStringLiteral("已取消：第8/40块"), 0, QStringLiteral("设备中的程序不完整")}};
    QTest::newRow("download: ended early before the first block leaves the unit as it was")
        << std::vector{Step(E::Started, Download), Step(E::EndedEarly, Download)}
        << std::vector<Shown>{{QStringLiteral("联机…"), 0, QStringLiteral("0/40")},
                              {QStringLiteral("下载未完成：还没有发送程序"), 0,
                               QStringLiteral("设备中的程序没有改变")}};
}

void Page1ProgressTest::displayFollowsEachStep() {
    QFETCH(std::vector<TransferProgress>, reports);
    QFETCH(std::vector<Shown>, shown);
    // Checked first because the loop below indexes shown with the positions of reports.
    QCOMPARE(reports.size(), shown.size());
    PageFixture f;
    ProgressWatch watch(f);
    QCOMPARE(watch.Now(), IDLE);
    for (std::size_t k = 0; k < reports.size(); ++k) {
        // Emitting the window's signal directly needs no port and no transfer. The connected
        // handlers run within the emit, so the display can be read on the next line.
        emit f.dlg->TransferProgressed(reports[k]);
        QVERIFY2(watch.Now() == shown[k], qPrintable(QStringLiteral("step %1: %2, expected %3")
                                                         .arg(k)
                                                         .arg(Describe(watch.Now()))
                                                         .arg(Describe(shown[k]))));
    }
}

void Page1ProgressTest::widestStepMovesNothing() {
    PageFixture f;
    // The positions recorded below are only meaningful once the window is on screen and its layout
    // has its real sizes.
    QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
    ProgressWatch watch(f);
    QList<QRect> before;
    const QList<QWidget*> widgets = f.page->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // Positions are taken relative to the page, so widgets in different groups are comparable
        // and a moved window would not count as a change.
        before << QRect(w->mapTo(f.page, QPoint(0, 0)), w->size());
    }
    emit f.dlg->TransferProgressed(Step(TransferEvent::Started, Download));
    emit f.dlg->TransferProgressed(Step(TransferEvent::BlockSent, Download, 4, 10));
    // Program 4 block 10 has the longest block text, and 99 resends give the widest two-digit
    // count, so the bar must hold "40/40 重发 99 次".
    for (int k = 0; k < 99; ++k) {
        emit f.dlg->TransferProgressed(Step(TransferEvent::BlockResent, Download, 4, 10));
    }
    QCOMPARE(watch.Now().barText, QStringLiteral("40/40 重发 99 次"));
    // Layouts settle in posted events; let them run before comparing.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Uses the widget list from before the reports, so index k means the same widget in both
    // lists.
    for (qsizetype k = 0; k < widgets.size(); ++k) {
        QCOMPARE(QRect(widgets[k]->mapTo(f.page, QPoint(0, 0)), widgets[k]->size()), before[k]);
    }
    auto* text = f.page->findChild<QLabel*>(QStringLiteral("downloadProgressText"));
    auto* bar = f.page->findChild<QProgressBar*>(QStringLiteral("downloadProgress"));
    QVERIFY2(text->width() >= text->sizeHint().width(), qPrintable(text->text()));
    // QProgressBar does not wrap or shrink its text, so the drawn text is measured against the
    // inside of the bar; it must be strictly narrower.
    QVERIFY2(bar->fontMetrics().horizontalAdvance(bar->text()) < bar->contentsRect().width(),
             qPrintable(bar->text()));
    QVERIFY(f.page->rect().contains(QRect(bar->mapTo(f.page, QPoint(0, 0)), bar->size())));
}

// The longer words after a download that did not complete take the row's room: they show whole
// and move no control of the page.
void Page1ProgressTest::unfinishedDownloadTextsFitAndMoveNothing() {
    PageFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
    const QList<QWidget*> widgets = f.page->findChildren<QWidget*>();
    QList<QRect> before;
    for (QWidget* w : widgets) {
        before << QRect(w->mapTo(f.page, QPoint(0, 0)), w->size());
    }
    auto* text = f.page->findChild<QLabel*>(QStringLiteral("downloadProgressText"));
    auto* bar = f.page->findChild<QProgressBar*>(QStringLiteral("downloadProgress"));
    QVERIFY(text != nullptr && bar != nullptr);
    // Four endings follow each other in one window: both events, each with and without a block
    // sent. Each starts from the words the one before it left.
    for (const TransferEvent end : {TransferEvent::Cancelled, TransferEvent::EndedEarly}) {
        for (const bool blockSent : {true, false}) {
            emit f.dlg->TransferProgressed(Step(TransferEvent::Started, Download));
            if (blockSent) {
                emit f.dlg->TransferProgressed(Step(TransferEvent::BlockSent, Download, 4, 10));
            }
            emit f.dlg->TransferProgressed(Step(end, Download));
            // Makes sure the long wording is really on display before its width is measured. Block
            // 10 of program 4 gives (4 - 1) * 10 + 10 = 40.
            QVERIFY(text->text().contains(blockSent ? QStringLiteral("第40/40块")
                                                    : QStringLiteral("还没有发送程序")));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QVERIFY2(text->width() >= text->sizeHint().width(), qPrintable(text->text()));
            QVERIFY2(
                bar->fontMetrics().horizontalAdvance(bar->text()) < bar->contentsRect().width(),
                qPrintable(bar->text()));
            // Each ending is compared with the positions from before the first one, so small
            // shifts cannot add up unnoticed.
            for (qsizetype k = 0; k < widgets.size(); ++k) {
                QCOMPARE(QRect(widgets[k]->mapTo(f.page, QPoint(0, 0)), widgets[k]->size()),
                         before[k]);
            }
        }
    }
}

// --- real downloads ------------------------------------------------------------------------------

void Page1ProgressTest::downloadMovesThroughEveryBlock_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("resends");
    QTest::newRow("no fault") << QStringList{} << 0;
    // The fault makes the unit ask once for block (2 - 1) * 10 + 3 = 13 again, hence one resend in
    // an otherwise complete download.
    QTest::newRow("status 2 to block 3 of program 2") << QStringList{"--ask-resend", "2:3"} << 1;
}

void Page1ProgressTest::downloadMovesThroughEveryBlock() {
    QFETCH(QStringList, faults);
    QFETCH(int, resends);
    const unsigned com = NextCom();
    std::vector<std::string> args =
        UnitArgs({"--exit-after", "download", "--timeout", "90"}, faults);
    unittest::UnitProcess unit;
    PageFixture f(PageFixture::LATER);
    // The unit must be started before Show(), because the window is made over the ports published
    // so far.
    QVERIFY2(unit.StartOnCom(com, args), unit.Error().c_str());

    f.Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
    f.AimAt(com, 115200);
    ProgressWatch watch(f);
    std::optional<Shown> atMessage;
    // Takes a picture of the display at the moment the message is raised, which a check after the
    // wait could not tell from a display that went idle later.
    f.services.onMessage = [&](const RecordedMessage&) { atMessage = watch.Now(); };
    QCOMPARE(watch.Now(), IDLE);

    f.Click(1104);
    // The click itself starts the transfer: busy state and handshake text are there before the
    // event loop has run again.
    QVERIFY(f.dlg->IsBusy());
    QCOMPARE(watch.Now(), (Shown{QStringLiteral("联机…"), 0, QStringLiteral("0/40")}));
    // The transfer needs a running event loop, so the test waits for the closing message in one,
    // for at most 60000 ms.
    QVERIFY2(RunEventLoopUntil([&] { return !f.services.messages.empty(); }, TRANSFER_BOUND_MS),
             unit.Output().c_str());
    QCOMPARE(f.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});

    // Every block in order, program 1 block 1 to program 4 block 10, counted 1 to 40.
    const std::vector<Shown> blocks = watch.BlockSteps();
    QCOMPARE(blocks.size(), std::size_t{40});
    // Division turns the count back into block numbers: n = 12 gives program 12 / 10 + 1 = 2 and
    // block 12 % 10 + 1 = 3, with bar value 13.
    for (unsigned n = 0; n < 40; ++n) {
        const Shown& s = blocks[n];
        QCOMPARE(s.step, BlockText(n / 10 + 1, n % 10 + 1));
        QCOMPARE(s.blocks, static_cast<int>(n + 1));
        // Block 13 (program 2, block 3) is the one asked for again; the count shows from then.
        const bool afterResend = resends > 0 && n > 12;
        // For n = 12 itself the count is still missing, since BlockSteps() keeps the first sending
        // of block 13 and not its resend. From n = 13, "14/40", it must be there.
        QCOMPARE(s.barText, afterResend ? QStringLiteral("%1/40 重发 1 次").arg(n + 1)
                                        : QStringLiteral("%1/40").arg(n + 1));
    }
    const auto resent =
        std::count(watch.events.begin(), watch.events.end(), TransferEvent::BlockResent);
    QCOMPARE(resent, static_cast<long>(resends));
    if (resends > 0) {
        // BlockSteps() drops the resend's own step, so it is looked for among all recorded steps.
        const Shown again{BlockText(2, 3), 13, QStringLiteral("13/40 重发 1 次")};
        QVERIFY(std::find(watch.steps.begin(), watch.steps.end(), again) != watch.steps.end());
        // The last step is the idle one of Completed; the one before it is block 40, which must
        // still carry the count.
        QCOMPARE(watch.steps[watch.steps.size() - 2].barText, QStringLiteral("40/40 重发 1 次"));
    }

    // The box finds the display idle already, and it stays so.
    QVERIFY(atMessage.has_value());
    QVERIFY2(*atMessage == IDLE, qPrintable(Describe(*atMessage)));
    QCOMPARE(watch.events.back(), TransferEvent::Completed);
    QCOMPARE(watch.Now(), IDLE);
    QVERIFY(!f.dlg->IsBusy());

    // The step was painted while the download ran, not only recorded.
    bool paintedBlock = false;
    // One painted block text is enough, since Qt may merge several repaints into one. The
    // handshake text "联机…" does not contain "套程序" and so cannot satisfy this.
    for (const QString& painted : watch.paintedWhileBusy) {
        paintedBlock = paintedBlock || painted.contains(QStringLiteral("套程序"));
    }
    QVERIFY2(paintedBlock, qPrintable(watch.paintedWhileBusy.join(QStringLiteral(" | "))));

    // The unit was told to exit after the download, so it must end by itself, with status 0,
    // within 20 seconds.
    const std::optional<int> status = unit.Wait(std::chrono::seconds(20));
    QVERIFY2(status.has_value(), unit.Output().c_str());
    QCOMPARE(*status, 0);
}

void Page1ProgressTest::silentUnitReturnsToIdleAfterFailure() {
    const unsigned com = NextCom();
    unittest::UnitProcess unit;
    PageFixture f(PageFixture::LATER);
    QVERIFY2(unit.StartOnCom(com, {"--silent", "--timeout", "90"}), unit.Error().c_str());

    f.Show();
    f.AimAt(com, 115200);
    ProgressWatch watch(f);
    std::optional<Shown> atMessage;
    f.services.onMessage = [&](const RecordedMessage&) { atMessage = watch.Now(); };

    f.Click(1104);
    QVERIFY(f.dlg->IsBusy());
    QVERIFY(RunEventLoopUntil([&] { return !f.services.messages.empty(); }, TRANSFER_BOUND_MS));
    QCOMPARE(f.services.Texts(), QStringList{QStringLiteral("数据发送失败！")});

    // The handshake and its three resends, each counted, then idle before the box.
    const std::vector<Shown> expected{
        {QStringLiteral("联机…"), 0, QStringLiteral("0/40")},
        {QStringLiteral("联机…"), 0, QStringLiteral("0/40 重发 1 次")},
        {QStringLiteral("联机…"), 0, QStringLiteral("0/40 重发 2 次")},
        {QStringLiteral("联机…"), 0, QStringLiteral("0/40 重发 3 次")},
        IDLE,
    };
    // One Started, three ControlResent and one Failed make five steps. The size is checked first,
    // as the loop indexes both vectors.
    QCOMPARE(watch.steps.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        QVERIFY2(watch.steps[k] == expected[k], qPrintable(Describe(watch.steps[k])));
    }
    QCOMPARE(watch.events.back(), TransferEvent::Failed);
    QVERIFY(atMessage.has_value());
    QVERIFY2(*atMessage == IDLE, qPrintable(Describe(*atMessage)));
    QCOMPARE(watch.Now(), IDLE);
    QVERIFY(!f.dlg->IsBusy());
}

QTEST_MAIN(Page1ProgressTest)
#include "page1_progress_test.moc"
