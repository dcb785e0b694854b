#include "varnel/widgets/pariscope/extensions/mendrail.h"

#include "../pariscopetesting.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/layout.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

using namespace varnel;
using namespace pariscopetesting;

using Ranges = QList<std::pair<int, int>>;

namespace {

// Lines 1 to 40; the target has line 11 changed and two lines added after line 21.
QString targetText()
{
    QStringList lines = numbered(40);
    lines[10] = QStringLiteral("changed line"); // longer: a patch moves what follows
    lines.insert(21, QStringLiteral("added b"));
    lines.insert(21, QStringLiteral("added a"));
    return lines.join(u'\n');
}

QDiffBulk baseRange(int start, int end)
{
    QDiffBulk bulk;
    bulk.type = QDiffType::Modification;
    bulk.baseStartBlockNumber = start;
    bulk.baseEndBlockNumber = end;
    bulk.targetStartBlockNumber = start;
    bulk.targetEndBlockNumber = end;
    return bulk;
}

qreal blockTop(const QScrivane *editor, int blockNumber)
{
    return editor->blockBoundingGeometry(editor->document()->findBlockByNumber(blockNumber))
        .translated(editor->contentOffset())
        .top();
}

// A viewer with both texts whose patch margin has painted its two icons, or none
// when it has not. It shows thirty rows, whatever the font's height: both blocks.
std::unique_ptr<QPariscope> paintedViewer()
{
    auto viewer = shownViewer(numbered(40).join(u'\n'), targetText());
    if (!viewer)
        return nullptr;
    const QScrivane *editor = viewer->_baseScrivane;
    const qreal rowHeight = editor->blockBoundingRect(editor->document()->firstBlock()).height();
    viewer->resize(viewer->width(), viewer->height() - editor->viewport()->height() + qCeil(30 * rowHeight));
    QCoreApplication::processEvents();
    return viewer->_baseApplyPanel->_buttonBoxes.size() == 2 ? std::move(viewer) : nullptr;
}

} // namespace

