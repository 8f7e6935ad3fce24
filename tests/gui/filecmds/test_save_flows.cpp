// Save and save as on a started window.
#include "gui/filecmds/filedialogs.h"
#include "gui/platform/platform.h"
#include "support/flowfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

using test::cp932Lines;
using test::FormFlow;
using test::ImmutableFile;
using test::kBase;
using test::kSep;
using test::readBytes;

using test::kHeader;

// As the user wrote it: spaces the format ignores, a comment with its own
// spaces, and no line end after the last line.
const QString kLoose = kHeader + QStringLiteral("//  レス  本文\nRES_BG=0xF00F\n  RES_TEXT =  0x F8F8");
// What a save makes of kLoose: "RES_BG=0xF00F" gets spaces around the equals sign, "  RES_TEXT =
// 0x F8F8" loses its indent and the space inside the number, and the last line gets its line end.
// The comment line keeps its own spaces.
const QByteArray kNormalised =
    cp932Lines(kHeader + QStringLiteral("//  レス  本文\nRES_BG = 0xF00F\nRES_TEXT = 0xF8F8\n"));

// Expected texts are spelled out here in full, path included, so a test that compares with them
// also checks which file the box names.
QString savedBox(const QString& path)
{
    return QStringLiteral("保存しました。\r\n\r\n") + path;
}

QString overwriteBox(const QString& path)
{
    return path + QStringLiteral("\r\n\r\nは既に存在します。\r\n上書きしてもいいですか？");
}

const QString kOverwriteTitle = QStringLiteral("Tinctora - 上書き確認");
// Names color.ini, so it fits as long as the document is the one a started window loads from the
// program folder.
const QString kSaveAsTitle = QStringLiteral("color.iniに名前を付けて保存 - ") + kBase;

class SaveFlow : public FormFlow {};

// Without a document both commands return before any dialog, box or write. The folder listing is
// taken before and after, so a stray file under any ordinary name would show.
TEST_F(SaveFlow, NoDocumentMeansNoDialogNoBoxNoFile)
{
    start(QString());
    ASSERT_TRUE(form->documentPath().isEmpty());
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    form->MENU_FILE_FILE_Click(1);
    form->MENU_FILE_FILE_Click(2);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(form->windowTitle(), kBase);
}

TEST_F(SaveFlow, WritesTheNormalisedDocumentAndConfirms)
{
    // The loose text is loaded so that the saved bytes differ from the loaded ones; a save that
    // wrote nothing would fail the comparison with kNormalised.
    start(kLoose);
    const QString path = folder.file(QStringLiteral("color.ini"));
    ASSERT_EQ(form->documentPath(), path);
    form->MENU_FILE_FILE_Click(1);
    EXPECT_EQ(readBytes(path), kNormalised);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, savedBox(path));
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::Information);
    EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Tinctora"));
    // The caption carries the path again once the save is over.
    EXPECT_EQ(form->windowTitle(), path + QStringLiteral(" - ") + kBase);
    // The pointer is back before the box appears.
    EXPECT_EQ(platform.log, (QStringList{"busy", "idle", "box"}));
    EXPECT_TRUE(platform.dialogs.empty());
}

// The menu items and the buttons run the same commands.
TEST_F(SaveFlow, MenuItemAndButtonBothSave)
{
    start(kLoose);
    // The widgets are looked up by object name. The index in the menu item's name is the number
    // MENU_FILE_FILE_Click takes: 1 saves, 2 saves as.
    auto* item = form->findChild<QAction*>(QStringLiteral("MENU_FILE_FILE(1)"));
    auto* button = form->findChild<QPushButton*>(QStringLiteral("cmdSAVE"));
    ASSERT_TRUE(item && button);
    item->trigger();
    // The second save finds the bytes the first one wrote, so it brings no question, just a second
    // confirmation.
    button->click();
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text, savedBox(form->documentPath()));

    // Both save as dialogs are cancelled; that each one opened under the right title is enough to
    // tell which command ran.
    platform.saveAnswers = {QString()};
    form->findChild<QPushButton*>(QStringLiteral("cmdSAVEAS"))->click();
    platform.saveAnswers = {QString()};
    form->findChild<QAction*>(QStringLiteral("MENU_FILE_FILE(2)"))->trigger();
    ASSERT_EQ(platform.dialogs.size(), 2u);
    EXPECT_EQ(platform.dialogs[0].title, kSaveAsTitle);
    EXPECT_EQ(platform.dialogs[1].title, kSaveAsTitle);
}

