// tinctora-cli render and gallery: pictures of a scheme's preview, and a page
// of a folder's schemes.
#include "cli/clirun.h"
#include "core/app/appinfo.h"
#include "core/preview/previewpage.h"
#include "core/preview/vision.h"
#include "files/qtext.h"
#include "gui/platform/twips.h"
#include "gui/preview/previewpicture.h"
#include "gui/preview/webview.h"
#include "support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <QThread>

#include "core/preview/contrast.h"
#include "files/textfile.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tinctora {
namespace {

using test::CliRun;
// Runs the render and gallery commands on schemes written to a folder of the test's own and checks
// the files, output, messages and exit codes they leave. Pictures are loaded back and judged by
// counting pixels of a colour in a band of rows, or compared with a second picture: one shown by a
// WebView, one passed through seenColour, or one from another command. The batch tests first run
// with one thread and hold runs with other thread counts against that result. A QApplication has
// to exist, since the tests create widgets and ask for the primary screen.
const auto run = &test::runCliHere;

using test::kHeader;

// How many pixels of the colour lie in rows [from, to) of the picture.
int pixelsOf(const QImage& picture, QRgb colour, int from, int to)
{
    int count = 0;
    for (int y = from; y < to; ++y) {
        // The mask leaves out alpha: qRgb(0xF0, 0, 0) is 0xFFF00000, and a pixel 0x00F00000 still
        // matches it. Each match adds 1 to the count.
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
    // Scheme values read 0xABGR, one hex digit a channel, and a digit F is drawn as 0xF0: 0xF00F
    // is the red #F00000 and 0xFF00 the blue #0000F0.
    const QRgb red = qRgb(0xF0, 0, 0), blue = qRgb(0, 0, 0xF0);
    EXPECT_GT(pixelsOf(picture, red, 0, h / 4), 5000);
    // Zero in the other half shows that each colour keeps to its own place, and not only that both
    // were drawn.
    EXPECT_EQ(pixelsOf(picture, red, h / 2, h), 0);
    EXPECT_GT(pixelsOf(picture, blue, h / 2, h), 1000);
    EXPECT_EQ(pixelsOf(picture, blue, 0, h / 2), 0);
}

// Runs a command that writes one picture and loads it from the path the command printed. It
// returns a value, so it cannot use ASSERT: on failure the test is marked failed and the caller
// gets a null image. The conversion to RGB32 lets callers compare pictures with == whatever format
// the file had.
QImage rendered(const QStringList& arguments)
{
    const CliRun r = run(arguments);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QImage picture;
    EXPECT_TRUE(picture.load(r.out.trimmed(), "PNG")) << r.out.toStdString();
    return picture.convertToFormat(QImage::Format_RGB32);
}

TEST_F(Render, EndsAMarginBelowThePagesLastDrawnLine)
{
    const QString scheme = dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\n"));
    const QImage picture = rendered({QStringLiteral("render"), scheme, QStringLiteral("-o"), dir.file(QStringLiteral("a.png"))});
    ASSERT_FALSE(picture.isNull());

    // The page laid out as the view lays it out, at its full height: a dozen
    // empty lines end it.
    WebView view;
    view.resize(previewViewSize(QGuiApplication::primaryScreen()));
    const std::u16string text = test::scheme({u"RES_BG = 0xF00F"});
    view.showPage(QStringLiteral("page.html"),
                  qs(previewPage(text, app::baseCaption(), app::kSampleWebAddress).text));
    // Laid out at the picture's width, so lines wrap as in the picture and the two heights can be
    // compared.
    view.document()->setTextWidth(picture.width());
    const qreal full = view.document()->size().height();
    EXPECT_LT(picture.height(), full - 150) << "the blank foot of the page is drawn";

    // The foot is the margin above the page's first line, empty; the last
    // line's text stands just above it.
    const int margin = static_cast<int>(view.document()->documentMargin());
    const QRgb white = qRgb(255, 255, 255);
    const int h = picture.height();
    EXPECT_EQ(pixelsOf(picture, white, h - margin, h), margin * picture.width());
    // The subtraction gives the pixels that are not white: at a width of 600 the last 20 rows hold
    // 12000, so 11900 white ones leave 100 drawn, enough for text.
    EXPECT_GT(picture.width() * 20 - pixelsOf(picture, white, h - 20, h), 50) << "no text near the foot";
}

TEST_F(Render, WithAVisionDrawsWhatThatReaderSees)
{
    const QString scheme = dir.writeLines(QStringLiteral("a.ini"),
                                          kHeader + QStringLiteral("RES_BG = 0xF00F\nMENU_WIN_BG = 0xFF00\nMENU_BG = 0xF0F0\n"));
    const QImage normal = rendered({QStringLiteral("render"), scheme, QStringLiteral("-o"), dir.file(QStringLiteral("n.png"))});
    for (const auto& [name, vision] : {std::pair{"protanopia", Vision::Protanopia}, std::pair{"deuteranopia", Vision::Deuteranopia},
                                       std::pair{"tritanopia", Vision::Tritanopia}}) {
        SCOPED_TRACE(name);
        const QImage seen = rendered({QStringLiteral("render"), QStringLiteral("--vision"), QString::fromLatin1(name),
                                      scheme, QStringLiteral("-o"), dir.file(QStringLiteral("%1.png").arg(QLatin1String(name)))});
        ASSERT_EQ(seen.size(), normal.size());
        // Every pixel is the normal picture's, as that reader sees its colour.
        QImage expected = normal;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb c = expected.pixel(x, y);
                const auto s = seenColour(vision, static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                                          static_cast<std::uint8_t>(qBlue(c)));
                // expected began as a copy that shares its data with normal; the first setPixel
                // gives it its own, so normal stays whole for the next vision.
                expected.setPixel(x, y, qRgb(s[0], s[1], s[2]));
            }
        }
        EXPECT_TRUE(seen == expected);
        // The post's red is gone: the picture is not the normal one.
        EXPECT_EQ(pixelsOf(seen, qRgb(0xF0, 0, 0), 0, seen.height() / 4), 0);
    }
}

