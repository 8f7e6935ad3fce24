// tinctora-cli check --contrast: the pairs of a scheme's preview that read
// badly, and the usage rules of its options.
#include "cli/clirun.h"
#include "core/preview/contrast.h"
#include "files/qtext.h"
#include "support/testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace tinctora {
namespace {

using test::CliRun;
// A plain function pointer, so a braced list of arguments in a call converts to the runner's
// parameter type.
const auto run = &test::runCliHere;

using test::kHeader;

// Every background item of the page white, every text item black, then the overrides.
QString blackOnWhite(const QString& overrides)
{
    // Sets, because one background lies under several texts: each key gets a single default line
    // here, in sorted order, so the scheme's text is the same on each run.
    std::set<std::u16string> texts, backgrounds;
    // The keys come from the pairs that the program itself judges, not from a list kept here, so a
    // pair added there gets its default colours without a change to this helper.
    for (const ContrastPair& p : contrastPairs(previewPage(u"", u"", u""), u"")) {
        texts.insert(p.textKey);
        backgrounds.insert(p.backgroundKey);
    }
    QString lines = kHeader + overrides;
    // White here means the brightest a digit gives: 0xFFFF is shown as #F0F0F0, not #FFFFFF. Black
    // on it has a ratio of about 18.43, far above the default minimum of 3.00.
    for (const auto& key : backgrounds)
        lines += qs(key) + QStringLiteral(" = 0xFFFF\n");
    for (const auto& key : texts)
        lines += qs(key) + QStringLiteral(" = 0xF000\n");
    return lines;
}

// The suggestion lines' changes ("KEY = 0xF123"), each once.
QStringList suggestedChanges(const QString& out)
{
    QStringList changes;
    // Group 1 leaves out the #RRGGBB part, so a capture has the form of a scheme line and can be
    // put into a scheme as it stands.
    const QRegularExpression change(QStringLiteral("([A-Z_0-9]+ = 0x[0-9A-F]{4}) #[0-9A-F]{6}"));
    for (const QString& line : out.split(u'\n')) {
        // The bracket in the prefix matters. It passes over the "提案:" lines that say no colour can
        // be suggested, and the lines of a --fix set, whose old values would match the pattern
        // too.
        if (!line.startsWith(QStringLiteral("    提案(")))
            continue;
        // A suggestion may change both items of its pair, so one line can hold two matches.
        for (auto it = change.globalMatch(line); it.hasNext();) {
            const QString c = it.next().captured(1);
            // Drops exact repeats only. Two different values for one key both stay in the list,
            // which is what lets a test notice that pairs disagree about a shared item.
            if (!changes.contains(c))
                changes << c;
        }
    }
    return changes;
}

// The scheme with each change made in the key's first item line.
QString withChanges(QString scheme, const QStringList& changes)
{
    for (const QString& change : changes) {
        const QString key = change.section(QStringLiteral(" = "), 0, 0);
        // With MultilineOption the anchors hold at each line, so a commented line such as "//
        // RES_BG = 0xFFFF" is passed over, and so is a longer key that ends in this one. match()
        // gives the first hit, which is the line that decides; the default further down stays as
        // it is.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^") + key + QStringLiteral(" = 0x[0-9A-F]{4}$"), QRegularExpression::MultilineOption)
                .match(scheme);
        // A key without an item line leaves the scheme unchanged. The passing check that callers
        // run afterwards would then fail.
        if (m.hasMatch())
            scheme.replace(m.capturedStart(), m.capturedLength(), change);
    }
    return scheme;
}

// googletest builds a new fixture for each test, so the fixed names a.ini and b.ini do not clash
// between tests.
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
    // Equal colours give the lowest possible ratio, 1.00. The post's other texts are black on the
    // red at about 4.70, so at the default minimum this pair is alone in the list.
    EXPECT_EQ(r.out, path + QStringLiteral(": コントラスト比が 3.00 に満たない組み合わせ 1件\n"
                                           "  1.00  レス本文  RES_TEXT 0xF00F #F00000 / RES_BG 0xF00F #F00000\n"));

