// The program editing page driven as the operator drives it: selectors chosen from their pop-up
// lists, boxes ticked, texts typed, buttons and list rows clicked; what is checked is what the
// operator sees (list texts, selector texts, enabled states, captions, messages) and the table.
#include <cstring>

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>

#include "page1_fixture.h"
#include "schedule/list_text.h"
#include "support/combo_items.h"
#include "support/control_sizes.h"

using namespace tarvex;

namespace {

// What Row() gives for an empty entry: columns 1 to 7 without text. Column 0 is not part of it,
// because it shows the sequence number even in an empty row.
const std::array<QString, 7> EMPTY_ROW{};

// Track edits from left to right.
constexpr std::array<int, 5> TRACK_IDS = {1026, 1027, 1030, 1028, 1029};

// Both ends are included and the numbers are padded with zeros to the width: Numbers(1, 99, 3)
// runs from "001" to "099", Numbers(0, 23, 2) from "00" to "23".
QStringList Numbers(int first, int last, int width) {
    QStringList items;
    for (int n = first; n <= last; ++n) {
        items << QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
    }
    return items;
}

// In table order: the item at index p stands for program p of the table, whose program bit is 1 <<
// p.
QStringList Programs() {
    return {QStringLiteral("第一套程序"), QStringLiteral("第二套程序"),
            QStringLiteral("第三套程序"), QStringLiteral("第四套程序")};
}

// A present entry written straight into the table, as a schedule file may hold it.
void PutEntry(ProgramTable& table, unsigned p, unsigned i, std::uint8_t hour, std::uint8_t minute,
              std::uint8_t second, std::uint8_t type, std::uint8_t command, std::uint8_t fmChannel,
              std::uint16_t track1) {
    // Writes past the page, which keeps its own entries. The list shows the result only after a
    // program has been chosen on the page, even if it is the one already shown.
    std::uint8_t* e = table.Entry(p, i);
    // Clears first, so the fields without a parameter, such as tracks 2 to 5 and the power
    // outputs, are zero.
    std::memset(e, 0, ENTRY_SIZE);
    e[entry_byte::SEQUENCE] = static_cast<std::uint8_t>(i + 1);
    e[entry_byte::PROGRAM_BIT] = static_cast<std::uint8_t>(1u << p);
    e[entry_byte::TYPE] = type;
    e[entry_byte::CONSTANT] = ENTRY_CONSTANT;
    e[entry_byte::HOUR] = hour;
    e[entry_byte::MINUTE] = minute;
    e[entry_byte::SECOND] = second;
    e[entry_byte::WEEKDAYS] = 0x02;  // Monday
    // Tracks are stored low byte first: 321 is 0x0141, so the bytes are 0x41 and 0x01.
    e[entry_byte::TRACKS] = static_cast<std::uint8_t>(track1 & 0xFF);
    e[entry_byte::TRACKS + 1] = static_cast<std::uint8_t>(track1 >> 8);
    e[entry_byte::COMMAND] = command;
    e[entry_byte::FM_CHANNEL] = fmChannel;
    e[entry_byte::PRESENCE] = PRESENCE_MARK;
}

}  // namespace

// Each test makes its own window, so no choice, entry or message carries over from one to the
// next.
class Page1Test : public QObject {
    Q_OBJECT

  private slots:
    void startState_data();
    void startState();
    void startListAndTable();
    void selectorsOfferOnlyTheirItems();

    void addAtFirstWithPowerOneAndTwo();
    void addAndDeleteAtLastStayAtLast();
    void deleteEmptiesRowAndTableEntry();
    void moveUpAndDownAtTheEdgesMoveNothingButRefresh();
    void moveFollowsTheEntry();
    void addTakesTrackTextsAsNumbers_data();
    void addTakesTrackTextsAsNumbers();

    void fmChannelRule();
    void fmCheckOnlyForFmAndFirstEdit();
    void offDisablesAllEditsAndStoresNoTracks();
    void groupPlayStoresTheEditsLeftToRight();
    void typeChangeResetsTracksAndCommand();

    void toggles_data();
    void toggles();
    void copyAndClearWithNothingChosenDoNothing();
    void copyAndClearPrograms();
    void switchingProgramsAndBack();

    void listTexts();
    void offReplacesAnMp3Row();

    void clickRuleLastSelectedRowWins();
    void clickOnEntryNotInUseLoadsDefault();
    void clickLeavingNoSelectionChangesNothing();
    void keyboardSelectionLoadsNothing();
    void choosingASequenceNumberLoadsNothing();
    void pagesOwnWritesRunNoHandler();
    void outOfListFieldsAreShownWithoutChoice();

    void enterDoesNothing();
    void downloadAsksTheWindow();
    void accessibleNames();
    void listLooksLikeTheReportList();
    void controlsFollowTheWindowsFont();
    void nothingClippedOrOverlapping();
};

// --- start state -------------------------------------------------------------------------------

void Page1Test::startState_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("1001 program") << 1001 << Programs() << 0 << true;
    // Index -1 means that nothing is chosen. Copy and clear start this way, so a click on their
    // buttons does nothing until the operator has picked the programs.
    QTest::newRow("1011 copy from") << 1011 << Programs() << -1 << true;
    QTest::newRow("1004 copy to") << 1004 << Programs() << -1 << true;
    QTest::newRow("1012 clear") << 1012 << Programs() << -1 << true;
    QTest::newRow("1013 sequence") << 1013 << Numbers(1, 99, 3) << 0 << true;
    // Items start at "00", so index and value are equal here: index 8 is "08", the hour of the
    // default entry.
    QTest::newRow("1014 hour") << 1014 << Numbers(0, 23, 2) << 8 << true;
    QTest::newRow("1015 minute") << 1015 << Numbers(0, 59, 2) << 0 << true;
    QTest::newRow("1016 second") << 1016 << Numbers(0, 59, 2) << 0 << true;
    QTest::newRow("1024 type") << 1024
                               << QStringList{QStringLiteral("MP3"), QStringLiteral("FM"),
                                              QStringLiteral("关闭")}
                               << 0 << true;
    QTest::newRow("1025 command") << 1025
                                  << QStringList{QStringLiteral("单曲播放"),
                                                 QStringLiteral("循序播放"),
                                                 QStringLiteral("单曲循环"),
                                                 QStringLiteral("全部循环"),
                                                 QStringLiteral("分组播放")}
                                  << 0 << true;
    // The two count selectors start at their highest item, "04" and "16", and are disabled, so the
    // operator cannot change them.
    QTest::newRow("1063 power count") << 1063 << Numbers(0, 4, 2) << 4 << false;
    QTest::newRow("1096 zone count") << 1096 << Numbers(0, 16, 2) << 16 << false;
}

void Page1Test::startState() {
    QFETCH(int, id);
    QFETCH(QStringList, items);
    QFETCH(int, chosen);
    QFETCH(bool, enabled);
    PageFixture f;
    QComboBox* selector = f.Selector(id);
    QCOMPARE(Items(selector), items);
    QCOMPARE(selector->currentIndex(), chosen);
    QCOMPARE(selector->isEnabled(), enabled);
    QVERIFY(!selector->isEditable());
}

