// tinctora-cli check --format json, the notices of colours the preview takes
// from another line than the console, and diff: what a script reads.
#include "cli/clirun.h"
#include "cli/schemefixtures.h"
#include "support/testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

using test::CliRun;
// A plain pointer to the runner, so every test here runs the program inside this process and reads
// its exit code and both output streams from the returned CliRun. A function pointer carries no
// default arguments, so each call passes the whole argument list itself.
const auto run = &test::runCliHere;

using test::kHeader;

// Reads standard output as one JSON array, so any stray text around the report fails the parse.
// The checks are EXPECT because an ASSERT returns without a value and cannot stand in a function
// that returns one. After a failed parse the document is null and its array empty, which is why
// tests that index several files assert the size first.
QJsonArray parsed(const CliRun& r)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << r.out.toStdString();
    EXPECT_TRUE(document.isArray());
    return document.array();
}

// GoogleTest builds a new fixture for each test, so each has a folder of its own and names such as
// a.ini can be used again without meeting another test's file.
class Report : public ::testing::Test {
protected:
    test::ProgramFolder dir;
};

// One run over five files, one accepted and four refused for different reasons. Most objects are
// compared whole, so a key that is added, dropped or renamed in the report fails here, not only a
// changed value.
TEST_F(Report, CheckGivesAnObjectPerFileInOrder)
{
    const QString good = dir.writeLines(QStringLiteral("good.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\n"));
    const QString header = dir.writeLines(QStringLiteral("header.ini"), QStringLiteral("RES_BG = 0xF00F\n"));
    const QString format = dir.writeLines(QStringLiteral("format.ini"), kHeader + QStringLiteral("RES_BG = 0XF00F\n"));
    const QString bytes = dir.write(QStringLiteral("bytes.ini"), QByteArray("RES_BG = 0xF00F\r\n// \x80\r\n"));
    // Only the path is made here, no file, which gives the unreadable refusal at the end of the
    // report.
    const QString missing = dir.file(QStringLiteral("missing.ini"));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--format"), QStringLiteral("json"), good, header,
                          format, bytes, missing});
    // The refused files make the exit code 1. The first file has warnings alone and keeps ok true.
    EXPECT_EQ(r.exitCode, 1);
    // The warnings still go to standard error; standard output is the report alone.
    EXPECT_TRUE(r.err.contains(QStringLiteral("問題のある行: 1行目")));
    const QJsonArray files = parsed(r);
    ASSERT_EQ(files.size(), 5);

    // Every finding has its code; a refusal has it beside its sentence too.
    const auto error = [](const char* code, const QJsonValue& line, const QString& message) {
        // Builds the findings array of a refused file, which holds a single error. The line is
        // taken as a QJsonValue so that a caller can pass a number or an explicit null.
        return QJsonArray{QJsonObject{{"severity", "error"}, {"code", code}, {"line", line}, {"message", message}}};
    };
    // The findings are taken out of the object first, so that what remains can be compared exactly
    // and the long list checked by its size and first entry. The file sets only RES_BG, so there
    // is one missing-item warning for each key in kOtherKeys.
    QJsonObject first = files[0].toObject();
    const QJsonArray findings = first.take("findings").toArray();
    EXPECT_EQ(first, (QJsonObject{{"path", good}, {"ok", true}}));
    ASSERT_EQ(findings.size(), test::kOtherKeys.size());
    // A missing item has no line to point at, so the finding holds line as null instead of leaving
    // it out, and names the item by its key.
    EXPECT_EQ(findings[0].toObject(),
              (QJsonObject{{"severity", "warning"},
                           {"code", "missing-item"},
                           {"line", QJsonValue(QJsonValue::Null)},
                           {"key", "RES_NUMBER"},
                           {"message", QStringLiteral("RES_NUMBERの行がありません。プレビューでは黒で描かれますが、"
                                                      "Sorrelブラウザでは別の色になる可能性があります。")}}));
    const QString headerReason = QStringLiteral("color.iniの書式がver.0.8.0の書式に対応していない可能性があります。\n"
                                                "「color.ini書式変換モード」で開き、ver.0.8.0の書式に変換する必要があります。");
    EXPECT_EQ(files[1].toObject(), (QJsonObject{{"path", header},
                                                {"ok", false},
                                                {"reason", headerReason},
                                                {"code", "header"},
                                                {"line", 1},
                                                {"findings", error("header", 1, headerReason)}}));
    EXPECT_EQ(files[2].toObject()["line"], 2);
    EXPECT_EQ(files[2].toObject()["code"], "no-value");
    EXPECT_TRUE(files[2].toObject()["reason"].toString().startsWith(QStringLiteral("color.iniの読み込み中に書式エラーを検出しました。\n")));
    // The line stands apart: the reason does not repeat it.
    const QString bytesReason = QStringLiteral("Shift_JIS(CP932)の文字として読めないバイトがあります。\n読み込みを中止しました。");
    EXPECT_EQ(files[3].toObject(), (QJsonObject{{"path", bytes},
                                                {"ok", false},
                                                {"reason", bytesReason},
                                                {"code", "bad-encoding"},
                                                {"line", 2},
                                                {"findings", error("bad-encoding", 2, bytesReason)}}));
    const QString missingReason = QStringLiteral("ファイルが見つかりません。");
    // The two levels differ for a file with no line to name: the file's object has no line key at
    // all, while its finding still has one, set to null.
    EXPECT_EQ(files[4].toObject(), (QJsonObject{{"path", missing},
                                                {"ok", false},
                                                {"reason", missingReason},
                                                {"code", "unreadable"},
                                                {"findings", error("unreadable", QJsonValue::Null, missingReason)}}));
}

