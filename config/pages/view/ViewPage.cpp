/*
 * Puts a TView on a canvas inside a scroll area and drives it from a bar of buttons. Load creates
 * the view and reads FileName() into it; until then m_view is null, which the button commands
 * check for. Each OnChanged of the view sets the changed mark, which enables the save button and
 * makes Leaving ask, and also refits the canvas. SaveView and SaveAsTemplate both write through
 * writeView, but of the two only SaveView clears the mark.
 */
#include "pages/view/ViewPage.h"

#include "dialogs/NewFile.h"
#include "dialogs/NewView.h"
#include "services/UiServices.h"
#include "tree/FileGroups.h"
#include "util/FilesUtils.h"
#include "view/View.h"
#include "view/ViewItem.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The bar must already have its layout, since the button is added through bar->layout().
QToolButton *barButton(QWidget *bar, const QString &name, const QString &caption, QStyle::StandardPixmap icon)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(bar->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // The 16 pixels are the bar layout's top and bottom margins of 8 each, so a button gets 73 -
    // 16 = 57 pixels.
    button->setFixedHeight(TfrmView::kTopBarHeight - 16);
    bar->layout()->addWidget(button);
    return button;
}

void showSaveFailure(QWidget *owner)
{
    NewFile::ShowWriteFailure(owner, QStringLiteral("Не удалось сохранить вид!"), QStringLiteral("Ошибка сохранения вида"));
}

} // namespace

QString ViewTemplateFileName(const QString &chosen)
{
    // Only the last part of the path is searched for a dot, so a dot in a folder's name is not
    // taken for an extension: "a.b/corner" gives "a.b/corner.ini". Another extension is kept and
    // extended: "corner.v2" gives "corner.v2.ini".
    const QString name = QFileInfo(chosen).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    return extension == QLatin1String(".ini") ? chosen : chosen + QStringLiteral(".ini");
}

