#include "varnel/widgets/pariscope/extensions/decorator.h"

#include "../pariscopetesting.h"
#include "varnel/widgets/pariscope/extensions/countgutter.h"

#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace varnel;
using namespace pariscopetesting;

namespace {

struct Decoration
{
    int start = 0;
    int end = 0;
    QColor color;
    bool fullWidth = false;

    bool operator==(const Decoration &) const = default;
};

char *toString(const Decoration &d)
{
    return qstrdup(QStringLiteral("{%1-%2 %3%4}")
                       .arg(d.start)
                       .arg(d.end)
                       .arg(d.color.name(QColor::HexArgb), d.fullWidth ? QStringLiteral(" full") : QString())
                       .toUtf8()
                       .constData());
}

QList<Decoration> diffDecorations(const QScrivane *editor)
{
    QList<Decoration> result;
    for (const QTextDecoration &decoration : editor->decorations(DiffDecorator::DECORATION_TYPE)) {
        result.append({decoration.cursor.selectionStart(), decoration.cursor.selectionEnd(),
                       decoration.format.background().color(),
                       decoration.format.boolProperty(QTextFormat::FullWidthSelection)});
    }
    return result;
}

QColor color(const QString &text)
{
    return QColor::fromString(text);
}

// The pixels of editor's text area in one of the diff scheme's colours.
int diffColouredPixels(QScrivane *editor)
{
    const QList<QColor> colours {
        color(Q_DIFF_CODE_LIGHT.addedBackground()),    color(Q_DIFF_CODE_LIGHT.deletedBackground()),
        color(Q_DIFF_CODE_LIGHT.modifiedBackground()), color(Q_DIFF_CODE_LIGHT.addedText()),
        color(Q_DIFF_CODE_LIGHT.deletedText()),        color(Q_DIFF_CODE_LIGHT.modifiedText())};
    const QImage image = editor->viewport()->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += colours.contains(image.pixelColor(x, y));
    }
    return count;
}

// "aa\nbb\ncc\ndd" against the target "aa\nbX\ncc\ndd\nee": a modification on
// line 1 and an addition after the last line.
const QString kBase = QStringLiteral("aa\nbb\ncc\ndd");
const QString kTarget = QStringLiteral("aa\nbX\ncc\ndd\nee");

} // namespace

