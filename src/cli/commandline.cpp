/*
 * Turns the program's arguments into a CommandLine that runCommand can act on, and holds the help
 * texts printed beside it. A table gives each command its function, the options it accepts as
 * bits, and its operand limits with and without --to-dir. parseCommandLine lets Qt split the
 * arguments, takes the first positional one as the command, and then checks the options and
 * operands against that command's row. The first check that fails leaves its message in the
 * result. The command pointer is filled in at the very end, when no check has failed, so callers
 * must look at help, version and error before they follow it.
 */
#include "cli/commandline.h"

#include "cli/commands.h"
#include "cli/filenames.h"
#include "cli/wildcards.h"
#include "core/preview/contrast.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>

#include <iterator>

namespace tinctora::cli {

namespace {

// The commands, in the order the help lists them.
const Command kCommands[] = {
    {"check", kContrast | kMinimum | kSuggest | kFix | kVision | kFormat | kStrict | kOutput | kOutputTakesOne, 1, -1,
     1, -1, false, check},
    {"diff", kFormat | kExact, 2, 2, 2, 2, false, diff},
    {"convert", kForce | kToDir, 2, 2, 1, -1, false, convert},
    {"preview", kOutput | kToDir, 1, 1, 1, -1, false, preview},
    {"normalize", kOutput | kOutputTakesOne, 1, -1, 1, 1, false, normalize},
    {"render", kToDir | kOutput | kOutputOrToDir | kVision | kJobs, 1, 1, 1, -1, true, render},
    {"gallery", kOutput | kOutputNeeded | kVision | kSort | kJobs, 1, 1, 1, 1, true, gallery},
    {"derive", kLightness | kMinimum | kOutput | kOutputNeeded, 1, 1, 1, 1, false, derive},
};

// Each thread that draws has fonts and pictures of its own: far more threads
// than any machine has cores would only fill the memory.
constexpr int kMostJobs = 256;

// The name must match exactly, case included: "Check" finds nothing. The pointer leads into the
// static table, so it stays valid for the whole run and a CommandLine can carry it around.
const Command* commandNamed(const QString& name)
{
    for (const Command& command : kCommands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    // An unknown name gives null, and parseCommandLine must return at once on it, because its
    // later checks read the command's row.
    return nullptr;
}

// The options as QCommandLineParser knows them; its own help and version
// options are English, so ours are declared like the others.
struct Options {
    // Where an option has two names, the long one must stand last: longName() and the messages
    // take names().constLast() as the long form.
    QCommandLineOption force{{QStringLiteral("f"), QStringLiteral("force")}};
    // The third argument, the value's name, is what makes the parser expect a value; an option
    // declared without one is a plain flag. The descriptions stay empty because the help is
    // written by hand in helpText(), so a new option has to be added there, in addOptions, in
    // longName's list and in the table of given options.
    QCommandLineOption toDir{QStringLiteral("to-dir"), {}, QStringLiteral("DIR")};
    QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")}, {}, QStringLiteral("FILE")};
    QCommandLineOption contrast{QStringLiteral("contrast")};
    QCommandLineOption minimum{QStringLiteral("min"), {}, QStringLiteral("RATIO")};
    QCommandLineOption suggest{QStringLiteral("suggest")};
    QCommandLineOption fix{QStringLiteral("fix")};
    QCommandLineOption dark{QStringLiteral("dark")};
    QCommandLineOption light{QStringLiteral("light")};
    QCommandLineOption format{QStringLiteral("format"), {}, QStringLiteral("FORMAT")};
    QCommandLineOption vision{QStringLiteral("vision"), {}, QStringLiteral("VISION")};
    QCommandLineOption sort{QStringLiteral("sort"), {}, QStringLiteral("ORDER")};
    QCommandLineOption jobs{QStringLiteral("jobs"), {}, QStringLiteral("N")};
    QCommandLineOption strict{QStringLiteral("strict")};
    QCommandLineOption exact{QStringLiteral("exact")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{{QStringLiteral("V"), QStringLiteral("version")}};
};

// The long name of the option an argument names ("-o" -> "--output"), for messages.
QString longName(const Options& options, const QString& argument)
{
    // Cuts the argument down to a bare name: "--output=x.png" becomes "--output" and then
    // "output", while "-o" becomes "o". Both are among the names of the output option.
    const QString name = argument.section(u'=', 0, 0).remove(QRegularExpression(QStringLiteral("^--?")));
    for (const QCommandLineOption* option :
         {&options.force, &options.toDir, &options.output, &options.contrast, &options.minimum, &options.suggest,
          &options.fix, &options.dark, &options.light, &options.format, &options.vision, &options.sort,
          &options.jobs, &options.strict, &options.exact, &options.help, &options.version}) {
        // For "o" the names are "o" and "output", so the last one gives "--output".
        if (option->names().contains(name))
            return QStringLiteral("--") + option->names().constLast();
    }
    // Anything that is no single option name comes back as typed. Bundled short options such as
    // "-fo" take this way, since "fo" names nothing.
    return argument;
}

}  // namespace

// Serves twice: as the head of the help, and below the message of a usage error. It ends without a
// line break, so whoever appends to it must supply one.
QString synopsis()
{
    return QStringLiteral(
        "使い方:\n"
        "  tinctora-cli check [--strict] [--contrast [--min RATIO] [--suggest] [--fix] [--vision VISION]] [--format json] FILE...\n"
        "  tinctora-cli check --contrast --fix [--min RATIO] [--vision VISION] FILE --output OUT\n"
        "  tinctora-cli diff [--exact] [--format json] A B\n"
        "  tinctora-cli convert [--force] SOURCE DEST\n"
        "  tinctora-cli convert [--force] --to-dir DIR SOURCE...\n"
        "  tinctora-cli preview FILE [--output PAGE]\n"
        "  tinctora-cli preview --to-dir DIR FILE...\n"
        "  tinctora-cli normalize FILE [--output OUT]\n"
        "  tinctora-cli normalize FILE...\n"
        "  tinctora-cli render [--vision VISION] [--jobs N] SCHEME... (--output FILE.png | --to-dir DIR)\n"
        "  tinctora-cli gallery [--vision VISION] [--sort contrast] [--jobs N] DIR --output PAGE.html\n"
        "  tinctora-cli derive (--dark | --light) [--min RATIO] SCHEME --output OUT\n"
        "  tinctora-cli --help\n"
        "  tinctora-cli --version");
}

QString helpText()
{
    // The two line breaks end the synopsis' last line and leave one blank line before the list of
    // commands.
    return synopsis() + QStringLiteral(
                            "\n\n"
                            "コマンド:\n"
                            "  check      color.iniをウィンドウと同じ規則で読み込み、ファイルごとに\n"
                            "             「OK」か、ウィンドウが表示するのと同じ警告を表示します。\n"
                            "             読み込めても、Sorrelブラウザでは作者の意図と違って表示される\n"
                            "             おそれのある行(重複した項目、未知の項目、4桁でない値など)を、\n"
                            "             行番号とコード付きの警告として1行ずつ表示します。\n"
                            "             --contrastを指定すると、プレビューで文字と背景のコントラスト比が\n"
                            "             RATIO(既定は3.00)に満たない組み合わせを悪い順に表示します。\n"
                            "             コントラスト比はSorrelブラウザが読む項目の行の色で計算し、プレビューが\n"
                            "             別の行(コメントなど)の色で表示している項目はその行を示します。\n"
                            "             --fixを指定すると、すべての組み合わせがRATIOに届く変更の組を、\n"
                            "             元の色からのCIEDE2000の合計が最も小さくなるように求めて表示します。\n"
                            "             複数の組み合わせに使われている色は一緒に求めます。修正した配色は\n"
                            "             --output OUTに書き込みます(読み込んだファイルには書き込みません)。\n"
                            "             --suggestを指定すると、組み合わせごとにその組の変更を提案します。\n"
                            "             --format jsonを指定すると、結果をファイルごとのJSONの配列で表示します。\n"
                            "  diff       2つのcolor.iniの項目を比べ、色が違う項目と片方にだけある項目を\n"
                            "             表示します。同じ項目が2行あれば行ごとに比べます。\n"
                            "             違いがなければ終了コードは0、あれば1です。\n"
                            "  convert    ver.0.7.1以前のcolor.iniをver.0.8.0の書式に変換してDESTに保存します。\n"
                            "             変換前のファイルは書き換えません。既にあるDESTは--forceを\n"
                            "             指定したときだけ上書きします。\n"
                            "             --to-dir DIRを指定すると、各SOURCEを同じファイル名でDIRに\n"
                            "             変換します。SOURCEにフォルダーを指定すると、その中の.iniファイルを\n"
                            "             すべて変換します。\n"
                            "  preview    ウィンドウが書き出すのと同じプレビューページ(Shift_JIS)を\n"
                            "             PAGEに、--outputがなければ標準出力に書き出します。\n"
                            "             --to-dir DIRを指定すると、各FILEのページを同じ名前(.html)で\n"
                            "             DIRに書き出します。空のcolor.iniはウィンドウと同じくプレビューが\n"
                            "             ないため、ページを書き出しません(render、galleryの絵も同じ)。\n"
                            "  normalize  ウィンドウで開いて保存したときと同じ内容をOUTに、--outputが\n"
                            "             なければFILE自身に書き込みます。--outputがなければFILEを\n"
                            "             いくつでも指定できます。\n"
                            "  render     ウィンドウのプレビューと同じ絵を、ページの最後の行までの高さでPNGに\n"
                            "             書き出します。1つのSCHEMEは--outputに、いくつでも--to-dir DIRに\n"
                            "             同じ名前(.png)で書き出します。\n"
                            "  gallery    DIRの.iniファイルをすべて、名前とプレビューの絵と読みやすさの\n"
                            "             確認の結果で1枚のHTMLページ(UTF-8)に並べます。\n"
                            "             --sort contrastを指定すると、読みにくい順に並べます。\n"
                            "  derive     SCHEMEの色の明度をCIELABで反転し(色相と彩度はできるだけ保ちます)、\n"
                            "             明るい配色から暗い配色(--dark)を、暗い配色から明るい配色(--light)を\n"
                            "             作ってOUTに書き込みます。どの組み合わせも元のコントラスト比か\n"
                            "             RATIOの大きい方に届くように色を直します。\n"
                            "\n"
                            "オプション:\n"
                            "  -f, --force        既にある変換先を上書きします(convert)。\n"
                            "  --to-dir DIR       書き出し先のフォルダーです(convert、preview、render)。\n"
                            "  --contrast         文字と背景のコントラスト比を確かめます(check)。\n"
                            "  --min RATIO        求めるコントラスト比です。既定は3.00(check --contrast、derive)。\n"
                            "  --suggest          読みにくい組み合わせに色を提案します(check --contrast)。\n"
                            "  --fix              すべての組み合わせを直す変更の組を求めます(check --contrast)。\n"
                            "  --dark, --light    暗い配色か明るい配色を作ります(derive)。\n"
                            "  --vision VISION    色覚の見え方で描き、確かめます。protanopia(1型2色覚)、\n"
                            "                     deuteranopia(2型2色覚)、tritanopia(3型2色覚)のどれかです\n"
                            "                     (render、gallery、check --contrast)。\n"
                            "  --format FORMAT    text(既定)かjsonです(check、diff)。\n"
                            "  --strict           警告だけのファイルも受け付けない(終了コード1)とします(check)。\n"
                            "  --exact            同じ色で書き方だけが違う値も違いとして表示します(diff)。\n"
                            "  --sort ORDER       name(既定、名前順)かcontrast(読みにくい順)です(gallery)。\n"
                            "  --jobs N           絵を並行して描く数です。1から256まで、既定はコアの数\n"
                            "                     (render、gallery)。\n"
                            "  -o, --output FILE  書き出し先のファイルです(preview、normalize、render、gallery、\n"
                            "                     check --fix、derive)。\n"
                            "  -h, --help         このヘルプを表示します。\n"
                            "  -V, --version      バージョンを表示します。\n"
                            "  --                 これより後の引数はすべてファイル名として扱います。\n"
                            "\n"
                            "終了コード: 0 成功(checkの警告だけのときも)、1 受け付けられないファイル・飛ばしたファイル"
                            "(空のcolor.iniのプレビューを含む)・書き込みの失敗、checkのエラー(--strictでは警告も)、"
                            "check --contrastで基準に満たない組み合わせ、diffの違い、2 使い方の誤り");
}


// The checks run from general to particular: what Qt could not parse, then malformed values, then
// the command's name, then what that command allows. The function returns early after each of the
// first three, since the later steps need what the earlier ones established. Problems are never
// thrown or printed here; they travel in line.error.
CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    auto fail = [&line](const QString& message) {
        // The first message wins. The checks below can therefore run on after a failure without
        // hiding the earlier cause, and their order decides which of several mistakes the user is
        // told about.
        if (line.error.isEmpty())
            line.error = message;
    };
    const Options options;
    QCommandLineParser parser;
    parser.addOptions({options.force, options.toDir, options.output, options.contrast, options.minimum,
                       options.suggest, options.fix, options.dark, options.light, options.format, options.vision,
                       options.sort, options.jobs, options.strict, options.exact, options.help, options.version});
    // QCommandLineParser takes the program name first.
    const bool parsed = parser.parse(QStringList{QStringLiteral("tinctora-cli")} + arguments);
    // Read before the parse result is looked at, so that "--help" beside an unknown option still
    // sets help; runCommand tests help and version ahead of the error and prints the text.
    line.help = parser.isSet(options.help);
    line.version = parser.isSet(options.version);
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            // Named as typed: the first argument that carries the unknown name.
            const QString& name = unknown.constFirst();
            // A fallback for names that the search below cannot match to an argument. With "-xf"
            // and an unknown "x", the argument does not end in "x", and the message shows "-x".
            QString typed = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
            for (const QString& argument : arguments) {
                // What follows "--" is a file name, even with a leading dash, and cannot be the
                // option complained about.
                if (argument == u"--")
                    break;
                // Comparing the end of the argument covers one or two dashes and also bundled
                // short options: an unknown "x" in "-fx" is shown as "-fx".
                if (argument.startsWith(u'-') && argument.section(u'=', 0, 0).endsWith(name)) {
                    // The value is left out of the message: "--colour=red" is shown as "--colour".
                    typed = argument.section(u'=', 0, 0);
                    break;
                }
            }
            fail(QStringLiteral("不明なオプションです: %1").arg(shownFileName(typed)));
        } else {
            // The parser's only other complaint: the line ends where a value was due.
            fail(QStringLiteral("オプション %1 には値を指定してください。").arg(longName(options, arguments.constLast())));
        }
    }
    // Help and version need no command, so they leave before the checks that would demand one.
    if (!line.error.isEmpty() || line.help || line.version)
        return line;

