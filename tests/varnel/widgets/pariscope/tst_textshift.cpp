#include "varnel/widgets/pariscope/textshift.h"

#include "varnel/gui/textdocument.h"

#include <QPlainTextDocumentLayout>
#include <QRandomGenerator>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace varnel;

namespace {

QString rawText(const QTextDocument &document)
{
    return document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// The units of the former text that map, each checked to stand where it maps.
int mappedUnits(const TextShift &shift, const QString &before, const QString &now)
{
    int mapped = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const std::optional<qsizetype> at = shift.map(i, i + 1);
        if (!at)
            continue;
        if (*at < 0 || *at >= now.size() || now.at(*at) != before.at(i)) {
            qWarning("unit %lld maps to %lld", qlonglong(i), qlonglong(at.value_or(-1)));
            return -1;
        }
        ++mapped;
    }
    return mapped;
}

// The rows of the former text that map, each checked to hold its text.
int mappedRows(const TextShift &shift, const QString &before, const QTextDocument &now)
{
    const QStringList rows = before.split(u'\n');
    int mapped = 0;
    for (int row = 0; row < rows.size(); ++row) {
        const auto blocks = shift.mapRows(&now, row, row);
        if (!blocks)
            continue;
        if (blocks->first != blocks->second || blocks->first.text() != rows.at(row)
            || shift.formerRow(&now, blocks->first.blockNumber()) != row) {
            qWarning("row %d maps to row %d", row, blocks->first.blockNumber());
            return -1;
        }
        ++mapped;
    }
    return mapped;
}

} // namespace

class TestTextShift : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A shift that follows every change of a document maps as much of the former
    // text, and as exactly, as one found anew from both texts: typing, pasting rows,
    // deleting across rows and at the end, undoing back to the former text; also
    // where each edit is an edit block that folds or unfolds rows, before the edit
    // or after it.
    void followsTheDocument_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("folding");
        for (const bool folding : {false, true}) {
            for (quint32 seed = 1; seed <= 6; ++seed)
                QTest::addRow("seed %u%s", seed, folding ? ", folding in edit blocks" : "")
                    << seed << folding;
        }
    }

    void followsTheDocument()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, folding);
        QRandomGenerator random(seed);
        QStringList rows;
        for (int row = 0; row < 60; ++row)
            rows << QStringLiteral("row %1 %2").arg(row % 7).arg(QString(random.bounded(4), u'x'));
        const QString before = rows.join(u'\n');
        // Qt announces changes only to a document with a layout.
        QTextDocumentEx foldable;
        QTextDocument plain;
        plain.setDocumentLayout(new QPlainTextDocumentLayout(&plain));
        QTextDocument &document = folding ? static_cast<QTextDocument &>(foldable) : plain;
        document.setPlainText(before);
        for (int row = 0; row < 60; row += 5)
            foldable.setBlockUserData(row, QStringLiteral("fold"), QFoldRegionPtr::create(3));
        const auto foldOrUnfold = [&] {
            const int row = random.bounded(foldable.blockCount());
            random.bounded(2) ? foldable.foldRegion(row) : foldable.unfoldRegion(row);
        };
        TextShift shift(before.size(), document.blockCount());
        bool following = true;
        QObject::connect(
            &document, &QTextDocument::contentsChange, &document, [&](int position, int removed, int added) {
                following = following && shift.follow(before, &document, position, removed, added);
            });
        static const QStringList pieces {QStringLiteral("x"), QStringLiteral("\n"), QStringLiteral("row 3 "),
                                         QStringLiteral("a\nb\n"), QString()};
        for (int step = 0; step < 120; ++step) {
            const int length = document.characterCount() - 1;
            QTextCursor cursor(&document);
            const bool inBlock = folding && random.bounded(4) != 0;
            if (inBlock) {
                cursor.beginEditBlock();
                if (random.bounded(2))
                    foldOrUnfold();
            }
            switch (random.bounded(5)) {
            case 0:
            case 1:
            case 2: {
                const int at = random.bounded(length + 1);
                cursor.setPosition(at);
                cursor.setPosition(std::min(length, at + random.bounded(8)), QTextCursor::KeepAnchor);
                cursor.insertText(pieces.at(random.bounded(int(pieces.size()))));
                break;
            }
            case 3:
                // At the end, where Qt counts the final block break.
                cursor.movePosition(QTextCursor::End);
                cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, std::min(length, 3));
                cursor.insertText(random.bounded(2) ? QStringLiteral("\nend") : QString());
                break;
            default:
                if (!inBlock)
                    document.undo();
            }
            if (inBlock) {
                foldOrUnfold();
                cursor.endEditBlock();
            }
            QVERIFY2(following, qPrintable(QStringLiteral("lost at step %1").arg(step)));
            const QString now = rawText(document);
            const TextShift whole(before, now);
            QCOMPARE(shift.isEqual(), before == now);
            QCOMPARE(mappedUnits(shift, before, now), mappedUnits(whole, before, now));
            QCOMPARE(mappedRows(shift, before, document), mappedRows(whole, before, document));
        }
        // Back to the former text: equal again.
        while (document.isUndoAvailable())
            document.undo();
        QVERIFY(following);
        QCOMPARE(rawText(document), before);
        QVERIFY(shift.isEqual());
    }

    // A change whose counts do not fit the text followed so far (Qt's own for a
    // whole text replaced) is refused, and the shift is left as it was.
    void refusesCountsThatDoNotFit()
    {
        const QString before = QStringLiteral("one\ntwo\nthree");
        QTextDocument document;
        document.setPlainText(before);
        TextShift shift(before.size(), document.blockCount());
        QVERIFY(!shift.follow(before, &document, 0, 100, 100));
        QVERIFY(!shift.follow(before, &document, -1, 0, 0));
        QVERIFY(!shift.follow(QStringLiteral("other"), &document, 0, 0, 0));
        QVERIFY(shift.isEqual());
    }
};

QTEST_MAIN(TestTextShift)
#include "tst_textshift.moc"
