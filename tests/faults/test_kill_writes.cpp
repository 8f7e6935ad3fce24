// Every write of a scheme, stopped at each system call of its path, leaves
// the old bytes, the new bytes, or the old bytes in the named copy beside the
// file; and once the next write of the file has run, nothing of the stopped
// one but that copy. Stopped means killed (in a child process: this program
// run again with --child), or the call failing with an error, after which
// the write must say so and leave the old bytes.
//
// The writers: the files layer itself (a whole file, and an output in
// pieces), the tool's normalize, convert and gallery (whose page is written
// in pieces as its pictures are drawn), and the window's start-up (which
// writes the preview page) and save. The paths: a file replaced by a new one,
// and a file with a second name, rewritten in place. On Linux the same runs are made with the nameless new files turned
// off, as on a file system without them, and the real tool is killed at
// every file system call by strace where strace can trace.
#include "faultfixture.h"

#include "cli/cli.h"
#include "files/fileio.h"
#include "files/textfile.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tinctora {
namespace {

using test::cp932Lines;
using test::readBytes;

// ---- the writers and what they write

enum class Writer { Library, Pieces, Normalize, Convert, Gallery, Window };
enum class Route { Replace, InPlace };

using test::kHeader;
// Loose lines, as a user types them: normalised, each is shorter.
const QString kLoose = kHeader + QStringLiteral("  RES_BG   =   0xF00F  \n//  コメント  \n RES_TEXT  =  0xFFFF \n");
const QString kTidy = kHeader + QStringLiteral("RES_BG = 0xF00F\n//  コメント  \nRES_TEXT = 0xFFFF\n");
const QString kOld071 = QStringLiteral("// old\n// old\nRES_BG=0xFF203040\nRES_TEXT=0xFFFFFFFF\n");
const QString kConverted =
    kHeader + QStringLiteral("// 例：青=0xFF00, 赤=0xF00F\nRES_BG = 0xF234\nRES_TEXT = 0xFFFF\n");
// The library's own write: a longer text over a shorter one.
const QString kShort = kHeader + QStringLiteral("RES_BG = 0xF00F\n");
const QString kLong = kHeader + QStringLiteral("RES_BG = 0xF123\n").repeated(40);

struct Scenario {
    const char* name;
    Writer writer;
    Route route;
};

QByteArray oldBytes(Writer writer)
{
    switch (writer) {
    case Writer::Library:
    case Writer::Pieces:
    case Writer::Gallery:
        return cp932Lines(kShort);
    case Writer::Convert:
        return cp932Lines(kTidy);
    case Writer::Normalize:
    case Writer::Window:
        break;
    }
    return cp932Lines(kLoose);
}

QString expectedPageIn(const QString& folder)
{
    return test::inFolder(folder, QStringLiteral("expected.html"));
}

QByteArray newBytes(Writer writer, const QString& folder)
{
    switch (writer) {
    case Writer::Library:
    case Writer::Pieces:
        return cp932Lines(kLong);
    case Writer::Gallery:
        return readBytes(expectedPageIn(folder));
    case Writer::Convert:
        return cp932Lines(kConverted);
    case Writer::Normalize:
    case Writer::Window:
        break;
    }
    return cp932Lines(kTidy);
}

std::u16string crLf(QString text)
{
    return text.replace(u'\n', QStringLiteral("\r\n")).toStdU16String();
}

QString schemeIn(const QString& folder)
{
    return test::inFolder(folder, QStringLiteral("color.ini"));
}

// The folder before a run: the scheme with its old bytes, a second name of
// it for the in-place route, and the source of a conversion.
void prepare(const QString& folder, const Scenario& s)
{
    test::writeBytes(schemeIn(folder), oldBytes(s.writer));
    if (s.route == Route::InPlace) {
        const QString other = test::inFolder(folder, QStringLiteral("same.ini"));
#ifdef Q_OS_WIN
        ASSERT_TRUE(CreateHardLinkW(reinterpret_cast<LPCWSTR>(other.utf16()),
                                    reinterpret_cast<LPCWSTR>(schemeIn(folder).utf16()), nullptr));
#else
        ASSERT_EQ(::link(QFile::encodeName(schemeIn(folder)).constData(), QFile::encodeName(other).constData()), 0);
#endif
    }
    if (s.writer == Writer::Convert)
        test::writeBytes(test::inFolder(folder, QStringLiteral("old.ini")), cp932Lines(kOld071));
    if (s.writer == Writer::Gallery) {
        // Two schemes for the page, and the page that an undisturbed run
        // writes of them.
        const QString schemes = test::inFolder(folder, QStringLiteral("schemes"));
        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("schemes")));
        test::writeBytes(test::inFolder(schemes, QStringLiteral("a.ini")), cp932Lines(kTidy));
        test::writeBytes(test::inFolder(schemes, QStringLiteral("b.ini")), cp932Lines(kConverted));
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        ASSERT_EQ(cli::runCli({QStringLiteral("gallery"), schemes, QStringLiteral("-o"), expectedPageIn(folder)}, out, err), 0)
            << err.data().toStdString();
    }
}

