// tinctora-cli check --format json, the notices of colours the preview takes
// from another line than the console, and diff: what a script reads.
#include "cli/clirun.h"
#include "support/testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

using test::CliRun;
const auto run = &test::runCliHere;

const QString kHeader = QStringLiteral("// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\n");

QJsonArray parsed(const CliRun& r)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << r.out.toStdString();
    EXPECT_TRUE(document.isArray());
    return document.array();
}

class Report : public ::testing::Test {
protected:
    test::ProgramFolder dir;
};

TEST_F(Report, CheckGivesAnObjectPerFileInOrder)
{
    const QString good = dir.writeLines(QStringLiteral("good.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\n"));
    const QString header = dir.writeLines(QStringLiteral("header.ini"), QStringLiteral("RES_BG = 0xF00F\n"));
    const QString format = dir.writeLines(QStringLiteral("format.ini"), kHeader + QStringLiteral("RES_BG = 0XF00F\n"));
    const QString bytes = dir.write(QStringLiteral("bytes.ini"), QByteArray("RES_BG = 0xF00F\r\n// \x80\r\n"));
    const QString missing = dir.file(QStringLiteral("missing.ini"));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--format"), QStringLiteral("json"), good, header,
                          format, bytes, missing});
    EXPECT_EQ(r.exitCode, 1);
    // The warnings still go to standard error; standard output is the report alone.
    EXPECT_TRUE(r.err.contains(QStringLiteral("問題のある行: 1行目")));
    const QJsonArray files = parsed(r);
    ASSERT_EQ(files.size(), 5);

    EXPECT_EQ(files[0].toObject(), (QJsonObject{{"path", good}, {"ok", true}}));
    EXPECT_EQ(files[1].toObject(),
              (QJsonObject{{"path", header},
                           {"ok", false},
                           {"reason", QStringLiteral("color.iniの書式がver.0.8.0の書式に対応していない可能性があります。\n"
                                                     "「color.ini書式変換モード」で開き、ver.0.8.0の書式に変換する必要があります。")},
                           {"line", 1}}));
    EXPECT_EQ(files[2].toObject()["line"], 2);
    EXPECT_TRUE(files[2].toObject()["reason"].toString().startsWith(QStringLiteral("color.iniの読み込み中に書式エラーを検出しました。\n")));
    // The line stands apart: the reason does not repeat it.
    EXPECT_EQ(files[3].toObject(),
              (QJsonObject{{"path", bytes},
                           {"ok", false},
                           {"reason", QStringLiteral("Shift_JIS(CP932)の文字として読めないバイトがあります。\n読み込みを中止しました。")},
                           {"line", 2}}));
    EXPECT_EQ(files[4].toObject(),
              (QJsonObject{{"path", missing}, {"ok", false}, {"reason", QStringLiteral("ファイルが見つかりません。")}}));
}

TEST_F(Report, TheTextOutputStaysAsItIs)
{
    const QString good = dir.writeLines(QStringLiteral("good.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\n"));
    const CliRun text = run({QStringLiteral("check"), QStringLiteral("--format"), QStringLiteral("text"), good});
    const CliRun plain = run({QStringLiteral("check"), good});
    EXPECT_EQ(text.out, good + QStringLiteral(": OK\n"));
    EXPECT_EQ(text.out, plain.out);
    EXPECT_EQ(text.exitCode, 0);
}

TEST_F(Report, ContrastPairsCarryTheirValuesRatiosAndSuggestions)
{
    // Red on red; the bar's two items are missing, so drawn black on black.
    const QString path =
        dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\nRES_TEXT = 0xF00F\n"));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--format"),
                          QStringLiteral("json"), path});
    EXPECT_EQ(r.exitCode, 1);
    const QJsonArray files = parsed(r);
    ASSERT_EQ(files.size(), 1);
    const QJsonObject file = files[0].toObject();
    EXPECT_EQ(file["path"], path);
    EXPECT_EQ(file["ok"], true);
    const QJsonArray pairs = file["pairs"].toArray();
    ASSERT_FALSE(pairs.isEmpty());
    QJsonObject redOnRed, bar;
    for (const QJsonValue& p : pairs) {
        const QString text = p.toObject()["text"].toObject()["key"].toString();
        if (text == u"RES_TEXT")
            redOnRed = p.toObject();
        if (text == u"RES_BAR_SLIDER")
            bar = p.toObject();
        EXPECT_TRUE(p.toObject()["ratio"].isDouble());
    }
    EXPECT_EQ(redOnRed["section"], QStringLiteral("レス本文"));
    EXPECT_EQ(redOnRed["text"].toObject(), (QJsonObject{{"key", "RES_TEXT"}, {"value", "0xF00F"}, {"colour", "#F00000"}}));
    EXPECT_EQ(redOnRed["background"].toObject(),
              (QJsonObject{{"key", "RES_BG"}, {"value", "0xF00F"}, {"colour", "#F00000"}}));
    EXPECT_EQ(redOnRed["ratio"].toDouble(), 1.0);
    const QJsonObject suggestion = redOnRed["suggestion"].toObject();
    EXPECT_TRUE(suggestion["key"].toString() == u"RES_TEXT" || suggestion["key"].toString() == u"RES_BG");
    EXPECT_TRUE(suggestion["value"].toString().startsWith(QStringLiteral("0xF")));
    EXPECT_EQ(suggestion["value"].toString().size(), 6);
    EXPECT_GE(suggestion["ratio"].toDouble(), 3.0);
    // A key the scheme lacks has no value.
    EXPECT_TRUE(bar["text"].toObject()["value"].isNull());
    EXPECT_TRUE(bar["background"].toObject()["value"].isNull());
}

