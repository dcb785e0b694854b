/*
 * Drives a diff viewer's fold margins and the wave overlays at folded rows, and checks that the
 * two sides stay in step. Each test builds a viewer, folds regions through a click, a document
 * call or a panel method, then compares three things: the fold records and hidden blocks of the
 * documents, and the foldSyncRequested signals a spy caught. That signal carries a change from one
 * side to the partner row on the other. Row positions hold for the current layout only, so the
 * tests look them up again after a fold has moved the rows they need. Chevrons and colours are
 * read back from a grab of the panel.
 */
#include "varnel/widgets/pariscope/extensions/pleatbar.h"

#include "../pariscopetesting.h"
#include "testlimits.h"
#include "varnel/gui/action.h"
#include "varnel/gui/theme_p.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/pariscope/painting.h"
#include "varnel/widgets/toolbar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace varnel;
using namespace pariscopetesting;

namespace {

// One foldSyncRequested: (fold, blockNumber, partnerBlockNumber).
struct Sync
{
    // True when the region was folded, false when it was unfolded.
    bool fold = false;
    // First row of the region on the side that sent the signal; partner is the matching first row
    // on the other side. The two differ below an insertion: base 21 pairs with target 23.
    int block = 0;
    int partner = 0;

    // Lets QCOMPARE compare whole lists of signals, so that a surplus, missing or misordered one
    // fails the test.
    bool operator==(const Sync &) const = default;
};

// QCOMPARE finds this by argument-dependent lookup and prints the result when a comparison fails.
// QTest releases the text with delete[], so it must come from qstrdup.
char *toString(const Sync &sync)
{
    return qstrdup(QStringLiteral("(%1, %2, %3)")
                       .arg(sync.fold ? u"true" : u"false")
                       .arg(sync.block)
                       .arg(sync.partner)
                       .toUtf8()
                       .constData());
}

// Lines 1 to 40; the target has line 11 changed and two lines added after line 21.
// Stretches: base 0-9 with target 0-9, base 11-20 with target 11-20, base 21-39 with
// target 23-41.
QString targetText()
{
    QStringList lines = numbered(40);
    lines[10] = QStringLiteral("changed");
    lines.insert(21, QStringLiteral("added b"));
    lines.insert(21, QStringLiteral("added a"));
    return lines.join(u'\n');
}

// Null when the window is not exposed in time, so the tests verify the pointer before they use it.
std::unique_ptr<QPariscope> viewer()
{
    return shownViewer(numbered(40).join(u'\n'), targetText(), QSize(900, 500));
}

// A viewer showing both texts without a comparison: the tests put records by hand.
std::unique_ptr<QPariscope> uncomparedViewer(int lines)
{
    auto viewer = std::make_unique<QPariscope>();
    viewer->setBasePlainText(numbered(lines).join(u'\n'));
    viewer->setTargetPlainText(numbered(lines).join(u'\n'));
    // Setting the texts may leave a refresh pending. Were it to run, it would compare the texts
    // and replace the records a test has put in by hand.
    viewer->_throttleTimer->stop();
    return viewer;
}

// Looks among the rows the editor currently shows, so a block hidden by a fold or scrolled out of
// view is not found.
QVisibleBlock row(const QScrivane *editor, int blockNumber)
{
    for (const QVisibleBlock &entry : editor->visibleBlocks()) {
        if (entry.block.blockNumber() == blockNumber)
            return entry;
    }
    // An empty entry: its block is invalid and its positions mean nothing. Callers must ask for
    // blocks that are on show.
    return {};
}

// Takes the height from the editor's rows and the width from the panel. The mix works because a
// margin has the same top and height as the editor's viewport, which margins_placeAndWidth checks.
QPoint rowCentre(const QWidget *panel, const QScrivane *editor, int blockNumber)
{
    const QVisibleBlock entry = row(editor, blockNumber);
    return QPoint(panel->width() / 2, int((entry.top + entry.bottom) / 2));
}

// First rows of the folded diff regions, in document order. diffRecords passes over plain fold
// regions, so the tests look at those through their own pointers.
QList<int> folded(const QTextDocumentEx *document)
{
    QList<int> starts;
    for (const Record &record : diffRecords(document)) {
        if (record.folded)
            starts << record.block;
    }
    return starts;
}

// Reads the signal's arguments by position: fold, own block, partner block.
QList<Sync> syncs(const QSignalSpy &spy)
{
    QList<Sync> list;
    for (const QList<QVariant> &args : spy)
        list.append({args.at(0).toBool(), args.at(1).toInt(), args.at(2).toInt()});
    return list;
}

// The chevron the margin shows on a block's row: the theme icon in the scheme's
// side-area foreground, or none, whose picture on the margin's background comes
// closest to the margin's own.
QString chevronOn(DiffPleatbar *panel, const QScrivane *editor, int blockNumber)
{
    // grab() paints the panel at the time of the call, so the picture reflects the current folds
    // and pointer state without waiting for a repaint on screen.
    const QImage shot = panel->grab().toImage();
    const QVisibleBlock entry = row(editor, blockNumber);
    const int m = editor->fontMetrics().height();
    const QTextLayout *layout = entry.block.layout();
    // The chevron sits in the last layout line of the block, which matters when a block wraps over
    // several.
    const qreal h = layout->lineAt(layout->lineCount() - 1).height();
    // Centres a square of side m in that last line. With a line height h of 20 and m of 16 the
    // square starts 18 px above the row's bottom, which leaves 2 px above and below it.
    const QPointF topLeft((panel->width() - m) / 2.0, entry.bottom - (h + m) / 2);
    // Rounds the square outwards to whole pixels, then clips it to the picture so that pixelColor
    // is never asked for a pixel outside.
    const QRect area = QRectF(topLeft, QSizeF(m, m)).toAlignedRect().intersected(shot.rect());
    const QColor background(editor->scheme().sideAreaBackgroundColor());
    QString best;
    qint64 bestDistance = -1;
    // The empty name stands for no chevron. It comes first and a later candidate must be strictly
    // closer, so a tie counts as no chevron.
    for (const QString &name : {QString(), QStringLiteral("chevronDown"), QStringLiteral("chevronLeft"),
                                QStringLiteral("chevronRight")}) {
        QImage candidate(shot.size(), shot.format());
        candidate.fill(background);
        if (!name.isEmpty()) {
            QPainter painter(&candidate);
            const QColor foreground(editor->scheme().sideAreaForegroundColor());
            painter.drawPixmap(topLeft, detail::themeIconIn(name, foreground).pixmap(QSize(m, m)));
        }
        // Sum of the red, green and blue differences over the square. The closest candidate wins
        // rather than an exact match, so small differences in how the edges are drawn do not
        // matter.
        qint64 distance = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor a = shot.pixelColor(x, y);
                const QColor b = candidate.pixelColor(x, y);
                distance += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                    + std::abs(a.blue() - b.blue());
            }
        }
        if (bestDistance < 0 || distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

// Aborts the test run when a call does not return in time: the hang it guards
// against would otherwise only end with the test's time limit.
class Watchdog
{
public:
    // The waiting thread starts in the constructor and ends in one of two ways: the destructor
    // sets the flag in time, or the limit passes and qFatal aborts the process.
    explicit Watchdog(std::chrono::milliseconds limit)
        : _thread([this, limit] {
            std::unique_lock lock(_mutex);
            // The predicate covers a destructor that runs before this thread begins to wait: the
            // flag is then already set and wait_for returns at once. It also keeps a spurious
            // wake-up from ending the watch.
            if (!_done.wait_for(lock, limit, [this] { return _finished; }))
                qFatal("the watched call did not return");
        })
    { }
    ~Watchdog()
    {
        {
            // The flag changes under the mutex, so the change cannot fall between the thread's
            // check and its wait and be missed. The lock is released before the notification, so
            // the woken thread can take it straight away.
            std::lock_guard lock(_mutex);
            _finished = true;
        }
        _done.notify_one();
        // The thread uses the members of this object, so it must have ended before they are
        // destroyed.
        _thread.join();
    }

private:
    std::mutex _mutex;
    std::condition_variable _done;
    bool _finished = false;
    // Declared last on purpose: members are initialised in order of declaration, and the thread
    // uses the mutex, the condition and the flag as soon as it starts.
    std::thread _thread;
};

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. A viewer is built anew for each row, so no fold state passes from one to
// the next.
class TestPleatbar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this after each test. The override cursors form a stack that belongs to the
    // application, and a failed check returns from its test early, so what is left there would
    // spoil the next one.
    void cleanup()
    {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // Base margin on the right of the text, target margin on its left, each as wide
    // as a line is high plus a small margin either side.
    void margins_placeAndWidth()
    {
        // The local variable hides the function of the same name, even within its own initialiser,
        // hence the leading colons.
        const auto viewer = ::viewer();
        QVERIFY(viewer);
        for (DiffPleatbar *panel :
             std::initializer_list<DiffPleatbar *> {viewer->_basePleatbar, viewer->_targetPleatbar}) {
            const QScrivane *editor = panel->editor();
            QCOMPARE(panel->width(), editor->fontMetrics().height() + 2 * Q_MARGIN_SMALL);
            QCOMPARE(panel->y(), editor->viewport()->y());
            QCOMPARE(panel->height(), editor->viewport()->height());
        }
        QVERIFY(viewer->_basePleatbar->_isLeft());
        QVERIFY(!viewer->_targetPleatbar->_isLeft());
        QVERIFY(viewer->_basePleatbar->x() >= viewer->_baseScrivane->viewport()->geometry().right());
        QVERIFY(viewer->_targetPleatbar->geometry().right() < viewer->_targetScrivane->viewport()->x());

        // The width follows the font: doubling the point size must widen the margin once the
        // pending events have been handled.
        QFont font = viewer->font();
        font.setPointSize(font.pointSize() * 2);
        viewer->setFont(font);
        QCoreApplication::processEvents();
        QCOMPARE(viewer->_targetPleatbar->width(),
                 viewer->_targetScrivane->fontMetrics().height() + 2 * Q_MARGIN_SMALL);
    }

    // A press with any button on a region's first row toggles it, and the other side
    // follows.
    void click_togglesAndPartnerFollows_data()
    {
        QTest::addColumn<bool>("onBase");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("base, left") << true << Qt::LeftButton;
        QTest::newRow("base, right") << true << Qt::RightButton;
        QTest::newRow("target, left") << false << Qt::LeftButton;
        QTest::newRow("target, middle") << false << Qt::MiddleButton;
    }

    void click_togglesAndPartnerFollows()
    {
        QFETCH(bool, onBase);
        QFETCH(Qt::MouseButton, button);
        const auto viewer = ::viewer();
        QVERIFY(viewer);
        DiffPleatbar *panel
            = onBase ? static_cast<DiffPleatbar *>(viewer->_basePleatbar) : viewer->_targetPleatbar;
        QScrivane *editor = panel->editor();
        // The last stretch starts at base row 21 and target row 23, because the two added rows
        // stand before it. Using it shows that the partner number is passed on, not the panel's
        // own row.
        const int block = onBase ? 21 : 23;
        const int partner = onBase ? 23 : 21;
        QSignalSpy spy(panel, &DiffPleatbar::foldSyncRequested);

        QTest::mouseClick(panel, button, {}, rowCentre(panel, editor, block));
        QCOMPARE(folded(viewer->baseDocument()), QList<int> {21});
        QCOMPARE(folded(viewer->targetDocument()), QList<int> {23});
        // The region's first row stays visible, so hiding starts one row later and the second
        // click still finds its row.
        QCOMPARE(hiddenBlocks(viewer->baseDocument()), range(22, 39));
        QCOMPARE(hiddenBlocks(viewer->targetDocument()), range(24, 41));
        QTest::mouseClick(panel, button, {}, rowCentre(panel, editor, block));
        QCOMPARE(folded(viewer->baseDocument()), QList<int> {});
        QCOMPARE(folded(viewer->targetDocument()), QList<int> {});
        // Exactly one signal for each click: the partner's fold does not come back through this
        // panel as a further signal.
        QCOMPARE(syncs(spy), (QList<Sync> {{true, block, partner}, {false, block, partner}}));

        // A row without a record does nothing.
        QTest::mouseClick(panel, button, {}, rowCentre(panel, editor, 5));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(folded(viewer->targetDocument()), QList<int> {});
    }

    // Rows touch: on the border the upper block is taken; below the last row nothing.
    void click_rowBorders_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QList<int>>("foldedAfter");
        // With everything folded, row 11 lies directly below row 10. Their common border belongs
        // to row 10, which has no record, so nothing changes.
        QTest::newRow("border above the region's row") << "top of 11" << QList<int> {0, 11, 23};
        // The bottom of row 11 borders on row 21, since 12 to 20 are hidden. The upper block is
        // 11, which unfolds and leaves 0 and 23.
        QTest::newRow("border below the region's row") << "bottom of 11" << QList<int> {0, 23};
        QTest::newRow("below the last row") << "below" << QList<int> {0, 11, 23};
    }

    void click_rowBorders()
    {
        QFETCH(QString, where);
        QFETCH(QList<int>, foldedAfter);
        const auto viewer = ::viewer();
        QVERIFY(viewer);
        DiffPleatbar *panel = viewer->_targetPleatbar;
        QScrivane *editor = viewer->_targetScrivane;
        panel->foldAll();
        QCoreApplication::processEvents();
        QCOMPARE(folded(viewer->targetDocument()), (QList<int> {0, 11, 23}));
        const QVisibleBlock entry = row(editor, 11);
        // Row 23 is the last one shown here, as 24 to 41 are folded away; the third case presses 4
        // px below it.
        const qreal y = where == "top of 11" ? entry.top
            : where == "bottom of 11"        ? entry.bottom
                                             : editor->visibleBlocks().last().bottom + 4;
        QVERIFY(y < panel->height());
        // sendMouse takes a fractional position. QTest::mouseClick takes whole pixels, which could
        // miss the exact border.
        sendMouse(panel, QEvent::MouseButtonPress, QPointF(3, y), Qt::LeftButton);
        sendMouse(panel, QEvent::MouseButtonRelease, QPointF(3, y), Qt::LeftButton);
        QCOMPARE(folded(viewer->targetDocument()), foldedAfter);
    }

    // One signal per region whose state changed; regions already so, and records of
    // other kinds, are passed over.
    void foldAll_unfoldAll()
    {
        const auto viewer = ::viewer();
        QVERIFY(viewer);
        DiffPleatbar *panel = viewer->_targetPleatbar;
        QTextDocumentEx *document = viewer->targetDocument();
        // The document and the test share this record, so plain->folded shows its state directly.
        // It spans one block, its own row, and therefore hides nothing when folded.
        auto plain = QFoldRegionPtr::create(1);
        document->setBlockUserData(10, QStringLiteral("fold"), plain);
        // Folds one region before the spy exists, so that foldAll meets a region that is already
        // folded and must not announce it.
        document->foldRegion(11);
        QSignalSpy spy(panel, &DiffPleatbar::foldSyncRequested);

        panel->foldAll();
        QCOMPARE(syncs(spy), (QList<Sync> {{true, 0, 0}, {true, 23, 21}}));
        QCOMPARE(folded(viewer->baseDocument()), (QList<int> {0, 11, 21}));
        QVERIFY(!plain->folded);
        spy.clear();
        panel->foldAll();
        QCOMPARE(spy.count(), 0);

        // Folds the plain record so that unfoldAll has something to pass over: it must still be
        // folded afterwards.
        document->foldRegion(10);
        panel->unfoldAll();
        QCOMPARE(syncs(spy), (QList<Sync> {{false, 0, 0}, {false, 11, 11}, {false, 23, 21}}));
        QCOMPARE(folded(viewer->baseDocument()), QList<int> {});
        QVERIFY(plain->folded);
        spy.clear();
        panel->unfoldAll();
        QCOMPARE(spy.count(), 0);
    }

    // An edit over rows 10 to 20 with regions starting at 11 (5 blocks) and 18 (4
    // blocks): the first row's own record goes first, then the walk unfolds and
    // announces both regions, jumping over each, and leaves those outside alone.
    void editWalk_data()
    {
        QTest::addColumn<int>("countAt11");
        QTest::addColumn<QList<Sync>>("expected");
        // Both regions begin within rows 10 to 20. Jumping 5 blocks from 11 leads to 16, the walk
        // meets 18, and 4 more blocks lead to 22, past the end of the edit. The region at 22 thus
        // stays folded.
        QTest::newRow("the example") << 5 << QList<Sync> {{false, 11, 111}, {false, 18, 118}};
        // A record that counts no block must not keep the walk on its block.
        QTest::newRow("a record of count 0") << 0 << QList<Sync> {{false, 11, 111}, {false, 18, 118}};
        // Adding -3 to 11 would lead back to row 8, and the walk would meet row 11 again and
        // again.
        QTest::newRow("a record of count -3") << -3 << QList<Sync> {{false, 11, 111}, {false, 18, 118}};
    }

    void editWalk()
    {
        QFETCH(int, countAt11);
        QFETCH(QList<Sync>, expected);
        const auto viewer = uncomparedViewer(30);
        DiffPleatbar *panel = viewer->_targetPleatbar;
        QTextDocumentEx *document = viewer->targetDocument();
        // Attaches a record to a block and folds it. The partner numbers are the block plus 100,
        // so a signal that mixed up its two numbers would show in the comparison.
        const auto put = [&](int block, QFoldRegion *region) {
            document->setBlockUserData(block, QStringLiteral("fold"), QFoldRegionPtr(region));
            document->foldRegion(block);
        };
        put(5, new QDiffFoldRegion(3, 105));
        put(10, new QFoldRegion(1));
        put(11, new QDiffFoldRegion(countAt11, 111));
        // Not folded, unlike the others, yet the expected list contains it: the walk announces an
        // open region too.
        document->setBlockUserData(18, QStringLiteral("fold"), QFoldRegionPtr(new QDiffFoldRegion(4, 118)));
        put(22, new QDiffFoldRegion(3, 122));
        QSignalSpy spy(panel, &DiffPleatbar::foldSyncRequested);

        // The change is only announced, not made: no text moves, so the records stay on the rows
        // where they were put.
        const QTextEditChange change(0, 0, 0, {10, 0}, {10, 0}, {20, 3}, QString(), QString());
        {
            // The inner scope ends the watch as soon as the signal's handlers have returned, so
            // the checks below are not timed.
            const Watchdog watchdog {std::chrono::milliseconds(testlimits::waitMs)};
            Q_EMIT document->textEditChanged(change);
        }
        QCOMPARE(syncs(spy), expected);
        // The plain record at row 10 unfolds without a signal, which is why the expected lists do
        // not mention it.
        QVERIFY(!document->foldRegionAt(10)->folded);
        QVERIFY(!document->foldRegionAt(11)->folded);
        QVERIFY(document->foldRegionAt(5)->folded);
        QVERIFY(document->foldRegionAt(22)->folded);
    }

    // Folded regions show their side's chevron always; open ones a down chevron
    // only while the pointer is in the margin.
    void chevrons()
    {
        const auto viewer = ::viewer();
        QVERIFY(viewer);
        // Folds the target side only; the base side follows, so both margins have a folded region
        // at row 11.
        viewer->targetDocument()->foldRegion(11);
        QCoreApplication::processEvents();
        for (DiffPleatbar *panel :
             std::initializer_list<DiffPleatbar *> {viewer->_basePleatbar, viewer->_targetPleatbar}) {
            const QScrivane *editor = panel->editor();
            const QString sideways
                = panel->_isLeft() ? QStringLiteral("chevronLeft") : QStringLiteral("chevronRight");
            QCOMPARE(chevronOn(panel, editor, 11), sideways);
            QCOMPARE(chevronOn(panel, editor, 0), QString());
            QCOMPARE(chevronOn(panel, editor, 5), QString());
            enter(panel, QPointF(2, 2));
            QCOMPARE(chevronOn(panel, editor, 11), sideways);
            QCOMPARE(chevronOn(panel, editor, 0), QStringLiteral("chevronDown"));
            QCOMPARE(chevronOn(panel, editor, panel->_isLeft() ? 21 : 23), QStringLiteral("chevronDown"));
            QCOMPARE(chevronOn(panel, editor, 5), QString());
            leave(panel);
            QCOMPARE(chevronOn(panel, editor, 0), QString());
            QCOMPARE(chevronOn(panel, editor, 11), sideways);
        }
    }

    // The rows of changes in their colour and the dividing line of the addition on
    // the base side; neither under "No Highlight", where chevrons and clicks stay.
    void bandsAndDividingLines()
    {
        const auto viewer = ::viewer();
        QVERIFY(viewer);
        const QColor modified = QColor::fromString(Q_DIFF_CODE_LIGHT.modifiedBackground());
        const QColor added = QColor::fromString(Q_DIFF_CODE_LIGHT.addedBackground());
        const QColor side(viewer->_baseScrivane->scheme().sideAreaBackgroundColor());
        DiffPleatbar *base = viewer->_basePleatbar;
        DiffPleatbar *target = viewer->_targetPleatbar;
        // The two added rows belong between base rows 20 and 21, so their dividing line lies at
        // the top of row 21.
        const int baseLine = int(row(viewer->_baseScrivane, 21).top);
        // Samples column 1, near the margin's edge, since chevrons are drawn in the centre. Row 10
        // is changed on both sides, target row 21 is added, and base row 5 is unchanged and must
        // keep the plain background.
        const auto check = [&](const QColor &band, const QColor &addedRows, const QColor &line) {
            const QImage baseShot = base->grab().toImage();
            const QImage targetShot = target->grab().toImage();
            QCOMPARE(baseShot.pixelColor(1, rowCentre(base, viewer->_baseScrivane, 10).y()), band);
            QCOMPARE(targetShot.pixelColor(1, rowCentre(target, viewer->_targetScrivane, 10).y()), band);
            QCOMPARE(targetShot.pixelColor(1, rowCentre(target, viewer->_targetScrivane, 21).y()), addedRows);
            QCOMPARE(baseShot.pixelColor(1, baseLine), line);
            QCOMPARE(baseShot.pixelColor(1, rowCentre(base, viewer->_baseScrivane, 5).y()), side);
        };
        check(modified, added, added);
        viewer->setHighlightMode(QDiffHighlightMode::NONE);
        check(side, side, side);
        viewer->targetDocument()->foldRegion(11);
        QCOMPARE(chevronOn(target, viewer->_targetScrivane, 11), QStringLiteral("chevronRight"));
        QTest::mouseClick(base, Qt::LeftButton, {}, rowCentre(base, viewer->_baseScrivane, 11));
        QCOMPARE(folded(viewer->targetDocument()), QList<int> {});
    }

    // The overlay's hit test takes the viewport position as it is: within 3.8 px of
    // a folded region's first row's bottom, edges included; also in an editor whose
    // frame moves the viewport down.
    void waves_hitTest_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<qreal>("dy");
        QTest::addColumn<bool>("hit");
        // -1 leaves the editor's own frame as it is; 6 sets a box frame 6 px wide.
        for (const int frame : {-1, 6}) {
            const QString editor
                = frame < 0 ? QStringLiteral("plain editor") : QStringLiteral("framed editor");
            // Either side of the 3.8 px bound, in steps that a double holds exactly.
            QTest::addRow("%s, 3.75 px above", qPrintable(editor)) << frame << -3.75 << true;
            QTest::addRow("%s, 3.75 px below", qPrintable(editor)) << frame << 3.75 << true;
            QTest::addRow("%s, on the line", qPrintable(editor)) << frame << 0.0 << true;
            QTest::addRow("%s, 3.875 px above", qPrintable(editor)) << frame << -3.875 << false;
            QTest::addRow("%s, 3.875 px below", qPrintable(editor)) << frame << 3.875 << false;
        }
    }

