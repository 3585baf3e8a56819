/*
 * Reads and writes typed INI values under a lock shared by file name. The typed methods turn
 * values into text and go through ReadString and WriteString, which take the lock and handle
 * values split over several keys. Writes work on a copy of the document and save it whole,
 * repeating the attempt for a limited time when it fails. An Update holds the lock for its
 * lifetime and puts one in-memory document under both the object and a plain twin, until Commit
 * writes it out. Errors gain an operation name at each namedErrors layer they pass.
 */
#include "ini/IniFileEx.h"

#include "AtomicFile.h"
#include "Clock.h"
#include "ini/IniLongValue.h"
#include "SystemError.h"
#include "util/utils.h"

#include <cerrno>
#include <memory>

namespace {

FormatSettings fixedFormatSettings()
{
    // The locale supplies the fields that are not set below.
    FormatSettings settings = FormatSettings::fromLocale();
    settings.shortDateFormat = QStringLiteral("dd.mm.yyyy");
    settings.longTimeFormat = QStringLiteral("hh:nn:ss.zzzz");
    settings.dateSeparator = QLatin1Char('.');
    settings.timeSeparator = QLatin1Char(':');
    settings.decimalSeparator = QLatin1Char('.');
    return settings;
}

// Retrying cannot help when the folder is missing, the name is too long or not allowed, or the disk
// is full.
bool isLastingWriteError(int code)
{
    switch (code) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ENOSPC:
    case EDQUOT:
    case EINVAL:
    case EILSEQ:
        return true;
    default:
        return false;
    }
}

QString chained(const QString &context, const QString &message)
{
    return context + QStringLiteral(" -> ") + message;
}

// Runs an operation and raises whatever it raises again, of the same class, with the operation's
// name in front of the message.
template <typename Body>
auto namedErrors(const char *operation, Body &&body) -> decltype(body())
{
    try {
        return body();
    } catch (const Exception &e) {
        // The clone keeps the exception's class, so callers can still catch by type. Layers add up
        // from the inside out: a failed read in ReadDate begins "TIniFileEx.ReadDate ->
        // TIniFileEx.ReadString -> ".
        const std::unique_ptr<Exception> wrapped(e.cloneWithMessage(chained(QLatin1String(operation), e.message())));
        wrapped->raise();
    }
    // Reached only if raise() returned, so an exception class whose raise() does not throw would
    // break this function.
    Q_UNREACHABLE();
}

QString dateTimeText(const QDateTime &value, const FormatSettings &settings)
{
    // The time is left out when hours, minutes and seconds are all zero, milliseconds or not.
    QString text = DateToStr(value.date(), settings);
    const QTime time = value.time();
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += QLatin1Char(' ') + TimeToStr(time, settings);
    return text;
}

} // namespace

// The lock name is worked out once, here, from the path as it resolves at this moment.
TIniFileEx::TIniFileEx(QString fileName)
    : IniFile(fileName),
      m_lock(FileLockName(FileName())),
      m_clock(&Clock::system()),
      m_pause(WaitMilliseconds)
{
}

// Nothing is flushed on destruction (every write has already reached the file), so no lock is taken.
TIniFileEx::~TIniFileEx() = default;

QString TIniFileEx::FileLockName(const QString &fileName)
{
    return LockNameFor(ResolvedFilePath(fileName));
}

QString TIniFileEx::LockNameFor(const QString &path)
{
    QString name = path.toLower();
    // One replace pass only halves a run of separators, hence the loop: "////" becomes "//" and
    // then "/". With the step below, "/Data//Cam.ini" ends as "ini file lock mutex_data_cam.ini".
    for (const QString &doubled : {QStringLiteral("\\\\"), QStringLiteral("//")})
        while (name.contains(doubled))
            name.replace(doubled, doubled.left(1));
    for (QChar &c : name)
        if (QStringLiteral("\"*/:<>?\\|").contains(c))
            c = QLatin1Char('_');
    return QStringLiteral("ini file lock mutex") + name;
}

void TIniFileEx::SetRetryTiming(const Clock &clock, std::function<void(int)> pause)
{
    // Only the address is kept, so the clock must outlive this object.
    m_clock = &clock;
    m_pause = std::move(pause);
}

FormatSettings TIniFileEx::formatSettings() const
{
    // Built on the first call and then shared by all objects, so a later change of locale has no
    // effect.
    static const FormatSettings settings = fixedFormatSettings();
    return settings;
}

void TIniFileEx::requireSection(const QString &section) const
{
    if (section.isEmpty())
        throw EIniFileException(QStringLiteral("Не указано название секции. Имя файла: %1").arg(FileName()));
}

