/*
 * Builds three dialogs that ask how selected schedule entries are to be changed, shifted in time
 * or copied, and turns the state of their widgets into plain values. Nothing here touches a table:
 * OK merely closes a dialog, and the answer is read from its widgets, so the dialog object has to
 * live until then. The change dialog remembers the state each box started in and reports only the
 * difference, while its combo boxes and text fields have a setting of their own for leaving a
 * field alone.
 */
#include "ui/program/edit_dialogs.h"
#include "app/translator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/window_services.h"
#include "schedule/entry_controls.h"
#include "schedule/list_text.h"

using namespace tarvex;

namespace {

const char* const UNCHANGED = QT_TRANSLATE_NOOP("CEditDialogs", "不变");

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// 确定 and 取消, neither of them the default, so that Enter in a field does not answer.
QDialogButtonBox* Buttons(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(QCoreApplication::translate("CEditDialogs", "确定"));
    buttons->button(QDialogButtonBox::Cancel)
        ->setText(QCoreApplication::translate("CEditDialogs", "取消"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("editOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("editCancel"));
    // OK checks no input; the text fields are judged only when Change() is called, so the caller
    // has to deal with an invalid answer itself.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// A box of the change dialog: a click ticks or clears it; a box that started half-ticked (the
// entries differ) comes back to half-ticked, leaving each entry as it is, on the third click.
class CChangeBox : public QCheckBox {
  public:
    CChangeBox(const QString& text, Qt::CheckState start, QWidget* parent)
        : QCheckBox(text, parent), m_start(start) {
        setTristate(start == Qt::PartiallyChecked);
        setCheckState(start);
    }

  protected:
    // Qt calls this for a click. A box that started half-ticked goes from there to ticked, to
    // clear and round again; one that started ticked or clear only alternates between those two,
    // so clicks never bring it to half-ticked.
    void nextCheckState() override {
        switch (checkState()) {
            case Qt::PartiallyChecked:
                setCheckState(Qt::Checked);
                break;
            case Qt::Checked:
                setCheckState(Qt::Unchecked);
                break;
            case Qt::Unchecked:
                setCheckState(m_start == Qt::PartiallyChecked ? Qt::PartiallyChecked : Qt::Checked);
                break;
        }
    }

  private:
    Qt::CheckState m_start;
};

// Sums up flag k over the entries, counting only a byte equal to 1 as set. With three entries, a
// count of 3 gives ticked, 0 gives clear, and 1 or 2 gives half-ticked. The zero test comes first,
// so an empty list gives clear, although its count also equals its size.
template <std::size_t N>
Qt::CheckState Common(const std::vector<EditorEntry>& entries,
                      const std::uint8_t (EditorEntry::*flags)[N], std::size_t k) {
    std::size_t set = 0;
    for (const EditorEntry& e : entries) {
        set += (e.*flags)[k] == 1 ? 1 : 0;
    }
    return set == 0 ? Qt::Unchecked : set == entries.size() ? Qt::Checked : Qt::PartiallyChecked;
}

// A row of tri-state boxes in a group of their own, started as the selection has them.
template <std::size_t N>
QGroupBox* FlagGroup(const QString& title, const QString& name,
                     const std::array<QString, N>& captions,
                     const std::vector<EditorEntry>& entries,
                     const std::uint8_t (EditorEntry::*flags)[N], std::array<QCheckBox*, N>& boxes,
                     std::array<Qt::CheckState, N>& start, int perRow, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QGridLayout(group);
    for (std::size_t k = 0; k < N; ++k) {
        // The start state is stored under the same index as its box, because ReadFlags later
        // compares the two.
        start[k] = Common(entries, flags, k);
        boxes[k] = new CChangeBox(captions[k], start[k], group);
        boxes[k]->setObjectName(name + QString::number(k));
        layout->addWidget(boxes[k], static_cast<int>(k) / perRow, static_cast<int>(k) % perRow);
    }
    return group;
}

// Turns each box into an order for all selected entries. A box back in its starting state gives
// Keep, however many clicks it took, so one that started ticked and was clicked twice changes
// nothing. A box that started half-ticked and is now ticked gives Set for every entry, whatever
// each had before.
template <std::size_t N>
void ReadFlags(const std::array<QCheckBox*, N>& boxes, const std::array<Qt::CheckState, N>& start,
               std::array<FlagChange, N>& changes) {
    for (std::size_t k = 0; k < N; ++k) {
        const Qt::CheckState now = boxes[k]->checkState();
        changes[k] = now == start[k] || now == Qt::PartiallyChecked ? FlagChange::Keep
                     : now == Qt::Checked                           ? FlagChange::Set
                                                                    : FlagChange::Clear;
    }
}

// Captions count from 1 while the arrays and object names count from 0: index 0 reads "01", index
// 15 reads "16".
template <std::size_t N>
std::array<QString, N> Numbered() {
    std::array<QString, N> captions;
    for (std::size_t k = 0; k < N; ++k) {
        captions[k] = QString::asprintf("%02u", static_cast<unsigned>(k + 1));
    }
    return captions;
}

}  // namespace

CChangeDialog::CChangeDialog(const std::vector<EditorEntry>& selected, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("changeDialog"));
    setWindowTitle(WindowCaption(tr("修改所选")));
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(tr("修改所选的 %n 个条目。半选的方框保持各条目原样；留空的内容不变。",
                               nullptr, static_cast<int>(selected.size())),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    std::array<QString, 7> days;
    for (std::size_t d = 0; d < 7; ++d) {
        days[d] = Utf8(WeekdayName(d, WindowLanguage()));
    }
    layout->addWidget(FlagGroup(tr("星期选择"), QStringLiteral("changeDay"), days, selected,
                                &EditorEntry::weekdays, m_weekdays, m_startWeekdays, 7, this));
    layout->addWidget(FlagGroup(tr("电源开关"), QStringLiteral("changePower"), Numbered<4>(),
                                selected, &EditorEntry::power, m_power, m_startPower, 4, this));
    layout->addWidget(FlagGroup(tr("分区开关"), QStringLiteral("changeZone"), Numbered<16>(),
                                selected, &EditorEntry::zones, m_zones, m_startZones, 8, this));

    auto* device = new QGroupBox(tr("设备控制"), this);
    auto* grid = new QGridLayout(device);
    m_type = new QComboBox(device);
    m_type->setObjectName(QStringLiteral("changeType"));
    // The first row stands for no change, which puts type k at index k + 1; Change() takes the 1
    // off again. Another row put before the types would break that.
    m_type->addItem(QCoreApplication::translate("CEditDialogs", UNCHANGED));
    for (std::size_t k = 0; k < TYPE_NAMES.size(); ++k) {
        m_type->addItem(Utf8(TypeName(k, WindowLanguage())));
    }
    m_command = new QComboBox(device);
    m_command->setObjectName(QStringLiteral("changeCommand"));
    m_command->addItem(QCoreApplication::translate("CEditDialogs", UNCHANGED));
    for (std::size_t k = 0; k < COMMAND_NAMES.size(); ++k) {
        m_command->addItem(Utf8(CommandName(k, WindowLanguage())));
    }
    m_tracks = new QLineEdit(device);
    m_tracks->setObjectName(QStringLiteral("changeTracks"));
    m_tracks->setPlaceholderText(tr("不变（分组播放：1,2,3,4,5）"));
    m_channel = new QLineEdit(device);
    m_channel->setObjectName(QStringLiteral("changeChannel"));
    m_channel->setPlaceholderText(tr("不变（0 至 48）"));
    grid->addWidget(new QLabel(tr("节目类型"), device), 0, 0);
    grid->addWidget(m_type, 0, 1);
    grid->addWidget(new QLabel(tr("控制命令"), device), 0, 2);
    grid->addWidget(m_command, 0, 3);
    grid->addWidget(new QLabel(tr("曲目"), device), 1, 0);
    grid->addWidget(m_tracks, 1, 1);
    grid->addWidget(new QLabel(tr("FM频道"), device), 1, 2);
    grid->addWidget(m_channel, 1, 3);
    layout->addWidget(device);
    layout->addWidget(Buttons(this));
}

// Reads the boxes, then the combo boxes, then the texts, and stops at the first text it cannot
// use. The change returned on failure is only partly filled, so `valid` has to be looked at first,
// and a bad track text hides a bad channel text until it is corrected. `problem` is written only
// on failure.
EntryChange CChangeDialog::Change(bool& valid, QString& problem) const {
    EntryChange change;
    valid = true;
    ReadFlags(m_weekdays, m_startWeekdays, change.weekdays);
    ReadFlags(m_power, m_startPower, change.power);
    ReadFlags(m_zones, m_startZones, change.zones);
    if (m_type->currentIndex() > 0) {
        change.type = static_cast<std::uint8_t>(m_type->currentIndex() - 1);
    }
    if (m_command->currentIndex() > 0) {
        change.command = static_cast<std::uint8_t>(m_command->currentIndex() - 1);
    }
    // Trimming makes a field of nothing but spaces count as empty, and so as no change.
    const QString tracks = m_tracks->text().trimmed();
    if (!tracks.isEmpty()) {
        const std::optional<std::vector<std::uint16_t>> numbers =
            ParseTrackList(tracks.toStdString());
        if (!numbers) {
            valid = false;
            problem = tr("曲目：%1 不是 1 至 5 个曲目号（0 至 65535，用逗号分开）").arg(tracks);
            return change;
        }
        change.tracks = *numbers;
    }
    const QString channel = m_channel->text().trimmed();
    if (!channel.isEmpty()) {
        // The channel goes through the track list parser, which also accepts several numbers, so
        // the size is tested as well: "7" passes, "7,8" is refused.
        const std::optional<std::vector<std::uint16_t>> number =
            ParseTrackList(channel.toStdString());
        if (!number || number->size() != 1) {
            valid = false;
            problem = tr("FM频道：%1 不是一个频道号").arg(channel);
            return change;
        }
        change.channel = number->front();
    }
    return change;
}

CShiftDialog::CShiftDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("shiftDialog"));
    setWindowTitle(WindowCaption(tr("调整时间")));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_direction = new QComboBox(this);
    m_direction->setObjectName(QStringLiteral("shiftDirection"));
    m_direction->addItems({tr("推后"), tr("提前")});
    row->addWidget(m_direction);
    // Adds a field and its unit to the row in the order of the calls. The lower bound is 0, so the
    // sign of the shift can come only from the direction box.
    const auto spin = [this, row](const char* name, int max, const QString& unit) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(0, max);
        row->addWidget(box);
        row->addWidget(new QLabel(unit, this));
        return box;
    };
    m_hours = spin("shiftHours", 23, tr("时"));
    m_minutes = spin("shiftMinutes", 59, tr("分"));
    m_seconds = spin("shiftSeconds", 59, tr("秒"));
    layout->addLayout(row);
    auto* hint = new QLabel(tr("越过午夜的调整不会进行。"), this);
    layout->addWidget(hint);
    layout->addWidget(Buttons(this));
}

// 1 hour, 2 minutes and 3 seconds make 3600 + 120 + 3 = 3723, or -3723 when the second row, "提前",
// is chosen; the test rests on the order in which the two rows were added. The result lies between
// -86399 and 86399, and is 0 if the fields are left alone.
int CShiftDialog::Seconds() const {
    const int seconds = m_hours->value() * 3600 + m_minutes->value() * 60 + m_seconds->value();
    return m_direction->currentIndex() == 1 ? -seconds : seconds;
}

CCopyToDialog::CCopyToDialog(unsigned shown, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("copyToDialog"));
    setWindowTitle(WindowCaption(tr("复制到")));
    auto* layout = new QGridLayout(this);
    m_toProgram = new QRadioButton(tr("复制到程序"), this);
    m_toProgram->setObjectName(QStringLiteral("copyToProgram"));
    m_toProgram->setChecked(true);
    m_program = new QComboBox(this);
    m_program->setObjectName(QStringLiteral("copyToWhich"));
    for (std::size_t p = 0; p < PROGRAM_NAMES.size(); ++p) {
        m_program->addItem(Utf8(ProgramName(p, WindowLanguage())));
    }
    // A `shown` outside the programs falls back to the first one.
    m_program->setCurrentIndex(shown < PROGRAM_COUNT ? static_cast<int>(shown) : 0);
    m_toDays = new QRadioButton(tr("复制到本程序的星期"), this);
    m_toDays->setObjectName(QStringLiteral("copyToDays"));
    auto* days = new QHBoxLayout;
    for (std::size_t d = 0; d < 7; ++d) {
        m_days[d] = new QCheckBox(Utf8(WeekdayName(d, WindowLanguage())), this);
        m_days[d]->setObjectName(QStringLiteral("copyToDay%1").arg(d));
        // The program choice starts ticked and toggled comes only on a change, so the day boxes
        // have to be disabled by hand to match.
        m_days[d]->setEnabled(false);
        days->addWidget(m_days[d]);
    }
    // Radio buttons with the same parent exclude each other, so watching this one covers a switch
    // in either direction. Days keep their ticks while disabled.
    connect(m_toDays, &QRadioButton::toggled, this, [this](bool on) {
        m_program->setEnabled(!on);
        for (QCheckBox* day : m_days) {
            day->setEnabled(on);
        }
    });
    layout->addWidget(m_toProgram, 0, 0);
    layout->addWidget(m_program, 0, 1);
    layout->addWidget(m_toDays, 1, 0);
    layout->addLayout(days, 1, 1);
    layout->addWidget(
        new QLabel(tr("复制的条目作为新条目，按时间先后占用目标程序最前面的空序号。"), this), 2, 0,
        1, 2);
    layout->addWidget(Buttons(this), 3, 0, 1, 2);
}

bool CCopyToDialog::ToProgram() const {
    return m_toProgram->isChecked();
}

unsigned CCopyToDialog::Program() const {
    return static_cast<unsigned>(m_program->currentIndex());
}

// Like Program(), this answers whichever radio button is chosen, so ToProgram() has to be asked
// first. All seven days may be false, since nothing here demands one.
std::array<bool, 7> CCopyToDialog::Days() const {
    std::array<bool, 7> days{};
    for (std::size_t d = 0; d < 7; ++d) {
        days[d] = m_days[d]->isChecked();
    }
    return days;
}