class TestMendrail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // Which blocks get an icon, and where: at the top of the block's first line, held
    // at the top of the view, centred across the margin at its hinted width.
    void icons_data()
    {
        QTest::addColumn<Ranges>("ranges");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<QList<int>>("withIcons");
        QTest::newRow("no blocks") << Ranges {} << 0 << QList<int> {};
        QTest::newRow("blocks of lines") << Ranges {{5, 5}, {9, 12}} << 0 << QList<int> {0, 1};
        QTest::newRow("no line on this side") << Ranges {{7, 6}} << 0 << QList<int> {0};
        QTest::newRow("starts above, ends inside") << Ranges {{2, 5}} << 5 << QList<int> {0};
        QTest::newRow("ends at the view's top") << Ranges {{2, 4}} << 5 << QList<int> {};
        QTest::newRow("last row in view") << Ranges {{24, 24}} << 5 << QList<int> {0};
        QTest::newRow("top at the view's height") << Ranges {{25, 26}} << 5 << QList<int> {};
        QTest::newRow("past the end of the text") << Ranges {{500, 501}, {500, 499}} << 0 << QList<int> {};
    }

    void icons()
    {
        QFETCH(Ranges, ranges);
        QFETCH(int, scroll);
        QFETCH(QList<int>, withIcons);
        const auto viewer = shownViewer(numbered(300).join(u'\n'), numbered(300).join(u'\n'));
        QVERIFY(viewer);
        QScrivane *editor = viewer->_baseScrivane;
        DiffMendrail *panel = viewer->_baseApplyPanel;
        // Twenty rows fill the view exactly.
        const qreal rowHeight = editor->blockBoundingRect(editor->document()->findBlockByNumber(10)).height();
        QCOMPARE(rowHeight, qreal(qRound(rowHeight)));
        viewer->resize(viewer->width(),
                       viewer->height() - editor->viewport()->height() + 20 * int(rowHeight));
        QCoreApplication::processEvents();
        QCOMPARE(editor->viewport()->height(), 20 * int(rowHeight));
        viewer->_syncScrollAction->setChecked(false);
        editor->verticalScrollBar()->setValue(scroll);
        QCoreApplication::processEvents();

        for (const auto &[start, end] : ranges)
            viewer->_comparison.append(baseRange(start, end));
        (void)panel->grab();
        QList<int> shown;
        const int m = editor->fontMetrics().height();
        QCOMPARE(panel->width(), m + 2 * Q_MARGIN_SMALL);
        for (const DiffMendrail::ButtonBox &box : std::as_const(panel->_buttonBoxes)) {
            const auto index
                = int(std::find(ranges.cbegin(), ranges.cend(),
                                std::pair(box.bulk.baseStartBlockNumber, box.bulk.baseEndBlockNumber))
                      - ranges.cbegin());
            shown << index;
            const qreal top = std::max(0.0, blockTop(editor, ranges.at(index).first));
            QCOMPARE(box.rect, QRectF(Q_MARGIN_SMALL, top, m, m));
        }
        QCOMPARE(shown, withIcons);
    }

    // A left click on an icon patches the block through the viewer, in one undo step.
    void click_patches()
    {
        const auto viewer = paintedViewer();
        QVERIFY(viewer);
        DiffMendrail *panel = viewer->_baseApplyPanel;
        QTextDocumentEx *target = viewer->targetDocument();
        QSignalSpy spy(panel, &DiffMendrail::patchRequested);
        QVERIFY(!target->isUndoAvailable());

        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->_buttonBoxes.at(1).rect.center().toPoint());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QDiffBulk>(), viewer->comparison().at(1));
        QCOMPARE(target->findBlockByNumber(21).text(), QStringLiteral("line 22"));
        QCOMPARE(target->blockCount(), 40);
        viewer->_targetScrivane->undo();
        QCOMPARE(target->rawPlainText(), targetText());
        QVERIFY(!target->isUndoAvailable());

        viewer->refresh();
        QCoreApplication::processEvents();
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->_buttonBoxes.at(0).rect.center().toPoint());
        QCOMPARE(target->findBlockByNumber(10).text(), QStringLiteral("line 11"));
    }

    // Right and middle presses, and any press under "No Highlight" (also where icons
    // were drawn before), emit nothing; nor does "No Highlight" show the hand.
    void click_emitsNothing_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("right") << Qt::RightButton << true;
        QTest::newRow("middle") << Qt::MiddleButton << true;
        QTest::newRow("left, no highlight") << Qt::LeftButton << false;
    }

    void click_emitsNothing()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, highlighted);
        const auto viewer = paintedViewer();
        QVERIFY(viewer);
        DiffMendrail *panel = viewer->_baseApplyPanel;
        const QPointF icon = panel->_buttonBoxes.at(0).rect.center();
        if (!highlighted) {
            viewer->setHighlightMode(QDiffHighlightMode::NONE);
            QCoreApplication::processEvents();
            QCOMPARE(panel->_buttonBoxes.size(), 2);
        }
        QSignalSpy spy(panel, &DiffMendrail::patchRequested);
        sendMouse(panel, QEvent::MouseMove, icon);
        QCOMPARE(topShape(), highlighted ? std::optional(Qt::PointingHandCursor) : std::nullopt);
        QTest::mouseClick(panel, button, {}, icon.toPoint());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(viewer->targetDocument()->rawPlainText(), targetText());
    }

    // A click after the comparison changed and before the next paint names the block
    // that was shown, which the viewer then refuses: neither the block now at that
    // place in the list nor an index past its end is patched.
    void click_staleIcon()
    {
        const auto viewer = paintedViewer();
        QVERIFY(viewer);
        DiffMendrail *panel = viewer->_baseApplyPanel;
        QTextDocumentEx *target = viewer->targetDocument();
        const QPoint first = panel->_buttonBoxes.at(0).rect.center().toPoint();
        const QPoint second = panel->_buttonBoxes.at(1).rect.center().toPoint();

        QVERIFY(viewer->patch(viewer->comparison().at(0)));
        viewer->refresh();
        QCOMPARE(viewer->comparison().size(), 1);
        const QString patched = target->rawPlainText();
        QSignalSpy spy(panel, &DiffMendrail::patchRequested);

        QTest::mouseClick(panel, Qt::LeftButton, {}, first);
        QTest::mouseClick(panel, Qt::LeftButton, {}, second);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(target->rawPlainText(), patched);

        QCoreApplication::processEvents();
        QCOMPARE(panel->_buttonBoxes.size(), 1);
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->_buttonBoxes.at(0).rect.center().toPoint());
        QCOMPARE(target->rawPlainText(), numbered(40).join(u'\n'));
    }

    // The host's busy cursor survives moves over the margin; the margin's own hand
    // goes when the pointer moves off the icons, leaves, or the margin is uninstalled.
    void cursor_ownHandOnly()
    {
        const auto viewer = paintedViewer();
        QVERIFY(viewer);
        DiffMendrail *panel = viewer->_baseApplyPanel;
        const QPointF on = panel->_buttonBoxes.at(0).rect.center();
        const QPointF off = on + QPointF(0, 3 * panel->_buttonBoxes.at(0).rect.height());
        checkOwnHandOnly(panel, on, off,
                         [&] { viewer->_baseScrivane->uninstallExtension(DiffPatchBasePanel::A_NAME); });
    }
};

QTEST_MAIN(TestMendrail)
#include "tst_mendrail.moc"
