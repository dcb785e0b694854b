/*
 * Drives a viewer of two editors, a read-only base and an editable target with a Divider between
 * them, through public calls, private members and simulated input. A text change starts the
 * single-shot throttle timer; a comparison follows it and comparisonChanged is sent, so tests wait
 * until none is pending or call refresh() to compare at once. Looks are checked against a second
 * viewer built fresh under the same conditions, with scroll bars and caret first brought to a
 * known state. Theme, style sheet and pointer belong to the whole process and are put back around
 * each test.
 */
#include "varnel/widgets/pariscope/pariscope.h"

#include "../themeswitch.h"
#include "pariscopetesting.h"
#include "restingpointer.h"
#include "testlimits.h"
#include "varnel/errors.h"
#include "varnel/gui/action.h"
#include "varnel/gui/lingua_setup.h"
#include "varnel/widgets/dropchoice.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/pariscope/divider.h"
#include "varnel/widgets/pariscope/extensions/countgutter.h"
#include "varnel/widgets/pariscope/extensions/decorator.h"
#include "varnel/widgets/pariscope/extensions/mendrail.h"
#include "varnel/widgets/pariscope/extensions/pleatbar.h"
#include "varnel/widgets/scrollbar.h"
#include "varnel/widgets/toolbar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QWidgetAction>

#include <algorithm>

using namespace varnel;
using namespace pariscopetesting;

namespace {

// The names are sorted, so a comparison doesn't depend on the order in which the extensions were
// installed; the expected list has to be sorted as well.
QStringList extensionNames(const QScrivane *editor)
{
    QStringList names;
    for (const QCodeExtension *extension : editor->extensions())
        names << extension->extensionName();
    names.sort();
    return names;
}

// What a font decides in an editor: its margins, the viewport and the fonts and
// places of its extensions.
QStringList fontFigures(const QScrivane *editor)
{
    const QMargins m = editor->viewportMargins();
    const QRect v = editor->viewport()->geometry();
    // Figures are kept as text so that two editors compare with one QCOMPARE, which on failure
    // reports the first entry that differs.
    QStringList figures {QStringLiteral("margins %1 %2 %3 %4, viewport %5,%6 %7x%8")
                             .arg(m.left())
                             .arg(m.top())
                             .arg(m.right())
                             .arg(m.bottom())
                             .arg(v.x())
                             .arg(v.y())
                             .arg(v.width())
                             .arg(v.height())};
    // The order of the extensions is kept, unlike in extensionNames: two editors match only if the
    // same extensions stand in the same order with equal fonts and places.
    for (const QCodeExtension *extension : editor->extensions()) {
        const QRect g = extension->geometry();
        figures << QStringLiteral("%1 %2 %3,%4 %5x%6")
                       .arg(extension->extensionName(), extension->font().key())
                       .arg(g.x())
                       .arg(g.y())
                       .arg(g.width())
                       .arg(g.height());
    }
    return figures;
}

// True once both overlay bars are hidden. A bar still fading would show up in a grabbed image and
// make two equal editors look different.
bool overlayBarsHidden(const QScrivane *editor)
{
    return !editor->_scrollDelegate->verticalScrollBar()->isVisible()
        && !editor->_scrollDelegate->horizontalScrollBar()->isVisible();
}

// The viewer as the active window, its overlay scroll bars faded and its carets just
// shown, as a fresh viewer's: the bars fade on a timer of their own, and the editors'
// caret blinks on another, whatever the platform's flash time. Null if the window
// never becomes active or the bars stay.
QImage settledImage(QPariscope *viewer)
{
    // Activation comes first, as the focus and the caret depend on the active window, and two
    // grabs are comparable only if both were taken in that state.
    viewer->activateWindow();
    if (!QTest::qWaitForWindowActive(viewer, testlimits::waitMs))
        return {};
    const QList<QScrivane *> editors = {viewer->_baseScrivane, viewer->_targetScrivane};
    const auto faded = [&editors] { return std::all_of(editors.begin(), editors.end(), overlayBarsHidden); };
    // The wait runs the event loop, which lets the fade timers fire. It also lets the caret blink,
    // so the caret is reset after this wait and not before it.
    if (!QTest::qWaitFor(faded, testlimits::waitMs))
        return {};
    // No event runs until the grab has painted: the blink cannot turn the caret off.
    for (QScrivane *editor : editors)
        editor->_resetCursorBlink();
    return viewer->grab().toImage();
}

} // namespace

