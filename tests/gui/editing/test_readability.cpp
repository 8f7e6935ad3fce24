// The readability check in the window: the list of pairs below the minimum,
// picking one, and the box when every pair reads well.
#include "core/preview/contrast.h"
#include "files/qtext.h"
#include "gui/app/form1.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QAction>
#include <QRegularExpression>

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
    EXPECT_EQ(list.items[0], QStringLiteral("1.00  レス本文  RES_TEXT 0xF00F #F00000 / RES_BG 0xF00F #F00000"));
    // Black text on the white menu bar reads well and is not listed.
    EXPECT_FALSE(list.items.join(u'\n').contains(QStringLiteral("MENU_TEXT")));
    EXPECT_EQ(window->listIndex(), 2);
}

TEST_F(Readability, APairWhoseTextItemTheDocumentLacksSaysSo)
{
    // Black text on the post's near-black: the post's number comes first; it
    // is not in the document.
    open(QStringLiteral("RES_BG = 0xF111\n"));
    platform.listAnswers.push_back(0);
    check();
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].items[0], QStringLiteral("1.10  レス本文  RES_NUMBER #000000 / RES_BG 0xF111 #101010"));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("RES_NUMBER はこのcolor.iniにないため、黒として表示しています。"));
    EXPECT_EQ(window->listIndex(), 0);
}

TEST_F(Readability, NamesTheItemsTheSchemeLacksOnceBelowThePairs)
{
    // Red on red is a pair; the scroll bar, the menu window and the rest are
    // black on black for want of their items.
    open(QStringLiteral("RES_BG = 0xF00F\nMENU_BG = 0xFFFF\nRES_TEXT = 0xF00F\n"));
    platform.listAnswers.push_back(-1);
    check();
    ASSERT_EQ(platform.dialogs.size(), 1u);
    const auto& list = platform.dialogs[0];
    EXPECT_EQ(list.items, QStringList{QStringLiteral("1.00  レス本文  RES_TEXT 0xF00F #F00000 / RES_BG 0xF00F #F00000")});
    EXPECT_TRUE(list.footnote.startsWith(QStringLiteral("色が指定されていない項目 ")));
    const QStringList named = list.footnote.section(QStringLiteral(": "), 1).split(QStringLiteral(", "));
    EXPECT_EQ(list.footnote.section(QStringLiteral(": "), 0, 0),
              QStringLiteral("色が指定されていない項目 %1件(プレビューでは黒)").arg(named.size()));
    // Each once, in the page's order: the post's bar comes before the menu window.
    EXPECT_EQ(QStringList(named).removeDuplicates(), 0);
    EXPECT_LT(named.indexOf(QStringLiteral("RES_BAR_SLIDER")), named.indexOf(QStringLiteral("MENU_WIN_TEXT")));
    EXPECT_GE(named.indexOf(QStringLiteral("RES_BAR_BG")), 0);
    // The menu bar has its background: its black text on white reads, and its
    // text item is no pair of two missing items.
    EXPECT_FALSE(named.contains(QStringLiteral("MENU_TEXT")));
    EXPECT_FALSE(named.contains(QStringLiteral("RES_TEXT")));
}

TEST_F(Readability, OnlyMissingItemsBelowTheMinimumGiveOneBoxThatNamesThem)
{
    const PreviewPage page = previewPage(u"", u"", u"");
    QString lines;
    for (const ContrastPair& p : contrastPairs(page, u"")) {
        if (p.section == u"メニューウィンドウ")
            continue;
        lines += qs(p.backgroundKey) + QStringLiteral(" = 0xFFFF\n") + qs(p.textKey) + QStringLiteral(" = 0xF000\n");
    }
    open(lines);
    check();
    EXPECT_TRUE(platform.dialogs.empty());
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              QStringLiteral("色が指定されている文字と背景の組み合わせは、すべてコントラスト比 3.00 以上です。\r\n\r\n"
                             "色が指定されていない項目 4件(プレビューでは黒): MENU_WIN_S_BG, MENU_WIN_S_TEXT, MENU_WIN_BG, "
                             "MENU_WIN_TEXT"));
}

TEST_F(Readability, AppliesASuggestionAsAnOrdinaryColourChange)
{
    // Red on red, and light grey on the white menu bar.
    open(QStringLiteral("RES_BG = 0xF00F\nMENU_BG = 0xFFFF\nRES_TEXT = 0xF00F\nMENU_TEXT = 0xFEEE\n"));
    const std::u16string before = window->documentText();
    platform.readabilityAnswers.push_back({ReadabilityChoice::Action::ApplySuggestion, 0});
    platform.listAnswers.push_back(-1);
    check();
    // The list again after the change, without the pair it made readable.
    ASSERT_EQ(platform.dialogs.size(), 2u);
    const QString suggestion = platform.dialogs[0].suggestions[0];
    const QRegularExpression shape(QStringLiteral("^(RES_TEXT|RES_BG) = (0xF[0-9A-F]{3}) #[0-9A-F]{6} \\(([0-9.]+)\\)$"));
    const QRegularExpressionMatch m = shape.match(suggestion);
    ASSERT_TRUE(m.hasMatch()) << suggestion.toStdString();
    EXPECT_GE(m.captured(3).toDouble(), 3.0);
    EXPECT_EQ(platform.dialogs[1].items.size(), 1);
    EXPECT_TRUE(platform.dialogs[1].items[0].contains(QStringLiteral("MENU_TEXT 0xFEEE #E0E0E0 / MENU_BG 0xFFFF #F0F0F0")));
    const QString changed = m.captured(1) + QStringLiteral(" = ") + m.captured(2);
    EXPECT_TRUE(qs(window->documentText()).contains(changed + QStringLiteral("\r\n")));
    // The item that changed is selected, and the change is undone like any other.
    EXPECT_TRUE(window->itemEntries()[window->listIndex()].endsWith(QStringLiteral("　") + changed));
    auto* undo = window->findChild<QAction*>(QStringLiteral("MENU_EDIT_UNDO"));
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("元に戻す(&U): ") + m.captured(1) + QStringLiteral(" を 0xF00F に"));
    undo->trigger();
    EXPECT_EQ(window->documentText(), before);
}

