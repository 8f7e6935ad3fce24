// tinctora-cli, run as a separate process on files in a temporary folder.
#include "cli/schemefixtures.h"
#include "core/app/appinfo.h"
#include "core/preview/previewpage.h"
#include "core/text/cp932.h"
#include "gui/app/form1.h"
#include "support/interruptedsave.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include "support/folderlock.h"

#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace tinctora {
namespace {

using test::cp932Lines;
using test::itemsOf;
using test::kOtherKeys;
using test::fromCp932;
using test::ProgramFolder;
using test::readBytes;
using test::writeBytes;

// ---------------------------------------------------------------------------
// Running the program

struct ProcessRun {
    // Stays -1 when the program crashed or did not start. The cases expect 0, 1 or 2, so the
    // caller's comparison then fails as well.
    int exitCode = -1;
    // Raw bytes, because the encodings differ: messages are UTF-8, while preview prints its page
    // in CP932. The caller decodes what it knows to be text.
    QByteArray out;
    QByteArray err;
};

// Waits for a started process and takes what it printed.
ProcessRun finish(QProcess& process)
{
    ProcessRun run;
    // The argument -1 waits without a time limit. A program that could not be started gives false
    // here; one that crashed gives true, so the exit status is asked as well before the exit code
    // is used.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        // ADD_FAILURE instead of an ASSERT macro: those leave the function with a plain return,
        // which does not compile in a function that returns a value.
        ADD_FAILURE() << "tinctora-cli did not finish normally: " << process.errorString().toStdString();
        return run;
    }
    run.exitCode = process.exitCode();
    // QProcess has collected both channels while it waited. A channel that the caller sent to a
    // file leaves nothing to read here, so that text has to be looked for in the file.
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Runs the tool in workDir with the arguments as a list. No shell is involved, so spaces, quotes
// and wildcards reach the program as written. A "{dir}" in an argument is not replaced here;
// callers pass the list through inDir() first. A file name for a channel sends that channel there,
// and its member in the result stays empty.
ProcessRun runProgram(const QString& workDir, const QStringList& arguments, const QString& stdoutFile = {},
                      const QString& stderrFile = {})
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    // The user's own folder, where a save in place keeps the old bytes of a
    // file whose folder takes no copy: the test's, not the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The same folder below the work folder in which create() leaves the record of an Entry::Copy.
    // The two must agree, or the program would not look where the record was put.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), workDir + QStringLiteral("/user-data"));
    process.setProcessEnvironment(environment);
    // Redirections take effect at the next start(), so both have to be set before it. The file is
    // opened in QProcess's default mode, which truncates it; a test that wants to append starts
    // its own process.
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    if (!stderrFile.isEmpty())
        process.setStandardErrorFile(stderrFile);
    process.start(QStringLiteral(TINCTORA_CLI_PATH), arguments);
#ifdef Q_OS_WIN
    // Under Wine, with several test programs starting processes at once,
    // CreateProcess now and then fails ("Internal error") for a program that
    // starts on the next try.
    for (int tries = 1; tries < 3 && !process.waitForStarted(-1) && process.error() == QProcess::FailedToStart;
         ++tries)
        process.start(QStringLiteral(TINCTORA_CLI_PATH), arguments);
#endif
    return finish(process);
}

// The folder as the program sees it from inside (its working folder, links resolved).
QString realPath(const QString& path)
{
    // The temporary folder may be reached through a link, while the program prints the resolved
    // path, so expected texts need the resolved one too. canonicalFilePath() is empty for a path
    // that does not exist: call this once the folder has been made.
    return QDir::toNativeSeparators(QFileInfo(path).canonicalFilePath());
}

// Puts the real work folder in place of the "{dir}" marker, so that the tables can hold paths
// before the folder exists. Other text stays as it is. On Windows the part of the path after the
// marker is converted too, since the tables write it with "/".
QString inDir(QString text, const QString& dir)
{
#ifdef Q_OS_WIN
    // The program shows paths with the system's separators.
    static const QRegularExpression path(QStringLiteral("\\{dir\\}((?:/[^/\\s:]+)*)"));
    QString out;
    qsizetype from = 0;
    // The pattern takes the marker and the path parts behind it, up to white space or a colon.
    // With the folder D:/w, "{dir}/new/a.ini: OK" captures "/new/a.ini" and becomes
    // "D:\w\new\a.ini: OK"; a slash elsewhere in a message is left alone.
    for (const QRegularExpressionMatch& m : path.globalMatch(text)) {
        out += text.mid(from, m.capturedStart() - from) + QDir::toNativeSeparators(dir + m.captured(1));
        from = m.capturedEnd();
    }
    // What follows the last match. Without a match from is still 0, so the whole text comes back
    // unchanged.
    return out + text.mid(from);
#else
    return text.replace(QStringLiteral("{dir}"), dir);
#endif
}

// The same for a command line. Arguments without the marker stay relative, and the program
// resolves them against its working folder.
QStringList inDir(QStringList list, const QString& dir)
{
    for (QString& item : list)
        item = inDir(item, dir);
    return list;
}

// Both as text, for a readable diff, and as bytes, for exactness.
void expectSameBytes(const QByteArray& actual, const QByteArray& expected, const QString& what)
{
    EXPECT_EQ(fromCp932(actual).toStdString(), fromCp932(expected).toStdString()) << what.toStdString();
    // Decoding can hide a difference: the bytes 81 E0 and 87 90 both stand for one character in
    // CP932. The comparison of the texts above would pass for such a pair; this one does not.
    EXPECT_TRUE(actual == expected) << what.toStdString() << ": the bytes differ";
}

// ---------------------------------------------------------------------------
// Files before and after a run

struct Entry {
    // The kind decides how create() makes the entry, how expectEntry() checks it, and which of the
    // members below count. Picture and Absent make sense as expectations: create() does nothing
    // for them.
    enum Kind { Text, Bytes, Copy, Folder, Link, HardLink, Picture, Absent } kind;
    QString name;     // relative to the work folder
    QString text;     // Text: UTF-8 with "\n" for CR LF; Link, HardLink: the link's target
    QByteArray bytes; // Bytes, Copy
};

// This function and the ones below keep the case tables short by filling the members that their
// kind uses. The content here is text with "\n"; cp932Lines() turns it into bytes both when the
// file is made and when it is compared.
Entry text(const QString& name, const QString& content)
{
    return {Entry::Text, name, content, {}};
}
// For content that must reach the disk exactly as given: lines that end in LF alone, bytes that
// are not CP932, a second byte form of a character, or an empty file.
Entry bytes(const QString& name, const QByteArray& content)
{
    return {Entry::Bytes, name, {}, content};
}
// A copy of the old bytes of the document it is named after (which is made
// first), left as a save cut off after making it leaves it, with its record
// in the tool's data folder.
Entry copyOf(const QString& name, const QByteArray& content)
{
    return {Entry::Copy, name, {}, content};
}
Entry folder(const QString& name)
{
    return {Entry::Folder, name, {}, {}};
}
// The target is stored in the link as written, so the system reads it from the link's own folder:
// link("new/b.ini", "a.ini") leads to new/a.ini. hardLink() below takes its target from the work
// folder instead.
Entry link(const QString& name, const QString& target)
{
    return {Entry::Link, name, target, {}};
}
// The target is relative to the work folder and must exist when the link is made, so its entry has
// to stand earlier in the list: hardLink("new/b.ini", "new/a.ini") comes after text("new/a.ini",
// ...).
Entry hardLink(const QString& name, const QString& target)
{
    return {Entry::HardLink, name, target, {}};
}
// Expected only: a PNG file, whatever it shows.
Entry picture(const QString& name)
{
    return {Entry::Picture, name, {}, {}};
}
// Expected only: nothing may be at this name, not even a link whose target is gone.
Entry absent(const QString& name)
{
    return {Entry::Absent, name, {}, {}};
}

// Makes one entry below root. A failed ASSERT or a GTEST_SKIP in here leaves this function alone
// and not the test that called it, so tests ask IsSkipped() and HasFatalFailure() after their loop
// over the entries.
void create(const QString& root, const Entry& entry)
{
    const QString path = root + QLatin1Char('/') + entry.name;
    // Folders on the way are made as needed, so a table can name "olds/sub/d.ini" without an entry
    // for "olds". mkpath() also succeeds when the folder is there already.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    switch (entry.kind) {
    case Entry::Text:
        writeBytes(path, cp932Lines(entry.text));
        break;
    case Entry::Bytes:
        writeBytes(path, entry.bytes);
        break;
    case Entry::Copy: {
        // The document is the name up to the suffix: both "a.ini.tinctora-backup" and
        // "a.ini.tinctora-backup-2" belong to "a.ini". Its entry has to come first in the list,
        // because the copy is one of a file that exists.
        const QString document = path.left(path.lastIndexOf(QStringLiteral(".tinctora-backup")));
        const QString made = test::leaveCopyOfOldBytes(document, entry.bytes, root + QStringLiteral("/user-data"));
        // The helper chooses the copy's name itself; this checks that it chose the one in the
        // table. Several copies of one document must therefore be listed in the order in which the
        // helper numbers them: first without a number, then "-2".
        ASSERT_EQ(QFileInfo(made).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        break;
    }
    case Entry::Folder:
        ASSERT_TRUE(QDir().mkpath(path));
        break;
    case Entry::Link:
#ifdef Q_OS_WIN
        GTEST_SKIP() << "QFile::link makes a shortcut on Windows, not a link that file functions follow";
#else
        // QFile::link() takes the target first and the name of the new link second. The target
        // need not exist, which the tests of dangling and circular links rely on.
        ASSERT_TRUE(QFile::link(entry.text, path));
#endif
        break;
    case Entry::HardLink:
#ifdef __linux__
        // The "::" is needed: inside this namespace a plain link would be the function above that
        // builds an Entry. The system call takes the existing file first and the new name second.
        ASSERT_EQ(::link(QFile::encodeName(root + QLatin1Char('/') + entry.text).constData(),
                         QFile::encodeName(path).constData()),
                  0)
            << std::strerror(errno);
#elif defined(Q_OS_WIN)
        // The order is the reverse of link(2): the new name comes first, the existing file second.
        ASSERT_TRUE(CreateHardLinkW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                                    QDir::toNativeSeparators(root + QLatin1Char('/') + entry.text).toStdWString().c_str(),
                                    nullptr))
            << "CreateHardLinkW failed with error " << GetLastError();
#else
        GTEST_SKIP() << "hard links are made with link(2) here";
#endif
        break;
    // Nothing to make for these two. They share the empty branch so that the switch names each
    // kind and a compiler can warn when a new one is added.
    case Entry::Picture:
    case Entry::Absent:
        break;
    }
}

// Compares one entry with what is on disk after a run. It uses EXPECT macros throughout, so that
// after one wrong file the caller still checks the others.
void expectEntry(const QString& root, const Entry& entry)
{
    const QString path = root + QLatin1Char('/') + entry.name;
    const QFileInfo info(path);
    switch (entry.kind) {
    case Entry::Text:
        expectSameBytes(readBytes(path), cp932Lines(entry.text), entry.name);
        break;
    case Entry::Bytes:
    // A copy is compared like any file given as bytes; whether its record in the data folder is
    // still there is not looked at.
    case Entry::Copy:
        expectSameBytes(readBytes(path), entry.bytes, entry.name);
        break;
    case Entry::Folder:
        EXPECT_TRUE(info.isDir()) << entry.name.toStdString();
        break;
    case Entry::Link:
        // Asks about the link itself, so a link that was replaced by an ordinary file is noticed.
        // Where it leads is not compared; a case that cares lists the target file as an entry of
        // its own.
        EXPECT_TRUE(info.isSymLink()) << entry.name.toStdString();
        break;
    case Entry::HardLink:
        // Checks just that a file is there. To show that two names still share their content, a
        // case expects text() under both names instead.
        EXPECT_TRUE(info.isFile()) << entry.name.toStdString();
        break;
    case Entry::Picture:
        // The eight bytes with which every PNG file begins. None of them is zero, so passing them
        // as a C string compares the whole signature.
        EXPECT_TRUE(readBytes(path).startsWith("\x89PNG\r\n\x1A\n")) << entry.name.toStdString() << " is no PNG";
        break;
    case Entry::Absent:
        // exists() follows links and is false for one that leads nowhere, so isSymLink() is asked
        // too; otherwise a stray dangling link would count as absent.
        EXPECT_FALSE(info.exists() || info.isSymLink()) << entry.name.toStdString() << " should not exist";
        break;
    }
}

// ---------------------------------------------------------------------------
// Texts the program prints; "{dir}" stands for the work folder.

using test::kHeader;
// The second line of a converted file. The first two lines of an old file are dropped as its
// header, and kHeader and this line take their place.
const QString kExample = QStringLiteral("// 例：青=0xFF00, 赤=0xF00F\n");

// Compared character by character with what the program prints, so a new command or option must be
// added here as well. Usage errors end with this text, and the help begins with it.
const QString kSynopsis = QStringLiteral(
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
    "  tinctora-cli --version\n");

// The message is given without its line break. The whole text is expected on standard error,
// together with exit code 2.
QString usageError(const QString& message)
{
    return QStringLiteral("tinctora-cli: ") + message + u'\n' + kSynopsis;
}

QString lineNote(int line)
{
    return QStringLiteral("問題のある行: %1行目\n").arg(line);
}

QString headerWarning(const QString& file)
{
    return QStringLiteral("{dir}/") + file +
           QStringLiteral("\n\ncolor.iniの書式がver.0.8.0の書式に対応していない可能性があります。\n"
                          "「color.ini書式変換モード」で開き、ver.0.8.0の書式に変換する必要があります。\n") +
           lineNote(1);
}

QString formatWarning(const QString& file, int line)
{
    return QStringLiteral("{dir}/") + file +
           QStringLiteral("\n\ncolor.iniの読み込み中に書式エラーを検出しました。\n"
                          "color.iniの\"//\"で始まる行以外で\" = 0x\"が見つかりませんでした。\n"
                          "ver.0.8.0以降のSorrelブラウザのZIPに含まれるcolor.iniでやり直してください。\n") +
           lineNote(line);
}

// Here the line number stands in front of the reason and no lineNote() follows. The reason is
// appended instead of going through arg(), so a "%" in it would stay as it is.
QString encodingWarning(const QString& file, int line, const QString& reason)
{
    return QStringLiteral("{dir}/%1\n\n%2行目: ").arg(file).arg(line) + reason + u'\n';
}

// Has no line break at its end, since encodingWarning() adds it.
const QString kNotCp932 = QStringLiteral("Shift_JIS(CP932)の文字として読めないバイトがあります。\n読み込みを中止しました。");

// The source of a conversion is never written: nothing about saving.
QString utf8Warning(const QString& file)
{
    return QStringLiteral("{dir}/") + file +
           QStringLiteral("\n\nUTF-8で書かれたファイルです。Shift_JIS(CP932)のファイルではないため、読み込みを中止しました。\n");
}

// 304 characters with the ending, more than the 255 that common file systems allow for one name.
const QString kLongName = QString(300, u'a') + QStringLiteral(".ini");

// ≒ and 纊 in the forms Windows does not write (87 90, ED 40), on lines 2 and
// 4; line 3 holds them in the forms it writes (81 E0, FA 5C).
const QByteArray kOtherForms("// \x87\x90\r\n// \x81\xE0\xFA\x5C\r\nRES_BG = 0xF00F // \xED\x40\x87\x90\r\n");
// The item line loses its spaces, as every save does.
const QByteArray kWindowsForms("// \x81\xE0\r\n// \x81\xE0\xFA\x5C\r\nRES_BG = 0xF00F//\xFA\x5C\x81\xE0\r\n");
QString otherFormLine(int line)
{
    return QStringLiteral("%1行目: 別のバイト列でも表せる文字があり、保存するとWindowsと同じバイト列で書き込まれます。\n")
        .arg(line);
}

QString missingFile(const QString& file)
{
    return QStringLiteral("{dir}/") + file + QStringLiteral("\n\nファイルが見つかりません。\n");
}

// The shared end of the two conversion messages below. The line note follows it, so it has to end
// in a line break.
const QString kOldTail = QStringLiteral(
    "ver0.7.1以前のSorrelブラウザのZIPに含まれるcolor.iniでやり直してください。\n"
    "または指定されたcolor.iniの書式は既にver.0.8.0以降に対応している可能性があります。\n");