TfrmView::TfrmView(QWidget *parent)
    : TFilePage(parent)
    , m_pnlTop(new QFrame(this))
    , m_scrlbxView(new QScrollArea(this))
    , m_canvas(new QWidget)
{
    setObjectName(QStringLiteral("frmView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pnlTop->setObjectName(QStringLiteral("pnlTop"));
    m_pnlTop->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_pnlTop->setFixedHeight(kTopBarHeight);
    auto *bar = new QHBoxLayout(m_pnlTop);
    bar->setContentsMargins(8, 8, 8, 8);
    // The save button has no command here because SaveView returns bool and does not fit the
    // table's void member pointer; the loop keeps that button in m_btbtnSaveView instead, and it
    // is connected through a lambda below.
    const struct
    {
        const char *name;
        const char *caption;
        QStyle::StandardPixmap icon;
        void (TfrmView::*command)();
    } buttons[] = {
        {"btbtnTestView", "Тест вида", QStyle::SP_MediaPlay, &TfrmView::TestView},
        {"btbtnStopTestView", "Остановить тест вида", QStyle::SP_MediaStop, &TfrmView::StopTestView},
        {"btbtnBackground", "Фоновой рисунок", QStyle::SP_DialogOpenButton, &TfrmView::ChooseBackground},
        {"btbtnClearBackground", "Очистить фон вида", QStyle::SP_DialogResetButton, &TfrmView::ClearBackground},
        {"btbtnNewContainer", "Новый контейнер", QStyle::SP_FileDialogNewFolder, &TfrmView::NewContainer},
        {"btbtnSaveView", "Сохранить вид", QStyle::SP_DialogSaveButton, nullptr},
        {"btbtnSaveTemplate", "Сохранить как шаблон", QStyle::SP_DriveFDIcon, &TfrmView::SaveAsTemplate},
    };
    for (const auto &b : buttons) {
        QToolButton *button = barButton(m_pnlTop, QString::fromLatin1(b.name), QString::fromUtf8(b.caption), b.icon);
        if (b.command)
            connect(button, &QToolButton::clicked, this, b.command);
        else
            m_btbtnSaveView = button;
    }
    connect(m_btbtnSaveView, &QToolButton::clicked, this, [this] { SaveView(); });
    m_btbtnSaveView->setEnabled(false);
    bar->addStretch(1);
    layout->addWidget(m_pnlTop);

    m_scrlbxView->setObjectName(QStringLiteral("scrlbxView"));
    m_scrlbxView->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The scroll area leaves the canvas's size alone; fitCanvas sets it.
    m_scrlbxView->setWidgetResizable(false);
    QPalette white = m_scrlbxView->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_scrlbxView->setPalette(white);
    m_scrlbxView->setBackgroundRole(QPalette::Window);
    m_canvas->setObjectName(QStringLiteral("pnlCanvas"));
    m_canvas->setPalette(white);
    m_canvas->setAutoFillBackground(true);
    // The canvas was created without a parent; from here the scroll area owns it.
    m_scrlbxView->setWidget(m_canvas);
    // The viewport's size also changes without any change in the view, so its resize events are
    // watched to refit the canvas.
    m_scrlbxView->viewport()->installEventFilter(this);
    layout->addWidget(m_scrlbxView, 1);
}

TfrmView::~TfrmView()
{
    // The view goes first: a running test stops its cameras while the page still stands.
    delete m_view;
    m_view = nullptr;
}

// Expects to run once for a page: it creates a new view without looking for an earlier one.
void TfrmView::Load()
{
    setChanged(false);
    m_view = new TView(m_canvas);
    m_view->move(0, 0);
    // A missing file leaves an empty default view.
    m_view->LoadFromFile(FileName());
    fitCanvas();
    // Connected only after the file is read, so nothing the view reports while loading marks it as
    // changed.
    connect(m_view, &TBaseControl::OnChanged, this, [this] {
        setChanged(true);
        fitCanvas();
    });
}

void TfrmView::setChanged(bool changed)
{
    m_changed = changed;
    m_btbtnSaveView->setEnabled(changed);
}

bool TfrmView::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only watches: the event still goes on to the base class and the viewport.
    if (watched == m_scrlbxView->viewport() && event->type() == QEvent::Resize)
        fitCanvas();
    return TFilePage::eventFilter(watched, event);
}

void TfrmView::fitCanvas()
{
    // The canvas covers the area and reaches to the view's far edges, so the scroll bars reach all of it.
    QSize extent = m_scrlbxView->viewport()->size();
    // QRect's right() and bottom() are the last pixel inside, hence the + 1. A view of 1000 x 400
    // at 0,0 in a viewport of 800 x 600 has right() 999 and gives a canvas of 1000 x 600.
    if (m_view)
        extent = extent.expandedTo(QSize(m_view->geometry().right() + 1, m_view->geometry().bottom() + 1));
    m_canvas->resize(extent);
}

void TfrmView::TestView()
{
    if (m_view)
        m_view->SetActive(true);
}

void TfrmView::StopTestView()
{
    if (m_view)
        m_view->SetActive(false);
}

void TfrmView::ChooseBackground()
{
    if (!m_view)
        return;
    UiServices::FileDialog dialog;
    dialog.filter = QStringLiteral("Точечный рисунок|*.bmp");
    dialog.folder = FileGroups::ExeFolderNoCase(QStringLiteral("Backgrounds"));
    const QString chosen = UiServices::current().OpenFileName(this, dialog);
    // An empty path means the dialog was cancelled. Passed on, it would be the very call with
    // which ClearBackground removes the picture.
    if (!chosen.isEmpty())
        m_view->SetBitmapPath(chosen);
}

void TfrmView::ClearBackground()
{
    if (m_view)
        m_view->SetBitmapPath(QString());
}

void TfrmView::NewContainer()
{
    if (m_view)
        m_view->AddItem()->setFocus(Qt::OtherFocusReason);
}

// Shared by saving and saving as a template. The caller must have checked m_view, and the changed
// mark is left to it, since only the caller knows whether the page's own file was written.
bool TfrmView::writeView(const QString &path)
{
    // The writer replaces the file in one step: on failure the previous file is still whole.
    if (m_view->SaveToFile(path))
        return true;
    showSaveFailure(this);
    return false;
}

bool TfrmView::SaveView()
{
    // Without a view this returns false with no message; a failed write has already been reported
    // by writeView.
    if (!m_view || !writeView(FileName()))
        return false;
    setChanged(false);
    return true;
}

// The changed mark stays as it is, because a template is a copy and the page's own file may still
// lack the changes.
void TfrmView::SaveAsTemplate()
{
    if (!m_view)
        return;
    UiServices::FileDialog dialog;
    dialog.title = QStringLiteral("Сохранение шаблона вида...");
    dialog.filter = QStringLiteral("Шаблоны видов (*.ini)|*.ini");
    dialog.folder = TfrmNewView::TemplatesFolder();
    const QString chosen = UiServices::current().SaveFileName(this, dialog);
    if (!chosen.isEmpty())
        writeView(ViewTemplateFileName(chosen));
}

void TfrmView::FileDeleting()
{
    // A deleted view is not offered for saving.
    setChanged(false);
}

// Returns nothing, so it cannot hold the operator on the page: after a "No" or a failed save the
// page is still left, with the mark set and the changes unsaved.
void TfrmView::Leaving()
{
    if (!m_changed)
        return;
    const QString question =
        QStringLiteral("Вид %1 был изменен. Сохранить изменения?").arg(ExtractFileNameNoExt(FileName()));
    if (UiServices::current().Message(this, question, QStringLiteral("Подтверждение"), MessageBox::Icon::Question,
                                      MessageBox::Buttons::YesNo)
        == MessageBox::Answer::Yes)
        SaveView();
}
