#pragma once

#include "core/preview/vision.h"

#include <QTextBrowser>

#include <functional>
#include <optional>
#include <vector>

namespace tinctora {

struct PreviewPage;

// The embedded HTML view: shows a CP932 page from disk, optionally scrolled to
// one of its anchors, or a blank page.
class WebView final : public QTextBrowser {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    // "about:blank"
    void navigateBlank();
    // The page at filePath, read afresh, from its top or at the anchor.
    void navigate(const QString& filePath, const QString& anchor = {});
    // The page just written to filePath, given as written (lines ended by
    // CR LF), from its top.
    void showPage(const QString& filePath, const QString& page);
    // The same for the page as the program wrote it, with its colour slots:
    // a point of the view then names the item whose colour is drawn there.
    void showPage(const QString& filePath, const PreviewPage& page);

    // The key of the item whose colour is drawn at a point of the viewport:
    // the text item on the text of an item, the background item of the cell
    // elsewhere in a cell. Nothing on the page's own white, on its fixed
    // text, or when the page on show came from disk.
    std::optional<QString> itemAt(const QPoint& point) const;

    // The page drawn as a reader with the vision sees it: each pixel of what
    // the view draws, as the pictures of the page simulate it. What the view
    // holds, and the page on disk, stay as they are.
    void setVision(Vision vision);
    Vision vision() const { return m_vision; }

    // The places where the item's colour is drawn outlined, over the page
    // (the texts of its text slots, the cells drawn on its background slots);
    // "" outlines nothing. Kept for each page shown after.
    void setOutlinedItem(const QString& key);
    const QString& outlinedItem() const { return m_outlinedKey; }
    // Those places, in the document's coordinates: each line of a text, each
    // cell; none when the page on show came from disk.
    std::vector<QRectF> outlinedPlaces() const;

    // What the tooltip says of an item the pointer rests on ("" for no tooltip).
    void setItemToolTip(std::function<QString(const QString& key)> toolTip);
    // The tooltip at a point of the viewport, as plain text; "" where none is shown.
    QString toolTipAt(const QPoint& point) const;

    // What the view was last sent to, written as an address: "about:blank",
    // a path, or a path + "#" + anchor. Counts every navigation.
    const QString& currentAddress() const { return m_address; }
    int navigationCount() const { return m_count; }

signals:
    // A click (not a drag that selects text) on the page.
    void itemClicked(const QString& key);

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The page drawn into a picture of the area, the vision's simulation
    // applied, and the picture put on the viewport.
    void paintSeen(const QRect& area);
    void paintOutlines(const QRect& area);

    QString m_address;
    QString m_loadedPath;
    int m_count = 0;
    // The key of each colour slot of the page on show, by slot; empty when
    // the page came from disk.
    std::vector<QString> m_slotKeys;
    std::function<QString(const QString& key)> m_toolTip;
    std::optional<QPoint> m_pressedAt;
    Vision m_vision = Vision::Normal;
    QString m_outlinedKey;
};

// The markup the view is given for a page the program wrote: the page with an
// empty name anchor where each colour slot's drawing begins and ends (it
// draws nothing; the anchor names the slot), adapted as below.
QString markupForView(const PreviewPage& page);

// The markup the view is given for a page as written (lines ended by CR LF),
// adapted as below: what showPage() shows of it.
QString pageMarkupForView(const QString& page);

// The page's markup adapted to what QTextBrowser renders: <nobr> becomes a
// no-wrap span, runs of full-width spaces keep their width instead of
// collapsing, and a <br> that ends a table cell is dropped.
QString adaptForTextBrowser(QString html);

}  // namespace tinctora
