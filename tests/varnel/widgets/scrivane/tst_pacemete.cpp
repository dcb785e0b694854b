/*
 * Exercises a recorder that times named operations and the three overlay labels that display its
 * figures, with a hand-set clock so that durations are chosen numbers instead of measurements. A
 * test sets the clock, calls begin, moves the clock and calls end; the recorder then keeps a
 * history under that name, and a label turns its newest entry and the average into text when
 * refresh runs. The recorder is shared between test and label, so what is recorded after a label
 * is set up shows at its next refresh. Real time plays a part only where the default clock or the
 * refresh timer is under test.
 */
#include "testlimits.h"
#include "varnel/errors.h"
#include "varnel/gui/letterform_setup.h"
#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/pacemete.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <utility>

using namespace varnel;

namespace {

// A clock the test sets by hand, in seconds.
struct ManualClock
{
    // Held by shared pointer so that the function handed to the pacemeter reads the same double
    // the test writes. It also lets helpers that take a const ManualClock move the time, because
    // constness stops at the pointer.
    std::shared_ptr<double> now = std::make_shared<double>(0.0);
    Pacemeter::Clock clock() const
    {
        // Copies the pointer rather than capturing the struct, so the function stays valid even
        // after the ManualClock is gone.
        return [now = now] { return *now; };
    }
};

PacemeterPtr manualPacemeter(const ManualClock &clock, int window = 60)
{
    auto pacemeter = std::make_shared<Pacemeter>(window);
    // Must come before the first begin; a begin read from the default clock and an end read from
    // the manual one would give a meaningless duration.
    pacemeter->setClock(clock.clock());
    return pacemeter;
}

// Records one operation of exactly dt milliseconds (dt a multiple of 1/1024 ms
// keeps the arithmetic exact).
void record(const ManualClock &clock, Pacemeter &pacemeter, const QString &call, double dt,
            const QVariant &params = QVariant(), const QVariant &result = QVariant())
{
    *clock.now = 0.0;
    // The start is put back to 0 for each operation, so the end reading alone is the duration: for
    // dt = 30 the readings are 0 and 0.03 s. Time therefore runs backwards between two operations,
    // which does no harm because a duration depends only on its own begin and end.
    pacemeter.begin(call, params);
    *clock.now = dt / 1000.0;
    pacemeter.end(call, result);
}

// Builds the result an edit is recorded with. The removed text comes first, in the order in which
// the display prints its counts: removing "\n" and adding "a\r\nb\n" reads as -1 +2.
QTextEditChange change(const QString &removed, const QString &added)
{
    QTextEditChange c;
    c.removedText = removed;
    c.addedText = added;
    return c;
}

using Record = std::tuple<double, QVariant, QVariant>;

} // namespace

// Makes the record type known to QVariant, which carries the table columns of the texts test. The
// macro specialises a Qt template, so it stands outside the unnamed namespace, and the alias keeps
// the commas of the tuple out of the macro's argument.
Q_DECLARE_METATYPE(Record)

class TestPacemete : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --- Pacemeter ---

    void durationInMilliseconds()
    {
        ManualClock clock;
        const PacemeterPtr p = manualPacemeter(clock);
        *clock.now = 100.0;
        p->begin(QStringLiteral("op"), QStringLiteral("key"));
        *clock.now = 100.0025;
        p->end(QStringLiteral("op"), 7);

        const PacemeterHistory &history = p->calls(QStringLiteral("op"));
        QCOMPARE(history.size(), std::size_t(1));
        // Compared with a tolerance because 100.0025 has no exact binary form, so the difference
        // from 100.0 times 1000 is only close to 2.5.
        QVERIFY(qAbs(history.front().dt - 2.5) < 1e-6);
        QCOMPARE(history.front().params, QVariant(QStringLiteral("key")));
        QCOMPARE(history.front().result, QVariant(7));
    }

    void pairingByNameLatestBeginWins()
    {
        ManualClock clock;
        const PacemeterPtr p = manualPacemeter(clock);
        const QString edit = QStringLiteral("editor.edit");

        // An end without a begin records nothing.
        p->end(edit, QVariant::fromValue(change(QString(), QStringLiteral("a"))));
        QVERIFY(p->calls(edit).empty());

        *clock.now = 1.0;
        p->begin(edit, QStringLiteral("p1"));
        *clock.now = 2.0;
        // Replaces the begin made at 1.0 instead of stacking on it. The end at 2.5 then gives 500
        // ms with "p2"; pairing with the first begin would give 1500 ms with "p1".
        p->begin(edit, QStringLiteral("p2"));
        p->begin(QStringLiteral("other"), QStringLiteral("x")); // another name does not interfere
        *clock.now = 2.5;
        p->end(edit, QStringLiteral("r"));
        *clock.now = 3.0;
        // The first end has used up the pending begin, so this one finds nothing to pair with and
        // the history stays at one record.
        p->end(edit, QStringLiteral("again")); // idempotent

        const PacemeterHistory &history = p->calls(edit);
        QCOMPARE(history.size(), std::size_t(1));
        // An exact comparison works here: 2.0, 2.5 and their difference 0.5 are all exact in
        // binary.
        QCOMPARE(history.front().dt, 500.0);
        QCOMPARE(history.front().params, QVariant(QStringLiteral("p2")));
        QCOMPARE(history.front().result, QVariant(QStringLiteral("r")));
        QVERIFY(p->calls(QStringLiteral("other")).empty()); // still pending, never ended
    }

    void nothingGivenStoresNothing()
    {
        ManualClock clock;
        const PacemeterPtr p = manualPacemeter(clock);
        record(clock, *p, QStringLiteral("op"), 1.0);
        const PacemeterRecord &r = p->calls(QStringLiteral("op")).front();
        // The helper passes an invalid QVariant for both, and it has to come back invalid, not
        // turned into an empty string or a zero. The displays rely on this to tell a missing
        // result from a real one.
        QVERIFY(!r.params.isValid());
        QVERIFY(!r.result.isValid());
    }

    void windowDropsTheOldest_data()
    {
        // A value of -1 is a marker of this table for the constructor without arguments. It is
        // never passed on as a window, since a negative one throws.
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("operations");
        QTest::newRow("default, 61") << -1 << 61;
        QTest::newRow("3 of 5") << 3 << 5;
        QTest::newRow("0 keeps none") << 0 << 4;
    }

    void windowDropsTheOldest()
    {
        QFETCH(int, window);
        QFETCH(int, operations);
        ManualClock clock;
        const PacemeterPtr p
            = window < 0 ? std::make_shared<Pacemeter>() : std::make_shared<Pacemeter>(window);
        p->setClock(clock.clock());
        const int kept = window < 0 ? 60 : window;
        QCOMPARE(p->window(), kept);

        // The counter serves as both duration and params, so the params of a surviving record tell
        // which operation it came from.
        for (int i = 1; i <= operations; ++i)
            record(clock, *p, QStringLiteral("op"), i, i);

        const PacemeterHistory &history = p->calls(QStringLiteral("op"));
        QCOMPARE(history.size(), std::size_t(kept));
        // Oldest first: the newest `kept` operations in the order they ended.
        int expected = operations - kept + 1;
        // With a window of 3 and 5 operations the walk expects 3, 4, 5; with the default window
        // and 61 operations it expects 2 to 61. With a window of 0 the history is empty and the
        // loop body never runs.
        for (const PacemeterRecord &r : history)
            QCOMPARE(r.params.toInt(), expected++);
    }

    void callsIsLiveAndCreatesTheName()
    {
        ManualClock clock;
        const PacemeterPtr p = manualPacemeter(clock);
        // Asking for an unknown name creates its empty history and returns a reference to it. The
        // reference is kept across all the insertions below, so the container must not relocate
        // its elements when it grows.
        const PacemeterHistory &history = p->calls(QStringLiteral("never"));
        QVERIFY(history.empty());
        // New names after the first must not move the history handed out.
        for (int i = 0; i < 100; ++i)
            record(clock, *p, QStringLiteral("name%1").arg(i), 1.0);
        record(clock, *p, QStringLiteral("never"), 4.0);
        QCOMPARE(history.size(), std::size_t(1));
        // Compares addresses, not contents: a later call must give back the very same history
        // object and not an equal copy.
        QCOMPARE(&p->calls(QStringLiteral("never")), &history);
    }

    void clearForgetsHistoriesAndPendingBegins()
    {
        ManualClock clock;
        const PacemeterPtr p = manualPacemeter(clock);
        record(clock, *p, QStringLiteral("a"), 1.0);
        p->begin(QStringLiteral("b"));
        p->clear();
        QVERIFY(p->calls(QStringLiteral("a")).empty());
        // The begin of "b" was pending when clear ran. Had it survived, this end would complete it
        // and leave a record from before the clearing.
        p->end(QStringLiteral("b"));
        QVERIFY(p->calls(QStringLiteral("b")).empty());
    }

    void negativeWindowIsRefused() { QVERIFY_THROWS_EXCEPTION(ValueError, Pacemeter(-1)); }

    void defaultClockIsMonotonic()
    {
        Pacemeter p;
        p.setClock(nullptr); // restores the default, too
        // Runs more operations than the default window of 60 holds, so the loop below looks at the
        // newest 60 durations only.
        for (int i = 0; i < 100; ++i) {
            p.begin(QStringLiteral("op"));
            p.end(QStringLiteral("op"));
        }
        for (const PacemeterRecord &r : p.calls(QStringLiteral("op")))
            QVERIFY(r.dt >= 0.0);
    }

    // --- displays ---

    void construction()
    {
        QWidget editor;
        ManualClock clock;
        const PacemeterPtr tracer = manualPacemeter(clock);
        // Declared after the editor so that it is destroyed first and leaves the editor's list of
        // children. In the other order the editor would try to delete an object that lives on the
        // stack.
        EditorPerfHUD hud(&editor, tracer);
        QCOMPARE(hud.parentWidget(), &editor);
        QCOMPARE(hud.pacemeter(), tracer);
        QVERIFY(hud.testAttribute(Qt::WA_TransparentForMouseEvents));
        // The whole string is compared, indentation and line breaks included, so merely
        // reformatting the style sheet in the class makes this check fail.
        QCOMPARE(hud.styleSheet(),
                 QStringLiteral("\n        QLabel {\n            background: rgba(0, 0, 0, 170);\n"
                                "            color: #00ff90;\n            padding: 10px;\n"
                                "            border-radius: 6px;\n        }\n        "));
        QCOMPARE(hud.font().pixelSize(), 11);
        QCOMPARE(hud.font().families(), Q_FONT_FAMILIES_MONOSPACE);
        QVERIFY(hud.text().isEmpty());
        QVERIFY(!hud.isStarted());
        // The label's timer is found as its direct child, and there must be exactly one. An
        // interval of 40 ms gives 25 refreshes a second while it runs.
        const auto timers = hud.findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(timers.size(), 1);
        QCOMPARE(timers.front()->interval(), 40);
        QVERIFY(!timers.front()->isSingleShot());

        SyntaxHighlightPerfHUD highlight(&editor);
        DecoratePerfHUD decorate(&editor);
        QVERIFY(!highlight.pacemeter());
        QVERIFY(!decorate.pacemeter());
    }

    void texts_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("hasTracer");
        QTest::addColumn<QList<Record>>("records");
        // A rate is 1000 divided by a time in milliseconds, cut to a whole number. The average
        // rate comes from the average time, not from averaging rates: 10 ms and 30 ms give 1000 /
        // 20 = 50, whereas the mean of the two rates would be about 67.
        QTest::addColumn<QString>("expected");

        // The three titles are padded to the same width between the dashes, and each line of a
        // text ends in a space before its line break; the expected strings below depend on both.
        const QString edit = QStringLiteral("[-  Document Edit -] \n");
        const QString light = QStringLiteral("[-    Highlight   -] \n");
        const QString deco = QStringLiteral("[-    Decorate    -] \n");
        const auto editRecord
            = [](double dt, const QString &key, const QString &removed, const QString &added) {
                  return Record {dt, key, QVariant::fromValue(change(removed, added))};
              };

        // Rows without a tracer must have no records, because the test would otherwise record into
        // a null pointer.
        QTest::newRow("edit, no tracer")
            << "edit" << false << QList<Record> {} << edit + " No perf tracer set.";
        QTest::newRow("highlight, no tracer")
            << "highlight" << false << QList<Record> {} << light + " No perf tracer set.";
        QTest::newRow("decorate, no tracer")
            << "decorate" << false << QList<Record> {} << deco + " No perf tracer set.";
        QTest::newRow("edit, collecting")
            << "edit" << true << QList<Record> {} << edit + " Perf: collecting...";
        QTest::newRow("highlight, collecting")
            << "highlight" << true << QList<Record> {} << light + " Perf: collecting...";
        QTest::newRow("decorate, collecting")
            << "decorate" << true << QList<Record> {} << deco + " Perf: collecting...";

        // The average covers the whole history; the details come from the newest.
        QTest::newRow("edit, average of two")
            << "edit" << true
            << QList<Record> {editRecord(10.0, "A", "x", "y"), editRecord(30.0, "Ctrl+Z", "", "a")}
            << edit
                + " Avg. FPS: 50 \n      FPS: 33 \n Avg.Time: 20.00 ms \n     Time: 30.00 ms \n"
                  " Keyboard: Ctrl+Z \n    Lines: -0 +1";
        QTest::newRow("edit, CR LF counted once")
            << "edit" << true << QList<Record> {editRecord(4.0, "Return", "\n", "a\r\nb\n")}
            << edit
                + " Avg. FPS: 250 \n      FPS: 250 \n Avg.Time: 4.00 ms \n     Time: 4.00 ms \n"
                  " Keyboard: Return \n    Lines: -1 +2";
        // U+2029 is the character Qt's text documents use between paragraphs in selected text, so
        // it has to count as a line break just as "\n" does.
        QTest::newRow("edit, paragraph separator")
            << "edit" << true << QList<Record> {editRecord(0.5, "Del", QStringLiteral("\u2029"), "")}
            << edit
                + " Avg. FPS: 2000 \n      FPS: 2000 \n Avg.Time: 0.50 ms \n     Time: 0.50 ms \n"
                  " Keyboard: Del \n    Lines: -1 +0";
        // Ties round to even, as ".2f" does on the exact binary value.
        QTest::newRow("edit, rounding of a tie")
            << "edit" << true
            << QList<Record> {editRecord(0.375, "b", "", "b"), editRecord(0.125, "a", "", "a")}
            << edit
                + " Avg. FPS: 4000 \n      FPS: 8000 \n Avg.Time: 0.25 ms \n     Time: 0.12 ms \n"
                  " Keyboard: a \n    Lines: -0 +1";
        // 1000 / 0.375 is 2666.67 and is cut to 2666, not rounded up. The time 0.375 lies exactly
        // between 0.37 and 0.38 and goes to the even digit, 0.38.
        QTest::newRow("edit, truncation") << "edit" << true << QList<Record> {editRecord(0.375, "b", "", "b")}
                                          << edit
                + " Avg. FPS: 2666 \n      FPS: 2666 \n Avg.Time: 0.38 ms \n     Time: 0.38 ms \n"
                  " Keyboard: b \n    Lines: -0 +1";
        // A missing key leaves its place blank and an unusable result turns the counts into
        // question marks, while the timing lines are still written in full.
        QTest::newRow("edit, result not a change")
            << "edit" << true << QList<Record> {Record {8.0, QVariant(), QVariant()}}
            << edit
                + " Avg. FPS: 125 \n      FPS: 125 \n Avg.Time: 8.00 ms \n     Time: 8.00 ms \n"
                  " Keyboard:  \n    Lines: -? +?";
        // Dividing by a zero duration gives infinity, which must be printed as such; converting it
        // to an integer type would be undefined.
        QTest::newRow("edit, zero durations")
            << "edit" << true << QList<Record> {editRecord(0.0, "a", "", "a")}
            << edit
                + " Avg. FPS: inf \n      FPS: inf \n Avg.Time: 0.00 ms \n     Time: 0.00 ms \n"
                  " Keyboard: a \n    Lines: -0 +1";
        // 1000 / dt = 2^70 does not fit a 64-bit integer; it is still written exactly.
        QTest::newRow("edit, rate beyond 64 bits")
            << "edit" << true << QList<Record> {editRecord(std::ldexp(1000.0, -70), "a", "", "")}
            << edit
                + " Avg. FPS: 1180591620717411303424 \n      FPS: 1180591620717411303424 \n"
                  " Avg.Time: 0.00 ms \n     Time: 0.00 ms \n Keyboard: a \n    Lines: -0 +0";

        // The second number is an end that is not itself counted: 5 to 6 is one line, where an
        // inclusive count would give 2.
        QTest::newRow("highlight, (5, 6)")
            << "highlight" << true
            << QList<Record> {Record {2.0, QVariant(), QVariant::fromValue(std::pair(5, 6))}}
            << light
                + " Avg. FPS: 500 \n      FPS: 500 \n Avg.Time: 2.00 ms \n     Time: 2.00 ms \n"
                  "    Lines: 1 \n     From: 5 \n     / To: 6";
        // A start of 0 is a valid position and must be printed, not mistaken for a missing value.
        QTest::newRow("highlight, (0, 1)")
            << "highlight" << true
            << QList<Record> {Record {2.0, QVariant(), QVariant::fromValue(std::pair(0, 1))}}
            << light
                + " Avg. FPS: 500 \n      FPS: 500 \n Avg.Time: 2.00 ms \n     Time: 2.00 ms \n"
                  "    Lines: 1 \n     From: 0 \n     / To: 1";
        QTest::newRow("highlight, result not a pair")
            << "highlight" << true << QList<Record> {Record {2.0, QVariant(), QStringLiteral("x")}}
            << light
                + " Avg. FPS: 500 \n      FPS: 500 \n Avg.Time: 2.00 ms \n     Time: 2.00 ms \n"
                  "    Lines: ? \n     From: ? \n     / To: ?";
        // The rate 62.5 is cut to 62. The count comes from the result, 42; the params, 99, appear
        // nowhere in the text.
        QTest::newRow("decorate, count") << "decorate" << true << QList<Record> {Record {16.0, 99, 42}}
                                         << deco
                + " Avg. FPS: 62 \n      FPS: 62 \n Avg.Time: 16.00 ms \n     Time: 16.00 ms \n    Decos: 42";
    }

    void texts()
    {
        QFETCH(QString, display);
        QFETCH(bool, hasTracer);
        QFETCH(QList<Record>, records);
        QFETCH(QString, expected);

        QWidget editor;
        ManualClock clock;
        const PacemeterPtr tracer = hasTracer ? manualPacemeter(clock) : nullptr;
        // One pointer type serves all three displays, so refresh called through it must reach the
        // formatting of the actual class.
        std::unique_ptr<EditorPerfHUD> hud;
        QString call;
        if (display == u"edit") {
            hud = std::make_unique<EditorPerfHUD>(&editor, tracer);
            // Each display reads the history of one operation name. Recording under a different
            // name would leave it at "collecting".
            call = QStringLiteral("editor.edit");
        } else if (display == u"highlight") {
            hud = std::make_unique<SyntaxHighlightPerfHUD>(&editor);
            call = QStringLiteral("document.syntaxhighlight");
        } else {
            hud = std::make_unique<DecoratePerfHUD>(&editor);
            call = QStringLiteral("editor.decorate");
        }
        // For the edit display this sets the tracer it already has, which must change nothing; the
        // other two receive theirs only here.
        hud->setPacemeter(tracer);
        for (const auto &[dt, params, result] : records)
            record(clock, *tracer, call, dt, params, result);

        hud->refresh();
        QCOMPARE(hud->text(), expected);
        // Refreshing must only read: the history still holds exactly the records put in, and none
        // when the row had none.
        if (tracer)
            QCOMPARE(tracer->calls(call).size(), std::size_t(records.size()));
    }

    void averageCoversTheWindowOnly()
    {
        QWidget editor;
        ManualClock clock;
        const PacemeterPtr tracer = manualPacemeter(clock);
        EditorPerfHUD hud(&editor, tracer);
        record(clock, *tracer, QStringLiteral("editor.edit"), 1000.0, QStringLiteral("a"),
               QVariant::fromValue(change("", "a")));
        // Sixty more operations fill the default window and push the 1000 ms one out. If it still
        // counted, the average would be 1600 / 61, about 26.23 ms, instead of 10.00.
        for (int i = 0; i < 60; ++i)
            record(clock, *tracer, QStringLiteral("editor.edit"), 10.0, QStringLiteral("a"),
                   QVariant::fromValue(change("", "a")));
        hud.refresh();
        QVERIFY2(hud.text().contains(u" \n Avg.Time: 10.00 ms \n"), qPrintable(hud.text()));
    }

    void sizeHintChangedOnlyOnChange()
    {
        QWidget editor;
        EditorPerfHUD hud(&editor);
        QSignalSpy spy(&hud, &EditorPerfHUD::sizeHintChanged);
        hud.refresh(); // the stored hint is 0 x 0 until the first text
        QCOMPARE(spy.count(), 1);
        QCOMPARE(hud.size(), hud.sizeHint()); // fitted to the text
        // Setting the same text and refreshing to the same text leave the size hint as it was, so
        // neither may emit the signal. A needless signal would cost whoever listens a layout pass.
        hud.setText(hud.text());
        hud.refresh();
        QCOMPARE(spy.count(), 1);
        // The extra line makes the hint taller, and the change must be reported even though the
        // text was set directly and not by a refresh.
        hud.setText(hud.text() + QStringLiteral(" \n one more line"));
        QCOMPARE(spy.count(), 2);
    }

    void setPacemeterAndClearShowAtTheNextRefresh()
    {
        QWidget editor;
        ManualClock clock;
        const PacemeterPtr tracer = manualPacemeter(clock);
        SyntaxHighlightPerfHUD hud(&editor);
        hud.setPacemeter(tracer);
        record(clock, *tracer, QStringLiteral("document.syntaxhighlight"), 1.0, QVariant(),
               QVariant::fromValue(std::pair(3, 4)));
        hud.refresh();
        QVERIFY(hud.text().endsWith(u"/ To: 4"));

        // Empties the recorder while the label keeps hold of it, so the next text is "collecting"
        // and not the one for a missing tracer.
        tracer->clear();
        hud.refresh();
        QCOMPARE(hud.text(), QStringLiteral("[-    Highlight   -] \n Perf: collecting..."));

        // Taking the tracer away does not redraw anything; the old text stays until the next
        // refresh.
        hud.setPacemeter(nullptr);
        QCOMPARE(hud.text(), QStringLiteral("[-    Highlight   -] \n Perf: collecting..."));
        hud.refresh();
        QCOMPARE(hud.text(), QStringLiteral("[-    Highlight   -] \n No perf tracer set."));
    }

    void timerRefreshesOnlyWhileStarted()
    {
        QWidget editor;
        ManualClock clock;
        DecoratePerfHUD hud(&editor);
        hud.start();
        QVERIFY(hud.isStarted());
        QVERIFY(hud.text().isEmpty()); // start itself does not refresh
        QTRY_COMPARE_WITH_TIMEOUT(hud.text(), QStringLiteral("[-    Decorate    -] \n No perf tracer set."),
                                  testlimits::waitMs);

        hud.stop();
        QVERIFY(!hud.isStarted());
        const PacemeterPtr tracer = manualPacemeter(clock);
        hud.setPacemeter(tracer);
        record(clock, *tracer, QStringLiteral("editor.decorate"), 1.0, QVariant(), 3);
        // Long enough for three intervals of 40 ms. Since the new tracer already holds a record, a
        // timer still running would have changed the text by now.
        QTest::qWait(150);
        QCOMPARE(hud.text(), QStringLiteral("[-    Decorate    -] \n No perf tracer set."));

        hud.start();
        QTRY_VERIFY_WITH_TIMEOUT(hud.text().endsWith(u"Decos: 3"), testlimits::waitMs);
    }

    void editorDestroyedStopsTheTimer()
    {
        // Allocated on the heap so that it can be destroyed while the label lives on.
        auto *editor = new QWidget;
        QWidget other;
        EditorPerfHUD hud(editor);
        hud.setParent(&other); // outlive the editor
        hud.start();
        delete editor;
        // The editor was no longer the parent when it died, so the label has to follow the
        // editor's destruction by itself and not through parenthood.
        QVERIFY(!hud.isStarted());
    }
};

// The class is declared with Q_OBJECT in a source file, so its moc output has to be included after
// the declaration, at the end.
QTEST_MAIN(TestPacemete)
#include "tst_pacemete.moc"
