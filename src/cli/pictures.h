#pragma once

#include "core/preview/vision.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>


// Pictures of schemes for tinctora-cli: the preview drawn into a PNG, and a
// gallery page that shows a folder of schemes side by side.
namespace tinctora::cli {

// Whether pictures can be drawn: they need a QApplication.
bool canDrawPictures();

// The PNG bytes of the picture of a scheme's preview, as a reader with that
// vision sees it.
QByteArray previewPng(const std::u16string& documentText, Vision vision = Vision::Normal);

// A scheme of the gallery: its file name, and its text or why it was refused.
struct GalleryEntry {
    QString fileName;
    std::u16string text;
    QString refusal;  // empty when the scheme was read
};

struct GalleryOptions {
    double minimum = 3.0;
    Vision vision = Vision::Normal;
    // The least readable scheme first (by its worst pair), instead of the
    // entries' order; refused schemes last.
    bool byContrast = false;
};

// The gallery: one HTML page (UTF-8) with every scheme's name, its picture
// (held in the page itself) and its readability at the given minimum, or the
// reason it was refused.
QByteArray galleryPage(const QString& folder, const std::vector<GalleryEntry>& entries, const GalleryOptions& options);

// How the tool names a vision: "1型2色覚(protanopia)"; "" for normal vision.
QString visionName(Vision vision);

}  // namespace tinctora::cli
