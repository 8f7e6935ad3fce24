// A changed document that is about to be set aside (the program closed,
// another file opened or converted, the session ended) is offered for saving.
#include "gui/platform/platform.h"
#include "support/flowfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace tinctora {
namespace {

using test::cp932Lines;
using test::FormFlow;
using test::kBase;
using test::readBytes;

using test::kHeader;
const QString kLoaded = kHeader + QStringLiteral("RES_BG = 0xF422\nRES_TEXT = 0xFFFF\n");
// RES_BG, the first entry of the list, given the digits 0F0.
const QByteArray kChanged = cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF0F0\nRES_TEXT = 0xFFFF\n"));
const QString kQuestion = QStringLiteral("変更を保存しますか？");

QString savedBox(const QString& path)
{
    return QStringLiteral("保存しました。\r\n\r\n") + path;
}

enum class SetAside { ExitCommand, CloseBox, Open, Convert };

const char* nameOf(SetAside way)
{
    switch (way) {
    case SetAside::ExitCommand:
        return "exit_command";
    case SetAside::CloseBox:
        return "close_box";
    case SetAside::Open:
        return "open";
    case SetAside::Convert:
        return "convert";
    }
    return "";
}

void PrintTo(SetAside way, std::ostream* os)
{
    *os << nameOf(way);
}

class UnsavedFlow : public FormFlow {
protected:
    QString path;
    QString caption;

    void SetUp() override
    {
        start(kLoaded);
        path = form->documentPath();
        caption = form->windowTitle();
    }

    void change(const QString& digits)
    {
        form->ApplyItemColor(digits);
        platform.boxes.clear();
    }

    // Sets the document aside one way; the open dialog, where one comes, is cancelled.
    void setAside(SetAside way)
    {
        switch (way) {
        case SetAside::ExitCommand:
            form->findChild<QAction*>(QStringLiteral("MENU_FILE_END"))->trigger();
            break;
        case SetAside::CloseBox:
            form->close();
            break;
        case SetAside::Open:
            platform.openAnswers = {QString()};
            form->MENU_FILE_FILE_Click(0);
            break;
        case SetAside::Convert:
            platform.boxAnswers.push_front(MsgResult::Yes);  // the explanation
            platform.openAnswers = {QString()};
            form->MENU_FILE_FILE_Click(4);
            break;
        }
    }

    // Whether the command went past the point where the document is set aside.
    bool wentOn(SetAside way) const
    {
        if (way == SetAside::ExitCommand || way == SetAside::CloseBox)
            return !form->isVisible();
        return !platform.dialogs.empty() && platform.dialogs.back().kind == test::ScriptedPlatform::Dialog::Open;
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto& box : platform.boxes)
            texts << box.text;
        return texts;
    }

    // The boxes of the command before the question, if any.
    static QStringList leadingBoxes(SetAside way)
    {
        if (way != SetAside::Convert)
            return {};
        return {QStringLiteral("ver.0.7.1以前のcolor.iniをver.0.8.0の書式に変換します。")};
    }

    QStringList shownBoxes() const
    {
        QStringList texts = boxTexts();
        // The explanation is matched by its first line.
        if (!texts.isEmpty() && texts.front().startsWith(QStringLiteral("ver.0.7.1以前")))
            texts.front() = texts.front().section(QStringLiteral("\r\n"), 0, 0);
        return texts;
    }
};

// ---- a changed document, every way of setting it aside, every answer

class AnsweredQuestion : public UnsavedFlow, public ::testing::WithParamInterface<std::tuple<SetAside, int>> {};

