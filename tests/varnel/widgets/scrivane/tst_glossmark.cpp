#include "varnel/errors.h"
#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/glossmark.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include "glossmarktesting.h"
#include "scrivanetesting.h"
#include "testlimits.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>

using namespace varnel;
using glossmarktesting::differenceFromFresh;
using glossmarktesting::replace;

namespace {

// Runs the highlighter's slices until it is idle.
void settle(QAsyncTreeSitterGlossmark &glossmark)
{
    QVERIFY(testlimits::runUntil([&glossmark] { return !glossmark.isRunning(); }));
}

// Binds glossmark to document and highlights it whole, in one go.
void highlightWhole(QAsyncTreeSitterGlossmark &glossmark, QTextDocumentEx *document)
{
    glossmark._setSliceBudget(0);
    glossmark.setDocument(document);
    glossmark.rehighlight();
    settle(glossmark);
}

// A document highlighted from start to end.
struct Highlighted
{
    explicit Highlighted(const QString &text, const QCodeScheme &scheme = Q_CODE_LIGHT)
        : glossmark(scheme)
    {
        // Whole parses in one go: no outcome depends on the machine's speed.
        glossmark._setSliceBudget(0);
        document.setPlainText(text);
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        settle(glossmark);
    }

    QTextBlock block(int row) const { return document.findBlockByNumber(row); }

    QTextDocumentEx document;
    PythonGlossmark glossmark;
};

// The colour shown at column col of row: the last range over it wins.
QString colourAt(const QTextDocumentEx &document, int row, int col)
{
    QString colour;
    const QTextBlock block = document.findBlockByNumber(row);
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (range.start <= col && col < range.start + range.length)
            colour = range.format.hasProperty(QTextFormat::ForegroundBrush)
                ? range.format.foreground().color().name()
                : QStringLiteral("none");
    }
    return colour;
}

QString colourOf(const QTextDocumentEx &document, int row, const QString &word)
{
    const int col = int(document.findBlockByNumber(row).text().indexOf(word));
    return col < 0 ? QStringLiteral("missing") : colourAt(document, row, col);
}

QString hex(const QString &colour)
{
    return QColor::fromString(colour).name();
}

// Runs the ticks until they stop: they copy the text, then stop while the
// highlighter's thread parses. Whether it does (the highlighter still runs).
bool runUntilHandedOver(QAsyncTreeSitterGlossmark &glossmark)
{
    const QTimer *timer = glossmark.findChild<QTimer *>();
    return testlimits::runUntil([timer] { return !timer->isActive(); }) && glossmark.isRunning();
}

// A document whose parse has just been handed to the highlighter's thread: a
// budget of one microsecond sends every parse there, whatever the machine.
// Edits as row, units removed from the row's start, text inserted there.
using Edits = QList<std::tuple<int, int, QString>>;

struct Parsing
{
    // copyAtOnceLimit: see _setCopyAtOnceLimit; -1 keeps the default.
    explicit Parsing(qsizetype copyAtOnceLimit = -1)
        : glossmark(std::make_unique<PythonGlossmark>(Q_CODE_LIGHT))
    {
        if (copyAtOnceLimit >= 0)
            glossmark->_setCopyAtOnceLimit(copyAtOnceLimit);
        QStringList rows;
        for (int i = 0; i < 3000; ++i)
            rows << (i % 100 == 5 ? QStringLiteral("\"\"\"doc %1\"\"\"").arg(i)
                                  : QStringLiteral("value = call('%1', x) + 2  # n").arg(i));
        document.setPlainText(rows.join(u'\n'));
        glossmark->_setSliceBudget(1);
        glossmark->setDocument(&document);
        glossmark->rehighlight();
        handedOver = runUntilHandedOver(*glossmark);
    }

    QTextDocumentEx document;
    std::unique_ptr<PythonGlossmark> glossmark;
    bool handedOver = false;
};

// Every block's format ranges.
QList<QList<QTextLayout::FormatRange>> formatsOf(const QTextDocumentEx &document)
{
    QList<QList<QTextLayout::FormatRange>> all;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        all << block.layout()->formats();
    return all;
}

// A highlighted document in which an edit has started a reparse that outlasts its
// slices, caught at a stage of it (caught tells whether it was reached).
struct MidParse
{
    enum Stage {
        // Its slices go on on the GUI thread.
        BetweenSlices,
        // It has been handed to the highlighter's thread.
        OnTheWorker,
        // It ended here with an error near a pause and runs again, straight
        // through, on the highlighter's thread.
        StraightThrough,
        // A module of 40,000 functions at the default budget: on the thread.
        LongModule,
    };

    explicit MidParse(Stage stage)
        : document(std::make_unique<QTextDocumentEx>())
        , glossmark(std::make_unique<PythonGlossmark>(Q_CODE_LIGHT))
    {
        QStringList rows;
        if (stage == LongModule) {
            for (int i = 0; i < 40000; ++i)
                rows << QStringLiteral(
                            "def f%1(a):\n    b = a + %1\n    if b:\n        b -= 1\n    return b * 2\n")
                            .arg(i);
        } else if (stage == StraightThrough) {
            for (int i = 0; i < 12; ++i)
                rows << QStringLiteral("x%1 = call(a, [1, 2], 'z')").arg(i);
        } else {
            for (int i = 0; i < 3000; ++i)
                rows << QStringLiteral("value = call('%1', x) + 2  # n").arg(i);
        }
        text = rows.join(u'\n');
        document->setPlainText(text);
        if (stage == LongModule) {
            glossmark->setDocument(document.get());
            glossmark->rehighlight();
            settle(*glossmark);
        } else {
            highlightWhole(*glossmark, document.get());
            // A budget of one microsecond pauses the parse at every progress check,
            // whatever the machine.
            glossmark->_setSliceBudget(1);
        }
        // Each result of the highlighter's thread is handed over at once, as without
        // a gate, and counted from here on.
        jobsBefore = glossmark->_jobsSent();
        glossmark->_setResultGate([ended = resultsEnded](bool, std::function<void()> handOver) {
            handOver();
            ++*ended;
        });
        // An edit that leaves an error near where the parse pauses, and in a long
        // text turns every row after it into a string.
        replace(*document, 0, 0,
                stage == StraightThrough ? QStringLiteral("def (") : QStringLiteral("\"\"\"\n"));
        if (stage == BetweenSlices) {
            // Two ticks, run here: far fewer slices than a hand-off takes.
            QTimer *timer = glossmark->findChild<QTimer *>();
            for (int i = 0; i < 2; ++i)
                QMetaObject::invokeMethod(timer, "timeout");
            caught = timer->isActive();
            return;
        }
        caught = runUntilHandedOver(*glossmark);
    }

    // Runs the events until the result of each job of the highlighter's thread,
    // sent in all, has been handed over and has arrived, withdrawn ones too:
    // whatever a late result would do is done then, on any machine.
    bool resultsArrived(qint64 sent)
    {
        if (!testlimits::runUntil([this, sent] { return jobsBefore + *resultsEnded >= sent; }))
            return false;
        QCoreApplication::sendPostedEvents();
        return true;
    }

    QString text;
    std::unique_ptr<QTextDocumentEx> document;
    std::unique_ptr<PythonGlossmark> glossmark;
    qint64 jobsBefore = 0;
    std::shared_ptr<std::atomic<qint64>> resultsEnded = std::make_shared<std::atomic<qint64>>(0);
    bool caught = false;
};

// count rows, each a different statement unless line is given.
QString lines(int count, const QString &line = QString())
{
    QStringList all;
    for (int i = 0; i < count; ++i)
        all << (line.isNull() ? QStringLiteral("x = %1").arg(i) : line);
    return all.join(u'\n');
}

// Block numbers highlighted since tracing was switched on, from the tracer.
QList<int> traced(const QAsyncTreeSitterGlossmark &glossmark)
{
    QList<int> rows;
    for (const PacemeterRecord &record :
         glossmark.pacemeter()->calls(QStringLiteral("document.syntaxhighlight")))
        rows << record.result.value<std::pair<int, int>>().first;
    return rows;
}

int highlightedBlocks(const QTextDocumentEx &document)
{
    int count = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        count += b.userState() != -1;
    return count;
}

// The (start, length) of the range shown in colour on row, or (-1, -1).
std::pair<int, int> rangeOf(const QTextDocumentEx &document, int row, const QString &colour)
{
    for (const auto &range : document.findBlockByNumber(row).layout()->formats()) {
        if (range.format.foreground().color().name() == colour)
            return {range.start, range.length};
    }
    return {-1, -1};
}

// An ordinary module of about rows rows: classes with a docstring, methods,
// comments, blank rows and a helper function.
QString ordinaryModule(int rows)
{
    QStringList all {QStringLiteral("import os"), QString()};
    for (int i = 0; all.size() < rows; ++i)
        all << QString() << QStringLiteral("class Widget%1(Base):").arg(i)
            << QStringLiteral("    \"\"\"Widget %1.\"\"\"").arg(i) << QString()
            << QStringLiteral("    def area(self) -> int:") << QStringLiteral("        # the square")
            << QStringLiteral("        return self.size * self.size + len('%1')").arg(i) << QString()
            << QStringLiteral("def helper%1(x, *args):").arg(i)
            << QStringLiteral("    return [v * 2 for v in args if v > x] or {'k': %1}").arg(i);
    return all.join(u'\n');
}

// More rows than a reparse asks tree-sitter at once which rows it changed.
constexpr int kLongDocumentRows = 20050;

// A long module whose docstring was left open on row 2: the rows after the quotes
// parse as statements. Typing the closing quotes at the start of row closingRow
// turns the statements above, far more rows than a statement's, into a string.
QString moduleWithAnOpenDocstring(int closingRow)
{
    QStringList all {QStringLiteral("import os"), QString(), QStringLiteral("\"\"\"Notes on what follows.")};
    while (all.size() < closingRow)
        all << QStringLiteral("total = compute(a, %1)  # step %1").arg(all.size());
    all << QStringLiteral("print(total)");
    for (int i = 0; all.size() < kLongDocumentRows; ++i)
        all << QString() << QStringLiteral("class Node%1(Base):").arg(i)
            << QStringLiteral("    def visit(self, node):")
            << QStringLiteral("        return Context(node, %1)").arg(i);
    return all.join(u'\n');
}

// A long module of classes, each followed by a tuple of both kinds of triple
// quotes: quotes typed at its top make a string up to the first of them, the rows
// after it other statements, and the rows after the next tuple what they were.
QString moduleQuotingQuotes()
{
    QStringList all {QStringLiteral("import os"), QString()};
    for (int i = 0; all.size() < kLongDocumentRows; ++i)
        all << QString() << QStringLiteral("class Node%1(Base):").arg(i)
            << QStringLiteral("    def visit(self, node):")
            << QStringLiteral("        for field, value in fields(node):")
            << QStringLiteral("            if isinstance(value, list):")
            << QStringLiteral("                self.items.append(value)")
            << QStringLiteral("        return node") << QString()
            << QStringLiteral("    def write(self, text):")
            << QStringLiteral("        self._source.append(text)") << QString()
            << QStringLiteral("QUOTES = ('\"\"\"', \"'''\")");
    return all.join(u'\n');
}

// Counts the paint events a widget gets, but for the caret's blinks (a rectangle
// a few pixels wide, every half second, however slow the machine).
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint && static_cast<QPaintEvent *>(event)->rect().width() > 8;
        return false;
    }
    int paints = 0;
};

// A highlighter with its own priorities and formats over the Python grammar.
class CustomGlossmark : public QAsyncTreeSitterGlossmark
{
public:
    CustomGlossmark(const QString &query, QTokenPriorityMap priorities, QTokenFormatMap formats,
                    const QString &foldQuery = QString())
        : QAsyncTreeSitterGlossmark(pythonLanguage(), query, foldQuery, Q_CODE_LIGHT)
        , priorities(std::move(priorities))
        , formats(std::move(formats))
    { }

    const QTokenPriorityMap &tokenPriority() const override { return priorities; }
    const QTokenFormatMap &tokenFormats() const override { return formats; }
    void schemeChanged(const QCodeScheme &, const QCodeScheme &) override { ++schemeChanges; }

    QTokenPriorityMap priorities;
    QTokenFormatMap formats;
    int schemeChanges = 0;
};

// The search steps taken for an input of size n and of size 2n: about twice as many
// grow linearly.
bool growsLinearly(const qint64 (&steps)[2])
{
    return steps[1] <= 2 * steps[0] + 100;
}

QString stepsMessage(const qint64 (&steps)[2], int size)
{
    return QStringLiteral("%1 steps at size %2, %3 at twice that").arg(steps[0]).arg(size).arg(steps[1]);
}

} // namespace

