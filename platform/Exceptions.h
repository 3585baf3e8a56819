#pragma once

#include <QString>

#include <exception>
#include <string>

// The suite's exceptions carry a message for people; they are raised only where the behaviour raises
// them and caught at the boundary of a slot, an event handler or a thread.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

    // A copy of the same class with another message, for wrapping ("%s -> %s").
    virtual Exception *cloneWithMessage(const QString &message) const { return new Exception(message); }
    [[noreturn]] virtual void raise() const { throw *this; }

private:
    QString m_message;
    std::string m_utf8;
};

// A value that is no date, time or number.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
    Exception *cloneWithMessage(const QString &message) const override { return new EConvertError(message); }
    [[noreturn]] void raise() const override { throw *this; }
};

class EIniFileException : public Exception
{
public:
    using Exception::Exception;
    Exception *cloneWithMessage(const QString &message) const override { return new EIniFileException(message); }
    [[noreturn]] void raise() const override { throw *this; }
};

// An index outside a list's bounds.
class EListError : public Exception
{
public:
    using Exception::Exception;
    Exception *cloneWithMessage(const QString &message) const override { return new EListError(message); }
    [[noreturn]] void raise() const override { throw *this; }
};
