#pragma once

#include <QByteArray>
#include <QString>

// The file operations the configurator's add, rename and delete actions are made of, and the whole-file
// replacement every writer of the suite ends in (WriteFileAtomically), behind one seam: tests put an
// object of their own in place to make any of them fail with the error a full or read-only disk gives.
//
// Failures answer false and leave an errno-style code in *error.
class FileOps
{
public:
    enum class Op { Exists, Move, Remove, Replace, Create };

    virtual ~FileOps() = default;

    // Whether the folder holds an entry of that name, compared without regard to letter case as the
    // file system the configuration was written for does; *found (when given) gets the entry's path.
    // A plain name only: empty, ".", ".." and names with "/" exist nowhere.
    virtual bool ExistsNoCase(const QString &folder, const QString &name, QString *found = nullptr) = 0;
    // Gives the file a new name unless that name is taken: an existing target is never replaced (EEXIST).
    virtual bool MoveNoReplace(const QString &from, const QString &to, int *error = nullptr) = 0;
    // Removes a file (never a folder).
    virtual bool Remove(const QString &path, int *error = nullptr) = 0;
    // Replaces the file's content in one step (see WriteFileAtomically); the folder must exist.
    virtual bool Replace(const QString &path, const QByteArray &bytes, int *error = nullptr) = 0;
    // Creates a new file with the bytes, only if no entry of that exact name exists (EEXIST otherwise).
    // The file is written whole or removed again.
    virtual bool CreateExclusive(const QString &path, const QByteArray &bytes, int *error = nullptr) = 0;

    // The operations in use: the system's unless a test set others.
    static FileOps &current();
    // nullptr returns to the system's. The caller keeps ownership.
    static void setCurrent(FileOps *ops);
};

// The operations on the real file system.
class SystemFileOps final : public FileOps
{
public:
    bool ExistsNoCase(const QString &folder, const QString &name, QString *found = nullptr) override;
    bool MoveNoReplace(const QString &from, const QString &to, int *error = nullptr) override;
    bool Remove(const QString &path, int *error = nullptr) override;
    bool Replace(const QString &path, const QByteArray &bytes, int *error = nullptr) override;
    bool CreateExclusive(const QString &path, const QByteArray &bytes, int *error = nullptr) override;

    static SystemFileOps &instance();
};
