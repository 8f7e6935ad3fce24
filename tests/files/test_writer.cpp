// The order of the writer's system calls, which no kill can show: the new
// bytes are on the disk before they take the target's name, the folder's new
// name is on the disk after it, and a copy of old bytes is removed only once
// the rewritten file is on the disk. And a scratch file that a live writer
// holds is not taken away by another writer's cleanup of leftovers.
#include "files/fileio.h"
#include "files/textfile.h"
#include "support/secondname.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <initializer_list>
#include <string>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifdef __linux__
#include <linux/fs.h>
#endif

namespace tinctora {
namespace {

using test::ProgramFolder;
using test::readBytes;
using test::secondName;

// ---- the calls of one write, as the test seam sees them

std::vector<std::string> g_calls;
bool g_noNameless = false;

int recordCall(const char* call)
{
    g_calls.emplace_back(call);
    // As on a file system without nameless files.
    if (g_noNameless && std::strcmp(call, "open_tmpfile") == 0)
        return EOPNOTSUPP;
    return 0;
}

bool isOneOf(const std::string& call, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return call == name; });
}

const std::initializer_list<const char*> kDataCalls = {"pwrite", "ftruncate", "WriteFile", "SetEndOfFile"};
const std::initializer_list<const char*> kSyncCalls = {"fsync", "FlushFileBuffers"};
const std::initializer_list<const char*> kRenameCalls = {"rename", "ReplaceFileW", "MoveFileExW"};
const std::initializer_list<const char*> kRemoveCalls = {"unlink", "DeleteFileW"};

// The index of the last call of names, -1 for none.
int lastOf(const std::vector<std::string>& calls, std::initializer_list<const char*> names)
{
    for (int i = static_cast<int>(calls.size()) - 1; i >= 0; --i) {
        if (isOneOf(calls[static_cast<std::size_t>(i)], names))
            return i;
    }
    return -1;
}

// Whether the bytes written before the call at index were synced before it.
bool syncedBefore(const std::vector<std::string>& calls, int index)
{
    const std::vector<std::string> before(calls.begin(), calls.begin() + index);
    const int written = lastOf(before, kDataCalls);
    const int synced = lastOf(before, kSyncCalls);
    return written >= 0 && synced > written;
}

std::string joined(const std::vector<std::string>& calls)
{
    std::string text;
    for (const std::string& call : calls)
        text += call + ' ';
    return text;
}

// ---- what the tests write

const QByteArray kOld("// old\r\nRES_BG = 0xF00F\r\n");
const std::string kNew("// new\r\nRES_BG = 0xF123\r\nRES_TEXT = 0xF000\r\n");

enum class Route { NewDocument, Replace, InPlace, Output, Pieces };

#ifndef Q_OS_WIN
// The exit of a child process that could not have mounts of its own.
constexpr int kNoPrivateDev = 5;

// Runs work in a child process with a mount namespace of its own, in which
// mount() makes what work needs (nothing of it reaches the machine's). The
// child's exit: 0 when work said true, 1 when it said false, kNoPrivateDev
// when no namespace or mount could be made (for root: without a namespace,
// work would act on the machine's mounts, so it does not run).
int inMountNamespace(const std::function<bool()>& mount, const std::function<bool()>& work)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) == 0) {
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || !mount())
                ::_exit(kNoPrivateDev);
        } else if (::geteuid() == 0) {
            ::_exit(kNoPrivateDev);
        }
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
#endif