    line.force = parser.isSet(options.force);
    line.strict = parser.isSet(options.strict);
    line.exact = parser.isSet(options.exact);
    // Copies an option's value into its slot. An option that was not given leaves the slot empty,
    // which is how later checks tell "not given" from "given". An empty value or a repeated option
    // is an error and leaves the slot empty too.
    auto takeValue = [&](const QCommandLineOption& option, std::optional<QString>& slot) {
        const QStringList values = parser.values(option);
        const QString name = QStringLiteral("--") + option.names().constLast();
        if (values.isEmpty())
            return;
        // A null QString equals an empty one, so this finds "--min=" as well as an empty quoted
        // argument. It is tested before the repetition: "--min= --min=4" is reported as lacking a
        // value.
        if (values.contains(QString()))
            fail(QStringLiteral("オプション %1 には値を指定してください。").arg(name));
        else if (values.size() > 1)
            fail(QStringLiteral("オプション %1 が2回以上指定されています。").arg(name));
        else
            slot = values.constFirst();
    };
    takeValue(options.toDir, line.toDir);
    takeValue(options.output, line.output);
    line.contrast = parser.isSet(options.contrast);
    // Kept as text for now. Whether it is a valid number is judged once the command is known, and
    // the text itself is needed for the message.
    takeValue(options.minimum, line.minimumText);
    line.suggest = parser.isSet(options.suggest);
    line.fix = parser.isSet(options.fix);
    line.dark = parser.isSet(options.dark);
    line.light = parser.isSet(options.light);
    takeValue(options.format, line.formatText);
    takeValue(options.vision, line.visionText);
    takeValue(options.sort, line.sortText);
    takeValue(options.jobs, line.jobsText);
    // The parser gathers the positional arguments from between the options, so "--strict check
    // a.ini" and "check a.ini --strict" give the same operands.
    line.operands = parser.positionalArguments();
    // Taking the command's name out leaves just the file operands, which the wildcard expansion
    // and the counts below rely on. With no positional argument the name is empty.
    const QString name = line.operands.isEmpty() ? QString() : line.operands.takeFirst();
    // Before the operands are counted: "convert *.ini" may name two files.
    line.operands = expandWildcards(line.operands);
    // A bad option value is reported ahead of a missing or unknown command.
    if (!line.error.isEmpty())
        return line;