void Page1Test::startListAndTable() {
    PageFixture f;
    QTableWidget* list = f.List();
    // One row for each entry of a program; row r shows entry r + 1. The eight columns are the
    // sequence number and the seven texts that Row() returns.
    QCOMPARE(list->rowCount(), 99);
    QCOMPARE(list->columnCount(), 8);
    for (int row = 0; row < 99; ++row) {
        QCOMPARE(f.Cell(row, 0), QStringLiteral("%1").arg(row + 1, 3, 10, QLatin1Char('0')));
        QCOMPARE(f.Row(row), EMPTY_ROW);
    }
    // Sunday comes first, in the order of the box ids 1017 to 1023. Monday to Friday are ticked,
    // which an add stores as 0x3E.
    const std::array<bool, 7> weekdays = {false, true, true, true, true, true, false};
    const QStringList names = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    for (int day = 0; day < 7; ++day) {
        QCOMPARE(f.Box(1017 + day)->text(), names[day]);
        QCOMPARE(f.Box(1017 + day)->isChecked(), weekdays[static_cast<std::size_t>(day)]);
    }
    QCOMPARE(f.Edit(1026)->text(), QStringLiteral("001"));
    QVERIFY(f.Edit(1026)->isEnabled());
    // The start command plays a single track, so only the first edit is open. The other four are
    // empty and open with "分组播放".
    for (int id : {1027, 1030, 1028, 1029}) {
        QCOMPARE(f.Edit(id)->text(), QString());
        QVERIFY(!f.Edit(id)->isEnabled());
    }
    QVERIFY(f.Selector(1025)->isEnabled());
    QCOMPARE(f.Button(1008)->text(), QStringLiteral("全开"));
    QCOMPARE(f.Button(1009)->text(), QStringLiteral("全开"));
    // The caption follows from the id: 1031 - 1030 gives "01" and 1034 gives "04". The zone boxes
    // below use 1063 in the same way, up to 1079 for "16".
    for (int id = 1031; id <= 1034; ++id) {
        QCOMPARE(f.Box(id)->text(), QStringLiteral("%1").arg(id - 1030, 2, 10, QLatin1Char('0')));
        QVERIFY(!f.Box(id)->isChecked());
    }
    for (int id = 1064; id <= 1079; ++id) {
        QCOMPARE(f.Box(id)->text(), QStringLiteral("%1").arg(id - 1063, 2, 10, QLatin1Char('0')));
        QVERIFY(!f.Box(id)->isChecked());
    }
    // Two buttons share the caption "删除": 1005 clears a whole program and 1100 deletes one entry.
    // Only the id tells them apart.
    const std::array<std::pair<int, const char*>, 10> captions = {{{1006, "拷贝"},
                                                                   {1005, "删除"},
                                                                   {1097, "添加"},
                                                                   {1099, "上移"},
                                                                   {1098, "下移"},
                                                                   {1100, "删除"},
                                                                   {1102, "保存"},
                                                                   {1101, "打开"},
                                                                   {1104, "下载"},
                                                                   {1008, "全开"}}};
    for (const auto& [id, caption] : captions) {
        QCOMPARE(f.Button(id)->text(), QString::fromUtf8(caption));
    }
    QStringList groups;
    for (const QGroupBox* group : f.page->findChildren<QGroupBox*>()) {
        groups << group->title();
    }
    for (const char* title :
         {"程序选择", "程序拷贝操作", "程序删除操作", "序号", "定时时间设置", "星期选择",
          "设备控制", "电源开关", "分区开关", "列表操作", "文件操作", "联机操作"}) {
        // Looks for each title among those found, so further group boxes on the page do not fail
        // the test, while a missing or renamed one does.
        QVERIFY2(groups.contains(QString::fromUtf8(title)), title);
    }
    QStringList labels;
    for (const QLabel* label : f.page->findChildren<QLabel*>()) {
        labels << label->text();
    }
    for (const char* text : {"到", "时", "分", "秒", "节目类型", "控制命令", "曲目/FM频道"}) {
        QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    }

    // The page does not touch the table at start: it is still the fresh table.
    ProgramTable fresh;
    // Comparing all TABLE_SIZE bytes with a newly initialized table shows that building the page
    // and loading its default entry stores nothing.
    InitProgramTable(fresh);
    QCOMPARE(std::memcmp(f.dlg->m_table.bytes, fresh.bytes, TABLE_SIZE), 0);
    for (const EditorEntry& entry : f.page->Entries()) {
        QCOMPARE(entry.inUse, 0);
    }
    QVERIFY(f.services.messages.empty());
}

void Page1Test::selectorsOfferOnlyTheirItems() {
    PageFixture f;
    // Typing into a selector jumps between its items but never makes a new one.
    QComboBox* hour = f.Selector(1014);
    hour->setFocus();
    // No hour begins with 7, so the keyboard search has nothing to jump to. The 24 items must stay
    // as they are and a valid one must stay chosen.
    QTest::keyClicks(hour, QStringLiteral("77"));
    QCOMPARE(hour->count(), 24);
    QVERIFY(hour->findText(QStringLiteral("77")) < 0);
    QVERIFY(hour->currentIndex() >= 0);
    for (QComboBox* selector : f.page->findChildren<QComboBox*>()) {
        QVERIFY2(!selector->isEditable(), qPrintable(selector->objectName()));
    }
}

// --- add, delete, move -------------------------------------------------------------------------

void Page1Test::addAtFirstWithPowerOneAndTwo() {
    PageFixture f;
    // Boxes 1031 and 1032 are power outputs 01 and 02. They appear in the list as "01,02," and in
    // the table as bits 0 and 1, together 0x03.
    f.Tick(1031);
    f.Tick(1032);
    f.Click(1097);
    // The edit holds "001", but the list shows the number, "1". The weekday text lists the ticked
    // days with Sunday as 0, each followed by a comma.
    const std::array<QString, 7> expected = {"08:00:00", "1,2,3,4,5,", "MP3", "单曲播放",
                                             "1",        "01,02,",     ""};
    QCOMPARE(f.Row(0), expected);
    // An add moves the sequence selector on by one, so repeated clicks fill successive rows.
    QCOMPARE(f.Chosen(1013), QStringLiteral("002"));
    for (int row = 1; row < 99; ++row) {
        QCOMPARE(f.Row(row), EMPTY_ROW);
    }
    // The table holds the entry at once.
    const std::uint8_t* e = f.TableEntry(0, 0);
    QCOMPARE(e[entry_byte::PRESENCE], PRESENCE_MARK);
    QCOMPARE(e[entry_byte::HOUR], std::uint8_t{8});
    // Bit d stands for weekday d with Sunday as bit 0, so Monday to Friday are 2 + 4 + 8 + 16 + 32
    // = 62, or 0x3E.
    QCOMPARE(e[entry_byte::WEEKDAYS], std::uint8_t{0x3E});
    QCOMPARE(e[entry_byte::POWER], std::uint8_t{0x03});
    QCOMPARE(e[entry_byte::TRACKS], std::uint8_t{1});
    QVERIFY(IsEmptyEntry(f.TableEntry(0, 1), 0, 1));
    // The controls keep what was added, so the next add repeats it at "002".
    QVERIFY(f.Box(1031)->isChecked());
    QVERIFY(f.Box(1032)->isChecked());
    QCOMPARE(f.Edit(1026)->text(), QStringLiteral("001"));
    f.Click(1097);
    QCOMPARE(f.Row(1), expected);
    QCOMPARE(f.Chosen(1013), QStringLiteral("003"));
}

void Page1Test::addAndDeleteAtLastStayAtLast() {
    PageFixture f;
    // Add and delete normally step to the next sequence number. At "099" there is none, so the
    // selector has to stay and must not wrap to "001" or lose its choice.
    f.Choose(1013, QStringLiteral("099"));
    f.Choose(1014, QStringLiteral("23"));
    f.Click(1097);
    QCOMPARE(f.Chosen(1013), QStringLiteral("099"));
    QCOMPARE(f.Cell(98, 1), QStringLiteral("23:00:00"));
    QCOMPARE(f.TableEntry(0, 98)[entry_byte::HOUR], std::uint8_t{23});
    f.Click(1100);
    QCOMPARE(f.Chosen(1013), QStringLiteral("099"));
    QCOMPARE(f.Row(98), EMPTY_ROW);
    QVERIFY(IsEmptyEntry(f.TableEntry(0, 98), 0, 98));
}

