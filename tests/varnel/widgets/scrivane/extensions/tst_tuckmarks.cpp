/*
 * Checks Tuckmarks, an overlay that draws a mark after the text of folded blocks, unfolds a block
 * when its mark is pressed and shows a hand while the pointer is over one. The same rectangles
 * from _marks() serve as the base for hits, presses and moves, so the tests take their points from
 * there. The hand lives on the application's stack of override cursors, shared with the host, so
 * several tests check that exactly the overlay's own entry is removed. Cleanup empties that stack
 * after each test.
 */
#include "restingpointer.h"
#include "testlimits.h"
#include "varnel/widgets/scrivane/extensions/hover.h"
#include "varnel/widgets/scrivane/extensions/tuckmarks.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QCursor>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <memory>

using namespace varnel;

namespace {

// Regions start on blocks 0 (text), 2 (an empty block) and 4 (a long line).
const QString TEXT = QStringLiteral("def first():\n    return 1\n\n    pass\nx = ") + QString(200, u'y')
    + QStringLiteral("\n    z\n") + QStringLiteral("line\n").repeated(60);

// Builds the shared scene: the folds leave blocks 0, 2, 4 and then 6 onwards visible. The 200
// letters of block 4 give room to scroll sideways, and the 60 lines after the folds room to scroll
// down. Returns null if the window is not exposed in time.
std::unique_ptr<QScrivane> foldedEditor(const QList<QCodeExtensionProvider> &extensions
                                        = {codeExtensionProvider<Tuckmarks>()})
{
    auto editor = std::make_unique<QScrivane>(nullptr, PLAIN_TEXT_FEATURES, extensions);
    editor->setPlainText(TEXT);
    QTextDocumentEx *document = editor->document();
    for (int first : {0, 2, 4}) {
        // The record must be stored before foldRegion() can fold it. A count of 2 covers the first
        // block and the one after it.
        document->setBlockUserData(first, QStringLiteral("fold"), QFoldRegionPtr::create(2));
        document->foldRegion(first);
    }
    editor->setTextCursor(editor->textCursor(QTextPoint {6, 0})); // the caret's band away from the marks
    editor->resize(400, 300);
    editor->show();
    if (!QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs))
        return nullptr;
    // Back to the top, whatever placing the caret did, so that all three marks are in view.
    editor->verticalScrollBar()->setValue(0);
    return editor;
}

// Shows editor with row as its first block, folded over the two blocks after it.
bool showFoldedRow(QScrivane &editor, const QString &row)
{
    editor.setPlainText(row + QStringLiteral("\n    pass\nafter\n"));
    editor.document()->setBlockUserData(0, QStringLiteral("fold"), QFoldRegionPtr::create(2));
    editor.document()->foldRegion(0);
    editor.resize(500, 200);
    editor.show();
    return QTest::qWaitForWindowExposed(&editor, testlimits::waitMs);
}

// The rectangle a mark after block number should have, from the editor's geometry.
QRectF expectedMark(const QScrivane &editor, int number)
{
    for (const QVisibleBlock &entry : editor.visibleBlocks()) {
        if (entry.block.blockNumber() != number)
            continue;
        // The mark follows the last visual line of the block, which matters once a block wraps.
        const QTextLine line = entry.block.layout()->lineAt(entry.block.layout()->lineCount() - 1);
        // The caret's x after the last character. It is the end of the text only where the row
        // ends left to right, so the tests with mixed directions compare glyphs instead.
        const qreal x = editor.contentOffset().x() + line.cursorToX(line.textLength());
        // Aligned to the bottom of the block: its top is one line height above, its width that of
        // three dots.
        return QRectF(x, entry.bottom - line.height(),
                      editor.fontMetrics().horizontalAdvance(QStringLiteral("...")), line.height());
    }
    // A block that is not visible gives an empty rectangle.
    return {};
}

QList<int> markedBlocks(const Tuckmarks &marks)
{
    QList<int> numbers;
    for (const Tuckmarks::Mark &mark : marks._marks())
        numbers.append(mark.block.blockNumber());
    return numbers;
}

// Local and global position are the same here, so the global one is no real place on the screen.
// The button counts as both the cause and the held state.
QMouseEvent mouseEvent(QEvent::Type type, const QPointF &pos, Qt::MouseButton button = Qt::NoButton)
{
    return QMouseEvent(type, pos, pos, button, button, Qt::NoModifier);
}

