/*
 * Checks that decorations given to an editor by type end up as its extra selections, and that
 * these are drawn, replaced and removed with the decorator that holds them. The tests go through
 * the editor's own pass-through methods and read the result at three depths: the stored lists, the
 * pixels of a grabbed viewport, and which text blocks were laid out or repainted. Tests that look
 * at pixels first show the editor and wait until it is exposed. Each test builds its own editor,
 * so no state passes from one to the next.
 */
#include "testlimits.h"
#include "varnel/widgets/scrivane/extensions/codedecorator.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace varnel;

namespace {

QTextCharFormat background(const QColor &color)
{
    QTextCharFormat format;
    format.setBackground(color);
    return format;
}

// Counts exact matches only: a pixel where a glyph's soft edge blends with the colour is left out.
int markedPixels(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color;
    }
    return count;
}

// Counts the blocks from number from to the end that have lines. A block's layout has no lines
// until something measures it, and asking for the count does not measure it, so the check leaves
// the document as it was.
int laidOutRows(const QTextDocument *document, int from = 0)
{
    int count = 0;
    for (QTextBlock block = document->findBlockByNumber(from); block.isValid(); block = block.next())
        count += block.layout()->lineCount() > 0;
    return count;
}

// The region of each paint of a widget.
class PaintRegions : public QObject
{
public:
    explicit PaintRegions(QWidget *widget) { widget->installEventFilter(this); }

    // The union of all regions painted since the filter was installed, in the widget's
    // coordinates.
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        // Letting the event through is what makes the widget still paint.
        return false;
    }
};

} // namespace

