// Building the program page: its controls with their ids and names, their layout in groups, and
// their start values.
#include <algorithm>
#include <cstring>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "schedule/list_text.h"
#include "ui/file_group.h"
#include "ui/page1.h"
#include "ui/schedule_list.h"
#include "ui/schedule_tools.h"

using namespace tarvex;

namespace {

constexpr int TOGGLE_PADDING = 24;  // room for a push button's frame around its caption

constexpr const char* TRACK_LABEL = "曲目/FM频道";
// Ids of the track edits from left to right: tracks 1 to 5 of an entry.
constexpr std::array<int, 5> TRACK_IDS = {1026, 1027, 1030, 1028, 1029};

// Chinese captions held as plain char arrays must pass through here; the explicit UTF-8 decoding
// turns their bytes into the right characters.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The width is a minimum, filled with zeros on the left: Digits(7, 2) gives "07" and Digits(7, 3)
// gives "007", while Digits(123, 2) stays "123" and is not cut.
QString Digits(unsigned value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// "00" .. last, or "001" .. last with width 3.
QStringList Numbers(unsigned first, unsigned last, int width) {
    QStringList items;
    // The end is included, so Numbers(0, 23, 2) gives 24 items and an item's index is its number.
    // With first = 1 the index is one less: "001" stands at index 0. The end must stay below the
    // largest unsigned value, or n would wrap round and the loop would not finish.
    for (unsigned n = first; n <= last; ++n) {
        items << Digits(n, width);
    }
    return items;
}

// Takes any range of C strings and keeps its order, so an index in a selector filled from it is
// also the index in the name table.
QStringList Names(const auto& names) {
    QStringList items;
    for (const char* name : names) {
        items << Utf8(name);
    }
    return items;
}

QComboBox* MakeSelector(QWidget* parent, int id, const QStringList& items, const QString& name) {
    auto* selector = new QComboBox(parent);
    selector->setObjectName(QString::number(id));
    selector->setEditable(false);
    selector->addItems(items);
    // Filling an empty combo box that is not editable makes its first item current. Going back to
    // -1 leaves the selector blank until a start value is set.
    selector->setCurrentIndex(-1);
    selector->setMaxVisibleItems(12);
    selector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    selector->setAccessibleName(name);
    return selector;
}

QPushButton* MakeButton(QWidget* parent, int id, const QString& caption, const QString& group) {
    QPushButton* button = CTabPage::NewButton(caption, QString::number(id), parent);
    button->setAccessibleDescription(group);
    return button;
}

// The caption alone can be ambiguous to a screen reader, as power outputs and zones both have a
// box "01"; the group name in the description tells them apart.
QCheckBox* MakeCheck(QWidget* parent, int id, const QString& caption, const QString& group) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::number(id));
    box->setAccessibleName(caption);
    box->setAccessibleDescription(group);
    return box;
}

// The label starts without a parent. It gets one when the row that holds it is installed on a
// widget, so a label made here must end up in a layout.
QLabel* MakeLabel(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// Installing the layout makes the group the parent of the widgets in it, so controls created with
// the page as parent become children of their group box. The layout passed in must not be
// installed on a widget or nested in another layout already.
QGroupBox* MakeGroup(const QString& title, QLayout* contents) {
    auto* group = new QGroupBox(title);
    group->setAccessibleName(title);
    group->setLayout(contents);
    return group;
}

// Widgets stand from left to right in the order of the list. An empty list gives a bare row with
// the same margins and spacing, which the caller fills in a loop, as for the weekdays.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 2, 6, 4);
    row->setSpacing(4);
    for (QWidget* widget : widgets) {
        row->addWidget(widget);
    }
    return row;
}

}  // namespace

