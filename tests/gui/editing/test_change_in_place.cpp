// A colour change updates the text box, the list and the preview where the
// changed lines stand. What the window then shows must be what a window that
// loads the changed document afresh shows; the text box shows the changed
// line and otherwise stays where the user left it.
#include "core/text/cp932.h"
#include "gui/app/form1.h"
#include "gui/preview/webview.h"
#include "support/rendering.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace tinctora {
namespace {

using test::ScriptedPlatform;

QByteArray cp932Of(const std::u16string& text)
{
    const auto bytes = cp932::encode(text);
    EXPECT_TRUE(bytes.has_value());
    return QByteArray::fromStdString(bytes.value_or(std::string()));
}

// A window in its own program folder, started on the given document.
struct Window {
    test::ProgramFolder dir;
    ScriptedPlatform platform;
    std::unique_ptr<Form1> form;

    Window(const std::u16string& document, bool catalogue = true)
    {
        if (catalogue)
            dir.write(QStringLiteral("color.txt"), test::readBytes(test::shippedFile(QStringLiteral("color.txt"))));
        dir.write(QStringLiteral("color.ini"), cp932Of(document));
        form = std::make_unique<Form1>(platform, dir.path());
        form->Form_Load();
        QApplication::setActiveWindow(form.get());
    }

