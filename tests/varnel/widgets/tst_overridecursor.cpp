/*
 * Checks that a holder puts at most one entry on Qt's application-wide stack of override cursors
 * and takes off only that one. The tests play the host by calling QGuiApplication directly, then
 * read the top entry through topShape(). The stack outlives each test, so cleanup() empties it.
 */
#include "varnel/widgets/overridecursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

#include <optional>

using namespace varnel;

namespace {

// Empty when the stack is, as Qt then returns a null pointer.
std::optional<Qt::CursorShape> topShape()
{
    const QCursor *top = QGuiApplication::overrideCursor();
    return top ? std::optional(top->shape()) : std::nullopt;
}

} // namespace

class TestOverrideCursor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after a failed test too, where a failing QCOMPARE returns before the pops below it.
    void cleanup()
    {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    void setAndRestore_onlyItsOwn()
    {
        OverrideCursorHolder holder;
        holder.restore(); // nothing pushed: nothing popped
        QCOMPARE(topShape(), std::nullopt);

        QGuiApplication::setOverrideCursor(Qt::WaitCursor); // the host's
        holder.restore();
        QCOMPARE(topShape(), Qt::WaitCursor);

        holder.set(Qt::PointingHandCursor);
        holder.set(Qt::PointingHandCursor); // held already: no second push
        QVERIFY(holder.isSet());
        QCOMPARE(topShape(), Qt::PointingHandCursor);
        holder.restore();
        QVERIFY(!holder.isSet());
        QCOMPARE(topShape(), Qt::WaitCursor);
        holder.restore();
        QCOMPARE(topShape(), Qt::WaitCursor);
        QGuiApplication::restoreOverrideCursor();
        QCOMPARE(topShape(), std::nullopt);
    }

    void restore_keepsACursorPushedOverItsOwn()
    {
        OverrideCursorHolder holder;
        holder.set(Qt::PointingHandCursor);
        // The stack is now hand, wait: a plain pop would take the host's entry and leave the hand
        // showing.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        holder.restore();
        QVERIFY(!holder.isSet());
        QCOMPARE(topShape(), Qt::WaitCursor);
        QGuiApplication::restoreOverrideCursor();
        QCOMPARE(topShape(), std::nullopt); // its own went from below
    }

    void restore_afterSomeonePoppedIt()
    {
        OverrideCursorHolder holder;
        holder.set(Qt::PointingHandCursor);
        QGuiApplication::restoreOverrideCursor();
        // The wait cursor now stands at the depth the hand had, so the stack's size alone cannot
        // tell them apart.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        holder.restore(); // its entry is gone: the host's stays
        QVERIFY(!holder.isSet());
        QCOMPARE(topShape(), Qt::WaitCursor);
    }

    void destruction_popsItsOwn()
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        {
            // The scope ends without restore(), which leaves the pop to the destructor.
            OverrideCursorHolder holder;
            holder.set(Qt::PointingHandCursor);
        }
        QCOMPARE(topShape(), Qt::WaitCursor);
    }
};

QTEST_MAIN(TestOverrideCursor)
#include "tst_overridecursor.moc"
