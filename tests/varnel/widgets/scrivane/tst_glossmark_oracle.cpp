// Random edits against a fresh highlight: after the highlighter settles, every
// block of the edited document must carry the formats and the user state that a
// highlighter bound to a new document of the same text gives it. Each seed makes
// the same edits on every run; a failure prints the seed and the steps.

#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/glossmark.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include "glossmarktesting.h"
#include "scrivanetesting.h"
#include "testlimits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

using namespace varnel;
using glossmarktesting::differenceFromFresh;
using glossmarktesting::visible;

namespace {

// Runs the highlighter's slices until it is idle, or the wait ends: the callers
// look at isRunning().
void settle(QAsyncTreeSitterGlossmark &glossmark)
{
    static_cast<void>(testlimits::runUntil([&glossmark] { return !glossmark.isRunning(); }));
}

const char16_t *kStart = u"def f(a, b):\n"
                         u"    s = \"\"\"doc \U0001F34E\n"
                         u"    text\"\"\"\n"
                         u"    print(a, b)\n"
                         u"    match a:\n"
                         u"        case 1:\n"
                         u"            type = '\U0001F600' + b\n"
                         u"    return len(s) if a else None  # note\n"
                         u"\n"
                         u"class C:\n"
                         u"    x = [1, 2,\n"
                         u"         3]\n";

// Pieces that make and break the constructs the highlighter has to follow.
const QList<QString> &pieces()
{
    static const QList<QString> all {
        QStringLiteral("\"\"\""),
        QStringLiteral("'''"),
        QStringLiteral("\""),
        QStringLiteral("'"),
        QStringLiteral("#"),
        QStringLiteral("\n"),
        QStringLiteral("\n    "),
        QStringLiteral("    "),
        QStringLiteral("print"),
        QStringLiteral("match"),
        QStringLiteral("case"),
        QStringLiteral("type"),
        QStringLiteral("exec"),
        QStringLiteral("print("),
        QStringLiteral("f(\n"),
        QStringLiteral(")"),
        QStringLiteral("("),
        QStringLiteral(":"),
        QStringLiteral("def "),
        QStringLiteral("x = 1\n"),
        QString::fromUtf16(u"\U0001F34E"),
        QString::fromUtf16(u"\U0001F600x"),
        QString::fromUtf16(u"\u00e9"),
        QStringLiteral("?"),
        QStringLiteral("\\"),
        QStringLiteral("42"),
    };
    return all;
}

// Edits as position, units removed there, text inserted.
using Edits = QList<std::tuple<int, int, QString>>;

// A document highlighted whole, its parses cut into slices of budget microseconds.
struct Highlighted
{
    Highlighted(const QString &text, qint64 budget)
        : glossmark(Q_CODE_LIGHT)
    {
        document.setPlainText(text);
        glossmark._setSliceBudget(budget);
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        settle(glossmark);
    }

    QTextDocumentEx document;
    PythonGlossmark glossmark;
};

// What a seeded run reports when it fails: its steps as a warning, and the
// message that names the last one.
QString failure(quint32 seed, qint64 budget, const QStringList &steps, const QString &what)
{
    qWarning("seed %u, budget %lld us, steps:\n%s", seed, budget, qPrintable(steps.join(u'\n')));
    return QStringLiteral("seed %1, budget %2 us, after step %3: %4")
        .arg(seed)
        .arg(budget)
        .arg(steps.size() - 1)
        .arg(what);
}

} // namespace

