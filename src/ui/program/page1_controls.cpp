// Building the program page: its controls with their ids and names, their layout in groups, and
// their start values.
#include <algorithm>
#include <cstring>
#include <vector>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/tarvex_dlg.h"
#include "app/translator.h"
#include "schedule/list_text.h"
#include "ui/program/file_group.h"
#include "ui/program/page1.h"
#include "ui/program/record_line.h"
#include "ui/program/schedule_list.h"
#include "ui/program/schedule_tools.h"

using namespace tarvex;

namespace {

constexpr int TOGGLE_PADDING = 24;  // room for a push button's frame around its caption

constexpr const char* TRACK_LABEL = QT_TRANSLATE_NOOP("CPage1", "曲目/FM频道");
// Ids of the track edits from left to right: tracks 1 to 5 of an entry.
constexpr std::array<int, 5> TRACK_IDS = {1026, 1027, 1030, 1028, 1029};

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

QString Digits(unsigned value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// "00" .. last, or "001" .. last with width 3.
QStringList Numbers(unsigned first, unsigned last, int width) {
    QStringList items;
    for (unsigned n = first; n <= last; ++n) {
        items << Digits(n, width);
    }
    return items;
}

// The names `name` gives for 0 up to `count`, in the window's language.
QStringList Names(std::size_t count, const char* (*name)(std::size_t, Language)) {
    QStringList items;
    for (std::size_t k = 0; k < count; ++k) {
        items << Utf8(name(k, WindowLanguage()));
    }
    return items;
}

QComboBox* MakeSelector(QWidget* parent, int id, const QStringList& items, const QString& name) {
    auto* selector = new QComboBox(parent);
    selector->setObjectName(QString::number(id));
    selector->setEditable(false);
    selector->addItems(items);
    selector->setCurrentIndex(-1);
    selector->setMaxVisibleItems(12);
    // Its items never change, so the default policy sizes it for all of them as well as
    // AdjustToContents would; that one makes each selector build its drop-down list at once,
    // which is a good part of what the window costs to come up.
    selector->setAccessibleName(name);
    return selector;
}

QPushButton* MakeButton(QWidget* parent, int id, const QString& caption, const QString& group) {
    QPushButton* button = CTabPage::NewButton(caption, QString::number(id), parent);
    button->setAccessibleDescription(group);
    return button;
}

QCheckBox* MakeCheck(QWidget* parent, int id, const QString& caption, const QString& group) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::number(id));
    box->setAccessibleName(caption);
    box->setAccessibleDescription(group);
    return box;
}

QLabel* MakeLabel(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// A box is built apart from the page and placed in it once the page's layout is whole. Until
// then it carries the page's font (`font`), so that the controls moved into it keep theirs: a
// change of font makes each selector rebuild its drop-down list, and it would come twice, on the
// way into the box and again on the box's way into the page. The boxes go into `boxes`, to be
// given back to the page's font once placed.
QGroupBox* MakeGroup(const QString& title, QLayout* contents, const QFont& font,
                     std::vector<QGroupBox*>& boxes) {
    auto* group = new QGroupBox(title);
    group->setAccessibleName(title);
    group->setFont(font);
    group->setLayout(contents);
    boxes.push_back(group);
    return group;
}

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

void CPage1::CreateControls() {
    const QStringList programs = Names(PROGRAM_NAMES.size(), ProgramName);
    m_program = MakeSelector(this, 1001, programs, tr("程序选择"));
    m_copyFrom = MakeSelector(this, 1011, programs, tr("程序拷贝操作"));
    m_copyTo = MakeSelector(this, 1004, programs, tr("到"));
    m_copy = MakeButton(this, 1006, tr("拷贝"), tr("程序拷贝操作"));
    m_clearWhich = MakeSelector(this, 1012, programs, tr("程序删除操作"));
    m_clear = MakeButton(this, 1005, tr("删除", "empties a whole program"), tr("程序删除操作"));

    m_sequence = MakeSelector(this, 1013, Numbers(1, ENTRIES_PER_PROGRAM, 3), tr("序号"));
    m_hour = MakeSelector(this, 1014, Numbers(0, 23, 2), tr("时"));
    m_minute = MakeSelector(this, 1015, Numbers(0, 59, 2), tr("分"));
    m_second = MakeSelector(this, 1016, Numbers(0, 59, 2), tr("秒"));
    for (int day = 0; day < 7; ++day) {
        m_weekdays[day] =
            MakeCheck(this, 1017 + day, Utf8(WeekdayName(day, WindowLanguage())), tr("星期选择"));
    }

    m_type = MakeSelector(this, 1024, Names(TYPE_NAMES.size(), TypeName), tr("节目类型"));
    m_command = MakeSelector(this, 1025, Names(COMMAND_NAMES.size(), CommandName), tr("控制命令"));
    for (int t = 0; t < TRACK_EDITS; ++t) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(TRACK_IDS[t]));
        edit->setAccessibleName(QStringLiteral("%1 %2").arg(tr(TRACK_LABEL)).arg(t + 1));
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 8);
        m_tracks[t] = edit;
    }

    m_powerToggle = MakeButton(this, 1008, tr(ALL_ON), tr("电源开关"));
    for (int k = 0; k < POWER_OUTPUTS; ++k) {
        m_power[k] = MakeCheck(this, 1031 + k, Digits(k + 1, 2), tr("电源开关"));
    }
    m_powerCount = MakeSelector(this, 1063, Numbers(0, POWER_OUTPUTS, 2), tr("电源开关"));
    m_zoneToggle = MakeButton(this, 1009, tr(ALL_ON), tr("分区开关"));
    for (int k = 0; k < ZONES; ++k) {
        m_zones[k] = MakeCheck(this, 1064 + k, Digits(k + 1, 2), tr("分区开关"));
    }
    m_zoneCount = MakeSelector(this, 1096, Numbers(0, ZONES, 2), tr("分区开关"));

    m_add = MakeButton(this, 1097, tr("添加"), tr("列表操作"));
    m_moveUp = MakeButton(this, 1099, tr("上移"), tr("列表操作"));
    m_moveDown = MakeButton(this, 1098, tr("下移"), tr("列表操作"));
    m_delete = MakeButton(this, 1100, tr("删除", "removes the chosen entry"), tr("列表操作"));
    m_save = MakeButton(this, 1102, tr("保存"), tr("文件操作"));
    m_open = MakeButton(this, 1101, tr("打开"), tr("文件操作"));
    m_download = MakeButton(this, 1104, tr("下载"), tr("联机操作"));
    m_cancel = MakeButton(this, 0, tr("取消"), tr("联机操作"));
    m_cancel->setObjectName(QStringLiteral("cancelTransfer"));
    // Shown only while a transfer runs; its place is kept, so nothing moves when it comes.
    QSizePolicy keepPlace = m_cancel->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_cancel->setSizePolicy(keepPlace);
    m_cancel->hide();

    m_progress = std::make_unique<CTransferProgress>(this);

    m_listFont = CScheduleList::ListFont();
    m_list = new CScheduleList(m_listFont, this);
    m_list->setObjectName(QStringLiteral("1107"));
    m_list->setAccessibleName(tr("程序列表"));
}

