// Helpers shared by the margin panels' tests: an editor with one panel alone, a
// numbered text, a paint counter, and a recorder of what a widget paints (the texts
// with their font, pen and place, the filled rectangles with their colour).
#pragma once

#include "varnel/widgets/scrivane/scrivane.h"

#include <QEvent>
#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QSignalSpy>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace margintesting {

/// An editor with only the panel T installed, so that no other panel's repaint
/// paints T too.
template<typename T> std::unique_ptr<varnel::QScrivane> editorWithOnly()
{
    return std::make_unique<varnel::QScrivane>(
        nullptr, varnel::PLAIN_TEXT_FEATURES,
        QList<varnel::QCodeExtensionProvider> {varnel::codeExtensionProvider<T>()});
}

/// The same editor showing text, shown at size.
template<typename T>
std::unique_ptr<varnel::QScrivane> shownEditorWithOnly(const QString &text,
                                                       const QSize &size = QSize(400, 300))
{
    auto editor = editorWithOnly<T>();
    editor->setPlainText(text);
    editor->resize(size);
    editor->show();
    return editor;
}

/// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

/// What reached a panel of editor while a block was added and the caret moved.
struct Reached
{
    qsizetype sizeRequests = 0;
    int paints = 0;
};
inline Reached addBlockAndMoveCaret(varnel::QScrivane &editor, varnel::QCodePanel *panel)
{
    QSignalSpy spy(panel, &varnel::QCodePanel::sizeHintChanged);
    PaintCounter paints(panel);
    varnel::QPenpoint cursor = editor.textCursor(varnel::QTextPoint {0, 0});
    editor._control->insertText(QStringLiteral("\n"), cursor);
    editor.setTextCursor(editor.textCursor(varnel::QTextPoint {2, 1}));
    return {spy.count(), paints.count};
}

/// "line 1" to "line count", one a line.
inline QString numberedLines(int count)
{
    QStringList text;
    for (int n = 1; n <= count; ++n)
        text << QStringLiteral("line %1").arg(n);
    return text.join(u'\n');
}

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
    widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return {device.engine.texts, device.engine.fills};
}

} // namespace margintesting
