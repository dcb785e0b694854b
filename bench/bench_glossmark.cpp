// Highlighter speed, each figure measured against its baseline in the same run:
//  - a full highlight against tree-sitter's own parse and highlight query of the
//    same text through its C API;
//  - one keystroke in the middle against tree-sitter's edit and incremental
//    reparse of the same change plus the same keystroke in a bare QPlainTextEdit
//    (each side frees the tree it replaced);
//  - the longest stall of the GUI thread caused by highlighting: after opening a
//    large file, while a triple quote is typed at its top, and while typing in a
//    file of 100,000 flat statements, and after one key typed deep inside a one-line
//    nest of brackets or a chain of operators;
//  - one key typed in the middle of a long line of many coloured terms in a shown
//    QScrivane against a shown QPlainTextEdit whose QSyntaxHighlighter sets the
//    same ranges: the key event, and the time until both are idle again;
//  - the first coloured screen: from QScrivane::setPlainText of the large file
//    returning to the rows in view carrying their colours, at the top and with a
//    jump to the middle, beside a bare QPlainTextEdit loading the same text; and
//    after a triple quote typed at the top, until the view shows its new colours;
//  - a reload: QScrivane::setPlainText of the large file's first 100,000 rows into
//    the shown editor that holds them, as they are and with one word changed on
//    the last row, each until the highlighter is idle, beside the first load of
//    them; and the rows then coloured otherwise than by a fresh highlight;
//  - ordinary files loaded into a shown QScrivane against a hidden one: time to
//    idle, highlighter ticks and viewport paints, the rows in view after a jump
//    right after loading, a key typed into a module, a long line in view;
//  - a triple quote typed at the top of the large file in a shown QScrivane, and
//    removed again: for each, the time until the rows in view show their final
//    colours and until the highlighter is idle, the longest GUI event, the rows
//    recoloured, and the rows that then differ from a fresh highlight.
// Inputs come from make_glossmark_inputs.py (run on demand), from the installed
// Python's standard library. Build with -DVARNEL_BUILD_BENCHMARKS=ON, Release.

#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/glossmark.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <tree_sitter/api.h>

#include <algorithm>
#include <vector>

using namespace varnel;

namespace {

double ms(qint64 nanos)
{
    return double(nanos) / 1e6;
}

// Times every outermost event delivery but the key presses themselves (Qt's own
// editing): the highlighter's slices, the freeing of a replaced tree, repaints.
class StallClock : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (_depth++ > 0) {
            const bool result = QApplication::notify(receiver, event);
            --_depth;
            return result;
        }
        QElapsedTimer clock;
        clock.start();
        const bool result = QApplication::notify(receiver, event);
        const qint64 spent = clock.nsecsElapsed();
        --_depth;
        if (keyPress) {
            keyWorst = std::max(keyWorst, spent);
        } else if (measuring) {
            if (spent > highlightWorst)
                worstEvent = QStringLiteral("%1 to %2")
                                 .arg(int(event->type()))
                                 .arg(QString::fromLatin1(receiver->metaObject()->className()));
            highlightWorst = std::max(highlightWorst, spent);
            highlightOver50 += spent > 50'000'000;
            ticks += receiver == watched;
        }
        return result;
    }

    void reset(QObject *timer)
    {
        watched = timer;
        measuring = timer != nullptr;
        highlightWorst = keyWorst = 0;
        worstEvent.clear();
        highlightOver50 = ticks = 0;
    }

    // Work of the highlighter outside its timer (binding, an edit's first slice).
    void addHighlightWork(qint64 spent)
    {
        if (spent > highlightWorst)
            worstEvent = QStringLiteral("highlighter call");
        highlightWorst = std::max(highlightWorst, spent);
        highlightOver50 += spent > 50'000'000;
    }

    QObject *watched = nullptr;
    QString worstEvent;
    bool measuring = false;
    bool keyPress = false;
    qint64 highlightWorst = 0;
    qint64 keyWorst = 0;
    int highlightOver50 = 0;
    int ticks = 0;

private:
    int _depth = 0;
};

StallClock *stallClock()
{
    return static_cast<StallClock *>(QCoreApplication::instance());
}

QString inputPath(const QString &name)
{
    QString dir = qEnvironmentVariable("VARNEL_BENCH_INPUTS");
    if (dir.isEmpty())
        dir = QStringLiteral(VARNEL_BENCH_INPUT_DIR);
    return QDir(dir).filePath(name);
}

