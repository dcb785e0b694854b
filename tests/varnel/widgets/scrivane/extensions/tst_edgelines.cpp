/*
 * Checks the overlay that draws column guides over the editor's text: where a guide stands, that
 * it follows sideways scrolling, and that the overlay keeps to the viewport when the editor is
 * resized.
 */
#include "testlimits.h"
#include "varnel/widgets/scrivane/extensions/edgelines.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QScrollBar>
#include <QTest>

using namespace varnel;

class TestEdgeLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void guide_standsAfterItsColumn()
    {
        QScrivane editor;
        // The long line is wider than the window, which gives the horizontal scroll bar its range.
        editor.setPlainText(QString(120, u'x') + QStringLiteral("\nshort"));
        editor.resize(500, 200);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        auto *lines = editor.extension<EdgeLines>();
        QVERIFY(lines);
        QCOMPARE(lines->columns(), QList<int> {80});
        QCOMPARE(lines->geometry(), editor.viewport()->geometry());
        QCOMPARE(editor.childAt(lines->geometry().center()), editor.viewport()); // the mouse goes through

        // Columns that are not positive are dropped.
        lines->setColumns({10, -4});
        QCOMPARE(lines->columns(), QList<int> {10});
        const int advance = editor.fontMetrics().horizontalAdvance(QLatin1Char(' '));
        const int margin = int(editor.document()->documentMargin());
        const QColor border(editor.scheme().borderColor());
        const int y = lines->height() - 3; // below the text
        QImage image = lines->grab().toImage();
        // With a margin of 4 and characters 8 pixels wide, column 10 stands at 84. Two pixels
        // further on the guide has ended.
        QCOMPARE(image.pixelColor(margin + 10 * advance, y), border);
        QVERIFY(image.pixelColor(margin + 10 * advance + 2, y) != border);

        // It moves with the text when scrolled sideways.
        editor.horizontalScrollBar()->setValue(3 * advance);
        QCoreApplication::processEvents();
        image = lines->grab().toImage();
        QCOMPARE(image.pixelColor(margin + 7 * advance, y), border);

        // A resize covers the new viewport.
        editor.resize(400, 150);
        QCoreApplication::processEvents();
        QCOMPARE(lines->geometry(), editor.viewport()->geometry());
    }
};

QTEST_MAIN(TestEdgeLines)
#include "tst_edgelines.moc"
