// The schedule file through the program page's "保存" and "打开" buttons, on a real file system:
// the round trip, files of the wrong length, files of random bytes, and failed saves that must
// leave an existing file as it was.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "page1_fixture.h"
#include "schedule/list_text.h"
#include "support/file_bytes.h"

using namespace tarvex;

namespace {

// A few entries in three of the four programs, entered the operator's way.
void FillSomePrograms(PageFixture& f) {
    // Numbers such as 1014 select a control on the page. 1097 adds an entry built from the
    // selectors to the program that 1001 shows.
    f.Choose(1014, QStringLiteral("07"));
    f.Tick(1031);
    f.Click(1097);
    // The sequence selector isn't touched between the two adds, so this entry lands one place
    // after the first, in row 1, which the round trip reads back.
    f.Choose(1025, QStringLiteral("分组播放"));
    f.Type(1027, QStringLiteral("300"));
    f.Click(1097);
    f.Choose(1001, QStringLiteral("第三套程序"));
    f.Choose(1024, QStringLiteral("FM"));
    f.Type(1026, QStringLiteral("33"));
    // Sequence numbers count from one and rows from zero, so "050" fills row 49.
    f.Choose(1013, QStringLiteral("050"));
    f.Click(1097);
    f.Choose(1001, QStringLiteral("第四套程序"));
    f.Choose(1024, QStringLiteral("关闭"));
    f.Choose(1013, QStringLiteral("099"));
    f.Click(1009);
    f.Click(1097);
    // Going back to the first program lets the caller's Row(1) read the grouped entry rather than
    // an empty row of the fourth.
    f.Choose(1001, QStringLiteral("第一套程序"));
}

}  // namespace

// Each slot builds its own page, and its own temporary folder for files, so no slot depends on
// another. Choosers are answered from services.savePaths and services.openPaths, and an empty
// queue counts as a cancel. Message boxes are recorded in services.messages. QVERIFY and QCOMPARE
// return from the slot on failure, so later lines may rely on what was checked before them.
class Page1FileTest : public QObject {
    Q_OBJECT

  private slots:
    void saveThenOpenGivesTheTableBack();
    void saveRightAfterStart();
    void cancelledChoosersChangeNothing();
    void wrongLengthIsRefused_data();
    void wrongLengthIsRefused();
    void missingFileFailsToOpen();
    void randomFilesOpenWithinTheLists();
    void saveUnderARegularFileFails();
    void saveIntoReadOnlyFolderKeepsTheOldFile();
    void saveReplacesAnExistingFile();
};

void Page1FileTest::saveThenOpenGivesTheTableBack() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("week.tvx"));
    PageFixture f;
    FillSomePrograms(f);
    const QByteArray saved = TableBytes(f.dlg->m_table);
    const std::array<QString, 7> row1 = f.Row(1);

    f.services.savePaths.push_back(path);
    f.Click(1102);
    QVERIFY(f.services.messages.empty());
    QCOMPARE(ReadFile(path), saved);

    // Change every program, then open the file again.
    for (const char* program : {"第一套程序", "第二套程序", "第三套程序", "第四套程序"}) {
        f.Choose(1012, QString::fromUtf8(program));
        f.Click(1005);
    }
    QCOMPARE(f.Row(1), (std::array<QString, 7>{}));
    // Without this check, an open that did nothing could pass the comparison below.
    QVERIFY(TableBytes(f.dlg->m_table) != saved);
    // "033" is a place the fill never chose, so a reset selector would be noticed after the open.
    f.Choose(1013, QStringLiteral("033"));
    f.services.openPaths.push_back(path);
    f.Click(1101);
    QVERIFY(f.services.messages.empty());
    QCOMPARE(TableBytes(f.dlg->m_table), saved);
    QCOMPARE(f.Row(1), row1);
    QCOMPARE(f.Row(1)[4], QStringLiteral("001,300,000,000,000,"));
    // The open leaves the sequence selector where it was.
    QCOMPARE(f.Chosen(1013), QStringLiteral("033"));
    f.Choose(1001, QStringLiteral("第三套程序"));
    QCOMPARE(f.Row(49)[2], QStringLiteral("FM"));
    QCOMPARE(f.Row(49)[4], QStringLiteral("33"));
    // Switching programs after the open must not alter the table either.
    QCOMPARE(TableBytes(f.dlg->m_table), saved);
}

