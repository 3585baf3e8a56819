#pragma once

#include "FileDialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

// Answers file dialogs for a test while it lives: each request is noted and gets the next scripted
// result. A dialog beyond the script fails the test and is cancelled.
class FakeFileDialog
{
public:
    FakeFileDialog()
    {
        m_previous = FileDialog::SetAnswerer([this](const FileDialog::Request &request) { return answer(request); });
    }
    ~FakeFileDialog() { FileDialog::SetAnswerer(std::move(m_previous)); }
    FakeFileDialog(const FakeFileDialog &) = delete;
    FakeFileDialog &operator=(const FakeFileDialog &) = delete;

    void Choose(const QString &fileName, int filterIndex = 0) { m_script.push_back({true, fileName, filterIndex}); }
    void Cancel() { m_script.push_back({}); }
    const std::vector<FileDialog::Request> &Requests() const { return m_requests; }
    bool ScriptUsed() const { return m_script.empty(); }

private:
    FileDialog::Result answer(const FileDialog::Request &request)
    {
        m_requests.push_back(request);
        if (m_script.empty()) {
            ADD_FAILURE() << "unexpected file dialog: " << request.title.toStdString();
            return {};
        }
        const FileDialog::Result next = m_script.front();
        m_script.pop_front();
        return next;
    }

    FileDialog::Answerer m_previous;
    std::deque<FileDialog::Result> m_script;
    std::vector<FileDialog::Request> m_requests;
};
