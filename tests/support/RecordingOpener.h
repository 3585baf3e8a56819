#pragma once

#include "Opener.h"

#include <QStringList>

// Takes the place of the desktop opener while it lives and writes down what it was asked to open:
// "address <url>", "document <path>", "folder <path>", "program <name>".
class RecordingOpener final : public Opener
{
public:
    RecordingOpener() { Opener::setCurrent(this); }
    ~RecordingOpener() override { Opener::setCurrent(nullptr); }
    RecordingOpener(const RecordingOpener &) = delete;
    RecordingOpener &operator=(const RecordingOpener &) = delete;

    void OpenAddress(const QString &address) override { calls.append(QStringLiteral("address ") + address); }
    void OpenDocument(const QString &path) override { calls.append(QStringLiteral("document ") + path); }
    void OpenFolder(const QString &path) override { calls.append(QStringLiteral("folder ") + path); }
    void StartProgram(const QString &program) override { calls.append(QStringLiteral("program ") + program); }

    QStringList calls;
};