    QPlainTextEdit* textBox() const { return form->findChild<QPlainTextEdit*>(QStringLiteral("txtCOLOR")); }
    QPushButton* button(int index) const
    {
        return form->findChild<QPushButton*>(QStringLiteral("cmdCOLOR(%1)").arg(index));
    }
    void typeDigits(int entry, const QString& digits)
    {
        form->setListIndex(entry);
        platform.inputAnswers = {digits};
        button(1)->click();
        ASSERT_TRUE(platform.inputAnswers.empty());
    }
    int firstVisibleLine() const { return textBox()->cursorForPosition(QPoint(0, 0)).blockNumber(); }
    // Whether the line of the text box is drawn inside its viewport.
    bool lineInView(int line) const
    {
        QTextCursor cursor(textBox()->document()->findBlockByNumber(line));
        const QRect at = textBox()->cursorRect(cursor);
        return textBox()->viewport()->rect().contains(at.center());
    }
};

// A scheme with what makes a change touch more than one line or key: the same
// line twice, a key that ends with another key, keys quoted in comments, a key
// that holds an ideographic space, a value that is no colour, and many lines.
std::u16string busyScheme()
{
    std::u16string text = test::scheme({u"// RES_TEXT = 0xF0F0 quoted", u"RES_BG = 0xF123", u"RES_BG = 0xF123",
                                        u"RES_ID_HEAD_2 = 0xF456", u"RES_ID_HEAD = 0xF789", u"MENU_BG = 0xF>\"5",
                                        u"RES　BG = 0xF00F", u"XRES_TEXT = 0xF111", u"RES_TEXT = 0xF222",
                                        u"// MENU_WIN_BG", u"MENU_WIN_BG = 0xF333"});
    for (int i = 0; i < 300; ++i) {
        text += i % 7 == 0 ? u"// 区切り\r\n" : u"";
        const char16_t digit = static_cast<char16_t>(u'0' + i % 10);
        text += u"PANEL_" + std::u16string(1, digit) + u"_BG = 0xF" + std::u16string(3, digit) + u"\r\n";
    }
    text += u"CATE_ON_BASE = 0xF444\r\nTHREAD_BG = 0xFabc\r\n";
    return text;
}

// After each random change, everything the window shows against a window that
// loads the changed document afresh.
TEST(ChangeInPlace, RandomChangesLookLikeAFreshLoad)
{
    Window window(busyScheme());
    std::mt19937 random(12);
    const int entries = static_cast<int>(window.form->itemEntries().size());
    ASSERT_GT(entries, 300);
    for (int round = 0; round < 12; ++round) {
        const int entry = round < 4 ? round : static_cast<int>(random() % static_cast<unsigned>(entries));
        QString digits;
        for (int d = 0; d < 3; ++d)
            digits += QStringLiteral("0123456789ABCDEFabcdef")[static_cast<int>(random() % 22)];
        window.typeDigits(entry, digits);
        SCOPED_TRACE("round " + std::to_string(round) + ", entry " + std::to_string(entry));

        Window fresh(window.form->documentText());
        EXPECT_EQ(window.textBox()->toPlainText(), fresh.textBox()->toPlainText());
        EXPECT_EQ(window.textBox()->document()->blockCount(), fresh.textBox()->document()->blockCount());
        EXPECT_EQ(window.form->itemEntries(), fresh.form->itemEntries());
        EXPECT_TRUE(test::readBytes(window.form->previewPagePath()) == test::readBytes(fresh.form->previewPagePath()));
        EXPECT_EQ(window.form->htmlView()->toPlainText(), fresh.form->htmlView()->toPlainText());
        EXPECT_TRUE(test::rendering(*window.form->htmlView()->document()) ==
                    test::rendering(*fresh.form->htmlView()->document()));
        EXPECT_EQ(window.form->listIndex(), entry);
        if (testing::Test::HasFailure())
            break;
    }
}

// The list has one entry per item line in document order: the entry, not the
// text after its last ideographic space, names the line to change.
TEST(ChangeInPlace, AKeyWithAnIdeographicSpaceIsChangedByItsEntry)
{
    const std::u16string document = test::scheme({u"BG = 0xF00F", u"RES　BG = 0xF00F"});
    for (const int command : {0, 1}) {
        Window window(document, false);
        window.form->setListIndex(1);
        if (command == 0) {
            window.platform.colourAnswers = {0x0000FF00};
            window.button(0)->click();
        } else {
            window.platform.inputAnswers = {QStringLiteral("0F0")};
            window.button(1)->click();
            ASSERT_EQ(window.platform.dialogs.size(), 1u);
            EXPECT_TRUE(window.platform.dialogs[0].text.startsWith(QStringLiteral("変更する項目:(未定義)\r\n")));
        }
        EXPECT_EQ(window.form->documentText(), test::scheme({u"BG = 0xF00F", u"RES　BG = 0xF0F0"}));
        EXPECT_EQ(window.form->itemEntries().value(1), QStringLiteral("(未定義)　RES　BG = 0xF0F0"));
    }
}

TEST(ChangeInPlace, TheTextBoxShowsTheChangedLineAndOtherwiseStays)
{
    Window window(busyScheme());
    QPlainTextEdit* box = window.textBox();
    // The line of each entry: the text box's lines but the comments (and the
    // empty line after the last line end).
    std::vector<int> lineOf;
    for (QTextBlock block = box->document()->begin(); block.isValid() && block.next().isValid(); block = block.next()) {
        if (!block.text().startsWith(QStringLiteral("//")))
            lineOf.push_back(block.blockNumber());
    }
    ASSERT_EQ(lineOf.size(), static_cast<std::size_t>(window.form->itemEntries().size()));
    const auto text = [&](int line) { return box->document()->findBlockByNumber(line).text(); };

    // An entry far below the first screen of the text box.
    const int far = static_cast<int>(lineOf.size()) - 2;
    ASSERT_FALSE(window.lineInView(lineOf[far]));
    window.typeDigits(far, QStringLiteral("123"));
    EXPECT_TRUE(window.lineInView(lineOf[far]));
    EXPECT_EQ(box->textCursor().selectedText(), text(lineOf[far]));
    EXPECT_TRUE(text(lineOf[far]).endsWith(QStringLiteral("= 0xF123")));
    // The cursor at the front of the line, so its key is in view.
    EXPECT_EQ(box->textCursor().position(), box->document()->findBlockByNumber(lineOf[far]).position());

    // A line already in view: the text box does not move.
    box->verticalScrollBar()->setValue(100);
    const int top = window.firstVisibleLine();
    const auto inView = std::find_if(lineOf.begin(), lineOf.end(), [&](int line) { return line >= top + 2; });
    ASSERT_NE(inView, lineOf.end());
    ASSERT_TRUE(window.lineInView(*inView));
    window.typeDigits(static_cast<int>(inView - lineOf.begin()), QStringLiteral("456"));
    EXPECT_EQ(box->verticalScrollBar()->value(), 100);
    EXPECT_EQ(window.firstVisibleLine(), top);
    EXPECT_EQ(box->textCursor().selectedText(), text(*inView));
    EXPECT_TRUE(text(*inView).endsWith(QStringLiteral("= 0xF456")));
}

}  // namespace
}  // namespace tinctora