TEST_F(Render, ToADirectoryEachSchemeUnderItsOwnName)
{
    const QString a = dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\n"));
    const QString b = dir.writeLines(QStringLiteral("b.scheme.ini"), kHeader + QStringLiteral("RES_BG = 0xF0F0\n"));
    // Given between the two good schemes: its failure sets the exit code to 1 but must not keep b
    // from being drawn.
    const QString bad = dir.writeLines(QStringLiteral("bad.ini"), QStringLiteral("not a scheme\n"));
    const QString pictures = dir.file(QStringLiteral("pictures"));
    const CliRun r = run({QStringLiteral("render"), QStringLiteral("--to-dir"), pictures, a, bad, b});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());
    const QString sep = QDir::separator();
    // Only the last suffix is replaced, so b.scheme.ini becomes b.scheme.png; the paths come in
    // the order of the arguments.
    EXPECT_EQ(r.out, pictures + sep + QStringLiteral("a.png\n") + pictures + sep + QStringLiteral("b.scheme.png\n"));
    QImage green;
    ASSERT_TRUE(green.load(pictures + sep + QStringLiteral("b.scheme.png"), "PNG"));
    EXPECT_GT(pixelsOf(green, qRgb(0, 0xF0, 0), 0, green.height() / 4), 5000);
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files).size(), 2);
}


