#pragma once

#include <QString>
#include <QUrl>

// Opens what links and buttons name: a web address, a document, a program. The desktop one opens each
// only for what it is (no shell in between) and ignores an empty or missing target, as a link whose
// target cannot be opened reports nothing. Tests put a recording one in its place.
class Opener
{
public:
    virtual ~Opener() = default;

    // A web address with its scheme ("https://...").
    virtual void OpenAddress(const QString &address) = 0;
    // A document by its file path, with the desktop's program for its type.
    virtual void OpenDocument(const QString &path) = 0;
    // A program by its path or name, without arguments.
    virtual void StartProgram(const QString &program) = 0;

    // The opener in use: the desktop's unless a test set another.
    static Opener &current();
    // Sets the opener in use; nullptr returns to the desktop's. The caller keeps ownership.
    static void setCurrent(Opener *opener);
};

// Opens through the desktop (xdg-open for addresses and documents, a detached process for programs).
class DesktopOpener final : public Opener
{
public:
    void OpenAddress(const QString &address) override;
    void OpenDocument(const QString &path) override;
    void StartProgram(const QString &program) override;

    // The address as a URL when it names a web page (http or https); an invalid URL otherwise.
    static QUrl webAddress(const QString &address);
};
