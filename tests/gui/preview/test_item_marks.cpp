// What shows which item is which: a swatch of each entry's colour in the item
// list, and the places of the selected item outlined in the preview.
#include "core/document/colorini.h"
#include "core/document/itemlist.h"
#include "core/editing/colourchange.h"
#include "files/qtext.h"
#include "gui/preview/webview.h"
#include "session/schemedocument.h"
#include "support/flowfixture.h"
#include "support/textpoint.h"

#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace tinctora {
namespace {

using test::kHeader;

QString sample()
{
    QString text = test::fromCp932(test::readBytes(test::shippedFile(QStringLiteral("color.ini"))));
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The colour an item line's value 0xABGR stands for, read here digit by digit.
std::optional<QColor> valueColour(const QString& line)
{
    const QRegularExpressionMatch value = QRegularExpression(QStringLiteral(" = 0x[0-9A-Fa-f]([0-9A-Fa-f]{3})$")).match(line);
    if (!value.hasMatch())
        return std::nullopt;
    const QString digits = value.captured(1);
    auto channel = [&](int i) { return digits.mid(i, 1).toInt(nullptr, 16) * 16; };
    return QColor(channel(2), channel(1), channel(0));
}

class ItemMarks : public test::FormFlow {
protected:
    QComboBox* list() const { return form->findChild<QComboBox*>(QStringLiteral("cmbCOLOR")); }
    WebView& view() const { return *form->htmlView(); }
    int entryOf(const QString& key) const
    {
        return static_cast<int>(
            form->itemEntries().indexOf(QRegularExpression(QStringLiteral(".*　") + QRegularExpression::escape(key) + " = .*")));
    }
    // What the view says is drawn at a point of the document.
    std::optional<QString> itemAtDocumentPoint(const QPointF& at) const
    {
        const QPoint scroll(view().horizontalScrollBar()->value(), view().verticalScrollBar()->value());
        return view().itemAt(at.toPoint() - scroll);
    }
    QImage viewImage() const { return view().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Every entry's swatch is its item line's colour, and its text the
    // description and the line, nothing more.
    void expectSwatches() const
    {
        const std::u16string& text = form->document().text();
        ASSERT_GT(list()->count(), 0);
        for (int row = 0; row < list()->count(); ++row) {
            const auto line = itemLineAt(text, static_cast<std::size_t>(row));
            ASSERT_TRUE(line.has_value());
            const QString expectedEntry = qs(describeKey(form->itemCatalogue(), itemKey(*line))) + QChar(0x3000) + qs(*line);
            EXPECT_EQ(list()->itemText(row), expectedEntry);
            const QIcon icon = list()->itemIcon(row);
            const std::optional<QColor> colour = valueColour(qs(*line));
            if (!colour) {
                EXPECT_TRUE(icon.isNull()) << row;
                continue;
            }
            ASSERT_FALSE(icon.isNull()) << row;
            const QImage swatch = icon.pixmap(QSize(16, 16)).toImage();
            EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2).rgb(), colour->rgb())
                << qs(*line).toStdString();
        }
    }
};

TEST_F(ItemMarks, EachEntryShowsASwatchOfItsColourBesideItsText)
{
    start(sample());
    expectSwatches();
    // A colour change: the changed entry's swatch with it.
    const int bg = entryOf(QStringLiteral("RES_BG"));
    ASSERT_GE(bg, 0);
    form->setListIndex(bg);
    form->ApplyItemColor(QStringLiteral("0F0"));
    ASSERT_TRUE(list()->itemText(bg).endsWith(QStringLiteral("RES_BG = 0xF0F0")));
    expectSwatches();
    // Undone: back to the colour before.
    form->MENU_EDIT_UNDO_Click();
    expectSwatches();
}

TEST_F(ItemMarks, AValueWithoutThreeDigitsShowsNoSwatch)
{
    start(kHeader + QStringLiteral("RES_BG = 0xF12\nRES_TEXT = 0xFEEE\nMENU_BG = 0xFZZZ\nBAR_BG = 0x0ABC\n"));
    ASSERT_EQ(list()->count(), 4);
    expectSwatches();
    EXPECT_TRUE(list()->itemIcon(0).isNull());
    EXPECT_TRUE(list()->itemIcon(2).isNull());
    EXPECT_FALSE(list()->itemIcon(3).isNull());
}

struct OutlineCase {
    const char* key;
};

class Outlines : public ItemMarks, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(Outlines, TheSelectedItemsPlacesAreOutlinedAndOnlyThey)
{
    const QString key = QString::fromUtf8(GetParam().key);
    start(sample());
    form->show();
    const QString markup = view().toHtml();
    const QByteArray page = test::readBytes(form->previewPagePath());
    const int entry = entryOf(key);
    ASSERT_GE(entry, 0);
    form->setListIndex(entry);
    EXPECT_EQ(view().outlinedItem(), key);
    const std::vector<QRectF> places = view().outlinedPlaces();
    ASSERT_FALSE(places.empty());