// For an old line in which the upper-case alpha "0xFF" was not found: an empty line, or
// "RES_BG=0xff203040" with its lower-case alpha. conversionFailure() below is for a line that has
// it but whose value cannot be converted.
QString readingFailure(const QString& file, int line)
{
    return QStringLiteral("{dir}/") + file +
           QStringLiteral("\n\ncolor.iniの読み込み中に書式エラーを検出しました。\n"
                          "color.iniの\"//\"で始まる行以外で\" = 0xFF\"が見つかりませんでした。\n") +
           kOldTail + lineNote(line);
}

// A conversion that would give no item line, with its reason.
QString noItems(const QString& file, const QString& reason)
{
    return QStringLiteral("{dir}/") + file +
           QStringLiteral("\n\n変換後のcolor.iniに色の項目の行が1つもないため、変換しませんでした。\n") + reason + u'\n';
}

// The value was found but does not have the form 0xFFBBGGRR. "RES_BG=0xFF2030405" comes here, for
// it has nine digits instead of eight.
QString conversionFailure(const QString& file, int line)
{
    return QStringLiteral("{dir}/") + file +
           QStringLiteral("\n\n書式の変換に失敗しました。\n\"0xFFBBGGRR\"の形式になっていない可能性があります。\n") +
           kOldTail + lineNote(line);
}

QString converted(const QString& file)
{
    return QStringLiteral("変換に成功しました。\n\n変換後のcolor.ini(ver.0.8.0書式)：\n{dir}/") + file + u'\n';
}

QString samePath(const QString& file)
{
    return QStringLiteral("{dir}/") + file + QStringLiteral("\n\n変換前と変換後のパスを同じにすることはできません。\n");
}

// Names the destination, unlike samePath(). It is a refusal that --force lifts, whereas samePath()
// stands even with --force.
QString exists(const QString& file)
{
    return QStringLiteral("{dir}/") + file +
           QStringLiteral("\n\nは既に存在します。\n上書きするには --force を指定してください。\n");
}

// Names the file that was written: the one given with --output, or the scheme itself when it was
// rewritten in place.
QString saved(const QString& file)
{
    return QStringLiteral("保存しました。\n\n{dir}/") + file + u'\n';
}

// An old scheme and what the conversion makes of it.
const QString kOld = QStringLiteral(
    "// old header line\n"
    "// second old header line\n"
    "// レス本文\n"
    "RES_BG=0xFF203040\n"
    "  RES_TEXT = 0xFFFFFFFF\n"
    "MENU_BG =0xFF000000\n");
// The result for kOld. The first digit of each pair is kept: FF 20 30 40 becomes F 2 3 4, so
// 0xFF203040 gives 0xF234. Item lines get exactly one space on each side of "=", whatever the
// source had, and the comment line below the old header stays.
const QString kNew = kHeader + kExample +
                     QStringLiteral(
                         "// レス本文\n"
                         "RES_BG = 0xF234\n"
                         "RES_TEXT = 0xFFFF\n"
                         "MENU_BG = 0xF000\n");
// A second source whose result differs from kNew, so that a test can tell which source a file came
// from. Its last value mixes upper- and lower-case digits.
const QString kOldB = QStringLiteral("// b\n// b\nRES_BG=0xFF0000FF\nRES_TEXT=0xFFffa0c0\n");
// The digits keep their case: from FF ff a0 c0 the first digits are F, f, a and c, which gives
// 0xFfac.
const QString kNewB = kHeader + kExample + QStringLiteral("RES_BG = 0xF00F\nRES_TEXT = 0xFfac\n");
// An empty fourth line.
const QString kOldEmptyLine = QStringLiteral("// old\n// old\nRES_BG=0xFF203040\n\nMENU_BG=0xFF000000\n");

// U+7E8A in the second of its two byte forms (its first is FA 5C).
const QByteArray kOldSecondForm("// o\r\n// o\r\n// \xED\x40\r\nRES_BG=0xFF203040\r\n");

// The smallest scheme that the reader accepts with an item in it: the header and one colour. check
// still warns of the items it lacks, so cases that expect a bare OK use kComplete below.
const QString kGood = kHeader + QStringLiteral("RES_BG = 0xF00F\n");

// A scheme that check has nothing to say about: every item once, in four digits.
const QString kComplete = kGood + itemsOf(kOtherKeys);

// check's warnings for the known items a scheme lacks, in the page's order.
QString missingItems(const QString& file, const QStringList& keys)
{
    QString lines;
    for (const QString& key : keys)
        lines += QStringLiteral("{dir}/") + file + QStringLiteral(": 警告: ") + key +
                 QStringLiteral("の行がありません。プレビューでは黒で描かれますが、"
                                "Sorrelブラウザでは別の色になる可能性があります。 [missing-item]\n");
    return lines;
}

// ---------------------------------------------------------------------------
// One run: the files before, the command line, what it prints, the files after.

struct CliCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores, and
    // must be unique within its table.
    std::string name;
    // Made in this order before the run. A hard link and a copy therefore have to stand behind the
    // file they belong to.
    std::vector<Entry> given;
    QStringList arguments;
    int exitCode;
    // The complete text of standard output, and err that of standard error. An empty text says
    // that nothing may be printed there; "{dir}" is replaced before the comparison.
    QString out;
    QString err;
    // The files checked after the run. A file that is not listed goes unnoticed, so a case lists
    // absent() for what must not have been written, and repeats the source where it must be
    // unchanged.
    std::vector<Entry> expected;
};

// Gives the tests names instead of numbers, so that one row can be run alone with a filter such as
// "Check/Cli.PrintsAndWritesExactly/AcceptsAScheme".
std::string caseName(const ::testing::TestParamInfo<CliCase>& info)
{
    return info.param.name;
}

// GoogleTest finds this function by the type of its argument. Without it, a failure would print
// the struct as a dump of its bytes.
void PrintTo(const CliCase& c, std::ostream* os)
{
    *os << c.name;
}

// One test body serves the tables below; each table is attached to it under a prefix of its own.
class Cli : public ::testing::TestWithParam<CliCase> {};

// Makes the files, runs the program once, then compares the exit code, both channels and the
// files. The checks do not stop at the first difference, because the printed text usually explains
// a wrong exit code.
TEST_P(Cli, PrintsAndWritesExactly)
{
    const CliCase& c = GetParam();
    ProgramFolder work;
    for (const Entry& entry : c.given)
        create(work.path(), entry);
    // A skip or a failed ASSERT in create() ended that function alone. Without this line the
    // program would run on an incomplete folder and fail for the wrong reason.
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString dir = realPath(work.path());

    const ProcessRun run = runProgram(work.path(), inDir(c.arguments, dir));

    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(QString::fromUtf8(run.out).toStdString(), inDir(c.out, dir).toStdString());
    // Both sides are compared as UTF-8 std::string, which GoogleTest can print and show as a
    // line-by-line difference.
    EXPECT_EQ(QString::fromUtf8(run.err).toStdString(), inDir(c.err, dir).toStdString());
    for (const Entry& entry : c.expected)
        expectEntry(work.path(), entry);
}

const std::vector<CliCase> kCheckCases = {
    {"AcceptsAScheme", {text("color.ini", kComplete)}, {"check", "color.ini"}, 0, "{dir}/color.ini: OK\n", "", {}},
    // Accepted, but there is nothing to show: a warning, and the exit code stays.
    {"WarnsOfAnEmptyFile", {bytes("color.ini", {})}, {"check", "color.ini"}, 0,
     "{dir}/color.ini: 警告: color.iniが空です。項目が1つもなく、プレビューもありません。 [empty-file]\n", "", {}},
    {"WarnsOfAnEmptyFileAndFailsItWhenStrict", {bytes("color.ini", {})}, {"check", "--strict", "color.ini"}, 1,
     "{dir}/color.ini: 警告: color.iniが空です。項目が1つもなく、プレビューもありません。 [empty-file]\n", "", {}},
    {"WarnsOfEveryItemTheSchemeLacks", {text("color.ini", kGood)}, {"check", "color.ini"}, 0,
     missingItems("color.ini", kOtherKeys), "", {}},
    // Warnings in line order, then the file's own; the file still loads.
    {"WarnsOfValuesKeysAndLinesTheConsoleMayShowOtherwise",
     {text("color.ini", kGood + "RES_TEXT = 0xEEE\nRES_BG = 0xFEEG\nRES_BGX = 0xF000\n" +
                            itemsOf(kOtherKeys.mid(10)) + "// RES_NUMBER = 0xF00F\n")},
     {"check", "color.ini"}, 0,
     "{dir}/color.ini:3: 警告: RES_TEXTの値「0xEEE」は桁が足りません。色は0xと4桁の16進数(0xABGR)で書きます。 [short-value]\n"
     "{dir}/color.ini:4: 警告: RES_BGは2行目にもあります。Sorrelブラウザがどちらの行の色を使うかは分かりません。 [duplicate-key]\n"
     "{dir}/color.ini:4: 警告: RES_BGの値「0xFEEG」に16進数(0～9、A～F)でない文字があります。 [bad-digit]\n"
     "{dir}/color.ini:5: 警告: RES_BGXはSorrelブラウザの項目ではありません(綴りを確かめてください)。 [unknown-key]\n"
     "{dir}/color.ini:65: 警告: RES_NUMBER: プレビューは65行目から色を取りますが、この項目の行はありません。 [comment-colour]\n" +
         missingItems("color.ini", kOtherKeys.mid(1, 8)),
     "", {}},
    {"AcceptsAnAbsolutePath", {text("color.ini", kComplete)}, {"check", "{dir}/color.ini"}, 0,
     "{dir}/color.ini: OK\n", "", {}},
    {"RefusesAFirstLineThatIsNoHeader", {text("a.ini", "RES_BG = 0xF00F\n")}, {"check", "a.ini"}, 1,
     "", headerWarning("a.ini"), {}},
    {"RefusesAHeaderWithATrailingSpace", {text("a.ini", kHeader.chopped(1) + " \nRES_BG = 0xF00F\n")},
     {"check", "a.ini"}, 1, "", headerWarning("a.ini"), {}},
    // Lines that end in LF alone are one line, which is no header: the cause is named after the warning.
    {"NamesLfLineEndsAsTheCauseOfTheHeaderWarning", {bytes("a.ini", "// a\n// b\nRES_BG = 0xF422\n")},
     {"check", "a.ini"}, 1, "",
     QStringLiteral("{dir}/a.ini\n\ncolor.iniの書式がver.0.8.0の書式に対応していない可能性があります。\n"
                    "「color.ini書式変換モード」で開き、ver.0.8.0の書式に変換する必要があります。\n"
                    "原因: このファイルの行末は改行(LF)だけのため、複数の行が1つの行として読まれました。"
                    "color.iniの行末はCR LFです。\n"
                    "直し方: テキストエディターで改行コードをCR LF(Windows)にして保存してから、もう一度開いてください。\n") +
         lineNote(1),
     {}},
    {"RefusesACapitalX", {text("a.ini", kGood + "RES_TEXT = 0XFFFF\n")}, {"check", "a.ini"}, 1,
     "", formatWarning("a.ini", 3), {}},
    {"RefusesABlankLineAtTheEnd", {text("a.ini", kGood + "\n")}, {"check", "a.ini"}, 1,
     "", formatWarning("a.ini", 3), {}},
    // Only ASCII spaces are dropped: a tab between "=" and "0x" breaks " = 0x".
    {"RefusesATabBeforeTheValue", {text("a.ini", kHeader + "RES_BG =\t0xF00F\n")}, {"check", "a.ini"}, 1,
     "", formatWarning("a.ini", 2), {}},
    {"RefusesBytesThatAreNotCp932", {bytes("a.ini", "RES_BG = 0xF00F\r\n// \x80\r\n")}, {"check", "a.ini"}, 1,
     "", encodingWarning("a.ini", 2, kNotCp932), {}},
    // The other form of an NEC/IBM character is CP932 too: accepted, and the
    // lines that a save writes in other bytes are named.
    {"NamesTheLinesASaveWritesInOtherBytes",
     {bytes("a.ini", test::cp932Lines(kHeader) + kOtherForms + test::cp932Lines(itemsOf(kOtherKeys)))},
     {"check", "a.ini"}, 0,
     QStringLiteral("{dir}/a.ini:4: 警告: RES_BGの値「0xF00F//\u7E8A\u2252」に16進数(0～9、A～F)でない文字があります。 [bad-digit]\n") +
         otherFormLine(2) + otherFormLine(4),
     "", {bytes("a.ini", test::cp932Lines(kHeader) + kOtherForms + test::cp932Lines(itemsOf(kOtherKeys)))}},
    {"RefusesAMissingFile", {}, {"check", "none.ini"}, 1, "", missingFile("none.ini"), {}},
    // Once "not found": the system's limit on a name is the reason.
    {"RefusesANameOverTheSystemLimit", {}, {"check", kLongName}, 1, "",
     "{dir}/" + kLongName + "\n\nファイルを読み込めませんでした。\n理由: ファイル名またはパスが長すぎます。\n", {}},
    {"NamesUtf8AsTheReason", {bytes("a.ini", kGood.toUtf8().replace("\n", "\r\n"))}, {"check", "a.ini"}, 1, "",
     utf8Warning("a.ini"), {}},
    {"NamesUtf8WithAByteOrderMarkAsTheReason", {bytes("a.ini", "\xEF\xBB\xBF// a\r\n")}, {"check", "a.ini"}, 1, "",
     utf8Warning("a.ini"), {}},
    {"RefusesAFolder", {folder("a.ini")}, {"check", "a.ini"}, 1,
     "", "{dir}/a.ini\n\nファイルを読み込めませんでした。\n理由: ファイルではなくフォルダーです。\n", {}},
    {"ReportsEveryFileInOrder",
     {text("a.ini", kComplete), text("b.ini", "RES_BG = 0xF00F\n"), text("c.ini", kComplete)},
     {"check", "a.ini", "b.ini", "c.ini"}, 1, "{dir}/a.ini: OK\n{dir}/c.ini: OK\n", headerWarning("b.ini"), {}},
    {"NeverWritesTheFile", {text("a.ini", kHeader + "RES_BG=0xF00F\n" + itemsOf(kOtherKeys))}, {"check", "a.ini"}, 0,
     "{dir}/a.ini: OK\n", "", {text("a.ini", kHeader + "RES_BG=0xF00F\n" + itemsOf(kOtherKeys))}},
#ifdef Q_OS_WIN  // no shell expands wildcards there, so the tool does
    {"ExpandsWildcards", {text("b.ini", kComplete), text("a.ini", kComplete), text("c.txt", kComplete)},
     {"check", "*.ini", "?.txt"}, 0, "{dir}/a.ini: OK\n{dir}/b.ini: OK\n{dir}/c.txt: OK\n", "", {}},
    {"NamesAPatternThatMatchesNothingAsMissing", {text("a.ini", kComplete)}, {"check", "none*.ini", "a.ini"}, 1,
     "{dir}/a.ini: OK\n", missingFile("none*.ini"), {}},
#endif
};
INSTANTIATE_TEST_SUITE_P(Check, Cli, ::testing::ValuesIn(kCheckCases), caseName);

