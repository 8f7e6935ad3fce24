// What the file commands refuse to do to a user's files: write a document where
// the preview page goes, run a command on a half-loaded document, read a file
// far larger than any scheme.
#include "flowfixture.h"
#include "platform/platform.h"
#include "platform/textfile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace tinctora {
namespace {

using test::cp932Lines;
using test::FormFlow;
using test::kBase;
using test::kSep;
using test::readBytes;

// Built by concatenation at start-up, so the order matters: objects of one source file are
// initialised from top to bottom, and kHeader has to exist before kCurrent and kNext use it.
// kCurrent has two items and kNext one, so the two documents can't be mistaken for each other;
// kOld has no header line and is the conversion source.
const QString kHeader = QStringLiteral("// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\n");
const QString kCurrent = kHeader + QStringLiteral("RES_BG = 0xF422\nRES_TEXT = 0xFFFF\n");
const QString kNext = kHeader + QStringLiteral("// next\nRES_BG = 0xF00F\n");
const QString kOld = QStringLiteral("// old\n// old\nRES_BG=0xFF203040\n");

// ---- the preview page as a destination

enum class Command { SaveAs, Convert };
enum class Name { Itself, ThroughAnotherFolderName, ThroughALink };

struct PageCase {
    const char* name;
    Command command;
    Name destination;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PageCase. Without it a failure would print the struct's raw bytes instead of the case name.
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

class PreviewPageDestination : public FormFlow, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PreviewPageDestination, IsRefusedAndTheDocumentStays)
{
    const PageCase& c = GetParam();
    start(kCurrent);
    const QString document = form->documentPath();
    const QString page = appDir() + QStringLiteral("preview.html");
    // All the spellings below are built from this path. If the form wrote its page elsewhere, the
    // commands would aim at an ordinary file and the refusal would not be tested.
    ASSERT_EQ(form->previewPagePath(), page);
    QString destination = page;
    // The folder has to exist, because POSIX resolves "sub/.." through the real folder. The result
    // differs from the page's path as text but opens the same file, so comparing strings is not
    // enough to pass this case.
    if (c.destination == Name::ThroughAnotherFolderName) {
        makeFolder(QStringLiteral("sub"));
        destination = appDir() + QStringLiteral("sub") + kSep + QStringLiteral("..") + kSep + QStringLiteral("preview.html");
    } else if (c.destination == Name::ThroughALink) {
#ifdef _WIN32
        GTEST_SKIP() << "creating a symbolic link needs a privilege on Windows";
#endif
        // The link's target is relative and therefore resolved from the link's own folder, which
        // is where the page is. The link's name ends in .ini, so neither the name nor the
        // extension gives the page away.
        destination = appDir() + QStringLiteral("page.ini");
        std::filesystem::create_symlink("preview.html", QFile::encodeName(destination).toStdString());
    }
    const QByteArray pageBefore = readBytes(page);
    const QByteArray documentBefore = readBytes(document);

    // The menu index picks the command: 0 opens, 1 saves, 2 saves under another name and 4
    // converts. The answers have to be queued before the click, since the dialogs and boxes are
    // answered from them while the click runs.
    if (c.command == Command::SaveAs) {
        platform.saveAnswers = {destination};
        platform.boxAnswers = {MsgResult::Yes};  // it exists: overwrite it
        form->MENU_FILE_FILE_Click(2);
    } else {
        folder.writeLines(QStringLiteral("old.ini"), kOld);
        platform.openAnswers = {appDir() + QStringLiteral("old.ini")};
        platform.saveAnswers = {destination};
        platform.boxAnswers = {MsgResult::Yes, MsgResult::Yes};  // the explanation, then overwrite
        form->MENU_FILE_FILE_Click(4);
    }