struct OrderCase {
    const char* name;
    Route route;
    bool noNameless;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class CallOrder : public ::testing::TestWithParam<OrderCase> {
protected:
    void TearDown() override
    {
        fileio::setSystemCallHook(nullptr);
        g_noNameless = false;
    }
};

TEST_P(CallOrder, SyncsBeforeEachNameChangeAndTheFolderAfter)
{
    const OrderCase& c = GetParam();
    ProgramFolder dir;
    const QString file = dir.file(QStringLiteral("color.ini"));
    if (c.route == Route::Replace || c.route == Route::InPlace)
        dir.write(QStringLiteral("color.ini"), kOld);
    if (c.route == Route::InPlace) {
        ASSERT_TRUE(secondName(file, dir.file(QStringLiteral("second.ini"))));
    }

    g_calls.clear();
    g_noNameless = c.noNameless;
    fileio::setSystemCallHook(recordCall);
    std::optional<FileError> error;
    if (c.route == Route::Pieces) {
        OutputFile output(file);
        error = output.open();
        if (!error)
            error = output.append(std::string_view(kNew).substr(0, 10));
        if (!error)
            error = output.append(std::string_view(kNew).substr(10));
        if (!error)
            error = output.commit();
    } else {
        const WriteTarget target = c.route == Route::Output ? WriteTarget::Output : WriteTarget::Document;
        error = writeFileBytes(file, kNew, target);
    }
    fileio::setSystemCallHook(nullptr);
    ASSERT_FALSE(error) << fileErrorMessage(*error).toStdString();
    EXPECT_EQ(readBytes(file), QByteArray::fromStdString(kNew));
    SCOPED_TRACE("calls: " + joined(g_calls));

    if (c.route == Route::InPlace) {
        // The copy of the old bytes took its name once on the disk; the file
        // was rewritten and synced before the copy went.
        const int removed = lastOf(g_calls, kRemoveCalls);
        ASSERT_GE(removed, 0);
        EXPECT_TRUE(syncedBefore(g_calls, removed));
        const std::vector<std::string> beforeRemoval(g_calls.begin(), g_calls.begin() + removed);
        const int copied = lastOf(beforeRemoval, {"link", "linkat", "MoveFileExW"});
        ASSERT_GE(copied, 0);
        EXPECT_TRUE(syncedBefore(g_calls, copied));
        const int rewritten = lastOf(beforeRemoval, kDataCalls);
        EXPECT_GT(rewritten, copied) << "the file was written before its copy was made";
        return;
    }
    const int renamed = lastOf(g_calls, kRenameCalls);
    ASSERT_GE(renamed, 0);
    EXPECT_TRUE(syncedBefore(g_calls, renamed));
#ifndef Q_OS_WIN
    // The new name is on the disk only once the folder is: a sync after the rename.
    const std::vector<std::string> after(g_calls.begin() + renamed + 1, g_calls.end());
    EXPECT_GE(lastOf(after, kSyncCalls), 0);
#endif
}

std::vector<OrderCase> orderCases()
{
    std::vector<OrderCase> cases = {
        {"new_document", Route::NewDocument, false},
        {"replaced_document", Route::Replace, false},
        {"in_place", Route::InPlace, false},
        {"output", Route::Output, false},
        {"output_in_pieces", Route::Pieces, false},
    };
#ifndef Q_OS_WIN
    // Without nameless files the scratch file is named from the start.
    cases.push_back({"replaced_document_named_scratch", Route::Replace, true});
    cases.push_back({"in_place_named_scratch", Route::InPlace, true});
    cases.push_back({"output_named_scratch", Route::Output, true});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Writes, CallOrder, ::testing::ValuesIn(orderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a live writer's scratch file

// Holds a scratch file as a live writer does: open, and locked (on Windows,
// open without write sharing).
class HeldScratch {
public:
    explicit HeldScratch(const QString& path)
    {
#ifdef Q_OS_WIN
        m_handle = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
#endif
    }
    ~HeldScratch() { release(); }
    bool held() const
    {
#ifdef Q_OS_WIN
        return m_handle != INVALID_HANDLE_VALUE;
#else
        return m_fd >= 0;
#endif
    }
    void release()
    {
#ifdef Q_OS_WIN
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
#else
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
#endif
    }

private:
#ifdef Q_OS_WIN
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
    int m_fd = -1;
#endif
};

class LiveScratch : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override
    {
        fileio::setSystemCallHook(nullptr);
        g_noNameless = false;
    }
};

TEST_P(LiveScratch, IsNotRemovedByAnotherWriterWhichSaysTheFileIsInUse)
{
    ProgramFolder dir;
    const QString file = dir.write(QStringLiteral("color.ini"), kOld);
    const QString scratch = dir.file(QStringLiteral(".color.ini.tinctora-new"));
    HeldScratch live(scratch);
    ASSERT_TRUE(live.held());

    g_noNameless = GetParam();
    fileio::setSystemCallHook(recordCall);
    for (const WriteTarget target : {WriteTarget::Document, WriteTarget::Output}) {
        const std::optional<FileError> error = writeFileBytes(file, kNew, target);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason, FileError::Reason::InUse);
        EXPECT_TRUE(QFile::exists(scratch)) << "the live writer's file was removed";
        EXPECT_EQ(readBytes(file), kOld);
    }

    // Once its writer is gone, it is a leftover: the next write removes it.
    live.release();
    EXPECT_FALSE(writeFileBytes(file, kNew, WriteTarget::Document));
    EXPECT_EQ(readBytes(file), QByteArray::fromStdString(kNew));
    EXPECT_FALSE(QFile::exists(scratch));
}

#ifdef Q_OS_WIN
INSTANTIATE_TEST_SUITE_P(Writes, LiveScratch, ::testing::Values(false));
#else
INSTANTIATE_TEST_SUITE_P(Writes, LiveScratch, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "named_scratch" : "nameless_scratch"; });
#endif

