// What the file commands refuse to do to a user's files: write a document where
// the preview page goes, run a command on a half-loaded document, read a file
// far larger than any scheme.
#include "files/textfile.h"
#include "gui/platform/platform.h"
#include "support/flowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

namespace tinctora {
namespace {

using test::cp932Lines;
using test::FormFlow;
using test::kBase;
using test::kSep;
using test::readBytes;

using test::kHeader;
// Two items, written with spaces around the equals sign, as a save writes them. This is the
// document that is already loaded when the tests start a second command.
const QString kCurrent = kHeader + QStringLiteral("RES_BG = 0xF422\nRES_TEXT = 0xFFFF\n");
const QString kNext = kHeader + QStringLiteral("// next\nRES_BG = 0xF00F\n");
// The older layout that the conversion reads: no header, and colours of eight hex digits. It holds
// a single item; the wheel tests use kOldTwo instead.
const QString kOld = QStringLiteral("// old\n// old\nRES_BG=0xFF203040\n");

// ---- the preview page as a destination

enum class Command { SaveAs, Convert };
// Three spellings of one destination. A plain comparison of path strings would catch only Itself;
// the other two lead to the same file under a different text.
enum class Name { Itself, ThroughAnotherFolderName, ThroughALink };

// One row of the table below. The name becomes the suffix of the test's name, so it has to be
// unique and made of letters, digits and underscores.
struct PageCase {
    const char* name;
    Command command;
    Name destination;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

class PreviewPageDestination : public FormFlow, public ::testing::WithParamInterface<PageCase> {};

// Gives the command a destination that is really the preview page, then checks that the last box
// is the refusal and that the page, the document and the window are as they were before.
TEST_P(PreviewPageDestination, IsRefusedAndTheDocumentStays)
{
    const PageCase& c = GetParam();
    start(kCurrent);
    const QString document = form->documentPath();
    const QString page = appDir() + QStringLiteral("preview.html");
    // The destinations below are built from this path, so the rest of the test means nothing if
    // the form writes its page elsewhere.
    ASSERT_EQ(form->previewPagePath(), page);
    QString destination = page;
    if (c.destination == Name::ThroughAnotherFolderName) {
        // The folder has to exist: where the system resolves the path step by step, "sub/.." fails
        // if "sub" is missing, and the case would no longer reach the page.
        makeFolder(QStringLiteral("sub"));
        destination = appDir() + QStringLiteral("sub") + kSep + QStringLiteral("..") + kSep + QStringLiteral("preview.html");
    } else if (c.destination == Name::ThroughALink) {
#ifdef Q_OS_WIN
        // Skipping returns from the test body, so on Windows the link cases end here while the
        // other cases run on.
        GTEST_SKIP() << "creating a symbolic link needs a privilege on Windows";
#endif
        destination = appDir() + QStringLiteral("page.ini");
        // The target is relative and is resolved from the link's own folder, so page.ini leads to
        // the preview.html beside it.
        std::filesystem::create_symlink("preview.html", QFile::encodeName(destination).toStdString());
    }
    const QByteArray pageBefore = readBytes(page);
    const QByteArray documentBefore = readBytes(document);

    if (c.command == Command::SaveAs) {
        // Answers are queued before the click, because the command asks for them while
        // MENU_FILE_FILE_Click is still running.
        platform.saveAnswers = {destination};
        platform.boxAnswers = {MsgResult::Yes};  // it exists: overwrite it
        form->MENU_FILE_FILE_Click(2);
    } else {
        // The source is a proper old file, so that the destination is the only thing the
        // conversion has to object to.
        folder.writeLines(QStringLiteral("old.ini"), kOld);
        platform.openAnswers = {appDir() + QStringLiteral("old.ini")};
        platform.saveAnswers = {destination};
        platform.boxAnswers = {MsgResult::Yes, MsgResult::Yes};  // the explanation, then overwrite
        form->MENU_FILE_FILE_Click(4);
    }

    // Stops here if no box was shown, since back() on an empty list is undefined.
    ASSERT_FALSE(platform.boxes.empty());
    // The text opens with the destination as the user chose it, not with the page it resolves to:
    // the link case expects the path of page.ini.
    EXPECT_EQ(platform.boxes.back().text,
              destination + QStringLiteral("\r\n\r\nこのファイルはプレビューページとして書き出すファイルのため、"
                                           "保存先にできません。\r\n別のファイル名を指定してください。"));
    EXPECT_EQ(platform.boxes.back().style, MsgStyle::Exclamation);
    EXPECT_EQ(form->documentPath(), document);
    EXPECT_EQ(form->windowTitle(), document + QStringLiteral(" - ") + kBase);
    // Read through the page's own path, so a write that went through the link or the other folder
    // name would show up here too.
    EXPECT_EQ(readBytes(page), pageBefore);
    EXPECT_EQ(readBytes(document), documentBefore);
    // A refusal leaves the command early, and the busy state has to be released on that path as
    // well.
    EXPECT_FALSE(platform.busy);
}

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

enum class Load { StartUp, Open, Convert };

// Opens next, or converts old into converted, answering as a user would; the
// file that is then to be the document.
QString loadAnother(Form1& form, test::ScriptedPlatform& platform, Load load, const QString& next,
                    const QString& old, const QString& converted)
{
    // Only Open is told apart; any other value takes the conversion path. A caller testing StartUp
    // has to run Form_Load itself, as InputDuringALoad does.
    if (load == Load::Open) {
        platform.openAnswers = {next};
        form.MENU_FILE_FILE_Click(0);
        return next;
    }
    // Two agreements: one to the explanation, one to the list of changes. The destination does not
    // exist yet, so there is no question about overwriting.
    platform.boxAnswers = {MsgResult::Yes, MsgResult::Yes};
    platform.openAnswers = {old};
    platform.saveAnswers = {converted};
    form.MENU_FILE_FILE_Click(4);
    return converted;
}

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

// Runs a second command from inside the load, through the platform's pump hook, and checks that it
// shows nothing, writes nothing and leaves the load to finish as usual.
TEST_P(CommandsDuringALoad, AreIgnoredWhileTheCaptionShowsTheProgress)
{
    const DuringLoadCase& c = GetParam();
    start(kCurrent);
    const QString current = form->documentPath();
    const QString next = folder.writeLines(QStringLiteral("next.ini"), kNext);
    const QString old = folder.writeLines(QStringLiteral("old.ini"), kOld);
    const QString converted = appDir() + QStringLiteral("new.ini");
    const QByteArray currentBytes = readBytes(current);

    QStringList captions;
    std::size_t boxesBefore = 0;
    std::size_t boxesAfter = 0;
    std::size_t dialogsBefore = 0;
    std::size_t dialogsAfter = 0;
    bool commanded = false;
    // Called whenever the load pumps. The caption is taken down each time, the command given only
    // the first time.
    platform.onPump = [&] {
        captions << form->windowTitle();
        if (commanded)
            return;
        // Set before the command is run: if the command pumped in its turn, the hook would
        // otherwise start it again without end.
        commanded = true;
        // Counted right around the command, so the boxes the load shows by itself, such as the
        // conversion's explanation, are not put down to the command.
        boxesBefore = platform.boxes.size();
        dialogsBefore = platform.dialogs.size();
        c.command(*form, platform);
        boxesAfter = platform.boxes.size();
        dialogsAfter = platform.dialogs.size();
    };
    const QString loaded = loadAnother(*form, platform, c.load, next, old, converted);
    // The hook refers to locals of this body, while the platform belongs to the fixture and
    // outlives them.
    platform.onPump = nullptr;

    // If the load never pumped, the command was never given and the checks below would pass
    // without testing anything.
    ASSERT_TRUE(commanded);
    EXPECT_EQ(boxesAfter, boxesBefore);
    EXPECT_EQ(dialogsAfter, dialogsBefore);
    // The caption painted during the load is its progress caption.
    const QString name = loaded.mid(loaded.lastIndexOf(kSep) + 1);
    // An open names the file being opened, giving "next.ini読み込み中..." and the base caption. A
    // conversion names its source, old.ini, although the document ends up being new.ini.
    const QString progress = c.load == Load::Open ? name + QStringLiteral("読み込み中...") + kBase
                                                  : QStringLiteral("old.ini変換中...") + kBase;
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_EQ(captions.front(), progress);
    // No file was written but the conversion's result, and the load ended as if nothing had come in between.
    EXPECT_EQ(readBytes(current), currentBytes);
    EXPECT_EQ(readBytes(next), cp932Lines(kNext));
    EXPECT_EQ(readBytes(old), cp932Lines(kOld));
    EXPECT_EQ(form->documentPath(), loaded);
    EXPECT_EQ(form->windowTitle(), loaded + QStringLiteral(" - ") + kBase);
    if (c.load == Load::Open) {
        // The expected text goes through CP932 and back, so it has the line ends and characters
        // that the file on disk really holds.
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
                           // An answer is supplied so that a command that did run would get as far
                           // as changing the colour. It is cleared afterwards so that nothing left
                           // over answers a later question.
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
                           // Put in front, not assigned: the command would take this answer first,
                           // and anything the conversion has queued stays behind it.
                           p.saveAnswers.push_front(QString());
                           f.MENU_FILE_FILE_Click(2);
                       }}),
    [](const ::testing::TestParamInfo<DuringLoadCase>& info) { return std::string(info.param.name); });

// ---- the user's input while a file is loaded

// Input as the user gives it, posted to the window: it waits in the queue
// while the thread is busy, as a key pressed during a long load does.
enum class Input { CtrlS, ClickOnSave, WheelOnList };

// Serves both the failure output and the test names, so the results have to be valid in a test
// name. The switch has no default, which lets a compiler point out an enumerator that was added
// but not handled.
const char* nameOf(Input input)
{
    switch (input) {
    case Input::CtrlS:
        return "ctrl_s";
    case Input::ClickOnSave:
        return "click_on_save";
    case Input::WheelOnList:
        return "wheel_on_list";
    }
    return "";
}

void PrintTo(Input input, std::ostream* os)
{
    *os << nameOf(input);
}

// Only queues the events; nothing happens until an event loop runs. postEvent takes ownership, so
// the events have to be allocated with new.
void postInput(Form1& form, Input input)
{
    QApplication::setActiveWindow(&form);
    switch (input) {
    case Input::CtrlS:
        QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier));
        QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier));
        break;
    case Input::ClickOnSave: {
        // findChild goes by object name, so renaming the button in the form means changing this
        // string too. The same holds for cmbCOLOR below.
        auto* button = form.findChild<QPushButton*>(QStringLiteral("cmdSAVE"));
        const QPointF at = QRectF(button->rect()).center();
        const QPointF global = button->mapToGlobal(at);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        // The last button argument is the state after the event: Left is held after the press,
        // nothing after the release. The click comes with the release, so both events are needed.
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
        break;
    }
    case Input::WheelOnList: {
        auto* list = form.findChild<QComboBox*>(QStringLiteral("cmbCOLOR"));
        const QPointF at = QRectF(list->rect()).center();
        // One notch down: the next entry.
        QCoreApplication::postEvent(list, new QWheelEvent(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120),
                                                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
        break;
    }
    }
}

