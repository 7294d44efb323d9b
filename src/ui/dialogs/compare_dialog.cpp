/*
 * Shows the differences between the current program table and a schedule file as a flat list under
 * a one-line summary. The constructor does all the work: it turns the differences into rows, fits
 * the first four columns to their texts, lets the last two share the remaining width and adds the
 * close button. The texts are copied into the rows, and the constructor keeps no reference to the
 * differences. Rows, headings and the column numbers used for sizing depend on one shared column
 * order.
 */
#include "ui/dialogs/compare_dialog.h"
#include "app/translator.h"

#include <algorithm>
#include <vector>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/window_services.h"
#include "schedule/list_text.h"
#include "ui/common/palette_colours.h"

using namespace tarvex;

namespace {

// fromStdString reads the bytes as UTF-8, so the texts passed in must be in that encoding.
QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Sizes the first `columns` columns of `list` to their contents as resizeColumnToContents would,
// but measured on a probe list holding each distinct text of a column once: those columns repeat
// a few texts (programs, sequence numbers, kinds, headings) over thousands of rows, and measuring
// every row made a large comparison slow to appear.
void FitRepeatingColumns(QTreeWidget* list, int columns) {
    // The list must already have its rows and headings, and at least `columns` columns. Only
    // top-level rows are read.
    std::vector<QStringList> distinct(static_cast<std::size_t>(columns));
    // The set answers quickly whether a text was met before; the string list beside it gives the
    // texts an index for filling the probe's rows.
    std::vector<QSet<QString>> seen(static_cast<std::size_t>(columns));
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        for (int c = 0; c < columns; ++c) {
            const QString text = item->text(c);
            if (!seen[static_cast<std::size_t>(c)].contains(text)) {
                seen[static_cast<std::size_t>(c)].insert(text);
                distinct[static_cast<std::size_t>(c)] << text;
            }
        }
    }
    // The probe is never shown and goes away with its items on return. Font, style, root
    // decoration and headings are copied because they all affect the measured width; a difference
    // in one would make the columns too narrow or too wide.
    QTreeWidget probe;
    probe.setFont(list->font());
    probe.setStyle(list->style());
    probe.setRootIsDecorated(list->rootIsDecorated());
    probe.setUniformRowHeights(true);
    probe.setHeaderLabels(QStringList(list->headerItem()->text(0)));
    probe.setColumnCount(list->columnCount());
    for (int c = 0; c < list->columnCount(); ++c) {
        probe.headerItem()->setText(c, list->headerItem()->text(c));
    }
    // The column with the most distinct texts sets the number of rows. With texts A, B, A in one
    // column and three different ones in the next, the probe gets three rows, and the first
    // column's third cell is blank.
    qsizetype rows = 0;
    for (const QStringList& texts : distinct) {
        rows = std::max(rows, texts.size());
    }
    for (qsizetype row = 0; row < rows; ++row) {
        auto* item = new QTreeWidgetItem(&probe);
        for (int c = 0; c < columns; ++c) {
            const QStringList& texts = distinct[static_cast<std::size_t>(c)];
            item->setText(c, row < texts.size() ? texts[row] : QString());
        }
    }
    // -1 makes the measurement consider all rows. Otherwise Qt looks at a limited number of them
    // and could miss the widest text.
    probe.header()->setResizeContentsPrecision(-1);
    for (int c = 0; c < columns; ++c) {
        probe.resizeColumnToContents(c);
        list->setColumnWidth(c, probe.columnWidth(c));
    }
}

}  // namespace

CCompareDialog::CCompareDialog(const std::vector<EntryDiff>& diffs, const QString& fileName,
                               QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("compareDialog"));
    setWindowTitle(WindowCaption(tr("比较")));
    auto* layout = new QVBoxLayout(this);
    auto* summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("compareSummary"));
    summary->setWordWrap(true);
    // tr fills in %n first and arg puts the file name in afterwards, so a "%n" within the name is
    // left alone.
    summary->setText(diffs.empty() ? tr("当前程序表与文件 %1 相同。").arg(fileName)
                                   : tr("与文件 %1 相比，当前程序表有 %n 处不同：", nullptr,
                                        static_cast<int>(diffs.size()))
                                         .arg(fileName));
    layout->addWidget(summary);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("compareList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    KeepSelectionLegible(m_list);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHeaderLabels(Headings());
    for (const EntryDiff& diff : diffs) {
        const QString program = Utf8(ProgramName(diff.program, WindowLanguage()));
        const QString sequence = Utf8(SequenceText(diff.index));
        // An added entry is in the table but not in the file, so its text goes in the last column
        // and the file's cell stays empty; a removed one is the reverse. The new items belong to
        // the list, which deletes them.
        switch (diff.kind) {
            case DiffKind::Added:
                new QTreeWidgetItem(m_list, {program, sequence, tr("新增"), QString(), QString(),
                                             Utf8(ShownEntryText(diff.after, WindowLanguage()))});
                break;
            case DiffKind::Removed:
                new QTreeWidgetItem(
                    m_list,
                    {program, sequence,
                     tr("删除", "a change: an entry the file has and the table not"), QString(),
                     Utf8(ShownEntryText(diff.before, WindowLanguage())), QString()});
                break;
            case DiffKind::Changed:
                // Each changed field gets its own row, while the summary counts entries: one added
                // entry and one with three changed fields read as 2 differences over 4 rows.
                for (const FieldChange& change : diff.changes) {
                    const ChangeWords words = ChangeText(diff, change, WindowLanguage());
                    new QTreeWidgetItem(m_list, {program, sequence, tr("修改"), Utf8(words.field),
                                                 Utf8(words.before), Utf8(words.after)});
                }
                break;
        }
    }
    // The entry's four columns as narrow as they can be; the file's texts and the window's share
    // the rest equally, and a text cut short is whole in its tip.
    FitRepeatingColumns(m_list, 4);
    // With the last section stretching by itself, column 5 would not follow its own resize mode,
    // so this is switched off before columns 4 and 5 are set to share the width.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(5, QHeaderView::Stretch);
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        for (int c : {4, 5}) {
            item->setToolTip(c, item->text(c));
        }
    }
    // A hidden widget takes no room in the layout, so equal tables show just the summary and the
    // button.
    m_list->setVisible(!diffs.empty());
    layout->addWidget(m_list, 1);

    auto* buttons = new QDialogButtonBox(this);
    // The reject role makes the box emit rejected when the button is pressed, and the connection
    // below turns that into closing the dialog.
    QPushButton* close = buttons->addButton(tr("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("compareClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(diffs.empty() ? QSize(360, 120) : QSize(900, 400));
}

// The order must match the cells of the rows built above, and columns 4 and 5 must stay the long
// texts, since the sizing and the tips address them by number.
QStringList CCompareDialog::Headings() {
    return {tr("程序"), tr("序号"), tr("变化"), tr("项目"), tr("文件中"), tr("当前")};
}
