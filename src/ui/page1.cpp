#include "ui/page1.h"

#include <algorithm>
#include <cstring>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "app/tarvex_dlg.h"
#include "link/frame.h"
#include "link/transfer.h"
#include "schedule/entry_controls.h"
#include "schedule/list_text.h"
#include "ui/schedule_list.h"

using namespace tarvex;

namespace {

constexpr int LAST_INDEX = static_cast<int>(ENTRIES_PER_PROGRAM) - 1;  // "099"
constexpr int POWER_OUTPUTS = 4;
constexpr int ZONES = 16;
constexpr std::uint16_t FM_CHANNEL_MAX = 48;
constexpr int TOGGLE_PADDING = 24;  // room for a push button's frame around its caption

constexpr const char* FM_TOO_HIGH = "ＦＭ频道不允许大于48！";
constexpr const char* ALL_ON = "全开";
constexpr const char* ALL_OFF = "全关";
constexpr const char* TRACK_LABEL = "曲目/FM频道";
constexpr std::array<const char*, 7> WEEKDAY_NAMES = {"周日", "周一", "周二", "周三",
                                                      "周四", "周五", "周六"};
// Ids of the track edits from left to right: tracks 1 to 5 of an entry.
constexpr std::array<int, 5> TRACK_IDS = {1026, 1027, 1030, 1028, 1029};

// The hour selector's start value, also the default entry's hour.
constexpr int START_HOUR = 8;

constexpr int BAR_BLOCKS = static_cast<int>(DOWNLOAD_BLOCKS);  // the bar's range, 0 to 40
// The widest resend count the progress bar is sized for; a longer storm still shows, cut short.
constexpr unsigned WIDEST_RESENDS = 99;

constexpr const char* PROGRESS_IDLE = "就绪";
constexpr const char* PROGRESS_CONNECTING = "联机…";
constexpr const char* PROGRESS_CLOCK = "校时…";
constexpr const char* PROGRESS_CANCELLED = "已取消";
constexpr const char* PROGRESS_DOWNLOAD_INCOMPLETE = "下载未完成";
constexpr const char* PROGRESS_CLOCK_INCOMPLETE = "校时未完成";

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

QStringList Names(const auto& names) {
    QStringList items;
    for (const char* name : names) {
        items << Utf8(name);
    }
    return items;
}

// The number a track text stands for: the decimal number at its start after optional blanks and
// a sign, reduced to its low 16 bits; a text without digits gives 0 and "-1" gives 65535.
std::uint16_t NumericValue(const QString& text) {
    qsizetype at = 0;
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    while (at < text.size() && blank(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    // Arithmetic modulo 2^16 keeps exactly the low 16 bits of however long a number is typed.
    std::uint16_t value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = static_cast<std::uint16_t>(value * 10u + (text[at].unicode() - u'0'));
    }
    return negative ? static_cast<std::uint16_t>(0u - value) : value;
}

// "第2套程序 第3/10块": the program and block a download is sending.
QString BlockStep(unsigned program, unsigned block) {
    return QStringLiteral("第%1套程序 第%2/%3块").arg(program).arg(block).arg(BLOCKS_PER_PROGRAM);
}

// "重新从第2套程序 第1块": the download went back to a block it had already passed.
QString BackStep(unsigned program, unsigned block) {
    return QStringLiteral("重新从第%1套程序 第%2块").arg(program).arg(block);
}

// Where block `block` of program `program` stands among the 40 of a download, 1 to 40.
int BlocksSoFar(unsigned program, unsigned block) {
    if (program < 1 || program > PROGRAM_COUNT || block > BLOCKS_PER_PROGRAM) {
        return 0;
    }
    return static_cast<int>((program - 1) * BLOCKS_PER_PROGRAM + block);
}

// The progress bar's own text: blocks out of 40, then the resends so far when there were any.
QString BarFormat(unsigned resends) {
    QString format = QStringLiteral("%v/%m");
    if (resends > 0) {
        format += QStringLiteral(" 重发 %1 次").arg(resends);
    }
    return format;
}

QComboBox* MakeSelector(QWidget* parent, int id, const QStringList& items, const QString& name) {
    auto* selector = new QComboBox(parent);
    selector->setObjectName(QString::number(id));
    selector->setEditable(false);
    selector->addItems(items);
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

QGroupBox* MakeGroup(const QString& title, QLayout* contents) {
    auto* group = new QGroupBox(title);
    group->setAccessibleName(title);
    group->setLayout(contents);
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

CPage1::CPage1(CTarvexDlg& dlg, QWidget* parent) : CTabPage(parent), m_dlg(dlg) {
    setObjectName(QStringLiteral("page129"));
    setAccessibleName(QStringLiteral("程序编辑"));
    CreateControls();
    LayOutControls();
    InitialiseControls();
    WireHandlers();
}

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
    for (int day = 0; day < 7; ++day) {
        m_weekdays[day] =
            MakeCheck(this, 1017 + day, Utf8(WEEKDAY_NAMES[day]), QStringLiteral("星期选择"));
    }

    m_type = MakeSelector(this, 1024, Names(TYPE_NAMES), QStringLiteral("节目类型"));
    m_command = MakeSelector(this, 1025, Names(COMMAND_NAMES), QStringLiteral("控制命令"));
    for (int t = 0; t < TRACK_EDITS; ++t) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(TRACK_IDS[t]));
        edit->setAccessibleName(QStringLiteral("%1 %2").arg(Utf8(TRACK_LABEL)).arg(t + 1));
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 8);
        m_tracks[t] = edit;
    }