// An empty result means that no override is in force, which differs from an override with the
// arrow shape.
std::optional<Qt::CursorShape> topShape()
{
    const QCursor *top = QGuiApplication::overrideCursor();
    return top ? std::optional(top->shape()) : std::nullopt;
}

// Sums up the areas of the paint events of a widget it is installed on. The region belongs to the
// caller and must outlive the recorder.
class RegionRecorder : public QObject
{
public:
    explicit RegionRecorder(QRegion *region)
        : _region(region)
    { }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            *_region += static_cast<QPaintEvent *>(event)->region();
        // False lets the event go on to the widget, so recording does not stop the painting.
        return false;
    }

private:
    QRegion *_region;
};

} // namespace

class TestTuckmarks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tests here move the pointer: each starts with it off every window again.
    void init() { restingpointer::park(); }

    // Runs after failed tests too, where an early return can leave cursors pushed that would upset
    // the next test.
    void cleanup()
    {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    void marks_afterTheTextOfFoldedBlocks()
    {
        auto editor = foldedEditor();
        QVERIFY(editor);
        auto *marks = editor->extension<Tuckmarks>();
        QVERIFY(marks);
        QCOMPARE(marks->zOrder(), 200);
        QCOMPARE(marks->area(), QCodePanel::Area::Float);
        QVERIFY(!marks->isScrollable());
        QCOMPARE(marks->geometry(), editor->viewport()->geometry());
        // The overlay covers the whole viewport, yet childAt finds the viewport: the overlay lets
        // the mouse through, and presses and moves reach it by way of the editor's hooks.
        QCOMPARE(editor->childAt(editor->viewport()->geometry().center()), editor->viewport());

        // The parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(markedBlocks(*marks), (QList<int> {0, 2, 4}));
        const QList<Tuckmarks::Mark> found = marks->_marks();
        for (const Tuckmarks::Mark &mark : found)
            QCOMPARE(mark.rect, expectedMark(*editor, mark.block.blockNumber()));
        // Flush with the end of the text; on the empty block at the left text margin.
        const QRect textEnd = editor->cursorRect(editor->textCursor(QTextPoint {0, 12}));
        // Column 12 is the end of "def first():". The mark's x may be fractional while cursorRect
        // has whole pixels, hence the rounding.
        QCOMPARE(qRound(found[0].rect.left()), textEnd.left());
        const qreal margin = editor->document()->documentMargin();
        QCOMPARE(found[1].rect.left(), editor->contentOffset().x() + margin);

        // Hits: edges included, the first marked block from the top.
        const QRectF second = found[1].rect;
        // The answer is a block number, not an index: the second mark gives 2.
        QCOMPARE(marks->_ellipsesAtPos(second.topLeft()), 2);
        QCOMPARE(marks->_ellipsesAtPos(second.bottomRight()), 2);
        QCOMPARE(marks->_ellipsesAtPos(second.center()), 2);
        // Half a pixel to the left is already a miss, so the hit area has no slack.
        QCOMPARE(marks->_ellipsesAtPos(second.topLeft() - QPointF(0.5, 0)), std::nullopt);
        QCOMPARE(marks->_ellipsesAtPos(found[0].rect.center()), 0);

        // A stored region that is not folded has no mark and no hit.
        editor->document()->unfoldRegion(2);
        QCOMPARE(markedBlocks(*marks), (QList<int> {0, 4}));
        QCOMPARE(marks->_ellipsesAtPos(second.center()), std::nullopt);
        QMouseEvent press = mouseEvent(QEvent::MouseButtonPress, second.center(), Qt::LeftButton);
        // False leaves the press to the editor.
        QVERIFY(!marks->editorMousePressEvent(&press));
    }

    void marks_clearOfTheRowsText_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // One plain row, one that ends in Arabic letters, and two with a right-to-left word in
        // quotes, the last of which goes on left to right.
        const QStringList rows {QStringLiteral("def first():"),
                                QString::fromUtf16(u"def first():  # \u062a\u0639\u0644\u064a\u0642"),
                                QString::fromUtf16(u"name = '\u05e9\u05dc\u05d5\u05dd'"),
                                QString::fromUtf16(u"x = '\u0645\u0631\u062d\u0628\u0627' + y")};
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            for (const QString &row : rows)
                QTest::addRow("%s, %s", qPrintable(row), direction == Qt::LeftToRight ? "ltr" : "rtl")
                    << row << direction;
        }
    }

    // The mark of a folded row stands beyond every glyph of the row, also where the
    // row ends in text written right to left, which shows its last character left of
    // its other characters.
    void marks_clearOfTheRowsText()
    {
        QFETCH(QString, row);
        QFETCH(Qt::LayoutDirection, direction);
        // Set before the editor is made; the guard restores it even when a check returns early.
        QGuiApplication::setLayoutDirection(direction);
        const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        QScrivane editor(nullptr, PLAIN_TEXT_FEATURES, {codeExtensionProvider<Tuckmarks>()});
        QVERIFY(showFoldedRow(editor, row));
        const QList<Tuckmarks::Mark> marks = editor.extension<Tuckmarks>()->_marks();
        QCOMPARE(marks.size(), 1);
        const QTextBlock block = editor.document()->firstBlock();
        const QTextLine line = block.layout()->lineAt(0);
        // Glyph rectangles come in layout coordinates; this shift brings them to those of the
        // mark.
        const qreal left = editor.contentOffset().x();
        // The block's length includes the paragraph separator, which has no glyph to test.
        for (int i = 0; i < block.length() - 1; ++i) {
            // Asked for one character at a time, so a failure can name the character; a character
            // may still come in several runs.
            for (const QGlyphRun &run : line.glyphRuns(i, 1)) {
                const QRectF glyph = run.boundingRect().translated(left, 0);
                // Half a pixel of leeway for fractional glyph edges.
                QVERIFY2(glyph.right() <= marks.first().rect.left() + 0.5,
                         qPrintable(QStringLiteral("character %1 at x %2-%3, the mark from %4")
                                        .arg(i)
                                        .arg(glyph.left())
                                        .arg(glyph.right())
                                        .arg(marks.first().rect.left())));
            }
        }
    }

    // A row that ends in a glyph reaching past its advance (a negative right bearing,
    // as a y has in some fonts): the mark still starts where the text ends, no gap.
    void marks_flushAfterAGlyphReachingPastItsAdvance()
    {
        QScrivane editor(nullptr, PLAIN_TEXT_FEATURES, {codeExtensionProvider<Tuckmarks>()});
        // The first such character of Latin-1 and Latin Extended-A in the editor's font.
        const QFontMetricsF metrics(editor.font());
        char16_t last = u'!';
        // A negative right bearing means ink beyond the advance. If no character qualifies, the
        // loop stops one past U+017F and the next check fails with a clear message instead of
        // testing nothing.
        while (last <= u'\u017f' && !(QChar(last).isPrint() && metrics.rightBearing(QChar(last)) < 0))
            ++last;
        QVERIFY2(last <= u'\u017f', "no glyph of the editor's font reaches past its advance");
        QVERIFY(showFoldedRow(editor, QStringLiteral("value = ") + QChar(last)));
        const QList<Tuckmarks::Mark> marks = editor.extension<Tuckmarks>()->_marks();
        QCOMPARE(marks.size(), 1);
        // The expected place comes from the caret, and so from the advance. A mark placed by the
        // ink of the last glyph would start too far right.
        QCOMPARE(marks.first().rect, expectedMark(editor, 0));
    }

    void marks_followScrolling()
    {
        auto editor = foldedEditor();
        QVERIFY(editor);
        auto *marks = editor->extension<Tuckmarks>();
        const QRectF before = marks->_marks().first().rect;
        // Marks are in viewport coordinates, so scrolling by 30 must move the same mark 30 to the
        // left and nothing else.
        editor->horizontalScrollBar()->setValue(30);
        QCoreApplication::processEvents();
        const QRectF after = marks->_marks().first().rect;
        QCOMPARE(after, before.translated(-30, 0));
        QCOMPARE(after, expectedMark(*editor, 0));
        // Scrolled out to the left: outside the overlay, so nothing in it hits.
        editor->horizontalScrollBar()->setValue(int(before.right()) + 20);
        QCoreApplication::processEvents();
        // A mark that ended at 100.5 is scrolled by 120 and now ends at -19.5, so it still exists
        // but lies wholly outside.
        QVERIFY(marks->_marks().first().rect.right() < 0);
        for (int x = 0; x < 40; ++x)
            QCOMPARE(marks->_ellipsesAtPos(QPointF(x, before.center().y())), std::nullopt);

        // Scrolled out of view vertically: no mark, no hit.
        editor->horizontalScrollBar()->setValue(0);
        editor->verticalScrollBar()->setValue(10);
        QCoreApplication::processEvents();
        // Makes sure that the last folded block has really left the view; otherwise the empty list
        // below would prove nothing.
        QVERIFY(editor->visibleBlocks().first().block.blockNumber() > 4);
        QVERIFY(marks->_marks().isEmpty());
        QCOMPARE(marks->_ellipsesAtPos(before.center()), std::nullopt);
    }

    // The overlay is see-through over the whole text: repainting it whole for a
    // one-row request would repaint every row under it.
    void edit_repaintsOnlyTheRowUnderTheOverlay()
    {
        auto editor = foldedEditor();
        QVERIFY(editor);
        // Lets the paints from showing the window finish before recording starts.
        QCoreApplication::processEvents();
        QRegion painted;
        RegionRecorder recorder(&painted);
        editor->viewport()->installEventFilter(&recorder);
        QPenpoint cursor = editor->textCursor();
        // Goes in at the caret in block 6, away from the folded rows.
        editor->_control->insertText(QStringLiteral("a"), cursor);
        QCoreApplication::processEvents();
        editor->viewport()->removeEventFilter(&recorder);
        QVERIFY(!painted.isEmpty());
        const QRect row = editor->cursorRect(editor->textCursor());
        // Leaves room for the row and a little around it, but not for a repaint of the viewport,
        // which is many rows high.
        QVERIFY(painted.boundingRect().height() < 3 * row.height());
        // The small area must also be the right one, the row that was typed in.
        QVERIFY(painted.boundingRect().intersects(row));
    }

    void paint_tintedBackground()
    {
        auto editor = foldedEditor();
        QVERIFY(editor);
        auto *marks = editor->extension<Tuckmarks>();
        const QRect mark = marks->_marks().first().rect.toAlignedRect();
        // A point just inside the mark's top left corner, where the background shows and no dot is
        // drawn.
        const QPoint corner = editor->viewport()->mapTo(editor.get(), mark.topLeft() + QPoint(2, 1));
        QColor tint(editor->scheme().matchedColor());
        const QColor background(editor->scheme().backgroundColor());
        // The mark's colour at 30 percent over the editor's background: 200 over 100 gives 60 + 70
        // = 130. The checks allow 2 either way for rounding in the blend.
        const auto mix = [](int over, int under) { return qRound(0.3 * over + 0.7 * under); };
        const QColor painted = editor->grab().toImage().pixelColor(corner);
        QVERIFY(qAbs(painted.red() - mix(tint.red(), background.red())) <= 2);
        QVERIFY(qAbs(painted.green() - mix(tint.green(), background.green())) <= 2);
        QVERIFY(qAbs(painted.blue() - mix(tint.blue(), background.blue())) <= 2);
        editor->document()->unfoldRegion(0);
        QCoreApplication::processEvents();
        // The same pixel without the fold is plain background, so the tint came from the mark.
        QCOMPARE(editor->grab().toImage().pixelColor(corner), background);
    }

    void press_anyButtonUnfolds_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    void press_anyButtonUnfolds()
    {
        QFETCH(Qt::MouseButton, button);
        auto editor = foldedEditor();
        QVERIFY(editor);
        auto *marks = editor->extension<Tuckmarks>();
        QSignalSpy folds(editor->document(), &QTextDocumentEx::foldPerformed);
        // Counts fold operations, to show that one press causes just one.
        const QPointF on = marks->_marks().at(1).rect.center();
        QMouseEvent press = mouseEvent(QEvent::MouseButtonPress, on, button);
        QVERIFY(marks->editorMousePressEvent(&press));
        QCOMPARE(folds.count(), 1);
        QVERIFY(!editor->document()->foldRegionAt(2)->folded);
        // The other folds must stay as they are; only the pressed block opens.
        QVERIFY(editor->document()->foldRegionAt(0)->folded);
        QVERIFY(!marks->editorMousePressEvent(&press)); // its mark is gone
    }

    void press_throughTheEditorAfterTheHover()
    {
        // The hover comes first in the hooks' order and keeps nothing from the marks.
        auto editor
            = foldedEditor({codeExtensionProvider<Tuckmarks>(), codeExtensionProvider<HoverExtension>()});
        // From here real events go through the window, so both extensions get them in the order
        // the editor sets.
        QVERIFY(editor);
        auto *marks = editor->extension<Tuckmarks>();
        QVERIFY(marks);
        const QPoint on = marks->_marks().first().rect.center().toPoint();
        QTest::mouseMove(editor->viewport(), on);
        QCOMPARE(topShape(), Qt::PointingHandCursor);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, on);
        QVERIFY(!editor->document()->foldRegionAt(0)->folded);
        // One pixel further down, so that this is a new position and a move is delivered. The fold
        // is open, its mark is gone, and this move has to take the hand away.
        QTest::mouseMove(editor->viewport(), on + QPoint(0, 1));
        QCOMPARE(topShape(), std::nullopt);
    }

    void cursor_pushedOncePoppedOnlyIfOwn()
    {
        auto editor = foldedEditor();
        QVERIFY(editor);
        auto *marks = editor->extension<Tuckmarks>();
        const QList<Tuckmarks::Mark> found = marks->_marks();
        // Returns what the hook returns: true on a mark, false to leave the move to others.
        const auto move = [&](const QPointF &pos) {
            QMouseEvent event = mouseEvent(QEvent::MouseMove, pos);
            return marks->editorMouseMoveEvent(&event);
        };
        const QPointF first = found[0].rect.center();
        const QPointF second = found[1].rect.center();
        // Below the lowest of the three marks, so it is on none of them.
        const QPointF off(first.x(), found[2].rect.bottom() + 30);

        // With nothing in force, moves off the marks change nothing.
        QVERIFY(!move(off));
        QCOMPARE(topShape(), std::nullopt);
        // One push from mark to mark, one pop by the first move off.
        QVERIFY(move(first));
        QVERIFY(move(second));
        QCOMPARE(topShape(), Qt::PointingHandCursor);
        QVERIFY(!move(off));
        QCOMPARE(topShape(), std::nullopt);

        // The host's busy cursor survives moves off the marks, before and after.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QVERIFY(!move(off));
        QCOMPARE(topShape(), Qt::WaitCursor);
        QVERIFY(move(first));
        QCOMPARE(topShape(), Qt::PointingHandCursor);
        QVERIFY(!move(off));
        // The second move off finds no hand left to pop; popping again would take the host's busy
        // cursor.
        QVERIFY(!move(off));
        QCOMPARE(topShape(), Qt::WaitCursor);
        QGuiApplication::restoreOverrideCursor();
        QCOMPARE(topShape(), std::nullopt);

        // A busy cursor set while the hand is in force stays on top; the hand goes.
        QVERIFY(move(first));
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Qt can only pop the top of the stack, and here the hand lies beneath the busy cursor.
        // After this move one restore must empty the stack, so no hand may remain below.
        QVERIFY(!move(off));
        QCOMPARE(topShape(), Qt::WaitCursor);
        QGuiApplication::restoreOverrideCursor();
        QCOMPARE(topShape(), std::nullopt);

        // Leaving the viewport and deactivation pop the hand too.
        QVERIFY(move(first));
        // Sent by hand, because no real pointer crosses the viewport's edge here.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(editor->viewport(), &leave);
        QCOMPARE(topShape(), std::nullopt);
        QVERIFY(move(first));
        // Comes last, since move() calls the extension that is removed here.
        editor->uninstallExtension(Tuckmarks::A_NAME);
        QCOMPARE(topShape(), std::nullopt);
    }

    void cursor_poppedWhenDestroyed()
    {
        // Stands in for a host's own cursor, which must outlive the editor.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        {
            auto editor = foldedEditor();
            QVERIFY(editor);
            auto *marks = editor->extension<Tuckmarks>();
            QMouseEvent event = mouseEvent(QEvent::MouseMove, marks->_marks().first().rect.center());
            QVERIFY(marks->editorMouseMoveEvent(&event));
            // The block ends with the hand still in force, so destroying the editor must pop it,
            // and pop it only once, or the busy cursor below would be lost.
            QCOMPARE(topShape(), Qt::PointingHandCursor);
        }
        QCOMPARE(topShape(), Qt::WaitCursor);
    }
};

QTEST_MAIN(TestTuckmarks)
#include "tst_tuckmarks.moc"
