#include "button/ButtonFile.h"

#include "IniFiles.h"
#include "control/CamPasswords.h"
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

// The section of one command set and the number its keys end in.
struct SetKeys
{
    QString section;
    QString suffix;

    QString key(const char *name) const { return QLatin1String(name) + suffix; }
};

SetKeys keysOf(int number)
{
    return {QStringLiteral("Command%1").arg(number), QString::number(number)};
}

// Passwords share the suite's one protected form with the titles server's password: a marker and the
// installation key's HexXor text; a value without it is a password kept in the clear.
QString readPassword(CustomIniFile &ini, const SetKeys &k, const char *name, const QString &missing)
{
    if (!ini.ValueExists(k.section, k.key(name)))
        return missing;
    return CamPasswords::UnprotectTitlesPassword(ini.ReadString(k.section, k.key(name), QString()));
}

void readSet(CustomIniFile &ini, const SetKeys &k, TCommandSet &set)
{
    set.Host = ini.ReadString(k.section, k.key("Host"), set.Host);
    set.Port = ini.ReadInteger(k.section, k.key("Port"), set.Port);
    set.Path = ini.ReadString(k.section, k.key("Path"), set.Path);
    set.User = ini.ReadString(k.section, k.key("User"), set.User);
    set.Password = readPassword(ini, k, "Password", set.Password);
    set.CommandMethod = ini.ReadString(k.section, k.key("CommandMethod"), set.CommandMethod);
    set.BasicAuthorization = ini.ReadBool(k.section, k.key("BasicAuthorization"), set.BasicAuthorization);
    set.UseProxy = ini.ReadBool(k.section, k.key("UseProxy"), set.UseProxy);
    set.ProxyHost = ini.ReadString(k.section, k.key("ProxyHost"), set.ProxyHost);
    set.ProxyPort = ini.ReadInteger(k.section, k.key("ProxyPort"), set.ProxyPort);
    set.ProxyBasicAuthorization =
        ini.ReadBool(k.section, k.key("ProxyBasicAuthorization"), set.ProxyBasicAuthorization);
    set.ProxyUserName = ini.ReadString(k.section, k.key("ProxyUserName"), set.ProxyUserName);
    set.ProxyPassword = readPassword(ini, k, "ProxyPassword", set.ProxyPassword);
    set.HTTPVersion = ini.ReadString(k.section, k.key("HTTPVersion"), set.HTTPVersion);
}

void writeSet(CustomIniFile &ini, const SetKeys &k, const TCommandSet &set)
{
    ini.WriteString(k.section, k.key("Host"), set.Host);
    ini.WriteInteger(k.section, k.key("Port"), set.Port);
    ini.WriteString(k.section, k.key("Path"), set.Path);
    ini.WriteString(k.section, k.key("User"), set.User);
    ini.WriteString(k.section, k.key("Password"), CamPasswords::ProtectTitlesPassword(set.Password));
    ini.WriteString(k.section, k.key("CommandMethod"), set.CommandMethod);
    ini.WriteBool(k.section, k.key("BasicAuthorization"), set.BasicAuthorization);
    ini.WriteBool(k.section, k.key("UseProxy"), set.UseProxy);
    ini.WriteString(k.section, k.key("ProxyHost"), set.ProxyHost);
    ini.WriteInteger(k.section, k.key("ProxyPort"), set.ProxyPort);
    ini.WriteBool(k.section, k.key("ProxyBasicAuthorization"), set.ProxyBasicAuthorization);
    ini.WriteString(k.section, k.key("ProxyUserName"), set.ProxyUserName);
    ini.WriteString(k.section, k.key("ProxyPassword"), CamPasswords::ProtectTitlesPassword(set.ProxyPassword));
    ini.WriteString(k.section, k.key("HTTPVersion"), set.HTTPVersion);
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
    read.Width = ini.ReadInteger(kGeneral, QStringLiteral("width"), read.Width);
    read.Height = ini.ReadInteger(kGeneral, QStringLiteral("height"), read.Height);
    read.GlyphFileName = ini.ReadString(kGeneral, QStringLiteral("GlyphFileName"), read.GlyphFileName);
    read.Caption = ini.ReadString(kGeneral, QStringLiteral("Caption"), read.Caption);
    read.RepeatInterval = ini.ReadInteger(kGeneral, QStringLiteral("RepeatInterval"), read.RepeatInterval);
    read.RepeatCommand = ini.ReadBool(kGeneral, QStringLiteral("RepeatCommand"), read.RepeatCommand);
    readSet(ini, keysOf(1), read.Set1);
    readSet(ini, keysOf(2), read.Set2);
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
        ini.WriteInteger(kGeneral, QStringLiteral("width"), settings.Width);
        ini.WriteInteger(kGeneral, QStringLiteral("height"), settings.Height);
        ini.WriteString(kGeneral, QStringLiteral("GlyphFileName"), settings.GlyphFileName);
        ini.WriteString(kGeneral, QStringLiteral("Caption"), settings.Caption);
        ini.WriteInteger(kGeneral, QStringLiteral("RepeatInterval"), settings.RepeatInterval);
        ini.WriteBool(kGeneral, QStringLiteral("RepeatCommand"), settings.RepeatCommand);
        writeSet(ini, keysOf(1), settings.Set1);
        writeSet(ini, keysOf(2), settings.Set2);
        ini.UpdateFile();
    } catch (const EIniFileException &) {
        return false;
    }
    return true;
}

} // namespace ButtonFile