    // Black on red is 4.70: below 5, so the other texts of the post join it, after it.
    r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"), QStringLiteral("5"), path});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // The heading and ten pairs: RES_TEXT and the post's nine other texts, all on RES_BG. Without
    // --suggest each pair takes one line, and SkipEmptyParts drops the empty piece after the last
    // newline.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], path + QStringLiteral(": コントラスト比が 5.00 に満たない組み合わせ 10件"));
    EXPECT_EQ(lines[1], QStringLiteral("  1.00  レス本文  RES_TEXT 0xF00F #F00000 / RES_BG 0xF00F #F00000"));
    // The nine black texts tie at this ratio, so this line also pins which of them comes first.
    // Ratios are cut, not rounded, to two places: 4.705 is printed as 4.70.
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
    // Pins the form of the line but not the colours chosen: one or both items of the pair, the
    // text before the background, then the ratio they reach. The brackets of the heading are
    // escaped because they are literal.
    const QRegularExpression suggestion(QStringLiteral(
        "^    提案\\(全体でCIEDE2000の合計が最も小さい組\\): (RES_TEXT|RES_BG) = 0xF[0-9A-F]{3} #[0-9A-F]{6}"
        "(, RES_BG = 0xF[0-9A-F]{3} #[0-9A-F]{6})? → ([0-9.]+)$"));
    const QRegularExpressionMatch m = suggestion.match(lines[2]);
    ASSERT_TRUE(m.hasMatch()) << lines[2].toStdString();
    // The ratio is group 3 even when the second change is absent, since an optional group that
    // takes no part still counts.
    EXPECT_GE(m.captured(3).toDouble(), 3.0);

    // The scheme with the suggested values reads well: the check says OK.
    const QString fixed = withChanges(scheme, suggestedChanges(r.out));
    const QString fixedPath = dir.writeLines(QStringLiteral("b.ini"), fixed);
    const CliRun again = run({QStringLiteral("check"), QStringLiteral("--contrast"), fixedPath});
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
    EXPECT_EQ(again.out, fixedPath + QStringLiteral(": OK\n"));
}

TEST_F(CheckContrast, SaysWhenNoColourReachesTheMinimum)
{
    // F0F0F0 on black is the best a digit gives: 18.43.
    const QString path = dir.writeLines(QStringLiteral("a.ini"), blackOnWhite({}));
    // 18.5 lies just above the 18.427 of #F0F0F0 on black, so no choice of digits can reach it and
    // each pair of the scheme is listed.
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"),
                          QStringLiteral("18.5"), QStringLiteral("--suggest"), path});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 2);
    // 18.427 is cut to 18.42. Cutting keeps a ratio below the minimum from being printed as if it
    // had reached it.
    EXPECT_EQ(lines[1].toStdString(), "  18.42  レス本文  RES_NUMBER 0xF000 #000000 / RES_BG 0xFFFF #F0F0F0");
    EXPECT_EQ(lines[2].toStdString(), "    提案: コントラスト比 18.50 に届く色はありません。");
    // One heading plus two lines for each pair makes an odd total, so a pair with no suggestion
    // line, or with one too many, shows up here without the number of pairs being known.
    EXPECT_EQ(lines.size() % 2, 1) << "one suggestion line under each pair";
}

TEST_F(CheckContrast, SuggestsOnlyForItemsWithALineTheConsoleReads)
{
    // The post's background stands in a comment only: the console has no
    // line of it and draws it black, and the post's number is missing, so
    // that pair has no item to change. The preview's other colour is named.
    const QString path = dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("// RES_BG = 0xFFFF\nRES_TEXT = 0xF111\n"));
    // This scheme does not come from blackOnWhite, whose defaults would give both missing items a
    // line.
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--suggest"), path});
    const QStringList lines = r.out.split(u'\n');
    // An item without a line is printed with its colour alone. A raw value such as 0xF111 appears
    // only where there is a line to take it from.
    const qsizetype number = lines.indexOf(QStringLiteral("  1.00  レス本文  RES_NUMBER #000000 / RES_BG #000000"));
    const qsizetype body = lines.indexOf(QStringLiteral("  1.10  レス本文  RES_TEXT 0xF111 #101010 / RES_BG #000000"));
    // indexOf gives -1 for a missing line, and the lookups below would then compare the lines at
    // the top of the output. Stopping here shows the whole output instead.
    ASSERT_GE(number, 0) << r.out.toStdString();
    ASSERT_GE(body, 0) << r.out.toStdString();
    const QString note = QStringLiteral("    ※ RES_BG: プレビューは2行目の色で表示しています(この項目の行はありません)。");
    EXPECT_EQ(lines[number + 1], note);
    EXPECT_EQ(lines[number + 2].toStdString(), "    提案: どちらの項目にも項目の行がないため、提案できません。");
    EXPECT_EQ(lines[body + 1], note);
    // The background has no line to change, so the suggestion must begin with RES_TEXT. The digits
    // after 0xF are left open.
    EXPECT_TRUE(lines[body + 2].startsWith(QStringLiteral("    提案(全体でCIEDE2000の合計が最も小さい組): RES_TEXT = 0xF")))
        << lines[body + 2].toStdString();
}

