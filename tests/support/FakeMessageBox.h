#pragma once

#include "MessageBox.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

// Answers message boxes for a test while it lives: each box is noted with its owner, text, title, icon
// and buttons and gets the next scripted answer. A box beyond the script fails the test and answers None.
class FakeMessageBox
{
public:
    FakeMessageBox()
    {
        m_previous = MessageBox::SetAnswerer([this](const MessageBox::Request &request) { return answer(request); });
    }
    ~FakeMessageBox() { MessageBox::SetAnswerer(std::move(m_previous)); }
    FakeMessageBox(const FakeMessageBox &) = delete;
    FakeMessageBox &operator=(const FakeMessageBox &) = delete;

    void Answer(MessageBox::Answer next) { m_script.push_back(next); }
    const std::vector<MessageBox::Request> &Requests() const { return m_requests; }
    int Count() const { return int(m_requests.size()); }
    bool ScriptUsed() const { return m_script.empty(); }

private:
    MessageBox::Answer answer(const MessageBox::Request &request)
    {
        m_requests.push_back(request);
        if (m_script.empty()) {
            ADD_FAILURE() << "unexpected message box: " << request.text.toStdString();
            return MessageBox::Answer::None;
        }
        const MessageBox::Answer next = m_script.front();
        m_script.pop_front();
        return next;
    }

    MessageBox::Answerer m_previous;
    std::deque<MessageBox::Answer> m_script;
    std::vector<MessageBox::Request> m_requests;
};
