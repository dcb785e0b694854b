// The highlighter's thread against edits: whatever the order in which edits, the
// thread's parses and its comparisons of long trees arrive, the highlighter ends
// idle with the colours of a fresh highlight.

#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/glossmark.h"

#include "glossmarktesting.h"
#include "testlimits.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QTimer>

#include <deque>
#include <mutex>

using namespace varnel;
using glossmarktesting::bigClass;
using glossmarktesting::differenceFromFresh;
using glossmarktesting::replace;

namespace {

// More rows than a reparse asks tree-sitter at once which rows it changed.
constexpr int kLongDocumentRows = 20050;

// Rows of the large class of the module below, and about where its decorated
// row lies.
constexpr int kBigRows = 12000;
constexpr int kDecoratedRow = 2 + kBigRows - 3;

// A long module: a very large class, then classes each followed by a tuple of both
// kinds of triple quotes, so that quotes typed above make strings of the rows up
// to the next tuple and every tuple after that flips: the rows a reparse changes
// reach far.
QString moduleQuotingQuotes()
{
    QStringList all {QStringLiteral("import os"), QString()};
    all << bigClass(kBigRows);
    for (int i = 0; all.size() < kLongDocumentRows; ++i)
        all << QString() << QStringLiteral("class Node%1(Base):").arg(i)
            << QStringLiteral("    def visit(self, node):")
            << QStringLiteral("        for field, value in fields(node):")
            << QStringLiteral("            return node.items[%1]").arg(i) << QString()
            << QStringLiteral("QUOTES = ('\"\"\"', \"'''\")");
    return all.join(u'\n');
}

// Holds what the highlighter's thread finishes, until the test hands it over.
class HeldResults
{
public:
    QAsyncTreeSitterGlossmark::ResultGate gate()
    {
        return [this](bool comparison, std::function<void()> handOver) {
            std::lock_guard lock(_mutex);
            _held.push_back({comparison, std::move(handOver)});
            ++_received;
        };
    }
    qsizetype count()
    {
        std::lock_guard lock(_mutex);
        return qsizetype(_held.size());
    }
    // Whether the result at index is a comparison's.
    bool isComparison(qsizetype index)
    {
        std::lock_guard lock(_mutex);
        return _held.at(size_t(index)).first;
    }
    // Hands the result at index to the highlighter, which takes it at once.
    void handOver(qsizetype index, QObject *highlighter)
    {
        std::function<void()> handOver;
        {
            std::lock_guard lock(_mutex);
            handOver = std::move(_held.at(size_t(index)).second);
            _held.erase(_held.begin() + index);
        }
        handOver();
        QCoreApplication::sendPostedEvents(highlighter, QEvent::MetaCall);
    }
    // Waits until each of the jobs sent has ended and its result is held: what
    // the test does next then depends on nothing the thread's speed decides.
    // False if they have not within the tests' wait.
    bool waitForAll(qint64 sent)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            {
                std::lock_guard lock(_mutex);
                if (_received >= sent)
                    return true;
            }
            if (clock.elapsed() > testlimits::waitMs)
                return false;
            QThread::msleep(1);
        }
    }

private:
    std::mutex _mutex;
    std::deque<std::pair<bool, std::function<void()>>> _held;
    qint64 _received = 0;
};

// A long document highlighted whole, then left to a highlighter whose parses all
// go to its thread (a budget of one microsecond) and whose results are held.
struct Held
{
    explicit Held(const QString &text)
    {
        document.setPlainText(text);
        glossmark._setSliceBudget(0);
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        timer = glossmark.findChild<QTimer *>();
        highlighted = testlimits::runUntil([this] { return !glossmark.isRunning(); });
        glossmark._setSliceBudget(1);
        glossmark._setResultGate(results.gate());
    }

