#include "varnel/widgets/pariscope/pariscope.h"

#include "varnel/gui/action.h"
#include "varnel/widgets/pariscope/extensions/decorator.h"
#include "varnel/widgets/pariscope/extensions/pleatbar.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

namespace varnel {

namespace {

const QString kFoldKey = QStringLiteral("fold");

// The comparisons' own threads, which go with the application object once their
// comparisons have ended. Qt's painting waits for threads of the global pool: a
// comparison holding them (its only one, on a machine of one core) would hold up
// every paint until it ended.
QThreadPool *comparisonPool()
{
    static QPointer<QThreadPool> pool;
    if (!pool)
        pool = new QThreadPool(QCoreApplication::instance());
    return pool;
}

} // namespace

void QPariscope::refresh()
{
    // Whatever is pending would show these texts or older ones.
    _throttleTimer->stop();
    _comparisonWanted = false;
    if (_comparisonJob)
        *_comparisonJob->dropped = true;
    // The documents' own text: Qt's plain text turns no-break spaces into spaces and
    // line separators into line feeds, which would hide changes and shift blocks.
    const QString baseText = _baseScrivane->document()->rawPlainText();
    const QString targetText = _targetScrivane->document()->rawPlainText();
    _applyComparison(_compare(baseText, targetText), baseText, targetText);
}

bool QPariscope::_comparisonPending() const
{
    return _throttleTimer->isActive() || _comparisonWanted || (_comparisonJob && !*_comparisonJob->dropped);
}

const TextShift &QPariscope::_comparedTextShift(bool base)
{
    const int side = base ? 0 : 1;
    QTextDocumentEx *document = (base ? _baseScrivane : _targetScrivane)->document();
    if (_comparedTextShifts[side].document != document)
        _followTextShift(side, document,
                         TextShift(base ? _comparedBaseText : _comparedTargetText, document->rawPlainText()));
    return _comparedTextShifts[side].shift;
}

void QPariscope::_followTextShift(int side, QTextDocumentEx *document, TextShift shift)
{
    ComparedTextShift &known = _comparedTextShifts[side];
    if (known.document != document) {
        disconnect(known.following);
        // Each change moves the shift on by the change's own stretch, so that no
        // paint or keystroke reads the whole text.
        known.following
            = connect(document, &QTextDocument::contentsChange, this,
                      [this, side, document](int position, int removed, int added) {
                          ComparedTextShift &followed = _comparedTextShifts[side];
                          if (followed.document != document)
                              return;
                          const QString &compared = side == 0 ? _comparedBaseText : _comparedTargetText;
                          if (!followed.shift.follow(compared, document, position, removed, added))
                              followed.document = nullptr;
                      });
    }
    known.document = document;
    known.shift = std::move(shift);
}

void QPariscope::_requestComparison()
{
    // One comparison at a time: the newest texts are taken when it ends.
    if (_comparisonJob)
        _comparisonWanted = true;
    else
        _startComparison();
}

void QPariscope::_startComparison()
{
    _comparisonWanted = false;
    QTextDocumentEx *baseDocument = _baseScrivane->document();
    QTextDocumentEx *targetDocument = _targetScrivane->document();
    // A side whose text is still the one compared (the read-only base, mostly) hands
    // that text on, shared, not copied again.
    const auto textOf = [this](bool base) {
        if (_comparedTextShift(base).isEqual())
            return base ? _comparedBaseText : _comparedTargetText;
        return (base ? _baseScrivane : _targetScrivane)->document()->rawPlainText();
    };
    ComparisonJob job {baseDocument,  targetDocument, textOf(true),
                       textOf(false), _textChanges,   std::make_shared<std::atomic<bool>>(false)};
    auto promise = std::make_shared<QPromise<QList<QDiffBulk>>>();
    _comparisonWatcher->setFuture(promise->future());
    // The worker holds copies only: the viewer and its documents may go meanwhile.
    comparisonPool()->start([promise, compare = _compare, baseText = job.baseText,
                             targetText = job.targetText, dropped = job.dropped] {
        promise->start();
        if (!*dropped) {
            try {
                promise->addResult(compare(baseText, targetText));
            } catch (const std::exception &error) {
                qWarning("The diff viewer could not compare the texts: %s", error.what());
            } catch (...) {
                qWarning("The diff viewer could not compare the texts");
            }
        }
        promise->finish();
    });
    _comparisonJob = std::move(job);
}

void QPariscope::_onComparisonFinished()
{
    if (!_comparisonJob)
        return;
    const ComparisonJob job = std::move(*_comparisonJob);
    _comparisonJob.reset();
    const QFuture<QList<QDiffBulk>> future = _comparisonWatcher->future();
    bool outrun = false;
    // A comparison that failed leaves the one shown; the failure has been logged.
    if (!*job.dropped && future.resultCount() > 0) {
        QTextDocumentEx *baseDocument = _baseScrivane->document();
        QTextDocumentEx *targetDocument = _targetScrivane->document();
        // Shown only over the very texts it compared; otherwise the texts of now are
        // compared again. The texts are read only after a change was announced (an
        // edit undone, or a change of formats alone, leaves them as they were).
        outrun = job.baseDocument != baseDocument || job.targetDocument != targetDocument
            || (job.textChanges != _textChanges
                && (baseDocument->rawPlainText() != job.baseText
                    || targetDocument->rawPlainText() != job.targetText));
        if (!outrun)
            _applyComparison(future.resultAt(0), job.baseText, job.targetText);
    }
    // An edit since restarted the timer, which asks for the next comparison itself.
    if ((outrun || _comparisonWanted) && !_comparisonJob && !_throttleTimer->isActive())
        _startComparison();
}

void QPariscope::_applyComparison(QList<QDiffBulk> compares, const QString &baseText,
                                  const QString &targetText)
{
    QTextDocumentEx *baseDocument = _baseScrivane->document();
    QTextDocumentEx *targetDocument = _targetScrivane->document();
    _comparedBaseText = baseText;
    _comparedTargetText = targetText;
    // The documents hold these very texts.
    _followTextShift(0, baseDocument, TextShift(baseText.size(), baseDocument->blockCount()));
    _followTextShift(1, targetDocument, TextShift(targetText.size(), targetDocument->blockCount()));

    // First block of a stretch -> (its block count, the other side's first block).
    QMap<int, std::pair<int, int>> baseFolds;
    QMap<int, std::pair<int, int>> targetFolds;
    int baseStart = 0;
    int targetStart = 0;
    const auto addStretch = [&](int baseCount, int targetCount) {
        // Either side reaching three lines is enough; each keeps its own count.
        if (baseCount >= 3 || targetCount >= 3) {
            baseFolds.insert(baseStart, {baseCount, targetStart});
            targetFolds.insert(targetStart, {targetCount, baseStart});
        }
    };
    for (const QDiffBulk &bulk : std::as_const(compares)) {
        addStretch(bulk.baseStartBlockNumber - baseStart, bulk.targetStartBlockNumber - targetStart);
        baseStart = bulk.baseEndBlockNumber + 1;
        targetStart = bulk.targetEndBlockNumber + 1;
    }
    addStretch(baseDocument->blockCount() - baseStart, targetDocument->blockCount() - targetStart);

    _writeFoldRecords(baseDocument, baseFolds);
    _writeFoldRecords(targetDocument, targetFolds);

    if (compares != _comparison) {
        _comparison = std::move(compares);
        Q_EMIT comparisonChanged();
    } else if (_textChanges != _shownTextChanges) {
        // The same blocks over edited texts: the colours the edits took away (a reload
        // of the same texts, an undone deletion) must come back all the same.
        for (DiffDecorator *decorator : {static_cast<DiffDecorator *>(_baseDecorator.data()),
                                         static_cast<DiffDecorator *>(_targetDecorator.data())}) {
            if (decorator)
                decorator->rebuild();
        }
    }
    _shownTextChanges = _textChanges;
    _setAllRegionsFolded(_foldAllAction->isChecked());
    update();
}

void QPariscope::_writeFoldRecords(QTextDocumentEx *document, const QMap<int, std::pair<int, int>> &folds)
{
    const int count = document->blockCount();
    QTextBlock block = document->begin();
    // The stretches in row order, beside the walk.
    auto found = folds.cbegin();
    for (int row = 0; row < count && block.isValid(); ++row, block = block.next()) {
        while (found != folds.cend() && found.key() < row)
            ++found;
        QFoldRegion *old = document->foldRegionAt(block);
        if (found != folds.cend() && found.key() == row) {
            const auto [blockCount, partner] = *found;
            if (!old) {
                document->setBlockUserData(block, kFoldKey,
                                           QFoldRegionPtr(new QDiffFoldRegion(blockCount, partner)));
                continue;
            }
            const int formerCount = old->blockCount;
            old->blockCount = blockCount;
            if (auto *diffRegion = dynamic_cast<QDiffFoldRegion *>(old))
                diffRegion->partnerBlockNumber = partner;
            // A folded region that shrinks must show the rows it no longer covers
            // (a change may start there now); one that grows hides its new rows.
            if (old->folded && formerCount != blockCount)
                document->updateFoldVisibility(block, formerCount);
        } else if (old) {
            // A stretch that is gone: a folded record would keep hiding rows that may
            // have changed, and nothing would unfold it once its partner is gone too.
            // Unfolding it may unfold its former partner, which the fold state applied
            // at the end of the refresh puts right.
            document->unfoldRegion(block);
            document->setBlockUserData(block, kFoldKey, QVariant());
        }
    }
}

void QPariscope::_setAllRegionsFolded(bool fold)
{
    // Through each side's fold panel, the target's first. The mirroring alone would
    // miss base regions whose partner is already in that state: new ones, and those
    // folded through a partner number that an edit has since made out of date.
    const auto apply = [fold](DiffPleatbar *panel) {
        if (!panel)
            return;
        if (fold)
            panel->foldAll();
        else
            panel->unfoldAll();
    };
    apply(_targetPleatbar);
    apply(_basePleatbar);
}

void QPariscope::_syncFoldStateOfPartner(QScrivane *editor, bool fold, int blockNumber)
{
    QTextDocumentEx *document = editor->document();
    // The document does nothing for a region already in that state: that silence
    // ends every mirroring chain.
    const QTextBlock block = document->findBlockByNumber(blockNumber);
    if (fold)
        document->foldRegion(block);
    else
        document->unfoldRegion(block);
}

void QPariscope::_onEditorFoldPerformed(QScrivane *editor, const QTextFoldOp &foldOp)
{
    QScrivane *partner = editor == _baseScrivane ? _targetScrivane : _baseScrivane;
    const QTextDocumentEx *document = editor->document();
    switch (foldOp.op) {
    case QTextFoldOp::Type::Fold:
    case QTextFoldOp::Type::Unfold:
        if (const auto *region
            = dynamic_cast<const QDiffFoldRegion *>(document->foldRegionAt(foldOp.blockNumber)))
            _syncFoldStateOfPartner(partner, foldOp.op == QTextFoldOp::Type::Fold,
                                    region->partnerBlockNumber);
        break;
    case QTextFoldOp::Type::FoldAll:
    case QTextFoldOp::Type::UnfoldAll: {
        const bool fold = foldOp.op == QTextFoldOp::Type::FoldAll;
        // Fold-all mirrors every diff region, unfold-all those it left unfolded.
        QList<int> partners;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const auto *region = dynamic_cast<const QDiffFoldRegion *>(document->foldRegionAt(block));
            if (region && (fold || !region->folded))
                partners << region->partnerBlockNumber;
        }
        for (const int partnerBlock : std::as_const(partners))
            _syncFoldStateOfPartner(partner, fold, partnerBlock);
        break;
    }
    }
}

void QPariscope::_onFoldAllActionToggled(bool foldAll)
{
    _setAllRegionsFolded(foldAll);
}

} // namespace varnel
