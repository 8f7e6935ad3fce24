// tinctora-cli check --contrast: the pairs of a scheme's preview that read
// badly, and the usage rules of its options.
#include "cli/clirun.h"
#include "core/preview/contrast.h"
#include "files/qtext.h"
#include "support/testfiles.h"

#include <QRegularExpression>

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
    for (const ContrastPair& p : contrastPairs(previewPage(u"", u"", u""), u"")) {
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
                                           "  1.00  レス本文  RES_TEXT 0xF00F #F00000 / RES_BG 0xF00F #F00000\n"));

    // Black on red is 4.70: below 5, so the other texts of the post join it, after it.
    r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"), QStringLiteral("5"), path});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], path + QStringLiteral(": コントラスト比が 5.00 に満たない組み合わせ 10件"));
    EXPECT_EQ(lines[1], QStringLiteral("  1.00  レス本文  RES_TEXT 0xF00F #F00000 / RES_BG 0xF00F #F00000"));
    EXPECT_EQ(lines[2], QStringLiteral("  4.70  レス本文  RES_NUMBER 0xF000 #000000 / RES_BG 0xF00F #F00000"));
}

TEST_F(CheckContrast, SuggestsAColourThatMakesThePairReadable)
{
    const QString scheme = blackOnWhite(QStringLiteral("RES_BG = 0xF00F\nRES_TEXT = 0xF00F\n"));
    const QString path = dir.writeLines(QStringLiteral("a.ini"), scheme);
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--suggest"), path});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("  1.00  レス本文  RES_TEXT 0xF00F #F00000 / RES_BG 0xF00F #F00000"));
    const QRegularExpression suggestion(
        QStringLiteral("^    提案\\(全体でCIEDE2000の合計が最も小さい組\\): (RES_TEXT|RES_BG) = (0xF[0-9A-F]{3}) #[0-9A-F]{6} → ([0-9.]+)$"));
    const QRegularExpressionMatch m = suggestion.match(lines[2]);
    ASSERT_TRUE(m.hasMatch()) << lines[2].toStdString();
    EXPECT_GE(m.captured(3).toDouble(), 3.0);

    // The scheme with the suggested value reads well: the check says OK.
    QString fixed = scheme;
    fixed.replace(m.captured(1) + QStringLiteral(" = 0xF00F"), m.captured(1) + QStringLiteral(" = ") + m.captured(2));
    const QString fixedPath = dir.writeLines(QStringLiteral("b.ini"), fixed);
    const CliRun again = run({QStringLiteral("check"), QStringLiteral("--contrast"), fixedPath});
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
    EXPECT_EQ(again.out, fixedPath + QStringLiteral(": OK\n"));
}

TEST_F(CheckContrast, SaysWhenNoColourReachesTheMinimum)
{
    // F0F0F0 on black is the best a digit gives: 18.43.
    const QString path = dir.writeLines(QStringLiteral("a.ini"), blackOnWhite({}));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"),
                          QStringLiteral("18.5"), QStringLiteral("--suggest"), path});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines[1].toStdString(), "  18.42  レス本文  RES_NUMBER 0xF000 #000000 / RES_BG 0xFFFF #F0F0F0");
    EXPECT_EQ(lines[2].toStdString(), "    提案: コントラスト比 18.50 に届く色はありません。");
    EXPECT_EQ(lines.size() % 2, 1) << "one suggestion line under each pair";
}

TEST_F(CheckContrast, SuggestsOnlyForItemsWithALineTheConsoleReads)
{
    // The post's background stands in a comment only: the console has no
    // line of it and draws it black, and the post's number is missing, so
    // that pair has no item to change. The preview's other colour is named.
    const QString path = dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("// RES_BG = 0xFFFF\nRES_TEXT = 0xF111\n"));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--suggest"), path});
    const QStringList lines = r.out.split(u'\n');
    const qsizetype number = lines.indexOf(QStringLiteral("  1.00  レス本文  RES_NUMBER #000000 / RES_BG #000000"));
    const qsizetype body = lines.indexOf(QStringLiteral("  1.10  レス本文  RES_TEXT 0xF111 #101010 / RES_BG #000000"));
    ASSERT_GE(number, 0) << r.out.toStdString();
    ASSERT_GE(body, 0) << r.out.toStdString();
    const QString note = QStringLiteral("    ※ RES_BG: プレビューは2行目の色で表示しています(この項目の行はありません)。");
    EXPECT_EQ(lines[number + 1], note);
    EXPECT_EQ(lines[number + 2].toStdString(), "    提案: どちらの項目にも項目の行がないため、提案できません。");
    EXPECT_EQ(lines[body + 1], note);
    EXPECT_TRUE(lines[body + 2].startsWith(QStringLiteral("    提案(全体でCIEDE2000の合計が最も小さい組): RES_TEXT = 0xF")))
        << lines[body + 2].toStdString();
}

struct VisionCase {
    const char* vision;
    int exitCode;
    const char* out;
};

class CheckContrastVision : public ::testing::TestWithParam<VisionCase> {
protected:
    test::ProgramFolder dir;
};

TEST_P(CheckContrastVision, TakesTheColoursThatReaderSees)
{
    // Red on black reads at 4.71 for most readers; a protanope sees the red
    // dark. The post's other texts are white on that black.
    QString post = QStringLiteral("RES_BG = 0xF000\nRES_TEXT = 0xF00F\n");
    for (const char* key : {"NUMBER", "NAME_HEAD", "NAME_BODY", "MAIL", "DATE", "ID_HEAD", "ID_HEAD_2", "ID_BODY", "LINK"})
        post += QStringLiteral("RES_%1 = 0xFFFF\n").arg(QLatin1String(key));
    const QString path = dir.writeLines(QStringLiteral("a.ini"), blackOnWhite(post));
    QStringList arguments{QStringLiteral("check"), QStringLiteral("--contrast")};
    if (*GetParam().vision)
        arguments << QStringLiteral("--vision") << QString::fromLatin1(GetParam().vision);
    const CliRun r = run(arguments << path);
    EXPECT_EQ(r.exitCode, GetParam().exitCode);
    EXPECT_EQ(r.out.toStdString(), (path + QString::fromUtf8(GetParam().out)).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Visions, CheckContrastVision,
    ::testing::Values(VisionCase{"", 0, ": OK\n"},
                      VisionCase{"protanopia", 1,
                                 ": コントラスト比が 3.00 に満たない組み合わせ 1件(1型2色覚(protanopia)の見え方)\n"
                                 "  2.99  レス本文  RES_TEXT 0xF00F #F00000 (見え方 #665900) / RES_BG 0xF000 #000000\n"},
                      VisionCase{"deuteranopia", 0, ": OK\n"}),
    [](const auto& info) { return std::string(*info.param.vision ? info.param.vision : "normal"); });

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