    // One tick of the highlighter, if its timer runs. Ticks are run by hand: the
    // event loop would also run them, and hand over results as they come.
    void tick()
    {
        if (timer->isActive())
            QMetaObject::invokeMethod(timer, "timeout");
    }
    // Every result sent so far is held.
    bool allHeld() { return results.waitForAll(glossmark._jobsSent()); }
    // Hands over a held result: the oldest, or one chosen by random.
    void handOver(QRandomGenerator *random = nullptr)
    {
        const qsizetype n = results.count();
        results.handOver(random ? qsizetype(random->bounded(quint32(n))) : 0, &glossmark);
    }

    QTextBlock block(int row) const { return document.findBlockByNumber(row); }

    QTextDocumentEx document;
    PythonGlossmark glossmark {Q_CODE_LIGHT};
    QTimer *timer = nullptr;
    HeldResults results;
    // Whether the highlight of the text as given ended.
    bool highlighted = false;
};

// Runs the ticks until the highlighter is idle, handing over the results as they
// come, or with random, at random between ticks and in a random order; false if
// it is not idle after a bound far above what the text needs.
bool runToIdle(Held &h, QRandomGenerator *random = nullptr)
{
    for (qint64 step = 0; step < 20 * qint64(kLongDocumentRows) * 10; ++step) {
        if (!h.allHeld())
            return false;
        const bool held = h.results.count() > 0;
        if (held && (!h.timer->isActive() || (random && random->bounded(20) == 0)))
            h.handOver(random);
        else if (h.timer->isActive())
            h.tick();
        else
            return !h.glossmark.isRunning();
    }
    return false;
}

} // namespace

class TestGlossmarkWorker : public QObject
{
    Q_OBJECT

private slots:
    void stoppedScan_goesOnWhateverComesBeforeTheNextTick_data()
    {
        QTest::addColumn<bool>("viewMoves");
        QTest::newRow("the rows a long reparse changed come back") << false;
        QTest::newRow("the view moves") << true;
    }

    // The pass stops inside the scan of a very large node's rows for the order of
    // its names, the row waiting for the next tick. Before that tick, the rows a
    // long reparse changed come back from the highlighter's thread, or the view
    // moves, and the view is to be coloured first: nothing in it waits, and the
    // ticks after go on with the scan until the highlighter is idle.
    void stoppedScan_goesOnWhateverComesBeforeTheNextTick()
    {
        QFETCH(bool, viewMoves);
        QStringList rows = bigClass(19504);
        const int decorated = int(rows.size()) - 3;
        while (rows.size() < kLongDocumentRows)
            rows << QStringLiteral("value = %1").arg(rows.size());
        Held h(rows.join(u'\n'));
        QVERIFY(h.highlighted);
        const int window = decorated / 256 * 256;
        // The rows in view lie between two edits, which the pass walks in turn.
        const int viewFirst = window - 39;
        h.glossmark._setRowsInView(viewFirst, viewFirst + 30);
        const auto typeAfterName = [&](int row) {
            const QTextBlock block = h.block(row);
            replace(h.document, block.position() + int(block.text().indexOf(u'(')), 0, QStringLiteral("x"));
        };
        typeAfterName(viewFirst - 1);
        typeAfterName(decorated);

        // The parse goes to the thread; its tree comes back, and the comparison of
        // the trees goes out.
        while (h.timer->isActive())
            h.tick();
        QVERIFY(h.allHeld());
        QCOMPARE(h.results.count(), 1);
        QVERIFY(!h.results.isComparison(0));
        h.handOver();
        QVERIFY(h.allHeld());
        QCOMPARE(h.results.count(), 1);
        QVERIFY(h.results.isComparison(0));
        // The view's move is what comes before the next tick: the comparison has
        // come back at once.
        if (viewMoves)
            h.handOver();
        // One tick for the view, one a row to the window, then the scan, which
        // takes a tick for each 256 rows above the window.
        for (int i = 0; i < 1 + 40 + 20; ++i)
            h.tick();
        if (viewMoves)
            h.glossmark._setRowsInView(100, 140);
        else
            h.handOver();
        QVERIFY2(runToIdle(h), "the highlighter never became idle");
        QCOMPARE(differenceFromFresh(h.document), QString());
    }

