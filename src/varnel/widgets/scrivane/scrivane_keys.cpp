#include "varnel/widgets/scrivane/scrivane.h"

namespace varnel {

// Placeholder until the editor's key handling lands: Qt's own handling, which
// changes the document without announcing it.
void QScrivane::keyPressEvent(QKeyEvent *e)
{
    QPlainTextEdit::keyPressEvent(e);
}

} // namespace varnel
