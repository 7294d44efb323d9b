/*
 * Puts the window's boxes, choosers and pauses on Qt's own dialogs. The three file choosers share
 * one routine that differs only in mode, filter, suffix and first name. Each dialog lives on the
 * stack for one call and runs its own event loop in exec(), so timers and posted tasks can still
 * run before the call returns. A caller must expect its state to have changed by then.
 */
#include "app/window_services.h"

#include <vector>

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QThread>

namespace {

constexpr const char* FILE_TYPES = "tvx Files(*.tvx)";
constexpr const char* DEFAULT_SUFFIX = "tvx";
constexpr const char* INITIAL_NAME = "veksystem";

// Returns no value when the operator cancels, so callers can tell that from a chosen path. The
// defaults serve the schedule file; ChooseFile replaces all three.
std::optional<QString> RunChooser(QWidget* owner, QFileDialog::AcceptMode mode,
                                  const QString& filter = QString::fromUtf8(FILE_TYPES),
                                  const QString& suffix = QString::fromUtf8(DEFAULT_SUFFIX),
                                  const QString& initialName = QString::fromUtf8(INITIAL_NAME)) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    // Both choosers take a name that does not exist yet: a save creates it, an open reports it.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own title ("另存为", "打开") in the desktop's language after the application's name;
    // the overwrite question takes the chooser's caption as its own.
    dialog.setWindowTitle(WindowCaption(dialog.windowTitle()));
    dialog.setNameFilter(filter);
    // Added to a name typed without a suffix: "plan" becomes "plan.tvx".
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(initialName);
    // Blocks only the owner's window; left unset, exec() would block the whole application.
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

void CQtWindowServices::ShowMessage(QWidget* owner, const QString& caption, const QString& text,
                                    MessageIcon icon) {
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
        case MessageIcon::Plain:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MessageIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void CQtWindowServices::Pause(unsigned ms) {
    // Blocks the calling thread outright: on the user-interface thread nothing is repainted and no
    // timer fires until it ends.
    QThread::msleep(ms);
}

std::optional<QString> CQtWindowServices::ChooseSaveFile(QWidget* owner) {
    return RunChooser(owner, QFileDialog::AcceptSave);
}

std::optional<QString> CQtWindowServices::ChooseOpenFile(QWidget* owner) {
    return RunChooser(owner, QFileDialog::AcceptOpen);
}

std::optional<QString> CQtWindowServices::ChooseFile(QWidget* owner, const FileChoice& choice) {
    return RunChooser(owner, choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen,
                      choice.filter, choice.suffix, choice.initialName);
}

// Returns the position in `buttons` of the one clicked. `made` is filled in the same order, so its
// index is the answer, and the first button is also the default one.
int CQtWindowServices::Ask(QWidget* owner, const QString& caption, const QString& text,
                           const QStringList& buttons) {
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    std::vector<QAbstractButton*> made;
    for (const QString& caption : buttons) {
        // Roles only place the buttons; the answer is the button itself.
        made.push_back(box.addButton(
            caption, made.empty() ? QMessageBox::AcceptRole : QMessageBox::ActionRole));
    }
    if (!made.empty()) {
        // The cast holds because addButton() with a text and a role creates a QPushButton.
        box.setDefaultButton(static_cast<QPushButton*>(made.front()));
    }
    box.exec();
    for (std::size_t k = 0; k < made.size(); ++k) {
        if (box.clickedButton() == made[k]) {
            return static_cast<int>(k);
        }
    }
    // Reached when none of the given buttons was clicked, as with an empty list, where Qt supplies
    // its own OK button.
    return -1;
}

// The dialog works on the caller's `printer`, which carries the chosen settings once this returns
// true.
bool CQtWindowServices::ChoosePrinter(QWidget* owner, QPrinter& printer) {
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(WindowCaption(dialog.windowTitle()));
    dialog.setWindowModality(Qt::WindowModal);
    return dialog.exec() == QDialog::Accepted;
}

QString ApplicationName() {
    return QStringLiteral("Tarvex");
}

QString WindowCaption(const QString& what) {
    return what.isEmpty() ? ApplicationName() : ApplicationName() + QStringLiteral(" - ") + what;
}
