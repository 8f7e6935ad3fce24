// Files that are not what the dialog promised when the program reads them: a
// color.ini that vanished, one that is a folder, a pipe or a device; and a
// symbolic link that a save must write through.
#include "faultfixture.h"

#include "core/text/cp932.h"
#include "files/textfile.h"
#include "gui/platform/platform.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace tinctora {
namespace {

using test::FaultFlow;

// The Japanese comment line matters: its bytes differ between UTF-8 and CP932, so kScheme.toUtf8()
// further down is a real UTF-8 file and not plain ASCII that both encodings share. Line ends are
// LF here, and the helpers that write the text to disk turn it into bytes.
const QString kScheme = test::kHeader + QStringLiteral("// レス本文\nRES_BG=0xF00F\nRES_TEXT = 0xF8F8\n");

// The full text of the box. A missing file gets its own sentence without the kReadFailed lead that
// the folder, pipe and device cases expect.
QString missingBox(const QString& path)
{
    return displayPath(path) + QStringLiteral("\r\n\r\nファイルが見つかりません。");
}

// Runs once, at the first event pump: the moment between a dialog's answer and the read.
std::function<void()> once(std::function<void()> action)
{
    // std::function copies its closure, so the flag sits behind a shared_ptr: copies of the hook
    // then share one flag, and the action cannot run once per copy. It also lets the non-mutable
    // lambda change the value.
    auto done = std::make_shared<bool>(false);
    return [action = std::move(action), done] {
        // The flag is set before the action runs, so an action that pumps events itself would not
        // start a second time.
        if (!*done) {
            *done = true;
            action();
        }
    };
}

class ReadFaults : public FaultFlow {};

TEST_F(ReadFaults, ColorIniThatVanishedAfterTheOpenDialogIsReportedAndNoDocumentStays)
{
    const QString first = folder.writeLines(QStringLiteral("first.ini"), kScheme);
    const QString gone = folder.writeLines(QStringLiteral("gone.ini"), kScheme);
    start();
    // A document is open first, so that the failed read has something to clear. The hook is set
    // only after this, or the pumps of this first open could use it up.
    ASSERT_TRUE(open(first));

    // A failed ASSERT inside the lambda records a fatal failure but returns from the lambda alone;
    // the test body goes on.
    platform.onPump = once([gone] { ASSERT_TRUE(QFile::remove(gone)); });
    platform.openAnswers = {gone};
    form->MENU_FILE_FILE_Click(0);

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, missingBox(gone));
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::Exclamation);
    // The failed open leaves the form empty: it neither keeps first.ini nor takes the path of
    // gone.ini, and the title falls back to the bare base text.
    EXPECT_TRUE(form->documentPath().isEmpty());
    EXPECT_EQ(form->windowTitle(), test::kBase);
    EXPECT_EQ(test::readBytes(first), test::cp932Lines(kScheme));
    EXPECT_FALSE(platform.busy);
}

TEST_F(ReadFaults, ColorIniThatVanishedDuringStartUpIsReportedThenTheOpenDialogFollows)
{
    folder.write(QStringLiteral("color.txt"), test::readBytes(test::shippedFile(QStringLiteral("color.txt"))));
    const QString path = folder.writeLines(QStringLiteral("color.ini"), kScheme);
    // Form_Load itself reads the color.ini in the folder given to the form, so the hook and the
    // dialog answer have to be in place before that call.
    platform.onPump = once([path] { ASSERT_TRUE(QFile::remove(path)); });
    // The empty path answers the open dialog that follows the warning, so the form ends up with no
    // document and no items.
    platform.openAnswers = {QString()};
    form = std::make_unique<Form1>(platform, folder.path());
    form->Form_Load();

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, missingBox(path));
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].kind, test::ScriptedPlatform::Dialog::Open);
    EXPECT_TRUE(form->documentPath().isEmpty());
    EXPECT_TRUE(form->itemEntries().isEmpty());
}

