#pragma once

#include "pages/ConfigPage.h"

class PageFactory;
class QAction;
class QFrame;
class QPushButton;
class QScrollArea;

// The root's page: empty.
class TfrmRoot final : public TConfigPage
{
    Q_OBJECT
public:
    explicit TfrmRoot(QWidget *parent = nullptr);
};

// A group's page: a raised bar 41 pixels high across the top, following the page's width, with one button
// that runs the group's add action (also while the action is hidden).
class TfrmRootGroup : public TConfigPage
{
    Q_OBJECT

public:
    static constexpr int kTopBarHeight = 41;

    TfrmRootGroup(const QString &buttonName, QAction *addAction, QWidget *parent);

    QFrame *TopBar() const { return m_pnlTop; }
    QPushButton *AddButton() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QFrame *m_pnlTop;
    QPushButton *m_button;
};

class TfrmRootIPCams final : public TfrmRootGroup
{
    Q_OBJECT
public:
    TfrmRootIPCams(QAction *addAction, QWidget *parent);
};

class TfrmRootCommandButtons final : public TfrmRootGroup
{
    Q_OBJECT
public:
    TfrmRootCommandButtons(QAction *addAction, QWidget *parent);
};

class TfrmRootDorvantClients final : public TfrmRootGroup
{
    Q_OBJECT
public:
    TfrmRootDorvantClients(QAction *addAction, QWidget *parent);
};

// With an empty scroll area below the bar.
class TfrmRootViews final : public TfrmRootGroup
{
    Q_OBJECT
public:
    TfrmRootViews(QAction *addAction, QWidget *parent);
    QScrollArea *ScrollArea() const { return m_scrollArea; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QScrollArea *m_scrollArea;
};

// In the system's icon-title font.
class TfrmRootScreens final : public TfrmRootGroup
{
    Q_OBJECT
public:
    TfrmRootScreens(QAction *addAction, QWidget *parent);
};

// The add actions the group pages' buttons run.
struct GroupAddActions
{
    QAction *cameras = nullptr;
    QAction *buttons = nullptr;
    QAction *dorvantClients = nullptr;
    QAction *views = nullptr;
    QAction *screens = nullptr;
};
// Registers the root's page and the five groups' pages, each group's button bound to its add action.
void RegisterGroupPages(PageFactory &factory, const GroupAddActions &actions);