void CPage1::LayOutControls() {
    std::vector<QGroupBox*> boxes;
    const auto group = [&](const QString& title, QLayout* contents) {
        return MakeGroup(title, contents, font(), boxes);
    };
    auto* top = new QHBoxLayout;
    top->addWidget(group(tr("程序选择"), Row({m_program})));
    top->addWidget(group(tr("程序拷贝操作"),
                         Row({m_copyFrom, MakeLabel(tr("到"), m_copyTo), m_copyTo, m_copy})));
    top->addWidget(group(tr("程序删除操作"), Row({m_clearWhich, m_clear})));
    m_tools = new CScheduleTools(m_dlg, *m_program, this);
    connect(this, &CPage1::ListRefreshed, m_tools, &CScheduleTools::ScheduleChanged);
    connect(m_tools, &CScheduleTools::EntryChosen, this, &CPage1::ShowEntry);
    top->addWidget(m_tools);
    top->addStretch(1);

    auto* time = Row({m_hour, MakeLabel(tr("时"), m_hour), m_minute, MakeLabel(tr("分"), m_minute),
                      m_second, MakeLabel(tr("秒"), m_second)});
    auto* week = Row({});
    for (QCheckBox* day : m_weekdays) {
        week->addWidget(day);
    }
    auto* when = new QHBoxLayout;
    when->addWidget(group(tr("序号"), Row({m_sequence})));
    when->addWidget(group(tr("定时时间设置"), time));
    when->addWidget(group(tr("星期选择"), week), 1);

    auto* play =
        Row({MakeLabel(tr("节目类型"), m_type), m_type, MakeLabel(tr("控制命令"), m_command),
             m_command, MakeLabel(tr(TRACK_LABEL), m_tracks[0])});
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
        const int caption = std::max(toggle->fontMetrics().horizontalAdvance(tr(ALL_ON)),
                                     toggle->fontMetrics().horizontalAdvance(tr(ALL_OFF)));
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
    device->addWidget(group(tr("电源开关"), power));
    device->addWidget(group(tr("分区开关"), zones));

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
    actions->addWidget(group(tr("列表操作"), listActions));
    m_fileGroup = new CFileGroup(m_dlg, m_save, m_open);
    actions->addWidget(m_fileGroup);
    auto* transfer = Row({m_download, m_cancel});
    transfer->addLayout(m_progress->MakeLayout(), 1);
    auto* online = new QVBoxLayout;
    online->setContentsMargins(0, 0, 0, 0);
    online->setSpacing(1);
    online->addLayout(transfer);
    auto* recordLine = new CRecordLine(m_dlg, this);
    recordLine->setBuddy(m_download);  // what the last download of the chosen unit was
    online->addWidget(recordLine);
    actions->addWidget(group(tr("联机操作"), online), 1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(2);
    page->addLayout(top);
    page->addLayout(when);
    page->addWidget(group(tr("设备控制"), device));
    page->addLayout(actions);
    page->addWidget(m_list, 1);
    // Placed: from here on the boxes follow the page's font, as every other control does.
    for (QGroupBox* box : boxes) {
        box->setFont(QFont());
    }
}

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
    m_powerAllOn = false;
    m_zoneAllOn = false;

    std::memset(m_entries.data(), 0, sizeof m_entries);
}
