/*
 * Checks how CP932 text files are read and written on a real file system. Reading gives either
 * lines or the whole text, and writing goes through one function that keeps an existing file's
 * permissions and links, or through a plain one that rewrites the file in place. Failures come
 * back as an optional error with a kind, a path, a reason and, for bad bytes, a line, so a false
 * result means success. The tests use POSIX calls to see what Qt's file classes do not show
 * directly, such as the inode number.
 */
#include "platform/textfile.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tinctora {
namespace {

using test::ProgramFolder;
using test::readBytes;

TEST(ReadTextLines, DecodesAndSplits)
{
    ProgramFolder dir;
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
    // Without the round-trip argument the read succeeds and lists nothing, even though the file
    // holds such characters.
    const TextFileRead plain = readTextLines(path);
    EXPECT_FALSE(plain.error);
    EXPECT_TRUE(plain.otherFormLines.empty());
    const TextFileRead read = readTextLines(path, Cp932Check::RoundTrip);
    ASSERT_FALSE(read.error);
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
    // A folder exists, so it must not be reported as missing.
    EXPECT_EQ(read.error->kind, FileError::Kind::Unreadable);
    EXPECT_FALSE(read.error->reason.isEmpty());
}

TEST(ReadTextFile, GivesTheDecodedTextWholeAndTheSameErrors)
{
    ProgramFolder dir;
    const QString path = dir.write(QStringLiteral("a.txt"), QByteArray("x\r\n\x83\x8C\x83\x58\ry\n"));
    const TextFileText read = readTextFile(path);
    ASSERT_FALSE(read.error);
    // Unlike readTextLines, this keeps each line end as it stands in the file: CR LF, lone CR and
    // lone LF alike.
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
    ASSERT_FALSE(writeTextFile(path, u"レス\r\nA"));
    // No final line end is added after the A.
    EXPECT_EQ(readBytes(path), QByteArray("\x83\x8C\x83\x58\r\nA"));
}

TEST(WriteTextFile, RefusesTextOutsideTheCodePageAndKeepsTheOldFile)
{
    ProgramFolder dir;
    const QString path = dir.write(QStringLiteral("out.ini"), QByteArray("old"));
    const auto error = writeTextFile(path, u"ok\r\n\u00E9");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, FileError::Kind::Unwritable);
    EXPECT_TRUE(error->reason.startsWith(QStringLiteral("2行目")));
    EXPECT_EQ(readBytes(path), QByteArray("old"));
}

TEST(WriteTextFile, KeepsPermissionsAndSymbolicLinks)
{
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a shortcut on Windows, not a link that file functions follow";
#endif
    ProgramFolder dir;
    const QString target = dir.write(QStringLiteral("target.ini"), QByteArray("old"));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QString link = dir.file(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(target, link));

    // The write goes through the link. Putting a new file at the link's own path would turn the
    // link into a regular file and leave the target with its old content.
    ASSERT_FALSE(writeTextFile(link, u"new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(target), QByteArray("new"));
    // The word struct is needed because stat is also the name of the function called below.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The preview page is rewritten on every change: straight into the file, which
// stays the same file, and without a temporary file beside it.
TEST(WriteTextFilePlainly, RewritesTheFileItselfAndReportsFailures)
{
    ProgramFolder dir;
    // The old content is longer than the four bytes written over it, so a write that did not cut
    // the file short would leave a tail.
    const QString path = dir.write(QStringLiteral("page.html"), QByteArray("a longer old page"));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

    ASSERT_FALSE(writeTextFilePlainly(path, u"レス"));

    EXPECT_EQ(readBytes(path), QByteArray("\x83\x8C\x83\x58"));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    // An equal inode number shows that the file was rewritten and not replaced by another one
    // moved over it.
    EXPECT_EQ(after.st_ino, before.st_ino);
    // Hidden entries are listed too, so a temporary file with a leading dot would show up. This
    // check has to come before the folder below is made, since folders are listed as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("page.html")});

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.html")));
    const auto error = writeTextFilePlainly(dir.file(QStringLiteral("folder.html")), u"x");
    ASSERT_TRUE(error);
    EXPECT_EQ(fileErrorMessage(*error), dir.file(QStringLiteral("folder.html")) +
                                            QStringLiteral("\r\n\r\nファイルに書き込めませんでした。\r\n理由: 同じ名前のフォルダーがあります。"));
}

// Once "not found" on reading and Qt's English text on writing.
TEST(TextFile, ANameOverTheSystemLimitIsTheReason)
{
    ProgramFolder dir;
    // The name has 304 characters, more than the 255 that common file systems allow for one name.
    const QString path = dir.file(QString(300, u'a') + QStringLiteral(".ini"));
    const TextFileRead read = readTextLines(path);
    ASSERT_TRUE(read.error);
    // No such file exists, yet the kind must not be Missing, because the name itself is what the
    // system refuses.
    EXPECT_EQ(read.error->kind, FileError::Kind::Unreadable);
    EXPECT_EQ(read.error->reason, QStringLiteral("ファイル名またはパスが長すぎます。"));
    const auto written = writeTextFile(path, u"a");
    ASSERT_TRUE(written);
    EXPECT_EQ(fileErrorMessage(*written),
              path + QStringLiteral("\r\n\r\nファイルに書き込めませんでした。\r\n理由: ファイル名またはパスが長すぎます。"));
}

TEST(WriteTextFile, ANewFileGetsThePermissionsOfAnyNewFile)
{
    ProgramFolder dir;
    const QString reference = dir.write(QStringLiteral("reference.ini"), QByteArray("x"));
    const QString path = dir.file(QStringLiteral("new.ini"));
    ASSERT_FALSE(writeTextFile(path, u"x"));
    struct stat made {};
    struct stat expected {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &made), 0);
    ASSERT_EQ(::stat(QFile::encodeName(reference).constData(), &expected), 0);
    // Both files are made under the same umask, so the test does not depend on its value. A file
    // created for its owner alone and then moved into place would differ here under a umask such
    // as 022.
    EXPECT_EQ(made.st_mode, expected.st_mode);
}

TEST(WriteTextFile, AFolderInTheWayIsAnError)
{
    ProgramFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("x.ini")));
    const auto error = writeTextFile(dir.file(QStringLiteral("x.ini")), u"a");
    ASSERT_TRUE(error);
    // Just the path and the blank line after it are compared, which leaves the wording of the
    // reason open.
    EXPECT_TRUE(fileErrorMessage(*error).startsWith(dir.file(QStringLiteral("x.ini")) + QStringLiteral("\r\n\r\n")));
}

}  // namespace
}  // namespace tinctora
