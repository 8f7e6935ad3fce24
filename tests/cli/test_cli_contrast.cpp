// tinctora-cli check --contrast: the pairs of a scheme's preview that read
// badly, and the usage rules of its options.
#include "cli/clirun.h"
#include "core/preview/contrast.h"
#include "files/qtext.h"
#include "support/testfiles.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <set>

namespace tinctora {
namespace {

using test::CliRun;
const auto run = &test::runCliHere;

const QString kHeader = QStringLiteral("// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\n");

// Every background item of the page white, every text item black, then the overrides.
QString blackOnWhite(const QString& overrides)
{
    std::set<std::u16string> texts, backgrounds;
    for (const ContrastPair& p : contrastPairs(previewPage(u"", u"", u""))) {
        texts.insert(p.textKey);
        backgrounds.insert(p.backgroundKey);
    }
    QString lines = kHeader + overrides;
    for (const auto& key : backgrounds)
        lines += qs(key) + QStringLiteral(" = 0xFFFF\n");
    for (const auto& key : texts)
        lines += qs(key) + QStringLiteral(" = 0xF000\n");
    return lines;
}

class CheckContrast : public ::testing::Test {
protected:
    test::ProgramFolder dir;
};

TEST_F(CheckContrast, BlackOnWhiteEverywhereIsOk)
{
    const QString path = dir.writeLines(QStringLiteral("a.ini"), blackOnWhite({}));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), path});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, path + QStringLiteral(": OK\n"));
    EXPECT_EQ(r.err, QString());
}

TEST_F(CheckContrast, ListsThePairsBelowTheMinimumWorstFirst)
{
    // The first lines decide: RES_BG and RES_TEXT alike red.
    const QString path =
        dir.writeLines(QStringLiteral("a.ini"), blackOnWhite(QStringLiteral("RES_BG = 0xF00F\nRES_TEXT = 0xF00F\n")));
    CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, path + QStringLiteral(": コントラスト比が 3.00 に満たない組み合わせ 1件\n"
                                           "  1.00  レス本文  RES_TEXT #F00000 / RES_BG #F00000\n"));

    // Black on red is 4.70: below 5, so the other texts of the post join it, after it.
    r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"), QStringLiteral("5"), path});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], path + QStringLiteral(": コントラスト比が 5.00 に満たない組み合わせ 10件"));
    EXPECT_EQ(lines[1], QStringLiteral("  1.00  レス本文  RES_TEXT #F00000 / RES_BG #F00000"));
    EXPECT_EQ(lines[2], QStringLiteral("  4.70  レス本文  RES_NUMBER #000000 / RES_BG #F00000"));
}

TEST_F(CheckContrast, ARefusedFileIsRefusedAsByCheck)
{
    const QString path = dir.writeLines(QStringLiteral("a.ini"), QStringLiteral("not a scheme\n"));
    const CliRun plain = run({QStringLiteral("check"), path});
    const CliRun contrast = run({QStringLiteral("check"), QStringLiteral("--contrast"), path});
    EXPECT_EQ(contrast.exitCode, 1);
    EXPECT_EQ(contrast.out, QString());
    EXPECT_EQ(contrast.err, plain.err);
    EXPECT_FALSE(contrast.err.isEmpty());
}


}  // namespace
}  // namespace tinctora

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
