// Which folders the program uses: a portable program folder, or the installed
// layout with the user's own data folder.
#include "gui/app/programfolders.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

using test::ProgramFolder;
using test::readBytes;

// findProgramFolders and startFileArgument return native separators, so expected paths built with
// "/" are converted before comparing. Where "/" is native, this changes nothing.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

TEST(ProgramFolders, ACatalogueBesideTheExecutableMakesAProgramFolder)
{
    ProgramFolder dir;
    dir.writeLines(QStringLiteral("color.txt"), QStringLiteral("RES_BG = レス\"背景\n"));
    // The second argument is the data folder relative to the program, the third the user's folder.
    // Neither is used once color.txt lies beside the program.
    const ProgramFolders folders =
        findProgramFolders(dir.path(), QStringLiteral("../../share/tinctora"), dir.file(QStringLiteral("user")));
    EXPECT_TRUE(folders.portable);
    EXPECT_EQ(folders.userFolder, dir.path());
    EXPECT_EQ(folders.dataFolder, dir.path());
}

TEST(ProgramFolders, WithoutACatalogueTheProgramIsInstalled)
{
    ProgramFolder root;
    const QString program = root.file(QStringLiteral("usr/libexec/tinctora"));
    // Only the program folder is created. The data and user folders don't exist, so the result has
    // to come from the paths alone.
    ASSERT_TRUE(QDir().mkpath(program));
    const QString user = root.file(QStringLiteral("home/.local/share/Tinctora"));
    const ProgramFolders folders = findProgramFolders(program, QStringLiteral("../../share/tinctora"), user);
    EXPECT_FALSE(folders.portable);
    // Two steps up from usr/libexec/tinctora lead to usr, and share/tinctora is added there.
    EXPECT_EQ(folders.dataFolder, native(root.path() + QStringLiteral("/usr/share/tinctora")));
    EXPECT_EQ(folders.userFolder, native(user));
}

// The Windows layout keeps its data beside TINCTO.exe: a folder without
// color.txt there is still the program folder, never the user's AppData.
TEST(ProgramFolders, ALayoutWithDataBesideTheProgramIsAlwaysPortable)
{
    ProgramFolder dir;
    // The "." decides here: with "../../share/tinctora", a program folder without a catalogue
    // counts as installed.
    const ProgramFolders folders = findProgramFolders(dir.path(), QStringLiteral("."), dir.file(QStringLiteral("user")));
    EXPECT_TRUE(folders.portable);
    EXPECT_EQ(folders.userFolder, dir.path());
}

// Fixture for an installed layout: a read-only sample in the data folder, and a user folder that
// does not exist until a test or placeSampleScheme creates it.
class SampleScheme : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(data()));
        QFile::copy(test::shippedFile(QStringLiteral("color.ini")), data() + QStringLiteral("/color.ini"));
        // The installed sample is read only, as the package installs it.
        QFile::setPermissions(data() + QStringLiteral("/color.ini"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    }
    QString data() const { return root.file(QStringLiteral("share")); }
    QString user() const { return root.file(QStringLiteral("home/Tinctora")); }
    QString userScheme() const { return user() + QStringLiteral("/color.ini"); }
    // The order is data folder, user folder, portable flag.
    ProgramFolders installed() const { return {data(), user(), false}; }

    ProgramFolder root;
};

TEST_F(SampleScheme, TheFirstStartCopiesTheSampleIntoANewUserFolder)
{
    // The user folder is still missing, so the call must create it. QFile::copy also copies
    // permissions, so the read-only state has to be lifted from the copy afterwards.
    placeSampleScheme(installed());
    EXPECT_EQ(readBytes(userScheme()), readBytes(test::shippedFile(QStringLiteral("color.ini"))));
    // The copy is the user's to save.
    EXPECT_TRUE(QFile::permissions(userScheme()) & QFileDevice::WriteOwner);
}

