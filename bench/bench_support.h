#pragma once

// Helpers shared by the benchmarks.

#include <QEvent>
#include <QObject>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

namespace bench {

// What a host without varnel writes for replace-all: every match replaced from the
// start, in one edit block, the find moving on from each replacement. With
// withGroup the template's groups are expanded from the match.
inline int replaceByHand(QTextDocument &document, const QRegularExpression &expression, const QString &templ,
                         bool withGroup = false)
{
    int count = 0;
    QTextCursor step(&document);
    step.beginEditBlock();
    QTextCursor found(&document);
    while (true) {
        found = document.find(expression, found, QTextDocument::FindCaseSensitively);
        if (found.isNull())
            break;
        QString replacement = templ;
        if (withGroup)
            replacement = found.selectedText().replace(expression, templ);
        found.insertText(replacement);
        ++count;
    }
    step.endEditBlock();
    return count;
}

// Counts the paints of a widget that it filters, to wait for the next one.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
    int paints = 0;
};

} // namespace bench
