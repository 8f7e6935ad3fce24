// The install of this build into a temporary DESTDIR, as a package would lay
// it out: the files and their places, the desktop entry and the metainfo, the
// installed tool, and the installed program's start-up with a new user.
#include "core/app/appinfo.h"
#include "files/qtext.h"
#include "gui/app/form1.h"
#include "gui/app/programfolders.h"
#include "gui/help/readmeviewer.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tinctora {
namespace {

using test::readBytes;

// An exit code of -1 stands for a program that did not start or did not end normally; `output`
// then holds the program's name and the error text instead of what it printed.
struct ProcessRun {
    int exitCode = -1;
    QString output;  // standard output and error
};

// Runs a program to its end, without a time limit, so it suits only programs that finish by
// themselves. An empty environment means that the child inherits this process's own.
ProcessRun run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A failed start makes waitForFinished() return false, and a crash gives another exit status;
    // both become -1, which callers can tell from an ordinary exit code.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return {-1, program + QStringLiteral(": ") + process.errorString()};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// The prefix as the installed files should know it. On disk the temporary DESTDIR stands in front
// of it, and no installed text should name that folder.
const QString kPrefix = QStringLiteral("/usr");
// Names the desktop entry and the metainfo file, and is also the id that the metainfo has to
// carry.
const QString kAppId = QStringLiteral("example.tinctora.Tinctora");

// The install is made once per test suite and shared by its tests, which therefore only read it.
// InstalledStart inherits the static functions, so its suite makes an install of its own.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        // Starts from the system's environment because a set one replaces the inherited one as a
        // whole; with DESTDIR alone the install would run without PATH.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), s_root->path());
        // The result is kept rather than checked here, so that SetUp() can report a failed
        // install, with its output, in each test.
        s_install = new ProcessRun(run(QStringLiteral(TINCTORA_CMAKE),
                                {QStringLiteral("--install"), QStringLiteral(TINCTORA_BINARY_DIR),
                                 QStringLiteral("--prefix"), kPrefix},
                                environment));
    }
    static void TearDownTestSuite()
    {
        // The pointers are not reset: a following suite assigns both in SetUpTestSuite() before a
        // test uses them.
        delete s_install;
        delete s_root;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp() skips the test's body, so no test goes on to look at a
        // half-made install.
        ASSERT_EQ(s_install->exitCode, 0) << s_install->output.toStdString();
    }
    // Joins the temporary root, the prefix and the relative path: bin/tinctora becomes
    // <root>/usr/bin/tinctora.
    static QString installed(const QString& relative) { return s_root->path() + kPrefix + u'/' + relative; }

    static QTemporaryDir* s_root;
    static ProcessRun* s_install;
};

QTemporaryDir* Installed::s_root = nullptr;
ProcessRun* Installed::s_install = nullptr;

