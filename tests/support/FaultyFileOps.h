#pragma once

#include "FileOps.h"

#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

// Takes the place of the system's file operations while it lives and passes every operation on to them,
// except those it was told to fail: "fail the n-th operation of this kind with this errno". It notes each
// operation ("create <path>", "move <from> -> <to>", ...) and can run a step of the test just before the
// n-th operation of a kind (a file turned read-only, a folder removed in the meantime).
class FaultyFileOps final : public FileOps
{
public:
    FaultyFileOps() { FileOps::setCurrent(this); }
    ~FaultyFileOps() override { FileOps::setCurrent(nullptr); }
    FaultyFileOps(const FaultyFileOps &) = delete;
    FaultyFileOps &operator=(const FaultyFileOps &) = delete;

    // Operations of that kind counted from 1 since this object was made; the n-th fails with the error,
    // and so do the `times` - 1 after it (times 0: every one from the n-th on). A failing existence test
    // answers "no such entry", as an unreadable folder does.
    void Fail(Op op, int nth, int error, int times = 1)
    {
        std::lock_guard lock(m_mutex);
        m_faults.push_back({op, nth, error, times});
    }
    void Before(Op op, int nth, std::function<void(const QString &path)> step)
    {
        std::lock_guard lock(m_mutex);
        m_steps[{op, nth}] = std::move(step);
    }
    int Count(Op op) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_counts.find(op);
        return it == m_counts.end() ? 0 : it->second;
    }
    QStringList Log() const
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }

    bool ExistsNoCase(const QString &folder, const QString &name, QString *found = nullptr) override
    {
        if (fault(Op::Exists, QStringLiteral("exists ") + folder + QLatin1Char('/') + name, folder) != 0)
            return false;
        return system().ExistsNoCase(folder, name, found);
    }
    bool MoveNoReplace(const QString &from, const QString &to, int *error = nullptr) override
    {
        if (const int code = fault(Op::Move, QStringLiteral("move ") + from + QStringLiteral(" -> ") + to, to))
            return failed(code, error);
        return system().MoveNoReplace(from, to, error);
    }
    bool Remove(const QString &path, int *error = nullptr) override
    {
        if (const int code = fault(Op::Remove, QStringLiteral("remove ") + path, path))
            return failed(code, error);
        return system().Remove(path, error);
    }
    bool Replace(const QString &path, const QByteArray &bytes, int *error = nullptr) override
    {
        if (const int code = fault(Op::Replace, QStringLiteral("replace ") + path, path))
            return failed(code, error);
        return system().Replace(path, bytes, error);
    }
    bool CreateExclusive(const QString &path, const QByteArray &bytes, int *error = nullptr) override
    {
        if (const int code = fault(Op::Create, QStringLiteral("create ") + path, path))
            return failed(code, error);
        return system().CreateExclusive(path, bytes, error);
    }

private:
    struct Fault
    {
        Op op;
        int nth;
        int error;
        int times;
    };

    static FileOps &system() { return SystemFileOps::instance(); }

    static bool failed(int code, int *error)
    {
        if (error)
            *error = code;
        errno = code;
        return false;
    }

    // Counts the operation, runs the step set for it, and answers the error it must fail with (0: none).
    int fault(Op op, const QString &entry, const QString &path)
    {
        std::function<void(const QString &)> step;
        int code = 0;
        {
            std::lock_guard lock(m_mutex);
            const int n = ++m_counts[op];
            m_log.append(entry);
            const auto found = m_steps.find({op, n});
            if (found != m_steps.end())
                step = found->second;
            for (const Fault &f : m_faults) {
                if (f.op == op && n >= f.nth && (f.times == 0 || n < f.nth + f.times))
                    code = f.error;
            }
        }
        if (step)
            step(path);
        return code;
    }

    mutable std::mutex m_mutex;
    std::vector<Fault> m_faults;
    std::map<std::pair<Op, int>, std::function<void(const QString &)>> m_steps;
    std::map<Op, int> m_counts;
    QStringList m_log;
};