// A scheme of two items, written loosely, so that a save would change its bytes.
const QString kLooseNext = kHeader + QStringLiteral("RES_BG=0xF00F\nRES_TEXT=0xF0F0\n");
// Two items, so that after the conversion the list has a second entry for a stray wheel notch to
// move to.
const QString kOldTwo = QStringLiteral("// old\n// old\nRES_BG=0xFF203040\nRES_TEXT=0xFFFFFFFF\n");

// The same input with no load under way does what it does: the test sees it.
class InputOutsideALoad : public FormFlow, public ::testing::WithParamInterface<Input> {};

// The control for InputDuringALoad: it shows that each posted input has a visible effect, so the
// absence of one during a load means something.
TEST_P(InputOutsideALoad, Runs)
{
    const Input input = GetParam();
    start(kLooseNext);
    const QString path = form->documentPath();
    postInput(*form, input);
    QCoreApplication::processEvents();
    if (input == Input::WheelOnList) {
        EXPECT_EQ(form->listIndex(), 1);
    } else {
        // The file started with "RES_BG=0xF00F"; finding "RES_BG = 0xF00F" proves that the save
        // rewrote it.
        EXPECT_EQ(readBytes(path), cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF00F\nRES_TEXT = 0xF0F0\n")));
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_TRUE(platform.boxes[0].text.startsWith(QStringLiteral("保存しました。")));
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputOutsideALoad,
                         ::testing::Values(Input::CtrlS, Input::ClickOnSave, Input::WheelOnList),
                         [](const ::testing::TestParamInfo<Input>& info) { return std::string(nameOf(info.param)); });

// GoogleTest prints a tuple element by element, so this overload and the one for Input together
// describe a case of InputDuringALoad.
void PrintTo(Load load, std::ostream* os)
{
    *os << (load == Load::StartUp ? "start_up" : load == Load::Open ? "open" : "convert");
}

class InputDuringALoad : public FormFlow, public ::testing::WithParamInterface<std::tuple<Load, Input>> {};

// Posts input in the middle of a load, lets the load finish, then runs the event loop and checks
// that nothing was waiting in it. The effects looked for are those InputOutsideALoad shows.
TEST_P(InputDuringALoad, IsThrownAwayAndNothingRunsAfterTheLoad)
{
    const auto [load, input] = GetParam();
    const QString next = folder.writeLines(QStringLiteral("next.ini"), kLooseNext);
    const QString old = folder.writeLines(QStringLiteral("old.ini"), kOldTwo);
    const QString converted = appDir() + QStringLiteral("new.ini");
    bool posted = false;
    auto postOnce = [&] {
        if (posted)
            return;
        posted = true;
        postInput(*form, input);
    };
    QString loaded;
    if (load == Load::StartUp) {
        folder.write(QStringLiteral("color.txt"), readBytes(test::shippedFile(QStringLiteral("color.txt"))));
        folder.writeLines(QStringLiteral("color.ini"), kLooseNext);
        // Built by hand so that the hook can be set between the construction and Form_Load, which
        // is the load being tested. The hook uses form, so form has to be assigned before the
        // first pump.
        form = std::make_unique<Form1>(platform, folder.path());
        platform.onPump = postOnce;
        form->Form_Load();
        loaded = appDir() + QStringLiteral("color.ini");
    } else {
        start(kCurrent);
        // Set only after start(), so that the input falls into the second load and not into the
        // one that brings up kCurrent.
        platform.onPump = postOnce;
        loaded = loadAnother(*form, platform, load, next, old, converted);
    }
    platform.onPump = nullptr;
    ASSERT_TRUE(posted);
    ASSERT_EQ(form->documentPath(), loaded);
    // The state is taken after the load but before the event loop runs, so any difference found
    // below comes from events that were still queued.
    const QByteArray loadedBytes = readBytes(loaded);
    const QStringList log = platform.log;

    // What the event loop does next, once the command has returned.
    QCoreApplication::processEvents();

    EXPECT_EQ(platform.log, log) << "a box, a dialog or a write after the load";
    EXPECT_EQ(readBytes(loaded), loadedBytes);
    // A wheel notch that survived the load would have moved the list to 1.
    EXPECT_EQ(form->listIndex(), 0);
    EXPECT_EQ(form->windowTitle(), loaded + QStringLiteral(" - ") + kBase);
}

// Three loads times three inputs, nine cases, with names such as "open_ctrl_s".
INSTANTIATE_TEST_SUITE_P(
    Cases, InputDuringALoad,
    ::testing::Combine(::testing::Values(Load::StartUp, Load::Open, Load::Convert),
                       ::testing::Values(Input::CtrlS, Input::ClickOnSave, Input::WheelOnList)),
    [](const ::testing::TestParamInfo<std::tuple<Load, Input>>& info) {
        const Load load = std::get<0>(info.param);
        return std::string(load == Load::StartUp ? "start_up_" : load == Load::Open ? "open_" : "convert_") +
               nameOf(std::get<1>(info.param));
    });

// A box or dialog shown while a file is loaded (a warning of the load) is a
// window of its own: the user's answer reaches it.
TEST_F(FormFlow, ADialogOverTheWindowTakesInputDuringALoad)
{
    start(kCurrent);
    const QString next = folder.writeLines(QStringLiteral("next.ini"), kLooseNext);
    QString typed;
    platform.onPump = [&] {
        // Once a text has been read, later pumps return here and no second dialog is opened.
        if (!typed.isNull())
            return;
        // Lives on the stack and is destroyed when the hook returns, before its parent; a QObject
        // takes itself off its parent's list, so it is not deleted twice.
        QDialog box(form.get());
        auto* line = new QLineEdit(&box);
        box.show();
        QApplication::setActiveWindow(&box);
        line->setFocus();
        QCoreApplication::postEvent(line, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        // Delivers the key while the load is still on the call stack, the time at which input to
        // the main window is thrown away.
        QCoreApplication::processEvents();
        typed = line->text();
    };
    platform.openAnswers = {next};
    form->MENU_FILE_FILE_Click(0);
    platform.onPump = nullptr;
    EXPECT_EQ(typed, QStringLiteral("a"));
    EXPECT_EQ(form->documentPath(), next);
}

// ---- files beyond any scheme's size

QString makeHuge(const QString& path)
{
    // One byte over the limit is the smallest size that is refused, so this also pins the
    // boundary. The path comes back as displayPath gives it, because the refusal text is compared
    // with it.
    QFile huge(path);
    EXPECT_TRUE(huge.open(QIODevice::WriteOnly));
    EXPECT_TRUE(huge.resize(kMaxTextFileSize + 1));  // sparse: takes no space
    return displayPath(path);
}

// The numbers are written out: 64 * 1024 * 1024 = 67108864, and one more for the file. They have
// to be changed together with kMaxTextFileSize.
QString sizeRefusal(const QString& path)
{
    return path + QStringLiteral("\r\n\r\nファイルが大きすぎるため、読み込みませんでした。\r\n"
                                 "ファイルのサイズ: 67108865バイト\r\n"
                                 "読み込めるサイズの上限: 67108864バイト(64MiB)");
}

class HugeFiles : public FormFlow {};

// Unlike a refused destination, a refused open does not keep the earlier document: the path is
// empty and the caption falls back to the base text.
TEST_F(HugeFiles, AColorIniIsRefusedWithOneBox)
{
    start(kCurrent);
    const QString huge = makeHuge(folder.file(QStringLiteral("huge.ini")));
    platform.openAnswers = {huge};
    form->MENU_FILE_FILE_Click(0);

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, sizeRefusal(huge));
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::Exclamation);
    EXPECT_TRUE(form->documentPath().isEmpty());
    EXPECT_EQ(form->windowTitle(), kBase);
}

// The size is found only after both questions have been answered, so the refusal is the third box.
// The destination must not be created, not even empty.
TEST_F(HugeFiles, AConversionSourceIsRefusedAndNothingIsWritten)
{
    start(kCurrent);
    const QString huge = makeHuge(folder.file(QStringLiteral("huge.ini")));
    const QString destination = appDir() + QStringLiteral("new.ini");
    platform.boxAnswers = {MsgResult::Yes, MsgResult::Yes};
    platform.openAnswers = {huge};
    platform.saveAnswers = {destination};
    form->MENU_FILE_FILE_Click(4);

    ASSERT_EQ(platform.boxes.size(), 3u);  // explanation, confirmation, refusal
    EXPECT_EQ(platform.boxes[2].text, sizeRefusal(huge));
    EXPECT_FALSE(QFile::exists(destination));
    EXPECT_TRUE(form->documentPath().isEmpty());
}

// Only the catalogue is lost: color.ini is still loaded and its two items are listed. The
// oversized color.txt has to be in the folder before Form_Load, so the form is built by hand.
TEST_F(HugeFiles, ACatalogueIsRefusedAtStartUpWhichGoesOn)
{
    const QString catalogue = makeHuge(folder.file(QStringLiteral("color.txt")));
    folder.writeLines(QStringLiteral("color.ini"), kCurrent);
    form = std::make_unique<Form1>(platform, folder.path());
    form->Form_Load();

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, sizeRefusal(catalogue));
    EXPECT_EQ(form->documentPath(), appDir() + QStringLiteral("color.ini"));
    EXPECT_EQ(form->itemEntries().size(), 2);
}

}  // namespace
}  // namespace tinctora
