/*
 * Shows the schedule's file buttons with the name of the open file, and runs CSV export, CSV
 * import and the comparison with another schedule file. The save and open buttons come from the
 * caller and are only placed here. Each handler asks for a path first and ends quietly if none is
 * chosen. Import reads into a table of its own and replaces the window's only once the whole text
 * was accepted, then signals; export and comparison only read the window's table.
 */
#include "ui/program/file_group.h"
#include "app/translator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/schedule_document.h"
#include "schedule/file_identity.h"
#include "schedule/schedule_csv.h"
#include "schedule/schedule_diff.h"
#include "schedule/schedule_file.h"
#include "ui/common/schedule_window.h"
#include "ui/common/tab_page.h"
#include "ui/dialogs/compare_dialog.h"

using namespace tarvex;

namespace {

// The refusal in the window's language: the texts file words it in both.
QString CsvRefusal(const tarvex::CsvError& error) {
    return QString::fromStdString(WindowLanguage() == tarvex::Language::English
                                      ? tarvex::CsvErrorTextEnglish(error)
                                      : tarvex::CsvErrorText(error));
}

const char* const CSV_FILTER = "CSV (*.csv)";
const char* const CSV_SUFFIX = "csv";
const char* const DEFAULT_NAME = "veksystem";

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QPushButton* MakeButton(const QString& caption, const char* name, QWidget* parent) {
    QPushButton* button = CTabPage::NewButton(caption, QString::fromLatin1(name), parent);
    button->setAccessibleDescription(QCoreApplication::translate("CFileGroup", "文件操作"));
    return button;
}

}  // namespace

CFileGroup::CFileGroup(IScheduleWindow& window, QPushButton* save, QPushButton* open,
                       QWidget* parent)
    : QGroupBox(tr("文件操作"), parent), m_window(window) {
    setAccessibleName(tr("文件操作"));
    m_export = MakeButton(tr("导出"), "csvExport", this);
    m_import = MakeButton(tr("导入"), "csvImport", this);
    m_compare = MakeButton(tr("比较…"), "compareFile", this);
    m_fileName = new QLabel(this);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileName->setAccessibleName(tr("当前文件"));
    // The name is that of the file "保存" writes.
    m_fileName->setBuddy(save);

    // Two rows, so that the page stays as wide as with "保存" and "打开" alone plus one button:
    // the schedule file's pair on the left, the CSV form's pair beside it, then "比较…" over the
    // file's name.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(1);
    // Adding the caller's two buttons to this layout makes the group their parent, so it also
    // deletes them.
    layout->addWidget(save, 0, 0);
    layout->addWidget(open, 1, 0);
    layout->addWidget(m_export, 0, 1);
    layout->addWidget(m_import, 1, 1);
    layout->addWidget(m_compare, 0, 2);
    layout->addWidget(m_fileName, 1, 2);

    connect(m_export, &QPushButton::clicked, this, &CFileGroup::OnExport);
    connect(m_import, &QPushButton::clicked, this, &CFileGroup::OnImport);
    connect(m_compare, &QPushButton::clicked, this, &CFileGroup::OnCompare);
    connect(&m_window.Document(), &CScheduleDocument::StateChanged, this,
            &CFileGroup::ShowFileState);
    // The signal reports later changes only, so the label is filled once by hand. This has to come
    // after the label and the compare button are made, since it uses both.
    ShowFileState();
}

// A path ending in "week.dat" gives "week.dat", or "week.dat *" when modified; an empty path gives
// "未命名", marked in the same way.
QString CFileGroup::FileStateText(const QString& path, bool modified) {
    const QString name = path.isEmpty() ? tr("未命名") : QFileInfo(path).fileName();
    return modified ? name + QStringLiteral(" *") : name;
}

void CFileGroup::ShowFileState() {
    const CScheduleDocument& document = m_window.Document();
    const bool modified = document.Modified();
    // A long name is cut in the middle so that it keeps to the width of the button above it;
    // the whole path is in the tip.
    const QString text = FileStateText(document.FilePath(), modified);
    // Cutting the middle spares the end of the text, where the modified mark stands. The button's
    // size hint is used because it is known before the layout has given the button a width.
    m_fileName->setText(
        m_fileName->fontMetrics().elidedText(text, Qt::ElideMiddle, m_compare->sizeHint().width()));
    m_fileName->setToolTip(document.FilePath().isEmpty()
                               ? QString()
                               : QFileInfo(document.FilePath()).absoluteFilePath() +
                                     (modified ? tr("（已修改）") : QString()));
}

