#pragma once

#include "dorvant/VKTPDorvant.h"

#include <QObject>
#include <QString>

#include <memory>

class Clock;
class TCamImage;

// What a guard post shows of one card: the card number and its holder's details as the server
// describes them. The holder's photo travels beside it.
struct TCardInfo
{
    QString CardNumber;
    QString UserID; // kept, never shown
    QString Name1;
    QString Name2;
    QString Name3;
    QString Firm;
    QString Department;
    QString Post;
    QString Document;
    QString DocumentNumber;
    QString ThePassTo; // the permit is valid until this

    bool operator==(const TCardInfo &) const = default;
};

// The photo decoder: two digits per byte (HexDigitValue, either case), high digit first; an odd last
// digit is dropped. False, and the stream empty, when a character that counts is no hexadecimal digit.
bool HexToStream(const QString &hex, QByteArray &stream);

// The side bound of a card photo: it is drawn into 240 x 320 pixels, so a larger picture only costs
// memory and time on the GUI thread.
inline constexpr int kMaxCardPhotoSide = 4096;
// The photo of a card answer decoded into the picture: true when it is a whole JPEG within the bound.
// Otherwise (no hexadecimal text, no JPEG, too large, no codec) the picture is left empty.
bool DecodeCardPhoto(const QString &hex, TCamImage &photo);

// The logic of one guard post: it owns an access-control client, follows its connection and login,
// watches one control point for card reads, asks the server about each card read there and turns the
// answer into one OnCardInfo notification. It also reads and writes the access-client file (.id).
//
// Everything runs on the thread that created the post (the GUI thread).
class TProtectionPost : public QObject
{
    Q_OBJECT

public:
    // The access-control dialect's port and login, the defaults of a new access client.
    static constexpr int kDefaultPort = 4000;
    static constexpr quint8 kDefaultAuthMode = 1;

    explicit TProtectionPost(QObject *parent = nullptr);
    TProtectionPost(const Clock &clock, const VktpClientTimings &timings, QObject *parent = nullptr);
    // Frees the client, which logs off; the post raises nothing while it goes.
    ~TProtectionPost() override;

    TDorvantClient &Client() { return *m_client; }
    const TDorvantClient &Client() const { return *m_client; }

    bool Connected() const { return m_connected; }
    bool LoggedIn() const { return m_loggedIn; }

    // The reader whose card reads this post shows, and the door its let-through opens. An empty point
    // watches nothing.
    const QString &ControlPointID() const { return m_controlPointId; }
    void SetControlPointID(const QString &id) { m_controlPointId = id; }

    // "Access" and card number of the last card read at this point, until the card is cleared.
    const QString &Access() const { return m_access; }
    const QString &CardNumber() const { return m_cardNumber; }
    // Forgets the card on show: a late answer about it is then no longer shown.
    void ClearCard();

    // Settings of the client (a changed value while connected reconnects it).
    QString ServerHost() const;
    void SetServerHost(const QString &host);
    int ServerPort() const;
    void SetServerPort(int port); // ports outside 1..65535 are ignored
    QString UserName() const;
    void SetUserName(const QString &userName);
    QString Password() const;
    void SetPassword(const QString &password);
    // The login sends the MD5 digest (AuthMode 1) rather than the password itself (AuthMode 0).
    bool MD5() const;
    void SetMD5(bool md5);

    void Connect();

    // The access-client file. A missing file (or a path that names no regular file) changes nothing.
    // Values are applied through the setters; a port that is no number reads 4000, MD5 that is no
    // number reads on, a missing control point "0"; the password may be protected or clear.
    void LoadFromFile(const QString &path);
    // Starts from the file as it stands, sets the six keys (the password protected), creates missing
    // folders and replaces the file in one step. False when that fails; the previous file is then whole.
    bool SaveToFile(const QString &path) const;

signals:
    // The card data; the photo is null when there is none and lives only while the signal runs.
    void OnCardInfo(TProtectionPost *sender, const TCardInfo &card, const TCamImage *photo);
    // The connection or login state changed.
    void OnChange(TProtectionPost *sender);

protected:
    virtual void DoCardInfo(const TCardInfo &card, const TCamImage *photo);
    virtual void DoChange();

private:
    void ClientEvent(TVKTPBaseClient *sender, const TServerEvent &event);
    void ClientResponse(TVKTPBaseClient *sender, const TServerResponse &response);
    void ClientConnect(TVKTPBaseClient *sender);
    void ClientDisconnect(TVKTPBaseClient *sender);
    void ClientLogin(TVKTPBaseClient *sender);
    void ClientError(TVKTPBaseClient *sender, int errorCode);
    void setState(bool connected, bool loggedIn);

    std::unique_ptr<TDorvantClient> m_client;
    bool m_connected = false;
    bool m_loggedIn = false;
    QString m_controlPointId;
    QString m_access;
    QString m_cardNumber;
};