// A refused source leaves no destination behind, hence the absent() entries. The last row differs:
// the result is written first and read back afterwards, so exit code 1 comes with a file on disk.
// Items lost with the two header lines are no failure as long as another item converts: they are
// named on standard error and the exit code stays 0.
const std::vector<CliCase> kConvertCases = {
    {"ConvertsAndLeavesTheSourceAlone", {text("old.ini", kOld)}, {"convert", "old.ini", "new.ini"}, 0,
     converted("new.ini"), "", {text("new.ini", kNew), text("old.ini", kOld)}},
    {"KeepsTheCaseOfOldDigits", {text("old.ini", kOldB)}, {"convert", "old.ini", "{dir}/new.ini"}, 0,
     converted("new.ini"), "", {text("new.ini", kNewB)}},
    // A result of header lines alone is no scheme: nothing is written.
    {"RefusesAOneLineSourceThatGivesNoItem", {text("old.ini", "// just one\n")}, {"convert", "old.ini", "new.ini"}, 1,
     "", noItems("old.ini", "変換前のファイルの3行目以降に、色の項目の行(\"//\"で始まらない行)がありません。"),
     {absent("new.ini")}},
    {"NamesLfLineEndsAsTheCauseOfNoItem", {bytes("old.ini", "// a\n// b\nRES_BG=0xFF402020\n")},
     {"convert", "old.ini", "new.ini"}, 1, "",
     noItems("old.ini", "変換前のファイルの行末は改行(LF)だけのため、ファイル全体が1行目(古い書式の見出し)として読まれました。\n"
                        "テキストエディターで改行コードをCR LF(Windows)にして保存してから、やり直してください。"),
     {absent("new.ini")}},
    {"NamesTheItemsOfTheHeaderLinesWhenNoneIsLeft",
     {bytes("old.ini", "RES_BG=0xFF402020\r\nRES_TEXT=0xFFE0E0E0\r\n")}, {"convert", "old.ini", "new.ini"}, 1, "",
     noItems("old.ini", "※1行目と2行目は古い書式の見出しとして読み飛ばされるため、次の項目は変換後のcolor.iniに入りません。\n"
                        "1行目: RES_BG\n2行目: RES_TEXT"),
     {absent("new.ini")}},
    // The rest converts; the dropped items are named on standard error.
    {"NamesTheItemsOfTheHeaderLinesAndConvertsTheRest",
     {bytes("old.ini", "RES_BG=0xFF402020\r\nRES_TEXT=0xFFE0E0E0\r\nMENU_BG=0xFF101030\r\n")},
     {"convert", "old.ini", "new.ini"}, 0, converted("new.ini"),
     "{dir}/old.ini\n\n※1行目と2行目は古い書式の見出しとして読み飛ばされるため、次の項目は変換後のcolor.iniに入りません。\n"
     "1行目: RES_BG\n2行目: RES_TEXT\n",
     {text("new.ini", kHeader + "// 例：青=0xFF00, 赤=0xF00F\nMENU_BG = 0xF113\n")}},
    {"RefusesAnEmptyLine", {text("old.ini", kOldEmptyLine)}, {"convert", "old.ini", "new.ini"}, 1, "",
     readingFailure("old.ini", 4), {absent("new.ini"), text("old.ini", kOldEmptyLine)}},
    // The alpha of an old value is upper case "FF"; lower case fails the first pass.
    {"RefusesALowerCaseAlpha", {text("old.ini", "// o\n// o\nRES_BG=0xff203040\n")},
     {"convert", "old.ini", "new.ini"}, 1, "", readingFailure("old.ini", 3), {absent("new.ini")}},
    {"RefusesAValueOfNineDigits", {text("old.ini", "// o\n// o\nRES_BG=0xFF2030405\n")},
     {"convert", "old.ini", "new.ini"}, 1, "", conversionFailure("old.ini", 3), {absent("new.ini")}},
#ifndef Q_OS_WIN  // where names differ in case only, they name one file: the row below
    {"RefusesTheSamePathInAnotherLetterCase", {text("old.ini", kOld)}, {"convert", "old.ini", "OLD.INI"}, 1, "",
     samePath("old.ini"), {absent("OLD.INI"), text("old.ini", kOld)}},
#endif
    // A destination that does not exist yet, in the source's folder under
    // another name of that folder.
    {"RefusesTheSamePathInAnotherLetterCaseThroughALinkedFolder", {text("old.ini", kOld), link("alias", ".")},
     {"convert", "old.ini", "alias/OLD.INI"}, 1, "", samePath("old.ini"),
     {absent("OLD.INI"), text("old.ini", kOld)}},
    {"RefusesTheSourceAsDestinationEvenWithForce", {text("old.ini", kOld)},
     {"convert", "--force", "old.ini", "./old.ini"}, 1, "", samePath("old.ini"), {text("old.ini", kOld)}},
    // The writer follows links: a link to the source would have the source replaced.
    {"RefusesALinkToTheSource", {text("old.ini", kOld), link("link.ini", "old.ini")},
     {"convert", "--force", "old.ini", "link.ini"}, 1, "", samePath("old.ini"), {text("old.ini", kOld)}},
    {"RefusesAHardLinkToTheSource", {text("old.ini", kOld), hardLink("same.ini", "old.ini")},
     {"convert", "--force", "old.ini", "same.ini"}, 1, "", samePath("old.ini"), {text("old.ini", kOld)}},
    {"RefusesAMissingSource", {}, {"convert", "gone.ini", "new.ini"}, 1, "",
     "{dir}/gone.ini\n\n変換前のcolor.iniが存在しません。\n", {absent("new.ini")}},
    {"KeepsAnExistingDestinationWithoutForce", {text("old.ini", kOld), text("new.ini", "keep\n")},
     {"convert", "old.ini", "new.ini"}, 1, "", exists("new.ini"), {text("new.ini", "keep\n")}},
    {"ReplacesAnExistingDestinationWithForce", {text("old.ini", kOld), text("new.ini", "keep\n")},
     {"convert", "old.ini", "new.ini", "--force"}, 0, converted("new.ini"), "", {text("new.ini", kNew)}},
    {"ReplacesAnExistingDestinationWithTheShortForce", {text("old.ini", kOld), text("new.ini", "keep\n")},
     {"convert", "-f", "old.ini", "new.ini"}, 0, converted("new.ini"), "", {text("new.ini", kNew)}},
    // The source is only read, as in the window: the second byte form of a
    // character is accepted and written in its preferred form.
    {"WritesTheSecondFormOfACharacterInItsFirst", {bytes("old.ini", kOldSecondForm)},
     {"convert", "old.ini", "new.ini"}, 0, converted("new.ini"), "",
     {text("new.ini", kHeader + kExample + QStringLiteral("// \u7E8A\nRES_BG = 0xF234\n")), bytes("old.ini", kOldSecondForm)}},
    {"NamesUtf8AsTheReasonASourceIsRefused", {bytes("old.ini", kOld.toUtf8())}, {"convert", "old.ini", "new.ini"},
     1, "", utf8Warning("old.ini"), {absent("new.ini")}},
    {"RefusesBytesThatAreNotCp932", {bytes("old.ini", "// o\r\n// o\r\n// \x80\r\n")},
     {"convert", "old.ini", "new.ini"}, 1, "", encodingWarning("old.ini", 3, kNotCp932), {absent("new.ini")}},
    // "A=BCD=0xFF" passes both passes and becomes "A = BCD=0F", which the reader
    // refuses; the window then says the conversion succeeded but the load failed.
    {"ReportsAResultTheReaderRefuses", {text("old.ini", "// o\n// o\nA=BCD=0xFF\n")},
     {"convert", "old.ini", "new.ini"}, 1, "",
     formatWarning("new.ini", 3) +
         "変換に成功しましたが、変換後のcolor.ini読み込みに失敗しました。\n\n変換後のcolor.ini(ver.0.8.0書式)：\n"
         "{dir}/new.ini\n",
     {text("new.ini", kHeader + kExample + "A = BCD=0F\n")}},
};
INSTANTIATE_TEST_SUITE_P(Convert, Cli, ::testing::ValuesIn(kConvertCases), caseName);

// Messages follow the order of the sources, on each channel by itself. A folder stands for its own
// .ini files in name order, not for those of its subfolders. In the row with the later source,
// x/a.ini would land on d/a.ini, which is a source too and is refused as such; then d/a.ini meets
// itself as its destination and gets the message about the same path. Both files keep their
// content.
const std::vector<CliCase> kBatchCases = {
    {"OneRefusedFileDoesNotStopTheOthers",
     {text("olds/a.ini", kOld), text("olds/b.ini", kOldEmptyLine), text("olds/c.ini", kOldB)},
     {"convert", "--to-dir", "new", "olds/a.ini", "olds/b.ini", "olds/c.ini"}, 1,
     converted("new/a.ini") + converted("new/c.ini"), readingFailure("olds/b.ini", 4),
     {text("new/a.ini", kNew), absent("new/b.ini"), text("new/c.ini", kNewB), text("olds/a.ini", kOld),
      text("olds/b.ini", kOldEmptyLine), text("olds/c.ini", kOldB)}},
    {"AFolderStandsForItsIniFiles",
     {text("olds/b.ini", kOldB), text("olds/A.INI", kOld), text("olds/notes.txt", "notes\n"),
      text("olds/sub/d.ini", kOld)},
     {"convert", "--to-dir={dir}/new", "olds"}, 0, converted("new/A.INI") + converted("new/b.ini"), "",
     {text("new/A.INI", kNew), text("new/b.ini", kNewB), absent("new/notes.txt"), absent("new/d.ini"),
      absent("new/sub")}},
    {"AFolderWithoutIniFilesIsRefused", {text("olds/notes.txt", "notes\n")}, {"convert", "--to-dir", "new", "olds"},
     1, "", "{dir}/olds\n\n変換する.iniファイルがありません。\n", {absent("new/notes.txt")}},
    {"ExistingDestinationsNeedForce",
     {text("olds/a.ini", kOld), text("olds/c.ini", kOldB), text("new/a.ini", "keep\n")},
     {"convert", "--to-dir", "new", "olds/a.ini", "olds/c.ini"}, 1, converted("new/c.ini"), exists("new/a.ini"),
     {text("new/a.ini", "keep\n"), text("new/c.ini", kNewB)}},
    {"ForceReplacesExistingDestinations", {text("olds/a.ini", kOld), text("new/a.ini", "keep\n")},
     {"convert", "--force", "--to-dir", "new", "olds/a.ini"}, 0, converted("new/a.ini"), "",
     {text("new/a.ini", kNew)}},
    // Two sources of one name would land on one file; --force does not let the
    // second replace the first one's result.
    {"TwoSourcesOfOneNameDoNotOverwriteEachOther", {text("x/color.ini", kOld), text("y/color.ini", kOldB)},
     {"convert", "--force", "--to-dir", "new", "x/color.ini", "y/color.ini"}, 1, converted("new/color.ini"),
     "{dir}/new/color.ini\n\n同じ名前のファイルをこの実行で既に変換したため、上書きしません。\n",
     {text("new/color.ini", kNew)}},
    {"TheSourcesOwnFolderIsRefusedFileByFile", {text("olds/a.ini", kOld)},
     {"convert", "--force", "--to-dir", "olds", "olds/a.ini"}, 1, "", samePath("olds/a.ini"),
     {text("olds/a.ini", kOld)}},
    {"ADestinationThatIsAFileIsRefused", {text("old.ini", kOld), text("new", "file\n")},
     {"convert", "--to-dir", "new", "old.ini"}, 1, "", "{dir}/new\n\nフォルダーではありません。\n",
     {text("new", "file\n")}},
    // The files written are known by name apart from letter case, and by
    // identity: a link or a second name of one of them is that file too.
    {"ASecondNameInAnotherLetterCaseIsRefused", {text("x/color.ini", kOld), text("y/COLOR.INI", kOldB)},
     {"convert", "--to-dir", "new", "x/color.ini", "y/COLOR.INI"}, 1, converted("new/color.ini"),
     "{dir}/new/COLOR.INI\n\n同じ名前のファイルをこの実行で既に変換したため、上書きしません。\n",
     {text("new/color.ini", kNew)}},
    {"ALinkToAFileWrittenBeforeIsRefused",
     {text("olds/a.ini", kOld), text("olds/b.ini", kOldB), text("new/a.ini", "keep\n"), link("new/b.ini", "a.ini")},
     {"convert", "--force", "--to-dir", "new", "olds/a.ini", "olds/b.ini"}, 1, converted("new/a.ini"),
     "{dir}/new/b.ini\n\n同じ名前のファイルをこの実行で既に変換したため、上書きしません。\n",
     {text("new/a.ini", kNew), link("new/b.ini", "a.ini")}},
    // The first file is rewritten in place, keeping its second name.
    {"AHardLinkToAFileWrittenBeforeIsRefused",
     {text("olds/a.ini", kOld), text("olds/b.ini", kOldB), text("new/a.ini", "keep\n"), hardLink("new/b.ini", "new/a.ini")},
     {"convert", "--force", "--to-dir", "new", "olds/a.ini", "olds/b.ini"}, 1, converted("new/a.ini"),
     "{dir}/new/b.ini\n\n同じ名前のファイルをこの実行で既に変換したため、上書きしません。\n",
     {text("new/a.ini", kNew), text("new/b.ini", kNew)}},
    // A destination that is another source of the batch: --force once had
    // the first source converted over it before it was read.
    {"ADestinationThatIsALaterSourceIsRefused", {text("x/a.ini", kOld), text("d/a.ini", kOldB)},
     {"convert", "--force", "--to-dir", "d", "x/a.ini", "d/a.ini"}, 1, "",
     "{dir}/d/a.ini\n\nこの実行で変換するファイルのため、変換後のファイルで上書きしません。\n" + samePath("d/a.ini"),
     {text("d/a.ini", kOldB), text("x/a.ini", kOld)}},
    {"ADestinationThatIsAnEarlierSourceIsRefused", {text("x/a.ini", kOld), text("d/a.ini", kOldB)},
     {"convert", "--force", "--to-dir", "d", "d/a.ini", "x/a.ini"}, 1, "",
     samePath("d/a.ini") + "{dir}/d/a.ini\n\nこの実行で変換するファイルのため、変換後のファイルで上書きしません。\n",
     {text("d/a.ini", kOldB), text("x/a.ini", kOld)}},
};
INSTANTIATE_TEST_SUITE_P(Batch, Cli, ::testing::ValuesIn(kBatchCases), caseName);

// Names the output as the user wrote it, so "A.INI" and "link.ini" appear although the scheme is
// a.ini. Detours are removed first: "x/../a.ini" is shown as a.ini.
QString pictureOverScheme(const QString& file)
{
    return QStringLiteral("{dir}/") + file +
           QStringLiteral("\n\n読み込んだcolor.iniにプレビューの絵を上書きすることはできません。\n");
}

// Each refused output is another name of a scheme that the run reads, and the expected entries
// show that its text is still there. With "--to-dir pics a.ini pics/a.png" both schemes have the
// picture pics/a.png, which is itself one of the schemes, so the same message appears twice. A
// successful picture is reported by its path alone.
const std::vector<CliCase> kRenderCases = {
    {"WritesThePicture", {text("a.ini", kGood)}, {"render", "a.ini", "-o", "a.png"}, 0, "{dir}/a.png\n", "",
     {picture("a.png"), text("a.ini", kGood)}},
    // A slip of the keyboard must not put a picture where the scheme was, under
    // any name of the scheme.
    {"WillNotReplaceTheScheme", {text("a.ini", kGood)}, {"render", "a.ini", "-o", "a.ini"}, 1, "",
     pictureOverScheme("a.ini"), {text("a.ini", kGood)}},
    {"WillNotReplaceTheSchemeByItsAbsolutePath", {text("a.ini", kGood)}, {"render", "a.ini", "-o", "{dir}/a.ini"},
     1, "", pictureOverScheme("a.ini"), {text("a.ini", kGood)}},
    {"WillNotReplaceTheSchemeByADetour", {text("a.ini", kGood)}, {"render", "./a.ini", "-o", "x/../a.ini"}, 1, "",
     pictureOverScheme("a.ini"), {text("a.ini", kGood)}},
    {"WillNotReplaceTheSchemeInAnotherLetterCase", {text("a.ini", kGood)}, {"render", "a.ini", "-o", "A.INI"}, 1,
     "", pictureOverScheme("A.INI"), {text("a.ini", kGood)}},
    {"WillNotReplaceTheSchemeThroughALink", {text("a.ini", kGood), link("link.ini", "a.ini")},
     {"render", "a.ini", "-o", "link.ini"}, 1, "", pictureOverScheme("link.ini"),
     {text("a.ini", kGood), link("link.ini", "a.ini")}},
    {"WillNotReplaceTheSchemeThroughAHardLink", {text("a.ini", kGood), hardLink("same.ini", "a.ini")},
     {"render", "a.ini", "-o", "same.ini"}, 1, "", pictureOverScheme("same.ini"),
     {text("a.ini", kGood), text("same.ini", kGood)}},
    {"WillNotReplaceTheSchemeThroughALinkedFolder", {text("a.ini", kGood), link("alias", ".")},
     {"render", "a.ini", "-o", "alias/a.ini"}, 1, "", pictureOverScheme("alias/a.ini"), {text("a.ini", kGood)}},
    // A scheme whose own name ends in .png is its picture's name.
    {"ToDirWillNotReplaceAScheme", {text("s.png", kGood)}, {"render", "--to-dir", ".", "s.png"}, 1, "",
     pictureOverScheme("s.png"), {text("s.png", kGood)}},
    {"ToDirWillNotReplaceASchemeReadLater", {text("a.ini", kGood), text("pics/a.png", kGood)},
     {"render", "--to-dir", "pics", "a.ini", "pics/a.png"}, 1, "",
     pictureOverScheme("pics/a.png") + pictureOverScheme("pics/a.png"), {text("pics/a.png", kGood)}},
    // Two schemes of one name would land on one picture: the second is refused,
    // the others are drawn.
    {"ToDirRefusesASecondSchemeOfOneName",
     {text("a/s.ini", kGood), text("b/s.ini", kGood), text("c.ini", kGood)},
     {"render", "--to-dir", "pics", "a/s.ini", "b/s.ini", "c.ini"}, 1, "{dir}/pics/s.png\n{dir}/pics/c.png\n",
     "{dir}/pics/s.png\n\n同じ名前の絵をこの実行で既に書き出したため、上書きしません。\n",
     {picture("pics/s.png"), picture("pics/c.png")}},
};
INSTANTIATE_TEST_SUITE_P(Render, Cli, ::testing::ValuesIn(kRenderCases), caseName);

