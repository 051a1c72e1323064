/*
 * Builds icons whose engine keeps the SVG bytes and renders them afresh on every paint request, so
 * each size is drawn from the vector source. Pixmap requests are painted onto a transparent pixmap
 * of the requested size.
 */
#include "core/SvgIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(const QByteArray &svg)
        : m_svg(svg)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // A new renderer is made on each paint. The bytes were already checked once by SvgIcon.
        QSvgRenderer renderer(m_svg);
        painter->save();
        // Disabled controls show their icon faded rather than in a second colour.
        if (mode == QIcon::Disabled)
            painter->setOpacity(painter->opacity() * 0.4);
        renderer.render(painter, QRectF(rect));
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new SvgIconEngine(m_svg); }
    QString key() const override { return QStringLiteral("TilloraSvgIcon"); }

private:
    QByteArray m_svg;
};

} // namespace

QIcon SvgIcon(const QByteArray &svg)
{
    // Validity is checked up front, so broken text yields a null icon instead of an icon that
    // paints nothing.
    if (svg.isEmpty() || !QSvgRenderer(svg).isValid())
        return {};
    return QIcon(new SvgIconEngine(svg));
}
