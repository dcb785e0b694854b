// Helpers shared by the highlighter's tests.
#pragma once

#include "testlimits.h"
#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/glossmark.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <optional>

namespace glossmarktesting {

/// text with line feeds and the units of surrogate pairs written out.
inline QString visible(QString text)
{
    text.replace(u'\n', QStringLiteral("\\n"));
    QString out;
    for (const QChar c : text)
        out += c.isSurrogate() ? QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'))
                               : QString(c);
    return out;
}

/// An edit made through a cursor and announced as the editing control does.
inline void replace(varnel::QTextDocumentEx &document, int from, int length, const QString &text)
{
    auto announce = varnel::QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(from + length, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

/// Where the blocks of document differ from a fresh highlight of the same text in
/// a new document, by fresh (a new highlighter when none is given); empty when
/// every block's formats and user state agree.
inline QString differenceFromFresh(const varnel::QTextDocumentEx &document,
                                   varnel::PythonGlossmark *fresh = nullptr)
{
    std::optional<varnel::PythonGlossmark> own;
    if (!fresh)
        own.emplace(varnel::Q_CODE_LIGHT);
    varnel::PythonGlossmark &glossmark = fresh ? *fresh : *own;
    glossmark._setSliceBudget(0);
    varnel::QTextDocumentEx copy;
    copy.setPlainText(document.rawPlainText());
    glossmark.setDocument(&copy);
    glossmark.rehighlight();
    const bool idle = testlimits::runUntil([&glossmark] { return !glossmark.isRunning(); });
    glossmark.unsetDocument();
    if (!idle)
        return QStringLiteral("the fresh highlight did not end");
    if (copy.blockCount() != document.blockCount())
        return QStringLiteral("%1 blocks, fresh %2").arg(document.blockCount()).arg(copy.blockCount());
    const auto describe = [](const QTextBlock &block) {
        QStringList ranges;
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            ranges << QStringLiteral("%1+%2 %3")
                          .arg(range.start)
                          .arg(range.length)
                          .arg(range.format.foreground().color().name());
        return QStringLiteral("state %1 [%2]").arg(block.userState()).arg(ranges.join(QStringLiteral(", ")));
    };
    QTextBlock mine = document.begin();
    for (QTextBlock theirs = copy.begin(); theirs.isValid(); theirs = theirs.next(), mine = mine.next()) {
        if (mine.layout()->formats() != theirs.layout()->formats() || mine.userState() != theirs.userState())
            return QStringLiteral("row %1 \"%2\": %3; fresh: %4")
                .arg(mine.blockNumber())
                .arg(visible(mine.text()), describe(mine), describe(theirs));
    }
    return QString();
}

/// The rows of a class of about rows rows of methods, the last one decorated: a
/// row there names what no row above it does, so that colouring it takes a scan of
/// the class's rows above it, a window of them a tick at the tests' budget.
inline QStringList bigClass(int rows)
{
    QStringList all {QStringLiteral("class Big:")};
    while (all.size() < rows - 4)
        all << QStringLiteral("    def m%1(self):").arg(all.size()) << QStringLiteral("        pass");
    all << QStringLiteral("    S = \"text\"") << QStringLiteral("    @skip(\"the reason\")")
        << QStringLiteral("    def decorated(self):") << QStringLiteral("        pass");
    return all;
}

} // namespace glossmarktesting
