/*
 * Runs the text file functions on real files and compares bytes, line numbers, reasons and
 * messages with fixed expectations. A read hands back its text or lines with an error beside them,
 * while a write hands back only an error, so an empty result means success and ASSERT_FALSE around
 * a write is the success check. Document writes go through a link to its target, and Output writes
 * take over the name itself. An output in pieces goes through open, append and commit in that
 * order, and the target changes only at the commit. The last group sets environment variables of
 * the whole test process and puts them back afterwards.
 */
#include "files/textfile.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tinctora {
namespace {

// Gives the file existing a second name.
bool hardLink(const QString& existing, const QString& name)
{
#ifdef Q_OS_WIN
    // The new name comes first here and the existing file second, the reverse of link() below. The
    // result is nonzero on success, where link() gives 0.
    return CreateHardLinkW(QDir::toNativeSeparators(name).toStdWString().c_str(),
                           QDir::toNativeSeparators(existing).toStdWString().c_str(), nullptr) != 0;
#else
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(name).constData()) == 0;
#endif
}

using test::ProgramFolder;
using test::readBytes;

TEST(ReadTextLines, DecodesAndSplits)
{
    ProgramFolder dir;
    // The bytes 83 8C 83 58 are the two characters レス in CP932. The text has a CR LF, which must
    // count as one break, then a lone CR, and its last line ends without a break.
    const QString path = dir.write(QStringLiteral("a.txt"), QByteArray("x\r\n\x83\x8C\x83\x58\ry"));
    const TextFileRead read = readTextLines(path);
    ASSERT_FALSE(read.error);
    EXPECT_EQ(read.lines, (std::vector<std::u16string>{u"x", u"レス", u"y"}));
}

TEST(ReadTextLines, NamesTheLineOfBadBytes)
{
    ProgramFolder dir;
    const QString path = dir.write(QStringLiteral("a.txt"), QByteArray("one\r\ntwo\r\nth\x80ree\r\n"));
    const TextFileRead read = readTextLines(path);
    // A failed ASSERT leaves the test here, before the lines below look into an error that is not
    // there.
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->kind, FileError::Kind::BadEncoding);
    EXPECT_EQ(read.error->line, 3);
    EXPECT_EQ(read.error->path, path);
}

TEST(ReadTextLines, RoundTripCheckListsTheLinesASaveWritesInOtherBytes)
{
    ProgramFolder dir;
    // Lines 2 and 5 hold a character in its other form (ED 40 is FA 5C, 87 90
    // is 81 E0); line 2 twice, and a lone CR and a lone LF on the way.
    const QString path = dir.write(QStringLiteral("a.txt"),
                                   QByteArray("one\r\n\xED\x40 \x87\x90\r\n\x81\xE0\rfour\nstill\r\n\x87\x90"));
    const TextFileRead plain = readTextLines(path);
    EXPECT_FALSE(plain.error);
    // The list is filled only when the round trip check is asked for, so an empty list from a
    // plain read says nothing about the file.
    EXPECT_TRUE(plain.otherFormLines.empty());
    const TextFileRead read = readTextLines(path, Cp932Check::RoundTrip);
    ASSERT_FALSE(read.error);
    // The check only adds its list and must not alter the decoded text.
    EXPECT_EQ(read.lines, plain.lines);
    EXPECT_EQ(read.otherFormLines, (std::vector<int>{2, 5}));
}

TEST(ReadTextLines, MissingAndFolderAreErrors)
{
    ProgramFolder dir;
    EXPECT_EQ(readTextLines(dir.file(QStringLiteral("none"))).error->kind, FileError::Kind::Missing);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const TextFileRead read = readTextLines(dir.file(QStringLiteral("folder")));
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->kind, FileError::Kind::Unreadable);
    // The kind alone would not tell the user why the read failed. The reason tells a folder from
    // other unreadable things.
    EXPECT_EQ(read.error->reason, FileError::Reason::IsFolder);
}