// A file refused for LF line ends has two findings on its line: the refusal and its cause.
TEST_F(Report, ARefusalForLfLineEndsNamesTheCause)
{
    const QString path = dir.write(QStringLiteral("lf.ini"), QByteArray("// a\n// b\nRES_BG = 0xF422\n"));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--format"), QStringLiteral("json"), path});
    EXPECT_EQ(r.exitCode, 1);
    const QJsonArray findings = parsed(r)[0].toObject()["findings"].toArray();
    ASSERT_EQ(findings.size(), 2);
    EXPECT_EQ(findings[0].toObject()["code"], "header");
    EXPECT_EQ(findings[1].toObject()["code"], "line-ends");
    EXPECT_EQ(findings[1].toObject()["severity"], "error");
    EXPECT_EQ(findings[1].toObject()["line"], 1);
    EXPECT_TRUE(findings[1].toObject()["message"].toString().startsWith(QStringLiteral("原因: このファイルの行末は改行(LF)だけ")));
}

// A line that holds an LF of its own loads, but another reader may split it.
TEST_F(Report, AnLfInsideALineOfALoadedFileIsAWarning)
{
    const QString path = dir.write(
        QStringLiteral("lf.ini"), test::cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF422\n") + test::itemsOf(test::kOtherKeys))
                                      .replace("RES_BG = 0xF422\r\n", "RES_BG = 0xF422\nRES_BG = 0xF000\r\n"));
    const CliRun r = run({QStringLiteral("check"), path});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.toStdString(),
              (path + QStringLiteral(":2: 警告: 行の途中に改行(LF)だけの行末があります。ウィンドウは1行として読みますが、"
                                     "Sorrelブラウザは2行として読む可能性があります。行末はCR LFにしてください。 [line-ends]\n"))
                  .toStdString());
}

// Asking for text must give the same output as asking for no format. The scheme has every item, so
// there are no findings and the whole output is the single OK line.
TEST_F(Report, TheTextOutputStaysAsItIs)
{
    const QString good = dir.writeLines(QStringLiteral("good.ini"),
                                        kHeader + QStringLiteral("RES_BG = 0xF00F\n") + test::itemsOf(test::kOtherKeys));
    const CliRun text = run({QStringLiteral("check"), QStringLiteral("--format"), QStringLiteral("text"), good});
    const CliRun plain = run({QStringLiteral("check"), good});
    EXPECT_EQ(text.out, good + QStringLiteral(": OK\n"));
    EXPECT_EQ(text.out, plain.out);
    EXPECT_EQ(text.exitCode, 0);
}

