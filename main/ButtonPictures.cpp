#include "main/ButtonPictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOption>
#include <initializer_list>

namespace buttons {

namespace {

constexpr qreal Grid = 16;
const QColor Ink(0x1e, 0x1e, 0x1e);

QPolygonF Triangle(QPointF a, QPointF b, QPointF c) {
    return QPolygonF({a, b, c});
}

QPainterPath Shape(Picture picture) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const auto addTriangles = [&path](std::initializer_list<QPolygonF> triangles) {
        for (const QPolygonF& triangle : triangles) {
            path.addPolygon(triangle);
            path.closeSubpath();
        }
    };
    switch (picture) {
        case Picture::Play:
            addTriangles({Triangle({5, 3}, {13, 8}, {5, 13})});
            break;
        case Picture::Pause:
            path.addRect(4, 3, 3, 10);
            path.addRect(9, 3, 3, 10);
            break;
        case Picture::Stop:
            path.addRect(4, 4, 8, 8);
            break;
        case Picture::PreviousTrack:
            path.addRect(3, 3, 2, 10);
            addTriangles({Triangle({13, 3}, {5.5, 8}, {13, 13})});
            break;
        case Picture::SkipBackwards:
            addTriangles({Triangle({8, 3}, {1, 8}, {8, 13}), Triangle({15, 3}, {8, 8}, {15, 13})});
            break;
        case Picture::SkipForwards:
            addTriangles({Triangle({1, 3}, {8, 8}, {1, 13}), Triangle({8, 3}, {15, 8}, {8, 13})});
            break;
        case Picture::NextTrack:
            addTriangles({Triangle({3, 3}, {10.5, 8}, {3, 13})});
            path.addRect(11, 3, 2, 10);
            break;
        case Picture::Eject:
            addTriangles({Triangle({8, 2}, {14, 9}, {2, 9})});
            path.addRect(2, 11, 12, 2);
            break;
        case Picture::MoreMenus:
            // Two chevrons pointing on, each a bent bar.
            for (const qreal x : {2.0, 8.0}) {
                path.addPolygon(
                    QPolygonF({{x, 4}, {x + 2, 4}, {x + 6, 8}, {x + 2, 12}, {x, 12}, {x + 4, 8}}));
                path.closeSubpath();
            }
            break;
    }
    return path;
}

class ShapeEngine : public QIconEngine {
public:
    explicit ShapeEngine(Picture picture) : picture(picture) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        painter->drawPixmap(rect, drawn);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const QString key = QStringLiteral("ondrix-button-%1-%2x%3-%4")
                                .arg(static_cast<int>(picture))
                                .arg(size.width())
                                .arg(size.height())
                                .arg(static_cast<int>(mode));
        QPixmap drawn;
        if (QPixmapCache::find(key, &drawn)) {
            return drawn;
        }
        drawn = QPixmap(size);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Ink);
            painter.scale(size.width() / Grid, size.height() / Grid);
            painter.drawPath(Shape(picture));
        }
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            const QPixmap generated =
                QApplication::style()->generatedIconPixmap(mode, drawn, &option);
            if (!generated.isNull()) {
                drawn = generated;
            }
        }
        QPixmapCache::insert(key, drawn);
        return drawn;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new ShapeEngine(picture); }
    QString key() const override { return QStringLiteral("ondrix-shape"); }

private:
    Picture picture;
};

}  // namespace

QIcon PictureIcon(Picture picture) {
    return QIcon(new ShapeEngine(picture));
}

}  // namespace buttons