QString readInput(const QString &name)
{
    QFile file(inputPath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

// The text as the parser reads it: sanitized rows, each with its line feed.
QString sanitizedDocument(const QTextDocument &document)
{
    QString text;
    text.reserve(document.characterCount());
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        text += QAsyncTreeSitterGlossmark::_sanitizeUltraFast(b.text()) + QLatin1Char('\n');
    return text;
}

// Runs the slices to the end, and the freeing of replaced trees that follows.
void settle(QAsyncTreeSitterGlossmark &glossmark)
{
    while (glossmark.isRunning())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QObject *timerOf(QAsyncTreeSitterGlossmark &glossmark)
{
    return glossmark.findChild<QTimer *>();
}

struct Raw
{
    Raw()
    {
        parser = ts_parser_new();
        ts_parser_set_language(parser, pythonLanguage());
        const QByteArray source = pythonHighlightsQuery().toUtf8();
        uint32_t offset = 0;
        TSQueryError error = TSQueryErrorNone;
        query = ts_query_new(pythonLanguage(), source.constData(), uint32_t(source.size()), &offset, &error);
        cursor = ts_query_cursor_new();
    }
    ~Raw()
    {
        ts_query_cursor_delete(cursor);
        ts_query_delete(query);
        ts_parser_delete(parser);
    }

    TSTree *parse(const QString &text, TSTree *old = nullptr)
    {
        return ts_parser_parse_string_encoding(parser, old, reinterpret_cast<const char *>(text.utf16()),
                                               uint32_t(text.size() * 2), TSInputEncodingUTF16LE);
    }

    size_t captures(TSTree *tree)
    {
        ts_query_cursor_exec(cursor, query, ts_tree_root_node(tree));
        TSQueryMatch match;
        uint32_t index = 0;
        size_t count = 0;
        while (ts_query_cursor_next_capture(cursor, &match, &index))
            ++count;
        return count;
    }

    TSParser *parser;
    TSQuery *query;
    TSQueryCursor *cursor;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The record the editor's editing control announces for one typed character.
QTextEditChange typedChange(const QTextCursor &before, const QString &typed)
{
    const int p = before.position();
    const int row = before.blockNumber();
    const int col = before.positionInBlock();
    return QTextEditChange(p, p, p + int(typed.size()), {row, col}, {row, col},
                           {row, col + int(typed.size())}, QString(), typed);
}

// A shown plain-text editor on a document that PythonGlossmark has highlighted.
struct HighlightedEditor
{
    explicit HighlightedEditor(const QString &text)
        : document(new QTextDocumentEx)
        , glossmark(Q_CODE_LIGHT)
    {
        document->setPlainText(text);
        editor.setDocument(document);
        editor.resize(900, 700);
        editor.show();
        document->setGlossmark(&glossmark);
        glossmark.setDocument(document);
        glossmark.rehighlight();
        settle(glossmark);
    }

    ~HighlightedEditor()
    {
        editor.setDocument(nullptr);
        delete document;
    }

    QTextDocumentEx *document;
    QPlainTextEdit editor;
    PythonGlossmark glossmark;
};

// Whether every row in view with text carries highlight ranges.
bool viewColoured(const QPlainTextEdit &editor, int first, int rows)
{
    QTextBlock block = editor.document()->findBlockByNumber(first);
    for (int i = 0; i < rows && block.isValid(); ++i, block = block.next()) {
        if (!block.text().trimmed().isEmpty() && block.layout()->formats().isEmpty())
            return false;
    }
    return true;
}

// The colours of a row: each range's place and foreground.
QStringList rowColours(const QTextBlock &block)
{
    QStringList colours;
    for (const QTextLayout::FormatRange &range : block.layout()->formats())
        colours << QStringLiteral("%1+%2 %3")
                       .arg(range.start)
                       .arg(range.length)
                       .arg(range.format.foreground().color().name());
    return colours;
}

// The colours of every row of document.
QList<QStringList> coloursOf(const QTextDocument &document)
{
    QList<QStringList> colours;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        colours << rowColours(block);
    return colours;
}

// The colours of rows [0, rows) of text, highlighted afresh on their own.
QList<QStringList> freshColours(const QString &text, int rows)
{
    QTextDocumentEx document;
    document.setPlainText(text.section(u'\n', 0, rows - 1));
    PythonGlossmark glossmark(Q_CODE_LIGHT);
    glossmark._setSliceBudget(0);
    glossmark.setDocument(&document);
    glossmark.rehighlight();
    settle(glossmark);
    const QList<QStringList> colours = coloursOf(document);
    glossmark.unsetDocument();
    return colours;
}

// Runs the event loop until the rows in view carry colours; the time it took.
double untilColoured(QScrivane &editor, const QElapsedTimer &since, double limitMs = 60000)
{
    const int rows = editor.viewport()->height() / editor.fontMetrics().lineSpacing();
    while (ms(since.nsecsElapsed()) < limitMs) {
        if (viewColoured(editor, editor.firstVisibleBlock().blockNumber(), rows))
            return ms(since.nsecsElapsed());
        QCoreApplication::processEvents();
    }
    return -1;
}

// Sets on each row the ranges given for its text: another highlighter's, so that a
// plain editor lays out exactly what the library's editor does.
class GivenRanges : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

    QHash<QString, QList<QTextLayout::FormatRange>> ranges;

protected:
    void highlightBlock(const QString &text) override
    {
        for (const QTextLayout::FormatRange &range : ranges.value(text))
            setFormat(range.start, range.length, range.format);
    }
};

// Runs the events until idle: the highlighter done and nothing left to paint.
void settleShown(QAsyncTreeSitterGlossmark *glossmark)
{
    for (int idle = 0; idle < 3;) {
        const bool running = glossmark && glossmark->isRunning();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        idle = running ? 0 : idle + 1;
    }
}

// Shows editor at 900 x 700 with text highlighted by glossmark to idle, the caret
// at position caret.
void showHighlighted(QScrivane *editor, PythonGlossmark &glossmark, const QString &text, int caret)
{
    editor->resize(900, 700);
    editor->show();
    (void)QTest::qWaitForWindowExposed(editor);
    editor->document()->setGlossmark(&glossmark);
    glossmark.setDocument(editor->document());
    editor->setPlainText(text);
    glossmark.rehighlight();
    settleShown(&glossmark);
    QTextCursor cursor(editor->document());
    cursor.setPosition(caret);
    editor->setTextCursor(cursor);
    settleShown(&glossmark);
}

// --- Shown against hidden ---

// An ordinary module of about rows rows: classes with methods, decorators,
// docstrings, comments and helper functions.
QString ordinaryModule(int rows)
{
    QStringList out {QStringLiteral("\"\"\"A module of widgets.\"\"\""),
                     QStringLiteral("import os"),
                     QStringLiteral("from typing import Any"),
                     QString(),
                     QStringLiteral("LIMIT = 42"),
                     QString()};
    for (int i = 0; out.size() < rows; ++i) {
        out << QString() << QString() << QStringLiteral("class Widget%1(Base):").arg(i)
            << QStringLiteral("    \"\"\"A widget, number %1.\"\"\"").arg(i) << QString()
            << QStringLiteral("    def __init__(self, name: str, size: int = 3) -> None:")
            << QStringLiteral("        self.name = name  # the name")
            << QStringLiteral("        self.size = size") << QString() << QStringLiteral("    @property")
            << QStringLiteral("    def area(self) -> int:")
            << QStringLiteral("        return self.size * self.size + len(\"text %1\")").arg(i) << QString()
            << QStringLiteral("    def render(self, items):")
            << QStringLiteral("        for i, item in enumerate(items):")
            << QStringLiteral("            if item is None:") << QStringLiteral("                continue")
            << QStringLiteral("            yield f\"{i}: {item!r}\"") << QString() << QString()
            << QStringLiteral("def helper%1(x, *args, **kwargs):").arg(i)
            << QStringLiteral("    '''Helper.'''")
            << QStringLiteral("    return [v * 2 for v in args if v > x] or {\"k\": x, \"n\": %1}").arg(i);
    }
    return out.join(u'\n');
}

// A triple-quoted string of rows rows (help text, SQL, data).
QString tripleQuotedString(int rows)
{
    QStringList out {QStringLiteral("HELP = \"\"\"")};
    for (int i = 1; i < rows - 1; ++i)
        out << QStringLiteral("line %1 of the help text: SELECT name, size FROM widgets WHERE id = %1;")
                   .arg(i);
    out << QStringLiteral("\"\"\"");
    return out.join(u'\n');
}

// A generated module of about rows rows whose fourth row is a one-line descriptor
// of about 20,000 characters of escaped bytes.
QString moduleWithALongLine(int rows)
{
    const QString descriptor = QStringLiteral("DESCRIPTOR = _descriptor_pool.Default().AddSerializedFile(b'")
        + QStringLiteral("\\n\\x0bexample.v1\\x12\\x04Item\\x1a\\x02id\\x18\\x01 \\x01(\\t").repeated(400)
        + QStringLiteral("')");
    const QStringList head {QStringLiteral("# Generated by the protocol buffer compiler.  DO NOT EDIT!"),
                            QStringLiteral("from google.protobuf import descriptor_pool as _descriptor_pool"),
                            QString(), descriptor, QString()};
    return head.join(u'\n') + u'\n' + ordinaryModule(rows - int(head.size()));
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
    int paints = 0;
};

// Whether the rows in view carry the colours given.
bool viewFinal(const QScrivane &editor, const QList<QStringList> &colours)
{
    const int rows = editor.viewport()->height() / editor.fontMetrics().lineSpacing();
    QTextBlock block = editor.firstVisibleBlock();
    for (int i = 0; i < rows && block.isValid(); ++i, block = block.next()) {
        const int n = block.blockNumber();
        if (n >= colours.size() || rowColours(block) != colours.at(n))
            return false;
    }
    return true;
}

struct Loading
{
    double idle = -1; // ms from setDocument, or from the key press, to the highlighter's idle
    int ticks = 0;
    int paints = 0;
    double view = -1; // ms from the jump to the rows in view in their final colours
};

// A QScrivane (default extensions) of 900x700, shown or not, with a PythonGlossmark
// bound as a host binds it, loading text. At jumpTo (a share of the rows; -1:
// none) the view jumps there as soon as rehighlight() returns. With typeAt >= 0,
// once the highlighter is idle, an "x" is typed at the start of that row and the
// figures are the key's.
Loading loadInEditor(const QString &text, bool shown, double jumpTo, const QList<QStringList> &colours,
                     int typeAt = -1)
{
    Loading result;
    QScrivane editor;
    editor.resize(900, 700);
    if (shown) {
        editor.show();
        (void)QTest::qWaitForWindowExposed(&editor);
    }
    editor.setPlainText(text);
    QCoreApplication::processEvents();
    PythonGlossmark glossmark(Q_CODE_LIGHT);
    editor.document()->setGlossmark(&glossmark);
    PaintCounter counter(editor.viewport());
    QElapsedTimer jump;
    const auto untilIdle = [&](const QElapsedTimer &clock) {
        while (glossmark.isRunning() && clock.elapsed() < 120000) {
            QCoreApplication::processEvents();
            if (result.view < 0 && jump.isValid() && viewFinal(editor, colours))
                result.view = ms(jump.nsecsElapsed());
        }
        const double idle = ms(clock.nsecsElapsed());
        QCoreApplication::processEvents(); // the last paint
        return idle;
    };
    stallClock()->reset(timerOf(glossmark));
    QElapsedTimer clock;
    clock.start();
    glossmark.setDocument(editor.document());
    glossmark.rehighlight();
    if (jumpTo >= 0) {
        QScrollBar *bar = editor.verticalScrollBar();
        bar->setValue(int(bar->maximum() * jumpTo));
        jump.start();
    }
    result.idle = untilIdle(clock);
    if (jump.isValid() && result.view < 0 && viewFinal(editor, colours))
        result.view = ms(jump.nsecsElapsed());
    result.ticks = stallClock()->ticks;
    result.paints = counter.paints;
    if (typeAt >= 0) {
        editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(typeAt)));
        editor.centerCursor();
        QCoreApplication::processEvents();
        stallClock()->reset(timerOf(glossmark));
        counter.paints = 0;
        clock.start();
        QTest::keyClick(&editor, Qt::Key_X);
        result.idle = untilIdle(clock);
        result.ticks = stallClock()->ticks;
        result.paints = counter.paints;
    }
    stallClock()->reset(nullptr);
    editor.document()->setGlossmark(nullptr);
    glossmark.unsetDocument();
    return result;
}

// A new editor at the benchmarks' size, shown, with glossmark bound to its empty
// document and idle.
QScrivane *shownHighlightedEditor(PythonGlossmark &glossmark)
{
    auto *editor = new QScrivane;
    editor->resize(900, 700);
    editor->show();
    editor->document()->setGlossmark(&glossmark);
    glossmark.setDocument(editor->document());
    glossmark.rehighlight();
    settle(glossmark);
    QCoreApplication::processEvents();
    return editor;
}

} // namespace

