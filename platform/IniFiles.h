#pragma once

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "IniDocument.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

// The INI file classes the suite's configuration files are read and written with. CustomIniFile gives
// the typed reads and writes on top of ReadString/WriteString, as the class library's INI classes do:
// integers as decimal (or "$"/"0x" hexadecimal) text, Booleans written "1"/"0" and read as any non-zero
// integer, dates, times and floats in the forms of the machine's regional settings.
class CustomIniFile
{
public:
    explicit CustomIniFile(QString fileName);
    virtual ~CustomIniFile();
    CustomIniFile(const CustomIniFile &) = delete;
    CustomIniFile &operator=(const CustomIniFile &) = delete;

    const QString &FileName() const { return m_fileName; }

    virtual QString ReadString(const QString &section, const QString &key, const QString &defaultValue) = 0;
    virtual void WriteString(const QString &section, const QString &key, const QString &value) = 0;

    virtual int ReadInteger(const QString &section, const QString &key, int defaultValue);
    virtual void WriteInteger(const QString &section, const QString &key, int value);
    virtual bool ReadBool(const QString &section, const QString &key, bool defaultValue);
    virtual void WriteBool(const QString &section, const QString &key, bool value);
    virtual double ReadFloat(const QString &section, const QString &key, double defaultValue);
    virtual void WriteFloat(const QString &section, const QString &key, double value);
    virtual QDate ReadDate(const QString &section, const QString &key, const QDate &defaultValue);
    virtual void WriteDate(const QString &section, const QString &key, const QDate &value);
    virtual QDateTime ReadDateTime(const QString &section, const QString &key, const QDateTime &defaultValue);
    virtual void WriteDateTime(const QString &section, const QString &key, const QDateTime &value);
    virtual QTime ReadTime(const QString &section, const QString &key, const QTime &defaultValue);
    virtual void WriteTime(const QString &section, const QString &key, const QTime &value);

    virtual QStringList ReadSection(const QString &section) = 0;
    virtual QStringList ReadSections() = 0;
    virtual QStringList ReadSectionValues(const QString &section) = 0;
    virtual void EraseSection(const QString &section) = 0;
    virtual void DeleteKey(const QString &section, const QString &key) = 0;
    virtual void UpdateFile() = 0;

    bool SectionExists(const QString &section);
    virtual bool ValueExists(const QString &section, const QString &key);

protected:
    // The regional forms the typed reads and writes use; a subclass may fix its own.
    virtual FormatSettings formatSettings() const;

private:
    QString m_fileName;
};

// An INI file on disk read and written at every call, like the platform's private-profile functions:
// each write replaces the file at once (atomically); each read sees what another writer left. A write
// that fails raises EIniFileException "Unable to write to <file>" and leaves the system error in
// LastError(). A missing file reads as empty, and so does one ReadIniDocument cannot read (too big, not
// a regular file); writing creates it, but not its folder.
class IniFile : public CustomIniFile
{
public:
    explicit IniFile(QString fileName);

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) override;
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    QStringList ReadSection(const QString &section) override;
    QStringList ReadSections() override;
    QStringList ReadSectionValues(const QString &section) override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &key) override;
    void UpdateFile() override {}
    bool ValueExists(const QString &section, const QString &key) override;

    // errno of the last failed write, 0 after a successful one.
    int LastError() const { return m_lastError; }

    // From now on reads and writes work on `content` in memory instead of the file, which stays as it
    // is; several objects of one file may share one content. nullptr turns back to the file.
    void HoldIn(std::shared_ptr<IniDocument> content);
    bool IsHeld() const { return m_held != nullptr; }

protected:
    // The file as it is now (or the held content). Read at every call: size and time stamps cannot
    // tell a quick rewrite by another process from an unchanged file, and the read is bounded. A caller
    // that reads many keys in one go holds the content (HoldIn) or uses a MemIniFile.
    const IniDocument &document();
    // Replaces the file with the changed content (or the held content with it).
    void save(const IniDocument &changed);
    // Replaces the file with the content, held or not. Raises "Unable to write to <file>".
    void writeFile(const IniDocument &content);

private:
    IniDocument m_document;
    std::shared_ptr<IniDocument> m_held;
    int m_lastError = 0;
};

// An INI file held in memory: read once when created (as ReadIniDocument reads it), written back by
// UpdateFile only.
class MemIniFile : public CustomIniFile
{
public:
    explicit MemIniFile(QString fileName);
    // The whole content as lines of text ("[Section]", "key=value"), and back.
    void SetStrings(const QStringList &lines);
    QStringList GetStrings() const;

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) override;
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    QStringList ReadSection(const QString &section) override;
    QStringList ReadSections() override;
    QStringList ReadSectionValues(const QString &section) override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &key) override;
    void UpdateFile() override;
    bool ValueExists(const QString &section, const QString &key) override;

    const IniDocument &Document() const { return m_document; }

private:
    IniDocument m_document;
};