// The gallery's counterpart of pictureOverScheme(): it names the page as given, not the scheme
// that the name leads to.
QString pageOverScheme(const QString& file)
{
    return QStringLiteral("{dir}/") + file +
           QStringLiteral("\n\n読み込んだcolor.iniにギャラリーのページを上書きすることはできません。\n");
}

// The page may lie in the folder that is read, as long as it does not have the name of a scheme
// there. The last row shows that a file the reader refuses counts as a scheme here too: it keeps
// its text although the gallery could not have shown it.
const std::vector<CliCase> kGalleryCases = {
    {"MayWriteBesideTheSchemes", {text("d/a.ini", kGood)}, {"gallery", "d", "-o", "d/page.html"}, 0,
     "{dir}/d/page.html\n", "", {text("d/a.ini", kGood)}},
    // A slip of the keyboard must not put the page where a scheme of the
    // folder was, under any name of the scheme.
    {"WillNotReplaceAScheme", {text("d/a.ini", kGood), text("d/b.ini", kGood)}, {"gallery", "d", "-o", "d/b.ini"},
     1, "", pageOverScheme("d/b.ini"), {text("d/b.ini", kGood)}},
    {"WillNotReplaceASchemeByADetour", {text("d/a.ini", kGood)}, {"gallery", "d", "-o", "d/./../d/a.ini"}, 1, "",
     pageOverScheme("d/a.ini"), {text("d/a.ini", kGood)}},
    {"WillNotReplaceASchemeInAnotherLetterCase", {text("d/a.ini", kGood)}, {"gallery", "d", "-o", "{dir}/d/A.INI"},
     1, "", pageOverScheme("d/A.INI"), {text("d/a.ini", kGood)}},
    {"WillNotReplaceASchemeThroughALink", {text("d/a.ini", kGood), link("page.html", "d/a.ini")},
     {"gallery", "d", "-o", "page.html"}, 1, "", pageOverScheme("page.html"),
     {text("d/a.ini", kGood), link("page.html", "d/a.ini")}},
    {"WillNotReplaceASchemeThroughAHardLink", {text("d/a.ini", kGood), hardLink("page.html", "d/a.ini")},
     {"gallery", "d", "-o", "page.html"}, 1, "", pageOverScheme("page.html"),
     {text("d/a.ini", kGood), text("page.html", kGood)}},
    {"WillNotReplaceARefusedScheme", {text("d/bad.ini", "not a scheme\n")}, {"gallery", "d", "-o", "d/bad.ini"}, 1,
     "", pageOverScheme("d/bad.ini"), {text("d/bad.ini", "not a scheme\n")}},
};
INSTANTIATE_TEST_SUITE_P(Gallery, Cli, ::testing::ValuesIn(kGalleryCases), caseName);

// Exercises what a save puts in order: item lines without spaces around "=", with spaces in front,
// inside the key and inside the value. The comment line with its double spaces is there to show
// that comments are left alone.
const QString kLoose = kHeader + QStringLiteral(
                                     "RES_BG=0xF00F\n"
                                     "//  two  spaces\n"
                                     "  RES _TEXT = 0x FFFF\n");
// What a save makes of kLoose: spaces are dropped from an item line and " = " is written again, so
// "  RES _TEXT = 0x FFFF" becomes "RES_TEXT = 0xFFFF". Saving this text once more changes nothing.
const QString kTidy = kHeader + QStringLiteral(
                                    "RES_BG = 0xF00F\n"
                                    "//  two  spaces\n"
                                    "RES_TEXT = 0xFFFF\n");

// The page the window writes for a scheme whose lines are as the reader
// leaves them (kGood, kTidy): the same bytes as its preview.
QByteArray pageOf(const QString& tidyScheme)
{
    // A copy, because replace() changes the text in place. The page is built from lines that end
    // in CR LF, while the constants hold "\n".
    QString text = tidyScheme;
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const auto page = cp932::encode(previewPageText(text.toStdU16String(), app::baseCaption(), app::kSampleWebAddress));
    // A page that CP932 cannot hold gives an empty array, which then differs from the written
    // page. The tables call this function while they are being initialised, before main() runs, so
    // it must not depend on anything that main() sets up.
    return page ? QByteArray::fromStdString(*page) : QByteArray();
}

// Used where several schemes are written at once. The name is the page's path in the target
// folder, which is the scheme itself when that already ends in .html.
QString previewOverScheme(const QString& file)
{
    return QStringLiteral("{dir}/") + file +
           QStringLiteral("\n\n読み込んだcolor.iniにプレビューページを上書きすることはできません。\n");
}

// normalize reports each saved file, whereas preview prints nothing when it writes pages. A
// refused file does not end a run over several: the others are still written, and the exit code is
// 1. A page takes the scheme's name up to the last dot, so dark.v2.ini gives dark.v2.html and
// sub/b.ini gives pages/b.html; a/s.ini and b/s.ini therefore collide, and the first one wins.
const std::vector<CliCase> kDocumentCases = {
    {"NormalizeRewritesTheFileInPlace", {text("color.ini", kLoose)}, {"normalize", "color.ini"}, 0,
     saved("color.ini"), "", {text("color.ini", kTidy)}},
    {"NormalizeWritesTheOutputAndKeepsTheFile", {text("color.ini", kLoose)},
     {"normalize", "--output", "tidy.ini", "color.ini"}, 0, saved("tidy.ini"), "",
     {text("color.ini", kLoose), text("tidy.ini", kTidy)}},
    {"NormalizeWritesEachCharacterInItsWindowsForm", {bytes("color.ini", test::cp932Lines(kHeader) + kOtherForms)},
     {"normalize", "color.ini"}, 0, saved("color.ini"), "",
     {bytes("color.ini", test::cp932Lines(kHeader) + kWindowsForms)}},
    {"NormalizeWritesToTheShortOutput", {text("color.ini", kLoose)}, {"normalize", "-o", "tidy.ini", "color.ini"}, 0,
     saved("tidy.ini"), "", {text("color.ini", kLoose), text("tidy.ini", kTidy)}},
    {"NormalizeWritesAnEmptySchemeEmpty", {bytes("color.ini", {})}, {"normalize", "color.ini", "--output=out.ini"},
     0, saved("out.ini"), "", {bytes("out.ini", {})}},
    {"NormalizeRefusesWhatTheWindowRefuses", {text("color.ini", kGood + "\n")},
     {"normalize", "color.ini", "--output", "out.ini"}, 1, "", formatWarning("color.ini", 3),
     {text("color.ini", kGood + "\n"), absent("out.ini")}},
    {"NormalizeRefusesAMissingFile", {}, {"normalize", "none.ini"}, 1, "", missingFile("none.ini"),
     {absent("none.ini")}},
    {"PreviewRefusesWhatTheWindowRefuses", {text("color.ini", "RES_BG = 0xF00F\n")},
     {"preview", "color.ini", "--output", "page.html"}, 1, "", headerWarning("color.ini"), {absent("page.html")}},
    {"PreviewToStandardOutputRefusesToo", {text("color.ini", "RES_BG = 0xF00F\n")}, {"preview", "color.ini"}, 1, "",
     headerWarning("color.ini"), {}},
    // A slip of the keyboard must not put a page where the scheme was.
    {"PreviewWillNotReplaceTheScheme", {text("color.ini", kGood)}, {"preview", "color.ini", "--output", "Color.INI"},
     1, "", "{dir}/Color.INI\n\n読み込んだcolor.iniにプレビューページを上書きすることはできません。\n",
     {text("color.ini", kGood)}},
    {"NormalizeRewritesEveryFileInPlace", {text("a.ini", kLoose), text("sub/b.ini", kLoose)},
     {"normalize", "a.ini", "sub/b.ini"}, 0, saved("a.ini") + saved("sub/b.ini"), "",
     {text("a.ini", kTidy), text("sub/b.ini", kTidy)}},
    {"NormalizeGoesOnAfterARefusedFile", {text("a.ini", kLoose), text("b.ini", kGood + "\n"), text("c.ini", kLoose)},
     {"normalize", "a.ini", "b.ini", "c.ini"}, 1, saved("a.ini") + saved("c.ini"), formatWarning("b.ini", 3),
     {text("a.ini", kTidy), text("b.ini", kGood + "\n"), text("c.ini", kTidy)}},
    {"NormalizeGoesOnAfterAMissingFile", {text("a.ini", kLoose)}, {"normalize", "none.ini", "a.ini"}, 1,
     saved("a.ini"), missingFile("none.ini"), {text("a.ini", kTidy), absent("none.ini")}},
    {"PreviewToDirWritesAPagePerScheme", {text("a.ini", kGood), text("sub/b.ini", kTidy)},
     {"preview", "--to-dir", "pages", "a.ini", "sub/b.ini"}, 0, "", "",
     {bytes("pages/a.html", pageOf(kGood)), bytes("pages/b.html", pageOf(kTidy)), text("a.ini", kGood)}},
    {"PreviewToDirKeepsTheNameUpToTheLastDot", {text("dark.v2.ini", kGood)}, {"preview", "--to-dir=pages", "dark.v2.ini"},
     0, "", "", {bytes("pages/dark.v2.html", pageOf(kGood))}},
    {"PreviewToDirRefusesWhatTheWindowRefuses", {text("a.ini", "RES_BG = 0xF00F\n"), text("b.ini", kGood)},
     {"preview", "--to-dir", "pages", "a.ini", "b.ini"}, 1, "", headerWarning("a.ini"),
     {absent("pages/a.html"), bytes("pages/b.html", pageOf(kGood))}},
    // A scheme whose own name ends in .html is its page's name.
    {"PreviewToDirWillNotReplaceAScheme", {text("s.html", kGood)}, {"preview", "--to-dir", ".", "s.html"}, 1, "",
     previewOverScheme("s.html"), {text("s.html", kGood)}},
    {"PreviewToDirWillNotReplaceASchemeReadLater", {text("a.ini", kGood), text("pages/a.html", kTidy)},
     {"preview", "--to-dir", "pages", "a.ini", "pages/a.html"}, 1, "",
     previewOverScheme("pages/a.html") + previewOverScheme("pages/a.html"), {text("pages/a.html", kTidy)}},
    {"PreviewToDirWillNotReplaceASchemeThroughALink",
     {text("a.ini", kGood), text("b.ini", kTidy), link("pages/b.html", "../a.ini")},
     {"preview", "--to-dir", "pages", "a.ini", "b.ini"}, 1, "", previewOverScheme("pages/b.html"),
     {bytes("pages/a.html", pageOf(kGood)), text("a.ini", kGood), link("pages/b.html", "../a.ini")}},
    // Two schemes of one name would land on one page: the second is refused,
    // the others are written.
    {"PreviewToDirRefusesASecondSchemeOfOneName",
     {text("a/s.ini", kGood), text("b/s.ini", kTidy), text("c.ini", kTidy)},
     {"preview", "--to-dir", "pages", "a/s.ini", "b/s.ini", "c.ini"}, 1, "",
     "{dir}/pages/s.html\n\n同じ名前のプレビューページをこの実行で既に書き出したため、上書きしません。\n",
     {bytes("pages/s.html", pageOf(kGood)), bytes("pages/c.html", pageOf(kTidy))}},
    {"PreviewToDirThatIsAFileIsRefused", {text("a.ini", kGood), text("pages", "file\n")},
     {"preview", "--to-dir", "pages", "a.ini"}, 1, "", "{dir}/pages\n\nフォルダーではありません。\n",
     {text("pages", "file\n")}},
};
INSTANTIATE_TEST_SUITE_P(Document, Cli, ::testing::ValuesIn(kDocumentCases), caseName);

// Names that a terminal would obey (ESC ] 0 ; ... BEL sets its title, ESC [ 2 J
// clears it) or that reorder a line (U+202E) are shown by their UTF-8 bytes in
// every message, as the bytes of a name that is not UTF-8 are.
const QString kTitleName = QStringLiteral("\x1B]0;owned\x07.ini");
// The doubled backslash is a single one in the output: the byte 1B is printed as the four
// characters \x1B. Printable characters such as "]" and ";" stay as they are.
const QString kTitleShown = QStringLiteral("\\x1B]0;owned\\x07.ini");
// The hexadecimal escape ends at "[", which is no hexadecimal digit, so this is the byte 1B
// followed by "[2J".
const QString kClearName = QStringLiteral("\x1B[2J.ini");
const QString kClearShown = QStringLiteral("\\x1B[2J.ini");
// Two kinds of line break inside one name: the line feed, a single byte 0A, and U+2028, which is
// E2 80 A8 in UTF-8. Printed raw, they would split a message over several lines.
const QString kLinesName = QStringLiteral("a\nb\u2028.ini");
const QString kLinesShown = QStringLiteral("a\\x0Ab\\xE2\\x80\\xA8.ini");
// Also possible in a Windows name.
const QString kBackwardsName = QStringLiteral("\u202Egnp.ini");
// U+202E is E2 80 AE in UTF-8, and each of the three bytes is shown on its own.
const QString kBackwardsShown = QStringLiteral("\\xE2\\x80\\xAEgnp.ini");
// Control characters above ASCII: U+009B has the effect of ESC [ in one character, and U+0085 is a
// line break. They take two bytes each in UTF-8, C2 9B and C2 85.
const QString kC1Name = QStringLiteral("\u009B2J\u0085.ini");
const QString kC1Shown = QStringLiteral("\\xC2\\x9B2J\\xC2\\x85.ini");

// The rows go through the places where a message holds a name: results, refusals, reports of
// written files and usage errors. The command line and the file entries use the raw name, and the
// expected text the shown one: a written file really has the raw name on disk, and its escaped
// form is a matter of display.
const std::vector<CliCase> kShownNameCases = {
#ifndef Q_OS_WIN  // Windows takes no C0 control in a name
    {"CheckOk", {text(kTitleName, kComplete)}, {"check", kTitleName}, 0, "{dir}/" + kTitleShown + ": OK\n", "", {}},
    {"CheckMissing", {}, {"check", kClearName}, 1, "", missingFile(kClearShown), {}},
    {"ConvertExisting", {text("old.ini", kOld), text(kTitleName, "keep\n")}, {"convert", "old.ini", kTitleName}, 1,
     "", exists(kTitleShown), {text(kTitleName, "keep\n")}},
    {"BatchEntryThatIsNoFile", {folder("olds/" + kClearName)}, {"convert", "--to-dir", "new", "olds"}, 1, "",
     "{dir}/olds/" + kClearShown + "\n\n通常のファイルではないため、変換しませんでした。\n", {}},
    {"ToDirThatIsAFile", {text("old.ini", kOld), text(kTitleName, "file\n")},
     {"convert", "--to-dir", kTitleName, "old.ini"}, 1, "", "{dir}/" + kTitleShown + "\n\nフォルダーではありません。\n",
     {text(kTitleName, "file\n")}},
    {"NormalizeSaved", {text(kLinesName, kLoose)}, {"normalize", kLinesName}, 0, saved(kLinesShown), "",
     {text(kLinesName, kTidy)}},
    {"PreviewOverTheScheme", {text(kClearName, kGood)}, {"preview", kClearName, "-o", kClearName}, 1, "",
     "{dir}/" + kClearShown + "\n\n読み込んだcolor.iniにプレビューページを上書きすることはできません。\n",
     {text(kClearName, kGood)}},
    {"RenderPrintsThePicture", {text("a.ini", kGood)}, {"render", "a.ini", "-o", kTitleName + ".png"}, 0,
     "{dir}/" + kTitleShown + ".png\n", "", {picture(kTitleName + ".png")}},
    {"GalleryPrintsThePage", {text("d/a.ini", kGood)}, {"gallery", "d", "-o", kTitleName + ".html"}, 0,
     "{dir}/" + kTitleShown + ".html\n", "", {}},
    {"GalleryOfAMissingFolder", {}, {"gallery", "\x1B[2J", "-o", "page.html"}, 1, "",
     "{dir}/\\x1B[2J\n\nフォルダーが見つかりません。\n", {absent("page.html")}},
    {"GalleryRefusesAScheme", {text("d/" + kClearName, "not a scheme\n")}, {"gallery", "d", "-o", "page.html"}, 1,
     "{dir}/page.html\n", headerWarning("d/" + kClearShown), {}},
    {"UsageSurplusArgument", {text("a.ini", kGood)}, {"preview", "a.ini", kTitleName}, 2, "",
     usageError("引数が多すぎます: " + kTitleShown), {}},
    {"UsageUnknownCommand", {}, {"\x1B[2J"}, 2, "", usageError("不明なコマンドです: \\x1B[2J"), {}},
#endif
    {"CheckRefuses", {text(kBackwardsName, "RES_BG = 0xF00F\n")}, {"check", kBackwardsName}, 1, "",
     headerWarning(kBackwardsShown), {}},
    {"ConvertConverted", {text("old.ini", kOld)}, {"convert", "old.ini", kC1Name}, 0, converted(kC1Shown), "",
     {text(kC1Name, kNew)}},
    {"ConvertSamePath", {text(kBackwardsName, kOld)}, {"convert", kBackwardsName, kBackwardsName}, 1, "",
     samePath(kBackwardsShown), {text(kBackwardsName, kOld)}},
    {"BatchReadingFailure", {text("olds/" + kC1Name, kOldEmptyLine)}, {"convert", "--to-dir", "new", "olds"}, 1, "",
     readingFailure("olds/" + kC1Shown, 4), {}},
    {"RenderOverTheScheme", {text(kBackwardsName, kGood)}, {"render", kBackwardsName, "-o", kBackwardsName}, 1, "",
     pictureOverScheme(kBackwardsShown), {text(kBackwardsName, kGood)}},
    {"GalleryOverAScheme", {text("d/" + kC1Name, kGood)}, {"gallery", "d", "-o", "d/" + kC1Name}, 1, "",
     pageOverScheme("d/" + kC1Shown), {text("d/" + kC1Name, kGood)}},
};
INSTANTIATE_TEST_SUITE_P(ShownNames, Cli, ::testing::ValuesIn(kShownNameCases), caseName);

