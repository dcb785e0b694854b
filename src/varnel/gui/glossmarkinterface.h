#pragma once

#include "varnel/global.h"

#include <QObject>

#include <memory>

namespace varnel {

class Pacemeter;

/// What the editor family asks of a document's syntax highlighter: its timing
/// switch and its tracer. Highlighters derive from it, so a document can hand
/// one out without its users knowing the parser behind it.
class VARNEL_EXPORT QGlossmarkInterface : public QObject
{
    Q_OBJECT

public:
    explicit QGlossmarkInterface(QObject *parent = nullptr);
    ~QGlossmarkInterface() override;

    /// Switches the timing of block highlighting on or off; switching it off
    /// empties the tracer.
    virtual void setPerfTracing(bool enable) = 0;
    virtual bool isPerfTracing() const = 0;
    /// The tracer that records "document.syntaxhighlight", the same object for the
    /// highlighter's whole life.
    virtual std::shared_ptr<Pacemeter> pacemeter() const = 0;

    /// Internal: the editor showing the document tells which blocks are in view,
    /// [first, end), so that a highlighter busy with a long pass colours them first.
    virtual void _setRowsInView(int first, int end);
};

} // namespace varnel
