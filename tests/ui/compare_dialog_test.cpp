// The compare dialog's list: its entry columns are as wide as their widest text, however many rows
// repeat them, so a large comparison shows every program, sequence number, kind and heading whole.
#include <QHeaderView>
#include <QTreeWidget>
#include <QtTest>

#include "schedule/program_table.h"
#include "schedule/schedule_diff.h"
#include "ui/dialogs/compare_dialog.h"

using namespace tarvex;

namespace {

// Every entry of every program in use at 08:00; in `later` every time is an hour later and one
// entry far down the last program has another command too, so its heading appears once.
void MakeTables(ProgramTable& earlier, ProgramTable& later) {
    InitProgramTable(earlier);
    InitProgramTable(later);
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            EditorEntry e{};
            e.inUse = 1;
            e.hour = 8;
            e.weekdays[0] = 1;
            e.type = TYPE_MP3;
            e.tracks[0] = 1;
            DeviceEntry record{};
            PackEntry(e, record);
            StoreEntry(earlier, p, i, record);
            e.hour = 9;
            if (p == PROGRAM_COUNT - 1 && i == ENTRIES_PER_PROGRAM - 1) {
                e.command = 4;
            }
            PackEntry(e, record);
            StoreEntry(later, p, i, record);
        }
    }
}

}  // namespace

class CompareDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void entryColumnsAreAsWideAsTheirWidestText() {
        ProgramTable earlier;
        ProgramTable later;
        MakeTables(earlier, later);
        QWidget owner;
        CCompareDialog dialog(CompareTables(earlier, later), QStringLiteral("old.tvx"), &owner);
        auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("compareList"));
        QVERIFY(list != nullptr);
        QVERIFY(list->topLevelItemCount() > static_cast<int>(PROGRAM_COUNT * ENTRIES_PER_PROGRAM));

        std::vector<int> shown;
        for (int c = 0; c < 4; ++c) {
            shown.push_back(list->columnWidth(c));
        }
        // The list's own measure over every row is the reference.
        list->header()->setResizeContentsPrecision(-1);
        for (int c = 0; c < 4; ++c) {
            list->resizeColumnToContents(c);
            QCOMPARE(shown[static_cast<std::size_t>(c)], list->columnWidth(c));
        }
    }
};

QTEST_MAIN(CompareDialogTest)
#include "compare_dialog_test.moc"
