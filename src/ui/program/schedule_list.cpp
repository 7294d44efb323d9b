/*
 * Builds a fixed, read-only table whose cells all exist from construction on, so that later calls
 * merely change texts and selection. Column 0 gets its sequence number once, and SetRowTexts()
 * fills the others. Selection can be set from code through SelectOnly() and SelectRows() and read
 * back through SelectedRows(), while a released left button is reported by a signal. The static
 * font functions choose an installed face and do not depend on a list object.
 */
#include "ui/program/schedule_list.h"
#include "app/translator.h"

#include <algorithm>

#include <QFontDatabase>
#include <QHeaderView>
#include <QMouseEvent>

#include "schedule/list_text.h"
#include "schedule/program_table.h"
#include "ui/common/palette_colours.h"

namespace {

constexpr int COLUMN_COUNT = 8;
constexpr int LIST_FONT_PIXELS = 16;
// Rows keep a pixel of air above and below the text, as the classic report list draws them.
constexpr int ROW_PADDING_PIXELS = 4;

}  // namespace

CScheduleList::CScheduleList(const QFont& font, QWidget* parent) : QTableWidget(parent) {
    setFont(font);

    setColumnCount(COLUMN_COUNT);
    setRowCount(static_cast<int>(tarvex::ENTRIES_PER_PROGRAM));
    QStringList headings;
    for (std::size_t c = 0; c < tarvex::LIST_HEADINGS.size(); ++c) {
        headings << QString::fromUtf8(tarvex::ListHeading(c, WindowLanguage()));
    }
    // This call creates the header items that the loop below dereferences, so it has to come
    // first.
    setHorizontalHeaderLabels(headings);
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        horizontalHeaderItem(column)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setColumnWidth(column, tarvex::LIST_WIDTHS[static_cast<std::size_t>(column)]);
    }
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height comes from the metrics of the font set at the top; a font set later would not
    // change the rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + ROW_PADDING_PIXELS);

    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row numbers serve as positions in the calls below, so rows must not change places.
    setSortingEnabled(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    KeepSelectionLegible(this);

    // Every cell gets an item here because item() returns null for a cell without one, and the
    // other methods use its result unchecked.
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < COLUMN_COUNT; ++column) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            setItem(row, column, item);
        }
        item(row, 0)->setText(
            QString::fromStdString(tarvex::SequenceText(static_cast<unsigned>(row))));
    }
}

// The array leaves out the sequence column, so columns[0] goes to column 1 and columns[6] to
// column 7. `row` must exist in the table.
void CScheduleList::SetRowTexts(int row, const std::array<std::string, 7>& columns) {
    for (int column = 1; column < COLUMN_COUNT; ++column) {
        item(row, column)
            ->setText(QString::fromStdString(columns[static_cast<std::size_t>(column - 1)]));
    }
}

QList<int> CScheduleList::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows << index.row();
    }
    // The selection model promises no row order; it may follow the order of clicking.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CScheduleList::SelectOnly(int row) {
    clearSelection();
    // This also moves the current cell, from which keyboard movement continues.
    setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollToItem(item(row, 0));
}

void CScheduleList::SelectRows(const std::vector<unsigned>& rows) {
    clearSelection();
    // The rows are gathered first and applied in one call, since ClearAndSelect for each row in
    // turn would leave just the last one selected.
    QItemSelection selection;
    for (unsigned row : rows) {
        // A row past the end is skipped: of 5 and 200, only 5 is selected in a table of 99 rows.
        if (row < static_cast<unsigned>(rowCount())) {
            const int r = static_cast<int>(row);
            selection.select(model()->index(r, 0), model()->index(r, columnCount() - 1));
        }
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The first row is tested again because the loop may have skipped it, and item() would then be
    // null.
    if (!rows.empty() && rows.front() < static_cast<unsigned>(rowCount())) {
        scrollToItem(item(static_cast<int>(rows.front()), 0));
    }
}

QString CScheduleList::SongFamily() {
    // Preferred first: the Windows face itself, then the Song faces of Debian's font packages.
    static const char* const candidates[] = {
        "宋体",           "SimSun",           "NSimSun",           "AR PL UMing CN",
        "AR PL UMing TW", "AR PL SungtiL GB", "Noto Serif CJK SC", "Source Han Serif SC",
    };
    const QStringList installed = QFontDatabase::families();
    for (const char* candidate : candidates) {
        const QString family = QString::fromUtf8(candidate);
        // Case is ignored in the match, and the name returned is spelled as in the candidate list.
        if (installed.contains(family, Qt::CaseInsensitive)) {
            return family;
        }
    }
    return {};
}

QFont CScheduleList::ListFont() {
    QFont font;
    // Without a Song face the font keeps the application's default family, and the settings below
    // still apply.
    const QString family = SongFamily();
    if (!family.isEmpty()) {
        font.setFamily(family);
    }
    font.setPixelSize(LIST_FONT_PIXELS);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void CScheduleList::mouseReleaseEvent(QMouseEvent* event) {
    // The base class handles the release first, so that slots of MouseClicked() see the list after
    // it.
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit MouseClicked();
    }
}
