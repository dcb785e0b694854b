// Records what a widget paints, for the margin panels' tests: the texts with their
// font, pen and place, and the filled rectangles with their colour.
#pragma once

#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QWidget>

namespace paintrecorder {

struct Text
{
    QString text;
    QPointF baseline;
    QFont font;
    QColor color;
};

struct Fill
{
    QRectF rect;
    QColor color;
};

// QPainter reports a changed pen or brush through updateState before the drawing call that uses
// it. The engine keeps the last of each and stores its colour with the entry, as the drawing calls
// carry none: the pen's for a text, the brush's for a rectangle. Positions are stored as handed
// over, with no transform applied.
class Engine : public QPaintEngine
{
public:
    Engine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    { }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState &state) override
    {
        // Only the parts flagged dirty are new in this state; the others keep the value of an
        // earlier call.
        if (state.state() & DirtyPen)
            _pen = state.pen();
        if (state.state() & DirtyBrush)
            _brush = state.brush();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawRects(const QRectF *rects, int rectCount) override
    {
        for (int i = 0; i < rectCount; ++i)
            fills.append({rects[i], _brush.color()});
    }
    void drawRects(const QRect *rects, int rectCount) override
    {
        for (int i = 0; i < rectCount; ++i)
            fills.append({QRectF(rects[i]), _brush.color()});
    }
    // QPainter may split one string into several items, for instance where the font changes, so
    // one drawn text can give more than one entry.
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        texts.append({item.text(), p, item.font(), _pen.color()});
    }

    QList<Text> texts;
    QList<Fill> fills;

private:
    QPen _pen;
    QBrush _brush;
};

class Device : public QPaintDevice
{
public:
    explicit Device(const QSize &size)
        : _size(size)
    { }
    QPaintEngine *paintEngine() const override { return &engine; }

    mutable Engine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return _size.width();
        case PdmHeight:
            return _size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            // A ratio of 1 keeps one device pixel equal to one widget pixel; the scaled value
            // below must express the same ratio.
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize _size;
};

struct Recording
{
    QList<Text> texts;
    QList<Fill> fills;
};

/// What one paint of widget draws.
inline Recording record(QWidget *widget)
{
    Device device(widget->size());
    // With no flags, neither the window background nor the child widgets are drawn, so the entries
    // come from the widget itself. The lists are copied out before the device and its engine go.
    widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return {device.engine.texts, device.engine.fills};
}

} // namespace paintrecorder
