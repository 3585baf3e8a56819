/*
 * Adds a camera by copying a model template into a new camera file with the user's connection
 * data. Choosing a template in the button's menu records its path and fills the path, port, user
 * name and photo; the template itself is loaded only on OK. OK then checks the input, overlays the
 * typed values on the template's settings and creates the file. The photo widget is independent of
 * the rest and shows plain background when it has no picture.
 */
#include "dialogs/NewCam.h"

#include "control/CamFileSettings.h"
#include "DelphiFormat.h"
#include "dialogs/DialogHeader.h"
#include "dialogs/NewFile.h"
#include "dialogs/TemplateMenu.h"
#include "Exceptions.h"
#include "FolderListing.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "IniFiles.h"
#include "RegularFile.h"
#include "services/ConfigIcons.h"
#include "services/FieldFilters.h"
#include "services/UiServices.h"
#include "tree/FileGroups.h"
#include "util/FilesUtils.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace {

const char *const kModelButtonCaption = "Выберите модель камеры   ";

QLabel *label(const QString &text, QWidget *parent, const QRect &geometry)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    return l;
}

QLineEdit *edit(const char *name, QWidget *parent, const QRect &geometry, const QString &hint = QString())
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(geometry);
    e->setToolTip(hint);
    return e;
}

} // namespace

TCamPhoto::TCamPhoto(QWidget *parent)
    : QWidget(parent)
    , m_picture(std::make_unique<TCamImage>())
{
}

TCamPhoto::~TCamPhoto() = default;

// Clears first, so after any failure the widget is empty and doesn't keep the previous photo. The
// file must fit kMaxPhotoBytes and its size header must be readable before decoding starts.
bool TCamPhoto::LoadFromFile(const QString &path)
{
    Clear();
    QByteArray jpeg;
    if (!ReadRegularFile(path, kMaxPhotoBytes, &jpeg))
        return false;
    int width = 0;
    int height = 0;
    const auto *data = reinterpret_cast<const uchar *>(jpeg.constData());
    // A JPEG that decodes only in part is refused too. The decoder may already have put something
    // into the picture by then, hence the second Clear.
    if (!ReadJpegSize(data, jpeg.size(), &width, &height) || m_picture->LoadFromJpeg(data, jpeg.size()) != JpegDecodeResult::Complete) {
        Clear();
        return false;
    }
    update();
    return true;
}

void TCamPhoto::Clear()
{
    m_picture->SetSize(0, 0);
    update();
}

// An empty picture is one without area; Clear produces that state with a size of 0 by 0, and
// paintEvent relies on it to skip drawing.
bool TCamPhoto::IsEmpty() const
{
    return m_picture->Width() <= 0 || m_picture->Height() <= 0;
}

void TCamPhoto::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!IsEmpty())
        m_picture->Draw(painter, 0, 0, width(), height());
}

