// The few window services the shell needs: message boxes, blocking pauses, the file choosers.
// The application shows real modal boxes; tests put a recording implementation in its place.
#pragma once

#include <optional>

#include <QString>

class QWidget;

enum class MessageIcon {
    Plain,    // no icon at all
    Warning,  // the exclamation icon
    Error,    // the stop icon of the port's failure reports
};

class IWindowServices {
  public:
    virtual ~IWindowServices() = default;
    // A modal box with one OK button; returns once it is closed. `owner` may be null.
    virtual void ShowMessage(QWidget* owner, const QString& caption, const QString& text,
                             MessageIcon icon) = 0;
    // A blocking wait of the calling (user-interface) thread.
    virtual void Pause(unsigned ms) = 0;
    // The schedule file choosers: type list "tvx Files(*.tvx)", default extension "tvx", initial
    // name "veksystem"; the save chooser confirms overwriting. Empty when the operator cancels.
    virtual std::optional<QString> ChooseSaveFile(QWidget* owner) = 0;
    virtual std::optional<QString> ChooseOpenFile(QWidget* owner) = 0;
};

class CQtWindowServices : public IWindowServices {
  public:
    void ShowMessage(QWidget* owner, const QString& caption, const QString& text,
                     MessageIcon icon) override;
    void Pause(unsigned ms) override;
    std::optional<QString> ChooseSaveFile(QWidget* owner) override;
    std::optional<QString> ChooseOpenFile(QWidget* owner) override;
};

// The application's name, which captions every box of the window and its pages: the executable
// file's name without its extension.
QString ApplicationName();