TEST(Gallery, ShowsEverySchemeOfTheFolderAndNothingElse)
{
    test::ProgramFolder dir;
    // Text and background are the same red, which gives the lowest possible ratio, the 1.00 looked
    // for below.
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
    // The names are compared as they stand in the HTML, with the ampersand still escaped.
    EXPECT_EQ(names, (QStringList{QStringLiteral("b&amp;w.ini"), QStringLiteral("broken.ini"), QStringLiteral("夜.ini")}));
    EXPECT_EQ(html.count(QStringLiteral("<img ")), 2);
    EXPECT_EQ(html.count(QStringLiteral("class=\"refused\"")), 1);
    EXPECT_TRUE(html.contains(QStringLiteral("1.00  レス本文  RES_TEXT 0xF00F #F00000 / RES_BG 0xF00F #F00000")));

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

// Gives the names in the order the page shows them, as they stand in the HTML. The lazy .*? ends
// each match at the nearest closing tag, so two headings on one line stay two. A page that cannot
// be opened fails the test and gives an empty list.
QStringList headings(const QString& page)
{
    QFile file(page);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    const QString html = QString::fromUtf8(file.readAll());
    QStringList names;
    const QRegularExpression heading(QStringLiteral("<h2>(.*?)</h2>"));
    for (auto it = heading.globalMatch(html); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

TEST(Gallery, TakesIniInAnyLetterCase)
{
    test::ProgramFolder dir;
    dir.writeLines(QStringLiteral("COLOR.INI"), kHeader + QStringLiteral("RES_BG = 0xF00F\n"));
    dir.writeLines(QStringLiteral("b.Ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\n"));
    dir.writeLines(QStringLiteral("c.ini.txt"), kHeader + QStringLiteral("RES_BG = 0xF00F\n"));
    const QString page = dir.file(QStringLiteral("page.html"));
    const CliRun r = run({QStringLiteral("gallery"), dir.path(), QStringLiteral("-o"), page});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The order ignores letter case: by character code the C of COLOR.INI would come before the b
    // of b.Ini.
    EXPECT_EQ(headings(page), (QStringList{QStringLiteral("b.Ini"), QStringLiteral("COLOR.INI")}));
}

TEST(Gallery, OfAFolderWithoutSchemesSaysSo)
{
    test::ProgramFolder dir;
    dir.writeLines(QStringLiteral("notes.txt"), QStringLiteral("not a scheme\n"));
    const QString page = dir.file(QStringLiteral("page.html"));
    const CliRun r = run({QStringLiteral("gallery"), dir.path(), QStringLiteral("-o"), page});
    // A folder with nothing to show counts as a failure: the reason goes to the error output, no
    // path is printed and no page is left.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, dir.path() + QStringLiteral("\n\n.iniファイルがないため、ギャラリーを書き出しませんでした。\n"));
    EXPECT_FALSE(QFileInfo::exists(page));
}

TEST(Gallery, SortedByContrastPutsTheLeastReadableSchemeFirst)
{
    test::ProgramFolder dir;
    // Red on red (1.00), white on black everywhere but a dim menu text
    // (about 2.5 on black), and all black on white (readable).
    dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\nRES_TEXT = 0xF00F\n"));
    dir.writeLines(QStringLiteral("b.ini"), QStringLiteral("not a scheme\n"));
    // Put ahead of the lines the loop adds, which may set the same key to white. The dim value has
    // to be the one that counts: #F0F0F0 on black and black on #F0F0F0 have the same ratio, so
    // without it d.ini would be no less readable than c.ini.
    QString dim = kHeader + QStringLiteral("MENU_TEXT = 0xF555\n");
    QString readable = kHeader;
    // An empty scheme is enough to get the pairs, as only their key names are used and not their
    // colours.
    for (const ContrastPair& p : contrastPairs(previewPage(u"", u"", u""), u"")) {
        dim += qs(p.textKey) + QStringLiteral(" = 0xFFFF\n") + qs(p.backgroundKey) + QStringLiteral(" = 0xF000\n");
        readable += qs(p.textKey) + QStringLiteral(" = 0xF000\n") + qs(p.backgroundKey) + QStringLiteral(" = 0xFFFF\n");
    }
    dir.writeLines(QStringLiteral("c.ini"), readable);
    dir.writeLines(QStringLiteral("d.ini"), dim);
    const QString page = dir.file(QStringLiteral("page.html"));
    run({QStringLiteral("gallery"), dir.path(), QStringLiteral("-o"), page});
    // By name the readable c.ini comes before the dim d.ini, so the second run shows that the
    // option changes the order.
    EXPECT_EQ(headings(page), (QStringList{"a.ini", "b.ini", "c.ini", "d.ini"}));
    const CliRun r = run({QStringLiteral("gallery"), dir.path(), QStringLiteral("-o"), page, QStringLiteral("--sort"),
                          QStringLiteral("contrast")});
    EXPECT_EQ(r.exitCode, 1) << "the refused scheme is named";
    // The lowest ratio comes first; a refused scheme has no ratio and goes last.
    EXPECT_EQ(headings(page), (QStringList{"a.ini", "d.ini", "c.ini", "b.ini"}));
}

TEST(Gallery, OpensWithASummaryOfTheSchemesInThePagesOrderLinkedToTheirParts)
{
    test::ProgramFolder dir;
    dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\nRES_TEXT = 0xF00F\n"));
    dir.writeLines(QStringLiteral("b.ini"), QStringLiteral("not a scheme\n"));
    QString readable = kHeader;
    for (const ContrastPair& p : contrastPairs(previewPage(u"", u"", u""), u""))
        readable += qs(p.textKey) + QStringLiteral(" = 0xF000\n") + qs(p.backgroundKey) + QStringLiteral(" = 0xFFFF\n");
    dir.writeLines(QStringLiteral("c.ini"), readable);
    const QString page = dir.file(QStringLiteral("page.html"));
    run({QStringLiteral("gallery"), dir.path(), QStringLiteral("-o"), page, QStringLiteral("--sort"), QStringLiteral("contrast")});
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // The folder by its name, not its absolute path.
    const QString folder = QDir(dir.path()).dirName();
    EXPECT_TRUE(html.contains(QStringLiteral("<title>") + folder + QStringLiteral("</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>") + folder + QStringLiteral("</h1>")));
    // The table comes before the first picture, one row per scheme in the page's order.
    const qsizetype table = html.indexOf(QStringLiteral("<table class=\"summary\">"));
    ASSERT_GE(table, 0);
    EXPECT_FALSE(html.left(html.indexOf(QStringLiteral("<div class=\"schemes\">"))).contains(dir.path()))
        << "no absolute path on the first screen";
    EXPECT_LT(table, html.indexOf(QStringLiteral("<img ")));
    // The groups are the link's target, the name, the ratio and the number of pairs below the
    // limit. A refused scheme's row has one cell less: the reason lands in the third group and the
    // fourth is empty, which leaves the trailing space in its expected row.
    const QRegularExpression row(QStringLiteral("<tr><td><a href=\"#([^\"]+)\">([^<]+)</a></td><td[^>]*>([^<]+)</td>(?:<td[^>]*>([^<]+)</td>)?</tr>"));
    QStringList rows;
    for (auto it = row.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        rows << m.captured(2) + u' ' + m.captured(3) + u' ' + m.captured(4);
        // Each link leads to that scheme's part.
        const qsizetype part = html.indexOf(QStringLiteral("<div class=\"scheme\" id=\"") + m.captured(1) + QStringLiteral("\">\n<h2>") +
                                            m.captured(2) + QStringLiteral("</h2>"));
        EXPECT_GT(part, table) << m.captured(1).toStdString();
    }
    // Red on red is 1.00 with the missing items' black on black; the readable one 18.43 with none below.
    QString redLines = kHeader + QStringLiteral("RES_BG = 0xF00F\nRES_TEXT = 0xF00F\n");
    // previewPage and contrastPairs are given the text with CR LF, the line ends of a scheme file.
    const std::u16string red = redLines.replace(u'\n', QStringLiteral("\r\n")).toStdU16String();
    // The expected number is worked out by the library from the same scheme, so it follows when
    // pairs are added; 3.0 is the limit the summary counts by.
    const std::size_t below = pairsBelow(contrastPairs(previewPage(red, u"", u""), red), 3.0).size();
    // The ratio of #F0F0F0 to black is about 18.427; the table cuts it after two places and does
    // not round it up.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("a.ini 1.00 %1").arg(below), QStringLiteral("c.ini 18.42 0"),
                                 QStringLiteral("b.ini 読み込めませんでした ")}));
}