void Page1FileTest::saveRightAfterStart() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fresh.tvx"));
    PageFixture f;
    f.services.savePaths.push_back(path);
    f.Click(1102);
    const QByteArray bytes = ReadFile(path);
    // The length has to be checked before the loop, which reads the buffer through raw pointers.
    QCOMPARE(bytes.size(), qsizetype(TABLE_SIZE));
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            // Entries lie program after program: p = 1, i = 0 starts right after the first
            // program's ENTRIES_PER_PROGRAM entries.
            const auto* entry = reinterpret_cast<const std::uint8_t*>(bytes.constData()) +
                                (p * ENTRIES_PER_PROGRAM + i) * ENTRY_SIZE;
            QVERIFY(IsEmptyEntry(entry, p, i));
        }
    }
}

void Page1FileTest::cancelledChoosersChangeNothing() {
    QTemporaryDir dir;
    // No path is queued in this slot, so both choosers answer "cancelled".
    PageFixture f;
    f.Click(1097);
    const QByteArray before = TableBytes(f.dlg->m_table);
    f.Click(1102);  // the save chooser answers "cancelled"
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // A cancelled open still reloads and refreshes the shown program.
    f.List()->item(0, 1)->setText(QStringLiteral("stale"));
    f.Click(1101);
    // The text set above lived in the list widget only, so the reload brings back the time of the
    // entry added at the start.
    QCOMPARE(f.Cell(0, 1), QStringLiteral("08:00:00"));
    QCOMPARE(TableBytes(f.dlg->m_table), before);
    QVERIFY(f.services.messages.empty());
}

// The first two lengths sit on either side of the accepted one. The casts keep the values int,
// matching the column type that QFETCH asks for.
void Page1FileTest::wrongLengthIsRefused_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("one byte short") << int(TABLE_SIZE) - 1;
    QTest::newRow("one byte long") << int(TABLE_SIZE) + 1;
    QTest::newRow("empty") << 0;
    QTest::newRow("one program") << int(PROGRAM_SIZE);
}

void Page1FileTest::wrongLengthIsRefused() {
    QFETCH(int, length);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.tvx"));
    // Bytes that would show as entries if they were read.
    QByteArray bytes(length, char(0xAA));
    QVERIFY(WriteFile(path, bytes));

    PageFixture f;
    // One added entry makes the table differ from a fresh one, so a refused open that cleared the
    // page would be caught as well.
    f.Click(1097);
    const QByteArray before = TableBytes(f.dlg->m_table);
    const std::array<QString, 7> row0 = f.Row(0);
    f.services.openPaths.push_back(path);
    f.Click(1101);
    QCOMPARE(f.services.messages.size(), std::size_t{1});
    const RecordedMessage& message = f.services.messages.front();
    QCOMPARE(message.text, QStringLiteral("文件%1, 长度不对！").arg(path));
    QCOMPARE(message.caption, ApplicationName());
    QCOMPARE(message.icon, MessageIcon::Plain);
    QCOMPARE(TableBytes(f.dlg->m_table), before);
    QCOMPARE(f.Row(0), row0);
    // Row 1 was never filled, so anything here would have come from the refused file.
    QCOMPARE(f.Row(1), (std::array<QString, 7>{}));
}

void Page1FileTest::missingFileFailsToOpen() {
    QTemporaryDir dir;
    PageFixture f;
    f.Click(1097);
    const QByteArray before = TableBytes(f.dlg->m_table);
    f.services.openPaths.push_back(dir.filePath(QStringLiteral("nowhere.tvx")));
    f.Click(1101);
    QCOMPARE(f.services.Texts(), QStringList{QStringLiteral("打开文件失败")});
    QCOMPARE(f.services.messages.front().caption, ApplicationName());
    QCOMPARE(TableBytes(f.dlg->m_table), before);
    QCOMPARE(f.Cell(0, 1), QStringLiteral("08:00:00"));
}

