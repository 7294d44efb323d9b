// What every tab page shares: its default (Enter) action is empty, so Enter neither presses a
// button nor closes or hides the page.
#pragma once

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

class CTabPage : public QWidget {
  public:
    using QWidget::QWidget;

    // A page's push button: named for automation and screen readers by its caption, and never a
    // default button, so Enter on it presses nothing.
    static QPushButton* NewButton(const QString& caption, const QString& objectName,
                                  QWidget* parent) {
        auto* button = new QPushButton(caption, parent);
        button->setObjectName(objectName);
        button->setAccessibleName(caption);
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};