// One name typed into the save as dialog and the file it must lead to. Both names are relative to
// the subfolder: "scheme" typed for "my.colors" has to appear as my.colors/scheme.ini.
struct SaveAsCase {
    const char* name;
    const char* subfolder;  // created in the program folder
    QString typed;          // the name typed into the dialog
    QString written;        // the file that must appear
};

// GoogleTest finds this by argument type and prints the case's name in failure messages, in place
// of a dump of the struct's bytes.
void PrintTo(const SaveAsCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveAsTable : public FormFlow, public ::testing::WithParamInterface<SaveAsCase> {};

TEST_P(SaveAsTable, WritesThePathTheNameLeadsTo)
{
    const SaveAsCase& c = GetParam();
    start(kLoose);
    const QString original = form->documentPath();
    // The returned path ends in a separator, so names are appended to it directly.
    const QString dir = makeFolder(QString::fromUtf8(c.subfolder));
    platform.saveAnswers = {dir + c.typed};
    form->MENU_FILE_FILE_Click(2);

    ASSERT_EQ(platform.dialogs.size(), 1u);
    const auto& dialog = platform.dialogs[0];
    EXPECT_EQ(dialog.kind, test::ScriptedPlatform::Dialog::Save);
    EXPECT_EQ(dialog.title, kSaveAsTitle);
    EXPECT_EQ(dialog.filter, fileFilter());
    // The dialog starts from the program folder and color.ini, where the document lies, whatever
    // folder the case then answers with.
    EXPECT_EQ(dialog.folder, appDir());
    EXPECT_EQ(dialog.text, QStringLiteral("color.ini"));

    const QString written = dir + c.written;
    // Read from the expected path, not from documentPath, so a wrong extension fails here even if
    // the window agrees with itself.
    EXPECT_EQ(readBytes(written), kNormalised);
    EXPECT_EQ(form->documentPath(), written);
    EXPECT_EQ(form->windowTitle(), written + QStringLiteral(" - ") + kBase);
    ASSERT_EQ(platform.boxes.size(), 1u) << "no overwrite question for a new file";
    EXPECT_EQ(platform.boxes[0].text, savedBox(written));
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::Information);
    // The old file is left as it was read.
    EXPECT_EQ(readBytes(original), cp932Lines(kLoose));
}

