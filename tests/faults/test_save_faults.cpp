// Saves that the system refuses: a read-only file, a read-only folder, a full
// disk. Whatever the command, the user's files keep their bytes, no temporary
// file is left behind, a warning names the path and the reason, and no
// success box follows; the window keeps the document it had.
#include "faultfixture.h"

#include "gui/platform/platform.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tinctora {
namespace {

using test::FaultFlow;
using test::ImmutableAttribute;
using test::ReadOnlyMode;
using test::ScratchMount;

enum class Block { ReadOnlyFile, ReadOnlyFolder, FullDisk };
enum class Command { Save, SaveAsNewName, SaveAsOverExisting };

struct SaveFault {
    const char* name;
    Block block;
    Command command;
};

void PrintTo(const SaveFault& c, std::ostream* os)
{
    *os << c.name;
}

// Spaces the format drops: a save would write other bytes than the file holds.
const QString kLoose = test::kHeader + QStringLiteral("// レス本文\nRES_BG=0xF00F\n  RES_TEXT =  0x F8F8\n");
const QByteArray kOther("other scheme, keep me\r\n");

class SaveFaults : public FaultFlow, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(SaveFaults, LeaveEveryFileAsItWasAndSayWhy)
{
    const SaveFault& c = GetParam();
    const QString work = folder.file(QStringLiteral("user"));
    // The folder is a file system of its own where that can be had (as root),
    // so that it can be filled or made read-only.
    ScratchMount mount(work, "256k");
    ASSERT_TRUE(QDir().mkpath(work));
    const QString document = test::inFolder(work, QStringLiteral("color.ini"));
    const QString other = test::inFolder(work, QStringLiteral("other.ini"));
    const QString fresh = test::inFolder(work, QStringLiteral("new.ini"));
    test::writeBytes(document, test::cp932Lines(kLoose));
    test::writeBytes(other, kOther);

    start();
    ASSERT_TRUE(open(document));
    const std::u16string text = form->documentText();

    const QString target = c.command == Command::Save             ? document
                           : c.command == Command::SaveAsNewName ? fresh
                                                                  : other;
    std::unique_ptr<ImmutableAttribute> immutable;
    std::unique_ptr<ReadOnlyMode> mode;
    // The reason the warning must give, by what stopped the write.
    const QString fileDenied = QStringLiteral("このファイルを書き換える権限がありません。");
    const QString folderDenied = QStringLiteral("保存先のフォルダーにファイルを作る権限がありません。");
    const QString readOnlyDisk = QStringLiteral("読み取り専用のドライブです。");
    QString reason;
    bool changedOnDisk = false;  // the save asks about the other program's change first
    switch (c.block) {
    case Block::ReadOnlyFile:
        reason = fileDenied;
        if (test::runningAsRoot()) {
            immutable = std::make_unique<ImmutableAttribute>(target);
            if (!immutable->isSet() && !mount.makeReadOnly())
                GTEST_SKIP() << "as root no file mode stops a write, chattr +i failed (" << immutable->failure()
                             << ") and so did a read-only tmpfs (" << mount.failure() << ")";
            if (!immutable->isSet())
                reason = readOnlyDisk;
        } else {
            mode = std::make_unique<ReadOnlyMode>(target);
            ASSERT_TRUE(mode->isSet());
        }
        break;
    case Block::ReadOnlyFolder:
        reason = folderDenied;
        if (mount.mounted()) {
            ASSERT_TRUE(mount.makeReadOnly()) << mount.failure();
            reason = readOnlyDisk;
            break;
        }
        // A folder closed to new files (chattr +i, its mode, its permissions)
        // still lets a file in it be rewritten in place; only a read-only
        // file system refuses both.
        if (c.command != Command::SaveAsNewName)
            GTEST_SKIP() << "no read-only file system (" << mount.failure()
                         << "), and a folder closed to new files lets its files be rewritten in place";
        if (test::runningAsRoot()) {
            immutable = std::make_unique<ImmutableAttribute>(work);
            if (!immutable->isSet())
                GTEST_SKIP() << "no read-only tmpfs (" << mount.failure() << ") and chattr +i failed ("
                             << immutable->failure() << ")";
        } else {
#ifdef Q_OS_WIN
            // Its read-only attribute stops nothing; its permissions do.
            immutable = std::make_unique<ImmutableAttribute>(work);
            if (!immutable->isSet())
                GTEST_SKIP() << "no folder closed to new files: " << immutable->failure();
#else
            mode = std::make_unique<ReadOnlyMode>(work);
            ASSERT_TRUE(mode->isSet());
#endif
        }
        break;
    case Block::FullDisk:
        reason = QStringLiteral("ディスクの空き容量が足りません。");
        if (mount.mounted()) {
            ASSERT_TRUE(mount.fill(QStringLiteral("filler"))) << mount.failure();
        } else if (!test::runningAsRoot() && c.command != Command::SaveAsNewName && QFileInfo::exists("/dev/full")) {
            // Without a file system of our own, the target leads to the device
            // whose every write fails for lack of space: the writer writes into
            // a device where it stands, and the disk is full. The open
            // document's name now leads elsewhere than the file it read, so
            // its save first asks whether to overwrite what another program
            // changed.
            ASSERT_TRUE(QFile::remove(target));
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), target));
            changedOnDisk = c.command == Command::Save;
        } else {
            GTEST_SKIP() << "no full file system to be had: " << mount.failure()
                         << (test::runningAsRoot() ? "" : "; /dev/full gives no folder to create a new file in");
        }
        break;
    }
    // Root and an ordinary user are stopped in other ways; a failure says which.
    SCOPED_TRACE(test::runningAsRoot() ? "as root: a tmpfs of the test's own (full or read-only), or chattr +i"
                                       : "as an ordinary user: file modes, or a link to /dev/full");
    const test::FolderSnapshot before = test::snapshot(work);

    std::size_t boxes = 1;
    switch (c.command) {
    case Command::Save:
        if (changedOnDisk) {
            platform.boxAnswers = {MsgResult::Yes};
            boxes = 2;
        }
        form->MENU_FILE_FILE_Click(1);
        if (changedOnDisk) {
            EXPECT_EQ(platform.boxes.front().text,
                      target + QStringLiteral("\r\n\r\nこのファイルは、読み込んだ後にほかのプログラムによって"
                                              "変更されています。\r\n上書きしてもいいですか？"));
        }
        break;
    case Command::SaveAsNewName:
        platform.saveAnswers = {fresh};
        form->MENU_FILE_FILE_Click(2);
        break;
    case Command::SaveAsOverExisting:
        platform.saveAnswers = {other};
        platform.boxAnswers = {MsgResult::Yes};
        form->MENU_FILE_FILE_Click(2);
        boxes = 2;  // the overwrite question first
        break;
    }

    expectWarningLast(target, test::kWriteFailed);
    EXPECT_EQ(platform.boxes.back().text, target + QStringLiteral("\r\n\r\n") + test::kWriteFailed + reason);
    EXPECT_EQ(platform.boxes.size(), boxes);
    EXPECT_EQ(test::snapshot(work), before);
    // The window still holds the document as it was read, under its old path.
    EXPECT_EQ(form->documentPath(), document);
    EXPECT_EQ(form->windowTitle(), document + QStringLiteral(" - ") + test::kBase);
    EXPECT_EQ(form->documentText(), text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFaults,
    ::testing::Values(SaveFault{"read_only_file_save", Block::ReadOnlyFile, Command::Save},
                      SaveFault{"read_only_file_save_as_over_it", Block::ReadOnlyFile, Command::SaveAsOverExisting},
                      SaveFault{"read_only_folder_save", Block::ReadOnlyFolder, Command::Save},
                      SaveFault{"read_only_folder_save_as_new_name", Block::ReadOnlyFolder, Command::SaveAsNewName},
                      SaveFault{"read_only_folder_save_as_over_a_file", Block::ReadOnlyFolder,
                                Command::SaveAsOverExisting},
                      SaveFault{"full_disk_save", Block::FullDisk, Command::Save},
                      SaveFault{"full_disk_save_as_new_name", Block::FullDisk, Command::SaveAsNewName},
                      SaveFault{"full_disk_save_as_over_a_file", Block::FullDisk, Command::SaveAsOverExisting}),
    [](const ::testing::TestParamInfo<SaveFault>& info) { return std::string(info.param.name); });