    m_powerToggle = MakeButton(this, 1008, Utf8(ALL_ON), QStringLiteral("电源开关"));
    for (int k = 0; k < POWER_OUTPUTS; ++k) {
        m_power[k] = MakeCheck(this, 1031 + k, Digits(k + 1, 2), QStringLiteral("电源开关"));
    }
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
    m_cancel = MakeButton(this, 0, QStringLiteral("取消"), QStringLiteral("联机操作"));
    m_cancel->setObjectName(QStringLiteral("cancelTransfer"));
    // Shown only while a transfer runs; its place is kept, so nothing moves when it comes.
    QSizePolicy keepPlace = m_cancel->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_cancel->setSizePolicy(keepPlace);
    m_cancel->hide();

    // Sized for their widest text once, so that a running download never moves the layout.
    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("downloadProgressText"));
    m_progressText->setAccessibleName(QStringLiteral("下载进度"));
    int widestStep = 0;
    for (const QString& step :
         {BlockStep(PROGRAM_COUNT, BLOCKS_PER_PROGRAM), BackStep(PROGRAM_COUNT, BLOCKS_PER_PROGRAM),
          Utf8(PROGRESS_IDLE), Utf8(PROGRESS_CONNECTING), Utf8(PROGRESS_CLOCK),
          Utf8(PROGRESS_CANCELLED), Utf8(PROGRESS_DOWNLOAD_INCOMPLETE),
          Utf8(PROGRESS_CLOCK_INCOMPLETE)}) {
        widestStep = std::max(widestStep, m_progressText->fontMetrics().horizontalAdvance(step));
    }
    m_progressText->setMinimumWidth(widestStep);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("downloadProgress"));
    m_progressBar->setAccessibleName(QStringLiteral("下载进度"));
    m_progressBar->setRange(0, BAR_BLOCKS);
    m_progressBar->setAlignment(Qt::AlignCenter);
    const QString widestBar = BarFormat(WIDEST_RESENDS)
                                  .replace(QStringLiteral("%v"), QString::number(BAR_BLOCKS))
                                  .replace(QStringLiteral("%m"), QString::number(BAR_BLOCKS));
    m_progressBar->setMinimumWidth(m_progressBar->fontMetrics().horizontalAdvance(widestBar) +
                                   TOGGLE_PADDING);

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

    auto* play = Row({MakeLabel(QStringLiteral("节目类型"), m_type), m_type,
                      MakeLabel(QStringLiteral("控制命令"), m_command), m_command,
                      MakeLabel(Utf8(TRACK_LABEL), m_tracks[0])});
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

    auto* actions = new QHBoxLayout;
    actions->addWidget(
        MakeGroup(QStringLiteral("列表操作"), Row({m_add, m_moveUp, m_moveDown, m_delete})));
    actions->addWidget(MakeGroup(QStringLiteral("文件操作"), Row({m_save, m_open})));
    auto* progress = new QVBoxLayout;
    progress->setSpacing(1);
    progress->addWidget(m_progressText);
    progress->addWidget(m_progressBar);
    auto* online = Row({m_download, m_cancel});
    online->addLayout(progress, 1);
    actions->addWidget(MakeGroup(QStringLiteral("联机操作"), online), 1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(2);
    page->addLayout(top);
    page->addLayout(when);
    page->addWidget(MakeGroup(QStringLiteral("设备控制"), device));
    page->addLayout(actions);
    page->addWidget(m_list, 1);
}

