/*
 * Turns scheme texts into PNG pictures and into the pieces of an HTML gallery page. The picture
 * and the contrast ratios of a scheme both start from pageOf(), so they describe the same preview.
 * For a gallery, galleryRank() or refusedRank() gives each scheme its rank and galleryOrder()
 * turns the ranks into a page order. The output is then the head, the schemes' parts and the tail,
 * in that sequence, because the head opens elements that only the tail closes.
 */
#include "cli/pictures.h"

#include "core/app/appinfo.h"
#include "core/preview/contrast.h"
#include "core/preview/previewpage.h"
#include "files/qtext.h"
#include "gui/preview/previewpicture.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QThread>

#include <algorithm>
#include <limits>

namespace tinctora::cli {

namespace {

PreviewPage pageOf(const std::u16string& documentText)
{
    return previewPage(documentText, app::baseCaption(), app::kSampleWebAddress);
}

// The PNG bytes of the picture of a page.
QByteArray pngOf(const PictureLayout& layout, const PreviewPage& page, Vision vision)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(previewPicture(layout, page, vision));
    return bytes;
}

// A paragraph, and the list of the pairs below the minimum when there are any:
// a list is no part of a paragraph.
QString readability(const std::vector<ContrastPair>& below, double minimum)
{
    const QString floor = qs(ratioText(minimum));
    if (below.empty())
        return QStringLiteral("<p>すべての文字と背景の組み合わせがコントラスト比 %1 以上です。</p>\n").arg(floor);
    QString text = QStringLiteral("<p>コントラスト比が %1 に満たない組み合わせ %2件:</p>\n<ul>\n").arg(floor).arg(below.size());
    for (const ContrastPair& pair : below)
        text += QStringLiteral("<li>") + qs(pairLine(pair)).toHtmlEscaped() + QStringLiteral("</li>\n");
    text += QStringLiteral("</ul>\n");
    return text;
}

}  // namespace