void TIniFileEx::requireKey(const QString &key) const
{
    if (key.isEmpty())
        throw EIniFileException(QStringLiteral("Не указано название переменной. Имя файла: %1").arg(FileName()));
}

void TIniFileEx::saveRetried(const std::function<void(IniDocument &)> &change)
{
    // The document is fetched and changed anew in each attempt, so a failed save leaves no
    // half-applied change behind for the next one. The caller must already hold the lock.
    retried([&] {
        IniDocument changed = document();
        change(changed);
        save(changed);
    });
}

// Runs the attempt at least once and repeats it while it raises EIniFileException; other
// exceptions leave at once. The time limit is looked at only after a failure: started at tick
// 5000, a failure at 6000 is still retried and one at 6001 is raised.
void TIniFileEx::retried(const std::function<void()> &attempt)
{
    const qint64 deadline = m_clock->tickMs() + kWriteRetryMs;
    for (;;) {
        try {
            attempt();
            return;
        } catch (const EIniFileException &e) {
            // Taken before the clock is read, because a later system call could replace the error
            // code of the failed write.
            const int code = LastError();
            if (m_clock->tickMs() > deadline || isLastingWriteError(code))
                throw EIniFileException(chained(SystemErrorText(code), e.message()));
        }
        m_pause(kWriteRetryStepMs);
    }
}

// The members are initialised in the order of their declaration, and that order matters: the lock
// is taken before the document is read, so no other holder of the lock can change the file in
// between. Operations on the object take the same lock again while the Update lives, so the lock
// has to allow nested holds.
TIniFileEx::Update::Update(TIniFileEx &ini)
    : m_ini(ini), m_locked(ini.m_lock), m_content(std::make_shared<IniDocument>(ini.document())), m_plain(ini.FileName())
{
    m_ini.HoldIn(m_content);
    m_plain.HoldIn(m_content);
}

TIniFileEx::Update::~Update()
{
    // Runs before the members are destroyed, so the object lets go of the shared content while the
    // lock is still held. The object must outlive the Update.
    m_ini.HoldIn(nullptr);
}

QByteArray TIniFileEx::Update::Bytes() const
{
    return m_content->toBytes();
}

void TIniFileEx::Update::Commit()
{
    // Writes the staged content straight to the file. The hold stays in place afterwards, so
    // writes made after a Commit stay in memory until the next one.
    m_ini.retried([&] { m_ini.writeFile(*m_content); });
}

QString TIniFileEx::ReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    // Checked outside namedErrors, so a missing name is reported without this operation's prefix.
    requireSection(section);
    requireKey(key);
    return namedErrors("TIniFileEx.ReadString", [&] {
        NamedFileLockGuard locked(m_lock);
        return ReadIniValue(document(), section, key, defaultValue);
    });
}

void TIniFileEx::WriteString(const QString &section, const QString &key, const QString &value)
{
    requireSection(section);
    requireKey(key);
    namedErrors("TIniFileEx.WriteString", [&] {
        // Splitting needs no file access, so it is done before the lock is taken, and the chunks
        // serve all attempts.
        const IniValueChunks chunks = SplitIniValue(value);
        NamedFileLockGuard locked(m_lock);
        // Old companions go and new chunks come in one replacement of the file, so no reader, locked
        // or not, ever sees half of a value.
        saveRetried([&](IniDocument &document) {
            // Without this step, a long value cut down to exactly its old first chunk would still
            // match the old hash, and ReadIniValue would append the old tail. The key itself may
            // stay, since StoreIniValue overwrites it.
            RemoveIniValueCompanions(document, section, key, CompanionRemoval::KeepKey);
            StoreIniValue(document, section, key, chunks);
        });
    });
}

QDate TIniFileEx::ReadDate(const QString &section, const QString &key, const QDate &defaultValue)
{
    // A missing key reads as empty text, so it gives the default just as text that is no date
    // does. A failure to read the file still raises.
    const QString text = namedErrors("TIniFileEx.ReadDate", [&] { return ReadString(section, key, QString()); });
    QDate value;
    return !text.isEmpty() && TryStrToDate(text, formatSettings(), &value) ? value : defaultValue;
}

QDateTime TIniFileEx::ReadDateTime(const QString &section, const QString &key, const QDateTime &defaultValue)
{
    const QString text = namedErrors("TIniFileEx.ReadDateTime", [&] { return ReadString(section, key, QString()); });
    QDateTime value;
    return !text.isEmpty() && TryStrToDateTime(text, formatSettings(), &value) ? value : defaultValue;
}