// Only the last suffix is dropped: "week.spring.dat" suggests "week.spring".
QString CFileGroup::CsvName() const {
    const QString path = m_window.Document().FilePath();
    return path.isEmpty() ? QString::fromLatin1(DEFAULT_NAME) : QFileInfo(path).completeBaseName();
}

void CFileGroup::OnExport() {
    FileChoice choice;
    choice.save = true;
    choice.filter = QString::fromLatin1(CSV_FILTER);
    choice.suffix = QString::fromLatin1(CSV_SUFFIX);
    choice.initialName = CsvName();
    const std::optional<QString> path = m_window.Services().ChooseFile(&m_window.Window(), choice);
    if (!path) {
        return;
    }
    // The CSV over the window's own schedule file would destroy the schedule it was made from.
    const QString own = m_window.Document().FilePath();
    if (!own.isEmpty() && SameRegularFile(LocalPath(*path), LocalPath(own))) {
        m_window.ShowBox(
            tr("%1 是当前打开的程序表文件，导出会用 CSV 覆盖它。没有导出，请另选文件名。")
                .arg(QDir::toNativeSeparators(*path)),
            MessageIcon::Warning);
        return;
    }
    // The text is made from the window's table and not from its file, so changes not yet saved to
    // the file are in it.
    const std::string text = ExportCsv(m_window.Schedule());
    if (WriteFileReplacing(LocalPath(*path), text.data(), text.size()) != FileStatus::Ok) {
        m_window.ShowBox(tr("保存文件失败"), MessageIcon::Plain);
    }
}

void CFileGroup::OnImport() {
    FileChoice choice;
    choice.filter = QString::fromLatin1(CSV_FILTER);
    choice.suffix = QString::fromLatin1(CSV_SUFFIX);
    choice.initialName = CsvName();
    const std::optional<QString> path = m_window.Services().ChooseFile(&m_window.Window(), choice);
    if (!path) {
        return;
    }
    std::string text;
    switch (ReadTextFile(LocalPath(*path), CSV_MAX_SIZE, text)) {
        case FileStatus::Ok:
            break;
        // The reader reports a file over the limit as a wrong length; an error is made up here so
        // that the box words it like the parser's own refusals.
        case FileStatus::WrongLength: {
            CsvError tooLarge;
            tooLarge.problem = CsvProblem::TooLarge;
            m_window.ShowBox(CsvRefusal(tooLarge), MessageIcon::Warning);
            return;
        }
        default:
            m_window.ShowBox(tr("打开文件失败"), MessageIcon::Plain);
            return;
    }
    ProgramTable imported;
    if (const std::optional<CsvError> error = ImportCsv(text, imported)) {
        m_window.ShowBox(CsvRefusal(*error), MessageIcon::Warning);
        return;
    }
    // The assignment comes before the signal, so that whoever handles it finds the new table in
    // the window. The old table is replaced as a whole, not merged with the imported one.
    m_window.Schedule() = imported;
    emit TableReplaced();
}

void CFileGroup::OnCompare() {
    const std::optional<QString> path = m_window.Services().ChooseOpenFile(&m_window.Window());
    if (!path) {
        return;
    }
    ProgramTable other;
    if (!m_window.ReadScheduleShowingFailures(*path, other, nullptr)) {
        return;
    }
    // The chosen file is the first side and the window's table the second. The comparison is
    // worked out once, at this click, so a later change of the table does not alter it.
    auto* dialog = new CCompareDialog(CompareTables(other, m_window.Schedule()),
                                      QFileInfo(*path).fileName(), &m_window.Window());
    // open() returns at once, so nothing in this method is left to delete the dialog; it deletes
    // itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A dialog is a window of its own and does not take over its parent's font by itself.
    dialog->setFont(m_window.Window().font());
    // Window-modal, but not blocking: the window goes on handling the line meanwhile.
    dialog->open();
}