TEST_F(Report, ASuggestionNoColourGivesIsNull)
{
    const QString path = dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xFFFF\n"));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"),
                          QStringLiteral("21"), QStringLiteral("--format"), QStringLiteral("json"), path});
    const QJsonArray pairs = parsed(r)[0].toObject()["pairs"].toArray();
    ASSERT_FALSE(pairs.isEmpty());
    for (const QJsonValue& p : pairs)
        EXPECT_TRUE(p.toObject()["suggestion"].isNull());
}

TEST_F(Report, AReadableSchemeHasNoPairs)
{
    const QString path = dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xFFFF\n"));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"),
                          QStringLiteral("1"), QStringLiteral("--format"), QStringLiteral("json"), path});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(parsed(r), (QJsonArray{QJsonObject{{"path", path}, {"ok", true}, {"pairs", QJsonArray()}}}));
}

// ---- where the preview and the console read different lines

struct StrayCase {
    const char* name;
    const char* lines;
    const char* notices;  // "{path}" for the file
};

class StrayColours : public ::testing::TestWithParam<StrayCase> {
protected:
    test::ProgramFolder dir;
};

TEST_P(StrayColours, AreNamedWithBothLinesAndTheExitCodeStays)
{
    const QString path = dir.writeLines(QStringLiteral("a.ini"), kHeader + QString::fromUtf8(GetParam().lines));
    const QString expected = QString::fromUtf8(GetParam().notices).replace(QStringLiteral("{path}"), path);
    const CliRun plain = run({QStringLiteral("check"), path});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, path + QStringLiteral(": OK\n"));
    EXPECT_EQ(plain.err.toStdString(), expected.toStdString());
    // The readability check names them too, before its own report.
    const CliRun contrast = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"),
                                 QStringLiteral("1"), path});
    EXPECT_EQ(contrast.exitCode, 0);
    EXPECT_EQ(contrast.err.toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, StrayColours,
    ::testing::Values(
        StrayCase{"none", "RES_BG = 0xF000\nRES_TEXT = 0xFEEE\n", ""},
        StrayCase{"comment_first", "// RES_BG = 0xF000\nRES_BG = 0xFEEE\n",
                  "{path}: RES_BG: プレビューは2行目から色を取りますが、Sorrelブラウザは3行目の項目を読みます。\n"},
        StrayCase{"longer_key_first", "RES_ID_HEAD_2 = 0xF123\nRES_ID_HEAD = 0xF456\n",
                  "{path}: RES_ID_HEAD: プレビューは2行目から色を取りますが、Sorrelブラウザは3行目の項目を読みます。\n"},
        StrayCase{"no_item_line", "// MENU_BG = 0xF00F\n",
                  "{path}: MENU_BG: プレビューは2行目から色を取りますが、この項目の行はありません。\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- diff

struct DiffCase {
    const char* name;
    const char* first;
    const char* second;
    int exitCode;
    const char* out;  // "{a}" and "{b}" for the files
};

class Diff : public ::testing::TestWithParam<DiffCase> {
protected:
    test::ProgramFolder dir;
};

TEST_P(Diff, ListsWhatDiffers)
{
    const DiffCase& c = GetParam();
    const QString a = dir.writeLines(QStringLiteral("a.ini"), kHeader + QString::fromUtf8(c.first));
    const QString b = dir.writeLines(QStringLiteral("b.ini"), kHeader + QString::fromUtf8(c.second));
    const CliRun r = run({QStringLiteral("diff"), a, b});
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out.toStdString(),
              QString::fromUtf8(c.out).replace(QStringLiteral("{a}"), a).replace(QStringLiteral("{b}"), b).toStdString());
    EXPECT_EQ(r.err, QString());
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, Diff,
    ::testing::Values(
        DiffCase{"same", "RES_BG = 0xF000\n", "RES_BG = 0xF000\n", 0, "{a} と {b} の項目はすべて同じ値です。\n"},
        // Comments, spaces the reader drops and the order of the items do not count.
        DiffCase{"comments_and_order", "// one\nRES_BG=0xF000\nMENU_BG = 0xF111\n",
                 "MENU_BG = 0xF111\n// two\nRES_BG = 0xF000\n", 0, "{a} と {b} の項目はすべて同じ値です。\n"},
        DiffCase{"changed", "RES_BG = 0xF000\nRES_TEXT = 0xFEEE\nMENU_BG = 0xF111\n",
                 "RES_BG = 0xF00F\nRES_TEXT = 0xFEEE\nMENU_BG = 0xFabc\n", 1,
                 "値が違う項目 2件 ({a} → {b}):\n  RES_BG: 0xF000 → 0xF00F\n  MENU_BG: 0xF111 → 0xFabc\n"},
        DiffCase{"only_in_one", "RES_BG = 0xF000\nRES_TEXT = 0xFEEE\n", "RES_BG = 0xF000\nMENU_BG = 0xF111\n", 1,
                 "{a} にだけある項目 1件:\n  RES_TEXT = 0xFEEE\n{b} にだけある項目 1件:\n  MENU_BG = 0xF111\n"},
        // The board reader reads a key's first item line: a later one does not count.
        DiffCase{"first_item_line", "RES_BG = 0xF000\nRES_BG = 0xF00F\n", "RES_BG = 0xF000\n", 0,
                 "{a} と {b} の項目はすべて同じ値です。\n"},
        DiffCase{"everything", "RES_BG = 0xF000\nRES_TEXT = 0xFEEE\n", "MENU_BG = 0xF111\nRES_BG = 0xF001\n", 1,
                 "値が違う項目 1件 ({a} → {b}):\n  RES_BG: 0xF000 → 0xF001\n"
                 "{a} にだけある項目 1件:\n  RES_TEXT = 0xFEEE\n{b} にだけある項目 1件:\n  MENU_BG = 0xF111\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Report, DiffRefusesAFileAsCheckDoes)
{
    const QString a = dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xF000\n"));
    const QString b = dir.writeLines(QStringLiteral("b.ini"), QStringLiteral("RES_BG = 0xF000\n"));
    const CliRun r = run({QStringLiteral("diff"), a, b});
    const CliRun checked = run({QStringLiteral("check"), b});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, checked.err);
    EXPECT_FALSE(r.err.isEmpty());

    const CliRun json = run({QStringLiteral("diff"), QStringLiteral("--format=json"), a, b});
    EXPECT_EQ(json.exitCode, 1);
    const QJsonArray files = parsed(json);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toObject(), (QJsonObject{{"path", a}, {"ok", true}}));
    EXPECT_EQ(files[1].toObject()["ok"], false);
    EXPECT_EQ(files[1].toObject()["line"], 1);
}

TEST_F(Report, DiffInJsonGivesEachFileWhatIsItsOwn)
{
    const QString a = dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xF000\nRES_TEXT = 0xFEEE\n"));
    const QString b = dir.writeLines(QStringLiteral("b.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\nMENU_BG = 0xF111\n"));
    const CliRun r = run({QStringLiteral("diff"), QStringLiteral("--format"), QStringLiteral("json"), a, b});
    EXPECT_EQ(r.exitCode, 1);
    const QJsonArray files = parsed(r);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toObject(),
              (QJsonObject{{"path", a},
                           {"ok", true},
                           {"changed", QJsonArray{QJsonObject{{"key", "RES_BG"}, {"value", "0xF000"}, {"other", "0xF00F"}}}},
                           {"only", QJsonArray{QJsonObject{{"key", "RES_TEXT"}, {"value", "0xFEEE"}}}}}));
    EXPECT_EQ(files[1].toObject(),
              (QJsonObject{{"path", b},
                           {"ok", true},
                           {"changed", QJsonArray{QJsonObject{{"key", "RES_BG"}, {"value", "0xF00F"}, {"other", "0xF000"}}}},
                           {"only", QJsonArray{QJsonObject{{"key", "MENU_BG"}, {"value", "0xF111"}}}}}));

    const CliRun same = run({QStringLiteral("diff"), QStringLiteral("--format"), QStringLiteral("json"), a, a});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(parsed(same)[1].toObject()["changed"], QJsonArray());
}

}  // namespace
}  // namespace tinctora
