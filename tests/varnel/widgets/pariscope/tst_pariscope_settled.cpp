// What the diff viewer shows once it is idle after the user's edits: the same as a
// fresh viewer of the texts it shows, whatever the folds did inside the edits.
#include "varnel/widgets/pariscope/pariscope.h"

#include "../scrivane/glossmarktesting.h"
#include "diffcolours.h"
#include "pariscopetesting.h"
#include "testlimits.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/pariscope/extensions/mendrail.h"
#include "varnel/widgets/pariscope/extensions/pleatbar.h"
#include "varnel/widgets/scrivane/glossmark.h"

#include <QClipboard>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace varnel;
using namespace pariscopetesting;

namespace {

// A base of `count` rows "    total_<i> = compute(<i>)"; the target changes some
// rows in place, lacks others and adds two rows after others.
std::pair<QString, QString> generatedPair(int count)
{
    QStringList base;
    QStringList target;
    for (int i = 0; i < count; ++i) {
        const QString row = QStringLiteral("    total_%1 = compute(%1)").arg(i);
        base << row;
        if (i % 97 == 40)
            target << QStringLiteral("    total_%1 = update(total_%1, %1)  # changed").arg(i);
        else if (i % 151 != 70)
            target << row;
        if (i % 131 == 60)
            target << QStringLiteral("    check(total_%1)").arg(i)
                   << QStringLiteral("    log(total_%1)").arg(i);
    }
    return {base.join(u'\n') + u'\n', target.join(u'\n') + u'\n'};
}

// A viewer as the gallery sets it up: Python highlighted on both sides when asked,
// "Collapse Unchanged" as asked, at the size of a window.
struct Viewer
{
    std::unique_ptr<QPariscope> viewer = std::make_unique<QPariscope>();
    std::vector<PythonGlossmark *> glossmarks;

    Viewer(const QString &base, const QString &target, bool highlighted, bool collapse)
    {
        if (highlighted) {
            for (QTextDocumentEx *document : {viewer->baseDocument(), viewer->targetDocument()}) {
                auto *glossmark = new PythonGlossmark(Q_CODE_LIGHT);
                glossmark->setParent(viewer.get());
                document->setGlossmark(glossmark);
                glossmark->setDocument(document);
                glossmarks.push_back(glossmark);
            }
        }
        viewer->resize(1000, 700);
        viewer->setBasePlainText(base);
        viewer->setTargetPlainText(target);
        viewer->refresh();
        viewer->_foldAllAction->setChecked(collapse);
        viewer->show();
    }

