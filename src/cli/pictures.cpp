#include "cli/pictures.h"

#include "core/app/appinfo.h"
#include "core/preview/contrast.h"
#include "core/preview/previewpage.h"
#include "files/qtext.h"
#include "gui/preview/previewpicture.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <limits>

namespace tinctora::cli {

namespace {

PreviewPage pageOf(const std::u16string& documentText)
{
    return previewPage(documentText, app::baseCaption(), app::kSampleWebAddress);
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

// A scheme of the page with what its place on it is decided by.
struct Shown {
    const GalleryEntry* entry;
    std::vector<ContrastPair> below;
    double worst = std::numeric_limits<double>::infinity();  // its least readable pair
};

}  // namespace

bool canDrawPictures()
{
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
    case Vision::Normal:
        break;
    }
    return {};
}

QByteArray previewPng(const std::u16string& documentText, Vision vision)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(previewPicture(pageOf(documentText), vision));
    return bytes;
}

QByteArray galleryPage(const QString& folder, const std::vector<GalleryEntry>& entries, const GalleryOptions& options)
{
    std::vector<Shown> shown;
    for (const GalleryEntry& entry : entries) {
        Shown s{&entry, {}};
        if (entry.refusal.isEmpty()) {
            const std::vector<ContrastPair> pairs = contrastPairs(pageOf(entry.text), options.vision);
            for (const ContrastPair& pair : pairs)
                s.worst = std::min(s.worst, pair.ratio);
            s.below = pairsBelow(pairs, options.minimum);
        }
        shown.push_back(std::move(s));
    }
    if (options.byContrast) {
        // The worst pair first, then the scheme with more pairs below the
        // minimum; a refused scheme has no readability and comes last.
        std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
            const bool aRead = a.entry->refusal.isEmpty(), bRead = b.entry->refusal.isEmpty();
            if (aRead != bRead)
                return aRead;
            if (a.worst != b.worst)
                return a.worst < b.worst;
            return a.below.size() > b.below.size();
        });
    }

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
        "</style>\n</head>\n<body>\n<h1>%1</h1>\n")
                       .arg(folder.toHtmlEscaped());
    if (options.vision != Vision::Normal)
        html += QStringLiteral("<p>%1の見え方で描いています。</p>\n").arg(visionName(options.vision));
    html += QStringLiteral("<div class=\"schemes\">\n");
    for (const Shown& s : shown) {
        const GalleryEntry& entry = *s.entry;
        html += QStringLiteral("<div class=\"scheme\">\n<h2>") + entry.fileName.toHtmlEscaped() +
                QStringLiteral("</h2>\n");
        if (!entry.refusal.isEmpty()) {
            html += QStringLiteral("<p class=\"refused\">") + entry.refusal.toHtmlEscaped() + QStringLiteral("</p>\n");
        } else {
            html += QStringLiteral("<img alt=\"") + entry.fileName.toHtmlEscaped() +
                    QStringLiteral("\" src=\"data:image/png;base64,") +
                    QString::fromLatin1(previewPng(entry.text, options.vision).toBase64()) + QStringLiteral("\">\n") +
                    readability(s.below, options.minimum);
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</div>\n</body>\n</html>\n");
    return html.toUtf8();
}

}  // namespace tinctora::cli
