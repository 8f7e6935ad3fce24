#include "cli/cli.h"

#include "cli/filenames.h"
#include "cli/pictures.h"

#include "app/appinfo.h"
#include "document/colorini.h"
#include "filecmds/conversion.h"
#include "platform/conversionfile.h"
#include "platform/cp932.h"
#include "platform/fileidentity.h"
#include "platform/fileio.h"
#include "platform/qtext.h"
#include "platform/textfile.h"
#include "preview/contrast.h"
#include "preview/previewpage.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace tinctora::cli {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

AfterReadHook afterReadHook = nullptr;

QString synopsis()
{
    return QStringLiteral(
        "使い方:\n"
        "  tinctora-cli check [--contrast [--min RATIO]] FILE...\n"
        "  tinctora-cli convert [--force] SOURCE DEST\n"
        "  tinctora-cli convert [--force] --to-dir DIR SOURCE...\n"
        "  tinctora-cli preview FILE [--output PAGE]\n"
        "  tinctora-cli normalize FILE [--output OUT]\n"
        "  tinctora-cli render SCHEME... (--output FILE.png | --to-dir DIR)\n"
        "  tinctora-cli gallery DIR --output PAGE.html\n"
        "  tinctora-cli --help\n"
        "  tinctora-cli --version");
}

QString helpText()
{
    return synopsis() + QStringLiteral(
                            "\n\n"
                            "コマンド:\n"
                            "  check      color.iniをウィンドウと同じ規則で読み込み、ファイルごとに\n"
                            "             「OK」か、ウィンドウが表示するのと同じ警告を表示します。\n"
                            "             --contrastを指定すると、プレビューで文字と背景のコントラスト比が\n"
                            "             RATIO(既定は3.00)に満たない組み合わせを悪い順に表示します。\n"
                            "  convert    ver.0.7.1以前のcolor.iniをver.0.8.0の書式に変換してDESTに保存します。\n"
                            "             変換前のファイルは書き換えません。既にあるDESTは--forceを\n"
                            "             指定したときだけ上書きします。\n"
                            "             --to-dir DIRを指定すると、各SOURCEを同じファイル名でDIRに\n"
                            "             変換します。SOURCEにフォルダーを指定すると、その中の.iniファイルを\n"
                            "             すべて変換します。\n"
                            "  preview    ウィンドウが書き出すのと同じプレビューページ(Shift_JIS)を\n"
                            "             PAGEに、--outputがなければ標準出力に書き出します。\n"
                            "  normalize  ウィンドウで開いて保存したときと同じ内容をOUTに、--outputが\n"
                            "             なければFILE自身に書き込みます。\n"
                            "  render     ウィンドウのプレビューと同じ絵を、ページ全体の高さでPNGに\n"
                            "             書き出します。1つのSCHEMEは--outputに、いくつでも--to-dir DIRに\n"
                            "             同じ名前(.png)で書き出します。\n"
                            "  gallery    DIRの.iniファイルをすべて、名前とプレビューの絵と読みやすさの\n"
                            "             確認の結果で1枚のHTMLページ(UTF-8)に並べます。\n"
                            "\n"
                            "オプション:\n"
                            "  -f, --force        既にある変換先を上書きします(convert)。\n"
                            "  --to-dir DIR       書き出し先のフォルダーです(convert、render)。\n"
                            "  --contrast         文字と背景のコントラスト比を確かめます(check)。\n"
                            "  --min RATIO        求めるコントラスト比です。既定は3.00(check --contrast)。\n"
                            "  -o, --output FILE  書き出し先のファイルです(preview、normalize、render、gallery)。\n"
                            "  -h, --help         このヘルプを表示します。\n"
                            "  -V, --version      バージョンを表示します。\n"
                            "  --                 これより後の引数はすべてファイル名として扱います。\n"
                            "\n"
                            "終了コード: 0 成功、1 受け付けられないファイル・飛ばしたファイルまたは書き込みの失敗、"
                            "2 使い方の誤り");
}