TfrmNewCam::TfrmNewCam(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewCam"));
    // Comes first because the button row at the end measures the dialog's width.
    SetUpDialogFrame(this, QStringLiteral("Добавление камеры"), 492, 386);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);

    auto *header = new TDialogHeader(QStringLiteral("Добавление новой IP камеры"),
                                     QStringLiteral("Выберите модель камеры и укажите параметры подключения"), this);
    header->setGeometry(0, 0, 492, TDialogHeader::kHeight);

    m_btbtnCamList = new QPushButton(QString::fromUtf8(kModelButtonCaption), this);
    m_btbtnCamList->setObjectName(QStringLiteral("btbtnCamList"));
    m_btbtnCamList->setGeometry(20, 80, 451, 25);
    m_btbtnCamList->setToolTip(QStringLiteral("Нажмите здесь для выбора модели камеры"));
    // The button shows the menu under its bottom-left corner and stays pressed while the menu is open.
    m_pmnuCamList = new QMenu(this);
    m_pmnuCamList->setObjectName(QStringLiteral("pmnuCamList"));
    m_btbtnCamList->setMenu(m_pmnuCamList);
    // The menu is filled each time it is about to open, so templates added while the dialog is up
    // appear at the next opening.
    connect(m_pmnuCamList, &QMenu::aboutToShow, this, &TfrmNewCam::UpdatePopupMenu);

    label(QStringLiteral("Имя камеры:"), this, QRect(155, 115, 316, 14));
    m_edtCamName = edit("edtCamName", this, QRect(155, 131, 316, 21), QStringLiteral("Введите здесь имя добавляемой камеры"));
    SetNameFilter(m_edtCamName);

    auto *photoGroup = new QGroupBox(QStringLiteral("Фото:"), this);
    photoGroup->setObjectName(QStringLiteral("grpbxPhoto"));
    photoGroup->setGeometry(20, 115, 120, 125);
    m_imgCamPhoto = new TCamPhoto(photoGroup);
    m_imgCamPhoto->setObjectName(QStringLiteral("imgCamPhoto"));
    m_imgCamPhoto->setGeometry(10, 18, 100, 100);
    m_imgCamPhoto->setToolTip(QStringLiteral("Фотография выбранной камеры"));

    label(QStringLiteral("IP адрес камеры или имя узла:"), this, QRect(155, 158, 230, 14));
    m_edtHost = edit("edtHost", this, QRect(155, 174, 230, 21), QStringLiteral("Введите здесь адрес или имя узла камеры"));
    label(QStringLiteral("Порт:"), this, QRect(395, 158, 76, 14));
    m_edtPort = edit("edtPort", this, QRect(395, 174, 76, 21));
    m_edtPort->setMaxLength(5);
    SetNumberFilter(m_edtPort);
    label(QStringLiteral("Путь:"), this, QRect(155, 201, 316, 14));
    m_edtPath = edit("edtPath", this, QRect(155, 217, 316, 21), QStringLiteral("Укажите путь для для запроса видео"));
    label(QStringLiteral("Имя пользователя:"), this, QRect(155, 244, 150, 14));
    m_edtUsername = edit("edtUsername", this, QRect(155, 260, 150, 21),
                         QStringLiteral("Введите здесь имя пользователя для доступа к камере"));
    label(QStringLiteral("Пароль:"), this, QRect(321, 244, 150, 14));
    m_edtPassword = edit("edtPassword", this, QRect(321, 260, 150, 21), QStringLiteral("Введите здесь пароль для доступа к камере"));
    m_edtPassword->setEchoMode(QLineEdit::Password);

    const DialogButtons buttons = AddDialogButtons(this, QStringLiteral("btnOk"), QStringLiteral("btnCancel"), 336,
                                                   QPoint(310, 350), QPoint(396, 350));
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
    // OK goes to the checks and not straight to accept, so a refusal can leave the dialog open.
    connect(m_btnOk, &QPushButton::clicked, this, &TfrmNewCam::btnOkClick);

    // Each call puts its second widget right after its first, so the pairs form one chain and must
    // stay in this order.
    setTabOrder(m_btbtnCamList, m_edtCamName);
    setTabOrder(m_edtCamName, m_edtHost);
    setTabOrder(m_edtHost, m_edtPort);
    setTabOrder(m_edtPort, m_edtPath);
    setTabOrder(m_edtPath, m_edtUsername);
    setTabOrder(m_edtUsername, m_edtPassword);
    setTabOrder(m_edtPassword, m_btnOk);
    setTabOrder(m_btnOk, m_btnCancel);
}

TfrmNewCam::~TfrmNewCam() = default;

QString TfrmNewCam::TemplatesFolder()
{
    return FileGroups::ExeFolderNoCase(QStringLiteral("Templates/IPCams"));
}

// A name already in the field survives, so a preset name may be set before showing. Host, port,
// user name and password start from the defaults at each show; the path is left alone.
void TfrmNewCam::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_edtCamName->text().isEmpty())
        m_edtCamName->setText(QStringLiteral("Новая камера"));
    m_edtHost->setText(QStringLiteral("192.168.0.20"));
    m_edtPort->setText(QStringLiteral("80"));
    m_edtUsername->setText(QStringLiteral("admin"));
    m_edtPassword->clear();
}

void TfrmNewCam::UpdatePopupMenu()
{
    TemplateMenu::Fill(m_pmnuCamList, TemplatesFolder(), QStringLiteral(".tpl"), ConfigIcons::Folder(),
                       ConfigIcons::Template(), [this](const TMenuItemData &item) { ChooseTemplate(item); });
}

void TfrmNewCam::ClearPopupMenu()
{
    TemplateMenu::Clear(m_pmnuCamList);
}

// Takes over a template from the menu; other item kinds are ignored. Values missing from its
// Connection section become "/", 80 and "admin". Name, host and password stay as the user typed
// them.
void TfrmNewCam::ChooseTemplate(const TMenuItemData &item)
{
    if (item.Kind != TMenuItemData::kTemplate)
        return;
    // This path is what OK later checks and loads, so a choice counts even if the photo is
    // missing.
    m_templateFileName = item.Path;
    MemIniFile ini(item.Path);
    const QString connection = QStringLiteral("Connection");
    m_edtPath->setText(ini.ReadString(connection, QStringLiteral("Path"), QStringLiteral("/")));
    m_edtPort->setText(QString::number(ini.ReadInteger(connection, QStringLiteral("Port"), 80)));
    m_edtUsername->setText(ini.ReadString(connection, QStringLiteral("Username"), QStringLiteral("admin")));

    const QString model = ExtractFileNameNoExt(item.Path);
    m_btbtnCamList->setText(model);
    // The old photo goes before the search, otherwise a model without a picture would show the one
    // chosen before it. For a template "X.tpl" the photo is "images/X.jpg" in the template's own
    // folder.
    m_imgCamPhoto->Clear();
    const QString photo = FolderListing::FindPathNoCase(QFileInfo(item.Path).path(),
                                                        QStringLiteral("images/") + model + QStringLiteral(".jpg"));
    if (!photo.isEmpty())
        m_imgCamPhoto->LoadFromFile(photo);
}

