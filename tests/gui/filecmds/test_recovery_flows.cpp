// Unsaved changes outlive the window: their text is kept while they last,
// offered when the file is next opened, and gone once saved or discarded.
#include "gui/platform/platform.h"
#include "session/recovery.h"
#include "support/flowfixture.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

using test::cp932Lines;
using test::FormFlow;
using test::readBytes;

using test::kHeader;
const QString kLoaded = kHeader + QStringLiteral("RES_BG = 0xF422\nRES_TEXT = 0xFFFF\n");
const QByteArray kLoadedBytes = cp932Lines(kLoaded);
// RES_BG, the first entry, given the digits 0F0.
const std::u16string kChanged = u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\nRES_BG = 0xF0F0\r\nRES_TEXT = 0xFFFF\r\n";

QString offerHead(const QString& path)
{
    return path + QStringLiteral("\r\n\r\nこのファイルには、前回保存されずに終わった変更が残っています。\r\n");
}

// A modification time an hour ago: every recovery file the test writes is newer.
void makeOld(const QString& path)
{
    ASSERT_TRUE(test::setModifiedTime(path, -3600));
}

class RecoveryFlow : public FormFlow {
protected:
    QString path;

    void SetUp() override
    {
        recoveryFolder = folder.file(QStringLiteral("recovery"));
        start(kLoaded);
        path = form->documentPath();
        makeOld(path);
    }

    QString recoveryFile() const { return recoveryFilePath(recoveryFolder, path); }

    // The window gone without a word, as a kill or a lost display ends it.
    void endAbruptly() { form.reset(); }

    // The program started again on the same folders.
    void restart(std::deque<int> answers)
    {
        platform.boxes.clear();
        platform.boxAnswers = std::move(answers);
        form = std::make_unique<Form1>(platform, folder.path());
        form->setRecoveryFolder(recoveryFolder);
        form->Form_Load();
    }
};

class AnsweredOffer : public RecoveryFlow, public ::testing::WithParamInterface<int> {};

TEST_P(AnsweredOffer, TakesDiscardsOrKeepsTheRecoveredText)
{
    const int answer = GetParam();
    form->ApplyItemColor(QStringLiteral("0F0"));
    ASSERT_TRUE(QFileInfo::exists(recoveryFile()));
    endAbruptly();
    restart({answer});

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.startsWith(offerHead(path))) << platform.boxes[0].text.toStdString();
    // Enter takes the text back: that answer loses nothing.
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::YesNoCancelExclamationYesDefault);
    EXPECT_TRUE(platform.boxes[0].ownerVisible);
    EXPECT_EQ(form->documentPath(), path);
    // Nothing is written to the file until the user saves.
    EXPECT_EQ(readBytes(path), kLoadedBytes);
    if (answer == MsgResult::Yes) {
        EXPECT_EQ(form->documentText(), kChanged);
        EXPECT_TRUE(form->hasUnsavedChanges());
        ASSERT_FALSE(form->itemEntries().isEmpty());
        EXPECT_TRUE(form->itemEntries().front().endsWith(QStringLiteral("RES_BG = 0xF0F0")));
        EXPECT_TRUE(QFileInfo::exists(recoveryFile()));
    } else {
        EXPECT_EQ(form->documentText(), test::fromCp932(kLoadedBytes).toStdU16String());
        EXPECT_FALSE(form->hasUnsavedChanges());
        // Declined, the text goes; put off, it waits for the next start.
        EXPECT_EQ(QFileInfo::exists(recoveryFile()), answer == MsgResult::Cancel);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, AnsweredOffer, ::testing::Values(MsgResult::Yes, MsgResult::No, MsgResult::Cancel),
                         [](const auto& info) {
                             return info.param == MsgResult::Yes ? "yes" : info.param == MsgResult::No ? "no" : "cancel";
                         });

