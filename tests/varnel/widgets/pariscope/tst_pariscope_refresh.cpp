#include "varnel/widgets/pariscope/pariscope.h"

#include "pariscopetesting.h"
#include "varnel/gui/action.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace varnel;
using namespace pariscopetesting;

namespace {

const QString kFold = QStringLiteral("fold");

// Replaces the whole of block row of the editor's text, as a host's replace does.
void replaceLine(QScrivane *editor, int row, const QString &text)
{
    const QTextBlock block = editor->document()->findBlockByNumber(row);
    QPenpoint cursor = editor->textCursor();
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    editor->replaceSelectedText(text, cursor);
}

} // namespace

class TestPariscopeRefresh : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foldRecords_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("bulks");
        QTest::addColumn<QList<Record>>("baseRecords");
        QTest::addColumn<QList<Record>>("targetRecords");

        const QString five = numbered(5).join(u'\n');
        QTest::newRow("identical, 1 line") << "one"
                                           << "one" << 0 << QList<Record> {} << QList<Record> {};
        QTest::newRow("identical, 2 lines") << "one\ntwo"
                                            << "one\ntwo" << 0 << QList<Record> {} << QList<Record> {};
        QTest::newRow("identical, 3 lines")
            << "a\nb\nc"
            << "a\nb\nc" << 0 << QList<Record> {{0, 3, 0}} << QList<Record> {{0, 3, 0}};
        QTest::newRow("stretch of 3 between two bulks")
            << five << changedAt(5, {0, 4}) << 2 << QList<Record> {{1, 3, 1}} << QList<Record> {{1, 3, 1}};
        QTest::newRow("stretch of 2 between two bulks")
            << numbered(4).join(u'\n') << changedAt(4, {0, 3}) << 2 << QList<Record> {} << QList<Record> {};
        QTest::newRow("before the first and after the last bulk")
            << numbered(12).join(u'\n') << changedAt(12, {4, 7}) << 2 << QList<Record> {{0, 4, 0}, {8, 4, 8}}
            << QList<Record> {{0, 4, 0}, {8, 4, 8}};
        // Two lines added in the target shift its partner numbers.
        QTest::newRow("added lines")
            << numbered(10).join(u'\n')
            << (numbered(10).mid(0, 4) + QStringList {"new a", "new b"} + numbered(10).mid(4)).join(u'\n')
            << 1 << QList<Record> {{0, 4, 0}, {4, 6, 6}} << QList<Record> {{0, 4, 0}, {6, 6, 4}};
    }

    void foldRecords()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QFETCH(int, bulks);
        QFETCH(QList<Record>, baseRecords);
        QFETCH(QList<Record>, targetRecords);
        const auto viewer = shownViewer(base, target);
        QVERIFY(viewer);
        QCOMPARE(viewer->comparison().size(), bulks);
        QCOMPARE(diffRecords(viewer->baseDocument()), baseRecords);
        QCOMPARE(diffRecords(viewer->targetDocument()), targetRecords);

        // The same bulks again: no signal, but the records are written anew.
        QSignalSpy compared(viewer.get(), &QPariscope::comparisonChanged);
        if (!baseRecords.isEmpty()) {
            auto *region = static_cast<QDiffFoldRegion *>(
                viewer->baseDocument()->foldRegionAt(baseRecords.at(0).block));
            region->blockCount = 99;
            region->partnerBlockNumber = 77;
        }
        viewer->refresh();
        QCOMPARE(compared.count(), 0);
        QCOMPARE(diffRecords(viewer->baseDocument()), baseRecords);
    }

    void comparisonChanged_onlyWhenTheBulksChange()
    {
        const auto viewer = shownViewer(numbered(12).join(u'\n'), changedAt(12, {2}));
        QVERIFY(viewer);
        QSignalSpy compared(viewer.get(), &QPariscope::comparisonChanged);
        const QList<QDiffBulk> before = viewer->comparison();
        // The records are in place when the signal comes.
        QList<Record> atSignal;
        connect(viewer.get(), &QPariscope::comparisonChanged, this,
                [&] { atSignal = diffRecords(viewer->targetDocument()); });
        replaceLine(viewer->_targetScrivane, 8, QStringLiteral("changed too"));
        viewer->refresh();
        QCOMPARE(compared.count(), 1);
        QCOMPARE(viewer->comparison().size(), 2);
        QCOMPARE(atSignal, QList<Record>({{3, 5, 3}, {9, 3, 9}}));
        replaceLine(viewer->_targetScrivane, 8, QStringLiteral("line 9"));
        viewer->refresh();
        QCOMPARE(compared.count(), 2);
        QCOMPARE(viewer->comparison(), before);
    }

    // A no-break space and a line separator are compared as the document holds them:
    // the space is a change, and the separator does not end a block.
    void documentsOwnText_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("block");
        QTest::newRow("no-break space") << QStringLiteral("a b\nc") << QStringLiteral("a\u00a0b\nc") << 0;
        QTest::newRow("line separator")
            << QStringLiteral("x\u2028y\nz\nw") << QStringLiteral("x\u2028y\nz\nW") << 2;
    }

    void documentsOwnText()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QFETCH(int, block);
        const auto viewer = shownViewer(base, target);
        QVERIFY(viewer);
        QCOMPARE(viewer->comparison().size(), 1);
        const QDiffBulk bulk = viewer->comparison().first();
        QCOMPARE(bulk.baseStartBlockNumber, block);
        QCOMPARE(bulk.targetStartBlockNumber, block);
        QVERIFY(viewer->patch(bulk));
        QCOMPARE(viewer->targetDocument()->rawPlainText(), viewer->baseDocument()->rawPlainText());
    }

    // A folded region whose stretch shrinks or grows hides exactly its own rows.
    void foldedRegion_shrinksOrGrows_data()
    {
        QTest::addColumn<QList<int>>("changedBefore");
        QTest::addColumn<QList<int>>("changedAfter");
        QTest::addColumn<QList<int>>("hiddenBefore");
        QTest::addColumn<QList<int>>("hiddenAfter");
        QTest::newRow("shrinks: a change inside the fold")
            << QList<int> {} << QList<int> {5} << range(1, 9) << range(1, 4);
        QTest::newRow("grows: the change undone")
            << QList<int> {5} << QList<int> {} << range(1, 4) << range(1, 9);
    }

    void foldedRegion_shrinksOrGrows()
    {
        QFETCH(QList<int>, changedBefore);
        QFETCH(QList<int>, changedAfter);
        QFETCH(QList<int>, hiddenBefore);
        QFETCH(QList<int>, hiddenAfter);
        const auto viewer = shownViewer(numbered(10).join(u'\n'), changedAt(10, changedBefore));
        QVERIFY(viewer);
        withoutTargetFoldPanel(*viewer);
        viewer->targetDocument()->foldRegion(0);
        QCOMPARE(hiddenBlocks(viewer->targetDocument()), hiddenBefore);
        QCOMPARE(hiddenBlocks(viewer->baseDocument()), hiddenBefore); // mirrored

        replaceLine(viewer->_targetScrivane, 5,
                    changedAfter.isEmpty() ? QStringLiteral("line 6") : QStringLiteral("changed 5"));
        viewer->_throttleTimer->stop();
        viewer->refresh();
        QCOMPARE(diffRecords(viewer->targetDocument()).first(),
                 (Record {0, int(hiddenAfter.size()) + 1, 0, true}));
        QCOMPARE(hiddenBlocks(viewer->targetDocument()), hiddenAfter);
        QCOMPARE(hiddenBlocks(viewer->baseDocument()), hiddenAfter);
    }

    // A folded record that no longer starts a stretch stays as it was; an unfolded
    // one goes.
    void staleRecords()
    {
        const auto viewer = shownViewer(numbered(12).join(u'\n'), changedAt(12, {4, 7}));
        QVERIFY(viewer);
        withoutTargetFoldPanel(*viewer);
        viewer->targetDocument()->foldRegion(0);
        replaceLine(viewer->_targetScrivane, 1, QStringLiteral("changed 1"));
        replaceLine(viewer->_targetScrivane, 8, QStringLiteral("changed 8"));
        viewer->refresh();
        const QList<Record> records = diffRecords(viewer->targetDocument());
        QVERIFY(records.contains(Record {0, 4, 0, true})); // stale, kept folded
        QVERIFY(!records.contains(Record {8, 4, 8, false})); // stale, removed
        QVERIFY(records.contains(Record {9, 3, 9, false}));
    }

    void mirroring_data()
    {
        QTest::addColumn<bool>("onBase");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QList<bool>>("partnerFolded");
        QTest::newRow("fold on the base") << true << "fold" << QList<bool> {false, true, false};
        QTest::newRow("fold on the target") << false << "fold" << QList<bool> {false, true, false};
        QTest::newRow("unfold") << true << "unfold" << QList<bool> {true, false, true};
        QTest::newRow("fold all") << false << "foldAll" << QList<bool> {true, true, true};
        QTest::newRow("unfold all") << true << "unfoldAll" << QList<bool> {false, false, false};
    }

    void mirroring()
    {
        QFETCH(bool, onBase);
        QFETCH(QString, operation);
        QFETCH(QList<bool>, partnerFolded);
        // Stretches at base 0, 6, 15 and target 0, 7, 16 (a line added at 5).
        QStringList target = numbered(20);
        target[14] = QStringLiteral("changed");
        target.insert(5, QStringLiteral("added"));
        const auto viewer = shownViewer(numbered(20).join(u'\n'), target.join(u'\n'));
        QVERIFY(viewer);
        QTextDocumentEx *own = onBase ? viewer->baseDocument() : viewer->targetDocument();
        QTextDocumentEx *partner = onBase ? viewer->targetDocument() : viewer->baseDocument();
        const QList<Record> ownRecords = diffRecords(own);
        QCOMPARE(ownRecords.size(), 3);

        if (operation == "unfold" || operation == "unfoldAll") {
            own->foldAllRegions();
            for (const Record &record : diffRecords(partner))
                QVERIFY(record.folded);
        }
        if (operation == "fold")
            own->foldRegion(ownRecords.at(1).block);
        else if (operation == "unfold")
            own->unfoldRegion(ownRecords.at(1).block);
        else if (operation == "foldAll")
            own->foldAllRegions();
        else
            own->unfoldAllRegions();

        QList<bool> folded;
        for (const Record &record : diffRecords(partner))
            folded << record.folded;
        QCOMPARE(folded, partnerFolded);
        // The partner's blocks follow their records.
        for (const Record &record : diffRecords(partner)) {
            QCOMPARE(partner->findBlockByNumber(record.block + 1).isVisible(), !record.folded);
        }
    }

    // A plain fold record (a highlighter's) folds on its own side only.
    void plainRecord_notMirrored()
    {
        const auto viewer = shownViewer(numbered(12).join(u'\n'), changedAt(12, {4, 7}));
        QVERIFY(viewer);
        QTextDocumentEx *base = viewer->baseDocument();
        base->setBlockUserData(5, kFold, QFoldRegionPtr::create(2));
        QSignalSpy partnerFolds(viewer->targetDocument(), &QTextDocumentEx::foldPerformed);
        base->foldRegion(5);
        QVERIFY(!base->findBlockByNumber(6).isVisible());
        QCOMPARE(partnerFolds.count(), 0);
        QCOMPARE(hiddenBlocks(viewer->targetDocument()), QList<int> {});
    }

    // Deleted while a refresh is pending and regions are folded; the documents the
    // host owns outlive it and fold on without reaching it.
    void deletedWithRefreshPendingAndRegionsFolded()
    {
        QTextDocumentEx base;
        QTextDocumentEx target;
        QPointer<QPariscope> viewer = new QPariscope(&base, PLAIN_TEXT_FEATURES, &target);
        viewer->setBasePlainText(numbered(10).join(u'\n'));
        viewer->setTargetPlainText(changedAt(10, {5}));
        viewer->show();
        viewer->refresh();
        target.foldRegion(0);
        QVERIFY(base.foldRegionAt(0)->folded);
        viewer->setTargetPlainText(changedAt(10, {5, 8}));
        QVERIFY(viewer->_throttleTimer->isActive());
        delete viewer.data();
        QVERIFY(!viewer);
        QTest::qWait(60);
        target.unfoldRegion(0);
        base.foldAllRegions();

        auto *owned = new QPariscope();
        owned->setBasePlainText(numbered(10).join(u'\n'));
        owned->setTargetPlainText(numbered(10).join(u'\n'));
        owned->refresh();
        owned->targetDocument()->foldRegion(0);
        owned->setTargetPlainText(changedAt(10, {2}));
        delete owned;
        QTest::qWait(60);
    }
};

QTEST_MAIN(TestPariscopeRefresh)
#include "tst_pariscope_refresh.moc"
