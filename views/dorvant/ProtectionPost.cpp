/*
 * Sits between the access-control client and whoever displays the post. A card event from the
 * watched point stores the verdict and card number and requests the holder's details; the answer
 * is passed on only if it carries the number still stored. Clearing the card or reading another
 * one therefore silences earlier answers. Connection signals all end in setState, which announces
 * the new state. Loading and saving the settings file use the same accessors as outside callers.
 */
#include "dorvant/ProtectionPost.h"

#include "Clock.h"
#include "control/CamPasswords.h"
#include "image/CamImage.h"
#include "IniFiles.h"
#include "InstallSettings.h"
#include "util/FilesUtils.h"
#include "util/StringUtils.h"

#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Connection");

} // namespace

// "4A6" gives the single byte 0x4A, as (4 << 4) | 10, and the 6 is ignored. An empty text succeeds
// with an empty stream, so success does not mean there is data.
bool HexToStream(const QString &hex, QByteArray &stream)
{
    const qsizetype count = hex.size() / 2;
    stream.resize(count);
    for (qsizetype i = 0; i < count; ++i) {
        const int high = HexDigitValue(hex[2 * i]);
        const int low = HexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            stream.clear();
            return false;
        }
        stream[i] = char((high << 4) | low);
    }
    return true;
}

bool DecodeCardPhoto(const QString &hex, TCamImage &photo)
{
    // Emptied first, so that the early returns below leave no earlier picture behind.
    photo.SetSize(0, 0);
    QByteArray jpeg;
    if (!HexToStream(hex, jpeg))
        return false;
    const auto *data = reinterpret_cast<const uchar *>(jpeg.constData());
    int width = 0;
    int height = 0;
    // The size is checked before the decoding, so an oversized picture is refused without the cost
    // of unpacking it.
    if (!ReadJpegSize(data, jpeg.size(), &width, &height) || width > kMaxCardPhotoSide
        || height > kMaxCardPhotoSide)
        return false;
    // A partly decoded picture counts as a failure too, and what there is of it is dropped.
    if (photo.LoadFromJpeg(data, jpeg.size()) != JpegDecodeResult::Complete) {
        photo.SetSize(0, 0);
        return false;
    }
    return true;
}

TProtectionPost::TProtectionPost(QObject *parent)
    : TProtectionPost(Clock::system(), VktpClientTimings{}, parent)
{
}

TProtectionPost::TProtectionPost(const Clock &clock, const VktpClientTimings &timings, QObject *parent)
    : QObject(parent)
    , m_client(std::make_unique<TDorvantClient>(clock, timings))
{
    // The defaults are set before any signal is connected. They stay in force for a post that
    // never loads a file.
    m_client->SetPort(kDefaultPort);
    m_client->AuthMode = kDefaultAuthMode;
    TDorvantClient *client = m_client.get();
    connect(client, &TVKTPBaseClient::OnEvent, this, &TProtectionPost::ClientEvent);
    connect(client, &TVKTPBaseClient::OnResponse, this, &TProtectionPost::ClientResponse);
    connect(client, &TVKTPBaseClient::OnConnect, this, &TProtectionPost::ClientConnect);
    connect(client, &TVKTPBaseClient::OnDisconnect, this, &TProtectionPost::ClientDisconnect);
    connect(client, &TVKTPBaseClient::OnLogin, this, &TProtectionPost::ClientLogin);
    connect(client, &TVKTPBaseClient::OnError, this, &TProtectionPost::ClientError);
    DoChange();
}

TProtectionPost::~TProtectionPost()
{
    // The client's last disconnect notification would reach the post's owner while the post is
    // already being taken apart.
    QObject::disconnect(m_client.get(), nullptr, this, nullptr);
    m_client.reset();
}

// An empty number matches no answer, which is what stops late ones in ClientResponse. No signal is
// raised, so the caller has to refresh its own display.
void TProtectionPost::ClearCard()
{
    m_access.clear();
    m_cardNumber.clear();
}

QString TProtectionPost::ServerHost() const
{
    return m_client->Host();
}

void TProtectionPost::SetServerHost(const QString &host)
{
    m_client->SetHost(host);
}

int TProtectionPost::ServerPort() const
{
    return m_client->Port();
}

void TProtectionPost::SetServerPort(int port)
{
    m_client->SetPort(port);
}

QString TProtectionPost::UserName() const
{
    return m_client->UserName();
}

void TProtectionPost::SetUserName(const QString &userName)
{
    m_client->SetUserName(userName);
}

QString TProtectionPost::Password() const
{
    return m_client->Password();
}

void TProtectionPost::SetPassword(const QString &password)
{
    m_client->SetPassword(password);
}

// Any mode other than 1 reads as false, so such a mode set directly on the client is saved as 0
// would be.
bool TProtectionPost::MD5() const
{
    return m_client->AuthMode == 1;
}

void TProtectionPost::SetMD5(bool md5)
{
    m_client->AuthMode = md5 ? 1 : 0;
}

void TProtectionPost::Connect()
{
    m_client->Connect();
}

