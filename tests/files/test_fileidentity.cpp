// When two names are one file: before a write that must not replace a file
// that is read, whether it exists yet or not.
#include "files/fileidentity.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace tinctora {
namespace {

// One row of the table: how to make a second name beside scheme.ini, and whether it has to count
// as the same file. The name comes from a function because the temporary folder doesn't exist yet
// when the table is built.
struct SameFileCase {
    const char* name;
    // Makes what the case needs in folder, which holds scheme.ini; returns the second name.
    std::function<QString(const QString& folder)> other;
    bool same;
    bool posixOnly;
};

void PrintTo(const SameFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class SameFile : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(SameFile, TellsNamesOfOneFileApart)
{
#ifdef Q_OS_WIN
    if (GetParam().posixOnly)
        GTEST_SKIP() << "links of this kind are made otherwise on Windows";
#endif
    test::ProgramFolder dir;
    // Written before the case's function runs, since several cases make links to this file.
    const QString scheme = dir.write(QStringLiteral("scheme.ini"), QByteArray("x"));
    const QString other = GetParam().other(dir.path());
    // Asked both ways round, because the two names can differ in kind: one may be a link or not
    // exist yet while the other is a plain file.
    EXPECT_EQ(sameFile(scheme, other), GetParam().same) << other.toStdString();
    EXPECT_EQ(sameFile(other, scheme), GetParam().same) << "not symmetric";
}

// A batch asks a set of the files it read or wrote instead of each of them:
// the answer must be the one sameFile gives, either way round, among others.
TEST_P(SameFile, ASetOfFilesAnswersAsSameFile)
{
#ifdef Q_OS_WIN
    if (GetParam().posixOnly)
        GTEST_SKIP() << "links of this kind are made otherwise on Windows";
#endif
    test::ProgramFolder dir;
    const QString scheme = dir.write(QStringLiteral("scheme.ini"), QByteArray("x"));
    const QString other = GetParam().other(dir.path());
    const QString unrelated = dir.write(QStringLiteral("unrelated.ini"), QByteArray("y"));
    FileSet withScheme;
    withScheme.add(unrelated);
    withScheme.add(scheme);
    // This file is never created. With "new.ini", which doesn't exist either, the set must still
    // answer no: two names without a file behind them are not one file.
    withScheme.add(QDir(dir.path()).filePath(QStringLiteral("later.ini")));
    EXPECT_EQ(withScheme.contains(other), GetParam().same) << other.toStdString();
    FileSet withOther;
    withOther.add(unrelated);
    withOther.add(other);
    EXPECT_EQ(withOther.contains(scheme), GetParam().same) << "not symmetric";
    EXPECT_TRUE(withOther.contains(unrelated));
    EXPECT_FALSE(FileSet().contains(scheme));
}

QString in(const QString& folder, const char* name)
{
    // Only turns the slashes round on Windows; "." and ".." stay in the name, so the case with
    // another spelling reaches sameFile as it was written.
    return QDir::toNativeSeparators(folder + u'/' + QString::fromUtf8(name));
}

void hardLink(const QString& file, const QString& name)
{
#ifdef Q_OS_WIN
    // The case still has to compile on Windows, where posixOnly skips it before this is called.
    Q_UNUSED(file);
    Q_UNUSED(name);
#else
    ::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData());
#endif
}

// Another letter case counts as the same file on every platform, even where the file system would
// keep SCHEME.INI and scheme.ini apart.
INSTANTIATE_TEST_SUITE_P(
    Names, SameFile,
    ::testing::Values(
        SameFileCase{"the_same_name", [](const QString& f) { return in(f, "scheme.ini"); }, true, false},
        SameFileCase{"another_spelling", [](const QString& f) { return in(f, "./sub/../scheme.ini"); }, true, false},
        SameFileCase{"another_letter_case", [](const QString& f) { return in(f, "SCHEME.INI"); }, true, false},
        SameFileCase{"another_file",
                     [](const QString& f) {
                         // Holds the same byte as scheme.ini, so an answer based on contents would
                         // be wrong here.
                         test::writeBytes(in(f, "other.ini"), "x");
                         return in(f, "other.ini");
                     },
                     false, false},
        SameFileCase{"a_file_still_to_be_written", [](const QString& f) { return in(f, "new.ini"); }, false, false},
        SameFileCase{"a_symbolic_link",
                     [](const QString& f) {
                         // Qt makes a shortcut file on Windows instead of a symbolic link, hence
                         // the posixOnly flag.
                         QFile::link(in(f, "scheme.ini"), in(f, "link.ini"));
                         return in(f, "link.ini");
                     },
                     true, true},
        SameFileCase{"a_dangling_link_to_another_name",
                     [](const QString& f) {
                         // The link's target, page.html, is never created, and it is not
                         // scheme.ini, so the answer is no.
                         QFile::link(in(f, "page.html"), in(f, "link.html"));
                         return in(f, "link.html");
                     },
                     false, true},
        SameFileCase{"a_hard_link",
                     [](const QString& f) {
                         // Neither name points to the other, so resolving paths can't relate them;
                         // only the identity the file system gives the file can.
                         hardLink(in(f, "scheme.ini"), in(f, "hard.ini"));
                         return in(f, "hard.ini");
                     },
                     true, true},
        SameFileCase{"through_a_linked_folder_in_another_case",
                     [](const QString& f) {
                         // The link leads back to the folder itself, so alias/Scheme.INI becomes
                         // Scheme.INI beside scheme.ini. Both steps are needed for a yes:
                         // following the folder link, then ignoring letter case.
                         QFile::link(f, in(f, "alias"));
                         return in(f, "alias/Scheme.INI");
                     },
                     true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A link whose target does not exist yet names the file a write would make.
TEST(SameFile, ADanglingLinkIsTheFileItNames)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "links of this kind are made otherwise on Windows";
#else
    test::ProgramFolder dir;
    const QString page = in(dir.path(), "preview.html");
    ASSERT_TRUE(QFile::link(page, in(dir.path(), "link.html")));
    // Neither name can be opened, as preview.html was never written, so the answer has to come
    // from reading the link's target.
    EXPECT_TRUE(sameFile(in(dir.path(), "link.html"), page));
#endif
}

// What a batch wrote is its by name: the numbers of the file it wrote may
// later be another file's. Here the other file is one that kept them (a
// second name of the old file, which a new file then replaced under the
// first); a file of another process that is given the freed numbers is the
// same to the set.
TEST(FileSet, AWrittenOutputIsKnownByItsNameNotByTheNumbersItHad)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "hard links are made otherwise on Windows";
#else
    test::ProgramFolder dir;
    const QString picture = dir.write(QStringLiteral("a.png"), QByteArray("one"));
    const QString other = in(dir.path(), "b.png");
    ASSERT_EQ(::link(QFile::encodeName(picture).constData(), QFile::encodeName(other).constData()), 0);
    FileSet written;
    written.addWritten(picture);
    ASSERT_TRUE(QFile::remove(picture));
    dir.write(QStringLiteral("a.png"), QByteArray("two"));
    EXPECT_TRUE(written.contains(picture));
    EXPECT_TRUE(written.contains(in(dir.path(), "A.PNG")));
    EXPECT_FALSE(written.contains(other));
#endif
}

}  // namespace
}  // namespace tinctora
