/*
 * Edits one button file through three tabs: general settings, the press request and the release
 * request. The constructor builds the controls once, both request tabs with the same builder, so
 * they differ only in their RequestTab slot and the digit in their object names. Load brings the
 * file into the controls through showSet; btbtnApplyClick reads the file again, lays the controls
 * over it through takeSet and writes it back. UpdateEnabling derives the enabled state of
 * dependent fields from the check boxes and walks both request tabs, so both must be built before
 * it runs.
 */
#include "pages/button/CommandButtonPage.h"

#include "button/ButtonFile.h"
#include "pages/PageControls.h"
#include "pages/SaveFailure.h"
#include "services/FieldFilters.h"
#include "services/UiServices.h"
#include "tree/FileGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Length limits given to the typing filters of the request tabs; the proxy host and the glyph path
// have no filter.
constexpr int kHostLength = 100;
constexpr int kUriLength = 100;
constexpr int kCredentialLength = 15;
// The list item, the test in showSet and the text takeSet stores share this one string, so they
// cannot drift apart.
const QString kGet = QStringLiteral("GET");

} // namespace

TfrmCommandButton::TfrmCommandButton(QWidget *parent)
    : TFilePage(parent)
{
    setObjectName(QStringLiteral("frmCommandButton"));
    const ApplyPageFrame frame = SetUpApplyPage(this, QStringLiteral("pgctrlButtonProp"));
    m_btbtnApply = frame.apply;
    m_pgctrlButtonProp = frame.pages;
    connect(m_btbtnApply, &QPushButton::clicked, this, [this] { btbtnApplyClick(); });
    m_pgctrlButtonProp->addTab(buildGeneralTab(), QStringLiteral("Общие параметры"));
    // The number only names the controls. The slot decides which set a tab edits: m_requests[0]
    // goes with Set1 and m_requests[1] with Set2, in Load and btbtnApplyClick alike.
    m_pgctrlButtonProp->addTab(buildRequestTab(1, m_requests[0]), QStringLiteral("Команда при нажатии на кнопку"));
    m_pgctrlButtonProp->addTab(buildRequestTab(2, m_requests[1]), QStringLiteral("Команда при отпускании кнопки"));
    // No toggled signal has fired yet, so the fields that depend on a box get their first enabled
    // state here.
    UpdateEnabling();
}

TfrmCommandButton::~TfrmCommandButton() = default;

QWidget *TfrmCommandButton::buildGeneralTab()
{
    // Made without a parent; the tab widget takes ownership when the constructor adds the returned
    // page.
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tbshtConnection"));
    PageLabel(tab, QStringLiteral("Надпись на кнопке"), QRect(16, 16, 200, 14));
    m_edtButtonName = PageEdit(tab, QStringLiteral("edtButtonName"), QRect(16, 32, 300, 21));
    m_edtButtonName->setToolTip(QStringLiteral("Уникальное имя кнопки"));
    SetTypingFilter(m_edtButtonName, TypedChars::Name);
    PageLabel(tab, QStringLiteral("Ширина:"), QRect(16, 68, 60, 17));
    // The range also bounds what Load shows: a stored width of 3 appears as 5, and the next Apply
    // writes 5.
    m_spnedtButtonWidth = PageSpinEdit(tab, QStringLiteral("spnedtButtonWidth"), 5, 500, QRect(80, 66, 70, 21));
    PageLabel(tab, QStringLiteral("Высота:"), QRect(170, 68, 60, 17));
    m_spnedtButtonHeight = PageSpinEdit(tab, QStringLiteral("spnedtButtonHeight"), 5, 500, QRect(234, 66, 70, 21));
    PageLabel(tab, QStringLiteral("Картинка:"), QRect(16, 104, 200, 14));
    m_edtButtonGlyph = PageEdit(tab, QStringLiteral("edtButtonGlyph"), QRect(16, 120, 400, 21));
    auto *browse = new QPushButton(QStringLiteral("Обзор..."), tab);
    browse->setObjectName(QStringLiteral("btbtnBrowseGlyph"));
    browse->setGeometry(424, 118, 90, 25);
    connect(browse, &QPushButton::clicked, this, &TfrmCommandButton::btbtnBrowseGlyphClick);
    m_chkbxRepeatCommand = PageCheckBox(tab, QStringLiteral("chkbxRepeatCommand"),
                                        QStringLiteral("Повторять команду при удержании кнопки нажатой через"), QRect(16, 160, 340, 17));
    m_spnedtRepeatInterval = PageSpinEdit(tab, QStringLiteral("spnedtRepeatInterval"), 100, 10000, QRect(360, 158, 70, 21));
    m_lblRepeatInterval = PageLabel(tab, QStringLiteral("мсек"), QRect(436, 160, 40, 17), QStringLiteral("lblRepeatInterval"));
    // The signal comes from setChecked as well as from a click, but only when the state really
    // changes.
    connect(m_chkbxRepeatCommand, &QCheckBox::toggled, this, &TfrmCommandButton::UpdateEnabling);
    return tab;
}