// The exit code is 1 although the file loads and ok stays true: with --contrast, pairs that are
// too hard to read fail the run without making the file a refused one.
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
    // Picks the two pairs by the key of their text, keeping the last one found for each. If a pair
    // is not in the report its object stays empty, and the comparisons below fail.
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
    EXPECT_EQ(redOnRed["text"].toObject(),
              (QJsonObject{{"key", "RES_TEXT"}, {"value", "0xF00F"}, {"colour", "#F00000"}, {"previewLine", 3},
                           {"itemLine", 3}, {"stray", false}}));
    EXPECT_EQ(redOnRed["background"].toObject(),
              (QJsonObject{{"key", "RES_BG"}, {"value", "0xF00F"}, {"colour", "#F00000"}, {"previewLine", 2},
                           {"itemLine", 2}, {"stray", false}}));
    // Two equal colours have the ratio 1, the lowest there is, so an exact comparison of the
    // double holds.
    EXPECT_EQ(redOnRed["ratio"].toDouble(), 1.0);
    const QJsonObject suggestion = redOnRed["suggestion"].toObject();
    // Either side of the pair may be the one to change, so the test accepts both keys. It fixes
    // the form of the value, 0xF and three more digits making six characters, and the least ratio
    // it must reach, but not the colour chosen.
    EXPECT_TRUE(suggestion["key"].toString() == u"RES_TEXT" || suggestion["key"].toString() == u"RES_BG");
    EXPECT_TRUE(suggestion["value"].toString().startsWith(QStringLiteral("0xF")));
    EXPECT_EQ(suggestion["value"].toString().size(), 6);
    EXPECT_GE(suggestion["ratio"].toDouble(), 3.0);
    // A key the scheme lacks has no value and no line.
    EXPECT_EQ(bar["text"].toObject(), (QJsonObject{{"key", "RES_BAR_SLIDER"},
                                                    {"value", QJsonValue(QJsonValue::Null)},
                                                    {"colour", "#000000"},
                                                    {"previewLine", QJsonValue(QJsonValue::Null)},
                                                    {"itemLine", QJsonValue(QJsonValue::Null)},
                                                    {"stray", false}}));
    // The bar's background is missing as well, so both sides are drawn black and neither has a
    // value to show.
    EXPECT_TRUE(bar["background"].toObject()["value"].isNull());
}

// A pair drawn from another line than the console reads carries both lines
// and the console's value and colour, with the note; a value that is not four
// digits is given as written, not as null, and is drawn black.
TEST_F(Report, ContrastPairsCarryTheirLinesAndValuesAsWritten)
{
    const QString path = dir.writeLines(
        QStringLiteral("a.ini"), kHeader + QStringLiteral("// RES_TEXT = 0xF00F\nRES_BG = 0xEEE\nRES_TEXT = 0xFEEE\n"));
    // A minimum of 21, the top of the WCAG scale, makes the pair fall short whatever its colours
    // are, so that it is listed for the test to read.
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"),
                          QStringLiteral("21"), QStringLiteral("--format"), QStringLiteral("json"), path});
    QJsonObject pair;
    for (const QJsonValue& p : parsed(r)[0].toObject()["pairs"].toArray()) {
        // Both keys are matched, since the same text key could be paired with another background
        // too.
        if (p.toObject()["text"].toObject()["key"].toString() == u"RES_TEXT" && p.toObject()["background"].toObject()["key"].toString() == u"RES_BG")
            pair = p.toObject();
    }
    ASSERT_FALSE(pair.isEmpty());
    EXPECT_EQ(pair["text"].toObject(),
              (QJsonObject{{"key", "RES_TEXT"},
                           {"value", "0xFEEE"},
                           {"colour", "#E0E0E0"},
                           {"previewLine", 2},
                           {"itemLine", 4},
                           {"stray", true},
                           {"note", "プレビューは2行目の色で表示しています(Sorrelブラウザは4行目の項目を読みます)。"}}));
    EXPECT_EQ(pair["background"].toObject(),
              (QJsonObject{{"key", "RES_BG"}, {"value", "0xEEE"}, {"colour", "#000000"}, {"previewLine", 3},
                           {"itemLine", 3}, {"stray", false}}));
}