void CPage1::InitialiseControls() {
    m_program->setCurrentIndex(0);
    m_sequence->setCurrentIndex(0);
    m_hour->setCurrentIndex(START_HOUR);
    m_minute->setCurrentIndex(0);
    m_second->setCurrentIndex(0);
    for (int day = 0; day < 7; ++day) {
        m_weekdays[day]->setChecked(day >= 1 && day <= 5);
    }
    m_type->setCurrentIndex(TYPE_MP3);
    m_command->setCurrentIndex(CMD_SINGLE);
    m_trackTexts = {QStringLiteral("001"), {}, {}, {}, {}};
    ShowEnables(TypeRule(TYPE_MP3));

    // The counts stay fixed: the unit always has 4 outputs and 16 zones.
    m_powerCount->setCurrentIndex(POWER_OUTPUTS);
    m_powerCount->setEnabled(false);
    m_zoneCount->setCurrentIndex(ZONES);
    m_zoneCount->setEnabled(false);
    m_powerAllOn = false;
    m_zoneAllOn = false;

    std::memset(m_entries.data(), 0, sizeof m_entries);
    const EditorEntry start = DefaultEditorEntry();
    m_held = {start.hour, start.minute, start.second, start.type, start.command};
    ShowTrackTexts();
    ShowIdleProgress();
}

// The page's message table: only operator actions reach a handler. Selectors signal `activated`
// and edits `textEdited`, neither of which fires when the page writes into its own controls.
void CPage1::WireHandlers() {
    connect(m_program, &QComboBox::activated, this, &CPage1::OnProgramChanged);
    connect(m_type, &QComboBox::activated, this, &CPage1::OnTypeChanged);
    connect(m_command, &QComboBox::activated, this, &CPage1::OnCommandChanged);
    for (int t = 0; t < TRACK_EDITS; ++t) {
        connect(m_tracks[t], &QLineEdit::textEdited, this, [this, t] { OnTrackEdited(t); });
    }
    connect(m_powerToggle, &QPushButton::clicked, this, &CPage1::OnPowerToggle);
    connect(m_zoneToggle, &QPushButton::clicked, this, &CPage1::OnZoneToggle);
    connect(m_add, &QPushButton::clicked, this, &CPage1::OnAddEntry);
    connect(m_delete, &QPushButton::clicked, this, &CPage1::OnDeleteEntry);
    connect(m_moveUp, &QPushButton::clicked, this, &CPage1::OnMoveUp);
    connect(m_moveDown, &QPushButton::clicked, this, &CPage1::OnMoveDown);
    connect(m_copy, &QPushButton::clicked, this, &CPage1::OnCopyProgram);
    connect(m_clear, &QPushButton::clicked, this, &CPage1::OnClearProgram);
    connect(m_save, &QPushButton::clicked, this, &CPage1::OnSaveFile);
    connect(m_open, &QPushButton::clicked, this, &CPage1::OnOpenFile);
    connect(m_download, &QPushButton::clicked, this, &CPage1::OnDownload);
    connect(m_cancel, &QPushButton::clicked, this, &CPage1::OnCancelTransfer);
    connect(m_list, &CScheduleList::MouseClicked, this, &CPage1::OnListClicked);
    connect(&m_dlg, &CTarvexDlg::TransferProgressed, this, &CPage1::OnTransferProgressed);
}

