#include "varnel/widgets/pariscope/extensions/decorator.h"

#include "../diffcolours.h"
#include "../pariscopetesting.h"
#include "testlimits.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/pariscope/extensions/countgutter.h"

#include <QImage>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <functional>

using namespace varnel;
using namespace pariscopetesting;

namespace {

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

// After a paint of both editors, the rows in view of each carry the colours of the
// whole comparison.
void checkColoursInView(QPariscope &viewer)
{
    for (QScrivane *editor : {viewer._baseScrivane, viewer._targetScrivane}) {
        editor->viewport()->grab();
        const auto [first, last] = rowsInView(editor);
        QCOMPARE(decorationsOfRows(editor, first, last), fullDecorations(viewer, editor, first, last));
    }
}

// 3,000 numbered rows against the same with every third row of the first half
// changed and every fortieth of the second: 538 blocks, unchanged stretches of
// two rows, then of 39.
QString changedRows()
{
    QList<int> changed;
    for (int row = 0; row < 3000; row += row < 1500 ? 3 : 40)
        changed << row;
    return changedAt(3000, changed);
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
            QVERIFY(!diffDecorations(editor).isEmpty());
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

    // A new comparison of long texts after a keystroke colours the blocks around the
    // rows in view, a few pages' worth, not all 539 of each side: those in view as
    // the whole comparison would.
    void newComparison_coloursAroundTheView()
    {
        const auto viewer = shownViewer(numbered(3000).join(u'\n'), changedRows());
        QVERIFY(viewer);
        QScrivane *target = viewer->_targetScrivane;
        target->verticalScrollBar()->setValue(900);
        target->setTextCursor(QTextCursor(target->document()->findBlockByNumber(910)));
        QTest::keyClick(target, Qt::Key_X);
        QVERIFY(viewer->_comparisonPending());
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->_comparisonPending(), testlimits::waitMs);
        QCOMPARE(viewer->comparison().size(), 539);
        for (QScrivane *editor : {viewer->_baseScrivane, target}) {
            const auto [first, last] = rowsInView(editor);
            QVERIFY2(diffDecorations(editor).size() <= 3 * (last - first + 1),
                     qPrintable(QStringLiteral("%1 decorations for %2 rows in view")
                                    .arg(diffDecorations(editor).size())
                                    .arg(last - first + 1)));
        }
        checkColoursInView(*viewer);
    }

    // Wherever the view goes, the rows it shows carry the colours of the whole
    // comparison by the time they are painted.
    void coloursFollowTheView_data()
    {
        QTest::addColumn<std::function<void(QPariscope &)>>("move");
        const auto scrollTarget = [](int value) {
            return [value](QPariscope &viewer) {
                QScrollBar *bar = viewer._targetScrivane->verticalScrollBar();
                bar->setValue(value < 0 ? bar->maximum() : value);
            };
        };
        QTest::newRow("a page down") << std::function<void(QPariscope &)>([](QPariscope &viewer) {
            QScrollBar *bar = viewer._targetScrivane->verticalScrollBar();
            for (int page = 0; page < 5; ++page) {
                bar->setValue(bar->value() + bar->pageStep());
                checkColoursInView(viewer);
            }
        });
        QTest::newRow("far down") << std::function<void(QPariscope &)>(scrollTarget(2400));
        QTest::newRow("to the end") << std::function<void(QPariscope &)>(scrollTarget(-1));
        QTest::newRow("gone to a block") << std::function<void(QPariscope &)>(
            [](QPariscope &viewer) { viewer.gotoDiff(viewer.comparison().at(520)); });
        QTest::newRow("base scrolled") << std::function<void(QPariscope &)>(
            [](QPariscope &viewer) { viewer._baseScrivane->verticalScrollBar()->setValue(1200); });
        QTest::newRow("taller") << std::function<void(QPariscope &)>([](QPariscope &viewer) {
            viewer._targetScrivane->verticalScrollBar()->setValue(600);
            checkColoursInView(viewer);
            viewer.resize(900, 1600);
            QCoreApplication::processEvents();
        });
        QTest::newRow("collapse unchanged") << std::function<void(QPariscope &)>([](QPariscope &viewer) {
            // Every long unchanged stretch folded: the view spans many more rows.
            viewer._foldAllAction->setChecked(true);
            // All but the first row of 37 stretches of 39 rows and of the last 19.
            QCOMPARE(hiddenBlocks(viewer.targetDocument()).size(), 37 * 38 + 18);
            viewer._targetScrivane->verticalScrollBar()->setValue(1520);
        });
        QTest::newRow("characters, far down") << std::function<void(QPariscope &)>([](QPariscope &viewer) {
            viewer.setHighlightMode(QDiffHighlightMode::CharAndLine);
            checkColoursInView(viewer);
            viewer._targetScrivane->verticalScrollBar()->setValue(2000);
        });
    }

    void coloursFollowTheView()
    {
        QFETCH(std::function<void(QPariscope &)>, move);
        const auto viewer = shownViewer(numbered(3000).join(u'\n'), changedRows());
        QVERIFY(viewer);
        checkColoursInView(*viewer);
        move(*viewer);
        if (QTest::currentTestFailed())
            return;
        checkColoursInView(*viewer);
    }

