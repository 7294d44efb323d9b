// What every tab page shares: its default (Enter) action is empty, so Enter neither presses a
// button nor closes or hides the page.
#pragma once

#include <QKeyEvent>
#include <QWidget>

class CTabPage : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};
