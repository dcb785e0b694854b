// Helpers shared by the hex editor's tests.
#pragma once

#include "testlimits.h"
#include "varnel/widgets/scrivane/octavane.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>

namespace varnel {

inline char *toString(const QHexPosition &position)
{
    return QTest::toString(QStringLiteral("(%1, %2)").arg(position.byte).arg(position.nibble));
}

} // namespace varnel

namespace octavanetesting {

using varnel::QHexPosition;
using varnel::QOctavane;

/// The editor's signals as they arrive: "cursor", "selection", "undo:1", "redo:0", "content".
class SignalLog : public QStringList
{
public:
    explicit SignalLog(QOctavane *editor)
    {
        QObject::connect(editor, &QOctavane::cursorPositionChanged,
                         [this] { append(QStringLiteral("cursor")); });
        QObject::connect(editor, &QOctavane::selectionChanged,
                         [this] { append(QStringLiteral("selection")); });
        QObject::connect(editor, &QOctavane::undoAvailable,
                         [this](bool on) { append(QStringLiteral("undo:%1").arg(int(on))); });
        QObject::connect(editor, &QOctavane::redoAvailable,
                         [this](bool on) { append(QStringLiteral("redo:%1").arg(int(on))); });
        QObject::connect(editor, &QOctavane::contentChanged, [this] { append(QStringLiteral("content")); });
    }
};

inline int charWidth(const QOctavane &editor)
{
    return editor.fontMetrics().horizontalAdvance(QLatin1Char(' '));
}

inline int lineHeight(const QOctavane &editor)
{
    return editor.fontMetrics().height() + 4;
}

/// Shows the editor with a viewport of exactly width × height pixels.
inline bool showWithViewport(QOctavane &editor, int width, int height)
{
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor, testlimits::waitMs))
        return false;
    const QSize frame = editor.size() - editor.viewport()->size();
    editor.resize(QSize(width, height) + frame);
    return editor.viewport()->size() == QSize(width, height);
}

/// Delivers a key press straight to the editor; whether the event ended accepted
/// (false: the editor handed it to its base class, which ignores it).
inline bool pressKey(QOctavane &editor, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString &text = QString())
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&editor, &event);
    return event.isAccepted();
}

inline bool typeText(QOctavane &editor, const QString &text)
{
    return pressKey(editor, Qt::Key_A, Qt::NoModifier, text);
}

inline void sendMouse(QOctavane &editor, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *viewport = editor.viewport();
    QMouseEvent event(type, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

inline std::shared_ptr<QByteArray> counting(int size)
{
    auto bytes = std::make_shared<QByteArray>();
    for (int i = 0; i < size; ++i)
        bytes->append(char(i & 0xFF));
    return bytes;
}

} // namespace octavanetesting
