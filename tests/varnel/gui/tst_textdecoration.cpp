#include "varnel/gui/textdecoration.h"

#include <QTest>
#include <QTextDocument>

using namespace varnel;

class TestTextDecoration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void range_isClampedAndFollowsEdits()
    {
        QTextDocument document(QStringLiteral("hello world"));
        QTextCharFormat format;
        format.setBackground(Qt::yellow);
        QTextDecoration decoration(&document, 6, 500, format);
        QCOMPARE(decoration.cursor.selectionStart(), 6);
        QCOMPARE(decoration.cursor.selectionEnd(), 11);

        QTextCursor(&document).insertText(QStringLiteral(">> "));
        QCOMPARE(decoration.cursor.selectedText(), QStringLiteral("world"));
        QCOMPARE(decoration.format.background().color(), QColor(Qt::yellow));

        const QTextDecoration negative(&document, -4, 2, format);
        QCOMPARE(negative.cursor.selectionStart(), 0);
        QVERIFY(QTextDecoration().cursor.isNull());
        QVERIFY(QTextDecoration(nullptr, 0, 1, format).cursor.isNull());
    }
};

QTEST_MAIN(TestTextDecoration)
#include "tst_textdecoration.moc"