QWidget *TfrmCommandButton::buildRequestTab(int n, RequestTab &t)
{
    const QString digit = QString::number(n);
    // Builds the object names: with n = 2, "edtHost" becomes "edtHost2". It holds digit by
    // reference, so it must not outlive this call.
    const auto name = [&](const char *base) { return QString::fromLatin1(base) + digit; };
    auto *tab = new QWidget;
    tab->setObjectName(name("TabSheet"));
    // A user and a password side by side, each under its label, no longer than the limit when typed.
    struct Credential
    {
        // Addresses of RequestTab members, through which the helper below hands back the widgets
        // it creates.
        QLabel **label;
        QLineEdit **edit;
        const char *labelName;
        const char *editName;
        QString caption;
    };
    // Lays out 150-pixel fields 164 apart: the user starts at 12 and the password at 176, which
    // leaves a gap of 14.
    const auto credentials = [&](QWidget *group, int top, const Credential &user, const Credential &password) {
        int left = 12;
        // The list copies both structs, but the copied pointers still lead to the caller's
        // members, so *password.edit is set by the time the loop ends.
        for (const Credential &field : {user, password}) {
            *field.label = PageLabel(group, field.caption, QRect(left, top, 150, 14), name(field.labelName));
            *field.edit = PageEdit(group, name(field.editName), QRect(left, top + 16, 150, 21));
            SetTypingFilter(*field.edit, TypedChars::Any, kCredentialLength);
            left += 164;
        }
        (*password.edit)->setEchoMode(QLineEdit::Password);
    };

    auto *request = new QGroupBox(QStringLiteral("Параметры запроса"), tab);
    request->setObjectName(name("grpbxRequest"));
    request->setGeometry(8, 8, 526, 190);
    PageLabel(request, QStringLiteral("Хост:"), QRect(12, 24, 100, 14));
    t.host = PageEdit(request, name("edtHost"), QRect(12, 40, 300, 21));
    SetTypingFilter(t.host, TypedChars::Any, kHostLength);
    PageLabel(request, QStringLiteral("Порт"), QRect(324, 24, 80, 14));
    // Port 0 cannot be shown: a file that holds it appears as 1 and is saved as 1.
    t.port = PageSpinEdit(request, name("spnedtPort"), 1, 65535, QRect(324, 40, 80, 21));
    PageLabel(request, QStringLiteral("Тип:"), QRect(416, 24, 80, 14));
    t.method = new QComboBox(request);
    t.method->setObjectName(name("cmbxCommandMethod"));
    // The order is relied on elsewhere: showSet and takeSet treat index 0 as GET and the other
    // item as POST.
    t.method->addItems({kGet, QStringLiteral("POST")});
    t.method->setGeometry(416, 40, 96, 21);
    PageLabel(request, QStringLiteral("URI"), QRect(12, 68, 100, 14));
    t.uri = PageEdit(request, name("edtURI"), QRect(12, 84, 500, 21));
    SetTypingFilter(t.uri, TypedChars::Any, kUriLength);
    t.useAuth = PageCheckBox(request, name("chkbxUseAuth"), QStringLiteral("Использовать HTTP авторизацию:"), QRect(12, 114, 300, 17));
    credentials(request, 136, {&t.lblUser, &t.user, "lblUserName", "edtUserName", QStringLiteral("Пользователь")},
                {&t.lblPassword, &t.password, "lblPassword", "edtPassword", QStringLiteral("Пароль")});

    auto *proxy = new QGroupBox(QStringLiteral("HTTP прокси-сервер"), tab);
    proxy->setObjectName(name("grpbxProxy"));
    proxy->setGeometry(8, 206, 526, 200);
    t.useProxy = PageCheckBox(proxy, name("chkbxUseProxy"), QStringLiteral("Использовать Proxy-сервер"), QRect(12, 24, 300, 17));
    t.lblProxyHost = PageLabel(proxy, QStringLiteral("Хост Proxy"), QRect(12, 48, 200, 14), name("lblProxyHost"));
    t.proxyHost = PageEdit(proxy, name("edtProxyHost"), QRect(12, 64, 300, 21));
    t.lblProxyPort = PageLabel(proxy, QStringLiteral("Порт Proxy"), QRect(324, 48, 100, 14), name("lblProxyPort"));
    t.proxyPort = PageSpinEdit(proxy, name("spnedtProxyPort"), 1, 65535, QRect(324, 64, 80, 21));
    t.useProxyAuth = PageCheckBox(proxy, name("chkbxUseProxyAuth"), QStringLiteral("Использовать Proxy авторизацию"), QRect(12, 96, 300, 17));
    credentials(proxy, 120, {&t.lblProxyUser, &t.proxyUser, "lblProxyUserName", "edtProxyUserName", QStringLiteral("Proxy пользователь")},
                {&t.lblProxyPassword, &t.proxyPassword, "lblProxyPassword", "edtProxyPassword", QStringLiteral("Proxy Пароль")});

    // The slot reads the controls of both request tabs, so no box may change state until the
    // constructor has built the second one; before that its pointers are null.
    for (QCheckBox *box : {t.useAuth, t.useProxy, t.useProxyAuth})
        connect(box, &QCheckBox::toggled, this, &TfrmCommandButton::UpdateEnabling);
    return tab;
}