// An empty vision stands for a run without --vision. The expected output starts after the path,
// which is known only at run time.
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
    // Gives the nine other texts white, about 18.43 on the black, so that RES_TEXT is the one text
    // of the post whose result depends on the vision.
    for (const char* key : {"NUMBER", "NAME_HEAD", "NAME_BODY", "MAIL", "DATE", "ID_HEAD", "ID_HEAD_2", "ID_BODY", "LINK"})
        post += QStringLiteral("RES_%1 = 0xFFFF\n").arg(QLatin1String(key));
    const QString path = dir.writeLines(QStringLiteral("a.ini"), blackOnWhite(post));
    QStringList arguments{QStringLiteral("check"), QStringLiteral("--contrast")};
    // Tests the first character: for the empty string the option is left out altogether, not
    // passed with an empty value.
    if (*GetParam().vision)
        arguments << QStringLiteral("--vision") << QString::fromLatin1(GetParam().vision);
    const CliRun r = run(arguments << path);
    EXPECT_EQ(r.exitCode, GetParam().exitCode);
    EXPECT_EQ(r.out.toStdString(), (path + QString::fromUtf8(GetParam().out)).toStdString());
}

// The protanopia case sits right at the limit: #665900 on black has a ratio of about 2.994, under
// 3.00 and printed as 2.99. The name function turns the empty vision into "normal", because
// googletest does not accept an empty name for a parameter.
INSTANTIATE_TEST_SUITE_P(
    Visions, CheckContrastVision,
    ::testing::Values(VisionCase{"", 0, ": OK\n"},
                      VisionCase{"protanopia", 1,
                                 ": コントラスト比が 3.00 に満たない組み合わせ 1件(1型2色覚(protanopia)の見え方)\n"
                                 "  2.99  レス本文  RES_TEXT 0xF00F #F00000 (見え方 #665900) / RES_BG 0xF000 #000000\n"},
                      VisionCase{"deuteranopia", 0, ": OK\n"}),
    [](const auto& info) { return std::string(*info.param.vision ? info.param.vision : "normal"); });