// A name whose last part has no dot gets .ini; one that has a dot is kept, as with scheme.v2. The
// generator returns the case name as the test's name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveAsTable,
    ::testing::Values(SaveAsCase{"no_extension_gets_ini", "plain", "scheme", "scheme.ini"},
                      // Only the file name counts: a "." in a folder name does not.
                      SaveAsCase{"dot_in_folder_gets_ini", "my.colors", "scheme", "scheme.ini"},
                      SaveAsCase{"hidden_folder_gets_ini", ".config", "scheme", "scheme.ini"},
                      SaveAsCase{"dotted_name_kept", "plain", "scheme.v2", "scheme.v2"},
                      SaveAsCase{"ini_name_is_created", "plain", "new.ini", "new.ini"},
                      SaveAsCase{"other_extension_kept", "plain", "scheme.txt", "scheme.txt"},
                      SaveAsCase{"names_outside_cp932", "dossier é", "schème🎨", "schème🎨.ini"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the loop of dialog and question twice. The first answer, sub/other, becomes sub/other.ini,
// which exists; No brings the dialog back, the second answer names the same file in full, and Yes
// writes it. That makes two dialogs and three boxes, the last being the confirmation.
TEST_F(SaveFlow, ExistingFileNoReopensOnTheRefusedPathThenYesOverwrites)
{
    start(kLoose);
    const QString dir = makeFolder(QStringLiteral("sub"));
    const QString target = folder.write(QStringLiteral("sub/other.ini"), QByteArray("old bytes"));
    // Typed without extension: the question and the reopened dialog use the .ini name.
    platform.saveAnswers = {dir + QStringLiteral("other"), target};
    platform.boxAnswers = {MsgResult::No, MsgResult::Yes};
    form->MENU_FILE_FILE_Click(2);

    ASSERT_EQ(platform.dialogs.size(), 2u);
    // The reopened dialog starts from the refused path, not from the program folder as the first
    // one does.
    EXPECT_EQ(platform.dialogs[1].folder, dir);
    EXPECT_EQ(platform.dialogs[1].text, QStringLiteral("other.ini"));
    EXPECT_EQ(platform.dialogs[1].title, kSaveAsTitle);
    ASSERT_EQ(platform.boxes.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(platform.boxes[i].text, overwriteBox(target));
        EXPECT_EQ(platform.boxes[i].style, MsgStyle::YesNoCancelExclamation);
        EXPECT_EQ(platform.boxes[i].title, kOverwriteTitle);
    }
    EXPECT_EQ(platform.boxes[2].text, savedBox(target));
    EXPECT_EQ(readBytes(target), kNormalised);
    EXPECT_EQ(form->documentPath(), target);
}

// Cancel, and closing the box (which answers like Cancel), write nothing.
class OverwriteRefused : public FormFlow, public ::testing::WithParamInterface<int> {};

// The parameter is the answer to the overwrite question. Ok is not a button of a Yes, No and
// Cancel box, and it must end the command just as Cancel does.
TEST_P(OverwriteRefused, WritesNothingAndKeepsTheDocumentPath)
{
    start(kLoose);
    const QString original = form->documentPath();
    const QString caption = form->windowTitle();
    const QString target = folder.write(QStringLiteral("other.ini"), QByteArray("old bytes"));
    platform.saveAnswers = {target};
    platform.boxAnswers = {GetParam()};
    form->MENU_FILE_FILE_Click(2);
    EXPECT_EQ(readBytes(target), QByteArray("old bytes"));
    EXPECT_EQ(form->documentPath(), original);
    EXPECT_EQ(form->windowTitle(), caption);
    // One box and one dialog: unlike No, these answers do not open the dialog again.
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.dialogs.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, OverwriteRefused, ::testing::Values(MsgResult::Cancel, MsgResult::Ok));

// The file must still hold the loose text as loaded, so a cancelled save as does not fall back to
// a plain save.
TEST_F(SaveFlow, CancelledDialogChangesNothing)
{
    start(kLoose);
    const QString original = form->documentPath();
    platform.saveAnswers = {QString()};
    form->MENU_FILE_FILE_Click(2);
    EXPECT_EQ(form->documentPath(), original);
    EXPECT_EQ(form->windowTitle(), original + QStringLiteral(" - ") + kBase);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(readBytes(original), cp932Lines(kLoose));
}

// Checks the last box, so it works whether or not a question came before the warning. Its ASSERT
// leaves just this helper, not the test that called it.
void expectWriteWarning(const test::ScriptedPlatform& platform, const QString& path)
{
    ASSERT_FALSE(platform.boxes.empty());
    const auto& box = platform.boxes.back();
    EXPECT_EQ(box.style, MsgStyle::Exclamation);
    const QString head = path + QStringLiteral("\r\n\r\nファイルに書き込めませんでした。\r\n理由: ");
    EXPECT_TRUE(box.text.startsWith(head)) << box.text.toStdString();
    // The reason comes from the system and its wording varies, so the test asks just that some
    // text follows the head.
    EXPECT_GT(box.text.size(), head.size()) << "the system's reason is missing";
    // Looks through all the boxes, since a confirmation shown before the warning would be as wrong
    // as one after it.
    for (const auto& b : platform.boxes)
        EXPECT_FALSE(b.text.startsWith(QStringLiteral("保存しました。")));
}

TEST_F(SaveFlow, UnwritableFileKeepsItsBytesAndIsNotReportedSaved)
{
    start(kLoose);
    const QString path = form->documentPath();
    // The immutable flag stops root too, which a read-only file mode would not; the tests may run
    // as root.
    ImmutableFile locked(path);
    if (!locked.isSet())
        GTEST_SKIP() << "chattr +i does not work here, and as root no file mode stops a write";
    form->MENU_FILE_FILE_Click(1);
    expectWriteWarning(platform, path);
    EXPECT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(readBytes(path), cp932Lines(kLoose));
    EXPECT_EQ(form->windowTitle(), path + QStringLiteral(" - ") + kBase);
    // The busy pointer must be taken back on the failing path as well, not just after a successful
    // write.
    EXPECT_FALSE(platform.busy);
}

// The target exists, so the overwrite question comes first and the warning second. The failed
// write must not leave the window on the new path, or the next save would go to a file that never
// took the document.
TEST_F(SaveFlow, SaveAsOntoAnUnwritableFileGoesBackToTheOldPath)
{
    start(kLoose);
    const QString original = form->documentPath();
    const QString target = folder.write(QStringLiteral("locked.ini"), QByteArray("keep me"));
    ImmutableFile locked(target);
    if (!locked.isSet())
        GTEST_SKIP() << "chattr +i does not work here, and as root no file mode stops a write";
    platform.saveAnswers = {target};
    platform.boxAnswers = {MsgResult::Yes};
    form->MENU_FILE_FILE_Click(2);
    ASSERT_EQ(platform.boxes.size(), 2u);
    expectWriteWarning(platform, target);
    EXPECT_EQ(readBytes(target), QByteArray("keep me"));
    EXPECT_EQ(form->documentPath(), original);
    EXPECT_EQ(form->windowTitle(), original + QStringLiteral(" - ") + kBase);
}

// A folder in the way stops the write for every user, root included.
TEST_F(SaveFlow, SaveAsOntoAFolderGoesBackToTheOldPath)
{
    start(kLoose);
    const QString original = form->documentPath();
    // The folder bears the name of the wanted file. makeFolder's path ends in a separator, which
    // chopped(1) below takes off to give the path a user would choose.
    const QString target = makeFolder(QStringLiteral("taken.ini"));
    platform.saveAnswers = {target.chopped(1)};
    platform.boxAnswers = {MsgResult::Yes};
    form->MENU_FILE_FILE_Click(2);
    // A folder counts as existing, so it is asked about like a file, and the write fails after the
    // Yes.
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, overwriteBox(target.chopped(1)));
    expectWriteWarning(platform, target.chopped(1));
    EXPECT_EQ(form->documentPath(), original);
    EXPECT_EQ(form->windowTitle(), original + QStringLiteral(" - ") + kBase);
    EXPECT_FALSE(platform.busy);
}

// While the warning of a failed save is up, the caption names the document
// as it stands, not the write that failed: a save onto its own file (which a
// folder took the place of) and a save as onto a folder.
class FailedSaveCaption : public SaveFlow, public ::testing::WithParamInterface<int> {};

// The parameter is the menu index, 1 for save and 2 for save as. Each way leads to exactly two
// boxes, a question answered Yes and then the warning.
TEST_P(FailedSaveCaption, ShowsTheDocumentUnderTheWarning)
{
    const int command = GetParam();
    start(kLoose);
    const QString path = form->documentPath();
    const QString caption = path + QStringLiteral(" - ") + kBase;
    QString target = path;
    if (command == 1) {
        // The file has to go first, as a folder cannot be created under a name still in use.
        ASSERT_TRUE(QFile::remove(path));
        makeFolder(QStringLiteral("color.ini"));
        platform.boxAnswers = {MsgResult::Yes};  // it changed on disk: replace it
    } else {
        // This target differs from the document's path, so a caption that had already moved on to
        // the new name would be caught.
        target = makeFolder(QStringLiteral("taken.ini")).chopped(1);
        platform.saveAnswers = {target};
        platform.boxAnswers = {MsgResult::Yes};  // it exists: replace it
    }
    form->MENU_FILE_FILE_Click(command);
    ASSERT_EQ(platform.boxes.size(), 2u);
    expectWriteWarning(platform, target);
    // ownerCaption is the window's title as recorded with the box, so it shows what the user sees
    // under the warning. The windowTitle check after it covers the state once the command is over.
    EXPECT_EQ(platform.boxes.back().ownerCaption, caption);
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(form->documentPath(), path);
}

INSTANTIATE_TEST_SUITE_P(Commands, FailedSaveCaption, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "save" : "save_as"; });

