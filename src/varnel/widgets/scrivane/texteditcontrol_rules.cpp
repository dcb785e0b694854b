#include "varnel/widgets/scrivane/texteditcontrol.h"

#include "varnel/errors.h"

namespace varnel {

// Placeholders until the editing rules land: the key handling does not reach them
// yet, and a direct call says plainly that the rule is missing.

bool QTextEditControl::closeAutoClosingPair(QPenpoint &, const QString &)
{
    throw NotImplementedError(QStringLiteral("auto-closing pairs are not built yet"));
}

bool QTextEditControl::uncloseAutoClosingPair(QPenpoint &)
{
    throw NotImplementedError(QStringLiteral("auto-closing pairs are not built yet"));
}

bool QTextEditControl::closeAutoSurroundingPair(QPenpoint &, const QString &)
{
    throw NotImplementedError(QStringLiteral("auto-surrounding pairs are not built yet"));
}

bool QTextEditControl::undentHeadingBlanks(QPenpoint &)
{
    throw NotImplementedError(QStringLiteral("indentation edits are not built yet"));
}

void QTextEditControl::indent(QPenpoint &)
{
    throw NotImplementedError(QStringLiteral("indentation edits are not built yet"));
}

void QTextEditControl::unindent(QPenpoint &)
{
    throw NotImplementedError(QStringLiteral("indentation edits are not built yet"));
}

void QTextEditControl::moveHomeOfBlock(QPenpoint &)
{
    throw NotImplementedError(QStringLiteral("smart Home is not built yet"));
}

void QTextEditControl::smartEnter(QPenpoint &)
{
    throw NotImplementedError(QStringLiteral("smart Enter is not built yet"));
}

void QTextEditControl::toggleComment(QPenpoint &)
{
    throw NotImplementedError(QStringLiteral("comment toggling is not built yet"));
}

} // namespace varnel