TEST_F(Readability, SuggestsForTheItemThatHasALine)
{
    // The post's texts are missing (black) on a near-black background: only
    // the background can change.
    open(QStringLiteral("RES_BG = 0xF111\n"));
    platform.listAnswers.push_back(-1);
    check();
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_TRUE(platform.dialogs[0].suggestions[0].startsWith(QStringLiteral("RES_BG = 0xF")))
        << platform.dialogs[0].suggestions[0].toStdString();
}

TEST_F(Readability, MarksThePairsWhoseColourThePreviewTakesFromAnotherLine)
{
    // The preview takes RES_BG from the comment (white); the console reads
    // red, and red on red is what the list judges.
    open(QStringLiteral("// RES_BG = 0xFFFF\nRES_BG = 0xF00F\nMENU_BG = 0xFFFF\nRES_TEXT = 0xF00F\n"));
    platform.listAnswers.push_back(-1);
    check();
    ASSERT_EQ(platform.dialogs.size(), 1u);
    const auto& list = platform.dialogs[0];
    ASSERT_EQ(list.items.size(), 1);
    EXPECT_EQ(list.items[0], QStringLiteral("1.00  レス本文  RES_TEXT 0xF00F #F00000 / RES_BG 0xF00F #F00000"));
    EXPECT_EQ(list.notes[0],
              QStringLiteral("RES_BG: プレビューは2行目の色で表示しています(Sorrelブラウザは3行目の項目を読みます)。"));
    EXPECT_TRUE(list.text.endsWith(QStringLiteral("\r\n※ プレビューが項目の行とは別の行の色で表示している組み合わせです。")));
}

TEST_F(Readability, APairThatOnlyThePreviewDrawsBadlyIsNotListed)
{
    // The comment makes the preview draw red on red; the console reads the
    // white item line, on which the red text reads.
    open(QStringLiteral("// RES_BG = 0xF00F\nRES_BG = 0xFFFF\nMENU_BG = 0xFFFF\nRES_TEXT = 0xF00F\n"));
    platform.listAnswers.push_back(-1);
    check();
    // No list at all: every pair with a colour reads, as the box says.
    EXPECT_TRUE(platform.dialogs.empty()) << platform.dialogs[0].items.join(u'\n').toStdString();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.startsWith(
        QStringLiteral("色が指定されている文字と背景の組み合わせは、すべてコントラスト比 3.00 以上です。")))
        << platform.boxes[0].text.toStdString();
}

TEST_F(Readability, SuggestsNothingForItemsWithoutALineTheConsoleReads)
{
    // The post's background stands in a comment only: the console has no
    // line of it (black), and its number is missing: no change of an item
    // line can mend that pair. The text of the post's body has its line and
    // takes the suggestion.
    open(QStringLiteral("// RES_BG = 0xFFFF\nRES_TEXT = 0xF111\n"));
    platform.listAnswers.push_back(-1);
    check();
    ASSERT_EQ(platform.dialogs.size(), 1u);
    const auto& list = platform.dialogs[0];
    const qsizetype number = list.items.indexOf(QStringLiteral("1.00  レス本文  RES_NUMBER #000000 / RES_BG #000000"));
    const qsizetype body = list.items.indexOf(QStringLiteral("1.10  レス本文  RES_TEXT 0xF111 #101010 / RES_BG #000000"));
    ASSERT_GE(number, 0) << list.items.join(u'\n').toStdString();
    ASSERT_GE(body, 0) << list.items.join(u'\n').toStdString();
    EXPECT_EQ(list.suggestions[number], QStringLiteral("変えられる項目がありません"));
    EXPECT_FALSE(list.applicable[number]);
    EXPECT_TRUE(list.suggestions[body].startsWith(QStringLiteral("RES_TEXT = 0xF"))) << list.suggestions[body].toStdString();
    EXPECT_TRUE(list.applicable[body]);
}

TEST_F(Readability, ThePromptSaysWhatTheSuggestionsAreAndHowToApplyThem)
{
    open(QStringLiteral("RES_BG = 0xF00F\nMENU_BG = 0xFFFF\nRES_TEXT = 0xF00F\n"));
    platform.listAnswers.push_back(-1);
    check();
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].text,
              QStringLiteral("コントラスト比が 3.00 に満たない文字と背景の組み合わせ(悪い順):\r\n選ぶと文字の項目を選択します。\r\n"
                             "提案(コントラスト比に届く色のうち、元の色にCIEDE2000で最も近い色)はクリックかEnterで適用します。"));
    EXPECT_EQ(platform.dialogs[0].notes, QStringList{QString()});
}

TEST_F(Readability, EveryPairBlackOnWhiteGivesOneBox)
{
    const PreviewPage page = previewPage(u"", u"", u"");
    std::set<std::u16string> texts, backgrounds;
    for (const ContrastPair& p : contrastPairs(page, u"")) {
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