TEST_P(AnsweredQuestion, SavesDiscardsOrStays)
{
    const auto [way, answer] = GetParam();
    change(QStringLiteral("0F0"));
    const std::u16string changedText = form->documentText();
    platform.boxAnswers = {answer};
    setAside(way);

    QStringList expected = leadingBoxes(way);
    expected << kQuestion;
    if (answer == MsgResult::Yes)
        expected << savedBox(path);
    EXPECT_EQ(shownBoxes(), expected);
    const std::size_t question = way == SetAside::Convert ? 1 : 0;
    ASSERT_GT(platform.boxes.size(), question);
    // はい is the default: Enter saves rather than discards.
    EXPECT_EQ(platform.boxes[question].style, MsgStyle::YesNoCancelExclamationYesDefault);
    EXPECT_EQ(platform.boxes[question].title, QStringLiteral("Tinctora"));

    EXPECT_EQ(readBytes(path), answer == MsgResult::Yes ? kChanged : cp932Lines(kLoaded));
    EXPECT_EQ(wentOn(way), answer != MsgResult::Cancel);
    if (answer == MsgResult::Cancel) {
        // Back to the window as it was.
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(platform.dialogs.empty());
        EXPECT_EQ(form->documentPath(), path);
        EXPECT_EQ(form->documentText(), changedText);
        EXPECT_EQ(form->windowTitle(), caption);
    }
    EXPECT_FALSE(platform.busy);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AnsweredQuestion,
    ::testing::Combine(::testing::Values(SetAside::ExitCommand, SetAside::CloseBox, SetAside::Open, SetAside::Convert),
                       // Closing the box answers like its Cancel button.
                       ::testing::Values(MsgResult::Yes, MsgResult::No, MsgResult::Cancel)),
    [](const ::testing::TestParamInfo<std::tuple<SetAside, int>>& info) {
        const int answer = std::get<1>(info.param);
        return std::string(nameOf(std::get<0>(info.param))) +
               (answer == MsgResult::Yes ? "_yes" : answer == MsgResult::No ? "_no" : "_cancel");
    });

// ---- a document with nothing to save: as before, no question

class NothingToSave : public UnsavedFlow, public ::testing::WithParamInterface<SetAside> {};

TEST_P(NothingToSave, SetsTheDocumentAsideWithoutAQuestion)
{
    const SetAside way = GetParam();
    setAside(way);
    EXPECT_EQ(shownBoxes(), leadingBoxes(way));
    EXPECT_TRUE(wentOn(way));
    EXPECT_EQ(readBytes(path), cp932Lines(kLoaded));
}

INSTANTIATE_TEST_SUITE_P(Ways, NothingToSave,
                         ::testing::Values(SetAside::ExitCommand, SetAside::CloseBox, SetAside::Open,
                                           SetAside::Convert),
                         [](const ::testing::TestParamInfo<SetAside>& info) { return std::string(nameOf(info.param)); });

// The document's text is compared with the text as last loaded or saved, so
// every road back to it leaves nothing to ask about.
struct BackToSavedCase {
    const char* name;
    void (*steps)(Form1&);
};

void PrintTo(const BackToSavedCase& c, std::ostream* os)
{
    *os << c.name;
}

class BackToTheSavedText : public UnsavedFlow, public ::testing::WithParamInterface<BackToSavedCase> {};