bool canDrawPictures()
{
    // Before an application object exists instance() is null, and the cast of null is null too, so
    // the answer is false then as it is for a plain QCoreApplication.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QString visionName(Vision vision)
{
    switch (vision) {
    case Vision::Protanopia:
        return QStringLiteral("1型2色覚(protanopia)");
    case Vision::Deuteranopia:
        return QStringLiteral("2型2色覚(deuteranopia)");
    case Vision::Tritanopia:
        return QStringLiteral("3型2色覚(tritanopia)");
    // With no default case, a compiler that warns about unhandled enum values points here when a
    // Vision is added.
    case Vision::Normal:
        break;
    }
    return {};
}

int pictureThreads(int jobs)
{
    // Qt draws text into an image on any thread on every platform it runs
    // on (the question Qt 4 had for it, whether it could, always said yes
    // from Qt 5 on and is gone from Qt 6): nothing to fall back from.
    return jobs > 0 ? jobs : std::max(1, QThread::idealThreadCount());
}

QByteArray previewPng(const PictureLayout& layout, const std::u16string& documentText, Vision vision)
{
    return pngOf(layout, pageOf(documentText), vision);
}

GalleryRank galleryRank(const std::u16string& text, const GalleryOptions& options)
{
    // Infinity lets the first pair's ratio replace it. A text without pairs keeps it, and so sorts
    // after the read schemes that have a finite worst ratio.
    GalleryRank rank{true, std::numeric_limits<double>::infinity(), 0};
    const std::vector<ContrastPair> pairs = contrastPairs(pageOf(text), text, options.vision);
    for (const ContrastPair& pair : pairs)
        rank.worst = std::min(rank.worst, pair.ratio);
    rank.below = pairsBelow(pairs, options.minimum).size();
    return rank;
}

GalleryRank refusedRank()
{
    // All refused schemes get equal values, so they tie in galleryOrder() and keep the entries'
    // order among themselves.
    return {false, std::numeric_limits<double>::infinity(), 0};
}

std::vector<std::size_t> galleryOrder(const std::vector<GalleryRank>& ranks, const GalleryOptions& options)
{
    // Holds indices into ranks: order[k] is the entry shown at place k.
    std::vector<std::size_t> order(ranks.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // For worst/below of 2.1/4, refused, 1.5/2 and 2.1/6 the order becomes 2, 3, 0, 1: 1.5 leads,
    // six pairs below go before four, and the refused one ends the list.
    if (options.byContrast) {
        // The worst pair first, then the scheme with more pairs below the
        // minimum; a refused scheme has no readability and comes last.
        std::stable_sort(order.begin(), order.end(), [&ranks](std::size_t i, std::size_t j) {
            const GalleryRank& a = ranks[i];
            const GalleryRank& b = ranks[j];
            if (a.read != b.read)
                return a.read;
            // The ratios are compared exactly: a tolerance here could make ties that don't carry
            // over from one pair of schemes to the next, which std::stable_sort does not allow.
            if (a.worst != b.worst)
                return a.worst < b.worst;
            return a.below > b.below;
        });
    }
    return order;
}

QByteArray galleryHead(const QString& folderName, const std::vector<GallerySummaryRow>& summary,
                       const GalleryOptions& options)
{
    // The single arg() fills both places marked %1, the title and the heading. A literal %1 added
    // to the styles would be replaced as well.
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
        "<style>\n"
        "body { font-family: \"Noto Sans CJK JP\", \"Yu Gothic UI\", \"Meiryo UI\", sans-serif; margin: 1em; }\n"
        ".schemes { display: flex; flex-wrap: wrap; gap: 1.5em; align-items: flex-start; }\n"
        ".scheme { border: 1px solid #ccc; padding: 0.5em; }\n"
        ".scheme h2 { font-size: 1em; margin: 0 0 0.5em; }\n"
        ".scheme img { display: block; }\n"
        ".scheme p, .scheme ul { font-size: 0.85em; max-width: 640px; }\n"
        ".refused { color: #a00; white-space: pre-wrap; }\n"
        ".summary { border-collapse: collapse; margin-bottom: 1.5em; }\n"
        ".summary th, .summary td { border: 1px solid #ccc; padding: 0.2em 0.6em; }\n"
        ".summary td.number { text-align: right; }\n"
        "</style>\n</head>\n<body>\n<h1>%1</h1>\n")
                       .arg(folderName.toHtmlEscaped());
    if (options.vision != Vision::Normal)
        html += QStringLiteral("<p>%1の見え方で描いています。</p>\n").arg(visionName(options.vision));
    html += QStringLiteral("<table class=\"summary\">\n<tr><th>配色</th><th>最も低いコントラスト比</th>"
                           "<th>コントラスト比 %1 に満たない組み合わせ</th></tr>\n")
                .arg(qs(ratioText(options.minimum)));
    // Each row's rank is dereferenced, so it must point to a live GalleryRank during this call.
    for (const GallerySummaryRow& row : summary) {
        // One arg() call with two strings fills both places in a single pass, so a percent sign
        // and digit inside a value stay as they are. The anchor goes in unescaped: it must be fit
        // for an attribute and equal the GalleryEntry's anchor, or the link leads nowhere.
        html += QStringLiteral("<tr><td><a href=\"#%1\">%2</a></td>").arg(row.anchor, row.fileName.toHtmlEscaped());
        if (row.rank->read) {
            html += QStringLiteral("<td class=\"number\">%1</td><td class=\"number\">%2</td></tr>\n")
                        .arg(qs(ratioText(row.rank->worst)))
                        .arg(row.rank->below);
        } else {
            html += QStringLiteral("<td colspan=\"2\">読み込めませんでした</td></tr>\n");
        }
    }
    html += QStringLiteral("</table>\n<div class=\"schemes\">\n");
    return html.toUtf8();
}

QByteArray galleryScheme(const PictureLayout& layout, const GalleryEntry& entry, const GalleryOptions& options)
{
    QByteArray part = (QStringLiteral("<div class=\"scheme\" id=\"") + entry.anchor + QStringLiteral("\">\n<h2>") +
                       entry.fileName.toHtmlEscaped() +
                       QStringLiteral("</h2>\n"))
                          .toUtf8();
    // The refusal alone decides: when it is set, text is not looked at and no picture is drawn.
    if (!entry.refusal.isEmpty()) {
        part += (QStringLiteral("<p class=\"refused\">") + entry.refusal.toHtmlEscaped() + QStringLiteral("</p>\n")).toUtf8();
    } else {
        // Built once and used for both the ratios and the picture.
        const PreviewPage page = pageOf(entry.text);
        const std::vector<ContrastPair> below =
            pairsBelow(contrastPairs(page, entry.text, options.vision), options.minimum);
        part += (QStringLiteral("<img alt=\"") + entry.fileName.toHtmlEscaped() +
                 QStringLiteral("\" src=\"data:image/png;base64,"))
                    .toUtf8();
        // Base64 needs no escaping inside the attribute but takes four characters for every three
        // bytes: a PNG of 30,000 bytes adds 40,000 to the page.
        part += pngOf(layout, page, options.vision).toBase64();
        part += (QStringLiteral("\">\n") + readability(below, options.minimum)).toUtf8();
    }
    part += "</div>\n";
    return part;
}

QByteArray galleryTail()
{
    // The div closed here is the list of schemes opened at the end of galleryHead(); each scheme's
    // part has already closed its own.
    return QByteArrayLiteral("</div>\n</body>\n</html>\n");
}

}  // namespace tinctora::cli