// ---- a file that another program wrote after the load

QString changedOnDiskBox(const QString& path)
{
    return path + QStringLiteral("\r\n\r\nこのファイルは、読み込んだ後にほかのプログラムによって変更されています。"
                                 "\r\n上書きしてもいいですか？");
}

// What the other program does to the file between the load, or the first save, and the save under
// test.
enum class Meddling { None, OtherBytes, SameBytes, Removed };

// asks and writes are the outcome expected. The cases that expect no question still carry the
// answer No, so a question that came anyway would also stop the write.
struct ChangedOnDiskCase {
    const char* name;
    bool savedFirst;  // the document saved once before the other program came
    Meddling meddling;
    int answer;       // to the question, when it comes
    bool asks;
    bool writes;
};

void PrintTo(const ChangedOnDiskCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChangedOnDisk : public FormFlow, public ::testing::WithParamInterface<ChangedOnDiskCase> {};

// Loads, saves once if the case says so, lets the other program act, then saves and compares the
// boxes and the file with what the case expects.
TEST_P(ChangedOnDisk, IsOverwrittenOnlyWhenTheUserSaysSo)
{
    const ChangedOnDiskCase& c = GetParam();
    start(kLoose);
    const QString path = form->documentPath();
    if (c.savedFirst) {
        form->MENU_FILE_FILE_Click(1);
        // From here on the file holds the normalised bytes, no longer the ones that were loaded.
        // The confirmation of this first save is cleared so that it does not count below.
        ASSERT_EQ(readBytes(path), kNormalised);
        platform.boxes.clear();
    }
    // Read after the optional save, so SameBytes puts back whichever version the window knows: the
    // loose text or the normalised one.
    const QByteArray onDisk = readBytes(path);
    const QByteArray theirs = cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF123\n"));
    switch (c.meddling) {
    case Meddling::None:
        break;
    case Meddling::OtherBytes:
        test::writeBytes(path, theirs);
        break;
    case Meddling::SameBytes:
        // Removing the file and writing it anew gives a new file with equal content. No question
        // may follow, so the comparison has to go by the bytes, not by the file's age or identity.
        ASSERT_TRUE(QFile::remove(path));
        test::writeBytes(path, onDisk);
        break;
    case Meddling::Removed:
        ASSERT_TRUE(QFile::remove(path));
        break;
    }
    // A removed file has nothing to read; its case is checked by absence further down.
    const QByteArray before = c.meddling == Meddling::Removed ? QByteArray() : readBytes(path);
    platform.boxAnswers = {c.answer};
    form->MENU_FILE_FILE_Click(1);

    QStringList shown;
    for (const auto& box : platform.boxes)
        shown << box.text;
    QStringList expected;
    if (c.asks)
        expected << changedOnDiskBox(path);
    if (c.writes)
        expected << savedBox(path);
    // Comparing whole lists checks the number of boxes and their order at once: the question, if
    // any, comes before the confirmation.
    EXPECT_EQ(shown, expected);
    if (c.asks) {
        EXPECT_EQ(platform.boxes[0].style, MsgStyle::YesNoQuestion);
        EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Tinctora"));
    }
    // After a refusal the file stays as the other program left it; in particular, a removed file
    // is not created again.
    if (c.writes)
        EXPECT_EQ(readBytes(path), kNormalised);
    else if (c.meddling == Meddling::Removed)
        EXPECT_FALSE(QFile::exists(path));
    else
        EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(form->windowTitle(), path + QStringLiteral(" - ") + kBase);
    EXPECT_FALSE(platform.busy);
}

// A removed file counts as changed: the save asks before it puts the file back. OtherBytes is run
// with and without an earlier save, so both the loaded and the saved bytes serve as the thing
// compared with.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedOnDisk,
    ::testing::Values(
        ChangedOnDiskCase{"untouched", false, Meddling::None, MsgResult::No, false, true},
        // What a save wrote is what the next save compares with: the
        // normalised bytes are not taken for another program's.
        ChangedOnDiskCase{"untouched_after_a_save", true, Meddling::None, MsgResult::No, false, true},
        ChangedOnDiskCase{"rewritten_with_the_same_bytes", false, Meddling::SameBytes, MsgResult::No, false, true},
        ChangedOnDiskCase{"other_bytes_no", false, Meddling::OtherBytes, MsgResult::No, true, false},
        ChangedOnDiskCase{"other_bytes_yes", false, Meddling::OtherBytes, MsgResult::Yes, true, true},
        ChangedOnDiskCase{"other_bytes_after_a_save_no", true, Meddling::OtherBytes, MsgResult::No, true, false},
        ChangedOnDiskCase{"other_bytes_after_a_save_yes", true, Meddling::OtherBytes, MsgResult::Yes, true, true},
        ChangedOnDiskCase{"removed_no", false, Meddling::Removed, MsgResult::No, true, false},
        ChangedOnDiskCase{"removed_yes", false, Meddling::Removed, MsgResult::Yes, true, true}),
    [](const ::testing::TestParamInfo<ChangedOnDiskCase>& info) { return std::string(info.param.name); });