TEST_F(SampleScheme, TheUsersSchemeIsNeverReplaced)
{
    ASSERT_TRUE(QDir().mkpath(user()));
    // The empty file is the edge case: the file's existence decides, not its content.
    for (const QByteArray& mine : {QByteArray("ver.0.8.0 mine\r\nRES_BG = 0xF123\r\n"), QByteArray()}) {
        test::writeBytes(userScheme(), mine);
        placeSampleScheme(installed());
        EXPECT_EQ(readBytes(userScheme()), mine);
    }
}

#ifndef Q_OS_WIN
// A link whose target is gone is still the user's entry: a copy would create
// the file it names somewhere else.
TEST_F(SampleScheme, ADanglingLinkIsLeftAlone)
{
    ASSERT_TRUE(QDir().mkpath(user()));
    const QString elsewhere = root.file(QStringLiteral("elsewhere.ini"));
    // QFile::exists follows links and returns false for this one, so that check alone would take
    // the user's entry for missing.
    ASSERT_TRUE(QFile::link(elsewhere, userScheme()));
    placeSampleScheme(installed());
    EXPECT_FALSE(QFile::exists(elsewhere));
    EXPECT_EQ(QFile::symLinkTarget(userScheme()), elsewhere);
}
#endif

TEST_F(SampleScheme, AProgramFolderGetsNoCopy)
{
    // In a portable layout both folders are the same, so there is nowhere to copy a sample from.
    const ProgramFolders portable{user(), user(), true};
    placeSampleScheme(portable);
    EXPECT_FALSE(QFile::exists(userScheme()));
}

TEST_F(SampleScheme, AMissingSampleLeavesAnEmptyUserFolder)
{
    // The data folder does not exist. The failed copy must not leave an empty color.ini behind,
    // since later starts would keep it as the user's own.
    const ProgramFolders folders{root.file(QStringLiteral("nowhere")), user(), false};
    placeSampleScheme(folders);
    EXPECT_FALSE(QFile::exists(userScheme()));
}

// One row of the table below. The name becomes part of the test's name, so googletest allows only
// letters, digits and underscores in it.
struct ArgumentCase {
    const char* name;
    QStringList arguments;  // after the program
    QString file;           // relative to the current folder; empty: none
};

class StartFile : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(StartFile, IsTheFirstArgumentThatIsNoOption)
{
    const ArgumentCase& c = GetParam();
    // The program's name goes first, as in a real command line, and must not be taken for the
    // file.
    const QString found = startFileArgument(QStringList{QStringLiteral("TINCTO")} + c.arguments);
    // A relative name is resolved against the current folder. Without a file argument the result
    // is empty, not the current folder itself.
    EXPECT_EQ(found, c.file.isEmpty() ? QString() : native(QDir::current().absoluteFilePath(c.file)));
}

// An option is skipped without taking a value, so "-x a.ini" gives a.ini. After "--" a leading
// dash no longer marks an option, so "-- -a.ini" gives -a.ini.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StartFile,
    ::testing::Values(ArgumentCase{"none", {}, {}},
                      ArgumentCase{"relative", {QStringLiteral("schemes/dark.ini")}, QStringLiteral("schemes/dark.ini")},
                      ArgumentCase{"after_an_option", {QStringLiteral("-x"), QStringLiteral("a.ini")}, QStringLiteral("a.ini")},
                      ArgumentCase{"first_of_two", {QStringLiteral("a.ini"), QStringLiteral("b.ini")}, QStringLiteral("a.ini")},
                      // A file whose name begins with a dash.
                      ArgumentCase{"after_dashes", {QStringLiteral("--"), QStringLiteral("-a.ini")}, QStringLiteral("-a.ini")},
                      ArgumentCase{"only_options", {QStringLiteral("--verbose")}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartFile, AnAbsolutePathStaysAsItIs)
{
    // The file need not exist: the argument is only turned into a path, not looked up on disk.
    const QString absolute = QDir::current().absoluteFilePath(QStringLiteral("x/color.ini"));
    EXPECT_EQ(startFileArgument({QStringLiteral("TINCTO"), absolute}), native(absolute));
}

}  // namespace
}  // namespace tinctora