// Standard output or standard error as the commands write to it. A write
// that fails is remembered: QFileDevice forgets its error at the next write,
// and a line lost on the way is a failed run however the later ones went.
class Stream : public QIODevice {
public:
    explicit Stream(QIODevice& device) : m_device(device) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    // Hands on what the system still holds back; false when anything written
    // was lost.
    bool finish()
    {
        if (auto* file = qobject_cast<QFileDevice*>(&m_device); file && !file->flush())
            lost();
        return !m_lost;
    }

    // QFileDevice's own texts are English; it tells a full disk from other failures.
    QString reason() const
    {
        return m_diskFull ? QStringLiteral("ディスクの空き容量が足りません。")
                          : QStringLiteral("出力先が書き込みを受け付けませんでした。");
    }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 written = m_device.write(data, size);
        if (written != size)
            lost();
        return written;
    }

private:
    void lost()
    {
        m_lost = true;
        if (auto* file = qobject_cast<QFileDevice*>(&m_device); file && file->error() == QFileDevice::ResourceError)
            m_diskFull = true;
    }

    QIODevice& m_device;
    bool m_lost = false;
    bool m_diskFull = false;
};

// Box texts join their lines with CR LF; a terminal wants "\n".
void say(QIODevice& device, QString text)
{
    text.replace(kCrLf, QStringLiteral("\n"));
    text += u'\n';
    device.write(text.toUtf8());
}

struct CommandLine {
    QString command;
    QStringList operands;
    bool force = false;
    std::optional<QString> toDir;
    std::optional<QString> output;
    bool contrast = false;
    std::optional<QString> minimumText;
    double minimum = kDefaultMinimumContrast;
    bool help = false;
    bool version = false;
    QString error;  // the first thing wrong with the line, if anything
};

