/*
 * Checks the hover pop-over alone, without an editor: its window flags and content, the bands
 * along its edges, the cursor shape over them, and dragging and resizing. Hand-made mouse events
 * are sent to it directly. A left press either starts a resize, if it falls in a band, or a drag;
 * later moves are measured from that press, and a release ends it.
 */
#include "varnel/widgets/layout.h"
#include "varnel/widgets/scrivane/extensions/hover.h"

#include <QLayout>
#include <QMouseEvent>
#include <QTest>
#include <QTextEdit>

using namespace varnel;

using Region = QCodeHoverPopover::ResizeRegion;
// The data tables keep values by meta-type, so Region must be known to it for addColumn() and
// QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Region)

namespace {

// A mouse event at pos (the pop-over's coordinates) with the global position that
// the pop-over at its current place would see.
void send(QCodeHoverPopover &popover, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
          Qt::MouseButtons buttons)
{
    // The pop-over has no frame and no parent in the tests using this, so the top left of its
    // geometry is also the global origin of its own coordinates.
    QMouseEvent event(type, QPointF(pos), QPointF(popover.geometry().topLeft() + pos), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&popover, &event);
}

// A move to a global position, relative to where the pop-over was at the press.
void moveGlobal(QCodeHoverPopover &popover, const QPoint &global, Qt::MouseButtons buttons = Qt::LeftButton)
{
    // The local position is worked out from where the pop-over is now. While it is dragged or
    // resized at the left or top, that origin moves, and only the global position stays a steady
    // measure.
    QMouseEvent event(QEvent::MouseMove, QPointF(global - popover.geometry().topLeft()), QPointF(global),
                      Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&popover, &event);
}

} // namespace