void Page1Test::deleteEmptiesRowAndTableEntry() {
    PageFixture f;
    f.Click(1097);  // 001
    f.Click(1097);  // 002
    f.Choose(1013, QStringLiteral("001"));
    // Sets a minute that differs from the stored "00", so the last check can tell controls left
    // alone from controls that were reloaded.
    f.Choose(1015, QStringLiteral("30"));
    f.Click(1100);
    // The selector steps on after a delete as it does after an add.
    QCOMPARE(f.Chosen(1013), QStringLiteral("002"));
    QCOMPARE(f.Row(0), EMPTY_ROW);
    QVERIFY(IsEmptyEntry(f.TableEntry(0, 0), 0, 0));
    // The entries behind the deleted one keep their places; a delete leaves a gap and does not
    // close it.
    QCOMPARE(f.Cell(1, 1), QStringLiteral("08:00:00"));
    // The controls are not changed by a delete.
    QCOMPARE(f.Chosen(1015), QStringLiteral("30"));
}

void Page1Test::moveUpAndDownAtTheEdgesMoveNothingButRefresh() {
    PageFixture f;
    f.Choose(1014, QStringLiteral("01"));
    f.Click(1097);  // 001
    f.Choose(1013, QStringLiteral("099"));
    f.Choose(1014, QStringLiteral("02"));
    f.Click(1097);  // 099
    // Taken before the table byte is spoilt below. Equality with it later proves two things at
    // once: no entry moved, and the spoilt byte was written over.
    const QByteArray before(reinterpret_cast<const char*>(f.dlg->m_table.bytes), TABLE_SIZE);

    // A stale cell and a stale table byte show whether the list was refreshed.
    f.List()->item(50, 3)->setText(QStringLiteral("stale"));
    // Changes the table behind the page's back in an unused entry. The page's own entries do not
    // have this value, so storing them again removes it.
    f.dlg->m_table.Entry(0, 50)[entry_byte::HOUR] = 0x77;
    f.Choose(1013, QStringLiteral("001"));
    f.Click(1099);
    QCOMPARE(f.Chosen(1013), QStringLiteral("001"));
    QCOMPARE(f.Cell(0, 1), QStringLiteral("01:00:00"));
    QCOMPARE(f.Cell(50, 3), QString());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.dlg->m_table.bytes), TABLE_SIZE), before);

    // Only the cell is spoilt this time, to show that a move down at the end refreshes the list as
    // well.
    f.List()->item(50, 3)->setText(QStringLiteral("stale"));
    f.Choose(1013, QStringLiteral("099"));
    f.Click(1098);
    QCOMPARE(f.Chosen(1013), QStringLiteral("099"));
    QCOMPARE(f.Cell(98, 1), QStringLiteral("02:00:00"));
    QCOMPARE(f.Cell(50, 3), QString());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.dlg->m_table.bytes), TABLE_SIZE), before);
}

void Page1Test::moveFollowsTheEntry() {
    PageFixture f;
    f.Choose(1013, QStringLiteral("003"));
    f.Choose(1014, QStringLiteral("13"));
    f.Click(1097);  // 003, now at 004
    // The add has moved the selector to "004", so the entry just made must be chosen again before
    // it can be moved.
    f.Choose(1013, QStringLiteral("003"));
    f.Click(1099);
    // The selector goes along with the moved entry, from "003" to "002". The empty neighbour has
    // taken the old place, so row index 2 is empty.
    QCOMPARE(f.Chosen(1013), QStringLiteral("002"));
    QCOMPARE(f.Cell(1, 1), QStringLiteral("13:00:00"));
    QCOMPARE(f.Row(2), EMPTY_ROW);
    // The store renumbers the moved entries.
    QCOMPARE(f.TableEntry(0, 1)[entry_byte::SEQUENCE], std::uint8_t{2});
    QCOMPARE(f.TableEntry(0, 1)[entry_byte::HOUR], std::uint8_t{13});
    QVERIFY(IsEmptyEntry(f.TableEntry(0, 2), 0, 2));

    // Both clicks act on the same entry without choosing it again, because the selector follows
    // it: 002 to 003, then 003 to 004.
    f.Click(1098);
    f.Click(1098);
    QCOMPARE(f.Chosen(1013), QStringLiteral("004"));
    QCOMPARE(f.Cell(3, 1), QStringLiteral("13:00:00"));
    QCOMPARE(f.Row(1), EMPTY_ROW);
    QCOMPARE(f.TableEntry(0, 3)[entry_byte::SEQUENCE], std::uint8_t{4});
    QCOMPARE(f.TableEntry(0, 3)[entry_byte::PRESENCE], PRESENCE_MARK);
}

void Page1Test::addTakesTrackTextsAsNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("track");
    QTest::newRow("plain") << "25" << 25;
    QTest::newRow("leading blanks and plus") << "  +12" << 12;
    QTest::newRow("digits then letters") << "7abc" << 7;
    QTest::newRow("no digits") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("zero") << "0" << 0;
    // Tracks are unsigned 16-bit numbers, so -1 wraps round to 65536 - 1 = 65535. The text is
    // neither refused nor taken as 0.
    QTest::newRow("minus one") << "-1" << 65535;
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    QTest::newRow("low 16 bits") << "70000" << 4464;
    // Far beyond 64 bits, and still reduced to its low 16 bits, 0x0AD2 = 2770. A conversion that
    // stopped at the largest integer would give another number.
    QTest::newRow("very long") << "123456789012345678901234567890" << 2770;
}

void Page1Test::addTakesTrackTextsAsNumbers() {
    QFETCH(QString, text);
    QFETCH(int, track);
    PageFixture f;
    f.Type(1026, text);
    f.Click(1097);
    QCOMPARE(int(f.page->Entries()[0].tracks[0]), track);
    // The list shows the stored number, not the typed text: "7abc" appears as "7" and an empty
    // edit as "0".
    QCOMPARE(f.Cell(0, 5), QString::number(track));
    const std::uint8_t* e = f.TableEntry(0, 0);
    // Puts the two bytes together again, low byte first: 4464 is stored as 0x70, 0x11, and 0x11 *
    // 256 + 0x70 = 4464.
    QCOMPARE(int(e[entry_byte::TRACKS] | (e[entry_byte::TRACKS + 1] << 8)), track);
    QVERIFY(f.services.messages.empty());
}

// --- the type and command rules ----------------------------------------------------------------

void Page1Test::fmChannelRule() {
    PageFixture f;
    // 123 is a valid track but would be too high as a channel. The change to "FM" replaces it with
    // "001", so the change itself raises no message.
    f.Type(1026, QStringLiteral("123"));
    f.Choose(1024, QStringLiteral("FM"));
    QCOMPARE(f.Edit(1026)->text(), QStringLiteral("001"));
    QVERIFY(!f.Selector(1025)->isEnabled());
    QVERIFY(f.Edit(1026)->isEnabled());
    for (int id : {1027, 1030, 1028, 1029}) {
        QVERIFY(!f.Edit(id)->isEnabled());
    }
    QVERIFY(f.services.messages.empty());

    // Typing goes key by key: "4" passes, then "49" is above the limit. That gives exactly one
    // message, and the edit goes back to "001".
    f.Type(1026, QStringLiteral("49"));
    QCOMPARE(f.services.messages.size(), std::size_t{1});
    const RecordedMessage& message = f.services.messages.front();
    QCOMPARE(message.text, QStringLiteral("ＦＭ频道不允许大于48！"));
    QCOMPARE(message.caption, ApplicationName());
    QCOMPARE(message.icon, MessageIcon::Plain);
    QVERIFY(message.owned);
    QCOMPARE(f.Edit(1026)->text(), QStringLiteral("001"));

    // 48 is the highest channel allowed. The message count stays at 1, so it raised no second
    // message.
    f.Type(1026, QStringLiteral("48"));
    QCOMPARE(f.services.messages.size(), std::size_t{1});
    QCOMPARE(f.Edit(1026)->text(), QStringLiteral("48"));
    f.Click(1097);
    QCOMPARE(f.Row(0)[2], QStringLiteral("FM"));
    // The command selector is disabled under "FM", but the entry still carries the single-play
    // command and the list shows it.
    QCOMPARE(f.Row(0)[3], QStringLiteral("单曲播放"));
    QCOMPARE(f.Row(0)[4], QStringLiteral("48"));
    QCOMPARE(f.TableEntry(0, 0)[entry_byte::TYPE], std::uint8_t{TYPE_FM});
    // An FM entry has its channel in a byte of its own, apart from the track bytes.
    QCOMPARE(f.TableEntry(0, 0)[entry_byte::FM_CHANNEL], std::uint8_t{48});
}

