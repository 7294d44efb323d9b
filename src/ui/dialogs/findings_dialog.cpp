#include "ui/dialogs/findings_dialog.h"
#include "app/translator.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "app/window_services.h"
#include "schedule/list_text.h"
#include "ui/program/schedule_list.h"

using namespace tarvex;

namespace {

constexpr const char* CAPTION = QT_TRANSLATE_NOOP("CFindingsDialog", "检查");

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

CFindingsDialog::CFindingsDialog(const ProgramTable& table, ClockChanges clockChanges,
                                 QWidget* parent)
    : QDialog(parent), m_table(table), m_clockChanges(std::move(clockChanges)) {
    setObjectName(QStringLiteral("findingsDialog"));
    // Assistive technology names the window by its caption.
    setWindowTitle(WindowCaption(tr(CAPTION)));
    setModal(false);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("findingsSummary"));
    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("findingsList"));
    m_list->setAccessibleName(tr("提示"));
    m_list->setHorizontalHeaderLabels({tr("程序"), tr("序号"), tr("提示")});
    m_list->setFont(CScheduleList::ListFont());
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 90);
    m_list->setColumnWidth(1, 50);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(tr("关闭"));
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(720, 360);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { OnRowChosen(row); });
    connect(m_list, &QTableWidget::activated, this,
            [this](const QModelIndex& index) { OnRowChosen(index.row()); });
    Refresh();
}

void CFindingsDialog::Refresh() {
    m_findings = CheckSchedule(m_table);
    const std::vector<calendar::ClockChange> changes =
        m_clockChanges ? m_clockChanges() : std::vector<calendar::ClockChange>{};
    const int keep = m_list->currentRow();
    const int rows = static_cast<int>(m_findings.size() + changes.size());
    m_list->setRowCount(rows);
    for (int row = 0; row < static_cast<int>(m_findings.size()); ++row) {
        const Finding& f = m_findings[static_cast<std::size_t>(row)];
        m_list->setItem(row, 0, Cell(QString::fromUtf8(ProgramName(f.program, WindowLanguage()))));
        m_list->setItem(row, 1, Cell(QString::fromStdString(SequenceText(f.entry))));
        // The list has columns for the program and number; the tip carries the whole sentence.
        m_list->setItem(row, 2, Cell(QString::fromStdString(FindingReason(f, WindowLanguage()))));
        m_list->item(row, 2)->setToolTip(QString::fromStdString(FindingText(f, WindowLanguage())));
    }
    // Not about an entry: the unit's clock, which the next clock set puts right.
    for (std::size_t k = 0; k < changes.size(); ++k) {
        const int row = static_cast<int>(m_findings.size() + k);
        const QString text =
            QString::fromStdString(calendar::ClockChangeText(changes[k], WindowLanguage()));
        m_list->setItem(row, 0, Cell(tr("时钟")));
        m_list->setItem(row, 1, Cell(QString()));
        m_list->setItem(row, 2, Cell(text));
        m_list->item(row, 2)->setToolTip(text);
    }
    if (keep >= 0 && keep < m_list->rowCount()) {
        m_list->setCurrentCell(keep, 0);
    }
    m_summary->setText(
        rows == 0 ? tr("没有发现问题。")
                  : tr("共 %n 处提示。选择一行，在程序编辑页上显示该条目。", nullptr, rows));
}

void CFindingsDialog::OnRowChosen(int row) {
    if (row < 0 || row >= static_cast<int>(m_findings.size())) {
        return;
    }
    const Finding& f = m_findings[static_cast<std::size_t>(row)];
    emit FindingChosen(f.program, f.entry);
}
