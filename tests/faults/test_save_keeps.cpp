// A save replaces the bytes of a file and nothing else: owner, group,
// permissions, ACLs, extended attributes and the file's other names stay as
// they were, whoever saves, and a save that fails half-way puts the old bytes
// back.
#include "faultfixture.h"

#include "core/text/cp932.h"
#include "files/textfile.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#ifdef Q_OS_WIN

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

// Names readable in a failure.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tinctora {
namespace {

// Owners, groups, modes and extended attributes are POSIX's. What a file
// carries on Windows is its attributes, its creation time, its permissions
// and its other names.

std::wstring native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Every name in the folder, hidden ones too.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

BY_HANDLE_FILE_INFORMATION infoOf(const QString& path)
{
    BY_HANDLE_FILE_INFORMATION info{};
    const HANDLE file = CreateFileW(native(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path.toStdString();
    if (file != INVALID_HANDLE_VALUE) {
        EXPECT_TRUE(GetFileInformationByHandle(file, &info));
        CloseHandle(file);
    }
    return info;
}

const QByteArray kOldBytes("// old\r\nRES_BG = 0xF00F\r\n");
const std::string kNewBytes("// new\r\nRES_BG = 0xF123\r\nRES_TEXT = 0xF000\r\n");

class SaveKeeps : public ::testing::Test {
protected:
    void SetUp() override { file = dir.write(QStringLiteral("color.ini"), kOldBytes); }

    void saveAndExpectTheNewBytesAlone(const QStringList& names = {QStringLiteral("color.ini")})
    {
        ASSERT_FALSE(writeFileBytes(file, kNewBytes, WriteTarget::Document));
        EXPECT_EQ(test::readBytes(file), QByteArray::fromStdString(kNewBytes));
        // Neither the new file's own name nor a copy of the old bytes is left.
        EXPECT_EQ(namesIn(dir.path()), names);
        EXPECT_TRUE(interruptedSaveCopies(file).isEmpty());
    }

    test::ProgramFolder dir;
    QString file;
};

struct AttributeCase {
    const char* name;
    DWORD attributes;
};

void PrintTo(const AttributeCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr DWORD kUserAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

class SaveKeepsAttributes : public SaveKeeps, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(SaveKeepsAttributes, HiddenAndSystem)
{
    ASSERT_TRUE(SetFileAttributesW(native(file).c_str(), GetParam().attributes));
    const DWORD before = GetFileAttributesW(native(file).c_str()) & kUserAttributes;
    ASSERT_EQ(before, GetParam().attributes & kUserAttributes);

    saveAndExpectTheNewBytesAlone();

    EXPECT_EQ(GetFileAttributesW(native(file).c_str()) & kUserAttributes, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveKeepsAttributes,
                         ::testing::Values(AttributeCase{"hidden", FILE_ATTRIBUTE_HIDDEN},
                                           AttributeCase{"system", FILE_ATTRIBUTE_SYSTEM},
                                           AttributeCase{"hidden_and_system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
                                           // The new file's own name begins with a dot, which Wine shows as hidden.
                                           AttributeCase{"none", FILE_ATTRIBUTE_NORMAL}),
                         [](const ::testing::TestParamInfo<AttributeCase>& info) { return std::string(info.param.name); });

// In 100-nanosecond ticks since 1601.
quint64 creationTimeOf(const QString& path)
{
    const FILETIME time = infoOf(path).ftCreationTime;
    return (static_cast<quint64>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

TEST_F(SaveKeeps, TheCreationTime)
{
    // 2001-01-01, long before the test ran.
    const quint64 ticks = 126227808000000000ull;
    const FILETIME created{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
    const HANDLE handle = CreateFileW(native(file).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(handle, &created, nullptr, nullptr));
    CloseHandle(handle);
    if (creationTimeOf(file) != ticks)
        GTEST_SKIP() << "this file system keeps no creation time that is set (Wine keeps none on a Linux file system)";

    saveAndExpectTheNewBytesAlone();

    EXPECT_EQ(creationTimeOf(file), ticks);
}

// The file's permissions as text (SDDL), or why they could not be read.
std::string permissionsOf(const QString& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD code = GetNamedSecurityInfoW(native(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, nullptr, nullptr, &descriptor);
    if (code != ERROR_SUCCESS)
        return "GetNamedSecurityInfoW failed with error " + std::to_string(code);
    LPWSTR text = nullptr;
    std::string result = "no text";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        result = QString::fromWCharArray(text).toStdString();
        LocalFree(text);
    }
    LocalFree(descriptor);
    return result;
}

TEST_F(SaveKeeps, TheFilesOwnPermissions)
{
    // Everyone may change this file, whatever the folder hands down.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &descriptor,
                                                                     nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    std::wstring name = native(file);
    const DWORD code = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, dacl, nullptr);
    LocalFree(descriptor);
    ASSERT_EQ(code, static_cast<DWORD>(ERROR_SUCCESS));
    const QString plain = dir.write(QStringLiteral("plain.ini"), "x");
    const std::string before = permissionsOf(file);
    ASSERT_NE(before, permissionsOf(plain)) << "the permissions given did not hold";
    ASSERT_TRUE(QFile::remove(plain));

    saveAndExpectTheNewBytesAlone();

    EXPECT_EQ(permissionsOf(file), before);
}

TEST_F(SaveKeeps, AHardLinkAndBothNamesShowTheNewBytes)
{
    const QString other = dir.file(QStringLiteral("other name.ini"));
    ASSERT_TRUE(CreateHardLinkW(native(other).c_str(), native(file).c_str(), nullptr));
    const BY_HANDLE_FILE_INFORMATION before = infoOf(file);
    ASSERT_EQ(before.nNumberOfLinks, 2u);

    saveAndExpectTheNewBytesAlone({QStringLiteral("color.ini"), QStringLiteral("other name.ini")});

    const BY_HANDLE_FILE_INFORMATION after = infoOf(file);
    EXPECT_EQ(after.nFileIndexHigh, before.nFileIndexHigh);
    EXPECT_EQ(after.nFileIndexLow, before.nFileIndexLow);
    EXPECT_EQ(after.nNumberOfLinks, 2u);
    EXPECT_EQ(test::readBytes(other), QByteArray::fromStdString(kNewBytes));
}

}  // namespace
}  // namespace tinctora

#else

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tinctora {
namespace {

using test::runningAsRoot;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Everything of a file that a save must keep, and its bytes.
struct Stamp {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    ino_t inode = 0;
    nlink_t links = 0;
    std::map<std::string, std::string> attributes;  // ACLs among them
    QByteArray bytes;

    bool sameKeep(const Stamp& o) const
    {
        return owner == o.owner && group == o.group && mode == o.mode && links == o.links &&
               attributes == o.attributes;
    }
};

std::ostream& operator<<(std::ostream& os, const Stamp& s)
{
    os << "owner " << s.owner << " group " << s.group << " mode " << std::oct << s.mode << std::dec << " links "
       << s.links << " attributes {";
    for (const auto& [name, value] : s.attributes)
        os << ' ' << name << '(' << value.size() << " bytes)";
    return os << " }";
}

Stamp stampOf(const QString& path)
{
    Stamp s;
    struct stat info {};
    EXPECT_EQ(::stat(native(path).constData(), &info), 0) << path.toStdString();
    s.owner = info.st_uid;
    s.group = info.st_gid;
    s.mode = info.st_mode;
    s.inode = info.st_ino;
    s.links = info.st_nlink;
    std::string names(65536, '\0');
    const ssize_t size = ::listxattr(native(path).constData(), names.data(), names.size());
    for (ssize_t start = 0; start < size;) {
        const std::string name(names.data() + start);
        std::string value(65536, '\0');
        const ssize_t got = ::getxattr(native(path).constData(), name.c_str(), value.data(), value.size());
        value.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        s.attributes[name] = value;
        start += static_cast<ssize_t>(name.size()) + 1;
    }
    s.bytes = test::readBytes(path);
    return s;
}

bool run(const QString& program, const QStringList& arguments, std::string* failure)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *failure = (program + u' ' + arguments.join(u' ') + QStringLiteral(": ") +
                    QString::fromLocal8Bit(process.readAllStandardError()))
                       .toStdString();
        return false;
    }
    return true;
}

const QString kOldText = QStringLiteral("// old\r\nRES_BG = 0xF00F\r\n");
const QByteArray kOldBytes = kOldText.toLatin1();
const std::u16string kNewText = u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\nRES_BG = 0xF123\r\n";

// ---- saved by the program's own user

struct KeepCase {
    const char* name;
    bool needsRoot;
    // Prepares file (in folder) and says why it could not, if it could not.
    std::function<bool(const QString& folder, const QString& file, std::string* failure)> prepare;
};

void PrintTo(const KeepCase& c, std::ostream* os)
{
    *os << c.name;
}

bool setAttribute(const QString&, const QString& file, std::string* failure)
{
    return run(QStringLiteral("setfattr"), {"-n", "user.tinctora.note", "-v", "keep me", file}, failure);
}

bool setAcl(const QString&, const QString& file, std::string* failure)
{
    return run(QStringLiteral("setfacl"), {"-m", "u:65534:rw-,g:65534:r--", file}, failure);
}

bool otherOwner(const QString&, const QString& file, std::string* failure)
{
    if (::chown(native(file).constData(), 65534, 65534) != 0 || ::chmod(native(file).constData(), 0600) != 0) {
        *failure = "chown/chmod failed";
        return false;
    }
    return true;
}

bool hardLink(const QString& folder, const QString& file, std::string* failure)
{
    if (::link(native(file).constData(), native(test::inFolder(folder, QStringLiteral("other name.ini"))).constData()) != 0) {
        *failure = "link failed";
        return false;
    }
    return true;
}

class SaveKeeps : public ::testing::TestWithParam<KeepCase> {};

TEST_P(SaveKeeps, EverythingButTheBytes)
{
    const KeepCase& c = GetParam();
    if (c.needsRoot && !runningAsRoot())
        GTEST_SKIP() << "giving a file to another user needs root";
    test::ProgramFolder dir;
    const QString folder = dir.file(QStringLiteral("schemes"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = test::inFolder(folder, QStringLiteral("color.ini"));
    test::writeBytes(file, kOldBytes);
    std::string failure;
    if (!c.prepare(folder, file, &failure))
        GTEST_SKIP() << "cannot prepare the file (" << failure << ")";
    const Stamp before = stampOf(file);
    const test::FolderSnapshot others = [&] {
        test::FolderSnapshot all = test::snapshot(folder);
        std::erase_if(all, [](const auto& entry) { return entry.first == QStringLiteral("color.ini"); });
        return all;
    }();

    ASSERT_FALSE(writeTextFile(file, kNewText, WriteTarget::Document));

    const Stamp after = stampOf(file);
    EXPECT_TRUE(after.sameKeep(before)) << "before: " << before << "\nafter:  " << after;
    EXPECT_EQ(after.bytes, QByteArray::fromStdString(*cp932::encode(kNewText)));
    // Another name of the file shows the new bytes too; nothing else changed or was left behind.
    test::FolderSnapshot rest = test::snapshot(folder);
    std::erase_if(rest, [](const auto& entry) { return entry.first == QStringLiteral("color.ini"); });
    if (before.links > 1) {
        EXPECT_EQ(after.inode, before.inode);
        ASSERT_EQ(rest.size(), 1u);
        EXPECT_EQ(rest[0].second, after.bytes);
    } else {
        // A file with one name is replaced by a new one: a save that drifted
        // to rewriting it in place would keep everything above and show
        // nothing otherwise.
        EXPECT_NE(after.inode, before.inode) << "rewritten in place instead of replaced";
        EXPECT_EQ(rest, others);
    }
}

// The folder hands a default ACL to every file created in it; the file, older
// than that ACL, has none and must not get one from a save.
bool folderDefaultAcl(const QString& folder, const QString&, std::string* failure)
{
    return run(QStringLiteral("setfacl"), {"-d", "-m", "u:65534:rwx", folder}, failure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveKeeps,
    ::testing::Values(
        KeepCase{"owner_group_and_mode_of_another_user", true, otherOwner},
        KeepCase{"a_mode_of_its_own", false,
                 [](const QString&, const QString& file, std::string*) {
                     return ::chmod(native(file).constData(), 0604) == 0;
                 }},
        KeepCase{"a_user_attribute", false, setAttribute},
        KeepCase{"an_acl", false, setAcl},
        KeepCase{"no_acl_from_the_folders_default", false, folderDefaultAcl},
        KeepCase{"a_hard_link", false, hardLink},
        KeepCase{"all_at_once", true,
                 [](const QString& folder, const QString& file, std::string* failure) {
                     return setAttribute(folder, file, failure) && setAcl(folder, file, failure) &&
                            otherOwner(folder, file, failure) && hardLink(folder, file, failure);
                 }}),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

// ---- saved by another user, through the command-line tool

constexpr uid_t kOwner = 4001;
constexpr gid_t kOwnersGroup = 4002;
constexpr uid_t kSaver = 4003;

struct OtherUserCase {
    const char* name;
    mode_t folderMode;
    gid_t folderGroup;
    mode_t fileMode;
    bool saverInTheGroup;
    const char* command;
    int exitCode;
    const char* reason;  // nullptr: the command succeeds; the lines after "理由: "
    bool saverHasAHome = true;
};

void PrintTo(const OtherUserCase& c, std::ostream* os)
{
    *os << c.name;
}

class SavedByAnotherUser : public ::testing::TestWithParam<OtherUserCase> {};

TEST_P(SavedByAnotherUser, KeepsTheOwnerOrSaysWhoMayNot)
{
    const OtherUserCase& c = GetParam();
    if (!runningAsRoot())
        GTEST_SKIP() << "running a save as other users needs root";
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is not installed";
    // The saver must reach the folder and the tool, which a build in a folder
    // closed to others (a checkout in a private temporary folder) does not
    // allow: both go to a folder of the system's own temporary folder.
    QTemporaryDir reachable(QStringLiteral("/tmp/tinctora-another-user-XXXXXX"));
    ASSERT_TRUE(reachable.isValid());
    ASSERT_EQ(::chmod(native(reachable.path()).constData(), 0755), 0);
    const QString toolPath = reachable.filePath(QStringLiteral("tinctora-cli"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TINCTORA_CLI_PATH), toolPath));
    const QString folder = reachable.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = test::inFolder(folder, QStringLiteral("color.ini"));
    const QByteArray loose = test::cp932Lines(test::kHeader + QStringLiteral("RES_BG=0xF00F\n"));
    test::writeBytes(file, loose);
    ASSERT_EQ(::chown(native(file).constData(), kOwner, kOwnersGroup), 0);
    ASSERT_EQ(::chmod(native(file).constData(), c.fileMode), 0);
    ASSERT_EQ(::chown(native(folder).constData(), kOwner, c.folderGroup), 0);
    ASSERT_EQ(::chmod(native(folder).constData(), c.folderMode), 0);
    const Stamp before = stampOf(file);

    // The saver's own folder, where the old bytes of a file in a folder that
    // takes no new file are kept while it is rewritten.
    const QString home = reachable.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_EQ(::chown(native(home).constData(), kSaver, kSaver), 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    if (c.saverHasAHome)
        environment.insert(QStringLiteral("HOME"), home);
    else
        environment.remove(QStringLiteral("HOME"));
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("setpriv"),
               {QStringLiteral("--reuid=%1").arg(kSaver), QStringLiteral("--regid=%1").arg(kSaver),
                c.saverInTheGroup ? QStringLiteral("--groups=%1").arg(kOwnersGroup) : QStringLiteral("--clear-groups"),
                toolPath, QString::fromLatin1(c.command), file});
    ASSERT_TRUE(tool.waitForFinished(-1));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), c.exitCode) << err.toStdString();

    const Stamp after = stampOf(file);
    EXPECT_TRUE(after.sameKeep(before)) << "before: " << before << "\nafter:  " << after;
    if (c.reason) {
        EXPECT_TRUE((out + err).contains(QStringLiteral("\n理由: ") + QString::fromUtf8(c.reason) + u'\n'))
            << (out + err).toStdString();
        EXPECT_EQ(after.bytes, loose);
    } else if (std::string_view(c.command) == "normalize") {
        EXPECT_EQ(after.bytes, test::cp932Lines(test::kHeader + QStringLiteral("RES_BG = 0xF00F\n")));
    }
    // Neither a temporary file nor a copy of the old bytes is left in the folder, nor in the saver's own.
    ASSERT_EQ(test::snapshot(folder).size(), 1u);
    test::FolderSnapshot kept = test::snapshot(home);
    std::erase_if(kept, [](const auto& entry) { return entry.second == "<folder>"; });
    EXPECT_TRUE(kept.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedByAnotherUser,
    ::testing::Values(
        // The saver may write the file and the folder, but cannot give a new file to its owner.
        OtherUserCase{"group_member_saves_a_file_of_another_owner", 0775, kOwnersGroup, 0664, true, "normalize", 0,
                      nullptr},
        OtherUserCase{"no_permission_on_the_file", 0777, kOwner, 0644, false, "normalize", 1,
                      "このファイルを書き換える権限がありません。"},
        // The file may be written where it is, its old bytes kept in the saver's folder meanwhile.
        OtherUserCase{"no_permission_on_the_folder", 0755, kOwner, 0666, false, "normalize", 0, nullptr},
        OtherUserCase{"no_permission_on_the_folder_and_no_home", 0755, kOwner, 0666, false, "normalize", 1,
                      "元の内容の控えを作れないため、ファイルを書き換えませんでした。\n"
                      "保存先のフォルダーにファイルを作る権限がありません。",
                      false},
        OtherUserCase{"no_permission_to_read_the_file", 0755, kOwner, 0600, false, "check", 1,
                      "このファイルを読み込む権限がありません。"},
        OtherUserCase{"no_permission_to_open_the_folder", 0700, kOwner, 0644, false, "check", 1,
                      "ファイルのあるフォルダーを開く権限がありません。"}),
    [](const ::testing::TestParamInfo<OtherUserCase>& info) { return std::string(info.param.name); });

// ---- a link in a shared folder

// In a sticky folder that everyone may write (such as /tmp), the system
// follows a link only for the link's owner, or when the folder's owner made
// it: another user's link there could send a save anywhere. The save once
// followed such links by hand and stepped round that rule.
struct SharedLinkCase {
    const char* name;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
};

void PrintTo(const SharedLinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinkInASharedFolder : public ::testing::TestWithParam<SharedLinkCase> {};

TEST_P(LinkInASharedFolder, IsFollowedOnlyWhereTheSystemWouldFollowIt)
{
    const SharedLinkCase& c = GetParam();
    if (!runningAsRoot())
        GTEST_SKIP() << "giving a link to another user needs root";
    test::ProgramFolder dir;
    const QString shared = dir.file(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chown(native(shared).constData(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(::chmod(native(shared).constData(), 01777), 0);
    const QString target = dir.file(QStringLiteral("color.ini"));
    test::writeBytes(target, kOldBytes);
    const QString link = test::inFolder(shared, QStringLiteral("color.ini"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(::lchown(native(link).constData(), c.linkOwner, c.linkOwner), 0);

    const auto error = writeTextFile(link, kNewText, WriteTarget::Document);

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    if (c.followed) {
        EXPECT_FALSE(error);
        EXPECT_EQ(test::readBytes(target), QByteArray::fromStdString(*cp932::encode(kNewText)));
    } else {
        ASSERT_TRUE(error);
        EXPECT_EQ(fileErrorMessage(*error),
                  displayPath(link) + QStringLiteral("\r\n\r\n") + test::kWriteFailed +
                      QStringLiteral("誰でも書き込めるフォルダーにある他のユーザーのシンボリックリンクのため、たどりませんでした。"));
        EXPECT_EQ(test::readBytes(target), kOldBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkInASharedFolder,
    ::testing::Values(SharedLinkCase{"another_users_link", 0, kOwner, false},
                      SharedLinkCase{"the_savers_own_link", 0, 0, true},
                      SharedLinkCase{"the_folder_owners_link", kOwner, kOwner, true}),
    [](const ::testing::TestParamInfo<SharedLinkCase>& info) { return std::string(info.param.name); });

// ---- a save in place that runs out of space

// The file has a second name, so it is rewritten in place; its copy needs
// one block of the file system, the longer new text a second one.
struct FullDiskCase {
    const char* name;
    bool roomForTheCopy;
    const char* reason;
};

void PrintTo(const FullDiskCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveInPlaceOnAFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(SaveInPlaceOnAFullDisk, LeavesTheOldBytes)
{
    test::ProgramFolder dir;
    const QString folder = dir.file(QStringLiteral("small"));
    test::ScratchMount mount(folder, "256k");
    if (!mount.mounted())
        GTEST_SKIP() << "no file system of our own to fill: " << mount.failure();
    // Just under one page of the file system, so that the normalised text
    // (two spaces more a line) needs a block that is not there.
    QString loose = test::kHeader;
    while (test::cp932Lines(loose + QStringLiteral("RES_BG=0xF00F\n")).size() <= 4096)
        loose += QStringLiteral("RES_BG=0xF00F\n");
    const QString file = test::inFolder(folder, QStringLiteral("color.ini"));
    const QString other = test::inFolder(folder, QStringLiteral("same.ini"));
    test::writeBytes(file, test::cp932Lines(loose));
    ASSERT_EQ(::link(native(file).constData(), native(other).constData()), 0);
    const QString spare = test::inFolder(folder, QStringLiteral("spare"));
    test::writeBytes(spare, QByteArray(4096, 'x'));
    ASSERT_TRUE(mount.fill(QStringLiteral("filler")));
    if (GetParam().roomForTheCopy) {
        ASSERT_TRUE(QFile::remove(spare));
    }
    const test::FolderSnapshot before = test::snapshot(folder);
    QString longer = test::kHeader + QStringLiteral("RES_BG = 0xF00F\n").repeated(300);
    longer.replace(u'\n', QStringLiteral("\r\n"));

    const auto error = writeTextFile(file, longer.toStdU16String(), WriteTarget::Document);

    ASSERT_TRUE(error);
    EXPECT_EQ(fileErrorMessage(*error), displayPath(file) + QStringLiteral("\r\n\r\n") + test::kWriteFailed +
                                            QString::fromUtf8(GetParam().reason));
    EXPECT_EQ(test::snapshot(folder), before);
    EXPECT_EQ(stampOf(file).links, 2u);
    EXPECT_TRUE(interruptedSaveCopies(file).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveInPlaceOnAFullDisk,
    ::testing::Values(FullDiskCase{"no_room_for_the_copy", false,
                                   "元の内容の控えを作れないため、ファイルを書き換えませんでした。\r\n"
                                   "ディスクの空き容量が足りません。"},
                      // The new bytes are written, run out of space and are replaced by the old ones.
                      FullDiskCase{"room_for_the_copy_only", true, "ディスクの空き容量が足りません。"}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

// Its old bytes would have to be held in memory: a file beyond any scheme's
// size is left alone rather than read whole.
TEST(SaveInPlace, OfAFileTooLargeToKeepIsRefused)
{
    test::ProgramFolder dir;
    const QString file = dir.file(QStringLiteral("huge.ini"));
    QFile huge(file);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(kMaxTextFileSize + 1));  // sparse: takes no space
    huge.close();
    ASSERT_EQ(::link(native(file).constData(), native(dir.file(QStringLiteral("same.ini"))).constData()), 0);

    const auto error = writeTextFile(file, kNewText, WriteTarget::Document);

    ASSERT_TRUE(error);
    EXPECT_EQ(fileErrorMessage(*error), displayPath(file) + QStringLiteral("\r\n\r\n") + test::kWriteFailed +
                                            QStringLiteral("元のファイルが大きすぎるため、安全に書き換えられません。"));
    EXPECT_EQ(QFileInfo(file).size(), kMaxTextFileSize + 1);
    EXPECT_EQ(stampOf(file).links, 2u);
}

}  // namespace
}  // namespace tinctora

#endif
