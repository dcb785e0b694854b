/*
 * Forwards decoration, hover and completion calls to the extension that handles them; with none
 * found, the decoration calls do nothing or return an empty list, while the hover and completion
 * calls throw RuntimeError.
 */
#include "varnel/widgets/scrivane/scrivane.h"

namespace varnel {

// Each operation finds its extension anew; the editor keeps none of them.

void QScrivane::setDecorations(const QDecorationType &type, const QList<QTextDecoration> &decorations)
{
    if (CodeDecorator *decorator = extension<CodeDecorator>())
        decorator->setDecorations(type, decorations);
}

void QScrivane::unsetDecorations(const QDecorationType &type)
{
    if (CodeDecorator *decorator = extension<CodeDecorator>())
        decorator->unsetDecorations(type);
}

QList<QTextDecoration> QScrivane::decorations(const QDecorationType &type) const
{
    const CodeDecorator *decorator = extension<CodeDecorator>();
    // An empty list can also mean that no decorator was found, so it does not prove that one is
    // installed.
    return decorator ? decorator->decorations(type) : QList<QTextDecoration>();
}

QList<QDecorationType> QScrivane::decorationTypes() const
{
    const CodeDecorator *decorator = extension<CodeDecorator>();
    return decorator ? decorator->decorationTypes() : QList<QDecorationType>();
}

QCodeHoverPopover *QScrivane::hoverPopover() const
{
    const HoverExtension *hover = extension<HoverExtension>();
    // Absence is reported by throwing, not by a null result: the extension must be installed
    // before this is called.
    if (!hover)
        throw RuntimeError(QStringLiteral("hoverPopover needs the hover extension installed"));
    return hover->hoverPopover();
}

void QScrivane::setCompletionItems(const QList<QCodeCompletionItemPtr> &items)
{
    if (CompleterExtension *completer = extension<CompleterExtension>()) {
        completer->showItems(items);
        return;
    }
    // The lookup by type has failed; this one by name separates an unused name from one held by an
    // extension of another type, which gets the second message.
    if (!extension(CompleterExtension::A_NAME))
        throw RuntimeError(QStringLiteral("setCompletionItems needs the completer extension installed"));
    throw RuntimeError(
        QStringLiteral("setCompletionItems: the installed \"completer\" extension cannot show items"));
}

} // namespace varnel