class TestGlossmark : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --- Python highlighting on the grammar's own output ---

    void python_keywordStringCommentNumber()
    {
        Highlighted h(QStringLiteral("def f(a):\n    return 'text' + 42  # note\n"));
        const QCodeScheme &s = Q_CODE_LIGHT;
        QCOMPARE(colourOf(h.document, 0, QStringLiteral("def")), hex(s.keywordColor()));
        QCOMPARE(colourOf(h.document, 0, QStringLiteral("f(")), hex(s.definitionColor()));
        QCOMPARE(colourOf(h.document, 1, QStringLiteral("return")), hex(s.keywordColor()));
        QCOMPARE(colourOf(h.document, 1, QStringLiteral("'text'")), hex(s.stringColor()));
        QCOMPARE(colourOf(h.document, 1, QStringLiteral("42")), hex(s.numberColor()));
        QCOMPARE(colourOf(h.document, 1, QStringLiteral("# note")), hex(s.commentColor()));
        // The string's range is exactly its characters.
        const QTextBlock row = h.block(1);
        bool found = false;
        for (const auto &range : row.layout()->formats()) {
            if (range.format.foreground().color().name() == hex(s.stringColor())) {
                QCOMPARE(row.text().mid(range.start, range.length), QStringLiteral("'text'"));
                found = true;
            }
        }
        QVERIFY(found);
    }

    void python_predicatesChooseColours_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("field");
        QTest::newRow("constructor call") << "Foo()"
                                          << "Foo"
                                          << "definitionColor";
        QTest::newRow("class name alone") << "Foo"
                                          << "Foo"
                                          << "instanceColor";
        QTest::newRow("constant") << "FOO_BAR"
                                  << "FOO_BAR"
                                  << "instanceColor";
        QTest::newRow("plain name") << "foo"
                                    << "foo"
                                    << "normalColor";
        QTest::newRow("builtin call") << "len(x)"
                                      << "len"
                                      << "builtinColor";
        QTest::newRow("other call") << "mylen(x)"
                                    << "mylen"
                                    << "definitionColor";
        QTest::newRow("method call") << "a.run()"
                                     << "run"
                                     << "definitionColor";
        QTest::newRow("attribute: the variable outranks the property") << "a.size"
                                                                       << "size"
                                                                       << "normalColor";
        QTest::newRow("none") << "x = None"
                              << "None"
                              << "builtinColor";
    }

    void python_predicatesChooseColours()
    {
        QFETCH(QString, line);
        QFETCH(QString, word);
        QFETCH(QString, field);
        Highlighted h(line + QLatin1Char('\n'));
        QCOMPARE(colourOf(h.document, 0, word), hex(Q_CODE_LIGHT.field(field)));
    }

    void python_multiLineStringRows()
    {
        Highlighted h(QStringLiteral("x = 1\ns = \"\"\"first\nmiddle row\nlast\"\"\" + y\n"));
        const QString string = hex(Q_CODE_LIGHT.stringColor());
        auto stringRange = [&](int row) {
            for (const auto &range : h.block(row).layout()->formats()) {
                if (range.format.foreground().color().name() == string)
                    return std::pair<int, int>(range.start, range.length);
            }
            return std::pair<int, int>(-1, -1);
        };
        QCOMPARE(stringRange(1), std::make_pair(4, 8)); // from the string's start to the row's end
        QCOMPARE(stringRange(2), std::make_pair(0, 10)); // the whole row
        QCOMPARE(stringRange(3), std::make_pair(0, 7)); // up to the string's end
        QCOMPARE(colourOf(h.document, 3, QStringLiteral("y")), hex(Q_CODE_LIGHT.normalColor()));
    }

    // Rows that no node spans whole (several top-level nodes, trailing blanks, a
    // callee alone on its row) still show every capture on them.
    void python_rowsWithoutANodeOfTheirOwn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("field");
        const QString constant = QStringLiteral("MAX = 10  # c\n");
        QTest::newRow("constant") << constant << 0 << "MAX"
                                  << "instanceColor";
        QTest::newRow("number before a comment") << constant << 0 << "10"
                                                 << "numberColor";
        QTest::newRow("comment after a statement") << constant << 0 << "# c"
                                                   << "commentColor";
        const QString import = QStringLiteral("import os  # noqa\n");
        QTest::newRow("import") << import << 0 << "import"
                                << "keywordColor";
        QTest::newRow("comment after an import") << import << 0 << "# noqa"
                                                 << "commentColor";
        const QString two = QStringLiteral("a = 1; b = 2\n");
        QTest::newRow("first of two statements") << two << 0 << "1"
                                                 << "numberColor";
        QTest::newRow("second of two statements") << two << 0 << "2"
                                                  << "numberColor";
        QTest::newRow("trailing blanks") << "x = 'a'   \nif x:\n    pass  \n"
                                         << 0 << "'a'"
                                         << "stringColor";
        QTest::newRow("indented comment of the module") << "x = 1\n    # note\ny = 2\n"
                                                        << 1 << "# note"
                                                        << "commentColor";
        QTest::newRow("callee alone on its row") << "x = [\nlen\n(y)]\n"
                                                 << 1 << "len"
                                                 << "builtinColor";
        QTest::newRow("inside an error") << "if x\n    y = 's'\n"
                                         << 1 << "'s'"
                                         << "stringColor";
        QTest::newRow("under a root that is an error") << "a = [1, 2\nb = 'c'  # d\n"
                                                       << 1 << "# d"
                                                       << "commentColor";
    }

    void python_rowsWithoutANodeOfTheirOwn()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(QString, word);
        QFETCH(QString, field);
        Highlighted h(text);
        QCOMPARE(colourOf(h.document, row, word), hex(Q_CODE_LIGHT.field(field)));
        // A coloured row is not a cleared one: a second call finds nothing to change.
        h.glossmark.rehighlight();
        QVERIFY(h.block(row).userState() != -1);
        QVERIFY(!h.glossmark.highlight(h.block(row)));
        h.glossmark.cancel();
    }

    // Every row of a string that holds an escape shows the string's colour, the
    // escape its own, whichever node spans the row.
    void highlight_multiLineStringWithAnEscape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("escape on a middle row") << R"(s = """first
mid \n row
plain
last""" + y
)";
        QTest::newRow("escape on the first row") << R"(s = """fi\trst
mid row
plain
last""" + y
)";
        QTest::newRow("escape on the last row") << R"(s = '''first
mid row
plain
la\ast''' + y
)";
        QTest::newRow("inside a function") << R"(def f():
    return """a\x41
  mid row
