/*
 * Drives the hover extension of a real, shown editor with hand-made mouse, widget and application
 * events, and checks its state, its two announcements and the lifetimes of its objects. A move
 * starts a wait (PENDING), the end of the wait over a word announces the hover (ACTIVE), and an
 * ending brings it back to IDLE, with one end signal if it was active. Many tests reach a state
 * through hoverAt(), which calls the timer's slot directly; others let the real delay run. The
 * tests themselves play the host, which shows and hides the pop-over.
 */
#include "restingpointer.h"
#include "testlimits.h"
#include "varnel/widgets/scrivane/extensions/hover.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace varnel;

using State = HoverExtension::State;

namespace {

// Tests address this text by block number: 0 "alpha beta", 1 empty, 2 "gamma delta", 3 three
// blanks, then sixty times "line" from block 4 (position 28) on. The long tail makes the text
// taller than the 300-pixel editor, so that the vertical scroll bar has somewhere to go.
const QString TEXT
    = QStringLiteral("alpha beta\n\ngamma delta\n   \n") + QStringLiteral("line\n").repeated(60);

// An editor with the hover extension alone, shown, its text at the top.
std::unique_ptr<QScrivane> hoverEditor()
{
    auto editor = std::make_unique<QScrivane>(
        nullptr, PLAIN_TEXT_FEATURES,
        QList<QCodeExtensionProvider> {codeExtensionProvider<HoverExtension>()});
    editor->setPlainText(TEXT);
    editor->resize(400, 300);
    editor->move(100, 100);
    editor->show();
    // Null tells the caller that the window did not show in time, so each caller checks the
    // pointer with QVERIFY before using it.
    if (!QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs))
        return nullptr;
    return editor;
}

// The middle of the character at (block, column), in viewport coordinates.
QPoint charPoint(const QScrivane &editor, int block, int column)
{
    // The middle lies between the left edges of this caret place and the next, so column + 1 must
    // still be on the same line. For an empty block there is no such place, and tests of blank
    // lines compute their point themselves.
    const QRect here = editor.cursorRect(editor.textCursor(QTextPoint {block, column}));
    const QRect next = editor.cursorRect(editor.textCursor(QTextPoint {block, column + 1}));
    return QPoint((here.left() + next.left()) / 2, here.center().y());
}

// Sends the move straight to the viewport and leaves the real pointer where it is.
void moveTo(QScrivane &editor, const QPoint &pos, quint64 timestamp, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(editor.viewport()->mapToGlobal(pos)),
                      Qt::NoButton, buttons, Qt::NoModifier);
    // The test chooses the event's time in milliseconds. Whether a move counts as fast then
    // depends on the numbers given here and not on how quickly the test runs.
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(editor.viewport(), &event);
}

// A mouse press delivered to receiver while the pointer stands at global.
void pressAt(QWidget *receiver, const QPoint &global)
{
    // The real pointer and the event's global position are made to agree, so the result is the
    // same whichever of the two the receiving code consults.
    QCursor::setPos(global);
    const QPoint local = receiver->mapFromGlobal(global);
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &event);
}

// Pending at pos; with active, the rest delay is cut short and the hover announced.
void hoverAt(QScrivane &editor, const QPoint &pos, bool active, quint64 timestamp = 1000)
{
    // The move must come first: it records the place and enters PENDING, which the timeout then
    // turns into ACTIVE. That needs a word at pos; over blanks the timeout goes back to IDLE
    // instead.
    moveTo(editor, pos, timestamp);
    if (active)
        editor.extension<HoverExtension>()->_pendingTimeout();
}

} // namespace