class TestDecorator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decorations_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<Decoration>>("base");
        QTest::addColumn<QList<Decoration>>("target");
        const QColor modified = color(Q_DIFF_CODE_LIGHT.modifiedBackground());
        const QColor added = color(Q_DIFF_CODE_LIGHT.addedBackground());
        const QColor modifiedText = color(Q_DIFF_CODE_LIGHT.modifiedText());
        const QColor addedText = color(Q_DIFF_CODE_LIGHT.addedText());
        // Lines from their start to the next line's start (or the text's end); the
        // addition starts at the end of "dd", so it takes that line on both sides.
        const QList<Decoration> baseLines {{3, 6, modified, true}, {9, 11, added, true}};
        const QList<Decoration> targetLines {{3, 6, modified, true}, {9, 14, added, true}};
        QTest::newRow("lines") << int(QDiffHighlightMode::LineOnly) << baseLines << targetLines;
        QTest::newRow("characters")
            << int(QDiffHighlightMode::CharAndLine)
            << (baseLines + QList<Decoration> {{4, 5, modifiedText, false}})
            << (targetLines + QList<Decoration> {{4, 5, modifiedText, false}, {11, 14, addedText, false}});
        QTest::newRow("no highlight")
            << int(QDiffHighlightMode::NONE) << QList<Decoration> {} << QList<Decoration> {};
    }

    void decorations()
    {
        QFETCH(int, mode);
        QFETCH(QList<Decoration>, base);
        QFETCH(QList<Decoration>, target);
        const auto viewer = shownViewer(kBase, kTarget);
        QVERIFY(viewer);
        viewer->setHighlightMode(QDiffHighlightMode(mode));
        QCOMPARE(diffDecorations(viewer->_baseScrivane), base);
        QCOMPARE(diffDecorations(viewer->_targetScrivane), target);
    }

    // Drawn across the whole width of the changed line, not on the others.
    void paintedAcrossTheText()
    {
        const auto viewer = shownViewer(kBase, kTarget);
        QVERIFY(viewer);
        QScrivane *editor = viewer->_targetScrivane;
        const QImage image = editor->viewport()->grab().toImage();
        const QRectF line = editor->blockBoundingGeometry(editor->document()->findBlockByNumber(1))
                                .translated(editor->contentOffset());
        const int y = int(line.center().y());
        const QColor modified = color(Q_DIFF_CODE_LIGHT.modifiedBackground());
        QCOMPARE(image.pixelColor(image.width() - 30, y), modified);
        const int below = int(line.bottom()) + 5; // line 2, unchanged
        QCOMPARE(image.pixelColor(image.width() - 30, below), color(Q_DIFF_CODE_LIGHT.backgroundColor()));
    }

    // A comparison of long texts that marks rows all along them lays out no row far
    // out of view on either side, and a row scrolled to shows its colour.
    void longTexts_rowsOutOfViewAreNotLaidOut()
    {
        QList<int> changed;
        for (int row = 0; row < 3000; row += 3)
            changed << row;
        const auto viewer = shownViewer(numbered(3000).join(u'\n'), changedAt(3000, changed));
        QVERIFY(viewer);
        viewer->setHighlightMode(QDiffHighlightMode::CharAndLine);
        QCOMPARE(viewer->comparison().size(), 1000);
        for (QScrivane *editor : {viewer->_baseScrivane, viewer->_targetScrivane}) {
            QVERIFY(diffDecorations(editor).size() > 2000);
            int laidOut = 0;
            for (QTextBlock block = editor->document()->findBlockByNumber(500); block.isValid();
                 block = block.next())
                laidOut += block.layout()->lineCount() > 0;
            QCOMPARE(laidOut, 0);
        }

        QScrivane *target = viewer->_targetScrivane;
        target->verticalScrollBar()->setValue(2400);
        const QImage image = target->viewport()->grab().toImage();
        const QRectF row = target->blockBoundingGeometry(target->document()->findBlockByNumber(2400))
                               .translated(target->contentOffset());
        QCOMPARE(image.pixelColor(image.width() - 30, int(row.center().y())),
                 color(Q_DIFF_CODE_LIGHT.modifiedBackground()));
        QCOMPARE(image.pixelColor(image.width() - 30, int(row.bottom()) + 5),
                 color(Q_DIFF_CODE_LIGHT.backgroundColor()));
    }

    // Rebuilt for a new comparison, a new mode and a new scheme; a scheme without
    // the diff colours colours nothing.
    void rebuilt()
    {
        const auto viewer = shownViewer(kBase, kBase);
        QVERIFY(viewer);
        QScrivane *target = viewer->_targetScrivane;
        QVERIFY(diffDecorations(target).isEmpty());
        viewer->setTargetPlainText(kTarget);
        QTRY_COMPARE(diffDecorations(target).size(), 2);

        target->setScheme(Q_CODE_LIGHT);
        QVERIFY(diffDecorations(target).isEmpty());
        viewer->setScheme(
            QCodeDiffScheme(Q_CODE_LIGHT.colors(), {.addedBackground = QStringLiteral("#102030")}));
        QCOMPARE(diffDecorations(target),
                 QList<Decoration>({{9, 14, color(QStringLiteral("#102030")), true}}));
        viewer->setScheme(Q_DIFF_CODE_DARK);
        QCOMPARE(diffDecorations(target).last().color, color(Q_DIFF_CODE_DARK.addedBackground()));

        // Uninstalled, it takes its colours away.
        target->uninstallExtension(DiffDecoratorTarget::A_NAME);
        QVERIFY(diffDecorations(target).isEmpty());
        viewer->setHighlightMode(QDiffHighlightMode::CharAndLine);
        QVERIFY(diffDecorations(target).isEmpty());
        // One installed again keeps its colours when the former is deleted later.
        target->installExtension([&viewer](QScrivane *editor) -> QCodeExtension * {
            return new DiffDecoratorTarget(editor, viewer.get());
        });
        target->extension<DiffDecoratorTarget>()->rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!diffDecorations(target).isEmpty());
    }

    // A decorator deleted directly takes its colours with it, as when uninstalled:
    // none is left once the texts are equal, nor over another document shown.
    void deletedDirectly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("code decorator") << CodeDecorator::A_NAME;
        QTest::newRow("diff target decorator") << DiffDecoratorTarget::A_NAME;
    }

    void deletedDirectly()
    {
        QFETCH(QString, name);
        QTextDocumentEx other;
        other.setPlainText(kTarget);
        const auto viewer = shownViewer(kBase, kTarget);
        QVERIFY(viewer);
        viewer->setHighlightMode(QDiffHighlightMode::CharAndLine);
        QScrivane *target = viewer->_targetScrivane;
        QVERIFY(diffColouredPixels(target) > 0);

        delete target->extension(name);
        QVERIFY(!target->extension(name));
        QVERIFY(target->extraSelections().isEmpty());
        QCOMPARE(diffColouredPixels(target), 0);
        viewer->setTargetPlainText(kBase);
        QTRY_VERIFY(viewer->comparison().isEmpty());
        QCOMPARE(diffColouredPixels(target), 0);
        viewer->setTargetDocument(&other);
        viewer->refresh();
        QCOMPARE(diffColouredPixels(target), 0);
    }

    void lineNumbers()
    {
        const auto viewer = shownViewer(kBase, kTarget);
        QVERIFY(viewer);
        for (QCodePanel *panel : {static_cast<QCodePanel *>(viewer->_baseLineNumbers.data()),
                                  static_cast<QCodePanel *>(viewer->_targetLineNumbers.data())}) {
            QVERIFY(panel);
            QCOMPARE(panel->area(), QCodePanel::Area::Left);
            QVERIFY(panel->isVisible());
            QVERIFY(panel->width() > 0);
        }
        QCOMPARE(viewer->_baseLineNumbers->extensionName(), QStringLiteral("diff-line-numbers-base"));
        QCOMPARE(viewer->_targetLineNumbers->extensionName(), QStringLiteral("diff-line-numbers-target"));
    }
};

QTEST_MAIN(TestDecorator)
#include "tst_decorator.moc"