void Page1Test::fmCheckOnlyForFmAndFirstEdit() {
    PageFixture f;
    f.Type(1026, QStringLiteral("499"));  // "MP3": any track number
    QCOMPARE(f.Edit(1026)->text(), QStringLiteral("499"));
    // Group play opens the second edit, which can then be tested with a number above 48 as well.
    f.Choose(1025, QStringLiteral("分组播放"));
    f.Type(1027, QStringLiteral("99"));
    QVERIFY(f.services.messages.empty());
    // Under "FM" the check fires at the keystroke that passes 48 and only then.
    f.Choose(1024, QStringLiteral("FM"));
    // Splits "49" into two keystrokes, so that the message can be tied to the second one.
    f.Type(1026, QStringLiteral("4"));
    QVERIFY(f.services.messages.empty());
    QTest::keyClick(f.Edit(1026), Qt::Key_9);
    QCOMPARE(f.services.Texts(), QStringList{QStringLiteral("ＦＭ频道不允许大于48！")});
    QCOMPARE(f.Edit(1026)->text(), QStringLiteral("001"));
}

void Page1Test::offDisablesAllEditsAndStoresNoTracks() {
    PageFixture f;
    f.Choose(1025, QStringLiteral("分组播放"));
    // Puts a track in the first edit before switching off. The zeros checked after the add then
    // show that it was not stored.
    f.Type(1026, QStringLiteral("5"));
    f.Choose(1024, QStringLiteral("关闭"));
    QVERIFY(!f.Selector(1025)->isEnabled());
    QCOMPARE(f.Chosen(1025), QStringLiteral("单曲播放"));
    for (int id : TRACK_IDS) {
        QVERIFY(!f.Edit(id)->isEnabled());
    }
    f.Click(1097);
    const EditorEntry& added = f.page->Entries()[0];
    for (std::uint16_t track : added.tracks) {
        QCOMPARE(track, std::uint16_t{0});
    }
    // Ten bytes are the five tracks of two bytes each.
    for (std::size_t b = entry_byte::TRACKS; b < entry_byte::TRACKS + 10; ++b) {
        QCOMPARE(f.TableEntry(0, 0)[b], std::uint8_t{0});
    }
    QCOMPARE(f.Row(0)[2], QStringLiteral("关闭"));
    // An entry of this type has neither a command nor a track text in the list.
    QCOMPARE(f.Row(0)[3], QString());
    QCOMPARE(f.Row(0)[4], QString());

    // Loading it back keeps all five edits disabled.
    f.Choose(1024, QStringLiteral("MP3"));
    f.ClickRow(0);
    QCOMPARE(f.Chosen(1024), QStringLiteral("关闭"));
    QVERIFY(!f.Selector(1025)->isEnabled());
    for (int id : TRACK_IDS) {
        QVERIFY(!f.Edit(id)->isEnabled());
    }
}

void Page1Test::groupPlayStoresTheEditsLeftToRight() {
    PageFixture f;
    f.Choose(1025, QStringLiteral("分组播放"));
    for (int id : TRACK_IDS) {
        QVERIFY(f.Edit(id)->isEnabled());
    }
    const std::array<const char*, 5> texts = {"11", "22", "33", "44", "55"};
    for (std::size_t t = 0; t < 5; ++t) {
        // Goes by position on screen and not by id: the third edit from the left is 1030, so "33"
        // must end up as the third track.
        f.Type(TRACK_IDS[t], QString::fromUtf8(texts[t]));
    }
    f.Click(1097);
    const std::array<std::uint16_t, 5> expected = {11, 22, 33, 44, 55};
    for (std::size_t t = 0; t < 5; ++t) {
        QCOMPARE(f.page->Entries()[0].tracks[t], expected[t]);
        // Track t starts 2 * t bytes into the track field, so the third one, t = 2, is at offsets
        // 4 and 5, low byte first.
        const std::uint8_t* e = f.TableEntry(0, 0) + entry_byte::TRACKS + 2 * t;
        QCOMPARE(std::uint16_t(e[0] | (e[1] << 8)), expected[t]);
    }
    QCOMPARE(f.Row(0)[3], QStringLiteral("分组播放"));
    // A group entry lists all five tracks with three digits and a comma after each, while a single
    // track is shown as a plain number such as "11".
    QCOMPARE(f.Row(0)[4], QStringLiteral("011,022,033,044,055,"));

    // Back to one track: the typed texts stay in their now disabled edits.
    f.Choose(1025, QStringLiteral("单曲播放"));
    QVERIFY(f.Edit(1026)->isEnabled());
    for (std::size_t t = 1; t < 5; ++t) {
        QVERIFY(!f.Edit(TRACK_IDS[t])->isEnabled());
        QCOMPARE(f.Edit(TRACK_IDS[t])->text(), QString::fromUtf8(texts[t]));
    }
    f.Click(1097);
    // The disabled edits still show their texts, but the add takes only the first track; the
    // second is stored as 0.
    QCOMPARE(f.page->Entries()[1].tracks[0], std::uint16_t{11});
    QCOMPARE(f.page->Entries()[1].tracks[1], std::uint16_t{0});
    QCOMPARE(f.Row(1)[4], QStringLiteral("11"));

    // Loading the group entry shows the five numbers with three digits.
    f.ClickRow(0);
    for (std::size_t t = 0; t < 5; ++t) {
        QCOMPARE(f.Edit(TRACK_IDS[t])->text(),
                 QStringLiteral("%1").arg(expected[t], 3, 10, QLatin1Char('0')));
        QVERIFY(f.Edit(TRACK_IDS[t])->isEnabled());
    }
}

void Page1Test::typeChangeResetsTracksAndCommand() {
    PageFixture f;
    // Group play is set so that all edits take text and the command differs from the default.
    // Going to "FM" and back must undo both.
    f.Choose(1025, QStringLiteral("分组播放"));
    f.Type(1026, QStringLiteral("7"));
    f.Type(1028, QStringLiteral("9"));
    f.Choose(1024, QStringLiteral("FM"));
    f.Choose(1024, QStringLiteral("MP3"));
    QCOMPARE(f.Chosen(1025), QStringLiteral("单曲播放"));
    QVERIFY(f.Selector(1025)->isEnabled());
    QCOMPARE(f.Edit(1026)->text(), QStringLiteral("001"));
    // A change of type empties the further edits. A change of command alone, as in the group play
    // test, leaves their texts in place.
    QCOMPARE(f.Edit(1028)->text(), QString());
    QVERIFY(f.Edit(1026)->isEnabled());
    QVERIFY(!f.Edit(1028)->isEnabled());
}

// --- toggles, copy, clear, program change -------------------------------------------------------

void Page1Test::toggles_data() {
    QTest::addColumn<int>("toggle");
    QTest::addColumn<int>("firstBox");
    QTest::addColumn<int>("boxes");
    QTest::newRow("power 1008") << 1008 << 1031 << 4;
    QTest::newRow("zones 1009") << 1009 << 1064 << 16;
}

