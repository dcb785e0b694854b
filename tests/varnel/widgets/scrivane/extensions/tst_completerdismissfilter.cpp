/*
 * Checks what closes the completion list and what leaves it open: presses inside and outside it,
 * the application going inactive, and the extension or editor going away while it shows. Each test
 * gets an editor with an open list from shownEditor(), then sends real presses through pressAt()
 * or a state change straight to the application object. Closing means two things here, a hidden
 * pop-over and an emptied proposal model, and the tests look at both where they can differ. The
 * lifetime tests hold the objects in QPointers, which turn null on deletion, and go on sending
 * events afterwards to show that nothing deleted is still reached.
 */
#include "completertesting.h"

#include "restingpointer.h"
#include "varnel/widgets/rollglance.h"
#include "varnel/widgets/scrivane/extensions/completer.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

using namespace varnel;
using namespace completertesting;

namespace {

// A left press delivered to receiver while the pointer stands at global.
void pressAt(QWidget *receiver, const QPoint &global)
{
    // The pointer is moved as well, so code that asks for the cursor position and code that reads
    // the event see the same point.
    QCursor::setPos(global);
    QTest::mousePress(receiver, Qt::LeftButton, {}, receiver->mapFromGlobal(global));
    QTest::mouseRelease(receiver, Qt::LeftButton, {}, receiver->mapFromGlobal(global));
}

// The editor showing the proposals for "fo".
std::unique_ptr<QScrivane> shownEditor(std::unique_ptr<Host> &host)
{
    // Gives null if the editor could not be made or the list did not open, so callers verify the
    // result before using it. The host comes back through the parameter because it has to stay
    // alive for later answers.
    auto editor = completerEditor();
    if (!editor)
        return nullptr;
    host = std::make_unique<Host>(editor.get(), Host::AtOnce);
    type(*editor, QStringLiteral("fo"));
    if (!popoverOf(*editor)->isVisible())
        return nullptr;
    return editor;
}

} // namespace

class TestCompleterDismissFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tests here move the pointer: each starts with it off every window again.
    void init() { restingpointer::park(); }

    // Runs after a failed test too, so no window left open lies under the next test's presses.
    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            widget->hide();
    }

    void presses_insideKeepOutsideClose()
    {
        std::unique_ptr<Host> host;
        auto editor = shownEditor(host);
        QVERIFY(editor);
        CompleterPopover *popover = popoverOf(*editor);

        // On the list and on the margin, edges included.
        QRollglance *list = popover->_listView;
        pressAt(list->viewport(),
                list->viewport()->mapToGlobal(list->visualRect(list->model()->index(0, 0)).center()));
        // topLeft() and bottomRight() are both pixels inside the rectangle: at x 200 with a width
        // of 240 the right one is 439. They test the outermost points that still count as inside.
        pressAt(popover, popover->geometry().topLeft());
        pressAt(popover, popover->geometry().bottomRight());
        QVERIFY(popover->isVisible());
        QCOMPARE(currentLabel(*editor), QStringLiteral("fold"));

        // In the editor's text: it closes, and the caret still moves there.
        const QPoint start = editor->cursorRect(editor->textCursor(0)).center();
        // Position 0 is away from the caret, which stands at 2 after "fo", so a caret at 0
        // afterwards proves that the press also reached the editor.
        pressAt(editor->viewport(), editor->viewport()->mapToGlobal(start));
        QVERIFY(!popover->isVisible());
        // The proposals are dropped, not just hidden.
        QCOMPARE(completerOf(*editor)->_model->rowCount(), 0);
        QCOMPARE(editor->textCursor().position(), 0);
        QCOMPARE(editor->toPlainText(), QStringLiteral("fo"));

        // In another window of the application.
        editor->setTextCursor(editor->textCursor(2));
        // The host's answer opens the list again without another key, once the caret is back
        // behind the word.
        host->answer();
        QVERIFY(popover->isVisible());
        // Without a parent the widget is a window of its own, so its geometry is in screen
        // coordinates and its centre can serve as the global point.
        QWidget elsewhere;
        elsewhere.setGeometry(700, 500, 100, 100);
        elsewhere.show();
        pressAt(&elsewhere, elsewhere.geometry().center());
        QVERIFY(!popover->isVisible());
    }

    void hidden_ignoresPresses()
    {
        std::unique_ptr<Host> host;
        auto editor = shownEditor(host);
        QVERIFY(editor);
        // Hidden behind the extension's back, the proposals still there.
        popoverOf(*editor)->hide();
        pressAt(editor->viewport(), editor->viewport()->mapToGlobal(QPoint(5, 5)));
        // Had either event been taken as a dismissal, the model would be empty; a full row count
        // shows that a hidden list is left alone.
        QCOMPARE(completerOf(*editor)->_model->rowCount(), LABELS.size());
        QApplicationStateChangeEvent change(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(completerOf(*editor)->_model->rowCount(), LABELS.size());
    }

    void applicationStateChange_closes()
    {
        std::unique_ptr<Host> host;
        auto editor = shownEditor(host);
        QVERIFY(editor);
        QApplicationStateChangeEvent change(Qt::ApplicationInactive);
        // sendEvent() delivers before it returns, so the result can be checked at once; the real
        // state of the application does not change.
        QCoreApplication::sendEvent(qApp, &change);
        QVERIFY(!popoverOf(*editor)->isVisible());
        QCOMPARE(completerOf(*editor)->_model->rowCount(), 0);
    }

    // Uninstalled while it shows: the pop-over stays until the extension goes, and
    // the filter goes with it.
    void lifetimes_uninstalledWhileShown()
    {
        std::unique_ptr<Host> host;
        auto editor = shownEditor(host);
        QVERIFY(editor);
        CompleterExtension *completer = completerOf(*editor);
        // Fetched before the uninstall and held without owning, so the test can see when each
        // object is really deleted.
        QPointer<CompleterPopover> popover = completer->_popover;
        QPointer<CompleterPopoverDismissFilter> filter = completer->_dismissFilter.get();
        editor->uninstallExtension(CompleterExtension::A_NAME);
        QVERIFY(popover->isVisible());
        // The press falls in the gap between uninstalling and deletion, when the pop-over is still
        // on screen.
        pressAt(popover, popover->geometry().center());
        // The test does not return to the event loop, so deletions put off with deleteLater() have
        // to be carried out by hand; a null receiver means those of every object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!popover && !filter);
        QApplicationStateChangeEvent change(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &change);
        // With the filter deleted, a press, a state change and a key must all pass without
        // touching it.
        pressAt(editor->viewport(), editor->viewport()->mapToGlobal(QPoint(5, 5)));
        QTest::keyClick(editor.get(), 'x');
        // The single entry is from typing "fo"; the "x" asked the host for nothing more.
        QCOMPARE(host->requests, QList<int> {1});
    }

    void lifetimes_editorDeletedWhileShown()
    {
        std::unique_ptr<Host> host;
        auto editor = shownEditor(host);
        QVERIFY(editor);
        QPointer<CompleterPopover> popover = popoverOf(*editor);
        QPointer<CompleterPopoverDismissFilter> filter = completerOf(*editor)->_dismissFilter.get();
        // The host was given the editor's raw pointer, so it goes first.
        host.reset();
        editor.reset();
        // No deferred deletions are run here: the pop-over and the filter must be gone as soon as
        // the editor is.
        QVERIFY(!popover && !filter);
        QWidget elsewhere;
        elsewhere.setGeometry(700, 500, 100, 100);
        elsewhere.show();
        QApplicationStateChangeEvent change(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &change);
        pressAt(&elsewhere, elsewhere.geometry().center());
    }

    // An extension that the editor dropped but Qt has not deleted yet outlives the
    // editor: what reaches it then finds no editor.
    void lifetimes_uninstalledThenEditorDeleted()
    {
        std::unique_ptr<Host> host;
        auto editor = shownEditor(host);
        QVERIFY(editor);
        QPointer<CompleterExtension> completer = completerOf(*editor);
        editor->uninstallExtension(CompleterExtension::A_NAME);
        host.reset();
        editor.reset();
        // The extension waits for its deferred deletion, so it is still there while its editor()
        // is already null.
        QVERIFY(completer && !completer->editor());
        QVERIFY(completer->_popover->isVisible());
        QRollglance *list = completer->_popover->_listView;
        // Choosing a proposal now has no text to go into, yet it must still close the list.
        doubleClick(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
        QVERIFY(!completer->_popover->isVisible());
        // New proposals arriving this late must not open the list again, as there is no editor to
        // place it by.
        completer->showItems(itemsOf(LABELS));
        QVERIFY(!completer->_popover->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!completer);
    }
};

QTEST_MAIN(TestCompleterDismissFilter)
#include "tst_completerdismissfilter.moc"
