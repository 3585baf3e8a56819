#include "Opener.h"

#include "Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

Opener *g_opener = nullptr;

} // namespace

Opener &Opener::current()
{
    static DesktopOpener desktop;
    return g_opener ? *g_opener : desktop;
}

void Opener::setCurrent(Opener *opener)
{
    g_opener = opener;
}

DesktopOpener::DesktopOpener(Launcher &launcher) : m_launcher(launcher) {}

DesktopOpener::DesktopOpener() : DesktopOpener(Launcher::system()) {}

QUrl DesktopOpener::webAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // Only web pages: an address from a settings file must not open local files or run handlers.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

void DesktopOpener::OpenAddress(const QString &address)
{
    const QUrl url = webAddress(address);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void DesktopOpener::OpenDocument(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    openWithDesktop(QFileInfo(path).absoluteFilePath());
}

void DesktopOpener::OpenFolder(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    openWithDesktop(QFileInfo(path).absoluteFilePath());
}

QString DesktopOpener::desktopOpenProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

void DesktopOpener::openWithDesktop(const QString &absolutePath)
{
    // The path is one argument, and an absolute one never reads as an option. Without an opener on
    // this desktop nothing opens, as when the opener finds no program for the type.
    const QString opener = desktopOpenProgram();
    if (!opener.isEmpty())
        m_launcher.Start(opener, {absolutePath});
}

void DesktopOpener::StartProgram(const QString &program)
{
    if (program.trimmed().isEmpty())
        return;
    // The whole setting is the program; nothing of it is split into arguments or read by a shell.
    QProcess::startDetached(program, {});
}
