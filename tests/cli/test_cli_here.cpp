// tinctora-cli run in this process, where a test can stand between the steps
// of a command as no separate process lets it.
#include "cli/clirun.h"
#include "cli/schemefixtures.h"
#include "files/fileidentity.h"
#include "files/fileio.h"
#include "support/testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tinctora {
namespace {

using test::kHeader;

// Loses the first write it is given and takes the later ones, as a disk does
// that is full for a moment.
class LosesTheFirstWrite : public QIODevice {
public:
    LosesTheFirstWrite() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QByteArray kept;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (!m_lostOne) {
            m_lostOne = true;
            return -1;
        }
        kept.append(data, size);
        return size;
    }

private:
    bool m_lostOne = false;
};

TEST(CliStandardOutput, ALineLostOnTheWayIsAFailureThoughLaterOnesArrive)
{
    test::ProgramFolder dir;
    const QString complete = kHeader + QStringLiteral("RES_BG = 0xF00F\n") + test::itemsOf(test::kOtherKeys);
    const QString a = dir.writeLines(QStringLiteral("a.ini"), complete);
    const QString b = dir.writeLines(QStringLiteral("b.ini"), complete);
    LosesTheFirstWrite out;
    QBuffer err;
    err.open(QIODevice::WriteOnly);

    const int code = cli::runCli({QStringLiteral("check"), a, b}, out, err);

    EXPECT_EQ(code, cli::kExitRefused);
    EXPECT_EQ(QString::fromUtf8(out.kept).toStdString(), (b + QStringLiteral(": OK\n")).toStdString());
    EXPECT_EQ(QString::fromUtf8(err.data()).toStdString(),
              QStringLiteral("標準出力に書き出せませんでした。\n理由: 出力先が書き込みを受け付けませんでした。\n").toStdString());
}

// ---------------------------------------------------------------------------
// Another program writes the file while normalize has it read and not yet
// written: the seam between the two steps stands for that program.

// What the other program writes; empty: it leaves the file alone.
QByteArray meanwhile;

void writeMeanwhile(const QString& path)
{
    if (!meanwhile.isEmpty())
        test::writeBytes(path, meanwhile);
}

struct MeanwhileCase {
    std::string name;
    friend void PrintTo(const MeanwhileCase& c, std::ostream* os) { *os << c.name; }
    QByteArray meanwhile;
    QString output;  // --output, relative to the folder; empty: none
    bool written;    // normalize writes its text
};

class NormalizeMeanwhile : public ::testing::TestWithParam<MeanwhileCase> {
protected:
    void TearDown() override
    {
        cli::setAfterReadHook(nullptr);
        meanwhile.clear();
    }
};

const QString kLoose = kHeader + QStringLiteral("RES_BG=0xF00F\n");
const QString kTidy = kHeader + QStringLiteral("RES_BG = 0xF00F\n");

TEST_P(NormalizeMeanwhile, KeepsWhatAnotherProgramWroteSinceTheRead)
{
    const MeanwhileCase& c = GetParam();
    test::ProgramFolder dir;
    const QString path = dir.writeLines(QStringLiteral("a.ini"), kLoose);
    QStringList arguments{QStringLiteral("normalize"), path};
    const QString target = c.output.isEmpty() ? path : dir.file(c.output);
    if (!c.output.isEmpty())
        arguments << QStringLiteral("--output") << target;
    meanwhile = c.meanwhile;
    cli::setAfterReadHook(&writeMeanwhile);

    const test::CliRun r = test::runCliHere(arguments);

    if (c.written) {
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), (QStringLiteral("保存しました。\n\n") + target + u'\n').toStdString());
        EXPECT_EQ(r.err.toStdString(), "");
        EXPECT_EQ(test::readBytes(target), test::cp932Lines(kTidy));
    } else {
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out.toStdString(), "");
        EXPECT_EQ(r.err.toStdString(),
                  (path + QStringLiteral("\n\n読み込んだ後にほかのプログラムによってファイルが変更されたため、"
                                         "書き込みませんでした。\n"))
                      .toStdString());
        EXPECT_EQ(test::readBytes(path), c.meanwhile);
    }
}

const std::vector<MeanwhileCase> kMeanwhileCases = {
    {"NothingChanged", {}, {}, true},
    {"AChangeInPlaceIsKept", "// another program's text\r\n", {}, false},
    {"AChangeIsKeptWhenTheOutputIsTheFileItself", "// another program's text\r\n", QStringLiteral("x/../a.ini"),
     false},
    // The same bytes written again are no change.
    {"TheSameBytesWrittenAgain", test::cp932Lines(kLoose), {}, true},
    // The file read is not written: its change is no concern of this run.
    {"AnotherOutputIsWritten", "// another program's text\r\n", QStringLiteral("b.ini"), true},
};
INSTANTIATE_TEST_SUITE_P(Changes, NormalizeMeanwhile, ::testing::ValuesIn(kMeanwhileCases),
                         [](const auto& info) { return info.param.name; });


// ---------------------------------------------------------------------------
// preview --to-dir knows the pages it wrote by their names: once a page has
// its name, another process may give its numbers to a file of another name
// (here a second name of the page, made as soon as the page has its own),
// which is no page of this run and is written as any other.

QString g_page;
QString g_otherName;

int secondNameOnceThePageIsThere(const char*)
{
    if (!g_otherName.isEmpty() && QFile::exists(g_page) && !QFile::exists(g_otherName)) {
#ifndef _WIN32
        if (::link(QFile::encodeName(g_page).constData(), QFile::encodeName(g_otherName).constData()) == 0)
            g_otherName.clear();
#endif
    }
    return 0;
}

TEST(CliPreviewToDir, APageIsNotRefusedForTheNumbersOfAPageItWrote)
{
#ifdef _WIN32
    GTEST_SKIP() << "the names of a file are made otherwise on Windows";
#else
    test::ProgramFolder dir;
    const QString items = test::itemsOf(test::kOtherKeys);
    const QString a = dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\n") + items);
    const QString b = dir.writeLines(QStringLiteral("b.ini"), kHeader + QStringLiteral("RES_BG = 0xF0F0\n") + items);
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("pages"))));
    g_page = dir.file(QStringLiteral("pages/a.html"));
    g_otherName = dir.file(QStringLiteral("pages/b.html"));
    fileio::setSystemCallHook(&secondNameOnceThePageIsThere);

    const test::CliRun r = test::runCliHere({QStringLiteral("preview"), QStringLiteral("--to-dir"),
                                             dir.file(QStringLiteral("pages")), a, b});
    fileio::setSystemCallHook(nullptr);

    ASSERT_TRUE(g_otherName.isEmpty()) << "the second name was never made";
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(), "");
    // b.html took a file of its own with b's page: a.html is not written through it.
    for (const QString& scheme : {a, b}) {
        const QString alone = dir.file(QStringLiteral("alone.html"));
        ASSERT_EQ(test::runCliHere({QStringLiteral("preview"), scheme, QStringLiteral("--output"), alone}).exitCode, 0);
        const QString page = dir.file(QStringLiteral("pages/") + QFileInfo(scheme).completeBaseName() + QStringLiteral(".html"));
        EXPECT_EQ(test::readBytes(page), test::readBytes(alone)) << page.toStdString();
    }
    EXPECT_NE(test::readBytes(g_page), test::readBytes(dir.file(QStringLiteral("pages/b.html"))));
    EXPECT_NE(identityOf(g_page), identityOf(dir.file(QStringLiteral("pages/b.html"))));
#endif
}

}  // namespace
}  // namespace tinctora
