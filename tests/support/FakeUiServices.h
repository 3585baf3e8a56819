#pragma once

#include "services/UiServices.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <variant>
#include <vector>

// Takes the place of the desktop's services while it lives. Every request (message box, file, folder,
// font or colour dialog) is noted with its owner and texts and gets the next scripted answer, which must
// be of the request's kind; a request beyond the script, or of another kind, fails the test and is
// answered as cancelled. Documents and addresses opened are noted as "document <path>" and
// "address <url>".
class FakeUiServices final : public UiServices
{
public:
    enum class Kind { Message, OpenFile, SaveFile, Folder, Font, Color };

    struct Request
    {
        Kind kind = Kind::Message;
        QPointer<QWidget> owner;
        QString text;   // message text; the folder dialog's title
        QString title;  // message title; the file dialog's title
        MessageBox::Icon icon = MessageBox::Icon::None;
        MessageBox::Buttons buttons = MessageBox::Buttons::Ok;
        FileDialog dialog;
        // The widget that had the owner window's focus when the request came.
        QPointer<QWidget> focus;
    };

    FakeUiServices() { UiServices::setCurrent(this); }
    ~FakeUiServices() override { UiServices::setCurrent(nullptr); }
    FakeUiServices(const FakeUiServices &) = delete;
    FakeUiServices &operator=(const FakeUiServices &) = delete;

    void AnswerMessage(MessageBox::Answer answer) { m_script.push_back({Kind::Message, answer}); }
    void AnswerOpenFile(const QString &path) { m_script.push_back({Kind::OpenFile, path}); }
    void AnswerSaveFile(const QString &path) { m_script.push_back({Kind::SaveFile, path}); }
    void AnswerFolder(const QString &path) { m_script.push_back({Kind::Folder, path}); }
    void AnswerFont(std::optional<TextFont> font) { m_script.push_back({Kind::Font, font}); }
    void AnswerColor(std::optional<QColor> color) { m_script.push_back({Kind::Color, color}); }

    // Runs at each request, before it is answered (a test may look at the form in that moment).
    std::function<void(const Request &)> OnRequest;

    const std::vector<Request> &Requests() const { return m_requests; }
    // The message boxes only, as "<title>|<text>".
    QStringList Messages() const
    {
        QStringList list;
        for (const Request &r : m_requests) {
            if (r.kind == Kind::Message)
                list << r.title + QLatin1Char('|') + r.text;
        }
        return list;
    }
    bool ScriptUsed() const { return m_script.empty(); }
    void ForgetRequests() { m_requests.clear(); }
    QStringList Opened;

    MessageBox::Answer Message(QWidget *owner, const QString &text, const QString &title, MessageBox::Icon icon,
                               MessageBox::Buttons buttons = MessageBox::Buttons::Ok) override
    {
        Request r;
        r.kind = Kind::Message;
        r.owner = owner;
        r.text = text;
        r.title = title;
        r.icon = icon;
        r.buttons = buttons;
        const auto answer = next<MessageBox::Answer>(r, text);
        return answer.value_or(MessageBox::Answer::Cancel);
    }
    QString OpenFileName(QWidget *owner, const FileDialog &dialog) override
    {
        return fileRequest(Kind::OpenFile, owner, dialog);
    }
    QString SaveFileName(QWidget *owner, const FileDialog &dialog) override
    {
        return fileRequest(Kind::SaveFile, owner, dialog);
    }
    QString SelectFolder(QWidget *owner, const QString &title) override
    {
        Request r;
        r.kind = Kind::Folder;
        r.owner = owner;
        r.text = title;
        return next<QString>(r, title).value_or(QString());
    }
    std::optional<TextFont> ChooseFont(QWidget *owner, const TextFont &initial) override
    {
        Request r;
        r.kind = Kind::Font;
        r.owner = owner;
        return next<std::optional<TextFont>>(r, initial.name).value_or(std::nullopt);
    }
    std::optional<QColor> ChooseColor(QWidget *owner, const QColor &initial) override
    {
        Request r;
        r.kind = Kind::Color;
        r.owner = owner;
        return next<std::optional<QColor>>(r, initial.name()).value_or(std::nullopt);
    }
    void OpenDocument(const QString &path) override { Opened << QStringLiteral("document ") + path; }
    void OpenAddress(const QString &address) override { Opened << QStringLiteral("address ") + address; }

private:
    using Answer = std::variant<MessageBox::Answer, QString, std::optional<TextFont>, std::optional<QColor>>;
    struct Scripted
    {
        Kind kind;
        Answer answer;
    };

    QString fileRequest(Kind kind, QWidget *owner, const FileDialog &dialog)
    {
        Request r;
        r.kind = kind;
        r.owner = owner;
        r.title = dialog.title;
        r.dialog = dialog;
        return next<QString>(r, dialog.title).value_or(QString());
    }

    template <typename T>
    std::optional<T> next(Request &request, const QString &what)
    {
        if (request.owner)
            request.focus = request.owner->window()->focusWidget();
        m_requests.push_back(request);
        if (OnRequest)
            OnRequest(request);
        if (m_script.empty()) {
            ADD_FAILURE() << "unexpected request: " << what.toStdString();
            return std::nullopt;
        }
        Scripted scripted = m_script.front();
        m_script.pop_front();
        if (scripted.kind != request.kind || !std::holds_alternative<T>(scripted.answer)) {
            ADD_FAILURE() << "request of another kind than scripted: " << what.toStdString();
            return std::nullopt;
        }
        return std::get<T>(scripted.answer);
    }

    std::deque<Scripted> m_script;
    std::vector<Request> m_requests;
};