// The options as QCommandLineParser knows them; its own help and version
// options are English, so ours are declared like the others.
struct Options {
    QCommandLineOption force{{QStringLiteral("f"), QStringLiteral("force")}};
    QCommandLineOption toDir{QStringLiteral("to-dir"), {}, QStringLiteral("DIR")};
    QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")}, {}, QStringLiteral("FILE")};
    QCommandLineOption contrast{QStringLiteral("contrast")};
    QCommandLineOption minimum{QStringLiteral("min"), {}, QStringLiteral("RATIO")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{{QStringLiteral("V"), QStringLiteral("version")}};
};

// The long name of the option an argument names ("-o" -> "--output"), for messages.
QString longName(const Options& options, const QString& argument)
{
    const QString name = argument.section(u'=', 0, 0).remove(QRegularExpression(QStringLiteral("^--?")));
    for (const QCommandLineOption* option : {&options.force, &options.toDir, &options.output, &options.contrast,
                                             &options.minimum, &options.help, &options.version}) {
        if (option->names().contains(name))
            return QStringLiteral("--") + option->names().constLast();
    }
    return argument;
}

CommandLine parse(const QStringList& arguments)
{
    CommandLine line;
    auto fail = [&line](const QString& message) {
        if (line.error.isEmpty())
            line.error = message;
    };

    const Options options;
    QCommandLineParser parser;
    parser.addOptions({options.force, options.toDir, options.output, options.contrast, options.minimum, options.help,
                       options.version});
    // QCommandLineParser takes the program name first.
    const bool parsed = parser.parse(QStringList{QStringLiteral("tinctora-cli")} + arguments);
    line.help = parser.isSet(options.help);
    line.version = parser.isSet(options.version);
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            // Named as typed: the first argument that carries the unknown name.
            const QString& name = unknown.constFirst();
            QString typed = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
            for (const QString& argument : arguments) {
                if (argument == u"--")
                    break;
                if (argument.startsWith(u'-') && argument.section(u'=', 0, 0).endsWith(name)) {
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
    if (!line.error.isEmpty() || line.help || line.version)
        return line;

    line.force = parser.isSet(options.force);
    auto takeValue = [&](const QCommandLineOption& option, std::optional<QString>& slot) {
        const QStringList values = parser.values(option);
        const QString name = QStringLiteral("--") + option.names().constLast();
        if (values.isEmpty())
            return;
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
    takeValue(options.minimum, line.minimumText);
    line.operands = parser.positionalArguments();
    if (!line.operands.isEmpty())
        line.command = line.operands.takeFirst();
    if (!line.error.isEmpty())
        return line;

    const QString& command = line.command;
    auto refuseOption = [&](bool given, const QString& name) {
        if (given)
            fail(QStringLiteral("オプション %1 は %2 では使えません。").arg(name, command));
    };
    auto expectOperands = [&](qsizetype least, qsizetype most) {
        if (line.operands.size() < least)
            fail(QStringLiteral("引数が足りません。"));
        else if (most >= 0 && line.operands.size() > most)
            fail(QStringLiteral("引数が多すぎます: %1").arg(shownFileName(line.operands[most])));
    };
    if (command.isEmpty()) {
        fail(QStringLiteral("コマンドを指定してください。"));
    } else if (command == u"check") {
        if (line.minimumText && !line.contrast)
            fail(QStringLiteral("オプション --min は --contrast と一緒に指定してください。"));
        if (line.minimumText) {
            bool number = false;
            line.minimum = line.minimumText->toDouble(&number);
            if (!number || !(line.minimum >= 1.0 && line.minimum <= 21.0))
                fail(QStringLiteral("オプション --min には1から21までの数を指定してください: %1")
                         .arg(shownFileName(*line.minimumText)));
        }
        refuseOption(line.force, QStringLiteral("--force"));
        refuseOption(line.toDir.has_value(), QStringLiteral("--to-dir"));
        refuseOption(line.output.has_value(), QStringLiteral("--output"));
        expectOperands(1, -1);
    } else if (command == u"convert") {
        refuseOption(line.contrast, QStringLiteral("--contrast"));
        refuseOption(line.minimumText.has_value(), QStringLiteral("--min"));
        refuseOption(line.output.has_value(), QStringLiteral("--output"));
        if (line.toDir)
            expectOperands(1, -1);
        else
            expectOperands(2, 2);
    } else if (command == u"render") {
        refuseOption(line.contrast, QStringLiteral("--contrast"));
        refuseOption(line.minimumText.has_value(), QStringLiteral("--min"));
        refuseOption(line.force, QStringLiteral("--force"));
        expectOperands(1, line.toDir ? -1 : 1);
        if (line.output && line.toDir)
            fail(QStringLiteral("--output と --to-dir は一緒に指定できません。"));
        else if (!line.output && !line.toDir)
            fail(QStringLiteral("render には --output か --to-dir を指定してください。"));
    } else if (command == u"gallery") {
        refuseOption(line.contrast, QStringLiteral("--contrast"));
        refuseOption(line.minimumText.has_value(), QStringLiteral("--min"));
        refuseOption(line.force, QStringLiteral("--force"));
        refuseOption(line.toDir.has_value(), QStringLiteral("--to-dir"));
        expectOperands(1, 1);
        if (!line.output)
            fail(QStringLiteral("gallery には --output を指定してください。"));
    } else if (command == u"preview" || command == u"normalize") {
        refuseOption(line.contrast, QStringLiteral("--contrast"));
        refuseOption(line.minimumText.has_value(), QStringLiteral("--min"));
        refuseOption(line.force, QStringLiteral("--force"));
        refuseOption(line.toDir.has_value(), QStringLiteral("--to-dir"));
        expectOperands(1, 1);
    } else {
        fail(QStringLiteral("不明なコマンドです: %1").arg(shownFileName(command)));
    }
    return line;
}

// Paths as the window holds them: absolute, in the system's separators, so
// that messages name files exactly as its boxes do.
QString fullPath(const QString& argument)
{
    return displayPath(QFileInfo(argument).absoluteFilePath());
}

// A name that is not UTF-8 is refused by name: turned into a QString it would
// name another file, and the system could not be given it back.
const QString kUnrepresentableName = QStringLiteral(
    "ファイル名がUTF-8ではない(Windowsで作られたShift_JISの名前など)ため、このファイルは扱えません。\r\n"
    "ファイル名を変えてからやり直してください。");

std::optional<QString> nameRefusal(const QString& argument)
{
    if (isRepresentable(argument))
        return std::nullopt;
    // By string alone: the file system's path classes would decode the name anew.
    const QString absolute = QDir::isAbsolutePath(argument) ? argument : QDir::currentPath() + u'/' + argument;
    return shownFileName(QDir::toNativeSeparators(QDir::cleanPath(absolute))) + kCrLf + kCrLf + kUnrepresentableName;
}

// The first name of the list that cannot be used, refused on err.
bool refuseUnrepresentable(QIODevice& err, std::initializer_list<const QString*> names)
{
    for (const QString* name : names) {
        if (const auto refusal = nameRefusal(*name)) {
            say(err, *refusal);
            return true;
        }
    }
    return false;
}

// A dangling link counts: a write would follow it and create its target.
bool occupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The files layer's warning, naming the file as every message names one.
QString fileErrorText(FileError error)
{
    error.path = shownFileName(error.path);
    return fileErrorMessage(error);
}

// The window's boxes name the file and the rule; on a terminal the line that
// broke the rule is worth knowing too.
QString lineNote(int line)
{
    return QStringLiteral("\r\n問題のある行: %1行目").arg(line);
}

struct Document {
    std::u16string text;
    QString warning;               // empty when the file was accepted
    std::vector<int> otherFormLines;  // lines that a save writes in other bytes
    FileState state;                  // what was read
};

// A scheme read as the window opens one: the format's reader checks and
// normalises every line.
// The window's warning for a file that the format's reader refused, with the line.
QString colorIniRefusal(const QString& path, const ColorIniRead& document)
{
    return qs(colorIniWarning(shownFileName(path).toStdU16String(), document.error)) + lineNote(document.line);
}

Document readDocument(const QString& path)
{
    TextFileRead read = readTextLines(path, Cp932Check::RoundTrip);
    if (read.error)
        return {{}, fileErrorText(*read.error), {}, {}};
    ColorIniRead document = readColorIni(read.lines);
    if (document.error != ColorIniRead::Error::None)
        return {{}, colorIniRefusal(path, document), {}, {}};
    return {std::move(document.text), {}, std::move(read.otherFormLines), read.state};
}

// The warning the window shows when it opens what was read from path; empty
// when it opens it as a document.
QString documentWarning(const QString& path, const TextFileText& read)
{
    if (read.error)
        return fileErrorText(*read.error);
    const ColorIniRead document = readColorIni(read.text);
    return document.error == ColorIniRead::Error::None ? QString() : colorIniRefusal(path, document);
}

// The pairs of the scheme's preview whose contrast is below the minimum, the
// worst first; true when there are none.
bool reportContrast(const QString& path, const std::u16string& text, double minimum, QIODevice& out)
{
    const std::vector<ContrastPair> pairs =
        pairsBelow(contrastPairs(previewPage(text, app::baseCaption(), app::kSampleWebAddress)), minimum);
    if (pairs.empty()) {
        say(out, shownFileName(path) + QStringLiteral(": OK"));
        return true;
    }
    QString report = shownFileName(path) + QStringLiteral(": コントラスト比が %1 に満たない組み合わせ %2件")
                                .arg(qs(ratioText(minimum)))
                                .arg(pairs.size());
    for (const ContrastPair& pair : pairs)
        report += QStringLiteral("\n  ") + qs(pairLine(pair));
    say(out, report);
    return false;
}

// A save of this file that was cut short left the only copy of its old bytes
// beside it or in the user's folder; whoever looks at the file is told where.
void reportInterruptedSaves(const QString& path, QIODevice& err)
{
    QStringList copies = interruptedSaveCopies(path);
    if (copies.isEmpty())
        return;
    for (QString& copy : copies)
        copy = shownFileName(copy);
    say(err, interruptedSaveNotice(shownFileName(path), copies));
}

int check(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    int result = kExitSuccess;
    for (const QString& operand : line.operands) {
        if (refuseUnrepresentable(err, {&operand})) {
            result = kExitRefused;
            continue;
        }
        const QString path = fullPath(operand);
        const Document document = readDocument(path);
        reportInterruptedSaves(path, err);
        if (document.warning.isEmpty() && line.contrast) {
            if (!reportContrast(path, document.text, line.minimum, out))
                result = kExitRefused;
        } else if (document.warning.isEmpty()) {
            say(out, shownFileName(path) + QStringLiteral(": OK"));
            // Accepted, but not kept byte for byte: normalize writes them.
            for (const int changed : document.otherFormLines)
                say(out, QStringLiteral("%1行目: 別のバイト列でも表せる文字があり、保存するとWindowsと同じバイト列で書き込まれます。")
                             .arg(changed));
        } else {
            say(err, document.warning);
            result = kExitRefused;
        }
    }
    return result;
}

class Conversion {
public:
    Conversion(bool force, QIODevice& out, QIODevice& err) : m_force(force), m_out(out), m_err(err) {}

    // One old file to one new file; false when it was refused or not written.
    bool convert(const QString& source, const QString& destination)
    {
        const auto refusalText = [&](ConversionRefusal refusal) {
            return refusal == ConversionRefusal::SamePath
                       ? shownFileName(source) + kCrLf + kCrLf + qs(kSamePathRefusal)
                       : shownFileName(source) + kCrLf + kCrLf + qs(kMissingSourceRefusal);
        };
        if (const auto refusal = refuseConversion(source, destination))
            return refuse(refusalText(*refusal));
        // Two sources of one name in a batch land on one destination: the
        // second would silently replace the first one's result.
        const auto writtenBefore = [&](const QString& done) { return sameFile(done, destination); };
        if (std::any_of(m_written.cbegin(), m_written.cend(), writtenBefore))
            return refuse(shownFileName(destination) + kCrLf + kCrLf +
                          QStringLiteral("同じ名前のファイルをこの実行で既に変換したため、上書きしません。"));
        if (!m_force && occupied(destination))
            return refuse(shownFileName(destination) + kCrLf + kCrLf + QStringLiteral("は既に存在します。") + kCrLf +
                          QStringLiteral("上書きするには --force を指定してください。"));

        const ConvertedFile run = convertOldFile(source, destination);
        switch (run.ending) {
        case ConvertedFile::Ending::Refused:
            return refuse(refusalText(run.refusal));
        case ConvertedFile::Ending::SourceUnreadable:
        case ConvertedFile::Ending::Unwritable:
            return refuse(fileErrorText(*run.error));
        case ConvertedFile::Ending::NotOldFormat:
            return refuse(qs(ver071FailureMessage(shownFileName(source).toStdU16String(), run.converted.error)) +
                          lineNote(run.converted.line));
        case ConvertedFile::Ending::Written:
            break;
        }
        m_written << destination;

        // The window opens the new file as its document; a file it would refuse
        // is a failed conversion even though it was written.
        const QString warning = documentWarning(destination, run.reread);
        if (!warning.isEmpty()) {
            say(m_err, warning);
            return refuse(qs(ver071ResultMessage(shownFileName(destination).toStdU16String(), false)));
        }
        say(m_out, qs(ver071ResultMessage(shownFileName(destination).toStdU16String(), true)));
        return true;
    }

private:
    bool refuse(const QString& text)
    {
        say(m_err, text);
        return false;
    }

    bool m_force;
    QIODevice& m_out;
    QIODevice& m_err;
    QStringList m_written;
};

// One entry of a batch: a file to read, or one that is skipped, with the
// message that names it and says why.
struct BatchEntry {
    QString path;
    QString refusal;  // empty: read it
};

QString entryName(const std::filesystem::path& name)
{
#ifdef _WIN32
    return QString::fromStdWString(name.native());
#else
    return decodeFileName(QByteArray::fromStdString(name.native()));
#endif
}

// The entries a batch operand stands for: a file itself, or the .ini entries
// of a folder (any letter case, not its subfolders' entries), in name order.
// An .ini entry that cannot be read is listed too, with notAFile or the
// refusal of its name, so that the batch names it instead of passing over it.
std::vector<BatchEntry> batchEntries(const QString& path, const QString& notAFile)
{
    if (!QFileInfo(path).isDir())
        return {{path, {}}};
    std::vector<BatchEntry> entries;
    std::error_code error;
    const std::filesystem::path folder = systemPath(path);
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error)) {
        const QString name = entryName(it->path().filename());
        if (!name.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive))
            continue;
        const QString entryPath = displayPath(QDir(path).filePath(name));
        std::error_code statError;
        if (!isRepresentable(name))
            entries.push_back({entryPath, shownFileName(entryPath) + kCrLf + kCrLf + kUnrepresentableName});
        else if (!it->is_regular_file(statError))
            entries.push_back({entryPath, shownFileName(entryPath) + kCrLf + kCrLf + notAFile});
        else
            entries.push_back({entryPath, {}});
    }
    std::sort(entries.begin(), entries.end(), [](const BatchEntry& a, const BatchEntry& b) {
        return QString::compare(a.path, b.path, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

// The folder of --to-dir, made when it is not there; false after saying why.
bool makeTargetFolder(const QString& argument, QIODevice& err)
{
    if (refuseUnrepresentable(err, {&argument}))
        return false;
    const QString folder = fullPath(argument);
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir()) {
        say(err, shownFileName(folder) + kCrLf + kCrLf + QStringLiteral("フォルダーではありません。"));
        return false;
    }
    if (!folderInfo.exists() && !QDir().mkpath(folder)) {
        say(err, shownFileName(folder) + kCrLf + kCrLf + QStringLiteral("フォルダーを作成できませんでした。"));
        return false;
    }
    return true;
}

int convert(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    Conversion conversion(line.force, out, err);
    if (!line.toDir) {
        if (refuseUnrepresentable(err, {&line.operands[0], &line.operands[1]}))
            return kExitRefused;
        return conversion.convert(fullPath(line.operands[0]), fullPath(line.operands[1])) ? kExitSuccess
                                                                                          : kExitRefused;
    }

    const QString folder = fullPath(*line.toDir);
    if (!makeTargetFolder(*line.toDir, err))
        return kExitRefused;
    int result = kExitSuccess;
    for (const QString& operand : line.operands) {
        if (refuseUnrepresentable(err, {&operand})) {
            result = kExitRefused;
            continue;
        }
        const QString path = fullPath(operand);
        const std::vector<BatchEntry> entries =
            batchEntries(path, QStringLiteral("通常のファイルではないため、変換しませんでした。"));
        if (entries.empty()) {
            say(err, shownFileName(path) + kCrLf + kCrLf + QStringLiteral("変換する.iniファイルがありません。"));
            result = kExitRefused;
        }
        // One refused or skipped file does not stop the others.
        for (const BatchEntry& entry : entries) {
            if (!entry.refusal.isEmpty()) {
                say(err, entry.refusal);
                result = kExitRefused;
                continue;
            }
            const QString destination = displayPath(QDir(folder).filePath(QFileInfo(entry.path).fileName()));
            if (!conversion.convert(entry.path, destination))
                result = kExitRefused;
        }
    }
    return result;
}

// A command of one file and an optional --output: both names must be usable
// before anything is read or written.
bool refuseDocumentNames(const CommandLine& line, QIODevice& err)
{
    if (line.output)
        return refuseUnrepresentable(err, {&line.operands[0], &*line.output});
    return refuseUnrepresentable(err, {&line.operands[0]});
}

int preview(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    if (refuseDocumentNames(line, err))
        return kExitRefused;
    const QString path = fullPath(line.operands[0]);
    const Document document = readDocument(path);
    if (!document.warning.isEmpty()) {
        say(err, document.warning);
        return kExitRefused;
    }
    const std::u16string page = previewPageText(document.text, app::baseCaption(), app::kSampleWebAddress);

    if (line.output) {
        const QString pagePath = fullPath(*line.output);
        // A slip of the keyboard must not put a page where the scheme was.
        if (sameFile(path, pagePath)) {
            say(err, shownFileName(pagePath) + kCrLf + kCrLf +
                         QStringLiteral("読み込んだcolor.iniにプレビューページを上書きすることはできません。"));
            return kExitRefused;
        }
        if (const auto error = writeTextFile(pagePath, page, WriteTarget::Output)) {
            say(err, fileErrorText(*error));
            return kExitRefused;
        }
        return kExitSuccess;
    }

    // The page holds the fixed text and characters read from a CP932 file, so
    // it always encodes; a failed write of standard output is caught by runCli.
    const std::optional<std::string> bytes = cp932::encode(page);
    if (!bytes) {
        say(err, QStringLiteral("プレビューページをShift_JIS(CP932)で書き出せませんでした。"));
        return kExitRefused;
    }
    out.write(bytes->data(), static_cast<qint64>(bytes->size()));
    return kExitSuccess;
}

int normalize(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    if (refuseDocumentNames(line, err))
        return kExitRefused;
    const QString path = fullPath(line.operands[0]);
    const Document document = readDocument(path);
    reportInterruptedSaves(path, err);
    if (!document.warning.isEmpty()) {
        say(err, document.warning);
        return kExitRefused;
    }
    const QString target = line.output ? fullPath(*line.output) : path;
    if (afterReadHook)
        afterReadHook(path);
    // Another program (the window, an editor) may have saved the file since
    // it was read: what it wrote is not to be lost under the old text.
    if (sameFile(path, target) && changedSince(path, document.state)) {
        say(err, shownFileName(path) + kCrLf + kCrLf +
                     QStringLiteral("読み込んだ後にほかのプログラムによってファイルが変更されたため、書き込みませんでした。"));
        return kExitRefused;
    }
    if (const auto error = writeTextFile(target, document.text, WriteTarget::Document)) {
        say(err, fileErrorText(*error));
        return kExitRefused;
    }
    say(out, QStringLiteral("保存しました。") + kCrLf + kCrLf + shownFileName(target));
    return kExitSuccess;
}

// Writes bytes to path as the other commands write their files.
bool writeBytes(const QString& path, const QByteArray& bytes, QIODevice& err)
{
    if (const auto error = writeFileBytes(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), WriteTarget::Output)) {
        say(err, fileErrorText(*error));
        return false;
    }
    return true;
}

bool refusePictures(QIODevice& err)
{
    if (canDrawPictures())
        return false;
    say(err, QStringLiteral("絵を描くためのQApplicationがありません。"));
    return true;
}

int render(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    if (refusePictures(err) || (line.output && refuseUnrepresentable(err, {&*line.output})))
        return kExitRefused;
    if (line.toDir && !makeTargetFolder(*line.toDir, err))
        return kExitRefused;
    QStringList schemes;
    for (const QString& operand : line.operands) {
        if (isRepresentable(operand))
            schemes << fullPath(operand);
    }
    QStringList written;
    int result = kExitSuccess;
    for (const QString& operand : line.operands) {
        if (refuseUnrepresentable(err, {&operand})) {
            result = kExitRefused;
            continue;
        }
        const QString path = fullPath(operand);
        const QString destination =
            line.output ? fullPath(*line.output)
                        : fullPath(QDir(*line.toDir).filePath(QFileInfo(operand).completeBaseName() + QStringLiteral(".png")));
        const auto isDestination = [&](const QString& file) { return sameFile(file, destination); };
        // A slip of the keyboard, or a scheme whose name ends in .png, must not
        // have a scheme replaced by a picture.
        if (std::any_of(schemes.cbegin(), schemes.cend(), isDestination)) {
            say(err, shownFileName(destination) + kCrLf + kCrLf +
                         QStringLiteral("読み込んだcolor.iniにプレビューの絵を上書きすることはできません。"));
            result = kExitRefused;
            continue;
        }
        // Two schemes of one name in a batch land on one picture: the second
        // would silently replace the first one's.
        if (std::any_of(written.cbegin(), written.cend(), isDestination)) {
            say(err, shownFileName(destination) + kCrLf + kCrLf +
                         QStringLiteral("同じ名前の絵をこの実行で既に書き出したため、上書きしません。"));
            result = kExitRefused;
            continue;
        }
        const Document document = readDocument(path);
        if (!document.warning.isEmpty()) {
            say(err, document.warning);
            result = kExitRefused;
            continue;
        }
        if (!writeBytes(destination, previewPng(document.text), err)) {
            result = kExitRefused;
            continue;
        }
        written << destination;
        say(out, shownFileName(destination));
    }
    return result;
}

int gallery(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    const QString& folder = line.operands[0];
    if (refusePictures(err) || refuseUnrepresentable(err, {&folder, &*line.output}))
        return kExitRefused;
    if (!QFileInfo(folder).isDir()) {
        say(err, shownFileName(fullPath(folder)) + kCrLf + kCrLf + QStringLiteral("フォルダーが見つかりません。"));
        return kExitRefused;
    }
    // The folder is listed as convert --to-dir lists one: an entry that
    // cannot be shown is named with the reason, not passed over.
    const std::vector<BatchEntry> listed =
        batchEntries(fullPath(folder), QStringLiteral("通常のファイルではないため、ギャラリーに載せませんでした。"));
    const QString destination = fullPath(*line.output);
    // A slip of the keyboard must not put the page where a scheme was.
    const auto isDestination = [&](const BatchEntry& entry) { return sameFile(entry.path, destination); };
    if (std::any_of(listed.cbegin(), listed.cend(), isDestination)) {
        say(err, shownFileName(destination) + kCrLf + kCrLf +
                     QStringLiteral("読み込んだcolor.iniにギャラリーのページを上書きすることはできません。"));
        return kExitRefused;
    }
    int result = kExitSuccess;
    std::vector<GalleryEntry> entries;
    for (const BatchEntry& entry : listed) {
        if (!entry.refusal.isEmpty()) {
            say(err, entry.refusal);
            result = kExitRefused;
            continue;
        }
        Document document = readDocument(entry.path);
        if (!document.warning.isEmpty()) {
            say(err, document.warning);
            result = kExitRefused;
        }
        QString refusal = document.warning;
        refusal.replace(kCrLf, QStringLiteral("\n"));
        entries.push_back({QFileInfo(entry.path).fileName(), std::move(document.text), refusal});
    }
    if (!writeBytes(destination, galleryPage(QDir::toNativeSeparators(QDir(folder).absolutePath()), entries, kDefaultMinimumContrast), err))
        return kExitRefused;
    say(out, shownFileName(destination));
    return result;
}

int runCommand(const QStringList& arguments, QIODevice& out, QIODevice& err)
{
    const CommandLine line = parse(arguments);
    if (line.help) {
        say(out, helpText());
        return kExitSuccess;
    }
    if (line.version) {
        say(out, qs(app::baseCaption()));
        return kExitSuccess;
    }
    if (!line.error.isEmpty()) {
        say(err, QStringLiteral("tinctora-cli: ") + line.error + u'\n' + synopsis());
        return kExitUsage;
    }
    if (line.command == u"check")
        return check(line, out, err);
    if (line.command == u"convert")
        return convert(line, out, err);
    if (line.command == u"preview")
        return preview(line, out, err);
    if (line.command == u"render")
        return render(line, out, err);
    if (line.command == u"gallery")
        return gallery(line, out, err);
    return normalize(line, out, err);
}

}  // namespace

void setAfterReadHook(AfterReadHook hook)
{
    afterReadHook = hook;
}

int runCli(const QStringList& arguments, QIODevice& out, QIODevice& err)
{
    Stream output(out);
    Stream errors(err);
    int result = runCommand(arguments, output, errors);

    // A report, a page, the help or a message cut short by a full disk or a
    // closed pipe is no success. A usage error keeps its own exit code.
    const bool outputWritten = output.finish();
    if (!outputWritten)
        say(errors, QStringLiteral("標準出力に書き出せませんでした。") + kCrLf + QStringLiteral("理由: ") + output.reason());
    const bool errorsWritten = errors.finish();
    if ((!outputWritten || !errorsWritten) && result == kExitSuccess)
        result = kExitRefused;
    return result;
}

}  // namespace tinctora::cli