class TestGlossmarkOracle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each edit is settled before the next.
    void editsInErroneousTextEndAsAnUnpausedParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<Edits>("edits");
        // Fold regions asked for after the first slice of each parse, which then
        // ends at once.
        QTest::addColumn<bool>("foldsMidway");
        const QString start = QString::fromUtf16(kStart);
        // "match" becomes a name once its case is broken; a parse resumed after
        // a pause kept it a keyword.
        const Edits brokenCase {{13, 5, QStringLiteral("match")}, {79, 3, QString()}};
        for (const qint64 budget : {1, 5, 20})
            QTest::addRow("broken case, %lld us", budget) << start << budget << brokenCase << false;
        QTest::newRow("broken case, folds midway") << start << qint64(1) << brokenCase << true;
        // A string opens at the top of a long text, then goes as the case breaks:
        // the parse goes on on the worker, resumed after its pauses here.
        const QString lead = QStringLiteral("x = 1\n").repeated(14);
        const QString top = lead + QString(start).replace(13, 5, QStringLiteral("match"));
        const int at = int(lead.size());
        const Edits quoted {{0, 0, QStringLiteral("'''")}, {0, 3 + at + 82, top.left(at + 79)}};
        QTest::newRow("long text, 1 us") << top + start.repeated(150) << qint64(1) << quoted << false;
    }

    void editsInErroneousTextEndAsAnUnpausedParse()
    {
        QFETCH(QString, text);
        QFETCH(qint64, budget);
        QFETCH(Edits, edits);
        QFETCH(bool, foldsMidway);
        Highlighted h(text, budget);
        QTextDocumentEx &document = h.document;
        PythonGlossmark &glossmark = h.glossmark;
        PythonGlossmark fresh(Q_CODE_LIGHT);
        for (const auto &[from, removed, added] : edits) {
            {
                auto announce = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
                QTextCursor cursor(&document);
                cursor.setPosition(from);
                cursor.setPosition(from + removed, QTextCursor::KeepAnchor);
                cursor.insertText(added);
            }
            if (foldsMidway) {
                QCoreApplication::processEvents();
                glossmark.updateFoldRegions();
            }
            settle(glossmark);
            QVERIFY(!glossmark.isRunning());
            QCOMPARE(differenceFromFresh(document, &fresh), QString());
        }
    }

    void randomEditsEndAsAFreshHighlight_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<qint64>("budget");
        // However the parses are cut into slices (0: not at all).
        for (const qint64 budget : {1, 20, 0}) {
            for (const quint32 seed : {1u, 29u, 4242u, 90001u, 123456789u})
                QTest::addRow("seed %u, %lld us", seed, budget) << seed << budget;
        }
    }

    void randomEditsEndAsAFreshHighlight()
    {
        QFETCH(quint32, seed);
        QFETCH(qint64, budget);
        QRandomGenerator random(seed);
        Highlighted h(QString::fromUtf16(kStart), budget);
        QTextDocumentEx &document = h.document;
        PythonGlossmark &glossmark = h.glossmark;
        PythonGlossmark fresh(Q_CODE_LIGHT);

        QStringList steps;
        const auto report = [&](const QString &what) { return failure(seed, budget, steps, what); };

        for (int step = 0; step < 200; ++step) {
            const int length = document.characterCount() - 1;
            const int kind = random.bounded(10);
            QTextCursor cursor(&document);
            int from = random.bounded(length + 1);
            QString removed;
            QString added;
            if (kind < 5 || length < 20) {
                added = pieces().at(random.bounded(pieces().size()));
            } else if (kind < 8) {
                // A removal of a few characters, or across rows.
                const int span = kind == 7 ? random.bounded(40) + 1 : random.bounded(4) + 1;
                from = std::min(from, length - 1);
                removed = document.rawPlainText().mid(from, std::min(span, length - from));
            } else {
                const int span = random.bounded(6) + 1;
                from = std::min(from, length - 1);
                removed = document.rawPlainText().mid(from, std::min(span, length - from));
                added = pieces().at(random.bounded(pieces().size()));
            }
            steps << QStringLiteral("%1: at %2 remove \"%3\" insert \"%4\"")
                         .arg(step)
                         .arg(from)
                         .arg(visible(removed), visible(added));

            const QTextBlock startBlock = document.findBlock(from);
            const QTextPoint start {startBlock.blockNumber(), from - startBlock.position()};
            const auto pointAfter = [](QTextPoint at, const QString &text) {
                const int breaks = int(text.count(u'\n'));
                if (breaks == 0)
                    return QTextPoint {at.first, at.second + int(text.size())};
                return QTextPoint {at.first + breaks, int(text.size() - text.lastIndexOf(u'\n') - 1)};
            };
            // Some edits go in an edit block announced before it closes, as the
            // editing control's indentation and replace-all do.
            const bool block = random.bounded(4) == 0;
            if (block)
                cursor.beginEditBlock();
            cursor.setPosition(from);
            cursor.setPosition(from + int(removed.size()), QTextCursor::KeepAnchor);
            cursor.insertText(added);
            emit document.textEditChanged(
                QTextEditChange(from, from + int(removed.size()), from + int(added.size()), start,
                                pointAfter(start, removed), pointAfter(start, added), removed, added));
            if (block)
                cursor.endEditBlock();

            // Now and then the next edit comes while the last one is still highlighted.
            if (random.bounded(3) == 0 && step + 1 < 200)
                continue;
            settle(glossmark);
            if (glossmark.isRunning())
                QFAIL(qPrintable(report(QStringLiteral("the highlighter does not settle"))));
            const QString difference = differenceFromFresh(document, &fresh);
            if (!difference.isEmpty())
                QFAIL(qPrintable(report(difference)));
        }
    }

    void randomUserActionsEndAsAFreshHighlight_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<qint64>("budget");
        for (const qint64 budget : {1, 0}) {
            for (const quint32 seed : {7u, 2024u, 31337u, 65537u})
                QTest::addRow("seed %u, %lld us", seed, budget) << seed << budget;
        }
    }

    // What a user does in an editor bound to the highlighter: select, copy, cut,
    // paste (also from an empty clipboard, also the text selected over itself),
    // type, undo, redo, and reloads by the host, of the same text or of one word
    // changed.
    void randomUserActionsEndAsAFreshHighlight()
    {
        QFETCH(quint32, seed);
        QFETCH(qint64, budget);
        QRandomGenerator random(seed);
        // Long enough for a reload to be followed row by row.
        auto editor = scrivanetesting::editorWith(QString::fromUtf16(kStart).repeated(40));
        QTextDocumentEx *document = editor->document();
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        glossmark._setSliceBudget(budget);
        document->setGlossmark(&glossmark);
        glossmark.setDocument(document);
        glossmark.rehighlight();
        settle(glossmark);
        PythonGlossmark fresh(Q_CODE_LIGHT);
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();

        QStringList steps;
        const auto report = [&](const QString &what) { return failure(seed, budget, steps, what); };
        constexpr int kSteps = 150;
        for (int step = 0; step < kSteps; ++step) {
            const int length = editor->characterCount();
            QString done;
            switch (random.bounded(12)) {
            case 0:
            case 1: {
                // A row's whole text, a word, a few characters, everything, or none.
                QPenpoint cursor = editor->textCursor();
                const int at = random.bounded(length + 1);
                cursor.setPosition(at);
                switch (random.bounded(5)) {
                case 0:
                    cursor.movePosition(QTextCursor::StartOfBlock);
                    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                    break;
                case 1:
                    cursor.select(QTextCursor::WordUnderCursor);
                    break;
                case 2:
                    cursor.setPosition(std::min(length, at + random.bounded(12)), QTextCursor::KeepAnchor);
                    break;
                case 3:
                    cursor.select(QTextCursor::Document);
                    break;
                }
                editor->setTextCursor(cursor);
                done = QStringLiteral("select %1 to %2").arg(cursor.anchor()).arg(cursor.position());
                break;
            }
            case 2:
                done = QStringLiteral("cut");
                editor->cut();
                break;
            case 3:
                done = QStringLiteral("paste \"%1\"").arg(visible(clipboard->text()));
                editor->paste();
                break;
            case 4:
                done = QStringLiteral("copy and paste over the selection");
                editor->copy();
                editor->paste();
                break;
            case 5:
                done = QStringLiteral("paste from an empty clipboard");
                clipboard->clear();
                editor->paste();
                break;
            case 6: {
                const QString piece = pieces().at(random.bounded(pieces().size()));
                done = QStringLiteral("type \"%1\"").arg(visible(piece));
                for (const QChar c : piece) {
                    if (c == u'\n')
                        scrivanetesting::pressKey(editor.get(), Qt::Key_Return);
                    else
                        scrivanetesting::pressKey(editor.get(), Qt::Key_unknown, Qt::NoModifier, QString(c));
                }
                break;
            }
            case 7:
                done = QStringLiteral("backspace");
                scrivanetesting::pressKey(editor.get(), Qt::Key_Backspace);
                break;
            case 8:
            case 9:
                done = QStringLiteral("undo");
                editor->undo();
                break;
            case 10:
                done = QStringLiteral("redo");
                editor->redo();
                break;
            default: {
                QString text = editor->toPlainText();
                const bool changed = random.bounded(2) == 0;
                if (changed)
                    text.replace(QStringLiteral("print"), QStringLiteral("shown"));
                done = changed ? QStringLiteral("reload, changed") : QStringLiteral("reload");
                editor->setPlainText(text);
                break;
            }
            }
            steps << QStringLiteral("%1: %2").arg(step).arg(done);
            // Now and then the next action comes while the last one is still
            // highlighted.
            if (random.bounded(3) == 0 && step + 1 < kSteps)
                continue;
            settle(glossmark);
            if (glossmark.isRunning())
                QFAIL(qPrintable(report(QStringLiteral("the highlighter does not settle"))));
            const QString difference = differenceFromFresh(*document, &fresh);
            if (!difference.isEmpty())
                QFAIL(qPrintable(report(difference)));
        }
    }
};

QTEST_MAIN(TestGlossmarkOracle)
#include "tst_glossmark_oracle.moc"
