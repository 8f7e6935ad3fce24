// The window as it is drawn: its font, the fit of captions and item entries,
// the item list's popup, the menus' separators and the access keys.
#include "gui/app/form1.h"
#include "gui/app/itemcombo.h"
#include "gui/platform/qtplatform.h"
#include "gui/platform/uifont.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tinctora {
namespace {

using test::ScriptedPlatform;

// The shipped catalogue and sample scheme: 70 items, the longest descriptions.
class Layout : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::copy(test::shippedFile(QStringLiteral("color.txt")), dir.file(QStringLiteral("color.txt")));
        QFile::copy(test::shippedFile(QStringLiteral("color.ini")), dir.file(QStringLiteral("color.ini")));
        window = std::make_unique<Form1>(platform, dir.path());
        window->Form_Load();
        ASSERT_TRUE(platform.boxes.empty());
        combo = window->findChild<QComboBox*>(QStringLiteral("cmbCOLOR"));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 70);
    }
    void activate()
    {
        QApplication::setActiveWindow(window.get());
        ASSERT_EQ(QApplication::activeWindow(), window.get());
    }

    test::ProgramFolder dir;
    ScriptedPlatform platform;
    std::unique_ptr<Form1> window;
    QComboBox* combo = nullptr;
};

TEST_F(Layout, TheWindowUsesTheJapaneseUiFontAtNinePoints)
{
    const QFontInfo info(window->font());
    EXPECT_EQ(info.pointSize(), 9);
#if defined(Q_OS_WIN)
    if (!QFontDatabase::hasFamily(QStringLiteral("Yu Gothic UI")) && !QFontDatabase::hasFamily(QStringLiteral("Meiryo UI")))
        GTEST_SKIP() << "neither Yu Gothic UI nor Meiryo UI is installed (Wine has neither)";
    EXPECT_TRUE(info.family() == QStringLiteral("Yu Gothic UI") || info.family() == QStringLiteral("Meiryo UI"))
        << info.family().toStdString();
#elif !defined(Q_OS_MACOS)
    EXPECT_EQ(info.family(), QStringLiteral("Noto Sans CJK JP"));
#endif
    // Every control takes it: the captions' fixed sizes were drawn for it.
    for (const char* name : {"cmdOPEN", "cmbCOLOR", "txtCOLOR", "WebIE"})
        EXPECT_EQ(QFontInfo(window->findChild<QWidget*>(QString::fromLatin1(name))->font()).family(), info.family())
            << name;
}

// The window's controls and the preview take one font, its regular face by
// name: Qt takes a font without a style name for another one, and would open
// the face twice.
TEST_F(Layout, TheWindowAndThePreviewShareOneFont)
{
    auto* view = window->findChild<QWidget*>(QStringLiteral("WebIE"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window->font(), view->font());
    EXPECT_EQ(window->font().styleName(), QStringLiteral("Regular"));
    EXPECT_EQ(japaneseUiFont(), window->font());
}

TEST_F(Layout, EveryButtonCaptionFitsItsButtonWithPadding)
{
    constexpr int kPadding = 2;  // pixels free on either side of the caption
    for (const char* name : {"cmdOPEN", "cmdSAVE", "cmdSAVEAS", "cmdCOLOR(0)", "cmdCOLOR(1)"}) {
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QString shown = QString(button->text()).remove(u'&');
        const QFontMetrics metrics(button->font());
        EXPECT_LE(metrics.horizontalAdvance(shown) + 2 * kPadding, contents.width())
            << name << ": " << metrics.horizontalAdvance(shown) << " px in " << contents.width();
        EXPECT_LE(metrics.height(), contents.height()) << name;
    }
}

TEST_F(Layout, EveryShippedEntryFitsTheListUnshortened)
{
    const QFontMetrics metrics(combo->font());
    // The list's rows and the box's label field have the same width, less the arrow for the box.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.rect = combo->rect();
    const int field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;
    for (int i = 0; i < combo->count(); ++i) {
        const QString entry = combo->itemText(i);
        EXPECT_LE(metrics.horizontalAdvance(entry), field) << entry.toStdString();
        EXPECT_EQ(elideItemEntry(entry, metrics, field).toStdU16String(), entry.toStdU16String());
        // Each description is the section's anchor, a double quote and a phrase.
        EXPECT_TRUE(entry.contains(u'"')) << entry.toStdString();
    }
}

TEST_F(Layout, ALongDescriptionGivesWayInItsMiddleAndTheItemLineStays)
{
    const QFontMetrics metrics(combo->font());
    const QString itemLine = QStringLiteral("CATE_OFF_BG = 0xF322");
    const QString entry = QStringLiteral("板一覧にフォーカス\"") + QString(60, QChar(u'説')) + QStringLiteral("の最後") +
                          QChar(0x3000) + itemLine;
    for (const int width : {600, 400, 250}) {
        const QString shown = elideItemEntry(entry, metrics, width);
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << width;
        EXPECT_TRUE(shown.endsWith(QChar(0x3000) + itemLine)) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("板"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    }
    // Too narrow for the item line itself: its end gives way, never its key.
    const QString narrow = elideItemEntry(entry, metrics, metrics.horizontalAdvance(itemLine) - 10);
    EXPECT_TRUE(narrow.startsWith(QStringLiteral("CATE_OFF"))) << narrow.toStdString();
}

TEST_F(Layout, AUsersLongCatalogueShowsTheWholeEntryAsTooltip)
{
    const QString description = QStringLiteral("レス本文\"") + QString(80, QChar(u'長'));
    const QString catalogue = QStringLiteral("RES_BG = ") + description + u'\n';
    test::ProgramFolder other;
    other.writeLines(QStringLiteral("color.txt"), catalogue);
    QFile::copy(test::shippedFile(QStringLiteral("color.ini")), other.file(QStringLiteral("color.ini")));
    Form1 form(platform, other.path());
    form.Form_Load();
    auto* list = form.findChild<QComboBox*>(QStringLiteral("cmbCOLOR"));
    ASSERT_NE(list, nullptr);
    const QString entry = description + QChar(0x3000) + QStringLiteral("RES_BG = 0xF422");
    ASSERT_EQ(list->itemText(0), entry);
    EXPECT_EQ(list->model()->index(0, 0).data(Qt::ToolTipRole).toString(), entry);
    // The row as drawn in the list: shortened, the item line whole. The list
    // is opened once so that its rows have the width they are drawn in.
    list->showPopup();
    const QFontMetrics metrics(list->font());
    const int width = list->view()->viewport()->width();
    list->hidePopup();
    const QString shown = elideItemEntry(entry, metrics, width);
    EXPECT_NE(shown, entry);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("RES_BG = 0xF422"))) << shown.toStdString() << " in " << width;
}

