#include "varnel/widgets/scrivane/extensions/codedecorator.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QTest>

using namespace varnel;

namespace {

QTextCharFormat background(const QColor &color)
{
    QTextCharFormat format;
    format.setBackground(color);
    return format;
}

int markedPixels(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color;
    }
    return count;
}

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
        const QTextDecoration world(document, 6, 11, background(Qt::cyan));

        editor.setDecorations(QStringLiteral("mine"), {hello});
        editor.setDecorations(QTextDecoratorType::SearchResult, {world, hello});
        QCOMPARE(editor.decorationTypes(),
                 (QList<QDecorationType> {QStringLiteral("mine"), QTextDecoratorType::SearchResult}));
        QCOMPARE(editor.decorations(QTextDecoratorType::SearchResult),
                 (QList<QTextDecoration> {world, hello}));
        QCOMPARE(editor.extraSelections().size(), 3);

        // Replacing keeps the type's place; unsetting removes it.
        editor.setDecorations(QStringLiteral("mine"), {world});
        QCOMPARE(editor.decorationTypes().first(), QDecorationType(QStringLiteral("mine")));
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
        QTextDocumentEx other;
        other.setPlainText(text);
        QScrivane editor;
        editor.setPlainText(text);
        editor.resize(300, 200);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.setTextCursor(editor.textCursor(QTextPoint {1, 0})); // the band elsewhere
        const QColor marked(0x12, 0xc4, 0x56);
        editor.setDecorations(QStringLiteral("mark"),
                              {QTextDecoration(editor.document(), 0, 10, background(marked))});
        // The middle of the space after "first": no glyph there.
        const QRect before = editor.cursorRect(editor.textCursor(5));
        const QPoint space((before.left() + editor.cursorRect(editor.textCursor(6)).left()) / 2,
                           before.center().y());
        QImage image = editor.viewport()->grab().toImage();
        QCOMPARE(image.pixelColor(space), marked);
        QVERIFY(markedPixels(image, marked) > 0);

        if (deleted)
            delete editor.extension<CodeDecorator>();
        else
            editor.uninstallExtension(CodeDecorator::A_NAME);
        QVERIFY(editor.extraSelections().isEmpty());
        QCOMPARE(markedPixels(editor.viewport()->grab().toImage(), marked), 0);
        // Without a decorator the pass-throughs do nothing.
        editor.setDecorations(QStringLiteral("mark"),
                              {QTextDecoration(editor.document(), 0, 5, background(marked))});
        QVERIFY(editor.decorationTypes().isEmpty());
        QVERIFY(editor.decorations(QStringLiteral("mark")).isEmpty());
        editor.unsetDecorations(QStringLiteral("mark"));
        editor.setDocument(&other);
        QCOMPARE(markedPixels(editor.viewport()->grab().toImage(), marked), 0);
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
        const PacemeterHistory &history = decorator->pacemeter()->calls(QStringLiteral("editor.decorate"));
        QVERIFY(history.empty());
        decorator->setPerfTracing(true);
        QVERIFY(decorator->isPerfTracing());
        editor.setDecorations(QStringLiteral("b"),
                              {QTextDecoration(document, 1, 2, {}), QTextDecoration(document, 2, 3, {})});
        QCOMPARE(history.size(), size_t(1));
        QCOMPARE(history.back().params.toInt(), 3);
    }
};

QTEST_MAIN(TestCodeDecorator)
#include "tst_codedecorator.moc"
