// The three dialogs of the list's selection: "修改所选…" (fields of every selected entry),
// "调整时间…" (earlier or later by hours, minutes and seconds) and "复制到…" (another program, or
// other weekdays of the same one). Each only asks; the edit actions apply what it answers.
#pragma once

#include <array>
#include <vector>

#include <QDialog>

#include "schedule/bulk_edit.h"
#include "schedule/program_table.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// Every weekday, power and zone box starts as the selected entries have it: ticked when all have
// it, clear when none has, half-ticked (left as each entry has it) when they differ. A box the
// operator leaves as it started changes nothing; a click ticks or clears a box, and a half-ticked
// one comes back to half-ticked on the third.
class CChangeDialog : public QDialog {
    Q_OBJECT

  public:
    CChangeDialog(const std::vector<tarvex::EditorEntry>& selected, QWidget* parent);

    // What the answer changes. A track or channel text that is no number list leaves
    // `valid` false, with the reason in `problem`.
    tarvex::EntryChange Change(bool& valid, QString& problem) const;

  private:
    std::array<QCheckBox*, 7> m_weekdays{};
    std::array<QCheckBox*, 4> m_power{};
    std::array<QCheckBox*, 16> m_zones{};
    std::array<Qt::CheckState, 7> m_startWeekdays{};
    std::array<Qt::CheckState, 4> m_startPower{};
    std::array<Qt::CheckState, 16> m_startZones{};
    QComboBox* m_type = nullptr;     // "不变" first, then the three types
    QComboBox* m_command = nullptr;  // "不变" first, then the five commands
    QLineEdit* m_tracks = nullptr;   // empty keeps them
    QLineEdit* m_channel = nullptr;  // empty keeps it
};

class CShiftDialog : public QDialog {
    Q_OBJECT

  public:
    explicit CShiftDialog(QWidget* parent);
    // Seconds later, negative for earlier.
    int Seconds() const;

  private:
    QComboBox* m_direction = nullptr;  // "推后" (later), "提前" (earlier)
    QSpinBox* m_hours = nullptr;
    QSpinBox* m_minutes = nullptr;
    QSpinBox* m_seconds = nullptr;
};

class CCopyToDialog : public QDialog {
    Q_OBJECT

  public:
    // `shown` is the program the selection is in, chosen at first as the target.
    CCopyToDialog(unsigned shown, QWidget* parent);
    bool ToProgram() const;
    unsigned Program() const;
    std::array<bool, 7> Days() const;  // Sunday first

  private:
    QRadioButton* m_toProgram = nullptr;
    QRadioButton* m_toDays = nullptr;
    QComboBox* m_program = nullptr;
    std::array<QCheckBox*, 7> m_days{};
};