#ifndef Q_OS_WIN  // where a save rewrites a file in place and keeps a copy of its old bytes beside it
// The copies that saves cut short left beside a file: check and normalize
// name them, and go on as they would.
QString interrupted(const QString& file, const QStringList& copies)
{
    // The message for one file: its path, then one line for each copy in the order given, then the
    // advice. It is expected on standard error ahead of whatever else is said about the file, and
    // it does not change the exit code.
    QString text = QStringLiteral("{dir}/") + file +
                   QStringLiteral("\n\nこのファイルの保存が前に中断されました。保存する前の内容は次のファイルに残っています:\n");
    for (const QString& copy : copies)
        text += QStringLiteral("{dir}/") + copy + u'\n';
    return text + QStringLiteral("内容を確かめてから、要らなければ削除してください。\n");
}

// The copies are still there after the run, even when normalize has written the file anew, so they
// are listed again as bytes. For a file that is refused as well, the message about the copies
// comes first and the refusal follows; in that case the exit code 1 comes from the refusal.
const std::vector<CliCase> kInterruptedCases = {
    {"CheckNamesTheCopies",
     {text("a.ini", kComplete), copyOf("a.ini.tinctora-backup", "old"), copyOf("a.ini.tinctora-backup-2", "older")},
     {"check", "a.ini"}, 0, "{dir}/a.ini: OK\n",
     interrupted("a.ini", {"a.ini.tinctora-backup", "a.ini.tinctora-backup-2"}),
     {bytes("a.ini.tinctora-backup", "old"), bytes("a.ini.tinctora-backup-2", "older")}},
    // A save cut short may well have left a file the reader refuses.
    {"CheckNamesTheCopiesOfARefusedFile", {text("a.ini", "RES_BG"), copyOf("a.ini.tinctora-backup", "old")},
     {"check", "a.ini"}, 1, "", interrupted("a.ini", {"a.ini.tinctora-backup"}) + headerWarning("a.ini"), {}},
    {"CheckNamesOnlyTheFilesWithCopies",
     {text("a.ini", kComplete), text("b.ini", kComplete), copyOf("b.ini.tinctora-backup", "old")},
     {"check", "a.ini", "b.ini"}, 0, "{dir}/a.ini: OK\n{dir}/b.ini: OK\n",
     interrupted("b.ini", {"b.ini.tinctora-backup"}), {}},
    {"CheckShowsTheNamesSafely", {text(kTitleName, kComplete), copyOf(kTitleName + ".tinctora-backup", "old")},
     {"check", kTitleName}, 0, "{dir}/" + kTitleShown + ": OK\n",
     interrupted(kTitleShown, {kTitleShown + ".tinctora-backup"}), {}},
    {"NormalizeNamesTheCopiesAndSaves", {text("a.ini", kLoose), copyOf("a.ini.tinctora-backup", "old")},
     {"normalize", "a.ini"}, 0, saved("a.ini"), interrupted("a.ini", {"a.ini.tinctora-backup"}),
     {text("a.ini", kTidy), bytes("a.ini.tinctora-backup", "old")}},
    {"NormalizeToAnOutputNamesTheCopiesOfItsFile", {text("a.ini", kLoose), copyOf("a.ini.tinctora-backup", "old")},
     {"normalize", "a.ini", "-o", "b.ini"}, 0, saved("b.ini"), interrupted("a.ini", {"a.ini.tinctora-backup"}),
     {text("a.ini", kLoose), text("b.ini", kTidy)}},
    {"NormalizeOfARefusedFile", {text("a.ini", "RES_BG"), copyOf("a.ini.tinctora-backup", "old")},
     {"normalize", "a.ini"}, 1, "", interrupted("a.ini", {"a.ini.tinctora-backup"}) + headerWarning("a.ini"),
     {text("a.ini", "RES_BG")}},
    {"NormalizeNamesTheCopiesOfEachFile",
     {text("a.ini", kLoose), text("b.ini", kLoose), copyOf("b.ini.tinctora-backup", "old")},
     {"normalize", "a.ini", "b.ini"}, 0, saved("a.ini") + saved("b.ini"), interrupted("b.ini", {"b.ini.tinctora-backup"}),
     {text("a.ini", kTidy), text("b.ini", kTidy), bytes("b.ini.tinctora-backup", "old")}},
};
INSTANTIATE_TEST_SUITE_P(InterruptedSaves, Cli, ::testing::ValuesIn(kInterruptedCases), caseName);
#endif

// Exit code 2 stands for a command line that was refused before any work began, so no output may
// appear; absent() shows that. An option given in its short form is reported by its long name when
// its value is lacking, when it is repeated, or when the command does not take it. The limits are
// tested just outside: 0 and 257 for --jobs, which takes 1 to 256. The rows with exit code 0 are
// the versions, a single job, and the file name after "--".
const std::vector<CliCase> kUsageCases = {
    {"Version", {}, {"--version"}, 0, "Tinctora Version 0.2.0\n", "", {}},
    {"NoArguments", {}, {}, 2, "", usageError("コマンドを指定してください。"), {}},
    {"UnknownCommand", {}, {"paint", "a.ini"}, 2, "", usageError("不明なコマンドです: paint"), {}},
    {"UnknownOption", {text("a.ini", kGood)}, {"check", "--quiet", "a.ini"}, 2, "",
     usageError("不明なオプションです: --quiet"), {}},
    {"OutputWithoutValue", {text("a.ini", kGood)}, {"preview", "a.ini", "--output"}, 2, "",
     usageError("オプション --output には値を指定してください。"), {}},
    {"ToDirWithAnEmptyValue", {text("a.ini", kOld)}, {"convert", "--to-dir=", "a.ini"}, 2, "",
     usageError("オプション --to-dir には値を指定してください。"), {}},
    {"OutputTwice", {text("a.ini", kGood)}, {"normalize", "a.ini", "--output", "b.ini", "--output", "c.ini"}, 2, "",
     usageError("オプション --output が2回以上指定されています。"), {absent("b.ini"), absent("c.ini")}},
    {"CheckWithoutFiles", {}, {"check"}, 2, "", usageError("引数が足りません。"), {}},
    {"ConvertWithOneFile", {text("old.ini", kOld)}, {"convert", "old.ini"}, 2, "", usageError("引数が足りません。"),
     {}},
    {"ConvertWithThreeFiles", {text("a.ini", kOld), text("b.ini", kOld)}, {"convert", "a.ini", "b.ini", "c.ini"}, 2,
     "", usageError("引数が多すぎます: c.ini"), {absent("c.ini")}},
    {"ToDirWithoutSources", {}, {"convert", "--to-dir", "new"}, 2, "", usageError("引数が足りません。"),
     {absent("new")}},
    {"ForceWithPreview", {text("a.ini", kGood)}, {"preview", "--force", "a.ini"}, 2, "",
     usageError("オプション --force は preview では使えません。"), {}},
    {"OutputWithConvert", {text("a.ini", kOld)}, {"convert", "a.ini", "b.ini", "--output", "c.ini"}, 2, "",
     usageError("オプション --output は convert では使えません。"), {absent("b.ini"), absent("c.ini")}},
    {"PreviewOfTwoFiles", {text("a.ini", kGood), text("b.ini", kGood)}, {"preview", "a.ini", "b.ini"}, 2, "",
     usageError("引数が多すぎます: b.ini"), {}},
    {"ShortVersion", {}, {"-V"}, 0, "Tinctora Version 0.2.0\n", "", {}},
    {"UnknownShortOption", {text("a.ini", kGood)}, {"check", "-q", "a.ini"}, 2, "",
     usageError("不明なオプションです: -q"), {}},
    {"ShortOutputWithoutValue", {text("a.ini", kGood)}, {"preview", "a.ini", "-o"}, 2, "",
     usageError("オプション --output には値を指定してください。"), {}},
    {"ShortAndLongOutput", {text("a.ini", kGood)}, {"normalize", "a.ini", "-o", "b.ini", "--output=c.ini"}, 2, "",
     usageError("オプション --output が2回以上指定されています。"), {absent("b.ini"), absent("c.ini")}},
    {"ShortForceWithCheck", {text("a.ini", kGood)}, {"check", "-f", "a.ini"}, 2, "",
     usageError("オプション --force は check では使えません。"), {}},
    {"MinWithoutContrast", {text("a.ini", kGood)}, {"check", "--min", "4", "a.ini"}, 2, "",
     usageError("オプション --min は --contrast と一緒に指定してください。"), {}},
    {"MinNotANumber", {text("a.ini", kGood)}, {"check", "--contrast", "--min", "abc", "a.ini"}, 2, "",
     usageError("オプション --min には1から21までの数を指定してください: abc"), {}},
    {"MinBelowOne", {text("a.ini", kGood)}, {"check", "--contrast", "--min=0.5", "a.ini"}, 2, "",
     usageError("オプション --min には1から21までの数を指定してください: 0.5"), {}},
    {"ContrastWithConvert", {text("a.ini", kOld)}, {"convert", "--contrast", "a.ini", "b.ini"}, 2, "",
     usageError("オプション --contrast は convert では使えません。"), {absent("b.ini")}},
    {"RenderWithoutDestination", {text("a.ini", kGood)}, {"render", "a.ini"}, 2, "",
     usageError("render には --output か --to-dir を指定してください。"), {}},
    {"RenderToBothDestinations", {text("a.ini", kGood)}, {"render", "a.ini", "-o", "a.png", "--to-dir", "d"}, 2, "",
     usageError("--output と --to-dir は一緒に指定できません。"), {absent("a.png"), absent("d")}},
    {"RenderTwoSchemesToOneFile", {text("a.ini", kGood), text("b.ini", kGood)}, {"render", "a.ini", "b.ini", "-o", "a.png"},
     2, "", usageError("引数が多すぎます: b.ini"), {absent("a.png")}},
    {"GalleryWithoutOutput", {}, {"gallery", "."}, 2, "", usageError("gallery には --output を指定してください。"), {}},
    {"SuggestWithoutContrast", {text("a.ini", kGood)}, {"check", "--suggest", "a.ini"}, 2, "",
     usageError("オプション --suggest は --contrast と一緒に指定してください。"), {}},
    {"VisionWithoutContrast", {text("a.ini", kGood)}, {"check", "--vision", "protanopia", "a.ini"}, 2, "",
     usageError("オプション --vision は --contrast と一緒に指定してください。"), {}},
    {"UnknownVision", {text("a.ini", kGood)}, {"render", "a.ini", "--vision", "monochromacy", "-o", "a.png"}, 2, "",
     usageError("オプション --vision には protanopia、deuteranopia、tritanopia のどれかを指定してください: monochromacy"),
     {absent("a.png")}},
    {"VisionWithoutValue", {text("a.ini", kGood)}, {"render", "a.ini", "-o", "a.png", "--vision"}, 2, "",
     usageError("オプション --vision には値を指定してください。"), {absent("a.png")}},
    {"UnknownFormat", {text("a.ini", kGood)}, {"check", "--format", "xml", "a.ini"}, 2, "",
     usageError("オプション --format には text か json を指定してください: xml"), {}},
    {"FormatWithConvert", {text("a.ini", kOld)}, {"convert", "--format", "json", "a.ini", "b.ini"}, 2, "",
     usageError("オプション --format は convert では使えません。"), {absent("b.ini")}},
    {"SuggestWithRender", {text("a.ini", kGood)}, {"render", "a.ini", "-o", "a.png", "--suggest"}, 2, "",
     usageError("オプション --suggest は render では使えません。"), {absent("a.png")}},
    {"UnknownSort", {}, {"gallery", ".", "-o", "page.html", "--sort", "ratio"}, 2, "",
     usageError("オプション --sort には name か contrast を指定してください: ratio"), {absent("page.html")}},
    {"SortWithRender", {text("a.ini", kGood)}, {"render", "a.ini", "-o", "a.png", "--sort", "contrast"}, 2, "",
     usageError("オプション --sort は render では使えません。"), {absent("a.png")}},
    {"NoJobs", {text("a.ini", kGood)}, {"render", "a.ini", "-o", "a.png", "--jobs", "0"}, 2, "",
     usageError("オプション --jobs には1から256までの整数を指定してください: 0"), {absent("a.png")}},
    {"JobsBeyondTheMost", {}, {"gallery", ".", "-o", "page.html", "--jobs", "257"}, 2, "",
     usageError("オプション --jobs には1から256までの整数を指定してください: 257"), {absent("page.html")}},
    {"JobsNotANumber", {text("a.ini", kGood)}, {"render", "a.ini", "-o", "a.png", "--jobs", "all"}, 2, "",
     usageError("オプション --jobs には1から256までの整数を指定してください: all"), {absent("a.png")}},
    {"JobsWithoutValue", {text("a.ini", kGood)}, {"render", "a.ini", "-o", "a.png", "--jobs"}, 2, "",
     usageError("オプション --jobs には値を指定してください。"), {absent("a.png")}},
    {"JobsWithCheck", {text("a.ini", kGood)}, {"check", "--jobs", "2", "a.ini"}, 2, "",
     usageError("オプション --jobs は check では使えません。"), {}},
    {"JobsOfOne", {text("a.ini", kGood)}, {"render", "--jobs", "1", "a.ini", "-o", "a.png"}, 0, "{dir}/a.png\n", "",
     {picture("a.png"), text("a.ini", kGood)}},
    {"VisionWithDiff", {text("a.ini", kGood), text("b.ini", kGood)}, {"diff", "a.ini", "b.ini", "--vision", "tritanopia"},
     2, "", usageError("オプション --vision は diff では使えません。"), {}},
    {"DiffOfOneFile", {text("a.ini", kGood)}, {"diff", "a.ini"}, 2, "", usageError("引数が足りません。"), {}},
    {"DiffOfThreeFiles", {text("a.ini", kGood)}, {"diff", "a.ini", "a.ini", "c.ini"}, 2, "",
     usageError("引数が多すぎます: c.ini"), {}},
    {"NormalizeTwoFilesToOneOutput", {text("a.ini", kLoose), text("b.ini", kLoose)},
     {"normalize", "a.ini", "b.ini", "-o", "c.ini"}, 2, "", usageError("引数が多すぎます: b.ini"),
     {absent("c.ini"), text("a.ini", kLoose), text("b.ini", kLoose)}},
    {"NormalizeToADirectory", {text("a.ini", kLoose)}, {"normalize", "--to-dir", "d", "a.ini"}, 2, "",
     usageError("オプション --to-dir は normalize では使えません。"), {absent("d"), text("a.ini", kLoose)}},
    {"PreviewToBothDestinations", {text("a.ini", kGood)}, {"preview", "a.ini", "-o", "a.html", "--to-dir", "d"}, 2, "",
     usageError("--output と --to-dir は一緒に指定できません。"), {absent("a.html"), absent("d")}},
    {"PreviewToDirWithoutFiles", {}, {"preview", "--to-dir", "d"}, 2, "", usageError("引数が足りません。"),
     {absent("d")}},
    // After "--" a name that looks like an option is a file.
    {"DoubleDashEndsTheOptions", {text("--odd.ini", kComplete)}, {"check", "--", "--odd.ini"}, 0,
     "{dir}/--odd.ini: OK\n", "", {}},
};
INSTANTIATE_TEST_SUITE_P(Usage, Cli, ::testing::ValuesIn(kUsageCases), caseName);