    // Also reached when the first positional argument is an empty string.
    if (name.isEmpty()) {
        fail(QStringLiteral("コマンドを指定してください。"));
        return line;
    }
    const Command* command = commandNamed(name);
    if (!command) {
        fail(QStringLiteral("不明なコマンドです: %1").arg(shownFileName(name)));
        return line;
    }

    // The default is set even when --min is absent, so the command can use line.minimum directly.
    // For a command without this bit the value is not parsed at all; the table of given options
    // further down refuses the option itself.
    if (command->options & kMinimum) {
        line.minimum = kDefaultMinimumContrast;
        // derive accepts --min but has no --contrast, hence the test of both bits: the demand for
        // --contrast concerns check alone.
        if (line.minimumText && (command->options & kContrast) && !line.contrast)
            fail(QStringLiteral("オプション --min は --contrast と一緒に指定してください。"));
        if (line.minimumText) {
            bool number = false;
            line.minimum = line.minimumText->toDouble(&number);
            // The range test is written as a negation so that "nan" fails: every comparison with
            // it is false, and the negation turns that into a refusal. A test for "below 1 or
            // above 21" would let it through. The bounds themselves are accepted.
            if (!number || !(line.minimum >= 1.0 && line.minimum <= 21.0))
                fail(QStringLiteral("オプション --min には1から21までの数を指定してください: %1")
                         .arg(shownFileName(*line.minimumText)));
        }
    }
    // check takes --suggest and --vision for its readability check only.
    if ((command->options & kContrast) && line.suggest && !line.contrast)
        fail(QStringLiteral("オプション --suggest は --contrast と一緒に指定してください。"));
    // Testing visionText, not line.vision, asks whether the option was typed. render and gallery
    // lack the contrast bit and take --vision by itself.
    if ((command->options & kContrast) && line.visionText && !line.contrast)
        fail(QStringLiteral("オプション --vision は --contrast と一緒に指定してください。"));
    if ((command->options & kFix) && line.fix && !line.contrast)
        fail(QStringLiteral("オプション --fix は --contrast と一緒に指定してください。"));
    // check writes one file only: the scheme its fix made.
    if ((command->options & kFix) && line.output && !line.fix)
        fail(QStringLiteral("オプション --output は --fix と一緒に指定してください。"));
    // Equal flags mean that both were given or neither; exactly one must be set.
    if ((command->options & kLightness) && line.dark == line.light)
        fail(QStringLiteral("%1 には --dark か --light のどちらかを指定してください。").arg(name));
    // An unknown name is an error and leaves line.vision as it was, as does an absent option.
    if ((command->options & kVision) && line.visionText) {
        if (const auto vision = visionNamed(line.visionText->toStdU16String()))
            line.vision = *vision;
        else
            fail(QStringLiteral("オプション --vision には protanopia、deuteranopia、tritanopia のどれかを指定してください: %1")
                     .arg(shownFileName(*line.visionText)));
    }
    if ((command->options & kFormat) && line.formatText) {
        // Compared exactly, so "JSON" is neither form and is refused below.
        line.json = *line.formatText == u"json";
        if (!line.json && *line.formatText != u"text")
            fail(QStringLiteral("オプション --format には text か json を指定してください: %1")
                     .arg(shownFileName(*line.formatText)));
    }
    if ((command->options & kSort) && line.sortText) {
        // An explicit "name" is accepted and means the same as leaving the option out.
        line.sortByContrast = *line.sortText == u"contrast";
        if (!line.sortByContrast && *line.sortText != u"name")
            fail(QStringLiteral("オプション --sort には name か contrast を指定してください: %1")
                     .arg(shownFileName(*line.sortText)));
    }
    if ((command->options & kJobs) && line.jobsText) {
        bool number = false;
        // toInt reports failure for "4.5", for words and for numbers too big for an int, so the
        // range test is left to catch values such as 0, -1 or 257.
        line.jobs = line.jobsText->toInt(&number);
        if (!number || line.jobs < 1 || line.jobs > kMostJobs)
            fail(QStringLiteral("オプション --jobs には1から%1までの整数を指定してください: %2")
                     .arg(kMostJobs)
                     .arg(shownFileName(*line.jobsText)));
    }
    // Each option given on the line, with the name a refusal shows.
    struct Given {
        // The bit that must be present in the command's options for this one to be allowed.
        Option option;
        bool given;
        const char* name;
    };
    // A value option counts as given by its text, not by the parsed result: line.minimum, for one,
    // holds a default even when --min was not typed. The order matters when several options are
    // out of place, because the first message is kept: "diff --force --min 4 a b" names --min,
    // which stands earlier here.
    const Given given[] = {{kContrast, line.contrast, "--contrast"},
                           {kMinimum, line.minimumText.has_value(), "--min"},
                           {kSuggest, line.suggest, "--suggest"},
                           {kFix, line.fix, "--fix"},
                           {kLightness, line.dark || line.light, line.dark ? "--dark" : "--light"},
                           {kVision, line.visionText.has_value(), "--vision"},
                           {kFormat, line.formatText.has_value(), "--format"},
                           {kSort, line.sortText.has_value(), "--sort"},
                           {kJobs, line.jobsText.has_value(), "--jobs"},
                           {kStrict, line.strict, "--strict"},
                           {kExact, line.exact, "--exact"},
                           {kForce, line.force, "--force"},
                           {kToDir, line.toDir.has_value(), "--to-dir"},
                           {kOutput, line.output.has_value(), "--output"}};
    for (const Given& option : given) {
        // Example: "convert --strict a b" is refused, since convert's row has the bits for --force
        // and --to-dir but none for --strict.
        if (option.given && !(command->options & option.option))
            fail(QStringLiteral("オプション %1 は %2 では使えません。").arg(QLatin1String(option.name), name));
    }
    // With --to-dir the destination is no longer an operand, so the limits change: convert takes
    // exactly two operands without it, and one or more with it.
    const int least = line.toDir ? command->leastWithToDir : command->leastOperands;
    // A negative maximum means no upper limit.
    const int most = line.toDir ? command->mostWithToDir : command->mostOperands;
    // The counts are those after wildcard expansion. The surplus message below names the first
    // operand too many: with a maximum of 2 and three files, operands[2] is the third, and it
    // exists because the size is greater than the maximum.
    if (line.operands.size() < least)
        fail(QStringLiteral("引数が足りません。"));
    else if (most >= 0 && line.operands.size() > most)
        fail(QStringLiteral("引数が多すぎます: %1").arg(shownFileName(line.operands[most])));
    // check and normalize accept many files, but not when one output file is named. For "normalize
    // a b --output c" the message names b.
    if ((command->options & kOutputTakesOne) && line.output && line.operands.size() > 1)
        fail(QStringLiteral("引数が多すぎます: %1").arg(shownFileName(line.operands[1])));
    // A command that takes both writes to a file or into a folder, not to both.
    if ((command->options & kOutput) && (command->options & kToDir) && line.output && line.toDir)
        fail(QStringLiteral("--output と --to-dir は一緒に指定できません。"));
    else if ((command->options & kOutputOrToDir) && !line.output && !line.toDir)
        fail(QStringLiteral("%1 には --output か --to-dir を指定してください。").arg(name));
    // Applies to gallery and derive, which have no other place to write their result.
    if ((command->options & kOutputNeeded) && !line.output)
        fail(QStringLiteral("%1 には --output を指定してください。").arg(name));
    // The one place where the command is assigned. Leaving it out after an error keeps a line that
    // failed a check from carrying a command to run.
    if (line.error.isEmpty())
        line.command = command;
    return line;
}

}  // namespace tinctora::cli
