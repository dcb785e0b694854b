#include "varnel/widgets/scrivane/scrivane.h"

namespace varnel {

// Each operation finds its extension anew; the editor keeps none of them.

void QScrivane::setDecorations(const QDecorationType &, const QList<QTextDecoration> &)
{ }

void QScrivane::unsetDecorations(const QDecorationType &)
{ }

QList<QTextDecoration> QScrivane::decorations(const QDecorationType &) const
{
    return {};
}

QList<QDecorationType> QScrivane::decorationTypes() const
{
    return {};
}

QCodeHoverPopover *QScrivane::hoverPopover() const
{
    if (!extension(QStringLiteral("hover")))
        throw RuntimeError(QStringLiteral("hoverPopover needs the hover extension installed"));
    // Placeholder until the hover extension lands.
    throw NotImplementedError(QStringLiteral("the hover pop-over is not built yet"));
}

void QScrivane::setCompletionItems(const QList<QCodeCompletionItem> &)
{
    if (!extension(QStringLiteral("completer")))
        throw RuntimeError(QStringLiteral("setCompletionItems needs the completer installed"));
    // Placeholder until completion lands.
    throw NotImplementedError(QStringLiteral("completion is not built yet"));
}

} // namespace varnel