// ---------------------------------------------------------------------------
// A batch in one run writes the same files as runs of one file each, and
// says the same things on each stream in the same order.

struct OneByOneCase {
    std::string name;
    // Defined inside the struct as a friend, it is found through the type of its argument, as the
    // free PrintTo() for CliCase is.
    friend void PrintTo(const OneByOneCase& c, std::ostream* os) { *os << c.name; }
    std::vector<Entry> given;
    // One command line that names several files. It goes to the program without inDir(), so
    // "{dir}" must not be used here or in oneByOne.
    QStringList batch;
    // The command lines that together should do the same, in the order in which the batch comes to
    // its files; otherwise the joined outputs would differ.
    std::vector<QStringList> oneByOne;
};

// Every entry below root, by its path relative to it: a file's bytes, a
// folder or a link's target.
std::vector<std::pair<std::string, QByteArray>> treeOf(const QString& root)
{
    std::vector<std::pair<std::string, QByteArray>> tree;
    // Built from UTF-16, so that the library converts the path to the system's own encoding and
    // names outside ASCII survive on each platform.
    const std::filesystem::path base(root.toStdU16String());
    // The iterator does not enter linked folders by default, so a link to a parent folder cannot
    // make it run in circles.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
        const std::string name = entry.path().lexically_relative(base).generic_string();
        const QString path = QString::fromStdU16String(entry.path().u16string());
        // Links have to be recognised first: is_directory() follows them, and a link to a folder
        // would be recorded as a folder.
        if (entry.is_symlink())
            tree.emplace_back(name, "link to " + QFile::encodeName(QFileInfo(path).symLinkTarget()));
        else if (entry.is_directory())
            tree.emplace_back(name, "folder");
        else
            tree.emplace_back(name, readBytes(path));
    }
    // A folder is listed in no particular order, so sorting is what makes two trees comparable
    // position by position.
    std::sort(tree.begin(), tree.end());
    return tree;
}

// The reverse of inDir(): puts the marker in place of the real folder. The two runs work in
// different folders, and this makes what they print comparable.
QString withoutDir(const QByteArray& printed, const QString& dir)
{
    return QString::fromUtf8(printed).replace(dir, QStringLiteral("{dir}"));
}

// Gives the same files to two work folders, runs the batch in one and the single command lines in
// the other, and expects equal exit codes, texts and trees.
class BatchOfFiles : public ::testing::TestWithParam<OneByOneCase> {};

TEST_P(BatchOfFiles, DoesWhatRunsOfOneFileDo)
{
    const OneByOneCase& c = GetParam();
    ProgramFolder batchWork;
    ProgramFolder oneWork;
    for (const Entry& entry : c.given) {
        create(batchWork.path(), entry);
        create(oneWork.path(), entry);
    }
    if (IsSkipped() || HasFatalFailure())
        return;
    const auto before = treeOf(batchWork.path());
    // Both folders must start out equal, or a later difference would say nothing about the
    // program. The tree is kept, because the last check needs to know whether the batch changed
    // anything.
    ASSERT_EQ(before, treeOf(oneWork.path()));

    const ProcessRun batch = runProgram(batchWork.path(), c.batch);
    int exitCode = 0;
    QString out;
    QString err;
    for (const QStringList& arguments : c.oneByOne) {
        const ProcessRun one = runProgram(oneWork.path(), arguments);
        // The batch is expected to end with the worst of the single codes: 0 when each file went
        // well, 1 as soon as one was refused.
        exitCode = std::max(exitCode, one.exitCode);
        // Joined in the order of the runs, each channel by itself, since the batch is to print the
        // same messages in the same order.
        out += withoutDir(one.out, realPath(oneWork.path()));
        err += withoutDir(one.err, realPath(oneWork.path()));
    }

    EXPECT_EQ(batch.exitCode, exitCode);
    EXPECT_EQ(withoutDir(batch.out, realPath(batchWork.path())).toStdString(), out.toStdString());
    EXPECT_EQ(withoutDir(batch.err, realPath(batchWork.path())).toStdString(), err.toStdString());
    // The data folder that runProgram() sets lies inside the work folder, so anything the program
    // leaves there is part of the comparison as well.
    const auto batchTree = treeOf(batchWork.path());
    const auto oneTree = treeOf(oneWork.path());
    // Has to end the test when it fails: the loop below counts by the first tree and reads the
    // second at the same index.
    ASSERT_EQ(batchTree.size(), oneTree.size());
    for (std::size_t i = 0; i < batchTree.size(); ++i) {
        EXPECT_EQ(batchTree[i].first, oneTree[i].first);
        expectSameBytes(batchTree[i].second, oneTree[i].second, QString::fromStdString(batchTree[i].first));
    }
    // Each case refuses some of its files and writes or prints for others.
    EXPECT_FALSE(err.isEmpty());
    // check writes no file but prints, and preview prints nothing but writes pages, so one of the
    // two is enough to show that the case did some work.
    EXPECT_TRUE(batchTree != before || !out.isEmpty());
}

// Old files that are converted, refused for each reason a conversion has,
// converted but refused by the reader, or kept because their destination exists.
const std::vector<Entry> kOldFiles = {
    text("olds/a.ini", kOld),
    text("olds/b.ini", kOldEmptyLine),
    text("olds/c.ini", kOldB),
    text("olds/d.ini", "// o\n// o\nA=BCD=0xFF\n"),
    text("olds/e.ini", kOld),
    bytes("olds/f.ini", kOld.toUtf8()),
    text("olds/g.ini", "// o\n// o\nRES_BG=0xFF2030405\n"),
    text("new/e.ini", "keep\n"),
};
// In name order, because ConvertAFolder uses the same list: the program works through a folder by
// name, and the single runs have to come in that order.
const QStringList kOldNames = {"a", "b", "c", "d", "e", "f", "g"};

// Builds one command line per name by calling line with it, and keeps the order of names.
std::vector<QStringList> eachOf(const QStringList& names, const std::function<QStringList(const QString&)>& line)
{
    std::vector<QStringList> lines;
    for (const QString& name : names)
        lines.push_back(line(name));
    return lines;
}

// The paths of the sources below the folder "olds": "a" gives "olds/a.ini".
QStringList olds(const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths << QStringLiteral("olds/%1.ini").arg(name);
    return paths;
}

// Schemes accepted as they are, accepted and written otherwise, refused.
const std::vector<Entry> kSchemes = {
    text("a.ini", kGood),
    text("b.ini", "RES_BG = 0xF00F\n"),
    text("c.ini", kLoose),
    bytes("d.ini", test::cp932Lines(kHeader) + kOtherForms),
    text("sub/e.ini", kTidy + "RES_TEXT = 0x12\n"),
    text("f.ini", kGood + "RES_TEXT 0xFFFF\n"),
    folder("pages"),
};
// "none.ini" has no entry in kSchemes on purpose, to put a file that does not exist in the middle
// of the list. Accepted and refused files alternate, so a batch that stopped at the first refusal
// would leave files unwritten.
const QStringList kSchemeNames = {"a.ini", "b.ini", "c.ini", "d.ini", "none.ini", "sub/e.ini", "f.ini"};

QString pageFor(const QString& scheme)
{
    // The name that preview --to-dir gives a page, worked out here for the single runs:
    // "sub/e.ini" becomes "pages/e.html". Those runs name the page with --output, and kSchemes
    // provides the folder "pages" so that both trees begin with it.
    return QStringLiteral("pages/") + QFileInfo(scheme).completeBaseName() + QStringLiteral(".html");
}

// The file new/e.ini exists beforehand, so e is kept in the cases without force and replaced in
// the one with "-f". The folder case expects the same single runs as the list of files. The two
// check cases write nothing and compare what is printed.
const std::vector<OneByOneCase> kOneByOneCases = {
    {"ConvertFiles", kOldFiles, QStringList{"convert", "--to-dir", "new"} + olds(kOldNames),
     eachOf(kOldNames,
            [](const QString& n) { return QStringList{"convert", "olds/" + n + ".ini", "new/" + n + ".ini"}; })},
    {"ConvertAFolder", kOldFiles, {"convert", "--to-dir", "new", "olds"},
     eachOf(kOldNames,
            [](const QString& n) { return QStringList{"convert", "olds/" + n + ".ini", "new/" + n + ".ini"}; })},
    {"ConvertWithForce", kOldFiles, QStringList{"convert", "-f", "--to-dir", "new"} + olds(kOldNames),
     eachOf(kOldNames,
            [](const QString& n) { return QStringList{"convert", "-f", "olds/" + n + ".ini", "new/" + n + ".ini"}; })},
    {"Normalize", kSchemes, QStringList{"normalize"} + kSchemeNames,
     eachOf(kSchemeNames, [](const QString& n) { return QStringList{"normalize", n}; })},
    {"PreviewToDir", kSchemes, QStringList{"preview", "--to-dir", "pages"} + kSchemeNames,
     eachOf(kSchemeNames, [](const QString& n) { return QStringList{"preview", n, "--output", pageFor(n)}; })},
    {"Check", kSchemes, QStringList{"check"} + kSchemeNames,
     eachOf(kSchemeNames, [](const QString& n) { return QStringList{"check", n}; })},
    {"CheckContrast", kSchemes, QStringList{"check", "--contrast", "--min", "4.5"} + kSchemeNames,
     eachOf(kSchemeNames, [](const QString& n) { return QStringList{"check", "--contrast", "--min", "4.5", n}; })},
};
INSTANTIATE_TEST_SUITE_P(OneByOne, BatchOfFiles, ::testing::ValuesIn(kOneByOneCases),
                         [](const auto& info) { return info.param.name; });

// Help is a success and goes to standard output, also after a command and even beside an unknown
// option: "check --bogus --help" ends with 0 and not with the usage error's 2.
TEST(CliHelp, PrintsTheUsageAndTheCommandsOnStandardOutput)
{
    ProgramFolder work;
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"convert", "-h"},
                                         QStringList{"check", "--bogus", "--help"}}) {
        const ProcessRun run = runProgram(work.path(), arguments);
        const QString out = QString::fromUtf8(run.out);
        EXPECT_EQ(run.exitCode, 0) << arguments.join(u' ').toStdString();
        // kSynopsis ends with a line break, so the added one asks for an empty line between the
        // synopsis and the descriptions.
        EXPECT_TRUE(out.startsWith(kSynopsis + u'\n')) << out.toStdString();
        // The two spaces in front and the one behind pick out the rows of the descriptions. The
        // synopsis cannot satisfy them, because there a command follows "tinctora-cli" after a
        // single space and the options stand behind one space or a bracket.
        for (const char* command : {"  check ", "  diff ", "  convert ", "  preview ", "  normalize ", "  render ",
                                    "  gallery ", "  derive ", "  --suggest ", "  --fix ", "  --dark, --light ", "  --vision VISION ", "  --format FORMAT ",
                                    "  --sort ORDER ", "  --jobs N "})
            EXPECT_TRUE(out.contains(QString::fromLatin1(command))) << command;
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Names that are not UTF-8: "テスト.ini" in CP932, as an archive made on
// Windows unpacks it. Windows hands names over in UTF-16, so there the fault
// cannot exist.

#ifndef Q_OS_WIN
const QByteArray kCp932Name("\x83\x65\x83\x58\x83\x67.ini");
// The bytes are 83 65 83 58 83 67. The values 65, 58 and 67 are the ASCII letters e, X and g and
// are shown as such; 83 does not form valid UTF-8 here and is shown as \x83.
const QString kCp932Shown = QStringLiteral("\\x83e\\x83X\\x83g.ini");

// Takes the whole path as shown, with the markers "{dir}" and "{shown}" still in it; the test
// replaces both.
QString unrepresentable(const QString& shownPath)
{
    return shownPath +
           QStringLiteral("\n\nファイル名がUTF-8ではない(Windowsで作られたShift_JISの名前など)ため、このファイルは扱えません。\n"
                          "ファイル名を変えてからやり直してください。\n");
}

// The tool started with arguments given as bytes, as a shell passes them.
ProcessRun runWithBytes(const QString& workDir, const QList<QByteArray>& arguments)
{
    // QProcess takes its arguments as QString, which cannot carry these bytes, so a shell script
    // in plain ASCII produces them. "$0" is the program's path, given after the script, and exec
    // puts the program in the shell's place, so the exit code is the program's own.
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray& argument : arguments) {
        QString octal;
        // Writes each byte as a backslash and three octal digits, a form that printf in a POSIX
        // shell understands: 0x83 is 131, or \203. The cast matters where char is signed, since
        // the byte would be a negative number otherwise.
        for (const char byte : argument)
            octal += QStringLiteral("\\%1").arg(static_cast<unsigned char>(byte), 3, 8, QLatin1Char('0'));
        // The double quotes keep an argument with spaces in one piece. Command substitution drops
        // line breaks at the end, so an argument given here must not end in one.
        script += QStringLiteral(" \"$(printf '%1')\"").arg(octal);
    }
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(TINCTORA_CLI_PATH)});
    return finish(process);
}

// Every name in a folder and its subfolders, as bytes, sorted.
QList<QByteArray> namesIn(const QString& root)
{
    QList<QByteArray> names;
    // Made from bytes, and native() below gives bytes back, so a name that is not UTF-8 comes
    // through unchanged. A QDir listing would hand it over as a QString.
    const std::filesystem::path base(QFile::encodeName(root).toStdString());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base))
        names << QByteArray::fromStdString(entry.path().lexically_relative(base).native());
    std::sort(names.begin(), names.end());
    return names;
}

void writeNamed(const QString& folder, const QByteArray& name, const QByteArray& content)
{
    // QFile takes a QString, which cannot carry this name: the C library can.
    std::FILE* f = std::fopen((QFile::encodeName(folder) + '/' + name).constData(), "wb");
    // The folder has to exist already, since fopen() does not create it; the caller makes it
    // first.
    ASSERT_NE(f, nullptr);
    std::fwrite(content.constData(), 1, static_cast<size_t>(content.size()), f);
    std::fclose(f);
}

struct NameCase {
    std::string name;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
    std::vector<Entry> given;
    // Decides whether the work folder holds such a file at all. The cases in which the name is
    // that of an output leave it false.
    bool cp932Source;            // a file of kCp932Name (an old scheme) in the folder "olds"
    QList<QByteArray> arguments; // "{name}" stands for kCp932Name
    QString out;
    QString err;                 // "{shown}" stands for kCp932Shown
    // The complete content of the work folder after the run, folders included, with "{name}" as
    // above. The order is free, because both lists are sorted before they are compared.
    QList<QByteArray> namesAfter;
};

// The name appears as a source, an output, a target folder or an entry of a folder. In each case
// the tool has to name it in its shown form, leave it alone, and go on with the other files.
class NotUtf8 : public ::testing::TestWithParam<NameCase> {};

TEST_P(NotUtf8, IsNamedAndRefusedNeverReplaced)
{
    const NameCase& c = GetParam();
    ProgramFolder work;
    for (const Entry& entry : c.given)
        create(work.path(), entry);
    if (c.cp932Source) {
        ASSERT_TRUE(QDir().mkpath(work.file(QStringLiteral("olds"))));
        writeNamed(work.file(QStringLiteral("olds")), kCp932Name, cp932Lines(kOld));
    }
    QList<QByteArray> arguments;
    // Taken by value, because replace() changes the array in place and the case itself is
    // constant.
    for (QByteArray argument : c.arguments)
        arguments << argument.replace("{name}", kCp932Name);
    const QString dir = realPath(work.path());

    const ProcessRun run = runWithBytes(work.path(), arguments);

    // The same in each case: a name that cannot be handled makes the exit code 1, even when the
    // other files of the run were written.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(run.out).toStdString(), inDir(c.out, dir).toStdString());
    EXPECT_EQ(QString::fromUtf8(run.err).toStdString(),
              inDir(c.err, dir).replace(QStringLiteral("{shown}"), kCp932Shown).toStdString());
    QList<QByteArray> expected;
    for (QByteArray name : c.namesAfter)
        expected << name.replace("{name}", kCp932Name);
    std::sort(expected.begin(), expected.end());
    // The complete list is compared, so a file made under a garbled form of the name would be
    // found, and so would the disappearance of the original.
    EXPECT_EQ(namesIn(work.path()), expected);
}

