/*
 * Makes a new view by loading a template into a TView and saving that under a new name. The menu
 * is refilled at each opening and reports a choice to ChooseTemplate, which stores the template's
 * path and shows it in the preview; btnOkClick later reads the file from that stored path.
 * Mistakes the user can correct keep the dialog open with the focus on the control concerned,
 * while an unreadable template or a failed write rejects it. Each showing starts without a chosen
 * template.
 */
#include "dialogs/NewView.h"

#include "dialogs/DialogHeader.h"
#include "dialogs/NewFile.h"
#include "dialogs/TemplateMenu.h"
#include "services/ConfigIcons.h"
#include "services/FieldFilters.h"
#include "services/UiServices.h"
#include "tree/FileGroups.h"
#include "util/FilesUtils.h"
#include "view/View.h"
#include "view/ViewThumbnail.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

const char *const kChooseCaption = "Выберите шаблон вида";

} // namespace

TfrmNewView::TfrmNewView(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewView"));
    SetUpDialogFrame(this, QStringLiteral("Добавление вида"), 400, 480);

    auto *header = new TDialogHeader(QStringLiteral("Добавление нового вида"),
                                     QStringLiteral("Выберите шаблон вида и укажите название"), this);
    header->setGeometry(0, 0, 400, TDialogHeader::kHeight);

    m_btbtnTemplate = new QPushButton(QString::fromUtf8(kChooseCaption), this);
    m_btbtnTemplate->setObjectName(QStringLiteral("btbtnTemplate"));
    m_btbtnTemplate->setGeometry(20, 80, 360, 25);
    m_btbtnTemplate->setToolTip(QStringLiteral("Нажмите здесь для выбора шаблона"));
    // The menu drops down under the button, which is drawn pressed while it is open.
    m_pmnuTemplates = new QMenu(this);
    m_pmnuTemplates->setObjectName(QStringLiteral("pmnuTemplates"));
    m_btbtnTemplate->setMenu(m_pmnuTemplates);
    // aboutToShow comes before the menu is drawn, so templates added or removed since the last
    // opening are already taken into account.
    connect(m_pmnuTemplates, &QMenu::aboutToShow, this, &TfrmNewView::UpdatePopupMenu);

    auto *nameLabel = new QLabel(QStringLiteral("Введите название нового вида:"), this);
    nameLabel->setGeometry(20, 114, 360, 14);
    m_edtViewName = new QLineEdit(this);
    m_edtViewName->setObjectName(QStringLiteral("edtViewName"));
    m_edtViewName->setGeometry(20, 130, 360, 21);
    m_edtViewName->setToolTip(QStringLiteral("Укажите здесь название нового вида"));
    SetNameFilter(m_edtViewName);

    auto *previewLabel = new QLabel(QStringLiteral("Предварительный просмотр вида:"), this);
    previewLabel->setGeometry(40, 160, 320, 14);
    m_preview = new TViewThumbnail(this);
    m_preview->setObjectName(QStringLiteral("thumbPreview"));
    m_preview->SetAutoSize(false);
    m_preview->setFocusPolicy(Qt::NoFocus);
    m_preview->setGeometry(40, 176, 320, 240);

    const DialogButtons buttons = AddDialogButtons(this, QStringLiteral("btnOk"), QStringLiteral("btnCancel"), 428,
                                                   QPoint(224, 442), QPoint(305, 442));
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
    connect(m_btnOk, &QPushButton::clicked, this, &TfrmNewView::btnOkClick);

    setTabOrder(m_btbtnTemplate, m_edtViewName);
    setTabOrder(m_edtViewName, m_btnOk);
    setTabOrder(m_btnOk, m_btnCancel);
}

TfrmNewView::~TfrmNewView() = default;

QString TfrmNewView::TemplatesFolder()
{
    return FileGroups::ExeFolderNoCase(QStringLiteral("Templates/Views"));
}

void TfrmNewView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Forgets the last choice and result, so a reused dialog cannot accept with an old template.
    // The name field is left alone because its text is put in before the showing.
    m_templateFileName.clear();
    m_viewFileName.clear();
    m_btbtnTemplate->setText(QString::fromUtf8(kChooseCaption));
}

void TfrmNewView::UpdatePopupMenu()
{
    // The callback may keep this: the actions that hold it belong to the menu, which is a child of
    // the dialog. The extension is compared by case, so a file ending in .INI is not offered.
    TemplateMenu::Fill(m_pmnuTemplates, TemplatesFolder(), QStringLiteral(".ini"), ConfigIcons::Folder(),
                       ConfigIcons::Template(), [this](const TMenuItemData &item) { ChooseTemplate(item); });
}

void TfrmNewView::ChooseTemplate(const TMenuItemData &item)
{
    // Folder records have the same type, and an item without a record gives kind 0; neither may
    // become the template.
    if (item.Kind != TMenuItemData::kTemplate)
        return;
    m_templateFileName = item.Path;
    m_btbtnTemplate->setText(ExtractFileNameNoExt(item.Path));
    // The choice stands whatever comes of the preview, as btnOkClick loads the template again for
    // itself.
    m_preview->LoadFromFile(item.Path);
}

void TfrmNewView::btnOkClick()
{
    if (m_templateFileName.isEmpty()) {
        NewFile::ShowRefusal(this, QStringLiteral("Необходимо выбрать шаблон!"));
        m_btbtnTemplate->setFocus();
        return;
    }
    const QString name = m_edtViewName->text().trimmed();
    const QString target = NewFilePath(FileGroups::Folder(FileGroups::Get(FileGroupId::Views)), name, QStringLiteral(".vw"));
    // An empty path stands for an unusable name, so the name is not tested by itself.
    if (target.isEmpty()) {
        NewFile::ShowRefusal(this, QStringLiteral("Не указано название нового вида!"));
        m_edtViewName->setFocus();
        return;
    }
    const QString exists = QStringLiteral("Вид с названием \"%1\" уже существует! Задайте другое имя.").arg(name);
    if (NewFile::Exists(target)) {
        NewFile::ShowRefusal(this, exists);
        m_edtViewName->setFocus();
        return;
    }

    // A view that is never shown holds exactly what the reader took from the template.
    TView view;
    // The template is read before Create claims the name, so an unreadable one leaves no new file
    // behind.
    if (!view.LoadFromFile(m_templateFileName)) {
        NewFile::ShowRefusal(this, QStringLiteral("Ошибка чтения шаблона вида!"));
        reject();
        return;
    }
    const NewFile::Result result = NewFile::Create(target, [&](const QString &path) { return view.SaveToFile(path); });
    // The name was free at the test above but taken by the time of the creation, hence the same
    // text and another try.
    if (result == NewFile::Result::Exists) {
        NewFile::ShowRefusal(this, exists);
        m_edtViewName->setFocus();
        return;
    }
    if (result == NewFile::Result::Failed) {
        NewFile::ShowWriteFailure(this, QStringLiteral("Не удалось добавить вид!"), QStringLiteral("Ошибка добавления вида"));
        reject();
        return;
    }
    m_viewFileName = target;
    accept();
}