class TestPariscope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tests here move the pointer: each starts with it off every window again.
    void init() { restingpointer::park(); }

    // Qt Test calls this after each test function and each data row, also after a failed one, so a
    // style sheet or dark theme left by one row can't colour the next.
    void cleanup()
    {
        qApp->setStyleSheet(QString());
        QTheme::instance()->setDark(false);
    }

    void themeSwitchWhileShown_data()
    {
        QTest::addColumn<bool>("collapsed"); // "Collapse Unchanged" on
        QTest::addColumn<QStringList>("before"); // theme steps before the viewer is made
        QTest::addColumn<QStringList>("after"); // and while it is shown
        // Crosses both fold states with each theme switch: the row's name joins the two, as in
        // "collapsed, " followed by the name of the switch.
        for (const bool collapsed : {false, true}) {
            for (const auto &[name, before, after] : themeSwitches()) {
                QTest::addRow("%s, %s", collapsed ? "collapsed" : "expanded", name)
                    << collapsed << before << after;
            }
        }
    }

    // A theme switch while the viewer is shown ends as a viewer made under the new
    // theme: the fold chevrons, the patch markers and the tool bar's icons in the new
    // theme's colours, on screen too.
    void themeSwitchWhileShown()
    {
        QFETCH(bool, collapsed);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        const QString base = numbered(30).join(u'\n');
        const QString target = changedAt(30, {3, 20});
        // Used for the viewer under test and for the fresh one, so that both go through the same
        // steps. It gives null if the viewer could not be shown, which the caller verifies.
        const auto show = [&]() -> std::unique_ptr<QPariscope> {
            auto viewer = shownViewer(base, target);
            if (viewer)
                viewer->_foldAllAction->setChecked(collapsed);
            return viewer;
        };

        // The order carries the test: these steps run before the viewer exists, the later ones
        // while it is shown, and the fresh viewer is made after both, so it knows just the final
        // theme.
        runThemeSteps(before);
        const std::unique_ptr<QPariscope> viewer = show();
        QVERIFY(viewer);
        // Settled first: what the comparison and the decorations still paint would
        // repaint the margins by chance.
        QVERIFY(showsWhatItPaints(viewer.get()));
        QCoreApplication::processEvents();
        runThemeSteps(after);
        QVERIFY(showsWhatItPaints(viewer.get()));
        const QImage image = settledImage(viewer.get());
        // A null image means that the window never became active or the bars stayed. Since this
        // one is known to be valid, a null image from the fresh viewer fails the comparison below
        // instead of matching it.
        QVERIFY(!image.isNull());

        const std::unique_ptr<QPariscope> fresh = show();
        QVERIFY(fresh);
        QCOMPARE(image, settledImage(fresh.get()));
    }

    void construction_state()
    {
        QPariscope viewer;
        // The spies start after construction and watch this viewer alone. Their counts, read at
        // the end, show that nothing in between made it announce a comparison or a mode, the
        // refresh of the second viewer included.
        QSignalSpy compared(&viewer, &QPariscope::comparisonChanged);
        QSignalSpy moded(&viewer, &QPariscope::highlightModeChanged);
        QVERIFY(viewer.comparison().isEmpty());
        QCOMPARE(viewer.highlightMode(), QDiffHighlightMode::LineOnly);
        QVERIFY(!viewer._foldAllAction->isChecked());
        QVERIFY(viewer._foldAllAction->isCheckable());
        QVERIFY(viewer._syncScrollAction->isChecked());
        QVERIFY(!viewer._prevAction->isCheckable());
        QVERIFY(viewer._baseLabel->text().isEmpty());
        QVERIFY(viewer._targetLabel->text().isEmpty());
        QVERIFY(viewer.baseDocument() != viewer.targetDocument());
        QVERIFY(viewer.toBasePlainText().isEmpty());
        QCOMPARE(viewer.scheme(), Q_DIFF_CODE_LIGHT);
        QCOMPARE(viewer._baseScrivane->scheme(), Q_DIFF_CODE_LIGHT);
        QCOMPARE(viewer._targetScrivane->scheme(), Q_DIFF_CODE_LIGHT);
        QCOMPARE(viewer.font(), viewer._baseScrivane->font());
        QVERIFY(!viewer._throttleTimer->isActive());
        QVERIFY(viewer._throttleTimer->isSingleShot());
        // A single shot of 40 ms that isn't running: an untouched viewer has no comparison
        // scheduled. The burst test relies on this interval for the gaps between its keys.
        QCOMPARE(viewer._throttleTimer->interval(), 40);
        QVERIFY(!viewer._syncingScroll);
        QCOMPARE(viewer._divider->parentWidget(), &viewer);
        // A height of -1 states no preference, so only the width of 40 counts. Index 1 in the
        // layout puts the Divider between the two editors.
        QCOMPARE(viewer._divider->sizeHint(), QSize(40, -1));
        QCOMPARE(viewer._editorLayout->indexOf(viewer._divider), 1);

        // Documents holding different texts: compared only once asked.
        QTextDocumentEx base;
        // Both documents are declared before the viewer that shows them, so they are destroyed
        // after it.
        QTextDocumentEx target;
        base.setPlainText(QStringLiteral("one\ntwo"));
        target.setPlainText(QStringLiteral("one\nthree"));
        QPariscope given(&base, PLAIN_TEXT_FEATURES, &target);
        QCOMPARE(given.baseDocument(), &base);
        QCOMPARE(given.targetDocument(), &target);
        QVERIFY(!given._throttleTimer->isActive());
        // Runs the events already posted; the empty comparison after it shows that construction
        // didn't queue one either. The explicit refresh then finds one difference, "two" against
        // "three".
        QCoreApplication::processEvents();
        QVERIFY(given.comparison().isEmpty());
        given.refresh();
        QCOMPARE(given.comparison().size(), 1);
        QCOMPARE(compared.count(), 0);
        QCOMPARE(moded.count(), 0);

        // A null second argument, where the viewer above was given PLAIN_TEXT_FEATURES, is refused
        // with a TypeError.
        QVERIFY_THROWS_EXCEPTION(TypeError, QPariscope(nullptr, nullptr));
    }

    void extensionLists()
    {
        QPariscope viewer;
        const QStringList general {QStringLiteral("code-decorator"), QStringLiteral("edge-lines"),
                                   QStringLiteral("hover"), QStringLiteral("symbol-link"),
                                   QStringLiteral("completer")};
        // Both sides share the general extensions and the wave lines and have their own decorator,
        // fold panel and line numbers. The patch panel is on the base alone, so the target's list
        // is one name shorter.
        QStringList base = general
            + QStringList {DiffDecoratorBase::A_NAME, DiffFoldBasePanel::A_NAME,
                           DiffLineNumbersBasePanel::A_NAME, DiffPatchBasePanel::A_NAME,
                           DiffFoldWaveLines::A_NAME};
        QStringList target = general
            + QStringList {DiffDecoratorTarget::A_NAME, DiffFoldTargetPanel::A_NAME,
                           DiffLineNumbersTargetPanel::A_NAME, DiffFoldWaveLines::A_NAME};
        base.sort();
        target.sort();
        QCOMPARE(extensionNames(viewer._baseScrivane), base);
        QCOMPARE(extensionNames(viewer._targetScrivane), target);
        QVERIFY(viewer._baseDecorator);
        QCOMPARE(viewer._baseDecorator->editor(), viewer._baseScrivane);
        QVERIFY(viewer._targetDecorator);
        QCOMPARE(viewer._targetDecorator->editor(), viewer._targetScrivane);
        QVERIFY(viewer._baseLineNumbers);
        QVERIFY(viewer._targetLineNumbers);
        QCOMPARE(viewer._baseApplyPanel->editor(), viewer._baseScrivane);
        QCOMPARE(viewer._basePleatbar->editor(), viewer._baseScrivane);
        QCOMPARE(viewer._baseFoldWaveLines->editor(), viewer._baseScrivane);
        QCOMPARE(viewer._targetPleatbar->editor(), viewer._targetScrivane);
        QCOMPARE(viewer._targetFoldWaveLines->editor(), viewer._targetScrivane);
        // Looks the extension up by name and expects null: nothing on the target side may offer to
        // apply a patch panel of the base.
        QVERIFY(!viewer._targetScrivane->extension(DiffMendrail::A_NAME));
        // The editor's own margins are not in the lists.
        QVERIFY(!viewer._baseScrivane->extension(LineNumbersPanel::A_NAME));
        QVERIFY(!viewer._targetScrivane->extension(QStringLiteral("fold-panel")));
    }

    // Typing in the target asks the host for proposals, and the host's answer shows;
    // the read-only base asks nothing.
    void completer()
    {
        const auto viewer = shownViewer(QStringLiteral("alpha\n"), QStringLiteral("alpha\n"));
        QVERIFY(viewer);
        QScrivane *target = viewer->_targetScrivane;
        QScrivane *base = viewer->_baseScrivane;
        QVERIFY(target->extension<CompleterExtension>());
        QVERIFY(base->extension<CompleterExtension>());
        QSignalSpy targetAsks(target, &QScrivane::completionRequested);
        QSignalSpy baseAsks(base, &QScrivane::completionRequested);
        // Plays the host, and has to be connected before the first key: it answers inside the
        // signal, so the items are there when keyClicks returns.
        connect(target, &QScrivane::completionRequested, target, [target] {
            target->setCompletionItems(
                {QCodeCompletionItemPtr::create(QStringLiteral("alphabet"), std::nullopt)});
        });
        target->setTextCursor(target->textCursor(QTextPoint {1, 0}));
        QTest::keyClicks(target, QStringLiteral("al"));
        QVERIFY(targetAsks.count() >= 1);
        CompleterPopover *popover = target->extension<CompleterExtension>()->_popover;
        QVERIFY(popover && popover->isVisible());
        // With the popup open, Return accepts the proposal: the typed "al" becomes "alphabet" and
        // no line break is added, as the text compared next shows.
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(viewer->toTargetPlainText(), QStringLiteral("alpha\nalphabet"));
        QTest::keyClicks(base, QStringLiteral("al"));
        QCOMPARE(baseAsks.count(), 0);
    }

    // An input method's candidate list follows the caret in both editors: each
    // tells it the rectangle of the caret it paints, in its own coordinates.
    void inputMethod_caretRectangle()
    {
        const auto viewer = shownViewer(QStringLiteral("alpha\nbeta\n"), QStringLiteral("alpha\ngamma\n"));
        QVERIFY(viewer);
        for (QScrivane *editor : {viewer->_baseScrivane, viewer->_targetScrivane}) {
            editor->setTextCursor(editor->textCursor(QTextPoint {1, 2}));
            const QRectF rect = editor->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
            QVERIFY2(rect.isValid(), qPrintable(QDebug::toString(rect)));
            const QRect caret = editor->cursorRect();
            // cursorRect is relative to the viewport, while the query answers in the editor's
            // coordinates, so the expected rectangle is moved by the viewport's position. Its
            // width is the caret's painted width, not that of cursorRect.
            QCOMPARE(rect.toRect(),
                     QRect(caret.left(), caret.top(), editor->_cursorWidth, caret.height())
                         .translated(editor->viewport()->pos()));
        }
    }

    void toolBar()
    {
        QPariscope viewer;
        const QList<::QAction *> actions = viewer._toolBar->actions();
        QCOMPARE(actions.size(), 5);
        QCOMPARE(actions.at(0), viewer._prevAction);
        QCOMPARE(actions.at(1), viewer._nextAction);
        QCOMPARE(actions.at(2), viewer._foldAllAction);
        QCOMPARE(actions.at(3), viewer._syncScrollAction);
        // A tool bar holds widgets through actions, so the combo box appears as a fifth action
        // whose default widget it is.
        auto *comboAction = qobject_cast<QWidgetAction *>(actions.at(4));
        QVERIFY(comboAction);
        QCOMPARE(comboAction->defaultWidget(), viewer._highlightModeCombo);
        QStringList texts;
        // Joins text and tool tip with a bar, so one comparison covers both for the first four
        // actions: "Next|Next Difference".
        for (int i = 0; i < 4; ++i)
            texts << actions.at(i)->text() + u'|' + actions.at(i)->toolTip();
        QCOMPARE(texts,
                 QStringList({QStringLiteral("Previous|Previous Difference"),
                              QStringLiteral("Next|Next Difference"),
                              QStringLiteral("Collapse Unchanged|Collapse Unchanged Fragments"),
                              QStringLiteral("Sync Scroll|Synchronize Scrolling")}));
        for (int i = 0; i < 4; ++i)
            QVERIFY(!actions.at(i)->icon().isNull());
        QCOMPARE(viewer._highlightModeCombo->count(), 3);
        QCOMPARE(viewer._highlightModeCombo->itemText(1), QStringLiteral("Highlight Characters"));
        // The mode travels as item data. Index 2 stands for NONE here and in the highlightMode
        // tests, so a new order of the items would have to be followed there.
        QCOMPARE(viewer._highlightModeCombo->itemData(2).value<QDiffHighlightMode>(),
                 QDiffHighlightMode::NONE);
    }

    void texts_translatedInTheViewersContext()
    {
        const std::unique_ptr<QTranslator> translator = varnelTranslator(QLocale(QStringLiteral("zh_CN")));
        QVERIFY(translator && !translator->isEmpty());
        // The translator is in place while the constructor runs and gone before the checks, and no
        // events are processed in between. The Chinese texts can thus only be those fetched during
        // construction.
        QCoreApplication::installTranslator(translator.get());
        QPariscope viewer;
        QCoreApplication::removeTranslator(translator.get());
        QCOMPARE(viewer._prevAction->text(), QStringLiteral("上一个"));
        QCOMPARE(viewer._syncScrollAction->toolTip(), QStringLiteral("同步滚动"));
        QCOMPARE(viewer._highlightModeCombo->itemText(2), QStringLiteral("不高亮"));
    }

    void readOnlyBaseAndScrollBars()
    {
        const auto viewer = shownViewer(QStringLiteral("base"), QStringLiteral("target"));
        QVERIFY(viewer);
        QTest::keyClicks(viewer->_baseScrivane, QStringLiteral("xy"));
        QCOMPARE(viewer->toBasePlainText(), QStringLiteral("base"));
        // The same keys as for the base show that the input itself works. The caret of a fresh
        // text is at its start, hence "xytarget".
        QTest::keyClicks(viewer->_targetScrivane, QStringLiteral("xy"));
        QCOMPARE(viewer->toTargetPlainText(), QStringLiteral("xytarget"));
        // Nor does an input method's commit change the base it compares against.
        QScrivane *base = viewer->_baseScrivane;
        // The caret is put in the middle of the word, so a commit that slipped through would split
        // it.
        base->setTextCursor(base->textCursor(2));
        QInputMethodEvent composing(QStringLiteral("nihao"), {});
        QCoreApplication::sendEvent(base, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("你好"));
        QCoreApplication::sendEvent(base, &commit);
        QCOMPARE(viewer->toBasePlainText(), QStringLiteral("base"));
        // An equal text alone could also come from an insertion that was undone again; an
        // unmodified document with no undo step rules that out.
        QVERIFY(!base->document()->isModified());
        QCOMPARE(base->document()->availableUndoSteps(), 0);
        QCOMPARE(viewer->_baseScrivane->_scrollDelegate->verticalEdge(), Qt::LeftEdge);
        QCOMPARE(viewer->_baseScrivane->_scrollDelegate->horizontalEdge(), Qt::BottomEdge);
        QCOMPARE(viewer->_targetScrivane->_scrollDelegate->verticalEdge(), Qt::RightEdge);
        QVERIFY(viewer->_baseScrivane->_scrollDelegate->isAutoHide());
    }

    // The vertical scroll bars stand on the row's outer edges, away from the Divider,
    // in either direction and after the direction changes.
    void verticalScrollBarsOnTheOuterEdges_data() { addDirections(); }

    void verticalScrollBarsOnTheOuterEdges()
    {
        QFETCH(Qt::LayoutDirection, direction);
        // Declared before the viewer, so the direction is set when the viewer is built and the
        // object outlives it.
        const ApplicationDirection applied(direction);
        const auto viewer = shownViewer(QStringLiteral("base"), QStringLiteral("target"));
        QVERIFY(viewer);
        // The expected edge follows from where an editor stands on the screen, not from the
        // direction: an editor left of the Divider needs its bar on the left edge. A mirrored row
        // puts the base on the right, and the rule still holds. A failed check leaves just this
        // lambda, not the test.
        const auto checkOuterEdges = [&viewer](const char *when) {
            const int dividerX = viewer->_divider->mapToGlobal(QPoint(0, 0)).x();
            for (QScrivane *editor : {viewer->_baseScrivane, viewer->_targetScrivane}) {
                const bool onLeft = editor->mapToGlobal(QPoint(0, 0)).x() < dividerX;
                const Qt::Edge edge = editor->_scrollDelegate->verticalEdge();
                QVERIFY2(edge == (onLeft ? Qt::LeftEdge : Qt::RightEdge),
                         qPrintable(QStringLiteral("%1, %2 editor on the %3: bar on the %4 edge")
                                        .arg(QLatin1String(when),
                                             editor == viewer->_baseScrivane ? u"base" : u"target",
                                             onLeft ? u"left" : u"right",
                                             edge == Qt::LeftEdge ? u"left" : u"right")));
                QCOMPARE(editor->_scrollDelegate->horizontalEdge(), Qt::BottomEdge);
                QVERIFY(editor->_scrollDelegate->isAutoHide());
            }
        };
        checkOuterEdges("shown");
        // Turns the row to the opposite direction; the events processed next let the layout move
        // the editors before their places are read again.
        viewer->setLayoutDirection(direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
        QCoreApplication::processEvents();
        checkOuterEdges("direction changed");
    }

    // Each change pushes the refresh back: a burst gives one comparison, 40 ms after
    // it. A gap of 40 ms or more (a stalled machine) may let one more through.
    void burstOfKeystrokes_oneRefresh()
    {
        QPariscope viewer;
        const std::shared_ptr<std::atomic<int>> comparisons = countComparisons(viewer);
        viewer.setBasePlainText(QStringLiteral("alpha\nbeta"));
        viewer.resize(600, 300);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer, testlimits::waitMs));
        // Setting the base text has already scheduled a comparison. It has to finish before the
        // counter goes back to 0, or it would be counted with the burst.
        QTRY_VERIFY_WITH_TIMEOUT(!viewer._comparisonPending(), testlimits::waitMs);
        *comparisons = 0;
        QSignalSpy compared(&viewer, &QPariscope::comparisonChanged);

        // A slow machine may let the timer run out between two keys: each time it
        // does, one comparison more may follow.
        int timeouts = 0;
        // Five keys about 10 ms apart, well within the 40 ms interval. The first has no gap before
        // it, so the timer is looked at only from the second key on, just before the key that
        // starts it again.
        for (int i = 0; i < 5; ++i) {
            if (i > 0) {
                QTest::qWait(10);
                if (!viewer._throttleTimer->isActive())
                    ++timeouts;
            }
            QTest::keyClick(viewer._targetScrivane, Qt::Key_A);
            QVERIFY(viewer._throttleTimer->isActive());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!viewer._comparisonPending(), testlimits::waitMs);
        // With no timeouts exactly one comparison is allowed; if the timer ran out in two of the
        // gaps, one to three are.
        QVERIFY2(*comparisons >= 1 && *comparisons <= 1 + timeouts,
                 qPrintable(QString::number(*comparisons)));
        QCOMPARE(viewer.toTargetPlainText(), QStringLiteral("aaaaa"));
        // The base "alpha\nbeta" and the typed "aaaaa" have no line in common, so the whole text
        // is a single difference.
        QCOMPARE(viewer.comparison().size(), 1);
        QVERIFY(compared.count() >= 1);
    }

    void highlightMode_announcedOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("emits");
        // The numbers are indexes in the combo box, and emits is 0 or 1. Choosing the mode already
        // shown, by menu or by setter, has to stay silent.
        QTest::newRow("menu: no highlight") << "menu" << 0 << 2 << 1;
        QTest::newRow("menu: the current item") << "menu" << 1 << 1 << 0;
        QTest::newRow("key down") << "key" << 0 << 1 << 1;
        QTest::newRow("setter: another mode") << "setter" << 0 << 2 << 1;
        QTest::newRow("setter: the mode shown") << "setter" << 1 << 1 << 0;
    }

    void highlightMode_announcedOnce()
    {
        QFETCH(QString, how);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, emits);
        const auto viewer = shownViewer(QStringLiteral("a"), QStringLiteral("b"));
        QVERIFY(viewer);
        QDropchoiceEx *combo = viewer->_highlightModeCombo;
        // The starting item is set before the spy exists, so a signal caused by this step isn't
        // counted.
        combo->setCurrentIndex(from);
        QSignalSpy spy(viewer.get(), &QPariscope::highlightModeChanged);
        const auto mode = [combo](int index) { return combo->itemData(index).value<QDiffHighlightMode>(); };
        if (how == "menu") {
            combo->showPopup();
            // Triggers the entry directly, so the test doesn't depend on where the popup's items
            // lie on the screen.
            static_cast<QMenu *>(combo->popupMenu())->actions().at(to)->trigger();
        } else if (how == "key") {
            QTest::keyClick(combo, Qt::Key_Down);
        } else {
            viewer->setHighlightMode(mode(to));
        }
        QCOMPARE(combo->currentIndex(), to);
        QCOMPARE(viewer->highlightMode(), mode(to));
        QCOMPARE(spy.count(), emits);
        // With no signal expected the spy is empty, and reading its first entry would go out of
        // range.
        if (emits)
            QCOMPARE(spy.at(0).at(0).value<QDiffHighlightMode>(), mode(to));
    }

    void highlightMode_unknownValueRefused()
    {
        QPariscope viewer;
        QSignalSpy spy(&viewer, &QPariscope::highlightModeChanged);
        // The cast makes a value that names none of the modes. The setter has to throw before it
        // changes anything: the mode stays LineOnly and no signal is sent.
        QVERIFY_THROWS_EXCEPTION(ValueError, viewer.setHighlightMode(QDiffHighlightMode(7)));
        QCOMPARE(viewer.highlightMode(), QDiffHighlightMode::LineOnly);
        QCOMPARE(spy.count(), 0);
    }

    void actions_reachTheirHandlers()
    {
        // The target gains a line before and a line after the ten shared ones, which gives two
        // differences: the first at block 0, the second at the end of block 10.
        const auto viewer
            = shownViewer(numbered(10).join(u'\n'),
                          QStringLiteral("new\n") + numbered(10).join(u'\n') + QStringLiteral("\nend"));
        QVERIFY(viewer);
        QCOMPARE(viewer->comparison().size(), 2);
        // The caret starts in block 0, at the first difference, so Next goes on to the second.
        // From there Next wraps round to the first, and Previous wraps back to the last.
        viewer->_nextAction->trigger();
        QCOMPARE(viewer->_targetScrivane->textCursor().blockNumber(),
                 10); // the addition starts at the end of line 10
        viewer->_nextAction->trigger();
        QCOMPARE(viewer->_targetScrivane->textCursor().blockNumber(), 0);
        viewer->_prevAction->trigger();
        QCOMPARE(viewer->_targetScrivane->textCursor().blockNumber(),
                 10); // the addition starts at the end of line 10
        viewer->_syncScrollAction->toggle(); // reaches nothing but the state
        QVERIFY(!viewer->_syncScrollAction->isChecked());
    }

    void deletion_withAFoldMarginMovedUnderThePointer_data()
    {
        QTest::addColumn<bool>("fromComparisonChanged");
        QTest::newRow("at once") << false;
        QTest::newRow("deleteLater from comparisonChanged") << true;
    }

    // The pointer last moved over the target's line numbers; dragging the Divider
    // puts the base's fold margin under it with no move. While the viewer deletes the
    // target, Qt tells the fold margin that the pointer entered it, and the margin's
    // repaint at once paints the window, the target's own panels included.
    void deletion_withAFoldMarginMovedUnderThePointer()
    {
        QFETCH(bool, fromComparisonChanged);
        auto viewer = shownViewer(changedAt(30, {10, 20}), changedAt(30, {12}));
        QVERIFY(viewer);
        QWidget *numbers = viewer->_targetLineNumbers;
        QTest::mouseMove(numbers, numbers->rect().center());
        QWidget *fold = viewer->_basePleatbar;
        // How far the fold margin's centre is from the pointer: with the pointer at x = 700 and
        // the centre at 420, the Divider has to be dragged 280 pixels to the right. A negative
        // distance drags to the left.
        const int distance = QCursor::pos().x() - fold->mapToGlobal(fold->rect().center()).x();
        Divider *divider = viewer->_divider;
        const QPoint grip = divider->rect().center();
        QTest::mousePress(divider, Qt::LeftButton, {}, grip);
        QTest::mouseMove(divider, grip + QPoint(distance, 0));
        QTest::mouseRelease(divider, Qt::LeftButton, {}, grip + QPoint(distance, 0));
        QApplication::processEvents();
        // Confirms the set-up: if the margin were not under the pointer now, deleting the viewer
        // would not produce the enter event in question.
        QCOMPARE(QApplication::widgetAt(QCursor::pos()), fold);

        if (!fromComparisonChanged) {
            // Deletes the viewer in this call. Nothing is compared afterwards; the row passes if
            // the deletion gets through.
            viewer.reset();
            return;
        }
        const QPointer<QPariscope> guard = viewer.get();
        // deleteLater only posts the deletion, so the viewer outlives its own signal and goes when
        // the event loop runs again. The new target text starts the comparison that sends the
        // signal.
        connect(viewer.get(), &QPariscope::comparisonChanged, viewer.get(), &QObject::deleteLater);
        viewer->setTargetPlainText(changedAt(30, {14}));
        // The posted deletion now owns the viewer. Without the release the smart pointer would
        // delete it a second time; the guard turns null once it is gone.
        viewer.release();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), testlimits::waitMs);
    }

    void font_reachesTheEditorsAsTwoPlainTextEdits_data()
    {
        QTest::addColumn<QString>("whose");
        QTest::addColumn<bool>("whileShown");
        QTest::newRow("the parent's, built under it") << "parent" << false;
        QTest::newRow("the parent's, changed while shown") << "parent" << true;
        QTest::newRow("the viewer's as a QWidget's, changed while shown") << "widget" << true;
        QTest::newRow("the viewer's own setFont, changed while shown") << "viewer" << true;
    }

    // A font set on the viewer or its parent reaches the two editors as it reaches
    // two QPlainTextEdits in the viewer's place; the editors then look as those of a
    // fresh viewer built with that font.
    void font_reachesTheEditorsAsTwoPlainTextEdits()
    {
        QFETCH(QString, whose);
        QFETCH(bool, whileShown);
        const QString base = numbered(60).join(u'\n');
        const QString target = changedAt(60, {5, 30});
        // Family and size differ from the application's font, so an editor that missed the change
        // keeps figures that can be told apart.
        QFont changed = QApplication::font();
        changed.setFamily(QStringLiteral("DejaVu Serif"));
        changed.setPointSize(16);
        // The same host code for the viewer and for a widget of two QPlainTextEdits;
        // the parent's font before they are built, where they are not yet.
        const bool fromParent = whose == QLatin1String("parent");
        const auto setViewerFont = [&](QPariscope &viewer, QWidget &inPlace) {
            if (whose == QLatin1String("widget"))
                static_cast<QWidget &>(viewer).setFont(changed);
            else
                viewer.setFont(changed);
            inPlace.setFont(changed);
        };
        const auto show = [&](QWidget &holder, QPariscope *viewer) {
            viewer->setBaseLabel(QStringLiteral("old.py"));
            viewer->setTargetLabel(QStringLiteral("new.py"));
            viewer->setBasePlainText(base);
            viewer->setTargetPlainText(target);
            viewer->setGeometry(0, 0, 900, 400);
            holder.resize(900, 500);
            holder.show();
            if (!QTest::qWaitForWindowExposed(&holder, testlimits::waitMs))
                return false;
            // Drops the pending comparison and makes it at once, so both viewers are compared at
            // the same point, after being shown and without waiting for the timer.
            viewer->_throttleTimer->stop();
            viewer->refresh();
            return true;
        };

        QWidget holder;
        auto *inPlace = new QWidget(&holder);
        // The viewer takes the upper 400 rows and this widget the 100 below, so neither covers the
        // other in the holder's 500.
        inPlace->setGeometry(0, 400, 900, 100);
        // Only the first row comes here. The font is set while the holder is still empty of
        // editors, so they meet it while being built and not as a change.
        if (!whileShown)
            holder.setFont(changed);
        auto *viewer = new QPariscope(nullptr, PLAIN_TEXT_FEATURES, nullptr, PLAIN_TEXT_FEATURES, &holder);
        auto *plainBase = new QPlainTextEdit(inPlace);
        auto *plainTarget = new QPlainTextEdit(inPlace);
        QVERIFY(show(holder, viewer));
        if (whileShown) {
            if (fromParent)
                holder.setFont(changed);
            else
                setViewerFont(*viewer, *inPlace);
            // Delivers just the posted layout requests, so the geometry is up to date without
            // letting timers or other events run.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // the captions' new height
        }
        const std::pair<QScrivane *, QPlainTextEdit *> pairs[]
            = {{viewer->_baseScrivane, plainBase}, {viewer->_targetScrivane, plainTarget}};
        for (const auto &[editor, plain] : pairs) {
            // Both fonts matter: a text edit passes its font on to its document, and the
            // document's default font decides how the text is laid out.
            QCOMPARE(editor->font().toString(), plain->font().toString());
            QCOMPARE(editor->document()->defaultFont().toString(),
                     plain->document()->defaultFont().toString());
        }

        // The fresh viewer has its font before it is first shown, from its parent or by the same
        // setter. The second widget only fills the setter's other parameter and isn't compared.
        QWidget freshHolder;
        QWidget freshInPlace;
        if (fromParent)
            freshHolder.setFont(changed);
        auto *fresh
            = new QPariscope(nullptr, PLAIN_TEXT_FEATURES, nullptr, PLAIN_TEXT_FEATURES, &freshHolder);
        if (!fromParent)
            setViewerFont(*fresh, freshInPlace);
        QVERIFY(show(freshHolder, fresh));
        const std::pair<QScrivane *, QScrivane *> editors[] = {
            {viewer->_baseScrivane, fresh->_baseScrivane}, {viewer->_targetScrivane, fresh->_targetScrivane}};
        for (const auto &[editor, freshEditor] : editors) {
            QCOMPARE(editor->font().toString(), freshEditor->font().toString());
            QCOMPARE(editor->document()->defaultFont().toString(),
                     freshEditor->document()->defaultFont().toString());
            QCOMPARE(fontFigures(editor), fontFigures(freshEditor));
            // The scroll bars shown while scrolling fade on a timer of their own, and
            // the caret blinks on another.
            QTRY_VERIFY_WITH_TIMEOUT(overlayBarsHidden(editor) && overlayBarsHidden(freshEditor),
                                     testlimits::waitMs);
            // Set after the wait, which ran the event loop and may have left the two carets in
            // different phases. No event runs before the grabs, so both editors are painted with a
            // caret.
            editor->_cursorVisible = freshEditor->_cursorVisible = true;
            QCOMPARE(editor->grab().toImage(), freshEditor->grab().toImage());
        }
    }

    void settings()
    {
        const auto viewer = shownViewer(QStringLiteral("a"), QStringLiteral("a"));
        QVERIFY(viewer);
        viewer->setBaseLabel(QStringLiteral("old.py"));
        viewer->setTargetLabel(QStringLiteral("new.py"));
        QCOMPARE(viewer->_baseLabel->text(), QStringLiteral("old.py"));
        QCOMPARE(viewer->_targetLabel->text(), QStringLiteral("new.py"));

        viewer->setScheme(Q_DIFF_CODE_DARK);
        QCOMPARE(viewer->scheme(), Q_DIFF_CODE_DARK);
        QCOMPARE(viewer->_baseScrivane->scheme(), Q_DIFF_CODE_DARK);
        QCOMPARE(viewer->_targetScrivane->scheme(), Q_DIFF_CODE_DARK);

        // Kept for the check further down: the viewer's setFont reaches both editors but leaves
        // the captions as they were.
        const QFont captionFont = viewer->_baseLabel->font();
        QFont font = viewer->font();
        font.setPointSize(font.pointSize() + 5);
        viewer->setFont(font);
        QCOMPARE(viewer->font(), font);
        QCOMPARE(viewer->_baseScrivane->font(), font);
        QCOMPARE(viewer->_targetScrivane->font(), font);
        QCOMPARE(viewer->_baseLabel->font(), captionFont);

        // The read-only base takes a new text, compared after the timer.
        QSignalSpy compared(viewer.get(), &QPariscope::comparisonChanged);
        viewer->setBasePlainText(QStringLiteral("b"));
        QCOMPARE(viewer->toBasePlainText(), QStringLiteral("b"));
        // The text is already replaced here, but its comparison is still to come; the spy's count
        // of exactly 1 shows that one change is announced once.
        QVERIFY(viewer->_throttleTimer->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(compared.count(), 1, testlimits::waitMs);
        QCOMPARE(viewer->comparison().size(), 1);

        // A new document is shown and nothing else moves until the next refresh.
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("a"));
        viewer->setBaseDocument(&document);
        QCOMPARE(viewer->baseDocument(), &document);
        // The result still describes the old text "b", although both sides now read "a". The
        // refresh then finds no difference.
        QCOMPARE(viewer->comparison().size(), 1);
        viewer->refresh();
        QVERIFY(viewer->comparison().isEmpty());
        // The local document is declared after the viewer and so is destroyed before it. The
        // editor gets a document of its own first, so that it is never left showing one that is
        // gone.
        viewer->setBaseDocument(new QTextDocumentEx(viewer->_baseScrivane));
    }
};

// Supplies a main function with a QApplication, which the widgets need, and runs the slots in the
// order of their declaration.
QTEST_MAIN(TestPariscope)
#include "tst_pariscope.moc"
