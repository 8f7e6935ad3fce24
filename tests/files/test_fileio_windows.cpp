// The writer on Windows: files that other programs hold open, files left by
// a writer that was killed, and a failure at each step. What a save keeps of
// a file is in tests/faults/test_save_keeps.cpp.
#include "files/fileio.h"
#include "files/textfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include <windows.h>

// Names and messages readable in a failure.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tinctora {
namespace {

std::wstring native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every name in the folder, hidden ones too.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString message(const QString& path, const char* head, const char* reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n") + QString::fromUtf8(head) +
           QString::fromUtf8(reason);
}

constexpr char kWriteFailed[] = "ファイルに書き込めませんでした。\r\n理由: ";
constexpr char kReadFailed[] = "ファイルを読み込めませんでした。\r\n理由: ";
constexpr char kInUse[] = "ファイルが他のプログラムで使用中です。";

const QByteArray kOld("// old\r\nRES_BG = 0xF00F\r\n");
const std::string kNew("// new\r\nRES_BG = 0xF123\r\nRES_TEXT = 0xF000\r\n");

class WindowsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        folder = QDir::toNativeSeparators(m_dir.path());
        file = folder + QStringLiteral("\\color.ini");
        put(file, kOld);
    }
    void TearDown() override { fileio::setSystemCallHook(nullptr); }

    std::optional<FileError> save(WriteTarget target = WriteTarget::Document)
    {
        return writeFileBytes(file, kNew, target);
    }

    QString folder;
    QString file;

private:
    QTemporaryDir m_dir;
};

// ---- files that another program holds open

struct HeldCase {
    const char* name;
    DWORD share;         // what the other program lets others do with the file
    const char* action;  // "read", "save", "output"
    const char* head;    // nullptr: the action succeeds
};

