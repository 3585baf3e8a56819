#pragma once

#include "ini/EdgeRect.h"
#include "ini/TextFont.h"
#include "IniFiles.h"
#include "NamedFileLock.h"

#include <QString>

#include <functional>
#include <memory>

class Clock;

// The INI file that the camera files and the player's settings are kept in. Every operation runs under
// a lock named after the file's path that all threads and processes of the machine share, so the
// station, the configurator and the player never interleave their reads and writes of one file.
// Values may be of any length and hold line breaks (IniLongValue.h); a write that fails is retried for
// one second before it raises; dates, times and floating-point numbers use fixed forms that do not
// depend on the machine's regional settings; fonts and rectangles have text forms of their own.
//
// Errors raise EIniFileException with the operation's name in front ("TIniFileEx.WriteString -> ...").
class TIniFileEx : public IniFile
{
public:
    // The file itself is neither opened nor created here. The lock is the one FileLockName names.
    explicit TIniFileEx(QString fileName);
    ~TIniFileEx() override;

    // The name of the lock of an INI file, for every program and class that locks one: LockNameFor the
    // file a save to it replaces (ResolvedFilePath), so a relative name, "." or ".." steps, a linked
    // folder or a link to the file lead to the same lock as the plain path.
    static QString FileLockName(const QString &fileName);

    // The naming rule by itself: "ini file lock mutex" and the path, lower-cased, doubled separators
    // collapsed and every character that a lock name may not hold (" * / : < > ? \ |) replaced with
    // "_". The same file spelt in other letter case or with doubled separators gets the same name.
    static QString LockNameFor(const QString &path);

    // How long a failing write is retried, and the pause between attempts.
    static constexpr int kWriteRetryMs = 1000;
    static constexpr int kWriteRetryStepMs = 20;
    // Tests replace the clock and the pause between attempts.
    void SetRetryTiming(const Clock &clock, std::function<void(int ms)> pause);

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) override;
    void WriteString(const QString &section, const QString &key, const QString &value) override;

    QDate ReadDate(const QString &section, const QString &key, const QDate &defaultValue) override;
    QDateTime ReadDateTime(const QString &section, const QString &key, const QDateTime &defaultValue) override;
    QTime ReadTime(const QString &section, const QString &key, const QTime &defaultValue) override;
    double ReadFloat(const QString &section, const QString &key, double defaultValue) override;
    void WriteDate(const QString &section, const QString &key, const QDate &value) override;
    void WriteDateTime(const QString &section, const QString &key, const QDateTime &value) override;
    void WriteTime(const QString &section, const QString &key, const QTime &value) override;
    void WriteFloat(const QString &section, const QString &key, double value) override;

    // Keys as they stand in the file, companion keys and raw chunks included.
    QStringList ReadSection(const QString &section) override;
    QStringList ReadSections() override;
    QStringList ReadSectionValues(const QString &section) override;
    void EraseSection(const QString &section) override;
    // Removes the key and its companions; a missing key leaves the file untouched.
    void DeleteKey(const QString &section, const QString &key) override;
    void UpdateFile() override;
    bool ValueExists(const QString &section, const QString &key) override;

    void WriteFont(const QString &section, const QString &key, const TextFont &font);
    // Reads the key with the font's own text as the default and applies it (ApplyFontText). Never raises.
    TextFont &ReadFont(const QString &section, const QString &key, TextFont &font);
    void WriteRect(const QString &section, const QString &key, const EdgeRect &rect);
    EdgeRect ReadRect(const QString &section, const QString &key, const EdgeRect &defaultRect);

    // The lock every operation takes; a caller may hold it across several operations.
    NamedFileLock &FileLock() { return m_lock; }

    // One save of the whole file for a caller that writes many keys (a camera file has a hundred and
    // more): while an Update lives, the lock is held and every read and write of the object (and of
    // its plain twin) works on the file's content in memory, read once. Commit replaces the file with
    // it in one step, retried for one second as a single write is; an update that is not committed
    // leaves the file as it was. The content is exactly what the same writes made one by one would
    // have left. A load of many keys is an update never committed: the file is read and parsed once.
    class Update
    {
    public:
        explicit Update(TIniFileEx &ini);
        ~Update();
        Update(const Update &) = delete;
        Update &operator=(const Update &) = delete;

        // A plain INI object of the same file on the same content, for keys that their owners write by
        // the plain INI rules.
        IniFile &PlainFile() { return m_plain; }
        // The staged content as the file will hold it.
        QByteArray Bytes() const;
        // Raises EIniFileException "<system error text> -> Unable to write to <file>".
        void Commit();

    private:
        TIniFileEx &m_ini;
        NamedFileLockGuard m_locked;
        std::shared_ptr<IniDocument> m_content;
        IniFile m_plain;
    };

protected:
    // "dd.mm.yyyy", "hh:nn:ss.zzzz", "." between seconds and milliseconds and in numbers.
    FormatSettings formatSettings() const override;

private:
    void requireSection(const QString &section) const;
    void requireKey(const QString &key) const;
    void saveRetried(const std::function<void(IniDocument &)> &change);
    void retried(const std::function<void()> &attempt);

    NamedFileLock m_lock;
    const Clock *m_clock;
    std::function<void(int)> m_pause;
};
