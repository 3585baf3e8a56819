#pragma once

#include <QString>
#include <QUrl>

class Launcher;

// Opens what links, buttons and menu items name: a web address, a document, a folder, a program. The
// desktop one opens each only for what it is (no shell in between) and ignores an empty or missing
// target, as a link whose target cannot be opened reports nothing. Tests put a recording one in its
// place.
class Opener
{
public:
    virtual ~Opener() = default;

    // A web address with its scheme ("https://...").
    virtual void OpenAddress(const QString &address) = 0;
    // A document by its file path, with the desktop's program for its type.
    virtual void OpenDocument(const QString &path) = 0;
    // A folder by its path, in the desktop's file manager.
    virtual void OpenFolder(const QString &path) = 0;
    // A program by its path or name, without arguments.
    virtual void StartProgram(const QString &program) = 0;

    // The opener in use: the desktop's unless a test set another.
    static Opener &current();
    // Sets the opener in use; nullptr returns to the desktop's. The caller keeps ownership.
    static void setCurrent(Opener *opener);
};

// Opens through the desktop: web pages with its browser, documents and folders with the desktop's
// opener (xdg-open, found along PATH, given the absolute path), programs as detached processes.
class DesktopOpener final : public Opener
{
public:
    // Starts the desktop's opener through the launcher given (the machine's own by default).
    explicit DesktopOpener(Launcher &launcher);
    DesktopOpener();

    void OpenAddress(const QString &address) override;
    // Only a regular file (or a link to one).
    void OpenDocument(const QString &path) override;
    // Only a folder (or a link to one).
    void OpenFolder(const QString &path) override;
    void StartProgram(const QString &program) override;

    // The address as a URL when it names a web page (http or https); an invalid URL otherwise.
    static QUrl webAddress(const QString &address);
    // The desktop's opener along PATH; empty when there is none.
    static QString desktopOpenProgram();

private:
    void openWithDesktop(const QString &absolutePath);

    Launcher &m_launcher;
};