// The lines a save writes in other bytes are named with --contrast too.
TEST_F(Report, OtherFormLinesComeWithTheContrastReportToo)
{
    const QString path = dir.write(QStringLiteral("a.ini"), test::cp932Lines(kHeader) + QByteArray("// \x87\x90\r\nRES_BG = 0xFFFF\r\n"));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--format"),
                          QStringLiteral("json"), path});
    EXPECT_EQ(parsed(r)[0].toObject()["otherFormLines"], (QJsonArray{2}));
}

// No colour can reach the minimum asked for. The brightest white a value gives is #F0F0F0, since
// the digit F becomes F0, and by the WCAG formula that on black is about 18.4, below 21. The
// suggestion must then be null, not the nearest colour that still falls short.
TEST_F(Report, ASuggestionNoColourGivesIsNull)
{
    const QString path = dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xFFFF\n"));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"),
                          QStringLiteral("21"), QStringLiteral("--format"), QStringLiteral("json"), path});
    const QJsonArray pairs = parsed(r)[0].toObject()["pairs"].toArray();
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(pairs.isEmpty());
    for (const QJsonValue& p : pairs)
        EXPECT_TRUE(p.toObject()["suggestion"].isNull());
}

// A ratio is never below 1, so with --min 1 no pair falls short. The pairs key must still be there
// as an empty array, which tells a script that the check ran and found nothing. The whole object
// is compared, so otherFormLines must be absent when there is no such line.
TEST_F(Report, AReadableSchemeHasNoPairs)
{
    const QString path = dir.writeLines(QStringLiteral("a.ini"),
                                        kHeader + QStringLiteral("RES_BG = 0xFFFF\n") + test::itemsOf(test::kOtherKeys));
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"),
                          QStringLiteral("1"), QStringLiteral("--format"), QStringLiteral("json"), path});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(parsed(r), (QJsonArray{QJsonObject{
                             {"path", path}, {"ok", true}, {"findings", QJsonArray()}, {"pairs", QJsonArray()}}}));
}

#ifdef TINCTORA_JSON_SCHEMA_CHECKER
// The report in the file validated against docs/check.schema.json: the
// validator's exit code and what it said.
struct Validation {
    // Stays at -1 when the validator gave no answer, which is neither the 0 of a valid report nor
    // the 1 of an invalid one, so neither expectation can pass by accident.
    int exitCode = -1;
    std::string errors;
};

// Runs a short Python script given with -c, where sys.argv[1] is the schema and sys.argv[2] the
// report. It checks the schema itself before the report. A failure of either is an uncaught
// exception, which ends Python with exit code 1 and leaves the reason on standard error.
Validation validated(const QString& report)
{
    QProcess checker;
    checker.start(QStringLiteral(TINCTORA_JSON_SCHEMA_CHECKER),
                  {QStringLiteral("-c"),
                   QStringLiteral("import json, sys, jsonschema\n"
                                  "schema = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                  "jsonschema.Draft202012Validator.check_schema(schema)\n"
                                  "jsonschema.validate(json.load(open(sys.argv[2], encoding='utf-8')), schema,\n"
                                  "                    cls=jsonschema.Draft202012Validator)\n"),
                   QStringLiteral(TINCTORA_SOURCE_DIR "/docs/check.schema.json"), report});
    // False after a minute without an end, and also when the program could not be started. The
    // QProcess destructor kills a checker that still runs.
    if (!checker.waitForFinished(60000))
        return {};
    return {checker.exitCode(), checker.readAllStandardError().toStdString()};
}