class TestHoverPopover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction_flagsAndContent()
    {
        QWidget owner;
        QCodeHoverPopover popover(&owner);
        QVERIFY(popover.isHidden());
        // A tool-tip window, not a tool window: Wayland shows a tool window as a window of
        // its own that the compositor places and gives the keyboard, and a tool-tip window
        // as a pop-up of the editor's window that never takes the keyboard, as on X11.
        QCOMPARE(popover.windowFlags(),
                 Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                     | Qt::WindowDoesNotAcceptFocus);
        QVERIFY(popover.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(popover.testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(popover._textEdit->isReadOnly());
        QVERIFY(popover._textEdit->toPlainText().isEmpty());
        QCOMPARE(popover._textEdit->parentWidget(), popover._container);
        QCOMPARE(popover._container->layout()->contentsMargins(),
                 QMargins(Q_MARGIN_MEDIUM, Q_MARGIN_MEDIUM, Q_MARGIN_MEDIUM, Q_MARGIN_MEDIUM));
        // A widget minimum above the resize limit would stop the window first, and the widths of
        // 20 expected in the resize table could not be reached.
        QVERIFY(popover.minimumSize().width() < QCodeHoverPopover::MINIMUM_RESIZE_SIZE);
        QVERIFY(!popover._dragging && !popover._resizing && popover._resizeRegion == Region());
        QCOMPARE(popover._resizeMargin, 6);

        popover.setMarkdown(QStringLiteral("# Title\n\nfirst"));
        popover.setMarkdown(QStringLiteral("*second*"));
        // The second call replaces the first text and does not append to it, and the asterisks are
        // read as markup.
        QCOMPARE(popover._textEdit->toPlainText(), QStringLiteral("second"));
    }

    // A Region lists left, right, top, bottom. With a margin of 6 on a 100-pixel side, the near
    // band is 0 to 5, six pixels, and the far one 95 to 99, five pixels, since 94 is still
    // outside. A corner sets two flags.
    void resizeRegion_bands_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<Region>("region");
        QTest::newRow("x 5 left") << QPoint(5, 50) << Region {true, false, false, false};
        QTest::newRow("x 6 none") << QPoint(6, 50) << Region {};
        QTest::newRow("x 94 none") << QPoint(94, 50) << Region {};
        QTest::newRow("x 95 right") << QPoint(95, 50) << Region {false, true, false, false};
        QTest::newRow("y 5 top") << QPoint(50, 5) << Region {false, false, true, false};
        QTest::newRow("y 6 none") << QPoint(50, 6) << Region {};
        QTest::newRow("y 94 none") << QPoint(50, 94) << Region {};
        QTest::newRow("y 95 bottom") << QPoint(50, 95) << Region {false, false, false, true};
        QTest::newRow("top-left") << QPoint(0, 0) << Region {true, false, true, false};
        QTest::newRow("bottom-right") << QPoint(99, 99) << Region {false, true, false, true};
    }

    void resizeRegion_bands()
    {
        QFETCH(QPoint, pos);
        QFETCH(Region, region);
        QCodeHoverPopover popover;
        // The bands depend on the current size alone, so the pop-over need not be shown.
        popover.resize(100, 100);
        QCOMPARE(popover._getResizeRegion(pos), region);
    }

    // One band gives a straight arrow, two give a diagonal one: top-left and bottom-right share a
    // shape, as do the other two corners.
    void cursor_followsBandsWhileAnotherButtonIsHeld_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<Qt::CursorShape>("shape");
        QTest::newRow("middle of the top band") << QPoint(50, 2) << Qt::SizeVerCursor;
        QTest::newRow("bottom band") << QPoint(50, 97) << Qt::SizeVerCursor;
        QTest::newRow("left band") << QPoint(2, 50) << Qt::SizeHorCursor;
        QTest::newRow("right band") << QPoint(97, 50) << Qt::SizeHorCursor;
        QTest::newRow("bottom-left corner") << QPoint(2, 97) << Qt::SizeBDiagCursor;
        QTest::newRow("top-right corner") << QPoint(97, 2) << Qt::SizeBDiagCursor;
        QTest::newRow("top-left corner") << QPoint(2, 2) << Qt::SizeFDiagCursor;
        QTest::newRow("bottom-right corner") << QPoint(97, 97) << Qt::SizeFDiagCursor;
        QTest::newRow("away from the bands") << QPoint(50, 50) << Qt::ArrowCursor;
    }

    void cursor_followsBandsWhileAnotherButtonIsHeld()
    {
        QFETCH(QPoint, pos);
        QFETCH(Qt::CursorShape, shape);
        QCodeHoverPopover popover;
        popover.setGeometry(200, 200, 100, 100);
        popover.show();
        const QRect before = popover.geometry();
        // A right press starts nothing; moving with it held only sets the cursor.
        send(popover, QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton);
        QVERIFY(!popover._dragging && !popover._resizing);
        // A start geometry that is still null shows that the right press recorded nothing for a
        // later move to use.
        QCOMPARE(popover._startGeom, QRect());
        send(popover, QEvent::MouseMove, pos, Qt::NoButton, Qt::RightButton);
        QCOMPARE(popover.cursor().shape(), shape);
        QCOMPARE(popover.geometry(), before);
    }

    void drag_and_resize_data()
    {
        QTest::addColumn<QRect>("start");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        // The press at (3, 3) is in the left and top bands. Both edges move by 10 while the right
        // and bottom stay, so the size drops from 100 to 90.
        QTest::newRow("top-left corner")
            << QRect(200, 200, 100, 100) << QPoint(3, 3) << QPoint(10, 10) << QRect(210, 210, 90, 90);
        QTest::newRow("drag from the middle")
            << QRect(200, 200, 100, 100) << QPoint(50, 50) << QPoint(25, -15) << QRect(225, 185, 100, 100);
        // 100 - 150 would be -50, so both sides stop at 20, and the top-left corner stays in
        // place.
        QTest::newRow("bottom-right below the minimum")
            << QRect(200, 200, 100, 100) << QPoint(98, 98) << QPoint(-150, -150) << QRect(200, 200, 20, 20);
        // The left edge follows the pointer from 200 to 500, past the old right edge at 400. The
        // width would be 200 - 300 = -100 and is held at 20.
        QTest::newRow("left edge past the right edge")
            << QRect(200, 200, 200, 100) << QPoint(2, 50) << QPoint(300, 0) << QRect(500, 200, 20, 100);
        // Only the top edge is held, so the 7 pixels sideways are ignored. Going up 30 gives y 170
        // and height 130.
        QTest::newRow("top edge") << QRect(200, 200, 100, 100) << QPoint(50, 1) << QPoint(7, -30)
                                  << QRect(200, 170, 100, 130);
    }

    void drag_and_resize()
    {
        QFETCH(QRect, start);
        QFETCH(QPoint, press);
        QFETCH(QPoint, delta);
        QFETCH(QRect, expected);
        QCodeHoverPopover popover;
        popover.setGeometry(start);
        popover.show();
        QCOMPARE(popover.geometry(), start);
        const QPoint pressGlobal = start.topLeft() + press;
        send(popover, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        // Exactly one of the two modes is on after a left press, whichever the row is about.
        QVERIFY(popover._dragging != popover._resizing);
        // Two steps: each is measured from the press, not from the last move.
        moveGlobal(popover, pressGlobal + delta / 2);
        moveGlobal(popover, pressGlobal + delta);
        // Were the second step added to the first, the top-left row would end at 200 + 5 + 10 =
        // 215 instead of 210.
        QCOMPARE(popover.geometry(), expected);

        // Any release ends it; a later move with a button held only sets the cursor.
        send(popover, QEvent::MouseButtonRelease, {0, 0}, Qt::MiddleButton, Qt::LeftButton);
        QVERIFY(!popover._dragging && !popover._resizing);
        // The left button counts as held and the pointer goes 40 pixels further, so a drag or
        // resize still running would change the geometry.
        moveGlobal(popover, pressGlobal + delta + QPoint(40, 40));
        QCOMPARE(popover.geometry(), expected);
    }
};

QTEST_MAIN(TestHoverPopover)
#include "tst_hoverpopover.moc"
