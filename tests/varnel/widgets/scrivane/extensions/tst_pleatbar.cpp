/*
 * Drives Pleatbar, the panel left of the text that shows fold markers, inside a shown editor. One
 * test checks its place, finds the markers by their pixels and clicks one to fold and unfold; the
 * other checks that its width follows the font. The fold record is shared between test and
 * document, so a click shows up in region->folded as well as in the visibility of the blocks.
 */
#include "testlimits.h"
#include "varnel/widgets/scrivane/extensions/pleatbar.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QTest>

using namespace varnel;

class TestPleatbar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markers_clickFoldsAndUnfolds()
    {
        QScrivane editor;
        editor.setPlainText(QStringLiteral("def f():\n    a = 1\n    b = 2\n\nprint(f())"));
        QTextDocumentEx *document = editor.document();
        // A count of 3 includes the first block: folding hides blocks 1 and 2, and block 3 becomes
        // the next visible one.
        auto region = QFoldRegionPtr::create(3);
        document->setBlockUserData(0, QStringLiteral("fold"), region);
        editor.resize(300, 200);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));

        auto *panel = editor.extension<Pleatbar>();
        QVERIFY(panel);
        // Next to the text, inside the other left panels.
        QCOMPARE(editor._panelsLayoutManager->leftAreaPanels().last(), panel);
        QCOMPARE(panel->width(), panel->sizeHint().width());
        // QRect::right() is the last column inside the rectangle, hence the + 1 for panels that
        // touch.
        QCOMPARE(panel->geometry().right() + 1, editor.viewport()->geometry().left());
        QCOMPARE(panel->geometry().top(), editor.viewport()->geometry().top());

        // A marker beside the region's first block only.
        auto markedRows = [&] {
            // A row counts as marked once a single pixel differs from the side area's background.
            // Block tops serve as image rows because the panel and the viewport start at the same
            // height.
            const QImage image = panel->grab().toImage();
            QList<int> rows;
            for (const QVisibleBlock &entry : editor.visibleBlocks()) {
                bool found = false;
                for (int y = int(entry.top); y < int(entry.bottom) && !found; ++y)
                    for (int x = 0; x < image.width() && !found; ++x)
                        found = image.pixelColor(x, y).rgb()
                            != QColor(editor.scheme().sideAreaBackgroundColor()).rgb();
                if (found)
                    rows << entry.block.blockNumber();
            }
            return rows;
        };
        QCOMPARE(markedRows(), QList<int> {0});

        // This point stays good for the second click, since folding moves only what lies below
        // block 0.
        const QVisibleBlock first = editor.visibleBlocks().first();
        const QPoint onMarker(panel->width() / 2, int((first.top + first.bottom) / 2));
        QCOMPARE(panel->blockAt(onMarker.y()).blockNumber(), 0);
        QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, onMarker);
        QVERIFY(region->folded);
        QVERIFY(!document->findBlockByNumber(1).isVisible());
        QVERIFY(!document->findBlockByNumber(2).isVisible());
        QCOMPARE(editor.visibleBlocks().at(1).block.blockNumber(), 3);

        QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, onMarker);
        QVERIFY(!region->folded);
        QVERIFY(document->findBlockByNumber(1).isVisible());

        // A block without a record: nothing happens.
        const QVisibleBlock third = editor.visibleBlocks().at(3);
        // Index 3 counts visible blocks, so it means block 3 only because the region was just
        // unfolded.
        QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, QPoint(2, int(third.top + 1)));
        QVERIFY(!region->folded);
        QVERIFY(!panel->blockAt(-100).isValid());
    }

    void width_followsTheFont()
    {
        QScrivane editor;
        editor.resize(300, 200);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        auto *panel = editor.extension<Pleatbar>();
        QFont big(editor.font());
        big.setPointSize(big.pointSize() * 3);
        editor.setFont(big);
        QCOMPARE(panel->width(), QFontMetrics(big).height());
        // The wider panel must push the viewport along, not cover it.
        QCOMPARE(panel->geometry().right() + 1, editor.viewport()->geometry().left());
    }
};

QTEST_MAIN(TestPleatbar)
#include "tst_pleatbar.moc"
