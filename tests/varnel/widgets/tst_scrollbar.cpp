#include "varnel/errors.h"
#include "varnel/widgets/scrollbar.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

using namespace varnel;

class TestScrollDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overlayMirrorsTheAreasBars()
    {
        QPlainTextEdit edit;
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        edit.resize(300, 200);
        auto *delegate = new QScrollDelegate(&edit);
        edit.setPlainText(QString(QStringLiteral("line\n")).repeated(500));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));

        QCOMPARE(edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QScrollBar *overlay = delegate->verticalScrollBar();
        QCOMPARE(overlay->maximum(), edit.verticalScrollBar()->maximum());
        QVERIFY(overlay->maximum() > 0);

        // The area's owner keeps driving its own bar; the overlay follows and back.
        edit.verticalScrollBar()->setValue(40);
        QCOMPARE(overlay->value(), 40);
        overlay->setValue(70);
        QCOMPARE(edit.verticalScrollBar()->value(), 70);

        // Scrolling reveals the bar over the viewport's right edge.
        QVERIFY(overlay->isVisible());
        const QRect vp = edit.viewport()->geometry();
        QCOMPARE(overlay->geometry().right(), vp.right());
        QCOMPARE(overlay->width(), QScrollDelegate::BAR_THICKNESS);
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible(), QScrollDelegate::HIDE_DELAY_MS * 10);
    }

    void edgesAndReplacement()
    {
        QPlainTextEdit edit;
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        edit.resize(300, 200);
        edit.setPlainText(QString(QStringLiteral("x")).repeated(2000));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));

        QPointer<QScrollDelegate> first = new QScrollDelegate(&edit, Qt::LeftEdge, Qt::TopEdge, false);
        QPointer<QScrollBar> firstBar = first->horizontalScrollBar();
        QVERIFY(firstBar->isVisible()); // not auto-hiding: shown while there is something to scroll
        QCOMPARE(firstBar->geometry().top(), edit.viewport()->geometry().top());
        QVERIFY(!first->verticalScrollBar()->isVisible()); // nothing to scroll vertically

        delete first;
        QVERIFY(firstBar.isNull());
        QCOMPARE(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }

    void misuseIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(TypeError, QScrollDelegate(nullptr));
        QPlainTextEdit edit;
        QVERIFY_THROWS_EXCEPTION(ValueError, QScrollDelegate(&edit, Qt::TopEdge));
        QVERIFY_THROWS_EXCEPTION(ValueError, QScrollDelegate(&edit, Qt::RightEdge, Qt::LeftEdge));
        QCOMPARE(edit.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }
};

QTEST_MAIN(TestScrollDelegate)
#include "tst_scrollbar.moc"
