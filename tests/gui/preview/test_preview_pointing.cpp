// Pointing at the window's preview: a click picks the item drawn there as the
// list would, and the tooltip names the item, its value and its description.
#include "gui/preview/webview.h"
#include "support/flowfixture.h"
#include "support/textpoint.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

using test::kHeader;

// The sample scheme as shipped, with the lines given in front of its items.
QString sampleWith(const QString& lines)
{
    QString sample = test::fromCp932(test::readBytes(test::shippedFile(QStringLiteral("color.ini"))));
    sample.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const qsizetype items = sample.indexOf(QStringLiteral("RES_BG"));
    return sample.insert(items, lines);
}

// What picking an item shows: the list, the text box, the view and its place.
struct Shown {
    int index;
    QString anchor;
    QString address;
    int textCursor, textAnchor;
    int scroll;
    bool operator==(const Shown&) const = default;
};

Shown shown(Form1& form)
{
    auto* text = form.findChild<QPlainTextEdit*>(QStringLiteral("txtCOLOR"));
    return {form.listIndex(),
            form.CurrentAnchor(),
            form.htmlView()->currentAddress(),
            text->textCursor().position(),
            text->textCursor().anchor(),
            form.htmlView()->verticalScrollBar()->value()};
}

class Pointing : public test::FormFlow {
protected:
    void click(const QPoint& at) { QTest::mouseClick(form->htmlView()->viewport(), Qt::LeftButton, {}, at); }
    QString tipOn(const QString& text, int occurrence = 0, QPoint offset = {})
    {
        return form->htmlView()->toolTipAt(test::textPoint(*form->htmlView(), text, occurrence, offset));
    }
};

TEST_F(Pointing, AClickPicksTheItemAsTheListDoes)
{
    start(sampleWith({}));
    const QStringList entries = form->itemEntries();
    const auto target = static_cast<int>(entries.indexOf(QRegularExpression(QStringLiteral(".*　RES_A_NAME_BODY = .*"))));
    ASSERT_GT(target, 0);

    click(test::textPoint(*form->htmlView(), QStringLiteral("名無しさん"), 1));
    EXPECT_EQ(form->listIndex(), target);
    EXPECT_EQ(form->CurrentAnchor(), QStringLiteral("レスアンカ"));
    // The view stays on the page, at the item's section.
    EXPECT_EQ(form->htmlView()->currentAddress(), form->previewPagePath() + QStringLiteral("#レスアンカ"));
    EXPECT_TRUE(platform.boxes.empty());

    // The same pick made in the list of a second window, from the keyboard.
    test::ProgramFolder other;
    other.write(QStringLiteral("color.txt"), test::readBytes(test::shippedFile(QStringLiteral("color.txt"))));
    other.writeLines(QStringLiteral("color.ini"), sampleWith({}));
    test::ScriptedPlatform otherPlatform;
    Form1 listed(otherPlatform, other.path());
    listed.Form_Load();
    auto* list = listed.findChild<QComboBox*>(QStringLiteral("cmbCOLOR"));
    listed.show();
    form->show();
    for (int i = 0; i < target; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(listed.listIndex(), target);
    Shown picked = shown(listed), pointed = shown(*form);
    picked.address.replace(listed.previewPagePath(), QStringLiteral("{page}"));
    pointed.address.replace(form->previewPagePath(), QStringLiteral("{page}"));
    EXPECT_TRUE(picked == pointed) << picked.index << " " << picked.address.toStdString() << " " << picked.scroll
                                   << " / " << pointed.index << " " << pointed.address.toStdString() << " "
                                   << pointed.scroll;
}

TEST_F(Pointing, AClickBesideTheTextsPicksTheBackground)
{
    start(sampleWith({}));
    click(test::textPoint(*form->htmlView(), QStringLiteral("未選択のメニュー")));
    EXPECT_TRUE(form->itemEntries()[form->listIndex()].contains(QStringLiteral("　MENU_WIN_TEXT = ")));
    // Beside the post's text line, on the row's background.
    click(test::textPoint(*form->htmlView(), QStringLiteral("Sorrelブラウザ"), 0, QPoint(150, 0)));
    EXPECT_TRUE(form->itemEntries()[form->listIndex()].contains(QStringLiteral("　RES_BG = ")))
        << form->itemEntries()[form->listIndex()].toStdString();
}

TEST_F(Pointing, AnItemTheDocumentLacksIsNotPicked)
{
    // Only the post's items: the menu bar's text is drawn black for want of one.
    start(kHeader + QStringLiteral("RES_BG = 0xF422\nRES_TEXT = 0xFEEE\n"));
    click(test::textPoint(*form->htmlView(), QStringLiteral("Sorrel")));
    EXPECT_EQ(form->listIndex(), 1);
    click(test::textPoint(*form->htmlView(), QStringLiteral("決定")));
    EXPECT_EQ(form->listIndex(), 1);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(tipOn(QStringLiteral("決定")),
              QStringLiteral("MENU_TEXT (このcolor.iniにない項目のため、黒で表示しています)\nメニューバー\"ボタン説明"));
}

TEST_F(Pointing, TheTooltipNamesTheItemItsValueAndItsDescription)
{
    start(sampleWith({}));
    EXPECT_EQ(tipOn(QStringLiteral("名無しさん")), QStringLiteral("RES_NAME_BODY = 0xF8F8\nレス本文\"投稿者名"));
    EXPECT_EQ(tipOn(QStringLiteral("Sorrelブラウザ"), 0, QPoint(150, 0)), QStringLiteral("RES_BG = 0xF422\nレス本文\"背景"));
    EXPECT_EQ(tipOn(QStringLiteral("メニューバー")), QString());
}

TEST_F(Pointing, TheTooltipSaysWhereThePreviewTakesAColourFromAnotherLine)
{
    // The sample's four comment lines come first: the comment is line 5, the item line 6.
    start(sampleWith(QStringLiteral("// RES_BG = 0xF000\n")));
    const QStringList tip = tipOn(QStringLiteral("Sorrelブラウザ"), 0, QPoint(150, 0)).split(u'\n');
    ASSERT_EQ(tip.size(), 3);
    EXPECT_EQ(tip[0], QStringLiteral("RES_BG = 0xF422"));
    EXPECT_EQ(tip[2], QStringLiteral("プレビューは5行目の色で表示しています(Sorrelブラウザは6行目の項目を読みます)。"));
}

}  // namespace
}  // namespace tinctora
