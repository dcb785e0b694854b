#include "varnel/widgets/scrivane/scrivane.h"

namespace varnel {

// Placeholders until the editor's search lands.

int matchCount(const QString &, const QString &, bool, bool, bool)
{
    throw NotImplementedError(QStringLiteral("match counting is not built yet"));
}

int QScrivane::findText(const QString &, bool, bool, bool, bool, bool)
{
    throw NotImplementedError(QStringLiteral("search is not built yet"));
}

QList<QPenpoint> QScrivane::findOccurrences(const QString &, const QTextCursor &, const QTextCursor &, bool,
                                            bool, bool, int)
{
    throw NotImplementedError(QStringLiteral("search is not built yet"));
}

int QScrivane::matchCount(const QString &, bool, bool, bool, const std::optional<QTextCursor> &)
{
    throw NotImplementedError(QStringLiteral("match counting is not built yet"));
}

std::optional<QPenpoint> QScrivane::_findMultilinePattern(const QRegularExpression &, const QTextCursor &,
                                                          QTextDocument::FindFlags) const
{
    throw NotImplementedError(QStringLiteral("search is not built yet"));
}

} // namespace varnel