TEST_F(CheckContrast, JudgesTheItemLineTheConsoleReadsNotTheCommentThePreviewTakes)
{
    // The comment's pale background is what the preview draws; the console
    // reads the dark one, on which the light texts read well.
    QString post = QStringLiteral("// RES_BG = 0xFEEE\nRES_BG = 0xF422\n");
    // All ten texts get the very colour of the commented background. A check that judged by the
    // comment would find ten pairs at 1.00, so the OK below can come only from the item line.
    for (const char* key : {"NUMBER", "NAME_HEAD", "NAME_BODY", "MAIL", "DATE", "ID_HEAD", "ID_HEAD_2", "ID_BODY", "LINK", "TEXT"})
        post += QStringLiteral("RES_%1 = 0xFEEE\n").arg(QLatin1String(key));
    const QString path = dir.writeLines(QStringLiteral("a.ini"), blackOnWhite(post));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--fix"), path});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, path + QStringLiteral(": OK\n"));
    // The preview's other colour is still named, with both lines.
    EXPECT_TRUE(r.err.contains(QStringLiteral("RES_BG: プレビューは2行目から色を取りますが、Sorrelブラウザは3行目の項目を読みます。")))
        << r.err.toStdString();
    // And where the console's colours do not read, the pair names the line the preview draws instead.
    const QString bad = dir.writeLines(QStringLiteral("b.ini"),
                                       blackOnWhite(QStringLiteral("// RES_BG = 0xF000\nRES_BG = 0xFFFF\nRES_TEXT = 0xFEEE\n")));
    const QStringList lines = run({QStringLiteral("check"), QStringLiteral("--contrast"), bad}).out.split(u'\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("  1.15  レス本文  RES_TEXT 0xFEEE #E0E0E0 / RES_BG 0xFFFF #F0F0F0"));
    EXPECT_EQ(lines[2], QStringLiteral("    ※ RES_BG: プレビューは2行目の色で表示しています(Sorrelブラウザは3行目の項目を読みます)。"));
}

TEST_F(CheckContrast, EverySuggestionAppliedMakesTheSchemePassWhereColoursAreShared)
{
    // The selected thread's background under six texts: pair by pair the
    // suggestions differed and, all applied, left a pair below 4.5.
    QString selection = QStringLiteral("THREAD_SELECT_BG = 0xF888\n");
    for (const char* key : {"NUMBER", "CATEGORY", "TEXT_1", "COUNT_1"})
        selection += QStringLiteral("THREAD_SELECT_%1 = 0xFFFF\n").arg(QLatin1String(key));
    selection += QStringLiteral("THREAD_SELECT_TEXT_2 = 0xFCCC\nTHREAD_SELECT_COUNT_2 = 0xFCCC\n");
    const QString scheme = blackOnWhite(selection);
    const QString path = dir.writeLines(QStringLiteral("a.ini"), scheme);
    const QStringList check{QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"), QStringLiteral("4.5")};
    // Appends to a copy, since << changes its left side and the list is used again below. Both
    // runs must share the same --min for the second to prove the first.
    const CliRun r = run(QStringList(check) << QStringLiteral("--suggest") << path);
    EXPECT_EQ(r.exitCode, 1);
    const QStringList changes = suggestedChanges(r.out);
    ASSERT_FALSE(changes.isEmpty()) << r.out.toStdString();
    // One colour for the shared background, not one per pair.
    EXPECT_EQ(changes.filter(QStringLiteral("THREAD_SELECT_BG = ")).size(), 1) << changes.join(u',').toStdString();
    const QString fixedPath = dir.writeLines(QStringLiteral("b.ini"), withChanges(scheme, changes));
    const CliRun again = run(QStringList(check) << fixedPath);
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
}

TEST_F(CheckContrast, FixPrintsTheSetAndWritesTheFixedSchemeThroughTheWriter)
{
    // Two separate faults, the red post at 1.00 and the menu text at about 1.15 on white, so the
    // set needs at least one change for each.
    const QString scheme = blackOnWhite(QStringLiteral("RES_BG = 0xF00F\nRES_TEXT = 0xF00F\nMENU_TEXT = 0xFEEE\n"));
    const QString path = dir.writeLines(QStringLiteral("a.ini"), scheme);
    const QByteArray before = test::readBytes(path);
    const QString out = dir.file(QStringLiteral("fixed.ini"));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--fix"), path,
                          QStringLiteral("--output"), out});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    const QRegularExpression header(QStringLiteral("^  修正\\(変える項目 ([0-9]+)件、CIEDE2000の合計 [0-9.]+\\):$"));
    // Given a regular expression, indexOf looks for an item that matches as a whole. This finds
    // the set's heading wherever the list of pairs before it ends.
    const qsizetype set = lines.indexOf(header);
    ASSERT_GE(set, 0) << r.out.toStdString();
    const int count = header.match(lines[set]).captured(1).toInt();
    ASSERT_GE(count, 2);
    // Group 2 is the value the scheme had and group 3 the new one. Only group 3 goes into the
    // changes collected below.
    const QRegularExpression change(
        QStringLiteral("^    (RES_TEXT|RES_BG|MENU_TEXT) = (0xF[0-9A-F]{3}) #[0-9A-F]{6} → (0xF[0-9A-F]{3}) #[0-9A-F]{6} \\(CIEDE2000 [0-9.]+\\)$"));
    QStringList changes;
    // The heading's own count sets how many lines are read, so a count larger than the set runs
    // into a line that is not a change and fails.
    for (qsizetype i = set + 1; i <= set + count; ++i) {
        const QRegularExpressionMatch m = change.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        changes << m.captured(1) + QStringLiteral(" = ") + m.captured(3);
    }
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("保存しました。"));
    EXPECT_EQ(lines.last(), out);
    // The scheme read is as it was; the fixed one is it with the set made, and passes.
    EXPECT_EQ(test::readBytes(path), before);
    // Compared byte for byte: beyond the values in the printed set, the written file may not
    // differ in order, comments, encoding or line ends from what the test's own writer makes of
    // the same text.
    EXPECT_EQ(test::readBytes(dir.writeLines(QStringLiteral("expected.ini"), withChanges(scheme, changes))),
              test::readBytes(out));
    const CliRun again = run({QStringLiteral("check"), QStringLiteral("--contrast"), out});
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
}

