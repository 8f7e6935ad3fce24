// Changes of the whole scheme in one step: the readability list's joint fix
// and the dark or light variant, each undone and redone as one change.
#include "core/editing/colourchange.h"
#include "core/preview/contrast.h"
#include "core/preview/jointfix.h"
#include "core/preview/previewpage.h"
#include "core/preview/variant.h"
#include "files/qtext.h"
#include "session/recovery.h"
#include "support/flowfixture.h"

#include <QAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tinctora {
namespace {

using test::readBytes;

using test::kHeader;

// The shipped sample scheme, as lines ended by "\n".
QString sampleScheme()
{
    return test::fromCp932(readBytes(test::shippedFile(QStringLiteral("color.ini")))).replace(QStringLiteral("\r\n"),
                                                                                               QStringLiteral("\n"));
}

// The sample with the selected thread's background a light grey under its
// six light texts: pairs that share one colour, and the joint fix must
// solve them together.
QString sharedBackgroundScheme()
{
    QString scheme = sampleScheme();
    scheme.replace(QStringLiteral("THREAD_SELECT_BG = 0xF855\n"), QStringLiteral("THREAD_SELECT_BG = 0xFAAA\n"));
    return scheme;
}

std::vector<ContrastPair> pairsOf(const std::u16string& text)
{
    return contrastPairs(previewPage(text, u"", u""), text);
}

class WholeSchemeStep : public test::FormFlow {
protected:
    QAction* action(const char* name) const { return form->findChild<QAction*>(QString::fromLatin1(name)); }

    // The edit menu's undo or redo, after checking that it offers this step.
    void step(const char* name, const QString& caption)
    {
        QAction* command = action(name);
        ASSERT_TRUE(command->isEnabled()) << name;
        EXPECT_EQ(command->text(), caption);
        command->trigger();
    }
};

// ---- the readability list's joint fix

struct JointFixCase {
    const char* name;
    std::function<QString()> scheme;
    bool leavesPairs;  // some pair stays below the minimum whatever changes
};

void PrintTo(const JointFixCase& c, std::ostream* os)
{
    *os << c.name;
}

class JointFixButton : public WholeSchemeStep, public ::testing::WithParamInterface<JointFixCase> {};

TEST_P(JointFixButton, AppliesTheJointSetAsOneUndoableStep)
{
    start(GetParam().scheme());
    const QString path = form->documentPath();
    const QByteArray onDisk = readBytes(path);
    const std::u16string before = form->documentText();
    const JointFix fix = jointFix(pairsOf(before), kDefaultMinimumContrast);
    ASSERT_FALSE(fix.changes.empty());
    const std::u16string fixed = documentWithChanges(before, fix.changes);

    platform.readabilityAnswers.push_back({ReadabilityChoice::Action::ApplyJointFix, -1});
    platform.listAnswers.push_back(-1);
    action("MENU_EDIT_CONTRAST")->trigger();

    // The list said what the button changes: every item of the set, with the value it gets.
    ASSERT_FALSE(platform.dialogs.empty());
    const QString offered = platform.dialogs[0].jointFix;
    for (const ItemChange& change : fix.changes) {
        const QString to = qs(colourNotation(valueWithDigits(before, change.key, change.digits), change.colour));
        EXPECT_TRUE(offered.contains(qs(change.key) + QStringLiteral(" = ") +
                                     qs(colourNotation(change.value, change.fromColour)) + QStringLiteral(" → ") + to))
            << offered.toStdString();
    }
    // The set the tool's fix gives, all of it.
    EXPECT_EQ(form->documentText(), fixed);
    EXPECT_TRUE(form->hasUnsavedChanges());
    EXPECT_EQ(readBytes(path), onDisk);

    // Every pair that some colour can mend reads well now; the list shown
    // again holds only those that none can.
    const std::vector<ContrastPair> after = pairsOf(fixed);
    const std::vector<std::size_t> still = fix.pairsBelowMinimum();
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (std::find(still.begin(), still.end(), i) == still.end()) {
            EXPECT_GE(after[i].ratio, kDefaultMinimumContrast) << qs(pairLine(after[i])).toStdString();
        }
    }
    ASSERT_EQ(platform.dialogs.size(), GetParam().leavesPairs ? 2u : 1u);
    if (GetParam().leavesPairs) {
        QStringList unmendable;
        for (const std::size_t i : still)
            unmendable << qs(pairLine(after[i]));
        ASSERT_FALSE(platform.dialogs[1].items.isEmpty());
        for (const QString& row : platform.dialogs[1].items)
            EXPECT_TRUE(unmendable.contains(row)) << row.toStdString();
        // What is left is nothing a change can mend: no joint fix to offer.
        EXPECT_TRUE(platform.dialogs[1].jointFix.isEmpty()) << platform.dialogs[1].jointFix.toStdString();
        // The button's line said beforehand how many rows would stay.
        EXPECT_TRUE(offered.endsWith(QStringLiteral("\r\n修正してもコントラスト比 3.00 に届かない組み合わせ %1件")
                                         .arg(platform.dialogs[1].items.size())))
            << offered.toStdString();
    } else {
        EXPECT_FALSE(offered.contains(QStringLiteral("届かない"))) << offered.toStdString();
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_TRUE(platform.boxes[0].text.contains(QStringLiteral("コントラスト比 3.00 以上です。")))
            << platform.boxes[0].text.toStdString();
    }

