/*
 * Covers SignjumpExtension, which turns a word under the pointer into a link while Ctrl alone is
 * held: a move shows the hand, a press emits signjumpActivated with the word selected, and the
 * editor relays that signal as its own. Most checks build mouse events and call the extension's
 * hooks directly; one sends the press through the viewport. Helpers turn text positions into
 * viewport points, so an editor must be shown before they are used.
 */
#include "testlimits.h"
#include "varnel/widgets/scrivane/extensions/signjump.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

using namespace varnel;

namespace {

// Returns null if the window is not exposed in time, so callers verify the pointer first. In the
// default text "alpha" takes positions 0 to 4, four spaces 5 to 8 and "beta" 9 to 12; the last
// newline leaves an empty block 2. The columns in place() depend on this layout.
std::unique_ptr<QScrivane> linkEditor(const QString &text = QStringLiteral("alpha    beta\nx\n"))
{
    auto editor = std::make_unique<QScrivane>(
        nullptr, PLAIN_TEXT_FEATURES,
        QList<QCodeExtensionProvider> {codeExtensionProvider<SignjumpExtension>()});
    editor->setPlainText(text);
    editor->resize(400, 300);
    editor->show();
    if (!QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs))
        return nullptr;
    return editor;
}

// Whether the editor can turn a selection into rectangles yet.
bool haveSelectionRects(const QScrivane &editor)
{
    // The rectangles are thrown away; only whether the call throws matters, and callers skip their
    // test when it does.
    try {
        editor.selectionRegionRects(editor.textCursor(0, 1));
        return true;
    } catch (const NotImplementedError &) {
        return false;
    }
}

// Points of the viewport, by name.
QPoint place(const QScrivane &editor, const QString &name)
{
    // Caret rectangle in viewport coordinates for a block and column.
    const auto rectAt = [&](int block, int column) {
        return editor.cursorRect(editor.textCursor(QTextPoint {block, column}));
    };
    // Halfway between the carets at 10 and 11, on the "e" of "beta".
    if (name == QStringLiteral("inside a word"))
        return QPoint((rectAt(0, 10).left() + rectAt(0, 11).left()) / 2, rectAt(0, 10).center().y());
    // The second of the four spaces. The carets beside it, 6 and 7, touch neither "alpha", which
    // ends at 5, nor "beta", which starts at 9.
    if (name == QStringLiteral("between words"))
        return QPoint((rectAt(0, 6).left() + rectAt(0, 7).left()) / 2, rectAt(0, 6).center().y());
    // Column 13 is the end of the line, so the point is 40 pixels past the last glyph.
    if (name == QStringLiteral("right of the line"))
        return QPoint(rectAt(0, 13).left() + 40, rectAt(0, 13).center().y());
    // The x is one that lies on "beta"; only the height takes the point off the text.
    if (name == QStringLiteral("below the text"))
        return QPoint(rectAt(0, 10).left(), rectAt(2, 0).bottom() + 60);
    // A name that matches no case ends up at (0, 0), so the data rows must spell the names exactly
    // as above.
    return {};
}

// The viewport columns that show the glyph of the character at position, as Qt's own
// hit test finds it pixel by pixel across the text of its line.
QList<int> glyphColumns(const QScrivane &editor, int position)
{
    // QTextLine counts from the start of its block, hence the position is made relative before
    // each comparison.
    const QTextBlock block = editor.document()->findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    // Shift from the layout's x to the viewport's, with scrolling included.
    const qreal left = editor.blockBoundingGeometry(block).left() + editor.contentOffset().x();
    QList<int> columns;
    // Samples the middle of each pixel column from left to right, so the result ascends on screen
    // even for right-to-left text.
    for (qreal x = line.x() + 0.5; x < line.x() + line.naturalTextWidth(); x += 1) {
        // CursorOnCharacter names the character under x; the default mode would give the nearest
        // gap between characters and split each glyph in two.
        if (line.xToCursor(x, QTextLine::CursorOnCharacter) == position - block.position())
            columns << int(left + x);
    }
    return columns;
}