void Page1Test::toggles() {
    QFETCH(int, toggle);
    QFETCH(int, firstBox);
    QFETCH(int, boxes);
    PageFixture f;
    // Counts the ticked boxes of the tested group: ids 1031 to 1034 for the power outputs, 1064 to
    // 1079 for the zones.
    const auto ticked = [&] {
        int count = 0;
        for (int id = firstBox; id < firstBox + boxes; ++id) {
            count += f.Box(id)->isChecked() ? 1 : 0;
        }
        return count;
    };
    // Ticking by hand changes neither the flag nor the caption.
    f.Tick(firstBox);
    QCOMPARE(f.Button(toggle)->text(), QStringLiteral("全开"));
    // With one box ticked by hand the first click still switches all on: the button goes by its
    // own flag and not by the state of the boxes.
    f.Click(toggle);
    QCOMPARE(f.Button(toggle)->text(), QStringLiteral("全关"));
    QCOMPARE(ticked(), boxes);
    // Loading an entry (here the default of an empty row) leaves the caption alone.
    f.ClickRow(4);
    QCOMPARE(ticked(), 0);
    QCOMPARE(f.Button(toggle)->text(), QStringLiteral("全关"));
    // All boxes are off already, but the flag still says on. This click therefore only turns the
    // caption back, and it takes the next one to tick the boxes.
    f.Click(toggle);
    QCOMPARE(f.Button(toggle)->text(), QStringLiteral("全开"));
    QCOMPARE(ticked(), 0);
    f.Click(toggle);
    QCOMPARE(ticked(), boxes);
    // Unticks one box, leaving 3 of 4 or 15 of 16; the caption stays "全关".
    f.Tick(firstBox + 1);
    QCOMPARE(f.Button(toggle)->text(), QStringLiteral("全关"));
    QCOMPARE(ticked(), boxes - 1);
}

void Page1Test::copyAndClearWithNothingChosenDoNothing() {
    PageFixture f;
    f.Click(1097);
    const QByteArray before(reinterpret_cast<const char*>(f.dlg->m_table.bytes), TABLE_SIZE);
    const auto unchanged = [&] {
        return QByteArray(reinterpret_cast<const char*>(f.dlg->m_table.bytes), TABLE_SIZE) ==
               before;
    };
    // A stale cell shows that not even a reload and refresh ran.
    f.List()->item(7, 2)->setText(QStringLiteral("stale"));
    f.Click(1006);
    QVERIFY(unchanged());
    f.Click(1005);
    QVERIFY(unchanged());
    // With only the source chosen the copy must still do nothing. The stale cell stays as it was,
    // so the list was not written either.
    f.Choose(1011, QStringLiteral("第一套程序"));
    f.Click(1006);
    QVERIFY(unchanged());
    QCOMPARE(f.Cell(0, 1), QStringLiteral("08:00:00"));
    QCOMPARE(f.Cell(7, 2), QStringLiteral("stale"));

    // A second window gives the opposite case, a target without a source. In the first one the
    // source selector already has a choice.
    PageFixture g;
    g.Click(1097);
    g.Choose(1004, QStringLiteral("第二套程序"));
    g.List()->item(7, 2)->setText(QStringLiteral("stale"));
    g.Click(1006);
    QVERIFY(IsEmptyEntry(g.TableEntry(1, 0), 1, 0));
    QCOMPARE(g.Cell(7, 2), QStringLiteral("stale"));
    QVERIFY(f.services.messages.empty() && g.services.messages.empty());
}

void Page1Test::copyAndClearPrograms() {
    PageFixture f;
    f.Choose(1014, QStringLiteral("06"));
    f.Click(1097);
    f.Choose(1011, QStringLiteral("第一套程序"));
    f.Choose(1004, QStringLiteral("第三套程序"));
    f.Click(1006);
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        // The program bit is that of the target: program 3 has p = 2, so 1 << 2 = 4, and not the 1
        // of the source.
        QCOMPARE(f.TableEntry(2, i)[entry_byte::PROGRAM_BIT], std::uint8_t{4});
        // Compares from byte 2 on, since bytes 0 and 1 hold the sequence number and the program
        // bit, which belong to an entry's place and not to its content.
        QCOMPARE(std::memcmp(f.TableEntry(2, i) + 2, f.TableEntry(0, i) + 2, ENTRY_SIZE - 2), 0);
    }
    // Copying the empty fourth program onto the shown one empties the list.
    f.Choose(1011, QStringLiteral("第四套程序"));
    f.Choose(1004, QStringLiteral("第一套程序"));
    // The target is the program on display, so the list must follow at once without choosing the
    // program again.
    f.Click(1006);
    QCOMPARE(f.Row(0), EMPTY_ROW);
    QVERIFY(IsEmptyEntry(f.TableEntry(0, 0), 0, 0));
    // The copy in program 3 is shown after switching to it, and a clear of it empties it.
    f.Choose(1001, QStringLiteral("第三套程序"));
    // Program 1 has been emptied since, so seeing 06:00:00 here proves that the copy is
    // independent of its source.
    QCOMPARE(f.Cell(0, 1), QStringLiteral("06:00:00"));
    f.Choose(1012, QStringLiteral("第三套程序"));
    f.Click(1005);
    QCOMPARE(f.Row(0), EMPTY_ROW);
    QVERIFY(IsEmptyEntry(f.TableEntry(2, 0), 2, 0));
    QVERIFY(f.services.messages.empty());
}

void Page1Test::switchingProgramsAndBack() {
    PageFixture f;
    f.Choose(1014, QStringLiteral("10"));
    f.Tick(1033);
    f.Click(1097);  // program 1, entry 001
    // Moves the selector off "001", so that the return to "001" after the program change can be
    // seen.
    f.Choose(1013, QStringLiteral("005"));
    f.Choose(1001, QStringLiteral("第二套程序"));
    QCOMPARE(f.Chosen(1013), QStringLiteral("001"));
    QCOMPARE(f.Row(0), EMPTY_ROW);
    // The default entry is loaded into the controls.
    QCOMPARE(f.Chosen(1014), QStringLiteral("08"));
    QVERIFY(!f.Box(1033)->isChecked());
    // Gives the first entry of program 2 another hour than that of program 1. The two checks after
    // the add then show that each went into its own program.
    f.Choose(1014, QStringLiteral("20"));
    f.Click(1097);  // program 2, entry 001
    QCOMPARE(f.TableEntry(1, 0)[entry_byte::HOUR], std::uint8_t{20});
    QCOMPARE(f.TableEntry(0, 0)[entry_byte::HOUR], std::uint8_t{10});

    f.Choose(1013, QStringLiteral("007"));
    f.Choose(1001, QStringLiteral("第一套程序"));
    QCOMPARE(f.Chosen(1013), QStringLiteral("001"));
    QCOMPARE(f.Cell(0, 1), QStringLiteral("10:00:00"));
    QCOMPARE(f.Cell(0, 6), QStringLiteral("03,"));
    // A program change loads the first entry of the new program into the controls, here hour 10
    // and power output 03 from the table.
    QCOMPARE(f.Chosen(1014), QStringLiteral("10"));
    QVERIFY(f.Box(1033)->isChecked());
    QCOMPARE(f.TableEntry(1, 0)[entry_byte::HOUR], std::uint8_t{20});
}

// --- list texts ----------------------------------------------------------------------------------

void Page1Test::listTexts() {
    PageFixture f;
    // Every weekday off, no power, no zone: empty columns 2, 6, 7.
    for (int id = 1018; id <= 1022; ++id) {
        // Ids 1018 to 1022 are Monday to Friday, the only days ticked at the start, so this
        // unticks them all.
        f.Tick(id);
    }
    f.Click(1097);
    QCOMPARE(f.Row(0), (std::array<QString, 7>{"08:00:00", "", "MP3", "单曲播放", "1", "", ""}));

    // All sixteen zones and all days.
    f.Click(1009);
    for (int id = 1017; id <= 1023; ++id) {
        // All seven boxes are off at this point, so one tick each switches every day on.
        f.Tick(id);
    }
    f.Choose(1016, QStringLiteral("59"));
    f.Click(1097);
    QCOMPARE(f.Row(1),
             (std::array<QString, 7>{"08:00:59", "0,1,2,3,4,5,6,", "MP3", "单曲播放", "1", "",
                                     "01,02,03,04,05,06,07,08,09,10,11,12,13,"
                                     "14,15,16,"}));

    // An FM entry on channel 7 with all power outputs.
    f.Click(1009);
    f.Click(1008);
    f.Choose(1024, QStringLiteral("FM"));
    f.Type(1026, QStringLiteral("7"));
    f.Choose(1014, QStringLiteral("23"));
    f.Choose(1015, QStringLiteral("45"));
    f.Click(1097);
    QCOMPARE(f.Row(2), (std::array<QString, 7>{"23:45:59", "0,1,2,3,4,5,6,", "FM", "单曲播放", "7",
                                               "01,02,03,04,", ""}));
    // The other commands by name.
    f.Choose(1024, QStringLiteral("MP3"));
    for (const char* command : {"循序播放", "单曲循环", "全部循环"}) {
        // The command is chosen after the type, because a change of type puts it back to "单曲播放".
        // Each add steps on, so the three entries land in rows 3, 4 and 5.
        f.Choose(1025, QString::fromUtf8(command));
        f.Click(1097);
    }
    QCOMPARE(f.Row(3)[3], QStringLiteral("循序播放"));
    QCOMPARE(f.Row(4)[3], QStringLiteral("单曲循环"));
    QCOMPARE(f.Row(5)[3], QStringLiteral("全部循环"));
    QCOMPARE(f.Row(5)[4], QStringLiteral("1"));
}