// Must run before LayOutControls and InitialiseControls, which use the pointers set here. The
// object name of a control is its id as decimal text, so the ids must stay unique on the page.
void CPage1::CreateControls() {
    const QStringList programs = Names(PROGRAM_NAMES);
    m_program = MakeSelector(this, 1001, programs, QStringLiteral("程序选择"));
    m_copyFrom = MakeSelector(this, 1011, programs, QStringLiteral("程序拷贝操作"));
    m_copyTo = MakeSelector(this, 1004, programs, QStringLiteral("到"));
    m_copy = MakeButton(this, 1006, QStringLiteral("拷贝"), QStringLiteral("程序拷贝操作"));
    m_clearWhich = MakeSelector(this, 1012, programs, QStringLiteral("程序删除操作"));
    m_clear = MakeButton(this, 1005, QStringLiteral("删除"), QStringLiteral("程序删除操作"));

    m_sequence =
        MakeSelector(this, 1013, Numbers(1, ENTRIES_PER_PROGRAM, 3), QStringLiteral("序号"));
    m_hour = MakeSelector(this, 1014, Numbers(0, 23, 2), QStringLiteral("时"));
    m_minute = MakeSelector(this, 1015, Numbers(0, 59, 2), QStringLiteral("分"));
    m_second = MakeSelector(this, 1016, Numbers(0, 59, 2), QStringLiteral("秒"));
    // Seven boxes take the ids 1017 to 1023, directly below the type selector's 1024.
    for (int day = 0; day < 7; ++day) {
        m_weekdays[day] =
            MakeCheck(this, 1017 + day, Utf8(WEEKDAY_NAMES[day]), QStringLiteral("星期选择"));
    }

    m_type = MakeSelector(this, 1024, Names(TYPE_NAMES), QStringLiteral("节目类型"));
    m_command = MakeSelector(this, 1025, Names(COMMAND_NAMES), QStringLiteral("控制命令"));
    for (int t = 0; t < TRACK_EDITS; ++t) {
        auto* edit = new QLineEdit(this);
        // The ids do not rise with the tracks: t = 2 gives "1030" and t = 3 gives "1028". The
        // table decides, and 1026 + t would swap the edits.
        edit->setObjectName(QString::number(TRACK_IDS[t]));
        edit->setAccessibleName(QStringLiteral("%1 %2").arg(Utf8(TRACK_LABEL)).arg(t + 1));
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 8);
        m_tracks[t] = edit;
    }

    m_powerToggle = MakeButton(this, 1008, Utf8(ALL_ON), QStringLiteral("电源开关"));
    for (int k = 0; k < POWER_OUTPUTS; ++k) {
        m_power[k] = MakeCheck(this, 1031 + k, Digits(k + 1, 2), QStringLiteral("电源开关"));
    }
    // The list runs from "00" up to the number of outputs itself, one item more than there are
    // outputs. That makes the index equal to the count, which InitialiseControls relies on when it
    // passes POWER_OUTPUTS as an index.
    m_powerCount =
        MakeSelector(this, 1063, Numbers(0, POWER_OUTPUTS, 2), QStringLiteral("电源开关"));
    m_zoneToggle = MakeButton(this, 1009, Utf8(ALL_ON), QStringLiteral("分区开关"));
    for (int k = 0; k < ZONES; ++k) {
        m_zones[k] = MakeCheck(this, 1064 + k, Digits(k + 1, 2), QStringLiteral("分区开关"));
    }
    m_zoneCount = MakeSelector(this, 1096, Numbers(0, ZONES, 2), QStringLiteral("分区开关"));

    m_add = MakeButton(this, 1097, QStringLiteral("添加"), QStringLiteral("列表操作"));
    m_moveUp = MakeButton(this, 1099, QStringLiteral("上移"), QStringLiteral("列表操作"));
    m_moveDown = MakeButton(this, 1098, QStringLiteral("下移"), QStringLiteral("列表操作"));
    m_delete = MakeButton(this, 1100, QStringLiteral("删除"), QStringLiteral("列表操作"));
    m_save = MakeButton(this, 1102, QStringLiteral("保存"), QStringLiteral("文件操作"));
    m_open = MakeButton(this, 1101, QStringLiteral("打开"), QStringLiteral("文件操作"));
    m_download = MakeButton(this, 1104, QStringLiteral("下载"), QStringLiteral("联机操作"));
    // This button has no numeric id: the 0 only fills the parameter, and the name it leads to is
    // replaced on the next line.
    m_cancel = MakeButton(this, 0, QStringLiteral("取消"), QStringLiteral("联机操作"));
    m_cancel->setObjectName(QStringLiteral("cancelTransfer"));
    // Shown only while a transfer runs; its place is kept, so nothing moves when it comes.
    QSizePolicy keepPlace = m_cancel->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_cancel->setSizePolicy(keepPlace);
    m_cancel->hide();

    // Has to exist before LayOutControls, which asks it for the layout placed beside the transfer
    // buttons.
    m_progress = std::make_unique<CTransferProgress>(this);

    m_listFont = CScheduleList::ListFont();
    m_list = new CScheduleList(m_listFont, this);
    m_list->setObjectName(QStringLiteral("1107"));
    m_list->setAccessibleName(QStringLiteral("程序列表"));
}