// A press lists its button among the held ones, while a move is sent with none held, as a hover
// and not a drag.
QMouseEvent mouseEvent(const QScrivane &editor, QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
                       Qt::KeyboardModifiers modifiers)
{
    return QMouseEvent(type, pos, editor.viewport()->mapToGlobal(pos), button,
                       type == QEvent::MouseMove ? Qt::NoButton : button, modifiers);
}

} // namespace

class TestSignjump : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void links_modifiersAndPositions_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("link");
        const QString inside = QStringLiteral("inside a word");
        // The column type must match exactly, so a lone modifier is wrapped in
        // Qt::KeyboardModifiers.
        QTest::newRow("ctrl, inside a word") << Qt::KeyboardModifiers(Qt::ControlModifier) << inside << true;
        QTest::newRow("no modifier") << Qt::KeyboardModifiers() << inside << false;
        // The parentheses are needed because << binds tighter than |.
        QTest::newRow("ctrl+shift") << (Qt::ControlModifier | Qt::ShiftModifier) << inside << false;
        QTest::newRow("ctrl+alt") << (Qt::ControlModifier | Qt::AltModifier) << inside << false;
        QTest::newRow("ctrl+meta") << (Qt::ControlModifier | Qt::MetaModifier) << inside << false;
        // Even the keypad flag ends the link: the modifiers must equal Ctrl, not merely contain
        // it.
        QTest::newRow("ctrl on the keypad") << (Qt::ControlModifier | Qt::KeypadModifier) << inside << false;
        QTest::newRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << inside << false;
        for (const char *where : {"between words", "right of the line", "below the text"})
            QTest::newRow(qPrintable(QStringLiteral("ctrl, ") + QLatin1String(where)))
                << Qt::KeyboardModifiers(Qt::ControlModifier) << QString::fromLatin1(where) << false;
    }

    void links_modifiersAndPositions()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, where);
        QFETCH(bool, link);
        auto editor = linkEditor();
        QVERIFY(editor);
        if (!haveSelectionRects(*editor))
            QSKIP("the editor gives no selection rectangles yet");
        auto *links = editor->extension<SignjumpExtension>();
        // Two spies, one on the extension and one on the editor, show that each activation is
        // relayed exactly once.
        QSignalSpy own(links, &SignjumpExtension::signjumpActivated);
        QSignalSpy relayed(editor.get(), &QScrivane::signjumpActivated);
        const QPoint pos = place(*editor, where);

        // Starting from a third shape proves that the hook sets the cursor in both outcomes, also
        // when it reports the move as not handled.
        editor->viewport()->setCursor(Qt::WaitCursor);
        QMouseEvent move = mouseEvent(*editor, QEvent::MouseMove, pos, Qt::NoButton, modifiers);
        QCOMPARE(links->editorMouseMoveEvent(&move), link);
        QCOMPARE(editor->viewport()->cursor().shape(), link ? Qt::PointingHandCursor : Qt::IBeamCursor);

        QMouseEvent press = mouseEvent(*editor, QEvent::MouseButtonPress, pos, Qt::LeftButton, modifiers);
        QCOMPARE(links->editorMousePressEvent(&press), link);
        QCOMPARE(own.count(), link ? 1 : 0);
        QCOMPARE(relayed.count(), own.count());
        if (link) {
            const auto cursor = own.first().first().value<QPenpoint>();
            QCOMPARE(cursor.selectedText(), QStringLiteral("beta"));
            // "alpha" and four spaces make 9, and the four letters of "beta" end at 13. The anchor
            // comes first, so the selection runs forward.
            QCOMPARE(cursor.anchor(), 9);
            QCOMPARE(cursor.position(), 13);
            QCOMPARE(relayed.first().first().value<QPenpoint>(), cursor);
        }
    }

    // A Ctrl press anywhere on a word's boxes links the word: on both edges of each
    // box and on both halves of every character, however the bidi algorithm orders
    // its glyphs among the other runs of the line, in either direction of the
    // application.
    void links_allOfEachWordsBoxes_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("lineNumber");
        QTest::addColumn<QString>("word");
        // Each number is an index into the lines of the test below, and each word must be spelled
        // as it is there. The test looks for the word's first occurrence in the line.
        const QList<std::pair<int, QStringList>> words {
            {0, {QStringLiteral("x"), QString::fromUtf8("مرحبا"), QStringLiteral("1")}},
            {1, {QStringLiteral("y"), QString::fromUtf8("שלום_עולם")}},
            {2,
             {QStringLiteral("call"), QStringLiteral("name"), QString::fromUtf8("שם"),
              QString::fromUtf8("اسم")}},
            {3, {QStringLiteral("total"), QStringLiteral("sum"), QString::fromUtf8("מספר")}},
            {4, {QString::fromUtf8("שלום"), QStringLiteral("world_1")}},
            {5, {QString::fromUtf8("ערך"), QString::fromUtf8("חדש")}},
            {6, {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}},
            {7, {QStringLiteral("x"), QStringLiteral("beta"), QStringLiteral("1")}},
            {8, {QStringLiteral("a"), QStringLiteral("b")}},
        };
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            for (const auto &[lineNumber, lineWords] : words) {
                for (const QString &word : lineWords) {
                    QTest::addRow("%s, line %d, %s", direction == Qt::LeftToRight ? "ltr" : "rtl", lineNumber,
                                  qPrintable(word))
                        << direction << lineNumber << word;
                }
            }
        }
    }

    void links_allOfEachWordsBoxes()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, lineNumber);
        QFETCH(QString, word);
        // The direction is set before the editor is made, so that the editor starts out with it.
        QGuiApplication::setLayoutDirection(direction);
        // QVERIFY leaves the function on failure; the guard still resets this application-wide
        // setting for later rows. It is declared before the editor and so runs after the editor is
        // gone.
        const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        // Code lines that hold Arabic and Hebrew names (two start with one), then
        // left-to-right lines where a word follows a space or a bracket.
        const QStringList lines {
            QString::fromUtf8("x = مرحبا + 1"),
            QString::fromUtf8("y = שלום_עולם(2)"),
            QString::fromUtf8("call(name, שם, اسم)"),
            QString::fromUtf8("total = sum + מספר * 2"),
            QString::fromUtf8("שלום = world_1;"),
            QString::fromUtf8("ערך = חדש"),
            QStringLiteral("alpha beta gamma"),
            QStringLiteral("x = beta(1)"),
            QStringLiteral("a(b)"),
        };
        auto editor = linkEditor(lines.join(u'\n'));
        QVERIFY(editor);
        QCOMPARE(editor->isRightToLeft(), direction == Qt::RightToLeft);
        auto *links = editor->extension<SignjumpExtension>();
        QSignalSpy relayed(editor.get(), &QScrivane::signjumpActivated);
        const QTextBlock block = editor->document()->findBlockByNumber(lineNumber);
        // Document position of the word's first character.
        const int start = block.position() + int(block.text().indexOf(word));
        // The middle of the block serves as the height for every probe, which relies on each line
        // fitting in one row.
        const qreal y = editor->blockBoundingGeometry(block).translated(editor->contentOffset()).center().y();

        // Misses are gathered and reported together at the end, so one failing point does not hide
        // the others. A QVERIFY inside the lambda would only leave the lambda.
        QStringList missed;
        const auto probe = [&](qreal x, const QString &what) {
            const QPointF pos(x, y);
            // Cleared for each point, so a count of 1 below belongs to this press alone.
            relayed.clear();
            QMouseEvent move = mouseEvent(*editor, QEvent::MouseMove, pos, Qt::NoButton, Qt::ControlModifier);
            const bool hand = links->editorMouseMoveEvent(&move)
                && editor->viewport()->cursor().shape() == Qt::PointingHandCursor;
            QMouseEvent press
                = mouseEvent(*editor, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::ControlModifier);
            const bool pressed = links->editorMousePressEvent(&press);
            // Stays a null string unless exactly one signal came, which lets the message tell "no
            // link" from a wrong word.
            const QString linked
                = relayed.size() == 1 ? relayed.first().first().value<QPenpoint>().selectedText() : QString();
            if (!hand || !pressed || linked != word)
                missed << QStringLiteral("%1 at x %2 (%3)")
                              .arg(what)
                              .arg(x)
                              .arg(linked.isNull() ? QStringLiteral("no link") : linked);
        };

        // Both edges of each of the word's boxes.
        const QList<QRectF> boxes
            = editor->selectionRegionRects(editor->textCursor(start, start + int(word.size())));
        // Without boxes the loop below would probe nothing and pass.
        QVERIFY(!boxes.isEmpty());
        // A word may have several boxes when its characters are split on screen. The right edge is
        // where the next glyph begins, as with "a" before the bracket in "a(b)", and it must still
        // link the word.
        for (const QRectF &box : boxes) {
            probe(box.left(), QStringLiteral("left edge"));
            probe(box.right(), QStringLiteral("right edge"));
        }
        for (int position = start; position < start + word.size(); ++position) {
            const QList<int> columns = glyphColumns(*editor, position);
            QVERIFY2(!columns.isEmpty(),
                     qPrintable(QStringLiteral("no glyph for character %1").arg(position - start)));
            // Both halves of the glyph: the caret nearest the pointer lies after the
            // character in one of them, before the next token of the line.
            const int width = int(columns.size());
            // For a glyph 8 columns wide these are its columns 2 and 6, one on each side of the
            // middle.
            for (const int x : {columns.first() + width / 4, columns.first() + (3 * width) / 4})
                probe(x, word.at(position - start));
        }
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not linked: ") + missed.join(u", ")));
    }

    void press_anyButtonThroughTheEditor_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    void press_anyButtonThroughTheEditor()
    {
        QFETCH(Qt::MouseButton, button);
        auto editor = linkEditor();
        QVERIFY(editor);
        if (!haveSelectionRects(*editor))
            QSKIP("the editor gives no selection rectangles yet");
        QSignalSpy relayed(editor.get(), &QScrivane::signjumpActivated);
        const QPoint pos = place(*editor, QStringLiteral("inside a word"));
        QMouseEvent press = mouseEvent(*editor, QEvent::MouseButtonPress, pos, button, Qt::ControlModifier);
        // Sent to the viewport, so the editor itself must pass the press on to the extension's
        // hook, whichever button it is.
        QCoreApplication::sendEvent(editor->viewport(), &press);
        QCOMPARE(relayed.count(), 1);
        QCOMPARE(relayed.first().first().value<QPenpoint>().selectedText(), QStringLiteral("beta"));
    }

    void relay_onlyWhileActive()
    {
        auto editor = linkEditor();
        QVERIFY(editor);
        auto *links = editor->extension<SignjumpExtension>();
        QSignalSpy relayed(editor.get(), &QScrivane::signjumpActivated);
        const QPenpoint cursor = editor->textCursor(0, 5);
        // Emitted by hand, to test the relay apart from any mouse handling.
        Q_EMIT links->signjumpActivated(cursor);
        QCOMPARE(relayed.count(), 1);
        QCOMPARE(relayed.first().first().value<QPenpoint>(), cursor);
        // Deactivating must cut the relay: the extension's signal still fires, but the count stays
        // at 1.
        links->deactivate();
        Q_EMIT links->signjumpActivated(cursor);
        QCOMPARE(relayed.count(), 1);
        // Activating again must connect once; a leftover connection would take the count to 3.
        links->activate();
        Q_EMIT links->signjumpActivated(cursor);
        QCOMPARE(relayed.count(), 2); // once, not twice

        // Without Ctrl a move needs no rectangles: the I-beam, handled by nobody.
        editor->viewport()->setCursor(Qt::WaitCursor);
        QMouseEvent move = mouseEvent(*editor, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoModifier);
        QVERIFY(!links->editorMouseMoveEvent(&move));
        QCOMPARE(editor->viewport()->cursor().shape(), Qt::IBeamCursor);
    }
};

QTEST_MAIN(TestSignjump)
#include "tst_signjump.moc"
