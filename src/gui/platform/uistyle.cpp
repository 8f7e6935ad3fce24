/*
 * Wraps the application's style so that one standard icon is handed out as an engine that has not
 * read it yet. A paint, pixmap or size query on that engine goes through icon(), which asks the
 * base style once and keeps the result.
 */
#include "gui/platform/uistyle.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace tinctora {

namespace {

// A standard icon of a style, asked of the style the first time it is needed.
class DeferredStandardIcon final : public QIconEngine {
public:
    DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which) : m_style(style), m_which(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

private:
    const QIcon& icon()
    {
        // A flag rather than a test for a null icon, so a style that has no such icon is still
        // asked only once.
        if (!m_read) {
            m_icon = m_style ? m_style->standardIcon(m_which) : QIcon();
            m_read = true;
        }
        return m_icon;
    }

    // Becomes null if the style is destroyed first; an icon not read by then stays empty.
    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QIcon m_icon;
    bool m_read = false;
};

class ApplicationStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        // The engine asks later without an option, so a request that brings one is not deferred.
        // It is given the base style because asking this proxy again would only return another
        // deferred icon.
        if (which == SP_ToolBarHorizontalExtensionButton && !option)
            return QIcon(new DeferredStandardIcon(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

}  // namespace

void installApplicationStyle()
{
    // Made without a base, the proxy takes the style Qt would: -style, else the desktop's.
    QApplication::setStyle(new ApplicationStyle);
}

}  // namespace tinctora
