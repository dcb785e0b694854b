// Helpers shared by the diff viewer's tests.
#pragma once

#include "varnel/widgets/pariscope/extensions/pleatbar.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <memory>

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

/// A viewer showing both texts, shown at size and compared, its refresh timer idle.
inline std::unique_ptr<varnel::QPariscope> shownViewer(const QString &base, const QString &target,
                                                       const QSize &size = QSize(900, 400))
{
    auto viewer = std::make_unique<varnel::QPariscope>();
    viewer->setBasePlainText(base);
    viewer->setTargetPlainText(target);
    viewer->resize(size);
    viewer->show();
    if (!QTest::qWaitForWindowExposed(viewer.get()))
        return nullptr;
    viewer->_throttleTimer->stop();
    viewer->refresh();
    return viewer;
}

/// Takes the target fold panel out of viewer, so that refresh writes the fold records
/// and leaves their state alone.
inline void withoutTargetFoldPanel(varnel::QPariscope &viewer)
{
    viewer._targetScrivane->uninstallExtension(varnel::DiffFoldTargetPanel::A_NAME);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
