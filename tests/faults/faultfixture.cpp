/*
 * Puts files and folders into states where writing fails, undoes that again, and drives a form
 * through the faults that follow. The guards act in their constructor, keep whether it worked in a
 * flag and, except for the permission guard, a reason in text, and undo the change in their
 * destructor, so a test has to ask the flag before it relies on the fault. The platform branch
 * picks the means; the permission guard, the snapshot and the form flow are shared. In the flow,
 * start() has to run first, because the other methods use the form it creates.
 */
#include "faultfixture.h"

#include "files/textfile.h"
#include "gui/platform/platform.h"

#include <QDirIterator>
#include <QFile>
#include <QPlainTextEdit>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#ifdef Q_OS_WIN
#include "support/folderlock.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace tinctora::test {

#ifdef Q_OS_WIN

// Windows has no root that file modes fail to stop, no tmpfs and no immutable
// flag. A read-only file can be neither written nor replaced, which is what
// the tests need of an immutable file; a folder is closed to new files by its
// permissions, since its read-only attribute stops nothing.
bool runningAsRoot()
{
    return false;
}

ScratchMount::ScratchMount(const QString& folder, const char*) : m_folder(folder)
{
    QDir().mkpath(folder);
    m_failure = "Windows has no tmpfs to mount";
}

ScratchMount::~ScratchMount() = default;

bool ScratchMount::makeReadOnly()
{
    return false;
}

bool ScratchMount::fill(const QString&)
{
    return false;
}

ImmutableAttribute::ImmutableAttribute(const QString& path) : m_path(QFile::encodeName(path).toStdString())
{
    if (QFileInfo(path).isDir()) {
        m_folderLock = std::make_unique<NoNewFiles>(path);
        m_set = m_folderLock->isSet();
        m_failure = m_folderLock->failure();
        return;
    }
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // The old attributes are kept whole, so the destructor gives back exactly these, even when the
    // file was read-only before.
    m_oldAttributes = GetFileAttributesW(name.c_str());
    if (m_oldAttributes == INVALID_FILE_ATTRIBUTES ||
        !SetFileAttributesW(name.c_str(), m_oldAttributes | FILE_ATTRIBUTE_READONLY)) {
        m_failure = "SetFileAttributesW failed with error " + std::to_string(GetLastError());
        return;
    }
    m_set = true;
}

// Defined here, where NoNewFiles is a complete type: the header only declares it, and destroying
// the unique_ptr needs the full class. A folder's lock goes with that member, so only a file is
// reset by hand.
ImmutableAttribute::~ImmutableAttribute()
{
    if (m_set && !m_folderLock)
        SetFileAttributesW(QDir::toNativeSeparators(QFile::decodeName(m_path.c_str())).toStdWString().c_str(),
                           m_oldAttributes);
}

#else

namespace {

// Reads errno, so it has to be called right after the failing call, before another one can
// overwrite it.
std::string systemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Reads or changes the inode flags of a file or folder (as chattr does).
bool changeFlags(const std::string& path, bool immutable, std::string* failure)
{
    // Read access is enough for the flag ioctls, and it is the only access that a folder or an
    // already immutable file grants; asking to write would make clearing the flag impossible.
    // O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *failure = systemError("open");
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Only the one bit changes; the other flags go back as they were read, since the set call
        // replaces the whole set.
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // The reason is taken before close(), which may change errno.
    if (!done)
        *failure = systemError("FS_IOC_SETFLAGS");
    ::close(fd);
    return done;
}

}  // namespace

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

ScratchMount::ScratchMount(const QString& folder, const char* size) : m_folder(folder)
{
    if (!QDir().mkpath(folder)) {
        m_failure = "cannot create the mount point";
        return;
    }
    if (!runningAsRoot()) {
        m_failure = "not running as root, so no tmpfs can be mounted";
        return;
    }
    // A size of "64k" gives "size=64k,mode=0755". Without the mode, the root of a tmpfs is
    // writable for everyone.
    const std::string options = std::string("size=") + size + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        m_failure = systemError("mount -t tmpfs");
        return;
    }
    m_mounted = true;
}

ScratchMount::~ScratchMount()
{
    if (!m_mounted)
        return;
    const QByteArray path = QFile::encodeName(m_folder);
    // A plain unmount fails while something still uses the mount; the lazy one detaches it at once
    // and lets it go with its last user.
    if (::umount(path.constData()) != 0)
        ::umount2(path.constData(), MNT_DETACH);
}

bool ScratchMount::makeReadOnly()
{
    if (!m_mounted)
        return false;
    // A remount sets the flags anew, so nosuid and nodev are repeated to keep them.
    if (::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                nullptr) != 0) {
        m_failure = systemError("mount -o remount,ro");
        return false;
    }
    return true;
}

