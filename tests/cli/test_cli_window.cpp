// The tool and the window on the same schemes: where the window writes a
// preview page, preview, render and gallery make one; where it writes none
// (an empty scheme), they make none either and say why.
#include "cli/clirun.h"
#include "support/flowfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

using test::kHeader;
const QString kNoPreview =
    QStringLiteral("color.iniが空のため、プレビューはありません(ウィンドウでもプレビューは表示されません)。");

struct SchemeCase {
    std::string name;
    friend void PrintTo(const SchemeCase& c, std::ostream* os) { *os << c.name; }
    QString text;  // UTF-8 with "\n" line ends
};

class ToolAndWindow : public test::FormFlow, public ::testing::WithParamInterface<SchemeCase> {
protected:
    test::ProgramFolder out;  // the tool's pages and pictures, apart from the window's

    QString scheme() const { return appDir() + QStringLiteral("color.ini"); }
    QString windowPage() const { return appDir() + QStringLiteral("preview.html"); }
};

TEST_P(ToolAndWindow, MakeAPageOfTheSameSchemesAndTheSamePage)
{
    start(GetParam().text);
    ASSERT_TRUE(platform.boxes.empty()) << "the window accepts the scheme";
    const bool windowWrotePage = QFileInfo::exists(windowPage());
    const QString noPreview = scheme() + QStringLiteral("\n\n") + kNoPreview + u'\n';

    const QString page = out.file(QStringLiteral("page.html"));
    const test::CliRun preview = test::runCliHere({QStringLiteral("preview"), scheme(), QStringLiteral("-o"), page});
    ASSERT_EQ(QFileInfo::exists(page), windowWrotePage) << preview.err.toStdString();
    if (windowWrotePage) {
        EXPECT_EQ(preview.exitCode, 0);
        EXPECT_EQ(test::readBytes(page), test::readBytes(windowPage()));
    } else {
        EXPECT_EQ(preview.exitCode, 1);
        EXPECT_EQ(preview.err.toStdString(), noPreview.toStdString());
    }

    // To standard output: the page's bytes, or nothing.
    const test::CliRun toOut = test::runCliHere({QStringLiteral("preview"), scheme()});
    EXPECT_EQ(toOut.exitCode, windowWrotePage ? 0 : 1);
    EXPECT_EQ(toOut.out.isEmpty(), !windowWrotePage);

    const QString pages = out.file(QStringLiteral("pages"));
    const test::CliRun toDir =
        test::runCliHere({QStringLiteral("preview"), QStringLiteral("--to-dir"), pages, scheme()});
    const QString dirPage = pages + QDir::separator() + QStringLiteral("color.html");
    ASSERT_EQ(QFileInfo::exists(dirPage), windowWrotePage) << toDir.err.toStdString();
    EXPECT_EQ(toDir.exitCode, windowWrotePage ? 0 : 1);
    if (windowWrotePage) {
        EXPECT_EQ(test::readBytes(dirPage), test::readBytes(windowPage()));
    } else {
        EXPECT_EQ(toDir.err.toStdString(), noPreview.toStdString());
    }

    const QString picture = out.file(QStringLiteral("picture.png"));
    const test::CliRun render = test::runCliHere({QStringLiteral("render"), scheme(), QStringLiteral("-o"), picture});
    EXPECT_EQ(QFileInfo::exists(picture), windowWrotePage);
    EXPECT_EQ(render.exitCode, windowWrotePage ? 0 : 1);
    if (!windowWrotePage) {
        EXPECT_EQ(render.out, QString());
        EXPECT_EQ(render.err.toStdString(), noPreview.toStdString());
    }

    // The gallery is written either way; the scheme is shown with its
    // picture, or with the reason it has none.
    const QString schemes = out.file(QStringLiteral("schemes"));
    ASSERT_TRUE(QDir().mkpath(schemes));
    const QString copy = schemes + QDir::separator() + QStringLiteral("a.ini");
    test::writeBytes(copy, test::readBytes(scheme()));
    const QString galleryPage = out.file(QStringLiteral("gallery.html"));
    const test::CliRun gallery =
        test::runCliHere({QStringLiteral("gallery"), schemes, QStringLiteral("-o"), galleryPage});
    EXPECT_EQ(gallery.exitCode, windowWrotePage ? 0 : 1);
    const QString html = QString::fromUtf8(test::readBytes(galleryPage));
    EXPECT_EQ(html.count(QStringLiteral("<img ")), windowWrotePage ? 1 : 0);
    EXPECT_EQ(html.contains(kNoPreview), !windowWrotePage);
    if (!windowWrotePage) {
        EXPECT_EQ(gallery.err.toStdString(), (copy + QStringLiteral("\n\n") + kNoPreview + u'\n').toStdString());
    }
}

