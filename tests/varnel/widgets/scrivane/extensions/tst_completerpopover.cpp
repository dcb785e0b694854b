/*
 * Checks the completion pop-over by itself, without an editor or a host: its window flags, fonts,
 * row moves, double clicks, accessible names and resizing. Items go into a CompletionListModel,
 * which the pop-over borrows and shows through a proxy of its own that filters and orders them by
 * the filter word. Row numbers in these tests are therefore the proxy's unless a test speaks of
 * the host's list. Tests that depend on laid-out rows or on final fonts show the pop-over and wait
 * until it is exposed first.
 */
#include "completertesting.h"

#include "restingpointer.h"
#include "testlimits.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/rollglance.h"
#include "varnel/widgets/scrivane/extensions/completer.h"

#include <QAccessible>
#include <QLayout>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace varnel;

using completertesting::doubleClick;
using completertesting::itemsOf;

namespace {

// A pop-over over a list model of its own, as the extension lends one.
struct Fixture
{
    // The model is attached while still empty and filled afterwards, so the rows reach the
    // pop-over through the model's own change signals; the word is set last, over rows already
    // there.
    explicit Fixture(const QStringList &labels, const QString &word = QString())
    {
        popover.setSourceModel(&model);
        model.setItems(itemsOf(labels));
        popover.setFilterWord(word);
    }

    // Gives -1 when no row is current, which is also how the data tables write it.
    int currentRow() const
    {
        const QModelIndex current = popover._listView->currentIndex();
        return current.isValid() ? current.row() : -1;
    }

    // Declared before the pop-over, so it is destroyed after it and the borrowed model outlives
    // its borrower.
    CompletionListModel model;
    CompleterPopover popover;
};

} // namespace