// --- positions ---------------------------------------------------------------------------------

unsigned CPage1::ShownProgram() const {
    return static_cast<unsigned>(m_program->currentIndex());
}

unsigned CPage1::ChosenIndex() const {
    return static_cast<unsigned>(m_sequence->currentIndex());
}

void CPage1::ChooseIndex(unsigned index) {
    m_sequence->setCurrentIndex(static_cast<int>(index));
}

std::uint8_t CPage1::ChosenOr(const QComboBox* selector, std::uint8_t held) {
    const int chosen = selector->currentIndex();
    return chosen < 0 ? held : static_cast<std::uint8_t>(chosen);
}

// --- enable rules and track texts --------------------------------------------------------------

void CPage1::ShowEnables(const ControlEnables& enables) {
    m_command->setEnabled(enables.command);
    for (int t = 0; t < TRACK_EDITS; ++t) {
        m_tracks[t]->setEnabled(enables.tracks[static_cast<std::size_t>(t)]);
    }
}

ControlEnables CPage1::ShownEnables() const {
    ControlEnables enables;
    enables.command = m_command->isEnabled();
    for (int t = 0; t < TRACK_EDITS; ++t) {
        enables.tracks[static_cast<std::size_t>(t)] = m_tracks[t]->isEnabled();
    }
    return enables;
}

void CPage1::ReadTrackEdits() {
    for (int t = 0; t < TRACK_EDITS; ++t) {
        m_trackTexts[t] = m_tracks[t]->text();
    }
}

void CPage1::ShowTrackTexts() {
    for (int t = 0; t < TRACK_EDITS; ++t) {
        m_tracks[t]->setText(m_trackTexts[t]);
    }
}

void CPage1::ReloadShownProgram() {
    LoadProgram(m_dlg.m_table, ShownProgram(), m_entries);
}

// --- the list ------------------------------------------------------------------------------------

void CPage1::RefreshList() {
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        const EditorEntry& entry = m_entries[i];
        DeviceEntry record{};
        if (entry.inUse != 0) {
            PackEntry(entry, record);
        }
        // A shown program outside 0..3 stores nothing; the rows are written all the same.
        StoreEntry(m_dlg.m_table, ShownProgram(), i, record);
        m_list->SetRowTexts(static_cast<int>(i), EntryColumns(entry));
    }
}

void CPage1::OnListClicked() {
    const QList<int> rows = m_list->SelectedRows();
    if (rows.isEmpty()) {
        return;
    }
    // The highest selected row wins, whichever row the click itself landed on.
    for (int row : rows) {
        ChooseIndex(static_cast<unsigned>(row));
    }
    LoadEntryToControls();
}

void CPage1::LoadEntryToControls() {
    const unsigned i = ChosenIndex();
    const EditorEntry entry =
        i < ENTRIES_PER_PROGRAM && m_entries[i].inUse != 0 ? m_entries[i] : DefaultEditorEntry();
    // A field no item shows leaves its selector without a choice (NOT_IN_LIST); the add then
    // takes the held number instead.
    m_held = {entry.hour, entry.minute, entry.second, entry.type, entry.command};
    const EntryControls shown = EntryToControls(entry);

    m_hour->setCurrentIndex(shown.hour);
    m_minute->setCurrentIndex(shown.minute);
    m_second->setCurrentIndex(shown.second);
    for (int day = 0; day < 7; ++day) {
        m_weekdays[day]->setChecked(shown.weekdays[static_cast<std::size_t>(day)]);
    }
    m_type->setCurrentIndex(shown.type);
    m_command->setCurrentIndex(shown.command);
    ShowEnables(shown.enables);
    for (int t = 0; t < TRACK_EDITS; ++t) {
        m_trackTexts[t] = QString::fromStdString(shown.trackTexts[static_cast<std::size_t>(t)]);
    }
    for (int k = 0; k < POWER_OUTPUTS; ++k) {
        m_power[k]->setChecked(shown.power[static_cast<std::size_t>(k)]);
    }
    for (int k = 0; k < ZONES; ++k) {
        m_zones[k]->setChecked(shown.zones[static_cast<std::size_t>(k)]);
    }
    ShowTrackTexts();
}