// After save as, the file to compare with is the new one.
TEST_F(SaveFlow, AfterSaveAsTheNewFileIsCompared)
{
    start(kLoose);
    const QString original = form->documentPath();
    // No such file exists yet, so this save as passes without an overwrite question.
    const QString other = appDir() + QStringLiteral("other.ini");
    platform.saveAnswers = {other};
    form->MENU_FILE_FILE_Click(2);
    ASSERT_EQ(form->documentPath(), other);

    // The old file changed: it is no longer the document's.
    test::writeBytes(original, QByteArray("theirs"));
    platform.boxes.clear();
    // One box, the confirmation: the change to the old file must not raise a question here.
    form->MENU_FILE_FILE_Click(1);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, savedBox(other));

    // The new one changed.
    test::writeBytes(other, QByteArray("theirs"));
    platform.boxes.clear();
    platform.boxAnswers = {MsgResult::No};
    // The save above made the normalised bytes the ones to compare with, so "theirs" counts as a
    // change and the question comes. No leaves both files with the other program's bytes.
    form->MENU_FILE_FILE_Click(1);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, changedOnDiskBox(other));
    EXPECT_EQ(readBytes(other), QByteArray("theirs"));
    EXPECT_EQ(readBytes(original), QByteArray("theirs"));
}