// Changes only the enabled state. A disabled field keeps its text or number, and takeSet still
// saves it, so switching a box off and on again loses nothing.
void TfrmCommandButton::UpdateEnabling()
{
    const bool repeat = m_chkbxRepeatCommand->isChecked();
    m_spnedtRepeatInterval->setEnabled(repeat);
    m_lblRepeatInterval->setEnabled(repeat);
    // Each tab's boxes govern that tab's fields only.
    for (RequestTab &t : m_requests) {
        const bool auth = t.useAuth->isChecked();
        // The casts give the braced list a single element type, which labels and edits would not
        // deduce by themselves.
        for (QWidget *w : {static_cast<QWidget *>(t.lblUser), static_cast<QWidget *>(t.user),
                           static_cast<QWidget *>(t.lblPassword), static_cast<QWidget *>(t.password)})
            w->setEnabled(auth);
        const bool proxy = t.useProxy->isChecked();
        // Switching the proxy off disables the authorisation box but leaves its tick. That is why
        // its tick alone is not enough below: proxy off with authorisation ticked still keeps the
        // proxy user and password disabled.
        for (QWidget *w : {static_cast<QWidget *>(t.lblProxyHost), static_cast<QWidget *>(t.proxyHost),
                           static_cast<QWidget *>(t.lblProxyPort), static_cast<QWidget *>(t.proxyPort),
                           static_cast<QWidget *>(t.useProxyAuth)})
            w->setEnabled(proxy);
        // The proxy's user and password need the proxy and its authorisation both.
        const bool proxyAuth = proxy && t.useProxyAuth->isChecked();
        for (QWidget *w : {static_cast<QWidget *>(t.lblProxyUser), static_cast<QWidget *>(t.proxyUser),
                           static_cast<QWidget *>(t.lblProxyPassword), static_cast<QWidget *>(t.proxyPassword)})
            w->setEnabled(proxyAuth);
    }
}

void TfrmCommandButton::Load()
{
    // A missing file shows a new button's values.
    TButtonSettings settings = TButtonSettings::Initial();
    ButtonFile::Read(FileName(), &settings);
    SetFieldText(m_edtButtonName, settings.Caption);
    m_spnedtButtonWidth->setValue(settings.Width);
    m_spnedtButtonHeight->setValue(settings.Height);
    SetFieldText(m_edtButtonGlyph, settings.GlyphFileName);
    m_chkbxRepeatCommand->setChecked(settings.RepeatCommand);
    m_spnedtRepeatInterval->setValue(settings.RepeatInterval);
    showSet(m_requests[0], settings.Set1);
    showSet(m_requests[1], settings.Set2);
    // The boxes set above signal only if their state changed, so this call settles the fields
    // whatever was shown before.
    UpdateEnabling();
}

