#pragma once

#include "varnel/global.h"
#include "varnel/gui/penpoint.h"
#include "varnel/widgets/scrivane/extension.h"

#include <QMetaObject>

#include <optional>

namespace varnel {

/// Turns the editor's words into links while Ctrl alone is held: over a word the
/// viewport shows the pointing hand, and a press on it emits signjumpActivated() with
/// a cursor selecting the word. While active, the signal is relayed to the editor's
/// signjumpActivated(); what a link leads to is the host's business.
///
/// Only a pointer on the word's own boxes counts, their edges included, not a point
/// beside or below the text that Qt resolves to the nearest word. On an edge that a
/// name shares with a bracket or an operator, the name is the link.
class VARNEL_EXPORT SignjumpExtension : public QCodeExtension
{
    Q_OBJECT
    VARNEL_CODE_EXTENSION

public:
    static inline const QString A_NAME = QStringLiteral("symbol-link");

    explicit SignjumpExtension(QScrivane *editor);
    ~SignjumpExtension() override;

    /// Relays signjumpActivated() to the editor's signal of that name.
    void activate() override;
    /// Ends the relay.
    void deactivate() override;

    /// Sets the viewport's cursor: the pointing hand over a link (and keeps the move
    /// from later extensions), the I-beam otherwise.
    bool editorMouseMoveEvent(QMouseEvent *event) override;
    /// A Ctrl press of any button on a word emits signjumpActivated() and counts as
    /// handled.
    bool editorMousePressEvent(QMouseEvent *event) override;

Q_SIGNALS:
    void signjumpActivated(const varnel::QPenpoint &cursor);

private:
    // The cursor selecting the word under a Ctrl press or move, if the event's
    // position lies on it.
    std::optional<QPenpoint> _linkAt(QMouseEvent *event) const;

    QMetaObject::Connection _relay;
};

} // namespace varnel