    // Each place holds what the item colours: some point inside it is the item's.
    for (const QRectF& place : places) {
        bool found = false;
        for (qreal y = place.top() + 1; y < place.bottom() && !found; y += 2) {
            for (qreal x = place.left() + 1; x < place.right() && !found; x += 2)
                found = itemAtDocumentPoint({x, y}) == key;
        }
        EXPECT_TRUE(found) << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
    }
    // And everywhere the view says the item is drawn lies in a place.
    const QSizeF size = view().document()->size();
    int drawn = 0;
    for (qreal y = 0; y < size.height(); y += 7) {
        for (qreal x = 0; x < size.width(); x += 7) {
            if (itemAtDocumentPoint({x, y}) != key)
                continue;
            ++drawn;
            const QPointF at(x, y);
            EXPECT_TRUE(std::any_of(places.begin(), places.end(),
                                    [&](const QRectF& place) { return place.adjusted(-1, -1, 1, 1).contains(at); }))
                << x << "," << y;
        }
    }
    EXPECT_GT(drawn, 0);

    // The outlines are drawn around the places, on the view alone.
    const QImage outlined = viewImage();
    const QPoint scroll(view().horizontalScrollBar()->value(), view().verticalScrollBar()->value());
    view().setOutlinedItem(QString());
    const QImage plain = viewImage();
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) == outlined.pixel(x, y))
                continue;
            ++changed;
            const QPointF at = QPointF(x, y) + QPointF(scroll);
            EXPECT_TRUE(std::any_of(places.begin(), places.end(),
                                    [&](const QRectF& place) {
                                        return place.adjusted(-3, -3, 3, 3).contains(at) && !place.adjusted(1, 1, -1, -1).contains(at);
                                    }))
                << x << "," << y;
        }
    }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(view().toHtml(), markup);
    EXPECT_TRUE(test::readBytes(form->previewPagePath()) == page);
}

INSTANTIATE_TEST_SUITE_P(Items, Outlines,
                         ::testing::Values(OutlineCase{"RES_BG"}, OutlineCase{"RES_TEXT"}, OutlineCase{"RES_NAME_BODY"},
                                           OutlineCase{"MENU_BG"}, OutlineCase{"MENU_WIN_TEXT"}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST_F(ItemMarks, TheOutlineFollowsTheSelectionFromTheListThePreviewAndAChange)
{
    start(sample());
    form->show();
    // A new list selects its first entry.
    EXPECT_EQ(view().outlinedItem(), qs(itemKey(*itemLineAt(form->document().text(), 0))));
    // Picked with the keyboard in the list.
    const int text = entryOf(QStringLiteral("RES_TEXT"));
    list()->setFocus();
    for (int i = 0; i < text; ++i)
        QTest::keyClick(list(), Qt::Key_Down);
    ASSERT_EQ(form->listIndex(), text);
    EXPECT_EQ(view().outlinedItem(), QStringLiteral("RES_TEXT"));
    const std::vector<QRectF> textPlaces = view().outlinedPlaces();
    ASSERT_FALSE(textPlaces.empty());
    // A click on the preview picks the item drawn there.
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, test::textPoint(view(), QStringLiteral("名無しさん")));
    EXPECT_EQ(view().outlinedItem(), QStringLiteral("RES_NAME_BODY"));
    // After a colour change the same item is selected and outlined on the new page.
    form->setListIndex(text);
    form->ApplyItemColor(QStringLiteral("0F0"));
    EXPECT_EQ(form->listIndex(), text);
    EXPECT_EQ(view().outlinedItem(), QStringLiteral("RES_TEXT"));
    EXPECT_EQ(view().outlinedPlaces().size(), textPlaces.size());
    // A document opened afresh: its first entry.
    form->RefreshItemList();
    EXPECT_EQ(view().outlinedItem(), qs(itemKey(*itemLineAt(form->document().text(), 0))));
}

}  // namespace
}  // namespace tinctora