// Where the name is an output or a target folder, namesAfter holds just the given file: nothing
// was created. Where it is one source of several, the result of the other file is in the list
// beside it.
const std::vector<NameCase> kNameCases = {
    {"CheckNamesTheFileAndGoesOn", {text("a.ini", kComplete)}, true, {"check", "olds/{name}", "a.ini"},
     "{dir}/a.ini: OK\n", unrepresentable("{dir}/olds/{shown}"), {"a.ini", "olds", "olds/{name}"}},
    {"ConvertToANameThatIsNotUtf8", {text("old.ini", kOld)}, false, {"convert", "old.ini", "{name}"}, "",
     unrepresentable("{dir}/{shown}"), {"old.ini"}},
    {"ConvertFromANameThatIsNotUtf8", {}, true, {"convert", "olds/{name}", "new.ini"}, "",
     unrepresentable("{dir}/olds/{shown}"), {"olds", "olds/{name}"}},
    {"PreviewOutputThatIsNotUtf8", {text("color.ini", kGood)}, false, {"preview", "color.ini", "-o", "{name}"}, "",
     unrepresentable("{dir}/{shown}"), {"color.ini"}},
    {"NormalizeOutputThatIsNotUtf8", {text("color.ini", kLoose)}, false,
     {"normalize", "color.ini", "--output", "{name}"}, "", unrepresentable("{dir}/{shown}"), {"color.ini"}},
    {"NormalizeNamesTheFileAndGoesOn", {text("a.ini", kLoose)}, true, {"normalize", "olds/{name}", "a.ini"},
     saved("a.ini"), unrepresentable("{dir}/olds/{shown}"), {"a.ini", "olds", "olds/{name}"}},
    {"PreviewToDirNamesTheFileAndGoesOn", {text("a.ini", kGood)}, true, {"preview", "--to-dir", "pages", "olds/{name}", "a.ini"},
     "", unrepresentable("{dir}/olds/{shown}"), {"a.ini", "olds", "olds/{name}", "pages", "pages/a.html"}},
    {"ToDirThatIsNotUtf8", {text("old.ini", kOld)}, false, {"convert", "--to-dir", "{name}", "old.ini"}, "",
     unrepresentable("{dir}/{shown}"), {"old.ini"}},
    // The folder's other files are converted; the one it cannot name is named and skipped.
    {"AFolderEntryThatIsNotUtf8IsSkippedByName", {text("olds/a.ini", kOld)}, true,
     {"convert", "--to-dir", "new", "olds"}, converted("new/a.ini"), unrepresentable("{dir}/olds/{shown}"),
     {"new", "new/a.ini", "olds", "olds/a.ini", "olds/{name}"}},
    {"AGalleryEntryThatIsNotUtf8IsSkippedByName", {}, true, {"gallery", "olds", "-o", "page.html"},
     "{dir}/page.html\n", unrepresentable("{dir}/olds/{shown}"), {"olds", "olds/{name}", "page.html"}},
};
INSTANTIATE_TEST_SUITE_P(Names, NotUtf8, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return info.param.name; });

// An .ini entry of a folder that is no file is named too, not passed over.
struct NotAFileCase {
    std::string name;
    friend void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.name; }
    Entry scheme;           // the folder's one file, which the command reads
    QStringList arguments;
    QString out;
    QString refusal;        // what follows each skipped entry's path
};

// Puts entries that end in .ini but cannot be read as files beside one real scheme, and expects
// the command to handle the scheme and name the rest.
class NotAFile : public ::testing::TestWithParam<NotAFileCase> {};

TEST_P(NotAFile, AFolderEntryThatIsNoFileIsNamedAndMakesTheExitOne)
{
    const NotAFileCase& c = GetParam();
    ProgramFolder work;
    create(work.path(), c.scheme);
    // The folder is followed by a link to nothing, a link to itself and a named pipe. All four
    // have the ending that the command looks for, so it has to look at what they are.
    create(work.path(), folder("olds/sub.ini"));
    create(work.path(), link("olds/gone.ini", "nowhere.ini"));
    create(work.path(), link("olds/loop.ini", "loop.ini"));
    // Opening a named pipe for reading waits until something writes to it. A program that tried
    // would never end, and finish() sets no time limit.
    ASSERT_EQ(::mkfifo(QFile::encodeName(work.file(QStringLiteral("olds/fifo.ini"))).constData(), 0644), 0)
        << std::strerror(errno);
    const QString dir = realPath(work.path());

    const ProcessRun run = runProgram(work.path(), c.arguments);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(run.out).toStdString(), inDir(c.out, dir).toStdString());
    QString skipped;
    // In name order, which is the order in which the program is expected to report them, and not
    // the order in which they were made.
    for (const char* name : {"fifo.ini", "gone.ini", "loop.ini", "sub.ini"})
        skipped += QStringLiteral("{dir}/olds/") + QString::fromLatin1(name) + QStringLiteral("\n\n") + c.refusal + u'\n';
    EXPECT_EQ(QString::fromUtf8(run.err).toStdString(), inDir(skipped, dir).toStdString());
    // These matter to the conversion, whose target is "new". The gallery case has no such folder,
    // so there they hold by themselves.
    for (const char* name : {"new/fifo.ini", "new/gone.ini", "new/loop.ini", "new/sub.ini"})
        expectEntry(work.path(), absent(QString::fromLatin1(name)));
}

const std::vector<NotAFileCase> kNotAFileCases = {
    {"Convert", text("olds/b.ini", kOld), {"convert", "--to-dir", "new", "olds"}, converted("new/b.ini"),
     QStringLiteral("通常のファイルではないため、変換しませんでした。")},
    {"Gallery", text("olds/b.ini", kGood), {"gallery", "olds", "--output", "page.html"}, "{dir}/page.html\n",
     QStringLiteral("通常のファイルではないため、ギャラリーに載せませんでした。")},
};
INSTANTIATE_TEST_SUITE_P(Entries, NotAFile, ::testing::ValuesIn(kNotAFileCases),
                         [](const auto& info) { return info.param.name; });
#endif

// ---------------------------------------------------------------------------
// A destination the system will not let us write.

#if defined(__linux__) || defined(Q_OS_WIN)
#ifdef Q_OS_WIN
// Makes a folder refuse new files: its permissions do that on Windows, its
// read-only attribute does not.
class LockedFolder {
public:
    explicit LockedFolder(const QString& path) : m_path(path) {}

    // Empty when the folder is locked; otherwise why it could not be.
    QString lock()
    {
        m_lock = std::make_unique<test::NoNewFiles>(m_path);
        // An empty text means success, so a caller can show the reason directly when it skips the
        // test.
        return m_lock->isSet() ? QString() : QString::fromStdString(m_lock->failure());
    }

private:
    QString m_path;
    // Holds the lock for as long as this object lives, so the object has to stay in scope until
    // the program has run.
    std::unique_ptr<test::NoNewFiles> m_lock;
};
#else
// Makes a folder refuse new files and replacements. Root ignores file modes,
// so there the folder is made immutable or covered by a read-only mount.
class LockedFolder {
public:
    // Kept as encoded bytes, the form in which the system calls below take a path.
    explicit LockedFolder(const QString& path) : m_path(QFile::encodeName(path)) {}
    // Not to be copied: the destructor unlocks the folder, and a copy that went out of scope would
    // do so while the original is still in use.
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    // Undoes what lock() did. The flag and the mount go first: an immutable folder refuses a
    // change of its mode, and with the mount still in place chmod() would reach the mounted folder
    // and not the one below. The tests declare this object after the work folder, so it is
    // destroyed before it.
    ~LockedFolder()
    {
        if (m_immutable)
            setImmutable(false);
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
        ::chmod(m_path.constData(), 0755);
    }