    // One undo gives the text back exactly, one redo the fix again.
    step("MENU_EDIT_UNDO", QStringLiteral("元に戻す(&U): 読みやすさの一括修正"));
    EXPECT_EQ(form->documentText(), before);
    EXPECT_FALSE(form->hasUnsavedChanges());
    EXPECT_FALSE(action("MENU_EDIT_UNDO")->isEnabled());
    step("MENU_EDIT_REDO", QStringLiteral("やり直し(&R): 読みやすさの一括修正"));
    EXPECT_EQ(form->documentText(), fixed);
    EXPECT_EQ(readBytes(path), onDisk);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, JointFixButton,
    ::testing::Values(JointFixCase{"shared_background", sharedBackgroundScheme, false},
                      // Red on red, light grey on the white menu bar: two pairs of their own.
                      JointFixCase{"two_pairs",
                                   [] {
                                       return kHeader + QStringLiteral("RES_BG = 0xF00F\nMENU_BG = 0xFFFF\n"
                                                                       "RES_TEXT = 0xF00F\nMENU_TEXT = 0xFEEE\n");
                                   },
                                   false},
                      // The post's background stands in a comment only: its
                      // number is black on the console's black whatever
                      // changes, and the list keeps that pair.
                      JointFixCase{"a_pair_no_change_mends",
                                   [] { return kHeader + QStringLiteral("// RES_BG = 0xFFFF\nRES_TEXT = 0xF111\n"); },
                                   true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WholeSchemeStep, ThereIsNoJointFixWhereNoItemMayChange)
{
    // Every pair listed lacks an item line on both sides.
    start(kHeader + QStringLiteral("// RES_BG = 0xFFFF\n"));
    platform.listAnswers.push_back(-1);
    action("MENU_EDIT_CONTRAST")->trigger();
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_FALSE(platform.dialogs[0].items.isEmpty());
    EXPECT_TRUE(platform.dialogs[0].jointFix.isEmpty()) << platform.dialogs[0].jointFix.toStdString();
}

TEST_F(WholeSchemeStep, AJointFixUndoneLeavesTheEarlierColourChangeInPlace)
{
    // A colour change first, then the fix: undoing the fix gives back the
    // text after the change, and a second undo the loaded text.
    start(kHeader + QStringLiteral("RES_BG = 0xF00F\nMENU_BG = 0xFFFF\nRES_TEXT = 0xF00F\nMENU_TEXT = 0xFEEE\n"));
    const std::u16string loaded = form->documentText();
    form->ApplyItemColor(QStringLiteral("00E"));
    const std::u16string changed = form->documentText();
    ASSERT_NE(changed, loaded);
    platform.readabilityAnswers.push_back({ReadabilityChoice::Action::ApplyJointFix, -1});
    platform.listAnswers.push_back(-1);
    action("MENU_EDIT_CONTRAST")->trigger();
    EXPECT_EQ(form->documentText(), documentWithChanges(changed, jointFix(pairsOf(changed), kDefaultMinimumContrast).changes));
    ASSERT_NE(form->documentText(), changed);
    action("MENU_EDIT_UNDO")->trigger();
    EXPECT_EQ(form->documentText(), changed);
    step("MENU_EDIT_UNDO", QStringLiteral("元に戻す(&U): RES_BG を 0xF00F に"));
    EXPECT_EQ(form->documentText(), loaded);
}

// ---- the dark or light variant

struct VariantCase {
    const char* name;
    std::function<QString()> scheme;
    bool dark;              // the command: the dark variant, else the light one
    bool alreadyWas;        // the scheme already is what was asked for
};

void PrintTo(const VariantCase& c, std::ostream* os)
{
    *os << c.name;
}

// The sample is a dark scheme; its light variant is a light one.
QString lightScheme()
{
    const std::u16string sample = sampleScheme().replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdU16String();
    return qs(schemeVariant(sample, Lightness::Light, kDefaultMinimumContrast).text).replace(QStringLiteral("\r\n"),
                                                                                            QStringLiteral("\n"));
}

class VariantCommand : public WholeSchemeStep, public ::testing::WithParamInterface<VariantCase> {
protected:
    void SetUp() override { recoveryFolder = folder.file(QStringLiteral("recovery")); }
};

TEST_P(VariantCommand, OpensTheVariantAsUnsavedChanges)
{
    const VariantCase& c = GetParam();
    start(c.scheme());
    const QString path = form->documentPath();
    const QByteArray onDisk = readBytes(path);
    const std::u16string before = form->documentText();
    const SchemeVariant variant =
        schemeVariant(before, c.dark ? Lightness::Dark : Lightness::Light, kDefaultMinimumContrast);
    ASSERT_EQ(variant.alreadyWas, c.alreadyWas);

    action(c.dark ? "MENU_EDIT_DARK" : "MENU_EDIT_LIGHT")->trigger();
    // Nothing reaches the file until the user saves.
    EXPECT_EQ(readBytes(path), onDisk);
    if (c.alreadyWas) {
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, c.dark ? QStringLiteral("既に暗い配色のため、色を変えませんでした。")
                                                 : QStringLiteral("既に明るい配色のため、色を変えませんでした。"));
        EXPECT_EQ(platform.boxes[0].style, MsgStyle::Information);
        EXPECT_EQ(form->documentText(), before);
        EXPECT_FALSE(form->hasUnsavedChanges());
        EXPECT_FALSE(action("MENU_EDIT_UNDO")->isEnabled());
        return;
    }
    ASSERT_NE(variant.text, before);
    EXPECT_EQ(form->documentText(), variant.text);
    EXPECT_TRUE(form->hasUnsavedChanges());
    // The edit session keeps it like any change.
    EXPECT_EQ(recoveredText(recoveryFolder, path), variant.text);
    // The list shows the new colours.
    const QStringList entries = form->itemEntries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
        return entry.endsWith(QStringLiteral("　") + qs(*itemLineAt(variant.text, 0)));
    }));

    const QString name = c.dark ? QStringLiteral("暗い配色") : QStringLiteral("明るい配色");
    step("MENU_EDIT_UNDO", QStringLiteral("元に戻す(&U): ") + name);
    EXPECT_EQ(form->documentText(), before);
    EXPECT_FALSE(form->hasUnsavedChanges());
    step("MENU_EDIT_REDO", QStringLiteral("やり直し(&R): ") + name);
    EXPECT_EQ(form->documentText(), variant.text);
    EXPECT_EQ(readBytes(path), onDisk);
}

INSTANTIATE_TEST_SUITE_P(Commands, VariantCommand,
                         ::testing::Values(VariantCase{"light_of_the_dark_sample", sampleScheme, false, false},
                                           VariantCase{"dark_of_a_light_scheme", lightScheme, true, false},
                                           VariantCase{"dark_of_the_dark_sample", sampleScheme, true, true},
                                           VariantCase{"light_of_a_light_scheme", lightScheme, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WholeSchemeStep, TheVariantCommandsNeedADocument)
{
    start(QString());
    EXPECT_FALSE(action("MENU_EDIT_DARK")->isEnabled());
    EXPECT_FALSE(action("MENU_EDIT_LIGHT")->isEnabled());
    form->MENU_EDIT_VARIANT_Click(true);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_TRUE(platform.dialogs.empty());
}

}  // namespace
}  // namespace tinctora
