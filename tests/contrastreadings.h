#pragma once

// The contrast of what widgets paint, as WCAG 2 measures it: a part's ink against the
// background around it, both read from the pixels a grab shows, so that what the
// palette, a style sheet or a widget's own painting resolve to is what is measured.

#include "varnel/widgets/clipcaption.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace contrast {

// The least contrast ratio of a part's ink with its background.
inline constexpr double LEAST_RATIO = 3.0;
// Colours closer than this are shades of one background.
inline constexpr double SHADES_RATIO = 1.1;

// Relative luminance and contrast ratio as WCAG 2 defines them.
inline double luminance(const QColor &colour)
{
    const auto linear
        = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A widget as grab() paints it.
struct Grab
{
    explicit Grab(QWidget *widget)
        : widget(widget)
        , image(widget->grab().toImage().convertToFormat(QImage::Format_RGB32))
    { }

    const QWidget *widget;
    QImage image;
};

struct Reading
{
    QString part;
    double ratio = 1;
    QColor ink;
    QColor ground;
};

// Reads `area`, in `widget`'s coordinates, in the image of grab.widget, as far as it
// shows there: within the widget and each of its parents up to grab.widget. The
// background is the area's most frequent colour (the shades of a gradient counted as
// one) and the ink the colour that differs most from it; an area where nothing differs
// reads 1:1, and one that shows nowhere has no background.
inline Reading read(const QString &part, const Grab &grab, const QWidget *widget, const QRect &area)
{
    QRect shown = area & widget->rect();
    QPoint origin;
    for (const QWidget *w = widget; w != grab.widget && !w->isWindow(); w = w->parentWidget()) {
        origin += w->pos();
        shown &= w->parentWidget()->rect().translated(-origin);
    }
    const qreal ratio = grab.image.devicePixelRatio();
    const QRect pixels
        = QRectF(QPointF(shown.topLeft() + origin) * ratio, QSizeF(shown.size()) * ratio).toAlignedRect()
        & grab.image.rect();
    QHash<QRgb, int> counts;
    if (!shown.isEmpty()) {
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                ++counts[grab.image.pixel(x, y) | 0xff000000u];
        }
    }
    Reading reading;
    reading.part = part;
    if (counts.isEmpty())
        return reading;
    // The shades of a gradient (a button's panel) count as one background: of the
    // colours near the one that the most pixels lie near, the most frequent.
    const auto near
        = [](QRgb a, QRgb b) { return contrastRatio(QColor::fromRgb(a), QColor::fromRgb(b)) < SHADES_RATIO; };
    const auto aroundOf = [&](QRgb colour) {
        int around = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (near(colour, it.key()))
                around += it.value();
        }
        return around;
    };
    QRgb centre = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const int around = aroundOf(it.key());
        if (around > most || (around == most && it.key() < centre)) {
            centre = it.key();
            most = around;
        }
    }
    QRgb ground = centre;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const int count = it.value();
        const int groundCount = counts.value(ground);
        if (near(centre, it.key()) && (count > groundCount || (count == groundCount && it.key() < ground)))
            ground = it.key();
    }
    reading.ground = reading.ink = QColor::fromRgb(ground);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrastRatio(QColor::fromRgb(it.key()), reading.ground);
        if (ratio > reading.ratio) {
            reading.ratio = ratio;
            reading.ink = QColor::fromRgb(it.key());
        }
    }
    return reading;
}

// Where the style lays out a label's text, a pixel around it.
inline QRect labelTextRect(const QLabel *label)
{
    const auto *caption = qobject_cast<const varnel::QClipcaption *>(label);
    const Qt::Alignment alignment = caption ? caption->alignment() : label->alignment();
    const QRect text = label->style()->itemTextRect(label->fontMetrics(), label->contentsRect(), alignment,
                                                    label->isEnabled(), label->text());
    return text.adjusted(-1, -1, 1, 1) & label->rect();
}

// The parts measured in one setting.
class Readings
{
public:
    // Measures `area`, in `widget`'s coordinates, in the image of grab.widget.
    void add(const QString &part, const Grab &grab, const QWidget *widget, const QRect &area)
    {
        _readings << read(part, grab, widget, area);
    }

    // A view's row, in the rectangle the view gives it.
    void addRow(const QString &part, const Grab &grab, const QAbstractItemView *view,
                const QModelIndex &index)
    {
        add(part, grab, view->viewport(), view->visualRect(index));
    }

    // A button's icon, in the square the style centres it in, away from the edges
    // where the button's frame may run.
    void addIcon(const QString &part, const Grab &grab, const QAbstractButton *button)
    {
        QRect square(QPoint(), button->iconSize().boundedTo(button->size()));
        square.moveCenter(button->rect().center());
        add(part, grab, button, square);
    }

    // A label's text, where the style lays it out.
    void addLabel(const QString &part, const Grab &grab, const QLabel *label)
    {
        add(part, grab, label, labelTextRect(label));
    }

    // Each part below the least ratio, with its ink and background; empty when all read.
    QString failures() const
    {
        QStringList failed;
        for (const Reading &reading : _readings) {
            if (!reading.ground.isValid()) {
                failed << reading.part + QStringLiteral(" shows nowhere");
            } else if (reading.ratio < LEAST_RATIO) {
                failed << QStringLiteral("%1 reads %2:1 (%3 on %4)")
                              .arg(reading.part)
                              .arg(reading.ratio, 0, 'f', 2)
                              .arg(reading.ink.name(), reading.ground.name());
            }
        }
        return failed.join(QStringLiteral("; "));
    }

    qsizetype size() const { return _readings.size(); }

private:
    QList<Reading> _readings;
};

} // namespace contrast