    // Empty when the folder is locked; otherwise why it could not be.
    QString lock()
    {
        // Three ways are tried, from the simplest to the one that needs the most rights, and each
        // counts only when a real attempt to write fails afterwards. The reasons of those that did
        // not work are collected and returned together.
        QStringList tried;
        // chmod() also succeeds for root, whom the mode does not stop, so its result alone proves
        // nothing.
        if (::chmod(m_path.constData(), 0555) == 0 && refusesWrites())
            return {};
        tried << QStringLiteral("mode 0555 does not stop this user");
        if (setImmutable(true)) {
            // Noted before the flag is tested, so that the destructor clears it even when it turns
            // out not to stop writes.
            m_immutable = true;
            if (refusesWrites())
                return {};
            tried << QStringLiteral("the immutable flag does not stop writes");
        } else {
            // Relies on setImmutable() having kept errno from the call that failed.
            tried << QStringLiteral("chattr +i: ") + QString::fromLocal8Bit(std::strerror(errno));
        }
        if (mountReadOnlyCopy()) {
            if (refusesWrites())
                return {};
            tried << QStringLiteral("a read-only mount does not stop writes");
        } else {
            tried << QStringLiteral("read-only mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        }
        // Not empty when control arrives here, since each of the three ways has added its reason.
        // The caller takes a text that is not empty as "not locked".
        return tried.join(QStringLiteral("; "));
    }

private:
    bool refusesWrites() const
    {
        // Tries to create a file instead of reading the permissions, which would not show what
        // root or a mount option changes.
        QFile probe(QFile::decodeName(m_path) + QStringLiteral("/.probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.close();
        // The probe has to go again: the tests list what the folder contains.
        probe.remove();
        return false;
    }

    bool setImmutable(bool on) const
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        // The flags are read first and a single bit is changed, because the second call sets all
        // of them at once and would clear the others.
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        // close() may set errno itself, and lock() reports the reason of the failed ioctl() after
        // this function has returned.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return done;
    }

    // A fresh file system over the folder holding copies of its files, then
    // made read-only.
    bool mountReadOnlyCopy()
    {
        const QString path = QFile::decodeName(m_path);
        std::vector<std::pair<QString, QByteArray>> files;
        // Read before the mount, which hides the folder's own files. Subfolders are left out; the
        // cases put files directly into the locked folder.
        for (const QString& name : QDir(path).entryList(QDir::Files))
            files.emplace_back(name, readBytes(path + u'/' + name));
        if (::mount("tinctora-test", m_path.constData(), "tmpfs", 0, "size=1m,mode=0755") != 0)
            return false;
        // Set as soon as the first mount stands, so that the destructor removes it even if the
        // step to read-only fails.
        m_mounted = true;
        for (const auto& [name, content] : files)
            writeBytes(path + u'/' + name, content);
        // A second step, because the fresh file system has to be writable while the copies go in.
        // No other call follows, so errno is still that of mount() when lock() reads it.
        return ::mount("tinctora-test", m_path.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    QByteArray m_path;
    bool m_immutable = false;
    bool m_mounted = false;
};
#endif

// Uses CliCase with another meaning for err: the beginning of the message, up to the system's
// reason. The locked folder of each case is named "locked".
class Unwritable : public ::testing::TestWithParam<CliCase> {};

// The system's reason varies with the way the folder was locked: the text is
// checked up to it. No success message may follow a failed write.
TEST_P(Unwritable, ReportsTheFailureAndKeepsTheOldFiles)
{
    const CliCase& c = GetParam();
    ProgramFolder work;
    for (const Entry& entry : c.given)
        create(work.path(), entry);
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString dir = realPath(work.path());
    // Locked after the files have been made, since nothing could be created in the folder
    // afterwards. The lock lasts to the end of the test, so the files are also checked under it.
    LockedFolder locked(work.file(QStringLiteral("locked")));
    if (const QString why = locked.lock(); !why.isEmpty())
        GTEST_SKIP() << "cannot make a folder unwritable here: " << why.toStdString();

    const ProcessRun run = runProgram(work.path(), inDir(c.arguments, dir));

    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(QString::fromUtf8(run.out).toStdString(), inDir(c.out, dir).toStdString());
    const QString err = QString::fromUtf8(run.err);
    const QString expected = inDir(c.err, dir);
    EXPECT_TRUE(err.startsWith(expected)) << err.toStdString() << "\ndoes not start with\n" << expected.toStdString();
    EXPECT_GT(err.size(), expected.size()) << "no reason given";
    EXPECT_TRUE(err.endsWith(u'\n'));
    // The expected text stops in the middle of its last line, so one more line break means that
    // the reason fills the rest of that line and nothing follows it.
    EXPECT_EQ(err.count(u'\n'), expected.count(u'\n') + 1) << err.toStdString();
    for (const Entry& entry : c.expected)
        expectEntry(work.path(), entry);
}

QString writeFailure(const QString& file)
{
    // Ends right behind the label of the reason, without a line break, as the test above needs it.
    return QStringLiteral("{dir}/") + file + QStringLiteral("\n\nファイルに書き込めませんでした。\n理由: ");
}

// Both ways of naming a destination are tried for conversions and pages: a file, and a folder for
// several. The old scheme lies outside the locked folder, so reading it works and the failure is
// that of the write.
const std::vector<CliCase> kUnwritableCases = {
    {"ConvertToANewFile", {text("old.ini", kOld), folder("locked")}, {"convert", "old.ini", "locked/new.ini"}, 1, "",
     writeFailure("locked/new.ini"), {absent("locked/new.ini"), text("old.ini", kOld)}},
    {"ConvertABatch", {text("old.ini", kOld), folder("locked")}, {"convert", "--to-dir", "locked", "old.ini"}, 1, "",
     writeFailure("locked/old.ini"), {absent("locked/old.ini")}},
    {"NormalizeToAnOutput", {text("color.ini", kLoose), folder("locked")},
     {"normalize", "color.ini", "--output", "locked/out.ini"}, 1, "", writeFailure("locked/out.ini"),
     {absent("locked/out.ini")}},
    {"PreviewToAPage", {text("color.ini", kGood), folder("locked")},
     {"preview", "color.ini", "--output", "locked/page.html"}, 1, "", writeFailure("locked/page.html"),
     {absent("locked/page.html")}},
    {"PreviewABatch", {text("color.ini", kGood), folder("locked")}, {"preview", "--to-dir", "locked", "color.ini"}, 1,
     "", writeFailure("locked/color.html"), {absent("locked/color.html")}},
};
INSTANTIATE_TEST_SUITE_P(Destination, Unwritable, ::testing::ValuesIn(kUnwritableCases), caseName);

// A file that may be written in a folder that takes no new file: it is
// rewritten where it is, and nothing else appears in the folder.
class InALockedFolder : public ::testing::TestWithParam<CliCase> {};

// The counterpart of the test above: the file exists before the folder is locked, so it can be
// opened and rewritten although nothing can be put beside it. Here the messages are compared in
// full.
TEST_P(InALockedFolder, AFileIsRewrittenInPlace)
{
    const CliCase& c = GetParam();
    ProgramFolder work;
    for (const Entry& entry : c.given)
        create(work.path(), entry);
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString dir = realPath(work.path());
    LockedFolder locked(work.file(QStringLiteral("locked")));
    if (const QString why = locked.lock(); !why.isEmpty())
        GTEST_SKIP() << "cannot make a folder unwritable here: " << why.toStdString();

    const ProcessRun run = runProgram(work.path(), inDir(c.arguments, dir));

    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(run.out).toStdString(), inDir(c.out, dir).toStdString());
    EXPECT_EQ(QString::fromUtf8(run.err).toStdString(), inDir(c.err, dir).toStdString());
    for (const Entry& entry : c.expected)
        expectEntry(work.path(), entry);
    // Hidden entries are listed too, so a temporary file or a copy left in the folder would show.
    // The first entry of expected gives the one name allowed, so a case has to begin with the file
    // in the locked folder, and that folder must hold no other.
    EXPECT_EQ(QDir(work.file(QStringLiteral("locked"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(c.expected.front().name).fileName()});
}

const std::vector<CliCase> kLockedFolderCases = {
    {"ConvertOverAnExistingFile", {text("old.ini", kOld), text("locked/new.ini", "keep\n")},
     {"convert", "--force", "old.ini", "locked/new.ini"}, 0, converted("locked/new.ini"), "",
     {text("locked/new.ini", kNew)}},
    {"NormalizeInPlace", {text("locked/color.ini", kLoose)}, {"normalize", "locked/color.ini"}, 0,
     saved("locked/color.ini"), "", {text("locked/color.ini", kTidy)}},
};
INSTANTIATE_TEST_SUITE_P(Destination, InALockedFolder, ::testing::ValuesIn(kLockedFolderCases), caseName);

// /dev/full takes no byte: each write fails as on a full disk. The program has to notice this
// although it had nothing else to complain about.
TEST(CliStandardOutput, AFullDeviceIsAFailure)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full on this system";
    ProgramFolder work;
    create(work.path(), text("color.ini", kGood));
    // Commands that print what they were asked for on standard output: a page, the result of a
    // check, the help and the version, the last two in both forms. For these a lost output is a
    // lost result.
    for (const QStringList& arguments :
         {QStringList{"preview", "color.ini"}, QStringList{"check", "color.ini"}, QStringList{"--help"},
          QStringList{"convert", "-h"}, QStringList{"--version"}, QStringList{"-V"}}) {
        // The full device is given as the file for standard output; standard error stays a pipe,
        // so the message can be compared.
        const ProcessRun run = runProgram(work.path(), arguments, QStringLiteral("/dev/full"));
        EXPECT_EQ(run.exitCode, 1) << arguments.join(u' ').toStdString();
        EXPECT_EQ(QString::fromUtf8(run.err).toStdString(),
                  QStringLiteral("標準出力に書き出せませんでした。\n理由: ディスクの空き容量が足りません。\n").toStdString());
    }
}

// An output named /dev/stdout (the shell's "> out" or ">> log") holds what a
// command writes to a file of its own and nothing else: the command's report
// of what it wrote goes to standard error then.
TEST(CliStandardOutput, AsTheOutputHoldsTheWrittenFileAlone)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "no /dev/stdout on Windows";
#else
    if (!QFileInfo::exists(QStringLiteral("/dev/stdout")))
        GTEST_SKIP() << "no /dev/stdout on this system";
    ProgramFolder work;
    create(work.path(), text("color.ini", kGood));
    const QStringList commands[] = {
        {"normalize", "color.ini", "--output", "OUT"},
        {"preview", "color.ini", "--output", "OUT"},
        {"render", "color.ini", "--output", "OUT"},
        {"derive", "--light", "color.ini", "--output", "OUT"},
        {"check", "--contrast", "--fix", "--min", "7", "color.ini", "--output", "OUT"},
    };
    for (const QStringList& command : commands) {
        // Names the command in the failures of this pass; without it they could not be told apart
        // within the loop.
        SCOPED_TRACE(command.join(u' ').toStdString());
        QStringList toFile = command, toStdout = command;
        toFile.replace(toFile.indexOf(QStringLiteral("OUT")), work.file(QStringLiteral("out.bin")));
        toStdout.replace(toStdout.indexOf(QStringLiteral("OUT")), QStringLiteral("/dev/stdout"));
        // The run to an ordinary file comes first and sets the standard: its bytes, exit code and
        // messages are what the run to standard output is compared with.
        const ProcessRun file = runProgram(work.path(), toFile);
        const QByteArray expected = readBytes(work.file(QStringLiteral("out.bin")));
        // Ends the test when nothing was written; otherwise two empty results would agree.
        ASSERT_FALSE(expected.isEmpty()) << file.err.toStdString();
        // A log the shell opened to append to: its line stays before the file.
        const QString log = work.file(QStringLiteral("log"));
        test::writeBytes(log, "earlier line\n");
        // Started by hand, because runProgram() truncates the file it redirects to, and this test
        // is about a file opened to append. The data folder is set as it is there.
        QProcess process;
        process.setWorkingDirectory(work.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), work.path() + QStringLiteral("/user-data"));
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(log, QIODevice::Append);
        process.start(QStringLiteral(TINCTORA_CLI_PATH), toStdout);
        const ProcessRun run = finish(process);
        EXPECT_EQ(run.exitCode, file.exitCode);
        // Compared as bytes, since one of the outputs is a picture. The line that was there before
        // has to stand in front, and no message may be mixed in with the file.
        EXPECT_EQ(readBytes(log), QByteArray("earlier line\n") + expected);
        // What the run to a file said on standard output, said on standard error.
        EXPECT_EQ(QString::fromUtf8(run.err).replace(QStringLiteral("/dev/stdout"), QStringLiteral("OUT")),
                  QString::fromUtf8(file.err + file.out).replace(work.file(QStringLiteral("out.bin")), QStringLiteral("OUT")));
        // The next command starts without the files of this one, so an output it failed to write
        // cannot be mistaken for the old one.
        QFile::remove(log);
        QFile::remove(work.file(QStringLiteral("out.bin")));
    }
#endif
}

// A message lost on its way is a failure too; a usage error stays one.
TEST(CliStandardError, AFullDeviceIsAFailure)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full on this system";
    // The file is loose and has a copy beside it, so that normalize has both something to save and
    // something to say on standard error.
    ProgramFolder work;
    create(work.path(), text("a.ini", kLoose));
    create(work.path(), copyOf("a.ini.tinctora-backup", "old"));
    const QString full = QStringLiteral("/dev/full");

    const ProcessRun normalized = runProgram(work.path(), {"normalize", "a.ini"}, {}, full);
    // The file was saved, and the report on standard output arrived, as the next checks show. The
    // message about the copy was lost, and that alone makes the exit code 1.
    EXPECT_EQ(normalized.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(normalized.out).toStdString(), inDir(saved("a.ini"), realPath(work.path())).toStdString());
    expectEntry(work.path(), text("a.ini", kTidy));

    // The normalized file is another file: the copy is of the one it replaced.
    create(work.path(), copyOf("a.ini.tinctora-backup-2", "old"));
    // check accepts this file, so the code would be 0 if the message about the copy had come
    // through.
    EXPECT_EQ(runProgram(work.path(), {"check", "a.ini"}, {}, full).exitCode, 1);
    // The wrong option keeps its own exit code: 2 is not lowered to the 1 of a lost message.
    EXPECT_EQ(runProgram(work.path(), {"check", "--bogus", "a.ini"}, {}, full).exitCode, 2);
}
#endif

// Reading takes a few times a file's size in memory: a file far beyond any
// scheme is refused before a byte of it is read, by every command.
TEST(CliLimits, AFileOverTheSizeLimitIsRefusedBeforeItIsRead)
{
    ProgramFolder work;
    QFile huge(work.file(QStringLiteral("huge.ini")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // One byte over the limit of 64 MiB: 64 * 1024 * 1024 is 67108864, and the file has 67108865,
    // the two numbers in the message below.
    ASSERT_TRUE(huge.resize(64 * 1024 * 1024 + 1));  // sparse: takes no space
    huge.close();
    // Built by hand instead of with the "{dir}" marker: the path is followed by the message in
    // which both numbers are written out in bytes.
    const QString refusal = QDir::toNativeSeparators(realPath(work.path()) + QStringLiteral("/huge.ini")) +
                            QStringLiteral("\n\nファイルが大きすぎるため、読み込みませんでした。\n"
                                           "ファイルのサイズ: 67108865バイト\n"
                                           "読み込めるサイズの上限: 67108864バイト(64MiB)\n");
    const ProcessRun checked = runProgram(work.path(), {"check", "huge.ini"});
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_TRUE(checked.out.isEmpty()) << checked.out.toStdString();
    EXPECT_EQ(QString::fromUtf8(checked.err).toStdString(), refusal.toStdString());
    // Two more commands that read a scheme give the same message, word for word, although one of
    // them takes old schemes and the other new ones.
    for (const QStringList& arguments :
         {QStringList{"convert", "huge.ini", "new.ini"}, QStringList{"normalize", "huge.ini"}}) {
        const ProcessRun run = runProgram(work.path(), arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments.join(u' ').toStdString();
        EXPECT_EQ(QString::fromUtf8(run.err).toStdString(), refusal.toStdString());
    }
    // convert was refused before it made its destination.
    EXPECT_FALSE(QFileInfo::exists(work.file(QStringLiteral("new.ini"))));
}

// ---------------------------------------------------------------------------
// The same bytes and texts as the window, for the same document.

struct WindowCase {
    std::string name;
    friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }
    QString text;  // UTF-8 with "\n" for CR LF; empty: the shipped color.ini
    QByteArray document() const
    {
        // The shipped file is taken as it lies on disk; a text goes through cp932Lines() and gets
        // its CR LF there.
        return text.isEmpty() ? readBytes(test::shippedFile(QStringLiteral("color.ini"))) : cp932Lines(text);
    }
};

// Compares the tool with the window on one document. The window works in the folder program and
// the tool in work, so neither sees a file that the other has written.
class SameAsTheWindow : public ::testing::TestWithParam<WindowCase> {
protected:
    // A window started in a program folder that holds the document as color.ini.
    void startWindow(const QByteArray& document)
    {
        const QString catalogue = QStringLiteral("color.txt");
        ASSERT_TRUE(QFile::copy(test::shippedFile(catalogue), program.file(catalogue)));
        program.write(QStringLiteral("color.ini"), document);
        window = std::make_unique<Form1>(platform, program.path());
        window->Form_Load();
        // The document has to load without a message box, or there is no window state to compare
        // with. The text of the first box is streamed only when the check fails, so front() is not
        // called on an empty list.
        ASSERT_TRUE(platform.boxes.empty()) << platform.boxes.front().text.toStdString();
    }

    ProgramFolder program;
    ProgramFolder work;
    test::ScriptedPlatform platform;
    // Declared last and therefore destroyed first, while the platform and the folder it was
    // created with still exist.
    std::unique_ptr<Form1> window;
};

// Takes the page that the window wrote when it started as the standard and compares it, byte for
// byte, with the page on standard output and with the one in a file.
TEST_P(SameAsTheWindow, PreviewWritesThePageOfTheWindow)
{
    startWindow(GetParam().document());
    const QByteArray page = readBytes(window->previewPagePath());
    // Without this check, a window that wrote nothing and a tool that wrote nothing would agree.
    ASSERT_FALSE(page.isEmpty());
    work.write(QStringLiteral("scheme.ini"), GetParam().document());

    const ProcessRun toStdout = runProgram(work.path(), {"preview", "scheme.ini"});
    EXPECT_EQ(toStdout.exitCode, 0);
    EXPECT_TRUE(toStdout.err.isEmpty()) << toStdout.err.toStdString();
    expectSameBytes(toStdout.out, page, QStringLiteral("standard output"));

    const ProcessRun toFile = runProgram(work.path(), {"preview", "scheme.ini", "--output", "page.html"});
    EXPECT_EQ(toFile.exitCode, 0);
    // With an output file nothing is printed: the page goes to the file, and preview reports no
    // success.
    EXPECT_TRUE(toFile.out.isEmpty());
    expectSameBytes(readBytes(work.file(QStringLiteral("page.html"))), page, QStringLiteral("page.html"));
}

// The window saves its color.ini, the tool rewrites its copy of the same document in place, and
// the two files must have the same bytes.
TEST_P(SameAsTheWindow, NormalizeWritesWhatTheWindowSaves)
{
    startWindow(GetParam().document());
    ASSERT_TRUE(window->SaveColorIni());
    work.write(QStringLiteral("scheme.ini"), GetParam().document());

    const ProcessRun run = runProgram(work.path(), {"normalize", "scheme.ini"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    expectSameBytes(readBytes(work.file(QStringLiteral("scheme.ini"))),
                    readBytes(program.file(QStringLiteral("color.ini"))), QStringLiteral("scheme.ini"));
}

// The page must not depend on where a scheme lies or how many are written. The second one is in a
// subfolder, but its page goes directly into "pages" under the file's own name.
TEST_P(SameAsTheWindow, PreviewToDirWritesThePageOfTheWindowForEachScheme)
{
    startWindow(GetParam().document());
    const QByteArray page = readBytes(window->previewPagePath());
    ASSERT_FALSE(page.isEmpty());
    work.write(QStringLiteral("scheme.ini"), GetParam().document());
    ASSERT_TRUE(QDir().mkpath(work.file(QStringLiteral("sub"))));
    work.write(QStringLiteral("sub/other.ini"), GetParam().document());

    const ProcessRun run = runProgram(work.path(), {"preview", "--to-dir", "pages", "scheme.ini", "sub/other.ini"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    for (const QString& name : {QStringLiteral("pages/scheme.html"), QStringLiteral("pages/other.html")})
        expectSameBytes(readBytes(work.file(name)), page, name);
}

// Both files hold the same document, so one saved file from the window serves for both. It shows
// that the first file leaves nothing behind that changes the second.
TEST_P(SameAsTheWindow, NormalizeOfManyFilesWritesWhatTheWindowSavesForEach)
{
    startWindow(GetParam().document());
    ASSERT_TRUE(window->SaveColorIni());
    const QByteArray saved = readBytes(program.file(QStringLiteral("color.ini")));
    for (const QString& name : {QStringLiteral("a.ini"), QStringLiteral("b.ini")})
        work.write(name, GetParam().document());

    const ProcessRun run = runProgram(work.path(), {"normalize", "a.ini", "b.ini"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const QString& name : {QStringLiteral("a.ini"), QStringLiteral("b.ini")})
        expectSameBytes(readBytes(work.file(name)), saved, name);
}

// The empty text in the first row selects the shipped color.ini. The second row is written out and
// contains what loading, looking up colours and saving treat in a special way.
const std::vector<WindowCase> kWindowCases = {
    {"ShippedScheme", {}},
    // The longer key first: the lookup stops at it for both ID labels. Lower-case
    // digits, a value of the wrong length, loose spaces and a comment naming a key.
    {"LookupQuirks", kHeader + QStringLiteral(
                                   "// RES_BG = 0xF0F0\n"
                                   "RES_BG=0xF00F\n"
                                   "RES_ID_HEAD_2 = 0xF123\n"
                                   "RES_ID_HEAD = 0xF456\n"
                                   "  RES_TEXT = 0x fabc\n"
                                   "MENU_BG = 0xFFFF00FF\n"
                                   "//  two  spaces\n")},
};
INSTANTIATE_TEST_SUITE_P(Documents, SameAsTheWindow, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return info.param.name; });

// check prints the window's own warning box, plus the line it stopped at, on
// standard error like the other commands' refusals.
struct WarningCase {
    // The box is taken from the window while the test runs, so a case holds just the file and what
    // the terminal adds to it.
    std::string name;
    friend void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }
    QString text;     // UTF-8 with "\n" for CR LF, unless bytes are given
    // Used instead of text when it is not empty, for a file that no text can describe.
    QByteArray bytes;
    QString note;     // what the terminal adds below the box text
};

class CheckShowsTheWindowsWarning : public ::testing::TestWithParam<WarningCase> {};

// Lets the window and check read the same file and compares the box of the one with standard error
// of the other. The program folder has no color.ini, so the window asks for a file and gets this
// one.
TEST_P(CheckShowsTheWindowsWarning, ForTheSameFile)
{
    const WarningCase& c = GetParam();
    ProgramFolder program;
    ProgramFolder work;
    const QString path = work.write(QStringLiteral("scheme.ini"), c.bytes.isEmpty() ? cp932Lines(c.text) : c.bytes);
    test::ScriptedPlatform platform;
    // Without a color.ini the window starts with the open dialog; it picks the file.
    platform.openAnswers = {path};
    Form1 window(platform, program.path());
    window.Form_Load();
    // Exactly one box: with none there is nothing to compare, and a second would be a message that
    // the tool does not print. ASSERT, because the next line reads the first one.
    ASSERT_EQ(platform.boxes.size(), 1u);
    QString box = platform.boxes[0].text;
    // The box text separates its lines with CR LF, the terminal with LF alone. This is the only
    // difference that is evened out.
    box.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    // The same absolute path that the window was given, so the path within both messages is the
    // same.
    const ProcessRun run = runProgram(work.path(), {"check", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // The box text has no line break at its end, so one is added before the note.
    EXPECT_EQ(QString::fromUtf8(run.err).toStdString(), (box + u'\n' + c.note).toStdString());
}

const std::vector<WarningCase> kWarningCases = {
    {"Header", QStringLiteral("RES_BG = 0xF00F\n"), {}, lineNote(1)},
    {"Format", kGood + QStringLiteral("RES_TEXT 0xFFFF\n"), {}, lineNote(3)},
    {"Encoding", {}, QByteArray("RES_BG = 0xF00F\r\n\x80\r\n"), {}},
};
INSTANTIATE_TEST_SUITE_P(Files, CheckShowsTheWindowsWarning, ::testing::ValuesIn(kWarningCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tinctora