// The page is written at every start. A preview.html that is a link or a
// second name of another file (a folder unpacked from an archive can carry
// one) once had the start-up write the page through it: into color.ini
// itself, without any save, or into a file outside the folder.
struct PageNameCase {
    const char* name;
    // Makes folder/preview.html; outside is a file beside the program folder.
    std::function<bool(const QString& folder, const QString& outside)> make;
};

void PrintTo(const PageNameCase& c, std::ostream* os)
{
    *os << c.name;
}

bool hardLink(const QString& file, const QString& name)
{
#ifdef Q_OS_WIN
    return CreateHardLinkW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(name).utf16()),
                           reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(file).utf16()), nullptr);
#else
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0;
#endif
}

class PreviewPageName : public FaultFlow, public ::testing::WithParamInterface<PageNameCase> {};

TEST_P(PreviewPageName, IsReplacedAtStartUpAndNothingIsWrittenThroughIt)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "links of this kind are made otherwise on Windows";
#else
    const QByteArray scheme = test::cp932Lines(kLoose);
    const QString document = folder.write(QStringLiteral("color.ini"), scheme);
    const QString outside = folder.path() + QStringLiteral("-outside.html");
    test::writeBytes(outside, "outside, keep me");
    const QString page = folder.file(QStringLiteral("preview.html"));
    ASSERT_TRUE(GetParam().make(folder.path(), outside));

    folder.write(QStringLiteral("color.txt"), test::readBytes(test::shippedFile(QStringLiteral("color.txt"))));
    form = std::make_unique<Form1>(platform, folder.path());
    form->Form_Load();

    EXPECT_EQ(form->documentPath(), document);
    EXPECT_TRUE(platform.boxes.empty()) << platform.boxes.front().text.toStdString();
    EXPECT_EQ(test::readBytes(document), scheme);
    EXPECT_EQ(test::readBytes(outside), QByteArray("outside, keep me"));
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral(".new")));
    EXPECT_FALSE(QFileInfo(page).isSymLink());
    EXPECT_TRUE(test::readBytes(page).startsWith("<html>"));
    QFile::remove(outside);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Links, PreviewPageName,
    ::testing::Values(
        PageNameCase{"hard_link_to_the_scheme",
                     [](const QString& folder, const QString&) {
                         return hardLink(folder + QStringLiteral("/color.ini"), folder + QStringLiteral("/preview.html"));
                     }},
        PageNameCase{"symbolic_link_to_the_scheme",
                     [](const QString& folder, const QString&) {
                         return QFile::link(QStringLiteral("color.ini"), folder + QStringLiteral("/preview.html"));
                     }},
        PageNameCase{"symbolic_link_out_of_the_folder",
                     [](const QString& folder, const QString& outside) {
                         return QFile::link(outside, folder + QStringLiteral("/preview.html"));
                     }},
        PageNameCase{"dangling_symbolic_link", [](const QString& folder, const QString& outside) {
                         return QFile::link(outside + QStringLiteral(".new"), folder + QStringLiteral("/preview.html"));
                     }}),
    [](const ::testing::TestParamInfo<PageNameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinctora
