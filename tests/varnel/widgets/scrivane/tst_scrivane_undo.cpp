// The editor's undo history beside QPlainTextEdit's: what a loaded text counts as,
// and where undo and redo put the caret and the view.
#include "scrivanetesting.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <functional>
#include <optional>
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

// Sixty rows, "row 0" to "row 59", each behind indent; row 40 may be given.
QString sixtyRows(const QString &indent = QString(), const QString &row40 = QString())
{
    QStringList rows;
    for (int row = 0; row < 60; ++row)
        rows << (row == 40 && !row40.isNull() ? row40 : indent + QStringLiteral("row %1").arg(row));
    return rows.join(u'\n');
}

int positionIn(const QString &text, const QTextPoint &point)
{
    qsizetype start = 0;
    for (int row = 0; row < point.first; ++row)
        start = text.indexOf(u'\n', start) + 1;
    return int(start) + point.second;
}

void putCaret(QPlainTextEdit *editor, int anchor, int position)
{
    QTextCursor caret = editor->QPlainTextEdit::textCursor();
    caret.setPosition(anchor);
    caret.setPosition(position, QTextCursor::KeepAnchor);
    editor->QPlainTextEdit::setTextCursor(caret);
}

QPair<int, int> caretOf(const QPlainTextEdit *editor)
{
    const QTextCursor caret = editor->QPlainTextEdit::textCursor();
    return {caret.anchor(), caret.position()};
}

// An edit that no key of QPlainTextEdit makes: replace-all, or a drag that moves
// the selected text in front of a point.
using HostEdit = std::function<void(QScrivane *)>;

} // namespace