TEST_F(RecoveryFlow, TheRecoveredTextIsSavedAsAnyChange)
{
    form->ApplyItemColor(QStringLiteral("0F0"));
    endAbruptly();
    restart({MsgResult::Yes});
    platform.boxes.clear();
    form->MENU_FILE_FILE_Click(1);
    EXPECT_EQ(readBytes(path), test::cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF0F0\nRES_TEXT = 0xFFFF\n")));
    EXPECT_FALSE(QFileInfo::exists(recoveryFile()));
    EXPECT_FALSE(form->hasUnsavedChanges());
}

// Without unsaved changes left behind, the start is as it always was.
TEST_F(RecoveryFlow, NothingIsOfferedWhenNothingWasLeft)
{
    endAbruptly();
    restart({});
    EXPECT_TRUE(platform.boxes.empty());

    form->ApplyItemColor(QStringLiteral("0F0"));
    platform.boxAnswers = {MsgResult::Yes};
    form->MENU_FILE_FILE_Click(1);
    endAbruptly();
    restart({});
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_FALSE(QFileInfo::exists(recoveryFile()));
}

// The answers to 変更を保存しますか？: はい saves and いいえ discards, and
// either way nothing is left to offer; キャンセル keeps the window and the text.
TEST_F(RecoveryFlow, TheQuestionOnClosingSettlesTheRecoveryFile)
{
    form->ApplyItemColor(QStringLiteral("0F0"));
    platform.boxAnswers = {MsgResult::Cancel};
    form->close();
    ASSERT_TRUE(form->isVisible());
    EXPECT_TRUE(QFileInfo::exists(recoveryFile()));

    platform.boxAnswers = {MsgResult::No};
    form->close();
    ASSERT_FALSE(form->isVisible());
    EXPECT_FALSE(QFileInfo::exists(recoveryFile()));
    EXPECT_EQ(readBytes(path), kLoadedBytes);
    endAbruptly();
    restart({});
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(RecoveryFlow, OfferedWhenTheFileIsOpened)
{
    const QString other = folder.write(QStringLiteral("other.ini"), kLoadedBytes);
    makeOld(other);
    platform.openAnswers = {other};
    form->MENU_FILE_FILE_Click(0);
    ASSERT_EQ(form->documentPath(), other);
    form->ApplyItemColor(QStringLiteral("0F0"));
    endAbruptly();

    // The program folder's color.ini has nothing to offer; other.ini has.
    restart({});
    EXPECT_TRUE(platform.boxes.empty());
    platform.openAnswers = {other};
    platform.boxAnswers = {MsgResult::Yes};
    form->MENU_FILE_FILE_Click(0);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.startsWith(offerHead(other)));
    EXPECT_EQ(form->documentText(), kChanged);
    EXPECT_TRUE(form->hasUnsavedChanges());
}

// Each window keeps the text of its own file.
TEST_F(RecoveryFlow, TwoWindowsOnTwoFiles)
{
    const QString other = folder.write(QStringLiteral("other.ini"), kLoadedBytes);
    makeOld(other);
    test::ScriptedPlatform secondPlatform;
    auto second = std::make_unique<Form1>(secondPlatform, folder.path());
    second->setRecoveryFolder(recoveryFolder);
    second->setStartFile(other);
    second->Form_Load();
    ASSERT_EQ(second->documentPath(), other);
    form->ApplyItemColor(QStringLiteral("0F0"));
    second->setListIndex(1);
    second->ApplyItemColor(QStringLiteral("123"));
    const std::u16string secondText = second->documentText();
    endAbruptly();
    second.reset();

    restart({MsgResult::Yes});
    EXPECT_EQ(form->documentText(), kChanged);
    platform.openAnswers = {other};
    platform.boxAnswers = {MsgResult::No, MsgResult::Yes};  // keep this window's changes? no; take the other's
    form->MENU_FILE_FILE_Click(0);
    EXPECT_EQ(form->documentPath(), other);
    EXPECT_EQ(form->documentText(), secondText);
    EXPECT_NE(secondText, kChanged);
}

}  // namespace
}  // namespace tinctora
