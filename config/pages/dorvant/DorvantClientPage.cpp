/*
 * Edits the connection settings of one access client, with the widgets alone holding the values
 * between reading and writing. Load reads the file into a temporary TProtectionPost and copies it
 * to the fields. Applying first runs CheckClientFields on the raw texts, and only when that passes
 * fills another post from the fields and saves it.
 */
#include "pages/dorvant/DorvantClientPage.h"

#include "dorvant/ProtectionPost.h"
#include "pages/PageControls.h"
#include "pages/SaveFailure.h"
#include "services/UiServices.h"
#include "util/NetUtils.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

// Stops at the first failure, so one message is shown at a time. It works on plain strings and
// names the failing field by enum, leaving messages and focus to the page.
std::optional<TClientRefusal> CheckClientFields(const QString &serverIP, const QString &userName,
                                                const QString &controlPoint)
{
    using Field = TClientRefusal::Field;
    // Both address checks use the trimmed text, and btbtnApplyClick trims again before storing, so
    // the address stored is the one checked.
    const QString host = serverIP.trimmed();
    if (host.isEmpty())
        return TClientRefusal{QStringLiteral("Необходимо ввести IP-адрес сервера!"), Field::ServerIP};
    if (!IsValidIPv4(host))
        return TClientRefusal{QStringLiteral("Неверно указан IP-адрес сервера!"), Field::ServerIP};
    if (userName.trimmed().isEmpty())
        return TClientRefusal{QStringLiteral("Не указано имя пользователя!"), Field::UserName};
    if (controlPoint.trimmed().isEmpty())
        return TClientRefusal{QStringLiteral("Не указан ID точки прохода"), Field::ControlPoint};
    return std::nullopt;
}

TfrmDorvantClient::TfrmDorvantClient(QWidget *parent)
    : TFilePage(parent)
{
    setObjectName(QStringLiteral("frmDorvantClient"));
    const ApplyPageFrame frame = SetUpApplyPage(this, QStringLiteral("pgctrlDorvantClientProp"));
    m_btbtnApply = frame.apply;
    m_pgctrlDorvantClientProp = frame.pages;
    connect(m_btbtnApply, &QPushButton::clicked, this, [this] { btbtnApplyClick(); });
    // Made without a parent: addTab hands the tab to the tab widget, which then owns it and the
    // controls inside.
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tbshtConnection"));
    m_pgctrlDorvantClientProp->addTab(tab, QStringLiteral("Общие параметры"));

    PageLabel(tab, QStringLiteral("Хост:"), QRect(16, 16, 200, 14));
    m_edtServerIP = PageEdit(tab, QStringLiteral("edtServerIP"), QRect(16, 32, 200, 21));
    PageLabel(tab, QStringLiteral("Порт:"), QRect(232, 16, 100, 14));
    m_spnedtServerPort = PageSpinEdit(tab, QStringLiteral("spnedtServerPort"), 1, 65535, QRect(232, 32, 80, 21));
    PageLabel(tab, QStringLiteral("Пользователь:"), QRect(16, 64, 200, 14));
    m_edtUserName = PageEdit(tab, QStringLiteral("edtUserName"), QRect(16, 80, 200, 21));
    PageLabel(tab, QStringLiteral("Пароль:"), QRect(232, 64, 200, 14));
    m_edtPassword = PageEdit(tab, QStringLiteral("edtPassword"), QRect(232, 80, 200, 21));
    // Only the display is masked; text() still returns the password as typed, which is what gets
    // saved.
    m_edtPassword->setEchoMode(QLineEdit::Password);
    m_chkbxMD5 = PageCheckBox(tab, QStringLiteral("chkbxMD5"), QStringLiteral("Безопасная проверка пароля"), QRect(16, 112, 300, 17));
    PageLabel(tab, QStringLiteral("ID точки прохода"), QRect(16, 140, 200, 14));
    m_edtControlPoint = PageEdit(tab, QStringLiteral("edtControlPoint"), QRect(16, 156, 200, 21));
}

TfrmDorvantClient::~TfrmDorvantClient() = default;

// Sets all six fields whatever the file held, so nothing of a file shown earlier stays on the
// page.
void TfrmDorvantClient::Load()
{
    // A missing file shows the values of a post that read none.
    TProtectionPost post;
    post.LoadFromFile(FileName());
    m_edtServerIP->setText(post.ServerHost());
    // A spin box brings a value outside its range to the nearest bound, and it is the shown value
    // that the next apply writes.
    m_spnedtServerPort->setValue(post.ServerPort());
    m_edtUserName->setText(post.UserName());
    m_edtPassword->setText(post.Password());
    m_chkbxMD5->setChecked(post.MD5());
    m_edtControlPoint->setText(post.ControlPointID());
}

bool TfrmDorvantClient::btbtnApplyClick()
{
    if (const auto refusal = CheckClientFields(m_edtServerIP->text(), m_edtUserName->text(), m_edtControlPoint->text())) {
        UiServices::current().Message(this, refusal->text, QStringLiteral("Ошибка!"), MessageBox::Icon::Error);
        // Each Field value has its case here; a new check with a new field needs one too, or its
        // refusal would move no focus.
        switch (refusal->field) {
        case TClientRefusal::Field::ServerIP: m_edtServerIP->setFocus(); break;
        case TClientRefusal::Field::UserName: m_edtUserName->setFocus(); break;
        case TClientRefusal::Field::ControlPoint: m_edtControlPoint->setFocus(); break;
        }
        return false;
    }
    // A new post, with no file read into it first: it keeps its initial values except for the six
    // set below.
    TProtectionPost post;
    post.SetServerHost(m_edtServerIP->text().trimmed());
    post.SetServerPort(m_spnedtServerPort->value());
    post.SetUserName(m_edtUserName->text().trimmed());
    post.SetPassword(m_edtPassword->text().trimmed());
    post.SetMD5(m_chkbxMD5->isChecked());
    post.SetControlPointID(m_edtControlPoint->text().trimmed());
    // The outcome is kept in a variable because the tree node call below runs after a failed write
    // too, before the outcome is returned.
    const bool written = post.SaveToFile(FileName());
    if (!written)
        ShowSaveFailure(this);
    SetNodePathFromCaption(TreeNode(), nkDorvantClientFile, FileName());
    return written;
}
