#include "button/ButtonFile.h"

#include "control/CamPasswords.h"
#include "IniFiles.h"
#include "util/FilesUtils.h"

#include <QFileInfo>

TButtonSettings TButtonSettings::Initial()
{
    TButtonSettings settings;
    settings.Set1 = TCommandSet::Initial();
    settings.Set2 = settings.Set1;
    return settings;
}

namespace ButtonFile {

namespace {

const QString kGeneral = QStringLiteral("General");

// A password value: kept in the file only in the suite's one protected form (the marker and the
// installation key's HexXor text, shared with the titles server's password); a value without it is a
// password kept in the clear.
template <typename Text>
struct Secret
{
    Text &value;
};

template <typename Text>
Secret<Text> secret(Text &value)
{
    return {value};
}

// Every key of the file in the order the suite writes them, each with the value it holds.
template <typename Settings, typename Visit>
void forEachGeneralKey(Settings &s, Visit &&visit)
{
    visit("width", s.Width);
    visit("height", s.Height);
    visit("GlyphFileName", s.GlyphFileName);
    visit("Caption", s.Caption);
    visit("RepeatInterval", s.RepeatInterval);
    visit("RepeatCommand", s.RepeatCommand);
}

template <typename Set, typename Visit>
void forEachSetKey(Set &set, Visit &&visit)
{
    visit("Host", set.Host);
    visit("Port", set.Port);
    visit("Path", set.Path);
    visit("User", set.User);
    visit("Password", secret(set.Password));
    visit("CommandMethod", set.CommandMethod);
    visit("BasicAuthorization", set.BasicAuthorization);
    visit("UseProxy", set.UseProxy);
    visit("ProxyHost", set.ProxyHost);
    visit("ProxyPort", set.ProxyPort);
    visit("ProxyBasicAuthorization", set.ProxyBasicAuthorization);
    visit("ProxyUserName", set.ProxyUserName);
    visit("ProxyPassword", secret(set.ProxyPassword));
    visit("HTTPVersion", set.HTTPVersion);
}

// The keys of one section; those of a command set end in its number.
class SectionKeys
{
public:
    SectionKeys(CustomIniFile &ini, QString section, QString suffix)
        : m_ini(ini), m_section(std::move(section)), m_suffix(std::move(suffix)) {}

protected:
    QString key(const char *name) const { return QLatin1String(name) + m_suffix; }

    CustomIniFile &m_ini;
    const QString m_section;
    const QString m_suffix;
};

// Reads each key into its value, which holds the value for a missing key.
class KeyReader : public SectionKeys
{
public:
    using SectionKeys::SectionKeys;

    void operator()(const char *name, QString &value) { value = m_ini.ReadString(m_section, key(name), value); }
    void operator()(const char *name, int &value) { value = m_ini.ReadInteger(m_section, key(name), value); }
    void operator()(const char *name, bool &value) { value = m_ini.ReadBool(m_section, key(name), value); }
    void operator()(const char *name, Secret<QString> secret)
    {
        secret.value = CamPasswords::UnprotectTitlesPassword(m_ini.ReadString(m_section, key(name), secret.value));
    }
};

class KeyWriter : public SectionKeys
{
public:
    using SectionKeys::SectionKeys;

    void operator()(const char *name, const QString &value) { m_ini.WriteString(m_section, key(name), value); }
    void operator()(const char *name, int value) { m_ini.WriteInteger(m_section, key(name), value); }
    void operator()(const char *name, bool value) { m_ini.WriteBool(m_section, key(name), value); }
    void operator()(const char *name, Secret<const QString> secret)
    {
        m_ini.WriteString(m_section, key(name), CamPasswords::ProtectTitlesPassword(secret.value));
    }
};

QString setSection(int number)
{
    return QStringLiteral("Command%1").arg(number);
}

bool isReadableButtonFile(const QFileInfo &info)
{
    return info.isFile() && info.size() <= kMaxFileBytes;
}

} // namespace

bool Read(const QString &path, TButtonSettings *settings)
{
    if (!isReadableButtonFile(QFileInfo(path)))
        return false;
    MemIniFile ini(path);
    TButtonSettings read = TButtonSettings::Initial();
    forEachGeneralKey(read, KeyReader(ini, kGeneral, QString()));
    forEachSetKey(read.Set1, KeyReader(ini, setSection(1), QStringLiteral("1")));
    forEachSetKey(read.Set2, KeyReader(ini, setSection(2), QStringLiteral("2")));
    *settings = read;
    return true;
}

bool Write(const QString &path, const TButtonSettings &settings)
{
    const QFileInfo info(path);
    if (info.exists() && !isReadableButtonFile(info))
        return false;
    if (!CreateDirectoryTree(info.path()))
        return false;
    try {
        MemIniFile ini(path);
        forEachGeneralKey(settings, KeyWriter(ini, kGeneral, QString()));
        forEachSetKey(settings.Set1, KeyWriter(ini, setSection(1), QStringLiteral("1")));
        forEachSetKey(settings.Set2, KeyWriter(ini, setSection(2), QStringLiteral("2")));
        ini.UpdateFile();
    } catch (const EIniFileException &) {
        return false;
    }
    return true;
}

} // namespace ButtonFile