const std::vector<SchemeCase> kSchemes = {
    {"Empty", QStringLiteral("")},
    // The header line alone: the window writes its page, all black.
    {"HeaderOnly", kHeader},
    {"CommentsOnly", kHeader + QStringLiteral("// レス本文\n//  two  spaces  \n")},
    {"WithItems", kHeader + QStringLiteral("RES_BG = 0xF00F\n// メニュー\nMENU_BG = 0xFFF0\n")},
};
INSTANTIATE_TEST_SUITE_P(Schemes, ToolAndWindow, ::testing::ValuesIn(kSchemes),
                         [](const auto& info) { return info.param.name; });

// A file whose lines end in LF alone is one line to the reader: the window's
// warning and the tool's both name that cause after the warning's own text;
// a file with CR LF ends gets the warning alone.
struct RefusedCase {
    std::string name;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
    QByteArray bytes;
    QString warning;  // the window's box after the path and the empty line, "\n" for CR LF
};

class RefusedByBoth : public test::FormFlow, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedByBoth, WithTheSameWarning)
{
    const RefusedCase& c = GetParam();
    start(QString());
    const QString path = folder.write(QStringLiteral("a.ini"), c.bytes);
    platform.openAnswers = {path};
    form->MENU_FILE_FILE_Click(0);
    ASSERT_EQ(platform.boxes.size(), 1u);
    const QString box = QString(platform.boxes[0].text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(box.toStdString(), (path + QStringLiteral("\n\n") + c.warning).toStdString());

    const test::CliRun check = test::runCliHere({QStringLiteral("check"), path});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.err.toStdString(), (box + QStringLiteral("\n問題のある行: 1行目\n")).toStdString());
}

const QString kHeaderWarning = QStringLiteral(
    "color.iniの書式がver.0.8.0の書式に対応していない可能性があります。\n"
    "「color.ini書式変換モード」で開き、ver.0.8.0の書式に変換する必要があります。");
const QString kLineFeedNote = QStringLiteral(
    "\n原因: このファイルの行末は改行(LF)だけのため、複数の行が1つの行として読まれました。color.iniの行末はCR LFです。\n"
    "直し方: テキストエディターで改行コードをCR LF(Windows)にして保存してから、もう一度開いてください。");

const std::vector<RefusedCase> kRefused = {
    {"CurrentFormatWithLfEnds", "// a\n// b\nRES_BG = 0xF422\n", kHeaderWarning + kLineFeedNote},
    {"HeaderWithLfEnds",
     QByteArray("// \x90\x46\x82\xCC\x83\x74\x83\x48\x81\x5B\x83\x7D\x83\x62\x83\x67"
                "0xABGR(R:\x90\xD4,G:\x97\xCE,B:\x90\xC2\x82\xCC" "16\x90\x69\x90\x94)\nRES_BG = 0xF422\n"),
     kHeaderWarning + kLineFeedNote},
    {"OldFormatWithCrLfEnds", "// a\r\n// b\r\nRES_BG=0xFF402020\r\n", kHeaderWarning},
};
INSTANTIATE_TEST_SUITE_P(Files, RefusedByBoth, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tinctora
