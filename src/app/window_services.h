// The few window services the shell needs: message boxes, blocking pauses, the file choosers.
// The application shows real modal boxes; tests put a recording implementation in its place.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

// A file chooser of another kind than the schedule file's (the CSV form, for one).
struct FileChoice {
    bool save = false;    // a save chooser confirms overwriting an existing file
    QString filter;       // the one entry of the type list, e.g. "CSV (*.csv)"
    QString suffix;       // appended to a name typed without one
    QString initialName;  // the name offered at first
};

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
    // Every chooser and the print dialog are captioned with WindowCaption() of their own title.
    virtual std::optional<QString> ChooseSaveFile(QWidget* owner) = 0;
    virtual std::optional<QString> ChooseOpenFile(QWidget* owner) = 0;
    // Any other chooser, modal over `owner`. Empty when the operator cancels.
    virtual std::optional<QString> ChooseFile(QWidget* owner, const FileChoice& choice) = 0;
    // A modal question with one button per entry of `buttons`, the first the default. Returns the
    // index of the button pressed, or -1 when the box was closed without an answer.
    virtual int Ask(QWidget* owner, const QString& caption, const QString& text,
                    const QStringList& buttons) = 0;
    // The platform's print dialog over `printer`, which it sets up; false when cancelled.
    virtual bool ChoosePrinter(QWidget* owner, QPrinter& printer) = 0;
};

class CQtWindowServices : public IWindowServices {
  public:
    void ShowMessage(QWidget* owner, const QString& caption, const QString& text,
                     MessageIcon icon) override;
    void Pause(unsigned ms) override;
    std::optional<QString> ChooseSaveFile(QWidget* owner) override;
    std::optional<QString> ChooseOpenFile(QWidget* owner) override;
    std::optional<QString> ChooseFile(QWidget* owner, const FileChoice& choice) override;
    int Ask(QWidget* owner, const QString& caption, const QString& text,
            const QStringList& buttons) override;
    bool ChoosePrinter(QWidget* owner, QPrinter& printer) override;
};

// The application's name, "Tarvex", which captions every box of the window and its pages. It is
// the window's own caption too, whatever the executable file is called on this system.
QString ApplicationName();
// The caption of any other window or dialog: the application's name, then what it is
// ("Tarvex - 周视图"), so that every window the program opens is known as one of its own.
QString WindowCaption(const QString& what);
