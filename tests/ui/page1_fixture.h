// A real main window with recording services and no port, and the operator's gestures on the
// program page: clicks on buttons, boxes and list rows, choices made in a selector's pop-up list,
// typing.
#pragma once

#include <array>
#include <memory>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QtTest>

#include "schedule/program_table.h"
#include "support/test_window.h"
#include "ui/program/page1.h"

struct PageFixture : TestWindow {
    CPage1* page = nullptr;

    PageFixture() { Show(); }
    // Leaves the window to Show(), so that the test can first publish ports or start a unit.
    enum Later { LATER };
    explicit PageFixture(Later) {}

    // Makes the window over the ports published so far and shows it with the program page.
    void Show() {
        Open();
        dlg->show();
        page = dlg->m_page1;
    }

    template <typename T>
    T* Control(int id) const {
        T* control = page->findChild<T*>(QString::number(id));
        if (control == nullptr) {
            qFatal("control %d missing", id);
        }
        return control;
    }
    QComboBox* Selector(int id) const { return Control<QComboBox>(id); }
    QPushButton* Button(int id) const { return Control<QPushButton>(id); }
    QCheckBox* Box(int id) const { return Control<QCheckBox>(id); }
    QLineEdit* Edit(int id) const { return Control<QLineEdit>(id); }
    QTableWidget* List() const { return Control<QTableWidget>(1107); }

    void Click(int buttonId) const { QTest::mouseClick(Button(buttonId), Qt::LeftButton); }

    // A click on the box's own click area (a stretched box is not clickable at its centre).
    void Tick(int boxId) const {
        QCheckBox* box = Box(boxId);
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect area = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, area.center());
    }

    // Opens the selector's pop-up list, walks to the item and takes it with Enter, as the
    // operator chooses an item (one choice, so the page's handler runs once).
    void Choose(int selectorId, const QString& item) const {
        QComboBox* selector = Selector(selectorId);
        const int index = selector->findText(item);
        QVERIFY2(index >= 0, qPrintable(item));
        selector->showPopup();
        QAbstractItemView* view = selector->view();
        QTRY_VERIFY(view->isVisible());
        int at = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
        if (at < 0) {
            QTest::keyClick(view, Qt::Key_Home);
            at = 0;
        }
        for (; at < index; ++at) {
            QTest::keyClick(view, Qt::Key_Down);
        }
        for (; at > index; --at) {
            QTest::keyClick(view, Qt::Key_Up);
        }
        QCOMPARE(view->currentIndex().row(), index);
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(selector->currentIndex(), index);
    }

    // Replaces the edit's text keystroke by keystroke.
    void Type(int editId, const QString& text) const {
        QLineEdit* edit = Edit(editId);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) const {
        QTableWidget* list = List();
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualRect(index).center());
    }

    QString Cell(int row, int column) const { return List()->item(row, column)->text(); }
    // Columns 1 to 7 of a row.
    std::array<QString, 7> Row(int row) const {
        std::array<QString, 7> texts;
        for (int column = 1; column <= 7; ++column) {
            texts[static_cast<std::size_t>(column - 1)] = Cell(row, column);
        }
        return texts;
    }
    QString Chosen(int selectorId) const { return Selector(selectorId)->currentText(); }

    const std::uint8_t* TableEntry(unsigned p, unsigned i) const {
        return dlg->m_table.Entry(p, i);
    }
};

// The name of the file the window holds, as the file group shows it.
inline QString FileNameShown(const PageFixture& f) {
    return f.page->findChild<QLabel*>(QStringLiteral("fileName"))->text();
}

// An empty entry as the table stores it: sequence number, program bit, 22 zero bytes.
inline bool IsEmptyEntry(const std::uint8_t* entry, unsigned p, unsigned i) {
    if (entry[0] != i + 1 || entry[1] != (1u << p)) {
        return false;
    }
    for (std::size_t b = 2; b < tarvex::ENTRY_SIZE; ++b) {
        if (entry[b] != 0) {
            return false;
        }
    }
    return true;
}