void Page1FileTest::randomFilesOpenWithinTheLists() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("random.tvx"));
    PageFixture f;
    const std::array<QComboBox*, 5> selectors = {
        f.Selector(1014), f.Selector(1015), f.Selector(1016), f.Selector(1024), f.Selector(1025)};
    // Fixed seeds make a failure repeatable. The page is shared by all rounds, so each open also
    // has to replace what the previous file left.
    for (quint32 seed : {1u, 2u, 3u}) {
        QRandomGenerator random(seed);
        QByteArray bytes(qsizetype(TABLE_SIZE), 0);
        for (char& byte : bytes) {
            byte = char(random.bounded(256));
        }
        // Half of the entries carry the presence mark, so there is much to show.
        for (qsizetype e = 0; e < qsizetype(PROGRAM_COUNT * ENTRIES_PER_PROGRAM); e += 2) {
            bytes[e * qsizetype(ENTRY_SIZE) + qsizetype(entry_byte::PRESENCE)] = char(0xAA);
        }
        QVERIFY(WriteFile(path, bytes));
        f.services.openPaths.push_back(path);
        f.Click(1101);
        QVERIFY(f.services.messages.empty());
        // The other programs keep the file's bytes; the shown one is stored back from its entries.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.dlg->m_table.bytes) + PROGRAM_SIZE,
                            qsizetype(TABLE_SIZE - PROGRAM_SIZE)),
                 bytes.mid(qsizetype(PROGRAM_SIZE)));

        for (const char* program : {"第一套程序", "第二套程序", "第三套程序", "第四套程序"}) {
            f.Choose(1001, QString::fromUtf8(program));
            for (int row = 0; row < 99; ++row) {
                const EditorEntry& entry = f.page->Entries()[static_cast<std::size_t>(row)];
                f.ClickRow(row);
                // The order must match the selectors array, since both are indexed by s.
                const std::array<unsigned, 5> fields = {entry.hour, entry.minute, entry.second,
                                                        entry.type, entry.command};
                for (std::size_t s = 0; s < selectors.size(); ++s) {
                    const int chosen = selectors[s]->currentIndex();
                    if (entry.inUse == 0) {
                        QVERIFY(chosen >= 0);
                    } else if (fields[s] < unsigned(selectors[s]->count())) {
                        QCOMPARE(chosen, int(fields[s]));
                    } else {
                        QCOMPARE(chosen, -1);
                    }
                }
                if (entry.inUse != 0) {
                    QCOMPARE(f.Cell(row, 3), QString::fromStdString(TypeText(entry.type)));
                }
            }
            QVERIFY(f.services.messages.empty());
        }
        // The shown entries can be added back without any check firing.
        f.Click(1097);
        QVERIFY(f.services.messages.empty());
        // The next round's byte comparison skips only the first program, so that one has to be
        // shown again before the next open.
        f.Choose(1001, QStringLiteral("第一套程序"));
    }
}

void Page1FileTest::saveUnderARegularFileFails() {
    // A path whose folder is a regular file cannot be written, also not by root.
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("plain"));
    QVERIFY(WriteFile(notAFolder, "keep"));
    PageFixture f;
    f.services.savePaths.push_back(notAFolder + QStringLiteral("/week.tvx"));
    f.Click(1102);
    QCOMPARE(f.services.Texts(), QStringList{QStringLiteral("保存文件失败")});
    QCOMPARE(f.services.messages.front().caption, ApplicationName());
    QCOMPARE(f.services.messages.front().icon, MessageIcon::Plain);
    QCOMPARE(ReadFile(notAFolder), QByteArray("keep"));
}

// Mode 0644 would still let the file's owner overwrite it in place, so the failure expected here
// requires a save that needs to write to the folder itself. The old file then survives whole.
void Page1FileTest::saveIntoReadOnlyFolderKeepsTheOldFile() {
    QTemporaryDir base;
    // The folders on the way must be passable for the unprivileged user below.
    QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
    const QString folder = base.filePath(QStringLiteral("ro"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/week.tvx");
    const QByteArray old(qsizetype(TABLE_SIZE), char(0x5A));
    QVERIFY(WriteFile(path, old));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);

    PageFixture f;
    f.Click(1097);
    f.services.savePaths.push_back(path);
    // The result is returned instead of checked with QVERIFY so that a forked child can turn it
    // into an exit code. front() is read only once the text comparison has proved there is exactly
    // one message.
    const auto saveFails = [&] {
        f.Click(1102);
        return f.services.Texts() == QStringList{QStringLiteral("保存文件失败")} &&
               f.services.messages.front().caption == ApplicationName();
    };
    if (::geteuid() != 0) {
        QVERIFY(saveFails());
    } else {
        // Root writes anywhere, so the save runs in a child that has given up root for nobody.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The group goes first, because after setuid the process may no longer change it.
            // Leaving through _exit skips destructors, so the child doesn't remove the temporary
            // folder the parent still checks.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(2);
            }
            ::_exit(saveFails() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // WEXITSTATUS means something only after a normal exit. Code 1 says the save didn't fail
        // as expected, 2 that root could not be given up.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
    QCOMPARE(ReadFile(path), old);
    // The Hidden filter makes a leftover dot-named temporary file count too.
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("week.tvx")});
    // Removing week.tvx needs write permission on its folder, so this must come before
    // QTemporaryDir cleans up.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
}

void Page1FileTest::saveReplacesAnExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("week.tvx"));
    // The old content differs from a table in both length and bytes, so neither a kept file nor an
    // appended one could match.
    QVERIFY(WriteFile(path, QByteArray(100, 'x')));
    PageFixture f;
    f.Click(1097);
    f.services.savePaths.push_back(path);
    f.Click(1102);
    QVERIFY(f.services.messages.empty());
    QCOMPARE(ReadFile(path), TableBytes(f.dlg->m_table));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("week.tvx")});
}

QTEST_MAIN(Page1FileTest)
#include "page1_file_test.moc"