// Runs the writer once, in this process; whether it said that it wrote.
bool runWriter(const QString& folder, Writer writer)
{
    switch (writer) {
    case Writer::Library:
        return !writeTextFile(schemeIn(folder), crLf(kLong), WriteTarget::Document).has_value();
    case Writer::Pieces: {
        const QByteArray bytes = cp932Lines(kLong);
        OutputFile output(schemeIn(folder));
        std::optional<FileError> failed = output.open();
        for (qsizetype at = 0; !failed && at < bytes.size(); at += 100)
            failed = output.append(std::string_view(bytes.constData() + at,
                                                    static_cast<std::size_t>(std::min<qsizetype>(100, bytes.size() - at))));
        if (!failed)
            failed = output.commit();
        return !failed;
    }
    case Writer::Gallery: {
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        return cli::runCli({QStringLiteral("gallery"), test::inFolder(folder, QStringLiteral("schemes")),
                            QStringLiteral("-o"), schemeIn(folder)},
                           out, err) == 0;
    }
    case Writer::Normalize:
    case Writer::Convert: {
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        const QStringList arguments =
            writer == Writer::Normalize
                ? QStringList{QStringLiteral("normalize"), schemeIn(folder)}
                : QStringList{QStringLiteral("convert"), QStringLiteral("--force"),
                              test::inFolder(folder, QStringLiteral("old.ini")), schemeIn(folder)};
        return cli::runCli(arguments, out, err) == 0;
    }
    case Writer::Window: {
        test::ScriptedPlatform platform;
        Form1 form(platform, folder);
        form.Form_Load();
        form.MENU_FILE_FILE_Click(1);
        for (const auto& box : platform.boxes) {
            if (box.text.startsWith(QStringLiteral("保存しました。")))
                return true;
        }
        return false;
    }
    }
    return false;
}

// ---- the hook: counts the write path's calls, kills or fails one of them

struct Stop {
    int at = 0;           // the call to stop at, counted from 1; 0: none
    bool kill = false;    // kill the process there, or fail the call
    int code = 0;         // the error the call fails with
    bool noNameless = false;  // as on a file system without nameless files
};

Stop g_stop;
int g_calls = 0;
std::string g_stoppedCall;

[[noreturn]] void killThisProcess()
{
#ifdef Q_OS_WIN
    TerminateProcess(GetCurrentProcess(), 137);
    ExitProcess(137);
#else
    ::raise(SIGKILL);
    ::_exit(137);
#endif
}

int countingHook(const char* call)
{
    if (g_stop.noNameless && std::strcmp(call, "open_tmpfile") == 0)
        return EOPNOTSUPP;
    if (++g_calls != g_stop.at)
        return 0;
    g_stoppedCall = call;
    if (g_stop.kill)
        killThisProcess();
    return g_stop.code;
}