// Every kind of object check writes, with and without --contrast, is what the
// documented schema says.
TEST_F(Report, CheckFollowsItsJsonSchema)
{
    // Each file brings out another shape of the report: no findings, several warnings, lines with
    // other bytes, an empty file, LF ends, unreadable bytes and a file that is not there. The
    // order matters in one place: files[1] is used again below and must have at least one finding.
    const QStringList files = {
        dir.writeLines(QStringLiteral("complete.ini"),
                       kHeader + QStringLiteral("RES_BG = 0xF00F\n") + test::itemsOf(test::kOtherKeys)),
        dir.writeLines(QStringLiteral("warned.ini"),
                       kHeader + QStringLiteral("// RES_TEXT = 0xF00F\nRES_BG = 0xEEE\nRES_BG = 0xFEEG\nX = 0xF000\n")),
        dir.write(QStringLiteral("other.ini"), test::cp932Lines(kHeader) + QByteArray("// \x87\x90\r\nRES_BG = 0xFFFF\r\n")),
        dir.write(QStringLiteral("empty.ini"), QByteArray()),
        dir.write(QStringLiteral("lf.ini"), QByteArray("// a\n// b\nRES_BG = 0xF422\n")),
        dir.write(QStringLiteral("bytes.ini"), QByteArray("RES_BG = 0xF00F\r\n// \x80\r\n")),
        dir.file(QStringLiteral("missing.ini")),
    };
    // The same files go through both forms of the report, as --contrast adds keys that the plain
    // check does not write.
    for (const QStringList& options :
         {QStringList{}, QStringList{QStringLiteral("--contrast"), QStringLiteral("--suggest")}}) {
        const CliRun r = run(QStringList{QStringLiteral("check"), QStringLiteral("--format"), QStringLiteral("json")} +
                             options + files);
        // Makes sure that each file has its object before validating, because a schema for the
        // array need not notice that one is missing.
        ASSERT_EQ(parsed(r).size(), files.size());
        const Validation v = validated(dir.write(QStringLiteral("report.json"), r.out.toUtf8()));
        EXPECT_EQ(v.exitCode, 0) << options.join(u' ').toStdString() << "\n" << v.errors;
    }

    // The schema tells a report that lacks a finding's code from a valid one.
    QJsonArray broken = parsed(run({QStringLiteral("check"), QStringLiteral("--format"), QStringLiteral("json"), files[1]}));
    // toObject and toArray give copies, so a change to one does not reach the document it came
    // from. The edited finding is therefore put back level by level: into the findings, the file,
    // and then the outer array.
    QJsonObject file = broken[0].toObject();
    QJsonArray findings = file["findings"].toArray();
    QJsonObject finding = findings[0].toObject();
    finding.remove(QStringLiteral("code"));
    findings[0] = finding;
    file["findings"] = findings;
    broken[0] = file;
    // This shows that the validator can say no. The expected 1 means something because the runs
    // above expect 0 from the same script and schema.
    EXPECT_EQ(validated(dir.write(QStringLiteral("broken.json"), QJsonDocument(broken).toJson())).exitCode, 1);
}
#endif

// ---- where the preview and the console read different lines

struct StrayCase {
    // Becomes the last part of the test's name, so it keeps to letters, digits and underscores.
    const char* name;
    const char* lines;
    const char* notices;   // "{path}" for the file
    const char* findings;  // the same as the check's findings
};

class StrayColours : public ::testing::TestWithParam<StrayCase> {
protected:
    test::ProgramFolder dir;
};