TEST(ReadTextFile, GivesTheDecodedTextWholeAndTheSameErrors)
{
    ProgramFolder dir;
    const QString path = dir.write(QStringLiteral("a.txt"), QByteArray("x\r\n\x83\x8C\x83\x58\ry\n"));
    const TextFileText read = readTextFile(path);
    ASSERT_FALSE(read.error);
    // Unlike readTextLines(), this keeps the breaks as they stand in the file: CR LF, lone CR and
    // the closing LF all survive.
    EXPECT_EQ(read.text, u"x\r\nレス\ry\n");

    const QString bad = dir.write(QStringLiteral("b.txt"), QByteArray("one\r\ntwo\r\nth\x80ree\r\n"));
    const TextFileText refused = readTextFile(bad);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind, FileError::Kind::BadEncoding);
    EXPECT_EQ(refused.error->line, 3);
    EXPECT_EQ(refused.error->path, bad);
    EXPECT_EQ(readTextFile(dir.file(QStringLiteral("none"))).error->kind, FileError::Kind::Missing);
}

TEST(WriteTextFile, WritesExactlyTheTextInCp932)
{
    ProgramFolder dir;
    const QString path = dir.file(QStringLiteral("out.ini"));
    ASSERT_FALSE(writeTextFile(path, u"レス\r\nA", WriteTarget::Document));
    // The comparison covers the whole file, so a byte order mark, a changed line break or an added
    // one at the end would fail it.
    EXPECT_EQ(readBytes(path), QByteArray("\x83\x8C\x83\x58\r\nA"));
}

TEST(WriteTextFile, RefusesTextOutsideTheCodePageAndKeepsTheOldFile)
{
    ProgramFolder dir;
    const QString path = dir.write(QStringLiteral("out.ini"), QByteArray("old"));
    const auto error = writeTextFile(path, u"ok\r\n\u00E9", WriteTarget::Document);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, FileError::Kind::Unwritable);
    EXPECT_EQ(error->reason, FileError::Reason::NotEncodable);
    EXPECT_EQ(error->line, 2);
    // Only the end is compared, because the message starts with the path, which depends on the
    // test's folder.
    EXPECT_TRUE(fileErrorMessage(*error).endsWith(QStringLiteral("理由: 2行目にShift_JIS(CP932)で書けない文字があります。")));
    EXPECT_EQ(readBytes(path), QByteArray("old"));
}

TEST(WriteTextFile, KeepsPermissionsAndSymbolicLinks)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "QFile::link makes a shortcut on Windows, not a link that file functions follow";
#endif
    ProgramFolder dir;
    const QString target = dir.write(QStringLiteral("target.ini"), QByteArray("old"));
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so a replacement
    // with default permissions would show.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QString link = dir.file(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(target, link));

    ASSERT_FALSE(writeTextFile(link, u"new", WriteTarget::Document));
    // The target having the new bytes is not enough: a writer that renamed over the link would
    // leave a plain file here and the target old.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(target), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // st_mode also carries the file type, which the mask takes off before the comparison.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// An output (the preview page, a picture, a page of the tool) replaces its own
// name. A link or a second name there once made the writer write through it:
// a preview.html linked to color.ini turned the scheme into HTML at start-up.
struct OutputNameCase {
    // The name is also read by code: the test skips on Windows where it contains "symbolic link",
    // and the suite makes its test names from it.
    const char* name;
    // Puts something at folder/page.html; the file whose bytes must stay "scheme" is folder/color.ini.
    std::function<bool(const QString& folder)> prepare;
};

// GoogleTest finds this by argument lookup and prints the name for a parameter. Without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const OutputNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputName : public ::testing::TestWithParam<OutputNameCase> {};

// Written whole, or in pieces (a page too large to hold at once): the same write.
const struct {
    const char* name;
    // Gives the first error, or nothing when the page was written.
    std::function<std::optional<FileError>(const QString& path)> write;
} kOutputWrites[] = {
    {"whole", [](const QString& path) { return writeTextFile(path, u"レス", WriteTarget::Output); }},
    {"in pieces",
     [](const QString& path) {
         OutputFile output(path);
         std::optional<FileError> failed = output.open();
         // Each step runs only if the one before it succeeded, so the error returned is that of
         // the step that failed. A failure before the commit drops the output as the lambda
         // returns.
         if (!failed)
             failed = output.append("\x83\x8C");
         if (!failed)
             failed = output.append("\x83\x58");
         if (!failed)
             failed = output.commit();
         return failed;
     }},
};

