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

const QString kHeader = QStringLiteral("// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\n");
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

}  // namespace
}  // namespace tinctora
