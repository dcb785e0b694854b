#include "varnel/widgets/scrivane/extensions/datemargin.h"

#include "../../themeswitch.h"
#include "margintesting.h"
#include "testlimits.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QContextMenuEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using namespace varnel;
using namespace margintesting;

using Timestamps = QMap<qint64, QDateTime>;
// Lets the map be a column of a test table. The alias is needed because the comma between QMap's
// template arguments would otherwise split the macro's argument in two.
Q_DECLARE_METATYPE(Timestamps)

namespace {

// A time in the machine's own zone, with no offset. The parser is expected to give the same kind
// of time for text that names no offset, so the comparisons hold in whatever zone the tests run.
QDateTime local(int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute));
}

} // namespace

class TestDatemargin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and data row, also when one has failed. It
    // undoes the style sheet and dark theme that theme steps may leave on the shared application
    // object, so that a row does not depend on those before it.
    void cleanup()
    {
        qApp->setStyleSheet(QString());
        QTheme::instance()->setDark(false);
    }

    void themeSwitchWhileShown_data()
    {
        QTest::addColumn<bool>("timeShown");
        QTest::addColumn<QStringList>("before"); // theme steps before the editor is made
        QTest::addColumn<QStringList>("after"); // and while it is shown
        // Each theme switch runs twice, with the bands alone and with the times written too.
        for (const bool timeShown : {false, true}) {
            for (const auto &[name, before, after] : themeSwitches()) {
                QTest::addRow("%s, %s", timeShown ? "times shown" : "bands only", name)
                    << timeShown << before << after;
            }
        }
    }

    // A theme switch while the margin is shown ends as a margin made under the new
    // theme: its bands and times in the new theme's colours, on screen too.
    void themeSwitchWhileShown()
    {
        QFETCH(bool, timeShown);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        // A caret that blinks would make the images differ by chance.
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        // A failing QVERIFY or QCOMPARE returns from the function at once, so the old flash time
        // is put back by a guard rather than by a last line that might not be reached.
        const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
        // Both editors come from this one recipe, so that only the moment of the theme switch can
        // tell their images apart. A window that is not exposed in time gives null, which the
        // caller's QVERIFY turns into a failure; QVERIFY's bare return cannot be used inside a
        // lambda that returns a value.
        const auto show = [timeShown]() -> std::unique_ptr<QScrivane> {
            auto editor = shownEditorWithOnly<Datemargin>(numberedLines(6));
            auto *panel = editor->extension<Datemargin>();
            // Long past: the bands keep their faintest tint however long the test runs.
            panel->setTimestamps(QStringLiteral("2;2020-01-01T09:30\n4;2020-02-01T10:00"));
            panel->setTimestampVisible(timeShown);
            if (!QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs))
                return nullptr;
            return editor;
        };

        runThemeSteps(before);
        // This editor is made between the two sets of steps and so lives through the switch.
        const std::unique_ptr<QScrivane> editor = show();
        QVERIFY(editor);
        runThemeSteps(after);
        QVERIFY(showsWhatItPaints(editor.get()));

        // The reference is made after all the steps and has known no theme but the last. Any
        // colour the first margin kept from before shows up as a difference between the two
        // images.
        const std::unique_ptr<QScrivane> fresh = show();
        QVERIFY(fresh);
        QCOMPARE(editor->extension<Datemargin>()->grab().toImage(),
                 fresh->extension<Datemargin>()->grab().toImage());
    }

    void setTimestamps_parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Timestamps>("expected");
        QTest::newRow("empty") << QString() << Timestamps();
        QTest::newRow("date and time") << "2;2024-05-01T09:30" << Timestamps {{2, local(1, 9, 30)}};
        QTest::newRow("later duplicate wins") << "1;2024-05-01T10:00\n3;2024-05-03 08:00\n1;2024-05-02T11:00"
                                              << Timestamps {{1, local(2, 11)}, {3, local(3, 8)}};
        // A record with more than one semicolon is dropped whole; it is not cut at the second one.
        QTest::newRow("second semicolon") << "2;2024-05-01T10:00;x" << Timestamps();
        QTest::newRow("blanks around the line number")
            << " 3 ;2024-05-01 10:00" << Timestamps {{3, local(1, 10)}};
        // Blanks are forgiven around the number only. The same blank in front of the time makes
        // the record invalid.
        QTest::newRow("blank before the time") << "3; 2024-05-01" << Timestamps();
        QTest::newRow("date alone is midnight") << "4;2024-05-01" << Timestamps {{4, local(1)}};
        // The numbers are not checked against the document, which has five lines here. They stay
        // in the map even where no block can carry them.
        QTest::newRow("line 0, negative and past the end are kept")
            << "0;2024-05-01\n-2;2024-05-01\n99;2024-05-01"
            << Timestamps {{0, local(1)}, {-2, local(1)}, {99, local(1)}};
        // Only the line feed ends a record, so the first one keeps its carriage return and its
        // time does not parse. The last record has none and is kept.
        QTest::newRow("carriage return")
            << "5;2024-05-01T10:00\r\n6;2024-05-01T10:00" << Timestamps {{6, local(1, 10)}};
        // Each record fails for a reason of its own: no semicolon, a number that is none, 30
        // February, hour 24, a date in another order, and empty lines. One bad record costs only
        // itself, as the rows with good neighbours show.
        QTest::newRow("no semicolon, bad number, bad date")
            << "7 2024-05-01\nx;2024-05-01\n7;2024-02-30\n7;2024-05-01T24:00\n7;01.05.2024\n\n"
            << Timestamps();
        QTest::newRow("seconds, fraction, offsets")
            << "1;2024-05-01T10:00:30.25+02:00\n2;2024-05-01T10:00Z\n3;2024-05-01 10:00:30"
            << Timestamps {{1,
                            QDateTime::fromString(QStringLiteral("2024-05-01T10:00:30.250+02:00"),
                                                  Qt::ISODateWithMs)},
                           {2, QDateTime::fromString(QStringLiteral("2024-05-01T10:00:00Z"), Qt::ISODate)},
                           {3, QDateTime(QDate(2024, 5, 1), QTime(10, 0, 30))}};
    }

    void setTimestamps_parses()
    {
        QFETCH(QString, text);
        QFETCH(Timestamps, expected);
        const auto owner = editorWithOnly<Datemargin>();
        auto *panel = owner->extension<Datemargin>();
        owner->setPlainText(numberedLines(5));
        // Switched on before the spy exists, so that this change is not counted. It also has to be
        // on for the rows without valid records to show that setTimestamps switches it off.
        panel->setTimestampVisible(true);
        QSignalSpy spy(panel, &QCodePanel::sizeHintChanged);

        panel->setTimestamps(text);
        QCOMPARE(panel->_blockTimestamps.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QDateTime stored = panel->_blockTimestamps.value(it.key());
            QCOMPARE(stored, it.value());
            // Two QDateTime values are equal when they mean the same instant, so 10:00+02:00
            // equals 08:00Z. The kind of time and the offset are therefore compared on their own.
            QCOMPARE(stored.timeSpec(), it.value().timeSpec());
            QCOMPARE(stored.offsetFromUtc(), it.value().offsetFromUtc());
        }
        QCOMPARE(panel->_hasData, !expected.isEmpty());
        QCOMPARE(panel->isTimestampVisible(), !expected.isEmpty()); // switched off without data
        // One call sends one signal, also when it switches the times off along the way.
        QCOMPARE(spy.count(), 1);
    }

    void setTimestamps_keepsATimeThatDaylightSavingSkips()
    {
        const QByteArray zone = qgetenv("TZ");
        // A null value means that TZ was not set at all, which differs from set but empty, so it
        // is removed again instead of being written back. The C library keeps the zone it has
        // read, hence the tzset after each change.
        const auto restore = qScopeGuard([&zone] {
            if (zone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
            tzset();
        });
        // A rule of its own, so that no zone database is needed.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
        // On 31 March 2024 this zone's clocks jump from 02:00 to 03:00, so 02:30 does not exist.
        // The parser must keep the written 02:30 and give it the winter offset of 3600 seconds,
        // which makes it 01:30 UTC. The 03:30 below has the summer offset of two hours and is
        // 01:30 UTC as well, hence the difference of 0.
        const QDateTime skipped = Datemargin::_parseTimestamp(QStringLiteral("2024-03-31T02:30"));
        QVERIFY(skipped.isValid());
        QCOMPARE(skipped.time(), QTime(2, 30));
        QCOMPARE(skipped.offsetFromUtc(), 3600);
        QCOMPARE(skipped.secsTo(Datemargin::_parseTimestamp(QStringLiteral("2024-03-31T03:30"))), 0);
    }

    void setTimestamps_writesTheBlocks()
    {
        const auto owner = editorWithOnly<Datemargin>();
        auto *panel = owner->extension<Datemargin>();
        owner->setPlainText(numberedLines(4) + QStringLiteral("\n")); // 5 blocks, the last empty
        QTextDocumentEx *document = owner->document();
        const QString key = QStringLiteral("timestamp");
        document->setBlockUserData(1, key, local(9));
        document->setBlockUserData(4, key, local(9));

        panel->setTimestamps(QStringLiteral("1;2024-05-01\n3;2024-05-03\n5;2024-05-05\n0;2024-05-06"));
        QCOMPARE(document->blockUserData(0, key).value<QDateTime>(), local(1));
        QVERIFY(!document->blockUserData(1, key).isValid()); // none for a line without a time
        QCOMPARE(document->blockUserData(2, key).value<QDateTime>(), local(3));
        QVERIFY(!document->blockUserData(3, key).isValid());
        QCOMPARE(document->blockUserData(4, key).value<QDateTime>(), local(9)); // no line there: untouched

        // Empty text also clears the blocks that the call before has written.
        panel->setTimestamps(QString());
        QVERIFY(!document->blockUserData(0, key).isValid());
        QVERIFY(!document->blockUserData(2, key).isValid());
    }

    // Each limit belongs to the younger step: 3600 seconds still give 255 and 3601 give 180. A
    // time in the future has a negative age and counts as new.
    void computeAlpha_bucketsTheAge_data()
    {
        QTest::addColumn<qint64>("ageSecs");
        QTest::addColumn<int>("alpha");
        QTest::newRow("now") << qint64(0) << 255;
        QTest::newRow("1 hour") << qint64(3600) << 255;
        QTest::newRow("1 hour 1 s") << qint64(3601) << 180;
        QTest::newRow("1 day") << qint64(86400) << 180;
        QTest::newRow("1 day 1 s") << qint64(86401) << 90;
        QTest::newRow("3 days") << qint64(259200) << 90;
        QTest::newRow("older") << qint64(259201) << 40;
        QTest::newRow("a year") << qint64(366 * 86400) << 40;
        QTest::newRow("future") << qint64(-7200) << 255;
    }

    void computeAlpha_bucketsTheAge()
    {
        QFETCH(qint64, ageSecs);
        QFETCH(int, alpha);
        // A fixed time handed in as the second argument. With the real clock, the rows that lie
        // one second apart could tip over while the test runs.
        const QDateTime now = local(10, 12);
        QCOMPARE(Datemargin::_computeAlpha(now.addSecs(-ageSecs), now), alpha);
        // A time with an offset ages by the real difference.
        const QDateTime utcNow = now.toUTC();
        // The same instant, written five hours behind UTC. If the clock readings were compared
        // instead, the row "now" on a machine set to UTC would look five hours old and give 180
        // instead of 255.
        const QDateTime withOffset = utcNow.addSecs(-ageSecs).toOffsetFromUtc(-5 * 3600);
        QCOMPARE(Datemargin::_computeAlpha(withOffset, now), alpha);
    }

    void computeAlpha_noTimeIsTransparent()
    {
        // An invalid time gives 0, which paints nothing visible. Without a second argument the age
        // is taken against the current time, so a minute ago gives 255.
        QCOMPARE(Datemargin::_computeAlpha(QDateTime()), 0);
        QCOMPARE(Datemargin::_computeAlpha(QDateTime::currentDateTime().addSecs(-60)), 255);
    }

    void edits_forgetTheirLines()
    {
        const auto owner = editorWithOnly<Datemargin>();
        QScrivane &editor = *owner;
        auto *panel = editor.extension<Datemargin>();
        editor.setPlainText(numberedLines(8));
        editor.resize(400, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        panel->setTimestamps(QStringLiteral("2;2024-05-01\n5;2024-05-01\n6;2024-05-01\n8;2024-05-01"));
        QTextDocumentEx *document = editor.document();
        const QString key = QStringLiteral("timestamp");
        // Made after the times are set, so that the spy does not count the signal setTimestamps
        // sends.
        PaintCounter paints(panel);
        QSignalSpy spy(panel, &QCodePanel::sizeHintChanged);

        // Typing on a line without a time changes nothing.
        QPenpoint cursor = editor.textCursor(QTextPoint {2, 0});
        editor._control->insertText(QStringLiteral("x"), cursor);
        QCOMPARE(panel->_blockTimestamps.keys(), QList<qint64>({2, 5, 6, 8}));
        QCOMPARE(paints.count, 0);

        // Typing on the fifth line forgets line 5 only.
        cursor = editor.textCursor(QTextPoint {4, 2});
        editor._control->insertText(QStringLiteral("x"), cursor);
        QCOMPARE(panel->_blockTimestamps.keys(), QList<qint64>({2, 6, 8}));
        QVERIFY(!document->blockUserData(4, key).isValid());
        QVERIFY(paints.count > 0);

        // Return at the end of the fifth line touches lines 5 and 6; the numbers of
        // later lines stay as given.
        panel->setTimestamps(QStringLiteral("2;2024-05-01\n5;2024-05-01\n6;2024-05-01\n8;2024-05-01"));
        spy.clear();
        // A block's length includes its closing separator, so the last column is length minus one.
        cursor = editor.textCursor(QTextPoint {4, editor.document()->findBlockByNumber(4).length() - 1});
        editor._control->insertText(QStringLiteral("\n"), cursor);
        QCOMPARE(panel->_blockTimestamps.keys(), QList<qint64>({2, 8}));
        QCOMPARE(spy.count(), 1); // the block count's, none of the edit's own

        // Removing the last times: no data, but width and switch stay.
        panel->setTimestampVisible(true);
        const int wide = panel->sizeHint().width();
        for (int row : {1, 7}) {
            cursor = editor.textCursor(QTextPoint {row, 0});
            editor._control->insertText(QStringLiteral("y"), cursor);
        }
        QVERIFY(panel->_blockTimestamps.isEmpty());
        QVERIFY(!panel->_hasData);
        // Unlike setTimestamps with empty text, which switches the times off, running out of times
        // by editing leaves the width alone, so the text does not jump while the user types.
        QVERIFY(panel->isTimestampVisible());
        QCOMPARE(panel->sizeHint().width(), wide);
    }

    void width_togglesWithTheTimeText()
    {
        // An editor with its default extensions, since the margin's place among the other panels
        // is checked here.
        QScrivane editor;
        editor.resize(500, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        auto *panel = editor.extension<Datemargin>();
        QVERIFY(panel);
        QCOMPARE(editor._panelsLayoutManager->leftAreaPanels().first(), panel); // at the edge
        const int acw = editor.fontMetrics().averageCharWidth();
        // The product is cut to a whole number: with an average character 7 pixels wide the strip
        // is 5 pixels, from 5.6, and the wide margin is 112.
        QCOMPARE(panel->width(), int(acw * 0.8)); // no data: a narrow strip, not hidden
        QSignalSpy spy(panel, &QCodePanel::sizeHintChanged);

        // Without data a double-click still widens it, and another narrows it again.
        QTest::mouseDClick(panel, Qt::RightButton, Qt::NoModifier, QPoint(1, 5));
        QVERIFY(panel->isTimestampVisible());
        QCOMPARE(panel->width(), acw * 16);
        QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(1, 5));
        QVERIFY(!panel->isTimestampVisible());
        QCOMPARE(panel->width(), int(acw * 0.8));
        QCOMPARE(spy.count(), 2);

        // The menu's one action toggles as well.
        QCOMPARE(panel->_contextMenu->actions(), QList<::QAction *> {panel->_showTimeAction.get()});
        QCOMPARE(panel->_showTimeAction->text(), QStringLiteral("Show Time"));
        QVERIFY(!panel->_showTimeAction->icon().isNull());
        QVERIFY(!panel->_showTimeAction->isCheckable());
        panel->_showTimeAction->trigger();
        QVERIFY(panel->isTimestampVisible());
        QCOMPARE(spy.count(), 3);

        panel->setTimestampVisible(true); // no change: nothing happens
        QCOMPARE(spy.count(), 3);
        panel->setTimestampVisible(false);
        QCOMPARE(spy.count(), 4);
        QCOMPARE(panel->width(), int(acw * 0.8));

        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 5), panel->mapToGlobal(QPoint(1, 5)));
        // The call returns while the menu is open, so the menu must not run an event loop of its
        // own; otherwise the test would hang here.
        QCoreApplication::sendEvent(panel, &menu);
        QVERIFY(menu.isAccepted());
        QVERIFY(panel->_contextMenu->isVisible());
        panel->_contextMenu->hide();
    }

    void paint_bandsAndTimes_data()
    {
        QTest::addColumn<bool>("pixelSized");
        QTest::newRow("point size") << false;
        QTest::newRow("pixel size") << true;
    }

    void paint_bandsAndTimes()
    {
        QFETCH(bool, pixelSized);
        const auto owner = editorWithOnly<Datemargin>();
        QScrivane &editor = *owner;
        // A font's size is set either in points or in pixels, and the unset one reads as -1. Both
        // rows are needed because the time text derives its size from whichever is set.
        QFont font = editor.font();
        if (pixelSized)
            font.setPixelSize(15);
        else
            font.setPointSize(11);
        editor.setFont(font);
        editor.setPlainText(numberedLines(6));
        editor.resize(500, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        auto *panel = editor.extension<Datemargin>();
        const QColor background(editor.scheme().sideAreaBackgroundColor());

        // Without data only the background.
        Recording painted = record(panel);
        QCOMPARE(painted.fills.size(), 1);
        QCOMPARE(painted.fills.first().color, background);
        QVERIFY(painted.texts.isEmpty());

        const QDateTime now = QDateTime::currentDateTime();
        // Ten minutes old, well inside the hour that gives the full alpha of 255. The time in 2020
        // falls in the last step, 40.
        const QDateTime recent = now.addSecs(-600);
        const QDateTime old(QDate(2020, 1, 2), QTime(3, 4));
        panel->setTimestamps(
            QStringLiteral("2;%1\n5;2020-01-02T03:04\n0;%1\n77;%1").arg(recent.toString(Qt::ISODate)));
        panel->setTimestampVisible(true);
        painted = record(panel);
        const QList<QVisibleBlock> blocks = editor.visibleBlocks();
        QColor accent = QColor::fromString(QTheme::instance()->palette().COLOR_ACCENT_3);
        QCOMPARE(painted.fills.size(), 3);
        QCOMPARE(painted.fills.at(0).color, background);
        accent.setAlpha(255);
        QCOMPARE(painted.fills.at(1).color, accent);
        QCOMPARE(painted.fills.at(1).rect,
                 QRectF(0, blocks.at(1).top, panel->width(), blocks.at(1).bottom - blocks.at(1).top));
        accent.setAlpha(40);
        QCOMPARE(painted.fills.at(2).color, accent);
        QCOMPARE(painted.fills.at(2).rect.top(), blocks.at(4).top);

        QStringList texts;
        for (const Text &text : painted.texts) {
            texts << text.text;
            // The size is two below the editor's, in the editor's own unit: 15 pixels become 13
            // and 11 points become 9.
            QCOMPARE(text.color, QColor::fromString(QTheme::instance()->palette().COLOR_TEXT_3));
            if (pixelSized)
                QCOMPARE(text.font.pixelSize(), 13);
            else
                QCOMPARE(text.font.pointSize(), 9);
        }
        // Texts may come in pieces; together they are the two times.
        QCOMPARE(texts.join(QString()),
                 recent.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("2020-01-02 03:04"));

        panel->setTimestampVisible(false);
        QVERIFY(record(panel).texts.isEmpty());
    }

    void deactivate_stopsFollowingTheEditor()
    {
        const auto owner = shownEditorWithOnly<Datemargin>(numberedLines(3));
        QScrivane &editor = *owner;
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        auto *panel = editor.extension<Datemargin>();
        panel->setTimestamps(QStringLiteral("1;2024-05-01\n2;2024-05-01"));
        // Called while the editor is alive and shown. The times already stored stay; what ends is
        // the reaction to edits, caret moves and changes in the block count.
        panel->deactivate();
        const Reached reached = addBlockAndMoveCaret(editor, panel);
        QCOMPARE(reached.sizeRequests, 0);
        QCOMPARE(reached.paints, 0);
        QCOMPARE(panel->_blockTimestamps.keys(), QList<qint64>({1, 2})); // the edit did not reach it
    }
};

QTEST_MAIN(TestDatemargin)
#include "tst_datemargin.moc"
