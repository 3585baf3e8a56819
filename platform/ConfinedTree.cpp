#include "ConfinedTree.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ConfinedTree {

namespace {

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&other) noexcept : m_fd(other.release()) {}
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = other.release();
        }
        return *this;
    }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

bool splitRelative(const QString &relative, QStringList *parts)
{
    parts->clear();
    if (relative.isEmpty())
        return true;
    *parts = relative.split(QLatin1Char('/'));
    for (const QString &part : *parts) {
        if (!IsPlainName(part))
            return false;
    }
    return true;
}

Fd openRoot(const QString &root)
{
    if (root.isEmpty())
        return Fd();
    return Fd(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Fd openBelow(int dirFd, const QString &name)
{
    return Fd(::openat(dirFd, QFile::encodeName(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The folder that holds the first `depth` parts of the path, entered without following links.
Fd openFolder(const QString &root, const QStringList &parts, qsizetype depth)
{
    Fd fd = openRoot(root);
    for (qsizetype i = 0; i < depth && fd.valid(); ++i)
        fd = openBelow(fd.get(), parts.at(i));
    return fd;
}

// The regular file root/relative opened without following links, with the folder that holds it.
struct OpenedFile
{
    Fd folder;
    Fd file;
    QByteArray name;
    struct stat st {};
};

// The regular file `name` of the folder, opened without following links.
bool openFileIn(int folderFd, const QByteArray &name, Fd *file, struct stat *st)
{
    // O_NONBLOCK: a FIFO under a scene's name must not stall the pass.
    *file = Fd(::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return file->valid() && ::fstat(file->get(), st) == 0 && S_ISREG(st->st_mode);
}

bool openRegularFile(const QString &root, const QString &relative, OpenedFile *opened)
{
    QStringList parts;
    if (!splitRelative(relative, &parts) || parts.isEmpty())
        return false;
    opened->folder = openFolder(root, parts, parts.size() - 1);
    if (!opened->folder.valid())
        return false;
    opened->name = QFile::encodeName(parts.last());
    return openFileIn(opened->folder.get(), opened->name, &opened->file, &opened->st);
}

// Writers hold a shared lock while the file is open; ours is refused while one does.
bool heldByWriter(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}


} // namespace

bool IsPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'));
}

bool ListFolder(const QString &root, const QString &relative, std::vector<Entry> *entries)
{
    entries->clear();
    return OpenFolder::At(root, relative).List(entries);
}

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

OpenFolder::OpenFolder(OpenFolder &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_listedSome(other.m_listedSome)
    , m_listedChangeNs(other.m_listedChangeNs)
{
}

OpenFolder &OpenFolder::operator=(OpenFolder &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_listedSome = other.m_listedSome;
        m_listedChangeNs = other.m_listedChangeNs;
    }
    return *this;
}

OpenFolder OpenFolder::Root(const QString &root)
{
    return OpenFolder(openRoot(root).release());
}

OpenFolder OpenFolder::At(const QString &root, const QString &relative)
{
    QStringList parts;
    if (!splitRelative(relative, &parts))
        return OpenFolder();
    return OpenFolder(openFolder(root, parts, parts.size()).release());
}

OpenFolder OpenFolder::Sub(const QString &name) const
{
    if (m_fd < 0 || !IsPlainName(name))
        return OpenFolder();
    return OpenFolder(openBelow(m_fd, name).release());
}

bool OpenFolder::FileInUse(const QString &name) const
{
    Fd file;
    struct stat st {};
    return m_fd >= 0 && IsPlainName(name) && openFileIn(m_fd, QFile::encodeName(name), &file, &st) && heldByWriter(file.get());
}

namespace {

// The folder's last change: an entry added, removed or renamed changes it.
qint64 changeNs(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

bool OpenFolder::List(std::vector<Entry> *entries)
{
    entries->clear();
    m_listedSome = false;
    m_listedChangeNs = -1;
    if (m_fd < 0)
        return false;
    // Taken before reading, so that a change while we read shows as a change.
    const qint64 change = changeNs(m_fd);
    // The stream gets a descriptor of its own and starts at the beginning, as a fresh open would.
    const int listFd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return false;
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return false;
    }
    bool some = false;
    while (const dirent *item = ::readdir(dir)) {
        const char *name = item->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        some = true;
        struct stat st {};
        if (::fstatat(m_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            entries->push_back({QFile::decodeName(name), true, 0});
        else if (S_ISREG(st.st_mode))
            entries->push_back({QFile::decodeName(name), false, quint64(st.st_size)});
    }
    ::closedir(dir);
    m_listedSome = some;
    m_listedChangeNs = change;
    return true;
}

bool OpenFolder::HeldEntriesWhenListed() const
{
    return m_fd >= 0 && m_listedSome && m_listedChangeNs >= 0 && changeNs(m_fd) == m_listedChangeNs;
}

bool FileInUse(const QString &root, const QString &relative)
{
    OpenedFile opened;
    return openRegularFile(root, relative, &opened) && heldByWriter(opened.file.get());
}

bool RemoveUnusedFile(const QString &root, const QString &relative)
{
    OpenedFile opened;
    if (!openRegularFile(root, relative, &opened))
        return false;
    // Writers hold a shared lock while the file is open; holding ours across the unlink means a writer
    // that opens the file meanwhile sees it gone and starts a new one.
    if (::flock(opened.file.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    struct stat named {};
    if (::fstatat(opened.folder.get(), opened.name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || named.st_ino != opened.st.st_ino || named.st_dev != opened.st.st_dev)
        return false;
    return ::unlinkat(opened.folder.get(), opened.name.constData(), 0) == 0;
}

bool RemoveEmptyFolder(const QString &root, const QString &relative)
{
    QStringList parts;
    if (!splitRelative(relative, &parts))
        return false;
    if (parts.isEmpty()) {
        QString path = root;
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (path.isEmpty() || path == QLatin1String("/"))
            return false;
        return ::rmdir(QFile::encodeName(path).constData()) == 0;
    }
    const Fd folder = openFolder(root, parts, parts.size() - 1);
    if (!folder.valid())
        return false;
    return ::unlinkat(folder.get(), QFile::encodeName(parts.last()).constData(), AT_REMOVEDIR) == 0;
}

} // namespace ConfinedTree
