#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The user's folders of the desktop's base-directory rules, and the desktop-entry files the suite writes
// there (file types, autostart). A variable set to a relative path is ignored, as the rules say.

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; empty when neither can be found.
QString XdgConfigHome();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; empty when neither can be found.
QString XdgDataHome();

// A text as the value of a desktop entry's string key: backslash, line feed, carriage return and tab
// escaped, a leading blank as "\s".
QString DesktopStringValue(const QString &text);

// One argument of a desktop entry's Exec line, quoted and escaped so that the desktop hands it over as it
// stands (blanks, quotes, "$", "`", "\" and "%" included), string escapes applied; empty when the text
// cannot be passed (a line break or another control character in it).
QString DesktopExecArgument(const QString &argument);

// The arguments of an Exec value as it stands in the file (string escapes not yet undone), as the
// desktop would pass them: string escapes undone, quoting removed, "%%" made "%". Nothing when the value
// breaks the rules (an unknown escape, an open quote, a reserved character outside quotes) or holds a
// field code ("%f" and the like stand for arguments the desktop adds).
std::optional<QStringList> DesktopExecArguments(const QString &value);

// The keys of the "[Desktop Entry]" group of a desktop-entry file, values as they stand. Nothing when
// the bytes are not valid UTF-8, the file does not begin with that group (comments and blank lines
// aside), a line is neither a group, a key nor a comment, or a key repeats within a group.
std::optional<QMap<QString, QString>> DesktopEntryKeys(const QByteArray &bytes);