TEST_P(BackToTheSavedText, ClosesWithoutAQuestion)
{
    GetParam().steps(*form);
    platform.boxes.clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_FALSE(form->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, BackToTheSavedText,
    ::testing::Values(BackToSavedCase{"undone",
                                      [](Form1& f) {
                                          f.ApplyItemColor(QStringLiteral("0F0"));
                                          f.MENU_EDIT_UNDO_Click();
                                      }},
                      BackToSavedCase{"two_changes_undone",
                                      [](Form1& f) {
                                          f.ApplyItemColor(QStringLiteral("0F0"));
                                          f.ApplyItemColor(QStringLiteral("123"));
                                          f.MENU_EDIT_UNDO_Click();
                                          f.MENU_EDIT_UNDO_Click();
                                      }},
                      // The same digits again, by hand: the text is the loaded one.
                      BackToSavedCase{"changed_back", [](Form1& f) {
                                          f.ApplyItemColor(QStringLiteral("0F0"));
                                          f.ApplyItemColor(QStringLiteral("422"));
                                      }},
                      BackToSavedCase{"saved", [](Form1& f) {
                                          f.ApplyItemColor(QStringLiteral("0F0"));
                                          f.MENU_FILE_FILE_Click(1);
                                      }}),
    [](const ::testing::TestParamInfo<BackToSavedCase>& info) { return std::string(info.param.name); });

// Saved, then changed, then undone: the saved text is the changed one, so
// undoing to the loaded text leaves a change to save.
TEST_F(UnsavedFlow, UndoingPastTheSaveLeavesAChange)
{
    change(QStringLiteral("0F0"));
    form->MENU_FILE_FILE_Click(1);
    form->MENU_EDIT_UNDO_Click();
    platform.boxes.clear();
    platform.boxAnswers = {MsgResult::Cancel};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(boxTexts(), QStringList{kQuestion});
    EXPECT_TRUE(form->isVisible());
}

// A document saved under another name is saved there: nothing to ask.
TEST_F(UnsavedFlow, SaveAsLeavesNothingToSave)
{
    change(QStringLiteral("0F0"));
    const QString other = appDir() + QStringLiteral("other.ini");
    platform.saveAnswers = {other};
    form->MENU_FILE_FILE_Click(2);
    ASSERT_EQ(form->documentPath(), other);
    platform.boxes.clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(readBytes(other), kChanged);
}

// Yes goes on only when the save wrote the file: a folder in the way stops it.
TEST_F(UnsavedFlow, YesWithAFailedSaveStays)
{
    change(QStringLiteral("0F0"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("color.ini")));
    // Yes to the question, and yes to overwriting what now stands at the path.
    platform.boxAnswers = {MsgResult::Yes, MsgResult::Yes};
    EXPECT_FALSE(form->close());

    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[0].text, kQuestion);
    EXPECT_EQ(platform.boxes[1].style, MsgStyle::YesNoQuestion);
    EXPECT_TRUE(platform.boxes[2].text.startsWith(path + QStringLiteral("\r\n\r\nファイルに書き込めませんでした。")))
        << platform.boxes[2].text.toStdString();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), caption);

    // And the open command is not run either.
    platform.boxes.clear();
    platform.boxAnswers = {MsgResult::Yes, MsgResult::Yes};
    form->MENU_FILE_FILE_Click(0);
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_EQ(form->documentPath(), path);
}

// Yes to saving, then No to overwriting the file that another program wrote
// since: nothing is written, and the program stays with its changes.
TEST_F(UnsavedFlow, YesThenNoToOverwritingAChangedFileStays)
{
    change(QStringLiteral("0F0"));
    const QByteArray theirs = cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF123\n"));
    test::writeBytes(path, theirs);
    platform.boxAnswers = {MsgResult::Yes, MsgResult::No};
    EXPECT_FALSE(form->close());

    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, kQuestion);
    EXPECT_EQ(platform.boxes[1].text,
              path + QStringLiteral("\r\n\r\nこのファイルは、読み込んだ後にほかのプログラムによって変更されています。"
                                    "\r\n上書きしてもいいですか？"));
    EXPECT_EQ(readBytes(path), theirs);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->hasUnsavedChanges());
}

// Without a document there is nothing to save, whatever the text box holds.
TEST_F(UnsavedFlow, NoDocumentNoQuestion)
{
    const QString bad = folder.writeLines(QStringLiteral("bad.ini"), kHeader + QStringLiteral("NOVALUE\n"));
    change(QStringLiteral("0F0"));
    platform.boxAnswers = {MsgResult::No};
    platform.openAnswers = {bad};
    form->MENU_FILE_FILE_Click(0);
    ASSERT_TRUE(form->documentPath().isEmpty());
    platform.boxes.clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(platform.boxes.empty());
}

// A close while another file is loaded finds the document half switched: the
// window stays, and nothing is asked.
TEST_F(UnsavedFlow, CloseDuringALoadKeepsTheWindow)
{
    const QString next = folder.writeLines(QStringLiteral("next.ini"), kLoaded);
    change(QStringLiteral("0F0"));
    platform.boxAnswers = {MsgResult::No};
    platform.openAnswers = {next};
    bool closed = true;
    platform.onPump = [&] { closed = form->close(); };
    form->MENU_FILE_FILE_Click(0);
    platform.onPump = nullptr;

    EXPECT_FALSE(closed);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxTexts(), QStringList{kQuestion});
    EXPECT_EQ(form->documentPath(), next);
    EXPECT_EQ(form->windowTitle(), next + QStringLiteral(" - ") + kBase);
}

