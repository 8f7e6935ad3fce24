#include "cli/pictures.h"

#include "core/app/appinfo.h"
#include "core/preview/contrast.h"
#include "core/preview/previewpage.h"
#include "files/qtext.h"
#include "gui/preview/previewpicture.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>

namespace tinctora::cli {

namespace {

PreviewPage pageOf(const std::u16string& documentText)
{
    return previewPage(documentText, app::baseCaption(), app::kSampleWebAddress);
}

QString readability(const PreviewPage& page, double minimum)
{
    const std::vector<ContrastPair> below = pairsBelow(contrastPairs(page), minimum);
    const QString floor = qs(ratioText(minimum));
    if (below.empty())
        return QStringLiteral("すべての文字と背景の組み合わせがコントラスト比 %1 以上です。").arg(floor);
    QString text = QStringLiteral("コントラスト比が %1 に満たない組み合わせ %2件:").arg(floor).arg(below.size());
    text += QStringLiteral("<ul>");
    for (const ContrastPair& pair : below)
        text += QStringLiteral("<li>") + qs(pairLine(pair)).toHtmlEscaped() + QStringLiteral("</li>");
    text += QStringLiteral("</ul>");
    return text;
}

}  // namespace

bool canDrawPictures()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QByteArray previewPng(const std::u16string& documentText)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(previewPicture(pageOf(documentText)));
    return bytes;
}

QByteArray galleryPage(const QString& folder, const std::vector<GalleryEntry>& entries, double minimum)
{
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
        "</style>\n</head>\n<body>\n<h1>%1</h1>\n<div class=\"schemes\">\n")
                       .arg(folder.toHtmlEscaped());
    for (const GalleryEntry& entry : entries) {
        html += QStringLiteral("<div class=\"scheme\">\n<h2>") + entry.fileName.toHtmlEscaped() +
                QStringLiteral("</h2>\n");
        if (!entry.refusal.isEmpty()) {
            html += QStringLiteral("<p class=\"refused\">") + entry.refusal.toHtmlEscaped() + QStringLiteral("</p>\n");
        } else {
            html += QStringLiteral("<img alt=\"") + entry.fileName.toHtmlEscaped() +
                    QStringLiteral("\" src=\"data:image/png;base64,") +
                    QString::fromLatin1(previewPng(entry.text).toBase64()) + QStringLiteral("\">\n<p>") +
                    readability(pageOf(entry.text), minimum) + QStringLiteral("</p>\n");
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</div>\n</body>\n</html>\n");
    return html.toUtf8();
}

}  // namespace tinctora::cli