QTime TIniFileEx::ReadTime(const QString &section, const QString &key, const QTime &defaultValue)
{
    const QString text = namedErrors("TIniFileEx.ReadTime", [&] { return ReadString(section, key, QString()); });
    QTime value;
    return !text.isEmpty() && TryStrToTime(text, formatSettings(), &value) ? value : defaultValue;
}

double TIniFileEx::ReadFloat(const QString &section, const QString &key, double defaultValue)
{
    const QString text = namedErrors("TIniFileEx.ReadFloat", [&] { return ReadString(section, key, QString()); });
    double value = 0;
    return !text.isEmpty() && TryStrToFloat(text, &value) ? value : defaultValue;
}

void TIniFileEx::WriteDate(const QString &section, const QString &key, const QDate &value)
{
    namedErrors("TIniFileEx.WriteDate", [&] { WriteString(section, key, DateToStr(value, formatSettings())); });
}

void TIniFileEx::WriteDateTime(const QString &section, const QString &key, const QDateTime &value)
{
    // Midnight is written as the date alone, such as "05.03.2024".
    namedErrors("TIniFileEx.WriteDateTime", [&] { WriteString(section, key, dateTimeText(value, formatSettings())); });
}

void TIniFileEx::WriteTime(const QString &section, const QString &key, const QTime &value)
{
    namedErrors("TIniFileEx.WriteTime", [&] { WriteString(section, key, TimeToStr(value, formatSettings())); });
}

void TIniFileEx::WriteFloat(const QString &section, const QString &key, double value)
{
    namedErrors("TIniFileEx.WriteFloat",
                [&] { WriteString(section, key, FloatToStrGeneral(value, formatSettings().decimalSeparator)); });
}

QStringList TIniFileEx::ReadSection(const QString &section)
{
    requireSection(section);
    return namedErrors("TIniFileEx.ReadSection", [&] {
        NamedFileLockGuard locked(m_lock);
        return IniFile::ReadSection(section);
    });
}

QStringList TIniFileEx::ReadSections()
{
    NamedFileLockGuard locked(m_lock);
    return IniFile::ReadSections();
}

QStringList TIniFileEx::ReadSectionValues(const QString &section)
{
    requireSection(section);
    return namedErrors("TIniFileEx.ReadSectionValues", [&] {
        NamedFileLockGuard locked(m_lock);
        return IniFile::ReadSectionValues(section);
    });
}

void TIniFileEx::EraseSection(const QString &section)
{
    requireSection(section);
    namedErrors("TIniFileEx.EraseSection", [&] {
        NamedFileLockGuard locked(m_lock);
        IniFile::EraseSection(section);
    });
}

void TIniFileEx::DeleteKey(const QString &section, const QString &key)
{
    requireSection(section);
    requireKey(key);
    namedErrors("TIniFileEx.DeleteKey", [&] {
        NamedFileLockGuard locked(m_lock);
        // The companions and the key are removed in a copy and go in a single save.
        IniDocument changed = document();
        if (RemoveIniValueCompanions(changed, section, key, CompanionRemoval::AlsoKey))
            save(changed);
    });
}

void TIniFileEx::UpdateFile()
{
    NamedFileLockGuard locked(m_lock);
    IniFile::UpdateFile();
}

bool TIniFileEx::ValueExists(const QString &section, const QString &key)
{
    // As the class library asks it: through the (locked) key list of the section.
    return ReadSection(section).contains(key, Qt::CaseInsensitive);
}

void TIniFileEx::WriteFont(const QString &section, const QString &key, const TextFont &font)
{
    namedErrors("TIniFileEx.WriteFont", [&] { WriteString(section, key, FontToText(font)); });
}

TextFont &TIniFileEx::ReadFont(const QString &section, const QString &key, TextFont &font)
{
    try {
        // With the font's own text as the default, a missing key applies the values the font
        // already has.
        ApplyFontText(ReadString(section, key, FontToText(font)), &font);
    } catch (const Exception &) {
        // A font that cannot be read keeps what it had.
    }
    return font;
}

void TIniFileEx::WriteRect(const QString &section, const QString &key, const EdgeRect &rect)
{
    namedErrors("TIniFileEx.WriteRect", [&] { WriteString(section, key, RectToText(rect)); });
}

EdgeRect TIniFileEx::ReadRect(const QString &section, const QString &key, const EdgeRect &defaultRect)
{
    // The default serves twice: as text when the key is missing, and side by side for parts that
    // are absent or no integers. A stored "1,2" changes the left side only, by the rule that stops
    // at the first missing comma.
    return TextToRect(ReadString(section, key, RectToText(defaultRect)), defaultRect);
}
