/*
 * Builds the parts editor pages share: a top bar with a button, a tab control, and single controls
 * at fixed places. Each control is a child of the widget passed in, which deletes it, so callers
 * need not keep the returned pointers for cleanup. Only the bar follows the page's width; the rest
 * stays where it is put.
 */
#include "pages/PageControls.h"

#include "tree/FileGroups.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>

namespace {

// Keeps a bar as wide as the page it lies on.
class FollowWidth final : public QObject
{
public:
    // Watches the page but belongs to the bar, so it goes when the bar goes and Qt stops sending
    // it events.
    FollowWidth(QWidget *page, QWidget *bar) : QObject(bar), m_bar(bar) { page->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter is installed on the page alone, which makes the cast to QWidget valid. Only
        // the width changes; the bar keeps its height.
        if (event->type() == QEvent::Resize)
            m_bar->resize(static_cast<QWidget *>(watched)->width(), m_bar->height());
        // False lets the event travel on, so the page still handles its own resize.
        return false;
    }

private:
    QWidget *m_bar;
};

} // namespace

PageFrame SetUpPageFrame(QWidget *page, const QString &buttonName, const QString &buttonText, const QIcon &buttonIcon,
                         const QString &pageControlName)
{
    page->setFont(QFont(QStringLiteral("Tahoma"), 8));
    auto *bar = new QFrame(page);
    bar->setObjectName(QStringLiteral("pnlTop"));
    bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The filter acts only on later resizes, so the starting width is set here.
    bar->setGeometry(0, 0, page->width(), PageFrame::kTopBarHeight);
    new FollowWidth(page, bar);
    auto *button = new QPushButton(buttonIcon, buttonText, bar);
    button->setObjectName(buttonName);
    button->setGeometry(8, 8, 100, 25);
    auto *pages = new QTabWidget(page);
    pages->setObjectName(pageControlName);
    pages->setGeometry(8, 54, 550, 450);
    return {button, pages};
}

ApplyPageFrame SetUpApplyPage(QWidget *page, const QString &pageControlName)
{
    const PageFrame frame = SetUpPageFrame(page, QStringLiteral("btbtnApply"), QStringLiteral("Применить"),
                                           page->style()->standardIcon(QStyle::SP_DialogApplyButton), pageControlName);
    return {frame.button, frame.pages};
}

QLabel *PageLabel(QWidget *parent, const QString &text, const QRect &at, const QString &name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(at);
    return label;
}

QCheckBox *PageCheckBox(QWidget *parent, const QString &name, const QString &text, const QRect &at)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setGeometry(at);
    return box;
}

QLineEdit *PageEdit(QWidget *parent, const QString &name, const QRect &at)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(at);
    return edit;
}

QSpinBox *PageSpinEdit(QWidget *parent, const QString &name, int min, int max, const QRect &at)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // QSpinBox clamps values to its range, 0 to 99 by default, so the limits must be in place
    // before a page sets a value.
    spin->setRange(min, max);
    spin->setGeometry(at);
    return spin;
}

// Changes only the path held by the node and moves no file. The folder comes from fileName and the
// name from the caption: with "cfg/old.x" and the caption "new" the result is "cfg/new" plus the
// group's extension, to which no dot is added here. A null node, or one of another kind, is left
// as it is.
void SetNodePathFromCaption(TConfigTreeNode *node, TNodeKind kind, const QString &fileName)
{
    const FileGroup *group = FileGroups::OfKind(kind);
    if (!node || node->Kind() != kind || !group)
        return;
    node->Data.Path = QFileInfo(fileName).path() + QLatin1Char('/') + node->Caption() + group->extension;
}