void Page1Test::offReplacesAnMp3Row() {
    PageFixture f;
    f.Type(1026, QStringLiteral("12"));
    f.Click(1097);
    QCOMPARE(f.Row(0)[4], QStringLiteral("12"));
    // The first add has moved the selector to "002". Choosing "001" again makes the second add
    // replace the entry, and its command and track texts must vanish from the row.
    f.Choose(1013, QStringLiteral("001"));
    f.Choose(1024, QStringLiteral("关闭"));
    f.Click(1097);
    QCOMPARE(f.Row(0), (std::array<QString, 7>{"08:00:00", "1,2,3,4,5,", "关闭", "", "", "", ""}));
}

// --- the click rule
// --------------------------------------------------------------------------------

void Page1Test::clickRuleLastSelectedRowWins() {
    PageFixture f;
    f.Choose(1013, QStringLiteral("003"));
    f.Choose(1014, QStringLiteral("03"));
    f.Click(1097);
    f.Choose(1013, QStringLiteral("010"));
    f.Choose(1014, QStringLiteral("10"));
    f.Tick(1034);
    f.Click(1097);
    // An hour that neither entry has, so that each load below is visible in the selector.
    f.Choose(1014, QStringLiteral("00"));

    // Rows count from 0 and sequence numbers from 1, so row 2 is entry "003" and row 9 is entry
    // "010".
    f.ClickRow(2);
    QCOMPARE(f.Chosen(1013), QStringLiteral("003"));
    QCOMPARE(f.Chosen(1014), QStringLiteral("03"));
    QVERIFY(!f.Box(1034)->isChecked());
    f.ClickRow(9, Qt::ControlModifier);
    QCOMPARE(f.List()->selectionModel()->selectedRows().size(), 2);
    QCOMPARE(f.Chosen(1013), QStringLiteral("010"));
    QCOMPARE(f.Chosen(1014), QStringLiteral("10"));
    QVERIFY(f.Box(1034)->isChecked());

    // The highest selected row wins even when the click lands on the lower one.
    f.ClickRow(9);
    // Repeats the selection in the other order. The click lands on row 2, yet entry "010" must be
    // loaded: the page goes by the selection and not by the clicked row.
    f.ClickRow(2, Qt::ControlModifier);
    QCOMPARE(f.List()->selectionModel()->selectedRows().size(), 2);
    QCOMPARE(f.Chosen(1013), QStringLiteral("010"));
    QCOMPARE(f.Chosen(1014), QStringLiteral("10"));
}

void Page1Test::clickOnEntryNotInUseLoadsDefault() {
    PageFixture f;
    f.Choose(1014, QStringLiteral("17"));
    f.Choose(1015, QStringLiteral("18"));
    f.Choose(1016, QStringLiteral("19"));
    f.Tick(1017);
    f.Tick(1018);
    f.Choose(1024, QStringLiteral("FM"));
    f.Type(1026, QStringLiteral("9"));
    // With the type, the times and two weekdays changed above, this moves the power outputs off
    // their default too, and the next line ticks zone 1070 - 1063 = 07. The checks below would
    // otherwise pass without a load.
    f.Click(1008);
    f.Tick(1070);
    f.ClickRow(40);
    QCOMPARE(f.Chosen(1013), QStringLiteral("041"));
    QCOMPARE(f.Chosen(1014), QStringLiteral("08"));
    QCOMPARE(f.Chosen(1015), QStringLiteral("00"));
    QCOMPARE(f.Chosen(1016), QStringLiteral("00"));
    for (int day = 0; day < 7; ++day) {
        QCOMPARE(f.Box(1017 + day)->isChecked(), day >= 1 && day <= 5);
    }
    QCOMPARE(f.Chosen(1024), QStringLiteral("MP3"));
    QCOMPARE(f.Chosen(1025), QStringLiteral("单曲播放"));
    QVERIFY(f.Selector(1025)->isEnabled());
    QCOMPARE(f.Edit(1026)->text(), QStringLiteral("001"));
    for (int id = 1031; id <= 1034; ++id) {
        QVERIFY(!f.Box(id)->isChecked());
    }
    for (int id = 1064; id <= 1079; ++id) {
        QVERIFY(!f.Box(id)->isChecked());
    }
    // Loading the default fills the controls only; the entry stays unused until the operator adds
    // it.
    QCOMPARE(f.Row(40), EMPTY_ROW);
}

void Page1Test::clickLeavingNoSelectionChangesNothing() {
    PageFixture f;
    f.ClickRow(5);
    QCOMPARE(f.Chosen(1013), QStringLiteral("006"));
    // Sets a sequence number and an hour that differ from row 5 and its default "08", so a load by
    // the next click would show.
    f.Choose(1013, QStringLiteral("020"));
    f.Choose(1014, QStringLiteral("21"));
    // A control-click on the only selected row deselects it.
    f.ClickRow(5, Qt::ControlModifier);
    QVERIFY(f.List()->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(f.Chosen(1013), QStringLiteral("020"));
    QCOMPARE(f.Chosen(1014), QStringLiteral("21"));
}

void Page1Test::keyboardSelectionLoadsNothing() {
    PageFixture f;
    f.Choose(1013, QStringLiteral("004"));
    f.Click(1097);  // 004 in use, now at 005
    f.ClickRow(1);
    QCOMPARE(f.Chosen(1013), QStringLiteral("002"));
    f.Choose(1014, QStringLiteral("22"));
    QTableWidget* list = f.List();
    list->setFocus();
    // Two steps down lead from row 1 to row 3, entry "004", which is in use. If the keyboard
    // loaded entries, the selectors would show "004" and "08".
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->selectionModel()->selectedRows().value(0).row(), 3);
    QCOMPARE(f.Chosen(1013), QStringLiteral("002"));
    QCOMPARE(f.Chosen(1014), QStringLiteral("22"));
}

void Page1Test::choosingASequenceNumberLoadsNothing() {
    PageFixture f;
    f.Choose(1014, QStringLiteral("15"));
    f.Tick(1032);
    f.Click(1097);  // 001 in use
    // The stored entry 001 has hour 15. With 16 in the selector, choosing "001" would show 15 if
    // it loaded the entry.
    f.Choose(1014, QStringLiteral("16"));
    f.Choose(1013, QStringLiteral("001"));
    QCOMPARE(f.Chosen(1014), QStringLiteral("16"));
    f.Choose(1013, QStringLiteral("060"));
    QCOMPARE(f.Chosen(1014), QStringLiteral("16"));
    QVERIFY(f.Box(1032)->isChecked());
}