class TestCompleterPopover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tests here move the pointer: each starts with it off every window again.
    void init() { restingpointer::park(); }

    void construction_flagsAndContent()
    {
        // The owner is declared first, so the pop-over is destroyed before it and the parent never
        // tries to delete a child that lives on the stack.
        QWidget owner;
        CompleterPopover popover(&owner);
        QCOMPARE(popover.parent(), &owner);
        QVERIFY(popover.isHidden());
        // A tool-tip window, not a tool window: Wayland shows a tool window as a window of
        // its own that the compositor places and gives the keyboard, and a tool-tip window
        // as a pop-up of the editor's window that never takes the keyboard, as on X11.
        QCOMPARE(popover.windowFlags(),
                 Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                     | Qt::WindowDoesNotAcceptFocus);
        QVERIFY(popover.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(popover.testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(popover._listView->parentWidget(), popover._container);
        QCOMPARE(popover._container->layout()->contentsMargins(),
                 QMargins(Q_MARGIN_MEDIUM, Q_MARGIN_MEDIUM, Q_MARGIN_MEDIUM, Q_MARGIN_MEDIUM));
        QCOMPARE(popover._listView->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(popover._listView->model(), popover._model.get());
        // The pop-over holds the proxy through a smart pointer; a QObject parent would be a second
        // owner.
        QVERIFY(!popover._model->parent());
        // Until a model is lent the proxy has no source, and the questions about the selection
        // must still have an answer.
        QVERIFY(!popover._model->sourceModel());
        QVERIFY(!popover.hasSelection() && !popover.selectedItem());
        QCOMPARE(popover.filterWord(), QString());
        QCOMPARE(popover._resizeMargin, 6);

        popover.setFont(QFont(QStringLiteral("Monospace"), 15));
        QCOMPARE(popover.font().pointSize(), 15);
        QCOMPARE(popover._listView->font().pointSize(), 15);
        // The pop-over reports the new size and the list has it, but the pop-over is not marked as
        // a widget with a font set on itself.
        QVERIFY(!popover.testAttribute(Qt::WA_SetFont));
    }

    // The sheets decide how Qt passes fonts on to child widgets, so the same font change is run
    // once without a sheet, once under one and once with the sheet applied again while the
    // pop-over shows.
    void setFont_endsAsFresh_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("sheetAgain");
        QTest::newRow("no sheet") << QString() << false;
        // Qt hands a font set on a widget under an application sheet on to none of its
        // children.
        QTest::newRow("application sheet") << QStringLiteral("QToolTip { }") << false;
        // Newer Qt versions then set the list's first font on its viewport, as a host
        // sets one, which kept it there.
        QTest::newRow("application sheet, applied again before") << QStringLiteral("QToolTip { }") << true;
    }

    // Every widget in the list ends with the font it has in a pop-over given the font
    // before it was shown.
    void setFont_endsAsFresh()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, sheetAgain);
        qApp->setStyleSheet(sheet);
        // A failed check returns from the function early, and the sheet belongs to the whole
        // application; the guard clears it either way, so later tests start without one.
        const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        const QFont font(QStringLiteral("Serif"), 15);
        const QStringList labels = {QStringLiteral("format"), QStringLiteral("for_each")};
        Fixture live(labels);
        // This first font differs from the final one in family and size, so any widget that keeps
        // it is found below.
        live.popover.setFont(QFont(QStringLiteral("Sans Serif"), 9));
        live.popover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&live.popover, testlimits::waitMs));
        // The added space makes the string differ while its rules stay the same, so only the act
        // of applying it again is tested.
        if (sheetAgain)
            qApp->setStyleSheet(sheet + u' ');
        live.popover.setFont(font);

        // The reference has the same labels and the same sheet, but gets its only font before it
        // is shown.
        Fixture fresh(labels);
        fresh.popover.setFont(font);
        fresh.popover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh.popover, testlimits::waitMs));
        QCOMPARE(live.popover._listView->font(), font);
        // The search goes through all levels, so the viewport and the other inner widgets are
        // compared as well. Both lists are built alike, which lets the widgets be paired by
        // position.
        const QList<QWidget *> liveInner = live.popover._listView->findChildren<QWidget *>();
        const QList<QWidget *> freshInner = fresh.popover._listView->findChildren<QWidget *>();
        // Checked first, because the loop uses the same index in both lists.
        QCOMPARE(liveInner.size(), freshInner.size());
        for (qsizetype i = 0; i < liveInner.size(); ++i) {
            QVERIFY2(liveInner.at(i)->font() == freshInner.at(i)->font(),
                     qPrintable(QString::fromLatin1(liveInner.at(i)->metaObject()->className()) + u' '
                                + liveInner.at(i)->objectName()));
        }
    }

    void candidatesAndMoves_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("word");
        // The row made current before the move, with -1 for none; "row" below is the one expected
        // after it.
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("move");
        QTest::addColumn<bool>("candidates");
        QTest::addColumn<int>("row");

        const QStringList three = {QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("abcd")};
        const QStringList foo = {QStringLiteral("foo")};
        for (const char *move : {"first", "next", "prev"}) {
            QTest::addRow("no rows, %s", move) << QStringList() << "" << -1 << move << false << -1;
            // A single row that equals the word has nothing left to complete: it is no candidate,
            // and no move selects it.
            QTest::addRow("one row equal to the word, %s", move) << foo << "foo" << -1 << move << false << -1;
            // If that row is already current, the moves leave it so rather than clearing it.
            QTest::addRow("one row equal to the word, current, %s", move)
                << foo << "foo" << 0 << move << false << 0;
        }
        // The comparison with the word heeds case: "foo" differs from "Foo", so it is worth
        // offering.
        QTest::newRow("one row in another case") << foo << "Foo" << -1 << "next" << true << 0;
        QTest::newRow("one row longer than the word") << foo << "fo" << -1 << "prev" << true << 0;
        // A row equal to the word counts once there is another beside it, and it can be selected.
        QTest::newRow("one row and another")
            << (foo + QStringList {QStringLiteral("food")}) << "foo" << -1 << "next" << true << 0;
        // Moves wrap around: with three rows, next from row 2 gives 0, and prev from row 0 gives
        // 2.
        QTest::newRow("three, next from the last") << three << "ab" << 2 << "next" << true << 0;
        QTest::newRow("three, next from the first") << three << "ab" << 0 << "next" << true << 1;
        QTest::newRow("three, prev from the first") << three << "ab" << 0 << "prev" << true << 2;
        QTest::newRow("three, prev from the middle") << three << "ab" << 1 << "prev" << true << 0;
        // Without a current row, next starts at the top and prev at the bottom, here row 2.
        QTest::newRow("three, next without a current row") << three << "ab" << -1 << "next" << true << 0;
        QTest::newRow("three, prev without a current row") << three << "ab" << -1 << "prev" << true << 2;
        QTest::newRow("three, first from the last") << three << "ab" << 2 << "first" << true << 0;
        QTest::newRow("three, first without a current row") << three << "ab" << -1 << "first" << true << 0;
    }

    void candidatesAndMoves()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, word);
        QFETCH(int, from);
        QFETCH(QString, move);
        QFETCH(bool, candidates);
        QFETCH(int, row);

        Fixture f(labels, word);
        if (from >= 0)
            f.popover._listView->setCurrentIndex(f.popover._model->index(from, 0));
        // Asked before the move, so the answer depends on the rows and the word and not on what
        // the move selects.
        QCOMPARE(f.popover.hasCandidates(), candidates);
        if (move == QLatin1String("first"))
            f.popover.selectFirst();
        else if (move == QLatin1String("next"))
            f.popover.selectNext();
        else
            f.popover.selectPrev();
        QCOMPARE(f.currentRow(), row);
        QCOMPARE(f.popover.hasSelection(), row >= 0);
        // For row -1 the index is invalid and its data empty, which turns into a null item; the
        // comparison thus also covers the case without a selection.
        const QModelIndex shown = f.popover._model->index(row, 0);
        QCOMPARE(f.popover.selectedItem(), shown.data(Qt::UserRole).value<QCodeCompletionItemPtr>());
        // The current row is also the one selected.
        QCOMPARE(f.popover._listView->selectionModel()->selectedRows().size(), row >= 0 ? 1 : 0);
    }

    // The row shown second is the proxy's second, not the host's.
    void doubleClick_givesTheHostsItemShownThere()
    {
        CompletionListModel model;
        const QList<QCodeCompletionItemPtr> items
            = itemsOf({QStringLiteral("zeta"), QStringLiteral("alphabet"), QStringLiteral("alp")});
        model.setItems(items);
        CompleterPopover popover;
        popover.setSourceModel(&model);
        // "zeta" does not match and drops out, leaving two of the three items.
        popover.setFilterWord(QStringLiteral("al"));
        QCOMPARE(popover._model->rowCount(), 2); // alp, alphabet
        QSignalSpy doubleClicked(&popover, &CompleterPopover::itemDoubleClicked);
        // The height leaves blank space under the two rows, which the last double click needs.
        popover.setGeometry(200, 200, 240, 160);
        popover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popover, testlimits::waitMs));

        QRollglance *list = popover._listView;
        doubleClick(list->viewport(), list->visualRect(popover._model->index(1, 0)).center());
        QCOMPARE(doubleClicked.count(), 1);
        // The signal carries the item as the host's list holds it, not a row number that would
        // mean something only in the proxy.
        QCOMPARE(doubleClicked.at(0).at(0).value<QCodeCompletionItemPtr>(), items.at(1));
        QCOMPARE(popover.selectedItem(), items.at(1));

        // Below the rows there is nothing to give.
        doubleClick(list->viewport(), QPoint(5, list->viewport()->height() - 3));
        QCOMPARE(doubleClicked.count(), 1);
    }

    // A screen reader reads each row as its label, not as the markup that shows the
    // matched characters in bold.
    void accessibleRows_readTheLabel_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("names");
        // Without a word all labels show in alphabetical order. With "al" the label that begins
        // with it comes first, "a&l<b" still matches because its a and l come in that order, and
        // "zeta" is gone. The "&" and "<" would read differently if the name were taken from
        // escaped markup.
        QTest::newRow("without a word")
            << QString()
            << QStringList {QStringLiteral("a&l<b"), QStringLiteral("alphabet"), QStringLiteral("zeta")};
        QTest::newRow("with a word") << QStringLiteral("al")
                                     << QStringList {QStringLiteral("alphabet"), QStringLiteral("a&l<b")};
    }

    void accessibleRows_readTheLabel()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, names);
        Fixture f({QStringLiteral("zeta"), QStringLiteral("alphabet"), QStringLiteral("a&l<b")}, word);
        f.popover.setGeometry(200, 200, 240, 160);
        f.popover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.popover, testlimits::waitMs));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(f.popover._listView);
        QVERIFY(list);
        // Rows are read through the table interface, the way a screen reader walks a list view.
        QAccessibleTableInterface *table = list->tableInterface();
        QVERIFY(table);
        // Checked before the loop, so that each cell asked for exists.
        QCOMPARE(table->rowCount(), names.size());
        for (int row = 0; row < names.size(); ++row) {
            QAccessibleInterface *cell = table->cellAt(row, 0);
            QVERIFY(cell);
            QCOMPARE(cell->text(QAccessible::Name), names.at(row));
        }
    }

    // Moving and resizing are the hover pop-over's; one resize shows they are wired.
    void resize_keepsTheMinimum()
    {
        CompleterPopover popover;
        popover.setGeometry(200, 200, 200, 100);
        popover.show();
        // Shows that the layout did not enlarge the window; the numbers below start from exactly
        // this rectangle.
        QCOMPARE(popover.geometry(), QRect(200, 200, 200, 100));
        // x 3 lies within the resize margin of 6 at the left edge, and y 50 is far from the top
        // and bottom of a window 100 high, so only the left edge is taken.
        const QPoint press(3, 50);
        const QPoint global = popover.geometry().topLeft() + press;
        // The events are built by hand and sent straight to the pop-over, so the result does not
        // hang on where the real pointer is.
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(press), QPointF(global), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&popover, &down);
        QVERIFY(popover._resizing && popover._resizeRegion.left);
        // The drag goes from x 203 to 393, 190 to the right.
        const QPoint to = global + QPoint(190, 0);
        // A move has no button that caused it; the held left button is given only in the set of
        // pressed ones.
        QMouseEvent drag(QEvent::MouseMove, QPointF(to - popover.geometry().topLeft()), QPointF(to),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&popover, &drag);
        // The left edge follows the whole way, from 200 to 390. That would leave a width of 200 -
        // 190 = 10, and the minimum of 20 is used instead.
        QCOMPARE(popover.geometry(), QRect(390, 200, 20, 100));
    }
};

QTEST_MAIN(TestCompleterPopover)
#include "tst_completerpopover.moc"