TEST_F(CheckContrast, FixFailsWhereNoSetReachesTheMinimumAndNeverWritesOverItsInput)
{
    const QString path = dir.writeLines(QStringLiteral("a.ini"), blackOnWhite({}));
    const QByteArray before = test::readBytes(path);
    CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"), QStringLiteral("18.5"),
                    QStringLiteral("--fix"), path});
    EXPECT_EQ(r.exitCode, 1);
    // The leading newline and two spaces pin this as a line of its own under the file. The number
    // of pairs that follows is left open.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\n  修正してもコントラスト比 18.50 に届かない組み合わせ "))) << r.out.toStdString();
    // This scheme can be corrected, as the tests above show, so the exit code of 1 comes from the
    // output path being the input and not from an unreachable minimum.
    const QString red = dir.writeLines(QStringLiteral("b.ini"), blackOnWhite(QStringLiteral("RES_BG = 0xF00F\nRES_TEXT = 0xF00F\n")));
    const QByteArray redBefore = test::readBytes(red);
    r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--fix"), red, QStringLiteral("--output"), red});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, red + QStringLiteral("\n\n読み込んだcolor.iniに修正した配色を上書きすることはできません。\n"));
    EXPECT_EQ(test::readBytes(red), redBefore);
    EXPECT_EQ(test::readBytes(path), before);
}

TEST_F(CheckContrast, FixInJsonCarriesTheSet)
{
    const QString path = dir.writeLines(QStringLiteral("a.ini"), blackOnWhite(QStringLiteral("RES_BG = 0xF00F\nRES_TEXT = 0xF00F\n")));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--fix"), QStringLiteral("--format"),
                          QStringLiteral("json"), path});
    EXPECT_EQ(r.exitCode, 0);
    // The JSON output is an array with an object for each file; one path was given, so its result
    // is the first element.
    const QJsonObject file = QJsonDocument::fromJson(r.out.toUtf8()).array()[0].toObject();
    const QJsonObject fix = file[QStringLiteral("fix")].toObject();
    EXPECT_EQ(fix[QStringLiteral("reachesMinimum")], true);
    const QJsonArray changes = fix[QStringLiteral("changes")].toArray();
    ASSERT_FALSE(changes.isEmpty());
    double total = 0;
    QStringList values;
    for (const QJsonValue& c : changes) {
        const QJsonObject change = c.toObject();
        // Both items start from the same red, so this holds whichever of them the set changes.
        EXPECT_EQ(change[QStringLiteral("from")].toObject(), (QJsonObject{{"value", "0xF00F"}, {"colour", "#F00000"}}));
        EXPECT_TRUE(change[QStringLiteral("to")].toObject()[QStringLiteral("colour")].toString().startsWith(u'#'));
        total += change[QStringLiteral("difference")].toDouble();
        values << change[QStringLiteral("key")].toString() + u'=' + change[QStringLiteral("to")].toObject()[QStringLiteral("value")].toString();
    }
    // Allows a few units in the last place, no more: the total must be the sum of the differences
    // as they are written, not one rounded on its own.
    EXPECT_DOUBLE_EQ(fix[QStringLiteral("totalDifference")].toDouble(), total);
    // The pair's own suggestions are those changes.
    const QJsonArray pairs = file[QStringLiteral("pairs")].toArray();
    ASSERT_EQ(pairs.size(), 1);
    QStringList suggested;
    for (const QJsonValue& v : pairs[0].toObject()[QStringLiteral("suggestions")].toArray())
        suggested << v.toObject()[QStringLiteral("key")].toString() + u'=' + v.toObject()[QStringLiteral("value")].toString();
    // Both lists are sorted because the set and the pair's suggestions may name the items in
    // different orders; the contents are what must agree.
    suggested.sort();
    values.sort();
    EXPECT_EQ(suggested, values);
    EXPECT_GE(pairs[0].toObject()[QStringLiteral("ratioWithFix")].toDouble(), 3.0);
}

// The name becomes the test's name, so it must hold only letters, digits or underscores. The
// message is the first line of stderr without the "tinctora-cli: " in front.
struct UsageCase {
    const char* name;
    std::vector<const char*> arguments;
    const char* message;
};

class ContrastUsage : public ::testing::TestWithParam<UsageCase> {};

// None of the files named in the cases is created here. Exit code 2 marks a wrong command line,
// where 1 stands for a refused file or for pairs that read badly.
TEST_P(ContrastUsage, IsRefusedBeforeAnythingIsRead)
{
    QStringList arguments;
    for (const char* a : GetParam().arguments)
        arguments << QString::fromUtf8(a);
    const CliRun r = run(arguments);
    EXPECT_EQ(r.exitCode, 2);
    // The newline after the message pins the whole first line, while whatever follows it is left
    // open.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("tinctora-cli: ") + QString::fromUtf8(GetParam().message) + u'\n'))
        << r.err.toStdString();
}

