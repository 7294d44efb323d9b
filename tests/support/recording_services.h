// Window services for tests: every box is recorded instead of shown, so no test ever blocks on a
// modal box; the file choosers answer with paths the test queued.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QThread>
#include <QWidget>

class QPrinter;

#include "app/window_services.h"

struct RecordedMessage {
    QString caption;
    QString text;
    MessageIcon icon;
    bool owned;  // shown over a window (false for the port's ownerless failure reports)
};

struct RecordedQuestion {
    QString caption;
    QString text;
    QStringList buttons;
    bool owned;
};

class RecordingServices : public IWindowServices {
  public:
    void ShowMessage(QWidget* owner, const QString& caption, const QString& text,
                     MessageIcon icon) override {
        messages.push_back({caption, text, icon, owner != nullptr});
        if (onMessage) {
            onMessage(messages.back());
        }
    }
    void Pause(unsigned ms) override {
        pauses.push_back(ms);
        if (realPauses) {
            QThread::msleep(ms);
        }
    }
    std::optional<QString> ChooseSaveFile(QWidget*) override { return Next(savePaths); }
    std::optional<QString> ChooseOpenFile(QWidget*) override { return Next(openPaths); }
    std::optional<QString> ChooseFile(QWidget*, const FileChoice& choice) override {
        choices.push_back(choice);
        return Next(otherPaths);
    }
    int Ask(QWidget* owner, const QString& caption, const QString& text,
            const QStringList& buttons) override {
        questions.push_back({caption, text, buttons, owner != nullptr});
        if (answers.empty()) {
            return -1;  // closed without an answer
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The print dialog: answered by `onPrinter`, which may set the printer up (to a PDF file, say)
    // and says whether the operator pressed print; without it the dialog is cancelled.
    bool ChoosePrinter(QWidget*, QPrinter& printer) override {
        ++printDialogs;
        return onPrinter ? onPrinter(printer) : false;
    }

    // Texts of the recorded messages, oldest first.
    QStringList Texts() const {
        QStringList texts;
        for (const RecordedMessage& m : messages)
            texts << m.text;
        return texts;
    }

    std::vector<RecordedMessage> messages;
    std::vector<unsigned> pauses;
    bool realPauses = false;  // end-to-end tests let the port's reader really settle
    std::deque<std::optional<QString>> savePaths;  // an empty queue answers "cancelled"
    std::deque<std::optional<QString>> openPaths;
    int printDialogs = 0;
    std::function<bool(QPrinter&)> onPrinter;
    std::function<void(const RecordedMessage&)> onMessage;
    std::vector<FileChoice> choices;                // every other chooser asked for
    std::deque<std::optional<QString>> otherPaths;  // what those choosers answer
    std::vector<RecordedQuestion> questions;
    std::deque<int> answers;  // button indices; an empty queue closes the box unanswered

  private:
    static std::optional<QString> Next(std::deque<std::optional<QString>>& queue) {
        std::optional<QString> next;
        if (!queue.empty()) {
            if (queue.front().has_value()) {
                next.emplace(*queue.front());
            }
            queue.pop_front();
        }
        return next;
    }
};