// ---- what a stopped write may leave

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool isPreviewPage(const QByteArray& bytes)
{
    return bytes.startsWith("<html>") && bytes.endsWith("</html>\r\n");
}

// The checks after a stopped write; where names what was stopped.
void expectOldOrNew(const QString& folder, const Scenario& s, const std::string& where)
{
    SCOPED_TRACE(where);
    const QByteArray now = readBytes(schemeIn(folder));
    const QStringList copies = interruptedSaveCopies(schemeIn(folder));
    if (now != oldBytes(s.writer) && now != newBytes(s.writer, folder)) {
        ASSERT_FALSE(copies.isEmpty()) << "neither old nor new bytes, and no copy of the old ones:\n"
                                       << test::fromCp932(now).toStdString();
        EXPECT_EQ(readBytes(copies.constFirst()), oldBytes(s.writer));
    }
    for (const QString& copy : copies)
        EXPECT_EQ(readBytes(copy), oldBytes(s.writer)) << copy.toStdString();
    if (s.route == Route::InPlace) {
        EXPECT_EQ(readBytes(test::inFolder(folder, QStringLiteral("same.ini"))), now) << "the second name lost the file";
    }
    const QString page = test::inFolder(folder, QStringLiteral("preview.html"));
    if (QFileInfo::exists(page)) {
        EXPECT_TRUE(isPreviewPage(readBytes(page))) << "a preview page cut short";
    }
    for (const QString& name : namesIn(folder)) {
        const bool known = name == u"color.ini" || name == u"same.ini" || name == u"old.ini" ||
                           name == u"preview.html" || name == u"user-data" || name.startsWith(u"color.ini.tinctora-backup") ||
                           name == u"schemes" || name == u"expected.html" ||
                           (name.startsWith(u'.') && name.endsWith(u".tinctora-new"));
        EXPECT_TRUE(known) << "left behind: " << name.toStdString();
    }
}

// Where a killed write left neither the old nor the new bytes, the user takes
// the old ones back from the copy it names before the next write (which would
// otherwise read what the killed one left).
void takeBackTheCopy(const QString& folder, const Scenario& s)
{
    const QByteArray now = readBytes(schemeIn(folder));
    const QStringList copies = interruptedSaveCopies(schemeIn(folder));
    if (now == oldBytes(s.writer) || now == newBytes(s.writer, folder) || copies.isEmpty())
        return;
    // Written into the file itself, which keeps its second name.
    QFile file(schemeIn(folder));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(readBytes(copies.constFirst()));
}

// The user's data folder of the writes in folder, where the records of the
// copies of old bytes are kept: one of folder's own (on Windows, the user's).
class DataHome {
public:
    explicit DataHome(const QString& folder) : m_saved(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(test::inFolder(folder, QStringLiteral("user-data"))));
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", m_saved); }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    QByteArray m_saved;
};

// After the next write of the file has run: the new bytes, no scratch file,
// and no record but those of the copies still named.
void expectCleanAfterNextWrite(const QString& folder, const Scenario& s)
{
    EXPECT_EQ(readBytes(schemeIn(folder)), newBytes(s.writer, folder));
    for (const QString& name : namesIn(folder))
        EXPECT_FALSE(name.endsWith(u".tinctora-new")) << "left behind after the next write: " << name.toStdString();
    // On Windows the data folder is the user's, which the test programs that
    // run at once share: its records are not this folder's alone.
#ifndef Q_OS_WIN
    const QStringList records = fileio::copyRecordsOf(schemeIn(folder));
    EXPECT_EQ(records.size(), interruptedSaveCopies(schemeIn(folder)).size())
        << "records left after the next write: " << records.join(u' ').toStdString();
    for (const QString& name : namesIn(userDataFolder() + QStringLiteral("/copies")))
        EXPECT_FALSE(name.endsWith(u".tinctora-new")) << "left behind after the next write: " << name.toStdString();
#endif
}