TEST_F(ReadFaults, ColorIniThatIsAFolderIsRefusedAndTheFolderStays)
{
    const QString path = folder.writeLines(QStringLiteral("color.ini"), kScheme);
    const QString inside = test::inFolder(path, QStringLiteral("keep.txt"));
    start();
    // Replaced by a folder between the dialog and the read.
    platform.onPump = once([path, inside] {
        // The file has to go first, because mkdir fails while another entry has that name.
        // keep.txt then serves as proof that the refusal leaves the contents of the folder alone.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkdir(path));
        test::writeBytes(inside, "inside");
    });
    platform.openAnswers = {path};
    form->MENU_FILE_FILE_Click(0);

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              displayPath(path) + QStringLiteral("\r\n\r\n") + test::kReadFailed + QStringLiteral("ファイルではなくフォルダーです。"));
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::Exclamation);
    EXPECT_TRUE(form->documentPath().isEmpty());
    EXPECT_EQ(test::readBytes(inside), QByteArray("inside"));
}

TEST_F(ReadFaults, SaveOntoAPathThatBecameAFolderKeepsTheFolder)
{
    const QString path = folder.writeLines(QStringLiteral("color.ini"), kScheme);
    start();
    ASSERT_TRUE(open(path));
    // The swap can be done directly here, without the pump hook, since the document is already
    // loaded and the next access to the path is the save.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    const QString inside = test::inFolder(path, QStringLiteral("keep.txt"));
    test::writeBytes(inside, "inside");
    // Taken after the swap and before the save, so that the comparison at the end also catches a
    // temporary file left behind by the failed write.
    const test::FolderSnapshot before = test::snapshot(folder.path());
    // The file is no longer what was read: the save asks, and is told to go on.
    platform.boxAnswers = {MsgResult::Yes};

    form->MENU_FILE_FILE_Click(1);

    expectWarningLast(path, test::kWriteFailed);
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::YesNoQuestion);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(test::snapshot(folder.path()), before);
    // Unlike a failed open, a failed save keeps the document and its path, so the edits are not
    // lost with it.
    EXPECT_EQ(form->documentPath(), path);
}

// A pipe would block the open until someone writes to it; /dev/zero never ends.
class NotARegularFile : public FaultFlow, public ::testing::WithParamInterface<const char*> {
protected:
    // Turns the parameter into a path to open. An empty result means that the platform cannot
    // provide this kind, and the caller has to skip.
    QString make()
    {
        // The parameter is a const char*, and comparing it with == directly would compare
        // addresses, hence the string_view.
        if (std::string_view(GetParam()) == "pipe") {
#ifdef Q_OS_WIN
            return QString();  // Windows makes no pipe in a folder
#else
            const QString path = folder.file(QStringLiteral("color.ini"));
            // ASSERT_EQ would not compile here, since it returns without a value and this function
            // returns a QString.
            EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
            return path;
#endif
        }
        return QStringLiteral("/dev/zero");
    }
};

TEST_P(NotARegularFile, IsRefusedByTheOpenCommand)
{
    start();
    // Made after start(), so that start() runs without a pipe named color.ini in the folder.
    const QString path = make();
    if (path.isEmpty())
        GTEST_SKIP() << "Windows has no pipe that lives in a folder";
    // This looks up the entry without opening it, so a pipe does not block the test here.
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << path.toStdString() << " is not there";
    platform.openAnswers = {path};
    form->MENU_FILE_FILE_Click(0);

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              displayPath(path) + QStringLiteral("\r\n\r\n") + test::kReadFailed + QStringLiteral("通常のファイルではありません。"));
    EXPECT_TRUE(form->documentPath().isEmpty());
    EXPECT_FALSE(platform.busy);
}