void CPage1::LayOutControls() {
    auto* top = new QHBoxLayout;
    top->addWidget(MakeGroup(QStringLiteral("程序选择"), Row({m_program})));
    top->addWidget(
        MakeGroup(QStringLiteral("程序拷贝操作"),
                  Row({m_copyFrom, MakeLabel(QStringLiteral("到"), m_copyTo), m_copyTo, m_copy})));
    top->addWidget(MakeGroup(QStringLiteral("程序删除操作"), Row({m_clearWhich, m_clear})));
    top->addWidget(new CScheduleTools(*this, m_dlg, this));
    top->addStretch(1);

    auto* time = Row({m_hour, MakeLabel(QStringLiteral("时"), m_hour), m_minute,
                      MakeLabel(QStringLiteral("分"), m_minute), m_second,
                      MakeLabel(QStringLiteral("秒"), m_second)});
    auto* week = Row({});
    for (QCheckBox* day : m_weekdays) {
        week->addWidget(day);
    }
    auto* when = new QHBoxLayout;
    when->addWidget(MakeGroup(QStringLiteral("序号"), Row({m_sequence})));
    when->addWidget(MakeGroup(QStringLiteral("定时时间设置"), time));
    when->addWidget(MakeGroup(QStringLiteral("星期选择"), week), 1);

    // One label serves all the track edits, but a label has a single buddy, so it is tied to the
    // first edit.
    auto* play = Row({MakeLabel(QStringLiteral("节目类型"), m_type), m_type,
                      MakeLabel(QStringLiteral("控制命令"), m_command), m_command,
                      MakeLabel(Utf8(TRACK_LABEL), m_tracks[0])});
    // The row lies directly in the device box, which has margins of its own; the usual row margins
    // would be added to those.
    play->setContentsMargins(0, 0, 0, 0);
    for (QLineEdit* edit : m_tracks) {
        play->addWidget(edit, 1);
    }
    auto* power = Row({m_powerToggle});
    for (QCheckBox* box : m_power) {
        power->addWidget(box);
    }
    power->addStretch(1);
    power->addWidget(m_powerCount);
    // Sixteen boxes in one row fill the window: the row packs its boxes closely and the toggle
    // buttons are only as wide as their longer caption, "全开" or "全关", needs.
    for (QPushButton* toggle : {m_powerToggle, m_zoneToggle}) {
        // Measuring both captions keeps the width fixed when the button changes from one to the
        // other. If they measured 26 and 28 pixels, both buttons would be 28 + 24 = 52 wide.
        const int caption = std::max(toggle->fontMetrics().horizontalAdvance(Utf8(ALL_ON)),
                                     toggle->fontMetrics().horizontalAdvance(Utf8(ALL_OFF)));
        toggle->setFixedWidth(caption + TOGGLE_PADDING);
    }
    auto* zones = Row({m_zoneToggle});
    zones->setContentsMargins(3, 2, 3, 4);
    zones->setSpacing(1);
    for (QCheckBox* box : m_zones) {
        zones->addWidget(box);
    }
    zones->addStretch(1);
    zones->addWidget(m_zoneCount);
    auto* device = new QVBoxLayout;
    device->setContentsMargins(2, 2, 2, 4);
    device->setSpacing(2);
    device->addLayout(play);
    device->addWidget(MakeGroup(QStringLiteral("电源开关"), power));
    device->addWidget(MakeGroup(QStringLiteral("分区开关"), zones));

    // The list's buttons in two rows, as the file group's, so that the row of action groups keeps
    // to the classic window width on a Latin desktop: "添加" over "删除", "上移" over "下移".
    auto* listActions = new QGridLayout;
    listActions->setContentsMargins(6, 2, 6, 2);
    listActions->setHorizontalSpacing(4);
    listActions->setVerticalSpacing(1);
    listActions->addWidget(m_add, 0, 0);
    listActions->addWidget(m_delete, 1, 0);
    listActions->addWidget(m_moveUp, 0, 1);
    listActions->addWidget(m_moveDown, 1, 1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(MakeGroup(QStringLiteral("列表操作"), listActions));
    // The file group receives the save and open buttons ready made, so they are not put in any row
    // here.
    m_fileGroup = new CFileGroup(m_dlg, m_save, m_open);
    actions->addWidget(m_fileGroup);
    auto* online = Row({m_download, m_cancel});
    online->addLayout(m_progress->MakeLayout(), 1);
    actions->addWidget(MakeGroup(QStringLiteral("联机操作"), online), 1);

    // Constructing the layout on the page installs it. The group boxes collected so far have no
    // parent, and get the page as theirs when their rows are added below.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(2);
    page->addLayout(top);
    page->addLayout(when);
    page->addWidget(MakeGroup(QStringLiteral("设备控制"), device));
    page->addLayout(actions);
    // The list alone has a stretch factor in this column, so extra window height goes to it and
    // the groups above keep theirs.
    page->addWidget(m_list, 1);
}

// Needs the filled selectors from CreateControls, since setting an index in an empty combo box
// chooses nothing.
void CPage1::InitialiseControls() {
    m_program->setCurrentIndex(0);
    m_sequence->setCurrentIndex(0);
    // The entry controls start as the default entry shows: the one an entry not in use loads.
    m_held = DefaultEditorEntry();
    ShowControls(EntryToControls(m_held));

    // The counts stay fixed: the unit always has 4 outputs and 16 zones.
    m_powerCount->setCurrentIndex(POWER_OUTPUTS);
    m_powerCount->setEnabled(false);
    m_zoneCount->setCurrentIndex(ZONES);
    m_zoneCount->setEnabled(false);
    // Both flags match the "all on" caption that CreateControls gave the toggle buttons; flag and
    // caption must change together.
    m_powerAllOn = false;
    m_zoneAllOn = false;

    // The size is right only while m_entries holds its elements inside itself, as a std::array
    // does. With a std::vector, sizeof would give the size of the vector object and not of its
    // elements.
    std::memset(m_entries.data(), 0, sizeof m_entries);
}
