/*
 * Makes the page shown for the root and those shown for the five groups. TfrmRootGroup builds the
 * common bar and button, and the derived pages add their names and, for views, a scroll area.
 * RegisterGroupPages stores the add actions in the factories, so the actions must live as long as
 * pages can be created.
 */
#include "pages/GroupPages.h"

#include "pages/PageFactory.h"
#include "VistaFuncs.h"

#include <QAction>
#include <QFrame>
#include <QPushButton>
#include <QScrollArea>

TfrmRoot::TfrmRoot(QWidget *parent)
    : TConfigPage(parent)
{
    setObjectName(QStringLiteral("frmRoot"));
}

// The button is created on the bar, so m_pnlTop has to stay declared before m_button. The action
// must not be null, as its text is read at once.
TfrmRootGroup::TfrmRootGroup(const QString &buttonName, QAction *addAction, QWidget *parent)
    : TConfigPage(parent)
    , m_pnlTop(new QFrame(this))
    , m_button(new QPushButton(m_pnlTop))
{
    m_pnlTop->setObjectName(QStringLiteral("pnlTop"));
    m_pnlTop->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_pnlTop->setGeometry(0, 0, width(), kTopBarHeight);
    m_button->setObjectName(buttonName);
    // Text and icon are taken once, when the page is made; a later change of the action would show
    // only on the next page.
    m_button->setText(addAction->text());
    m_button->setIcon(addAction->icon());
    m_button->setGeometry(8, 8, 160, 25);
    // The click goes through the action, so the button and the popup menu run the same handler.
    connect(m_button, &QPushButton::clicked, addAction, &QAction::trigger);
}

void TfrmRootGroup::resizeEvent(QResizeEvent *event)
{
    TConfigPage::resizeEvent(event);
    // The page has no layout, so the bar's width is set again at each resize.
    m_pnlTop->setGeometry(0, 0, width(), kTopBarHeight);
}

TfrmRootIPCams::TfrmRootIPCams(QAction *addAction, QWidget *parent)
    : TfrmRootGroup(QStringLiteral("btbtnNewCam"), addAction, parent)
{
    setObjectName(QStringLiteral("frmRootIPCams"));
}

TfrmRootCommandButtons::TfrmRootCommandButtons(QAction *addAction, QWidget *parent)
    : TfrmRootGroup(QStringLiteral("btbtnNewCommandButton"), addAction, parent)
{
    setObjectName(QStringLiteral("frmRootCommandButtons"));
}

TfrmRootDorvantClients::TfrmRootDorvantClients(QAction *addAction, QWidget *parent)
    : TfrmRootGroup(QStringLiteral("btbtnNewDorvantClient"), addAction, parent)
{
    setObjectName(QStringLiteral("frmRootDorvantClients"));
}

TfrmRootViews::TfrmRootViews(QAction *addAction, QWidget *parent)
    : TfrmRootGroup(QStringLiteral("btbtnNewView"), addAction, parent)
    , m_scrollArea(new QScrollArea(this))
{
    setObjectName(QStringLiteral("frmRootViews"));
    m_scrollArea->setObjectName(QStringLiteral("scrlbxViews"));
}

void TfrmRootViews::resizeEvent(QResizeEvent *event)
{
    TfrmRootGroup::resizeEvent(event);
    // Fills what the bar leaves: a page 500 high gives 459. Below 41 the difference is negative,
    // and the height is held at 0.
    m_scrollArea->setGeometry(0, kTopBarHeight, width(), std::max(0, height() - kTopBarHeight));
}

TfrmRootScreens::TfrmRootScreens(QAction *addAction, QWidget *parent)
    : TfrmRootGroup(QStringLiteral("btbtnNewScreen"), addAction, parent)
{
    setObjectName(QStringLiteral("frmRootScreens"));
    SetIconTitleFont(this);
}

void RegisterGroupPages(PageFactory &factory, const GroupAddActions &actions)
{
    factory.Register(nkRoot, [](QWidget *parent) { return new TfrmRoot(parent); });
    // Each lambda copies the pointer rather than referring to the structure, which is a local
    // variable in the main window's constructor and is gone when pages are made.
    factory.Register(nkCameraGroup, [a = actions.cameras](QWidget *parent) { return new TfrmRootIPCams(a, parent); });
    factory.Register(nkButtonGroup, [a = actions.buttons](QWidget *parent) { return new TfrmRootCommandButtons(a, parent); });
    factory.Register(nkDorvantClientGroup,
                     [a = actions.dorvantClients](QWidget *parent) { return new TfrmRootDorvantClients(a, parent); });
    factory.Register(nkViewGroup, [a = actions.views](QWidget *parent) { return new TfrmRootViews(a, parent); });
    factory.Register(nkScreenGroup, [a = actions.screens](QWidget *parent) { return new TfrmRootScreens(a, parent); });
}
