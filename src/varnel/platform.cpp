#include "varnel/platform.h"

#include "varnel/errors.h"

namespace varnel {

QString platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("win32");
#elif defined(Q_OS_DARWIN)
    return QStringLiteral("darwin");
#else
    return QStringLiteral("linux");
#endif
}

void throwDivisionByZero()
{
    throw ValueError(QStringLiteral("integer division or modulo by zero"));
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x001C:
    case 0x001D:
    case 0x001E:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

namespace {

// Calls visit(start, length) for every line of text; the shared walk of
// splitLines() and lineCount().
template<typename Visit> void forEachLine(const QString &text, Visit visit)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (!isLineBreak(c)) {
            ++i;
            continue;
        }
        visit(start, i - start);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        ++i;
        start = i;
    }
    if (start < n)
        visit(start, n - start);
}

} // namespace

QStringList splitLines(const QString &text)
{
    QStringList lines;
    forEachLine(text, [&](qsizetype start, qsizetype length) { lines.append(text.mid(start, length)); });
    return lines;
}

int lineCount(const QString &text)
{
    int count = 0;
    forEachLine(text, [&](qsizetype, qsizetype) { ++count; });
    return count;
}

} // namespace varnel