TEST_P(OutputName, IsReplacedAndNothingElseIsWritten)
{
#ifdef Q_OS_WIN
    if (std::string(GetParam().name).find("symbolic link") != std::string::npos)
        GTEST_SKIP() << "QFile::link makes a shortcut on Windows, not a link that file functions follow";
#endif
    // Each way of writing gets a folder of its own, since the first write already replaces what
    // prepare put at page.html and the second would then meet a plain file.
    for (const auto& write : kOutputWrites) {
        SCOPED_TRACE(write.name);
        ProgramFolder dir;
        const QString scheme = dir.write(QStringLiteral("color.ini"), QByteArray("scheme"));
        // color.ini has to exist by now: a hard link cannot be made to a missing file.
        ASSERT_TRUE(GetParam().prepare(dir.path()));
        const QString page = dir.file(QStringLiteral("page.html"));

        ASSERT_FALSE(write.write(page));

        // The plain file case starts with 17 bytes and the new page has 4, so writing over the old
        // bytes without cutting the file would leave 13 of them behind.
        EXPECT_EQ(readBytes(page), QByteArray("\x83\x8C\x83\x58"));
        EXPECT_FALSE(QFileInfo(page).isSymLink());
        EXPECT_EQ(readBytes(scheme), QByteArray("scheme"));
        // A write through the dangling link would have created this file.
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("elsewhere.html"))));
        // Hidden brings in names that start with a dot and System brings in broken links, so a
        // scratch file left behind cannot escape the list.
        QStringList names =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeOne(QStringLiteral("color.ini"));
        EXPECT_EQ(names, QStringList{QStringLiteral("page.html")});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputName,
    ::testing::Values(
        OutputNameCase{"plain file",
                       [](const QString& folder) {
                           // The file is closed as the lambda returns, which puts the buffered
                           // bytes on the page before the write under test begins.
                           QFile f(folder + QStringLiteral("/page.html"));
                           return f.open(QIODevice::WriteOnly) && f.write("a longer old page") > 0;
                       }},
        OutputNameCase{"symbolic link to the scheme",
                       [](const QString& folder) {
                           return QFile::link(folder + QStringLiteral("/color.ini"), folder + QStringLiteral("/page.html"));
                       }},
        OutputNameCase{"dangling symbolic link",
                       [](const QString& folder) {
                           return QFile::link(folder + QStringLiteral("/elsewhere.html"),
                                              folder + QStringLiteral("/page.html"));
                       }},
        OutputNameCase{"second name of the scheme", [](const QString& folder) {
                           return hardLink(folder + QStringLiteral("/color.ini"), folder + QStringLiteral("/page.html"));
                       }}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "plain file"
        // becomes "plain_file". Two cases must not end up with the same name.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(WriteTextFile, AFolderInTheWayOfAnOutputIsAnError)
{
    ProgramFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.html")));
    const auto error = writeTextFile(dir.file(QStringLiteral("folder.html")), u"x", WriteTarget::Output);
    ASSERT_TRUE(error);
    EXPECT_EQ(fileErrorMessage(*error), dir.file(QStringLiteral("folder.html")) +
                                            QStringLiteral("\r\n\r\nファイルに書き込めませんでした。\r\n理由: 同じ名前のフォルダーがあります。"));
}

// Sorted by name, so that a whole list can be compared, and with hidden entries, so that leftovers
// count.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(OutputFile, TheTargetKeepsItsOldBytesUntilTheCommit)
{
    ProgramFolder dir;
    const QString page = dir.write(QStringLiteral("page.html"), QByteArray("old page"));
    OutputFile output(page);
    ASSERT_FALSE(output.open());
    QByteArray expected;
    for (int i = 0; i < 100; ++i) {
        // Piece i is its number written i * 50 + 1 times and a line feed: piece 0 has 2 bytes,
        // piece 99 has 2 * 4951 + 1 = 9903. The whole page is 493040 bytes, in pieces of uneven
        // size.
        const QByteArray piece = QByteArray::number(i).repeated(i * 50 + 1) + '\n';
        ASSERT_FALSE(output.append(std::string_view(piece.constData(), static_cast<std::size_t>(piece.size()))));
        expected += piece;
        // Looks at the target after pieces 0, 25, 50 and 75, while the new page is still growing.
        if (i % 25 == 0) {
            EXPECT_EQ(readBytes(page), QByteArray("old page")) << "after piece " << i;
        }
    }
    ASSERT_FALSE(output.commit());
    EXPECT_EQ(readBytes(page), expected);
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("page.html")});
}