TEST(Gallery, WithAVisionSaysWhichAndShowsItsPictures)
{
    test::ProgramFolder dir;
    const QString scheme = dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\n"));
    const QString page = dir.file(QStringLiteral("page.html"));
    ASSERT_EQ(run({QStringLiteral("gallery"), dir.path(), QStringLiteral("-o"), page, QStringLiteral("--vision"),
                   QStringLiteral("tritanopia")}).exitCode, 0);
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<p>3型2色覚(tritanopia)の見え方で描いています。</p>")));
    const qsizetype at = html.indexOf(QStringLiteral("data:image/png;base64,")) + 22;
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(QByteArray::fromBase64(html.mid(at, html.indexOf(u'"', at) - at).toLatin1()), "PNG"));
    const QString png = dir.file(QStringLiteral("a.png"));
    const QImage seen = rendered({QStringLiteral("render"), QStringLiteral("--vision"), QStringLiteral("tritanopia"), scheme,
                                  QStringLiteral("-o"), png});
    EXPECT_TRUE(picture.convertToFormat(QImage::Format_RGB32) == seen);
}

// ---- pictures drawn on many threads

// The shipped sample with its colours changed in a way of its own for each
// n, so that no two pages are alike.
QString variedSample(int n)
{
    const TextFileText read = readTextFile(test::shippedFile(QStringLiteral("color.ini")));
    EXPECT_FALSE(read.error);
    QString text = qs(read.text);
    const QRegularExpression colour(QStringLiteral("= 0xF([0-9A-Fa-f]{3})"));
    QString varied;
    qsizetype from = 0;
    int k = 0;
    for (auto it = colour.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Copies the text between the last colour and this one; the part after the final colour
        // follows once the loop is done.
        varied += QStringView(text).sliced(from, match.capturedStart() - from);
        QString digits;
        // Each digit d becomes (d * (2n + 1) + n + k) % 16, with k counting the digits of the
        // whole file. For n = 1 a first colour of 00F gives 0 + 1 + 0 = 1, 0 + 1 + 1 = 2 and 45 +
        // 1 + 2 = 48, so 0: it turns into 120. The factor is odd, so different digits in the same
        // place stay different.
        for (const QChar c : match.captured(1))
            digits += QString::number((QString(c).toInt(nullptr, 16) * (2 * n + 1) + n + k++) % 16, 16).toUpper();
        varied += QStringLiteral("= 0xF") + digits;
        from = match.capturedEnd();
    }
    varied += QStringView(text).sliced(from);
    // LF line ends, as in the other texts given to writeLines; the Picture test turns them back
    // into CR LF for previewPage.
    return varied.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// What the window's view shows of the page, scrolled down to y.
QImage viewShows(WebView& view, int y)
{
    // The events are processed before the grab so that the scroll has taken effect. Grabbing the
    // viewport leaves out the frame and the scroll bars.
    view.verticalScrollBar()->setValue(y);
    QCoreApplication::processEvents();
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A picture is drawn by a plain document on a thread of its own, from what
// the view lays its page out with: every row of it is what the window's view
// shows there, scrolled down to it, pixel for pixel.
TEST(Picture, DrawnOffTheGuiThreadIsWhatTheWindowsViewShows)
{
    // Taken on the GUI thread, before the other thread starts, because widgets may be used only
    // there.
    const PictureLayout layout = viewPictureLayout();
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const std::u16string text = n == 0 ? test::scheme({u"RES_BG = 0xF00F", u"MENU_WIN_BG = 0xFF00"})
                                           : variedSample(n).replace(u'\n', QStringLiteral("\r\n")).toStdU16String();
        const PreviewPage page = previewPage(text, app::baseCaption(), app::kSampleWebAddress);
        QImage drawn;
        const std::unique_ptr<QThread> thread(QThread::create([&] { drawn = previewPicture(layout, page); }));
        thread->start();
        // drawn, layout and page are captured by reference: wait() has to return before drawn is
        // read, and before the thread object is destroyed.
        thread->wait();
        ASSERT_FALSE(drawn.isNull());

        // The view as the window shows the page, with its colour slots.
        WebView view;
        // show() lays the view out as if it were visible, but no window appears on the screen.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(previewViewSize(QGuiApplication::primaryScreen()));
        view.show();
        QCoreApplication::processEvents();
        view.showPage(QStringLiteral("preview.html"), page);
        const int shownHeight = view.viewport()->height();
        ASSERT_EQ(drawn.width(), view.viewport()->width());
        ASSERT_GT(drawn.height(), shownHeight);
        int compared = 0;
        // Compares one screen of rows at a time. With a picture 1000 high, a viewport of 400 and a
        // scroll maximum of 650, y = 800 scrolls to 650; the rows are then min(1000, 1050) - 800 =
        // 200, and they start 150 rows down in what the view shows.
        for (int y = 0; y < drawn.height(); y += shownHeight) {
            // The view scrolls no further than its page's foot.
            const int top = std::min(y, view.verticalScrollBar()->maximum());
            const QImage shown = viewShows(view, top);
            ASSERT_EQ(view.verticalScrollBar()->value(), top);
            const int rows = std::min(drawn.height(), top + shownHeight) - y;
            EXPECT_TRUE(drawn.copy(0, y, drawn.width(), rows) == shown.copy(0, y - top, shown.width(), rows))
                << "rows " << y << " to " << y + rows;
            compared += rows;
        }
        // Fails if the view could not scroll far enough to show the picture's foot, where rows
        // would fall short.
        EXPECT_EQ(compared, drawn.height());
    }
}

// A batch with everything a batch can meet: schemes of all kinds of colours,
// one that is refused, two of one name, a name for a picture that is a
// scheme's.
struct Batch {
    test::ProgramFolder dir;
    QStringList schemes;
    Batch()
    {
        // Once the list is complete, index 3 is the refused scheme and index 7 comes right after
        // s05.ini, so other/s05.ini asks for the picture name s05.png a second time. That makes 14
        // schemes, of which 12 give a picture.
        for (int n = 0; n < 12; ++n)
            schemes << dir.writeLines(QStringLiteral("s%1.ini").arg(n, 2, 10, QLatin1Char('0')), variedSample(n));
        schemes.insert(3, dir.writeLines(QStringLiteral("broken.ini"), QStringLiteral("not a scheme\n")));
        QDir(dir.path()).mkdir(QStringLiteral("other"));
        schemes.insert(7, dir.writeLines(QStringLiteral("other/s05.ini"), variedSample(20)));
    }
};

CliRun renderedWith(const Batch& batch, const QString& jobs, const QString& folder)
{
    QStringList arguments{QStringLiteral("render"), QStringLiteral("--to-dir"), folder};
    // An empty jobs leaves the option out, so the tool chooses the number of threads.
    if (!jobs.isEmpty())
        arguments << QStringLiteral("--jobs") << jobs;
    CliRun r = run(arguments + batch.schemes);
    // The messages name the folder of each run.
    r.out.replace(folder, QStringLiteral("{out}"));
    r.err.replace(folder, QStringLiteral("{out}"));
    return r;
}

TEST(RenderBatch, DrawsTheSamePicturesAndSaysTheSameWithOneThreadAndMany)
{
    const Batch batch;
    const QString one = batch.dir.file(QStringLiteral("one"));
    const CliRun alone = renderedWith(batch, QStringLiteral("1"), one);
    EXPECT_EQ(alone.exitCode, 1);
    // 14 schemes less the refused one and the second s05.
    EXPECT_EQ(alone.out.count(u'\n'), 12) << alone.out.toStdString();
    EXPECT_TRUE(alone.err.contains(QStringLiteral("同じ名前の絵をこの実行で既に書き出したため"))) << alone.err.toStdString();
    const QStringList pictures = QDir(one).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(pictures.size(), 12);
    for (const QString& jobs : {QStringLiteral("3"), QStringLiteral("16"), QString()}) {
        SCOPED_TRACE(jobs.toStdString());
        // A folder for each run, many3, many16 and many, so a picture missing from one run cannot
        // be covered by an earlier one.
        const QString many = batch.dir.file(QStringLiteral("many") + jobs);
        const CliRun r = renderedWith(batch, jobs, many);
        EXPECT_EQ(r.exitCode, alone.exitCode);
        EXPECT_EQ(r.out, alone.out);
        EXPECT_EQ(r.err, alone.err);
        EXPECT_EQ(QDir(many).entryList(QDir::Files, QDir::Name), pictures);
        for (const QString& picture : pictures)
            EXPECT_EQ(test::readBytes(QDir(many).filePath(picture)), test::readBytes(QDir(one).filePath(picture)))
                << picture.toStdString();
    }
}

TEST(GalleryBatch, WritesTheSamePageAndSaysTheSameWithOneThreadAndMany)
{
    const Batch batch;
    // An entry that is no file is named and left off the page.
    ASSERT_TRUE(QDir(batch.dir.path()).mkdir(QStringLiteral("folder.ini")));
    const QString page = batch.dir.file(QStringLiteral("page.html"));
    for (const QStringList& order : {QStringList{}, QStringList{QStringLiteral("--sort"), QStringLiteral("contrast")}}) {
        SCOPED_TRACE(order.join(u' ').toStdString());
        const QStringList arguments = QStringList{QStringLiteral("gallery"), batch.dir.path(), QStringLiteral("-o"), page} + order;
        const CliRun alone = run(arguments + QStringList{QStringLiteral("--jobs"), QStringLiteral("1")});
        EXPECT_EQ(alone.exitCode, 1);
        EXPECT_EQ(alone.out, page + u'\n');
        // Each message has one empty line after its path, so the two stand for broken.ini and
        // folder.ini.
        EXPECT_EQ(alone.err.count(QStringLiteral("\n\n")), 2) << alone.err.toStdString();
        const QByteArray bytes = test::readBytes(page);
        // Twelve, not 13: other/s05.ini lies in a subfolder, which the gallery does not enter.
        EXPECT_EQ(QString::fromUtf8(bytes).count(QStringLiteral("<img ")), 12);
        for (const QString& jobs : {QStringLiteral("4"), QStringLiteral("32")}) {
            SCOPED_TRACE(jobs.toStdString());
            const CliRun r = run(arguments + QStringList{QStringLiteral("--jobs"), jobs});
            EXPECT_EQ(r.exitCode, alone.exitCode);
            EXPECT_EQ(r.out, alone.out);
            EXPECT_EQ(r.err, alone.err);
            EXPECT_EQ(test::readBytes(page), bytes);
        }
        const CliRun cores = run(arguments);
        EXPECT_EQ(cores.err, alone.err);
        EXPECT_EQ(test::readBytes(page), bytes);
    }
}

#ifdef TINCTORA_HTML5_CHECKER
// The page is checked by html5lib's strict parser, which refuses what the
// HTML5 parsing rules call an error: a list inside a paragraph was one.
TEST(Gallery, IsValidHtml5)
{
    test::ProgramFolder dir;
    dir.writeLines(QStringLiteral("a.ini"), kHeader + QStringLiteral("RES_BG = 0xF00F\nRES_TEXT = 0xF00F\n"));
    // The characters &, < and > in a name have to be escaped wherever the page shows it.
    dir.writeLines(QStringLiteral("b&w <x>.ini"), kHeader + QStringLiteral("RES_BG = 0xFFFF\n"));
    dir.writeLines(QStringLiteral("broken.ini"), QStringLiteral("not a scheme\n"));
    const QString page = dir.file(QStringLiteral("page.html"));
    run({QStringLiteral("gallery"), dir.path(), QStringLiteral("-o"), page});
    QProcess checker;
    // The macro names a Python interpreter. A strict html5lib parser raises at the first parse
    // error, and the uncaught exception makes Python exit with a code other than 0.
    checker.start(QStringLiteral(TINCTORA_HTML5_CHECKER),
                  {QStringLiteral("-c"),
                   QStringLiteral("import sys, html5lib\n"
                                  "html5lib.HTMLParser(strict=True).parse(open(sys.argv[1], 'rb').read())\n"),
                   page});
    ASSERT_TRUE(checker.waitForFinished(60000));
    EXPECT_EQ(checker.exitCode(), 0) << checker.readAllStandardError().toStdString();

    // The checker tells the old page from a valid one.
    const QString old = dir.write(QStringLiteral("old.html"),
                                  "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>t</title></head>"
                                  "<body><p>text:<ul><li>one</li></ul></p></body></html>\n");
    // Runs the same -c script on the other page. The ul closes the open p, so the later end tag of
    // p has nothing to close. As the first run ended with 0, html5lib loads, and the code here
    // comes from the page.
    checker.start(QStringLiteral(TINCTORA_HTML5_CHECKER), {checker.arguments()[0], checker.arguments()[1], old});
    ASSERT_TRUE(checker.waitForFinished(60000));
    EXPECT_NE(checker.exitCode(), 0);
}
#endif

}  // namespace
}  // namespace tinctora
