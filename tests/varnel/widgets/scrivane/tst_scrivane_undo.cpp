// The editor's undo history beside QPlainTextEdit's: what a loaded text counts as.
#include "scrivanetesting.h"

#include <QPlainTextEdit>
#include <QTest>

#include <utility>

using namespace varnel;

namespace {

// What a host sees of an editor's history: the signals, in order, and the state
// they leave.
class History : public QObject
{
public:
    explicit History(QPlainTextEdit *editor)
        : editor(editor)
    {
        QTextDocument *document = editor->QPlainTextEdit::document();
        connect(document, &QTextDocument::modificationChanged, this, [this](bool modified) {
            told = modified;
            events << QStringLiteral("modified %1").arg(modified);
        });
        connect(document, &QTextDocument::undoAvailable, this,
                [this](bool available) { events << QStringLiteral("undo %1").arg(available); });
        connect(document, &QTextDocument::redoAvailable, this,
                [this](bool available) { events << QStringLiteral("redo %1").arg(available); });
        connect(editor, &QPlainTextEdit::textChanged, this, [this] { events << QStringLiteral("text"); });
    }

    bool isModified() const { return editor->QPlainTextEdit::document()->isModified(); }

    // The signals since the last call, then the state.
    QStringList take()
    {
        const QTextDocument *document = editor->QPlainTextEdit::document();
        QStringList seen = std::exchange(events, {});
        seen << QStringLiteral("now: modified %1, undo %2, redo %3, text '%4'")
                    .arg(isModified())
                    .arg(document->isUndoAvailable())
                    .arg(document->isRedoAvailable())
                    .arg(editor->toPlainText());
        return seen;
    }

    QPlainTextEdit *editor;
    QStringList events;
    bool told = false;
};

// A step of the scripts below, done to either editor as a host or a user does it:
// "load <text>", "undo" (Ctrl+Z), "redo", or text to type.
void apply(QPlainTextEdit *editor, const QString &step)
{
    auto *scrivane = qobject_cast<QScrivane *>(editor);
    if (step.startsWith(u"load ")) {
        const QString text = step.mid(5);
        scrivane ? scrivane->setPlainText(text) : editor->setPlainText(text);
    } else if (step == u"undo") {
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    } else if (step == u"redo") {
        scrivane ? scrivane->redo() : editor->redo();
    } else {
        QTest::keyClicks(editor, step);
    }
}

} // namespace

class TestScrivaneUndo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void load_leavesTheTextUnmodifiedAsQPlainTextEdit_data()
    {
        QTest::addColumn<QStringList>("script");

        QTest::newRow("a text") << QStringList {"load ab\ncd", "x", "undo", "redo", "undo"};
        QTest::newRow("an empty text") << QStringList {"load ", "x", "undo", "redo", "undo"};
        QTest::newRow("a second load over an edited text")
            << QStringList {"load ab\ncd", "x", "load ef\ngh", "y", "undo", "redo", "undo"};
        QTest::newRow("an empty load over an edited text")
            << QStringList {"load ab", "x", "load ", "y", "undo"};
        QTest::newRow("a load over an undone edit")
            << QStringList {"load ab", "x", "undo", "load cd", "y", "undo"};
        QTest::newRow("the same text twice") << QStringList {"load ab", "load ab", "x", "undo"};
    }

    void load_leavesTheTextUnmodifiedAsQPlainTextEdit()
    {
        QFETCH(QStringList, script);

        QPlainTextEdit reference;
        QScrivane editor(nullptr, PLAIN_TEXT_FEATURES, {});
        History expected(&reference);
        History seen(&editor);
        for (const QString &step : std::as_const(script)) {
            apply(&reference, step);
            apply(&editor, step);
            QStringList qt = expected.take();
            // Qt's load of an empty text tells of a change and ends unmodified without
            // telling so; the editor tells it.
            if (expected.told != expected.isModified()) {
                qt.insert(qt.size() - 1, QStringLiteral("modified %1").arg(expected.isModified()));
                expected.told = expected.isModified();
            }
            QCOMPARE(seen.take().join(u"; "), qt.join(u"; "));
        }
    }
};

QTEST_MAIN(TestScrivaneUndo)
#include "tst_scrivane_undo.moc"