void TProtectionPost::LoadFromFile(const QString &path)
{
    // A FIFO or a device would block the GUI thread on reading; a folder is no file either. A file too
    // big to be one reads as an empty one (MemIniFile).
    if (!QFileInfo(path).isFile())
        return;
    MemIniFile ini(path);
    SetServerHost(ini.ReadString(kSection, QStringLiteral("ServerHost"), QStringLiteral("127.0.0.1")));
    SetServerPort(ini.ReadInteger(kSection, QStringLiteral("ServerPort"), kDefaultPort));
    SetUserName(ini.ReadString(kSection, QStringLiteral("UserName"), InstallSettings::vktpUserName()));
    // The default password takes the same path through the unprotecting call as one read from the
    // file.
    SetPassword(CamPasswords::UnprotectTitlesPassword(
        ini.ReadString(kSection, QStringLiteral("Password"), InstallSettings::vktpPassword())));
    SetMD5(ini.ReadBool(kSection, QStringLiteral("MD5"), true));
    // Without this key the post watches reader "0"; an empty ID would make it ignore every card.
    SetControlPointID(ini.ReadString(kSection, QStringLiteral("ControlPointID"), QStringLiteral("0")));
}

bool TProtectionPost::SaveToFile(const QString &path) const
{
    const QFileInfo info(path);
    // Reading what stands there first must not block on a FIFO, and a folder cannot be replaced.
    if (info.exists() && !info.isFile())
        return false;
    if (!CreateDirectoryTree(info.absolutePath()))
        return false;
    try {
        MemIniFile ini(path);
        ini.WriteString(kSection, QStringLiteral("ServerHost"), ServerHost());
        ini.WriteInteger(kSection, QStringLiteral("ServerPort"), ServerPort());
        ini.WriteString(kSection, QStringLiteral("UserName"), UserName());
        // The client holds the password in its usable form; it is protected only on its way into
        // the file.
        ini.WriteString(kSection, QStringLiteral("Password"), CamPasswords::ProtectTitlesPassword(Password()));
        ini.WriteBool(kSection, QStringLiteral("MD5"), MD5());
        ini.WriteString(kSection, QStringLiteral("ControlPointID"), ControlPointID());
        ini.UpdateFile();
    } catch (const std::exception &) {
        // Failures arrive as exceptions and are turned into the return value here, so callers need
        // no handler for standard ones.
        return false;
    }
    return true;
}

void TProtectionPost::DoCardInfo(const TCardInfo &card, const TCamImage *photo)
{
    emit OnCardInfo(this, card, photo);
}

void TProtectionPost::DoChange()
{
    emit OnChange(this);
}

// With control point "7", a card read at reader "3" is ignored. Nothing is announced yet: the
// verdict waits in m_access until the answer brings the details. A second card read before that
// replaces both fields, and the first card's answer is then discarded.
void TProtectionPost::ClientEvent(TVKTPBaseClient *, const TServerEvent &event)
{
    const TCardEvent *card = AsExactClass<TCardEvent>(event);
    if (!card || m_controlPointId.isEmpty() || card->ReaderID != m_controlPointId)
        return;
    m_access = card->Access;
    m_cardNumber = card->Card;
    // The number is stored before the request goes out, because the answer is compared with it.
    m_client->GetCardInfo(card->Card, QString());
}

void TProtectionPost::ClientResponse(TVKTPBaseClient *, const TServerResponse &response)
{
    // Answers are shown only for the card read last at this point, and only while it is on show: the
    // verdict beside them is that card's.
    const auto answersKeptCard = [this](const QString &number) {
        return !m_cardNumber.isEmpty() && number == m_cardNumber;
    };
    if (const TGetCardInfoResponse *info = AsExactClass<TGetCardInfoResponse>(response)) {
        if (!answersKeptCard(info->CardNumber))
            return;
        TCamImage photo;
        // The result is not needed: a failed decode leaves the picture empty, and the holder's
        // details are still passed on. Receivers then get a pointer to an empty picture, whereas a
        // card that was not found comes with a null pointer.
        DecodeCardPhoto(info->Photo, photo);
        const TCardInfo card{info->CardNumber, info->UserID,   info->Name1,    info->Name2,
                             info->Name3,      info->Firm,     info->Department, info->Post,
                             info->Document,   info->DocumentNumber, info->ThePassTo};
        DoCardInfo(card, &photo);
    } else if (const TGetCardInfoErrorResponse *notFound = AsExactClass<TGetCardInfoErrorResponse>(response)) {
        if (!answersKeptCard(notFound->CardNumber))
            return;
        TCardInfo card;
        // The message travels inside the number field and the other fields stay empty.
        // m_cardNumber keeps the plain number, so comparisons must use that one and not the text
        // on show.
        card.CardNumber = notFound->CardNumber + QStringLiteral(" Карта не найдена");
        DoCardInfo(card, nullptr);
    }
}

// Both flags are set before the notification, so a listener never sees a new value beside an old
// one. It is raised even when neither flag has changed.
void TProtectionPost::setState(bool connected, bool loggedIn)
{
    m_connected = connected;
    m_loggedIn = loggedIn;
    DoChange();
}

void TProtectionPost::ClientConnect(TVKTPBaseClient *)
{
    // A new connection starts logged out; only ClientLogin sets the second flag.
    setState(true, false);
}

void TProtectionPost::ClientDisconnect(TVKTPBaseClient *)
{
    setState(false, false);
}

void TProtectionPost::ClientLogin(TVKTPBaseClient *)
{
    setState(true, true);
}

void TProtectionPost::ClientError(TVKTPBaseClient *, int)
{
    // An error of any code is treated like a lost connection, and the code itself is not passed
    // on.
    setState(false, false);
}
