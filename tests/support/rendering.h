#pragma once

#include <QImage>
#include <QPainter>
#include <QTextDocument>

namespace tinctora::test {

// What a text document draws, laid out at its own width: two documents that
// look the same give equal images.
inline QImage rendering(QTextDocument& document)
{
    QImage image(document.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter);
    return image;
}

}  // namespace tinctora::test
