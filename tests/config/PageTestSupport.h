#pragma once

#include "ConfigTestSupport.h"
#include "pages/ConfigPage.h"

#include <QAbstractButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// An editor page as the page host shows it: given its file, filling a shown and active window (focus
// only works there). The window owns the page.
template <typename Page>
Page *ShowPage(std::unique_ptr<QWidget> &window, Page *page, const QString &fileName, const QSize &size = QSize(900, 650))
{
    window = std::make_unique<QWidget>();
    window->resize(size);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    page->setParent(window.get());
    page->SetFileName(fileName);
    layout->addWidget(page);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return page;
}

// A named child of a page; fails the test when there is none.
template <typename Widget = QWidget>
Widget *Child(const QWidget *page, const QString &name)
{
    auto *child = page->findChild<Widget *>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}