bool ScratchMount::fill(const QString& fillerName)
{
    if (!m_mounted)
        return false;
    const QByteArray path = QFile::encodeName(m_folder + QDir::separator() + fillerName);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_failure = systemError("open filler");
        return false;
    }
    // Big pieces first, then single bytes for the end of the last block.
    const std::vector<char> chunk(64 * 1024, 'x');
    bool full = false;
    // With 100 KiB free, the first write takes 64 KiB, the second is cut short at 36 KiB and the
    // third fails, which ends the pass. The single-byte pass then decides the result, as it sets
    // full again. The filler is not deleted, since that would free the space.
    for (const std::size_t size : {chunk.size(), std::size_t{1}}) {
        for (;;) {
            const ssize_t written = ::write(fd, chunk.data(), size);
            if (written < 0) {
                full = errno == ENOSPC;
                break;
            }
        }
    }
    ::close(fd);
    if (!full)
        m_failure = "the filler stopped before the file system was full";
    return full;
}

ImmutableAttribute::ImmutableAttribute(const QString& path) : m_path(QFile::encodeName(path).toStdString())
{
    m_set = changeFlags(m_path, true, &m_failure);
}

// Has to clear the flag, or the file could not be deleted afterwards, not even by root.
ImmutableAttribute::~ImmutableAttribute()
{
    std::string ignored;
    if (m_set)
        changeFlags(m_path, false, &ignored);
}

#endif

// A mode of 0644 becomes 0444. The mode is changed for root too, and only m_set stays false, so
// the destructor restores it without asking m_set.
ReadOnlyMode::ReadOnlyMode(const QString& path) : m_path(path), m_old(QFile::permissions(path))
{
    const QFileDevice::Permissions writable = QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                              QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Root writes whatever the mode says.
    m_set = QFile::setPermissions(path, m_old & ~writable) && !runningAsRoot();
}

ReadOnlyMode::~ReadOnlyMode()
{
    QFile::setPermissions(m_path, m_old);
}

FolderSnapshot snapshot(const QString& folder)
{
    FolderSnapshot files;
    // QDir::System also lists links whose target is gone.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray content;
        // Links are tested first because isDir() follows them: a link to a folder would otherwise
        // be recorded as a folder.
        if (info.isSymLink())
            content = "-> " + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            content = "<folder>";
        else
            content = readBytes(path);
        files.emplace_back(QDir(folder).relativeFilePath(path), content);
    }
    // The iterator promises no order; sorted, two snapshots of the same content compare equal.
    std::sort(files.begin(), files.end());
    return files;
}

void FaultFlow::start()
{
    folder.write(QStringLiteral("color.txt"), readBytes(shippedFile(QStringLiteral("color.txt"))));
    // The empty answer cancels the open dialog, and has to be queued before Form_Load() runs.
    platform.openAnswers.push_back(QString());
    form = std::make_unique<Form1>(platform, folder.path());
    form->Form_Load();
    platform.boxes.clear();
    platform.dialogs.clear();
    platform.log.clear();
}

bool FaultFlow::open(const QString& path)
{
    // Replaces the whole queue, so no answer left from earlier is used up first.
    platform.openAnswers = {path};
    form->MENU_FILE_FILE_Click(0);
    // Judged before the boxes are cleared. The path is compared as text, so it has to be spelled
    // as the form keeps it.
    const bool loaded = form->documentPath() == path && platform.boxes.empty();
    platform.boxes.clear();
    platform.dialogs.clear();
    platform.log.clear();
    return loaded;
}

QString FaultFlow::shownText() const
{
    return form->findChild<QPlainTextEdit*>(QStringLiteral("txtCOLOR"))->toPlainText();
}

void FaultFlow::expectWarningLast(const QString& path, const QString& head) const
{
    // Ends this check when there is no box, as back() on an empty list is undefined; the calling
    // test runs on.
    ASSERT_FALSE(platform.boxes.empty());
    const ScriptedPlatform::Box& box = platform.boxes.back();
    const QString start = displayPath(path) + QStringLiteral("\r\n\r\n") + head;
    EXPECT_TRUE(box.text.startsWith(start)) << box.text.toStdString();
    EXPECT_GT(box.text.size(), start.size()) << "the system's reason is missing";
    EXPECT_EQ(box.style, MsgStyle::Exclamation);
    EXPECT_EQ(box.title, QStringLiteral("Tinctora"));
    // Looks at every box since the last clearing, so a success message followed by a warning fails
    // too.
    for (const ScriptedPlatform::Box& shown : platform.boxes)
        EXPECT_FALSE(shown.text.startsWith(QStringLiteral("保存しました。"))) << "a failure reported as success";
    EXPECT_FALSE(platform.busy);
}

}  // namespace tinctora::test