    bool idle() const
    {
        return !viewer->_comparisonPending()
            && std::none_of(glossmarks.cbegin(), glossmarks.cend(),
                            [](const PythonGlossmark *glossmark) { return glossmark->isRunning(); });
    }
};

// Waits until viewer is idle; false when it never is.
bool waitIdle(const Viewer &viewer)
{
    return QTest::qWaitFor([&viewer] { return viewer.idle(); }, testlimits::waitMs);
}

QString describe(const QList<QDiffBulk> &comparison)
{
    QStringList parts;
    for (const QDiffBulk &bulk : comparison)
        parts << QStringLiteral("%1-%2/%3-%4")
                     .arg(bulk.baseStartBlockNumber)
                     .arg(bulk.baseEndBlockNumber)
                     .arg(bulk.targetStartBlockNumber)
                     .arg(bulk.targetEndBlockNumber);
    return parts.join(u' ');
}

// What differs between the idle viewer and a fresh one of the texts it shows, or
// nothing: the comparison, the fold records and the rows they hide on both sides.
// Where the user folded or unfolded stretches since the last comparison, the
// records are compared without their state, and the rows hidden must be those
// that the folded ones cover.
QString faultAgainstAFreshViewer(const QPariscope &viewer, bool foldedAsFresh = true)
{
    const QString base = viewer.baseDocument()->rawPlainText();
    const QString target = viewer.targetDocument()->rawPlainText();
    QPariscope fresh;
    fresh.setBasePlainText(base);
    fresh.setTargetPlainText(target);
    fresh.refresh();
    fresh._foldAllAction->setChecked(viewer._foldAllAction->isChecked());
    fresh._throttleTimer->stop();
    if (fresh.baseDocument()->rawPlainText() != base || fresh.targetDocument()->rawPlainText() != target)
        return QStringLiteral("a fresh viewer holds other texts");
    if (viewer.comparison() != fresh.comparison())
        return QStringLiteral("%1 blocks [%2], a fresh viewer %3 [%4]")
            .arg(viewer.comparison().size())
            .arg(describe(viewer.comparison()))
            .arg(fresh.comparison().size())
            .arg(describe(fresh.comparison()));
    const auto stateless = [](QList<Record> records) {
        for (Record &record : records)
            record.folded = false;
        return records;
    };
    for (const bool onBase : {true, false}) {
        const QTextDocumentEx *shown = onBase ? viewer.baseDocument() : viewer.targetDocument();
        const QTextDocumentEx *expected = onBase ? fresh.baseDocument() : fresh.targetDocument();
        const QString side = onBase ? QStringLiteral("base") : QStringLiteral("target");
        if (foldedAsFresh ? diffRecords(shown) != diffRecords(expected)
                          : stateless(diffRecords(shown)) != stateless(diffRecords(expected)))
            return QStringLiteral("%1 fold records differ from a fresh viewer's").arg(side);
        if (foldedAsFresh ? hiddenBlocks(shown) != hiddenBlocks(expected)
                          : hiddenBlocks(shown) != coveredRows(shown))
            return QStringLiteral("%1 hides other rows than a fresh viewer").arg(side);
    }
    return {};
}

// The first `count` blocks of the comparison of that kind: rows changed in place
// (as many on both sides), rows the target adds, rows it lacks.
QList<QDiffBulk> blocksOfKind(const QList<QDiffBulk> &comparison, QDiffType type, int count)
{
    QList<QDiffBulk> found;
    for (const QDiffBulk &bulk : comparison) {
        if (bulk.type == type && found.size() < count)
            found << bulk;
    }
    return found;
}

// Rows of Python with the characters that a text may hold apart from ASCII.
QStringList randomRows(QRandomGenerator &random, int count)
{
    static const QStringList pool {QStringLiteral("def f(x):"),
                                   QStringLiteral("    return x"),
                                   QStringLiteral("    total = compute(1)"),
                                   QString(),
                                   QStringLiteral("# note"),
                                   QString::fromUtf16(u"a\u00a0= 1"),
                                   QString::fromUtf16(u"s = '\u2028'"),
                                   QString::fromUtf16(u"face = '\U0001F600'"),
                                   QString::fromUtf16(u"name = '\u0645\u0631\u062d\u0628\u0627'"),
                                   QStringLiteral("pass")};
    QStringList rows;
    for (int row = 0; row < count; ++row)
        rows << pool.at(random.bounded(int(pool.size())));
    return rows;
}

// The rows, each ended by LF or CR LF.
QString joined(QRandomGenerator &random, const QStringList &rows)
{
    QString text;
    for (const QString &row : rows)
        text += row + (random.bounded(4) == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    return text;
}

QString randomText(QRandomGenerator &random, int rows)
{
    return joined(random, randomRows(random, rows));
}

// The rows of text with a few rows changed, added or taken out: two such texts
// share long unchanged stretches.
QString variantOf(QRandomGenerator &random, const QString &text)
{
    QStringList rows = text.split(u'\n');
    rows.removeLast();
    for (int edits = 1 + random.bounded(4); edits > 0; --edits) {
        const int row = random.bounded(int(rows.size()) + 1);
        switch (random.bounded(3)) {
        case 0:
            if (row < rows.size())
                rows[row] = randomRows(random, 1).constFirst() + QStringLiteral(" # changed");
            break;
        case 1:
            for (const QString &added : randomRows(random, 1 + random.bounded(3)))
                rows.insert(row, added);
            break;
        default:
            for (int n = random.bounded(3); n >= 0 && row < rows.size(); --n)
                rows.removeAt(row);
        }
    }
    return joined(random, rows);
}

// What differs between the colours of the rows in view of each editor and those of
// the whole comparison, or nothing.
QString colourFault(const QPariscope &viewer)
{
    for (QScrivane *editor : {viewer._baseScrivane, viewer._targetScrivane}) {
        editor->viewport()->grab();
        if (editor->visibleBlocks().isEmpty())
            continue;
        const auto [first, last] = rowsInView(editor);
        const QList<Decoration> shown = decorationsOfRows(editor, first, last);
        const QList<Decoration> expected = fullDecorations(viewer, editor, first, last);
        if (shown != expected)
            return QStringLiteral(
                       "%1 rows %2-%3 carry other colours than the comparison's: [%4], expected [%5]")
                .arg(editor == viewer._baseScrivane ? "base" : "target")
                .arg(first)
                .arg(last)
                .arg(describe(shown), describe(expected));
    }
    return {};
}

} // namespace

class TestPariscopeSettled : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void patchedBlock_asAFreshViewer_data()
    {
        QTest::addColumn<QDiffType>("kind");
        QTest::addColumn<bool>("collapse");
        QTest::addColumn<bool>("highlighted");
        const std::pair<QDiffType, const char *> kinds[]
            = {{QDiffType::Modification, "rows changed in place"},
               {QDiffType::Addition, "rows added"},
               {QDiffType::Deletion, "rows missing"}};
        for (const auto &[kind, name] : kinds) {
            for (const bool collapse : {true, false}) {
                for (const bool highlighted : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                                 .arg(QLatin1String(name))
                                                 .arg(collapse ? "collapsed" : "unfolded")
                                                 .arg(highlighted ? "highlighted" : "plain")))
                        << kind << collapse << highlighted;
            }
        }
    }

    // The arrow of a block copies it across; once idle, the block is gone from the
    // comparison and its stretch folds with its neighbours, as in a fresh viewer, and
    // the rows are coloured as a fresh highlight colours them. So after an edit
    // elsewhere, the undo of a patch and its redo.
    void patchedBlock_asAFreshViewer()
    {
        QFETCH(QDiffType, kind);
        QFETCH(bool, collapse);
        QFETCH(bool, highlighted);
        const auto [base, target] = generatedPair(1000);
        Viewer shown(base, target, highlighted, collapse);
        QPariscope *viewer = shown.viewer.get();
        QVERIFY(QTest::qWaitForWindowExposed(viewer, testlimits::waitMs));
        QVERIFY(waitIdle(shown));
        const QList<QDiffBulk> blocks = blocksOfKind(viewer->comparison(), kind, 3);
        QCOMPARE(blocks.size(), 3);

        const auto check = [&](const QString &step) {
            if (!waitIdle(shown))
                return false;
            QString fault = faultAgainstAFreshViewer(*viewer);
            for (QTextDocumentEx *document : {viewer->baseDocument(), viewer->targetDocument()}) {
                if (fault.isEmpty() && highlighted)
                    fault = glossmarktesting::differenceFromFresh(*document);
            }
            if (!fault.isEmpty())
                qWarning("after %s: %s", qPrintable(step), qPrintable(fault));
            return fault.isEmpty();
        };
        // The blocks lie in text order: each patch leaves the ones after it as they
        // were, moved by whole rows, which the comparison of now names anew.
        QVERIFY(viewer->patch(blocks.at(0)));
        QVERIFY(check(QStringLiteral("the first patch")));

        QScrivane *targetEditor = viewer->_targetScrivane;
        targetEditor->setTextCursor(QTextCursor(targetEditor->document()->findBlockByNumber(2)));
        QTest::keyClick(targetEditor, Qt::Key_X);
        QVERIFY(check(QStringLiteral("a key typed above")));

        const QList<QDiffBulk> now = blocksOfKind(viewer->comparison(), kind, 2);
        QCOMPARE(now.size(), 2);
        QVERIFY(viewer->patch(now.at(1)));
        QVERIFY(check(QStringLiteral("the second patch")));
        targetEditor->undo();
        QVERIFY(check(QStringLiteral("its undo")));
        targetEditor->redo();
        QVERIFY(check(QStringLiteral("its redo")));
    }

    void randomUse_asAFreshViewer_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 6; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    // A user and a host at work on a viewer set up as the gallery sets it up, at
    // random: whenever it is idle, the comparison and the fold records are those of
    // a fresh viewer of the texts shown, and the rows in view carry the colours of
    // the whole comparison. Each step is logged; a failure prints them.
    void randomUse_asAFreshViewer()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        // Documents a host hands over outlive the viewer that shows them.
        std::vector<std::unique_ptr<QTextDocumentEx>> documents;
        const QString first = randomText(random, 40);
        Viewer shown(first, variantOf(random, first), true, true);
        QPariscope *viewer = shown.viewer.get();
        viewer->setHighlightMode(seed % 2 ? QDiffHighlightMode::CharAndLine : QDiffHighlightMode::LineOnly);
        QVERIFY(QTest::qWaitForWindowExposed(viewer, testlimits::waitMs));
        QScrivane *const base = viewer->_baseScrivane;
        QScrivane *const target = viewer->_targetScrivane;
        QStringList steps;
        const auto log
            = [&](const QString &step) { steps << QStringLiteral("%1: %2").arg(steps.size()).arg(step); };

        for (int step = 0; step < 60; ++step) {
            const bool onBase = random.bounded(2) == 0;
            QScrivane *editor = onBase ? base : target;
            const QString side = onBase ? QStringLiteral("base") : QStringLiteral("target");
            switch (random.bounded(15)) {
            case 0:
                log(QStringLiteral("host sets a new %1 text").arg(side));
                if (onBase)
                    viewer->setBasePlainText(variantOf(random, viewer->targetDocument()->rawPlainText()));
                else
                    viewer->setTargetPlainText(variantOf(random, viewer->baseDocument()->rawPlainText()));
                break;
            case 1: {
                log(QStringLiteral("host hands over a new %1 document").arg(side));
                auto document = std::make_unique<QTextDocumentEx>();
                document->setPlainText(
                    random.bounded(2)
                        ? randomText(random, 17)
                        : variantOf(
                            random,
                            (onBase ? viewer->targetDocument() : viewer->baseDocument())->rawPlainText()));
                if (onBase)
                    viewer->setBaseDocument(document.get());
                else
                    viewer->setTargetDocument(document.get());
                documents.push_back(std::move(document));
                break;
            }
            case 2:
            case 3: {
                const std::optional<QVisibleBlock> row = randomRow(random, target, false);
                if (!row)
                    break;
                const std::pair<Qt::Key, const char *> keys[] = {{Qt::Key_X, "x"},
                                                                 {Qt::Key_Return, "Return"},
                                                                 {Qt::Key_Backspace, "Backspace"},
                                                                 {Qt::Key_Delete, "Delete"}};
                const auto [key, name] = keys[random.bounded(4)];
                const int column = random.bounded(row->block.length());
                log(QStringLiteral("types %1 at target row %2, column %3")
                        .arg(name)
                        .arg(row->block.blockNumber())
                        .arg(column));
                QTextCursor cursor(row->block);
                cursor.setPosition(row->block.position() + column);
                target->setTextCursor(cursor);
                QTest::keyClick(target, key);
                break;
            }
            case 4: {
                const std::optional<QVisibleBlock> row = randomRow(random, target, false);
                if (!row)
                    break;
                log(QStringLiteral("pastes rows at target row %1").arg(row->block.blockNumber()));
                target->setTextCursor(QTextCursor(row->block));
                QGuiApplication::clipboard()->setText(randomText(random, 1 + random.bounded(3)));
                target->paste();
                break;
            }
            case 5: {
                const std::optional<QVisibleBlock> row = randomRow(random, target, false);
                if (!row)
                    break;
                const int count = 1 + random.bounded(3);
                log(QStringLiteral("deletes %1 target rows from row %2")
                        .arg(count)
                        .arg(row->block.blockNumber()));
                QTextCursor cursor(row->block);
                cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, count);
                target->setTextCursor(cursor);
                QTest::keyClick(target, Qt::Key_Backspace);
                break;
            }
            case 6:
                if (random.bounded(2)) {
                    log(QStringLiteral("undo in the target"));
                    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
                } else {
                    log(QStringLiteral("redo in the target"));
                    target->redo();
                }
                break;
            case 7: {
                log(QStringLiteral("host edits the base text at random"));
                QTextDocument *document = base->document();
                QTextCursor cursor(document);
                cursor.setPosition(random.bounded(document->characterCount()));
                cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, random.bounded(3));
                cursor.insertText(randomText(random, random.bounded(3)));
                break;
            }
            case 8:
            case 9: {
                DiffMendrail *arrows = viewer->_baseApplyPanel;
                arrows->grab();
                if (arrows->_buttonBoxes.isEmpty())
                    break;
                const auto &box = arrows->_buttonBoxes.at(random.bounded(int(arrows->_buttonBoxes.size())));
                log(QStringLiteral("clicks the patch arrow of the block at base row %1")
                        .arg(box.bulk.baseStartBlockNumber));
                QTest::mouseClick(arrows, Qt::LeftButton, {}, box.rect.center().toPoint());
                break;
            }
            case 10: {
                const std::optional<QVisibleBlock> row = randomRow(random, editor, true);
                if (!row)
                    break;
                log(QStringLiteral("clicks the %1 chevron of row %2")
                        .arg(side)
                        .arg(row->block.blockNumber()));
                clickChevron(*viewer, onBase, *row);
                break;
            }
            case 11: {
                const int row = random.bounded(editor->document()->blockCount());
                const bool fold = random.bounded(2);
                log(QStringLiteral("host %1 the %2 region at row %3")
                        .arg(fold ? "folds" : "unfolds", side)
                        .arg(row));
                fold ? editor->document()->foldRegion(row) : editor->document()->unfoldRegion(row);
                break;
            }
            case 12:
                if (random.bounded(2)) {
                    log(QStringLiteral("%1 editor: fold all").arg(side));
                    editor->_foldAllAction->trigger();
                } else {
                    log(QStringLiteral("%1 editor: unfold all").arg(side));
                    editor->_unfoldAllAction->trigger();
                }
                break;
            case 13:
                log(QStringLiteral("toggles Collapse Unchanged"));
                viewer->_foldAllAction->toggle();
                break;
            default: {
                QScrollBar *bar = editor->verticalScrollBar();
                const int value = bar->minimum() + random.bounded(bar->maximum() - bar->minimum() + 1);
                log(QStringLiteral("scrolls the %1 to %2").arg(side).arg(value));
                bar->setValue(value);
            }
            }
            QCoreApplication::processEvents();
            // A quick user goes on before the viewer is idle, now and then.
            if (random.bounded(3) == 0)
                continue;
            log(QStringLiteral("idle"));
            QVERIFY(waitIdle(shown));
            QString fault = faultAgainstAFreshViewer(*viewer, false);
            if (fault.isEmpty())
                fault = colourFault(*viewer);
            if (!fault.isEmpty())
                QFAIL(qPrintable(QStringLiteral("seed %1: %2\n%3").arg(seed).arg(fault, steps.join(u'\n'))));
        }
    }
};

QTEST_MAIN(TestPariscopeSettled)
#include "tst_pariscope_settled.moc"