    void waves_hitTest()
    {
        QFETCH(int, frame);
        QFETCH(qreal, dy);
        QFETCH(bool, hit);
        const auto viewer = ::viewer();
        QVERIFY(viewer);
        QScrivane *editor = viewer->_targetScrivane;
        if (frame >= 0) {
            editor->setFrameStyle(QFrame::Box | QFrame::Plain);
            editor->setLineWidth(frame);
            QCoreApplication::processEvents();
            QCOMPARE(editor->viewport()->y(), frame);
        }
        // A hit test that took the viewport's offset into account a second time would be 6 px out
        // in the framed editor. That exceeds the reach of 3.8 px, so even the position on the line
        // would miss.
        QVERIFY(editor->viewport()->y() > 0); // the default frame moves it too
        DiffFoldWaveLines *waves = viewer->_targetFoldWaveLines;
        QCOMPARE(waves->geometry(), editor->viewport()->geometry());
        viewer->targetDocument()->foldRegion(11);
        QCoreApplication::processEvents();
        // Created after the fold, so that only what the press causes is counted.
        QSignalSpy spy(waves, &DiffFoldWaveLines::foldSyncRequested);
        const QPointF pos(80, row(editor, 11).bottom + dy);
        QCOMPARE(waves->_waveLineAtPos(pos), hit ? std::optional(11) : std::nullopt);

        sendMouse(editor->viewport(), QEvent::MouseButtonPress, pos, Qt::LeftButton);
        sendMouse(editor->viewport(), QEvent::MouseButtonRelease, pos, Qt::LeftButton);
        QCOMPARE(folded(viewer->targetDocument()), hit ? QList<int> {} : QList<int> {11});
        QCOMPARE(folded(viewer->baseDocument()), hit ? QList<int> {} : QList<int> {11});
        QCOMPARE(syncs(spy), (hit ? QList<Sync> {{false, 11, 11}} : QList<Sync> {}));
    }

    // Two waves within reach of the pointer: the upper one is taken; between two
    // waves farther than 3.8 px from each, none.
    void waves_upperOfTwo()
    {
        const auto viewer = uncomparedViewer(30);
        QScrivane *editor = viewer->_targetScrivane;
        QFont font = viewer->font();
        // Tiny rows bring two waves within reach of one point, which rows of normal height would
        // keep too far apart.
        font.setPixelSize(4);
        viewer->setFont(font);
        viewer->resize(600, 300);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get(), testlimits::waitMs));
        QTextDocumentEx *document = viewer->targetDocument();
        // Each record spans two blocks, so rows 4, 6 and 13 disappear and row 5 comes to lie
        // directly under row 3.
        for (const int block : {3, 5, 12}) {
            document->setBlockUserData(block, QStringLiteral("fold"), QFoldRegionPtr::create(2));
            document->foldRegion(block);
        }
        QCoreApplication::processEvents();
        const QVisibleBlock upper = row(editor, 3);
        const QVisibleBlock lower = row(editor, 5);
        QCOMPARE(lower.top, upper.bottom);
        QVERIFY(lower.bottom - upper.bottom <= 2 * (WAVE_HEIGHT + 2));
        DiffFoldWaveLines *waves = viewer->_targetFoldWaveLines;
        // The midpoint is within reach of both waves. One pixel below the lower wave, the upper
        // one must be out of reach for 5 to be the answer.
        QCOMPARE(waves->_waveLineAtPos(QPointF(10, (upper.bottom + lower.bottom) / 2)), 3);
        QCOMPARE(waves->_waveLineAtPos(QPointF(10, lower.bottom + 1)), 5);
        // With rows 5 px high, the point halfway between these bottoms lies 17.5 px below the wave
        // of row 5 and 12.5 px above that of row 12, beyond the reach of either.
        const qreal gapTop = row(editor, 7).bottom;
        const qreal gapBottom = row(editor, 12).bottom;
        QVERIFY(gapBottom - gapTop > 2 * (WAVE_HEIGHT + 2) + 1);
        QCOMPARE(waves->_waveLineAtPos(QPointF(10, (gapTop + gapBottom) / 2)), std::nullopt);
    }

    // A press with any button on a wave unfolds both sides and is consumed; a plain
    // folded record unfolds without a signal; a press away is not consumed.
    void waves_press_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    void waves_press()
    {
        QFETCH(Qt::MouseButton, button);
        const auto viewer = ::viewer();
        QVERIFY(viewer);
        QScrivane *editor = viewer->_baseScrivane;
        DiffFoldWaveLines *waves = viewer->_baseFoldWaveLines;
        QSignalSpy spy(waves, &DiffFoldWaveLines::foldSyncRequested);
        viewer->baseDocument()->foldRegion(21);
        QCoreApplication::processEvents();
        // Folding or unfolding 21 only affects the rows beneath it, so this position stays valid
        // for the second fold below.
        const QPointF on(40, row(editor, 21).bottom + 1);

        sendMouse(editor->viewport(), QEvent::MouseButtonPress, on, button);
        sendMouse(editor->viewport(), QEvent::MouseButtonRelease, on, button);
        QCOMPARE(folded(viewer->baseDocument()), QList<int> {});
        QCOMPARE(folded(viewer->targetDocument()), QList<int> {});
        QCOMPARE(syncs(spy), (QList<Sync> {{false, 21, 23}}));

        viewer->baseDocument()->foldRegion(21);
        // Calls the handler directly, because its return value says whether the press was
        // consumed. The first call unfolds the region, and the wave with it, so the same press is
        // then refused.
        QMouseEvent press(QEvent::MouseButtonPress, on, editor->viewport()->mapToGlobal(on), button, button,
                          Qt::NoModifier);
        QVERIFY(waves->editorMousePressEvent(&press));
        QVERIFY(!waves->editorMousePressEvent(&press)); // no wave there any more

        auto plain = QFoldRegionPtr::create(1);
        viewer->baseDocument()->setBlockUserData(10, QStringLiteral("fold"), plain);
        viewer->baseDocument()->foldRegion(10);
        const QPointF onPlain(40, row(editor, 10).bottom);
        spy.clear();
        sendMouse(editor->viewport(), QEvent::MouseButtonPress, onPlain, button);
        QVERIFY(!plain->folded);
        QCOMPARE(spy.count(), 0);
    }

    // The host's busy cursor survives moves over every fold margin and overlay; no
    // hand is left after leaving a margin, after leaving the editor from a wave, or
    // after the panel is uninstalled with its hand pushed.
    void cursor_ownHandOnly_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("base fold margin") << "base margin";
        QTest::newRow("target fold margin") << "target margin";
        QTest::newRow("base waves") << "base waves";
        QTest::newRow("target waves") << "target waves";
    }

    void cursor_ownHandOnly()
    {
        QFETCH(QString, panel);
        const auto viewer = ::viewer();
        QVERIFY(viewer);
        const bool base = panel.startsWith(u"base");
        const bool waves = panel.endsWith(u"waves");
        QScrivane *editor = base ? viewer->_baseScrivane : viewer->_targetScrivane;
        QCodePanel *codePanel = waves
            ? static_cast<QCodePanel *>(base ? viewer->_baseFoldWaveLines : viewer->_targetFoldWaveLines)
            : base ? static_cast<QCodePanel *>(viewer->_basePleatbar)
                   : viewer->_targetPleatbar;
        // The overlay reacts to the mouse events of the editor's viewport, while a margin receives
        // its own.
        QWidget *target = waves ? editor->viewport() : static_cast<QWidget *>(codePanel);
        viewer->targetDocument()->foldRegion(11);
        QCoreApplication::processEvents();
        const QPointF on
            = waves ? QPointF(40, row(editor, 11).bottom) : QPointF(rowCentre(target, editor, 11));
        const QPointF off
            = waves ? QPointF(40, row(editor, 5).bottom) : QPointF(rowCentre(target, editor, 5));
        checkOwnHandOnly(target, on, off, [&] { editor->uninstallExtension(codePanel->extensionName()); });
    }

    // "Collapse Unchanged" on the tool bar folds every region on both sides; typing
    // on a folded region's first row unfolds it on both.
    void endToEnd_collapseAndType()
    {
        const auto viewer = ::viewer();
        QVERIFY(viewer);
        auto *button = qobject_cast<QToolButton *>(viewer->_toolBar->widgetForAction(viewer->_foldAllAction));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(viewer->_foldAllAction->isChecked());
        QCOMPARE(folded(viewer->baseDocument()), (QList<int> {0, 11, 21}));
        QCOMPARE(folded(viewer->targetDocument()), (QList<int> {0, 11, 23}));
        QCOMPARE(hiddenBlocks(viewer->targetDocument()), range(1, 9) + range(12, 20) + range(24, 41));

        // Row 23 is the first row of a folded region and remains visible, so the cursor can be
        // placed there.
        QScrivane *target = viewer->_targetScrivane;
        target->setTextCursor(target->textCursor(QTextPoint {23, 0}));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_X);
        QCOMPARE(target->document()->findBlockByNumber(23).text(), QStringLiteral("xline 22"));
        QCOMPARE(folded(viewer->targetDocument()), (QList<int> {0, 11}));
        QCOMPARE(folded(viewer->baseDocument()), (QList<int> {0, 11}));
        QCOMPARE(hiddenBlocks(viewer->baseDocument()), range(1, 9) + range(12, 20));

        // The action is still checked after the typing, so this click unchecks it and opens the
        // two regions that remain.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(folded(viewer->baseDocument()), QList<int> {});
        QCOMPARE(hiddenBlocks(viewer->targetDocument()), QList<int> {});
    }
};

// Supplies a main function with the application object that widgets need. The include after it is
// required because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestPleatbar)
#include "tst_pleatbar.moc"