// --- entry handlers ------------------------------------------------------------------------------

void CPage1::OnProgramChanged() {
    ReloadShownProgram();
    RefreshList();
    ChooseIndex(0);
    LoadEntryToControls();
}

void CPage1::OnTypeChanged() {
    m_trackTexts = {QStringLiteral("001"), {}, {}, {}, {}};
    m_command->setCurrentIndex(CMD_SINGLE);
    ShowEnables(TypeRule(m_type->currentIndex()));
    ShowTrackTexts();
}

void CPage1::OnCommandChanged() {
    ControlEnables enables = ShownEnables();
    ApplyCommandRule(m_command->currentIndex(), enables);
    ShowEnables(enables);
}

void CPage1::OnTrackEdited(int edit) {
    ReadTrackEdits();
    if (edit != 0 || m_type->currentIndex() != TYPE_FM ||
        NumericValue(m_trackTexts[0]) <= FM_CHANNEL_MAX) {
        return;
    }
    m_dlg.ShowBox(Utf8(FM_TOO_HIGH), MessageIcon::Plain);
    m_trackTexts[0] = QStringLiteral("001");
    ShowTrackTexts();
}

void CPage1::OnPowerToggle() {
    m_powerAllOn = !m_powerAllOn;
    m_powerToggle->setText(Utf8(m_powerAllOn ? ALL_OFF : ALL_ON));
    for (QCheckBox* box : m_power) {
        box->setChecked(m_powerAllOn);
    }
}

void CPage1::OnZoneToggle() {
    m_zoneAllOn = !m_zoneAllOn;
    m_zoneToggle->setText(Utf8(m_zoneAllOn ? ALL_OFF : ALL_ON));
    for (QCheckBox* box : m_zones) {
        box->setChecked(m_zoneAllOn);
    }
}

void CPage1::OnAddEntry() {
    ReadTrackEdits();
    const unsigned i = ChosenIndex();
    if (i >= ENTRIES_PER_PROGRAM) {
        return;
    }
    ChooseIndex(std::min<unsigned>(i + 1, LAST_INDEX));

    EditorEntry entry{};
    entry.inUse = 1;
    entry.hour = ChosenOr(m_hour, m_held.hour);
    entry.minute = ChosenOr(m_minute, m_held.minute);
    entry.second = ChosenOr(m_second, m_held.second);
    for (int day = 0; day < 7; ++day) {
        entry.weekdays[day] = m_weekdays[day]->isChecked() ? 1 : 0;
    }
    entry.type = ChosenOr(m_type, m_held.type);
    entry.command = ChosenOr(m_command, m_held.command);

    if (entry.type != TYPE_OFF) {
        const int tracks = entry.command == CMD_GROUP ? TRACK_EDITS : 1;
        for (int t = 0; t < tracks; ++t) {
            entry.tracks[t] = NumericValue(m_trackTexts[t]);
        }
    }
    const int powerCount = std::clamp(m_powerCount->currentIndex(), 0, POWER_OUTPUTS);
    for (int k = 0; k < powerCount; ++k) {
        entry.power[k] = m_power[k]->isChecked() ? 1 : 0;
    }
    const int zoneCount = std::clamp(m_zoneCount->currentIndex(), 0, ZONES);
    for (int k = 0; k < zoneCount; ++k) {
        entry.zones[k] = m_zones[k]->isChecked() ? 1 : 0;
    }
    m_entries[i] = entry;
    RefreshList();
}

void CPage1::OnDeleteEntry() {
    const unsigned i = ChosenIndex();
    if (i >= ENTRIES_PER_PROGRAM) {
        return;
    }
    ChooseIndex(std::min<unsigned>(i + 1, LAST_INDEX));
    std::memset(&m_entries[i], 0, sizeof m_entries[i]);
    RefreshList();
}

