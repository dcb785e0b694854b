// Helpers shared by the diff viewer's tests.
#pragma once

#include "testlimits.h"
#include "varnel/widgets/pariscope/extensions/pleatbar.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace pariscopetesting {

/// "line 1" to "line count", one a line, each prefixed.
inline QStringList numbered(int count, const QString &prefix = QStringLiteral("line"))
{
    QStringList lines;
    for (int n = 1; n <= count; ++n)
        lines << QStringLiteral("%1 %2").arg(prefix).arg(n);
    return lines;
}

/// Lines 1 to count, those at the given (0-based) rows replaced by "changed <row>".
inline QString changedAt(int count, const QList<int> &rows)
{
    QStringList lines = numbered(count);
    for (const int row : rows)
        lines[row] = QStringLiteral("changed %1").arg(row);
    return lines.join(u'\n');
}

/// Sets the application's layout direction until it goes out of scope.
class ApplicationDirection
{
public:
    explicit ApplicationDirection(Qt::LayoutDirection direction)
    {
        QGuiApplication::setLayoutDirection(direction);
    }
    ~ApplicationDirection() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    Q_DISABLE_COPY_MOVE(ApplicationDirection)
};

/// A column "direction" with a row for each layout direction.
inline void addDirections()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

/// A viewer showing both texts, shown at size and compared, its refresh timer idle.
inline std::unique_ptr<varnel::QPariscope> shownViewer(const QString &base, const QString &target,
                                                       const QSize &size = QSize(900, 400))
{
    auto viewer = std::make_unique<varnel::QPariscope>();
    viewer->setBasePlainText(base);
    viewer->setTargetPlainText(target);
    viewer->resize(size);
    viewer->show();
    if (!QTest::qWaitForWindowExposed(viewer.get(), testlimits::waitMs))
        return nullptr;
    viewer->_throttleTimer->stop();
    viewer->refresh();
    return viewer;
}

/// Counts the comparisons that viewer computes from now on, on whichever thread.
inline std::shared_ptr<std::atomic<int>> countComparisons(varnel::QPariscope &viewer)
{
    auto count = std::make_shared<std::atomic<int>>(0);
    viewer._compare = [count](const QString &base, const QString &target) {
        ++*count;
        return varnel::parse_diffs_to_difference_blocks(base, target);
    };
    return count;
}

/// Holds the background comparisons of a viewer until released; refresh()'s own,
/// on the GUI thread, pass at once.
struct ComparisonGate
{
    QSemaphore open;
    std::atomic<int> started {0};
    std::atomic<int> finished {0};
    /// The first so many background comparisons give no difference at all: a result
    /// that shows if it is ever shown.
    std::atomic<int> givingNothing {0};

    void releaseAll() { open.release(1000); }
};

inline std::shared_ptr<ComparisonGate> gateComparisons(varnel::QPariscope &viewer)
{
    auto gate = std::make_shared<ComparisonGate>();
    viewer._compare = [gate](const QString &base, const QString &target) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            return varnel::parse_diffs_to_difference_blocks(base, target);
        const int number = gate->started++;
        gate->open.acquire();
        QList<varnel::QDiffBulk> result;
        if (number >= gate->givingNothing)
            result = varnel::parse_diffs_to_difference_blocks(base, target);
        ++gate->finished;
        return result;
    };
    return gate;
}

/// Takes the fold panels out of viewer, so that refresh writes the fold records and
/// leaves the state of current ones alone.
inline void withoutFoldPanels(varnel::QPariscope &viewer)
{
    viewer._baseScrivane->uninstallExtension(varnel::DiffFoldBasePanel::A_NAME);
    viewer._targetScrivane->uninstallExtension(varnel::DiffFoldTargetPanel::A_NAME);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(viewer._basePleatbar.isNull());
    QVERIFY(viewer._targetPleatbar.isNull());
}

/// A diff fold record as the tests compare it.
struct Record
{
    int block = 0;
    int count = 0;
    int partner = 0;
    bool folded = false;

    bool operator==(const Record &) const = default;
};

inline QList<Record> diffRecords(const varnel::QTextDocumentEx *document)
{
    QList<Record> records;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (const auto *region = dynamic_cast<const varnel::QDiffFoldRegion *>(document->foldRegionAt(block)))
            records.append(
                {block.blockNumber(), region->blockCount, region->partnerBlockNumber, region->folded});
    }
    return records;
}