// The counterpart of takeSet, and the two must cover the same members. A member taken but not
// shown would be overwritten with a stale control value on Apply; one shown but not taken would
// lose its edits.
void TfrmCommandButton::showSet(RequestTab &t, const TCommandSet &set)
{
    SetFieldText(t.host, set.Host);
    t.port->setValue(set.Port);
    SetFieldText(t.uri, set.Path);
    // The comparison is exact: any text but "GET", an empty one or "get" included, selects POST
    // and is written as POST by the next Apply.
    t.method->setCurrentIndex(set.CommandMethod == kGet ? 0 : 1);
    t.useAuth->setChecked(set.BasicAuthorization);
    SetFieldText(t.user, set.User);
    SetFieldText(t.password, set.Password);
    t.useProxy->setChecked(set.UseProxy);
    SetFieldText(t.proxyHost, set.ProxyHost);
    t.proxyPort->setValue(set.ProxyPort);
    t.useProxyAuth->setChecked(set.ProxyBasicAuthorization);
    SetFieldText(t.proxyUser, set.ProxyUserName);
    SetFieldText(t.proxyPassword, set.ProxyPassword);
}

// Touches only members that have a control and leaves the rest of the set alone, so the caller
// must pass a set already filled from the file.
void TfrmCommandButton::takeSet(const RequestTab &t, TCommandSet &set)
{
    // Texts are stored as typed, without trimming.
    set.Host = t.host->text();
    set.Port = t.port->value();
    set.Path = t.uri->text();
    set.CommandMethod = t.method->currentIndex() == 0 ? kGet : QStringLiteral("POST");
    set.BasicAuthorization = t.useAuth->isChecked();
    set.User = t.user->text();
    set.Password = t.password->text();
    set.UseProxy = t.useProxy->isChecked();
    set.ProxyHost = t.proxyHost->text();
    set.ProxyPort = t.proxyPort->value();
    set.ProxyBasicAuthorization = t.useProxyAuth->isChecked();
    set.ProxyUserName = t.proxyUser->text();
    set.ProxyPassword = t.proxyPassword->text();
}

void TfrmCommandButton::btbtnBrowseGlyphClick()
{
    UiServices::FileDialog dialog;
    // This is the "caption|mask" notation, not the form QFileDialog takes directly.
    dialog.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
    dialog.folder = FileGroups::ExeFolderNoCase(QStringLiteral("Icons"));
    const QString chosen = UiServices::current().OpenFileName(this, dialog);
    // An empty result leaves the field as it was. A chosen path only fills the field; the button
    // file changes on Apply.
    if (!chosen.isEmpty())
        SetFieldText(m_edtButtonGlyph, chosen);
}

bool TfrmCommandButton::btbtnApplyClick()
{
    // Trimming serves the test only: a caption of blanks is refused, while one with blanks around
    // a word is saved with them.
    if (m_edtButtonName->text().trimmed().isEmpty()) {
        UiServices::current().Message(this, QStringLiteral("Необходимо указать имя кнопки!"), QStringLiteral("Ошибка"),
                                      MessageBox::Icon::Error);
        // The general tab comes to the front first, so that the caption field is visible when it
        // receives the focus.
        m_pgctrlButtonProp->setCurrentIndex(0);
        m_edtButtonName->setFocus();
        return false;
    }
    // The button starts from the file, so what no control shows (the HTTP versions) stays as it is.
    TButtonSettings settings = TButtonSettings::Initial();
    ButtonFile::Read(FileName(), &settings);
    settings.Caption = m_edtButtonName->text();
    settings.Width = m_spnedtButtonWidth->value();
    settings.Height = m_spnedtButtonHeight->value();
    settings.GlyphFileName = m_edtButtonGlyph->text();
    settings.RepeatCommand = m_chkbxRepeatCommand->isChecked();
    settings.RepeatInterval = m_spnedtRepeatInterval->value();
    takeSet(m_requests[0], settings.Set1);
    takeSet(m_requests[1], settings.Set2);
    const bool written = ButtonFile::Write(FileName(), settings);
    if (!written)
        ShowSaveFailure(this);
    // Reached after a failed write as well; only the refusal of an empty caption returns before
    // it.
    SetNodePathFromCaption(TreeNode(), nkButtonFile, FileName());
    return written;
}
