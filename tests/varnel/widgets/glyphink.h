#pragma once

// The colour a glyph is drawn in, read off its picture.

#include <QColor>
#include <QImage>
#include <QPixmap>

// The colour of the most opaque pixel, which a glyph's strokes are drawn in.
inline QColor inkOf(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(ink))
                ink = image.pixel(x, y);
        }
    }
    return QColor::fromRgb(ink).toRgb();
}