// ---- the end of the user's session

struct SessionCase {
    const char* name;
    bool changed;
    bool interactionAllowed;
    int answer;  // to the question, when it comes
    bool asksForLeave;
    QStringList boxes;  // "QUESTION", "SAVED"
    bool sessionGoesOn;
    bool written;
};

void PrintTo(const SessionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SessionEnd : public UnsavedFlow, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionEnd, AsksLikeTheOtherWays)
{
    const SessionCase& c = GetParam();
    if (c.changed)
        change(QStringLiteral("0F0"));
    platform.boxAnswers = {c.answer};
    bool askedForLeave = false;
    const bool goesOn = form->sessionMayEnd([&] {
        askedForLeave = true;
        return c.interactionAllowed;
    });

    EXPECT_EQ(askedForLeave, c.asksForLeave);
    QStringList expected;
    for (const QString& box : c.boxes)
        expected << (box == QStringLiteral("QUESTION") ? kQuestion : savedBox(path));
    EXPECT_EQ(boxTexts(), expected);
    EXPECT_EQ(goesOn, c.sessionGoesOn);
    EXPECT_EQ(readBytes(path), c.written ? kChanged : cp932Lines(kLoaded));
    EXPECT_TRUE(form->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionEnd,
    ::testing::Values(
        // Nothing to save: the session manager is not even asked for leave to ask.
        SessionCase{"nothing_to_save", false, true, MsgResult::Cancel, false, {}, true, false},
        // No leave to interact: nothing is shown, nothing blocks the end.
        SessionCase{"no_leave_to_ask", true, false, MsgResult::Cancel, true, {}, true, false},
        SessionCase{"yes", true, true, MsgResult::Yes, true, {"QUESTION", "SAVED"}, true, true},
        SessionCase{"no", true, true, MsgResult::No, true, {"QUESTION"}, true, false},
        SessionCase{"cancel", true, true, MsgResult::Cancel, true, {"QUESTION"}, false, false}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

// The session manager closes the window once the session may end: the answer
// to its question stands for that close, which asked a second time once.
TEST_F(UnsavedFlow, TheCloseAtTheSessionsEndAsksNoSecondTime)
{
    change(QStringLiteral("0F0"));
    platform.boxAnswers = {MsgResult::No};
    ASSERT_TRUE(form->sessionMayEnd([] { return true; }));
    EXPECT_TRUE(form->close());
    EXPECT_EQ(boxTexts(), QStringList{kQuestion});
    EXPECT_EQ(readBytes(path), cp932Lines(kLoaded));
}

// A change made after that answer, when the session's end was called off, is asked about again.
TEST_F(UnsavedFlow, AChangeAfterTheSessionsQuestionIsAskedAboutAgain)
{
    change(QStringLiteral("0F0"));
    platform.boxAnswers = {MsgResult::No, MsgResult::Cancel};
    ASSERT_TRUE(form->sessionMayEnd([] { return true; }));
    change(QStringLiteral("00F"));  // clears the boxes shown so far
    EXPECT_FALSE(form->close());
    EXPECT_EQ(boxTexts(), QStringList{kQuestion});
    EXPECT_TRUE(form->isVisible());
}

#if QT_CONFIG(sessionmanager)
// The application's own session manager on a platform that gives no leave to
// interact (the offscreen one): the window hears it, asks nothing and writes nothing.
TEST_F(UnsavedFlow, SessionManagerWithoutLeaveGetsNoBox)
{
    auto* manager = qGuiApp->findChild<QSessionManager*>();
    if (!manager)
        GTEST_SKIP() << "this application has no session manager";
    if (manager->allowsInteraction())
        GTEST_SKIP() << "this platform lets the program interact at the session's end";
    change(QStringLiteral("0F0"));
    emit qGuiApp->commitDataRequest(*manager);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(readBytes(path), cp932Lines(kLoaded));
}
#endif

}  // namespace
}  // namespace tinctora