// Save as onto the document's own file, changed on disk: after the overwrite
// box, the question of the save, since the other program's bytes are what
// the save as would replace.
class SaveAsOntoChangedFile : public SaveFlow, public ::testing::WithParamInterface<int> {};

// The parameter answers the second question; the overwrite box before it is answered Yes in both
// runs.
TEST_P(SaveAsOntoChangedFile, AsksAsTheSaveDoes)
{
    const int answer = GetParam();
    start(kLoose);
    const QString path = form->documentPath();
    test::writeBytes(path, QByteArray("theirs"));
    platform.saveAnswers = {path};
    // The answers are used up in the order the boxes appear, overwrite first and changed on disk
    // second.
    platform.boxAnswers = {MsgResult::Yes, answer};
    form->MENU_FILE_FILE_Click(2);
    QStringList expected{overwriteBox(path), changedOnDiskBox(path)};
    if (answer == MsgResult::Yes)
        expected << savedBox(path);
    QStringList shown;
    for (const auto& box : platform.boxes)
        shown << box.text;
    EXPECT_EQ(shown, expected);
    // Yes to the first box alone is not enough: with No to the second, the other program's bytes
    // stay.
    EXPECT_EQ(readBytes(path), answer == MsgResult::Yes ? kNormalised : QByteArray("theirs"));
    EXPECT_EQ(form->documentPath(), path);
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveAsOntoChangedFile, ::testing::Values(MsgResult::Yes, MsgResult::No),
                         [](const auto& info) { return info.param == MsgResult::Yes ? "yes" : "no"; });

// Save as onto an unchanged own file asks only the overwrite question.
TEST_F(SaveFlow, SaveAsOntoTheUnchangedFileAsksOnce)
{
    // The file still holds the loose bytes that were loaded. They differ from what will be
    // written, but not from what was read, so the second question does not come.
    start(kLoose);
    const QString path = form->documentPath();
    platform.saveAnswers = {path};
    platform.boxAnswers = {MsgResult::Yes};
    form->MENU_FILE_FILE_Click(2);
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, overwriteBox(path));
    EXPECT_EQ(platform.boxes[1].text, savedBox(path));
    EXPECT_EQ(readBytes(path), kNormalised);
}

}  // namespace
}  // namespace tinctora