Q_DECLARE_METATYPE(HostEdit)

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

    void undoAndRedo_putTheCaretBackWhereTheEditWas_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTextPoint>("anchor");
        QTest::addColumn<QTextPoint>("position");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<HostEdit>("hostEdit");
        // Where undo and redo put the caret, in the text before and after the edit;
        // none for the keys that QPlainTextEdit has: they go where its caret goes.
        QTest::addColumn<std::optional<QTextPoint>>("undone");
        QTest::addColumn<std::optional<QTextPoint>>("redone");

        const QString rows = sixtyRows();
        const QString indented = sixtyRows(QStringLiteral("    "));
        const QString brackets = sixtyRows({}, QStringLiteral("f()"));
        const auto at = [](int row, int column) {
            return std::optional<QTextPoint>(QTextPoint {row, column});
        };
        const std::optional<QTextPoint> asQt;
        const HostEdit none;
        QTest::newRow("tab") << rows << QTextPoint {40, 3} << QTextPoint {40, 3} << "Tab" << none << asQt
                             << asQt;
        QTest::newRow("return after text")
            << rows << QTextPoint {40, 6} << QTextPoint {40, 6} << "Return" << none << asQt << asQt;
        QTest::newRow("return inside a row")
            << rows << QTextPoint {40, 3} << QTextPoint {40, 3} << "Return" << none << asQt << asQt;
        // Redo of an edit that QPlainTextEdit has no key for puts the caret where the
        // last change of its undo step ends, as Qt's redo of any step does.
        QTest::newRow("return between brackets") << brackets << QTextPoint {40, 2} << QTextPoint {40, 2}
                                                 << "Return" << none << at(40, 2) << at(42, 0);
        QTest::newRow("tab over rows")
            << rows << QTextPoint {38, 2} << QTextPoint {42, 2} << "Tab" << none << at(42, 2) << at(42, 7);
        QTest::newRow("unindent") << indented << QTextPoint {40, 7} << QTextPoint {40, 7} << "Shift+Backtab"
                                  << none << at(40, 7) << at(40, 0);
        QTest::newRow("unindent over rows, backwards") << indented << QTextPoint {42, 6} << QTextPoint {38, 6}
                                                       << "Shift+Backtab" << none << at(38, 6) << at(42, 6);
        QTest::newRow("comment") << rows << QTextPoint {40, 3} << QTextPoint {40, 3} << "Ctrl+/" << none
                                 << at(40, 3) << at(40, 2);
        QTest::newRow("uncomment") << sixtyRows({}, QStringLiteral("# row 40")) << QTextPoint {40, 5}
                                   << QTextPoint {40, 5} << "Ctrl+/" << none << at(40, 5) << at(40, 0);
        QTest::newRow("comment over rows")
            << rows << QTextPoint {38, 1} << QTextPoint {42, 1} << "Ctrl+/" << none << at(42, 1) << at(42, 2);
        QTest::newRow("backspace into a pair") << brackets << QTextPoint {40, 2} << QTextPoint {40, 2}
                                               << "Backspace" << none << at(40, 2) << at(40, 1);
        const HostEdit replaceAll = [](QScrivane *editor) {
            editor->replaceTextAll(QStringLiteral("row 3"), QStringLiteral("line 3"));
        };
        QTest::newRow("replace all") << rows << QTextPoint {40, 3} << QTextPoint {40, 3} << QString()
                                     << replaceAll << at(40, 3) << at(39, 6);
        // As after a drag that moves text in QPlainTextEdit, undo goes back to where
        // the text was dropped.
        const HostEdit moveToRow42 = [](QScrivane *editor) {
            QTextCursor target = editor->textCursor();
            target.setPosition(editor->document()->findBlockByNumber(42).position());
            editor->_moveText(editor->textCursor(), target, QStringLiteral("row"));
        };
        QTest::newRow("moved text") << rows << QTextPoint {40, 0} << QTextPoint {40, 3} << QString()
                                    << moveToRow42 << at(42, 0) << at(42, 3);
    }

    void undoAndRedo_putTheCaretBackWhereTheEditWas()
    {
        QFETCH(QString, text);
        QFETCH(QTextPoint, anchor);
        QFETCH(QTextPoint, position);
        QFETCH(QString, keys);
        QFETCH(HostEdit, hostEdit);
        QFETCH(std::optional<QTextPoint>, undone);
        QFETCH(std::optional<QTextPoint>, redone);

        auto features = std::make_shared<QLanguageFeatures>(*PLAIN_TEXT_FEATURES);
        features->comments.lineComment = QStringLiteral("#");
        QScrivane editor(nullptr, features, {});
        // A tab, as QPlainTextEdit types it.
        editor.setUsingSpacesOverTab(false);
        editor.setPlainText(text);
        QPlainTextEdit reference;
        reference.setFont(editor.font());
        reference.setPlainText(text);
        // About twenty rows in view.
        const int frame = 2 * editor.frameWidth();
        editor.resize(400, 20 * QFontMetrics(editor.font()).lineSpacing() + frame);
        reference.resize(editor.size());
        editor.show();
        reference.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs)
                && QTest::qWaitForWindowExposed(&reference, testlimits::waitMs));

        const bool asQt = !undone;
        QList<QPlainTextEdit *> editors {&editor};
        if (asQt)
            editors << &reference;
        for (QPlainTextEdit *each : std::as_const(editors)) {
            putCaret(each, positionIn(text, anchor), positionIn(text, position));
            // Row 40 in the middle of the view.
            each->verticalScrollBar()->setValue(30);
        }
        QVERIFY(editor.isCursorInVisibleArea(editor.QPlainTextEdit::textCursor()));

        if (hostEdit) {
            hostEdit(&editor);
        } else {
            const QKeyCombination key = QKeySequence::fromString(keys)[0];
            for (QPlainTextEdit *each : std::as_const(editors))
                QTest::keyClick(each, key.key(), key.keyboardModifiers());
        }
        const QString edited = editor.toPlainText();
        QVERIFY(edited != text);
        if (asQt)
            QCOMPARE(edited, reference.toPlainText());

        for (const QString &step : {QStringLiteral("undo"), QStringLiteral("redo")}) {
            for (QPlainTextEdit *each : std::as_const(editors))
                apply(each, step);
            const bool undoing = step == u"undo";
            QCOMPARE(editor.toPlainText(), undoing ? text : edited);
            if (asQt) {
                QCOMPARE(caretOf(&editor), caretOf(&reference));
                QCOMPARE(reference.verticalScrollBar()->value(), 30);
            } else {
                const int at = positionIn(undoing ? text : edited, undoing ? *undone : *redone);
                QCOMPARE(caretOf(&editor), qMakePair(at, at));
            }
            QCOMPARE(editor.verticalScrollBar()->value(), 30);
        }
    }
};

QTEST_MAIN(TestScrivaneUndo)
#include "tst_scrivane_undo.moc"