// ---- the child process

QString childProgram()
{
    return QCoreApplication::applicationFilePath();
}

struct ChildRun {
    bool killed;
    int exitCode;
    QString output;
};

ChildRun runChild(const QString& folder, const Scenario& s, const Stop& stop)
{
    QProcess child;
    QStringList arguments{QStringLiteral("--child"), QString::fromLatin1(s.name), folder,
                          QString::number(stop.kill ? stop.at : 0), stop.noNameless ? QStringLiteral("1") : QStringLiteral("0")};
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(childProgram(), arguments);
    child.waitForFinished(-1);
    const bool killed = child.exitStatus() == QProcess::CrashExit || child.exitCode() == 137;
    return {killed, child.exitCode(), QString::fromLocal8Bit(child.readAll())};
}

const Scenario kScenarios[] = {
    {"library_replace", Writer::Library, Route::Replace},
    {"library_in_place", Writer::Library, Route::InPlace},
    // An output has no in-place route: its other names keep the old bytes.
    {"pieces_replace", Writer::Pieces, Route::Replace},
    {"gallery_replace", Writer::Gallery, Route::Replace},
    {"normalize_replace", Writer::Normalize, Route::Replace},
    {"normalize_in_place", Writer::Normalize, Route::InPlace},
    {"convert_replace", Writer::Convert, Route::Replace},
    {"convert_in_place", Writer::Convert, Route::InPlace},
    {"window_replace", Writer::Window, Route::Replace},
    {"window_in_place", Writer::Window, Route::InPlace},
};

const Scenario* scenarioNamed(const QString& name)
{
    for (const Scenario& s : kScenarios) {
        if (name == QLatin1String(s.name))
            return &s;
    }
    return nullptr;
}

// The most calls any of the writes makes; a loop that gets this far has lost its way.
constexpr int kMostCalls = 200;

struct Variant {
    Scenario scenario;
    bool noNameless;
};

void PrintTo(const Variant& v, std::ostream* os)
{
    *os << v.scenario.name << (v.noNameless ? " without nameless files" : "");
}

std::string variantName(const ::testing::TestParamInfo<Variant>& info)
{
    return std::string(info.param.scenario.name) + (info.param.noNameless ? "_named_scratch" : "");
}

class KilledWrite : public ::testing::TestWithParam<Variant> {};

TEST_P(KilledWrite, LeavesOldOrNewBytesAtEveryCall)
{
    const Scenario& s = GetParam().scenario;
    int at = 1;
    for (; at <= kMostCalls; ++at) {
        test::ProgramFolder folder;
        const DataHome data(folder.path());
        prepare(folder.path(), s);
        if (HasFatalFailure())
            return;
        SCOPED_TRACE("killed at call " + std::to_string(at));
        const ChildRun run = runChild(folder.path(), s, Stop{at, true, 0, GetParam().noNameless});
        if (!run.killed) {
            // Fewer calls than at: the write ran to its end.
            ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
            expectCleanAfterNextWrite(folder.path(), s);
            break;
        }
        expectOldOrNew(folder.path(), s, "after the kill");
        takeBackTheCopy(folder.path(), s);
        const ChildRun next = runChild(folder.path(), s, Stop{});
        ASSERT_FALSE(next.killed);
        EXPECT_EQ(next.exitCode, 0) << next.output.toStdString();
        expectCleanAfterNextWrite(folder.path(), s);
        if (HasFailure())
            return;
    }
    EXPECT_LE(at, kMostCalls);
    // A write that makes a new file, syncs it and renames it has at least these calls.
    EXPECT_GE(at, 5) << "the hook saw too few calls: is it in the write path?";
}

class FailedCall : public ::testing::TestWithParam<Variant> {};

