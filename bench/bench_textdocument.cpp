#include "varnel/gui/textdocument.h"

#include <QTest>
#include <QTextCursor>

using namespace varnel;

namespace {

QString bigText(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("    value_%1 = compute(%1) + other_value * 3  # comment\n").arg(i);
    return text;
}

} // namespace

class BenchTextDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Undo and redo on a large text: the change is found by comparing texts.
    void undoRedoAnnounced()
    {
        QTextDocumentEx document;
        document.setPlainText(bigText(100000));
        document.clearUndoRedoStacks();
        QTextCursor cursor(document.findBlockByNumber(50000));
        cursor.insertText(QStringLiteral("x"));
        int changes = 0;
        connect(&document, &QTextDocumentEx::textEditChanged, this, [&] { ++changes; });
        QBENCHMARK
        {
            {
                auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
                document.undo();
            }
            {
                auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
                document.redo();
            }
        }
        QVERIFY(changes > 0);
    }

    void foldAllAndUnfoldAll()
    {
        QTextDocumentEx document;
        document.setPlainText(bigText(100000));
        for (int i = 0; i < 100000; i += 10)
            document.setBlockUserData(i, QStringLiteral("fold"), QFoldRegionPtr::create(8));
        QBENCHMARK
        {
            document.foldAllRegions();
            document.unfoldAllRegions();
        }
    }
};

QTEST_MAIN(BenchTextDocument)
#include "bench_textdocument.moc"
