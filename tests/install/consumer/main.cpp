/*
 * Folds a region in a three-line document and selects all its text; the exit code is 0 only if the
 * second block is hidden and the selection joins the lines with line feeds.
 */
#include "varnel/gui/penpoint.h"
#include "varnel/gui/textdocument.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    varnel::QTextDocumentEx document;
    document.setPlainText(QStringLiteral("a\nb\nc"));
    document.setBlockUserData(0, QStringLiteral("fold"), varnel::QFoldRegionPtr::create(3));
    document.foldRegion(0);
    if (document.findBlockByNumber(1).isVisible())
        return 1;
    varnel::QPenpoint cursor(&document);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // The replacement works on a returned string and puts the output on one line, a|b|c; the
    // result below is taken from a fresh selectedText().
    std::printf("%s\n", qPrintable(cursor.selectedText().replace(u'\n', u'|')));
    return cursor.selectedText() == QStringLiteral("a\nb\nc") ? 0 : 1;
}