// The same mismatch is reported in two places: a plain check puts it on standard output as a
// finding with line and code, and --contrast puts it on standard error as a notice without them.
// In both runs it is a warning, so the exit code stays 0.
TEST_P(StrayColours, AreNamedWithBothLinesAndTheExitCodeStays)
{
    const QString path = dir.writeLines(QStringLiteral("a.ini"), kHeader + QString::fromUtf8(GetParam().lines));
    const QString expected = QString::fromUtf8(GetParam().notices).replace(QStringLiteral("{path}"), path);
    // Findings of the check: on standard output, each on its item's line
    // (or the preview's, when there is none), with its code.
    const CliRun plain = run({QStringLiteral("check"), path});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.err, QString());
    // These schemes lack most items, so the output also has findings of other kinds. Only the
    // lines ending in the comment-colour code are kept, each with the line end that split took
    // off, to be compared as one text.
    QString found;
    for (const QString& line : plain.out.split(u'\n')) {
        if (line.endsWith(QStringLiteral(" [comment-colour]")))
            found += line + u'\n';
    }
    const QString findings = QString::fromUtf8(GetParam().findings).replace(QStringLiteral("{path}"), path);
    EXPECT_EQ(found.toStdString(), findings.toStdString());
    // The readability check names them too, before its own report.
    const CliRun contrast = run({QStringLiteral("check"), QStringLiteral("--contrast"), QStringLiteral("--min"),
                                 QStringLiteral("1"), path});
    // With --min 1 no pair is too hard to read, so a code other than 0 could only come from the
    // notices.
    EXPECT_EQ(contrast.exitCode, 0);
    EXPECT_EQ(contrast.err.toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, StrayColours,
    ::testing::Values(
        StrayCase{"none", "RES_BG = 0xF000\nRES_TEXT = 0xFEEE\n", "", ""},
        StrayCase{"comment_first", "// RES_BG = 0xF000\nRES_BG = 0xFEEE\n",
                  "{path}: RES_BG: プレビューは2行目から色を取りますが、Sorrelブラウザは3行目の項目を読みます。\n",
                  "{path}:3: 警告: RES_BG: プレビューは2行目から色を取りますが、Sorrelブラウザは3行目の項目を読みます。"
                  " [comment-colour]\n"},
        StrayCase{"longer_key_first", "RES_ID_HEAD_2 = 0xF123\nRES_ID_HEAD = 0xF456\n",
                  "{path}: RES_ID_HEAD: プレビューは2行目から色を取りますが、Sorrelブラウザは3行目の項目を読みます。\n",
                  "{path}:3: 警告: RES_ID_HEAD: プレビューは2行目から色を取りますが、Sorrelブラウザは3行目の項目を読みます。"
                  " [comment-colour]\n"},
        StrayCase{"no_item_line", "// MENU_BG = 0xF00F\n",
                  "{path}: MENU_BG: プレビューは2行目から色を取りますが、この項目の行はありません。\n",
                  "{path}:2: 警告: MENU_BG: プレビューは2行目から色を取りますが、この項目の行はありません。 [comment-colour]\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- diff

struct DiffCase {
    const char* name;
    const char* first;
    const char* second;
    // 0 when no difference is listed, 1 when there is one.
    int exitCode;
    const char* out;  // "{a}" and "{b}" for the files
    // Last and with a default, so that only the case that needs --exact has to name it.
    bool exact = false;  // --exact
};

class Diff : public ::testing::TestWithParam<DiffCase> {
protected:
    test::ProgramFolder dir;
};

// The full text is compared, which fixes the order of the sections too: changed items, then those
// of the first file alone, then those of the second. A difference shows in the exit code and on
// standard output, while standard error stays empty.
TEST_P(Diff, ListsWhatDiffers)
{
    const DiffCase& c = GetParam();
    const QString a = dir.writeLines(QStringLiteral("a.ini"), kHeader + QString::fromUtf8(c.first));
    const QString b = dir.writeLines(QStringLiteral("b.ini"), kHeader + QString::fromUtf8(c.second));
    const CliRun r = run(c.exact ? QStringList{QStringLiteral("diff"), QStringLiteral("--exact"), a, b}
                                 : QStringList{QStringLiteral("diff"), a, b});
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out.toStdString(),
              QString::fromUtf8(c.out).replace(QStringLiteral("{a}"), a).replace(QStringLiteral("{b}"), b).toStdString());
    EXPECT_EQ(r.err, QString());
}

// A key's lines are paired by their count within each file, not by value. In second_item_line the
// two 0xF000 lines match and 0xF00F has no partner, so it is listed as the first file's own; in
// each_item_line both second lines exist, so 0xF00F and 0xF0F0 make a changed item. Letter case is
// ignored only where the value is a colour: 0xFEEE equals 0xfeee, but 0xZZ and 0xzz differ.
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
        // A key given twice is compared at each of its lines: its second line is the first file's own.
        DiffCase{"second_item_line", "RES_BG = 0xF000\nRES_BG = 0xF00F\n", "RES_BG = 0xF000\n", 1,
                 "{a} にだけある項目 1件:\n  RES_BG(2つ目の行) = 0xF00F\n"},
        DiffCase{"each_item_line", "RES_BG = 0xF000\nRES_BG = 0xF00F\n", "RES_BG = 0xF000\nRES_BG = 0xF0F0\n", 1,
                 "値が違う項目 1件 ({a} → {b}):\n  RES_BG(2つ目の行): 0xF00F → 0xF0F0\n"},
        // The same colour in another letter case is no difference, unless asked.
        DiffCase{"spelling", "RES_BG = 0xFEEE\nMENU_BG = 0xFabc\n", "RES_BG = 0xfeee\nMENU_BG = 0xFABC\n", 0,
                 "{a} と {b} の項目はすべて同じ値です。\n"},
        DiffCase{"spelling_with_exact", "RES_BG = 0xFEEE\nMENU_BG = 0xF111\n", "RES_BG = 0xfeee\nMENU_BG = 0xF112\n", 1,
                 "値が違う項目 2件 ({a} → {b}):\n  RES_BG: 0xFEEE → 0xfeee (同じ色で、書き方だけが違います)\n"
                 "  MENU_BG: 0xF111 → 0xF112\n",
                 true},
        // A value that is no colour is compared as it is written.
        DiffCase{"no_colour", "RES_BG = 0xZZ\n", "RES_BG = 0xzz\n", 1,
                 "値が違う項目 1件 ({a} → {b}):\n  RES_BG: 0xZZ → 0xzz\n"},
        DiffCase{"everything", "RES_BG = 0xF000\nRES_TEXT = 0xFEEE\n", "MENU_BG = 0xF111\nRES_BG = 0xF001\n", 1,
                 "値が違う項目 1件 ({a} → {b}):\n  RES_BG: 0xF000 → 0xF001\n"
                 "{a} にだけある項目 1件:\n  RES_TEXT = 0xFEEE\n{b} にだけある項目 1件:\n  MENU_BG = 0xF111\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second file has no header, so nothing can be compared. The message must be the very one
// check gives for that file, taken from a real run of check instead of being written out again
// here.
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

    // Also covers the joined spelling --format=json; other tests give the format as an argument of
    // its own.
    const CliRun json = run({QStringLiteral("diff"), QStringLiteral("--format=json"), a, b});
    EXPECT_EQ(json.exitCode, 1);
    const QJsonArray files = parsed(json);
    ASSERT_EQ(files.size(), 2);
    // The good file has only its path and ok. The keys changed and only are absent, not empty,
    // since an empty list would say that the files were compared and found equal.
    EXPECT_EQ(files[0].toObject(), (QJsonObject{{"path", a}, {"ok", true}}));
    EXPECT_EQ(files[1].toObject()["ok"], false);
    EXPECT_EQ(files[1].toObject()["line"], 1);
}

// Each file is described from its own side: value is what that file holds and other is what its
// counterpart holds, so the RES_BG entry appears in both objects with the two swapped. An item
// found in one file is listed under only in that file's object alone.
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

    // Comparing a file with itself gives an empty changed array. The key has to be present,
    // because a missing one reads as undefined, which does not equal an empty array.
    const CliRun same = run({QStringLiteral("diff"), QStringLiteral("--format"), QStringLiteral("json"), a, a});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(parsed(same)[1].toObject()["changed"], QJsonArray());
}

// The first RES_BG lines are paired and differ in letter case alone, which --exact lists with
// sameColour set. The second line of the first file has no partner, so it goes under only with
// occurrence 2. Entries are compared whole, so the first line must not carry an occurrence.
TEST_F(Report, DiffInJsonNamesASecondLineAndAnotherSpelling)
{
    const QString a = dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xFEEE\nRES_BG = 0xF000\n"));
    const QString b = dir.writeLines(QStringLiteral("b.ini"), kHeader + QStringLiteral("RES_BG = 0xfeee\n"));
    const CliRun r = run({QStringLiteral("diff"), QStringLiteral("--exact"), QStringLiteral("--format=json"), a, b});
    EXPECT_EQ(r.exitCode, 1);
    const QJsonObject first = parsed(r)[0].toObject();
    EXPECT_EQ(first["changed"],
              (QJsonArray{QJsonObject{{"key", "RES_BG"}, {"value", "0xFEEE"}, {"other", "0xfeee"}, {"sameColour", true}}}));
    EXPECT_EQ(first["only"], (QJsonArray{QJsonObject{{"key", "RES_BG"}, {"value", "0xF000"}, {"occurrence", 2}}}));
}

}  // namespace
}  // namespace tinctora