void Page1Test::pagesOwnWritesRunNoHandler() {
    PageFixture f;
    // An FM entry above 48 read from a file: loading it is the page's own write and runs no check.
    PutEntry(f.dlg->m_table, 0, 6, 9, 30, 0, TYPE_FM, CMD_SINGLE, 200, 0);
    // Program 1 is chosen already, but taking it again still makes the page read the table, and
    // this brings the entry written above into the list.
    f.Choose(1001, QStringLiteral("第一套程序"));
    QCOMPARE(f.Row(6)[4], QStringLiteral("200"));
    f.ClickRow(6);
    // The same number typed by hand would raise the message and be replaced by "001"; loaded from
    // the table it stays, as 200 is above 48 but is not the operator's input.
    QCOMPARE(f.Edit(1026)->text(), QStringLiteral("200"));
    QCOMPARE(f.Chosen(1024), QStringLiteral("FM"));
    QVERIFY(f.services.messages.empty());
    // Nor does the program change's own choice of "001" reload anything twice or reset the type.
    QCOMPARE(f.Chosen(1013), QStringLiteral("007"));
}

void Page1Test::outOfListFieldsAreShownWithoutChoice() {
    PageFixture f;
    // Hour 30, minute 61, second 250, type 9 and command 7 have no item in their selectors. Track
    // 321 is an ordinary number and goes into the edit.
    PutEntry(f.dlg->m_table, 0, 4, 30, 61, 250, 9, 7, 0, 321);
    f.Choose(1001, QStringLiteral("第一套程序"));
    QCOMPARE(f.Row(4)[0], QStringLiteral("30:61:250"));
    QCOMPARE(f.Row(4)[2], QStringLiteral("9"));
    QCOMPARE(f.Row(4)[3], QStringLiteral("7"));
    QCOMPARE(f.Row(4)[4], QStringLiteral("321"));
    f.ClickRow(4);
    for (int id : {1014, 1015, 1016, 1024, 1025}) {
        // Index -1 leaves the selector blank, so the page does not show a wrong item for a number
        // it cannot name.
        QCOMPARE(f.Selector(id)->currentIndex(), -1);
        QCOMPARE(f.Chosen(id), QString());
    }
    QCOMPARE(f.Edit(1026)->text(), QStringLiteral("321"));
    // Type 9 is neither "FM" nor "关闭", so the first edit and the command selector stay open as
    // they are for "MP3".
    QVERIFY(f.Edit(1026)->isEnabled());
    QVERIFY(f.Selector(1025)->isEnabled());

    // Adding it elsewhere keeps the numbers no item names.
    f.Choose(1013, QStringLiteral("006"));
    f.Click(1097);
    const EditorEntry& copy = f.page->Entries()[5];
    QCOMPARE(copy.hour, std::uint8_t{30});
    QCOMPARE(copy.minute, std::uint8_t{61});
    QCOMPARE(copy.second, std::uint8_t{250});
    QCOMPARE(copy.type, std::uint8_t{9});
    QCOMPARE(copy.command, std::uint8_t{7});
    QCOMPARE(copy.tracks[0], std::uint16_t{321});
    // The list texts agree as well, so such an entry passes through the controls without a change.
    QCOMPARE(f.Row(5), f.Row(4));

    // A field the operator then chooses is taken from its selector.
    f.Choose(1014, QStringLiteral("12"));
    f.Choose(1024, QStringLiteral("MP3"));
    f.Click(1097);
    QCOMPARE(f.page->Entries()[6].hour, std::uint8_t{12});
    // Only the fields chosen since the load change: the minute selector was not touched and is
    // still blank, so 61 is kept.
    QCOMPARE(f.page->Entries()[6].minute, std::uint8_t{61});
    QCOMPARE(f.page->Entries()[6].type, std::uint8_t{TYPE_MP3});
    // Command 7 is gone because choosing a type also sets the command back to single play.
    QCOMPARE(f.page->Entries()[6].command, std::uint8_t{CMD_SINGLE});
    QVERIFY(f.services.messages.empty());

    // Loading an entry within the lists chooses every selector again.
    f.ClickRow(6);
    QCOMPARE(f.Chosen(1014), QStringLiteral("12"));
    // The entry just added still has minute 61, so this selector is blank again while the hour has
    // a choice.
    QCOMPARE(f.Selector(1015)->currentIndex(), -1);
    f.ClickRow(50);
    QCOMPARE(f.Chosen(1015), QStringLiteral("00"));
    QCOMPARE(f.Chosen(1024), QStringLiteral("MP3"));
}

// --- keyboard, accessibility, layout ------------------------------------------------------------

void Page1Test::enterDoesNothing() {
    PageFixture f;
    const QByteArray before(reinterpret_cast<const char*>(f.dlg->m_table.bytes), TABLE_SIZE);
    for (int id : {1097, 1100, 1102, 1101, 1104, 1008}) {
        QPushButton* button = f.Button(id);
        button->setFocus();
        // Qt dialogs can take Enter as a click on the focused push button. Focusing each button
        // first tests the case in which that would add, delete, save, open or download.
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter);
    }
    QLineEdit* edit = f.Edit(1026);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(f.Selector(1013), Qt::Key_Return);
    QTest::keyClick(f.page, Qt::Key_Enter);

    // Enter can also accept and close a Qt dialog, so the window and the page must both still be
    // visible.
    QVERIFY(f.dlg->isVisible());
    QVERIFY(f.page->isVisible());
    QCOMPARE(f.Button(1008)->text(), QStringLiteral("全开"));
    QCOMPARE(f.Chosen(1013), QStringLiteral("001"));
    QCOMPARE(f.Row(0), EMPTY_ROW);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.dlg->m_table.bytes), TABLE_SIZE), before);
    QVERIFY(f.services.messages.empty());
    // No path was asked for, so neither "保存" nor "打开" ran.
    QVERIFY(f.services.savePaths.empty() && f.services.openPaths.empty());
    QVERIFY(!f.dlg->IsBusy());
}

void Page1Test::downloadAsksTheWindow() {
    PageFixture f;
    f.Click(1097);
    // Taken after the add, so it includes the new entry and shows that a download leaves the table
    // as it is.
    const QByteArray before(reinterpret_cast<const char*>(f.dlg->m_table.bytes), TABLE_SIZE);
    f.Click(1104);
    // The window either started the transfer or told the operator why it could not (no port in
    // this environment); the page itself changes nothing.
    QVERIFY(f.dlg->IsBusy() || !f.services.messages.empty());
    QCOMPARE(f.Cell(0, 1), QStringLiteral("08:00:00"));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.dlg->m_table.bytes), TABLE_SIZE), before);
}

void Page1Test::accessibleNames() {
    PageFixture f;
    // Every control with an id is named for screen readers and automation.
    int named = 0;
    for (QWidget* control : f.page->findChildren<QWidget*>()) {
        bool isId = false;
        const int id = control->objectName().toInt(&isId);
        // Widgets without a number as their name, such as the inner parts of selectors and of the
        // list, are skipped.
        if (!isId || id < 1000 || id > 1107) {
            continue;
        }
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        ++named;
    }
    // Keeps the loop from passing when controls are missing. The ids are 1001, 1004 to 1006, 1008,
    // 1009, 1011 to 1034, 1063 to 1079, 1096 to 1102, 1104 and 1107, which makes 56. A new control
    // with an id must be added to the count.
    QCOMPARE(named, 56);
    const std::array<std::pair<int, const char*>, 16> names = {{{1001, "程序选择"},
                                                                {1011, "程序拷贝操作"},
                                                                {1004, "到"},
                                                                {1012, "程序删除操作"},
                                                                {1013, "序号"},
                                                                {1014, "时"},
                                                                {1015, "分"},
                                                                {1016, "秒"},
                                                                {1024, "节目类型"},
                                                                {1025, "控制命令"},
                                                                {1026, "曲目/FM频道 1"},
                                                                {1029, "曲目/FM频道 5"},
                                                                {1097, "添加"},
                                                                {1063, "电源开关"},
                                                                {1096, "分区开关"},
                                                                {1017, "周日"}}};
    for (const auto& [id, name] : names) {
        QCOMPARE(f.page->findChild<QWidget*>(QString::number(id))->accessibleName(),
                 QString::fromUtf8(name));
    }
    // Labels point at the control they name; the download's progress names itself.
    const QLabel* progressText = f.page->findChild<QLabel*>(QStringLiteral("downloadProgressText"));
    QVERIFY(progressText != nullptr);
    for (const QLabel* label : f.page->findChildren<QLabel*>()) {
        if (label != progressText) {
            // A buddy ties a label to its control for assistive tools, so a new label on the page
            // needs one too, or this check fails.
            QVERIFY2(label->buddy() != nullptr, qPrintable(label->text()));
        }
    }
    // The bar is named for what it counts; the line above it is read as what it shows, with
    // what it is for as its description.
    QCOMPARE(f.page->findChild<QWidget*>(QStringLiteral("downloadProgress"))->accessibleName(),
             QStringLiteral("下载进度"));
    QVERIFY(progressText->accessibleName().isEmpty());
    QCOMPARE(progressText->accessibleDescription(), QStringLiteral("下载进度"));
}

