#include "app/window_services.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

namespace {

constexpr const char* FILE_TYPES = "tvx Files(*.tvx)";
constexpr const char* DEFAULT_SUFFIX = "tvx";
constexpr const char* INITIAL_NAME = "veksystem";

std::optional<QString> RunChooser(QWidget* owner, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    // Both choosers take a name that does not exist yet: a save creates it, an open reports it.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromUtf8(FILE_TYPES));
    dialog.setDefaultSuffix(QString::fromUtf8(DEFAULT_SUFFIX));
    dialog.selectFile(QString::fromUtf8(INITIAL_NAME));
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
    QThread::msleep(ms);
}

std::optional<QString> CQtWindowServices::ChooseSaveFile(QWidget* owner) {
    return RunChooser(owner, QFileDialog::AcceptSave);
}

std::optional<QString> CQtWindowServices::ChooseOpenFile(QWidget* owner) {
    return RunChooser(owner, QFileDialog::AcceptOpen);
}

QString ApplicationName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