class BenchGlossmark : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QStringList names {QStringLiteral("stdlib_1mb.py"), QStringLiteral("stdlib_10mb.py"),
                                 QStringLiteral("flat_100k.py")};
        if (std::all_of(names.begin(), names.end(),
                        [](const QString &n) { return QFile::exists(inputPath(n)); }))
            return;
        const int status = QProcess::execute(
            QStringLiteral("python3"),
            {QStringLiteral(VARNEL_BENCH_INPUT_SCRIPT), QFileInfo(inputPath(names[0])).path()});
        QCOMPARE(status, 0);
    }

    void fullHighlight_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("1 MB") << QStringLiteral("stdlib_1mb.py");
        QTest::newRow("10 MB") << QStringLiteral("stdlib_10mb.py");
    }

    void fullHighlight()
    {
        QFETCH(QString, input);
        const QString text = readInput(input);
        std::vector<double> ours, oursParse;
        std::vector<double> raw, rawParse;
        for (int round = 0; round < 3; ++round) {
            QTextDocumentEx document;
            document.setPlainText(text);
            const QString sanitized = sanitizedDocument(document);
            {
                PythonGlossmark glossmark(Q_CODE_LIGHT);
                QElapsedTimer clock;
                clock.start();
                glossmark.setDocument(&document);
                while (glossmark.isRunning())
                    QCoreApplication::processEvents();
                oursParse.push_back(ms(clock.nsecsElapsed()));
                glossmark.rehighlight();
                settle(glossmark);
                ours.push_back(ms(clock.nsecsElapsed()));
            }
            Raw r;
            QElapsedTimer clock;
            clock.start();
            TSTree *tree = r.parse(sanitized);
            rawParse.push_back(ms(clock.nsecsElapsed()));
            const size_t captures = r.captures(tree);
            raw.push_back(ms(clock.nsecsElapsed()));
            ts_tree_delete(tree);
            QVERIFY(captures > 0);
        }
        qInfo("full highlight %s: ours %.0f ms (parse %.0f), raw parse + query %.0f ms (parse %.0f), ratio "
              "%.2f "
              "(medians of 3)",
              qPrintable(input), median(ours), median(oursParse), median(raw), median(rawParse),
              median(ours) / median(raw));
    }

    void keystroke()
    {
        const QString text = readInput(QStringLiteral("stdlib_10mb.py"));
        HighlightedEditor highlighted(text);
        QTextDocumentEx *document = highlighted.document;
        QPlainTextEdit &editor = highlighted.editor;
        PythonGlossmark &glossmark = highlighted.glossmark;

        QPlainTextEdit bare;
        bare.setPlainText(text);
        bare.resize(900, 700);
        bare.show();

        Raw raw;
        QString sanitized = sanitizedDocument(*document);
        TSTree *tree = raw.parse(sanitized);
        QCoreApplication::processEvents();

        std::vector<double> ours, rawTimes, bareTimes;
        const int middle = document->blockCount() / 2;
        for (int k = 0; k < 9; ++k) {
            // A row with text, near the middle, typed into at its start.
            QTextBlock block = document->findBlockByNumber(middle + 37 * k);
            while (block.length() < 8)
                block = block.next();
            const int row = block.blockNumber();
            QTextCursor cursor(block);
            cursor.movePosition(QTextCursor::NextWord);
            const int col = cursor.positionInBlock();

            editor.setTextCursor(cursor);
            QCoreApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            const QTextEditChange change = typedChange(editor.textCursor(), QStringLiteral("x"));
            QTest::keyClick(&editor, Qt::Key_X);
            emit document->textEditChanged(change);
            settle(glossmark);
            QCoreApplication::processEvents();
            ours.push_back(ms(clock.nsecsElapsed()));

            QTextCursor bareCursor(bare.document()->findBlockByNumber(row));
            bareCursor.setPosition(bareCursor.position() + col);
            bare.setTextCursor(bareCursor);
            QCoreApplication::processEvents();
            clock.start();
            QTest::keyClick(&bare, Qt::Key_X);
            QCoreApplication::processEvents();
            bareTimes.push_back(ms(clock.nsecsElapsed()));

            uint32_t rowStart = 0;
            for (int r = 0, at = 0; r < row; ++r) {
                at = int(sanitized.indexOf(u'\n', at)) + 1;
                rowStart = uint32_t(at);
            }
            const uint32_t at = rowStart + uint32_t(col);
            sanitized.insert(at, QLatin1Char('x'));
            TSInputEdit edit {2 * at,
                              2 * at,
                              2 * at + 2,
                              {uint32_t(row), 2 * uint32_t(col)},
                              {uint32_t(row), 2 * uint32_t(col)},
                              {uint32_t(row), 2 * uint32_t(col) + 2}};
            clock.start();
            ts_tree_edit(tree, &edit);
            TSTree *next = raw.parse(sanitized, tree);
            ts_tree_delete(tree);
            rawTimes.push_back(ms(clock.nsecsElapsed()));
            tree = next;
        }
        ts_tree_delete(tree);
        const double baseline = median(rawTimes) + median(bareTimes);
        qInfo(
            "keystroke, 10 MB: ours %.1f ms, raw edit + reparse %.1f ms + bare keystroke %.1f ms, ratio %.2f "
            "(medians of 9)",
            median(ours), median(rawTimes), median(bareTimes), median(ours) / baseline);
    }

    void firstScreen()
    {
        const QString text = readInput(QStringLiteral("stdlib_10mb.py"));
        QPlainTextEdit bare;
        bare.resize(900, 700);
        bare.show();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        bare.setPlainText(text);
        const double bareLoad = ms(clock.nsecsElapsed());
        bare.repaint();
        const double bareShown = ms(clock.nsecsElapsed());

        PythonGlossmark glossmark(Q_CODE_LIGHT);
        auto *editor = shownHighlightedEditor(glossmark);

        clock.start();
        editor->setPlainText(text);
        const double load = ms(clock.nsecsElapsed());
        QElapsedTimer after;
        after.start();
        const double top = untilColoured(*editor, after);
        const double total = ms(clock.nsecsElapsed());

        // The same load, with a jump to the middle as soon as it returns.
        settle(glossmark);
        editor->setPlainText(QString());
        settle(glossmark);
        QCoreApplication::processEvents();
        editor->setPlainText(text);
        after.start();
        editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum() / 2);
        const double middle = untilColoured(*editor, after);
        settle(glossmark);

        // A triple quote typed at the top (no closing quotes added) makes the whole
        // text parse again. The rows in view must show the colours of a fresh parse
        // of the text up to a little past them: until the next triple quote, a string.
        editor->verticalScrollBar()->setValue(0);
        editor->setAutoClosingEnabled(false);
        QCoreApplication::processEvents();
        const int viewRows = editor->viewport()->height() / editor->fontMetrics().lineSpacing();
        const QList<QStringList> expected = freshColours(QStringLiteral("\"\"\"") + text, viewRows + 60);
        QTextCursor cursor(editor->document());
        editor->setTextCursor(cursor);
        after.start();
        QTest::keyClicks(editor, QStringLiteral("\"\"\""));
        const double typed = ms(after.nsecsElapsed());
        const auto viewAsExpected = [&] {
            QTextBlock block = editor->firstVisibleBlock();
            for (int i = 0; i < viewRows && block.isValid(); ++i, block = block.next()) {
                const int n = block.blockNumber();
                if (n >= expected.size() || rowColours(block) != expected.at(n))
                    return false;
            }
            return true;
        };
        double quote = -1;
        while (ms(after.nsecsElapsed()) < 60000) {
            if (viewAsExpected()) {
                quote = ms(after.nsecsElapsed());
                break;
            }
            QCoreApplication::processEvents();
        }
        settle(glossmark);
        const double quoteSettled = ms(after.nsecsElapsed());
        editor->document()->setGlossmark(nullptr);
        delete editor;

        qInfo(
            "first screen, 10 MB: QScrivane::setPlainText %.0f ms, then the view at the top coloured %.1f ms "
            "after it returned (total %.0f ms from the start of setPlainText); a jump to the middle right "
            "after the load coloured %.1f ms after it; bare QPlainTextEdit setPlainText %.0f ms, shown %.0f "
            "ms; a triple quote typed at the top (three keys, %.1f ms) showed the view in the colours of a "
            "fresh parse of the text to a little past it %.1f ms after the first key (-1: never), the whole "
            "text highlighted again after %.0f ms",
            load, top, total, middle, bareLoad, bareShown, typed, quote, quoteSettled);
    }

    void reload()
    {
        const int rows = 100000;
        const QString text = readInput(QStringLiteral("stdlib_10mb.py")).section(u'\n', 0, rows - 1);
        QString changed = text;
        QRegularExpressionMatch word;
        if (changed.lastIndexOf(QRegularExpression(QStringLiteral("\\b[A-Za-z_]\\w*")), &word) >= 0)
            changed.replace(word.capturedStart(), word.capturedLength(), QStringLiteral("renamed"));

        PythonGlossmark glossmark(Q_CODE_LIGHT);
        auto *editor = shownHighlightedEditor(glossmark);
        const auto load = [&](const QString &loaded) {
            QElapsedTimer clock;
            clock.start();
            editor->setPlainText(loaded);
            settle(glossmark);
            return ms(clock.nsecsElapsed());
        };
        const auto differing = [&](const QString &loaded) {
            const QList<QStringList> fresh = freshColours(loaded, rows);
            const QList<QStringList> shown = coloursOf(*editor->document());
            int count = 0;
            for (qsizetype i = 0; i < std::min(fresh.size(), shown.size()); ++i)
                count += fresh.at(i) != shown.at(i);
            return count + int(std::abs(fresh.size() - shown.size()));
        };
        const double first = load(text);
        const double again = load(text);
        const int againDiffering = differing(text);
        const double edited = load(changed);
        const int editedDiffering = differing(changed);
        editor->document()->setGlossmark(nullptr);
        delete editor;

        qInfo("reload, %d rows of the library: first load %.0f ms; loaded again as it is %.0f ms (%d rows "
              "then differ from a fresh highlight), with one word changed on the last row %.0f ms (%d rows "
              "differ); each from setPlainText until the highlighter is idle",
              rows, first, again, againDiffering, edited, editedDiffering);
    }

    // Loading ordinary files into a shown editor against a hidden one, in one run:
    // time to idle, highlighter ticks and viewport paints; the time until the rows
    // in view carry their final colours after a jump right after loading; a key
    // typed into a module.
    void shownAgainstHidden_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("jumpTo");
        QTest::newRow("string 10000") << QStringLiteral("string") << 10000 << -1.0;
        QTest::newRow("module 1000") << QStringLiteral("module") << 1000 << -1.0;
        QTest::newRow("module 8000") << QStringLiteral("module") << 8000 << -1.0;
        QTest::newRow("module 1000, jump to 90%") << QStringLiteral("module") << 1000 << 0.9;
        QTest::newRow("string 10000, jump to 90%") << QStringLiteral("string") << 10000 << 0.9;
        QTest::newRow("module 2500, x typed in the middle def") << QStringLiteral("typed") << 2500 << -1.0;
        QTest::newRow("module 40000, long line in view") << QStringLiteral("long line") << 40000 << -1.0;
    }

    void shownAgainstHidden()
    {
        QFETCH(QString, kind);
        QFETCH(int, rows);
        QFETCH(double, jumpTo);
        const QString text = kind == QLatin1String("string") ? tripleQuotedString(rows)
            : kind == QLatin1String("long line")             ? moduleWithALongLine(rows)
                                                             : ordinaryModule(rows);
        const QList<QStringList> colours
            = jumpTo >= 0 ? freshColours(text, int(text.count(u'\n')) + 1) : QList<QStringList>();
        int typeAt = -1;
        if (kind == QLatin1String("typed")) {
            const QStringList all = text.split(u'\n');
            for (int r = int(all.size()) / 2; r < all.size() && typeAt < 0; ++r) {
                if (all.at(r).startsWith(QLatin1String("def ")))
                    typeAt = r;
            }
        }
        const Loading shown = loadInEditor(text, true, jumpTo, colours, typeAt);
        const Loading hidden = loadInEditor(text, false, jumpTo, colours, typeAt);
        const QString view = jumpTo >= 0
            ? QStringLiteral("; the rows in view in their final colours %1 ms after the jump")
                  .arg(shown.view, 0, 'f', 1)
            : QString();
        qInfo("%s (%d rows): shown idle after %.0f ms (%d ticks, %d viewport paints), hidden %.0f ms (%d "
              "ticks), "
              "ratio %.2f%s",
              QTest::currentDataTag(), int(text.count(u'\n')) + 1, shown.idle, shown.ticks, shown.paints,
              hidden.idle, hidden.ticks, shown.idle / std::max(hidden.idle, 0.001), qPrintable(view));
    }

    // A triple quote typed at the top of 10 MB in a shown editor (the whole text
    // reshaped), then, once idle, removed again (every row back as it was).
    void tripleQuoteTypedAndRemoved()
    {
        const QString text = readInput(QStringLiteral("stdlib_10mb.py"));
        const QString quoted = QStringLiteral("\"\"\"") + text;
        const int rows = int(text.count(u'\n')) + 1;
        const QList<QStringList> typedColours = freshColours(quoted, rows);
        const QList<QStringList> removedColours = freshColours(text, rows);

        auto *editor = new QScrivane;
        editor->setAutoClosingEnabled(false);
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        showHighlighted(editor, glossmark, text, 0);

        const auto step = [&](const QString &what, const QList<Qt::Key> &keys,
                              const QList<QStringList> &colours) {
            stallClock()->reset(timerOf(glossmark));
            const qint64 recoloured = glossmark._recolouredRows();
            QElapsedTimer clock;
            clock.start();
            for (const Qt::Key key : keys) {
                stallClock()->keyPress = true;
                QTest::keyClick(editor, key);
                stallClock()->keyPress = false;
            }
            double view = -1;
            while (glossmark.isRunning() && ms(clock.nsecsElapsed()) < 300000) {
                if (view < 0 && viewFinal(*editor, colours))
                    view = ms(clock.nsecsElapsed());
                QCoreApplication::processEvents();
            }
            const double idle = ms(clock.nsecsElapsed());
            if (view < 0 && viewFinal(*editor, colours))
                view = ms(clock.nsecsElapsed());
            QCoreApplication::processEvents(); // the last paint
            const QList<QStringList> shown = coloursOf(*editor->document());
            int differing = 0;
            for (qsizetype row = 0; row < shown.size(); ++row)
                differing += row >= colours.size() || shown.at(row) != colours.at(row);
            qInfo(
                "%s: the rows in view final after %.1f ms (-1: never), idle after %.0f ms, longest GUI event "
                "%.1f ms (%s), %d over 50 ms, %lld rows recoloured; %d rows differ from a fresh highlight",
                qPrintable(what), view, idle, ms(stallClock()->highlightWorst),
                qPrintable(stallClock()->worstEvent), stallClock()->highlightOver50,
                qlonglong(glossmark._recolouredRows() - recoloured), differing);
            stallClock()->reset(nullptr);
        };
        step(QStringLiteral("triple quote typed at row 1 of 10 MB"),
             {Qt::Key_QuoteDbl, Qt::Key_QuoteDbl, Qt::Key_QuoteDbl}, typedColours);
        // The quotes selected, then one key removes them (backspaces would take
        // pairs of quotes).
        QTextCursor quotes(editor->document());
        quotes.setPosition(3, QTextCursor::KeepAnchor);
        editor->setTextCursor(quotes);
        settleShown(&glossmark);
        step(QStringLiteral("and removed again"), {Qt::Key_Backspace}, removedColours);
        QCOMPARE(editor->toPlainText(), text);
        editor->document()->setGlossmark(nullptr);
        glossmark.unsetDocument();
        delete editor;
    }

    void stallAfterOpening()
    {
        const QString text = readInput(QStringLiteral("stdlib_10mb.py"));
        QTextDocumentEx document;
        QElapsedTimer clock;
        clock.start();
        document.setPlainText(text); // Qt's own, not counted
        const double qtMs = ms(clock.nsecsElapsed());
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        stallClock()->reset(timerOf(glossmark));
        clock.start();
        glossmark.setDocument(&document);
        const double binding = ms(clock.nsecsElapsed());
        stallClock()->addHighlightWork(clock.nsecsElapsed());
        clock.start();
        glossmark.rehighlight();
        stallClock()->addHighlightWork(clock.nsecsElapsed());
        clock.start();
        settle(glossmark);
        const double catchUp = ms(clock.nsecsElapsed());
        qInfo(
            "stall after opening 10 MB: longest %.1f ms (%s), %d stalls over 50 ms, %d ticks, highlighted in "
            "%.0f ms (setDocument %.1f ms; setPlainText %.0f ms, not counted)",
            ms(stallClock()->highlightWorst), qPrintable(stallClock()->worstEvent),
            stallClock()->highlightOver50, stallClock()->ticks, catchUp, binding, qtMs);
    }

    void stallTripleQuoteAtTop()
    {
        const QString text = readInput(QStringLiteral("stdlib_10mb.py"));
        type(text, 0, QStringLiteral("\"\"\""), QStringLiteral("triple quote typed at the top of 10 MB"));
    }

    void stallTypingInFlatFile()
    {
        const QString text = readInput(QStringLiteral("flat_100k.py"));
        type(text, 50000, QStringLiteral("abcdefghij"),
             QStringLiteral("typing 10 characters in the flat file"));
    }

    // One character typed deep inside a one-line nest or chain of the given depth,
    // highlighted until idle before: the longest event and the time until the
    // highlighter is idle again.
    void stallAfterAKeystrokeInADeepNest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("depth");
        for (const int depth : {10000, 30000, 100000})
            QTest::addRow("parentheses %d", depth) << QStringLiteral("parentheses") << depth;
        QTest::addRow("lists 30000") << QStringLiteral("lists") << 30000;
        QTest::addRow("dicts 30000") << QStringLiteral("dicts") << 30000;
        QTest::addRow("chain 40000") << QStringLiteral("chain") << 40000;
    }

    void stallAfterAKeystrokeInADeepNest()
    {
        QFETCH(QString, kind);
        QFETCH(int, depth);
        QString text = QStringLiteral("x = ");
        int at = 0;
        if (kind == QLatin1String("chain")) {
            text += QStringLiteral("a") + QStringLiteral(" + a").repeated(depth - 1);
            at = 5 + 4 * (depth / 2); // after the middle term
        } else {
            const bool dicts = kind == QLatin1String("dicts");
            const QString open = kind == QLatin1String("lists") ? QStringLiteral("[")
                : dicts                                         ? QStringLiteral("{1: ")
                                                                : QStringLiteral("(");
            const QString close = kind == QLatin1String("lists") ? QStringLiteral("]")
                : dicts                                          ? QStringLiteral("}")
                                                                 : QStringLiteral(")");
            text += open.repeated(depth);
            at = int(text.size()); // before the innermost value
            text += QStringLiteral("1") + close.repeated(depth);
        }
        QElapsedTimer clock;
        clock.start();
        HighlightedEditor highlighted(text);
        const double first = ms(clock.nsecsElapsed());
        QTextDocumentEx *document = highlighted.document;
        QPlainTextEdit &editor = highlighted.editor;
        QTextCursor cursor(document);
        cursor.setPosition(at);
        editor.setTextCursor(cursor);
        QCoreApplication::processEvents();

        stallClock()->reset(timerOf(highlighted.glossmark));
        const QTextEditChange change = typedChange(editor.textCursor(), QStringLiteral("x"));
        stallClock()->keyPress = true;
        QTest::keyClick(&editor, Qt::Key_X);
        stallClock()->keyPress = false;
        clock.start();
        emit document->textEditChanged(change);
        stallClock()->addHighlightWork(clock.nsecsElapsed());
        settle(highlighted.glossmark);
        const double caughtUp = ms(clock.nsecsElapsed());
        qInfo("keystroke in %s of depth %d: longest event %.1f ms (%s), %d over 50 ms, idle again after %.0f "
              "ms (first highlight %.0f ms, the key press itself %.1f ms)",
              qPrintable(kind), depth, ms(stallClock()->highlightWorst), qPrintable(stallClock()->worstEvent),
              stallClock()->highlightOver50, caughtUp, first, ms(stallClock()->keyWorst));
        stallClock()->reset(nullptr);
    }

    // One character typed in the middle of a long line of many coloured terms, in a
    // shown editor, beside a shown QPlainTextEdit whose QSyntaxHighlighter sets the
    // same ranges on the line before and after the key: the key event, and the time
    // until both are idle again.
    void longLineKeystroke_data()
    {
        QTest::addColumn<int>("terms");
        QTest::addRow("20000 terms") << 20000;
        QTest::addRow("40000 terms") << 40000;
    }

    void longLineKeystroke()
    {
        QFETCH(int, terms);
        const QString text = QStringLiteral("x = a") + QStringLiteral(" + a").repeated(terms - 1);
        const int at = 5 + 4 * (terms / 2); // after the middle term

        // The carets do not blink: each blink repaints the row, which is not the
        // keystroke's work. The editor's own caret timer is silenced.
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        auto *editor = new QScrivane;
        for (QTimer *timer : editor->findChildren<QTimer *>(Qt::FindDirectChildrenOnly)) {
            if (timer->interval() == 500)
                timer->blockSignals(true);
        }
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        showHighlighted(editor, glossmark, text, at);
        const QList<QTextLayout::FormatRange> before = editor->document()->firstBlock().layout()->formats();

        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(editor, Qt::Key_B);
        const double ourKey = ms(clock.nsecsElapsed());
        settleShown(&glossmark);
        const double ours = ms(clock.nsecsElapsed());
        const QString typed = editor->document()->firstBlock().text();
        const QList<QTextLayout::FormatRange> after = editor->document()->firstBlock().layout()->formats();
        QCOMPARE(typed, QString(text).insert(at, u'b'));
        const QFont font = editor->font();
        editor->document()->setGlossmark(nullptr);
        glossmark.unsetDocument();
        delete editor;

        QPlainTextEdit plain;
        plain.setFont(font);
        plain.setWordWrapMode(QTextOption::NoWrap);
        plain.resize(900, 700);
        plain.show();
        auto *given = new GivenRanges(plain.document());
        given->ranges.insert(text, before);
        given->ranges.insert(typed, after);
        plain.setPlainText(text);
        settleShown(nullptr);
        QTextCursor plainCursor(plain.document());
        plainCursor.setPosition(at);
        plain.setTextCursor(plainCursor);
        settleShown(nullptr);
        QCOMPARE(plain.document()->firstBlock().layout()->formats().size(), before.size());
        clock.start();
        QTest::keyClick(&plain, Qt::Key_B);
        const double plainKey = ms(clock.nsecsElapsed());
        settleShown(nullptr);
        const double qt = ms(clock.nsecsElapsed());
        QCOMPARE(plain.document()->firstBlock().text(), typed);
        QCOMPARE(plain.document()->firstBlock().layout()->formats().size(), after.size());
        QApplication::setCursorFlashTime(flashTime);

        qInfo(
            "keystroke in a line of %d terms (%lld ranges): the key event %.0f ms, QPlainTextEdit + "
            "QSyntaxHighlighter with the same ranges %.0f ms, ratio %.2f; until idle (coloured and painted) "
            "%.0f ms against %.0f ms, ratio %.2f",
            terms, qlonglong(after.size()), ourKey, plainKey, ourKey / plainKey, ours, qt, ours / qt);
    }

