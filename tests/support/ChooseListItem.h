#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

// Chooses an entry of a drop-down list as a user does: opens the list, moves onto the entry and presses
// Enter. The list reports the choice even when the entry was the current one already.
inline void ChooseListItem(QComboBox *list, int index)
{
    list->showPopup();
    QAbstractItemView *view = list->view();
    view->setCurrentIndex(view->model()->index(index, list->modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
}