void Page1Test::listLooksLikeTheReportList() {
    PageFixture f;
    QTableWidget* list = f.List();
    for (int column = 0; column < 8; ++column) {
        QCOMPARE(list->horizontalHeaderItem(column)->text(),
                 QString::fromUtf8(LIST_HEADINGS[static_cast<std::size_t>(column)]));
        // Headings and widths come from the shared constants, so a change there must reach the
        // page without a second copy here.
        QCOMPARE(list->columnWidth(column), LIST_WIDTHS[static_cast<std::size_t>(column)]);
    }
    QVERIFY(list->showGrid());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Row r has to stay entry r + 1, because a click turns the row into a sequence number. Sorting
    // would break that.
    QVERIFY(!list->isSortingEnabled());
    QVERIFY(list->item(0, 0)->textAlignment() & Qt::AlignLeft);
    // A Song face where one is installed (the build machines ship AR PL UMing).
    const QString family = f.page->ListFont().family();
    QVERIFY(!family.isEmpty());
    QCOMPARE(list->font().family(), family);
    QCOMPARE(list->font().pixelSize(), 16);
    // QFontInfo reports the font actually used for drawing, while font().family() only repeats the
    // one asked for.
    QVERIFY(QFontInfo(list->font()).family().contains(QLatin1String("Ming"), Qt::CaseInsensitive) ||
            QFontInfo(list->font()).family().contains(QLatin1String("Song"), Qt::CaseInsensitive) ||
            QFontInfo(list->font()).family() == QStringLiteral("宋体"));
    // Double-clicking a cell edits nothing.
    f.ClickRow(0);
    // Uses column 1, the first of the texts. An opened editor or a changed cell would show in row
    // 0, which must stay empty.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualRect(list->model()->index(0, 1)).center());
    QCOMPARE(f.Row(0), EMPTY_ROW);
}

// Every control on the page, boxes and what they hold included, has the window's font and follows
// it when it changes; only the list keeps its own.
void Page1Test::controlsFollowTheWindowsFont() {
    PageFixture f;
    QFont larger = f.dlg->font();
    larger.setPointSize(larger.pointSize() + 3);
    // The list holds copies, so the first font is the one the window had before any setFont.
    // Setting it again tests the starting state, and the larger one tests the change.
    for (const QFont& font : {f.dlg->font(), larger}) {
        f.dlg->setFont(font);
        int checked = 0;
        for (QWidget* w : f.page->findChildren<QWidget*>()) {
            // Leaves out widgets in windows of their own, such as opened pop-up lists, and the
            // list with all its parts, which keeps its own font.
            if (w->window() != f.dlg.get() || w == f.List() || f.List()->isAncestorOf(w)) {
                continue;
            }
            QVERIFY2(w->font().pointSize() == font.pointSize(),
                     qPrintable(QStringLiteral("%1 %2: %3 pt")
                                    .arg(QString::fromLatin1(w->metaObject()->className()),
                                         w->objectName())
                                    .arg(w->font().pointSize())));
            ++checked;
        }
        // Fails if the filter above skipped everything, since the loop would then have tested
        // nothing.
        QVERIFY(checked > 0);
    }
}

void Page1Test::nothingClippedOrOverlapping() {
    PageFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
    const QRect pageRect = f.page->rect();
    // A layout that needs more room than the page has would squeeze its controls, so this is
    // checked before the single controls.
    QVERIFY2(f.page->minimumSizeHint().width() <= f.page->width() &&
                 f.page->minimumSizeHint().height() <= f.page->height(),
             qPrintable(QStringLiteral("page %1x%2 needs %3x%4")
                            .arg(f.page->width())
                            .arg(f.page->height())
                            .arg(f.page->minimumSizeHint().width())
                            .arg(f.page->minimumSizeHint().height())));
    // The page lies inside the tab control, below the tab bar.
    const QRect inTabs(f.page->mapTo(f.dlg->m_tab, QPoint(0, 0)), f.page->size());
    QVERIFY(f.dlg->m_tab->rect().contains(inTabs));

    // The controls the operator sees, with the group boxes around them left out (a group holds
    // its controls) and the inner parts of selectors and of the list left to their owners.
    const auto insideCompound = [&](QWidget* w) {
        // Climbs from the parent up to the page and stops at the first selector or scroll area.
        // The widget itself is not tested, so selectors and the list still count as controls.
        for (QWidget* p = w->parentWidget(); p != nullptr && p != f.page; p = p->parentWidget()) {
            if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractScrollArea*>(p)) {
                return true;
            }
        }
        return false;
    };
    QList<QWidget*> leaves;
    for (QWidget* w : f.page->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                             qobject_cast<QTableWidget*>(w) || qobject_cast<QProgressBar*>(w);
        if (!control || !w->isVisible() || insideCompound(w)) {
            continue;
        }
        leaves << w;
        // Each control lies wholly inside the group that holds it.
        if (auto* group = qobject_cast<QGroupBox*>(w->parentWidget())) {
            QVERIFY2(group->contentsRect().contains(w->geometry()), qPrintable(w->objectName()));
        }
    }
    // The 56 controls with ids, 7 labels, the download's progress text and bar, the file
    // group's "导出", "导入", "比较…" and the file's name, "检查" and "周视图", and the line
    // of what the chosen unit last completed.
    QCOMPARE(leaves.size(), 56 + 7 + 2 + 4 + 2 + 1);
    QList<QRect> rects;
    for (QWidget* w : leaves) {
        // Controls sit in different groups, so their places are mapped to the page before they are
        // compared with each other.
        const QRect r(w->mapTo(f.page, QPoint(0, 0)), w->size());
        const QString name =
            w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
        QVERIFY2(pageRect.contains(r), qPrintable(name));
        const QSize need = NeededSize(w);
        QVERIFY2(w->width() >= need.width() && w->height() >= need.height(),
                 qPrintable(SizeShortfall(name, w, need)));
        if (auto* label = qobject_cast<QLabel*>(w)) {
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
        // A push button's caption fits inside its frame (the toggles are narrower than the
        // style's preferred 80 pixels on purpose); a box shows its whole label.
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            // The margin of 12 pixels is for the two sides together: a caption 30 pixels wide
            // needs a button of at least 42.
            QVERIFY2(
                button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 12,
                qPrintable(button->text()));
        }
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
        }
        rects << r;
    }
    for (qsizetype a = 0; a < rects.size(); ++a) {
        // Starts after a, so each pair is tested once and no control is compared with itself.
        // Index a means the same control in rects and leaves, as both lists are filled in the same
        // order.
        for (qsizetype b = a + 1; b < rects.size(); ++b) {
            QVERIFY2(!rects[a].intersects(rects[b]),
                     qPrintable(leaves[a]->objectName() + QStringLiteral(" / ") +
                                leaves[b]->objectName()));
        }
    }
    // Every group box shows its whole title.
    for (QGroupBox* group : f.page->findChildren<QGroupBox*>()) {
        QVERIFY2(group->width() >= group->minimumSizeHint().width(), qPrintable(group->title()));
        // Measures the title text itself in the group's font and requires it to be strictly
        // narrower than the group.
        QVERIFY2(group->fontMetrics().horizontalAdvance(group->title()) < group->width(),
                 qPrintable(group->title()));
    }
}

QTEST_MAIN(Page1Test)
#include "page1_test.moc"