// ---- names that another put where the scratch files go

enum class Planted { Folder, Fifo, Link, OthersFile };

struct PlantedCase {
    const char* name;
    Planted planted;
    Route route;
};

void PrintTo(const PlantedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Puts what another user might have put at path; false where the test cannot.
bool plant(Planted what, const QString& path, const QString& elsewhere)
{
    const QByteArray name = QFile::encodeName(path);
    switch (what) {
    case Planted::Folder:
        return QDir().mkdir(path);
#ifndef Q_OS_WIN
    case Planted::Fifo:
        return ::mkfifo(name.constData(), 0666) == 0;
    case Planted::Link:
        return ::symlink(QFile::encodeName(elsewhere).constData(), name.constData()) == 0;
    case Planted::OthersFile: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("EVIL") == 4 && (file.close(), true) &&
               ::chown(name.constData(), 65534, 65534) == 0;
    }
#else
    default:
        Q_UNUSED(name);
        Q_UNUSED(elsewhere);
        return false;
#endif
    }
    return false;
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class PlantedScratch : public ::testing::TestWithParam<PlantedCase> {};

// The scratch files' names are known: what another user puts there (in a
// folder that everyone may write) must not stop the save, nor be touched.
TEST_P(PlantedScratch, DoesNotStopTheSaveAndIsLeftAsItWas)
{
    const PlantedCase& c = GetParam();
#ifndef Q_OS_WIN
    if (c.planted == Planted::OthersFile && ::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
#endif
    ProgramFolder dir;
    const QString file = dir.write(QStringLiteral("color.ini"), kOld);
    const QString elsewhere = dir.write(QStringLiteral("elsewhere"), QByteArray("untouched"));
    if (c.route == Route::InPlace) {
        ASSERT_TRUE(secondName(file, dir.file(QStringLiteral("second.ini"))));
    }
    QStringList planted = {QStringLiteral(".color.ini.tinctora-new")};
    if (c.route == Route::InPlace)
        planted << QStringLiteral(".color.ini.tinctora-backup.tinctora-new");
    for (const QString& name : planted) {
        ASSERT_TRUE(plant(c.planted, dir.file(name), elsewhere)) << name.toStdString();
    }
    const QStringList before = namesIn(dir.path());

    const std::optional<FileError> error =
        writeFileBytes(file, kNew, c.route == Route::Output ? WriteTarget::Output : WriteTarget::Document);
    ASSERT_FALSE(error) << fileErrorMessage(*error).toStdString();
    EXPECT_EQ(readBytes(file), QByteArray::fromStdString(kNew));
    EXPECT_EQ(namesIn(dir.path()), before);
    EXPECT_EQ(readBytes(elsewhere), QByteArray("untouched"));
    for (const QString& name : planted) {
        const QFileInfo info(dir.file(name));
        switch (c.planted) {
        case Planted::Folder:
            EXPECT_TRUE(info.isDir());
            break;
        case Planted::Link:
            EXPECT_TRUE(info.isSymLink());
            break;
        case Planted::Fifo:
        case Planted::OthersFile:
            EXPECT_FALSE(info.isSymLink() || info.isDir());
            break;
        }
    }
}

std::vector<PlantedCase> plantedCases()
{
    std::vector<PlantedCase> cases;
    std::vector<std::pair<const char*, Planted>> plants = {{"folder", Planted::Folder}};
#ifndef Q_OS_WIN
    plants.insert(plants.end(), {{"fifo", Planted::Fifo},
                                 {"link", Planted::Link},
                                 {"other_users_file_as_root", Planted::OthersFile}});
#endif
    const std::pair<const char*, Route> routes[] = {
        {"replace", Route::Replace}, {"output", Route::Output}, {"in_place", Route::InPlace}};
    static std::vector<std::string> names;
    names.reserve(plants.size() * std::size(routes));
    for (const auto& [plantName, what] : plants) {
        for (const auto& [routeName, route] : routes) {
            names.push_back(std::string(plantName) + "_" + routeName);
            cases.push_back({names.back().c_str(), what, route});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Writes, PlantedScratch, ::testing::ValuesIn(plantedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- copies of old bytes that are not ours

#ifndef Q_OS_WIN
TEST(InterruptedSaveCopies, AnotherUsersFileUnderACopysNameIsNotNamedAsRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    ProgramFolder dir;
    const QString file = dir.write(QStringLiteral("color.ini"), kOld);
    const QString theirs = dir.write(QStringLiteral("color.ini.tinctora-backup"), QByteArray("EVIL"));
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    const QString ours = fileio::makeCopyOfOldBytes(file, kOld);
    ASSERT_EQ(ours, dir.file(QStringLiteral("color.ini.tinctora-backup-2")));
    EXPECT_EQ(interruptedSaveCopies(file), QStringList{QDir::toNativeSeparators(ours)});
}
#endif

// ---- copies named by their records

// The user's data folder, for the time of a test, in a folder of the test's.
class DataFolder {
public:
    DataFolder() : m_had(qEnvironmentVariableIsSet("XDG_DATA_HOME")), m_saved(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_folder.path()));
    }
    ~DataFolder()
    {
        if (m_had)
            qputenv("XDG_DATA_HOME", m_saved);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString path() const { return m_folder.path(); }

private:
    ProgramFolder m_folder;
    bool m_had;
    QByteArray m_saved;
};


// Fails the removal of the copy after a rewrite, which leaves the copy with
// its record, as a save cut off before that removal does.
int failRemoval(const char* call)
{
    return std::strcmp(call, "unlink") == 0 || std::strcmp(call, "DeleteFileW") == 0 ? EIO : 0;
}

// A rewrite in place of color.ini through name (color.ini or its second
// name), cut off before its copy was removed: the copy it leaves.
QString cutOffSaveThrough(const ProgramFolder& dir, const QString& name)
{
    fileio::setSystemCallHook(failRemoval);
    const std::optional<FileError> error = writeFileBytes(dir.file(name), kNew, WriteTarget::Document);
    fileio::setSystemCallHook(nullptr);
    EXPECT_FALSE(error) << fileErrorMessage(*error).toStdString();
    return QDir::toNativeSeparators(dir.file(name + QStringLiteral(".tinctora-backup")));
}

struct RecordCase {
    const char* name;
    const char* savedThrough;             // the name the cut-off save wrote
    std::function<void(const QString&)> afterwards;  // done to the copy afterwards
    bool named;
};

void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class CopyRecords : public ::testing::TestWithParam<RecordCase> {};

// What interruptedSaveCopies() says of color.ini (which has the second name
// second.ini) after a save cut off before its copy was removed.
TEST_P(CopyRecords, NameACopyOnlyWhereItsRecordHoldsForItUnderEveryName)
{
    const RecordCase& c = GetParam();
    ProgramFolder dir;
    const DataFolder data;
    const QString file = dir.write(QStringLiteral("color.ini"), kOld);
    ASSERT_TRUE(secondName(file, dir.file(QStringLiteral("second.ini"))));
    const QString copy = cutOffSaveThrough(dir, QString::fromLatin1(c.savedThrough));
    ASSERT_EQ(readBytes(copy), kOld);
    if (c.afterwards)
        c.afterwards(copy);
    const QStringList expected = c.named ? QStringList{copy} : QStringList{};
    EXPECT_EQ(interruptedSaveCopies(file), expected);
    EXPECT_EQ(interruptedSaveCopies(dir.file(QStringLiteral("second.ini"))), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, CopyRecords,
    ::testing::Values(RecordCase{"SavedThroughTheNameAsked", "color.ini", {}, true},
                      RecordCase{"SavedThroughASecondName", "second.ini", {}, true},
                      RecordCase{"ChangedSince", "second.ini", [](const QString& copy) { test::writeBytes(copy, "notes\n"); },
                                 false},
                      // Another file of the same length put in its place.
                      RecordCase{"ReplacedByOtherBytes", "color.ini",
                                 [](const QString& copy) {
                                     QByteArray other = kOld;
                                     other[0] = '#';
                                     ASSERT_TRUE(QFile::remove(copy));
                                     test::writeBytes(copy, other);
                                 },
                                 false},
                      RecordCase{"RemovedSince", "color.ini", [](const QString& copy) { QFile::remove(copy); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that the user put at a copy's name is not a copy: no record names it.
TEST(CopyRecords, AFilePutAtACopysNameIsNotNamed)
{
    ProgramFolder dir;
    const DataFolder data;
    const QString file = dir.write(QStringLiteral("color.ini"), kOld);
    dir.write(QStringLiteral("color.ini.tinctora-backup"), kOld);
    EXPECT_EQ(interruptedSaveCopies(file), QStringList{});
}

// The next rewrite of the file removes the records of the copies that are
// gone and keeps those still there; its own copy and record go as it ends.
TEST(CopyRecords, TheNextRewriteLeavesOnlyTheRecordsOfCopiesStillThere)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the data folder on Windows is the user's, shared by the test programs that run at once";
#endif
    ProgramFolder dir;
    const DataFolder data;
    const QString file = dir.write(QStringLiteral("color.ini"), kOld);
    ASSERT_TRUE(secondName(file, dir.file(QStringLiteral("second.ini"))));
    const QString kept = cutOffSaveThrough(dir, QStringLiteral("color.ini"));
    const QString removed = cutOffSaveThrough(dir, QStringLiteral("second.ini"));
    const auto recordsLeft = [&] { return fileio::copyRecordsOf(file).size(); };
    ASSERT_EQ(recordsLeft(), 2);
    ASSERT_TRUE(QFile::remove(removed));

    ASSERT_FALSE(writeFileBytes(file, kNew, WriteTarget::Document));

    EXPECT_EQ(recordsLeft(), 1);
    EXPECT_EQ(interruptedSaveCopies(file), QStringList{kept});
    ASSERT_TRUE(QFile::remove(kept));
    ASSERT_FALSE(writeFileBytes(file, kNew, WriteTarget::Document));
    EXPECT_EQ(recordsLeft(), 0);
}

// While a writer rewrites the file (and holds it), its copy is its own, not
// one that a cut-off save left: looked at from the middle of the rewrite.
QString g_looked;
QStringList g_namedMeanwhile;
bool g_copyThereMeanwhile = false;

int lookMeanwhile(const char* call)
{
    if (std::strcmp(call, "ftruncate") == 0 || std::strcmp(call, "SetEndOfFile") == 0) {
        g_copyThereMeanwhile = QFileInfo::exists(g_looked + QStringLiteral(".tinctora-backup"));
        g_namedMeanwhile = interruptedSaveCopies(g_looked);
    }
    return 0;
}

TEST(CopyRecords, ALiveWritersCopyIsNotNamed)
{
    ProgramFolder dir;
    const DataFolder data;
    const QString file = dir.write(QStringLiteral("color.ini"), kOld);
    ASSERT_TRUE(secondName(file, dir.file(QStringLiteral("second.ini"))));
    g_looked = file;
    g_copyThereMeanwhile = false;
    g_namedMeanwhile = {QStringLiteral("not looked at")};
    fileio::setSystemCallHook(lookMeanwhile);
    const std::optional<FileError> error = writeFileBytes(file, kNew, WriteTarget::Document);
    fileio::setSystemCallHook(nullptr);
    ASSERT_FALSE(error) << fileErrorMessage(*error).toStdString();
    EXPECT_TRUE(g_copyThereMeanwhile) << "the rewrite made no copy";
    EXPECT_EQ(g_namedMeanwhile, QStringList{});
}

// ---- copies in the data folder, found by the file's identity

#ifndef Q_OS_WIN
int failUnlink(const char* call)
{
    return std::strcmp(call, "unlink") == 0 ? EIO : 0;
}

// Makes folder take no new file: for root, which every permission lets in,
// by the immutable flag. False where that cannot be done.
bool closeFolder(const QString& folder, bool close)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::geteuid() != 0)
        return ::chmod(name.constData(), close ? 0555 : 0755) == 0;
#ifdef __linux__
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags = close ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                       ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0)
        ::close(fd);
    return done;
#else
    return false;
#endif
}

TEST(InterruptedSaveCopies, InTheDataFolderAreFoundUnderEveryNameOfTheFile)
{
    ProgramFolder dir;
    const DataFolder data;
    const QString folder = dir.file(QStringLiteral("schemes"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + QStringLiteral("/color.ini");
    const QString second = folder + QStringLiteral("/second.ini");
    const QString alias = dir.file(QStringLiteral("alias"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(kOld) == kOld.size());
    }
    ASSERT_TRUE(secondName(file, second));
    ASSERT_TRUE(QFile::link(folder, alias));
    if (!closeFolder(folder, true))
        GTEST_SKIP() << "the folder cannot be closed to new files here";

    // The copy of the old bytes stays, as after a cut-off save.
    fileio::setSystemCallHook(failUnlink);
    const std::optional<FileError> error = writeFileBytes(second, kNew, WriteTarget::Document);
    fileio::setSystemCallHook(nullptr);
    closeFolder(folder, false);

    ASSERT_FALSE(error) << fileErrorMessage(*error).toStdString();
    const QStringList copies = interruptedSaveCopies(second);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.front().startsWith(QDir::toNativeSeparators(data.path())));
    EXPECT_EQ(readBytes(copies.front()), kOld);
    EXPECT_EQ(interruptedSaveCopies(file), copies);
    EXPECT_EQ(interruptedSaveCopies(alias + QStringLiteral("/color.ini")), copies);
}

// A name so long that no copy's name fits beside it: the data folder's copy
// is named by the file's tag alone.
TEST(InterruptedSaveCopies, OfAFileWithALongNameGoToTheDataFolder)
{
    ProgramFolder dir;
    const DataFolder data;
    const QString file = dir.write(QString(240, u'a') + QStringLiteral(".ini"), kOld);
    ASSERT_TRUE(secondName(file, dir.file(QStringLiteral("second.ini"))));
    fileio::setSystemCallHook(failUnlink);
    const std::optional<FileError> error = writeFileBytes(file, kNew, WriteTarget::Document);
    fileio::setSystemCallHook(nullptr);
    ASSERT_FALSE(error) << fileErrorMessage(*error).toStdString();
    EXPECT_EQ(readBytes(file), QByteArray::fromStdString(kNew));
    const QStringList copies = interruptedSaveCopies(file);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.front().startsWith(QDir::toNativeSeparators(data.path())));
    EXPECT_EQ(readBytes(copies.front()), kOld);
}
#endif

// ---- inode flags

#ifdef __linux__
TEST(InodeFlags, ThatTheUserSetAreKeptBySaves)
{
    ProgramFolder dir;
    const QString file = dir.write(QStringLiteral("color.ini"), kOld);
    const int wanted = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL;
    {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        int flags = 0;
        const bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= wanted, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        ::close(fd);
        if (!set)
            GTEST_SKIP() << "the test folder's file system keeps no such flags";
    }
    for (const std::string& text : {kNew, std::string("// again\r\n")}) {
        ASSERT_FALSE(writeFileBytes(file, text, WriteTarget::Document));
        EXPECT_EQ(readBytes(file), QByteArray::fromStdString(text));
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        int flags = 0;
        EXPECT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
        ::close(fd);
        EXPECT_EQ(flags & wanted, wanted) << "flags 0x" << std::hex << flags;
    }
}
#endif

// ---- a file that is a mount point of its own

#ifdef __linux__
// A single file bound over another (a container's "-v file:file") cannot be
// renamed over: the save rewrites it in place. Needs a mount namespace of
// the test's own, which only root may make.
TEST(BindMountedFile, IsSavedInPlaceAsRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can bind a file in a mount namespace of its own";
    ProgramFolder dir;
    const QString source = dir.write(QStringLiteral("source.ini"), kOld);
    const QString mounted = dir.write(QStringLiteral("color.ini"), QByteArray("under the mount"));
    const int exit = inMountNamespace(
        [&] {
            return ::mount(QFile::encodeName(source).constData(), QFile::encodeName(mounted).constData(), nullptr,
                           MS_BIND, nullptr) == 0;
        },
        [&] {
            return !writeFileBytes(mounted, kNew, WriteTarget::Document) &&
                   readBytes(mounted) == QByteArray::fromStdString(kNew);
        });
    if (exit == kNoPrivateDev)
        GTEST_SKIP() << "no mount namespace could be made here";
    EXPECT_EQ(exit, 0) << "the save through the mount failed";
    EXPECT_EQ(readBytes(source), QByteArray::fromStdString(kNew));
    EXPECT_EQ(readBytes(mounted), QByteArray("under the mount"));
    EXPECT_EQ(namesIn(dir.path()), (QStringList{QStringLiteral("color.ini"), QStringLiteral("source.ini")}));
}
#endif

#ifdef __linux__
// A file of an overlay's lower layer with two names is copied up as it is
// opened for writing, and so has another inode than the name had a moment
// before: still the file to save, not a link that changed.
TEST(OverlayLowerFile, WithTwoNamesIsSavedAsRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can mount an overlay in a mount namespace of its own";
    ProgramFolder dir;
    for (const char* name : {"lower", "upper", "work", "merged"}) {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(name)));
    }
    const QString lower = dir.write(QStringLiteral("lower/color.ini"), kOld);
    ASSERT_TRUE(secondName(lower, dir.file(QStringLiteral("lower/second.ini"))));
    const QString merged = dir.file(QStringLiteral("merged/color.ini"));
    const QByteArray options = "lowerdir=" + QFile::encodeName(dir.file(QStringLiteral("lower"))) +
                               ",upperdir=" + QFile::encodeName(dir.file(QStringLiteral("upper"))) +
                               ",workdir=" + QFile::encodeName(dir.file(QStringLiteral("work")));
    const int exit = inMountNamespace(
        [&] {
            return ::mount("overlay", QFile::encodeName(dir.file(QStringLiteral("merged"))).constData(), "overlay", 0,
                           options.constData()) == 0;
        },
        [&] {
            return !writeFileBytes(merged, kNew, WriteTarget::Document) &&
                   readBytes(merged) == QByteArray::fromStdString(kNew);
        });
    if (exit == kNoPrivateDev)
        GTEST_SKIP() << "no overlay could be mounted here";
    EXPECT_EQ(exit, 0) << "the save through the overlay failed";
    EXPECT_EQ(readBytes(dir.file(QStringLiteral("upper/color.ini"))), QByteArray::fromStdString(kNew));
    EXPECT_EQ(readBytes(lower), kOld);
    // The overlay's own work folder is root's alone: the test folder can still be removed.
    ::chmod(QFile::encodeName(dir.file(QStringLiteral("work/work"))).constData(), 0700);
}
#endif

#ifndef Q_OS_WIN
// A link on the path that another turns to another file between the writer's
// look at it and its open: neither file is written.
QString g_link;
QString g_otherTarget;

int turnTheLink(const char* call)
{
    if (!g_link.isEmpty() && std::strcmp(call, "open") == 0) {
        QFile::remove(g_link);
        QFile::link(g_otherTarget, g_link);
        g_link.clear();
    }
    return 0;
}

TEST(ChangedLink, BetweenTheLookAndTheOpenIsRefused)
{
    ProgramFolder dir;
    const QString meant = dir.write(QStringLiteral("meant.ini"), kOld);
    g_otherTarget = dir.write(QStringLiteral("other.ini"), QByteArray("other"));
    g_link = dir.file(QStringLiteral("color.ini"));
    const QString link = g_link;
    ASSERT_TRUE(QFile::link(meant, link));
    fileio::setSystemCallHook(turnTheLink);
    const std::optional<FileError> error = writeFileBytes(link, kNew, WriteTarget::Document);
    fileio::setSystemCallHook(nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason, FileError::Reason::ChangedMeanwhile);
    EXPECT_EQ(readBytes(meant), kOld);
    EXPECT_EQ(readBytes(g_otherTarget), QByteArray("other"));
}
#endif

// ---- two rewrites of one file at once

// The second writer, started while the first one's rewrite of the file is
// under way (between its new bytes and its new size).
std::optional<FileError> g_second;
QString g_secondName;
bool g_secondRan = false;

int startSecondWriter(const char* call)
{
    if (!g_secondRan && (std::strcmp(call, "ftruncate") == 0 || std::strcmp(call, "SetEndOfFile") == 0)) {
        g_secondRan = true;
        g_second = writeFileBytes(g_secondName, "// the second writer's\r\n", WriteTarget::Document);
    }
    return 0;
}

TEST(TwoRewrites, TheSecondWaitsForTheFirstAndThenSaysTheFileIsInUse)
{
    ProgramFolder dir;
    const QString file = dir.write(QStringLiteral("color.ini"), kOld);
    g_secondName = dir.file(QStringLiteral("second.ini"));
    ASSERT_TRUE(secondName(file, g_secondName));
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    g_secondRan = false;
    g_second.reset();
    fileio::setSystemCallHook(startSecondWriter);
    const std::optional<FileError> first = writeFileBytes(file, kNew, WriteTarget::Document);
    fileio::setSystemCallHook(nullptr);

    ASSERT_TRUE(g_secondRan);
    EXPECT_FALSE(first);
    ASSERT_TRUE(g_second) << "both writers rewrote the file at once";
    EXPECT_EQ(g_second->reason, FileError::Reason::InUse);
    EXPECT_EQ(readBytes(file), QByteArray::fromStdString(kNew));
    EXPECT_EQ(readBytes(g_secondName), QByteArray::fromStdString(kNew));
    // Neither left a copy of the old bytes.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// ---- outputs that are streams

#ifndef Q_OS_WIN

enum class Stream { Fifo, DevFd, ProcSelfFd, LinkToDevFd, DevStdout };
enum class Writer { Document, Output, Pieces };

struct StreamCase {
    const char* name;
    Stream stream;
    Writer writer;
};

void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.name;
}

std::optional<FileError> writeBy(Writer writer, const QString& path)
{
    if (writer == Writer::Pieces) {
        OutputFile output(path);
        std::optional<FileError> error = output.open();
        for (std::size_t at = 0; !error && at < kNew.size(); at += 7)
            error = output.append(std::string_view(kNew).substr(at, 7));
        return error ? error : output.commit();
    }
    return writeFileBytes(path, kNew, writer == Writer::Document ? WriteTarget::Document : WriteTarget::Output);
}

mode_t typeOf(const char* path)
{
    struct stat info {};
    return ::lstat(path, &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// Runs write in a child process whose standard output is fd, and whose
// /dev/stdout, where the process may have mounts of its own (root), lies in
// a private /dev: a writer that replaced it would not replace the machine's.
// The child's exit: 0 when write() said true, kNoPrivateDev for root without
// a private /dev (the case is skipped: the machine's /dev is at stake).
int inChildWithStdout(int fd, const std::function<bool()>& write)
{
    return inMountNamespace(
        [] {
            return ::mount("tinctora-test-dev", "/dev", "tmpfs", 0, "mode=0755") == 0 &&
                   ::symlink("/proc/self/fd", "/dev/fd") == 0 && ::symlink("/proc/self/fd/1", "/dev/stdout") == 0;
        },
        [&] { return ::dup2(fd, 1) >= 0 && write(); });
}

class StreamOutput : public ::testing::TestWithParam<StreamCase> {};

// As root too: a name of a stream is written into, never replaced (for root
// the device link /dev/stdout could be replaced, so that case runs in a
// private /dev).
TEST_P(StreamOutput, IsWrittenIntoWhereItStandsAndKeepsItsName)
{
    const StreamCase& c = GetParam();
    ProgramFolder dir;
    if (c.stream == Stream::Fifo) {
        const QByteArray fifo = QFile::encodeName(dir.file(QStringLiteral("page.html")));
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        const std::optional<FileError> error = writeBy(c.writer, QFile::decodeName(fifo));
        std::string got(kNew.size() + 16, '\0');
        const ssize_t n = ::read(reader, got.data(), got.size());
        ::close(reader);
        ASSERT_FALSE(error) << fileErrorMessage(*error).toStdString();
        EXPECT_EQ(got.substr(0, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), kNew);
        EXPECT_EQ(typeOf(fifo.constData()), static_cast<mode_t>(S_IFIFO));
        return;
    }

    // A log that the shell opened to append to (">> log"): its lines stay.
    const QString log = dir.write(QStringLiteral("log"), QByteArray("earlier line\n"));
    const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string number = std::to_string(fd);
    QString target;
    switch (c.stream) {
    case Stream::DevFd:
        target = QString::fromStdString("/dev/fd/" + number);
        break;
    case Stream::ProcSelfFd:
        target = QString::fromStdString("/proc/self/fd/" + number);
        break;
    case Stream::LinkToDevFd: {
        target = dir.file(QStringLiteral("page.html"));
        ASSERT_EQ(::symlink(("/dev/fd/" + number).c_str(), QFile::encodeName(target).constData()), 0);
        break;
    }
    default:
        target = QStringLiteral("/dev/stdout");
        break;
    }
    bool written = false;
    if (c.stream == Stream::DevStdout) {
        const int exit =
            inChildWithStdout(fd, [&] { return !writeBy(c.writer, target) && typeOf("/dev/stdout") == S_IFLNK; });
        if (exit == kNoPrivateDev) {
            ::close(fd);
            GTEST_SKIP() << "root without a mount namespace of its own: the machine's /dev/stdout is at stake";
        }
        written = exit == 0;
    } else {
        const std::optional<FileError> error = writeBy(c.writer, target);
        written = !error;
        EXPECT_FALSE(error) << fileErrorMessage(*error).toStdString();
    }
    ::close(fd);
    EXPECT_TRUE(written);
    EXPECT_EQ(readBytes(log), QByteArray("earlier line\n") + QByteArray::fromStdString(kNew));
    if (c.stream == Stream::LinkToDevFd) {
        EXPECT_EQ(typeOf(QFile::encodeName(target).constData()), static_cast<mode_t>(S_IFLNK));
    }
}

std::vector<StreamCase> streamCases()
{
    std::vector<StreamCase> cases;
    const std::pair<const char*, Stream> streams[] = {{"fifo", Stream::Fifo},
                                                      {"dev_fd", Stream::DevFd},
                                                      {"proc_self_fd", Stream::ProcSelfFd},
                                                      {"link_to_dev_fd", Stream::LinkToDevFd},
                                                      {"dev_stdout", Stream::DevStdout}};
    const std::pair<const char*, Writer> writers[] = {
        {"document", Writer::Document}, {"output", Writer::Output}, {"pieces", Writer::Pieces}};
    static std::vector<std::string> names;
    names.reserve(std::size(streams) * std::size(writers));
    for (const auto& [streamName, stream] : streams) {
        for (const auto& [writerName, writer] : writers) {
            names.push_back(std::string(streamName) + "_" + writerName);
            cases.push_back({names.back().c_str(), stream, writer});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Writes, StreamOutput, ::testing::ValuesIn(streamCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreamOutput, AFifoThatNobodyReadsIsRefusedAtOnce)
{
    ProgramFolder dir;
    const QByteArray fifo = QFile::encodeName(dir.file(QStringLiteral("page.html")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    for (const Writer writer : {Writer::Document, Writer::Output, Writer::Pieces}) {
        const std::optional<FileError> error = writeBy(writer, QFile::decodeName(fifo));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason, FileError::Reason::NotRegular);
        EXPECT_EQ(typeOf(fifo.constData()), static_cast<mode_t>(S_IFIFO));
    }
}

#endif

}  // namespace
}  // namespace tinctora