// In this process: each call of the path fails once, with an error the
// system can give; the write says so and leaves the old bytes, or it finds
// its way round the failure and writes the new ones.
TEST_P(FailedCall, IsReportedAndLeavesTheOldBytes)
{
    const Scenario& s = GetParam().scenario;
    for (const int code : {EIO, ENOSPC}) {
        int at = 1;
        for (; at <= kMostCalls; ++at) {
            test::ProgramFolder folder;
            const DataHome data(folder.path());
            prepare(folder.path(), s);
            if (HasFatalFailure())
                return;
            g_stop = Stop{at, false, code, GetParam().noNameless};
            g_calls = 0;
            g_stoppedCall.clear();
            fileio::setSystemCallHook(countingHook);
            const bool wrote = runWriter(folder.path(), s.writer);
            fileio::setSystemCallHook(nullptr);
            const std::string where = "call " + std::to_string(at) + " (" + g_stoppedCall + ") failing with " +
                                      std::strerror(code);
            SCOPED_TRACE(where);
            const QByteArray now = readBytes(schemeIn(folder.path()));
            if (wrote) {
                EXPECT_EQ(now, newBytes(s.writer, folder.path())) << "said it wrote";
            } else {
                EXPECT_EQ(now, oldBytes(s.writer)) << "said it did not write";
            }
            // The copy of the old bytes outlives a write only when removing it failed.
            if (g_stoppedCall != "unlink" && g_stoppedCall != "DeleteFileW") {
                EXPECT_TRUE(interruptedSaveCopies(schemeIn(folder.path())).isEmpty());
            }
            for (const QString& name : namesIn(folder.path()))
                EXPECT_FALSE(name.endsWith(u".tinctora-new")) << "left behind: " << name.toStdString();
            if (g_calls < at)
                break;
            if (HasFailure())
                return;
        }
        EXPECT_LE(at, kMostCalls);
    }
}

std::vector<Variant> variants()
{
    std::vector<Variant> all;
    for (const Scenario& s : kScenarios) {
        all.push_back({s, false});
#ifndef Q_OS_WIN
        all.push_back({s, true});
#endif
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Writers, KilledWrite, ::testing::ValuesIn(variants()), variantName);
INSTANTIATE_TEST_SUITE_P(Writers, FailedCall, ::testing::ValuesIn(variants()), variantName);

#ifndef Q_OS_WIN

// ---- the real tool, killed by strace at each call of every kind that touches files

bool straceWorks(std::string* why)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        *why = "strace is not installed";
        return false;
    }
    QProcess probe;
    probe.start(strace, {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")});
    probe.waitForFinished(-1);
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        *why = "strace cannot trace here (ptrace refused)";
        return false;
    }
    return true;
}

struct ToolCase {
    const char* name;
    Writer writer;
    Route route;
};

void PrintTo(const ToolCase& c, std::ostream* os)
{
    *os << c.name;
}