// The parameter doubles as the test name suffix, where GoogleTest accepts only letters, digits and
// underscores; hence "dev_zero" and not the path.
INSTANTIATE_TEST_SUITE_P(Kinds, NotARegularFile, ::testing::Values("pipe", "dev_zero"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(ReadFaults, SaveOntoAPathThatBecameAPipeKeepsThePipe)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has no pipe that lives in a folder";
#else
    const QString path = folder.writeLines(QStringLiteral("color.ini"), kScheme);
    start();
    ASSERT_TRUE(open(path));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    // The file is no longer what was read: the save asks, and is told to go on.
    platform.boxAnswers = {MsgResult::Yes};

    form->MENU_FILE_FILE_Click(1);

    expectWarningLast(path, test::kWriteFailed);
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::YesNoQuestion);
    struct stat info {};
    // lstat examines the entry itself and does not open it, which could block on a pipe. A save
    // that put a regular file in place of the pipe would fail the S_ISFIFO check.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
#endif
}

// ---- the reason a file is refused, in the user's words

struct Refusal {
    const char* name;
    bool conversionSource;  // else opened as a color.ini
    QString fileName;
    QByteArray bytes;       // empty: no file is made
    QString reason;         // the box after the path and the empty line
};

// GoogleTest finds this overload through the namespace of Refusal. Without it, a failure would
// print the parameter as raw bytes.
void PrintTo(const Refusal& c, std::ostream* os)
{
    *os << c.name;
}

const QString kUtf8 = QStringLiteral("UTF-8で書かれたファイルです。Shift_JIS(CP932)のファイルではないため、読み込みを中止しました。");

class ReadRefusals : public FaultFlow, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ReadRefusals, NameTheTrueReason)
{
    const Refusal& c = GetParam();
    const QString path = folder.file(c.fileName);
    if (!c.bytes.isEmpty())
        test::writeBytes(path, c.bytes);
    start();
    if (c.conversionSource) {
        // The conversion asks two questions before it reads the source, then takes the source from
        // the open dialog and the new file from the save dialog.
        platform.boxAnswers = {MsgResult::Yes, MsgResult::Yes};
        platform.openAnswers = {path};
        platform.saveAnswers = {folder.file(QStringLiteral("new.ini"))};
        form->MENU_FILE_FILE_Click(4);
    } else {
        platform.openAnswers = {path};
        form->MENU_FILE_FILE_Click(0);
    }