void PrintTo(const HeldCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeldOpen : public WindowsFiles, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldOpen, IsInUseOrWrittenWhereItIs)
{
    const HeldCase& c = GetParam();
    const HANDLE held =
        CreateFileW(native(file).c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string action(c.action);
    std::optional<FileError> error;
    if (action == "read")
        error = readTextFile(file).error;
    else
        error = save(action == "save" ? WriteTarget::Document : WriteTarget::Output);
    CloseHandle(held);

    if (c.head) {
        ASSERT_TRUE(error);
        EXPECT_EQ(fileErrorMessage(*error), message(file, c.head, kInUse));
        EXPECT_EQ(bytesOf(file), kOld);
    } else {
        EXPECT_FALSE(error) << fileErrorMessage(*error).toStdString();
        EXPECT_EQ(bytesOf(file), QByteArray::fromStdString(kNew));
    }
    EXPECT_EQ(namesIn(folder), QStringList{QStringLiteral("color.ini")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldOpen,
    ::testing::Values(
        // Once "no permission to read".
        HeldCase{"read_without_sharing", 0, "read", kReadFailed},
        HeldCase{"save_without_sharing", 0, "save", kWriteFailed},
        HeldCase{"save_while_others_may_only_read", FILE_SHARE_READ, "save", kWriteFailed},
        // The file cannot be replaced while it is open, but it may be written.
        HeldCase{"save_while_others_may_write", FILE_SHARE_READ | FILE_SHARE_WRITE, "save", nullptr},
        HeldCase{"output_without_sharing", 0, "output", kWriteFailed}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// ---- what a killed writer leaves

struct LeftoverCase {
    const char* name;
    WriteTarget target;
    bool writerAlive;
};

void PrintTo(const LeftoverCase& c, std::ostream* os)
{
    *os << c.name;
}

class Leftover : public WindowsFiles, public ::testing::WithParamInterface<LeftoverCase> {};

// A killed writer's file is one that nobody holds open; a live writer holds
// its own until it takes the target's name.
TEST_P(Leftover, IsRemovedByTheNextWriteUnlessItsWriterStillHoldsIt)
{
    const LeftoverCase& c = GetParam();
    const QString scratch = folder + QStringLiteral("\\.color.ini.tinctora-new");
    put(scratch, "half a save");
    HANDLE writer = INVALID_HANDLE_VALUE;
    if (c.writerAlive) {
        writer = CreateFileW(native(scratch).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    }

    const auto error = save(c.target);

    if (c.writerAlive) {
        CloseHandle(writer);
        ASSERT_TRUE(error);
        EXPECT_EQ(fileErrorMessage(*error), message(file, kWriteFailed, kInUse));
        EXPECT_EQ(bytesOf(file), kOld);
        EXPECT_EQ(bytesOf(scratch), QByteArray("half a save"));
    } else {
        EXPECT_FALSE(error) << fileErrorMessage(*error).toStdString();
        EXPECT_EQ(bytesOf(file), QByteArray::fromStdString(kNew));
        EXPECT_EQ(namesIn(folder), QStringList{QStringLiteral("color.ini")});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Leftover,
                         ::testing::Values(LeftoverCase{"document", WriteTarget::Document, false},
                                           LeftoverCase{"output", WriteTarget::Output, false},
                                           LeftoverCase{"document_while_its_writer_lives", WriteTarget::Document, true},
                                           LeftoverCase{"output_while_its_writer_lives", WriteTarget::Output, true}),
                         [](const ::testing::TestParamInfo<LeftoverCase>& info) { return std::string(info.param.name); });

// ---- a failure at each step

// The calls of one name that fail, counted from 1, and how.
struct Failing {
    const char* call = nullptr;
    int from = 0;
    int count = 0;
    int code = 0;
    int seen = 0;
};
Failing g_failing;

int failNamedCalls(const char* call)
{
    if (std::string_view(call) != g_failing.call)
        return 0;
    const int n = ++g_failing.seen;
    return n >= g_failing.from && n < g_failing.from + g_failing.count ? g_failing.code : 0;
}

enum class Expect { OldBytes, NewBytes };

struct FailureCase {
    const char* name;
    bool secondName;  // the file has another name, so it is rewritten in place
    WriteTarget target;
    Failing failing;
    const char* reason;  // nullptr: the write succeeds all the same
    Expect bytes;
    bool copyLeft;  // the copy of the old bytes stays, and the message names it
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailingCall : public WindowsFiles, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingCall, LeavesTheOldBytesOrTheNewOnesAndSaysWhy)
{
    const FailureCase& c = GetParam();
    const QString other = folder + QStringLiteral("\\other.ini");
    QStringList names{QStringLiteral("color.ini")};
    if (c.secondName) {
        ASSERT_TRUE(CreateHardLinkW(native(other).c_str(), native(file).c_str(), nullptr));
        names << QStringLiteral("other.ini");
    }
    const QString copy = folder + QStringLiteral("\\color.ini.tinctora-backup");
    if (c.copyLeft)
        names << QStringLiteral("color.ini.tinctora-backup");
    names.sort();
    g_failing = c.failing;
    fileio::setSystemCallHook(failNamedCalls);

    const auto error = save(c.target);

    fileio::setSystemCallHook(nullptr);
    EXPECT_GE(g_failing.seen, g_failing.from) << "no " << c.failing.call << " call failed";
    if (c.reason) {
        ASSERT_TRUE(error);
        QString expected = message(file, kWriteFailed, c.reason);
        if (c.copyLeft)
            expected += QStringLiteral("\r\n元の内容は次のファイルに残っています: ") + copy;
        EXPECT_EQ(fileErrorMessage(*error), expected);
    } else {
        EXPECT_FALSE(error) << fileErrorMessage(*error).toStdString();
    }
    const QByteArray bytes = c.bytes == Expect::OldBytes ? kOld : QByteArray::fromStdString(kNew);
    EXPECT_EQ(bytesOf(file), bytes);
    if (c.secondName) {
        EXPECT_EQ(bytesOf(other), bytes);
    }
    EXPECT_EQ(namesIn(folder), names);
    if (c.copyLeft) {
        EXPECT_EQ(interruptedSaveCopies(file), QStringList{copy});
        EXPECT_EQ(bytesOf(copy), kOld);
    } else {
        EXPECT_TRUE(interruptedSaveCopies(file).isEmpty());
    }
}

constexpr char kDiskFull[] = "ディスクの空き容量が足りません。";

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingCall,
    ::testing::Values(
        FailureCase{"full_disk", false, WriteTarget::Document, {"WriteFile", 1, 1, ENOSPC}, kDiskFull, Expect::OldBytes,
                    false},
        FailureCase{"flush", false, WriteTarget::Document, {"FlushFileBuffers", 1, 1, EIO},
                    "ディスクの入出力エラーが発生しました。", Expect::OldBytes, false},
        FailureCase{"output_full_disk", false, WriteTarget::Output, {"WriteFile", 1, 1, ENOSPC}, kDiskFull,
                    Expect::OldBytes, false},
        FailureCase{"output_not_replaceable", false, WriteTarget::Output, {"MoveFileExW", 1, 1, EACCES},
                    "このファイルを書き換える権限がありません。", Expect::OldBytes, false},
        // A file that may be written but not replaced, or whose permissions
        // a new file cannot be given, is rewritten in place.
        FailureCase{"replace_refused", false, WriteTarget::Document, {"ReplaceFileW", 1, 1, EACCES}, nullptr,
                    Expect::NewBytes, false},
        FailureCase{"replace_while_in_use", false, WriteTarget::Document, {"ReplaceFileW", 1, 1, EBUSY}, nullptr,
                    Expect::NewBytes, false},
        FailureCase{"permissions_not_given", false, WriteTarget::Document, {"SetSecurityInfo", 1, 1, EACCES}, nullptr,
                    Expect::NewBytes, false},
        FailureCase{"attributes_not_given", false, WriteTarget::Document, {"SetFileInformationByHandle", 1, 1, EACCES},
                    nullptr, Expect::NewBytes, false},
        // In place: the copy is written first, then its record, then the new bytes.
        FailureCase{"in_place_no_room_for_the_copy", true, WriteTarget::Document, {"WriteFile", 1, 1, ENOSPC},
                    "元の内容の控えを作れないため、ファイルを書き換えませんでした。\r\nディスクの空き容量が足りません。",
                    Expect::OldBytes, false},
        FailureCase{"in_place_full_disk", true, WriteTarget::Document, {"WriteFile", 3, 1, ENOSPC}, kDiskFull,
                    Expect::OldBytes, false},
        FailureCase{"in_place_flush", true, WriteTarget::Document, {"FlushFileBuffers", 3, 1, EIO},
                    "ディスクの入出力エラーが発生しました。", Expect::OldBytes, false},
        // Not even the old bytes go back: they are in the copy, which stays.
        FailureCase{"in_place_full_disk_and_no_way_back", true, WriteTarget::Document, {"WriteFile", 3, 2, ENOSPC},
                    kDiskFull, Expect::OldBytes, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ---- a writer killed at a step

constexpr UINT kKilled = 86;

// The folder a killed writer writes in: the test's, which the child process
// of the death test finds in the environment.
constexpr char kFolderVariable[] = "TINCTORA_TEST_KILL_FOLDER";

struct KillCase {
    const char* name;
    bool secondName;
    WriteTarget target;
    const char* call;
    int nth;
    QStringList leftBehind;  // beside the file (and its second name)
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.name;
}

const KillCase* g_kill = nullptr;
int g_killCalls = 0;

int killAtNamedCall(const char* call)
{
    if (std::string_view(call) == g_kill->call && ++g_killCalls == g_kill->nth)
        TerminateProcess(GetCurrentProcess(), kKilled);
    return 0;
}

void writeUntilKilled(const QString& file, const KillCase& c)
{
    g_kill = &c;
    g_killCalls = 0;
    fileio::setSystemCallHook(killAtNamedCall);
    writeFileBytes(file, kNew, c.target);
}

class KilledWriter : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledWriter, LeavesTheOldBytesAndWhatTheNextWriteCleansUp)
{
    const KillCase& c = GetParam();
    const QByteArray inherited = qgetenv(kFolderVariable);
    std::optional<QTemporaryDir> own;
    QString folder;
    if (inherited.isEmpty()) {
        own.emplace();
        ASSERT_TRUE(own->isValid());
        folder = QDir::toNativeSeparators(own->path());
    } else {
        folder = QString::fromUtf8(inherited);
    }
    const QString file = folder + QStringLiteral("\\color.ini");
    const QString other = folder + QStringLiteral("\\other.ini");
    if (own) {
        put(file, kOld);
        if (c.secondName) {
            ASSERT_TRUE(CreateHardLinkW(native(other).c_str(), native(file).c_str(), nullptr));
        }
        qputenv(kFolderVariable, folder.toUtf8());
    }

    EXPECT_EXIT(writeUntilKilled(file, c), ::testing::ExitedWithCode(kKilled), "");

    qunsetenv(kFolderVariable);
    QStringList names = c.leftBehind;
    names << QStringLiteral("color.ini");
    if (c.secondName)
        names << QStringLiteral("other.ini");
    names.sort();
    EXPECT_EQ(namesIn(folder), names);
    EXPECT_EQ(bytesOf(file), kOld);
    const bool copied = c.leftBehind.contains(QStringLiteral("color.ini.tinctora-backup"));
    const QString copy = folder + QStringLiteral("\\color.ini.tinctora-backup");
    if (copied) {
        EXPECT_EQ(interruptedSaveCopies(file), QStringList{copy});
        EXPECT_EQ(bytesOf(copy), kOld);
    }

    // The next write takes the killed writer's file away; a copy of old
    // bytes stays until the user has looked at it.
    ASSERT_FALSE(writeFileBytes(file, kNew, c.target));
    EXPECT_EQ(bytesOf(file), QByteArray::fromStdString(kNew));
    QStringList after{QStringLiteral("color.ini")};
    if (c.secondName)
        after << QStringLiteral("other.ini");
    if (copied)
        after << QStringLiteral("color.ini.tinctora-backup");
    after.sort();
    EXPECT_EQ(namesIn(folder), after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledWriter,
    ::testing::Values(
        // Its writer held the new file open: the system closed it with the process.
        KillCase{"document_while_the_new_file_is_written", false, WriteTarget::Document, "WriteFile", 1,
                 {QStringLiteral(".color.ini.tinctora-new")}},
        KillCase{"document_before_the_replace", false, WriteTarget::Document, "ReplaceFileW", 1,
                 {QStringLiteral(".color.ini.tinctora-new")}},
        KillCase{"output_before_the_move", false, WriteTarget::Output, "MoveFileExW", 1,
                 {QStringLiteral(".color.ini.tinctora-new")}},
        // In place, after the copy of the old bytes took its name (the
        // copy's bytes and its record are written first).
        KillCase{"in_place_before_the_new_bytes", true, WriteTarget::Document, "WriteFile", 3,
                 {QStringLiteral("color.ini.tinctora-backup")}},
        // The copy is still being written under its own scratch name.
        KillCase{"in_place_while_the_copy_is_written", true, WriteTarget::Document, "FlushFileBuffers", 1,
                 {QStringLiteral(".color.ini.tinctora-backup.tinctora-new")}}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinctora
