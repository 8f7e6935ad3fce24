// tinctora-cli render and gallery: pictures of a scheme's preview, and a page
// of a folder's schemes.
#include "cli/clirun.h"
#include "gui/platform/twips.h"
#include "support/testfiles.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

using test::CliRun;
const auto run = &test::runCliHere;

const QString kHeader = QStringLiteral("// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\n");

// How many pixels of the colour lie in rows [from, to) of the picture.
int pixelsOf(const QImage& picture, QRgb colour, int from, int to)
{
    int count = 0;
    for (int y = from; y < to; ++y) {
        for (int x = 0; x < picture.width(); ++x)
            count += (picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return count;
}

class Render : public ::testing::Test {
protected:
    test::ProgramFolder dir;
};

TEST_F(Render, DrawsThePageAtTheViewsWidthAndItsFullHeight)
{
    // The post's background at the top of the page, the menu window's near its foot.
    const QString scheme =
        dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\nMENU_WIN_BG = 0xFF00\n"));
    const QString png = dir.file(QStringLiteral("a.png"));
    const CliRun r = run({QStringLiteral("render"), scheme, QStringLiteral("--output"), png});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, png + u'\n');
    QImage picture;
    ASSERT_TRUE(picture.load(png, "PNG"));

    const QSize view = previewViewSize(QGuiApplication::primaryScreen());
    // The view's frame and scroll bar take their part of its width; the page is taller than the view.
    EXPECT_LE(picture.width(), view.width());
    EXPECT_GT(picture.width(), view.width() * 9 / 10);
    EXPECT_GT(picture.height(), view.height());

    const int h = picture.height();
    const QRgb red = qRgb(0xF0, 0, 0), blue = qRgb(0, 0, 0xF0);
    EXPECT_GT(pixelsOf(picture, red, 0, h / 4), 5000);
    EXPECT_EQ(pixelsOf(picture, red, h / 2, h), 0);
    EXPECT_GT(pixelsOf(picture, blue, h / 2, h), 1000);
    EXPECT_EQ(pixelsOf(picture, blue, 0, h / 2), 0);
}

TEST_F(Render, ToADirectoryEachSchemeUnderItsOwnName)
{
    const QString a = dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\n"));
    const QString b = dir.writeLines(QStringLiteral("b.scheme.ini"), kHeader + QStringLiteral("RES_BG = 0xF0F0\n"));
    const QString bad = dir.writeLines(QStringLiteral("bad.ini"), QStringLiteral("not a scheme\n"));
    const QString pictures = dir.file(QStringLiteral("pictures"));
    const CliRun r = run({QStringLiteral("render"), QStringLiteral("--to-dir"), pictures, a, bad, b});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());
    const QString sep = QDir::separator();
    EXPECT_EQ(r.out, pictures + sep + QStringLiteral("a.png\n") + pictures + sep + QStringLiteral("b.scheme.png\n"));
    QImage green;
    ASSERT_TRUE(green.load(pictures + sep + QStringLiteral("b.scheme.png"), "PNG"));
    EXPECT_GT(pixelsOf(green, qRgb(0, 0xF0, 0), 0, green.height() / 4), 5000);
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files).size(), 2);
}


TEST(Gallery, ShowsEverySchemeOfTheFolderAndNothingElse)
{
    test::ProgramFolder dir;
    dir.writeLines(QStringLiteral("夜.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\nRES_TEXT = 0xF00F\n"));
    dir.writeLines(QStringLiteral("b&w.ini"), kHeader + QStringLiteral("RES_BG = 0xFFFF\n"));
    dir.writeLines(QStringLiteral("broken.ini"), QStringLiteral("not a scheme\n"));
    dir.writeLines(QStringLiteral("notes.txt"), QStringLiteral("not a scheme either\n"));
    const QString page = dir.file(QStringLiteral("out")) + QStringLiteral(".html");
    const CliRun r = run({QStringLiteral("gallery"), dir.path(), QStringLiteral("--output"), page});
    EXPECT_EQ(r.exitCode, 1) << "the broken scheme is named and refused";
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_EQ(r.out, page + u'\n');

    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QStringList names;
    const QRegularExpression heading(QStringLiteral("<h2>(.*?)</h2>"));
    for (auto it = heading.globalMatch(html); it.hasNext();)
        names << it.next().captured(1);
    EXPECT_EQ(names, (QStringList{QStringLiteral("b&amp;w.ini"), QStringLiteral("broken.ini"), QStringLiteral("夜.ini")}));
    EXPECT_EQ(html.count(QStringLiteral("<img ")), 2);
    EXPECT_EQ(html.count(QStringLiteral("class=\"refused\"")), 1);
    EXPECT_TRUE(html.contains(QStringLiteral("1.00  レス本文  RES_TEXT #F00000 / RES_BG #F00000")));

    // Each picture is the one render draws for the scheme.
    const qsizetype at = html.indexOf(QStringLiteral("data:image/png;base64,")) + 22;
    const QByteArray first = QByteArray::fromBase64(html.mid(at, html.indexOf(u'"', at) - at).toLatin1());
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(first, "PNG"));
    const QString png = dir.file(QStringLiteral("bw.png"));
    ASSERT_EQ(run({QStringLiteral("render"), dir.file(QStringLiteral("b&w.ini")), QStringLiteral("-o"), png}).exitCode, 0);
    QImage rendered;
    ASSERT_TRUE(rendered.load(png, "PNG"));
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), rendered.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace tinctora