/// The numbers of the blocks that folding hides.
inline QList<int> hiddenBlocks(const varnel::QTextDocumentEx *document)
{
    QList<int> hidden;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            hidden << block.blockNumber();
    }
    return hidden;
}

/// The numbers first to last.
inline QList<int> range(int first, int last)
{
    QList<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers << n;
    return numbers;
}

/// The rows that the folded diff records of document hide.
inline QList<int> coveredRows(const varnel::QTextDocumentEx *document)
{
    QList<int> covered;
    for (const Record &record : diffRecords(document)) {
        if (record.folded)
            covered << range(record.block + 1,
                             std::min(record.block + record.count, document->blockCount()) - 1);
    }
    return covered;
}

/// The shape of the application's override cursor, or none.
inline std::optional<Qt::CursorShape> topShape()
{
    const QCursor *top = QGuiApplication::overrideCursor();
    return top ? std::optional(top->shape()) : std::nullopt;
}

/// Sends a mouse event of type at pos (widget coordinates) to widget.
inline void sendMouse(QWidget *widget, QEvent::Type type, const QPointF &pos,
                      Qt::MouseButton button = Qt::NoButton)
{
    const Qt::MouseButtons buttons
        = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

/// The pointer enters widget at pos.
inline void enter(QWidget *widget, const QPointF &pos)
{
    QEnterEvent event(pos, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
}

/// The pointer leaves widget.
inline void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

/// A shown row of the editor picked at random: one with a diff record when
/// withRecord, one with a folded one when folded; none when there is no such row.
inline std::optional<varnel::QVisibleBlock>
randomRow(QRandomGenerator &random, const varnel::QScrivane *editor, bool withRecord, bool folded = false)
{
    QList<varnel::QVisibleBlock> rows;
    for (const varnel::QVisibleBlock &entry : editor->visibleBlocks()) {
        const varnel::QFoldRegion *region = editor->document()->foldRegionAt(entry.block);
        if ((!withRecord || region) && (!folded || (region && region->folded)))
            rows << entry;
    }
    if (rows.isEmpty())
        return std::nullopt;
    return rows.at(random.bounded(int(rows.size())));
}

/// Clicks the fold margin's chevron of a shown row on one side.
inline void clickChevron(varnel::QPariscope &viewer, bool onBase, const varnel::QVisibleBlock &row)
{
    QWidget *panel = onBase ? static_cast<QWidget *>(viewer._basePleatbar) : viewer._targetPleatbar;
    const QPointF pos(panel->width() / 2.0, (row.top + row.bottom) / 2);
    sendMouse(panel, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    sendMouse(panel, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}

/// Moves over target (the panel, or the viewport for an overlay) between a spot
/// where it shows the pointing hand (on) and one where it does not (off): the host's
/// busy cursor survives, and the panel's own hand goes when the pointer moves off,
/// leaves, or the panel is taken away by uninstall.
inline void checkOwnHandOnly(QWidget *target, const QPointF &on, const QPointF &off,
                             const std::function<void()> &uninstall)
{
    const auto move = [&](const QPointF &pos) { sendMouse(target, QEvent::MouseMove, pos); };
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    move(off);
    QCOMPARE(topShape(), Qt::WaitCursor);
    move(on);
    move(on);
    QCOMPARE(topShape(), Qt::PointingHandCursor);
    move(off);
    move(off);
    QCOMPARE(topShape(), Qt::WaitCursor);
    move(on);
    leave(target);
    QCOMPARE(topShape(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    QCOMPARE(topShape(), std::nullopt);

    move(on);
    QCOMPARE(topShape(), Qt::PointingHandCursor);
    leave(target);
    QCOMPARE(topShape(), std::nullopt);

    move(on);
    QCOMPARE(topShape(), Qt::PointingHandCursor);
    uninstall();
    QCOMPARE(topShape(), std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(topShape(), std::nullopt);
}

inline char *toString(const Record &record)
{
    return qstrdup(QStringLiteral("{%1, %2, %3%4}")
                       .arg(record.block)
                       .arg(record.count)
                       .arg(record.partner)
                       .arg(record.folded ? QStringLiteral(", folded") : QString())
                       .toUtf8()
                       .constData());
}

} // namespace pariscopetesting
