#pragma once

#include "core/preview/vision.h"
#include "gui/preview/previewpicture.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>


// Pictures of schemes for tinctora-cli: the preview drawn into a PNG, and a
// gallery page that shows a folder of schemes side by side.
namespace tinctora::cli {

// Whether pictures can be drawn: they need a QApplication.
bool canDrawPictures();

// How many threads pictures are drawn on: jobs (--jobs), or when it was not
// given (0) as many as the machine has cores for this process.
int pictureThreads(int jobs);

// The PNG bytes of the picture of a scheme's preview, as a reader with that
// vision sees it. Safe on any thread.
QByteArray previewPng(const PictureLayout& layout, const std::u16string& documentText, Vision vision = Vision::Normal);

// A scheme of the gallery: its file name, and its text or why it was refused.
struct GalleryEntry {
    QString fileName;
    std::u16string text;
    QString refusal;  // empty when the scheme was read
    QString anchor;   // the id of its part, which the summary links to
};

struct GalleryOptions {
    double minimum = 3.0;
    Vision vision = Vision::Normal;
    // The least readable scheme first (by its worst pair), instead of the
    // entries' order; refused schemes last.
    bool byContrast = false;
};

struct GalleryRank;

// A line of the gallery's summary: a scheme in the page's order, its
// readability and the anchor of its part.
struct GallerySummaryRow {
    QString fileName;
    QString anchor;
    const GalleryRank* rank;
};

// The gallery: one HTML page (UTF-8) with every scheme's name, its picture
// (held in the page itself) and its readability at the given minimum, or the
// reason it was refused. It is written in pieces, so that a folder of any
// size is never held at once: the head (the folder's name and a summary
// table of the schemes, each linked to its part), each scheme's part, the tail.
QByteArray galleryHead(const QString& folderName, const std::vector<GallerySummaryRow>& summary,
                       const GalleryOptions& options);
QByteArray galleryScheme(const PictureLayout& layout, const GalleryEntry& entry, const GalleryOptions& options);
QByteArray galleryTail();

// What decides a scheme's place on a page sorted by contrast, found from its
// text alone.
struct GalleryRank {
    bool read = false;    // a refused scheme comes last
    double worst = 0;     // the ratio of its least readable pair
    std::size_t below = 0;  // how many of its pairs are below the minimum
};
GalleryRank galleryRank(const std::u16string& text, const GalleryOptions& options);
GalleryRank refusedRank();

// The order of the page's schemes: the entries' own, or with byContrast the
// least readable first, then the one with more pairs below the minimum;
// schemes that rank alike keep the entries' order.
std::vector<std::size_t> galleryOrder(const std::vector<GalleryRank>& ranks, const GalleryOptions& options);

// How the tool names a vision: "1型2色覚(protanopia)"; "" for normal vision.
QString visionName(Vision vision);

}  // namespace tinctora::cli