class ToolKilledByStrace : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolKilledByStrace, LeavesOldOrNewBytesAtEveryCall)
{
    std::string why;
    if (!straceWorks(&why))
        GTEST_SKIP() << why;
    const ToolCase& c = GetParam();
    const Scenario s{c.name, c.writer, c.route};
    // Every call that creates, changes, names or removes a file, or syncs one.
    const char* const calls[] = {"openat", "write", "pwrite64", "ftruncate", "fsync", "fdatasync", "linkat", "link",
                                 "rename", "renameat", "renameat2", "unlink", "unlinkat", "mkdir", "fchmod",
                                 "fchown", "fsetxattr", "fremovexattr", "flock", "close"};
    for (const char* call : calls) {
        for (int at = 1; at <= 2000; ++at) {
            test::ProgramFolder folder;
            const DataHome data(folder.path());
            prepare(folder.path(), s);
            const QStringList tool = c.writer == Writer::Normalize
                                         ? QStringList{QStringLiteral("normalize"), schemeIn(folder.path())}
                                         : QStringList{QStringLiteral("convert"), QStringLiteral("--force"),
                                                       test::inFolder(folder.path(), QStringLiteral("old.ini")),
                                                       schemeIn(folder.path())};
            QProcess run;
            run.start(QStringLiteral("strace"),
                      QStringList{QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                  QStringLiteral("-e"), QStringLiteral("trace=%1").arg(QLatin1String(call)),
                                  QStringLiteral("-e"),
                                  QStringLiteral("inject=%1:signal=KILL:when=%2").arg(QLatin1String(call)).arg(at),
                                  QStringLiteral(TINCTORA_CLI_PATH)} +
                          tool);
            run.waitForFinished(-1);
            const bool killed = run.exitStatus() == QProcess::CrashExit || run.exitCode() == 137;
            if (!killed) {
                ASSERT_EQ(run.exitCode(), 0) << call << " " << at << ": " << run.readAllStandardError().toStdString();
                break;
            }
            expectOldOrNew(folder.path(), s, std::string("killed at ") + call + " number " + std::to_string(at));
            takeBackTheCopy(folder.path(), s);
            QProcess next;
            next.start(QStringLiteral(TINCTORA_CLI_PATH), tool);
            next.waitForFinished(-1);
            EXPECT_EQ(next.exitCode(), 0);
            expectCleanAfterNextWrite(folder.path(), s);
            if (HasFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tool, ToolKilledByStrace,
                         ::testing::Values(ToolCase{"normalize_replace", Writer::Normalize, Route::Replace},
                                           ToolCase{"normalize_in_place", Writer::Normalize, Route::InPlace},
                                           ToolCase{"convert_replace", Writer::Convert, Route::Replace}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a file-size limit

// A scheme just under the limit whose normalised text is over it.
constexpr int kLimit = 4096;

QString looseUnderTheLimit()
{
    QString loose = kHeader;
    while (cp932Lines(loose + QStringLiteral("RES_BG=0xF00F\n")).size() < kLimit)
        loose += QStringLiteral("RES_BG=0xF00F\n");
    return loose;
}

struct LimitCase {
    const char* name;
    Writer writer;
    Route route;
};

class SizeLimit : public ::testing::TestWithParam<LimitCase> {};

// Under a limit (ulimit -f) that the old file is under and the new one over,
// a write fails with a message instead of ending the program, and leaves the
// old bytes and nothing else.
TEST_P(SizeLimit, IsAnErrorThatLeavesTheOldBytes)
{
    const LimitCase& c = GetParam();
    test::ProgramFolder folder;
    prepare(folder.path(), Scenario{c.name, Writer::Library, c.route});
    const QString loose = looseUnderTheLimit();
    test::writeBytes(schemeIn(folder.path()), cp932Lines(loose));
    const QByteArray before = readBytes(schemeIn(folder.path()));
    QString tidy = loose;
    tidy.replace(QStringLiteral("RES_BG=0xF00F"), QStringLiteral("RES_BG = 0xF00F"));

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit tight = old;
    tight.rlim_cur = kLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    QStringList messages;
    if (c.writer == Writer::Library) {
        if (const auto error = writeTextFile(schemeIn(folder.path()), crLf(tidy), WriteTarget::Document))
            messages << fileErrorMessage(*error);
    } else if (c.writer == Writer::Normalize) {
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        if (cli::runCli({QStringLiteral("normalize"), schemeIn(folder.path())}, out, err) != 0)
            messages << QString::fromUtf8(err.data());
    } else {
        test::ScriptedPlatform platform;
        Form1 form(platform, folder.path());
        form.Form_Load();
        form.MENU_FILE_FILE_Click(1);
        for (const auto& box : platform.boxes)
            messages << box.text;
    }
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);

    // The window: the page at start-up, then the save.
    ASSERT_EQ(messages.size(), c.writer == Writer::Window ? 2 : 1) << messages.join(u'\n').toStdString();
    for (const QString& message : messages)
        EXPECT_TRUE(message.contains(QStringLiteral("ulimit -f"))) << message.toStdString();
    EXPECT_EQ(readBytes(schemeIn(folder.path())), before);
    for (const QString& name : namesIn(folder.path()))
        EXPECT_FALSE(name.contains(u".tinctora-") || name == u"preview.html") << "left behind: " << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Writers, SizeLimit,
                         ::testing::Values(LimitCase{"library_replace", Writer::Library, Route::Replace},
                                           LimitCase{"library_in_place", Writer::Library, Route::InPlace},
                                           LimitCase{"normalize_replace", Writer::Normalize, Route::Replace},
                                           LimitCase{"normalize_in_place", Writer::Normalize, Route::InPlace},
                                           LimitCase{"window_replace", Writer::Window, Route::Replace},
                                           LimitCase{"window_in_place", Writer::Window, Route::InPlace}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tool itself under the limit: it used to die of SIGXFSZ (exit 153)
// with the file cut in the middle of a line.
TEST(SizeLimit, TheToolSaysSoAndExitsWithOne)
{
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    if (prlimit.isEmpty())
        GTEST_SKIP() << "prlimit (util-linux) is not installed";
    for (const Route route : {Route::Replace, Route::InPlace}) {
        test::ProgramFolder folder;
        prepare(folder.path(), Scenario{"tool", Writer::Library, route});
        test::writeBytes(schemeIn(folder.path()), cp932Lines(looseUnderTheLimit()));
        const QByteArray before = readBytes(schemeIn(folder.path()));
        QProcess tool;
        tool.start(prlimit, {QStringLiteral("--fsize=%1").arg(kLimit), QStringLiteral(TINCTORA_CLI_PATH),
                             QStringLiteral("normalize"), schemeIn(folder.path())});
        tool.waitForFinished(-1);
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError()).contains(QStringLiteral("ulimit -f")));
        EXPECT_EQ(readBytes(schemeIn(folder.path())), before);
    }
}

#endif

// ---- a stale scratch file is removed, a live one is not

TEST(ScratchFile, LeftByAKilledWriterIsRemovedByTheNextWrite)
{
    test::ProgramFolder folder;
    const QString scheme = folder.write(QStringLiteral("color.ini"), cp932Lines(kShort));
    const QString stale = folder.write(QStringLiteral(".color.ini.tinctora-new"), QByteArray("half a file"));
    ASSERT_FALSE(writeTextFile(scheme, u"new", WriteTarget::Document));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_EQ(readBytes(scheme), QByteArray("new"));
}

}  // namespace

// Run as a child: write as the scenario says, killed at the given call.
int childMain(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    const Scenario* s = scenarioNamed(QString::fromLocal8Bit(argv[2]));
    if (!s)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[3]);
    g_stop = Stop{std::atoi(argv[4]), true, 0, std::strcmp(argv[5], "1") == 0};
    g_calls = 0;
    fileio::setSystemCallHook(countingHook);
    const bool wrote = runWriter(folder, s->writer);
    return wrote ? 0 : 1;
}

}  // namespace tinctora

int main(int argc, char** argv)
{
    tinctora::fileio::reportSizeLimitAsError();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool child = argc > 1 && std::strcmp(argv[1], "--child") == 0;
    // A failed write of the page sends the window to the user's cache folder:
    // here a folder of the run's own, which its children inherit.
    // So is the user's data folder, where saves keep the records of their
    // copies of old bytes.
    std::optional<QTemporaryDir> cache;
    std::optional<QTemporaryDir> data;
    if (!child) {
        cache.emplace();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache->path()));
        data.emplace();
        qputenv("XDG_DATA_HOME", QFile::encodeName(data->path()));
    }
    QApplication application(argc, argv);
    if (child)
        return tinctora::childMain(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