    // Rows scrolled to while an edit waits for its comparison are coloured where the
    // edit moved the compared text, and as the new comparison says once it is shown.
    void editedWhileComparing()
    {
        const auto viewer = shownViewer(numbered(3000).join(u'\n'), changedRows());
        QVERIFY(viewer);
        viewer->setHighlightMode(QDiffHighlightMode::CharAndLine);
        QScrivane *target = viewer->_targetScrivane;
        const QList<Decoration> compared = fullDecorations(*viewer, target, 0, 2999);
        const auto gate = gateComparisons(*viewer);
        const auto release = qScopeGuard([&gate] { gate->releaseAll(); });
        // A row inserted between two blocks, in the middle of the rows shown below.
        const QString inserted = QStringLiteral("inserted\n");
        const int at = target->document()->findBlockByNumber(1490).position();
        QTextCursor(target->document()->findBlockByNumber(1490)).insertText(inserted);
        QVERIFY(viewer->_comparisonPending());

        target->verticalScrollBar()->setValue(1478);
        target->viewport()->grab();
        const auto [first, last] = rowsInView(target);
        QVERIFY(first < 1488 && last > 1492);
        QList<Decoration> moved;
        for (Decoration decoration : compared) {
            if (decoration.start >= at) {
                decoration.start += inserted.size();
                decoration.end += inserted.size();
            }
            // Those that colour a row in view: how many rows the view holds depends on
            // the font, and the row after the last may start a block.
            const QTextDocument *document = target->document();
            const QTextBlock lastInView = document->findBlockByNumber(last);
            if (colours(decoration.start, decoration.end, document->findBlockByNumber(first).position(),
                        lastInView.position() + lastInView.length()))
                moved.append(decoration);
        }
        QList<Decoration> shown = decorationsOfRows(target, first, last);
        std::sort(shown.begin(), shown.end(), [](const Decoration &a, const Decoration &b) {
            return std::pair(!a.fullWidth, a.start) < std::pair(!b.fullWidth, b.start);
        });
        QCOMPARE(shown, moved);

        gate->releaseAll();
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->_comparisonPending(), testlimits::waitMs);
        checkColoursInView(*viewer);
    }

    // A comparison equal to the one shown still colours the rows in view anew: the
    // edit before it (a reload of unchanged texts, changed rows deleted and the
    // deletion undone) took the colours of the rows it replaced.
    void sameComparisonAgain_data()
    {
        QTest::addColumn<std::function<void(QPariscope &)>>("edit");
        QTest::addColumn<bool>("mayLand");
        const auto reload = [](QPariscope &viewer) {
            viewer.setBasePlainText(viewer._baseScrivane->document()->rawPlainText());
            viewer.setTargetPlainText(viewer._targetScrivane->document()->rawPlainText());
            viewer.refresh();
        };
        QTest::newRow("same texts set again, refreshed") << std::function<void(QPariscope &)>(reload) << true;
        QTest::newRow("same texts set again, compared in the background")
            << std::function<void(QPariscope &)>([](QPariscope &viewer) {
                   viewer.setBasePlainText(viewer._baseScrivane->document()->rawPlainText());
                   viewer.setTargetPlainText(viewer._targetScrivane->document()->rawPlainText());
               })
            << true;
        // Two rows in view, the changed 1,500 and the unchanged 1,501, taken out and
        // put back before the comparison lands.
        const auto deleteAndUndo = [](bool base) {
            return [base](QPariscope &viewer) {
                QScrivane *editor = base ? viewer._baseScrivane : viewer._targetScrivane;
                QTextDocument *document = editor->document();
                QTextCursor cursor(document->findBlockByNumber(1500));
                cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
                cursor.removeSelectedText();
                editor->viewport()->grab();
                document->undo();
            };
        };
        QTest::newRow("target rows deleted, undone")
            << std::function<void(QPariscope &)>(deleteAndUndo(false)) << false;
        QTest::newRow("base rows deleted, undone")
            << std::function<void(QPariscope &)>(deleteAndUndo(true)) << false;
    }

    void sameComparisonAgain()
    {
        QFETCH(std::function<void(QPariscope &)>, edit);
        QFETCH(bool, mayLand);
        const auto viewer = shownViewer(numbered(3000).join(u'\n'), changedRows());
        QVERIFY(viewer);
        viewer->setHighlightMode(QDiffHighlightMode::CharAndLine);
        for (QScrivane *editor : {viewer->_baseScrivane, viewer->_targetScrivane})
            editor->verticalScrollBar()->setValue(1490);
        checkColoursInView(*viewer);
        const QList<QDiffBulk> compared = viewer->comparison();
        QSignalSpy changed(viewer.get(), &QPariscope::comparisonChanged);
        // Held until the edit is over, where it must not land before.
        const auto gate = gateComparisons(*viewer);
        const auto release = qScopeGuard([&gate] { gate->releaseAll(); });

        edit(*viewer);
        if (!mayLand)
            QCOMPARE(gate->finished.load(), 0);
        gate->releaseAll();
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->_comparisonPending(), testlimits::waitMs);
        QCOMPARE(viewer->comparison(), compared);
        QCOMPARE(changed.count(), 0);
        checkColoursInView(*viewer);
        // And still after a scroll away and back.
        for (QScrivane *editor : {viewer->_baseScrivane, viewer->_targetScrivane}) {
            editor->verticalScrollBar()->setValue(0);
            editor->viewport()->grab();
            editor->verticalScrollBar()->setValue(1490);
        }
        checkColoursInView(*viewer);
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
        QTRY_COMPARE_WITH_TIMEOUT(diffDecorations(target).size(), 2, testlimits::waitMs);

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
        QTRY_VERIFY_WITH_TIMEOUT(viewer->comparison().isEmpty(), testlimits::waitMs);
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
