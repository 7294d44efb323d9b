// What a combo box offers, in its order, to compare with a list in one go.
#pragma once

#include <QComboBox>
#include <QStringList>

inline QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}