    void interleavings_endIdleAsAFreshHighlight_data()
    {
        QTest::addColumn<quint32>("seed");
        const int seeds = qEnvironmentVariableIsSet("GLOSSMARK_WORKER_SEEDS")
            ? qEnvironmentVariableIntValue("GLOSSMARK_WORKER_SEEDS")
            : 4;
        for (int seed = 1; seed <= seeds; ++seed)
            QTest::addRow("seed %d", seed) << quint32(seed);
    }

    // Edits above, inside and below the rows in view, triple quotes among them,
    // while the parses and comparisons of the highlighter's thread are held and
    // handed over in a random order, with ticks between.
    void interleavings_endIdleAsAFreshHighlight()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        Held h(moduleQuotingQuotes());
        QVERIFY(h.highlighted);
        const auto anyRow = [&](int from, int to) { return from + int(random.bounded(quint32(to - from))); };
        int view = 15000;
        h.glossmark._setRowsInView(view, view + 40);
        for (int step = 0; step < 300; ++step) {
            QVERIFY(h.allHeld());
            const int rows = h.document.blockCount();
            const quint32 roll = random.bounded(100);
            if (roll < 10) {
                // An edit at the top, deep in the large class, in view or below.
                const int zone = int(random.bounded(4));
                const int row = zone == 0 ? anyRow(0, 200)
                    : zone == 1           ? anyRow(kDecoratedRow - 200, kDecoratedRow + 4)
                    : zone == 2           ? anyRow(view, view + 40)
                                          : anyRow(rows - 300, rows);
                const QTextBlock block = h.block(row);
                const QString text = block.text();
                // Typed after the row's indentation, so that an edit in the class
                // may leave it whole.
                int indent = 0;
                while (indent < text.size() && text.at(indent) == u' ')
                    ++indent;
                const int at = block.position() + indent;
                const QString spaces = text.left(indent);
                switch (random.bounded(5)) {
                case 0:
                    replace(h.document, at, 0, QStringLiteral("\"\"\""));
                    break;
                case 1:
                    replace(h.document, block.position(), 0,
                            spaces + QStringLiteral("a = 1\n") + spaces + QStringLiteral("b = 2\n"));
                    break;
                case 2:
                    if (row + 2 < rows)
                        replace(h.document, block.position(), h.block(row + 2).position() - block.position(),
                                QString());
                    break;
                case 3:
                    // A name made longer.
                    replace(h.document, text.contains(u'(') ? block.position() + int(text.indexOf(u'(')) : at,
                            0, QStringLiteral("x"));
                    break;
                default:
                    replace(h.document, block.position(), 0, QStringLiteral("x"));
                    break;
                }
            } else if (roll < 20) {
                // The view moves: anywhere, to the top or to the rows above the
                // class's end.
                const quint32 where = random.bounded(3);
                view = where == 0 ? anyRow(0, rows - 50)
                    : where == 1  ? anyRow(0, 100)
                                  : anyRow(kDecoratedRow - 400, kDecoratedRow - 250);
                h.glossmark._setRowsInView(view, view + 40);
            } else if (roll < 45 && h.results.count() > 0) {
                h.handOver(&random);
            } else {
                // A few ticks, or enough for a parse to copy the text and go to
                // the thread.
                for (int ticks = int(random.bounded(random.bounded(2) ? 700 : 20)); ticks > 0; --ticks)
                    h.tick();
            }
        }
        QVERIFY2(runToIdle(h, &random), "the highlighter never became idle");
        QCOMPARE(differenceFromFresh(h.document), QString());
    }
};

QTEST_MAIN(TestGlossmarkWorker)
#include "tst_glossmark_worker.moc"