TEST_F(Layout, TheItemListDropsTwentyRowsWithAScrollBar)
{
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    const int row = view->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    const int rowsShown = view->viewport()->height() / row;
    EXPECT_EQ(rowsShown, ItemCombo::kVisibleRows) << view->viewport()->height() << " px of " << row << " px rows";
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_LE(view->window()->height(), (ItemCombo::kVisibleRows + 1) * row);
    // The list opens at the box, not over the title bar.
    EXPECT_GE(view->window()->geometry().top(), window->geometry().top());
    combo->hidePopup();
}

TEST_F(Layout, TheSeparatorBeforeTheConversionShowsNoText)
{
    const QList<QAction*> file = window->menuBar()->actions().at(0)->menu()->actions();
    ASSERT_GE(file.size(), 4);
    EXPECT_EQ(file[3]->objectName(), QStringLiteral("MENU_FILE_FILE(3)"));
    EXPECT_TRUE(file[3]->isSeparator());
    EXPECT_EQ(file[3]->text(), QString());
}

TEST_F(Layout, AltHPressesTheDirectInputButtonOnce)
{
    activate();
    platform.inputAnswers = {QString()};
    QTest::keyClick(window.get(), Qt::Key_H, Qt::AltModifier);
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].kind, ScriptedPlatform::Dialog::Input);
    QMenu* help = window->findChild<QMenu*>(QStringLiteral("MENU_HELP"));
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isVisible());

    platform.inputAnswers = {QString()};
    QTest::keyClick(window.get(), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(platform.dialogs.size(), 2u);  // again, not a move of the focus
}

TEST_F(Layout, F1StillOpensTheReadMe)
{
    QFile::copy(test::shippedFile(QStringLiteral("ReadMe.txt")), dir.file(QStringLiteral("ReadMe.txt")));
    activate();
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_TRUE(platform.boxes.empty());
#ifdef Q_OS_WIN
    EXPECT_EQ(platform.externalOpens.size(), 1);
#else
    auto* viewer = window->findChild<QWidget*>(QStringLiteral("ReadMeViewer"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
#endif
}

TEST_F(Layout, F10ThenHOpensTheHelpMenu)
{
    activate();
    QMenu* help = window->findChild<QMenu*>(QStringLiteral("MENU_HELP"));
    ASSERT_NE(help, nullptr);
    QTest::keyClick(window.get(), Qt::Key_F10);
    ASSERT_TRUE(window->menuBar()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(platform.dialogs.empty());
    help->hide();
}

TEST_F(Layout, AltThenHOpensTheHelpMenu)
{
    activate();
    QMenu* help = window->findChild<QMenu*>(QStringLiteral("MENU_HELP"));
    ASSERT_NE(help, nullptr);
    QTest::keyClick(window.get(), Qt::Key_Alt, Qt::AltModifier);
    ASSERT_TRUE(window->menuBar()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(platform.dialogs.empty()) << "the direct-input button stays unpressed";
    help->hide();
}

TEST_F(Layout, TheWindowHasTheProgramsIcon)
{
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->windowIcon().availableSizes().size(), 4);
}

// The program sets the application's icon first: the window takes that one
// rather than decoding the pictures a second time.
TEST(WindowIcon, IsTheApplicationsWhenTheProgramHasSetOne)
{
    QApplication::setWindowIcon(applicationIcon());
    test::ProgramFolder dir;
    ScriptedPlatform platform;
    Form1 window(platform, dir.path());
    EXPECT_EQ(window.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    QApplication::setWindowIcon(QIcon());
}

}  // namespace
}  // namespace tinctora