plain
last""" + y
)";
    }

    void highlight_multiLineStringWithAnEscape()
    {
        QFETCH(QString, text);
        const QString string = QColor(Qt::red).name();
        const QString escape = QColor(Qt::blue).name();
        CustomGlossmark glossmark(
            pythonHighlightsQuery(), {{QStringLiteral("string"), 90}, {QStringLiteral("escape"), 5}},
            {{QStringLiteral("string"), QColor(string)}, {QStringLiteral("escape"), QColor(escape)}});
        QTextDocumentEx document;
        document.setPlainText(text);
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        settle(glossmark);
        // The string runs from its opening quotes to its closing ones.
        const QRegularExpression quotes(QStringLiteral("\"\"\"|'''"));
        int first = 0;
        while (first < document.blockCount() && !document.findBlockByNumber(first).text().contains(quotes))
            ++first;
        for (int row = first; row < document.blockCount(); ++row) {
            const QString line = document.findBlockByNumber(row).text();
            const qsizetype from = row == first ? line.indexOf(quotes) : 0;
            const bool last = line.startsWith(QStringLiteral("la"));
            const qsizetype to = last ? line.indexOf(QStringLiteral(" +")) : line.size();
            for (qsizetype col = from; col < to; ++col) {
                const bool inEscape = line.at(col) == u'\\' || (col > 0 && line.at(col - 1) == u'\\')
                    || (col > 1 && line.mid(col - 2, 2) == QStringLiteral("\\x"))
                    || (col > 2 && line.mid(col - 3, 2) == QStringLiteral("\\x"));
                QVERIFY2(
                    colourAt(document, row, int(col)) == (inEscape ? escape : string),
                    qPrintable(QStringLiteral("row %1, column %2 of \"%3\"").arg(row).arg(col).arg(line)));
            }
            if (last)
                break;
        }
    }

    void python_supplementaryCharacterShiftsColumns()
    {
        const QString apple = QString::fromUtf16(u"\U0001F34E");
        Highlighted h(QStringLiteral("s = '%1' if a else b\n").arg(apple));
        const QTextBlock row = h.block(0);
        const int ifColumn = int(row.text().indexOf(QStringLiteral(" if "))) + 1;
        QCOMPARE(ifColumn, 9); // the apple counts two UTF-16 units
        bool found = false;
        for (const auto &range : row.layout()->formats()) {
            if (range.start == ifColumn) {
                QCOMPARE(range.length, 2);
                QCOMPARE(range.format.foreground().color().name(), hex(Q_CODE_LIGHT.keywordColor()));
                found = true;
            }
        }
        QVERIFY(found);
        QCOMPARE(colourOf(h.document, 0, QStringLiteral("'")), hex(Q_CODE_LIGHT.stringColor()));
        QCOMPARE(colourAt(h.document, 0, 6), hex(Q_CODE_LIGHT.stringColor())); // the closing quote
    }

    void python_longTextKeepsEveryRowsColumns_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("inStretches");
        const QString apple = QString::fromUtf16(u"\U0001F34E");
        const QString rows[][2] {
            {QStringLiteral("pairs"), QStringLiteral("x = '%1%1' + len(y)  # ?%1").arg(apple)},
            {QStringLiteral("plain"), QStringLiteral("x = 'ab' + len(y)  # ?")},
            {QStringLiteral("latin"), QStringLiteral("x = '\u00e9' + len(y)  # \u00e9")},
        };
        for (const auto &[name, row] : rows) {
            QTest::newRow(qPrintable(name + QStringLiteral(", at once"))) << row << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", in stretches"))) << row << true;
        }
    }

    void python_longTextKeepsEveryRowsColumns()
    {
        // Long enough that a whole parse copied in stretches reads several: a row
        // that straddles two of them, or follows many pairs, keeps its columns.
        QFETCH(QString, row);
        QFETCH(bool, inStretches);
        const int rows = 4000;
        Highlighted one(row);
        QStringList text;
        for (int i = 0; i < rows; ++i)
            text << row;
        QTextDocumentEx document;
        document.setPlainText(text.join(u'\n'));
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        glossmark._setSliceBudget(0);
        if (inStretches)
            glossmark._setCopyAtOnceLimit(0);
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        settle(glossmark);
        QCOMPARE(document.blockCount(), rows);
        const QList<QTextLayout::FormatRange> expected = one.block(0).layout()->formats();
        QVERIFY(!expected.isEmpty());
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (block.layout()->formats() != expected)
                QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(block.blockNumber())));
        }
    }

    void python_blankRowIsCleared()
    {
        Highlighted h(QStringLiteral("a = 1\n\nb = 2\n"));
        const QTextBlock blank = h.block(1);
        QCOMPARE(blank.userState(), -1);
        QVERIFY(blank.layout()->formats().isEmpty());
        QVERIFY(h.block(0).userState() != -1);
        // Cleared again, the blank row still asks for the next one.
        h.glossmark.rehighlight();
        QVERIFY(h.glossmark.highlight(blank));
        QVERIFY(h.glossmark.highlight(blank));
        h.glossmark.cancel();
    }

    void highlight_secondCallChangesNothing()
    {
        Highlighted h(QStringLiteral("value = compute(1)\n"));
        const QTextBlock row = h.block(0);
        QTextLayout *layout = row.layout();
        layout->setFormats({});
        QTextBlock(row).setUserState(-1);
        h.glossmark.rehighlight();
        h.glossmark.cancel();
        QVERIFY(!h.glossmark.highlight(row)); // no pass running: nothing happens
        QVERIFY(layout->formats().isEmpty());

        h.glossmark.rehighlight();
        QVERIFY(h.glossmark.highlight(row));
        const auto formats = layout->formats();
        QVERIFY(!formats.isEmpty());
        QSignalSpy updates(h.document.documentLayout(), &QAbstractTextDocumentLayout::updateBlock);
        QVERIFY(!h.glossmark.highlight(row));
        QCOMPARE(layout->formats(), formats);
        QCOMPARE(updates.count(), 0);
        QVERIFY(!h.glossmark.highlight(QTextBlock()));
        h.glossmark.cancel();
    }

    void highlight_clearedBlockLosesStaleRanges()
    {
        Highlighted h(QStringLiteral("a = 1\nb = 'two'\nc = 3\n"));
        QVERIFY(!h.block(1).layout()->formats().isEmpty());
        // The row's text goes; Qt keeps the layout's ranges unless they are cleared.
        replace(h.document, h.block(1).position(), 9, QString());
        settle(h.glossmark);
        QCOMPARE(h.block(1).userState(), -1);
        QVERIFY(h.block(1).layout()->formats().isEmpty());
    }

    void highlight_keepsPreeditRangesFirst()
    {
        Highlighted h(QStringLiteral("value = 1\n"));
        QTextLayout *layout = h.block(0).layout();
        layout->setPreeditArea(2, QStringLiteral("xy"));
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        QTextCharFormat other;
        other.setFontItalic(true);
        layout->setFormats({{2, 2, underline}, {6, 1, other}});
        h.glossmark.rehighlight();
        settle(h.glossmark);
        const auto formats = layout->formats();
        QVERIFY(formats.size() > 1);
        QCOMPARE(formats.first().start, 2);
        QVERIFY(formats.first().format.fontUnderline());
        for (qsizetype i = 1; i < formats.size(); ++i)
            QVERIFY(!formats.at(i).format.fontItalic());
    }

    void highlight_spanRule_data()
    {
        QTest::addColumn<int>("variable");
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("ranges");
        QTest::addColumn<QString>("shown");
        // "variable" is captured before "function" on the called name.
        QTest::newRow("lower then higher") << 30 << 50 << 2 << "#0000ff";
        QTest::newRow("higher then lower") << 50 << 30 << 1 << "#ff0000";
        QTest::newRow("equal") << 40 << 40 << 2 << "#0000ff";
        QTest::newRow("below the absent span") << -2 << -2 << 0 << "";
    }

    void highlight_spanRule()
    {
        QFETCH(int, variable);
        QFETCH(int, function);
        QFETCH(int, ranges);
        QFETCH(QString, shown);
        CustomGlossmark glossmark(
            QStringLiteral("(identifier) @variable\n(call function: (identifier) @function)\n"),
            {{QStringLiteral("variable"), variable}, {QStringLiteral("function"), function}},
            {{QStringLiteral("variable"), QColor(Qt::red)}, {QStringLiteral("function"), QColor(Qt::blue)}});
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("run()\n"));
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        settle(glossmark);
        QCOMPARE(document.firstBlock().layout()->formats().size(), ranges);
        if (ranges)
            QCOMPARE(colourAt(document, 0, 0), shown);
    }

    void highlight_unknownNamesGetEmptyFormatAndPriorityZero()
    {
        CustomGlossmark glossmark(QStringLiteral("(identifier) @name\n(call function: (identifier) @call)\n"),
                                  {{QStringLiteral("call"), -1}},
                                  {{QStringLiteral("call"), QColor(Qt::blue)}});
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("run()\n"));
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        settle(glossmark);
        // "name" (priority 0, no format) claims the span; "call" at -1 loses it.
        const auto formats = document.firstBlock().layout()->formats();
        QCOMPARE(formats.size(), 1);
        QCOMPARE(formats.first().format, QTextCharFormat());
        QCOMPARE(formats.first().length, 3);
    }

    void highlight_fontAndFormatValues()
    {
        QFont font;
        font.setBold(true);
        QTextCharFormat format;
        format.setFontItalic(true);
        CustomGlossmark glossmark(QStringLiteral("(identifier) @a\n(integer) @b\n"), {},
                                  {{QStringLiteral("a"), font}, {QStringLiteral("b"), format}});
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("x = 12\n"));
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        settle(glossmark);
        const auto formats = document.firstBlock().layout()->formats();
        QCOMPARE(formats.size(), 2);
        QVERIFY(formats.at(0).format.font().bold());
        QCOMPARE(formats.at(1).format, format);
    }

    // Qt is handed a row's ranges in the order in which they start (laying out a row
    // whose ranges come in another order takes time in the square of their
    // number), unless two ranges that overlap would change places: the later one
    // is the one shown where they overlap.
    void highlight_rangesComeInStartOrderUnlessOverlapsSwap()
    {
        CustomGlossmark glossmark(QStringLiteral("(string) @a\n(identifier) @c\n(expression_statement) @b\n"),
                                  {},
                                  {{QStringLiteral("a"), QColor(Qt::red)},
                                   {QStringLiteral("b"), QColor(Qt::blue)},
                                   {QStringLiteral("c"), QColor(Qt::green)}});
        QTextDocumentEx document;
        // The block's first name is a: each row's strings come first.
        document.setPlainText(
            QStringLiteral("if 1:\n    return \"s\"\n    y = \"t\"\n    return z, \"u\"\n"));
        highlightWhole(glossmark, &document);
        const auto starts = [&document](int row) {
            QList<int> list;
            for (const QTextLayout::FormatRange &range : document.findBlockByNumber(row).layout()->formats())
                list << range.start;
            return list;
        };
        QCOMPARE(starts(3), QList<int>({11, 14}));
        // The statement must stay after the string it holds.
        QCOMPARE(starts(2), QList<int>({8, 4, 4}));
        QCOMPARE(colourAt(document, 2, 9), QColor(Qt::blue).name());
    }

    // --- Predicates evaluated on the text ---

    void predicates_data()
    {
        QTest::addColumn<QString>("predicate");
        QTest::addColumn<QString>("matching");
        QTest::newRow("eq") << "(#eq? @n \"foo\")"
                            << "foo";
        QTest::newRow("not-eq") << "(#not-eq? @n \"foo\")"
                                << "bar baz _q";
        QTest::newRow("any-of") << "(#any-of? @n \"bar\" \"baz\")"
                                << "bar baz";
        QTest::newRow("not-any-of") << "(#not-any-of? @n \"bar\" \"baz\")"
                                    << "foo _q";
        QTest::newRow("match") << "(#match? @n \"^_\")"
                               << "_q";
        QTest::newRow("not-match") << "(#not-match? @n \"^_\")"
                                   << "foo bar baz";
        QTest::newRow("eq two captures") << "(#eq? @n @m)"
                                         << "";
    }

    void predicates()
    {
        QFETCH(QString, predicate);
        QFETCH(QString, matching);
        const QString query = QStringLiteral("((identifier) @n %1)\n").arg(predicate);
        const QString twoCaptures
            = QStringLiteral("((keyword_argument name: (identifier) @n value: (identifier) @m) %1)\n")
                  .arg(predicate);
        const bool pair = predicate.contains(u"@m");
        CustomGlossmark glossmark(pair ? twoCaptures : query, {}, {{QStringLiteral("n"), QColor(Qt::red)}});
        QTextDocumentEx document;
        document.setPlainText(pair ? QStringLiteral("f(a=a, b=c)\n") : QStringLiteral("foo, bar, baz, _q\n"));
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        settle(glossmark);
        if (pair) {
            QCOMPARE(colourAt(document, 0, 2), QStringLiteral("#ff0000")); // a=a
            QCOMPARE(colourAt(document, 0, 7), QString()); // b=c
            return;
        }
        const QStringList expected = matching.split(u' ', Qt::SkipEmptyParts);
        for (const QString &word :
             {QStringLiteral("foo"), QStringLiteral("bar"), QStringLiteral("baz"), QStringLiteral("_q")}) {
            QCOMPARE(colourOf(document, 0, word),
                     expected.contains(word) ? QStringLiteral("#ff0000") : QString());
        }
    }

    void predicates_readTheSanitizedText()
    {
        // The parser sees "?" and every non-ASCII character as one placeholder.
        CustomGlossmark glossmark(QStringLiteral("((comment) @c (#match? @c \"^# \u2588\u2588$\"))\n"), {},
                                  {{QStringLiteral("c"), QColor(Qt::red)}});
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("def f():\n    x = 1  # \u00e9?\n    y = 2  # ab\n"));
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        settle(glossmark);
        QCOMPARE(colourOf(document, 1, QStringLiteral("#")), QStringLiteral("#ff0000"));
        QCOMPARE(colourOf(document, 2, QStringLiteral("#")), QString());
    }

    void predicates_unknownOnesAreIgnored()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("#set! is not supported")));
        CustomGlossmark glossmark(QStringLiteral("((identifier) @n (#set! kind \"x\"))\n"), {},
                                  {{QStringLiteral("n"), QColor(Qt::red)}});
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("foo\n"));
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        settle(glossmark);
        QCOMPARE(colourAt(document, 0, 0), QStringLiteral("#ff0000"));
    }

    void construction_refusesBadQueries()
    {
        QVERIFY_THROWS_EXCEPTION(ValueError, CustomGlossmark(QStringLiteral("(no_such_node) @x"), {}, {}));
        QVERIFY_THROWS_EXCEPTION(ValueError, CustomGlossmark(QStringLiteral("((identifier) @x"), {}, {}));
    }

    // --- Sanitized text and conversions ---

    void sanitize_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("sanitized");
        QTest::addColumn<int>("supplements");
        const QString block = QChar(0x2588);
        QTest::newRow("mixed") << QString::fromUtf16(u"a\U0001F34E?\u00e9")
                               << QStringLiteral("a") + block + block + block << 1;
        QTest::newRow("naive") << QStringLiteral("na\u00efve?") << QStringLiteral("na%1ve%1").arg(block) << 0;
        QTest::newRow("ascii") << QStringLiteral("x = 1") << QStringLiteral("x = 1") << 0;
        QTest::newRow("one emoji") << QString::fromUtf16(u"\U0001F600") << block << 1;
        QTest::newRow("lone high surrogate")
            << QString(QChar(0xD83C)) + QLatin1Char('a') << block + QLatin1Char('a') << 0;
        QTest::newRow("lone low surrogate")
            << QLatin1Char('a') + QString(QChar(0xDF4E)) << QLatin1Char('a') + block << 0;
    }

    void sanitize()
    {
        QFETCH(QString, source);
        QFETCH(QString, sanitized);
        QFETCH(int, supplements);
        QCOMPARE(QAsyncTreeSitterGlossmark::_sanitizeUltraFast(source), sanitized);
        QCOMPARE(QAsyncTreeSitterGlossmark::_supplementCount(source), supplements);
        // The conversions agree with the sanitized text, character by character.
        QCOMPARE(QAsyncTreeSitterGlossmark::_blockSanitizedColToOriginalQChar(source, int(sanitized.size())),
                 int(source.size()));
    }

    void conversions_table()
    {
        const QString block0 = QString::fromUtf16(u"a\U0001F34E?\u00e9");
        QCOMPARE(QAsyncTreeSitterGlossmark::_supplementCount(block0), 1);
        const QList<int> upTo {0, 0, 0, 1, 1, 1, 1};
        for (int k = 0; k < upTo.size(); ++k)
            QCOMPARE(QAsyncTreeSitterGlossmark::_supplementCountUpTo(block0, k), upTo.at(k));
        const QList<int> toOriginal {0, 1, 3, 4, 5, 5};
        for (int s = 0; s < toOriginal.size(); ++s)
            QCOMPARE(QAsyncTreeSitterGlossmark::_blockSanitizedColToOriginalQChar(block0, s),
                     toOriginal.at(s));
        QCOMPARE(QAsyncTreeSitterGlossmark::_blockSanitizedColToOriginalQChar(
                     QString::fromUtf16(u"AB\U0001F34ECD"), 4),
                 5);
        QCOMPARE(QAsyncTreeSitterGlossmark::_blockSanitizedColToOriginalQChar(block0, -1), 0);

        PythonGlossmark glossmark(Q_CODE_LIGHT);
        QCOMPARE(glossmark._qcharToSanitizedByte(5), 10); // no document: twice the input
        QTextDocumentEx document;
        document.setPlainText(block0 + QStringLiteral("\nx"));
        glossmark.setDocument(&document);
        const QList<int> bytes {0, 2, 4, 4, 6, 8, 10, 12};
        for (int p = 0; p < bytes.size(); ++p)
            QCOMPARE(glossmark._qcharToSanitizedByte(p), bytes.at(p));
        QCOMPARE(glossmark._qcharToSanitizedByte(8), 16);
        QCOMPARE(glossmark._qcharToSanitizedByte(-3), -6);
        const QList<int> columns {0, 2, 4, 4, 6, 8};
        for (int c = 0; c < columns.size(); ++c)
            QCOMPARE(glossmark._lineQcharToSanitizedByteColumn(0, c), columns.at(c));
        QCOMPARE(glossmark._lineQcharToSanitizedByteColumn(5, 3), 6);

        QCOMPARE(glossmark.read(0, {0, 0}), QByteArray::fromHex("6100882588258825 0a00"));
        QCOMPARE(glossmark.read(0, {0, 4}), QByteArray::fromHex("882588250a00"));
        QCOMPARE(glossmark.read(0, {1, 0}), QByteArray::fromHex("78000a00"));
        QCOMPARE(glossmark.read(0, {2, 0}), QByteArray());
    }

    void conversions_loneSurrogateIsOneCharacter()
    {
        // An unpaired surrogate counts one unit everywhere, as the parser reads it.
        const QString text = QString(QChar(0xD83C)) + QStringLiteral("ab") + QString(QChar(0xDF4E));
        QCOMPARE(QAsyncTreeSitterGlossmark::_supplementCount(text), 0);
        for (int k = 0; k <= 4; ++k) {
            QCOMPARE(QAsyncTreeSitterGlossmark::_supplementCountUpTo(text, k), 0);
            QCOMPARE(QAsyncTreeSitterGlossmark::_blockSanitizedColToOriginalQChar(text, k), k);
        }
        QTextDocumentEx document;
        document.setPlainText(text);
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        glossmark.setDocument(&document);
        for (int p = 0; p <= 5; ++p)
            QCOMPARE(glossmark._qcharToSanitizedByte(p), 2 * p);
        QCOMPARE(glossmark._lineQcharToSanitizedByteColumn(0, 3), 6);
        QCOMPARE(glossmark.read(0, {0, 0}), QByteArray::fromHex("8825 6100 6200 8825 0a00"));
    }

    void conversions_followEdits()
    {
        // Counts kept per block must follow edits above, inside and below a pair.
        const QString apple = QString::fromUtf16(u"\U0001F34E");
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("a%1\nb\nc%1d\n").arg(apple));
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        glossmark.setDocument(&document);
        auto expected = [&](int p) {
            const QString text = document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
            return 2 * (p - QAsyncTreeSitterGlossmark::_supplementCountUpTo(text, p));
        };
        auto check = [&] {
            for (int p = 0; p < document.characterCount(); ++p)
                QCOMPARE(glossmark._qcharToSanitizedByte(p), expected(p));
        };
        check();
        QTextCursor cursor(&document);
        cursor.setPosition(0);
        cursor.insertText(apple + QStringLiteral("\n\n"));
        check();
        cursor.setPosition(document.characterCount() - 1);
        cursor.insertText(apple);
        check();
        cursor.setPosition(3);
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        check();
        document.undo();
        check();
    }

    void read_lineOfTwoCharacters()
    {
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("ab"));
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        QCOMPARE(glossmark.read(0, {0, 0}), QByteArray()); // unbound
        glossmark.setDocument(&document);
        QCOMPARE(glossmark.read(0, {0, 0}), QByteArray::fromHex("610062000a00"));
        QCOMPARE(glossmark.read(0, {0, 6}), QByteArray());
        QCOMPARE(glossmark.read(0, {1, 0}), QByteArray());
        QCOMPARE(glossmark.read(0, {-1, 0}), QByteArray());
    }

    // --- After edits: what a fresh highlight shows ---

    void mends_rowsWhoseSyntaxChangedAreRecoloured()
    {
        Highlighted h(QStringLiteral("a = 1\nb = 2\nc = 3\nd = 4\ne = 5"));
        replace(h.document, h.block(1).position(), 0, QStringLiteral("s = \"\"\"\n"));
        settle(h.glossmark);
        replace(h.document, h.block(4).position() + 5, 0, QStringLiteral("\"\"\""));
        settle(h.glossmark);
        const QString string = hex(Q_CODE_LIGHT.stringColor());
        for (int row = 2; row <= 4; ++row)
            QCOMPARE(colourAt(h.document, row, 0), string);
        QCOMPARE(colourOf(h.document, 5, QStringLiteral("5")), hex(Q_CODE_LIGHT.numberColor()));
        QCOMPARE(differenceFromFresh(h.document), QString());
    }

    // The removed text tells where the edit ended before it.
    void mends_removalBeforeASupplementaryCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("length");
        QTest::newRow("a row above") << QString::fromUtf16(
            u"# c\U0001F34E\ndef f(a):\n    return '\U0001F34E' + a\n")
                                     << 2 << 3;
        QTest::newRow("within the row") << QString::fromUtf16(u"t = len('\U0001F34E\U0001F34E')\n") << 7 << 2;
    }

    void mends_removalBeforeASupplementaryCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, length);
        Highlighted h(text);
        replace(h.document, from, length, QString());
        settle(h.glossmark);
        if (QTest::currentDataTag() == QByteArray("a row above")) {
            QCOMPARE(rangeOf(h.document, 2, hex(Q_CODE_LIGHT.stringColor())), std::make_pair(11, 4));
            QCOMPARE(colourAt(h.document, 2, 16), hex(Q_CODE_LIGHT.normalColor()));
            QCOMPARE(h.block(2).text().mid(16, 1), QStringLiteral("+"));
        }
        // rehighlight() reuses the tree: a wrong tree would survive it.
        h.glossmark.rehighlight();
        settle(h.glossmark);
        QCOMPARE(differenceFromFresh(h.document), QString());
    }

    void mends_keywordLikeNamesKeepTheirColour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::newRow("print") << "f(\nprint(x)\n"
                               << "print";
        QTest::newRow("exec") << "f(\nexec(x)\n"
                              << "exec";
        QTest::newRow("match") << "f(\nmatch(x)\n"
                               << "match";
    }

    void mends_keywordLikeNamesKeepTheirColour()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        Highlighted h(text);
        replace(h.document, h.block(1).position() + int(word.size()), 0, QStringLiteral("\n"));
        settle(h.glossmark);
        QCOMPARE(differenceFromFresh(h.document), QString());
    }

    // Edits announced while the editor's edit block is still open.
    void mends_editsInsideAnEditBlock_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("edit");
        QTest::newRow("tab") << "x = 1\ny = 'a'\n"
                             << "tab";
        QTest::newRow("shift+tab") << "if a:\n    x = 1\n    y = 'a'\n"
                                   << "backtab";
        QTest::newRow("tab over two rows") << "x = 1\ny = 'a'\nz = 2\n"
                                           << "tab rows";
        QTest::newRow("replace all") << "x = 1\nxx = 'x'\nprint(x, x)\n"
                                     << "replace";
        QTest::newRow("replace all across rows") << "x = 1\nxx = 'x'\nprint(x, x)\n"
                                                 << "replace rows";
    }

    void mends_editsInsideAnEditBlock()
    {
        QFETCH(QString, text);
        QFETCH(QString, edit);
        auto editor = scrivanetesting::editorWith(text);
        QTextDocumentEx *document = editor->document();
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        glossmark.setDocument(document);
        glossmark.rehighlight();
        settle(glossmark);
        if (edit == u"tab") {
            QTest::keyClick(editor.get(), Qt::Key_Tab);
            QCOMPARE(document->firstBlock().text(), QStringLiteral("    x = 1"));
        } else if (edit == u"backtab") {
            QTextCursor cursor(document->findBlockByNumber(1));
            editor->setTextCursor(cursor);
            QTest::keyClick(editor.get(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(document->findBlockByNumber(1).text(), QStringLiteral("x = 1"));
        } else if (edit == u"tab rows") {
            QTextCursor cursor(document);
            cursor.setPosition(2);
            cursor.setPosition(document->findBlockByNumber(2).position() + 1, QTextCursor::KeepAnchor);
            editor->setTextCursor(cursor);
            QTest::keyClick(editor.get(), Qt::Key_Tab);
            QCOMPARE(document->findBlockByNumber(2).text(), QStringLiteral("    z = 2"));
        } else if (edit == u"replace") {
            editor->replaceTextAll(QStringLiteral("x"), QStringLiteral("value"), true, true, false);
            QCOMPARE(document->findBlockByNumber(2).text(), QStringLiteral("print(value, value)"));
        } else {
            editor->replaceTextAll(QStringLiteral("x"), QStringLiteral("(\n\U0001F34E)"), true, true, false);
        }
        settle(glossmark);
        QCOMPARE(differenceFromFresh(*document), QString());
    }

    void replacedRows_endAsAFreshHighlight_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("the same text") << QStringLiteral("reload");
        QTest::newRow("one word changed on the last row") << QStringLiteral("last word");
        QTest::newRow("CR LF") << QStringLiteral("crlf");
        QTest::newRow("one row more") << QStringLiteral("row more");
        QTest::newRow("rows pasted over, one word changed") << QStringLiteral("paste");
        QTest::newRow("undo of rows pasted over") << QStringLiteral("undo paste");
        QTest::newRow("undo of the same rows pasted over") << QStringLiteral("undo same");
        QTest::newRow("the same text inside an edit block") << QStringLiteral("edit block");
    }

    // Qt makes new blocks for the rows an edit replaces, without their colours,
    // also where the text comes back as it was; a large change that keeps the rows
    // is parsed again only where its rows differ, and an undo is announced only
    // where the text differs.
    void replacedRows_endAsAFreshHighlight()
    {
        QFETCH(QString, edit);
        // Enough rows for a change of all of them to be edited row by row.
        const QString text = ordinaryModule(1000);
        auto editor = scrivanetesting::editorWith(text);
        QTextDocumentEx *document = editor->document();
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        document->setGlossmark(&glossmark);
        highlightWhole(glossmark, document);
        const auto selectRows = [&](int first, int last) {
            QPenpoint rows = editor->textCursor();
            rows.setPosition(document->findBlockByNumber(first).position());
            const QTextBlock end = document->findBlockByNumber(last);
            rows.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
            return rows;
        };
        const auto withWordChanged = [](QString rows, const QString &word) {
            return rows.replace(rows.lastIndexOf(word), word.size(), QStringLiteral("volume"));
        };
        if (edit == u"reload") {
            editor->setPlainText(text);
        } else if (edit == u"last word") {
            editor->setPlainText(withWordChanged(text, QStringLiteral("args")));
            QVERIFY(document->lastBlock().text().contains(u"volume"));
        } else if (edit == u"crlf") {
            editor->setPlainText(QString(text).replace(u'\n', QStringLiteral("\r\n")));
        } else if (edit == u"row more") {
            editor->setPlainText(text + QStringLiteral("\nprint(1)"));
        } else if (edit == u"paste") {
            QPenpoint rows = selectRows(1, document->blockCount() - 2);
            const QString pasted = rows.selectedText();
            editor->replaceSelectedText(withWordChanged(pasted, QStringLiteral("size")), rows);
        } else if (edit == u"undo paste" || edit == u"undo same") {
            QPenpoint rows = selectRows(10, 30);
            const QString pasted = rows.selectedText();
            editor->replaceSelectedText(
                edit == u"undo same" ? pasted : withWordChanged(pasted, QStringLiteral("size")), rows);
            settle(glossmark);
            editor->undo();
            QCOMPARE(document->rawPlainText(), text);
        } else {
            QTextCursor step(document);
            step.beginEditBlock();
            QPenpoint all = selectRows(0, document->blockCount() - 1);
            editor->replaceSelectedText(text, all);
            step.endEditBlock();
        }
        settle(glossmark);
        QCOMPARE(differenceFromFresh(*document), QString());
    }

    void pastesAndReloads_endAsAFreshHighlight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("steps");
        const auto steps = [](const char *all) { return QString::fromLatin1(all).split(u','); };
        const QString module = ordinaryModule(100);
        QTest::newRow("the same text over a row") << module << steps("copy row,paste,undo,redo");
        QTest::newRow("the same text over a word") << module << steps("copy word,paste,undo,redo");
        QTest::newRow("the same text over everything") << module << steps("copy all,paste,undo,redo");
        // Qt joins the rows the undo removes into the empty row's block.
        QTest::newRow("rows pasted on an empty row")
            << module << steps("copy rows,to an empty row,paste,undo,redo");
        // The text ends in an open string: the rows of the copy after it are string.
        // The undo is found at the end, where the text repeats.
        QTest::newRow("everything pasted before itself") << QStringLiteral("y = 2\nz = 3\nw = 4\nx = '''")
                                                         << steps("copy all,to the start,paste,undo,redo");
        // Below and above the size of a reload that is followed row by row.
        QTest::newRow("an empty paste, the same text reloaded") << module << steps("empty paste,reload");
        QTest::newRow("an empty paste, a changed text reloaded")
            << module << steps("empty paste,reload changed");
        const QString longModule = ordinaryModule(900);
        QTest::newRow("an empty paste, the same long text reloaded")
            << longModule << steps("empty paste,reload");
        QTest::newRow("an empty paste, a changed long text reloaded")
            << longModule << steps("empty paste,reload changed");
    }

    // What the user pastes, undoes, redoes or reloads leaves every row coloured as a
    // fresh highlight would, also where the text comes back as it was.
    void pastesAndReloads_endAsAFreshHighlight()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, steps);
        auto editor = scrivanetesting::editorWith(text);
        QTextDocumentEx *document = editor->document();
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        document->setGlossmark(&glossmark);
        highlightWhole(glossmark, document);
        // A row of many colours, where the module has one.
        const QTextBlock row
            = document->findBlock(std::max(0, int(text.indexOf(QStringLiteral("return self.size")))));
        QVERIFY(highlightedBlocks(*document) > 0);
        for (const QString &step : steps) {
            QPenpoint cursor = editor->textCursor();
            if (step == u"copy row") {
                cursor.setPosition(row.position());
                cursor.setPosition(row.position() + row.length() - 1, QTextCursor::KeepAnchor);
            } else if (step == u"copy word") {
                cursor.setPosition(row.position() + int(row.text().indexOf(u"self")));
                cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
            } else if (step == u"copy all") {
                cursor.select(QTextCursor::Document);
            } else if (step == u"copy rows") {
                cursor.setPosition(row.position());
                cursor.setPosition(document->findBlockByNumber(row.blockNumber() + 3).position(),
                                   QTextCursor::KeepAnchor);
            }
            if (step.startsWith(u"to ")) {
                QTextBlock empty = row;
                while (empty.length() > 1)
                    empty = empty.next();
                cursor.setPosition(step == u"to the start" ? 0 : empty.position());
                editor->setTextCursor(cursor);
                continue;
            }
            if (step.startsWith(u"copy")) {
                editor->setTextCursor(cursor);
                editor->copy();
                continue;
            }
            if (step == u"paste") {
                editor->paste();
            } else if (step == u"empty paste") {
                QGuiApplication::clipboard()->clear();
                editor->paste();
            } else if (step == u"undo") {
                editor->undo();
            } else if (step == u"redo") {
                editor->redo();
            } else {
                editor->setPlainText(step == u"reload" ? text
                                                       : QString(text).replace(QStringLiteral("area"),
                                                                               QStringLiteral("volume")));
            }
            settle(glossmark);
            const QString difference = differenceFromFresh(*document);
            QVERIFY2(difference.isEmpty(), qPrintable(step + QStringLiteral(": ") + difference));
        }
    }

    // The highlighter records each replacement and parses once the edit block has
    // closed; meanwhile no former range of a replaced row may split a pair.
    void replaceAll_endsAsAFreshHighlightInOneUndoStep()
    {
        // Enough rows for the undo to be one large change that keeps the rows.
        const QString text = lines(2000, QStringLiteral("(1) + f(x)"));
        auto editor = scrivanetesting::editorWith(text);
        QTextDocumentEx *document = editor->document();
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        highlightWhole(glossmark, document);
        int undoSteps = 0;
        connect(document, &QTextDocument::undoCommandAdded, this, [&undoSteps] { ++undoSteps; });

        editor->replaceTextAll(QStringLiteral("("), QString::fromUtf16(u"\U0001F600("), true, false, false);
        QCOMPARE(undoSteps, 1);
        QVERIFY(glossmark.isRunning());
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QString row = block.text();
            for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
                for (const int at : {range.start, range.start + range.length})
                    QVERIFY2(at <= 0 || at >= row.size() || !row.at(at).isLowSurrogate(),
                             qPrintable(QStringLiteral("row %1 at %2").arg(block.blockNumber()).arg(at)));
            }
        }
        settle(glossmark);
        QCOMPARE(differenceFromFresh(*document), QString());

        editor->undo();
        QCOMPARE(document->rawPlainText(), text);
        settle(glossmark);
        QCOMPARE(differenceFromFresh(*document), QString());
    }

    void replaceAll_announcesEveryOccurrenceInOrder()
    {
        auto editor = scrivanetesting::editorWith(QStringLiteral("a a\na\n"));
        QTextDocumentEx *document = editor->document();
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        glossmark.setDocument(document);
        glossmark.rehighlight();
        settle(glossmark);
        QStringList heard;
        connect(document, &QTextDocumentEx::textEditChanged, this, [&](const QTextEditChange &change) {
            heard << QStringLiteral("%1 %2 %3 %4")
                         .arg(change.startCharacter)
                         .arg(change.oldEndCharacter)
                         .arg(change.newEndCharacter)
                         .arg(glossmarktesting::visible(document->rawPlainText()));
        });
        editor->replaceTextAll(QStringLiteral("a"), QStringLiteral("bb"), false, true, false);
        QCOMPARE(heard,
                 QStringList({QStringLiteral("0 1 2 bb a\\na\\n"), QStringLiteral("3 4 5 bb bb\\na\\n"),
                              QStringLiteral("6 7 8 bb bb\\nbb\\n")}));
        settle(glossmark);
        QCOMPARE(differenceFromFresh(*document), QString());
    }

    void replaceAll_spreadOverALongDocument_data()
    {
        QTest::addColumn<QString>("with");
        QTest::newRow("renamed") << QStringLiteral("off");
        // The names' colours and their order in the nodes change.
        QTest::newRow("a constant") << QStringLiteral("OF");
        // The nodes of the occurrences change shape.
        QTest::newRow("called") << QStringLiteral("of()");
    }

    // Occurrences inside one large node and across many small ones, far apart,
    // past the rows where tree-sitter is asked what changed and in slices short
    // enough for the reparse to take many.
    void replaceAll_spreadOverALongDocument()
    {
        QFETCH(QString, with);
        QStringList rows {QStringLiteral("class Big:")};
        for (int i = 0; i < 150; ++i)
            rows << (i % 2 ? QStringLiteral("    a%1 = of + Name  # of").arg(i)
                           : QStringLiteral("    def m%1(self):\n        return [of, x]").arg(i));
        while (rows.size() < 20800)
            rows << QStringLiteral("value = compute(1) + other * 3");
        for (int i = 0; i < 40; ++i)
            rows
                << QStringLiteral("def f%1(a):\n    \"\"\"Doc of\n    it.\"\"\"\n    return a + of\n").arg(i);
        auto editor = scrivanetesting::editorWith(rows.join(u'\n'));
        QTextDocumentEx *document = editor->document();
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        highlightWhole(glossmark, document);
        glossmark._setSliceBudget(1);
        // A row far from every occurrence, its ranges taken away: only the nodes
        // around the occurrences are highlighted again, not every row between the
        // first and the last.
        QTextLayout *far = document->findBlockByNumber(10000).layout();
        const QList<QTextLayout::FormatRange> farRanges = far->formats();
        QVERIFY(!farRanges.isEmpty());
        far->clearFormats();

        editor->replaceTextAll(QStringLiteral("of"), with, true, true, false);
        settle(glossmark);
        QVERIFY(far->formats().isEmpty());
        far->setFormats(farRanges);
        QCOMPARE(differenceFromFresh(*document), QString());
    }

    void mends_insertionBetweenTheHalvesOfAPair()
    {
        const QString text = QString::fromUtf16(u"\U0001F4BB = 3\nx = '\U0001F600'\n");
        Highlighted h(text);
        // As the editing control announces a paste at a caret placed at 1.
        QTextCursor cursor(&h.document);
        cursor.setPosition(1);
        cursor.insertText(QStringLiteral("p\n"));
        emit h.document.textEditChanged(
            QTextEditChange(1, 1, 3, {0, 1}, {0, 1}, {1, 0}, QString(), QStringLiteral("p\n")));
        settle(h.glossmark);
        QCOMPARE(rangeOf(h.document, 2, hex(Q_CODE_LIGHT.stringColor())), std::make_pair(4, 4));
        QCOMPARE(differenceFromFresh(h.document), QString());
    }

    // Until the next slice recolours a row, the formats it held before an edit must
    // not cut a surrogate pair in two: the layout would offer a caret place between
    // the halves, and Delete there would leave a lone surrogate.
    void edits_staleFormatsNeverSplitAPair()
    {
        auto editor = scrivanetesting::editorWith(QStringLiteral("if x:\n    pass\n"));
        editor->resize(400, 300);
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        glossmark._setSliceBudget(0);
        editor->document()->setGlossmark(&glossmark);
        glossmark.setDocument(editor->document());
        glossmark.rehighlight();
        editor->show();
        settle(glossmark);
        QVERIFY(!editor->document()->firstBlock().layout()->formats().isEmpty());

        const QString emoji = QString::fromUtf16(u"\U0001F600");
        QPenpoint at = editor->textCursor();
        at.setPosition(0);
        editor->_control->insertText(QStringLiteral("a") + emoji, at);
        QVERIFY(glossmark.isRunning()); // the row still holds its former formats
        for (const QTextLayout::FormatRange &range : editor->document()->firstBlock().layout()->formats()) {
            QVERIFY2(range.start != 2 && range.start + range.length != 2,
                     qPrintable(QStringLiteral("a range %1+%2").arg(range.start).arg(range.length)));
        }

        // A click in the middle of the emoji, where the split put a caret place.
        const QRect before = editor->cursorRect(editor->textCursor(1));
        const QRect after = editor->cursorRect(editor->textCursor(3));
        const QPoint middle((before.center().x() + after.center().x()) / 2, before.center().y());
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
        QVERIFY(editor->QPlainTextEdit::textCursor().position() != 2);
        QTest::keyClick(editor.get(), Qt::Key_Delete);
        const QString text = editor->document()->rawPlainText();
        for (qsizetype i = 0; i < text.size(); ++i) {
            QVERIFY2(!text.at(i).isLowSurrogate() || (i > 0 && text.at(i - 1).isHighSurrogate()),
                     qPrintable(glossmarktesting::visible(text)));
            QVERIFY2(!text.at(i).isHighSurrogate()
                         || (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()),
                     qPrintable(glossmarktesting::visible(text)));
        }
        editor->document()->setGlossmark(nullptr);
    }

    // --- Parse slices and the rows in view ---

    void slices_budgetDecidesWhetherAParseIsSplit()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(3000, QStringLiteral("value = call('text', 1)  # note")));
        PythonGlossmark whole(Q_CODE_LIGHT);
        whole._setSliceBudget(0);
        whole.setDocument(&document);
        QVERIFY(!whole.isRunning()); // parsed inside setDocument
        whole.unsetDocument();

        PythonGlossmark sliced(Q_CODE_LIGHT);
        sliced._setSliceBudget(1);
        sliced.setDocument(&document);
        QVERIFY(sliced.isRunning()); // the ticks go on with the parse
        sliced.rehighlight();
        settle(sliced);
        QCOMPARE(differenceFromFresh(document), QString());
    }

    void view_isColouredBeforeALongParseEnds()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(3000, QStringLiteral("value = 'text'")));
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        glossmark._setSliceBudget(1);
        glossmark.setDocument(&document);
        glossmark._setRowsInView(1500, 1540);
        glossmark.rehighlight();
        const QString string = hex(Q_CODE_LIGHT.stringColor());
        QTimer *timer = glossmark.findChild<QTimer *>();
        bool viewFirst = false;
        connect(timer, &QTimer::timeout, this, [&] {
            if (colourOf(document, 1520, QStringLiteral("'")) == string
                && document.findBlockByNumber(2900).layout()->formats().isEmpty())
                viewFirst = true;
        });
        settle(glossmark);
        QVERIFY(viewFirst);
        QCOMPARE(differenceFromFresh(document), QString());
    }

    void view_isColouredFirstAfterAnEditThatReshapesEverything()
    {
        QStringList text;
        for (int i = 0; i < 3000; ++i)
            text << (i == 60 ? QStringLiteral("\"\"\"doc\"\"\"") : QStringLiteral("value = call(%1)").arg(i));
        Highlighted h(text.join(u'\n'));
        const auto farRanges = h.block(2900).layout()->formats();
        h.glossmark._setSliceBudget(1);
        h.glossmark._setRowsInView(0, 40);
        // The quotes open a string up to the one on row 61; the parse of the text
        // around the view already shows it.
        replace(h.document, 0, 0, QStringLiteral("\"\"\"\n"));
        const QString string = hex(Q_CODE_LIGHT.stringColor());
        QTimer *timer = h.glossmark.findChild<QTimer *>();
        bool viewFirst = false;
        connect(timer, &QTimer::timeout, this, [&] {
            if (colourAt(h.document, 20, 0) == string && h.block(2901).layout()->formats() == farRanges)
                viewFirst = true;
        });
        settle(h.glossmark);
        QVERIFY(viewFirst);
        QCOMPARE(differenceFromFresh(h.document), QString());
    }

    void view_isColouredFirstWhenAPassStartsAboveIt()
    {
        // The parse ends within its slice, and the pass goes down from the edit's
        // row: the rows in view, far below, take their colours in that same tick.
        Highlighted h(lines(299) + QStringLiteral("\n\"\"\""));
        h.glossmark._setRowsInView(200, 240);
        // Every row down to the quotes on the last one turns into a string.
        replace(h.document, 0, 0, QStringLiteral("\"\"\"\n"));
        QMetaObject::invokeMethod(h.glossmark.findChild<QTimer *>(), "timeout");
        const QString string = hex(Q_CODE_LIGHT.stringColor());
        QCOMPARE(colourAt(h.document, 220, 0), string);
        QVERIFY(colourAt(h.document, 100, 0) != string);
        settle(h.glossmark);
        QCOMPARE(differenceFromFresh(h.document), QString());
    }

    void view_theEditorTellsItsRows()
    {
        struct Told : PythonGlossmark
        {
            using PythonGlossmark::PythonGlossmark;
            void _setRowsInView(int first, int end) override
            {
                rows = {first, end};
                PythonGlossmark::_setRowsInView(first, end);
            }
            std::pair<int, int> rows {-1, -1};
        };
        auto editor = scrivanetesting::editorWith(lines(500));
        editor->resize(400, 300);
        Told glossmark(Q_CODE_LIGHT);
        editor->document()->setGlossmark(&glossmark);
        editor->show();
        editor->grab();
        QCOMPARE(glossmark.rows.first, 0);
        QVERIFY(glossmark.rows.second > 5 && glossmark.rows.second < 100);
        editor->verticalScrollBar()->setValue(200);
        editor->grab();
        QCOMPARE(glossmark.rows.first, 200);
        editor->document()->setGlossmark(nullptr);
    }

    // A shown editor, with a highlighter bound as a host binds it: the rows a pass
    // recolours out of view repaint nothing (each repainted the whole view, one
    // row per tick), the rows in view take their colours first, also right after a
    // jump, and every colour ends as a fresh highlight's.
    void view_shownEditorColoursTheViewFirstAndRepaintsLittle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("jump");
        const QString string = QStringLiteral("HELP = \"\"\"\n")
            + lines(1998, QStringLiteral("a line of help text: SELECT name FROM widgets;"))
            + QStringLiteral("\n\"\"\"");
        QTest::newRow("string of 2,000 rows, view at the top") << string << false;
        QTest::newRow("string of 2,000 rows, jump to the end") << string << true;
        QTest::newRow("module of 1,000 rows, view at the top") << ordinaryModule(1000) << false;
        QTest::newRow("module of 1,000 rows, jump to the end") << ordinaryModule(1000) << true;
    }

    void view_shownEditorColoursTheViewFirstAndRepaintsLittle()
    {
        QFETCH(QString, text);
        QFETCH(bool, jump);
        Highlighted fresh(text);
        QScrivane editor;
        editor.resize(500, 400);
        editor.setPlainText(text);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        // The parse ends inside setDocument, and the ticks after the first take one
        // row each (the rows in view aside): nothing depends on the machine's speed.
        glossmark._setSliceBudget(0);
        editor.document()->setGlossmark(&glossmark);
        const auto done = qScopeGuard([&] { editor.document()->setGlossmark(nullptr); });
        QCoreApplication::processEvents();
        PaintCounter counter(editor.viewport());
        glossmark.setDocument(editor.document());
        glossmark.rehighlight();
        // The ticks are run here, the event loop (and so the timer) only later.
        QTimer *timer = glossmark.findChild<QTimer *>();
        const auto tick = [timer] { QMetaObject::invokeMethod(timer, "timeout"); };
        const auto viewDifference = [&] {
            const auto [first, last] = editor.visibleBlocksRange().value_or(std::pair {0, -1});
            for (int row = first; row <= last; ++row) {
                const QTextBlock mine = editor.document()->findBlockByNumber(row);
                if (mine.layout()->formats() != fresh.block(row).layout()->formats()
                    || mine.userState() != fresh.block(row).userState())
                    return QStringLiteral("row %1 of %2..%3").arg(row).arg(first).arg(last);
            }
            return QString();
        };
        tick();
        tick();
        if (jump) {
            editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
            QVERIFY(editor.firstVisibleBlock().blockNumber() > 900);
            QVERIFY(!viewDifference().isEmpty());
        }
        tick();
        QCOMPARE(viewDifference(), QString());
        QVERIFY(glossmark.isRunning());
        QVERIFY(testlimits::runUntil([&] { return !glossmark.isRunning() || counter.paints > 20; }));
        QCoreApplication::processEvents();
        QVERIFY2(counter.paints <= 4, qPrintable(QStringLiteral("%1 paints").arg(counter.paints)));
        settle(glossmark);
        QCOMPARE(differenceFromFresh(*editor.document()), QString());
    }

    // --- Slices ---

    void ticks_wholeDocument_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QList<int>>("highlightedAfterTick");
        QList<int> long250 {100};
        for (int i = 101; i <= 250; ++i)
            long250 << i;
        long250 << 250; // the tick that stops the timer
        QTest::newRow("250 blocks") << 250 << long250;
        QTest::newRow("40 blocks") << 40 << QList<int> {40, 40};
    }

    void ticks_wholeDocument()
    {
        QFETCH(int, blocks);
        QFETCH(QList<int>, highlightedAfterTick);
        QTextDocumentEx document;
        document.setPlainText(lines(blocks));
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        glossmark._setSliceBudget(0);
        glossmark.setDocument(&document);
        QCOMPARE(highlightedBlocks(document), 0); // binding highlights nothing
        // A parse that outlasts its slice (a slow or busy machine) goes on from the
        // timer, and the pass then works for a share of time per tick: how many blocks
        // a tick does follows the clock. Blocks per tick are known only without that.
        const bool parsedAtOnce = !glossmark.isRunning();
        QTimer *timer = glossmark.findChild<QTimer *>();
        QVERIFY(timer);
        QList<int> afterTick;
        QList<bool> runningAfterTick;
        connect(timer, &QTimer::timeout, this, [&] {
            afterTick << highlightedBlocks(document);
            runningAfterTick << glossmark.isRunning();
        });
        glossmark.rehighlight();
        settle(glossmark);
        if (parsedAtOnce) {
            QCOMPARE(afterTick, highlightedAfterTick);
        } else {
            // The parse's ticks highlight nothing; the first tick that highlights does
            // the first batch at least, and the count only grows, up to every block.
            QVERIFY(std::is_sorted(afterTick.cbegin(), afterTick.cend()));
            const auto first
                = std::find_if(afterTick.cbegin(), afterTick.cend(), [](int n) { return n > 0; });
            QVERIFY(first != afterTick.cend());
            QVERIFY(*first >= highlightedAfterTick.first());
            QCOMPARE(afterTick.last(), blocks);
        }
        QVERIFY(!runningAfterTick.last());
        QVERIFY(runningAfterTick.at(runningAfterTick.size() - 2));
    }

    void ticks_layoutHearsOfEveryTicksRows()
    {
        // Rows out of view are told to the layout together, but before the tick ends:
        // the view must not wait for a later tick to learn of them.
        QTextDocumentEx document;
        document.setPlainText(lines(600));
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        glossmark.setDocument(&document);
        settle(glossmark);
        QTimer *timer = glossmark.findChild<QTimer *>();
        QVERIFY(timer);
        int told = 0;
        connect(document.documentLayout(), &QAbstractTextDocumentLayout::update, this, [&] { ++told; });
        int coloured = 0;
        int silentTicks = 0;
        connect(timer, &QTimer::timeout, this, [&] {
            const int now = highlightedBlocks(document);
            if (now > coloured && told == 0)
                ++silentTicks;
            coloured = now;
            told = 0;
        });
        glossmark.rehighlight();
        settle(glossmark);
        QCOMPARE(coloured, 600);
        QCOMPARE(silentTicks, 0);
    }

    void ticks_editWhileIdlePullsInChangedBlocks()
    {
        Highlighted h(lines(20));
        // Blocks 7 and 8 lost their formats: each pulls in the one after it.
        for (int row : {7, 8}) {
            h.block(row).layout()->setFormats({});
            QTextBlock(h.block(row)).setUserState(-1);
        }
        h.glossmark.setPerfTracing(true);
        const int from = h.block(5).position();
        const int to = h.block(7).position() + 5;
        emit h.document.textEditChanged(QTextEditChange(from, to, to, {5, 0}, {7, 5}, {7, 5}, {}, {}));
        QVERIFY(h.glossmark.isRunning());
        settle(h.glossmark);
        QCOMPARE(traced(h.glossmark), (QList<int> {5, 6, 7, 8, 9}));
        QVERIFY(h.block(8).userState() != -1);
    }

    void ticks_rowsInViewColouredAheadPullInTheirNextRow()
    {
        // As above, with the rows in view coloured ahead of the pass: the pass,
        // reaching row 7 again, finds it unchanged, so row 8 is pulled in when row 7
        // is coloured ahead.
        Highlighted h(lines(20));
        for (int row : {7, 8}) {
            h.block(row).layout()->setFormats({});
            QTextBlock(h.block(row)).setUserState(-1);
        }
        const int from = h.block(5).position();
        const int to = h.block(7).position() + 5;
        emit h.document.textEditChanged(QTextEditChange(from, to, to, {5, 0}, {7, 5}, {7, 5}, {}, {}));
        h.glossmark._setRowsInView(0, 20);
        settle(h.glossmark);
        QVERIFY(h.block(8).userState() != -1);
        QCOMPARE(differenceFromFresh(h.document), QString());
    }

    void ticks_editOfAllBlocksIsAWholePass()
    {
        Highlighted h(lines(3));
        for (QTextBlock b = h.document.begin(); b.isValid(); b = b.next())
            b.setUserState(-1);
        QTimer *timer = h.glossmark.findChild<QTimer *>();
        QList<int> afterTick;
        connect(timer, &QTimer::timeout, this, [&] { afterTick << highlightedBlocks(h.document); });
        emit h.document.textEditChanged(QTextEditChange(0, 5, 5, {0, 0}, {2, 5}, {2, 5}, {}, {}));
        settle(h.glossmark);
        QCOMPARE(afterTick.first(), 3);
    }

    void ticks_editWhileRunningWidensTheRange()
    {
        Highlighted h(lines(50));
        h.glossmark.setPerfTracing(true);
        auto change = [&](int firstRow, int lastRow) {
            const int from = h.block(firstRow).position();
            const int to = h.block(lastRow).position() + 5;
            return QTextEditChange(from, to, to, {firstRow, 0}, {lastRow, 5}, {lastRow, 5}, {}, {});
        };
        emit h.document.textEditChanged(change(30, 39));
        emit h.document.textEditChanged(change(10, 12));
        settle(h.glossmark);
        QList<int> expected;
        for (int i = 10; i <= 39; ++i)
            expected << i;
        QCOMPARE(traced(h.glossmark), expected);
    }

    void ticks_deletionWhileRunningClampsToTheBlockCount()
    {
        Highlighted h(lines(40));
        h.glossmark.setPerfTracing(true);
        const int from30 = h.block(30).position();
        const int to39 = h.block(39).position() + 5;
        emit h.document.textEditChanged(
            QTextEditChange(from30, to39, to39, {30, 0}, {39, 5}, {39, 5}, {}, {}));
        // Rows 21 to 25 go: 35 blocks are left.
        replace(h.document, h.block(20).position() + 5,
                h.block(25).position() + 5 - (h.block(20).position() + 5), QString());
        QCOMPARE(h.document.blockCount(), 35);
        settle(h.glossmark);
        QList<int> expected;
        for (int i = 20; i <= 34; ++i)
            expected << i;
        QCOMPARE(traced(h.glossmark), expected);
    }

    void cancel_stopsAndAnEditHighlightsOnlyItsRows()
    {
        Highlighted h(lines(150));
        h.glossmark.rehighlight();
        QVERIFY(h.glossmark.isRunning());
        h.glossmark.cancel();
        QVERIFY(!h.glossmark.isRunning());
        h.glossmark.setPerfTracing(true);
        replace(h.document, h.block(140).position(), 1, QStringLiteral("y"));
        settle(h.glossmark);
        QCOMPARE(traced(h.glossmark), QList<int> {140});
    }

    void setScheme_stopsThePassAndKeepsColours()
    {
        Highlighted h(lines(150, QStringLiteral("x = 'text'")));
        const QString light = colourOf(h.document, 0, QStringLiteral("'"));
        QCOMPARE(light, hex(Q_CODE_LIGHT.stringColor()));
        h.glossmark.rehighlight();
        h.glossmark.setScheme(Q_CODE_DARK);
        QVERIFY(!h.glossmark.isRunning());
        QCOMPARE(h.glossmark.scheme(), Q_CODE_DARK);
        QCOMPARE(std::get<QColor>(h.glossmark.tokenFormats().value(QStringLiteral("string"))).name(),
                 hex(Q_CODE_DARK.stringColor()));
        QCOMPARE(h.glossmark.tokenPriority().value(QStringLiteral("string")), 90);
        QCOMPARE(colourOf(h.document, 0, QStringLiteral("'")), light); // until the next pass
        h.glossmark.rehighlight();
        settle(h.glossmark);
        QCOMPARE(colourOf(h.document, 0, QStringLiteral("'")), hex(Q_CODE_DARK.stringColor()));
    }

    void setScheme_callsTheHookForAnEqualScheme()
    {
        CustomGlossmark glossmark(QStringLiteral("(identifier) @n"), {}, {});
        glossmark.setScheme(Q_CODE_LIGHT);
        glossmark.setScheme(Q_CODE_LIGHT);
        QCOMPARE(glossmark.schemeChanges, 2);
    }

    void perfTracing_switch()
    {
        Highlighted h(lines(3));
        PacemeterPtr tracer = h.glossmark.pacemeter();
        QVERIFY(!h.glossmark.isPerfTracing());
        h.glossmark.setPerfTracing(true);
        h.glossmark.rehighlight();
        settle(h.glossmark);
        QCOMPARE(traced(h.glossmark), (QList<int> {0, 1, 2}));
        h.glossmark.setPerfTracing(true);
        QCOMPARE(traced(h.glossmark).size(), 3);
        h.glossmark.setPerfTracing(false);
        QVERIFY(traced(h.glossmark).isEmpty());
        h.glossmark.setPerfTracing(false);
        QCOMPARE(h.glossmark.pacemeter(), tracer);
    }

    // --- Binding ---

    void binding_needsADocument()
    {
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        QVERIFY_THROWS_EXCEPTION(RuntimeError, glossmark.rehighlight());
        QVERIFY_THROWS_EXCEPTION(RuntimeError, glossmark.unsetDocument());
        QVERIFY_THROWS_EXCEPTION(RuntimeError, glossmark.updateFoldRegions());
        QVERIFY_THROWS_EXCEPTION(TypeError, glossmark.setDocument(nullptr));
        QTextDocumentEx document;
        glossmark.setDocument(&document);
        QCOMPARE(glossmark.document(), &document);
        glossmark.unsetDocument();
        QCOMPARE(glossmark.document(), nullptr);
    }

    void binding_aSecondDocumentReplacesTheFirst()
    {
        QTextDocumentEx first;
        first.setPlainText(lines(5));
        QTextDocumentEx second;
        second.setPlainText(QStringLiteral("def f():\n    return 1\n"));
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        glossmark.setDocument(&first);
        glossmark.setDocument(&second);
        replace(first, 0, 1, QStringLiteral("yy"));
        QVERIFY(!glossmark.isRunning()); // the first one is no longer followed
        glossmark.rehighlight();
        settle(glossmark);
        QCOMPARE(colourOf(second, 0, QStringLiteral("def")), hex(Q_CODE_LIGHT.keywordColor()));
        replace(second, second.findBlockByNumber(1).position() + 11, 1, QStringLiteral("'s'"));
        settle(glossmark);
        QCOMPARE(colourOf(second, 1, QStringLiteral("'s'")), hex(Q_CODE_LIGHT.stringColor()));
    }

    void binding_unsetKeepsFormats()
    {
        Highlighted h(QStringLiteral("x = 'a'\n"));
        h.glossmark.unsetDocument();
        QCOMPARE(colourOf(h.document, 0, QStringLiteral("'a'")), hex(Q_CODE_LIGHT.stringColor()));
        replace(h.document, 0, 1, QStringLiteral("y"));
        QVERIFY(!h.glossmark.isRunning());
    }

    // --- Following edits ---

    void edits_areReparsedIncrementally()
    {
        Highlighted h(QStringLiteral("def f():\n    x = 1\n    return x\ny = '''end'''\n"));
        const QTextBlock row = h.block(1);
        replace(h.document, row.position() + 8, 1, QStringLiteral("'one'"));
        settle(h.glossmark);
        QCOMPARE(colourOf(h.document, 1, QStringLiteral("'one'")), hex(Q_CODE_LIGHT.stringColor()));
        // An opened string carries over the rows after it while they change.
        replace(h.document, h.block(1).position() + 8, 0, QStringLiteral("'''"));
        settle(h.glossmark);
        QCOMPARE(colourOf(h.document, 2, QStringLiteral("return")), hex(Q_CODE_LIGHT.stringColor()));
        {
            auto announce = QTextDocumentEx::recordDocumentForContentsChangeComparison(&h.document);
            h.document.undo();
        }
        settle(h.glossmark);
        QCOMPARE(colourOf(h.document, 2, QStringLiteral("return")), hex(Q_CODE_LIGHT.keywordColor()));
    }

    void edits_ofALargeDocumentCatchUp()
    {
        // Large enough to need parse slices on most machines; the outcome is the
        // same whether or not it does.
        QStringList text;
        for (int i = 0; i < 12000; ++i)
            text << QStringLiteral("def function_%1(argument):\n    return \"\U0001F34E\u00e9?\" if argument "
                                   "else %1  # note\n")
                        .arg(i);
        QTextDocumentEx document;
        document.setPlainText(text.join(QString()));
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        // Edits while the first parse may still run, then while highlighting runs.
        replace(document, document.findBlockByNumber(2).position(), 0, QStringLiteral("# "));
        replace(document, document.findBlockByNumber(20001).position() + 11, 0, QStringLiteral("'s' + "));
        settle(glossmark);
        QCOMPARE(colourOf(document, 2, QStringLiteral("def")), hex(Q_CODE_LIGHT.commentColor()));
        QCOMPARE(colourOf(document, 20001, QStringLiteral("'s'")), hex(Q_CODE_LIGHT.stringColor()));
        QCOMPARE(colourOf(document, 20001, QStringLiteral("# note")), hex(Q_CODE_LIGHT.commentColor()));
        for (const int row : {3, 20001, 23999}) {
            QCOMPARE(colourOf(document, row, QStringLiteral("return")), hex(Q_CODE_LIGHT.keywordColor()));
            QCOMPARE(colourOf(document, row, QStringLiteral(" if ")), QString()); // the space before
            QCOMPARE(colourOf(document, row, QStringLiteral("if ")), hex(Q_CODE_LIGHT.keywordColor()));
            QCOMPARE(colourOf(document, row, QStringLiteral("?\"")), hex(Q_CODE_LIGHT.stringColor()));
            const QTextBlock block = document.findBlockByNumber(row);
            QCOMPARE(colourAt(document, row, int(block.text().size()) - 1), hex(Q_CODE_LIGHT.commentColor()));
        }
    }

    void edits_ofALongReparseRecolourTheReshapedRows()
    {
        // Past the rows where tree-sitter is asked what changed, in slices so
        // short that every reparse takes many.
        Highlighted h(lines(21000, QStringLiteral("value = compute(1) + other * 3")));
        h.glossmark._setSliceBudget(1);
        h.glossmark.setPerfTracing(true);
        const auto edit = [&](int row, const QString &inserted) {
            h.glossmark.pacemeter()->clear();
            replace(h.document, h.block(row).position(), 0, inserted);
            settle(h.glossmark);
            return traced(h.glossmark).size();
        };
        // A name changes: the rows after it parse as before.
        const qsizetype renamed = edit(10400, QStringLiteral("x"));
        QCOMPARE(differenceFromFresh(h.document), QString());
        QVERIFY2(renamed <= 20, qPrintable(QString::number(renamed)));
        // A string opens: every row after it changes.
        edit(40, QStringLiteral("s = '''"));
        QCOMPARE(differenceFromFresh(h.document), QString());
        // It closes twenty rows on: the rows above the edit change too, and those
        // after it come back.
        edit(60, QStringLiteral("'''"));
        QCOMPARE(differenceFromFresh(h.document), QString());
        // Two edits before one reparse, neither adding rows: a string opened and
        // closed further on.
        replace(h.document, h.block(200).position(), 0, QStringLiteral("t = '''"));
        replace(h.document, h.block(230).position(), 0, QStringLiteral("'''"));
        settle(h.glossmark);
        QCOMPARE(differenceFromFresh(h.document), QString());
        // The later one adds a row above the earlier one on the same row.
        replace(h.document, h.block(300).position() + 5, 0, QStringLiteral("'''"));
        replace(h.document, h.block(300).position(), 0, QStringLiteral("y = 1\n"));
        settle(h.glossmark);
        QCOMPARE(differenceFromFresh(h.document), QString());
    }

    void edits_reachingFarInALongDocumentEndAsAFreshHighlight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<bool>("ticksBetween");
        const QString quotes = QStringLiteral("\"\"\"");
        const QString quoting = moduleQuotingQuotes();
        // One parse at once, and slices so short that the worker ends every parse.
        for (const qint64 budget : {0, 1}) {
            // The statements the docstring takes in are compared around the edit,
            // or, when there are too many, by the worker.
            for (const int closingRow : {150, 5000}) {
                const QString open = moduleWithAnOpenDocstring(closingRow);
                QTest::addRow("a docstring closed %d rows below its start, budget %lld", closingRow, budget)
                    << open << Edits {{closingRow, 0, quotes}} << budget << false;
                QTest::addRow("a docstring closed %d rows below its start and opened again, budget %lld",
                              closingRow, budget)
                    << open << Edits {{closingRow, 0, quotes}, {closingRow, 3, QString()}} << budget << false;
            }
            QTest::addRow("a triple quote typed at the top, budget %lld", budget)
                << quoting << Edits {{0, 0, quotes}} << budget << false;
            QTest::addRow("a triple quote typed at the top and removed, budget %lld", budget)
                << quoting << Edits {{0, 0, quotes}, {0, 3, QString()}} << budget << false;
        }
        // Rows above go while the worker still looks for the rows that the reparse
        // changed: they are recoloured where they went.
        QTest::newRow("rows removed above before the changed rows are known")
            << QStringLiteral("\n\n\n") + moduleWithAnOpenDocstring(5000)
            << Edits {{5003, 0, quotes}, {0, 3, QString()}} << qint64(0) << true;
    }

    // Past the rows where a reparse asks tree-sitter at once which rows it
    // changed: an edit that changes the syntax of rows far from it, above it or
    // below rows whose colours stay the same, ends as a fresh highlight would,
    // however the slices fall.
    void edits_reachingFarInALongDocumentEndAsAFreshHighlight()
    {
        QFETCH(QString, text);
        QFETCH(Edits, edits);
        QFETCH(qint64, budget);
        QFETCH(bool, ticksBetween);
        Highlighted h(text);
        QVERIFY(h.document.blockCount() > 20000);
        h.glossmark._setSliceBudget(budget);
        QTimer *timer = h.glossmark.findChild<QTimer *>();
        for (qsizetype i = 0; i < edits.size(); ++i) {
            const auto &[row, removed, inserted] = edits.at(i);
            replace(h.document, h.block(row).position(), removed, inserted);
            if (ticksBetween && i + 1 < edits.size()) {
                // The pass runs out, but not the event loop, which brings what the
                // highlighter's thread finds.
                for (int tick = 0; tick < 100000 && timer->isActive(); ++tick)
                    QMetaObject::invokeMethod(timer, "timeout");
            } else {
                settle(h.glossmark);
            }
        }
        QCOMPARE(differenceFromFresh(h.document), QString());
    }

    void edits_endAsAFreshHighlightWould()
    {
        // Line counts change, pairs come and go: what is kept per block must follow.
        const QString apple = QString::fromUtf16(u"\U0001F34E");
        Highlighted h(
            QStringLiteral("import os\n\n\ndef first(a, b):\n    total = a + b  # sum\n    return total\n\n\n"
                           "class Second:\n    def method(self):\n        return 'text'\n"));
        auto at = [&](int row, int col) { return h.block(row).position() + col; };
        replace(h.document, at(4, 4), 0, QStringLiteral("count = 0\n    "));
        replace(h.document, at(1, 0), 0, QStringLiteral("x = '%1'\ny = 2\n").arg(apple));
        replace(h.document, at(0, 7), 2, QStringLiteral("sys"));
        replace(h.document, at(3, 0), h.block(4).position() - at(3, 0), QString());
        replace(h.document, at(9, 8), 0, QStringLiteral("# %1 note\n    ").arg(apple));
        replace(h.document, at(12, 15), 6, QStringLiteral("None if self else %1").arg(3));
        {
            auto announce = QTextDocumentEx::recordDocumentForContentsChangeComparison(&h.document);
            h.document.undo();
        }
        settle(h.glossmark);

        Highlighted fresh(h.document.toPlainText());
        QCOMPARE(h.document.blockCount(), fresh.document.blockCount());
        for (int row = 0; row < h.document.blockCount(); ++row) {
            QCOMPARE(h.block(row).text(), fresh.block(row).text());
            QCOMPARE(h.block(row).layout()->formats(), fresh.block(row).layout()->formats());
            QCOMPARE(h.block(row).userState(), fresh.block(row).userState());
        }
    }

    void edits_reorderTheNamesOfTheRowsAfterThemInTheirNode_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("inView");
        // The list's first number comes or goes: the names of every row after it
        // take another order.
        QTest::newRow("a number comes first") << QStringLiteral("of") << QStringLiteral("1") << false;
        QTest::newRow("the first number goes") << QStringLiteral("1") << QStringLiteral("of") << false;
        // The same names lead: the rows after keep their order.
        QTest::newRow("the names stay") << QStringLiteral("of") << QStringLiteral("off") << false;
        // The row is coloured with the view, ahead of the pass, while the parse
        // takes slices.
        QTest::newRow("in view") << QStringLiteral("of") << QStringLiteral("1") << true;
    }

    // A list longer than the rows looked at around an edit, whose rows all take the
    // order of its capture names.
    void edits_reorderTheNamesOfTheRowsAfterThemInTheirNode()
    {
        QFETCH(QString, first);
        QFETCH(QString, with);
        QFETCH(bool, inView);
        QStringList rows {QStringLiteral("x = ["), QStringLiteral("    %1, a,").arg(first)};
        for (int i = 0; i < 300; ++i)
            rows << (i % 50 == 49 ? QStringLiteral("    a, 2,") : QStringLiteral("    a,"));
        rows << QStringLiteral("]");
        Highlighted h(rows.join(u'\n'));
        if (inView) {
            h.glossmark._setSliceBudget(1);
            h.glossmark._setRowsInView(0, 5);
        }
        replace(h.document, h.block(1).position() + 4, int(first.size()), with);
        settle(h.glossmark);
        QCOMPARE(differenceFromFresh(h.document), QString());
    }

    void edits_deepInOneRowTakeStepsLinearInTheDepth_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("depth");
        // Each level of the row is one node deeper; a character is typed at the
        // deepest level, or in the middle of the chain. The chain is shorter: the
        // text layout of a row takes time in the square of its ranges.
        QTest::newRow("nested parentheses") << QStringLiteral("(") << QStringLiteral(")") << 10000;
        QTest::newRow("nested lists") << QStringLiteral("[") << QStringLiteral("]") << 10000;
        QTest::newRow("chain of binary operators") << QStringLiteral("a + ") << QString() << 2000;
    }

    // After the reparse of a row thousands of nodes deep, the ancestors of the node
    // at the edit are found in one walk down the tree, not one per ancestor.
    void edits_deepInOneRowTakeStepsLinearInTheDepth()
    {
        QFETCH(QString, open);
        QFETCH(QString, close);
        QFETCH(int, depth);
        qint64 steps[2] = {0, 0};
        for (int round = 0; round < 2; ++round) {
            const int levels = depth << round;
            const QString text = QStringLiteral("x = ") + open.repeated(levels) + QStringLiteral("1")
                + close.repeated(levels);
            const int at = close.isEmpty() ? 4 + int(open.size()) * (levels / 2) : 4 + levels;
            Highlighted h(text);
            const qint64 before = h.glossmark._searchSteps();
            replace(h.document, at, 0, QStringLiteral("x"));
            settle(h.glossmark);
            steps[round] = h.glossmark._searchSteps() - before;
            QCOMPARE(differenceFromFresh(h.document), QString());
        }
        // Twice the depth takes about twice the steps, where a walk per ancestor
        // takes four times as many.
        QVERIFY2(growsLinearly(steps), qPrintable(stepsMessage(steps, depth)));
    }

    void highlight_longRowTakesStepsLinearInItsRanges_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("interpolations in an f-string")
            << QStringLiteral("x = f\"") << QStringLiteral("{a}") << QStringLiteral("\"");
        QTest::newRow("escapes in a string")
            << QStringLiteral("x = '") << QStringLiteral("\\\\") << QStringLiteral("'");
    }

    // Each range of a row is checked against those made before it with the same
    // place, not against every one of them.
    void highlight_longRowTakesStepsLinearInItsRanges()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, unit);
        QFETCH(QString, suffix);
        constexpr int kUnits = 2000;
        qint64 steps[2] = {0, 0};
        for (int round = 0; round < 2; ++round) {
            const int units = kUnits << round;
            Highlighted h(prefix + unit.repeated(units) + suffix);
            steps[round] = h.glossmark._searchSteps();
            const int last = int(prefix.size() + unit.size() * (units - 1));
            QCOMPARE(colourAt(h.document, 0, last), colourAt(h.document, 0, int(prefix.size())));
            QVERIFY(colourAt(h.document, 0, last) != QString());
        }
        QVERIFY2(growsLinearly(steps), qPrintable(stepsMessage(steps, kUnits)));
    }

    void highlight_veryLargeNodeIsQueriedInWindows()
    {
        // The class body is the node of its def rows and too large to query whole.
        QStringList text {QStringLiteral("class Huge:")};
        for (int i = 0; i < 12000; ++i)
            text << QStringLiteral("    def method_%1(self):\n        return 'value' + %1").arg(i);
        Highlighted h(text.join(u'\n'));
        for (const int row : {1, 2, 12001, 23999, 24000}) {
            const QString def = row % 2 ? QStringLiteral("def") : QStringLiteral("return");
            QCOMPARE(colourOf(h.document, row, def), hex(Q_CODE_LIGHT.keywordColor()));
        }
        QCOMPARE(colourOf(h.document, 23999, QStringLiteral("method_11999")),
                 hex(Q_CODE_LIGHT.definitionColor()));
        QCOMPARE(colourOf(h.document, 24000, QStringLiteral("'value'")), hex(Q_CODE_LIGHT.stringColor()));
        QCOMPARE(colourOf(h.document, 0, QStringLiteral("Huge")), hex(Q_CODE_LIGHT.instanceColor()));
    }

    void highlight_veryLargeNodeKeepsTheOrderOfItsNames_data()
    {
        QTest::addColumn<int>("lead");
        QTest::addColumn<int>("trail");
        // Past 64 KiB of parser input the class body is queried a window of rows at a
        // time, and the window holding the decorator starts at the string row above
        // it, where its first name is a string's.
        QTest::newRow("large class") << 1024 << 700;
        QTest::newRow("small class") << 20 << 0;
    }

    // A decorator is coloured whole as a definition and its string as a string: the
    // names take the order of their first captures in the whole body, as a small
    // body's do.
    void highlight_veryLargeNodeKeepsTheOrderOfItsNames()
    {
        QFETCH(int, lead);
        QFETCH(int, trail);
        QStringList rows {QStringLiteral("class Big:")};
        for (int i = 0; rows.size() < lead; ++i)
            rows << QStringLiteral("    def m%1(self):").arg(i) << QStringLiteral("        pass");
        rows.resize(lead);
        rows << QStringLiteral("    S = \"text\"") << QStringLiteral("    @skip(\"the reason\")")
             << QStringLiteral("    def decorated(self):") << QStringLiteral("        pass");
        for (int i = 0; i < trail; ++i)
            rows << QStringLiteral("    def n%1(self):").arg(i) << QStringLiteral("        pass");
        Highlighted h(rows.join(u'\n'));
        const int decorator = lead + 1;
        QCOMPARE(colourOf(h.document, decorator, QStringLiteral("\"the reason\"")),
                 hex(Q_CODE_LIGHT.stringColor()));
        QCOMPARE(colourOf(h.document, decorator, QStringLiteral("@skip")),
                 hex(Q_CODE_LIGHT.definitionColor()));
        QCOMPARE(colourOf(h.document, lead, QStringLiteral("\"text\"")), hex(Q_CODE_LIGHT.stringColor()));
    }

    // A row deep inside a very large node, coloured first as the view shows it, in
    // slices too short for the scan of the node's rows above it for the order of
    // its names: the scan goes on over several ticks, and the row ends as a fresh
    // highlight colours it.
    void highlight_veryLargeNodeIsScannedOverSeveralTicks()
    {
        const QStringList rows = glossmarktesting::bigClass(6005);
        const int decorator = int(rows.size()) - 3;
        QTextDocumentEx document;
        document.setPlainText(rows.join(u'\n'));
        PythonGlossmark glossmark(Q_CODE_LIGHT);
        glossmark._setSliceBudget(1);
        glossmark.setDocument(&document);
        glossmark._setRowsInView(decorator - 2, decorator + 3);
        glossmark.rehighlight();
        settle(glossmark);
        QCOMPARE(colourOf(document, decorator, QStringLiteral("\"the reason\"")),
                 hex(Q_CODE_LIGHT.stringColor()));
        QCOMPARE(differenceFromFresh(document), QString());
    }

    void edits_withMalformedRecordsDoNoHarm_data()
    {
        QTest::addColumn<QList<QTextEditChange>>("changes");
        constexpr int kMax = std::numeric_limits<int>::max();
        constexpr int kMin = std::numeric_limits<int>::min();
        QTest::newRow("reversed, then far past the end") << QList<QTextEditChange> {
            QTextEditChange(30, 2, -7, {4, 5}, {0, 0}, {-3, -1}, {}, {}),
            QTextEditChange(1 << 30, 1 << 30, 1 << 30, {99, 1 << 30}, {99, 1 << 30}, {99, 1 << 30}, {}, {})};
        // Each twice: the second finds the first one's pass pending.
        const auto twice = [](const QTextEditChange &change) {
            return QList<QTextEditChange> {change, change};
        };
        QTest::newRow("rows added up to the last int")
            << twice(QTextEditChange(0, 0, 0, {0, 0}, {0, 0}, {kMax, 0}, {}, {}));
        QTest::newRow("rows removed from the last int")
            << twice(QTextEditChange(0, 0, 0, {0, 0}, {kMax, 0}, {0, 0}, {}, {}));
        QTest::newRow("every row the last int")
            << twice(QTextEditChange(kMax, kMax, kMax, {kMax, kMax}, {kMax, kMax}, {kMax, kMax}, {}, {}));
        QTest::newRow("from the first int to the last")
            << twice(QTextEditChange(kMin, kMin, kMax, {kMin, kMin}, {kMin, 0}, {kMax, kMax}, {}, {}));
        QTest::newRow("one row to the last int, characters at both ends")
            << twice(QTextEditChange(kMin, kMax, kMax, {1, 0}, {1, kMax}, {kMax, kMin}, {}, {}));
    }

    void edits_withMalformedRecordsDoNoHarm()
    {
        QFETCH(QList<QTextEditChange>, changes);
        Highlighted h(lines(5));
        for (const QTextEditChange &change : std::as_const(changes))
            emit h.document.textEditChanged(change);
        settle(h.glossmark);
        h.glossmark.rehighlight();
        settle(h.glossmark);
        QCOMPARE(colourOf(h.document, 4, QStringLiteral("4")), hex(Q_CODE_LIGHT.numberColor()));
    }

    // --- Fold regions ---

    void folds_forCompoundStatements()
    {
        Highlighted h(QStringLiteral("class A:\n"
                                     "    def f(self):\n"
                                     "        if self:\n"
                                     "            return 1\n"
                                     "        return 2\n"
                                     "\n"
                                     "if True: pass\n"
                                     "x = 1\n"));
        h.glossmark.updateFoldRegions();
        QCOMPARE(h.document.foldRegionAt(0)->blockCount, 5);
        QCOMPARE(h.document.foldRegionAt(1)->blockCount, 4);
        QCOMPARE(h.document.foldRegionAt(2)->blockCount, 2);
        QVERIFY(!h.document.foldRegionAt(0)->folded);
        QCOMPARE(h.document.foldRegionAt(3), nullptr);
        QCOMPARE(h.document.foldRegionAt(6), nullptr); // a construct on one row
        QCOMPARE(h.document.foldRegionAt(7), nullptr);
    }

    void folds_keepTheirRecords()
    {
        Highlighted h(QStringLiteral("def f():\n    a = 1\n    b = 2\n"));
        h.glossmark.updateFoldRegions();
        QFoldRegion *record = h.document.foldRegionAt(0);
        QVERIFY(record);
        h.glossmark.updateFoldRegions();
        QCOMPARE(h.document.foldRegionAt(0), record);
        QCOMPARE(record->blockCount, 3);
        h.document.foldRegion(0);
        replace(h.document, h.block(2).position() + 9, 0, QStringLiteral("\n    c = 3"));
        settle(h.glossmark);
        h.glossmark.updateFoldRegions();
        QCOMPARE(h.document.foldRegionAt(0), record);
        QCOMPARE(record->blockCount, 4);
        QVERIFY(record->folded);
        QVERIFY(!h.block(1).isVisible()); // nothing is unfolded
    }

    // A folded region hides exactly the rows of its construct as it shrinks or grows.
    void folds_foldedRegionFollowsItsConstruct()
    {
        Highlighted h(QStringLiteral("def f():\n    a = 1\n    b = 2\n    c = 3\nd = 4\n"));
        h.glossmark.updateFoldRegions();
        QFoldRegion *record = h.document.foldRegionAt(0);
        h.document.foldRegion(0);
        auto visibility = [&] {
            QString flags;
            for (QTextBlock b = h.document.begin(); b.isValid(); b = b.next())
                flags += b.isVisible() ? u'v' : u'-';
            return flags;
        };
        QCOMPARE(visibility(), QStringLiteral("v---vv"));

        // The last row of the body goes: the row after the function shows.
        replace(h.document, h.block(3).position(), h.block(4).position() - h.block(3).position(), QString());
        settle(h.glossmark);
        h.glossmark.updateFoldRegions();
        QCOMPARE(h.document.foldRegionAt(0), record);
        QCOMPARE(record->blockCount, 3);
        QVERIFY(record->folded);
        QCOMPARE(visibility(), QStringLiteral("v--vv"));

        // Two rows join the body: they hide with it.
        replace(h.document, h.block(3).position(), 0, QStringLiteral("    e = 5\n    g = 6\n"));
        settle(h.glossmark);
        h.glossmark.updateFoldRegions();
        QCOMPARE(record->blockCount, 5);
        QCOMPARE(visibility(), QStringLiteral("v----vv"));
        QCOMPARE(h.block(5).text(), QStringLiteral("d = 4"));
    }

    void folds_updateDerivedRecordsInPlace()
    {
        struct OtherRegion : QFoldRegion
        {
            using QFoldRegion::QFoldRegion;
        };
        Highlighted h(QStringLiteral("for a in b:\n    pass\n    pass\n"));
        auto other = QSharedPointer<OtherRegion>::create(9);
        h.document.setBlockUserData(0, QStringLiteral("fold"), QFoldRegionPtr(other));
        h.glossmark.updateFoldRegions();
        QCOMPARE(h.document.foldRegionAt(0), other.data());
        QCOMPARE(other->blockCount, 3);
    }

    void folds_vanishedFoldedConstructIsUnfolded()
    {
        Highlighted h(QStringLiteral("while a:\n    b()\n    c()\nd()\n"));
        h.glossmark.updateFoldRegions();
        h.document.foldRegion(0);
        QVERIFY(!h.block(1).isVisible());
        // The loop becomes a plain statement: its record goes, its rows show again.
        replace(h.document, 0, 8, QStringLiteral("a"));
        settle(h.glossmark);
        h.glossmark.updateFoldRegions();
        QCOMPARE(h.document.foldRegionAt(0), nullptr);
        QVERIFY(h.block(1).isVisible());
        QVERIFY(h.block(2).isVisible());
    }

    void folds_newRegionOverHiddenRowsStartsFolded()
    {
        Highlighted h(QStringLiteral("with a:\n    b()\n    c()\nwith d:\n    e()\n"));
        h.block(1).setVisible(false);
        h.block(2).setVisible(false);
        h.glossmark.updateFoldRegions();
        QVERIFY(h.document.foldRegionAt(0)->folded);
        QVERIFY(!h.document.foldRegionAt(3)->folded);
    }

    void folds_withoutFoldNodesDropEveryRecord()
    {
        Highlighted h(QStringLiteral("a = 1\nb = 2\nc = 3\n"));
        h.document.setBlockUserData(0, QStringLiteral("fold"), QFoldRegionPtr::create(2));
        h.document.setBlockUserData(1, QStringLiteral("fold"), QFoldRegionPtr::create(2));
        h.glossmark.updateFoldRegions();
        QCOMPARE(h.document.foldRegionAt(0), nullptr);
        QCOMPARE(h.document.foldRegionAt(1), nullptr);
    }

    void folds_laterNodeOnTheSameRowWins()
    {
        // The call starts on the if statement's row and is captured after it.
        CustomGlossmark glossmark(QString(), {}, {}, QStringLiteral("(if_statement) @fold\n(call) @fold\n"));
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("if f(\n    a):\n    pass\n    pass\n"));
        glossmark.setDocument(&document);
        glossmark.updateFoldRegions();
        QCOMPARE(document.foldRegionAt(0)->blockCount, 2);
    }

    void folds_query()
    {
        QCOMPARE(PY_FOLD_QUERY.size(), 264);
        QVERIFY(PY_FOLD_QUERY.startsWith(u'\n'));
        QVERIFY(PY_FOLD_QUERY.endsWith(u'\n'));
        QCOMPARE(PY_FOLD_QUERY.split(u'\n').size(), 16);
        QVERIFY(PY_FOLD_QUERY.contains(QStringLiteral("; match / case\uFF08Python 3.10+\uFF09")));
        Highlighted h(QStringLiteral("try:\n    pass\nexcept E:\n    pass\n"
                                     "match x:\n    case 1:\n        pass\n"));
        h.glossmark.updateFoldRegions();
        QCOMPARE(h.document.foldRegionAt(0)->blockCount, 4);
        QCOMPARE(h.document.foldRegionAt(4)->blockCount, 3);
        QCOMPARE(h.document.foldRegionAt(5)->blockCount, 2);
    }

    void document_glossmarkIsTyped()
    {
        QTextDocumentEx document;
        auto *glossmark = new PythonGlossmark(Q_CODE_LIGHT);
        document.setGlossmark(glossmark);
        QGlossmarkInterface *attached = document.glossmark();
        attached->setPerfTracing(true);
        QVERIFY(glossmark->isPerfTracing());
        QCOMPARE(attached->pacemeter(), glossmark->pacemeter());
        delete glossmark;
        QCOMPARE(document.glossmark(), nullptr);
    }

    // --- A long parse on the highlighter's thread ---

    void worker_editsDuringItsParseEndLikeAFreshHighlight_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<bool>("inStretches");
        for (const bool inStretches : {false, true}) {
            // The thread reads the copy the parse began with, made at once or a
            // stretch at a time.
            const char *copy = inStretches ? "copied in stretches" : "copied at once";
            QTest::addRow("a triple quote at the top, %s", copy)
                << Edits {{0, 0, QStringLiteral("s = \"\"\"\n")}} << inStretches;
            QTest::addRow("rows removed and typed in the middle, %s", copy)
                << Edits {{1500, 40, QString()},
                          {1200, 0, QStringLiteral("def f(a):\n    return a")},
                          {2990, 0, QStringLiteral("print")}}
                << inStretches;
            QTest::addRow("the string closed again, %s", copy)
                << Edits {{0, 0, QStringLiteral("'''")}, {10, 0, QStringLiteral("'''")}} << inStretches;
        }
    }

    void worker_editsDuringItsParseEndLikeAFreshHighlight()
    {
        QFETCH(Edits, edits);
        QFETCH(bool, inStretches);
        Parsing p(inStretches ? 0 : -1);
        QVERIFY(p.handedOver);
        for (const auto &[row, removed, text] : edits)
            replace(p.document, p.document.findBlockByNumber(row).position(), removed, text);
        settle(*p.glossmark);
        QCOMPARE(differenceFromFresh(p.document), QString());
    }

    // The document, the highlighter or its work goes while a reparse is still
    // under way: nothing is written afterwards, the highlighter ends idle, and
    // one that survives colours a new document as a new highlighter would.
    void midParse_workGoes_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<MidParse::Stage>("stage");
        const std::pair<const char *, MidParse::Stage> stages[] {
            {"between slices", MidParse::BetweenSlices},
            {"on the worker", MidParse::OnTheWorker},
            {"parsed again straight through", MidParse::StraightThrough},
        };
        for (const char *action : {"document deleted", "document unset", "document replaced",
                                   "highlighter deleted", "cancel", "rehighlight"}) {
            for (const auto &[name, stage] : stages)
                QTest::addRow("%s, %s", action, name) << QString::fromLatin1(action) << stage;
        }
        QTest::newRow("fold regions asked for, on the worker")
            << QStringLiteral("fold regions asked for") << MidParse::OnTheWorker;
        // As a host does it: the default slices, a triple quote typed at the top of
        // a long module, the document deleted (its tab closed) meanwhile.
        QTest::newRow("document deleted, a long module at the default budget")
            << QStringLiteral("document deleted") << MidParse::LongModule;
    }

    void midParse_workGoes()
    {
        QFETCH(QString, action);
        QFETCH(MidParse::Stage, stage);
        MidParse m(stage);
        // How far the long module's parse goes before the thread takes it
        // depends on the machine.
        if (stage != MidParse::LongModule)
            QVERIFY(m.caught);
        PythonGlossmark *glossmark = m.glossmark.get();

        if (action == u"highlighter deleted") {
            const QList<QList<QTextLayout::FormatRange>> before = formatsOf(*m.document);
            const qint64 sent = glossmark->_jobsSent();
            m.glossmark.reset();
            QVERIFY(m.resultsArrived(sent));
            QCOMPARE(formatsOf(*m.document), before);
            return;
        }
        if (action == u"fold regions asked for") {
            replace(*m.document, 0, 0, QStringLiteral("def f():\n    a = 1\n"));
            glossmark->updateFoldRegions(); // waits for the worker's tree
            QVERIFY(m.document->foldRegionAt(0));
            QCOMPARE(m.document->foldRegionAt(0)->blockCount, 2);
            settle(*glossmark);
            QCOMPARE(differenceFromFresh(*m.document), QString());
            return;
        }

        // The text as it stood before the edit; of the long module, its first
        // functions.
        QTextDocumentEx next;
        next.setPlainText(stage == MidParse::LongModule ? m.text.left(4000) : m.text);
        if (action == u"document deleted") {
            m.document.reset();
            QCOMPARE(glossmark->document(), nullptr);
            QVERIFY(!glossmark->isRunning());
            QVERIFY_THROWS_EXCEPTION(RuntimeError, glossmark->updateFoldRegions());
        } else if (action == u"document unset") {
            glossmark->unsetDocument();
            QVERIFY(!glossmark->isRunning());
        } else if (action == u"document replaced") {
            glossmark->setDocument(&next);
        } else if (action == u"cancel") {
            glossmark->cancel();
            QVERIFY(!glossmark->isRunning());
        } else if (action == u"rehighlight") {
            glossmark->rehighlight();
            settle(*glossmark);
            QCOMPARE(differenceFromFresh(*m.document), QString());
        }
        // Whatever the dropped work would have written: a document left behind
        // keeps the colours it had.
        const QList<QList<QTextLayout::FormatRange>> left
            = m.document ? formatsOf(*m.document) : QList<QList<QTextLayout::FormatRange>>();
        QVERIFY(m.resultsArrived(glossmark->_jobsSent()));
        settle(*glossmark);
        if (m.document)
            QCOMPARE(formatsOf(*m.document), left);

        if (glossmark->document() != &next)
            glossmark->setDocument(&next);
        glossmark->rehighlight();
        settle(*glossmark);
        QCOMPARE(differenceFromFresh(next), QString());
    }
};

QTEST_MAIN(TestGlossmark)
#include "tst_glossmark.moc"