TEST(OutputFile, DroppedWithoutACommitLeavesTheOldBytesAndNothingElse)
{
    ProgramFolder dir;
    const QString page = dir.write(QStringLiteral("page.html"), QByteArray("old page"));
    const QString fresh = dir.file(QStringLiteral("fresh.html"));
    {
        // The closing brace of this block is the step under test: both outputs are destroyed with
        // bytes appended and no commit. One has an old file to keep, the other must not bring its
        // file into being.
        OutputFile output(page);
        ASSERT_FALSE(output.open());
        ASSERT_FALSE(output.append("new bytes, never committed"));
        OutputFile other(fresh);
        ASSERT_FALSE(other.open());
        ASSERT_FALSE(other.append("a page that never was"));
    }
    EXPECT_EQ(readBytes(page), QByteArray("old page"));
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("page.html")});
}

TEST(OutputFile, WhatStandsInTheWayIsSaidAtOpenAndByEveryCallAfter)
{
    ProgramFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.html")));
    const QString target = dir.file(QStringLiteral("folder.html"));
    // The message of the one-call write is the yardstick, so both ways of writing must tell the
    // user the same thing.
    const auto whole = writeTextFile(target, u"x", WriteTarget::Output);
    ASSERT_TRUE(whole);
    OutputFile output(target);
    const auto opened = output.open();
    ASSERT_TRUE(opened);
    EXPECT_EQ(fileErrorMessage(*opened), fileErrorMessage(*whole));
    // Calls after a failed open repeat its error, so a caller who looks only at the commit still
    // learns the real cause.
    const auto appended = output.append("x");
    ASSERT_TRUE(appended);
    EXPECT_EQ(fileErrorMessage(*appended), fileErrorMessage(*whole));
    const auto committed = output.commit();
    ASSERT_TRUE(committed);
    EXPECT_EQ(fileErrorMessage(*committed), fileErrorMessage(*whole));
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("folder.html")});

    // A folder that is not there.
    const QString nowhere = dir.file(QStringLiteral("missing/page.html"));
    // The missing parent folder is not made on demand; open() already fails.
    OutputFile lost(nowhere);
    const auto missing = lost.open();
    ASSERT_TRUE(missing);
    EXPECT_EQ(fileErrorMessage(*missing), fileErrorMessage(*writeTextFile(nowhere, u"x", WriteTarget::Output)));
}

// Once "not found" on reading and Qt's English text on writing.
TEST(TextFile, ANameOverTheSystemLimitIsTheReason)
{
    ProgramFolder dir;
    // The name has 304 characters, over the limit of 255 that common file systems set for one
    // name. Only the path is built here; no file is made.
    const QString path = dir.file(QString(300, u'a') + QStringLiteral(".ini"));
    const TextFileRead read = readTextLines(path);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->kind, FileError::Kind::Unreadable);
    EXPECT_EQ(read.error->reason, FileError::Reason::NameTooLong);
    const auto written = writeTextFile(path, u"a", WriteTarget::Document);
    ASSERT_TRUE(written);
    EXPECT_EQ(fileErrorMessage(*written),
              path + QStringLiteral("\r\n\r\nファイルに書き込めませんでした。\r\n理由: ファイル名またはパスが長すぎます。"));
}

