// The preview drawn as a reader with a colour-vision deficiency sees it
// (編集 > 色覚の見え方), and the readability list checked for that reader.
#include "core/preview/contrast.h"
#include "core/preview/previewpage.h"
#include "core/preview/vision.h"
#include "files/qtext.h"
#include "gui/preview/previewpicture.h"
#include "gui/preview/webview.h"
#include "session/schemedocument.h"
#include "support/flowfixture.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace tinctora {
namespace {

using test::kHeader;
// Green text (#20C010) on a blue post (#4010F0): 3.37 for normal vision,
// below 2.7 for each of the three readers.
const QString kGreenOnBlue = kHeader + QStringLiteral("RES_BG = 0xFF14\nRES_TEXT = 0xF1C2\nMENU_BG = 0xFFFF\n");

// One parameter row: `name` becomes the suffix of the generated test names, `action` is the object
// name of the menu action to trigger, and `vision` is what the window must report afterwards.
struct VisionCase {
    const char* name;
    Vision vision;
    const char* action;
};

// Normal vision has no row because the tests use it as the reference: they expect the simulated
// picture and rows to differ from the normal ones, which such a row could not meet.
const VisionCase kVisions[] = {
    {"protanopia", Vision::Protanopia, "MENU_EDIT_VISION_PROTANOPIA"},
    {"deuteranopia", Vision::Deuteranopia, "MENU_EDIT_VISION_DEUTERANOPIA"},
    {"tritanopia", Vision::Tritanopia, "MENU_EDIT_VISION_TRITANOPIA"},
};

class PreviewVision : public test::FormFlow, public ::testing::WithParamInterface<VisionCase> {
protected:
    QAction* action(const char* name) const { return form->findChild<QAction*>(QString::fromUtf8(name)); }
    // Returns void because ASSERT_NE needs that. A missing action ends this helper without
    // dereferencing null, but the calling test still goes on.
    void choose(const char* name)
    {
        QAction* chosen = action(name);
        ASSERT_NE(chosen, nullptr) << name;
        chosen->trigger();
    }
    // Grabs the viewport without its scroll bars. The fixed opaque format lets two grabs be
    // compared with == and single pixels with values from qRgb().
    QImage viewImage() const
    {
        return form->htmlView()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Opens the readability list once and returns its rows. Old dialogs are cleared first, so the
    // count of one concerns this call, and the new dialog stays recorded for callers that read its
    // text from platform.dialogs.back(). The answer has to be queued before the trigger.
    QStringList readabilityRows()
    {
        platform.dialogs.clear();
        platform.listAnswers.push_back(-1);
        form->findChild<QAction*>(QStringLiteral("MENU_EDIT_CONTRAST"))->trigger();
        EXPECT_EQ(platform.dialogs.size(), 1u);
        return platform.dialogs.empty() ? QStringList() : platform.dialogs.back().items;
    }
};

TEST_P(PreviewVision, TheViewDrawsEachPixelAsThatReaderSeesItAndComesBackExactly)
{
    const VisionCase& c = GetParam();
    start(kGreenOnBlue);
    form->show();
    EXPECT_EQ(form->previewVision(), Vision::Normal);
    EXPECT_TRUE(action("MENU_EDIT_VISION_NORMAL")->isChecked());
    // The picture, markup and page bytes are taken before the vision changes; all later
    // comparisons in this test refer to them.
    const QImage normal = viewImage();
    const QString markup = form->htmlView()->toHtml();
    const QByteArray page = test::readBytes(form->previewPagePath());

    choose(c.action);
    EXPECT_EQ(form->previewVision(), c.vision);
    EXPECT_TRUE(action(c.action)->isChecked());
    EXPECT_FALSE(action("MENU_EDIT_VISION_NORMAL")->isChecked());
    const QImage seen = viewImage();
    // The expected picture is a copy of the normal one put through simulateVision(), so the view
    // must match it in every pixel, text edges included. The check against `normal` below rules
    // out a simulation that changes nothing.
    QImage expected = normal;
    simulateVision(expected, c.vision);
    EXPECT_TRUE(seen == expected) << "the view does not draw the simulation of what it drew";
    EXPECT_FALSE(seen == normal);
    // The post's blue, wherever it is drawn, is the colour that reader sees of it.
    const auto blue = seenColour(c.vision, 0x40, 0x10, 0xF0);
    const QRgb blueSeen = qRgb(blue[0], blue[1], blue[2]);
    int bluePixels = 0;
    for (int y = 0; y < normal.height(); ++y) {
        for (int x = 0; x < normal.width(); ++x) {
            if (normal.pixel(x, y) != qRgb(0x40, 0x10, 0xF0))
                continue;
            ++bluePixels;
            // ASSERT stops at the first wrong pixel instead of reporting each one of a large area.
            ASSERT_EQ(seen.pixel(x, y), blueSeen) << x << "," << y;
        }
    }
    // Without this count the loop would also pass if the post's blue were not in the picture at
    // all.
    EXPECT_GT(bluePixels, 1000);
    // What the view holds, and the page on disk, are as they were.
    EXPECT_EQ(form->htmlView()->toHtml(), markup);
    EXPECT_TRUE(test::readBytes(form->previewPagePath()) == page);

    choose("MENU_EDIT_VISION_NORMAL");
    EXPECT_EQ(form->previewVision(), Vision::Normal);
    EXPECT_TRUE(viewImage() == normal);
}

TEST_P(PreviewVision, AColourChangeWritesThePageAsWithNormalVision)
{
    const VisionCase& c = GetParam();
    start(kGreenOnBlue);
    choose(c.action);
    // Entry 0 is RES_BG, the first item line of the text; ApplyItemColor() changes the selected
    // entry, so the selection comes first.
    form->setListIndex(0);
    form->ApplyItemColor(QStringLiteral("123"));
    ASSERT_TRUE(form->itemEntries()[0].endsWith(QStringLiteral("RES_BG = 0xF123")));
    // Kept before going back to normal vision, since RefreshItemList() below writes the page again
    // at the same path.
    const QByteArray changed = test::readBytes(form->previewPagePath());
    // The page of the changed text written afresh with normal vision.
    choose("MENU_EDIT_VISION_NORMAL");
    form->RefreshItemList();
    EXPECT_TRUE(test::readBytes(form->previewPagePath()) == changed);
    // The value's last three digits are blue, green, red, each times 16: 0xF123 gives red 0x30,
    // green 0x20, blue 0x10. Finding the plain colour shows that the simulated one was not written
    // to the page.
    EXPECT_TRUE(changed.contains("#302010"));
}

TEST_P(PreviewVision, TheReadabilityListChecksForThatReaderAndComesBackExactly)
{
    const VisionCase& c = GetParam();
    start(kGreenOnBlue);
    // The reference rows for normal vision, compared again at the end of the test once the vision
    // has been switched there and back.
    const QStringList normal = readabilityRows();
    ASSERT_FALSE(normal.isEmpty());
    EXPECT_FALSE(normal.join(u'\n').contains(QStringLiteral("見え方")));
    EXPECT_FALSE(platform.dialogs.back().text.contains(QStringLiteral("見え方")));

    // The post's text reads well enough for normal vision.
    const auto post = QRegularExpression(QStringLiteral("^[0-9.]+  レス本文  RES_TEXT .* / RES_BG .*"));
    // indexOf() gives -1 when no row matches, so a negative result means that the pair RES_TEXT on
    // RES_BG is not listed.
    EXPECT_LT(normal.indexOf(post), 0) << normal.join(u'\n').toStdString();

    choose(c.action);
    const QStringList seen = readabilityRows();
    EXPECT_TRUE(platform.dialogs.back().text.contains(QStringLiteral("の見え方で確かめています。")))
        << platform.dialogs.back().text.toStdString();
    // Not for this reader: the ratio of the colours that reader sees.
    const std::u16string text = seenColour(c.vision, u"20C010");
    const std::u16string background = seenColour(c.vision, u"4010F0");
    const qsizetype at = seen.indexOf(post);
    ASSERT_GE(at, 0) << seen.join(u'\n').toStdString();
    const QString& row = seen[at];
    // The two spaces belong to the comparison: they end the number, so that a ratio with further
    // digits does not pass as a match.
    EXPECT_TRUE(row.startsWith(qs(ratioText(contrastRatio(text, background))) + QStringLiteral("  "))) << row.toStdString();
    // Besides the ratio, the row must show the simulated form of both colours, text and
    // background.
    EXPECT_TRUE(row.contains(QStringLiteral("(見え方 #") + qs(text) + u')')) << row.toStdString();
    EXPECT_TRUE(row.contains(QStringLiteral("(見え方 #") + qs(background) + u')')) << row.toStdString();
    EXPECT_NE(seen, normal);

    choose("MENU_EDIT_VISION_NORMAL");
    EXPECT_EQ(readabilityRows(), normal);
    EXPECT_FALSE(platform.dialogs.back().text.contains(QStringLiteral("見え方")));
}

TEST_P(PreviewVision, AnAppliedSuggestionReadsWellForThatReader)
{
    const VisionCase& c = GetParam();
    start(kGreenOnBlue);
    choose(c.action);
    const QStringList rows = readabilityRows();
    // The row is looked up in a first showing of the list because the scripted answer below names
    // it by position. Document and vision must stay the same between the two showings.
    const auto row = static_cast<int>(rows.indexOf(QRegularExpression(QStringLiteral(".*  RES_TEXT .* / RES_BG .*"))));
    ASSERT_GE(row, 0) << rows.join(u'\n').toStdString();
    // Cleared so that dialogs[0] below is the list of the second showing, the one in which the
    // suggestion is applied.
    platform.dialogs.clear();
    platform.readabilityAnswers.push_back({ReadabilityChoice::Action::ApplySuggestion, row});
    // Answers the list if it comes up again after the suggestion has been applied.
    platform.listAnswers.push_back(-1);
    form->findChild<QAction*>(QStringLiteral("MENU_EDIT_CONTRAST"))->trigger();
    ASSERT_FALSE(platform.dialogs.empty());
    ASSERT_TRUE(platform.dialogs[0].applicable.value(row)) << platform.dialogs[0].suggestions.value(row).toStdString();
    // The list again, or the box that every pair now reads well, for that reader.
    EXPECT_EQ(platform.dialogs.size() + platform.boxes.size(), 2u);
    for (const auto& box : platform.boxes)
        EXPECT_TRUE(box.text.contains(QStringLiteral("の見え方で確かめています。"))) << box.text.toStdString();
    EXPECT_TRUE(form->hasUnsavedChanges());
    const std::u16string& document = form->document().text();
    // The ratio is worked out anew from the document's text, with both colours as this reader sees
    // them, rather than taken from what the dialog says.
    const double ratio = contrastRatio(seenColour(c.vision, PreviewColorOf(document, u"RES_TEXT")),
                                       seenColour(c.vision, PreviewColorOf(document, u"RES_BG")));
    EXPECT_GE(ratio, kDefaultMinimumContrast) << rows[row].toStdString();
}

// The generator appends the case's name, as in
// Visions/PreviewVision.AnAppliedSuggestionReadsWellForThatReader/protanopia. Names must be unique
// and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Visions, PreviewVision, ::testing::ValuesIn(kVisions),
                         [](const auto& info) { return std::string(info.param.name); });

// A fixture without parameters, so its test runs once and not for each vision.
class VisionSession : public test::FormFlow {};

TEST_F(VisionSession, TheVisionIsNotSavedAndANewWindowStartsWithNormalVision)
{
    start(kGreenOnBlue);
    // Hidden entries are listed too, so a settings file with a leading dot would also show up in
    // the comparison.
    const QStringList files = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QByteArray scheme = test::readBytes(folder.file(QStringLiteral("color.ini")));
    form->findChild<QAction*>(QStringLiteral("MENU_EDIT_VISION_TRITANOPIA"))->trigger();
    EXPECT_FALSE(form->hasUnsavedChanges());
    // The window is destroyed before the folder is looked at, so anything written while it closes
    // is caught as well.
    form.reset();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
    EXPECT_TRUE(test::readBytes(folder.file(QStringLiteral("color.ini"))) == scheme);
    // The second window gets a fresh platform and shares only the folder with the first, so a
    // remembered vision would have to come from outside the test's own objects.
    test::ScriptedPlatform again;
    Form1 next(again, folder.path());
    next.Form_Load();
    EXPECT_EQ(next.previewVision(), Vision::Normal);
    EXPECT_EQ(next.htmlView()->vision(), Vision::Normal);
    EXPECT_TRUE(next.findChild<QAction*>(QStringLiteral("MENU_EDIT_VISION_NORMAL"))->isChecked());
}

}  // namespace
}  // namespace tinctora