// Checks in turn the template, the name, the file's existence, the host, the template's content
// and the port. The first failure shows its message and returns with the dialog still open and the
// input kept. Nothing is written until all have passed.
void TfrmNewCam::btnOkClick()
{
    if (m_templateFileName.trimmed().isEmpty()) {
        NewFile::ShowRefusal(this, QStringLiteral("Необходимо выбрать модель камеры!"));
        m_btbtnCamList->setFocus();
        return;
    }
    const QString name = m_edtCamName->text().trimmed();
    // The file takes the camera's own name, which the camera makes from the typed text.
    const QString folder = FileGroups::Folder(FileGroups::Get(FileGroupId::Cameras));
    // The name on disk comes from CamName, not directly from the typed text. Two different texts
    // that it turns into the same name therefore collide in the existence check, while the message
    // quotes what the user typed.
    const QString fileName = NewFilePath(folder, CamRules::CamName(name), QStringLiteral(".cam"));
    // Spaces alone count as no name because the text is trimmed, and a name from which no file
    // path can be made gets the same refusal.
    if (name.isEmpty() || fileName.isEmpty()) {
        NewFile::ShowRefusal(this, QStringLiteral("Необходимо указать имя камеры!"));
        m_edtCamName->setFocus();
        return;
    }
    const QString exists = QStringLiteral("Камера с именем \"%1\" уже существует! Задайте другое имя.").arg(name);
    // An early answer for the common case. It can't replace the check of the result below, as the
    // file may still appear before it is created.
    if (NewFile::Exists(fileName)) {
        NewFile::ShowRefusal(this, exists);
        return;
    }
    const QString host = m_edtHost->text().trimmed();
    if (host.isEmpty()) {
        NewFile::ShowRefusal(this, QStringLiteral("Необходимо указать IP-адрес камеры или имя узла!"));
        m_edtHost->setFocus();
        return;
    }

    TCamFileSettings cam;
    // Loading can fail by returning false or by throwing Exception; both end in the same refusal.
    bool read = false;
    try {
        read = cam.LoadFromFile(m_templateFileName);
    } catch (const Exception &) {
        read = false;
    }
    if (!read) {
        NewFile::ShowRefusal(this, QStringLiteral("Ошибка чтения шаблона камеры!"));
        return;
    }
    int port = 0;
    // The number is used only after a successful conversion; text that fails is quoted back and
    // the focus returns to the field.
    if (!TryStrToInt(m_edtPort->text(), &port)) {
        NewFile::ShowRefusal(this, QStringLiteral("\"%1\" не является целым числом").arg(m_edtPort->text()));
        m_edtPort->setFocus();
        return;
    }
    // These calls must follow the load, which would otherwise replace the typed values with the
    // template's. Settings not touched here keep what the template gave them. User name and
    // password are trimmed; the path is taken exactly as typed.
    cam.SetCamName(name);
    cam.SetCaption(name);
    cam.SetHost(host);
    cam.SetPort(port);
    cam.SetUserName(m_edtUsername->text().trimmed());
    cam.SetPassword(m_edtPassword->text().trimmed());
    cam.SetPath(m_edtPath->text());

    // Writes to the path that Create hands over, which need not be the final fileName. The name
    // clash and the write failure come back as separate results because they end differently.
    const NewFile::Result result = NewFile::Create(fileName, [&](const QString &path) {
        cam.SaveToFile(path);
        return true;
    });
    if (result == NewFile::Result::Exists) {
        NewFile::ShowRefusal(this, exists);
        return;
    }
    // Unlike the refusals above, a failed write closes the dialog as cancelled, and m_camFileName
    // is not set.
    if (result == NewFile::Result::Failed) {
        NewFile::ShowWriteFailure(this, QStringLiteral("Не удалось добавить камеру!"), QStringLiteral("Ошибка добавления камеры"));
        reject();
        return;
    }
    // Set before accept, so the new file's path is in place once the dialog reports success.
    m_camFileName = fileName;
    accept();
}