private:
    // Types keys at the start of row, 120 ms apart, then lets highlighting catch up.
    void type(const QString &text, int row, const QString &keys, const QString &what)
    {
        HighlightedEditor highlighted(text);
        QTextDocumentEx *document = highlighted.document;
        QPlainTextEdit &editor = highlighted.editor;
        PythonGlossmark &glossmark = highlighted.glossmark;
        editor.setTextCursor(QTextCursor(document->findBlockByNumber(row)));
        QCoreApplication::processEvents();

        stallClock()->reset(timerOf(glossmark));
        QElapsedTimer total;
        total.start();
        for (const QChar key : keys) {
            const QTextEditChange change = typedChange(editor.textCursor(), QString(key));
            stallClock()->keyPress = true;
            QTest::keyClick(&editor, key.toLatin1());
            stallClock()->keyPress = false;
            QElapsedTimer clock;
            clock.start();
            emit document->textEditChanged(change);
            stallClock()->addHighlightWork(clock.nsecsElapsed());
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 120)
                QCoreApplication::processEvents();
        }
        const double typed = ms(total.nsecsElapsed());
        settle(glossmark);
        qInfo("stall while %s: longest %.1f ms (%s), %d stalls over 50 ms, %d ticks, caught up %.0f ms after "
              "the "
              "last key (longest key press itself %.1f ms)",
              qPrintable(what), ms(stallClock()->highlightWorst), qPrintable(stallClock()->worstEvent),
              stallClock()->highlightOver50, stallClock()->ticks, ms(total.nsecsElapsed()) - typed,
              ms(stallClock()->keyWorst));
        stallClock()->reset(nullptr);
    }
};

int main(int argc, char **argv)
{
    StallClock app(argc, argv);
    BenchGlossmark bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_glossmark.moc"
