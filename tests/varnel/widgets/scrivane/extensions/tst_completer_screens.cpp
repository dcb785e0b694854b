// The completion list of an editor whose window spans two screens side by side.
#include "completertesting.h"

#include "testlimits.h"
#include "twoscreens.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/scrivane/extensions/completer.h"

using namespace varnel;
using namespace completertesting;

// Both rows put the same window across the border between the screens and differ only in the side
// the caret is on, so the expected side of the line follows from the caret's screen.
class TestCompleterScreens : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it creates the application, while the platform can still be set
    // up.
    static void initMain() { twoscreens::configure(); }

private Q_SLOTS:
    void listStaysOnTheCaretsScreen_data()
    {
        QTest::addColumn<bool>("caretOnRight");
        QTest::newRow("caret on the right screen, near its bottom") << true;
        QTest::newRow("caret on the left screen, near its right edge") << false;
    }

    // The window's middle lies on the left screen, which is the taller one; its
    // bottom edge is the right screen's. The list stays wholly on the screen that
    // shows the caret, beside the word's line.
    void listStaysOnTheCaretsScreen()
    {
        QFETCH(bool, caretOnRight);
        const std::optional<twoscreens::Pair> screens = twoscreens::sideBySide();
        if (!screens)
            QSKIP("needs two screens side by side");
        const QRect left = screens->left->availableGeometry();
        const QRect right = screens->right->availableGeometry();
        // Only where the left screen reaches further down would a list placed by the window's
        // screen run below the right one.
        if (right.bottom() >= left.bottom())
            QSKIP("needs the right screen to be the lower one");

        auto editor = completerEditor();
        QVERIFY(editor);
        editor->resize(1050, 300);
        const QRect frame = editor->frameGeometry();
        // QRect::right() is the last column inside, so 600 of the 1050 columns lie left of the
        // border and 450 right of it. With a frame 300 high and right.bottom() at 799, the top
        // goes to 500 and the last row is 799.
        QVERIFY(moveFrame(editor.get(), QPoint(left.right() - 599, right.bottom() + 1 - frame.height())));
        if (editor->screen() != screens->left)
            QSKIP("the window system moved the window off the left screen");
        const QScreen *caretScreen = caretOnRight ? screens->right : screens->left;
        const QRect area = caretScreen->availableGeometry();
        QVERIFY(caretInBlanks(*editor, true, caretOnRight ? right.left() + 100 : left.right() - 100));
        // Taken before typing, this is where "fo" will begin; the list is measured against the
        // word's start, not the moved caret.
        const int wordStart = editor->textCursor().position();
        const QRect line = lineOnScreen(*editor, wordStart);
        QVERIFY(area.contains(line.topLeft()));
        Host host(editor.get(), Host::AtOnce);
        QVERIFY(type(*editor, QStringLiteral("fo")));
        CompleterPopover *popover = popoverOf(*editor);
        QVERIFY(popover->isVisible());

        const QRect placed = popover->geometry();
        QVERIFY2(area.contains(placed), qPrintable(QDebug::toString(placed)));
        if (caretOnRight) {
            // No room is left below the line, so the list ends on the pixel row just above it.
            QCOMPARE(placed.bottom(), line.top() - 1);
            QCOMPARE(placed.left(), line.left() - Q_MARGIN_MEDIUM);
        } else {
            QCOMPARE(placed.top(), line.bottom());
            // Starting 100 pixels from the border, the list would cross it, so it is pushed back
            // until the right edges meet.
            QCOMPARE(placed.right(), left.right());
        }
    }
};

QTEST_MAIN(TestCompleterScreens)
#include "tst_completer_screens.moc"