void CPage1::OnMoveUp() {
    const unsigned i = ChosenIndex();
    if (i >= 1 && i < ENTRIES_PER_PROGRAM) {
        ChooseIndex(i - 1);
        std::swap(m_entries[i - 1], m_entries[i]);
    }
    RefreshList();
}

void CPage1::OnMoveDown() {
    const unsigned i = ChosenIndex();
    if (i < static_cast<unsigned>(LAST_INDEX)) {
        ChooseIndex(i + 1);
        std::swap(m_entries[i], m_entries[i + 1]);
    }
    RefreshList();
}

// --- program and file handlers -------------------------------------------------------------------

void CPage1::OnCopyProgram() {
    const int from = m_copyFrom->currentIndex();
    const int to = m_copyTo->currentIndex();
    if (from < 0 || to < 0) {
        return;
    }
    CopyProgram(m_dlg.m_table, from, to);
    ReloadShownProgram();
    RefreshList();
}

void CPage1::OnClearProgram() {
    const int which = m_clearWhich->currentIndex();
    if (which < 0) {
        return;
    }
    ClearProgram(m_dlg.m_table, static_cast<unsigned>(which));
    ReloadShownProgram();
    RefreshList();
}

void CPage1::OnSaveFile() {
    m_dlg.SaveScheduleFile();
}

void CPage1::OnOpenFile() {
    m_dlg.OpenScheduleFile();
    ReloadShownProgram();
    RefreshList();
}

void CPage1::OnDownload() {
    m_dlg.StartDownload();
}

void CPage1::OnCancelTransfer() {
    m_dlg.CancelTransfer();
}

// --- transfer progress ---------------------------------------------------------------------------

QString CPage1::IdleProgressText() {
    return Utf8(PROGRESS_IDLE);
}

void CPage1::ShowIdleProgress() {
    m_transferResends = 0;
    ShowProgress(IdleProgressText(), 0, false);
}

void CPage1::ShowProgress(const QString& step, int blocks, bool counting) {
    m_progressText->setText(step);
    m_progressBar->setValue(blocks);
    // An idle bar or a clock set shows no block count; resends show whenever there were any.
    if (counting) {
        m_progressBar->setFormat(BarFormat(m_transferResends));
    } else {
        m_progressBar->setFormat(m_transferResends > 0
                                     ? QStringLiteral("重发 %1 次").arg(m_transferResends)
                                     : QString());
    }
}

void CPage1::OnTransferProgressed(const TransferProgress& progress) {
    m_cancel->setVisible(m_dlg.IsBusy());
    const bool download = progress.mode == Download;
    switch (progress.event) {
        case TransferEvent::Started:
            m_transferResends = 0;
            ShowProgress(Utf8(download ? PROGRESS_CONNECTING : PROGRESS_CLOCK), 0, download);
            return;
        case TransferEvent::ControlResent:
            ++m_transferResends;
            ShowProgress(m_progressText->text(), m_progressBar->value(), download);
            return;
        case TransferEvent::ClockSent:
            ShowProgress(Utf8(PROGRESS_CLOCK), 0, false);
            return;
        case TransferEvent::BlockResent:
            ++m_transferResends;
            [[fallthrough]];
        case TransferEvent::BlockSent:
            ShowProgress(progress.wentBack ? BackStep(progress.program, progress.block)
                                           : BlockStep(progress.program, progress.block),
                         BlocksSoFar(progress.program, progress.block), true);
            return;
        case TransferEvent::Completed:
        case TransferEvent::Failed:
            ShowIdleProgress();
            return;
        case TransferEvent::EndedEarly:
            // The unit ended it without a word; the page at least does not say all is well.
            m_transferResends = 0;
            ShowProgress(Utf8(download ? PROGRESS_DOWNLOAD_INCOMPLETE : PROGRESS_CLOCK_INCOMPLETE),
                         0, false);
            return;
        case TransferEvent::Cancelled:
            m_transferResends = 0;
            ShowProgress(Utf8(PROGRESS_CANCELLED), 0, false);
            return;
    }
}
