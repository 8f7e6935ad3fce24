// The readability check in the window: the list of pairs below the minimum,
// picking one, and the box when every pair reads well.
#include "core/preview/contrast.h"
#include "files/qtext.h"
#include "gui/app/form1.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QAction>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace tinctora {
namespace {

class Readability : public ::testing::Test {
protected:
    test::ProgramFolder dir;
    test::ScriptedPlatform platform;
    std::unique_ptr<Form1> window;

    void open(const QString& lines)
    {
        dir.write(QStringLiteral("color.txt"), test::readBytes(test::shippedFile(QStringLiteral("color.txt"))));
        dir.writeLines(QStringLiteral("color.ini"),
                       QStringLiteral("// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\n") + lines);
        window = std::make_unique<Form1>(platform, dir.path());
        window->Form_Load();
        ASSERT_FALSE(window->documentPath().isEmpty());
        platform.log.clear();
    }
    void check() { window->findChild<QAction*>(QStringLiteral("MENU_EDIT_CONTRAST"))->trigger(); }
};

TEST_F(Readability, ListsThePairsBelowTheMinimumAndPicksTheTextItem)
{
    // Red on red; every other item the document lacks is black, so black on black too.
    open(QStringLiteral("RES_BG = 0xF00F\nMENU_BG = 0xFFFF\nRES_TEXT = 0xF00F\n"));
    platform.listAnswers.push_back(0);
    check();
    ASSERT_EQ(platform.dialogs.size(), 1u);
    const auto& list = platform.dialogs[0];
    EXPECT_EQ(list.kind, test::ScriptedPlatform::Dialog::List);
    EXPECT_EQ(list.title, QStringLiteral("読みやすさの確認 - Tinctora"));
    ASSERT_FALSE(list.items.isEmpty());
    EXPECT_EQ(list.items[0], QStringLiteral("1.00  レス本文  RES_TEXT #F00000 / RES_BG #F00000"));
    // Black text on the white menu bar reads well and is not listed.
    EXPECT_FALSE(list.items.join(u'\n').contains(QStringLiteral("MENU_TEXT")));
    EXPECT_EQ(window->listIndex(), 2);
}

TEST_F(Readability, APairWhoseTextItemTheDocumentLacksSaysSo)
{
    // Black on black in the scroll bar comes first; neither item is in the document.
    open(QStringLiteral("RES_BG = 0xF00F\n"));
    platform.listAnswers.push_back(0);
    check();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("RES_BAR_SLIDER はこのcolor.iniにないため、黒として表示しています。"));
    EXPECT_EQ(window->listIndex(), 0);
}

TEST_F(Readability, EveryPairBlackOnWhiteGivesOneBox)
{
    const PreviewPage page = previewPage(u"", u"", u"");
    std::set<std::u16string> texts, backgrounds;
    for (const ContrastPair& p : contrastPairs(page)) {
        texts.insert(p.textKey);
        backgrounds.insert(p.backgroundKey);
    }
    QString lines;
    for (const auto& key : backgrounds)
        lines += qs(key) + QStringLiteral(" = 0xFFFF\n");
    for (const auto& key : texts)
        lines += qs(key) + QStringLiteral(" = 0xF000\n");
    open(lines);
    check();
    EXPECT_TRUE(platform.dialogs.empty());
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              QStringLiteral("プレビューのすべての文字と背景の組み合わせが、コントラスト比 3.00 以上です。"));
}

}  // namespace
}  // namespace tinctora