// Each test function builds a fresh editor, so no hover state is carried over from the one before.
// A slot whose name ends in _data fills the table that its namesake reads with QFETCH, one run per
// row.
class TestHover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tests here move the pointer: each starts with it off every window again.
    void init() { restingpointer::park(); }

    void construction_andPopover()
    {
        auto editor = hoverEditor();
        QVERIFY(editor);
        auto *hover = editor->extension<HoverExtension>();
        QVERIFY(hover);
        QCOMPARE(hover->zOrder(), 300);
        QCOMPARE(hover->extensionName(), QStringLiteral("hover"));
        QCOMPARE(hover->_hoverState, State::IDLE);
        QVERIFY(hover->_hoverTimer->isSingleShot());
        QCOMPARE(hover->_hoverTimer->interval(), 500);
        QCodeHoverPopover *popover = editor->hoverPopover();
        QVERIFY(popover);
        // The editor's accessor and the extension's give the same object, and asking again does
        // not create another.
        QCOMPARE(popover, hover->hoverPopover());
        QCOMPARE(editor->hoverPopover(), popover);
        // The extension is the parent, so the pop-over is destroyed along with it, even when the
        // editor lives on.
        QCOMPARE(popover->parent(), hover);
        QVERIFY(popover->isHidden());

        editor->uninstallExtension(HoverExtension::A_NAME);
        // Without the extension the accessor throws. That differs from an extension whose pop-over
        // alone was deleted, where it returns null.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, editor->hoverPopover());
    }

    void rest_onAWordActivatesOnceMovesStop()
    {
        auto editor = hoverEditor();
        QVERIFY(editor);
        auto *hover = editor->extension<HoverExtension>();
        QSignalSpy activated(editor.get(), &QScrivane::hoverActivated);
        QSignalSpy deactivated(editor.get(), &QScrivane::hoverDeactivated);
        // Moves 200 ms apart, for longer than the delay, with the event loop held off:
        // the wait starts again each time, so the last one is not due although a wait
        // from the first move would be.
        const QPoint word = charPoint(*editor, 2, 8); // in "delta"
        for (int i = 0; i < 4; ++i) {
            moveTo(*editor, word + QPoint(i % 2, 0), 1000 + 200 * i);
            QCOMPARE(hover->_hoverState, State::PENDING);
            // qSleep() blocks without running the event loop, so a timer that falls due meanwhile
            // cannot fire before the next move restarts it.
            QTest::qSleep(200);
        }
        moveTo(*editor, word, 1800);
        QCOMPARE(hover->_hoverState, State::PENDING);
        // Four sleeps of 200 ms have passed, 800 ms in all against a delay of 500 ms. A wait still
        // counted from the first move would be overdue and give 0, and a stopped timer would give
        // -1.
        QVERIFY(hover->_hoverTimer->remainingTime() > 0);
        QCOMPARE(activated.count(), 0);
        // Only here does the event loop run, so the real timer fires and the signal arrives once.
        QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, testlimits::waitMs);
        QCOMPARE(hover->_hoverState, State::ACTIVE);
        QVERIFY(!hover->_hoverTimer->isActive());
        QCOMPARE(deactivated.count(), 0);

        const auto cursor = activated.first().at(0).value<QPenpoint>();
        const auto globalPos = activated.first().at(1).value<QPoint>();
        const QPoint last = word + QPoint(0, 0);
        QVERIFY(!cursor.hasSelection());
        QCOMPARE(cursor.position(), editor->cursorForPosition(last).position());
        const QTextBlock block = editor->document()->findBlockByNumber(2);
        // The block's rectangle comes in content coordinates; adding the content offset turns it
        // into viewport coordinates, which mapToGlobal expects.
        const QRectF geometry = editor->blockBoundingGeometry(block).translated(editor->contentOffset());
        QCOMPARE(globalPos.x(), editor->viewport()->mapToGlobal(last).x());
        // The announced point takes x from the pointer but y from the bottom of the text block, so
        // a pop-over placed there opens below the line and does not cover the word.
        QCOMPARE(globalPos.y(), editor->viewport()->mapToGlobal(geometry.bottomLeft().toPoint()).y());
    }

    // The offset dx is counted from the start of the block, because charPoint() cannot work on an
    // empty line.
    void rest_withoutAWordEndsSilently_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("dx");
        QTest::newRow("empty line") << 1 << 20;
        QTest::newRow("blanks only") << 3 << 10;
    }

    void rest_withoutAWordEndsSilently()
    {
        QFETCH(int, block);
        QFETCH(int, dx);
        auto editor = hoverEditor();
        QVERIFY(editor);
        auto *hover = editor->extension<HoverExtension>();
        QSignalSpy activated(editor.get(), &QScrivane::hoverActivated);
        QSignalSpy deactivated(editor.get(), &QScrivane::hoverDeactivated);
        const QRect start = editor->cursorRect(editor->textCursor(QTextPoint {block, 0}));
        moveTo(*editor, QPoint(start.left() + dx, start.center().y()), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(hover->_hoverState, State::IDLE, testlimits::waitMs);
        // A wait that ends without a word also forgets the place, back to the null point, while an
        // active hover that ends keeps it.
        QCOMPARE(hover->_lastHoverPos, QPoint());
        QCOMPARE(activated.count(), 0);
        // No start was announced, so no end may be either: a host can rely on the two signals
        // coming in pairs.
        QCOMPARE(deactivated.count(), 0);
        moveTo(*editor, charPoint(*editor, 0, 1), 1100); // the next move waits anew
        QCOMPARE(hover->_hoverState, State::PENDING);
    }

    void ending_oncePerActiveHoverNoneFromPending_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("active");
        const QStringList endings {
            QStringLiteral("text change"),
            QStringLiteral("cursor move"),
            QStringLiteral("scroll"),
            QStringLiteral("right press"),
            QStringLiteral("hide"),
            QStringLiteral("show"),
            QStringLiteral("close"),
            QStringLiteral("fast move"),
            QStringLiteral("press outside"),
            QStringLiteral("application inactive"),
            QStringLiteral("application active"),
        };
        // Eleven endings give two rows each, except the fast move with its one, which makes 21
        // rows.
        for (const QString &ending : endings) {
            // While pending, a move of any speed only restarts the wait.
            if (ending != QStringLiteral("fast move"))
                QTest::newRow(qPrintable(ending + QStringLiteral(", pending"))) << ending << false;
            QTest::newRow(qPrintable(ending + QStringLiteral(", active"))) << ending << true;
        }
    }

    // Brings the hover to PENDING or ACTIVE, runs one ending by name and checks what remains. The
    // state ends up the same for both; the end signal and the remembered place tell them apart.
    void ending_oncePerActiveHoverNoneFromPending()
    {
        QFETCH(QString, ending);
        QFETCH(bool, active);
        auto editor = hoverEditor();
        QVERIFY(editor);
        auto *hover = editor->extension<HoverExtension>();
        QCodeHoverPopover *popover = hover->hoverPopover();
        const QPoint word = charPoint(*editor, 0, 2);
        // The editor has to be hidden beforehand, or show() would change nothing and send no
        // event. The mouse move still arrives, since sendEvent() delivers to a hidden widget too.
        if (ending == QStringLiteral("show"))
            editor->hide();
        QSignalSpy activated(editor.get(), &QScrivane::hoverActivated);
        QSignalSpy deactivated(editor.get(), &QScrivane::hoverDeactivated);
        hoverAt(*editor, word, active);
        QCOMPARE(hover->_hoverState, active ? State::ACTIVE : State::PENDING);
        QCOMPARE(activated.count(), active ? 1 : 0);
        // The host shows the pop-over away from the pointer.
        popover->setGeometry(700, 700, 120, 80);
        // It must be visible even though no host slot is connected here: presses outside it and
        // changes of the application's state end a hover only while the pop-over shows.
        popover->show();

        const auto end = [&] {
            if (ending == QStringLiteral("text change")) {
                // A new cursor on the document starts at position 0, so the edit goes in front of
                // "alpha" without any key event.
                QTextCursor(editor->document()).insertText(QStringLiteral("x"));
            } else if (ending == QStringLiteral("cursor move")) {
                // The caret stands at 0 in a new editor, so position 5, the end of "alpha", is a
                // real move.
                editor->setTextCursor(editor->textCursor(5));
            } else if (ending == QStringLiteral("scroll")) {
                editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->value() + 3);
            } else if (ending == QStringLiteral("right press")) {
                // Pressed where the pop-over is, so only the editor's hook ends it.
                QCursor::setPos(popover->geometry().center());
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(word),
                                  QPointF(editor->viewport()->mapToGlobal(word)), Qt::RightButton,
                                  Qt::RightButton, Qt::NoModifier);
                QCoreApplication::sendEvent(editor->viewport(), &press);
            } else if (ending == QStringLiteral("hide")) {
                editor->hide();
            } else if (ending == QStringLiteral("show")) {
                editor->show();
            } else if (ending == QStringLiteral("close")) {
                editor->close();
            } else if (ending == QStringLiteral("fast move")) {
                // The first move after activation is only recorded, so two are needed. The second
                // covers 60 pixels in 10 ms, which is 6 pixels per ms.
                moveTo(*editor, word, 2000);
                moveTo(*editor, word + QPoint(60, 0), 2010);
            } else if (ending == QStringLiteral("press outside")) {
                // On the editor widget, outside its viewport's hooks: only the filter sees it.
                pressAt(editor.get(), popover->geometry().topLeft() - QPoint(1, 1));
            } else {
                // The test is for "inactive" because "application inactive" also ends in "active";
                // asking for the shorter word would match both rows.
                QApplicationStateChangeEvent event(ending.endsWith(QStringLiteral("inactive"))
                                                       ? Qt::ApplicationInactive
                                                       : Qt::ApplicationActive);
                QCoreApplication::sendEvent(qApp, &event);
            }
        };
        end();
        QCOMPARE(hover->_hoverState, State::IDLE);
        QVERIFY(!hover->_hoverTimer->isActive());
        // An ended active hover keeps the place where it was announced, even after the fast move
        // went elsewhere. A cancelled wait clears it.
        QCOMPARE(hover->_lastHoverPos, active ? word : QPoint());
        QCOMPARE(deactivated.count(), active ? 1 : 0);
        // A second ending in a row emits nothing.
        hover->_enterHoverIdleState();
        QCOMPARE(deactivated.count(), active ? 1 : 0);
        QCOMPARE(activated.count(), active ? 1 : 0);
    }

    // The host's slot moves the caret, which ends the same hover again from inside
    // the announcement of its end: the end is announced once, while still active. A
    // slot that moves it at every call does not recurse.
    void ending_slotMovingTheCaretEndsTheSameHover_data()
    {
        // Three endings with two slot behaviours each make six rows: endings through the document,
        // through the scroll bar and through the application-wide filter.
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("always");
        for (const QString &ending : {QStringLiteral("text change"), QStringLiteral("scroll"),
                                      QStringLiteral("application inactive")}) {
            QTest::newRow(qPrintable(ending + QStringLiteral(", caret restored"))) << ending << false;
            QTest::newRow(qPrintable(ending + QStringLiteral(", caret always moved"))) << ending << true;
        }
    }

    void ending_slotMovingTheCaretEndsTheSameHover()
    {
        QFETCH(QString, ending);
        QFETCH(bool, always);
        auto editor = hoverEditor();
        QVERIFY(editor);
        auto *hover = editor->extension<HoverExtension>();
        QScrivane *e = editor.get();
        // Position 30 lies in the first "line" block, away from the caret's place at the start, so
        // the slot's first call does move the caret.
        const int saved = 30;
        QList<State> statesSeen;
        connect(e, &QScrivane::hoverDeactivated, e, [&] {
            // The state noted here shows the order of things inside the extension: the signal goes
            // out before the state leaves ACTIVE.
            statesSeen.append(hover->_hoverState);
            const int caret = e->textCursor().position();
            // Without always, a second call would set 30 to 30 and the caret would rest. With it,
            // the calls would alternate 30, 31, 30 and so on, each a real move, so an ending that
            // announced itself again would never settle.
            e->setTextCursor(e->textCursor(always && caret == saved ? saved + 1 : saved));
        });
        hoverAt(*editor, charPoint(*editor, 0, 2), true);
        hover->hoverPopover()->setGeometry(700, 700, 120, 80);
        hover->hoverPopover()->show();
        QCOMPARE(hover->_hoverState, State::ACTIVE);

        if (ending == QStringLiteral("text change")) {
            QTextCursor(editor->document()).insertText(QStringLiteral("x"));
        } else if (ending == QStringLiteral("scroll")) {
            editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->value() + 3);
        } else {
            QApplicationStateChangeEvent event(Qt::ApplicationInactive);
            QCoreApplication::sendEvent(qApp, &event);
        }
        // One entry, ACTIVE, proves both halves: the nested ending caused by the caret did not
        // announce a second time, and the first one spoke while still active.
        QCOMPARE(statesSeen, QList<State> {State::ACTIVE});
        QCOMPARE(hover->_hoverState, State::IDLE);
        // The next hover is announced and ended as usual.
        hoverAt(*editor, charPoint(*editor, 0, 2), true);
        // The slot left the caret at 30 or 31, so 2 is a move in either case. The guard against
        // nested endings must be released by now, or this end would go unannounced.
        editor->setTextCursor(editor->textCursor(2));
        QCOMPARE(statesSeen.size(), 2);
        QCOMPARE(hover->_hoverState, State::IDLE);
    }

    void moves_whileActiveOnlyAFastMoveEnds()
    {
        auto editor = hoverEditor();
        QVERIFY(editor);
        auto *hover = editor->extension<HoverExtension>();
        QSignalSpy deactivated(editor.get(), &QScrivane::hoverDeactivated);
        const QPoint word = charPoint(*editor, 0, 2);
        hoverAt(*editor, word, true, 1000);
        // The first move after activation only records, however far and fast.
        moveTo(*editor, word + QPoint(150, 100), 1001, Qt::LeftButton);
        QCOMPARE(hover->_hoverState, State::ACTIVE);
        // Slow or small steps keep it; a fast one ends it.
        moveTo(*editor, word + QPoint(160, 100), 1002);
        // This step is 40 pixels in 498 ms, about 0.08 pixels per ms, and so is slow. The one
        // before was 10 pixels in 1 ms, fast by that measure but too short to count.
        moveTo(*editor, word + QPoint(200, 100), 1500);
        QCOMPARE(hover->_hoverState, State::ACTIVE);
        QCOMPARE(deactivated.count(), 0);
        // Going back 20 pixels in 20 ms, 1 pixel per ms, is both far and fast enough, whatever the
        // direction.
        moveTo(*editor, word + QPoint(180, 100), 1520);
        QCOMPARE(hover->_hoverState, State::IDLE);
        QCOMPARE(deactivated.count(), 1);
        QVERIFY(!hover->_hoverTimer->isActive()); // idle: the next move starts a wait
        // The speed of this move plays no part, since from IDLE any move begins a wait.
        moveTo(*editor, word, 1530);
        QCOMPARE(hover->_hoverState, State::PENDING);
    }

    // An active hover must outlive the pointer's leaving the viewport, or the user could never
    // reach the pop-over to select its text or drag it.
    void leave_cancelsPendingKeepsActive()
    {
        auto editor = hoverEditor();
        QVERIFY(editor);
        auto *hover = editor->extension<HoverExtension>();
        QSignalSpy deactivated(editor.get(), &QScrivane::hoverDeactivated);
        QEvent leave(QEvent::Leave);
        hoverAt(*editor, charPoint(*editor, 0, 2), false);
        QCoreApplication::sendEvent(editor->viewport(), &leave);
        QCOMPARE(hover->_hoverState, State::IDLE);
        hoverAt(*editor, charPoint(*editor, 0, 2), true);
        QCoreApplication::sendEvent(editor->viewport(), &leave);
        QCOMPARE(hover->_hoverState, State::ACTIVE);
        // The count covers both halves: the cancelled wait announced nothing, and the active hover
        // has not ended.
        QCOMPARE(deactivated.count(), 0);
    }

    void hooks_returnFalseAndDeactivateUndoesActivate()
    {
        auto editor = hoverEditor();
        QVERIFY(editor);
        auto *hover = editor->extension<HoverExtension>();
        QSignalSpy deactivated(editor.get(), &QScrivane::hoverDeactivated);
        const QPoint word = charPoint(*editor, 0, 2);
        QMouseEvent move(QEvent::MouseMove, QPointF(word), QPointF(word), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(word), QPointF(word), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QEvent hide(QEvent::Hide);
        // The hooks are called directly to read their answers. False is expected even from those
        // that change the state: the move starts a wait, and the press and the hide are endings.
        QVERIFY(!hover->editorMouseMoveEvent(&move));
        QVERIFY(!hover->editorMousePressEvent(&press));
        QVERIFY(!hover->editorEvent(&hide));

        // From here until activate() the extension does not react to text or caret changes, so the
        // edit and the caret move below leave the hover standing. Starting a hover still works
        // meanwhile.
        hover->deactivate();
        hoverAt(*editor, word, true);
        QTextCursor(editor->document()).insertText(QStringLiteral("x"));
        editor->setTextCursor(editor->textCursor(3));
        QCOMPARE(hover->_hoverState, State::ACTIVE);
        hover->activate();
        // Position 4 differs from the 3 set above; setting the same place again would be no move
        // and would end nothing.
        editor->setTextCursor(editor->textCursor(4));
        QCOMPARE(hover->_hoverState, State::IDLE);
        QCOMPARE(deactivated.count(), 1);
    }

    void dismiss_pressesInsideAndOutsideThePopover()
    {
        auto editor = hoverEditor();
        QVERIFY(editor);
        auto *hover = editor->extension<HoverExtension>();
        QCodeHoverPopover *popover = hover->hoverPopover();
        QSignalSpy deactivated(editor.get(), &QScrivane::hoverDeactivated);
        // A second top-level window, unrelated to the editor, so that presses on it never pass
        // through the editor's own hooks.
        QWidget elsewhere;
        elsewhere.setGeometry(600, 100, 100, 100);
        elsewhere.show();
        const QPoint word = charPoint(*editor, 0, 2);

        // Hidden: a press elsewhere is not this filter's business.
        hoverAt(*editor, word, true);
        pressAt(&elsewhere, elsewhere.geometry().center());
        QCOMPARE(hover->_hoverState, State::ACTIVE);

        popover->setGeometry(600, 300, 120, 80);
        popover->show();
        // Inside, edges included: the user drags, resizes or selects text.
        pressAt(popover, popover->geometry().topLeft());
        // QRect counts its last pixel as its own: for 120 by 80 at (600, 300), bottomRight() is
        // (719, 379), still inside.
        pressAt(popover, popover->geometry().bottomRight());
        QCOMPARE(hover->_hoverState, State::ACTIVE);
        QCOMPARE(deactivated.count(), 0);

        // Outside, in another window: the hover ends once; the press still arrives.
        struct PressCounter : QObject
        {
            int presses = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                // The comparison adds 1 for a press and 0 for other events; returning false lets
                // the event go on to the window.
                presses += e->type() == QEvent::MouseButtonPress;
                return false;
            }
        } counter;
        // Filters on the application run before those on the receiver, so a press that the dismiss
        // filter swallowed would never be counted here.
        elsewhere.installEventFilter(&counter);
        pressAt(&elsewhere, elsewhere.geometry().center());
        QCOMPARE(hover->_hoverState, State::IDLE);
        QCOMPARE(deactivated.count(), 1);
        QCOMPARE(counter.presses, 1);

        // Double clicks and releases do not count.
        hoverAt(*editor, word, true);
        // The global point (605, 105) is on the other window and outside the pop-over's rectangle,
        // so the event's type is what keeps the hover alive.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(605, 105), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&elsewhere, &dbl);
        QCOMPARE(hover->_hoverState, State::ACTIVE);
    }

    // The pop-over a host shows at the word is a pop-up of the editor's window of a type
    // that offscreen, X11 and Wayland never activate (Wayland would give a tool window
    // the keyboard and a place of its own choosing): the keys typed while it shows, each
    // sent to the window that holds the focus as a keyboard's are, all reach the editor.
    void popover_keepsTheKeysInTheEditor()
    {
        auto editor = hoverEditor();
        QVERIFY(editor);
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.get(), testlimits::waitMs));
        QCodeHoverPopover *popover = editor->hoverPopover();
        QPoint shownAt;
        // Plays a host: show the pop-over at the announced point when a hover starts, hide it when
        // it ends. With the pop-over as context object, both connections go when it is destroyed.
        connect(editor.get(), &QScrivane::hoverActivated, popover,
                [popover, &shownAt](const QPenpoint &, const QPoint &globalPos) {
                    shownAt = globalPos;
                    popover->setMarkdown(QStringLiteral("**alpha**"));
                    popover->move(globalPos);
                    popover->show();
                });
        connect(editor.get(), &QScrivane::hoverDeactivated, popover, &QWidget::hide);
        // The caret is set before the hover starts, since moving it later would end the hover. At
        // 0, the typed keys come in front of "alpha".
        editor->setTextCursor(editor->textCursor(0));
        hoverAt(*editor, charPoint(*editor, 0, 2), true);
        QVERIFY(QTest::qWaitForWindowExposed(popover, testlimits::waitMs));
        QCOMPARE(popover->pos(), shownAt);
        QCOMPARE(popover->windowType(), Qt::ToolTip);
        // As a transient child of the editor's window, the pop-over is tied to it for the window
        // system instead of standing alone.
        QCOMPARE(popover->windowHandle()->transientParent(), editor->windowHandle());
        // A change of the active window can arrive late, so the event loop runs a little longer
        // before the focus is checked.
        QTest::qWait(50);
        QCOMPARE(QApplication::activeWindow(), editor.get());
        QCOMPARE(QApplication::focusWidget(), editor.get());

        for (const char key : QByteArrayLiteral("Wid = 2")) {
            // The focus window is looked up anew for each key. Had the pop-over taken the focus,
            // the keys would go to it and be absent from the text below.
            QWindow *focus = QGuiApplication::focusWindow();
            QVERIFY(focus);
            QTest::keyClick(focus, key);
        }
        QVERIFY2(editor->toPlainText().startsWith(QStringLiteral("Wid = 2alpha")),
                 qPrintable(editor->toPlainText().left(20)));
        QVERIFY(!popover->isVisible()); // the first key ended the hover
    }

    // The same state change is sent twice. It is ignored while the pop-over is hidden and ends the
    // hover once it shows.
    void dismiss_applicationStateOnlyWhileVisible()
    {
        auto editor = hoverEditor();
        QVERIFY(editor);
        auto *hover = editor->extension<HoverExtension>();
        QSignalSpy deactivated(editor.get(), &QScrivane::hoverDeactivated);
        hoverAt(*editor, charPoint(*editor, 0, 2), true);
        QApplicationStateChangeEvent change(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(hover->_hoverState, State::ACTIVE);
        hover->hoverPopover()->show();
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(hover->_hoverState, State::IDLE);
        QCOMPARE(deactivated.count(), 1);
    }

    void lifetimes_popoverFirst()
    {
        auto editor = hoverEditor();
        QVERIFY(editor);
        auto *hover = editor->extension<HoverExtension>();
        // A QPointer turns null when its object is destroyed and does not own it, which makes it a
        // witness of the filter's end.
        QPointer<HoverPopoverDismissFilter> filter = hover->_dismissFilter.get();
        hoverAt(*editor, charPoint(*editor, 0, 2), true);
        hover->hoverPopover()->show();
        delete hover->hoverPopover(); // the host may drop it
        QVERIFY(!hover->hoverPopover());
        // With the extension still installed, the editor's accessor answers null here and does not
        // throw.
        QVERIFY(!editor->hoverPopover());
        // The filter outlives the pop-over, and its own pointer to it has been cleared, so later
        // events find nothing to compare with.
        QVERIFY(filter && !filter->popover);
        QApplicationStateChangeEvent change(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &change);
        pressAt(editor.get(), QPoint(5, 5));
        // A deleted pop-over counts like a hidden one: neither the state change nor the press ends
        // the hover.
        QCOMPARE(hover->_hoverState, State::ACTIVE);

        editor->uninstallExtension(HoverExtension::A_NAME);
        // Objects removed with deleteLater() go only when their event is handled. No event loop
        // runs here, so those events are flushed by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!filter);
        // Nothing is compared after these two events; passing through them without touching a
        // destroyed object is the check.
        QCoreApplication::sendEvent(qApp, &change);
        pressAt(editor.get(), QPoint(5, 5));
    }

    void lifetimes_extensionFirst()
    {
        auto editor = hoverEditor();
        QVERIFY(editor);
        auto *hover = editor->extension<HoverExtension>();
        QPointer<QCodeHoverPopover> popover = hover->hoverPopover();
        QPointer<HoverPopoverDismissFilter> filter = hover->_dismissFilter.get();
        hoverAt(*editor, charPoint(*editor, 0, 2), true);
        popover->setGeometry(600, 300, 120, 80);
        popover->show();
        editor->uninstallExtension(HoverExtension::A_NAME);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!popover && !filter);
        QApplicationStateChangeEvent change(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &change);
        // The editor itself is still there to receive the press; only its hover extension is gone.
        pressAt(editor.get(), QPoint(5, 5));

        // The editor going with an active hover and a visible pop-over.
        auto other = hoverEditor();
        QVERIFY(other);
        hoverAt(*other, charPoint(*other, 0, 2), true);
        other->hoverPopover()->show();
        // Destroying the editor takes the extension, its pop-over and its filter in the middle of
        // a hover. The events that follow go to the application and the first editor.
        other.reset();
        QCoreApplication::sendEvent(qApp, &change);
        pressAt(editor.get(), QPoint(5, 5));
    }

    // The host deletes the extension, or the editor, from its slot on the extension's
    // announcements, the pointer resting for the real delay: nothing of them is reached
    // afterwards, and the editor types, is hovered and goes as without the extension.
    void deleted_fromItsOwnSignal_data()
    {
        QTest::addColumn<bool>("asItStarts"); // else as the hover ends, on typing
        QTest::addColumn<bool>("editorToo");
        QTest::newRow("extension, as the hover starts") << true << false;
        QTest::newRow("extension, as the hover ends") << false << false;
        QTest::newRow("editor, as the hover starts") << true << true;
    }

    void deleted_fromItsOwnSignal()
    {
        QFETCH(bool, asItStarts);
        QFETCH(bool, editorToo);
        auto editor = hoverEditor();
        QVERIFY(editor);
        QScrivane *e = editor.get();
        // After the reset, e would dangle, so the editor's end is read from this guarded pointer.
        const QPointer<QScrivane> shown = e;
        const QPointer<HoverExtension> hover = editor->extension<HoverExtension>();
        const QPointer<QCodeHoverPopover> popover = hover->hoverPopover();
        // The deletion runs inside the signal, with the extension's own emitting call still on the
        // stack. Once the signal returns, that call must not touch its members, nor the editor
        // when that went too.
        const auto remove = [&editor, e, editorToo] {
            if (editorToo)
                editor.reset();
            else
                delete e->extension(HoverExtension::A_NAME);
        };
        if (asItStarts)
            connect(e, &QScrivane::hoverActivated, e, remove);
        else
            connect(e, &QScrivane::hoverDeactivated, e, remove);

        editor->setFocus();
        // Uses a plain move and the real timer instead of hoverAt(), so that in the starting rows
        // the deletion happens beneath the timer's own call.
        moveTo(*editor, charPoint(*editor, 0, 2), 1000);
        if (asItStarts) {
            QTRY_VERIFY_WITH_TIMEOUT(!hover, testlimits::waitMs);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(hover->_hoverState, State::ACTIVE, testlimits::waitMs);
            // The key inserts "x" at position 0, which ends the hover and so deletes the extension
            // while the editor is still handling that key.
            QTest::keyClick(e, Qt::Key_X);
            QVERIFY(!hover);
        }
        QVERIFY(!popover);
        if (editorToo) {
            QVERIFY(!shown);
            // Nothing is left to type into, and e must not be used any more.
            return;
        }
        QVERIFY(!editor->extension(HoverExtension::A_NAME));
        editor->setTextCursor(editor->textCursor(0));
        QTest::keyClicks(e, QStringLiteral("yz"));
        // With the caret put back to 0, "yz" comes first. When the hover ended on typing, the
        // earlier "x" stands between it and "alpha".
        QVERIFY(editor->toPlainText().startsWith(asItStarts ? QStringLiteral("yzalpha")
                                                            : QStringLiteral("yzxalpha")));
        // Moves over "gamma" would start a wait if any hook of the extension were still registered
        // with the editor.
        moveTo(*editor, charPoint(*editor, 2, 2), 2000);
        moveTo(*editor, charPoint(*editor, 2, 3), 2100);
        QCoreApplication::processEvents();
        // Destroyed here and not at the end of the scope, as the last step of the test: the editor
        // must not delete the extension again.
        editor.reset();
    }
};

// The class with Q_OBJECT is defined in this source file, so the output of moc has to be included
// after it.
QTEST_MAIN(TestHover)
#include "tst_hover.moc"