TEST(WriteTextFile, ANewFileGetsThePermissionsOfAnyNewFile)
{
    ProgramFolder dir;
    // A file made in the ordinary way in the same folder gives the expected mode, so the test
    // holds under whatever umask it runs with.
    const QString reference = dir.write(QStringLiteral("reference.ini"), QByteArray("x"));
    const QString path = dir.file(QStringLiteral("new.ini"));
    ASSERT_FALSE(writeTextFile(path, u"x", WriteTarget::Document));
    struct stat made {};
    struct stat expected {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &made), 0);
    ASSERT_EQ(::stat(QFile::encodeName(reference).constData(), &expected), 0);
    EXPECT_EQ(made.st_mode, expected.st_mode);
}

TEST(WriteTextFile, AFolderInTheWayIsAnError)
{
    ProgramFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("x.ini")));
    const auto error = writeTextFile(dir.file(QStringLiteral("x.ini")), u"a", WriteTarget::Document);
    ASSERT_TRUE(error);
    // Only the path and the blank line after it are fixed here; the wording that follows is left
    // open.
    EXPECT_TRUE(fileErrorMessage(*error).startsWith(dir.file(QStringLiteral("x.ini")) + QStringLiteral("\r\n\r\n")));
}

#ifndef Q_OS_WIN
// The installed program once took a relative XDG_DATA_HOME relative to the
// folder it was started in, and without HOME made /.local/share/Tinctora.
struct DataFolderCase {
    const char* xdgDataHome;  // nullptr: not set
    const char* home;         // nullptr: not set
    const char* expected;
};

class UserDataFolder : public ::testing::TestWithParam<DataFolderCase> {
protected:
    void SetUp() override
    {
        // qgetenv() gives an empty array both for a variable that is not set and for one set to
        // nothing, so a flag beside each value is needed to restore the right one of the two.
        m_xdg = qgetenv("XDG_DATA_HOME");
        m_hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_home = qgetenv("HOME");
        m_hadHome = qEnvironmentVariableIsSet("HOME");
    }
    // GoogleTest runs this even after a failed ASSERT in the test body, so changed variables do
    // not reach the tests that follow in this process.
    void TearDown() override
    {
        restore("XDG_DATA_HOME", m_hadXdg, m_xdg);
        restore("HOME", m_hadHome, m_home);
    }
    static void set(const char* name, const char* value)
    {
        // A null pointer removes the variable, while an empty string leaves it set with no value.
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

private:
    static void restore(const char* name, bool had, const QByteArray& value)
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    QByteArray m_xdg, m_home;
    bool m_hadXdg = false, m_hadHome = false;
};

TEST_P(UserDataFolder, FollowsTheXdgRules)
{
    set("XDG_DATA_HOME", GetParam().xdgDataHome);
    set("HOME", GetParam().home);
    EXPECT_EQ(userDataFolder(), QString::fromUtf8(GetParam().expected));
}

// An absolute XDG_DATA_HOME is enough by itself: the last case has no HOME and still gives
// /data/x/Tinctora. HOME counts only as the fallback, with .local/share put between it and the
// program's folder, and it must be absolute too, as "home/u" shows.
INSTANTIATE_TEST_SUITE_P(Environments, UserDataFolder,
                         ::testing::Values(DataFolderCase{"/data/x", "/home/u", "/data/x/Tinctora"},
                                           DataFolderCase{nullptr, "/home/u", "/home/u/.local/share/Tinctora"},
                                           DataFolderCase{"", "/home/u", "/home/u/.local/share/Tinctora"},
                                           // A relative value is ignored.
                                           DataFolderCase{"rel/data", "/home/u", "/home/u/.local/share/Tinctora"},
                                           DataFolderCase{nullptr, nullptr, ""},
                                           DataFolderCase{"rel/data", nullptr, ""},
                                           DataFolderCase{nullptr, "home/u", ""},
                                           DataFolderCase{"/data/x", nullptr, "/data/x/Tinctora"}));
#endif

}  // namespace
}  // namespace tinctora