TEST_F(Installed, LaysOutEveryFileInItsPlace)
{
    // The complete list of files, compared as a whole: a file missing from the install fails the
    // test, and so does one installed but not listed here. A new installed file needs its line
    // here.
    QStringList expected = {
        "bin/tinctora",
        "bin/tinctora-cli",
        "libexec/tinctora/TINCTO",
        "share/tinctora/color.txt",
        "share/tinctora/color.ini",
        "share/tinctora/ReadMe.txt",
        "share/applications/" + kAppId + ".desktop",
        "share/metainfo/" + kAppId + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/tinctora.svg",
        "share/man/man1/tinctora.1.gz",
        "share/man/man1/tinctora-cli.1.gz",
        "share/man/ja/man1/tinctora-cli.1.gz",
        "share/bash-completion/completions/tinctora-cli",
        "share/doc/tinctora/copyright",
        "share/doc/tinctora/changelog.gz",
    };
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/tinctora.png").arg(size);
    // Both lists are sorted because the directory iterator promises no order.
    expected.sort();

    QStringList found;
    // QDir::System makes the iterator report broken links too, and QDir::Hidden files with a
    // leading dot, so neither can slip into the install unnoticed.
    QDirIterator it(s_root->path() + kPrefix, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(s_root->path() + kPrefix).relativeFilePath(it.next());
    found.sort();
    EXPECT_EQ(found.join(u'\n').toStdString(), expected.join(u'\n').toStdString());

    // The command on PATH is a link, so that the program finds its own folder.
    const QFileInfo command(installed(QStringLiteral("bin/tinctora")));
    EXPECT_TRUE(command.isSymLink());
    // Both sides are resolved to real paths, so the comparison holds however the link is written
    // and even if the temporary folder is itself reached through a link.
    EXPECT_EQ(command.canonicalFilePath(), QFileInfo(installed(QStringLiteral("libexec/tinctora/TINCTO"))).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/tinctora-cli"))).isExecutable());

    for (const char* name : {"color.txt", "color.ini", "ReadMe.txt"}) {
        const QString file = QString::fromLatin1(name);
        // Compared byte for byte, so a change of encoding or line ends during the install would
        // show.
        EXPECT_EQ(readBytes(installed(QStringLiteral("share/tinctora/") + file)), readBytes(test::shippedFile(file)))
            << name;
    }
}

TEST_F(Installed, IconsHaveTheSizeOfTheirFolder)
{
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Both places of %1 take the size: 48 gives 48x48/apps/tinctora.png, whose picture must
        // then measure 48 by 48.
        QImageReader reader(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/tinctora.png").arg(size)));
        EXPECT_EQ(reader.format(), QByteArray("png")) << size;
        EXPECT_EQ(reader.size(), QSize(size, size)) << size;
    }
}

TEST_F(Installed, TheDesktopEntryIsValidAndStartsTheCommandOnPath)
{
    const QString path = installed(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"));
    const ProcessRun validation = run(QStringLiteral("desktop-file-validate"), {path});
    // -1 means that the validator itself could not be run, so the test stops with the package to
    // install instead of blaming the entry.
    ASSERT_NE(validation.exitCode, -1) << "desktop-file-validate (Debian: desktop-file-utils) is needed";
    EXPECT_EQ(validation.exitCode, 0) << validation.output.toStdString();
    // Not even a hint: two main categories show the program twice in a menu.
    EXPECT_EQ(validation.output.trimmed().toStdString(), "");

    QSettings entry(path, QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    EXPECT_EQ(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")).toString(), QStringLiteral("Tinctora"));
    const QString text = QString::fromUtf8(readBytes(path));
    // The name is quoted between \Q and \E because its brackets would otherwise form a character
    // class. The \S asks for a value right after the equals sign, so an empty entry fails.
    for (const char* key : {"Name[ja]=", "Comment=", "Comment[ja]="})
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(?m)^\\Q%1\\E\\S").arg(QLatin1String(key)))))
            << key;
    // The line breaks on both sides make this a match of the whole line: a second category after
    // Graphics would fail.
    EXPECT_TRUE(text.contains(QStringLiteral("\nCategories=Graphics;\n")));
    // .ini is far too broad a type to claim.
    EXPECT_FALSE(text.contains(QStringLiteral("MimeType")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=tinctora\n")));
    // A file manager's "Open with" passes the file it was asked to open.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=tinctora %f\n")));
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/tinctora"))).isSymLink());
}

// The page names the data folder of the prefix the install was made for, not
// the one the build was configured with (/usr/local by default).
TEST_F(Installed, TheManPageNamesTheDataFolderOfItsPrefix)
{
    // With -dc gzip writes the unpacked page to standard output and leaves the installed file as
    // it is for the other tests.
    const ProcessRun page = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), installed(QStringLiteral("share/man/man1/tinctora.1.gz"))});
    ASSERT_EQ(page.exitCode, 0) << page.output.toStdString();
    // The expected line is ".I /usr/share/tinctora/": the prefix without the temporary root in
    // front of it.
    EXPECT_TRUE(page.output.contains(QStringLiteral("\n.I ") + kPrefix + QStringLiteral("/share/tinctora/\n")))
        << page.output.toStdString();
    EXPECT_FALSE(page.output.contains(QStringLiteral("/usr/local"))) << page.output.toStdString();
}

TEST_F(Installed, TheMetainfoIsValidAndNamesTheEntryTheLicenceAndTheVersion)
{
    const QString path = installed(QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"));
    // --no-net keeps the validator from fetching the addresses in the file, so the result does not
    // depend on a connection.
    const ProcessRun validation = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), path});
    ASSERT_NE(validation.exitCode, -1) << "appstreamcli (Debian: appstream) is needed";
    EXPECT_EQ(validation.exitCode, 0) << validation.output.toStdString();

    const QString text = QString::fromUtf8(readBytes(path));
    EXPECT_TRUE(text.contains(QStringLiteral("<id>") + kAppId + QStringLiteral("</id>")));
    // The launchable has to be the file name of the installed desktop entry, built here from the
    // same id.
    EXPECT_TRUE(text.contains(QStringLiteral("<launchable type=\"desktop-id\">") + kAppId +
                              QStringLiteral(".desktop</launchable>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<project_license>MIT</project_license>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<screenshot type=\"default\">")));
    // The pattern ends at the quote after the version, so further attributes of the release
    // element may follow it.
    EXPECT_TRUE(text.contains(QStringLiteral("<release version=\"%1.%2.%3\"")
                                  .arg(app::kVersionMajor)
                                  .arg(app::kVersionMinor)
                                  .arg(app::kVersionRevision)));
    EXPECT_TRUE(QFile::exists(QStringLiteral(TINCTORA_SOURCE_DIR "/LICENSE")));

    // Software centres and menus file the program under the same categories.
    QStringList categories;
    static const QRegularExpression category(QStringLiteral("<category>([^<]*)</category>"));
    for (const QRegularExpressionMatch& m : category.globalMatch(text))
        categories << m.captured(1);
    const QString entry =
        QString::fromUtf8(readBytes(installed(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"))));
    const QRegularExpressionMatch line = QRegularExpression(QStringLiteral("(?m)^Categories=(.*)$")).match(entry);
    ASSERT_TRUE(line.hasMatch());
    // The entry ends its list with a semicolon and the joined metainfo list does not, so the last
    // character is dropped: "Graphics;" becomes "Graphics". The order of the categories counts
    // too.
    EXPECT_EQ(categories.join(u';').toStdString(), line.captured(1).chopped(1).toStdString());
}

TEST_F(Installed, TheToolRunsFromItsPlace)
{
    const ProcessRun version = run(installed(QStringLiteral("bin/tinctora-cli")), {QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // Standard error is merged into the output, so a warning printed beside the caption would fail
    // this as well.
    EXPECT_EQ(version.output, qs(app::baseCaption()) + u'\n');
}

// The completion offers the commands, then each command's own options. The
// helpers of the bash-completion package are stood in for, to keep the test
// to what this file decides.
TEST_F(Installed, TheBashCompletionOffersCommandsAndTheirOptions)
{
    const QString completion = installed(QStringLiteral("share/bash-completion/completions/tinctora-cli"));
    // `words` is the typed command line, its last element being the word to complete, and
    // `offered` the expected answers joined by spaces, in order. The word so far filters them:
    // after convert, "--" leaves out the short -f that "-" still offers.
    const struct {
        QStringList words;
        QString offered;
    } cases[] = {
        {{"tinctora-cli", "c"}, "check convert"},
        {{"tinctora-cli", "--ver"}, "--version"},
        {{"tinctora-cli", "convert", "--"}, "--force --to-dir --help --"},
        {{"tinctora-cli", "--force", "convert", "-"}, "--force -f --to-dir --help --"},
        {{"tinctora-cli", "preview", "a.ini", "-"}, "--output -o --to-dir --help --"},
        {{"tinctora-cli", "check", "-"}, "--strict --contrast --min --suggest --fix --output -o --vision --format --help --"},
        {{"tinctora-cli", "derive", "-"}, "--dark --light --min --output -o --help --"},
        {{"tinctora-cli", "diff", "a.ini", "-"}, "--exact --format --help --"},
        // A ratio follows --min: nothing to offer.
        {{"tinctora-cli", "check", "--contrast", "--min", ""}, ""},
        // After an option that takes a file, files are offered, not options.
        {{"tinctora-cli", "preview", "--output", ""}, "FILES"},
    };
    for (const auto& c : cases) {
        // bash -c hands the completion file over as $0 and the typed words as "$@". The helpers
        // are defined after the file is sourced, so these versions are the ones called. For three
        // words COMP_CWORD is 2, the last of them.
        const QString script = QStringLiteral(
            "source \"$0\"\n"
            "_init_completion() { words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD;"
            " cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]}; }\n"
            "_filedir() { COMPREPLY=(FILES); }\n"
            "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1))\n"
            "_tinctora_cli\n"
            "echo \"${COMPREPLY[*]}\"\n");
        const ProcessRun offered =
            run(QStringLiteral("bash"), QStringList{QStringLiteral("-c"), script, completion} + c.words);
        EXPECT_EQ(offered.exitCode, 0) << offered.output.toStdString();
        // Trimming removes the line break that echo adds, so a case with nothing to offer compares
        // as an empty text.
        EXPECT_EQ(offered.output.trimmed().toStdString(), c.offered.toStdString()) << c.words.join(u' ').toStdString();
    }
}

// The installed window's start-up, with the folders main() finds for it and a
// user who has never started it.
class InstalledStart : public Installed {
protected:
    // The order matters: the sample scheme is put in place before Form_Load() opens a document. A
    // test that wants files of its own in the user folder has to write them before calling this.
    void start()
    {
        // canonicalPath() follows the link in bin, so the folder search starts from
        // libexec/tinctora, where the program itself lies.
        const QString program = QFileInfo(installed(QStringLiteral("bin/tinctora"))).canonicalPath();
        folders = findProgramFolders(program, QString::fromUtf8(app::kInstalledDataFolder), userFolder());
        placeSampleScheme(folders);
        window = std::make_unique<Form1>(platform, folders.userFolder, folders.dataFolder);
        window->Form_Load();
    }
    // Lies inside the temporary home, so the files of whoever runs the tests are left alone. The
    // folder does not exist yet in a fresh home.
    QString userFolder() const { return home.path() + QStringLiteral("/.local/share/Tinctora"); }

    // Unlike the shared install, the home is new for each test. Members are destroyed in reverse
    // order, so the window goes before the platform and the home it works with.
    QTemporaryDir home;
    test::ScriptedPlatform platform;
    ProgramFolders folders;
    std::unique_ptr<Form1> window;
};

TEST_F(InstalledStart, OpensTheSampleInTheUsersFolderWithTheSharedCatalogue)
{
    start();
    // The installed layout must not be taken for a portable one; the rest of the test relies on
    // separate user and data folders.
    ASSERT_FALSE(folders.portable);
    EXPECT_EQ(QFileInfo(folders.dataFolder).canonicalFilePath(),
              QFileInfo(installed(QStringLiteral("share/tinctora"))).canonicalFilePath());

    const QString scheme = QDir::toNativeSeparators(userFolder() + QStringLiteral("/color.ini"));
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_EQ(window->documentPath(), scheme);
    EXPECT_EQ(window->windowTitle(), scheme + QStringLiteral(" - ") + qs(app::baseCaption()));
    // The user's scheme starts as an exact copy of the shared sample.
    EXPECT_EQ(readBytes(scheme), readBytes(installed(QStringLiteral("share/tinctora/color.ini"))));
    // The descriptions come from the shared color.txt, not "(未定義)".
    ASSERT_FALSE(window->itemEntries().isEmpty());
    EXPECT_FALSE(window->itemEntries().first().startsWith(QStringLiteral("(未定義)")));
    EXPECT_FALSE(window->itemCatalogue().empty());
    EXPECT_EQ(window->previewPagePath(), QDir::toNativeSeparators(userFolder() + QStringLiteral("/preview.html")));
    EXPECT_TRUE(QFile::exists(window->previewPagePath()));

    // Nothing is written into the shared folder.
    QStringList shared = QDir(installed(QStringLiteral("share/tinctora"))).entryList(QDir::Files);
    // The sort goes by character code, which puts the capital R of ReadMe.txt before the
    // lower-case names.
    shared.sort();
    EXPECT_EQ(shared, (QStringList{"ReadMe.txt", "color.ini", "color.txt"}));
}

TEST_F(InstalledStart, TheDialogsAndTheHelpUseTheRightFolders)
{
    start();
    // The answer has to be queued before the click that opens the dialog.
    platform.openAnswers = {QString()};
    window->MENU_FILE_FILE_Click(0);
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].folder, QDir::toNativeSeparators(userFolder()) + QDir::separator());

    // The shared ReadMe.txt, in the program's own viewer.
    window->MENU_HELP_HELP_Click();
    EXPECT_TRUE(platform.boxes.empty());
    const auto* viewer = window->findChild<ReadMeViewer*>();
    ASSERT_NE(viewer, nullptr);
    // The viewer's title is the path of the text it shows. Both paths are resolved first, so only
    // the file they lead to counts.
    EXPECT_EQ(QFileInfo(viewer->windowTitle()).canonicalFilePath(),
              QFileInfo(installed(QStringLiteral("share/tinctora/ReadMe.txt"))).canonicalFilePath());
    EXPECT_FALSE(viewer->textView()->toPlainText().isEmpty());
}

TEST_F(InstalledStart, ASchemeTheUserSavedIsOpenedNotReplaced)
{
    const QByteArray mine = test::cp932Lines(QStringLiteral("// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\n// 自分の配色\nRES_BG = 0xF123\n"));
    // Nothing has made the user folder at this point, and the scheme must be there before start()
    // for the test to mean anything.
    ASSERT_TRUE(QDir().mkpath(userFolder()));
    test::writeBytes(userFolder() + QStringLiteral("/color.ini"), mine);
    start();
    EXPECT_EQ(readBytes(userFolder() + QStringLiteral("/color.ini")), mine);
    // The text has two comment lines and one item line, and only the item line becomes an entry.
    EXPECT_EQ(window->itemEntries().size(), 1);
}

// Without a home folder the installed program has no place for the user's
// files: it once made /.local/share/Tinctora (as root), and with a relative
// XDG_DATA_HOME one below the folder it was started in. It says so and does
// not start.
TEST_F(Installed, WithoutAHomeFolderTheProgramSaysSoAndDoesNotStart)
{
    QTemporaryDir work;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("HOME"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("relative/data"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Noted before the start, so that a folder already on the machine is not held against the
    // program.
    const bool rootHadOne = QFileInfo::exists(QStringLiteral("/.local/share/Tinctora"));
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setProcessEnvironment(environment);
    // A relative data folder would be made below the working directory, so an empty temporary one
    // shows whether that happened.
    program.setWorkingDirectory(work.path());
    // Started directly and not through run(), which would wait without end for a program that
    // stays open behind its box.
    program.start(installed(QStringLiteral("bin/tinctora")), {});
    // The message goes to standard error and into a box that waits for OK,
    // which no one gives here: the program is ended once it has said it.
    const QString message = QStringLiteral("ホームフォルダーが分からない");
    QString output;
    // Output may come in several pieces, so it is gathered until the message is complete. The loop
    // also ends when the program closes its output or stays silent for a minute; the check after
    // it then fails.
    while (!output.contains(message) && program.waitForReadyRead(60000))
        output += QString::fromUtf8(program.readAll());
    program.kill();
    // Waits until the killed program is really gone, so it can no longer write while the folders
    // are examined.
    program.waitForFinished();
    EXPECT_TRUE(output.contains(message)) << output.toStdString();
    EXPECT_TRUE(QDir(work.path()).isEmpty()) << "a folder was made where the program was started";
    if (!rootHadOne) {
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/.local/share/Tinctora")));
    }
}

}  // namespace
}  // namespace tinctora