// The cases with neither or both of --dark and --light share a message, since derive needs exactly
// one. With --output, check takes a single scheme, so a second path counts as one argument too
// many.
INSTANTIATE_TEST_SUITE_P(
    Lines, ContrastUsage,
    ::testing::Values(
        UsageCase{"FixWithoutContrast", {"check", "--fix", "a.ini"}, "オプション --fix は --contrast と一緒に指定してください。"},
        UsageCase{"OutputWithoutFix", {"check", "--contrast", "a.ini", "--output", "b.ini"},
                  "オプション --output は --fix と一緒に指定してください。"},
        UsageCase{"OutputOfTwo", {"check", "--contrast", "--fix", "a.ini", "b.ini", "--output", "c.ini"}, "引数が多すぎます: b.ini"},
        UsageCase{"DeriveWithoutLightness", {"derive", "a.ini", "--output", "b.ini"},
                  "derive には --dark か --light のどちらかを指定してください。"},
        UsageCase{"DeriveBoth", {"derive", "--dark", "--light", "a.ini", "--output", "b.ini"},
                  "derive には --dark か --light のどちらかを指定してください。"},
        UsageCase{"DeriveWithoutOutput", {"derive", "--dark", "a.ini"}, "derive には --output を指定してください。"},
        UsageCase{"LightnessElsewhere", {"check", "--light", "a.ini"}, "オプション --light は check では使えません。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckContrast, DeriveMakesTheLightTwinOfTheSampleAndKeepsItsPairsReadable)
{
    // This is the scheme shipped with the program, not one made here. Adding or removing colour
    // lines in it can change the 70 expected below.
    const QString sample = test::shippedFile(QStringLiteral("color.ini"));
    const QString out = dir.file(QStringLiteral("light.ini"));
    const CliRun r = run({QStringLiteral("derive"), QStringLiteral("--light"), QStringLiteral("--min"), QStringLiteral("4.5"),
                          sample, QStringLiteral("--output"), out});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.startsWith(sample + QStringLiteral(": 70行の色の明度を反転し、"))) << r.out.toStdString();
    // Checks at the same 4.5 that derive was given; the default of 3.00 would let weaker pairs
    // through.
    const CliRun again = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"),
                              QStringLiteral("4.5"), out});
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
    // Its dark twin is itself dark again; the sample is dark already.
    const CliRun dark = run({QStringLiteral("derive"), QStringLiteral("--dark"), sample, QStringLiteral("--output"),
                             dir.file(QStringLiteral("dark.ini"))});
    EXPECT_EQ(dark.exitCode, 0);
    EXPECT_TRUE(dark.out.startsWith(sample + QStringLiteral(": 既に暗い配色のため、色を変えずに書き込みました。")));
    EXPECT_EQ(test::readBytes(dir.file(QStringLiteral("dark.ini"))), test::readBytes(sample));
    // Never over the scheme it reads.
    const QString copy = dir.write(QStringLiteral("copy.ini"), test::readBytes(out));
    const QByteArray copyBefore = test::readBytes(copy);
    const CliRun over = run({QStringLiteral("derive"), QStringLiteral("--dark"), copy, QStringLiteral("--output"), copy});
    EXPECT_EQ(over.exitCode, 1);
    EXPECT_EQ(over.err, copy + QStringLiteral("\n\n読み込んだcolor.iniに作った配色を上書きすることはできません。\n"));
    EXPECT_EQ(test::readBytes(copy), copyBefore);
}

TEST_F(CheckContrast, ARefusedFileIsRefusedAsByCheck)
{
    const QString path = dir.writeLines(QStringLiteral("a.ini"), QStringLiteral("not a scheme\n"));
    // The plain check supplies the expected message, so this test holds the two forms together
    // without spelling out the wording.
    const CliRun plain = run({QStringLiteral("check"), path});
    const CliRun contrast = run({QStringLiteral("check"), QStringLiteral("--contrast"), path});
    EXPECT_EQ(contrast.exitCode, 1);
    EXPECT_EQ(contrast.out, QString());
    EXPECT_EQ(contrast.err, plain.err);
    // Without this, two empty messages would also count as equal.
    EXPECT_FALSE(contrast.err.isEmpty());
}

}  // namespace
}  // namespace tinctora