    ASSERT_FALSE(platform.boxes.empty());
    // Only the last box is compared, because the conversion cases show their questions first.
    EXPECT_EQ(platform.boxes.back().text, displayPath(path) + QStringLiteral("\r\n\r\n") + c.reason);
    EXPECT_EQ(platform.boxes.back().style, MsgStyle::Exclamation);
    EXPECT_TRUE(form->documentPath().isEmpty());
    // A refused source must not leave a half-made target. In the cases that only open a file this
    // holds trivially.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("new.ini"))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRefusals,
    ::testing::Values(
        // Once "not found".
        Refusal{"a_name_over_the_system_limit", false, QString(300, u'a') + QStringLiteral(".ini"), {},
                test::kReadFailed + QStringLiteral("ファイル名またはパスが長すぎます。")},
        Refusal{"utf8", false, QStringLiteral("color.ini"), kScheme.toUtf8(), kUtf8},
        Refusal{"utf8_with_a_byte_order_mark", false, QStringLiteral("color.ini"), QByteArray("\xEF\xBB\xBF// a\r\n"),
                kUtf8},
        // A source is only read: nothing may speak of saving it.
        Refusal{"utf8_conversion_source", true, QStringLiteral("old.ini"), QByteArray("\xEF\xBB\xBF// a\r\n"), kUtf8},
        Refusal{"conversion_source_that_is_not_cp932", true, QStringLiteral("old.ini"),
                QByteArray("// o\r\n// o\r\n// \x80\r\n"),
                QStringLiteral("3行目: Shift_JIS(CP932)の文字として読めないバイトがあります。\r\n読み込みを中止しました。")}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// ---- a symbolic link saved through

enum class LinkCommand { Save, SaveAsOverTheLink };

class LinkSaves : public FaultFlow, public ::testing::WithParamInterface<LinkCommand> {};

TEST_P(LinkSaves, KeepTheLinkAndWriteItsTargetWithItsPermissions)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "symbolic links need a privilege on Windows, and it has no file modes to keep";
#endif
    namespace fs = std::filesystem;
    const QString real = test::inFolder(folder.file(QStringLiteral("schemes")), QStringLiteral("night.ini"));
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("schemes"))));
    test::writeBytes(real, test::cp932Lines(kScheme));
    // A new file usually gets 0644 under the common umask 022, so 0640 shows whether the save kept
    // the mode of the target or made a file with default permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    const QString link = folder.file(QStringLiteral("color.ini"));
    const fs::path linkPath(QFile::encodeName(link).toStdString());
    // The target is relative and resolves against the folder of the link, not the working
    // directory.
    fs::create_symlink("schemes/night.ini", linkPath);

    start();
    // Save opens the document through the link itself. The other command starts from a separate
    // start.ini, which is written in that case alone and is therefore added to the wanted names
    // below.
    const QString opened = GetParam() == LinkCommand::Save ? link : folder.writeLines(QStringLiteral("start.ini"), kScheme);
    ASSERT_TRUE(open(opened));
    // A change, so that the save writes other bytes than the target holds.
    platform.inputAnswers = {QStringLiteral("0F0")};
    form->cmdCOLOR_Click(1);
    // If the text still matched the target, the byte comparison below would pass even when nothing
    // had been written.
    ASSERT_NE(form->documentText(), cp932::decode(test::readBytes(real).toStdString()).value());
    platform.boxes.clear();

    if (GetParam() == LinkCommand::Save) {
        form->MENU_FILE_FILE_Click(1);
        // Plain Save shows just the notice that it saved; Save As onto the existing link asks
        // first, which makes two boxes.
        ASSERT_EQ(platform.boxes.size(), 1u);
    } else {
        platform.saveAnswers = {link};
        platform.boxAnswers = {MsgResult::Yes};
        form->MENU_FILE_FILE_Click(2);
        ASSERT_EQ(platform.boxes.size(), 2u);
    }
    EXPECT_EQ(platform.boxes.back().text, QStringLiteral("保存しました。\r\n\r\n") + link);
    EXPECT_EQ(form->documentPath(), link);

    // is_symlink does not follow the link, so a save that renamed a new regular file over it would
    // fail here.
    EXPECT_TRUE(fs::is_symlink(linkPath));
    EXPECT_EQ(fs::read_symlink(linkPath), fs::path("schemes/night.ini"));
    const auto expected = cp932::encode(form->documentText());
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(test::readBytes(real), QByteArray::fromStdString(*expected));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
    // The mask drops the file type bits: a regular file with st_mode 0100640 leaves 0640.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Nothing else was created beside the link or the target.
    QStringList names;
    for (const auto& [name, bytes] : test::snapshot(folder.path()))
        names << name;
    QStringList wanted{QStringLiteral("color.ini"), QStringLiteral("color.txt"), QStringLiteral("preview.html"),
                       QStringLiteral("schemes"), QStringLiteral("schemes/night.ini")};
    if (GetParam() == LinkCommand::SaveAsOverTheLink)
        wanted << QStringLiteral("start.ini");
    // Only the wanted list is sorted, so the comparison relies on the snapshot yielding its names
    // in sorted order.
    wanted.sort();
    EXPECT_EQ(names, wanted);
}

INSTANTIATE_TEST_SUITE_P(Commands, LinkSaves, ::testing::Values(LinkCommand::Save, LinkCommand::SaveAsOverTheLink),
                         [](const ::testing::TestParamInfo<LinkCommand>& info) {
                             return std::string(info.param == LinkCommand::Save ? "save" : "save_as_over_the_link");
                         });

}  // namespace
}  // namespace tinctora