    // Stops here if no box was shown, because back() on an empty list is undefined. The refusal is
    // looked for last, after the boxes that were answered with Yes.
    ASSERT_FALSE(platform.boxes.empty());
    // The message starts with the destination as it was chosen, not with the page's resolved path:
    // through the link it names page.ini, not preview.html.
    EXPECT_EQ(platform.boxes.back().text,
              destination + QStringLiteral("\r\n\r\nこのファイルはプレビューページとして書き出すファイルのため、"
                                           "保存先にできません。\r\n別のファイル名を指定してください。"));
    EXPECT_EQ(platform.boxes.back().style, MsgStyle::Exclamation);
    // A refused command has to leave the form on its old document too, not only the files;
    // otherwise the next plain save would go to the page.
    EXPECT_EQ(form->documentPath(), document);
    EXPECT_EQ(form->windowTitle(), document + QStringLiteral(" - ") + kBase);
    EXPECT_EQ(readBytes(page), pageBefore);
    EXPECT_EQ(readBytes(document), documentBefore);
    EXPECT_FALSE(platform.busy);
}

// The last argument turns each case's name into part of the test's name, so names have to be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewPageDestination,
    ::testing::Values(PageCase{"save_as_the_page", Command::SaveAs, Name::Itself},
                      PageCase{"save_as_the_page_through_another_folder_name", Command::SaveAs,
                               Name::ThroughAnotherFolderName},
                      PageCase{"save_as_a_link_to_the_page", Command::SaveAs, Name::ThroughALink},
                      PageCase{"convert_into_the_page", Command::Convert, Name::Itself},
                      PageCase{"convert_into_a_link_to_the_page", Command::Convert, Name::ThroughALink}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// ---- user commands while a file is loaded

enum class Load { Open, Convert };

struct DuringLoadCase {
    const char* name;
    Load load;
    // The command as the user gives it, with whatever it would be answered.
    std::function<void(Form1&, test::ScriptedPlatform&)> command;
};

void PrintTo(const DuringLoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandsDuringALoad : public FormFlow, public ::testing::WithParamInterface<DuringLoadCase> {};

TEST_P(CommandsDuringALoad, AreIgnoredWhileTheCaptionShowsTheProgress)
{
    const DuringLoadCase& c = GetParam();
    start(kCurrent);
    const QString current = form->documentPath();
    const QString next = folder.writeLines(QStringLiteral("next.ini"), kNext);
    const QString old = folder.writeLines(QStringLiteral("old.ini"), kOld);
    const QString converted = appDir() + QStringLiteral("new.ini");
    const QByteArray currentBytes = readBytes(current);

    // The hook below captures these locals by reference, so they have to outlive its last call.
    QStringList captions;
    std::size_t boxesBefore = 0;
    std::size_t boxesAfter = 0;
    std::size_t dialogsBefore = 0;
    std::size_t dialogsAfter = 0;
    bool commanded = false;
    // Runs whenever the platform pumps events, which is how a user's click could get in halfway
    // through a load. Captions are collected at each pump, but the command is given at the first
    // one only.
    platform.onPump = [&] {
        captions << form->windowTitle();
        if (commanded)
            return;
        // Set before the command runs: if the command pumped events itself, the hook would be
        // entered again and would otherwise give the command a second time.
        commanded = true;
        // Counted right around the command, not over the whole test, because a conversion shows
        // boxes and dialogs of its own that must not be blamed on the command.
        boxesBefore = platform.boxes.size();
        dialogsBefore = platform.dialogs.size();
        c.command(*form, platform);
        boxesAfter = platform.boxes.size();
        dialogsAfter = platform.dialogs.size();
    };
    QString loaded;
    if (c.load == Load::Open) {
        platform.openAnswers = {next};
        form->MENU_FILE_FILE_Click(0);
        loaded = next;
    } else {
        platform.boxAnswers = {MsgResult::Yes, MsgResult::Yes};
        platform.openAnswers = {old};
        platform.saveAnswers = {converted};
        form->MENU_FILE_FILE_Click(4);
        loaded = converted;
    }
    // The platform belongs to the fixture and lives longer than this function's locals, so a pump
    // after the test body would write through dangling references.
    platform.onPump = nullptr;

    // If the load never pumped, all four counts would still be 0 and the comparisons below would
    // pass without having tested anything.
    ASSERT_TRUE(commanded);
    EXPECT_EQ(boxesAfter, boxesBefore);
    EXPECT_EQ(dialogsAfter, dialogsBefore);
    // The caption painted during the load is its progress caption.
    const QString name = loaded.mid(loaded.lastIndexOf(kSep) + 1);
    // An open shows the name of the file being read, here next.ini. A conversion shows its source,
    // old.ini, although the form ends up on new.ini.
    const QString progress = c.load == Load::Open ? name + QStringLiteral("読み込み中...") + kBase
                                                  : QStringLiteral("old.ini変換中...") + kBase;
    ASSERT_FALSE(captions.isEmpty());
    // Only the first caption is compared, since later pumps may already see another title.
    EXPECT_EQ(captions.front(), progress);
    // No file was written but the conversion's result, and the load ended as if nothing had come in between.
    EXPECT_EQ(readBytes(current), currentBytes);
    EXPECT_EQ(readBytes(next), cp932Lines(kNext));
    EXPECT_EQ(readBytes(old), cp932Lines(kOld));
    EXPECT_EQ(form->documentPath(), loaded);
    EXPECT_EQ(form->windowTitle(), loaded + QStringLiteral(" - ") + kBase);
    if (c.load == Load::Open) {
        EXPECT_EQ(form->documentText(), test::fromCp932(cp932Lines(kNext)).toStdU16String());
    }
    EXPECT_FALSE(platform.busy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandsDuringALoad,
    ::testing::Values(
        DuringLoadCase{"save_during_an_open", Load::Open, [](Form1& f, auto&) { f.MENU_FILE_FILE_Click(1); }},
        DuringLoadCase{"colour_input_during_an_open", Load::Open,
                       [](Form1& f, test::ScriptedPlatform& p) {
                           // A valid colour is queued so that, if the command did get through, it
                           // would have an answer to act on. The queue is emptied afterwards so
                           // that nothing later in the load can take it.
                           p.inputAnswers = {QStringLiteral("0F0")};
                           f.cmdCOLOR_Click(1);
                           p.inputAnswers.clear();
                       }},
        DuringLoadCase{"second_open_during_an_open", Load::Open,
                       [](Form1& f, test::ScriptedPlatform& p) {
                           p.openAnswers = {QString()};
                           f.MENU_FILE_FILE_Click(0);
                           p.openAnswers.clear();
                       }},
        DuringLoadCase{"save_during_a_conversion", Load::Convert, [](Form1& f, auto&) { f.MENU_FILE_FILE_Click(1); }},
        DuringLoadCase{"save_as_during_a_conversion", Load::Convert,
                       [](Form1& f, test::ScriptedPlatform& p) {
                           // Goes in front of the queue, so a save dialog wrongly opened by this
                           // command would get an empty name and not an answer meant for the
                           // conversion.
                           p.saveAnswers.push_front(QString());
                           f.MENU_FILE_FILE_Click(2);
                       }}),
    [](const ::testing::TestParamInfo<DuringLoadCase>& info) { return std::string(info.param.name); });

// ---- files beyond any scheme's size

QString makeHuge(const QString& path)
{
    QFile huge(path);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(huge.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that has to be refused. The file is closed when
    // huge goes out of scope, before the form tries to read it.
    EXPECT_TRUE(huge.resize(kMaxTextFileSize + 1));  // sparse: takes no space
    return displayPath(path);
}

QString sizeRefusal(const QString& path)
{
    // The sizes are written out, not computed: 64 x 1024 x 1024 = 67108864 is the limit and
    // makeHuge adds 1, giving 67108865. Changing kMaxTextFileSize therefore fails these tests
    // until the text is changed too.
    return path + QStringLiteral("\r\n\r\nファイルが大きすぎるため、読み込みませんでした。\r\n"
                                 "ファイルのサイズ: 67108865バイト\r\n"
                                 "読み込めるサイズの上限: 67108864バイト(64MiB)");
}

class HugeFiles : public FormFlow {};

TEST_F(HugeFiles, AColorIniIsRefusedWithOneBox)
{
    start(kCurrent);
    const QString huge = makeHuge(folder.file(QStringLiteral("huge.ini")));
    platform.openAnswers = {huge};
    form->MENU_FILE_FILE_Click(0);

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, sizeRefusal(huge));
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::Exclamation);
    // A refused open does not fall back to the document that was loaded before: the form is left
    // with no path and only the bare title.
    EXPECT_TRUE(form->documentPath().isEmpty());
    EXPECT_EQ(form->windowTitle(), kBase);
}

TEST_F(HugeFiles, AConversionSourceIsRefusedAndNothingIsWritten)
{
    start(kCurrent);
    const QString huge = makeHuge(folder.file(QStringLiteral("huge.ini")));
    const QString destination = appDir() + QStringLiteral("new.ini");
    platform.boxAnswers = {MsgResult::Yes, MsgResult::Yes};
    platform.openAnswers = {huge};
    platform.saveAnswers = {destination};
    form->MENU_FILE_FILE_Click(4);

    // The size is refused only after both questions were answered, so the destination is already
    // chosen by then. The check below shows that it was not even created empty.
    ASSERT_EQ(platform.boxes.size(), 3u);  // explanation, confirmation, refusal
    EXPECT_EQ(platform.boxes[2].text, sizeRefusal(huge));
    EXPECT_FALSE(QFile::exists(destination));
    EXPECT_TRUE(form->documentPath().isEmpty());
}

TEST_F(HugeFiles, ACatalogueIsRefusedAtStartUpWhichGoesOn)
{
    const QString catalogue = makeHuge(folder.file(QStringLiteral("color.txt")));
    folder.writeLines(QStringLiteral("color.ini"), kCurrent);
    // The form is made by hand here because both files have to be in the folder before Form_Load
    // looks for them.
    form = std::make_unique<Form1>(platform, folder.path());
    form->Form_Load();

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, sizeRefusal(catalogue));
    EXPECT_EQ(form->documentPath(), appDir() + QStringLiteral("color.ini"));
    // RES_BG and RES_TEXT from kCurrent: the scheme is loaded in full although its catalogue was
    // refused.
    EXPECT_EQ(form->itemEntries().size(), 2);
}

}  // namespace
}  // namespace tinctora