class TestCodeDecorator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decorations_storedByType()
    {
        QScrivane editor;
        editor.setPlainText(QStringLiteral("hello world\nsecond"));
        CodeDecorator *decorator = editor.extension<CodeDecorator>();
        QVERIFY(decorator);
        QTextDocument *document = editor.document();
        const QTextDecoration hello(document, 0, 5, background(Qt::yellow));
        // End positions are exclusive: "world" takes the characters 6 to 10, so the range ends at
        // 11.
        const QTextDecoration world(document, 6, 11, background(Qt::cyan));

        editor.setDecorations(QStringLiteral("mine"), {hello});
        // The order is the reverse of that in the text, to show that a list comes back as given
        // and is not sorted.
        editor.setDecorations(QTextDecoratorType::SearchResult, {world, hello});
        QCOMPARE(editor.decorationTypes(),
                 (QList<QDecorationType> {QStringLiteral("mine"), QTextDecoratorType::SearchResult}));
        QCOMPARE(editor.decorations(QTextDecoratorType::SearchResult),
                 (QList<QTextDecoration> {world, hello}));
        // One selection of "mine" and two search results: "hello" counts twice, as equal
        // decorations of different types are not merged.
        QCOMPARE(editor.extraSelections().size(), 3);

        // Replacing keeps the type's place; unsetting removes it.
        editor.setDecorations(QStringLiteral("mine"), {world});
        QCOMPARE(editor.decorationTypes().first(), QDecorationType(QStringLiteral("mine")));
        // Selections follow the order of the types, so the first one belongs to "mine" and now
        // covers "world".
        QCOMPARE(editor.extraSelections().first().cursor, world.cursor);
        editor.unsetDecorations(QStringLiteral("mine"));
        editor.unsetDecorations(QStringLiteral("unknown"));
        QCOMPARE(editor.decorationTypes(), QList<QDecorationType> {QTextDecoratorType::SearchResult});
        QVERIFY(editor.decorations(QStringLiteral("mine")).isEmpty());
        QCOMPARE(editor.extraSelections().size(), 2);

        // A decoration of another document is kept but not drawn.
        QTextDocument other(QStringLiteral("other"));
        editor.setDecorations(QStringLiteral("foreign"),
                              {QTextDecoration(&other, 0, 2, background(Qt::red))});
        QCOMPARE(editor.decorations(QStringLiteral("foreign")).size(), 1);
        QCOMPARE(editor.extraSelections().size(), 2);
    }

    // Uninstalled or deleted directly, the decorator takes its drawing with it: none
    // is left, nor drawn over the text of a document shown later.
    void decorations_paintUnderTheTextAndGoWithTheDecorator_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("uninstalled") << false;
        QTest::newRow("deleted directly") << true;
    }

    void decorations_paintUnderTheTextAndGoWithTheDecorator()
    {
        QFETCH(bool, deleted);
        const QString text = QStringLiteral("first line\nsecond line");
        // Declared before the editor so that it is destroyed after it: the editor still shows this
        // document when the test ends.
        QTextDocumentEx other;
        other.setPlainText(text);
        QScrivane editor;
        editor.setPlainText(text);
        editor.resize(300, 200);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        editor.setTextCursor(editor.textCursor(QTextPoint {1, 0})); // the band elsewhere
        const QColor marked(0x12, 0xc4, 0x56);
        editor.setDecorations(QStringLiteral("mark"),
                              {QTextDecoration(editor.document(), 0, 10, background(marked))});
        // The middle of the space after "first": no glyph there.
        const QRect before = editor.cursorRect(editor.textCursor(5));
        // Positions 5 and 6 are the two edges of the space. With left edges at 40 and 46, say, the
        // pixel checked is at x = 43.
        const QPoint space((before.left() + editor.cursorRect(editor.textCursor(6)).left()) / 2,
                           before.center().y());
        QImage image = editor.viewport()->grab().toImage();
        QCOMPARE(image.pixelColor(space), marked);
        // Proves that the count can find the colour at all; without this the zero counts below
        // would show nothing.
        QVERIFY(markedPixels(image, marked) > 0);

        if (deleted)
            delete editor.extension<CodeDecorator>();
        else
            editor.uninstallExtension(CodeDecorator::A_NAME);
        // Checked before control returns to the event loop, so the drawing has to go at once even
        // where the decorator itself is only deleted later.
        QVERIFY(editor.extraSelections().isEmpty());
        QCOMPARE(markedPixels(editor.viewport()->grab().toImage(), marked), 0);
        // Without a decorator the pass-throughs do nothing.
        editor.setDecorations(QStringLiteral("mark"),
                              {QTextDecoration(editor.document(), 0, 5, background(marked))});
        QVERIFY(editor.decorationTypes().isEmpty());
        QVERIFY(editor.decorations(QStringLiteral("mark")).isEmpty());
        editor.unsetDecorations(QStringLiteral("mark"));
        // The other document holds the same text, so a selection left behind at positions 0 to 10
        // would have characters to be drawn under.
        editor.setDocument(&other);
        QCOMPARE(markedPixels(editor.viewport()->grab().toImage(), marked), 0);
    }

    // Decorations over every row of a long text lay out no row out of view: Qt
    // measures a changed selection only to repaint it. What is drawn is the same: a
    // row in view repaints when its decoration changes, and a row scrolled to later
    // shows its own.
    void manyRows_onlyRowsInViewAreLaidOut()
    {
        QStringList rows;
        for (int row = 0; row < 3000; ++row)
            rows << QStringLiteral("row %1 of a long text").arg(row);
        QScrivane editor;
        editor.setPlainText(rows.join(u'\n'));
        editor.resize(400, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        QTextDocument *document = editor.document();
        const QColor marked(0x12, 0xc4, 0x56);
        const QColor other(0xc4, 0x12, 0x56);
        const auto decorateAll = [&](const QColor &first) {
            QList<QTextDecoration> decorations;
            for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
                // Only row 2 takes the colour passed in. A second call with another colour
                // therefore changes one row of 3000, though it hands over the whole list anew.
                QTextCharFormat format = background(block.blockNumber() == 2 ? first : marked);
                format.setProperty(QTextFormat::FullWidthSelection, true);
                // The range is empty, start and end being the same position; the full-width
                // property makes it fill the whole row all the same.
                decorations << QTextDecoration(document, block.position(), block.position(), format);
            }
            editor.setDecorations(QStringLiteral("rows"), decorations);
        };
        decorateAll(marked);
        QCOMPARE(editor.extraSelections().size(), 3000);
        // Far below the few rows in view and the stretch Qt's view looks through.
        QCOMPARE(laidOutRows(document, 500), 0);

        // A changed row in view repaints.
        QCoreApplication::processEvents();
        // Installed after the pending events are handled, so that paints still due from showing
        // the editor and the first decorations are not taken for the repaint awaited below.
        PaintRegions regions(editor.viewport());
        decorateAll(other);
        QTRY_VERIFY_WITH_TIMEOUT(!regions.painted.isEmpty(), testlimits::waitMs);
        // The geometry is relative to the content; adding the content offset gives viewport
        // coordinates, which the paint regions and the grabbed image use.
        const QRectF row2
            = editor.blockBoundingGeometry(document->findBlockByNumber(2)).translated(editor.contentOffset());
        // Ten pixels from the right edge is well past the row's short text: the repaint has to
        // span the full width, not just the characters.
        QVERIFY(regions.painted.contains(QPoint(editor.viewport()->width() - 10, int(row2.center().y()))));
        QCOMPARE(editor.viewport()->grab().toImage().pixelColor(editor.viewport()->width() - 10,
                                                                int(row2.center().y())),
                 other);
        QCOMPARE(laidOutRows(document, 500), 0);

        // Rows scrolled to show their decorations.
        editor.verticalScrollBar()->setValue(2000);
        const QImage image = editor.viewport()->grab().toImage();
        // Any row will do at mid-height, since all but row 2 have this colour.
        QCOMPARE(image.pixelColor(image.width() - 10, image.height() / 2), marked);
    }

    // Uninstalled, the decorator is deleted later: by then a new one may draw, and
    // keeps drawing.
    void reinstalled_keepsDrawingWhenTheFormerGoes()
    {
        QScrivane editor;
        editor.setPlainText(QStringLiteral("first line"));
        editor.uninstallExtension(CodeDecorator::A_NAME);
        editor.installExtension(codeExtensionProvider<CodeDecorator>());
        editor.setDecorations(QStringLiteral("mark"),
                              {QTextDecoration(editor.document(), 0, 5, background(Qt::yellow))});
        // Delivers the deletions still pending for all objects, without waiting for an event loop.
        // The former decorator goes here, after the new one has set its selection, which must
        // survive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(editor.extraSelections().size(), 1);
    }

    void tracing_timesEachPass()
    {
        QScrivane editor;
        CodeDecorator *decorator = editor.extension<CodeDecorator>();
        QTextDocument *document = editor.document();
        editor.setPlainText(QStringLiteral("abc"));
        editor.setDecorations(QStringLiteral("a"), {QTextDecoration(document, 0, 1, {})});
        // Kept as a reference: the checks after the next pass read the same history, which has
        // grown by then.
        const PacemeterHistory &history = decorator->pacemeter()->calls(QStringLiteral("editor.decorate"));
        // Decorations "a" were set with tracing still off, so that pass left no entry.
        QVERIFY(history.empty());
        decorator->setPerfTracing(true);
        QVERIFY(decorator->isPerfTracing());
        editor.setDecorations(QStringLiteral("b"),
                              {QTextDecoration(document, 1, 2, {}), QTextDecoration(document, 2, 3, {})});
        QCOMPARE(history.size(), size_t(1));
        // The pass reports all decorations held, one of "a" and two of "b", not only the two just
        // set.
        QCOMPARE(history.back().params.toInt(), 3);
    }
};

QTEST_MAIN(TestCodeDecorator)
#include "tst_codedecorator.moc"
