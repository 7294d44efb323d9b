// What assistive technology is told, read through the accessible interfaces Qt gives it: the
// progress beside "下载" reads what it shows and announces each change, and every window the
// program opens is a window or a dialog named by its caption.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

#include <vector>

#include "link/transfer.h"
#include "page1_fixture.h"
#include "schedule/schedule_file.h"
#include "support/transfer_steps.h"

using namespace tarvex;

namespace {

// Holds the bare pointer and the type instead of the event, because the event belongs to its
// sender and may be gone once the handler returns. The pointer is only compared, never followed.
struct Announcement {
    QObject* object;
    QAccessible::Event type;
};

// Every update sent to assistive technology while the test runs.
std::vector<Announcement> g_announced;

// Has to be a plain function, since Qt's update handler is a function pointer with no context
// argument; that is why the list it fills is a global.
void Record(QAccessibleEvent* event) {
    g_announced.push_back({event->object(), event->type()});
}

// Matches the exact object, so an update sent for a child or a neighbouring widget does not count.
int Count(QObject* object, QAccessible::Event type) {
    int n = 0;
    for (const Announcement& a : g_announced) {
        n += a.object == object && a.type == type ? 1 : 0;
    }
    return n;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the test functions; if a check here fails, Qt Test runs none of them. The
    // handler goes in before accessibility is switched on, so no update slips past it.
    void initTestCase() {
        QAccessible::installUpdateHandler(Record);
        // As a screen reader's arrival turns it on; until then Qt sends no updates at all.
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform != nullptr);
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());
    }
    // Runs before each test function, so neither counts nor pointers to widgets of an earlier
    // fixture carry over.
    void init() { g_announced.clear(); }
    void theProgressReadsWhatItShows();
    void everyWindowIsAWindowNamedByItsCaption();
};

// Emits the window's progress signal by hand and compares, after each step, what the widgets show
// with what their accessible interfaces say. The interfaces belong to Qt's cache and are not
// deleted here.
void AccessibilityTest::theProgressReadsWhatItShows() {
    PageFixture f;
    auto* text = f.page->findChild<QLabel*>(QStringLiteral("downloadProgressText"));
    auto* bar = f.page->findChild<QProgressBar*>(QStringLiteral("downloadProgress"));
    QVERIFY(text != nullptr && bar != nullptr);
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(text);
    QAccessibleInterface* blocks = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(label != nullptr && blocks != nullptr && blocks->valueInterface() != nullptr);
    QCOMPARE(label->text(QAccessible::Name), text->text());
    // What the line is for stays told, beside what it says.
    QCOMPARE(label->text(QAccessible::Description), QStringLiteral("下载进度"));

    // Covers a repeated block, a jump from program 1 to program 3, and endings that follow one
    // another without a new start. Steps given no program or block carry 0 for both.
    const std::vector<TransferProgress> steps = {Step(TransferEvent::Started, Download),
                                                 Step(TransferEvent::BlockSent, Download, 1, 1),
                                                 Step(TransferEvent::BlockSent, Download, 1, 2),
                                                 Step(TransferEvent::BlockResent, Download, 1, 2),
                                                 Step(TransferEvent::BlockSent, Download, 3, 8),
                                                 Step(TransferEvent::Cancelled, Download),
                                                 Step(TransferEvent::Started, Download),
                                                 Step(TransferEvent::EndedEarly, Download),
                                                 Step(TransferEvent::Completed, Download)};
    for (const TransferProgress& step : steps) {
        // Taken before the signal because a step may leave the text as it was: a changed text must
        // be announced exactly once, an unchanged one not at all.
        const QString before = text->text();
        const int blocksBefore = bar->value();
        g_announced.clear();
        // No event loop runs between this and the checks, so the display must be up to date when
        // the emit returns.
        emit f.dlg->TransferProgressed(step);
        const QString shown = text->text();
        QCOMPARE(label->text(QAccessible::Name), shown);
        QCOMPARE(Count(text, QAccessible::NameChanged), shown != before ? 1 : 0);
        QCOMPARE(blocks->valueInterface()->currentValue().toInt(), bar->value());
        // An unmoved bar is left unchecked; a moved one must announce itself once, not once per
        // intermediate update.
        if (bar->value() != blocksBefore) {
            QCOMPARE(Count(bar, QAccessible::ValueChanged), 1);
        }
    }
    // The loop alone would also pass with a label that stayed empty throughout.
    QVERIFY(!text->text().isEmpty());
}

void AccessibilityTest::everyWindowIsAWindowNamedByItsCaption() {
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other.tvx"));
    ProgramTable empty;
    InitProgramTable(empty);
    QCOMPARE(WriteScheduleFile(other.toStdString(), empty), FileStatus::Ok);

    PageFixture f;
    f.Click(1097);
    // The week view, the findings and a comparison open beside the window.
    QTest::mouseClick(f.page->findChild<QPushButton*>(QStringLiteral("weekButton")),
                      Qt::LeftButton);
    QTest::mouseClick(f.page->findChild<QPushButton*>(QStringLiteral("checkButton")),
                      Qt::LeftButton);
    // Queued before the click, so the path is there when the comparison asks for a file.
    f.services.openPaths.push_back(other);
    QTest::mouseClick(f.page->findChild<QPushButton*>(QStringLiteral("compareFile")),
                      Qt::LeftButton);

    QStringList captions;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The list of top-level widgets also holds hidden ones, tooltips and popups, which need no
        // caption.
        if (!window->isVisible() || window->windowType() == Qt::ToolTip ||
            window->windowType() == Qt::Popup) {
            continue;
        }
        const QString caption = window->windowTitle();
        captions << caption;
        QVERIFY2(
            caption == QStringLiteral("Tarvex") || caption.startsWith(QStringLiteral("Tarvex - ")),
            qPrintable(caption));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
        QVERIFY(face != nullptr);
        QVERIFY2(face->role() == QAccessible::Window || face->role() == QAccessible::Dialog,
                 qPrintable(QStringLiteral("%1: role %2").arg(caption).arg(face->role())));
        QCOMPARE(face->text(QAccessible::Name), caption);
    }
    // Qt promises no order for top-level widgets. Sorting goes by character code, so the bare
    // "Tarvex" comes first, then 周 (U+5468), 检 (U+68C0) and 比 (U+6BD4). Comparing whole lists also
    // catches a missing or doubled window, which the loop cannot.
    captions.sort();
    QCOMPARE(captions,
             (QStringList{QStringLiteral("Tarvex"), QStringLiteral("Tarvex - 周视图"),
                          QStringLiteral("Tarvex - 检查"), QStringLiteral("Tarvex - 比较")}));
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
