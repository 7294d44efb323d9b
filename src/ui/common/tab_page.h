// What every tab page shares. Their default (Enter) action is empty: their buttons are never
// default buttons, and Enter that reaches the main window is swallowed there, so it neither
// presses a button nor closes or hides a page.
#pragma once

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
};
